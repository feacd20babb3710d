#include "bench/ViewerStepBench.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QScrollArea>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <lzo/lzo1x.h>

#include "bench/BenchTextures.h"
#include "bench/MedianTimeReporter.h"
#include "bench/Picture.h"
#include "bench/ReferenceDecoders.h"
#include "library/TextureModel.h"
#include "tools/encoder/DxtBlockEncoder.h"
#include "encoder/LevelStorage.h"
#include "encoder/TextureFileWriter.h"
#include "tools/encoder/FileSaving.h"
#include "viewer/MnForm.h"
#include "viewer/RowImageView.h"
#include "viewer/ShownPicture.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr size_t PictureBytes = size_t(64) << 20;
constexpr int StepsPerProcess = 6;

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

double NowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Channel c at alpha a over white, straight from the rule in
// ImageComposition.h: alpha := a * (1/255) stored as a double, white :=
// trunc((1 - alpha) * 255), channel := trunc(c * alpha + white), in extended
// precision.
uint8_t PlainBlend(uint8_t c, uint8_t a) {
    const double alpha = static_cast<double>(static_cast<long double>(a) * (1.0 / 255.0));
    const long double white = static_cast<int>((1.0L - alpha) * 255.0L);
    return static_cast<uint8_t>(static_cast<int>(static_cast<long double>(c) * alpha + white));
}

bool ShowAndWaitForExposure(TRuvOruraz& window) {
    window.show();
    for (int i = 0; i < 40 && !(window.windowHandle() && window.windowHandle()->isExposed()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();
    return window.windowHandle() && window.windowHandle()->isExposed();
}

// Child: the window opens `from` (its folder lists `from` then `to`), then
// Right is pressed StepsPerProcess times, each time timed from the key event
// to the picture painted; with preloading, the neighbour is ready before
// each key, as after a user's glance. Prints "ms faults" per step. With
// `check` (an untimed run), every picture shown is compared with the plain
// decode after each step; a difference is printed and ends the child.
int StepChild(const std::string& from, const std::string& to, bool check) {
    std::map<std::string, PlainPicture> plain;
    if (check) {
        for (const std::string& path : {from, to}) {
            plain[path] = PlainPictureOf(path);
            if (plain[path].Width == 0) {
                std::printf("mismatch: %s is not a file the plain decoders read\n", path.c_str());
                return 5;
            }
        }
    }
    const auto shows = [&](const TRuvOruraz& window, const std::string& path) {
        if (!check) return true;
        const std::string difference = ShownPictureDifference(window, plain[path]);
        if (difference.empty()) return true;
        std::printf("mismatch: %s: %s\n", path.c_str(), difference.c_str());
        return false;
    };
    TRuvOruraz window;
    if (!ShowAndWaitForExposure(window)) return 2;
    window.OpenFile(from);
    if (!window.Loaded || window.FileList.size() != 2) return 3;
    if (!shows(window, from)) return 5;
    for (int step = 0; step < StepsPerProcess; ++step) {
        window.Model->WaitUntilIdle();
        QCoreApplication::processEvents();
        const std::string expected = step % 2 == 0 ? to : from;
        const long faults = MinorFaults();
        const double started = NowMs();
        QTest::keyClick(&window, Qt::Key_Right);
        QCoreApplication::processEvents();
        const double ms = NowMs() - started;
        const long stepFaults = MinorFaults() - faults;
        if (!window.Loaded || window.FileName != expected) return 4;
        if (!shows(window, expected)) return 5;
        std::printf("%.4f %ld\n", ms, stepFaults);
    }
    return 0;
}

// Child: start-up as the program does (the file is loaded before the window
// is shown), then the first picture painted. With `check` (an untimed run),
// the picture is then compared with the plain decode.
int StartupChild(const std::string& path, bool check) {
    int argc = 1;
    char name[] = "viewer_bench";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    TRuvOruraz window({path});
    if (!window.Loaded || !ShowAndWaitForExposure(window)) return 2;
    window.ScrollBox->viewport()->repaint();
    if (check) {
        const std::string difference = ShownPictureDifference(window, PlainPictureOf(path));
        if (!difference.empty()) {
            std::printf("mismatch: %s: %s\n", path.c_str(), difference.c_str());
            return 5;
        }
    }
    std::printf("painted\n");
    return 0;
}

// Runs this binary with `args`, returns what it printed; wall time of the
// whole process in `ms`. Empty on failure, when `printed` (if given) still
// gets what it printed.
std::string RunChild(const std::vector<std::string>& args, const std::map<std::string, std::string>& env, double& ms,
                     std::string* printed = nullptr) {
    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // Qt's notes on the offscreen platform would drown the table.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::vector<std::string> owned = {self};
    owned.insert(owned.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : owned) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        if (!env.count(entry.substr(0, entry.find('=')))) environment.push_back(entry);
    }
    for (const auto& [key, value] : env) environment.push_back(key + "=" + value);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    const double started = NowMs();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return {};
    }
    std::string text;
    char buffer[512];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(got));
    ms = NowMs() - started;
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (printed) *printed = text;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    return text;
}

struct StepCase {
    const char* Name;
    std::string From, To;
};
std::vector<StepCase> Cases;
std::string SmallFile, LargeFile;

// Folder of two links, `from` listed first: each case steps between its own pair.
std::string PairFolder(const std::string& root, const char* name, const std::string& from, const std::string& to) {
    const std::string dir = root + "/" + name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::create_symlink(from, dir + "/1_from.paa");
    fs::create_symlink(to, dir + "/2_to.paa");
    return dir;
}

// A 4096 x 4096 DXT5 file of the procedural picture whose one level is one
// LZO1X stream made with lzo1x_999: its 16,777,216 bytes of blocks are one
// more than the 24-bit size field states, so only a compressed level holds
// them. Compressing takes several seconds, so the file is kept in
// the temporary folder under a name that changes with the way it is made.
void WriteLzoDxt5File(const std::string& path) {
    if (fs::exists(path)) return;
    constexpr int Side = 4096;
    const std::vector<uint8_t> rgba = MakePictureRgba(Side, Side);
    sample_encoder::BgraImage image(Side, Side);
    for (size_t i = 0; i < image.PixelCount(); ++i) {
        const uint8_t* from = &rgba[i * 4];
        uint8_t* to = &image.Pixels[i * 4];
        to[0] = from[2], to[1] = from[1], to[2] = from[0], to[3] = from[3];
    }
    TextureFile file;
    file.Type = 0xFF05;
    StoredLevel level;
    level.Width = Side;
    level.Height = Side;
    level.Lzo = true;
    const std::vector<uint8_t> blocks = sample_encoder::EncodeDxt5(image, sample_encoder::DxtQuality::Fast);
    level.Bytes = CompressLzoBest(blocks.data(), blocks.size());
    file.Levels.push_back(std::move(level));
    const std::string temporary = path + ".part";
    sample_encoder::SaveBytes(temporary, WriteTextureFile(file));
    fs::rename(temporary, path);
}

void WriteInputs() {
    const std::string root = (fs::temp_directory_path() / "ruvo_viewer_step_bench").string();
    fs::create_directories(root);
    const std::string dxt5a = root + "/a_dxt5_4096x4092.paa", dxt5b = root + "/b_dxt5_4096x4092.paa";
    const std::string dxt1 = root + "/c_dxt1_4096x4096.paa", argb = root + "/d_argb8888_2048.paa";
    WriteRandomDxtFile(dxt5a, 0xFF05, 4096, 4092, 0x2545F491u);
    WriteRandomDxtFile(dxt5b, 0xFF05, 4096, 4092, 0x9E3779B9u);
    WriteRandomDxtFile(dxt1, 0xFF01, 4096, 4096, 0x7F4A7C15u);
    WritePictureArgb8888File(argb, 2048);
    // The smallest DXT1 file the viewer reads: a file under 32 bytes is no texture to it.
    SmallFile = root + "/e_dxt1_8x8.paa";
    WriteRandomDxtFile(SmallFile, 0xFF01, 8, 8, 5);
    LargeFile = dxt5a;
    const std::string lzo = root + "/f_dxt5_lzo999_4096_picture_v1.paa";
    WriteLzoDxt5File(lzo);
    const struct {
        const char* name;
        std::string to;
    } pairs[] = {
        {"dxt5_to_dxt5", dxt5b}, {"dxt5_to_dxt1", dxt1}, {"dxt5_to_argb8888", argb}, {"dxt5_to_dxt5_lzo", lzo}};
    for (const auto& pair : pairs) {
        const std::string dir = PairFolder(root, pair.name, dxt5a, pair.to);
        Cases.push_back({pair.name, dir + "/1_from.paa", dir + "/2_to.paa"});
    }
}

// The reference: the target file read from the page cache into a warm
// buffer, and one memcpy of a 64 MiB picture between warm buffers.
void ReadAndCopy(benchmark::State& state, const std::string& path) {
    std::vector<uint8_t> file(fs::file_size(path));
    std::vector<uint8_t> from(PictureBytes, 1), to(PictureBytes, 2);
    const int handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    for (auto _ : state) {
        if (handle < 0 || ::pread(handle, file.data(), file.size(), 0) != ssize_t(file.size())) {
            state.SkipWithError("cannot read the reference file");
            break;
        }
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    if (handle >= 0) ::close(handle);
}

std::string StepName(const StepCase& c, bool preload) {
    return std::string("step/") + c.Name + (preload ? "/preloaded" : "/must_load");
}

// Before a case is first timed, an untimed process makes the same steps
// (`mode` with the same arguments and environment) and checks every picture
// it shows against the plain decode; a difference ends the benchmark binary,
// as a decoder that disagrees ends codec_bench.
void CheckOnce(const std::string& key, const std::vector<std::string>& args,
               const std::map<std::string, std::string>& env) {
    static std::set<std::string> checked;
    if (!checked.insert(key).second) return;
    double ms = 0;
    std::string printed;
    if (RunChild(args, env, ms, &printed).empty()) {
        const size_t at = printed.find("mismatch: ");
        std::fprintf(stderr, "viewer_bench: %s: %s\n", key.c_str(),
                     at == std::string::npos ? "the checking child failed" : printed.substr(at).c_str());
        std::exit(1);
    }
}

// One iteration: a fresh process making StepsPerProcess steps. Its time is
// the first step's; the later steps' median and the faults go to counters.
void Steps(benchmark::State& state, const StepCase& c, bool preload) {
    const std::map<std::string, std::string> env = {{"QT_QPA_PLATFORM", "offscreen"},
                                                    {"RUVO_PRELOAD", preload ? "1" : "0"}};
    CheckOnce(StepName(c, preload), {"--step-check-child", c.From, c.To}, env);
    std::vector<double> later;
    double firstFaults = 0, laterFaults = 0;
    int runs = 0;
    for (auto _ : state) {
        double processMs = 0;
        const std::string text = RunChild({"--step-child", c.From, c.To}, env, processMs);
        std::istringstream lines(text);
        std::vector<double> ms;
        std::vector<long> faults;
        double m;
        long f;
        while (lines >> m >> f) {
            ms.push_back(m);
            faults.push_back(f);
        }
        if (ms.size() != size_t(StepsPerProcess)) {
            state.SkipWithError("the step child failed");
            return;
        }
        state.SetIterationTime(ms[0] / 1000.0);
        later.insert(later.end(), ms.begin() + 1, ms.end());
        firstFaults += double(faults[0]);
        for (size_t i = 1; i < faults.size(); ++i) laterFaults += double(faults[i]) / double(faults.size() - 1);
        ++runs;
    }
    std::sort(later.begin(), later.end());
    state.counters["later_ms"] = later.empty() ? 0 : later[later.size() / 2];
    state.counters["first_faults"] = firstFaults / std::max(runs, 1);
    state.counters["later_faults"] = laterFaults / std::max(runs, 1);
}

// One iteration: a fresh process from its start to the first picture painted.
void Startup(benchmark::State& state, const std::string& path) {
    CheckOnce("startup " + path, {"--startup-check-child", path}, {{"QT_QPA_PLATFORM", "offscreen"}});
    for (auto _ : state) {
        double ms = 0;
        const std::string text = RunChild({"--startup-child", path}, {{"QT_QPA_PLATFORM", "offscreen"}}, ms);
        if (text.find("painted") == std::string::npos) {
            state.SkipWithError("the start-up child failed");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
    }
}

}  // namespace

PlainPicture PlainPictureOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    PlainPicture picture;
    constexpr size_t DataAt = 11;  // type 2, palette count 2, width 2, height 2, stored size 3
    if (file.size() < DataAt || file[2] != 0 || file[3] != 0) return picture;
    const uint32_t type = file[0] | uint32_t(file[1]) << 8;
    const int widthField = file[4] | file[5] << 8, height = file[6] | file[7] << 8;
    // A DXT level flagged in its width's top bit is one LZO1X stream of its
    // blocks, expanded here by liblzo2 itself.
    const bool lzo = (type == 0xFF01 || type == 0xFF05) && (widthField & 0x8000) != 0;
    const int width = lzo ? widthField & 0x7FFF : widthField;
    const size_t stored = file[8] | size_t(file[9]) << 8 | size_t(file[10]) << 16;
    const size_t pixels = size_t(width) * size_t(height);
    if (file.size() < DataAt + stored || pixels == 0) return picture;
    const uint8_t* data = file.data() + DataAt;
    std::vector<uint8_t> bgra(pixels * 4, 0);
    if (type == 0xFF01 || type == 0xFF05) {
        const bool dxt5 = type == 0xFF05;
        // Whole blocks of the expected count only; no "GALF" block: DXT1
        // blocks are never three-colour.
        const size_t blockBytes = dxt5 ? pixels : pixels / 2;
        std::vector<uint8_t> expanded;
        if (lzo) {
            expanded.resize(blockBytes);
            lzo_uint produced = blockBytes;
            if (lzo_init() != LZO_E_OK ||
                lzo1x_decompress_safe(data, stored, expanded.data(), &produced, nullptr) != LZO_E_OK ||
                produced != blockBytes)
                return picture;
            data = expanded.data();
        } else if (stored != blockBytes) {
            return picture;
        }
        if (width % 4 != 0 || height % 4 != 0) return picture;
        bgra = plain::DecodeDxt(data, width, height, dxt5, false);
    } else if (type == 0x8888) {
        std::vector<uint8_t> expanded(pixels * 4, 0);
        plain::LzssExpand(data, expanded.data(), int32_t(stored), int32_t(expanded.size()));
        plain::Widen(0x8888, expanded.data(), pixels, nullptr, 0, bgra.data());
    } else {
        return picture;
    }
    picture.Width = width;
    picture.Height = height;
    picture.Bgr.resize(pixels * 3);
    for (size_t i = 0; i < pixels; ++i)
        for (size_t c = 0; c < 3; ++c) picture.Bgr[3 * i + c] = PlainBlend(bgra[4 * i + c], bgra[4 * i + 3]);
    return picture;
}

