// ruvoruraz-cli list of a large archive: 5,000 DXT5 textures of 512 x 512
// with their mip levels down to 4 x 4 (1.7 GiB), written as a sparse file
// (only the header and each texture's header and level records hold
// bytes; the pixels are holes), so that it costs no disk.
//
// "list" runs the command in process on the archive (its output thrown
// away); the reference, in the same binary, preads exactly the bytes the
// list reads: the header, then at each texture's start and at each of its
// level records the 512 bytes a short read fetches (unFile::RangeReadAhead,
// cut at the entry's end). The ratio list / reference is the cost of
// everything else (parsing, finding the records, formatting); the target is
// at most 2. Both read the page cache.
//
// "list_process" runs the real binary in a fresh process and reports its
// peak resident memory (wait4's ru_maxrss) less the header's size; the
// target is at most 32 MiB. "process_start" is the same binary printing its
// help, what any run costs before it reads a byte.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include "bench/MedianTimeReporter.h"
#include "codec/unFile.h"
#include "export/cli/TextureConverter.h"
#include "tests/support/ArchiveBytes.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using archive_test::Bytes;

constexpr int Textures = 5000;
constexpr int TopSide = 512;

struct Layout {
    std::string Path;
    uint64_t HeaderBytes = 0;
    // Every pread the list makes of an entry: position and length.
    std::vector<std::pair<uint64_t, uint32_t>> Reads;
};

// A DXT5 texture's bytes where they are not holes: its header (type, two
// tags, the palette field) and its level records, each at its position.
struct TextureShape {
    Bytes Header;
    std::vector<std::pair<uint32_t, Bytes>> Records;  // position in the texture, 7 bytes
    uint32_t Size = 0;
};

TextureShape DxtTexture() {
    TextureShape shape;
    shape.Header = {0x05, 0xFF};
    for (const char* tag : {"CGVA", "CXAM"}) {
        shape.Header.insert(shape.Header.end(), {'G', 'G', 'A', 'T'});
        shape.Header.insert(shape.Header.end(), tag, tag + 4);
        archive_test::PutNumber(shape.Header, 4);
        archive_test::PutNumber(shape.Header, 0xFF808080u);
    }
    shape.Header.insert(shape.Header.end(), {0, 0});
    uint32_t at = uint32_t(shape.Header.size());
    for (int side = TopSide; side >= 4; side /= 2) {
        const uint32_t bytes = uint32_t(side) * uint32_t(side);  // DXT5: a byte per pixel
        shape.Records.push_back({at, Bytes{uint8_t(side), uint8_t(side >> 8), uint8_t(side), uint8_t(side >> 8),
                                           uint8_t(bytes), uint8_t(bytes >> 8), uint8_t(bytes >> 16)}});
        at += 7 + bytes;
    }
    shape.Size = at;
    return shape;
}

Layout MakeArchive(const std::string& path) {
    const TextureShape texture = DxtTexture();
    Bytes header;
    archive_test::PutText(header, "");
    archive_test::PutNumber(header, archive_test::Properties);
    for (int i = 0; i < 4; ++i) archive_test::PutNumber(header, 0);
    for (const char* text : {"prefix", "ca\\bench", ""}) archive_test::PutText(header, text);
    for (int i = 0; i < Textures; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "textures\\group_%02d\\texture_%05d_co.paa", i % 50, i);
        archive_test::PutText(header, name);
        for (uint32_t value : {0u, 0u, 0u, 1704067200u, texture.Size}) archive_test::PutNumber(header, value);
    }
    archive_test::PutText(header, "");
    for (int i = 0; i < 5; ++i) archive_test::PutNumber(header, 0);

    Layout layout;
    layout.Path = path;
    layout.HeaderBytes = header.size();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) throw std::runtime_error("cannot create " + path);
    bool ok = ::pwrite(fd, header.data(), header.size(), 0) == ssize_t(header.size());
    const auto readAt = [&](uint64_t entry, uint32_t at) {
        layout.Reads.push_back({entry + at, std::min<uint32_t>(unFile::RangeReadAhead, texture.Size - at)});
    };
    for (int i = 0; i < Textures && ok; ++i) {
        const uint64_t entry = header.size() + uint64_t(i) * texture.Size;
        ok = ::pwrite(fd, texture.Header.data(), texture.Header.size(), off_t(entry)) == ssize_t(texture.Header.size());
        readAt(entry, 0);
        for (size_t k = 0; k < texture.Records.size() && ok; ++k) {
            const auto& [at, record] = texture.Records[k];
            ok = ::pwrite(fd, record.data(), record.size(), off_t(entry + at)) == ssize_t(record.size());
            if (k > 0) readAt(entry, at);  // the first is in the header's read-ahead
        }
    }
    ok = ok && ::ftruncate(fd, off_t(header.size() + uint64_t(Textures) * texture.Size)) == 0;
    ::close(fd);
    if (!ok) throw std::runtime_error("cannot write " + path);
    return layout;
}

