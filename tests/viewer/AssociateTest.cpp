// File ▸ Associate from the real window: the registry store and the desktop
// files are written for the running program, and a failure reaches the
// exception box through the application's event loop.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "shell/RegistryStore.h"
#include "tests/shell/TemporaryXdgHome.h"
#include "tests/viewer/ExportTestSupport.h"

namespace {

// The running test program as the system names it, independent of Qt.
const std::string& ThisProgram() {
    static const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    return program;
}

std::optional<std::string> DefaultValue(const std::string& key) {
    RegistryStore store;
    if (!store.OpenKey(key, false)) return std::nullopt;
    return store.ReadString("");
}

class AssociateTest : public ShownWindowTest {
protected:
    // Posted like a menu click, so an exception passes the application object.
    void ChooseAssociate() {
        QTimer::singleShot(0, window.Associate1, &QAction::trigger);
        QCoreApplication::processEvents();
    }

    TemporaryXdgHome home;
};

TEST_F(AssociateTest, RegistersTheRunningProgramWithoutAWord) {
    const QString statusBefore = window.PanelText(2);
    ChooseAssociate();

    EXPECT_EQ(DefaultValue("\\.paa"), "vorelzurivod");
    EXPECT_EQ(DefaultValue("\\.pac"), "vorelzurivod");
    EXPECT_EQ(DefaultValue("\\vorelzurivod\\Shell\\Open\\Command"), "\"" + ThisProgram() + "\" \"%1\"");
    EXPECT_EQ(DefaultValue("\\.paa\\DefaultIcon"), ThisProgram() + ", 0");
    EXPECT_TRUE(std::filesystem::exists(home.ConfigHome() + "/mimeapps.list"));
    EXPECT_TRUE(Dialogs().Messages.empty());
    EXPECT_EQ(window.PanelText(2), statusBefore);
}

struct AssociateFailureCase {
    const char* name;
    std::function<std::string(const TemporaryXdgHome&)> block;  // returns the path the box must name
    std::function<void(const TemporaryXdgHome&)> check;
};

const AssociateFailureCase AssociateFailureCases[] = {
    {"StoreFolderIsAFile",
     [](const TemporaryXdgHome& home) {
         WriteText(home.DataHome() + "/vorelzurivod", "not a folder");
         return home.DataHome() + "/vorelzurivod";
     },
     [](const TemporaryXdgHome& home) {
         EXPECT_EQ(ReadText(home.DataHome() + "/vorelzurivod"), "not a folder");
         EXPECT_FALSE(std::filesystem::exists(home.ConfigHome() + "/mimeapps.list"));
     }},
    // The registry steps come first; what they wrote stays after the later failure.
    {"ConfigFolderIsAFile",
     [](const TemporaryXdgHome& home) {
         WriteText(home.ConfigHome(), "not a folder");
         return home.ConfigHome() + "/mimeapps.list";
     },
     [](const TemporaryXdgHome&) {
         EXPECT_EQ(DefaultValue("\\.paa"), "vorelzurivod");
         EXPECT_EQ(DefaultValue("\\.pac\\DefaultIcon"), ThisProgram() + ", 0");
     }},
};

class AssociateFailureTest : public AssociateTest, public ::testing::WithParamInterface<AssociateFailureCase> {};

TEST_P(AssociateFailureTest, TheExceptionBoxNamesTheFile) {
    const auto& c = GetParam();
    const std::string blocked = c.block(home);

    ChooseAssociate();

    ASSERT_EQ(Dialogs().Messages.size(), 1u);
    EXPECT_EQ(Dialogs().Messages[0].kind, MessageBoxKind::Exception);
    EXPECT_TRUE(Dialogs().Messages[0].text.contains(QString::fromStdString(blocked)))
        << Dialogs().Messages[0].text.toStdString();
    c.check(home);
}

INSTANTIATE_TEST_SUITE_P(Blocked, AssociateFailureTest, ::testing::ValuesIn(AssociateFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
