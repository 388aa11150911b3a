#ifndef SPX_MATRIX_H
#define SPX_MATRIX_H

#include "spx.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif
