#include "codec/Lzo1xExpand.h"

#include <gtest/gtest.h>
#include <lzo/lzo1x.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/codec/fixtures/LzoStream.h"

// Every expansion here is compared with liblzo2's lzo1x_decompress_safe on
// the same stream and capacity: status, out_len and every byte of the
// destination, which both get filled alike beforehand so that a byte written
// past `produced` shows. Both read from and write to heap blocks of exactly
// the stream's and the capacity's size, so that AddressSanitizer sees any
// access outside them.

namespace {

using ruvo_test::LzoStream;
using Bytes = std::vector<uint8_t>;

struct Outcome {
    LzoStatus status;
    size_t produced;
    Bytes dst;
};

uint8_t Fill(size_t k) { return uint8_t(k * 151 + 7); }

LzoStatus FromLiblzo2(int code) {
    switch (code) {
        case LZO_E_OK: return LzoStatus::Ok;
        case LZO_E_INPUT_OVERRUN: return LzoStatus::InputOverrun;
        case LZO_E_OUTPUT_OVERRUN: return LzoStatus::OutputOverrun;
        case LZO_E_LOOKBEHIND_OVERRUN: return LzoStatus::LookbehindOverrun;
        case LZO_E_INPUT_NOT_CONSUMED: return LzoStatus::InputNotConsumed;
        default: return LzoStatus::Error;
    }
}

template <typename Expand>
Outcome Run(const Bytes& stream, size_t capacity, Expand expand) {
    const std::unique_ptr<uint8_t[]> src(new uint8_t[stream.size()]);
    if (!stream.empty()) std::memcpy(src.get(), stream.data(), stream.size());
    const std::unique_ptr<uint8_t[]> dst(new uint8_t[capacity]);
    for (size_t k = 0; k < capacity; ++k) dst[k] = Fill(k);
    Outcome o{};
    o.status = expand(src.get(), stream.size(), dst.get(), capacity, o.produced);
    o.dst.assign(dst.get(), dst.get() + capacity);
    return o;
}

Outcome Ours(const Bytes& stream, size_t capacity) { return Run(stream, capacity, Lzo1xExpand); }

Outcome Liblzo2(const Bytes& stream, size_t capacity) {
    return Run(stream, capacity, [](const uint8_t* src, size_t srcLen, uint8_t* dst, size_t cap, size_t& produced) {
        lzo_uint outLength = cap;
        const int code = lzo1x_decompress_safe(src, srcLen, dst, &outLength, nullptr);
        produced = outLength;
        return FromLiblzo2(code);
    });
}

// Expands with both; fails the test where they differ. Returns ours.
Outcome ExpectSameAsLiblzo2(const Bytes& stream, size_t capacity) {
    const Outcome ours = Ours(stream, capacity);
    const Outcome ref = Liblzo2(stream, capacity);
    EXPECT_EQ(ours.status, ref.status) << "capacity " << capacity << ", " << stream.size() << " stream bytes";
    EXPECT_EQ(ours.produced, ref.produced) << "capacity " << capacity << ", " << stream.size() << " stream bytes";
    EXPECT_TRUE(ours.dst == ref.dst) << "bytes differ; capacity " << capacity << ", " << stream.size()
                                     << " stream bytes";
    return ours;
}

// ---- data to compress ---------------------------------------------------

// RGBA of smooth gradients, rings and faint noise, as a texture holds.
Bytes PictureLike(int width, int height, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes rgba;
    rgba.reserve(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double r = std::hypot(x - width / 2.0, y - height / 2.0);
            const int noise = int(rng() % 5) - 2;
            rgba.push_back(uint8_t(x * 255 / width + noise));
            rgba.push_back(uint8_t(y * 255 / height));
            rgba.push_back(uint8_t(128 + 100 * std::sin(r / 6.0)));
            rgba.push_back(r < width / 3.0 ? 255 : uint8_t(255 - std::min(255.0, r)));
        }
    }
    return rgba;
}

