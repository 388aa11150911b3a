// Closed-form intersections of extrusions with planes, extrusions and
// cylinders, in configurations whose curves are known by hand.

#include "ExtrusionFixtures.h"

#include "GkCone.h"
#include "GkCylinder.h"
#include "GkPlane.h"
#include "support/GkTestSupport.h"

#include <cmath>

using namespace ext13e;

namespace {

// Collects the results of an intersection call. It owns the curves and deletes them when it goes,
// so pass it by reference: a copy would delete the same curves again. The lists run in parallel,
// one entry per curve.
struct Lists {
    explicit Lists(const GkContext& ctx) : curves(ctx), uv1(ctx), uv2(ctx), types(ctx), values(ctx) {}
    ~Lists() { Clear(); }
    void Clear()
    {
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            delete curves[i];
        // The list has to be emptied after the deletes, because the destructor calls Clear again
        // and would otherwise delete the same curves twice.
        curves.ReSet();
    }
    GkTA<GkCurve*> curves, uv1, uv2;
    GkTA<GkTsectCurveType> types;
    GkTA<double> values;
};

// Runs the plane intersection over the full domain of both surfaces. The return code tells whether
// the call was valid, while fallback tells whether the closed form applied: 0 means the lists are
// the answer, 1 that the case is declined.
long WithPlane(const GkSurfOfExtrusion& s, const GkPlane& plane, const double* tol, int& fallback, Lists& out)
{
    GkContext const& ctx = *s.GetContext();
    return s.IntersectWithPlane(ctx, s.GetNaturalUVDomain(), plane, plane.GetNaturalUVDomain(), nullptr, tol, nullptr,
                                fallback, &out.curves, &out.uv1, &out.uv2, &out.types, &out.values);
}

// The counterpart for two extrusions, without a tolerance. The first surface supplies the context,
// and the uv1 list belongs to it.
long WithExtrusion(const GkSurfOfExtrusion& a, const GkSurfOfExtrusion& b, int& fallback, Lists& out)
{
    GkContext const& ctx = *a.GetContext();
    return a.IntersectWithSurfOfExtrusion(ctx, a.GetNaturalUVDomain(), b, b.GetNaturalUVDomain(), nullptr, nullptr,
                                          nullptr, fallback, &out.curves, &out.uv1, &out.uv2, &out.types, &out.values);
}

// The direction matters: a belongs to the start of the interval and b to its end. A failed ASSERT
// leaves only this helper, and the calling test goes on.
void ExpectEnds(GkCurve* c, const GkVector3d& a, const GkVector3d& b, double tol)
{
    GkExtent1d const t = c->GetNaturalInterval();
    GkVector3d p, q;
    ASSERT_EQ(1000, c->EvaluatePoint(t.GetMin(), p));
    ASSERT_EQ(1000, c->EvaluatePoint(t.GetMax(), q));
    ExpectNear(p, a, tol);
    ExpectNear(q, b, tol);
}

} // namespace

TEST(ExtrusionPlane, PerpendicularPlaneSnapsToTheEndsWithinTolerance)
{
    GkContext ctx{1000, 200, 200, 200};
    GkSurfOfExtrusion* s = Extrude(ctx, Circle(ctx, GkVector3d(0, 0, 0), 1.0), GkVector3d(0, 0, 1), -1.0, 2.0);
    double const tol = 1e-6;
    // The sweep covers heights -1 to 2. A plane 0.5e-6 above the top is within the tolerance 1e-6
    // and gives the curve at exactly 2; one 2e-6 beyond either end gives none. A plane inside the
    // range keeps its own height.
    struct Case {
        double z;
        int curves;
        double level;
    } const cases[] = {{2.0 + 0.5e-6, 1, 2.0}, {2.0 + 2e-6, 0, 0.0}, {-0.5, 1, -0.5}, {-1.0 - 2e-6, 0, 0.0}};
    for (auto const& k : cases) {
        GkPlane plane(GkVector3d(0, 0, k.z), GkVector3d(0, 0, 1));
        Lists out(ctx);
        // Starts at a value that is neither 0 nor 1, so the check below fails if the call does not
        // set it.
        int fallback = -1;
        ASSERT_EQ(1000, WithPlane(*s, plane, &tol, fallback, out));
        // Holds for the planes that miss as well: an empty result is a full answer and not a
        // reason to fall back.
        EXPECT_EQ(0, fallback);
        ASSERT_EQ((unsigned long)k.curves, out.curves.GetSize());
        ASSERT_EQ((unsigned long)k.curves, out.types.GetSize());
        if (k.curves) {
            GkVector3d p;
            ASSERT_EQ(1000, out.curves[0]->EvaluatePoint(0.0, p));
            EXPECT_NEAR(k.level, p.z, 1e-12);
            EXPECT_NEAR(1.0, std::hypot(p.x, p.y), 1e-12);
            EXPECT_EQ(1, out.types[0]);
            EXPECT_EQ(0.0, out.values[0]);
            // The uv lists get an entry for the curve even though it is null, which keeps the
            // indices of the lists in step.
            EXPECT_EQ(nullptr, out.uv1[0]);
            EXPECT_EQ(nullptr, out.uv2[0]);
        }
    }
    delete s;
}

