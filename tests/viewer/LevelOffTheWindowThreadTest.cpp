// PageDown and PageUp read and decode a further level on the model's level
// thread: with no patience at all, the key returns while the read is held,
// the level shows once it has arrived, and a level asked for and then left
// (PageUp, another PageDown, a step to another file) never shows. The level
// thread is held through the model's hook; nothing is timed.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include "library/TextureModel.h"
#include "tests/support/Gate.h"
#include "tests/support/TinyTextures.h"
#include "tests/viewer/ExportTestSupport.h"
#include "viewer/FurtherLevels.h"
#include "viewer/RowImageView.h"
#include "viewer/StatusPanels.h"

namespace {

using Bgr = std::array<uint8_t, 3>;

// Opaque levels of one colour each: 8 x 8 of grey 10, 4 x 4 of 20, 2 x 2 of 30.
void WriteThreeLevels(const std::string& path, uint8_t base = 0) {
    std::vector<TinyLevel> levels;
    for (const int side : {8, 4, 2}) {
        const uint8_t grey = uint8_t(base + 10 * (levels.size() + 1));
        std::vector<uint8_t> bgra;
        for (int i = 0; i < side * side; ++i) bgra.insert(bgra.end(), {grey, grey, grey, 255});
        levels.push_back({side, side, bgra});
    }
    WriteArgb8888Levels(path, levels);
}

class LevelOffTheWindowThreadTest : public ShownWindowTest {
protected:
    void SetUp() override {
        ShownWindowTest::SetUp();
        WriteThreeLevels(folder.File("a.paa"));
        WriteThreeLevels(folder.File("b.paa"), 100);
        Open(folder.File("a.paa"));
        window.Further->PatienceMs = 0;
        TextureModelHooks hooks;
        hooks.BeforeLevelRead = [entered = entered, released = released](const std::string&, int32_t) {
            entered->Open();
            released->Wait();
        };
        window.Model->SetHooks(hooks);
    }

    // Lets the held read go on, waits until the level thread has finished
    // everything, and lets the window take in what it sent word of.
    void Release() {
        released->Open();
        window.Model->WaitUntilIdle();
        QCoreApplication::processEvents();
    }

    std::shared_ptr<Gate> entered = std::make_shared<Gate>();
    std::shared_ptr<Gate> released = std::make_shared<Gate>();
    OpenGateOnExit letGo{released};
};

TEST_F(LevelOffTheWindowThreadTest, TheKeyReturnsBeforeTheLevelIsReadAndTheLevelShowsWhenItArrives) {
    const QString timings = window.PanelText(StatusPanel::Timings);
    Press(Qt::Key_PageDown);
    entered->Wait();
    // Still the top level, every text as it was.
    EXPECT_EQ(window.LevelShown, 0);
    EXPECT_EQ(window.Further->Pending(), 1);
    EXPECT_EQ(window.Img->PictureSize(), QSize(8, 8));
    EXPECT_EQ(ShownPixel(window, 0, 0), (Bgr{10, 10, 10}));
    EXPECT_EQ(window.PanelText(StatusPanel::Size), "8x8 A8R8G8B8 ");
    EXPECT_EQ(window.PanelText(StatusPanel::Timings), timings);

    Release();
    EXPECT_EQ(window.LevelShown, 1);
    EXPECT_EQ(window.Further->Pending(), -1);
    EXPECT_EQ(window.Img->PictureSize(), QSize(4, 4));
    EXPECT_EQ(ShownPixel(window, 3, 3), (Bgr{20, 20, 20}));
    EXPECT_EQ(window.PanelText(StatusPanel::Size), "4x4 A8R8G8B8 (level 1 of 3)");
    EXPECT_TRUE(Dialogs().Messages.empty());

    // Once arrived, a level shows again at once.
    Press(Qt::Key_PageUp);
    EXPECT_EQ(window.LevelShown, 0);
    Press(Qt::Key_PageDown);
    EXPECT_EQ(window.LevelShown, 1);
}

TEST_F(LevelOffTheWindowThreadTest, ALevelLeftBeforeItArrivesNeverShows) {
    QSignalSpy ready(window.Further.get(), &FurtherLevels::LevelReady);
    const struct {
        const char* name;
        Qt::Key key;
        int shown;         // the level on show in the end
        const char* size;  // panel 0 then
        Bgr pixel;         // at (0, 0)
        std::string file;
    } cases[] = {
        {"PageUp back to the level on show", Qt::Key_PageUp, 0, "8x8 A8R8G8B8 ", {10, 10, 10}, "a.paa"},
        {"PageDown again, to the next level",
         Qt::Key_PageDown,
         2,
         "2x2 A8R8G8B8 (level 2 of 3)",
         {30, 30, 30},
         "a.paa"},
        {"a step to another file", Qt::Key_Right, 0, "8x8 A8R8G8B8 ", {110, 110, 110}, "b.paa"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(folder.File("a.paa"));
        entered = std::make_shared<Gate>();
        released = std::make_shared<Gate>();
        TextureModelHooks hooks;
        // Only level 1 is held: the level asked for next is read at once.
        hooks.BeforeLevelRead = [entered = entered, released = released](const std::string&, int32_t index) {
            if (index != 1) return;
            entered->Open();
            released->Wait();
        };
        window.Model->SetHooks(hooks);
        OpenGateOnExit letThisGo{released};
        ready.clear();

        Press(Qt::Key_PageDown);
        entered->Wait();
        Press(c.key);
        Release();

        EXPECT_EQ(window.LevelShown, c.shown);
        EXPECT_EQ(window.FileName, folder.File(c.file));
        EXPECT_EQ(window.PanelText(StatusPanel::Size), c.size);
        EXPECT_EQ(ShownPixel(window, 0, 0), c.pixel);
        EXPECT_EQ(window.Further->Pending(), -1);
        for (const QList<QVariant>& report : ready) EXPECT_NE(report.at(0).toInt(), 1) << "level 1 was reported";
    }
    EXPECT_TRUE(Dialogs().Messages.empty());
}

TEST_F(LevelOffTheWindowThreadTest, ALevelThatCannotBeReadSaysSoWhenItsReadEnds) {
    // A sound 4 x 4 DXT1 top level, then an LZO level whose stream is cut short.
    const std::string path = folder.File("broken.paa");
    const std::vector<uint8_t> block = {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0};
    std::vector<uint8_t> cut = LiteralLzo(block);
    cut.resize(cut.size() - 2);
    WriteStoredLevels(path, 0xFF01, {{4, 4, block}, {0x8000 | 4, 4, cut}});
    Open(path);
    const QString timings = window.PanelText(StatusPanel::Timings);

    Press(Qt::Key_PageDown);
    entered->Wait();
    EXPECT_EQ(window.PanelText(StatusPanel::Timings), timings);
    Release();
    EXPECT_EQ(window.LevelShown, 0);
    EXPECT_EQ(window.Img->PictureSize(), QSize(4, 4));
    EXPECT_EQ(window.PanelText(StatusPanel::Timings),
              QStringLiteral("Level 1: broken LZO stream, ") + QString::fromStdString(path));
    EXPECT_TRUE(Dialogs().Messages.empty());
}

}  // namespace
