#include "grid/GridTileDelegate.h"

#include <QApplication>
#include <QPainter>

#include "grid/GridModel.h"

namespace {

constexpr int Margin = 6;
constexpr int NameGap = 4;

}  // namespace

GridTileDelegate::GridTileDelegate(GridModel& model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

QSize GridTileDelegate::TileSize(const QFontMetrics& metrics) {
    return QSize(PictureSide + 2 * Margin, Margin + PictureSide + NameGap + metrics.height() + Margin);
}

QSize GridTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return TileSize(option.fontMetrics);
}

void GridTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    painter->save();
    const QRect tile = option.rect;
    const QPalette& palette = option.palette;
    const bool selected = option.state & QStyle::State_Selected;
    if (selected) painter->fillRect(tile, palette.brush(QPalette::Highlight));
    // Under the picture: some styles fill the focus frame with a tint.
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.rect = tile;
        focus.state |= QStyle::State_KeyboardFocusChange;
        focus.backgroundColor = palette.color(selected ? QPalette::Highlight : QPalette::Base);
        QApplication::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter);
    }

    const QRect square(tile.x() + (tile.width() - PictureSide) / 2, tile.y() + Margin, PictureSide, PictureSide);
    const GridModel::Tile* picture = model_.TileOf(index.row());
    if (picture && !picture->Broken && !picture->Picture.isNull()) {
        const QImage& image = picture->Picture;
        // Large thumbnails on a dense screen: drawn at their pixels, not scaled up.
        QSizeF shown = QSizeF(image.size()) / image.devicePixelRatio();
        if (shown.width() > PictureSide || shown.height() > PictureSide)
            shown.scale(PictureSide, PictureSide, Qt::KeepAspectRatio);
        const QRectF target(square.x() + (PictureSide - shown.width()) / 2,
                            square.y() + (PictureSide - shown.height()) / 2, shown.width(), shown.height());
        painter->fillRect(target, Qt::white);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(target, image);
    } else if (picture) {
        painter->fillRect(square, palette.brush(QPalette::Window));
        painter->setPen(QPen(palette.color(QPalette::Mid), 1, Qt::DashLine));
        painter->drawRect(square.adjusted(0, 0, -1, -1));
        painter->setPen(palette.color(QPalette::WindowText));
        painter->drawText(square, Qt::AlignCenter, QStringLiteral("broken"));
    } else {
        painter->setPen(palette.color(QPalette::Midlight));
        painter->drawRect(square.adjusted(0, 0, -1, -1));
    }

    const QRect nameRect(tile.x() + 2, square.bottom() + 1 + NameGap, tile.width() - 4, option.fontMetrics.height());
    const QString name =
        option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle, nameRect.width());
    painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(nameRect, Qt::AlignHCenter | Qt::AlignTop, name);

    painter->restore();
}
