// Joining along a common edge, trimming to a domain, measures and boundary
// adjustment.

#include "BuildFixtures.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

using namespace build_fixtures;

namespace {

class BSurfJoin : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
};

class NotifyLog : public GkBSplineSurface {
public:
    explicit NotifyLog(const void* record) : GkBSplineSurface(record) {}
    void Notify(GkNotifyOperation op, void* a, void* b) override
    {
        log.push_back((int)op);
        GkBSplineSurface::Notify(op, a, b);
    }
    std::vector<int> log;
};

// A surface of the given record that logs its notices; the record is copied.
NotifyLog* Logged(GkContext const& ctx, GkBSplineSurface* made)
{
    NotifyLog* s = new (ctx) NotifyLog(made->GetQdNurbPointer());
    delete made;
    s->log.clear();
    return s;
}

} // namespace

TEST_F(BSurfJoin, JoiningTwoPatchesAlongACommonEdge)
{
    // A: x in [0, 1]; B: x in [1, 2], same orientation; A's u-max meets B's u-min.
    NotifyLog* a = Logged(ctx, Bilinear(ctx, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0.5}));
    GkBSplineSurface* b = Bilinear(ctx, {1, 0, 0}, {2, 0, 0}, {1, 1, 0.5}, {2, 1, 1});
    ASSERT_EQ(1000, a->JoinWith(0, 0, b, 0, 1, 1e-6));
    EXPECT_EQ((std::vector<int>{3, 4}), a->log);
    GkExtent2d const d = a->GetNaturalUVDomain();
    EXPECT_DOUBLE_EQ(d.GetMin().x, 0.0);
    EXPECT_LT(At(*a, d.GetMin().x, d.GetMin().y).DistanceBetween(GkVector3d(0, 0, 0)), 1e-12);
    EXPECT_LT(At(*a, d.GetMax().x, d.GetMax().y).DistanceBetween(GkVector3d(2, 1, 1)), 1e-12);
    // A is (u, v, uv/2), B is (1 + u, v, v/2 + uv/2).
    for (GkVector3d p : {GkVector3d(0.25, 0.5, 0.0625), GkVector3d(1.5, 0.5, 0.375), GkVector3d(1, 0.3, 0.15)})
        EXPECT_LT(DistanceTo(*a, p), 1e-9) << p.x;
    delete b;
    delete a;
}

TEST_F(BSurfJoin, JoiningTwoMinimumSidesReversesTheOther)
{
    // A's u-min side (x = 0) meets B's u-min side; B runs on towards x = -1.
    GkBSplineSurface* a = Bilinear(ctx, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0});
    GkBSplineSurface* b = Bilinear(ctx, {0, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {-1, 1, 0});
    ASSERT_EQ(1000, a->JoinWith(0, 1, b, 0, 1, 1e-6));
    GkExtent2d const d = a->GetNaturalUVDomain();
    EXPECT_LT(At(*a, d.GetMin().x, d.GetMin().y).DistanceBetween(GkVector3d(-1, 0, 0)), 1e-12);
    EXPECT_LT(At(*a, d.GetMax().x, d.GetMax().y).DistanceBetween(GkVector3d(1, 1, 0)), 1e-12);
    delete b;
    delete a;
}

TEST_F(BSurfJoin, JoiningSidesThatRunOppositeReversesTheOtherAlongThem)
{
    GkBSplineSurface* a = Bilinear(ctx, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0});
    // B's u-min side is A's u-max side, but B's v runs from y = 1 to y = 0.
    GkBSplineSurface* b = Bilinear(ctx, {1, 1, 0}, {2, 1, 0}, {1, 0, 0}, {2, 0, 0});
    ASSERT_EQ(1000, a->JoinWith(0, 0, b, 0, 1, 1e-6));
    GkExtent2d const d = a->GetNaturalUVDomain();
    EXPECT_LT(At(*a, d.GetMax().x, d.GetMin().y).DistanceBetween(GkVector3d(2, 0, 0)), 1e-12);
    EXPECT_LT(At(*a, d.GetMax().x, d.GetMax().y).DistanceBetween(GkVector3d(2, 1, 0)), 1e-12);
    delete b;
    delete a;
}

