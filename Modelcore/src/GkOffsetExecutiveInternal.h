#ifndef GKOFFSETEXECUTIVEINTERNAL_H
#define GKOFFSETEXECUTIVEINTERNAL_H

// The report-and-return of the offset executive's sources, whichever source
// a failure comes from.

#include "gkos_error.h"

#define GKOE_REPORT(code) gkos_ErrorMessage((long)(code), "GkOffsetExecutive", __LINE__, (unsigned short const*)0)
#define GKOE_FAIL(code)                                                                                                \
    do {                                                                                                               \
        long const gkoe_code = (code);                                                                                 \
        GKOE_REPORT(gkoe_code);                                                                                        \
        return gkoe_code;                                                                                              \
    } while (0)

#endif
