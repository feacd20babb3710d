// The DXT encoder: exact small cases, blocks that both decode rules read
// alike, the same bytes whatever the band split or instruction set, edge
// padding and bad sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "codec/DxtDecoders.h"
#include "codec/TextureFromBytes.h"
#include "encoder/DxtEncoder.h"
#include "platform/ParallelBands.h"

namespace {

using Picture = std::vector<uint8_t>;  // B, G, R, A rows top down

// The defaults let a test name just what it varies; the rest is best quality, no cut-out and the
// widest instruction set.
DxtEncodeOptions Options(DxtEncoding encoding, DxtQuality quality = DxtQuality::Best, bool cutOut = false,
                         DxtInstructions instructions = DxtInstructions::Widest) {
    DxtEncodeOptions o;
    o.Encoding = encoding;
    o.Quality = quality;
    o.AlphaCutOut = cutOut;
    o.Instructions = instructions;
    return o;
}

// Reads the low byte first, the order in which a block stores its endpoints, whatever the host's
// own order: bytes 34 12 give 0x1234.
uint16_t Word(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// A 4 x 4 picture of one BGRA colour.
Picture SolidTile(uint32_t bgra) {
    Picture p(64);
    // Copying the integer's bytes gives B, G, R, A on a little-endian host: 0xFF336699 is laid
    // down as 99 66 33 FF.
    for (int i = 0; i < 16; ++i) std::memcpy(&p[4 * i], &bgra, 4);
    return p;
}

std::vector<uint8_t> Decode(const std::vector<uint8_t>& blocks, DxtEncoding encoding, uint8_t flag, int w, int h) {
    // The flag reaches the DXT1 reader alone. Tests pass 1 when the blocks were encoded with
    // cut-out on, and 0 otherwise.
    const auto pixels = encoding == DxtEncoding::Dxt5 ? DecodeDXT5(blocks.data(), w, h, uint32_t(blocks.size()))
                                                      : DecodeDXT1(blocks.data(), flag, w, h, uint32_t(blocks.size()));
    // Copied into a vector so that tests can compare whole pictures with ==. The size is that of
    // the picture, not of the padded blocks.
    return std::vector<uint8_t>(pixels.get(), pixels.get() + size_t(w) * size_t(h) * 4);
}

// The standard rule the game's graphics hardware applies to a colour block:
// c0 <= c1 means three colours, the third (c0 + c1) / 2, and index 3
// transparent black; with this codec's channel expansion.
void StandardColourBlock(const uint8_t* block, uint32_t out[16]) {
    const uint16_t c0 = Word(block), c1 = Word(block + 2);
    const uint32_t e0 = Rgb565To888(c0), e1 = Rgb565To888(c1);
    uint32_t colours[4] = {e0 | 0xFF000000u, e1 | 0xFF000000u, 0, 0};
    // Blends one channel at a time, so no carry passes from one into the next. In the four-colour
    // case the added 1 rounds thirds to the nearest: channels 10 and 0 give 21 / 3 = 7 and 11 / 3
    // = 3. The three-colour mean rounds down, so 255 and 0 give 127.
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t a = (e0 >> shift) & 0xFF, b = (e1 >> shift) & 0xFF;
        if (c0 > c1) {
            colours[2] |= ((2 * a + b + 1) / 3) << shift;
            colours[3] |= ((a + 2 * b + 1) / 3) << shift;
        } else {
            colours[2] |= ((a + b) / 2) << shift;
        }
    }
    // In the three-colour case index 3 is left at 0 in all four channels, which is the transparent
    // black.
    if (c0 > c1) colours[3] |= 0xFF000000u;
    colours[2] |= 0xFF000000u;
    // Each row has one byte, two bits a pixel, with the leftmost pixel in the lowest bits: pixel 6
    // is column 2 of row 1, so it takes bits 4 and 5 of block[5].
    for (int i = 0; i < 16; ++i) out[i] = colours[(block[4 + i / 4] >> (2 * (i % 4))) & 3];
}

// Every colour block of `blocks` (DXT1, or the colour half of DXT5) read by
// the standard rule must give the pixels the reader gave (`decoded`, RGB
// compared for DXT5, whose alpha comes from its own half).
void ExpectStandardRuleAgrees(const std::vector<uint8_t>& blocks, DxtEncoding encoding,
                              const std::vector<uint8_t>& decoded, int w, int h, const std::string& what) {
    const bool dxt5 = encoding == DxtEncoding::Dxt5;
    // Block counts round up, so a picture 5 wide has two blocks in a row.
    const int blockBytes = dxt5 ? 16 : 8, wide = (w + 3) / 4;
    int disagreeing = 0;
    for (int by = 0; by < (h + 3) / 4; ++by)
        for (int bx = 0; bx < wide; ++bx) {
            uint32_t standard[16];
            // The colour half of a DXT5 block follows 8 bytes of alpha. With 16 blocks in a row,
            // block 2 of row 1 is number 18, and its colours start at byte 18 * 16 + 8 = 296.
            StandardColourBlock(&blocks[size_t(by * wide + bx) * blockBytes + (dxt5 ? 8 : 0)], standard);
            bool same = true;
            for (int i = 0; i < 16; ++i) {
                const int x = bx * 4 + i % 4, y = by * 4 + i / 4;
                // An edge block can reach past the picture, and the decoded rows hold no pixel to
                // compare there.
                if (x >= w || y >= h) continue;
                uint32_t reader;
                std::memcpy(&reader, &decoded[(size_t(y) * w + x) * 4], 4);
                const uint32_t mask = dxt5 ? 0x00FFFFFFu : 0xFFFFFFFFu;
                same = same && (reader & mask) == (standard[i] & mask);
            }
            // Counts blocks, not pixels, so a broken rule is reported as one number for the
            // picture.
            disagreeing += !same;
        }
    EXPECT_EQ(disagreeing, 0) << what;
}

// Pictures of several kinds from a seed: noise, smooth ramps with a little
// noise, a few flat colours, and alpha of each kind.
Picture RandomPicture(int w, int h, uint32_t seed) {
    // The generator's sequence is fixed by the C++ standard but that of uniform_int_distribution
    // is not, so a seed gives the same picture from run to run yet may give another one with a
    // different standard library. Expected bytes should therefore not be written into a test that
    // uses this.
    std::mt19937 random(seed);
    Picture p(size_t(w) * h * 4);
    // Remainder 0 is noise, 1 ramps and 2 flat colours, so a run of six seeds covers each kind
    // twice.
    const int kind = int(seed % 3);
    std::uniform_int_distribution<int> byte(0, 255), small(-6, 6);
    uint8_t flat[4][4];
    // Drawn for all kinds, though only the last uses it; moving this under kind 2 would shift the
    // random values that the other kinds receive.
    for (auto& c : flat)
        for (auto& v : c) v = uint8_t(byte(random));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* px = &p[(size_t(y) * w + x) * 4];
            for (int ch = 0; ch < 4; ++ch) {
                int v = 0;
                if (kind == 0) v = byte(random);
                // The remainder makes a ramp fall from 255 back to 0, so this kind has sharp edges
                // as well. The noise can then carry a value to -6 or 261, which the clamp below
                // brings back into a byte.
                if (kind == 1) v = (x * (ch + 3) * 7 + y * (5 - ch) * 5) % 256 + small(random);
                // The division gives 1 for draws of 200 to 255, 56 in 256, and 0 for the others.
                // It is drawn anew for each channel, so a pixel can mix channels of two
                // neighbouring entries.
                if (kind == 2) v = flat[(x / 3 + y / 2 + byte(random) / 200) % 4][ch];
                px[ch] = uint8_t(std::clamp(v, 0, 255));
            }
        }
    return p;
}

