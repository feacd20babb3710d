// Keys and the wheel through Qt's real event path: menu shortcuts before the
// window's key handler, the numpad keys, disabled items, and wheel notches.
#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <functional>

#include "browser/BrForm.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TinyTextures.h"
#include "tests/support/ViewerTestSupport.h"
#include "viewer/MnForm.h"
#include "viewer/RowImageView.h"
#include "viewer/StatusPanels.h"
#include "viewer/WheelNotches.h"

namespace {

class KeysAndWheelTest : public ::testing::Test {
protected:
    void SetUp() override {
        Dialogs().Clear();
        for (const char* name : {"a.paa", "b.paa", "c.paa"}) WriteSolidDxt1(folder.File(name), 1024, 1024);
        window.FormBrowser = &browser;
        window.OpenFile(folder.File("b.paa"));
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    void TearDown() override { browser.hide(); }

    TemporaryFolder folder;
    TRuvOruraz window;
    TFormBrowser browser{&window};
};

struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::function<void(const TRuvOruraz&, const TFormBrowser&)> check;
};

const KeyCase KeyCases[] = {
    {"ZTogglesShowRGB", Qt::Key_Z, Qt::NoModifier,
     [](const TRuvOruraz& w, const TFormBrowser&) {
         EXPECT_FALSE(w.ShowRGB);
         EXPECT_FALSE(w.ShowRGB1->isChecked());
         EXPECT_TRUE(w.ShowAlpha);
     }},
    {"ATogglesShowAlpha", Qt::Key_A, Qt::NoModifier,
     [](const TRuvOruraz& w, const TFormBrowser&) {
         EXPECT_FALSE(w.ShowAlpha);
         EXPECT_FALSE(w.ShowAlpha1->isChecked());
         EXPECT_TRUE(w.ShowRGB);
     }},
    {"RightIsNextFile", Qt::Key_Right, Qt::NoModifier,
     [](const TRuvOruraz& w, const TFormBrowser&) { EXPECT_EQ(w.FileIndex, 2); }},
    {"LeftIsPrevFile", Qt::Key_Left, Qt::NoModifier,
     [](const TRuvOruraz& w, const TFormBrowser&) { EXPECT_EQ(w.FileIndex, 0); }},
    {"HomeIsFirstFile", Qt::Key_Home, Qt::NoModifier,
     [](const TRuvOruraz& w, const TFormBrowser&) { EXPECT_EQ(w.FileIndex, 0); }},
    {"EndIsLastFile", Qt::Key_End, Qt::NoModifier,
     [](const TRuvOruraz& w, const TFormBrowser&) { EXPECT_EQ(w.FileIndex, 2); }},
    {"EqualKeyIsSizeIn", Qt::Key_Equal, Qt::NoModifier,
     [](const TRuvOruraz& w, const TFormBrowser&) { EXPECT_EQ(w.Zoom, 1.1); }},
    {"PlusKeyIsSizeIn", Qt::Key_Plus, Qt::NoModifier,
     [](const TRuvOruraz& w, const TFormBrowser&) { EXPECT_EQ(w.Zoom, 1.1); }},
    {"MinusKeyIsSizeOut", Qt::Key_Minus, Qt::NoModifier,
     [](const TRuvOruraz& w, const TFormBrowser&) { EXPECT_EQ(w.Zoom, 0.9); }},
    {"NumpadPlusIsSizeIn", Qt::Key_Plus, Qt::KeypadModifier,
     [](const TRuvOruraz& w, const TFormBrowser&) { EXPECT_EQ(w.Zoom, 1.1); }},
    {"NumpadMinusIsSizeOut", Qt::Key_Minus, Qt::KeypadModifier,
     [](const TRuvOruraz& w, const TFormBrowser&) { EXPECT_EQ(w.Zoom, 0.9); }},
    {"NumpadPlusIgnoresControl", Qt::Key_Plus, Qt::KeypadModifier | Qt::ControlModifier,
     [](const TRuvOruraz& w, const TFormBrowser&) { EXPECT_EQ(w.Zoom, 1.1); }},
    {"ReturnMaximizes", Qt::Key_Return, Qt::NoModifier,
     [](const TRuvOruraz& w, const TFormBrowser&) { EXPECT_TRUE(w.isMaximized()); }},
    {"NumpadEnterMaximizes", Qt::Key_Enter, Qt::KeypadModifier,
     [](const TRuvOruraz& w, const TFormBrowser&) { EXPECT_TRUE(w.isMaximized()); }},
    {"EscapeCloses", Qt::Key_Escape, Qt::NoModifier,
     [](const TRuvOruraz& w, const TFormBrowser&) { EXPECT_FALSE(w.isVisible()); }},
    {"ControlOOpensTheDialog", Qt::Key_O, Qt::ControlModifier,
     [](const TRuvOruraz&, const TFormBrowser&) { EXPECT_EQ(Dialogs().FileDialogRuns, 1); }},
    {"ControlBShowsTheBrowser", Qt::Key_B, Qt::ControlModifier,
     [](const TRuvOruraz&, const TFormBrowser& b) {
         EXPECT_TRUE(b.isVisible());
         EXPECT_EQ(b.windowTitle(), "Select Directory");
     }},
};

class ShortcutTest : public KeysAndWheelTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ShortcutTest, KeyRunsItsCommand) {
    QTest::keyClick(&window, GetParam().key, GetParam().modifiers);
    GetParam().check(window, browser);
}

