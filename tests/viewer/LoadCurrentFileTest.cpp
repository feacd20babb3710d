// Loading the current file: the three outcomes, the status panels, caption,
// application title and the picture on show.
#include <gtest/gtest.h>

#include <QFile>
#include <filesystem>

#include "library/TextureModel.h"
#include "platform/qt/ApplicationTitle.h"
#include "platform/qt/NumberText.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TinyTextures.h"
#include "tests/support/ViewerTestSupport.h"
#include "viewer/MnForm.h"
#include "viewer/RowImageView.h"

namespace {

// Drives a real viewer window through LoadCurrentFile and reads the result back from its public
// state: the loaded flag, the panels, the titles and the picture. Each test writes small textures
// into a temporary folder, hands one to the window and compares exact texts and pixels, while
// error boxes are recorded by the shared dialog recorder instead of waiting for a user. The
// failure tests reuse the same setup for a table of bad files, in a window that has a picture on
// show and in a fresh one. Display switches are then checked to redraw the loaded texture under
// its old position and load time.
class LoadCurrentFileTest : public ::testing::Test {
protected:
    // The recorder is shared by the tests, so boxes left by an earlier one would spoil the message
    // counts here.
    void SetUp() override { Dialogs().Clear(); }

    // Loads `path` as the current file at position `index` of a list of `count` entries.
    void Load(const std::string& path, int32_t index = 0, size_t count = 1) {
        // These fields are the whole input of a load, so they are set before the call. The list
        // repeats one path, since the tests look at just its length: index 2 of 5 entries reads as
        // "3/5".
        window.FileName = path;
        window.FileIndex = index;
        window.FileList.assign(count, path);
        window.LoadCurrentFile();
    }

    QString TimingsText() const {
        // Built from the durations the window itself stored, so the exact comparison holds however
        // fast the machine is.
        return QFile::decodeName(window.FileName.c_str()) + " (Loaded in " + GeneralNumberText(window.LoadTime) +
               " ms, Rendered in " + GeneralNumberText(window.RenderTime) + " ms, Total " +
               GeneralNumberText(window.RenderTime + window.LoadTime) + " ms)";
    }

