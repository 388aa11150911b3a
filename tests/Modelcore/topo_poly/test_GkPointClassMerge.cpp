// A point class made concrete in a B-rep: widening the vertex it lies on,
// splitting the edge, placing a vertex in a face or in a region.

#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkEdge.h"
#include "GkFace.h"
#include "GkPointClass.h"
#include "GkRegion.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

namespace {

using namespace gktest;

// Owns the B-rep it builds and keeps only a reference to the context, so the context has to be
// declared before the cube and outlive it.
struct UnitCube {
    // Merging edits topology, which its callers do under the editing flag.
    explicit UnitCube(GkContext& ctx) : ctx(ctx), spec(UnitBoxSpec(ctx)), brep(BuildBrep(ctx, spec))
    {
        if (brep)
            brep->SetEditInProgress(1);
    }
    ~UnitCube() { delete brep; }
    // Finds a vertex by position, not by index, so the tests don't depend on list order. The 1e-12
    // only absorbs rounding and has nothing to do with the vertex's own tolerance. Gives null when
    // no vertex matches.
    GkVertex* VertexAt(GkVector3d const& p) const
    {
        GkTA<GkVertex*> vs(ctx);
        brep->GetVertices(vs);
        for (unsigned long i = 0; i < vs.GetSize(); ++i)
            if (vs[i]->GetPoint().DistanceBetween(p) < 1e-12)
                return vs[i];
        return nullptr;
    }
    // The edge between (0,0,0) and (1,0,0), either way round.
    GkEdge* XEdge() const
    {
        GkTA<GkEdge*> es(ctx);
        brep->GetEdges(es);
        for (unsigned long i = 0; i < es.GetSize(); ++i) {
            // The ends come from evaluating the curve at both limits of the edge's interval, so
            // the match rests on geometry alone.
            GkVector3d a, b;
            es[i]->GetCurve()->EvaluatePoint(es[i]->GetInterval().GetMin(), a);
            es[i]->GetCurve()->EvaluatePoint(es[i]->GetInterval().GetMax(), b);
            GkVector3d const o(0, 0, 0), x(1, 0, 0);
            if ((a.DistanceBetween(o) < 1e-12 && b.DistanceBetween(x) < 1e-12) ||
                (a.DistanceBetween(x) < 1e-12 && b.DistanceBetween(o) < 1e-12))
                return es[i];
        }
        return nullptr;
    }
    // Kind 0 counts vertices, 1 counts edges and any other value counts faces. An untouched cube
    // gives 8, 12 and 6.
    unsigned long Count(int kind) const
    {
        GkTA<GkEdge*> es(ctx);
        GkTA<GkVertex*> vs(ctx);
        GkTA<GkFace*> fs(ctx);
        brep->GetEdges(es);
        brep->GetVertices(vs);
        brep->GetFaces(fs);
        return kind == 0 ? vs.GetSize() : kind == 1 ? es.GetSize() : fs.GetSize();
    }
    GkContext& ctx;
    // Must stay declared ahead of brep: members are initialised in declaration order, and
    // BuildBrep reads this spec.
    TopoImageSpec spec;
    GkBrep* brep;
};

TEST(GkPointClassMerge, OnVertexWidensOnlyBeyondHalfTheTolerance)
{
    // Half of the 1e-5 tolerance is 5e-6. An offset of 3e-5 exceeds it and gives 2 * 3e-5 = 6e-5.
    // An offset of 4e-6 doesn't, so the result stays 1e-5 rather than dropping to 8e-6.
    struct Case {
        double offset;
        double expected;
    } const cases[] = {
        {3e-5, 6e-5}, // beyond half the tolerance: twice the distance
        {4e-6, 1e-5}, // within half: the given tolerance, which the vertex already has
    };
    for (Case const& c : cases) {
        // Each case gets its own context and cube, so a vertex widened by one case can't influence
        // the next.
        GkContext ctx{1000, 200, 200, 200};
        UnitCube cube(ctx);
        ASSERT_NE(nullptr, cube.brep);
        GkVertex* v = cube.VertexAt(GkVector3d(1, 1, 1));
        ASSERT_NE(nullptr, v);
        ASSERT_EQ(1000, v->SetTolerance(1e-5, 0));
        GkPointClass pc;
        pc.SetPointClass(104);
        pc.SetObject(v);
        GkTA<GkEdge*> edges(ctx);
        GkTA<GkVertex*> vertices(ctx);
        EXPECT_EQ(1000, pc.Merge(GkVector3d(1 + c.offset, 1, 1), 1e-5, &edges, &vertices));
        EXPECT_NEAR(c.expected, v->GetTolerance(), 1e-15) << c.offset;
        EXPECT_EQ(104, pc.GetPointClass());
        EXPECT_EQ(v, pc.GetObject());
        // Widening reuses the existing vertex, so neither output list receives an entry.
        EXPECT_EQ(0u, edges.GetSize());
        EXPECT_EQ(0u, vertices.GetSize());
    }
}

TEST(GkPointClassMerge, OnEdgeSplitsOrLandsOnTheCorner)
{
    {
        GkContext ctx{1000, 200, 200, 200};
        UnitCube cube(ctx);
        GkEdge* e = cube.XEdge();
        ASSERT_NE(nullptr, e);
        GkPointClass pc;
        pc.SetPointClass(103);
        pc.SetObject(e);
        // The middle of the interval lies at (0.5, 0, 0) whichever way the edge runs, so it agrees
        // with the point passed to Merge.
        pc.SetTParam(e->GetInterval().Evaluate(0.5));
        GkTA<GkEdge*> edges(ctx);
        GkTA<GkVertex*> vertices(ctx);
        ASSERT_EQ(1000, pc.Merge(GkVector3d(0.5, 0, 0), 1e-6, &edges, &vertices));
        // Splitting replaces one edge by two and adds one vertex: 12 edges become 13 and 8
        // vertices become 9. The record then moves from the edge to the new vertex, with class
        // 104.
        EXPECT_EQ(13u, cube.Count(1));
        EXPECT_EQ(9u, cube.Count(0));
        ASSERT_EQ(2u, edges.GetSize());
        ASSERT_EQ(1u, vertices.GetSize());
        EXPECT_EQ(104, pc.GetPointClass());
        EXPECT_EQ(vertices[0], pc.GetObject());
        EXPECT_NEAR(0.0, vertices[0]->GetPoint().DistanceBetween(GkVector3d(0.5, 0, 0)), 1e-12);
        EXPECT_GE(vertices[0]->GetTolerance(), 1e-6);
    }
    {
        GkContext ctx{1000, 200, 200, 200};
        UnitCube cube(ctx);
        GkEdge* e = cube.XEdge();
        ASSERT_NE(nullptr, e);
        GkPointClass pc;
        pc.SetPointClass(103);
        pc.SetObject(e);
        pc.SetTParam(e->GetInterval().GetMin());
        // Depending on the edge's direction its start is (0,0,0) or (1,0,0), so the corner is
        // evaluated from the curve instead of being written out.
        GkVector3d corner;
        e->GetCurve()->EvaluatePoint(e->GetInterval().GetMin(), corner);
        GkTA<GkEdge*> edges(ctx);
        GkTA<GkVertex*> vertices(ctx);
        ReportCapture capture;
        ASSERT_EQ(1000, pc.Merge(corner, 1e-6, &edges, &vertices));
        EXPECT_EQ(104, pc.GetPointClass());
        EXPECT_EQ(cube.VertexAt(corner), pc.GetObject());
        // At the end of the interval the existing corner vertex is taken over. No split happens,
        // the edge count stays at 12 and both lists stay empty.
        EXPECT_EQ(12u, cube.Count(1));
        EXPECT_EQ(0u, edges.GetSize());
        EXPECT_EQ(0u, vertices.GetSize());
    }
}

TEST(GkPointClassMerge, OnFaceAndInRegionMakeAVertexAtThePoint)
{
    GkContext ctx{1000, 200, 200, 200};
    UnitCube cube(ctx);
    GkTA<GkFace*> faces(ctx);
    cube.brep->GetFaces(faces);
    ASSERT_EQ(6u, faces.GetSize());
    GkPointClass onFace;
    onFace.SetPointClass(102);
    onFace.SetObject(faces[1]); // the top, z = 1
    GkTA<GkVertex*> vertices(ctx);
    // A null edge list is accepted here, since placing a vertex inside a face splits no edge.
    ASSERT_EQ(1000, onFace.Merge(GkVector3d(0.5, 0.5, 1), 2e-4, nullptr, &vertices));
    ASSERT_EQ(1u, vertices.GetSize());
    EXPECT_EQ(vertices[0], onFace.GetObject());
    EXPECT_EQ(104, onFace.GetPointClass());
    EXPECT_NEAR(0.0, vertices[0]->GetPoint().DistanceBetween(GkVector3d(0.5, 0.5, 1)), 1e-12);
    // A newly made vertex takes exactly the tolerance passed in, without the doubling seen when an
    // existing vertex is widened.
    EXPECT_DOUBLE_EQ(2e-4, vertices[0]->GetTolerance());
    EXPECT_EQ(9u, cube.Count(0));

    GkTA<GkRegion*> regions(ctx);
    cube.brep->GetRegions(regions);
    // The B-rep's regions can include void ones, so the solid is picked by its IsVoid answer and
    // not by position.
    GkRegion* solid = nullptr;
    for (unsigned long i = 0; i < regions.GetSize(); ++i)
        if (!regions[i]->IsVoid())
            solid = regions[i];
    ASSERT_NE(nullptr, solid);
    GkPointClass inRegion;
    inRegion.SetPointClass(101);
    inRegion.SetObject(solid);
    // The list is used again, so it is emptied first; the face's vertex left in it would upset the
    // size and index checks below.
    vertices.ReSet();
    ASSERT_EQ(1000, inRegion.Merge(GkVector3d(0.5, 0.5, 0.5), 3e-4, nullptr, &vertices));
    ASSERT_EQ(1u, vertices.GetSize());
    EXPECT_EQ(vertices[0], inRegion.GetObject());
    EXPECT_DOUBLE_EQ(3e-4, vertices[0]->GetTolerance());
    // Both merges act on the same cube, so the counts add up: 8 corners, one vertex in the face
    // and one in the region.
    EXPECT_EQ(10u, cube.Count(0));
}

TEST(GkPointClassMerge, OtherCodesAreRefusedUnchanged)
{
    // Record and capture are created anew for each code, so the expected count of one report
    // applies to each refusal separately.
    for (long code : {100L, 105L, 106L, 107L}) {
        GkPointClass pc;
        pc.SetPointClass(code);
        ReportCapture capture;
        EXPECT_EQ(1001, pc.Merge(GkVector3d(0, 0, 0), 0.1, nullptr, nullptr));
        EXPECT_EQ(1, capture.Count(1001));
        EXPECT_EQ(code, pc.GetPointClass());
    }
}

} // namespace
