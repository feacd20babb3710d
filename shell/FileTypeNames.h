#pragma once
#include "platform/TextureMimeTypes.h"

// Names under which the desktop knows the program and its two file types.
// The desktop entry, icon and MIME package carry one name so that a user's
// own copy (written by the association) overrides the installed one.
namespace FileTypeNames {

inline constexpr const char* FileTypeKey = "vorelzurivod";
inline constexpr const char* DesktopId = "vorel-ruvoruraz.desktop";
inline constexpr const char* IconName = "vorel-ruvoruraz";
inline constexpr const char* MimePackageFile = "vorel-ruvoruraz.xml";
inline constexpr const char* PaaMimeType = ::PaaMimeType;
inline constexpr const char* PacMimeType = ::PacMimeType;
inline constexpr const char* InstalledProgram = "ruvoruraz";
inline constexpr const char* InstalledConverter = "ruvoruraz-cli";
inline constexpr const char* ThumbnailerFile = "ruvoruraz.thumbnailer";

}  // namespace FileTypeNames
