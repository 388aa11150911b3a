// The corner patch: the surface that closes the hole where three or more
// fillet boundaries meet, analytic where the boundaries allow it, otherwise a
// blend tangent to the surfaces beyond each boundary.

#include "GkFilletCorner.h"

#include "GkFilletCornerInternal.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBlendSurface.h"
#include "GkBrep.h"
#include "GkBrepSrfSrf.h"
#include "GkContext.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkFilletExecutive.h"
#include "GkFilletSolver.h"
#include "GkObjDelete.h"
#include "GkPlane.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "gkos_error.h"

#include <cmath>
#include <vector>

#undef GK_FILE
#define GK_FILE "GkFilletCorner"

namespace {

// Chamfer edges on a rail-to-rail interpolation meet the patch plane at this angle tolerance.
double const kChamferAngleTolerance = 0.5235987755982988;

// Null edges pass through as null, so callers can test one pointer instead of two. The cast relies
// on the corner's edges having fillet vertices at their ends.
GkFilletVertex* my_start(GkFilletEdge* edge)
{
    return edge ? static_cast<GkFilletVertex*>(edge->GetStartVertex()) : nullptr;
}

// The primary edgeuse's patch, or the mate's where the primary has none.
GkFilletGeom* my_geom_of(GkFilletEdge* edge)
{
    GkFilletEdgeuse* primary = my_primary(edge);
    GkFilletGeom* geom = primary ? primary->GetFilletGeom() : nullptr;
    if (!geom) {
        GkFilletEdgeuse* mate = my_mate(edge);
        geom = mate ? mate->GetFilletGeom() : nullptr;
    }
    return geom;
}

// Takes the edge out of the corner's list, the executive's topology edges and
// the pseudo B-rep, and destroys it.
void my_drop_edge(GkFilletExecutive* executive, GkTA<GkFilletEdge*>* list, GkFilletEdge* edge)
{
    if (!edge)
        return;
    // The list and the executive let go of the edge before the delete, so neither is left with a
    // pointer to a destroyed edge. Either may be null, and an edge that is not in the list is
    // still destroyed.
    unsigned long index = 0;
    if (list && list->FindElement(edge, index))
        list->RemoveAt(index, 1);
    if (executive)
        executive->RemoveTopoEdge(edge);
    delete edge;
}

} // namespace

// ---- analytic patches ---------------------------------------------------------------------

long my_create_planar_surface(const GkContext& context, const GkTA<GkVector3d>& points, double /*tolerance*/,
                              GkSurface*& surface)
{
    // Cleared first, so after a failure the caller finds null rather than a stale pointer.
    surface = nullptr;
    if (points.GetSize() == 3) {
        GkVector3d const& p0 = points[0];
        GkVector3d const& p1 = points[1];
        GkVector3d const& p2 = points[2];
        // The cross product of two sides gives the plane's normal. Collinear points give a product
        // of zero length, which has no direction, hence the status check on Unitize.
        GkVector3d normal = (p1 - p0) * (p2 - p0);
        GKFC_CHECK(normal.Unitize());
        GkPlane* plane = new (context) GkPlane((p0 + p1 + p2) / 3.0, normal);
        if (!plane)
            GKFC_FAIL(1006);
        GkObjDelete guard(plane);
        // The domain is centred on the centroid and reaches s each way, s being the sum of the two
        // sides from p0. No corner is farther from the centroid than two thirds of s, so the
        // triangle fits inside. With sides of 3 and 4, s is 7 and the domain runs from -7 to 7 in
        // both directions.
        double const s = (p1 - p0).Length() + (p2 - p0).Length();
        GKFC_CHECK(plane->AdjustSTEPUVDomain(GkExtent2d(GkVector2d(-s, -s), GkVector2d(s, s))));
        guard.Clear();
        surface = plane;
        return 1000;
    }
    if (points.GetSize() == 4) {
        // The points arrive in loop order, but the last two are passed swapped, so that sides 0-1
        // and 3-2 run the same way. A unit square (0,0), (1,0), (1,1), (0,1) goes in as (0,0),
        // (1,0), (0,1), (1,1). In loop order the patch would cross itself. Four points off a
        // common plane give a bilinear patch, not a flat one.
        GkBSplineSurface* patch = nullptr;
        long const status = GkBSplineSurface::CreateBilinearSurface(context, points[0], points[1], points[3],
                                                                    points[2], patch);
        if (status != 1000) {
            delete patch;
            GKFC_FAIL(status);
        }
        if (!patch)
            GKFC_FAIL(1006);
        surface = patch;
        return 1000;
    }
    GKFC_FAIL(1001);
}

