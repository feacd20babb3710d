#pragma once
#include <QImage>
#include <QString>
#include <string>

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
    // The final stage of the picture on show, waited for (and shown) while
    // a quick one is on show; null when no picture is on show.
    virtual const PicturePreview* FinalPictureStage() = 0;
    // A question with Yes and No; true for Yes.
    virtual bool Confirm(const QString& title, const QString& question) = 0;

protected:
    ~ExportWindow() = default;
};
