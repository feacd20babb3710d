#include "platform/FileStamp.h"

#include <sys/stat.h>

namespace {

bool FromStat(const struct stat& info, FileStamp& stamp) {
    if (!S_ISREG(info.st_mode)) return false;
    stamp.Device = info.st_dev;
    stamp.Inode = info.st_ino;
    stamp.Size = info.st_size;
    stamp.ModifiedSeconds = info.st_mtim.tv_sec;
    stamp.ModifiedNanoseconds = info.st_mtim.tv_nsec;
    return true;
}

}  // namespace

bool StampOfPath(const std::string& path, FileStamp& stamp) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && FromStat(info, stamp);
}

bool StampOfHandle(int handle, FileStamp& stamp) {
    struct stat info {};
    return ::fstat(handle, &info) == 0 && FromStat(info, stamp);
}
