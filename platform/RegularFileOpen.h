#pragma once
// Opening a file by name for reading without ever waiting on it: a FIFO, a
// device or a socket at the path is refused before anything is read from
// it (an open of a FIFO would wait for a writer, a read of a device for
// ever). Every open of a file named by the user goes through here.
#include <string>

// Why OpenRegularFile gave no descriptor.
enum class FileRefusal {
    None,
    Missing,     // nothing at the path (or a component is no folder)
    Folder,      // a folder
    NotRegular,  // a FIFO, device or socket
    Failed,      // the system refused the open or the stat (errno is kept)
};

// The words every layer reports a non-regular file with.
constexpr const char* NotRegularFileText = "not a regular file";

// Opens the regular file at `path` (links followed) with `accessFlags`
// (O_RDONLY, O_WRONLY or O_RDWR), close-on-exec and without making a
// terminal the controlling one. The open itself never blocks (it is made
// with O_NONBLOCK, and the descriptor's own fstat decides, so a FIFO swapped
// in after a check is still refused); the descriptor returned blocks as
// usual. -1 with `refusal` set when there is none; errno is the system's
// for Failed.
int OpenRegularFile(const std::string& path, int accessFlags, FileRefusal& refusal);
