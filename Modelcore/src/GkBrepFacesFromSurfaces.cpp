// Faces over whole surfaces, bounded by the natural loop of a parameter box,
// and faces split along the iso curves of their surface's rough knots, every
// piece with a surface of its own.

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkBrepOps.h"
#include "GkCEdge.h"
#include "GkCFace.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoop.h"
#include "GkObjDelete.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkTopology.h"
#include "GkVector2d.h"
#include "GkVertex.h"
#include "GkVertexuse.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A bound on the clean-up passes over null spans: each pass either shortens
// or splits an edge, but a curve whose spans do not shrink under trimming
// would otherwise be trimmed for ever.
unsigned long const kMaxNullSegmentPasses = 64;

// Splits the surface in one direction at every knot that is not on the
// current piece's boundary, appending the pieces in order. The surface given
// belongs to the call unless it is `keep`: it is deleted once split or on
// failure; unsplit, it is the only piece.
long my_split_at_knots(GkContext const& context, GkSurface* surface, GkSurfParamType direction,
                       GkTA<double> const& knots, double boundaryTolerance, int midpointTest, GkSurface const* keep,
                       GkTA<GkSurface*>& pieces)
{
    GkSurface* current = surface;
    GkSurface* lower = nullptr;
    GkSurface* upper = nullptr;
    // A heap that gives out on the way ends the split as a failed split
    // does: the pieces listed so far are the caller's, the rest go.
    try {
        for (unsigned long i = 0; i < knots.GetSize(); ++i) {
            double const knot = knots[i];
            GkExtent2d const domain = current->GetNaturalUVDomain();
            int onBoundary = 0;
            if (midpointTest) {
                // The point (knot, middle of the other range) on the domain's edge.
                GkVector2d const p = direction == GK_SURF_PARAM_U
                                         ? GkVector2d(knot, 0.5 * (domain.GetMin().y + domain.GetMax().y))
                                         : GkVector2d(0.5 * (domain.GetMin().x + domain.GetMax().x), knot);
                onBoundary = domain.IsPoint2dOnBoundary(p, boundaryTolerance);
            } else {
                double const low = direction == GK_SURF_PARAM_U ? domain.GetMin().x : domain.GetMin().y;
                double const high = direction == GK_SURF_PARAM_U ? domain.GetMax().x : domain.GetMax().y;
                onBoundary = std::fabs(knot - low) < boundaryTolerance || std::fabs(knot - high) < boundaryTolerance;
            }
            if (onBoundary)
                continue;
            lower = nullptr;
            upper = nullptr;
            long const status = current->SplitAt(context, knot, direction, lower, upper);
            if (status == 1000 && (!lower || !upper))
                GKBREP_OP_FAIL(1006);
            if (status != 1000) {
                delete lower;
                delete upper;
                if (current != keep)
                    delete current;
                GKBREP_OP_FAIL(status);
            }
            pieces.Add(lower);
            lower = nullptr;
            if (current != keep)
                delete current;
            current = upper;
            upper = nullptr;
        }
        pieces.Add(current);
    } catch (...) {
        delete lower;
        delete upper;
        if (current != keep)
            delete current;
        throw;
    }
    return 1000;
}

// The null spans of the face's edges trimmed away or split off; another pass
// follows every change, up to the bound.
long my_clean_null_segments(GkBrep* brep, GkFace* face)
{
    GkContext const& context = *brep->GetContext();
    GkTA<GkEdge*> edges(context);
    GkTA<double> spans(context);
    for (unsigned long pass = 0; pass < kMaxNullSegmentPasses; ++pass) {
        int changed = 0;
        face->GetEdges(edges);
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            GkEdge* edge = edges[i];
            GkCurve* curve = edge->GetCurve();
            if (!curve)
                continue;
            long status = curve->GetNullSegments(spans);
            if (status != 1000)
                GKBREP_OP_FAIL(status);
            if (spans.GetSize() < 2)
                continue;
            GkExtent1d const interval = edge->GetInterval();
            double const a = interval.GetMin();
            double const b = interval.GetMax();
            double const firstStart = spans[0];
            double const firstEnd = spans[1];
            double const lastStart = spans[spans.GetSize() - 2];
            double const lastEnd = spans[spans.GetSize() - 1];
            if (!(interval.ContainsValue(firstStart) && interval.ContainsValue(firstEnd)))
                continue;
            GkTA<double> knotsBefore(context);
            curve->GetKnots(knotsBefore, nullptr);
            GkExtent1d keep;
            if (std::fabs(firstStart - a) <= 1e-12 * (std::fabs(a) + 1.0))
                keep = GkExtent1d(firstEnd, b);
            else if (std::fabs(lastEnd - b) <= 1e-12 * (std::fabs(b) + 1.0))
                keep = GkExtent1d(a, lastStart);
            else {
                GkTemporaryChangeValue<int32_t> composites(brep->MakeCompositesFlag(), 0);
                GkEdge* first = nullptr;
                GkEdge* second = nullptr;
                GkVertex* vertex = nullptr;
                status = brep->MakeVertexSplitEdge(edge, firstStart, first, second, vertex);
                if (status != 1000)
                    GKBREP_OP_FAIL(status);
                changed = 1;
                continue;
            }
            brep->Notify(GK_NOTIFY_PRE_EDIT, edge, nullptr);
            status = curve->Trim(keep);
            if (status == 1000)
                status = curve->EditParameterization(interval);
            if (status != 1000)
                GKBREP_OP_FAIL(status);
            GkTA<double> knotsAfter(context);
            curve->GetKnots(knotsAfter, nullptr);
            if (knotsAfter.GetSize() != knotsBefore.GetSize())
                changed = 1;
        }
        if (!changed)
            return 1000;
    }
    return 1000;
}

