#pragma once
// A small, strict JSON reader for tests that read back what a program
// prints: it takes exactly one JSON text (RFC 8259) and refuses everything
// else, even what lenient readers let through: trailing text or commas,
// leading zeros, control characters or invalid UTF-8 in strings, lone
// surrogates in \u escapes, and the same key twice in one object. Numbers
// keep their text; Integer() reads one that is a whole number.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace ruvo_test {

struct JsonMember;

struct JsonValue {
    enum class Type { Null, Boolean, Number, String, Array, Object };
    Type Kind = Type::Null;
    bool Boolean = false;
    std::string Text;  // a number as written, or a string's characters in UTF-8
    std::vector<JsonValue> Items;
    std::vector<JsonMember> Members;  // in the order written

    bool Has(const std::string& key) const;
    // The member's value; throws when the value is not an object or has no such key.
    const JsonValue& operator[](const std::string& key) const;
    const JsonValue& operator[](size_t index) const {
        if (Kind != Type::Array || index >= Items.size()) throw std::runtime_error("no item " + std::to_string(index));
        return Items[index];
    }
    // The value of a number written as a whole number; throws otherwise.
    int64_t Integer() const {
        if (Kind != Type::Number || Text.find_first_of(".eE") != std::string::npos)
            throw std::runtime_error("not a whole number: " + Text);
        return std::stoll(Text);
    }
    const std::string& String() const {
        if (Kind != Type::String) throw std::runtime_error("not a string");
        return Text;
    }
};

struct JsonMember {
    std::string Key;
    JsonValue Value;
};

inline bool JsonValue::Has(const std::string& key) const {
    for (const JsonMember& member : Members)
        if (member.Key == key) return true;
    return false;
}

inline const JsonValue& JsonValue::operator[](const std::string& key) const {
    if (Kind != Type::Object) throw std::runtime_error("not an object, looking for " + key);
    for (const JsonMember& member : Members)
        if (member.Key == key) return member.Value;
    throw std::runtime_error("no member " + key);
}

class StrictJsonReader {
public:
    explicit StrictJsonReader(const std::string& text) : text_(text) {}

