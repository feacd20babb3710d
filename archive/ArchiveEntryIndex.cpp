#include "archive/ArchiveEntryIndex.h"

#include "archive/ArchiveNames.h"

void ArchiveEntryIndex::Build(const std::vector<ArchiveEntry>& entries) {
    first_.clear();
    first_.reserve(entries.size());
    duplicate_.assign(entries.size(), false);
    for (size_t i = 0; i < entries.size(); ++i)
        duplicate_[i] = !first_.emplace(EntryKey(entries[i].Name), i).second;
}

size_t ArchiveEntryIndex::Find(const std::string& name) const {
    const auto found = first_.find(EntryKey(name));
    return found == first_.end() ? NotFound : found->second;
}
