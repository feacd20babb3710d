#include "shell/DesktopEntry.h"

#include "shell/FileTypeNames.h"

namespace {

// Inside double quotes the command line gives '"', '`', '$' and '\' a meaning
// unless escaped; '%' starts a field code everywhere.
std::string QuotedArgument(const std::string& argument) {
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    return quoted + "\"";
}

// A string value's own escapes, applied to the whole Exec value.
std::string StringValue(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
            case '\\': escaped += "\\\\"; break;
            case '\n': escaped += "\\n"; break;
            case '\r': escaped += "\\r"; break;
            case '\t': escaped += "\\t"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

std::string EntryText(const std::string& execLines) {
    return std::string(
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Version=1.0\n"
               "Name=Vorel RuvOruraz\n"
               "GenericName=Texture Viewer\n"
               "Comment=View PAA and PAC game textures\n") +
           execLines + "Icon=" + FileTypeNames::IconName +
           "\n"
           "Terminal=false\n"
           "Categories=Graphics;Viewer;\n"
           "MimeType=" +
           FileTypeNames::PaaMimeType + ";" + FileTypeNames::PacMimeType + ";\n";
}

}  // namespace

std::string ExecProgramField(const std::string& programPath) { return StringValue(QuotedArgument(programPath)); }

std::string UserDesktopEntry(const std::string& programPath) {
    return EntryText("Exec=" + ExecProgramField(programPath) + " %f\n");
}

std::string InstalledDesktopEntry() {
    const std::string program = FileTypeNames::InstalledProgram;
    return EntryText("TryExec=" + program + "\nExec=" + program + " %f\n");
}
