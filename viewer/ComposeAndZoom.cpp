// TRuvOruraz: composing the picture of the current texture, and zoom.
#include "codec/unTextureLoader.h"
#include "platform/qt/WindowTitle.h"
#include "viewer/ImageComposition.h"
#include "viewer/MnForm.h"
#include "viewer/RowImageView.h"
#include "viewer/ShownPicture.h"
#include "viewer/StatusPanels.h"

void TRuvOruraz::ComposeImage() {
    const unMipmap& top = *Loader->Texture->Mipmaps[0];
    const int32_t width = top.Width;
    const int32_t height = top.Height;
    SetPanelText(StatusPanel::Size, QString::number(width) + QLatin1Char('x') + QString::number(height) +
                                        QLatin1Char(' ') + FormatText(Loader->Texture->Type));
    // Replacing the rows cuts off the picture made from the old ones.
    RgbRows = ComposedLevel(top.Data.get(), width, height, ShowRGB, ShowAlpha);
    if (Zoom != 1) ShowZoomed(Zoom);
    else Img->ShowPicture(ShownPicture(RgbRows, 1));
    // The part on screen is composed now, so the render time counts it.
    Img->repaint();
}

void TRuvOruraz::ShowZoomed(double factor) {
    Img->ShowPicture(ShownPicture(RgbRows, factor));
    SetLiteralWindowTitle(*this, FileCaption(factor != 1));
}

void TRuvOruraz::SizeOut1Click() {
    if (!Loaded) return;
    const unMipmap& top = *Loader->Texture->Mipmaps[0];
    const double stepped = ZoomStepOut(Zoom, top.Width, top.Height);
    if (stepped == Zoom) return;
    Zoom = stepped;
    ShowZoomed(Zoom);
}

void TRuvOruraz::SizeIn1Click() {
    if (!Loaded) return;
    const unMipmap& top = *Loader->Texture->Mipmaps[0];
    const double stepped = ZoomStepIn(Zoom, top.Width, top.Height);
    if (stepped == Zoom) return;
    Zoom = stepped;
    ShowZoomed(Zoom);
}
