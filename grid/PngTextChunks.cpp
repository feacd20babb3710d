#include "grid/PngTextChunks.h"

#include <zlib.h>

#include <cstdint>

namespace {

constexpr char Signature[] = "\x89PNG\r\n\x1a\n";
constexpr int SignatureSize = 8;
static_assert(sizeof(Signature) == SignatureSize + 1);
// Length, type, CRC around a chunk's data.
constexpr int ChunkOverhead = 12;
constexpr size_t MaxKeySize = 79;

// PNG's CRC-32 over a chunk's type and data, zlib's as every PNG writer of
// the program uses.
uint32_t Crc32(const char* data, size_t size) {
    return static_cast<uint32_t>(crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef*>(data), size));
}

void AppendBigEndian(QByteArray& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.append(static_cast<char>((value >> shift) & 0xFF));
}

uint32_t ReadBigEndian(const char* p) {
    return (uint32_t(uint8_t(p[0])) << 24) | (uint32_t(uint8_t(p[1])) << 16) | (uint32_t(uint8_t(p[2])) << 8) |
           uint32_t(uint8_t(p[3]));
}

bool StartsWithHeader(const QByteArray& png) {
    return png.size() >= SignatureSize + ChunkOverhead + 13 && png.startsWith(QByteArray(Signature, SignatureSize)) &&
           ReadBigEndian(png.constData() + SignatureSize) == 13 &&
           png.mid(SignatureSize + 4, 4) == QByteArrayLiteral("IHDR");
}

}  // namespace

QByteArray WithPngTextChunks(const QByteArray& png, const PngTexts& texts) {
    if (!StartsWithHeader(png)) return {};
    const qsizetype afterHeader = SignatureSize + ChunkOverhead + 13;
    QByteArray out = png.left(afterHeader);
    for (const auto& [key, value] : texts) {
        if (key.empty() || key.size() > MaxKeySize || key.find('\0') != std::string::npos ||
            value.find('\0') != std::string::npos)
            return {};
        QByteArray chunk = QByteArrayLiteral("tEXt");
        chunk.append(key.data(), qsizetype(key.size()));
        chunk.append('\0');
        chunk.append(value.data(), qsizetype(value.size()));
        AppendBigEndian(out, static_cast<uint32_t>(chunk.size() - 4));
        out.append(chunk);
        AppendBigEndian(out, Crc32(chunk.constData(), size_t(chunk.size())));
    }
    out.append(png.mid(afterHeader));
    return out;
}

PngTexts PngTextChunks(const QByteArray& png) {
    PngTexts texts;
    if (!png.startsWith(QByteArray(Signature, SignatureSize))) return texts;
    qsizetype at = SignatureSize;
    while (png.size() - at >= ChunkOverhead) {
        const uint32_t length = ReadBigEndian(png.constData() + at);
        if (length > uint32_t(png.size() - at - ChunkOverhead)) break;
        const char* type = png.constData() + at + 4;
        const uint32_t crc = ReadBigEndian(type + 4 + length);
        if (Crc32(type, 4 + size_t(length)) != crc) break;
        if (QByteArray(type, 4) == QByteArrayLiteral("tEXt")) {
            const std::string data(type + 4, length);
            const size_t separator = data.find('\0');
            if (separator != std::string::npos)
                texts.emplace_back(data.substr(0, separator), data.substr(separator + 1));
        }
        at += ChunkOverhead + qsizetype(length);
    }
    return texts;
}