    // Declared before the window, so the folder is destroyed after it and the files outlast their
    // user.
    TemporaryFolder folder;
    TRuvOruraz window;
};

TEST_F(LoadCurrentFileTest, GoodFileSetsPanelsCaptionTitleAndPicture) {
    const std::string path = folder.File("rock.paa");
    // 2 x 2: opaque blue-ish, half transparent, fully transparent, opaque red.
    WriteArgb8888(path, 2, 2, {10, 20, 30, 255, 200, 200, 200, 128, 1, 2, 3, 0, 0, 0, 250, 255});
    Load(path, 2, 5);

    EXPECT_TRUE(window.Loaded);
    EXPECT_EQ(window.Zoom, 1.0);
    EXPECT_TRUE(Dialogs().Messages.empty());
    // The blank at the end separates the format from a note on switched-off channels, and stays
    // when there is no such note.
    EXPECT_EQ(window.PanelText(0), "2x2 A8R8G8B8 ");
    EXPECT_EQ(window.PanelText(1), "3/5");
    EXPECT_EQ(window.PanelText(2), TimingsText());
    EXPECT_TRUE(window.PanelText(2).startsWith(QString::fromStdString(path) + " (Loaded in "));
    EXPECT_EQ(window.windowTitle(), "Vorel RuvOruraz [rock.paa]");
    EXPECT_EQ(ApplicationTitle(), "Vorel RuvOruraz [rock.paa]");
    // A picture of another size ends the test here, before single pixels are asked for.
    ASSERT_EQ(window.Img->size(), QSize(2, 2));
    ASSERT_EQ(window.RgbRows.size(), 2u);
    // Bytes are compared in the stored order of blue, green, red.
    EXPECT_EQ(ShownPixel(window, 0, 0), (std::array<uint8_t, 3>{10, 20, 30}));
    // Blended over white: (200 * 128 + 255 * 127) / 255 is about 227.4, shown as 227. With alpha
    // 0, the pixel below it in this test is plain white.
    EXPECT_EQ(ShownPixel(window, 1, 0), (std::array<uint8_t, 3>{227, 227, 227}));
    EXPECT_EQ(ShownPixel(window, 0, 1), (std::array<uint8_t, 3>{255, 255, 255}));
    EXPECT_EQ(ShownPixel(window, 1, 1), (std::array<uint8_t, 3>{0, 0, 250}));
}

TEST_F(LoadCurrentFileTest, DurationsAreNeverNegativeAndTotalIsTheirSum) {
    const std::string path = folder.File("a.paa");
    WriteSolidDxt1(path, 256, 128);
    Load(path);
    EXPECT_GE(window.LoadTime, 0.0);
    EXPECT_GE(window.RenderTime, 0.0);
    // Adds the two in the other order than TimingsText does, which gives the same double and so
    // the same text.
    const QString total = " ms, Total " + GeneralNumberText(window.LoadTime + window.RenderTime) + " ms)";
    EXPECT_TRUE(window.PanelText(2).endsWith(total)) << window.PanelText(2).toStdString();
    EXPECT_EQ(window.PanelText(0), "256x128 DXT1 ");
}

// One way for a load to fail: make puts the bad file or folder in place and returns its path
// through the reference, and the texts are what the window must then say.
struct FailureCase {
    const char* name;
    void (*make)(const TemporaryFolder&, std::string& path);
    const char* messagePrefix;
    const char* panelWord;
    const char* reason;  // after the path, when the model knows one
};

// Two kinds of failure: a path that cannot be opened as a file is a wrong format with no reason
// given, while a file that opens but yields no level is an opening error that ends in ": no
// level".
const FailureCase FailureCases[] = {
    {"FolderCannotBeOpened",
     [](const TemporaryFolder& f, std::string& path) {
         path = f.File("folder.paa");
         std::filesystem::create_directory(path);
     },
     "Wrong format :", "Wrong Format", ""},
    {"MissingFolderCannotBeCreated", [](const TemporaryFolder& f, std::string& path) { path = f.File("none/x.paa"); },
     "Wrong format :", "Wrong Format", ""},
    {"TruncatedFileHasNoLevel",
     [](const TemporaryFolder& f, std::string& path) {
         path = f.File("short.paa");
         WriteTruncatedTexture(path);
     },
     "Error on opening :", "Error on Opening", ": no level"},
    {"LevelTooSmall",
     [](const TemporaryFolder& f, std::string& path) {
         path = f.File("onepixel.paa");
         // A single pixel is a complete file, yet it counts as having no level, just like the
         // truncated one.
         WriteArgb8888(path, 1, 1, {1, 2, 3, 4});
     },
     "Error on opening :", "Error on Opening", ": no level"},
};

// Takes the parameter through WithParamInterface because the fixture already derives from Test;
// TestWithParam would bring in a second Test base.
class LoadFailureTest : public LoadCurrentFileTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LoadFailureTest, ShowsBoxThenWordAndClearsThePicture) {
    const std::string good = folder.File("good.paa");
    WriteCoordinateTexture(good, 4, 2);
    Load(good, 0, 3);
    // Changes the zoom after the good load, so that a failing load that reset it would be noticed
    // below.
    window.SizeIn1Click();
    const double zoomBefore = window.Zoom;
    ASSERT_FALSE(window.Img->Picture().isNull());

    std::string bad;
    GetParam().make(folder, bad);
    Load(bad, 1, 3);

    ASSERT_EQ(Dialogs().Messages.size(), 1u);
    const RecordedMessage& box = Dialogs().Messages.front();
    EXPECT_EQ(box.kind, MessageBoxKind::Error);
    EXPECT_EQ(box.title, "Error");
    EXPECT_EQ(box.text, GetParam().messagePrefix + QString::fromStdString(bad) + GetParam().reason);
    // The failure word takes the place of the position, which would have been "2/3".
    EXPECT_EQ(window.PanelText(1), GetParam().panelWord);
    EXPECT_EQ(window.PanelText(0), "");
    EXPECT_EQ(window.PanelText(2), "");
    EXPECT_FALSE(window.Loaded);
    EXPECT_TRUE(window.RgbRows.empty());
    EXPECT_EQ(window.windowTitle(), "Vorel RuvOruraz");
    EXPECT_EQ(ApplicationTitle(), "Vorel RuvOruraz");
    EXPECT_EQ(window.Zoom, zoomBefore);
    EXPECT_TRUE(window.Img->Picture().isNull());
    EXPECT_EQ(window.Img->size(), QSize(105, 105));
    // The model is asked for a level only if it still has something shown; then that must be no
    // level at all.
    if (window.Model->HasShown()) {
        EXPECT_EQ(window.Model->LevelOnShow(0), nullptr);
    }

    // Nothing that needs a texture runs now, and the next good file loads.
    window.SizeIn1Click();
    EXPECT_EQ(window.Zoom, zoomBefore);
    // Forgets the expected error box, so that the check after the reload sees just what the reload
    // reports.
    Dialogs().Clear();
    Load(good, 0, 3);
    EXPECT_TRUE(window.Loaded);
    EXPECT_TRUE(Dialogs().Messages.empty());
    EXPECT_EQ(window.PanelText(1), "1/3");
}

