#include "export/AtomicFileDevice.h"

qint64 AtomicFileDevice::writeData(const char* data, qint64 size) {
    if (size < 0) return -1;
    // Failures are kept by the writer and reported by its Commit.
    writer_.Write(data, static_cast<size_t>(size));
    return size;
}
