#include "shell/FileTypeAssociation.h"

#include "shell/DesktopEntry.h"
#include "shell/MimePackage.h"
#include "shell/ProgramIcon.h"
#include "shell/RegistryAssociation.h"
#include "shell/RegistryStore.h"
#include "tests/shell/TemporaryXdgHome.h"
#include "tests/support/SkipUnlessRequired.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

// Every file under the folder with its content. The caches that the desktop
// tools build are left out: their layout is theirs, not ours.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::string relative = std::filesystem::relative(entry.path(), folder).string();
        if (relative.rfind("data/mime/", 0) == 0 && relative.rfind("data/mime/packages/", 0) != 0) continue;
        files[relative] = ReadText(entry.path().string());
    }
    return files;
}

// Standard output of a tool, or nothing when it is not installed.
std::optional<std::string> RunTool(const char* tool, const QStringList& arguments) {
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) return std::nullopt;
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(-1)) << tool;
    EXPECT_EQ(process.exitCode(), 0) << tool << ": " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().toStdString();
}

class FileTypeAssociation : public testing::Test {
protected:
    TemporaryXdgHome home;
    std::string program = home.MakeProgram("Program Files/ruvoruraz");

    std::string DesktopEntryFile() const { return home.DataHome() + "/applications/vorel-ruvoruraz.desktop"; }
    std::string MimeAppsFile() const { return home.ConfigHome() + "/mimeapps.list"; }
};

TEST_F(FileTypeAssociation, WritesTheRegistryAndTheDesktopFiles) {
    AssociateFileTypes(program);

    RegistryStore store;
    ASSERT_TRUE(store.OpenKey("\\vorelzurivod\\Shell\\Open\\Command", false));
    EXPECT_EQ(store.ReadString(""), OpenCommandFor(program));

    EXPECT_EQ(ReadText(home.DataHome() + "/mime/packages/vorel-ruvoruraz.xml"), MimePackageXml());
    EXPECT_EQ(ReadText(DesktopEntryFile()), UserDesktopEntry(program));
    EXPECT_NE(ReadText(DesktopEntryFile()).find("\nExec=\"" + program + "\" %f\n"), std::string::npos);
    EXPECT_EQ(ReadText(MimeAppsFile()),
              "[Default Applications]\n"
              "image/x-paa=vorel-ruvoruraz.desktop;\n"
              "image/x-pac=vorel-ruvoruraz.desktop;\n");
    for (int size : ProgramIconSizes()) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        EXPECT_EQ(ReadText(home.DataHome() + "/icons/hicolor/" + folder + "/apps/vorel-ruvoruraz.png"),
                  ProgramIconPng(size).toStdString())
            << folder;
    }
}

TEST_F(FileTypeAssociation, RunningTwiceLeavesEveryFileAsOnce) {
    AssociateFileTypes(program);
    const auto once = Snapshot(home.Root());
    AssociateFileTypes(program);
    EXPECT_EQ(Snapshot(home.Root()), once);
}

TEST_F(FileTypeAssociation, AMovedProgramIsNamedEverywhere) {
    AssociateFileTypes(program);
    const std::string moved = home.MakeProgram("elsewhere/ruvoruraz");
    AssociateFileTypes(moved);

    EXPECT_EQ(ReadText(DesktopEntryFile()), UserDesktopEntry(moved));
    const std::string store = ReadText(home.StoreFile());
    EXPECT_EQ(store.find("Program Files"), std::string::npos) << store;
    RegistryStore registry;
    for (const char* key : {"\\vorelzurivod\\DefaultIcon", "\\.paa\\DefaultIcon", "\\.pac\\DefaultIcon"}) {
        ASSERT_TRUE(registry.OpenKey(key, false));
        EXPECT_EQ(registry.ReadString(""), DefaultIconFor(moved)) << key;
    }
}

TEST_F(FileTypeAssociation, KeepsTheUsersOtherDefaults) {
    WriteText(MimeAppsFile(), "[Default Applications]\ntext/plain=gedit.desktop;\nimage/x-paa=gimp.desktop;\n");
    AssociateFileTypes(program);
    EXPECT_EQ(ReadText(MimeAppsFile()),
              "[Default Applications]\n"
              "text/plain=gedit.desktop;\n"
              "image/x-paa=vorel-ruvoruraz.desktop;\n"
              "image/x-pac=vorel-ruvoruraz.desktop;\n");
}

