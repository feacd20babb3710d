/*
 * Reads the sides that a PNG, BMP or TGA header states and works out the fewest bytes a file
 * holding such a picture could have, without decoding pixels. ReadPictureClaim resets the claim,
 * picks the format by the first bytes and passes the whole file to one reader. A reader returns
 * false for a header it cannot make sense of. Sums on stated sides go through Times and Plus where
 * they could overflow. JpegFewestBytes stands apart and works from block counts given by its
 * caller.
 */
#include "encoder/PictureClaims.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// PNG stores its numbers high byte first, BMP and TGA low byte first. Widening before the shift
// keeps a high byte of 128 or more out of the sign bit of an int.
uint32_t Big32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t Little32(const uint8_t* p) { return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }
uint32_t Little16(const uint8_t* p) { return uint32_t(p[1]) << 8 | p[0]; }

// Saturating, so that a claim of absurd sides stays a number above any file.
uint64_t Times(uint64_t a, uint64_t b) {
    // Tested by division, since the product itself would already have wrapped; a = 0 is let
    // through to avoid dividing by it.
    if (a != 0 && b > std::numeric_limits<uint64_t>::max() / a) return std::numeric_limits<uint64_t>::max();
    return a * b;
}
uint64_t Plus(uint64_t a, uint64_t b) {
    return b > std::numeric_limits<uint64_t>::max() - a ? std::numeric_limits<uint64_t>::max() : a + b;
}

bool PngClaim(const uint8_t* bytes, size_t size, PictureClaim& claim) {
    constexpr size_t Signature = 8;
    // 29 bytes: the signature, the length and type of the first chunk, and the 13 bytes of IHDR.
    if (size < Signature + 8 + 13 || std::memcmp(bytes + Signature + 4, "IHDR", 4) != 0) return false;
    const uint8_t* header = bytes + Signature + 8;
    const uint32_t depth = header[8], colourType = header[9];
    uint32_t channels = 0;
    switch (colourType) {
        case 0: channels = 1; break;
        case 2: channels = 3; break;
        // A palette picture stores one index a pixel.
        case 3: channels = 1; break;
        case 4: channels = 2; break;
        case 6: channels = 4; break;
        default: return false;
    }
    claim.Format = "PNG";
    claim.Width = Big32(header);
    claim.Height = Big32(header + 4);
    // The image data present: every IDAT chunk's bytes, as far as the file goes.
    uint64_t data = 0;
    // `at` does not pass `size`, so the subtraction cannot wrap: a chunk cut short by the end of
    // the file breaks out before `at` moves, and so does a missing CRC.
    for (size_t at = Signature; size - at >= 8;) {
        const uint64_t length = Big32(bytes + at);
        const bool image = std::memcmp(bytes + at + 4, "IDAT", 4) == 0;
        const uint64_t held = std::min<uint64_t>(length, size - at - 8);
        if (image) data += held;
        if (std::memcmp(bytes + at + 4, "IEND", 4) == 0 || held < length) break;
        at += 8 + size_t(length);
        if (size - at < 4) break;
        at += 4;  // CRC
    }
    // The rows' pixels alone (their filter bytes and an interlaced file's
    // extra rows only add to it).
    const uint64_t pixelBytes = Times(Times(uint64_t(claim.Width), uint64_t(claim.Height)), channels * depth) / 8;
    // Deflate shrinks data by at most about 1032 to 1; rounding up and taking one off keeps the
    // figure on the low side. 1000 x 1000 pixels of 4 bytes are 4,000,000 bytes, which gives 3876
    // - 1 = 3875.
    const uint64_t fewestData = pixelBytes == 0 ? 0 : (pixelBytes + 1031) / 1032 - 1;
    // Swaps the image data present for the least it could be and keeps the other bytes as they
    // are: a 5000-byte file with 4000 bytes of IDAT and the picture above claims 1000 + 3875 =
    // 4875.
    claim.FewestBytes = Plus(size - std::min<uint64_t>(data, size), fewestData);
    return true;
}

