// The thumbnail grid on a folder of 10,000 small textures under offscreen Qt:
// the time from ShowFiles to the first painted grid, against a plain
// QListView of the same 10,000 names in the same icon mode (Qt's own floor);
// and the time until every tile on screen is in, with the shared cache cold
// (every thumbnail made and stored) and warm (every one read back), against
// making the same thumbnails one after another on one thread. While the
// tiles come in, a zero-interval timer ticks on the window's thread; the
// longest gap between two ticks is the longest the window was blocked.
#include <benchmark/benchmark.h>

#include <time.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QStringListModel>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/MedianTimeReporter.h"
#include "grid/GrForm.h"
#include "grid/GridModel.h"
#include "library/ThumbnailMaker.h"
#include "tests/support/TinyTextures.h"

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

}  // namespace

int main(int argc, char** argv) {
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

    const auto ms = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->UseRealTime(); };
    ms(benchmark::RegisterBenchmark("grid_shown_10000", GridShown));
    ms(benchmark::RegisterBenchmark("plain_list_shown_10000", PlainListShown));
    ms(benchmark::RegisterBenchmark("grid_filled_cold", [](benchmark::State& s) { GridFilled(s, false); }));
    ms(benchmark::RegisterBenchmark("grid_filled_warm", [](benchmark::State& s) { GridFilled(s, true); }));
    ms(benchmark::RegisterBenchmark("make_on_screen_one_thread", MakeSequentially));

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
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(Root, ignored);
    return 0;
}
