#ifndef SPX_ERROR_H
#define SPX_ERROR_H

#include "spx.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif
