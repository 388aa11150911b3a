#ifndef SPX_FIT_H
#define SPX_FIT_H

#include "spx.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif
