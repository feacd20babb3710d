#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "archive/ArchiveFailure.h"

// Where a texture is: a file of its own, or an entry inside an archive,
// written as the archive's path, '/', and the entry's name with '/' between
// its folders ("data/ca.pbo/textures/wall_co.paa").
struct TextureLocation {
    std::string Path;         // as written
    std::string ArchivePath;  // empty: a file of its own at Path
    std::string InnerPath;    // the entry's name as written after the archive's path

    bool InArchive() const { return !ArchivePath.empty(); }
};

// True when the name ends in ".pbo", in any letter case.
bool HasArchiveExtension(const std::string& path);

// Reads `path` as a location: a regular file at the path itself is a file of
// its own; otherwise the longest part of it that ends in ".pbo" (any case)
// just before a '/' and names a regular file is the archive, and what
// follows that '/' the entry's name. Anything else is a file of its own
// (which may not exist). Looks up the parts on disk, reads nothing.
TextureLocation LocateTexture(const std::string& path);

// The entry's bytes, expanded (ArchiveFile::ReadEntry), of a location in an
// archive: CannotOpen and the header's failures for the archive,
// NoSuchEntry, and the entry's own.
ArchiveFailure ReadLocationBytes(const TextureLocation& location, std::vector<uint8_t>& bytes);
