// Rays fired at a unit box: hit test, face hits with their parameters and the
// normals turned to the outside.

#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkFace.h"
#include "GkSolutionArray.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace gktest;

namespace {

class BrepRay : public ::testing::Test {
protected:
    void SetUp() override
    {
        spec = UnitBoxSpec(ctx);
        box = BuildBrep(ctx, spec);
        ASSERT_NE(nullptr, box);
    }
    void TearDown() override { delete box; }

    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec;
    GkBrep* box = nullptr;
};

TEST_F(BrepRay, HitTestTable)
{
    struct Case {
        GkVector3d from;
        GkVector3d direction;
        int hit;
    };
    Case const cases[] = {
        {GkVector3d(0.5, 0.5, 5), GkVector3d(0, 0, -1), 1},
        {GkVector3d(0.5, 0.5, 5), GkVector3d(0, 0, 3), 0}, // away from the box
        {GkVector3d(5, 5, 5), GkVector3d(1, 0, 0), 0},
        {GkVector3d(0.25, 0.5, 0.5), GkVector3d(1, 0, 0), 1}, // from inside
    };
    for (Case const& c : cases) {
        int hit = -1;
        ASSERT_EQ(1000, box->RayHitTest(c.from, c.direction, hit));
        EXPECT_EQ(c.hit, hit);
    }
    ReportCapture capture;
    int hit = -1;
    EXPECT_NE(1000, box->RayHitTest(GkVector3d(0, 0, 5), GkVector3d(0, 0, 0), hit));
    EXPECT_EQ(0, hit);
    box->SetEditInProgress(1);
    EXPECT_EQ(1001, box->RayHitTest(GkVector3d(0.5, 0.5, 5), GkVector3d(0, 0, -1), hit));
}

TEST_F(BrepRay, FaceHitsCarryParametersAndOutwardNormals)
{
    GkSolutionArray hits;
    GkVector3d const down(0, 0, -1);
    ASSERT_EQ(1000, box->RayIntersection(GkVector3d(0.3, 0.6, 5), &down, 1e-6, 1.0, hits));
    // The ray query keeps the nearest hit (and any within the tolerance of it):
    // the top face only.
    ASSERT_EQ(1u, hits.GetSize());
    double const tolB = box->GetTolerance();
    for (unsigned long i = 0; i < hits.GetSize(); ++i) {
        GkSolution const hit = hits.GetAt(i);
        ASSERT_EQ(1u, hit.m_lNumObjects);
        ASSERT_TRUE(hit.m_pObjects[0]->IsKindOf(GK_TYPE_FACE));
        EXPECT_EQ(5u, hit.m_lNumParameters);
        GkFace* face = static_cast<GkFace*>(hit.m_pObjects[0]);
        GkVector3d onFace;
        ASSERT_EQ(1000, face->GetSurface()->EvaluatePoint(
                            GkVector2d(hit.m_sStart.m_dParameters[0], hit.m_sStart.m_dParameters[1]), onFace));
        EXPECT_NEAR(0.3, onFace.x, 1e-9);
        EXPECT_NEAR(0.6, onFace.y, 1e-9);
        // The top is met 3 from the offset start; its normal points out.
        double const z = onFace.z;
        EXPECT_NEAR(1.0, z, 1e-9);
        EXPECT_NEAR(3.0, hit.m_sStart.m_dValue + 2.0 * tolB, 1e-9);
        EXPECT_NEAR(0.0, hit.m_sStart.m_dParameters[2], 1e-12);
        EXPECT_NEAR(0.0, hit.m_sStart.m_dParameters[3], 1e-12);
        EXPECT_NEAR(1.0, hit.m_sStart.m_dParameters[4], 1e-12);
    }
    // A ray that misses leaves the array empty.
    GkVector3d const along(1, 0, 0);
    ASSERT_EQ(1000, box->RayIntersection(GkVector3d(5, 5, 5), &along, 1e-6, 0.0, hits));
    EXPECT_EQ(0u, hits.GetSize());
}

} // namespace
