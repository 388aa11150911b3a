// From polygon B-rep to B-rep: a polygon cube becomes six planar faces sewn
// into one closed shell; single polygon faces become planar faces, refused
// when their loop does not close; the fast form fixes the tolerance.

#include "BrepOpsSupport.h"
#include "poly_geom/PolyGeomFixture.h"
#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"

#include "GkBrep.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

class PolygonConversions : public PolyGeomTest {};

} // namespace

TEST_F(PolygonConversions, CubeBecomesOneSewnSolid)
{
    NewBrep();
    BuildSolid(UnitBoxQuads());
    GkBrep* made = nullptr;
    ASSERT_EQ(1000, GkBrep::CreateFromPolyBrep(ctx, *brep, made));
    ASSERT_NE(nullptr, made);
    std::unique_ptr<GkBrep> owned(made);
    brepops::ElementCounts const n = brepops::CountElements(made);
    EXPECT_EQ(6u, n.faces);
    EXPECT_EQ(12u, n.edges);
    EXPECT_EQ(8u, n.vertices);
    EXPECT_EQ(0u, n.lamina);
    EXPECT_EQ(1, made->GetEditInProgress());
    EXPECT_NEAR(brep->GetTolerance(), made->GetTolerance(), 1e-18);
    GkMassPropertyBehavior behavior;
    behavior.m_nFaceuseSelection = 1;
    behavior.m_nRegionRule = 2;
    double area = 0, volume = 0, mass = 0;
    GkTA<GkVector3d> moments(ctx);
    made->SetEditInProgress(0);
    ASSERT_EQ(1000, made->ComputePreciseProperties(1e-8, GkVector3d(0, 0, 0), behavior, area, volume, mass, moments));
    EXPECT_NEAR(6.0, area, 1e-9);
}

// One square polygon face: four straight edges on a plane; the fast form
// leaves the B-rep's tolerance at 1e-5 whatever it was.
TEST_F(PolygonConversions, SingleFaces)
{
    NewBrep();
    GkPolyFace* square = Polygon({{0, 0, 2}, {3, 0, 2}, {3, 3, 2}, {0, 3, 2}});
    ASSERT_NE(nullptr, square);
    for (int fast = 0; fast < 2; ++fast) {
        SCOPED_TRACE(fast);
        std::unique_ptr<GkBrep> target(new (ctx) GkBrep);
        target->SetTolerance(1e-3);
        GkFace* face = nullptr;
        if (fast)
            ASSERT_EQ(1000, target->MakeFaceFromPolyFaceFast(square, nullptr));
        else
            ASSERT_EQ(1000, target->MakeFaceFromPolyFace(square, face));
        brepops::ElementCounts const n = brepops::CountElements(target.get());
        EXPECT_EQ(1u, n.faces);
        EXPECT_EQ(4u, n.edges);
        EXPECT_EQ(4u, n.vertices);
        EXPECT_NEAR(fast ? 1e-5 : 1e-3, target->GetTolerance(), 1e-18);
        GkTA<GkVertex*> vertices(ctx);
        target->GetVertices(vertices);
        for (unsigned long i = 0; i < vertices.GetSize(); ++i)
            EXPECT_NEAR(2.0, vertices[i]->GetPoint().z, 1e-12);
        EXPECT_EQ(1000, target->ValidatePointers());
    }
    std::unique_ptr<GkBrep> target(new (ctx) GkBrep);
    GkFace* face = nullptr;
    ReportCapture reports;
    EXPECT_EQ(1006, target->MakeFaceFromPolyFace(nullptr, face));
    EXPECT_EQ(nullptr, face);
}

TEST_F(PolygonConversions, MeshingANullBrepIsRefusedWithClearedOutputs)
{
    NewBrep();
    int failed = 1;
    GkPolyBrep* poly = brep;
    unsigned long sewn = 7;
    ReportCapture reports;
    EXPECT_EQ(1006, Brep_to_PolyBrep_Conversion(ctx, nullptr, 0.01, 10.0, 0.0, 0.0, 0, 0, failed, poly, sewn));
    EXPECT_EQ(0, failed);
    EXPECT_EQ(nullptr, poly);
    EXPECT_EQ(0ul, sewn);
}

