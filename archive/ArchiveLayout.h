#pragma once
// The game's archive (.pbo), little-endian throughout:
//   header  entries, each a name (bytes up to a zero byte, folders separated
//           by '\') and five 32-bit numbers: method, original size,
//           reserved, time stamp, data size. A first entry of method
//           MethodProperties with an empty name is followed by key and value
//           strings (zero-terminated) up to an empty key. Any other entry
//           with an empty name ends the header.
//   data    each entry's data-size bytes, in header order.
//   trailer (newer archives) a zero byte, then the SHA-1 of every byte
//           before that zero byte.
#include <cstddef>
#include <cstdint>

namespace ArchiveLayout {

// The method codes, as the little-endian numbers their four bytes make.
constexpr uint32_t FourBytes(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}
constexpr uint32_t MethodStored = 0;
constexpr uint32_t MethodCompressed = FourBytes('s', 'r', 'p', 'C');
constexpr uint32_t MethodProperties = FourBytes('s', 'r', 'e', 'V');
constexpr uint32_t MethodEncrypted = FourBytes('r', 'c', 'n', 'E');
static_assert(MethodCompressed == 0x43707273 && MethodProperties == 0x56657273 && MethodEncrypted == 0x456E6372);

// The five numbers after an entry's name.
constexpr size_t EntryNumbersBytes = 5 * 4;
// A compressed entry's data: the LZSS stream, then the 32-bit sum of every
// expanded byte.
constexpr size_t CompressedSumBytes = 4;
// The trailer: a zero byte and a SHA-1.
constexpr size_t Sha1Bytes = 20;
constexpr size_t TrailerBytes = 1 + Sha1Bytes;
static_assert(TrailerBytes == 21);

// LZSS makes at most 8 x 18 bytes of a group of 17 (a flag byte and eight
// two-byte references), less than 9 per stream byte: an original size above
// 9 times the stream is a lie, refused before anything is allocated.
constexpr uint64_t LzssMostGrowth = 9;
static_assert(8 * 18 < LzssMostGrowth * 17);

// Longest name or property string taken: a header that claims longer ones is
// not an archive this reads (the game's paths are far shorter).
constexpr size_t MaxNameBytes = 4096;

}  // namespace ArchiveLayout
