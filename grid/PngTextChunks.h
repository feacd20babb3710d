#pragma once
#include <QByteArray>
#include <string>
#include <utility>
#include <vector>

// Plain tEXt chunks in PNG bytes. Qt's PNG writer stores a long text as zTXt;
// the thumbnail cache's keys are read as tEXt by some programs, so they are
// put in as tEXt here, right after the header chunk.

using PngTexts = std::vector<std::pair<std::string, std::string>>;

// `png` with one tEXt chunk per key and value inserted after IHDR. Keys are
// 1 to 79 Latin-1 bytes; values hold no NUL. Empty when `png` does not start
// with a PNG signature and an IHDR chunk, or a key or value is not allowed.
QByteArray WithPngTextChunks(const QByteArray& png, const PngTexts& texts);

// Every tEXt chunk of `png`, in file order (zTXt and iTXt are not read).
// Stops at the first chunk that runs past the end or fails its CRC.
PngTexts PngTextChunks(const QByteArray& png);
