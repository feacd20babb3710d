// The whole load of an LZSS texture as the viewer waits for it -- open, read,
// expand, widen to BGRA into fresh buffers -- against reading and inflating
// the same pixels with zlib from a file, each run in a fresh process (forked
// before anything was allocated), so neither side finds warm buffers or a
// filled pool. The picture is the procedural one (bench/Picture.h) at
// 2048 x 2048; the stored stream comes from the sample encoder. Before timing,
// the load must give exactly the plain decode's pixels.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/MedianTimeReporter.h"
#include "bench/Picture.h"
#include "codec/TexturePtr.h"
#include "codec/TextureTypes.h"
#include "codec/unTextureLoader.h"
#include "library/TopLevelReading.h"
#include "platform/BufferPool.h"
#include "tools/encoder/LzssCompressor.h"

namespace {

constexpr int Side = 2048;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "lzss_load_bench: %s\n", what.c_str());
    std::exit(1);
}

struct Input {
    std::string Texture;   // the texture file
    std::string Deflated;  // the same raw pixels, zlib-compressed
    size_t RawBytes = 0;
};

void Save(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) Fail("cannot write " + path);
}

// The whole file in one read into a buffer of its size: the reference's
// reading costs no more than it must.
std::vector<uint8_t> Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<uint8_t> bytes(in ? size_t(in.tellg()) : 0);
    in.seekg(0);
    if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size())))
        bytes.clear();
    return bytes;
}

void PutU16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// Typed: code, palette-count field, one level. Palette: count, entries, 4 skipped bytes, one level.
std::vector<uint8_t> TextureFile(uint16_t type, const std::vector<uint8_t>& palette,
                                 const std::vector<uint8_t>& stored) {
    std::vector<uint8_t> file;
    if (type == TextureType::Palette) {
        PutU16(file, uint32_t(palette.size() / 3));
        file.insert(file.end(), palette.begin(), palette.end());
        file.insert(file.end(), 4, 0);
    } else {
        PutU16(file, type);
        PutU16(file, 0);
    }
    PutU16(file, Side);
    PutU16(file, Side);
    file.push_back(uint8_t(stored.size()));
    file.push_back(uint8_t(stored.size() >> 8));
    file.push_back(uint8_t(stored.size() >> 16));
    file.insert(file.end(), stored.begin(), stored.end());
    return file;
}

