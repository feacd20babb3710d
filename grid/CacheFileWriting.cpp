#include "grid/CacheFileWriting.h"

// The one place that names the atomic writer.
#include "platform/AtomicFileWriter.h"

bool WriteCacheFile(const std::string& path, const QByteArray& bytes, std::string& reason) {
    AtomicFileWriter writer;
    writer.SetFileMode(0600);
    // A thumbnail lost in a crash is made again: no waiting for the disk.
    writer.SetSynced(false);
    WriteResult result = writer.Open(path, AtomicFileWriter::LinkAtTarget::Replace);
    if (result) {
        writer.Write(bytes.constData(), size_t(bytes.size()));
        result = writer.Commit();
    }
    reason = result.Reason;
    return result.Ok;
}
