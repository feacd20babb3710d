#include "archive/ArchiveNames.h"

#include <gtest/gtest.h>

namespace {

TEST(ArchiveNames, NamesThatWouldLeaveTheirFolder) {
    const struct {
        const char* name;
        bool climbs;
    } cases[] = {
        {"a\\b.paa", false},      {"a/b.paa", false},     {"..a\\b..", false},     {"a\\...\\b", false},
        {"a.b\\c", false},        {"..", true},           {"..\\b.paa", true},     {"a\\..\\..\\b", true},
        {"a/../b", true},         {"a\\..", true},        {"\\etc\\passwd", true}, {"/etc/passwd", true},
        {"C:\\windows\\x", true}, {"c:relative", true},   {"1:x", false},          {"", true},
    };
    for (const auto& c : cases) EXPECT_EQ(ClimbsOut(c.name), c.climbs) << c.name;
}

TEST(ArchiveNames, KeysIgnoreCaseAndSeparator) {
    EXPECT_EQ(InnerPathOf("ca\\Data\\x.paa"), "ca/Data/x.paa");
    EXPECT_EQ(EntryKey("CA\\Data/X.PAA"), "ca/data/x.paa");
    // Bytes from 0x80 up are left as they are.
    EXPECT_EQ(EntryKey("\xC3\x89T\xC3\xA9"), "\xC3\x89t\xC3\xA9");
}

}  // namespace
