#include "codec/PixelFormatExpansion.h"

#include <cstring>

#include "codec/ChannelExpansion.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Every routine may run in place with the source at the upper end of the
// destination. Vector loops load a chunk of k source pixels before storing
// its 4k output bytes; chunk i's stores end at 4(i + k), which is no further
// than the next chunk's source at 2n + 2(i + k) (or 3n + i + k for palette
// indices) as long as a whole chunk remains, so no pixel is overwritten
// before it has been read.

namespace {

inline void Store(uint8_t* dst, int64_t i, uint32_t bgra) { std::memcpy(dst + 4 * i, &bgra, 4); }

inline uint32_t Pixel1555(uint32_t w) {
    return Expand5Table[w & 0x1F] | uint32_t(Expand5Table[(w >> 5) & 0x1F]) << 8 |
           uint32_t(Expand5Table[(w >> 10) & 0x1F]) << 16 | ((w & 0x8000) ? 0xFF000000u : 0u);
}

inline uint32_t Pixel4444(uint32_t s0, uint32_t s1) {
    return 17 * (s0 & 0xF) | (17 * (s0 >> 4)) << 8 | (17 * (s1 & 0xF)) << 16 | (17 * (s1 >> 4)) << 24;
}

inline uint32_t Pixel8080(uint32_t intensity, uint32_t alpha) { return intensity * 0x010101u | (alpha << 24); }

#if defined(__SSE2__)
inline __m128i Load128(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
// Streamed stores go around the cache and need 16-byte alignment, which the
// callers check once per call.
template <bool Streamed>
inline void Store128(uint8_t* p, __m128i v) {
    if constexpr (Streamed) _mm_stream_si128(reinterpret_cast<__m128i*>(p), v);
    else _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// (822 * v) / 100 for a 5-bit v held at bit position 11, 5 or 10 of a 16-bit
// lane equals the high half of the lane times 263, 16830 or 526.
constexpr bool ScaledHighHalfMatches(uint32_t shift, uint32_t scale) {
    for (uint32_t v = 0; v < 32; ++v)
        if ((((v << shift) * scale) >> 16) != Expand5(v)) return false;
    return true;
}
static_assert(ScaledHighHalfMatches(11, 263) && ScaledHighHalfMatches(5, 16830) && ScaledHighHalfMatches(10, 526));

template <bool Streamed>
inline int64_t Expand1555Vector(const uint8_t* src, uint8_t* dst, int64_t n) {
    const __m128i blueScale = _mm_set1_epi16(263);
    const __m128i greenScale = _mm_set1_epi16(16830);
    const __m128i redScale = _mm_set1_epi16(526);
    const __m128i greenMask = _mm_set1_epi16(0x03E0);
    const __m128i redMask = _mm_set1_epi16(0x7C00);
    const __m128i alphaMask = _mm_set1_epi16(static_cast<short>(0xFF00));
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i w = Load128(src + 2 * i);
        const __m128i b = _mm_mulhi_epu16(_mm_slli_epi16(w, 11), blueScale);
        const __m128i g = _mm_mulhi_epu16(_mm_and_si128(w, greenMask), greenScale);
        const __m128i r = _mm_mulhi_epu16(_mm_and_si128(w, redMask), redScale);
        const __m128i a = _mm_and_si128(_mm_srai_epi16(w, 15), alphaMask);
        const __m128i bg = _mm_or_si128(b, _mm_slli_epi16(g, 8));
        const __m128i ra = _mm_or_si128(r, a);
        Store128<Streamed>(dst + 4 * i, _mm_unpacklo_epi16(bg, ra));
        Store128<Streamed>(dst + 4 * i + 16, _mm_unpackhi_epi16(bg, ra));
    }
    return i;
}

// A nibble v becomes 17 v = v | v << 4. The low nibbles of the two bytes
// give blue and red, the high ones green and alpha.
template <bool Streamed>
inline int64_t Expand4444Vector(const uint8_t* src, uint8_t* dst, int64_t n) {
    const __m128i nibble = _mm_set1_epi8(0x0F);
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i x = Load128(src + 2 * i);
        const __m128i lo = _mm_and_si128(x, nibble);
        const __m128i hi = _mm_and_si128(_mm_srli_epi16(x, 4), nibble);
        const __m128i br = _mm_or_si128(lo, _mm_slli_epi16(lo, 4));
        const __m128i ga = _mm_or_si128(hi, _mm_slli_epi16(hi, 4));
        Store128<Streamed>(dst + 4 * i, _mm_unpacklo_epi8(br, ga));
        Store128<Streamed>(dst + 4 * i + 16, _mm_unpackhi_epi8(br, ga));
    }
    return i;
}

// Word I | A << 8 becomes the pair of words I | I << 8 and I | A << 8.
template <bool Streamed>
inline int64_t Expand8080Vector(const uint8_t* src, uint8_t* dst, int64_t n) {
    const __m128i lowByte = _mm_set1_epi16(0x00FF);
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i w = Load128(src + 2 * i);
        const __m128i ii = _mm_or_si128(_mm_and_si128(w, lowByte), _mm_slli_epi16(w, 8));
        Store128<Streamed>(dst + 4 * i, _mm_unpacklo_epi16(ii, w));
        Store128<Streamed>(dst + 4 * i + 16, _mm_unpackhi_epi16(ii, w));
    }
    return i;
}

// Eight indices per step: the lookups stay scalar, the stores are 16 bytes.
template <bool Streamed>
inline int64_t ExpandIndicesVector(const uint8_t* src, uint8_t* dst, int64_t n, const uint32_t* table) {
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t x;
        std::memcpy(&x, src + i, 8);
        const auto entry = [&](int k) { return static_cast<int>(table[(x >> (8 * k)) & 0xFF]); };
        const __m128i lo = _mm_setr_epi32(entry(0), entry(1), entry(2), entry(3));
        const __m128i hi = _mm_setr_epi32(entry(4), entry(5), entry(6), entry(7));
        Store128<Streamed>(dst + 4 * i, lo);
        Store128<Streamed>(dst + 4 * i + 16, hi);
    }
    return i;
}

#else
template <bool>
inline int64_t Expand1555Vector(const uint8_t*, uint8_t*, int64_t) {
    return 0;
}
template <bool>
inline int64_t Expand4444Vector(const uint8_t*, uint8_t*, int64_t) {
    return 0;
}
template <bool>
inline int64_t Expand8080Vector(const uint8_t*, uint8_t*, int64_t) {
    return 0;
}
template <bool>
inline int64_t ExpandIndicesVector(const uint8_t*, uint8_t*, int64_t, const uint32_t*) {
    return 0;
}
#endif

bool Streams(PixelStores stores, const uint8_t* dst) {
    return stores == PixelStores::Streamed && reinterpret_cast<uintptr_t>(dst) % 16 == 0;
}

}  // namespace

void StreamedStoresDone() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

void Expand1555(const uint8_t* src, uint8_t* dst, int64_t n, PixelStores stores) {
    int64_t i = Streams(stores, dst) ? Expand1555Vector<true>(src, dst, n) : Expand1555Vector<false>(src, dst, n);
    for (; i < n; ++i) Store(dst, i, Pixel1555(src[2 * i] | (uint32_t(src[2 * i + 1]) << 8)));
}

void Expand4444(const uint8_t* src, uint8_t* dst, int64_t n, PixelStores stores) {
    int64_t i = Streams(stores, dst) ? Expand4444Vector<true>(src, dst, n) : Expand4444Vector<false>(src, dst, n);
    for (; i < n; ++i) Store(dst, i, Pixel4444(src[2 * i], src[2 * i + 1]));
}

void Expand8080(const uint8_t* src, uint8_t* dst, int64_t n, PixelStores stores) {
    int64_t i = Streams(stores, dst) ? Expand8080Vector<true>(src, dst, n) : Expand8080Vector<false>(src, dst, n);
    for (; i < n; ++i) Store(dst, i, Pixel8080(src[2 * i], src[2 * i + 1]));
}

PaletteTable MakePaletteTable(const uint8_t* palette, uint32_t paletteSize) {
    PaletteTable table{};
    for (uint32_t k = 0; k < paletteSize && k < 256; ++k) {
        const uint8_t* e = palette + 3 * k;
        const bool magenta = e[0] == 255 && e[1] == 0 && e[2] == 255;
        table[k] = e[0] | (uint32_t(e[1]) << 8) | (uint32_t(e[2]) << 16) | (magenta ? 0u : 0xFF000000u);
    }
    return table;
}

void ExpandIndices(const uint8_t* src, uint8_t* dst, int64_t n, const PaletteTable& table, PixelStores stores) {
    int64_t i = Streams(stores, dst) ? ExpandIndicesVector<true>(src, dst, n, table.data())
                                     : ExpandIndicesVector<false>(src, dst, n, table.data());
    for (; i < n; ++i) Store(dst, i, table[src[i]]);
}

void ExpandPalette(const uint8_t* src, uint8_t* dst, int64_t n, const uint8_t* palette, uint32_t paletteSize) {
    ExpandIndices(src, dst, n, MakePaletteTable(palette, paletteSize));
}
