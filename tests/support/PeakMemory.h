#pragma once
// How much a piece of work raises a process's peak resident memory, measured
// in a child process of its own so that nothing the test did before counts
// and a runaway allocation cannot take the test runner with it.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <functional>

inline int64_t PeakResidentKib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The growth of the peak resident set, in KiB, while `work` runs in a forked
// child; -1 when the child did not finish normally. ThreadSanitizer cannot
// start threads in a child forked from a process that has some, and its
// memory is not the program's: under it nothing is run or measured (0).
inline int64_t PeakGrowthKib(const std::function<void()>& work) {
#if defined(__SANITIZE_THREAD__)
    (void)work;
    return 0;
#else
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const int64_t before = PeakResidentKib();
        work();
        const int64_t growth = PeakResidentKib() - before;
        const bool written = write(pipeEnds[1], &growth, sizeof growth) == ssize_t(sizeof growth);
        _exit(written ? 0 : 1);
    }
    close(pipeEnds[1]);
    int64_t growth = -1;
    if (child < 0 || read(pipeEnds[0], &growth, sizeof growth) != ssize_t(sizeof growth)) growth = -1;
    close(pipeEnds[0]);
    int status = 0;
    if (child > 0) waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? growth : -1;
#endif
}
