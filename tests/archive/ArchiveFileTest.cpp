// Archives written from the format's description, read back: the header,
// each entry's exact bytes, the trailer, and every kind of bad archive.
#include "archive/ArchiveFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>

#include "tests/support/ArchiveBytes.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using namespace archive_test;

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes Noise(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (uint8_t& b : bytes) b = uint8_t(random());
    return bytes;
}

// Repeats near and far: the first bytes match the spaces before the start,
// then a stretch 4096 bytes back (written as distance 0).
Bytes Repetitive() {
    Bytes bytes = Text("      spaces first, then words words words words");
    const Bytes noise = Noise(4096, 7);
    const size_t far = bytes.size();
    bytes.insert(bytes.end(), noise.begin(), noise.end());
    bytes.insert(bytes.end(), bytes.begin() + far, bytes.begin() + far + 18);
    return bytes;
}

std::string WriteArchive(const TemporaryFolder& folder, const ArchivePlan& plan, const std::string& name = "a.pbo") {
    return folder.Write(name, ArchiveBytes(plan));
}

TEST(ArchiveFile, ReadsTheHeaderWithAndWithoutPropertiesAndTrailer) {
    for (const bool properties : {true, false})
        for (const bool trailer : {true, false}) {
            SCOPED_TRACE(std::to_string(properties) + std::to_string(trailer));
            TemporaryFolder folder;
            ArchivePlan plan;
            plan.WithProperties = properties;
            plan.PropertyList = {{"prefix", "ca\\data"}, {"product", "game"}, {"version", ""}};
            plan.Trailer = trailer;
            plan.Entries = {Entry("tex\\a.paa", Text("first"), false, 1234567),
                            Entry("b.txt", Text("second second second"), true), Entry("empty", {})};
            ArchiveFile archive;
            ASSERT_EQ(archive.Open(WriteArchive(folder, plan)), ArchiveFailure::None);
            const ArchiveHeader& header = archive.Header();
            if (properties) {
                ASSERT_EQ(header.Properties.size(), 3u);
                EXPECT_EQ(header.Properties[0].Key, "prefix");
                EXPECT_EQ(header.Properties[0].Value, "ca\\data");
                EXPECT_EQ(header.Properties[2].Key, "version");
                EXPECT_EQ(header.Properties[2].Value, "");
            } else {
                EXPECT_TRUE(header.Properties.empty());
            }
            ASSERT_EQ(header.Entries.size(), 3u);
            EXPECT_EQ(header.Entries[0].Name, "tex\\a.paa");
            EXPECT_EQ(header.Entries[0].TimeStamp, 1234567u);
            EXPECT_EQ(header.Entries[0].DataSize, 5u);
            EXPECT_TRUE(header.Entries[1].Compressed());
            EXPECT_EQ(header.Entries[1].ExpandedSize(), 20u);
            EXPECT_EQ(header.Entries[1].DataOffset, header.DataStart + 5);
            EXPECT_EQ(header.DataEnd, header.Entries[2].DataOffset);
            EXPECT_EQ(header.HasTrailerRoom(), trailer);
            EXPECT_EQ(archive.VerifyChecksum(), trailer ? ArchiveChecksum::Ok : ArchiveChecksum::None);
            Bytes bytes;
            EXPECT_EQ(archive.ReadEntry(1, bytes), ArchiveFailure::None);
            EXPECT_EQ(bytes, Text("second second second"));
            EXPECT_EQ(archive.ReadEntry(2, bytes), ArchiveFailure::None);
            EXPECT_TRUE(bytes.empty());
        }
}

TEST(ArchiveFile, EntriesComeBackByteForByte) {
    TemporaryFolder folder;
    const Bytes repetitive = Repetitive(), noise = Noise(70000, 3), someNoise = Noise(9000, 4);
    ArchivePlan plan;
    plan.Entries = {Entry("stored", noise), Entry("packed", repetitive, true), Entry("packed noise", someNoise, true)};
    ArchiveFile archive;
    ASSERT_EQ(archive.Open(WriteArchive(folder, plan)), ArchiveFailure::None);
    // The stream reaches into the spaces and 4096 bytes back: shorter than
    // its literals alone (a flag byte for 8) and the sum.
    const size_t literals = repetitive.size() + (repetitive.size() + 7) / 8 + 4;
    EXPECT_LT(archive.Entries()[1].DataSize, literals - 30);
    const Bytes expected[] = {noise, repetitive, someNoise};
    for (size_t i = 0; i < 3; ++i) {
        Bytes bytes;
        EXPECT_EQ(archive.ReadEntry(i, bytes), ArchiveFailure::None) << i;
        EXPECT_EQ(bytes, expected[i]) << i;
        Bytes copied;
        size_t pieces = 0;
        EXPECT_EQ(archive.CopyEntry(i,
                                    [&](const uint8_t* data, size_t size) {
                                        copied.insert(copied.end(), data, data + size);
                                        ++pieces;
                                        return true;
                                    }),
                  ArchiveFailure::None);
        EXPECT_EQ(copied, expected[i]) << i;
        EXPECT_EQ(pieces, 1u) << i;
    }
}

