#include "platform/PositionedRead.h"

#include <unistd.h>

#include <cerrno>

bool ReadExactlyAt(int handle, void* to, size_t count, uint64_t position) {
    auto* bytes = static_cast<uint8_t*>(to);
    size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(handle, bytes + done, count - done, off_t(position + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += size_t(got);
    }
    return true;
}
