// Files of a few bytes whose level claims far more pixels than the bytes
// describe: the level is what a full load decodes, and the pixels the bytes
// cannot reach are never written, so the pages behind them never take
// memory. Both for the level a step shows and for a further level.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "codec/unTextureLoader.h"
#include "library/TextureModel.h"
#include "library/TopLevelReading.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TinyTextures.h"

namespace {

// 64 MiB decoded; the largest sides would cost the suites a gigabyte each
// under the sanitizers' shadow memory.
constexpr int Side = 4096;
constexpr size_t LevelBytes = size_t(Side) * Side * 4;
// Whatever the bytes reach, a huge page or two at the start of the array.
constexpr size_t MostResident = size_t(8) << 20;

// Bytes of the whole pages in [data, data + bytes) that are in memory now.
size_t ResidentBytes(const uint8_t* data, size_t bytes) {
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + page - 1) / page * page;
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) / page * page;
    if (end <= begin) return 0;
    std::vector<unsigned char> resident((end - begin) / page);
    if (::mincore(reinterpret_cast<void*>(begin), end - begin, resident.data()) != 0) return SIZE_MAX;
    return size_t(std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; })) * page;
}

struct ClaimCase {
    const char* name;
    uint16_t type;
    std::vector<uint8_t> stored;
};

std::vector<uint8_t> Counting(size_t count) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = uint8_t(i * 37 + 11);
    return bytes;
}

const ClaimCase Cases[] = {
    {"DxtStoredSizeZero", 0xFF01, {}},
    {"DxtWrongSize", 0xFF05, std::vector<uint8_t>(100, 0x5A)},
    {"LzssOfAFewBytes", 0x8888, LiteralLzss(Counting(64))},
};

class ClaimedLevelTest : public ::testing::TestWithParam<ClaimCase> {
protected:
    TemporaryFolder folder;
};

TEST_P(ClaimedLevelTest, TheLevelShownTakesOnlyWhatItsBytesDescribe) {
    const ClaimCase& c = GetParam();
    const std::string path = folder.File("claim.paa");
    WriteStoredLevels(path, c.type, {{Side, Side, c.stored}});
    BufferPool pool;
    TopLevelRead read = ReadTopLevel(path, pool);
    ASSERT_TRUE(read.Texture && read.Texture->Mipmaps[0]);
    const unMipmap& level = *read.Texture->Mipmaps[0];
    ASSERT_EQ(level.Width, Side);
    EXPECT_LT(ResidentBytes(level.Data.get(), LevelBytes), MostResident);

    unTextureLoader loader;
    const TexturePtr full(loader.Load(path, 1));
    ASSERT_TRUE(full && full->Mipmaps[0]);
    EXPECT_EQ(std::memcmp(level.Data.get(), full->Mipmaps[0]->Data.get(), LevelBytes), 0);
    ReleaseToPool(read, pool);
}

TEST_P(ClaimedLevelTest, AFurtherLevelTakesOnlyWhatItsBytesDescribe) {
    const ClaimCase& c = GetParam();
    const std::string path = folder.File("claim.paa");
    // A sound 4 x 4 top level of the same type, then the claim.
    const std::vector<uint8_t> top = c.type == 0xFF01   ? std::vector<uint8_t>(8, 0x33)
                                     : c.type == 0xFF05 ? std::vector<uint8_t>(16, 0x33)
                                                        : LiteralLzss(Counting(64));
    WriteStoredLevels(path, c.type, {{4, 4, top}, {Side, Side, c.stored}});
    TextureModelSettings settings;
    settings.Preload = false;
    TextureModel model(settings);
    TakenTexture taken = model.Take(path);
    ASSERT_EQ(taken.Levels.size(), 2u);
    for (const bool onTheLevelThread : {false, true}) {
        SCOPED_TRACE(onTheLevelThread ? "AskLevel" : "ReadLevel");
        LevelReadFailure failure = LevelReadFailure::None;
        std::unique_ptr<unMipmap> level;
        if (onTheLevelThread) {
            model.AskLevel(1);
            ASSERT_TRUE(model.AwaitLevel(-1));
            level = std::move(model.TakeLevel()->Level);
        } else {
            level = model.ReadLevel(1, failure);
        }
        ASSERT_TRUE(level) << LevelReadFailureText(failure);
        EXPECT_LT(ResidentBytes(level->Data.get(), LevelBytes), MostResident);

        unTextureLoader loader;
        const TexturePtr full(loader.Load(path, 0));
        ASSERT_TRUE(full && full->MipCount == 2);
        EXPECT_EQ(std::memcmp(level->Data.get(), full->Mipmaps[1]->Data.get(), LevelBytes), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Claims, ClaimedLevelTest, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
