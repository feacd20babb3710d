// A thousand loads through the navigation commands, good and bad files
// mixed: the memory in use stops growing once every kind has been seen.
// Under the sanitizer build the leak checker covers what is never freed.
#include <gtest/gtest.h>

#include <malloc.h>

#include "tests/support/TemporaryFolder.h"
#include "tests/support/TinyTextures.h"
#include "tests/support/ViewerTestSupport.h"
#include "viewer/MnForm.h"

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime (GCC ships no header that declares it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

TEST(RepeatedLoadTest, ThousandLoadsDoNotGrowTheHeap) {
    Dialogs().Clear();
    TemporaryFolder folder;
    WriteSolidDxt1(folder.File("a.paa"), 64, 64);
    WriteTruncatedTexture(folder.File("b.paa"));
    WriteSolidDxt5(folder.File("c.paa"), 128, 32);
    WriteCoordinateTexture(folder.File("d.paa"), 40, 30);
    WritePaletteTexture(folder.File("e.pac"), 16, 8, 8);
    WriteBytes(folder.File("f.paa"), std::vector<uint8_t>(64, 0xAB));
    WriteSolidDxt1(folder.File("g.paa"), 8, 8);

    TRuvOruraz window;
    window.OpenFile(folder.File("a.paa"));
    ASSERT_EQ(window.FileList.size(), 7u);

    auto step = [&](int i) {
        window.nextFile1Click();
        if (i % 5 == 0) window.SizeIn1Click();
        if (i % 11 == 0) window.ShowAlpha1Click();
    };
    for (int i = 0; i < 100; ++i) step(i);
    Dialogs().Messages.clear();
    const size_t warmedUp = HeapInUse();
    for (int i = 100; i < 1000; ++i) step(i);
    const size_t after = HeapInUse();

    // The 900 later loads reported their failures (and nothing else) ...
    EXPECT_GT(Dialogs().Messages.size(), 200u);
    Dialogs().Messages.clear();
    // ... and left the heap where the first hundred had brought it, give or
    // take what Qt caches (far below one leaked picture per load).
    EXPECT_LT(after, warmedUp + 64 * 1024) << "warmed up " << warmedUp << ", after " << after;
}

}  // namespace
