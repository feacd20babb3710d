#pragma once
#include <ostream>

#include "export/cli/ConverterOptions.h"

// ruvoruraz-cli extract: the texture entries (with --all every entry) of
// each archive in options.Paths written, expanded, as files below --out, or
// without it below the archive's own folder beside it (ArchiveFolderFor),
// their inner folders made as needed; "ARCHIVE.pbo/NAME" writes that one
// entry there under its file name. Each file goes through the atomic
// writer: it appears whole or not at all, and an existing one is replaced
// only with -y ("OUT: exists (use -y to replace)"), never the archive
// itself. The path of each file written is printed. A name that would leave
// the folder ("..", a leading '/' or '\', a drive), a later entry with an
// earlier one's name and an entry that cannot be read are each refused with
// a line on err and nothing written for them; an archive whose header cannot
// be read writes nothing. The rest goes on. Returns the exit status
// (ConverterExit).
int RunArchiveExtraction(const ConverterOptions& options, std::ostream& out, std::ostream& err);
