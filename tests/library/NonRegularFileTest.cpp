// What is no regular file (a FIFO here, which an ordinary open would wait on
// for a writer) is refused at once by every reader of the library, each
// saying "not a regular file"; and the model's facts of a failed step name
// the reason the window shows.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "library/PictureAsTexture.h"
#include "library/TextureModel.h"
#include "library/ThumbnailMaker.h"
#include "tests/support/HangGuard.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TinyTextures.h"

namespace {

class NonRegularFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::mkfifo(texture.c_str(), 0600), 0);
        ASSERT_EQ(::mkfifo(picture.c_str(), 0600), 0);
    }

    const HangGuard guard;
    TemporaryFolder folder;
    const std::string texture = folder.File("a.paa");
    const std::string picture = folder.File("b.png");
};

TEST_F(NonRegularFileTest, APictureNamedFifoIsAPictureThatCannotBeRead) {
    EXPECT_TRUE(OpensAsPicture(picture));
    const ReadPicture read = ReadPictureFile(picture);
    EXPECT_EQ(read.Problem, "not a regular file");
    EXPECT_TRUE(read.Pixels.Pixels.empty());
}

TEST_F(NonRegularFileTest, AThumbnailIsRefused) {
    Thumbnail thumbnail;
    EXPECT_EQ(MakeThumbnail(texture, 128, thumbnail), ThumbnailFailure::NotRegular);
    EXPECT_STREQ(ThumbnailFailureText(ThumbnailFailure::NotRegular), "not a regular file");
    EXPECT_TRUE(thumbnail.Bgra.empty());
    EXPECT_EQ(MakeThumbnail(folder.File("none.paa"), 128, thumbnail), ThumbnailFailure::CannotOpen);
}

// A step onto the FIFO, with and without the worker that reads ahead.
TEST_F(NonRegularFileTest, TheModelsStepFailsWithTheReason) {
    for (const bool preload : {false, true}) {
        SCOPED_TRACE(preload);
        TextureModelSettings settings;
        settings.Preload = preload;
        TextureModel model(settings);
        WriteSolidDxt1(folder.File("c.paa"), 4, 4);
        model.FileList = {texture, folder.File("c.paa")};
        const TakenTexture taken = model.Take(texture);
        EXPECT_FALSE(taken.Texture);
        const ShownTextureFacts& facts = model.ShownFacts();
        EXPECT_EQ(facts.Path, texture);
        EXPECT_FALSE(facts.Opened);
        EXPECT_TRUE(facts.NotRegular);
        EXPECT_EQ(ShownFailureReason(facts), "not a regular file");
        model.WaitUntilIdle();
    }
}

// The reason of each way a step fails; none for a texture on show or a file
// that is not there.
TEST(ShownFailureReason, NamesWhatTheFactsSay) {
    TemporaryFolder folder;
    const std::string broken = folder.File("broken.paa");
    WriteStoredLevels(broken, 0xFF05, {{0x8000 | 4, 4, {0x11, 0, 0}}});
    const std::string levelless = folder.File("levelless.paa");
    WriteTruncatedTexture(levelless);
    const std::string good = folder.File("good.paa");
    WriteSolidDxt1(good, 4, 4);
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {broken, "broken LZO stream"},
        {levelless, "no level"},
        {good, ""},
        {folder.File("missing.paa"), ""},
    };
    TextureModelSettings settings;
    settings.Preload = false;
    TextureModel model(settings);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        model.Take(c.path);
        EXPECT_EQ(ShownFailureReason(model.ShownFacts()), c.reason);
    }
}

}  // namespace
