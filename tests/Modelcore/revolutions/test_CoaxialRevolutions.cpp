// Coaxial surfaces of revolution meet where their profiles cross, over the
// common angular range.

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkCone.h"
#include "GkContext.h"
#include "GkSurfOfRevolution.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Turns straight profile segments into bands of revolution, intersects them in pairs and checks
// the resulting curves by evaluating points on them. The fixture holds the context and report
// capture that the tests share, builds the bands, and sends each pair through one intersection
// call that fills a result owning its curves. Most expected values come from one cone, whose
// radius is 1 + z/2, against a cylinder of radius 1.5. The last test starts from a true cone
// instead and enters by the general surface intersection.
double const kPi = 3.141592653589793;

class CoaxialTest : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
    ReportCapture reports;
    GkVector3d const o{0, 0, 0}, x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    int const edges[2] = {0, 0};

    // The surface of a profile segment turned about an axis through the origin,
    // over [start, end] degrees.
    GkSurfOfRevolution* Band(const GkVector3d& a, const GkVector3d& b, const GkVector3d& axis, double start, double end)
    {
        GkBSplineCurve* profile = nullptr;
        // The checks in this helper are EXPECT because gtest's ASSERT macros need a function
        // returning void.
        EXPECT_EQ(GkBSplineCurve::CreateLineSegment(ctx, 3, a, b, profile, 0), 1000);
        GkSurfOfRevolution* s = nullptr;
        EXPECT_EQ(GkSurfOfRevolution::CreateCanonical(ctx, profile, o, axis, s), 1000) << reports.Text();
        // The surface is created without an angular range, so the range is set afterwards. In the
        // STEP domain x is the angle in degrees and y runs along the profile; the y limits are
        // read back and handed in again unchanged, so only the angles move.
        GkExtent2d const step = s->GetSTEPUVDomain();
        EXPECT_EQ(s->AdjustSTEPUVDomain(GkExtent2d(GkVector2d(start, step.m_vMin.y), GkVector2d(end, step.m_vMax.y))),
                  1000);
        // The caller owns the surface; each test wraps it in a unique_ptr at once.
        return s;
    }

    struct Result {
        explicit Result(GkContext& ctx) : curves(ctx), types(ctx) {}
        // The array holds plain pointers, so the curves are deleted here. Points must be evaluated
        // while the Result is alive, and it is passed by reference so that each curve has one
        // owner.
        ~Result()
        {
            for (unsigned long i = 0; i < curves.GetSize(); ++i)
                delete curves[i];
        }
        GkTA<GkCurve*> curves;
        GkTA<GkTsectCurveType> types;
        // Starts at a value that is neither 0 (handled) nor 1 (declined), so a check for either
        // also shows that the call wrote it.
        int fallback = -1;
    };

    long Meet(const GkSurfOfRevolution& a, const GkSurfOfRevolution& b, Result& r)
    {
        double const tol = 1e-7;
        // Both natural domains are passed whole, so any angular limit comes from the surfaces
        // themselves. The null arguments are outputs these tests do not ask for.
        return a.IntersectWithSurfOfRevolution(ctx, a.GetNaturalUVDomain(), b, b.GetNaturalUVDomain(), edges, &tol,
                                               nullptr, r.fallback, &r.curves, nullptr, nullptr, &r.types, nullptr);
    }

    // The angle about Z, in degrees within [0, 360), of a curve point.
    static double Angle(const GkVector3d& p)
    {
        double a = std::atan2(p.y, p.x) * 180.0 / kPi;
        // atan2 answers within -180..180, so -30 becomes 330. The small slack keeps a rounded zero
        // such as -1e-12 near 0; adding 360 to it would miss an expected angle of 0.
        return a < -1e-9 ? a + 360.0 : a;
    }
};

