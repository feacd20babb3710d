#include "library/AreaFilter.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <vector>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/ParallelBands.h"

namespace {

// Weighted sums of one pixel's values, in this order: blue, green and red
// each times alpha, a fourth value never read, then plain blue, green, red
// and alpha. Colours are averaged weighted by alpha; the plain sums serve where
// everything is transparent, and the plain alpha is the alpha sum.
constexpr int Values = 8;
constexpr int AlphaSum = 7;

// The source pixels one output pixel covers along a side of `from` source
// pixels scaled to `to` (to <= from). Measured in units of 1/from of an
// output pixel (and 1/to of a source pixel), output pixel o covers
// [o * from, (o + 1) * from) and source pixel i covers [i * to, (i + 1) * to):
// so pixels [Begin, End) reach o, each inside one weighs `to`, and only the
// first and the last may weigh less (the part of them inside o).
struct Span {
    int32_t Begin = 0, End = 0;
    uint32_t FirstWeight = 0, LastWeight = 0;  // equal when End - Begin == 1
    bool Whole = false;                        // every pixel weighs `to`
};

uint32_t Inside(int64_t i, int64_t o, int64_t from, int64_t to) {
    return static_cast<uint32_t>(std::min((i + 1) * to, (o + 1) * from) - std::max(i * to, o * from));
}

std::vector<Span> Spans(int32_t from, int32_t to) {
    std::vector<Span> spans(static_cast<size_t>(to));
    for (int32_t o = 0; o < to; ++o) {
        Span& span = spans[static_cast<size_t>(o)];
        span.Begin = static_cast<int32_t>(int64_t(o) * from / to);
        span.End = static_cast<int32_t>((int64_t(o + 1) * from + to - 1) / to);
        span.FirstWeight = Inside(span.Begin, o, from, to);
        span.LastWeight = Inside(span.End - 1, o, from, to);
        span.Whole = span.FirstWeight == uint32_t(to) && span.LastWeight == uint32_t(to);
    }
    return spans;
}

#if defined(__SSE2__)
// Adds the values of p[0, count) to the two vectors: blue, green, red and
// alpha times alpha, and the same plain. Two pixels at a time, [b0 b1 g0 g1
// r0 r1 a0 a1] in 16-bit lanes, whose products with [a0 a1 ...] and with
// ones add up pairwise into 32 bits; a last odd pixel pairs with zeros.
inline void AddPixels(const uint8_t* p, int32_t count, __m128i& premultiplied, __m128i& plain) {
    const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi16(1);
    const auto addPair = [&](__m128i pair) {
        const __m128i channels = _mm_unpacklo_epi16(pair, _mm_srli_si128(pair, 8));
        const __m128i alphas = _mm_shuffle_epi32(channels, 0xFF);
        premultiplied = _mm_add_epi32(premultiplied, _mm_madd_epi16(channels, alphas));
        plain = _mm_add_epi32(plain, _mm_madd_epi16(channels, ones));
    };
    for (; count >= 4; count -= 4, p += 16) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        addPair(_mm_unpacklo_epi8(four, zero));
        addPair(_mm_unpackhi_epi8(four, zero));
    }
    if (count >= 2) {
        addPair(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero));
        count -= 2;
        p += 8;
    }
    if (count == 1) {
        int32_t one;
        std::memcpy(&one, p, 4);
        addPair(_mm_unpacklo_epi8(_mm_cvtsi32_si128(one), zero));
    }
}

inline void AddTo(uint32_t* sums, __m128i premultiplied, __m128i plain) {
    const auto add = [](uint32_t* at, __m128i v) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at),
                         _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), v));
    };
    add(sums, premultiplied);
    add(sums + 4, plain);
}
#endif

