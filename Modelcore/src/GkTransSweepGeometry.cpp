// Translational sweep geometry: lines, extrusion patches and moved copies.

#include "GkTransSweepGeometry.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBSplineSurfaceInternal.h"
#include "GkEdge.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkLine.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkVertex.h"
#include "gkos_error.h"

#include <cmath>
#include <optional>

// The status is evaluated once into a local, so a conditional such as status != 1000 ? status :
// 1006 is reported and returned as one value. The do/while wrapper makes the macro a single
// statement that fits under an unbraced if. Its return runs the destructors of locals, which
// EdgeSweepHigher relies on for cleanup.
#define GKTRANS_FAIL(status)                                                                                       \
    do {                                                                                                           \
        long const gktrans_code = (status);                                                                        \
        GK_REPORT(gktrans_code);                                                                                   \
        return gktrans_code;                                                                                       \
    } while (0)

namespace {

// A vector shorter than twice the tolerance would move the element onto
// itself; exactly twice still moves it.
int my_too_short(GkVector3d const& vector, double tolerance) { return 2.0 * tolerance > vector.Length(); }

// Owns what the edge sweep has made until it is handed out.
struct my_loop_guard {
    // References to the caller's outputs, so cleanup works on whatever they hold at the moment of
    // leaving, and leaves them null or empty.
    GkSurface*& surface;
    GkTA<GkCurve*>& curves;
    GkTA<GkBSplineCurve*>& uvCurves;
    // The trimmed curve copy, held here because it exists well before it joins curves.
    GkCurve* profile = nullptr;
    int keep = 0;
    ~my_loop_guard()
    {
        if (keep)
            return;
        delete surface;
        surface = nullptr;
        // The profile is in curves only once the loop has been started. The flag records whether
        // this pass deleted it, so it is deleted exactly once whether the failure came before or
        // after that.
        int profileListed = 0;
        for (unsigned long i = 0; i < curves.GetSize(); ++i) {
            profileListed |= curves[i] == profile;
            delete curves[i];
        }
        if (!profileListed)
            delete profile;
        for (unsigned long i = 0; i < uvCurves.GetSize(); ++i)
            delete uvCurves[i];
        curves.ReSet();
        uvCurves.ReSet();
    }
};

// Makes a straight parameter-space segment as a two-dimensional line with z zero. A success that
// yields no line is turned into 1006, so after 1000 the caller can use the line without a null
// test.
long my_uv_line(GkContext const& context, double u0, double v0, double u1, double v1, GkBSplineCurve*& line)
{
    GkLine* made = nullptr;
    long const status = GkLine::CreateLineSegment(context, 2, GkVector3d(u0, v0, 0.0), GkVector3d(u1, v1, 0.0), made);
    line = made;
    if (status == 1000 && !made)
        return 1006;
    return status;
}

} // namespace

GkTranslationalSweepGeometry::GkTranslationalSweepGeometry(GkVector3d const& vector) : m_sVector(vector) {}

GkTranslationalSweepGeometry::~GkTranslationalSweepGeometry() {}

// Sweeps a vertex into the segment from its point P to P + m_sVector, which inherits the vertex
// tolerance. With tolerance 0.5 a vector of length 1 passes and one of 0.9 gives 1001. On failure
// curve is null and tolerance is left untouched.
long GkTranslationalSweepGeometry::VertexSweepHigher(GkContext const& context, GkVertex const* vertex,
                                                     GkCurve*& curve, double& tolerance) const
{
    curve = nullptr;
    if (!vertex)
        GKTRANS_FAIL(1006);
    if (my_too_short(m_sVector, vertex->GetTolerance()))
        GKTRANS_FAIL(1001);
    GkVector3d const P = vertex->GetPoint();
    GkLine* line = nullptr;
    long const status = GkLine::CreateLineSegment(context, 3, P, P + m_sVector, line);
    if (status != 1000 || !line) {
        delete line;
        GKTRANS_FAIL(status != 1000 ? status : 1006);
    }
    curve = line;
    tolerance = vertex->GetTolerance();
    return 1000;
}

// Only computes the moved point and makes no object. Both outputs keep their old values on
// failure.
long GkTranslationalSweepGeometry::VertexSweepSame(GkVertex const* vertex, GkVector3d& point,
                                                   double& tolerance) const
{
    if (!vertex)
        GKTRANS_FAIL(1006);
    if (my_too_short(m_sVector, vertex->GetTolerance()))
        GKTRANS_FAIL(1001);
    point = vertex->GetPoint() + m_sVector;
    tolerance = vertex->GetTolerance();
    return 1000;
}

