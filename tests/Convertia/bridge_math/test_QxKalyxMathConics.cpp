// Plane sections of spheres, cylinders and cones: the arc lies on both
// surfaces, runs from the start through the middle point to the end, and has
// the closed-form size of its conic.

#include "QxKalyxMath.h"

#include "QxSpxCurve.h"
#include "QxSpxObject.h"
#include "QxSpxSurface.h"

#include <cmath>
#include <functional>
#include <vector>

namespace {

point P(double x, double y, double z)
{
    return QxMakePoint(x, y, z);
}

QxCoordinateSystem Normal(point const& origin, point const& normal)
{
    QxCoordinateSystem system;
    EXPECT_EQ(1000, system.SetSystemNormal(origin, normal));
    return system;
}

double Length(point const& p)
{
    return std::sqrt(Dot(p, p));
}

// Samples of the arc: every one on both surfaces (the two functions vanish),
// the ends at start and end, and one sample near the middle point.
std::vector<point> Samples(QxSpxCurve const& c)
{
    double t0 = 0, t1 = 0;
    EXPECT_EQ(1000, c.GetParameterRange(t0, t1));
    std::vector<point> out;
    for (int k = 0; k <= 200; ++k) {
        point p;
        EXPECT_EQ(1000, c.Evaluate(t0 + (t1 - t0) * k / 200.0, p));
        out.push_back(p);
    }
    return out;
}

void ExpectArc(QxSpxCurve const& c, point const& start, point const& mid, point const& end,
               std::function<double(point const&)> const& first, std::function<double(point const&)> const& second)
{
    std::vector<point> s = Samples(c);
    EXPECT_NEAR(0.0, Length(s.front() - start), 1e-9);
    EXPECT_NEAR(0.0, Length(s.back() - end), 1e-9);
    double nearest = 1e9;
    for (point const& p : s) {
        EXPECT_NEAR(0.0, first(p), 1e-9);
        EXPECT_NEAR(0.0, second(p), 1e-9);
        nearest = std::fmin(nearest, Length(p - mid));
    }
    EXPECT_LT(nearest, 0.02); // passes by the middle point (to the sampling step)
}

TEST(BridgeConics, SphereSections)
{
    QxSpxSphere sphere;
    ASSERT_EQ(1000, sphere.SetSphere(P(0, 0, 0), 1));
    QxSpxPlane plane;
    ASSERT_EQ(1000, plane.SetPlane(Normal(P(0, 0, 0.6), P(0, 0, 1))));
    // Start on +x, clockwise seen from +z through -y, to -x: the arc takes the lower half.
    point const start = P(0.8, 0, 0.6), mid = P(0, -0.8, 0.6), end = P(-0.8, 0, 0.6);
    QxStdAutoPtr<QxSpxCurve> arc;
    ASSERT_EQ(1000, SpherePlaneIntersection(&plane, &sphere, 1e-6, start, mid, end, arc));
    ExpectArc(*arc, start, mid, end, [](point const& p) { return Dot(p, p) - 1; },
              [](point const& p) { return p.z - 0.6; });
    for (point const& p : Samples(*arc))
        EXPECT_LE(p.y, 1e-9);
    for (double z : {1.0, 0.9999995}) {
        QxSpxPlane touching;
        ASSERT_EQ(1000, touching.SetPlane(Normal(P(0, 0, z), P(0, 0, 1))));
        QxStdAutoPtr<QxSpxCurve> none;
        EXPECT_EQ(1001, SpherePlaneIntersection(&touching, &sphere, 1e-6, start, mid, end, none)) << z;
        EXPECT_EQ(nullptr, none.get());
    }
}

TEST(BridgeConics, CylinderSections)
{
    QxSpxCylinder cylinder;
    ASSERT_EQ(1000, cylinder.SetCylinder(Normal(P(0, 0, 0), P(0, 0, 1)), 1));
    auto onCylinder = [](point const& p) { return p.x * p.x + p.y * p.y - 1; };
    double const r3 = std::sqrt(3.0);
    // A plane through (0, 0, 2) tilted by 30 degrees: an ellipse with semi-axes 2/sqrt(3) and 1.
    QxSpxPlane tilted;
    point const n = P(0.5, 0, r3 / 2);
    ASSERT_EQ(1000, tilted.SetPlane(Normal(P(0, 0, 2), n)));
    auto z = [&](double x) { return 2 - x / r3; };
    point const start = P(1, 0, z(1)), mid = P(0, 1, 2), end = P(-1, 0, z(-1));
    QxStdAutoPtr<QxSpxCurve> ellipse;
    ASSERT_EQ(1000, CylinderPlaneIntersection(&tilted, &cylinder, 1e-6, start, mid, end, ellipse));
    ExpectArc(*ellipse, start, mid, end, onCylinder, [&](point const& p) { return Dot(n, p - P(0, 0, 2)); });
    double longest = 0, shortest = 1e9;
    for (point const& p : Samples(*ellipse)) {
        longest = std::fmax(longest, Length(p - P(0, 0, 2)));
        shortest = std::fmin(shortest, Length(p - P(0, 0, 2)));
    }
    EXPECT_NEAR(2 / r3, longest, 1e-9);
    EXPECT_NEAR(1.0, shortest, 1e-6);
    // Perpendicular, with the normal given downwards: a circle of radius 1 at z = 5.
    QxSpxPlane across;
    ASSERT_EQ(1000, across.SetPlane(Normal(P(0, 0, 5), P(0, 0, -1))));
    QxStdAutoPtr<QxSpxCurve> circle;
    ASSERT_EQ(1000, CylinderPlaneIntersection(&across, &cylinder, 1e-6, P(1, 0, 5), P(0, 1, 5), P(-1, 0, 5), circle));
    ExpectArc(*circle, P(1, 0, 5), P(0, 1, 5), P(-1, 0, 5), onCylinder, [](point const& p) { return p.z - 5; });
    // Along the axis: a line at distance 0.5, nothing at 1.5.
    QxSpxPlane along;
    ASSERT_EQ(1000, along.SetPlane(Normal(P(0.5, 0, 0), P(1, 0, 0))));
    QxStdAutoPtr<QxSpxCurve> line;
    ASSERT_EQ(1000, CylinderPlaneIntersection(&along, &cylinder, 1e-6, P(0.5, r3 / 2, 0), P(0.5, r3 / 2, 1),
                                              P(0.5, r3 / 2, 2), line));
    ExpectArc(*line, P(0.5, r3 / 2, 0), P(0.5, r3 / 2, 1), P(0.5, r3 / 2, 2), onCylinder,
              [](point const& p) { return p.x - 0.5; });
    QxSpxPlane beside;
    ASSERT_EQ(1000, beside.SetPlane(Normal(P(1.5, 0, 0), P(1, 0, 0))));
    QxStdAutoPtr<QxSpxCurve> none;
    EXPECT_EQ(1001, CylinderPlaneIntersection(&beside, &cylinder, 1e-6, P(0, 0, 0), P(0, 0, 1), P(0, 0, 2), none));
}

// A cone with its apex at the origin, axis z and semi-angle 45 degrees.
TEST(BridgeConics, ConeSections)
{
    QxSpxCone cone;
    double const pi = 3.14159265358979323846;
    ASSERT_EQ(1000, cone.SetCone(P(0, 0, 1), P(0, 0, 1), 1, pi / 4));
    point apex;
    ASSERT_EQ(1000, cone.GetApexPoint(apex));
    ASSERT_NEAR(0.0, Length(apex), 1e-12);
    auto onCone = [](point const& p) { return p.x * p.x + p.y * p.y - p.z * p.z; };
    QxSpxStack workspace;
    struct Case {
        char const* name;
        point origin, normal;
        point start, mid, end;
    } const cases[] = {
        {"circle", P(0, 0, 2), P(0, 0, 1), P(2, 0, 2), P(0, 2, 2), P(-2, 0, 2)},
        {"line", P(0, 0, 0), P(1, 0, 0), P(0, 1, 1), P(0, 2, 2), P(0, 3, 3)},
        // z = x + 1: parallel to a line of the cone; x = (y^2 - 1) / 2 on it.
        {"parabola", P(0, 0, 1), P(-1, 0, 1), P(0, 1, 1), P(-0.5, 0, 0.5), P(0, -1, 1)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QxSpxPlane plane;
        ASSERT_EQ(1000, plane.SetPlane(Normal(c.origin, c.normal)));
        point const n = Normalize(c.normal);
        QxStdAutoPtr<QxSpxCurve> arc;
        ASSERT_EQ(1000, ConePlaneIntersection(workspace(), &plane, &cone, 1e-6, c.start, c.mid, c.end, arc));
        ExpectArc(*arc, c.start, c.mid, c.end, onCone, [&](point const& p) { return Dot(n, p - c.origin); });
    }
}

} // namespace
