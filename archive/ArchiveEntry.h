#pragma once
#include <cstdint>
#include <string>

#include "archive/ArchiveLayout.h"

// One entry of an archive's header, and where its data lies in the file.
struct ArchiveEntry {
    std::string Name;  // as stored: bytes, folders separated by '\'
    uint32_t Method = ArchiveLayout::MethodStored;
    uint32_t OriginalSize = 0;
    uint32_t Reserved = 0;
    uint32_t TimeStamp = 0;  // seconds since 1970
    uint32_t DataSize = 0;   // bytes in the file
    uint64_t DataOffset = 0;

    bool Compressed() const { return Method == ArchiveLayout::MethodCompressed; }
    // The bytes the entry holds once expanded.
    uint64_t ExpandedSize() const { return Compressed() ? OriginalSize : DataSize; }
};
