// Faces on surfaces closed in u or v: faces cut along their seams, trim
// curves dropped across a seam pulled back, seam edges on the wrong side
// moved or mirrored to the other side.

#include "QxKalyxTrimInternal.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurveClass.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoop.h"
#include "GkLoopuse.h"
#include "GkPointClass.h"
#include "GkSurface.h"
#include "GkTrimmingTools.h"
#include "GkVertex.h"
#include "GkVertexuse.h"

#include "QxKalyxSpxObject.h"

#include <cmath>

namespace {

// The yardsticks of the seam repairs, all in parameter units. halfPeriod is half the shorter side
// of the domain, whichever directions are closed, and a gap longer than that between consecutive
// edge uses is taken for a jump across the domain. The tolerances are a thousandth of each side: a
// domain of 6 by 2 gives a halfPeriod of 1 and tolerances of 0.006 and 0.002.
struct SeamMeasures {
    GkExtent2d domain;
    bool closed[2];
    double halfPeriod;
    double uvTolerance[2];
};

SeamMeasures my_Measures(GkSurface const* surface)
{
    SeamMeasures m;
    m.domain = surface->GetNaturalUVDomain();
    m.closed[0] = surface->IsClosed(m.domain, 0, nullptr) != 0;
    m.closed[1] = surface->IsClosed(m.domain, 1, nullptr) != 0;
    double const du = m.domain.GetMax().x - m.domain.GetMin().x, dv = m.domain.GetMax().y - m.domain.GetMin().y;
    m.halfPeriod = (du < dv ? du : dv) / 2.0;
    m.uvTolerance[0] = du / 1000.0;
    m.uvTolerance[1] = dv / 1000.0;
    return m;
}

double my_At(GkVector2d const& p, unsigned long k)
{
    return k == 0 ? p.x : p.y;
}

// The writable form lets the repairs change one coordinate of a point, chosen by k, and leave the
// other alone.
double& my_At(GkVector2d& p, unsigned long k)
{
    return k == 0 ? p.x : p.y;
}

// The full definition of a curve as one Read delivers it, kept together so that MirrorCurve can
// change the points and write everything else back as it was.
struct Canonical2 {
    explicit Canonical2(GkContext const& context)
        : points(context), multiplicities(context), knots(context), weights(context)
    {
    }
    long Read(GkBSplineCurve const* curve)
    {
        return curve->GetCanonical(dimension, degree, points, form, multiplicities, knots, knotType, weights);
    }
    unsigned long dimension = 0, degree = 0;
    GkTA<GkVector3d> points;
    GkBSplineCurveForm form{};
    GkTA<unsigned long> multiplicities;
    GkTA<double> knots;
    GkKnotType knotType{};
    GkTA<double> weights;
};

// A seam line lies on both ends of its closed direction at once, so the
// kernel cannot always tell that its cut separates a face: a band cut along
// the seam of its own closed direction (a torus band around the axis that
// takes in the outer equator) is left one face of two outer loops, one at
// either end of the domain. Each further piece, with the holes it holds,
// becomes a face of its own, as the loop order repair does for a face of
// several pieces.
long my_SeparatePieces(GkFace* face, GkTA<GkFace*>& newFaces)
{
    GkContext const& context = *face->GetContext();
    GkTA<GkLoop*> loops(context);
    face->GetLoops(loops);
    if (loops.GetSize() < 2)
        return 1000;
    QxStdVector<GkLoop*> outer, inner, seam;
    QXTRIM_CHECK(SortLoops(face, loops, false, outer, inner, seam));
    // Only a face with several outer loops and no inner one is taken apart; as soon as SortLoops
    // finds an inner loop, the face stays whole.
    if (outer.size() < 2 || inner.size() != 0)
        return 1000;
    QXTRIM_CHECK(qxtrim::SplitOffOuterPieces(face, loops[0], outer, &newFaces));
    return 1000;
}

// Whether a piece of a seam line between two points of the face's boundary
// runs along one of the face's edges: samples of it lie on the edge.
long my_AlongAnEdge(GkCurve const* line, GkExtent1d const& piece, GkTA<GkEdge*> const& edges, double tolerance,
                    bool& along)
{
    along = false;
    // One edge has to carry all the samples. A piece that follows one edge for half its length and
    // another for the rest does not count as running along an edge.
    for (unsigned long e = 0; e < edges.GetSize() && !along; ++e) {
        bool all = true;
        // Samples lie at a quarter, a half and three quarters of the piece, so a piece from 0 to 8
        // is tested at 2, 4 and 6. The ends are left out because the caller already knows them to
        // be on the boundary.
        for (int k = 1; k < 4 && all; ++k) {
            GkVector3d point;
            QXTRIM_CHECK(line->EvaluatePoint(piece.m_dMin + (piece.m_dMax - piece.m_dMin) * k / 4.0, point));
            int found = 0;
            double t = 0.0, distance = 0.0;
            QXTRIM_CHECK(edges[e]->ClosestPoint(point, found, t, distance));
            all = found && distance < tolerance;
        }
        along = all;
    }
    return 1000;
}

// Whether the seam line meets the face only along its edges: every piece of
// it from one point of the boundary to another runs along an edge. Such a
// line has nothing to cut; imprinted, a piece the classification takes for
// the face's inside would split a face of no area off along the edge.
long my_OnlyAlongEdges(GkCurveClass const& classes, GkCurve const* line, GkTA<GkEdge*> const& edges,
                       double tolerance, bool& only)
{
    only = false;
    bool any = false;
    for (unsigned long i = 0; i < classes.GetSize(); ++i) {
        GkCurveInterval const& piece = classes[i];
        auto const onBoundary = [](GkPointClass const& c) {
            return c.GetPointClass() == GK_POINT_ON_VERTEX || c.GetPointClass() == GK_POINT_ON_EDGE;
        };
        // A piece with an end off the boundary says nothing about running along an edge and is
        // passed over.
        if (!onBoundary(piece.m_sStartClass) || !onBoundary(piece.m_sEndClass))
            continue;
        any = true;
        // The classification is believed when it puts the interior on an edge; otherwise the
        // samples decide, at the caller's wider tolerance.
        bool along = piece.m_sInteriorClass.GetPointClass() == GK_POINT_ON_EDGE;
        if (!along)
            QXTRIM_CHECK(my_AlongAnEdge(line, piece.m_sExtent, edges, tolerance, along));
        if (!along)
            return 1000;
    }
    // A line with no piece between two boundary points gives false, so it is not mistaken for one
    // that merely follows edges.
    only = any;
    return 1000;
}

// The surface of a face to repair along its seams and its measures; closed
// tells whether there is a seam at all.
long my_SeamFace(GkFace const* face, GkSurface*& surface, SeamMeasures& m, bool& closed)
{
    surface = face ? face->GetSurface() : nullptr;
    if (!surface)
        return qxtrim::Report(1006, __LINE__);
    m = my_Measures(surface);
    // On the failure path above, m and closed are not set, so callers must check the status before
    // they read them.
    closed = m.closed[0] || m.closed[1];
    return 1000;
}

// The edge uses of the face's first loop, in ring order; none for a face
// without loops or whose first loop is a vertex loop.
void my_OuterUses(GkFace const* face, GkTA<GkEdgeuse*>& uses)
{
    GkTA<GkLoop*> loops(*face->GetContext());
    face->GetLoops(loops);
    // uses is left as the caller passed it; the callers here pass an empty array, so their loops
    // over it then do nothing.
    if (loops.GetSize() == 0 || !loops[0]->GetLoopuse() || loops[0]->GetLoopuse()->IsVertexLoopuse())
        return;
    loops[0]->GetLoopuse()->GetEdgeuses(uses);
}

} // namespace

