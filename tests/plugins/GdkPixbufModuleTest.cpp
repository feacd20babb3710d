// The built GdkPixbuf module as GdkPixbufLoader drives it, loaded with
// dlopen and called through the table it fills: two loads on two threads at
// once, fed in pieces, give the entry point's pixels; what is no texture ends
// the load with an error, early for a long file. Runs under the sanitizers
// and ThreadSanitizer (the host's own clients are tested in clients/), there
// with G_SLICE=always-malloc: GLib 2.74's slice allocator keeps per-thread
// caches whose locking, in a library not built for it, ThreadSanitizer
// cannot see.
#ifdef RUVO_GDK_PIXBUF_MODULE
#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf-io.h>
#undef GDK_PIXBUF_ENABLE_BACKEND
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "codec/TextureFromBytes.h"

namespace {

std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The module's table, filled once per test.
class GdkPixbufModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        handle_ = dlopen(RUVO_GDK_PIXBUF_MODULE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
        auto* fillVtable = reinterpret_cast<void (*)(GdkPixbufModule*)>(dlsym(handle_, "fill_vtable"));
        auto* fillInfo = reinterpret_cast<void (*)(GdkPixbufFormat*)>(dlsym(handle_, "fill_info"));
        ASSERT_TRUE(fillVtable && fillInfo);
        fillVtable(&module_);
        fillInfo(&format_);
        // GObject's types are registered here, before any test thread.
        g_object_unref(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 1, 1));
    }
    void TearDown() override {
        if (handle_) dlclose(handle_);
    }

    struct Load {
        GdkPixbuf* Pixbuf = nullptr;
        int Updates = 0;
        ~Load() {
            if (Pixbuf) g_object_unref(Pixbuf);
        }
    };

    // Feeds `bytes` in pieces of `piece` bytes; true when the load ended well.
    bool LoadInPieces(const std::vector<uint8_t>& bytes, size_t piece, Load& load, std::string& message) const {
        GError* error = nullptr;
        const auto prepared = [](GdkPixbuf* pixbuf, GdkPixbufAnimation*, gpointer data) {
            static_cast<Load*>(data)->Pixbuf = GDK_PIXBUF(g_object_ref(pixbuf));
        };
        const auto updated = [](GdkPixbuf*, int, int, int, int, gpointer data) { ++static_cast<Load*>(data)->Updates; };
        gpointer context = module_.begin_load(nullptr, prepared, updated, &load, &error);
        bool fed = context != nullptr;
        for (size_t at = 0; fed && at < bytes.size(); at += piece)
            fed = module_.load_increment(context, bytes.data() + at, guint(std::min(piece, bytes.size() - at)), &error);
        const bool stopped = context && module_.stop_load(context, fed ? &error : nullptr);
        if (error) message = error->message;
        g_clear_error(&error);
        return fed && stopped;
    }

    void* handle_ = nullptr;
    GdkPixbufModule module_{};
    GdkPixbufFormat format_{};
};

// The entry point's pixels of the top level, as RGBA.
std::vector<uint8_t> ExpectedRgba(const std::vector<uint8_t>& file) {
    TextureLevels levels;
    if (!ReadTextureLevels(file.data(), file.size(), levels)) return {};
    std::vector<uint8_t> pixels(size_t(levels.Levels[0].Width) * levels.Levels[0].Height * 4);
    if (DecodeTextureLevel(file.data(), file.size(), 0, pixels.data(), pixels.size()) != TextureDecode::Decoded)
        return {};
    for (size_t i = 0; i < pixels.size(); i += 4) std::swap(pixels[i], pixels[i + 2]);
    return pixels;
}

std::vector<uint8_t> PixelsOf(GdkPixbuf* pixbuf) {
    if (!pixbuf) return {};
    const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
    return std::vector<uint8_t>(pixels, pixels + gdk_pixbuf_get_byte_length(pixbuf));
}

