#include "shell/RegistryStore.h"

#include "tests/shell/TemporaryXdgHome.h"
#include "tests/support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

void WriteValue(RegistryStore& store, const std::string& key, const std::string& name, const std::string& value) {
    ASSERT_TRUE(store.OpenKey(key, true)) << key;
    store.WriteString(name, value);
    store.CloseKey();
}

std::string ThrownMessage(RegistryStore& store, const std::string& key) {
    store.OpenKey(key, true);
    try {
        store.WriteString("", "value");
    } catch (const std::runtime_error& failure) {
        return failure.what();
    }
    ADD_FAILURE() << "no exception for " << key;
    return std::string();
}

TEST(RegistryStore, PlacesTheFileUnderTheDataHomeOrTheHomeFallback) {
    TemporaryXdgHome home;
    EXPECT_EQ(RegistryStore().FilePath(), home.DataHome() + "/vorelzurivod/registry.reg");
    EXPECT_EQ(RegistryStore("other").FilePath(), home.DataHome() + "/vorelzurivod/other.reg");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(RegistryStore().FilePath(), home.Home() + "/.local/share/vorelzurivod/registry.reg");
}

TEST(RegistryStore, WritesKeysParentsAndEscapedValuesAsRegedit4) {
    TemporaryXdgHome home;
    RegistryStore store;
    WriteValue(store, "\\b\\c", "", "C:\\path \"quoted\"");
    WriteValue(store, "\\a", "Name", "x");
    WriteValue(store, "\\a", "", "default");
    EXPECT_EQ(ReadText(home.StoreFile()),
              "REGEDIT4\n"
              "\n"
              "[HKEY_CLASSES_ROOT\\a]\n"
              "@=\"default\"\n"
              "\"Name\"=\"x\"\n"
              "\n"
              "[HKEY_CLASSES_ROOT\\b]\n"
              "\n"
              "[HKEY_CLASSES_ROOT\\b\\c]\n"
              "@=\"C:\\\\path \\\"quoted\\\"\"\n"
              "\n");

    ASSERT_TRUE(store.OpenKey("\\b\\c", false));
    EXPECT_EQ(store.ReadString(""), "C:\\path \"quoted\"");
    EXPECT_EQ(store.ReadString("missing"), std::nullopt);
}

TEST(RegistryStore, MatchesKeyAndValueNamesWithoutRegardToCase) {
    TemporaryXdgHome home;
    RegistryStore store;
    WriteValue(store, "\\Type\\Shell", "Name", "first");
    WriteValue(store, "\\TYPE\\shell", "NAME", "second");
    EXPECT_TRUE(store.KeyExists("\\type\\SHELL"));
    ASSERT_TRUE(store.OpenKey("\\type", false));
    EXPECT_EQ(store.GetKeyNames(), std::vector<std::string>{"Shell"});
    ASSERT_TRUE(store.OpenKey("\\type\\shell", false));
    EXPECT_EQ(store.ReadString("name"), "second");
    EXPECT_EQ(ReadText(home.StoreFile()),
              "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\Type]\n\n[HKEY_CLASSES_ROOT\\Type\\Shell]\n\"Name\"=\"second\"\n\n");
}

TEST(RegistryStore, OpensAPathRelativeToTheOpenKey) {
    TemporaryXdgHome home;
    RegistryStore store;
    ASSERT_TRUE(store.OpenKey("\\outer", true));
    ASSERT_TRUE(store.OpenKey("inner", true));
    store.WriteString("", "v");
    EXPECT_TRUE(store.KeyExists("\\outer\\inner"));
    EXPECT_FALSE(store.KeyExists("\\inner"));
}

