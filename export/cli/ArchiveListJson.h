#pragma once
#include <string>
#include <vector>

#include "archive/ArchiveFile.h"

// One texture entry of list --json.
struct ListedTexture {
    size_t Entry = 0;
    std::string Format;  // the codec's label
    int32_t Width = 0, Height = 0, Levels = 0;
};

// The line list --json prints for one archive: one JSON object, ended by
// '\n', holding "archive" (its path, "archiveHex" beside it when not valid
// UTF-8, see JsonText.h), "properties" (an object of the header's key and
// value strings; a key given twice keeps its first value), "textures" (each
// with "path" (the entry's name with '/', and "pathHex"), "format",
// "width", "height", "levels", "storedBytes" and "compressed"); with
// `files` also "files", every other entry in header order with "path",
// "size" (bytes once expanded), "storedBytes" and "compressed"; with a
// checksum (not null) "checksum": "ok", "bad", "none" or "cannot read".
std::string ArchiveListJson(const ArchiveFile& archive, const std::vector<ListedTexture>& textures,
                            const std::vector<size_t>* files, const char* checksum);
