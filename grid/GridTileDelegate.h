#pragma once
#include <QStyledItemDelegate>

class GridModel;

// Paints one tile: the thumbnail centred in a square over white (as the
// viewer blends alpha), a "broken" box for a file without one, an empty
// frame while it is being made, and the file name below, elided in the
// middle. Every tile has the same size, so the view lays out 10,000 rows
// without asking each one.
class GridTileDelegate : public QStyledItemDelegate {
public:
    explicit GridTileDelegate(GridModel& model, QObject* parent = nullptr);

    // The square the thumbnail is drawn in, in device-independent pixels.
    static constexpr int PictureSide = 128;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The size of every tile for the font `metrics` stand for.
    static QSize TileSize(const QFontMetrics& metrics);

private:
    GridModel& model_;
};
