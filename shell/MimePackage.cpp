#include "shell/MimePackage.h"

#include "shell/FileTypeNames.h"

namespace {

std::string MimeType(const std::string& type, const std::string& comment, const std::string& glob) {
    return "  <mime-type type=\"" + type +
           "\">\n"
           "    <comment>" +
           comment +
           "</comment>\n"
           "    <icon name=\"" +
           FileTypeNames::IconName +
           "\"/>\n"
           "    <generic-icon name=\"image-x-generic\"/>\n"
           "    <glob pattern=\"" +
           glob +
           "\"/>\n"
           "  </mime-type>\n";
}

}  // namespace

std::string MimePackageXml() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n" +
           MimeType(FileTypeNames::PaaMimeType, "PAA texture", "*.paa") +
           MimeType(FileTypeNames::PacMimeType, "PAC texture", "*.pac") + "</mime-info>\n";
}