// Sweeps the boundary before the arc about the arc's axis and accepts the result only when the
// boundary after the arc lies on it. The curves must be in loop order, with index naming the arc.
// Boundaries that do not fit return 1001 without a report, since that is an ordinary answer here;
// failing geometry calls are reported.
long my_create_surf_of_revo(const GkContext& context, const GkTA<GkBSplineCurve*>& curves, unsigned long index,
                            double tolerance, GkSurface*& surface)
{
    surface = nullptr;
    unsigned long const n = curves.GetSize();
    if (n < 3 || index >= n || !curves[index])
        return 1001;
    GkAxis2Placement placement;
    double radius = 0.0, start = 0.0, end = 0.0;
    if (!curves[index]->IsArc(5, tolerance, placement, radius, start, end))
        return 1001;
    GkVector3d const origin = placement.GetOrigin();
    GkVector3d const axis = placement.GetZAxis();
    double const sweep = end - start;
    // With four sides the boundary facing the arc must be an arc as well, about the same axis line
    // and with nearly the same sweep, or no single surface of revolution can carry both.
    if (n == 4) {
        GkBSplineCurve const* opposite = curves[(index + 2) % 4];
        GkAxis2Placement placement2;
        double radius2 = 0.0, start2 = 0.0, end2 = 0.0;
        if (!opposite || !opposite->IsArc(5, tolerance, placement2, radius2, start2, end2))
            return 1001;
        if (!axis.IsColinearWith(placement2.GetZAxis(), origin, placement2.GetOrigin()))
            return 1001;
        if (std::fabs(sweep - (end2 - start2)) > 2.0)
            return 1001;
    }
    // Adding n before subtracting keeps the unsigned index from wrapping when the arc is boundary
    // 0. For n = 4 and index 0 the profile is boundary 3, the next is boundary 1 and the opposite
    // one is boundary 2.
    GkBSplineCurve const* profile = curves[(n + index - 1) % n];
    GkBSplineCurve const* next = curves[(index + 1) % n];
    if (!profile || !next)
        return 1001;
    GkBSplineSurface* revolved = nullptr;
    // Sweeping a tenth beyond the arc puts the following boundary inside the surface instead of
    // right on its border, where the coincidence test below would have no margin.
    long status = GkBSplineSurface::CreateSurfOfRevolution(context, profile, origin, axis, 1.1 * sweep, revolved, 0);
    // The guard is set before the status is looked at, so a surface handed out along with a
    // failure is freed too.
    GkObjDelete guard(revolved);
    if (status != 1000)
        GKFC_FAIL(status);
    if (!revolved)
        return 1001;
    int coincident = 0;
    GkSolution range;
    status = revolved->SimpleCoincidenceChecker(revolved->GetNaturalUVDomain(), *next, next->GetNaturalInterval(),
                                                tolerance, coincident, range);
    if (status != 1000)
        GKFC_FAIL(status);
    if (!coincident)
        return 1001;
    guard.Clear();
    surface = revolved;
    return 1000;
}