// Finds the use of a vertex that belongs to the given face, through the face use above it. A
// vertex can be used several times by one face, for example at both ends of a seam, and the first
// match is returned. Null means that an argument was null or that the vertex is not on the face.
GkVertexuse* GetVertexuseOfFace(GkVertex const* vertex, GkFace const* face)
{
    if (!vertex || !face)
        return nullptr;
    GkTA<GkVertexuse*> uses(*vertex->GetContext());
    vertex->GetVertexuses(uses);
    for (unsigned long i = 0; i < uses.GetSize(); ++i) {
        GkFaceuse* faceuse = uses[i]->GetFaceuse();
        if (faceuse && faceuse->GetFace() == face)
            return uses[i];
    }
    return nullptr;
}

// Tests the control points rather than points on the curve: with positive weights a B-spline stays
// within the hull of its control points, so if they all lie in the band around value, the curve
// does too.
int QxKalyxTrimmingTools::IsIsoCurve(GkBSplineCurve const* curve, GkSurfParamType direction, double value,
                                     double tolerance)
{
    Canonical2 c(*curve->GetContext());
    // An unreadable curve is no iso-curve.
    if (c.Read(curve) != 1000) {
        qxtrim::Report(1001, __LINE__);
        return 0;
    }
    for (unsigned long i = 0; i < c.points.GetSize(); ++i) {
        double const x = direction == 0 ? c.points[i].x : c.points[i].y;
        if (std::fabs(x - value) > tolerance)
            return 0;
    }
    return 1;
}

// Finds direction and value from the ends of the curve, then has the other overload test all
// control points. With a tolerance of 0.006, ends at u = 0.001 and 0.003 give the value 0.002, and
// a control point at u = 0.01 then rules u out. Both outputs may have been written even when the
// result is 0.
int QxKalyxTrimmingTools::IsIsoCurve(GkSurface const* surface, GkBSplineCurve const* curve,
                                     GkSurfParamType& direction, double& value)
{
    SeamMeasures const m = my_Measures(surface);
    GkVector3d s, e;
    if (curve->GetEnds(s, e, nullptr, nullptr) != 1000)
        return 0;
    GkVector2d const start(s.x, s.y), end(e.x, e.y);
    // Both directions are tried because a curve that closes on itself has equal ends in u and in
    // v; only its control points tell whether it is an iso-curve.
    for (unsigned long k = 0; k < 2; ++k) {
        if (!(std::fabs(my_At(start, k) - my_At(end, k)) < m.uvTolerance[k]))
            continue;
        direction = GkSurfParamType(k);
        value = (my_At(start, k) + my_At(end, k)) / 2.0;
        if (IsIsoCurve(curve, direction, value, m.uvTolerance[k]))
            return 1;
    }
    return 0;
}

