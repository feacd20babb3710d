#include "shell/MimePackage.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

struct DeclaredType {
    std::string glob;
    std::string icon;
    std::string comment;
};

TEST(MimePackage, IsWellFormedAndDeclaresBothExtensions) {
    const std::string xml = MimePackageXml();
    QXmlStreamReader reader(QByteArray::fromStdString(xml));
    std::map<std::string, DeclaredType> types;
    std::string current;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement) continue;
        const std::string name = reader.name().toString().toStdString();
        const auto attribute = [&](const char* key) { return reader.attributes().value(key).toString().toStdString(); };
        if (name == "mime-info")
            EXPECT_EQ(reader.namespaceUri().toString(), "http://www.freedesktop.org/standards/shared-mime-info");
        else if (name == "mime-type") current = attribute("type");
        else if (name == "glob") types[current].glob = attribute("pattern");
        else if (name == "icon") types[current].icon = attribute("name");
        else if (name == "comment") types[current].comment = reader.readElementText().toStdString();
    }
    ASSERT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types["image/x-paa"].glob, "*.paa");
    EXPECT_EQ(types["image/x-pac"].glob, "*.pac");
    EXPECT_EQ(types["image/x-paa"].icon, "vorel-ruvoruraz");
    EXPECT_EQ(types["image/x-pac"].icon, "vorel-ruvoruraz");
    EXPECT_EQ(types["image/x-paa"].comment, "PAA texture");
    EXPECT_EQ(types["image/x-pac"].comment, "PAC texture");
    // Globs are matched without regard to case unless the package asks.
    EXPECT_EQ(xml.find("case-sensitive"), std::string::npos);
}

}  // namespace
