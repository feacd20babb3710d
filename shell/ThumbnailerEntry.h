#pragma once
#include <string>

// The freedesktop thumbnailer entry installed with the package, read by file
// managers from share/thumbnailers/: for the two texture MIME types they run
// the converter found on PATH with %s (the size asked for), %i (the texture's
// path) and %o (the PNG to write) put in place.
std::string InstalledThumbnailerEntry();