TEST_F(FileTypeAssociation, TheMimeDatabaseKnowsBothExtensions) {
    if (QStandardPaths::findExecutable("update-mime-database").isEmpty())
        RUVO_SKIP_UNLESS_REQUIRED("shared-mime-info is not installed");
    AssociateFileTypes(program);
    const std::string globs = ReadText(home.DataHome() + "/mime/globs2");
    EXPECT_NE(globs.find(":image/x-paa:*.paa"), std::string::npos) << globs;
    EXPECT_NE(globs.find(":image/x-pac:*.pac"), std::string::npos) << globs;
}

TEST_F(FileTypeAssociation, XdgMimeNamesTheProgramAsTheDefault) {
    if (QStandardPaths::findExecutable("xdg-mime").isEmpty()) RUVO_SKIP_UNLESS_REQUIRED("xdg-utils is not installed");
    AssociateFileTypes(program);
    for (const char* type : {"image/x-paa", "image/x-pac"})
        EXPECT_EQ(RunTool("xdg-mime", {"query", "default", type}), "vorel-ruvoruraz.desktop\n") << type;
}

// What a file manager does: find the file's type by its name, then start the
// default application for it with the file. The stand-in program writes its
// arguments into a named pipe, so reading the pipe waits for the launch.
TEST_F(FileTypeAssociation, GioOpensATextureWithTheProgram) {
    if (QStandardPaths::findExecutable("gio").isEmpty() ||
        QStandardPaths::findExecutable("update-mime-database").isEmpty())
        RUVO_SKIP_UNLESS_REQUIRED("gio or shared-mime-info is not installed");
    const std::string pipe = home.Root() + "/arguments";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string opener = home.MakeProgram("Program Files/ruvo opener", "printf '%s\\n' \"$@\" >'" + pipe + "'");
    AssociateFileTypes(opener);
    const std::string texture = home.Root() + "/My Textures/Sample.PAA";
    WriteText(texture, std::string("\x01\xff", 2));

    auto info = RunTool("gio", {"info", "--attributes=standard::content-type", QString::fromStdString(texture)});
    EXPECT_NE(info.value_or("").find("standard::content-type: image/x-paa"), std::string::npos) << info.value_or("");
    auto handler = RunTool("gio", {"mime", "image/x-paa"});
    EXPECT_NE(handler.value_or("").find("vorel-ruvoruraz.desktop"), std::string::npos) << handler.value_or("");

    QProcess open;
    open.start(QStandardPaths::findExecutable("gio"), {"open", QString::fromStdString(texture)});
    ASSERT_TRUE(open.waitForFinished(-1));
    ASSERT_EQ(open.exitCode(), 0) << open.readAllStandardError().toStdString();
    EXPECT_EQ(ReadText(pipe), texture + "\n");
}

TEST_F(FileTypeAssociation, AStoreThatCannotBeWrittenThrowsBeforeAnyDesktopFile) {
    WriteText(home.DataHome() + "/vorelzurivod", "");
    EXPECT_THROW(AssociateFileTypes(program), std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(DesktopEntryFile()));
    EXPECT_FALSE(std::filesystem::exists(MimeAppsFile()));
}

TEST_F(FileTypeAssociation, ADesktopFileThatCannotBeWrittenThrowsNamingItAndTheRegistryStays) {
    WriteText(home.ConfigHome(), "a file where the config folder belongs");
    try {
        AssociateFileTypes(program);
        FAIL() << "no exception";
    } catch (const std::runtime_error& failure) {
        EXPECT_NE(std::string(failure.what()).find(MimeAppsFile()), std::string::npos) << failure.what();
    }
    RegistryStore store;
    ASSERT_TRUE(store.OpenKey("\\.pac\\DefaultIcon", false));
    EXPECT_EQ(store.ReadString(""), DefaultIconFor(program));
}

}  // namespace
