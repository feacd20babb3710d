// TRuvOruraz: composing the picture of the current texture, and zoom.
#include "codec/unTextureLoader.h"
#include "platform/qt/WindowTitle.h"
#include "viewer/ImageComposition.h"
#include "viewer/MnForm.h"
#include "viewer/RowImageView.h"

void TRuvOruraz::ComposeImage() {
    const unMipmap& top = *Loader->Texture->Mipmaps[0];
    const int32_t width = top.Width;
    const int32_t height = top.Height;
    SetPanelText(0, QString::number(width) + QLatin1Char('x') + QString::number(height) + QLatin1Char(' ') +
                        FormatText(Loader->Texture->Type));
    RgbRows.clear();
    RgbRows = ComposeRows(top.Data.get(), width, height, ShowRGB, ShowAlpha);
    if (Zoom != 1) {
        ShowZoomed(Zoom);
        return;
    }
    Img->ShowRows(RgbRows, width, height);
}

void TRuvOruraz::ShowZoomed(double factor) {
    const unMipmap& top = *Loader->Texture->Mipmaps[0];
    // Rows missing after a composition that ran out of memory: nothing to sample.
    if (RgbRows.size() < static_cast<size_t>(top.Height > 0 ? top.Height : 0)) return;
    const RgbRowTable zoomed = ResampleRows(RgbRows, top.Width, top.Height, factor);
    Img->ShowRows(zoomed, ZoomedSide(top.Width, factor), ZoomedSide(top.Height, factor));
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
