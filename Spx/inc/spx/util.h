#ifndef SPX_UTIL_H
#define SPX_UTIL_H

#include "spx.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif
