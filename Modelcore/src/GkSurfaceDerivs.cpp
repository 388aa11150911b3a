// Surface derivatives with repair of degenerate partials, the unit normal, the
// singular-point test, directional derivatives, the inward vector, curve
// frames and the STEP evaluation forwards of the base class.

#include "GkSurface.h"

#include "GkBSplineSurfaceInternal.h"
#include "GkCurve.h"
#include "GkSurfaceReport.h"
#include "gkos_math.h"

namespace {

// The point 1e-8 of the domain's extent inside from uv in the chosen
// coordinates: up at the low end, down anywhere else.
double my_shift(double value, double low, double high)
{
    // The step scales with the range, but the test for the low end is an absolute 1e-8. On a range
    // from 0 to 4, 0 moves to 4e-8 and 4 moves to 3.99999996.
    double const step = 1e-8 * (high - low);
    return gkos_Fabs(low - value) < 1e-8 ? value + step : value - step;
}

} // namespace

// Evaluates to first order and leaves the repair of short partials to
// gksurf_FirstPartialsFromEvaluation. The last slot, the mixed partial, is cleared beforehand and
// not used.
long GkSurface::Evaluate1stDerivatives(const GkVector2d& uv, int sideU, int sideV, GkVector3d& point, GkVector3d& su,
                                       GkVector3d& sv) const
{
    GkVector3d d[4];
    d[3].Set(0.0, 0.0, 0.0);
    long const status = Evaluate(uv, 1, 1, sideU, sideV, 1, d);
    return gksurf_FirstPartialsFromEvaluation(*this, uv, sideU, sideV, status, d, point, su, sv);
}

// Repairs in two stages: a partial shorter than 1e-6 is taken again slightly inside the domain,
// and one still shorter than 1e-12 is built from the other partial and the normal. The point
// always stays the one at uv.
long gksurf_FirstPartialsFromEvaluation(const GkSurface& surface, const GkVector2d& uv, int sideU, int sideV,
                                        long status, const GkVector3d* d, GkVector3d& point, GkVector3d& su,
                                        GkVector3d& sv)
{
    if (status != 1000) {
        // Without a first evaluation there is nothing to repair from.
        GKSURF_REPORT(status);
        return status;
    }
    point = d[0];
    // In this 2 x 2 layout Su is slot 2, while in the 3 x 3 arrays of the second-order functions
    // it is slot 3. Sv is slot 1 in both.
    su = d[2];
    sv = d[1];
    // Partials long enough need no repair, and the checks below, all on
    // them, pass: the lengths are taken once (the outputs may share storage,
    // hence read back from them).
    if (!(su.LengthSquared() < 1e-12) && !(sv.LengthSquared() < 1e-12))
        return 1000;
    if (su.LengthSquared() < 1e-12 || sv.LengthSquared() < 1e-12) {
        GkExtent2d const domain = surface.GetNaturalUVDomain();
        GkVector2d const shifted(my_shift(uv.x, domain.GetMin().x, domain.GetMax().x),
                                 my_shift(uv.y, domain.GetMin().y, domain.GetMax().y));
        // Only the short partial is replaced, the other keeps its value at uv. At the pole of a
        // unit sphere with a v range of pi, the step is about 3e-8 and Su gets about that length.
        // That is short, but it has a usable direction and passes the 1e-24 test below.
        if (su.LengthSquared() < 1e-12) {
            GkVector3d e[4];
            status = surface.Evaluate(shifted, 1, 1, sideU, sideV, 1, e);
            if (status != 1000) {
                GKSURF_REPORT(status);
                return status;
            }
            su = e[2];
        }
        if (sv.LengthSquared() < 1e-12) {
            GkVector3d e[4];
            status = surface.Evaluate(shifted, 1, 1, sideU, sideV, 1, e);
            if (status != 1000) {
                GKSURF_REPORT(status);
                return status;
            }
            sv = e[1];
        }
    }
    if (su.LengthSquared() < 1e-24) {
        GkVector3d n;
        status = surface.EvaluateNormal(uv, 1, 1, n);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
        // With a unit normal the rebuilt partial gets the length of Sv and the direction that
        // keeps Su x Sv along n. If EvaluateNormal found only a zero vector, the product is zero
        // as well and the function still returns 1000.
        su = sv * n;
    }
    if (sv.LengthSquared() < 1e-24) {
        GkVector3d n;
        status = surface.EvaluateNormal(uv, 1, 1, n);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
        sv = n * su;
    }
    return 1000;
}

// Second-order counterpart of the first-order repair, with two differences: only partials shorter
// than 1e-12 are touched, and a partial that stays zero ends in 1001.
long GkSurface::Evaluate2ndDerivatives(const GkVector2d& uv, int sideU, int sideV, GkVector3d& point, GkVector3d& su,
                                       GkVector3d& sv, GkVector3d& suv, GkVector3d& suu, GkVector3d& svv) const
{
    GkVector3d d[9];
    for (int i = 0; i < 9; ++i)
        d[i].Set(0.0, 0.0, 0.0);
    long status = Evaluate(uv, 2, 2, sideU, sideV, 1, d);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    point = d[0];
    su = d[3];
    sv = d[1];
    suv = d[4];
    suu = d[6];
    svv = d[2];
    GkExtent2d domain;
    // The domain is needed only for the shifted evaluations, so regular points avoid the call.
    if (su.LengthSquared() < 1e-24 || sv.LengthSquared() < 1e-24)
        domain = GetNaturalUVDomain();
    if (su.LengthSquared() < 1e-24) {
        // Su vanishes along a collapsed v edge: step across it in v only.
        GkVector2d const shifted(uv.x, my_shift(uv.y, domain.GetMin().y, domain.GetMax().y));
        status = Evaluate(shifted, 2, 2, sideU, sideV, 1, d);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
        // The second partials that involve u are replaced together with Su, so that they belong to
        // the same shifted point. Svv keeps its value from uv.
        su = d[3];
        suv = d[4];
        suu = d[6];
    }
    if (sv.LengthSquared() < 1e-24) {
        // Sv vanishes along a collapsed u edge, so here u is stepped and v is kept.
        GkVector2d const shifted(my_shift(uv.x, domain.GetMin().x, domain.GetMax().x), uv.y);
        status = Evaluate(shifted, 2, 2, sideU, sideV, 1, d);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
        sv = d[1];
        suv = d[4];
        svv = d[2];
    }
    if (su.LengthSquared() < 1e-24) {
        GkVector3d n;
        status = EvaluateNormal(uv, 1, 1, n);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
        su = sv * n;
        // EvaluateNormal may answer 1000 with a zero vector, and the product is then zero too.
        // This test turns that into an error, so on success neither partial is zero.
        if (su.LengthSquared() < 1e-24) {
            GKSURF_REPORT(1001);
            return 1001;
        }
    }
    if (sv.LengthSquared() < 1e-24) {
        GkVector3d n;
        status = EvaluateNormal(uv, 1, 1, n);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
        sv = n * su;
        if (sv.LengthSquared() < 1e-24) {
            GKSURF_REPORT(1001);
            return 1001;
        }
    }
    return 1000;
}

// Returns a unit normal or, where none can be found nearby, a zero vector, in both cases with
// status 1000.
long GkSurface::EvaluateNormal(const GkVector2d& uv, int sideU, int sideV, GkVector3d& normal) const
{
    GkVector3d d[4];
    d[3].Set(0.0, 0.0, 0.0);
    long const status = Evaluate(uv, 1, 1, sideU, sideV, 1, d);
    return gksurf_NormalFromFirstPartials(*this, uv, sideU, sideV, status, d, normal);
}

long gksurf_NormalFromFirstPartials(const GkSurface& surface, const GkVector2d& uv, int sideU, int sideV, long status,
                                    const GkVector3d* d, GkVector3d& normal)
{
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    // The bound grows with the size of the point's coordinates: for a largest one of 9 it is
    // 1e-11, compared as 1e-22 with the squared length.
    double const tol = 1e-12 * (1.0 + d[0].GetMaxDimension());
    double const tolSq = tol * tol;
    GkVector3d n = d[2] * d[1];
    if (n.LengthSquared() > tolSq) {
        status = n.Unitize();
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
        normal = n;
        return 1000;
    }
    // The cross product vanishes here (a pole or an apex): take the normal of
    // the nearest sample where it does not, first on the flags' side.
    for (double r = 1e-8; r < 0.1; r *= 10.0) {
        // Each sample moves both coordinates, so it leaves a collapsed edge whether that edge runs
        // in u or in v.
        GkVector2d const samples[5] = {GkVector2d(sideU ? uv.x + r : uv.x - r, sideV ? uv.y + r : uv.y - r),
                                       GkVector2d(uv.x + r, uv.y + r), GkVector2d(uv.x - r, uv.y - r),
                                       GkVector2d(uv.x - r, uv.y + r), GkVector2d(uv.x + r, uv.y - r)};
        for (int k = 0; k < 5; ++k) {
            GkVector3d e[4];
            e[3].Set(0.0, 0.0, 0.0);
            // Samples may lie outside the domain, as they are not clipped. One that cannot be
            // evaluated is skipped and does not end the search.
            if (surface.Evaluate(samples[k], 1, 1, sideU, sideV, 1, e) != 1000)
                continue;
            n = e[2] * e[1];
            if (n.LengthSquared() > tolSq) {
                status = n.Unitize();
                if (status != 1000) {
                    GKSURF_REPORT(status);
                    return status;
                }
                normal = n;
                return 1000;
            }
        }
    }
    // No sample gave a usable cross product. The zero vector is the only sign of this, so callers
    // that need a direction must check its length.
    normal.Set(0.0, 0.0, 0.0);
    return 1000;
}

// Returns 1 and names the parameter whose partial vanishes, 0 at a regular point, or the failing
// status. The direction is written only with 1. When both partials vanish, u is named because it
// is tested first.
int GkSurface::IsSingularity(const GkVector2d& uv, GkSurfParamType& direction) const
{
    GkVector3d d[4];
    d[3].Set(0.0, 0.0, 0.0);
    // The plain evaluation is essential here: Evaluate1stDerivatives would replace the vanished
    // partial and hide the singularity.
    long const status = EvaluateSimple(uv, 1, 1, 1, 1, 1, d);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return (int)status;
    }
    GkVector2d const size = GetNaturalUVDomain().GetSize();
    GkVector3d const& su = d[2];
    GkVector3d const& sv = d[1];
    if (su.LengthSquared() < 1e-6) {
        // Length times range estimates how far the point would travel across the domain, which
        // makes the two parameters comparable whatever their scale.
        double const a = su.Length() * size.x;
        double const b = sv.Length() * size.y;
        // On a unit domain with |Sv| = 1, |Su| = 1e-8 gives 1e-8 < 1e-6 and is singular, while
        // |Su| = 1e-4 is not. The fixed 1e-10 covers the case where the other partial vanishes
        // too.
        if (a < 1e-6 * b || a < 1e-10) {
            direction = GK_SURF_PARAM_U;
            return 1;
        }
    }
    if (sv.LengthSquared() < 1e-6) {
        double const c = sv.Length() * size.y;
        double const e = su.Length() * size.x;
        if (c < 1e-6 * e || c < 1e-10) {
            direction = GK_SURF_PARAM_V;
            return 1;
        }
    }
    return 0;
}

// Differentiates the image of the straight parameter line through uv along direction. The
// direction is not scaled to unit length, so its size enters the results to the second, third and
// fourth power. third and fourth may be null.
long GkSurface::ComputeHigherOrderDerivs(const GkVector2d& uv, const GkVector2d& direction, GkVector3d& second,
                                         GkVector3d* third, GkVector3d* fourth) const
{
    GkVector3d const zero(0.0, 0.0, 0.0);
    if (third)
        *third = zero;
    if (fourth)
        *fourth = zero;
    GkVector3d p, su, sv, suv, suu, svv;
    long status = Evaluate2ndDerivatives(uv, 1, 1, p, su, sv, suv, suu, svv);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    // Along an axis the derivatives of the iso curve are exact. The signed
    // component scales them: the odd orders change sign with the direction.
    int const alongV = gkos_Fabs(direction.x) < 1e-12;
    int const alongU = !alongV && gkos_Fabs(direction.y) < 1e-12;
    if (alongV || alongU) {
        double const s = alongV ? direction.y : direction.x;
        // With direction (0, -2) the factor is 4 here, -8 for the third order and 16 for the
        // fourth.
        second = (alongV ? svv : suu) * (s * s);
        if (third || fourth) {
            GkVector3d e[25];
            for (int i = 0; i < 25; ++i)
                e[i] = zero;
            status = Evaluate(uv, 4, 4, 1, 1, 1, e);
            if (status != 1000) {
                GKSURF_REPORT(status);
                return status;
            }
            // Entry i * 5 + j: order i in u, j in v.
            if (third)
                *third = (alongV ? e[3] : e[15]) * (s * s * s);
            if (fourth)
                *fourth = (alongV ? e[4] : e[20]) * (s * s * s * s);
        }
        return 1000;
    }

    GkExtent2d const domain = GetNaturalUVDomain();
    double const m = suu.Length() > svv.Length() ? suu.Length() : svv.Length();
    double h = 9.999999999999999e-10;
    // The first derivative along the line at uv. The second comes from how this vector changes
    // over a step h, so both ends must use the same unscaled direction.
    GkVector3d const d0 = su * direction.x + sv * direction.y;
    for (int pass = 0; pass < 2; ++pass) {
        GkVector2d uv1 = uv + direction * h;
        // A step that leaves the domain is turned round. Dividing by the signed h below keeps the
        // sign of the quotient right for a backward step.
        if (!domain.ContainsPoint2d(uv1, 1e-12)) {
            h = -h;
            uv1 = uv + direction * h;
        }
        GkVector3d p1, su1, sv1;
        status = Evaluate1stDerivatives(uv1, 1, 1, p1, su1, sv1);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
        GkVector3d const d1 = su1 * direction.x + sv1 * direction.y;
        second = (d1 - d0) / h;
        double const len = second.Length();
        // A quotient that is almost zero, or ten times larger than the longer of Suu and Svv, is
        // not accepted, and the second pass tries the opposite side. If that side lies outside the
        // domain, the step turns back to the first one.
        if (len <= 1e-12 || len >= 10.0 * m) {
            h = -h;
            continue;
        }
        if (third || fourth) {
            // The chain rule over the partials up to order four: C^(n) is the
            // sum over k of binom(n, k) a^k b^(n-k) times the partial of order
            // k in u and n - k in v.
            GkVector3d e[25];
            for (int i = 0; i < 25; ++i)
                e[i] = zero;
            status = Evaluate(uv, 4, 4, 1, 1, 1, e);
            if (status != 1000) {
                GKSURF_REPORT(status);
                return status;
            }
            double const a = direction.x;
            double const b = direction.y;
            // For direction (1, 2) the weights are 1, 6, 12 and 8, on the entries of order (3,0),
            // (2,1), (1,2) and (0,3).
            if (third)
                *third = e[15] * (a * a * a) + e[11] * (3.0 * a * a * b) + e[7] * (3.0 * a * b * b) +
                         e[3] * (b * b * b);
            if (fourth)
                *fourth = e[20] * (a * a * a * a) + e[16] * (4.0 * a * a * a * b) + e[12] * (6.0 * a * a * b * b) +
                          e[8] * (4.0 * a * b * b * b) + e[4] * (b * b * b * b);
        }
        return 1000;
    }
    // Both passes were turned down: second holds the last quotient, while third and fourth keep
    // the zeros set at the start.
    return 1000;
}

// Adds the two parameter directions after pointing each one towards the middle of its range. The
// result is a unit vector in the tangent plane and is written only on success.
long GkSurface::ComputeInwardVector(const GkVector2d& uv, GkVector3d& vector) const
{
    GkVector3d p, su, sv;
    long status = Evaluate1stDerivatives(uv, 1, 1, p, su, sv);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    GkExtent2d const domain = GetNaturalUVDomain();
    // In the upper half the partial points away from the middle and is reversed. On a unit domain,
    // uv = (0.9, 0.2) gives -Su + Sv; exactly at the middle nothing is reversed.
    if (uv.x > (domain.GetMin().x + domain.GetMax().x) / 2.0)
        su = -su;
    if (uv.y > (domain.GetMin().y + domain.GetMax().y) / 2.0)
        sv = -sv;
    // Both are scaled to unit length before the sum, otherwise the parameter with the longer
    // partial would dominate the direction.
    status = su.Unitize();
    if (status == 1000)
        status = sv.Unitize();
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    GkVector3d v = su + sv;
    status = v.Unitize();
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    vector = v;
    return 1000;
}