INSTANTIATE_TEST_SUITE_P(Keys, ShortcutTest, ::testing::ValuesIn(KeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeysAndWheelTest, ReturnTwiceRestoresTheNormalSize) {
    QTest::keyClick(&window, Qt::Key_Return);
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_FALSE(window.isMaximized());
}

TEST_F(KeysAndWheelTest, ExitClosesTheBrowserWithTheMainWindow) {
    QTest::keyClick(&window, Qt::Key_B, Qt::ControlModifier);
    ASSERT_TRUE(browser.isVisible());
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(browser.isVisible());
}

TEST_F(KeysAndWheelTest, DisabledItemsAndOtherKeysChangeNothing) {
    const std::string fileName = window.FileName;
    const QString caption = window.windowTitle();
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_S, Qt::ControlModifier}, {Qt::Key_1, Qt::NoModifier},  {Qt::Key_4, Qt::NoModifier},
                {Qt::Key_Q, Qt::NoModifier},      {Qt::Key_Up, Qt::NoModifier}, {Qt::Key_PageDown, Qt::NoModifier}};
    for (const auto& k : keys) QTest::keyClick(&window, k.key, k.modifiers);
    EXPECT_FALSE(window.Save1->isEnabled());
    EXPECT_FALSE(window.inPaa1->isEnabled());
    EXPECT_FALSE(window.inJPG1->isEnabled());
    EXPECT_EQ(window.FileName, fileName);
    EXPECT_EQ(window.Zoom, 1.0);
    EXPECT_EQ(window.windowTitle(), caption);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.ScrollBox->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(Dialogs().Messages.empty());
}

TEST_F(KeysAndWheelTest, NumpadZoomDoesNothingWithoutATexture) {
    TRuvOruraz empty;
    empty.show();
    empty.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&empty));
    QTest::keyClick(&empty, Qt::Key_Plus, Qt::KeypadModifier);
    QTest::keyClick(&empty, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(empty.Zoom, 0.0);
    EXPECT_EQ(empty.windowTitle(), "Vorel RuvOruraz");
}

