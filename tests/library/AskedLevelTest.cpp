// Further levels read on the model's level thread (AskLevel): byte for byte
// what a full load decodes, handed over once; a level asked for and then left
// (another level asked for, a step, the texture given back) is never handed
// over; what cannot be asked for is finished at once. The thread is held
// still through the model's hook; nothing is timed.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include "codec/unTextureLoader.h"
#include "library/TextureModel.h"
#include "tests/support/Gate.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TinyTextures.h"

namespace {

namespace fs = std::filesystem;

TextureModelSettings NoPreload() {
    TextureModelSettings settings;
    settings.Preload = false;
    return settings;
}

std::string Sample(const char* name) { return std::string(RUVO_SAMPLES_DIR) + "/" + name; }

// Asks for `index` and waits for it as long as it takes.
std::optional<AskedLevel> AskAndWait(TextureModel& model, int32_t index) {
    model.AskLevel(index);
    EXPECT_TRUE(model.AwaitLevel(-1));
    return model.TakeLevel();
}

// Holds the level thread before it reads level `index`, until released.
struct HeldRead {
    std::shared_ptr<Gate> entered = std::make_shared<Gate>();
    std::shared_ptr<Gate> released = std::make_shared<Gate>();

    void HoldIn(TextureModel& model, int32_t index) {
        TextureModelHooks hooks;
        hooks.BeforeLevelRead = [entered = entered, released = released, index](const std::string&, int32_t asked) {
            if (asked != index) return;
            entered->Open();
            released->Wait();
        };
        model.SetHooks(hooks);
    }
};

TEST(AskedLevel, EveryFurtherLevelIsWhatAFullLoadDecodes) {
    const struct {
        const char* name;
        int levels;
    } samples[] = {{"rings_dxt5_lzo.paa", 9},
                   {"checker_dxt1_lzo.paa", 6},
                   {"checker_dxt1_offsets.pac", 6},
                   {"glass_palette.pac", 3}};
    for (const auto& sample : samples) {
        SCOPED_TRACE(sample.name);
        const std::string path = Sample(sample.name);
        TextureModel model(NoPreload());
        model.FileList = {path};
        TakenTexture taken = model.Take(path);
        ASSERT_EQ(taken.Levels.size(), size_t(sample.levels));

        unTextureLoader loader;
        const TexturePtr full(loader.Load(path, 0));
        ASSERT_EQ(full->MipCount, sample.levels);
        for (int i = 1; i < sample.levels; ++i) {
            std::optional<AskedLevel> asked = AskAndWait(model, i);
            ASSERT_TRUE(asked && asked->Level) << "level " << i;
            EXPECT_EQ(asked->Index, i);
            EXPECT_EQ(asked->Failure, LevelReadFailure::None);
            const unMipmap& expected = *full->Mipmaps[i];
            ASSERT_EQ(asked->Level->Width, expected.Width);
            ASSERT_EQ(asked->Level->Height, expected.Height);
            EXPECT_EQ(std::memcmp(asked->Level->Data.get(), expected.Data.get(),
                                  size_t(expected.Width) * size_t(expected.Height) * 4),
                      0)
                << "level " << i;
            // Handed over once.
            EXPECT_FALSE(model.TakeLevel());
            EXPECT_FALSE(model.AwaitLevel(0));
        }
    }
}

TEST(AskedLevel, OnlyTheLevelAskedForLastIsHandedOver) {
    const std::string path = Sample("rings_dxt5_lzo.paa");
    TextureModel model(NoPreload());
    TakenTexture taken = model.Take(path);
    std::atomic<int> notices{0};
    model.SetLevelNotice([&] { ++notices; });
    HeldRead held;
    held.HoldIn(model, 1);
    OpenGateOnExit letGo{held.released};

    model.AskLevel(1);
    held.entered->Wait();
    model.AskLevel(2);
    EXPECT_FALSE(model.AwaitLevel(0));
    EXPECT_FALSE(model.TakeLevel());
    held.released->Open();

    std::optional<AskedLevel> asked;
    ASSERT_TRUE(model.AwaitLevel(-1));
    asked = model.TakeLevel();
    ASSERT_TRUE(asked && asked->Level);
    EXPECT_EQ(asked->Index, 2);
    EXPECT_EQ(asked->Level->Width, 64);
    model.WaitUntilIdle();
    EXPECT_FALSE(model.TakeLevel());
    // Word went out for level 2 alone; level 1 was dropped before its read.
    EXPECT_EQ(notices.load(), 1);
}

TEST(AskedLevel, AStepOrTheTextureGivenBackDropsTheLevelAskedFor) {
    const std::string path = Sample("rings_dxt5_lzo.paa");
    for (const bool step : {true, false}) {
        SCOPED_TRACE(step ? "step" : "given back");
        TextureModel model(NoPreload());
        TakenTexture taken = model.Take(path);
        HeldRead held;
        held.HoldIn(model, 1);
        OpenGateOnExit letGo{held.released};

        model.AskLevel(1);
        held.entered->Wait();
        if (step) taken = model.Take(Sample("checker_dxt1_lzo.paa"));
        else model.GiveBack(std::move(taken.Texture));
        held.released->Open();
        model.WaitUntilIdle();
        EXPECT_FALSE(model.AwaitLevel(0));
        EXPECT_FALSE(model.TakeLevel());
    }
}

TEST(AskedLevel, WhatCannotBeAskedForIsFinishedAtOnce) {
    const std::string path = Sample("checker_dxt1_lzo.paa");
    TextureModel model(NoPreload());
    TakenTexture taken = model.Take(path);
    for (const int index : {0, -1, 6}) {
        model.AskLevel(index);
        EXPECT_TRUE(model.AwaitLevel(0)) << index;
        std::optional<AskedLevel> asked = model.TakeLevel();
        ASSERT_TRUE(asked) << index;
        EXPECT_EQ(asked->Index, index);
        EXPECT_FALSE(asked->Level);
        EXPECT_EQ(asked->Failure, LevelReadFailure::NoSuchLevel);
    }
    model.GiveBack(std::move(taken.Texture));
    model.AskLevel(1);
    std::optional<AskedLevel> asked = model.TakeLevel();
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->Failure, LevelReadFailure::NoSuchLevel);
}

