#pragma once
// The picture on show as the texture it will make: its stages come from the
// preview worker's thread (library/PicturePreviewWorker.h), never from the
// window's. The first stage of a picture is waited for -- a quick encoding
// for a large picture, so the wait stays short -- and the final one, when it
// follows, arrives through the event loop (StageReady).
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

    // Starts on the picture at `path` in place of any before, and waits for
    // its first stage; `waitedMs` is how long that took.
    PicturePreview Open(const std::string& path, double& waitedMs);
    // The picture is left: no stage of it arrives any more.
    void Forget();
    // A later stage of the picture on show, once StageReady has come.
    std::optional<PicturePreview> Take();
    // Waits for the final stage of the picture on show and hands it over;
    // nothing when none is coming.
    std::optional<PicturePreview> AwaitFinal();

    PicturePreviewWorker& Worker() { return *worker_; }

signals:
    // A later stage of the picture on show is ready for Take.
    void StageReady();

private:
    std::unique_ptr<PicturePreviewWorker> worker_;
};
