#pragma once
#include <cstdint>
#include <string>

#include "platform/RegularFileOpen.h"

// Thin unbuffered wrapper over one OS file handle. Positions and sizes are
// signed 32-bit: files of 2 GiB or more are outside its range.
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

private:
    const uint8_t* memory_ = nullptr;  // set while a memory image is open
    int32_t memorySize_ = 0;
    int32_t memoryPosition_ = 0;
};
