#ifndef SPX_IGES_H
#define SPX_IGES_H

#include "spx.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif
