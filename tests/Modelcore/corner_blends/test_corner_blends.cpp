// Corner blends: the rolling-ball corner of three quarter-cylinders, a bent
// four-sided corner and the input the corner builder refuses.

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBlendSurface.h"
#include "GkContext.h"
#include "GkExtent2d.h"
#include "GkSolutionArray.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

double const kPi = 3.141592653589793;

struct Corner {
    std::vector<std::unique_ptr<GkCurve>> own;
    std::vector<std::unique_ptr<GkSurface>> ownSurfaces;
    GkTA<GkCurve*> curves{0, nullptr, 0};
    GkTA<GkOrTy> orientations{0, nullptr, 0};
    GkTA<GkBSplineCurve*> uv{0, nullptr, 0};
    GkTA<GkSurface*> surfaces{0, nullptr, 0};
    void Add(GkBSplineCurve* c, GkOrTy o, GkSurface* s)
    {
        own.emplace_back(c);
        ownSurfaces.emplace_back(s);
        curves.Add(c);
        orientations.Add(o);
        uv.Add(nullptr);
        surfaces.Add(s);
    }
};

struct Result {
    GkTA<GkSurface*> surfaces{0, nullptr, 0};
    GkTA<GkBSplineCurve*> split{0, nullptr, 0};
    ~Result()
    {
        for (unsigned long i = 0; i < surfaces.GetSize(); ++i)
            delete surfaces[i];
        for (unsigned long i = 0; i < split.GetSize(); ++i)
            delete split[i];
    }
};

class CornerBlends : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};

    GkBSplineCurve* Arc(GkVector3d const& centre, GkVector3d const& a, GkVector3d const& b)
    {
        GkBSplineCurve* c = nullptr;
        EXPECT_EQ(1000, GkBSplineCurve::CreateArcFromPoints(ctx, 3, centre, a, b, GK_NURB_CIRCLE_QUADRATIC, c));
        return c;
    }
    GkBSplineSurface* Ruled(GkBSplineCurve* a, GkBSplineCurve* b)
    {
        GkBSplineSurface* s = nullptr;
        EXPECT_EQ(1000, GkBSplineSurface::CreateRuledSurface(ctx, *a, *b, GK_SURF_PARAM_V, s));
        // The blends take u as the parameter across a boundary.
        EXPECT_EQ(1000, s->SwapUV());
        delete a;
        delete b;
        return s;
    }
};

// The smallest distance from p to any of the surfaces, with that surface's
// normal at the foot.
double Nearest(GkTA<GkSurface*> const& surfaces, GkVector3d const& p, GkVector3d& normal)
{
    double best = 1e9;
    for (unsigned long i = 0; i < surfaces.GetSize(); ++i) {
        GkSolution buffer[4];
        GkSolutionArray sols(4, buffer);
        GkSurface const& s = *surfaces[i];
        if (s.GlobalPointSolve(s.GetNaturalUVDomain(), 3, p, 1e-10, nullptr, 0, sols) != 1000 || !sols.GetSize())
            continue;
        GkVector2d const uv(sols[0].m_sStart.m_dParameters[0], sols[0].m_sStart.m_dParameters[1]);
        GkVector3d q;
        if (s.EvaluatePoint(uv, q) != 1000)
            continue;
        double const d = q.DistanceBetween(p);
        if (d < best) {
            best = d;
            s.EvaluateNormal(uv, 1, 1, normal);
        }
    }
    return best;
}

} // namespace

// Quarter-cylinders of radius 1 along the x, y and z axes meet around the
// octant of the unit sphere; the corner closes the gap on their boundary
// arcs, leaves them tangentially and stays near the sphere: as one two-rail
// sweep, or, with the sweep skipped, as a tip strip and a Coons patch.
TEST_F(CornerBlends, ThreeQuarterCylinders)
{
    for (int skipRailSweep : {0, 1}) {
        SCOPED_TRACE(skipRailSweep);
        Corner c;
        GkVector3d const o(0, 0, 0), X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
        // Side arcs in the planes z = 0, x = 0 and y = 0, head to tail; each
        // cylinder runs away from the octant.
        c.Add(Arc(o, X, Y), 1, Ruled(Arc(o, X, Y), Arc(-Z, X - Z, Y - Z)));
        c.Add(Arc(o, Y, Z), 1, Ruled(Arc(o, Y, Z), Arc(-X, Y - X, Z - X)));
        c.Add(Arc(o, Z, X), 1, Ruled(Arc(o, Z, X), Arc(-Y, Z - Y, X - Y)));
        double const tolerance = 1e-3, angle = 2.0 * kPi / 180.0;
        Result r;
        unsigned long splitKind = 0;
        ReportCapture reports;
        ASSERT_EQ(1000, GkBlendSurface::CreateCornerBlend(ctx, c.curves, c.orientations, c.uv, c.surfaces, tolerance,
                                                          angle, skipRailSweep, 0, nullptr, r.surfaces, r.split,
                                                          splitKind))
            << reports.Text();
        EXPECT_EQ(9999ul, splitKind);
        EXPECT_EQ(skipRailSweep ? 2u : 1u, r.surfaces.GetSize());
        // Boundaries and normals, 20 samples a side.
        for (unsigned long side = 0; side < 3; ++side)
            for (int k = 0; k < 20; ++k) {
                double const a = 0.5 * kPi * (k + 0.5) / 20.0;
                GkVector3d p;
                ASSERT_EQ(1000, c.curves[side]->EvaluatePointNormalized(a / (0.5 * kPi), p));
                GkVector3d n;
                EXPECT_LT(Nearest(r.surfaces, p, n), tolerance) << side << " " << k;
                // The cylinders' normal on their boundary arc is the radius.
                EXPECT_GT(std::fabs(n.Dot(p)) / p.Length(), std::cos(angle)) << side << " " << k;
            }
        for (unsigned long i = 0; i < r.surfaces.GetSize(); ++i) {
            GkExtent2d const d = r.surfaces[i]->GetNaturalUVDomain();
            for (int a = 0; a <= 10; ++a)
                for (int b = 0; b <= 10; ++b) {
                    GkVector3d p;
                    ASSERT_EQ(1000, r.surfaces[i]->EvaluatePoint(d.Evaluate(a / 10.0, b / 10.0), p));
                    EXPECT_NEAR(p.Length(), 1.0, 0.05) << i;
                }
        }
    }
}

// The tip fraction is taken only strictly between 0 and 0.601: none, 0 and
// 0.7 all give the tip of the default fraction one half. The rail sweep,
// which makes no tip, is skipped.
TEST_F(CornerBlends, TipFractionRange)
{
    Corner c;
    GkVector3d const o(0, 0, 0), X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    c.Add(Arc(o, X, Y), 1, Ruled(Arc(o, X, Y), Arc(-Z, X - Z, Y - Z)));
    c.Add(Arc(o, Y, Z), 1, Ruled(Arc(o, Y, Z), Arc(-X, Y - X, Z - X)));
    c.Add(Arc(o, Z, X), 1, Ruled(Arc(o, Z, X), Arc(-Y, Z - Y, X - Y)));
    auto tipPoint = [&](double* fraction) {
        Result r;
        unsigned long kind = 0;
        EXPECT_EQ(1000, GkBlendSurface::CreateCornerBlend(ctx, c.curves, c.orientations, c.uv, c.surfaces, 1e-3,
                                                          0.03, 1, 0, fraction, r.surfaces, r.split, kind));
        GkVector3d p(9, 9, 9);
        if (r.surfaces.GetSize())
            r.surfaces[0]->EvaluatePoint(r.surfaces[0]->GetNaturalUVDomain().Evaluate(0.0, 0.0), p);
        return p;
    };
    double half = 0.5, none = 0.0, large = 0.7, small = 0.3;
    GkVector3d const expected = tipPoint(&half);
    EXPECT_EQ(0.0, tipPoint(nullptr).DistanceBetween(expected));
    EXPECT_EQ(0.0, tipPoint(&none).DistanceBetween(expected));
    EXPECT_EQ(0.0, tipPoint(&large).DistanceBetween(expected));
    EXPECT_GT(tipPoint(&small).DistanceBetween(expected), 1e-3);
}

// A flat annular corner bounded by two arcs of 240 degrees turns by more
// than half a circle: it is made as a middle strip and two end patches, the
// second arc's pieces coming back to the caller.
TEST_F(CornerBlends, BentFourSidedCorner)
{
    Corner c;
    double const a0 = 0.0, a1 = 240.0 * kPi / 180.0;
    auto at = [](double r, double a) { return GkVector3d(r * std::cos(a), r * std::sin(a), 0.0); };
    auto arc = [&](double r) {
        // Two arcs of 120 degrees joined: an arc of more than a half circle.
        GkBSplineCurve* first = Arc(GkVector3d(0, 0, 0), at(r, a0), at(r, a1 / 2));
        GkBSplineCurve* second = Arc(GkVector3d(0, 0, 0), at(r, a1 / 2), at(r, a1));
        GkTA<GkBSplineCurve*> pair(0, nullptr, 0);
        pair.Add(first);
        pair.Add(second);
        GkBSplineCurve* joined = nullptr;
        EXPECT_EQ(1000, GkBSplineCurve::CreateByJoining(ctx, pair, nullptr, joined));
        delete first;
        delete second;
        return joined;
    };
    auto line = [&](GkVector3d const& a, GkVector3d const& b) {
        GkBSplineCurve* l = nullptr;
        EXPECT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, a, b, l, 0));
        return l;
    };
    // The plane around the region: annuli outside the arcs, strips beyond
    // the two radial sides.
    c.Add(line(at(1, a0), at(2, a0)), 1, Ruled(line(at(1, a0), at(2, a0)), line(at(1, a0) - GkVector3d(0, 1, 0),
                                                                                 at(2, a0) - GkVector3d(0, 1, 0))));
    c.Add(arc(2), 1, Ruled(arc(2), arc(3)));
    c.Add(line(at(2, a1), at(1, a1)), 1,
          Ruled(line(at(2, a1), at(1, a1)), line(at(2, a1) + 0.5 * at(1, a1 - kPi / 2), at(1, a1) + 0.5 * at(1, a1 - kPi / 2))));
    c.Add(arc(1), 2, Ruled(arc(1), arc(0.5)));
    Result r;
    unsigned long splitKind = 0;
    ReportCapture reports;
    ASSERT_EQ(1000, GkBlendSurface::CreateCornerBlend(ctx, c.curves, c.orientations, c.uv, c.surfaces, 1e-3,
                                                      2.0 * kPi / 180.0, 1, 0, nullptr, r.surfaces, r.split,
                                                      splitKind))
        << reports.Text();
    EXPECT_EQ(3u, r.surfaces.GetSize());
    EXPECT_EQ(6u, r.split.GetSize());
    EXPECT_EQ(2ul, splitKind);
    for (unsigned long i = 0; i < r.surfaces.GetSize(); ++i) {
        GkExtent2d const d = r.surfaces[i]->GetNaturalUVDomain();
        for (int a = 0; a <= 8; ++a)
            for (int b = 0; b <= 8; ++b) {
                GkVector3d p;
                ASSERT_EQ(1000, r.surfaces[i]->EvaluatePoint(d.Evaluate(a / 8.0, b / 8.0), p));
                EXPECT_NEAR(p.z, 0.0, 1e-3) << i;
                double const radius = std::hypot(p.x, p.y);
                EXPECT_GT(radius, 1.0 - 1e-3) << i;
                EXPECT_LT(radius, 2.0 + 1e-3) << i;
            }
    }
}

// Short or wrong input: a clear code, no surfaces, no split pieces, the
// caller's curves untouched.
TEST_F(CornerBlends, Refusals)
{
    Corner c;
    GkVector3d const o(0, 0, 0), X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    c.Add(Arc(o, X, Y), 1, nullptr);
    c.Add(Arc(o, Y, Z), 1, nullptr);
    c.Add(Arc(o, Z, X), 1, nullptr);
    GkVector3d before;
    ASSERT_EQ(1000, c.curves[0]->EvaluatePointNormalized(0.0, before));
    struct Case {
        unsigned long curves, orientations;
        long code;
    } const cases[] = {{2, 3, 1001}, {3, 2, 1001}};
    for (auto const& k : cases) {
        SCOPED_TRACE(&k - cases);
        GkTA<GkCurve*> curves(0, nullptr, 0);
        GkTA<GkOrTy> orientations(0, nullptr, 0);
        for (unsigned long i = 0; i < k.curves; ++i)
            curves.Add(c.curves[i]);
        for (unsigned long i = 0; i < k.orientations; ++i)
            orientations.Add(1);
        Result r;
        unsigned long splitKind = 0;
        EXPECT_EQ(k.code, GkBlendSurface::CreateCornerBlend(ctx, curves, orientations, c.uv, c.surfaces, 1e-3, 0.03,
                                                            0, 0, nullptr, r.surfaces, r.split, splitKind));
        EXPECT_EQ(0u, r.surfaces.GetSize());
        EXPECT_EQ(0u, r.split.GetSize());
        EXPECT_EQ(9999ul, splitKind);
    }
    GkVector3d after;
    ASSERT_EQ(1000, c.curves[0]->EvaluatePointNormalized(0.0, after));
    EXPECT_EQ(0.0, before.DistanceBetween(after));
}

