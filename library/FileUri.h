#pragma once
#include <string>

// The names the freedesktop thumbnail cache knows a file by. Plain C++.

// `path` made absolute (from the current folder) and lexically normal: no
// "." or ".." parts and no doubled '/'. Links are not resolved, as a file
// manager names a file by the path it shows.
std::string AbsoluteNormalPath(const std::string& path);

// The file's URI: "file://" + the absolute path with every byte escaped as
// %XX (upper-case hex) except the letters, digits, '/' and "!$&'()*+,-.:=@_~".
// This is the escaping GLib's g_filename_to_uri applies, so the names agree
// with those that GNOME-based file managers hash.
std::string FileUriOfPath(const std::string& absolutePath);
