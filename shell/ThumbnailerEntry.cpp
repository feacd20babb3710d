#include "shell/ThumbnailerEntry.h"

#include "shell/FileTypeNames.h"

std::string InstalledThumbnailerEntry() {
    const std::string program = FileTypeNames::InstalledConverter;
    return "[Thumbnailer Entry]\n"
           "TryExec=" +
           program + "\nExec=" + program + " thumbnail -s %s %i %o\nMimeType=" + FileTypeNames::PaaMimeType + ";" +
           FileTypeNames::PacMimeType + ";\n";
}
