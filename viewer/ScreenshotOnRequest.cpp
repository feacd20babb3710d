#include "viewer/ScreenshotOnRequest.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdio>

void ScheduleScreenshotIfRequested(QWidget& window) {
    const QString path = qEnvironmentVariable("RUVO_SCREENSHOT");
    if (path.isEmpty()) return;
    bool valid = false;
    int delay = qEnvironmentVariableIntValue("RUVO_SCREENSHOT_DELAY_MS", &valid);
    if (!valid || delay < 0) delay = 1500;
    QTimer::singleShot(delay, &window, [&window, path] {
        // The screen's own pixels (frame included where a window manager
        // draws one), not a re-rendering of the widgets.
        QScreen* screen = window.screen();
        const QRect frame = window.frameGeometry();
        const QPixmap shot =
            screen ? screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()) : window.grab();
        if (!shot.save(path, "PNG")) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        QCoreApplication::exit(0);
    });
}
