// How soon the real window (offscreen Qt) answers a key while a large
// picture is being prepared: Right steps from a small picture onto an
// 8192 x 8192 PNG (the procedural picture of bench/Picture.h at 1024 x 1024,
// repeated 8 x 8 so that its DXT5 levels, stored as LZO1X streams, fit the
// 24-bit size field; the encoder's work is that of any picture), Ctrl+I
// (Properties) follows at once and then every 50 ms until the picture has
// arrived and a second into its final encoding. The figure of a run is its
// slowest answer. The reference, in the same binary and the same way: Right
// onto a loose 1024 x 1024 DXT5 texture and the same keys for a second.
//
// Each key is a QTest click run from a queued call, so that it waits behind
// whatever the window's thread is busy with, as a key from the window system
// would; its answer time runs from the posting to the end of its handling.
// A key that comes while a stage is taken in waits for that too: the longest
// the window spends on one arriving stage is counted apart (hold_ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QTest>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchTextures.h"
#include "bench/MedianTimeReporter.h"
#include "bench/Picture.h"
#include "platform/MonotonicClock.h"
#include "platform/qt/ModalDialogs.h"
#include "viewer/MnForm.h"
#include "viewer/PicturePreviews.h"

namespace {

constexpr int PictureSide = 8192;
constexpr int TextureSide = 1024;
constexpr int KeyEveryMs = 50;
// Keys go on this long after the stepped-to file has arrived.
constexpr double KeysAfterArrivalMs = 1000;
constexpr double PatienceMs = 300000;

const char* const PictureCase = "key_while_8192_png_prepared";
const char* const TextureCase = "reference_key_after_1024_dxt5_step";

std::string Scratch;
TRuvOruraz* Window = nullptr;

// The procedural picture at `tile` x `tile`, repeated to `side` x `side`.
bool WritePng(const std::string& path, int side, int tile) {
    const std::vector<uint8_t> rgba = MakePictureRgba(tile, tile);
    QImage image(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < side; ++x) {
            const uint8_t* p = rgba.data() + (size_t(y % tile) * tile + x % tile) * 4;
            row[x] = qRgba(p[0], p[1], p[2], p[3]);
        }
    }
    return image.save(QString::fromStdString(path), "PNG");
}

// Boxes are answered at once; a message means the file did not show.
class AnsweringDialogs : public ModalDialogAnswerer {
public:
    void ShowMessage(QWidget*, MessageBoxKind, const QString&, const QString& text) override { Last = text; }
    std::optional<QString> ChooseFile(QFileDialog&) override { return std::nullopt; }
    bool AskYesNo(QWidget*, const QString&, const QString&) override { return false; }

    QString Last;
};

AnsweringDialogs Dialogs;

// The longest the window's thread spent taking in one stage of a picture:
// from the delivery of the worker's word to the end of the window's slot
// (the watcher's own slot, connected after it, runs right behind it).
class StageWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MetaCall) started_ = MonotonicMilliseconds();
        return QObject::eventFilter(watched, event);
    }
    void Ended() {
        if (started_ >= 0) Longest = std::max(Longest, MonotonicMilliseconds() - started_);
        started_ = -1;
    }

    double Longest = 0;

private:
    double started_ = -1;
};

StageWatch Watch;

// Runs `press` from the event loop behind everything posted before it;
// returns the milliseconds from now until it has returned.
double AnswerMs(const std::function<void()>& press) {
    const double posted = MonotonicMilliseconds();
    double answered = -1;
    QMetaObject::invokeMethod(
        Window,
        [&] {
            press();
            answered = MonotonicMilliseconds();
        },
        Qt::QueuedConnection);
    while (answered < 0) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return answered - posted;
}

void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(Window, key, modifiers); }

bool Arrived(const std::string& path) { return Window->FileName == path && !Window->PicturePending; }

// Shows `start`, with nothing of an earlier picture still being worked on.
bool StartAt(const std::string& start) {
    const uint64_t dropped = Window->Pictures->Worker().Dropped();
    const bool leftPicture = Window->PictureOnShow && !Window->PictureStage.Final && Window->FileName != start;
    Window->OpenFile(start);
    if (!QTest::qWaitFor([&] { return Arrived(start); }, int(PatienceMs))) return false;
    // The big picture's work stops at its next level.
    if (leftPicture && !QTest::qWaitFor([&] { return Window->Pictures->Worker().Dropped() > dropped; }, int(PatienceMs)))
        return false;
    return Window->Loaded;
}

