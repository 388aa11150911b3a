#ifndef SPX_EVAL_H
#define SPX_EVAL_H

#include "spx.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif
