// The texture writer, each figure beside its reference from the same run:
// - encode_command: `ruvoruraz-cli encode --format dxt5` of a 2048 x 2048
//   RGBA PNG to a PAA with its whole chain, a fresh process each run, against
//   ImageMagick's DDS writer making DXT5 with mips from the same PNG;
// - lzss_sizes: the encoder's optimal LZSS parse against the sample
//   writer's lazy matcher (tools/encoder), on the stored pixels of real
//   pictures in every LZSS format;
// - lzo_sizes: lzo1x_999 (what the encoder stores) against lzo1x_1 on the
//   DXT1 and DXT5 blocks of the same pictures;
// - mip_filter_quality: the chain each filter makes, level by level, against
//   references made straight from the top level (see bench/README.md).
// The pictures are public ones from Debian packages (mate-backgrounds,
// colobot-common-textures, mypaint-data-extras).
#include <benchmark/benchmark.h>
#include <lzo/lzo1x.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "bench/MedianTimeReporter.h"
#include "bench/RunCommand.h"
#include "codec/TextureTypes.h"
#include "encoder/DxtEncoder.h"
#include "encoder/FilteredPicture.h"
#include "encoder/LevelStorage.h"
#include "encoder/LzssCompression.h"
#include "encoder/MipFilter.h"
#include "encoder/PictureDecoding.h"
#include "encoder/PixelPacking.h"
#include "encoder/SrgbCurve.h"
#include "library/LevelReading.h"
#include "tools/encoder/LzssCompressor.h"

namespace {

namespace fs = std::filesystem;

// Path is the file read at run time and Name is the label kept with the cropped picture. The
// figures below are sums or means over the whole set, so adding or removing an entry changes each
// of them.
struct Source {
    const char* Name;
    const char* Path;
};

// Photographs (cropped to 1024 x 1024 from their centre) and tileable
// textures (512 x 512 as they are).
const Source Sources[] = {
    {"ladybird", "/usr/share/backgrounds/mate/nature/LadyBird.jpg"},
    {"storm", "/usr/share/backgrounds/mate/nature/Storm.jpg"},
    {"wood", "/usr/share/backgrounds/mate/nature/Wood.jpg"},
    {"desert", "/usr/share/games/colobot/textures/desert5.png"},
    {"grass", "/usr/share/games/colobot/textures/green02.png"},
    {"cork", "/usr/share/mypaint/backgrounds/ramon/HR_Cork.png"},
    {"earth", "/usr/share/games/colobot/textures/planets/planet-earth.png"},
};
// This picture gives the command's input its colour and CommandAlpha gives it its alpha channel.
const char* const CommandPhoto = "/usr/share/backgrounds/mate/abstract/Elephants_5640x3172.jpg";
const char* const CommandAlpha = "/usr/share/backgrounds/mate/nature/Storm.jpg";

// Callers rely on this not returning: they go on without a check or a return value of their own. A
// failure inside a benchmark therefore ends the whole run with status 1 instead of leaving a wrong
// figure.
[[noreturn]] void Stop(const std::string& why) {
    std::fprintf(stderr, "encode_bench: %s\n", why.c_str());
    std::exit(1);
}

BgraPicture Load(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Stop(std::string("missing ") + path + " (tools/install-deps.sh installs its package)");
    // The extra parentheses round the first iterator keep the line from being parsed as a function
    // declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    BgraPicture picture;
    std::string problem;
    if (DecodePicture(bytes.data(), bytes.size(), picture, problem) != PictureStatus::Decoded)
        Stop(std::string(path) + ": " + problem);
    return picture;
}

// The centre side x side of a picture.
BgraPicture Crop(const BgraPicture& picture, int32_t side) {
    // Without this check the offsets below would go negative and the rows would be read from
    // outside the picture.
    if (picture.Width < side || picture.Height < side) Stop("picture below " + std::to_string(side));
    BgraPicture out(side, side);
    // An odd surplus rounds towards the top left. A 1920 x 1080 picture cropped to 1024 starts at
    // x0 = 448, y0 = 28.
    const int32_t x0 = (picture.Width - side) / 2, y0 = (picture.Height - side) / 2;
    // Each row is copied by itself, 4 bytes a pixel, because a source row is wider than the crop
    // whenever something is cut from the sides.
    for (int32_t y = 0; y < side; ++y)
        std::copy(picture.At(x0, y0 + y), picture.At(x0, y0 + y) + 4 * size_t(side), out.At(0, y));
    return out;
}

// The static list is built on the first call, and later calls return the same one, so every
// benchmark measures the same pixels and decoding happens once per run.
const std::vector<std::pair<std::string, BgraPicture>>& Pictures() {
    static const std::vector<std::pair<std::string, BgraPicture>> pictures = [] {
        std::vector<std::pair<std::string, BgraPicture>> list;
        for (const Source& s : Sources) {
            const BgraPicture picture = Load(s.Path);
            // Both sides must reach 1024 for the larger crop: a 2048 x 1000 picture gets 512. One
            // with a side below 512 stops the run in Crop.
            list.emplace_back(s.Name, Crop(picture, picture.Width >= 1024 && picture.Height >= 1024 ? 1024 : 512));
        }
        return list;
    }();
    return pictures;
}

// ---- the whole command against ImageMagick

std::string scratch;


// A 2048 x 2048 RGBA PNG: a photograph, its alpha another one's grey.
std::string CommandInput() {
    // The base name matters: the two command benchmarks look for input.paa and input.dds beside
    // this file.
    const std::string png = scratch + "/input.png";
    // The ^ scales the photograph until it covers the square, and -extent then cuts the centre
    // out. The ! stretches the alpha picture to exactly the same size, so that it covers every
    // pixel. PNG32: forces an RGBA file whatever the content.
    if (RunCommand({"convert", CommandPhoto, "-resize",      "2048x2048^", "-gravity",    "center", "-extent",     "2048x2048",
             "(",       CommandAlpha, "-resize",      "2048x2048!", "-colorspace", "gray",   ")",           "-alpha",
             "off",     "-compose",   "copy_opacity", "-composite", "-depth",      "8",      "PNG32:" + png}) != 0)
        Stop("ImageMagick's convert did not make the input (is imagemagick installed?)");
    return png;
}

void EncodeCommand(benchmark::State& state, const std::string& png) {
    for (auto _ : state)
        if (RunCommand({RUVO_CLI_PATH, "encode", "-y", "--format", "dxt5", "--out", scratch, png}) != 0)
            Stop("ruvoruraz-cli encode failed");
    // Read after the loop, so it is the size of the last run's output. file_size throws if the
    // command left no input.paa.
    state.counters["bytes"] = double(fs::file_size(scratch + "/input.paa"));
}

void ImageMagickDds(benchmark::State& state, const std::string& png) {
    for (auto _ : state)
        if (RunCommand({"convert", png, "-define", "dds:compression=dxt5", scratch + "/input.dds"}) != 0)
            Stop("convert to DDS failed");
    state.counters["bytes"] = double(fs::file_size(scratch + "/input.dds"));
}

// ---- storage sizes

std::map<std::string, double> figures;

// The pixels are packed before the loop, so only compression is timed. Cropping all pictures to
// 512 gives each the same weight in the sum: in ARGB8888 each adds 512 * 512 * 4 = 1,048,576 raw
// bytes.
void LzssSizes(benchmark::State& state, uint16_t type, bool optimal) {
    std::vector<std::vector<uint8_t>> stored;
    for (const auto& [name, picture] : Pictures()) stored.push_back(PackPixels(type, Crop(picture, 512)));
    double bytes = 0, raw = 0;
    for (auto _ : state) {
        // Starting again from zero makes the totals those of one pass over the pictures, however
        // many iterations run.
        bytes = raw = 0;
        for (const auto& pixels : stored) {
            bytes += double(optimal ? CompressLzss(pixels.data(), pixels.size(), EveryCore()).size()
                                    : sample_encoder::LzssCompress(pixels).size());
            raw += double(pixels.size());
        }
    }
    state.counters["bytes"] = bytes;
    state.counters["of_raw"] = bytes / raw;
    // PrintSummary rebuilds this key, so the two must change together. The type appears in decimal
    // here although the summary prints it in hex. A repeated run overwrites the earlier value.
    figures[std::string("lzss/") + std::to_string(type) + (optimal ? "/ours" : "/sample")] = bytes;
}

std::vector<uint8_t> Lzo1x1(const std::vector<uint8_t>& in) {
    // LZO can make incompressible data longer, and this is its worst case: 1024 bytes of input
    // need room for 1024 + 64 + 67 = 1155. The second buffer is the compressor's working memory.
    std::vector<uint8_t> out(in.size() + in.size() / 16 + 67), work(LZO1X_1_MEM_COMPRESS);
    lzo_uint length = out.size();
    // The || keeps the order: lzo_init has to succeed before the compressor is called. On return
    // length holds the bytes really written, to which the buffer is then cut.
    if (lzo_init() != LZO_E_OK || lzo1x_1_compress(in.data(), in.size(), out.data(), &length, work.data()) != LZO_E_OK)
        Stop("lzo1x_1 failed");
    out.resize(length);
    return out;
}

// Unlike LzssSizes this takes the pictures uncropped, so one of 1024 x 1024 weighs four times as
// much in the sum as one of 512 x 512.
void LzoSizes(benchmark::State& state, DxtEncoding encoding, bool best) {
    std::vector<std::vector<uint8_t>> blocks;
    DxtEncodeOptions options;
    options.Encoding = encoding;
    // The blocks are only input here, made before timing starts. Both compressors must get blocks
    // of the same quality for their sizes to compare.
    options.Quality = DxtQuality::Fast;
    for (const auto& [name, picture] : Pictures())
        blocks.push_back(EncodeDxt(picture.Pixels.data(), picture.Width, picture.Height, options, EveryCore()));
    double bytes = 0, raw = 0;
    for (auto _ : state) {
        bytes = raw = 0;
        for (const auto& b : blocks) {
            bytes += double(best ? CompressLzoBest(b.data(), b.size()).size() : Lzo1x1(b).size());
            raw += double(b.size());
        }
    }
    state.counters["bytes"] = bytes;
    state.counters["of_raw"] = bytes / raw;
    figures[std::string("lzo/") + (encoding == DxtEncoding::Dxt1 ? "dxt1" : "dxt5") + (best ? "/999" : "/1")] = bytes;
}

// ---- mip filter quality

double Sinc(double x) { return std::abs(x) < 1e-9 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x); }