// Without a good load before it, a failure must report the same, and a repeated failure must bring
// up its own box again.
TEST_P(LoadFailureTest, FailsTheSameWayAsTheFirstLoad) {
    std::string bad;
    GetParam().make(folder, bad);
    Load(bad);
    Load(bad);
    ASSERT_EQ(Dialogs().Messages.size(), 2u);
    EXPECT_EQ(Dialogs().Messages[0].text, Dialogs().Messages[1].text);
    EXPECT_EQ(window.PanelText(1), GetParam().panelWord);
    EXPECT_TRUE(window.Img->Picture().isNull());
    EXPECT_EQ(window.Img->size(), QSize(105, 105));
}

INSTANTIATE_TEST_SUITE_P(Failures, LoadFailureTest, ::testing::ValuesIn(FailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The position is the index plus one over the list's length, with no look at the entries: index 0
// gives "1/0" for an empty list and "1/7" for seven entries that all name another file.
TEST_F(LoadCurrentFileTest, PositionCountsTheListWhateverItHolds) {
    const std::string path = folder.File("a.paa");
    WriteSolidDxt1(path, 4, 4);
    window.FileName = path;
    window.FileIndex = 0;
    window.FileList.clear();
    window.LoadCurrentFile();
    EXPECT_EQ(window.PanelText(1), "1/0");

    window.FileList.assign(7, folder.File("other.paa"));
    window.LoadCurrentFile();
    EXPECT_EQ(window.PanelText(1), "1/7");
}

TEST_F(LoadCurrentFileTest, EmptyFileNameIsReportedAsWrongFormat) {
    window.FileName.clear();
    window.LoadCurrentFile();
    ASSERT_EQ(Dialogs().Messages.size(), 1u);
    // The prefix stands alone because there is no path to put after it.
    EXPECT_EQ(Dialogs().Messages[0].text, "Wrong format :");
    EXPECT_EQ(window.PanelText(1), "Wrong Format");
}

TEST_F(LoadCurrentFileTest, DisplayFlagRedrawsPanelsZeroAndTwoOnly) {
    const std::string path = folder.File("a.paa");
    // The first two pixels share a colour and differ in alpha, 0 against 255, which tells the
    // effects of the two switches apart.
    WriteArgb8888(path, 2, 2, {10, 20, 30, 0, 10, 20, 30, 255, 0, 0, 0, 255, 0, 0, 0, 255});
    Load(path, 3, 9);
    const double loadTime = window.LoadTime;

    window.ShowRGB1Click();
    EXPECT_FALSE(window.ShowRGB);
    EXPECT_FALSE(window.ShowRGB1->isChecked());
    EXPECT_EQ(window.PanelText(0), "2x2 A8R8G8B8 (Draw:  RGB= off)");
    EXPECT_EQ(window.PanelText(1), "4/9");
    // A redraw does not read the file again, so the load time stays. The render time may change,
    // which is why the timings text is built afresh.
    EXPECT_EQ(window.LoadTime, loadTime);
    EXPECT_EQ(window.PanelText(2), TimingsText());
    EXPECT_EQ(window.windowTitle(), "Vorel RuvOruraz [a.paa]");
    // Without colour the pixels count as black, but alpha still applies: the transparent one shows
    // the white behind it and the opaque one turns black.
    EXPECT_EQ(ShownPixel(window, 0, 0), (std::array<uint8_t, 3>{255, 255, 255}));
    EXPECT_EQ(ShownPixel(window, 1, 0), (std::array<uint8_t, 3>{0, 0, 0}));

    window.ShowAlpha1Click();
    EXPECT_EQ(window.PanelText(0), "2x2 A8R8G8B8 (Draw:  Alpha= off RGB= off)");
    // With alpha ignored too, the transparent pixel is drawn as opaque black.
    EXPECT_EQ(ShownPixel(window, 0, 0), (std::array<uint8_t, 3>{0, 0, 0}));
}

TEST_F(LoadCurrentFileTest, PaletteTextureNamesItsSizeAndTheSwitchedOffChannels) {
    const std::string path = folder.File("p.pac");
    WritePaletteTexture(path, 256, 4, 4);
    // Switched off before anything is loaded: the flag belongs to the window and must carry over
    // into the next load.
    window.ShowRGB1Click();
    Load(path);
    ASSERT_TRUE(window.Loaded);
    EXPECT_EQ(window.PanelText(0), "4x4 Palette (256 colors) (Draw:  RGB= off)");
}

}  // namespace
