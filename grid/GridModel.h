#pragma once
#include <QAbstractListModel>
#include <QCache>
#include <QImage>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "library/MemoryBudget.h"
#include "library/PlannedWorkers.h"
#include "library/ThumbnailCache.h"
#include "library/ThumbnailSupply.h"

// The grid's rows: one per listed texture, named by its file name. Nothing
// is made per row until its tile is painted: then the row is asked for, and
// worker threads read its thumbnail from the shared cache or make it. Rows
// asked for are sent to the workers in row order, and only while they are
// still on screen; the rest are forgotten until they are painted again.
//
// Everything here runs on the window's thread. The workers get copies of a
// path and hand back a finished picture, ready to paint, through their mailbox. The
// thumbnails they make at once keep within a memory budget: each tells its
// need before it allocates (ThumbnailPlan), and waits until it fits.
class GridModel : public QAbstractListModel {
    Q_OBJECT
public:
    struct Tile {
        QImage Picture;  // premultiplied ARGB; null when broken
        bool Broken = false;
    };
    struct Counts {
        uint64_t FromCache = 0;
        uint64_t Made = 0;
        uint64_t Broken = 0;
        uint64_t Forgotten = 0;  // asked for, then off screen before a worker took them
    };

    // `threads`: 0 for one per core. `memoryBudget`: the bytes of level
    // memory the thumbnails made at once may hold together; 0 for
    // DefaultMemoryBudget().
    explicit GridModel(ThumbnailCache cache, unsigned threads = 0, QObject* parent = nullptr,
                       uint64_t memoryBudget = 0);
    ~GridModel() override;

    // Replaces every row; tiles of the previous list are dropped.
    void SetFiles(std::vector<std::string> files);
    const std::vector<std::string>& Files() const { return files_; }
    // The cache folder the thumbnails are read from and written to (Normal
    // at first); changing it drops the tiles.
    void SetFlavour(ThumbnailFlavour flavour);
    ThumbnailFlavour Flavour() const { return flavour_; }
    // Tells which rows are on screen; until it is set, every row is.
    void SetVisibility(std::function<bool(int row)> onScreen);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // Display: the file name; tool tip: the path.
    QVariant data(const QModelIndex& index, int role) const override;

    // The tile of `row` when it is in; otherwise null, and the row is asked for.
    const Tile* TileOf(int row);

    // Waits for the workers and takes in what they finished (tests and
    // benchmarks; the window never waits).
    void WaitForTiles();
    // Rows asked for and not yet in.
    size_t Outstanding() const { return wanted_.size() + sent_.size(); }
    Counts Tally() const { return counts_; }
    uint64_t MemoryBudgetBytes() const { return budget_.Total(); }

    // 256 MiB, or an eighth of the machine's memory when that is less.
    static uint64_t DefaultMemoryBudget();

signals:
    // Rows asked for have all come in (or been forgotten).
    void TilesSettled();

private:
    struct Job {
        int Row = 0;
        uint64_t Generation = 0;
        std::string Path;
        ThumbnailFlavour Flavour = ThumbnailFlavour::Normal;
    };
    struct Result {
        int Row = 0;
        uint64_t Generation = 0;
        SuppliedThumbnail::Origin From = SuppliedThumbnail::Origin::Broken;
        QImage Picture;  // the supplied thumbnail made ready to paint, on the worker's thread
    };

    void TakeFinished();
    void ScheduleSoon();
    void Schedule();
    void DropTiles();

    const ThumbnailCache cache_;
    std::vector<std::string> files_;
    ThumbnailFlavour flavour_ = ThumbnailFlavour::Normal;
    std::function<bool(int)> onScreen_;
    uint64_t generation_ = 0;         // of the rows; results of earlier ones are dropped
    QCache<int, Tile> tiles_;         // cost in KiB
    std::unordered_set<int> wanted_;  // asked for, not yet sent
    std::unordered_set<int> sent_;    // queued or under way
    bool scheduled_ = false;
    Counts counts_;
    MemoryBudget budget_;                                   // outlives the workers' grants
    std::unique_ptr<PlannedWorkers<Job, Result>> workers_;  // last: stopped first
};