// Splits the face's edges at their own knots graded 5 or less; a split that
// fails is passed over.
long my_split_edges_at_kinks(GkBrep* brep, GkFace* face)
{
    GkContext const& context = *brep->GetContext();
    GkTA<GkEdge*> edges(context);
    face->GetEdges(edges);
    GkTA<double> knots(context);
    GkTA<double> kinks(context);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkEdge* edge = edges[i];
        GkCurve* curve = edge->GetCurve();
        if (!curve)
            continue;
        knots.ReSet();
        kinks.ReSet();
        curve->GetKnots(knots, nullptr);
        for (unsigned long k = 0; k < knots.GetSize(); ++k) {
            GkContinuityType grade = GK_CONTINUITY_NO_KNOT;
            long const status = curve->ContinuityAtParameter(knots[k], grade);
            if (status != 1000)
                GKBREP_OP_FAIL(status);
            if (grade <= GK_CONTINUITY_TANGENT_CURVATURE)
                kinks.Add(knots[k]);
        }
        GkTemporaryChangeValue<int32_t> composites(brep->MakeCompositesFlag(), 0);
        GkEdge* current = edge;
        for (unsigned long k = 0; k < kinks.GetSize(); ++k) {
            GkExtent1d const interval = current->GetInterval();
            // The ends of the edge are no kinks of it.
            if (!(kinks[k] > interval.GetMin() && kinks[k] < interval.GetMax()))
                continue;
            GkEdge* first = nullptr;
            GkEdge* second = nullptr;
            GkVertex* vertex = nullptr;
            if (brep->MakeVertexSplitEdge(current, kinks[k], first, second, vertex) != 1000 || !first || !second)
                continue;
            GkExtent1d const firstInterval = first->GetInterval();
            current = k + 1 < kinks.GetSize() && firstInterval.ContainsValue(kinks[k + 1]) ? first : second;
        }
    }
    return 1000;
}

// Adds an iso curve to the cutting list: closed ones at the end, open ones in front.
void my_add_cutting_curve(GkTA<GkCurve*>& cutting, GkBSplineCurve* curve)
{
    if (curve->IsClosed(curve->GetNaturalInterval(), 0.0))
        cutting.Add(curve);
    else
        cutting.InsertAt(0, curve, 1);
}

// A parameter-space trim the face had before the split, with a copy of the
// edge curve it ran beside: the pieces that curve is cut into can take their
// part of the given trim back, cut where it crosses the crease, instead of a
// trim dropped again from the 3-D curve, which is only as close to the
// given one as the edge's tolerance.
struct GivenTrim {
    GkCurve* edgeCurve = nullptr;
    GkExtent1d interval;
    GkOrTy orientation = 1;
    GkBSplineCurve* uv = nullptr;
    // Where a piece may start or end: where the trim crosses a crease, and
    // its own knots, where the edge may have been split at a kink.
    std::vector<double> crossings, knots;
};

struct GivenTrims {
    std::vector<GivenTrim> list;
    GivenTrims() = default;
    GivenTrims(GivenTrims const&) = delete;
    GivenTrims& operator=(GivenTrims const&) = delete;
    ~GivenTrims()
    {
        for (GivenTrim& t : list) {
            delete t.edgeCurve;
            delete t.uv;
        }
    }
};

// The parameters inside the trim's interval where it crosses one of the
// knots (u knots against its first coordinate, v knots against its second),
// found on a few samples per span and closed in by bisection, and its own
// interior knots.
void my_trim_breaks(GkContext const& context, GkBSplineCurve const& uv, GkTA<double> const& uKnots,
                    GkTA<double> const& vKnots, GivenTrim& trim)
{
    GkExtent1d const range = uv.GetNaturalInterval();
    GkTA<double> knots(context);
    if (uv.GetKnots(knots, nullptr) != 1000)
        return;
    auto coordinate = [&](double t, int d, double& value) {
        GkVector3d p;
        if (uv.EvaluatePoint(t, p) != 1000)
            return 0;
        value = d == 0 ? p.x : p.y;
        return 1;
    };
    unsigned long const samples = 8;
    for (unsigned long i = 0; i + 1 < knots.GetSize(); ++i) {
        double const a = std::fmax(knots[i], range.GetMin()), b = std::fmin(knots[i + 1], range.GetMax());
        if (!(a < b))
            continue;
        if (a > range.GetMin())
            trim.knots.push_back(a);
        for (unsigned long k = 0; k < samples; ++k) {
            double const lo = a + (b - a) * k / samples, hi = k + 1 == samples ? b : a + (b - a) * (k + 1) / samples;
            for (int d = 0; d < 2; ++d) {
                GkTA<double> const& levels = d == 0 ? uKnots : vKnots;
                double flo = 0.0, fhi = 0.0;
                if (levels.GetSize() == 0 || !coordinate(lo, d, flo) || !coordinate(hi, d, fhi))
                    continue;
                for (unsigned long j = 0; j < levels.GetSize(); ++j) {
                    double const c = levels[j];
                    if (flo == c && lo > range.GetMin())
                        trim.crossings.push_back(lo);
                    if (!((flo - c) * (fhi - c) < 0.0))
                        continue;
                    double x0 = lo, x1 = hi;
                    for (int n = 0; n < 200 && x1 - x0 > 1e-15 * (1.0 + std::fabs(x0)); ++n) {
                        double const mid = 0.5 * (x0 + x1);
                        double f = 0.0;
                        if (!coordinate(mid, d, f))
                            break;
                        ((f - c) * (flo - c) > 0.0 ? x0 : x1) = mid;
                    }
                    // Of the two ends the one on the knot's value.
                    double f0 = 0.0, f1 = 0.0;
                    coordinate(x0, d, f0);
                    coordinate(x1, d, f1);
                    trim.crossings.push_back(std::fabs(f0 - c) <= std::fabs(f1 - c) ? x0 : x1);
                }
            }
        }
    }
}

