#pragma once
// A fresh home folder for one test: HOME, XDG_DATA_HOME and XDG_CONFIG_HOME
// point into a temporary folder that is removed afterwards, and the desktop
// session variables are cleared so that desktop tools take their generic path.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "tests/support/TemporaryFolder.h"

class TemporaryXdgHome {
public:
    TemporaryXdgHome() {
        for (const char* name :
             {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION"}) {
            const char* value = std::getenv(name);
            saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
        setenv("HOME", Home().c_str(), 1);
        setenv("XDG_DATA_HOME", DataHome().c_str(), 1);
        setenv("XDG_CONFIG_HOME", ConfigHome().c_str(), 1);
        unsetenv("XDG_CURRENT_DESKTOP");
        unsetenv("DESKTOP_SESSION");
        std::filesystem::create_directories(Home());
    }

    ~TemporaryXdgHome() {
        for (const auto& [name, value] : saved_) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }

    TemporaryXdgHome(const TemporaryXdgHome&) = delete;
    TemporaryXdgHome& operator=(const TemporaryXdgHome&) = delete;

    std::string Root() const { return root_.Path(); }
    std::string Home() const { return root_.File("home"); }
    std::string DataHome() const { return root_.File("data"); }
    std::string ConfigHome() const { return root_.File("config"); }
    std::string StoreFile() const { return DataHome() + "/vorelzurivod/registry.reg"; }

    // An executable that stands for the program, so desktop tools that check
    // the Exec program find it.
    std::string MakeProgram(const std::string& relativePath, const std::string& script = "exit 0") const {
        std::string path = root_.File(relativePath);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << "#!/bin/sh\n" << script << "\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                               std::filesystem::perms::group_exec);
        return path;
    }

private:
    TemporaryFolder root_;
    std::map<std::string, std::optional<std::string>> saved_;
};

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}
