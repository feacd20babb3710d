#pragma once
#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/FileWriteWorker.h"

struct PicturePreview;

// What the export and copy commands ask of the window: what is on show, and
// where to tell how it went.
class ExportWindow {
public:
    // A texture (or picture) is loaded and on show.
    virtual bool ShowsTexture() const = 0;
    // The file on show: exports go beside it and never replace it.
    virtual const std::string& ShownPath() const = 0;
    // One line in the status bar's timings panel.
    virtual void ReportOutcome(const QString& text) = 0;
    // The picture as it is on screen; null when there is none.
    virtual QImage PictureOnScreen() const = 0;
    // The stage of the picture on show (a quick one until its Final stage
    // has arrived); null when no picture is on show. Never waits.
    virtual const PicturePreview* PictureStageOnShow() const = 0;
    // The texture file of the picture's final stage on show, never changed
    // once made; null until that stage is on show, or when it has none.
    virtual std::shared_ptr<const std::vector<uint8_t>> PictureFileOnShow() const = 0;
    // Writes `order` off the window's thread; `done` runs on the window's
    // thread once it is written or refused.
    virtual void WriteOffThread(FileWriteOrder order, std::function<void(const WriteResult&)> done) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool Confirm(const QString& title, const QString& question) = 0;

protected:
    ~ExportWindow() = default;
};
