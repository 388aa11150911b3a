#ifndef SPX_CONSTRUCT_H
#define SPX_CONSTRUCT_H

#include "spx.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif
