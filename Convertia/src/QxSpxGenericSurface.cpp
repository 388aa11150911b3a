// Outside-library surfaces given by formulas, each checked numerically before
// it is handed out: the upper sheet of a hyperboloid of two sheets and the
// bicubic patch of a height field.

#include "QxSpxGeneric.h"

#include <cmath>

static long my_Fail(long code, int line)
{
    gkos_ErrorMessage(code, "QxSpxGeneric", line, static_cast<unsigned short const*>(nullptr));
    return code;
}
#define QX_FAIL(code) my_Fail((code), __LINE__)
#define QX_CHECK(expr)                                                                            \
    do {                                                                                          \
        long qx_status_ = (expr);                                                                 \
        if (qx_status_ != 1000)                                                                   \
            return my_Fail(qx_status_, __LINE__);                                                 \
    } while (0)
#define QX_SPX_FAIL() my_Fail(ConvertSpxErrorToGkStatus(), __LINE__)

static point MakePoint(double x, double y, double z)
{
    point p;
    G_vecmak(x, y, z, &p);
    return p;
}

// ===========================================================================
// Hyperboloid
// ===========================================================================

long QxMakeUpperSheetOfHyperboloid(stacks* workspace, double a, double b, double c, double h, double sweepAngle,
                                   short sweepOption, surface* result)
{
    // The profile needs h > |c| > 0 (else its square roots are of negative
    // numbers) and the scale b / a and the check need a and b non-zero.
    bool const sound = std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(h) && a != 0.0 &&
                       b != 0.0 && std::fabs(c) > 0.0 && h > std::fabs(c);
    QX_CHECK(qx_assert2(sound, "QxSpxGeneric", __LINE__, 1005));

    QxSpxStack local;
    double const cc = std::fabs(c);
    double const m = (cc + h) / 2.0;
    point const p0 = MakePoint(0.0, 0.0, cc);
    point const t0 = MakePoint(a, 0.0, 0.0);
    double const x1 = a * std::sqrt(h * h / (cc * cc) - 1.0);
    point const p1 = MakePoint(x1, 0.0, h);
    point const t1 = MakePoint(h * a / cc, 0.0, x1 * cc / a);
    point const shoulder = MakePoint(a * std::sqrt(m * m / (cc * cc) - 1.0), 0.0, m);

    curve* profile = nullptr;
    QX_CHECK(MakeRawCurve(local(), profile));
    if (N_conarc(p0, t0, p1, t1, shoulder, profile, local()))
        return QX_SPX_FAIL();
    if (N_cmsrev(profile, MakePoint(0.0, 0.0, 0.0), MakePoint(0.0, 0.0, 1.0), sweepAngle, sweepOption, result,
                 workspace))
        return QX_SPX_FAIL();
    if (std::fabs(a - b) > 1e-12)
        N_sursca(result, MakePoint(0.0, 0.0, 0.0), MakePoint(1.0, b / a, 1.0));
    QX_CHECK(TestUpperSheetOfHyperboloid(a, b, c, result, 1e-7));
    return 1000;
}

long TestUpperSheetOfHyperboloid(double a, double b, double c, surface* s, double tolerance)
{
    double umin = 0.0, umax = 0.0, vmin = 0.0, vmax = 0.0;
    U_surpar(s, &umin, &umax, &vmin, &vmax);
    QX_CHECK(TestUpperSheetOfHyperboloidAtPoint(a, b, c, s, umin, vmin, tolerance));
    QX_CHECK(TestUpperSheetOfHyperboloidAtPoint(a, b, c, s, umin, vmax, tolerance));
    QX_CHECK(TestUpperSheetOfHyperboloidAtPoint(a, b, c, s, umax, vmin, tolerance));
    QX_CHECK(TestUpperSheetOfHyperboloidAtPoint(a, b, c, s, umax, vmax, tolerance));
    // Counted steps: a range of zero width (or one that rounding would never
    // step past) still ends.
    double const du = (umax - umin) / 11.0;
    double const dv = (vmax - vmin) / 13.0;
    for (int i = 0; i <= 11; ++i) {
        double const u = i == 11 ? umax : umin + i * du;
        for (int j = 0; j <= 13; ++j) {
            double const v = j == 13 ? vmax : vmin + j * dv;
            QX_CHECK(TestUpperSheetOfHyperboloidAtPoint(a, b, c, s, u, v, tolerance));
        }
    }
    return 1000;
}

long TestUpperSheetOfHyperboloidAtPoint(double a, double b, double c, surface* s, double u, double v,
                                        double tolerance)
{
    double umin = 0.0, umax = 0.0, vmin = 0.0, vmax = 0.0;
    U_surpar(s, &umin, &umax, &vmin, &vmax);
    short const uSide = u < umax ? 1 : 2;
    short const vSide = v < vmax ? 1 : 2;
    point p;
    if (N_surevn(s, u, v, uSide, vSide, &p))
        return QX_SPX_FAIL();
    double const expected = std::sqrt((p.x * p.x / (a * a) + 1.0 + p.y * p.y / (b * b)) * c * c);
    double const scaled = tolerance * (std::fabs(a) + std::fabs(b) + std::fabs(c));
    double const limit = QxStdMax(scaled, tolerance);
    if (!(std::fabs(expected - p.z) <= limit))
        return QX_FAIL(2329);
    return 1000;
}

