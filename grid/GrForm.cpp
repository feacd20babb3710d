#include "grid/GrForm.h"

#include <QKeyEvent>
#include <QListView>
#include <QScreen>
#include <QVBoxLayout>

#include "grid/GridModel.h"
#include "grid/GridTileDelegate.h"
#include "platform/qt/WindowPlacement.h"

namespace {

constexpr int InitialWidth = 800;
constexpr int InitialHeight = 540;
constexpr int TileSpacing = 4;

}  // namespace

TFormGrid::TFormGrid(QWidget* owner, const ThumbnailCache& cache) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("FormGrid"));
    setWindowTitle(QStringLiteral("Thumbnails"));
    resize(InitialWidth, InitialHeight);

    Tiles = new GridModel(cache, 0, this);
    delegate_ = new GridTileDelegate(*Tiles, this);

    TileView = new QListView(this);
    TileView->setObjectName(QStringLiteral("TileView"));
    TileView->setViewMode(QListView::IconMode);
    TileView->setMovement(QListView::Static);
    TileView->setResizeMode(QListView::Adjust);
    TileView->setWrapping(true);
    TileView->setUniformItemSizes(true);
    TileView->setSelectionMode(QAbstractItemView::SingleSelection);
    TileView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TileView->setDragEnabled(false);
    TileView->setSpacing(TileSpacing);
    TileView->setGridSize(GridTileDelegate::TileSize(TileView->fontMetrics()) + QSize(TileSpacing, TileSpacing));
    TileView->setItemDelegate(delegate_);
    TileView->setModel(Tiles);
    TileView->installEventFilter(this);
    connect(TileView, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) { Open(index.row()); });

    Tiles->SetVisibility([this](int row) { return RowOnScreen(row); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TileView);
}

TFormGrid::~TFormGrid() = default;

bool TFormGrid::RowOnScreen(int row) const {
    return TileView->visualRect(Tiles->index(row)).intersects(TileView->viewport()->rect());
}

void TFormGrid::ShowFiles(const std::vector<std::string>& files, int32_t current) {
    // Thumbnails of the large size where one device pixel is smaller than a
    // logical one, so that they stay sharp.
    Tiles->SetFlavour(devicePixelRatioF() > 1 ? ThumbnailFlavour::Large : ThumbnailFlavour::Normal);
    if (files != Tiles->Files()) Tiles->SetFiles(files);
    Select(current);
}

void TFormGrid::FollowPosition(const std::vector<std::string>& files, int32_t current) {
    if (!isVisible()) return;
    ShowFiles(files, current);
}

int32_t TFormGrid::SelectedRow() const {
    const QModelIndex current = TileView->currentIndex();
    return current.isValid() && TileView->selectionModel()->isSelected(current) ? current.row() : -1;
}

void TFormGrid::Select(int32_t row) {
    if (row < 0 || row >= Tiles->rowCount()) return;
    const QModelIndex index = Tiles->index(row);
    TileView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    TileView->scrollTo(index);
}

void TFormGrid::OpenSelected() { Open(SelectedRow()); }

void TFormGrid::Open(int row) {
    if (row < 0 || row >= Tiles->rowCount()) return;
    emit FileChosen(row, Tiles->Files()[size_t(row)]);
}

bool TFormGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TileView && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OpenSelected();
            return true;
        }
        if (key == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFormGrid::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TFormGrid::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    TileView->setFocus();
    if (placedOnScreen_) return;
    placedOnScreen_ = true;
    CentreOnScreen(*this);
    if (const int32_t row = SelectedRow(); row >= 0) TileView->scrollTo(Tiles->index(row));
}
