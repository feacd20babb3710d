#include "tools/samples/SamplePictures.h"

#include "tools/samples/PictureMath.h"

namespace sample_pictures {
namespace {

void Put(BgraImage& image, int32_t x, int32_t y, int32_t r, int32_t g, int32_t b, int32_t a) {
    uint8_t* px = image.At(x, y);
    px[0] = static_cast<uint8_t>(Clamp255(b));
    px[1] = static_cast<uint8_t>(Clamp255(g));
    px[2] = static_cast<uint8_t>(Clamp255(r));
    px[3] = static_cast<uint8_t>(Clamp255(a));
}

// Offsets from the picture centre in half pixels, so the centre falls
// between pixels and the picture is symmetric; the edge midpoint is at `size`.
struct Polar {
    int64_t Dx, Dy, R;
    int32_t Angle;
};

Polar AtPixel(int32_t x, int32_t y, int32_t size) {
    Polar p;
    p.Dx = 2 * int64_t(x) + 1 - size;
    p.Dy = 2 * int64_t(y) + 1 - size;
    p.R = ISqrt(p.Dx * p.Dx + p.Dy * p.Dy);
    p.Angle = HueAngle(p.Dx, p.Dy);
    return p;
}

// 255 inside `inner`, 0 from `outer` on, linear between.
int32_t Falloff(int64_t r, int64_t inner, int64_t outer) {
    if (r <= inner) return 255;
    if (r >= outer) return 0;
    return static_cast<int32_t>(255 * (outer - r) / (outer - inner));
}

template <typename Shade>
BgraImage Paint(int32_t size, Shade shade) {
    BgraImage image(size, size);
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) shade(image, x, y);
    return image;
}

}  // namespace

BgraImage RingsPicture(int32_t size) {
    return Paint(size, [size](BgraImage& image, int32_t x, int32_t y) {
        const Polar p = AtPixel(x, y, size);
        const Rgb hue = Hue(p.Angle + static_cast<int32_t>(p.R));
        const int32_t value = 255 - Triangle(p.R, size / 6, 120);
        const int64_t core = size / 4;
        const int64_t white = p.R < core ? core - p.R : 0;  // 0..core toward the centre
        auto channel = [&](int32_t c) { return Mix(c * value / 255, 255, white, core); };
        Put(image, x, y, channel(hue.R), channel(hue.G), channel(hue.B), Falloff(p.R, size * 7 / 10, size));
    });
}

BgraImage CheckerPicture(int32_t size) {
    const int32_t cell = size / 8;
    return Paint(size, [size, cell](BgraImage& image, int32_t x, int32_t y) {
        if (((x / cell) + (y / cell)) % 2 == 0) {
            Put(image, x, y, Mix(30, 20, x, size), Mix(60, 200, x, size), Mix(200, 190, x, size), 255);
        } else {
            Put(image, x, y, Mix(250, 200, y, size), Mix(150, 30, y, size), Mix(30, 90, y, size), 255);
        }
    });
}

BgraImage FlowerCutoutPicture(int32_t size) {
    return Paint(size, [size](BgraImage& image, int32_t x, int32_t y) {
        const Polar p = AtPixel(x, y, size);
        // Six petals: Triangle is 0 on a petal's axis and 256 between petals.
        const int32_t between = Triangle(p.Angle, 256, 256);
        const int64_t boundary = size * 55 / 100 + int64_t(size) * 40 / 100 * (256 - between) / 256;
        const bool inside = p.R < boundary && p.R > size * 14 / 100;
        if (!inside) {
            Put(image, x, y, 0, 0, 0, 0);
            return;
        }
        const int32_t vein = 40 - Triangle(p.Angle, 256, 40) * 2;  // brighter along each axis
        Put(image, x, y, Mix(255, 215, p.R, boundary), Mix(225, 40, p.R, boundary) + vein,
            Mix(60, 70, p.R, boundary) + vein / 2, 255);
    });
}

BgraImage StainedGlassPicture(int32_t size) {
    const int32_t tile = size / 8;
    return Paint(size, [tile](BgraImage& image, int32_t x, int32_t y) {
        const int32_t tx = x / tile, ty = y / tile;
        const int32_t ix = x % tile, iy = y % tile;
        if (ix < 2 || iy < 2) {
            Put(image, x, y, 40, 36, 32, 255);  // lead between the panes
            return;
        }
        if ((tx + 2 * ty) % 5 == 1) {
            const int32_t cx = 2 * ix - tile - 1, cy = 2 * iy - tile - 1;  // half pixels from the pane centre
            if (cx * cx + cy * cy < tile * tile / 3) {
                Put(image, x, y, 255, 0, 255, 0);  // a hole: the magenta key
                return;
            }
        }
        const Rgb hue = Hue(((tx * 3 + ty * 5) % 12) * 128);
        const int32_t shade = 255 - 35 * ((ix + iy) * 4 / (2 * tile));  // four diagonal bands
        auto pastel = [shade](int32_t c) { return (c * 3 + 255) / 4 * shade / 255; };
        Put(image, x, y, pastel(hue.R), pastel(hue.G), pastel(hue.B), 255);
    });
}

BgraImage GreyGlowPicture(int32_t size) {
    return Paint(size, [size](BgraImage& image, int32_t x, int32_t y) {
        const Polar p = AtPixel(x, y, size);
        const int32_t base = Mix(255, 70, p.R, size);
        const int32_t ripple = Triangle(p.R + Triangle(p.Angle, 192, 12), size / 5, 70);
        const int32_t grey = base - ripple;
        Put(image, x, y, grey, grey, grey, Falloff(p.R, size / 3, size));
    });
}

BgraImage PunchedStripesPicture(int32_t size) {
    const int32_t spacing = size / 4;
    return Paint(size, [size, spacing](BgraImage& image, int32_t x, int32_t y) {
        const Rgb hue = Hue((x + y) * 1536 * 2 / (2 * size));
        const int32_t light = 255 - Triangle(x - y, 24, 70);
        const int32_t cx = 2 * (x % spacing) - spacing + 1, cy = 2 * (y % spacing) - spacing + 1;
        const bool hole = cx * cx + cy * cy < spacing * spacing / 4;
        Put(image, x, y, hue.R * light / 255, hue.G * light / 255, hue.B * light / 255, hole ? 0 : 255);
    });
}

BgraImage ColourFieldPicture(int32_t size) {
    return Paint(size, [size](BgraImage& image, int32_t x, int32_t y) {
        const Polar p = AtPixel(x, y, size);
        const int32_t last = size - 1;
        Put(image, x, y, Mix(0, 255, x, last), Mix(0, 255, y, last), Mix(255, 0, x + y, 2 * last),
            Falloff(p.R, size * 3 / 4, size * 2));
    });
}

BgraImage SpiralPicture(int32_t size) {
    return Paint(size, [size](BgraImage& image, int32_t x, int32_t y) {
        const Polar p = AtPixel(x, y, size);
        const int64_t twist = p.Angle + p.R * 1536 / size;  // one extra turn from centre to edge
        const int32_t arm = Triangle(twist, 512, 255);      // three arms
        const Rgb hue = Hue(p.Angle + static_cast<int32_t>(p.R * 768 / size));
        const int32_t light = 90 + arm * 165 / 255;
        Put(image, x, y, hue.R * light / 255, hue.G * light / 255, hue.B * light / 255,
            Falloff(p.R, size * 8 / 10, size));
    });
}

}  // namespace sample_pictures
