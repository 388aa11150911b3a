// Collectors over a B-rep's geometry: the edges on a curve, the curves of a
// B-rep, dropped curves, and the point-by-point comparison of two B-reps.

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkBrepOps.h"
#include "GkCEdge.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkTopology.h"
#include "GkVector3d.h"
#include "GkVertex.h"

// Answers which edges and curves belong together, and compares two B-reps by their deform points.
// Ownership steers the curve queries: an owning edge stands for itself, a composite edge for the
// edges it holds. Both queries empty the caller's array first, so its earlier contents are lost.
long GkBrep::GetEdgesOfCurve(GkCurve const* curve, GkTA<GkEdge*>& edges)
{
    edges.ReSet();
    GkObject* owner = curve ? curve->GetOwner() : nullptr;
    if (!owner)
        return 1000;
    if (owner->IsKindOf(GK_TYPE_CEDGE)) {
        static_cast<GkCEdge*>(owner)->GetEdges(edges);
        return 1000;
    }
    if (owner->IsKindOf(GK_TYPE_EDGE)) {
        edges.Add(static_cast<GkEdge*>(owner));
        return 1000;
    }
    GKBREP_OP_FAIL(1001);
}

long GkBrep::GetCurves(GkTA<GkCurve*>& curves) const
{
    curves.ReSet();
    GkContext const& context = *GetContext();
    GkTA<GkEdge*> edges(context);
    GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkCurve* curve = edges[i]->GetCurve();
        // An edge whose curve has another owner is skipped; curves held by composite edges are
        // added by the second loop.
        if (curve && curve->GetOwner() == static_cast<GkObject*>(edges[i]))
            curves.Add(curve);
    }
    GkTA<GkCEdge*> composites(context);
    GetCEdges(composites);
    for (unsigned long i = 0; i < composites.GetSize(); ++i)
        if (GkCurve* curve = composites[i]->GetCurve())
            curves.Add(curve);
    return 1000;
}

int GkBrep::CheckDeletedCurve(GkCurve* curve) const
{
    unsigned long index = 0;
    // The position found is not used, and without a list the answer is 0.
    return m_pDeletedCurves && m_pDeletedCurves->FindElement(curve, index) ? 1 : 0;
}

int GkBrep::IsEquivalent(GkBrep* other) const
{
    if (!other)
        return 0;
    GkContext const& context = *GetContext();
    GkTA<GkVector3d> mine(context);
    GkTA<GkVector3d> theirs(context);
    // A list cut short by geometry that has no control points still compares.
    GetDeformPoints(mine);
    other->GetDeformPoints(theirs);
    // Must precede the loop, which indexes both lists by one counter. Two empty lists count as
    // equivalent.
    if (mine.GetSize() != theirs.GetSize())
        return 0;
    // With a tolerance of 0.01, t is 0.0001 and squared distances are held against 1e-8.
    double const t = m_dTolerance / 100.0;
    for (unsigned long i = 0; i < mine.GetSize(); ++i)
        if (mine[i].DistanceBetweenSquared(theirs[i]) > t * t)
            return 0;
    return 1;
}
