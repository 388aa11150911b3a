#include "gkos_math.h"

#include <cmath>
#include <cstdint>
#include <cstring>

// Constants of the rational correction of the cube root's first estimate.
static const double C = 5.42857142857142815906e-01;  // 19/35
static const double D = -7.05306122448979611050e-01; // -864/1225
static const double E = 1.41428571428571436819e+00;  // 99/70
static const double F = 1.60714285714285720630e+00;  // 45/28
static const double G = 3.57142857142857150787e-01;  // 5/14

// Biases of the bit-level first estimate (normal and subnormal arguments).
static const uint32_t B1 = 715094163u; // 0x2A9F7893
static const uint32_t B2 = 696219795u; // 0x297F7893

// The high word holds the sign, the exponent and the top 20 fraction bits.
static uint32_t my_high_word(double d)
{
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return static_cast<uint32_t>(bits >> 32);
}

static uint32_t my_low_word(double d)
{
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return static_cast<uint32_t>(bits);
}

static void my_set_high_word(double& d, uint32_t hi)
{
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    bits = (static_cast<uint64_t>(hi) << 32) | (bits & 0xffffffffu);
    std::memcpy(&d, &bits, sizeof bits);
}

static void my_set_low_word(double& d, uint32_t lo)
{
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    bits = (bits & 0xffffffff00000000ull) | lo;
    std::memcpy(&d, &bits, sizeof bits);
}

double my_cbrt(double x)
{
    uint32_t hx = my_high_word(x);
    uint32_t const sign = hx & 0x80000000u;
    hx ^= sign;

    if (hx >= 0x7ff00000u) {
        // Infinity or NaN.
        gkos_ErrorMessage(1001L, GK_FILE, __LINE__, reinterpret_cast<unsigned short const*>("ERR"));
        return x + x;
    }
    if ((hx | my_low_word(x)) == 0)
        return x; // +-0 is its own cube root

    my_set_high_word(x, hx); // x = |x|

    // Rough estimate to about 5 bits from the exponent.
    double t = 0.0;
    if (hx < 0x00100000u) {
        // Subnormal: scale by 2^54 first so the exponent is meaningful.
        my_set_high_word(t, 0x43500000u);
        t *= x;
        my_set_high_word(t, my_high_word(t) / 3 + B2);
    } else {
        my_set_high_word(t, hx / 3 + B1);
    }

    // Rational correction to about 23 bits.
    double r = t * t / x;
    double s = C + r * t;
    t *= G + F / (s + E + D / s);

    // Chop to 20 bits and make the estimate larger than the cube root.
    my_set_low_word(t, 0);
    my_set_high_word(t, my_high_word(t) + 1);

    // One Newton step to full precision; t*t is exact.
    s = t * t;
    r = x / s;
    double const w = t + t;
    r = (r - t) / (w + r);
    t = t + t * r;

    my_set_high_word(t, my_high_word(t) | sign);
    return t;
}

double gkos_CleanUpNoise(double x)
{
    double tol = 1e-12 * (gkos_Fabs(x) + 1.0);
    double r = std::floor(x);
    double f = x - r;
    double step = 1.0;

    // Positions 1, 0.1, 0.01 and 0.001; the digit of the last pass is never tested.
    for (int pass = 0; pass < 4; ++pass) {
        if (tol > 1.0 - f)
            return r + step;
        if (tol > f)
            return r;
        step = step * 0.1;
        f = f * 10.0;
        tol = tol * 10.0;
        double const d = std::floor(f);
        f = f - d;
        r = r + step * d;
    }
    return x;
}
