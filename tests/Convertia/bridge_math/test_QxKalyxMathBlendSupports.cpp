// Where a ball centred on a blend's spine touches each kind of support, and
// the spine's evaluations.

#include "BridgeFixtures.h"
#include "QxKalyxMath.h"
#include "QxSpxObject.h"

#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkPlane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Puts a ball centre and a spine direction to each support and compares the contact with a point
// worked out by hand. The supports are called through their common base, so one table covers them
// all. A status other than 1000 and a cleared found flag are separate answers: a support may
// succeed and still report no contact. The last two tests cover the offset check of the degenerate
// torus and the two spine functions, which treat positions beyond the spine's end differently.
GkContext ctx{1000, 200, 200, 200};

GkBSplineCurve* Line(GkVector3d const& a, GkVector3d const& b)
{
    return bridgetest::Line(ctx, a, b);
}

QxCoordinateSystem Standard()
{
    return bridgetest::Standard();
}

} // namespace

TEST(BridgeBlendSupports, ContactsOnEveryKindOfSupport)
{
    double const s5 = std::sqrt(5.0);
    struct Case {
        char const* name;
        // The base pointer lets one loop drive every kind of support, and shared ownership lets
        // the const table hold them.
        std::shared_ptr<QxBlendSupportBase> support;
        GkVector3d centre, direction;
        bool found;
        // The contact is the nearest point of the support, whatever the ball's distance. For the
        // sphere, (3, 4, 0) is 5 from the centre, so the contact is 2/5 of it: (1.2, 1.6, 0). For
        // the torus, the tube centre is (5, 0, 0) and the ball lies (2, 0, 1) from it, of length
        // sqrt(5). A curve may end short of the section by 50 tolerances, here 0.05: a gap of 0.03
        // is accepted, one of 0.1 is not.
        GkVector3d contact;
        unsigned int samples;
    } const cases[] = {
        {"sphere", std::make_shared<QxBlendSupportSphere>(GkVector3d(0, 0, 0), 2.0, 1.0), GkVector3d(3, 4, 0),
         GkVector3d(0, 0, 1), true, GkVector3d(1.2, 1.6, 0), 36},
        {"torus", std::make_shared<QxBlendSupportTorus>(Standard(), 5.0, 1.0), GkVector3d(7, 0, 1),
         GkVector3d(0, 1, 0), true, GkVector3d(5 + 2 / s5, 0, 1 / s5), 36},
        {"plane", std::make_shared<QxBlendSupportPlane>(Standard()), GkVector3d(1, 2, 3), GkVector3d(1, 0, 0), true,
         GkVector3d(1, 2, 0), 15},
        {"cylinder, centre on its axis", std::make_shared<QxBlendSupportCylinder>(Standard(), 2.0),
         GkVector3d(0, 0, 5), GkVector3d(1, 0, 0), true, GkVector3d(2, 0, 5), 22},
        {"degenerate torus", std::make_shared<QxBlendSupportDegenerateTorus>(Standard(), 5.0, 1.0, 0.5),
         GkVector3d(-6.5, 0, 0), GkVector3d(0, 1, 0), true, GkVector3d(-6, 0, 0), 36},
        {"curve crossing the section", std::make_shared<QxBlendSupportCurve>(Line(GkVector3d(-5, 1, 0), GkVector3d(5, 1, 0)), 1.0),
         GkVector3d(2, 0, 0), GkVector3d(3, 0, 0), true, GkVector3d(2, 1, 0), 15},
        {"curve ending near the section",
         std::make_shared<QxBlendSupportCurve>(Line(GkVector3d(-5, 1, 0), GkVector3d(1.97, 1, 0)), 1.0),
         GkVector3d(2, 0, 0), GkVector3d(1, 0, 0), true, GkVector3d(1.97, 1, 0), 15},
        {"curve ending far from the section",
         std::make_shared<QxBlendSupportCurve>(Line(GkVector3d(-5, 1, 0), GkVector3d(1.9, 1, 0)), 1.0),
         GkVector3d(2, 0, 0), GkVector3d(1, 0, 0), false, GkVector3d(), 15},
        {"another blend", std::make_shared<QxBlendSupportBlendSurface>(Line(GkVector3d(0, 0, 0), GkVector3d(10, 0, 0)), 1.0, 2.0),
         GkVector3d(3, 3, 0), GkVector3d(1, 0, 0), true, GkVector3d(3, 1, 0), 15},
        {"a surface without its offset",
         std::make_shared<QxBlendSupportSurface>(
             new (ctx) GkPlane(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkVector2d(1, 1),
                               GkExtent2d(GkVector2d(0, 0), GkVector2d(4, 3))),
             nullptr, 1.0, 1e-3),
         GkVector3d(1, 1, 1), GkVector3d(1, 0, 0), false, GkVector3d(), 15},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from the opposite answer proves that the call sets the flag itself.
        bool found = !c.found;
        GkVector3d contact;
        // The cases without a contact must return 1000 as well, since finding nothing is not a
        // failure.
        ASSERT_EQ(1000, c.support->GetSupportIntersection(c.centre, c.direction, 1e-3, found, contact));
        ASSERT_EQ(c.found, found);
        if (found) {
            EXPECT_NEAR(0.0, (contact - c.contact).Length(), 1e-7); // the spine plane is found to 1e-8
        }
        EXPECT_EQ(c.samples, c.support->EstimateSamplesNeeded());
    }
    // A ball centred on the sphere's own centre touches nowhere.
    QxBlendSupportSphere sphere(GkVector3d(1, 1, 1), 2.0, 1.0);
    bool found = true;
    GkVector3d contact;
    // Here no direction to the surface exists, so unlike a missed curve this is an error, and the
    // flag must still be cleared.
    EXPECT_NE(1000, sphere.GetSupportIntersection(GkVector3d(1, 1, 1), GkVector3d(0, 0, 1), 1e-3, found, contact));
    EXPECT_FALSE(found);
}

