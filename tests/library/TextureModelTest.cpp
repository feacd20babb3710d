// The texture model and its worker: preloaded neighbours handed over only
// while their files are unchanged, the wait for a read under way, work for
// positions left behind dropped, the memory budget, and what is given back.
// Nothing here is timed: where a texture came from is read from the counts,
// and the worker is held still through the model's hooks.
#include "library/TextureModel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "codec/unTextureLoader.h"
#include "tests/support/Gate.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TinyTextures.h"

namespace {

namespace fs = std::filesystem;
using Paths = std::vector<std::string>;

constexpr int Side = 64;
constexpr size_t LevelBytes = Side * Side * 4;

// An opaque texture of one colour: blue, green and red all `value`.
void WriteFilled(const std::string& path, uint8_t value, int side = Side) {
    std::vector<uint8_t> bgra;
    for (int i = 0; i < side * side; ++i) bgra.insert(bgra.end(), {value, value, value, 255});
    WriteArgb8888(path, side, side, bgra);
}

uint8_t FirstByte(const TexturePtr& texture) { return texture->Mipmaps[0]->Data[0]; }

class TextureModelTest : public ::testing::Test {
protected:
    // A list of `count` textures a.paa, b.paa, ... each filled with its
    // position + 1, and a model over it.
    void MakeModel(int count, TextureModelSettings settings = TextureModelSettings()) {
        for (int i = 0; i < count; ++i) {
            list.push_back(folder.File(std::string(1, char('a' + i)) + ".paa"));
            WriteFilled(list.back(), uint8_t(i + 1));
        }
        settings.Pool = &pool;
        model = std::make_unique<TextureModel>(settings);
        model->FileList = list;
    }

    // What the window does at each step: give back the texture shown, then
    // take the one at `index`.
    TexturePtr& StepTo(int index, Travel travel = Travel::Forward) {
        model->GiveBack(std::move(shown));
        model->FileIndex = index;
        model->SetTravel(travel);
        shown = model->Take(model->FileList[index]).Texture;
        return shown;
    }

    TemporaryFolder folder;
    BufferPool pool{BufferPool::Limits{1024, 64 << 20, 8}};
    Paths list;
    std::unique_ptr<TextureModel> model;
    TexturePtr shown;
};

TEST_F(TextureModelTest, NeighboursArePreloadedAndHandedOverFromTheCache) {
    MakeModel(5);
    ASSERT_EQ(FirstByte(StepTo(0)), 1);
    model->WaitUntilIdle();
    // Next, previous (wrapping), then one further ahead.
    EXPECT_EQ(model->CachedPaths(), (Paths{list[1], list[4], list[2]}));

    ASSERT_EQ(FirstByte(StepTo(1)), 2);
    TextureModelCounts counts = model->Counts();
    EXPECT_EQ(counts.CacheHits, 1u);
    EXPECT_EQ(counts.CallerLoads, 1u);
    // The step takes exactly what Load gives.
    unTextureLoader loader;
    const TexturePtr expected(loader.Load(list[1], 1));
    ASSERT_EQ(shown->MipCount, expected->MipCount);
    EXPECT_EQ(0, std::memcmp(shown->Mipmaps[0]->Data.get(), expected->Mipmaps[0]->Data.get(), LevelBytes));

    // Left after Right: the texture given back is the one shown again.
    model->WaitUntilIdle();
    const unTexture* first = nullptr;
    for (const std::string& path : model->CachedPaths()) EXPECT_NE(path, list[4]) << "left behind";
    StepTo(0, Travel::Backward);
    first = shown.get();
    StepTo(1);
    StepTo(0, Travel::Backward);
    EXPECT_EQ(shown.get(), first);
    EXPECT_EQ(model->Counts().CallerLoads, 1u);
    EXPECT_EQ(model->Counts().CacheHits, 4u);
}

struct ChangeCase {
    const char* name;
    void (*change)(const std::string& path);
};

const ChangeCase ChangeCases[] = {
    {"RewrittenWithAnotherSize", [](const std::string& path) { WriteFilled(path, 200, Side / 2); }},
    {"ReplacedByRenameWithSameSizeAndTime",
     [](const std::string& path) {
         const auto time = fs::last_write_time(path);
         WriteFilled(path + ".new", 200);
         fs::last_write_time(path + ".new", time);
         fs::rename(path + ".new", path);
     }},
    {"RewrittenInPlaceWithSameSize",
     [](const std::string& path) {
         const auto time = fs::last_write_time(path);
         WriteFilled(path, 200);
         fs::last_write_time(path, time + std::chrono::seconds(1));
     }},
};

class ChangedNeighbourTest : public TextureModelTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangedNeighbourTest, IsReadAfreshAtTheStep) {
    MakeModel(3);
    StepTo(0);
    model->WaitUntilIdle();
    ASSERT_EQ(model->Counts().Preloaded, 2u);
    GetParam().change(list[1]);

