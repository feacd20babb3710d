// The picture on show composed on demand: every area, single-threaded and in
// bands, byte for byte what ComposeRows and ResampleRows give; and nothing
// read once its level has been cleared.
#include "viewer/ShownPicture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "viewer/ImageComposition.h"

namespace {

constexpr uint8_t Untouched = 0xCD;

// Varied colours and every alpha value, opaque and clear runs included, so
// that every path of the blend is taken.
std::vector<uint8_t> VariedLevel(int width, int height) {
    std::vector<uint8_t> bgra(size_t(width) * size_t(height) * 4);
    uint32_t state = 0x9E3779B9u + uint32_t(width) * 31 + uint32_t(height);
    for (size_t i = 0; i < bgra.size(); i += 4) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bgra[i] = uint8_t(state);
        bgra[i + 1] = uint8_t(state >> 8);
        bgra[i + 2] = uint8_t(state >> 16);
        const size_t pixel = i / 4;
        bgra[i + 3] = (pixel / 64) % 3 == 0 ? 255 : (pixel / 64) % 3 == 1 ? 0 : uint8_t(state >> 24);
    }
    return bgra;
}

// The picture as the reference functions build it, whole.
RgbRowTable Reference(const std::vector<uint8_t>& bgra, int width, int height, bool showRGB, bool showAlpha,
                      double factor) {
    RgbRowTable rows = ComposeRows(bgra.data(), width, height, showRGB, showAlpha);
    return factor == 1 ? std::move(rows) : ResampleRows(rows, width, height, factor);
}

// An area of the picture, composed into rows `stride` bytes apart; the bytes
// between rows keep the marker.
struct Area {
    int x, y, w, h;
};

std::vector<uint8_t> Composed(const ShownPicture& picture, Area a, bool inBands, size_t stride) {
    std::vector<uint8_t> out(stride * size_t(a.h > 0 ? a.h : 1), Untouched);
    if (inBands) picture.ComposeAreaInBands(a.x, a.y, a.w, a.h, out.data(), stride);
    else picture.ComposeArea(a.x, a.y, a.w, a.h, out.data(), stride);
    return out;
}

void ExpectAreaIsTheReference(const std::vector<uint8_t>& out, const RgbRowTable& reference, Area a, size_t stride) {
    for (int row = 0; row < a.h; ++row) {
        const uint8_t* got = out.data() + size_t(row) * stride;
        ASSERT_EQ(std::memcmp(got, reference[size_t(a.y + row)].get() + size_t(a.x) * 3, size_t(a.w) * 3), 0)
            << "row " << a.y + row << " of the area at " << a.x << "," << a.y;
        for (size_t pad = size_t(a.w) * 3; pad < stride; ++pad) ASSERT_EQ(got[pad], Untouched) << "row " << row;
    }
}

struct SizeCase {
    int width;
    int height;
};

const SizeCase Sizes[] = {{1, 1}, {7, 3}, {3, 7}, {1023, 517}};
const double Factors[] = {1.0, 0.5000000000000001, 1.1, 1.9000000000000008, 0.20000000000000015};

TEST(ShownPicture, EveryAreaSingleThreadedAndInBandsIsTheReference) {
    for (const SizeCase& size : Sizes) {
        const std::vector<uint8_t> bgra = VariedLevel(size.width, size.height);
        for (const double factor : Factors)
            for (const bool showRGB : {true, false})
                for (const bool showAlpha : {true, false}) {
                    SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " at " << factor
                                                    << " rgb=" << showRGB << " alpha=" << showAlpha);
                    const ComposedLevel level(bgra.data(), size.width, size.height, showRGB, showAlpha);
                    const ShownPicture picture(level, factor);
                    const int w = ZoomedSide(size.width, factor);
                    const int h = ZoomedSide(size.height, factor);
                    ASSERT_EQ(picture.Width(), w);
                    ASSERT_EQ(picture.Height(), h);
                    if (w == 0 || h == 0) continue;
                    const RgbRowTable reference = Reference(bgra, size.width, size.height, showRGB, showAlpha, factor);
                    ASSERT_EQ(reference.size(), size_t(h));

                    const Area areas[] = {{0, 0, w, h}, {w / 3, h / 4, (w + 1) / 2, (h + 1) / 2}, {w - 1, h - 1, 1, 1}};
                    for (const Area& a : areas) {
                        // An odd gap between rows, so that a row written too long shows.
                        const size_t stride = size_t(a.w) * 3 + 5;
                        const std::vector<uint8_t> single = Composed(picture, a, false, stride);
                        ExpectAreaIsTheReference(single, reference, a, stride);
                        EXPECT_EQ(Composed(picture, a, true, stride), single) << "bands at " << a.x << "," << a.y;
                    }
                }
    }
}

