#pragma once
#include <QFont>

// The font the windows were laid out for: "MS Sans Serif" with a character
// height of 11 pixels; where that family is missing, the desktop's
// sans-serif face at the same height.
QFont FormFont();
