#pragma once

class QWidget;

// For tools/screenshot-viewer.sh: when RUVO_SCREENSHOT names a PNG path, the
// window's on-screen pixels are saved there once it has been shown for
// RUVO_SCREENSHOT_DELAY_MS milliseconds (default 1500), and the program ends.
// Without the variable nothing happens.
void ScheduleScreenshotIfRequested(QWidget& window);
