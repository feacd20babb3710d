#pragma once
#include <optional>
#include <string>

#include "platform/RegularFileOpen.h"

// Reading and replacing whole files. Paths are in the file system's encoding.

// Nothing when no file is at the path; throws std::runtime_error naming the
// file when something is there but cannot be read (a folder, no rights).
std::optional<std::string> ReadWholeFile(const std::string& path);

// As ReadWholeFile, without throwing: nothing with `refusal` set (Failed for
// a failed read too) when the file's bytes cannot be had.
std::optional<std::string> ReadWholeFile(const std::string& path, FileRefusal& refusal);

// Creates the missing folders above the file, then replaces it atomically
// (AtomicFileWriter), so that readers see either the old or the new content.
// A symbolic link is followed and the file it names replaced, so a settings
// file kept elsewhere and linked into place stays where it is. A file whose
// mode bits forbid writing is refused, also for root. Throws
// std::runtime_error naming the file on failure.
void WriteWholeFileAtomically(const std::string& path, const std::string& bytes);
