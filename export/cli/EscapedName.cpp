#include "export/cli/EscapedName.h"

#include <locale.h>
#include <wctype.h>

#include "export/cli/Utf8Sequence.h"

namespace {

// The letter of the C escape for a control byte, or 0 when it has none.
char NamedEscape(unsigned char byte) {
    switch (byte) {
        case '\a': return 'a';
        case '\b': return 'b';
        case '\t': return 't';
        case '\n': return 'n';
        case '\v': return 'v';
        case '\f': return 'f';
        case '\r': return 'r';
        default: return 0;
    }
}

void AppendOctal(unsigned char byte, std::string& text) {
    text += '\\';
    text += static_cast<char>('0' + (byte >> 6));
    text += static_cast<char>('0' + ((byte >> 3) & 7));
    text += static_cast<char>('0' + (byte & 7));
}

// The locale whose printable characters ls -b keeps; made once, never
// freed, and only read after that, so any thread may use it. Null when the
// system lacks it.
locale_t Utf8Locale() {
    static const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    return locale;
}

bool Printable(char32_t codePoint) {
    const locale_t locale = Utf8Locale();
    return locale != locale_t(0) && ::iswprint_l(static_cast<wint_t>(codePoint), locale) != 0;
}

}  // namespace

std::string EscapedName(const std::string& path) {
    std::string text;
    text.reserve(path.size());
    for (size_t i = 0; i < path.size();) {
        const auto byte = static_cast<unsigned char>(path[i]);
        if (byte < 0x80) {
            if (byte == '\\') {
                text += "\\\\";
            } else if (byte == ' ') {
                text += "\\ ";
            } else if (const char letter = NamedEscape(byte)) {
                text += '\\';
                text += letter;
            } else if (byte < 0x20 || byte == 0x7F) {
                AppendOctal(byte, text);
            } else {
                text += static_cast<char>(byte);
            }
            ++i;
            continue;
        }
        const Utf8Sequence character = Utf8SequenceAt(path, i);
        if (character.Length == 0) {
            // Not UTF-8: this byte alone is escaped, the next is read afresh.
            AppendOctal(byte, text);
            ++i;
        } else if (Printable(character.CodePoint)) {
            text.append(path, i, character.Length);
            i += character.Length;
        } else {
            for (size_t end = i + character.Length; i < end; ++i)
                AppendOctal(static_cast<unsigned char>(path[i]), text);
        }
    }
    return text;
}