// Copies of the face's trims and the curves of their edges, as they are
// before its edges are split. A trim that cannot be copied is not kept.
void my_record_given_trims(GkContext const& context, GkFace const* face, GkTA<double> const& uKnots,
                           GkTA<double> const& vKnots, GivenTrims& trims)
{
    GkFaceuse* up = face->GetUpwardFaceuse();
    if (!up)
        return;
    GkTA<GkEdgeuse*> uses(context);
    up->GetEdgeuses(uses);
    for (unsigned long i = 0; i < uses.GetSize(); ++i) {
        GkBSplineCurve const* uv = uses[i]->GetUVTrimCurve();
        GkEdge const* edge = uses[i]->GetEdge();
        GkCurve const* curve = edge ? edge->GetCurve() : nullptr;
        if (!uv || !curve)
            continue;
        GivenTrim trim;
        GkCurve* uvCopy = nullptr;
        if (curve->Copy(context, trim.edgeCurve) != 1000 || !trim.edgeCurve || uv->Copy(context, uvCopy) != 1000 ||
            !uvCopy || !uvCopy->IsKindOf(GK_TYPE_BSPLINE_CURVE)) {
            delete trim.edgeCurve;
            delete uvCopy;
            continue;
        }
        trim.uv = static_cast<GkBSplineCurve*>(uvCopy);
        trim.interval = edge->GetInterval();
        trim.orientation = uses[i]->GetOrientation();
        my_trim_breaks(context, *trim.uv, uKnots, vKnots, trim);
        trims.list.push_back(trim);
        trim.edgeCurve = nullptr;
        trim.uv = nullptr;
    }
}

// A piece of a surface split at knots of a B-spline keeps the whole's
// parameters; other splits may give it parameters of its own.
int my_same_parameters(GkSurface const& whole, GkSurface const& piece)
{
    if (&whole == &piece)
        return 1;
    GkExtent2d const domain = piece.GetNaturalUVDomain();
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j) {
            GkVector2d const uv = domain.Evaluate(i / 4.0, j / 4.0);
            GkVector3d p, q;
            if (whole.EvaluatePoint(uv, p) != 1000 || piece.EvaluatePoint(uv, q) != 1000)
                return 0;
            if (!(p.DistanceBetween(q) <= 1e-11 * (1.0 + p.Length())))
                return 0;
        }
    return 1;
}

// The given trim an edge piece came from: the same use orientation, an
// interval inside the original's and the same curve over it.
GivenTrim const* my_ancestor(GivenTrims const& trims, GkEdgeuse const* use, GkCurve const& curve,
                             GkExtent1d const& interval)
{
    for (GivenTrim const& t : trims.list) {
        if (t.orientation != use->GetOrientation())
            continue;
        double const slack = 1e-12 * (1.0 + std::fabs(t.interval.GetMin()) + std::fabs(t.interval.GetMax()));
        if (interval.GetMin() < t.interval.GetMin() - slack || interval.GetMax() > t.interval.GetMax() + slack)
            continue;
        int same = 1;
        for (int k = 0; k <= 2 && same; ++k) {
            double const s = interval.Evaluate(k / 2.0);
            GkVector3d p, q;
            same = curve.EvaluatePoint(s, p) == 1000 && t.edgeCurve->EvaluatePoint(s, q) == 1000 &&
                   p.DistanceBetween(q) <= 1e-9 * (1.0 + p.Length());
        }
        if (same)
            return &t;
    }
    return nullptr;
}

// The parameter of the given trim at an interior end of a piece: the
// crossing of a crease whose point on the surface is nearest the edge's end,
// when within the tolerance or the cut's (the cut took a vertex that close
// for its own), else a knot of the trim within the tolerance. Says 2 for a
// crossing, 1 for a knot. At an end of the trim itself only a crossing is
// looked for: the cut then ran through the trim's own vertex a little off
// the crease.
int my_break_at(GivenTrim const& trim, GkSurface const& surface, GkVector3d const& point, double tolerance,
                double cutTolerance, double& parameter, int crossingsOnly = 0)
{
    for (std::vector<double> const* list : {&trim.crossings, &trim.knots}) {
        if (crossingsOnly && list == &trim.knots)
            break;
        double best = list == &trim.crossings ? std::fmax(tolerance, cutTolerance) : tolerance;
        int found = 0;
        for (double s : *list) {
            GkVector3d uv, p;
            if (trim.uv->EvaluatePoint(s, uv) != 1000 || surface.EvaluatePoint(GkVector2d(uv.x, uv.y), p) != 1000)
                continue;
            double const d = p.DistanceBetween(point);
            if (d <= best) {
                best = d;
                parameter = s;
                found = 1;
            }
        }
        if (found)
            return list == &trim.crossings ? 2 : 1;
    }
    return 0;
}

// A use's trim end, at the start or end of the use.
struct TrimEnd {
    GkEdgeuse* use;
    int atUseStart;
    GkVector3d point;
};

// A vertex the cut took for its own, where a face's given trim was put back
// up to its crossing of the crease: that face, the crossing, and how near in
// space counts as the vertex.
struct CutJoin {
    GkVertex* vertex;
    GkFace const* face;
    GkVector3d point;
    double near;
};

