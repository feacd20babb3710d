#pragma once

// The MIME types of the two texture files, as the desktop's MIME database,
// the image plugins and the thumbnail cache's keys name them.
inline constexpr const char* PaaMimeType = "image/x-paa";
inline constexpr const char* PacMimeType = "image/x-pac";
