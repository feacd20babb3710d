#include "library/ThumbnailSupply.h"

#include <new>

#include "library/FileUri.h"
#include "library/PictureAsTexture.h"
#include "library/PictureThumbnail.h"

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

// A Large thumbnail brought down to a Normal one's size.
Thumbnail ScaledTo(Thumbnail large, int32_t side) {
    Thumbnail scaled;
    ThumbnailSize(large.Width, large.Height, side, scaled.Width, scaled.Height);
    if (scaled.Width == large.Width && scaled.Height == large.Height) return large;
    scaled.Bgra.resize(size_t(scaled.Width) * size_t(scaled.Height) * 4);
    AreaScale(large.Bgra.data(), large.Width, large.Height, scaled.Width, scaled.Height, scaled.Bgra.data());
    return scaled;
}

}  // namespace

SuppliedThumbnail SupplyThumbnail(const ThumbnailCache& cache, const std::string& path, ThumbnailFlavour flavour,
                                  MemoryBudget* budget) {
    const std::string absolute = AbsoluteNormalPath(path);
    ThumbnailSource source;
    if (!ReadThumbnailSource(absolute, source)) return Broken(ThumbnailFailureText(ThumbnailFailure::CannotOpen));

    SuppliedThumbnail supplied;
    supplied.From = SuppliedThumbnail::Origin::Cache;
    if (std::optional<Thumbnail> found = cache.Find(flavour, source)) {
        supplied.Picture = std::move(*found);
        return supplied;
    }
    if (flavour == ThumbnailFlavour::Normal) {
        if (std::optional<Thumbnail> large = cache.Find(ThumbnailFlavour::Large, source)) {
            try {
                supplied.Picture = ScaledTo(std::move(*large), ThumbnailPixels(flavour));
            } catch (const std::bad_alloc&) {
                return Broken(ThumbnailFailureText(ThumbnailFailure::OutOfMemory));
            }
            return supplied;
        }
    }
    if (cache.FailureRecorded(source)) return Broken("failed before");

    Thumbnail made;
    ThumbnailFailure failure = ThumbnailFailure::None;
    // Held while the level's or the picture's memory is: not while the PNG
    // is written.
    if (OpensAsPicture(absolute)) {
        PictureThumbnailPlan plan;
        failure = PlanPictureThumbnail(absolute, ThumbnailPixels(flavour), plan);
        if (failure == ThumbnailFailure::None) {
            const MemoryBudget::Grant held = budget ? budget->Hold(plan.NeedBytes()) : MemoryBudget::Grant();
            failure = MakePictureThumbnail(plan, made);
        }
    } else {
        ThumbnailPlan plan;
        failure = PlanThumbnail(absolute, ThumbnailPixels(flavour), plan);
        if (failure == ThumbnailFailure::None) {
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

    supplied.From = SuppliedThumbnail::Origin::Made;
    if (storable) {
        cache.Store(flavour, source, made, supplied.Reason);
        // The file reads now: a failure of an earlier version no longer holds.
        std::string ignored;
        cache.RemoveFailure(source, ignored);
    }
    supplied.Picture = std::move(made);
    return supplied;
}
