// The tolerance policy of made faces and B-reps, their UV trim curves, and
// the checks that decide whether a finished face is acceptable.

#include "QxKalyxTrimInternal.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkCrvOnSurf.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkLoop.h"
#include "GkLoopuse.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkTrimmingTools.h"
#include "GkVertex.h"

#include <cfloat>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The points of a curve's natural interval tessellated at 1/100 of its
// 5-chord length and 20 degrees.
long my_Tessellate(GkCurve const* curve, GkTA<GkVector3d>& points)
{
    GkExtent1d const interval = curve->GetNaturalInterval();
    // The step follows the curve's own length, so the same helper suits 3D edges and UV trims: an
    // edge of length 500 is tessellated with 5, a trim of length 2 with 0.02.
    double const length = curve->ApproximateLength(interval, 5);
    return curve->Tessellate(interval, length / 100.0, 20.0, 0, nullptr, &points);
}

} // namespace

// ---- tolerances --------------------------------------------------------------------------

long QxKalyxTrimmingTools::AdjustBrepTolerance(GkBrep* brep)
{
    if (!brep)
        QXTRIM_FAIL(1006);
    GkTA<GkEdge*> edges(*brep->GetContext());
    QXTRIM_CHECK(brep->GetEdges(edges));
    // The loosest edge decides. With a B-rep tolerance of 1e-5, a largest edge tolerance up to
    // 0.01 changes nothing, 0.02 raises the B-rep's tolerance, and anything over 1.0 fails with
    // 1001.
    double largest = 0.0;
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        QXTRIM_CHECK(edges[i]->ValidateGeometry(1));
        largest = std::fmax(largest, edges[i]->GetTolerance());
    }
    double const tolerance = brep->GetTolerance();
    if (largest > 100000.0 * tolerance)
        QXTRIM_FAIL(1001);
    // Dividing by 900 rather than 1000 leaves the ratio clearly under this limit, so a second call
    // with the same edges changes nothing: 0.02 against 1e-5 gives 2.22e-5, a ratio of 900.
    if (largest > 1000.0 * tolerance)
        brep->SetTolerance(largest / 900.0);
    return 1000;
}

// Sets each edge's tolerance from how far its UV trims miss it. The trims are made just to learn
// that deviation. The B-rep is passed as const, yet its edges change.
long QxKalyxTrimmingTools::EstimateTolerances(GkBrep const* brep)
{
    if (!brep)
        QXTRIM_FAIL(1006);
    GkContext const& context = *brep->GetContext();
    GkTA<GkFace*> faces(context);
    QXTRIM_CHECK(brep->GetFaces(faces));
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkSurface* surface = faces[i]->GetSurfacePointer();
        long status = qx_assert2(surface && surface->GetOwner(), "QxKalyxTrim", __LINE__, 1005);
        if (status != 1000)
            return status;
    }
    GkTA<GkEdge*> edges(context);
    QXTRIM_CHECK(brep->GetEdges(edges));
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        // The B-rep's tolerance is the floor: with 1e-5 there and deviations of 3e-5 and 1e-6 on
        // two uses, the edge gets 6e-5.
        double tolerance = brep->GetTolerance();
        GkTA<GkEdgeuse*> uses(context);
        QXTRIM_CHECK(edges[i]->GetEdgeuses(uses));
        for (unsigned long k = 0; k < uses.GetSize(); ++k) {
            if (uses[k]->GetOrientation() != 1)
                continue;
            double deviation = 0.0;
            GkBSplineCurve* curve = nullptr;
            // A use whose trim cannot be made does not fail the call; it just adds nothing to the
            // edge's tolerance. The pointer starts as null, so the delete holds for that case too.
            if (uses[k]->CreateUVTrimCurve(deviation, curve, nullptr) == 1000)
                tolerance = std::fmax(tolerance, 2.0 * deviation);
            delete curve;
        }
        QXTRIM_CHECK(edges[i]->SetTolerance(tolerance, 1));
    }
    // The first loop made sure that every surface had an owner, so one without an owner here lost
    // it during the work on the edges. Its face is then set as the owner.
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        if (!faces[i]->GetSurfacePointer()->GetOwner())
            faces[i]->GetSurfacePointer()->SetOwner(faces[i]);
    return 1000;
}