// The repository's ARGB8888 sample, decoded: a real picture of soft and hard edges.
Picture SamplePicture(int& w, int& h) {
    std::ifstream file(std::string(RUVO_SAMPLES_DIR) + "/spiral_argb8888.paa", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    TextureLevels levels;
    // Both failures return an empty picture, which a caller must check for before encoding. When
    // this first step fails, w and h keep the values the caller gave them.
    if (!ReadTextureLevels(bytes.data(), bytes.size(), levels)) return {};
    w = levels.Levels[0].Width;
    h = levels.Levels[0].Height;
    Picture p(size_t(w) * h * 4);
    if (DecodeTextureLevel(bytes.data(), bytes.size(), 0, p.data(), p.size()) != TextureDecode::Decoded) return {};
    return p;
}

TEST(DxtEncoder, EverySolidFiveSixFiveColourDecodesToItself) {
    for (const auto encoding : {DxtEncoding::Dxt1, DxtEncoding::Dxt5}) {
        int wrong = 0;
        for (uint32_t v = 0; v < 65536; ++v) {
            // An endpoint can hold any 5:6:5 value unchanged, so an exact result always exists and
            // no tolerance is needed.
            const uint32_t colour = Rgb565To888(uint16_t(v)) | 0xFF000000u;
            const auto blocks = EncodeDxt(SolidTile(colour).data(), 4, 4, Options(encoding));
            const auto decoded = Decode(blocks, encoding, 0, 4, 4);
            // Mismatches are counted and checked once for each encoding, since a check inside the
            // loop could print 65536 messages.
            wrong += decoded != SolidTile(colour);
        }
        EXPECT_EQ(wrong, 0) << (encoding == DxtEncoding::Dxt5 ? "DXT5" : "DXT1");
    }
}

TEST(DxtEncoder, SolidColoursBetweenFieldsComeNearerThanEitherEndpoint) {
    // 128 lies between expansions (123, 131 for red and blue; 125, 129 for
    // green): an interpolated entry reaches it within 1.
    const auto blocks = EncodeDxt(SolidTile(0xFF808080u).data(), 4, 4, Options(DxtEncoding::Dxt1));
    const auto decoded = Decode(blocks, DxtEncoding::Dxt1, 0, 4, 4);
    // By the four-colour arithmetic, endpoints 123 and 131 give (123 + 2 * 131 + 1) / 3 = 128, and
    // 125 and 129 give (125 + 2 * 129 + 1) / 3 = 128.
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(decoded[ch], 128, 1) << ch;
}

TEST(DxtEncoder, NearlyFlatBlocksAtTheEndsComeWithinOne) {
    // Noise of one level at either end of the range: scores that round to
    // about 0, where a careless fit divides by nothing.
    struct Case {
        const char* name;
        int low;
    };
    // White starts at 254 because the noise adds 0 or 1; from 255 the sum would wrap to 0 in a
    // byte.
    for (const auto& c : {Case{"black", 0}, Case{"white", 254}})
        for (const auto encoding : {DxtEncoding::Dxt1, DxtEncoding::Dxt5})
            for (uint32_t seed = 0; seed < 20; ++seed) {
                std::mt19937 random(seed);
                Picture tile(64);
                // Takes the generator's output directly, without a distribution, so these tiles
                // are the same with any standard library.
                for (int i = 0; i < 64; ++i) tile[i] = i % 4 == 3 ? 255 : uint8_t(c.low + int(random() % 2));
                const auto decoded = Decode(EncodeDxt(tile.data(), 4, 4, Options(encoding)), encoding, 0, 4, 4);
                for (int i = 0; i < 64; ++i) ASSERT_NEAR(decoded[i], tile[i], 1) << c.name << " seed " << seed;
            }
}

TEST(DxtEncoder, TwoColourBlocksDecodeExactly) {
    struct Case {
        uint16_t a, b;  // 5:6:5 colours, either order
    };
    // The pairs come in both orders, so the encoder has to sort the endpoints itself. The fourth
    // pair differs by a single step of the lowest field, where two endpoints are easily merged
    // into one.
    const Case cases[] = {{0x0000, 0xFFFF}, {0xFFFF, 0x0000}, {0x001F, 0xF800}, {0x07E0, 0x07E1}, {0x1234, 0x8765}};
    for (const auto& c : cases)
        for (const auto encoding : {DxtEncoding::Dxt1, DxtEncoding::Dxt5}) {
            Picture tile(64);
            for (int i = 0; i < 16; ++i) {
                // (i * 7) % 3 equals i % 3, so pixels 0, 3, 6, 9, 12 and 15 take b and the other
                // ten take a.
                const uint32_t colour = Rgb565To888((i * 7) % 3 ? c.a : c.b) | 0xFF000000u;
                std::memcpy(&tile[4 * i], &colour, 4);
            }
            const auto blocks = EncodeDxt(tile.data(), 4, 4, Options(encoding));
            const uint8_t* colourBlock = blocks.data() + (encoding == DxtEncoding::Dxt5 ? 8 : 0);
            // The first endpoint must be strictly larger, as an equal or rising pair selects the
            // three-colour rule.
            EXPECT_GT(Word(colourBlock), Word(colourBlock + 2)) << c.a << " " << c.b;
            EXPECT_EQ(Decode(blocks, encoding, 0, 4, 4), tile) << c.a << " " << c.b;
        }
}

TEST(DxtEncoder, CutOutPixelsTakeIndexThreeOfAThreeColourBlock) {
    Picture tile(64);
    for (int i = 0; i < 16; ++i) {
        // The first five pixels, all of row 0 and the first of row 1, have alpha 16 and are to be
        // cut out. They keep the same two colours as the opaque ones.
        const uint32_t colour =
            (i % 2 ? Rgb565To888(0xF800) : Rgb565To888(0x001F)) | (i < 5 ? 0x10000000u : 0xFF000000u);
        std::memcpy(&tile[4 * i], &colour, 4);
    }
    const auto blocks = EncodeDxt(tile.data(), 4, 4, Options(DxtEncoding::Dxt1, DxtQuality::Best, true));
    // Only a pair that is equal or rising gives index 3 its transparent meaning.
    EXPECT_LE(Word(blocks.data()), Word(blocks.data() + 2));
    const auto decoded = Decode(blocks, DxtEncoding::Dxt1, 1, 4, 4);
    for (int i = 0; i < 16; ++i) {
        uint32_t want, got;
        std::memcpy(&want, &tile[4 * i], 4);
        std::memcpy(&got, &decoded[4 * i], 4);
        // A hole loses its colour along with its alpha: pixel 1 goes in as 0xF800 with alpha 16
        // and comes back as 0 in all four channels.
        EXPECT_EQ(got, i < 5 ? 0u : want) << i;
        const int index = (blocks[4 + i / 4] >> (2 * (i % 4))) & 3;
        if (i < 5) EXPECT_EQ(index, 3) << i;
        else EXPECT_LT(index, 2) << i;  // an endpoint: the two colours are stored exactly
    }
}

TEST(DxtEncoder, BlocksWithoutCutOutPixelsStayFourColourInCutOutMode) {
    Picture tile = RandomPicture(4, 4, 7);
    // 200 is above the cut-out limit of 128, so the mode is on but finds nothing to cut out, and
    // the block should keep its fourth colour.
    for (int i = 0; i < 16; ++i) tile[4 * i + 3] = 200;
    const auto blocks = EncodeDxt(tile.data(), 4, 4, Options(DxtEncoding::Dxt1, DxtQuality::Best, true));
    EXPECT_GT(Word(blocks.data()), Word(blocks.data() + 2));
}

TEST(DxtEncoder, FullyCutOutBlockIsTransparentBlack) {
    // The colour under the zero alpha is not black, so the check shows that it is dropped.
    const Picture tile = SolidTile(0x00336699u);
    const auto blocks = EncodeDxt(tile.data(), 4, 4, Options(DxtEncoding::Dxt1, DxtQuality::Best, true));
    EXPECT_EQ(Decode(blocks, DxtEncoding::Dxt1, 1, 4, 4), Picture(64, 0));
}

TEST(DxtEncoder, AlphaEndsZeroAndFullAreExact) {
    struct Case {
        const char* name;
        std::vector<int> alphas;  // repeated over the 16 pixels
        int tolerance;            // for the values other than 0 and 255
    };
    // A DXT5 alpha block holds either eight evenly spaced values, or six with 0 and 255 added. The
    // narrow ramp fits the first form exactly, since 248 to 255 is seven steps of 1. The narrow
    // middle needs the second: between 100 and 130 the steps are 6, giving 100, 106, 112, 118, 124
    // and 130, so 110 and 120 each miss by 2, within the tolerance of 3.
    const Case cases[] = {
        {"ends only", {0, 255}, 0},
        {"ends and middle", {0, 255, 100, 140}, 0},
        {"ends and a narrow middle", {0, 255, 100, 110, 120, 130}, 3},
        {"one value", {77}, 0},
        {"narrow ramp", {250, 251, 252, 253, 254, 255, 249, 248}, 0},
    };
    for (const auto& c : cases) {
        Picture tile(64);
        for (int i = 0; i < 16; ++i) {
            // Blue varies from pixel to pixel so that the colour half has work of its own beside
            // the alpha.
            tile[4 * i] = uint8_t(i * 16);
            tile[4 * i + 3] = uint8_t(c.alphas[size_t(i) % c.alphas.size()]);
        }
        for (const auto quality : {DxtQuality::Best, DxtQuality::Fast}) {
            const auto blocks = EncodeDxt(tile.data(), 4, 4, Options(DxtEncoding::Dxt5, quality));
            const auto decoded = Decode(blocks, DxtEncoding::Dxt5, 0, 4, 4);
            for (int i = 0; i < 16; ++i) {
                const int want = tile[4 * i + 3], got = decoded[4 * i + 3];
                // Fully clear and fully opaque pixels must survive at both qualities, while values
                // between them are bounded for Best alone.
                if (want == 0 || want == 255) {
                    EXPECT_EQ(got, want) << c.name << " pixel " << i;
                } else if (quality == DxtQuality::Best) {
                    EXPECT_NEAR(got, want, c.tolerance) << c.name << " pixel " << i;
                }
            }
        }
    }
}

TEST(DxtEncoder, OpaqueBlocksDecodeAlikeUnderBothRules) {
    int w = 0, h = 0;
    const Picture sample = SamplePicture(w, h);
    // Stops here if the sample could not be read, as the loops below would otherwise run on an
    // empty picture.
    ASSERT_FALSE(sample.empty());
    struct Input {
        std::string name;
        Picture pixels;
        int w, h;
    };
    std::vector<Input> inputs = {{"sample", sample, w, h}};
    for (uint32_t seed = 1; seed <= 6; ++seed)
        inputs.push_back({"random " + std::to_string(seed), RandomPicture(64, 48, seed), 64, 48});
    for (const auto& in : inputs)
        for (const auto encoding : {DxtEncoding::Dxt1, DxtEncoding::Dxt5})
            for (const auto quality : {DxtQuality::Best, DxtQuality::Fast}) {
                const auto blocks = EncodeDxt(in.pixels.data(), in.w, in.h, Options(encoding, quality));
                ExpectStandardRuleAgrees(blocks, encoding, Decode(blocks, encoding, 0, in.w, in.h), in.w, in.h,
                                         in.name);
                // Equal endpoints never come with index 3.
                const size_t step = encoding == DxtEncoding::Dxt5 ? 16 : 8;
                // Starting at step - 8 lands on the colour half: byte 0 of a DXT1 block, byte 8 of
                // a DXT5 block.
                for (size_t b = step - 8; b < blocks.size(); b += step) {
                    if (Word(&blocks[b]) != Word(&blocks[b + 2])) continue;
                    // Equal endpoints count as c0 <= c1, so under the standard rule an index of 3
                    // would punch a transparent hole into an opaque block.
                    for (int i = 0; i < 16; ++i) ASSERT_NE((blocks[b + 4 + i / 4] >> (2 * (i % 4))) & 3, 3);
                }
            }
}

TEST(DxtEncoder, CutOutBlocksDecodeAlikeUnderBothRulesWithTheFlag) {
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        const Picture p = RandomPicture(32, 32, seed);
        const auto blocks = EncodeDxt(p.data(), 32, 32, Options(DxtEncoding::Dxt1, DxtQuality::Best, true));
        const auto decoded = Decode(blocks, DxtEncoding::Dxt1, 1, 32, 32);
        ExpectStandardRuleAgrees(blocks, DxtEncoding::Dxt1, decoded, 32, 32, "seed " + std::to_string(seed));
        // The limit is exact: alpha 127 becomes 0 and 128 becomes 255. The index i steps through
        // bytes, so i / 4 is the pixel number.
        for (size_t i = 0; i < p.size(); i += 4) EXPECT_EQ(decoded[i + 3], p[i + 3] < 128 ? 0 : 255) << i / 4;
    }
}

