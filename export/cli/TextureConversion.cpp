#include "export/cli/TextureConversion.h"

#include "archive/ArchiveFile.h"
#include "archive/ArchiveNames.h"
#include "archive/OpenedEntry.h"
#include "codec/TextureDirectory.h"
#include "codec/TextureFormatLabel.h"
#include "codec/TextureTypes.h"
#include "codec/unTextureLoader.h"
#include "export/BmpWriter.h"
#include "export/CompressedPngWriter.h"
#include "export/ExportPath.h"
#include "export/LevelRows.h"
#include "export/TgaWriter.h"
#include "export/cli/EscapedName.h"
#include "export/cli/TextureInfoJson.h"
#include "platform/FileServices.h"
#include "platform/FileStamp.h"
#include "platform/PathParts.h"
#include "platform/RegularFileOpen.h"

namespace {

// Read access; the sharing bits have no meaning on this platform.
constexpr uint8_t ReadAccess = 0x30;

std::string WithoutTrailingBlank(std::string label) {
    if (!label.empty() && label.back() == ' ') label.pop_back();
    return label;
}

class OneTexture {
public:
    OneTexture(const ConverterOptions& options, const TextureSource& source, WrittenOutputs& written)
        : options_(options), source_(source), path_(source.Path), written_(written) {}

    TextureReport Run() {
        Convert(source_);
        return std::move(report_);
    }

private:
    void Convert(const TextureSource& source) {
        if (source.UnreadableFolder) return Fail("cannot open folder");
        if (source.NoTextures) return Fail("no textures found");
        if (!source.Problem.empty()) return Fail(source.Problem);
        // One open for the records and every level written, so the levels
        // come from the file whose records were read; its stamp tells
        // whether it held still. A missing file is never created, and a
        // FIFO is refused without waiting. An entry of an archive is read
        // from the archive's file (its stamp is the archive's), or from
        // memory once expanded.
        if (source.Archive) {
            if (options_.Command == ConverterCommand::Export && source.Mirrored && ClimbsOut(source.OutputName))
                return Fail("its name leads outside the output folder; not written");
            if (const ArchiveFailure failure = entry_.Open(source.Archive, source.Entry);
                failure != ArchiveFailure::None)
                return Fail(ArchiveFailureText(failure));
            entry_.OpenFile(loader_.File);
        } else if (!loader_.File.OpenExisting(path_, ReadAccess)) {
            return Fail(loader_.File.Refusal == FileRefusal::NotRegular ? NotRegularFileText : "cannot open");
        }
        stamped_ = loader_.File.InMemory() || StampOfHandle(loader_.File.Handle, stamp_);
        TextureDirectory directory;
        directory.FileSize = loader_.File.Size();
        loader_.Texture = &directory.Header;
        loader_.TagsRead = &directory.Tags;
        loader_.ReadHeader();
        loader_.TagsRead = nullptr;
        // Level records only: nothing is decoded to count the levels.
        directory.LevelCount = loader_.ReadLevelRecords(MaxMipmaps, directory.Levels);
        loader_.Texture = nullptr;
        if (directory.Header.Type == TextureType::None) return Fail("unknown format");
        if (directory.LevelCount == 0) return Fail("no readable level");
        if (options_.Command == ConverterCommand::Info) {
            if (options_.Json) report_.Out = TextureInfoJson(path_, directory);
            else PrintInfo(directory);
            return;
        }
        switch (options_.Mip) {
            case MipChoice::TopOnly: ExportLevel(directory, 0, false); break;
            case MipChoice::One:
                if (options_.MipLevel >= directory.LevelCount)
                    return Fail("no level " + std::to_string(options_.MipLevel) + " (" +
                                std::to_string(directory.LevelCount) +
                                (directory.LevelCount == 1 ? " level)" : " levels)"));
                ExportLevel(directory, options_.MipLevel, true);
                break;
            case MipChoice::All:
                for (int32_t level = 0; level < directory.LevelCount && !report_.Failed(); ++level)
                    ExportLevel(directory, level, true);
                break;
        }
    }

    // reason names any path it holds escaped already.
    void Fail(const std::string& reason) { report_.Err = EscapedName(path_) + ": " + reason + '\n'; }

    bool HeldStill() const {
        if (loader_.File.InMemory()) return true;
        FileStamp now;
        return stamped_ && StampOfHandle(loader_.File.Handle, now) && now == stamp_;
    }

    // A read that came up short, or a file written to meanwhile, is a file
    // that changed under the read; a read error on a still file, unreadable.
    std::string ReadFailure() const { return HeldStill() ? "cannot read" : "changed while reading"; }

    void PrintInfo(const TextureDirectory& directory) {
        const unTexture& header = directory.Header;
        const LevelRecord& top = directory.Levels[0];
        report_.Out = EscapedName(path_) + '\t' +
                      WithoutTrailingBlank(TextureFormatLabel(header.Type, header.PaletteSize)) + '\t' +
                      std::to_string(top.Width) + 'x' + std::to_string(top.Height) + '\t' +
                      std::to_string(directory.LevelCount) + '\t' + std::to_string(unsigned(header.PaletteSize)) + '\n';
    }

    std::string OutputPath(int32_t level, bool named) const {
        std::string path = OutputStemFor(options_, source_);
        if (named) path += "_mip" + std::to_string(level);
        return path + ExtensionOf(options_.Format);
    }

    // Streams the level into its file band by band: no more of it is
    // decoded at a time than a band, or than the rows an LZSS stream reaches.
    void ExportLevel(const TextureDirectory& directory, int32_t index, bool named) {
        LevelRows rows;
        switch (rows.Open(loader_.File, directory.Header, directory.Levels[index])) {
            case LevelStatus::Ready: break;
            case LevelStatus::NotReadable: return Fail(ReadFailure());
            case LevelStatus::BadStream: return Fail("no readable level");
            case LevelStatus::OutOfMemory: return Fail("out of memory");
        }
        // Alike in every format: TGA could store one, BMP and PNG cannot.
        if (rows.Width() <= 0 || rows.Height() <= 0) return Fail("empty level");
        const std::string output = OutputPath(index, named);
        const std::string earlier = written_.EarlierTextureAt(output);
        if (!earlier.empty())
            return Fail("cannot write " + EscapedName(output) + ": already written from " + EscapedName(earlier) +
                        " in this run");
        // An entry's inner folders, made below the output folder.
        if (source_.Archive && source_.Mirrored) {
            const std::string root = options_.OutDir.empty() ? source_.OutputFolder : options_.OutDir;
            if (options_.OutDir.empty() && !FolderExists(root) && !CreateFoldersInside(FolderOfPath(root), FileNamePart(root)))
                return Fail("cannot create " + EscapedName(root));
            const std::string folders = FolderOfPath(source_.OutputName);
            if (source_.OutputName.find('/') != std::string::npos && !CreateFoldersInside(root, folders))
                return Fail("cannot create the folders of " + EscapedName(output));
        }
        const bool existedBefore = FileExists(output);
        rows.SetHeldCheck([this] { return HeldStill(); });
        // Never written over: the texture, or the archive it lies in.
        const std::string& kept = source_.Archive ? source_.Archive->Path() : path_;
        WriteResult result;
        switch (options_.Format) {
            case ExportFormat::Tga: result = WriteTgaRows(output, rows, kept); break;
            case ExportFormat::Bmp: result = WriteBmpRows(output, rows, kept); break;
            case ExportFormat::Png: result = WriteCompressedPng(output, rows, kept); break;
        }
        if (rows.OutOfMemory()) return Fail("out of memory");
        if (rows.Failed()) return Fail(ReadFailure());
        if (!result)
            return Fail((existedBefore ? "cannot overwrite " : "cannot create ") + EscapedName(output) + ": " +
                        result.Reason);
        written_.Record(output, path_);
        report_.Out += EscapedName(output) + '\n';
    }

    const ConverterOptions& options_;
    const TextureSource& source_;
    const std::string& path_;
    WrittenOutputs& written_;
    TextureReport report_;
    OpenedEntry entry_;  // before loader_, whose file may read its bytes
    unTextureLoader loader_;
    FileStamp stamp_;
    bool stamped_ = false;
};

}  // namespace

TextureReport ConvertTexture(const ConverterOptions& options, const TextureSource& source, WrittenOutputs& written) {
    return OneTexture(options, source, written).Run();
}

std::string OutputStemFor(const ConverterOptions& options, const TextureSource& source) {
    if (!source.Archive) return OutputStemFor(options, source.Path);
    return ExportPathFor(JoinPath(options.OutDir.empty() ? source.OutputFolder : options.OutDir, source.OutputName), "");
}

std::string OutputStemFor(const ConverterOptions& options, const std::string& texturePath) {
    if (options.OutDir.empty()) return ExportPathFor(texturePath, "");
    return JoinPath(options.OutDir, ExportPathFor(FileNamePart(texturePath), ""));
}