// A rail on the vertical unit cylinder (the quarter of its top circle), a
// pivot above the centre and two quarter-circle end sections: the profiles
// are great-circle arcs and the blend is the octant of the unit sphere,
// leaving the cylinder tangentially along the rail.
TEST_F(CornerBlends, PivotRotationalOctant)
{
    GkVector3d const o(0, 0, 0), X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    std::unique_ptr<GkBSplineCurve> rail(Arc(o, X, Y)), first(Arc(o, X, Z)), second(Arc(o, Y, Z));
    std::unique_ptr<GkBSplineSurface> cylinder(Ruled(Arc(o, X, Y), Arc(-Z, X - Z, Y - Z)));
    GkBSplineCurve* point = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreatePointCurve(ctx, Z, 3, point));
    std::unique_ptr<GkBSplineCurve> pivot(point);
    GkBSplineCurve* uv = nullptr;
    double m1 = 0.0, m2 = 0.0;
    ASSERT_EQ(1000, cylinder->DropCurve(ctx, *rail, 1e-9, m1, m2, uv));
    std::unique_ptr<GkBSplineCurve> ownUV(uv);
    GkBlendSection s1(first.get(), nullptr, 0, 0), s2(second.get(), nullptr, 0, 0), s4(pivot.get(), nullptr, 0, 0);
    GkBlendSection s3(uv, cylinder.get(), rail.get(), 0, GK_CROSS_BOUNDARY_FIRST);
    GkBlendSurface blend(&s1, &s2, &s3, &s4, 1e-4, 1.0, 0.0, 0.0);
    blend.SetNumberRailSteps(8);
    GkBSplineSurface* surface = nullptr;
    ReportCapture reports;
    ASSERT_EQ(1000, blend.CreatePivotRotationalBlend(ctx, surface)) << reports.Text();
    std::unique_ptr<GkBSplineSurface> own(surface);
    EXPECT_EQ(9u, blend.GetProfileCurves().GetSize());
    GkExtent2d const d = surface->GetNaturalUVDomain();
    double worst = 0.0;
    for (int a = 0; a <= 10; ++a)
        for (int b = 0; b <= 10; ++b) {
            GkVector3d p;
            ASSERT_EQ(1000, surface->EvaluatePoint(d.Evaluate(a / 10.0, b / 10.0), p));
            worst = std::fmax(worst, std::fabs(p.Length() - 1.0));
        }
    EXPECT_LT(worst, 1e-3);
    GkTA<GkSurface*> one(0, nullptr, 0);
    one.Add(surface);
    for (int k = 0; k <= 10; ++k) {
        GkVector3d p, n;
        ASSERT_EQ(1000, rail->EvaluatePointNormalized(k / 10.0, p));
        EXPECT_LT(Nearest(one, p, n), 1e-4);
        EXPECT_NEAR(n.z, 0.0, 0.02) << k;
    }
    // End sections of different kinds are refused without a report.
    std::unique_ptr<GkBSplineCurve> line;
    {
        GkBSplineCurve* l = nullptr;
        ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, Y, Z, l, 0));
        line.reset(l);
    }
    GkBlendSection straight(line.get(), nullptr, 0, 0);
    GkBlendSurface mixed(&s1, &straight, &s3, &s4, 1e-4, 1.0, 0.0, 0.0);
    reports.Clear();
    EXPECT_EQ(1001, mixed.CreatePivotRotationalBlend(ctx, surface));
    EXPECT_EQ(nullptr, surface);
    EXPECT_TRUE(reports.codes.empty());
}

