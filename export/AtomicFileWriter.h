#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "export/WriteResult.h"

// Replaces a file all at once: the bytes go to a temporary file in the
// target's folder, which is renamed over the target only after every byte
// was written and synced. Until then, and after any failure, the target is
// exactly as it was; the temporary never outlives the writer.
class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Checks the target and creates the temporary. Refused without touching
    // anything: a folder or other non-regular file at the path, a read-only
    // file (judged by its mode bits, so also for root), and the file named by
    // refusedPath (same path or same device and inode), which an export must
    // never replace. A symbolic link is written through to the file it names.
    WriteResult Open(const std::string& targetPath, const std::string& refusedPath);

    // Gives the written file exactly `mode` (0600 for a private cache) instead
    // of the replaced file's mode or the umask's default for a new one. The
    // umask is then never read, which takes setting it; so a writer with a
    // fixed mode may run on any thread. Call before Open.
    void SetFileMode(mode_t mode) { fixedMode_ = mode; }

    // Without syncing (for a cache, whose files may be lost in a crash and
    // are then made again), Commit neither syncs the file nor its folder: the
    // rename still shows readers the old file or the whole new one, and a
    // file goes in without waiting for the disk.
    void SetSynced(bool synced) { synced_ = synced; }

    // Buffered; once a write has failed, the rest are dropped and Commit fails.
    void Write(const void* data, size_t size);

    // Flushes, syncs and renames the temporary over the target.
    WriteResult Commit();

    // Drops the temporary; the target stays as it was.
    void Discard();

private:
    bool Flush();
    bool WriteAll(const uint8_t* data, size_t size);

    int fd_ = -1;
    mode_t fixedMode_ = NoFixedMode;
    bool synced_ = true;
    static constexpr mode_t NoFixedMode = mode_t(-1);
    int error_ = 0;  // errno of the first failed write
    std::string target_;
    std::string temporary_;
    std::vector<uint8_t> buffer_;
};
