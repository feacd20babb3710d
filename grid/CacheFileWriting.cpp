#include "grid/CacheFileWriting.h"

// The one place that names the atomic writer.
#include "export/AtomicFileWriter.h"

bool WriteCacheFile(const std::string& path, const QByteArray& bytes, std::string& reason) {
    AtomicFileWriter writer;
    writer.SetFileMode(0600);
    WriteResult result = writer.Open(path, std::string());
    if (result) {
        writer.Write(bytes.constData(), size_t(bytes.size()));
        result = writer.Commit();
    }
    reason = result.Reason;
    return result.Ok;
}