// Mended: v is in multiples of V (divided by |V|^2).
TEST(ExtrusionPlane, LongVectorCountsMultiples)
{
    GkContext ctx{1000, 200, 200, 200};
    // With V of length 2 the v range [0, 4] covers heights 0 to 8. The plane at height 6 needs v =
    // (6 * 2) / 4 = 3. Dividing by the length instead of its square would give 6, outside the
    // range.
    GkSurfOfExtrusion* s = Extrude(ctx, Circle(ctx, GkVector3d(0, 0, 0), 1.0), GkVector3d(0, 0, 2), 0.0, 4.0);
    // The normal points against V, which must not change the level found.
    GkPlane plane(GkVector3d(0, 0, 6), GkVector3d(0, 0, -1));
    Lists out(ctx);
    int fallback = -1;
    ASSERT_EQ(1000, WithPlane(*s, plane, nullptr, fallback, out));
    ASSERT_EQ(1u, out.curves.GetSize());
    GkVector3d p;
    ASSERT_EQ(1000, out.curves[0]->EvaluatePoint(0.0, p));
    EXPECT_NEAR(6.0, p.z, 1e-12);
    delete s;
}

TEST(ExtrusionPlane, PlaneAlongTheSweepGivesOneRulingPerCrossing)
{
    GkContext ctx{1000, 200, 200, 200};
    GkSurfOfExtrusion* s = Extrude(ctx, Circle(ctx, GkVector3d(0, 0, 0), 1.0), GkVector3d(0, 0, 1), -1.0, 2.0);
    // A range that leaves out the profile's own level still gets its rulings.
    GkSurfOfExtrusion* above = Extrude(ctx, Circle(ctx, GkVector3d(0, 0, 0), 1.0), GkVector3d(0, 0, 1), 1.0, 2.0);
    {
        // The plane x = 0.5 contains the sweep direction, so it meets the sweep in straight lines
        // through the points where it cuts the circle, here two. The profile lies at height 0,
        // outside this surface's range, so the lines must start at height 1.
        GkPlane plane(GkVector3d(0.5, 0, 0), GkVector3d(1, 0, 0));
        Lists out(ctx);
        int fallback = -1;
        ASSERT_EQ(1000, WithPlane(*above, plane, nullptr, fallback, out));
        ASSERT_EQ(2u, out.curves.GetSize());
        for (unsigned long i = 0; i < 2; ++i) {
            GkVector3d a, b;
            ASSERT_EQ(1000, out.curves[i]->EvaluatePoint(out.curves[i]->GetNaturalInterval().GetMin(), a));
            ASSERT_EQ(1000, out.curves[i]->EvaluatePoint(out.curves[i]->GetNaturalInterval().GetMax(), b));
            EXPECT_NEAR(0.5, a.x, 1e-7);
            EXPECT_NEAR(1.0, a.z, 1e-9);
            EXPECT_NEAR(2.0, b.z, 1e-9);
        }
    }
    delete above;
    GkPlane plane(GkVector3d(0.5, 0, 0), GkVector3d(1, 0, 0));
    Lists out(ctx);
    int fallback = -1;
    ASSERT_EQ(1000, WithPlane(*s, plane, nullptr, fallback, out));
    EXPECT_EQ(0, fallback);
    ASSERT_EQ(2u, out.curves.GetSize());
    // At x = 0.5 on the unit circle y is the root of 1 - 0.25, about 0.866, with either sign.
    double const y = std::sqrt(0.75);
    // Bit 1 stands for the line with positive y and bit 2 for the other. The sum 3 proves one on
    // each side, whatever their order; two lines on the same side would give 1 or 2.
    int seen = 0;
    for (unsigned long i = 0; i < 2; ++i) {
        GkExtent1d const t = out.curves[i]->GetNaturalInterval();
        GkVector3d a, b;
        ASSERT_EQ(1000, out.curves[i]->EvaluatePoint(t.GetMin(), a));
        ASSERT_EQ(1000, out.curves[i]->EvaluatePoint(t.GetMax(), b));
        EXPECT_NEAR(0.5, a.x, 1e-7);
        EXPECT_NEAR(-1.0, a.z, 1e-7);
        EXPECT_NEAR(2.0, b.z, 1e-7);
        EXPECT_NEAR(y, std::fabs(a.y), 1e-7);
        seen |= a.y > 0 ? 1 : 2;
        EXPECT_EQ(1, out.types[i]);
    }
    EXPECT_EQ(3, seen);
    delete s;
}

