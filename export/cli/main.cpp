#include <malloc.h>
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "export/cli/TextureConverter.h"

int main(int argc, char** argv) {
    // A file-size limit then fails the write (EFBIG), which is reported and
    // leaves the old file in place, instead of killing the run midway.
    std::signal(SIGXFSZ, SIG_IGN);
    // The buffers one texture frees (its bands, its file's write buffer)
    // serve the next instead of going back to the system and faulting in
    // afresh: only allocations of 32 MiB and more (a decoded LZSS level)
    // are mapped of their own, and the heap is trimmed past 64 MiB.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    const std::vector<std::string> args(argv + 1, argv + argc);
    return RunConverter(args, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
}