// Works on a copy, so the edge's own curve stays where it is. The copy is trimmed to the edge's
// interval, then translated; each step runs only if the one before gave 1000, and curve receives
// the copy only after the last.
long GkTranslationalSweepGeometry::EdgeSweepSame(GkContext const& context, GkEdge const* edge, GkCurve*& curve,
                                                 double& tolerance) const
{
    curve = nullptr;
    if (!edge || !edge->GetCurve())
        GKTRANS_FAIL(1006);
    if (my_too_short(m_sVector, edge->GetTolerance()))
        GKTRANS_FAIL(1001);
    GkCurve* copy = nullptr;
    long status = edge->GetCurve()->Copy(context, copy);
    if (status == 1000 && !copy)
        status = 1006;
    if (status == 1000) {
        GkExtent1d interval = edge->GetInterval();
        status = copy->Trim(interval);
    }
    if (status == 1000) {
        GkAxis2Placement move;
        move.Translate(m_sVector);
        status = copy->Transform(move, nullptr);
    }
    if (status != 1000) {
        delete copy;
        GKTRANS_FAIL(status);
    }
    curve = copy;
    tolerance = edge->GetTolerance();
    return 1000;
}

// Follows the same copy, move and hand-out pattern as EdgeSweepSame, but does no trimming: the
// surface is not cut to the face's bounds here.
long GkTranslationalSweepGeometry::FaceSweepSame(GkContext const& context, GkFace const* face,
                                                 GkSurface*& surface, double& tolerance) const
{
    surface = nullptr;
    if (!face || !face->GetSurface())
        GKTRANS_FAIL(1006);
    if (my_too_short(m_sVector, face->GetTolerance()))
        GKTRANS_FAIL(1001);
    GkSurface* copy = nullptr;
    long status = face->GetSurface()->CopyAndAddAnalytics(context, copy);
    if (status == 1000 && !copy)
        status = 1006;
    if (status == 1000) {
        GkAxis2Placement move;
        move.Translate(m_sVector);
        status = copy->Transform(move, nullptr);
    }
    if (status != 1000) {
        delete copy;
        GKTRANS_FAIL(status);
    }
    surface = copy;
    tolerance = face->GetTolerance();
    return 1000;
}