TEST(DxtEncoder, BandSplitsGiveTheSameBytes) {
    // 52 rows make 13 rows of blocks, which neither 3 nor 5 divides, so those splits include a
    // shorter band.
    const Picture p = RandomPicture(40, 52, 4);
    for (const auto encoding : {DxtEncoding::Dxt1, DxtEncoding::Dxt5}) {
        const auto whole = EncodeDxt(p.data(), 40, 52, Options(encoding));
        for (uint32_t bandRows : {1u, 3u, 5u}) {
            // Bands run last first, to show that none depends on another.
            const BandRunner runner = [bandRows](uint32_t count, uint32_t,
                                                 const std::function<void(uint32_t, uint32_t)>& work) {
                for (uint32_t end = count; end > 0;) {
                    // The comparison comes first because the values are unsigned and end -
                    // bandRows would wrap. A count of 13 in bands of 5 runs as 8 to 13, 3 to 8 and
                    // 0 to 3. The runner ignores the minimum band it is offered, so that bands of
                    // a single row are tried too.
                    const uint32_t begin = end > bandRows ? end - bandRows : 0;
                    work(begin, end);
                    end = begin;
                }
            };
            EXPECT_EQ(EncodeDxt(p.data(), 40, 52, Options(encoding), runner), whole) << bandRows;
        }
    }
}