// Returns 1 with the patch added to m_aSurfaces, 0 when the boundaries allow no analytic patch, or
// an error code. Fillet corners try a surface of revolution or a sphere; chamfer corners try a
// patch through the corner points and recut the curved boundaries to lie on it. Callers must
// compare with 1, because error codes are nonzero too.
long GkFilletCorner::IsAnalyticCorner()
{
    unsigned long const n = m_aFilletEdges.GetSize();
    if (n < 3 || n > 4)
        return 0;
    // A single boundary whose generator reports type 3 rules the analytic patch out, before any
    // curve is collected.
    for (unsigned long i = 0; i < n; ++i) {
        GkFilletEdgeuse* primary = my_primary(m_aFilletEdges[i]);
        GkFilletGeom* geom = primary ? primary->GetFilletGeom() : nullptr;
        GkFilletSolver* solver = geom ? geom->GetFilletSolver() : nullptr;
        GkFilletSurfaceGenerator* generator = solver ? solver->GetFilletSurfaceGenerator() : nullptr;
        if (generator && generator->GetFilletSurfaceGeneratorType() == 3)
            return 0;
    }
    GkTA<GkVector3d> points(*m_pContext);
    GkTA<GkBSplineCurve*> curves(*m_pContext);
    int revolved = 0;
    unsigned long arcIndex = 0;
    for (unsigned long i = 0; i < n; ++i) {
        GkFilletEdge* edge = m_aFilletEdges[i];
        if (!edge)
            GKFC_FAIL(1006);
        // A chamfer needs the corner points, a fillet needs to know whether a rail-to-rail
        // interpolation edge is present. Such an edge selects the surface of revolution, and with
        // several of them the last one is taken as the arc.
        if (m_bChamfer) {
            GkFilletVertex* start = my_start(edge);
            if (start)
                points.Add(start->GetPoint());
        } else if (edge->GetFilletEdgeType() == GK_FE_RAIL_RAIL_INTERPOLATION) {
            if (edge->GetStatus() == GK_FS_INTERPOLATED)
                return 0;
            revolved = 1;
            // The edge index also serves as the index into curves, because each pass either adds
            // exactly one curve or leaves the method.
            arcIndex = i;
        } else {
            GkFilletGeom* geom = my_geom_of(edge);
            GkFilletSolver* solver = geom ? geom->GetFilletSolver() : nullptr;
            if (solver && solver->GetSolverType() == 2)
                return 0;
        }
        GkCurve* curve = edge->GetCurve();
        if (!curve || !curve->IsKindOf(kBSplineCurveType))
            GKFC_FAIL(1001);
        curves.Add(static_cast<GkBSplineCurve*>(curve));
    }

    if (!m_bChamfer) {
        GkSurface* patch = nullptr;
        long status = 1000;
        if (!revolved) {
            GkTA<GkCurve*> boundaries(*m_pContext);
            GkTA<GkOrTy> orientations(*m_pContext);
            GkBSplineSurface* sphere = nullptr;
            status = GkBSplineSurface::CreateSphereFromArcs(*m_pContext, curves, m_dApproximationTol, boundaries,
                                                            orientations, sphere);
            // Only the patch is wanted; the boundaries it names are the arcs themselves.
            patch = sphere;
        } else {
            status = my_create_surf_of_revo(*m_pContext, curves, arcIndex, m_dApproximationTol, patch);
        }
        // A failed or empty attempt counts as "not analytic" rather than as an error, so the
        // caller can go on to the blend.
        if (status != 1000 || !patch) {
            delete patch;
            return 0;
        }
        m_aSurfaces.Add(patch);
        return 1;
    }

    GK_ASSERT(points.GetSize() == n);
    GkSurface* plane = nullptr;
    // Corner points that give no patch, such as three on one line, also end in 0 and leave the
    // corner to the blend.
    if (my_create_planar_surface(*m_pContext, points, m_dApproximationTol, plane) != 1000 || !plane)
        return 0;
    // Owns the patch through the loop below, which has several error returns; it is released only
    // when m_aSurfaces takes the patch over.
    GkObjDelete planeGuard(plane);
    for (unsigned long i = 0; i < n; ++i) {
        GkFilletEdge* edge = m_aFilletEdges[i];
        GkCurve* curve = edge->GetCurve();
        if (!curve || !curve->IsKindOf(kBSplineCurveType))
            GKFC_FAIL(1001);
        GkVector3d origin, span;
        // A straight boundary already lies on the patch, since the patch's sides are the straight
        // lines between its corners. The other boundaries are replaced by the curve in which the
        // patch meets the surface beyond them.
        if (curve->IsLine(10, m_dApproximationTol, origin, span))
            continue;
        GkSurface* beyond = nullptr;
        double tolerance = 0.0, angleTolerance = 0.0;
        // The surface beyond an interpolation edge is that of the model face, accepted only when
        // it is a B-spline surface; for other edges it is the neighbouring fillet's own surface.
        // The tolerances come from the same source. Without a surface there is nothing to
        // intersect, and the method fails with 1006.
        if (edge->GetFilletEdgeType() == GK_FE_RAIL_RAIL_INTERPOLATION) {
            GkFace* face = edge->GetOriginalFace();
            if (!face)
                GKFC_FAIL(1006);
            GkSurface* surface = face->GetSurface();
            if (surface && surface->IsKindOf(kBSplineSurfaceType))
                beyond = surface;
            tolerance = face->GetTolerance();
            angleTolerance = kChamferAngleTolerance;
        } else {
            GkFilletEdgeuse* primary = my_primary(edge);
            GkFilletGeom* geom = primary ? primary->GetFilletGeom() : nullptr;
            GkFilletSolver* solver = geom ? geom->GetFilletSolver() : nullptr;
            beyond = geom ? geom->GetFilletSurface() : nullptr;
            if (solver) {
                tolerance = solver->GetApproximationTol();
                angleTolerance = solver->GetAngleTolerance();
            }
        }
        if (!beyond)
            GKFC_FAIL(1006);
        GkVertex* start = edge->GetStartVertex();
        GkVertex* other = edge->GetOtherVertex(start);
        if (!start || !other)
            GKFC_FAIL(1006);
        // The chord from start to end gives the intersection the direction in which the section
        // has to run, so the new curve keeps the sense of the edge.
        GkVector3d direction = other->GetPoint() - start->GetPoint();
        GkBSplineCurve* section = nullptr;
        GkBSplineCurve* uvOnBeyond = nullptr;
        GkBSplineCurve* uvOnPlane = nullptr;
        GKFC_CHECK(my_srf_srf_intersection(*m_pContext, start, other, &direction, beyond, plane, tolerance,
                                            angleTolerance, section, uvOnBeyond, uvOnPlane, 0));
        delete uvOnPlane;
        // The old curve is fetched before SetCurve replaces it and deleted afterwards, so the edge
        // does not point to a deleted curve at any moment.
        GkCurve* old = edge->GetCurve();
        edge->SetCurve(section);
        section->SetOwner(edge);
        delete old;
        // The section's UV curve on the surface beyond replaces the primary edgeuse's trim curve.
        // Without a primary nothing would own it, so it is deleted.
        GkFilletEdgeuse* primary = my_primary(edge);
        if (primary) {
            delete primary->GetUVTrimCurvePointer();
            primary->SetUVCurve(uvOnBeyond);
        } else {
            delete uvOnBeyond;
        }
    }
    planeGuard.Clear();
    m_aSurfaces.Add(plane);
    return 1;
}

// ---- the blend patch ------------------------------------------------------------------------

namespace {

// A lifted interpolation edge carries a curve lifted from its UV interpolant
// while the patch is built, and its mate borrows the primary's UV curve. When
// the patch fails every such edge is put back as it was, so neither curve is
// lost nor a UV curve held by both edgeuses.
struct LiftedEdges {
    struct Entry {
        GkFilletEdge* edge;
        GkCurve* curve;         // the edge's own curve, set aside
        GkBSplineCurve* mateUV; // the mate's own UV curve, set aside
    };
    std::vector<Entry> entries;
    // Stays 0 until the patch is complete. While it is 0, leaving CreateCornerPatch by any return
    // undoes the lifting.
    int committed = 0;

