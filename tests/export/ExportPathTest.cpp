#include "export/ExportPath.h"

#include <gtest/gtest.h>

namespace {

struct ExportPathCase {
    const char* fileName;
    const char* ext;
    const char* expected;
};

TEST(ExportPathFor, ReplacesOnlyTheExtensionOfTheLastComponent) {
    const ExportPathCase cases[] = {
        {"/data/a.b.paa", ".tga", "/data/a.b.tga"},
        {"/data/texture", ".tga", "/data/texture.tga"},
        {"/data.v2/texture", ".bmp", "/data.v2/texture.bmp"},
        {"/data.v2/tex.pac", ".bmp", "/data.v2/tex.bmp"},
        {"/data/name.", ".tga", "/data/name.tga"},
        {"/data/.paa", ".tga", "/data/.tga"},
        {"relative.PAA", ".tga", "relative.tga"},
        {"plain", ".png", "plain.png"},
        {"/data/x.tga", ".tga", "/data/x.tga"},
        {"", ".tga", ".tga"},
    };
    for (const auto& c : cases) EXPECT_EQ(ExportPathFor(c.fileName, c.ext), c.expected) << c.fileName;
}

}  // namespace
