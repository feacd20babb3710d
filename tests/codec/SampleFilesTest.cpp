// Every sample texture, and every prefix of it, loads without fault.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "codec/TextureTypes.h"
#include "tests/codec/fixtures/LoadedTexture.h"
#include "tests/support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;
using ruvo_test::LoadPath;
using ruvo_test::TexturePtr;

std::vector<std::string> SampleFiles() {
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(RUVO_SAMPLES_DIR, ec)) {
        if (!entry.is_regular_file()) continue;
        std::string ext = entry.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (ext == ".paa" || ext == ".pac") files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The record's invariants, whatever the file held.
void ExpectWellFormed(const unTexture& t, const std::string& where) {
    ASSERT_GE(t.MipCount, -1) << where;
    ASSERT_LE(t.MipCount, MaxMipmaps) << where;
    for (int i = 0; i < MaxMipmaps; ++i) {
        ASSERT_EQ(bool(t.Mipmaps[i]), i < t.MipCount) << where << " entry " << i;
        if (!t.Mipmaps[i]) continue;
        const unMipmap& m = *t.Mipmaps[i];
        ASSERT_GE(m.Width, 0) << where;
        ASSERT_LE(m.Width, 65535) << where;
        ASSERT_GE(m.Height, 0) << where;
        ASSERT_LE(m.Height, 65535) << where;
        ASSERT_TRUE(m.Data) << where << " level " << i;
    }
    ASSERT_LE(t.PaletteSize, 256) << where;
    if (t.Palette) {
        ASSERT_EQ(t.Type, TextureType::Palette) << where;
    }
}

bool SameLevel(const unMipmap& a, const unMipmap& b) {
    return a.Width == b.Width && a.Height == b.Height &&
           std::memcmp(a.Data.get(), b.Data.get(), size_t(a.Width) * size_t(a.Height) * 4) == 0;
}

class SampleFile : public ::testing::TestWithParam<std::string> {};

TEST_P(SampleFile, LoadsWithLevels) {
    const TexturePtr t = LoadPath(GetParam(), 0);
    ASSERT_TRUE(t);
    ExpectWellFormed(*t, "whole file");
    EXPECT_NE(t->Type, TextureType::None);
    EXPECT_GE(t->MipCount, 1);
}

// Cut at every byte offset and loaded in mode 0. A level read from a prefix is
// read from the same bytes as in the whole file, so it must decode the same.
TEST_P(SampleFile, EveryPrefixLoads) {
    const std::vector<uint8_t> bytes = ReadAll(GetParam());
    ASSERT_FALSE(bytes.empty());
    const TexturePtr whole = LoadPath(GetParam(), 0);
    ASSERT_TRUE(whole);

    TemporaryFolder dir;
    const std::string path = dir.Write(fs::path(GetParam()).filename().string(), bytes);
    for (size_t length = bytes.size(); length-- > 0;) {
        ASSERT_EQ(::truncate(path.c_str(), off_t(length)), 0);
        const std::string where = "prefix of " + std::to_string(length) + " bytes";
        const TexturePtr t = LoadPath(path, 0);
        ASSERT_TRUE(t) << where;
        ExpectWellFormed(*t, where);
        if (HasFatalFailure()) return;
        if (t->Type != whole->Type) continue;
        for (int i = 0; i < t->MipCount && i < whole->MipCount; ++i)
            ASSERT_TRUE(SameLevel(*t->Mipmaps[i], *whole->Mipmaps[i])) << where << " level " << i;
        ASSERT_LE(t->MipCount, whole->MipCount) << where;
    }
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = fs::path(info.param).filename().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleFile, ::testing::ValuesIn(SampleFiles()), TestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(SampleFile);

}  // namespace
