// ruvoruraz-cli: a thumbnail against decoding the texture's top level, and a
// parallel export against the same export on one job.
//
// Thumbnails (in process): "make_thumbnail" is the picture alone
// (MakeThumbnail: level choice, decode, area scaling), "thumbnail_png" the
// picture and its PNG in memory, "thumbnail" the whole command, whose file
// is synced to disk before it takes its name; "thumbnail_process" the real
// binary, a fresh process per run (loading its libraries included), and
// "process_start" the same binary printing its help: what every run costs
// before it reads a byte. The reference reads the top level's stored bytes
// and decodes them in bands on every core into a whole 64 MiB picture, as
// the viewer loads a level. MakeThumbnail instead reads, decodes and scales
// a few block rows at a time in cache. The reference's buffers stay on the
// heap (mallopt), so it pays no first touch of fresh pages.
//
// Export (a fresh process per run, as a user runs it): the real binary on a
// folder of 64 DXT5 textures of 1024 x 1024, into an emptied --out folder on
// disk and in memory (tmpfs), with -j 1 and with -j one per core.
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchTextures.h"
#include "bench/MedianTimeReporter.h"
#include "codec/LevelReader.h"
#include "codec/unFile.h"
#include "codec/unTextureLoader.h"
#include "export/PngWriter.h"
#include "export/cli/TextureConverter.h"
#include "library/LevelReading.h"
#include "library/ThumbnailMaker.h"
#include "platform/ParallelBands.h"

namespace {

namespace fs = std::filesystem;

constexpr int ExportTextures = 64;
constexpr int ExportSide = 1024;

struct Inputs {
    std::string folder;
    std::string chain;   // 4096 x 4092 DXT5 with every level down to 1 x 1
    std::string single;  // the same size, top level alone
    std::string exportFolder;
    std::string outFolder;
};

Inputs inputs;

[[noreturn]] void Stop(const std::string& what) {
    std::fprintf(stderr, "cli_bench: %s\n", what.c_str());
    std::exit(1);
}

void WriteInputs() {
    std::string pattern = (fs::temp_directory_path() / "ruvo-cli-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) Stop("cannot make a scratch folder");
    inputs.folder = pattern;
    inputs.chain = inputs.folder + "/chain.paa";
    inputs.single = inputs.folder + "/single.paa";
    WriteRandomDxt5MipChainFile(inputs.chain, LargeDxt5Width, LargeDxt5Height, 0x1234567u);
    WriteRandomDxtFile(inputs.single, 0xFF05, LargeDxt5Width, LargeDxt5Height, 0x1234567u);
    inputs.exportFolder = inputs.folder + "/textures";
    inputs.outFolder = inputs.folder + "/out";
    fs::create_directories(inputs.exportFolder);
    fs::create_directories(inputs.outFolder);
    for (int i = 0; i < ExportTextures; ++i)
        WriteRandomDxtFile(inputs.exportFolder + "/t" + std::to_string(i) + ".paa", 0xFF05, ExportSide, ExportSide,
                           0x9E3779B9u * uint32_t(i + 1));

    // Each input is what it claims to be.
    unTextureLoader loader;
    loader.CreateMissing = false;
    TextureDirectory chain, single;
    // The loader takes the levels down to 4 x 3 (11 of them).
    if (!loader.LoadDirectory(inputs.chain, chain) || chain.LevelCount != 11 || chain.Levels[4].Width != 256)
        Stop("the mip chain file does not read back as 11 levels");
    if (!loader.LoadDirectory(inputs.single, single) || single.LevelCount != 1) Stop("the single-level file");
}

// Reads the top level's stored bytes and decodes them in bands: what
// MakeThumbnail does for the level it chooses, here for level 0.
void DecodeTopLevel(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        unTextureLoader loader;
        loader.CreateMissing = false;
        TextureDirectory directory;
        if (!loader.LoadDirectory(path, directory)) Stop("cannot read " + path);
        const LevelRecord& level = directory.Levels[0];
        std::unique_ptr<uint8_t[]> pixels(new uint8_t[size_t(level.Width) * level.Height * 4]);
        unFile file;
        if (!file.OpenExisting(path, 0x30) ||
            ReadLevelInto(file, directory.Header, level, pixels.get(), EveryCore()) != LevelStatus::Ready)
            Stop("cannot read the top level of " + path);
        benchmark::DoNotOptimize(pixels[0]);
    }
}

void MakeThumbnailOnly(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        Thumbnail thumbnail;
        if (MakeThumbnail(path, 256, thumbnail) != ThumbnailFailure::None || thumbnail.Width != 256)
            Stop("no thumbnail of " + path);
        benchmark::DoNotOptimize(thumbnail.Bgra.data());
    }
}

