// The texture model's step: the next texture of the list handed to the
// caller, with preloading off (read and decoded at the step, into pooled
// buffers) and on (a preloaded neighbour), and the codec's own Load(path, 1)
// as the viewer called it before; against reading the same file from the page
// cache plus one memcpy of a 64 MiB picture, in the same run. Each step's
// minor page faults are counted with getrusage; before the benchmarks run,
// the first steps of a fresh process are shown fault by fault.
//
// PageDown's read of a further level (TextureModel::ReadLevel, decoded on
// demand) is timed against reading that level's stored bytes from the page
// cache plus one memcpy of its decoded size.
//
// RUVO_PRELOAD=0 in the environment is not needed here: every model is built
// with preloading set explicitly.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/BenchTextures.h"
#include "bench/MedianTimeReporter.h"
#include "codec/TexturePtr.h"
#include "codec/unTextureLoader.h"
#include "library/TextureModel.h"

namespace {

constexpr size_t PictureBytes = size_t(64) << 20;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "library_bench: %s\n", what.c_str());
    std::exit(1);
}

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

struct Inputs {
    std::string dxt5a, dxt5b, dxt1, argb8888, dxt5Levels;
};
Inputs Files;

// The level record's stored size is 24 bits: 4096 x 4092 is the largest full
// DXT5 level.
void WriteInputs() {
    const std::string dir = (std::filesystem::temp_directory_path() / "ruvo_library_bench").string();
    std::filesystem::create_directories(dir);
    Files.dxt5a = dir + "/a_dxt5.paa";
    Files.dxt5b = dir + "/b_dxt5.paa";
    Files.dxt1 = dir + "/c_dxt1.paa";
    Files.argb8888 = dir + "/d_argb8888.paa";
    WriteRandomDxtFile(Files.dxt5a, 0xFF05, 4096, 4092, 0x2545F491u);
    WriteRandomDxtFile(Files.dxt5b, 0xFF05, 4096, 4092, 0x9E3779B9u);
    WriteRandomDxtFile(Files.dxt1, 0xFF01, 4096, 4096, 0x7F4A7C15u);
    WritePictureArgb8888File(Files.argb8888, 2048);
    Files.dxt5Levels = dir + "/e_dxt5_levels.paa";
    // A 4096 x 4092 level followed by a 2048 x 2048 one.
    WriteRandomDxtLevelsFile(Files.dxt5Levels, 0xFF05, {{4096, 4092}, {2048, 2048}}, 0x6C078965u);
}

constexpr int SecondLevelSide = 2048;
constexpr size_t SecondLevelStored = size_t(SecondLevelSide / 4) * (SecondLevelSide / 4) * 16;
constexpr size_t SecondLevelPixels = size_t(SecondLevelSide) * SecondLevelSide * 4;

// Level 1 of the texture on show, read and decoded as PageDown asks for it.
void LevelRead(benchmark::State& state) {
    TextureModelSettings settings;
    settings.Preload = false;
    TextureModel model(settings);
    model.FileList = {Files.dxt5Levels};
    TakenTexture taken = model.Take(Files.dxt5Levels);
    if (taken.Levels.size() != 2) Fail("the level file does not hold two levels");
    for (auto _ : state) {
        LevelReadFailure failure = LevelReadFailure::None;
        std::unique_ptr<unMipmap> level = model.ReadLevel(1, failure);
        if (!level) Fail(std::string("level 1: ") + LevelReadFailureText(failure));
        benchmark::DoNotOptimize(level->Data.get());
    }
}

// The same level as PageDown now reads it: asked for on the model's level
// thread, waited for and handed over.
void LevelAsked(benchmark::State& state) {
    TextureModelSettings settings;
    settings.Preload = false;
    TextureModel model(settings);
    model.FileList = {Files.dxt5Levels};
    TakenTexture taken = model.Take(Files.dxt5Levels);
    if (taken.Levels.size() != 2) Fail("the level file does not hold two levels");
    for (auto _ : state) {
        model.AskLevel(1);
        if (!model.AwaitLevel(-1)) Fail("level 1 never arrived");
        std::optional<AskedLevel> level = model.TakeLevel();
        if (!level || !level->Level) Fail("level 1 could not be read");
        benchmark::DoNotOptimize(level->Level->Data.get());
    }
}