// Works from the 3D edge curves and not from UV trims, so no trims need to exist yet. An edge
// without a curve fails the call, since the width would otherwise be judged from part of the
// boundary.
long LoopsWidthBound(GkFace const* face, double& width)
{
    if (!face)
        QXTRIM_FAIL(1006);
    GkContext const& context = *face->GetContext();
    GkTA<GkEdge*> edges(context);
    face->GetEdges(edges);
    GkTA<GkVector3d> points(context);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkCurve const* curve = edges[i]->GetCurve();
        if (!curve)
            QXTRIM_FAIL(1006);
        QXTRIM_CHECK(my_Tessellate(curve, points));
    }
    QXTRIM_CHECK(FindWidthBound(points, width));
    return 1000;
}

// Lowers the tolerance until the narrowest face is 20 tolerances wide. With 0.01 and a narrowest
// width of 0.1, 0.2 exceeds 0.1 and the tolerance becomes 0.005. A B-rep without faces keeps its
// tolerance, as narrowest stays at DBL_MAX.
long AdjustToleranceForLoopWidth(GkBrep* brep)
{
    if (!brep)
        QXTRIM_FAIL(1006);
    GkContext const& context = *brep->GetContext();
    GkTA<GkFace*> faces(context);
    QXTRIM_CHECK(brep->GetFaces(faces));
    double narrowest = DBL_MAX;
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        double width = 0.0;
        QXTRIM_CHECK(LoopsWidthBound(faces[i], width));
        narrowest = std::fmin(narrowest, width);
    }
    if (!(20.0 * brep->GetTolerance() > narrowest))
        return 1000;
    double const t = narrowest / 20.0;
    // B-rep, faces, edges and vertices get the same value, whatever each had before, so tolerances
    // worked out per edge by EstimateTolerances have to be set after this step if they are to
    // last.
    brep->SetTolerance(t);
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        faces[i]->SetTolerance(t);
    GkTA<GkEdge*> edges(context);
    QXTRIM_CHECK(brep->GetEdges(edges));
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        QXTRIM_CHECK(edges[i]->SetTolerance(t, 1));
    GkTA<GkVertex*> vertices(context);
    QXTRIM_CHECK(brep->GetVertices(vertices));
    for (unsigned long i = 0; i < vertices.GetSize(); ++i)
        QXTRIM_CHECK(vertices[i]->SetTolerance(t, 1));
    return 1000;
}

// ---- UV trim curves ----------------------------------------------------------------------

long QxKalyxTrimmingTools::CreateUVTrimCurves(GkFace const* face)
{
    if (!face)
        QXTRIM_FAIL(1006);
    double r[6];
    long const status = face->CreateTrimCurves(1, nullptr, nullptr, r[0], r[1], r[2], r[3], r[4], r[5]);
    // 1001 becomes 2323 so that a caller can tell a failed trim creation from the 1001 that other
    // checks here return.
    if (status == 1001)
        QXTRIM_FAIL(2323);
    QXTRIM_CHECK(status);
    return 1000;
}

long QxKalyxTrimmingTools::CreateUVTrimCurves(GkBrep const* brep)
{
    if (!brep)
        QXTRIM_FAIL(1006);
    GkTA<GkFace*> faces(*brep->GetContext());
    QXTRIM_CHECK(brep->GetFaces(faces));
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        QXTRIM_CHECK(CreateUVTrimCurves(faces[i]));
    return 1000;
}

// The kernel's trim tools clear and look for trim curves as this policy needs.
void QxKalyxTrimmingTools::ClearUVTrimCurves(GkFace const* face)
{
    GkTrimmingTools::ClearUVTrimCurves(face);
}

void QxKalyxTrimmingTools::ClearUVTrimCurves(GkBrep const* brep)
{
    GkTrimmingTools::ClearUVTrimCurves(brep);
}

long QxKalyxTrimmingTools::RedropUVTrimCurves(GkFace* face)
{
    // Clearing comes first, so the new trims do not mix with ones dropped for earlier geometry. If
    // making them fails, the earlier trims are gone all the same.
    ClearUVTrimCurves(face);
    QXTRIM_CHECK(CreateUVTrimCurves(face));
    return 1000;
}

long QxKalyxTrimmingTools::RedropUVTrimCurves(GkBrep* brep)
{
    ClearUVTrimCurves(brep);
    QXTRIM_CHECK(CreateUVTrimCurves(brep));
    return 1000;
}

bool QxKalyxTrimmingTools::AreUVCurvesPresent(GkLoop const* loop)
{
    return GkTrimmingTools::AreUVCurvesPresent(loop) != 0;
}

