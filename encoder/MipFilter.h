#pragma once
// The filters a mip level or a resized picture is made with. Each is a
// kernel over distances in target pixels, stretched by the scale when the
// picture shrinks; weights are normalised to sum 1 for every target pixel.
#include <cstdint>

enum class MipFilter : uint8_t {
    Box,       // mean of the source pixels a target pixel covers: the 2 x 2 box when halving
    Mitchell,  // Mitchell-Netravali cubic, B = C = 1/3, radius 2
    Lanczos3,  // sinc(x) sinc(x / 3), radius 3
    Kaiser,    // sinc(x) windowed by Kaiser's I0(4 sqrt(1 - (x / 3)^2)) / I0(4), radius 3
};

// The filter the encoder uses: the best of Kaiser, Mitchell and Lanczos3 in
// the measurements of bench/mip_filter_bench.cpp (see bench/README.md).
constexpr MipFilter ChosenMipFilter = MipFilter::Kaiser;

// Where the kernel is not zero: |x| < radius.
double FilterRadius(MipFilter filter);

// The kernel's weight at distance x (in target pixels).
double FilterWeight(MipFilter filter, double x);

// "box", "mitchell", "lanczos3", "kaiser".
const char* FilterName(MipFilter filter);