// ===========================================================================
// Spline patch
// ===========================================================================

void FillInCubicSpline(point const& A, point const& B, double dA, double dB, point& inner1, point& inner2)
{
    double const third = 0.3333333333333333;
    inner1.x = A.x + (B.x - A.x) * third;
    inner1.y = A.y + (B.y - A.y) * third;
    inner1.z = A.z + dA * third;
    inner2.x = B.x - (B.x - A.x) * third;
    inner2.y = B.y - (B.y - A.y) * third;
    inner2.z = B.z - dB * third;
}

long QxMakeSplinePatch(stacks* workspace, double const u[2], double const v[2], double const z[2][2],
                       double const zu[2][2], double const zv[2][2], double const zuv[2][2], surface*& result)
{
    QxSpxStack local;
    double const du = u[1] - u[0];
    double const dv = v[1] - v[0];
    point** P = S_getp2d(4, 4, local());
    if (!P)
        return QX_FAIL(1002);

    P[0][0] = MakePoint(u[0], v[0], z[0][0]);
    P[3][0] = MakePoint(u[1], v[0], z[1][0]);
    P[0][3] = MakePoint(u[0], v[1], z[0][1]);
    P[3][3] = MakePoint(u[1], v[1], z[1][1]);

    FillInCubicSpline(P[0][0], P[3][0], du * zu[0][0], du * zu[1][0], P[1][0], P[2][0]);
    FillInCubicSpline(P[0][3], P[3][3], du * zu[0][1], du * zu[1][1], P[1][3], P[2][3]);
    FillInCubicSpline(P[0][0], P[0][3], dv * zv[0][0], dv * zv[0][1], P[0][1], P[0][2]);
    FillInCubicSpline(P[3][0], P[3][3], dv * zv[1][0], dv * zv[1][1], P[3][1], P[3][2]);

    double const k = du * dv / 9.0;
    auto corner = [](point const& a, point const& b, point const& c) {
        return MakePoint(a.x + b.x - c.x, a.y + b.y - c.y, a.z + b.z - c.z);
    };
    P[1][1] = corner(P[0][1], P[1][0], P[0][0]);
    P[1][1].z += k * zuv[0][0];
    P[2][1] = corner(P[2][0], P[3][1], P[3][0]);
    P[2][1].z -= k * zuv[1][0];
    P[1][2] = corner(P[0][2], P[1][3], P[0][3]);
    P[1][2].z -= k * zuv[0][1];
    P[2][2] = corner(P[2][3], P[3][2], P[3][3]);
    P[2][2].z += k * zuv[1][1];

    double* knots = S_getr1d(8, local());
    if (!knots)
        return QX_FAIL(1002);
    for (int i = 0; i < 8; ++i)
        knots[i] = i < 4 ? 0.0 : 1.0;
    double** weights = S_getr2d(4, 4, local());
    if (!weights)
        return QX_FAIL(1002);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            weights[i][j] = 1.0;
    double const range[2] = {0.0, 1.0};

    QX_CHECK(MakeRawSurface(workspace, result));
    if (N_igs128(3, 3, 3, 3, knots, knots, weights, P, range, range, result, workspace))
        return QX_SPX_FAIL();

    QX_CHECK(TestSplineCorner(result, 0.0, 0.0, 0, 0, u, v, z, zu, zv, zuv));
    QX_CHECK(TestSplineCorner(result, 1.0, 0.0, 1, 0, u, v, z, zu, zv, zuv));
    QX_CHECK(TestSplineCorner(result, 0.0, 1.0, 0, 1, u, v, z, zu, zv, zuv));
    QX_CHECK(TestSplineCorner(result, 1.0, 1.0, 1, 1, u, v, z, zu, zv, zuv));
    return 1000;
}

long TestSplineCorner(surface* s, double sParameter, double tParameter, unsigned int i, unsigned int j,
                      double const u[2], double const v[2], double const z[2][2], double const zu[2][2],
                      double const zv[2][2], double const zuv[2][2])
{
    short const sSide = sParameter < 0.5 ? 1 : 2;
    short const tSide = tParameter < 0.5 ? 1 : 2;
    point p;
    if (N_surevn(s, sParameter, tParameter, sSide, tSide, &p))
        return QX_SPX_FAIL();
    if (p.x != u[i] || p.y != v[j] || p.z != z[i][j])
        return QX_FAIL(2329);

    QxSpxStack local;
    point** D = S_getp2d(3, 3, local());
    if (!D)
        return QX_FAIL(1002);
    if (N_surder(s, sParameter, tParameter, sSide, tSide, 1, 2, 2, D))
        return QX_SPX_FAIL();
    double const du = u[1] - u[0];
    double const dv = v[1] - v[0];
    double const expected[3][3] = {{du, 0.0, du * zu[i][j]},
                                   {0.0, dv, dv * zv[i][j]},
                                   {0.0, 0.0, dv * (zuv[i][j] * du)}};
    point const* found[3] = {&D[1][0], &D[0][1], &D[1][1]};
    for (int k = 0; k < 3; ++k) {
        double const got[3] = {found[k]->x, found[k]->y, found[k]->z};
        for (int c = 0; c < 3; ++c)
            if (!(std::fabs(got[c] - expected[k][c]) < 1e-6))
                return QX_FAIL(2329);
    }
    return 1000;
}
