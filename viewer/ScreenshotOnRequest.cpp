#include "viewer/ScreenshotOnRequest.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QKeySequence>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

// Runs the menu item of each key in turn, as pressing it would.
void PressMenuKeys(QWidget& window, const QKeySequence& keys) {
    const QList<QAction*> items = window.findChildren<QAction*>();
    for (int i = 0; i < keys.count(); ++i) {
        const QKeySequence key(keys[i]);
        for (QAction* item : items) {
            if (item->isEnabled() && item->shortcuts().contains(key)) {
                item->trigger();
                break;
            }
        }
    }
}

}  // namespace

void ScheduleScreenshotIfRequested(QWidget& window) {
    const QString path = qEnvironmentVariable("RUVO_SCREENSHOT");
    if (path.isEmpty()) return;
    const QKeySequence keys = QKeySequence::fromString(qEnvironmentVariable("RUVO_SCREENSHOT_KEYS"));
    // Once the window is on screen, so that a fit finds its final size.
    if (!keys.isEmpty()) QTimer::singleShot(300, &window, [&window, keys] { PressMenuKeys(window, keys); });
    bool valid = false;
    int delay = qEnvironmentVariableIntValue("RUVO_SCREENSHOT_DELAY_MS", &valid);
    if (!valid || delay < 0) delay = 1500;
    QTimer::singleShot(delay, &window, [&window, path] {
        // The screen's own pixels (frame included where a window manager
        // draws one), not a re-rendering of the widgets: the window and any
        // window of the program the keys opened beside it.
        QScreen* screen = window.screen();
        QRect frame = window.frameGeometry();
        for (QWidget* other : QApplication::topLevelWidgets())
            if (other->isVisible() && other->screen() == screen) frame |= other->frameGeometry();
        const QPixmap shot =
            screen ? screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()) : window.grab();
        if (!shot.save(path, "PNG")) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        QCoreApplication::exit(0);
    });
}
