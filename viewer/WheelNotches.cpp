#include "viewer/WheelNotches.h"

namespace {
constexpr int DeltaPerNotch = 120;
}

int WheelNotches::Add(int angleDeltaY) {
    if ((angleDeltaY > 0 && Gathered < 0) || (angleDeltaY < 0 && Gathered > 0)) Gathered = 0;
    Gathered += angleDeltaY;
    const int notches = Gathered / DeltaPerNotch;
    Gathered -= notches * DeltaPerNotch;
    return notches;
}
