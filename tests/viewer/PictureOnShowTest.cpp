// The picture in the real window, composed where it is painted: what the
// scroll box shows, scrolled or not, and what Copy and Picture() hand out are
// byte for byte the reference composition at every zoom; no full-size copy is
// kept beside the decoded level; and nothing of a released texture is shown.
#include <gtest/gtest.h>
#include <malloc.h>

#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <cstring>

#include "library/TextureModel.h"
#include "tests/support/TinyTextures.h"
#include "tests/viewer/ExportTestSupport.h"
#include "viewer/ImageComposition.h"
#include "viewer/RowImageView.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// Odd sides, wider and higher than the scroll box.
constexpr int Width = 1023;
constexpr int Height = 517;

size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
#endif
}

void LetItPaint() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// The picture as ComposeRows and ResampleRows build it, as a 24-bit image.
QImage ReferencePicture(const std::vector<uint8_t>& bgra, bool showRGB, bool showAlpha, double zoom) {
    RgbRowTable rows = ComposeRows(bgra.data(), Width, Height, showRGB, showAlpha);
    const int w = zoom == 1 ? Width : ZoomedSide(Width, zoom);
    const int h = zoom == 1 ? Height : ZoomedSide(Height, zoom);
    if (zoom != 1) rows = ResampleRows(rows, Width, Height, zoom);
    QImage picture(w, h, QImage::Format_BGR888);
    for (int y = 0; y < h; ++y) std::memcpy(picture.scanLine(y), rows[y].get(), size_t(w) * 3);
    return picture;
}

struct ViewCase {
    const char* name;
    std::vector<Qt::Key> keys;  // pressed after loading
    double zoom;
    bool showRGB;
    bool showAlpha;
};

class PictureOnShowTest : public ShownWindowTest, public ::testing::WithParamInterface<ViewCase> {
protected:
    // The scroll box's pixels over the part of the picture on screen, and
    // that part of the picture, in picture coordinates.
    void ExpectScreenShows(const QImage& reference) {
        QWidget* viewport = window.ScrollBox->viewport();
        const QPoint scrolled(window.ScrollBox->horizontalScrollBar()->value(),
                              window.ScrollBox->verticalScrollBar()->value());
        const QRect onScreen = QRect(scrolled, viewport->size()) & reference.rect();
        ASSERT_FALSE(onScreen.isEmpty());
        const QImage screen = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(screen.copy(QRect(QPoint(0, 0), onScreen.size())),
                  reference.copy(onScreen).convertToFormat(QImage::Format_RGB32))
            << "scrolled to " << scrolled.x() << "," << scrolled.y();
    }
};

TEST_P(PictureOnShowTest, ScreenAndPictureAreTheReferenceComposition) {
    const ViewCase& c = GetParam();
    const std::vector<uint8_t> level = PatternLevel(Width, Height);
    WriteArgb8888(folder.File("a.paa"), Width, Height, level);
    Open(folder.File("a.paa"));
    for (Qt::Key key : c.keys) Press(key);
    ASSERT_EQ(window.Zoom, c.zoom);
    const QImage reference = ReferencePicture(level, c.showRGB, c.showAlpha, c.zoom);
    ASSERT_EQ(window.Img->size(), reference.size());
    LetItPaint();

    // Painted before anything asked for the whole picture: each exposed
    // area composed on its own.
    ExpectScreenShows(reference);
    window.ScrollBox->horizontalScrollBar()->setValue(window.ScrollBox->horizontalScrollBar()->maximum());
    window.ScrollBox->verticalScrollBar()->setValue(window.ScrollBox->verticalScrollBar()->maximum());
    LetItPaint();
    ExpectScreenShows(reference);

    const QImage whole = window.Img->Picture();
    ASSERT_EQ(whole.format(), QImage::Format_BGR888);
    EXPECT_EQ(whole, reference);
    // Kept while nothing changes.
    EXPECT_EQ(window.Img->Picture().cacheKey(), whole.cacheKey());
}

const std::vector<Qt::Key> NineSizeInSteps(9, Qt::Key_Equal);
const std::vector<Qt::Key> FiveSizeOutSteps(5, Qt::Key_Minus);

