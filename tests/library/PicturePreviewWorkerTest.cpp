// The picture preview worker, driven from the test's thread while its own
// thread encodes: every stage handed over is exactly the encoder's file and
// the codec's decode of it, a large picture shows a quick stage first, and a
// picture left (or dropped) is never handed over.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

#include "codec/TextureFromBytes.h"
#include "encoder/TextureEncoder.h"
#include "library/PicturePreviewWorker.h"
#include "tests/support/Gate.h"
#include "tests/support/PatternPicture.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;

using ruvo_test::PatternPicture;

Bytes TgaFile(const BgraPicture& picture) { return ruvo_test::TgaFileOf(picture); }

Bytes Encoded(const BgraPicture& picture, EncodeQuality quality) {
    EncodedTexture texture;
    EXPECT_EQ(EncodeTexture(picture, PictureEncodeOptions(quality), texture), EncodeStatus::Encoded);
    return texture.Bytes;
}

// Every level of the stage's texture against the codec's entry point on its file.
void ExpectLevelsDecodedFrom(const PicturePreview& stage, const Bytes& file) {
    TextureLevels levels;
    ASSERT_TRUE(ReadTextureLevels(file.data(), file.size(), levels));
    ASSERT_NE(stage.Made.Texture, nullptr);
    ASSERT_EQ(stage.Made.Texture->MipCount, levels.Count);
    ASSERT_EQ(stage.Made.Facts.Levels.size(), size_t(levels.Count));
    EXPECT_EQ(stage.Made.Texture->Type, levels.Type);
    for (int32_t i = 0; i < levels.Count; ++i) {
        const auto& size = levels.Levels[i];
        Bytes expected(size_t(size.Width) * size.Height * 4);
        ASSERT_EQ(DecodeTextureLevel(file.data(), file.size(), i, expected.data(), expected.size()),
                  TextureDecode::Decoded);
        const unMipmap& level = *stage.Made.Texture->Mipmaps[i];
        ASSERT_EQ(level.Width, size.Width);
        ASSERT_EQ(level.Height, size.Height);
        EXPECT_EQ(std::memcmp(level.Data.get(), expected.data(), expected.size()), 0) << "level " << i;
    }
}

TEST(PicturePreviewWorkerTest, ASmallPictureComesOnceAtFinalQualityAsTheEncoderWritesIt) {
    TemporaryFolder folder;
    const BgraPicture picture = PatternPicture(32, 16, 3, false);
    const std::string path = folder.Write("a.tga", TgaFile(picture));
    PicturePreviewWorker worker;
    const uint64_t ticket = worker.Ask(path);

    ASSERT_TRUE(worker.Await(-1));
    std::optional<PicturePreview> stage = worker.Take();
    ASSERT_TRUE(stage);
    EXPECT_EQ(stage->Ticket, ticket);
    EXPECT_EQ(stage->Path, path);
    EXPECT_EQ(stage->Format, "TGA");
    EXPECT_EQ(stage->Width, 32);
    EXPECT_EQ(stage->Height, 16);
    EXPECT_TRUE(stage->Final);
    EXPECT_EQ(stage->Problem, "");
    EXPECT_EQ(stage->Made.Quality, EncodeQuality::Final);
    const Bytes file = Encoded(picture, EncodeQuality::Final);
    EXPECT_EQ(stage->Made.FileBytes, file);
    EXPECT_EQ(stage->Made.Facts.FileSize, int64_t(file.size()));
    ExpectLevelsDecodedFrom(*stage, file);
    // Nothing follows the final stage.
    EXPECT_FALSE(worker.Await(-1));
    EXPECT_FALSE(worker.Take());
}

TEST(PicturePreviewWorkerTest, ALargePictureShowsTheQuickEncodingFirstThenTheFinalOne) {
    TemporaryFolder folder;
    const BgraPicture picture = PatternPicture(64, 64, 9, true);
    const std::string path = folder.Write("big.tga", TgaFile(picture));
    PicturePreviewSettings settings;
    settings.QuickFirstAbovePixels = 64 * 64 - 1;
    PicturePreviewWorker worker(settings);
    // The final encoding waits until the quick stage has been taken, so
    // both are seen one after the other.
    auto taken = std::make_shared<Gate>();
    worker.SetBeforeEncoding([taken](const std::string&, EncodeQuality quality) {
        if (quality == EncodeQuality::Final) taken->Wait();
    });
    OpenGateOnExit openOnExit{taken};
    worker.Ask(path);

    ASSERT_TRUE(worker.Await(-1));
    std::optional<PicturePreview> quick = worker.Take();
    ASSERT_TRUE(quick);
    EXPECT_FALSE(quick->Final);
    EXPECT_EQ(quick->Made.Quality, EncodeQuality::Preview);
    EXPECT_EQ(quick->Made.Texture->MipCount, 1);
    const Bytes quickFile = Encoded(picture, EncodeQuality::Preview);
    EXPECT_EQ(quick->Made.FileBytes, quickFile);
    ExpectLevelsDecodedFrom(*quick, quickFile);
    taken->Open();

    ASSERT_TRUE(worker.Await(-1, true));
    std::optional<PicturePreview> final = worker.Take();
    ASSERT_TRUE(final);
    EXPECT_TRUE(final->Final);
    const Bytes finalFile = Encoded(picture, EncodeQuality::Final);
    EXPECT_EQ(final->Made.FileBytes, finalFile);
    ExpectLevelsDecodedFrom(*final, finalFile);
}