// For each span, adds to its eight values in `out` the sums over its pixels
// in `rows` rows, `stride` bytes apart, each pixel weighing 1. The caller
// keeps each total below 2^32 (a span of n pixels adds below n * 65025 a
// row). The rows of a span are summed in registers and stored once.
void RowSumsPlain(const uint8_t* row, size_t stride, int32_t rows, const Span* spans, size_t count, uint32_t* out) {
    for (size_t o = 0; o < count; ++o, out += Values) {
        const int32_t n = spans[o].End - spans[o].Begin;
        const uint8_t* first = row + size_t(spans[o].Begin) * 4;
#if defined(__SSE2__)
        __m128i premultiplied = _mm_setzero_si128(), plain = _mm_setzero_si128();
        for (int32_t r = 0; r < rows; ++r) AddPixels(first + size_t(r) * stride, n, premultiplied, plain);
        AddTo(out, premultiplied, plain);
#else
        for (int32_t r = 0; r < rows; ++r)
            for (const uint8_t* p = first + size_t(r) * stride; p < first + size_t(r) * stride + size_t(n) * 4; p += 4)
                for (int c = 0; c < 4; ++c) {
                    out[c] += uint32_t(p[3]) * p[c];
                    out[4 + c] += p[c];
                }
#endif
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// Eight pixels a step with 256-bit registers, where the processor has them.
// Each 128-bit half takes four pixels and turns them into planes, [b0-b3
// g0-g3 r0-r3 a0-a3]; widened to 16 bits, [b g] times [a a] and [r a] times
// [a 1] pair up by madd into 32-bit sums of b*a, g*a, r*a and a. The plain
// colours are added in 16 bits (a lane gains at most 255 a step, so 128
// steps stay below 2^15, where madd still reads them as positive) and
// widened every 128 steps.
// The two 128-bit halves added.
__attribute__((target("avx2"))) inline __m128i Halves(__m256i v) {
    return _mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
}

// 16-bit sums added pairwise into 32-bit ones, and cleared.
__attribute__((target("avx2"))) inline void Widen(__m256i& sums16, __m256i& sums32) {
    sums32 = _mm256_add_epi32(sums32, _mm256_madd_epi16(sums16, _mm256_set1_epi16(1)));
    sums16 = _mm256_setzero_si256();
}

__attribute__((target("avx2"))) void RowSumsAvx2(const uint8_t* row, size_t stride, int32_t rows, const Span* spans,
                                                 size_t count, uint32_t* out) {
    constexpr int32_t StepsIn16Bits = 128;
    static_assert(StepsIn16Bits * 255 < (1 << 15));
    const __m256i zero = _mm256_setzero_si256(), ones = _mm256_set1_epi16(1);
    const __m256i planes = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15,  //
                                            0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    for (size_t o = 0; o < count; ++o, out += Values) {
        const int32_t pixels = spans[o].End - spans[o].Begin;
        const uint8_t* first = row + size_t(spans[o].Begin) * 4;
        __m256i blueGreen = zero, redAlpha = zero;            // 32-bit sums times alpha (and alpha)
        __m256i plainBlueGreen = zero, plainRedAlpha = zero;  // 32-bit plain sums
        __m256i blueGreen16 = zero, redAlpha16 = zero;        // 16-bit plain sums of the last steps
        int32_t pending = 0;
        // Column by column of eight pixels, down the rows: the inner loop is
        // a pointer stepping by the stride, whatever the span's width.
        const int32_t steps = pixels / 8, tail = pixels % 8;
        for (int32_t step = 0; step < steps; ++step) {
            const uint8_t* p = first + size_t(step) * 32;
            for (int32_t r = 0; r < rows;) {
                const int32_t take = std::min(rows - r, StepsIn16Bits - pending);
                for (const int32_t end = r + take; r < end; ++r, p += stride) {
                    const __m256i planar =
                        _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), planes);
                    const __m256i bg = _mm256_unpacklo_epi8(planar, zero), ra = _mm256_unpackhi_epi8(planar, zero);
                    const __m256i alphas = _mm256_unpackhi_epi64(ra, ra);
                    blueGreen = _mm256_add_epi32(blueGreen, _mm256_madd_epi16(bg, alphas));
                    redAlpha =
                        _mm256_add_epi32(redAlpha, _mm256_madd_epi16(ra, _mm256_blend_epi16(alphas, ones, 0xF0)));
                    blueGreen16 = _mm256_add_epi16(blueGreen16, bg);
                    redAlpha16 = _mm256_add_epi16(redAlpha16, ra);
                }
                if ((pending += take) == StepsIn16Bits) {
                    Widen(blueGreen16, plainBlueGreen);
                    Widen(redAlpha16, plainRedAlpha);
                    pending = 0;
                }
            }
        }
        __m128i premultiplied = _mm_setzero_si128(), plain = _mm_setzero_si128();
        if (tail > 0)
            for (int32_t r = 0; r < rows; ++r)
                AddPixels(first + size_t(r) * stride + size_t(steps) * 32, tail, premultiplied, plain);
        Widen(blueGreen16, plainBlueGreen);
        Widen(redAlpha16, plainRedAlpha);
        // [b*a g*a r*a a] and [b g r a], as AddPixels lays them out (its
        // fourth premultiplied value, unused, differs).
        premultiplied = _mm_add_epi32(premultiplied, _mm_hadd_epi32(Halves(blueGreen), Halves(redAlpha)));
        plain = _mm_add_epi32(plain, _mm_hadd_epi32(Halves(plainBlueGreen), Halves(plainRedAlpha)));
        AddTo(out, premultiplied, plain);
    }
}
#endif

