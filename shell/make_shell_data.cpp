// Writes the files the package installs under share/: the desktop entry, the
// MIME package, the icon at every size and the thumbnailer entry, laid out as
// under the prefix.
#include "platform/WholeFiles.h"
#include "shell/DesktopEntry.h"
#include "shell/FileTypeNames.h"
#include "shell/MimePackage.h"
#include "shell/ProgramIcon.h"
#include "shell/ThumbnailerEntry.h"

#include <exception>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_shell_data <share folder>\n";
        return 2;
    }
    const std::string share = argv[1];
    try {
        WriteWholeFileAtomically(share + "/applications/" + FileTypeNames::DesktopId, InstalledDesktopEntry());
        WriteWholeFileAtomically(share + "/mime/packages/" + FileTypeNames::MimePackageFile, MimePackageXml());
        for (int size : ProgramIconSizes()) {
            const std::string sizeFolder = std::to_string(size) + "x" + std::to_string(size);
            WriteWholeFileAtomically(
                share + "/icons/hicolor/" + sizeFolder + "/apps/" + FileTypeNames::IconName + ".png",
                ProgramIconPng(size).toStdString());
        }
        WriteWholeFileAtomically(share + "/thumbnailers/" + FileTypeNames::ThumbnailerFile,
                                 InstalledThumbnailerEntry());
    } catch (const std::exception& failure) {
        std::cerr << failure.what() << "\n";
        return 1;
    }
    return 0;
}
