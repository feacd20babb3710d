#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/WriteResult.h"

// Replaces a file all at once: the bytes go to a temporary file in the
// target's folder, which takes the target's name only after every byte was
// written and synced. Until then, and after any failure, the target is
// exactly as it was.
//
// The temporary has no name (O_TMPFILE) where the file system allows it, so
// nothing is left behind however the process ends; it is linked under a
// hidden name just before the rename. Where it must have a name from the
// start, that name is removed by the writer and, should SIGINT, SIGTERM or
// SIGHUP end the process, by a handler installed for those signals while
// their action is the default one (a program that handles or ignores them
// keeps its own way). Either way a kill -9 between link and rename can leave
// a hidden ".<name>.XXXXXX" file; nothing else can.
class AtomicFileWriter {
public:
    // What becomes of a symbolic link at the target's name.
    enum class LinkAtTarget {
        Replace,  // the link itself is replaced (rename's way); the file it names stays
        Follow,   // the file it names is replaced and the link stays
    };
    // Where the bytes wait for Commit.
    enum class Temporary {
        Unnamed,  // unnamed where the file system allows it, named otherwise
        Named,    // always a hidden file beside the target
    };

    // A file the write must never replace, by this name or any other.
    struct KeptFile {
        std::string Path;    // empty: none
        std::string Reason;  // the failure's reason when the target is that file
    };

    explicit AtomicFileWriter(Temporary temporary = Temporary::Unnamed) : temporaryKind_(temporary) {}
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Checks the target and creates the temporary. Refused without touching
    // anything: a folder or other non-regular file at the path (with Follow,
    // at the end of the link), a read-only file (judged by its mode bits, so
    // also for root), a dangling link with Follow, and the kept file (same
    // path, or same device and inode). A replaced file keeps its mode (and
    // owner where the rights allow); a new one, or one that replaces a link,
    // gets 0666 less the umask.
    WriteResult Open(const std::string& targetPath, LinkAtTarget link, const KeptFile& kept = {});

    // Gives the written file exactly `mode` (0600 for a private cache) instead
    // of the replaced file's mode or the umask's default for a new one. Call
    // before Open. (The umask is read from /proc/self/status, so a writer
    // may run on any thread either way; only on a kernel that does not tell
    // it there is it read by setting it.)
    void SetFileMode(mode_t mode) { fixedMode_ = mode; }

    // Without syncing (for a cache, whose files may be lost in a crash and
    // are then made again), Commit neither syncs the file nor its folder: the
    // rename still shows readers the old file or the whole new one, and a
    // file goes in without waiting for the disk.
    void SetSynced(bool synced) { synced_ = synced; }

    // With false, a file (or anything else) at the target's name is never
    // replaced: Open refuses it, and Commit refuses one that appeared since
    // ("File exists"), with no moment at which the name is free of both.
    // Call before Open.
    void SetReplaceExisting(bool replace) { replaceExisting_ = replace; }

    // Buffered; once a write has failed, the rest are dropped and Commit fails.
    void Write(const void* data, size_t size);

    // Flushes, syncs and puts the temporary in the target's place (beside an
    // existing file, unless SetReplaceExisting(false)).
    WriteResult Commit();

    // Drops the temporary; the target stays as it was.
    void Discard();

private:
    bool Flush();
    bool WriteAll(const uint8_t* data, size_t size);
    WriteResult CreateTemporary();
    WriteResult CreateNamedTemporary();
    // Gives the unnamed temporary a hidden name beside the target.
    WriteResult LinkUnnamedTemporary();
    void ForgetNamedTemporary();
    // rename(), failing with EEXIST instead of replacing a file at the target.
    int RenameWithoutReplacing();

    static constexpr mode_t NoFixedMode = mode_t(-1);

    Temporary temporaryKind_;
    mode_t fixedMode_ = NoFixedMode;
    bool synced_ = true;
    bool replaceExisting_ = true;
    int fd_ = -1;
    int error_ = 0;         // errno of the first failed write
    bool unnamed_ = false;  // the open temporary has no name yet
    int cleanupSlot_ = -1;  // where the signal handler finds temporary_
    std::string target_;
    std::string temporary_;  // the temporary's name, once it has one
    std::vector<uint8_t> buffer_;
};
