#include "platform/WholeFiles.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "tests/export/fixtures/FileContents.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/HangGuard.h"
#include "tests/support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const std::string& path) {
    const export_test::Bytes bytes = export_test::ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

std::string ThrownMessage(void (*action)(const std::string&), const std::string& path) {
    try {
        action(path);
    } catch (const std::runtime_error& failure) {
        return failure.what();
    }
    return "no exception";
}

TEST(WholeFiles, CreatesTheFoldersAndReadsBackTheBytes) {
    TemporaryFolder folder;
    const std::string path = folder.File("a/b/file.txt");
    EXPECT_EQ(ReadWholeFile(path), std::nullopt);
    EXPECT_EQ(ReadWholeFile(folder.File("a/b/file.txt/below")), std::nullopt);
    const std::string bytes("line\n\0binary\r\n", 14);
    WriteWholeFileAtomically(path, bytes);
    EXPECT_EQ(ReadWholeFile(path), bytes);
    EXPECT_EQ(ReadText(path), bytes);
}

TEST(WholeFiles, SomethingThatIsNotAFileCannotBeRead) {
    TemporaryFolder folder;
    fs::create_directory(folder.File("folder"));
    ASSERT_EQ(::mkfifo(folder.File("fifo").c_str(), 0644), 0);  // would wait for a writer
    for (const std::string name : {"folder", "fifo"}) {
        const std::string path = folder.File(name);
        const std::string message = ThrownMessage([](const std::string& p) { ReadWholeFile(p); }, path);
        EXPECT_EQ(message.rfind("Cannot read " + path + ": ", 0), 0u) << message;
    }
}

// The form that does not throw says why: a FIFO is no regular file, and is
// never waited on.
TEST(WholeFiles, TheRefusalSaysWhyNothingWasRead) {
    const HangGuard guard;
    TemporaryFolder folder;
    fs::create_directory(folder.File("folder"));
    ASSERT_EQ(::mkfifo(folder.File("fifo").c_str(), 0644), 0);
    const std::string file = folder.File("file");
    WriteWholeFileAtomically(file, std::string("a\0b", 3));
    const struct {
        std::string path;
        std::optional<std::string> bytes;
        FileRefusal refusal;
    } cases[] = {
        {file, std::string("a\0b", 3), FileRefusal::None},
        {folder.File("none"), std::nullopt, FileRefusal::Missing},
        {folder.File("folder"), std::nullopt, FileRefusal::Folder},
        {folder.File("fifo"), std::nullopt, FileRefusal::NotRegular},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        FileRefusal refusal = FileRefusal::Failed;
        EXPECT_EQ(ReadWholeFile(c.path, refusal), c.bytes);
        EXPECT_EQ(refusal, c.refusal);
    }
    EXPECT_EQ(ThrownMessage([](const std::string& p) { ReadWholeFile(p); }, folder.File("fifo")),
              "Cannot read " + folder.File("fifo") + ": not a regular file.");
}

TEST(WholeFiles, AWriteCutShortLeavesTheOldFileAndNoTemporary) {
    TemporaryFolder folder;
    const std::string path = folder.File("f/mimeapps.list");
    WriteWholeFileAtomically(path, "old\n");
    std::string message;
    {
        FileSizeLimit limit(8);
        message =
            ThrownMessage([](const std::string& p) { WriteWholeFileAtomically(p, "longer than eight bytes\n"); }, path);
    }
    EXPECT_NE(message.find("Cannot write " + path + ": "), std::string::npos) << message;
    EXPECT_EQ(ReadText(path), "old\n");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"f", "f/mimeapps.list"}));
}

// A settings file kept elsewhere and linked into place stays linked.
TEST(WholeFiles, ALinkedFileIsReplacedAndTheLinkStays) {
    TemporaryFolder folder;
    const std::string kept = folder.Write("dotfiles/mimeapps.list", {'o', 'l', 'd'});
    fs::create_directory(folder.File("config"));
    fs::create_symlink(kept, folder.File("config/mimeapps.list"));
    WriteWholeFileAtomically(folder.File("config/mimeapps.list"), "new\n");
    EXPECT_TRUE(fs::is_symlink(folder.File("config/mimeapps.list")));
    EXPECT_EQ(ReadText(kept), "new\n");
    EXPECT_EQ(folder.Names(),
              (std::vector<std::string>{"config", "config/mimeapps.list", "dotfiles", "dotfiles/mimeapps.list"}));
}

TEST(WholeFiles, AFolderThatCannotBeCreatedIsNamed) {
    TemporaryFolder folder;
    folder.Write("blocked", {});
    const std::string path = folder.File("blocked/applications/x.desktop");
    const std::string message = ThrownMessage([](const std::string& p) { WriteWholeFileAtomically(p, "x"); }, path);
    EXPECT_NE(message.find(path), std::string::npos) << message;
    EXPECT_NE(message.find(folder.File("blocked/applications")), std::string::npos) << message;
}

}  // namespace