// Where the cut met a trim's own vertex lying a little off the crease, the
// trims of the face were moved to end at that vertex: the given trim put back
// cut at its crossing is moved back there, and the trim dropped again from
// the cut's curve is made to meet it, so that neither face loses the sliver
// between crossing and vertex. Ends already at their crossing stay as they
// are. Either way the join is kept for the face across the cut.
void my_join_cut_at_crossings(GkFace const* face, std::vector<TrimEnd> const& ends,
                              std::vector<GkEdgeuse*> const& restored, double cutTolerance, double slack,
                              std::vector<CutJoin>& joins)
{
    GkSurface const& surface = *face->GetSurface();
    auto endOf = [](GkEdgeuse const* use, int atUseStart, int& atCurveStart) {
        atCurveStart = (use->GetOrientation() == 1) == (atUseStart != 0);
    };
    for (TrimEnd const& e : ends) {
        GkBSplineCurve* uv = e.use->GetUVTrimCurve();
        GkEdgeuse* other = e.atUseStart ? e.use->GetCWEdgeuse() : e.use->GetCCWEdgeuse();
        GkEdge const* edge = e.use->GetEdge();
        double const near = std::fmax(cutTolerance, edge ? edge->GetTolerance() : 0.0);
        if (!uv || !other || other == e.use ||
            std::find(restored.begin(), restored.end(), other) != restored.end())
            continue;
        GkBSplineCurve* otherUV = other->GetUVTrimCurve();
        if (!otherUV)
            continue;
        int atStart = 0, otherAtStart = 0;
        endOf(e.use, e.atUseStart, atStart);
        endOf(other, !e.atUseStart, otherAtStart);
        GkExtent1d const a = uv->GetNaturalInterval(), b = otherUV->GetNaturalInterval();
        GkVector3d const target = e.point;
        GkVector3d now, current, p, q;
        if (uv->EvaluatePoint(atStart ? a.GetMin() : a.GetMax(), now) != 1000 ||
            otherUV->EvaluatePoint(otherAtStart ? b.GetMin() : b.GetMax(), current) != 1000 ||
            surface.EvaluatePoint(GkVector2d(target.x, target.y), p) != 1000 ||
            surface.EvaluatePoint(GkVector2d(current.x, current.y), q) != 1000 || !(p.DistanceBetween(q) <= near))
            continue;
        if (now.DistanceBetween(target) > slack) {
            if (uv->EditEndPoint(target, atStart, nullptr) != 1000)
                continue;
            if (otherUV->EditEndPoint(GkVector3d(target.x, target.y, 0.0), otherAtStart, nullptr) != 1000) {
                // The two trims meet where they did, or not at all.
                uv->EditEndPoint(now, atStart, nullptr);
                continue;
            }
        }
        GkEdgeuse const* starting = e.atUseStart ? e.use : e.use->GetCCWEdgeuse();
        GkVertexuse const* at = starting ? starting->GetVertexuse() : nullptr;
        if (at && at->GetVertex())
            joins.push_back(CutJoin{at->GetVertex(), face, target, near});
    }
}

// On the face across the cut from such a join, the cut's trim, a straight
// line dropped from the cut's curve, ends at the vertex off the crease: it
// takes a short leg from the crossing to the vertex, in place of the sliver
// of the trim that the other face's edge runs along.
void my_add_sliver_legs(GkContext const& context, GkTA<GkFace*> const& faces, std::vector<CutJoin> const& joins,
                        std::vector<GkEdgeuse*> const& restored)
{
    GkTA<GkEdgeuse*> uses(context);
    for (unsigned long f = 0; f < faces.GetSize(); ++f) {
        GkFace const* face = faces[f];
        GkFaceuse* up = face->GetUpwardFaceuse();
        GkSurface const* surface = face->GetSurface();
        if (!up || !surface)
            continue;
        GkExtent2d const domain = face->GetUVDomain();
        GkVector2d const size = domain.GetSize();
        double const slack = 1e-9 * (std::fabs(size.x) + std::fabs(size.y));
        up->GetEdgeuses(uses);
        for (unsigned long i = 0; i < uses.GetSize(); ++i) {
            GkEdgeuse* use = uses[i];
            GkBSplineCurve* uv = use->GetUVTrimCurve();
            if (!uv || std::find(restored.begin(), restored.end(), use) != restored.end())
                continue;
            unsigned long dimension = 0, degree = 0;
            GkTA<GkVector3d> points(context);
            GkBSplineCurveForm form;
            GkTA<unsigned long> multiplicities(context);
            GkTA<double> knots(context);
            GkKnotType knotType;
            GkTA<double> weights(context);
            if (uv->GetCanonical(dimension, degree, points, form, multiplicities, knots, knotType, weights) != 1000 ||
                degree != 1 || points.GetSize() != 2 || knots.GetSize() != 2 || weights.GetSize() != 0)
                continue;
            for (int atUseStart = 1; atUseStart >= 0; --atUseStart) {
                GkEdgeuse const* starting = atUseStart ? use : use->GetCCWEdgeuse();
                GkVertexuse const* at = starting ? starting->GetVertexuse() : nullptr;
                GkVertex const* vertex = at ? at->GetVertex() : nullptr;
                CutJoin const* join = nullptr;
                for (CutJoin const& j : joins)
                    if (j.vertex == vertex && j.face != face)
                        join = &j;
                if (!join || !domain.ContainsPoint2d(GkVector2d(join->point.x, join->point.y), slack))
                    continue;
                int const atCurveStart = (use->GetOrientation() == 1) == (atUseStart != 0);
                GkVector3d const end = points[atCurveStart ? 0 : 1], far = points[atCurveStart ? 1 : 0];
                GkVector3d leg(join->point.x, join->point.y, end.z);
                // Only a trim along the crease up to the crossing whose end
                // leaves the crease: one whose end is on it loses nothing.
                int const alongU = std::fabs(far.y - leg.y) <= slack, alongV = std::fabs(far.x - leg.x) <= slack;
                if (alongU == alongV || !(std::fabs(alongU ? end.y - leg.y : end.x - leg.x) > slack))
                    continue;
                GkVector3d p, q;
                if (!(end.DistanceBetween(leg) > slack) ||
                    surface->EvaluatePoint(GkVector2d(end.x, end.y), p) != 1000 ||
                    surface->EvaluatePoint(GkVector2d(leg.x, leg.y), q) != 1000 || !(p.DistanceBetween(q) <= join->near))
                    continue;
                // The new knot splits the parameters as the two legs split the line's length.
                double const toLeg = end.DistanceBetween(leg), rest = leg.DistanceBetween(far);
                double const a = knots[0], b = knots[1];
                double const m = atCurveStart ? a + (b - a) * toLeg / (toLeg + rest) : b - (b - a) * toLeg / (toLeg + rest);
                if (!(m > a && m < b))
                    continue;
                GkTA<GkVector3d> legs(context);
                legs.Add(points[0]);
                legs.Add(leg);
                legs.Add(points[1]);
                GkTA<double> legKnots(context);
                legKnots.Add(a);
                legKnots.Add(m);
                legKnots.Add(b);
                GkTA<unsigned long> legCounts(context);
                legCounts.Add(multiplicities[0]);
                legCounts.Add(1);
                legCounts.Add(multiplicities[1]);
                // A new curve: a straight trim keeps its line's own definition
                // over any record set on it.
                GkBSplineCurve* bent = nullptr;
                if (GkBSplineCurve::CreateCanonical(context, dimension, degree, legs, GK_BSPLINE_FORM_POLYLINE, legCounts,
                                                    legKnots, knotType, nullptr, nullptr, bent) != 1000 ||
                    !bent)
                    continue;
                use->SetUVTrimCurve(bent, 0.0);
                break;
            }
        }
    }
}

