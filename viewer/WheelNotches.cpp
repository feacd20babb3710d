#include "viewer/WheelNotches.h"

namespace {
constexpr int DeltaPerNotch = 120;
}

int WheelNotches::Add(int angleDeltaY) {
    if ((angleDeltaY > 0 && gathered_ < 0) || (angleDeltaY < 0 && gathered_ > 0)) gathered_ = 0;
    gathered_ += angleDeltaY;
    const int notches = gathered_ / DeltaPerNotch;
    gathered_ -= notches * DeltaPerNotch;
    return notches;
}
