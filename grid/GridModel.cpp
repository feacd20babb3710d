#include "grid/GridModel.h"

#include <unistd.h>

#include <QMetaObject>
#include <QTimer>
#include <algorithm>
#include <thread>

namespace {

// Pictures kept for painting, in KiB: some 1500 normal tiles. Tiles dropped
// from it are read again from the disk cache when they are painted again.
constexpr qsizetype TileMemoryKiB = 96 * 1024;

// Straight-alpha BGRA bytes are QImage's ARGB32 on a little-endian machine;
// the tile paints them premultiplied. Null for an empty thumbnail.
QImage Paintable(const Thumbnail& thumbnail) {
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
    if (thumbnail.Width <= 0 || thumbnail.Height <= 0) return QImage();
    const QImage view(thumbnail.Bgra.data(), thumbnail.Width, thumbnail.Height, thumbnail.Width * 4,
                      QImage::Format_ARGB32);
    return view.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

std::string NameOfPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

uint64_t GridModel::DefaultMemoryBudget() {
    constexpr uint64_t Largest = uint64_t(256) << 20;
    const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return Largest;
    return std::min(Largest, uint64_t(pages) * uint64_t(pageSize) / 8);
}

GridModel::GridModel(ThumbnailCache cache, unsigned threads, QObject* parent, uint64_t memoryBudget)
    : QAbstractListModel(parent),
      cache_(std::move(cache)),
      tiles_(TileMemoryKiB),
      budget_(memoryBudget > 0 ? memoryBudget : DefaultMemoryBudget()) {
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    const ThumbnailCache& shared = cache_;
    MemoryBudget& budget = budget_;
    workers_ = std::make_unique<PlannedWorkers<Job, Result>>(
        threads,
        [&shared, &budget](const Job& job) {
            const SuppliedThumbnail supplied = SupplyThumbnail(shared, job.Path, job.Flavour, &budget);
            return Result{job.Row, job.Generation, supplied.From, Paintable(supplied.Picture)};
        },
        // On a worker thread: posts the take-in to this model's thread.
        [this] { QMetaObject::invokeMethod(this, &GridModel::TakeFinished, Qt::QueuedConnection); });
}

GridModel::~GridModel() { workers_.reset(); }

void GridModel::SetFiles(std::vector<std::string> files) {
    beginResetModel();
    files_ = std::move(files);
    DropTiles();
    endResetModel();
}

void GridModel::SetFlavour(ThumbnailFlavour flavour) {
    if (flavour == flavour_) return;
    flavour_ = flavour;
    DropTiles();
    if (!files_.empty()) emit dataChanged(index(0), index(int(files_.size()) - 1), {Qt::DecorationRole});
}

void GridModel::DropTiles() {
    ++generation_;
    workers_->Plan({});
    tiles_.clear();
    wanted_.clear();
    sent_.clear();
}

void GridModel::SetVisibility(std::function<bool(int row)> onScreen) { onScreen_ = std::move(onScreen); }

int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(files_.size()); }

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(files_.size())) return {};
    const std::string& path = files_[size_t(index.row())];
    if (role == Qt::DisplayRole) return QString::fromLocal8Bit(NameOfPath(path).c_str());
    if (role == Qt::ToolTipRole) return QString::fromLocal8Bit(path.c_str());
    return {};
}

const GridModel::Tile* GridModel::TileOf(int row) {
    if (row < 0 || row >= int(files_.size())) return nullptr;
    if (const Tile* tile = tiles_.object(row)) return tile;
    if (!sent_.count(row) && wanted_.insert(row).second) ScheduleSoon();
    return nullptr;
}

void GridModel::ScheduleSoon() {
    if (scheduled_) return;
    scheduled_ = true;
    // After the paint that asked: one plan for every tile of the pass.
    QTimer::singleShot(0, this, &GridModel::Schedule);
}

void GridModel::Schedule() {
    scheduled_ = false;
    // What the workers have not started goes back into the wanted rows.
    for (Job& job : workers_->Plan({})) {
        if (job.Generation != generation_) continue;
        sent_.erase(job.Row);
        wanted_.insert(job.Row);
    }
    std::vector<int> rows;
    for (const int row : wanted_) {
        if (!onScreen_ || onScreen_(row)) rows.push_back(row);
        else ++counts_.Forgotten;
    }
    wanted_.clear();
    std::sort(rows.begin(), rows.end());
    std::vector<Job> jobs;
    jobs.reserve(rows.size());
    for (const int row : rows) {
        jobs.push_back(Job{row, generation_, files_[size_t(row)], flavour_});
        sent_.insert(row);
    }
    workers_->Plan(std::move(jobs));
    if (Outstanding() == 0) emit TilesSettled();
}

void GridModel::TakeFinished() {
    for (Result& result : workers_->TakeFinished()) {
        if (result.Generation != generation_ || !sent_.erase(result.Row)) continue;
        auto tile = std::make_unique<Tile>();
        switch (result.From) {
            case SuppliedThumbnail::Origin::Cache: ++counts_.FromCache; break;
            case SuppliedThumbnail::Origin::Made: ++counts_.Made; break;
            case SuppliedThumbnail::Origin::Broken: ++counts_.Broken; break;
        }
        tile->Broken = result.From == SuppliedThumbnail::Origin::Broken;
        tile->Picture = std::move(result.Picture);
        const qsizetype cost = std::max<qsizetype>(1, tile->Picture.sizeInBytes() / 1024);
        tiles_.insert(result.Row, tile.release(), cost);
        const QModelIndex changed = index(result.Row);
        emit dataChanged(changed, changed, {Qt::DecorationRole});
    }
    if (Outstanding() == 0) emit TilesSettled();
}

void GridModel::WaitForTiles() {
    if (scheduled_) Schedule();
    workers_->WaitUntilIdle();
    TakeFinished();
}
