// Decode speed of the texture codec on 4096 x 4096 levels of every format,
// next to reference decoders run on the same data in the same process:
// libsquish for DXT, zlib inflate of the same raw pixels for the LZSS
// formats, liblzo2's lzo1x_decompress_safe for LZO-compressed DXT levels,
// and memcpy of the decoded size as the memory-bandwidth floor.
#include <benchmark/benchmark.h>

#include <lzo/lzo1x.h>
#include <malloc.h>
#include <squish.h>
#include <sys/mman.h>
#include <zlib.h>
#include "bench/MedianTimeReporter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "bench/Picture.h"
#include "bench/ReferenceDecoders.h"
#include "codec/DxtDecoders.h"
#include "codec/Lzo1xExpand.h"
#include "codec/LzssExpand.h"
#include "codec/TexturePtr.h"
#include "codec/TextureTypes.h"
#include "codec/unTexture.h"
#include "codec/unTextureLoader.h"
#include "tools/encoder/LzssCompressor.h"

namespace {

constexpr int Side = 4096;
constexpr int64_t Pixels = int64_t(Side) * Side;
constexpr size_t OutputBytes = size_t(Pixels) * 4;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "codec_bench: %s\n", what.c_str());
    std::exit(1);
}

const std::vector<uint8_t>& Picture() {
    static const std::vector<uint8_t> picture = MakePictureRgba(Side, Side);
    return picture;
}

// A warm destination of the decoded size for the reference decoders.
uint8_t* ScratchOutput() {
    static std::unique_ptr<uint8_t[]> scratch = [] {
        std::unique_ptr<uint8_t[]> p(new uint8_t[OutputBytes]);
        std::memset(p.get(), 0, OutputBytes);
        return p;
    }();
    return scratch.get();
}

void SetPixelRate(benchmark::State& state) {
    state.counters["MP/s"] = benchmark::Counter(double(Pixels) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(OutputBytes));
}

// ---- DXT inputs ---------------------------------------------------------

struct DxtInput {
    std::vector<uint8_t> Blocks;
    int SquishFlags;
};

const DxtInput& Dxt(bool dxt5) {
    static std::once_flag once[2];
    static DxtInput inputs[2];
    std::call_once(once[dxt5], [dxt5] {
        DxtInput& in = inputs[dxt5];
        in.SquishFlags = dxt5 ? squish::kDxt5 : squish::kDxt1;
        in.Blocks.resize(size_t(squish::GetStorageRequirements(Side, Side, in.SquishFlags)));
        squish::CompressImage(Picture().data(), Side, Side, in.Blocks.data(), in.SquishFlags | squish::kColourRangeFit);
        // The codec must agree with the plain decoder on every byte.
        const auto expected = plain::DecodeDxt(in.Blocks.data(), Side, Side, dxt5, true);
        const auto got = dxt5 ? DecodeDXT5(in.Blocks.data(), Side, Side, uint32_t(in.Blocks.size()))
                              : DecodeDXT1(in.Blocks.data(), 1, Side, Side, uint32_t(in.Blocks.size()));
        if (!got || std::memcmp(got.get(), expected.data(), OutputBytes) != 0)
            Fail(std::string(dxt5 ? "DXT5" : "DXT1") + " decoder disagrees with the plain decoder");
    });
    return inputs[dxt5];
}

// ---- LZSS inputs --------------------------------------------------------

struct LzssInput {
    std::vector<uint8_t> Raw;       // the expanded pixel bytes
    std::vector<uint8_t> Stored;    // LZSS stream of raw
    std::vector<uint8_t> Deflated;  // zlib stream of raw
    std::vector<uint8_t> Palette;   // palette format only
};

std::vector<uint8_t> RawPixels(uint16_t type) {
    switch (type) {
        case TextureType::ARGB1555: return ToArgb1555(Picture());
        case TextureType::ARGB4444: return ToArgb4444(Picture());
        case TextureType::IA88: return ToIa88(Picture());
        case TextureType::ARGB8888: return ToArgb8888(Picture());
        case TextureType::Palette: return ToPaletteIndices(Picture());
        default: Fail("no such format");
    }
}

