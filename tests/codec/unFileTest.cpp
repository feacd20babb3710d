#include "codec/unFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "tests/support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;

const std::vector<uint8_t> TenBytes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

std::vector<uint8_t> ReadN(unFile& f, int32_t count, int32_t* got = nullptr) {
    std::vector<uint8_t> buf(size_t(count > 0 ? count : 0) + 4, 0xCC);
    const int32_t n = f.Read(buf.data(), count);
    if (got) *got = n;
    buf.resize(n > 0 ? size_t(n) : 0);
    return buf;
}

TEST(unFile, MissingFileIsCreatedEmptyAndOpen) {
    TemporaryFolder dir;
    const std::string path = dir.File("new.paa");
    unFile f;
    EXPECT_FALSE(f.IsOpen);
    ASSERT_TRUE(f.Open(path, 0x30));
    EXPECT_TRUE(f.IsOpen);
    EXPECT_EQ(f.Size(), 0);
    int32_t got = -2;
    ReadN(f, 4, &got);
    EXPECT_EQ(got, 0);
    f.Close();
    EXPECT_FALSE(f.IsOpen);
    ASSERT_TRUE(fs::is_regular_file(path));
    EXPECT_EQ(fs::file_size(path), 0u);
}

TEST(unFile, ExistingFileIsOpenedNotReplaced) {
    TemporaryFolder dir;
    const std::string path = dir.Write("old.paa", TenBytes);
    for (uint8_t mode : {0x00, 0x10, 0x20, 0x30, 0x40, 0x02, 0x32}) {
        unFile f;
        ASSERT_TRUE(f.Open(path, mode)) << int(mode);
        EXPECT_EQ(f.Size(), 10) << int(mode);
        EXPECT_EQ(ReadN(f, 3), (std::vector<uint8_t>{0, 1, 2})) << int(mode);
    }
    EXPECT_EQ(fs::file_size(path), 10u);
}

TEST(unFile, AccessModeThreeFails) {
    TemporaryFolder dir;
    const std::string path = dir.Write("old.paa", TenBytes);
    unFile f;
    EXPECT_FALSE(f.Open(path, 0x03));
    EXPECT_FALSE(f.IsOpen);
    EXPECT_FALSE(f.Open(path, 0x33));
}

TEST(unFile, WriteOnlyFileReportsAFailedRead) {
    TemporaryFolder dir;
    const std::string path = dir.Write("old.paa", TenBytes);
    unFile f;
    ASSERT_TRUE(f.Open(path, 0x01));
    std::vector<uint8_t> buf(4, 0xCC);
    EXPECT_EQ(f.Read(buf.data(), 4), -1);
    EXPECT_EQ(buf, std::vector<uint8_t>(4, 0xCC));
    EXPECT_EQ(f.Size(), 10);
}

