#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "archive/ArchiveEntry.h"
#include "archive/ArchiveFailure.h"

struct ArchiveProperty {
    std::string Key;
    std::string Value;
};

// What an archive's header says, and where its parts lie in the file.
struct ArchiveHeader {
    std::vector<ArchiveProperty> Properties;  // in header order ("prefix", "product", ...)
    std::vector<ArchiveEntry> Entries;        // in header order; the properties entry left out
    uint64_t DataStart = 0;                   // the header's length: where the first entry's data lies
    uint64_t DataEnd = 0;                     // just past the last entry's data
    uint64_t FileSize = 0;
    // A trailer may follow the data: exactly its 21 bytes are left.
    bool HasTrailerRoom() const;
};

// Reads the header of the archive open as `handle`, fileSize bytes long,
// reading the header's bytes alone (in stretches of at most 256 KiB, the
// last of which may reach that far into the data). None, or why the header
// cannot be taken: CutHeader, BadHeader, DataPastEnd (an entry's data would
// end past fileSize; found as soon as the sizes read so far pass it, so a
// file that is not an archive is refused after a few of its bytes),
// CannotRead. On failure `header` holds no entries.
ArchiveFailure ReadArchiveHeader(int handle, uint64_t fileSize, ArchiveHeader& header);
