#pragma once
#include "archive/ArchiveHeader.h"

enum class ArchiveChecksum {
    Ok,          // the trailer's SHA-1 is that of the bytes before it
    Bad,         // it is not
    None,        // the archive has no trailer
    CannotRead,  // reading failed, or the file is shorter than it was
};

// "ok", "bad", "none" or "cannot read".
const char* ArchiveChecksumText(ArchiveChecksum checksum);

// Checks the trailer of the archive open as `handle`, whose header is
// `header`: a zero byte right after the data and the SHA-1 of every byte
// before it, with nothing after. Reads the file once from the start in
// 1 MiB stretches, so memory stays at that whatever its size.
ArchiveChecksum VerifyArchiveChecksum(int handle, const ArchiveHeader& header);
