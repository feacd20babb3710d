/*
 * Walks a folder, or its whole tree, and collects the paths of files whose names pass a filter.
 * Both public functions build a FolderWalk for the one call and differ just in the filter. The
 * walk calls itself for subfolders on the same object, so the output list and the running totals
 * span the whole tree.
 */
#include "library/FolderScan.h"

#include "platform/FileServices.h"
#include "platform/PathParts.h"

namespace {

class FolderWalk {
public:
    FolderWalk(bool recurse, bool (*wanted)(const std::string&), std::vector<std::string>& textures,
               const FolderScanReport& report)
        : recurse_(recurse), wanted_(wanted), textures_(textures), report_(report) {}

    void Scan(const std::string& folder) {
        std::vector<FolderEntry> entries;
        if (ListFolder(folder, entries)) {
            for (const FolderEntry& entry : entries) {
                if (entry.IsLinkToFolder) continue;
                // A folder is never offered to wanted_, even without recursion, so one named
                // "x.paa" is not listed.
                if (entry.IsFolder) {
                    if (recurse_) Scan(JoinPath(folder, entry.Name));
                } else if (wanted_(entry.Name)) {
                    textures_.push_back(JoinPath(folder, entry.Name));
                    ++found_;
                }
            }
        } else if (report_.FolderUnreadable) {
            report_.FolderUnreadable(folder);
        }
        // Counted after its children, and when unreadable too: a parent with two leaf subfolders
        // is reported third.
        ++folders_;
        if (report_.FolderDone) report_.FolderDone(folders_, found_);
    }

private:
    const bool recurse_;
    bool (*const wanted_)(const std::string&);
    std::vector<std::string>& textures_;
    const FolderScanReport& report_;
    int folders_ = 0;
    int found_ = 0;
};

}  // namespace

void ScanTextureFolder(const std::string& folder, bool recurse, std::vector<std::string>& textures,
                       const FolderScanReport& report) {
    FolderWalk(recurse, HasTextureExtension, textures, report).Scan(folder);
}

void ScanFolderFiles(const std::string& folder, bool recurse, bool (*wanted)(const std::string& name),
                     std::vector<std::string>& files, const FolderScanReport& report) {
    FolderWalk(recurse, wanted, files, report).Scan(folder);
}