TEST(ExtrusionPlane, DeclinesInclinedPlanesAndProfilesLyingInThePlane)
{
    GkContext ctx{1000, 200, 200, 200};
    GkSurfOfExtrusion* s = Extrude(ctx, Segment(ctx, GkVector3d(0, 0, 0), GkVector3d(2, 0, 0)),
                                   GkVector3d(0, 0, 1), 0.0, 1.0);
    // This normal is neither parallel to the sweep direction nor perpendicular to it, so the cut
    // is neither a shifted profile nor a set of rulings.
    GkPlane inclined(GkVector3d(0, 0, 0.5), GkVector3d(0, 1, 1));
    // The plane y = 0 holds the whole profile and the sweep direction, so the surface lies in it
    // and there are no separate crossing points to sweep.
    GkPlane containing(GkVector3d(0, 0, 0), GkVector3d(0, 1, 0));
    for (const GkPlane* plane : {&inclined, &containing}) {
        Lists out(ctx);
        int fallback = -1;
        ASSERT_EQ(1000, WithPlane(*s, *plane, nullptr, fallback, out));
        // Declining is not an error: the call returns 1000, sets fallback and leaves the lists
        // empty so that another method can fill them.
        EXPECT_EQ(1, fallback);
        EXPECT_EQ(0u, out.curves.GetSize());
        EXPECT_EQ(0u, out.types.GetSize());
    }
    // An oblique sweep cut across is left to the general intersector too.
    GkSurfOfExtrusion* oblique = Extrude(ctx, Segment(ctx, GkVector3d(0, 0, 0), GkVector3d(2, 0, 0)),
                                         GkVector3d(1, 0, 1), 0.0, 1.0);
    // This plane is perpendicular to V, but the profile is not. A profile point (x, 0, 0) meets
    // the plane at v = (0.5 - x) / 2, which is 0.25 at x = 0 and -0.75 at x = 2, so no single v
    // level gives the cut.
    GkPlane across(GkVector3d(0, 0, 0.5), GkVector3d(1, 0, 1));
    {
        Lists out(ctx);
        int fallback = -1;
        ASSERT_EQ(1000, WithPlane(*oblique, across, nullptr, fallback, out));
        EXPECT_EQ(1, fallback);
        EXPECT_EQ(0u, out.curves.GetSize());
    }
    delete oblique;
    ReportCapture capture;
    int fallback = -1;
    // Called directly because the helper passes real lists. With no list to take the curves the
    // call is refused.
    EXPECT_EQ(1001, s->IntersectWithPlane(ctx, s->GetNaturalUVDomain(), inclined, inclined.GetNaturalUVDomain(),
                                          nullptr, nullptr, nullptr, fallback, nullptr, nullptr, nullptr, nullptr,
                                          nullptr));
    delete s;
}

