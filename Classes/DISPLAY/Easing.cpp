/*
 * Turns a tween's easing index into a curve value. FindEase maps a curve name to its 1-based
 * position in the name table, and Ease switches on that index to a closed-form curve over the
 * elapsed fraction of the duration. Table order and case numbers must stay in step, and anything
 * unmatched falls to linear.
 */
#include "DISPLAY/Easing.h"

#include <array>
#include <cmath>

namespace navarel {

namespace {

// The curves have always been computed in double precision with these
// single-precision constants; keeping them keeps every value the same.
constexpr double kPi = 3.1415927f;
constexpr double kHalfPi = 1.5707964f;
constexpr double kTwoPi = 6.2831855f;
constexpr double kBackOvershoot = 1.70158f;
constexpr double kBackInOutFactor = 1.525f;
constexpr double kElasticPeriod = 0.3f;
constexpr double kElasticInOutPeriod = 0.45f;
constexpr double kBounceFirst = 0.36363637f;
constexpr double kBounceSecond = 0.72727275f;
constexpr double kBounceThird = 0.90909094f;

// Position i here is curve index i + 1 in Ease, so inserting or reordering names changes which
// curve existing scripts get.
constexpr std::array<std::string_view, 30> kNames = {
    "easein_quad",
    "easeout_quad",
    "easeinout_quad",
    "easein_cubic",
    "easeout_cubic",
    "easeinout_cubic",
    "easein_quart",
    "easeout_quart",
    "easeinout_quart",
    "easein_quint",
    "easeout_quint",
    "easeinout_quint",
    "easein_expo",
    "easeout_expo",
    "easeinout_expo",
    "easein_circ",
    "easeout_circ",
    "easeinout_circ",
    "easein_sine",
    "easeout_sine",
    "easeinout_sine",
    "easein_back",
    "easeout_back",
    "easeinout_back",
    "easein_elastic",
    "easeout_elastic",
    "easeinout_elastic",
    "easein_bounce",
    "easeout_bounce",
    "easeinout_bounce",
};

// This is four parabolic arcs chosen by v = t / d. Each arc's lowest point is its constant term.
// Because 7.5625 is 2.75 squared, the last arc reaches exactly 1 at v = 1, which gives b + c.
double BounceOut(double t, double b, double c, double d)
{
    const double v = t / d;
    if (v < kBounceFirst) {
        return b + c * 7.5625 * v * v;
    }
    if (v < kBounceSecond) {
        const double k = v - 1.5 / 2.75;
        return b + c * (7.5625 * k * k + 0.75);
    }
    if (v < kBounceThird) {
        const double k = v - 2.25 / 2.75;
        return b + c * (7.5625 * k * k + 0.9375);
    }
    const double k = v - 2.625 / 2.75;
    return b + c * (7.5625 * k * k + 0.984375);
}

// The elastic wave: amplitude c, phase shift of a quarter period.
double ElasticWave(double k, double c, double d, double p, double exponent)
{
    const double s = p / 4;
    // k is a normalised position and p is a period in time units, so k * d converts back to time.
    // The quarter-period shift makes the sine -1 at k = 0, where the wave equals -c.
    return c * std::pow(2.0, exponent) * std::sin((k * d - s) * kTwoPi / p);
}

}  // namespace

std::optional<int> FindEase(std::string_view name)
{
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name) {
            // The result is plus one because index 0 is linear, which has no name.
            return static_cast<int>(i) + 1;
        }
    }
    return std::nullopt;
}

