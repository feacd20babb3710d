#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "archive/ArchiveChecksum.h"
#include "archive/ArchiveEntryIndex.h"
#include "archive/ArchiveFailure.h"
#include "archive/ArchiveHeader.h"
#include "platform/FileStamp.h"

// One archive, open: its header read once, its entries read on request by
// their position in the header. Nothing reads the whole archive but
// VerifyChecksum. After Open the object does not change, and every read is
// a pread, so threads may share it (const) freely.
class ArchiveFile {
public:
    ArchiveFile() = default;
    ~ArchiveFile();
    ArchiveFile(const ArchiveFile&) = delete;
    ArchiveFile& operator=(const ArchiveFile&) = delete;

    // Opens the regular file at `path` (never creating one, never waiting
    // on a FIFO) and reads its header (ReadArchiveHeader). None, or why it
    // cannot be read; then it holds no entries.
    ArchiveFailure Open(const std::string& path);

    const std::string& Path() const { return path_; }
    // The open file's descriptor; -1 before a successful Open.
    int Handle() const { return handle_; }
    const ArchiveHeader& Header() const { return header_; }
    const std::vector<ArchiveEntry>& Entries() const { return header_.Entries; }
    const ArchiveEntryIndex& Index() const { return index_; }

    // Whether entry `index` can be read, from its header numbers alone:
    // None, Encrypted, UnknownMethod, SizeMismatch, CannotExpand (an
    // original size its data cannot expand to), TooLarge (a compressed
    // entry of 2 GiB or more).
    ArchiveFailure EntryProblem(size_t index) const;

    // The entry's bytes, expanded, in `bytes` (resized to them): a stored
    // entry read with one pread of exactly its bytes, a compressed one read
    // and expanded with its sum checked. Memory is the entry's data and its
    // expanded bytes, never more. On failure `bytes` is empty. CannotRead
    // also when the file no longer holds the bytes, or changed since Open.
    ArchiveFailure ReadEntry(size_t index, std::vector<uint8_t>& bytes) const;

    // The entry's bytes, expanded, handed to `sink` in order: a stored entry
    // in pieces of at most 1 MiB read one after another (so that extracting
    // a large entry holds no more), a compressed one whole once expanded and
    // checked. A sink returning false stops the copy (None is returned all
    // the same). On failure after some pieces were handed over, the caller
    // must drop them.
    ArchiveFailure CopyEntry(size_t index, const std::function<bool(const uint8_t*, size_t)>& sink) const;

    // The trailer's SHA-1 checked against the file (VerifyArchiveChecksum).
    ArchiveChecksum VerifyChecksum() const;

    // Whether the file is still the one whose header was read: same file,
    // size and modification time.
    bool HeldStill() const;

private:
    std::string path_;
    int handle_ = -1;
    ArchiveHeader header_;
    ArchiveEntryIndex index_;
    FileStamp stamp_;
};
