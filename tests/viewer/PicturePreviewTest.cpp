// Pictures through the real window: opened, they show the texture they will
// make (the encoder's file decoded back by the codec, every level), step
// through the pictures of their folder, and key 1 writes that texture as
// NAME.paa, asking before it replaces a file. A large picture shows a quick
// encoding first, marked in panel 0, until the final one takes its place.
// The window's thread never waits for any of it: the step returns while the
// encoding is held, the picture shows when it arrives, a picture left before
// then never does, and key 1's file is written on the file writer's thread.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QTableWidget>
#include <sys/stat.h>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "codec/TextureFromBytes.h"
#include "codec/unTextureLoader.h"
#include "encoder/TextureEncoder.h"
#include "library/PictureAsTexture.h"
#include "tests/support/Gate.h"
#include "tests/support/PatternPicture.h"
#include "tests/support/TinyTextures.h"
#include "platform/qt/WindowTitle.h"
#include "tests/viewer/ExportTestSupport.h"
#include "viewer/FileWrites.h"
#include "viewer/PicturePreviews.h"
#include "viewer/PropertiesForm.h"
#include "viewer/RowImageView.h"

namespace {

using Bytes = std::vector<uint8_t>;

using ruvo_test::PatternPicture;

// Written by Qt as a paint program would: 8-bit RGBA PNG.
void WritePng(const std::string& path, const BgraPicture& picture) {
    QImage image(picture.Width, picture.Height, QImage::Format_ARGB32);
    for (int32_t y = 0; y < picture.Height; ++y)
        for (int32_t x = 0; x < picture.Width; ++x) {
            // The picture holds blue, green, red, alpha, while qRgba takes red first, hence the
            // indices 2, 1, 0, 3.
            const uint8_t* p = picture.At(x, y);
            image.setPixel(x, y, qRgba(p[2], p[1], p[0], p[3]));
        }
    // An ASSERT returns from this helper alone; the calling test goes on with the failure
    // recorded.
    ASSERT_TRUE(image.save(QString::fromStdString(path), "PNG"));
}

void WriteTga(const std::string& path, const BgraPicture& picture) { WriteBytes(path, ruvo_test::TgaFileOf(picture)); }

// The reference for what the window should show or save: the encoder called directly, with the
// options used for pictures at that quality. It checks with EXPECT because ASSERT cannot be used
// in a function that returns a value.
Bytes Encoded(const BgraPicture& picture, EncodeQuality quality) {
    EncodedTexture texture;
    EXPECT_EQ(EncodeTexture(picture, PictureEncodeOptions(quality), texture), EncodeStatus::Encoded);
    return texture.Bytes;
}

// Decodes one level of an encoded file to four bytes a pixel, so 16 x 8 gives 512 bytes. The
// file's own level table supplies the buffer size, and index must name a level in it.
Bytes DecodedLevel(const Bytes& file, int32_t index) {
    TextureLevels levels;
    EXPECT_TRUE(ReadTextureLevels(file.data(), file.size(), levels));
    const auto& size = levels.Levels[index];
    Bytes pixels(size_t(size.Width) * size.Height * 4);
    EXPECT_EQ(DecodeTextureLevel(file.data(), file.size(), index, pixels.data(), pixels.size()),
              TextureDecode::Decoded);
    return pixels;
}

// The level on show, as the window holds it.
Bytes ShownLevelBytes(const TRuvOruraz& window) {
    const unMipmap* level = window.ShownLevel();
    // With no level on show the result is empty, so a comparison fails cleanly instead of reading
    // through a null pointer.
    if (!level) return {};
    return Bytes(level->Data.get(), level->Data.get() + size_t(level->Width) * level->Height * 4);
}

// Gives the panel texts as std::string, which is what the paths and expected texts in these tests
// are made of.
class PicturePreviewTest : public ShownWindowTest {
protected:
    std::string Panel(int panel) const { return window.PanelText(panel).toStdString(); }
};

TEST_F(PicturePreviewTest, APictureFromTheOpenDialogShowsItsTextureWithEveryLevel) {
    // The last argument of PatternPicture decides the format seen in the panels: false leads to
    // DXT5 here, true to DXT1.
    const BgraPicture picture = PatternPicture(16, 8, 3, false);
    const std::string path = folder.File("leaf.png");
    WritePng(path, picture);
    const Bytes file = Encoded(picture, EncodeQuality::Final);

    // The answer has to be queued before the key, because the open dialog is answered while the
    // key is being handled.
    Dialogs().FileAnswers.push_back(QString::fromStdString(path));
    Press(Qt::Key_O, Qt::ControlModifier);
    // The encoding runs off the window's thread, so the picture is not there yet when the key
    // returns.
    ASSERT_TRUE(AwaitPicture(window));

    ASSERT_TRUE(window.Loaded);
    EXPECT_TRUE(Dialogs().Messages.empty());
    EXPECT_EQ(Panel(0), "16x8 PNG as DXT5 ");
    EXPECT_EQ(Panel(1), "1/1");
    EXPECT_EQ(ShownLevelBytes(window), DecodedLevel(file, 0));
    EXPECT_TRUE(window.inPaa1->isEnabled());

    // The encoded chain: 16x8 and 8x4.
    Press(Qt::Key_PageDown);
    EXPECT_EQ(Panel(0), "8x4 PNG as DXT5 (level 1 of 2)");
    EXPECT_EQ(ShownLevelBytes(window), DecodedLevel(file, 1));
    Press(Qt::Key_PageDown);
    // 8x4 is the last level of this chain, so a second PageDown stays on it.
    EXPECT_EQ(window.LevelShown, 1);
    Press(Qt::Key_PageUp);
    EXPECT_EQ(ShownLevelBytes(window), DecodedLevel(file, 0));

    // Channels and the readout work on it as on a texture.
    Press(Qt::Key_R);
    EXPECT_EQ(Panel(0), "16x8 PNG as DXT5 (Red channel)");
    // The same key switches the channel view off again.
    Press(Qt::Key_R);
    window.PointAt(QPointF(2.5, 1.5));
    const Bytes top = DecodedLevel(file, 0);
    // Point (2.5, 1.5) lies in pixel (2, 1), which starts at byte (1 * 16 + 2) * 4 = 72 of a level
    // 16 pixels wide.
    const uint8_t* p = &top[(1 * 16 + 2) * 4];
    EXPECT_EQ(Panel(3), "(2, 1) B=" + std::to_string(p[0]) + " G=" + std::to_string(p[1]) +
                            " R=" + std::to_string(p[2]) + " A=" + std::to_string(p[3]));
}

// The folder also holds a texture and a text file, which must not count: the positions run over
// the two pictures, "1/2" and "2/2".
TEST_F(PicturePreviewTest, RightAndLeftStepThroughThePicturesOfTheFolderOnly) {
    const BgraPicture opaque = PatternPicture(8, 8, 1, true);
    WritePng(folder.File("a.png"), PatternPicture(8, 8, 5, false));
    WriteTga(folder.File("b.tga"), opaque);
    WriteArgb8888(folder.File("c.paa"), 4, 4, PatternLevel(4, 4));
    WriteBytes(folder.File("d.txt"), Bytes(40, 1));
    window.OpenFile(folder.File("a.png"));
    ASSERT_TRUE(AwaitPicture(window));
    ASSERT_TRUE(window.Loaded);
    EXPECT_EQ(Panel(1), "1/2");

    Press(Qt::Key_Right);
    ASSERT_TRUE(AwaitPicture(window));
    EXPECT_EQ(window.FileName, folder.File("b.tga"));
    EXPECT_EQ(Panel(0), "8x8 TGA as DXT1 ");
    EXPECT_EQ(Panel(1), "2/2");
    EXPECT_EQ(ShownLevelBytes(window), DecodedLevel(Encoded(opaque, EncodeQuality::Final), 0));

    // Stepping wraps around: Right from the last picture leads to the first, and Left from the
    // first back to the last.
    Press(Qt::Key_Right);
    ASSERT_TRUE(AwaitPicture(window));
    EXPECT_EQ(window.FileName, folder.File("a.png"));
    Press(Qt::Key_Left);
    ASSERT_TRUE(AwaitPicture(window));
    EXPECT_EQ(window.FileName, folder.File("b.tga"));
    EXPECT_TRUE(Dialogs().Messages.empty());

    // Back to a texture: its own list, and nothing to save as PAA.
    window.OpenFile(folder.File("c.paa"));
    // A texture is loaded by the time OpenFile returns, so there is nothing to wait for.
    ASSERT_TRUE(window.Loaded);
    EXPECT_EQ(Panel(1), "1/1");
    EXPECT_EQ(Panel(0), "4x4 A8R8G8B8 ");
    EXPECT_FALSE(window.inPaa1->isEnabled());
}

TEST_F(PicturePreviewTest, KeyOneWritesTheEncodersFinalFileBesideThePicture) {
    const BgraPicture picture = PatternPicture(32, 32, 7, true);
    WritePng(folder.File("wall.png"), picture);
    Open(folder.File("wall.png"));

    Press(Qt::Key_1);
    ASSERT_TRUE(AwaitWrites(window));

    const std::string target = folder.File("wall.paa");
    EXPECT_EQ(StatusText(), "to PAA:Saved as " + target);
    // Compared byte by byte with a direct call of the encoder, so the saved file is the same
    // texture that the preview decodes.
    EXPECT_EQ(ReadBytes(target), Encoded(picture, EncodeQuality::Final));
    EXPECT_TRUE(Dialogs().Questions.empty());
    // The full listing also shows that the write leaves no temporary file behind.
    EXPECT_EQ(FolderNames(folder.Path()), (std::vector<std::string>{"wall.paa", "wall.png"}));
}

// One answer to the question whether the file may be replaced.
struct ReplaceCase {
    const char* name;
    bool yes;
};

class ReplaceQuestionTest : public PicturePreviewTest, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(ReplaceQuestionTest, AnExistingTextureIsReplacedOnlyOnYes) {
    const BgraPicture picture = PatternPicture(16, 16, 2, false);
    WritePng(folder.File("x.png"), picture);
    const std::string target = folder.File("x.paa");
    const Bytes older(300, 0x5A);
    WriteBytes(target, older);
    Open(folder.File("x.png"));
    // Kept because a refusal must leave the status line as it was.
    const std::string before = StatusText();
    Dialogs().YesNoAnswers.push_back(GetParam().yes);