    ~LiftedEdges()
    {
        if (committed)
            return;
        // Undoes the entries newest first, the reverse of the order in which they were made.
        for (unsigned long i = entries.size(); i-- > 0;) {
            Entry const& entry = entries[i];
            GkCurve* lifted = entry.edge->GetCurve();
            entry.edge->SetCurve(entry.curve);
            // If the edge still holds its own curve there is no lifted one to delete, and deleting
            // here would destroy the curve just put back.
            if (lifted != entry.curve)
                delete lifted;
            GkFilletEdgeuse* mate = my_mate(entry.edge);
            if (mate)
                mate->SetUVCurve(entry.mateUV);
        }
    }
};

} // namespace

// Tries the analytic patch, then the corner blend for three or four sides, then the B-spline blend
// for more sides or when the first blend gives nothing. The boundary loop is rotated first,
// because the blend treats its first and last boundaries specially. A patch whose face cannot be
// built is reported to the executive as 2005 and returns 1001.
long GkFilletCorner::CreateCornerPatch()
{
    // Anything but 1, error codes included, goes on to the blend below.
    if (IsAnalyticCorner() == 1) {
        if (MakeFaceBrep() != 1000) {
            if (m_pExecutive)
                m_pExecutive->FilletCornerErr(this, 2005);
            return 1001;
        }
        return 1000;
    }

    unsigned long const n = m_aFilletEdges.GetSize();
    int const type = GetCornerType();
    if (n < 3)
        GKFC_FAIL(1001);
    for (unsigned long i = 0; i < n; ++i)
        if (!m_aFilletEdges[i])
            GKFC_FAIL(1006);

    // The first boundary: a three-sided blend degenerates at the start of its
    // first boundary, a four-sided one takes the interpolation edge last.
    unsigned long r = 0;
    GkFilletVertex* special = nullptr;
    GkFilletEdge* interpolation = nullptr;
    if (n == 3) {
        // A fillet-by-fillet vertex takes precedence here: the last one found wins, even over a
        // rail-by-edgeuse vertex seen earlier. Among rail-by-edgeuse vertices the first is kept.
        if (type == 5 || type == 7) {
            for (unsigned long i = 0; i < n; ++i) {
                GkFilletVertex* start = my_start(m_aFilletEdges[i]);
                if (!start)
                    continue;
                if (start->GetFilletVertexType() == GK_FV_FILLET_X_FILLET)
                    special = start;
                else if (start->GetFilletVertexType() == GK_FV_RAIL_X_EDGEUSE && !special)
                    special = start;
            }
        } else if (type == 6) {
            for (unsigned long i = 0; i < n && !special; ++i) {
                GkFilletVertex* start = my_start(m_aFilletEdges[i]);
                if (start && start->GetFilletVertexType() == GK_FV_RAIL_X_RAIL)
                    special = start;
            }
        } else if (type == 12) {
            for (unsigned long i = 0; i < m_aFilletVertices.GetSize(); ++i) {
                GkFilletVertex* v = m_aFilletVertices[i];
                if (!v || v->GetFilletVertexType() != GK_FV_RAIL_X_RAIL)
                    continue;
                // For this type a rail-by-rail vertex decides only if it is the sole one. A second
                // clears the choice, and the side lengths below settle it.
                if (special) {
                    special = nullptr;
                    break;
                }
                special = v;
            }
        }
        if (!special && m_aFilletVertices.GetSize() >= 3 && m_aFilletVertices[0] && m_aFilletVertices[1] &&
            m_aFilletVertices[2]) {
            // Picks the vertex whose two adjoining sides are closest in length, like the apex of
            // an isosceles triangle. d[i] runs from vertex i to the next, so d[i - 1] and d[i]
            // meet at vertex i, and d[2] and d[0] at vertex 0. With lengths 5, 3 and 5.2 the
            // differences are 0.2, 2 and 2.2, so vertex 0 is taken. Ties keep the lower index.
            double d[3];
            for (unsigned long i = 0; i < 3; ++i)
                d[i] = (m_aFilletVertices[(i + 1) % 3]->GetPoint() - m_aFilletVertices[i]->GetPoint()).Length();
            unsigned long best = 0;
            double bestDiff = std::fabs(d[2] - d[0]);
            for (unsigned long i = 1; i < 3; ++i) {
                double const diff = std::fabs(d[i - 1] - d[i]);
                if (diff < bestDiff) {
                    bestDiff = diff;
                    best = i;
                }
            }
            special = m_aFilletVertices[best];
        }
        // Starts the loop at the edge that begins at the chosen vertex. If none does, r stays 0
        // and the order is unchanged.
        for (unsigned long i = 0; i < n && special; ++i)
            if (m_aFilletEdges[i]->GetVertex() == special) {
                r = i;
                break;
            }
    } else if (n == 4) {
        for (unsigned long i = 0; i < n; ++i)
            if (m_aFilletEdges[i]->GetFilletEdgeType() == GK_FE_RAIL_RAIL_INTERPOLATION) {
                interpolation = m_aFilletEdges[i];
                // Starting one past the interpolation edge puts it at position 3. With i = 1, r is
                // 2 and the edges are taken as 2, 3, 0, 1. UpdateCornerGeometry depends on this
                // when it looks for the edge behind curves[3].
                r = (i + 1) % 4;
                break;
            }
        if (!interpolation && type == 7 && m_aFilletEdges[0]->GetFilletEdgeType() != GK_FE_CROSS_SECTION)
            r = 1;
    }

    // Four parallel lists: position c describes the same boundary in each, so each pass of the
    // loop must add one entry to all of them, even a null one.
    GkTA<GkCurve*> curves(*m_pContext);
    GkTA<GkOrTy> orientations(*m_pContext);
    GkTA<GkBSplineCurve*> uvCurves(*m_pContext);
    GkTA<GkSurface*> surfaces(*m_pContext);
    LiftedEdges lifted;
    for (unsigned long c = 0; c < n; ++c) {
        GkFilletEdge* f = m_aFilletEdges[(c + r) % n];
        GkFilletEdgeuse* eu = my_primary(f);
        GkFilletEdgeuse* mu = my_mate(f);
        if (!eu || !mu)
            GKFC_FAIL(1006);
        GkFilletEdgeType const fType = f->GetFilletEdgeType();
        GkBSplineCurve* uvCurve = nullptr;
        GkSurface* adjacent = nullptr;
        // An edge with an original face borders the model: its UV curve comes from the mate and
        // its surface from the face. Other edges border a fillet, and both come from the primary
        // edgeuse.
        if (GkFace* face = f->GetOriginalFace()) {
            GK_ASSERT(fType == GK_FE_RAIL_RAIL_INTERPOLATION || fType == GK_FE_BLENDING_RAIL ||
                      fType == GK_FE_CROSS_SECTION || fType == GK_FE_ON_EXTEND_EDGE);
            adjacent = face->GetSurface();
            // Here the blend gets no neighbouring surface for this boundary, though its UV curve
            // is still passed on.
            if (fType == GK_FE_ON_EXTEND_EDGE && type == 6)
                adjacent = nullptr;
            if (f->GetStatus() == GK_FS_INTERPOLATED) {
                GkBSplineCurve* u = eu->GetUVTrimCurvePointer();
                if (!u)
                    GKFC_FAIL(1006);
                if (!adjacent)
                    GKFC_FAIL(1006);
                // Read before the mate is made to share the primary's curve, as this is the only
                // record of what has to be put back.
                GkBSplineCurve* mateUV = mu->GetUVTrimCurvePointer();
                GkBSplineCurve* curve3d = nullptr;
                double deviation = 0.0;
                long const status = adjacent->LiftCurve(*m_pContext, adjacent->GetNaturalUVDomain(), *u,
                                                        u->GetNaturalInterval(), m_dApproximationTol, deviation,
                                                        curve3d, 0);
                if (status != 1000) {
                    delete curve3d;
                    GKFC_FAIL(status);
                }
                if (!curve3d)
                    GKFC_FAIL(1006);
                // The entry is recorded before either curve is swapped, so the destructor already
                // knows the edge's original state when the changes start.
                lifted.entries.push_back(LiftedEdges::Entry{f, f->GetCurve(), mateUV});
                mu->SetUVCurve(u);
                f->SetCurve(curve3d);
                curve3d->SetOwner(f);
            }
            uvCurve = mu->GetUVTrimCurvePointer();
        } else {
            // A cross-section is reshaped only when both its neighbours in the loop are
            // cross-sections too, and a special vertex or an interpolation edge exists to shape it
            // towards. Adding n before subtracting 1 keeps the previous index valid for c = 0 and
            // r = 0.
            if (fType == GK_FE_CROSS_SECTION && (special || interpolation) &&
                m_aFilletEdges[(r + n + c - 1) % n]->GetFilletEdgeType() == GK_FE_CROSS_SECTION &&
                m_aFilletEdges[(c + r + 1) % n]->GetFilletEdgeType() == GK_FE_CROSS_SECTION) {
                double ratio = 1.0;
                if (interpolation) {
                    GkCurve* icurve = interpolation->GetCurve();
                    if (!icurve)
                        GKFC_FAIL(1006);
                    GkExtent1d const range = icurve->GetNaturalInterval();
                    GkVector3d atStart[2], atEnd[2];
                    GKFC_CHECK(icurve->Evaluate(range.GetMin(), 1, 1, atStart));
                    GKFC_CHECK(icurve->Evaluate(range.GetMax(), 1, 1, atEnd));
                    double const endLength = atEnd[1].Length();
                    // The ratio compares the lengths of the interpolation curve's first derivative
                    // at its start and its end, held between 0.25 and 4. Lengths 6 and 2 give 3;
                    // 10 and 2 give 5, cut to 4. A zero length at the end would divide by zero and
                    // is given 4 directly. With only a special vertex the ratio stays 1.
                    ratio = endLength > 0.0 ? atStart[1].Length() / endLength : 4.0;
                    if (ratio < 0.25)
                        ratio = 0.25;
                    if (ratio > 4.0)
                        ratio = 4.0;
                }
                // The tolerance of the filleted vertex's B-rep is used where there is one,
                // otherwise a tenth of the approximation tolerance.
                double tolerance = m_dApproximationTol / 10.0;
                if (m_pFilletedVertex && m_pFilletedVertex->GetBrep())
                    tolerance = m_pFilletedVertex->GetBrep()->GetTolerance();
                GKFC_CHECK(f->AdjustCrossSection(*m_pContext, tolerance, ratio, special));
            }
            // Fetched after the adjustment above, as is the edge's 3D curve below, so the blend
            // works with the adjusted section.
            uvCurve = eu->GetUVTrimCurvePointer();
            GkFilletGeom* geom = eu->GetFilletGeom();
            if (!geom)
                GKFC_FAIL(1006);
            adjacent = geom->GetFilletSurface();
        }
        curves.Add(f->GetCurve());
        orientations.Add(1);
        uvCurves.Add(uvCurve);
        surfaces.Add(adjacent);
    }

    GkTA<GkSurface*> patches(*m_pContext);
    // Frees the patches on any failure until m_aSurfaces has taken them over.
    GkObjsDelete<GkSurface*> patchGuard(&patches);
    if (n <= 4) {
        // These selections depend on corner type, side count and the presence of an interpolation
        // edge. The shape value is passed only for type 6; other corners pass null.
        int first = 0, second = 1;
        double shape = 0.4;
        double* shapeValue = nullptr;
        if (type == 6) {
            second = 0;
            shapeValue = &shape;
        } else if (type == 12 && n == 4 && !interpolation) {
            first = 1;
        } else if (type == 7 && n == 4) {
            second = 0;
        }
        GkTA<GkBSplineCurve*> pieces(*m_pContext);
        // Frees the pieces nobody took. UpdateCornerGeometry nulls the entries it hands to edges,
        // which keeps them from being freed here as well.
        GkObjsDelete<GkBSplineCurve*> pieceGuard(&pieces);
        // Starts at a value UpdateCornerGeometry ignores, so a blend that sets no kind leaves the
        // boundaries alone.
        unsigned long kind = 9999;
        // Only the outputs count: a blend that fails leaves the fallback to decide.
        (void)GkBlendSurface::CreateCornerBlend(*m_pContext, curves, orientations, uvCurves, surfaces,
                                                m_dApproximationTol, m_dTangencyTol, first, second, shapeValue,
                                                patches, pieces, kind);
        // The split of a boundary is taken over only with a patch to go with
        // it: the fallback still needs the boundaries as they are.
        if (pieces.GetSize() && patches.GetSize())
            GKFC_CHECK(UpdateCornerGeometry(curves, orientations, uvCurves, surfaces, pieces, kind));
    }
    if (!patches.GetSize())
        GKFC_CHECK(GkBSplineSurface::CreateCornerBlend(*m_pContext, curves, orientations, uvCurves, surfaces,
                                                        m_dApproximationTol, m_dTangencyTol, patches));

    // From here the corner holds the patches, and the guard is cleared at once so that they do not
    // have two owners.
    m_aSurfaces.Append(patches);
    patchGuard.Clear();
    if (MakeFaceBrep() != 1000) {
        if (m_pExecutive)
            m_pExecutive->FilletCornerErr(this, 2005);
        return 1001;
    }

    // The primary edgeuse's UV slot hands the lifted curve on to the model
    // edge the run makes for the edge.
    for (unsigned long i = 0; i < lifted.entries.size(); ++i) {
        LiftedEdges::Entry const& entry = lifted.entries[i];
        GkFilletEdge* f = entry.edge;
        GkFilletEdgeuse* eu = my_primary(f);
        GkFilletEdgeuse* mu = my_mate(f);
        GkCurve* curve3d = f->GetCurve();
        // The edge gets its own curve back, and the lifted one loses its owner before it moves
        // into the primary's UV slot.
        f->SetCurve(entry.curve);
        curve3d->SetOwner(nullptr);
        // The mate still shares this UV curve, so it must receive its own again below, or it would
        // be left pointing to a deleted one.
        delete eu->GetUVTrimCurvePointer();
        eu->SetUVCurve(static_cast<GkBSplineCurve*>(curve3d));
        mu->SetUVCurve(entry.mateUV);
        // Handed to the executive only now, when the edge and both edgeuses hold their final
        // curves.
        if (m_pExecutive)
            m_pExecutive->AddTopoEdges(f);
    }
    lifted.committed = 1;
    return 1000;
}

