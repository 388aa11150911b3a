/*
 * Turns a failing status into a kernel error message and an early return, with 1000 standing for
 * success. The macros expand to return statements in the function that uses them, so that function
 * has to return a status, and the line they record is the one where they are used.
 */
#ifndef QXKALYXSPXOBJECTEXPORTINTERNAL_H
#define QXKALYXSPXOBJECTEXPORTINTERNAL_H

// Reporting shared by the sources of the kernel-to-neutral conversion.

#include "gkos_error.h"

namespace qxexport {

inline long Report(long code, int line)
{
    gkos_ErrorMessage(code, "QxKalyxSpxObject", line, (unsigned short const*)0);
    return code;
}

// A report that carries a text, for conditions the caller should notice.
inline long Warn(long code, int line, char const* text)
{
    gkos_ErrorMessage(code, "QxKalyxSpxObject", static_cast<unsigned long>(line), text);
    return code;
}

} // namespace qxexport

#define QXEXPORT_FAIL(code) return qxexport::Report((code), __LINE__)
// The call is evaluated once, and do/while makes the whole a single statement that fits under an
// unbraced if. A call that gives 1001 is reported and 1001 is returned; 1000 falls through.
#define QXEXPORT_CHECK(call)                                                                    \
    do {                                                                                        \
        long const qxexport_status_ = (call);                                                   \
        if (qxexport_status_ != 1000)                                                           \
            return qxexport::Report(qxexport_status_, __LINE__);                                \
    } while (0)
#define QXEXPORT_ASSERT(condition)                                                              \
    do {                                                                                        \
        if (!(condition))                                                                       \
            return qx_assert2(0, "QxKalyxSpxObject", __LINE__, 1005L);                          \
    } while (0)

#endif
