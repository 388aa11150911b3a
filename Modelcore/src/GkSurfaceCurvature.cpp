// Normals at singular points, curvature, normal sections, the mapping between
// the tangent plane and the parameter plane, and the closest point.

#include "GkSurface.h"

#include "GkAxis2Placement.h"
#include "GkBSplineSurfaceInternal.h"
#include "GkPolynomial.h"
#include "GkSurfaceReport.h"
#include "gkgu_tsect.h"
#include "gkos_math.h"

#include <cmath>

// Turns surface evaluations at a parameter point into local geometry: a normal, principal
// curvatures, the curvature of a normal section, or parameter steps that match moves in space. The
// curvature and drop members fetch the partials, then leave the arithmetic to free functions
// working on those values. The normal section builds on the principal frame, so a change of sign
// or order there reaches its result too. A 3 x 3 array keeps order i in u and j in v at i * 3 + j,
// and slot 8 carries a fallback normal between these functions. Statuses other than 1000 are
// reported and passed up.
long GkSurface::EvaluateNormalApprox(const GkVector2d& uv, int sideU, int sideV, GkVector3d& point,
                                     GkVector3d& normal) const
{
    GkVector3d su, sv;
    long status = Evaluate1stDerivatives(uv, sideU, sideV, point, su, sv);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    double const t = 1e-6 * (1.0 + point.GetMaxDimension());
    GkVector3d n = su * sv;
    // The squared length against t itself: a cross product of length 1e-4 on
    // a unit-sized surface already takes the searching normal.
    if (n.LengthSquared() < t) {
        // EvaluateNormal looks at nearby samples when the cross product vanishes at uv itself. It
        // can still answer 1000 with a zero vector, which is passed on here unchanged, so a caller
        // that divides by the length has to test it.
        status = EvaluateNormal(uv, sideU, sideV, n);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
    } else {
        status = n.Unitize();
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
    }
    normal = n;
    return 1000;
}

// Averages the normals along a row of samples just beside the collapsed edge, since at the edge
// itself the cross product of the partials vanishes. At a point that is not singular the answer is
// 1001 and normal stays untouched.
long GkSurface::EvaluateNormalAtSingularity(const GkVector2d& uv, GkVector3d& normal) const
{
    GkSurfParamType direction = GK_SURF_PARAM_U;
    int const singular = IsSingularity(uv, direction);
    // IsSingularity has three kinds of answer: 0 for a regular point, 1 for a singular one and a
    // failure status otherwise. The direction is set only with 1, so both other cases must leave
    // before it is read.
    if (singular == 0) {
        GKSURF_REPORT(1001);
        return 1001;
    }
    if (singular != 1) {
        // The test itself failed: there is no collapsed direction to walk.
        GKSURF_REPORT(singular);
        return singular;
    }
    GkExtent2d const domain = GetNaturalUVDomain();
    GkVector2d const lo = domain.GetMin();
    GkVector2d const hi = domain.GetMax();
    GkVector3d sum(0.0, 0.0, 0.0);
    for (int i = 0; i < 17; ++i) {
        // The fractions run from 0 to 16/17 and leave out the high end. On a surface closed in
        // this direction both ends are the same place, and including it would count that normal
        // twice.
        double const f = i / 17.0;
        GkVector2d sample;
        // Sv vanishes, so moving in v stays at the same point in space. The row therefore runs
        // over the whole v range, with u moved one hundredth of its range off the edge.
        if (direction == GK_SURF_PARAM_V) {
            double const step = (hi.x - lo.x) / 100.0;
            double u = uv.x + step;
            // At the high end the step turns back into the domain: with u from 0 to 10 and uv.x =
            // 10, 10.1 is too large and 9.9 is used.
            if (u > hi.x)
                u = uv.x - step;
            sample.Set(u, lo.y + f * (hi.y - lo.y));
        } else {
            // The mirrored case: Su vanishes, so the row runs over u at a v just off the collapsed
            // edge.
            double const step = (hi.y - lo.y) / 100.0;
            double v = uv.y + step;
            if (v > hi.y)
                v = uv.y - step;
            sample.Set(lo.x + f * (hi.x - lo.x), v);
        }
        GkVector3d n;
        long const status = EvaluateNormal(sample, 1, 1, n);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
        sum = sum + n;
    }
    // The sum needs no division by 17, because scaling it to unit length removes the count.
    long const status = sum.Unitize();
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    normal = sum;
    return 1000;
}

// Gets the partials up to second order and supplies a normal for the places where Su and Sv do not
// span a plane. The outputs are filled by gksurf_EvaluateGeometric.
long GkSurface::EvaluateGeometric(const GkVector2d& uv, int sideU, int sideV, double& gaussian, double& mean,
                                  double& maxCurvature, double& minCurvature, GkVector3d& firstForm,
                                  GkVector3d& secondForm, GkVector3d& maxDirection, GkVector3d& minDirection) const
{
    GkVector3d d[9];
    for (int i = 0; i < 9; ++i)
        d[i].Set(0.0, 0.0, 0.0);
    long status = Evaluate(uv, 2, 2, sideU, sideV, 1, d);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    // This bound, a cross product shorter than 1e-6, is looser than the 1e-12 length at which
    // gksurf_EvaluateGeometric turns to slot 8. The slot is therefore already filled whenever that
    // function needs it.
    if ((d[1] * d[3]).LengthSquared() < 1e-12) {
        status = EvaluateNormal(uv, sideU, sideV, d[8]);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
    }
    status = gksurf_EvaluateGeometric(d, gaussian, mean, maxCurvature, minCurvature, firstForm, secondForm,
                                      maxDirection, minDirection);
    if (status != 1000)
        GKSURF_REPORT(status);
    return status;
}