TEST(ExtrusionPlane, DispatchFromEitherSide)
{
    GkContext ctx{1000, 200, 200, 200};
    GkSurfOfExtrusion* s = Extrude(ctx, Circle(ctx, GkVector3d(0, 0, 0), 1.0), GkVector3d(0, 0, 1), -1.0, 2.0);
    GkPlane* plane = new (ctx) GkPlane(GkVector3d(0, 0, 1), GkVector3d(0, 0, 1));
    int const edges[2] = {1, 0};
    // The same pair is intersected from the sweep's side and then from the plane's. Both ways must
    // find the one circle at height 1 and fill both uv lists.
    for (int side = 0; side < 2; ++side) {
        Lists out(ctx);
        long const rc = side == 0 ? s->GlobalSurfaceIntersect(ctx, s->GetNaturalUVDomain(), *plane,
                                                              plane->GetNaturalUVDomain(), edges, nullptr, nullptr,
                                                              &out.curves, &out.uv1, &out.uv2, &out.types, &out.values)
                                  : plane->GlobalSurfaceIntersect(ctx, plane->GetNaturalUVDomain(), *s,
                                                                  s->GetNaturalUVDomain(), edges, nullptr, nullptr,
                                                                  &out.curves, &out.uv1, &out.uv2, &out.types,
                                                                  &out.values);
        ASSERT_EQ(1000, rc);
        ASSERT_EQ(1u, out.curves.GetSize());
        GkVector3d p;
        ASSERT_EQ(1000, out.curves[0]->EvaluatePoint(0.3, p));
        EXPECT_NEAR(1.0, p.z, 1e-12);
        EXPECT_EQ(1u, out.uv1.GetSize());
        EXPECT_EQ(1u, out.uv2.GetSize());
    }
    delete plane;
    delete s;
}

TEST(ExtrusionExtrusion, CrossingProfilesGiveRulingsOverTheCommonRange)
{
    GkContext ctx{1000, 200, 200, 200};
    GkSurfOfExtrusion* a = Extrude(ctx, Segment(ctx, GkVector3d(-1, 0, 0), GkVector3d(1, 0, 0)),
                                   GkVector3d(0, 0, 1), 0.0, 3.0);
    // The curve covers the overlap of [0, 3] with [z0, z1]. For example [1, 4] leaves [1, 3] and
    // [-2, 0.5] leaves [0, 0.5]. The range [3, 5] touches at height 3 alone and still gives one
    // curve, which shrinks to a point.
    struct Case {
        double z0, z1;
        unsigned long curves;
        double top;
    } const cases[] = {{1.0, 4.0, 1, 3.0}, {3.0, 5.0, 1, 3.0}, {4.0, 5.0, 0, 0.0}, {-2.0, 0.5, 1, 0.5}};
    for (auto const& k : cases) {
        // The other profile at height z0, swept over [0, z1 - z0].
        GkSurfOfExtrusion* b = Extrude(ctx, Segment(ctx, GkVector3d(0, -1, k.z0), GkVector3d(0, 1, k.z0)),
                                       GkVector3d(0, 0, 1), 0.0, k.z1 - k.z0);
        Lists out(ctx);
        int fallback = -1;
        ASSERT_EQ(1000, WithExtrusion(*a, *b, fallback, out));
        // Also expected when the heights do not overlap: the closed form has then settled that
        // there is no curve.
        EXPECT_EQ(0, fallback);
        ASSERT_EQ(k.curves, out.curves.GetSize()) << k.z0;
        if (k.curves) {
            // The lower end is the higher of the two starts. The second sweep measures v from its
            // own profile at z0, so the call has to bring both ranges to common heights first.
            double const bottom = k.z0 > 0.0 ? k.z0 : 0.0;
            ExpectEnds(out.curves[0], GkVector3d(0, 0, bottom), GkVector3d(0, 0, k.top), 1e-9);
            EXPECT_EQ(1, out.types[0]);
            EXPECT_EQ(0.0, out.values[0]);
        }
        delete b;
    }
    delete a;
}

