#include "export/cli/TextureConverter.h"

#include <thread>

#include "export/cli/ArchiveExtraction.h"
#include "export/cli/ArchiveListing.h"
#include "export/cli/ConversionGroups.h"
#include "export/cli/ConverterOptions.h"
#include "export/cli/ConverterUsage.h"
#include "export/cli/EscapedName.h"
#include "export/cli/PictureEncoding.h"
#include "export/cli/ProgressLine.h"
#include "export/cli/TextureConversion.h"
#include "export/cli/TextureSources.h"
#include "export/cli/ThumbnailCommand.h"
#include "export/cli/WrittenOutputs.h"
#include "platform/FileServices.h"
#include "platform/InOrderWorkers.h"
#include "platform/RegularFileOpen.h"
#include "platform/WholeFiles.h"
#include "platform/VersionNotice.h"

namespace {

constexpr size_t ProgressThreshold = 10;

int BadUsage(std::ostream& err, const std::string& message) {
    err << "ruvoruraz-cli: " << message << "\n\n" << ConverterUsage();
    return ConverterExit::BadUsage;
}

// The built-in naming rules with the --rules file's lines over them.
bool LoadNamingRules(ConverterOptions& options, std::string& problem) {
    options.Rules = DefaultNamingRules();
    if (options.RulesPath.empty()) return true;
    FileRefusal refusal = FileRefusal::None;
    const std::optional<std::string> text = ReadWholeFile(options.RulesPath, refusal);
    if (!text) {
        const std::string why = refusal == FileRefusal::Folder       ? "a folder"
                                : refusal == FileRefusal::NotRegular ? NotRegularFileText
                                : refusal == FileRefusal::Missing    ? "no such file"
                                                                     : "cannot open";
        problem = "--rules " + EscapedName(options.RulesPath) + ": " + why;
        return false;
    }
    return ApplyNamingRules(*text, EscapedName(options.RulesPath), options.Rules, problem);
}

unsigned JobsFor(const ConverterOptions& options) {
    if (options.Jobs > 0) return options.Jobs;
    return std::max(1u, std::thread::hardware_concurrency());
}

// Textures that must run one after another (see ConversionGroups.h); info
// writes nothing, so each of its textures stands alone.
std::vector<std::vector<size_t>> GroupsFor(const ConverterOptions& options, const std::vector<TextureSource>& sources) {
    std::vector<std::vector<std::string>> keys(sources.size());
    const bool encoding = options.Command == ConverterCommand::Encode;
    if (options.Command == ConverterCommand::Export || encoding) {
        TouchedNames names(encoding ? options.TextureExtension : std::string(ExtensionOf(options.Format)));
        for (size_t i = 0; i < sources.size(); ++i) {
            const TextureSource& source = sources[i];
            if (!source.UnreadableFolder && !source.NoTextures)
                keys[i] = names.KeysOf(source.Path, OutputStemFor(options, source));
        }
    }
    return GroupsSharingKeys(keys);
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
        out << VersionNotice("ruvoruraz-cli");
        return ConverterExit::Success;
    }
    if (options.Command == ConverterCommand::Encode) {
        std::string problem;
        if (!LoadNamingRules(options, problem)) return BadUsage(err, problem);
        if (options.ListTypes) {
            for (const TextureRule& rule : options.Rules) out << TextureRuleLine(rule) << '\n';
            out.flush();
            return ConverterExit::Success;
        }
    }
    if (options.Command == ConverterCommand::Thumbnail)
        return RunThumbnail(options.Paths[0], options.Paths[1], options.ThumbnailSize, err);
    if (!options.OutDir.empty() && !FolderExists(options.OutDir))
        return BadUsage(err, "--out " + EscapedName(options.OutDir) + ": not a folder");
    if (options.Command == ConverterCommand::List) return RunArchiveListing(options, out, err);
    if (options.Command == ConverterCommand::Extract) return RunArchiveExtraction(options, out, err);

    const bool encoding = options.Command == ConverterCommand::Encode;
    const std::vector<TextureSource> sources =
        encoding ? ExpandPicturePaths(options.Paths) : ExpandTexturePaths(options.Paths, options.Archives);
    const size_t total = sources.size();
    ProgressLine progress(err, errIsTerminal && total > ProgressThreshold);
    bool anyFailed = false;
    // Every line is printed here, on this thread, in scan order, whichever
    // worker made it.
    RunGroupsInOrder<TextureReport, WrittenOutputs>(
        total, GroupsFor(options, sources), JobsFor(options),
        [&](size_t i, WrittenOutputs& written) {
            return encoding ? EncodePicture(options, sources[i], written)
                            : ConvertTexture(options, sources[i], written);
        },
        [&](size_t i) { progress.Show(i + 1, total); },
        [&](size_t, TextureReport report) {
            if (report.Out.empty() && report.Err.empty()) return;
            progress.Clear();
            out << report.Out;
            err << report.Err;
            anyFailed = anyFailed || report.Failed();
        });
    out.flush();
    return anyFailed ? ConverterExit::SomeFailed : ConverterExit::Success;
}
