#pragma once
#include <string>
#include <vector>

struct TextureSource {
    std::string Path;
    bool UnreadableFolder = false;  // a folder of the tree that could not be listed
    bool NoTextures = false;        // a folder named on the command line whose tree holds no texture
};

// Expands command-line paths in order: a folder (also through a link named
// on the command line) becomes the .paa/.pac files of its tree, depth first
// with each folder's entries sorted by name and links to folders skipped, or
// itself marked noTextures when there are none; anything else is taken as a
// texture path as it stands.
std::vector<TextureSource> ExpandTexturePaths(const std::vector<std::string>& paths);
