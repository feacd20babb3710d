// Peak memory of the real window (offscreen Qt) showing a texture, against
// the same window showing nothing, and the time until it is painted. Each
// case runs in a fresh process of this same binary (`--show <path>`, or
// `--show` alone for the empty window), so no case inherits another's heap;
// each prints its peak resident set (VmHWM) and the milliseconds from the
// window's construction (which loads the file) to the picture painted, and
// the parent prints the excess over the empty window as a multiple of the
// shown level's decoded size.
//
// Hostile files (a few bytes whose level claims 16384 x 16384) are shown as
// well, and a PageDown onto such a level (`--page-down <path>`): how long the
// key's handler holds the window, and how long until the level is on show.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QScrollArea>
#include <chrono>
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

double NowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Child: start up as the program does (the file named first is loaded before
// the window is shown), show the window, let it paint, report the peak and
// the time to the painted picture. With --page-down, the texture's next
// level is asked for once it is shown, and the report adds the time the
// command held the window and the time until that level was on show.
int ShowAndReport(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The memory of showing one texture: no neighbours preloaded beside it.
    if (qEnvironmentVariableIsEmpty("RUVO_PRELOAD")) qputenv("RUVO_PRELOAD", "0");
    const bool pageDown = std::strcmp(argv[1], "--page-down") == 0;
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    std::vector<std::string> arguments;
    if (argc > 2) arguments.push_back(argv[2]);
    const double started = NowMs();
    TRuvOruraz window(arguments);
    window.show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    window.ScrollBox->viewport()->repaint();
    const double shownMs = NowMs() - started;
    if (!arguments.empty() && !window.Loaded) {
        std::fprintf(stderr, "%s did not load\n", argv[2]);
        return 1;
    }
    double heldMs = 0, levelMs = 0;
    if (pageDown) {
        const double asked = NowMs();
        window.NextLevel1->trigger();
        heldMs = NowMs() - asked;
        while (window.LevelShown != 1 && NowMs() - asked < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        window.ScrollBox->viewport()->repaint();
        levelMs = NowMs() - asked;
        if (window.LevelShown != 1) {
            std::fprintf(stderr, "%s: level 1 was never shown\n", argv[2]);
            return 1;
        }
    }
    std::printf("%ld %.2f %.2f %.2f\n", PeakResidentKiB(), shownMs, heldMs, levelMs);
    return 0;
}

struct Report {
    long PeakKiB = -1;
    double ShownMs = 0;  // construction (with the load) to the picture painted
    double HeldMs = 0;   // PageDown's handler
    double LevelMs = 0;  // PageDown to the level painted
};

// Runs this binary with `mode [path]` and returns what it reported; PeakKiB
// is -1 when the child failed.
Report ReportOfFreshProcess(const std::string& path, const char* mode = "--show") {
    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<char*> args = {self.data(), const_cast<char*>(mode)};
    std::string pathCopy = path;
    if (!path.empty()) args.push_back(pathCopy.data());
    args.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return {};
    }
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(got));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    Report report;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(text.c_str(), "%ld %lf %lf %lf", &report.PeakKiB, &report.ShownMs, &report.HeldMs,
                    &report.LevelMs) != 4)
        return {};
    return report;
}

std::string WriteTemporary(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// A level record: width, height, stored size (3 bytes), then the bytes.
void AppendLevel(std::vector<uint8_t>& file, int width, int height, const std::vector<uint8_t>& stored) {
    const size_t size = stored.size();
    file.insert(file.end(), {uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8), uint8_t(size),
                             uint8_t(size >> 8), uint8_t(size >> 16)});
    file.insert(file.end(), stored.begin(), stored.end());
}

// Type, no tags, the palette-count field, the levels, the end record, padded
// to the 32 bytes below which a file holds no header.
std::string WriteHostile(const std::string& name, uint16_t type,
                         const std::vector<std::pair<int, std::vector<uint8_t>>>& levels) {
    std::vector<uint8_t> file = {uint8_t(type), uint8_t(type >> 8), 0, 0};
    for (const auto& [side, stored] : levels) AppendLevel(file, side, side, stored);
    file.insert(file.end(), 6, 0);
    if (file.size() < 32) file.resize(32, 0);
    return WriteTemporary(name, file);
}

// One LZO1X stream that expands to `count` copies of the 16-byte `block`:
// the block as literals, one match 16 bytes back for the rest (its length in
// runs of zero bytes worth 255 each), and the end marker.
std::vector<uint8_t> RepeatedBlockLzo(const std::vector<uint8_t>& block, uint64_t count) {
    std::vector<uint8_t> stream = {uint8_t(17 + 16)};
    stream.insert(stream.end(), block.begin(), block.end());
    // A match of 2 + 31 + 255 k + last bytes at distance 1 + 15.
    uint64_t length = count * 16 - 16 - 2 - 31;
    stream.push_back(0x20);
    for (; length > 255; length -= 255) stream.push_back(0);
    stream.push_back(uint8_t(length));
    stream.insert(stream.end(), {uint8_t(15 << 2), 0, 0x11, 0, 0});
    return stream;
}

// An LZSS stream of 64 literal bytes (a flag byte 0xFF before every 8).
std::vector<uint8_t> LiteralStream() {
    std::vector<uint8_t> stream;
    for (int i = 0; i < 64; ++i) {
        if (i % 8 == 0) stream.push_back(0xFF);
        stream.push_back(uint8_t(i * 37 + 11));
    }
    return stream;
}

