#ifndef SPX_MISC_H
#define SPX_MISC_H

#include "spx.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif
