#pragma once
#include <functional>
#include <string>
#include <vector>

// The one walk that finds the textures of a folder or of a folder tree; the
// viewer's file list and the converter's folder arguments both come from it.

struct FolderScanReport {
    // Once per folder, when its entries (its subfolders' included) are done:
    // the folders done and the textures found so far in this scan.
    std::function<void(int foldersScanned, int texturesFound)> FolderDone;
    // A folder that could not be listed; it contributes no entries.
    std::function<void(const std::string& folder)> FolderUnreadable;
};

// Appends to `textures` the paths of the .paa and .pac files of `folder`,
// which is joined to each name with one '/'. With `recurse` the walk enters
// the subfolders depth first: a subfolder's textures stand where it comes
// among its parent's entries. Each folder's entries are taken in byte order
// of their names, hidden ones included; links to folders are never followed,
// so every walk ends. `textures` is not emptied first.
void ScanTextureFolder(const std::string& folder, bool recurse, std::vector<std::string>& textures,
                       const FolderScanReport& report = {});

// The same walk for the files whose names `wanted` takes (the pictures the
// converter encodes, say) instead of the textures.
void ScanFolderFiles(const std::string& folder, bool recurse, bool (*wanted)(const std::string& name),
                     std::vector<std::string>& files, const FolderScanReport& report = {});
