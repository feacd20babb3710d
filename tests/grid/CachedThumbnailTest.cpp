// The thumbnails the library's cache writes, as Qt sees them: file managers
// built on Qt read their pixels (straight alpha) and keys, and the grid
// paints a cached thumbnail as the premultiplied picture of those pixels.
#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <string>

#include "grid/GridModel.h"
#include "library/ThumbnailCache.h"
#include "tests/support/TemporaryCacheHome.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TinyTextures.h"

namespace {

// 3 x 2: opaque, half, nearly and wholly transparent pixels of distinct colours.
Thumbnail Translucent() {
    Thumbnail picture;
    picture.Width = 3;
    picture.Height = 2;
    const uint8_t alphas[] = {255, 128, 1, 0, 200, 64};
    for (int i = 0; i < 6; ++i)
        picture.Bgra.insert(picture.Bgra.end(), {uint8_t(10 + i), uint8_t(100 + i), uint8_t(200 + i), alphas[i]});
    return picture;
}

TEST(CachedThumbnailTest, QtReadsTheStoredPixelsAndKeysAndTheGridPaintsThem) {
    TemporaryCacheHome home;
    TemporaryFolder folder;
    const std::string path = folder.File("t.paa");
    WriteSolidDxt1(path, 8, 8);
    ThumbnailSource source;
    ASSERT_TRUE(ReadThumbnailSource(path, source));
    const ThumbnailCache cache = ThumbnailCache::FromEnvironment();
    const Thumbnail picture = Translucent();
    std::string reason;
    ASSERT_TRUE(cache.Store(ThumbnailFlavour::Normal, source, picture, reason)) << reason;

    QImageReader reader(QString::fromStdString(cache.ThumbnailPath(ThumbnailFlavour::Normal, source.Uri)), "png");
    const QImage read = reader.read();
    ASSERT_EQ(read.size(), QSize(3, 2)) << reader.errorString().toStdString();
    EXPECT_EQ(read.text("Thumb::URI").toStdString(), source.Uri);
    EXPECT_EQ(read.text("Thumb::MTime").toStdString(), std::to_string(source.MTime));
    EXPECT_EQ(read.text("Thumb::Size").toStdString(), std::to_string(source.Size));
    EXPECT_EQ(read.text("Thumb::Mimetype").toStdString(), "image/x-paa");
    const QImage straight = read.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const uint8_t* p = picture.Bgra.data() + (y * 3 + x) * 4;
            EXPECT_EQ(straight.pixel(x, y), qRgba(p[2], p[1], p[0], p[3])) << x << "," << y;
        }

    // The stored thumbnail is current: the grid takes it from the cache.
    GridModel model(cache, 1);
    model.SetFiles({path});
    model.TileOf(0);
    model.WaitForTiles();
    const GridModel::Tile* tile = model.TileOf(0);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(model.Tally().FromCache, 1u);
    EXPECT_FALSE(tile->Broken);
    EXPECT_EQ(tile->Picture, straight.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

}  // namespace
