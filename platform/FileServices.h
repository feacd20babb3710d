#pragma once
// How the platform reports failure: the plain C++ services that can fail
// answer false and leave the wording to the caller (no errno text is kept);
// the clock and the bands cannot fail. The Qt parts show failures rather than
// return them: ModalDialogs is the one way to a box, ExceptionReportingApplication
// turns an exception that escapes an event handler into the exception box.
// RegistryStore throws, naming the key and the file.
#include <string>
#include <vector>

// True when the path names an existing regular file (a folder does not count).
bool FileExists(const std::string& path);

struct FolderEntry {
    std::string Name;
    bool IsFolder = false;        // a real folder, never a symbolic link to one
    bool IsLinkToFolder = false;  // neither entered nor listed
};

// Entries of a folder other than "." and "..", sorted by name in byte order,
// hidden ones included. False when the folder cannot be enumerated.
bool ListFolder(const std::string& dir, std::vector<FolderEntry>& entries);