TemporaryFolder& Folder() {
    static TemporaryFolder folder;
    return folder;
}

const Layout& Archive() {
    static const Layout layout = MakeArchive(Folder().File("large.pbo"));
    return layout;
}

struct NullBuffer : std::streambuf {
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

void BM_list(benchmark::State& state) {
    const Layout& layout = Archive();
    NullBuffer nothing;
    std::ostream out(&nothing), err(&nothing);
    for (auto _ : state)
        if (RunConverter({"list", layout.Path}, out, err, false) != ConverterExit::Success)
            state.SkipWithError("list failed");
}

void BM_reference_pread(benchmark::State& state) {
    const Layout& layout = Archive();
    std::vector<uint8_t> buffer(256 * 1024);
    for (auto _ : state) {
        const int fd = ::open(layout.Path.c_str(), O_RDONLY | O_CLOEXEC);
        uint64_t sum = 0;
        for (uint64_t at = 0; at < layout.HeaderBytes; at += buffer.size())
            sum += uint64_t(::pread(fd, buffer.data(), buffer.size(), off_t(at)));
        for (const auto& [at, count] : layout.Reads) sum += uint64_t(::pread(fd, buffer.data(), count, off_t(at)));
        ::close(fd);
        benchmark::DoNotOptimize(sum);
    }
}

// The real binary in a fresh process: its time and peak resident memory.
bool RunProcess(const std::vector<std::string>& args, double& ms, double& peakKib) {
    std::vector<std::string> argv = {RUVO_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        if (!std::freopen("/dev/null", "w", stdout)) ::_exit(100);
        ::execv(pointers[0], pointers.data());
        ::_exit(101);
    }
    int status = 0;
    rusage usage{};
    const bool waited = child > 0 && ::wait4(child, &status, 0, &usage) == child;
    ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    peakKib = double(usage.ru_maxrss);
    return waited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void ProcessRuns(benchmark::State& state, const std::vector<std::string>& args) {
    double peak = 0;
    for (auto _ : state) {
        double ms = 0, kib = 0;
        if (!RunProcess(args, ms, kib)) state.SkipWithError("ruvoruraz-cli failed");
        state.SetIterationTime(ms / 1000);
        peak = std::max(peak, kib);
    }
    state.counters["peak_MiB"] = peak / 1024;
}

void BM_list_process(benchmark::State& state) { ProcessRuns(state, {"list", Archive().Path}); }
void BM_process_start(benchmark::State& state) { ProcessRuns(state, {"--help"}); }

BENCHMARK(BM_list)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_reference_pread)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_list_process)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_process_start)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    MedianTimeReporter reporter(MedianTimeReporter::Clock::Wall);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double list = reporter.Find("BM_list"), reference = reporter.Find("BM_reference_pread");
    if (list > 0 && reference > 0)
        std::printf("\nlist of %d textures (%.1f GiB, sparse): %.2f ms, pread of the same bytes %.2f ms: %.2fx "
                    "(target <= 2.00)\n",
                    Textures, double(DxtTexture().Size) * Textures / (1 << 30),
                    list, reference, list / reference);
    const double peak = reporter.Counter("BM_list_process", "peak_MiB");
    const double start = reporter.Counter("BM_process_start", "peak_MiB");
    if (peak > 0)
        std::printf("list in a fresh process: peak %.1f MiB, header %.2f MiB, peak less header %.1f MiB "
                    "(target <= 32; --help alone peaks at %.1f MiB)\n",
                    peak, double(Archive().HeaderBytes) / (1 << 20), peak - double(Archive().HeaderBytes) / (1 << 20),
                    start);
    benchmark::Shutdown();
    return 0;
}
