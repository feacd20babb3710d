// The picture-reading path of encode: any bytes through libpng, libjpeg and
// stb_image as the converter reads them. A picture either decodes to exactly its pixels or
// fails with a reason and no pixels; a small one that decodes is encoded
// too, resized to powers of two, so the filters and the writer run on it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "encoder/PictureDecoding.h"
#include "encoder/TextureEncoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BgraPicture picture;
    std::string problem;
    const PictureStatus status = DecodePicture(data, size, picture, problem);
    if (status != PictureStatus::Decoded) {
        if (problem.empty() || !picture.Pixels.empty()) std::abort();
        return 0;
    }
    if (picture.Width <= 0 || picture.Height <= 0 || picture.Pixels.size() != picture.PixelCount() * 4 ||
        !problem.empty())
        std::abort();
    // Every byte is written: reading them all lets MemorySanitizer-like checks see stray ones.
    uint32_t sum = 0;
    for (uint8_t b : picture.Pixels) sum += b;
    if (picture.PixelCount() <= 1024) {
        TextureEncodeOptions options;
        options.PowerOfTwo = true;
        options.Type = sum % 2 ? 0 : 0x4444;
        EncodedTexture texture;
        const EncodeStatus encoded = EncodeTexture(picture, options, texture);
        if (encoded != EncodeStatus::Encoded || texture.Bytes.empty()) std::abort();
    }
    return 0;
}
