// The surface that closes the gap left at a vertex of an offset solid: none,
// a spherical cap or half sphere, a plane sector, or a spherical triangle.

#include "GkOffsetGeometryCreation.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkOffsetExecutiveInternal.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkObjDelete.h"
#include "GkVertex.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"

// Reports name the family, whichever of its sources they come from.
#undef GK_FILE
// Builds the surface that fills the gap at a vertex of an offset solid, choosing its shape by the
// number and form of the gap edges. VertexOffset empties its outputs, checks the edges, succeeds
// without a surface where nothing needs filling, then tries the three-edge shapes, the cap over a
// single closed rim and last the half sphere. The surface output is set just before a successful
// return, so a failed call leaves it null. The curve and orientation outputs are filled for the
// three-edge shapes and stay empty for the spherical cap and half sphere.
#define GK_FILE "GkOffsetGeometryCreation"

namespace {

// Deletes the arcs made while re-trimming when the call returns.
class MyTemporaryCurves {
public:
    MyTemporaryCurves() : m_aCurves(0, nullptr, 0) {}
    ~MyTemporaryCurves()
    {
        for (unsigned long i = 0; i < m_aCurves.GetSize(); ++i)
            delete m_aCurves[i];
    }
    // Takes ownership: the curve must come from new and must not be deleted elsewhere. A null
    // entry does no harm, since delete ignores it.
    void Add(GkCurve* curve) { m_aCurves.Add(curve); }

private:
    GkTA<GkCurve*> m_aCurves;
};

// The direction in which the gap edges lie, seen from the vertex point: the
// mean of the unit directions to their midpoints. Zero when they balance out
// or there are none.
GkVector3d my_mean_gap_direction(const GkTA<GkEdge*>& edges, const GkVector3d& P)
{
    GkVector3d sum(0.0, 0.0, 0.0);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkEdge const* edge = edges[i];
        GkCurve const* curve = edge ? edge->GetCurve() : nullptr;
        GkVector3d mid;
        if (!curve || curve->EvaluatePoint(edge->GetInterval().Evaluate(0.5), mid) != 1000)
            continue;
        GkVector3d direction = mid - P;
        // A midpoint on the vertex itself has no direction and is left out. Unitizing gives each
        // edge the same weight at any distance: midpoints at (10,0,0) and (0,1,0) from P add up to
        // (1,1,0), not (10,1,0).
        if (direction.Length() > 1e-12 && direction.Unitize() == 1000)
            sum = sum + direction;
    }
    // Opposite directions such as (1,0,0) and (-1,0,0) cancel. The result is therefore either a
    // unit vector or exactly zero, and the caller tells the two apart by length.
    if (sum.Length() < 1e-12 || sum.Unitize() != 1000)
        return GkVector3d(0.0, 0.0, 0.0);
    return sum;
}

} // namespace

