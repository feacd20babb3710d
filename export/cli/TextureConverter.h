#pragma once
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
