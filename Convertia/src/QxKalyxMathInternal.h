/*
 * Gives the math sources one way to leave a function early: the macros report a status with the
 * line where they are used and return that same status to the caller.
 */
#ifndef QXKALYXMATHINTERNAL_H
#define QXKALYXMATHINTERNAL_H

// The failure report of the bridge math sources under their one source name.

#include "QxKalyxMath.h"
#include "gkos_error.h"

namespace qxmath {

inline long Report(long status, int line)
{
    gkos_ErrorMessage(status, "QxKalyxMath", line, (unsigned short const*)0);
    return status;
}

} // namespace qxmath

#define QXMATH_FAIL(status) return qxmath::Report((status), __LINE__)
// Evaluates the expression once and returns unless it is 1000. Since callers check in turn, one
// failure is reported at each level it passes. The do-while makes the macro a single statement,
// usable after an if without braces.
#define QXMATH_CHECK(expression)                                                                                   \
    do {                                                                                                            \
        long qxmath_status_ = (expression);                                                                         \
        if (qxmath_status_ != 1000)                                                                                 \
            return qxmath::Report(qxmath_status_, __LINE__);                                                        \
    } while (0)

#endif
