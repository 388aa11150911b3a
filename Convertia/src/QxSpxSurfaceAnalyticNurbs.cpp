/*
 * Builds circular or elliptic sections as rational curves and verifies finished NURBS surfaces
 * against the analytic shape they stand for. For verification the record is copied, the copy is
 * moved so that the surface's own frame becomes the global one, and sampled points are put into
 * the implicit or parametric equation of the cylinder, cone or torus. A second check compares
 * corner points with the analytic surface directly and needs no move. Results come back as status
 * codes, 1000 meaning success.
 */
#include "QxSpxSurface.h"
#include "QxSpxSurfaceInternal.h"

#include <cmath>

// What the analytic surfaces share when they become NURBS: the section
// builder, the change into a surface's own frame, and the checks that a
// built form must pass before it is handed out. A failed check is never
// fatal: it is reported as a continuing assertion and answered with 2329.

// A correctness check: a false condition goes through the continuing
// assertion and becomes 2329.
#define QX_VERIFY(condition)                                                                      \
    do {                                                                                          \
        if (!(condition))                                                                         \
            return surfacemodule::Fail(qx_assert2(false, "QxSpxSurface", __LINE__, 2329L), __LINE__); \
    } while (0)

// R is the signed semi-axis along the local x axis and r the one along y; a0 and a1 are in degrees
// and z is the height in the local frame. The curve is made in the caller's workspace.
long MakeConeCircle(stacks* workspace, QxCoordinateSystem const& system, double a0, double a1, double z, double R,
                    double r, curve*& result)
{
    point centre;
    system.LocalToGlobal(0.0, 0.0, z, centre);
    QX_CHECK(MakeRawCurve(workspace, result));
    point const x = system.GetXAxis();
    point const y = system.GetYAxis();
    bool const circular = std::fabs(R - r) < 1e-10;
    // A negative radius, as on the far side of a cone's apex, is drawn with its absolute value and
    // the angles turned by half a turn, which gives the same points. With R = -2 and angle 0 the
    // point is x = -2, and radius 2 at 180 degrees lands there too.
    if (R < -1e-10) {
        if (circular)
            QX_SPX(N_concir(centre, x, y, -R, a0 + 180.0, a1 + 180.0, 2, result, workspace));
        else
            QX_SPX(N_conell(centre, x, y, -R, -r, a0 + 180.0, a1 + 180.0, 2, result, workspace));
    } else if (R > 1e-10) {
        if (circular)
            QX_SPX(N_concir(centre, x, y, R, a0, a1, 2, result, workspace));
        else
            QX_SPX(N_conell(centre, x, y, R, r, a0, a1, 2, result, workspace));
    } else {
        // The section collapses to its centre but keeps the knots and weights
        // of a unit arc, so that it stays compatible with a true section.
        QX_SPX(N_concir(centre, x, y, 1.0, a0, a1, 2, result, workspace));
        int last = -1, lastKnot = -1;
        cpoint* points = nullptr;
        short degree = 0;
        double* knots = nullptr;
        U_curbre(result, &last, &points, &degree, &lastKnot, &knots);
        if (!points)
            return QX_FAIL(1001);
        for (int i = 0; i <= last; ++i)
            A_weight(centre, points[i].w, &points[i]);
    }
    if (!circular && std::fabs(a1 - a0 - 360.0) < 1e-8) {
        // A full ellipse closes exactly.
        int last = -1, lastKnot = -1;
        cpoint* points = nullptr;
        short degree = 0;
        double* knots = nullptr;
        U_curbre(result, &last, &points, &degree, &lastKnot, &knots);
        if (!points || last < 0)
            return QX_FAIL(1001);
        // The whole weighted point is copied, so rounding in the trigonometry cannot leave a gap
        // between the two ends of the control polygon.
        points[last] = points[0];
    }
    return 1000;
}

// The frame given by origin and axes is mapped onto the unit frame at zero, and the record is
// changed in place. The transform is needed only for that call, so it lives in a local stack.
long MoveToOrigin(point const& origin, point const& xAxis, point const& yAxis, point const& zAxis, surface* record)
{
    point o, x, y, z;
    A_getpoi(0.0, 0.0, 0.0, &o);
    A_getpoi(1.0, 0.0, 0.0, &x);
    A_getpoi(0.0, 1.0, 0.0, &y);
    A_getpoi(0.0, 0.0, 1.0, &z);
    QxSpxStack local;
    rmatrix* transform = nullptr;
    QX_CHECK(MakeRawTransform(local(), transform));
    QX_SPX(G_traort(origin, xAxis, yAxis, zAxis, o, x, y, z, transform, local()));
    N_surtra(record, transform);
    return 1000;
}

// The side rule: evaluate from below except at the record's upper bound.
static long my_EvaluateBySide(surface* record, double u, double v, point& p)
{
    double uL = 0.0, uH = 0.0, vL = 0.0, vH = 0.0;
    U_surpar(record, &uL, &uH, &vL, &vH);
    // Side 1 is used below the upper bound and side 2 at or beyond it, the same pairing as in the
    // corner table of AssertSurfaceAndNURBSAgree.
    short const sideU = uH > u ? 1 : 2;
    short const sideV = vH > v ? 1 : 2;
    QX_SPX(N_surevn(record, u, v, sideU, sideV, &p));
    return 1000;
}

long AssertCylinder(surface* record, double R, double r, double u, double v)
{
    point p;
    QX_CHECK(my_EvaluateBySide(record, u, v, p));
    // Scaling y by R / r turns the ellipse into a circle of radius R, so one equation serves both
    // sections. With R = 10, r = 5 and the point (0, 5), y becomes 10, d is 0, s is 200 and the
    // tolerance is 2e-5 on the squared radius.
    double const y = p.y * R / r;
    double const d = p.x * p.x + y * y - R * R;
    double const s = p.x * p.x + y * y + R * R;
    double const t = QxStdMax(1e-8, s / 1e7);
    QX_VERIFY(t > std::fabs(d));
    return 1000;
}

long AssertCone(surface* record, double R, double r, double semiAngle, double u, double v)
{
    point p;
    QX_CHECK(my_EvaluateBySide(record, u, v, p));
    double const y = std::fabs(r) > 1e-12 ? p.y * R / r : p.y;
    // The radius varies linearly with height from R at z = 0; the angle is in radians. Near the
    // apex both squares vanish, and the 1e-8 floor below keeps the tolerance from vanishing with
    // them.
    double const radiusHere = R + p.z * std::tan(semiAngle);
    double const d = p.x * p.x + y * y - radiusHere * radiusHere;
    double const s = p.x * p.x + y * y + radiusHere * radiusHere;
    double const t = QxStdMax(1e-8, s / 1e7);
    QX_VERIFY(t > std::fabs(d));
    return 1000;
}

long AssertTorus(surface* record, double R, double r, bool outer, double u, double v)
{
    point p;
    QX_CHECK(my_EvaluateBySide(record, u, v, p));
    // On the axis (horn or degenerate torus) there is no longitude to check.
    if (std::fabs(p.x) < 1e-12 && std::fabs(p.y) < 1e-12)
        return 1000;
    // On the inner sheet the tube crosses the axis, so the longitude is taken opposite to the
    // point and rho comes out negative. With R = 1, r = 2 and the point (-1, 0, 0), phi is 0, rho
    // is -1, theta is pi and q is -1, which gives the point back.
    double const phi = outer ? std::atan2(p.y, p.x) : std::atan2(-p.y, -p.x);
    // Dividing by whichever of cosine and sine is large enough avoids a near-zero divisor: when
    // the cosine is at most 0.5 in size, the sine is at least about 0.866.
    double const rho = std::fabs(std::cos(phi)) > 0.5 ? p.x / std::cos(phi) : p.y / std::sin(phi);
    double const theta = std::atan2(p.z, rho - R);
    double const t = 1e-8 * (std::fabs(R) + std::fabs(r));
    double const q = R + r * std::cos(theta);
    QX_VERIFY(std::fabs(q * std::cos(phi) - p.x) < t);
    QX_VERIFY(std::fabs(q * std::sin(phi) - p.y) < t);
    QX_VERIFY(std::fabs(r * std::sin(theta) - p.z) < t);
    return 1000;
}

