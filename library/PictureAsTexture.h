#pragma once
// A picture as it will look once written as a texture: read, encoded by the
// texture encoder in the format `auto` picks (every level), and decoded back
// by the codec, so that what is shown is what the file will hold. Plain C++,
// no state between calls; any thread.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "codec/TexturePtr.h"
#include "encoder/BgraPicture.h"
#include "encoder/TextureEncoder.h"
#include "library/TextureModel.h"

// Whether the file at `path` is opened as a picture rather than as a
// texture: its name has a picture extension (.png, .tga, .bmp, .jpg,
// .jpeg), and its first bytes are a PNG, JPEG or BMP signature, or are not
// a texture's header (a texture named .png stays a texture; TGA has no
// signature). Reads at most the file's first TextureHeaderBytes.
bool OpensAsPicture(const std::string& path);

// A picture file read into memory.
struct ReadPicture {
    std::string Format;  // "PNG", "TGA", "BMP" or "JPEG"
    BgraPicture Pixels;
    std::string Problem;  // empty when read
};

// Reads and decodes the picture at `path`. On failure Pixels is empty and
// Problem says why ("cannot open", "damaged PNG picture: cut short").
ReadPicture ReadPictureFile(const std::string& path);

// The name of the picture format the bytes start like; TGA, which has no
// signature, when none of the others.
const char* PictureFormatName(const uint8_t* bytes, size_t size);

// The options the viewer encodes a picture with: the format `auto` picks,
// on every core; at Final quality every level (the converter's defaults, so
// key 1 writes what the converter would), at Preview the top level alone.
TextureEncodeOptions PictureEncodeOptions(EncodeQuality quality);

// One encoding of a picture, decoded back.
struct PictureTexture {
    EncodeQuality Quality = EncodeQuality::Final;
    std::vector<uint8_t> FileBytes;  // the whole texture file as encoded
    TexturePtr Texture;              // header fields and every level decoded
    ShownTextureFacts Facts;         // what that file says about itself
    std::string Problem;             // empty when made
};

// Encodes `picture` at `quality` and decodes every level back. `cancelled`
// is asked between the steps; true stops the work (Problem "cancelled").
PictureTexture MakePictureTexture(const BgraPicture& picture, EncodeQuality quality,
                                  const std::function<bool()>& cancelled = {});
