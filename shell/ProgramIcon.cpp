#include "shell/ProgramIcon.h"

#include <QBuffer>
#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

namespace {

// One mip level: a warm diagonal gradient under a checker of lighter texels.
void PaintLevel(QPainter& painter, const QRectF& area) {
    QLinearGradient warm(area.topLeft(), area.bottomRight());
    warm.setColorAt(0.0, QColor(0xf6, 0xb1, 0x3d));
    warm.setColorAt(1.0, QColor(0xc7, 0x3b, 0x8a));
    painter.fillRect(area, warm);

    const int cells = 4;
    const qreal cell = area.width() / cells;
    for (int row = 0; row < cells; ++row) {
        for (int column = 0; column < cells; ++column) {
            if ((row + column) % 2 == 0)
                painter.fillRect(QRectF(area.left() + column * cell, area.top() + row * cell, cell, cell),
                                 QColor(255, 255, 255, 56));
        }
    }
}

}  // namespace

const std::vector<int>& ProgramIconSizes() {
    static const std::vector<int> sizes = {16, 24, 32, 48, 64, 128, 256};
    return sizes;
}

QImage PaintProgramIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 256.0, size / 256.0);

    QPainterPath tile;
    tile.addRoundedRect(QRectF(12, 12, 232, 232), 40, 40);
    QLinearGradient slate(QPointF(0, 12), QPointF(0, 244));
    slate.setColorAt(0.0, QColor(0x34, 0x47, 0x5c));
    slate.setColorAt(1.0, QColor(0x1a, 0x24, 0x30));
    painter.fillPath(tile, slate);

    // Level 0 on the left, the smaller levels stacked beside it.
    const qreal gap = 8;
    qreal side = 120;
    qreal x = 32;
    qreal y = 60;
    PaintLevel(painter, QRectF(x, y, side, side));
    x += side + gap;
    for (int level = 1; level <= 4; ++level) {
        side /= 2;
        PaintLevel(painter, QRectF(x, y, side, side));
        y += side + gap;
    }
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

QByteArray ProgramIconPng(int size) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    PaintProgramIcon(size).save(&buffer, "PNG");
    return bytes;
}
