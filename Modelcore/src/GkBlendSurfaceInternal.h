#ifndef GKBLENDSURFACEINTERNAL_H
#define GKBLENDSURFACEINTERNAL_H

// Shared by the sources of the blend-surface family: its reports name the
// family, not the file they come from.

#include "gkos_error.h"

#define GKBLEND_REPORT(code) \
    gkos_ErrorMessage((long)(code), "GkBlendSurface", (unsigned long)__LINE__, (char const*)0)

// Reports the status and returns it from the calling operation.
#define MY_FAIL(code)           \
    do {                        \
        long const s_ = (code); \
        GKBLEND_REPORT(s_);     \
        return s_;              \
    } while (0)

#endif