struct Case {
    const char* Name;
    std::string Path;
    double LevelMiB;  // decoded size of the shown level
    const char* Mode = "--show";
};

}  // namespace

// A 4 x 4 DXT5 top level, then a 16384 x 16384 level of one repeated block
// stored as one LZO stream (the width field's top bit).
std::string WriteLzoLevel(const std::string& name, const std::vector<uint8_t>& topBlock) {
    constexpr int Side = 16384;
    const std::vector<uint8_t> block = {255,  0,    0x24, 0x92, 0x49, 0x24, 0x92, 0x49,
                                        0x1F, 0xF8, 0xE0, 0x07, 0xE4, 0x1B, 0xB1, 0x4E};
    std::vector<uint8_t> file = {0x05, 0xFF, 0, 0};
    AppendLevel(file, 4, 4, {topBlock.begin(), topBlock.begin() + 16});
    AppendLevel(file, Side | 0x8000, Side, RepeatedBlockLzo(block, uint64_t(Side / 4) * (Side / 4)));
    file.insert(file.end(), 6, 0);
    return WriteTemporary(name, file);
}

int main(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "--show") == 0 || std::strcmp(argv[1], "--page-down") == 0))
        return ShowAndReport(argc, argv);

    constexpr int Hostile = 16384;
    constexpr double HostileMiB = double(Hostile) * Hostile * 4 / (1 << 20);
    const std::vector<uint8_t> fewBytes(100, 0x5A), stream = LiteralStream(), block(8, 0x33);
    const std::string samples = RUVO_SAMPLES_DIR;
    std::vector<Case> cases = {
        {"sample rings_dxt5.paa", samples + "/rings_dxt5.paa", 0},
        {"dxt5 4096x4092", WriteLargeDxt5File("ruvo_memory_bench_dxt5.paa"),
         LargeDxt5Width * double(LargeDxt5Height) * 4 / (1 << 20)},
        {"argb8888 16384x16384", WriteClaimedArgb8888File("ruvo_memory_bench_16384.paa", 16384),
         16384.0 * 16384 * 4 / (1 << 20)},
        // Files of a few bytes whose one level claims 16384 x 16384.
        {"dxt1 16384 stored 0", WriteHostile("ruvo_memory_bench_dxt1_0.paa", 0xFF01, {{Hostile, {}}}), HostileMiB},
        {"dxt5 16384 100 bytes", WriteHostile("ruvo_memory_bench_dxt5_100.paa", 0xFF05, {{Hostile, fewBytes}}),
         HostileMiB},
        {"argb8888 16384 lzss 72", WriteHostile("ruvo_memory_bench_lzss_72.paa", 0x8888, {{Hostile, stream}}),
         HostileMiB},
        // A 4 x 4 top level, then PageDown onto such a level.
        {"PgDn dxt1 16384 stored 0",
         WriteHostile("ruvo_memory_bench_pgdn_dxt1.paa", 0xFF01, {{4, block}, {Hostile, {}}}), HostileMiB,
         "--page-down"},
        {"PgDn argb8888 16384 lzss",
         WriteHostile("ruvo_memory_bench_pgdn_lzss.paa", 0x8888, {{4, stream}, {Hostile, stream}}), HostileMiB,
         "--page-down"},
        // A real level as large as a level may be: 16384 x 16384 DXT5 blocks
        // (256 MiB) in one LZO stream of 1 MiB, decoded to 1 GiB.
        {"PgDn dxt5 16384 lzo", WriteLzoLevel("ruvo_memory_bench_pgdn_lzo.paa", fewBytes), HostileMiB, "--page-down"},
    };

    const Report empty = ReportOfFreshProcess("");
    std::printf("%-26s %10s %11s %10s %13s %9s %9s %9s\n", "window shows", "peak MiB", "excess MiB", "level MiB",
                "excess/level", "shown ms", "PgDn held", "PgDn shown");
    std::printf("%-26s %10.1f %11s %10s %13s %9.1f\n", "nothing (reference)", empty.PeakKiB / 1024.0, "", "", "",
                empty.ShownMs);
    for (const Case& c : cases) {
        const Report report = ReportOfFreshProcess(c.Path, c.Mode);
        if (report.PeakKiB < 0 || empty.PeakKiB < 0) {
            std::printf("%-26s failed\n", c.Name);
            continue;
        }
        const double excess = (report.PeakKiB - empty.PeakKiB) / 1024.0;
        std::printf("%-26s %10.1f %11.1f", c.Name, report.PeakKiB / 1024.0, excess);
        if (c.LevelMiB > 0) std::printf(" %10.1f %12.3fx", c.LevelMiB, excess / c.LevelMiB);
        else std::printf(" %10s %13s", "", "");
        std::printf(" %9.1f", report.ShownMs);
        if (std::strcmp(c.Mode, "--page-down") == 0) std::printf(" %9.1f %9.1f", report.HeldMs, report.LevelMs);
        std::printf("\n");
    }
    std::printf(
        "excess = peak resident set (VmHWM) - that of the empty window, each in a fresh process "
        "(target: excess <= 1.5x the level; a hostile file's level is what its bytes hold, not what it claims)\n"
        "shown ms = window construction (which loads the file) to the picture painted; PgDn held = the "
        "command's handler, PgDn shown = PageDown to the level painted\n");
    for (const Case& c : cases)
        if (c.Path.rfind(samples, 0) != 0) std::filesystem::remove(c.Path);
    return 0;
}
