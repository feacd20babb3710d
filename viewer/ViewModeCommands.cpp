// TRuvOruraz: the Inspect menu -- mip levels, one channel alone, the
// checkerboard, fit to window -- and the pixel readout under the pointer.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QScrollArea>
#include <cmath>

#include "library/TextureModel.h"
#include "viewer/FurtherLevels.h"
#include "viewer/ImageComposition.h"
#include "viewer/MnForm.h"
#include "viewer/RowImageView.h"
#include "viewer/StatusPanels.h"

void TRuvOruraz::NextLevel1Click() {
    const int32_t from = WantedLevel();
    if (Loaded && size_t(from) + 1 < Levels.size()) ShowLevel(from + 1);
}

void TRuvOruraz::PrevLevel1Click() {
    const int32_t from = WantedLevel();
    if (Loaded && from > 0) ShowLevel(from - 1);
}

int32_t TRuvOruraz::WantedLevel() const { return Further->Pending() >= 0 ? Further->Pending() : LevelShown; }

void TRuvOruraz::ShowLevel(int32_t index) {
    // Back to the level on show before the one asked for arrived: that one
    // is dropped, and nothing else changes.
    if (index == LevelShown) {
        Further->Forget();
        return;
    }
    // The top level, and every level of a picture, is decoded already.
    if (index == 0 || PictureOnShow) {
        Further->Forget();
        ShowArrivedLevel(index);
        return;
    }
    // Read off this thread; ShowArrivedLevel or ReportLevelFailure follow,
    // at once when the level is quick.
    Further->Ask(index);
}

void TRuvOruraz::ShowArrivedLevel(int32_t index) {
    LevelShown = index;
    if (Fitted) {
        // Redraw composes at the zoom that fits the new level.
        const unMipmap& level = *ShownLevel();
        const QSize area = VisibleArea();
        const double factor = FitZoom(level.Width, level.Height, area.width(), area.height());
        if (factor > 0) Zoom = factor;
    }
    Redraw();
}

void TRuvOruraz::ReportLevelFailure(int32_t index, LevelReadFailure failure) {
    // The level on show stays; the status bar says what went wrong.
    SetPanelText(StatusPanel::Timings, QStringLiteral("Level ") + QString::number(index) + QStringLiteral(": ") +
                                           QLatin1String(LevelReadFailureText(failure)) + QStringLiteral(", ") +
                                           QFile::decodeName(FileName.c_str()));
}

void TRuvOruraz::ChooseChannel(ChannelView channel) {
    // The same key again returns to every channel.
    Channel = Channel == channel ? ChannelView::All : channel;
    CheckViewItems();
    Redraw();
}

void TRuvOruraz::RedChannel1Click() { ChooseChannel(ChannelView::Red); }
void TRuvOruraz::GreenChannel1Click() { ChooseChannel(ChannelView::Green); }
void TRuvOruraz::BlueChannel1Click() { ChooseChannel(ChannelView::Blue); }

void TRuvOruraz::Checkerboard1Click() {
    Checkerboard = !Checkerboard;
    CheckViewItems();
    Redraw();
}

void TRuvOruraz::CheckViewItems() {
    // A checkable item turns its own mark when triggered; the state decides.
    RedChannel1->setChecked(Channel == ChannelView::Red);
    GreenChannel1->setChecked(Channel == ChannelView::Green);
    BlueChannel1->setChecked(Channel == ChannelView::Blue);
    Checkerboard1->setChecked(Checkerboard);
    FitToWindow1->setChecked(Fitted);
}

QSize TRuvOruraz::VisibleArea() const {
    // The viewport without scroll bars: a fitted picture needs none.
    const QSize logical = ScrollBox->maximumViewportSize();
    const qreal ratio = ScrollBox->devicePixelRatioF();
    return {static_cast<int>(std::floor(logical.width() * ratio)),
            static_cast<int>(std::floor(logical.height() * ratio))};
}

void TRuvOruraz::FitToWindow1Click() {
    if (!Loaded) {
        CheckViewItems();
        return;
    }
    if (Fitted) {
        LeaveFit();
        Zoom = 1;
        ShowZoomed(Zoom);
        return;
    }
    Fitted = true;
    CheckViewItems();
    FitZoomToArea();
}

void TRuvOruraz::FitZoomToArea() {
    if (!Loaded || !Fitted) return;
    const unMipmap& level = *ShownLevel();
    const QSize area = VisibleArea();
    const double factor = FitZoom(level.Width, level.Height, area.width(), area.height());
    if (factor <= 0 || factor == Zoom) return;
    Zoom = factor;
    ShowZoomed(Zoom);
}

void TRuvOruraz::LeaveFit() {
    Fitted = false;
    if (FitToWindow1) FitToWindow1->setChecked(false);
}

void TRuvOruraz::PointAt(std::optional<QPointF> point) {
    pointer_ = point;
    ShowReadout();
}

void TRuvOruraz::ShowReadout() {
    ShownPicture::Texel texel;
    if (!Loaded || !pointer_ || !Img->TexelUnder(*pointer_, texel)) {
        SetPanelText(StatusPanel::Readout, QString());
        return;
    }
    SetPanelText(StatusPanel::Readout,
                 QLatin1Char('(') + QString::number(texel.Column) + QStringLiteral(", ") + QString::number(texel.Row) +
                     QStringLiteral(") B=") + QString::number(texel.Bgra[0]) + QStringLiteral(" G=") +
                     QString::number(texel.Bgra[1]) + QStringLiteral(" R=") + QString::number(texel.Bgra[2]) +
                     QStringLiteral(" A=") + QString::number(texel.Bgra[3]));
}

void TRuvOruraz::CopyPixelValue1Click() {
    const QString readout = PanelText(StatusPanel::Readout);
    if (!readout.isEmpty()) QGuiApplication::clipboard()->setText(readout);
}
