#pragma once
#include <string>

// Parts of '/'-separated paths, read from the text alone: nothing is looked
// up on disk.

// The file-name part of a path: what follows its last '/', or the whole path.
std::string FileNamePart(const std::string& path);

// The folder of a path: everything before its last '/', followed by exactly
// one '/' (so "/a.paa" gives "/"). A path without a folder part gives "./",
// the current folder.
std::string FolderOfPath(const std::string& path);

// The extension of the file-name part: from its last '.' to the end, the dot
// included ("a.b.paa" gives ".paa", ".paa" gives ".paa"); empty when the
// name holds no dot. A dot in a folder name is never taken.
std::string ExtensionPart(const std::string& path);

// dir + '/' + name, with no doubled '/'; the name alone when dir is empty.
std::string JoinPath(const std::string& dir, const std::string& name);

// True when the extension is .paa or .pac in any letter case: the names
// taken for textures.
bool HasTextureExtension(const std::string& path);

// True when the extension is .png, .tga, .bmp, .jpg or .jpeg in any letter
// case: the pictures the converter's encode takes from a folder.
bool HasPictureExtension(const std::string& path);