TEST_F(BSurfJoin, JoinRefusesAMissingSurface)
{
    ReportCapture capture;
    GkBSplineSurface* a = Bilinear(ctx, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0});
    EXPECT_EQ(1006, a->JoinWith(0, 0, nullptr, 0, 1, 1e-6));
    EXPECT_EQ(1, capture.Count(1006));
    delete a;
}

struct SnapCase {
    double lo, hi;
    long status;
    double snappedLo, snappedHi;
};

TEST_F(BSurfJoin, TrimSnapsBoxEdgesToNearbyKnots)
{
    double const away = 0.5 - 10 * 1e-6 * (0.5 - 1e-7 + 1);
    std::vector<SnapCase> const cases = {
        {0.5 + 1e-7, 1.0, 1000, 0.5, 1.0},     // just beyond a knot: onto it
        {0.5 - 1e-7, 1.0, 1000, away, 1.0},    // just short of it: ten tolerances out
        {0.3, 0.3 + 1e-7, 1007, 0.3, 0.3 + 1e-7}, // narrower than the tolerances
        {0.2, 0.5 - 1e-7, 1000, 0.2, 0.5},     // the upper edge just short of a knot moves onto it
    };
    for (auto const& c : cases) {
        NotifyLog* s = Logged(ctx, SplitPlane(ctx));
        GkExtent2d box(GkVector2d(c.lo, 0.0), GkVector2d(c.hi, 1.0));
        EXPECT_EQ(c.status, s->TrimWithDomainByLibrary(box)) << c.lo;
        EXPECT_NEAR(c.snappedLo, box.GetMin().x, 1e-15) << c.lo;
        EXPECT_NEAR(c.snappedHi, box.GetMax().x, 1e-15) << c.lo;
        if (c.status == 1000) {
            EXPECT_EQ((std::vector<int>{3, 4}), s->log);
            GkExtent2d const d = s->GetNaturalUVDomain();
            EXPECT_NEAR(c.snappedLo, d.GetMin().x, 1e-15);
            EXPECT_NEAR(c.snappedHi, d.GetMax().x, 1e-15);
            EXPECT_LT(At(*s, d.GetMin().x, 0.5).DistanceBetween(GkVector3d(c.snappedLo, 0.5, 0)), 1e-12);
        } else {
            // Mended: a refused trim sends no notice.
            EXPECT_TRUE(s->log.empty());
            EXPECT_DOUBLE_EQ(1.0, s->GetNaturalUVDomain().GetMax().x);
        }
        delete s;
    }
}

TEST_F(BSurfJoin, TrimWithTheWholeDomainOrOutsideIt)
{
    ReportCapture capture;
    NotifyLog* s = Logged(ctx, SplitPlane(ctx));
    GkExtent2d whole(GkVector2d(0, 0), GkVector2d(1, 1));
    EXPECT_EQ(1000, s->TrimWithDomainByLibrary(whole));
    EXPECT_TRUE(s->log.empty());
    GkExtent2d outside(GkVector2d(-0.1, 0), GkVector2d(0.5, 1));
    EXPECT_EQ(1001, s->TrimWithDomainByLibrary(outside));
    EXPECT_DOUBLE_EQ(-0.1, outside.GetMin().x);
    EXPECT_TRUE(s->log.empty());
    EXPECT_EQ(1001, s->AdjustSTEPUVDomainByLibrary(outside));
    EXPECT_EQ(2, capture.Count(1001));
    delete s;
}

