// The silhouette tracer: point values with the curve tangent and singular
// points, the local solve onto the silhouette, the point test, the search on
// the sides of the box and the pruning of patches.

#include "GkSurfaceSilhouette.h"

#include "GkBSplineCurve.h"
#include "GkCurve.h"
#include "GkPolarBox.h"
#include "GkPseudoBox.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkSurfaceCache.h"
#include "GkSurfaceSolveInternal.h"
#include "GkTree.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"
#include "gkos_math.h"

// Records the line where the macro stands, so a report points at its call site.
#define GKSIL_REPORT(code) \
    gkos_ErrorMessage((long)(code), "GkSurfaceSilhouette", (unsigned long)__LINE__, (char const*)0)
// Evaluates the expression once and leaves the enclosing function with its status unless that is
// 1000, the success value. Inside a lambda it leaves only the lambda, so the outer method must
// still test the result. It fits only where a long is returned.
#define GKSIL_TRY(expr)              \
    do {                             \
        long const gksil_s = (expr); \
        if (gksil_s != 1000) {       \
            GKSIL_REPORT(gksil_s);   \
            return gksil_s;          \
        }                            \
    } while (0)

namespace {

// Half of this is the fold limit in my_folded_angle and the right angle in the flat point test.
double const kPi = 3.14159265358979323846;

// An angle between directions folded into [0, pi/2].
long my_folded_angle(const GkVector3d& a, const GkVector3d& b, double& angle)
{
    // A principal direction has no preferred sign, so d and -d must give the same angle. An angle
    // of 3.0 becomes about 0.14, which the closeness tests in ComputePointValues then see as
    // nearly parallel.
    long const status = a.AngleBetween(b, angle);
    if (status != 1000)
        return status;
    if (angle > kPi / 2.0)
        angle = kPi - angle;
    return 1000;
}

// Curvature data at one point. k1 belongs to direction d1 and k2 to d2, and the tests below depend
// on that pairing.
struct my_geometry {
    double K, H, k1, k2;
    GkVector3d first, second, d1, d2;
};

// Works from derivatives that are already evaluated. The array must hold nine vectors with the
// surface normal in the last one.
long my_geometry_of(GkVector3d* derivs, my_geometry& g)
{
    return gksurf_EvaluateGeometric(derivs, g.K, g.H, g.k1, g.k2, g.first, g.second, g.d1, g.d2);
}

// Evaluates the surface itself, for trial parameters where no derivatives are at hand.
long my_geometry_at(const GkSurface& surface, const GkVector2d& uv, my_geometry& g)
{
    return surface.EvaluateGeometric(uv, 1, 1, g.K, g.H, g.k1, g.k2, g.first, g.second, g.d1, g.d2);
}

} // namespace

// ---- the singular-point function ----------------------------------------------------------

GkFindSilSingEFO::GkFindSilSingEFO(const GkSurface& surface, const GkVector2d& from, const GkVector2d& to, int mode,
                                   int perspective, const GkVector3d& view)
    : GkEvalFunctionObject(), m_pSurface(&surface), m_pFrom(&from), m_pTo(&to), m_lMode(mode),
      m_bPerspective(perspective), m_pView(&view)
{
}

GkFindSilSingEFO::~GkFindSilSingEFO() {}

