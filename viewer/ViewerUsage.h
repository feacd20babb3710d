#pragma once
// The viewer's answers to --help and --version, printed before any window
// exists (help2man makes the manual page from them, without a display).
#include <string>
#include <vector>

// What `ruvoruraz --help` prints.
const char* ViewerUsage();

// The text to print and exit with for arguments that ask for help or the
// version (exactly "--help", "-h" or "--version", alone); empty for any other
// arguments, which the window takes as a texture to open.
std::string InformationRequested(const std::vector<std::string>& arguments);
