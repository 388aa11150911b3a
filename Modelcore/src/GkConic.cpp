// Two-dimensional implicit conics: rational parameterisations per type, the
// implicit equation in the plane, point inversion, and the exact
// intersection of two conics through one quartic.

#include "GkConic.h"

#include "GkPolynomial.h"
#include "GkSolutionArray.h"
#include "GkTArray.h"
#include "gkos_math.h"

#include <cmath>

namespace {

// The ellipse runs over [-1, 3]: its right half by s = t, its left half by
// s = t - 2 mirrored through the centre.
void my_ellipse_half(double t, double& s, double& sigma)
{
    // Both halves meet without a gap: t = 1 gives s = 1, sigma = 1, the point (0, b), and just
    // above it s is near -1 with sigma = -1, which tends to the same point. t = 2 gives s = 0 and
    // the far vertex (-a, 0), and t = 3 closes on the point of t = -1.
    if (t <= 1.0) {
        s = t;
        sigma = 1.0;
    } else {
        s = t - 2.0;
        sigma = -1.0;
    }
}

} // namespace

// A new conic is unrotated and centred on the origin. m_dSine and m_dCosine are kept copies that
// must match m_dAngle: evaluation and inversion read the copies, while the implicit equation works
// from the angle itself. What a and b measure depends on the type: semi-axes for the ellipse,
// while the parabola uses a alone and the line lies at y = a.
GkConic::GkConic(GkConicType type, double a, double b)
    : GkCurve(2), m_eType((int32_t)type), m_dA(a), m_dB(b), m_vOrigin(0.0, 0.0), m_dAngle(0.0), m_dSine(0.0),
      m_dCosine(1.0)
{
}

GkConic::~GkConic() {}

// The same literal id is tested in IsKindOf, so the two must change together.
long GkConic::GetType() const { return 14020; }

int GkConic::IsKindOf(long id) const { return id == 14020 || GkCurve::IsKindOf(id); }

void GkConic::Dump() const { gkos_WriteBuffer("GkConic Dump\n"); }

// Computes the point in the conic's local frame first, then rotates it and last adds the origin.
// InvertPointOnConic undoes these steps in reverse order.
long GkConic::EvaluatePoint(double t, GkVector3d& point) const
{
    double x = 0.0, y = 0.0;
    switch (m_eType) {
    case GK_CONIC_ELLIPSE: {
        double s, sigma;
        my_ellipse_half(t, s, sigma);
        double const w = 1.0 + s * s;
        x = sigma * m_dA * (1.0 - s * s) / w;
        y = sigma * m_dB * 2.0 * s / w;
        break;
    }
    case GK_CONIC_HYPERBOLA: {
        // The branch has its asymptotes at t = +-1: keep to the natural
        // interval rather than divide by zero there.
        if (!(gkos_Fabs(t) < 1.0))
            t = GetNaturalInterval().ClampValue(t);
        double const w = 1.0 - t * t;
        x = m_dA * (1.0 + t * t) / w;
        y = 2.0 * m_dB * t / w;
        break;
    }
    case GK_CONIC_PARABOLA:
        x = m_dA * t * t;
        y = 2.0 * m_dA * t;
        break;
    // The line is parameterised by its own local x, so t is a length along it.
    default:
        x = t;
        y = m_dA;
        break;
    }
    double px = x, py = y;
    // A positive m_dAngle turns the conic clockwise: with a quarter turn the local point (1, 0)
    // lands on (0, -1). Transform2D and ComputeImplicitEquation rely on this sign.
    if (m_dAngle != 0.0) {
        px = x * m_dCosine + y * m_dSine;
        py = y * m_dCosine - x * m_dSine;
    }
    if (m_vOrigin.x != 0.0 || m_vOrigin.y != 0.0) {
        px += m_vOrigin.x;
        py += m_vOrigin.y;
    }
    point.Set(px, py, 0.0);
    return 1000;
}

// Fills out[0] to out[derivatives] for up to two derivatives. A higher order still fills the first
// three entries but is reported and returns 1001. The integer argument is not used.
long GkConic::Evaluate(double t, unsigned long derivatives, int, GkVector3d* out) const
{
    long const status = EvaluatePoint(t, out[0]);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (derivatives == 0)
        return 1000;
    double d1x = 0.0, d1y = 0.0, d2x = 0.0, d2y = 0.0;
    double const a = m_dA, b = m_dB;
    switch (m_eType) {
    case GK_CONIC_ELLIPSE: {
        double s, sigma;
        // The derivative by s is also the derivative by t, as s differs from t by a constant at
        // most. At the join t = 1 the first derivatives of the halves agree at (-a, 0), but the
        // second derivative's x jumps from a to -a.
        my_ellipse_half(t, s, sigma);
        double const w = 1.0 + s * s;
        double const w2 = w * w, w3 = w2 * w;
        d1x = -4.0 * sigma * a * s / w2;
        d1y = 2.0 * sigma * b * (1.0 - s * s) / w2;
        d2x = sigma * a * (16.0 * s * s - 4.0 * w) / w3;
        d2y = 2.0 * sigma * b * (-2.0 * s * w - 4.0 * s * (1.0 - s * s)) / w3;
        break;
    }
    case GK_CONIC_HYPERBOLA: {
        // EvaluatePoint clamped only its own copy of t, so the same clamp is repeated here to take
        // the derivatives at the point returned in out[0].
        if (!(gkos_Fabs(t) < 1.0))
            t = GetNaturalInterval().ClampValue(t);
        double const w = 1.0 - t * t;
        double const w2 = w * w, w3 = w2 * w;
        d1x = 4.0 * a * t / w2;
        d1y = 2.0 * b * (1.0 + t * t) / w2;
        d2x = 4.0 * a * (1.0 + 3.0 * t * t) / w3;
        d2y = 4.0 * b * t * (3.0 + t * t) / w3;
        break;
    }
    case GK_CONIC_PARABOLA:
        d1x = 2.0 * a * t;
        d1y = 2.0 * a;
        d2x = 2.0 * a;
        break;
    default:
        d1x = 1.0;
        break;
    }
    GkVector3d first(d1x, d1y, 0.0), second(d2x, d2y, 0.0);
    // Derivatives are directions: they take the rotation of the point but not its origin.
    if (m_dAngle != 0.0) {
        first.Set(d1x * m_dCosine + d1y * m_dSine, d1y * m_dCosine - d1x * m_dSine, 0.0);
        second.Set(d2x * m_dCosine + d2y * m_dSine, d2y * m_dCosine - d2x * m_dSine, 0.0);
    }
    out[1] = first;
    if (derivatives == 1)
        return 1000;
    out[2] = second;
    if (derivatives == 2)
        return 1000;
    GK_REPORT(1001);
    return 1001;
}

// The ellipse's interval covers one full turn. The hyperbola's stops just short of its asymptotes,
// where x has already grown to about a million times a. Parabola and line have no natural end and
// get a fixed wide range, which also limits the roots IntersectImplicitConic accepts.
GkExtent1d GkConic::GetNaturalInterval() const
{
    switch (m_eType) {
    case GK_CONIC_ELLIPSE:
        return GkExtent1d(-1.0, 3.0);
    case GK_CONIC_HYPERBOLA:
        return GkExtent1d(-0.999999, 0.999999);
    default:
        return GkExtent1d(-999.0, 999.0);
    }
}

