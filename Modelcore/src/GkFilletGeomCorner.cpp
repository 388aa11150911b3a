// Corner vertex and edge geometry of the fillet B-rep: the dispatch by type
// and the computations behind it.

#include "GkFilletGeom.h"

#include "GkContext.h"
#include "GkFilletCorner.h"
#include "gkos_error.h"

// Reports name the family, whichever of its sources they come from.
#undef GK_FILE
// Routes each corner vertex and edge to the routine for its type and hands back that routine's
// status unchanged. Vertices come first: several edge computations refuse ends that are not
// processed yet, and an edge between two fillets with one processed end falls back on the
// computation of the other vertex.
#define GK_FILE "GkFilletGeom"

#define GKFG_FAIL(code)                                                                                                \
    do {                                                                                                               \
        long const gkfg_code = (code);                                                                                 \
        GK_REPORT(gkfg_code);                                                                                          \
        return gkfg_code;                                                                                              \
    } while (0)

// ---- vertices -------------------------------------------------------------------------

long GkFilletVertex::CalcCornerVertGeom()
{
    // Edges can share a vertex, so it may be asked for more than once; the repeat returns success
    // without computing again.
    if (IsProcessed())
        return 1000;
    switch (m_eFilletVertexType) {
    case GK_FV_FILLET_X_FILLET:
        return CalcFilletIntFillet();
    case GK_FV_FILLET_X2_FILLETS:
        return CalcFilletInt2Fillets();
    case GK_FV_ON_VERTEX:
        return CalcVertOnVert();
    case GK_FV_ON_CROSS_SECTION:
        return CalcVertOnCrossSection(nullptr);
    case GK_FV_RAIL_X_RAIL:
        return CalcRailIntRail();
    case GK_FV_RAIL_X_EDGEUSE:
        return CalcRailIntEdgeuse(nullptr);
    case GK_FV_RAIL_X_EXTENDED_EDGEUSE:
        return CalcRailIntExtendedEdgeuse();
    case GK_FV_SETBACK:
        return CalcSetBackVert();
    // A type without a computation counts as success, so a caller cannot tell from 1000 that
    // geometry was produced.
    default:
        return 1000;
    }
}

// ---- edges -------------------------------------------------------------------------------

long GkFilletEdge::CalcCornerEdgeGeom(double /*tolerance*/)
{
    // The corner supplies the context, so it is required even for a type that ends in the default
    // branch. Unlike the vertex dispatch, this one does not check for earlier processing, and a
    // repeated call enters the computation again.
    if (!m_pFilletCorner)
        GKFG_FAIL(1006);
    const GkContext& context = m_pFilletCorner->GetContext();
    GkFilletCorner* corner = m_pFilletCorner;
    switch (m_eFilletEdgeType) {
    case GK_FE_BLENDING_RAIL:
        return CalcBlendingRail(context);
    case GK_FE_CROSS_SECTION:
        return CalcCrossSection(context, corner);
    case GK_FE_FILLET_END:
        return CalcFilletEnd(context, corner);
    case GK_FE_FILLET_X_FILLET:
        return CalcFilletIntFillet(context, corner);
    case GK_FE_FILLET_X_SIDE_FACE:
        return CalcFilletIntSideFace(context, corner);
    case GK_FE_ON_EDGE:
        return CalcEdgeOnEdge(context, corner);
    case GK_FE_ON_EXTEND_EDGE:
        return CalcEdgeOnExtendedEdge(context, corner);
    case GK_FE_RAIL_EXTENSION:
        return CalcRailExtension(context, corner);
    case GK_FE_RAIL_RAIL_INTERPOLATION:
        return CalcRailRailInterpolation(context, corner);
    case GK_FE_TOPO_EDGE_ON_SIDE_FACE:
        return CalcTopoEdgeOnSideFace(context, corner);
    default:
        return 1000;
    }
}
