// An inset of a box with three rounded edges: the merge of the offset
// pieces cuts an intersection curve into edges, and the last piece of a
// curve may end a rounding past the curve itself. The edge made on it must
// end where its curve ends, or the result fails validation.

#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkInterface.h"
#include "support/GkSolidFixtures.h"

#include <gtest/gtest.h>

namespace {

TEST(InterfaceRoundedInset, EveryEdgeOfTheInsetEndsOnItsCurve)
{
    GkContext context{1000, 200, 200, 200};
    GkInterfaceCallbacks hooks(&context);
    GkInterface facade(hooks);
    GkBrep* brep = gktest::box(context, GkVector3d(1, 1, 1), 2.0);
    GkTA<GkEdge*> edges(context);
    brep->GetEdges(edges);
    ASSERT_EQ(12u, edges.GetSize());
    GkTA<CFilletSet*> sets(context);
    GkTA<double> none(context);
    int set = -1;
    struct Round {
        unsigned long edge;
        double radius;
    };
    Round const rounds[] = {{1, 0.11932653018727826}, {11, 0.075516231140880394}, {9, 0.14578463915415393}};
    for (Round const& r : rounds)
        ASSERT_EQ(1000, GkInterface::AddEdgeUnique(brep, r.edge, sets, set, r.radius, none, none, 0, 0, 1.0, 0, 0.0,
                                                   100.0, GkVector3d(0, 0, 0)));
    ASSERT_EQ(1000, facade.PostProcess(context, brep, sets, 0, 0, 0, nullptr));
    for (unsigned long i = 0; i < sets.GetSize(); ++i)
        delete sets[i];
    ASSERT_EQ(1000, brep->ValidatePointers());

    GkTA<GkFace*> chosen(context);
    int incomplete = 0;
    GkBrep* result = nullptr;
    ASSERT_EQ(1000, facade.OffsetOrShellBrep(context, brep, 0, 0, 0, 0, -0.1, chosen, 1e-6, incomplete, result, 0));
    ASSERT_NE(nullptr, result);
    EXPECT_EQ(0, incomplete);
    edges.ReSet();
    result->GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkExtent1d const interval = edges[i]->GetInterval();
        GkExtent1d const natural = edges[i]->GetCurve()->GetNaturalInterval();
        EXPECT_LE(natural.GetMin(), interval.GetMin()) << "edge " << i;
        EXPECT_GE(natural.GetMax(), interval.GetMax()) << "edge " << i;
    }
    EXPECT_EQ(1000, result->ValidatePointers());
    EXPECT_EQ(1, result->IsManifoldSolid());
    delete result; // the offset took the rounded box over
}

} // namespace
