#pragma once
// How the cache reports failure: lookups give nothing or false for
// anything missing, unreadable, foreign or stale; writes return false with a
// few words in `reason` and leave no partial file. Plain C++.
#include <cstdint>
#include <optional>
#include <string>

#include "library/ThumbnailMaker.h"

// The two sizes of the shared cache that the viewer reads and writes.
enum class ThumbnailFlavour { Normal, Large };

// The larger side of a thumbnail of that flavour: 128 or 256 pixels.
int ThumbnailPixels(ThumbnailFlavour flavour);

// What a cached thumbnail is checked against: the source file's URI, and its
// modification time (whole seconds) and size in bytes.
struct ThumbnailSource {
    std::string Uri;
    int64_t MTime = 0;
    int64_t Size = 0;
    std::string Mimetype;  // empty when the extension names none
};

// The facts of the file at `absolutePath`. False when it is not a regular
// file that can be opened for reading: such a file gets nothing from the
// cache and leaves nothing in it, not even a failure.
bool ReadThumbnailSource(const std::string& absolutePath, ThumbnailSource& source);

// The freedesktop thumbnail cache, shared with file managers: PNGs named by
// the MD5 of the source's URI, in normal/ (128) and large/ (256), carrying
// the keys Thumb::URI and Thumb::MTime (and Thumb::Size, Thumb::Mimetype);
// failures of this program in fail/<name>-<version>/. Folders are made 0700,
// files 0600, each written under a temporary name and renamed.
//
// Holds only two paths and no other state: a copy, or the same one, may be
// used on any number of threads at once.
class ThumbnailCache {
public:
    // `root`: the thumbnails folder; `failFolder`: this program's folder name
    // under fail/ ("ruvoruraz-0.1.0").
    ThumbnailCache(std::string root, std::string failFolder);

    // $XDG_CACHE_HOME/thumbnails when that variable holds an absolute path,
    // else $HOME/.cache/thumbnails; failures under fail/ruvoruraz-<version>.
    static ThumbnailCache FromEnvironment();

    const std::string& Root() const { return root_; }
    // MD5 of the URI in lower-case hex, then ".png".
    static std::string FileName(const std::string& uri);
    std::string ThumbnailPath(ThumbnailFlavour flavour, const std::string& uri) const;
    std::string FailurePath(const std::string& uri) const;
    // Whether the file lies inside the cache: those get no thumbnails saved.
    bool Holds(const std::string& absolutePath) const;

    // The cached thumbnail of `source` when it is current: its Thumb::URI is
    // the source's URI, its Thumb::MTime the source's, and its Thumb::Size,
    // when it has one, the source's size. Any PNG will do (any colour type
    // and depth, other chunks, keys in tEXt, zTXt or iTXt, as other programs
    // write them); its pixels come back as straight-alpha BGRA. Nothing otherwise.
    std::optional<Thumbnail> Find(ThumbnailFlavour flavour, const ThumbnailSource& source) const;
    // Whether this program recorded a failure for this version of the source.
    bool FailureRecorded(const ThumbnailSource& source) const;

    // `thumbnail` (straight-alpha BGRA, its larger side at most the flavour's)
    // as a PNG with the source's keys in tEXt chunks.
    bool Store(ThumbnailFlavour flavour, const ThumbnailSource& source, const Thumbnail& thumbnail,
               std::string& reason) const;
    // An empty (1 x 1, transparent) PNG with the source's keys in fail/.
    bool RecordFailure(const ThumbnailSource& source, std::string& reason) const;
    // Removes the failure entry of the source's URI, whatever version it was
    // recorded for. True when none is left (also when there was none).
    bool RemoveFailure(const ThumbnailSource& source, std::string& reason) const;

private:
    bool Write(const std::string& folder, const ThumbnailSource& source, const Thumbnail& image,
               std::string& reason) const;

    std::string root_;
    std::string failFolder_;
};
