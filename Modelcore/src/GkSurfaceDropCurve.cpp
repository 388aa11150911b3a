// The drop-curve tracer: point solving and stepping in the curve parameter,
// the cut of the curve into pieces with their start points, and the driver.

#include "GkSurfaceDropCurve.h"

#include "GkBSplineCurve.h"
#include "GkCacheMgr.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkCurveCache.h"
#include "GkHermiteCurve.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkSurfaceCache.h"
#include "GkSurfaceSolveInternal.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"
#include "gkos_math.h"

// Traces the foot points of a space curve on a surface as curves in the surface's parameter plane,
// marching in the curve's own parameter. DoTrace first calls FindBoundaryStartPoints, which cuts
// the curve at sides, creases and weak knots and leaves one start point per piece and foot, or a
// finished line where the piece drops to an isoparametric one. TraceCurve2 then marches each start
// point to the next break through the base class, which relies on the step, solve and deviation
// methods here. These methods share m_eSegment, the current piece, and m_eWorkingDomain, the
// smooth part of the box, so both must be set before any point is evaluated.
#define GKSDC_REPORT(code) \
    gkos_ErrorMessage((long)(code), "GkSurfaceDropCurve", (unsigned long)__LINE__, (char const*)0)
// Status 1000 means success; any other value is reported and returned from the enclosing function,
// or only from the lambda when used inside one. The return skips manual clean-up, so code that
// holds a raw curve pointer tests its status by hand instead.
#define GKSDC_TRY(expr)              \
    do {                             \
        long const gksdc_s = (expr); \
        if (gksdc_s != 1000) {       \
            GKSDC_REPORT(gksdc_s);   \
            return gksdc_s;          \
        }                            \
    } while (0)

namespace {

GkVector2d my_uv(const GkSolution& s)
{
    return GkVector2d(s.m_sStart.m_dParameters[0], s.m_sStart.m_dParameters[1]);
}

// Puts a parameter point into the plane z = 0 so that the 3D line helper can be used on parameter
// points.
GkVector3d my_lift(const GkVector2d& p)
{
    return GkVector3d(p.x, p.y, 0.0);
}

// Inserts t in ascending order unless a break lies within 1e-10 (|t| + 1).
void my_add_break(GkTA<double>& breaks, double t)
{
    // The tolerance grows with the parameter: at t = 999 two breaks closer than 1e-7 count as one.
    // The ascending order matters, because TraceCurve2 takes the first break beyond a start as the
    // end of the piece.
    double const near = 1e-10 * (gkos_Fabs(t) + 1.0);
    for (unsigned long i = 0; i < breaks.GetSize(); ++i)
        if (gkos_Fabs(breaks[i] - t) < near)
            return;
    for (unsigned long i = 0; i < breaks.GetSize(); ++i)
        if (breaks[i] > t) {
            breaks.InsertAt(i, t, 1);
            return;
        }
    breaks.Add(t);
}

// Moves a crossing found in space to where the curve passes the plane through
// the boundary's tangent and the surface normal there, so that the break falls
// where the foot points cross the boundary line.
long my_refine_projected_intersect(const GkCurve& curve, double t, const GkCurve& boundary, double s,
                                   const GkSurface& surface, double tolerance, double& refined)
{
    // The unrefined parameter is the answer whenever the steps below find no better one, so a
    // caller can use the result after any 1000 return.
    refined = t;
    GkVector3d c[2], b[2];
    GKSDC_TRY(curve.Evaluate(t, 1, 1, c));
    GKSDC_TRY(boundary.Evaluate(s, 1, 1, b));
    GkSolution buffer[8];
    GkSolutionArray solutions(8, buffer);
    GKSDC_TRY(surface.GlobalPointSolve(surface.GetNaturalUVDomain(), (GkSolverOperationType)0, b[0], tolerance,
                                       nullptr, (GkSolutionRequestedType)0, solutions));
    // With no foot or several feet for the boundary point there is no single normal to build the
    // plane from, so t stays as it is.
    if (solutions.GetSize() != 1)
        return 1000;
    GkVector3d n;
    GKSDC_TRY(surface.EvaluateNormal(my_uv(solutions[0]), 1, 1, n));
    // The product is a cross product: v is perpendicular to both the surface normal and the
    // boundary tangent, and so is the normal of the plane that holds them. If the two are parallel
    // or one vanishes, no plane exists and t is kept.
    GkVector3d v = n * b[1];
    if (v.LengthSquared() <= 1e-24)
        return 1000;
    GKSDC_TRY(v.Unitize());
    // The plane is written as v.x + d = 0, so d is minus the projection of the boundary point on
    // v. This needs v at unit length for d to be a distance.
    double d = -v.Dot(b[0]);
    int found = 0;
    GkSolution solution;
    // The search starts from t and runs over the curve's whole natural interval, not just the
    // traced extent.
    GKSDC_TRY(curve.LocalPropertyAnalysis(curve.GetNaturalInterval(), (GkCurvePropertyType)16, t, &d, &v, found,
                                          solution));
    if (found)
        refined = solution.m_sStart.m_dParameters[0];
    return 1000;
}

// Whether point lies on the surface normal line at uv (clamped into the box)
// within tolerance; the squared distance of point from the surface point then.
long my_test_point(const GkSurface& surface, const GkExtent2d& box, const GkVector2d& uv, const GkVector3d& point,
                   double tolerance, int& isOn, double& distanceSquared)
{
    isOn = 0;
    GkVector2d const q = box.ClampPoint2d(uv);
    GkVector3d S, Su, Sv;
    GKSDC_TRY(surface.Evaluate1stDerivatives(q, 1, 1, S, Su, Sv));
    // Where the derivatives are parallel or vanish, as at a pole, their cross product gives no
    // direction, and the surface's own normal evaluation is used instead.
    GkVector3d N = Su * Sv;
    if (N.LengthSquared() < 1e-24)
        GKSDC_TRY(surface.EvaluateNormal(q, 1, 1, N));
    double s = 0.0;
    GKSDC_TRY(gkgu_LineClosestPoint(S, N, point, s));
    // N need not have unit length, since s is measured in multiples of it. With S at the origin, N
    // = (0,0,2) and point (0.001,0,3), s is 1.5 and the foot (0,0,3); the point is 0.001 off the
    // line, and the squared distance returned is about 9.
    GkVector3d const foot = S + N * s;
    if ((foot - point).Length() < tolerance) {
        isOn = 1;
        distanceSquared = (point - S).LengthSquared();
    } else {
        distanceSquared = 0.0;
    }
    return 1000;
}

// Deletes the curves it is given at the end of the search.
struct my_curves_guard {
    GkTA<GkBSplineCurve*>* curves;
    // Nonzero means that the curves belong to someone else and must be left alone; zero hands
    // their deletion to this guard, on normal exit and on an early return alike.
    int kept;
    ~my_curves_guard()
    {
        if (kept)
            return;
        for (unsigned long i = 0; i < curves->GetSize(); ++i)
            delete (*curves)[i];
    }
};

} // namespace

