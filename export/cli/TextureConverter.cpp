#include "export/cli/TextureConverter.h"

#include "codec/LevelLoader.h"
#include "codec/TextureDirectory.h"
#include "codec/TextureFormatLabel.h"
#include "codec/TexturePtr.h"
#include "codec/TextureTypes.h"
#include "codec/unTextureLoader.h"
#include "export/ExportPath.h"
#include "export/ImageFileWriter.h"
#include "export/PictureOfLevel.h"
#include "export/TgaWriter.h"
#include "export/cli/ConverterOptions.h"
#include "export/cli/ConverterUsage.h"
#include "export/cli/EscapedName.h"
#include "export/cli/ProgressLine.h"
#include "export/cli/TextureSources.h"
#include "export/cli/WrittenOutputs.h"
#include "platform/FileServices.h"
#include "platform/PathParts.h"

#ifndef RUVO_VERSION
#define RUVO_VERSION "unknown"
#endif

namespace {

constexpr size_t ProgressThreshold = 10;

std::string WithoutTrailingBlank(std::string label) {
    if (!label.empty() && label.back() == ' ') label.pop_back();
    return label;
}

// One pass over the textures; every failure is one line on err.
class ConversionRun {
public:
    ConversionRun(const ConverterOptions& options, std::ostream& out, std::ostream& err, bool errIsTerminal,
                  size_t total)
        : options_(options), out_(out), err_(err), progress_(err, errIsTerminal && total > ProgressThreshold) {}

    void Process(const TextureSource& source, size_t done, size_t total) {
        progress_.Show(done, total);
        if (source.UnreadableFolder) return Fail(source.Path, "cannot open folder");
        if (source.NoTextures) return Fail(source.Path, "no textures found");
        // Level records only: nothing is decoded to count the levels, and a
        // missing file is never created (a FIFO is refused without waiting).
        unTextureLoader loader;
        loader.CreateMissing = false;
        TextureDirectory directory;
        if (!loader.LoadDirectory(source.Path, directory)) return Fail(source.Path, "cannot open");
        if (directory.Header.Type == TextureType::None) return Fail(source.Path, "unknown format");
        if (directory.LevelCount == 0) return Fail(source.Path, "no readable level");
        if (options_.Command == ConverterCommand::Info) return PrintInfo(source.Path, directory);
        unMipmap top;
        switch (LoadLevel(source.Path, directory, 0, top)) {
            case LevelLoad::Loaded: return Export(source.Path, top);
            case LevelLoad::CannotOpen: return Fail(source.Path, "cannot open");
            case LevelLoad::NotReadable: return Fail(source.Path, "no readable level");
            case LevelLoad::OutOfMemory: return Fail(source.Path, "out of memory");
        }
    }

    bool AnyFailed() const { return failed_; }

private:
    // reason names any path it holds escaped already.
    void Fail(const std::string& path, const std::string& reason) {
        progress_.Clear();
        err_ << EscapedName(path) << ": " << reason << '\n';
        failed_ = true;
    }

    void PrintInfo(const std::string& path, const TextureDirectory& directory) {
        const unTexture& header = directory.Header;
        const LevelRecord& top = directory.Levels[0];
        progress_.Clear();
        out_ << EscapedName(path) << '\t' << WithoutTrailingBlank(TextureFormatLabel(header.Type, header.PaletteSize))
             << '\t' << top.Width << 'x' << top.Height << '\t' << directory.LevelCount << '\t'
             << unsigned(header.PaletteSize) << '\n';
    }

    std::string OutputPathFor(const std::string& texturePath) const {
        const char* extension = ExtensionOf(options_.Format);
        if (options_.OutDir.empty()) return ExportPathFor(texturePath, extension);
        return JoinPath(options_.OutDir, ExportPathFor(FileNamePart(texturePath), extension));
    }

    void Export(const std::string& texturePath, const unMipmap& top) {
        // Alike in every format: TGA could store one, BMP and PNG cannot.
        if (top.Width <= 0 || top.Height <= 0) return Fail(texturePath, "empty level");
        const std::string output = OutputPathFor(texturePath);
        const std::string earlier = written_.EarlierTextureAt(output);
        if (!earlier.empty())
            return Fail(texturePath, "cannot write " + EscapedName(output) + ": already written from " +
                                         EscapedName(earlier) + " in this run");
        const bool existedBefore = FileExists(output);
        WriteResult result;
        if (options_.Format == ExportFormat::Tga) {
            result = WriteTgaFile(output, top.Width, top.Height, top.Data.get(), texturePath);
        } else {
            const bool png = options_.Format == ExportFormat::Png;
            const QImage picture = png ? PictureOfLevelWithAlpha(top) : PictureOfLevel(top);
            // A level with pixels gives a null picture only when memory runs out.
            if (picture.isNull() && top.Width > 0 && top.Height > 0) return Fail(texturePath, "out of memory");
            result = WriteImageFile(picture, output, png ? "PNG" : "BMP", texturePath);
        }
        if (!result)
            return Fail(texturePath, (existedBefore ? "cannot overwrite " : "cannot create ") + EscapedName(output) +
                                         ": " + result.Reason);
        written_.Record(output, texturePath);
        progress_.Clear();
        out_ << EscapedName(output) << '\n';
    }

    const ConverterOptions& options_;
    std::ostream& out_;
    std::ostream& err_;
    ProgressLine progress_;
    WrittenOutputs written_;
    bool failed_ = false;
};

int BadUsage(std::ostream& err, const std::string& message) {
    err << "ruvoruraz-cli: " << message << "\n\n" << ConverterUsage();
    return ConverterExit::BadUsage;
}

}  // namespace

int RunConverter(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool errIsTerminal) {
    ConverterOptions options;
    std::string error;
    if (!ParseConverterOptions(args, options, error)) return BadUsage(err, error);
    if (options.Command == ConverterCommand::Help) {
        out << ConverterUsage();
        return ConverterExit::Success;
    }
    if (options.Command == ConverterCommand::Version) {
        out << "ruvoruraz-cli " << RUVO_VERSION << '\n';
        return ConverterExit::Success;
    }
    if (!options.OutDir.empty() && !FolderExists(options.OutDir))
        return BadUsage(err, "--out " + EscapedName(options.OutDir) + ": not a folder");

    const std::vector<TextureSource> sources = ExpandTexturePaths(options.Paths);
    ConversionRun run(options, out, err, errIsTerminal, sources.size());
    for (size_t i = 0; i < sources.size(); ++i) run.Process(sources[i], i + 1, sources.size());
    out.flush();
    return run.AnyFailed() ? ConverterExit::SomeFailed : ConverterExit::Success;
}
