// Local solves between surfaces: the corrector step of the marching
// surface/surface intersection, the stationary pairs of the distance between
// two surfaces, and common points of three surfaces or of two surfaces on a
// plane.

#include "GkSurfaceSolveInternal.h"

#include "GkIsoCurve.h"
#include "GkMatrix.h"
#include "GkPlane.h"
#include "GkSurfaceReport.h"

// Refines start guesses on two or three surfaces into common points, or into pairs of stationary
// distance, by Newton iterations over the joined parameters. LocalSurfaceIntersect combines the
// most pieces: it tries the sides of the parameter boxes, solves with a plane across the section,
// and polishes nearly tangential pairs through GkSSINormalizeENFO and LocalSurfaceSolve. The
// Evaluate methods give GkLocalSolveNd residuals and Jacobian; 1001 reports a degenerate iterate
// and 1006 a missing plane or direction. GKSOLVE_TRY returns any status but 1000 at once, while a
// solve without an answer returns 1000 with found at 0.
#define GKSOLVE_TRY(expr)              \
    do {                               \
        long const my_s = (expr);      \
        if (my_s != 1000) {            \
            GKSURF_REPORT(my_s);       \
            return my_s;               \
        }                              \
    } while (0)

namespace {

const double kTangentBandLow = 0.05235987755982988;  // 3 degrees
const double kTangentBandHigh = 3.0892327760299634; // 177 degrees

void my_check_sizes(const GkTA<double>& x, const GkTA<double>& f, const GkMatrix* jacobian, unsigned long n)
{
    GKSURF_ASSERT(x.GetSize() == n);
    GKSURF_ASSERT(f.GetSize() == n);
    if (jacobian)
        GKSURF_ASSERT(jacobian->GetNumRows() == n && jacobian->GetNumColumns() == n);
}

// The box of two parameter boxes (and optionally a fifth, free dimension).
void my_fill_box(GkExtentNd& box, const GkExtent2d& uvBox, const GkExtent2d& otherUVBox)
{
    // The order u1, v1, u2, v2 set here is also the order of the unknowns in the systems below, so
    // the entries must not be swapped. Entries from 4 on are left for the caller to fill.
    box[0] = GkExtent1d(uvBox.GetMin().x, uvBox.GetMax().x);
    box[1] = GkExtent1d(uvBox.GetMin().y, uvBox.GetMax().y);
    box[2] = GkExtent1d(otherUVBox.GetMin().x, otherUVBox.GetMax().x);
    box[3] = GkExtent1d(otherUVBox.GetMin().y, otherUVBox.GetMax().y);
}

int my_on_u_side(double u, const GkExtent2d& box)
{
    return gksolve::my_same_param(u, box.GetMin().x) || gksolve::my_same_param(u, box.GetMax().x);
}

int my_on_v_side(double v, const GkExtent2d& box)
{
    return gksolve::my_same_param(v, box.GetMin().y) || gksolve::my_same_param(v, box.GetMax().y);
}

long my_unit_normal_angle(const GkSurface& s1, const GkVector2d& uv1, const GkSurface& s2, const GkVector2d& uv2,
                          double& angle)
{
    GkVector3d n1, n2;
    GKSOLVE_TRY(s1.EvaluateNormal(uv1, 1, 1, n1));
    GKSOLVE_TRY(s2.EvaluateNormal(uv2, 1, 1, n2));
    GKSOLVE_TRY(n1.AngleBetween(n2, angle));
    return 1000;
}

int my_in_tangent_band(double angle)
{
    // Both ends of the range matter because the normals of tangent surfaces may point the same way
    // or opposite ways. An angle of 0.03 or 3.12 is in the band, 1.57 is not.
    return angle < kTangentBandLow || angle > kTangentBandHigh;
}

} // namespace

namespace gksolve {

// Intersects one surface with a side of another, taken as the iso curve at isoValue with t as its
// free parameter. For a collapsed side or one that runs along direction it returns 1000 without
// touching found, uv or t, so callers must set found to 0 beforehand. startUV and uv belong to
// surface, startT and t to the side curve.
long my_local_intersect_srf_bndry_crv(const GkSurface& surface, const GkExtent2d& uvBox,
                                      const GkSurface& boundarySurface, const GkExtent2d&,
                                      GkSurfParamType isoDirection, double isoValue, double tolerance,
                                      GkVector2d& startUV, double startT, const GkVector3d* direction, int& found,
                                      GkVector2d& uv, double& t, double& distance, int& grazing)
{
    grazing = 0;
    GkIsoCurve iso(boundarySurface, isoDirection, isoValue, 1);
    iso.OnStack(boundarySurface.GetContext());
    if (iso.IsDegenerate(1e-12))
        return 1000;
    if (direction) {
        GkVector3d c[2];
        GKSOLVE_TRY(iso.Evaluate(startT, 1, 1, c));
        // A side parallel to the marching direction is followed rather than crossed, so there is
        // no single crossing to look for.
        if (c[1].LengthSquared() > 1e-24 && direction->LengthSquared() > 1e-24 && c[1].IsParallelTo(*direction, 2.0))
            return 1000;
    }
    GKSOLVE_TRY(surface.LocalCurveIntersect(uvBox, iso, iso.GetNaturalInterval(), tolerance, startUV, startT, found,
                                            uv, t, distance));
    if (found) {
        GkVector3d c[2];
        GKSOLVE_TRY(iso.Evaluate(t, 1, 1, c));
        GkVector3d n;
        GKSOLVE_TRY(surface.EvaluateNormal(uv, 1, 1, n));
        double angle = 0.0;
        GKSOLVE_TRY(c[1].AngleBetween(n, angle));
        // The tangent is compared with the normal, so an angle near pi/2 means that the side curve
        // runs along the surface. With the limit of 0.01, an angle of 1.565 sets grazing and 1.55
        // does not.
        if (gkos_Fabs(angle - 1.5707963267948966) < 0.01)
            grazing = 1;
    }
    return 1000;
}

} // namespace gksolve