// Maps the parameter curve's point and derivative through the surface. The point is written as
// soon as the partials are known, tangent and binormal only at the end.
long GkSurface::ComputeLocalCurveFrame(double t, const GkCurve& uvCurve, GkOrTy orientation, GkVector3d& point,
                                       GkVector3d& tangent, GkVector3d& binormal) const
{
    GkVector3d c[2];
    long status = uvCurve.Evaluate(t, 1, 1, c);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    GkVector2d const uv(c[0].x, c[0].y);
    double const du = c[1].x;
    double const dv = c[1].y;
    GkVector3d su, sv;
    status = Evaluate1stDerivatives(uv, 1, 1, point, su, sv);
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    GkVector3d tng;
    // The chain rule gives the tangent in space. Where the parameter curve has no speed there is
    // nothing to map, so a parameter line's direction stands in for it.
    if (c[1].LengthSquared() > 1e-24)
        tng = su * du + sv * dv;
    else
        tng = su.LengthSquared() < 1e-24 ? sv : su;
    if (tng.LengthSquared() < 1e-24) {
        GKSURF_REPORT(1001);
        return 1001;
    }
    status = tng.Unitize();
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    GkVector3d n = su * sv;
    if (n.LengthSquared() < 1e-24) {
        status = EvaluateNormal(uv, 1, 1, n);
        if (status != 1000) {
            GKSURF_REPORT(status);
            return status;
        }
    }
    // Only the normal is reversed, so the tangent keeps the curve's direction while the binormal
    // changes sides.
    if (orientation == 2)
        n = -n;
    // With Su = (1, 0, 0), Sv = (0, 1, 0) and a curve along u, the normal is (0, 0, 1) and the
    // binormal (0, 1, 0). Orientation 2 gives (0, -1, 0).
    GkVector3d b = n * tng;
    status = b.Unitize();
    if (status != 1000) {
        GKSURF_REPORT(status);
        return status;
    }
    tangent = tng;
    binormal = b;
    return 1000;
}

// The chain rule for a curve on the surface, where d1 and d2 are the first and second derivatives
// of its parameter curve and their z is ignored. For d1 = (1, 2) the weights of Suu, Suv and Svv
// are 1, 4 and 4. The last two terms vanish when the parameter curve has no second derivative.
GkVector3d gksurf_LiftSecondDerivative(const GkVector3d& d1, const GkVector3d& d2, const GkVector3d& su,
                                       const GkVector3d& sv, const GkVector3d& suv, const GkVector3d& suu,
                                       const GkVector3d& svv)
{
    return suu * (d1.x * d1.x) + suv * (2.0 * d1.x * d1.y) + svv * (d1.y * d1.y) + su * d2.x + sv * d2.y;
}

// Gives the partials as evaluated, without repair, which the singular-point test depends on.
long GkSurface::EvaluateSimple(const GkVector2d& uv, unsigned long uOrder, unsigned long vOrder, int sideU, int sideV,
                               int triangular, GkVector3d* derivs) const
{
    long const status = Evaluate(uv, uOrder, vOrder, sideU, sideV, triangular, derivs);
    if (status != 1000)
        GKSURF_REPORT(status);
    return status;
}

// Despite its name it runs the full first-order path, including the repair of short partials, and
// gives the same result.
long GkSurface::EvaluateApprox1stDerivatives(const GkVector2d& uv, int sideU, int sideV, GkVector3d& point,
                                             GkVector3d& su, GkVector3d& sv) const
{
    long const status = Evaluate1stDerivatives(uv, sideU, sideV, point, su, sv);
    if (status != 1000)
        GKSURF_REPORT(status);
    return status;
}

// The parameters and the order of the array are the same as for Evaluate; nothing is rescaled.
long GkSurface::EvaluateSTEP(const GkVector2d& uv, unsigned long uOrder, unsigned long vOrder, int sideU, int sideV,
                             int triangular, GkVector3d* derivs) const
{
    long const status = Evaluate(uv, uOrder, vOrder, sideU, sideV, triangular, derivs);
    if (status != 1000)
        GKSURF_REPORT(status);
    return status;
}

// Uses stepUV directly as the surface's own parameters.
long GkSurface::EvaluateSTEPPoint(const GkVector2d& stepUV, GkVector3d& point) const
{
    long const status = EvaluatePoint(stepUV, point);
    if (status != 1000)
        GKSURF_REPORT(status);
    return status;
}
