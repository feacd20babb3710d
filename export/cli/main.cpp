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
    const std::vector<std::string> args(argv + 1, argv + argc);
    return RunConverter(args, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
}
