#pragma once
#include <string>

#include "library/MemoryBudget.h"
#include "library/ThumbnailCache.h"
#include "library/ThumbnailMaker.h"

// One tile's picture, as a worker thread gets it.
struct SuppliedThumbnail {
    enum class Origin {
        Cache,   // a current thumbnail of the shared cache (of this or another program)
        Made,    // made from the texture now (and stored, unless the cache refused it)
        Broken,  // no picture: the file cannot be read, or its failure is recorded
    };
    Origin From = Origin::Broken;
    // Straight-alpha BGRA; empty when broken.
    Thumbnail Picture;
    // Why a tile is broken, or why a made thumbnail was not stored; else empty.
    std::string Reason;
};

// The thumbnail of the texture (or picture) at `path` (made absolute and
// normal first) for `flavour`:
// 1. A file that cannot be opened for reading is broken, and nothing is
//    written about it.
// 2. A current thumbnail of the cache is used; for Normal a current Large one
//    scaled down (AreaScale, to ThumbnailSize) serves as well.
// 3. A failure this program recorded for this version of the file (same
//    mtime and size) is broken at once: it is not retried until the file changes.
// 4. Otherwise it is made from the texture and stored: planned first
//    (PlanThumbnail), then, once `budget` (when given) holds the plan's need,
//    made (MakeThumbnail). A file that opens as a picture (OpensAsPicture)
//    is made from the picture alike (PlanPictureThumbnail,
//    MakePictureThumbnail); one that cannot be decoded is UnknownFormat. A texture that cannot be made into one (unknown
//    format, no readable level, an LZO stream that is broken, an empty
//    level) gets its failure recorded and is broken. Once a thumbnail is
//    made, a failure recorded for an earlier version of the file is removed.
//    Nothing is stored or removed for files inside the cache itself, or for
//    a file that changed meanwhile.
// Plain C++. Runs on any number of threads at once; reads and writes only
// files.
SuppliedThumbnail SupplyThumbnail(const ThumbnailCache& cache, const std::string& path, ThumbnailFlavour flavour,
                                  MemoryBudget* budget = nullptr);
