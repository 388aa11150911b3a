#include "GkPolynomial.h"

#include "gkos_error.h"
#include "gkos_math.h"

#include <cmath>

// Keeps x unless a root already kept lies strictly within the tolerance of it.
static void my_add_solution(double x, double tolerance, unsigned long& count, double* roots)
{
    for (unsigned long i = 0; i < count; ++i)
        if (gkos_Fabs(x - roots[i]) < tolerance)
            return;
    roots[count] = x;
    ++count;
}

long GkPolynomial::SolveQuadricEqn(double* c, double t, unsigned long& count, double* roots)
{
    if (gkos_Fabs(c[2]) < t) {
        // Linear. A constant polynomial has no isolated root: answer none
        // rather than an infinite or undefined one.
        if (gkos_Fabs(c[1]) < t) {
            count = 0;
            return 1000;
        }
        roots[0] = -c[0] / c[1];
        count = 1;
        return 1000;
    }
    if (gkos_Fabs(c[0]) < t) {
        roots[0] = 0.0;
        if (gkos_Fabs(c[1]) < t) {
            count = 1;
            return 1000;
        }
        roots[1] = -c[1] / c[2];
        count = 2;
        return 1000;
    }
    double const p = c[1] / (2.0 * c[2]);
    double const d = p * p - c[0] / c[2];
    // A slightly negative discriminant (absolute allowance) is a double root.
    if (gkos_Fabs(d) < t || (d < 0.0 && gkos_Fabs(d) < 1e-6)) {
        roots[0] = -p;
        count = 1;
        return 1000;
    }
    if (d < 0.0) {
        count = 0;
        return 1000;
    }
    double const s = std::sqrt(d);
    roots[0] = s - p;
    roots[1] = -s - p;
    count = 2;
    return 1000;
}

long GkPolynomial::SolveCubicEqn(double* c, double t, unsigned long& count, double* roots)
{
    if (gkos_Fabs(c[3]) < t) {
        long const status = SolveQuadricEqn(c, t, count, roots);
        if (status != 1000)
            GK_REPORT(status);
        return status;
    }

    // Normal form x^3 + A x^2 + B x + C, then x = y - A/3: y^3 + 3p y + 2q.
    double const A = c[2] / c[3];
    double const B = c[1] / c[3];
    double const C = c[0] / c[3];
    double const A2 = A * A;
    double const p = (-A2 / 3.0 + B) / 3.0;
    double const q = (2.0 * A * A2 / 27.0 - A * B / 3.0 + C) / 2.0;
    double const p3 = p * p * p;
    double const D = q * q + p3;

    if (gkos_Fabs(D) < t) {
        if (gkos_Fabs(q) < t) {
            roots[0] = 0.0; // triple root
            count = 1;
        } else {
            double const u = my_cbrt(-q);
            roots[0] = 2.0 * u;
            roots[1] = -u; // the double root
            count = 2;
        }
    } else if (D < 0.0) {
        // Three real roots: the trigonometric form.
        double const phi = gkos_ArcCosine(-q / std::sqrt(-p3)) / 3.0;
        double const m = 2.0 * std::sqrt(-p);
        double const third = 3.141592653589793 / 3.0;
        roots[0] = m * std::cos(phi);
        roots[1] = -m * std::cos(phi + third);
        roots[2] = -m * std::cos(phi - third);
        count = 3;
    } else {
        double const s = std::sqrt(D);
        roots[0] = my_cbrt(s - q) - my_cbrt(s + q);
        count = 1;
    }

    double const shift = A / 3.0;
    for (unsigned long i = 0; i < count; ++i)
        roots[i] -= shift;
    return 1000;
}

long GkPolynomial::SolveQuarticEqn(double* c, double t, unsigned long& count, double* roots)
{
    count = 0;
    double sub[3] = {0.0, 0.0, 0.0};
    unsigned long n = 0;
    long status;

    if (gkos_Fabs(c[4]) < t) {
        status = SolveCubicEqn(c, t, n, sub);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        for (unsigned long i = 0; i < n; ++i)
            my_add_solution(sub[i], t, count, roots);
        return 1000;
    }

    // Normal form, then x = y - A/4: y^4 + p y^2 + q y + r.
    double const A = c[3] / c[4];
    double const B = c[2] / c[4];
    double const C = c[1] / c[4];
    double const D = c[0] / c[4];
    double const A2 = A * A;
    double const p = -3.0 * A2 / 8.0 + B;
    double const q = A2 * A / 8.0 - A * B / 2.0 + C;
    double const r = -3.0 * A2 * A2 / 256.0 + A2 * B / 16.0 - A * C / 4.0 + D;

    if (gkos_Fabs(r) < t) {
        // y (y^3 + p y + q) = 0
        double cubic[4] = {q, p, 0.0, 1.0};
        status = SolveCubicEqn(cubic, t, n, sub);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        for (unsigned long i = 0; i < n; ++i)
            my_add_solution(sub[i], t, count, roots);
        my_add_solution(0.0, t, count, roots);
    } else {
        // Ferrari: one root z of the resolvent cubic splits the quartic
        // into two quadratics.
        double resolvent[4] = {r * p / 2.0 - q * q / 8.0, -r, -p / 2.0, 1.0};
        status = SolveCubicEqn(resolvent, t, n, sub);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        if (n == 0)
            return 1000; // only with a tolerance that swallows the leading 1
        double const z = sub[0];
        double u = z * z - r;
        double v = 2.0 * z - p;
        if (gkos_Fabs(u) < t)
            u = 0.0;
        else if (u > 0.0)
            u = std::sqrt(u);
        else
            return 1000;
        if (gkos_Fabs(v) < t)
            v = 0.0;
        else if (v > 0.0)
            v = std::sqrt(v);
        else
            return 1000;

        double quad[3] = {z - u, q < 0.0 ? -v : v, 1.0};
        double qr[2] = {0.0, 0.0};
        status = SolveQuadricEqn(quad, t, n, qr);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        for (unsigned long i = 0; i < n; ++i)
            my_add_solution(qr[i], t, count, roots);

        quad[0] = z + u;
        quad[1] = q < 0.0 ? v : -v;
        status = SolveQuadricEqn(quad, t, n, qr);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        for (unsigned long i = 0; i < n; ++i)
            my_add_solution(qr[i], t, count, roots);
    }

    double const shift = A / 4.0;
    for (unsigned long i = 0; i < count; ++i)
        roots[i] -= shift;
    return 1000;
}
