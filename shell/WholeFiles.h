#pragma once
#include <optional>
#include <string>

// Reading and replacing whole files. Paths are in the file system's encoding.

// Nothing when the file does not exist; throws std::runtime_error naming the
// file when it exists but cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Creates the missing folders above the file, writes a temporary file beside
// it and renames it over the old one, so that readers see either the old or
// the new content. A symbolic link is written through to its file; a file
// whose mode bits forbid writing is refused, also for root. Throws
// std::runtime_error naming the file on failure.
void WriteWholeFileAtomically(const std::string& path, const std::string& bytes);