bool QxKalyxTrimmingTools::AreUVCurvesPresent(GkFace const* face)
{
    return GkTrimmingTools::AreUVCurvesPresent(face) != 0;
}

bool QxKalyxTrimmingTools::AreUVCurvesPresent(GkBrep const* brep)
{
    return GkTrimmingTools::AreUVCurvesPresent(brep) != 0;
}

// The box is taken from tessellated trims and not from control points, which can lie well off the
// curve. Each trim is looked up through the face, because a shared edge has a use on each of its
// faces.
long QxKalyxTrimmingTools::GetLoopUVExtent(GkFace const* face, GkLoop const* loop, GkExtent2d& box)
{
    if (!AreUVCurvesPresent(loop))
        return qx_assert2(false, "QxKalyxTrim", __LINE__, 1005);
    GkContext const& context = *face->GetContext();
    GkTA<GkEdge*> edges(context);
    loop->GetLoopuse()->GetEdges(edges);
    bool first = true;
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkEdgeuse* use = edges[i]->GetEdgeuseOfFace(face);
        GkBSplineCurve const* trim = use ? use->GetUVTrimCurve() : nullptr;
        if (!trim)
            QXTRIM_FAIL(1006);
        GkTA<GkVector3d> points(context);
        QXTRIM_CHECK(my_Tessellate(trim, points));
        for (unsigned long k = 0; k < points.GetSize(); ++k) {
            GkVector2d const p(points[k].x, points[k].y);
            // The first point sets both corners, which discards what the caller had in the box. A
            // loop without edges would return 1000 with the box untouched.
            if (first)
                QXTRIM_CHECK(box.SetMinMax(p, p));
            else
                box.AddPoint2d(p);
            first = false;
        }
    }
    return 1000;
}

// ---- trims along the sides of a face --------------------------------------------------------

namespace {

// One trim of a loop and what the repair below needs of it.
struct my_SideTrim {
    // Both pointers are borrowed from the face, so moving control points through curve changes the
    // face's own trim in place.
    GkEdgeuse* use;
    GkBSplineCurve* curve;
    double lo[2], hi[2];
    // The edge's tolerance in parameter units along u and v.
    double slack[2];
    // 0 for a trim that is no side, 1 for a side at the low end of the current axis, 2 at the high
    // end. It is worked out anew for each axis.
    int side;
};

long my_Coordinates(GkBSplineCurve const* curve, std::vector<GkVector3d>& points)
{
    unsigned long const n = curve->GetNumberControlPoints();
    points.resize(n);
    for (unsigned long k = 0; k < n; ++k) {
        double weight = 1.0;
        QXTRIM_CHECK(curve->GetControlPoint(GK_POINT_FORM_EUCLIDEAN, k, points[k], weight));
    }
    return 1000;
}

long my_SetCoordinates(GkBSplineCurve* curve, std::vector<GkVector3d> const& points)
{
    for (unsigned long k = 0; k < points.size(); ++k) {
        GkVector3d p;
        double weight = 1.0;
        // The present weight is read first and written back with the new point, so a rational trim
        // keeps its weights.
        QXTRIM_CHECK(curve->GetControlPoint(GK_POINT_FORM_EUCLIDEAN, k, p, weight));
        QXTRIM_CHECK(curve->SetControlPoint(GK_POINT_FORM_EUCLIDEAN, k, points[k], weight));
    }
    return 1000;
}

// The largest distance of the trim's image on the surface from its edge.
long my_DistanceFromEdge(GkSurface* surface, GkEdgeuse const* use, GkBSplineCurve* trim, double& distance)
{
    GkEdge const* edge = use->GetEdge();
    GkCurve const* curve = edge ? edge->GetCurve() : nullptr;
    if (!curve)
        QXTRIM_FAIL(1006);
    // The image is the trim carried through the surface. Comparing it in 3D with the edge's curve,
    // over the edge's own interval, shows what a change made in UV has cost.
    GkCrvOnSurf image(*trim, *surface, nullptr, 0);
    image.OnStack(trim->GetContext());
    GkExtent1d const J = image.GetNaturalInterval();
    return curve->CurveMaxDistanceBetween(edge->GetInterval(), image, J.GetMin(), J.GetMax(), 0, nullptr, distance);
}

// Whether the trim strays past the side line from (along0, at0) to
// (along1, at1), on the low (side 1) or high (side 2) side of the axis, by
// more than the margin, within the line's stretch.
long my_StraysPast(GkBSplineCurve const* trim, int axis, int side, double along0, double at0, double along1,
                   double at1, double margin, bool& strays)
{
    strays = false;
    GkExtent1d const I = trim->GetNaturalInterval();
    unsigned long const samples = std::max(64UL, 4 * trim->GetNumberControlPoints());
    double const from = std::fmin(along0, along1), to = std::fmax(along0, along1);
    // Both ends of the trim are left out, because there it meets its neighbours and may lie on the
    // side itself.
    for (unsigned long k = 1; k < samples && !strays; ++k) {
        GkVector3d p;
        QXTRIM_CHECK(trim->EvaluatePoint(I.Evaluate(double(k) / samples), p));
        double const along = axis ? p.x : p.y, at = axis ? p.y : p.x;
        if (along < from || along > to)
            continue;
        // The side line at the sample's own position along it. For a line from (0, 0) to (10,
        // 0.2), a sample at 5 is compared with 0.1. The caller must make sure that along0 and
        // along1 differ, or this divides by zero.
        double const line = at0 + (at1 - at0) * (along - along0) / (along1 - along0);
        strays = side == 1 ? at < line - margin : at > line + margin;
    }
    return 1000;
}

} // namespace

