// A texture that vanishes between a check of its path and the open that
// follows, made deterministic: this binary's own stat() deletes the file
// named in VanishOnStat right after the VanishAfter-th look at it. A
// converter that checks a path and then opens it with a creating open would
// bring the file back, empty.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "export/cli/TextureConverter.h"
#include "tests/export/fixtures/TextureBytes.h"
#include "tests/support/TemporaryFolder.h"

namespace {
std::string VanishOnStat;
int VanishAfter = 0;
}  // namespace

// Takes the place of the C library's stat() for the whole test binary; every
// other path goes straight through.
extern "C" int stat(const char* __restrict path, struct stat* __restrict info) noexcept {
    using Stat = int (*)(const char*, struct stat*);
    static const Stat next = reinterpret_cast<Stat>(::dlsym(RTLD_NEXT, "stat"));
    const int result = next(path, info);
    if (result == 0 && !VanishOnStat.empty() && VanishOnStat == path && --VanishAfter == 0) {
        ::unlink(path);
        VanishOnStat.clear();
    }
    return result;
}

namespace {

using namespace export_test;

// Whichever look at the path the file vanishes after, it is never recreated.
TEST(ConverterOpenRace, ATextureDeletedRightAfterACheckIsNeverRecreated) {
    for (int after = 1; after <= 3; ++after)
        for (const char* command : {"export", "info"}) {
            SCOPED_TRACE(std::string(command) + ", deleted after look " + std::to_string(after));
            TemporaryFolder folder;
            const Bytes bytes = Argb8888Texture(3, 2, DistinctBgra(3, 2));
            const std::string texture = folder.Write("a.paa", bytes);
            VanishOnStat = texture;
            VanishAfter = after;
            std::ostringstream out, err;
            const int code = RunConverter({command, texture}, out, err, false);
            VanishOnStat.clear();
            // Either the texture was read before anything removed it, or it is
            // gone and reported as not openable; never an empty file in its place.
            struct stat info {};
            if (::stat(texture.c_str(), &info) == 0) {
                EXPECT_EQ(ReadBytes(texture), bytes);
                EXPECT_EQ(code, ConverterExit::Success) << err.str();
            } else {
                EXPECT_EQ(code, ConverterExit::SomeFailed);
                EXPECT_EQ(err.str(), texture + ": cannot open\n");
            }
        }
}

}  // namespace
