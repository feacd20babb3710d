#include "codec/unFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace {

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// -1 for the access value 3, which makes every open fail.
int AccessFlags(uint8_t mode) {
    switch (mode & 0x03) {
        case 0: return O_RDONLY;
        case 1: return O_WRONLY;
        case 2: return O_RDWR;
        default: return -1;
    }
}

}  // namespace

unFile::~unFile() {
    if (IsOpen) Close();
}

bool unFile::OpenExisting(const std::string& path, uint8_t mode) {
    memory_ = nullptr;
    range_ = false;
    const int access = AccessFlags(mode);
    Refusal = FileRefusal::Missing;
    Handle = access < 0 || path.empty() ? -1 : OpenRegularFile(path, access, Refusal);
    IsOpen = Handle >= 0;
    return IsOpen;
}

bool unFile::Open(const std::string& path, uint8_t mode) {
    memory_ = nullptr;
    range_ = false;
    const int access = AccessFlags(mode);
    Refusal = FileRefusal::Missing;
    if (access < 0 || path.empty()) return IsOpen = false;

    int fd = -1;
    if (IsRegularFile(path)) {
        fd = OpenRegularFile(path, access, Refusal);
    } else {
        // Exclusive create: never replaces a file that appeared meanwhile.
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        Refusal = fd >= 0 ? FileRefusal::None : FileRefusal::Failed;
        // Something there by now: opened when it is a regular file.
        if (fd < 0 && errno == EEXIST) fd = OpenRegularFile(path, access, Refusal);
    }
    Handle = fd;
    IsOpen = fd >= 0;
    return IsOpen;
}

bool unFile::OpenMemory(const uint8_t* bytes, int32_t size) {
    memory_ = bytes;
    Refusal = FileRefusal::None;
    memorySize_ = size > 0 ? size : 0;
    memoryPosition_ = 0;
    range_ = false;
    Handle = -1;
    IsOpen = true;
    return true;
}

bool unFile::OpenRange(int handle, int64_t offset, int32_t size) {
    memory_ = nullptr;
    range_ = true;
    rangeOffset_ = offset > 0 ? offset : 0;
    rangeSize_ = size > 0 ? size : 0;
    rangePosition_ = 0;
    aheadStart_ = aheadEnd_ = 0;
    if (!ahead_) ahead_.reset(new uint8_t[RangeReadAhead]);
    Handle = handle;
    IsOpen = handle >= 0;
    return IsOpen;
}

int32_t unFile::ReadRangeAt(void* destination, int32_t count, int64_t position) const {
    if (position >= rangeSize_) return 0;
    count = std::min<int32_t>(count, rangeSize_ - static_cast<int32_t>(position));
    int32_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(Handle, static_cast<uint8_t*>(destination) + done, static_cast<size_t>(count - done),
                                    static_cast<off_t>(rangeOffset_ + position + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        done += static_cast<int32_t>(got);
    }
    return done;
}

int32_t unFile::ReadRange(void* destination, int32_t count) {
    if (count >= RangeReadAhead) {
        const int32_t got = ReadRangeAt(destination, count, rangePosition_);
        if (got > 0) rangePosition_ += got;
        return got;
    }
    if (rangePosition_ < aheadStart_ || rangePosition_ + count > aheadEnd_) {
        aheadStart_ = aheadEnd_ = rangePosition_;
        const int32_t got = ReadRangeAt(ahead_.get(), RangeReadAhead, rangePosition_);
        if (got < 0) return -1;
        aheadEnd_ = rangePosition_ + got;
    }
    const int32_t got = std::max(0, std::min(count, aheadEnd_ - rangePosition_));
    if (got > 0) std::memcpy(destination, ahead_.get() + (rangePosition_ - aheadStart_), static_cast<size_t>(got));
    rangePosition_ += got;
    return got;
}

int32_t unFile::Read(void* destination, int32_t count) {
    if (!IsOpen) return 0;
    if (count <= 0) return 0;
    if (memory_) {
        const int32_t got = std::max(0, std::min(count, memorySize_ - memoryPosition_));
        if (got > 0) std::memcpy(destination, memory_ + memoryPosition_, static_cast<size_t>(got));
        memoryPosition_ += got;
        return got;
    }
    if (range_) return ReadRange(destination, count);
    ssize_t got;
    do {
        got = ::read(Handle, destination, static_cast<size_t>(count));
    } while (got < 0 && errno == EINTR);
    if (got < 0) return -1;
    return static_cast<int32_t>(got);
}

int32_t unFile::ReadAt(void* destination, int32_t count, int64_t position) const {
    if (!IsOpen || count <= 0 || position < 0) return 0;
    if (memory_) {
        if (position >= memorySize_) return 0;
        const int32_t got = std::min<int32_t>(count, memorySize_ - static_cast<int32_t>(position));
        std::memcpy(destination, memory_ + position, static_cast<size_t>(got));
        return got;
    }
    if (range_) return ReadRangeAt(destination, count, position);
    int32_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(Handle, static_cast<uint8_t*>(destination) + done,
                                    static_cast<size_t>(count - done), static_cast<off_t>(position + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        done += static_cast<int32_t>(got);
    }
    return done;
}

int32_t unFile::Size() const {
    if (!IsOpen) return 0;
    if (memory_) return memorySize_;
    if (range_) return rangeSize_;
    struct stat st {};
    if (::fstat(Handle, &st) != 0) return 0;
    return st.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(st.st_size);
}

int32_t unFile::Seek(int32_t offset, int origin) {
    if (memory_ || range_) {
        // As lseek: any position from 0 on, also past the end.
        int32_t& position = memory_ ? memoryPosition_ : rangePosition_;
        const int64_t base = origin == 0 ? 0 : origin == 1 ? position : memory_ ? memorySize_ : rangeSize_;
        const int64_t target = base + offset;
        if (origin < 0 || origin > 2 || target < 0 || target > INT32_MAX) return -1;
        position = static_cast<int32_t>(target);
        return position;
    }
    off_t base;
    switch (origin) {
        case 0: base = 0; break;
        case 1: base = ::lseek(Handle, 0, SEEK_CUR); break;
        case 2: {
            struct stat st {};
            base = ::fstat(Handle, &st) == 0 ? st.st_size : -1;
            break;
        }
        default: return -1;
    }
    if (base < 0) return -1;
    const int64_t target = static_cast<int64_t>(base) + offset;
    // Positions must stay representable as signed 32-bit values.
    if (target < 0 || target > INT32_MAX) return -1;
    if (::lseek(Handle, static_cast<off_t>(target), SEEK_SET) < 0) return -1;
    return static_cast<int32_t>(target);
}

void unFile::Close() {
    memory_ = nullptr;
    // A range's handle belongs to whoever opened the range.
    if (Handle >= 0 && !range_) ::close(Handle);
    range_ = false;
    Handle = -1;
    IsOpen = false;
}
