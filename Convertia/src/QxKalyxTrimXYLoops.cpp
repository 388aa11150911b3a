// Curves given by their XY position lifted straight up or down (along Z)
// onto a B-spline surface: the kernel's parallel projection gives pieces,
// pieces on the wrong sheet are dropped and the rest chained along the XY
// curve.

#include "QxKalyxTrimInternal.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkSolutionArray.h"
#include "QxSpxObject.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Unit length, so a line parameter along it is a signed distance in Z.
GkVector3d const kUp(0.0, 0.0, 1.0);

// Ties a lifted piece to the stretch of the XY curve it covers. start and end are parameters of
// the XY curve, not of the piece, and start <= end holds once the piece is recorded.
struct Curve3dAndXYParameters {
    GkBSplineCurve* curve;
    double start;
    double end;
    bool operator<(Curve3dAndXYParameters const& other) const { return start < other.start; }
};

GkVector3d my_Flat(GkVector3d p)
{
    p.z = 0.0;
    return p;
}

// Solves for the point on the curve within tolerance and takes the first solution; a point that
// lies off the curve is a failure, not a nearest match.
long GetCurveParameter(GkCurve const* curve, GkVector3d const& point, double tolerance, double& t)
{
    GkSolutionArray solutions;
    QXTRIM_CHECK(curve->GlobalPointSolve(curve->GetNaturalInterval(), 3, point, tolerance, nullptr, nullptr, 1,
                                         solutions));
    if (solutions.GetSize() == 0)
        QXTRIM_FAIL(1001);
    t = solutions[0].m_sStart.m_dParameters[0];
    return 1000;
}

long GetXYCurveParameter(GkBSplineCurve const* curve, GkVector3d const& point, double tolerance, double& t)
{
    return GetCurveParameter(curve, my_Flat(point), tolerance, t);
}

long GetXYCurveParameters(GkBSplineCurve const* xy, GkBSplineCurve const* piece, double tolerance, double& s,
                          double& e)
{
    GkVector3d a, b;
    QXTRIM_CHECK(piece->GetEnds(a, b, nullptr, nullptr));
    QXTRIM_CHECK(GetXYCurveParameter(xy, a, tolerance, s));
    QXTRIM_CHECK(GetXYCurveParameter(xy, b, tolerance, e));
    return 1000;
}

// The XY curve and the lifted piece are parameterized independently, so the mapping goes through
// space: evaluate on the XY curve, lift that point, then solve for it on the piece. farthest must
// match the value used for the piece, or the lifted point lands on another sheet.
long XYParameterTo3dParameter(GkBSplineSurface const* surface, bool farthest, GkBSplineCurve const* xy,
                              GkBSplineCurve const* curve, double parameter, double tolerance, double& out)
{
    GkVector3d p, lifted;
    QXTRIM_CHECK(xy->EvaluatePoint(parameter, p));
    QXTRIM_CHECK(QxXYLoopSupport::LiftXYPointToSurface(surface, my_Flat(p), tolerance, farthest, lifted));
    QXTRIM_CHECK(GetCurveParameter(curve, lifted, tolerance, out));
    return 1000;
}

// start and end are XY parameters. The record changes only after Trim succeeds, so curve and range
// stay in step on failure.
long TrimCurve3dAndXYParameters(GkBSplineSurface const* surface, bool farthest, GkBSplineCurve const* xy,
                                Curve3dAndXYParameters& record, double start, double end, double tolerance)
{
    double a = 0.0, b = 0.0;
    QXTRIM_CHECK(XYParameterTo3dParameter(surface, farthest, xy, record.curve, start, tolerance, a));
    QXTRIM_CHECK(XYParameterTo3dParameter(surface, farthest, xy, record.curve, end, tolerance, b));
    // The two solved parameters are put in ascending order, as the interval takes its minimum
    // first.
    GkExtent1d interval(a < b ? a : b, a < b ? b : a);
    QXTRIM_CHECK(record.curve->Trim(interval));
    record.start = start;
    record.end = end;
    return 1000;
}

// Works on a copy and replaces piece only on success. On failure piece still points to the old
// curve, which the caller must delete.
long SimplifyCurve(GkContext const& context, GkBSplineCurve*& piece, double tolerance)
{
    QxSpxStack workspace;
    curve* copy = nullptr;
    QXTRIM_CHECK(MakeRawCurve(workspace(), copy));
    if (U_curcop(piece->GetQdNurbPointer(), copy, workspace()))
        QXTRIM_CHECK(ConvertSpxErrorToGkStatus());
    if (N_toocra(copy, tolerance, copy, workspace()))
        QXTRIM_CHECK(ConvertSpxErrorToGkStatus());
    GkBSplineCurve* simpler = nullptr;
    QXTRIM_CHECK(GkBSplineCurve::CreateFromSpxResult(context, 3, copy, simpler));
    if (!simpler)
        QXTRIM_FAIL(1002);
    delete piece;
    piece = simpler;
    return 1000;
}

