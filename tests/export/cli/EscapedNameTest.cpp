// Names in the text output: escaped exactly as `LC_ALL=C.UTF-8 ls -b`
// prints them, checked against ls itself.
#include "export/cli/EscapedName.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

#include "tests/export/cli/ChildProcess.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using namespace export_test;

TEST(EscapedName, EscapesWhatLsDoes) {
    const struct {
        std::string name;
        const char* text;
    } cases[] = {
        {"plain.paa", "plain.paa"},
        {"a name.paa", "a\\ name.paa"},
        {"a\nb\tc\rd", "a\\nb\\tc\\rd"},
        {"\a\b\f\v", "\\a\\b\\f\\v"},
        {"back\\slash", "back\\\\slash"},
        {std::string("nul\0x", 5), "nul\\000x"},
        {"\x01\x1b\x1f\x7f", "\\001\\033\\037\\177"},
        {"'\"#~*?$`!&;|<>(){}[]=%^:", "'\"#~*?$`!&;|<>(){}[]=%^:"},          // no shell quoting
        {"caf\xc3\xa9 \xf0\x9f\x98\x80", "caf\xc3\xa9\\ \xf0\x9f\x98\x80"},  // printable UTF-8 stays
        {"latin1 \xe9t\xe9", "latin1\\ \\351t\\351"},                        // not UTF-8
        {"\xff\xfe", "\\377\\376"},
        {"cut \xe2\x82", "cut\\ \\342\\202"},
        {"broken \xe2\x82x", "broken\\ \\342\\202x"},
        {"overlong \xc0\xaf", "overlong\\ \\300\\257"},
        {"surrogate \xed\xa0\x80", "surrogate\\ \\355\\240\\200"},
        {"csi \xc2\x9b", "csi\\ \\302\\233"},             // a C1 control: valid, not printable
        {"line \xe2\x80\xa8", "line\\ \\342\\200\\250"},  // U+2028
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(EscapedName(c.name), c.text) << c.text;
}

// Names of every kind of byte: ASCII letters and signs, controls, bytes that
// are no UTF-8, and valid characters from every range (printable or not).
std::vector<std::string> RandomNames(size_t count) {
    std::mt19937 random(17);
    const auto encode = [](char32_t c) {
        std::string s;
        if (c < 0x80) {
            s += char(c);
        } else if (c < 0x800) {
            s += char(0xC0 | c >> 6);
            s += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            s += char(0xE0 | c >> 12);
            s += char(0x80 | ((c >> 6) & 0x3F));
            s += char(0x80 | (c & 0x3F));
        } else {
            s += char(0xF0 | c >> 18);
            s += char(0x80 | ((c >> 12) & 0x3F));
            s += char(0x80 | ((c >> 6) & 0x3F));
            s += char(0x80 | (c & 0x3F));
        }
        return s;
    };
    const char32_t ranges[][2] = {{0x80, 0x100},      {0x100, 0x800},     {0x2000, 0x2070},
                                  {0xD7F0, 0xE010},   {0xFDC0, 0x10000},  {0x800, 0x10000},
                                  {0x1F300, 0x1F700}, {0xE0000, 0xE0080}, {0x10000, 0x110000}};
    std::vector<std::string> names;
    while (names.size() < count) {
        std::string name;
        const int parts = 1 + int(random() % 8);
        for (int p = 0; p < parts; ++p) {
            switch (random() % 5) {
                case 0: name += char(0x20 + random() % 0x5F); break;  // printable ASCII
                case 1: name += char(1 + random() % 0x1F); break;     // a control byte
                case 2: name += char(0x80 + random() % 0x80); break;  // a lone high byte
                default: {
                    const auto& range = ranges[random() % std::size(ranges)];
                    const char32_t c = range[0] + char32_t(random() % (range[1] - range[0]));
                    if (c >= 0xD800 && c < 0xE000) name += "\xed\xa0\x80";  // a surrogate's bytes
                    else name += encode(c);
                }
            }
        }
        if (name.find('/') != std::string::npos || name == "." || name == "..") continue;
        names.push_back(name);
    }
    return names;
}

// ls -b itself lists a folder holding every name; each line must be one
// name's EscapedName.
TEST(EscapedName, MatchesLsOnATableOfNames) {
    std::vector<std::string> names = RandomNames(400);
    for (const char* name : {"a b", " lead", "#hash", "~tilde", "-dash", "tab\tend", "\xc2\xa0nbsp", "e\xcc\x81",
                             "\xef\xbb\xbf"
                             "bom",
                             "\xe2\x80\xae"
                             "rlo",
                             "\xef\xbf\xbe", "\xf4\x8f\xbf\xbf", "\xcd\xb8", "\xee\x80\x80", "\xf8\x88\x80\x80\x80",
                             "\xc1\x81", "\xf4\x90\x80\x80"})
        names.push_back(name);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());

    TemporaryFolder folder;
    std::vector<std::string> expected;
    for (const std::string& name : names) {
        const int fd = ::open(folder.File(name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0) << EscapedName(name);
        ::close(fd);
        expected.push_back(EscapedName(name));
    }
    const ChildOutcome ls = RunChild({"/usr/bin/env", "LC_ALL=C.UTF-8", "ls", "-b", "-1", "-A", folder.Path()});
    ASSERT_EQ(ls.exitCode, 0) << ls.err;
    std::vector<std::string> lines;
    std::istringstream text(ls.out);
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(lines[i], expected[i]) << "the first line that differs";
}

}  // namespace
