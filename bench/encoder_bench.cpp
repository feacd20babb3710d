// DXT encoding of real pictures against libsquish's iterative cluster fit in
// the same process: time of the top level, and its PSNR as this codec's
// decoder shows it (codec/DxtDecoders.h), for our blocks and squish's alike.
// Every block we write is also read by the standard decode rule and must
// give the reader's pixels; a picture that breaks it fails the run.
#include <benchmark/benchmark.h>

#include <squish.h>
#include <stb/stb_image.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/MedianTimeReporter.h"
#include "codec/DxtDecoders.h"
#include "encoder/DxtEncoder.h"
#include "library/LevelReading.h"

namespace {

constexpr int Side = 1024;
constexpr size_t Pixels = size_t(Side) * Side;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "encoder_bench: %s\n", what.c_str());
    std::exit(1);
}

// Public pictures from Debian packages (tools/install-deps.sh installs them).
struct Source {
    const char* Name;
    const char* Package;
    const char* Path;
    bool Tileable;  // repeated to fill the side; a photograph is cropped at its centre
};
const Source Sources[] = {
    {"ladybird", "mate-backgrounds", "/usr/share/backgrounds/mate/nature/LadyBird.jpg", false},
    {"storm", "mate-backgrounds", "/usr/share/backgrounds/mate/nature/Storm.jpg", false},
    {"wood", "mate-backgrounds", "/usr/share/backgrounds/mate/nature/Wood.jpg", false},
    {"desert", "colobot-common-textures", "/usr/share/games/colobot/textures/desert5.png", true},
    {"grass", "colobot-common-textures", "/usr/share/games/colobot/textures/green02.png", true},
    {"cork", "mypaint-data-extras", "/usr/share/mypaint/backgrounds/ramon/HR_Cork.png", true},
    {"earth", "colobot-common-textures", "/usr/share/games/colobot/textures/planets/planet-earth.png", true},
};

// Three inputs per picture: opaque (DXT1), with soft alpha (DXT5) and with a
// cut-out shape (DXT1 with the alpha flag). A picture with alpha of its own
// keeps it for the last two.
enum class Variant { Opaque, SoftAlpha, CutOut };
const char* VariantName(Variant v) {
    return v == Variant::Opaque ? "DXT1" : v == Variant::SoftAlpha ? "DXT5" : "DXT1cutout";
}

struct Picture {
    std::vector<uint8_t> Bgra;  // Side x Side
    bool OwnAlpha = false;
};

Picture Load(const Source& s) {
    int w = 0, h = 0, channels = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> rgba(stbi_load(s.Path, &w, &h, &channels, 4), stbi_image_free);
    if (!rgba) Fail(std::string(s.Path) + ": cannot read (install " + s.Package + ")");
    Picture p;
    p.OwnAlpha = channels == 4 || channels == 2;
    p.Bgra.resize(Pixels * 4);
    const int x0 = s.Tileable ? 0 : std::max(0, (w - Side) / 2), y0 = s.Tileable ? 0 : std::max(0, (h - Side) / 2);
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) {
            const uint8_t* from = rgba.get() + (size_t((y0 + y) % h) * w + size_t((x0 + x) % w)) * 4;
            uint8_t* to = &p.Bgra[(size_t(y) * Side + x) * 4];
            to[0] = from[2], to[1] = from[1], to[2] = from[0], to[3] = from[3];
        }
    return p;
}

