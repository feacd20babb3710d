// The viewer's whole path under offscreen Qt: LoadCurrentFile (read, DXT5
// decode, compose, show, timings) of the largest full DXT5 level plus the
// repaint of the visible part, against memcpy of the picture's bytes in the
// same run. Also the cost a QLabel/QPixmap picture would add: converting the
// shown 24-bit picture to a pixmap, against copying the rows into it.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include "bench/MedianTimeReporter.h"

#include <QApplication>
#include <QPixmap>
#include <QScrollArea>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "viewer/MnForm.h"
#include "viewer/RowImageView.h"

namespace {

// The level record's stored size is 24 bits: 4096 x 4096 DXT5 needs exactly
// 2^24 bytes, one more than it can state, so 4096 x 4092 is the largest DXT5
// level whose blocks are all decoded.
constexpr int Width = 4096;
constexpr int Height = 4092;
constexpr int64_t PictureBytes = int64_t(Width) * Height * 3;

uint32_t NextRandom(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// A DXT5 file of varied blocks: both alpha modes and every index pattern.
std::string WriteDxt5File() {
    const std::string path = (std::filesystem::temp_directory_path() / "ruvo_viewer_bench.paa").string();
    const uint32_t blocks = (Width / 4) * (Height / 4);
    const uint32_t stored = blocks * 16;
    std::vector<uint8_t> file = {0x05,
                                 0xFF,
                                 0,
                                 0,
                                 Width & 0xFF,
                                 Width >> 8,
                                 Height & 0xFF,
                                 Height >> 8,
                                 uint8_t(stored),
                                 uint8_t(stored >> 8),
                                 uint8_t(stored >> 16)};
    file.reserve(file.size() + stored);
    uint32_t state = 0x2545F491u;
    for (uint32_t b = 0; b < blocks; ++b)
        for (int i = 0; i < 4; ++i) {
            const uint32_t r = NextRandom(state);
            file.insert(file.end(), {uint8_t(r), uint8_t(r >> 8), uint8_t(r >> 16), uint8_t(r >> 24)});
        }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
    return path;
}

TRuvOruraz* Window = nullptr;

void LoadAndRedraw(benchmark::State& state) {
    for (auto _ : state) {
        Window->LoadCurrentFile();
        Window->ScrollBox->viewport()->repaint();
    }
    if (!Window->Loaded) state.SkipWithError("the bench texture did not load");
}

void ShowRows(benchmark::State& state) {
    for (auto _ : state) Window->Img->ShowRows(Window->RgbRows, Width, Height);
}

void PixmapFromPicture(benchmark::State& state) {
    const QImage picture = Window->Img->Picture();
    for (auto _ : state) {
        QPixmap pixmap = QPixmap::fromImage(picture);
        benchmark::DoNotOptimize(pixmap.cacheKey());
    }
}

void MemcpyPicture(benchmark::State& state) {
    std::vector<uint8_t> from(static_cast<size_t>(PictureBytes), 1);
    std::vector<uint8_t> to(static_cast<size_t>(PictureBytes), 2);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

const char* const Reference = "memcpy/picture_bytes";
const char* const Measured[] = {"viewer/load_and_redraw_dxt5_4096x4092", "viewer/show_rows_4096x4092",
                                "viewer/pixmap_from_picture_4096x4092"};

// Prints each step against memcpy of the picture bytes, in wall time.
class RatioReporter : public MedianTimeReporter {
public:
    RatioReporter() : MedianTimeReporter(Clock::Wall) {}

    void PrintSummary() const {
        const double reference = Find(Reference);
        if (reference <= 0) return;
        std::printf("\n%-40s %10s %10s\n", "step", "ms", "/ memcpy");
        for (const char* name : Measured) {
            const double ms = Find(name);
            if (ms > 0) std::printf("%-40s %10.2f %9.2fx\n", name, ms, ms / reference);
        }
        std::printf("%-40s %10.2f\n/ memcpy = time of the step / time to memcpy the %lld picture bytes\n", Reference,
                    reference, static_cast<long long>(PictureBytes));
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Every LoadCurrentFile reads and decodes the file again; with preloading
    // the model would hand back the texture it was just given.
    if (qEnvironmentVariableIsEmpty("RUVO_PRELOAD")) qputenv("RUVO_PRELOAD", "0");
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    QApplication application(argc, argv);
    const std::string path = WriteDxt5File();

    TRuvOruraz window;
    window.show();
    window.FileName = path;
    window.LoadCurrentFile();
    Window = &window;

    benchmark::RegisterBenchmark(Measured[0], LoadAndRedraw)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(Measured[1], ShowRows)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(Measured[2], PixmapFromPicture)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(Reference, MemcpyPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    Window = nullptr;
    std::filesystem::remove(path);
    return 0;
}
