#include "archive/ArchiveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <new>

#include "archive/EntryExpansion.h"
#include "platform/PositionedRead.h"

using namespace ArchiveLayout;

namespace {

constexpr size_t CopyPiece = 1 << 20;

}  // namespace

ArchiveFile::~ArchiveFile() {
    if (handle_ >= 0) ::close(handle_);
}

ArchiveFailure ArchiveFile::Open(const std::string& path) {
    path_ = path;
    // O_NONBLOCK: a FIFO at the path must not block the open; fstat then
    // refuses anything but a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return ArchiveFailure::CannotOpen;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || !StampOfHandle(fd, stamp_)) {
        ::close(fd);
        return ArchiveFailure::CannotOpen;
    }
    handle_ = fd;
    const ArchiveFailure failure = ReadArchiveHeader(fd, uint64_t(info.st_size), header_);
    if (failure != ArchiveFailure::None) return failure;
    index_.Build(header_.Entries);
    return ArchiveFailure::None;
}

ArchiveFailure ArchiveFile::EntryProblem(size_t index) const {
    const ArchiveEntry& entry = header_.Entries.at(index);
    switch (entry.Method) {
        case MethodStored:
            if (entry.OriginalSize != 0 && entry.OriginalSize != entry.DataSize) return ArchiveFailure::SizeMismatch;
            return ArchiveFailure::None;
        case MethodCompressed:
            if (const ArchiveFailure sizes = CheckExpansionSizes(entry.DataSize, entry.OriginalSize);
                sizes != ArchiveFailure::None)
                return sizes;
            if (entry.OriginalSize > uint32_t(INT32_MAX) || entry.DataSize > uint32_t(INT32_MAX))
                return ArchiveFailure::TooLarge;
            return ArchiveFailure::None;
        case MethodEncrypted: return ArchiveFailure::Encrypted;
        default: return ArchiveFailure::UnknownMethod;
    }
}

bool ArchiveFile::HeldStill() const {
    FileStamp now;
    return handle_ >= 0 && StampOfHandle(handle_, now) && now == stamp_;
}

ArchiveFailure ArchiveFile::ReadEntry(size_t index, std::vector<uint8_t>& bytes) const {
    bytes.clear();
    if (const ArchiveFailure problem = EntryProblem(index); problem != ArchiveFailure::None) return problem;
    const ArchiveEntry& entry = header_.Entries[index];
    std::vector<uint8_t> read;
    std::vector<uint8_t>& data = entry.Compressed() ? read : bytes;
    try {
        data.resize(entry.DataSize);
        if (entry.Compressed()) bytes.resize(entry.OriginalSize);
    } catch (const std::bad_alloc&) {
        bytes.clear();
        return ArchiveFailure::OutOfMemory;
    }
    if (!ReadExactlyAt(handle_, data.data(), data.size(), entry.DataOffset) || !HeldStill()) {
        bytes.clear();
        return ArchiveFailure::CannotRead;
    }
    if (!entry.Compressed()) return ArchiveFailure::None;
    const ArchiveFailure expanded = ExpandEntry(read.data(), read.size(), bytes.data(), bytes.size());
    if (expanded != ArchiveFailure::None) bytes.clear();
    return expanded;
}

ArchiveFailure ArchiveFile::CopyEntry(size_t index, const std::function<bool(const uint8_t*, size_t)>& sink) const {
    if (const ArchiveFailure problem = EntryProblem(index); problem != ArchiveFailure::None) return problem;
    const ArchiveEntry& entry = header_.Entries[index];
    if (entry.Compressed()) {
        std::vector<uint8_t> bytes;
        if (const ArchiveFailure failure = ReadEntry(index, bytes); failure != ArchiveFailure::None) return failure;
        sink(bytes.data(), bytes.size());
        return ArchiveFailure::None;
    }
    std::unique_ptr<uint8_t[]> piece(new (std::nothrow) uint8_t[std::min<size_t>(CopyPiece, entry.DataSize) + 1]);
    if (!piece) return ArchiveFailure::OutOfMemory;
    for (uint64_t at = 0; at < entry.DataSize;) {
        const size_t count = size_t(std::min<uint64_t>(CopyPiece, entry.DataSize - at));
        if (!ReadExactlyAt(handle_, piece.get(), count, entry.DataOffset + at)) return ArchiveFailure::CannotRead;
        at += count;
        if (!sink(piece.get(), count)) return ArchiveFailure::None;
    }
    return HeldStill() ? ArchiveFailure::None : ArchiveFailure::CannotRead;
}

ArchiveChecksum ArchiveFile::VerifyChecksum() const {
    if (handle_ < 0) return ArchiveChecksum::CannotRead;
    return VerifyArchiveChecksum(handle_, header_);
}
