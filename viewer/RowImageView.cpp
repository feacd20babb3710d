#include "viewer/RowImageView.h"

#include <QPaintEvent>
#include <QPainter>
#include <cstring>
#include <new>

RowImageView::RowImageView(QWidget* parent) : QWidget(parent) {}

void RowImageView::ShowRows(const RgbRowTable& rows, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0 || rows.size() < static_cast<size_t>(height)) {
        bitmap_ = QImage();
    } else {
        QImage picture(width, height, QImage::Format_BGR888);
        // QImage reports a failed allocation as a null image, not by throwing.
        if (picture.isNull()) throw std::bad_alloc();
        const size_t rowBytes = static_cast<size_t>(width) * 3;
        for (int32_t y = 0; y < height; ++y) std::memcpy(picture.scanLine(y), rows[y].get(), rowBytes);
        bitmap_ = std::move(picture);
    }
    // A picture covers the whole control, so nothing beneath needs painting.
    setAttribute(Qt::WA_OpaquePaintEvent, !bitmap_.isNull());
    resize(width > 0 ? width : 0, height > 0 ? height : 0);
    update();
}

void RowImageView::paintEvent(QPaintEvent* event) {
    if (bitmap_.isNull()) return;
    QPainter painter(this);
    const QRect exposed = event->rect() & bitmap_.rect();
    if (!exposed.isEmpty()) painter.drawImage(exposed.topLeft(), bitmap_, exposed);
}