void SetUpTexture(unTextureLoader& loader, uint16_t type, const LzssInput& in) {
    loader.Texture = new unTexture;
    loader.Texture->Type = type;
    if (!in.Palette.empty()) {
        loader.Texture->PaletteSize = static_cast<uint16_t>(in.Palette.size() / 3);
        loader.Texture->Palette.reset(new uint8_t[in.Palette.size()]);
        std::memcpy(loader.Texture->Palette.get(), in.Palette.data(), in.Palette.size());
    }
}

void TearDownTexture(unTextureLoader& loader) { TexturePtr released(std::exchange(loader.Texture, nullptr)); }

const LzssInput& Lzss(uint16_t type) {
    static std::mutex mutex;
    static std::map<uint16_t, std::unique_ptr<LzssInput>> inputs;
    std::lock_guard<std::mutex> lock(mutex);
    auto& slot = inputs[type];
    if (slot) return *slot;

    auto in = std::make_unique<LzssInput>();
    in->Raw = RawPixels(type);
    if (type == TextureType::Palette) in->Palette = MakePalette();
    in->Stored = sample_encoder::LzssCompress(in->Raw.data(), in->Raw.size());

    // The stream must round-trip exactly, consuming every stored byte, and
    // the fast expander must match the plain one, leaving the bytes past
    // the end untouched.
    std::vector<uint8_t> back(in->Raw.size() + 64, 0xA5);
    int32_t produced = 0;
    const int32_t consumed = LzssExpandCounted(in->Stored.data(), back.data(), int32_t(in->Stored.size()),
                                               int32_t(in->Raw.size()), &produced);
    if (consumed != int32_t(in->Stored.size()) || produced != int32_t(in->Raw.size()) ||
        std::memcmp(back.data(), in->Raw.data(), in->Raw.size()) != 0)
        Fail("LZSS stream does not round-trip");
    for (size_t k = in->Raw.size(); k < back.size(); ++k)
        if (back[k] != 0xA5) Fail("LZSS expander wrote past the end");
    std::vector<uint8_t> plainOut(in->Raw.size());
    if (plain::LzssExpand(in->Stored.data(), plainOut.data(), int32_t(in->Stored.size()), int32_t(in->Raw.size())) !=
            consumed ||
        plainOut != in->Raw)
        Fail("plain LZSS expander disagrees");

    uLongf deflatedSize = compressBound(uLong(in->Raw.size()));
    in->Deflated.resize(deflatedSize);
    if (compress2(in->Deflated.data(), &deflatedSize, in->Raw.data(), uLong(in->Raw.size()), Z_DEFAULT_COMPRESSION) !=
        Z_OK)
        Fail("compress2 failed");
    in->Deflated.resize(deflatedSize);

    // The whole level decode must match the plain conversion byte for byte.
    unTextureLoader loader;
    SetUpTexture(loader, type, *in);
    unMipmap mip;
    mip.Width = Side;
    mip.Height = Side;
    loader.DecodeMipmap(&mip, in->Stored.data(), uint32_t(in->Stored.size()));
    std::vector<uint8_t> expected(OutputBytes, 0);
    plain::Widen(type, in->Raw.data(), size_t(Pixels), in->Palette.data(), uint32_t(in->Palette.size() / 3),
                 expected.data());
    if (!mip.Data || std::memcmp(mip.Data.get(), expected.data(), OutputBytes) != 0)
        Fail("DecodeMipmap disagrees with the plain conversion");
    TearDownTexture(loader);

    std::fprintf(stderr, "format 0x%04X: %zu raw bytes, LZSS %zu (%.1f%%), deflate %zu (%.1f%%)\n", type,
                 in->Raw.size(), in->Stored.size(), 100.0 * double(in->Stored.size()) / double(in->Raw.size()),
                 in->Deflated.size(), 100.0 * double(in->Deflated.size()) / double(in->Raw.size()));
    slot = std::move(in);
    return *slot;
}

// ---- LZO inputs ---------------------------------------------------------

// A DXT level's blocks as newer files store them: one LZO1X stream, made by
// lzo1x_999 (the smallest, as texture tools write it) or lzo1x_1 (fast).
enum class LzoPacker { Best, Fast };

struct LzoInput {
    std::vector<uint8_t> Stream;
    size_t Expanded;
};

