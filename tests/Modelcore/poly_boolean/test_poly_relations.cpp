// The relation store of the polygon intersector: element to element in
// both directions, through many relations made, removed one way or both,
// and made again, as a boolean does along its curves and moved faces.

#include "GkContext.h"
#include "GkPoly.h"
#include "GkPolyIntersector.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

GkPolyBrep* Points(const GkContext& ctx, unsigned n, double z, std::vector<GkPolyVertex*>& vertices)
{
    GkPolyBrep* brep = new (ctx) GkPolyBrep(1e-7, 50, 50, 30, 30, 30, 30, 30);
    for (unsigned i = 0; i < n; ++i) {
        vertices.push_back(new (brep) GkPolyVertex(GkVector3d(i, 0, z), 1e-7));
        brep->AddVertex(vertices.back());
    }
    return brep;
}

// Many relations, far past the store's first size; a third removed both
// ways, a third only from the brep side, then the first third related anew
// to other partners. Every look-up, both ways, must then give exactly the
// relation that stands. The store is sized for the models it is made over:
// over the two models themselves, or over two of a few vertices while the
// relations are of some seventy thousand pairs, so that its tables grow from
// the smallest size on, from heap blocks to blocks of large pages and on.
struct RelationCase {
    unsigned n;
    bool storeOverFewVertices;
};

class PolyRelations : public ::testing::TestWithParam<RelationCase> {};

TEST_P(PolyRelations, RelationsMadeRemovedAndMadeAgainAreFoundBothWays)
{
    GkContext ctx(1000, 200, 200, 200);
    unsigned const n = GetParam().n;
    std::vector<GkPolyVertex*> a, b, fewA, fewB;
    GkPolyBrep* first = Points(ctx, n, 0.0, a);
    GkPolyBrep* second = Points(ctx, n, 0.0, b);
    GkPolyBrep* few = Points(ctx, 4, 1.0, fewA);
    GkPolyBrep* fewOther = Points(ctx, 4, 1.0, fewB);
    {
        GkPolyIntersector store(ctx, GetParam().storeOverFewVertices ? few : first,
                                GetParam().storeOverFewVertices ? fewOther : second, 1e-7, 0.3490658503988659);
        for (unsigned i = 0; i < n; ++i)
            ASSERT_EQ(store.Relate(a[i], b[i]), 1000) << i;
        for (unsigned i = 0; i < n; ++i) {
            if (i % 3 == 0)
                store.RemoveRelationship(a[i], b[i]);
            else if (i % 3 == 1)
                store.RemoveRelationship(a[i], nullptr);
        }
        for (unsigned i = 0; i < n; ++i) {
            GkObject* const other = i % 3 == 2 ? b[i] : nullptr;
            GkObject* const mine = i % 3 == 0 ? nullptr : a[i];
            ASSERT_EQ(store.GetOther(a[i]), other) << i;
            ASSERT_EQ(store.GetBrep(b[i]), mine) << i;
        }
        // The freed third anew, each with the partner three places on.
        for (unsigned i = 0; i < n; i += 3)
            ASSERT_EQ(store.Relate(a[i], b[(i + 3) % n]), 1000) << i;
        for (unsigned i = 0; i < n; ++i) {
            GkObject* const other = i % 3 == 0 ? b[(i + 3) % n] : i % 3 == 2 ? b[i] : nullptr;
            GkObject* const mine = i % 3 == 0 ? a[(i + n - 3) % n] : a[i];
            ASSERT_EQ(store.GetOther(a[i]), other) << i;
            ASSERT_EQ(store.GetBrep(b[i]), mine) << i;
        }
        // Removing what is not there changes nothing.
        store.RemoveRelationship(a[1], nullptr);
        store.RemoveRelationship(nullptr, nullptr);
        EXPECT_EQ(store.GetBrep(b[1]), a[1]);
        EXPECT_EQ(store.GetOther(a[2]), b[2]);
        EXPECT_EQ(store.GetOther(nullptr), nullptr);
    }
    delete first;
    delete second;
    delete few;
    delete fewOther;
}

INSTANTIATE_TEST_SUITE_P(Sizes, PolyRelations,
                         ::testing::Values(RelationCase{6000, false}, RelationCase{69999, true}));

} // namespace