// Closed solids mesh into one sewn polygon solid whose faces name the
// input's own faces; the input keeps every element; the measured volume
// lies between the inscribed polygon's and the exact one.
TEST_F(PolygonConversions, ClosedSolidsMeshIntoSewnPolygonSolidsAndMeasure)
{
    const double pi = 3.14159265358979323846, chord = 0.01;
    struct Case {
        const char* name;
        GkBrep* solid;
        double exactVolume;
        double exactArea;
        GkVector3d centre;
        double radius; // the smallest radius of curvature, for the chord deficit
        // The advancing front's target length: without one a face is cut from
        // its boundary points alone, which meshes the cylinder but not the
        // torus (refused).
        double frontEdgeLength;
    } const cases[] = {
        {"cylinder", gktest::cylinder(ctx, GkVector3d(0, 0, 0), 2.0, 3.0), pi * 4.0 * 3.0,
         2 * pi * 2.0 * 3.0 + 2 * pi * 4.0, GkVector3d(0, 0, 1.5), 2.0, 0.0},
        {"torus", gktest::bsplineTorus(ctx, 6), 2 * pi * pi * 3.0, 4 * pi * pi * 3.0, GkVector3d(0, 0, 0), 1.0, 0.5},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<GkBrep> solid(c.solid);
        ASSERT_NE(nullptr, solid);
        brepops::ElementCounts const before = brepops::CountElements(solid.get());
        GkTA<GkFace*> faces(ctx);
        solid->GetFaces(faces);
        std::set<GkFace*> inputFaces;
        for (unsigned long i = 0; i < faces.GetSize(); ++i)
            inputFaces.insert(faces[i]);
        for (int advancingFront = 0; advancingFront < 2; ++advancingFront) {
            SCOPED_TRACE(advancingFront);
            int failed = 1;
            GkPolyBrep* poly = nullptr;
            unsigned long open = 7;
            ASSERT_EQ(1000, Brep_to_PolyBrep_Conversion(ctx, solid.get(), chord, 0.0,
                                                        advancingFront ? c.frontEdgeLength : 0.0, 0.0,
                                                        advancingFront, 0, failed, poly, open));
            ASSERT_NE(nullptr, poly);
            std::unique_ptr<GkPolyBrep> owned(poly);
            EXPECT_EQ(0, failed);
            EXPECT_EQ(0ul, open);
            EXPECT_EQ(1000, poly->ValidatePointers());
            GkTA<GkPolyEdge*> lamina(ctx);
            poly->GetLaminaPolyEdges(lamina);
            EXPECT_EQ(0ul, lamina.GetSize());
            GkTA<GkPolyFace*> polygons(ctx);
            poly->GetPolyFaces(polygons);
            ASSERT_GT(polygons.GetSize(), 0ul);
            std::set<GkFace*> sources;
            for (unsigned long i = 0; i < polygons.GetSize(); ++i)
                sources.insert(polygons[i]->GetOriginalFace());
            EXPECT_TRUE(sources == inputFaces);
        }
        brepops::ElementCounts const after = brepops::CountElements(solid.get());
        EXPECT_EQ(before.faces, after.faces);
        EXPECT_EQ(before.edges, after.edges);
        EXPECT_EQ(before.vertices, after.vertices);

        double area = 0, volume = 0;
        GkVector3d centroid;
        GkVector3d moments[6];
        ASSERT_EQ(1000, solid->ComputeProperties(GkVector3d(1, 2, 3), area, volume, centroid, moments, 0.0, 0.0,
                                                 chord, 0.0, 0.0));
        // An inscribed polygon falls short by at most 8h/(3r) of the volume
        // and 4h/(3r) of the area, h the chord height.
        EXPECT_LE(volume, c.exactVolume);
        EXPECT_GE(volume, c.exactVolume * (1.0 - 8.0 * chord / (3.0 * c.radius)));
        EXPECT_LE(area, c.exactArea * (1.0 + 1e-9));
        EXPECT_GE(area, c.exactArea * (1.0 - 4.0 * chord / (3.0 * c.radius)));
        EXPECT_NEAR(0.0, centroid.DistanceBetween(c.centre), 1e-6);
        EXPECT_NE(0.0, moments[0].x);
        EXPECT_EQ(0.0, moments[5].x);
    }
}