GkStatus GkOffsetGeometryCreation::VertexOffset(const GkContext& context, const GkVertex* vertex,
                                                const GkTA<GkEdge*>& edges, GkTA<GkCurve*>& curves,
                                                GkTA<GkOrTy>& orientations, GkSurface*& surface)
{
    surface = nullptr;
    curves.RemoveAll();
    orientations.RemoveAll();
    if (!vertex) {
        GK_REPORT(1006);
        return 1006;
    }
    unsigned long const n = edges.GetSize();
    for (unsigned long i = 0; i < n; ++i) {
        if (!edges[i] || !edges[i]->GetCurve()) {
            GK_REPORT(1006);
            return 1006;
        }
    }
    GkBrep const* brep = vertex->GetBrep();
    // This tolerance decides whether edges coincide and whether they pass as lines or arcs for the
    // sector and the cap; the spherical triangle tests its arcs with tol instead.
    double const brepTol = brep ? brep->GetTolerance() : 0.00001;
    double const d = m_dOffsetDistance;
    double const tol = m_dApproximationTol;
    GkVector3d const P = vertex->GetPoint();
    long status;

    // A lone edge that is a seam of its first face's surface succeeds with no surface. The test
    // must come before the sphere case, which would otherwise build a cap or half sphere for it.
    if (n == 1) {
        GkTA<GkFace*> faces(0, nullptr, 0);
        edges[0]->GetFaces(faces);
        if (faces.GetSize() > 0 && faces[0]->GetSurface() && edges[0]->IsSeam(*faces[0]->GetSurface(), 0))
            return 1000;
    } else if (n == 2) {
        GkCurve const* first = edges[0]->GetCurve();
        GkCurve const* second = edges[1]->GetCurve();
        GkExtent1d const i1 = edges[1]->GetInterval();
        double along = 0.0, against = 0.0;
        // Two edges leave no gap if they coincide in either sense. The second call swaps the ends
        // of the second interval, so that the edges are compared running against each other; limit
        // is passed by address and is set afresh before each call.
        double limit = brepTol;
        status = first->CurveMaxDistanceBetween(edges[0]->GetInterval(), *second, i1.GetMin(), i1.GetMax(), 10,
                                                &limit, along);
        if (status == 1000) {
            limit = brepTol;
            status = first->CurveMaxDistanceBetween(edges[0]->GetInterval(), *second, i1.GetMax(), i1.GetMin(), 10,
                                                    &limit, against);
        }
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        if (along < brepTol || against < brepTol)
            return 1000;
    }

    // A lamina vertex with three edges skips this block and ends at the half sphere, as do
    // vertices with no edges or more than three.
    if (n == 3 && !vertex->IsLaminaVertex()) {
        GkBSplineCurve* work[3];
        for (unsigned long i = 0; i < 3; ++i) {
            // The cast below depends on this check, so one curve of another type fails the whole
            // call.
            if (!edges[i]->GetCurve()->IsKindOf(GK_TYPE_BSPLINE_CURVE)) {
                GK_REPORT(1006);
                return 1006;
            }
            work[i] = static_cast<GkBSplineCurve*>(edges[i]->GetCurve());
        }
        // Plane sector: one arc and two straight segments through its centre.
        GkBSplineCurve* arc = nullptr;
        GkAxis2Placement arcPlacement;
        unsigned long lines = 0;
        for (unsigned long i = 0; i < 3; ++i) {
            GkAxis2Placement placement;
            double radius = 0.0, start = 0.0, end = 0.0;
            GkVector3d origin, span;
            // The arc test comes first, so a curve that passes both tests counts as an arc. A
            // curve that passes neither is not counted, which keeps lines below 2 or leaves arc
            // null.
            if (work[i]->IsArc(10, brepTol, placement, radius, start, end)) {
                arc = work[i];
                arcPlacement = placement;
            } else if (gkoe_IsLine(*work[i], 10, brepTol, origin, span)) {
                ++lines;
            }
        }
        if (arc && lines == 2) {
            GkBSplineCurve* centre = nullptr;
            // The ruled plane is made between two curves, so the arc's centre is supplied as a
            // curve shrunk to a point. It is needed for that call alone and is deleted before the
            // status is looked at.
            status = GkBSplineCurve::CreateDegenerateCurve(context, 3, arcPlacement.GetOrigin(), centre);
            if (status != 1000) {
                delete centre;
                GK_REPORT(status);
                return status;
            }
            GkBSplineSurface* plane = nullptr;
            status = GkBSplineSurface::CreateTrimmedPlaneFromRuled(context, *arc, *centre, curves, orientations, plane);
            delete centre;
            if (status != 1000) {
                delete plane;
                GK_REPORT(status);
                return status;
            }
            if (!plane) {
                GK_REPORT(1006);
                return 1006;
            }
            surface = plane;
            return 1000;
        }
        // Spherical triangle: three arcs about the vertex, each bounded by the
        // planes of the other two.
        GkVector3d planeOrigin[3], planeNormal[3];
        // All three planes are taken before any re-trimming, because the later loop replaces
        // entries of work and its cuts must refer to the planes of the edges' own arcs.
        for (unsigned long r = 0; r < 3; ++r) {
            GkAxis2Placement placement;
            double radius = 0.0, start = 0.0, end = 0.0;
            if (!work[r]->IsArc(10, tol, placement, radius, start, end)) {
                GK_REPORT(1001);
                return 1001;
            }
            GkBSplineCurve const* next = work[(r + 1) % 3];
            GkVector3d mid;
            status = next->EvaluatePoint(next->GetNaturalInterval().Evaluate(0.5), mid);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            planeOrigin[r] = placement.GetOrigin();
            planeNormal[r] = placement.GetZAxis();
            // Turns the normal away from the next arc's midpoint. With the origin at (0,0,0), the
            // midpoint at (0,0,5) and normal (0,0,1) the product is -5, so the normal becomes
            // (0,0,-1).
            if ((planeOrigin[r] - mid).Dot(planeNormal[r]) < 0.0)
                planeNormal[r] = -planeNormal[r];
        }
        MyTemporaryCurves temporaries;
        for (unsigned long q = 0; q < 3; ++q) {
            GkBSplineCurve const* const current = work[q];
            GkExtent1d const interval = current->GetNaturalInterval();
            GkVector3d ends[2];
            status = current->EvaluatePoint(interval.GetMin(), ends[0]);
            if (status == 1000)
                status = current->EvaluatePoint(interval.GetMax(), ends[1]);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            for (unsigned long p = 0; p < 3; ++p) {
                if (p == q)
                    continue;
                double gap[2];
                for (int k = 0; k < 2; ++k) {
                    GkVector3d foot;
                    status = gkgu_PointProjectToPlane(ends[k], planeOrigin[p], planeNormal[p], foot);
                    if (status != 1000) {
                        GK_REPORT(status);
                        return status;
                    }
                    gap[k] = ends[k].DistanceBetween(foot);
                }
                // An arc is rebuilt only if both ends miss plane p by more than tol. With tol
                // 0.01, gaps of 0.5 and 0.002 leave it alone, as one end already lies on the
                // plane; gaps of 0.5 and 0.3 rebuild it.
                if (!(gap[0] > tol && gap[1] > tol))
                    continue;
                // Finds the remaining index: p = 0 and q = 1 give first 1, which is q, and then 2.
                unsigned long o = (p + 1) % 3;
                if (o == q)
                    o = (o + 1) % 3;
                GkAxis2Placement circle;
                double rho = 0.0, start = 0.0, end = 0.0;
                if (!current->IsArc(10, tol, circle, rho, start, end)) {
                    GK_REPORT(1001);
                    return 1001;
                }
                GkVector3d mid;
                status = current->EvaluatePoint(interval.Evaluate(0.5), mid);
                if (status != 1000) {
                    GK_REPORT(status);
                    return status;
                }
                GkVector3d cut[2];
                unsigned long const planes[2] = {p, o};
                for (int k = 0; k < 2; ++k) {
                    GkVector3d points[3];
                    unsigned long count = 0;
                    status = gkgu_CirclePlaneIntersect(tol, rho, circle.GetOrigin(), circle.GetZAxis(),
                                                       planeOrigin[planes[k]], planeNormal[planes[k]], count, points);
                    if (status != 1000) {
                        GK_REPORT(status);
                        return status;
                    }
                    if (count == 3) {
                        GK_REPORT(1001);
                        return 1001;
                    }
                    // A circle can meet a plane in two points. The one nearer the arc's midpoint
                    // is taken, so the new arc stays on the same side of the circle as the old
                    // one.
                    double nearest = 1e20;
                    for (unsigned long j = 0; j < count && j < 2; ++j) {
                        double const distance = points[j].DistanceBetween(mid);
                        if (distance < nearest) {
                            nearest = distance;
                            cut[k] = points[j];
                        }
                    }
                    // With no intersection nearest is still 1e20, so this also stops an unset cut
                    // point from being used.
                    if (nearest > 10.0 * rho) {
                        GK_REPORT(1001);
                        return 1001;
                    }
                }
                GkBSplineCurve* trimmed = nullptr;
                // The first arc's centre serves for all three, which presumes that the arcs share
                // one centre.
                status = GkBSplineCurve::CreateArcFromPoints(context, 3, planeOrigin[0], cut[0], cut[1],
                                                             GK_NURB_CIRCLE_QUADRATIC, trimmed);
                if (status != 1000) {
                    delete trimmed;
                    GK_REPORT(status);
                    return status;
                }
                // The temporaries own the new arc and work merely borrows it. Since current and
                // ends still refer to the arc before trimming, a second plane p is tested against
                // that one, and a second rebuild takes the first one's place in work.
                temporaries.Add(trimmed);
                work[q] = trimmed;
            }
        }
        GkTA<GkBSplineCurve*> arcs(0, nullptr, 0);
        for (unsigned long i = 0; i < 3; ++i)
            arcs.Add(work[i]);
        GkTA<GkCurve*> boundary(0, nullptr, 0);
        GkBSplineSurface* patch = nullptr;
        status = GkBSplineSurface::CreateSphereFromArcs(context, arcs, brepTol, boundary, orientations, patch);
        // Any failure here becomes 1001 and, unlike the other failures, is not reported by this
        // method.
        if (status != 1000) {
            delete patch;
            orientations.RemoveAll();
            return 1001;
        }
        if (!patch) {
            orientations.RemoveAll();
            GK_REPORT(1006);
            return 1006;
        }
        // The patch and the copies are this call's until handed out: an
        // exhausted heap on the way lets them go.
        try {
            for (unsigned long i = 0; i < boundary.GetSize(); ++i) {
                GkCurve const* curve = boundary[i];
                // The caller gets copies, so its curves do not depend on the temporary arcs
                // deleted at return. An entry that is null or not a B-spline yields a null, which
                // keeps the count and order of boundary.
                GkBSplineCurve* copy = curve && curve->IsKindOf(GK_TYPE_BSPLINE_CURVE)
                                           ? new (context) GkBSplineCurve(*static_cast<GkBSplineCurve const*>(curve))
                                           : nullptr;
                // The guard holds the copy while Add may throw; once the array has it, Clear lets
                // go.
                GkObjDelete guard(copy);
                curves.Add(copy);
                guard.Clear();
            }
        } catch (...) {
            for (unsigned long i = 0; i < curves.GetSize(); ++i)
                delete curves[i];
            curves.RemoveAll();
            orientations.RemoveAll();
            delete patch;
            throw;
        }
        surface = patch;
        return 1000;
    }

    // Sphere case.
    GkAxis2Placement placement;
    placement.SetCanonical(P, GkVector3d(1.0, 0.0, 0.0), GkVector3d(0.0, 1.0, 0.0));
    GkBSplineCurve* meridian = nullptr;
    // The cap needs a closed rim that passes as an arc. Otherwise meridian stays null and the half
    // sphere below is built.
    if (n == 1 && edges[0]->GetCurve()->IsKindOf(GK_TYPE_BSPLINE_CURVE) &&
        edges[0]->GetCurve()->IsClosed(edges[0]->GetInterval(), 0.0)) {
        GkBSplineCurve const* rim = static_cast<GkBSplineCurve const*>(edges[0]->GetCurve());
        GkAxis2Placement A;
        double radius = 0.0, start = 0.0, end = 0.0;
        if (rim->IsArc(10, brepTol, A, radius, start, end)) {
            // N must point from the vertex towards the rim. With P at (0,0,0), the rim centre at
            // (0,0,3) and axis (0,0,-1), the product is -3 and N becomes (0,0,1); for d = 5 the
            // cap's top U is then (0,0,5).
            GkVector3d N = A.GetZAxis();
            if ((A.GetOrigin() - P).Dot(N) < 0.0)
                N = -N;
            GkVector3d R;
            status = rim->EvaluatePoint(rim->GetNaturalInterval().GetMin(), R);
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
            GkVector3d const U = P + d * N;
            status = GkBSplineCurve::CreateArcFromPoints(context, 3, P, R, U, GK_NURB_CIRCLE_QUADRATIC, meridian);
            if (status != 1000) {
                delete meridian;
                GK_REPORT(status);
                return status;
            }
            // The rim's axis goes into the X slot because the revolution below turns about the
            // placement's X axis.
            placement.SetCanonical(P, A.GetZAxis(), A.GetXAxis());
        }
    }
    GkBSplineSurface* sphere = nullptr;
    if (meridian) {
        status = GkBSplineSurface::CreateSurfOfRevolution(context, meridian, placement.GetOrigin(),
                                                          placement.GetXAxis(), 360.0, sphere, 0);
        delete meridian;
        if (status != 1000) {
            delete sphere;
            GK_REPORT(status);
            return status;
        }
        surface = sphere;
        return 1000;
    }
    // The half sphere faces where the gap lies; with the gap straight above
    // the vertex (or no direction at all) this is the world +Z side.
    GkVector3d const pole = my_mean_gap_direction(edges, P);
    // The direction is of length one or zero, so 0.5 separates the two cleanly despite rounding.
    if (pole.Length() > 0.5) {
        GkVector3d helper(1.0, 0.0, 0.0);
        // A helper nearly parallel to the pole would leave almost nothing after the projection
        // below, so Y replaces X there.
        if (gkos_Fabs(pole.Dot(helper)) > 0.9)
            helper = GkVector3d(0.0, 1.0, 0.0);
        GkVector3d X = helper - helper.Dot(pole) * pole;
        if (X.Unitize() == 1000)
            placement.SetCanonical(P, X, pole * X);
    }
    GkBSplineCurve* half = nullptr;
    // The half circle of radius d runs from +X through +Y to -X. Turning it 180 degrees about X
    // carries its middle from +Y over the pole to -Y, which covers the half facing the gap.
    status = GkBSplineCurve::CreateCircleSegment(context, 3, placement, d, 0.0, 180.0, GK_NURB_CIRCLE_QUADRATIC, half);
    if (status != 1000) {
        delete half;
        GK_REPORT(status);
        return status;
    }
    status = GkBSplineSurface::CreateSurfOfRevolution(context, half, placement.GetOrigin(), placement.GetXAxis(), 180.0,
                                                      sphere, 0);
    delete half;
    if (status != 1000) {
        delete sphere;
        GK_REPORT(status);
        return status;
    }
    surface = sphere;
    return 1000;
}
