// The installed thumbnailer entry, run as a file manager runs it: its Exec
// line split into arguments, %s, %i and %o put in place in each, and the
// program named found on PATH (here: the converter just built).
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "codec/TextureDirectory.h"
#include "codec/unTextureLoader.h"
#include "export/cli/EscapedName.h"
#include "tests/export/cli/ChildProcess.h"
#include "tests/export/fixtures/TextureBytes.h"
#include "tests/support/HangGuard.h"
#include "tests/support/SkipUnlessRequired.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using namespace export_test;
namespace fs = std::filesystem;

int SampleTextureCount() {
    int count = 0;
    for (const auto& sample : fs::directory_iterator(RUVO_SAMPLES_DIR))
        count += sample.path().extension() == ".paa" || sample.path().extension() == ".pac";
    return count;
}

// The value of key in the entry's [Thumbnailer Entry] group.
std::string EntryValue(const std::string& entry, const std::string& key) {
    std::istringstream lines(entry);
    std::string line, group;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.front() == '[') group = line;
        if (group == "[Thumbnailer Entry]" && line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    }
    return {};
}

// Splits an Exec value into arguments as the desktop entry rules have it:
// blanks separate, double quotes group (a backslash in them escapes '"',
// '`', '$' and '\'), and field codes are put in place inside each argument.
std::vector<std::string> ExecArguments(const std::string& exec, const std::string& size, const std::string& input,
                                       const std::string& output) {
    std::vector<std::string> args;
    std::string current;
    bool inArgument = false, quoted = false;
    for (size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < exec.size()) {
                current += exec[++i];
            } else {
                current += c;
            }
        } else if (c == ' ') {
            if (inArgument) args.push_back(current);
            current.clear();
            inArgument = false;
        } else if (c == '"') {
            quoted = inArgument = true;
        } else if (c == '%' && i + 1 < exec.size()) {
            const char code = exec[++i];
            inArgument = true;
            if (code == 's') current += size;
            else if (code == 'i') current += input;
            else if (code == 'o') current += output;
            else if (code == '%') current += '%';
            else ADD_FAILURE() << "field code %" << code << " a thumbnailer is not given";
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument) args.push_back(current);
    return args;
}

class ThumbnailerEntryTest : public testing::Test {
protected:
    void SetUp() override {
#ifndef RUVO_THUMBNAILER_ENTRY
        // The ThreadSanitizer build has no desktop files; the plain and
        // sanitized builds, which must run everything, have them.
        RUVO_SKIP_UNLESS_REQUIRED("the desktop files are not built in this configuration");
#else
        std::ifstream in(RUVO_THUMBNAILER_ENTRY);
        ASSERT_TRUE(in) << RUVO_THUMBNAILER_ENTRY;
        entry_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
#endif
    }

    // Runs the entry's command; the program it names is this build's converter.
    ChildOutcome RunEntry(const std::string& size, const std::string& input, const std::string& output) {
        std::vector<std::string> args = ExecArguments(EntryValue(entry_, "Exec"), size, input, output);
        EXPECT_FALSE(args.empty());
        if (args.empty()) return {};
        EXPECT_EQ(args[0], EntryValue(entry_, "TryExec"));
        args[0] = RUVO_CLI_PATH;
        return RunChild(args);
    }

    std::string entry_;
};

TEST_F(ThumbnailerEntryTest, NamesTheConverterAndBothTextureTypes) {
    EXPECT_EQ(entry_.substr(0, entry_.find('\n')), "[Thumbnailer Entry]");
    EXPECT_EQ(EntryValue(entry_, "TryExec"), "ruvoruraz-cli");
    EXPECT_EQ(EntryValue(entry_, "Exec"), "ruvoruraz-cli thumbnail -s %s %i %o");
    EXPECT_EQ(EntryValue(entry_, "MimeType"), "image/x-paa;image/x-pac;");
}

// Paths with blanks and quotes, as file managers hand them over.
TEST_F(ThumbnailerEntryTest, MakesThumbnailsOfTheSamplesAtTheSizesFileManagersAsk) {
    TemporaryFolder folder;
    const std::string outputs = folder.File("cache \"thumbs\" $HOME");
    fs::create_directory(outputs);
    int made = 0;
    for (const auto& sample : fs::directory_iterator(RUVO_SAMPLES_DIR)) {
        const std::string name = sample.path().filename().string();
        if (sample.path().extension() != ".paa" && sample.path().extension() != ".pac") continue;
        const std::string input = folder.File("it's a " + name);
        fs::copy_file(sample.path(), input);
        // Every sample is square: the thumbnail is too, never larger than the texture.
        TextureDirectory directory;
        unTextureLoader loader;
        loader.CreateMissing = false;
        ASSERT_TRUE(loader.LoadDirectory(input, directory)) << name;
        const int side = directory.Levels[0].Width;
        ASSERT_EQ(directory.Levels[0].Height, side) << name;
        for (const int size : {128, 256}) {
            const std::string output = outputs + "/" + name + " " + std::to_string(size) + ".png";
            const ChildOutcome run = RunEntry(std::to_string(size), input, output);
            EXPECT_EQ(run.exitCode, 0) << name << ": " << run.err;
            EXPECT_EQ(run.err, "");
            const QImage png(QString::fromStdString(output), "PNG");
            ASSERT_FALSE(png.isNull()) << output;
            EXPECT_TRUE(png.hasAlphaChannel());
            EXPECT_EQ(png.size(), QSize(std::min(size, side), std::min(size, side))) << name << " at " << size;
            ++made;
        }
    }
    EXPECT_EQ(made, 2 * SampleTextureCount());
}

TEST_F(ThumbnailerEntryTest, ABrokenFileFailsAndWritesNothing) {
    TemporaryFolder folder;
    // A DXT1 texture whose one level claims 64 x 64 (2048 bytes) and holds 40.
    Bytes truncated(51, 0x55);
    const uint8_t head[] = {0x01, 0xFF, 0x00, 0x00, 64, 0, 64, 0, 0x00, 0x08, 0x00};
    std::copy(std::begin(head), std::end(head), truncated.begin());
    const std::string broken = folder.Write("broken texture.paa", truncated);
    const std::string garbage = folder.Write("garbage.pac", Bytes(100, 0xAB));
    for (const std::string& input : {broken, garbage, folder.File("missing.paa")}) {
        const ChildOutcome run = RunEntry("256", input, folder.File("out.png"));
        EXPECT_NE(run.exitCode, 0) << input;
        EXPECT_LT(run.exitCode, 128) << "ended by a signal";
        // Names are printed as `ls -b` prints them: the blank escaped.
        EXPECT_EQ(run.err.rfind(EscapedName(input) + ": ", 0), 0u) << run.err;
        EXPECT_FALSE(fs::exists(folder.File("out.png"))) << input;
    }
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"broken texture.paa", "garbage.pac"}));
}

// A FIFO named as a texture (a file manager may list one) is refused at
// once: nothing waits for a writer.
TEST_F(ThumbnailerEntryTest, AFifoIsRefusedWithoutWaiting) {
    const HangGuard guard;
    TemporaryFolder folder;
    const std::string fifo = folder.File("pipe.paa");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const ChildOutcome run = RunEntry("256", fifo, folder.File("out.png"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, fifo + ": not a regular file\n");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"pipe.paa"}));
}

}  // namespace