// Builds both fundamental forms, takes the curvatures from them and then finds the matching
// directions. k1 is the larger curvature by sign, not by magnitude, and e1 belongs to k1. The
// array d is not const: a vanished Su or Sv is replaced in place, so the caller's copy changes as
// well.
long gksurf_EvaluateGeometric(GkVector3d* d, double& gaussian, double& mean, double& k1, double& k2,
                              GkVector3d& firstForm, GkVector3d& secondForm, GkVector3d& e1, GkVector3d& e2)
{
    // Row u order, column v order of a 3 x 3 array.
    GkVector3d& su = d[3];
    GkVector3d& sv = d[1];
    GkVector3d const& suv = d[4];
    GkVector3d const& suu = d[6];
    GkVector3d const& svv = d[2];
    GkVector3d n = su * sv;
    if (n.LengthSquared() < 1e-24)
        n = d[8];
    if (n.LengthSquared() < 1e-24) {
        GKSURF_REPORT(1001);
        return 1001;
    }
    long status = n.Unitize();
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    // The order of the factors keeps Su, Sv and n right-handed. Since Su x Sv points along n, Sv x
    // n points along Su and n x Su along Sv; swapping factors would reverse the rebuilt partial.
    if (su.LengthSquared() < 1e-24)
        su = sv * n;
    if (sv.LengthSquared() < 1e-24)
        sv = n * su;
    double const E = su.Dot(su);
    double const F = su.Dot(sv);
    double const G = sv.Dot(sv);
    double const L = suu.Dot(n);
    double const M = suv.Dot(n);
    double const N = svv.Dot(n);
    firstForm.Set(E, F, G);
    secondForm.Set(L, M, N);
    // The squared area of the parallelogram of Su and Sv. Both curvatures are divided by it, so
    // the partials must be independent by now, which is why the repair above comes first.
    double const det = E * G - F * F;
    gaussian = (L * N - M * M) / det;
    mean = (E * N - 2.0 * F * M + G * L) / (2.0 * det);
    // The discriminant is the square of half the difference k1 - k2. For a cylinder of radius 2
    // with unit partials, u around it and n outward, L = -0.5 and M = N = 0. That gives gaussian
    // 0, mean -0.25, discriminant 0.0625 and root 0.25, hence k1 = 0 and k2 = -0.5.
    double disc = mean * mean - gaussian;
    // Rounding can push the discriminant slightly below zero where the curvatures agree, and the
    // root would then be undefined. Values under 1e-6 count as zero, so both curvatures become the
    // mean and the umbilic branch is taken.
    if (disc < 1e-6)
        disc = 0.0;
    double const root = gkos_Sqrt(disc);
    k1 = mean + root;
    k2 = mean - root;

    if (gkos_Fabs(k1 - k2) < 1e-6 * (gkos_Fabs(k1) + 1.0 + gkos_Fabs(k2))) {
        // Umbilic: every direction is principal; take Su and its normal part.
        GkVector3d a = su;
        status = a.Unitize();
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
        // The double cross product leaves the part of Sv perpendicular to a: with a = (1, 0, 0)
        // and Sv = (1, 1, 0) it gives (0, 1, 0). The pair is thus orthogonal even where the
        // parameter lines are not.
        GkVector3d b = (a * sv) * a;
        status = b.Unitize();
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
        e1 = a;
        e2 = b;
        return 1000;
    }

    // With lambda = dv/du, principal directions satisfy (F N - G M) lambda^2 + (E N - G L) lambda
    // + (E M - F L) = 0. The array holds the constant term first.
    double coefficients[3] = {E * M - F * L, E * N - G * L, F * N - G * M};
    double roots[2] = {0.0, 0.0};
    unsigned long count = 0;
    status = GkPolynomial::SolveQuadricEqn(coefficients, 1e-12, count, roots);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    double lambda = 0.0;
    if (count > 0) {
        // One root is enough, because principal directions are perpendicular and the second
        // follows from the cross product with n.
        lambda = roots[0];
        e1 = su + sv * lambda;
        if (e1.LengthSquared() < 1e-24)
            e1 = su;
    } else {
        // No real root: the directions stay those of the u line, paired as if
        // the root were 0.
        e1 = su;
    }
    e2 = n * e1;

    // Normal curvatures along the parameter lines decide which principal
    // curvature belongs to e1.
    double const lu = su.Length();
    double const lv = sv.Length();
    // The cross product reduces to |L| / E along u and |N| / G along v, which has lost the sign.
    // The two tests below restore it from the side of n to which the second partial points.
    double ku = (su * (n * n.Dot(suu))).Length() / (lu * lu * lu);
    double kv = (sv * (n * n.Dot(svv))).Length() / (lv * lv * lv);
    if (suu.Dot(n) < -1e-12)
        ku = -ku;
    if (svv.Dot(n) < -1e-12)
        kv = -kv;
    int swap = 0;
    // A lambda below 1 in magnitude means e1 leans to the u line, above 1 to the v line, so e1 is
    // compared with ku or kv accordingly. Around exactly 1 neither line is nearer and the order
    // stays.
    double const al = gkos_Fabs(lambda);
    // The pairing with the smaller total mismatch wins. In the cylinder example ku = -0.5, kv = 0
    // and lambda = 0: keeping the order costs 1 and swapping costs 0, so e1 becomes the axis
    // direction with k1 = 0.
    if (al < 0.999999999999)
        swap = gkos_Fabs(k1 - ku) + gkos_Fabs(k2 - kv) > gkos_Fabs(k2 - ku) + gkos_Fabs(k1 - kv);
    else if (al > 1.000000000001)
        swap = gkos_Fabs(k1 - kv) + gkos_Fabs(k2 - ku) > gkos_Fabs(k2 - kv) + gkos_Fabs(k1 - ku);
    if (swap)
        e1.Swap(e2);
    if (e1.LengthSquared() > 1e-24) {
        status = e1.Unitize();
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
    }
    if (e2.LengthSquared() > 1e-24) {
        status = e2.Unitize();
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
    }
    // A swap reverses the handedness of the pair. Negating e2 restores e1 x e2 along n, and the
    // curvature is the same for a direction and its opposite.
    if ((e1 * e2).Dot(n) < 0.0)
        e2 = -e2;
    return 1000;
}

// Returns the unit normal beside the section data. The normal is written before the curvature
// step, so it is already set when that step fails.
long GkSurface::EvaluateNormalSection(const GkVector2d& uv, int sideU, int sideV, const GkVector3d& direction,
                                      GkVector3d& sectionDirection, double& curvature, GkVector3d& normal) const
{
    GkVector3d d[9];
    for (int i = 0; i < 9; ++i)
        d[i].Set(0.0, 0.0, 0.0);
    long status = Evaluate(uv, 2, 2, sideU, sideV, 1, d);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    GkVector3d n = d[3] * d[1];
    if (n.LengthSquared() < 1e-24) {
        status = EvaluateNormal(uv, sideU, sideV, n);
    } else {
        status = n.Unitize();
    }
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    normal = n;
    // Slot 8 gets the normal in every case, so the curvature functions have one to fall back on if
    // the cross product vanishes.
    d[8] = n;
    status = gksurf_EvaluateNormalSection(d, direction, sectionDirection, curvature);
    if (status != 1000)
        GKSURF_REPORT(status);
    return status;
}

// Projects w into the tangent plane and applies Euler's formula to the principal curvatures. Both
// outputs are cleared first, so a failure leaves zeros.
long gksurf_EvaluateNormalSection(GkVector3d* d, const GkVector3d& w, GkVector3d& s, double& kappa)
{
    kappa = 0.0;
    s.Set(0.0, 0.0, 0.0);
    double K, H, k1, k2;
    GkVector3d I, II, e1, e2;
    long status = gksurf_EvaluateGeometric(d, K, H, k1, k2, I, II, e1, e2);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    if (e1.LengthSquared() > 1e-24 && e1.Unitize() != 1000) {
        GKSURF_REPORT(1007);
        return 1007;
    }
    if (e2.LengthSquared() > 1e-24 && e2.Unitize() != 1000) {
        GKSURF_REPORT(1007);
        return 1007;
    }
    // If w is zero or parallel to the normal, nothing remains in the tangent plane. The answer is
    // then 1000 with a zero direction and zero curvature, and the caller tells this case by the
    // zero direction.
    GkVector3d p = e1 * e1.Dot(w) + e2 * e2.Dot(w);
    if (p.LengthSquared() < 1e-24)
        return 1000;
    status = p.Unitize();
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    double theta = 0.0;
    status = p.AngleBetween(e1, theta);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    s = p;
    double const c = std::cos(theta);
    double const sn = std::sin(theta);
    // The squares make the sign of the angle irrelevant. With k1 = 0, k2 = -0.5 and 45 degrees the
    // curvature is 0.5 * 0 + 0.5 * -0.5 = -0.25.
    kappa = k1 * c * c + k2 * sn * sn;
    return 1000;
}

long GkSurface::DropVectors(const GkVector2d& uv, int sideU, int sideV, unsigned long count,
                            const GkVector3d* vectors, GkVector2d* increments) const
{
    GkVector3d p, su, sv;
    long status = Evaluate1stDerivatives(uv, sideU, sideV, p, su, sv);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    status = gksurf_DropVectors(su, sv, count, vectors, increments);
    if (status != 1000)
        GKSURF_REPORT(status);
    return status;
}

// Writes each vector's tangent part as s * Su + r * Sv and stores (s, r). The part along the
// normal is lost. A failure inside the loop leaves the increments before it written.
long gksurf_DropVectors(const GkVector3d& su, const GkVector3d& sv, unsigned long count, const GkVector3d* vectors,
                        GkVector2d* increments)
{
    // With a vanished partial no parameter move can be derived, so every increment is zero and the
    // call still succeeds.
    if (su.LengthSquared() < 1e-24 || sv.LengthSquared() < 1e-24) {
        for (unsigned long i = 0; i < count; ++i)
            increments[i].Set(0.0, 0.0);
        return 1000;
    }
    GkVector3d a = su;
    GkVector3d b = sv;
    if (a.LengthSquared() < 1e-12)
        a.Unitize();
    if (b.LengthSquared() < 1e-12)
        b.Unitize();
    GkVector3d n = a * b;
    if (n.LengthSquared() < 1e-24) {
        GKSURF_REPORT(1001);
        return 1001;
    }
    GkAxis2Placement placement;
    long status = placement.SetSTEPCanonical(GkVector3d(0.0, 0.0, 0.0), n, a);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    status = n.Unitize();
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    GkVector2d const a2 = gkgu_PlaneDropPoint(placement, a);
    GkVector2d const b2 = gkgu_PlaneDropPoint(placement, b);
    // The plane's x axis runs along a, so b2.x is the share of b along a. When it is negligible,
    // two independent projections replace the linear system.
    int const orthogonal = gkos_Fabs(b2.x) < 1e-12 * (b.Length() + 1.0);
    for (unsigned long i = 0; i < count; ++i) {
        GkVector3d const& w = vectors[i];
        if (w.LengthSquared() < 1e-24) {
            increments[i].Set(0.0, 0.0);
            continue;
        }
        if (orthogonal) {
            GkVector3d const wp = w - n * n.Dot(w);
            // For a = (2, 0, 0), b = (0, 4, 0) and w = (1, 1, 5) the tangent part is (1, 1, 0),
            // giving 2/4 = 0.5 and 4/16 = 0.25.
            increments[i].Set(wp.Dot(a) / a.LengthSquared(), wp.Dot(b) / b.LengthSquared());
            continue;
        }
        GkVector2d const w2 = gkgu_PlaneDropPoint(placement, w);
        // Each row holds one plane coordinate of a, b and w as an augmented equation. With a = (1,
        // 0), b = (1, 1) and w = (3, 2) the rows say s + r = 3 and r = 2, so s = 1.
        GkVector3d const row1(a2.x, b2.x, w2.x);
        GkVector3d const row2(a2.y, b2.y, w2.y);
        GkVector2d solved(0.0, 0.0);
        status = row1.SolveTwoLinearEquations(row2, solved);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
        increments[i] = solved;
    }
    return 1000;
}

long GkSurface::DropPointsToTangentPlane(const GkVector2d& uv, int sideU, int sideV, unsigned long count,
                                         const GkVector3d* points, GkVector2d* uvPoints) const
{
    GkVector3d p, su, sv;
    long const status = Evaluate1stDerivatives(uv, sideU, sideV, p, su, sv);
    return gksurf_DropFromFirstPartials(*this, uv, sideU, sideV, count, points, uvPoints, status, p, su, sv);
}

