#pragma once
// A command run to its end as a child process, its standard output dropped:
// the benchmarks' inputs made by ImageMagick, and whole commands timed.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

// The command's exit status; -1 when it could not be run or did not exit.
inline int RunCommand(const std::vector<std::string>& args) {
    std::vector<std::string> argv = args;
    std::vector<char*> pointers;
    for (std::string& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        if (!std::freopen("/dev/null", "w", stdout)) ::_exit(100);
        ::execvp(pointers[0], pointers.data());
        ::_exit(101);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}
