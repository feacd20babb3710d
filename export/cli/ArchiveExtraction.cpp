#include "export/cli/ArchiveExtraction.h"

#include <sys/stat.h>

#include "archive/ArchiveFile.h"
#include "archive/ArchiveNames.h"
#include "archive/TextureLocation.h"
#include "export/cli/EscapedName.h"
#include "export/cli/TextureConverter.h"
#include "export/cli/TextureSources.h"
#include "export/cli/WrittenOutputs.h"
#include "platform/AtomicFileWriter.h"
#include "platform/FileServices.h"
#include "platform/PathParts.h"

namespace {

bool NameTaken(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

class Extraction {
public:
    Extraction(const ConverterOptions& options, std::ostream& out, std::ostream& err)
        : options_(options), out_(out), err_(err) {}

    bool Failed() const { return failed_; }

    void Run(const std::string& path) {
        TextureLocation location;
        location.Path = path;
        if (!FileExists(path)) location = LocateTexture(path);
        const std::string archivePath = location.InArchive() ? location.ArchivePath : path;
        ArchiveFile archive;
        if (const ArchiveFailure failure = archive.Open(archivePath); failure != ArchiveFailure::None)
            return Fail(path, ArchiveFailureText(failure));
        if (location.InArchive()) {
            const size_t index = archive.Index().Find(location.InnerPath);
            if (index == ArchiveEntryIndex::NotFound) return Fail(path, ArchiveFailureText(ArchiveFailure::NoSuchEntry));
            const std::string folder = options_.OutDir.empty() ? FolderOfPath(archivePath) : options_.OutDir;
            // Named as the archive names it, whatever case the path was written in.
            return Write(archive, index, path, folder, FileNamePart(InnerPathOf(archive.Entries()[index].Name)));
        }
        const std::string folder = options_.OutDir.empty() ? ArchiveFolderFor(archivePath) : options_.OutDir;
        bool any = false;
        for (size_t i = 0; i < archive.Entries().size(); ++i) {
            const std::string& name = archive.Entries()[i].Name;
            if (!options_.All && !IsTextureEntryName(name)) continue;
            any = true;
            const std::string inner = InnerPathOf(name);
            const std::string shown = JoinPath(archivePath, inner);
            if (archive.Index().IsDuplicate(i)) {
                Fail(shown, "duplicate name in the archive; the first entry is used");
                continue;
            }
            if (ClimbsOut(name)) {
                Fail(shown, "its name leads outside the output folder; not written");
                continue;
            }
            Write(archive, i, shown, folder, inner);
        }
        if (!any) Fail(path, options_.All ? "no entries found" : "no textures found");
    }

private:
    void Fail(const std::string& what, const std::string& reason) {
        err_ << EscapedName(what) << ": " << reason << '\n';
        failed_ = true;
    }

    // Entry `index` as folder/name, its folders made below `folder`.
    void Write(const ArchiveFile& archive, size_t index, const std::string& shown, const std::string& folder,
               const std::string& name) {
        if (const ArchiveFailure problem = archive.EntryProblem(index); problem != ArchiveFailure::None)
            return Fail(shown, ArchiveFailureText(problem));
        const std::string output = JoinPath(folder, name);
        const std::string earlier = written_.EarlierTextureAt(output);
        if (!earlier.empty())
            return Fail(shown, "cannot write " + EscapedName(output) + ": already written from " +
                                   EscapedName(earlier) + " in this run");
        if (NameTaken(output) && !options_.Replace) {
            err_ << EscapedName(output) << ": exists (use -y to replace)\n";
            failed_ = true;
            return;
        }
        // The archive's own folder is made when missing; --out must exist.
        if (options_.OutDir.empty() && !FolderExists(folder) &&
            !CreateFoldersInside(FolderOfPath(folder), FileNamePart(folder)))
            return Fail(shown, "cannot create " + EscapedName(folder));
        if (name.find('/') != std::string::npos && !CreateFoldersInside(folder, FolderOfPath(name)))
            return Fail(shown, "cannot create the folders of " + EscapedName(output));
        const bool existedBefore = NameTaken(output);
        AtomicFileWriter file;
        // Without -y a file that appears meanwhile is kept as well.
        file.SetReplaceExisting(options_.Replace);
        WriteResult result = file.Open(output, AtomicFileWriter::LinkAtTarget::Replace, {archive.Path(), "Is the archive"});
        if (result) {
            const ArchiveFailure failure = archive.CopyEntry(index, [&](const uint8_t* bytes, size_t size) {
                file.Write(bytes, size);
                return true;
            });
            if (failure != ArchiveFailure::None) {
                file.Discard();
                return Fail(shown, ArchiveFailureText(failure));
            }
            result = file.Commit();
        }
        if (!result && !options_.Replace && NameTaken(output)) {
            err_ << EscapedName(output) << ": exists (use -y to replace)\n";
            failed_ = true;
            return;
        }
        if (!result)
            return Fail(shown, (existedBefore ? "cannot overwrite " : "cannot create ") + EscapedName(output) + ": " +
                                   result.Reason);
        written_.Record(output, shown);
        out_ << EscapedName(output) << '\n';
    }

    const ConverterOptions& options_;
    std::ostream& out_;
    std::ostream& err_;
    WrittenOutputs written_;
    bool failed_ = false;
};

}  // namespace

int RunArchiveExtraction(const ConverterOptions& options, std::ostream& out, std::ostream& err) {
    Extraction extraction(options, out, err);
    for (const std::string& path : options.Paths) extraction.Run(path);
    out.flush();
    return extraction.Failed() ? ConverterExit::SomeFailed : ConverterExit::Success;
}
