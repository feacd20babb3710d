// The image plugins as their hosts call them, against the converter's own
// path to the same pixels. What a user waits for is one picture opened:
// "qt6" is QImageReader reading the file through the built Qt 6 plugin into a
// fresh QImage; "gdk_pixbuf" is a GdkPixbufLoader of type "paa" fed the
// file's bytes and closed, as Eye of GNOME opens a file. The reference reads
// the file into a fresh buffer and decodes the top level into a fresh buffer
// through the entry point (codec/TextureFromBytes.h) on one thread, as the
// converter does; "reference_threads" passes the plugins' thread count.
// Inputs: the 4096 x 4092 DXT5 file of bench/BenchTextures.h (a level above
// the plugins' thread threshold) and samples/rings_dxt5.paa (256 x 256, what
// a folder of game textures mostly holds).
#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf.h>
#undef GDK_PIXBUF_ENABLE_BACKEND

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchTextures.h"
#include "bench/MedianTimeReporter.h"
#include "codec/TextureFromBytes.h"
#include "plugins/common/DecodeThreads.h"

namespace {

// The whole file in one read, as the plugins' hosts hand it over.
std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<uint8_t> bytes(size_t(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    return bytes;
}

void Reference(benchmark::State& state, const std::string& path, bool pluginThreads) {
    for (auto _ : state) {
        const std::vector<uint8_t> bytes = FileBytes(path);
        TextureLevels levels;
        if (!ReadTextureLevels(bytes.data(), bytes.size(), levels)) state.SkipWithError("not a texture");
        const auto size = levels.Levels[0];
        const size_t count = size_t(size.Width) * size.Height * 4;
        std::unique_ptr<uint8_t[]> pixels(new uint8_t[count]);
        const unsigned threads = pluginThreads ? DecodeThreadsFor(size.Width, size.Height) : 1;
        if (DecodeTextureLevel(bytes.data(), bytes.size(), 0, pixels.get(), count, threads) != TextureDecode::Decoded)
            state.SkipWithError("not decoded");
        benchmark::DoNotOptimize(pixels.get());
    }
}

void Qt6(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        QImageReader reader(QString::fromStdString(path));
        const QImage image = reader.read();
        if (image.isNull()) state.SkipWithError("QImageReader read nothing");
        benchmark::DoNotOptimize(image.constBits());
    }
}

void GdkPixbufLoad(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        const std::vector<uint8_t> bytes = FileBytes(path);
        GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("paa", nullptr);
        const bool loaded = loader && gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), nullptr) &&
                            gdk_pixbuf_loader_close(loader, nullptr) && gdk_pixbuf_loader_get_pixbuf(loader);
        if (!loaded) state.SkipWithError("GdkPixbuf loaded nothing");
        if (loader) g_object_unref(loader);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The built plugin and loader alone, not any installed copy.
    setenv("GDK_PIXBUF_MODULE_FILE", RUVO_LOADER_CACHE, 1);
    QCoreApplication::setLibraryPaths({RUVO_QT6_PLUGIN_DIR});
    QCoreApplication application(argc, argv);
    const std::string large = WriteLargeDxt5File("ruvo_plugins_bench_large.paa");
    const std::string small = RUVO_SAMPLES_DIR "/rings_dxt5.paa";
    for (const auto& [name, path] : {std::pair{"large", large}, std::pair{"small", small}}) {
        const std::string file = path, suffix = std::string("/") + name;
        const auto add = [](const std::string& label, auto run) {
            benchmark::RegisterBenchmark(label.c_str(), run)->Unit(benchmark::kMillisecond)->UseRealTime();
        };
        add("reference" + suffix, [file](benchmark::State& s) { Reference(s, file, false); });
        add("reference_threads" + suffix, [file](benchmark::State& s) { Reference(s, file, true); });
        add("qt6" + suffix, [file](benchmark::State& s) { Qt6(s, file); });
        add("gdk_pixbuf" + suffix, [file](benchmark::State& s) { GdkPixbufLoad(s, file); });
    }
    benchmark::Initialize(&argc, argv);
    MedianTimeReporter reporter(MedianTimeReporter::Clock::Wall);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-40s %12s %12s %8s\n", "one picture opened", "ms", "reference ms", "ratio");
    for (const char* name : {"large", "small"}) {
        const double reference = reporter.Find(std::string("reference/") + name);
        for (const char* host : {"reference_threads", "qt6", "gdk_pixbuf"}) {
            const double measured = reporter.Find(std::string(host) + "/" + name);
            if (measured > 0 && reference > 0)
                std::printf("%-40s %12.3f %12.3f %8.2fx\n", (std::string(host) + ", " + name).c_str(), measured,
                            reference, measured / reference);
        }
    }
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove(large, ignored);
    return 0;
}
