// TRuvOruraz: composing the picture of the current texture, and zoom.
#include <QAction>
#include <QScrollArea>
#include <cmath>

#include "library/TextureModel.h"
#include "platform/qt/WindowTitle.h"
#include "viewer/FurtherLevels.h"
#include "viewer/ImageComposition.h"
#include "viewer/MnForm.h"
#include "viewer/RowImageView.h"
#include "viewer/ShownPicture.h"
#include "viewer/StatusPanels.h"

const unMipmap* TRuvOruraz::ShownLevel() const {
    // A picture's levels are all decoded with its top level.
    if (PictureOnShow) return Model->LevelOnShow(LevelShown);
    return LevelShown <= 0 ? Model->LevelOnShow(0) : Further->Level(LevelShown);
}

void TRuvOruraz::ComposeImage() {
    const unMipmap& level = *ShownLevel();
    SetPanelText(StatusPanel::Size, SizeText());
    // Replacing the rows cuts off the picture made from the old ones.
    RgbRows = ComposedLevel(level.Data.get(), level.Width, level.Height, ShowRGB, ShowAlpha,
                            DisplayView{Channel, Checkerboard});
    if (Zoom != 1) ShowZoomed(Zoom);
    else Img->ShowPicture(ShownPicture(RgbRows, 1));
    // The part on screen is composed now, so the render time counts it.
    Img->repaint();
    ShowReadout();
}

void TRuvOruraz::ShowZoomed(double factor) {
    Img->ShowPicture(ShownPicture(RgbRows, factor));
    SetLiteralWindowTitle(*this, FileCaption(factor != 1));
    ShowReadout();
}

QSize TRuvOruraz::VisibleArea() const {
    // The viewport without scroll bars: a fitted picture needs none.
    const QSize logical = ScrollBox->maximumViewportSize();
    const qreal ratio = ScrollBox->devicePixelRatioF();
    return {static_cast<int>(std::floor(logical.width() * ratio)),
            static_cast<int>(std::floor(logical.height() * ratio))};
}

void TRuvOruraz::LeaveFit() {
    Fitted = false;
    if (FitToWindow1) FitToWindow1->setChecked(false);
}
