#include "export/ExportPath.h"

std::string ExportPathFor(const std::string& fileName, const std::string& ext) {
    const size_t slash = fileName.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = fileName.rfind('.');
    const size_t stemEnd = dot != std::string::npos && dot >= nameStart ? dot : fileName.size();
    return fileName.substr(0, stemEnd) + ext;
}