// Level k straight from the top: Lanczos with 8 lobes (near the ideal
// low-pass), or the exact mean of the 2^k x 2^k pixels each texel covers.
FilterKernel Reference(bool sinc) {
    // The second Sinc is the window that fades the first to zero at the eighth lobe. At x = 0.5
    // the weight is about 0.637 * 0.994 = 0.633.
    if (sinc) return {8.0, [](double x) { return std::abs(x) < 8.0 ? Sinc(x) * Sinc(x / 8.0) : 0.0; }};
    // At level 1 the two pixels across a texel have their centres at -0.25 and 0.25, so both weigh
    // 1 and the result is their mean. A centre exactly on the edge would count half for each
    // neighbour.
    return {0.5, [](double x) { return std::abs(x) < 0.5 ? 1.0 : std::abs(x) == 0.5 ? 0.5 : 0.0; }};
}

// Both pictures must have the same size, since the loop takes its length from the first alone.
double Psnr(const BgraPicture& a, const BgraPicture& b) {
    double sum = 0;
    size_t n = 0;
    for (size_t i = 0; i < a.Pixels.size(); ++i) {
        // Alpha is the fourth byte of each pixel and is left out, so n counts colour samples,
        // three a pixel.
        if (i % 4 == 3) continue;
        const double d = double(a.Pixels[i]) - double(b.Pixels[i]);
        sum += d * d;
        ++n;
    }
    // Equal pictures would divide by zero, so they get a fixed 99 dB. An error of 1 in every
    // sample gives 10 * log10(255 * 255), about 48.1 dB.
    return sum == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 * double(n) / sum);
}

// The heading in PrintSummary names levels 1-4 in its text and must follow a change here.
constexpr int QualityLevels = 4;  // levels 1 to 4

void FilterQuality(benchmark::State& state, MipFilter filter, bool sincReference) {
    double mean = 0;
    for (auto _ : state) {
        double total = 0;
        int count = 0;
        for (const auto& [name, picture] : Pictures()) {
            const FilteredPicture top = ToFilterSpace(picture, FilterSpace::LinearLight, EveryCore());
            FilteredPicture chain = top;
            for (int k = 1; k <= QualityLevels; ++k) {
                // The width alone is enough because Crop made the pictures square. A 512 picture
                // goes through 256, 128, 64 and 32.
                const int32_t side = picture.Width >> k;
                // Each level is made from the one before, as in a real chain, so the filter's
                // losses add up. The chain stays in filter space between levels; only the copies
                // being compared go back to BGRA.
                chain = Resample(chain, side, side, filter, EveryCore());
                const FilteredPicture reference = Resample(top, side, side, Reference(sincReference), EveryCore());
                total += Psnr(ToBgra(chain, FilterSpace::LinearLight), ToBgra(reference, FilterSpace::LinearLight));
                ++count;
            }
        }
        // This averages the decibel values themselves, one for each picture and level, not the
        // squared errors behind them.
        mean = total / count;
    }
    state.counters["psnr_db"] = mean;
    figures[std::string("filter/") + FilterName(filter) + (sincReference ? "/sinc" : "/area")] = mean;
}

