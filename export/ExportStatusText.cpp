#include "export/ExportStatusText.h"

std::string TgaStatusPrefix(bool existedBefore, bool saved) {
    if (existedBefore) return saved ? "to TGA:Overwrited as " : "to TGA:Can`t open file ";
    return saved ? "to TGA:Saved as " : "to TGA:Can`t create file ";
}

std::string BmpStatusPrefix(bool existedBefore) { return existedBefore ? "to BMP:Overwrited as " : "to BMP:Saved as "; }
