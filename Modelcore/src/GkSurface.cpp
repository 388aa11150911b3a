#include "GkSurface.h"

#include "gkos_error.h"

long GkSurface::EvaluatePoint(const GkVector2d&, GkVector3d&) const
{
    GK_REPORT(1001);
    return 1001;
}
