// Plane sections of spheres, circular cylinders and circular cones written
// down exactly: circles, ellipses, parabolas, hyperbolas and lines, each as
// the arc from a start point through a middle point to an end point.

#include "QxKalyxMathInternal.h"

#include "QxSpxCurve.h"
#include "QxSpxObject.h"
#include "QxSpxSurface.h"
#include "gkos_error.h"

#include <cmath>

namespace {


point my_Add(point const& a, point const& b)
{
    return QxMakePoint(a.x + b.x, a.y + b.y, a.z + b.z);
}

// The height above the plane of the system is discarded, so a point slightly off the plane is
// projected into it and the conic is built flat.
long my_Local(QxCoordinateSystem const& system, point const& p, point& local)
{
    double u = 0.0, v = 0.0, w = 0.0;
    QXMATH_CHECK(system.GlobalToLocal(p, u, v, w));
    local = QxMakePoint(u, v, 0.0);
    return 1000;
}

long my_Straight(point const& start, point const& end, QxStdAutoPtr<QxSpxCurve>& result)
{
    QxSpxStraight* line = new QxSpxStraight(start, end);
    if (!line)
        QXMATH_FAIL(1002);
    result.reset(line);
    return 1000;
}

} // namespace

// Tells whether the arc from start through mid to end runs counterclockwise about normal. The x
// axis points away from start, which puts start at the jump of atan2, so angles grow from there
// without a break. For centre 0, normal z, start (1,0,0), mid (0,1,0) and end (-1,0,0), mid is at
// -pi/2 and end at 0, so sense is true; with mid at (0,-1,0) it is false.
long GetSense(point const& centre, point const& normal, point const& start, point const& mid, point const& end,
              bool& sense)
{
    QxCoordinateSystem system;
    QXMATH_CHECK(system.SetSystemNormal(centre, normal, centre - start));
    double u = 0.0, v = 0.0, w = 0.0;
    QXMATH_CHECK(system.GlobalToLocal(start, u, v, w));
    double const a0 = std::atan2(v, u);
    // Rounding decides whether start comes out at +pi or -pi, so the size of the angle is compared
    // and not its sign.
    long status = qx_assert2(3.14159265358979323846 - std::fabs(a0) < 1e-10, "QxKalyxMath", __LINE__, 1005);
    if (status != 1000)
        return status;
    QXMATH_CHECK(system.GlobalToLocal(mid, u, v, w));
    double const am = std::atan2(v, u);
    QXMATH_CHECK(system.GlobalToLocal(end, u, v, w));
    double const ae = std::atan2(v, u);
    sense = ae > am;
    return 1000;
}

// The frame's x axis points towards start, and the direction of travel is passed on as sense.
long MakeCircle(point const& centre, point const& normal, double radius, point const& start, point const& mid,
                point const& end, QxStdAutoPtr<QxSpxCurve>& result)
{
    QxCoordinateSystem system;
    QXMATH_CHECK(system.SetSystemNormal(centre, normal, start - centre));
    bool sense = true;
    QXMATH_CHECK(GetSense(centre, normal, start, mid, end, sense));
    QXMATH_CHECK(MakeSTEPCircle(system, radius, true, start, 0.0, true, end, 0.0, sense, result));
    return 1000;
}

long MakeEllipse(point const& centre, point const& xDirection, point const& yDirection, double a, double b,
                 point const& start, point const& mid, point const& end, QxStdAutoPtr<QxSpxCurve>& result)
{
    QxCoordinateSystem system;
    QXMATH_CHECK(system.SetSystem(centre, xDirection, yDirection));
    bool sense = true;
    QXMATH_CHECK(GetSense(centre, Cross(xDirection, yDirection), start, mid, end, sense));
    // Here the direction goes into the frame instead: the system is flipped for a clockwise arc,
    // and the curve is always made with a true sense.
    if (!sense)
        QXMATH_CHECK(system.FlipSystem());
    QxSpxCurve* made = nullptr;
    QXMATH_CHECK(MakeEllipse(system, a, b, true, start, 0.0, true, end, 0.0, true, made));
    if (!made)
        QXMATH_FAIL(1002);
    result.reset(made);
    return 1000;
}

