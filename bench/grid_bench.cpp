// The thumbnail grid on a folder of 10,000 small textures under offscreen Qt:
// the time from ShowFiles to the first painted grid, against a plain
// QListView of the same 10,000 names in the same icon mode (Qt's own floor);
// and the time until every tile on screen is in, with the shared cache cold
// (every thumbnail made and stored) and warm (every one read back), against
// making the same thumbnails one after another on one thread. While the
// tiles come in, a zero-interval timer ticks on the window's thread; the
// longest gap between two ticks is the longest the window was blocked.
//
// Hostile files: a folder of 13 textures under 2 KB whose levels claim
// 16384 x 16384 (DXT levels of stored size 0 or a wrong size, LZSS levels of
// a few bytes, LZO-flagged levels with tiny or broken streams). Each run is
// a fresh process of this binary (`--fill FOLDER`) that shows the folder in
// the grid and reports the time until every tile is in and its peak resident
// set (VmHWM); the reference is the same process on as many small plain
// textures. Each file alone in a fresh process gives the slowest and the
// largest of them.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QStringListModel>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/MedianTimeReporter.h"
#include "grid/GrForm.h"
#include "grid/GridModel.h"
#include "library/ThumbnailMaker.h"
#include "tests/codec/fixtures/ByteBuilder.h"
#include "tests/support/TinyTextures.h"

extern char** environ;

namespace {

constexpr int FileCount = 10000;
constexpr int Side = 64;  // DXT1, 2 KiB a file

std::string Root;
std::vector<std::string> Files;
int OnScreenRows = 0;  // tiles the first paint of the grid shows

// Counts paints of a widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++Count;
        return false;
    }
};

double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The longest time the event loop did not come round, from Start to Stop:
// in wall time, and in CPU time of the window's thread (the work it did
// itself; the rest of a wall gap is waiting for a core).
class BlockWatch : public QObject {
public:
    BlockWatch() {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
    }
    void Start() {
        clock_.start();
        last_ = 0;
        lastCpu_ = ThreadCpuMs();
        timer_.start();
    }
    void Stop() {
        Tick();
        timer_.stop();
    }
    double LongestWall = 0, LongestCpu = 0;

private:
    void Tick() {
        const double now = double(clock_.nsecsElapsed()) / 1e6, cpu = ThreadCpuMs();
        LongestWall = std::max(LongestWall, now - last_);
        LongestCpu = std::max(LongestCpu, cpu - lastCpu_);
        last_ = now;
        lastCpu_ = cpu;
    }
    QTimer timer_;
    QElapsedTimer clock_;
    double last_ = 0, lastCpu_ = 0;
};

void Report(benchmark::State& state, const BlockWatch& watch) {
    state.counters["blocked_wall_ms"] = watch.LongestWall;
    state.counters["blocked_cpu_ms"] = watch.LongestCpu;
}

std::string FreshCacheRoot(const char* name) {
    const std::string root = Root + "/cache-" + name;
    std::filesystem::remove_all(root);
    return root + "/thumbnails";
}