using namespace gksolve;

// ---- the corrector step of the marching intersection ---------------------------

long GkSurface::LocalSurfaceIntersect(const GkExtent2d& uvBox, const GkSurface& otherSurface,
                                      const GkExtent2d& otherUVBox, double tolerance, const GkVector2d& startUV,
                                      const GkVector2d& otherStartUV, const GkVector3d* direction,
                                      const GkVector2d* previousUV, int checkBoundaries, int& found,
                                      GkSolution& solution) const
{
    // The stages share x and converged: side curves at the start, the plane-pinned solve, a
    // restart or a side hit in its place, a rescue on the side where the solve stopped, and the
    // polish of tangential pairs. Whatever they yield, the test of delta against tolerance at the
    // end decides found.
    found = 0;
    int boundaryHit = 0, startOnSide = 0, startOnSide1 = 0, startOnSide2 = 0, converged = 0;
    GkVector2d b1, b2;
    double xBuffer[4] = {0.0, 0.0, 0.0, 0.0};
    GkTA<double> x(4, xBuffer, 4);

    if (checkBoundaries) {
        int got = 0, grazing = 0;
        GkVector2d uv, from;
        double t = 0.0, distance = 0.0;
        // On a u side the start's u is fixed and the side curve runs in v, so t is a v value. For
        // startUV = (0, 0.4) and a hit at t = 0.42, b1 is (0, 0.42) and b2 is the uv on the other
        // surface. startOnSide is set even if nothing is hit, which later prevents a restart.
        if (my_on_u_side(startUV.x, uvBox)) {
            startOnSide1 = startOnSide = 1;
            from = otherStartUV;
            GKSOLVE_TRY(my_local_intersect_srf_bndry_crv(otherSurface, otherUVBox, *this, uvBox, GK_SURF_PARAM_U,
                                                         startUV.x, tolerance, from, startUV.y, direction, got, uv,
                                                         t, distance, grazing));
            if (got) {
                boundaryHit = 1;
                b1 = GkVector2d(startUV.x, t);
                b2 = uv;
            }
        }
        if (my_on_v_side(startUV.y, uvBox)) {
            startOnSide1 = startOnSide = 1;
            from = otherStartUV;
            // got may still hold the result of the side before, and the helper can return without
            // writing it.
            got = 0;
            GKSOLVE_TRY(my_local_intersect_srf_bndry_crv(otherSurface, otherUVBox, *this, uvBox, GK_SURF_PARAM_V,
                                                         startUV.y, tolerance, from, startUV.x, direction, got, uv,
                                                         t, distance, grazing));
            if (got) {
                boundaryHit = 1;
                b1 = GkVector2d(t, startUV.y);
                b2 = uv;
            }
        }
        // The roles are swapped from here: the side curve lies on the other surface, so uv is the
        // pair on this one. If more than one side is hit, as can happen at a corner, b1 and b2
        // keep the last hit.
        if (my_on_u_side(otherStartUV.x, otherUVBox)) {
            startOnSide2 = startOnSide = 1;
            from = startUV;
            got = 0;
            GKSOLVE_TRY(my_local_intersect_srf_bndry_crv(*this, uvBox, otherSurface, otherUVBox, GK_SURF_PARAM_U,
                                                         otherStartUV.x, tolerance, from, otherStartUV.y, direction,
                                                         got, uv, t, distance, grazing));
            if (got) {
                boundaryHit = 1;
                b1 = uv;
                b2 = GkVector2d(otherStartUV.x, t);
            }
        }
        if (my_on_v_side(otherStartUV.y, otherUVBox)) {
            startOnSide2 = startOnSide = 1;
            from = startUV;
            got = 0;
            GKSOLVE_TRY(my_local_intersect_srf_bndry_crv(*this, uvBox, otherSurface, otherUVBox, GK_SURF_PARAM_V,
                                                         otherStartUV.y, tolerance, from, otherStartUV.x, direction,
                                                         got, uv, t, distance, grazing));
            if (got) {
                boundaryHit = 1;
                b1 = uv;
                b2 = GkVector2d(t, otherStartUV.y);
            }
        }
    }

    GkExtentNd box(4);
    my_fill_box(box, uvBox, otherUVBox);
    int flagBuffer[4] = {0, 0, 0, 0};
    double startBuffer[4] = {startUV.x, startUV.y, otherStartUV.x, otherStartUV.y};
    GkTA<int> flags(4, flagBuffer, 4);
    GkTA<double> start(4, startBuffer, 4);

    GkVector3d p1, p2;
    GKSOLVE_TRY(EvaluatePoint(startUV, p1));
    GKSOLVE_TRY(otherSurface.EvaluatePoint(otherStartUV, p2));
    // The step plane passes through the middle of the start pair, but a start on a side puts it
    // through the point of that surface instead, this surface having precedence.
    GkVector3d origin = 0.5 * (p1 + p2);
    if (startOnSide1)
        origin = p1;
    else if (startOnSide2)
        origin = p2;
    GkVector3d l;
    int followIterate = 0;
    // With a given direction the plane stays fixed. Without one its normal is the cross product of
    // the surface normals, which is the direction of the section, and followIterate makes
    // GkSSPIntersectENFO build the plane anew at each iterate. Parallel normals give no such
    // direction, and the method ends with found at 0.
    if (direction) {
        l = *direction;
    } else {
        GkVector3d n1, n2;
        GKSOLVE_TRY(EvaluateNormal(startUV, 1, 1, n1));
        GKSOLVE_TRY(otherSurface.EvaluateNormal(otherStartUV, 1, 1, n2));
        l = n1 * n2;
        followIterate = 1;
        if (l.LengthSquared() < 1e-24)
            return 1000;
    }
    GKSOLVE_TRY(l.Unitize());
    GkPlane stepPlane(origin, l);
    stepPlane.OnStack(GetContext());

    GkSSPIntersectENFO pinned(*this, otherSurface, followIterate, &stepPlane, (tolerance / 100.0) * (tolerance / 100.0));
    GkLocalSolveNd solver(pinned, &box, &flags);
    solver.SetDesiredAccuracy(1e-24);
    solver.SetBoundaryHandler(GK_BOUNDARY_HANDLER_HIT_COUNT, 3);
    solver.SetMaximumItterations(20);
    // The residual limit is wider than the final test, so that a pair stopped slightly too far
    // apart can still reach the polish.
    GKSOLVE_TRY(solver.SolveIt(start, 4.0 * tolerance, converged, x));

    // A solve that came to rest on a side is started again from there, so that the new call can
    // intersect the side curves. The test of startOnSide keeps a call that began on a side from
    // restarting.
    if (!startOnSide && checkBoundaries && converged &&
        (uvBox.IsPoint2dOnBoundary(GkVector2d(x[0], x[1]), 1e-12) ||
         otherUVBox.IsPoint2dOnBoundary(GkVector2d(x[2], x[3]), 1e-12)))
        return LocalSurfaceIntersect(uvBox, otherSurface, otherUVBox, tolerance, GkVector2d(x[0], x[1]),
                                     GkVector2d(x[2], x[3]), direction, previousUV, checkBoundaries, found, solution);

    if (boundaryHit) {
        int keepSolved = 0;
        // The side hit replaces the solved pair unless the hit lies so near the previous point
        // that the march would hardly advance. With a side step of 0.001, a solved step of 0.2 is
        // kept and one of 0.05 is not; both are lengths in this surface's parameters.
        if (converged && previousUV) {
            double const solvedStep = (*previousUV - GkVector2d(x[0], x[1])).Length();
            double const sideStep = (*previousUV - b1).Length();
            keepSolved = solvedStep > 100.0 * sideStep;
        }
        if (!keepSolved) {
            x[0] = b1.x;
            x[1] = b1.y;
            x[2] = b2.x;
            x[3] = b2.y;
        }
        converged = 1;
    }

    // After a failed solve with status 2, the sides on which x lies are intersected instead, in
    // turn until one succeeds. The fixed parameter stays in x and the other three are replaced: on
    // a u side of this surface x[0] stays, x[1] becomes t, and x[2] and x[3] take the hit on the
    // other surface.
    if (!converged && solver.m_lStatus == 2 && checkBoundaries) {
        int got = 0, grazing = 0;
        GkVector2d uv, from;
        double t = 0.0, distance = 0.0;
        if (my_on_u_side(x[0], uvBox)) {
            from = GkVector2d(x[2], x[3]);
            GKSOLVE_TRY(my_local_intersect_srf_bndry_crv(otherSurface, otherUVBox, *this, uvBox, GK_SURF_PARAM_U, x[0],
                                                         tolerance, from, x[1], direction, got, uv, t, distance,
                                                         grazing));
            if (got) {
                converged = 1;
                x[1] = t;
                x[2] = uv.x;
                x[3] = uv.y;
            }
        }
        if (!converged && my_on_v_side(x[1], uvBox)) {
            from = GkVector2d(x[2], x[3]);
            GKSOLVE_TRY(my_local_intersect_srf_bndry_crv(otherSurface, otherUVBox, *this, uvBox, GK_SURF_PARAM_V, x[1],
                                                         tolerance, from, x[0], direction, got, uv, t, distance,
                                                         grazing));
            if (got) {
                converged = 1;
                x[0] = t;
                x[2] = uv.x;
                x[3] = uv.y;
            }
        }
        if (!converged && my_on_u_side(x[2], otherUVBox)) {
            from = GkVector2d(x[0], x[1]);
            GKSOLVE_TRY(my_local_intersect_srf_bndry_crv(*this, uvBox, otherSurface, otherUVBox, GK_SURF_PARAM_U, x[2],
                                                         tolerance, from, x[3], direction, got, uv, t, distance,
                                                         grazing));
            if (got) {
                converged = 1;
                x[0] = uv.x;
                x[1] = uv.y;
                x[3] = t;
            }
        }
        if (!converged && my_on_v_side(x[3], otherUVBox)) {
            from = GkVector2d(x[0], x[1]);
            GKSOLVE_TRY(my_local_intersect_srf_bndry_crv(*this, uvBox, otherSurface, otherUVBox, GK_SURF_PARAM_V, x[3],
                                                         tolerance, from, x[2], direction, got, uv, t, distance,
                                                         grazing));
            if (got) {
                converged = 1;
                x[0] = uv.x;
                x[1] = uv.y;
                x[2] = t;
            }
        }
    }

    // Nearly parallel normals make the direction of their cross product unreliable, so the pair
    // that operation 3 finds is taken instead when its distance is smaller.
    if (converged && !direction) {
        double angle = 0.0;
        GKSOLVE_TRY(my_unit_normal_angle(*this, GkVector2d(x[0], x[1]), otherSurface, GkVector2d(x[2], x[3]), angle));
        if (my_in_tangent_band(angle)) {
            int got = 0;
            GkSolution nearest;
            GKSOLVE_TRY(LocalSurfaceSolve(uvBox, otherSurface, otherUVBox, 3, tolerance, nullptr, nullptr,
                                          GkVector2d(x[0], x[1]), GkVector2d(x[2], x[3]), got, nearest));
            if (got) {
                GkVector3d q1, q2;
                GKSOLVE_TRY(EvaluatePoint(GkVector2d(x[0], x[1]), q1));
                GKSOLVE_TRY(otherSurface.EvaluatePoint(GkVector2d(x[2], x[3]), q2));
                if ((q1 - q2).Length() > nearest.m_sStart.m_dValue)
                    for (unsigned long k = 0; k < 4; ++k)
                        x[k] = nearest.m_sStart.m_dParameters[k];
            }
        }
    }
    if (!converged)
        return 1000;

    GkVector2d const uv1(x[0], x[1]), uv2(x[2], x[3]);
    GKSOLVE_TRY(EvaluatePoint(uv1, p1));
    GKSOLVE_TRY(otherSurface.EvaluatePoint(uv2, p2));
    double delta = (p1 - p2).Length();
    // The tangential polish is for pairs the plane-pinned solve left apart
    // by a fair part of the tolerance. A pair already within a thousandth
    // of it is a point of the section for every use, and polishing it costs
    // a hundred Newton steps on a finite-difference Jacobian that rarely end
    // any closer where the normals are nearly parallel.
    if (delta > 1e-12 * (p1.GetMaxDimension() + 1.0) && delta >= 1e-3 * tolerance) {
        double angle = 0.0;
        GKSOLVE_TRY(my_unit_normal_angle(*this, uv1, otherSurface, uv2, angle));
        if (my_in_tangent_band(angle)) {
            if (!direction) {
                GkVector3d n1, n2;
                GKSOLVE_TRY(EvaluateNormal(uv1, 1, 1, n1));
                GKSOLVE_TRY(otherSurface.EvaluateNormal(uv2, 1, 1, n2));
                GkVector3d const c = n1 * n2;
                if (c.LengthSquared() > 1e-24)
                    l = c;
            }
            GKSOLVE_TRY(l.Unitize());
            // Offset of the plane through p1 with normal l, such that l.X + d is 0 on it: p1 = (0,
            // 0, 2) and l = (0, 0, 1) give d = -2.
            double const d = -p1.Dot(l);
            double yBuffer[4] = {0.0, 0.0, 0.0, 0.0};
            double fromBuffer[4] = {uv1.x, uv1.y, uv2.x, uv2.y};
            GkTA<double> y(4, yBuffer, 4);
            GkTA<double> from(4, fromBuffer, 4);
            GkSSINormalizeENFO normalised(*this, otherSurface, 1e-24, l, d);
            GkLocalSolveNd second(normalised, &box, &flags);
            second.SetBoundaryHandler(GK_BOUNDARY_HANDLER_HIT_COUNT, 8);
            int got = 0;
            GKSOLVE_TRY(second.SolveIt(from, 1e-6, got, y));
            if (got) {
                GkVector3d q1, q2;
                GKSOLVE_TRY(EvaluatePoint(GkVector2d(y[0], y[1]), q1));
                GKSOLVE_TRY(otherSurface.EvaluatePoint(GkVector2d(y[2], y[3]), q2));
                double const d2 = (q1 - q2).Length();
                // x and delta change together and only towards a smaller gap, so neither polish
                // can make the pair worse.
                if (d2 < delta) {
                    delta = d2;
                    for (unsigned long k = 0; k < 4; ++k)
                        x[k] = y[k];
                }
            }
            // The second polish starts from uv1 and uv2 again, not from the result of the first,
            // and drops the plane: operation 5 looks for a common normal.
            if (delta != 0.0) {
                GkSolution extremum;
                got = 0;
                GKSOLVE_TRY(LocalSurfaceSolve(uvBox, otherSurface, otherUVBox, 5, tolerance, nullptr, nullptr, uv1, uv2,
                                              got, extremum));
                if (got) {
                    GkVector3d q1, q2;
                    GkSolutionEnd const& e = extremum.m_sStart;
                    GKSOLVE_TRY(EvaluatePoint(GkVector2d(e.m_dParameters[0], e.m_dParameters[1]), q1));
                    GKSOLVE_TRY(otherSurface.EvaluatePoint(GkVector2d(e.m_dParameters[2], e.m_dParameters[3]), q2));
                    double const d3 = (q1 - q2).Length();
                    if (d3 < delta) {
                        delta = d3;
                        for (unsigned long k = 0; k < 4; ++k)
                            x[k] = e.m_dParameters[k];
                    }
                }
            }
        }
    }
    // The comparison is strict, so a tolerance of 0 finds nothing. A pair that fails it leaves
    // solution as it was.
    if (delta < tolerance) {
        found = 1;
        solution.m_lType = GK_ST_SINGLE_VALUE;
        solution.m_lNumParameters = 4;
        solution.m_sStart.m_dValue = delta;
        for (unsigned long k = 0; k < 4; ++k)
            solution.m_sStart.m_dParameters[k] = x[k];
    }
    return 1000;
}

