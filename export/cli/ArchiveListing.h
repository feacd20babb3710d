#pragma once
#include <ostream>

#include "export/cli/ConverterOptions.h"

// ruvoruraz-cli list: the entries of each archive named in options.Paths,
// from its header and the first bytes of each texture (its header and
// level records), nothing else read. A line per texture entry (.paa or
// .pac by name), fields separated by tabs: the entry's name with '/',
// pixel format, top-level WIDTHxHEIGHT, number of levels, bytes stored in
// the archive, and "lzss" when the entry is compressed. With --all every
// other entry follows its line of "-" fields. With several archives each
// block is headed "ARCHIVE:" and blocks are parted by a blank line, as ls
// does with folders. With --json one object per archive and line (see
// ArchiveListJson.h). With --verify the trailer's SHA-1 is checked: a bad
// one is a failure. Each entry that cannot be read (and each later entry
// with an earlier one's name) is a line on err, "ARCHIVE/NAME: reason", an
// archive that cannot be read "ARCHIVE: reason"; the rest goes on. Returns
// the exit status (ConverterExit).
int RunArchiveListing(const ConverterOptions& options, std::ostream& out, std::ostream& err);