TEST(PicturePreviewWorkerTest, APictureLeftWhileItIsEncodedIsNeverHandedOver) {
    TemporaryFolder folder;
    const std::string left = folder.Write("left.tga", TgaFile(PatternPicture(16, 16, 1, true)));
    const BgraPicture shown = PatternPicture(8, 8, 2, false);
    const std::string next = folder.Write("next.tga", TgaFile(shown));
    PicturePreviewWorker worker;
    auto holding = std::make_shared<Gate>();
    auto release = std::make_shared<Gate>();
    worker.SetBeforeEncoding([holding, release, left](const std::string& path, EncodeQuality) {
        if (path != left) return;
        holding->Open();
        release->Wait();
    });
    OpenGateOnExit openOnExit{release};
    std::atomic<int> notices{0};
    worker.SetNotice([&notices] { ++notices; });

    worker.Ask(left);
    holding->Wait();  // the worker is on `left` now
    const uint64_t ticket = worker.Ask(next);
    release->Open();

    ASSERT_TRUE(worker.Await(-1, true));
    std::optional<PicturePreview> stage = worker.Take();
    ASSERT_TRUE(stage);
    EXPECT_EQ(stage->Ticket, ticket);
    EXPECT_EQ(stage->Path, next);
    EXPECT_EQ(stage->Made.FileBytes, Encoded(shown, EncodeQuality::Final));
    EXPECT_EQ(worker.Dropped(), 1u);
    EXPECT_EQ(notices.load(), 1);
}

TEST(PicturePreviewWorkerTest, APictureDroppedWhileItIsEncodedLeavesNothingToTake) {
    TemporaryFolder folder;
    const std::string path = folder.Write("a.tga", TgaFile(PatternPicture(16, 16, 1, true)));
    PicturePreviewWorker worker;
    auto holding = std::make_shared<Gate>();
    auto release = std::make_shared<Gate>();
    worker.SetBeforeEncoding([holding, release](const std::string&, EncodeQuality) {
        holding->Open();
        release->Wait();
    });
    OpenGateOnExit openOnExit{release};
    worker.Ask(path);
    holding->Wait();
    worker.Drop();
    release->Open();

    EXPECT_FALSE(worker.Await(-1));
    EXPECT_FALSE(worker.Take());
    // The next ask is served as usual.
    worker.SetBeforeEncoding({});
    worker.Ask(path);
    ASSERT_TRUE(worker.Await(-1, true));
    EXPECT_TRUE(worker.Take());
    EXPECT_EQ(worker.Dropped(), 1u);
}

struct RefusedCase {
    const char* name;
    Bytes file;
    const char* problem;  // the start of it
};

class PicturePreviewRefusalTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(PicturePreviewRefusalTest, ComesAsOneFinalStageWithTheProblemAndNoTexture) {
    TemporaryFolder folder;
    const std::string path = folder.Write("p.tga", GetParam().file);
    PicturePreviewSettings settings;
    settings.QuickFirstAbovePixels = 0;
    PicturePreviewWorker worker(settings);
    worker.Ask(path);
    ASSERT_TRUE(worker.Await(-1, true));
    std::optional<PicturePreview> stage = worker.Take();
    ASSERT_TRUE(stage);
    EXPECT_TRUE(stage->Final);
    EXPECT_EQ(stage->Problem.rfind(GetParam().problem, 0), 0u) << stage->Problem;
    EXPECT_EQ(stage->Made.Texture, nullptr);
    EXPECT_TRUE(stage->Made.FileBytes.empty());
    EXPECT_FALSE(worker.Await(-1));
}

const RefusedCase RefusedCases[] = {
    {"SidesNotPowersOfTwo", TgaFile(PatternPicture(12, 8, 0, true)), "12x8 is not a power of two"},
    {"CutShort", [] {
         Bytes file = TgaFile(PatternPicture(16, 16, 0, true));
         file.resize(100);
         return file;
     }(), "damaged"},
    {"Empty", Bytes{}, "empty"},
};

INSTANTIATE_TEST_SUITE_P(Pictures, PicturePreviewRefusalTest, ::testing::ValuesIn(RefusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