TEST(BridgeBlendSupports, TheOffsetOfADegenerateTorusFromASpinePoint)
{
    QxBlendSupportDegenerateTorus torus(Standard(), 5.0, 1.0, 0.5);
    // Both flags start at the wrong value, so the call has to write them. The tube centre is (-5,
    // 0, 0), and the point lies 1.5 from it, which is the minor radius 1 plus the offset 0.5.
    bool found = false, flipped = true;
    // On the outer candidate at the minor radius plus the offset.
    ASSERT_EQ(1000, torus.CheckOffsetOrientation(GkVector3d(-6.5, 0, 0), 1e-6, found, flipped));
    EXPECT_TRUE(found);
    EXPECT_FALSE(flipped);
    EXPECT_EQ(0.5, torus.GetOffset());
    // Near no candidate: nothing decided.
    found = true;
    // This point is 3 from the tube centre instead of 1.5, so the offset must stay as it was.
    ASSERT_EQ(1000, torus.CheckOffsetOrientation(GkVector3d(-8, 0, 0), 1e-6, found, flipped));
    EXPECT_FALSE(found);
    EXPECT_EQ(0.5, torus.GetOffset());
}

TEST(BridgeBlendSupports, SpinesAreClampedAndTheirNormalPlanesFound)
{
    std::unique_ptr<GkBSplineCurve> spine(Line(GkVector3d(0, 0, 0), GkVector3d(10, 0, 0)));
    GkExtent1d const interval = spine->GetNaturalInterval();
    GkVector3d p, t;
    // A parameter past the end is clamped to the end point, not extrapolated.
    ASSERT_EQ(1000, EvaluateSpine(spine.get(), interval.GetMax() + 1.0, p, t));
    EXPECT_NEAR(0.0, (p - GkVector3d(10, 0, 0)).Length(), 1e-12);
    // The plane normal to the spine through (3, 5, 0) cuts it at x = 3, and the tangent comes back
    // with unit length.
    ASSERT_EQ(1000, FindSpinePlane(spine.get(), GkVector3d(3, 5, 0), p, t));
    EXPECT_NEAR(0.0, (p - GkVector3d(3, 0, 0)).Length(), 1e-7);
    EXPECT_NEAR(0.0, (t - GkVector3d(1, 0, 0)).Length(), 1e-12);
    // The normal plane through x = 20 misses a spine that ends at x = 10. This is refused, not
    // clamped as in EvaluateSpine.
    EXPECT_EQ(1001, FindSpinePlane(spine.get(), GkVector3d(20, 1, 0), p, t));
}
