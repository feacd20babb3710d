#pragma once
#include <string>
#include <vector>

// The lines of a text: split at each '\n', a '\r' at the end of a line
// dropped (so CRLF files read alike), no empty line after a final '\n'.
std::vector<std::string> SplitLines(const std::string& text);
