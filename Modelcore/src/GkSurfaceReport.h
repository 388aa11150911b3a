#ifndef GKSURFACEREPORT_H
#define GKSURFACEREPORT_H

// Reports of the surface family. The family's sources are split by topic,
// but every report names the family, so the source name is fixed here
// instead of taken from the file.

#include "gkos_error.h"

#define GKSURF_REPORT(code) gkos_ErrorMessage((long)(code), "GkSurface", (unsigned long)__LINE__, (char const*)0)
#define GKSURF_REPORT_TEXT(code, text) gkos_ErrorMessage((long)(code), "GkSurface", (unsigned long)__LINE__, (text))
#define GKSURF_ASSERT(cond)                                                          \
    do {                                                                             \
        if (!(cond))                                                                 \
            gkos_ErrorMessage(1005L, "GkSurface", (unsigned long)__LINE__, "GK_ASSERT"); \
    } while (0)

#define GKBSURF_REPORT(code) \
    gkos_ErrorMessage((long)(code), "GkBSplineSurface", (unsigned long)__LINE__, (char const*)0)
#define GKBSURF_REPORT_TEXT(code, text) \
    gkos_ErrorMessage((long)(code), "GkBSplineSurface", (unsigned long)__LINE__, (text))
#define GKBSURF_ASSERT(cond)                                                                 \
    do {                                                                                     \
        if (!(cond))                                                                         \
            gkos_ErrorMessage(1005L, "GkBSplineSurface", (unsigned long)__LINE__, "GK_ASSERT"); \
    } while (0)

#endif