// Writes A, B, C, D, E, F of A x^2 + B xy + C y^2 + D x + E y + F = 0, in that order. The local
// equation is rotated first and then shifted to the origin (h, l). A circle of radius 2 about (3,
// 0) gives A = C = 0.25, D = -1.5 and F = 1.25, and the point (5, 0) satisfies it: 6.25 - 7.5 +
// 1.25 = 0. For a hyperbola the equation holds on both branches, though the parameterisation runs
// over one.
long GkConic::ComputeImplicitEquation(double* coefficients) const
{
    double cxx = 0.0, cyy = 0.0, cx = 0.0, cy = 0.0, c0 = 0.0;
    switch (m_eType) {
    case GK_CONIC_ELLIPSE:
        cxx = 1.0 / (m_dA * m_dA);
        cyy = 1.0 / (m_dB * m_dB);
        c0 = -1.0;
        break;
    case GK_CONIC_HYPERBOLA:
        cxx = 1.0 / (m_dA * m_dA);
        cyy = -1.0 / (m_dB * m_dB);
        c0 = -1.0;
        break;
    case GK_CONIC_PARABOLA:
        cyy = 1.0;
        cx = -4.0 * m_dA;
        break;
    case GK_CONIC_LINE:
        cy = -1.0 / m_dA;
        c0 = 1.0;
        break;
    default:
        break;
    }
    double const m = std::sin(-m_dAngle), r = std::cos(m_dAngle);
    double const h = m_vOrigin.x, l = m_vOrigin.y;
    double const A = cyy * m * m + cxx * r * r;
    double const B = 2.0 * m * r * (cxx - cyy);
    double const C = cyy * r * r + cxx * m * m;
    double const D = cx * r - cy * m;
    double const E = cy * r + cx * m;
    coefficients[0] = A;
    coefficients[1] = B;
    coefficients[2] = C;
    coefficients[3] = -2.0 * A * h - B * l + D;
    coefficients[4] = -B * h - 2.0 * C * l + E;
    coefficients[5] = A * h * h + B * h * l + C * l * l - D * h - E * l + c0;
    return 1000;
}

// Turns the conic counter-clockwise by alpha about the origin of the plane, not about its own
// centre, and then shifts it. The angle goes down because the stored one counts clockwise. An
// origin at (1, 0) turned by a quarter moves to (0, 1) before the shift is added.
long GkConic::Transform2D(double alpha, const GkVector2d& shift)
{
    m_dAngle -= alpha;
    double const c = std::cos(alpha), s = std::sin(alpha);
    m_vOrigin = GkVector2d(m_vOrigin.x * c - m_vOrigin.y * s, m_vOrigin.x * s + m_vOrigin.y * c) + shift;
    m_dCosine = std::cos(m_dAngle);
    m_dSine = std::sin(m_dAngle);
    return 1000;
}

