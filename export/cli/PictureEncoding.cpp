#include "export/cli/PictureEncoding.h"

#include <sys/stat.h>

#include <climits>
#include <optional>
#include <stdexcept>

#include "encoder/NamingRules.h"
#include "encoder/PictureDecoding.h"
#include "encoder/TextureEncoder.h"
#include "export/cli/EscapedName.h"
#include "library/LevelReading.h"
#include "platform/AtomicFileWriter.h"
#include "platform/RegularFileOpen.h"
#include "platform/WholeFiles.h"

namespace {

// Anything at the name, a dangling link included.
bool NameTaken(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// The type's treatment (the --type given, else the TYPE of the name), and
// over it the options given by hand: --format, --normal-map.
TextureEncodeOptions EncodeOptionsOf(const ConverterOptions& options, const std::string& path) {
    TextureEncodeOptions encode;
    const std::string type =
        options.TextureType != "auto" ? options.TextureType : TextureTypeOfName(path, options.Rules);
    if (const TextureRule* rule = FindTextureRule(options.Rules, type); rule && !type.empty())
        ApplyTextureRule(*rule, encode);
    if (options.EncodeType != 0) encode.Type = options.EncodeType;
    if (options.NormalMap) encode.NormalMap = true;
    encode.MaxLevels = options.EncodeLevels;
    encode.PowerOfTwo = options.PowerOfTwo;
    encode.AlphaCoverage = options.AlphaCoverage;
    return encode;
}

class OnePicture {
public:
    OnePicture(const ConverterOptions& options, const std::string& path, WrittenOutputs& written)
        : options_(options), path_(path), written_(written) {}

    TextureReport Run(const TextureSource& source) {
        Encode(source);
        return std::move(report_);
    }

private:
    void Encode(const TextureSource& source) {
        if (source.UnreadableFolder) return Fail("cannot open folder");
        if (source.NoTextures) return Fail("no pictures found");
        const std::string output = EncodedOutputFor(options_, path_);
        const std::string earlier = written_.EarlierTextureAt(output);
        if (!earlier.empty())
            return Fail("cannot write " + EscapedName(output) + ": already written from " + EscapedName(earlier) +
                        " in this run");
        const bool existedBefore = NameTaken(output);
        if (existedBefore && !options_.Replace) {
            report_.Err = EscapedName(output) + ": exists (use -y to replace)\n";
            return;
        }

        FileRefusal refusal = FileRefusal::None;
        std::optional<std::string> bytes = ReadWholeFile(path_, refusal);
        if (!bytes) return Fail(refusal == FileRefusal::NotRegular ? NotRegularFileText : "cannot open");
        const auto* data = reinterpret_cast<const uint8_t*>(bytes->data());
        std::string problem;
        // Sides the texture cannot have are refused from the header, before
        // the pixels cost anything.
        TextureEncodeOptions encode = EncodeOptionsOf(options_, path_);
        if (int64_t width = 0, height = 0; ReadPictureSides(data, bytes->size(), width, height) && width > 0 &&
                                           height > 0 && width <= INT32_MAX && height <= INT32_MAX) {
            const EncodeStatus sides =
                CheckEncodedSides(int32_t(width), int32_t(height), encode.Type, options_.PowerOfTwo, problem);
            if (sides == EncodeStatus::NotPowerOfTwo) return Fail(problem + " (use --pow2)");
            if (sides != EncodeStatus::Encoded) return Fail(problem);
        }
        BgraPicture picture;
        if (DecodePicture(data, bytes->size(), picture, problem) != PictureStatus::Decoded) return Fail(problem);
        bytes.reset();

        encode.Bands = EveryCore();
        EncodedTexture texture;
        if (const EncodeStatus status = EncodeTexture(picture, encode, texture); status != EncodeStatus::Encoded)
            // The way out is an option of this command.
            return Fail(status == EncodeStatus::NotPowerOfTwo ? texture.Problem + " (use --pow2)" : texture.Problem);
        picture = BgraPicture{};

        AtomicFileWriter file;
        // Without -y a file that appears meanwhile is kept as well.
        file.SetReplaceExisting(options_.Replace);
        WriteResult result =
            file.Open(output, AtomicFileWriter::LinkAtTarget::Replace, {path_, "Is the picture being encoded"});
        if (result) {
            file.Write(texture.Bytes.data(), texture.Bytes.size());
            result = file.Commit();
        }
        if (!result && !options_.Replace && NameTaken(output)) {
            report_.Err = EscapedName(output) + ": exists (use -y to replace)\n";
            return;
        }
        if (!result)
            return Fail((existedBefore ? "cannot overwrite " : "cannot create ") + EscapedName(output) + ": " +
                        result.Reason);
        written_.Record(output, path_);
        report_.Out += EscapedName(output) + '\n';
    }

    void Fail(const std::string& reason) { report_.Err = EscapedName(path_) + ": " + reason + '\n'; }

    const ConverterOptions& options_;
    const std::string& path_;
    WrittenOutputs& written_;
    TextureReport report_;
};

}  // namespace

TextureReport EncodePicture(const ConverterOptions& options, const TextureSource& source, WrittenOutputs& written) {
    return OnePicture(options, source.Path, written).Run(source);
}

std::string EncodedOutputFor(const ConverterOptions& options, const std::string& picturePath) {
    return OutputStemFor(options, picturePath) + options.TextureExtension;
}