// Gives the value and slope at s on the straight parameter segment, where s = 0 is the from point
// and s = 1 the to point. In mode 1 the value is g.K, whose zero marks a parabolic point.
// Otherwise it is the sight vector's component along a principal direction.
long GkFindSilSingEFO::Evaluate(double s, double& f, double& df, int& done)
{
    done = 0;
    auto value = [&](double at, double& out) -> long {
        GkVector2d const uv = *m_pFrom + (*m_pTo - *m_pFrom) * at;
        my_geometry g;
        GKSIL_TRY(my_geometry_at(*m_pSurface, uv, g));
        if (m_lMode == 1) {
            out = g.K;
            return 1000;
        }
        GkVector3d e = *m_pView;
        if (m_bPerspective) {
            GkVector3d P;
            GKSIL_TRY(m_pSurface->EvaluatePoint(uv, P));
            e = P - *m_pView;
        }
        // With the eye almost on the surface there is no sight direction to measure, so the solve
        // fails here.
        if (e.LengthSquared() < 1e-12)
            return 1001;
        // The component smaller in size is the one closer to zero. The choice is made afresh at
        // each s, so the value can jump when the two directions change places. ComputePointValues
        // checks for such a jump after its solve.
        double const f1 = e.Dot(g.d1), f2 = e.Dot(g.d2);
        out = gkos_Fabs(f2) < gkos_Fabs(f1) ? f2 : f1;
        return 1000;
    };
    long status = value(s, f);
    if (status != 1000)
        return status;
    double f2 = 0.0;
    status = value(s + 1e-8, f2);
    if (status != 1000)
        return status;
    // Forward difference over a step of 1e-8. The second sample lies past s, so at s = 1 the
    // surface is evaluated slightly beyond the to point.
    df = (f2 - f) / 1e-8;
    if (gkos_Fabs(f) < 1e-24)
        done = 1;
    return 1000;
}

// ---- construction -------------------------------------------------------------------------

GkSurfaceSilhouette::GkSurfaceSilhouette(const GkSurface* surface, const GkExtent2d& uvBox, int perspective,
                                         const GkVector3d& view)
    : GkSurfaceTracer(surface, uvBox), m_bPerspective(perspective), m_vView(view)
{
    // In a parallel view m_vView is a direction and is brought to unit length, which lets e.Dot(n)
    // be compared with fixed tolerances. In perspective it is the eye position and must keep its
    // length.
    if (!perspective) {
        // Written as a negated comparison so that a NaN length is caught as well as a zero one.
        if (!(m_vView.LengthSquared() > 1e-24)) {
            gkos_ErrorMessage(1005L, "GkSurfaceSilhouette", (unsigned long)__LINE__, "GK_ASSERT");
        } else {
            long const status = m_vView.Unitize();
            if (status != 1000)
                GKSIL_REPORT(status);
        }
    }
}

GkSurfaceSilhouette::~GkSurfaceSilhouette() {}

// ---- point values -------------------------------------------------------------------------