// An iso-curve counts as on the seam when its direction is closed and its value is within a
// thousandth of the domain from either end. On a domain from 0 to 10 a value of 9.995 qualifies
// and 5 does not. As above, direction and value may be set although the result is 0.
int QxKalyxTrimmingTools::IsIsoCurveOnSeam(GkSurface const* surface, GkBSplineCurve const* curve,
                                           GkSurfParamType& direction, double& value)
{
    if (!IsIsoCurve(surface, curve, direction, value))
        return 0;
    SeamMeasures const m = my_Measures(surface);
    unsigned long const k = (unsigned long)direction;
    if (!m.closed[k])
        return 0;
    double const lo = my_At(m.domain.GetMin(), k), hi = my_At(m.domain.GetMax(), k);
    double const near = (hi - lo) / 1000.0;
    return std::fabs(value - lo) < near || std::fabs(value - hi) < near ? 1 : 0;
}

// Reflects one coordinate about the middle between a and b, which exchanges the two: with 0 and
// 10, a point at 0 goes to 10 and one at 3 goes to 7. The other coordinate, the order of the
// points and the knots stay, so the curve still runs the same way along the seam. Swapping a and b
// makes no difference.
long QxKalyxTrimmingTools::MirrorCurve(GkBSplineCurve* curve, GkSurfParamType direction, double a, double b)
{
    Canonical2 c(*curve->GetContext());
    QXTRIM_CHECK(c.Read(curve));
    for (unsigned long i = 0; i < c.points.GetSize(); ++i) {
        double& x = direction == 0 ? c.points[i].x : c.points[i].y;
        x = a + b - x;
    }
    // An empty weight array is passed as null, so a non-rational curve stays non-rational.
    QXTRIM_CHECK(curve->SetCanonical(c.dimension, c.degree, c.points, c.form, c.multiplicities, c.knots, c.knotType,
                                     c.weights.GetSize() ? &c.weights : nullptr, nullptr));
    QXTRIM_CHECK(curve->ConvertTo2D());
    return 1000;
}

// Lifts the ends to z = 0 for the 3D overload, which keeps the parameter range, and then makes the
// curve 2D again for use as a trim curve.
long QxKalyxTrimmingTools::ReplaceCurveWithStraight(GkBSplineCurve* curve, GkVector2d const& start,
                                                    GkVector2d const& end)
{
    QXTRIM_CHECK(ReplaceCurveWithStraight(curve, GkVector3d(start.x, start.y, 0.0), GkVector3d(end.x, end.y, 0.0)));
    QXTRIM_CHECK(curve->ConvertTo2D());
    return 1000;
}

// Repairs a trim curve whose first few control points landed on the far side of a seam while the
// rest lie where the previous edge use ends. Only the first loop is looked at, and only forward,
// non-rational curves with at least 30 control points are touched. changed becomes 1 once a curve
// has been altered.
long QxKalyxTrimmingTools::FixBadDropOnSeam(GkFace* face, int& changed)
{
    changed = 0;
    GkSurface* surface = nullptr;
    SeamMeasures m;
    bool closed = false;
    QXTRIM_CHECK(my_SeamFace(face, surface, m, closed));
    if (!closed)
        return 1000;
    GkTA<GkEdgeuse*> uses(*face->GetContext());
    my_OuterUses(face, uses);
    unsigned long const n = uses.GetSize();
    for (unsigned long i = 0; i < n; ++i) {
        GkVector2d ps, E, s, e;
        // Adding n before the subtraction keeps the unsigned index from wrapping below zero, so
        // the first use gets the last one as its predecessor. The ends are read again on each pass
        // and so include earlier repairs.
        QXTRIM_CHECK(GetEdgeUVExtremes(uses[(i + n - 1) % n], ps, E));
        QXTRIM_CHECK(GetEdgeUVExtremes(uses[i], s, e));
        double const g = (E - s).Length();
        GkBSplineCurve* trim = uses[i]->GetUVTrimCurve();
        if (!(g > m.halfPeriod) || uses[i]->GetOrientation() != 1 || !trim || trim->IsRational())
            continue;
        Canonical2 c(*face->GetContext());
        QXTRIM_CHECK(c.Read(trim));
        if (c.points.GetSize() <= 29)
            continue;
        GkVector3d const E3(E.x, E.y, 0.0);
        double const d4 = (c.points[4] - E3).Length(), d5 = (c.points[5] - E3).Length(),
                     d6 = (c.points[6] - E3).Length(), d56 = (c.points[5] - c.points[6]).Length();
        // Points 4 to 6 must be closer to the previous end than the curve's start is, and move
        // steadily away from it. That shows the curve leaving from there, with only its beginning
        // misplaced.
        if (!(d4 < g && d5 < g && d6 < g && d4 < d5 && d5 < d6))
            continue;
        // The first two points tell whether the curve sets off mainly along u or v; only that
        // coordinate is corrected below.
        bool const alongU = std::fabs(c.points[0].x - c.points[1].x) > std::fabs(c.points[0].y - c.points[1].y);
        double const e0 = alongU ? E.x : E.y;
        // The first four points are spread evenly from the previous end towards point 4, which
        // stays: an end at 0 and point 4 at 0.8 give 0, 0.2, 0.4 and 0.6.
        double const step = ((alongU ? c.points[4].x : c.points[4].y) - e0) / 4.0;
        GkVector3d moved[4];
        for (int k = 0; k < 4; ++k) {
            moved[k] = c.points[k];
            (alongU ? moved[k].x : moved[k].y) = e0 + k * step;
        }
        // After the move the first point can differ from the previous end only in the coordinate
        // left alone. If that gap exceeds the spacing of points 5 and 6, the curve does not join
        // there and is kept as it was.
        if ((moved[0] - E3).Length() > d56)
            continue;
        for (int k = 0; k < 4; ++k)
            QXTRIM_CHECK(trim->SetControlPoint(GK_POINT_FORM_EUCLIDEAN, (unsigned long)k, moved[k], 0.0));
        changed = 1;
    }
    return 1000;
}

