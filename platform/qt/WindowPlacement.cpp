#include "platform/qt/WindowPlacement.h"

#include <QRect>
#include <QScreen>
#include <QWidget>

void CentreOnScreen(QWidget& window) {
    QScreen* desktop = window.screen();
    if (!desktop) return;
    // The frame is the window manager's; before it is known both sizes agree.
    const QSize frameExtra = window.frameGeometry().size() - window.geometry().size();
    QRect frame(QPoint(0, 0), window.size() + frameExtra);
    frame.moveCenter(desktop->availableGeometry().center());
    window.move(frame.topLeft());
}