void StepAndPress(benchmark::State& state, const std::string& start, const std::string& target) {
    double worst = 0;
    double arrival = 0;
    double keys = 0;
    double hold = 0;
    for (auto _ : state) {
        if (!StartAt(start)) {
            state.SkipWithError("the first file did not show");
            return;
        }
        Watch.Longest = 0;
        const double stepped = MonotonicMilliseconds();
        QMetaObject::invokeMethod(Window, [] { Press(Qt::Key_Right); }, Qt::QueuedConnection);
        double slowest = AnswerMs([] { Press(Qt::Key_I, Qt::ControlModifier); });
        int pressed = 1;
        double arrivedAt = -1;
        while (MonotonicMilliseconds() - stepped < PatienceMs) {
            if (arrivedAt < 0 && Arrived(target)) arrivedAt = MonotonicMilliseconds() - stepped;
            if (arrivedAt >= 0 && MonotonicMilliseconds() - stepped > arrivedAt + KeysAfterArrivalMs) break;
            QTest::qWait(KeyEveryMs);
            slowest = std::max(slowest, AnswerMs([] { Press(Qt::Key_I, Qt::ControlModifier); }));
            ++pressed;
        }
        if (arrivedAt < 0 || !Window->Loaded || Window->FileName != target) {
            const std::string why = "the stepped-to file did not show: " + Dialogs.Last.toStdString();
            state.SkipWithError(why.c_str());
            return;
        }
        state.SetIterationTime(slowest / 1000.0);
        worst = std::max(worst, slowest);
        hold = std::max(hold, Watch.Longest);
        arrival = arrivedAt;
        keys = pressed;
    }
    state.counters["slowest_ms"] = worst;
    state.counters["arrived_ms"] = arrival;
    state.counters["keys"] = keys;
    state.counters["hold_ms"] = hold;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    InstallModalDialogAnswerer(&Dialogs);
    char pattern[] = "/tmp/ruvo-window-answer-XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    Scratch = pattern;
    std::filesystem::create_directories(Scratch + "/pictures");
    std::filesystem::create_directories(Scratch + "/textures");
    const std::string small = Scratch + "/pictures/a.png";
    const std::string large = Scratch + "/pictures/b.png";
    const std::string firstTexture = Scratch + "/textures/a.paa";
    const std::string texture = Scratch + "/textures/b.paa";
    if (!WritePng(small, 64, 64) || !WritePng(large, PictureSide, 1024)) {
        std::fprintf(stderr, "cannot write the pictures in %s\n", Scratch.c_str());
        std::filesystem::remove_all(Scratch);
        return 1;
    }
    WriteRandomDxt5MipChainFile(firstTexture, 64, 64, 1);
    WriteRandomDxt5MipChainFile(texture, TextureSide, TextureSide, 2);

    int status = 0;
    {
        TRuvOruraz window;
        window.show();
        window.activateWindow();
        // Shortcuts reach the commands only in the active window.
        if (!QTest::qWaitForWindowActive(&window)) {
            std::fprintf(stderr, "the window never became active\n");
            status = 1;
        } else {
            Window = &window;
            window.Pictures->installEventFilter(&Watch);
            QObject::connect(window.Pictures.get(), &PicturePreviews::StageReady, &Watch, [] { Watch.Ended(); });
            // The Properties window is made by the first Ctrl+I; every case finds it made.
            Press(Qt::Key_I, Qt::ControlModifier);
            window.activateWindow();
            QTest::qWaitForWindowActive(&window);
            benchmark::RegisterBenchmark(PictureCase, [&](benchmark::State& s) { StepAndPress(s, small, large); })
                ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);
            benchmark::RegisterBenchmark(TextureCase,
                                         [&](benchmark::State& s) { StepAndPress(s, firstTexture, texture); })
                ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);
            benchmark::Initialize(&argc, argv);
            MedianTimeReporter reporter(MedianTimeReporter::Clock::Wall);
            benchmark::RunSpecifiedBenchmarks(&reporter);
            const double picture = reporter.Find(PictureCase);
            const double reference = reporter.Find(TextureCase);
            if (picture > 0 && reference > 0)
                std::printf("slowest key while an 8192 x 8192 picture is prepared: %.1f ms (target 100), "
                            "%.2fx the slowest after stepping onto a texture (%.1f ms)\n",
                            picture, picture / reference, reference);
            benchmark::Shutdown();
            // The picture's work is let go before the window is.
            window.OpenFile(firstTexture);
            Window = nullptr;
        }
    }
    std::filesystem::remove_all(Scratch);
    return status;
}