// A face bounded on a side by an edge that runs along a parameter line at the
// end of its loop's range (the side of a half tube, say) cannot reach past
// it. Where the surfaces of the two faces at such an edge disagree by the
// file's gap, the trims dropped onto this face wobble about that line, and a
// trim that runs close along the side (a cut that meets the side at a small
// angle) crosses the side's trim again and again: the loop crosses itself and
// the face cannot be meshed. Then the side's trim is laid on its parameter
// line, and the trims that stray past it are held a hair inside it, each only
// while its image stays within its edge's tolerance of the edge. Loops whose
// trims keep to their sides are left as they are.
long QxKalyxTrimmingTools::KeepTrimsInsideTheirSides(GkFace* face, int& changed)
{
    // For each loop the trims are measured first; then, for u and v in turn, the sides are found,
    // a crossing is looked for, the sides are straightened and the other trims are held inside. A
    // change in one loop is enough to report 1.
    changed = 0;
    GkSurface* surface = face ? face->GetSurface() : nullptr;
    if (!surface)
        QXTRIM_FAIL(1006);
    GkContext const& context = *face->GetContext();
    GkTA<GkLoopuse*> loopuses(context);
    face->GetUpwardLoopuses(loopuses);
    for (unsigned long l = 0; l < loopuses.GetSize(); ++l) {
        GkTA<GkEdgeuse*> uses(context);
        loopuses[l]->GetEdgeuses(uses);
        std::vector<my_SideTrim> trims;
        double box[2][2] = {{DBL_MAX, -DBL_MAX}, {DBL_MAX, -DBL_MAX}};
        bool complete = true;
        for (unsigned long i = 0; i < uses.GetSize() && complete; ++i) {
            GkBSplineCurve* curve = uses[i]->GetUVTrimCurve();
            GkEdge const* edge = uses[i]->GetEdge();
            // One use without a trim or an edge, or with fewer than two control points, rules out
            // the whole loop, since its range would be incomplete.
            if (!curve || !edge || curve->GetNumberControlPoints() < 2) {
                complete = false;
                break;
            }
            my_SideTrim t{uses[i], curve, {DBL_MAX, DBL_MAX}, {-DBL_MAX, -DBL_MAX}, {0.0, 0.0}, 0};
            std::vector<GkVector3d> points;
            QXTRIM_CHECK(my_Coordinates(curve, points));
            for (GkVector3d const& p : points)
                for (int axis = 0; axis < 2; ++axis) {
                    double const c = axis ? p.y : p.x;
                    t.lo[axis] = std::fmin(t.lo[axis], c);
                    t.hi[axis] = std::fmax(t.hi[axis], c);
                    box[axis][0] = std::fmin(box[axis][0], c);
                    box[axis][1] = std::fmax(box[axis][1], c);
                }
            GkVector3d middle;
            QXTRIM_CHECK(curve->EvaluatePoint(curve->GetNaturalInterval().Evaluate(0.5), middle));
            GkVector3d P, Su, Sv;
            QXTRIM_CHECK(surface->Evaluate1stDerivatives(GkVector2d(middle.x, middle.y), 1, 1, P, Su, Sv));
            double const speed[2] = {Su.Length(), Sv.Length()};
            // Dividing the 3D tolerance by the surface's speed at the trim's middle turns it into
            // parameter units: 0.01 over a derivative of length 2 gives 0.005. Where the
            // derivative vanishes, as at a pole, the slack is 0 and the trim is not taken for a
            // side.
            for (int axis = 0; axis < 2; ++axis)
                t.slack[axis] = speed[axis] > 0.0 ? edge->GetTolerance() / speed[axis] : 0.0;
            trims.push_back(t);
        }
        if (!complete || trims.size() < 3)
            continue;
        for (int axis = 0; axis < 2; ++axis) {
            // Sides: trims along the axis's parameter line at either end of
            // the loop's range (1 low, 2 high).
            bool any = false;
            for (my_SideTrim& t : trims) {
                t.side = 0;
                double const width = t.hi[axis] - t.lo[axis];
                // A side is at most one slack wide across the axis and more than ten slacks long,
                // so a tiny trim does not pass for one. With slacks of 0.005, a trim 0.001 wide is
                // refused at length 0.04 and considered at 0.06.
                if (!(t.slack[axis] > 0.0) || width > t.slack[axis] ||
                    !(t.hi[1 - axis] - t.lo[1 - axis] > 10.0 * t.slack[1 - axis]))
                    continue;
                // The far edge of the trim is measured, so the whole trim has to lie within a
                // slack of the end of the range.
                if (t.hi[axis] - box[axis][0] <= t.slack[axis])
                    t.side = 1;
                else if (box[axis][1] - t.lo[axis] <= t.slack[axis])
                    t.side = 2;
                any = any || t.side != 0;
            }
            if (!any)
                continue;
            bool crossing = false;
            double const margin = 1e-9 * (box[axis][1] - box[axis][0] + box[1 - axis][1] - box[1 - axis][0]);
            for (my_SideTrim const& side : trims) {
                if (!side.side || crossing)
                    continue;
                std::vector<GkVector3d> ends;
                QXTRIM_CHECK(my_Coordinates(side.curve, ends));
                GkVector3d const a = ends.front(), b = ends.back();
                // Ends at the same position along the side give no line to compare with, and
                // my_StraysPast would divide by zero.
                if ((axis ? a.x : a.y) == (axis ? b.x : b.y))
                    continue;
                for (my_SideTrim const& other : trims)
                    if (!other.side && !crossing)
                        QXTRIM_CHECK(my_StraysPast(other.curve, axis, side.side, axis ? a.x : a.y, axis ? a.y : a.x,
                                                   axis ? b.x : b.y, axis ? b.y : b.x, margin, crossing));
            }
            if (!crossing)
                continue;
            // The sides laid on their lines, from end to end.
            double bound[3] = {0.0, -DBL_MAX, DBL_MAX};
            for (my_SideTrim& t : trims) {
                if (!t.side)
                    continue;
                std::vector<GkVector3d> points, kept;
                QXTRIM_CHECK(my_Coordinates(t.curve, points));
                // The curve is edited in place, so these old points are the way back if its image
                // leaves the edge.
                kept = points;
                GkVector3d const a = points.front(), b = points.back();
                double const along0 = axis ? a.x : a.y, along1 = axis ? b.x : b.y;
                double const at0 = axis ? a.y : a.x, at1 = axis ? b.y : b.x;
                if (along1 == along0)
                    continue;
                // The end points stay, so the trim still joins its neighbours. Each inner point
                // keeps its position along the side and slides across onto the line between the
                // ends.
                for (size_t k = 1; k + 1 < points.size(); ++k) {
                    double const along = axis ? points[k].x : points[k].y;
                    double const at = at0 + (at1 - at0) * (along - along0) / (along1 - along0);
                    (axis ? points[k].y : points[k].x) = at;
                }
                QXTRIM_CHECK(my_SetCoordinates(t.curve, points));
                double d = 0.0;
                QXTRIM_CHECK(my_DistanceFromEdge(surface, t.use, t.curve, d));
                // The old points go back, and side 0 keeps this trim from setting a bound and
                // hands it to the next loop as one of the other trims.
                if (d > t.use->GetEdge()->GetTolerance()) {
                    QXTRIM_CHECK(my_SetCoordinates(t.curve, kept));
                    t.side = 0;
                    continue;
                }
                changed = 1;
                // The line between the ends may be slightly tilted, so the end reaching farther
                // into the face counts: a low side from 0.001 to 0.003 gives 0.003. bound is
                // indexed by side number, and the innermost side at each end wins.
                double const inner = t.side == 1 ? std::fmax(at0, at1) : std::fmin(at0, at1);
                bound[t.side] = t.side == 1 ? std::fmax(bound[1], inner) : std::fmin(bound[2], inner);
            }
            // The other trims held inside the sides, their ends where they are.
            for (my_SideTrim& t : trims) {
                if (t.side)
                    continue;
                // A hair in parameter units: a slack of 0.005 gives 5e-7, far less than the edge's
                // tolerance allows.
                double const margin = 1e-4 * t.slack[axis];
                std::vector<GkVector3d> points, kept;
                QXTRIM_CHECK(my_Coordinates(t.curve, points));
                kept = points;
                bool moved = false;
                for (size_t k = 1; k + 1 < points.size(); ++k) {
                    double& c = axis ? points[k].y : points[k].x;
                    // A bound still at -DBL_MAX means that no side was laid at the low end. Points
                    // up to a slack beyond the line are pulled in; farther ones are more than
                    // wobble and stay. With bound 0, slack 0.005 and margin 5e-7, -0.001 moves to
                    // 5e-7 and -0.01 is left alone.
                    if (bound[1] > -DBL_MAX && c < bound[1] + margin && c > bound[1] - t.slack[axis]) {
                        c = bound[1] + margin;
                        moved = true;
                    }
                    if (bound[2] < DBL_MAX && c > bound[2] - margin && c < bound[2] + t.slack[axis]) {
                        c = bound[2] - margin;
                        moved = true;
                    }
                }
                if (!moved)
                    continue;
                QXTRIM_CHECK(my_SetCoordinates(t.curve, points));
                double d = 0.0;
                QXTRIM_CHECK(my_DistanceFromEdge(surface, t.use, t.curve, d));
                // Each trim is judged by itself, so one that has to go back to its old points does
                // not undo the others.
                if (d > t.use->GetEdge()->GetTolerance())
                    QXTRIM_CHECK(my_SetCoordinates(t.curve, kept));
                else
                    changed = 1;
            }
        }
    }
    return 1000;
}

// ---- edge ends ---------------------------------------------------------------------------

long QxKalyxTrimmingTools::GetEdgeUVExtremes(GkEdgeuse const* edgeuse, GkVector2d& start, double& startParameter,
                                             GkVector2d& end, double& endParameter)
{
    GkBSplineCurve const* trim = edgeuse ? edgeuse->GetUVTrimCurve() : nullptr;
    if (!trim) {
        gkos_ErrorMessage(1005, "QxKalyxTrim", __LINE__, "GK_ASSERT");
        return 1005;
    }
    GkVector3d a, b;
    QXTRIM_CHECK(trim->GetEnds(a, b, nullptr, nullptr));
    GkExtent1d const interval = trim->GetNaturalInterval();
    start = GkVector2d(a.x, a.y);
    end = GkVector2d(b.x, b.y);
    startParameter = interval.GetMin();
    endParameter = interval.GetMax();
    // A use of orientation 2 runs against its curve, so points and parameters are exchanged
    // together and start is where the loop enters the edge. A trim over 0 to 1 then gives
    // startParameter 1 and endParameter 0, so callers cannot take start for the smaller.
    if (edgeuse->GetOrientation() == 2) {
        GkVector2d const t = start;
        start = end;
        end = t;
        double const s = startParameter;
        startParameter = endParameter;
        endParameter = s;
    }
    return 1000;
}

long QxKalyxTrimmingTools::GetEdgeUVExtremes(GkEdgeuse const* edgeuse, GkVector2d& start, GkVector2d& end)
{
    double s = 0.0, e = 0.0;
    return GetEdgeUVExtremes(edgeuse, start, s, end, e);
}

long QxKalyxTrimmingTools::GetEdge3DExtremes(GkEdgeuse const* edgeuse, GkVector3d& start, GkVector3d& end)
{
    GkEdge* edge = edgeuse->GetEdge();
    GkVertex* first = edge->GetStartVertex();
    GkVertex* other = edge->GetOtherVertex(first);
    start = first->GetPoint();
    // A closed edge has no other vertex, so it starts and ends at the same point.
    end = other ? other->GetPoint() : start;
    // Exchanged as in GetEdgeUVExtremes, so that the 3D start and the UV start are the same end of
    // the edge.
    if (edgeuse->GetOrientation() == 2) {
        GkVector3d const t = start;
        start = end;
        end = t;
    }
    return 1000;
}

// ---- distances ---------------------------------------------------------------------------

long QxKalyxTrimmingTools::FindPointDistanceToSurface(GkVector3d const& point, GkSurface const* surface,
                                                      double tolerance, double& distance)
{
    if (!surface)
        QXTRIM_FAIL(1006);
    GkSolutionArray solutions;
    QXTRIM_CHECK(surface->GlobalPointSolve(surface->GetNaturalUVDomain(), 3, point, tolerance, nullptr, 1, solutions));
    // No closest point is no distance: answering 0 would pass any point.
    if (solutions.GetSize() == 0)
        QXTRIM_FAIL(1001);
    // The solver may return several points, so each is evaluated on the surface and the nearest
    // one counts.
    distance = 1e60;
    for (unsigned long i = 0; i < solutions.GetSize(); ++i) {
        GkVector3d p;
        QXTRIM_CHECK(surface->EvaluatePoint(
            GkVector2d(solutions[i].m_sStart.m_dParameters[0], solutions[i].m_sStart.m_dParameters[1]), p));
        distance = std::fmin(distance, (p - point).Length());
    }
    return 1000;
}

long QxKalyxTrimmingTools::SampledDistanceToSurface(GkCurve const* curve, GkSurface const* surface, double tolerance,
                                                    unsigned int samples, double& distance)
{
    distance = 0.0;
    // The step divides by samples - 1, hence at least two. Five samples fall at 0, 0.25, 0.5, 0.75
    // and 1, so both ends of the curve are measured.
    if (!curve || samples < 2)
        QXTRIM_FAIL(1007);
    GkExtent1d const interval = curve->GetNaturalInterval();
    for (unsigned int k = 0; k < samples; ++k) {
        GkVector3d p;
        QXTRIM_CHECK(curve->EvaluatePoint(interval.Evaluate(double(k) / double(samples - 1)), p));
        double d = 0.0;
        QXTRIM_CHECK(FindPointDistanceToSurface(p, surface, tolerance, d));
        distance = std::fmax(distance, d);
    }
    return 1000;
}

long QxKalyxTrimmingTools::SurfaceContinuityCheck(GkSurface const* surface, int& oneFace)
{
    oneFace = 0;
    if (!surface)
        QXTRIM_FAIL(1006);
    GkContinuityType classes[2] = {GK_CONTINUITY_NO_KNOT, GK_CONTINUITY_NO_KNOT};
    for (int direction = 0; direction < 2; ++direction) {
        GkTA<GkContinuityType> perKnot(*surface->GetContext());
        QXTRIM_CHECK(surface->CalculateContinuities(direction, classes[direction], perKnot));
    }
    // A gap in either direction fails the surface. A mere crease, continuous in position alone, is
    // accepted but clears oneFace.
    if (classes[0] == GK_CONTINUITY_GAP || classes[1] == GK_CONTINUITY_GAP)
        QXTRIM_FAIL(1001);
    oneFace = classes[0] == GK_CONTINUITY_POSITION || classes[1] == GK_CONTINUITY_POSITION ? 0 : 1;
    return 1000;
}

// ---- checks ------------------------------------------------------------------------------

long QxKalyxTrimmingTools::CheckLoop(GkSurface const* surface, GkLoop const* loop, double tolerance,
                                     double singularWidth)
{
    if (!surface || !loop || !loop->GetLoopuse())
        QXTRIM_FAIL(1006);
    GkTA<GkEdgeuse*> uses(*loop->GetContext());
    loop->GetLoopuse()->GetEdgeuses(uses);
    unsigned long const n = uses.GetSize();
    for (unsigned long i = 0; i < n; ++i) {
        GkVector2d ps, pe, s, e;
        // Adding n first keeps the unsigned index from wrapping below zero: with four uses, use 0
        // is compared with use 3, which closes the loop.
        QXTRIM_CHECK(GetEdgeUVExtremes(uses[(i + n - 1) % n], ps, pe));
        QXTRIM_CHECK(GetEdgeUVExtremes(uses[i], s, e));
        if (!((pe - s).Length() > 1e-10))
            continue;
        GkVector3d P, Q;
        QXTRIM_CHECK(surface->EvaluatePoint(pe, P));
        QXTRIM_CHECK(surface->EvaluatePoint(s, Q));
        double const d = (P - Q).Length();
        // Ends apart in UV may still meet in 3D, as at a pole, where a whole parameter line is one
        // point. With tolerance 0.01 and singularWidth 0.02, a distance over 0.04 is reported at
        // once; a smaller one must pass the singularity test. Reported gaps do not change the
        // status returned.
        if (d > 2.0 * singularWidth && d > 3.0 * tolerance) {
            qxtrim::Report(1001, __LINE__);
            continue;
        }
        bool collapsed = false;
        QXTRIM_CHECK(PrimitiveCheckForSingularity(surface, s, pe, tolerance, collapsed));
        if (!collapsed)
            qxtrim::Report(1001, __LINE__);
    }
    return 1000;
}

