#ifndef GKOS_MATH_H
#define GKOS_MATH_H

// Scalar helpers that keep rounding noise out of the runtime's domain checks.
// A cosine of 1.0000000000000002 or a squared length of -1e-17 would otherwise
// give a NaN that spreads through a model; these clamp the argument, report the
// event and go on with the value at the clamped argument.

#include "gkos_error.h"

#include <cmath>

// Square root; a negative argument is reported and taken as 0.
inline double gkos_Sqrt(double x)
{
    if (x < 0.0) {
        gkos_ErrorMessage(1001L, GK_FILE, __LINE__, reinterpret_cast<unsigned short const*>("ERR"));
        x = 0.0;
    }
    return std::sqrt(x);
}

// Arc cosine in [0, pi]; arguments beyond +-1 are reported and clamped.
inline double gkos_ArcCosine(double x)
{
    if (x > 1.0) {
        gkos_ErrorMessage(1001L, GK_FILE, __LINE__, reinterpret_cast<unsigned short const*>("ERR"));
        return 0.0;
    }
    if (x < -1.0) {
        gkos_ErrorMessage(1001L, GK_FILE, __LINE__, reinterpret_cast<unsigned short const*>("ERR"));
        return 3.141592653589793;
    }
    if (x == 1.0)
        return 0.0;
    if (x == -1.0)
        return 3.141592653589793;
    return std::acos(x);
}

// Arc sine in [-pi/2, pi/2]; arguments beyond +-1 are reported and clamped.
inline double gkos_ArcSine(double x)
{
    if (x > 1.0) {
        gkos_ErrorMessage(1001L, GK_FILE, __LINE__, reinterpret_cast<unsigned short const*>("ERR"));
        x = 1.0;
    } else if (x < -1.0) {
        gkos_ErrorMessage(1001L, GK_FILE, __LINE__, reinterpret_cast<unsigned short const*>("ERR"));
        x = -1.0;
    }
    return std::asin(x);
}

// Absolute value by a plain comparison: -0.0 and NaN come back as they are.
inline double gkos_Fabs(double x)
{
    return x < 0.0 ? -x : x;
}

// Absolute value of a long in two's complement; the most negative long comes
// back unchanged (negated through unsigned arithmetic, which wraps).
inline long gkos_Labs(long x)
{
    return x < 0 ? static_cast<long>(0UL - static_cast<unsigned long>(x)) : x;
}

// Real cube root with the sign of x, independent of the runtime.
double my_cbrt(double x);

// Snaps x to at most three decimals when it lies within noise of such a value.
double gkos_CleanUpNoise(double x);

#endif
