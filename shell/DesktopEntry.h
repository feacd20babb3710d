#pragma once
#include <string>

// The desktop entry that offers the program for .paa and .pac files.

// The program's path as one argument of an Exec key, written out as the
// entry's file holds it: quoted and escaped for the command line, then
// escaped again as a string value, with '%' doubled.
std::string ExecProgramField(const std::string& programPath);

// The entry written for the user by the association: Exec runs the program
// at its full path with the file to open.
std::string UserDesktopEntry(const std::string& programPath);

// The entry installed with the package: the program is found on PATH.
std::string InstalledDesktopEntry();
