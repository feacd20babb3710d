/*
 * Evaluates the resampling kernels at a single distance; each is symmetric about 0 and gives zero
 * beyond its radius. FilterRadius and FilterWeight have to agree on where a kernel ends, so a new
 * filter needs a case in both, and in FilterName. The weights come out raw, not normalised.
 */
#include "encoder/MipFilter.h"

#include <cmath>
#include <numbers>

namespace {

double Sinc(double x) {
    // The limit at 0, where the division would be 0 / 0.
    if (std::abs(x) < 1e-9) return 1.0;
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

// Modified Bessel function of the first kind, order 0, by its power series.
double BesselI0(double x) {
    double sum = 1.0, term = 1.0;
    const double quarter = x * x / 4.0;
    // For x = 4 the terms run 1, 4, 4, 1.78, 0.44 and shrink fast from there, adding up to about
    // 11.3.
    for (int k = 1; k < 50 && term > 1e-16 * sum; ++k) {
        term *= quarter / (double(k) * double(k));
        sum += term;
    }
    return sum;
}

constexpr double KaiserAlpha = 4.0;
constexpr double KaiserWidth = 3.0;

double Mitchell(double x) {
    constexpr double B = 1.0 / 3.0, C = 1.0 / 3.0;
    x = std::abs(x);
    // The two pieces meet at x = 1, where both give 1/18.
    if (x < 1.0) return ((12 - 9 * B - 6 * C) * x * x * x + (-18 + 12 * B + 6 * C) * x * x + (6 - 2 * B)) / 6.0;
    if (x < 2.0)
        return ((-B - 6 * C) * x * x * x + (6 * B + 30 * C) * x * x + (-12 * B - 48 * C) * x + (8 * B + 24 * C)) / 6.0;
    return 0.0;
}

}  // namespace

double FilterRadius(MipFilter filter) {
    switch (filter) {
        case MipFilter::Box: return 0.5;
        case MipFilter::Mitchell: return 2.0;
        case MipFilter::Lanczos3: return 3.0;
        case MipFilter::Kaiser: return KaiserWidth;
    }
    return 0.5;
}

double FilterWeight(MipFilter filter, double x) {
    const double ax = std::abs(x);
    switch (filter) {
        // A pixel centred right on the edge counts half for each of the two neighbours sharing it.
        case MipFilter::Box: return ax < 0.5 ? 1.0 : ax == 0.5 ? 0.5 : 0.0;
        case MipFilter::Mitchell: return Mitchell(x);
        case MipFilter::Lanczos3: return ax < 3.0 ? Sinc(x) * Sinc(x / 3.0) : 0.0;
        case MipFilter::Kaiser: {
            // Also keeps the square root below from a negative argument.
            if (ax >= KaiserWidth) return 0.0;
            const double t = ax / KaiserWidth;
            return Sinc(x) * BesselI0(KaiserAlpha * std::sqrt(1.0 - t * t)) / BesselI0(KaiserAlpha);
        }
    }
    return 0.0;
}

const char* FilterName(MipFilter filter) {
    switch (filter) {
        case MipFilter::Box: return "box";
        case MipFilter::Mitchell: return "mitchell";
        case MipFilter::Lanczos3: return "lanczos3";
        case MipFilter::Kaiser: return "kaiser";
    }
    return "box";
}