// The curve is held by address and not copied here, so it must outlive the tracer. The knot and
// break tables stay null until FindBoundaryStartPoints builds them.
GkSurfaceDropCurve::GkSurfaceDropCurve(const GkSurface* surface, const GkExtent2d& uvBox, const GkBSplineCurve& curve,
                                       const GkExtent1d& tInterval)
    : GkSurfaceTracer(surface, uvBox), m_pCurve(&curve), m_eCurveExtent(tInterval), m_eSegment(),
      m_eWorkingDomain(), m_bCurveIsOnSurface(0), m_pKnots(nullptr), m_pBreaks(nullptr)
{
}

GkSurfaceDropCurve::~GkSurfaceDropCurve()
{
    delete m_pKnots;
    delete m_pBreaks;
}

// ---- trivial overrides --------------------------------------------------------------------

int GkSurfaceDropCurve::IsPointOnCurve(const GkVector3d&, const GkTA<GkCurve*>&) const
{
    return 0;
}

// Nothing is sought inside the box: the marches start from the breaks of the curve, which is
// enough because each piece is followed in the curve parameter from its beginning.
long GkSurfaceDropCurve::FindInteriorCurves(GkTA<GkCurve*>&, GkTA<GkCurve*>&, GkTA<double>&)
{
    return 1000;
}

long GkSurfaceDropCurve::TestPoint(GkTracePnt&, int& stop)
{
    stop = 0;
    return 1000;
}

// ---- point values and solving -------------------------------------------------------------

long GkSurfaceDropCurve::ComputePointValues(const GkVector2d& uv, GkTracePnt& point, GkTracePnt* previous, double*)
{
    // m_dArcLength holds the parameter on the dropped curve, not a length. The caller must set it
    // before the call; it is read here and left unchanged.
    double const t = point.m_dArcLength;
    // At an end of the segment the curve may have a kink, so the side of evaluation is taken from
    // the segment. The surface evaluation below does the same with the working domain.
    int const left = m_eSegment.GetTLeftEval(t);
    GkVector3d c[2];
    GKSDC_TRY(m_pCurve->Evaluate(t, 1, left, c));
    // A vanishing curve derivative gives the foot no direction, so the derivative is borrowed from
    // a parameter 1e-6 away. The position c[0] remains that of t.
    if (c[1].LengthSquared() < 1e-24) {
        GkVector3d moved[2];
        GKSDC_TRY(m_pCurve->Evaluate(left ? t + 1e-6 : t - 1e-6, 1, left, moved));
        c[1] = moved[1];
    }
    // The derivatives come in rows of three, with index 3 * (order in u) + (order in v): d[3] is
    // Su, d[1] is Sv, and d[6], d[4] and d[2] are the second derivatives uu, uv and vv used
    // further down.
    GkVector3d d[9];
    GKSDC_TRY(m_pSurface->Evaluate(uv, 2, 2, m_eWorkingDomain.GetULeftEval(uv.x), m_eWorkingDomain.GetVLeftEval(uv.y),
                                   1, d));
    GkVector3d const& S = d[0];
    GkVector3d const& Su = d[3];
    GkVector3d const& Sv = d[1];
    point.m_vDerivs[0][0] = S;
    point.m_vDerivs[1][0] = Su;
    point.m_vDerivs[0][1] = Sv;
    GkVector3d N = Su * Sv;
    if (N.LengthSquared() < 1e-24) {
        GKSDC_TRY(m_pSurface->EvaluateNormal(uv, 1, 1, N));
        if (N.LengthSquared() < 1e-24) {
            GKSDC_REPORT(1001);
            return 1001;
        }
    }
    GKSDC_TRY(N.Unitize());
    // The slot [2][2] carries the unit normal, not a mixed derivative.
    point.m_vDerivs[2][2] = N;
    point.m_vXYZ[0] = S;
    point.m_vUV[0] = uv;
    // First estimate of the foot's velocity: the curve derivative without its part along the
    // normal. It is exact when the curve lies on the surface.
    GkVector3d tangent = c[1] - N * c[1].Dot(N);
    int exact = 0;
    // Off the surface the foot moves slower or faster than the projected
    // derivative says, by the surface's curvature times the distance: the
    // foot's own derivative comes from differentiating (C - S).Su = 0 and
    // (C - S).Sv = 0. On the surface both agree; at a focal point (the
    // system singular) the projection stands in.
    GkVector3d const w = c[0] - S;
    if (w.LengthSquared() > 0.0) {
        // Two linear equations for the foot's du/dt and dv/dt, solved by Cramer's rule. On a
        // cylinder of radius 1 with u the angle and v the length along the axis, take a curve
        // circling at radius 2 with angular speed 1: Su.Su = 1 and w.Suu = -1 give a11 = 2, b1 = 2
        // and a22 = 1, so du/dt = 1, where plain projection would say 2.
        double const a11 = Su.Dot(Su) - w.Dot(d[6]);
        double const a12 = Su.Dot(Sv) - w.Dot(d[4]);
        double const a22 = Sv.Dot(Sv) - w.Dot(d[2]);
        double const b1 = c[1].Dot(Su), b2 = c[1].Dot(Sv);
        double const det = a11 * a22 - a12 * a12;
        // The determinant is compared with the squared lengths of Su and Sv, so the test for a
        // singular system does not depend on how the surface is parametrised.
        if (gkos_Fabs(det) > 1e-6 * Su.LengthSquared() * Sv.LengthSquared()) {
            point.m_vUV[1] = GkVector2d((b1 * a22 - b2 * a12) / det, (a11 * b2 - a12 * b1) / det);
            tangent = Su * point.m_vUV[1].x + Sv * point.m_vUV[1].y;
            exact = 1;
        }
    }
    // The foot stands still for the moment. The march then keeps the direction of the previous
    // point, and clearing exact makes the parameter derivative follow from that borrowed tangent.
    // Without a previous point there is no direction at all, which is error 1001.
    if (tangent.LengthSquared() < 1e-24) {
        if (!previous) {
            GKSDC_REPORT(1001);
            return 1001;
        }
        tangent = previous->m_vXYZ[1];
        exact = 0;
    }
    point.m_vXYZ[1] = tangent;
    if (!exact)
        GKSDC_TRY(gksurf_DropVectors(Su, Sv, 1, &tangent, &point.m_vUV[1]));
    // When both ends of a span barely move in one parameter, that component is cleared at both, so
    // the span runs exactly along the parameter line. With a.x = 4e-7 and b.x = -2e-7 both become
    // 0. This writes into the previous point as well.
    if (previous) {
        GkVector2d& a = previous->m_vUV[1];
        GkVector2d& b = point.m_vUV[1];
        if (gkos_Fabs(a.x) < 1e-6 && gkos_Fabs(b.x) < 1e-6)
            a.x = b.x = 0.0;
        if (gkos_Fabs(a.y) < 1e-6 && gkos_Fabs(b.y) < 1e-6)
            a.y = b.y = 0.0;
    }
    return 1000;
}

// Limits a proposed step so that it does not pass the next knot of the curve or the end of the
// segment. A step of 0 tells that the end is reached.
long GkSurfaceDropCurve::ComputeStepSize(GkTracePnt& point, double proposed, double& step)
{
    double const t = point.m_dArcLength;
    double const end = m_eSegment.GetMax();
    if (gkos_Fabs(t - end) < 1e-6) {
        step = 0.0;
        return 1000;
    }
    unsigned long const n = m_pKnots ? m_pKnots->GetSize() : 0;
    double e = end;
    unsigned long hi = 0;
    if (n > 0) {
        // Bisection for the knot span that holds t. With knots 0, 1, 2, 5 and t = 1.5 it ends with
        // lo = 1 and hi = 2, so e = 2; a proposed step of 0.8 would reach 2.3 and is cut to 0.5.
        unsigned long lo = 0;
        hi = n - 1;
        while (lo + 1 < hi) {
            unsigned long const mid = (lo + hi) / 2;
            if (t >= (*m_pKnots)[mid])
                lo = mid;
            else
                hi = mid;
        }
        e = (*m_pKnots)[hi];
        if (e > end)
            e = end;
    }
    // When t sits within 1e-6 below a knot, the rest of the span is too short to be a step. The
    // step then covers the whole following span, or is 0 if there is none.
    if (gkos_Fabs(e - t) < 1e-6) {
        step = n > 0 && hi + 1 < n ? (*m_pKnots)[hi + 1] - e : 0.0;
        return 1000;
    }
    if (t + proposed > e)
        step = e - t;
    else if (proposed > 1e-12)
        step = proposed;
    else
        step = e - t;
    return 1000;
}

// Finds the foot of the curve point at to.m_dArcLength near the guess. A missing foot is not an
// error: the status is 1000 and found stays 0, which ComputeNextPoint and ComputeSpanDeviation
// treat as a rejected step. On success the squared distance from curve to surface goes into
// to.m_dDeviation.
long GkSurfaceDropCurve::LocalPointSolve(const GkTracePnt&, const GkVector2d& guess, GkTracePnt& to, int& found,
                                         GkVector2d& uv) const
{
    found = 0;
    GkVector3d P;
    GKSDC_TRY(m_pCurve->EvaluatePoint(to.m_dArcLength, P));
    int converged = 0;
    GkSolution solution;
    GKSDC_TRY(m_pSurface->LocalPointSolve(m_eWorkingDomain, (GkSolverOperationType)5, P, guess, converged, solution));
    int const closedU = m_pSurface->IsClosed(m_eWorkingDomain, (GkSurfParamType)0, nullptr);
    int const closedV = m_pSurface->IsClosed(m_eWorkingDomain, (GkSurfParamType)1, nullptr);
    GkVector2d const box = m_eWorkingDomain.GetSize();
    auto jumps = [&](const GkVector2d& at) {
        GkVector2d const d = at - guess;
        // Only a closed direction can jump. With a working domain 1 wide and closed in u, a guess
        // at 0.98 and a foot at 0.01 are 0.97 apart, more than a quarter of the width, so the foot
        // is refused.
        return (gkos_Fabs(d.x) > box.x / 4.0 && closedU) || (gkos_Fabs(d.y) > box.y / 4.0 && closedV);
    };
    GkVector2d q = my_uv(solution);
    // If the iteration from the guess fails, all feet in the working domain are sought and the one
    // nearest the guess is taken, measured as |du| + |dv|. This keeps the march on its own branch
    // when the point has several feet.
    if (!converged) {
        GkSolution buffer[4];
        GkSolutionArray solutions(4, buffer);
        GKSDC_TRY(m_pSurface->GlobalPointSolve(m_eWorkingDomain, (GkSolverOperationType)3, P, 1e-12, nullptr,
                                               (GkSolutionRequestedType)1, solutions));
        if (solutions.GetSize() == 0)
            return 1000;
        double best = 0.0;
        for (unsigned long i = 0; i < solutions.GetSize(); ++i) {
            GkVector2d const c = my_uv(solutions[i]);
            double const d = gkos_Fabs(c.x - guess.x) + gkos_Fabs(c.y - guess.y);
            if (i == 0 || d < best) {
                best = d;
                q = c;
            }
        }
    }
    // A foot across a closed seam is a jump to the far side, not a step.
    if (jumps(q))
        return 1000;
    int isOn = 0;
    // A solution may lie on the domain's edge without being a true foot, so it counts only if the
    // curve point is on the normal line there within tolerance.
    GKSDC_TRY(my_test_point(*m_pSurface, m_eWorkingDomain, q, P, m_dTolerance, isOn, to.m_dDeviation));
    if (isOn) {
        found = 1;
        uv = q;
    }
    return 1000;
}

// ---- stepping -----------------------------------------------------------------------------