TEST(AskedLevel, ABrokenStreamOrAChangedFileIsSaidSo) {
    TemporaryFolder folder;
    const std::string path = folder.File("broken.paa");
    const std::vector<uint8_t> block = {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0};
    // A plain 4 x 4 top level, then an LZO level whose stream is cut short.
    std::vector<uint8_t> cut = LiteralLzo(block);
    cut.resize(cut.size() - 2);
    WriteStoredLevels(path, 0xFF01, {{4, 4, block}, {0x8000 | 4, 4, cut}});
    TextureModel model(NoPreload());
    TakenTexture taken = model.Take(path);
    ASSERT_EQ(taken.Levels.size(), 2u);
    std::optional<AskedLevel> asked = AskAndWait(model, 1);
    ASSERT_TRUE(asked);
    EXPECT_FALSE(asked->Level);
    EXPECT_EQ(asked->Failure, LevelReadFailure::BadStream);

    // Rewritten whole with a sound level: not the file the texture came from.
    const auto time = fs::last_write_time(path);
    WriteStoredLevels(path, 0xFF01, {{4, 4, block}, {0x8000 | 4, 4, LiteralLzo(block)}});
    fs::last_write_time(path, time + std::chrono::seconds(1));
    asked = AskAndWait(model, 1);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->Failure, LevelReadFailure::FileChanged);
}

TEST(AskedLevel, TheFactsOfTheTextureOnShowAreThoseOfItsFile) {
    TemporaryFolder folder;
    const std::string broken = folder.File("broken.paa");
    const std::vector<uint8_t> block = {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0};
    // "CGVA" of 4 bytes, then an LZO top level that expands to nothing.
    const std::vector<uint8_t> tag = {'G', 'G', 'A', 'T', 'C', 'G', 'V', 'A', 4, 0, 0, 0, 0x10, 0x20, 0x30, 0x40};
    WriteStoredLevels(broken, 0xFF01, {{0x8000 | 4, 4, {0x11, 0, 0}}}, tag);

    TextureModel model(NoPreload());
    const std::string lzo = Sample("rings_dxt5_lzo.paa");
    TakenTexture taken = model.Take(lzo);
    const ShownTextureFacts& facts = model.ShownFacts();
    EXPECT_EQ(facts.Path, lzo);
    EXPECT_TRUE(facts.Opened);
    EXPECT_EQ(facts.FileSize, 57022);
    EXPECT_EQ(facts.Type, 0xFF05);
    ASSERT_EQ(facts.Levels.size(), 9u);
    EXPECT_EQ(facts.Levels[0].Width, 256);
    EXPECT_EQ(facts.Levels[0].StoredSize, 40815u);
    EXPECT_EQ(facts.Levels[0].Compression, LevelCompression::Lzo);
    ASSERT_EQ(facts.Tags.size(), 5u);
    EXPECT_EQ(facts.Tags[4].Offsets.size(), 16u);
    EXPECT_EQ(facts.TopStatus, LevelStatus::Ready);

    taken = model.Take(broken);
    EXPECT_FALSE(taken.Texture->Mipmaps[0]);
    EXPECT_EQ(model.ShownFacts().Path, broken);
    EXPECT_EQ(model.ShownFacts().FileSize, int64_t(fs::file_size(broken)));
    ASSERT_EQ(model.ShownFacts().Tags.size(), 1u);
    EXPECT_EQ(model.ShownFacts().Tags[0].Value, 0x40302010u);
    EXPECT_EQ(model.ShownFacts().TopStatus, LevelStatus::BadStream);

    taken = model.Take(folder.File("missing.paa"));
    EXPECT_FALSE(taken.Texture);
    EXPECT_FALSE(model.ShownFacts().Opened);
    EXPECT_TRUE(model.ShownFacts().Levels.empty());
}

}  // namespace