long GkSurfaceSilhouette::ComputePointValues(const GkVector2d& uv, GkTracePnt& point, GkTracePnt* previous, double*)
{
    // Fills the point with position, derivatives, unit normal, curve tangent and its parameter
    // image. If a singular point is detected between previous and uv, the point may be moved back
    // to it and marked GK_TRACE_END.
    double const angTol = m_dAngleTolerance;
    GkVector3d* derivs = &point.m_vDerivs[0][0];
    GKSIL_TRY(m_pSurface->Evaluate(uv, 2, 2, 1, 1, 1, derivs));
    // References into the point, so the replacements made below for vanishing derivatives are
    // stored with it and used by every later step.
    GkVector3d& Su = point.m_vDerivs[1][0];
    GkVector3d& Sv = point.m_vDerivs[0][1];
    GkVector3d N = Su * Sv;
    if (N.LengthSquared() < 1e-24) {
        // The cross product vanishes at a pole or where the derivatives are parallel, so the
        // surface is asked for its normal instead.
        GKSIL_TRY(m_pSurface->EvaluateNormal(uv, 1, 1, N));
        if (N.LengthSquared() < 1e-24) {
            GKSIL_REPORT(1001);
            return 1001;
        }
        // Rebuilds a vanished derivative perpendicular to the other one and to the normal. The
        // order of the products keeps Su, Sv and N right-handed: with Sv = (0,1,0) and N =
        // (0,0,1), Su becomes (1,0,0).
        if (Su.LengthSquared() < 1e-24)
            Su = Sv * N;
        if (Sv.LengthSquared() < 1e-24)
            Sv = N * Su;
    }
    GKSIL_TRY(N.Unitize());
    // The last slot carries the unit normal, not a derivative. A previous point filled by this
    // method has it there too, which my_geometry_of needs further down.
    point.m_vDerivs[2][2] = N;
    GkVector3d const S = point.m_vDerivs[0][0];
    point.m_vXYZ[0] = S;
    GkVector3d const e = m_bPerspective ? S - m_vView : m_vView;
    if (e.LengthSquared() < 1e-12)
        return 1001;

    my_geometry g;
    GKSIL_TRY(my_geometry_of(derivs, g));
    // The geometry routine reads the normal from the last entry and leaves
    // the derivatives as they were.
    point.m_vDerivs[2][2] = N;
    double a1 = 0.0, a2 = 0.0;
    GKSIL_TRY(my_folded_angle(e, g.d1, a1));
    GKSIL_TRY(my_folded_angle(e, g.d2, a2));

    // Singular points are looked for only when the sight line is nearly along a principal
    // direction, and only when there is a previous point to search back to.
    if (previous && (a1 < 4.0 * angTol || a2 < 4.0 * angTol)) {
        // my_geometry_of takes a writable array, so it gets a copy and the caller's point stays
        // unchanged.
        GkTracePnt prior = *previous;
        my_geometry p;
        GKSIL_TRY(my_geometry_of(&prior.m_vDerivs[0][0], p));
        GkVector2d const from = previous->m_vUV[0];
        GkVector2d const to = uv;
        GkVector3d const Tp = previous->m_vXYZ[1];
        if (gkos_Fabs(g.K) > 1e-6 && gkos_Fabs(p.K) > 1e-6 && g.K * p.K < 0.0 &&
            ((a1 < a2 && gkos_Fabs(p.k1) < gkos_Fabs(p.k2)) || (a1 > a2 && gkos_Fabs(p.k1) > gkos_Fabs(p.k2)))) {
            // The silhouette reaches a parabolic line near the flatter direction.
            GkFindSilSingEFO function(*m_pSurface, from, to, 1, m_bPerspective, m_vView);
            // The Gaussian curvature has opposite signs at the two ends, so a zero lies between
            // them. The solve starts from the middle of the segment.
            GkLocalSolve1d solver(function, GkExtent1d(0.0, 1.0), 0);
            solver.SetDesiredAccuracy(1e-8);
            int found = 0;
            double s = 0.5;
            if (solver.SolveIt(0.5, 1e-8, found, s) == 1000 && found) {
                GkVector2d const uvS = from + (to - from) * s;
                my_geometry at;
                GKSIL_TRY(my_geometry_at(*m_pSurface, uvS, at));
                GkVector3d eS = m_vView;
                if (m_bPerspective) {
                    GkVector3d P;
                    GKSIL_TRY(m_pSurface->EvaluatePoint(uvS, P));
                    eS = P - m_vView;
                }
                double b1 = 0.0, b2 = 0.0;
                GKSIL_TRY(my_folded_angle(eS, at.d1, b1));
                GKSIL_TRY(my_folded_angle(eS, at.d2, b2));
                // A parabolic point ends the trace only if the sight line there matches a
                // principal direction to a hundredth of the angle tolerance. Otherwise the point
                // is treated as an ordinary one at uv.
                if (b1 < angTol / 100.0 || b2 < angTol / 100.0) {
                    // The tangent and the end type must be set before the nested call, which
                    // leaves the tangent alone for GK_TRACE_END. Passing no previous point skips
                    // this whole search, so the nesting is one level deep.
                    point.m_vXYZ[1] = Tp;
                    point.m_lPointType = GK_TRACE_END;
                    GKSIL_TRY(ComputePointValues(uvS, point, nullptr, nullptr));
                    return 1000;
                }
            }
        } else if (gkos_Fabs(g.K) < 1e-6 &&
                   (gkos_Fabs(kPi / 2.0 - a1) < 4.0 * angTol || gkos_Fabs(kPi / 2.0 - a2) < 4.0 * angTol)) {
            // A flat point where the view is nearly across a principal direction.
            double const f1 = gkos_Fabs(g.d2.Dot(Tp)) < gkos_Fabs(g.d1.Dot(Tp)) ? e.Dot(g.d2) : e.Dot(g.d1);
            // The previous point is measured with its own sight vector. As for f1, the principal
            // direction chosen is the one more nearly across the previous tangent, so that f0 and
            // f1 can be compared in sign.
            GkVector3d const ep = m_bPerspective ? previous->m_vXYZ[0] - m_vView : m_vView;
            double const f0 = gkos_Fabs(p.d2.Dot(Tp)) < gkos_Fabs(p.d1.Dot(Tp)) ? ep.Dot(p.d2) : ep.Dot(p.d1);
            if (gkos_Fabs(f1) < 1e-12) {
                point.m_vXYZ[1] = Tp;
                point.m_lPointType = GK_TRACE_END;
                GKSIL_TRY(ComputePointValues(uv, point, nullptr, nullptr));
                return 1000;
            }
            if (f1 * f0 < 0.0 && gkos_Fabs(f0) > 1e-12) {
                // The function object keeps the addresses of from, to and m_vView, so they must
                // outlive the solve.
                GkFindSilSingEFO function(*m_pSurface, from, to, 0, m_bPerspective, m_vView);
                GkLocalSolve1d solver(function, GkExtent1d(0.0, 1.0), 0);
                solver.SetDesiredAccuracy(1e-8);
                int found = 0;
                double s = 0.5;
                if (solver.SolveIt(0.5, 1e-8, found, s) == 1000 && found) {
                    // The solver can close in on a sign change that is a jump between the two
                    // principal directions and not a zero. Then no singular point exists there and
                    // the point stays at uv.
                    if (gkos_Fabs(solver.m_dFunctionValue) > 1e-6) {
                        point.m_vXYZ[1] = Tp;
                        point.m_lPointType = GK_TRACE_END;
                        GKSIL_TRY(ComputePointValues(uv, point, nullptr, nullptr));
                        // The end type was set only to make the nested call keep the previous
                        // tangent. The trace goes on, so the type goes back to ordinary.
                        point.m_lPointType = GK_TRACE_ORDINARY;
                        return 1000;
                    }
                    GkVector2d const uvS = from + (to - from) * s;
                    point.m_vXYZ[1] = Tp;
                    point.m_lPointType = GK_TRACE_END;
                    GKSIL_TRY(ComputePointValues(uvS, point, nullptr, nullptr));
                    return 1000;
                }
            }
        }
    }

    GkVector3d const& Suu = point.m_vDerivs[2][0];
    GkVector3d const& Suv = point.m_vDerivs[1][1];
    GkVector3d const& Svv = point.m_vDerivs[0][2];
    GkVector3d const Nu = Suu * Sv + Su * Suv;
    GkVector3d const Nv = Su * Svv + Suv * Sv;
    // On the silhouette e.Dot(N) is zero, and the curve runs where that value does not change. Its
    // slopes are e.Dot(Nu) in u and e.Dot(Nv) in v, so the step (e.Dot(Nv), -e.Dot(Nu)) cancels
    // them. In perspective e also varies, but its derivatives Su and Sv are perpendicular to N and
    // add nothing.
    GkVector3d T = (Su * e.Dot(Nv) - Sv * e.Dot(Nu)) * m_dDirection;
    // Keeps the trace from turning back when the computed tangent changes sign between
    // neighbouring points.
    if (previous && previous->m_vXYZ[1].Dot(T) < 0.0)
        T = -T;
    if (point.m_lPointType != GK_TRACE_END) {
        if (T.LengthSquared() > 1e-24) {
            GKSIL_TRY(T.Unitize());
            point.m_vXYZ[1] = T;
        } else if (previous) {
            // The tangent formula gives no direction where both slopes vanish, so the previous one
            // is carried on. Without a previous point this is an error.
            point.m_vXYZ[1] = previous->m_vXYZ[1];
        } else {
            GKSIL_REPORT(1001);
            return 1001;
        }
    }
    point.m_vUV[0] = uv;
    // Must follow the choice of tangent, since it turns the 3D tangent into its parameter
    // direction.
    GKSIL_TRY(gksurf_DropVectors(Su, Sv, 1, &point.m_vXYZ[1], &point.m_vUV[1]));
    return 1000;
}