// Finds a candidate parameter from the local coordinates, then evaluates it and compares, so the
// type cases need not prove that the point lies on the curve. A miss is no error: it returns 1000
// with found = 0 and t left as it was.
long GkConic::InvertPointOnConic(const GkVector3d& point, int& found, double& t) const
{
    found = 0;
    double const vx = point.x - m_vOrigin.x, vy = point.y - m_vOrigin.y;
    double const X = vx * m_dCosine - vy * m_dSine;
    double const Y = vx * m_dSine + vy * m_dCosine;
    double candidate = 0.0, second = 0.0;
    long status = 1000;
    switch (m_eType) {
    case GK_CONIC_ELLIPSE: {
        // Solves Y (1 + s^2) = 2 b s, coefficients running from the constant term up. The two
        // roots are reciprocal, so one lies within [-1, 1]; no real root means that Y is beyond
        // the ellipse's height.
        double q[3] = {Y, -2.0 * m_dB, Y};
        double roots[2] = {0.0, 0.0};
        unsigned long count = 0;
        status = GkPolynomial::SolveQuadricEqn(q, 1e-12, count, roots);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        if (count == 0)
            return 1000;
        if (gkos_Fabs(roots[0]) <= 1.000000000001)
            candidate = roots[0];
        else if (count > 1 && gkos_Fabs(roots[1]) <= 1.000000000001)
            candidate = roots[1];
        else
            return 1000;
        // The mirrored half has s = t - 2 and sigma = -1, so the parameter 2 - s gives the same y
        // with x negated. The point (-a, 0) has Y = 0, root 0 and so t = 2.
        if (X < 0.0)
            candidate = 2.0 - candidate;
        break;
    }
    case GK_CONIC_HYPERBOLA: {
        // Solves Y (1 - t^2) = 2 b t. The roots multiply to -1, so both can pass the bound only
        // near t = +-1; then the second is kept as a fallback for the check below.
        double q[3] = {-Y, 2.0 * m_dB, Y};
        double roots[2] = {0.0, 0.0};
        unsigned long count = 0;
        status = GkPolynomial::SolveQuadricEqn(q, 1e-12, count, roots);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        if (count == 0)
            return 1000;
        GkExtent1d const natural = GetNaturalInterval();
        if (gkos_Fabs(roots[0]) <= 1.0001) {
            candidate = natural.ClampValue(roots[0]);
            if (count > 1 && gkos_Fabs(roots[1]) <= 1.0001)
                second = natural.ClampValue(roots[1]);
        } else if (count > 1 && gkos_Fabs(roots[1]) <= 1.0001) {
            candidate = natural.ClampValue(roots[1]);
        } else {
            return 1000;
        }
        break;
    }
    case GK_CONIC_PARABOLA:
        candidate = Y / (2.0 * m_dA);
        break;
    default:
        candidate = X;
        break;
    }
    GkVector3d q;
    status = EvaluatePoint(candidate, q);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // The accepted distance grows with the size of the point, since far out on a curve rounding is
    // larger than a fixed bound would allow. The distance is spatial, so a point off the plane z =
    // 0 counts as a miss too.
    if ((q - point).Length() <= (1.0 + q.GetMaxDimension()) * 1e-6) {
        found = 1;
        t = candidate;
        return 1000;
    }
    // Without a second root this tries t = 0, the vertex; that does no harm, as the same distance
    // check applies.
    if (m_eType == GK_CONIC_HYPERBOLA) {
        status = EvaluatePoint(second, q);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        if ((q - point).Length() <= (1.0 + q.GetMaxDimension()) * 1e-6) {
            found = 1;
            t = second;
        }
    }
    return 1000;
}

// Puts this conic's parameterisation into the given equation and clears the denominator, leaving a
// polynomial of degree four at most in t. The equation must be given in this conic's local frame,
// since origin and angle are not applied here. Parameters are appended to the array without
// clearing it, and the last argument is not used.
long GkConic::IntersectImplicitConic(double* coefficients, GkTA<double>& parameters, GkTA<unsigned long>&) const
{
    double const A = coefficients[0], B = coefficients[1], C = coefficients[2], D = coefficients[3],
                 E = coefficients[4], F = coefficients[5];
    double const a = m_dA, b = m_dB;
    GkExtent1d const natural = GetNaturalInterval();
    int const passes = m_eType == GK_CONIC_ELLIPSE ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        // The second pass solves for the mirrored half by negating both axes, giving roots in s
        // that become t = s + 2. For the unit circle and the line x = 0 both passes lead to s^4 =
        // 1; the first keeps -1 and 1, and the second drops them as the same two points.
        double const sigma = pass == 0 ? 1.0 : -1.0;
        double const a1 = sigma * a, b1 = sigma * b;
        double q[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
        switch (m_eType) {
        case GK_CONIC_ELLIPSE:
            q[0] = A * a1 * a1 + D * a1 + F;
            q[1] = 2.0 * (E * b1 + B * a1 * b1);
            q[2] = 2.0 * (2.0 * C * b1 * b1 - A * a1 * a1 + F);
            q[3] = 2.0 * (E * b1 - B * a1 * b1);
            q[4] = A * a1 * a1 - D * a1 + F;
            break;
        case GK_CONIC_HYPERBOLA:
            q[0] = A * a * a + D * a + F;
            q[1] = 2.0 * (E * b + B * a * b);
            q[2] = 2.0 * (2.0 * C * b * b + A * a * a - F);
            q[3] = 2.0 * (B * a * b - E * b);
            q[4] = A * a * a - D * a + F;
            break;
        case GK_CONIC_PARABOLA:
            q[0] = F;
            q[1] = 2.0 * E * a;
            q[2] = D * a + 4.0 * C * a * a;
            q[3] = 2.0 * B * a * a;
            q[4] = A * a * a;
            break;
        default:
            // A line yields a quadratic only; q[3] and q[4] stay zero.
            q[0] = C * a * a + E * a + F;
            q[1] = B * a + D;
            q[2] = A;
            break;
        }
        double roots[4] = {0.0, 0.0, 0.0, 0.0};
        unsigned long count = 0;
        long const status = GkPolynomial::SolveQuarticEqn(q, 1e-12, count, roots);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        for (unsigned long i = 0; i < count; ++i) {
            double root = roots[i];
            switch (m_eType) {
            case GK_CONIC_ELLIPSE:
                // The shared points at t = +-1 come from the first pass only.
                if (pass == 0 && gkos_Fabs(root) <= 1.000000000001)
                    parameters.Add(root);
                else if (pass == 1 && gkos_Fabs(root) < 1.0)
                    parameters.Add(root + 2.0);
                break;
            case GK_CONIC_HYPERBOLA:
                // A root just past the end of the branch is pulled back into the interval, while
                // one further out belongs to the other branch and is dropped by the test below.
                if (gkos_Fabs(root) < 1.000001)
                    root = natural.ClampValue(root);
                if (natural.ContainsValue(root))
                    parameters.Add(root);
                break;
            default:
                if (natural.ContainsValue(root))
                    parameters.Add(root);
                break;
            }
        }
    }
    return 1000;
}