// Gives the face's edgeuses that have no trim the part of a given trim their
// edge piece came from, where that part lies in the face's parameter box;
// the others are left to be dropped from their 3-D curves.
void my_restore_given_trims(GkContext const& context, GkFace* face, GivenTrims const& trims, double brepTolerance,
                            double cutTolerance, std::vector<TrimEnd>& offEnds, std::vector<GkEdgeuse*>& restored)
{
    GkFaceuse* up = face->GetUpwardFaceuse();
    GkSurface const* surface = face->GetSurface();
    if (!up || !surface)
        return;
    GkExtent2d const domain = face->GetUVDomain();
    GkVector2d const size = domain.GetSize();
    double const slack = 1e-9 * (std::fabs(size.x) + std::fabs(size.y));
    GkTA<GkEdgeuse*> uses(context);
    up->GetEdgeuses(uses);
    for (unsigned long i = 0; i < uses.GetSize(); ++i) {
        GkEdgeuse* use = uses[i];
        GkEdge const* edge = use->GetEdge();
        GkCurve const* curve = edge ? edge->GetCurve() : nullptr;
        if (use->GetUVTrimCurve() || !curve)
            continue;
        GkExtent1d const interval = edge->GetInterval();
        GivenTrim const* trim = my_ancestor(trims, use, *curve, interval);
        if (!trim)
            continue;
        GkExtent1d const whole = trim->uv->GetNaturalInterval();
        double const tolerance = std::fmax(edge->GetTolerance(), brepTolerance);
        double const close = 1e-12 * (1.0 + std::fabs(trim->interval.GetMin()) + std::fabs(trim->interval.GetMax()));
        double from = whole.GetMin(), to = whole.GetMax();
        GkVector3d start, end;
        int fromBreak = 1, toBreak = 1;
        if (std::fabs(interval.GetMin() - trim->interval.GetMin()) > close) {
            if (curve->EvaluatePoint(interval.GetMin(), start) != 1000 ||
                !(fromBreak = my_break_at(*trim, *surface, start, tolerance, cutTolerance, from)))
                continue;
        } else if (curve->EvaluatePoint(interval.GetMin(), start) == 1000 &&
                   !my_break_at(*trim, *surface, start, tolerance, cutTolerance, from, 1))
            fromBreak = 1;
        else
            fromBreak = from == whole.GetMin() ? 1 : 2;
        if (std::fabs(interval.GetMax() - trim->interval.GetMax()) > close) {
            if (curve->EvaluatePoint(interval.GetMax(), end) != 1000 ||
                !(toBreak = my_break_at(*trim, *surface, end, tolerance, cutTolerance, to)))
                continue;
        } else if (curve->EvaluatePoint(interval.GetMax(), end) == 1000 &&
                   !my_break_at(*trim, *surface, end, tolerance, cutTolerance, to, 1))
            toBreak = 1;
        else
            toBreak = to == whole.GetMax() ? 1 : 2;
        // A crossing near an end of the trim itself that the cut made a vertex
        // of is the other end of this piece: the end stays the trim's own.
        if (!(from < to) && fromBreak == 2 && std::fabs(interval.GetMin() - trim->interval.GetMin()) <= close) {
            from = whole.GetMin();
            fromBreak = 1;
        }
        if (!(from < to) && toBreak == 2 && std::fabs(interval.GetMax() - trim->interval.GetMax()) <= close) {
            to = whole.GetMax();
            toBreak = 1;
        }
        if (!(from < to))
            continue;
        GkCurve* piece = nullptr;
        if (trim->uv->Copy(context, piece) != 1000 || !piece || !piece->IsKindOf(GK_TYPE_BSPLINE_CURVE)) {
            delete piece;
            continue;
        }
        GkExtent1d cut(from, to);
        int inside = piece->Trim(cut) == 1000 && piece->EditParameterization(interval) == 1000;
        for (int k = 0; k <= 32 && inside; ++k) {
            GkVector3d uv;
            inside = piece->EvaluatePoint(interval.Evaluate(k / 32.0), uv) == 1000 &&
                     domain.ContainsPoint2d(GkVector2d(uv.x, uv.y), slack);
        }
        if (!inside) {
            delete piece;
            continue;
        }
        use->SetUVTrimCurve(static_cast<GkBSplineCurve*>(piece), 0.0);
        restored.push_back(use);
        // The edge's start is the use's start when the use runs along it.
        GkBSplineCurve const* kept = use->GetUVTrimCurve();
        GkVector3d a, b;
        if (fromBreak == 2 && kept->EvaluatePoint(interval.GetMin(), a) == 1000)
            offEnds.push_back(TrimEnd{use, use->GetOrientation() == 1, a});
        if (toBreak == 2 && kept->EvaluatePoint(interval.GetMax(), b) == 1000)
            offEnds.push_back(TrimEnd{use, use->GetOrientation() != 1, b});
    }
}

} // namespace