// Greedy step of the chaining: among records starting no later than current, picks the one
// reaching furthest beyond it. With current 4 and records [0,4], [3,9], [4,6] the answer is [3,9].
// Needs records sorted by start; returns null when nothing ends past current.
Curve3dAndXYParameters* FindBestNextCurve(double current, std::vector<Curve3dAndXYParameters>& records)
{
    double best = current;
    Curve3dAndXYParameters* chosen = nullptr;
    for (Curve3dAndXYParameters& r : records) {
        // The break waits for a choice, so across a gap the first record beyond it is still
        // returned: current 4 with [5,7] and [6,9] gives [5,7]. Whether such a gap is acceptable
        // is decided later by VerifyLiftedCurvesAgree.
        if (chosen && r.start > current + 1e-5)
            break;
        if (r.end > best) {
            chosen = &r;
            best = r.end;
        }
    }
    return chosen;
}

} // namespace

// Intersects the vertical line through point with the surface and keeps one hit. Near and far are
// measured from the point's own Z, so callers that flatten the point first measure from Z = 0.
long QxXYLoopSupport::LiftXYPointToSurface(GkBSplineSurface const* surface, GkVector3d const& point,
                                           double tolerance, bool farthest, GkVector3d& lifted)
{
    GkSolutionArray solutions;
    QXTRIM_CHECK(surface->GlobalLineIntersect(surface->GetNaturalUVDomain(), point, kUp, nullptr, 0, tolerance,
                                              solutions));
    if (solutions.GetSize() == 0)
        QXTRIM_FAIL(1001);
    double t = solutions[0].m_sStart.m_dParameters[0];
    // Hits below the point have negative t, hence the absolute values: for hits at -2 and 5,
    // nearest keeps -2 and farthest keeps 5. On a tie the earlier hit stays.
    for (unsigned long i = 1; i < solutions.GetSize(); ++i) {
        double const s = solutions[i].m_sStart.m_dParameters[0];
        if (farthest ? std::fabs(s) > std::fabs(t) : std::fabs(s) < std::fabs(t))
            t = s;
    }
    lifted = point + kUp * t;
    return 1000;
}

// The line hit yields only a distance along Z, so the surface parameters come from a second solve
// at the lifted point.
long QxXYLoopSupport::LiftXYPointToSurface(GkBSplineSurface const* surface, GkVector3d const& point,
                                           double tolerance, bool farthest, GkVector2d& uv)
{
    GkVector3d lifted;
    QXTRIM_CHECK(LiftXYPointToSurface(surface, point, tolerance, farthest, lifted));
    GkSolutionArray solutions;
    QXTRIM_CHECK(surface->GlobalPointSolve(surface->GetNaturalUVDomain(), 3, lifted, tolerance, nullptr, 1, solutions));
    if (solutions.GetSize() == 0)
        QXTRIM_FAIL(1001);
    uv = GkVector2d(solutions[0].m_sStart.m_dParameters[0], solutions[0].m_sStart.m_dParameters[1]);
    return 1000;
}

long QxXYLoopSupport::VerifyXYEndpointsLiftToSurface(GkBSplineSurface const* surface, GkBSplineCurve const* curve,
                                                     double tolerance, bool farthest)
{
    GkVector3d ends[2];
    QXTRIM_CHECK(curve->GetEnds(ends[0], ends[1], nullptr, nullptr));
    for (GkVector3d const& p : ends) {
        GkVector3d lifted;
        QXTRIM_CHECK(LiftXYPointToSurface(surface, p, tolerance, farthest, lifted));
        // The lift runs along Z, so only the XY position can tell a miss; a
        // curve given at another height is no miss.
        if ((my_Flat(lifted) - my_Flat(p)).Length() > tolerance)
            QXTRIM_FAIL(1001);
    }
    return 1000;
}

// Both curves are bent to one shared point: the end of first and the start of second move, so the
// curves must be passed in running order.
long QxXYLoopSupport::TweakCurveEndsTogether(GkBSplineSurface const* surface, double tolerance, bool farthest,
                                             GkBSplineCurve* first, GkBSplineCurve* second)
{
    GkVector3d a, end, start, b;
    QXTRIM_CHECK(first->GetEnds(a, end, nullptr, nullptr));
    QXTRIM_CHECK(second->GetEnds(start, b, nullptr, nullptr));
    GkVector3d lifted;
    // The midpoint of the two ends generally lies off a curved surface, so only its XY is kept and
    // Z is taken from the surface again.
    QXTRIM_CHECK(LiftXYPointToSurface(surface, my_Flat((end + start) / 2.0), tolerance, farthest, lifted));
    // The global qualifier is needed: the member of the same name hides the free function.
    QXTRIM_CHECK(::TweakCurveEndsTogether(first, end, first->GetNaturalInterval().GetMax(), second, start,
                                          second->GetNaturalInterval().GetMin(), lifted));
    return 1000;
}

