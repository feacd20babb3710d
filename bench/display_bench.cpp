// Display speed: composing a 4096 x 4096 level and one zoom step of it, each
// against memcpy of the bytes that it writes, in one binary. The reference
// functions (ComposeRows, ResampleRows) build whole row tables; the picture
// on show (ShownPicture) composes the same bytes on demand, on one thread and
// in bands on every core, timed side by side.
#include "viewer/ImageComposition.h"
#include "viewer/ShownPicture.h"

#include <benchmark/benchmark.h>

#include "platform/ParallelBands.h"

#include <malloc.h>
#include "bench/MedianTimeReporter.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int32_t Side = 4096;

uint32_t NextRandom(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// A texture-like level: smooth colour gradients with some grain, and alpha
// laid out in 32 x 32 regions that are opaque (about half), fully transparent
// (about a sixth) or soft edges with every alpha value in between. The soft
// level has only soft regions: the worst case, with no block left out.
std::vector<uint8_t> MakeLevel(bool softOnly) {
    std::vector<uint8_t> bgra(static_cast<size_t>(Side) * Side * 4);
    uint32_t state = 0x9E3779B9u;
    std::vector<uint8_t> regionKind((Side / 32) * (Side / 32));
    for (uint8_t& kind : regionKind) kind = softOnly ? 5 : static_cast<uint8_t>(NextRandom(state) % 6);
    for (int32_t y = 0; y < Side; ++y) {
        for (int32_t x = 0; x < Side; ++x) {
            uint8_t* p = &bgra[(static_cast<size_t>(y) * Side + x) * 4];
            const uint32_t grain = NextRandom(state) & 15;
            p[0] = static_cast<uint8_t>((x >> 4) + grain);
            p[1] = static_cast<uint8_t>((y >> 4) + grain);
            p[2] = static_cast<uint8_t>(((x + y) >> 5) + grain);
            const uint8_t kind = regionKind[(y / 32) * (Side / 32) + x / 32];
            if (kind < 3) p[3] = 255;
            else if (kind == 3) p[3] = 0;
            else p[3] = static_cast<uint8_t>((x * 8 + y * 3) + (grain << 2));
        }
    }
    return bgra;
}

const std::vector<uint8_t>& Level() {
    static const std::vector<uint8_t> level = MakeLevel(false);
    return level;
}

const std::vector<uint8_t>& SoftLevel() {
    static const std::vector<uint8_t> level = MakeLevel(true);
    return level;
}

const RgbRowTable& ComposedRows() {
    static const RgbRowTable rows = ComposeRows(Level().data(), Side, Side, true, true);
    return rows;
}

void Compose(benchmark::State& state, bool softOnly) {
    const uint8_t* level = softOnly ? SoftLevel().data() : Level().data();
    for (auto _ : state) {
        RgbRowTable rows = ComposeRows(level, Side, Side, true, true);
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * Side * Side * 3);
}

void Resample(benchmark::State& state, int32_t side, double factor) {
    const RgbRowTable& rows = ComposedRows();
    const int64_t outSide = ZoomedSide(side, factor);
    for (auto _ : state) {
        RgbRowTable out = ResampleRows(rows, side, side, factor);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * outSide * outSide * 3);
}

// memcpy of as many bytes as the measured step writes, between warm buffers.
void Memcpy(benchmark::State& state, int64_t bytes) {
    std::vector<uint8_t> from(static_cast<size_t>(bytes), 1);
    std::vector<uint8_t> to(static_cast<size_t>(bytes), 2);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}

// The picture on show, composed whole (as Copy asks for it) or over a
// maximized window's area, into a warm buffer; on one thread or in bands.
void Picture(benchmark::State& state, int32_t side, double factor, int32_t areaWidth, int32_t areaHeight, bool inBands,
             DisplayView view) {
    const ComposedLevel level(Level().data(), side, side, true, true, view);
    const ShownPicture picture(level, factor);
    const int32_t w = areaWidth > 0 ? std::min(areaWidth, picture.Width()) : picture.Width();
    const int32_t h = areaHeight > 0 ? std::min(areaHeight, picture.Height()) : picture.Height();
    const size_t stride = static_cast<size_t>(w) * 3;
    std::vector<uint8_t> out(stride * static_cast<size_t>(h), 1);
    for (auto _ : state) {
        if (inBands) picture.ComposeAreaInBands(0, 0, w, h, out.data(), stride);
        else picture.ComposeArea(0, 0, w, h, out.data(), stride);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * w * h * 3);
}

int64_t RgbBytes(int32_t side, double factor) {
    const int64_t outSide = ZoomedSide(side, factor);
    return outSide * outSide * 3;
}

// The largest step a 2048 level can take: every source pixel shown about
// twice, so no long stretches to copy.
constexpr double LargestZoomOf2048 = 1.9000000000000008;

struct BandComparison {
    const char* Name;  // the one-thread and banded runs are name/one_thread and name/bands
    const char* Reference;
};

const BandComparison BandComparisons[] = {
    {"picture/4096", "memcpy/compose_bytes"},
    {"picture/4096_at_1.1", "memcpy/zoom_1.1_bytes"},
    {"picture/4096_at_0.9", "memcpy/zoom_0.9_bytes"},
    {"picture/2048_at_1.9", "memcpy/zoom_2048_1.9_bytes"},
    {"picture/1920x1080_of_4096", nullptr},
    {"picture/1920x1080_of_4096_at_1.1", nullptr},
    {"picture/4096_checkerboard", "memcpy/compose_bytes"},
    {"picture/4096_green_alone", "memcpy/compose_bytes"},
};

struct Comparison {
    const char* Step;
    const char* Reference;
    bool Targeted;  // held to the 3x target; the others show the worst cases
};

const Comparison Comparisons[] = {
    {"compose/4096", "memcpy/compose_bytes", true},
    {"compose/4096_soft_alpha", "memcpy/compose_bytes", false},
    {"zoom/4096_at_1.1", "memcpy/zoom_1.1_bytes", true},
    {"zoom/4096_at_0.9", "memcpy/zoom_0.9_bytes", true},
    {"zoom/2048_at_1.9", "memcpy/zoom_2048_1.9_bytes", false},
};

void RegisterAll() {
    benchmark::RegisterBenchmark("compose/4096", Compose, false)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("compose/4096_soft_alpha", Compose, true)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("memcpy/compose_bytes", Memcpy, RgbBytes(Side, 1.0))->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("zoom/4096_at_1.1", Resample, Side, 1.1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("memcpy/zoom_1.1_bytes", Memcpy, RgbBytes(Side, 1.1))->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("zoom/4096_at_0.9", Resample, Side, 0.9)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("memcpy/zoom_0.9_bytes", Memcpy, RgbBytes(Side, 0.9))->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("zoom/2048_at_1.9", Resample, 2048, LargestZoomOf2048)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("memcpy/zoom_2048_1.9_bytes", Memcpy, RgbBytes(2048, LargestZoomOf2048))
        ->Unit(benchmark::kMillisecond);

    struct PictureCase {
        const char* Name;
        int32_t Side;
        double Factor;
        int32_t AreaWidth, AreaHeight;  // 0: the whole picture
        DisplayView View;
    };
    const PictureCase pictures[] = {
        {"picture/4096", Side, 1.0, 0, 0},
        {"picture/4096_at_1.1", Side, 1.1, 0, 0},
        {"picture/4096_at_0.9", Side, 0.9, 0, 0},
        {"picture/2048_at_1.9", 2048, LargestZoomOf2048, 0, 0},
        {"picture/1920x1080_of_4096", Side, 1.0, 1920, 1080},
        {"picture/1920x1080_of_4096_at_1.1", Side, 1.1, 1920, 1080},
        {"picture/4096_checkerboard", Side, 1.0, 0, 0, {ChannelView::All, true}},
        {"picture/4096_green_alone", Side, 1.0, 0, 0, {ChannelView::Green, false}},
    };
    for (const PictureCase& p : pictures)
        for (const bool inBands : {false, true})
            benchmark::RegisterBenchmark((std::string(p.Name) + (inBands ? "/bands" : "/one_thread")).c_str(), Picture,
                                         p.Side, p.Factor, p.AreaWidth, p.AreaHeight, inBands, p.View)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
}

// Prints each step against memcpy of the bytes it writes.
class RatioReporter : public MedianTimeReporter {
public:
    void PrintSummary() const {
        std::printf("\n%-26s %10s %10s %10s\n", "step", "ms", "memcpy ms", "/ memcpy");
        for (const Comparison& c : Comparisons) {
            const double step = Find(c.Step);
            const double reference = Find(c.Reference);
            if (step <= 0 || reference <= 0) continue;
            const double ratio = step / reference;
            const char* verdict = !c.Targeted ? "(worst case)" : ratio <= 3.0 ? "ok" : "HIGH";
            std::printf("%-26s %10.2f %10.2f %9.2fx %s\n", c.Step, step, reference, ratio, verdict);
        }
        std::printf(
            "/ memcpy = time of the step / time to memcpy the bytes it writes "
            "(target <= 3x on the realistic level)\n");

        std::printf("\n%-34s %12s %10s %12s %14s\n", "picture on show (wall time)", "1 thread ms", "bands ms",
                    "bands/1", "bands/memcpy");
        for (const BandComparison& c : BandComparisons) {
            const double one = Find(std::string(c.Name) + "/one_thread");
            const double bands = Find(std::string(c.Name) + "/bands");
            if (one <= 0 || bands <= 0) continue;
            std::printf("%-34s %12.2f %10.2f %11.2fx", c.Name, one, bands, bands / one);
            const double reference = c.Reference ? Find(c.Reference) : 0;
            if (reference > 0) std::printf(" %13.2fx", bands / reference);
            std::printf("\n");
        }
        std::printf(
            "bands over %u threads; the same bytes as ComposeRows (+ ResampleRows), checked before timing\n"
            "(the checkerboard and channel views are checked against their formulas by the viewer tests)\n",
            BandThreads());
    }
};

// Every picture timed above holds, byte for byte, what the reference
// functions build; false (after saying where) when one does not.
bool PicturesMatchTheReference() {
    struct Check {
        int32_t Side;
        double Factor;
    };
    for (const Check c : {Check{Side, 1.0}, Check{Side, 1.1}, Check{Side, 0.9}, Check{2048, LargestZoomOf2048}}) {
        const RgbRowTable composed = ComposeRows(Level().data(), c.Side, c.Side, true, true);
        const RgbRowTable reference = c.Factor == 1 ? RgbRowTable() : ResampleRows(composed, c.Side, c.Side, c.Factor);
        const RgbRowTable& expected = c.Factor == 1 ? composed : reference;
        const ComposedLevel level(Level().data(), c.Side, c.Side, true, true);
        const ShownPicture picture(level, c.Factor);
        const size_t stride = static_cast<size_t>(picture.Width()) * 3;
        for (const bool inBands : {false, true}) {
            std::vector<uint8_t> out(stride * static_cast<size_t>(picture.Height()));
            if (inBands) picture.ComposeAreaInBands(0, 0, picture.Width(), picture.Height(), out.data(), stride);
            else picture.ComposeArea(0, 0, picture.Width(), picture.Height(), out.data(), stride);
            bool same = expected.size() == static_cast<size_t>(picture.Height());
            for (size_t y = 0; same && y < expected.size(); ++y)
                same = std::memcmp(out.data() + y * stride, expected[y].get(), stride) == 0;
            if (!same) {
                std::fprintf(stderr, "picture of %d at %.17g (%s) differs from the reference\n", c.Side, c.Factor,
                             inBands ? "bands" : "one thread");
                return false;
            }
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // The references copy between warm buffers; freed rows stay in the heap
    // so that each run's fresh rows are warm too.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    Level();
    SoftLevel();
    ComposedRows();
    if (!PicturesMatchTheReference()) return 1;
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