// A cone-like band and a cylinder-like band cross at radius 1.5, height 1.
TEST_F(CoaxialTest, CrossingProfilesGiveCirclesOverTheCommonRange)
{
    // The segment has radius 1 + z/2 for z from 0 to 2. Setting that equal to 1.5 gives z = 1,
    // which lies inside the cylinder's heights of -1 to 3.
    std::unique_ptr<GkSurfOfRevolution> cone(Band(GkVector3d(1, 0, 0), GkVector3d(2, 0, 2), z, 0.0, 360.0));
    std::unique_ptr<GkSurfOfRevolution> cyl(Band(GkVector3d(1.5, 0, -1), GkVector3d(1.5, 0, 3), z, 0.0, 360.0));
    Result r(ctx);
    ASSERT_EQ(Meet(*cone, *cyl, r), 1000) << reports.Text();
    EXPECT_EQ(r.fallback, 0);
    ASSERT_EQ(r.curves.GetSize(), 1ul);
    EXPECT_EQ(r.types[0], 1);
    GkExtent1d const I = r.curves[0]->GetNaturalInterval();
    GkVector3d a, b, m;
    ASSERT_EQ(r.curves[0]->EvaluatePoint(I.GetMin(), a), 1000);
    ASSERT_EQ(r.curves[0]->EvaluatePoint(I.Evaluate(0.5), m), 1000);
    ASSERT_EQ(r.curves[0]->EvaluatePoint(I.GetMax(), b), 1000);
    EXPECT_NEAR((a - GkVector3d(1.5, 0, 1)).Length(), 0.0, 1e-6);
    EXPECT_NEAR((b - GkVector3d(1.5, 0, 1)).Length(), 0.0, 1e-6);
    // Both ends of a full circle are the same point, which a point curve would satisfy too. The
    // middle lying on the opposite side shows that the curve makes the whole turn.
    EXPECT_NEAR((m - GkVector3d(-1.5, 0, 1)).Length(), 0.0, 1e-6);

    // 0..90 against 45..180: the arc over 45..90.
    std::unique_ptr<GkSurfOfRevolution> quarter(Band(GkVector3d(1, 0, 0), GkVector3d(2, 0, 2), z, 0.0, 90.0));
    std::unique_ptr<GkSurfOfRevolution> half(Band(GkVector3d(1.5, 0, -1), GkVector3d(1.5, 0, 3), z, 45.0, 180.0));
    Result s(ctx);
    ASSERT_EQ(Meet(*quarter, *half, s), 1000) << reports.Text();
    ASSERT_EQ(s.curves.GetSize(), 1ul);
    ASSERT_EQ(s.curves[0]->EvaluatePoint(s.curves[0]->GetNaturalInterval().GetMin(), a), 1000);
    ASSERT_EQ(s.curves[0]->EvaluatePoint(s.curves[0]->GetNaturalInterval().GetMax(), b), 1000);
    // The smaller angle is expected at the start, so this fixes the direction of the arc as well
    // as its extent.
    EXPECT_NEAR(Angle(a), 45.0, 1e-6);
    EXPECT_NEAR(Angle(b), 90.0, 1e-6);
    EXPECT_NEAR(a.z, 1.0, 1e-6);
}

// A common range across the seam of a full surface gives the whole arc,
// not the piece up to the seam.
TEST_F(CoaxialTest, ArcAcrossTheSeamStaysWhole)
{
    std::unique_ptr<GkSurfOfRevolution> full(Band(GkVector3d(1, 0, 0), GkVector3d(2, 0, 2), z, 0.0, 360.0));
    GkBSplineCurve* profile = nullptr;
    // The profile stands at -30 degrees, and angles are counted from the profile. A range of 0 to
    // 60 therefore covers 330 through 0 to 30 about Z, across the seam of the full band at 0.
    ASSERT_EQ(
        GkBSplineCurve::CreateLineSegment(ctx, 3, GkVector3d(1.5 * std::cos(kPi / 6), -1.5 * std::sin(kPi / 6), -1),
                                          GkVector3d(1.5 * std::cos(kPi / 6), -1.5 * std::sin(kPi / 6), 3), profile, 0),
        1000);
    GkSurfOfRevolution* part = nullptr;
    ASSERT_EQ(GkSurfOfRevolution::CreateCanonical(ctx, profile, o, z, part), 1000);
    std::unique_ptr<GkSurfOfRevolution> dropPart(part);
    GkExtent2d const step = part->GetSTEPUVDomain();
    ASSERT_EQ(part->AdjustSTEPUVDomain(GkExtent2d(GkVector2d(0, step.m_vMin.y), GkVector2d(60, step.m_vMax.y))), 1000);
    Result r(ctx);
    ASSERT_EQ(Meet(*full, *part, r), 1000) << reports.Text();
    ASSERT_EQ(r.curves.GetSize(), 1ul);
    GkExtent1d const I = r.curves[0]->GetNaturalInterval();
    GkVector3d a, m, b;
    ASSERT_EQ(r.curves[0]->EvaluatePoint(I.GetMin(), a), 1000);
    ASSERT_EQ(r.curves[0]->EvaluatePoint(I.Evaluate(0.5), m), 1000);
    ASSERT_EQ(r.curves[0]->EvaluatePoint(I.GetMax(), b), 1000);
    EXPECT_NEAR(Angle(a), 330.0, 1e-6);
    // The middle tells the wanted arc of 60 degrees from its complement, which has the same ends
    // but its middle at 180.
    EXPECT_NEAR(Angle(m), 0.0, 1e-6);
    EXPECT_NEAR(Angle(b), 30.0, 1e-6);
}

