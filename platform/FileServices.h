#pragma once
#include <string>
#include <vector>

// True when the path names an existing regular file (a folder does not
// count). A symbolic link counts by what it names.
bool FileExists(const std::string& path);

// True when the path names an existing folder, also through a symbolic link.
bool FolderExists(const std::string& path);

struct FolderEntry {
    std::string name;
    bool isFolder = false;        // a real folder, never a symbolic link to one
    bool isLinkToFolder = false;  // neither entered nor listed
};

// Entries of a folder other than "." and "..", sorted by name in byte order,
// hidden ones included. False when the folder cannot be enumerated.
bool ListFolder(const std::string& dir, std::vector<FolderEntry>& entries);
