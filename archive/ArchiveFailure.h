#pragma once
// How the archive layer reports failure: a result of this enumeration, and
// the few words ArchiveFailureText gives for it. No messages, no exceptions
// (small allocations aside: std::bad_alloc).

enum class ArchiveFailure {
    None,
    CannotOpen,      // no regular file could be opened at the path
    CannotRead,      // reading failed, or the file changed while it was read
    CutHeader,       // the file ends inside the header
    BadHeader,       // a name or property longer than any the game writes
    DataPastEnd,     // the entries' data runs past the end of the file
    NoSuchEntry,     // no entry by that name
    Encrypted,       // encrypted, cannot be read
    UnknownMethod,   // a packing method this does not know
    SizeMismatch,    // a stored entry whose original size is neither 0 nor its data size
    CannotExpand,    // an original size the data cannot expand to
    BrokenEntry,     // the expanded bytes do not give the stored sum
    TooLarge,        // an entry too large to hold in memory here (2 GiB and more)
    OutOfMemory,     // a buffer for the entry could not be allocated
};

// The words a failure is reported with ("encrypted, cannot be read", ...).
const char* ArchiveFailureText(ArchiveFailure failure);
