#include "viewer/PicturePreviews.h"

#include <QMetaObject>
#include <cstdlib>

#include "platform/MonotonicClock.h"

namespace {

PicturePreviewSettings SettingsFromEnvironment() {
    PicturePreviewSettings settings;
    if (const char* pixels = std::getenv("RUVO_QUICK_PREVIEW_PIXELS"); pixels && *pixels)
        settings.QuickFirstAbovePixels = std::strtoull(pixels, nullptr, 10);
    return settings;
}

}  // namespace

PicturePreviews::PicturePreviews(QObject* parent)
    : QObject(parent), worker_(std::make_unique<PicturePreviewWorker>(SettingsFromEnvironment())) {
    // Word from the worker becomes an event of this object's thread; a
    // posted event for an object already gone is never delivered.
    worker_->SetNotice([this] { QMetaObject::invokeMethod(this, &PicturePreviews::StageReady, Qt::QueuedConnection); });
}

PicturePreviews::~PicturePreviews() {
    worker_->SetNotice({});
    worker_->Drop();
}

PicturePreview PicturePreviews::Open(const std::string& path, double& waitedMs) {
    const double started = MonotonicMilliseconds();
    worker_->Ask(path);
    worker_->Await(-1);
    std::optional<PicturePreview> stage = worker_->Take();
    waitedMs = MonotonicMilliseconds() - started;
    if (stage) return std::move(*stage);
    PicturePreview none;
    none.Path = path;
    none.Final = true;
    none.Problem = "cannot open";
    return none;
}

void PicturePreviews::Forget() { worker_->Drop(); }

std::optional<PicturePreview> PicturePreviews::Take() { return worker_->Take(); }

std::optional<PicturePreview> PicturePreviews::AwaitFinal() {
    if (!worker_->Await(-1, true)) return std::nullopt;
    return worker_->Take();
}