// Its reference: the stored bytes read from the page cache into a warm
// buffer, and one memcpy of the decoded level's size between warm buffers.
void LevelReference(benchmark::State& state) {
    std::vector<uint8_t> stored(SecondLevelStored);
    std::vector<uint8_t> from(SecondLevelPixels, 1), to(SecondLevelPixels, 2);
    const int handle = ::open(Files.dxt5Levels.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle < 0) Fail("cannot open " + Files.dxt5Levels);
    const off_t at = off_t(std::filesystem::file_size(Files.dxt5Levels) - SecondLevelStored);
    for (auto _ : state) {
        if (::pread(handle, stored.data(), stored.size(), at) != ssize_t(stored.size())) Fail("short read");
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    ::close(handle);
}

// The reference: the file read from the page cache into a warm buffer, and
// one memcpy of a 64 MiB picture between warm buffers.
void ReadAndCopy(benchmark::State& state, const std::string& path) {
    std::vector<uint8_t> file(std::filesystem::file_size(path));
    std::vector<uint8_t> from(PictureBytes, 1), to(PictureBytes, 2);
    const int handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle < 0) Fail("cannot open " + path);
    for (auto _ : state) {
        if (::pread(handle, file.data(), file.size(), 0) != ssize_t(file.size())) Fail("short read");
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    ::close(handle);
}

// The codec's own load into fresh buffers, as the viewer did before the model.
void CodecLoad(benchmark::State& state, const std::string& path) {
    long faults = 0;
    for (auto _ : state) {
        const long before = MinorFaults();
        unTextureLoader loader;
        loader.CreateMissing = false;
        const TexturePtr texture(loader.Load(path, 1));
        if (!texture || !texture->Mipmaps[0]) Fail("cannot load " + path);
        faults += MinorFaults() - before;
    }
    state.counters["faults"] = benchmark::Counter(double(faults), benchmark::Counter::kAvgIterations);
}

// A step from the first DXT5 file to `target`: the texture shown is given
// back and the target taken. With preloading on, the step before has left
// the target decoded as the neighbour.
void ModelStep(benchmark::State& state, const std::string& target, bool preload) {
    BufferPool pool;
    TextureModelSettings settings;
    settings.Preload = preload;
    settings.Pool = &pool;
    TextureModel model(settings);
    model.FileList = {Files.dxt5a, target};
    TexturePtr shown;
    long faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        model.GiveBack(std::move(shown));
        model.FileIndex = 0;
        shown = model.Take(Files.dxt5a).Texture;
        model.WaitUntilIdle();
        model.GiveBack(std::move(shown));
        model.FileIndex = 1;
        const long before = MinorFaults();
        state.ResumeTiming();
        shown = model.Take(target).Texture;
        faults += MinorFaults() - before;
    }
    if (!shown || !shown->Mipmaps[0]) state.SkipWithError("the target did not load");
    state.counters["faults"] = benchmark::Counter(double(faults), benchmark::Counter::kAvgIterations);
}

struct Target {
    const char* name;
    const std::string* path;
};
const Target Targets[] = {
    {"dxt5_4096x4092", &Files.dxt5b}, {"dxt1_4096x4096", &Files.dxt1}, {"argb8888_2048", &Files.argb8888}};

// The first loads of a fresh process, fault by fault, then the mean of the
// next ones: the page-fault storm of fresh buffers against pooled ones.
template <typename Step>
void PrintFaultProfile(const char* what, Step step) {
    constexpr int First = 6, Later = 20;
    std::printf("%-34s", what);
    for (int i = 0; i < First; ++i) {
        const long before = MinorFaults();
        step(i);
        std::printf(" %6ld", MinorFaults() - before);
    }
    long later = 0;
    for (int i = First; i < First + Later; ++i) {
        const long before = MinorFaults();
        step(i);
        later += MinorFaults() - before;
    }
    std::printf("   | %8.1f\n", double(later) / Later);
}

