/*
 * Turns a failing status into one report and one early return carrying the same code. QX_CHECK
 * takes calls that succeed with 1000, while QX_SPX takes library calls that succeed with 0 and
 * converts their error first.
 */
#pragma once

// Failure reports of the curve sources: under the family's name with the
// line, and the same code goes to the caller.

#include "QxSpxCurve.h"

namespace {
inline long my_Fail(long code, int line)
{
    gkos_ErrorMessage(code, "QxSpxCurve", line, static_cast<unsigned short const*>(nullptr));
    return code;
}
} // namespace

#define QX_FAIL(code) my_Fail((code), __LINE__)
// Leaves the enclosing function on failure, so whatever was acquired before it needs an owner with
// a destructor. The do/while form keeps it a single statement under an unbraced if/else.
#define QX_CHECK(expr)                                                                            \
    do {                                                                                          \
        long qx_status_ = (expr);                                                                 \
        if (qx_status_ != 1000)                                                                   \
            return my_Fail(qx_status_, __LINE__);                                                 \
    } while (0)
#define QX_SPX(expr)                                                                              \
    do {                                                                                          \
        if ((expr) != 0)                                                                          \
            return my_Fail(ConvertSpxErrorToGkStatus(), __LINE__);                                \
    } while (0)
