// The thumbnail grid through real keys and clicks on the real windows:
// Ctrl+T, the arrow keys, Enter and double click opening in the main window,
// Esc, the selection following the main window's steps, broken tiles, and
// thumbnails made only for the rows on screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QTest>
#include <filesystem>

#include "grid/GrForm.h"
#include "grid/GridModel.h"
#include "library/ThumbnailCache.h"
#include "library/ThumbnailMaker.h"
#include "tests/support/PatternPicture.h"
#include "tests/support/TemporaryCacheHome.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TinyTextures.h"
#include "tests/support/ViewerTestSupport.h"
#include "viewer/MnForm.h"

namespace {

// A texture of one colour (blue, green, red, alpha bytes).
void WriteSolid(const std::string& path, int width, int height, std::array<uint8_t, 4> bgra) {
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) std::copy(bgra.begin(), bgra.end(), pixels.begin() + i);
    WriteArgb8888(path, width, height, pixels);
}

class GridWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        Dialogs().Clear();
        WriteSolid(folder.File("a.paa"), 40, 20, {0, 0, 255, 255});
        WriteSolid(folder.File("b.paa"), 20, 20, {0, 255, 0, 255});
        WriteTruncatedTexture(folder.File("c.paa"));
        WriteSolid(folder.File("d.pac"), 20, 40, {255, 0, 0, 255});
        WriteSolid(folder.File("e.paa"), 8, 8, {255, 255, 255, 255});
        window.OpenFile(folder.File("b.paa"));
        ASSERT_EQ(window.FileIndex, 1);
        window.show();
        ActivateMain();
    }

    void ActivateMain() {
        window.activateWindow();
        // Not isActiveWindow(): the grid, a child window, shares activation with it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }));
    }

    // Ctrl+T on the main window, as the user presses it.
    TFormGrid& PressCtrlT() {
        QTest::keyClick(&window, Qt::Key_T, Qt::ControlModifier);
        EXPECT_NE(window.FormGrid, nullptr);
        TFormGrid& grid = *window.FormGrid;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&grid));
        return grid;
    }

    // Paints the grid now and waits for the tiles the paint asked for.
    static void PaintAndFill(TFormGrid& grid) {
        grid.TileView->viewport()->repaint();
        grid.Tiles->WaitForTiles();
    }

    static int Row(const TFormGrid& grid, const char* name) {
        const auto& files = grid.Tiles->Files();
        for (size_t i = 0; i < files.size(); ++i)
            if (std::filesystem::path(files[i]).filename() == name) return int(i);
        return -1;
    }

    TemporaryCacheHome home;
    TemporaryFolder folder;
    TRuvOruraz window;
};

TEST_F(GridWindowTest, CtrlTShowsTheFileListAsThumbnailsWithTheCurrentFileSelected) {
    TFormGrid& grid = PressCtrlT();
    ASSERT_TRUE(grid.isVisible());
    EXPECT_EQ(grid.Tiles->Files(), window.FileList);
    EXPECT_EQ(grid.SelectedRow(), window.FileIndex);
    EXPECT_EQ(grid.Tiles->index(window.FileIndex).data().toString(), "b.paa");
    EXPECT_TRUE(grid.TileView->hasFocus());

    PaintAndFill(grid);
    EXPECT_EQ(grid.Tiles->Tally().Made, 4u);
    EXPECT_EQ(grid.Tiles->Tally().Broken, 1u);
    const GridModel::Tile* broken = grid.Tiles->TileOf(Row(grid, "c.paa"));
    ASSERT_NE(broken, nullptr);
    EXPECT_TRUE(broken->Broken);
    const GridModel::Tile* wide = grid.Tiles->TileOf(Row(grid, "a.paa"));
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->Picture.size(), QSize(40, 20));

    // What the user sees: each thumbnail in the middle of its tile.
    const QImage shown = grid.TileView->viewport()->grab().toImage();
    const auto middle = [&](const char* name) {
        const QRect tile = grid.TileView->visualRect(grid.Tiles->index(Row(grid, name)));
        return QColor(shown.pixel(tile.center().x(), tile.top() + 6 + 64)).rgb();
    };
    EXPECT_EQ(middle("a.paa"), qRgb(255, 0, 0));
    EXPECT_EQ(middle("b.paa"), qRgb(0, 255, 0));
    EXPECT_EQ(middle("d.pac"), qRgb(0, 0, 255));

    // Stored in the shared cache for the four textures, a failure for the fifth.
    int stored = 0;
    for (const auto& entry : std::filesystem::directory_iterator(home.Thumbnails() + "/normal"))
        stored += entry.is_regular_file();
    EXPECT_EQ(stored, 4);
    EXPECT_TRUE(std::filesystem::exists(home.Thumbnails() + "/fail/ruvoruraz-" RUVO_TEST_VERSION));
}

