#include "shell/RegistryAssociation.h"

#include "shell/RegistryStore.h"
#include "tests/shell/TemporaryXdgHome.h"
#include "tests/support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

const std::string Program = "/opt/Vorel Apps/ruvoruraz";

// The store after all ten steps on an empty registry: seven keys with values
// and the intermediate keys Shell and Open.
std::string AssociatedStore(const std::string& program) {
    return "REGEDIT4\n"
           "\n"
           "[HKEY_CLASSES_ROOT\\.paa]\n"
           "@=\"vorelzurivod\"\n"
           "\n"
           "[HKEY_CLASSES_ROOT\\.paa\\DefaultIcon]\n"
           "@=\"" +
           program +
           ", 0\"\n"
           "\n"
           "[HKEY_CLASSES_ROOT\\.pac]\n"
           "@=\"vorelzurivod\"\n"
           "\n"
           "[HKEY_CLASSES_ROOT\\.pac\\DefaultIcon]\n"
           "@=\"" +
           program +
           ", 0\"\n"
           "\n"
           "[HKEY_CLASSES_ROOT\\vorelzurivod]\n"
           "@=\"My document\"\n"
           "\n"
           "[HKEY_CLASSES_ROOT\\vorelzurivod\\DefaultIcon]\n"
           "@=\"" +
           program +
           ", 0\"\n"
           "\n"
           "[HKEY_CLASSES_ROOT\\vorelzurivod\\Shell]\n"
           "\n"
           "[HKEY_CLASSES_ROOT\\vorelzurivod\\Shell\\Open]\n"
           "\n"
           "[HKEY_CLASSES_ROOT\\vorelzurivod\\Shell\\Open\\Command]\n"
           "@=\"\\\"" +
           program +
           "\\\" \\\"%1\\\"\"\n"
           "\n";
}

std::string Read(const std::string& key) {
    RegistryStore store;
    EXPECT_TRUE(store.OpenKey(key, false)) << key;
    return store.ReadString("").value_or("<none>");
}

TEST(RegistryAssociation, ValuesFollowTheShellsConventions) {
    EXPECT_EQ(OpenCommandFor("/usr/bin/ruvoruraz"), "\"/usr/bin/ruvoruraz\" \"%1\"");
    EXPECT_EQ(DefaultIconFor("/usr/bin/ruvoruraz"), "/usr/bin/ruvoruraz, 0");
}

TEST(RegistryAssociation, WritesExactlyTheTenValuesIntoAnEmptyStore) {
    TemporaryXdgHome home;
    WriteRegistryAssociation(Program);
    EXPECT_EQ(ReadText(home.StoreFile()), AssociatedStore(Program));

    EXPECT_EQ(Read("\\.paa"), "vorelzurivod");
    EXPECT_EQ(Read("\\.pac"), "vorelzurivod");
    EXPECT_EQ(Read("\\vorelzurivod"), "My document");
    EXPECT_EQ(Read("\\vorelzurivod\\Shell\\Open\\Command"), "\"/opt/Vorel Apps/ruvoruraz\" \"%1\"");
    EXPECT_EQ(Read("\\vorelzurivod\\DefaultIcon"), "/opt/Vorel Apps/ruvoruraz, 0");
    EXPECT_EQ(Read("\\.paa\\DefaultIcon"), "/opt/Vorel Apps/ruvoruraz, 0");
    EXPECT_EQ(Read("\\.pac\\DefaultIcon"), "/opt/Vorel Apps/ruvoruraz, 0");
}

TEST(RegistryAssociation, RunningTwiceLeavesTheStoreByteForByteAsOnce) {
    TemporaryXdgHome home;
    WriteRegistryAssociation(Program);
    const std::string once = ReadText(home.StoreFile());
    WriteRegistryAssociation(Program);
    EXPECT_EQ(ReadText(home.StoreFile()), once);
}

TEST(RegistryAssociation, AMovedProgramRenamesTheCommandAndTheThreeIcons) {
    TemporaryXdgHome home;
    WriteRegistryAssociation(Program);
    WriteRegistryAssociation("/home/user/moved/ruvoruraz");
    EXPECT_EQ(ReadText(home.StoreFile()), AssociatedStore("/home/user/moved/ruvoruraz"));
}

TEST(RegistryAssociation, ReplacesAnotherDefaultAndKeepsOtherValuesAndSubkeys) {
    TemporaryXdgHome home;
    WriteText(home.StoreFile(),
              "REGEDIT4\n"
              "\n"
              "[HKEY_CLASSES_ROOT\\.paa]\n"
              "@=\"OtherViewer.Texture\"\n"
              "\"Content Type\"=\"image/x-paa\"\n"
              "\n"
              "[HKEY_CLASSES_ROOT\\.paa\\OpenWithProgids]\n"
              "\"OtherViewer.Texture\"=\"\"\n"
              "\n"
              "[HKEY_CLASSES_ROOT\\vorelzurivod\\Shell\\Edit\\Command]\n"
              "@=\"editor \\\"%1\\\"\"\n");
    WriteRegistryAssociation(Program);

    RegistryStore store;
    ASSERT_TRUE(store.OpenKey("\\.paa", false));
    EXPECT_EQ(store.ReadString(""), "vorelzurivod");
    EXPECT_EQ(store.ReadString("Content Type"), "image/x-paa");
    EXPECT_EQ(store.GetKeyNames(), (std::vector<std::string>{"DefaultIcon", "OpenWithProgids"}));
    ASSERT_TRUE(store.OpenKey("\\.paa\\OpenWithProgids", false));
    EXPECT_EQ(store.ReadString("OtherViewer.Texture"), "");
    ASSERT_TRUE(store.OpenKey("\\vorelzurivod\\Shell", false));
    EXPECT_EQ(store.GetKeyNames(), (std::vector<std::string>{"Edit", "Open"}));
    EXPECT_EQ(Read("\\vorelzurivod\\Shell\\Edit\\Command"), "editor \"%1\"");
}

// A step that cannot be written stops the sequence with an exception naming
// its key; the steps before it stay. Steps 7 to 9 only rewrite what steps 2
// to 4 wrote, so a store held at its size after step 6 fails at step 10.
struct FailingStep {
    const char* name;
    std::string storeBeforeFailure;
    std::string failingKey;
};

TEST(RegistryAssociation, AKeyThatCannotBeWrittenThrowsAndEarlierStepsStay) {
    const std::string afterStep2 =
        "REGEDIT4\n\n"
        "[HKEY_CLASSES_ROOT\\.paa]\n@=\"vorelzurivod\"\n\n"
        "[HKEY_CLASSES_ROOT\\vorelzurivod]\n@=\"My document\"\n\n";
    std::string afterStep9 = AssociatedStore(Program);
    const std::string pacIcon = "[HKEY_CLASSES_ROOT\\.pac\\DefaultIcon]\n@=\"" + Program + ", 0\"\n\n";
    afterStep9.erase(afterStep9.find(pacIcon), pacIcon.size());

    const FailingStep cases[] = {
        {"step 3", afterStep2, "HKEY_CLASSES_ROOT\\vorelzurivod\\Shell\\Open\\Command"},
        {"step 10", afterStep9, "HKEY_CLASSES_ROOT\\.pac\\DefaultIcon"},
    };
    for (const FailingStep& step : cases) {
        SCOPED_TRACE(step.name);
        TemporaryXdgHome home;
        std::string message;
        {
            FileSizeLimit limit(step.storeBeforeFailure.size());
            try {
                WriteRegistryAssociation(Program);
            } catch (const std::runtime_error& failure) {
                message = failure.what();
            }
        }
        EXPECT_NE(message.find("Cannot write registry key " + step.failingKey + "."), std::string::npos) << message;
        EXPECT_EQ(ReadText(home.StoreFile()), step.storeBeforeFailure);
    }
}

TEST(RegistryAssociation, AStoreFolderThatCannotBeCreatedFailsAtTheFirstStep) {
    TemporaryXdgHome home;
    WriteText(home.DataHome() + "/vorelzurivod", "");
    try {
        WriteRegistryAssociation(Program);
        FAIL() << "no exception";
    } catch (const std::runtime_error& failure) {
        EXPECT_NE(std::string(failure.what()).find("HKEY_CLASSES_ROOT\\.paa."), std::string::npos) << failure.what();
    }
}

}  // namespace
