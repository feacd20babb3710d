#pragma once
#include <string>

// A path as the converter's text output writes it: control characters and
// the backslash escaped as `ls -b` writes them (\n, \t, \r, \a, \b, \f, \v,
// \\, and \ooo in octal for the other control bytes), so that each texture
// stays one line and the fields stay tab-separated. Every other byte (a
// blank, UTF-8) stays as it is. Output meant for programs, which must carry
// names exactly, does not use this.
std::string EscapedName(const std::string& path);