// Acts only on kind 2, where the blend has split the interpolation boundary in three: the edge is
// replaced by a chain of three edges through two new vertices. newCurves holds the three 3D curves
// first, then their three UV curves. Other kinds leave the corner unchanged and count as success.
long GkFilletCorner::UpdateCornerGeometry(GkTA<GkCurve*>& curves, GkTA<GkOrTy>& orientations,
                                          GkTA<GkBSplineCurve*>& /*uvCurves*/, GkTA<GkSurface*>& /*surfaces*/,
                                          GkTA<GkBSplineCurve*>& newCurves, unsigned long kind)
{
    if (kind != 2)
        return 1000;
    if (curves.GetSize() < 4 || orientations.GetSize() < 4 || newCurves.GetSize() < 6 || !curves[3])
        GKFC_FAIL(1001);
    // The edge is found through its curve's owner, so that owner must be set properly; for a
    // lifted curve CreateCornerPatch does this right after the swap. A null or foreign owner ends
    // in 1001.
    GkObject* owner = curves[3]->GetOwner();
    GkFilletEdge* e = dynamic_cast<GkFilletEdge*>(owner);
    if (!e || e->GetFilletEdgeType() != GK_FE_RAIL_RAIL_INTERPOLATION)
        GKFC_FAIL(1001);
    // All six pieces are checked before the topology is touched, so a missing one leaves the
    // corner as it was.
    for (unsigned long k = 0; k < 6; ++k)
        if (!newCurves[k])
            GKFC_FAIL(1006);
    GkFace* face = e->GetOriginalFace();
    GkFilletVertex* a = my_start(e);
    GkFilletVertex* b = static_cast<GkFilletVertex*>(e->GetOtherVertex(a));
    if (!a || !b)
        GKFC_FAIL(1006);
    int const lifted = e->GetStatus() == GK_FS_INTERPOLATED;
    // With orientation 2 the curve runs against the edge, so the ends are exchanged to make the
    // chain follow the curve.
    if (orientations[3] == 2) {
        GkFilletVertex* swap = a;
        a = b;
        b = swap;
    }
    if (!m_pPseudoBrep)
        GKFC_FAIL(1006);
    GkFilletVertex* n1 = new (m_pPseudoBrep) GkFilletVertex(m_pPseudoBrep, this);
    GkFilletVertex* n2 = new (m_pPseudoBrep) GkFilletVertex(m_pPseudoBrep, this);
    if (!n1 || !n2) {
        delete n1;
        GKFC_FAIL(1006);
    }
    m_aFilletVertices.Add(n1);
    m_aFilletVertices.Add(n2);
    // Piece k joins chain[k] to chain[k + 1] and takes 3D curve k and UV curve k + 3. For k = 1
    // that is n1 to n2 with curves 1 and 4.
    GkFilletVertex* chain[4] = {a, n1, n2, b};
    for (unsigned long k = 0; k < 3; ++k) {
        GkFilletEdge* piece = nullptr;
        GKFC_CHECK(GkFilletEdge::MakeFilletEdge(m_pPseudoBrep, chain[k], chain[k + 1], piece, this));
        piece->SetFilletEdgeType(GK_FE_RAIL_RAIL_INTERPOLATION);
        piece->SetOriginalFace(face);
        piece->SetStatus(GK_FS_PROCESSED);
        m_aFilletEdges.Add(piece);
        piece->SetCurve(newCurves[k]);
        newCurves[k]->SetOwner(piece);
        // The UV curve goes to the mate, the side from which CreateCornerPatch reads the curve of
        // an edge with an original face.
        my_mate(piece)->SetUVCurve(newCurves[k + 3]);
        // The edge owns the curves now; nulling the entries keeps the caller's guard from deleting
        // them.
        newCurves[k] = nullptr;
        newCurves[k + 3] = nullptr;
    }
    // The replaced edge goes last, once nothing here reads it any more.
    if (!lifted)
        my_drop_edge(m_pExecutive, &m_aFilletEdges, e);
    return 1000;
}

