#include "viewer/LevelViewCommands.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>

#include "library/TextureModel.h"
#include "viewer/FurtherLevels.h"

LevelViewCommands::LevelViewCommands(FurtherLevels& further, LevelViewSettings settings, LevelViewWindow& window)
    : further_(further), settings_(settings), window_(window) {}

void LevelViewCommands::NextLevel() {
    const int32_t from = WantedLevel();
    if (window_.ShowsTexture() && size_t(from) + 1 < window_.LevelCount()) ShowLevel(from + 1);
}

void LevelViewCommands::PrevLevel() {
    const int32_t from = WantedLevel();
    if (window_.ShowsTexture() && from > 0) ShowLevel(from - 1);
}

int32_t LevelViewCommands::WantedLevel() const {
    return further_.Pending() >= 0 ? further_.Pending() : settings_.LevelShown;
}

void LevelViewCommands::ShowLevel(int32_t index) {
    // Back to the level on show before the one asked for arrived: that one
    // is dropped, and nothing else changes.
    if (index == settings_.LevelShown) {
        further_.Forget();
        return;
    }
    // The top level, and every level of a picture, is decoded already.
    if (index == 0 || window_.ShowsPicture()) {
        further_.Forget();
        ShowArrivedLevel(index);
        return;
    }
    // Read off this thread; ShowArrivedLevel or ReportLevelFailure follow,
    // at once when the level is quick.
    further_.Ask(index);
}

void LevelViewCommands::ShowArrivedLevel(int32_t index) {
    settings_.LevelShown = index;
    if (settings_.Fitted) {
        // Redraw composes at the zoom that fits the new level.
        const double factor = FittingZoom();
        if (factor > 0) settings_.Zoom = factor;
    }
    window_.Redraw();
}

void LevelViewCommands::ReportLevelFailure(int32_t index, LevelReadFailure failure) {
    // The level on show stays; the status bar says what went wrong.
    window_.ReportOutcome(QStringLiteral("Level ") + QString::number(index) + QStringLiteral(": ") +
                          QLatin1String(LevelReadFailureText(failure)) + QStringLiteral(", ") +
                          QFile::decodeName(window_.ShownPath().c_str()));
}

void LevelViewCommands::ChooseChannel(ChannelView channel) {
    // The same key again returns to every channel.
    settings_.Channel = settings_.Channel == channel ? ChannelView::All : channel;
    window_.MarkLevelViewItems();
    window_.Redraw();
}

void LevelViewCommands::RedChannel() { ChooseChannel(ChannelView::Red); }
void LevelViewCommands::GreenChannel() { ChooseChannel(ChannelView::Green); }
void LevelViewCommands::BlueChannel() { ChooseChannel(ChannelView::Blue); }

void LevelViewCommands::Checkerboard() {
    settings_.Checkerboard = !settings_.Checkerboard;
    window_.MarkLevelViewItems();
    window_.Redraw();
}

void LevelViewCommands::FitToWindow() {
    if (!window_.ShowsTexture()) {
        window_.MarkLevelViewItems();
        return;
    }
    if (settings_.Fitted) {
        window_.LeaveFit();
        settings_.Zoom = 1;
        window_.ShowZoomed(settings_.Zoom);
        return;
    }
    settings_.Fitted = true;
    window_.MarkLevelViewItems();
    FitZoomToArea();
}

void LevelViewCommands::FitZoomToArea() {
    if (!window_.ShowsTexture() || !settings_.Fitted) return;
    const double factor = FittingZoom();
    if (factor <= 0 || factor == settings_.Zoom) return;
    settings_.Zoom = factor;
    window_.ShowZoomed(settings_.Zoom);
}

double LevelViewCommands::FittingZoom() const {
    const unMipmap& level = *window_.ShownLevel();
    const QSize area = window_.VisibleArea();
    return FitZoom(level.Width, level.Height, area.width(), area.height());
}

void LevelViewCommands::CopyPixelValue() {
    const QString readout = window_.ReadoutText();
    if (!readout.isEmpty()) QGuiApplication::clipboard()->setText(readout);
}
