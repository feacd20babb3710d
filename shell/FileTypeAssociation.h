#pragma once
// How the shell reports failure: std::runtime_error whose text names the
// registry key or the file that could not be read or written; what was
// written before stays. A missing file reads as nothing, not as a failure,
// and a desktop tool that fails to rebuild its cache is not reported.
#include <string>

// The File menu's "Associate": registers the program at programPath (the
// running executable) as the opener of .paa and .pac files, first in the
// registry store, then for the desktop. Running it again leaves the same
// state, or names the new path when the program has moved. Throws
// std::runtime_error when a key or file cannot be written; whatever was
// written before stays.
void AssociateFileTypes(const std::string& programPath);
