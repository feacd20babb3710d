#pragma once
// For its lifetime, a step that would wait for ever (an open of a FIFO
// without a writer) ends the test process with SIGALRM instead of holding
// the run: the test fails, however long its steps may fairly take below the
// limit. Not a measure of speed.
#include <unistd.h>

class HangGuard {
public:
    explicit HangGuard(unsigned seconds = 120) { ::alarm(seconds); }
    ~HangGuard() { ::alarm(0); }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;
};
