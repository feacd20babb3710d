#pragma once
#include <string>

// Rebuilds the caches through which desktops find MIME types and the
// applications for them, for the user's data folder. Each tool runs only when
// it is installed; a tool that fails leaves the files it reads in place, so
// its exit status is not reported.
void RefreshDesktopDatabases(const std::string& dataHome);