void WaitForFirstPaint(QWidget& viewport, PaintCounter& paints) {
    while (paints.Count == 0) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// ShowFiles and show() until the grid has been painted once.
void GridShown(benchmark::State& state) {
    BlockWatch watch;
    for (auto _ : state) {
        state.PauseTiming();
        auto grid = std::make_unique<TFormGrid>(nullptr, ThumbnailCache(FreshCacheRoot("shown"), "bench"));
        PaintCounter paints(grid->TileView->viewport());
        watch.Start();
        state.ResumeTiming();
        grid->ShowFiles(Files, 0);
        grid->show();
        WaitForFirstPaint(*grid->TileView->viewport(), paints);
        state.PauseTiming();
        watch.Stop();
        grid->Tiles->WaitForTiles();
        grid.reset();
        state.ResumeTiming();
    }
    Report(state, watch);
}

// The reference: a plain QListView of the names, same mode and tile size.
void PlainListShown(benchmark::State& state) {
    QStringList names;
    for (const std::string& file : Files) names << QString::fromStdString(std::filesystem::path(file).filename());
    BlockWatch watch;
    for (auto _ : state) {
        state.PauseTiming();
        auto view = std::make_unique<QListView>();
        auto model = std::make_unique<QStringListModel>();
        view->resize(800, 540);
        view->setViewMode(QListView::IconMode);
        view->setMovement(QListView::Static);
        view->setResizeMode(QListView::Adjust);
        view->setUniformItemSizes(true);
        view->setGridSize(QSize(144, 160));
        PaintCounter paints(view->viewport());
        watch.Start();
        state.ResumeTiming();
        model->setStringList(names);
        view->setModel(model.get());
        view->show();
        WaitForFirstPaint(*view->viewport(), paints);
        state.PauseTiming();
        watch.Stop();
        view.reset();
        state.ResumeTiming();
    }
    Report(state, watch);
}

// From ShowFiles until every tile on screen is in. `warm`: the cache holds
// every one already.
void GridFilled(benchmark::State& state, bool warm) {
    const std::string root = FreshCacheRoot(warm ? "warm" : "cold");
    if (warm) {
        TFormGrid grid(nullptr, ThumbnailCache(root, "bench"));
        PaintCounter paints(grid.TileView->viewport());
        grid.ShowFiles(Files, 0);
        grid.show();
        WaitForFirstPaint(*grid.TileView->viewport(), paints);
        grid.Tiles->WaitForTiles();
    }
    BlockWatch watch;
    uint64_t tiles = 0;
    bool wrongWay = false;
    for (auto _ : state) {
        state.PauseTiming();
        if (!warm) std::filesystem::remove_all(root);
        auto grid = std::make_unique<TFormGrid>(nullptr, ThumbnailCache(root, "bench"));
        PaintCounter paints(grid->TileView->viewport());
        bool settled = false;
        QObject::connect(grid->Tiles, &GridModel::TilesSettled, [&] { settled = paints.Count > 0; });
        watch.Start();
        state.ResumeTiming();
        grid->ShowFiles(Files, 0);
        grid->show();
        while (!settled) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        state.PauseTiming();
        watch.Stop();
        const GridModel::Counts tally = grid->Tiles->Tally();
        tiles = tally.Made + tally.FromCache;
        wrongWay = wrongWay || (warm ? tally.FromCache : tally.Made) != tiles;
        grid.reset();
        state.ResumeTiming();
    }
    if (wrongWay)
        state.SkipWithError("tiles came from the wrong place (made instead of read, or read instead of made)");
    OnScreenRows = int(tiles);
    state.counters["tiles"] = double(tiles);
    Report(state, watch);
}

// The reference: the same thumbnails made one after another on one thread.
void MakeSequentially(benchmark::State& state) {
    const int count = std::max(OnScreenRows, 1);
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            Thumbnail thumbnail;
            if (MakeThumbnail(Files[size_t(i)], 128, thumbnail) != ThumbnailFailure::None)
                state.SkipWithError("a texture could not be made into a thumbnail");
            benchmark::DoNotOptimize(thumbnail.Bgra.data());
        }
    }
    state.counters["tiles"] = count;
}

// --- Hostile files, each shown in a fresh process ---

constexpr uint16_t HostileSide = 16384;
constexpr int HostileCount = 13;

std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes) b = uint8_t(random());
    return bytes;
}

// A texture of one level of HostileSide x HostileSide: `type`, the width
// field as stored (the LZO flag included), and the stored bytes.
std::vector<uint8_t> OneHugeLevel(uint16_t type, uint16_t widthField, const std::vector<uint8_t>& stored) {
    return ruvo_test::ByteBuilder().U16(type).U16(0).Level(widthField, HostileSide, stored).U16(0).PadTo(32).Data();
}