double Ease(int index, double t, double b, double c, double d)
{
    const double u = t / d;
    // u runs from 0 to 1 over the duration and h from 0 to 2, so h < 1 selects the first half of
    // the in-out curves.
    const double h = t / (d / 2);
    switch (index) {
    case 1: return b + c * u * u;
    case 2: return b - c * u * (u - 2);
    case 3: {
        if (h < 1) {
            return b + c / 2 * h * h;
        }
        const double k = h - 1;
        // In the second half k runs from 0 to 1. At k = 1, k * (k - 2) - 1 is -2, so the value
        // reaches b + c.
        return b - c / 2 * (k * (k - 2) - 1);
    }
    case 4: return b + c * u * u * u;
    case 5: {
        const double k = u - 1;
        return b + c * (k * k * k + 1);
    }
    case 6: {
        if (h < 1) {
            return b + c / 2 * h * h * h;
        }
        const double k = h - 2;
        return b + c / 2 * (k * k * k + 2);
    }
    case 7: return b + c * u * u * u * u;
    case 8: {
        const double k = u - 1;
        return b - c * (k * k * k * k - 1);
    }
    case 9: {
        if (h < 1) {
            return b + c / 2 * h * h * h * h;
        }
        const double k = h - 2;
        return b - c / 2 * (k * k * k * k - 2);
    }
    case 10: return b + c * u * u * u * u * u;
    case 11: {
        const double k = u - 1;
        return b + c * (k * k * k * k * k + 1);
    }
    case 12: {
        if (h < 1) {
            return b + c / 2 * h * h * h * h * h;
        }
        const double k = h - 2;
        return b + c / 2 * (k * k * k * k * k + 2);
    }
    // Without the t == 0 case the curve would start at b + c / 1024, since 2 to the power -10 is
    // not 0. Case 14 mirrors this at t == d.
    case 13: return t == 0 ? b : b + c * std::pow(2.0, 10 * (u - 1));
    case 14: return t == d ? b + c : b + c * (1 - std::pow(2.0, -10 * u));
    case 15:
        if (t == 0) {
            return b;
        }
        if (t == d) {
            return b + c;
        }
        if (h < 1) {
            return b + c / 2 * std::pow(2.0, 10 * (h - 1));
        }
        return b + c / 2 * (2 - std::pow(2.0, -10 * (h - 1)));
    // u must stay within [0, 1], because beyond it the square root's argument turns negative.
    case 16: return b - c * (std::sqrt(1 - u * u) - 1);
    case 17: {
        const double k = u - 1;
        return b + c * std::sqrt(1 - k * k);
    }
    case 18: {
        if (h < 1) {
            return b - c / 2 * (std::sqrt(1 - h * h) - 1);
        }
        const double k = h - 2;
        return b + c / 2 * (std::sqrt(1 - k * k) + 1);
    }
    case 19: return b + c - c * std::cos(u * kHalfPi);
    case 20: return b + c * std::sin(u * kHalfPi);
    case 21: return b - c / 2 * (std::cos(kPi * u) - 1);
    case 22: {
        const double s = kBackOvershoot;
        // At u = 1 the factor (s + 1) - s is 1, so the curve ends at b + c after first dipping
        // below b.
        return b + c * u * u * ((s + 1) * u - s);
    }
    case 23: {
        const double s = kBackOvershoot;
        const double k = u - 1;
        return b + c * (k * k * ((s + 1) * k + s) + 1);
    }
    case 24: {
        const double s = kBackOvershoot * kBackInOutFactor;
        if (h < 1) {
            return b + c / 2 * h * h * ((s + 1) * h - s);
        }
        const double k = h - 2;
        return b + c / 2 * (k * k * ((s + 1) * k + s) + 2);
    }
    case 25: {
        if (t == 0) {
            return b;
        }
        if (u == 1) {
            return b + c;
        }
        const double k = u - 1;
        // The exponent 10 * k is 0 at the end (k = 0) and -10 at the start, so the oscillation
        // grows toward the end.
        return b - ElasticWave(k, c, d, kElasticPeriod * d, 10 * k);
    }
    case 26:
        if (t == 0) {
            return b;
        }
        if (u == 1) {
            return b + c;
        }
        return b + c + ElasticWave(u, c, d, kElasticPeriod * d, -10 * u);
    case 27: {
        if (t == 0) {
            return b;
        }
        if (h == 2) {
            return b + c;
        }
        const double k = h - 1;
        if (h < 1) {
            return b - 0.5 * ElasticWave(k, c, d, kElasticInOutPeriod * d, 10 * k);
        }
        return b + c + 0.5 * ElasticWave(k, c, d, kElasticInOutPeriod * d, -10 * k);
    }
    // This is bounce out run backwards in time: t = 0 gives b + c - c = b, and t = d gives b + c -
    // 0.
    case 28: return b + c - BounceOut(d - t, 0, c, d);
    case 29: return BounceOut(t, b, c, d);
    case 30:
        // Each half runs a bounce in half the time for half the change. At t = d / 2 the second
        // branch gives b + 0 + c / 2, which meets the first branch.
        if (t < d / 2) {
            return b + 0.5 * (c - BounceOut(d - 2 * t, 0, c, d));
        }
        return b + 0.5 * BounceOut(2 * t - d, 0, c, d) + c / 2;
    // The result is b + t * (c / d), so at t = d it is b + c.
    default: return b + t * (c / d);
    }
}

}  // namespace navarel
