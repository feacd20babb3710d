// Reading a 2048 x 2048 RGBA PNG (a photograph, its alpha another one's
// grey, made by ImageMagick from mate-backgrounds) into BGRA, as the
// converter and the viewer's picture preview do:
// - libpng: DecodePicture, the product's path;
// - stb_image: Debian's libstb reading the same bytes, swizzled to BGRA
//   (the product's path before libpng);
// - zlib_inflate: zlib inflating the picture's IDAT data alone into a
//   buffer it has touched before, the floor of any PNG reader.
// Both readers must give equal pixels before anything is timed.
#include <benchmark/benchmark.h>
#include <stb/stb_image.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/MedianTimeReporter.h"
#include "bench/RunCommand.h"
#include "encoder/PictureDecoding.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

const char* const Photo = "/usr/share/backgrounds/mate/abstract/Elephants_5640x3172.jpg";
const char* const AlphaPhoto = "/usr/share/backgrounds/mate/nature/Storm.jpg";

[[noreturn]] void Stop(const std::string& why) {
    std::fprintf(stderr, "picture_reading_bench: %s\n", why.c_str());
    std::exit(1);
}


Bytes MakeInput() {
    const fs::path folder = fs::temp_directory_path() / ("picture_reading_bench." + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string png = (folder / "input.png").string();
    if (RunCommand({"convert", Photo, "-resize", "2048x2048!", "(", AlphaPhoto, "-resize", "2048x2048!", "-colorspace", "gray",
             ")", "-alpha", "off", "-compose", "copy_opacity", "-composite", "-depth", "8", "PNG32:" + png}) != 0)
        Stop("ImageMagick's convert did not make the input (is imagemagick installed, and mate-backgrounds?)");
    std::ifstream in(png, std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove_all(folder);
    return bytes;
}

const Bytes& Input() {
    static const Bytes bytes = MakeInput();
    return bytes;
}

Bytes ReadWithStbImage(const Bytes& png) {
    int w = 0, h = 0, channels = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> rgba(
        stbi_load_from_memory(png.data(), int(png.size()), &w, &h, &channels, 4), stbi_image_free);
    if (!rgba) Stop("stb_image refused the input");
    Bytes bgra(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < bgra.size(); i += 4) {
        bgra[i] = rgba.get()[i + 2];
        bgra[i + 1] = rgba.get()[i + 1];
        bgra[i + 2] = rgba.get()[i];
        bgra[i + 3] = rgba.get()[i + 3];
    }
    return bgra;
}

BgraPicture ReadWithProduct(const Bytes& png) {
    BgraPicture picture;
    std::string problem;
    if (DecodePicture(png.data(), png.size(), picture, problem) != PictureStatus::Decoded) Stop(problem);
    return picture;
}

// The payload of every IDAT chunk, in order: one zlib stream.
Bytes ImageData(const Bytes& png) {
    Bytes data;
    for (size_t at = 8; at + 12 <= png.size();) {
        const size_t length =
            size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 | size_t(png[at + 2]) << 8 | size_t(png[at + 3]);
        if (std::memcmp(png.data() + at + 4, "IDAT", 4) == 0)
            data.insert(data.end(), png.begin() + std::ptrdiff_t(at + 8), png.begin() + std::ptrdiff_t(at + 8 + length));
        at += 12 + length;
    }
    return data;
}

void LibPng(benchmark::State& state) {
    const Bytes& png = Input();
    for (auto _ : state) benchmark::DoNotOptimize(ReadWithProduct(png).Pixels.data());
    state.counters["MB_file"] = double(png.size()) / 1e6;
}

void StbImage(benchmark::State& state) {
    const Bytes& png = Input();
    for (auto _ : state) benchmark::DoNotOptimize(ReadWithStbImage(png).data());
}

void ZlibInflate(benchmark::State& state) {
    const Bytes data = ImageData(Input());
    // 2048 rows of a filter byte and 2048 RGBA pixels.
    Bytes rows(size_t(2048) * (2048 * 4 + 1));
    for (auto _ : state) {
        uLongf size = uLongf(rows.size());
        if (uncompress(rows.data(), &size, data.data(), uLong(data.size())) != Z_OK || size != rows.size())
            Stop("zlib could not inflate the image data");
        benchmark::DoNotOptimize(rows.data());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (ReadWithProduct(Input()).Pixels != ReadWithStbImage(Input())) Stop("libpng and stb_image disagree");
    benchmark::RegisterBenchmark("picture_reading/png_2048_rgba/libpng", LibPng)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("picture_reading/png_2048_rgba/stb_image", StbImage)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("picture_reading/png_2048_rgba/zlib_inflate", ZlibInflate)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    MedianTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double libpng = reporter.Find("picture_reading/png_2048_rgba/libpng");
    const double stb = reporter.Find("picture_reading/png_2048_rgba/stb_image");
    const double inflate = reporter.Find("picture_reading/png_2048_rgba/zlib_inflate");
    if (libpng > 0 && stb > 0 && inflate > 0)
        std::printf("\nlibpng %.1f ms, stb_image %.1f ms (%.2fx), zlib inflate alone %.1f ms (libpng / inflate %.2fx)\n",
                    libpng, stb, stb / libpng, inflate, libpng / inflate);
    return 0;
}
