#pragma once
#include <string>

// A path as the converter's text output writes it: exactly as
// `LC_ALL=C.UTF-8 ls -b` prints the name, whatever the user's locale, so
// that each texture stays one line, the fields stay tab-separated, and no
// byte of a name reaches the terminal as a control. The backslash becomes
// \\, a space "\ ", the controls \a \b \t \n \v \f \r their letters, and
// every other byte that is not part of a printable character becomes \ooo
// (three octal digits): the other control bytes (below 0x20, 0x7F), bytes
// that are not valid UTF-8 (\377), and each byte of a valid character that
// the C library's C.UTF-8 locale does not call printable (C1 controls such
// as U+009B, U+2028, unassigned code points). Printable UTF-8 (é, 😀) stays
// as it is. Where the system has no C.UTF-8 locale, every byte from 0x80 up
// is escaped, as `ls -b` then prints them too. Output meant for programs,
// which must carry names exactly, does not use this.
std::string EscapedName(const std::string& path);