const Input& InputFor(uint16_t type) {
    static std::map<uint16_t, Input> inputs;
    auto found = inputs.find(type);
    if (found != inputs.end()) return found->second;
    const std::vector<uint8_t> picture = MakePictureRgba(Side, Side);
    std::vector<uint8_t> raw, palette;
    switch (type) {
        case TextureType::ARGB1555: raw = ToArgb1555(picture); break;
        case TextureType::ARGB4444: raw = ToArgb4444(picture); break;
        case TextureType::IA88: raw = ToIa88(picture); break;
        case TextureType::ARGB8888: raw = ToArgb8888(picture); break;
        default:
            raw = ToPaletteIndices(picture);
            palette = MakePalette();
            break;
    }
    const std::string dir = (std::filesystem::temp_directory_path() / "ruvo_lzss_load_bench").string();
    std::filesystem::create_directories(dir);
    Input in;
    in.Texture = dir + "/" + std::to_string(type) + ".paa";
    in.Deflated = dir + "/" + std::to_string(type) + ".z";
    in.RawBytes = raw.size();
    const std::vector<uint8_t> stored = sample_encoder::LzssCompress(raw);
    if (stored.size() > 0xFFFFFF) Fail("the stream does not fit its 24-bit size");
    Save(in.Texture, TextureFile(type, palette, stored));
    uLongf deflatedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> deflated(deflatedSize);
    if (compress2(deflated.data(), &deflatedSize, raw.data(), uLong(raw.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        Fail("zlib cannot compress");
    deflated.resize(deflatedSize);
    Save(in.Deflated, deflated);

    // The load must give the plain decode's pixels before it is timed.
    BufferPool pool;
    TopLevelRead read = ReadTopLevel(in.Texture, pool);
    unTextureLoader loader;
    const TexturePtr plain(loader.Load(in.Texture, 1));
    const size_t bytes = size_t(Side) * Side * 4;
    if (!read.Texture || read.Texture->MipCount != 1 || !plain || plain->MipCount != 1 ||
        std::memcmp(read.Texture->Mipmaps[0]->Data.get(), plain->Mipmaps[0]->Data.get(), bytes) != 0)
        Fail("the model's load differs from the plain load for type " + std::to_string(type));
    ReleaseToPool(read, pool);
    return inputs.emplace(type, in).first->second;
}

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Runs `work` in a fresh child process and returns the seconds it measured.
template <typename Work>
double InFreshProcess(Work work) {
    int pipe[2];
    if (::pipe(pipe) != 0) Fail("no pipe");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        const double seconds = work();
        if (::write(pipe[1], &seconds, sizeof seconds) != sizeof seconds) ::_exit(2);
        ::_exit(seconds < 0 ? 1 : 0);
    }
    ::close(pipe[1]);
    double seconds = -1;
    const bool read = ::read(pipe[0], &seconds, sizeof seconds) == sizeof seconds;
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail("the child failed");
    return seconds;
}

void WholeLoad(benchmark::State& state, uint16_t type) {
    const Input& in = InputFor(type);
    for (auto _ : state) {
        state.SetIterationTime(InFreshProcess([&] {
            BufferPool pool;
            const double started = Now();
            TopLevelRead read = ReadTopLevel(in.Texture, pool);
            const double took = Now() - started;
            return read.Texture && read.Texture->MipCount == 1 ? took : -1.0;
        }));
    }
}

void ReadAndInflate(benchmark::State& state, uint16_t type) {
    const Input& in = InputFor(type);
    for (auto _ : state) {
        state.SetIterationTime(InFreshProcess([&] {
            const double started = Now();
            const std::vector<uint8_t> deflated = Load(in.Deflated);
            std::unique_ptr<uint8_t[]> raw(new uint8_t[in.RawBytes]);
            uLongf size = uLongf(in.RawBytes);
            const bool ok = uncompress(raw.get(), &size, deflated.data(), uLong(deflated.size())) == Z_OK;
            const double took = Now() - started;
            benchmark::DoNotOptimize(raw[in.RawBytes - 1]);
            return ok && size == in.RawBytes ? took : -1.0;
        }));
    }
}

void Register() {
    // RUVO_BENCH_ITERATIONS raises the runs, for a profile of the load alone.
    const char* asked = std::getenv("RUVO_BENCH_ITERATIONS");
    const int iterations = asked ? std::max(1, std::atoi(asked)) : 15;
    const struct {
        const char* name;
        uint16_t type;
    } formats[] = {{"ARGB8888", TextureType::ARGB8888},
                   {"ARGB4444", TextureType::ARGB4444},
                   {"ARGB1555", TextureType::ARGB1555},
                   {"IA88", TextureType::IA88},
                   {"Palette", TextureType::Palette}};
    for (const auto& f : formats) {
        benchmark::RegisterBenchmark((std::string("WholeLoad/") + f.name).c_str(), WholeLoad, f.type)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(iterations);
        benchmark::RegisterBenchmark((std::string("ReadAndInflate/") + f.name).c_str(), ReadAndInflate, f.type)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(iterations);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // A fixed threshold: large blocks are fresh mappings in every child, as in
    // a new process. Left to adjust itself, the threshold rises once the inputs'
    // buffers are freed, and a child's large blocks then come from the heap it
    // shares with this process, each page copied on its first write.
    mallopt(M_MMAP_THRESHOLD, 128 << 10);
    Register();
    benchmark::Initialize(&argc, argv);
    MedianTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