TEST(DxtEncoder, EveryCoreGivesTheSameBytes) {
    // The process's pool of band threads, as the writer runs it (and as
    // ThreadSanitizer checks it).
    const BandRunner everyCore = [](uint32_t count, uint32_t minBand,
                                    const std::function<void(uint32_t, uint32_t)>& work) {
        RunInBands(count, minBand, work);
    };
    const Picture p = RandomPicture(64, 64, 5);
    // Threads may finish in a different order on each run, so a failure here need not repeat; the
    // fixed order of the test above does.
    for (const auto encoding : {DxtEncoding::Dxt1, DxtEncoding::Dxt5})
        EXPECT_EQ(EncodeDxt(p.data(), 64, 64, Options(encoding), everyCore),
                  EncodeDxt(p.data(), 64, 64, Options(encoding)));
}

TEST(DxtEncoder, EveryInstructionSetGivesTheSameBytes) {
    for (uint32_t seed = 0; seed < 6; ++seed) {
        const Picture p = RandomPicture(32, 32, seed);
        for (const auto encoding : {DxtEncoding::Dxt1, DxtEncoding::Dxt5})
            for (const auto quality : {DxtQuality::Best, DxtQuality::Fast})
                for (const bool cutOut : {false, true}) {
                    // The scalar result is the reference, so a change to scoring or rounding in
                    // one instruction path has to be made in all of them.
                    const auto scalar =
                        EncodeDxt(p.data(), 32, 32, Options(encoding, quality, cutOut, DxtInstructions::Scalar));
                    for (const auto set : {DxtInstructions::Sse41, DxtInstructions::Avx2, DxtInstructions::Widest})
                        EXPECT_EQ(EncodeDxt(p.data(), 32, 32, Options(encoding, quality, cutOut, set)), scalar)
                            << "seed " << seed << " set " << int(set);
                }
    }
}