// Takes the end points, their tangents and a point between them in the local frame of system, then
// moves the finished curve into place. result is replaced only once the transform has succeeded.
long MakeConic(stacks* workspace, QxCoordinateSystem const& system, point const& P0, point const& T0,
               point const& P2, point const& T2, point const& P1, QxStdAutoPtr<QxSpxCurve>& result)
{
    curve* record = nullptr;
    QXMATH_CHECK(MakeRawCurve(workspace, record));
    if (N_conarc(P0, T0, P2, T2, P1, record, workspace))
        QXMATH_CHECK(ConvertSpxErrorToGkStatus());
    QxStdAutoPtr<QxSpxCurve> made(new QxSpxCURVE(record, workspace));
    if (!made.get())
        QXMATH_FAIL(1002);
    QxSpxStack placing;
    rmatrix* matrix = nullptr;
    QXMATH_CHECK(system.LocalToGlobalTransform(placing(), matrix));
    QXMATH_CHECK(made->Transform(matrix));
    result.reset(made.release());
    return 1000;
}

// In the local frame the curve is y = x * x / (4 * focal), opening along yDirection, so its slope
// is x / (2 * focal). With focal 1, the point (2, 1) has the tangent (1, 1).
long MakeParabola(stacks* workspace, point const& vertex, point const& xDirection, point const& yDirection,
                  double focal, point const& start, point const& mid, point const& end,
                  QxStdAutoPtr<QxSpxCurve>& result)
{
    QxCoordinateSystem system;
    QXMATH_CHECK(system.SetSystem(vertex, xDirection, yDirection));
    point P0, P1, P2;
    QXMATH_CHECK(my_Local(system, start, P0));
    QXMATH_CHECK(my_Local(system, mid, P1));
    QXMATH_CHECK(my_Local(system, end, P2));
    point T0 = QxMakePoint(1.0, P0.x / (2.0 * focal), 0.0);
    point T2 = QxMakePoint(1.0, P2.x / (2.0 * focal), 0.0);
    // The tangents must point along the travel from start to end. They are written for growing x,
    // so both turn round when start has the larger x.
    if (P0.x > P2.x) {
        T0 = -T0;
        T2 = -T2;
    }
    QXMATH_CHECK(MakeConic(workspace, system, P0, T0, P2, T2, P1, result));
    return 1000;
}

// The curve is x²/a² - y²/b² = 1 in the local frame, and both tangents are taken with respect to y
// because x is not monotonic along a branch.
long MakeHyperbola(stacks* workspace, point const& centre, point const& xDirection, point const& yDirection,
                   double a, double b, point const& start, point const& mid, point const& end,
                   QxStdAutoPtr<QxSpxCurve>& result)
{
    QxCoordinateSystem system;
    QXMATH_CHECK(system.SetSystem(centre, xDirection, yDirection));
    point P0, P1, P2;
    QXMATH_CHECK(my_Local(system, start, P0));
    QXMATH_CHECK(my_Local(system, mid, P1));
    QXMATH_CHECK(my_Local(system, end, P2));
    // The sign of x at start picks the branch for both tangents, so all three points must lie on
    // the same one.
    double const sigma = P0.x < 0.0 ? -1.0 : 1.0;
    auto tangent = [&](point const& P) {
        // This is dx/dy. With a = b = 1 and y = 0.75 the root is 1.25 and the result 0.6, which is
        // y / x at the point (1.25, 0.75).
        return QxMakePoint(sigma * a * P.y / (b * b * std::sqrt(1.0 + P.y * P.y / (b * b))), 1.0, 0.0);
    };
    point T0 = tangent(P0), T2 = tangent(P2);
    if (P0.y > P2.y) {
        T0 = -T0;
        T2 = -T2;
    }
    QXMATH_CHECK(MakeConic(workspace, system, P0, T0, P2, T2, P1, result));
    return 1000;
}

long SpherePlaneIntersection(QxSpxPlane const* plane, QxSpxSphere const* sphere, double tolerance,
                             point const& start, point const& mid, point const& end,
                             QxStdAutoPtr<QxSpxCurve>& result)
{
    point const C = sphere->GetSystem().GetOrigin();
    point const O = plane->GetSystem().GetOrigin(), n = plane->GetSystem().GetZAxis();
    double const R = sphere->GetRadius();
    double const a = Dot(n, C - O);
    // A plane that misses the sphere or barely touches it is refused, which for a positive
    // tolerance also keeps the root below real. A radius of 5 and a distance of 3 give a circle of
    // radius 4.
    if (std::fabs(a) + tolerance > R)
        QXMATH_FAIL(1001);
    QXMATH_CHECK(MakeCircle(C - a * n, n, std::sqrt(R * R - a * a), start, mid, end, result));
    return 1000;
}

