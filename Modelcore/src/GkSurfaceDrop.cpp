// Dropping space curves into a surface's parameter plane and lifting UV
// curves back: iso-line recognition, the steps of the tracing drop, and the
// steps of the lifting with the parameter-space trims.

#include "GkSurface.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkLine.h"
#include "GkOffsetSurface.h"
#include "GkBSplineSurfaceInternal.h"
#include "GkCurveInternal.h"
#include "GkSurfaceGeomInternal.h"
#include "GkSolveBudgetInternal.h"
#include "GkSurfaceReport.h"
#include "gkgu_tsect.h"
#include "gkos_errorInternal.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <exception>
#include <typeinfo>

namespace {

// Detaches a surface from its owner for a global search (the owner's trimming
// would filter the solutions) and reattaches it on every way out.
class my_owner_detach {
public:
    explicit my_owner_detach(const GkSurface& surface)
        : m_pSurface(const_cast<GkSurface*>(&surface)), m_pOwner(surface.GetOwner())
    {
        m_pSurface->SetOwner(nullptr);
    }
    ~my_owner_detach() { m_pSurface->SetOwner(m_pOwner); }
    my_owner_detach(const my_owner_detach&) = delete;
    my_owner_detach& operator=(const my_owner_detach&) = delete;

private:
    GkSurface* m_pSurface;
    GkObject* m_pOwner;
};

double my_l1(const GkVector2d& a, const GkVector2d& b)
{
    return gkos_Fabs(a.x - b.x) + gkos_Fabs(a.y - b.y);
}

GkVector2d my_solution_uv(const GkSolution& s)
{
    return GkVector2d(s.m_sStart.m_dParameters[0], s.m_sStart.m_dParameters[1]);
}

} // namespace