TEST(ArchiveFile, NamesMatchInAnyCaseWithEitherSeparatorAndTheFirstWins) {
    TemporaryFolder folder;
    ArchivePlan plan;
    plan.Entries = {Entry("Data\\Wall.PAA", Text("one")), Entry("data/wall.paa", Text("two")),
                    Entry("other", Text("three"))};
    ArchiveFile archive;
    ASSERT_EQ(archive.Open(WriteArchive(folder, plan)), ArchiveFailure::None);
    EXPECT_EQ(archive.Index().Find("data/wall.paa"), 0u);
    EXPECT_EQ(archive.Index().Find("DATA\\WALL.paa"), 0u);
    EXPECT_EQ(archive.Index().Find("OTHER"), 2u);
    EXPECT_EQ(archive.Index().Find("data"), ArchiveEntryIndex::NotFound);
    EXPECT_FALSE(archive.Index().IsDuplicate(0));
    EXPECT_TRUE(archive.Index().IsDuplicate(1));
    EXPECT_FALSE(archive.Index().IsDuplicate(2));
}

TEST(ArchiveFile, BadEntriesAreRefusedAndTheRestRead) {
    const auto bad = [](Bytes content, bool compress, auto change) {
        EntryPlan entry = Entry("x", std::move(content), compress);
        change(entry);
        return entry;
    };
    const struct {
        const char* what;
        EntryPlan entry;
        ArchiveFailure failure;
    } cases[] = {
        {"encrypted", bad(Text("secret"), false, [](EntryPlan& e) { e.Method = Encrypted; }),
         ArchiveFailure::Encrypted},
        {"unknown method", bad(Text("what"), false, [](EntryPlan& e) { e.Method = 0x12345678u; }),
         ArchiveFailure::UnknownMethod},
        {"stored sizes disagree", bad(Text("abc"), false, [](EntryPlan& e) { e.OriginalSize = 4; }),
         ArchiveFailure::SizeMismatch},
        {"sum off by one", bad(Text("aaaaaaaaaaaaaaaa"), true, [](EntryPlan& e) { e.SumChange = 1; }),
         ArchiveFailure::BrokenEntry},
        // "abc": a flag byte and three literals, 4 stream bytes.
        {"more than 9 times the stream", bad(Text("abc"), true, [](EntryPlan& e) { e.OriginalSize = 9 * 4 + 1; }),
         ArchiveFailure::CannotExpand},
        {"stream ends early", bad(Text("abcdefgh"), true, [](EntryPlan& e) { e.OriginalSize = 20; }),
         ArchiveFailure::CannotExpand},
        {"no room for the sum",
         bad(Bytes{1, 2, 3}, false, [](EntryPlan& e) { e.Method = Compressed, e.OriginalSize = 1; }),
         ArchiveFailure::CannotExpand},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryFolder folder;
        ArchivePlan plan;
        plan.Entries = {Entry("good", Text("fine")), c.entry, Entry("after", Text("also fine"), true)};
        ArchiveFile archive;
        ASSERT_EQ(archive.Open(WriteArchive(folder, plan)), ArchiveFailure::None);
        EXPECT_EQ(archive.EntryProblem(0), ArchiveFailure::None);
        Bytes bytes{9};
        EXPECT_EQ(archive.ReadEntry(1, bytes), c.failure);
        EXPECT_TRUE(bytes.empty());
        bool handed = false;
        EXPECT_EQ(archive.CopyEntry(1, [&](const uint8_t*, size_t) { return handed = true; }), c.failure);
        EXPECT_FALSE(handed);
        EXPECT_EQ(archive.ReadEntry(2, bytes), ArchiveFailure::None);
        EXPECT_EQ(bytes, Text("also fine"));
    }
}

TEST(ArchiveFile, BadHeadersAreRefusedWhole) {
    ArchivePlan plan;
    plan.Entries = {Entry("one", Text("first entry")), Entry("two", Text("second"))};
    const Bytes whole = ArchiveBytes(plan);
    const size_t headerEnd = whole.size() - 21 - 17;
    ArchivePlan pastEnd = plan;
    pastEnd.Entries[1].DataSize = 1000;
    ArchivePlan longName = plan;
    longName.Entries[0].Name = std::string(5000, 'n');
    const struct {
        const char* what;
        Bytes bytes;
        ArchiveFailure failure;
    } cases[] = {
        {"empty file", {}, ArchiveFailure::CutHeader},
        {"cut in a name", Bytes(whole.begin(), whole.begin() + 30), ArchiveFailure::CutHeader},
        {"cut before the closing entry's numbers", Bytes(whole.begin(), whole.begin() + headerEnd - 3),
         ArchiveFailure::CutHeader},
        {"cut in the data", Bytes(whole.begin(), whole.begin() + headerEnd + 5), ArchiveFailure::DataPastEnd},
        {"data past the end", ArchiveBytes(pastEnd), ArchiveFailure::DataPastEnd},
        {"a name longer than any", ArchiveBytes(longName), ArchiveFailure::BadHeader},
        {"not an archive", Noise(100000, 11), ArchiveFailure::DataPastEnd},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryFolder folder;
        ArchiveFile archive;
        EXPECT_EQ(archive.Open(folder.Write("bad.pbo", c.bytes)), c.failure);
        EXPECT_TRUE(archive.Entries().empty());
    }
    TemporaryFolder folder;
    ArchiveFile archive;
    EXPECT_EQ(archive.Open(folder.File("missing.pbo")), ArchiveFailure::CannotOpen);
    EXPECT_EQ(archive.Open(folder.Path()), ArchiveFailure::CannotOpen);
}

TEST(ArchiveFile, TheTrailerIsCheckedOnRequest) {
    ArchivePlan plan;
    plan.Entries = {Entry("one", Noise(3 << 20, 5))};
    Bytes bad = ArchiveBytes(plan);
    bad[bad.size() - 100] ^= 1;
    Bytes badDigest = ArchiveBytes(plan);
    badDigest.back() ^= 1;
    Bytes notZero = ArchiveBytes(plan);
    notZero[notZero.size() - 21] = 1;
    plan.Trailer = false;
    const Bytes none = ArchiveBytes(plan);
    const struct {
        const char* what;
        Bytes bytes;
        ArchiveChecksum checksum;
    } cases[] = {{"a data byte changed", bad, ArchiveChecksum::Bad},
                 {"the digest changed", badDigest, ArchiveChecksum::Bad},
                 {"no zero byte before it", notZero, ArchiveChecksum::None},
                 {"no trailer", none, ArchiveChecksum::None}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryFolder folder;
        ArchiveFile archive;
        ASSERT_EQ(archive.Open(folder.Write("a.pbo", c.bytes)), ArchiveFailure::None);
        EXPECT_EQ(archive.VerifyChecksum(), c.checksum);
    }
}

// An entry past 2 GiB of a sparse file: offsets are 64-bit, and nothing
// but the header and the entry is read.
TEST(ArchiveFile, EntriesPastTwoGibibytesOfASparseFile) {
    TemporaryFolder folder;
    const uint32_t gap = 0xC0000000u;  // 3 GiB of holes
    ArchivePlan plan;
    plan.Trailer = false;
    plan.Entries = {Entry("hole", {}), Entry("after\\hole.paa", Text("far away"))};
    plan.Entries[0].DataSize = gap;
    Bytes bytes = ArchiveBytes(plan);
    const Bytes tail = Text("far away");
    bytes.resize(bytes.size() - tail.size());
    const std::string path = folder.Write("sparse.pbo", bytes);
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const off_t at = off_t(bytes.size()) + gap;
    const bool written = ::pwrite(fd, tail.data(), tail.size(), at) == ssize_t(tail.size());
    ::close(fd);
    if (!written) GTEST_SKIP() << "no room for a sparse file of 3 GiB here";
    ArchiveFile archive;
    ASSERT_EQ(archive.Open(path), ArchiveFailure::None);
    ASSERT_EQ(archive.Entries().size(), 2u);
    EXPECT_EQ(archive.Entries()[1].DataOffset, uint64_t(at));
    Bytes entry;
    EXPECT_EQ(archive.ReadEntry(1, entry), ArchiveFailure::None);
    EXPECT_EQ(entry, tail);
}

}  // namespace