// Takes the status of an evaluation already made, so a caller holding the partials need not
// evaluate again. Results are uv plus a first-order step and are not clipped to the domain. uv is
// read in every pass, so it must not refer to an element of uvPoints.
long gksurf_DropFromFirstPartials(const GkSurface& surface, const GkVector2d& uv, int sideU, int sideV,
                                  unsigned long count, const GkVector3d* points, GkVector2d* uvPoints, long status,
                                  const GkVector3d& p, const GkVector3d& su, const GkVector3d& sv)
{
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    if (su.LengthSquared() < 1e-24 || sv.LengthSquared() < 1e-24) {
        for (unsigned long i = 0; i < count; ++i)
            uvPoints[i] = uv;
        return 1000;
    }
    GkVector3d uHat = su;
    GkVector3d vHat = sv;
    status = uHat.Unitize();
    if (status == 1000)
        status = vHat.Unitize();
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    GkVector3d n = uHat * vHat;
    if (n.LengthSquared() < 1e-24) {
        status = surface.EvaluateNormal(uv, sideU, sideV, n);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
    }
    status = n.Unitize();
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    GkVector3d const origin(0.0, 0.0, 0.0);
    // nv is perpendicular to Sv and nu to Su. A plane with normal nv therefore contains the v
    // direction, and cutting the Su line with it gives the u step alone.
    GkVector3d const nv = n * vHat;
    GkVector3d const nu = n * uHat;
    for (unsigned long i = 0; i < count; ++i) {
        GkVector3d const q = points[i] - p;
        GkVector3d const w = q - n * n.Dot(q);
        // A point whose plane intersections fail (partials nearly parallel)
        // keeps the start point: no first-order move can be trusted there.
        uvPoints[i] = uv;
        if (w.LengthSquared() < 1e-24)
            continue;
        double s = 0.0;
        double r = 0.0;
        // The lines use Su and Sv at full length, not the unit copies, so s and r come out in
        // parameter units. An offset of (1, 1, 0) with Su = (2, 0, 0) and Sv = (0, 4, 0) moves uv
        // by (0.5, 0.25).
        if (gkgu_LinePlaneIntersect(origin, su, w, nv, s) == 1000 &&
            gkgu_LinePlaneIntersect(origin, sv, w, nu, r) == 1000)
            uvPoints[i].Set(uv.x + s, uv.y + r);
    }
    return 1000;
}

// Success does not mean a point was found: with no solution the status is still 1000, found is 0,
// distance is 1e20 and uv is untouched. Test found before using uv.
long GkSurface::ClosestPoint(const GkVector3d& point, int& found, double& distance, GkVector2d& uv) const
{
    found = 0;
    distance = 1e20;
    GkSolution room[4];
    GkSolutionArray solutions(4, room);
    long const status = GlobalPointSolve(GetNaturalUVDomain(), 3, point, 1e-6, nullptr, 0, solutions);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    if (solutions.GetSize() > 0) {
        GkSolution const& s = solutions[0];
        found = 1;
        distance = s.m_sStart.m_dValue;
        uv.Set(s.m_sStart.m_dParameters[0], s.m_sStart.m_dParameters[1]);
    }
    return 1000;
}

// Classifies b and c by the sign of their dot products with a: 0 when both are on, 3 when just one
// is, 1 for the same side and 2 for opposite sides. With a = (0, 0, 1), b = (1, 0, 2) and c = (0,
// 1, -3) the products are 2 and -3, so the result is 2.
long gksurf_ComputeSurfacePointType(const GkVector3d& a, const GkVector3d& b, const GkVector3d& c,
                                    GkSurfaceSideType* sideB, GkSurfaceSideType* sideC)
{
    double const e = 9.999999999999999e-6 * (a.Length() + 1.0 + b.Length() + c.Length());
    double const ab = a.Dot(b);
    double const ac = a.Dot(c);
    auto code = [e](double dot) -> long {
        if (gkos_Fabs(dot) < e)
            return GK_SURFACE_SIDE_ON;
        if (dot >= e)
            return GK_SURFACE_SIDE_POSITIVE;
        if (dot <= -e)
            return GK_SURFACE_SIDE_NEGATIVE;
        // Reached only when a comparison involves NaN. The caller then gets 2, the same value as
        // for opposite sides, and only the report tells them apart.
        return -1;
    };
    long const cb = code(ab);
    long const cc = code(ac);
    if (sideB)
        *sideB = cb;
    if (sideC)
        *sideC = cc;
    if (cb < 0 || cc < 0) {
        GKSURF_REPORT(1001);
        return 2;
    }
    // These tests rely on the on-surface code being 0 and on both side codes being positive.
    if (cb == 0 && cc == 0)
        return 0;
    if (cb == 0 || cc == 0)
        return 3;
    return cb == cc ? 1 : 2;
}
