// Steps onto neighbours the model preloaded: a file changed or deleted since
// shows what the disk holds now, with the usual error texts, and a jump with
// Home or End while the worker is busy shows the right file and leaves no
// work of the position left behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "library/TextureModel.h"
#include "tests/support/Gate.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TinyTextures.h"
#include "tests/support/ViewerTestSupport.h"
#include "viewer/MnForm.h"

namespace {

namespace fs = std::filesystem;
using Paths = std::vector<std::string>;
using Bgr = std::array<uint8_t, 3>;

// An opaque 8 x 8 texture of one grey.
void WriteGrey(const std::string& path, uint8_t grey) {
    std::vector<uint8_t> bgra;
    for (int i = 0; i < 64; ++i) bgra.insert(bgra.end(), {grey, grey, grey, 255});
    WriteArgb8888(path, 8, 8, bgra);
}

class PreloadedStepTest : public ::testing::Test {
protected:
    void SetUp() override { Dialogs().Clear(); }

    // Files a.paa, b.paa, ... of greys 10, 20, ...
    void MakeFiles(int count) {
        for (int i = 0; i < count; ++i) {
            files.push_back(folder.File(std::string(1, char('a' + i)) + ".paa"));
            WriteGrey(files.back(), uint8_t(10 * (i + 1)));
        }
    }
    Bgr Grey(uint8_t value) const { return {value, value, value}; }

    // The viewer preloads only files worth it; these tiny ones stand in for large ones.
    struct PreloadEverySize {
        PreloadEverySize() { ::setenv("RUVO_PRELOAD_MIN_BYTES", "0", 1); }
        ~PreloadEverySize() { ::unsetenv("RUVO_PRELOAD_MIN_BYTES"); }
    } preloadEverySize;
    TemporaryFolder folder;
    Paths files;
    TRuvOruraz window;
};

TEST_F(PreloadedStepTest, NeighbourReplacedOnDiskShowsItsNewPixels) {
    MakeFiles(3);
    window.OpenFile(files[0]);
    window.Model->WaitUntilIdle();
    ASSERT_EQ(window.Model->CachedPaths(), (Paths{files[1], files[2]}));

    // Same size and time, another file: only the file's identity tells.
    const auto time = fs::last_write_time(files[1]);
    WriteGrey(files[1] + ".new", 200);
    fs::last_write_time(files[1] + ".new", time);
    fs::rename(files[1] + ".new", files[1]);

    window.nextFile1Click();
    EXPECT_TRUE(window.Loaded);
    EXPECT_EQ(ShownPixel(window, 3, 3), Grey(200));
    EXPECT_EQ(window.PanelText(1), "2/3");
    EXPECT_EQ(window.Model->Counts().StaleStamps, 1u);

    // The unchanged one comes from the cache.
    window.nextFile1Click();
    EXPECT_EQ(ShownPixel(window, 3, 3), Grey(30));
    EXPECT_EQ(window.Model->Counts().CacheHits, 1u);
    EXPECT_TRUE(Dialogs().Messages.empty());
}

TEST_F(PreloadedStepTest, DeletedNeighbourGivesTheErrorTextsAndIsNotCreated) {
    MakeFiles(3);
    window.OpenFile(files[0]);
    window.Model->WaitUntilIdle();
    ASSERT_EQ(window.Model->Counts().Preloaded, 2u);
    fs::remove(files[1]);

    window.nextFile1Click();
    ASSERT_EQ(Dialogs().Messages.size(), 1u);
    EXPECT_EQ(Dialogs().Messages[0].title, "Error");
    EXPECT_EQ(Dialogs().Messages[0].text, "Wrong format :" + QString::fromStdString(files[1]));
    EXPECT_EQ(window.PanelText(1), "Wrong Format");
    EXPECT_EQ(window.PanelText(0), "");
    EXPECT_FALSE(window.Loaded);
    EXPECT_FALSE(fs::exists(files[1]));

    // The next step goes on from there, to the preloaded third file.
    window.nextFile1Click();
    EXPECT_TRUE(window.Loaded);
    EXPECT_EQ(ShownPixel(window, 0, 0), Grey(30));
    EXPECT_EQ(window.PanelText(1), "3/3");
}

TEST_F(PreloadedStepTest, HomeAndEndWhileTheWorkerIsBusyLeaveNoStaleWork) {
    MakeFiles(8);
    auto gate = std::make_shared<Gate>();
    auto reached = std::make_shared<Gate>();
    TextureModelHooks hooks;
    hooks.BeforePreloadDecode = [gate, reached](const std::string&) {
        reached->Open();
        gate->Wait();
    };
    window.Model->SetHooks(hooks);
    OpenGateOnExit opener{gate};

    window.OpenFile(files[2]);
    reached->Wait();  // the worker holds the read of d, the next file
    ASSERT_EQ(window.Model->PendingPreloads(), (Paths{files[3], files[1], files[4]}));

    window.LastFile1Click();
    EXPECT_EQ(window.FileName, files[7]);
    EXPECT_EQ(ShownPixel(window, 0, 0), Grey(80));
    EXPECT_EQ(window.PanelText(1), "8/8");
    EXPECT_EQ(window.Model->PendingPreloads(), (Paths{files[3], files[6], files[0], files[5]}));

    window.FirstFile1Click();
    EXPECT_EQ(window.FileName, files[0]);
    EXPECT_EQ(ShownPixel(window, 0, 0), Grey(10));
    EXPECT_EQ(window.PanelText(1), "1/8");
    // Only the read under way is left of the earlier plans.
    EXPECT_EQ(window.Model->PendingPreloads(), (Paths{files[3], files[1], files[2]}));

    gate->Open();
    window.Model->WaitUntilIdle();
    EXPECT_TRUE(window.Model->PendingPreloads().empty());
    EXPECT_EQ(window.Model->CachedPaths(), (Paths{files[1], files[7], files[2]}));
    EXPECT_EQ(window.Model->Counts().Cancelled, 1u);  // d, stopped before its decode
    EXPECT_TRUE(Dialogs().Messages.empty());
}

}  // namespace
