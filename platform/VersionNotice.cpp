#include "platform/VersionNotice.h"

#ifndef RUVO_VERSION
#define RUVO_VERSION "unknown"
#endif

std::string VersionNotice(const std::string& program) {
    return program + " " RUVO_VERSION
                     "\n"
                     "Copyright (C) 2026 the Vorel RuvOruraz developers\n"
                     "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
                     "This is free software: you are free to change and redistribute it.\n"
                     "There is NO WARRANTY, to the extent permitted by law.\n";
}
