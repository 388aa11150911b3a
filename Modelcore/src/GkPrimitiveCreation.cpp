// Profile offsets of primitive creation: not built yet, they answer 1001.

#include "GkPrimitiveCreation.h"

#include "gkos_error.h"

long GkPrimitiveCreation::OffsetProfile(GkContext const&, GkTA<GkCurve*> const&, double, double, unsigned long, int,
                                        int, GkBrep*& result, GkVector3d const&)
{
    result = nullptr;
    GK_REPORT(1001);
    return 1001;
}
