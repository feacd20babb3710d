#pragma once

// The main window's caption without a file, and the application title.
inline constexpr char BaseCaption[] = "Vorel RuvOruraz";
