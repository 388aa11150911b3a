// Planar sections of a B-rep come with the work on sections and projections;
// until then the operation answers 1001 and hands out nothing.

#include "GkBrep.h"

#include "gkos_error.h"

long GkBrep::CreatePlanarSectionCurves(GkContext const&, GkVector3d const&, GkVector3d const&, double const*,
                                       double const*, GkTA<GkCurve*>*, GkTA<GkCurve*>*, GkTA<GkFace*>*, int) const
{
    gkos_ErrorMessage(1001L, "GkBrep", (unsigned long)__LINE__, (char const*)0);
    return 1001;
}