    JsonValue Read() {
        SkipBlanks();
        JsonValue value = Value(0);
        SkipBlanks();
        if (at_ != text_.size()) Fail("text after the value");
        return value;
    }

private:
    [[noreturn]] void Fail(const std::string& why) const {
        throw std::runtime_error("JSON at byte " + std::to_string(at_) + ": " + why);
    }
    bool AtEnd() const { return at_ >= text_.size(); }
    char Peek() const { return AtEnd() ? '\0' : text_[at_]; }
    void Expect(char c) {
        if (Peek() != c) Fail(std::string("expected '") + c + "'");
        ++at_;
    }
    void SkipBlanks() {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) ++at_;
    }
    void Word(const char* word) {
        for (const char* c = word; *c; ++c) Expect(*c);
    }

    JsonValue Value(int depth) {
        if (depth > 64) Fail("nested too deep");
        JsonValue value;
        switch (Peek()) {
            case '{':
                value.Kind = JsonValue::Type::Object;
                ObjectBody(value, depth);
                break;
            case '[':
                value.Kind = JsonValue::Type::Array;
                ArrayBody(value, depth);
                break;
            case '"':
                value.Kind = JsonValue::Type::String;
                value.Text = StringBody();
                break;
            case 't':
                value.Kind = JsonValue::Type::Boolean;
                value.Boolean = true;
                Word("true");
                break;
            case 'f':
                value.Kind = JsonValue::Type::Boolean;
                Word("false");
                break;
            case 'n': Word("null"); break;
            default:
                value.Kind = JsonValue::Type::Number;
                value.Text = Number();
                break;
        }
        return value;
    }

    void ObjectBody(JsonValue& object, int depth) {
        Expect('{');
        SkipBlanks();
        if (Peek() == '}') {
            ++at_;
            return;
        }
        for (;;) {
            SkipBlanks();
            if (Peek() != '"') Fail("expected a key");
            std::string key = StringBody();
            if (object.Has(key)) Fail("key \"" + key + "\" twice");
            SkipBlanks();
            Expect(':');
            SkipBlanks();
            JsonValue value = Value(depth + 1);
            object.Members.push_back({std::move(key), std::move(value)});
            SkipBlanks();
            if (Peek() == ',') {
                ++at_;
                continue;
            }
            Expect('}');
            return;
        }
    }

    void ArrayBody(JsonValue& array, int depth) {
        Expect('[');
        SkipBlanks();
        if (Peek() == ']') {
            ++at_;
            return;
        }
        for (;;) {
            SkipBlanks();
            array.Items.push_back(Value(depth + 1));
            SkipBlanks();
            if (Peek() == ',') {
                ++at_;
                continue;
            }
            Expect(']');
            return;
        }
    }

    std::string Number() {
        const size_t start = at_;
        const auto digits = [&] {
            const size_t from = at_;
            while (Peek() >= '0' && Peek() <= '9') ++at_;
            if (at_ == from) Fail("expected a digit");
        };
        if (Peek() == '-') ++at_;
        if (Peek() == '0') ++at_;
        else digits();
        if (Peek() == '.') {
            ++at_;
            digits();
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++at_;
            if (Peek() == '+' || Peek() == '-') ++at_;
            digits();
        }
        return text_.substr(start, at_ - start);
    }

    uint32_t Hex4() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = Peek();
            ++at_;
            value <<= 4;
            if (c >= '0' && c <= '9') value |= uint32_t(c - '0');
            else if (c >= 'a' && c <= 'f') value |= uint32_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') value |= uint32_t(c - 'A' + 10);
            else Fail("bad \\u escape");
        }
        return value;
    }

    static void AppendUtf8(uint32_t c, std::string& out) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | c >> 12);
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | c >> 18);
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }

    // The length of the valid UTF-8 character at the position; fails on
    // anything else.
    size_t Utf8Length() {
        const auto lead = static_cast<unsigned char>(Peek());
        size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
        else Fail("not UTF-8");
        if (text_.size() - at_ < length) Fail("UTF-8 cut short");
        for (size_t i = 1; i < length; ++i) {
            const auto byte = static_cast<unsigned char>(text_[at_ + i]);
            if (byte < (i == 1 ? low : 0x80) || byte > (i == 1 ? high : 0xBF)) Fail("not UTF-8");
        }
        return length;
    }

    std::string StringBody() {
        Expect('"');
        std::string out;
        for (;;) {
            if (AtEnd()) Fail("string not ended");
            const auto c = static_cast<unsigned char>(Peek());
            if (c == '"') {
                ++at_;
                return out;
            }
            if (c < 0x20) Fail("control character in a string");
            if (c >= 0x80) {
                const size_t length = Utf8Length();
                out.append(text_, at_, length);
                at_ += length;
                continue;
            }
            ++at_;
            if (c != '\\') {
                out += char(c);
                continue;
            }
            const char escape = Peek();
            ++at_;
            switch (escape) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    uint32_t code = Hex4();
                    if (code >= 0xDC00 && code <= 0xDFFF) Fail("lone low surrogate");
                    if (code >= 0xD800 && code <= 0xDBFF) {
                        if (Peek() != '\\') Fail("lone high surrogate");
                        ++at_;
                        Expect('u');
                        const uint32_t low = Hex4();
                        if (low < 0xDC00 || low > 0xDFFF) Fail("lone high surrogate");
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    }
                    AppendUtf8(code, out);
                    break;
                }
                default: Fail("bad escape");
            }
        }
    }

    const std::string& text_;
    size_t at_ = 0;
};

// Reads one JSON Text; throws std::runtime_error naming the byte where it
// is not strict JSON.
inline JsonValue ReadStrictJson(const std::string& Text) { return StrictJsonReader(Text).Read(); }

}  // namespace ruvo_test
