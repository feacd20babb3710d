#include "export/cli/ThumbnailCommand.h"

#include "archive/OpenedEntry.h"
#include "archive/TextureLocation.h"
#include "export/PngWriter.h"
#include "export/cli/EscapedName.h"
#include "export/cli/TextureConverter.h"
#include "library/ThumbnailMaker.h"
#include "platform/FileServices.h"
#include "platform/PathParts.h"

namespace {

int Fail(std::ostream& err, const std::string& input, const std::string& reason) {
    err << EscapedName(input) << ": " << reason << '\n';
    return ConverterExit::SomeFailed;
}

std::string WriteFailure(const std::string& output, const std::string& reason) {
    return (FileExists(output) ? "cannot overwrite " : "cannot create ") + EscapedName(output) + ": " + reason;
}

}  // namespace

int RunThumbnail(const std::string& input, const std::string& output, int32_t size, std::ostream& err) {
    // Refused before anything is read: the writer would refuse it after.
    if (HasTextureExtension(output)) return Fail(err, input, WriteFailure(output, "Is a texture file name"));
    // An entry inside an archive, read from the archive's file.
    const TextureLocation location = LocateTexture(input);
    OpenedEntry entry;
    if (location.InArchive()) {
        if (const ArchiveFailure failure = entry.Open(location); failure != ArchiveFailure::None)
            return Fail(err, input, ArchiveFailureText(failure));
    }
    Thumbnail thumbnail;
    ThumbnailPlan plan;
    ThumbnailFailure failure =
        location.InArchive() ? PlanThumbnail([&](unFile& file) { return entry.OpenFile(file), true; }, size, plan)
                             : PlanThumbnail(input, size, plan);
    if (failure == ThumbnailFailure::None) failure = MakeThumbnail(plan, thumbnail);
    if (failure != ThumbnailFailure::None) return Fail(err, input, ThumbnailFailureText(failure));
    // Never written over: the texture, or the archive it lies in.
    const std::string& kept = location.InArchive() ? location.ArchivePath : input;
    const WriteResult written = WritePngFile(output, thumbnail.Width, thumbnail.Height, thumbnail.Bgra.data(), kept);
    if (!written) return Fail(err, input, WriteFailure(output, written.Reason));
    return ConverterExit::Success;
}
