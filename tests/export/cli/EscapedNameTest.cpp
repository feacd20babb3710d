#include "export/cli/EscapedName.h"

#include <gtest/gtest.h>

namespace {

// The escapes `ls -b` writes for the same names.
TEST(EscapedName, EscapesControlBytesAndTheBackslashAsLsDoes) {
    const struct {
        std::string name;
        const char* text;
    } cases[] = {
        {"plain name.paa", "plain name.paa"},
        {"a\nb\tc\rd", "a\\nb\\tc\\rd"},
        {"\a\b\f\v", "\\a\\b\\f\\v"},
        {"back\\slash", "back\\\\slash"},
        {std::string("nul\0x", 5), "nul\\000x"},
        {"\x01\x1b\x1f\x7f", "\\001\\033\\037\\177"},
        {"caf\xc3\xa9 \xff", "caf\xc3\xa9 \xff"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(EscapedName(c.name), c.text) << c.text;
}

}  // namespace
