#pragma once
#include <QImage>
#include <QWidget>
#include <cstdint>

#include "viewer/ImageComposition.h"

// The image control: shows one 24-bit picture (bytes blue, green, red per
// pixel, the byte order of RgbRowTable) at its own size, top-left, unscaled.
// The picture is kept as it is shown and only the exposed part is painted:
// a QPixmap would convert the whole picture once more on every change.
class RowImageView : public QWidget {
    Q_OBJECT
public:
    explicit RowImageView(QWidget* parent = nullptr);

    // Shows width x height pixels from rows of width * 3 bytes, one copy per
    // row, and gives the control the picture's size.
    void ShowRows(const RgbRowTable& rows, int32_t width, int32_t height);

    // The picture on show; null before the first one.
    const QImage& Picture() const { return bitmap_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage bitmap_;
};
