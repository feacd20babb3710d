#include "viewer/PathParts.h"

#include <QFile>
#include <QString>

std::string FileNamePart(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOfPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "./";
    std::string folder = path.substr(0, slash);
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

bool HasTextureExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    const QString extension = QFile::decodeName(name.substr(dot).c_str()).toUpper();
    return extension == QLatin1String(".PAA") || extension == QLatin1String(".PAC");
}