// ---- the local solve ----------------------------------------------------------------------

long GkSurfaceSilhouette::LocalPointSolve(const GkTracePnt& from, const GkVector2d& guess, GkTracePnt& to, int& found,
                                          GkVector2d& uv) const
{
    // Not finding a point is no failure: the method then returns 1000 with found at 0 and uv
    // unset. Other statuses mean that an evaluation failed.
    found = 0;
    GkVector2d const lo = m_sDomain.GetMin(), hi = m_sDomain.GetMax();
    int const atUMin = gkos_Fabs(guess.x - lo.x) <= 1e-12 * (gkos_Fabs(guess.x) + 1.0);
    int const atUMax = gkos_Fabs(guess.x - hi.x) <= 1e-12 * (gkos_Fabs(guess.x) + 1.0);
    int const atVMin = gkos_Fabs(guess.y - lo.y) <= 1e-12 * (gkos_Fabs(guess.y) + 1.0);
    int const atVMax = gkos_Fabs(guess.y - hi.y) <= 1e-12 * (gkos_Fabs(guess.y) + 1.0);
    int const onU = atUMin || atUMax;
    int const onV = atVMin || atVMax;

    // A corner lies on two sides, and holding both parameters would leave no room to move. The
    // guess is shifted slightly along u, then along v if that finds nothing.
    if (onU && onV) {
        GkVector2d moved = guess;
        moved.x = m_sDomain.Evaluate(atUMin ? 0.001 : 0.999, 0.0).x;
        // If the box is so narrow that the shifted value still counts as on a side, the nested
        // call would come back here, so the search stops.
        if (gkos_Fabs(moved.x - lo.x) <= 1e-12 * (gkos_Fabs(moved.x) + 1.0) ||
            gkos_Fabs(moved.x - hi.x) <= 1e-12 * (gkos_Fabs(moved.x) + 1.0))
            return 1000;
        GKSIL_TRY(LocalPointSolve(from, moved, to, found, uv));
        if (found)
            return 1000;
        moved = guess;
        moved.y = m_sDomain.Evaluate(0.0, atVMin ? 0.001 : 0.999).y;
        if (gkos_Fabs(moved.y - lo.y) <= 1e-12 * (gkos_Fabs(moved.y) + 1.0) ||
            gkos_Fabs(moved.y - hi.y) <= 1e-12 * (gkos_Fabs(moved.y) + 1.0))
            return 1000;
        GKSIL_TRY(LocalPointSolve(from, moved, to, found, uv));
        return 1000;
    }

    // Entry 3 * i + j holds the derivative of order i in u and j in v, so d[3] is Su and d[4] is
    // Suv.
    GkVector3d d[9];
    GKSIL_TRY(m_pSurface->Evaluate(guess, 2, 2, 1, 1, 1, d));
    GkVector3d const S = d[0];
    GkVector3d Su = d[3], Sv = d[1];
    GkVector3d const Suu = d[6], Suv = d[4], Svv = d[2];
    GkVector3d n = Su * Sv;
    if (n.LengthSquared() < 1e-24) {
        GKSIL_TRY(m_pSurface->EvaluateNormal(guess, 1, 1, n));
        if (n.LengthSquared() < 1e-24) {
            GKSIL_REPORT(1001);
            return 1001;
        }
        if (Su.LengthSquared() < 1e-24)
            Su = Sv * n;
        if (Sv.LengthSquared() < 1e-24)
            Sv = n * Su;
    }
    GKSIL_TRY(n.Unitize());
    GkVector3d const e = m_bPerspective ? S - m_vView : m_vView;
    GkVector3d const Nu = Suu * Sv + Su * Suv;
    GkVector3d const Nv = Su * Svv + Suv * Sv;
    double const a = e.Dot(Nv), b = -e.Dot(Nu);
    // A zero value alone is not enough. The slopes must not both vanish, or the curve would have
    // no tangent at this point.
    if (gkos_Fabs(e.Dot(n)) < 1e-10 && a * a + b * b > 1e-20) {
        found = 1;
        uv = guess;
        return 1000;
    }
    GkVector3d const T = Su * a + Sv * b;
    if (T.LengthSquared() < 1e-20)
        return 1000;
    // T follows the curve of constant e.Dot(N) through the guess. W is perpendicular to it in the
    // tangent plane, the direction in which the silhouette is sought.
    GkVector3d const W = T * n;
    GkVector3d X, sectionNormal;
    double k = 0.0;
    GKSIL_TRY(m_pSurface->EvaluateNormalSection(guess, 1, 1, W, X, k, sectionNormal));
    if (gkos_Fabs(k) < 1e-12)
        return 1000;
    // The surface section along W is replaced by its circle of curvature, with radius 1/k and
    // centre on the normal. A section with almost no curvature has no usable circle and was turned
    // away above.
    GkVector3d const C = S + n * (1.0 / k);
    GkVector3d const axis = X * n;
    int count = 0;
    GkVector3d q1, q2;
    GKSIL_TRY(gkgu_CircleFindSilhouettePoints(C, axis, gkos_Fabs(1.0 / k), m_bPerspective, m_vView, count, q1, q2));
    if (count <= 0)
        return 1000;
    // A circle can have two silhouette points; the one nearer to the guess is used. Only its
    // distance sets the step, and the direction is that of W. A solution on the other side appears
    // as a negative s in the iteration.
    GkVector3d const q = count > 1 && (q2 - S).Length() < (q1 - S).Length() ? q2 : q1;
    GkVector3d delta = W;
    GKSIL_TRY(delta.Unitize());
    delta = delta * (q - S).Length();
    if (delta.LengthSquared() < (m_dTolerance / 10000.0) * (m_dTolerance / 10000.0)) {
        found = 1;
        uv = guess;
        return 1000;
    }
    if (delta.LengthSquared() > m_dTolerance * m_dTolerance) {
        GKSIL_TRY(delta.Unitize());
        delta = delta * m_dTolerance;
    }
    GkVector2d D;
    GKSIL_TRY(m_pSurface->DropVectors(guess, 1, 1, 1, &delta, &D));
    // A guess on a side of the box must stay on it, so only the movement along that side is kept.
    if (onU)
        D.x = 0.0;
    if (onV)
        D.y = 0.0;
    GkVector2d const size = m_sDomain.GetSize();
    // Limits the step to a hundredth of the box, scaling both components to keep the direction.
    // With a width of 2, D = (0.1, 0.04) exceeds 0.02 and becomes (0.02, 0.008).
    if (gkos_Fabs(D.x) > size.x / 100.0 && D.x != 0.0)
        D = D * (size.x / 100.0 / gkos_Fabs(D.x));
    if (gkos_Fabs(D.y) > size.y / 100.0 && D.y != 0.0)
        D = D * (size.y / 100.0 / gkos_Fabs(D.y));

    auto g_at = [&](const GkVector2d& p, double& g) -> long {
        GkVector3d normal;
        GKSIL_TRY(m_pSurface->EvaluateNormal(p, 1, 1, normal));
        g = e.Dot(normal);
        return 1000;
    };
    // Three samples along D start the iteration. If the box cuts the line short, they are drawn
    // closer: a clip value of 0.6 gives samples at 0, 0.3 and 0.6.
    double s0 = 0.0, s1 = 1.0, s2 = 2.0;
    if (!m_sDomain.ContainsPoint2d(guess + D, 1e-12)) {
        s2 = m_sDomain.ClipLine2d(guess, D, 1.0);
        s1 = s2 / 2.0;
    } else if (!m_sDomain.ContainsPoint2d(guess + D * 2.0, 1e-12)) {
        s2 = m_sDomain.ClipLine2d(guess, D, 2.0);
    }
    GkVector2d const p1 = m_sDomain.ClampPoint2d(guess + D * s1);
    GkVector2d const p2 = m_sDomain.ClampPoint2d(guess + D * s2);
    double g0 = 0.0, g1 = 0.0, g2 = 0.0;
    GKSIL_TRY(g_at(guess, g0));
    GKSIL_TRY(g_at(p1, g1));
    GKSIL_TRY(g_at(p2, g2));
    // These three tests also guard the divisions by g0 and g2 in the loop. Later samples must pass
    // the same test before they are stored.
    if (gkos_Fabs(g1) < 1e-12) {
        found = 1;
        uv = p1;
        return 1000;
    }
    if (gkos_Fabs(g0) < 1e-12) {
        found = 1;
        uv = guess;
        return 1000;
    }
    if (gkos_Fabs(g2) < 1e-12) {
        found = 1;
        uv = p2;
        return 1000;
    }
    for (int step = 1;; ++step) {
        // Inverse quadratic interpolation: s is fitted as a quadratic in g through the three
        // samples and read off at g = 0. For s = 0, 1, 2 and g = 3, 1, -1, P is -8/3 and Q is
        // -16/3, so the new s is 1 + 0.5 = 1.5.
        double const alpha = g1 / g2, beta = g1 / g0, gamma = g0 / g2;
        double const P = beta * (gamma * (alpha - gamma) * (s2 - s1) - (1.0 - alpha) * (s1 - s0));
        double const Q = (gamma - 1.0) * (alpha - 1.0) * (beta - 1.0);
        // Q vanishes when two samples have equal values, and Q != Q catches NaN. The newest sample
        // is then accepted if it meets the looser limit of 1e-6.
        if (Q == 0.0 || Q != Q || gkos_Fabs(g1 - g2) < 1e-24) {
            if (gkos_Fabs(g2) < 1e-6) {
                found = 1;
                uv = m_sDomain.ClampPoint2d(guess + D * s2);
            }
            return 1000;
        }
        double s = s1 + P / Q;
        GkVector2d p = guess + D * s;
        if (!m_sDomain.ContainsPoint2d(p, 1e-12)) {
            s = m_sDomain.ClipLine2d(guess, D, 1.0);
            p = guess + D * s;
        }
        p = m_sDomain.ClampPoint2d(p);
        GkVector3d normal;
        GKSIL_TRY(m_pSurface->EvaluateNormal(p, 1, 1, normal));
        GkVector3d ep = e;
        if (m_bPerspective) {
            GkVector3d at;
            GKSIL_TRY(m_pSurface->EvaluatePoint(p, at));
            ep = at - m_vView;
        }
        double const g = ep.Dot(normal);
        if (gkos_Fabs(g) < 1e-12) {
            found = 1;
            uv = p;
            return 1000;
        }
        // Ends the loop after 101 steps, or when the last two samples coincide, with the looser
        // limit deciding whether the point counts.
        if (step == 101 || gkos_Fabs(s1 - s2) < 1e-12) {
            if (gkos_Fabs(g) < 1e-6) {
                found = 1;
                uv = p;
            }
            return 1000;
        }
        // The oldest sample is dropped whatever its sign, so the samples need not enclose the
        // zero.
        s0 = s1;
        s1 = s2;
        s2 = s;
        g0 = g1;
        g1 = g2;
        g2 = g;
    }
}

// ---- tests on points, sides and patches ---------------------------------------------------

int GkSurfaceSilhouette::DoesPointLieOnCurve(GkVector2d& uv, int refine) const
{
    // The sight vector has unit length in both kinds of view, so its product with the normal
    // measures an angle and does not grow with the distance from the eye.
    auto view_at = [&](const GkVector2d& p, GkVector3d& e) -> long {
        e = m_vView;
        if (!m_bPerspective)
            return 1000;
        GkVector3d P;
        GKSIL_TRY(m_pSurface->EvaluatePoint(p, P));
        e = P - m_vView;
        if (e.Unitize() != 1000)
            return 1001;
        return 1000;
    };
    GkVector3d n, e;
    long status = m_pSurface->EvaluateNormal(uv, 1, 1, n);
    if (status != 1000) {
        GKSIL_REPORT(status);
        return (int)status;
    }
    status = view_at(uv, e);
    if (status != 1000) {
        GKSIL_REPORT(status);
        return (int)status;
    }
    if (!refine)
        return gkos_Fabs(e.Dot(n)) < 1e-6 ? 1 : 0;
    // LocalPointSolve only hands these two arguments on to its nested calls, so one scratch point
    // serves for both.
    GkTracePnt scratch;
    int found = 0;
    GkVector2d moved;
    status = LocalPointSolve(scratch, uv, scratch, found, moved);
    if (status != 1000) {
        GKSIL_REPORT(status);
        found = 0;
    }
    if (!found)
        return 0;
    GkVector3d n2, e2;
    status = m_pSurface->EvaluateNormal(moved, 1, 1, n2);
    if (status != 1000) {
        GKSIL_REPORT(status);
        return (int)status;
    }
    status = view_at(moved, e2);
    if (status != 1000) {
        GKSIL_REPORT(status);
        return (int)status;
    }
    // The caller's uv is replaced only if the solved point fits better. The answer is 1 either
    // way, since a solution was found near uv.
    if (gkos_Fabs(e2.Dot(n2)) < gkos_Fabs(e.Dot(n)))
        uv = moved;
    return 1;
}

long GkSurfaceSilhouette::FindSolutionsOnBoundaryCurve(const GkBSplineCurve& curve, const GkExtent1d& interval,
                                                       unsigned long, GkSurfParamType,
                                                       GkSolutionArray& solutions) const
{
    // The curve does the search itself. The view vector serves as a direction or as the eye
    // position, according to the property type chosen here.
    GKSIL_TRY(curve.GlobalPropertyAnalysis(interval, (GkCurvePropertyType)(m_bPerspective ? 6 : 5), nullptr,
                                           &m_vView, m_dTolerance, solutions));
    return 1000;
}

long GkSurfaceSilhouette::BranchMayContainAnswers(GkTreeNode** node)
{
    // Only patch nodes can be judged by their bounds. For other nodes the answer is 1, which keeps
    // them in the search.
    if (!node || !node[0] || node[0]->m_lKind != GK_PATCH_NODE)
        return 1;
    GkBezierPatch* patch = gksolve::my_node_patch(*node[0]);
    if (!patch) {
        GKSIL_REPORT(1006);
        return 1006;
    }
    GkPolarBox* cone = patch->GetPolarBox(node[0]);
    if (!cone) {
        GKSIL_REPORT(1006);
        return 1006;
    }
    // A silhouette point needs a normal perpendicular to the view. In a parallel view, one test of
    // the patch's polar box against the fixed direction settles this.
    if (!m_bPerspective)
        return cone->HasPerpendicularToVector(m_vView) ? 1 : 0;
    GkPseudoBox* box = patch->GetPseudoBox(node[0]);
    if (!box) {
        GKSIL_REPORT(1006);
        return 1006;
    }
    // In perspective the sight direction varies over the patch, so A gathers the directions from
    // the corners of its bounding box to the eye.
    GkVector3d corners[8];
    box->CalcCorners(corners);
    GkPolarBox A;
    for (int i = 0; i < 8; ++i) {
        GkVector3d const sight = m_vView - corners[i];
        // A corner at the eye has no direction to add.
        if (sight.LengthSquared() <= 1e-12)
            continue;
        long const status = A.AddVector3d(sight);
        if (status != 1000) {
            GKSIL_REPORT(status);
            return status;
        }
    }
    GkPolarBox B, C;
    // If a sight v is perpendicular to a unit normal n, then (n x v) x n gives v back: n = (0,0,1)
    // and v = (1,0,0) lead to (0,1,0) and then to (1,0,0). C therefore has to meet A if the patch
    // holds a silhouette point, and disjoint boxes rule it out.
    long status = cone->Cross(A, B);
    if (status != 1000)
        GKSIL_REPORT(status);
    status = B.Cross(*cone, C);
    if (status != 1000)
        GKSIL_REPORT(status);
    return C.AreDisjoint(A) ? 0 : 1;
}
