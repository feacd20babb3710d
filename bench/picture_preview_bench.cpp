// A picture opened in the viewer: from the open to the first picture shown
// (the quick encoding of a 2048 x 2048 RGBA PNG, decoded back and painted),
// and on to the final encoding shown in its place, each run a fresh process
// of this binary with the picture's pages dropped from the page cache first.
// The reference, in the same binary and the same way: opening the texture
// that picture makes (its final encoding written as a file).
//
// The picture: a photograph from Debian's mate-backgrounds, its alpha
// another one's grey, as encode_bench makes its input. `--parts PNG` prints
// where the time of one picture goes: reading it, the quick and the final
// encoding (each decoded back), in this process.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QScrollArea>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/MedianTimeReporter.h"
#include "encoder/PictureDecoding.h"
#include "encoder/TextureEncoder.h"
#include "library/PictureAsTexture.h"
#include "platform/MonotonicClock.h"
#include "viewer/MnForm.h"
#include "viewer/PicturePreviews.h"

namespace {

constexpr int Side = 2048;
const char* const Photo = "/usr/share/backgrounds/mate/abstract/Elephants_5640x3172.jpg";
const char* const AlphaPhoto = "/usr/share/backgrounds/mate/nature/Storm.jpg";

std::string Scratch;
std::string Self;

QImage Square(const char* path) {
    const QImage photo(QString::fromLatin1(path));
    if (photo.isNull()) return {};
    const QImage scaled = photo.scaled(Side, Side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return scaled.copy((scaled.width() - Side) / 2, (scaled.height() - Side) / 2, Side, Side);
}

bool WriteInputs(std::string& problem) {
    QImage colour = Square(Photo).convertToFormat(QImage::Format_ARGB32);
    const QImage alpha = Square(AlphaPhoto).convertToFormat(QImage::Format_Grayscale8);
    if (colour.isNull() || alpha.isNull()) {
        problem = "the pictures of mate-backgrounds are missing";
        return false;
    }
    for (int y = 0; y < Side; ++y) {
        auto* row = reinterpret_cast<QRgb*>(colour.scanLine(y));
        const uchar* grey = alpha.constScanLine(y);
        for (int x = 0; x < Side; ++x) row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), grey[x]);
    }
    const std::string png = Scratch + "/picture.png";
    if (!colour.save(QString::fromStdString(png), "PNG")) {
        problem = "cannot write " + png;
        return false;
    }
    // The texture the picture makes, for the reference.
    const ReadPicture read = ReadPictureFile(png);
    EncodedTexture texture;
    if (!read.Problem.empty() ||
        EncodeTexture(read.Pixels, PictureEncodeOptions(EncodeQuality::Final), texture) != EncodeStatus::Encoded) {
        problem = "cannot encode the picture";
        return false;
    }
    std::FILE* file = std::fopen((Scratch + "/texture.paa").c_str(), "wb");
    if (!file) return false;
    std::fwrite(texture.Bytes.data(), 1, texture.Bytes.size(), file);
    std::fclose(file);
    return true;
}