TEST(ExtrusionExtrusion, ParallelOnlyAndNotWithItself)
{
    GkContext ctx{1000, 200, 200, 200};
    GkSurfOfExtrusion* a = Extrude(ctx, Segment(ctx, GkVector3d(-1, 0, 0), GkVector3d(1, 0, 0)),
                                   GkVector3d(0, 0, 1), 0.0, 3.0);
    // The directions differ by 1e-3, about 0.06 degrees, and that is already too much to count as
    // parallel.
    GkSurfOfExtrusion* tilted = Extrude(ctx, Segment(ctx, GkVector3d(0, -1, 0), GkVector3d(0, 1, 0)),
                                        GkVector3d(0, 1e-3, 1), 0.0, 3.0);
    // Swept downwards from height 3 over a length of 2, so it covers heights 1 to 3. Opposite
    // directions still count as parallel.
    GkSurfOfExtrusion* opposite = Extrude(ctx, Segment(ctx, GkVector3d(0, -1, 3), GkVector3d(0, 1, 3)),
                                          GkVector3d(0, 0, -1), 0.0, 2.0);
    Lists out(ctx);
    int fallback = -1;
    ASSERT_EQ(1000, WithExtrusion(*a, *tilted, fallback, out));
    EXPECT_EQ(1, fallback);
    EXPECT_EQ(0u, out.curves.GetSize());
    // A surface meets itself everywhere, so there are no single curves to return and the call
    // declines.
    ASSERT_EQ(1000, WithExtrusion(*a, *a, fallback, out));
    EXPECT_EQ(1, fallback);
    ASSERT_EQ(1000, WithExtrusion(*a, *opposite, fallback, out));
    EXPECT_EQ(0, fallback);
    ASSERT_EQ(1u, out.curves.GetSize());
    // The line runs upwards, along the first surface's direction, although the second one is swept
    // downwards.
    ExpectEnds(out.curves[0], GkVector3d(0, 0, 1), GkVector3d(0, 0, 3), 1e-9);
    out.Clear();
    delete a;
    delete tilted;
    delete opposite;
}

TEST(ExtrusionExtrusion, SameProfileBoundsTheCommonBand)
{
    GkContext ctx{1000, 200, 200, 200};
    GkSurfOfExtrusion* a = Extrude(ctx, Segment(ctx, GkVector3d(0, 0, 0), GkVector3d(2, 0, 0)),
                                   GkVector3d(0, 0, 1), 0.0, 3.0);
    // Both sweeps lie in the plane y = 0. This one covers x from 1 to 3 and heights 1 to 4, the
    // first x from 0 to 2 and heights 0 to 3, so they share x in [1, 2] and heights in [1, 3].
    GkSurfOfExtrusion* b = Extrude(ctx, Segment(ctx, GkVector3d(1, 0, 1), GkVector3d(3, 0, 1)),
                                   GkVector3d(0, 0, 1), 0.0, 3.0);
    Lists out(ctx);
    int fallback = -1;
    ASSERT_EQ(1000, WithExtrusion(*a, *b, fallback, out));
    EXPECT_EQ(0, fallback);
    ASSERT_EQ(4u, out.curves.GetSize());
    // Curves that bound a shared area carry type 5, while the plain crossings in the tests above
    // carry type 1.
    for (unsigned long i = 0; i < 4; ++i)
        EXPECT_EQ(5, out.types[i]);
    // Two rulings at x = 1 and x = 2 over z in [1, 3], the stretch at both levels.
    ExpectEnds(out.curves[0], GkVector3d(1, 0, 1), GkVector3d(1, 0, 3), 1e-7);
    ExpectEnds(out.curves[1], GkVector3d(2, 0, 1), GkVector3d(2, 0, 3), 1e-7);
    // The order is part of what is tested: the two rulings come first, then the profile stretch at
    // the lower level and the one at the upper level.
    ExpectEnds(out.curves[2], GkVector3d(1, 0, 1), GkVector3d(2, 0, 1), 1e-7);
    ExpectEnds(out.curves[3], GkVector3d(1, 0, 3), GkVector3d(2, 0, 3), 1e-7);
    delete a;
    delete b;
}

