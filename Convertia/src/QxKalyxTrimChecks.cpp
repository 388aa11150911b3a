// The tolerance policy of made faces and B-reps, their UV trim curves, and
// the checks that decide whether a finished face is acceptable.

#include "QxKalyxTrimInternal.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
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
#include <cmath>

namespace {

// The points of a curve's natural interval tessellated at 1/100 of its
// 5-chord length and 20 degrees.
long my_Tessellate(GkCurve const* curve, GkTA<GkVector3d>& points)
{
    GkExtent1d const interval = curve->GetNaturalInterval();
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
    double largest = 0.0;
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        QXTRIM_CHECK(edges[i]->ValidateGeometry(1));
        largest = std::fmax(largest, edges[i]->GetTolerance());
    }
    double const tolerance = brep->GetTolerance();
    if (largest > 100000.0 * tolerance)
        QXTRIM_FAIL(1001);
    if (largest > 1000.0 * tolerance)
        brep->SetTolerance(largest / 900.0);
    return 1000;
}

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
        double tolerance = brep->GetTolerance();
        GkTA<GkEdgeuse*> uses(context);
        QXTRIM_CHECK(edges[i]->GetEdgeuses(uses));
        for (unsigned long k = 0; k < uses.GetSize(); ++k) {
            if (uses[k]->GetOrientation() != 1)
                continue;
            double deviation = 0.0;
            GkBSplineCurve* curve = nullptr;
            if (uses[k]->CreateUVTrimCurve(deviation, curve, nullptr) == 1000)
                tolerance = std::fmax(tolerance, 2.0 * deviation);
            delete curve;
        }
        QXTRIM_CHECK(edges[i]->SetTolerance(tolerance, 1));
    }
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        if (!faces[i]->GetSurfacePointer()->GetOwner())
            faces[i]->GetSurfacePointer()->SetOwner(faces[i]);
    return 1000;
}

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
            if (first)
                QXTRIM_CHECK(box.SetMinMax(p, p));
            else
                box.AddPoint2d(p);
            first = false;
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
    end = other ? other->GetPoint() : start;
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
        QXTRIM_CHECK(GetEdgeUVExtremes(uses[(i + n - 1) % n], ps, pe));
        QXTRIM_CHECK(GetEdgeUVExtremes(uses[i], s, e));
        if (!((pe - s).Length() > 1e-10))
            continue;
        GkVector3d P, Q;
        QXTRIM_CHECK(surface->EvaluatePoint(pe, P));
        QXTRIM_CHECK(surface->EvaluatePoint(s, Q));
        double const d = (P - Q).Length();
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
        if (orientation != expected)
            QXTRIM_CHECK(face->ComputeLoopOrientation(loops[i], orientation, nullptr, 1));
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
    unsigned long offset = 0;
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkTA<GkOrTy> mine(0, nullptr, 0);
        if (faces[i])
            mine.SetContext(faces[i]->GetContext());
        unsigned long const n = i < counts.GetSize() ? counts[i] : 0;
        if (n > known.GetSize() - offset)
            QXTRIM_FAIL(1007);
        for (unsigned long k = 0; k < n; ++k)
            mine.Add(known[offset + k]);
        offset += n;
        QXTRIM_CHECK(CheckFace(faces[i], tolerance, singularWidth, mine));
    }
    return 1000;
}
