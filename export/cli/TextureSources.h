#pragma once
#include <string>
#include <vector>

struct TextureSource {
    std::string Path;
    bool UnreadableFolder = false;  // a folder of the tree that could not be listed
};

// Expands command-line paths in order: a folder (also through a link named
// on the command line) becomes the .paa/.pac files of its tree, as the
// folder scan lists them (library/FolderScan.h), with each folder of the tree
// that cannot be listed where it comes; anything else is taken as a texture
// path as it stands.
std::vector<TextureSource> ExpandTexturePaths(const std::vector<std::string>& paths);

// dir + '/' + name, with no doubled '/'.
std::string JoinPath(const std::string& dir, const std::string& name);
