#pragma once
// Path arithmetic of the folder browser. A folder is named by an absolute
// path without a trailing '/', except the root, which is "/".
#include <string>
#include <vector>

// `path` made absolute against `base` (itself absolute), with repeated '/',
// "." and ".." taken out and no trailing '/'. ".." never climbs above "/".
std::string NormalisedFolder(const std::string& path, const std::string& base);

// One path per level from "/" down to `folder` itself: "/a/b" gives
// "/", "/a" and "/a/b".
std::vector<std::string> FolderLevels(const std::string& folder);

// The folder named `name` inside `parent`.
std::string ChildFolder(const std::string& parent, const std::string& name);

// What a folder's item shows: its last name, or "/" for the root.
std::string FolderCaption(const std::string& folder);

// The folder as the scan takes it: ending in exactly one '/'.
std::string FolderToScan(const std::string& folder);