// DXT5 blocks of a gradient: alpha endpoints and indices that repeat across
// a row, colour endpoints that drift, now and then a block copied whole.
Bytes DxtLike(size_t blocks, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out;
    for (size_t b = 0; b < blocks; ++b) {
        if (b >= 16 && rng() % 4 == 0) {
            const size_t from = out.size() - 16 * (1 + rng() % 16);
            for (int k = 0; k < 16; ++k) out.push_back(out[from + k]);
            continue;
        }
        const uint16_t c0 = uint16_t(0x8410 + (b / 8) * 33), c1 = uint16_t(c0 - 0x0841 * (rng() % 3));
        const uint8_t alpha[8] = {255, uint8_t(200 - b % 64), 0, 0, 0, 0, 0, 0};
        out.insert(out.end(), alpha, alpha + 2);
        for (int k = 0; k < 6; ++k) out.push_back(rng() % 3 == 0 ? uint8_t(rng()) : 0x49);
        out.push_back(uint8_t(c0));
        out.push_back(uint8_t(c0 >> 8));
        out.push_back(uint8_t(c1));
        out.push_back(uint8_t(c1 >> 8));
        for (int k = 0; k < 4; ++k) out.push_back(rng() % 2 ? 0xE4 : uint8_t(rng()));
    }
    return out;
}

Bytes RandomBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out(n);
    for (auto& b : out) b = uint8_t(rng());
    return out;
}

enum class Compressor { Fast, Best };

Bytes Compress(const Bytes& raw, Compressor how) {
    static const bool ready = lzo_init() == LZO_E_OK;
    EXPECT_TRUE(ready);
    Bytes out(raw.size() + raw.size() / 16 + 64 + 3);
    lzo_uint length = out.size();
    std::vector<uint8_t> work(how == Compressor::Best ? LZO1X_999_MEM_COMPRESS : LZO1X_1_MEM_COMPRESS);
    const int code = how == Compressor::Best
                         ? lzo1x_999_compress(raw.data(), raw.size(), out.data(), &length, work.data())
                         : lzo1x_1_compress(raw.data(), raw.size(), out.data(), &length, work.data());
    EXPECT_EQ(code, LZO_E_OK);
    out.resize(length);
    return out;
}

// ---- compressed streams -------------------------------------------------

struct CompressedCase {
    const char* name;
    Bytes raw;
};

std::vector<CompressedCase> CompressedCases() {
    return {
        {"picture 64x48", PictureLike(64, 48, 1)}, {"picture 200x150", PictureLike(200, 150, 2)},
        {"dxt5 blocks 4096", DxtLike(4096, 3)},    {"dxt5 blocks 37", DxtLike(37, 4)},
        {"random 5000", RandomBytes(5000, 5)},     {"random 1", RandomBytes(1, 6)},
        {"zeros 70000", Bytes(70000, 0)},          {"empty", Bytes()},
    };
}

TEST(Lzo1xExpand, CompressedStreamsExpandAsLiblzo2AtEveryCapacity) {
    for (const CompressedCase& c : CompressedCases()) {
        for (Compressor how : {Compressor::Fast, Compressor::Best}) {
            SCOPED_TRACE(std::string(c.name) + (how == Compressor::Best ? ", lzo1x_999" : ", lzo1x_1"));
            const Bytes stream = Compress(c.raw, how);
            const size_t n = c.raw.size();
            const Outcome exact = ExpectSameAsLiblzo2(stream, n);
            EXPECT_EQ(exact.status, LzoStatus::Ok);
            EXPECT_EQ(exact.produced, n);
            EXPECT_TRUE(exact.dst == c.raw);
            // Room to spare stays as it was; too little stops before the
            // instruction that does not fit.
            const Outcome roomy = ExpectSameAsLiblzo2(stream, n + 100);
            EXPECT_EQ(roomy.produced, n);
            if (n > 0) {
                const Outcome shortOne = ExpectSameAsLiblzo2(stream, n - 1);
                EXPECT_EQ(shortOne.status, LzoStatus::OutputOverrun);
                ExpectSameAsLiblzo2(stream, n / 2);
                ExpectSameAsLiblzo2(stream, 0);
            }
        }
    }
}

TEST(Lzo1xExpand, EveryCutOfAStreamIsAnInputOverrunAsLiblzo2) {
    const Bytes raw = DxtLike(300, 7);
    for (Compressor how : {Compressor::Fast, Compressor::Best}) {
        const Bytes stream = Compress(raw, how);
        for (size_t cut = 0; cut < stream.size(); ++cut) {
            const Outcome o = ExpectSameAsLiblzo2(Bytes(stream.begin(), stream.begin() + cut), raw.size());
            EXPECT_EQ(o.status, LzoStatus::InputOverrun) << "cut at " << cut;
        }
    }
}

// ---- crafted streams ----------------------------------------------------

Bytes Text(const std::string& s) { return {s.begin(), s.end()}; }

struct CraftedCase {
    const char* name;
    Bytes stream;
    size_t capacity;
    LzoStatus status;
    std::string expected;  // the bytes produced
};

// A 2100-byte literal run, so that a 3-byte match can reach 2049..3072 back.
Bytes LongRun() {
    Bytes b(2100);
    for (size_t k = 0; k < b.size(); ++k) b[k] = uint8_t('a' + k % 26);
    return b;
}
std::string LongRunText() {
    const Bytes b = LongRun();
    return {b.begin(), b.end()};
}
// "abab..." of n bytes.
std::string Alternating(size_t n) {
    std::string s;
    for (size_t k = 0; k < n; ++k) s += k % 2 ? 'b' : 'a';
    return s;
}

std::vector<CraftedCase> CraftedCases() {
    using S = LzoStream;
    const LzoStatus Ok = LzoStatus::Ok, In = LzoStatus::InputOverrun, Out = LzoStatus::OutputOverrun,
                    Behind = LzoStatus::LookbehindOverrun, Trailing = LzoStatus::InputNotConsumed;
    const std::string run = LongRunText();
    return {
        // The first byte.
        {"first byte, 1 literal then a match", S().First(Text("a")).M2(3, 1).End().Data(), 16, Ok, "aaaa"},
        {"first byte, 3 literals then M1", S().First(Text("abc")).M1(2).End().Data(), 16, Ok, "abcbc"},
        {"first byte, 4 literals: a run", S().First(Text("abcd")).M2(4, 4).End().Data(), 16, Ok, "abcdabcd"},
        {"first byte, 238 literals", S().First(Bytes(238, 'z')).End().Data(), 300, Ok, std::string(238, 'z')},
        {"first byte 17 is an instruction", S().Byte(17).Byte(0).Byte(0).Data(), 8, Ok, ""},
        {"end marker alone", S().End().Data(), 0, Ok, ""},
        {"empty stream", Bytes(), 8, In, ""},
        // Each kind of instruction.
        {"run of 4 after a match", S().First(Text("ab")).M2(3, 2).Run(Text("wxyz")).M1Far(2049).End().Data(), 16,
         Behind, "ababawxyz"},
        {"run of 18 in the code byte", S().First(Text("xy")).M2(3, 1).Run(Bytes(18, 'q')).M2(3, 20).End().Data(), 64,
         Ok, "xyyyy" + std::string(18, 'q') + "yyq"},
        {"run of 19: the zero code and one extension byte",
         S().First(Text("xy")).M2(3, 1).Run(Bytes(19, 'r')).M2(3, 1).End().Data(), 64, Ok,
         "xyyyy" + std::string(19, 'r') + "rrr"},
        {"run of 18 + 255 + 1: zero extension byte",
         S().First(Text("xy")).M2(3, 1).Run(Bytes(274, 's')).M2(3, 1).End().Data(), 400, Ok,
         "xyyyy" + std::string(274, 's') + "sss"},
        {"M1 after a match's literals", S().First(Text("ab")).M2(3, 2, Text("c")).M1(3).End().Data(), 16, Ok,
         "ababacba"},
        {"M1 reaching 1024 back", S().First(Text("q")).M3(1100, 1).M2(3, 1, Text("r")).M1(1024).End().Data(), 2000, Ok,
         std::string(1104, 'q') + "r" + "qq"},
        {"M1Far after a run", S().First(Text("ab")).M2(3, 2).Run(LongRun()).M1Far(2100, Text("!")).M1(3).End().Data(),
         3000, Ok, "ababa" + run + "abc!bc"},
        {"M1Far reaching 3072 back", S().First(Text("ab")).M3(3070, 2).Run(Text("wxyz")).M1Far(3072).End().Data(), 4000,
         Ok, Alternating(3072) + "wxyzaba"},
        {"M2 of 8 from 2048 back", S().First(Text("m")).M3(2100, 1).M2(8, 2048).End().Data(), 3000, Ok,
         std::string(2109, 'm')},
        {"M3 of 33 in the code byte", S().First(Text("ab")).M3(33, 2).End().Data(), 64, Ok, Alternating(35)},
        {"M3 with extension bytes", S().First(Text("a")).M3(34 + 255 * 2, 1).End().Data(), 1000, Ok,
         std::string(545, 'a')},
        {"M3 reaching 16384 back", S().First(Text("k")).M3(16400, 1).M3(5, 16384).End().Data(), 17000, Ok,
         std::string(16406, 'k')},
        {"M4 of 9 in the code byte", S().First(Text("h")).M3(16400, 1).M4(9, 16385).End().Data(), 17000, Ok,
         std::string(16410, 'h')},
        {"M4 with the high bit and extension bytes", S().First(Text("g")).M3(50000, 1).M4(300, 49151).End().Data(),
         51000, Ok, std::string(50301, 'g')},
        {"M4 at 32768 (high bit, word 0) is no end marker", S().First(Text("f")).M3(33000, 1).M4(4, 32768).End().Data(),
         34000, Ok, std::string(33005, 'f')},
        {"end marker with length bits", S().First(Text("ab")).Byte(0x12).Byte(0).Byte(0).Data(), 8, Ok, "ab"},
        {"end marker with literal bits is still the end", S().First(Text("ab")).Byte(0x11).Byte(3).Byte(0).Data(), 8,
         Ok, "ab"},
        // Overlapping matches at every short distance.
        {"distance 1", S().First(Text("xyz")).M3(20, 1).End().Data(), 32, Ok, "xyz" + std::string(20, 'z')},
        {"distance 3", S().First(Text("xyz")).M3(20, 3).End().Data(), 32, Ok, "xyzxyzxyzxyzxyzxyzxyzxy"},
        {"distance 5", S().First(Text("abcde")).M3(13, 5).End().Data(), 32, Ok, "abcdeabcdeabcdeabc"},
        {"distance 7", S().First(Text("abcdefg")).M3(30, 7).End().Data(), 64, Ok,
         "abcdefgabcdefgabcdefgabcdefgabcdefgab"},
        {"distance 9", S().First(Text("abcdefghi")).M3(17, 9).End().Data(), 64, Ok, "abcdefghiabcdefghiabcdefgh"},
        {"distance 15", S().First(Bytes(15, 'p')).M3(40, 15).End().Data(), 64, Ok, std::string(55, 'p')},
        // Failures.
        {"trailing byte after the end marker", S().First(Text("ab")).End().Byte(0).Data(), 8, Trailing, "ab"},
        {"a match before the output", S().First(Text("ab")).M2(3, 3).End().Data(), 8, Behind, "ab"},
        {"M3 before the output", S().First(Text("ab")).M3(40, 16384).End().Data(), 64, Behind, "ab"},
        {"M4 before the output", S().First(Text("ab")).M4(4, 20000).End().Data(), 64, Behind, "ab"},
        {"M1 before the output", S().First(Text("a")).M1(2).End().Data(), 8, Behind, "a"},
        {"M1Far before the output", S().First(Text("abcd")).M1Far(2049).End().Data(), 8, Behind, "abcd"},
        {"a match's literals past the capacity", S().First(Text("ab")).M2(3, 2, Text("cd")).End().Data(), 6, Out,
         "ababa"},
        {"a run past the capacity", S().First(Text("ab")).M2(3, 2).Run(Text("wxyz")).End().Data(), 8, Out, "ababa"},
        {"a match past the capacity", S().First(Text("ab")).M3(40, 2).End().Data(), 41, Out, "ab"},
        {"the first run past the capacity", S().First(Text("abcdef")).End().Data(), 5, Out, ""},
        {"a run without 3 bytes after it", S().First(Text("ab")).M2(3, 2).Run(Text("wxyz")).Byte(0x11).Data(), 16, In,
         "ababa"},
        {"an extension of zeros to the end", S().First(Text("ab")).Byte(0x20).Byte(0).Byte(0).Byte(0).Data(), 64, In,
         "ab"},
        {"a run's extension of zeros to the end", S().First(Text("ab")).M2(3, 2).Byte(0).Byte(0).Byte(0).Byte(0).Data(),
         64, In, "ababa"},
    };
}

TEST(Lzo1xExpand, CraftedStreamsAsLiblzo2) {
    for (const CraftedCase& c : CraftedCases()) {
        SCOPED_TRACE(c.name);
        const Outcome o = ExpectSameAsLiblzo2(c.stream, c.capacity);
        EXPECT_EQ(o.status, c.status);
        ASSERT_EQ(o.produced, c.expected.size());
        EXPECT_EQ(std::string(o.dst.begin(), o.dst.begin() + o.produced), c.expected);
    }
}

TEST(Lzo1xExpand, CraftedStreamsCutShortAndSqueezedAsLiblzo2) {
    for (const CraftedCase& c : CraftedCases()) {
        SCOPED_TRACE(c.name);
        for (size_t cut = 0; cut < c.stream.size(); ++cut)
            ExpectSameAsLiblzo2(Bytes(c.stream.begin(), c.stream.begin() + cut), c.capacity);
        for (size_t capacity : {size_t(0), c.expected.size() / 2, c.expected.size() - (c.expected.empty() ? 0 : 1)})
            ExpectSameAsLiblzo2(c.stream, capacity);
    }
}

// Random bytes and compressed streams with bytes changed, dropped or added,
// at capacities around their size.
TEST(Lzo1xExpand, DamagedAndRandomStreamsAsLiblzo2) {
    std::mt19937 rng(11);
    const Bytes raw = DxtLike(200, 12);
    const Bytes good = Compress(raw, Compressor::Best);
    for (int round = 0; round < 3000; ++round) {
        Bytes s = good;
        switch (round % 4) {
            case 0: s[rng() % s.size()] = uint8_t(rng()); break;
            case 1: s.erase(s.begin() + rng() % s.size()); break;
            case 2: s.insert(s.begin() + rng() % (s.size() + 1), uint8_t(rng() % 2 ? 0 : rng())); break;
            default: s = RandomBytes(rng() % 64, uint32_t(rng())); break;
        }
        ExpectSameAsLiblzo2(s, raw.size() - 8 + rng() % 16);
        if (HasFailure()) break;
    }
}

// The densest streams there are: one literal, then a distance-1 match whose
// length is all extension bytes (255 each), then the end marker. They stay
// under the bound, and approach it as they grow.
TEST(Lzo1xExpand, DensestStreamsStayUnderTheExpansionBound) {
    for (size_t zeros : {size_t(0), size_t(1), size_t(1000), size_t(65536)}) {
        for (bool m4 : {false, true}) {
            SCOPED_TRACE(std::to_string(zeros) + (m4 ? " zeros, M4" : " zeros, M3"));
            LzoStream s;
            // The largest length for the extension bytes: 255 each, then 255.
            s.First(Text("a"));
            if (m4) s.M3(16384, 1);
            const size_t length = (m4 ? 9 : 33) + 255 * zeros + 255;
            if (m4) {
                s.M4(length, 16385);
            } else {
                s.M3(length, 1);
            }
            s.End();
            const Bytes& stream = s.Data();
            const size_t expected = (m4 ? 16385 : 1) + length;
            const Outcome o = ExpectSameAsLiblzo2(stream, expected);
            EXPECT_EQ(o.status, LzoStatus::Ok);
            EXPECT_EQ(o.produced, expected);
            EXPECT_LT(o.produced, Lzo1xMaxExpansion(stream.size()));
        }
    }
    // Short matches packed back to back: 33 bytes from 3.
    LzoStream s;
    s.First(Text("a"));
    for (int k = 0; k < 1000; ++k) s.M3(33, 1);
    s.End();
    const Outcome o = ExpectSameAsLiblzo2(s.Data(), 1 + 33 * 1000);
    EXPECT_EQ(o.status, LzoStatus::Ok);
    EXPECT_LT(o.produced, Lzo1xMaxExpansion(s.Data().size()));
}

}  // namespace