namespace gksurfgeom {

namespace {

// my_test_point, handing back as well the plain first-order evaluation it
// made at uv (point, then the v and u partials, as GkSurface::Evaluate lays
// them out) when the partials needed no repair; plain is 0 otherwise.
long my_test_point_kept(const GkSurface& surface, const GkExtent2d& domain, const GkVector2d& uv,
                        const GkVector3d& point, double tolerance, int& accepted, long& reason,
                        double& distanceSquared, GkVector3d* evaluated, int& plain)
{
    accepted = 0;
    plain = 0;
    GkVector2d const clamped = domain.ClampPoint2d(uv);
    GkVector3d P, su, sv;
    // The evaluation Evaluate1stDerivatives starts with; it is called itself
    // only when it would repair a vanishing partial (or report a failure).
    GkVector3d d[4];
    d[3].Set(0.0, 0.0, 0.0);
    long status = surface.Evaluate(clamped, 1, 1, 1, 1, 1, d);
    if (status == 1000 && !(d[2].LengthSquared() < 1e-12 || d[1].LengthSquared() < 1e-12)) {
        P = d[0];
        su = d[2];
        sv = d[1];
        plain = 1;
        if (evaluated) {
            evaluated[0] = d[0];
            evaluated[1] = d[1];
            evaluated[2] = d[2];
        }
    } else {
        status = surface.Evaluate1stDerivatives(clamped, 1, 1, P, su, sv);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
    }
    GkVector3d N = su * sv;
    if (N.LengthSquared() < 1e-24) {
        status = surface.EvaluateNormal(clamped, 1, 1, N);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
    }
    double t = 0.0;
    status = gkgu_LineClosestPoint(P, N, point, t);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    GkVector3d const F = P + N * t;
    if ((F - point).Length() < tolerance) {
        accepted = 1;
        distanceSquared = (point - P).LengthSquared();
        return 1000;
    }
    distanceSquared = 0.0;
    reason = (!domain.ContainsPoint2d(uv, 1e-12) || domain.IsPoint2dOnBoundary(uv, 1e-6)) ? 1020 : 1021;
    return 1000;
}

// The unit normal GkSurface::EvaluateNormal makes from the evaluation d at
// the same point, when the cross product does not vanish there; found is 0
// when it must be asked of the surface instead.
long my_normal_from(const GkVector3d* d, GkVector3d& normal, int& found)
{
    found = 0;
    double const tol = 1e-12 * (1.0 + d[0].GetMaxDimension());
    double const tolSq = tol * tol;
    GkVector3d n = d[2] * d[1];
    if (!(n.LengthSquared() > tolSq))
        return 1000;
    long const status = n.Unitize();
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    normal = n;
    found = 1;
    return 1000;
}

// Whether a and b are the same point to the bit, the signs of zeros included.
int my_same_point(const GkVector2d& a, const GkVector2d& b)
{
    return std::memcmp(&a.x, &b.x, sizeof(double)) == 0 && std::memcmp(&a.y, &b.y, sizeof(double)) == 0;
}

} // namespace

long my_test_point(const GkSurface& surface, const GkExtent2d& domain, const GkVector2d& uv, const GkVector3d& point,
                   double tolerance, int& accepted, long& reason, double& distanceSquared)
{
    int plain = 0;
    return my_test_point_kept(surface, domain, uv, point, tolerance, accepted, reason, distanceSquared, nullptr,
                              plain);
}

void my_trace_samples::Add(const GkVector2d& at, const GkVector3d& p, const GkVector3d& n,
                           const GkVector3d* evaluated)
{
    uv[next] = at;
    point[next] = p;
    normal[next] = n;
    plain[next] = evaluated ? 1 : 0;
    if (evaluated)
        for (int i = 0; i < 3; ++i)
            first[next][i] = evaluated[i];
    next = (next + 1) % kSize;
    if (count < kSize)
        ++count;
}

int my_trace_samples::Find(const GkVector2d& at, GkVector3d& p, GkVector3d& n) const
{
    for (int k = 0; k < count; ++k)
        if (my_same_point(uv[k], at)) {
            p = point[k];
            n = normal[k];
            return 1;
        }
    return 0;
}

int my_trace_samples::FindFirst(const GkVector2d& at, GkVector3d* evaluated) const
{
    for (int k = 0; k < count; ++k)
        if (my_same_point(uv[k], at)) {
            if (!plain[k])
                return 0;
            for (int i = 0; i < 3; ++i)
                evaluated[i] = first[k][i];
            return 1;
        }
    return 0;
}

long my_get_next_point(GkOffsetSurface& offset, const GkSurface& surface, const GkExtent2d& domain,
                       const GkCurve& curve, double tolerance, double t0, const GkVector2d* start, double t1,
                       GkVector2d* next, double& distanceSquared, my_trace_samples* samples)
{
    double const dt = t1 - t0;
    GkVector2d nextUV = domain.ClampPoint2d(start[0] + start[1] * dt);

    GkVector3d C[2];
    long status = curve.Evaluate(t1, 1, 1, C);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    GkVector3d S;
    // The prediction itself is never tested: every way to success tests the
    // corrected point, whose verdict and gap are the ones handed back, and a
    // failed step's gap is not read. Testing it cost a derivative evaluation
    // per step of every drop.
    int accepted = 0;
    long reason = 1000;
    distanceSquared = 0.0;

    int haveLocal = 0;
    GkSolution local;
    // The solve evaluates the surface point at its answer, the very point
    // asked again below once the answer is taken.
    GkLocalSolvePoint atAnswer;
    status = surface.LocalPointSolve(domain, 5, C[0], nextUV, haveLocal, local);
    // The prediction's distance from the curve point is read only of an
    // answer beyond the tolerance, and an answer of the first solve within it
    // is taken as it is: the prediction is evaluated only for the second
    // solve, which starts from that very point instead of evaluating it again.
    double d = 0.0;
    if (status == 1000 && (!haveLocal || local.m_sStart.m_dValue > tolerance)) {
        status = surface.EvaluatePoint(nextUV, S);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
        d = (S - C[0]).Length();
        atAnswer.Start(&surface, nextUV, S);
        status = surface.LocalPointSolve(domain, 0, C[0], nextUV, haveLocal, local);
    }
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    if (haveLocal && local.m_sStart.m_dValue > 2.0 * d && local.m_sStart.m_dValue > tolerance)
        haveLocal = 0;

    int usedGlobal = 0;
    // The test's own evaluation at the accepted point, reused for the normal.
    GkVector3d tested_at[3];
    int plain = 0;
    status = 1000;
    for (int pass = 0; pass < 2; ++pass) {
        plain = 0;
        GkSolution solution = local;
        if (!haveLocal) {
            usedGlobal = 1;
            GkSolution buffer[16];
            GkSolutionArray solutions(16, buffer);
            long solved;
            {
                my_owner_detach detach(surface);
                solved = surface.GlobalPointSolve(domain, 3, C[0], 1e-12, nullptr, 1, solutions);
            }
            if (solved != 1000 || solutions.GetSize() == 0)
                return 1001;
            solution = solutions[0];
            for (unsigned long k = 1; k < solutions.GetSize(); ++k)
                if (solutions[k].m_sStart.m_dValue < tolerance &&
                    my_l1(my_solution_uv(solutions[k]), nextUV) < my_l1(my_solution_uv(solution), nextUV))
                    solution = solutions[k];
        }
        GkVector2d const found = my_solution_uv(solution);
        GkVector2d const replaced = nextUV;
        nextUV = found;
        GkVector2d const size = domain.GetSize();
        if (gkos_Fabs(found.x - start[0].x) > size.x / 1.5 && gkos_Fabs(found.x - replaced.x) > size.x / 1.5) {
            if (pass == 1 || surface.IsClosed(domain, GK_SURF_PARAM_U, nullptr))
                status = 1020;
        }
        if (status == 1000 && gkos_Fabs(found.y - start[0].y) > size.y / 1.5 &&
            gkos_Fabs(found.y - replaced.y) > size.y / 1.5) {
            if (pass == 1 || surface.IsClosed(domain, GK_SURF_PARAM_V, nullptr))
                status = 1020;
        }
        if (status == 1000) {
            long const tested = my_test_point_kept(surface, domain, nextUV, C[0], tolerance, accepted, reason,
                                                   distanceSquared, tested_at, plain);
            if (tested != 1000) {
                GKSURF_REPORT(tested);
                return tested;
            }
            if (!accepted)
                status = reason;
        }
        if (status == 1000 || usedGlobal)
            break;
        haveLocal = 0;
        status = 1000;
    }
    if (status != 1000)
        return status;

    // The tangent of the curve maps into UV on the offset through the curve
    // point, so that a curve off the surface still gets its own UV speed.
    GkVector3d normal;
    status = !usedGlobal && atAnswer.Find(&surface, nextUV, S) ? 1000 : surface.EvaluatePoint(nextUV, S);
    // The test evaluated the surface at this very point: the normal is made
    // from that evaluation as EvaluateNormal would make it (a plane has its
    // own), unless the cross product vanishes there.
    int haveNormal = 0;
    int const testedHere = plain && my_same_point(domain.ClampPoint2d(nextUV), nextUV);
    if (status == 1000 && testedHere && !surface.IsKindOf(GK_TYPE_PLANE))
        status = my_normal_from(tested_at, normal, haveNormal);
    if (status == 1000 && !haveNormal)
        status = surface.EvaluateNormal(nextUV, 1, 1, normal);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    if (samples)
        samples->Add(nextUV, S, normal, testedHere ? tested_at : nullptr);
    double L = (S - C[0]).Length();
    if ((S - C[0]).Dot(normal) > 0.0)
        L = -L;
    offset.SetOffsetDistance(L);
    nextUV = offset.GetNaturalUVDomain().ClampPoint2d(nextUV);
    GkVector2d increment;
    status = offset.DropVectors(nextUV, 1, 1, 1, &C[1], &increment);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    next[0] = nextUV;
    next[1] = increment;
    return 1000;
}

long my_fix_boundary_curves(const GkExtent2d& domain, GkVector2d* first, GkVector2d* second)
{
    auto on = [](double a, double b) { return gkos_Fabs(a - b) <= 1e-12 * (1.0 + gkos_Fabs(a)); };
    GkVector2d const lo = domain.GetMin(), hi = domain.GetMax();
    if ((on(first[0].x, lo.x) && on(second[0].x, lo.x)) || (on(first[0].x, hi.x) && on(second[0].x, hi.x))) {
        first[1].x = 0.0;
        second[1].x = 0.0;
    }
    if ((on(first[0].y, lo.y) && on(second[0].y, lo.y)) || (on(first[0].y, hi.y) && on(second[0].y, hi.y))) {
        first[1].y = 0.0;
        second[1].y = 0.0;
    }
    return 1000;
}

long my_test_span_accuracy(const GkSurface& surface, const GkExtent2d& domain, const GkCurve& curve, double t0,
                           const GkVector2d* start, double t1, const GkVector2d* end, double tolerance,
                           int& accurate)
{
    accurate = 0;
    double const dt = t1 - t0;
    if (dt < curve.GetNaturalInterval().GetLength() / 10000.0) {
        accurate = 1;
        return 1000;
    }
    // The cubic Hermite span from the two trace points, in its Bezier form:
    // the very cubic that my_add_to_curve adds.
    GkVector2d const b0 = start[0], b1 = start[0] + start[1] * (dt / 3.0);
    GkVector2d const b2 = end[0] - end[1] * (dt / 3.0), b3 = end[0];
    for (int i = 0; i < 3; ++i) {
        double const s = (i + 1) / 4.0, r = 1.0 - s;
        GkVector2d uv = b0 * (r * r * r) + b1 * (3.0 * r * r * s) + b2 * (3.0 * r * s * s) + b3 * (s * s * s);
        long status = 1000;
        if (!domain.ContainsPoint2d(uv, 1e-12) && (uv - domain.ClampPoint2d(uv)).Length() > 1e-10)
            return 1000;
        uv = domain.ClampPoint2d(uv);
        GkVector3d point;
        status = curve.EvaluatePoint(t0 + s * dt, point);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
        int accepted = 0;
        long reason = 1000;
        double gap = 0.0;
        status = my_test_point(surface, domain, uv, point, tolerance, accepted, reason, gap);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
        if (!accepted)
            return 1000;
    }
    accurate = 1;
    return 1000;
}

long my_push_point(double t, const GkVector2d* point, GkTA<double>& stack)
{
    stack.Add(t);
    stack.Add(point[0].x);
    stack.Add(point[0].y);
    stack.Add(point[1].x);
    stack.Add(point[1].y);
    return 1000;
}

long my_stack_look(const GkTA<double>& stack, double& t, GkVector2d* point)
{
    unsigned long const n = stack.GetSize();
    if (n <= 4) {
        GKSURF_REPORT(1001);
        return 1001;
    }
    t = stack[n - 5];
    point[0] = GkVector2d(stack[n - 4], stack[n - 3]);
    point[1] = GkVector2d(stack[n - 2], stack[n - 1]);
    return 1000;
}

long my_pop_stack(GkTA<double>& stack, double& t, GkVector2d* point)
{
    long const status = my_stack_look(stack, t, point);
    if (status != 1000)
        return status;
    stack.RemoveAt(stack.GetSize() - 5, 5);
    return 1000;
}

long my_flush_curve(const GkContext& context, GkTA<GkVector3d>& points, GkTA<double>& breaks,
                    GkTA<GkBSplineCurve*>& curves)
{
    if (breaks.GetSize() == 0)
        return 1000;
    GkTA<unsigned long> multiplicities(context);
    for (unsigned long k = 0; k < breaks.GetSize(); ++k)
        multiplicities.Add(k == 0 || k + 1 == breaks.GetSize() ? 4 : 3);
    GkBSplineCurve* curve = nullptr;
    long const status = GkBSplineCurve::CreateCanonical(context, 2, 3, points, GK_BSPLINE_FORM_UNSPECIFIED,
                                                        multiplicities, breaks, (GkKnotType)1, nullptr, nullptr,
                                                        curve);
    if (status != 1000 || !curve) {
        delete curve;
        long const s = status != 1000 ? status : 1006;
        GKSURF_REPORT(s);
        return s;
    }
    curves.Add(curve);
    breaks.SetSize(0);
    points.SetSize(0);
    return 1000;
}

long my_add_to_curve(const GkContext& context, const GkExtent2d& domain, const GkVector2d* start,
                     const GkVector2d* end, double t0, double t1, GkTA<GkVector3d>& points, GkTA<double>& breaks,
                     GkTA<GkBSplineCurve*>& curves)
{
    double const dt = t1 - t0;
    GkVector2d const A = start[0] + start[1] * (dt / 3.0);
    GkVector2d const B = end[0] - end[1] * (dt / 3.0);
    if (points.GetSize() > 0) {
        GkVector3d const last = points.GetLast();
        if (gkos_Fabs(breaks.GetLast() - t0) > 1e-12 || (GkVector2d(last.x, last.y) - start[0]).Length() > 1e-12) {
            long const status = my_flush_curve(context, points, breaks, curves);
            if (status != 1000) {
                GKSURF_REPORT(status);
                return status;
            }
        }
    }
    GkVector2d const s = domain.ClampPoint2d(start[0]);
    GkVector2d const e = domain.ClampPoint2d(end[0]);
    if (points.GetSize() == 0) {
        breaks.Add(t0);
        points.Add(GkVector3d(s.x, s.y, 0.0));
    }
    unsigned long const before = points.GetSize();
    breaks.Add(t1);
    points.Add(GkVector3d(A.x, A.y, 0.0));
    points.Add(GkVector3d(B.x, B.y, 0.0));
    points.Add(GkVector3d(e.x, e.y, 0.0));
    // The message reports crossing 2000 points once; the count grows by three
    // a span, so it rarely equals 2000 exactly.
    if (before < 2000 && points.GetSize() >= 2000)
        GKSURF_REPORT_TEXT(1024, "More Than 2000 Control Points for Dropped Curve");
    return points.GetSize() <= 10000 ? 1000 : 1001;
}

} // namespace gksurfgeom