void RowSums(const uint8_t* row, size_t stride, int32_t rows, const std::vector<Span>& spans, uint32_t* out) {
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) return RowSumsAvx2(row, stride, rows, spans.data(), spans.size(), out);
#endif
    RowSumsPlain(row, stride, rows, spans.data(), spans.size(), out);
}

// The eight values of one pixel times weight, taken from sums.
void SubtractPixel(const uint8_t* p, uint32_t weight, uint32_t* sums) {
    for (int c = 0; c < 4; ++c) {
        sums[c] -= weight * (uint32_t(p[3]) * p[c]);
        sums[4 + c] -= weight * p[c];
    }
}

// (2 n + d) / (2 d) rounded down, n / d being at most 255. A 64-bit integer
// division is slow enough to show in a thumbnail's time, so the quotient is
// estimated in double precision, within one of the truth, and set right.
uint8_t RoundedRatio(uint64_t numerator, uint64_t denominator) {
    const uint64_t n = 2 * numerator + denominator, d = 2 * denominator;
    uint64_t q = static_cast<uint64_t>(double(n) / double(d));
    if (q * d > n) --q;
    else if ((q + 1) * d <= n) ++q;
    return static_cast<uint8_t>(q);
}

// Everything the bands share, read only.
struct Geometry {
    int32_t Width, Height, OutWidth, OutHeight;
    std::vector<Span> Across, Down;
    uint64_t Weight;                   // of every output pixel: width * height
    std::vector<int32_t> Partial;      // the columns whose span is not whole
    std::vector<uint32_t> Multiplier;  // per column: `to` when whole, else 1
    // Every column whole, and the rows of an output row add up below 2^32.
    bool InsideFits = false;

    // The first output row source row y reaches; it may reach the next too.
    int32_t FirstOut(int32_t y) const { return static_cast<int32_t>(int64_t(y) * OutHeight / Height); }
    uint32_t WeightIn(int32_t y, int32_t o) const { return Inside(y, o, Height, OutHeight); }

    // One source row reduced across: for each output column, the sums of its
    // pixels' values as Across weighs them, divided by Multiplier[o]. In a
    // whole span every pixel weighs `to`, which Multiplier keeps; in the
    // others every pixel first counts `to` times, and the first and the last
    // are then taken back to their own weight. Unsigned arithmetic wraps,
    // and a column's true sum stays below width * 65025 < 2^32, so the
    // result is exact.
    void ReduceRow(const uint8_t* row, uint32_t* columns) const {
        std::fill(columns, columns + Across.size() * Values, 0u);
        RowSums(row, 0, 1, Across, columns);
        const uint32_t to = uint32_t(OutWidth);
        for (const int32_t o : Partial) {
            const Span& span = Across[size_t(o)];
            uint32_t* sums = columns + size_t(o) * Values;
            for (int v = 0; v < Values; ++v) sums[v] *= to;
            SubtractPixel(row + size_t(span.Begin) * 4, to - span.FirstWeight, sums);
            if (span.End - span.Begin > 1) SubtractPixel(row + size_t(span.End - 1) * 4, to - span.LastWeight, sums);
        }
    }

    void FinishRow(const uint64_t* sums, uint8_t* line) const {
        for (int32_t ox = 0; ox < OutWidth; ++ox, sums += Values, line += 4) {
            const uint64_t alpha = sums[AlphaSum];
            for (int c = 0; c < 3; ++c)
                line[c] = alpha > 0 ? RoundedRatio(sums[c], alpha) : RoundedRatio(sums[4 + c], Weight);
            line[3] = RoundedRatio(alpha, Weight);
        }
    }
};

// An output row being summed, and the output row it is. Rows inside its
// span (weight `to` down, as across when every span is whole) are first
// added up in 32 bits, where the geometry allows, and weighed once on close.
struct OpenRow {
    int32_t Row = -1;
    std::vector<uint64_t> Sums;
    std::vector<uint32_t> Inside;
    bool AnyInside = false;
};

// The output rows a band could not finish: their sums so far.
using PartialRows = std::vector<OpenRow>;

// Sums the source rows of one band, given in order from firstRow, into the
// output rows they reach: finishes into out each row whose source rows all
// lie in the band, and leaves the sums of the others in partial.
class BandSums {
public:
    BandSums(const Geometry& geometry, int32_t firstRow, uint8_t* out, PartialRows& partial)
        : geometry_(geometry),
          firstRow_(firstRow),
          out_(out),
          partial_(partial),
          reduced_(size_t(geometry.OutWidth) * Values) {}

    // Source rows [y, y + count), `stride` bytes apart from `rows` on. Runs of
    // rows that lie wholly inside one output row are summed together.
    void AddRows(int32_t y, int32_t count, const uint8_t* rows, size_t stride) {
        while (count > 0) {
            const int32_t run = InsideRun(y, count);
            if (run == 0) {
                Add(y, rows);
                ++y, --count, rows += stride;
                continue;
            }
            const int32_t o = geometry_.FirstOut(y);
            OpenRow& open = Open(o);
            RowSums(rows, stride, run, geometry_.Across, open.Inside.data());
            open.AnyInside = true;
            y += run, count -= run, rows += size_t(run) * stride;
            const Span& span = geometry_.Down[size_t(o)];
            if (y == span.End) Close(open, span.Begin >= firstRow_);
        }
    }

    // Rows still open reach past the band.
    void End() {
        for (OpenRow& open : open_)
            if (open.Row >= 0) Close(open, false);
    }

private:
    // How many of the `count` rows from y on lie wholly inside y's output
    // row (weigh `to` there) and may be summed in 32 bits: 0 when y does not.
    int32_t InsideRun(int32_t y, int32_t count) const {
        if (!geometry_.InsideFits) return 0;
        const int32_t o = geometry_.FirstOut(y);
        if (geometry_.WeightIn(y, o) != uint32_t(geometry_.OutHeight)) return 0;
        const Span& span = geometry_.Down[size_t(o)];
        const int32_t end = span.LastWeight == uint32_t(geometry_.OutHeight) ? span.End : span.End - 1;
        return std::min(count, end - y);
    }

    void Add(int32_t y, const uint8_t* row) {
        geometry_.ReduceRow(row, reduced_.data());
        const int32_t first = geometry_.FirstOut(y);
        for (int32_t o = first; o <= first + 1 && o < geometry_.OutHeight; ++o) {
            const Span& span = geometry_.Down[size_t(o)];
            if (y < span.Begin || y >= span.End) continue;
            OpenRow& open = Open(o);
            const uint64_t weight = geometry_.WeightIn(y, o);
            if (geometry_.InsideFits && weight == uint64_t(geometry_.OutHeight)) {
                for (size_t i = 0; i < reduced_.size(); ++i) open.Inside[i] += reduced_[i];
                open.AnyInside = true;
            } else {
                AddWeighted(open.Sums, weight, reduced_.data());
            }
            if (y == span.End - 1) Close(open, span.Begin >= firstRow_);
        }
    }

