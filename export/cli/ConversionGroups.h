#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <vector>

// Which textures of a parallel export must be converted one after another.
// Two textures meet when one writes a name that the other writes too (the
// second is then refused, "already written from ... in this run") or reads
// (a texture named like another's output). Such textures form a group that
// one worker converts in scan order, so every result is the one a run on one
// thread gives; textures that meet no other run alone, in parallel.

// Items that share a key, directly or through other items, form one group.
// Groups come in the order of their first item, each item once, and the
// items of a group in ascending order.
std::vector<std::vector<size_t>> GroupsSharingKeys(const std::vector<std::vector<std::string>>& keys);

// The keys of the names an export touches. A name is known by its folder's
// device and inode (so that two spellings of a folder, through links, meet)
// and the name in lower case (so that names that differ in case alone, one
// file on some file systems, meet too; at worst two textures run one after
// another for nothing). Keys stand for output names without their
// extension: the stem, which every output of a texture shares whatever level
// it holds.
class TouchedNames {
public:
    // extension: the outputs' extension (".tga").
    explicit TouchedNames(std::string extension) : extension_(std::move(extension)) {}

    // The stem the texture's outputs are written under (OutputStemFor), and
    // every stem that its own name, or the name its link leads to, could be
    // an output of: NAME.EXT for stem NAME and NAME_mipK.EXT for NAME_mipK
    // and NAME.
    std::vector<std::string> KeysOf(const std::string& texturePath, const std::string& outputStem);

private:
    // The folder's device and inode, or its path as written when it cannot
    // be looked up (nothing can be written there then).
    const std::string& FolderKey(const std::string& folder);
    std::string StemKey(const std::string& path);
    void AddReadKeys(const std::string& path, std::vector<std::string>& keys);

    std::string extension_;
    std::map<std::string, std::string> folderKeys_;
};
