#ifndef SPX_APPROX_H
#define SPX_APPROX_H

#include "spx.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif
