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
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchTextures.h"
#include "bench/MedianTimeReporter.h"
#include "bench/Picture.h"
#include "library/TextureModel.h"
#include "tools/encoder/DxtBlockEncoder.h"
#include "tools/encoder/LzoStorage.h"
#include "tools/encoder/TextureFileWriter.h"
#include "viewer/MnForm.h"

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
// each key, as after a user's glance. Prints "ms faults" per step.
int StepChild(const std::string& from, const std::string& to) {
    TRuvOruraz window;
    if (!ShowAndWaitForExposure(window)) return 2;
    window.OpenFile(from);
    if (!window.Loaded || window.FileList.size() != 2) return 3;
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
        std::printf("%.4f %ld\n", ms, stepFaults);
    }
    return 0;
}

// Child: start-up as the program does (the file is loaded before the window
// is shown), then the first picture painted.
int StartupChild(const std::string& path) {
    int argc = 1;
    char name[] = "viewer_bench";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    TRuvOruraz window({path});
    if (!window.Loaded || !ShowAndWaitForExposure(window)) return 2;
    window.ScrollBox->viewport()->repaint();
    std::printf("painted\n");
    return 0;
}

// Runs this binary with `args`, returns what it printed; wall time of the
// whole process in `ms`. Empty on failure.
std::string RunChild(const std::vector<std::string>& args, const std::map<std::string, std::string>& env, double& ms) {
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
    sample_encoder::TextureFile file;
    file.Type = 0xFF05;
    sample_encoder::StoredLevel level;
    level.Width = Side;
    level.Height = Side;
    level.Lzo = true;
    level.Bytes = sample_encoder::LzoCompressBest(sample_encoder::EncodeDxt5(image, sample_encoder::DxtQuality::Fast));
    file.Levels.push_back(std::move(level));
    const std::string temporary = path + ".part";
    sample_encoder::SaveBytes(temporary, sample_encoder::WriteTextureFile(file));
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

// One iteration: a fresh process making StepsPerProcess steps. Its time is
// the first step's; the later steps' median and the faults go to counters.
void Steps(benchmark::State& state, const StepCase& c, bool preload) {
    std::vector<double> later;
    double firstFaults = 0, laterFaults = 0;
    int runs = 0;
    for (auto _ : state) {
        double processMs = 0;
        const std::string text =
            RunChild({"--step-child", c.From, c.To},
                     {{"QT_QPA_PLATFORM", "offscreen"}, {"RUVO_PRELOAD", preload ? "1" : "0"}}, processMs);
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

std::string StepName(const StepCase& c, bool preload) {
    return std::string("step/") + c.Name + (preload ? "/preloaded" : "/must_load");
}

}  // namespace

int RunViewerStepChild(int argc, char** argv) {
    if (argc < 3) return -1;
    if (std::strcmp(argv[1], "--startup-child") == 0) return StartupChild(argv[2]);
    if (std::strcmp(argv[1], "--step-child") != 0 || argc < 4) return -1;
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    return StepChild(argv[2], argv[3]);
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
