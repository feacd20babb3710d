#include "viewer/ImageComposition.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

// Every floating-point step below is done in long double, which on x86-64 is
// the x87 80-bit format (64-bit significand), and then stored to double or
// truncated to an integer exactly where the displayed results depend on it.

namespace {

// 1/255 rounded to a double: slightly below 1/255, which is why some alphas
// come out a hair above a/255 and their white level drops by one.
constexpr double AlphaScale = 1.0 / 255.0;
constexpr double ZoomStep = 0.1;
constexpr long double LargestSide = 4096.0L;
constexpr long double SmallestSide = 2.0L;

double AlphaFactor(uint8_t a) { return static_cast<double>(static_cast<long double>(a) * AlphaScale); }

// trunc((1 - alpha) * grey): the level behind a pixel, white for grey 255.
int BackgroundLevel(double alpha, uint8_t grey) {
    return static_cast<int>((1.0L - static_cast<long double>(alpha)) * static_cast<long double>(grey));
}

uint8_t BlendExactly(uint8_t c, uint8_t a, uint8_t grey = 255) {
    const double alpha = AlphaFactor(a);
    const long double background = BackgroundLevel(alpha, grey);
    return static_cast<uint8_t>(
        static_cast<int>(static_cast<long double>(c) * static_cast<long double>(alpha) + background));
}

// The blend over one checker grey, indexed by alpha * 256 + channel.
using GreyBlendTable = std::array<uint8_t, 256 * 256>;

GreyBlendTable MakeGreyBlends(uint8_t grey) {
    GreyBlendTable table{};
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c < 256; ++c)
            table[a * 256 + c] = BlendExactly(static_cast<uint8_t>(c), static_cast<uint8_t>(a), grey);
    return table;
}

const GreyBlendTable& CheckerBlends(uint8_t grey) {
    static const GreyBlendTable light = MakeGreyBlends(CheckerLight);
    static const GreyBlendTable dark = MakeGreyBlends(CheckerDark);
    return grey == CheckerLight ? light : dark;
}

// The extended-precision blend has an exact integer form: white is 255 - a,
// one less for the alphas whose double lies above a/255, and the colour part
// is floor((c * a - d) / 255), where d = 1 for the other alphas (short of
// 255) makes exact multiples of 255 come out one lower. The vector kernel
// uses this form, so it is checked against every pair when the table is
// built and only used when all of them agree.
struct BlendTables {
    std::array<uint8_t, 256 * 256> Results{};  // indexed by alpha * 256 + channel
    std::array<uint32_t, 8> WhiteDrops{};      // bit a: white is 254 - a
    bool IntegerFormExact = false;
};

bool WhiteDrops(const std::array<uint32_t, 8>& drops, int a) { return (drops[a >> 5] >> (a & 31)) & 1; }

int IntegerBlend(int c, int a, bool whiteDrops) {
    const int decrement = (!whiteDrops && a != 255) ? 1 : 0;
    const int product = c * a;
    const int reduced = product >= decrement ? product - decrement : 0;
    return 255 - a - (whiteDrops ? 1 : 0) + ((reduced * 0x8081) >> 23);
}

// Worth its 64 KiB: the extended-precision blend costs far more than a lookup.
const BlendTables& Blends() {
    static const BlendTables tables = [] {
        BlendTables t;
        for (int a = 0; a < 256; ++a) {
            for (int c = 0; c < 256; ++c)
                t.Results[a * 256 + c] = BlendExactly(static_cast<uint8_t>(c), static_cast<uint8_t>(a));
            if (t.Results[a * 256] == 254 - a) t.WhiteDrops[a >> 5] |= 1u << (a & 31);
        }
        t.IntegerFormExact = true;
        for (int a = 0; a < 256; ++a)
            for (int c = 0; c < 256; ++c)
                if (IntegerBlend(c, a, WhiteDrops(t.WhiteDrops, a)) != t.Results[a * 256 + c])
                    t.IntegerFormExact = false;
        return t;
    }();
    return tables;
}

std::unique_ptr<uint8_t[]> UninitialisedRow(size_t bytes) { return std::make_unique_for_overwrite<uint8_t[]>(bytes); }