INSTANTIATE_TEST_SUITE_P(Views, PictureOnShowTest,
                         ::testing::Values(ViewCase{"AsLoaded", {}, 1.0, true, true},
                                           ViewCase{"OneStepIn", {Qt::Key_Equal}, 1.1, true, true},
                                           ViewCase{"NineStepsIn", NineSizeInSteps, 1.9000000000000008, true, true},
                                           ViewCase{"FiveStepsOut", FiveSizeOutSteps, 0.5000000000000001, true, true},
                                           ViewCase{
                                               "ShowAlphaOffZoomedIn", {Qt::Key_Equal, Qt::Key_A}, 1.1, true, false},
                                           ViewCase{"ShowRgbOff", {Qt::Key_Z}, 1.0, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

class PictureMemoryTest : public ShownWindowTest {};

// The old display kept the 24-bit rows and a copy of them in the control, and
// a zoom step a third full-size picture: 1.5 times the level each.
TEST_F(PictureMemoryTest, NoFullSizePictureIsKeptBesideTheLevel) {
    constexpr int Side = 2048;
    constexpr size_t LevelBytes = size_t(Side) * Side * 4;
    // Beside the level: its stored bytes, kept for reuse by the buffer pool,
    // and small change; a full-size 24-bit picture would be 3/4 of the level.
    constexpr size_t Allowance = LevelBytes / 4;
    WriteSolidDxt1(folder.File("small.paa"), 8, 8);
    WriteSolidDxt1(folder.File("large.paa"), Side, Side);
    Open(folder.File("small.paa"));
    LetItPaint();
    const size_t before = HeapInUse();

    Open(folder.File("large.paa"));
    LetItPaint();
    EXPECT_LT(HeapInUse(), before + LevelBytes + Allowance) << "as loaded";
    Press(Qt::Key_Equal);
    LetItPaint();
    EXPECT_LT(HeapInUse(), before + LevelBytes + Allowance) << "zoomed in";
    Press(Qt::Key_Z);
    LetItPaint();
    EXPECT_LT(HeapInUse(), before + LevelBytes + Allowance) << "recomposed";
}

class ReleasedTextureTest : public ShownWindowTest {};

// The error box of the next load lets the window repaint while the previous
// texture is already released: it shows and hands out nothing of it.
TEST_F(ReleasedTextureTest, WhileTheErrorBoxIsOpenNothingOfThePreviousFileShows) {
    WriteArgb8888(folder.File("a.paa"), 300, 200, PatternLevel(300, 200));
    WriteTruncatedTexture(folder.File("b.paa"));
    Open(folder.File("a.paa"));
    LetItPaint();
    QImage screen;
    QImage picture;
    QString timings;
    Dialogs().WhileABoxIsOpen = [&] {
        screen = window.ScrollBox->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        picture = window.Img->Picture();
        timings = window.PanelText(2);
    };

    window.OpenFile(folder.File("b.paa"));

    ASSERT_EQ(Dialogs().Messages.size(), 1u);
    EXPECT_TRUE(picture.isNull());
    EXPECT_EQ(timings, "");
    const QRgb grey = qRgb(160, 160, 164);
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 300; x += 7) ASSERT_EQ(screen.pixel(x, y), grey) << x << "," << y;
}

// Clearing the rows, which a load does first, cuts the picture on show off
// from the texture about to be released: a repaint then shows what lies
// beneath, and reads nothing of the released pixels.
TEST_F(ReleasedTextureTest, ClearedRowsLeaveNothingToPaintOrCopy) {
    WriteArgb8888(folder.File("a.paa"), 300, 200, PatternLevel(300, 200));
    Open(folder.File("a.paa"));
    LetItPaint();
    window.RgbRows.clear();
    window.Model->ResetShown();

    const QImage screen = window.ScrollBox->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(window.Img->Picture().isNull());
    const QRgb grey = qRgb(160, 160, 164);
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 300; x += 7) ASSERT_EQ(screen.pixel(x, y), grey) << x << "," << y;
}

}  // namespace
