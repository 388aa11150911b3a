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

namespace {

// The points a comparison walks: vertex points in vertex order, then the
// control points of the B-rep's curves, then those of its B-spline surfaces
// (u outer, v inner). Weights are left out.
long my_comparison_points(GkBrep const& brep, GkTA<GkVector3d>& points)
{
    points.ReSet();
    GkContext const& context = *brep.GetContext();
    GkTA<GkVertex*> vertices(context);
    brep.GetVertices(vertices);
    for (unsigned long i = 0; i < vertices.GetSize(); ++i)
        points.Add(vertices[i]->GetPoint());
    GkTA<GkCurve*> curves(context);
    brep.GetCurves(curves);
    GkVector3d point;
    double weight = 1.0;
    for (unsigned long i = 0; i < curves.GetSize(); ++i) {
        if (!curves[i]->IsKindOf(GK_TYPE_BSPLINE_CURVE))
            GKBREP_OP_FAIL(1006);
        GkBSplineCurve const* curve = static_cast<GkBSplineCurve const*>(curves[i]);
        for (unsigned long k = 0; k < curve->GetNumberControlPoints(); ++k) {
            long const status = curve->GetControlPoint(GK_POINT_FORM_EUCLIDEAN_WEIGHT, k, point, weight);
            if (status != 1000)
                GKBREP_OP_FAIL(status);
            points.Add(point);
        }
    }
    GkTA<GkSurface*> surfaces(context);
    brep.GetSurfaces(surfaces);
    for (unsigned long i = 0; i < surfaces.GetSize(); ++i) {
        if (!surfaces[i]->IsKindOf(GK_TYPE_BSPLINE_SURFACE))
            GKBREP_OP_FAIL(1006);
        GkBSplineSurface const* surface = static_cast<GkBSplineSurface const*>(surfaces[i]);
        unsigned long const nu = surface->GetNumberControlPoints(GK_SURF_PARAM_U);
        unsigned long const nv = surface->GetNumberControlPoints(GK_SURF_PARAM_V);
        for (unsigned long u = 0; u < nu; ++u)
            for (unsigned long v = 0; v < nv; ++v) {
                long const status = surface->GetControlPoint(GK_POINT_FORM_EUCLIDEAN_WEIGHT, u, v, point, weight);
                if (status != 1000)
                    GKBREP_OP_FAIL(status);
                points.Add(point);
            }
    }
    return 1000;
}

} // namespace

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
    my_comparison_points(*this, mine);
    my_comparison_points(*other, theirs);
    if (mine.GetSize() != theirs.GetSize())
        return 0;
    double const t = m_dTolerance / 100.0;
    for (unsigned long i = 0; i < mine.GetSize(); ++i)
        if (mine[i].DistanceBetweenSquared(theirs[i]) > t * t)
            return 0;
    return 1;
}
