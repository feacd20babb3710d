#include "export/cli/ThumbnailCommand.h"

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
    Thumbnail thumbnail;
    if (const ThumbnailFailure failure = MakeThumbnail(input, size, thumbnail); failure != ThumbnailFailure::None)
        return Fail(err, input, ThumbnailFailureText(failure));
    const WriteResult written = WritePngFile(output, thumbnail.Width, thumbnail.Height, thumbnail.Bgra.data(), input);
    if (!written) return Fail(err, input, WriteFailure(output, written.Reason));
    return ConverterExit::Success;
}