void DropFromPageCache(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// The child: opens `path` in a real window (offscreen), prints the
// milliseconds to the first picture painted, to the final one, and panel 0
// as it first stood.
int RunChild(int argc, char** argv) {
    QApplication application(argc, argv);
    TRuvOruraz window;
    window.show();
    QCoreApplication::processEvents();
    const std::string path = argv[2];
    const double started = MonotonicMilliseconds();
    window.OpenFile(path);
    // A picture is shown when its first stage arrives.
    while (window.PicturePending) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    window.ScrollBox->viewport()->repaint();
    const double first = MonotonicMilliseconds() - started;
    const std::string panel = window.PanelText(0).toStdString();
    if (!window.Loaded) return 2;
    if (window.PictureOnShow && window.Pictures->Worker().Await(-1, true)) {
        QCoreApplication::processEvents();
        window.ScrollBox->viewport()->repaint();
    }
    const double final = MonotonicMilliseconds() - started;
    std::printf("%.3f %.3f %s\n", first, final, panel.c_str());
    return 0;
}

struct ChildTimes {
    double First = -1;
    double Final = -1;
    std::string Panel;
};

ChildTimes OpenInFreshProcess(const std::string& path) {
    DropFromPageCache(path);
    const std::string command = "QT_QPA_PLATFORM=offscreen '" + Self + "' --open-child '" + path + "' 2>/dev/null";
    ChildTimes times;
    if (std::FILE* child = ::popen(command.c_str(), "r")) {
        char line[512] = {};
        if (std::fgets(line, sizeof line, child)) {
            char panel[400] = {};
            if (std::sscanf(line, "%lf %lf %399[^\n]", &times.First, &times.Final, panel) >= 2) times.Panel = panel;
        }
        ::pclose(child);
    }
    return times;
}

void Measure(benchmark::State& state, const std::string& path, bool final) {
    std::string panel;
    for (auto _ : state) {
        const ChildTimes times = OpenInFreshProcess(path);
        if (times.First < 0) {
            state.SkipWithError("the child did not show the file");
            return;
        }
        panel = times.Panel;
        state.SetIterationTime((final ? times.Final : times.First) / 1000.0);
    }
    state.SetLabel(panel);
}

void PictureFirstShown(benchmark::State& state) { Measure(state, Scratch + "/picture.png", false); }
void PictureFinalShown(benchmark::State& state) { Measure(state, Scratch + "/picture.png", true); }
void TextureShown(benchmark::State& state) { Measure(state, Scratch + "/texture.paa", false); }

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--open-child") == 0) return RunChild(argc, argv);
    if (argc >= 3 && std::strcmp(argv[1], "--parts") == 0) {
        double t = MonotonicMilliseconds();
        ReadPicture read = ReadPictureFile(argv[2]);
        std::printf("read %.1f\n", MonotonicMilliseconds() - t);
        if (!read.Problem.empty()) return 1;
        t = MonotonicMilliseconds();
        PictureTexture made = MakePictureTexture(read.Pixels, EncodeQuality::Preview);
        std::printf("quick encoding and its decode %.1f\n", MonotonicMilliseconds() - t);
        EncodedTexture encoded;
        t = MonotonicMilliseconds();
        EncodeTexture(read.Pixels, PictureEncodeOptions(EncodeQuality::Preview), encoded);
        std::printf("quick encoding alone %.1f\n", MonotonicMilliseconds() - t);
        t = MonotonicMilliseconds();
        made = MakePictureTexture(read.Pixels, EncodeQuality::Final);
        std::printf("final encoding and its decode %.1f\n", MonotonicMilliseconds() - t);
        return 0;
    }
    Self = std::filesystem::canonical("/proc/self/exe").string();
    char pattern[] = "/tmp/ruvo-picture-bench-XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    Scratch = pattern;
    {
        QCoreApplication application(argc, argv);
        std::string problem;
        if (!WriteInputs(problem)) {
            std::fprintf(stderr, "%s\n", problem.c_str());
            std::filesystem::remove_all(Scratch);
            return 1;
        }
    }
    benchmark::RegisterBenchmark("picture_2048_png_first_shown", PictureFirstShown)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);
    benchmark::RegisterBenchmark("picture_2048_png_final_shown", PictureFinalShown)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);
    benchmark::RegisterBenchmark("reference_its_texture_shown", TextureShown)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);
    benchmark::Initialize(&argc, argv);
    MedianTimeReporter reporter(MedianTimeReporter::Clock::Wall);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double first = reporter.Find("picture_2048_png_first_shown");
    const double texture = reporter.Find("reference_its_texture_shown");
    if (first > 0 && texture > 0)
        std::printf("first picture shown: %.0f ms (target 500), %.2fx its texture's open\n", first, first / texture);
    std::filesystem::remove_all(Scratch);
    return 0;
}
