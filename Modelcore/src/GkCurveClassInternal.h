#ifndef GKCURVECLASSINTERNAL_H
#define GKCURVECLASSINTERNAL_H

// Shared by the source files of the curve classification family: reports
// name the family whichever of its files they come from.

#include "gkos_error.h"

#define GKCC_REPORT(code) gkos_ErrorMessage((long)(code), "GkCurveClass", __LINE__, (unsigned short const*)0)

// Parameters a and b differ when |b - a| >= 1e-12 (|b| + 1).
inline bool gkcc_Differ(double a, double b)
{
    const double d = b - a;
    return (d < 0 ? -d : d) >= 1e-12 * ((b < 0 ? -b : b) + 1.0);
}

#endif
