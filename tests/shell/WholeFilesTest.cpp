#include "shell/WholeFiles.h"

#include "tests/shell/FileSizeLimit.h"
#include "tests/shell/TemporaryXdgHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

TEST(WholeFiles, CreatesTheFoldersAndReadsBackTheBytes) {
    TemporaryXdgHome home;
    const std::string path = home.Root() + "/a/b/file.txt";
    EXPECT_EQ(ReadWholeFile(path), std::nullopt);
    const std::string bytes("line\n\0binary\r\n", 14);
    WriteWholeFileAtomically(path, bytes);
    EXPECT_EQ(ReadWholeFile(path), bytes);
}

TEST(WholeFiles, AWriteCutShortLeavesTheOldFileAndNoTemporary) {
    TemporaryXdgHome home;
    const std::string folder = home.Root() + "/f";
    const std::string path = folder + "/mimeapps.list";
    WriteWholeFileAtomically(path, "old\n");
    std::string message;
    {
        FileSizeLimit limit(8);
        try {
            WriteWholeFileAtomically(path, "much longer than eight bytes\n");
        } catch (const std::runtime_error& failure) {
            message = failure.what();
        }
    }
    EXPECT_NE(message.find("Cannot write " + path + ": "), std::string::npos) << message;
    EXPECT_EQ(ReadText(path), "old\n");
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename(), "mimeapps.list");
}

TEST(WholeFiles, AFolderThatCannotBeCreatedIsNamed) {
    TemporaryXdgHome home;
    WriteText(home.Root() + "/blocked", "");
    const std::string path = home.Root() + "/blocked/applications/x.desktop";
    try {
        WriteWholeFileAtomically(path, "x");
        FAIL() << "no exception";
    } catch (const std::runtime_error& failure) {
        EXPECT_NE(std::string(failure.what()).find(path), std::string::npos) << failure.what();
    }
}

}  // namespace