// The picture and its PNG in memory: the command's work short of the file.
void ThumbnailPng(benchmark::State& state, const std::string& path) {
    std::vector<uint8_t> png;
    for (auto _ : state) {
        Thumbnail thumbnail;
        if (MakeThumbnail(path, 256, thumbnail) != ThumbnailFailure::None) Stop("no thumbnail of " + path);
        png.clear();
        EncodePng(thumbnail.Width, thumbnail.Height, thumbnail.Bgra.data(), [&](const void* data, size_t size) {
            png.insert(png.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        });
        benchmark::DoNotOptimize(png.data());
    }
}

void ThumbnailCommand(benchmark::State& state, const std::string& path) {
    const std::string output = inputs.folder + "/thumbnail.png";
    for (auto _ : state) {
        std::ostringstream out, err;
        if (RunConverter({"thumbnail", "-s", "256", path, output}, out, err, false) != ConverterExit::Success)
            Stop("thumbnail failed: " + err.str());
    }
}

// One run of the real binary, in a fresh process, its output thrown away.
void RunCli(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {RUVO_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        if (!std::freopen("/dev/null", "w", stdout)) ::_exit(100);
        ::execv(pointers[0], pointers.data());
        ::_exit(101);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        Stop("ruvoruraz-cli " + args.front() + " failed");
}

void ThumbnailProcess(benchmark::State& state, const std::string& path) {
    for (auto _ : state) RunCli({"thumbnail", path, inputs.folder + "/thumbnail.png"});
}

void ProcessStart(benchmark::State& state) {
    for (auto _ : state) RunCli({"--help"});
}

void ExportFolder(benchmark::State& state, unsigned jobs, const std::string& outFolder) {
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(outFolder);
        fs::create_directories(outFolder);
        ::sync();  // the last run's writes are not this run's to flush
        state.ResumeTiming();
        RunCli({"export", "-j", std::to_string(jobs), "--out", outFolder, inputs.exportFolder});
    }
    fs::remove_all(outFolder);
    state.counters["textures_per_s"] =
        benchmark::Counter(double(ExportTextures) * double(state.iterations()), benchmark::Counter::kIsRate);
}

unsigned Cores() { return std::max(1u, std::thread::hardware_concurrency()); }

class RatioReporter : public MedianTimeReporter {
public:
    RatioReporter() : MedianTimeReporter(Clock::Wall) {}

    void PrintSummary() const {
        std::printf("\n%-34s %12s %12s %10s %8s\n", "against decoding the top level", "measured ms", "reference ms",
                    "ratio", "target");
        for (const char* file : {"chain", "single"}) {
            const std::string reference = std::string("reference_top_level_decode/") + file;
            std::printf("%s\n", std::string(file) == "chain" ? "4096 x 4092 DXT5, full mip chain"
                                                             : "4096 x 4092 DXT5, top level only");
            const char* target = std::string(file) == "chain" ? "<= 0.10" : "<= 1.50";
            Row("  picture (MakeThumbnail)", std::string("make_thumbnail/") + file, reference, "");
            Row("  picture + PNG in memory", std::string("thumbnail_png/") + file, reference, target);
            Row("  whole command, file synced", std::string("thumbnail/") + file, reference, "");
            const double process = Find(std::string("thumbnail_process/") + file), start = Find("process_start");
            if (process > 0 && start > 0)
                std::printf("  fresh process %.2f ms, of which %.2f ms is starting it (--help)\n", process, start);
        }
        for (const char* place : {"disk", "memory"}) {
            const double one = Find(std::string("export_") + place + "/j1");
            const double all = Find(std::string("export_") + place + "/jcores");
            if (one > 0 && all > 0)
                std::printf("export into %-6s -j %u vs -j 1    %12.1f %12.1f %9.2fx  speed-up (target >= %.2fx)\n",
                            place, Cores(), all, one, one / all, 0.8 * Cores());
        }
    }

private:
    void Row(const char* label, const std::string& measured, const std::string& reference, const char* target) const {
        const double m = Find(measured), r = Find(reference);
        if (m > 0 && r > 0) std::printf("%-34s %12.2f %12.2f %10.3f %8s\n", label, m, r, m / r, target);
    }
};

}  // namespace

int main(int argc, char** argv) {
    // Freed level buffers stay on the heap for the next run.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    WriteInputs();
    const auto add = [](const std::string& name, auto run) {
        benchmark::RegisterBenchmark(name.c_str(), run)->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    for (const auto& [name, path] : {std::pair{"chain", inputs.chain}, std::pair{"single", inputs.single}}) {
        const std::string file = path, suffix = std::string("/") + name;
        add("reference_top_level_decode" + suffix, [file](benchmark::State& s) { DecodeTopLevel(s, file); });
        add("make_thumbnail" + suffix, [file](benchmark::State& s) { MakeThumbnailOnly(s, file); });
        add("thumbnail_png" + suffix, [file](benchmark::State& s) { ThumbnailPng(s, file); });
        add("thumbnail" + suffix, [file](benchmark::State& s) { ThumbnailCommand(s, file); });
        add("thumbnail_process" + suffix, [file](benchmark::State& s) { ThumbnailProcess(s, file); });
    }
    add("process_start", ProcessStart);
    // Into the scratch folder on disk (each file synced, as always), and into
    // memory (tmpfs), where the sync costs nothing and the work is all CPU.
    const std::string memory = "/dev/shm/ruvo-cli-bench-out-" + std::to_string(::getpid());
    for (const auto& [place, folder] : {std::pair{"disk", inputs.outFolder}, std::pair{"memory", memory}}) {
        if (std::string(place) == "memory" && !fs::is_directory("/dev/shm")) continue;
        const std::string out = folder, prefix = std::string("export_") + place;
        add(prefix + "/j1", [out](benchmark::State& s) { ExportFolder(s, 1, out); });
        add(prefix + "/jcores", [out](benchmark::State& s) { ExportFolder(s, Cores(), out); });
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(inputs.folder, ignored);
    return 0;
}
