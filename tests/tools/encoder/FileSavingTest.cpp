#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "tests/tools/encoder/TextureTestFiles.h"
#include "tools/encoder/FileSaving.h"

using sample_encoder::SaveBytes;

namespace {

TEST(FileSaving, SaveBytesReportsAFolderThatIsNotThere) {
    TemporaryFolder folder;
    EXPECT_THROW(SaveBytes(folder.File("missing/texture.paa"), {1, 2, 3}), std::runtime_error);
    SaveBytes(folder.File("texture.paa"), {1, 2, 3});
    EXPECT_EQ(encoder_tests::ReadBytes(folder.File("texture.paa")), (std::vector<uint8_t>{1, 2, 3}));
}

}  // namespace