using namespace gksurfgeom;

// ---- iso-line recognition and the whole-domain drop -------------------------------------

namespace {

thread_local GkIsoEndSolve* t_isoEndSolve = nullptr; // the innermost live scope

} // namespace

GkIsoEndSolve::GkIsoEndSolve()
    : m_pOuter(t_isoEndSolve), m_pSurface(nullptr), m_pOwner(nullptr), m_dTolerance(0.0), m_lCount(0), m_bHeld(0)
{
    t_isoEndSolve = this;
}

GkIsoEndSolve::~GkIsoEndSolve() { t_isoEndSolve = m_pOuter; }

GkIsoEndSolve* GkIsoEndSolve::Current() { return t_isoEndSolve; }

int GkIsoEndSolve::Find(const GkSurface* surface, const GkExtent2d& domain, const GkVector3d& point,
                        double tolerance, unsigned long& count, GkVector2d& first) const
{
    if (!m_bHeld || surface != m_pSurface || static_cast<const void*>(surface->GetOwner()) != m_pOwner ||
        !gksurfgeom::SameSolve(domain, point, tolerance, m_sDomain, m_sPoint, m_dTolerance))
        return 0;
    if (!gksurfgeom::KeptSolvesServe())
        return 0;
    count = m_lCount;
    first = m_sFirst;
    return 1;
}