TEST_F(CoaxialTest, AngularRangesDecideTheCurves)
{
    // Ranges touching at 90 degrees: a point curve at the crossing.
    std::unique_ptr<GkSurfOfRevolution> a(Band(GkVector3d(1, 0, 0), GkVector3d(2, 0, 2), z, 0.0, 90.0));
    std::unique_ptr<GkSurfOfRevolution> b(Band(GkVector3d(1.5, 0, -1), GkVector3d(1.5, 0, 3), z, 90.0, 180.0));
    Result r(ctx);
    ASSERT_EQ(Meet(*a, *b, r), 1000) << reports.Text();
    ASSERT_EQ(r.curves.GetSize(), 1ul);
    EXPECT_EQ(r.types[0], 1);
    GkVector3d p;
    ASSERT_EQ(r.curves[0]->EvaluatePoint(r.curves[0]->GetNaturalInterval().GetMin(), p), 1000);
    EXPECT_NEAR((p - GkVector3d(0, 1.5, 1)).Length(), 0.0, 1e-6);
    // Disjoint ranges: nothing, not declined.
    std::unique_ptr<GkSurfOfRevolution> c(Band(GkVector3d(1.5, 0, -1), GkVector3d(1.5, 0, 3), z, 120.0, 180.0));
    Result s(ctx);
    ASSERT_EQ(Meet(*a, *c, s), 1000);
    EXPECT_EQ(s.fallback, 0);
    EXPECT_EQ(s.curves.GetSize(), 0ul);
    // About -Z, 0..90 covers the directions 270..360 of the first surface.
    std::unique_ptr<GkSurfOfRevolution> full(Band(GkVector3d(1, 0, 0), GkVector3d(2, 0, 2), z, 0.0, 360.0));
    // The profile runs from height 1 down to -3, so the crossing at height 1 falls on its very end
    // and must still count.
    std::unique_ptr<GkSurfOfRevolution> down(Band(GkVector3d(1.5, 0, 1), GkVector3d(1.5, 0, -3), -1.0 * z, 0.0, 90.0));
    Result t(ctx);
    ASSERT_EQ(Meet(*full, *down, t), 1000) << reports.Text();
    ASSERT_EQ(t.curves.GetSize(), 1ul);
    GkExtent1d const I = t.curves[0]->GetNaturalInterval();
    ASSERT_EQ(t.curves[0]->EvaluatePoint(I.Evaluate(0.5), p), 1000);
    // A turn of t about -Z is a turn of -t about Z, so the middle of 0..90 lies at -45, which is
    // 315.
    EXPECT_NEAR(Angle(p), 315.0, 1e-6);
}

TEST_F(CoaxialTest, DeclinedConfigurations)
{
    std::unique_ptr<GkSurfOfRevolution> a(Band(GkVector3d(1, 0, 0), GkVector3d(2, 0, 2), z, 0.0, 360.0));
    GkBSplineCurve* profile = nullptr;
    // Built by hand because the fixture's helper puts each axis through the origin. The shift of
    // 0.01 is far above the tolerance of 1e-7.
    ASSERT_EQ(GkBSplineCurve::CreateLineSegment(ctx, 3, GkVector3d(1.5, 0, -1), GkVector3d(1.5, 0, 3), profile, 0),
              1000);
    GkSurfOfRevolution* shifted = nullptr;
    ASSERT_EQ(GkSurfOfRevolution::CreateCanonical(ctx, profile, GkVector3d(0.01, 0, 0), z, shifted), 1000);
    std::unique_ptr<GkSurfOfRevolution> dropShifted(shifted);
    // About X this segment sweeps a flat disc in the plane x = 1.5.
    std::unique_ptr<GkSurfOfRevolution> tilted(Band(GkVector3d(1.5, 0, -1), GkVector3d(1.5, 0, 3), x, 0.0, 360.0));
    // The first entry pairs the surface with itself. Declining is no error: the status stays 1000,
    // fallback becomes 1 and no curve is returned.
    for (GkSurfOfRevolution const* other : {a.get(), shifted, tilted.get()}) {
        Result r(ctx);
        ASSERT_EQ(Meet(*a, *other, r), 1000);
        EXPECT_EQ(r.fallback, 1);
        EXPECT_EQ(r.curves.GetSize(), 0ul);
    }
    Result r(ctx);
    double const tol = 1e-7;
    // The same tilted pair, but with every output array null, must answer 1001 instead of
    // declining.
    EXPECT_EQ(a->IntersectWithSurfOfRevolution(ctx, a->GetNaturalUVDomain(), *tilted, tilted->GetNaturalUVDomain(),
                                               edges, &tol, nullptr, r.fallback, nullptr, nullptr, nullptr, nullptr,
                                               nullptr),
              1001);
}