// Four equations for u1, v1, u2, v2: the three components of P1 - P2, and the sum of both points'
// signed distances from the plane. The sum alone could cancel, for example 0.1 and -0.1, but the
// gap rows force the points together, so a root has both on the plane.
long GkSSPIntersectENFO::Evaluate(const GkTA<double>& x, GkTA<double>& f, GkMatrix* jacobian, int& converged)
{
    my_check_sizes(x, f, jacobian, 4);
    converged = 0;
    GkVector2d const uv1(x[0], x[1]), uv2(x[2], x[3]);
    GkVector3d p1, su1, sv1, p2, su2, sv2;
    GKSOLVE_TRY(m_rSurface1.Evaluate1stDerivatives(uv1, 1, 1, p1, su1, sv1));
    GKSOLVE_TRY(m_rSurface2.Evaluate1stDerivatives(uv2, 1, 1, p2, su2, sv2));
    GkVector3d o, a, b;
    // A plane through the midpoint makes f[3] zero up to rounding. What the row still does is to
    // bar a step along the section, as the Jacobian below treats the plane as fixed; without it
    // three gap rows would face four unknowns.
    if (m_bFollowIterate) {
        GkVector3d k1 = su1 * sv1, k2 = su2 * sv2;
        if (k1.LengthSquared() < 1e-12)
            GKSOLVE_TRY(m_rSurface1.EvaluateNormal(uv1, 1, 1, k1));
        if (k2.LengthSquared() < 1e-12)
            GKSOLVE_TRY(m_rSurface2.EvaluateNormal(uv2, 1, 1, k2));
        GkVector3d n = k1 * k2;
        if (n.LengthSquared() < 1e-24)
            return 1001;
        GKSOLVE_TRY(n.Unitize());
        GkPlane plane(0.5 * (p1 + p2), n);
        plane.OnStack(m_rSurface1.GetContext());
        GKSOLVE_TRY(plane.Evaluate1stDerivatives(GkVector2d(0.0, 0.0), 1, 1, o, a, b));
    } else {
        if (!m_pPlane) {
            GKSURF_REPORT(1006);
            return 1006;
        }
        GKSOLVE_TRY(m_pPlane->Evaluate1stDerivatives(GkVector2d(0.0, 0.0), 1, 1, o, a, b));
    }
    GkVector3d l = a * b;
    GKSOLVE_TRY(l.Unitize());
    double const d = -l.Dot(o);
    if (su1.LengthSquared() < 1e-24 || sv1.LengthSquared() < 1e-24 || su2.LengthSquared() < 1e-24 ||
        sv2.LengthSquared() < 1e-24)
        return 1001;
    GkVector3d const gap = p1 - p2;
    // Every function is written before any return: a caller that reads the
    // residual of a converged point must not see stale values.
    f[0] = gap.x;
    f[1] = gap.y;
    f[2] = gap.z;
    f[3] = (l.Dot(p1) + d) + (l.Dot(p2) + d);
    // Both conditions are needed: coincident points off the plane are a point of the section, but
    // not the one this step asks for.
    if (gap.LengthSquared() < 1e-24 && gkos_Fabs(f[3]) < 1e-12) {
        converged = 1;
        return 1000;
    }
    if (jacobian) {
        GkMatrix& j = *jacobian;
        // Surface 2 enters the gap with a minus sign, hence -su2 and -sv2; the plane row adds the
        // two distances, so its four entries carry no minus.
        for (unsigned long k = 0; k < 3; ++k) {
            j[k][0] = su1[k];
            j[k][1] = sv1[k];
            j[k][2] = -su2[k];
            j[k][3] = -sv2[k];
        }
        j[3][0] = l.Dot(su1);
        j[3][1] = l.Dot(sv1);
        j[3][2] = l.Dot(su2);
        j[3][3] = l.Dot(sv2);
    }
    return 1000;
}

// Seeks a pair in the plane t.X + m_dPlaneOffset = 0 whose connecting vector is perpendicular to
// the curves in which the surfaces cut that plane. k1 * t and k2 * t are the directions of those
// curves, so f[0] and f[1] vanish at a nearest pair within the plane, while f[2] and f[3] hold the
// two points on it.
long GkSSINormalizeENFO::Evaluate(const GkTA<double>& x, GkTA<double>& f, GkMatrix* jacobian, int& converged)
{
    my_check_sizes(x, f, jacobian, 4);
    converged = 0;
    GkVector3d const& t = m_vDirection;
    GkVector2d const uv1(x[0], x[1]), uv2(x[2], x[3]);
    GkVector3d p1, su1, sv1, suv1, suu1, svv1, p2, su2, sv2, suv2, suu2, svv2;
    GKSOLVE_TRY(m_rSurface1.Evaluate2ndDerivatives(uv1, 1, 1, p1, su1, sv1, suv1, suu1, svv1));
    GKSOLVE_TRY(m_rSurface2.Evaluate2ndDerivatives(uv2, 1, 1, p2, su2, sv2, suv2, suu2, svv2));
    if (su1.LengthSquared() < 1e-24 || sv1.LengthSquared() < 1e-24 || su2.LengthSquared() < 1e-24 ||
        sv2.LengthSquared() < 1e-24)
        return 1001;
    GkVector3d d = p2 - p1;
    if (d.LengthSquared() < 1e-12 * 1000.0 * (p1.GetMaxDimension() + 1.0)) {
        GkVector3d n1, n2;
        GKSOLVE_TRY(m_rSurface1.EvaluateNormal(uv1, 1, 1, n1));
        GKSOLVE_TRY(m_rSurface2.EvaluateNormal(uv2, 1, 1, n2));
        // The average is taken after turning the normals to the same side, as opposed ones would
        // cancel.
        GkVector3d const m = n1.Dot(n2) < 0.0 ? 0.5 * (n1 - n2) : 0.5 * (n1 + n2);
        // For a unit t this is the part of m perpendicular to t, so moving p1 by it leaves f[2] as
        // it was. With t = (0, 0, 1) and m = (1, 0, 0.5), e is (1, 0, 0). The move gives d a
        // usable direction near contact, and its sign follows the side on which d lies.
        GkVector3d const e = (t * m) * t;
        p1 = n1.Dot(d) > 0.0 ? p1 - e : p1 + e;
        d = p2 - p1;
    }
    GkVector3d k1 = su1 * sv1;
    if (k1.LengthSquared() < 1e-24) {
        GKSOLVE_TRY(m_rSurface1.EvaluateNormal(uv1, 1, 1, k1));
        if (k1.LengthSquared() < 1e-24)
            return 1001;
    }
    GKSOLVE_TRY(k1.Unitize());
    GkVector3d k2 = su2 * sv2;
    if (k2.LengthSquared() < 1e-24) {
        GKSOLVE_TRY(m_rSurface2.EvaluateNormal(uv2, 1, 1, k2));
        if (k2.LengthSquared() < 1e-24)
            return 1001;
    }
    GKSOLVE_TRY(k2.Unitize());
    f[0] = (k1 * t).Dot(d);
    f[1] = (k2 * t).Dot(d);
    f[2] = t.Dot(p1) + m_dPlaneOffset;
    f[3] = t.Dot(p2) + m_dPlaneOffset;
    if (jacobian) {
        // ComputeJacobian is given the f just written, so this step has to come after the four
        // equations.
        double copyBuffer[4] = {x[0], x[1], x[2], x[3]};
        GkTA<double> copy(4, copyBuffer, 4);
        GKSOLVE_TRY(ComputeJacobian(copy, f, *jacobian));
    }
    return 1000;
}

