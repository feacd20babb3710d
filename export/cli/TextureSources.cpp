#include "export/cli/TextureSources.h"

#include <utility>

#include "archive/ArchiveFile.h"
#include "archive/ArchiveNames.h"
#include "archive/TextureLocation.h"
#include "export/ExportPath.h"
#include "library/FolderScan.h"
#include "platform/FileServices.h"
#include "platform/PathParts.h"

namespace {

TextureSource PlainSource(std::string path, bool unreadableFolder = false, bool noTextures = false) {
    TextureSource source;
    source.Path = std::move(path);
    source.UnreadableFolder = unreadableFolder;
    source.NoTextures = noTextures;
    return source;
}

bool IsTextureOrArchive(const std::string& path) { return HasTextureExtension(path) || HasArchiveExtension(path); }

// The texture entries of the archive at `path`, or one source saying why
// there are none. A lone source of a folder's tree with no texture adds
// nothing (the tree's own count decides); one named on the command line is
// marked NoTextures.
void ExpandArchive(const std::string& path, bool named, std::vector<TextureSource>& sources) {
    auto archive = std::make_shared<ArchiveFile>();
    if (const ArchiveFailure failure = archive->Open(path); failure != ArchiveFailure::None) {
        TextureSource source;
        source.Path = path;
        source.Problem = ArchiveFailureText(failure);
        sources.push_back(std::move(source));
        return;
    }
    const std::string folder = ArchiveFolderFor(path);
    const size_t before = sources.size();
    for (size_t i = 0; i < archive->Entries().size(); ++i) {
        const std::string& name = archive->Entries()[i].Name;
        if (!IsTextureEntryName(name)) continue;
        TextureSource source;
        source.Path = JoinPath(path, InnerPathOf(name));
        source.Archive = archive;
        source.Entry = i;
        source.OutputFolder = folder;
        source.OutputName = InnerPathOf(name);
        source.Mirrored = true;
        if (archive->Index().IsDuplicate(i)) source.Problem = "duplicate name in the archive; the first entry is used";
        sources.push_back(std::move(source));
    }
    if (sources.size() == before && named) {
        TextureSource source;
        source.Path = path;
        source.NoTextures = true;
        sources.push_back(std::move(source));
    }
}

// "ARCHIVE.pbo/inner/name.paa": that entry, or why it cannot be had.
TextureSource EntrySource(const TextureLocation& location) {
    TextureSource source;
    source.Path = location.Path;
    auto archive = std::make_shared<ArchiveFile>();
    if (const ArchiveFailure failure = archive->Open(location.ArchivePath); failure != ArchiveFailure::None) {
        source.Problem = ArchiveFailureText(failure);
        return source;
    }
    const size_t index = archive->Index().Find(location.InnerPath);
    if (index == ArchiveEntryIndex::NotFound) {
        source.Problem = ArchiveFailureText(ArchiveFailure::NoSuchEntry);
        return source;
    }
    source.Archive = std::move(archive);
    source.Entry = index;
    source.OutputFolder = FolderOfPath(location.ArchivePath);
    // Named as the archive names it, whatever case the path was written in.
    source.OutputName = FileNamePart(InnerPathOf(source.Archive->Entries()[index].Name));
    return source;
}

void ScanTree(const std::string& dir, bool (*wanted)(const std::string&), bool archives,
              std::vector<TextureSource>& sources) {
    std::vector<std::string> textures;
    // Each unreadable folder, with the count of textures found before it.
    std::vector<std::pair<size_t, std::string>> unreadable;
    FolderScanReport report;
    report.FolderUnreadable = [&](const std::string& folder) { unreadable.emplace_back(textures.size(), folder); };
    ScanFolderFiles(dir, true, archives ? IsTextureOrArchive : wanted, textures, report);
    const auto add = [&](std::string&& path) {
        if (archives && HasArchiveExtension(path)) ExpandArchive(path, false, sources);
        else sources.push_back(PlainSource(std::move(path)));
    };
    size_t next = 0;
    for (auto& [before, folder] : unreadable) {
        for (; next < before; ++next) add(std::move(textures[next]));
        sources.push_back(PlainSource(std::move(folder), true));
    }
    for (; next < textures.size(); ++next) add(std::move(textures[next]));
}

std::vector<TextureSource> ExpandPaths(const std::vector<std::string>& paths, bool (*wanted)(const std::string&),
                                       bool textures, bool archives) {
    std::vector<TextureSource> sources;
    for (const std::string& path : paths) {
        if (FolderExists(path)) {
            const size_t before = sources.size();
            ScanTree(path, wanted, archives, sources);
            if (sources.size() == before) sources.push_back(PlainSource(path, false, true));
            continue;
        }
        if (textures && HasArchiveExtension(path) && FileExists(path)) {
            ExpandArchive(path, true, sources);
            continue;
        }
        if (textures && !FileExists(path)) {
            if (const TextureLocation location = LocateTexture(path); location.InArchive()) {
                sources.push_back(EntrySource(location));
                continue;
            }
        }
        sources.push_back(PlainSource(path));
    }
    return sources;
}

}  // namespace

std::vector<TextureSource> ExpandTexturePaths(const std::vector<std::string>& paths, bool archives) {
    return ExpandPaths(paths, HasTextureExtension, true, archives);
}

std::vector<TextureSource> ExpandPicturePaths(const std::vector<std::string>& paths) {
    return ExpandPaths(paths, HasPictureExtension, false, false);
}

std::string ArchiveFolderFor(const std::string& archivePath) {
    const std::string folder = ExportPathFor(archivePath, "");
    // An archive named ".pbo" alone has no name to give its folder.
    return folder.empty() || folder.back() == '/' ? folder + "pbo" : folder;
}

bool IsTextureEntryName(const std::string& name) { return HasTextureExtension(InnerPathOf(name)); }