// ---- the overrides ----------------------------------------------------------------------------

long GkFillet3x2Corner::CreateCornerPatch()
{
    // With six edges, or four at a type 5 corner, the first three bound the corner patch and the
    // remainder is set aside. Other corners have nothing to separate and use the base method
    // directly.
    unsigned long const n = m_aFilletEdges.GetSize();
    if (!(n == 6 || (n == 4 && GetCornerType() == 5)))
        return GkFilletCorner::CreateCornerPatch();

    GkTA<GkFilletEdge*> first(*m_pContext);
    GkTA<GkFilletEdge*> rest(*m_pContext);
    for (unsigned long i = 0; i < n; ++i)
        (i < 3 ? first : rest).Add(m_aFilletEdges[i]);
    GkSurface* endPatch = nullptr;
    if (n == 6) {
        // The member list is narrowed to the second group, so CreateEndPatch works on those edges
        // alone.
        m_aFilletEdges.ReSet();
        m_aFilletEdges.Append(rest);
        GkFilletEdge* extension = nullptr;
        for (unsigned long i = 0; i < rest.GetSize() && !extension; ++i) {
            if (!rest[i])
                break;
            if (rest[i]->GetFilletEdgeType() == GK_FE_RAIL_EXTENSION)
                extension = rest[i];
        }
        if (!extension || !extension->GetCurve())
            GKFC_FAIL(1006);
        GkCurve* curve = extension->GetCurve();
        // The extension's length decides whether there is an end to close. Longer than the
        // approximation tolerance, it gets an end patch; otherwise the end has shrunk to nothing,
        // and one edge that is neither the extension nor a fillet-by-side-face edge is dropped as
        // redundant.
        if (curve->ApproximateLength(curve->GetNaturalInterval(), 5) > m_dApproximationTol) {
            GKFC_CHECK(CreateEndPatch());
            if (m_aSurfaces.GetSize())
                endPatch = m_aSurfaces[0];
            // The end patch is held back while the base method runs, so m_aSurfaces then contains
            // the corner patch alone. It is added again afterwards.
            m_aSurfaces.ReSet();
        } else {
            for (unsigned long i = 0; i < rest.GetSize(); ++i) {
                GkFilletEdge* spare = rest[i];
                if (!spare || spare->GetFilletEdgeType() == GK_FE_FILLET_X_SIDE_FACE || spare == extension)
                    continue;
                // The edge has to leave rest before it is destroyed, since rest is appended to the
                // corner's list at the end. The loop stops here because one edge is enough and the
                // indices have shifted.
                rest.RemoveAt(i, 1);
                my_drop_edge(m_pExecutive, &m_aFilletEdges, spare);
                break;
            }
        }
    }
    // The base method must see a three-sided loop. The other edges return after it, behind any
    // edges it added itself.
    m_aFilletEdges.ReSet();
    m_aFilletEdges.Append(first);
    GKFC_CHECK(GkFilletCorner::CreateCornerPatch());
    if (endPatch)
        m_aSurfaces.Add(endPatch);
    m_aFilletEdges.Append(rest);
    return 1000;
}

