// Edges through the poles of their face's surface get a vertex there, and
// the edge curves the kernel generated for UV loops are tidied: tiny end
// spans cut off, rational straight lines made plain.

#include "QxKalyxTrimInternal.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkSurface.h"
#include "QxSpxObject.h"

#include <cmath>

// Shortens the curve in place: its data is copied to a raw curve, the part over interval is cut
// from that copy, and the result is written back into the same object, so the edge keeps its curve
// pointer. flag is already true before a step can fail, so only the returned status tells of
// success.
long TrimEdgeCurve(GkBSplineCurve* edgeCurve, GkExtent1d interval, bool& flag)
{
    GkBSplineCurve* const target = edgeCurve;
    flag = true;
    // Read before the curve is overwritten, since the shortened curve is put back on this range at
    // the end.
    GkExtent1d const natural = target->GetNaturalInterval();
    unsigned long const knots = target->GetNumberNaturalKnots();
    QxSpxStack workspace;
    curve* copy = nullptr;
    QXTRIM_CHECK(MakeRawCurve(workspace(), copy));
    if (U_curcop(target->GetQdNurbPointer(), copy, workspace()))
        QXTRIM_CHECK(ConvertSpxErrorToGkStatus());
    curve* piece = nullptr;
    QXTRIM_CHECK(MakeRawCurve(workspace(), piece));
    if (N_toocsg(copy, interval.GetMin(), interval.GetMax(), piece, workspace(), workspace()))
        QXTRIM_CHECK(ConvertSpxErrorToGkStatus());
    QXTRIM_CHECK(target->SetFromQdNurb(3, piece));
    // The piece still carries the parameters of interval. With knots 0, 4e-8 and 1 it spans 4e-8
    // to 1 and is put back on 0 to 1, because the caller leaves the edge's own interval as it was.
    QXTRIM_CHECK(target->EditParameterization(natural));
    // Whether the knots changed in number does not matter to the one pass made.
    (void)knots;
    return 1000;
}

// Rewrites the curve as a non-rational line of degree one over its old parameter range, which must
// be read before SetCanonical replaces it. A range of 2 to 5 gives the knots 2, 2, 5, 5, with
// start at 2 and end at 5.
long QxKalyxTrimmingTools::ReplaceCurveWithStraight(GkBSplineCurve* curve, GkVector3d const& start,
                                                    GkVector3d const& end)
{
    GkContext const& context = *curve->GetContext();
    GkExtent1d const I = curve->GetNaturalInterval();
    GkTA<GkVector3d> points(context);
    points.Add(start);
    points.Add(end);
    GkTA<unsigned long> multiplicities(context);
    multiplicities.Add(2);
    multiplicities.Add(2);
    GkTA<double> knots(context);
    knots.Add(I.GetMin());
    knots.Add(I.GetMax());
    QXTRIM_CHECK(curve->SetCanonical(3, 1, points, (GkBSplineCurveForm)0, multiplicities, knots, (GkKnotType)0, nullptr,
                                     nullptr));
    return 1000;
}

long QxKalyxTrimmingTools::CleanGeneratedEdgeCurves(GkFace* face)
{
    if (!face)
        QXTRIM_FAIL(1006);
    GkContext const& context = *face->GetContext();
    GkTA<GkEdge*> edges(context);
    face->GetEdges(edges);
    for (unsigned long e = 0; e < edges.GetSize(); ++e) {
        GkCurve* raw = edges[e]->GetCurve();
        if (!raw || !raw->IsKindOf(GK_TYPE_BSPLINE_CURVE))
            continue;
        GkBSplineCurve* curve = static_cast<GkBSplineCurve*>(raw);
        GkTA<double> knots(context);
        GkTA<unsigned long> multiplicities(context);
        QXTRIM_CHECK(curve->GetKnots(knots, &multiplicities));
        unsigned long const n = knots.GetSize();
        // The tests below read knots[1] and knots[n - 2], so two distinct knots are the least they
        // need.
        if (n < 2)
            continue;
        bool shortSpan = false;
        double r = 0.0, s = 0.0;
        // The limit is in parameter units, not lengths. The front span is looked at first, and a
        // call cuts at most one span from an edge.
        if (knots[1] - knots[0] < 1e-7) {
            shortSpan = true;
            r = knots[0];
            s = knots[1];
        } else if (knots[n - 1] - knots[n - 2] < 1e-7) {
            shortSpan = true;
            r = knots[n - 2];
            s = knots[n - 1];
        }
        if (shortSpan) {
            GkExtent1d interval = edges[e]->GetInterval();
            // A short span outside the part of the curve that the edge uses does not concern the
            // edge.
            if (!interval.ContainsValue(r) || !interval.ContainsValue(s))
                continue;
            double const lo = interval.GetMin(), hi = interval.GetMax();
            // The slack grows with the parameter: 1e-12 at 0, about 1e-9 at 1000. An interval of 0
            // to 1 with a first span ending at 4e-8 becomes 4e-8 to 1.
            if (std::fabs(lo - r) <= 1e-12 * (1.0 + std::fabs(lo)))
                interval = GkExtent1d(s, hi);
            else if (std::fabs(hi - s) <= 1e-12 * (1.0 + std::fabs(hi)))
                interval = GkExtent1d(lo, r);
            bool flag = false;
            QXTRIM_CHECK(TrimEdgeCurve(curve, interval, flag));
            continue;
        }
        // A single rational span of degree one with positive weights is a straight segment run at
        // uneven speed, so its two ends are enough to rebuild the same shape.
        if (n == 2 && curve->IsRational() && curve->GetDegree() == 1) {
            GkVector3d a, b;
            QXTRIM_CHECK(curve->GetEnds(a, b, nullptr, nullptr));
            QXTRIM_CHECK(ReplaceCurveWithStraight(curve, a, b));
        }
    }
    return 1000;
}

long QxKalyxTrimmingTools::SplitAtPoles(GkContext const& context, double tolerance, GkFace* face)
{
    GkSurface* surface = face ? face->GetSurface() : nullptr;
    if (!surface)
        QXTRIM_FAIL(1001);
    GkBrep* brep = face->GetBrep();
    if (!brep)
        QXTRIM_FAIL(1006);
    ClearUVTrimCurves(face);
    GkExtent2d const D = surface->GetNaturalUVDomain();
    // A side of the domain that collapses to a pole does so along its whole length, so its
    // midpoint can stand for it.
    GkVector2d const tests[4] = {D.Evaluate(0, 0.5), D.Evaluate(1, 0.5), D.Evaluate(0.5, 0), D.Evaluate(0.5, 1)};
    for (GkVector2d const& p : tests) {
        GkSurfParamType direction = 0;
        if (!surface->IsSingularity(p, direction))
            continue;
        GkVector3d P;
        QXTRIM_CHECK(surface->EvaluatePoint(p, P));
        // Fetched anew for each pole, so an edge split at an earlier pole is seen here as its two
        // halves.
        GkTA<GkEdge*> edges(context);
        face->GetEdges(edges);
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            GkEdge* edge = edges[i];
            GkCurve const* curve = edge->GetCurve();
            if (!curve)
                continue;
            GkExtent1d const I = edge->GetInterval();
            int found = 0;
            double t = 0.0, distance = 0.0;
            QXTRIM_CHECK(curve->DropPoint(I, P, nullptr, tolerance, nullptr, found, t, distance));
            if (!found || distance > 10.0 * tolerance)
                continue;
            if (I.GetMin() + 1e-12 > t || t + 1e-12 > I.GetMax())
                continue;
            // Both halves must be at least twice the tolerance long; at 0.001, a pole 0.0015 along
            // the edge from its end adds no vertex.
            if (2.0 * tolerance > curve->ApproximateLength(GkExtent1d(I.GetMin(), t), 2) ||
                2.0 * tolerance > curve->ApproximateLength(GkExtent1d(t, I.GetMax()), 2))
                continue;
            // The kernel splits an edge only while an edit is in progress.
            GkTemporaryChangeValue<int> editing(brep->EditInProgressFlag(), 1);
            int const saved = brep->GetMakeComposites();
            brep->SetMakeComposites(1);
            GkEdge* first = nullptr;
            GkEdge* second = nullptr;
            GkVertex* vertex = nullptr;
            long const status = brep->MakeVertexSplitEdge(edge, t, first, second, vertex);
            // Restored before the status is checked, so that a failed split does not leave the
            // setting changed.
            brep->SetMakeComposites(saved);
            QXTRIM_CHECK(status);
        }
    }
    return 1000;
}

long QxKalyxTrimmingTools::SplitAtPoles(GkContext const& context, double tolerance, GkBrep* brep)
{
    if (!brep)
        QXTRIM_FAIL(1006);
    GkTA<GkFace*> faces(context);
    QXTRIM_CHECK(brep->GetFaces(faces));
    // All faces are checked before the first is touched, so a face without an owned surface fails
    // the call with the brep unchanged.
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkSurface* surface = faces[i]->GetSurfacePointer();
        if (!surface || !surface->GetOwner())
            QXTRIM_FAIL(1001);
    }
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        QXTRIM_CHECK(SplitAtPoles(context, tolerance, faces[i]));
    return 1000;
}