// The 13 files of the hostile folder, each under 2 KB.
std::vector<std::string> WriteHostileTextures(const std::string& folder) {
    using ruvo_test::ByteBuilder;
    constexpr uint16_t Lzo = 0x8000;
    // An LZO1X stream of 4 literals, then the end marker; and the end marker alone.
    const std::vector<uint8_t> fourLiterals = {17 + 4, 1, 2, 3, 4, 0x11, 0, 0};
    const std::vector<uint8_t> endOnly = {0x11, 0, 0};
    const auto lzss = [](size_t bytes, uint32_t seed) { return LiteralLzss(RandomBytes(bytes, seed)); };
    std::vector<uint8_t> palette = ByteBuilder().U16(256).Bytes(RandomBytes(768, 9)).Fill(4).Data();
    palette = ByteBuilder().Bytes(palette).Level(HostileSide, HostileSide, lzss(800, 10)).U16(0).Data();
    const std::pair<const char*, std::vector<uint8_t>> files[HostileCount] = {
        {"dxt1_size0.paa", OneHugeLevel(0xFF01, HostileSide, {})},
        {"dxt5_size0.paa", OneHugeLevel(0xFF05, HostileSide, {})},
        {"dxt1_wrong_size.paa", OneHugeLevel(0xFF01, HostileSide, RandomBytes(1000, 1))},
        {"dxt5_wrong_size.paa", OneHugeLevel(0xFF05, HostileSide, RandomBytes(1900, 2))},
        {"argb8888_one_byte.paa", OneHugeLevel(0x8888, HostileSide, {0})},
        {"argb8888_lzss.paa", OneHugeLevel(0x8888, HostileSide, lzss(1700, 3))},
        {"argb4444_lzss.paa", OneHugeLevel(0x4444, HostileSide, lzss(1700, 4))},
        {"argb1555_lzss.paa", OneHugeLevel(0x1555, HostileSide, lzss(1700, 5))},
        {"ia88_lzss.paa", OneHugeLevel(0x8080, HostileSide, lzss(1700, 6))},
        {"palette_lzss.pac", palette},
        {"dxt1_lzo_tiny.paa", OneHugeLevel(0xFF01, Lzo | HostileSide, endOnly)},
        {"dxt5_lzo_tiny.paa", OneHugeLevel(0xFF05, Lzo | HostileSide, fourLiterals)},
        {"dxt5_lzo_garbage.paa", OneHugeLevel(0xFF05, Lzo | HostileSide, RandomBytes(1900, 7))},
    };
    std::filesystem::create_directories(folder);
    std::vector<std::string> paths;
    for (const auto& [name, bytes] : files) {
        if (bytes.size() >= 2048) std::abort();
        paths.push_back(folder + "/" + name);
        WriteBytes(paths.back(), bytes);
    }
    return paths;
}

// The peak resident set of this process so far, in KiB; -1 when unknown.
long PeakResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// What a fresh process reports: the time from ShowFiles until every tile
// was in, its peak, and the tiles made and broken.
struct FillReport {
    double Ms = -1;
    long PeakKiB = -1;
    int Made = 0, Broken = 0;
};

// Child: shows the textures of `folder` in the grid with a fresh cache (and
// one worker per core, as the window does) until every tile is in, or 120 s
// have passed, and prints its report.
int FillAndReport(int argc, char** argv, const char* folder) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    std::string cache = (std::filesystem::path(folder).parent_path() / "cache-fill").string();
    cache += std::to_string(::getpid());
    std::filesystem::remove_all(cache);
    int status = 0;
    {
        TFormGrid grid(nullptr, ThumbnailCache(cache + "/thumbnails", "bench"));
        QElapsedTimer clock;
        clock.start();
        grid.ShowFiles(files, 0);
        grid.show();
        const auto in = [&] {
            const GridModel::Counts tally = grid.Tiles->Tally();
            return tally.Made + tally.Broken + tally.FromCache;
        };
        while (in() < files.size() && clock.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        const GridModel::Counts tally = grid.Tiles->Tally();
        std::printf("%.3f %ld %d %d\n", ms, PeakResidentKiB(), int(tally.Made), int(tally.Broken));
        std::fflush(stdout);
        status = in() == files.size() ? 0 : 3;
        if (status != 0) std::_Exit(status);  // workers still busy: no waiting for them
    }
    std::filesystem::remove_all(cache);
    return status;
}