long AssertSurfaceAndNURBSAgree(QxSpxSurface const* analytic, double uStart, double uEnd, double vStart,
                                double vEnd, surface* nurbs, double tolerance)
{
    // The record's own bounds are paired with the caller's analytic ones, so the two
    // parameterizations may differ in range as long as their corners match. The comparison is
    // strict, so a tolerance of zero fails even an exact match.
    double uL = 0.0, uH = 0.0, vL = 0.0, vH = 0.0;
    U_surpar(nurbs, &uL, &uH, &vL, &vH);
    struct Corner {
        double u, v;
        short sideU, sideV;
        double analyticU, analyticV;
    } const corners[4] = {{uL, vL, 1, 1, uStart, vStart},
                          {uL, vH, 1, 2, uStart, vEnd},
                          {uH, vL, 2, 1, uEnd, vStart},
                          {uH, vH, 2, 2, uEnd, vEnd}};
    for (Corner const& corner : corners) {
        point onNurbs, onSurface;
        QX_SPX(N_surevn(nurbs, corner.u, corner.v, corner.sideU, corner.sideV, &onNurbs));
        QX_CHECK(analytic->Evaluate(corner.analyticU, corner.analyticV, onSurface));
        QX_VERIFY(tolerance > Distance(onNurbs, onSurface));
    }
    return 1000;
}

static long my_CheckAt(surface* copy, QxAnalyticNurbsCheck const& check, double u, double v)
{
    switch (check.kind) {
    case QxAnalyticNurbsCheck::cylinder:
        return AssertCylinder(copy, check.radius, check.minorRadius, u, v);
    case QxAnalyticNurbsCheck::cone:
        return AssertCone(copy, check.radius, check.minorRadius, check.semiAngle, u, v);
    case QxAnalyticNurbsCheck::torus:
        return AssertTorus(copy, check.radius, check.minorRadius, check.outer, u, v);
    }
    return QX_FAIL(1001);
}

long CheckAnalyticNurbsSamples(surface const* result, QxCoordinateSystem const& system,
                               QxAnalyticNurbsCheck const& check)
{
    // The copy lives in a workspace of its own and goes with it; only the
    // result stays in the caller's.
    QxSpxStack own;
    surface* copy = nullptr;
    QX_CHECK(MakeRawSurface(own(), copy));
    QX_SPX(U_surcop(result, copy, own()));
    QX_CHECK(MoveToOrigin(system.GetOrigin(), system.GetXAxis(), system.GetYAxis(), system.GetZAxis(), copy));
    double uL = 0.0, uH = 0.0, vL = 0.0, vH = 0.0;
    U_surpar(copy, &uL, &uH, &vL, &vH);
    // The four corners catch a wrong extent or placement, and the two inner points catch a wrong
    // shape between them. For a range of 0 to 4 the inner parameters are 1 and 2.
    double const samples[6][2] = {{uL, vL},
                                  {uL, vH},
                                  {uH, vL},
                                  {uH, vH},
                                  {(3.0 * uL + uH) / 4.0, (3.0 * vL + vH) / 4.0},
                                  {(uL + uH) / 2.0, (vL + vH) / 2.0}};
    for (auto const& sample : samples)
        QX_CHECK(my_CheckAt(copy, check, sample[0], sample[1]));
    return 1000;
}