TEST(ShownPicture, SizesFollowTheZoomAndASideOfNoPixelsStaysZero) {
    const std::vector<uint8_t> one(4, 0);
    struct Case {
        int width, height;
        double factor;
        int shownWidth, shownHeight;
    };
    const Case cases[] = {
        {512, 512, 1.1, 563, 563}, {16, 16, 0.20000000000000015, 3, 3},
        {0, 5, 1.1, 0, 5},         {5, 0, 1.1, 5, 0},
        {0, 5, 1.0, 0, 5},         {4, 4, -1.0, 0, 0},
    };
    for (const Case& c : cases) {
        const ComposedLevel level(one.data(), c.width, c.height, true, true);
        const ShownPicture picture(level, c.factor);
        EXPECT_EQ(picture.Width(), c.shownWidth) << c.width << "x" << c.height << " at " << c.factor;
        EXPECT_EQ(picture.Height(), c.shownHeight) << c.width << "x" << c.height << " at " << c.factor;
    }
    EXPECT_EQ(ShownPicture().Width(), 0);
    EXPECT_FALSE(ShownPicture().Readable());
}

TEST(ShownPicture, AnAreaOutsideThePictureWritesNothing) {
    const std::vector<uint8_t> bgra = VariedLevel(6, 4);
    const ComposedLevel level(bgra.data(), 6, 4, true, true);
    const ShownPicture picture(level, 1.1);  // 6 x 4
    const Area outside[] = {{-1, 0, 2, 2}, {0, -1, 2, 2}, {5, 0, 2, 1}, {0, 3, 1, 2}, {0, 0, 0, 1}, {0, 0, 1, 0}};
    for (const Area& a : outside)
        for (const bool inBands : {false, true}) {
            const std::vector<uint8_t> out = Composed(picture, a, inBands, 32);
            EXPECT_EQ(out, std::vector<uint8_t>(out.size(), Untouched))
                << a.x << "," << a.y << " " << a.w << "x" << a.h;
        }
}

// The window releases a texture on every load: a picture kept past that must
// not read the released pixels (the sanitizer build turns such a read into a
// failure).
TEST(ShownPicture, ReadsNothingOnceItsLevelIsCleared) {
    auto bgra = std::make_unique<uint8_t[]>(8 * 8 * 4);
    std::memset(bgra.get(), 0x40, 8 * 8 * 4);
    ComposedLevel level(bgra.get(), 8, 8, true, true);
    const ShownPicture atOne(level, 1.0);
    const ShownPicture zoomed(level, 1.1);
    ASSERT_TRUE(atOne.Readable());
    level.clear();
    bgra.reset();

    for (const ShownPicture* picture : {&atOne, &zoomed}) {
        EXPECT_FALSE(picture->Readable());
        for (const bool inBands : {false, true}) {
            const std::vector<uint8_t> out = Composed(*picture, {0, 0, 8, 8}, inBands, 24);
            EXPECT_EQ(out, std::vector<uint8_t>(out.size(), Untouched));
        }
    }
}

TEST(ComposedLevel, CountsRowsLikeComposeRowsAndCutsOffOldPicturesWhenReplaced) {
    const std::vector<uint8_t> bgra = VariedLevel(3, 2);
    ComposedLevel rows(bgra.data(), 3, 2, true, true);
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_FALSE(rows.empty());
    const ShownPicture before(rows, 1.0);

    rows = ComposedLevel(bgra.data(), 3, 2, false, true);
    EXPECT_FALSE(before.Readable());
    EXPECT_EQ(rows.size(), 2u);

    // Sides of 0 give no rows but are kept for the size of the picture.
    rows = ComposedLevel(bgra.data(), 0, 5, true, true);
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(rows.Height(), 5);
    EXPECT_TRUE(ComposedLevel(nullptr, 3, 2, true, true).empty());

    rows.clear();
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(rows.Width(), 0);
    EXPECT_EQ(ShownPicture(rows, 1.0).Width(), 0);
}

}  // namespace