// Runs this binary with `--fill folder` and reads its report.
FillReport FillInFreshProcess(const std::string& folder) {
    FillReport report;
    int out[2];
    if (pipe(out) != 0) return report;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string folderCopy = folder;
    std::vector<char*> args = {self.data(), const_cast<char*>("--fill"), folderCopy.data(), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return report;
    }
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(got));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    std::sscanf(text.c_str(), "%lf %ld %d %d", &report.Ms, &report.PeakKiB, &report.Made, &report.Broken);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) report.Ms = -1;
    return report;
}

std::string HostileFolder, PlainFolder;
std::vector<std::string> HostileFiles;
long PlainPeakKiB = 0;  // of the reference, for the excess

void Counters(benchmark::State& state, const FillReport& report) {
    state.counters["peak_MiB"] = double(report.PeakKiB) / 1024;
    if (PlainPeakKiB > 0) state.counters["excess_MiB"] = double(report.PeakKiB - PlainPeakKiB) / 1024;
    state.counters["made"] = report.Made;
    state.counters["broken"] = report.Broken;
}

// A folder of HostileCount textures in a fresh process, until every tile is in.
void FolderFilled(benchmark::State& state, const std::string& folder, bool reference) {
    FillReport last;
    for (auto _ : state) {
        last = FillInFreshProcess(folder);
        if (last.Ms < 0) {
            state.SkipWithError("the grid did not fill (or the process failed)");
            return;
        }
        state.SetIterationTime(last.Ms / 1e3);
        if (reference) PlainPeakKiB = PlainPeakKiB > 0 ? std::min(PlainPeakKiB, last.PeakKiB) : last.PeakKiB;
    }
    Counters(state, last);
}

// Each hostile file alone in a fresh process: the slowest time, and the
// largest peak, of the 13.
void SlowestHostileFile(benchmark::State& state) {
    FillReport worst;
    for (auto _ : state) {
        worst = FillReport();
        for (size_t i = 0; i < HostileFiles.size(); ++i) {
            const std::string alone = Root + "/alone-" + std::to_string(i);
            std::filesystem::create_directories(alone);
            std::filesystem::copy_file(HostileFiles[i],
                                       alone + "/" + std::filesystem::path(HostileFiles[i]).filename().string(),
                                       std::filesystem::copy_options::overwrite_existing);
            const FillReport one = FillInFreshProcess(alone);
            std::filesystem::remove_all(alone);
            if (one.Ms < 0) {
                state.SkipWithError(("no tile for " + HostileFiles[i]).c_str());
                return;
            }
            if (one.Ms > worst.Ms) {
                worst.Ms = one.Ms;
                state.SetLabel(std::filesystem::path(HostileFiles[i]).filename().string());
            }
            worst.PeakKiB = std::max(worst.PeakKiB, one.PeakKiB);
            worst.Made += one.Made;
            worst.Broken += one.Broken;
        }
        state.SetIterationTime(worst.Ms / 1e3);
    }
    Counters(state, worst);
}