void GkIsoEndSolve::Hold(const GkSurface* surface, const GkExtent2d& domain, const GkVector3d& point,
                         double tolerance, unsigned long count, const GkVector2d& first)
{
    // A solve made under a budget or a scope is not kept: it is given again
    // only where neither is live.
    if (!gksurfgeom::KeptSolvesServe())
        return;
    m_pSurface = surface;
    m_pOwner = surface->GetOwner();
    m_sDomain = domain;
    m_sPoint = point;
    m_dTolerance = tolerance;
    m_lCount = count;
    m_sFirst = first;
    m_bHeld = 1;
}

// Whether a net closes across the domain in closed form: the domain's sides
// that way are the net's clamped ends, and its first and last rows that way
// are the same points with the same weights, to the bit. The surface there
// is those rows' curve on either side, at every point across, and the
// closure test's samples find each pair of seam points a rounding apart.
// 0 where this cannot be told from the net: the samples answer then.
int gksurfgeom::NetClosesAcross(const GkSurface& surface, const GkExtent2d& domain, GkSurfParamType direction)
{
    if (!surface.IsKindOf(15002))
        return 0;
    const GkBSplineSurface& net = static_cast<const GkBSplineSurface&>(surface);
    GkSurfParamType const across = direction == GK_SURF_PARAM_V ? GK_SURF_PARAM_U : GK_SURF_PARAM_V;
    double knotBuffer[2][64];
    unsigned long multBuffer[2][64];
    GkTA<double> knots(64, knotBuffer[0], 0), acrossKnots(64, knotBuffer[1], 0);
    GkTA<unsigned long> mults(64, multBuffer[0], 0), acrossMults(64, multBuffer[1], 0);
    if (net.GetKnots(direction, knots, &mults) != 1000 || net.GetKnots(across, acrossKnots, &acrossMults) != 1000)
        return 0;
    unsigned long const k = knots.GetSize(), ka = acrossKnots.GetSize();
    unsigned long const order = net.GetDegree(direction) + 1;
    if (k < 2 || ka < 2 || mults[0] != order || mults[k - 1] != order)
        return 0;
    double const lo = direction == GK_SURF_PARAM_V ? domain.m_vMin.y : domain.m_vMin.x;
    double const hi = direction == GK_SURF_PARAM_V ? domain.m_vMax.y : domain.m_vMax.x;
    double const aLo = direction == GK_SURF_PARAM_V ? domain.m_vMin.x : domain.m_vMin.y;
    double const aHi = direction == GK_SURF_PARAM_V ? domain.m_vMax.x : domain.m_vMax.y;
    if (!SameBits(&lo, &knots[0], 1) || !SameBits(&hi, &knots[k - 1], 1) || !(aLo >= acrossKnots[0]) ||
        !(aHi <= acrossKnots[ka - 1]) || !(aLo <= aHi))
        return 0;
    unsigned long const n = net.GetNumberControlPoints(direction), m = net.GetNumberControlPoints(across);
    if (n < 2 || m < 1)
        return 0;
    for (unsigned long i = 0; i < m; ++i) {
        GkVector3d first, last;
        double firstWeight = 0.0, lastWeight = 0.0;
        unsigned long const ui = direction == GK_SURF_PARAM_V ? i : 0, un = direction == GK_SURF_PARAM_V ? i : n - 1;
        unsigned long const vi = direction == GK_SURF_PARAM_V ? 0 : i, vn = direction == GK_SURF_PARAM_V ? n - 1 : i;
        if (net.GetControlPoint(GK_POINT_FORM_HOMOGENEOUS, ui, vi, first, firstWeight) != 1000 ||
            net.GetControlPoint(GK_POINT_FORM_HOMOGENEOUS, un, vn, last, lastWeight) != 1000)
            return 0;
        if (!(firstWeight > 0.0) || !SameBits(&first.x, &last.x, 1) || !SameBits(&first.y, &last.y, 1) ||
            !SameBits(&first.z, &last.z, 1) || !SameBits(&firstWeight, &lastWeight, 1))
            return 0;
    }
    return 1;
}

namespace {

int my_is_closed(const GkSurface& surface, const GkExtent2d& domain, GkSurfParamType direction,
                 GkIsoClosedMemo* closed)
{
    if (!closed)
        return surface.IsClosed(domain, direction, nullptr);
    int const k = direction == GK_SURF_PARAM_V ? 1 : 0;
    if (!closed->m_bKnown[k]) {
        closed->m_bClosed[k] =
            NetClosesAcross(surface, domain, direction) || surface.IsClosed(domain, direction, nullptr);
        closed->m_bKnown[k] = 1;
    }
    return closed->m_bClosed[k];
}

} // namespace

