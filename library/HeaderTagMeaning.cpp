/*
 * Turns header values into short display text. TagMeaningText chooses a formatter by the tag's
 * name, then adds a note if the block is incomplete. The functions share no state, and the words
 * returned as const char* are literals, so nobody frees them.
 */
#include "library/HeaderTagMeaning.h"

#include <cstdio>

#include "codec/ContainerLayout.h"

std::string TagNameAsStored(uint32_t name) {
    std::string text;
    // The lowest byte comes first: 0x41424344 gives "DCBA".
    for (int i = 0; i < 4; ++i) {
        const uint8_t byte = uint8_t(name >> (8 * i));
        // The backslash is escaped as well, as \x5C, so a backslash in the result always starts an
        // escape.
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            text += char(byte);
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            text += escaped;
        }
    }
    return text;
}

std::string ColourText(uint32_t value) {
    // Room for '#', eight digits and the terminator. Stored bytes 30 20 10 FF read as 0xFF102030
    // and give "#FF102030".
    char text[10];
    std::snprintf(text, sizeof text, "#%08X", value);
    return text;
}

const char* AlphaModeWord(uint32_t value) {
    switch (value) {
        case ContainerLayout::AlphaInterpolated: return "interpolated";
        case ContainerLayout::AlphaCutOut: return "cut-out";
        default: return nullptr;
    }
}

std::string StoredBytesText(uint32_t value) {
    // Four digit pairs, three blanks and the terminator make 12.
    char text[12];
    std::snprintf(text, sizeof text, "%02X %02X %02X %02X", value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF,
                  value >> 24);
    return text;
}

const char* CompressionWord(LevelCompression compression) {
    switch (compression) {
        case LevelCompression::Lzo: return "lzo";
        case LevelCompression::Lzss: return "lzss";
        case LevelCompression::None: return "none";
    }
    return "none";
}

std::string TagMeaningText(const HeaderTag& tag) {
    using namespace ContainerLayout;
    std::string text;
    if (tag.HasValue) {
        switch (tag.Name) {
            case TagAvgColor:
            case TagMaxColor: text = ColourText(tag.Value); break;
            case TagAlphaFlag: {
                text = std::to_string(tag.Value);
                // A value without a word keeps its number: 1 gives "1 interpolated", 7 just "7".
                if (const char* word = AlphaModeWord(tag.Value)) text.append(" ").append(word);
                break;
            }
            case TagSwizzle: text = StoredBytesText(tag.Value); break;
            default: break;
        }
    } else if (tag.Name == TagOffsets) {
        for (size_t i = 0; i < tag.Offsets.size(); ++i) {
            if (i > 0) text.append(", ");
            text.append(std::to_string(tag.Offsets[i]));
        }
    }
    // Runs after either branch, so the note can follow a value or stand alone.
    if (!tag.Complete) {
        // For these names the note is "(cut short)" whatever their Length; the limit matters for
        // other names alone.
        const bool known = tag.Name == TagAvgColor || tag.Name == TagMaxColor || tag.Name == TagAlphaFlag ||
                           tag.Name == TagSwizzle || tag.Name == TagOffsets;
        // A block of another name that long is not skipped: the header ends there.
        const char* why = !known && tag.Length > MaxSkippedTag ? "(too long: ends the header)" : "(cut short)";
        if (!text.empty()) text.append(" ");
        text.append(why);
    }
    return text;
}