long QxXYLoopSupport::GetSurfaceOrientation(GkBSplineSurface const* surface, GkVector3d const& point,
                                            double tolerance, bool farthest, bool& upward)
{
    upward = false;
    GkVector2d uv;
    QXTRIM_CHECK(LiftXYPointToSurface(surface, point, tolerance, farthest, uv));
    GkVector3d normal;
    QXTRIM_CHECK(surface->EvaluateNormal(uv, 1, 1, normal));
    // A vertical tangent plane has normal.z of 0 and counts as not upward.
    upward = normal.z > 0.0;
    return 1000;
}

// Checks the half-open range [first, end) of curves as one chain lifted from curve.
long QxXYLoopSupport::VerifyLiftedCurvesAgree(GkBSplineCurve const* curve, double tolerance,
                                              QxStdVector<GkBSplineCurve*> const& curves, unsigned int first,
                                              unsigned int end)
{
    QXTRIM_CHECK(QxFOIsOkay(curves));
    // An empty range must stop here, since curves[end - 1] is read below.
    long status = qx_assert2(first < end && end <= curves.size(), "QxKalyxTrim", __LINE__, 1005);
    if (status != 1000)
        return status;
    GkVector3d s, e, s0, e0, s1, e1;
    QXTRIM_CHECK(curve->GetEnds(s, e, nullptr, nullptr));
    QXTRIM_CHECK(curves[first]->GetEnds(s0, e0, nullptr, nullptr));
    QXTRIM_CHECK(curves[end - 1]->GetEnds(s1, e1, nullptr, nullptr));
    // The outer ends are compared in XY only, because lifting changes Z.
    if ((my_Flat(s) - my_Flat(s0)).Length() > tolerance || (my_Flat(e) - my_Flat(e1)).Length() > tolerance)
        QXTRIM_FAIL(1001);
    for (unsigned int i = first; i + 1 < end; ++i) {
        GkVector3d a, b, c, d;
        QXTRIM_CHECK(curves[i]->GetEnds(a, b, nullptr, nullptr));
        QXTRIM_CHECK(curves[i + 1]->GetEnds(c, d, nullptr, nullptr));
        // Joints are compared in full 3D, so two pieces that meet in XY but lie on different
        // sheets fail.
        if ((b - c).Length() > tolerance)
            QXTRIM_FAIL(1001);
    }
    return 1000;
}

