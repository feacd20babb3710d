#include "viewer/ImageComposition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Rows whose pixel (x, y) holds the low bytes of x and y in blue and green and
// their high nibbles in red, so the source position of every output pixel can
// be read back.
RgbRowTable CoordinateRows(int width, int height) {
    RgbRowTable rows;
    for (int y = 0; y < height; ++y) {
        auto row = std::make_unique<uint8_t[]>(static_cast<size_t>(width) * 3);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = static_cast<uint8_t>(x);
            row[3 * x + 1] = static_cast<uint8_t>(y);
            row[3 * x + 2] = static_cast<uint8_t>((x >> 8) | ((y >> 8) << 4));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<int> SourceColumns(const RgbRowTable& rows, int width, int y = 0) {
    std::vector<int> columns;
    for (int x = 0; x < width; ++x) columns.push_back(rows[y][3 * x] | (rows[y][3 * x + 2] & 0x0F) << 8);
    return columns;
}

std::vector<int> SourceRows(const RgbRowTable& rows, int x = 0) {
    std::vector<int> sourceRows;
    for (const auto& row : rows) sourceRows.push_back(row[3 * x + 1] | (row[3 * x + 2] >> 4) << 8);
    return sourceRows;
}

struct SamplingCase {
    int side;
    double factor;
    std::vector<int> sources;
};

TEST(ResampleRows, SamplesAtAccumulatedPositions) {
    const SamplingCase cases[] = {
        {8, 0.5000000000000001, {0, 1, 3, 5}},
        {10, 1.1, {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {3, 1.0, {0, 1, 2}},
        {2, 2.0, {0, 0, 1, 1}},
    };
    for (const SamplingCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.side << " at " << c.factor);
        const RgbRowTable out = ResampleRows(CoordinateRows(c.side, c.side), c.side, c.side, c.factor);
        const int outSide = static_cast<int>(c.sources.size());
        ASSERT_EQ(out.size(), c.sources.size());
        for (int y = 0; y < outSide; ++y) EXPECT_EQ(SourceColumns(out, outSide, y), c.sources) << "row " << y;
        for (int x = 0; x < outSide; ++x) EXPECT_EQ(SourceRows(out, x), c.sources) << "column " << x;
    }
}

// Source positions by their definition: the step added one at a time as a
// double, in extended precision, truncated.
std::vector<int> AccumulatedPositions(int count, double factor) {
    const double step = static_cast<double>(1.0L / factor);
    std::vector<int> positions;
    double position = 0.0;
    for (int i = 0; i < count; ++i) {
        positions.push_back(static_cast<int>(position));
        position = static_cast<double>(static_cast<long double>(position) + step);
    }
    return positions;
}

// Wide rows, so that long stretches of neighbouring columns are copied in
// blocks, ending at every alignment.
TEST(ResampleRows, EveryPixelComesFromItsAccumulatedPosition) {
    for (const double factor : {1.0, 1.1, 0.9, 2.0, 0.5000000000000001, 3.3, 0.2, 1.9000000000000008}) {
        for (const int width : {301, 302, 303, 317}) {
            const int height = 23;
            SCOPED_TRACE(testing::Message() << width << "x" << height << " at " << factor);
            const RgbRowTable out = ResampleRows(CoordinateRows(width, height), width, height, factor);
            const int outW = ZoomedSide(width, factor);
            const std::vector<int> columns = AccumulatedPositions(outW, factor);
            const std::vector<int> rows = AccumulatedPositions(ZoomedSide(height, factor), factor);
            ASSERT_EQ(out.size(), rows.size());
            for (size_t y = 0; y < rows.size(); ++y)
                ASSERT_EQ(SourceColumns(out, outW, static_cast<int>(y)), columns) << "row " << y;
            EXPECT_EQ(SourceRows(out, outW - 1), rows);
        }
    }
}

TEST(ResampleRows, SizesNonSquareLevelsPerSide) {
    const RgbRowTable out = ResampleRows(CoordinateRows(512, 20), 512, 20, 1.1);
    ASSERT_EQ(out.size(), 22u);
    const std::vector<int> columns = SourceColumns(out, 563);
    EXPECT_EQ(columns[562], 510);  // the last source column is never reached
    EXPECT_EQ(columns[300], 272);
    EXPECT_EQ(SourceRows(out, 562).back(), 19);
}

// Over a range of sizes and every zoom the steps can reach, each output pixel
// comes from inside the source, the first from (0, 0), positions never go
// back and stay within one pixel of x / factor.
TEST(ResampleRows, StaysInsideTheSourceForReachableZooms) {
    for (int width = 1; width <= 40; width += 3) {
        const int height = 41 - width;
        const RgbRowTable source = CoordinateRows(width, height);
        std::vector<double> zooms;
        for (double z = 1.0; ZoomStepOut(z, width, height) != z;) zooms.push_back(z = ZoomStepOut(z, width, height));
        for (double z = 1.0; ZoomStepIn(z, width, height) != z && z < 30;)
            zooms.push_back(z = ZoomStepIn(z, width, height));
        for (const double zoom : zooms) {
            SCOPED_TRACE(testing::Message() << width << "x" << height << " at " << zoom);
            const int outW = ZoomedSide(width, zoom);
            const RgbRowTable out = ResampleRows(source, width, height, zoom);
            ASSERT_EQ(out.size(), static_cast<size_t>(ZoomedSide(height, zoom)));
            const std::vector<int> columns = SourceColumns(out, outW);
            const std::vector<int> rows = SourceRows(out);
            ASSERT_EQ(columns.front(), 0);
            ASSERT_EQ(rows.front(), 0);
            for (int x = 0; x < outW; ++x) {
                ASSERT_LT(columns[x], width);
                ASSERT_LE(std::fabs(columns[x] - x / zoom), 1.0 + 1e-9);
                if (x > 0) {
                    ASSERT_GE(columns[x], columns[x - 1]);
                }
            }
            for (size_t y = 0; y < out.size(); ++y) {
                ASSERT_LT(rows[y], height);
                EXPECT_EQ(SourceColumns(out, outW, static_cast<int>(y)), columns);
            }
        }
    }
}

TEST(ResampleRows, NeverReadsBeyondTheRowsGiven) {
    // Fewer rows than the stated height: the missing ones are not read.
    const RgbRowTable out = ResampleRows(CoordinateRows(4, 2), 4, 4, 1.0);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(SourceRows(out), (std::vector<int>{0, 1, 1, 1}));
}

TEST(ResampleRows, GivesNoRowsWithoutPixels) {
    const RgbRowTable source = CoordinateRows(4, 4);
    EXPECT_TRUE(ResampleRows(source, 4, 4, 0.0).empty());
    EXPECT_TRUE(ResampleRows(source, 4, 4, -1.0).empty());
    EXPECT_TRUE(ResampleRows(source, 4, 4, std::nan("")).empty());
    EXPECT_TRUE(ResampleRows(source, 4, 4, 0.2).empty());  // 0.8 pixels wide
    EXPECT_TRUE(ResampleRows(source, 0, 4, 1.0).empty());
    EXPECT_TRUE(ResampleRows(RgbRowTable{}, 4, 4, 1.0).empty());
}

}  // namespace
