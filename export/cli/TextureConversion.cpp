#include "export/cli/TextureConversion.h"

#include "codec/LevelLoader.h"
#include "codec/TextureDirectory.h"
#include "codec/TextureFormatLabel.h"
#include "codec/TextureTypes.h"
#include "codec/unTextureLoader.h"
#include "export/ExportPath.h"
#include "export/ImageFileWriter.h"
#include "export/PictureOfLevel.h"
#include "export/TgaWriter.h"
#include "export/cli/EscapedName.h"
#include "export/cli/JsonText.h"
#include "platform/FileServices.h"
#include "platform/PathParts.h"

namespace {

std::string WithoutTrailingBlank(std::string label) {
    if (!label.empty() && label.back() == ' ') label.pop_back();
    return label;
}

class OneTexture {
public:
    OneTexture(const ConverterOptions& options, const std::string& path, WrittenOutputs& written)
        : options_(options), path_(path), written_(written) {}

    TextureReport Run(const TextureSource& source) {
        Convert(source);
        return std::move(report_);
    }

private:
    void Convert(const TextureSource& source) {
        if (source.UnreadableFolder) return Fail("cannot open folder");
        if (source.NoTextures) return Fail("no textures found");
        // Level records only: nothing is decoded to count the levels, and a
        // missing file is never created (a FIFO is refused without waiting).
        unTextureLoader loader;
        loader.CreateMissing = false;
        TextureDirectory directory;
        if (!loader.LoadDirectory(path_, directory)) return Fail("cannot open");
        if (directory.Header.Type == TextureType::None) return Fail("unknown format");
        if (directory.LevelCount == 0) return Fail("no readable level");
        if (options_.Command == ConverterCommand::Info)
            return options_.Json ? PrintJsonInfo(directory) : PrintInfo(directory);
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

    void PrintInfo(const TextureDirectory& directory) {
        const unTexture& header = directory.Header;
        const LevelRecord& top = directory.Levels[0];
        report_.Out = EscapedName(path_) + '\t' +
                      WithoutTrailingBlank(TextureFormatLabel(header.Type, header.PaletteSize)) + '\t' +
                      std::to_string(top.Width) + 'x' + std::to_string(top.Height) + '\t' +
                      std::to_string(directory.LevelCount) + '\t' + std::to_string(unsigned(header.PaletteSize)) + '\n';
    }

    void PrintJsonInfo(const TextureDirectory& directory) {
        const unTexture& header = directory.Header;
        bool exact = true;
        std::string& line = report_.Out;
        line = "{\"path\":" + JsonString(path_, exact);
        if (!exact) line += ",\"pathHex\":\"" + HexBytes(path_) + '"';
        bool ignored = true;
        line += ",\"format\":" +
                JsonString(WithoutTrailingBlank(TextureFormatLabel(header.Type, header.PaletteSize)), ignored);
        line += ",\"paletteSize\":" + std::to_string(unsigned(header.PaletteSize)) + ",\"levels\":[";
        for (int32_t i = 0; i < directory.LevelCount; ++i) {
            const LevelRecord& level = directory.Levels[i];
            if (i > 0) line += ',';
            line += "{\"width\":" + std::to_string(level.Width) + ",\"height\":" + std::to_string(level.Height) +
                    ",\"storedSize\":" + std::to_string(level.StoredSize) + '}';
        }
        line += "]}\n";
    }

    std::string OutputPath(int32_t level, bool named) const {
        std::string path = OutputStemFor(options_, path_);
        if (named) path += "_mip" + std::to_string(level);
        return path + ExtensionOf(options_.Format);
    }

    void ExportLevel(const TextureDirectory& directory, int32_t index, bool named) {
        unMipmap level;
        switch (LoadLevel(path_, directory, index, level)) {
            case LevelLoad::Loaded: break;
            case LevelLoad::CannotOpen: return Fail("cannot open");
            case LevelLoad::NotReadable: return Fail("no readable level");
            case LevelLoad::OutOfMemory: return Fail("out of memory");
        }
        // Alike in every format: TGA could store one, BMP and PNG cannot.
        if (level.Width <= 0 || level.Height <= 0) return Fail("empty level");
        const std::string output = OutputPath(index, named);
        const std::string earlier = written_.EarlierTextureAt(output);
        if (!earlier.empty())
            return Fail("cannot write " + EscapedName(output) + ": already written from " + EscapedName(earlier) +
                        " in this run");
        const bool existedBefore = FileExists(output);
        WriteResult result;
        if (options_.Format == ExportFormat::Tga) {
            result = WriteTgaFile(output, level.Width, level.Height, level.Data.get(), path_);
        } else {
            const bool png = options_.Format == ExportFormat::Png;
            const QImage picture = png ? PictureOfLevelWithAlpha(level) : PictureOfLevel(level);
            // A level with pixels gives a null picture only when memory runs out.
            if (picture.isNull()) return Fail("out of memory");
            result = WriteImageFile(picture, output, png ? "PNG" : "BMP", path_);
        }
        if (!result)
            return Fail((existedBefore ? "cannot overwrite " : "cannot create ") + EscapedName(output) + ": " +
                        result.Reason);
        written_.Record(output, path_);
        report_.Out += EscapedName(output) + '\n';
    }

    const ConverterOptions& options_;
    const std::string& path_;
    WrittenOutputs& written_;
    TextureReport report_;
};

}  // namespace

TextureReport ConvertTexture(const ConverterOptions& options, const TextureSource& source, WrittenOutputs& written) {
    return OneTexture(options, source.Path, written).Run(source);
}

std::string OutputStemFor(const ConverterOptions& options, const std::string& texturePath) {
    if (options.OutDir.empty()) return ExportPathFor(texturePath, "");
    return JoinPath(options.OutDir, ExportPathFor(FileNamePart(texturePath), ""));
}
