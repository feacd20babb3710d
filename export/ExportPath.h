#pragma once
#include <string>

// The path of an export file: fileName with the extension of its last path
// component (from the last '.' to the end) replaced by ext. A name without a
// dot gets ext appended; a dot in a folder name is never taken.
std::string ExportPathFor(const std::string& fileName, const std::string& ext);
