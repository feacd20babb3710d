#include "archive/ArchiveFailure.h"

const char* ArchiveFailureText(ArchiveFailure failure) {
    switch (failure) {
        case ArchiveFailure::None: return "no failure";
        case ArchiveFailure::CannotOpen: return "cannot open";
        case ArchiveFailure::CannotRead: return "cannot read";
        case ArchiveFailure::CutHeader: return "not an archive, or cut short: its header ends early";
        case ArchiveFailure::BadHeader: return "not an archive: a name in its header is too long";
        case ArchiveFailure::DataPastEnd: return "cut short: its entries run past the end of the file";
        case ArchiveFailure::NoSuchEntry: return "no such entry in the archive";
        case ArchiveFailure::Encrypted: return "encrypted, cannot be read";
        case ArchiveFailure::UnknownMethod: return "unknown packing method, cannot be read";
        case ArchiveFailure::SizeMismatch: return "broken entry: its sizes disagree";
        case ArchiveFailure::CannotExpand: return "broken entry: its data cannot expand to its size";
        case ArchiveFailure::BrokenEntry: return "broken entry: its checksum does not match";
        case ArchiveFailure::TooLarge: return "entry too large";
        case ArchiveFailure::OutOfMemory: return "out of memory";
    }
    return "";
}
