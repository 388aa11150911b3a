// The corner steps that come with the concrete corner classes: until they
// are built no corner is made and each step reports and answers 1001.

#include "GkFilletCorner.h"

#include "gkos_error.h"

// Reports name the family, whichever of its sources they come from.
#undef GK_FILE
#define GK_FILE "GkFilletCorner"

GkFilletCorner* GkFilletCorner::Create(const GkContext&, const GkVertex*, GkTA<GkEdgeuse*>*, GkFilletExecutive*)
{
    GK_REPORT(1001);
    return nullptr;
}

long GkFilletCorner::CalcCornerVertGeom()
{
    GK_REPORT(1001);
    return 1001;
}

int GkFilletCorner::CheckDegeneracy()
{
    GK_REPORT(1001);
    return 1001;
}

long GkFilletCorner::CalcCornerEdgeGeom()
{
    GK_REPORT(1001);
    return 1001;
}

long GkFilletCorner::ReInitializeCornerEdges()
{
    GK_REPORT(1001);
    return 1001;
}

long GkFilletCorner::InsertIntersectionTopology()
{
    GK_REPORT(1001);
    return 1001;
}