void PrintFaultProfiles() {
    std::printf("Minor page faults per load, alternating between the two 4096 x 4092 DXT5 files\n");
    std::printf("%-34s %s   | %s\n", "", "loads 1 to 6 of a fresh process       ", "mean of loads 7 to 26");
    const std::string* paths[] = {&Files.dxt5a, &Files.dxt5b};
    PrintFaultProfile("codec Load(path, 1)", [&](int i) {
        unTextureLoader loader;
        const TexturePtr texture(loader.Load(*paths[i % 2], 1));
    });
    for (bool preload : {false, true}) {
        BufferPool pool;
        TextureModelSettings settings;
        settings.Preload = preload;
        settings.Pool = &pool;
        TextureModel model(settings);
        model.FileList = {Files.dxt5a, Files.dxt5b};
        TexturePtr shown;
        // With preloading on, the worker's own reads count too: each step
        // waits until the neighbour is decoded.
        PrintFaultProfile(preload ? "model step, preloading on (+worker)" : "model step, preloading off", [&](int i) {
            model.GiveBack(std::move(shown));
            model.FileIndex = i % 2;
            shown = model.Take(model.FileList[i % 2]).Texture;
            model.WaitUntilIdle();
        });
    }
    std::printf("\n");
}

class RatioReporter : public MedianTimeReporter {
public:
    RatioReporter() : MedianTimeReporter(Clock::Wall) {}

    void PrintSummary() const {
        std::printf("\n%-16s %10s %10s %10s %10s %10s %10s %10s\n", "step to", "reference", "Load", "/ ref",
                    "no preload", "/ ref", "preloaded", "/ ref");
        for (const Target& target : Targets) {
            const std::string name = target.name;
            const double reference = Find("reference/" + name);
            if (reference <= 0) continue;
            const double load = Find("codec_load/" + name);
            const double off = Find("step_no_preload/" + name);
            const double on = Find("step_preloaded/" + name);
            std::printf("%-16s %10.2f %10.2f %9.2fx %10.2f %9.2fx %10.3f %9.3fx\n", target.name, reference, load,
                        load / reference, off, off / reference, on, on / reference);
        }
        std::printf(
            "ms of wall time; reference = reading the target file from the page cache + memcpy of a 64 MiB picture\n");
        const double level = Find("level_read/dxt5_2048");
        const double asked = Find("level_asked/dxt5_2048");
        const double levelReference = Find("level_reference/dxt5_2048");
        if (level > 0 && asked > 0 && levelReference > 0)
            std::printf(
                "\nPageDown to a 2048 x 2048 DXT5 level 1: %.2f ms on the caller's thread, %.2f ms on the level "
                "thread; reference %.2f ms: %.2fx, %.2fx\n"
                "reference = its 4 MiB of stored bytes read from the page cache + memcpy of 16 MiB\n",
                level, asked, levelReference, level / levelReference, asked / levelReference);
    }
};

}  // namespace

int main(int argc, char** argv) {
    WriteInputs();
    PrintFaultProfiles();
    for (const Target& target : Targets) {
        const std::string name = target.name;
        const std::string path = *target.path;
        benchmark::RegisterBenchmark(("reference/" + name).c_str(),
                                     [path](benchmark::State& s) { ReadAndCopy(s, path); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("codec_load/" + name).c_str(),
                                     [path](benchmark::State& s) { CodecLoad(s, path); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("step_no_preload/" + name).c_str(),
                                     [path](benchmark::State& s) { ModelStep(s, path, false); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("step_preloaded/" + name).c_str(),
                                     [path](benchmark::State& s) { ModelStep(s, path, true); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::RegisterBenchmark("level_reference/dxt5_2048", LevelReference)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("level_read/dxt5_2048", LevelRead)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("level_asked/dxt5_2048", LevelAsked)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
