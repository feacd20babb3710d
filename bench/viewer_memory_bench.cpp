// Peak memory of the real window (offscreen Qt) showing a texture, against
// the same window showing nothing. Each case runs in a fresh process of this
// same binary (`--show <path>`, or `--show` alone for the empty window), so
// no case inherits another's heap; each prints its peak resident set
// (VmHWM), and the parent prints the excess over the empty window as a
// multiple of the shown level's decoded size.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QScrollArea>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchTextures.h"
#include "viewer/MnForm.h"

extern char** environ;

namespace {

// The peak resident set of this process so far, in KiB; -1 when unknown.
long PeakResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// Child: start up as the program does (the file named first is loaded before
// the window is shown), show the window, let it paint, report the peak.
int ShowAndReport(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The memory of showing one texture: no neighbours preloaded beside it.
    if (qEnvironmentVariableIsEmpty("RUVO_PRELOAD")) qputenv("RUVO_PRELOAD", "0");
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    std::vector<std::string> arguments;
    if (argc > 2) arguments.push_back(argv[2]);
    TRuvOruraz window(arguments);
    window.show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    window.ScrollBox->viewport()->repaint();
    if (!arguments.empty() && !window.Loaded) {
        std::fprintf(stderr, "%s did not load\n", argv[2]);
        return 1;
    }
    std::printf("%ld\n", PeakResidentKiB());
    return 0;
}

// Runs this binary with `--show [path]` and returns the peak it printed, in KiB.
long PeakOfFreshProcess(const std::string& path) {
    int out[2];
    if (pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<char*> args = {self.data(), const_cast<char*>("--show")};
    std::string pathCopy = path;
    if (!path.empty()) args.push_back(pathCopy.data());
    args.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return -1;
    }
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(got));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::strtol(text.c_str(), nullptr, 10);
}

struct Case {
    const char* Name;
    std::string Path;
    double LevelMiB;  // decoded size of the shown level
};

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--show") == 0) return ShowAndReport(argc, argv);

    const std::string samples = RUVO_SAMPLES_DIR;
    std::vector<Case> cases = {
        {"sample rings_dxt5.paa", samples + "/rings_dxt5.paa", 0},
        {"dxt5 4096x4092", WriteLargeDxt5File("ruvo_memory_bench_dxt5.paa"),
         LargeDxt5Width * double(LargeDxt5Height) * 4 / (1 << 20)},
        {"argb8888 16384x16384", WriteClaimedArgb8888File("ruvo_memory_bench_16384.paa", 16384),
         16384.0 * 16384 * 4 / (1 << 20)},
    };

    const long empty = PeakOfFreshProcess("");
    std::printf("%-24s %12s %14s %12s %14s\n", "window shows", "peak MiB", "excess MiB", "level MiB", "excess/level");
    std::printf("%-24s %12.1f\n", "nothing (reference)", empty / 1024.0);
    for (const Case& c : cases) {
        const long peak = PeakOfFreshProcess(c.Path);
        if (peak < 0 || empty < 0) {
            std::printf("%-24s failed\n", c.Name);
            continue;
        }
        const double excess = (peak - empty) / 1024.0;
        std::printf("%-24s %12.1f %14.1f", c.Name, peak / 1024.0, excess);
        if (c.LevelMiB > 0) std::printf(" %12.1f %13.2fx", c.LevelMiB, excess / c.LevelMiB);
        std::printf("\n");
    }
    std::printf(
        "excess = peak resident set (VmHWM) - that of the empty window, each in a fresh process "
        "(target: excess <= 1.5x the level)\n");
    for (const Case& c : cases)
        if (c.Path.rfind(samples, 0) != 0) std::filesystem::remove(c.Path);
    return 0;
}