// Moves an edge that lies along one side of the domain to the opposite side. first is the end that
// should meet neighbour, second the far end, and forward tells whether the curve itself starts at
// first. fixed stays 0 when the edge does not fit the pattern.
long QxKalyxTrimmingTools::CheckForMisplacedEdge(GkSurface const* surface, GkBSplineCurve* curve, bool forward,
                                                 unsigned long k, GkVector2d const& first, GkVector2d const& second,
                                                 GkVector2d const& neighbour, GkVector2d const& uvTolerance,
                                                 GkVector2d minimum, GkVector2d maximum, int& fixed)
{
    fixed = 0;
    unsigned long const other = 1 - k;
    // Across a seam the two points differ only in direction k. If they are also apart in the other
    // direction, moving the edge would not join them.
    if (std::fabs(my_At(first, other) - my_At(neighbour, other)) > my_At(uvTolerance, other))
        return 1000;
    bool collapsed = false;
    QXTRIM_CHECK(PrimitiveCheckForSingularity(surface, first, neighbour, 0.0, collapsed));
    // A gap that the singularity check reports as collapsed is no misplacement, so the edge is
    // left where it is.
    if (collapsed)
        return 1000;
    // Both ends have to be within a tenth of the domain from the same side. On 0 to 10, ends at
    // 9.8 and 9.9 are both set to 0, while 9.8 and 5 leave the edge alone.
    double const r = (my_At(maximum, k) - my_At(minimum, k)) / 10.0;
    GkVector2d a = first, b = second;
    if (std::fabs(my_At(a, k) - my_At(maximum, k)) < r && std::fabs(my_At(b, k) - my_At(maximum, k)) < r) {
        my_At(a, k) = my_At(b, k) = my_At(minimum, k);
    } else if (std::fabs(my_At(a, k) - my_At(minimum, k)) < r && std::fabs(my_At(b, k) - my_At(minimum, k)) < r) {
        my_At(a, k) = my_At(b, k) = my_At(maximum, k);
    } else {
        return 1000;
    }
    // a and b follow the order first, second. They are swapped for a curve that runs the other
    // way, so that its direction relative to the edge use is kept.
    QXTRIM_CHECK(forward ? ReplaceCurveWithStraight(curve, a, b) : ReplaceCurveWithStraight(curve, b, a));
    fixed = 1;
    return 1000;
}

// Looks for jumps longer than halfPeriod between consecutive edge uses and moves one of the two
// edges across the domain to close them. Unlike the other two seam repairs, it goes through all
// loops of the face, leaving out vertex loops.
long QxKalyxTrimmingTools::FixMisplacedEdgeOnSeam(GkFace* face, int& changed)
{
    changed = 0;
    GkSurface* surface = nullptr;
    SeamMeasures m;
    bool closed = false;
    QXTRIM_CHECK(my_SeamFace(face, surface, m, closed));
    if (!closed)
        return 1000;
    GkVector2d const tolerance(m.uvTolerance[0], m.uvTolerance[1]);
    GkTA<GkLoop*> loops(*face->GetContext());
    face->GetLoops(loops);
    for (unsigned long l = 0; l < loops.GetSize(); ++l) {
        GkLoopuse* loopuse = loops[l]->GetLoopuse();
        if (!loopuse || loopuse->IsVertexLoopuse())
            continue;
        GkTA<GkEdgeuse*> uses(*face->GetContext());
        loopuse->GetEdgeuses(uses);
        unsigned long const n = uses.GetSize();
        for (unsigned long i = 0; i < n; ++i) {
            GkEdgeuse* p = uses[(i + n - 1) % n];
            GkVector2d Ps, Pe, Is, Ie;
            QXTRIM_CHECK(GetEdgeUVExtremes(p, Ps, Pe));
            QXTRIM_CHECK(GetEdgeUVExtremes(uses[i], Is, Ie));
            if (!((Pe - Is).Length() > m.halfPeriod))
                continue;
            for (unsigned long k = 0; k < 2; ++k) {
                if (!m.closed[k])
                    continue;
                int fixed = 0;
                if (std::fabs(my_At(Is, k) - my_At(Ie, k)) < m.uvTolerance[k])
                    QXTRIM_CHECK(CheckForMisplacedEdge(surface, uses[i]->GetUVTrimCurve(),
                                                       uses[i]->GetOrientation() == 1, k, Is, Ie, Pe, tolerance,
                                                       m.domain.GetMin(), m.domain.GetMax(), fixed));
                // If the current edge was not moved, the previous one is tried. Its end Pe is now
                // the point that should meet the neighbour, so its ends are passed in reverse and
                // the orientation test is inverted.
                if (!fixed && std::fabs(my_At(Ps, k) - my_At(Pe, k)) < m.uvTolerance[k])
                    QXTRIM_CHECK(CheckForMisplacedEdge(surface, p->GetUVTrimCurve(), p->GetOrientation() != 1, k,
                                                       Pe, Ps, Is, tolerance, m.domain.GetMin(), m.domain.GetMax(),
                                                       fixed));
                if (fixed) {
                    changed = 1;
                    // The end points read above no longer match the moved curve, so the other
                    // direction is not tried with them.
                    break;
                }
            }
        }
    }
    return 1000;
}