// ---- stationary pairs of the distance of two surfaces -----------------------------

long GkSurface::LocalSurfaceSolve(const GkExtent2d& uvBox, const GkSurface& otherSurface,
                                  const GkExtent2d& otherUVBox, GkSolverOperationType operation, double,
                                  const double*, const GkVector3d* direction, const GkVector2d& startUV,
                                  const GkVector2d& otherStartUV, int& found, GkSolution& solution) const
{
    GKSURF_ASSERT(operation == 3 || operation == 4 || operation == 5 || operation == 9);
    found = 0;
    // Operation 9 adds a fifth unknown, the multiple of direction between the points, with a range
    // so wide that it acts as free.
    unsigned long const n = operation == 9 ? 5 : 4;
    GkExtentNd box(n);
    my_fill_box(box, uvBox, otherUVBox);
    if (n == 5)
        box[4] = GkExtent1d(-1e20, 1e20);
    int flagBuffer[5] = {0, 0, 0, 0, 0};
    double startBuffer[5] = {startUV.x, startUV.y, otherStartUV.x, otherStartUV.y, 0.0};
    double answerBuffer[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
    GkTA<int> flags(5, flagBuffer, n);
    GkTA<double> start(5, startBuffer, n);
    GkTA<double> answer(5, answerBuffer, n);
    GkSSNormalizeENFO equations(*this, otherSurface, operation, direction, 1e-24);
    GkLocalSolveNd solver(equations, &box, &flags);
    solver.SetBoundaryHandler(GK_BOUNDARY_HANDLER_HIT_COUNT, 8);
    // A common normal is found within twenty Newton steps where there is
    // one; where the surfaces cross without one (the marching intersector
    // asks near every point of a shallow crossing) the iteration wanders,
    // and the usual hundred steps are spent for nothing. Thirty leave the
    // slowest solves met so far half as many again.
    if (operation == 5)
        solver.SetMaximumItterations(30);
    int solverFound = 0;
    GKSOLVE_TRY(solver.SolveIt(start, 1e-6, solverFound, answer));
    // Status 2 without solverFound is good enough for operations 3 and 4; operations 5 and 9 need
    // solverFound.
    int const accepted =
        operation == 9 ? solverFound : (solverFound || (solver.m_lStatus == 2 && operation != 5));
    if (!accepted)
        return 1000;
    found = 1;
    GkVector3d p1, p2;
    GKSOLVE_TRY(EvaluatePoint(GkVector2d(answer[0], answer[1]), p1));
    GKSOLVE_TRY(otherSurface.EvaluatePoint(GkVector2d(answer[2], answer[3]), p2));
    double delta = (p1 - p2).Length();
    if (operation == 9 && direction && (p2 - p1).Dot(*direction) < 0.0)
        delta = -delta;
    solution.m_lType = GK_ST_SINGLE_VALUE;
    solution.m_sStart.m_dValue = delta;
    for (unsigned long k = 0; k < 4; ++k)
        solution.m_sStart.m_dParameters[k] = answer[k];
    return 1000;
}

// For operations 3, 4 and 5 a root is a pair whose connecting vector h is perpendicular to all
// four partials, that is a common normal. For operation 9 it is a pair with parallel tangent
// planes, joined along the direction.
long GkSSNormalizeENFO::Evaluate(const GkTA<double>& x, GkTA<double>& f, GkMatrix* jacobian, int& converged)
{
    unsigned long const n = m_eOperation == 9 ? 5 : 4;
    my_check_sizes(x, f, jacobian, n);
    converged = 0;
    GkVector2d const uv1(x[0], x[1]), uv2(x[2], x[3]);
    GkVector3d p1, su1, sv1, suv1, suu1, svv1, p2, su2, sv2, suv2, suu2, svv2;
    GKSOLVE_TRY(m_rSurface1.Evaluate2ndDerivatives(uv1, 1, 1, p1, su1, sv1, suv1, suu1, svv1));
    GKSOLVE_TRY(m_rSurface2.Evaluate2ndDerivatives(uv2, 1, 1, p2, su2, sv2, suv2, suu2, svv2));
    if (su1.LengthSquared() < 1e-24 || sv1.LengthSquared() < 1e-24 || su2.LengthSquared() < 1e-24 ||
        sv2.LengthSquared() < 1e-24)
        return 1001;
    if (m_eOperation == 9 && !m_pDirection) {
        GKSURF_REPORT(1006);
        return 1006;
    }
    GkVector3d h = p2 - p1;
    // With h almost zero the four products would nearly vanish at any crossing and say nothing
    // about the normals. Adding the normal of surface 1 on the side of h leaves su1.h and sv1.h as
    // they are, but makes su2.h and sv2.h test whether surface 2 has the same normal. h = (0, 0,
    // 1e-6) with normal (0, 0, 1) becomes (0, 0, 1.000001).
    if (h.LengthSquared() < 1e-12 * 1000.0 * (p1.GetMaxDimension() + 1.0)) {
        GkVector3d normal;
        GKSOLVE_TRY(m_rSurface1.EvaluateNormal(uv1, 1, 1, normal));
        if (m_eOperation == 9)
            normal = *m_pDirection;
        h = normal.Dot(h) > 0.0 ? p2 - (p1 - normal) : p2 - (p1 + normal);
    }
    if (m_eOperation == 9) {
        GkVector3d const& dir = *m_pDirection;
        // m2 is the normal of surface 2, not normalised, and m2u and m2v are its derivatives by
        // the product rule. su1.m2 = 0 and sv1.m2 = 0 together make the tangent planes parallel.
        GkVector3d const m2 = su2 * sv2;
        GkVector3d const m2u = suu2 * sv2 + su2 * suv2;
        GkVector3d const m2v = suv2 * sv2 + su2 * svv2;
        // x[4] counts from p2 towards p1, the opposite of the sign that LocalSurfaceSolve reports:
        // with a unit direction, a reported -3 goes with x[4] = 3.
        GkVector3d const gap = p1 - p2 - x[4] * dir;
        f[0] = su1.Dot(m2);
        f[1] = sv1.Dot(m2);
        f[2] = gap.x;
        f[3] = gap.y;
        f[4] = gap.z;
        if (jacobian) {
            GkMatrix& j = *jacobian;
            j[0][0] = suu1.Dot(m2);
            j[0][1] = suv1.Dot(m2);
            j[0][2] = su1.Dot(m2u);
            j[0][3] = su1.Dot(m2v);
            j[0][4] = 0.0;
            j[1][0] = suv1.Dot(m2);
            j[1][1] = svv1.Dot(m2);
            j[1][2] = sv1.Dot(m2u);
            j[1][3] = sv1.Dot(m2v);
            j[1][4] = 0.0;
            for (unsigned long k = 0; k < 3; ++k) {
                j[k + 2][0] = su1[k];
                j[k + 2][1] = sv1[k];
                j[k + 2][2] = -su2[k];
                j[k + 2][3] = -sv2[k];
                j[k + 2][4] = -dir[k];
            }
        }
        return 1000;
    }
    if (jacobian) {
        GkMatrix& j = *jacobian;
        // h moves by -su1 and -sv1 with the first surface's parameters and by su2 and sv2 with the
        // second's, hence the minus signs in the first two columns. Near contact the lengthened h
        // is used here too, with the added normal taken as constant.
        j[0][0] = suu1.Dot(h) - su1.Dot(su1);
        j[0][1] = suv1.Dot(h) - su1.Dot(sv1);
        j[0][2] = su1.Dot(su2);
        j[0][3] = su1.Dot(sv2);
        j[1][0] = suv1.Dot(h) - su1.Dot(sv1);
        j[1][1] = svv1.Dot(h) - sv1.Dot(sv1);
        j[1][2] = sv1.Dot(su2);
        j[1][3] = sv1.Dot(sv2);
        j[2][0] = -su2.Dot(su1);
        j[2][1] = -su2.Dot(sv1);
        j[2][2] = suu2.Dot(h) + su2.Dot(su2);
        j[2][3] = suv2.Dot(h) + su2.Dot(sv2);
        j[3][0] = -sv2.Dot(su1);
        j[3][1] = -sv2.Dot(sv1);
        j[3][2] = suv2.Dot(h) + su2.Dot(sv2);
        j[3][3] = svv2.Dot(h) + sv2.Dot(sv2);
    }
    f[0] = su1.Dot(h);
    f[1] = sv1.Dot(h);
    f[2] = su2.Dot(h);
    f[3] = sv2.Dot(h);
    return 1000;
}

// ---- three surfaces, and two surfaces on a plane -------------------------------------

long GkSurface::LocalSurfaceSurfaceIntersect(const GkExtent2d& uvBox, const GkSurface& otherSurface,
                                             const GkExtent2d& otherUVBox, const GkSurface& thirdSurface,
                                             const GkExtent2d& thirdUVBox, const GkVector2d& startUV,
                                             const GkVector2d& otherStartUV, const GkVector2d& thirdStartUV,
                                             int& found, GkSolution& solution) const
{
    // Six unknowns, two for each surface, face six equations: the second and third points must
    // both fall on the first.
    found = 0;
    GkExtentNd box(6);
    my_fill_box(box, uvBox, otherUVBox);
    box[4] = GkExtent1d(thirdUVBox.GetMin().x, thirdUVBox.GetMax().x);
    box[5] = GkExtent1d(thirdUVBox.GetMin().y, thirdUVBox.GetMax().y);
    int flagBuffer[6] = {0, 0, 0, 0, 0, 0};
    double startBuffer[6] = {startUV.x, startUV.y, otherStartUV.x, otherStartUV.y, thirdStartUV.x, thirdStartUV.y};
    double answerBuffer[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    GkTA<int> flags(6, flagBuffer, 6);
    GkTA<double> start(6, startBuffer, 6);
    GkTA<double> answer(6, answerBuffer, 6);
    GkSSSIntersectENFO equations(*this, otherSurface, thirdSurface, 1e-24);
    GkLocalSolveNd solver(equations, &box, &flags);
    solver.SetBoundaryHandler(GK_BOUNDARY_HANDLER_HIT_COUNT, 8);
    int solverFound = 0;
    GKSOLVE_TRY(solver.SolveIt(start, 1e-6, solverFound, answer));
    // Unlike in LocalSurfaceSolve, solver status 2 is not accepted here, and there is no tolerance
    // from the caller: the solver's verdict alone sets found.
    if (!solverFound)
        return 1000;
    found = 1;
    GkVector3d p1, p2, p3;
    GKSOLVE_TRY(EvaluatePoint(GkVector2d(answer[0], answer[1]), p1));
    GKSOLVE_TRY(otherSurface.EvaluatePoint(GkVector2d(answer[2], answer[3]), p2));
    GKSOLVE_TRY(thirdSurface.EvaluatePoint(GkVector2d(answer[4], answer[5]), p3));
    double const d12 = (p1 - p2).Length(), d13 = (p1 - p3).Length();
    solution.m_lType = GK_ST_SINGLE_VALUE;
    // The larger of the two gaps to p1 is reported. Gaps of 0.002 and 0.005 give 0.005, while p2
    // and p3 may be up to 0.007 apart.
    solution.m_sStart.m_dValue = d12 > d13 ? d12 : d13;
    for (unsigned long k = 0; k < 6; ++k)
        solution.m_sStart.m_dParameters[k] = answer[k];
    return 1000;
}

// Residuals are P1 - P2 in rows 0 to 2 and P1 - P3 in rows 3 to 5. The matrix is regular where the
// three surface normals are linearly independent, so surfaces that share a whole curve make it
// singular there.
long GkSSSIntersectENFO::Evaluate(const GkTA<double>& x, GkTA<double>& f, GkMatrix* jacobian, int& converged)
{
    my_check_sizes(x, f, jacobian, 6);
    ++m_lEvaluationCount;
    converged = 0;
    GkVector3d p1, su1, sv1, p2, su2, sv2, p3, su3, sv3;
    GKSOLVE_TRY(m_rSurface1.Evaluate1stDerivatives(GkVector2d(x[0], x[1]), 1, 1, p1, su1, sv1));
    GKSOLVE_TRY(m_rSurface2.Evaluate1stDerivatives(GkVector2d(x[2], x[3]), 1, 1, p2, su2, sv2));
    GKSOLVE_TRY(m_rSurface3.Evaluate1stDerivatives(GkVector2d(x[4], x[5]), 1, 1, p3, su3, sv3));
    if (su1.LengthSquared() < 1e-24 || sv1.LengthSquared() < 1e-24 || su2.LengthSquared() < 1e-24 ||
        sv2.LengthSquared() < 1e-24 || su3.LengthSquared() < 1e-24 || sv3.LengthSquared() < 1e-24)
        return 1001;
    GkVector3d const d12 = p1 - p2, d13 = p1 - p3;
    if (jacobian) {
        GkMatrix& j = *jacobian;
        // p1 enters both gaps, so its partials fill columns 0 and 1 of all six rows; surfaces 2
        // and 3 each appear in one gap, with a minus sign and in their own columns.
        for (unsigned long k = 0; k < 3; ++k) {
            j[k][0] = su1[k];
            j[k][1] = sv1[k];
            j[k][2] = -su2[k];
            j[k][3] = -sv2[k];
            j[k + 3][0] = su1[k];
            j[k + 3][1] = sv1[k];
            j[k + 3][4] = -su3[k];
            j[k + 3][5] = -sv3[k];
        }
    }
    f[0] = d12.x;
    f[1] = d12.y;
    f[2] = d12.z;
    f[3] = d13.x;
    f[4] = d13.y;
    f[5] = d13.z;
    return 1000;
}

long GkSurface::LocalPlaneSurfaceIntersect(const GkExtent2d& uvBox, const GkSurface& otherSurface,
                                           const GkExtent2d& otherUVBox, double tolerance, const GkVector2d& startUV,
                                           const GkVector2d& otherStartUV, const GkVector3d& planePoint,
                                           const GkVector3d& planeNormal, int& found, GkSolution& solution) const
{
    found = 0;
    GkExtentNd box(4);
    my_fill_box(box, uvBox, otherUVBox);
    int flagBuffer[4] = {0, 0, 0, 0};
    double startBuffer[4] = {startUV.x, startUV.y, otherStartUV.x, otherStartUV.y};
    double answerBuffer[4] = {0.0, 0.0, 0.0, 0.0};
    GkTA<int> flags(4, flagBuffer, 4);
    GkTA<double> start(4, startBuffer, 4);
    GkTA<double> answer(4, answerBuffer, 4);
    GkVector3d n = planeNormal;
    GKSOLVE_TRY(n.Unitize());
    GkPlane plane(planePoint, n);
    plane.OnStack(GetContext());
    // followIterate is 0, so the plane stays where the caller put it, whereas
    // LocalSurfaceIntersect lets it move when it has no direction. The plane is passed by address
    // and has to outlive the solve.
    GkSSPIntersectENFO equations(*this, otherSurface, 0, &plane, (tolerance / 100.0) * (tolerance / 100.0));
    GkLocalSolveNd solver(equations, &box, &flags);
    solver.SetDesiredAccuracy(1e-24);
    solver.SetBoundaryHandler(GK_BOUNDARY_HANDLER_HIT_COUNT, 3);
    solver.SetMaximumItterations(20);
    int solverFound = 0;
    GKSOLVE_TRY(solver.SolveIt(start, 4.0 * tolerance, solverFound, answer));
    if (!solverFound)
        return 1000;
    GkVector3d p1, p2;
    GKSOLVE_TRY(EvaluatePoint(GkVector2d(answer[0], answer[1]), p1));
    GKSOLVE_TRY(otherSurface.EvaluatePoint(GkVector2d(answer[2], answer[3]), p2));
    double const delta = (p1 - p2).Length();
    // The solver was allowed four times the tolerance, so the real distance is measured and tested
    // again. There is no polish or restart here: a pair that fails leaves found at 0.
    if (delta < tolerance) {
        found = 1;
        solution.m_lType = GK_ST_SINGLE_VALUE;
        solution.m_lNumParameters = 4;
        solution.m_sStart.m_dValue = delta;
        for (unsigned long k = 0; k < 4; ++k)
            solution.m_sStart.m_dParameters[k] = answer[k];
    }
    return 1000;
}
