#include "shell/DesktopEntry.h"

#include "tests/shell/TemporaryXdgHome.h"
#include "tests/support/SkipUnlessRequired.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <string>

namespace {

struct ExecCase {
    std::string path;
    std::string field;  // as the file holds it
};

TEST(DesktopEntry, ExecQuotesThePathAndEscapesItTwice) {
    const ExecCase cases[] = {
        {"/usr/bin/ruvoruraz", R"("/usr/bin/ruvoruraz")"},
        {"/opt/My Apps/ruvoruraz", R"("/opt/My Apps/ruvoruraz")"},
        {"/opt/a\"b", R"("/opt/a\\"b")"},
        {"/opt/$HOME", R"("/opt/\\$HOME")"},
        {"/opt/`x`", R"("/opt/\\`x\\`")"},
        {"/opt/a\\b", R"("/opt/a\\\\b")"},
        {"/opt/100%", R"("/opt/100%%")"},
        {"/opt/a\nb\tc", R"("/opt/a\nb\tc")"},
    };
    for (const ExecCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ExecProgramField(c.path), c.field);
    }
}

TEST(DesktopEntry, UserEntryRunsTheProgramAtItsPathWithTheFile) {
    EXPECT_EQ(UserDesktopEntry("/opt/My Apps/ruvoruraz"),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Version=1.0\n"
              "Name=Vorel RuvOruraz\n"
              "GenericName=Texture Viewer\n"
              "Comment=View PAA and PAC game textures\n"
              "Exec=\"/opt/My Apps/ruvoruraz\" %f\n"
              "Icon=vorel-ruvoruraz\n"
              "Terminal=false\n"
              "Categories=Graphics;Viewer;\n"
              "MimeType=image/x-paa;image/x-pac;\n");
}

TEST(DesktopEntry, InstalledEntryFindsTheProgramOnThePath) {
    const std::string entry = InstalledDesktopEntry();
    EXPECT_NE(entry.find("\nTryExec=ruvoruraz\nExec=ruvoruraz %f\n"), std::string::npos) << entry;
    // Apart from how the program is found, both entries say the same.
    std::string user = UserDesktopEntry("ruvoruraz");
    user.replace(user.find("Exec=\"ruvoruraz\""), 16, "TryExec=ruvoruraz\nExec=ruvoruraz");
    EXPECT_EQ(entry, user);
}

TEST(DesktopEntry, BothEntriesPassTheValidator) {
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    if (validator.isEmpty()) RUVO_SKIP_UNLESS_REQUIRED("desktop-file-validate is not installed");
    TemporaryXdgHome home;
    const std::pair<std::string, std::string> entries[] = {
        {"user", UserDesktopEntry("/opt/My Apps/$weird \"name\"")},
        {"installed", InstalledDesktopEntry()},
    };
    for (const auto& [name, text] : entries) {
        SCOPED_TRACE(name);
        const std::string path = home.Root() + "/" + name + "/vorel-ruvoruraz.desktop";
        WriteText(path, text);
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(validator, {QString::fromStdString(path)});
        ASSERT_TRUE(process.waitForFinished(-1));
        const QByteArray output = process.readAll();
        EXPECT_EQ(process.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.isEmpty()) << output.toStdString();
    }
}

}  // namespace
