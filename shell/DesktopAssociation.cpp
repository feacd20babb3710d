#include "shell/DesktopAssociation.h"

#include "platform/WholeFiles.h"
#include "shell/DesktopDatabases.h"
#include "shell/DesktopEntry.h"
#include "shell/FileTypeNames.h"
#include "shell/MimeAppsList.h"
#include "shell/MimePackage.h"
#include "shell/ProgramIcon.h"

#include <QFile>
#include <QStandardPaths>

namespace {

std::string Location(QStandardPaths::StandardLocation location) {
    return QFile::encodeName(QStandardPaths::writableLocation(location)).toStdString();
}

}  // namespace

void WriteDesktopAssociation(const std::string& programPath) {
    const std::string dataHome = Location(QStandardPaths::GenericDataLocation);
    const std::string configHome = Location(QStandardPaths::GenericConfigLocation);
    const std::string iconFile = std::string(FileTypeNames::IconName) + ".png";

    WriteWholeFileAtomically(dataHome + "/mime/packages/" + FileTypeNames::MimePackageFile, MimePackageXml());
    for (int size : ProgramIconSizes()) {
        const std::string sizeFolder = std::to_string(size) + "x" + std::to_string(size);
        const QByteArray png = ProgramIconPng(size);
        WriteWholeFileAtomically(dataHome + "/icons/hicolor/" + sizeFolder + "/apps/" + iconFile, png.toStdString());
    }
    WriteWholeFileAtomically(dataHome + "/applications/" + FileTypeNames::DesktopId, UserDesktopEntry(programPath));

    const std::string mimeApps = configHome + "/mimeapps.list";
    WriteWholeFileAtomically(mimeApps, WithDefaultApplication(ReadWholeFile(mimeApps).value_or(""),
                                                              {FileTypeNames::PaaMimeType, FileTypeNames::PacMimeType},
                                                              FileTypeNames::DesktopId));
    RefreshDesktopDatabases(dataHome);
}
