#ifndef SPX_ALLOC_H
#define SPX_ALLOC_H

#include "spx.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif
