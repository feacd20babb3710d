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

void PicturePreviews::Ask(const std::string& path) {
    askedAt_ = MonotonicMilliseconds();
    ticket_ = worker_->Ask(path);
}

double PicturePreviews::SinceAsked() const { return MonotonicMilliseconds() - askedAt_; }

void PicturePreviews::Forget() {
    worker_->Drop();
    ticket_ = 0;
}

std::optional<PicturePreview> PicturePreviews::Take() {
    std::optional<PicturePreview> stage = worker_->Take();
    // The worker hands over nothing of a picture asked for before; word of a
    // stage may still come after the picture was left.
    if (!stage || stage->Ticket != ticket_) return std::nullopt;
    return stage;
}