// With a picture on show the list is the folder's pictures, and each tile is
// the picture itself brought to the thumbnail's size with the textures'
// area filter; a damaged one is broken.
TEST_F(GridWindowTest, ThePicturesOfAPictureOnShowHaveThumbnailsOfTheirOwn) {
    const BgraPicture wide = ruvo_test::PatternPicture(160, 80, 1, false);
    const BgraPicture small = ruvo_test::PatternPicture(8, 8, 2, true);
    WriteBytes(folder.File("p.tga"), ruvo_test::TgaFileOf(wide));
    WriteBytes(folder.File("q.tga"), ruvo_test::TgaFileOf(small));
    WriteBytes(folder.File("r.png"), {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13});
    window.OpenFile(folder.File("q.tga"));
    ASSERT_TRUE(AwaitPicture(window));
    ASSERT_TRUE(window.Loaded);
    Dialogs().Clear();
    TFormGrid& grid = PressCtrlT();
    ASSERT_EQ(grid.Tiles->Files().size(), 3u);
    PaintAndFill(grid);
    EXPECT_EQ(grid.Tiles->Tally().Made, 2u);
    EXPECT_EQ(grid.Tiles->Tally().Broken, 1u);
    EXPECT_TRUE(grid.Tiles->TileOf(Row(grid, "r.png"))->Broken);

    // 160 x 80 to 128 x 64; 8 x 8 as it is.
    std::vector<uint8_t> scaled(128 * 64 * 4);
    AreaScale(wide.Pixels.data(), 160, 80, 128, 64, scaled.data());
    const struct {
        const char* name;
        int width, height;
        const std::vector<uint8_t>& bgra;
    } cases[] = {{"p.tga", 128, 64, scaled}, {"q.tga", 8, 8, small.Pixels}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const GridModel::Tile* tile = grid.Tiles->TileOf(Row(grid, c.name));
        ASSERT_NE(tile, nullptr);
        EXPECT_FALSE(tile->Broken);
        const QImage expected = QImage(c.bgra.data(), c.width, c.height, c.width * 4, QImage::Format_ARGB32)
                                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(tile->Picture.size(), QSize(c.width, c.height));
        EXPECT_TRUE(tile->Picture == expected);
    }
}

