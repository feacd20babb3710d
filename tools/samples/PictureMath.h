#pragma once
#include <cstdint>

namespace sample_pictures {

// Integer helpers for the procedural pictures. Everything stays in integer
// arithmetic so the committed sample files come out byte-identical on any
// compiler and C library.

// Largest r with r * r <= v.
int64_t ISqrt(int64_t v);

// Angle of (x, y) as hue steps 0..1535 (a full turn), measured with the
// "diamond" angle: not uniform in degrees, but monotonic and seamless.
int32_t HueAngle(int64_t x, int64_t y);

struct Rgb {
    int32_t R, G, B;
};

// Fully saturated colour for hue 0..1535 (red, yellow, green, cyan, blue, magenta).
Rgb Hue(int32_t hue);

// Triangle wave of period `period`: 0 at multiples of it, `amplitude` halfway.
int32_t Triangle(int64_t t, int64_t period, int32_t amplitude);

int32_t Clamp255(int64_t v);

// a + (b - a) * t / scale, rounded toward zero.
int32_t Mix(int32_t a, int32_t b, int64_t t, int64_t scale);

}  // namespace sample_pictures
