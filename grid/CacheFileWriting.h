#pragma once
#include <QByteArray>
#include <string>

// Puts `bytes` at `path` all at once, readable and writable by the owner
// only (0600): written to a temporary name in the same folder and renamed
// over the target, so a reader sees the old file or the whole new one. Not
// synced to the disk: a cache file lost in a crash is made again. On failure
// nothing is left behind and `reason` says why. Any thread may call it.
bool WriteCacheFile(const std::string& path, const QByteArray& bytes, std::string& reason);
