#ifndef GKFILLETEXECUTIVEINTERNAL_H
#define GKFILLETEXECUTIVEINTERNAL_H

// Shared by the rounding runs of the fillet executive.

#include "gkos_error.h"
#include <algorithm>

// Sews a merged model with a growing tolerance: from a tenth of the model
// tolerance, doubling while it stays below 0.0008 of the model's largest
// extent. The start is never below 1e-12 and the tolerance doubles at most 64
// times, so that a model of zero tolerance (or of no finite extent) cannot
// keep the loop going. sew(t, open) sews with t and gives the number of
// lamina edges left; the schedule stops when none is left, and at the first
// status other than 1000, which it returns.
template <class Sew> long gkfillet_SewWithGrowingTolerance(double tolerance, double largestExtent, Sew sew)
{
    double const limit = 0.0008 * largestExtent;
    double t = std::max(0.1 * tolerance, 1e-12);
    for (int doublings = 0; t < limit; ++doublings) {
        unsigned long open = 0;
        long const status = sew(t, open);
        if (status != 1000)
            return status;
        if (open == 0 || doublings == 64)
            break;
        t *= 2.0;
    }
    return 1000;
}

// Every failing step reports its code from the family's source and returns it.
#define GKFE_FAIL(code)                                                                                                \
    do {                                                                                                               \
        long const gkfe_code = (code);                                                                                 \
        GK_REPORT(gkfe_code);                                                                                          \
        return gkfe_code;                                                                                              \
    } while (0)

#define GKFE_CHECK(expression)                                                                                         \
    do {                                                                                                               \
        long const gkfe_status = (expression);                                                                         \
        if (gkfe_status != 1000)                                                                                       \
            GKFE_FAIL(gkfe_status);                                                                                    \
    } while (0)

#endif
