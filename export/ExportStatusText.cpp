#include "export/ExportStatusText.h"

namespace {

std::string WriteOutcome(bool existedBefore, bool saved) {
    if (existedBefore) return saved ? "Overwrited as " : "Can`t open file ";
    return saved ? "Saved as " : "Can`t create file ";
}

}  // namespace

std::string TgaStatusPrefix(bool existedBefore, bool saved) { return "to TGA:" + WriteOutcome(existedBefore, saved); }

std::string PngStatusPrefix(bool existedBefore, bool saved) { return "to PNG:" + WriteOutcome(existedBefore, saved); }

std::string BmpStatusPrefix(bool existedBefore) { return existedBefore ? "to BMP:Overwrited as " : "to BMP:Saved as "; }

std::string PaaStatusPrefix(bool existedBefore, bool saved) { return "to PAA:" + WriteOutcome(existedBefore, saved); }
