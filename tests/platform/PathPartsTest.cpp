#include "platform/PathParts.h"

#include <gtest/gtest.h>

namespace {

struct PathCase {
    const char* path;
    const char* folder;
    const char* name;
    const char* extension;
};

TEST(PathParts, FolderNameAndExtensionOfAPath) {
    const PathCase cases[] = {
        {"/data/tex/rock.paa", "/data/tex/", "rock.paa", ".paa"},
        {"/rock.paa", "/", "rock.paa", ".paa"},
        {"//rock.paa", "/", "rock.paa", ".paa"},
        {"rock.paa", "./", "rock.paa", ".paa"},
        {"./rock.paa", "./", "rock.paa", ".paa"},
        {"/a.b/c", "/a.b/", "c", ""},
        {"/data/a.b.pac", "/data/", "a.b.pac", ".pac"},
        {"/data/.paa", "/data/", ".paa", ".paa"},
        {"/data/name.", "/data/", "name.", "."},
        {"/data/", "/data/", "", ""},
        {"", "./", "", ""},
    };
    for (const PathCase& c : cases) {
        EXPECT_EQ(FolderOfPath(c.path), c.folder) << c.path;
        EXPECT_EQ(FileNamePart(c.path), c.name) << c.path;
        EXPECT_EQ(ExtensionPart(c.path), c.extension) << c.path;
    }
}

TEST(PathParts, TextureExtensionIsTheLastDotInAnyLetterCase) {
    for (const char* name : {"a.paa", "B.PAC", "c.Paa", ".paa", "x.y.pAc", "/f.d/a.PAA"})
        EXPECT_TRUE(HasTextureExtension(name)) << name;
    for (const char* name :
         {"d.paa.bak", "e.bmp", "paa", "f.paa ", "g.pa", "h.paaa", "", "/x.paa/y", "i.p\xC3\xA1\x61"})
        EXPECT_FALSE(HasTextureExtension(name)) << name;
}

TEST(PathParts, JoinPathNeverDoublesTheSlash) {
    EXPECT_EQ(JoinPath("/data", "a.paa"), "/data/a.paa");
    EXPECT_EQ(JoinPath("/data/", "a.paa"), "/data/a.paa");
    EXPECT_EQ(JoinPath("/", "a.paa"), "/a.paa");
    EXPECT_EQ(JoinPath("", "a.paa"), "a.paa");
}

}  // namespace
