#include "export/ExportPath.h"

#include "platform/PathParts.h"

std::string ExportPathFor(const std::string& fileName, const std::string& ext) {
    return fileName.substr(0, fileName.size() - ExtensionPart(fileName).size()) + ext;
}
