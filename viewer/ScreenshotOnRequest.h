#pragma once

class QWidget;

// For tools/screenshot-viewer.sh: when RUVO_SCREENSHOT names a PNG path, the
// on-screen pixels of the window (and of the program's other windows on show,
// such as Properties beside it: the rectangle around them all) are saved there
// once it has been shown for RUVO_SCREENSHOT_DELAY_MS milliseconds (default
// 1500), and the program ends.
// RUVO_SCREENSHOT_KEYS lists menu keys to press first, as a key sequence
// ("PgDown, C, F": the next level over the checkerboard, fitted); each runs
// the menu item whose shortcut it is. Without RUVO_SCREENSHOT nothing happens.
void ScheduleScreenshotIfRequested(QWidget& window);