// Writes pixel x as one 4-byte store; the spare byte lands on pixel x + 1,
// which is written next, so callers use this for all but a row's last pixel.
inline void StoreWide(uint8_t* dst, uint32_t bgr) { std::memcpy(dst, &bgr, 4); }

inline void StoreNarrow(uint8_t* dst, uint32_t bgr) {
    dst[0] = static_cast<uint8_t>(bgr);
    dst[1] = static_cast<uint8_t>(bgr >> 8);
    dst[2] = static_cast<uint8_t>(bgr >> 16);
}

inline uint32_t LoadPixel(const uint8_t* src) {
    uint32_t v;
    std::memcpy(&v, src, 4);
    return v;
}

void CopyColours(const uint8_t* src, uint8_t* dst, int32_t width) {
    for (int32_t x = 0; x + 1 < width; ++x) StoreWide(dst + 3 * x, LoadPixel(src + 4 * x));
    StoreNarrow(dst + 3 * (width - 1), LoadPixel(src + 4 * (width - 1)));
}

// Without colours every channel is 0 before the blend, so all three become
// the white level of the pixel's alpha.
template <bool Colours>
inline uint32_t BlendPixel(const uint8_t* table, uint32_t bgra) {
    const uint8_t* blends = table + (bgra >> 24) * 256;
    if constexpr (!Colours) return blends[0] * 0x010101u;
    return blends[bgra & 0xFF] | (blends[(bgra >> 8) & 0xFF] << 8) | (blends[(bgra >> 16) & 0xFF] << 16);
}

template <bool Colours>
void BlendPixels(const uint8_t* table, const uint8_t* src, uint8_t* dst, int32_t from, int32_t width) {
    for (int32_t x = from; x + 1 < width; ++x)
        StoreWide(dst + 3 * x, BlendPixel<Colours>(table, LoadPixel(src + 4 * x)));
    if (from < width) StoreNarrow(dst + 3 * (width - 1), BlendPixel<Colours>(table, LoadPixel(src + 4 * (width - 1))));
}

#if defined(__x86_64__) && defined(__GNUC__)
#define RUVO_VECTOR_BLEND 1

#define RUVO_AVX2 __attribute__((target("avx2")))

// The integer form on 16-bit lanes: c * a fits (at most 65025), and
// (x * 0x8081) >> 23 is x / 255 for every such x.
RUVO_AVX2 inline __m256i BlendLanes(__m256i colours, __m256i alpha, __m256i decrement, __m256i white) {
    const __m256i product = _mm256_subs_epu16(_mm256_mullo_epi16(colours, alpha), decrement);
    const __m256i quotient = _mm256_srli_epi16(_mm256_mulhi_epu16(product, _mm256_set1_epi16(-0x7F7F)), 7);
    return _mm256_add_epi16(quotient, white);
}

// Copies a 32-bit value into both of its 16-bit halves.
RUVO_AVX2 inline __m256i BothHalves(__m256i low) { return _mm256_or_si256(low, _mm256_slli_epi32(low, 16)); }

// Blends eight pixels at a time and returns how many pixels it has written.
// It stops 10 pixels short of the end: each block of eight is stored as two
// 16-byte halves of which the last 4 bytes run into the next block.
// Each pixel is worked on as two pairs of 16-bit lanes, (blue, red) and
// (green, alpha), with its alpha, decrement and white in both lanes; this
// keeps the byte shuffles, which have the fewest execution ports, to one.
template <bool Colours>
RUVO_AVX2 int32_t BlendPixelsAvx2(const std::array<uint32_t, 8>& whiteDrops, const uint8_t* src, uint8_t* dst,
                                  int32_t width) {
    const __m256i drops = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(whiteDrops.data()));
    const __m256i one32 = _mm256_set1_epi32(1);
    const __m256i one16 = _mm256_set1_epi16(1);
    const __m256i opaque16 = _mm256_set1_epi16(255);
    const __m256i bitIndex = _mm256_set1_epi32(31);
    const __m256i alphaOnly = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i lowBytes = _mm256_set1_epi16(0x00FF);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i allWhite = _mm256_set1_epi8(-1);
    const __m256i dropAlpha = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5, 6,
                                               8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int32_t x = 0;
    for (; x + 10 <= width; x += 8) {
        __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 4 * x));
        __m256i bgr;
        // Textures are mostly opaque or clear in runs, and those blocks need
        // no arithmetic: opaque keeps the colours, clear is white.
        if (_mm256_testc_si256(pixels, alphaOnly)) {
            bgr = Colours ? _mm256_shuffle_epi8(pixels, dropAlpha) : zero;
        } else if (_mm256_testz_si256(pixels, alphaOnly)) {
            bgr = allWhite;
        } else {
            if constexpr (!Colours) pixels = _mm256_and_si256(pixels, alphaOnly);
            const __m256i alpha = BothHalves(_mm256_srli_epi32(pixels, 24));
            const __m256i dropWord = _mm256_permutevar8x32_epi32(drops, _mm256_srli_epi32(alpha, 5));
            const __m256i drop =
                BothHalves(_mm256_and_si256(_mm256_srlv_epi32(dropWord, _mm256_and_si256(alpha, bitIndex)), one32));
            const __m256i decrement =
                _mm256_andnot_si256(_mm256_cmpeq_epi16(alpha, opaque16), _mm256_xor_si256(drop, one16));
            const __m256i white = _mm256_sub_epi16(_mm256_sub_epi16(opaque16, alpha), drop);
            const __m256i blueRed = BlendLanes(_mm256_and_si256(pixels, lowBytes), alpha, decrement, white);
            const __m256i greenAlpha = BlendLanes(_mm256_srli_epi16(pixels, 8), alpha, decrement, white);
            const __m256i blended = _mm256_or_si256(blueRed, _mm256_slli_epi16(greenAlpha, 8));
            bgr = _mm256_shuffle_epi8(blended, dropAlpha);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 3 * x), _mm256_castsi256_si128(bgr));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 3 * x + 12), _mm256_extracti128_si256(bgr, 1));
    }
    return x;
}

bool VectorBlendUsable() {
    static const bool usable = __builtin_cpu_supports("avx2") && Blends().IntegerFormExact;
    return usable;
}
#endif

template <bool Colours>
void BlendRow(const BlendTables& tables, const uint8_t* src, uint8_t* dst, int32_t width) {
    int32_t done = 0;
#ifdef RUVO_VECTOR_BLEND
    if (VectorBlendUsable()) done = BlendPixelsAvx2<Colours>(tables.WhiteDrops, src, dst, width);
#endif
    BlendPixels<Colours>(tables.Results.data(), src, dst, done, width);
}

// Output columns that show consecutive source columns, copied as one block.
struct ColumnRun {
    size_t From;  // source byte offset
    size_t To;    // output byte offset
    size_t Bytes;
    bool Chunked;  // may be copied in whole 16-byte chunks, running past its end
};

constexpr size_t Chunk = 16;

// Runs of the given source columns; a run's chunks may run into later runs'
// output, which is written afterwards, but never past either row.
std::vector<ColumnRun> ColumnRuns(const std::vector<int32_t>& columns, int32_t sourceWidth) {
    std::vector<ColumnRun> runs;
    for (size_t x = 0; x < columns.size(); ++x) {
        const size_t from = 3 * static_cast<size_t>(columns[x]);
        if (!runs.empty() && runs.back().From + runs.back().Bytes == from) runs.back().Bytes += 3;
        else runs.push_back({from, 3 * x, 3, false});
    }
    const size_t sourceBytes = static_cast<size_t>(sourceWidth) * 3;
    const size_t outBytes = columns.size() * 3;
    for (ColumnRun& run : runs) {
        const size_t chunkedBytes = (run.Bytes + Chunk - 1) / Chunk * Chunk;
        run.Chunked = run.From + chunkedBytes <= sourceBytes && run.To + chunkedBytes <= outBytes;
    }
    return runs;
}

void CopyRuns(const uint8_t* src, uint8_t* dst, const std::vector<ColumnRun>& runs) {
    for (const ColumnRun& run : runs) {
        if (run.Chunked) {
            for (size_t i = 0; i < run.Bytes; i += Chunk) std::memcpy(dst + run.To + i, src + run.From + i, Chunk);
        } else {
            std::memcpy(dst + run.To, src + run.From, run.Bytes);
        }
    }
}

}  // namespace

uint8_t BlendChannel(uint8_t c, uint8_t a) { return Blends().Results[a * 256 + c]; }

uint8_t CheckerGrey(int32_t x, int32_t y) {
    return ((x / CheckerSquare + y / CheckerSquare) & 1) == 0 ? CheckerLight : CheckerDark;
}

uint8_t BlendChannelOver(uint8_t c, uint8_t a, uint8_t grey) {
    if (grey == CheckerLight || grey == CheckerDark) return CheckerBlends(grey)[a * 256 + c];
    if (grey == 255) return BlendChannel(c, a);
    return BlendExactly(c, a, grey);
}

namespace {

// As with the other row kernels, every pixel but the row's last is one
// 4-byte store whose spare byte the next pixel overwrites.
void ComposeChannel(const uint8_t* bgra, int32_t count, uint8_t* bgr, size_t channel) {
    for (int32_t i = 0; i + 1 < count; ++i) StoreWide(bgr + 3 * size_t(i), bgra[4 * size_t(i) + channel] * 0x010101u);
    StoreNarrow(bgr + 3 * size_t(count - 1), bgra[4 * size_t(count - 1) + channel] * 0x010101u);
}

// One pixel over the checker grey: opaque keeps its colours (alpha is exactly
// 1, the background 0), clear is the grey (alpha 0), the rest is looked up.
template <bool Colours>
inline uint32_t BlendOverGrey(const uint8_t* table, uint32_t greys, uint32_t bgra) {
    const uint32_t a = bgra >> 24;
    if (a == 255) return Colours ? bgra : 0;
    if (a == 0) return greys;
    return BlendPixel<Colours>(table, bgra);
}

// The blend over the checkerboard, one run of pixels in the same square at a time.
template <bool Colours>
void ComposeOverChecker(const uint8_t* bgra, int32_t count, uint8_t* bgr, int32_t x, int32_t y) {
    const int32_t last = count - 1;
    int32_t i = 0;
    while (i < last) {
        const int32_t column = x + i;
        const int32_t runEnd = std::min<int64_t>(last, int64_t(i) + CheckerSquare - column % CheckerSquare);
        const uint8_t grey = CheckerGrey(column, y);
        const uint8_t* table = CheckerBlends(grey).data();
        for (; i < runEnd; ++i)
            StoreWide(bgr + 3 * size_t(i),
                      BlendOverGrey<Colours>(table, grey * 0x010101u, LoadPixel(bgra + 4 * size_t(i))));
    }
    const uint8_t grey = CheckerGrey(x + last, y);
    StoreNarrow(bgr + 3 * size_t(last), BlendOverGrey<Colours>(CheckerBlends(grey).data(), grey * 0x010101u,
                                                               LoadPixel(bgra + 4 * size_t(last))));
}

}  // namespace

void ComposeViewPixels(const uint8_t* bgra, int32_t count, uint8_t* bgr, bool showRGB, bool showAlpha,
                       const DisplayView& view, int32_t x, int32_t y) {
    if (count <= 0) return;
    switch (view.Channel) {
        case ChannelView::Blue: return ComposeChannel(bgra, count, bgr, 0);
        case ChannelView::Green: return ComposeChannel(bgra, count, bgr, 1);
        case ChannelView::Red: return ComposeChannel(bgra, count, bgr, 2);
        case ChannelView::All: break;
    }
    if (!view.Checkerboard || !showAlpha) return ComposePixels(bgra, count, bgr, showRGB, showAlpha);
    if (showRGB) ComposeOverChecker<true>(bgra, count, bgr, x, y);
    else ComposeOverChecker<false>(bgra, count, bgr, x, y);
}

void ComposePixels(const uint8_t* bgra, int32_t count, uint8_t* bgr, bool showRGB, bool showAlpha) {
    if (count <= 0) return;
    if (showRGB && showAlpha) BlendRow<true>(Blends(), bgra, bgr, count);
    else if (showRGB) CopyColours(bgra, bgr, count);
    else if (showAlpha) BlendRow<false>(Blends(), bgra, bgr, count);
    else std::memset(bgr, 0, static_cast<size_t>(count) * 3);
}

RgbRowTable ComposeRows(const uint8_t* bgra, int32_t width, int32_t height, bool showRGB, bool showAlpha) {
    RgbRowTable rows;
    if (bgra == nullptr || width <= 0 || height <= 0) return rows;
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    const size_t sourceStride = static_cast<size_t>(width) * 4;
    rows.reserve(static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y) {
        auto row = UninitialisedRow(rowBytes);
        ComposePixels(bgra + static_cast<size_t>(y) * sourceStride, width, row.get(), showRGB, showAlpha);
        rows.push_back(std::move(row));
    }
    return rows;
}

int32_t ZoomedSide(int32_t side, double factor) {
    const long double product = static_cast<long double>(side) * static_cast<long double>(factor);
    if (std::isnan(product)) return 0;
    if (product >= 2147483648.0L) return INT32_MAX;
    if (product <= -2147483649.0L) return INT32_MIN;
    return static_cast<int32_t>(product);
}

std::vector<int32_t> SamplingPositions(int32_t count, double factor, int32_t sourceSide) {
    std::vector<int32_t> positions;
    if (count <= 0 || sourceSide <= 0) return positions;
    positions.reserve(static_cast<size_t>(count));
    const double step = static_cast<double>(1.0L / static_cast<long double>(factor));
    double position = 0.0;
    for (int32_t i = 0; i < count; ++i) {
        positions.push_back(static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(position), sourceSide - 1)));
        position = static_cast<double>(static_cast<long double>(position) + static_cast<long double>(step));
    }
    return positions;
}

RgbRowTable ResampleRows(const RgbRowTable& rows, int32_t width, int32_t height, double factor) {
    RgbRowTable out;
    const int32_t sourceHeight = std::min<int64_t>(height, static_cast<int64_t>(rows.size()));
    const int32_t outWidth = ZoomedSide(width, factor);
    const int32_t outHeight = ZoomedSide(height, factor);
    if (width <= 0 || sourceHeight <= 0 || outWidth <= 0 || outHeight <= 0) return out;

    const std::vector<ColumnRun> runs = ColumnRuns(SamplingPositions(outWidth, factor, width), width);
    const std::vector<int32_t> sourceRows = SamplingPositions(outHeight, factor, sourceHeight);

    const size_t rowBytes = static_cast<size_t>(outWidth) * 3;
    out.reserve(static_cast<size_t>(outHeight));
    int64_t previousSourceRow = -1;
    for (const int32_t sourceRow : sourceRows) {
        auto row = UninitialisedRow(rowBytes);
        if (sourceRow == previousSourceRow) std::memcpy(row.get(), out.back().get(), rowBytes);
        else CopyRuns(rows[sourceRow].get(), row.get(), runs);
        out.push_back(std::move(row));
        previousSourceRow = sourceRow;
    }
    return out;
}

double ZoomStepIn(double zoom, int32_t width, int32_t height) {
    const double stepped = static_cast<double>(static_cast<long double>(zoom) + static_cast<long double>(ZoomStep));
    if (static_cast<long double>(width) * stepped > LargestSide ||
        static_cast<long double>(height) * stepped > LargestSide)
        return static_cast<double>(static_cast<long double>(stepped) - static_cast<long double>(ZoomStep));
    return stepped;
}

double ZoomStepOut(double zoom, int32_t width, int32_t height) {
    const double stepped = static_cast<double>(static_cast<long double>(zoom) - static_cast<long double>(ZoomStep));
    if (static_cast<long double>(width) * stepped < SmallestSide ||
        static_cast<long double>(height) * stepped < SmallestSide)
        return static_cast<double>(static_cast<long double>(stepped) + static_cast<long double>(ZoomStep));
    return stepped;
}

double FitZoom(int32_t width, int32_t height, int32_t areaWidth, int32_t areaHeight) {
    if (width < 1 || height < 1 || areaWidth < 1 || areaHeight < 1) return 0;
    const auto fits = [&](double factor) {
        return static_cast<long double>(width) * factor <= static_cast<long double>(areaWidth) &&
               static_cast<long double>(height) * factor <= static_cast<long double>(areaHeight);
    };
    // The nearest double to the smaller ratio lies within an ulp or two of
    // the answer; step to it.
    double factor = static_cast<double>(
        std::min(static_cast<long double>(areaWidth) / width, static_cast<long double>(areaHeight) / height));
    while (!fits(factor)) factor = std::nextafter(factor, 0.0);
    for (double up = std::nextafter(factor, HUGE_VAL); fits(up); up = std::nextafter(factor, HUGE_VAL)) factor = up;
    return factor;
}
