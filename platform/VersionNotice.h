#pragma once
// What `--version` prints for each program: its name and version, and the
// licence every part of it is under, in the words GNU programs use (so that
// help2man and readers of packages find it where they look).
#include <string>

// "PROGRAM VERSION\n", the copyright line, the licence and the warranty note,
// each line ending in '\n'.
std::string VersionNotice(const std::string& program);