// Soft alpha: the picture's own green channel, faded out from the centre,
// so it has the picture's detail. Cut-out: a disc with a wavy rim.
std::vector<uint8_t> WithAlpha(const Picture& p, Variant v) {
    std::vector<uint8_t> out = p.Bgra;
    if (v == Variant::Opaque || p.OwnAlpha) {
        if (v == Variant::Opaque)
            for (size_t i = 0; i < Pixels; ++i) out[i * 4 + 3] = 255;
        if (v == Variant::CutOut)
            for (size_t i = 0; i < Pixels; ++i) out[i * 4 + 3] = out[i * 4 + 3] < 128 ? 0 : 255;
        return out;
    }
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) {
            const double dx = x - Side / 2.0, dy = y - Side / 2.0, r = std::sqrt(dx * dx + dy * dy) / (Side / 2.0);
            uint8_t& a = out[(size_t(y) * Side + x) * 4 + 3];
            if (v == Variant::SoftAlpha) {
                const double fade = std::clamp(1.4 - r, 0.0, 1.0);
                a = uint8_t(std::lround(fade * out[(size_t(y) * Side + x) * 4 + 1]));
            } else {
                const double rim = 0.8 + 0.08 * std::sin(12 * std::atan2(dy, dx));
                a = r < rim ? 255 : 0;
            }
        }
    return out;
}

struct Input {
    std::vector<uint8_t> Bgra, Rgba;  // Rgba for squish, which reads R, G, B, A
};

const Input& InputOf(int picture, Variant v) {
    static std::map<std::pair<int, int>, Input> inputs;
    static std::map<int, Picture> pictures;
    const auto key = std::make_pair(picture, int(v));
    auto it = inputs.find(key);
    if (it != inputs.end()) return it->second;
    if (!pictures.count(picture)) pictures[picture] = Load(Sources[picture]);
    Input in;
    in.Bgra = WithAlpha(pictures[picture], v);
    in.Rgba = in.Bgra;
    for (size_t i = 0; i < Pixels; ++i) std::swap(in.Rgba[i * 4], in.Rgba[i * 4 + 2]);
    return inputs[key] = std::move(in);
}

bool IsDxt5(Variant v) { return v == Variant::SoftAlpha; }

// The reader's pixels. DXT1 of an opaque picture is read without the alpha
// flag for our blocks (they never need it) and with it for squish's, which
// may use three-colour blocks for opaque pixels: the rule that suits each best.
std::unique_ptr<uint8_t[]> Decoded(const std::vector<uint8_t>& blocks, Variant v, bool ours) {
    if (IsDxt5(v)) return DecodeDXT5(blocks.data(), Side, Side, uint32_t(blocks.size()));
    const uint8_t flag = v == Variant::CutOut || !ours ? 1 : 0;
    return DecodeDXT1(blocks.data(), flag, Side, Side, uint32_t(blocks.size()));
}

double Psnr(double squaredError, double count) {
    return squaredError == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 * count / squaredError);
}

// PSNR of RGB (over the pixels that stay, for a cut-out) and of alpha.
void SetPsnr(benchmark::State& state, const std::vector<uint8_t>& source, const uint8_t* decoded, Variant v) {
    double rgb = 0, alpha = 0, rgbCount = 0;
    for (size_t i = 0; i < Pixels; ++i) {
        const uint8_t* s = &source[i * 4];
        const uint8_t* d = decoded + i * 4;
        const double da = double(s[3]) - d[3];
        alpha += da * da;
        if (v == Variant::CutOut && s[3] < 128) continue;
        for (int ch = 0; ch < 3; ++ch) rgb += (double(s[ch]) - d[ch]) * (double(s[ch]) - d[ch]);
        rgbCount += 3;
    }
    state.counters["PSNR_RGB"] = Psnr(rgb, rgbCount);
    if (v != Variant::Opaque) state.counters["PSNR_A"] = Psnr(alpha, double(Pixels));
}

