#pragma once
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "archive/ArchiveEntry.h"

// Entries found by name (EntryKey: any case, either separator). Where two
// entries share a name the first wins; the later ones are duplicates.
class ArchiveEntryIndex {
public:
    static constexpr size_t NotFound = size_t(-1);

    void Build(const std::vector<ArchiveEntry>& entries);

    // The first entry named `name`, or NotFound.
    size_t Find(const std::string& name) const;
    // True when an earlier entry has this entry's name.
    bool IsDuplicate(size_t index) const { return index < duplicate_.size() && duplicate_[index]; }

private:
    std::unordered_map<std::string, size_t> first_;
    std::vector<bool> duplicate_;
};
