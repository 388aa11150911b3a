#ifndef SPX_GEOM_H
#define SPX_GEOM_H

#include "spx.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif
