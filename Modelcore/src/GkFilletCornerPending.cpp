// Corner stages whose computations are still to come answer 1001; each block
// goes when its stage is built.

#include "GkFilletCorner.h"

#include "gkos_error.h"

#undef GK_FILE
#define GK_FILE "GkFilletCorner"

#define GKFCP_UNBUILT                                                                                                  \
    do {                                                                                                               \
        GK_REPORT(1001);                                                                                               \
        return 1001;                                                                                                   \
    } while (0)


// ---- corner patches, face B-reps and adjustment -------------------------------------------
long GkFilletCorner::CreateCornerPatch() { GKFCP_UNBUILT; }
long GkFillet3x2Corner::CreateCornerPatch() { GKFCP_UNBUILT; }
long GkFillet3x2MixedConvexityCorner::CreateCornerPatch() { GKFCP_UNBUILT; }
long GkFilletCorner::UpdateCornerGeometry(GkTA<GkCurve*>&, GkTA<GkOrTy>&, GkTA<GkBSplineCurve*>&, GkTA<GkSurface*>&,
                                          GkTA<GkBSplineCurve*>&, unsigned long)
{
    GKFCP_UNBUILT;
}
long GkFilletCorner::IsAnalyticCorner() { return 0; }
long GkFilletCorner::MakeFaceBrep() { GKFCP_UNBUILT; }
long GkFilletCorner::InsertIntersectionTopology() { GKFCP_UNBUILT; }
long GkFillet3x2Corner::AdjustTopology() { return 1000; }
long GkFillet3x2Corner::AdjustConcaveCornerTopology() { GKFCP_UNBUILT; }
long GkFillet3x2Corner::SqueezeEdge(GkFilletEdge*) { GKFCP_UNBUILT; }
long GkFillet4x2Corner::AdjustTopology() { return 1000; }