    void AddWeighted(std::vector<uint64_t>& sums, uint64_t weight, const uint32_t* values) const {
        for (size_t column = 0; column < geometry_.Multiplier.size(); ++column) {
            const uint64_t factor = weight * geometry_.Multiplier[column];
            const size_t at = column * Values;
            for (int v = 0; v < Values; ++v) sums[at + v] += factor * values[at + v];
        }
    }

    // A source row reaches at most two output rows, so two are ever open.
    OpenRow& Open(int32_t o) {
        for (OpenRow& open : open_)
            if (open.Row == o) return open;
        OpenRow& open = open_[0].Row < 0 ? open_[0] : open_[1];
        open.Row = o;
        open.Sums.assign(reduced_.size(), 0);
        if (geometry_.InsideFits) open.Inside.assign(reduced_.size(), 0);
        open.AnyInside = false;
        return open;
    }

    void Close(OpenRow& open, bool whole) {
        if (open.AnyInside) AddWeighted(open.Sums, uint64_t(geometry_.OutHeight), open.Inside.data());
        if (whole) geometry_.FinishRow(open.Sums.data(), out_ + size_t(open.Row) * size_t(geometry_.OutWidth) * 4);
        else partial_.push_back(open);
        open.Row = -1;
    }

    const Geometry& geometry_;
    int32_t firstRow_;
    uint8_t* out_;
    PartialRows& partial_;
    std::vector<uint32_t> reduced_;
    OpenRow open_[2];
};

}  // namespace

namespace {

// Rows summed per call of produce: enough to make the call's own cost
// vanish, few enough that they stay in the core's cache until summed.
constexpr uint32_t RowsPerChunk = 16;

// Units per call of produce.
uint32_t UnitsPerChunk(uint32_t rowsPerUnit) { return std::max<uint32_t>(1, RowsPerChunk / rowsPerUnit); }

// Bands a call of RunInBands makes at most: a few per thread.
uint32_t MostBands() { return BandThreads() == 1 ? 1 : BandThreads() * 4; }

bool AreaScale(const uint8_t* source, int32_t width, int32_t height, int32_t outWidth, int32_t outHeight, uint8_t* out,
               uint32_t units, uint32_t rowsPerUnit, const ProduceRows* produce) {
    if (width <= 0 || height <= 0 || outWidth <= 0 || outHeight <= 0 || units == 0 || rowsPerUnit == 0) return true;
    Geometry geometry{width,
                      height,
                      outWidth,
                      outHeight,
                      Spans(width, outWidth),
                      Spans(height, outHeight),
                      uint64_t(width) * uint64_t(height),
                      {},
                      {}};
    for (size_t o = 0; o < geometry.Across.size(); ++o) {
        const bool whole = geometry.Across[o].Whole;
        if (!whole) geometry.Partial.push_back(int32_t(o));
        geometry.Multiplier.push_back(whole ? uint32_t(outWidth) : 1);
    }
    // A whole span's sums stay below its pixels times 65025; an output row
    // adds up at most height / outHeight + 2 source rows.
    const uint64_t spanPixels = uint64_t(width / outWidth) + 1;
    const uint64_t rows = uint64_t(height / outHeight) + 2;
    geometry.InsideFits = geometry.Partial.empty() && spanPixels * 65025 * rows < (uint64_t(1) << 32);
    const auto rowOf = [&](uint32_t unit) { return int32_t(std::min<uint64_t>(uint64_t(unit) * rowsPerUnit, height)); };
    const size_t rowBytes = size_t(width) * 4;
    // Each band's leftovers in the slot of its first unit: no two bands share one.
    std::vector<PartialRows> leftovers(units);
    // Each band's failure in the slot of its first unit, read once all are done.
    std::vector<uint8_t> failed(units, 0);
    const uint32_t chunk = UnitsPerChunk(rowsPerUnit);
    RunInBands(units, std::max<uint32_t>(1, 64 / rowsPerUnit), [&](uint32_t firstUnit, uint32_t endUnit) {
        // The thread's own buffer for produced rows, kept for its next band.
        thread_local std::vector<uint8_t> scratch;
        if (produce) {
            try {
                scratch.resize(size_t(chunk) * rowsPerUnit * rowBytes);
            } catch (const std::bad_alloc&) {
                failed[firstUnit] = 1;
                return;
            }
        }
        BandSums band(geometry, rowOf(firstUnit), out, leftovers[firstUnit]);
        for (uint32_t unit = firstUnit; unit < endUnit; unit += chunk) {
            const uint32_t chunkEnd = std::min(endUnit, unit + chunk);
            const int32_t firstRow = rowOf(unit);
            const uint8_t* rows = source + size_t(firstRow) * rowBytes;
            if (produce) {
                if (!(*produce)(unit, chunkEnd, scratch.data())) {
                    failed[firstUnit] = 1;
                    return;
                }
                rows = scratch.data();
            }
            band.AddRows(firstRow, rowOf(chunkEnd) - firstRow, rows, rowBytes);
        }
        band.End();
    });
    if (std::find(failed.begin(), failed.end(), 1) != failed.end()) return false;
    std::map<int32_t, std::vector<uint64_t>> merged;
    for (const PartialRows& partial : leftovers)
        for (const OpenRow& open : partial) {
            std::vector<uint64_t>& sums = merged[open.Row];
            if (sums.empty()) sums.assign(open.Sums.size(), 0);
            for (size_t i = 0; i < sums.size(); ++i) sums[i] += open.Sums[i];
        }
    for (const auto& [row, sums] : merged) geometry.FinishRow(sums.data(), out + size_t(row) * size_t(outWidth) * 4);
    return true;
}

}  // namespace

