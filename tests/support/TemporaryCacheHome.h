#pragma once
// XDG_CACHE_HOME pointed into a fresh temporary folder for one test, so the
// shared thumbnail cache of the machine is never read or written.
#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/TemporaryFolder.h"

class TemporaryCacheHome {
public:
    TemporaryCacheHome() {
        if (const char* value = std::getenv("XDG_CACHE_HOME")) saved_ = value;
        setenv("XDG_CACHE_HOME", Path().c_str(), 1);
    }
    ~TemporaryCacheHome() {
        if (saved_) setenv("XDG_CACHE_HOME", saved_->c_str(), 1);
        else unsetenv("XDG_CACHE_HOME");
    }
    TemporaryCacheHome(const TemporaryCacheHome&) = delete;
    TemporaryCacheHome& operator=(const TemporaryCacheHome&) = delete;

    // $XDG_CACHE_HOME (not created: the cache makes it).
    std::string Path() const { return root_.File("cache"); }
    std::string Thumbnails() const { return Path() + "/thumbnails"; }

private:
    TemporaryFolder root_;
    std::optional<std::string> saved_;
};
