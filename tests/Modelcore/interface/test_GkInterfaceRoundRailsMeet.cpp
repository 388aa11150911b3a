// A rounding whose fillet is split where both of its rails end at one
// vertex: the split moves the end of each rail to the new piece, and must
// take the end the rail itself holds. Taking the other rail's end left
// both rails counting uses their rings did not hold, and deleting the
// fillet's work B-rep freed an edgeuse twice.
//
// The model: a box with a corner cut away and three rounded edges, a
// second box joined on, a hole bored through, and two edges rounded.

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkFilletExecutive.h"
#include "GkInterface.h"
#include "GkVertex.h"
#include "support/GkSolidFixtures.h"

#include <gtest/gtest.h>

namespace {

struct Round {
    unsigned long edge;
    double radius;
};

long my_round(GkInterface& facade, GkContext& context, GkBrep*& brep, std::initializer_list<Round> rounds)
{
    GkTA<CFilletSet*> sets(context);
    GkTA<double> none(context);
    int set = -1;
    long status = 1000;
    for (Round const& r : rounds) {
        GkTA<GkEdge*> edges(context);
        brep->GetEdges(edges);
        EXPECT_LT(r.edge, edges.GetSize());
        EXPECT_NE(nullptr, GkFilletExecutive::GetFilletEdgeuse(edges[r.edge], 2.0 * 3.141592653589793 / 180.0));
        if (status == 1000)
            status = GkInterface::AddEdgeUnique(brep, r.edge, sets, set, r.radius, none, none, 0, 0, 1.0, 0, 0.0,
                                                100.0, GkVector3d(0, 0, 0));
    }
    if (status == 1000)
        status = facade.PostProcess(context, brep, sets, 0, 0, 0, nullptr);
    for (unsigned long i = 0; i < sets.GetSize(); ++i)
        delete sets[i];
    return status;
}

long my_boolean(GkInterface& facade, GkContext& context, GkBrep*& brep, GkBrep* tool, uint32_t operation)
{
    CBooleanData request;
    request.Operation = operation;
    GkTA<GkBrep*> pieces(context);
    GkBrep* result = nullptr;
    long const status = facade.BrepsBoolean(context, brep, tool, request, 0, 0, 0, result, pieces);
    for (unsigned long i = 0; i < pieces.GetSize(); ++i)
        delete pieces[i];
    if (status == 1000)
        brep = result;
    return status;
}

// Every use list closes on itself after as many steps as it counts.
template <class T> void my_expect_rings_agree(GkTA<T*> const& owners, char const* what)
{
    for (unsigned long i = 0; i < owners.GetSize(); ++i) {
        GkTopology* const head = owners[i]->GetList();
        unsigned long const count = owners[i]->GetSize();
        unsigned long steps = 0;
        GkTopology* e = head;
        do {
            ASSERT_NE(nullptr, e) << what << " " << i;
            EXPECT_EQ(owners[i], e->GetOwner()) << what << " " << i;
            e = e->GetNext();
            ++steps;
        } while (e != head && steps <= count);
        EXPECT_EQ(count, steps) << what << " " << i;
    }
}

TEST(InterfaceRoundRailsMeet, TheSplitFilletKeepsEachRailsEndsAndTheRoundIsWhole)
{
    GkContext context{1000, 200, 200, 200};
    GkInterfaceCallbacks hooks(&context);
    GkInterface facade(hooks);
    GkBrep* brep = gktest::box(context, GkVector3d(1, 1, 1), 2.0);
    ASSERT_EQ(1000, my_boolean(facade, context, brep, gktest::box(context, GkVector3d(0.125, 1.375, 2.875), 1.25), 2));
    ASSERT_EQ(1000, my_round(facade, context, brep,
                             {{6, 0.15992200012910651}, {5, 0.080555184713198086}, {3, 0.15753566109215539}}));
    ASSERT_EQ(1000, my_boolean(facade, context, brep, gktest::box(context, GkVector3d(2.125, 2.625, -0.125), 1.75), 0));
    ASSERT_EQ(1000, my_boolean(facade, context, brep, gktest::cylinder(context, GkVector3d(0, 0.75, -0.5), 0.3, 3.0), 2));
    GkTA<GkEdge*> edges(context);
    brep->GetEdges(edges);
    ASSERT_EQ(47u, edges.GetSize());
    double area = 0.0, before = 0.0;
    GkVector3d centroid;
    ASSERT_EQ(1000, brep->ComputeProperties(GkVector3d(0, 0, 0), area, before, centroid, nullptr, 0.0, 0.0, 0.0, 0.0,
                                            0.0));

    ASSERT_EQ(1000, my_round(facade, context, brep, {{11, 0.096824256015457105}, {18, 0.080739545726656883}}));
    EXPECT_EQ(1000, brep->ValidatePointers());
    EXPECT_EQ(1, brep->IsManifoldSolid());
    GkTA<GkFace*> faces(context);
    brep->GetFaces(faces);
    EXPECT_EQ(19u, faces.GetSize());
    edges.ReSet();
    brep->GetEdges(edges);
    my_expect_rings_agree(edges, "edge");
    GkTA<GkVertex*> vertices(context);
    brep->GetVertices(vertices);
    my_expect_rings_agree(vertices, "vertex");
    double volume = 0.0;
    ASSERT_EQ(1000, brep->ComputeProperties(GkVector3d(0, 0, 0), area, volume, centroid, nullptr, 0.0, 0.0, 0.0, 0.0,
                                            0.0));
    // Rounding concave or convex edges this small moves little material.
    EXPECT_NEAR(before, volume, 1e-3);
    EXPECT_NEAR(12.9056486, volume, 1e-6);
    delete brep;
}

} // namespace
