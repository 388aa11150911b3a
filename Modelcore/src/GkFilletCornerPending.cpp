// Corner stages whose computations are still to come answer 1001; each block
// goes when its stage is built.

#include "GkFilletCorner.h"

#include "gkos_error.h"

#undef GK_FILE
#define GK_FILE "GkFilletCorner"

// The do/while wrapper makes the two steps a single statement, so the macro takes a normal
// semicolon. Its return leaves the enclosing function, so it fits only where a long status is the
// result; Create returns a pointer and writes out its own report.
#define GKFCP_UNBUILT                                                                                                  \
    do {                                                                                                               \
        GK_REPORT(1001);                                                                                               \
        return 1001;                                                                                                   \
    } while (0)

// ---- classification and corner geometry ----------------------------------------------------
GkFilletCorner* GkFilletCorner::Create(const GkContext&, const GkVertex*, GkTA<GkEdgeuse*>*, GkFilletExecutive*)
{
    // The caller gets a null corner and no status, so the 1001 shows up only through the report.
    GK_REPORT(1001);
    return nullptr;
}
// Both degeneracy checks answer 0 with no report, unlike the stages that answer 1001.
int GkFilletNx1Corner::CheckNx1Degeneracy(const GkVertex*, GkEdgeuse*) { return 0; }
int GkFilletCorner::CheckDegeneracy() { return 0; }
long GkFilletCorner::CalcCornerVertGeom() { GKFCP_UNBUILT; }
long GkFilletCorner::CalcCornerEdgeGeom() { GKFCP_UNBUILT; }
// With neither a result nor a report, a call here leaves the corner's edges as they were.
void GkFilletCorner::ReInitializeCornerEdges() {}
long GkFilletCorner::CalcCornerGeom() { GKFCP_UNBUILT; }
long GkFilletCorner::CreateEndPatch() { GKFCP_UNBUILT; }
long GkFilletNx1Corner::CreateCornerPatch() { GKFCP_UNBUILT; }
// The surface reference is not written, so the caller's pointer keeps its earlier value; the
// status has to be tested before the pointer is used. The variable radius stage behaves the same
// way.
long GkFilletCorner::MakeConstantRadiusFillet(GkBSplineSurface*&) { GKFCP_UNBUILT; }
long GkFilletCorner::MakeVariableRadiusFillet(GkBSplineSurface*&) { GKFCP_UNBUILT; }
// The curve is not looked at, so 1001 is no verdict on it.
long GkFilletConcaveNxNCorner::TestRailRailInterpolationCurve(GkCurve*) { GKFCP_UNBUILT; }

// ---- corner topology ----------------------------------------------------------------------
void GkFilletCorner::AddExtendedOriginalSurface(GkFace*, GkSurface*) {}
long GkFillet1x1Corner::MakeCornerTopology() { GKFCP_UNBUILT; }
long GkFillet2x2Corner::MakeCornerTopology() { GKFCP_UNBUILT; }
long GkFilletNx1Corner::MakeCornerTopology() { GKFCP_UNBUILT; }
long GkFilletOpenCorner::MakeCornerTopology() { GKFCP_UNBUILT; }
long GkFilletNx1ClosedCorner::MakeCornerTopology() { GKFCP_UNBUILT; }
long GkFilletDegenerateCorner::MakeCornerTopology() { GKFCP_UNBUILT; }
long GkFillet3x2Corner::MakeCornerTopology() { GKFCP_UNBUILT; }
long GkFillet4x2Corner::MakeCornerTopology() { GKFCP_UNBUILT; }
long GkFillet3x2MixedConvexityCorner::MakeCornerTopology() { GKFCP_UNBUILT; }
long GkFillet4x3Corner::MakeCornerTopology() { GKFCP_UNBUILT; }
long GkFilletConvexNxNCorner::MakeCornerTopology() { GKFCP_UNBUILT; }
long GkFilletConcaveNxNCorner::MakeCornerTopology() { GKFCP_UNBUILT; }
long GkFilletConvexNxNCorner::AdjustTopology() { return 1000; }