// Sweeps an edge into a patch with u along the vector and v along the profile, plus four boundary
// curves with matching parameter lines and orientations. The profile, image and side outputs point
// at entries of loopCurves, so they must not be deleted separately. They stay null unless the
// result is 1000.
long GkTranslationalSweepGeometry::EdgeSweepHigher(
    GkContext const& context, GkEdge const* edge, GkSurface*& surface, double& surfaceTolerance,
    GkCurve*& profileCurve, double& profileTolerance, GkCurve*& imageCurve, double& imageTolerance,
    GkCurve*& startSideCurve, double& startSideTolerance, GkCurve*& endSideCurve, double& endSideTolerance,
    GkTA<GkCurve*>& loopCurves, GkTA<GkBSplineCurve*>& loopUVCurves, GkTA<GkOrTy>& loopOrientations,
    GkVector3d& normal) const
{
    // The outputs must be emptied before the guard is built, since it deletes whatever they hold
    // on failure, and that would include the caller's earlier entries.
    loopCurves.ReSet();
    loopUVCurves.ReSet();
    loopOrientations.ReSet();
    surface = nullptr;
    profileCurve = imageCurve = startSideCurve = endSideCurve = nullptr;
    if (!edge)
        GKTRANS_FAIL(1006);
    GkCurve const* own = edge->GetCurve();
    // This is the only kind test ahead of the unchecked static_cast of the copy to GkBSplineCurve.
    if (!own || !own->IsKindOf(14033))
        GKTRANS_FAIL(1006);

    // From here on every early return cleans up through the guard. Objects still held only in a
    // local, not yet in an output or guard.profile, have to be deleted by hand first.
    my_loop_guard guard{surface, loopCurves, loopUVCurves};
    GkCurve* copy = nullptr;
    long status = own->Copy(context, copy);
    if (status == 1000 && !copy)
        status = 1006;
    if (status != 1000) {
        delete copy;
        GKTRANS_FAIL(status);
    }
    guard.profile = copy;
    GkExtent1d interval = edge->GetInterval();
    status = copy->Trim(interval);
    if (status != 1000)
        GKTRANS_FAIL(status);

    GkVertex const* start = edge->GetStartVertex();
    int const closed = edge->IsClosed();
    GkVertex const* other = closed ? nullptr : edge->GetOtherVertex(start);
    if (!start)
        GKTRANS_FAIL(1006);
    double const ts = start->GetTolerance();
    double const te = other ? other->GetTolerance() : 0.0;
    double const tE = edge->GetTolerance();
    double const length = m_sVector.Length();
    // Stricter than my_too_short: a length of exactly twice a tolerance is refused, so tolerance
    // 0.5 with length 1 gives 1001. The negated form also refuses a NaN length, and a zero vector
    // even when the tolerances are zero. A closed edge has no other vertex, so te is 0.
    if (!(length > 2.0 * ts) || !(length > 2.0 * te) || !(length > 2.0 * tE))
        GKTRANS_FAIL(1001);
    surfaceTolerance = tE;

    GkBSplineSurface* sweep = nullptr;
    status = GkBSplineSurface::CreateLinearSweep(context, *static_cast<GkBSplineCurve const*>(copy), m_sVector, sweep);
    if (status != 1000 || !sweep) {
        delete sweep;
        GKTRANS_FAIL(status != 1000 ? status : 1006);
    }
    surface = sweep;
    if (m_bCreateAnalyticSurfaces) {
        GkSurface* analytic = nullptr;
        // The optional lets the scope object exist only for a sweep known to be flat, yet outlive
        // the if and cover the CopyAndAddAnalytics call.
        std::optional<GkFlatNetScope> flat;
        if (gkbsurf_KnownFlatSquare(sweep))
            flat.emplace(sweep->GetQdNurbPointer());
        status = sweep->CopyAndAddAnalytics(context, analytic);
        if (status == 1000 && !analytic)
            status = 1006;
        if (status != 1000) {
            delete analytic;
            GKTRANS_FAIL(status);
        }
        // For a moment surface still points at the deleted sweep, so nothing that can return may
        // come between this line and the next.
        delete sweep;
        surface = analytic;
    }

    GkExtent2d const domain = surface->GetNaturalUVDomain();
    double const u0 = domain.GetMin().x, v0 = domain.GetMin().y;
    double const u1 = domain.GetMax().x, v1 = domain.GetMax().y;
    GkVector3d c0, c1;
    status = surface->EvaluatePoint(GkVector2d(u0, v0), c0);
    if (status == 1000)
        status = surface->EvaluatePoint(GkVector2d(u0, v1), c1);
    if (status != 1000)
        GKTRANS_FAIL(status);
    double const d0 = c0.DistanceBetween(start->GetPoint());
    double const d1 = c1.DistanceBetween(start->GetPoint());
    // Decides which end of v is the start vertex by comparing the two corners at umin. With d0 = 5
    // and d1 = 0 the start lies at vmax and reversed is 1; a tie or a closed edge counts as not
    // reversed. The chosen corner must then lie within the start tolerance, or the patch does not
    // match the edge.
    int const reversed = d1 < d0 && !closed;
    if ((reversed ? d1 : d0) > ts)
        GKTRANS_FAIL(1001);
    status = surface->EvaluateNormal(GkVector2d(u0, reversed ? v1 : v0), 1, 1, normal);
    if (status != 1000)
        GKTRANS_FAIL(status);

    // The loop: the profile copy (against), the side at vmin, the image at
    // umax, the side at vmax (against).
    GkBSplineCurve* uv = nullptr;
    // The copy is now held by both loopCurves and guard.profile, the case profileListed covers.
    loopCurves.Add(copy);
    loopOrientations.Add(2);
    status = my_uv_line(context, u0, v0, u0, v1, uv);
    if (status != 1000)
        GKTRANS_FAIL(status);
    loopUVCurves.Add(uv);
    // Type 1 goes with a fixed v and type 0 with a fixed u. For u in 0..1 and v in 0..2, applying
    // the orientations gives (0,2) to (0,0), (0,0) to (1,0), (1,0) to (1,2) and (1,2) back to
    // (0,2), a closed loop. The parameter lines themselves run toward increasing u or v, and
    // orientation 2 marks those taken backwards.
    struct Side {
        GkSurfParamType type;
        double value;
        GkOrTy orientation;
        double uvFrom[2], uvTo[2];
    } const sides[3] = {{1, v0, 1, {u0, v0}, {u1, v0}}, {0, u1, 1, {u1, v0}, {u1, v1}}, {1, v1, 2, {u0, v1}, {u1, v1}}};
    GkCurve* made[3] = {nullptr, nullptr, nullptr};
    for (int k = 0; k < 3; ++k) {
        GkBSplineCurve* iso = nullptr;
        status = surface->CreateIsoParametricCurve(context, sides[k].type, sides[k].value, tE, iso, nullptr);
        if (status == 1000 && !iso)
            status = 1006;
        if (status != 1000) {
            delete iso;
            GKTRANS_FAIL(status);
        }
        // Listed before its parameter line is made, so the guard deletes it if that step fails.
        loopCurves.Add(iso);
        loopOrientations.Add(sides[k].orientation);
        made[k] = iso;
        uv = nullptr;
        status = my_uv_line(context, sides[k].uvFrom[0], sides[k].uvFrom[1], sides[k].uvTo[0], sides[k].uvTo[1], uv);
        if (status != 1000)
            GKTRANS_FAIL(status);
        loopUVCurves.Add(uv);
    }
    profileCurve = copy;
    profileTolerance = tE;
    imageCurve = made[1];
    imageTolerance = tE;
    // made[0] is the side at vmin and made[2] the one at vmax, so a reversed profile swaps which
    // belongs to the start vertex.
    if (reversed) {
        endSideCurve = made[0];
        startSideCurve = made[2];
    } else {
        startSideCurve = made[0];
        endSideCurve = made[2];
    }
    startSideTolerance = ts;
    endSideTolerance = te;
    // A closed edge has one vertex, hence only a start side to name. The curve at vmax remains in
    // loopCurves as the fourth side of the loop.
    if (closed)
        endSideCurve = nullptr;
    // Set last, once no step can fail, so that the guard leaves the finished objects to the
    // caller.
    guard.keep = 1;
    return 1000;
}