TEST_F(GridWindowTest, ArrowKeysMoveTheSelectionAndEnterOpensItInTheMainWindow) {
    TFormGrid& grid = PressCtrlT();
    QTest::keyClick(grid.TileView, Qt::Key_Right);
    QTest::keyClick(grid.TileView, Qt::Key_Right);
    QTest::keyClick(grid.TileView, Qt::Key_Left);
    const int row = Row(grid, "c.paa");
    ASSERT_EQ(grid.SelectedRow(), row);
    // Moving the selection opens nothing.
    EXPECT_EQ(window.FileIndex, 1);

    QTest::keyClick(grid.TileView, Qt::Key_Right);
    QTest::keyClick(grid.TileView, Qt::Key_Return);
    const int d = Row(grid, "d.pac");
    EXPECT_EQ(window.FileIndex, d);
    EXPECT_EQ(window.FileName, window.FileList[size_t(d)]);
    EXPECT_TRUE(window.Loaded);
    EXPECT_EQ(window.windowTitle(), "Vorel RuvOruraz [d.pac]");
    EXPECT_EQ(window.PanelText(1), QString::number(d + 1) + "/5");
    EXPECT_TRUE(grid.isVisible());

    // The numpad's Enter too; the broken file gets the main window's own error.
    QTest::keyClick(grid.TileView, Qt::Key_Left);
    QTest::keyClick(grid.TileView, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(window.FileIndex, row);
    EXPECT_FALSE(window.Loaded);
    ASSERT_EQ(Dialogs().Messages.size(), 1u);
    EXPECT_EQ(Dialogs().Messages[0].title, "Error");
}

TEST_F(GridWindowTest, ADoubleClickOpensTheTileUnderTheMouse) {
    TFormGrid& grid = PressCtrlT();
    const int e = Row(grid, "e.paa");
    // Through the window system's path (press, release, press, release), as
    // the platform delivers a real double click.
    const QRect tile = grid.TileView->visualRect(grid.Tiles->index(e));
    const QPoint inWindow = grid.TileView->viewport()->mapTo(&grid, tile.center());
    QTest::mouseDClick(grid.windowHandle(), Qt::LeftButton, Qt::NoModifier, inWindow);
    EXPECT_EQ(window.FileIndex, e);
    EXPECT_EQ(window.FileName, folder.File("e.paa"));
    EXPECT_TRUE(window.Loaded);
    EXPECT_EQ(grid.SelectedRow(), e);

    // A single click selects without opening.
    const int a = Row(grid, "a.paa");
    QTest::mouseClick(grid.TileView->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid.TileView->visualRect(grid.Tiles->index(a)).center());
    EXPECT_EQ(grid.SelectedRow(), a);
    EXPECT_EQ(window.FileIndex, e);
}

TEST_F(GridWindowTest, TheSelectionFollowsTheMainWindowsSteps) {
    TFormGrid& grid = PressCtrlT();
    ActivateMain();
    QTest::keyClick(&window, Qt::Key_Right);
    EXPECT_EQ(window.FileIndex, 2);
    EXPECT_EQ(grid.SelectedRow(), 2);
    QTest::keyClick(&window, Qt::Key_End);
    EXPECT_EQ(grid.SelectedRow(), 4);
    QTest::keyClick(&window, Qt::Key_Right);  // wraps to the first
    EXPECT_EQ(grid.SelectedRow(), 0);
    QTest::keyClick(&window, Qt::Key_Left);
    EXPECT_EQ(grid.SelectedRow(), 4);

    // Another folder opened in the main window: the grid takes its list.
    TemporaryFolder other;
    for (const char* name : {"x.paa", "y.paa"}) WriteSolid(other.File(name), 4, 4, {1, 2, 3, 255});
    window.OpenFile(other.File("y.paa"));
    EXPECT_EQ(grid.Tiles->Files(), window.FileList);
    EXPECT_EQ(grid.SelectedRow(), window.FileIndex);
    EXPECT_EQ(grid.Tiles->index(grid.SelectedRow()).data().toString(), "y.paa");
}

TEST_F(GridWindowTest, EscClosesTheGridAndNotTheProgram) {
    TFormGrid& grid = PressCtrlT();
    QTest::keyClick(grid.TileView, Qt::Key_Escape);
    EXPECT_FALSE(grid.isVisible());
    EXPECT_TRUE(window.isVisible());

    // Hidden, it does not follow; shown again, it is where the main window is.
    ActivateMain();
    QTest::keyClick(&window, Qt::Key_Home);
    EXPECT_EQ(window.FileIndex, 0);
    TFormGrid& again = PressCtrlT();
    EXPECT_EQ(&again, &grid);
    EXPECT_EQ(again.SelectedRow(), 0);
}

TEST_F(GridWindowTest, ARowOfAnOlderListOpensNothing) {
    window.OpenListedFile(3, folder.File("a.paa"));
    window.OpenListedFile(7, folder.File("a.paa"));
    window.OpenListedFile(-1, folder.File("a.paa"));
    EXPECT_EQ(window.FileIndex, 1);
    EXPECT_EQ(window.FileName, folder.File("b.paa"));
}

TEST_F(GridWindowTest, ThumbnailsAreMadeOnlyForTheRowsOnScreen) {
    TemporaryFolder many;
    constexpr int Count = 3000;
    for (int i = 0; i < Count; ++i)
        WriteSolid(many.File("t" + std::to_string(10000 + i) + ".paa"), 2, 2, {9, 9, 9, 255});
    window.OpenFile(many.File("t10000.paa"));
    TFormGrid& grid = PressCtrlT();
    grid.resize(600, 400);
    QCoreApplication::processEvents();
    PaintAndFill(grid);

    const auto onScreen = [&] {
        int rows = 0;
        for (int row = 0; row < Count; ++row)
            rows += grid.TileView->visualRect(grid.Tiles->index(row)).intersects(grid.TileView->viewport()->rect());
        return rows;
    };
    const int first = onScreen();
    ASSERT_GT(first, 0);
    ASSERT_LT(first, 100);
    EXPECT_LE(grid.Tiles->Tally().Made, uint64_t(first));
    EXPECT_TRUE(grid.Tiles->TileOf(0));

    // The end of the list: its rows are made, the ones scrolled past are not.
    ActivateMain();
    QTest::keyClick(&window, Qt::Key_End);
    ASSERT_EQ(grid.SelectedRow(), Count - 1);
    QCoreApplication::processEvents();
    PaintAndFill(grid);
    EXPECT_TRUE(grid.Tiles->TileOf(Count - 1));
    EXPECT_LE(grid.Tiles->Tally().Made, uint64_t(first + onScreen()));
    EXPECT_FALSE(grid.Tiles->TileOf(Count / 2));  // asked for just now, not made
    int stored = 0;
    for (const auto& entry : std::filesystem::directory_iterator(home.Thumbnails() + "/normal"))
        stored += entry.is_regular_file();
    EXPECT_EQ(uint64_t(stored), grid.Tiles->Tally().Made);
}

}  // namespace