bool BmpClaim(const uint8_t* bytes, size_t size, PictureClaim& claim) {
    if (size < 14 + 12 || bytes[0] != 'B' || bytes[1] != 'M') return false;
    const uint32_t offset = Little32(bytes + 10);
    const uint32_t headerSize = Little32(bytes + 14);
    int64_t width = 0, height = 0;
    uint32_t bits = 0, compression = 0;
    // The short header has unsigned 16-bit sides, the longer ones signed 32-bit sides.
    if (headerSize == 12) {
        width = Little16(bytes + 18);
        height = Little16(bytes + 20);
        bits = Little16(bytes + 24);
    } else {
        // 34 bytes reach to the end of the compression field at offset 30.
        if (headerSize < 16 || size < 14 + 20) return false;
        width = int32_t(Little32(bytes + 18));
        // Held in 64 bits, so that negating the lowest 32-bit value below does not overflow.
        height = int32_t(Little32(bytes + 22));
        bits = Little16(bytes + 28);
        if (headerSize >= 20) compression = Little32(bytes + 30);
    }
    claim.Format = "BMP";
    claim.Width = width;
    // A negative height is a picture stored top row first.
    claim.Height = height < 0 ? -height : height;
    switch (compression) {
        case 0:  // plain
        case 3:  // bit fields
        case 6:  // bit fields with alpha
            break;
        // Kinds recognised but not supported still return true, with Unsupported naming them.
        case 1: claim.Unsupported = "RLE8 BMP"; break;
        case 2: claim.Unsupported = "RLE4 BMP"; break;
        case 4: claim.Unsupported = "JPEG in a BMP"; break;
        case 5: claim.Unsupported = "PNG in a BMP"; break;
        default: return false;
    }
    // Leaves FewestBytes at its reset value, and keeps Height - 1 below from wrapping.
    if (width <= 0 || claim.Height == 0 || bits == 0) return true;
    // Rows padded to 4 bytes; the last row's padding may be left out.
    const uint64_t rowBits = Times(uint64_t(width), bits);
    // 3 pixels of 24 bits are 72 bits, so a stride of 12 bytes and a last row of 9: two such rows
    // at offset 54 need 54 + 12 + 9 = 75 bytes.
    const uint64_t stride = (rowBits + 31) / 32 * 4;
    claim.FewestBytes = Plus(Plus(offset, Times(stride, uint64_t(claim.Height) - 1)), (rowBits + 7) / 8);
    return true;
}

bool TgaClaim(const uint8_t* bytes, size_t size, PictureClaim& claim) {
    constexpr size_t Header = 18;
    if (size < Header) return false;
    const uint32_t idLength = bytes[0], mapType = bytes[1], imageType = bytes[2];
    // 9 to 11 are the run-length forms of types 1 to 3.
    const bool runs = imageType >= 9 && imageType <= 11;
    if (!runs && (imageType < 1 || imageType > 3)) return false;
    // Entry sizes round up to whole bytes, so a 15-bit entry takes 2. Without a map the fields are
    // ignored.
    const uint64_t mapBytes = mapType == 1 ? uint64_t(Little16(bytes + 5)) * ((bytes[7] + 7u) / 8) : 0;
    const uint64_t pixelBytes = (bytes[16] + 7u) / 8;
    claim.Format = "TGA";
    claim.Width = Little16(bytes + 12);
    claim.Height = Little16(bytes + 14);
    // Both sides are 16-bit, so this product fits in 32 bits and the sums below stay far from
    // overflowing.
    const uint64_t pixels = uint64_t(claim.Width) * uint64_t(claim.Height);
    claim.FewestBytes =
        Header + idLength + mapBytes + (runs ? FewestTgaRunBytes(pixels, pixelBytes) : Times(pixels, pixelBytes));
    return true;
}

}  // namespace

bool ReadPictureClaim(const uint8_t* bytes, size_t size, PictureClaim& claim) {
    claim = PictureClaim{};
    static const uint8_t Png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= sizeof Png && std::memcmp(bytes, Png, sizeof Png) == 0) return PngClaim(bytes, size, claim);
    if (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return BmpClaim(bytes, size, claim);
    // The start of a JPEG gets false, with the claim still as reset.
    if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return false;
    // Last, because TGA has no signature at its start: TgaClaim can judge only by the image type.
    return TgaClaim(bytes, size, claim);
}

uint64_t JpegFewestBytes(const uint64_t* blocks, int components) {
    // With no components there would be no smallest element to read.
    if (components <= 0) return 0;
    // Counts one bit for each block of the component that has fewest: blocks of 100, 25 and 25
    // give 25 bits, so 4 bytes.
    const uint64_t fewest = *std::min_element(blocks, blocks + components);
    return (fewest + 7) / 8;
}
