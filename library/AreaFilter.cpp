#include "library/AreaFilter.h"

#include <algorithm>
#include <map>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/ParallelBands.h"

namespace {

// Weighted sums of one pixel's values, in this order: blue, green, red and
// alpha each times alpha (the last unused), then plain blue, green, red and
// alpha. Colours are averaged weighted by alpha; the plain sums serve where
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

// Sums over row[begin, end) of the eight values, each pixel weighing 1. Each
// sum is below end - begin times 65025, which the spans keep below 2^32.
void RunSums(const uint8_t* row, int32_t begin, int32_t end, uint32_t* sums) {
    const uint8_t* p = row + size_t(begin) * 4;
    int32_t count = end - begin;
#if defined(__SSE2__)
    // Two pixels at a time: [b0 b1 g0 g1 r0 r1 a0 a1] in 16-bit lanes, whose
    // products with [a0 a1 ...] and with ones add up pairwise into 32 bits.
    __m128i premultiplied = _mm_setzero_si128(), plain = _mm_setzero_si128();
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
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sums), premultiplied);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + 4), plain);
#else
    for (int v = 0; v < Values; ++v) sums[v] = 0;
#endif
    for (; count > 0; --count, p += 4)
        for (int c = 0; c < 4; ++c) {
            sums[c] += uint32_t(p[3]) * p[c];
            sums[4 + c] += p[c];
        }
}

// The eight values of one pixel times weight, taken from sums.
void SubtractPixel(const uint8_t* p, uint32_t weight, uint32_t* sums) {
    for (int c = 0; c < 4; ++c) {
        sums[c] -= weight * (uint32_t(p[3]) * p[c]);
        sums[4 + c] -= weight * p[c];
    }
}

uint8_t RoundedRatio(uint64_t numerator, uint64_t denominator) {
    return static_cast<uint8_t>((2 * numerator + denominator) / (2 * denominator));
}

// Everything the bands share, read only.
struct Geometry {
    int32_t Width, Height, OutWidth, OutHeight;
    std::vector<Span> Across, Down;
    uint64_t Weight;  // of every output pixel: width * height

    // The first output row source row y reaches; it may reach the next too.
    int32_t FirstOut(int32_t y) const { return static_cast<int32_t>(int64_t(y) * OutHeight / Height); }
    uint32_t WeightIn(int32_t y, int32_t o) const { return Inside(y, o, Height, OutHeight); }

    // One source row reduced across: for each output column, the sums of its
    // pixels' values as Across weighs them. Every pixel of a span first
    // counts `to` times; the first and the last are then taken back to their
    // own weight. Unsigned arithmetic wraps, and a column's true sum stays
    // below width * 65025 < 2^32, so the result is exact.
    void ReduceRow(const uint8_t* row, uint32_t* columns) const {
        const uint32_t to = uint32_t(OutWidth);
        for (size_t o = 0; o < Across.size(); ++o) {
            const Span& span = Across[o];
            uint32_t* sums = columns + o * Values;
            RunSums(row, span.Begin, span.End, sums);
            for (int v = 0; v < Values; ++v) sums[v] *= to;
            if (span.Whole) continue;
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

// An output row being summed, and the output row it is.
struct OpenRow {
    int32_t Row = -1;
    std::vector<uint64_t> Sums;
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

    void Add(int32_t y, const uint8_t* row) {
        geometry_.ReduceRow(row, reduced_.data());
        const int32_t first = geometry_.FirstOut(y);
        for (int32_t o = first; o <= first + 1 && o < geometry_.OutHeight; ++o) {
            const Span& span = geometry_.Down[size_t(o)];
            if (y < span.Begin || y >= span.End) continue;
            OpenRow& open = Open(o);
            const uint64_t weight = geometry_.WeightIn(y, o);
            for (size_t i = 0; i < reduced_.size(); ++i) open.Sums[i] += weight * reduced_[i];
            if (y == span.End - 1) Close(open, span.Begin >= firstRow_);
        }
    }

    // Rows still open reach past the band.
    void End() {
        for (OpenRow& open : open_)
            if (open.Row >= 0) Close(open, false);
    }

private:
    // A source row reaches at most two output rows, so two are ever open.
    OpenRow& Open(int32_t o) {
        for (OpenRow& open : open_)
            if (open.Row == o) return open;
        OpenRow& open = open_[0].Row < 0 ? open_[0] : open_[1];
        open.Row = o;
        open.Sums.assign(reduced_.size(), 0);
        return open;
    }

    void Close(OpenRow& open, bool whole) {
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

void AreaScaleInBands(const uint8_t* source, int32_t width, int32_t height, int32_t outWidth, int32_t outHeight,
                      uint8_t* out, uint32_t units, uint32_t rowsPerUnit,
                      const std::function<void(uint32_t first, uint32_t end)>& produce) {
    if (width <= 0 || height <= 0 || outWidth <= 0 || outHeight <= 0 || units == 0 || rowsPerUnit == 0) return;
    Geometry geometry{width,
                      height,
                      outWidth,
                      outHeight,
                      Spans(width, outWidth),
                      Spans(height, outHeight),
                      uint64_t(width) * uint64_t(height)};
    const auto rowOf = [&](uint32_t unit) { return int32_t(std::min<uint64_t>(uint64_t(unit) * rowsPerUnit, height)); };
    // Each band's leftovers in the slot of its first unit: no two bands share one.
    std::vector<PartialRows> leftovers(units);
    const uint32_t chunk = std::max<uint32_t>(1, 16 / rowsPerUnit);
    RunInBands(units, std::max<uint32_t>(1, 64 / rowsPerUnit), [&](uint32_t firstUnit, uint32_t endUnit) {
        BandSums band(geometry, rowOf(firstUnit), out, leftovers[firstUnit]);
        for (uint32_t unit = firstUnit; unit < endUnit; unit += chunk) {
            const uint32_t chunkEnd = std::min(endUnit, unit + chunk);
            if (produce) produce(unit, chunkEnd);
            for (int32_t y = rowOf(unit); y < rowOf(chunkEnd); ++y) band.Add(y, source + size_t(y) * size_t(width) * 4);
        }
        band.End();
    });
    std::map<int32_t, std::vector<uint64_t>> merged;
    for (const PartialRows& partial : leftovers)
        for (const OpenRow& open : partial) {
            std::vector<uint64_t>& sums = merged[open.Row];
            if (sums.empty()) sums.assign(open.Sums.size(), 0);
            for (size_t i = 0; i < sums.size(); ++i) sums[i] += open.Sums[i];
        }
    for (const auto& [row, sums] : merged) geometry.FinishRow(sums.data(), out + size_t(row) * size_t(outWidth) * 4);
}