    Press(Qt::Key_1);
    ASSERT_TRUE(AwaitWrites(window));

    // Stops here if nothing was asked, since the next line reads the first question.
    ASSERT_EQ(Dialogs().Questions.size(), 1u);
    EXPECT_EQ(Dialogs().Questions[0].second.toStdString(), target + " exists. Replace it?");
    if (GetParam().yes) {
        EXPECT_EQ(ReadBytes(target), Encoded(picture, EncodeQuality::Final));
        EXPECT_EQ(StatusText(), "to PAA:Overwrited as " + target);
    } else {
        // After No the older bytes are untouched, and no report is made, neither of success nor of
        // failure.
        EXPECT_EQ(ReadBytes(target), older);
        EXPECT_EQ(StatusText(), before);
    }
    EXPECT_EQ(FolderNames(folder.Path()), (std::vector<std::string>{"x.paa", "x.png"}));
}

INSTANTIATE_TEST_SUITE_P(Answers, ReplaceQuestionTest, ::testing::Values(ReplaceCase{"Yes", true}, ReplaceCase{"No", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PicturePreviewTest, AFailedSaveSaysWhyAndLeavesTheFileAsItWas) {
    WritePng(folder.File("x.png"), PatternPicture(8, 8, 2, true));
    const std::string target = folder.File("x.paa");
    const Bytes older(64, 0x11);
    WriteBytes(target, older);
    ::chmod(target.c_str(), 0444);
    Open(folder.File("x.png"));
    // Agrees to the replacement, so that what stops the save is the read-only target and not a
    // refusal.
    Dialogs().YesNoAnswers.push_back(true);

    Press(Qt::Key_1);
    ASSERT_TRUE(AwaitWrites(window));

    EXPECT_EQ(StatusText(), "to PAA:Can`t open file " + target + ": Read-only file");
    // The old content survives whole, and the listing below shows no half-written file beside it.
    EXPECT_EQ(ReadBytes(target), older);
    EXPECT_EQ(FolderNames(folder.Path()), (std::vector<std::string>{"x.paa", "x.png"}));
}

// Covers both states without a picture, first an empty window and then a texture. In each the
// action is disabled and the key neither asks nor writes.
TEST_F(PicturePreviewTest, KeyOneDoesNothingWithATextureOrNothingOnShow) {
    EXPECT_FALSE(window.inPaa1->isEnabled());
    Press(Qt::Key_1);
    WriteArgb8888(folder.File("t.paa"), 4, 4, PatternLevel(4, 4));
    Open(folder.File("t.paa"));
    EXPECT_FALSE(window.inPaa1->isEnabled());
    Press(Qt::Key_1);
    EXPECT_EQ(FolderNames(folder.Path()), (std::vector<std::string>{"t.paa"}));
    EXPECT_TRUE(Dialogs().Questions.empty());
}

// A picture that cannot become a texture, with the reason that must end the error text. Empty
// bytes stand for a sound PNG of 12 x 8 pixels, written by the test itself.
struct BadPictureCase {
    const char* name;
    const char* file;
    Bytes bytes;
    const char* problem;
};

class BadPictureTest : public PicturePreviewTest, public ::testing::WithParamInterface<BadPictureCase> {};

TEST_P(BadPictureTest, ShowsTheErrorWithItsReasonAndNothingToSave) {
    const std::string path = folder.File(GetParam().file);
    if (GetParam().bytes.empty()) WritePng(path, PatternPicture(12, 8, 0, true));
    else WriteBytes(path, GetParam().bytes);

    window.OpenFile(path);
    ASSERT_TRUE(AwaitPicture(window));

    EXPECT_FALSE(window.Loaded);
    ASSERT_EQ(Dialogs().Messages.size(), 1u);
    EXPECT_EQ(Dialogs().Messages[0].title, "Error");
    // The same wording as for a texture that fails to open: prefix, path, then the reason.
    EXPECT_EQ(Dialogs().Messages[0].text.toStdString(), "Error on opening :" + path + ": " + GetParam().problem);
    EXPECT_EQ(Panel(1), "Error on Opening");
    EXPECT_FALSE(window.inPaa1->isEnabled());
}

// The first picture is readable but 12 is no power of two; the second ends after twelve bytes, so
// its reading fails before any size can be judged.
const BadPictureCase BadPictureCases[] = {
    {"SidesNotPowersOfTwo", "odd.png", {}, "12x8 is not a power of two on each side"},
    {"CutShortPng", "cut.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13}, "damaged PNG picture: cut short"},
};

INSTANTIATE_TEST_SUITE_P(Pictures, BadPictureTest, ::testing::ValuesIn(BadPictureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The encodings of "held.png" wait at a gate until the test lets them go;
// every other picture's go straight on.
class HeldPictureTest : public PicturePreviewTest {
protected:
    void SetUp() override {
        // The base comes first, because the next line already needs the window's picture worker.
        PicturePreviewTest::SetUp();
        // The hook holds its own shared pointers, so the gates stay alive for as long as the
        // worker may still call it.
        window.Pictures->Worker().SetBeforeEncoding(
            [entered = entered, released = released](const std::string& path, EncodeQuality) {
                // The length is checked first: for a shorter path, size() - 8 would wrap around to
                // a huge unsigned position and compare would throw.
                if (path.size() < 8 || path.compare(path.size() - 8, 8, "held.png") != 0) return;
                // Tells the test that the worker has arrived before blocking it, so the test can
                // look at the window at a known moment.
                entered->Open();
                released->Wait();
            });
    }

    std::shared_ptr<Gate> entered = std::make_shared<Gate>();
    std::shared_ptr<Gate> released = std::make_shared<Gate>();
    // Declared last and so destroyed first, and ahead of the base's window: a test that ends early
    // still lets the waiting worker go before the window is torn down.
    OpenGateOnExit letGo{released};
};

TEST_F(HeldPictureTest, TheStepReturnsNamingThePictureAndShowsItWhenItArrives) {
    WritePng(folder.File("a.png"), PatternPicture(8, 8, 3, true));
    const BgraPicture held = PatternPicture(16, 16, 8, false);
    const std::string path = folder.File("held.png");
    WritePng(path, held);
    Open(folder.File("a.png"));

    Press(Qt::Key_Right);
    // From here the encoding is known to be under way and stuck, so the state checked below cannot
    // change by chance.
    entered->Wait();

    // Nothing of a.png stays; the caption, position and status name held.png.
    EXPECT_EQ(window.FileName, path);
    EXPECT_TRUE(window.PicturePending);
    EXPECT_FALSE(window.Loaded);
    EXPECT_TRUE(window.Img->Picture().isNull());
    EXPECT_EQ(window.ShownLevel(), nullptr);
    EXPECT_EQ(LiteralWindowTitle(window).toStdString(), "Vorel RuvOruraz [held.png]");
    EXPECT_EQ(Panel(0), "");
    EXPECT_EQ(Panel(1), "2/2");
    EXPECT_EQ(Panel(2), path + " (Loading...)");
    EXPECT_FALSE(window.inPaa1->isEnabled());
    // Keys answer meanwhile: Properties says what is known, key 1 has nothing to write.
    Press(Qt::Key_I, Qt::ControlModifier);
    ASSERT_TRUE(window.FormProperties);
    // Refers to the form opened while loading; the checks at the end read the same form, so it
    // must follow the picture's arrival without being reopened.
    const TFormProperties& properties = *window.FormProperties;
    EXPECT_TRUE(properties.isVisible());
    EXPECT_EQ(properties.PathText->text().toStdString(), path);
    EXPECT_EQ(properties.StatusText->text(), "Loading");
    EXPECT_EQ(properties.LevelTable->rowCount(), 0);
    Press(Qt::Key_1);
    Press(Qt::Key_PageDown);
    EXPECT_FALSE(window.Loaded);
    EXPECT_TRUE(Dialogs().Messages.empty());

    released->Open();
    ASSERT_TRUE(AwaitPicture(window));

    const Bytes file = Encoded(held, EncodeQuality::Final);
    ASSERT_TRUE(window.Loaded);
    EXPECT_EQ(window.LevelShown, 0);
    EXPECT_EQ(ShownLevelBytes(window), DecodedLevel(file, 0));
    EXPECT_EQ(window.Img->PictureSize(), QSize(16, 16));
    EXPECT_EQ(LiteralWindowTitle(window).toStdString(), "Vorel RuvOruraz [held.png]");
    EXPECT_EQ(Panel(0), "16x16 PNG as DXT5 ");
    EXPECT_EQ(Panel(1), "2/2");
    // Finding the path and prefix at position 0 means the text starts with them; the measured
    // times after them vary.
    EXPECT_EQ(Panel(2).rfind(path + " (Loaded in ", 0), 0u) << Panel(2);
    EXPECT_TRUE(window.inPaa1->isEnabled());
    EXPECT_TRUE(Dialogs().Messages.empty());
    EXPECT_EQ(properties.StatusText->text(), "Shown");
    // Three levels: 16 x 16, 8 x 8 and 4 x 4.
    EXPECT_EQ(properties.LevelTable->rowCount(), 3);
    // Key 1 was pressed while the picture was loading; that press must not be remembered and write
    // held.paa after the arrival.
    EXPECT_EQ(FolderNames(folder.Path()), (std::vector<std::string>{"a.png", "held.png"}));
}

// What is opened in place of the held picture: another picture, which goes through the encoder
// too, or a texture, which does not.
struct LeftCase {
    const char* name;
    const char* next;  // opened while held.png is held
};

class LeftPictureTest : public HeldPictureTest, public ::testing::WithParamInterface<LeftCase> {};

TEST_P(LeftPictureTest, APictureLeftBeforeItArrivesNeverShows) {
    WritePng(folder.File("held.png"), PatternPicture(16, 16, 1, true));
    const BgraPicture other = PatternPicture(8, 8, 6, false);
    WritePng(folder.File("other.png"), other);
    WriteArgb8888(folder.File("texture.paa"), 4, 4, PatternLevel(4, 4));
    window.OpenFile(folder.File("held.png"));
    // Makes sure held.png is already being encoded, so that leaving it meets work in progress and
    // not a request still waiting.
    entered->Wait();
    const std::string next = folder.File(GetParam().next);

    window.OpenFile(next);
    // Opened after the next file has been chosen, so held.png's encoding finishes as that of a
    // picture already left.
    released->Open();
    ASSERT_TRUE(AwaitPicture(window));
    // held.png's work is dropped; whatever word of it was on its way is
    // taken in before the window is looked at.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Pictures->Worker().Dropped() >= 1; }, 60000));
    QCoreApplication::processEvents();

    ASSERT_TRUE(window.Loaded);
    EXPECT_EQ(window.FileName, next);
    EXPECT_TRUE(Dialogs().Messages.empty());
    // Tells the two cases apart: a picture is compared with its decoded encoding, the texture with
    // the pixels that were written into it.
    if (window.PictureOnShow) {
        EXPECT_EQ(Panel(0), "8x8 PNG as DXT5 ");
        EXPECT_EQ(ShownLevelBytes(window), DecodedLevel(Encoded(other, EncodeQuality::Final), 0));
    } else {
        EXPECT_EQ(Panel(0), "4x4 A8R8G8B8 ");
        EXPECT_EQ(ShownLevelBytes(window), PatternLevel(4, 4));
    }
}

INSTANTIATE_TEST_SUITE_P(Next, LeftPictureTest,
                         ::testing::Values(LeftCase{"ForAnotherPicture", "other.png"},
                                           LeftCase{"ForATexture", "texture.paa"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HeldPictureTest, AnUnreadablePictureIsReportedWhenItsReadingEnds) {
    const std::string path = folder.File("cut.png");
    WriteBytes(path, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13});

    window.OpenFile(path);
    // The gate does not hold this name, yet OpenFile returns with the picture pending and no box
    // up: the failure is reported once the window takes in the worker's result.
    EXPECT_TRUE(window.PicturePending);
    EXPECT_TRUE(Dialogs().Messages.empty());
    EXPECT_EQ(Panel(1), "1/1");

    ASSERT_TRUE(AwaitPicture(window));
    EXPECT_FALSE(window.Loaded);
    ASSERT_EQ(Dialogs().Messages.size(), 1u);
    EXPECT_EQ(Dialogs().Messages[0].text.toStdString(),
              "Error on opening :" + path + ": damaged PNG picture: cut short");
    // The position "1/1" shown while waiting gives way to the failure word.
    EXPECT_EQ(Panel(1), "Error on Opening");
    EXPECT_EQ(Panel(2), "");
    EXPECT_EQ(LiteralWindowTitle(window).toStdString(), "Vorel RuvOruraz");
}

TEST_F(PicturePreviewTest, KeyOneWritesOnTheFileWritersThreadAndReportsOnceWritten) {
    const BgraPicture picture = PatternPicture(32, 32, 7, true);
    WritePng(folder.File("wall.png"), picture);
    Open(folder.File("wall.png"));
    const auto entered = std::make_shared<Gate>();
    const auto released = std::make_shared<Gate>();
    // Opens the gate on an early return as well, so a failed check does not leave the writer
    // blocked.
    OpenGateOnExit letGo{released};
    // Written on one thread and read on the other, hence atomic; shared, so the hook can still use
    // it after the test body has ended.
    auto writer = std::make_shared<std::atomic<std::thread::id>>();
    window.Writes->Worker().SetBeforeWrite([entered, released, writer](const std::string&) {
        *writer = std::this_thread::get_id();
        entered->Open();
        released->Wait();
    });
    const std::string before = StatusText();

    Press(Qt::Key_1);
    // Returns once the writer stands in the hook, just before the file is written.
    entered->Wait();

    // The key has returned with the write held: nothing written, nothing said.
    const std::string target = folder.File("wall.paa");
    EXPECT_EQ(window.Writes->Outstanding(), 1u);
    EXPECT_EQ(StatusText(), before);
    EXPECT_EQ(FolderNames(folder.Path()), (std::vector<std::string>{"wall.png"}));
    // The hook stores its thread before it opens the gate, so the value is set by now.
    EXPECT_NE(writer->load(), std::this_thread::get_id());

    released->Open();
    ASSERT_TRUE(AwaitWrites(window));
    EXPECT_EQ(StatusText(), "to PAA:Saved as " + target);
    EXPECT_EQ(ReadBytes(target), Encoded(picture, EncodeQuality::Final));
    EXPECT_EQ(FolderNames(folder.Path()), (std::vector<std::string>{"wall.paa", "wall.png"}));
}

// Every picture counts as large here, so the quick encoding shows first.
class QuickPreviewTest : public ::testing::Test {
protected:
    // The variable surrounds the construction of the window, so the window has to be made here and
    // not as a plain member; it is removed at once so that later windows are not affected.
    void SetUp() override {
        Dialogs().Clear();
        ::setenv("RUVO_QUICK_PREVIEW_PIXELS", "0", 1);
        window = std::make_unique<TRuvOruraz>();
        ::unsetenv("RUVO_QUICK_PREVIEW_PIXELS");
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // The final encoding waits until the test lets it go.
        window->Pictures->Worker().SetBeforeEncoding([gate = finalGate](const std::string&, EncodeQuality quality) {
            // Quick encodings pass, so a test can look at the preview for as long as it needs.
            if (quality == EncodeQuality::Final) gate->Wait();
        });
    }
    void TearDown() override {
        // The gate comes first: a worker still held at it could not finish while the window is
        // being destroyed.
        finalGate->Open();
        window.reset();
    }
    std::string Panel(int panel) const { return window->PanelText(panel).toStdString(); }

    std::shared_ptr<Gate> finalGate = std::make_shared<Gate>();
    TemporaryFolder folder;
    std::unique_ptr<TRuvOruraz> window;
};

TEST_F(QuickPreviewTest, TheQuickEncodingIsMarkedUntilTheFinalOneReplacesItWhereItStands) {
    const BgraPicture picture = PatternPicture(32, 16, 4, false);
    WritePng(folder.File("big.png"), picture);
    window->OpenFile(folder.File("big.png"));
    ASSERT_TRUE(AwaitPicture(*window));
    ASSERT_TRUE(window->Loaded);
    EXPECT_EQ(Panel(0), "32x16 PNG as DXT5 (preview)");
    // The level must come from the quick encoding itself, not from an early final one.
    EXPECT_EQ(ShownLevelBytes(*window), DecodedLevel(Encoded(picture, EncodeQuality::Preview), 0));
    // The quick encoding is its top level alone.
    QTest::keyClick(window.get(), Qt::Key_PageDown);
    EXPECT_EQ(window->LevelShown, 0);
    QTest::keyClick(window.get(), Qt::Key_G);
    EXPECT_EQ(Panel(0), "32x16 PNG as DXT5 (Green channel) (preview)");

    finalGate->Open();
    ASSERT_TRUE(window->Pictures->Worker().Await(-1, true));
    // The worker being done is not enough; the window takes the result in through its event loop.
    QCoreApplication::processEvents();

    const Bytes file = Encoded(picture, EncodeQuality::Final);
    // The replacement keeps the channel chosen on the preview and drops just the mark.
    EXPECT_EQ(Panel(0), "32x16 PNG as DXT5 (Green channel)");
    // The level's stored pixels are compared, which the channel view does not alter.
    EXPECT_EQ(ShownLevelBytes(*window), DecodedLevel(file, 0));
    QTest::keyClick(window.get(), Qt::Key_PageDown);
    // Three levels now: 32x16, 16x8 and 8x4.
    EXPECT_EQ(Panel(0), "16x8 PNG as DXT5 (Green channel) (level 1 of 3)");
    EXPECT_EQ(ShownLevelBytes(*window), DecodedLevel(file, 1));
}

TEST_F(QuickPreviewTest, KeyOneOnTheQuickEncodingWritesTheFinalOne) {
    const BgraPicture picture = PatternPicture(16, 16, 6, true);
    WritePng(folder.File("big.png"), picture);
    window->OpenFile(folder.File("big.png"));
    ASSERT_TRUE(AwaitPicture(*window));
    ASSERT_TRUE(window->Loaded);
    ASSERT_EQ(Panel(0), "16x16 PNG as DXT1 (preview)");
    // This alone does not replace the preview, since the window has yet to handle the final
    // encoding's arrival.
    finalGate->Open();

    QTest::keyClick(window.get(), Qt::Key_1);
    // Written once the final encoding has arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->PictureStage.Final; }, 60000));
    ASSERT_TRUE(AwaitWrites(*window));

    EXPECT_EQ(ReadBytes(folder.File("big.paa")), Encoded(picture, EncodeQuality::Final));
    EXPECT_EQ(Panel(0), "16x16 PNG as DXT1 ");
    EXPECT_EQ(window->PanelText(2).toStdString(), "to PAA:Saved as " + folder.File("big.paa"));
}

TEST_F(QuickPreviewTest, APictureLeftBeforeItsFinalEncodingNeverComesBack) {
    WritePng(folder.File("a.png"), PatternPicture(16, 16, 1, true));
    const BgraPicture second = PatternPicture(16, 16, 9, false);
    WritePng(folder.File("b.png"), second);
    window->OpenFile(folder.File("a.png"));
    ASSERT_TRUE(AwaitPicture(*window));
    ASSERT_EQ(Panel(0), "16x16 PNG as DXT1 (preview)");
    // Later encodings run without the hook, and opening the gate then frees the one of a.png that
    // may already be waiting there.
    window->Pictures->Worker().SetBeforeEncoding({});
    finalGate->Open();

    QTest::keyClick(window.get(), Qt::Key_Right);
    ASSERT_TRUE(AwaitPicture(*window));
    // Nothing holds b's encodings: the step itself may already have taken
    // its final stage, and then there is none left to wait for.
    window->Pictures->Worker().Await(-1, true);
    QCoreApplication::processEvents();

    EXPECT_EQ(window->FileName, folder.File("b.png"));
    // The format tells the two apart: a.png is opaque and would read DXT1.
    EXPECT_EQ(Panel(0), "16x16 PNG as DXT5 ");
    EXPECT_EQ(ShownLevelBytes(*window), DecodedLevel(Encoded(second, EncodeQuality::Final), 0));
}

TEST_F(QuickPreviewTest, KeyOneOnTheQuickEncodingAsksAtOnceAndWritesWhenTheFinalOneArrives) {
    const BgraPicture picture = PatternPicture(16, 16, 5, false);
    WritePng(folder.File("big.png"), picture);
    const std::string target = folder.File("big.paa");
    WriteBytes(target, Bytes(50, 0x33));
    window->OpenFile(folder.File("big.png"));
    ASSERT_TRUE(AwaitPicture(*window));
    ASSERT_EQ(Panel(0), "16x16 PNG as DXT5 (preview)");
    // Queued before the key, because the question comes up while the key is handled.
    Dialogs().YesNoAnswers.push_back(true);

    QTest::keyClick(window.get(), Qt::Key_1);
    // Asked at once; the final encoding is still held.
    ASSERT_EQ(Dialogs().Questions.size(), 1u);
    EXPECT_EQ(Dialogs().Questions[0].second.toStdString(), target + " exists. Replace it?");
    // The answer is Yes, but the old file stays until there is a final encoding to replace it
    // with.
    EXPECT_EQ(ReadBytes(target), Bytes(50, 0x33));
    EXPECT_FALSE(window->PictureStage.Final);

    finalGate->Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->PictureStage.Final; }, 60000));
    ASSERT_TRUE(AwaitWrites(*window));
    EXPECT_EQ(ReadBytes(target), Encoded(picture, EncodeQuality::Final));
    EXPECT_EQ(window->PanelText(2).toStdString(), "to PAA:Overwrited as " + target);
    // Still one question: the answer given on the preview holds for the later write, and the user
    // is not asked again.
    EXPECT_EQ(Dialogs().Questions.size(), 1u);
}

// A save asked for on a preview belongs to that picture: leaving it before the final encoding
// arrives cancels the save, and it does not pass to the next picture either.
TEST_F(QuickPreviewTest, KeyOneOnAPictureLeftBeforeItsFinalEncodingWritesNothing) {
    WritePng(folder.File("a.png"), PatternPicture(16, 16, 1, true));
    WritePng(folder.File("b.png"), PatternPicture(16, 16, 2, true));
    window->OpenFile(folder.File("a.png"));
    ASSERT_TRUE(AwaitPicture(*window));
    QTest::keyClick(window.get(), Qt::Key_1);
    window->Pictures->Worker().SetBeforeEncoding({});

    QTest::keyClick(window.get(), Qt::Key_Right);
    // Opened after the step, so the final encoding of a.png cannot arrive while that picture is
    // still on show.
    finalGate->Open();
    ASSERT_TRUE(AwaitPicture(*window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->PictureStage.Final; }, 60000));
    // Lets a write that had been queued by mistake finish, so that it would appear in the listing
    // below.
    ASSERT_TRUE(AwaitWrites(*window));

    // Both pictures are opaque and of one size, so the panel text is the same for either and the
    // name has to tell them apart.
    EXPECT_EQ(window->FileName, folder.File("b.png"));
    EXPECT_EQ(Panel(0), "16x16 PNG as DXT1 ");
    EXPECT_EQ(FolderNames(folder.Path()), (std::vector<std::string>{"a.png", "b.png"}));
}

}  // namespace
