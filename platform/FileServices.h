#pragma once
// How the platform reports failure: the file checks and the folder listing
// answer false and leave the wording to the caller; OpenRegularFile answers
// -1 and a FileRefusal, whose NotRegular (a FIFO, device or socket) every
// layer words as NotRegularFileText; AtomicFileWriter returns
// a WriteResult whose Reason is a few words or the system's text for errno,
// the target left as it was; WholeFiles throws std::runtime_error naming the
// file; the path parts, the clock and the bands cannot fail. The Qt parts
// show failures rather than return them: ModalDialogs is the one way to a
// box, ExceptionReportingApplication turns an exception that escapes an
// event handler into the exception box.
#include <string>
#include <vector>

// True when the path names an existing regular file (a folder does not
// count). A symbolic link counts by what it names.
bool FileExists(const std::string& path);

// True when the path names an existing folder, also through a symbolic link.
bool FolderExists(const std::string& path);

struct FolderEntry {
    std::string Name;
    bool IsFolder = false;        // a real folder, never a symbolic link to one
    bool IsLinkToFolder = false;  // neither entered nor listed
};

// Entries of a folder other than "." and "..", sorted by name in byte order,
// hidden ones included. False when the folder cannot be enumerated.
bool ListFolder(const std::string& dir, std::vector<FolderEntry>& entries);

// Creates the folders of `relative` ('/'-separated, no ".." in it) inside
// the existing folder `root`, one at a time: the root itself may be a link,
// but below it each folder that exists already must be a real folder, never
// a link (so a name never leads out of the root). True when they all exist
// afterwards; false with nothing more created once one cannot be made.
bool CreateFoldersInside(const std::string& root, const std::string& relative);