TEST_F(BSurfJoin, MeasuresOfAUnitPlanePatch)
{
    GkBSplineSurface* s = SplitPlane(ctx);
    double first = 0, second = 0, third = 0;
    ASSERT_EQ(1000, s->GetMeasures(first, second, third));
    EXPECT_NEAR(1.0, first, 1e-9);  // mean length of the u iso curves
    EXPECT_NEAR(1.0, second, 1e-9); // of the v iso curves
    EXPECT_NEAR(1.0, third, 1e-9);  // the area
    GkExtent2d half(GkVector2d(0.25, 0), GkVector2d(0.75, 1));
    ASSERT_EQ(1000, s->TrimWithDomainByLibrary(half));
    ASSERT_EQ(1000, s->GetMeasures(first, second, third));
    EXPECT_NEAR(0.5, third, 1e-9);
    delete s;
    GkBSplineSurface empty;
    ReportCapture capture;
    EXPECT_EQ(1006, empty.GetMeasures(first, second, third));
}

TEST_F(BSurfJoin, AdjustedBoundaryFollowsTheCurveAndTheChangeStaysWithinTheFraction)
{
    // The plane z = 0 over [2, 4] x [0, 1]; each boundary is pulled onto a
    // parabola rising to z = 0.5 halfway along it. A tenth of the range next
    // to the boundary takes the change, the rest keeps z = 0.
    struct Case {
        GkSurfParamType direction;
        int lowSide;
    } const cases[] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
    for (Case const& k : cases) {
        SCOPED_TRACE(testing::Message() << k.direction << " " << k.lowSide);
        GkBSplineSurface* s = Bilinear(ctx, {2, 0, 0}, {4, 0, 0}, {2, 1, 0}, {4, 1, 0}, 2, 4, 0, 1);
        ASSERT_NE(nullptr, s);
        double const fixed = k.direction ? (k.lowSide ? 0.0 : 1.0) : (k.lowSide ? 2.0 : 4.0);
        auto boundary = [&](double t) {
            return k.direction ? GkVector2d(2 + 2 * t, fixed) : GkVector2d(fixed, t);
        };
        GkVector3d const a = At(*s, boundary(0).x, boundary(0).y), b = At(*s, boundary(1).x, boundary(1).y);
        GkBSplineCurve* c = Bezier(ctx, {a, (a + b) / 2.0 + GkVector3d(0, 0, 1.0), b});
        ASSERT_EQ(1000, s->AdjustBoundaryCurve(c, k.direction, k.lowSide, 0.1));
        GkExtent2d const domain = s->GetNaturalUVDomain();
        EXPECT_EQ(2.0, domain.GetMin().x);
        EXPECT_EQ(4.0, domain.GetMax().x);
        for (int i = 0; i <= 20; ++i) {
            double const t = i / 20.0;
            GkVector3d on;
            c->EvaluatePoint(t, on);
            EXPECT_LT(At(*s, boundary(t).x, boundary(t).y).DistanceBetween(on), 1e-9) << t;
            EXPECT_NEAR(2 * t * (1 - t), on.z, 1e-12);
        }
        for (int i = 0; i <= 10; ++i)
            for (int j = 0; j <= 10; ++j) {
                // the part of the domain beyond the tenth next to the boundary
                double const across = k.lowSide ? 0.1 + 0.9 * j / 10.0 : 0.9 * j / 10.0;
                double const along = i / 10.0;
                double const u = k.direction ? 2 + 2 * along : 2 + 2 * across;
                double const v = k.direction ? across : along;
                GkVector3d const p = At(*s, u, v);
                EXPECT_NEAR(0.0, p.z, 1e-12) << u << " " << v;
                EXPECT_NEAR(u, p.x, 1e-12);
                EXPECT_NEAR(v, p.y, 1e-12);
            }
        delete c;
        delete s;
    }
}

TEST_F(BSurfJoin, AdjustingABoundaryToACurve)
{
    NotifyLog* s = Logged(ctx, Bilinear(ctx, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}));
    GkBSplineCurve* c = Bezier(ctx, {{0, 0, 0}, {0, 0.5, 0.2}, {0, 1, 0}});
    ASSERT_EQ(1000, s->AdjustBoundaryCurve(c, 0, 1, 0.1));
    EXPECT_EQ((std::vector<int>{3, 4}), s->log);
    ReportCapture capture;
    EXPECT_EQ(1006, s->AdjustBoundaryCurve(nullptr, 0, 1, 0.1));
    delete c;
    delete s;
}
