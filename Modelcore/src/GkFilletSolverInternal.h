#ifndef GKFILLETSOLVERINTERNAL_H
#define GKFILLETSOLVERINTERNAL_H

// The report, fail and check macros of the fillet solver sources. A source
// names its family in GK_FILLET_SOURCE before including this header.

#include "gkos_error.h"

#ifndef GK_FILLET_SOURCE
#error "GK_FILLET_SOURCE names the reporting family"
#endif

#define MY_REPORT(code) gkos_ErrorMessage((long)(code), GK_FILLET_SOURCE, (unsigned long)__LINE__, (char const*)0)

#define MY_FAIL(code)           \
    do {                        \
        long const s_ = (code); \
        MY_REPORT(s_);          \
        return s_;              \
    } while (0)

#define MY_CHECK(expr)          \
    do {                        \
        long const s_ = (expr); \
        if (s_ != 1000) {       \
            MY_REPORT(s_);      \
            return s_;          \
        }                       \
    } while (0)

#endif
