#pragma once

class QKeyEvent;

// Windows virtual-key codes of the keys the window tells apart by code.
namespace VirtualKey {
constexpr int NumpadPlus = 107;
constexpr int NumpadMinus = 109;
}  // namespace VirtualKey

// The virtual-key code of a key event for the keys above; 0 for any other key.
int VirtualKeyCode(const QKeyEvent& event);
