#include "tools/samples/PictureMath.h"

namespace sample_pictures {

int64_t ISqrt(int64_t v) {
    if (v <= 0) return 0;
    int64_t r = 0;
    int64_t bit = int64_t(1) << 62;
    while (bit > v) bit >>= 2;
    while (bit != 0) {
        if (v >= r + bit) {
            v -= r + bit;
            r = (r >> 1) + bit;
        } else {
            r >>= 1;
        }
        bit >>= 2;
    }
    return r;
}

int32_t HueAngle(int64_t x, int64_t y) {
    if (x == 0 && y == 0) return 0;
    constexpr int64_t Quarter = 384;  // 1536 steps per turn
    int64_t a;
    if (y >= 0) a = x >= 0 ? Quarter * y / (x + y) : Quarter + Quarter * -x / (-x + y);
    else a = x < 0 ? 2 * Quarter + Quarter * -y / (-x - y) : 3 * Quarter + Quarter * x / (x - y);
    return static_cast<int32_t>(a % (4 * Quarter));
}

Rgb Hue(int32_t hue) {
    hue = ((hue % 1536) + 1536) % 1536;
    const int32_t sector = hue / 256;
    const int32_t f = hue % 256;
    switch (sector) {
        case 0: return {255, f, 0};
        case 1: return {255 - f, 255, 0};
        case 2: return {0, 255, f};
        case 3: return {0, 255 - f, 255};
        case 4: return {f, 0, 255};
        default: return {255, 0, 255 - f};
    }
}

int32_t Triangle(int64_t t, int64_t period, int32_t amplitude) {
    int64_t phase = ((t % period) + period) % period;
    if (phase > period / 2) phase = period - phase;
    return static_cast<int32_t>(2 * amplitude * phase / period);
}

int32_t Clamp255(int64_t v) { return static_cast<int32_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

int32_t Mix(int32_t a, int32_t b, int64_t t, int64_t scale) {
    return static_cast<int32_t>(a + (int64_t(b) - a) * t / scale);
}

}  // namespace sample_pictures
