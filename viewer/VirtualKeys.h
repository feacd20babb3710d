#pragma once

class QKeyEvent;

// Windows virtual-key codes of the keys the window tells apart by code.
namespace VirtualKey {
constexpr int NumpadPlus = 107;
constexpr int NumpadMinus = 109;
constexpr int MainPlus = 187;   // the "=/+" key of the main keyboard
constexpr int MainMinus = 189;  // the "-" key of the main keyboard
}  // namespace VirtualKey

// The virtual-key code of a key event for the keys above; 0 for any other key.
int VirtualKeyCode(const QKeyEvent& event);
