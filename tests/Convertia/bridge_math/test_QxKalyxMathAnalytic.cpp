// Elementary neutral surfaces as implicit functions: zero on the surface,
// with the gradient of the function, in model space through the frames.

#include "QxKalyxMath.h"

#include "GkMatrix.h"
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

QxCoordinateSystem System(point const& origin, point const& x, point const& y, point const& z)
{
    QxCoordinateSystem system;
    EXPECT_EQ(1000, system.SetSystem(origin, x, y, z));
    return system;
}

// A frame moved to (1, 2, 3) whose local z runs along model x.
QxCoordinateSystem Moved()
{
    return System(P(1, 2, 3), P(0, 1, 0), P(0, 0, 1), P(1, 0, 0));
}

// The gradient against central differences of F at p.
void ExpectGradient(QxAnalyticSurface const& s, point const& p)
{
    double const h = 1e-6;
    double const g[3] = {s.dFdx(p.x, p.y, p.z), s.dFdy(p.x, p.y, p.z), s.dFdz(p.x, p.y, p.z)};
    double const d[3] = {(s.F(p.x + h, p.y, p.z) - s.F(p.x - h, p.y, p.z)) / (2 * h),
                         (s.F(p.x, p.y + h, p.z) - s.F(p.x, p.y - h, p.z)) / (2 * h),
                         (s.F(p.x, p.y, p.z + h) - s.F(p.x, p.y, p.z - h)) / (2 * h)};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(d[i], g[i], 1e-6 * (1 + std::fabs(g[i])));
}

TEST(BridgeAnalytic, NeutralSurfacesBecomeTheirImplicitFunctions)
{
    QxSpxPlane plane;
    ASSERT_EQ(1000, plane.SetPlane(System(P(0, 0, 2), P(1, 0, 0), P(0, 1, 0), P(0, 0, 1))));
    QxSpxSphere sphere;
    ASSERT_EQ(1000, sphere.SetSphere(P(1, 2, 3), 2));
    QxSpxCylinder cylinder; // radius 2 along local x, 1 along local y
    ASSERT_EQ(1000, cylinder.SetCylinder(Moved(), 2, 1, 0, 1, 1));
    QxSpxTorus torus;
    ASSERT_EQ(1000, torus.SetTorus(Moved(), 5, 1));
    QxSpxTorus inner; // major radius below the minor: both sheets in one quartic
    ASSERT_EQ(1000, inner.SetTorus(Moved(), 1, 2, false));
    struct Case {
        char const* name;
        QxSpxSurface const* surface;
        std::vector<point> on;  // model points on the surface
        point off;              // a point off it
    } const cases[] = {
        {"plane", &plane, {P(5, -3, 2), P(0, 0, 2)}, P(0, 0, 3)},
        {"sphere", &sphere, {P(3, 2, 3), P(1, 2, 1)}, P(1, 2, 3)},
        // local (2, 0, z) is model (1 + z, 2 + 2, 3); local (0, 1, z) is model (1 + z, 2, 3 + 1)
        {"elliptic cylinder", &cylinder, {P(1.5, 4, 3), P(-4, 2, 4)}, P(1, 3, 3)},
        {"torus", &torus, {P(1, 8, 3), P(1, 2, -3)}, P(1, 2, 3)},
        {"degenerate torus", &inner, {P(1, 5, 3), P(1, 1, 3)}, P(1, 2, 7)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(CanConvertToQxAnalyticSurface(c.surface));
        QxStdAutoPtr<QxAnalyticSurface> f;
        ASSERT_EQ(1000, Convert(c.surface, f));
        for (point const& p : c.on) {
            EXPECT_NEAR(0.0, f->F(p.x, p.y, p.z), 1e-12);
            ExpectGradient(*f, p);
        }
        EXPECT_GT(std::fabs(f->F(c.off.x, c.off.y, c.off.z)), 0.5);
    }
    // The wrappers that only turn or re-parameterize a plane give the plane's function.
    QxSpxInvertedSurface inverted;
    QxSpxPlane* wrapped = new QxSpxPlane;
    ASSERT_EQ(1000, wrapped->SetPlane(System(P(0, 0, 2), P(1, 0, 0), P(0, 1, 0), P(0, 0, 1))));
    ASSERT_EQ(1000, inverted.SetBaseSurface(wrapped));
    delete wrapped;
    QxStdAutoPtr<QxAnalyticSurface> f;
    ASSERT_EQ(1000, Convert(&inverted, f));
    EXPECT_EQ(1.0, f->F(7, 7, 3));
    // Anything else is refused, a plane with its parameters swapped too.
    QxSpxSwappedSurface swapped;
    QxSpxPlane* base = new QxSpxPlane;
    ASSERT_EQ(1000, base->SetPlane(System(P(0, 0, 2), P(1, 0, 0), P(0, 1, 0), P(0, 0, 1))));
    ASSERT_EQ(1000, swapped.SetBaseSurface(base));
    delete base;
    EXPECT_FALSE(CanConvertToQxAnalyticSurface(&swapped));
    EXPECT_EQ(1001, Convert(&swapped, f));
}

TEST(BridgeAnalytic, ConesAndTransposes)
{
    QxAnalyticCone apex(0, 0, 0.5);
    EXPECT_EQ(1.0, apex.GetScale());
    QxAnalyticCone cone(1, 1, std::atan(0.5)); // radius 1 + z / 2
    EXPECT_NEAR(0.0, cone.F(2, 0, 2), 1e-12);
    ExpectGradient(cone, P(0.3, 1.8, 1.2));
    GkMatrix a(2, 3), good(3, 2), bad(2, 3);
    for (unsigned long i = 0; i < 2; ++i)
        for (unsigned long j = 0; j < 3; ++j)
            a.SetAt(i, j, 10.0 * i + j);
    ASSERT_EQ(1000, Transpose(a, good));
    EXPECT_EQ(12.0, good.GetAt(2, 1));
    EXPECT_EQ(1005, Transpose(a, bad));
    point const c = Cross(P(1, 0, 0), P(0, 1, 0));
    EXPECT_EQ(1.0, c.z);
    EXPECT_DOUBLE_EQ(1.0, Dot(Normalize(P(3, 4, 0)), P(0.6, 0.8, 0)));
    point const d = 2.0 * (P(1, 2, 3) - -P(1, 1, 1));
    EXPECT_EQ(4.0, d.x);
}

} // namespace
