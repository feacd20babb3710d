#include "viewer/ViewerUsage.h"

#include "platform/VersionNotice.h"

const char* ViewerUsage() {
    return "Usage: ruvoruraz [TEXTURE]\n"
           "       ruvoruraz --help | --version\n"
           "\n"
           "Shows PAA and PAC textures, the mip-mapped texture files of a game:\n"
           "the top level blended over white by its alpha, each mip level and\n"
           "colour channel, and the exact stored value of the texel under the\n"
           "pointer. The arrow keys and the mouse wheel step through every\n"
           "texture of the folder; Ctrl+T shows them as a grid of thumbnails.\n"
           "\n"
           "TEXTURE is opened at start, and its folder becomes the file list;\n"
           "without it the window opens empty (File > Open, or drop a file).\n"
           "\n"
           "  -h, --help     show this text and exit\n"
           "      --version  show the version and licence and exit\n"
           "\n"
           "The converter ruvoruraz-cli exports textures without a window.\n";
}

std::string InformationRequested(const std::vector<std::string>& arguments) {
    if (arguments.size() != 1) return "";
    if (arguments[0] == "--help" || arguments[0] == "-h") return ViewerUsage();
    if (arguments[0] == "--version") return VersionNotice("ruvoruraz");
    return "";
}
