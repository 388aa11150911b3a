// Faces made from curves: the B-rep's face builder. Its body comes with the
// modelling operations; until then it answers 1001 and takes nothing over.

#include "GkBrep.h"
#include "GkTArray.h"
#include "gkos_error.h"

long GkBrep::MakeFaceWithCurves(GkRegion*, GkTA<unsigned long> const&, GkTA<GkCurve*> const*,
                                GkTA<GkBSplineCurve*> const*, GkTA<GkOrTy> const&, GkTA<GkVector3d> const&,
                                GkSurface*, GkExtent2d const&, GkOrTy, GkRegion*& newRegion, GkShell*& shell,
                                GkFace*& face)
{
    newRegion = nullptr;
    shell = nullptr;
    face = nullptr;
    gkos_ErrorMessage(1001L, "GkBrep", __LINE__, nullptr);
    return 1001;
}