TEST(DxtEncoder, OddSizesRepeatTheirEdgePixels) {
    struct Case {
        int w, h;
    };
    for (const auto c : {Case{1, 1}, Case{5, 3}, Case{7, 9}, Case{4, 6}}) {
        const Picture p = RandomPicture(c.w, c.h, uint32_t(c.w * 31 + c.h));
        const int paddedW = (c.w + 3) / 4 * 4, paddedH = (c.h + 3) / 4 * 4;
        Picture padded(size_t(paddedW) * paddedH * 4);
        // Clamping the source position repeats the last column and row: for 5 x 3, padded to 8 x
        // 4, columns 5 to 7 copy column 4 and row 3 copies row 2.
        for (int y = 0; y < paddedH; ++y)
            for (int x = 0; x < paddedW; ++x)
                std::memcpy(&padded[(size_t(y) * paddedW + x) * 4],
                            &p[(size_t(std::min(y, c.h - 1)) * c.w + std::min(x, c.w - 1)) * 4], 4);
        for (const auto encoding : {DxtEncoding::Dxt1, DxtEncoding::Dxt5}) {
            const auto blocks = EncodeDxt(p.data(), c.w, c.h, Options(encoding));
            EXPECT_EQ(blocks.size(), DxtEncodedBytes(encoding, c.w, c.h));
            EXPECT_EQ(blocks, EncodeDxt(padded.data(), paddedW, paddedH, Options(encoding))) << c.w << "x" << c.h;
        }
    }
}