long GkSurfaceDropCurve::ComputeNextPoint(GkTracePnt& current, double step, GkTracePnt& next, int& accepted,
                                          double& deviation, double& angle, int& atEnd, int& stop)
{
    // An end point other than the first node has nothing after it, so the march stops. The first
    // node is exempt because a curve may start at a point so marked.
    if (current.m_lPointType == GK_TRACE_END && &current != m_sCurvePoints.GetFirstNode()) {
        atEnd = 1;
        stop = 1;
        accepted = 0;
        return 1000;
    }
    atEnd = stop = 0;
    accepted = 0;
    double const t = current.m_dArcLength;
    // The tolerance scales with the length of the whole curve extent: for a length of 9 it is
    // 1e-11. A step that ends the segment skips the clipping below, and its guess is only clamped
    // into the box.
    if (gkos_Fabs(t + step - m_eSegment.GetMax()) < 1e-12 * (m_eCurveExtent.GetLength() + 1.0))
        atEnd = 1;
    next.m_lPointType = GK_TRACE_ORDINARY;
    double h = step;
    double s = h;
    if (!atEnd) {
        // s is how far the straight parameter line may run before it leaves the box; h stays the
        // step in the curve parameter.
        s = m_sDomain.ClipLine2d(current.m_vUV[0], current.m_vUV[1], h);
        // On a side of the box a tiny sideways component can push the line out at once. If one
        // component is over 100 times the other, the smaller is cleared and the line clipped
        // again, which lets the march run along the side. This changes the derivative stored in
        // the current point.
        if (s < h && m_sDomain.IsPoint2dOnBoundary(current.m_vUV[0], s / 100.0 > 1e-6 ? s / 100.0 : 1e-6)) {
            GkVector2d& d = current.m_vUV[1];
            if (gkos_Fabs(d.y) > 100.0 * gkos_Fabs(d.x)) {
                d.x = 0.0;
                s = m_sDomain.ClipLine2d(current.m_vUV[0], d, h);
            } else if (gkos_Fabs(d.x) > 100.0 * gkos_Fabs(d.y)) {
                d.y = 0.0;
                s = m_sDomain.ClipLine2d(current.m_vUV[0], d, h);
            }
        }
        atEnd = stop = 0;
        // There is no room at all in this direction, so the march ends here.
        if (gkos_Fabs(s) < 1e-12) {
            accepted = 0;
            stop = 1;
            return 1000;
        }
        if (s < h * (1.0 - 1e-12)) {
            // A point already on a side keeps its full step and relies on the clamped guess; from
            // inside the box, a shortened step means that this step arrives at the side.
            if (m_sDomain.IsPoint2dOnBoundary(current.m_vUV[0], 1e-12))
                s = h;
            else
                atEnd = 1;
        }
    }
    GkVector2d const guess = m_sDomain.ClampPoint2d(current.m_vUV[0] + current.m_vUV[1] * s);
    // The curve parameter follows the clipped step only when the cut is large. With h = 0.5 and s
    // = 0.3, 0.5 exceeds 0.36 and h becomes 0.3; with s = 0.45 it does not exceed 0.54, so h stays
    // 0.5 and only the guess is shortened.
    if (h > 1.2 * s)
        h = s;
    next.m_dArcLength = t + h;

    int found = 0;
    GkVector2d uv;
    GKSDC_TRY(LocalPointSolve(current, guess, next, found, uv));
    if (!found)
        return 1000;
    GKSDC_TRY(ComputePointValues(uv, next, &current, nullptr));
    // A foot that does not move leaves no span to build, so the march stops rather than trying
    // again.
    if ((next.m_vUV[0] - current.m_vUV[0]).Length() < 1e-12) {
        stop = 1;
        return 1000;
    }
    GKSDC_TRY(current.m_vXYZ[1].AngleBetween(next.m_vXYZ[1], angle));
    // Too sharp a turn rejects the step, with accepted still 0. Steps of 1e-10 or less pass
    // regardless, since shortening them further would not help.
    if (angle > m_dAngleTolerance && s > 1e-10)
        return 1000;
    if (current.m_vUV[1].LengthSquared() < 1e-24)
        return 1000;
    double along = 0.0;
    GKSDC_TRY(gkgu_LineClosestPoint(my_lift(current.m_vUV[0]), my_lift(current.m_vUV[1]), my_lift(next.m_vUV[0]),
                                    along));
    // The new foot lies behind the current one along the direction of travel, so the solver has
    // landed on the wrong side or branch.
    if (along < 0.0)
        return 1000;
    // h is passed, not s, because it is the true difference in curve parameter between the two
    // points and the span's end derivatives are scaled with it.
    GKSDC_TRY(ComputeSpanDeviation(current, next, h, deviation, accepted));
    if (next.m_lPointType == GK_TRACE_END)
        atEnd = 1;
    return 1000;
}

long GkSurfaceDropCurve::ComputeSpanDeviation(const GkTracePnt& a, const GkTracePnt& b, double step,
                                              double& deviation, int& accepted)
{
    // On rejection deviation is left as it was; it is written only together with accepted = 1.
    accepted = 0;
    // The span runs over 0 to 1 while the stored derivatives are per unit of curve parameter,
    // hence the factor step on both.
    GkHermiteCurve span(a.m_vUV[0], a.m_vUV[1] * step, b.m_vUV[0], b.m_vUV[1] * step, 2);
    double largest = 0.0;
    // A copy serves as the target of the solves, so that neither end of the span is altered.
    GkTracePnt scratch = a;
    // At 1/6 to 5/6 of the span the surface point under the Hermite curve is compared with the
    // true foot at the same curve parameter. The comparison therefore covers the speed along the
    // span as well as its shape.
    for (int i = 1; i <= 5; ++i) {
        double const s = i / 6.0;
        GkVector3d h;
        GKSDC_TRY(span.EvaluatePoint(s, h));
        // The cubic can bulge slightly over a side of the box even with both ends inside.
        GkVector2d const q = m_sDomain.ClampPoint2d(GkVector2d(h.x, h.y));
        GkVector3d Q, R;
        GKSDC_TRY(m_pSurface->EvaluatePoint(q, Q));
        scratch.m_dArcLength = a.m_dArcLength + s * step;
        int found = 0;
        GkVector2d uv;
        GKSDC_TRY(LocalPointSolve(a, q, scratch, found, uv));
        if (!found)
            return 1000;
        GKSDC_TRY(m_pSurface->EvaluatePoint(uv, R));
        double const d2 = (Q - R).LengthSquared();
        if (d2 > largest) {
            largest = d2;
            if (largest > m_dTolerance * m_dTolerance)
                return 1000;
        }
    }
    deviation = gkos_Sqrt(largest);
    accepted = 1;
    return 1000;
}

// ---- the driver ---------------------------------------------------------------------------

