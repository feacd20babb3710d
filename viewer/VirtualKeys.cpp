#include "viewer/VirtualKeys.h"

#include <QKeyEvent>

int VirtualKeyCode(const QKeyEvent& event) {
    if (!event.modifiers().testFlag(Qt::KeypadModifier)) return 0;
    switch (event.key()) {
        case Qt::Key_Plus: return VirtualKey::NumpadPlus;
        case Qt::Key_Minus: return VirtualKey::NumpadMinus;
        default: return 0;
    }
}
