#pragma once
#include <string>

// Makes the desktop open .paa and .pac files with the program at the given
// path: under the user's XDG data folder (taken from the environment at each
// call) the MIME package, the icon at every size and a desktop entry; in the
// XDG config folder's mimeapps.list the program as the default for both
// types; then the desktop's caches are rebuilt. Throws std::runtime_error
// naming the file that cannot be written.
void WriteDesktopAssociation(const std::string& programPath);