TEST(unFile, FolderPathFailsAndCreatesNothing) {
    TemporaryFolder dir;
    const fs::path folder = dir.File("folder");
    fs::create_directory(folder);
    unFile f;
    EXPECT_FALSE(f.Open(folder.string(), 0x30));
    EXPECT_FALSE(f.IsOpen);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST(unFile, UnusablePathsFail) {
    TemporaryFolder dir;
    for (const std::string& path : {std::string(), dir.File("no-such-folder/x.paa")}) {
        unFile f;
        EXPECT_FALSE(f.Open(path, 0x30)) << path;
        EXPECT_FALSE(f.IsOpen) << path;
    }
    EXPECT_FALSE(fs::exists(dir.File("no-such-folder")));
}

TEST(unFile, CreationNeverGoesThroughADanglingLink) {
    // The create is exclusive: a link whose target is missing is not followed.
    TemporaryFolder dir;
    const fs::path target = dir.File("target.paa");
    const fs::path link = dir.File("link.paa");
    fs::create_symlink(target, link);
    unFile f;
    EXPECT_FALSE(f.Open(link.string(), 0x30));
    EXPECT_FALSE(fs::exists(target));
}

TEST(unFile, FifoPathFailsWithoutBlocking) {
    TemporaryFolder dir;
    const std::string path = dir.File("pipe.paa");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    unFile f;
    EXPECT_FALSE(f.Open(path, 0x30));
    EXPECT_FALSE(f.IsOpen);
}

TEST(unFile, NotOpenReadsAndSizesZero) {
    unFile f;
    std::vector<uint8_t> buf(4, 0xCC);
    EXPECT_EQ(f.Read(buf.data(), 4), 0);
    EXPECT_EQ(f.Size(), 0);
    EXPECT_EQ(buf, std::vector<uint8_t>(4, 0xCC));

    TemporaryFolder dir;
    ASSERT_TRUE(f.Open(dir.Write("a.paa", TenBytes), 0x30));
    f.Close();
    EXPECT_EQ(f.Read(buf.data(), 4), 0);
    EXPECT_EQ(f.Size(), 0);
}

TEST(unFile, ReadNearTheEndDeliversWhatIsLeft) {
    TemporaryFolder dir;
    unFile f;
    ASSERT_TRUE(f.Open(dir.Write("a.paa", TenBytes), 0x30));
    EXPECT_EQ(ReadN(f, 7).size(), 7u);
    int32_t got = -2;
    EXPECT_EQ(ReadN(f, 8, &got), (std::vector<uint8_t>{7, 8, 9}));
    EXPECT_EQ(got, 3);
    ReadN(f, 8, &got);
    EXPECT_EQ(got, 0);
    ReadN(f, 0, &got);
    EXPECT_EQ(got, 0);
}

// Reads at a position, from a file and from a memory image alike, and never
// moves the position that Read goes on from.
TEST(unFile, ReadAtLeavesThePositionAndStopsAtTheEnd) {
    struct Case {
        int64_t position;
        int32_t count;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {0, 4, {0, 1, 2, 3}}, {6, 4, {6, 7, 8, 9}}, {8, 5, {8, 9}}, {10, 3, {}}, {40, 3, {}}, {-1, 3, {}}, {2, 0, {}},
    };
    TemporaryFolder dir;
    unFile file, memory;
    ASSERT_TRUE(file.Open(dir.Write("a.paa", TenBytes), 0x30));
    ASSERT_TRUE(memory.OpenMemory(TenBytes.data(), int32_t(TenBytes.size())));
    for (unFile* f : {&file, &memory}) {
        ReadN(*f, 3);
        for (const Case& c : cases) {
            std::vector<uint8_t> buf(size_t(c.count) + 4, 0xCC);
            const int32_t got = f->ReadAt(buf.data(), c.count, c.position);
            ASSERT_EQ(got, int32_t(c.expected.size())) << "at " << c.position;
            EXPECT_TRUE(std::equal(c.expected.begin(), c.expected.end(), buf.begin())) << "at " << c.position;
            EXPECT_TRUE(std::all_of(buf.begin() + got, buf.end(), [](uint8_t b) { return b == 0xCC; }))
                << "nothing written past what was read, at " << c.position;
        }
        EXPECT_EQ(ReadN(*f, 2), (std::vector<uint8_t>{3, 4})) << "the position is where Read left it";
    }
    file.Close();
    std::vector<uint8_t> buf(4, 0xCC);
    EXPECT_EQ(file.ReadAt(buf.data(), 4, 0), 0) << "a closed file reads nothing";
}

TEST(unFile, SizeInTheMiddleLeavesThePosition) {
    TemporaryFolder dir;
    unFile f;
    ASSERT_TRUE(f.Open(dir.Write("a.paa", TenBytes), 0x30));
    ReadN(f, 4);
    EXPECT_EQ(f.Size(), 10);
    EXPECT_EQ(ReadN(f, 2), (std::vector<uint8_t>{4, 5}));
}

TEST(unFile, SeekOrigins) {
    struct Case {
        int32_t before;  // position set first
        int32_t offset;
        int origin;
        int32_t result;  // -1: refused, position unchanged
    };
    const Case cases[] = {
        {0, 3, 0, 3},  {5, 2, 1, 7},  {5, -5, 1, 0},    {5, -6, 1, -1},  {0, -1, 0, -1}, {0, -2, 2, 8},
        {0, 0, 2, 10}, {0, 5, 2, 15}, {2, 100, 0, 100}, {6, -11, 2, -1}, {4, 0, 1, 4},   {4, 1, 7, -1},
    };
    TemporaryFolder dir;
    const std::string path = dir.Write("a.paa", TenBytes);
    for (const auto& c : cases) {
        unFile f;
        ASSERT_TRUE(f.Open(path, 0x30));
        ASSERT_EQ(f.Seek(c.before, 0), c.before);
        EXPECT_EQ(f.Seek(c.offset, c.origin), c.result) << c.before << " " << c.offset << " " << c.origin;
        const int32_t now = c.result >= 0 ? c.result : c.before;
        EXPECT_EQ(f.Seek(0, 1), now) << c.before << " " << c.offset << " " << c.origin;
        int32_t got = -2;
        const std::vector<uint8_t> next = ReadN(f, 1, &got);
        if (now < 10) {
            EXPECT_EQ(next, std::vector<uint8_t>{uint8_t(now)});
        } else {
            EXPECT_EQ(got, 0) << "read past the end";
        }
    }
}

size_t OpenDescriptors() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

TEST(unFile, DestructorAndCloseReleaseTheHandle) {
    TemporaryFolder dir;
    const std::string path = dir.Write("a.paa", TenBytes);
    const size_t before = OpenDescriptors();
    {
        unFile f;
        ASSERT_TRUE(f.Open(path, 0x30));
        EXPECT_EQ(OpenDescriptors(), before + 1);
    }
    EXPECT_EQ(OpenDescriptors(), before);
    unFile g;
    ASSERT_TRUE(g.Open(path, 0x30));
    g.Close();
    EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace

namespace {

// The same reads and seeks on a file and on its bytes in memory.
TEST(unFile, AMemoryImageReadsAndSeeksAsItsFileDoes) {
    TemporaryFolder dir;
    const std::string path = dir.Write("a.paa", TenBytes);
    unFile onDisk, inMemory;
    ASSERT_TRUE(onDisk.Open(path, 0x30));
    ASSERT_TRUE(inMemory.OpenMemory(TenBytes.data(), int32_t(TenBytes.size())));
    EXPECT_TRUE(inMemory.IsOpen);
    EXPECT_EQ(inMemory.Size(), onDisk.Size());
    struct Step {
        int32_t seek;  // offset, or no seek when origin is -1
        int origin;
        int32_t read;
    };
    const Step steps[] = {{0, -1, 3}, {0, -1, 4}, {0, -1, 9}, {0, -1, 1},  {-2, 2, 5}, {2, 0, 0},
                          {5, 1, 2},  {-1, 0, 1}, {3, 2, 4},  {-11, 2, 1}, {4, 9, 1},  {0, 0, -3}};
    for (const Step& step : steps) {
        if (step.origin >= 0) {
            EXPECT_EQ(inMemory.Seek(step.seek, step.origin), onDisk.Seek(step.seek, step.origin));
        }
        int32_t gotDisk = -2, gotMemory = -2;
        EXPECT_EQ(ReadN(inMemory, step.read, &gotMemory), ReadN(onDisk, step.read, &gotDisk));
        EXPECT_EQ(gotMemory, gotDisk);
        EXPECT_EQ(inMemory.Seek(0, 1), onDisk.Seek(0, 1));
    }
    inMemory.Close();
    EXPECT_FALSE(inMemory.IsOpen);
    EXPECT_EQ(inMemory.Size(), 0);
}

}  // namespace

namespace {

// A range of an open file reads as a file of its own: positions from the
// range's start, nothing outside it, the handle left open on Close.
TEST(unFile, RangeOfAnOpenFile) {
    TemporaryFolder dir;
    std::vector<uint8_t> bytes(2000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7);
    const std::string path = dir.Write("archive.pbo", bytes);
    unFile whole;
    ASSERT_TRUE(whole.OpenExisting(path, 0x30));
    unFile f;
    ASSERT_TRUE(f.OpenRange(whole.Handle, 100, 1000));
    EXPECT_FALSE(f.InMemory());
    EXPECT_EQ(f.Size(), 1000);
    EXPECT_EQ(ReadN(f, 3), (std::vector<uint8_t>{bytes[100], bytes[101], bytes[102]}));
    // Short reads come from the read-ahead, long ones straight from the file.
    EXPECT_EQ(f.Seek(995, 0), 995);
    int32_t got = 0;
    EXPECT_EQ(ReadN(f, 10, &got), std::vector<uint8_t>(bytes.begin() + 1095, bytes.begin() + 1100));
    EXPECT_EQ(f.Seek(-900, 2), 100);
    EXPECT_EQ(ReadN(f, 600), std::vector<uint8_t>(bytes.begin() + 200, bytes.begin() + 800));
    EXPECT_EQ(ReadN(f, 2), std::vector<uint8_t>(bytes.begin() + 800, bytes.begin() + 802));
    EXPECT_EQ(f.Seek(2000, 0), 2000);
    EXPECT_EQ(ReadN(f, 4).size(), 0u);
    std::vector<uint8_t> at(8, 0xCC);
    EXPECT_EQ(f.ReadAt(at.data(), 8, 996), 4);
    EXPECT_EQ(std::vector<uint8_t>(at.begin(), at.begin() + 4), std::vector<uint8_t>(bytes.begin() + 1096, bytes.begin() + 1100));
    EXPECT_EQ(f.ReadAt(at.data(), 8, 1000), 0);
    const int handle = whole.Handle;
    f.Close();
    EXPECT_FALSE(f.IsOpen);
    EXPECT_EQ(whole.ReadAt(at.data(), 1, 5), 1);
    EXPECT_EQ(whole.Handle, handle);
}

}  // namespace
