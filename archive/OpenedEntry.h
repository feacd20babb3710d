#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "archive/ArchiveFile.h"
#include "archive/TextureLocation.h"
#include "codec/unFile.h"

// A texture entry made ready for the codec, which reads an unFile: a stored
// entry as the range of the archive's file that holds it (nothing copied,
// only what the codec asks for read), a compressed one expanded into memory
// held here, its sum checked. Memory is bounded by the entry.
class OpenedEntry {
public:
    // Entry `index` of an open archive, shared with others.
    ArchiveFailure Open(std::shared_ptr<const ArchiveFile> archive, size_t index);
    // The entry a location names: its archive opened, the entry found.
    ArchiveFailure Open(const TextureLocation& location);

    // Opens `file` on the entry's bytes; they stay readable while this
    // object lives. Call after a successful Open.
    void OpenFile(unFile& file) const;

    // The archive still as it was when opened (true for an entry held in
    // memory, which nothing can change).
    bool HeldStill() const;

    const ArchiveEntry& Entry() const { return archive_->Entries()[index_]; }

private:
    std::shared_ptr<const ArchiveFile> archive_;
    size_t index_ = 0;
    std::vector<uint8_t> expanded_;
};
