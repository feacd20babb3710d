#pragma once
// The converter run inside the test's own process, its output captured.
#include <sstream>
#include <string>
#include <vector>

#include "export/cli/TextureConverter.h"

namespace export_test {

struct RunOutcome {
    int exitCode;
    std::string out;
    std::string err;
};

// `terminal`: whether stderr is taken for a terminal (the progress line).
inline RunOutcome RunInProcess(const std::vector<std::string>& args, bool terminal = false) {
    std::ostringstream out, err;
    const int code = RunConverter(args, out, err, terminal);
    return {code, out.str(), err.str()};
}

}  // namespace export_test