TEST(RegistryStore, KeepsValuesOfOtherTypesRootsAndKeysItDoesNotWrite) {
    TemporaryXdgHome home;
    WriteText(home.StoreFile(),
              "REGEDIT4\r\n"
              "\r\n"
              "; a comment\r\n"
              "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
              "\"Count\"=dword:0000002a\r\n"
              "\r\n"
              "[HKEY_CLASSES_ROOT\\.paa]\r\n"
              "\"Content Type\"=\"image/x-paa\"\r\n"
              "\"Blob\"=hex:01,02,\\\r\n"
              "  03,04\r\n"
              "@=\"old\"\r\n");
    RegistryStore store;
    WriteValue(store, "\\.paa", "", "new");
    EXPECT_EQ(ReadText(home.StoreFile()),
              "REGEDIT4\n"
              "\n"
              "[HKEY_CLASSES_ROOT\\.paa]\n"
              "@=\"new\"\n"
              "\"Content Type\"=\"image/x-paa\"\n"
              "\"Blob\"=hex:01,02,03,04\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software]\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Other]\n"
              "\"Count\"=dword:0000002a\n"
              "\n");
    ASSERT_TRUE(store.OpenKey("\\.paa", false));
    EXPECT_THROW(store.ReadString("Blob"), std::runtime_error);
}

TEST(RegistryStore, AMissingKeyOpenedWithoutCreatingFailsAndTheWriteNamesIt) {
    TemporaryXdgHome home;
    RegistryStore store;
    EXPECT_FALSE(store.OpenKey("\\absent\\key", false));
    EXPECT_FALSE(std::filesystem::exists(home.StoreFile()));
    try {
        store.WriteString("", "x");
        FAIL() << "no exception";
    } catch (const std::runtime_error& failure) {
        EXPECT_NE(std::string(failure.what()).find("HKEY_CLASSES_ROOT\\absent\\key"), std::string::npos)
            << failure.what();
    }
}

TEST(RegistryStore, RefusesMalformedKeyPaths) {
    TemporaryXdgHome home;
    RegistryStore store;
    for (const std::string key : {"\\a\\\\b", "\\a\nb"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(store.OpenKey(key, true));
        EXPECT_THROW(store.WriteString("", "x"), std::runtime_error);
    }
    EXPECT_FALSE(std::filesystem::exists(home.StoreFile()));
}

TEST(RegistryStore, AFileThatIsNotRegedit4IsNeverOverwritten) {
    TemporaryXdgHome home;
    const std::string foreign = "Windows Registry Editor Version 5.00\n\n[HKEY_CLASSES_ROOT\\x]\n";
    WriteText(home.StoreFile(), foreign);
    RegistryStore store;
    std::string message = ThrownMessage(store, "\\.paa");
    EXPECT_NE(message.find(home.StoreFile()), std::string::npos) << message;
    EXPECT_NE(message.find("HKEY_CLASSES_ROOT\\.paa"), std::string::npos) << message;
    EXPECT_EQ(ReadText(home.StoreFile()), foreign);
}

TEST(RegistryStore, AStoreFolderThatCannotBeCreatedThrowsNamingKeyAndFolder) {
    TemporaryXdgHome home;
    WriteText(home.DataHome() + "/vorelzurivod", "a file where the folder belongs");
    RegistryStore store;
    std::string message = ThrownMessage(store, "\\.paa");
    EXPECT_NE(message.find("HKEY_CLASSES_ROOT\\.paa"), std::string::npos) << message;
    EXPECT_NE(message.find(home.DataHome() + "/vorelzurivod"), std::string::npos) << message;
}

TEST(RegistryStore, AFailedWriteLeavesTheLastGoodFileAndNoTemporaryFile) {
    TemporaryXdgHome home;
    RegistryStore store;
    WriteValue(store, "\\.paa", "", "short");
    const std::string good = ReadText(home.StoreFile());
    {
        FileSizeLimit limit(good.size());
        ASSERT_TRUE(store.OpenKey("\\.paa", true));
        EXPECT_THROW(store.WriteString("", "a value long enough to pass the limit"), std::runtime_error);
    }
    EXPECT_EQ(ReadText(home.StoreFile()), good);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(home.DataHome() + "/vorelzurivod")) {
        EXPECT_EQ(entry.path().filename(), "registry.reg");
        ++files;
    }
    EXPECT_EQ(files, 1);
}

}  // namespace
