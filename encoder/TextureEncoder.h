#pragma once
// A BGRA picture to the bytes of a texture file, the one way the program
// writes textures (the converter's encode, the viewer's preview and save):
// the format chosen, the mip chain filtered, each level encoded and stored,
// and the container laid out with its tags.
//
// The file: the type code; "CGVA" (average colour), "CXAM" (maximum of
// each channel), "GALF" (alpha mode, left out when every alpha is 255);
// "SFFO" with the position of each level (unused entries 0); the palette
// count 0; the levels, top first, down to the last whose sides are both at
// least 4; and the 6 zero bytes of the end record. DXT levels are one LZO1X
// stream whenever that is smaller, the other formats one LZSS stream.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "codec/LevelReader.h"
#include "encoder/BgraPicture.h"

// What the levels below the top fade toward, further the smaller they are:
// level i of n is blended toward the target by i / (n - 1), so the top is
// as drawn and the last level is the target alone. A single level never
// fades.
enum class LevelFade : uint8_t {
    None,
    Grey,        // (128, 128, 128): detail maps, whose mean is mid grey
    FlatNormal,  // (128, 128, 255) as red, green, blue: a normal map's flat vector
};

enum class EncodeQuality : uint8_t {
    Final,    // the best DXT fit and the smallest storage
    Preview,  // the quick DXT fit and no LZO unless a level needs it: for showing, not for keeping
};

struct TextureEncodeOptions {
    // A writable code of codec/PixelFormats.h; 0 is auto: DXT1 when every
    // alpha is 255, else DXT5.
    uint16_t Type = 0;
    // The first N levels of the chain at most; 0 keeps them all.
    int32_t MaxLevels = 0;
    // Sides that are not powers of two are resized to the nearest (ties
    // up, at most the format's widest and 32768 high) with the mip filter;
    // without it they are refused.
    bool PowerOfTwo = false;
    // Keeps in every level the share of pixels whose alpha is above 127
    // that the top level has (cut-outs such as foliage).
    bool AlphaCoverage = false;
    // The picture holds normal vectors: filtered as stored and renormalised.
    bool NormalMap = false;
    // The picture holds data, not colours: filtered as stored, each value
    // its own plain mean (FilterSpace::LinearData). NormalMap wins over it.
    bool LinearData = false;
    // Applied to each level once made, so that it never feeds the filtering
    // of the next; alpha is left as filtered.
    LevelFade Fade = LevelFade::None;
    EncodeQuality Quality = EncodeQuality::Final;
    // Where the work of a level is spread (null: the calling thread).
    BandRunner Bands;
    // Asked before each level; true stops the encoding (EncodeStatus::Cancelled).
    std::function<bool()> Cancelled;
};

enum class EncodeStatus {
    Encoded,
    EmptyPicture,   // no pixels
    NotWritable,    // the type is not a format the encoder writes
    NotPowerOfTwo,  // a side is not a power of two and PowerOfTwo is off
    TooLarge,       // a side above 32768, a DXT level wider than 16384, or more than MaxLevelPixels
    LevelTooLarge,  // a level's stored bytes do not fit the 24-bit size field
    Cancelled,
    OutOfMemory,
};

struct EncodedTexture {
    std::vector<uint8_t> Bytes;  // the whole file
    uint16_t Type = 0;           // the format written
    int32_t Width = 0;           // of the top level
    int32_t Height = 0;
    int32_t Levels = 0;
    // On failure, what went wrong in a few words with the sizes involved
    // ("300x200 is not a power of two on each side").
    std::string Problem;
};

// Encodes the picture. On any status but Encoded, `texture` holds only
// Problem.
EncodeStatus EncodeTexture(const BgraPicture& picture, const TextureEncodeOptions& options, EncodedTexture& texture);

// The nearest power of two to `side` (at least 1), ties going up: 3 gives
// 4, 5 gives 4, 6 gives 8.
int32_t NearestPowerOfTwo(int32_t side);

// The largest side a level is written with: the largest power of two a
// 16-bit field holds.
constexpr int32_t MaxEncodedSide = 32768;
// A DXT level's width field keeps its top bit for the LZO flag: the largest
// power of two beside it.
constexpr int32_t MaxDxtEncodedWidth = 16384;
static_assert(MaxDxtEncodedWidth * 2 == MaxEncodedSide && MaxDxtEncodedWidth < 0x8000);

// The widest level of the format `type` (0, auto, is DXT1 or DXT5).
int32_t MostEncodedWidth(uint16_t type);

// Whether a picture of width x height becomes a level of the format `type`
// (0: auto) with or without resizing to powers of two, told from its sides
// alone, before any pixel is read: Encoded; NotPowerOfTwo; or TooLarge, with
// the sides the level would have ("32768x16 is wider than a DXT level may
// be (16384)"). EncodeTexture makes the same checks.
EncodeStatus CheckEncodedSides(int32_t width, int32_t height, uint16_t type, bool powerOfTwo, std::string& problem);