void AreaScaleInBands(const uint8_t* source, int32_t width, int32_t height, int32_t outWidth, int32_t outHeight,
                      uint8_t* out) {
    AreaScale(source, width, height, outWidth, outHeight, out, static_cast<uint32_t>(std::max(height, 0)), 1, nullptr);
}

bool AreaScaleProduced(int32_t width, int32_t height, int32_t outWidth, int32_t outHeight, uint8_t* out, uint32_t units,
                       uint32_t rowsPerUnit, const ProduceRows& produce) {
    return AreaScale(nullptr, width, height, outWidth, outHeight, out, units, rowsPerUnit, &produce);
}

uint64_t AreaScaleProducedBytes(int32_t width, int32_t outWidth, int32_t outHeight, uint32_t units,
                                uint32_t rowsPerUnit, uint64_t producerBytesPerUnit) {
    if (width <= 0 || outWidth <= 0 || outHeight <= 0 || units == 0 || rowsPerUnit == 0) return 0;
    const uint64_t chunk = UnitsPerChunk(rowsPerUnit);
    const uint64_t sumsOfRow = uint64_t(outWidth) * Values;
    // An open output row: 64-bit sums and 32-bit sums inside its span.
    const uint64_t openRow = sumsOfRow * (sizeof(uint64_t) + sizeof(uint32_t)) + sizeof(OpenRow);
    // Per band thread: its produced rows, the producer's buffers, one row
    // reduced across and two open output rows.
    const uint64_t perThread = chunk * rowsPerUnit * uint64_t(width) * 4 + chunk * producerBytesPerUnit +
                               sumsOfRow * sizeof(uint32_t) + 2 * openRow;
    // Between bands: at most two rows left open by each band, each unit's
    // slot, the spans and the column tables; then the merged rows.
    const uint64_t shared = 2 * uint64_t(MostBands()) * openRow * 2 + uint64_t(units) * (sizeof(PartialRows) + 1) +
                            (uint64_t(outWidth) + uint64_t(outHeight)) * sizeof(Span) +
                            uint64_t(outWidth) * 2 * sizeof(uint32_t);
    return uint64_t(BandThreads()) * perThread + shared;
}
