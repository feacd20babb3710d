// info --json: one JSON object per texture and line, read back with a JSON
// parser, names carried exactly.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <filesystem>
#include <sstream>

#include "export/cli/JsonText.h"
#include "export/cli/TextureConverter.h"
#include "tests/export/fixtures/TextureBytes.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using namespace export_test;

std::vector<QJsonObject> ParsedLines(const std::string& text) {
    std::vector<QJsonObject> objects;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line << ": " << error.errorString().toStdString();
        EXPECT_TRUE(document.isObject()) << line;
        objects.push_back(document.object());
    }
    return objects;
}

std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

TEST(InfoJson, OneObjectPerTextureWithItsLevelsAndFailuresOnStderr) {
    TemporaryFolder folder;
    const std::string made = folder.Write("made.paa", ArgbLevelsTexture({{8, 4}, {4, 2}, {2, 2}}));
    const std::string broken = folder.Write("broken.paa", TextureWithoutLevel());
    const std::string palette = folder.File("glass.pac");
    std::filesystem::copy_file(RUVO_SAMPLES_DIR "/glass_palette.pac", palette);

    std::ostringstream out, err;
    const int code = RunConverter({"info", "--json", made, broken, palette}, out, err, false);
    EXPECT_EQ(code, ConverterExit::SomeFailed);
    EXPECT_EQ(err.str(), broken + ": no readable level\n");
    const std::vector<QJsonObject> objects = ParsedLines(out.str());
    ASSERT_EQ(objects.size(), 2u);

    const QJsonObject& first = objects[0];
    EXPECT_EQ(first.value("path").toString().toStdString(), made);
    EXPECT_FALSE(first.contains("pathHex"));
    EXPECT_EQ(first.value("format").toString(), "A8R8G8B8");
    EXPECT_EQ(first.value("paletteSize").toInt(-1), 0);
    const QJsonArray levels = first.value("levels").toArray();
    ASSERT_EQ(levels.size(), 3);
    const int sizes[3][2] = {{8, 4}, {4, 2}, {2, 2}};
    for (int i = 0; i < 3; ++i) {
        const QJsonObject level = levels[i].toObject();
        EXPECT_EQ(level.value("width").toInt(), sizes[i][0]) << i;
        EXPECT_EQ(level.value("height").toInt(), sizes[i][1]) << i;
        // An all-literal stream: a flag byte per 8 bytes of pixels.
        const int pixelBytes = sizes[i][0] * sizes[i][1] * 4;
        EXPECT_EQ(level.value("storedSize").toInt(), pixelBytes + (pixelBytes + 7) / 8) << i;
    }

    EXPECT_EQ(objects[1].value("format").toString(), "Palette (50 colors)");
    EXPECT_EQ(objects[1].value("paletteSize").toInt(), 50);
    EXPECT_EQ(objects[1].value("levels").toArray().size(), 3);
}

TEST(InfoJson, NamesAreExactOrCarryTheirBytes) {
    TemporaryFolder folder;
    const struct {
        std::string name;
        bool validUtf8;
    } cases[] = {
        {"quote\" back\\slash\nnewline\ttab\x01\x7f \xc3\xa9.paa", true},
        {"latin1 \xe9 and \xff\xfe.paa", false},
        {"cut \xe2\x82.paa", false},       // a sequence cut short
        {"overlong \xc0\xaf.paa", false},  // '/' in two bytes
        {"surrogate \xed\xa0\x80.paa", false},
        {"astral \xf0\x9f\x98\x80.paa", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string texture = folder.Write(c.name, ArgbLevelsTexture({{2, 2}}));
        std::ostringstream out, err;
        ASSERT_EQ(RunConverter({"info", "--json", texture}, out, err, false), ConverterExit::Success) << err.str();
        const std::string text = out.str();
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << "one line";
        const std::vector<QJsonObject> objects = ParsedLines(text);
        ASSERT_EQ(objects.size(), 1u);
        const QString path = objects[0].value("path").toString();
        if (c.validUtf8) {
            EXPECT_EQ(path.toStdString(), texture);
            EXPECT_FALSE(objects[0].contains("pathHex"));
        } else {
            EXPECT_EQ(FromHex(objects[0].value("pathHex").toString().toStdString()), texture);
            EXPECT_TRUE(path.contains(QChar(0xFFFD)));
            EXPECT_TRUE(path.startsWith(QString::fromStdString(folder.Path())));
        }
    }
}

TEST(JsonString, EscapesExactly) {
    const struct {
        std::string bytes;
        std::string json;
        bool exact;
    } cases[] = {
        {"", "\"\"", true},
        {"a\"b\\c/d", "\"a\\\"b\\\\c/d\"", true},
        {std::string("\n\t\r\x1f\x7f\0", 6), "\"\\u000a\\u0009\\u000d\\u001f\\u007f\\u0000\"", true},
        {"\xc3\xa9\xe2\x82\xac\xf4\x8f\xbf\xbf", "\"\xc3\xa9\xe2\x82\xac\xf4\x8f\xbf\xbf\"", true},
        {"\x80", "\"\xef\xbf\xbd\"", false},
        {"\xf4\x90\x80\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\"", false},  // above U+10FFFF
        {"\xe0\x9f\xbf", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\"", false},                  // overlong
        {"a\xc3", "\"a\xef\xbf\xbd\"", false},
    };
    for (const auto& c : cases) {
        bool exact = !c.exact;
        EXPECT_EQ(JsonString(c.bytes, exact), c.json) << HexBytes(c.bytes);
        EXPECT_EQ(exact, c.exact) << HexBytes(c.bytes);
    }
    EXPECT_EQ(HexBytes(std::string("a\n\xff", 3)), "610aff");
}

}  // namespace
