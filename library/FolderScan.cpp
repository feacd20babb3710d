#include "library/FolderScan.h"

#include "platform/FileServices.h"

namespace {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string Child(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + '/' + name;
}

class FolderWalk {
public:
    FolderWalk(bool recurse, std::vector<std::string>& textures, const FolderScanReport& report)
        : recurse_(recurse), textures_(textures), report_(report) {}

    void Scan(const std::string& folder) {
        std::vector<FolderEntry> entries;
        if (ListFolder(folder, entries)) {
            for (const FolderEntry& entry : entries) {
                if (entry.IsLinkToFolder) continue;
                if (entry.IsFolder) {
                    if (recurse_) Scan(Child(folder, entry.Name));
                } else if (HasTextureExtension(entry.Name)) {
                    textures_.push_back(Child(folder, entry.Name));
                    ++found_;
                }
            }
        } else if (report_.FolderUnreadable) {
            report_.FolderUnreadable(folder);
        }
        ++folders_;
        if (report_.FolderDone) report_.FolderDone(folders_, found_);
    }

private:
    const bool recurse_;
    std::vector<std::string>& textures_;
    const FolderScanReport& report_;
    int folders_ = 0;
    int found_ = 0;
};

}  // namespace

bool HasTextureExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || name.size() - dot != 4) return false;
    std::string extension;
    for (size_t i = dot + 1; i < name.size(); ++i) extension += AsciiLower(name[i]);
    return extension == "paa" || extension == "pac";
}

void ScanTextureFolder(const std::string& folder, bool recurse, std::vector<std::string>& textures,
                       const FolderScanReport& report) {
    FolderWalk(recurse, textures, report).Scan(folder);
}