// The flat rectangle [0, 2] x [0, 1]: a blend between its long sides with
// its short ends replaced by fills; every piece stays in the rectangle.
TEST_F(CornerBlends, FourSidedEndBlend)
{
    auto line = [&](GkVector3d const& a, GkVector3d const& b) {
        GkBSplineCurve* l = nullptr;
        EXPECT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, a, b, l, 0));
        return std::unique_ptr<GkBSplineCurve>(l);
    };
    auto c1 = line({0, 0, 0}, {0, 1, 0}), c2 = line({2, 0, 0}, {2, 1, 0});
    auto c3 = line({0, 0, 0}, {2, 0, 0}), c4 = line({0, 1, 0}, {2, 1, 0});
    GkBlendSection s1(c1.get(), nullptr, 0, 0), s2(c2.get(), nullptr, 0, 0), s3(c3.get(), nullptr, 0, 0),
        s4(c4.get(), nullptr, 0, 0);
    GkBlendSurface blend(&s1, &s2, &s3, &s4, 1e-4, 2.0, 0.0, 0.0);
    blend.SetNumberRailSteps(4);
    Result r;
    ReportCapture reports;
    ASSERT_EQ(1000, blend.Create4SidedEndBlend(ctx, 1e-4, r.surfaces)) << reports.Text();
    EXPECT_GE(r.surfaces.GetSize(), 3u);
    for (unsigned long i = 0; i < r.surfaces.GetSize(); ++i) {
        GkExtent2d const d = r.surfaces[i]->GetNaturalUVDomain();
        for (int a = 0; a <= 4; ++a)
            for (int b = 0; b <= 4; ++b) {
                GkVector3d p;
                ASSERT_EQ(1000, r.surfaces[i]->EvaluatePoint(d.Evaluate(a / 4.0, b / 4.0), p));
                EXPECT_NEAR(p.z, 0.0, 1e-6) << i;
                EXPECT_GT(std::fmin(p.x, p.y), -1e-3) << i;
                EXPECT_LT(p.x, 2.0 + 1e-3) << i;
                EXPECT_LT(p.y, 1.0 + 1e-3) << i;
            }
    }
}

// The double blend of the unit square's sides: with one rail step its
// profiles are the approximated third and fourth sides and the surface is
// the flat square; with three steps two inner profiles join them. An
// iso-stepping blend whose fourth section is no point is refused without a
// report.
TEST_F(CornerBlends, DoubleAndIsoSteppingBlends)
{
    auto line = [&](GkVector3d const& a, GkVector3d const& b) {
        GkBSplineCurve* l = nullptr;
        EXPECT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, a, b, l, 0));
        return std::unique_ptr<GkBSplineCurve>(l);
    };
    auto c1 = line({0, 0, 0}, {0, 1, 0}), c2 = line({1, 0, 0}, {1, 1, 0});
    auto c3 = line({0, 0, 0}, {1, 0, 0}), c4 = line({0, 1, 0}, {1, 1, 0});
    GkBlendSection s1(c1.get(), nullptr, 0, 0), s2(c2.get(), nullptr, 0, 0), s3(c3.get(), nullptr, 0, 0),
        s4(c4.get(), nullptr, 0, 0);
    {
        GkBlendSurface blend(&s1, &s2, &s3, &s4, 1e-6, 2.0, 0.0, 0.0);
        blend.SetNumberRailSteps(1);
        GkBSplineSurface* surface = nullptr;
        ReportCapture reports;
        ASSERT_EQ(1000, blend.CreateDoubleBlendSurface(ctx, surface)) << reports.Text();
        std::unique_ptr<GkBSplineSurface> own(surface);
        EXPECT_EQ(2u, blend.GetProfileCurves().GetSize());
        EXPECT_EQ(2u, blend.GetCrossCurves().GetSize());
        GkExtent2d const d = surface->GetNaturalUVDomain();
        for (int a = 0; a <= 4; ++a)
            for (int b = 0; b <= 4; ++b) {
                GkVector3d p;
                ASSERT_EQ(1000, surface->EvaluatePoint(d.Evaluate(a / 4.0, b / 4.0), p));
                EXPECT_NEAR(p.z, 0.0, 1e-9);
                EXPECT_GT(std::fmin(p.x, p.y), -1e-9);
                EXPECT_LT(std::fmax(p.x, p.y), 1.0 + 1e-9);
            }
    }
    {
        // Sections without surfaces have no frame: their constraints are
        // their points with zero derivatives, and the inner profiles run
        // straight across.
        GkBlendSurface blend(&s1, &s2, &s3, &s4, 1e-6, 2.0, 0.0, 0.0);
        blend.SetNumberRailSteps(3);
        GkBSplineSurface* surface = nullptr;
        ReportCapture reports;
        ASSERT_EQ(1000, blend.CreateDoubleBlendSurface(ctx, surface)) << reports.Text();
        std::unique_ptr<GkBSplineSurface> own(surface);
        EXPECT_EQ(4u, blend.GetProfileCurves().GetSize());
        GkExtent2d const d = surface->GetNaturalUVDomain();
        for (int a = 0; a <= 4; ++a)
            for (int b = 0; b <= 4; ++b) {
                GkVector3d p;
                ASSERT_EQ(1000, surface->EvaluatePoint(d.Evaluate(a / 4.0, b / 4.0), p));
                EXPECT_NEAR(p.z, 0.0, 1e-9);
            }
    }
    {
        GkBlendSurface blend(&s1, &s2, &s3, &s4, 1e-6, 2.0, 0.0, 0.0);
        GkBSplineSurface* surface = nullptr;
        ReportCapture reports;
        EXPECT_EQ(1001, blend.CreateIsoSteppingBlend(ctx, surface));
        EXPECT_EQ(nullptr, surface);
        EXPECT_EQ(0u, blend.GetProfileCurves().GetSize());
        EXPECT_TRUE(reports.codes.empty());
    }
}