const LzoInput& Lzo(bool dxt5, LzoPacker packer) {
    static std::once_flag once[2][2];
    static LzoInput inputs[2][2];
    const bool best = packer == LzoPacker::Best;
    std::call_once(once[dxt5][best], [dxt5, best] {
        const std::vector<uint8_t>& blocks = Dxt(dxt5).Blocks;
        LzoInput& in = inputs[dxt5][best];
        if (lzo_init() != LZO_E_OK) Fail("lzo_init failed");
        in.Stream.resize(blocks.size() + blocks.size() / 16 + 64 + 3);
        lzo_uint length = in.Stream.size();
        std::vector<uint8_t> work(best ? LZO1X_999_MEM_COMPRESS : LZO1X_1_MEM_COMPRESS);
        const int code = best ? lzo1x_999_compress(blocks.data(), blocks.size(), in.Stream.data(), &length, work.data())
                              : lzo1x_1_compress(blocks.data(), blocks.size(), in.Stream.data(), &length, work.data());
        if (code != LZO_E_OK) Fail("LZO compression failed");
        in.Stream.resize(length);
        in.Expanded = blocks.size();
        // Both expanders must give the blocks back, byte for byte.
        std::vector<uint8_t> ours(blocks.size()), theirs(blocks.size());
        size_t produced = 0;
        lzo_uint outLength = theirs.size();
        if (Lzo1xExpand(in.Stream.data(), length, ours.data(), ours.size(), produced) != LzoStatus::Ok ||
            produced != blocks.size() || ours != blocks)
            Fail("Lzo1xExpand does not give the blocks back");
        if (lzo1x_decompress_safe(in.Stream.data(), length, theirs.data(), &outLength, nullptr) != LZO_E_OK ||
            theirs != blocks)
            Fail("lzo1x_decompress_safe does not give the blocks back");
        std::fprintf(stderr, "%s blocks, lzo1x_%s: %zu bytes, stream %zu (%.1f%%)\n", dxt5 ? "DXT5" : "DXT1",
                     best ? "999" : "1", blocks.size(), in.Stream.size(),
                     100.0 * double(in.Stream.size()) / double(blocks.size()));
    });
    return inputs[dxt5][best];
}

// ---- benchmarks ---------------------------------------------------------

void CodecDxt(benchmark::State& state, bool dxt5) {
    const DxtInput& in = Dxt(dxt5);
    const auto size = uint32_t(in.Blocks.size());
    for (auto _ : state) {
        auto out =
            dxt5 ? DecodeDXT5(in.Blocks.data(), Side, Side, size) : DecodeDXT1(in.Blocks.data(), 1, Side, Side, size);
        benchmark::DoNotOptimize(out.get());
        benchmark::ClobberMemory();
    }
    SetPixelRate(state);
}