TEST(DxtEncoder, BadSizesWriteNothing) {
    uint8_t pixel[4] = {1, 2, 3, 4};
    uint8_t block[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    // The source is one pixel, so a size has to be refused before anything is read. At 32768 a
    // side the BGRA input would be 4 GiB, a byte count that no longer fits in 32 bits.
    for (const auto& [w, h] : {std::pair{0, 4}, std::pair{4, 0}, std::pair{-4, 4}, std::pair{1 << 15, 1 << 15}}) {
        EXPECT_FALSE(EncodeDxt(pixel, w, h, Options(DxtEncoding::Dxt1), block)) << w << "x" << h;
        EXPECT_TRUE(EncodeDxt(pixel, w, h, Options(DxtEncoding::Dxt5)).empty());
    }
    // The nines are still there, which shows that a refused call leaves the caller's buffer alone.
    EXPECT_EQ(std::vector<uint8_t>(block, block + 8), std::vector<uint8_t>(8, 9));
    EXPECT_EQ(DxtEncodedBytes(DxtEncoding::Dxt1, 0, 4), 0u);
    // 5 x 3 rounds up to two blocks by one, at 16 bytes each.
    EXPECT_EQ(DxtEncodedBytes(DxtEncoding::Dxt5, 5, 3), 32u);
}

TEST(DxtEncoder, BestComesNearerThanFast) {
    int w = 0, h = 0;
    const Picture p = SamplePicture(w, h);
    ASSERT_FALSE(p.empty());
    for (const auto encoding : {DxtEncoding::Dxt1, DxtEncoding::Dxt5}) {
        uint64_t error[2] = {0, 0};
        for (const auto quality : {DxtQuality::Best, DxtQuality::Fast}) {
            const auto decoded = Decode(EncodeDxt(p.data(), w, h, Options(encoding, quality)), encoding, 0, w, h);
            // Sums squared differences over the picture, with Best in error[0] and Fast in
            // error[1]. Alpha counts for DXT5 only, because DXT1 has no graded alpha to compare.
            // As only totals are compared, Best may still lose in a single block.
            for (size_t i = 0; i < p.size(); ++i)
                if (i % 4 != 3 || encoding == DxtEncoding::Dxt5)
                    error[quality == DxtQuality::Fast] += uint64_t((p[i] - decoded[i]) * (p[i] - decoded[i]));
        }
        EXPECT_LT(error[0], error[1]);
    }
}

}  // namespace