long gksurfgeom::IsoLineEnds(const GkSurface& surface, const GkExtent2d& domain, const GkBSplineCurve& curve,
                             const GkExtent1d& interval, const GkVector2d& startUV, double tolerance,
                             GkIsoClosedMemo* closed, GkIsoLineEnds& ends)
{
    ends.found = 0;
    double const angleTolerance = 0.019198621771937627;
    double const pi = 3.141592653589793;

    GkVector3d tangent;
    int const side = interval.GetTLeftEval(interval.GetMin());
    double const positions[3] = {0.0, 1e-6, 0.001};
    int haveTangent = 0;
    for (int k = 0; k < 3 && !haveTangent; ++k) {
        GkVector3d d[2];
        long const status = curve.Evaluate(interval.Evaluate(positions[k]), 1, side, d);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
        tangent = d[1];
        haveTangent = tangent.LengthSquared() >= 1e-24;
    }
    if (!haveTangent)
        return 1000;

    int const sides[4][2] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}};
    GkVector2d direction(0.0, 0.0);
    int haveDirection = 0;
    for (int k = 0; k < 4 && !haveDirection; ++k) {
        GkVector3d p, su, sv;
        long const status = surface.Evaluate1stDerivatives(startUV, sides[k][0], sides[k][1], p, su, sv);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
        auto angleWith = [&](const GkVector3d& partial) {
            if (!(partial.LengthSquared() > 1e-24))
                return pi / 2.0;
            double c = partial.Dot(tangent) / (partial.Length() * tangent.Length());
            c = c < -1.0 ? -1.0 : (c > 1.0 ? 1.0 : c);
            return gkos_ArcCosine(c);
        };
        double const au = angleWith(su), av = angleWith(sv);
        haveDirection = 1;
        if (au < angleTolerance)
            direction = GkVector2d(1.0, 0.0);
        else if (au > pi - angleTolerance)
            direction = GkVector2d(-1.0, 0.0);
        else if (av < angleTolerance)
            direction = GkVector2d(0.0, 1.0);
        else if (av > pi - angleTolerance)
            direction = GkVector2d(0.0, -1.0);
        else
            haveDirection = 0;
    }
    if (!haveDirection)
        return 1000;

    GkVector3d endPoint;
    long status = curve.EvaluatePoint(interval.GetMax(), endPoint);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    // Only the count of the solutions and the first of them are read.
    unsigned long endCount = 0;
    GkVector2d endUV(0.0, 0.0);
    GkIsoEndSolve* const kept = GkIsoEndSolve::Current();
    if (!kept || !kept->Find(&surface, domain, endPoint, tolerance, endCount, endUV)) {
        GkSolution buffer[10];
        GkSolutionArray solutions(10, buffer);
        unsigned long const reportsBefore = gkos_ReportCount();
        status = surface.GlobalPointSolve(domain, 3, endPoint, tolerance, nullptr, 1, solutions);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
        endCount = solutions.GetSize();
        if (endCount)
            endUV = my_solution_uv(solutions[0]);
        if (kept && gkos_ReportCount() == reportsBefore)
            kept->Hold(&surface, domain, endPoint, tolerance, endCount, endUV);
    }
    if (endCount == 0)
        return 1000;
    GkSurfParamType singular = GK_SURF_PARAM_U;
    if (endCount >= 2 && surface.IsSingularity(endUV, singular)) {
        if (singular == GK_SURF_PARAM_V)
            endUV.y = startUV.y;
        else
            endUV.x = startUV.x;
    } else if (gkos_Fabs(gkos_Fabs(direction.y) - 1.0) < 1e-12 &&
               my_is_closed(surface, domain, GK_SURF_PARAM_U, closed)) {
        // The direction is asked first: the closure test samples the surface
        // along both seams, and answers nothing for a line across it.
        endUV.x = startUV.x;
    } else if (gkos_Fabs(gkos_Fabs(direction.x) - 1.0) < 1e-12 &&
               my_is_closed(surface, domain, GK_SURF_PARAM_V, closed)) {
        endUV.y = startUV.y;
    }
    // Across a closed direction the seam's two sides are the same points. A
    // line that starts on the side it leaves by starts on the other side,
    // and one that reaches the seam at its end ends on the side it reaches
    // it by: else a full circle round a cylinder would go nowhere, and an arc
    // that ends at the seam would run back.
    GkVector2d start = startUV;
    {
        int const along = direction.x != 0.0 ? 0 : 1;
        double const sense = along ? direction.y : direction.x;
        double const lo = along ? domain.m_vMin.y : domain.m_vMin.x;
        double const hi = along ? domain.m_vMax.y : domain.m_vMax.x;
        double const near = 1e-9 * (hi - lo);
        double& s = along ? start.y : start.x;
        double& e = along ? endUV.y : endUV.x;
        int const leavesBack = sense > 0.0 ? s >= hi - near : s <= lo + near;
        int const endsBehind = (e - s) * sense <= near || leavesBack;
        int const endOnSeam = e <= lo + near || e >= hi - near;
        if ((leavesBack || (endsBehind && endOnSeam)) && near > 0.0 &&
            my_is_closed(surface, domain, along ? GK_SURF_PARAM_V : GK_SURF_PARAM_U, closed)) {
            if (leavesBack)
                s = sense > 0.0 ? lo : hi;
            if ((e - s) * sense <= near && endOnSeam)
                e = sense > 0.0 ? hi : lo;
        }
    }
    GkVector2d span = endUV - start;
    if (span.Length() < 1e-6 || (gkos_Fabs(span.x) > 1e-6 && gkos_Fabs(span.y) > 1e-6))
        return 1000;
    ends.start = start;
    ends.end = endUV;
    ends.found = 1;
    return 1000;
}

long gksurfgeom::IsoLineMake(const GkContext& context, const GkExtent1d& interval, const GkIsoLineEnds& ends,
                             GkBSplineCurve*& uvCurve)
{
    uvCurve = nullptr;
    GkVector2d const start = ends.start;
    GkVector2d span = ends.end - start;
    // The line is an iso line to the bit: the end's solve may leave the
    // constant coordinate a rounding off the start's.
    if (gkos_Fabs(span.x) > gkos_Fabs(span.y))
        span.y = 0.0;
    else
        span.x = 0.0;

    GkVector2d const D = span / span.Length();
    double const k = span.Length() / interval.GetLength();
    GkVector2d const origin = start - D * (k * interval.GetMin());
    GkLine* line = new (context) GkLine(GkVector3d(origin.x, origin.y, 0.0), GkVector3d(D.x, D.y, 0.0), interval, k, 2);
    if (!line) {
        GKSURF_REPORT(1006);
        return 1006;
    }
    // The caller gets a complete B-spline curve, record included.
    long status;
    try {
        status = line->MakeNurb();
    } catch (...) {
        delete line;
        throw;
    }
    if (status != 1000) {
        delete line;
        GKSURF_REPORT(status);
        return status;
    }
    uvCurve = line;
    return 1000;
}

long gksurfgeom::IsoLineTest(const GkSurface& surface, const GkContext& context, const GkBSplineCurve& curve,
                             const GkExtent1d& interval, GkBSplineCurve* line, double tolerance, int& isIso,
                             double& deviation, GkBSplineCurve*& uvCurve)
{
    isIso = 0;
    deviation = 0.0;
    // The line is this call's until it is deleted or handed on: an
    // exhausted heap on the way lets it go too.
    struct my_line_held {
        GkBSplineCurve* line;
        int const unwinding = std::uncaught_exceptions();
        ~my_line_held()
        {
            if (line && std::uncaught_exceptions() > unwinding)
                delete line;
        }
    } held{line};
    double const squaredTolerance = tolerance * tolerance;
    GkTA<double> knots(context);
    long status = curve.GetKnots(knots, nullptr);
    if (status != 1000) {
        held.line = nullptr;
        delete line;
        GKSURF_REPORT(status);
        return status;
    }
    double const tmin = interval.GetMin(), tmax = interval.GetMax();
    while (knots.GetSize() > 0 && knots[0] < tmin - 1e-6)
        knots.RemoveAt(0, 1);
    while (knots.GetSize() > 0 && knots.GetLast() > tmax + 1e-6)
        knots.RemoveLast();
    if (knots.GetSize() == 0 || gkos_Fabs(knots[0] - tmin) > 1e-12 * (1.0 + gkos_Fabs(knots[0])))
        knots.InsertAt(0, tmin, 1);
    if (knots.GetSize() == 1 || gkos_Fabs(knots.GetLast() - tmax) > 1e-12 * (1.0 + gkos_Fabs(knots.GetLast())))
        knots.Add(tmax);
    if (knots.GetSize() == 2)
        knots.InsertAt(1, (tmin + tmax) / 2.0, 1);
    else if (knots.GetSize() == 3)
        knots.InsertAt(1, (knots[0] + knots[1]) / 2.0, 1);

    // The line is linear in the curve's parameter, the curve and the surface
    // need not be: a circle whose spans straddle the net's meets the line at
    // the knots and leaves it between them, symmetrically about each span's
    // middle. Points a quarter of the way in from either end are held too.
    double largest = 0.0;
    for (unsigned long j = 4; j < 4 * knots.GetSize(); ++j) {
        unsigned long const i = j / 4;
        double const f = (j % 4) / 4.0;
        double const t = f == 0.0 ? knots[i] : knots[i - 1] + f * (knots[i] - knots[i - 1]);
        GkVector3d c, uv, s;
        status = curve.EvaluatePoint(t, c);
        if (status == 1000)
            status = line->EvaluatePoint(t, uv);
        if (status == 1000)
            status = surface.EvaluatePoint(GkVector2d(uv.x, uv.y), s);
        if (status != 1000) {
            held.line = nullptr;
            delete line;
            GKSURF_REPORT(status);
            return status;
        }
        double const gap = (c - s).LengthSquared();
        if (gap > squaredTolerance) {
            held.line = nullptr;
            delete line;
            return 1000;
        }
        if (gap > largest)
            largest = gap;
    }
    isIso = 1;
    deviation = gkos_Sqrt(largest);
    held.line = nullptr;
    uvCurve = line;
    return 1000;
}

long gksurfgeom::IsoLineBuild(const GkSurface& surface, const GkContext& context, const GkBSplineCurve& curve,
                              const GkExtent1d& interval, const GkIsoLineEnds& ends, double tolerance, int& isIso,
                              double& deviation, GkBSplineCurve*& uvCurve)
{
    isIso = 0;
    deviation = 0.0;
    if (!ends.found)
        return 1000;
    GkBSplineCurve* line = nullptr;
    long const status = IsoLineMake(context, interval, ends, line);
    if (status != 1000)
        return status;
    return IsoLineTest(surface, context, curve, interval, line, tolerance, isIso, deviation, uvCurve);
}

long GkSurface::DropIsoCurve(const GkContext& context, const GkExtent2d& domain, const GkBSplineCurve& curve,
                             const GkExtent1d& interval, const GkVector2d& startUV, double tolerance, int& isIso,
                             double& deviation, GkBSplineCurve*& uvCurve) const
{
    isIso = 0;
    deviation = 0.0;
    GkIsoLineEnds ends;
    long const status = IsoLineEnds(*this, domain, curve, interval, startUV, tolerance, nullptr, ends);
    if (status != 1000)
        return status;
    return IsoLineBuild(*this, context, curve, interval, ends, tolerance, isIso, deviation, uvCurve);
}

// Callers that want one UV curve for a whole edge: a curve that leaves the
// surface and comes back (several pieces) is a failure here.
long GkSurface::DropCurve(const GkContext& context, const GkBSplineCurve& curve, double tolerance,
                          double& firstMeasure, double& secondMeasure, GkBSplineCurve*& uvCurve) const
{
    uvCurve = nullptr;
    GkTA<GkBSplineCurve*> curves(context);
    long status = DropCurve(context, GetNaturalUVDomain(), curve, curve.GetNaturalInterval(), tolerance,
                            firstMeasure, secondMeasure, curves);
    if (status == 1000 && curves.GetSize() == 1) {
        uvCurve = curves[0];
        return 1000;
    }
    for (unsigned long k = 0; k < curves.GetSize(); ++k)
        delete curves[k];
    if (status == 1000)
        status = 1001;
    GKSURF_REPORT(status);
    return status;
}

