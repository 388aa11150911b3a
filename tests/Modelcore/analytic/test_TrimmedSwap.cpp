// A revolved surface whose net was trimmed to a face and then has its
// parameters exchanged (as orienting a B-rep's faces does): the net must be
// the trimmed one transposed, so that the face's curves, transposed with it,
// still lie on it; swapping again gives the trimmed net back.

#include "GkCone.h"
#include "GkContext.h"
#include "GkCylinder.h"
#include "GkSphere.h"
#include "GkTorus.h"
#include "support/GkTestSupport.h"

#include <functional>
#include <string>

namespace {

// The lower corner comes first and nothing here sorts the values, so callers pass u0 <= u1 and v0
// <= v1.
GkExtent2d SwapBox(double u0, double v0, double u1, double v1)
{
    return GkExtent2d(GkVector2d(u0, v0), GkVector2d(u1, v1));
}

// Exchanges the two coordinates in each corner, so u 0 to 360 by v -90 to 90 becomes u -90 to 90
// by v 0 to 360. Applied twice it gives the first box back.
GkExtent2d SwapTransposed(const GkExtent2d& d)
{
    return SwapBox(d.m_vMin.y, d.m_vMin.x, d.m_vMax.y, d.m_vMax.x);
}

void SwapExpectSameBox(const GkExtent2d& got, const GkExtent2d& want, const std::string& what)
{
    EXPECT_NEAR(got.m_vMin.x, want.m_vMin.x, 1e-12) << what;
    EXPECT_NEAR(got.m_vMin.y, want.m_vMin.y, 1e-12) << what;
    EXPECT_NEAR(got.m_vMax.x, want.m_vMax.x, 1e-12) << what;
    EXPECT_NEAR(got.m_vMax.y, want.m_vMax.y, 1e-12) << what;
}

// One row of the table. The surface is made through a function because it needs the fixture's
// context, which does not exist yet when the rows are registered; the test that calls it deletes
// the result.
struct SwapCase {
    const char* name;
    std::function<GkSurfOfRevolution*(GkContext&)> make;
    // The face's box as fractions of the net: u from, v from, u to, v to.
    double box[4];
};

class TrimmedSwap : public ::testing::TestWithParam<SwapCase> {
protected:
    GkContext ctx{1000, 200, 200, 200};
};

// Trims the net, samples points on it, swaps and compares at exchanged parameters, then swaps
// again and compares at the first ones. The samples are the reference for both comparisons, so
// they are taken after the trim and before the first swap.
TEST_P(TrimmedSwap, TheTrimmedNetIsTransposedAsItStands)
{
    const SwapCase& c = GetParam();
    GkSurfOfRevolution* s = c.make(ctx);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->MakeNurb(), 1000);
    GkExtent2d const n = s->GetNaturalUVDomain();
    // Fractions keep the table free of each net's own parameter range: on a range of 0 to 360, the
    // fractions 0.75 and 1.0 would pick 270 to 360.
    GkExtent2d trimmed = SwapBox(n.m_vMin.x + c.box[0] * (n.m_vMax.x - n.m_vMin.x),
                             n.m_vMin.y + c.box[1] * (n.m_vMax.y - n.m_vMin.y),
                             n.m_vMin.x + c.box[2] * (n.m_vMax.x - n.m_vMin.x),
                             n.m_vMin.y + c.box[3] * (n.m_vMax.y - n.m_vMin.y));
    ASSERT_EQ(s->TrimWithDomain(trimmed), 1000);
    GkExtent2d const kept = s->GetNaturalUVDomain();
    SwapExpectSameBox(kept, trimmed, std::string(c.name) + " trimmed");

    // Fractions 0, 0.5 and 1 each way give the corners, the edge middles and the centre of the
    // trimmed box.
    GkVector3d before[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            ASSERT_EQ(s->EvaluatePoint(kept.Evaluate(i / 2.0, j / 2.0), before[i][j]), 1000);

    // Read rather than taken as 0, so the checks also hold for a surface that starts out swapped.
    int const flag = s->GetSwapUV();
    ASSERT_EQ(s->SwapUV(), 1000);
    EXPECT_EQ(s->GetSwapUV(), flag ? 0 : 1);
    SwapExpectSameBox(s->GetNaturalUVDomain(), SwapTransposed(kept), std::string(c.name) + " swapped");
    GkExtent2d const swapped = s->GetNaturalUVDomain();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            GkVector3d p;
            // The first parameter now runs along the old v, hence j before i. The point for i = 2,
            // j = 0, once at fractions (1, 0), is now found at (0, 1).
            ASSERT_EQ(s->EvaluatePoint(swapped.Evaluate(j / 2.0, i / 2.0), p), 1000);
            EXPECT_LT((p - before[i][j]).Length(), 1e-9) << c.name << " swapped at " << i << "," << j;
        }

    ASSERT_EQ(s->SwapUV(), 1000);
    EXPECT_EQ(s->GetSwapUV(), flag);
    SwapExpectSameBox(s->GetNaturalUVDomain(), kept, std::string(c.name) + " swapped back");
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            GkVector3d p;
            // After the second swap the indices are back in their first order and the box is the
            // trimmed one, not the full net.
            ASSERT_EQ(s->EvaluatePoint(kept.Evaluate(i / 2.0, j / 2.0), p), 1000);
            EXPECT_LT((p - before[i][j]).Length(), 1e-9) << c.name << " back at " << i << "," << j;
        }
    delete s;
}

GkVector3d const kSwapO(0, 0, 0), kSwapX(1, 0, 0), kSwapY(0, 1, 0);

INSTANTIATE_TEST_SUITE_P(
    Revolved, TrimmedSwap,
    ::testing::Values(
        SwapCase{"cylinder",
             [](GkContext& ctx) -> GkSurfOfRevolution* {
                 return new (ctx) GkCylinder(kSwapO, kSwapX, kSwapY, 1.0, 0.0, 360.0, 3.0, 0, 0, 0);
             },
             {0.75, 0.2, 1.0, 0.8}},
        SwapCase{"cylinder swapped",
             [](GkContext& ctx) -> GkSurfOfRevolution* {
                 return new (ctx) GkCylinder(kSwapO, kSwapX, kSwapY, 1.0, 0.0, 270.0, 2.0, 1, 0, 0);
             },
             {0.1, 0.3, 0.6, 1.0}},
        SwapCase{"cone",
             [](GkContext& ctx) -> GkSurfOfRevolution* {
                 return new (ctx) GkCone(kSwapO, kSwapX, kSwapY, 2.0, 1.0, 0.0, 360.0, 3.0, 0, 0, 0);
             },
             {0.75, 0.2, 1.0, 0.8}},
        SwapCase{"sphere",
             [](GkContext& ctx) -> GkSurfOfRevolution* {
                 return new (ctx) GkSphere(kSwapO, kSwapX, kSwapY, SwapBox(0, -90, 360, 90), 2.0, 0, 0, 0);
             },
             {0.75, 0.75, 1.0, 0.95}},
        SwapCase{"torus",
             [](GkContext& ctx) -> GkSurfOfRevolution* {
                 return new (ctx) GkTorus(kSwapO, kSwapX, kSwapY, SwapBox(0, 0, 360, 360), 3.0, 1.0, 0);
             },
             {0.75, 0.2, 1.0, 0.8}}),
    [](const ::testing::TestParamInfo<SwapCase>& info) {
        // GoogleTest takes only letters, digits and underscores in a parameter name, so "cylinder
        // swapped" becomes "cylinder_swapped". Names must also stay unique within the suite.
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

} // namespace