// Turns a four-sided corner into a three-sided one by merging the edge on the model edge into the
// extended edge, then leaves the patch to the base method. The vertex between the two edges
// disappears, and its uses move to the far end of the removed edge.
long GkFillet3x2MixedConvexityCorner::CreateCornerPatch()
{
    if (m_aFilletEdges.GetSize() != 4)
        GKFC_FAIL(1001);
    GkFilletEdge* onEdge = nullptr;
    GkFilletEdge* extended = nullptr;
    for (unsigned long i = 0; i < 4; ++i) {
        GkFilletEdge* edge = m_aFilletEdges[i];
        if (!edge)
            continue;
        if (edge->GetFilletEdgeType() == GK_FE_ON_EDGE)
            onEdge = edge;
        else if (edge->GetFilletEdgeType() == GK_FE_ON_EXTEND_EDGE)
            extended = edge;
    }
    if (!onEdge || !extended)
        GKFC_FAIL(1006);
    GkFilletVertex* v = static_cast<GkFilletVertex*>(onEdge->GetVertex());
    GkFilletVertex* w = static_cast<GkFilletVertex*>(onEdge->GetOtherVertex(v));
    // The merge needs the on-edge to start at the on-vertex and the extended edge not to start
    // there. Other arrangements are refused before anything is changed.
    if (!v || !w || v->GetFilletVertexType() != GK_FV_ON_VERTEX || extended->GetVertex() == v)
        GKFC_FAIL(1001);
    GkCurve* onCurve = onEdge->GetCurve();
    GkCurve* extCurve = extended->GetCurve();
    if (!onCurve || !extCurve || !onCurve->IsKindOf(kBSplineCurveType) || !extCurve->IsKindOf(kBSplineCurveType))
        GKFC_FAIL(1006);
    GkBSplineCurve* const kept = static_cast<GkBSplineCurve*>(extCurve);
    GkBSplineCurve const& on = *static_cast<GkBSplineCurve*>(onCurve);
    // Tried in place first, so in the common case the extended edge keeps its curve object.
    long status = kept->JoinWith(1, on, 0, 1);
    if (status == 1001 && kept->GetType() != GK_TYPE_BSPLINE_CURVE) {
        // Where the extended faces meet is a line or an arc, which joins only
        // its own continuation, and an arc not across its seam: the edge on
        // is then joined to a plain copy of its record, which the extended
        // edge takes in its place.
        GkBSplineCurve* plain = new (*m_pContext) GkBSplineCurve(*kept);
        if (!plain)
            GKFC_FAIL(1006);
        status = plain->JoinWith(1, on, 0, 1);
        if (status != 1000) {
            delete plain;
            GKFC_FAIL(status);
        }
        extended->SetCurve(plain);
        plain->SetOwner(extended);
        // The replaced curve is deleted only if the extended edge owned it; otherwise it belongs
        // to something else that may still use it.
        if (kept->GetOwner() == static_cast<GkObject*>(extended))
            delete kept;
    }
    GKFC_CHECK(status);
    unsigned long index = 0;
    if (!m_aFilletVertices.FindElement(v, index))
        GKFC_FAIL(1001);
    m_aFilletVertices.RemoveAt(index, 1);
    // The on-edge can go only after the join, which reads its curve. Its removal brings the list
    // down to the three edges the base method needs.
    my_drop_edge(m_pExecutive, &m_aFilletEdges, onEdge);
    GkTA<GkVertexuse*> uses(*m_pContext);
    // The uses are gathered in a separate list first, because removing them from v while walking
    // its own would disturb the walk. They must all be attached to w before v is deleted.
    v->GetVertexuses(uses);
    for (unsigned long i = 0; i < uses.GetSize(); ++i) {
        GKFC_CHECK(v->Remove(uses[i]));
        GKFC_CHECK(w->PostInsert(uses[i]));
    }
    delete v;
    GkFilletEdgeuse* mate = my_mate(extended);
    // The mate's UV curve describes the extended edge before the join and no longer matches the
    // longer 3D curve, so it is deleted and the slot cleared.
    if (mate) {
        delete mate->GetUVTrimCurvePointer();
        mate->SetUVCurve(nullptr);
    }
    GKFC_CHECK(GkFilletCorner::CreateCornerPatch());
    return 1000;
}