void SquishDxt(benchmark::State& state, bool dxt5) {
    const DxtInput& in = Dxt(dxt5);
    uint8_t* out = ScratchOutput();
    for (auto _ : state) {
        squish::DecompressImage(out, Side, Side, in.Blocks.data(), in.SquishFlags);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    SetPixelRate(state);
}

void CodecLzss(benchmark::State& state, uint16_t type) {
    const LzssInput& in = Lzss(type);
    unTextureLoader loader;
    SetUpTexture(loader, type, in);
    for (auto _ : state) {
        unMipmap mip;
        mip.Width = Side;
        mip.Height = Side;
        loader.DecodeMipmap(&mip, in.Stored.data(), uint32_t(in.Stored.size()));
        benchmark::DoNotOptimize(mip.Data.get());
        benchmark::ClobberMemory();
    }
    TearDownTexture(loader);
    SetPixelRate(state);
}

// The expander alone into a warm buffer: how the level decode splits up.
void ExpandOnly(benchmark::State& state, uint16_t type) {
    const LzssInput& in = Lzss(type);
    uint8_t* out = ScratchOutput();
    for (auto _ : state) {
        LzssExpand(in.Stored.data(), out, int32_t(in.Stored.size()), int32_t(in.Raw.size()));
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    SetPixelRate(state);
}

void ZlibInflate(benchmark::State& state, uint16_t type) {
    const LzssInput& in = Lzss(type);
    uint8_t* out = ScratchOutput();
    for (auto _ : state) {
        uLongf length = uLongf(in.Raw.size());
        if (uncompress(out, &length, in.Deflated.data(), uLong(in.Deflated.size())) != Z_OK) {
            state.SkipWithError("uncompress failed");
            break;
        }
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    SetPixelRate(state);
}

// LZO expansion into a warm buffer, ours and liblzo2's on the same stream;
// the rate is of expanded bytes.
void CodecLzo(benchmark::State& state, bool dxt5, LzoPacker packer) {
    const LzoInput& in = Lzo(dxt5, packer);
    uint8_t* out = ScratchOutput();
    for (auto _ : state) {
        size_t produced = 0;
        if (Lzo1xExpand(in.Stream.data(), in.Stream.size(), out, in.Expanded, produced) != LzoStatus::Ok) {
            state.SkipWithError("Lzo1xExpand failed");
            break;
        }
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.Expanded));
}

void Liblzo2(benchmark::State& state, bool dxt5, LzoPacker packer) {
    const LzoInput& in = Lzo(dxt5, packer);
    uint8_t* out = ScratchOutput();
    for (auto _ : state) {
        lzo_uint length = in.Expanded;
        if (lzo1x_decompress_safe(in.Stream.data(), in.Stream.size(), out, &length, nullptr) != LZO_E_OK) {
            state.SkipWithError("lzo1x_decompress_safe failed");
            break;
        }
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.Expanded));
}

void Memcpy(benchmark::State& state) {
    static const std::unique_ptr<uint8_t[]> source = [] {
        std::unique_ptr<uint8_t[]> p(new uint8_t[OutputBytes]);
        std::memcpy(p.get(), Picture().data(), OutputBytes);
        return p;
    }();
    uint8_t* out = ScratchOutput();
    for (auto _ : state) {
        std::memcpy(out, source.get(), OutputBytes);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    SetPixelRate(state);
}

// What a fresh 64 MiB buffer costs on first touch, outside the comparisons:
// the kernel faults it in page by page, or by 2 MiB with huge pages.
void FreshPages(benchmark::State& state, bool huge) {
    for (auto _ : state) {
        void* p = mmap(nullptr, OutputBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) {
            state.SkipWithError("mmap failed");
            break;
        }
        if (huge) madvise(p, OutputBytes, MADV_HUGEPAGE);
        auto* bytes = static_cast<volatile uint8_t*>(p);
        for (size_t k = 0; k < OutputBytes; k += 4096) bytes[k] = 1;
        munmap(p, OutputBytes);
    }
    SetPixelRate(state);
}

struct Format {
    const char* Name;
    uint16_t Type;
    bool Dxt;
};

struct LzoStreamKind {
    const char* Name;
    bool Dxt5;
    LzoPacker Packer;
};

constexpr LzoStreamKind LzoStreams[] = {
    {"LZO_DXT5_999", true, LzoPacker::Best},
    {"LZO_DXT5_1", true, LzoPacker::Fast},
    {"LZO_DXT1_999", false, LzoPacker::Best},
    {"LZO_DXT1_1", false, LzoPacker::Fast},
};

constexpr Format Formats[] = {
    {"DXT1", TextureType::DXT1, true},          {"DXT5", TextureType::DXT5, true},
    {"ARGB1555", TextureType::ARGB1555, false}, {"ARGB4444", TextureType::ARGB4444, false},
    {"IA88", TextureType::IA88, false},         {"ARGB8888", TextureType::ARGB8888, false},
    {"Palette", TextureType::Palette, false},
};

void RegisterAll() {
    for (const Format& f : Formats) {
        const std::string name = f.Name;
        if (f.Dxt) {
            const bool dxt5 = f.Type == TextureType::DXT5;
            benchmark::RegisterBenchmark((name + "/codec").c_str(), CodecDxt, dxt5)->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((name + "/squish").c_str(), SquishDxt, dxt5)->Unit(benchmark::kMillisecond);
        } else {
            benchmark::RegisterBenchmark((name + "/codec").c_str(), CodecLzss, f.Type)->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((name + "/zlib").c_str(), ZlibInflate, f.Type)->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((name + "/expand_only").c_str(), ExpandOnly, f.Type)
                ->Unit(benchmark::kMillisecond);
        }
    }
    for (const LzoStreamKind& k : LzoStreams) {
        const std::string name = k.Name;
        benchmark::RegisterBenchmark((name + "/codec").c_str(), CodecLzo, k.Dxt5, k.Packer)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((name + "/liblzo2").c_str(), Liblzo2, k.Dxt5, k.Packer)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("memcpy/64MiB", Memcpy)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("first_touch/4KiB_pages", FreshPages, false)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("first_touch/2MiB_pages", FreshPages, true)->Unit(benchmark::kMillisecond);
}

// ---- summary ------------------------------------------------------------

double MegaPixels(double ms) { return ms > 0 ? double(Pixels) / 1e6 / (ms / 1e3) : 0; }

// Prints, after the console output, each decoder against its references.
class SummaryReporter : public MedianTimeReporter {
public:
    void PrintSummary() const {
        if (Empty()) return;
        PrintFormatSummary();
        PrintLzoSummary();
        const double small = Find("first_touch/4KiB_pages"), huge = Find("first_touch/2MiB_pages");
        if (small > 0 || huge > 0)
            std::printf(
                "not included above: first touch of a fresh 64 MiB buffer takes %.1f ms with 4 KiB pages, "
                "%.1f ms with 2 MiB pages\n",
                small, huge);
    }

private:
    // Each format's decoder against its reference and memcpy.
    void PrintFormatSummary() const {
        const double copy = Find("memcpy/64MiB");
        bool any = copy > 0;
        for (const Format& f : Formats) any = any || Find(std::string(f.Name) + "/codec") > 0;
        if (!any) return;
        std::printf("\nSummary (CPU time per %dx%d level; medians when repeated)\n", Side, Side);
        std::printf("%-9s %10s %10s %12s %10s %12s %10s\n", "format", "codec ms", "codec MP/s", "reference", "ref MP/s",
                    "speed ratio", "/ memcpy");
        for (const Format& f : Formats) {
            const std::string name = f.Name;
            const char* refName = f.Dxt ? "squish" : "zlib";
            const double codec = Find(name + "/codec");
            const double ref = Find(name + "/" + refName);
            if (codec <= 0) continue;
            const double target = f.Dxt ? 4.0 : 3.0;
            const double speed = ref > 0 ? ref / codec : 0;
            const double vsCopy = copy > 0 ? codec / copy : 0;
            std::printf("%-9s %10.2f %10.1f %12s %10.1f %8.2fx %s %7.2fx %s\n", f.Name, codec, MegaPixels(codec),
                        refName, MegaPixels(ref), speed, ref > 0 ? (speed >= target ? "ok" : "LOW") : "  ", vsCopy,
                        copy > 0 ? (vsCopy <= 3.0 ? "ok" : "HIGH") : "");
        }
        if (copy > 0) std::printf("%-9s %10.2f %10.1f\n", "memcpy", copy, MegaPixels(copy));
        std::printf(
            "speed ratio = codec MP/s / reference MP/s (targets: DXT >= 4x squish, LZSS formats >= 3x zlib);\n"
            "/ memcpy = codec time / time to memcpy the %zu-byte output (target <= 3x)\n",
            OutputBytes);
    }

    // Each LZO stream: our expansion against lzo1x_decompress_safe.
    void PrintLzoSummary() const {
        bool any = false;
        for (const LzoStreamKind& k : LzoStreams) {
            const std::string name = k.Name;
            const double codec = Find(name + "/codec"), ref = Find(name + "/liblzo2");
            if (codec <= 0 || ref <= 0) continue;
            if (!any) {
                std::printf("\nLZO-compressed DXT blocks of the %dx%d picture (MB/s of expanded bytes)\n", Side, Side);
                std::printf("%-13s %10s %10s %12s %12s\n", "stream", "codec ms", "codec MB/s", "liblzo2 MB/s",
                            "speed ratio");
                any = true;
            }
            const double bytes = double(Lzo(k.Dxt5, k.Packer).Expanded);
            const double speed = ref / codec;
            std::printf("%-13s %10.2f %10.0f %12.0f %8.2fx %s\n", k.Name, codec, bytes / 1e3 / codec, bytes / 1e3 / ref,
                        speed,
                        speed >= 1.5   ? "ok"
                        : speed >= 1.0 ? "ok (aim 1.5x)"
                                       : "LOW");
        }
        if (any) std::printf("speed ratio = codec MB/s / liblzo2 MB/s (target >= 1.0x, aim 1.5x)\n");
    }
};

}  // namespace

int main(int argc, char** argv) {
    // The references write into warm buffers; so that the codec's fresh
    // level buffers are warm too, large blocks come from the heap and stay
    // there after free. The first-touch cost is measured on its own below.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