// The standard rule: c0 <= c1 means three colours, (c0 + c1) / 2 and
// transparent black. Counts the blocks whose pixels differ from the reader's.
uint32_t StandardRuleDisagreements(const std::vector<uint8_t>& blocks, const uint8_t* decoded, Variant v) {
    const int blockBytes = IsDxt5(v) ? 16 : 8, offset = IsDxt5(v) ? 8 : 0, wide = Side / 4;
    uint32_t disagreeing = 0;
    for (int b = 0; b < wide * wide; ++b) {
        const uint8_t* block = &blocks[size_t(b) * blockBytes + offset];
        const uint32_t c0 = block[0] | block[1] << 8, c1 = block[2] | block[3] << 8;
        const uint32_t e0 = Rgb565To888(uint16_t(c0)), e1 = Rgb565To888(uint16_t(c1));
        uint32_t colours[4] = {e0 | 0xFF000000u, e1 | 0xFF000000u, 0xFF000000u, c0 > c1 ? 0xFF000000u : 0};
        for (int shift = 0; shift < 24; shift += 8) {
            const uint32_t a = (e0 >> shift) & 0xFF, c = (e1 >> shift) & 0xFF;
            colours[2] |= (c0 > c1 ? (2 * a + c + 1) / 3 : (a + c) / 2) << shift;
            if (c0 > c1) colours[3] |= ((a + 2 * c + 1) / 3) << shift;
        }
        const uint32_t mask = IsDxt5(v) ? 0x00FFFFFFu : 0xFFFFFFFFu;
        bool same = true;
        for (int i = 0; i < 16; ++i) {
            const int x = (b % wide) * 4 + i % 4, y = (b / wide) * 4 + i / 4;
            uint32_t reader;
            std::memcpy(&reader, decoded + (size_t(y) * Side + x) * 4, 4);
            same = same && (reader & mask) == (colours[(block[4 + i / 4] >> (2 * (i % 4))) & 3] & mask);
        }
        disagreeing += !same;
    }
    return disagreeing;
}

bool rulesBroken = false;

// CPU time of the whole process, every thread, in milliseconds: on a machine
// shared with other work, the work done rather than the wait for a core.
double ProcessCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (double(usage.ru_utime.tv_sec) + double(usage.ru_stime.tv_sec)) * 1e3 +
           (double(usage.ru_utime.tv_usec) + double(usage.ru_stime.tv_usec)) * 1e-3;
}

void SetCpu(benchmark::State& state, double startMs) {
    state.counters["cpu_ms"] = (ProcessCpuMs() - startMs) / double(state.iterations());
}

void Ours(benchmark::State& state, int picture, Variant v, DxtQuality quality) {
    const Input& in = InputOf(picture, v);
    DxtEncodeOptions options;
    options.Encoding = IsDxt5(v) ? DxtEncoding::Dxt5 : DxtEncoding::Dxt1;
    options.Quality = quality;
    options.AlphaCutOut = v == Variant::CutOut;
    std::vector<uint8_t> blocks;
    const double cpuStart = ProcessCpuMs();
    for (auto _ : state) {
        // A fresh output each time, as a writer making a file has.
        std::vector<uint8_t> out(size_t(DxtEncodedBytes(options.Encoding, Side, Side)));
        EncodeDxt(in.Bgra.data(), Side, Side, options, out.data(), EveryCore());
        benchmark::DoNotOptimize(out.data());
        blocks = std::move(out);
    }
    SetCpu(state, cpuStart);
    const auto decoded = Decoded(blocks, v, true);
    SetPsnr(state, in.Bgra, decoded.get(), v);
    // Opaque blocks must read alike without the flag too.
    const auto unflagged = IsDxt5(v) ? nullptr : DecodeDXT1(blocks.data(), 0, Side, Side, uint32_t(blocks.size()));
    const uint32_t broken = StandardRuleDisagreements(blocks, decoded.get(), v) +
                            (v == Variant::Opaque ? StandardRuleDisagreements(blocks, unflagged.get(), v) : 0);
    if (broken) {
        rulesBroken = true;
        state.SkipWithError((std::to_string(broken) + " blocks decode differently under the standard rule").c_str());
    }
}

void Squish(benchmark::State& state, int picture, Variant v) {
    const Input& in = InputOf(picture, v);
    const int flags = (IsDxt5(v) ? squish::kDxt5 : squish::kDxt1) | squish::kColourIterativeClusterFit;
    std::vector<uint8_t> blocks;
    const double cpuStart = ProcessCpuMs();
    for (auto _ : state) {
        std::vector<uint8_t> out(size_t(squish::GetStorageRequirements(Side, Side, flags)));
        squish::CompressImage(in.Rgba.data(), Side, Side, out.data(), flags);
        benchmark::DoNotOptimize(out.data());
        blocks = std::move(out);
    }
    SetCpu(state, cpuStart);
    const auto decoded = Decoded(blocks, v, false);
    SetPsnr(state, in.Bgra, decoded.get(), v);
}

