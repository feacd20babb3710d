#pragma once
#include <cstdint>
#include <ostream>
#include <string>

// ruvoruraz-cli thumbnail: a PNG of at most size x size pixels (alpha kept)
// made from the one level of the texture at input that ThumbnailLevel
// chooses, written at output through a temporary that takes its place only
// when complete. Reads nothing but input and never creates a file there;
// writes nothing at all on failure (an existing output stays as it was) and
// never writes a .paa or .pac name or the texture itself. Prints nothing on
// success; a failure is one line on err ("INPUT: reason"). Returns the exit
// status (ConverterExit).
int RunThumbnail(const std::string& input, const std::string& output, int32_t size, std::ostream& err);