void PrintSummary() {
    std::printf("\nLZSS bytes over the pictures (512 x 512 each), optimal parse / sample writer:\n");
    for (uint16_t type : {TextureType::ARGB8888, TextureType::ARGB4444, TextureType::ARGB1555, TextureType::IA88}) {
        const double ours = figures[std::string("lzss/") + std::to_string(type) + "/ours"];
        const double theirs = figures[std::string("lzss/") + std::to_string(type) + "/sample"];
        // Looking up a missing key in the map gives 0, so a row whose benchmarks were filtered out
        // is skipped and nothing is divided by zero.
        if (ours > 0 && theirs > 0)
            std::printf("  0x%04X  %10.0f / %10.0f = %.3f\n", type, ours, theirs, ours / theirs);
    }
    std::printf("LZO bytes of the DXT blocks, lzo1x_999 / lzo1x_1:\n");
    for (const char* f : {"dxt1", "dxt5"}) {
        const double best = figures[std::string("lzo/") + f + "/999"], fast = figures[std::string("lzo/") + f + "/1"];
        if (best > 0 && fast > 0) std::printf("  %s  %10.0f / %10.0f = %.3f\n", f, best, fast, best / fast);
    }
    std::printf("Mip chain PSNR (dB, levels 1-4, mean over the pictures) against Lanczos-8 / area references:\n");
    for (MipFilter f : {MipFilter::Box, MipFilter::Mitchell, MipFilter::Lanczos3, MipFilter::Kaiser})
        std::printf("  %-9s %6.2f / %6.2f\n", FilterName(f), figures[std::string("filter/") + FilterName(f) + "/sinc"],
                    figures[std::string("filter/") + FilterName(f) + "/area"]);
}

}  // namespace

int main(int argc, char** argv) {
    // mkdtemp writes the folder's name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/ruvo-encode-bench-XXXXXX";
    if (!::mkdtemp(pattern)) Stop("no scratch folder");
    // Set before CommandInput and any benchmark, which all build their paths from it.
    scratch = pattern;
    const std::string png = CommandInput();
    // Real time is used because the work is done in child processes or on other threads, which the
    // calling thread's CPU time would miss. The returned pointer lets each call below add its
    // iteration count.
    const auto add = [](const std::string& name, auto run) {
        return benchmark::RegisterBenchmark(name.c_str(), run)->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    add("encode_command/ruvoruraz_cli_dxt5", [png](benchmark::State& s) { EncodeCommand(s, png); })->Iterations(1);
    add("encode_command/imagemagick_dds_dxt5", [png](benchmark::State& s) { ImageMagickDds(s, png); })->Iterations(1);
    // The lambdas capture by value because they run long after these loop variables are gone.
    for (uint16_t type : {TextureType::ARGB8888, TextureType::ARGB4444, TextureType::ARGB1555, TextureType::IA88})
        for (bool optimal : {true, false})
            add("lzss_sizes/" + std::to_string(type) + (optimal ? "/optimal" : "/sample_writer"),
                [type, optimal](benchmark::State& s) { LzssSizes(s, type, optimal); })
                ->Iterations(1);
    for (DxtEncoding e : {DxtEncoding::Dxt1, DxtEncoding::Dxt5})
        for (bool best : {true, false})
            add(std::string("lzo_sizes/") + (e == DxtEncoding::Dxt1 ? "dxt1" : "dxt5") +
                    (best ? "/lzo1x_999" : "/lzo1x_1"),
                [e, best](benchmark::State& s) { LzoSizes(s, e, best); })
                ->Iterations(1);
    for (MipFilter f : {MipFilter::Box, MipFilter::Mitchell, MipFilter::Lanczos3, MipFilter::Kaiser})
        for (bool sinc : {true, false})
            add(std::string("mip_filter_quality/") + FilterName(f) + (sinc ? "/lanczos8_reference" : "/area_reference"),
                [f, sinc](benchmark::State& s) { FilterQuality(s, f, sinc); })
                ->Iterations(1);
    // Reads the benchmark flags, such as the filter, so it must come before the run.
    benchmark::Initialize(&argc, argv);
    MedianTimeReporter reporter(MedianTimeReporter::Clock::Wall);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The figures are filled in by the benchmarks, so the summary can only follow the run.
    PrintSummary();
    fs::remove_all(scratch);
    return 0;
}