// ---- steps of the lifting and parameter-space trims -------------------------------------

namespace gksurfgeom {

long my_intersect_and_split(const GkBSplineCurve& curve, const GkExtent1d& interval, const GkVector3d& planePoint,
                            const GkVector3d& planeNormal, GkTA<double>& parameters)
{
    double const d = -planeNormal.Dot(planePoint);
    GkSolution buffer[16];
    GkSolutionArray solutions(16, buffer);
    long const status = curve.GlobalPropertyAnalysis(interval, GK_CURVE_PROPERTY_PLANE_CROSSING, &d, &planeNormal,
                                                     1e-6, solutions);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    for (unsigned long k = 0; k < solutions.GetSize(); ++k) {
        double const t = solutions[k].m_sStart.m_dParameters[0];
        int known = 0;
        unsigned long at = parameters.GetSize();
        for (unsigned long i = 0; i < parameters.GetSize(); ++i) {
            if (gkos_Fabs(parameters[i] - t) <= 1e-6) {
                known = 1;
                break;
            }
            if (parameters[i] > t && at == parameters.GetSize())
                at = i;
        }
        if (!known)
            parameters.InsertAt(at, t, 1);
    }
    return 1000;
}

namespace {

// Whether the straight UV line from s to e follows the iso line through s
// (u = s.x for isoU, else v = s.y) within the rounding of its points: a
// parameter found by inverting a point far from the origin carries that
// point's rounding, which a parameter tolerance of fixed size does not cover.
// The line's end and middle are moved onto the iso line; both must stay put
// to the last few units of their coordinates (the middle too, since along a
// collapsed side every parameter gives the one point).
bool my_on_iso_within_rounding(const GkSurface& surface, const GkExtent2d& domain, const GkVector2d& s,
                               const GkVector2d& e, int isoU)
{
    GkVector2d const sc = domain.ClampPoint2d(s);
    GkVector2d const at[2] = {domain.ClampPoint2d(e), domain.ClampPoint2d(0.5 * (s + e))};
    for (GkVector2d const& uv : at) {
        GkVector3d point, moved;
        GkVector2d const onIso = isoU ? GkVector2d(sc.x, uv.y) : GkVector2d(uv.x, sc.y);
        if (surface.EvaluatePoint(uv, point) != 1000 || surface.EvaluatePoint(onIso, moved) != 1000)
            return false;
        double const rounding =
            16.0 * DBL_EPSILON * (1.0 + std::max(point.GetMaxDimension(), moved.GetMaxDimension()));
        if (!(point.DistanceBetween(moved) <= rounding))
            return false;
    }
    return true;
}

// The iso line the UV line follows within that rounding, if any; the line
// must still run along the other parameter.
void my_iso_within_rounding(const GkSurface& surface, const GkExtent2d& domain, const GkVector2d& s,
                            const GkVector2d& e, double tolU, double tolV, int& isoU, int& isoV)
{
    isoU = gkos_Fabs(s.y - e.y) > tolV && my_on_iso_within_rounding(surface, domain, s, e, 1);
    isoV = !isoU && gkos_Fabs(s.x - e.x) > tolU && my_on_iso_within_rounding(surface, domain, s, e, 0);
}

} // namespace

int my_extract_iso_curve(const GkContext& context, const GkSurface& surface, const GkExtent2d& domain,
                         const GkBSplineCurve& uvCurve, const GkExtent1d& interval, double tolerance,
                         double& deviation, GkBSplineCurve*& curve3d)
{
    curve3d = nullptr;
    deviation = 0.0;
    GkVector3d s3, e3;
    int straight = uvCurve.GetDegree() <= 1 && uvCurve.GetNumberControlPoints() <= 2;
    if (!straight) {
        GkVector3d origin, span;
        straight = uvCurve.IsLine(7, 1e-12, origin, span);
    }
    if (!straight)
        return 0;
    if (uvCurve.GetEnds(s3, e3, nullptr, nullptr) != 1000)
        return 0;
    GkVector2d const s(s3.x, s3.y), e(e3.x, e3.y);
    GkVector2d const sc = domain.ClampPoint2d(s), ec = domain.ClampPoint2d(e);
    double const tolU = 1e-12 * (1.0 + domain.GetSize().x);
    double const tolV = 1e-12 * (1.0 + domain.GetSize().y);

    GkSurfParamType type;
    double isoValue;
    GkExtent1d range;
    int reversed = 0;
    GkExtent2d window = domain;
    int isoU = gkos_Fabs(s.x - e.x) < tolU && gkos_Fabs(s.y - e.y) > tolV;
    int isoV = !isoU && gkos_Fabs(s.y - e.y) < tolV && gkos_Fabs(s.x - e.x) > tolU;
    if (!isoU && !isoV)
        my_iso_within_rounding(surface, domain, s, e, tolU, tolV, isoU, isoV);
    if (isoU) {
        type = GK_SURF_PARAM_U;
        isoValue = GkExtent1d(domain.GetMin().x, domain.GetMax().x).ClampValue(s.x);
        reversed = s.y > e.y;
        range = reversed ? GkExtent1d(ec.y, sc.y) : GkExtent1d(sc.y, ec.y);
        window.SetInterval(1, range);
    } else if (isoV) {
        type = GK_SURF_PARAM_V;
        isoValue = GkExtent1d(domain.GetMin().y, domain.GetMax().y).ClampValue(s.y);
        reversed = s.x > e.x;
        range = reversed ? GkExtent1d(ec.x, sc.x) : GkExtent1d(sc.x, ec.x);
        window.SetInterval(0, range);
    } else {
        return 0;
    }
    GkBSplineCurve* iso = nullptr;
    long const created = surface.CreateIsoParametricCurve(context, type, isoValue, tolerance / 3.0, iso, &window);
    if (!iso)
        return 0;
    // A collapsed side (a pole) is its own answer.
    if (iso->IsDegenerate(1e-12)) {
        curve3d = iso;
        return 1;
    }
    if (created != 1000) {
        delete iso;
        return 0;
    }
    GkTA<double> knots(context);
    GkTA<unsigned long> multiplicities(context);
    unsigned long const order = iso->GetDegree() + 1;
    if (iso->GetKnots(knots, &multiplicities) != 1000 || multiplicities.GetSize() == 0 ||
        multiplicities[0] > order || multiplicities.GetLast() > order) {
        delete iso;
        return 0;
    }
    GkExtent1d trim = range;
    long status = iso->Trim(trim);
    if (status != 1000)
        GKSURF_REPORT(status);
    if (reversed) {
        GkExtent1d const natural = iso->GetNaturalInterval();
        GkExtent1d flipped = natural;
        status = iso->ReverseParameterization(natural, flipped);
        if (status != 1000)
            GKSURF_REPORT(status);
    }
    status = iso->EditParameterization(interval);
    if (status != 1000)
        GKSURF_REPORT(status);
    curve3d = iso;
    return 1;
}

long my_set_up_breaks(GkTA<double>& breaks, const GkExtent1d& interval)
{
    // The lifting passes at least one break; an empty list starts from the
    // interval's minimum.
    if (breaks.GetSize() == 0)
        breaks.Add(interval.GetMin());
    while (breaks.GetSize() > 0 && !interval.ContainsValue(breaks[0]))
        breaks.RemoveAt(0, 1);
    if (breaks.GetSize() == 0)
        breaks.Add(interval.GetMin());
    if (gkos_Fabs(breaks[0] - interval.GetMin()) > 1e-6)
        breaks.InsertAt(0, interval.GetMin(), 1);
    while (breaks.GetSize() > 1 && !interval.ContainsValue(breaks.GetLast()))
        breaks.RemoveLast();
    if (gkos_Fabs(breaks.GetLast() - interval.GetMax()) > 1e-6)
        breaks.Add(interval.GetMax());
    return 1000;
}

} // namespace gksurfgeom

long GkSurface::FindUVCurveTrimInDomain(const GkBSplineCurve& uvCurve, const GkExtent1d& interval, double parameter,
                                        const GkExtent2d& domain, GkExtent1d& trimInterval)
{
    double buffer[32];
    GkTA<double> parameters(32, buffer, 0);
    parameters.SetContext(uvCurve.GetContext());
    parameters.Add(interval.GetMin());
    parameters.Add(interval.GetMax());
    GkVector3d const lo(domain.GetMin().x, domain.GetMin().y, 0.0), hi(domain.GetMax().x, domain.GetMax().y, 0.0);
    struct {
        const GkVector3d* point;
        GkVector3d normal;
    } const planes[4] = {{&lo, GkVector3d(-1, 0, 0)}, {&lo, GkVector3d(0, -1, 0)}, {&hi, GkVector3d(1, 0, 0)},
                         {&hi, GkVector3d(0, 1, 0)}};
    for (int k = 0; k < 4; ++k) {
        long const status = my_intersect_and_split(uvCurve, interval, *planes[k].point, planes[k].normal, parameters);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
    }
    for (unsigned long i = 1; i < parameters.GetSize(); ++i)
        if (parameters[i - 1] <= parameter && parameter < parameters[i]) {
            trimInterval = GkExtent1d(parameters[i - 1], parameters[i]);
            return 1000;
        }
    return 1001;
}

long GkSurface::MeasureBoundaryAccuracy(GkSurfParamType paramType, const GkTA<double>& parameters, double tolerance,
                                        const GkCurve& lowCurve, const GkCurve& highCurve, int& inaccurate,
                                        GkTA<double>& refinedParameters)
{
    inaccurate = 0;
    refinedParameters.SetSize(0);
    // Nothing to measure without parameters.
    if (parameters.GetSize() == 0)
        return 1000;
    GkExtent2d const natural = GetNaturalUVDomain();
    GkSurfParamType const type = paramType == GK_SURF_PARAM_V ? GK_SURF_PARAM_V : GK_SURF_PARAM_U;
    double const lo = type == GK_SURF_PARAM_V ? natural.GetMin().y : natural.GetMin().x;
    double const hi = type == GK_SURF_PARAM_V ? natural.GetMax().y : natural.GetMax().x;
    // The points of the iso curves at the two edges, both taken at the same
    // running parameters.
    my_surface_running running;
    GkSurfaceEdgePoints low(*this, type, lo, &running), high(*this, type, hi, &running);

    // A B-spline curve's natural interval is read from its record alone,
    // without a report, and nothing here changes the record: it is read once
    // per boundary, and its drop from a start is entered past the choices
    // of the general call. Other curves are asked at every drop, as their
    // answer may come with a report.
    struct my_boundary {
        const GkCurve& curve;
        bool held;
        GkExtent1d interval;
    };
    auto boundary_of = [](const GkCurve& curve) {
        bool const held = typeid(curve) == typeid(GkBSplineCurve);
        return my_boundary{curve, held, held ? curve.GetNaturalInterval() : GkExtent1d(0.0, 0.0)};
    };
    my_boundary const lowBoundary = boundary_of(lowCurve), highBoundary = boundary_of(highCurve);
    auto within = [&](GkSurfaceEdgePoints& edge, const my_boundary& boundary, double m) {
        GkVector3d point;
        if (edge.EvaluatePoint(m, point) != 1000)
            return 0;
        int found = 0;
        double t = 0.0, distance = 0.0;
        long const status =
            boundary.held ? gkbcurv_DropPointFromStart(static_cast<const GkBSplineCurve&>(boundary.curve),
                                                       boundary.interval, point, tolerance, m, found, t, distance)
                          : boundary.curve.DropPoint(boundary.curve.GetNaturalInterval(), point, nullptr, tolerance,
                                                     &m, found, t, distance);
        return (status == 1000 && found && distance <= tolerance) ? 1 : 0;
    };
    refinedParameters.Add(parameters[0]);
    for (unsigned long i = 1; i < parameters.GetSize(); ++i) {
        double const m = (parameters[i - 1] + parameters[i]) / 2.0;
        if (!within(low, lowBoundary, m) || !within(high, highBoundary, m)) {
            refinedParameters.Add(m);
            inaccurate = 1;
        }
        refinedParameters.Add(parameters[i]);
    }
    return 1000;
}
