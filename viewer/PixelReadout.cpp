// TRuvOruraz: the pixel readout under the pointer, in the Readout panel.
#include "viewer/MnForm.h"
#include "viewer/RowImageView.h"
#include "viewer/StatusPanels.h"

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