TEST_F(GdkPixbufModuleTest, TwoLoadsOnTwoThreadsGiveTheEntryPointsPixels) {
    EXPECT_EQ(format_.flags & GDK_PIXBUF_FORMAT_THREADSAFE, guint32(GDK_PIXBUF_FORMAT_THREADSAFE));
    const std::vector<uint8_t> rings = FileBytes(RUVO_SAMPLES_DIR "/rings_dxt5.paa");
    const std::vector<uint8_t> glass = FileBytes(RUVO_SAMPLES_DIR "/glass_palette.pac");
    Load ringsLoad, glassLoad;
    std::string ringsMessage, glassMessage;
    bool ringsLoaded = false, glassLoaded = false;
    std::thread one([&] { ringsLoaded = LoadInPieces(rings, 1000, ringsLoad, ringsMessage); });
    std::thread two([&] { glassLoaded = LoadInPieces(glass, 333, glassLoad, glassMessage); });
    one.join();
    two.join();
    ASSERT_TRUE(ringsLoaded) << ringsMessage;
    ASSERT_TRUE(glassLoaded) << glassMessage;
    EXPECT_EQ(ringsLoad.Updates, 1);
    EXPECT_EQ(gdk_pixbuf_get_width(ringsLoad.Pixbuf), 256);
    EXPECT_TRUE(gdk_pixbuf_get_has_alpha(ringsLoad.Pixbuf));
    EXPECT_TRUE(PixelsOf(ringsLoad.Pixbuf) == ExpectedRgba(rings));
    EXPECT_TRUE(PixelsOf(glassLoad.Pixbuf) == ExpectedRgba(glass));
}

TEST_F(GdkPixbufModuleTest, WhatIsNoTextureEndsTheLoadWithAnError) {
    const std::vector<uint8_t> rings = FileBytes(RUVO_SAMPLES_DIR "/rings_dxt5.paa");
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"PNG bytes", png},
        {"nothing", {}},
        {"cut short", std::vector<uint8_t>(rings.begin(), rings.begin() + 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load load;
        std::string message;
        EXPECT_FALSE(LoadInPieces(c.bytes, 100, load, message));
        EXPECT_EQ(load.Pixbuf, nullptr);
        EXPECT_FALSE(message.empty());
    }
}

TEST_F(GdkPixbufModuleTest, ALongFileThatNamesNoFormatIsRefusedOnceItsHeaderIsIn) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G'};
    png.resize(TextureHeaderBytes * 4);
    GError* error = nullptr;
    Load load;
    gpointer context = module_.begin_load(nullptr, nullptr, nullptr, &load, &error);
    ASSERT_NE(context, nullptr);
    size_t fed = 0;
    while (fed < png.size() && module_.load_increment(context, png.data() + fed, 4096, &error)) fed += 4096;
    EXPECT_EQ(fed, TextureHeaderBytes - 4096);
    ASSERT_NE(error, nullptr);
    g_clear_error(&error);
    EXPECT_FALSE(module_.stop_load(context, nullptr));
}

// The 33-byte file whose one DXT1 level claims 16384 x 16384 (22 stored
// bytes, no count of blocks): refused by both ways in, in a child process
// whose peak resident memory grows by less than 50 MB (the level's picture
// would take 1 GiB).
TEST_F(GdkPixbufModuleTest, ATinyFileClaimingAHugeLevelCostsWhatItHolds) {
    std::vector<uint8_t> tiny = {0x01, 0xFF, 0, 0, 0x00, 0x40, 0x00, 0x40, 22, 0, 0};
    tiny.resize(33, 0x5A);
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rusage before{}, after{};
        ::getrusage(RUSAGE_SELF, &before);
        FILE* file = ::fmemopen(tiny.data(), tiny.size(), "rb");
        GError* error = nullptr;
        GdkPixbuf* whole = file ? module_.load(file, &error) : nullptr;
        g_clear_error(&error);
        if (file) std::fclose(file);
        Load load;
        std::string message;
        const bool inPieces = LoadInPieces(tiny, 7, load, message);
        ::getrusage(RUSAGE_SELF, &after);
        const long facts[2] = {after.ru_maxrss - before.ru_maxrss, (whole || inPieces) ? 1L : 0L};
        const bool written = ::write(report[1], facts, sizeof facts) == ssize_t(sizeof facts);
        ::_exit(written ? 0 : 1);
    }
    ::close(report[1]);
    long facts[2] = {-1, -1};
    const bool read = ::read(report[0], facts, sizeof facts) == ssize_t(sizeof facts);
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(read && WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(facts[1], 0) << "the level was made";
    EXPECT_LT(facts[0], 50 * 1000) << "KiB of peak resident memory";
}

}  // namespace
#endif