long GkBrep::CreateFaceInRegionFromSurface(GkRegion* region, GkSurface* surface, GkExtent2d const& uvDomain,
                                           GkShell*& shell, GkFace*& face)
{
    shell = nullptr;
    face = nullptr;
    if (!region || !surface)
        GKBREP_OP_FAIL(1006);
    GkContext const& context = *GetContext();
    // A natural loop's few sides keep their lists on the stack.
    GkCurve* curveBuffer[8];
    GkBSplineCurve* uvCurveBuffer[8];
    GkOrTy orientationBuffer[8];
    GkTA<GkCurve*> curves(8, curveBuffer, 0);
    GkTA<GkBSplineCurve*> uvCurves(8, uvCurveBuffer, 0);
    GkTA<GkOrTy> orientations(8, orientationBuffer, 0);
    // Until the face builder takes them, the loop's curves are released on every way out.
    GkObjsDelete<GkCurve*> curveGuard(&curves);
    GkObjsDelete<GkBSplineCurve*> uvGuard(&uvCurves);
    long status = surface->CreateNaturalTrimCurves(context, uvDomain, GK_SURF_PARAM_U, 1, curves, uvCurves,
                                                   orientations);
    if (status != 1000)
        GKBREP_OP_FAIL(status);
    unsigned long sizeBuffer[1];
    GkTA<unsigned long> sizes(1, sizeBuffer, 0);
    sizes.Add(curves.GetSize());
    GkTA<GkVector3d> noPoints(context);
    GkRegion* newRegion = nullptr;
    curveGuard.Clear();
    uvGuard.Clear();
    GkObject* const surfaceOwner = surface->GetOwner();
    // Curves that became edge curves stay with their edges; once a face
    // took the surface, the parameter curves went with it.
    auto releaseUntaken = [&]() {
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            if (curves[i] && !curves[i]->GetOwner())
                delete curves[i];
        if (surface->GetOwner() == surfaceOwner)
            for (unsigned long i = 0; i < uvCurves.GetSize(); ++i)
                delete uvCurves[i];
    };
    try {
        status = MakeFaceWithCurves(region, sizes, &curves, &uvCurves, orientations, noPoints, surface, uvDomain, 1,
                                    newRegion, shell, face);
    } catch (...) {
        releaseUntaken();
        shell = nullptr;
        face = nullptr;
        throw;
    }
    if (status != 1000) {
        releaseUntaken();
        shell = nullptr;
        face = nullptr;
        GKBREP_OP_FAIL(1001);
    }
    face->SetIsNaturallyTrimmed(1);
    return 1000;
}

long GkBrep::CreateFaceFromSurface(GkSurface* surface, GkExtent2d const& uvDomain, GkFace*& face)
{
    GkShell* shell = nullptr;
    long const status = CreateFaceInRegionFromSurface(m_pInfiniteRegion, surface, uvDomain, shell, face);
    if (status != 1000)
        GKBREP_OP_FAIL(status);
    return 1000;
}

