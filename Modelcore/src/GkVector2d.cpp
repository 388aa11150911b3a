#include "GkVector2d.h"

#include <cstdio>

void GkVector2d::Dump() const
{
    char buf[800]; // room for two values near the largest double
    snprintf(buf, sizeof buf, " [%lf,%lf] ", x, y);
    gkos_WriteBuffer(buf);
}
