// The committed sample archive is what its generator writes, and reads back
// as the samples it was made of.
#include <gtest/gtest.h>

#include "archive/ArchiveFile.h"
#include "tools/samples/SampleArchive.h"

namespace {

TEST(SampleArchive, RegeneratingGivesTheCommittedBytesAndItsEntriesAreTheSamples) {
    const std::string path = std::string(RUVO_SAMPLES_DIR) + "/" + sample_archive::FileName;
    EXPECT_TRUE(sample_archive::SampleArchiveBytes(RUVO_SAMPLES_DIR) == sample_archive::ReadSample(path))
        << "samples/textures.pbo differs from what tools/make_sample_archive writes; run it";
    ArchiveFile archive;
    ASSERT_EQ(archive.Open(path), ArchiveFailure::None);
    EXPECT_EQ(archive.VerifyChecksum(), ArchiveChecksum::Ok);
    const struct {
        const char* entry;
        const char* sample;
        bool compressed;
    } cases[] = {{"textures/checker_dxt1_lzo.paa", "checker_dxt1_lzo.paa", false},
                 {"textures/colourfield_argb4444.paa", "colourfield_argb4444.paa", true},
                 {"textures/ui/glass_palette.pac", "glass_palette.pac", false}};
    for (const auto& c : cases) {
        const size_t index = archive.Index().Find(c.entry);
        ASSERT_NE(index, ArchiveEntryIndex::NotFound) << c.entry;
        EXPECT_EQ(archive.Entries()[index].Compressed(), c.compressed) << c.entry;
        std::vector<uint8_t> bytes;
        EXPECT_EQ(archive.ReadEntry(index, bytes), ArchiveFailure::None) << c.entry;
        EXPECT_TRUE(bytes == sample_archive::ReadSample(std::string(RUVO_SAMPLES_DIR) + "/" + c.sample)) << c.entry;
    }
}

}  // namespace