// Mirrors an edge along the seam that starts on the wrong side. first has to lie on one side of
// the domain and neighbour opposite it on the other, and the whole curve has to be an iso-curve on
// the side of first. The tolerance of direction k serves for all these tests.
long QxKalyxTrimmingTools::CheckForBackwardsEdge(GkBSplineCurve* curve, unsigned long k, GkVector2d const& first,
                                                 GkVector2d const&, GkVector2d const& neighbour,
                                                 GkVector2d const& uvTolerance, GkVector2d low, GkVector2d high,
                                                 int& fixed)
{
    fixed = 0;
    double const t = my_At(uvTolerance, k);
    // low and high are copies, so they can be exchanged to make low the side on which first lies.
    // With sides 0 and 10 and first at 10, low becomes 10 and high 0.
    if (std::fabs(my_At(first, k) - my_At(high, k)) < t) {
        double const swap = my_At(low, k);
        my_At(low, k) = my_At(high, k);
        my_At(high, k) = swap;
    }
    if (!(std::fabs(my_At(first, k) - my_At(low, k)) < t))
        return 1000;
    GkVector2d V = first;
    my_At(V, k) = my_At(high, k);
    if ((neighbour - V).Length() < t && IsIsoCurve(curve, GkSurfParamType(k), my_At(low, k), t)) {
        QXTRIM_CHECK(MirrorCurve(curve, GkSurfParamType(k), my_At(low, k), my_At(high, k)));
        fixed = 1;
    }
    return 1000;
}

// Rotates the ring so that its last edge use is not on a seam, because the caller starts with that
// use as the predecessor of the first. noSeam is set when there is nothing to arrange: no use on a
// seam, all of them on one, or an empty ring.
long QxKalyxTrimmingTools::EnsureLastEdgeuseUVCorrect(GkSurface const* surface, GkTA<GkEdgeuse*>& uses,
                                                      int& noSeam)
{
    noSeam = 0;
    unsigned long const n = uses.GetSize();
    // n stands for no use off the seam found yet. A use without a trim curve counts as off the
    // seam.
    unsigned long last = n;
    bool found = false;
    for (unsigned long i = 0; i < n; ++i) {
        GkSurfParamType direction = 0;
        double value = 0.0;
        GkBSplineCurve const* trim = uses[i]->GetUVTrimCurve();
        if (trim && IsIsoCurveOnSeam(surface, trim, direction, value))
            found = true;
        else
            last = i;
        if (found && last != n)
            break;
    }
    if (!found || last == n) {
        noSeam = 1;
        return 1000;
    }
    // The use after last becomes the first. For seam, seam, plain, plain, last is 2, so the ring
    // starts at index 3 and ends with index 2.
    GkTrimmingTools::RotateArray(uses, last + 1 == n ? 0 : last + 1);
    GkSurfParamType direction = 0;
    double value = 0.0;
    GkBSplineCurve const* end = uses[n - 1]->GetUVTrimCurve();
    // Only reported; the call still returns success.
    if (end && IsIsoCurveOnSeam(surface, end, direction, value))
        gkos_ErrorMessage(1005, "QxKalyxTrim", __LINE__, "GK_ASSERT");
    return 1000;
}

// Goes round the outer loop and turns about edges that leave a jump longer than halfPeriod. For
// each closed direction it tries to mirror the current edge, then to reverse it if it crosses the
// whole domain, then to mirror the previous edge, and stops at the first that works.
long QxKalyxTrimmingTools::FixBackwardsOuterLoopOnSeam(GkFace* face, int& changed)
{
    changed = 0;
    GkSurface* surface = nullptr;
    SeamMeasures m;
    bool closed = false;
    QXTRIM_CHECK(my_SeamFace(face, surface, m, closed));
    if (!closed)
        return 1000;
    GkTA<GkEdgeuse*> uses(*face->GetContext());
    my_OuterUses(face, uses);
    int noSeam = 0;
    QXTRIM_CHECK(EnsureLastEdgeuseUVCorrect(surface, uses, noSeam));
    if (noSeam)
        return 1000;
    GkVector2d const tolerance(m.uvTolerance[0], m.uvTolerance[1]);
    unsigned long const n = uses.GetSize();
    for (unsigned long i = 0; i < n; ++i) {
        GkEdgeuse* p = uses[(i + n - 1) % n];
        GkVector2d Ps, Pe, Is, Ie;
        QXTRIM_CHECK(GetEdgeUVExtremes(p, Ps, Pe));
        QXTRIM_CHECK(GetEdgeUVExtremes(uses[i], Is, Ie));
        if (!((Pe - Is).Length() > m.halfPeriod))
            continue;
        for (unsigned long k = 0; k < 2; ++k) {
            if (!m.closed[k])
                continue;
            unsigned long const other = 1 - k;
            int fixed = 0;
            GkBSplineCurve* trim = uses[i]->GetUVTrimCurve();
            if (std::fabs(my_At(Is, k) - my_At(Ie, k)) < m.uvTolerance[k])
                QXTRIM_CHECK(CheckForBackwardsEdge(trim, k, Is, Ie, Pe, tolerance, m.domain.GetMin(),
                                                   m.domain.GetMax(), fixed));
            // Here the previous edge ends near the far end of the current one, which suggests that
            // the current one runs backwards. With sides 0 and 10, Is at 10 and both Ie and Pe at
            // 0, reversing the curve makes it start where the previous edge ends.
            if (!fixed && (Pe - Ie).Length() < m.halfPeriod &&
                std::fabs(my_At(Is, other) - my_At(Ie, other)) < m.uvTolerance[other]) {
                double const lo = my_At(m.domain.GetMin(), k), hi = my_At(m.domain.GetMax(), k);
                double const t = m.uvTolerance[k];
                bool const whole = (std::fabs(my_At(Is, k) - lo) < t && std::fabs(my_At(Ie, k) - hi) < t) ||
                                   (std::fabs(my_At(Is, k) - hi) < t && std::fabs(my_At(Ie, k) - lo) < t);
                // Only a curve of two control points that spans the domain from side to side is
                // reversed; others are left to the test below.
                if (whole && trim->GetNumberControlPoints() == 2) {
                    GkExtent1d reversed;
                    QXTRIM_CHECK(trim->ReverseParameterization(trim->GetNaturalInterval(), reversed));
                    fixed = 1;
                }
            }
            // The predecessor of the first use is the last one, which the rotation has put off the
            // seam, so it is not tried.
            if (!fixed && i != 0 && std::fabs(my_At(Ps, k) - my_At(Pe, k)) < m.uvTolerance[k])
                QXTRIM_CHECK(CheckForBackwardsEdge(p->GetUVTrimCurve(), k, Pe, Ps, Is, tolerance, m.domain.GetMin(),
                                                   m.domain.GetMax(), fixed));
            if (fixed) {
                changed = 1;
                break;
            }
        }
    }
    return 1000;
}

// Cuts a face along the seam lines of its surface. The lines are made and classified against the
// boundary, one loop is settled as the outer one, the lines are imprinted, and pieces that the
// imprint left joined are separated. newFaces is emptied first and receives the faces split off;
// face itself stays as one of the pieces.
long QxKalyxTrimmingTools::SplitAtSeams(GkContext const& context, double tolerance, GkFace* face,
                                        GkTA<GkFace*>& newFaces, int bothHalves)
{
    newFaces.ReSet();
    GkSurface* surface = face ? face->GetSurface() : nullptr;
    if (!surface)
        QXTRIM_FAIL(1001);
    // The larger of the two tolerances is used, so the cut is never finer than the face's own
    // accuracy.
    double const working = tolerance > face->GetTolerance() ? tolerance : face->GetTolerance();
    ClearUVTrimCurves(face);
    SeamMeasures const m = my_Measures(surface);
    GkTA<GkBSplineCurve*> lines(context);
    GkObjsDelete<GkBSplineCurve*> linesGuard(&lines);
    for (unsigned long k = 0; k < 2; ++k) {
        if (!m.closed[k])
            continue;
        double const lo = my_At(m.domain.GetMin(), k), hi = my_At(m.domain.GetMax(), k);
        // On a closed surface both ends of the domain give the same line in space, so the low end
        // is enough. bothHalves adds the middle, which cuts a full turn from 0 to 6 at 0 and at 3.
        double const values[2] = {lo, (lo + hi) / 2.0};
        for (int h = 0; h < (bothHalves ? 2 : 1); ++h) {
            GkBSplineCurve* line = nullptr;
            QXTRIM_CHECK(surface->CreateIsoParametricCurve(context, GkSurfParamType(k), values[h], working, line,
                                                          nullptr));
            if (!line)
                QXTRIM_FAIL(1006);
            lines.Add(line);
            GkExtent1d reversed;
            QXTRIM_CHECK(line->ReverseParameterization(line->GetNaturalInterval(), reversed));
        }
    }
    // Without a closed direction there is nothing to cut, but the face's trim curves have already
    // been cleared by now.
    if (lines.GetSize() == 0)
        return 1000;
    // A face whose box keeps clear of every seam line lies inside the domain
    // (a band around the surface would cross a seam): nothing to cut.
    {
        GkExtent3d faceBox;
        if (face->CalculateBoundingBox(faceBox) == 1000) {
            bool clear = true;
            for (unsigned long l = 0; l < lines.GetSize() && clear; ++l) {
                GkExtent3d lineBox;
                // A box that cannot be computed counts as not clear, so the shortcut is taken only
                // when all distances are known.
                clear = lines[l]->CalculateBoundingBox(lines[l]->GetNaturalInterval(), &lineBox, nullptr) == 1000 &&
                        faceBox.MinimumDistance(lineBox) > working;
            }
            if (clear)
                return 1000;
        }
    }
    // Where the seam lines touch the face's boundary.
    GkTA<GkVertex*> vertices(context);
    GkTA<GkEdge*> edges(context);
    face->GetVertices(vertices);
    face->GetEdges(edges);
    face->NewMark2();
    GkLoop* touched = nullptr;
    // One entry for each seam line: 1 if it touches the boundary, 0 if it does not, and -1 if it
    // only follows edges and is not to be imprinted.
    QxStdVector<int> touches;
    for (unsigned long l = 0; l < lines.GetSize(); ++l) {
        int touch = 0;
        GkCurveClass classes(lines[l], lines[l]->GetNaturalInterval(), nullptr, working, 20, nullptr);
        QXTRIM_CHECK(classes.IntersectVertices(vertices, *surface, 1));
        QXTRIM_CHECK(classes.IntersectEdges(edges, *surface, 1, nullptr));
        for (unsigned long i = 0; i < classes.GetSize(); ++i) {
            GkPointClass const ends[2] = {classes[i].m_sStartClass, classes[i].m_sEndClass};
            for (GkPointClass const& c : ends) {
                GkLoop* loop = nullptr;
                if (c.GetPointClass() == GK_POINT_ON_EDGE) {
                    GkEdgeuse* use = static_cast<GkEdge*>(c.GetObject())->GetEdgeuseOfFace(face);
                    if (!use)
                        QXTRIM_FAIL(1001);
                    loop = use->GetLoopuse()->GetLoop();
                } else if (c.GetPointClass() == GK_POINT_ON_VERTEX) {
                    GkVertexuse* use = GetVertexuseOfFace(static_cast<GkVertex*>(c.GetObject()), face);
                    if (!use)
                        QXTRIM_FAIL(1001);
                    GkLoopuse* loopuse = use->GetLoopuse();
                    // A vertex use may have no loop use above it; such a contact names no loop and
                    // is passed over.
                    loop = loopuse ? loopuse->GetLoop() : nullptr;
                }
                if (loop) {
                    loop->Mark2();
                    // If the lines touch several loops, the last one found becomes the outer loop.
                    touched = loop;
                    touch = 1;
                }
            }
        }
        if (touch) {
            bool only = false;
            QXTRIM_CHECK(my_OnlyAlongEdges(classes, lines[l], edges, 10.0 * working, only));
            // Left out of the imprint; the loops it touches still count.
            if (only)
                touch = -1;
        }
        touches.push_back(touch);
        QXTRIM_CHECK(QxFOIsOkay(touches));
    }

    // The loop that is to become the outer loop.
    GkLoop* chosen = touched;
    GkTA<GkLoop*> loops(context);
    face->GetLoops(loops);
    GkBrep* brep = face->GetBrep();
    // No line touches the boundary, so the loops' own orientation decides: the first with
    // orientation 1, or else a loop of orientation 0 if it is the only one. Two loops of
    // orientation 0 give no candidate.
    if (!chosen) {
        GkLoop* candidate = nullptr;
        GkLoop* unoriented = nullptr;
        unsigned long unorientedCount = 0;
        for (unsigned long i = 0; i < loops.GetSize() && !candidate; ++i) {
            GkOrTy orientation = 0;
            QXTRIM_CHECK(face->ComputeLoopOrientation(loops[i], orientation, nullptr, 0));
            if (orientation == 1)
                candidate = loops[i];
            else if (orientation == 0) {
                ++unorientedCount;
                unoriented = loops[i];
            }
        }
        if (!candidate && unorientedCount == 1)
            candidate = unoriented;
        // A face with a loop of its own orientation does not cross a seam.
        if (candidate)
            return 1000;
        // A band around the surface gets a boundary along the seam: the
        // natural loop of a face on a copy of the surface.
        GkSurface* copy = nullptr;
        QXTRIM_CHECK(QxCopyGkSurface(context, *surface, copy));
        GkFace* temporary = nullptr;
        long status = brep->CreateFaceFromSurface(copy, copy->GetNaturalUVDomain(), temporary);
        if (status != 1000) {
            // If the copy has an owner despite the failure, deleting it here would free it twice.
            if (!copy->GetOwner())
                delete copy;
            QXTRIM_FAIL(status);
        }
        GkTA<GkLoop*> natural(context);
        temporary->GetLoops(natural);
        if (natural.GetSize() == 0)
            QXTRIM_FAIL(1001);
        chosen = natural[0];
        // The loop has to leave the temporary face before that face is deleted, or it would go
        // with it.
        QXTRIM_CHECK(temporary->RemoveLoop(chosen));
        QXTRIM_CHECK(face->InsertLoop(chosen));
        {
            GkTemporaryChangeValue<int> editing(brep->EditInProgressFlag(), 1);
            QXTRIM_CHECK(brep->DeleteFace(temporary));
        }
    }
    // The chosen loop first and outer, every other loop inner after it.
    SetLoopOrientationFlag(chosen, 1);
    for (unsigned long i = 0; i < loops.GetSize(); ++i) {
        if (loops[i] == chosen)
            continue;
        SetLoopOrientationFlag(loops[i], 2);
        // Taking a loop out and putting it back moves it behind the chosen one; my_OuterUses
        // relies on the outer loop coming first. loops was read before a natural loop could be
        // added, so it is not disturbed by these changes.
        QXTRIM_CHECK(face->RemoveLoop(loops[i]));
        QXTRIM_CHECK(face->InsertLoop(loops[i]));
    }

    // The face is cut by imprinting the seam lines; the imprint runs only
    // while composites are made and an edit is in progress.
    GkTA<GkCurve*> touching(context), free(context);
    for (unsigned long i = 0; i < lines.GetSize(); ++i)
        if (touches[i] >= 0)
            (touches[i] ? touching : free).Add(lines[i]);
    GkTemporaryChangeValue<int> editing(brep->EditInProgressFlag(), 1);
    GkTemporaryChangeValue<int> composites(brep->MakeCompositesFlag(), 1);
    GkTA<GkEdge*> made(context);
    QXTRIM_CHECK(brep->MergeCurvesOnSurface(*surface, working, touching, nullptr, newFaces, made, 0));
    // Touching lines that produced no edge on a face of two loops are tried once more with the
    // face flipped. If that yields nothing either, the face is flipped back, so a failed attempt
    // does not leave it reversed.
    if (made.GetSize() == 0 && touching.GetSize() != 0) {
        GkTA<GkLoop*> now(context);
        face->GetLoops(now);
        if (now.GetSize() == 2) {
            // Nothing imprinted across a face of two loops: it faces the
            // wrong way round.
            qxtrim::Report(2338, __LINE__);
            QXTRIM_CHECK(face->FlipFaceOrientation());
            QXTRIM_CHECK(brep->MergeCurvesOnSurface(*surface, working, touching, nullptr, newFaces, made, 0));
            if (made.GetSize() == 0) {
                qxtrim::Report(2338, __LINE__);
                QXTRIM_CHECK(face->FlipFaceOrientation());
            }
        }
    }
    if (free.GetSize() != 0) {
        // Gathered in an array of its own and then added, so the faces from the first imprint are
        // kept.
        GkTA<GkFace*> more(context);
        QXTRIM_CHECK(brep->MergeCurvesOnSurface(*surface, working, free, nullptr, more, made, 1));
        for (unsigned long i = 0; i < more.GetSize(); ++i)
            newFaces.Add(more[i]);
    }
    // Only a face left with several loops is looked at again here, and the
    // piece separation reads its loops in the parameter plane. Every caller
    // clears and makes the trim curves of all faces afresh after the pole
    // split, so those of single-loop faces would be dropped unread; making
    // them cost most of a split (an edge through a pole is the costliest of
    // drops, and is cut at the pole before the next one).
    GkTA<GkFace*> cut(context);
    // A separate list, because my_SeparatePieces adds to newFaces while the loop below runs.
    cut.Add(face);
    cut.Append(newFaces);
    auto const severalLoops = [&context](GkFace* piece) {
        GkTA<GkLoop*> loops(context);
        piece->GetLoops(loops);
        return loops.GetSize() >= 2;
    };
    for (unsigned long i = 0; i < cut.GetSize(); ++i)
        if (severalLoops(cut[i]))
            CreateUVTrimCurves(cut[i]);
    for (unsigned long i = 0; i < cut.GetSize(); ++i)
        QXTRIM_CHECK(my_SeparatePieces(cut[i], newFaces));
    return 1000;
}

// Splits all faces that the brep has at the start; faces made on the way are not split again.
// Surfaces are checked before anything is cut. newFaces is added to, not emptied, so entries of
// the caller stay.
long QxKalyxTrimmingTools::SplitAtSeams(GkContext const& context, double tolerance, GkBrep* brep,
                                        GkTA<GkFace*>& newFaces, int bothHalves)
{
    if (!brep)
        QXTRIM_FAIL(1006);
    GkTA<GkFace*> faces(context);
    QXTRIM_CHECK(brep->GetFaces(faces));
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkSurface* surface = faces[i]->GetSurfacePointer();
        if (!surface || !surface->GetOwner())
            QXTRIM_FAIL(1001);
    }
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        // The overload for one face empties its array, so each face gets a fresh one and the
        // results are collected afterwards.
        GkTA<GkFace*> made(context);
        QXTRIM_CHECK(SplitAtSeams(context, tolerance, faces[i], made, bothHalves));
        for (unsigned long k = 0; k < made.GetSize(); ++k)
            newFaces.Add(made[k]);
    }
    return 1000;
}
