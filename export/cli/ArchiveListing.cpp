#include "export/cli/ArchiveListing.h"

#include "archive/ArchiveFile.h"
#include "archive/ArchiveNames.h"
#include "archive/OpenedEntry.h"
#include "codec/TextureFormatLabel.h"
#include "codec/TextureTypes.h"
#include "codec/unTextureLoader.h"
#include "export/cli/ArchiveListJson.h"
#include "export/cli/EscapedName.h"
#include "export/cli/TextureConverter.h"
#include "export/cli/TextureSources.h"
#include "platform/PathParts.h"

namespace {

std::string WithoutTrailingBlank(std::string label) {
    if (!label.empty() && label.back() == ' ') label.pop_back();
    return label;
}

class OneArchive {
public:
    OneArchive(const ConverterOptions& options, std::ostream& out, std::ostream& err)
        : options_(options), out_(out), err_(err) {}

    // False when anything failed.
    bool List(const std::string& path, bool headed, bool first) {
        if (headed && !options_.Json) out_ << (first ? "" : "\n") << EscapedName(path) << ":\n";
        auto archive = std::make_shared<ArchiveFile>();
        if (const ArchiveFailure failure = archive->Open(path); failure != ArchiveFailure::None) {
            err_ << EscapedName(path) << ": " << ArchiveFailureText(failure) << '\n';
            return false;
        }
        bool ok = true;
        std::vector<ListedTexture> textures;
        std::vector<size_t> files;
        std::string lines;
        const std::vector<ArchiveEntry>& entries = archive->Entries();
        for (size_t i = 0; i < entries.size(); ++i) {
            const ArchiveEntry& entry = entries[i];
            const bool texture = IsTextureEntryName(entry.Name);
            if (!texture && !options_.All) continue;
            const std::string inner = InnerPathOf(entry.Name);
            if (archive->Index().IsDuplicate(i)) {
                err_ << EscapedName(JoinPath(path, inner)) << ": duplicate name in the archive; the first entry is used\n";
                ok = false;
                continue;
            }
            if (!texture) {
                files.push_back(i);
                lines += EscapedName(inner) + "\t-\t-\t-\t" + Stored(entry);
                continue;
            }
            ListedTexture listed;
            listed.Entry = i;
            if (const std::string problem = ReadTexture(archive, i, listed); !problem.empty()) {
                err_ << EscapedName(JoinPath(path, inner)) << ": " << problem << '\n';
                ok = false;
                continue;
            }
            lines += EscapedName(inner) + '\t' + listed.Format + '\t' + std::to_string(listed.Width) + 'x' +
                     std::to_string(listed.Height) + '\t' + std::to_string(listed.Levels) + '\t' + Stored(entry);
            textures.push_back(std::move(listed));
        }
        const char* checksum = nullptr;
        if (options_.Verify) {
            const ArchiveChecksum verified = archive->VerifyChecksum();
            checksum = ArchiveChecksumText(verified);
            if (verified == ArchiveChecksum::Bad) err_ << EscapedName(path) << ": checksum does not match\n";
            if (verified == ArchiveChecksum::CannotRead) err_ << EscapedName(path) << ": cannot read\n";
            ok = ok && (verified == ArchiveChecksum::Ok || verified == ArchiveChecksum::None);
        }
        if (options_.Json) out_ << ArchiveListJson(*archive, textures, options_.All ? &files : nullptr, checksum);
        else out_ << lines;
        return ok;
    }

private:
    static std::string Stored(const ArchiveEntry& entry) {
        return std::to_string(entry.DataSize) + (entry.Compressed() ? "\tlzss\n" : "\n");
    }

    // The texture's header and level records, read from the entry's first
    // bytes (and its level records); a compressed entry is expanded whole.
    // Empty, or why it cannot be listed.
    static std::string ReadTexture(const std::shared_ptr<const ArchiveFile>& archive, size_t index,
                                   ListedTexture& listed) {
        OpenedEntry entry;
        if (const ArchiveFailure failure = entry.Open(archive, index); failure != ArchiveFailure::None)
            return ArchiveFailureText(failure);
        unTextureLoader loader;
        entry.OpenFile(loader.File);
        TextureDirectory directory;
        loader.Texture = &directory.Header;
        loader.ReadHeader();
        directory.LevelCount = loader.ReadLevelRecords(MaxMipmaps, directory.Levels);
        loader.Texture = nullptr;
        if (directory.Header.Type == TextureType::None) return "unknown format";
        if (directory.LevelCount == 0) return "no readable level";
        if (!entry.HeldStill()) return "changed while reading";
        listed.Format = WithoutTrailingBlank(TextureFormatLabel(directory.Header.Type, directory.Header.PaletteSize));
        listed.Width = directory.Levels[0].Width;
        listed.Height = directory.Levels[0].Height;
        listed.Levels = directory.LevelCount;
        return {};
    }

    const ConverterOptions& options_;
    std::ostream& out_;
    std::ostream& err_;
};

}  // namespace

int RunArchiveListing(const ConverterOptions& options, std::ostream& out, std::ostream& err) {
    bool ok = true;
    OneArchive lister(options, out, err);
    for (size_t i = 0; i < options.Paths.size(); ++i)
        ok = lister.List(options.Paths[i], options.Paths.size() > 1, i == 0) && ok;
    out.flush();
    return ok ? ConverterExit::Success : ConverterExit::SomeFailed;
}