long GkBrep::CreateFacesFromSurface(GkSurface* surface, GkExtent2d const&, GkContinuityType level,
                                    GkTA<GkFace*>& faces)
{
    if (!surface)
        GKBREP_OP_FAIL(1006);
    faces.ReSet();
    GkTemporaryChangeValue<int32_t> editing(m_bEditInProgress, 1);
    GkTemporaryChangeValue<int32_t> composites(m_bMakeComposites, 1);
    GkContext const& context = *GetContext();
    GkTA<double> uKnots(context);
    GkTA<double> vKnots(context);
    long status;
    // The surface is the call's: when the heap gives out before a split or
    // a face takes it, it goes with the exception.
    try {
        status = surface->FindKnotsByMaxContinuity(level, 0, uKnots, vKnots);
    } catch (...) {
        delete surface;
        throw;
    }
    if (status != 1000)
        GKBREP_OP_FAIL(status);
    GkTA<GkSurface*> strips(context);
    // A heap that gives out on the way releases the pieces as a failure does.
    try {
        status = my_split_at_knots(context, surface, GK_SURF_PARAM_U, uKnots, 1e-6, 0, nullptr, strips);
    } catch (...) {
        for (unsigned long k = 0; k < strips.GetSize(); ++k)
            delete strips[k];
        throw;
    }
    if (status != 1000)
        return status;
    GkTA<GkSurface*> pieces(context);
    for (unsigned long i = 0; i < strips.GetSize(); ++i) {
        try {
            status = my_split_at_knots(context, strips[i], GK_SURF_PARAM_V, vKnots, 1e-6, 0, nullptr, pieces);
        } catch (...) {
            for (unsigned long k = i + 1; k < strips.GetSize(); ++k)
                delete strips[k];
            for (unsigned long k = 0; k < pieces.GetSize(); ++k)
                delete pieces[k];
            throw;
        }
        if (status != 1000) {
            for (unsigned long k = i + 1; k < strips.GetSize(); ++k)
                delete strips[k];
            for (unsigned long k = 0; k < pieces.GetSize(); ++k)
                delete pieces[k];
            return status;
        }
    }
    for (unsigned long i = 0; i < pieces.GetSize(); ++i) {
        GkSurface* piece = pieces[i];
        GkShell* shell = nullptr;
        GkFace* face = nullptr;
        // Pieces no face took are released.
        auto releaseUntaken = [&]() {
            for (unsigned long k = i; k < pieces.GetSize(); ++k)
                if (!pieces[k]->GetOwner())
                    delete pieces[k];
        };
        try {
            status = CreateFaceInRegionFromSurface(m_pInfiniteRegion, piece, piece->GetNaturalUVDomain(), shell, face);
            if (status == 1000) {
                face->SetIsNaturallyTrimmed(1);
                faces.Add(face);
            }
        } catch (...) {
            releaseUntaken();
            throw;
        }
        if (status != 1000) {
            releaseUntaken();
            GKBREP_OP_FAIL(status);
        }
    }
    return 1000;
}

