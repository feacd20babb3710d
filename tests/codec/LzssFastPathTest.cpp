// The LZSS group loop (LzssExpandGroups), which expands almost every byte
// of a real level, on worked references: every short distance and count,
// overlapping copies, references at every place of a group and around the
// 4096-byte ring wrap. Each stream goes on with a long run of literals, so
// the references lie far from its end and the group loop runs them itself
// (the item-by-item path takes over only near the end); the group loop alone
// must reach past them and give the plain ring expander's bytes, in both
// repeat modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "codec/LzssExpand.h"
#include "codec/LzssStreamExpander.h"
#include "tests/codec/fixtures/LzssReference.h"
#include "tests/codec/fixtures/LzssStream.h"

namespace {

using ruvo_test::LzssStream;
using ruvo_test::ReferenceExpand;

// Literals after the items under test: more output than LzssFastRoom and
// more source than LzssFastSource, so the group loop does not stop before
// the items.
constexpr size_t TailLiterals = 1000;
static_assert(TailLiterals >= LzssFastRoom + 8 * 18 && TailLiterals >= LzssFastSource);

std::vector<uint8_t> VariedBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> bytes(n);
    for (auto& b : bytes) b = uint8_t(rng());
    return bytes;
}

std::vector<uint8_t> Text(const std::string& s) { return {s.begin(), s.end()}; }

std::vector<uint8_t> PlainExpansion(const std::vector<uint8_t>& src) {
    std::vector<uint8_t> out(src.size() * 18);
    int32_t produced = 0;
    ReferenceExpand(src.data(), out.data(), int32_t(src.size()), int32_t(out.size()), &produced);
    out.resize(size_t(produced));
    return out;
}

// The group loop alone over the whole stream (exactly sized, so that the
// address sanitizer sees an over-read), its limit the plain expansion's end:
// the bytes it produced.
std::vector<uint8_t> GroupLoop(const std::vector<uint8_t>& src, int64_t limit, LzssRepeats repeats) {
    std::vector<uint8_t> window(size_t(limit) + 32, 0xA5);
    LzssSource source{src.data(), int32_t(src.size())};
    LzssOutput output{window.data()};
    LzssExpandGroups(source, output, limit, repeats);
    window.resize(size_t(output.Produced));
    return window;
}

std::string FirstDifference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
    const size_t n = std::min(got.size(), want.size());
    for (size_t i = 0; i < n; ++i)
        if (got[i] != want[i])
            return "byte " + std::to_string(i) + " is " + std::to_string(got[i]) + ", not " + std::to_string(want[i]);
    return "";
}

// The group loop covers output [0, reach) at least and matches the plain
// expander there, with either repeat hint; the whole expansion matches it
// to the end.
void ExpectGroupLoopMatchesPlain(const std::vector<uint8_t>& src, size_t reach, const std::string& what) {
    SCOPED_TRACE(what);
    const std::vector<uint8_t> plain = PlainExpansion(src);
    ASSERT_GE(plain.size(), reach + TailLiterals);
    for (LzssRepeats repeats : {LzssRepeats::Mixed, LzssRepeats::SingleBytes}) {
        const std::vector<uint8_t> fast = GroupLoop(src, int64_t(plain.size()), repeats);
        ASSERT_GE(fast.size(), reach) << "the group loop left the items to the item-by-item path";
        ASSERT_EQ(FirstDifference(fast, plain), "") << (repeats == LzssRepeats::Mixed ? "mixed" : "single bytes");
    }
    std::vector<uint8_t> whole(plain.size());
    int32_t produced = 0;
    const int32_t consumed =
        LzssExpandCounted(src.data(), whole.data(), int32_t(src.size()), int32_t(whole.size()), &produced);
    EXPECT_EQ(consumed, int32_t(src.size()));
    EXPECT_EQ(produced, int32_t(plain.size()));
    EXPECT_EQ(FirstDifference(whole, plain), "");
}

// Distances 0 (4096) to 20 and 4095, each with every count, once right after
// a reference (back to back) and once after a literal; in the first 4096
// bytes, where the loop checks each reference for reaching before the
// output, and after them, where it does not.
TEST(LzssGroupLoop, EveryShortDistanceAndCount) {
    std::vector<uint32_t> distances;
    for (uint32_t d = 0; d <= 20; ++d) distances.push_back(d);
    distances.push_back(4095);
    for (size_t lead : {size_t(40), size_t(3000), size_t(5000)}) {
        for (uint32_t d : distances) {
            LzssStream stream;
            stream.Literals(VariedBytes(lead, d + 1));
            for (uint32_t n = 3; n <= 18; ++n) stream.Reference(d, n).Reference(d, 21 - n).Literal(uint8_t(n));
            stream.Literals(VariedBytes(TailLiterals, 99));
            ExpectGroupLoopMatchesPlain(stream.Bytes(), lead + 16 * 22,
                                        "lead " + std::to_string(lead) + ", distance " + std::to_string(d));
        }
    }
}

struct WorkedReference {
    uint32_t distance, count;
    const char* bytes;  // after the 20 literals "abcdefghijklmnopqrst"
};

// A copy that overlaps the bytes it writes repeats the last `distance`
// bytes, whatever stride the loop moves its 8-byte words by (9 for distance
// 3, 10, 12 and 14 for 5, 6 and 7).
constexpr WorkedReference Worked[] = {
    {1, 18, "tttttttttttttttttt"},
    {2, 18, "ststststststststst"},
    {3, 18, "rstrstrstrstrstrst"},
    {4, 18, "qrstqrstqrstqrstqr"},
    {5, 18, "pqrstpqrstpqrstpqr"},
    {6, 18, "opqrstopqrstopqrst"},
    {7, 18, "nopqrstnopqrstnopq"},
    {8, 18, "mnopqrstmnopqrstmn"},
    {9, 18, "lmnopqrstlmnopqrst"},
    {2, 3, "sts"},
    {3, 10, "rstrstrstr"},
    {4, 9, "qrstqrstq"},
    {5, 12, "pqrstpqrstpq"},
    {8, 17, "mnopqrstmnopqrstm"},
    {12, 18, "ijklmnopqrstijklmn"},
    {16, 18, "efghijklmnopqrstef"},
    {19, 4, "bcde"},
    {20, 18, "abcdefghijklmnopqr"},
};

TEST(LzssGroupLoop, WorkedReferencesGiveTheirBytes) {
    const std::vector<uint8_t> letters = Text("abcdefghijklmnopqrst");
    for (size_t lead : {size_t(100), size_t(5000)}) {
        LzssStream stream;
        stream.Literals(VariedBytes(lead, 3));
        std::vector<size_t> at;
        size_t produced = lead;
        for (const WorkedReference& w : Worked) {
            stream.Literals(letters).Reference(w.distance, w.count);
            at.push_back(produced + letters.size());
            produced += letters.size() + w.count;
        }
        stream.Literals(VariedBytes(TailLiterals, 4));
        const std::vector<uint8_t> out =
            GroupLoop(stream.Bytes(), int64_t(produced + TailLiterals), LzssRepeats::Mixed);
        ASSERT_GE(out.size(), produced);
        for (size_t i = 0; i < std::size(Worked); ++i) {
            const std::string want = Worked[i].bytes;
            ASSERT_EQ(want.size(), Worked[i].count);
            EXPECT_EQ(std::string(out.begin() + ptrdiff_t(at[i]), out.begin() + ptrdiff_t(at[i] + Worked[i].count)),
                      want)
                << "lead " << lead << ", distance " << Worked[i].distance << ", count " << Worked[i].count;
        }
    }
}

// The longest reaches: distance 4095 and 0 (4096) back to a run of known
// letters at output position 1000.
TEST(LzssGroupLoop, LongestDistancesReachTheirBytes) {
    LzssStream stream;
    stream.Literals(VariedBytes(1000, 5)).Literals(Text("ABCDEFGHIJKLMNOPQRST"));
    stream.Literals(VariedBytes(5095 - 1020, 6));
    stream.Reference(4095, 18);  // at 5095: from 1000
    stream.Reference(0, 3);      // at 5113: from 1017
    stream.Literals(VariedBytes(TailLiterals, 7));
    const std::vector<uint8_t> out = GroupLoop(stream.Bytes(), 5116 + TailLiterals, LzssRepeats::Mixed);
    ASSERT_GE(out.size(), 5116u);
    EXPECT_EQ(std::string(out.begin() + 5095, out.begin() + 5116), "ABCDEFGHIJKLMNOPQRRST");
}

// Runs of 0 to 8 literals, then 1 to 8 references of mixed distances and
// counts: references at every item of a group, groups of eight references
// (flag byte 0) and of eight literals (0xFF), a reference first and last.
TEST(LzssGroupLoop, ReferencesAtEveryPlaceOfAGroup) {
    const uint32_t distances[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 0, 4095, 17, 300};
    for (size_t lead : {size_t(64), size_t(4500)}) {
        LzssStream stream;
        stream.Literals(VariedBytes(lead, 8));
        size_t produced = lead;
        uint32_t k = 0;
        for (uint32_t literals = 0; literals <= 8; ++literals) {
            for (uint32_t references = 1; references <= 8; ++references) {
                stream.Literals(VariedBytes(literals, k));
                produced += literals;
                for (uint32_t r = 0; r < references; ++r, ++k) {
                    const uint32_t count = 3 + k % 16;
                    stream.Reference(distances[k % std::size(distances)], count);
                    produced += count;
                }
            }
        }
        stream.Literals(VariedBytes(TailLiterals, 9));
        ExpectGroupLoopMatchesPlain(stream.Bytes(), produced, "lead " + std::to_string(lead));
    }
}

// References placed on every output position around 4096, where the ring
// first wraps and the loop stops checking for reaches before the output:
// distance 0 (4096) reaches spaces just before it and the first bytes from
// it on, as do 4095 and 4094.
TEST(LzssGroupLoop, ReferencesAroundTheRingWrap) {
    for (size_t lead = 4060; lead <= 4110; ++lead) {
        LzssStream stream;
        stream.Literals(VariedBytes(lead, uint32_t(lead)));
        stream.Reference(0, 18).Reference(4095, 18).Reference(4094, 3).Literal(0x5A).Reference(1, 18);
        stream.Reference(2048, 10).Reference(0, 7);
        stream.Literals(VariedBytes(TailLiterals, 10));
        ExpectGroupLoopMatchesPlain(stream.Bytes(), lead + 18 + 18 + 3 + 1 + 18 + 10 + 7,
                                    "lead " + std::to_string(lead));
    }
}

}  // namespace
