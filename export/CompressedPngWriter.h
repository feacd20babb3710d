#pragma once
// PNG files of exported levels, compressed and written without Qt. Unlike
// the thumbnail's PNG (export/PngWriter.h), these are kept, so their size
// counts: each row gets the PNG filter that suits it and zlib compresses.
#include <string>

#include "export/PictureRows.h"
#include "export/PngChunks.h"
#include "platform/WriteResult.h"

enum class PngEncoding {
    Done,
    PictureNotRead,  // the picture's rows could not be made (PictureRows::Rows, RowsHeld)
    OutOfMemory,     // zlib could not get its memory
};

// Encodes the picture as a PNG of 8-bit RGBA (colour type 6), not
// interlaced. Each row is filtered by the one of the five PNG filters whose
// output has the smallest sum of absolute values taken as signed bytes
// (ties to the lower filter type), as libpng chooses by default, and the
// rows are compressed by zlib at level 6 with its strategy for filtered
// data into one stream, in IDAT chunks of at most 256 KiB.
//
// The rows come band by band from the top (BandRowsFor), so the picture is
// never held whole: a batch of bands is filtered and compressed on every
// core at once, each band as its own raw deflate piece, primed with the last
// 32 KiB of the band before it and ended on a byte boundary by a sync flush;
// the pieces make one zlib stream with the Adler-32 of the whole. The bytes
// depend on the picture alone, never on the count of cores. A band known to
// be zero (PictureRows::RowsAreZero) is not looked at, and after a zero band
// its piece is the same each time, so it is compressed once and repeated.
// On failure part of the file may have gone to sink.
PngEncoding EncodeCompressedPng(PictureRows& picture, const PngSink& sink);

// EncodeCompressedPng into a file replaced atomically as an export (see
// OpenExportFile); texturePath names the texture the picture comes from,
// which is never overwritten. A picture with a side of 0 is refused. When
// the rows cannot be made the reason is PictureNotRead and the old file
// stays.
WriteResult WriteCompressedPng(const std::string& path, PictureRows& picture, const std::string& texturePath);
