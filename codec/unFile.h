#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/RegularFileOpen.h"

// Thin unbuffered wrapper over one OS file handle. Positions and sizes are
// signed 32-bit: files of 2 GiB or more are outside its range (a range of a
// larger file, OpenRange, is not).
class unFile {
public:
    unFile() = default;
    ~unFile();
    unFile(const unFile&) = delete;
    unFile& operator=(const unFile&) = delete;

    // mode bits 0-1: 0 read, 1 write, 2 read+write, 3 fails. Bits 4-7 (sharing)
    // have no meaning on POSIX and are ignored. A missing file is created empty.
    bool Open(const std::string& path, uint8_t mode);
    // As Open, except that a missing file is not created: the open fails.
    bool OpenExisting(const std::string& path, uint8_t mode);
    // Reads `size` bytes at `bytes` as a file holding them (read only); they
    // must outlive the open. Read, Size and Seek behave as on such a file.
    bool OpenMemory(const uint8_t* bytes, int32_t size);
    // Reads the `size` bytes at `offset` of the open file `handle` (an entry
    // inside an archive) as a file holding them, read only: positions count
    // from `offset`, nothing outside the range is read, and Handle is
    // `handle`, which the caller keeps open for as long and which Close
    // leaves open. Every read is a pread, so several unFiles may share one
    // handle on several threads. Read fills a small read-ahead buffer for
    // reads of a few bytes (headers, level records), so those cost one
    // system call per stretch rather than one each.
    bool OpenRange(int handle, int64_t offset, int32_t size);
    // True while a memory image (OpenMemory) is open: nothing can change
    // under its reads, and it has no handle.
    bool InMemory() const { return IsOpen && memory_ != nullptr; }
    int32_t Read(void* destination, int32_t count);
    // Reads up to `count` bytes at `position` without moving the file's
    // position, so several threads may read one open file at once. Returns
    // the bytes read (fewer only at the end of the file) or -1.
    int32_t ReadAt(void* destination, int32_t count, int64_t position) const;
    int32_t Size() const;
    // origin: 0 start, 1 current, 2 end. Returns the new position or -1.
    int32_t Seek(int32_t offset, int origin);
    void Close();

    int Handle = -1;
    bool IsOpen = false;
    // Why the last Open or OpenExisting failed: NotRegular for a FIFO,
    // device or socket at the path, which is never waited on.
    FileRefusal Refusal = FileRefusal::None;

    // Bytes a short Read of a range reads ahead.
    static constexpr int32_t RangeReadAhead = 512;

private:
    int32_t ReadRange(void* destination, int32_t count);
    // pread of up to count bytes at the range's `position`, to its end.
    int32_t ReadRangeAt(void* destination, int32_t count, int64_t position) const;

    const uint8_t* memory_ = nullptr;  // set while a memory image is open
    int32_t memorySize_ = 0;
    int32_t memoryPosition_ = 0;
    // OpenRange: the range in the file, the position within it, and the
    // read-ahead buffer holding range bytes [aheadStart_, aheadEnd_).
    bool range_ = false;
    int64_t rangeOffset_ = 0;
    int32_t rangeSize_ = 0;
    int32_t rangePosition_ = 0;
    std::unique_ptr<uint8_t[]> ahead_;
    int32_t aheadStart_ = 0;
    int32_t aheadEnd_ = 0;
};