// c is the cosine between the axis and the plane's normal, and decides between lines, a circle and
// an ellipse.
long CylinderPlaneIntersection(QxSpxPlane const* plane, QxSpxCylinder const* cylinder, double tolerance,
                               point const& start, point const& mid, point const& end,
                               QxStdAutoPtr<QxSpxCurve>& result)
{
    point const C = cylinder->GetSystem().GetOrigin(), k = cylinder->GetSystem().GetZAxis();
    point const O = plane->GetSystem().GetOrigin(), n = plane->GetSystem().GetZAxis();
    double const r = cylinder->GetRadius();
    double const a = Dot(O - C, n), c = Dot(k, n);
    // The axis runs along the plane, so the section is made of straight lines, and start and end
    // settle which one is meant. This case comes first because the ellipse divides by c.
    if (std::fabs(c) < tolerance) {
        if (std::fabs(a) > r + tolerance)
            QXMATH_FAIL(1001);
        QXMATH_CHECK(my_Straight(start, end, result));
        return 1000;
    }
    if (std::fabs(c) > 1.0 - tolerance) {
        // Turning n round also changes the sign of a, so a * n gives the same centre either way.
        QXMATH_CHECK(MakeCircle(my_Add(C, a * n), k, r, start, mid, end, result));
        return 1000;
    }
    // The axis projected into the plane is the long direction. With r = 2 and c = 0.5 the half
    // axes are 4 and 2, and a / c is how far along the axis the plane is met.
    point const x = k - c * n;
    QXMATH_CHECK(MakeEllipse(my_Add(C, (a / c) * k), x, Cross(n, x), r / std::fabs(c), r, start, mid, end, result));
    return 1000;
}

long ConePlaneIntersection(stacks* workspace, QxSpxPlane const* plane, QxSpxCone const* cone, double tolerance,
                           point const& start, point const& mid, point const& end,
                           QxStdAutoPtr<QxSpxCurve>& result)
{
    point A;
    QXMATH_CHECK(cone->GetApexPoint(A));
    double const alpha = cone->GetSemiAngle();
    point k = cone->GetSystem().GetZAxis();
    point const O = plane->GetSystem().GetOrigin();
    point n = plane->GetSystem().GetZAxis();
    double d = Dot(O - A, n);
    // Turning n and k so that d and c are not negative leaves the plane and the double cone
    // unchanged, and the formulas below need only one set of signs.
    if (d < 0.0) {
        n = -n;
        d = -d;
    }
    double c = Dot(n, k);
    if (c < 0.0) {
        k = -k;
        c = -c;
    }
    double const s = std::sin(alpha);
    // The plane goes through the apex. If c exceeds s it meets the cone in that point alone, which
    // is no curve; otherwise the section is straight.
    if (std::fabs(d) < 1e-12) {
        if (c > s)
            QXMATH_FAIL(1001);
        QXMATH_CHECK(my_Straight(start, end, result));
        return 1000;
    }
    if (c > 1.0 - tolerance) {
        QXMATH_CHECK(MakeCircle(my_Add(A, d * n), n, d * std::tan(alpha), start, mid, end, result));
        return 1000;
    }
    // The plane is parallel to one ruling of the cone. This has to be caught before D, which would
    // be zero here and is divided by below. For a half angle of 45 degrees the vertex is at A + d
    // * n and the focal length is d / 2.
    if (std::fabs(c - s) < 1e-12) {
        point const m = Normalize(k - c * n);
        double const q = std::sqrt(1.0 - c * c);
        point const vertex = my_Add(my_Add(A, d * n), (d / 2.0) * (q / c - c / q) * m);
        double const f = (d / 2.0) * c / q;
        QXMATH_CHECK(MakeParabola(workspace, vertex, Cross(m, n), m, f, start, mid, end, result));
        return 1000;
    }
    // D is positive for an ellipse and negative for a hyperbola; one set of formulas serves both
    // through its absolute value. For a half angle of 30 degrees, d = 1 and c * c = 0.5, D is 0.25
    // and the half axes are about 1.732 and 1.
    double const D = c * c - s * s;
    point const centre = my_Add(A, (d * c / D) * k) - (d * s * s / D) * n;
    point const o = Normalize(k - c * n);
    point const t = Cross(n, o);
    double const major = std::fabs(d / D) * s * std::cos(alpha);
    double const minor = d * s / std::sqrt(std::fabs(D));
    if (c > s)
        QXMATH_CHECK(MakeEllipse(centre, o, t, major, minor, start, mid, end, result));
    else
        QXMATH_CHECK(MakeHyperbola(workspace, centre, o, t, major, minor, start, mid, end, result));
    return 1000;
}
