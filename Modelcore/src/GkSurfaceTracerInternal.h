#ifndef GKSURFACETRACERINTERNAL_H
#define GKSURFACETRACERINTERNAL_H

// Helpers shared by the sources of the surface tracer. Nothing here is part
// of the kernel's interface.

#include "GkSurfaceTracer.h"
#include "gkos_error.h"

// Reports of the tracer name its family, whichever source they come from.
#define GKTRC_REPORT(code) \
    gkos_ErrorMessage((long)(code), "GkSurfaceTracer", (unsigned long)__LINE__, (char const*)0)
#define GKTRC_TRY(expr)              \
    do {                             \
        long const gktrc_s = (expr); \
        if (gktrc_s != 1000) {       \
            GKTRC_REPORT(gktrc_s);   \
            return gktrc_s;          \
        }                            \
    } while (0)

namespace gktrc {

// Empties a list by unlinking its nodes one by one, so that none keeps links
// into the list.
inline void my_unlink_all(GkTList<GkTracePnt>& list)
{
    while (list.GetFirstNode())
        list.RemoveLast();
}

} // namespace gktrc

#endif