TEST_F(KeysAndWheelTest, MenuLayout) {
    QStringList titles;
    for (QAction* menu : window.MainMenu->actions()) titles << menu->text();
    EXPECT_EQ(titles, (QStringList{"File", "Edit", "View", "Inspect", "About"}));

    auto captions = [](QMenu* menu) {
        QStringList texts;
        for (QAction* item : menu->actions()) texts << (item->isSeparator() ? "-" : item->text());
        return texts;
    };
    EXPECT_EQ(captions(window.File1), (QStringList{"Open", "Save", "Save Ass", "Browse with subdir", "Properties", "-",
                                                   "Associate", "-", "Exit"}));
    EXPECT_EQ(window.Properties1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
    EXPECT_EQ(captions(window.SaveAss1), (QStringList{"PAA", "BMP", "TGA", "JPG", "PNG"}));
    EXPECT_EQ(captions(window.Edit1), (QStringList{"Copy"}));
    EXPECT_EQ(captions(window.Options1),
              (QStringList{"Show RGB", "Show Alpha", "-", "Maximize", "-", "First File", "Last File", "Next File",
                           "Prev File", "Thumbnails", "-", "Size In", "Size Out"}));
    EXPECT_EQ(window.Thumbnails1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
    EXPECT_EQ(captions(window.About1).size(), 2);
    EXPECT_EQ(captions(window.About1).at(1), "for Community");
    EXPECT_EQ(window.Copy1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
    EXPECT_EQ(window.inBMP1->shortcut(), QKeySequence(Qt::Key_2));
    EXPECT_EQ(window.inTGA1->shortcut(), QKeySequence(Qt::Key_3));
    EXPECT_TRUE(window.Associate1->shortcut().isEmpty());
}

// Turns the wheel over a widget as the window system would: a spontaneous
// event handed to notify (sendEvent would clear the flag), so Qt passes it
// on to the parents of a widget that ignores it. Returns whether it ended up
// accepted.
bool TurnWheel(QWidget* target, int angleDeltaY) {
    QWheelEvent turn(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, angleDeltaY), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&turn);
    QCoreApplication::instance()->notify(target, &turn);
    return turn.isAccepted();
}

TEST_F(KeysAndWheelTest, EachNotchStepsOneFileAndNothingScrolls) {
    QScrollBar* vertical = window.ScrollBox->verticalScrollBar();
    ASSERT_GT(vertical->maximum(), 0);
    QWidget* targets[] = {window.Img,       window.ScrollBox->viewport(),
                          vertical,         window.ScrollBox->horizontalScrollBar(),
                          window.StatusBar, &window};
    for (QWidget* target : targets) {
        const int before = window.FileIndex;
        EXPECT_TRUE(TurnWheel(target, -120)) << target->metaObject()->className();
        EXPECT_EQ(window.FileIndex, (before + 1) % 3) << target->metaObject()->className();
        EXPECT_TRUE(TurnWheel(target, 240));
        EXPECT_EQ(window.FileIndex, (before + 2) % 3) << target->metaObject()->className();
        EXPECT_EQ(vertical->value(), 0);
        EXPECT_EQ(window.ScrollBox->horizontalScrollBar()->value(), 0);
    }
}

TEST_F(KeysAndWheelTest, FineWheelStepsGatherToWholeNotches) {
    for (int i = 0; i < 3; ++i) TurnWheel(window.Img, -40);
    EXPECT_EQ(window.FileIndex, 2);
    TurnWheel(window.Img, -60);
    EXPECT_EQ(window.FileIndex, 2);
}

TEST_F(KeysAndWheelTest, WheelOverAnEmptyWindowDoesNothing) {
    TRuvOruraz empty;
    EXPECT_TRUE(TurnWheel(empty.Img, -120));
    EXPECT_FALSE(empty.Loaded);
    EXPECT_TRUE(Dialogs().Messages.empty());
}

struct NotchCase {
    std::vector<int> deltas;
    std::vector<int> notches;
};

TEST(WheelNotchesTest, DeltasBecomeWholeNotches) {
    const NotchCase cases[] = {
        {{120}, {1}},
        {{-120}, {-1}},
        {{360}, {3}},
        {{60, 60}, {0, 1}},
        {{100, 100, 100}, {0, 1, 1}},
        {{60, -60}, {0, 0}},
        {{60, -120}, {0, -1}},
        {{-90, 30}, {0, 0}},
        {{0}, {0}},
    };
    for (const NotchCase& c : cases) {
        WheelNotches wheel;
        std::vector<int> got;
        for (int delta : c.deltas) got.push_back(wheel.Add(delta));
        EXPECT_EQ(got, c.notches) << ::testing::PrintToString(c.deltas);
    }
}

}  // namespace
