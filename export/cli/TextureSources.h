#pragma once
#include <string>
#include <vector>

struct TextureSource {
    std::string Path;
    bool UnreadableFolder = false;  // a folder of the tree that could not be listed
    bool NoTextures = false;        // a folder named on the command line whose tree holds no texture
};

// Expands command-line paths in order: a folder (also through a link named
// on the command line) becomes the .paa/.pac files of its tree, as the
// folder scan lists them (library/FolderScan.h), with each folder of the tree
// that cannot be listed where it comes, or itself marked NoTextures when the
// tree holds none; anything else is taken as a texture path as it stands.
std::vector<TextureSource> ExpandTexturePaths(const std::vector<std::string>& paths);

// The same for pictures to encode: a folder becomes the .png, .tga, .bmp,
// .jpg and .jpeg files of its tree (NoTextures marks a tree without one).
std::vector<TextureSource> ExpandPicturePaths(const std::vector<std::string>& paths);
