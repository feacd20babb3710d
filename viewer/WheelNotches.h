#pragma once

// Turns wheel deltas (1/8 degree units, 120 per notch, finer on
// high-resolution wheels) into whole notches. A turn in the other direction
// drops the part-notch gathered so far.
class WheelNotches {
public:
    // Adds a vertical delta; returns the whole notches it completes:
    // positive for turns away from the user (up), negative towards the user.
    int Add(int angleDeltaY);

private:
    int gathered_ = 0;
};