TEST(ExtrusionCylinder, CircleSweepMeetsParallelCylinderInTwoRulings)
{
    GkContext ctx{1000, 200, 200, 200};
    GkSurfOfExtrusion* s = Extrude(ctx, Circle(ctx, GkVector3d(0, 0, 0), 1.0), GkVector3d(0, 0, 1), 0.0, 2.0);
    GkAxis2Placement placement;
    // The cylinder's v is measured from its placement at height 1, so the range [-3, 0.5] set
    // below means heights -2 to 1.5.
    placement.Translate(GkVector3d(1.5, 0, 1));
    GkCylinder* cylinder = nullptr;
    ASSERT_EQ(1000, GkCylinder::CreateCanonical(ctx, placement, 1.0, cylinder));
    GkExtent2d d = cylinder->GetSTEPUVDomain();
    d.m_vMin.y = -3.0;
    d.m_vMax.y = 0.5;
    ASSERT_EQ(1000, cylinder->AdjustSTEPUVDomain(d));
    Lists out(ctx);
    // Goes through the general entry, which has to recognise the cylinder and pick the closed form
    // itself.
    ASSERT_EQ(1000, s->GlobalSurfaceIntersect(ctx, s->GetNaturalUVDomain(), *cylinder,
                                              cylinder->GetNaturalUVDomain(), nullptr, nullptr, nullptr, &out.curves,
                                              &out.uv1, &out.uv2, &out.types, &out.values));
    ASSERT_EQ(2u, out.curves.GetSize());
    // Two unit circles with centres 1.5 apart meet halfway at x = 0.75, where y is the root of 1 -
    // 0.5625, about 0.661.
    double const y = std::sqrt(1.0 - 0.75 * 0.75);
    for (unsigned long i = 0; i < 2; ++i) {
        GkExtent1d const t = out.curves[i]->GetNaturalInterval();
        GkVector3d a, b;
        ASSERT_EQ(1000, out.curves[i]->EvaluatePoint(t.GetMin(), a));
        ASSERT_EQ(1000, out.curves[i]->EvaluatePoint(t.GetMax(), b));
        EXPECT_NEAR(0.75, a.x, 1e-7);
        EXPECT_NEAR(y, std::fabs(a.y), 1e-7);
        // Common heights: the sweep's [0, 2] and the cylinder's [-2, 1.5].
        EXPECT_NEAR(0.0, a.z, 1e-9);
        EXPECT_NEAR(1.5, b.z, 1e-9);
        EXPECT_EQ(1, out.types[i]);
    }
    // From the cylinder's side the lists describe the cylinder first.
    Lists swapped(ctx);
    int const edges[2] = {1, 0};
    ASSERT_EQ(1000, cylinder->GlobalSurfaceIntersect(ctx, cylinder->GetNaturalUVDomain(), *s,
                                                     s->GetNaturalUVDomain(), edges, nullptr, nullptr,
                                                     &swapped.curves, &swapped.uv1, &swapped.uv2, &swapped.types,
                                                     &swapped.values));
    ASSERT_EQ(2u, swapped.curves.GetSize());
    EXPECT_EQ(2u, swapped.uv1.GetSize());
    EXPECT_EQ(2u, swapped.uv2.GetSize());
    // The lists are still alive here and delete their curves when the test ends, so the curves
    // must not depend on the surfaces they came from.
    delete cylinder;

    // A true cone is declined.
    GkCone* cone = nullptr;
    // IntersectWithCylinder accepts a GkCone as well, so it has to find out for itself that the
    // radius is not constant and decline.
    ASSERT_EQ(1000, GkCone::CreateCanonical(ctx, placement, 1.0, 10.0, cone));
    int fb = -1;
    Lists none(ctx);
    // The uv, type and value lists may be null as long as there is a list for the curves.
    ASSERT_EQ(1000, s->IntersectWithCylinder(ctx, s->GetNaturalUVDomain(), *cone, cone->GetNaturalUVDomain(), nullptr,
                                             nullptr, nullptr, fb, &none.curves, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(1, fb);
    EXPECT_EQ(0u, none.curves.GetSize());
    delete cone;
    delete s;
}