// A rolling-ball fillet of radius 1 between the floor z = 0 and the wall
// x = 0 along y: the oriented sweep makes circular profiles in the planes
// y = const (fixed, or from the boundary tangents) and the blend is the
// quarter cylinder about the axis (1, y, 1).
TEST_F(CornerBlends, TangentOrientedSweepOfAFillet)
{
    auto line = [&](GkVector3d const& a, GkVector3d const& b) {
        GkBSplineCurve* l = nullptr;
        EXPECT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, a, b, l, 0));
        return std::unique_ptr<GkBSplineCurve>(l);
    };
    auto plane = [&](GkVector3d const& a, GkVector3d const& b, GkVector3d const& c, GkVector3d const& d) {
        GkBSplineSurface* s = nullptr;
        EXPECT_EQ(1000, GkBSplineSurface::CreateBilinearSurface(ctx, a, b, c, d, s));
        return std::unique_ptr<GkBSplineSurface>(s);
    };
    auto floor = plane({1, 0, 0}, {2, 0, 0}, {1, 2, 0}, {2, 2, 0});
    auto wall = plane({0, 0, 1}, {0, 0, 2}, {0, 2, 1}, {0, 2, 2});
    auto onFloor = line({1, 0, 0}, {1, 2, 0}), onWall = line({0, 0, 1}, {0, 2, 1});
    auto uvFloor = line({0, 0, 0}, {0, 1, 0}), uvWall = line({0, 0, 0}, {0, 1, 0});
    std::unique_ptr<GkBSplineCurve> near(Arc({1, 0, 1}, {1, 0, 0}, {0, 0, 1})), far(Arc({1, 2, 1}, {1, 2, 0}, {0, 2, 1}));
    for (int orient : {0, 1}) {
        SCOPED_TRACE(orient);
        GkBlendSection s1(uvFloor.get(), floor.get(), onFloor.get(), 0, GK_CROSS_BOUNDARY_FIRST);
        GkBlendSection s2(uvWall.get(), wall.get(), onWall.get(), 0, GK_CROSS_BOUNDARY_FIRST);
        GkBlendSection s3(near.get(), nullptr, 0, 0), s4(far.get(), nullptr, 0, 0);
        GkBlendSurface blend(&s1, &s2, &s3, &s4, 1e-4, 2.0, 0.0, 0.0);
        GkBSplineSurface* surface = nullptr;
        ReportCapture reports;
        ASSERT_EQ(1000, blend.CreateTangentOrientedSweep(ctx, orient, surface)) << reports.Text();
        std::unique_ptr<GkBSplineSurface> own(surface);
        GkExtent2d const d = surface->GetNaturalUVDomain();
        for (int a = 0; a <= 8; ++a)
            for (int b = 0; b <= 8; ++b) {
                GkVector3d p;
                ASSERT_EQ(1000, surface->EvaluatePoint(d.Evaluate(a / 8.0, b / 8.0), p));
                EXPECT_NEAR(std::hypot(p.x - 1.0, p.z - 1.0), 1.0, 1e-3);
                EXPECT_GT(p.y, -1e-6);
                EXPECT_LT(p.y, 2.0 + 1e-6);
            }
    }
}
