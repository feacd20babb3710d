// The viewer's whole path under offscreen Qt: LoadCurrentFile (read, DXT5
// decode, compose what is on screen, timings) of the largest full DXT5 level
// plus the repaint of the visible part, against memcpy of the picture's bytes
// in the same run. Also a redraw alone (a display flag toggled), the whole
// picture composed for Copy, and the cost a QLabel/QPixmap picture would add:
// converting the whole 24-bit picture to a pixmap. The picture shown is
// checked against the plain decode before anything is timed.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include "bench/MedianTimeReporter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPixmap>
#include <QScrollArea>
#include <QWindow>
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

#include "bench/BenchTextures.h"
#include "bench/ViewerStepBench.h"
#include "viewer/MnForm.h"
#include "viewer/RowImageView.h"
#include "viewer/ShownPicture.h"

namespace {

constexpr int Width = LargeDxt5Width;
constexpr int Height = LargeDxt5Height;
constexpr int64_t PictureBytes = int64_t(Width) * Height * 3;

TRuvOruraz* Window = nullptr;

void LoadAndRedraw(benchmark::State& state) {
    for (auto _ : state) {
        Window->LoadCurrentFile();
        Window->ScrollBox->viewport()->repaint();
    }
    if (!Window->Loaded) state.SkipWithError("the bench texture did not load");
}

void Redraw(benchmark::State& state) {
    for (auto _ : state) Window->Redraw();
}

// A fresh picture each time: what the first Copy of a texture costs.
void WholePicture(benchmark::State& state) {
    for (auto _ : state) {
        Window->Img->ShowPicture(ShownPicture(Window->RgbRows, 1));
        const QImage picture = Window->Img->Picture();
        benchmark::DoNotOptimize(picture.constBits());
    }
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
const char* const Measured[] = {"viewer/load_and_redraw_dxt5_4096x4092", "viewer/redraw_4096x4092",
                                "viewer/whole_picture_4096x4092", "viewer/pixmap_from_picture_4096x4092"};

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
    if (const int child = RunViewerStepChild(argc, argv); child >= 0) return child;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Every LoadCurrentFile reads and decodes the file again; with preloading
    // the model would hand back the texture it was just given.
    if (qEnvironmentVariableIsEmpty("RUVO_PRELOAD")) qputenv("RUVO_PRELOAD", "0");
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    QApplication application(argc, argv);
    const std::string path = WriteLargeDxt5File("ruvo_viewer_bench.paa");

    TRuvOruraz window;
    window.show();
    // Until the window is exposed, a repaint paints nothing.
    for (int i = 0; i < 20 && !(window.windowHandle() && window.windowHandle()->isExposed()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!window.windowHandle() || !window.windowHandle()->isExposed()) {
        std::fprintf(stderr, "the window was never exposed\n");
        return 1;
    }
    window.FileName = path;
    window.LoadCurrentFile();
    // What is timed must show the texture right: the picture against the
    // plain decode, before any timing.
    if (const std::string difference = ShownPictureDifference(window, PlainPictureOf(path)); !difference.empty()) {
        std::fprintf(stderr, "viewer_bench: the picture shown of %s: %s\n", path.c_str(), difference.c_str());
        return 1;
    }
    Window = &window;

    benchmark::RegisterBenchmark(Measured[0], LoadAndRedraw)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(Measured[1], Redraw)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(Measured[2], WholePicture)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(Measured[3], PixmapFromPicture)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(Reference, MemcpyPicture)->Unit(benchmark::kMillisecond)->UseRealTime();
    RegisterViewerStepBenchmarks();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    PrintViewerStepSummary(reporter);
    benchmark::Shutdown();
    Window = nullptr;
    std::filesystem::remove(path);
    return 0;
}
