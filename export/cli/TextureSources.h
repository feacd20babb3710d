#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class ArchiveFile;

struct TextureSource {
    std::string Path;
    bool UnreadableFolder = false;  // a folder of the tree that could not be listed
    bool NoTextures = false;        // a folder or archive named on the command line that holds no texture
    // A texture inside an archive: Path is "ARCHIVE.pbo/inner/name.paa",
    // Archive the archive, open and shared by its entries, Entry the
    // entry's position in its header.
    std::shared_ptr<const ArchiveFile> Archive;
    size_t Entry = 0;
    // Where an entry's outputs go without --out, and their name below that
    // folder (or below --out): an archive's own folder (ArchiveFolderFor)
    // and the entry's name as a path when the whole archive is converted,
    // its inner folders mirrored; the archive's folder and the entry's file
    // name when the entry alone was named.
    std::string OutputFolder;
    std::string OutputName;
    bool Mirrored = false;  // OutputName holds the entry's folders
    // Why it cannot be converted at all, in words ready to print (an
    // archive that cannot be read, a duplicate entry name); empty if none.
    std::string Problem;
};

// Expands command-line paths in order: a folder (also through a link named
// on the command line) becomes the .paa/.pac files of its tree, as the
// folder scan lists them (library/FolderScan.h), with each folder of the tree
// that cannot be listed where it comes, or itself marked NoTextures when the
// tree holds none; with `archives`, the tree's .pbo files stand where they
// come, each for its textures. An archive named on the command line stands
// for the texture entries of its header, in header order (a later entry
// whose name an earlier one has is there with its Problem); one that cannot
// be read is one source with its Problem. "ARCHIVE.pbo/inner/name.paa"
// (TextureLocation) is that entry. Anything else is taken as a texture path
// as it stands.
std::vector<TextureSource> ExpandTexturePaths(const std::vector<std::string>& paths, bool archives = false);

// The same for pictures to encode: a folder becomes the .png, .tga, .bmp,
// .jpg and .jpeg files of its tree (NoTextures marks a tree without one).
std::vector<TextureSource> ExpandPicturePaths(const std::vector<std::string>& paths);

// The folder a whole archive's files go to without --out: beside it, named
// after it without its extension ("data/ca.pbo" gives "data/ca").
std::string ArchiveFolderFor(const std::string& archivePath);

// True when the name is that of a texture: .paa or .pac in any case (also
// with '\' before it).
bool IsTextureEntryName(const std::string& name);
