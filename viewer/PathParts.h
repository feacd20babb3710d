#pragma once
#include <string>

// The file-name part of a path: what follows its last '/', or the whole path.
std::string FileNamePart(const std::string& path);

// The folder to scan for a path: everything before its last '/', followed by
// exactly one '/' (so "/a.paa" gives "/"). A path without a folder part gives
// "./", the current folder.
std::string FolderOfPath(const std::string& path);