    EXPECT_EQ(FirstByte(StepTo(1)), 200);
    EXPECT_EQ(model->Counts().CacheHits, 0u);
    EXPECT_EQ(model->Counts().StaleStamps, 1u);
    EXPECT_EQ(model->Counts().CallerLoads, 2u);
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangedNeighbourTest, ::testing::ValuesIn(ChangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextureModelTest, DeletedNeighbourCannotBeOpenedAndIsNotCreated) {
    MakeModel(3);
    StepTo(0);
    model->WaitUntilIdle();
    fs::remove(list[1]);
    EXPECT_FALSE(StepTo(1));
    EXPECT_FALSE(fs::exists(list[1]));
    EXPECT_EQ(model->Counts().StaleStamps, 1u);
}

TEST_F(TextureModelTest, JumpAwayDropsTheWorkOfThePositionLeft) {
    MakeModel(8);
    auto gate = std::make_shared<Gate>();
    auto reached = std::make_shared<Gate>();
    TextureModelHooks hooks;
    hooks.BeforePreloadDecode = [gate, reached](const std::string&) {
        reached->Open();
        gate->Wait();
    };
    model->SetHooks(hooks);
    OpenGateOnExit opener{gate};

    StepTo(0);
    reached->Wait();  // the worker holds b's read, before its decode
    EXPECT_EQ(model->PendingPreloads(), (Paths{list[1], list[7], list[2]}));

    // End: the last file, read here; the old plan's queue is gone at once.
    EXPECT_EQ(FirstByte(StepTo(7, Travel::Backward)), 8);
    EXPECT_EQ(model->PendingPreloads(), (Paths{list[1], list[6], list[5]}));

    gate->Open();
    model->WaitUntilIdle();
    EXPECT_TRUE(model->PendingPreloads().empty());
    // b was stopped before its decode; a came back from the window.
    EXPECT_EQ(model->Counts().Cancelled, 1u);
    EXPECT_EQ(model->CachedPaths(), (Paths{list[6], list[0], list[5]}));

    // Home, with nothing held up: the first file again straight from the cache.
    EXPECT_EQ(FirstByte(StepTo(0)), 1);
    EXPECT_EQ(model->Counts().CacheHits, 1u);
    model->WaitUntilIdle();
    EXPECT_EQ(model->CachedPaths(), (Paths{list[1], list[7], list[2]}));
}

TEST_F(TextureModelTest, StepWaitsForTheWorkersReadOfItsFile) {
    MakeModel(3);
    auto gate = std::make_shared<Gate>();
    auto reached = std::make_shared<Gate>();
    TextureModelHooks hooks;
    hooks.BeforePreloadDecode = [gate, reached, b = list[1]](const std::string& path) {
        if (path != b) return;
        reached->Open();
        gate->Wait();
    };
    // The step is about to wait: only now may the read go on.
    hooks.BeforeWaitingForWorker = [gate](const std::string&) { gate->Open(); };
    model->SetHooks(hooks);
    OpenGateOnExit opener{gate};

    StepTo(0);
    reached->Wait();
    EXPECT_EQ(FirstByte(StepTo(1)), 2);
    const TextureModelCounts counts = model->Counts();
    EXPECT_EQ(counts.WorkerWaits, 1u);
    EXPECT_EQ(counts.CallerLoads, 1u);
    EXPECT_EQ(counts.Cancelled, 0u);
}

TEST_F(TextureModelTest, NeighboursStayWithinTheBudgetFarthestLeftOut) {
    TextureModelSettings settings;
    settings.PreloadBudget = LevelBytes * 5 / 2;
    MakeModel(5, settings);
    StepTo(0);
    model->WaitUntilIdle();
    // b and e fit; c, one further ahead, would not.
    EXPECT_EQ(model->CachedPaths(), (Paths{list[1], list[4]}));
    EXPECT_EQ(model->Counts().Cancelled, 1u);

    // At b: c ahead and a behind (given back); d would not fit, e is let go.
    StepTo(1);
    model->WaitUntilIdle();
    EXPECT_EQ(model->CachedPaths(), (Paths{list[2], list[0]}));
    EXPECT_EQ(model->Counts().Dropped, 1u);
    EXPECT_EQ(model->Counts().CacheHits, 1u);
}

TEST_F(TextureModelTest, NewListDropsNeighboursOfTheOldOne) {
    MakeModel(4);
    StepTo(0);
    model->WaitUntilIdle();
    ASSERT_EQ(model->CachedPaths().size(), 3u);

    Paths other;
    for (const char* name : {"x.paa", "y.paa"}) {
        other.push_back(folder.File(name));
        WriteFilled(other.back(), 9);
    }
    model->FileList = other;
    StepTo(0);
    model->WaitUntilIdle();
    EXPECT_EQ(model->CachedPaths(), Paths{other[1]});
    EXPECT_EQ(model->Counts().Dropped, 4u);  // b, c and d, and a given back
}

TEST_F(TextureModelTest, WhatItDidNotHandOutIsReleasedNotKept) {
    MakeModel(3);
    StepTo(0);
    model->WaitUntilIdle();
    // A texture made elsewhere is released; the one on show stays lent.
    auto planted = TexturePtr(new unTexture());
    planted->PaletteSize = 200;
    model->GiveBack(std::move(planted));
    EXPECT_EQ(model->CachedPaths(), (Paths{list[1], list[2]}));
    // Emptied after it was taken, it no longer stands for its file.
    ResetTexture(*shown);
    StepTo(1);
    model->WaitUntilIdle();
    EXPECT_EQ(model->CachedPaths(), (Paths{list[2], list[0]}));
    EXPECT_EQ(model->Counts().Preloaded, 3u);  // b, c, then a again
}

TEST_F(TextureModelTest, WithoutPreloadingEveryStepReadsAndReusesTheArrays) {
    TextureModelSettings settings;
    settings.Preload = false;
    MakeModel(3, settings);
    StepTo(0);
    const uint8_t* pixels = shown->Mipmaps[0]->Data.get();
    EXPECT_EQ(FirstByte(StepTo(1)), 2);
    EXPECT_EQ(shown->Mipmaps[0]->Data.get(), pixels);
    EXPECT_EQ(FirstByte(StepTo(0, Travel::Backward)), 1);
    EXPECT_TRUE(model->CachedPaths().empty());
    EXPECT_TRUE(model->PendingPreloads().empty());
    EXPECT_EQ(model->Counts().CallerLoads, 3u);
    EXPECT_EQ(model->Counts().CacheHits, 0u);
}

TEST_F(TextureModelTest, EmptyListPlansNothingAndAFailedFileIsNotKept) {
    MakeModel(0);
    const std::string lone = folder.File("lone.paa");
    WriteTruncatedTexture(lone);
    TakenTexture taken = model->Take(lone);
    ASSERT_TRUE(taken.Texture);
    EXPECT_EQ(taken.Texture->MipCount, 0);
    EXPECT_TRUE(model->PendingPreloads().empty());
    model->GiveBack(std::move(taken.Texture));
    EXPECT_TRUE(model->CachedPaths().empty());
}

}  // namespace
