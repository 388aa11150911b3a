#include "QxKalyxSpxObject.h"

#include <cmath>

double QxDoubleSequence(unsigned int n)
{
    // The table of powers stops at 2^7: beyond n = 255 the value passes 1.
    unsigned int k = 0;
    for (unsigned int j = 1; j <= 8; ++j)
        if (n >= (1u << (j - 1)))
            k = j;
    unsigned int m = k ? n - (1u << (k - 1)) : 0;
    return (2.0 * m + 1.0) / std::ldexp(1.0, static_cast<int>(k));
}

bool IsZeroAndZeroOrOneAndOne(double a, double b)
{
    if (std::fabs(a) < 1e-6 && std::fabs(b) < 1e-6)
        return true;
    return std::fabs(a - 1.0) < 1e-6 && std::fabs(b - 1.0) < 1e-6;
}
