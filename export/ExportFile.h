#pragma once
// How the export layer reports failure: every writer returns a WriteResult
// whose Reason is a few words ("Read-only file", or the system's text for
// errno) and leaves the target as it was. SaveBmp alone throws
// std::runtime_error ("Cannot create file ...") for the viewer's exception
// box. PictureOfLevel gives a null image, which the writers refuse.
#include <string>

#include "platform/AtomicFileWriter.h"

// Opens file for an export written at path. An export replaces the name it
// was given: a symbolic link there is replaced as a link, never written
// through. It never writes over a texture by any route: a path whose
// extension is .paa or .pac (in any letter case) is refused, whatever is
// there, and so is the texture being exported (texturePath) by any name.
WriteResult OpenExportFile(AtomicFileWriter& file, const std::string& path, const std::string& texturePath);
