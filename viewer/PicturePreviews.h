#pragma once
// The picture on show as the texture it will make: its stages come from the
// preview worker's thread (library/PicturePreviewWorker.h), never from the
// window's, and every one of them -- the first (a quick encoding for a large
// picture), and the final one when it follows -- arrives through the event
// loop (StageReady). Nothing here waits for the worker.
#include <QObject>
#include <memory>
#include <optional>
#include <string>

#include "library/PicturePreviewWorker.h"

class PicturePreviews : public QObject {
    Q_OBJECT
public:
    // Settings from the environment: RUVO_QUICK_PREVIEW_PIXELS sets
    // QuickFirstAbovePixels (for tests and comparisons).
    explicit PicturePreviews(QObject* parent = nullptr);
    ~PicturePreviews() override;

    // Starts on the picture at `path` in place of any before; its stages
    // arrive through StageReady.
    void Ask(const std::string& path);
    // Milliseconds since the picture was asked for.
    double SinceAsked() const;
    // The picture is left: no stage of it arrives any more.
    void Forget();
    // A stage of the picture asked for, once StageReady has come; nothing
    // when it was taken already or the picture was left.
    std::optional<PicturePreview> Take();

    PicturePreviewWorker& Worker() { return *worker_; }

signals:
    // A stage of the picture asked for is ready for Take.
    void StageReady();

private:
    std::unique_ptr<PicturePreviewWorker> worker_;
    uint64_t ticket_ = 0;  // of the picture asked for; 0 when none is
    double askedAt_ = 0;   // MonotonicMilliseconds of the ask
};
