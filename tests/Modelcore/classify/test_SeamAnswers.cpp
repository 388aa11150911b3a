// The seam answers kept for the sector tests: every edge of a holed cube
// asked on every face's surface, inside nested scopes and again, answers as
// GkEdge::IsSeam does, and only the hole wall's seam is one.

#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"

#include "../../../Modelcore/src/GkFaceClassifyInternal.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkSurface.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using namespace gktest;

TEST(SeamAnswers, KeptAnswersAreTheEdgesOwn)
{
    GkContext ctx{1000, 200, 200, 200};
    double const r = 0.3;
    std::unique_ptr<GkBrep> holed(box_minus_cylinder(ctx, r));
    ASSERT_TRUE(holed);
    GkTA<GkEdge*> edges(ctx);
    holed->GetEdges(edges);
    GkTA<GkFace*> faces(ctx);
    holed->GetFaces(faces);
    ASSERT_EQ(15u, edges.GetSize());
    ASSERT_EQ(7u, faces.GetSize());

    // The direct answers, before any scope lives.
    bool direct[15][7];
    int seams = 0;
    for (unsigned long e = 0; e < edges.GetSize(); ++e)
        for (unsigned long f = 0; f < faces.GetSize(); ++f) {
            direct[e][f] = edges[e]->IsSeam(*faces[f]->GetSurface(), 0) != 0;
            if (direct[e][f]) {
                ++seams;
                GkVertex* a = edges[e]->GetVertex();
                GkVector3d const p = a->GetPoint(), q = edges[e]->GetOtherVertex(a)->GetPoint();
                EXPECT_EQ(r, p.x);
                EXPECT_EQ(r, q.x);
                EXPECT_EQ(2.0, std::fabs(p.z - q.z));
            }
        }
    EXPECT_EQ(1, seams);

    // More pairs than one scope keeps, asked twice over, the second time from
    // an inner scope that finds the outer's answers or asks anew.
    GkSeamAnswers outer;
    for (int round = 0; round < 2; ++round) {
        GkSeamAnswers inner;
        for (unsigned long e = 0; e < edges.GetSize(); ++e)
            for (unsigned long f = 0; f < faces.GetSize(); ++f) {
                GkSeamAnswers& scope = round == 0 ? outer : inner;
                EXPECT_EQ(direct[e][f], scope.IsSeam(*edges[e], *faces[f]->GetSurface()))
                    << "edge " << e << " face " << f << " round " << round;
            }
    }
}

} // namespace