// The thumbnails of the 13 hostile files made one after another on one
// thread, in this process: what the grid's workers spend on them.
void MakeHostileSequentially(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& file : HostileFiles) {
            Thumbnail thumbnail;
            const ThumbnailFailure failure = MakeThumbnail(file, 128, thumbnail);
            if (failure != ThumbnailFailure::None && failure != ThumbnailFailure::NoLevel)
                state.SkipWithError(("unexpected failure for " + file).c_str());
            benchmark::DoNotOptimize(thumbnail.Bgra.data());
        }
    }
    state.counters["files"] = double(HostileFiles.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::strcmp(argv[1], "--fill") == 0) return FillAndReport(1, argv, argv[2]);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::string pattern = (std::filesystem::temp_directory_path() / "ruvo-grid-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return 1;
    Root = pattern;
    std::filesystem::create_directories(Root + "/textures");
    for (int i = 0; i < FileCount; ++i) {
        Files.push_back(Root + "/textures/t" + std::to_string(100000 + i) + ".paa");
        WriteSolidDxt1(Files.back(), Side, Side);
    }
    HostileFolder = Root + "/hostile";
    HostileFiles = WriteHostileTextures(HostileFolder);
    PlainFolder = Root + "/plain";
    std::filesystem::create_directories(PlainFolder);
    for (int i = 0; i < HostileCount; ++i)
        WriteSolidDxt1(PlainFolder + "/p" + std::to_string(10 + i) + ".paa", Side, Side);

    const auto ms = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->UseRealTime(); };
    ms(benchmark::RegisterBenchmark("grid_shown_10000", GridShown));
    ms(benchmark::RegisterBenchmark("plain_list_shown_10000", PlainListShown));
    ms(benchmark::RegisterBenchmark("grid_filled_cold", [](benchmark::State& s) { GridFilled(s, false); }));
    ms(benchmark::RegisterBenchmark("grid_filled_warm", [](benchmark::State& s) { GridFilled(s, true); }));
    ms(benchmark::RegisterBenchmark("make_on_screen_one_thread", MakeSequentially));
    const auto manual = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->UseManualTime(); };
    manual(benchmark::RegisterBenchmark("plain_13_fresh_process",
                                        [](benchmark::State& s) { FolderFilled(s, PlainFolder, true); }));
    manual(benchmark::RegisterBenchmark("hostile_13_fresh_process",
                                        [](benchmark::State& s) { FolderFilled(s, HostileFolder, false); }));
    manual(benchmark::RegisterBenchmark("hostile_slowest_alone", SlowestHostileFile));
    ms(benchmark::RegisterBenchmark("hostile_13_made_one_thread", MakeHostileSequentially));

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    MedianTimeReporter reporter(MedianTimeReporter::Clock::Wall);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double shown = reporter.Find("grid_shown_10000"), plain = reporter.Find("plain_list_shown_10000");
    const double cold = reporter.Find("grid_filled_cold"), warm = reporter.Find("grid_filled_warm");
    const double made = reporter.Find("make_on_screen_one_thread");
    if (shown > 0 && plain > 0) std::printf("grid shown / plain list shown: %.2fx\n", shown / plain);
    if (cold > 0 && made > 0) std::printf("tiles on screen filled, cold / made on one thread: %.2fx\n", cold / made);
    if (warm > 0 && made > 0) std::printf("tiles on screen filled, warm / made on one thread: %.2fx\n", warm / made);
    const double plain13 = reporter.Find("plain_13_fresh_process"),
                 hostile13 = reporter.Find("hostile_13_fresh_process");
    if (plain13 > 0 && hostile13 > 0)
        std::printf(
            "13 hostile files / 13 plain ones, filled in a fresh process: %.2fx (%.1f ms / %.1f ms), "
            "peak %.1f MiB above the plain folder's\n",
            hostile13 / plain13, hostile13, plain13, reporter.Counter("hostile_13_fresh_process", "excess_MiB"));
    if (const double each = reporter.Find("hostile_13_made_one_thread"); each > 0)
        std::printf("13 hostile thumbnails made on one thread: %.3f ms\n", each);
    if (const double slowest = reporter.Find("hostile_slowest_alone"); slowest > 0)
        std::printf("slowest hostile file alone: %.1f ms, largest peak %.1f MiB above the plain folder's\n", slowest,
                    reporter.Counter("hostile_slowest_alone", "excess_MiB"));
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(Root, ignored);
    return 0;
}