// Projects, filters, orients and sorts the pieces, then chains them from the lowest XY parameter.
// New curves are appended to out and belong to the caller, including those already appended when a
// later step fails. If parameters is given, n pieces add n + 1 values: [0,4] and [4,9] give 0, 4,
// 9.
long QxXYLoopSupport::LiftXYCurveToSurface(GkContext& context, GkBSplineSurface const* surface,
                                           GkBSplineCurve const* curve, double tolerance, bool farthest,
                                           QxStdVector<GkBSplineCurve*>& out, QxStdVector<double>* parameters)
{
    QXTRIM_CHECK(VerifyXYEndpointsLiftToSurface(surface, curve, tolerance, farthest));
    double const w = 10.0 * tolerance;
    GkTA<GkCurve*> projected(context);
    QXTRIM_CHECK(surface->CreateParallelProjectionCurves(context, surface->GetNaturalUVDomain(), *curve, kUp, nullptr,
                                                         &w, nullptr, &projected, nullptr));
    if (projected.GetSize() == 0)
        QXTRIM_FAIL(1001);
    std::vector<Curve3dAndXYParameters> records;
    std::vector<bool> chained;
    // Every piece not handed out is deleted however this ends.
    struct Pieces {
        // Held by reference, so the destructor sees the final state; the guard is declared after
        // all three and is therefore destroyed before them.
        GkTA<GkCurve*>& projected;
        std::vector<Curve3dAndXYParameters>& records;
        std::vector<bool>& chained;
        unsigned long next = 0;
        ~Pieces()
        {
            // Pieces from next onward have not been looked at yet and are still owned here.
            for (unsigned long i = next; i < projected.GetSize(); ++i)
                delete projected[i];
            for (size_t i = 0; i < records.size(); ++i)
                if (!chained[i])
                    delete records[i].curve;
        }
    } guard{projected, records, chained};
    for (unsigned long i = 0; i < projected.GetSize(); ++i) {
        // From here the loop body owns piece i, so each exit below must delete it or pass it to
        // records.
        guard.next = i + 1;
        GkCurve* piece = projected[i];
        if (!piece->IsKindOf(GK_TYPE_BSPLINE_CURVE)) {
            delete piece;
            return qx_assert2(false, "QxKalyxTrim", __LINE__, 1005);
        }
        GkBSplineCurve* bs = static_cast<GkBSplineCurve*>(piece);
        GkVector3d start, end;
        long status = bs->GetEnds(start, end, nullptr, nullptr);
        GkVector3d lifted;
        if (status == 1000)
            status = LiftXYPointToSurface(surface, my_Flat(start), tolerance, farthest, lifted);
        // The start point alone decides the sheet. With tolerance 0.001, w is 0.01 and a piece
        // starting more than 0.1 from the wanted hit is dropped. The test runs before
        // SimplifyCurve, which may shift the curve.
        if (status == 1000 && (start - lifted).Length() > 10.0 * w) {
            delete bs;
            continue;
        }
        if (status == 1000)
            status = SimplifyCurve(context, bs, w);
        double s = 0.0, e = 0.0;
        if (status == 1000)
            status = GetXYCurveParameters(curve, bs, tolerance, s, e);
        // Makes each piece run along the XY curve: one whose ends map to 7 and 3 is reversed and
        // recorded as 3 to 7.
        if (status == 1000 && s > e) {
            GkExtent1d reversed;
            status = bs->ReverseParameterization(bs->GetNaturalInterval(), reversed);
            std::swap(s, e);
        }
        if (status != 1000) {
            delete bs;
            QXTRIM_FAIL(status);
        }
        records.push_back({bs, s, e});
        chained.push_back(false);
    }
    if (records.empty())
        QXTRIM_FAIL(1001);
    // Sorting must precede any chaining: chained is indexed by position and is still all false
    // here, and pointers into records are held from now on, so records must not grow or move
    // again.
    std::stable_sort(records.begin(), records.end());
    // out may already hold curves from earlier calls; only those from this index on are verified.
    std::uint32_t const firstOut = out.size();
    Curve3dAndXYParameters* current = FindBestNextCurve(records[0].start, records);
    if (!current)
        QXTRIM_FAIL(1001);
    // Marking the record as chained hands its curve over to out, so the guard no longer deletes
    // it. The start value is stored at this moment, so any trim of a piece's start has to come
    // before its take.
    auto take = [&](Curve3dAndXYParameters* r) {
        chained[size_t(r - records.data())] = true;
        out.push_back(r->curve);
        long status = QxFOIsOkay(out);
        if (status == 1000 && parameters) {
            parameters->push_back(r->start);
            status = QxFOIsOkay(*parameters);
        }
        return status;
    };
    QXTRIM_CHECK(take(current));
    // Each chosen piece ends strictly beyond the last, so the loop terminates and takes no record
    // twice. Pieces passed over are deleted by the guard.
    for (;;) {
        Curve3dAndXYParameters* next = FindBestNextCurve(current->end, records);
        if (!next)
            break;
        if (IntersectionLength(GkExtent1d(current->start, current->end), GkExtent1d(next->start, next->end)) > 1e-5) {
            // The cut goes to the piece that keeps the longer remainder, which avoids slivers. For
            // [0,6] and [1,9], next would keep 3 and current 1, so next becomes [6,9]; for [0,6]
            // and [5,9], current becomes [0,5]. Trimming current after its take is fine: out holds
            // the same pointer and its start is unchanged.
            if (next->end - current->end > next->start - current->start)
                QXTRIM_CHECK(TrimCurve3dAndXYParameters(surface, farthest, curve, *next, current->end, next->end,
                                                        tolerance));
            else
                QXTRIM_CHECK(TrimCurve3dAndXYParameters(surface, farthest, curve, *current, current->start,
                                                        next->start, tolerance));
        }
        QXTRIM_CHECK(take(next));
        current = next;
    }
    QXTRIM_CHECK(VerifyLiftedCurvesAgree(curve, w, out, firstOut, out.size()));
    if (parameters) {
        parameters->push_back(current->end);
        QXTRIM_CHECK(QxFOIsOkay(*parameters));
        // Unlike the check on out, these tests read from index 0, so parameters should arrive
        // empty. The values must rise strictly and span the whole XY curve to within 1e-5 at both
        // ends.
        bool increasing = true;
        for (std::uint32_t i = 1; i < parameters->size(); ++i)
            increasing = increasing && (*parameters)[i] > (*parameters)[i - 1];
        GkExtent1d const I = curve->GetNaturalInterval();
        bool const covers = std::fabs((*parameters)[0] - I.GetMin()) <= 1e-5 &&
                            std::fabs(parameters->back() - I.GetMax()) <= 1e-5;
        if (!increasing || !covers)
            return qx_assert2(false, "QxKalyxTrim", __LINE__, 1005);
    }
    return 1000;
}