long GkSurfaceDropCurve::DoTrace(const GkContext& context, const double* tolerance, const double* angleTolerance,
                                 GkTA<GkCurve*>* spaceCurves, GkTA<GkCurve*>* uvCurves, GkTA<double>* values)
{
    // A null tolerance keeps the value the tracer already has.
    if (tolerance)
        m_dTolerance = *tolerance;
    if (angleTolerance)
        m_dAngleTolerance = *angleTolerance;
    GkSurfaceCache* cache = m_pSurface ? gksolve::gksurf_GetSurfaceCache(m_pSurface) : nullptr;
    if (!cache) {
        GKSDC_REPORT(1006);
        return 1006;
    }
    GkCacheCheckOutIn checkOut(cache);
    // Both cache switches hold only for this call and are put back when the function returns, also
    // on an error.
    GkTemporaryChangeValue<int> boundary(cache->m_bProcessBoundaryCurves, 1);
    GkTemporaryChangeValue<int> trims(cache->m_bUseTrims, 0);
    m_pContext = &context;

    GkTA<GkCurve*> local3d(context), localUV(context);
    GkTA<double> localValues(context);
    // Curves still in the local arrays at the end are deleted. That covers error returns and the
    // case where the caller passes no array; ReSet after Append empties the local array so that
    // handed-over curves are not deleted.
    GkObjsDelete<GkCurve*> guard3d(&local3d), guardUV(&localUV);

    GKSDC_TRY(FindBoundaryStartPoints(local3d, localUV, localValues));

    // Each start point becomes the first point of its curve; a point links
    // into one list at a time.
    GkTA<GkTracePnt*> starts(context);
    m_sStartPoints.GetAllNodes(starts);
    while (m_sStartPoints.GetFirstNode())
        m_sStartPoints.RemoveLast();
    for (unsigned long i = 0; i < starts.GetSize(); ++i) {
        if (!starts[i]) {
            GKSDC_REPORT(1006);
            return 1006;
        }
        // Reset for each start, because marching must go forward in the curve parameter.
        m_dDirection = 1.0;
        GKSDC_TRY(TraceCurve2(*starts[i], local3d, localUV, localValues));
    }
    GKSDC_TRY(FindInteriorCurves(local3d, localUV, localValues));

    if (spaceCurves) {
        spaceCurves->Append(local3d);
        local3d.ReSet();
    }
    if (uvCurves) {
        uvCurves->Append(localUV);
        localUV.ReSet();
    }
    if (values)
        values->Append(localValues);
    return 1000;
}

long GkSurfaceDropCurve::TraceCurve2(GkTracePnt& start, GkTA<GkCurve*>& curves, GkTA<GkCurve*>& uvCurves,
                                     GkTA<double>& deviations)
{
    // Points a failed march left behind must not continue into this piece.
    while (GkTracePnt* p = m_sCurvePoints.GetFirstNode())
        m_sCurvePoints.Remove(p);
    // The start joins the list before the checks, so the quiet returns ahead of the march have to
    // take it off again.
    AddPointToCurve(start);

    double const t = start.m_dArcLength;
    double end = 0.0;
    int haveEnd = 0;
    // The piece ends at the first break after its start. With breaks 0, 2, 5 and a start at 2 the
    // end is 5; a start at the last break has no piece and is dropped.
    for (unsigned long i = 0; m_pBreaks && i < m_pBreaks->GetSize() && !haveEnd; ++i)
        if ((*m_pBreaks)[i] >= t + 1e-12) {
            end = (*m_pBreaks)[i];
            haveEnd = 1;
        }
    if (!haveEnd) {
        m_sCurvePoints.Remove(&start);
        return 1000;
    }
    // The march stays in the part of the surface that is smooth around the start in its direction
    // of travel, cut down to the box.
    GkExtent2d const local = m_pSurface->GetDomainWithContinuity((GkContinuityType)3, start.m_vUV[0], start.m_vUV[1]);
    if (local.AreDisjoint(m_sDomain)) {
        m_sCurvePoints.Remove(&start);
        return 1000;
    }
    GKSDC_TRY(local.Intersect(m_sDomain, m_eWorkingDomain));
    m_eSegment = GkExtent1d(t, end);

    // A piece that begins on a side heading out of the box has nothing inside
    // unless the surface closes across that side: then it starts on the far
    // side of the seam. The base march would turn it round and renumber its
    // points, which would no longer be curve parameters.
    GkVector2d const q = start.m_vUV[0] + start.m_vUV[1] * 1e-6;
    if (!m_sDomain.ContainsPoint2d(q, 1e-11)) {
        GkVector2d const lo = m_sDomain.GetMin(), hi = m_sDomain.GetMax();
        GkVector2d moved = start.m_vUV[0];
        int crossed = 0;
        if ((q.x < lo.x || q.x > hi.x) && m_pSurface->IsClosed(m_sDomain, (GkSurfParamType)0, nullptr)) {
            moved.x = q.x < lo.x ? hi.x : lo.x;
            crossed = 1;
        }
        if ((q.y < lo.y || q.y > hi.y) && m_pSurface->IsClosed(m_sDomain, (GkSurfParamType)1, nullptr)) {
            moved.y = q.y < lo.y ? hi.y : lo.y;
            crossed = 1;
        }
        GkVector2d const q2 = moved + start.m_vUV[1] * 1e-6;
        if (!crossed || !m_sDomain.ContainsPoint2d(q2, 1e-11)) {
            m_sCurvePoints.Remove(&start);
            return 1000;
        }
        GkExtent2d const across =
            m_pSurface->GetDomainWithContinuity((GkContinuityType)3, moved, start.m_vUV[1]);
        if (across.AreDisjoint(m_sDomain) || across.Intersect(m_sDomain, m_eWorkingDomain) != 1000) {
            m_sCurvePoints.Remove(&start);
            return 1000;
        }
        // Refills the start in place for its new parameters; its curve parameter stays the same.
        if (ComputePointValues(moved, start, nullptr, nullptr) != 1000) {
            m_sCurvePoints.Remove(&start);
            return 1000;
        }
    }

    // A march that fails costs only its own piece: the list is emptied and 1000 returned, so that
    // DoTrace goes on with the other starts.
    if (TraceCurve(start, curves) != 1000) {
        while (GkTracePnt* p = m_sCurvePoints.GetFirstNode())
            m_sCurvePoints.Remove(p);
        return 1000;
    }
    GkTracePnt* last = m_sCurvePoints.GetLastNode();
    GkTracePnt stopped;
    double const slack = 1e-9 * (m_eCurveExtent.GetLength() + 1.0);
    // Early means clearly short of the end but also clearly past the start. The second condition
    // guarantees that each continuation below begins further along the curve, so the recursion
    // comes to an end.
    int const early = last && last->m_dArcLength < end - slack && last->m_dArcLength > t + slack;
    if (early)
        stopped = *last;
    GKSDC_TRY(FlushCurve(curves, uvCurves, deviations));
    if (!early)
        return 1000;

    // A march that stops on a side of the box before its piece ends has met
    // a seam the break search did not see (a curve away from the surface):
    // the piece goes on from the other side of the seam as a curve of its own.
    GkVector2d const lo = m_sDomain.GetMin(), hi = m_sDomain.GetMax();
    GkVector2d moved = stopped.m_vUV[0];
    int crossed = 0;
    double const near = 1e-9 * (gkos_Fabs(lo.x) + gkos_Fabs(hi.x) + gkos_Fabs(lo.y) + gkos_Fabs(hi.y) + 1.0);
    GkVector2d const ahead = stopped.m_vUV[0] + stopped.m_vUV[1] * 1e-6;
    if (m_pSurface->IsClosed(m_sDomain, (GkSurfParamType)0, nullptr)) {
        // Being on the side is not enough: the probe must also point outwards, or a curve that
        // merely touches the seam or runs along it would be moved across.
        if (gkos_Fabs(moved.x - lo.x) < near && ahead.x < lo.x) {
            moved.x = hi.x;
            crossed = 1;
        } else if (gkos_Fabs(moved.x - hi.x) < near && ahead.x > hi.x) {
            moved.x = lo.x;
            crossed = 1;
        }
    }
    if (m_pSurface->IsClosed(m_sDomain, (GkSurfParamType)1, nullptr)) {
        if (gkos_Fabs(moved.y - lo.y) < near && ahead.y < lo.y) {
            moved.y = hi.y;
            crossed = 1;
        } else if (gkos_Fabs(moved.y - hi.y) < near && ahead.y > hi.y) {
            moved.y = lo.y;
            crossed = 1;
        }
    }
    if (!crossed)
        return 1000;
    // What is left of a march that gave up just short of its end is no curve.
    GkVector3d here, there;
    GKSDC_TRY(m_pCurve->EvaluatePoint(stopped.m_dArcLength, here));
    GKSDC_TRY(m_pCurve->EvaluatePoint(end, there));
    if ((there - here).Length() <= 10.0 * m_dTolerance)
        return 1000;
    GkTracePnt* again = NewPoint();
    if (!again)
        return 1002;
    again->m_dArcLength = stopped.m_dArcLength;
    GkExtent2d const beyond = m_pSurface->GetDomainWithContinuity((GkContinuityType)3, moved, stopped.m_vUV[1]);
    if (beyond.AreDisjoint(m_sDomain) || beyond.Intersect(m_sDomain, m_eWorkingDomain) != 1000)
        return 1000;
    if (ComputePointValues(moved, *again, nullptr, nullptr) != 1000)
        return 1000;
    again->m_lPointType = GK_TRACE_ORDINARY;
    // The new start keeps the curve parameter of the stop, so the recursive call finds the same
    // end break and covers just the remainder.
    return TraceCurve2(*again, curves, uvCurves, deviations);
}

// Fills the break table, then examines each piece between neighbouring breaks. A piece whose image
// is an isoparametric line is added at once to uvCurves and deviations; the others yield start
// points for TraceCurve2. The space curve array is not touched.
long GkSurfaceDropCurve::FindBoundaryStartPoints(GkTA<GkCurve*>&, GkTA<GkCurve*>& uvCurves, GkTA<double>& deviations)
{
    GkContext const& context = m_pContext ? *m_pContext : *m_pSurface->GetContext();
    GkCurve const& curve = *m_pCurve;

    delete m_pKnots;
    m_pKnots = new (context) GkTA<double>(context);
    delete m_pBreaks;
    m_pBreaks = new (context) GkTA<double>(context);
    if (!m_pKnots || !m_pBreaks) {
        GKSDC_REPORT(1002);
        return 1002;
    }
    // A failure here is reported but does not end the trace; ComputeStepSize copes with an empty
    // knot table by limiting steps to the segment end only.
    long status = curve.GetKnots(*m_pKnots, nullptr);
    if (status != 1000)
        GKSDC_REPORT(status);
    GkTA<double>& breaks = *m_pBreaks;
    my_add_break(breaks, m_eCurveExtent.GetMin());
    my_add_break(breaks, m_eCurveExtent.GetMax());

    GkSurfaceCache* cache = gksolve::gksurf_GetSurfaceCache(m_pSurface);
    if (!cache) {
        GKSDC_REPORT(1006);
        return 1006;
    }
    GkCacheCheckOutIn hold(cache);
    // A curve not known to lie on the surface may pass a side at some distance, so crossings are
    // sought within a hundredth of its approximate length, for example 0.5 for a length of 50.
    double const eps =
        m_bCurveIsOnSurface == 1 ? m_dTolerance : curve.ApproximateLength(m_eCurveExtent, 5) / 100.0;
    double const tMin = m_eCurveExtent.GetMin(), tMax = m_eCurveExtent.GetMax();

    // Crossings of the curve over a boundary or crease curve; refine moves a
    // boundary crossing to where the foot points meet the side.
    auto crossings = [&](const GkBSplineCurve& B, int refine) -> long {
        GkExtent1d const natural = B.GetNaturalInterval();
        // A side shrunk to a point, such as a pole, has no tangent to cross. The curve parameter
        // nearest to that point becomes the break if it lies within eps.
        if (B.IsDegenerate(1e-12)) {
            GkVector3d pole;
            GKSDC_TRY(B.EvaluatePoint(natural.GetMin(), pole));
            int found = 0;
            double t = 0.0, distance = 0.0;
            GKSDC_TRY(curve.DropPoint(m_eCurveExtent, pole, nullptr, eps, nullptr, found, t, distance));
            if (found)
                my_add_break(breaks, t);
            return 1000;
        }
        GkSolutionArray solutions;
        GKSDC_TRY(curve.GlobalCurveIntersect(m_eCurveExtent, B, natural, eps, solutions));
        auto test = [&](double t, double s) -> long {
            GkVector3d c[2], b[2];
            GKSDC_TRY(curve.Evaluate(t, 1, 1, c));
            GKSDC_TRY(B.Evaluate(s, 1, 1, b));
            double angle = 0.0;
            if (c[1].AngleBetween(b[1], angle) != 1000)
                return 1000;
            // Only crossings between 2 and 178 degrees make a break; a curve running nearly along
            // the side or crease does not really cross it.
            if (!(angle > 0.03490658503988659 && angle < 3.106686068549907))
                return 1000;
            double at = t;
            if (refine)
                GKSDC_TRY(my_refine_projected_intersect(curve, t, B, s, *m_pSurface, eps / 100.0, at));
            my_add_break(breaks, at);
            return 1000;
        };
        // The ends of the extent are breaks already, so hits next to them are left out.
        auto inside = [&](double t) { return gkos_Fabs(t - tMin) > 1e-8 && gkos_Fabs(t - tMax) > 1e-8; };
        for (unsigned long i = 0; i < solutions.GetSize(); ++i) {
            GkSolution const& r = solutions[i];
            // For a stretch of contact the two ends are judged separately, each by its own value;
            // the end is tested first, since the start's failure skips the rest.
            if (r.m_lType == GK_ST_RANGE_OF_VALUES) {
                if (r.m_sEnd.m_dValue < eps / 100.0 && inside(r.m_sEnd.m_dParameters[0]))
                    GKSDC_TRY(test(r.m_sEnd.m_dParameters[0], r.m_sEnd.m_dParameters[1]));
                if (r.m_sStart.m_dValue > eps / 100.0)
                    continue;
            }
            if (inside(r.m_sStart.m_dParameters[0]))
                GKSDC_TRY(test(r.m_sStart.m_dParameters[0], r.m_sStart.m_dParameters[1]));
        }
        return 1000;
    };

    {
        GkTA<GkBSplineCurve*> sides(context);
        int kept = 1;
        // The call also reports through kept whether the side curves are ours to delete.
        GKSDC_TRY(cache->GetIsoBoundaryCurves(m_sDomain, eps / 3.0, kept, sides));
        my_curves_guard guard{&sides, kept};
        for (unsigned long i = 0; i < sides.GetSize(); ++i)
            if (sides[i])
                GKSDC_TRY(crossings(*sides[i], 1));
    }

    for (int direction = 0; direction < 2; ++direction) {
        GkTA<double> knots(context);
        GKSDC_TRY(m_pSurface->GetKnots((GkSurfParamType)direction, knots, nullptr));
        GkTA<GkContinuityType>* codes =
            direction == 0 ? cache->GetUContinuitiesArray() : cache->GetVContinuitiesArray();
        if (!codes)
            continue;
        // Interior knots only. A code above 2 counts as smooth enough to march across; at the
        // others the surface may have a crease, and the curve is cut where it crosses that
        // parameter line.
        for (unsigned long k = 1; k + 1 < knots.GetSize() && k < codes->GetSize(); ++k) {
            if ((int)(*codes)[k] > 2)
                continue;
            GkBSplineCurve* crease = nullptr;
            status = m_pSurface->CreateIsoParametricCurve(*m_pSurface->GetContext(), (GkSurfParamType)direction,
                                                          knots[k], eps / 3.0, crease, nullptr);
            if (status != 1000) {
                delete crease;
                GKSDC_REPORT(status);
                return status;
            }
            if (!crease)
                continue;
            status = crossings(*crease, 0);
            delete crease;
            if (status != 1000) {
                GKSDC_REPORT(status);
                return status;
            }
        }
    }

    {
        GkCacheObj* held = GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_CURVE, m_pCurve);
        GkCurveCache* curveCache = held && held->IsKindOf(14100) ? static_cast<GkCurveCache*>(held) : nullptr;
        if (!curveCache || !curveCache->GetTree()) {
            GKSDC_REPORT(1006);
            return 1006;
        }
        GkCacheCheckOutIn holdCurve(curveCache);
        GkTA<double> knots(context);
        GKSDC_TRY(curve.GetKnots(knots, nullptr));
        GkTA<GkContinuityType>* codes = curveCache->GetContinuitiesArray();
        // Weak knots of the curve itself become breaks too, so that no march has to run over a
        // kink in the curve.
        for (unsigned long k = 1; codes && k + 1 < knots.GetSize() && k < codes->GetSize(); ++k)
            if ((int)(*codes)[k] <= 2 && m_eCurveExtent.ContainsValue(knots[k]))
                my_add_break(breaks, knots[k]);
    }

    GkVector2d const boxSize = m_sDomain.GetSize();
    int const closedU = m_pSurface->IsClosed(m_sDomain, (GkSurfParamType)0, nullptr);
    int const closedV = m_pSurface->IsClosed(m_sDomain, (GkSurfParamType)1, nullptr);
    auto closest = [&](double t, double accuracy, GkSolutionArray& out) -> long {
        GkVector3d P;
        GKSDC_TRY(curve.EvaluatePoint(t, P));
        out.ReSet();
        GKSDC_TRY(m_pSurface->GlobalPointSolve(m_sDomain, (GkSolverOperationType)3, P, accuracy, nullptr,
                                               (GkSolutionRequestedType)1, out));
        return 1000;
    };

    unsigned long const pieces = breaks.GetSize();
    for (unsigned long k = 0; k + 1 < pieces; ++k) {
        double a = breaks[k], b = breaks[k + 1];
        GKSDC_TRY(m_pCurve->SnapToKnots(a, 1e-8, a));
        GKSDC_TRY(m_pCurve->SnapToKnots(b, 1e-8, b));
        // A parameter a thousandth into the piece, used to settle questions that the start itself
        // leaves open: which side of a seam, which direction out of a pole.
        double const ahead = a + 0.001 * (b - a);
        // Very short pieces are often slivers between two nearly equal breaks. With an extent of
        // length 10, a piece of 0.05 is kept only if its middle has a foot strictly inside the
        // box.
        if (b - a < m_eCurveExtent.GetLength() / 100.0) {
            GkVector3d middle;
            GKSDC_TRY(curve.EvaluatePoint((a + b) / 2.0, middle));
            GkSolutionArray feet;
            GKSDC_TRY(m_pSurface->GlobalPointSolve(m_sDomain, (GkSolverOperationType)5, middle, 1e-12, nullptr,
                                                   (GkSolutionRequestedType)1, feet));
            if (feet.GetSize() == 0 || m_sDomain.IsPoint2dOnBoundary(my_uv(feet[0]), 1e-12))
                continue;
        }
        m_eSegment = GkExtent1d(a, b);
        GkSolutionArray solutions;
        GKSDC_TRY(closest(a, m_dTolerance / 100.0, solutions));
        // Three or more feet suggest a special spot such as a pole or a corner of seams, so the
        // feet just ahead are used. Those within 1 percent of a side are put on it: in a box 0 to
        // 10, 0.05 becomes 0 and 9.95 becomes 10. A box without width gives 0.5 and is left alone.
        if (solutions.GetSize() >= 3) {
            GKSDC_TRY(closest(ahead, m_dTolerance / 100.0, solutions));
            GkVector2d const lo = m_sDomain.GetMin(), hi = m_sDomain.GetMax();
            for (unsigned long i = 0; i < solutions.GetSize(); ++i) {
                double* p = solutions[i].m_sStart.m_dParameters;
                double const nu = boxSize.x > 0.0 ? (p[0] - lo.x) / boxSize.x : 0.5;
                double const nv = boxSize.y > 0.0 ? (p[1] - lo.y) / boxSize.y : 0.5;
                if (nu < 0.01)
                    p[0] = lo.x;
                else if (nu > 0.99)
                    p[0] = hi.x;
                if (nv < 0.01)
                    p[1] = lo.y;
                else if (nv > 0.99)
                    p[1] = hi.y;
            }
        }
        int seam = 0;
        // Two feet are expected at a seam, one on each side, and both are kept for the test
        // further down. Without a closed direction only the first is used.
        if (solutions.GetSize() == 2) {
            if (closedU || closedV)
                seam = 1;
            else
                solutions.SetSize(1);
        }
        GkVector2d first;
        for (unsigned long i = 0; i < solutions.GetSize(); ++i) {
            GkVector2d uv = my_uv(solutions[i]);
            if (i == 0)
                first = uv;
            else if ((uv - first).Length() < 1e-4)
                continue;
            GkSurfParamType singular = (GkSurfParamType)0;
            // At a singular point one parameter is arbitrary, so it is taken from the foot just
            // ahead; otherwise the curve would begin with a sweep along the collapsed side.
            if (m_pSurface->IsSingularity(uv, singular)) {
                GkSolutionArray off;
                GKSDC_TRY(closest(ahead, 1e-12, off));
                if (off.GetSize() == 0)
                    continue;
                GkVector2d const o = my_uv(off[i < off.GetSize() ? i : 0]);
                if ((int)singular == 0)
                    uv.x = o.x;
                else
                    uv.y = o.y;
            }
            GKSDC_TRY(m_pSurface->SnapToKnots(uv, 1e-8, uv));

            int isIso = 0;
            double isoDeviation = 0.0;
            GkBSplineCurve* line = nullptr;
            status = m_pSurface->DropIsoCurve(context, m_sDomain, *m_pCurve, GkExtent1d(a, b), uv, m_dTolerance,
                                              isIso, isoDeviation, line);
            if (status != 1000) {
                delete line;
                GKSDC_REPORT(status);
                return status;
            }
            if (isIso && line) {
                // The line already reaches breaks[k + 1], so longer ones are tried from k + 2 on.
                // Each success replaces the line before it, and the first failure ends the search
                // with the longest line so far.
                for (unsigned long j = k + 2; j < pieces; ++j) {
                    int longer = 0;
                    double longerDeviation = 0.0;
                    GkBSplineCurve* extended = nullptr;
                    status = m_pSurface->DropIsoCurve(context, m_sDomain, *m_pCurve, GkExtent1d(a, breaks[j]), uv,
                                                      m_dTolerance, longer, longerDeviation, extended);
                    if (status != 1000) {
                        delete extended;
                        delete line;
                        GKSDC_REPORT(status);
                        return status;
                    }
                    if (!longer || !extended) {
                        delete extended;
                        break;
                    }
                    delete line;
                    line = extended;
                    isoDeviation = longerDeviation;
                }
                GkExtent1d const I = line->GetNaturalInterval();
                GkVector3d m;
                status = line->EvaluatePoint((I.GetMin() + I.GetMax()) / 2.0, m);
                int duplicate = 0;
                // Lines are compared by their midpoints alone, with a tolerance that scales with
                // the parameter length.
                for (unsigned long c = 0; status == 1000 && c < uvCurves.GetSize() && !duplicate; ++c) {
                    if (!uvCurves[c])
                        continue;
                    GkExtent1d const J = uvCurves[c]->GetNaturalInterval();
                    GkVector3d o;
                    status = uvCurves[c]->EvaluatePoint((J.GetMin() + J.GetMax()) / 2.0, o);
                    if (status == 1000 && (o - m).Length() < 1e-12 * (I.GetLength() + 1.0))
                        duplicate = 1;
                }
                if (status != 1000) {
                    delete line;
                    GKSDC_REPORT(status);
                    return status;
                }
                if (duplicate) {
                    delete line;
                } else {
                    uvCurves.Add(line);
                    deviations.Add(isoDeviation);
                }
                continue;
            }
            delete line;

            GkSolutionArray next;
            GKSDC_TRY(closest(ahead, 1e-12, next));
            if (next.GetSize() > 0) {
                GkVector2d const n = my_uv(next[0]);
                // Of two feet on a seam, the one from which the curve really departs is kept. In a
                // box 0 to 1 closed in u, with feet at 0 and 1 and the next foot at 0.003, the
                // foot at 1 is 0.997 away, more than half the width, and is skipped.
                if (seam && ((closedU && gkos_Fabs(uv.x - n.x) > boxSize.x / 2.0) ||
                             (closedV && gkos_Fabs(uv.y - n.y) > boxSize.y / 2.0)))
                    continue;
                // The box spanned by the two feet serves as a provisional working domain, which
                // ComputePointValues needs to choose its sides of evaluation; TraceCurve2 sets the
                // real one later.
                m_eWorkingDomain = GkExtent2d(uv);
                m_eWorkingDomain.AddPoint2d(n);
            }
            GkVector2d const w = m_eWorkingDomain.GetSize();
            // A box without extent in either direction means that the foot does not move, so there
            // is no curve to trace.
            if (!(w.x > 1e-12 || w.y > 1e-12))
                continue;
            GkTracePnt* point = NewPoint();
            if (!point)
                return 1002;
            point->m_dArcLength = a;
            // A candidate whose values cannot be computed is passed over without failing the whole
            // search.
            if (ComputePointValues(uv, *point, nullptr, nullptr) == 1000) {
                point->m_lPointType = GK_TRACE_ORDINARY;
                GKSDC_TRY(AddStartPoint(*point));
            }
        }
    }
    return 1000;
}
