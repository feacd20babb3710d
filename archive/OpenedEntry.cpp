#include "archive/OpenedEntry.h"

#include <climits>

ArchiveFailure OpenedEntry::Open(std::shared_ptr<const ArchiveFile> archive, size_t index) {
    archive_ = std::move(archive);
    index_ = index;
    expanded_.clear();
    if (const ArchiveFailure problem = archive_->EntryProblem(index); problem != ArchiveFailure::None) return problem;
    const ArchiveEntry& entry = archive_->Entries()[index];
    if (!entry.Compressed()) return entry.DataSize > uint32_t(INT32_MAX) ? ArchiveFailure::TooLarge : ArchiveFailure::None;
    return archive_->ReadEntry(index, expanded_);
}

ArchiveFailure OpenedEntry::Open(const TextureLocation& location) {
    auto archive = std::make_shared<ArchiveFile>();
    if (const ArchiveFailure failure = archive->Open(location.ArchivePath); failure != ArchiveFailure::None)
        return failure;
    const size_t index = archive->Index().Find(location.InnerPath);
    if (index == ArchiveEntryIndex::NotFound) return ArchiveFailure::NoSuchEntry;
    return Open(std::move(archive), index);
}

void OpenedEntry::OpenFile(unFile& file) const {
    const ArchiveEntry& entry = Entry();
    if (entry.Compressed()) file.OpenMemory(expanded_.data(), int32_t(expanded_.size()));
    else file.OpenRange(archive_->Handle(), int64_t(entry.DataOffset), int32_t(entry.DataSize));
}

bool OpenedEntry::HeldStill() const { return Entry().Compressed() || archive_->HeldStill(); }
