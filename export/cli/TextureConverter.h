#pragma once
// How the converter reports failure: one line per texture on err
// ("PATH: cannot open", "PATH: cannot create OUT: Read-only file"), the run
// going on with the next; a usage error is one line and the usage text. The
// exit status sums it up (ConverterExit). Exceptions are not caught.
#include <ostream>
#include <string>
#include <vector>

namespace ConverterExit {
constexpr int Success = 0;
constexpr int SomeFailed = 1;
constexpr int BadUsage = 2;
}  // namespace ConverterExit

// Runs ruvoruraz-cli on the arguments after the program name. Results go to
// out, failures and usage errors to err; the progress count appears on err
// only when errIsTerminal and there are more than ten textures.
int RunConverter(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool errIsTerminal);
