#pragma once
// How the grid reports failure: a texture without a thumbnail shows a
// "broken" tile; nothing else is shown or logged. Opening a file reports
// through the main window (see MnForm.h).
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "library/ThumbnailCache.h"

class GridModel;
class GridTileDelegate;
class QListView;

// The thumbnail grid window "FormGrid": the owner's file list as a grid of
// thumbnails with their names. The arrow keys move the selection; Enter or a
// double click reports the file (FileChosen) for the owner to open; Esc
// closes the window. It knows nothing of the main window: the owner hands it
// the list and the position, and wires its report.
class TFormGrid : public QWidget {
    Q_OBJECT
public:
    // `owner`: the window it belongs to, which it stays in front of.
    explicit TFormGrid(QWidget* owner = nullptr, const ThumbnailCache& cache = ThumbnailCache::FromEnvironment());
    ~TFormGrid() override;

    QListView* TileView = nullptr;
    GridModel* Tiles = nullptr;

    // Shows `files` with row `current` selected and scrolled into view.
    void ShowFiles(const std::vector<std::string>& files, int32_t current);
    // While the grid is shown: moves the selection to `current`, taking the
    // list first when it is not the grid's. Hidden, it does nothing.
    void FollowPosition(const std::vector<std::string>& files, int32_t current);
    // The selected row, -1 when none.
    int32_t SelectedRow() const;
    // Reports the selected row's file, as Enter does.
    void OpenSelected();

signals:
    // The file at `index` of the list the grid shows is to be opened.
    void FileChosen(int32_t index, const std::string& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Select(int32_t row);
    void Open(int row);
    bool RowOnScreen(int row) const;

    GridTileDelegate* delegate_ = nullptr;
    bool placedOnScreen_ = false;
};