std::string ShownPictureDifference(const TRuvOruraz& window, const PlainPicture& expected) {
    if (expected.Width == 0) return "no plain picture to compare with";
    if (window.Zoom != 1) return "zoom " + std::to_string(window.Zoom) + ", not 1";
    const QSize size = window.Img->PictureSize();
    if (size != QSize(expected.Width, expected.Height))
        return "a picture of " + std::to_string(size.width()) + "x" + std::to_string(size.height()) + ", not " +
               std::to_string(expected.Width) + "x" + std::to_string(expected.Height);
    const size_t rowBytes = size_t(expected.Width) * 3;
    const auto firstDifference = [&](const uint8_t* row, int y, const char* what) -> std::string {
        const uint8_t* want = expected.Bgr.data() + size_t(y) * rowBytes;
        if (std::memcmp(row, want, rowBytes) == 0) return "";
        size_t x = 0;
        while (std::memcmp(row + 3 * x, want + 3 * x, 3) == 0) ++x;
        return std::string(what) + ": pixel " + std::to_string(x) + "," + std::to_string(y) + " is BGR " +
               std::to_string(row[3 * x]) + " " + std::to_string(row[3 * x + 1]) + " " +
               std::to_string(row[3 * x + 2]) + ", the plain decode " + std::to_string(want[3 * x]) + " " +
               std::to_string(want[3 * x + 1]) + " " + std::to_string(want[3 * x + 2]);
    };
    // As a paint composes the exposed area: 64 rows at a time.
    const ShownPicture shown(window.RgbRows, window.Zoom);
    constexpr int BandRows = 64;
    std::vector<uint8_t> band(size_t(BandRows) * rowBytes);
    for (int y = 0; y < expected.Height; y += BandRows) {
        const int rows = std::min(BandRows, expected.Height - y);
        std::fill(band.begin(), band.end(), uint8_t(0xCC));
        shown.ComposeArea(0, y, expected.Width, rows, band.data(), rowBytes);
        for (int r = 0; r < rows; ++r)
            if (std::string d = firstDifference(band.data() + size_t(r) * rowBytes, y + r, "painted"); !d.empty())
                return d;
    }
    const QImage whole = window.Img->Picture();
    if (whole.isNull() || whole.format() != QImage::Format_BGR888) return "no whole picture of 24 bits for Copy";
    for (int y = 0; y < expected.Height; ++y)
        if (std::string d = firstDifference(whole.constScanLine(y), y, "whole picture"); !d.empty()) return d;
    return "";
}

