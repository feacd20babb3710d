#pragma once
#include <string>

// Entry names as paths. A name is stored with '\' between folders; written
// as a path it takes '/'. Names match without regard to ASCII letter case
// and with either separator, as the game matches them.

// The name with '/' for every '\'.
std::string InnerPathOf(const std::string& name);

// What two names that match have in common: '/' for '\', ASCII letters in
// lower case.
std::string EntryKey(const std::string& name);

// True when the name, written below a folder, would land outside it: a
// leading '/' or '\', a ".." folder anywhere, or a drive such as "C:" at
// its start. Such a name is never written.
bool ClimbsOut(const std::string& name);
