#include "viewer/VirtualKeys.h"

#include <QKeyEvent>

int VirtualKeyCode(const QKeyEvent& event) {
    const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
    switch (event.key()) {
        case Qt::Key_Plus: return keypad ? VirtualKey::NumpadPlus : VirtualKey::MainPlus;
        case Qt::Key_Minus: return keypad ? VirtualKey::NumpadMinus : VirtualKey::MainMinus;
        case Qt::Key_Equal: return keypad ? 0 : VirtualKey::MainPlus;
        default: return 0;
    }
}