// Profiles that coincide over a stretch bound a band where the surfaces are
// one: two generator pieces at the ends of the common angles and two arcs at
// the ends of the common stretch.
TEST_F(CoaxialTest, CoincidentProfilesBoundABand)
{
    std::unique_ptr<GkSurfOfRevolution> a(Band(GkVector3d(1, 0, 0), GkVector3d(2, 0, 2), z, 0.0, 90.0));
    // Both profiles follow radius 1 + z/2, one over heights 0 to 2 and the other over 1 to 3, so
    // they share 1 to 2. The angles 0..90 and 45..180 share 45..90.
    std::unique_ptr<GkSurfOfRevolution> b(Band(GkVector3d(1.5, 0, 1), GkVector3d(2.5, 0, 3), z, 45.0, 180.0));
    Result r(ctx);
    ASSERT_EQ(Meet(*a, *b, r), 1000) << reports.Text();
    EXPECT_EQ(r.fallback, 0);
    ASSERT_EQ(r.curves.GetSize(), 4ul);
    for (unsigned long i = 0; i < 4; ++i)
        EXPECT_EQ(r.types[i], 5) << i;
    // The generator pieces at 45 and 90 degrees run from height 1 to height 2.
    double const angles[2] = {45.0, 90.0};
    // The order of the curves is part of the check: generator pieces first, by angle, then the
    // arcs, by height.
    for (int i = 0; i < 2; ++i) {
        GkExtent1d const I = r.curves[i]->GetNaturalInterval();
        GkVector3d p, q;
        ASSERT_EQ(r.curves[i]->EvaluatePoint(I.GetMin(), p), 1000);
        ASSERT_EQ(r.curves[i]->EvaluatePoint(I.GetMax(), q), 1000);
        EXPECT_NEAR(Angle(p), angles[i], 1e-6);
        // A generator piece may run up or down, hence min and max; the arcs below must run from 45
        // to 90.
        EXPECT_NEAR(std::min(p.z, q.z), 1.0, 1e-6);
        EXPECT_NEAR(std::max(p.z, q.z), 2.0, 1e-6);
    }
    // The arcs at the ends of the stretch span 45 to 90 degrees.
    for (int i = 2; i < 4; ++i) {
        GkExtent1d const I = r.curves[i]->GetNaturalInterval();
        GkVector3d p, q;
        ASSERT_EQ(r.curves[i]->EvaluatePoint(I.GetMin(), p), 1000);
        ASSERT_EQ(r.curves[i]->EvaluatePoint(I.GetMax(), q), 1000);
        EXPECT_NEAR(Angle(p), 45.0, 1e-6);
        EXPECT_NEAR(Angle(q), 90.0, 1e-6);
        EXPECT_NEAR(p.z, i == 2 ? 1.0 : 2.0, 1e-6);
    }
}

// A cone reaches the surface of revolution's closed form through its dispatch.
TEST_F(CoaxialTest, ConeThroughTheDispatch)
{
    std::unique_ptr<GkSurfOfRevolution> band(Band(GkVector3d(1.5, 0, -1), GkVector3d(1.5, 0, 3), z, 0.0, 360.0));
    GkAxis2Placement frame;
    ASSERT_EQ(frame.SetCanonical(o, x, y), 1000);
    GkCone* cone = nullptr;
    // The half angle is given in degrees. Its tangent of 0.5 gives radius 1 + z/2 again, so the
    // crossing with the band is once more at height 1.
    ASSERT_EQ(GkCone::CreateCanonical(ctx, frame, 1.0, std::atan(0.5) * 180.0 / kPi, cone), 1000);
    std::unique_ptr<GkCone> dropCone(cone);
    ASSERT_EQ(cone->AdjustSTEPUVDomain(GkExtent2d(GkVector2d(0, 0), GkVector2d(360, 2))), 1000);
    GkTA<GkCurve*> curves(ctx);
    GkTA<GkCurve*> uv(ctx), otherUV(ctx);
    GkTA<GkTsectCurveType> types(ctx);
    GkTA<double> values(ctx);
    ASSERT_EQ(cone->GlobalSurfaceIntersect(ctx, cone->GetNaturalUVDomain(), *band, band->GetNaturalUVDomain(), edges,
                                           nullptr, nullptr, &curves, &uv, &otherUV, &types, &values),
              1000)
        << reports.Text();
    ASSERT_EQ(curves.GetSize(), 1ul);
    EXPECT_EQ(uv.GetSize(), 1ul);
    EXPECT_EQ(values.GetSize(), 1ul);
    GkVector3d p;
    // Only radius and height are checked, so the test does not depend on where the circle starts.
    ASSERT_EQ(curves[0]->EvaluatePoint(curves[0]->GetNaturalInterval().Evaluate(0.3), p), 1000);
    EXPECT_NEAR(std::hypot(p.x, p.y), 1.5, 1e-6);
    EXPECT_NEAR(p.z, 1.0, 1e-6);
    delete curves[0];
}

} // namespace
