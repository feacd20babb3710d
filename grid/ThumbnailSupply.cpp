#include "grid/ThumbnailSupply.h"

#include <cstring>

#include "grid/FileUri.h"
#include "library/ThumbnailMaker.h"

namespace {

bool SameVersion(const ThumbnailSource& a, const ThumbnailSource& b) {
    return a.Uri == b.Uri && a.MTime == b.MTime && a.Size == b.Size;
}

// Failures that belong to the file, not to the moment: recorded, so the file
// is not read again until it changes.
bool LastingFailure(ThumbnailFailure failure) {
    return failure == ThumbnailFailure::UnknownFormat || failure == ThumbnailFailure::NoLevel ||
           failure == ThumbnailFailure::EmptyLevel;
}

SuppliedThumbnail Broken(std::string reason) {
    SuppliedThumbnail broken;
    broken.From = SuppliedThumbnail::Origin::Broken;
    broken.Reason = std::move(reason);
    return broken;
}

QImage Paintable(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32_Premultiplied); }

}  // namespace

SuppliedThumbnail SupplyThumbnail(const ThumbnailCache& cache, const std::string& path, ThumbnailFlavour flavour,
                                  MemoryBudget* budget) {
    const std::string absolute = AbsoluteNormalPath(path);
    ThumbnailSource source;
    if (!ReadThumbnailSource(absolute, source)) return Broken(ThumbnailFailureText(ThumbnailFailure::CannotOpen));

    SuppliedThumbnail supplied;
    supplied.From = SuppliedThumbnail::Origin::Cache;
    if (QImage found = cache.Find(flavour, source); !found.isNull()) {
        supplied.Picture = Paintable(found);
        return supplied;
    }
    if (flavour == ThumbnailFlavour::Normal) {
        if (QImage large = cache.Find(ThumbnailFlavour::Large, source); !large.isNull()) {
            const int side = ThumbnailPixels(flavour);
            supplied.Picture = Paintable(large.width() > side || large.height() > side
                                             ? large.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                             : large);
            return supplied;
        }
    }
    if (cache.FailureRecorded(source)) return Broken("failed before");

    Thumbnail made;
    ThumbnailFailure failure = ThumbnailFailure::None;
    {
        ThumbnailPlan plan;
        failure = PlanThumbnail(absolute, ThumbnailPixels(flavour), plan);
        if (failure == ThumbnailFailure::None) {
            // Held while the level's memory is: not while the PNG is written.
            const MemoryBudget::Grant held = budget ? budget->Hold(plan.NeedBytes()) : MemoryBudget::Grant();
            failure = MakeThumbnail(plan, made);
        }
    }
    // The file's facts again: a thumbnail or failure made from a file that
    // changed meanwhile must not be stored under either version.
    ThumbnailSource after;
    const bool unchanged = ReadThumbnailSource(absolute, after) && SameVersion(source, after);
    const bool storable = unchanged && !cache.Holds(absolute);
    if (failure != ThumbnailFailure::None) {
        std::string ignored;
        if (storable && LastingFailure(failure)) cache.RecordFailure(source, ignored);
        return Broken(ThumbnailFailureText(failure));
    }

    // Straight-alpha BGRA bytes are QImage's ARGB32 on a little-endian machine.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
    const QImage view(made.Bgra.data(), made.Width, made.Height, made.Width * 4, QImage::Format_ARGB32);
    supplied.From = SuppliedThumbnail::Origin::Made;
    if (storable) {
        cache.Store(flavour, source, view, supplied.Reason);
        // The file reads now: a failure of an earlier version no longer holds.
        std::string ignored;
        cache.RemoveFailure(source, ignored);
    }
    supplied.Picture = Paintable(view);
    return supplied;
}
