#pragma once
#include <string>

// The registry values that make the shell open .paa and .pac files with the
// program and show its icon for them.

// "<path>" "%1"
std::string OpenCommandFor(const std::string& programPath);

// <path>, 0 (the first icon of the program file)
std::string DefaultIconFor(const std::string& programPath);

// The ten steps under HKEY_CLASSES_ROOT, in order, each key opened and closed
// by itself. A key that cannot be written throws std::runtime_error; the
// steps before it stay written and the rest are skipped.
void WriteRegistryAssociation(const std::string& programPath);
