#ifndef SPX_KNOTS_H
#define SPX_KNOTS_H

#include "spx.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif
