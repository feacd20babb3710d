/*
 * Turns a picture file into the texture it would become. ReadPictureFile loads and decodes the
 * file; MakePictureTexture encodes the pixels and loads the encoded bytes back, so the levels it
 * returns show what the encoding did to them. OpensAsPicture decides beforehand, from the name and
 * the first bytes, whether a path goes this way. Both results report failure as text in Problem,
 * which callers test before using the rest.
 */
#include "library/PictureAsTexture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>

#include "codec/TextureFromBytes.h"
#include "codec/unTextureLoader.h"
#include "encoder/PictureDecoding.h"
#include "library/LevelReading.h"
#include "platform/PathParts.h"
#include "platform/RegularFileOpen.h"
#include "platform/WholeFiles.h"

// TGA is what remains when no signature matches, so empty or unknown bytes get that name too and
// it proves nothing about them. Each size test comes before its comparison, so short input is not
// read past its end.
const char* PictureFormatName(const uint8_t* bytes, size_t size) {
    static const uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= sizeof png && std::memcmp(bytes, png, sizeof png) == 0) return "PNG";
    if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return "JPEG";
    if (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return "BMP";
    return "TGA";
}

bool OpensAsPicture(const std::string& path) {
    if (!HasPictureExtension(path)) return false;
    std::vector<uint8_t> head(TextureHeaderBytes);
    size_t size = 0;
    // What cannot be opened (a FIFO is never waited on) opens as a picture,
    // whose reading then names the failure.
    FileRefusal refusal = FileRefusal::None;
    const int fd = OpenRegularFile(path, O_RDONLY, refusal);
    if (fd < 0) return true;
    // A read may return fewer bytes than asked for, so it is repeated until the head is full. End
    // of file or an error ends the loop, and the bytes gathered so far decide.
    while (size < head.size()) {
        const ssize_t got = ::read(fd, head.data() + size, head.size() - size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        size += size_t(got);
    }
    ::close(fd);
    if (std::strcmp(PictureFormatName(head.data(), size), "TGA") != 0) return true;
    TextureLevels levels;
    return !ReadTextureLevels(head.data(), size, levels);
}

ReadPicture ReadPictureFile(const std::string& path) {
    ReadPicture read;
    FileRefusal refusal = FileRefusal::None;
    const std::optional<std::string> bytes = ReadWholeFile(path, refusal);
    if (!bytes) {
        read.Problem = refusal == FileRefusal::NotRegular ? NotRegularFileText : "cannot open";
        return read;
    }
    const auto* data = reinterpret_cast<const uint8_t*>(bytes->data());
    read.Format = PictureFormatName(data, bytes->size());
    if (DecodePicture(data, bytes->size(), read.Pixels, read.Problem) != PictureStatus::Decoded)
        read.Pixels = BgraPicture();
    return read;
}

TextureEncodeOptions PictureEncodeOptions(EncodeQuality quality) {
    TextureEncodeOptions options;
    options.Quality = quality;
    // The quick encoding is the top level alone: filtering the chain takes
    // longer than fitting the top level's blocks, and the final encoding
    // brings the levels a moment later.
    if (quality == EncodeQuality::Preview) options.MaxLevels = 1;
    options.Bands = EveryCore();
    return options;
}

PictureTexture MakePictureTexture(const BgraPicture& picture, EncodeQuality quality,
                                  const std::function<bool()>& cancelled) {
    PictureTexture made;
    made.Quality = quality;
    TextureEncodeOptions options = PictureEncodeOptions(quality);
    options.Cancelled = cancelled;
    EncodedTexture encoded;
    if (EncodeTexture(picture, options, encoded) != EncodeStatus::Encoded) {
        made.Problem = encoded.Problem.empty() ? std::string("cannot encode") : encoded.Problem;
        return made;
    }
    // Asked once more because the load below takes no cancel callback and would run to its end.
    if (cancelled && cancelled()) {
        made.Problem = "cancelled";
        return made;
    }
    made.FileBytes = std::move(encoded.Bytes);
    // The codec takes the size as int32_t; a file above 2147483647 bytes would not survive the
    // cast below.
    if (made.FileBytes.size() > size_t(std::numeric_limits<int32_t>::max())) {
        made.Problem = "texture too large to show";
        return made;
    }
    const auto* bytes = made.FileBytes.data();
    const auto size = static_cast<int32_t>(made.FileBytes.size());

    // The codec's own full load: every level decoded as a file on disk would be.
    unTextureLoader loader;
    made.Texture = TexturePtr(loader.Load(bytes, size, 0));
    if (!made.Texture || made.Texture->MipCount < 1 || !made.Texture->Mipmaps[0]) {
        made.Texture.reset();
        made.Problem = "cannot decode the encoded texture";
        return made;
    }

    // A second pass over the same bytes collects the tags and level records for Facts; only the
    // first LevelCount entries of Levels are copied.
    TextureDirectory directory;
    loader.LoadDirectory(bytes, size, directory);
    made.Facts.Tags = std::move(directory.Tags);
    made.Facts.Opened = true;
    made.Facts.FileSize = size;
    made.Facts.Type = made.Texture->Type;
    made.Facts.Levels.assign(directory.Levels, directory.Levels + directory.LevelCount);
    return made;
}