long GkBrep::SubdivideFaceAtDiscontinuities(GkFace* face, GkTA<GkFace*>& faces, GkContinuityType level,
                                            GkSurfParamType* direction, GkTA<double>* knots)
{
    if (!face)
        GKBREP_OP_FAIL(1006);
    faces.ReSet();
    GkTemporaryChangeValue<int32_t> editing(m_bEditInProgress, 1);
    GkTemporaryChangeValue<int32_t> composites(m_bMakeComposites, 1);
    GkContext const& context = *GetContext();
    GkSurface* surface = face->GetSurface();
    if (!surface)
        GKBREP_OP_FAIL(1006);
    GkTA<double> uKnots(context);
    GkTA<double> vKnots(context);
    long status = surface->FindKnotsByMaxContinuity(level, 0, uKnots, vKnots);
    if (status != 1000)
        GKBREP_OP_FAIL(status);
    if (direction) {
        GkTA<double>& kept = *direction == GK_SURF_PARAM_U ? uKnots : vKnots;
        GkTA<double>& dropped = *direction == GK_SURF_PARAM_U ? vKnots : uKnots;
        dropped.ReSet();
        if (knots) {
            kept.ReSet();
            kept.Append(*knots);
        }
    }
    if (uKnots.GetSize() == 0 && vKnots.GetSize() == 0) {
        faces.Add(face);
        return 1000;
    }
    face->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);

    status = my_clean_null_segments(this, face);
    if (status != 1000)
        return status;
    GivenTrims given;
    my_record_given_trims(context, face, uKnots, vKnots, given);
    status = my_split_edges_at_kinks(this, face);
    if (status != 1000)
        return status;

    GkTA<GkCurve*> cutting(context);
    GkObjsDelete<GkCurve*> cuttingGuard(&cutting);
    GkTA<GkSurface*> strips(context);
    GkTA<GkSurface*> pieces(context);
    // Pieces no face takes are released on every way out; the face's own
    // surface comes back as a piece when no knot splits it, and is not one.
    struct PieceGuard {
        GkTA<GkSurface*>& list;
        GkSurface const* own;
        ~PieceGuard()
        {
            for (unsigned long i = 0; i < list.GetSize(); ++i)
                if (list[i] && list[i] != own && !list[i]->GetOwner())
                    delete list[i];
        }
    } stripGuard{strips, surface}, pieceGuard{pieces, surface};
    for (int d = 0; d < 2; ++d) {
        GkTA<double> const& list = d == 0 ? uKnots : vKnots;
        for (unsigned long i = 0; i < list.GetSize(); ++i) {
            GkBSplineCurve* iso = nullptr;
            status = surface->CreateIsoParametricCurve(context, d, list[i], m_dTolerance, iso, nullptr);
            if (status == 1000 && !iso)
                status = 1006;
            if (status != 1000)
                GKBREP_OP_FAIL(status);
            my_add_cutting_curve(cutting, iso);
        }
    }
    status = my_split_at_knots(context, surface, GK_SURF_PARAM_U, uKnots, 1e-12, 1, surface, strips);
    if (status != 1000)
        return status;
    for (unsigned long i = 0; i < strips.GetSize(); ++i) {
        GkSurface* strip = strips[i];
        strips.SetAt(i, nullptr);
        status = my_split_at_knots(context, strip, GK_SURF_PARAM_V, vKnots, 1e-12, 1, surface, pieces);
        if (status != 1000)
            return status;
    }
    face->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    // Points of the face's edges this close to a crease are taken for the
    // cut's own.
    double const cutTolerance = 1e-5;
    GkTA<GkFace*> touched(context);
    GkTA<GkEdge*> onEdges(context);
    status = MergeCurvesOnSurface(*surface, cutTolerance, cutting, nullptr, touched, onEdges, 1);
    if (status != 1000)
        GKBREP_OP_FAIL(status);

    GkObject* owner = surface->GetOwner();
    GkCFace* composite = owner && gktopo_IsCompositeFace(owner) ? static_cast<GkCFace*>(owner) : nullptr;
    GkTA<GkFace*> handled(context);
    if (composite)
        composite->GetFaces(handled);
    else
        handled.Add(face);
    GkTA<GkLoop*> loops(context);
    std::vector<int> sameParameters(handled.GetSize(), 0);
    for (unsigned long f = 0; f < handled.GetSize(); ++f) {
        GkFace* member = handled[f];
        member->GetLoops(loops);
        if (loops.GetSize() == 0)
            GKBREP_OP_FAIL(1006);
        GkOrTy orientation = 1;
        GkExtent2d box;
        status = member->ComputeLoopOrientation(loops[0], orientation, &box, 0);
        if (status != 1000)
            GKBREP_OP_FAIL(status);
        GkVector2d const centre = box.Evaluate(0.5, 0.5);
        unsigned long p = 0;
        while (p < pieces.GetSize() && !pieces[p]->GetNaturalUVDomain().ContainsPoint2d(centre, 1e-12))
            ++p;
        if (p == pieces.GetSize())
            return 1001;
        GkSurface* piece = pieces[p];
        if (piece->GetOwner()) {
            GkSurface* copy = nullptr;
            status = piece->Copy(context, copy);
            if (status == 1000 && !copy)
                status = 1006;
            if (status != 1000)
                GKBREP_OP_FAIL(status);
            piece = copy;
        }
        sameParameters[f] = my_same_parameters(*surface, *piece);
        member->SetSurface(piece);
        member->SetUVDomain(piece->GetNaturalUVDomain());
        piece->SetOwner(member);
    }
    faces.Append(handled);
    // The former surface goes with no face; the pieces given to none go
    // when the guard does.
    surface->SetOwner(nullptr);
    if (composite) {
        status = DeleteCFace(composite);
        if (status != 1000)
            GKBREP_OP_FAIL(status);
    }
    delete surface;

    GkTA<GkEdge*> edges(context);
    std::vector<GkEdgeuse*> restored;
    std::vector<CutJoin> joins;
    for (unsigned long f = 0; f < faces.GetSize(); ++f) {
        GkFace* result = faces[f];
        status = result->RemoveParameterSpaceCurves();
        if (status != 1000)
            GKBREP_OP_FAIL(status);
        result->GetEdges(edges);
        for (unsigned long e = 0; e < edges.GetSize(); ++e) {
            GkCurve* shared = edges[e]->GetCurve();
            GkObject* curveOwner = shared ? shared->GetOwner() : nullptr;
            if (!curveOwner || !curveOwner->IsKindOf(GK_TYPE_CEDGE) || curveOwner == edges[e])
                continue;
            GkCEdge* compositeEdge = static_cast<GkCEdge*>(curveOwner);
            GkTA<GkEdge*> members(context);
            compositeEdge->GetEdges(members);
            for (unsigned long m = 0; m < members.GetSize(); ++m) {
                GkCurve* copy = nullptr;
                status = shared->Copy(*members[m]->GetContext(), copy);
                if (status == 1000 && !copy)
                    status = 1006;
                if (status != 1000)
                    GKBREP_OP_FAIL(status);
                GkExtent1d const interval = members[m]->GetInterval();
                GkExtent1d settled = interval;
                status = copy->Trim(settled);
                if (status != 1000) {
                    delete copy;
                    GKBREP_OP_FAIL(status);
                }
                // The trim may settle an end on a knot a rounding inside the
                // member's: the member keeps within the curve it now has.
                GkExtent1d const kept = copy->GetNaturalInterval();
                if (interval.m_dMin < kept.m_dMin || interval.m_dMax > kept.m_dMax)
                    members[m]->SetInterval(GkExtent1d(std::max(interval.m_dMin, kept.m_dMin),
                                                       std::min(interval.m_dMax, kept.m_dMax)));
                members[m]->SetCurve(copy);
                copy->SetOwner(members[m]);
            }
            compositeEdge->SetCurve(nullptr);
            status = DeleteCEdge(compositeEdge);
            if (status != 1000)
                GKBREP_OP_FAIL(status);
            delete shared;
        }
        std::vector<TrimEnd> offEnds;
        if (sameParameters[f])
            my_restore_given_trims(context, result, given, m_dTolerance, cutTolerance, offEnds, restored);
        status = gkbrep_CreateTrimCurves(result, 1, nullptr, nullptr);
        if (status != 1000)
            GKBREP_OP_FAIL(status);
        if (!offEnds.empty()) {
            GkVector2d const size = result->GetUVDomain().GetSize();
            my_join_cut_at_crossings(result, offEnds, restored, cutTolerance,
                                     1e-9 * (std::fabs(size.x) + std::fabs(size.y)), joins);
        }
    }
    if (!joins.empty())
        my_add_sliver_legs(context, faces, joins, restored);
    return 1000;
}

long GkBrep::FixAllFaceDiscontinuties()
{
    GkContext const& context = *GetContext();
    GkTA<GkFace*> all(context);
    GetFaces(all);
    GkTA<GkFace*> made(context);
    for (unsigned long i = 0; i < all.GetSize(); ++i) {
        long const status = SubdivideFaceAtDiscontinuities(all[i], made, GK_CONTINUITY_POSITION, nullptr, nullptr);
        if (status != 1000)
            GKBREP_OP_FAIL(status);
    }
    return 1000;
}
