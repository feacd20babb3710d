#include "platform/FileServices.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

bool IsDotEntry(const char* name) { return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')); }

// Stats relative to the open folder, so a trailing '/' on the folder path
// never matters and no path has to be joined.
FolderEntry DescribeEntry(int folderFd, const dirent& item) {
    FolderEntry entry;
    entry.Name = item.d_name;
    unsigned char type = item.d_type;
    if (type == DT_UNKNOWN) {
        struct stat own {};
        if (fstatat(folderFd, item.d_name, &own, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISDIR(own.st_mode)) type = DT_DIR;
            else if (S_ISLNK(own.st_mode)) type = DT_LNK;
        }
    }
    if (type == DT_DIR) {
        entry.IsFolder = true;
    } else if (type == DT_LNK) {
        struct stat target {};
        entry.IsLinkToFolder = fstatat(folderFd, item.d_name, &target, 0) == 0 && S_ISDIR(target.st_mode);
    }
    return entry;
}

}  // namespace

bool FileExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool FolderExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool ListFolder(const std::string& dir, std::vector<FolderEntry>& entries) {
    entries.clear();
    std::unique_ptr<DIR, DirCloser> folder(opendir(dir.c_str()));
    if (!folder) return false;
    const int folderFd = dirfd(folder.get());
    while (const dirent* item = readdir(folder.get())) {
        if (!IsDotEntry(item->d_name)) entries.push_back(DescribeEntry(folderFd, *item));
    }
    // readdir's order is whatever the file system keeps; sorting makes the
    // file list stable between runs and machines.
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.Name < b.Name; });
    return true;
}

bool CreateFoldersInside(const std::string& root, const std::string& relative) {
    std::string path = root;
    size_t start = 0;
    while (start < relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        const std::string part = relative.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") return false;
        path += '/' + part;
        if (::mkdir(path.c_str(), 0777) == 0) continue;
        struct stat own {};
        if (::lstat(path.c_str(), &own) != 0 || !S_ISDIR(own.st_mode)) return false;
    }
    return true;
}
