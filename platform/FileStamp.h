#pragma once
#include <cstdint>
#include <string>

// What tells one version of a file from another without reading it: the file
// itself (device and inode, so a file replaced by a rename differs even with
// equal size and time), its size and its modification time to the nanosecond.
struct FileStamp {
    uint64_t Device = 0;
    uint64_t Inode = 0;
    int64_t Size = -1;
    int64_t ModifiedSeconds = 0;
    int64_t ModifiedNanoseconds = 0;

    bool operator==(const FileStamp&) const = default;
};

// The stamp of the regular file at `path` (links followed). False when there
// is none: no such file, or not a regular file.
bool StampOfPath(const std::string& path, FileStamp& stamp);

// The stamp of the regular file open as descriptor `handle`.
bool StampOfHandle(int handle, FileStamp& stamp);
