#pragma once
// Runs a program as a child process, without a shell, with its stdout and
// stderr caught in files of a scratch folder.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/export/fixtures/FileContents.h"
#include "tests/support/TemporaryFolder.h"

namespace export_test {

struct ChildOutcome {
    int exitCode = -1;  // 128 + the signal when one ended it
    std::string out;
    std::string err;
};

inline ChildOutcome RunChild(std::vector<std::string> argv) {
    const TemporaryFolder streams;
    const std::string outPath = streams.File("stdout"), errPath = streams.File("stderr");
    std::vector<char*> pointers;
    for (std::string& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(100);
        ::execv(pointers[0], pointers.data());
        ::_exit(101);
    }
    ChildOutcome outcome;
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return outcome;
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    const Bytes out = ReadBytes(outPath), err = ReadBytes(errPath);
    outcome.out.assign(out.begin(), out.end());
    outcome.err.assign(err.begin(), err.end());
    return outcome;
}

}  // namespace export_test
