// Knot lines and their continuity, found through iso curves.

#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkSurface.h"
#include "SurfaceFixtures.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

using namespace surf_fixtures;

namespace {

// z = 1 - |u - 1| over [0, 2] x [0, 1]: a crease along the knot line u = 1.
class Creased : public GkSurface {
public:
    // User-provided: value-initialisation would zero the context the
    // allocation stored.
    Creased() {}
    long GetKnots(GkSurfParamType direction, GkTA<double>& knots, GkTA<unsigned long>* mult) const override
    {
        knots.RemoveAll();
        if (mult)
            mult->RemoveAll();
        std::vector<double> const k = direction == GK_SURF_PARAM_U ? std::vector<double>{0, 1, 2}
                                                                    : std::vector<double>{0, 1};
        for (double d : k)
            knots.Add(d);
        return 1000;
    }
    GkExtent2d GetNaturalUVDomain() const override { return GkExtent2d(GkVector2d(0, 0), GkVector2d(2, 1)); }
    long CreateIsoParametricCurve(const GkContext& context, GkSurfParamType direction, double value, double,
                                  GkBSplineCurve*& curve, const GkExtent2d*) const override
    {
        ++isoCurves;
        GkTA<GkVector3d> points(0, nullptr, 0);
        GkTA<unsigned long> mult(0, nullptr, 0);
        GkTA<double> knots(0, nullptr, 0);
        if (direction == GK_SURF_PARAM_V) {
            // v fixed: the curve runs along u over the crease.
            points.Add(GkVector3d(0, value, 0));
            points.Add(GkVector3d(1, value, 1));
            points.Add(GkVector3d(2, value, 0));
            mult = Counts({2, 1, 2});
            knots = Doubles({0, 1, 2});
        } else {
            double const z = 1.0 - std::fabs(value - 1.0);
            points.Add(GkVector3d(value, 0, z));
            points.Add(GkVector3d(value, 1, z));
            mult = Counts({2, 2});
            knots = Doubles({0, 1});
        }
        return GkBSplineCurve::CreateCanonical(context, 3, 1, points, GK_BSPLINE_FORM_UNSPECIFIED, mult, knots,
                                               GK_KNOT_TYPE_GENERAL, nullptr, nullptr, curve);
    }
    mutable int isoCurves = 0;
};

} // namespace

TEST(SurfaceDomain, ContinuityOfKnotLinesComesFromTheIsoCurves)
{
    GkContext ctx(1000, 200, 200, 200);
    Creased* s = new (ctx) Creased();
    GkContinuityType overall = GK_CONTINUITY_NO_KNOT;
    GkTA<GkContinuityType> perKnot(0, nullptr, 0);
    ReportCapture capture;
    ASSERT_EQ(1000, s->CalculateContinuities(GK_SURF_PARAM_U, overall, perKnot)) << capture.Text();
    // Two v knots: both ends and the middle are sampled.
    EXPECT_EQ(3, s->isoCurves);
    ASSERT_EQ(3UL, perKnot.GetSize());
    EXPECT_EQ(GK_CONTINUITY_GAP, perKnot[0]);
    EXPECT_EQ(GK_CONTINUITY_POSITION, perKnot[1]);
    EXPECT_EQ(GK_CONTINUITY_GAP, perKnot[2]);

    GkTA<double> uKnots(0, nullptr, 0), vKnots(0, nullptr, 0);
    ASSERT_EQ(1000, s->FindKnotsByMaxContinuity(GK_CONTINUITY_POSITION, 1, uKnots, vKnots));
    ASSERT_EQ(1UL, uKnots.GetSize());
    EXPECT_EQ(1.0, uKnots[0]);
    EXPECT_EQ(0UL, vKnots.GetSize());
    ASSERT_EQ(1000, s->FindKnotsByMaxContinuity(GK_CONTINUITY_GAP, 1, uKnots, vKnots));
    EXPECT_EQ(0UL, uKnots.GetSize()) << "the domain ends never appear";
    delete s;
}

TEST(SurfaceDomain, ASurfaceWithoutKnotsFailsWithItsFamilyName)
{
    GkSurface s;
    s.OnStack(nullptr);
    ReportCapture capture;
    GkContinuityType overall = GK_CONTINUITY_NO_KNOT;
    GkTA<GkContinuityType> perKnot(0, nullptr, 0);
    EXPECT_EQ(1001, s.CalculateContinuities(GK_SURF_PARAM_U, overall, perKnot));
    GkVector2d out;
    EXPECT_EQ(1001, s.SnapToKnots(GkVector2d(0, 0), 1.0, out));
    EXPECT_NE(std::string::npos, capture.Text().find("GkSurface("));
}