// Solves for parameters on this conic, then carries each point over to the other conic to get its
// parameter there. Neither extent is read, so solutions come from the whole natural intervals.
long GkConic::IntersectConic(const GkExtent1d&, const GkConic& other, const GkExtent1d&, double tolerance,
                             GkSolutionArray& solutions) const
{
    solutions.ReSet();
    // The other conic seen from this conic's local frame.
    GkConic local((GkConicType)other.m_eType, other.m_dA, other.m_dB);
    // The first call rebuilds the other conic's placement; the next two undo this conic's, shift
    // before rotation. They cannot be merged into one call, because Transform2D rotates before it
    // shifts.
    local.Transform2D(-other.m_dAngle, other.m_vOrigin);
    local.Transform2D(0.0, -m_vOrigin);
    local.Transform2D(m_dAngle, GkVector2d(0.0, 0.0));
    double equation[6];
    long status = local.ComputeImplicitEquation(equation);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // Eight is the most there can be: four roots in each of the ellipse's two passes.
    double buffer[8];
    GkTA<double> parameters(8, buffer, 0);
    unsigned long spareBuffer[1];
    GkTA<unsigned long> spare(1, spareBuffer, 0);
    status = IntersectImplicitConic(equation, parameters, spare);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    for (unsigned long i = 0; i < parameters.GetSize(); ++i) {
        double const t = parameters[i];
        GkVector3d p;
        // Parameters do not depend on the frame, so t found locally gives the point in the common
        // plane, where the other conic can be asked directly.
        status = EvaluatePoint(t, p);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        int found = 0;
        double u = 0.0;
        status = other.InvertPointOnConic(p, found, u);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        // Drops points that satisfy the other's equation but not its parameterisation, such as
        // those on the second branch of a hyperbola.
        if (!found)
            continue;
        GkVector3d q;
        status = other.EvaluatePoint(u, q);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        double const d = (q - p).Length();
        // Inversion has already applied its own distance limit, so a larger tolerance lets no
        // further points in; a smaller one narrows the result.
        if (d <= tolerance) {
            // A crossing point: one value and the parameter on each conic.
            GkSolution solution;
            solution.m_lType = GK_ST_SINGLE_VALUE;
            solution.m_lNumParameters = 2;
            solution.m_sStart.m_dValue = d;
            solution.m_sStart.m_dParameters[0] = t;
            solution.m_sStart.m_dParameters[1] = u;
            solutions.Add(solution);
        }
    }
    return 1000;
}