std::string Name(const char* who, Variant v, int picture) {
    return std::string(who) + "/" + VariantName(v) + "/" + Sources[picture].Name;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const int pictures = int(std::size(Sources));
    for (int p = 0; p < pictures; ++p)
        for (const Variant v : {Variant::Opaque, Variant::SoftAlpha, Variant::CutOut}) {
            InputOf(p, v);  // read before anything is timed
            benchmark::RegisterBenchmark(Name("ours", v, p).c_str(), Ours, p, v, DxtQuality::Best)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            benchmark::RegisterBenchmark(Name("ours_fast", v, p).c_str(), Ours, p, v, DxtQuality::Fast)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            benchmark::RegisterBenchmark(Name("squish_icf", v, p).c_str(), Squish, p, v)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(1);
        }
    MedianTimeReporter reporter(MedianTimeReporter::Clock::Wall);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.Empty()) return rulesBroken ? 1 : 0;

    double load[3] = {0, 0, 0};
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3) load[0] = -1;
        std::fclose(f);
    }
    std::printf("\nTop level %d x %d, ours on every core (Best), squish iterative cluster fit; load %.2f %.2f %.2f\n",
                Side, Side, load[0], load[1], load[2]);
    std::printf("%-22s %9s %9s %7s %9s %9s %9s %7s %9s %9s %9s\n", "picture", "RGB ours", "squish", "diff", "A ours",
                "squish", "ms ours", "fast", "squish", "speed", "cpu");
    double diffSum = 0, ratioProduct = 1, cpuRatioProduct = 1;
    int rows = 0;
    for (const Variant v : {Variant::Opaque, Variant::SoftAlpha, Variant::CutOut})
        for (int p = 0; p < pictures; ++p) {
            const std::string ours = Name("ours", v, p), fast = Name("ours_fast", v, p), ref = Name("squish_icf", v, p);
            const double oursMs = reporter.Find(ours), refMs = reporter.Find(ref);
            if (oursMs == 0 || refMs == 0) continue;
            const double rgb = reporter.Counter(ours, "PSNR_RGB"), refRgb = reporter.Counter(ref, "PSNR_RGB");
            char alpha[2][16] = {"-", "-"};
            if (v != Variant::Opaque) {
                std::snprintf(alpha[0], sizeof alpha[0], "%.3f", reporter.Counter(ours, "PSNR_A"));
                std::snprintf(alpha[1], sizeof alpha[1], "%.3f", reporter.Counter(ref, "PSNR_A"));
            }
            const double cpuRatio = reporter.Counter(ref, "cpu_ms") / reporter.Counter(ours, "cpu_ms");
            std::printf("%-22s %9.3f %9.3f %+7.3f %9s %9s %9.1f %7.1f %9.1f %8.1fx %8.1fx\n",
                        (std::string(VariantName(v)) + " " + Sources[p].Name).c_str(), rgb, refRgb, rgb - refRgb,
                        alpha[0], alpha[1], oursMs, reporter.Find(fast), refMs, refMs / oursMs, cpuRatio);
            cpuRatioProduct *= cpuRatio;
            diffSum += rgb - refRgb;
            ratioProduct *= refMs / oursMs;
            ++rows;
        }
    if (rows)
        std::printf(
            "mean RGB PSNR difference %+.3f dB; geometric mean speed %.1fx squish (target 20x), CPU time %.1fx less "
            "(speed = squish wall time / ours on every core; cpu = squish process CPU time / ours, all threads)\n",
            diffSum / rows, std::pow(ratioProduct, 1.0 / rows), std::pow(cpuRatioProduct, 1.0 / rows));
    if (rulesBroken) Fail("blocks that the two decode rules read differently");
    return 0;
}