int RunViewerStepChild(int argc, char** argv) {
    if (argc < 3) return -1;
    if (std::strcmp(argv[1], "--startup-child") == 0) return StartupChild(argv[2], false);
    if (std::strcmp(argv[1], "--startup-check-child") == 0) return StartupChild(argv[2], true);
    const bool check = std::strcmp(argv[1], "--step-check-child") == 0;
    if ((!check && std::strcmp(argv[1], "--step-child") != 0) || argc < 4) return -1;
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    return StepChild(argv[2], argv[3], check);
}

void RegisterViewerStepBenchmarks() {
    WriteInputs();
    for (const StepCase& c : Cases) {
        benchmark::RegisterBenchmark((std::string("reference/") + c.Name).c_str(),
                                     [path = c.To](benchmark::State& s) { ReadAndCopy(s, path); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        for (bool preload : {false, true})
            benchmark::RegisterBenchmark(StepName(c, preload).c_str(),
                                         [c, preload](benchmark::State& s) { Steps(s, c, preload); })
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(3);
    }
    benchmark::RegisterBenchmark("startup/dxt1_8x8", [](benchmark::State& s) { Startup(s, SmallFile); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(5);
    benchmark::RegisterBenchmark("startup/dxt5_4096x4092", [](benchmark::State& s) { Startup(s, LargeFile); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(5);
}

void PrintViewerStepSummary(const MedianTimeReporter& reporter) {
    std::printf("\nStep in the real window, key event to picture painted, each run a fresh process (ms)\n");
    std::printf("%-18s %9s | %9s %7s %9s %7s %7s %7s | %9s %7s %9s %7s %7s %7s\n", "step", "reference", "must load",
                "/ ref", "later", "/ ref", "faults", "later", "preloaded", "/ ref", "later", "/ ref", "faults",
                "later");
    for (const StepCase& c : Cases) {
        const double reference = reporter.Find(std::string("reference/") + c.Name);
        if (reference <= 0) continue;
        std::printf("%-18s %9.2f", c.Name, reference);
        for (bool preload : {false, true}) {
            const std::string name = StepName(c, preload);
            const double first = reporter.Find(name);
            const double later = reporter.Counter(name, "later_ms");
            std::printf(" | %9.2f %6.2fx %9.2f %6.2fx %7.0f %7.1f", first, first / reference, later, later / reference,
                        reporter.Counter(name, "first_faults"), reporter.Counter(name, "later_faults"));
        }
        std::printf("\n");
    }
    std::printf(
        "first step of a fresh process, and the median of its next %d steps; faults = minor page faults per step.\n"
        "reference = reading the target file from the page cache + memcpy of a 64 MiB picture "
        "(targets: must load <= 6x, preloaded <= 2x)\n",
        StepsPerProcess - 1);
    const double small = reporter.Find("startup/dxt1_8x8"), large = reporter.Find("startup/dxt5_4096x4092");
    const double reference = reporter.Find("reference/dxt5_to_dxt5");
    if (small > 0 && large > 0 && reference > 0)
        std::printf(
            "start-up to the first picture: 8x8 DXT1 %.1f ms, 4096x4092 DXT5 %.1f ms = 8x8 + %.2fx reference "
            "(target <= 8x8 + 6x)\n",
            small, large, (large - small) / reference);
}