long QxKalyxTrimmingTools::CheckFace(GkFace const* face, double tolerance, double singularWidth)
{
    GkTA<GkOrTy> const none(0, nullptr, 0);
    return CheckFace(face, tolerance, singularWidth, none);
}

long QxKalyxTrimmingTools::CheckFace(GkFace const* face, double tolerance, double singularWidth,
                                     GkTA<GkOrTy> const& known)
{
    if (!face)
        QXTRIM_FAIL(1006);
    // CheckLoop and the orientation both read the trims, so a face that lacks them gets them here,
    // although it is passed as const.
    if (!AreUVCurvesPresent(face))
        QXTRIM_CHECK(CreateUVTrimCurves(face));
    GkContext const& context = *face->GetContext();
    GkTA<GkLoop*> loops(context);
    face->GetLoops(loops);
    if (loops.GetSize() == 0)
        QXTRIM_FAIL(1001);
    GkTA<GkOrTy> orientations(context);
    // Measuring means tessellating every UV curve of the face again, the
    // largest part of the check on faces of many edges.
    if (known.GetSize() == loops.GetSize()) {
        // Known orientations stand in the order of GetLoops, one per loop. A list of another
        // length is no error; it leads to measuring.
        for (unsigned long i = 0; i < known.GetSize(); ++i)
            orientations.Add(known[i]);
    } else {
        QXTRIM_CHECK(ComputeLoopOrientations(face, orientations));
    }
    for (unsigned long i = 0; i < loops.GetSize(); ++i) {
        if (!loops[i]->GetLoopuse()->IsVertexLoopuse())
            QXTRIM_CHECK(CheckLoop(face->GetSurface(), loops[i], tolerance, singularWidth));
        GkOrTy orientation = i < orientations.GetSize() ? orientations[i] : 0;
        GkOrTy const expected = i == 0 ? 1 : 2;
        // An unexpected or absent value does not fail the face yet: the kernel is asked about this
        // one loop again, and its answer decides.
        if (orientation != expected)
            QXTRIM_CHECK(face->ComputeLoopOrientation(loops[i], orientation, nullptr, 1));
        // The first loop must be 1 and a later one must not be: at i = 1 an orientation of 1
        // fails.
        if ((i == 0) != (orientation == 1))
            QXTRIM_FAIL(1001);
    }
    return 1000;
}

long QxKalyxTrimmingTools::CheckFaces(GkTA<GkFace*> const& faces, double tolerance, double singularWidth)
{
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        QXTRIM_CHECK(CheckFace(faces[i], tolerance, singularWidth));
    return 1000;
}

long QxKalyxTrimmingTools::CheckFaces(GkTA<GkFace*> const& faces, double tolerance, double singularWidth,
                                      GkTA<unsigned long> const& counts, GkTA<GkOrTy> const& known)
{
    // known holds the orientations of the faces end to end: with counts 1 and 2, the second face
    // takes entries 1 and 2.
    unsigned long offset = 0;
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkTA<GkOrTy> mine(0, nullptr, 0);
        if (faces[i])
            mine.SetContext(faces[i]->GetContext());
        unsigned long const n = i < counts.GetSize() ? counts[i] : 0;
        // Each n is tested before it is added, so offset cannot pass the size and the subtraction
        // cannot wrap. With 5 known values and offset 3, an n of 3 exceeds the 2 left and fails.
        if (n > known.GetSize() - offset)
            QXTRIM_FAIL(1007);
        for (unsigned long k = 0; k < n; ++k)
            mine.Add(known[offset + k]);
        offset += n;
        QXTRIM_CHECK(CheckFace(faces[i], tolerance, singularWidth, mine));
    }
    return 1000;
}
