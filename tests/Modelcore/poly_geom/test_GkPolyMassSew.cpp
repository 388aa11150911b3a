// Mass properties of a polygon model as sums over its triangles, and the
// sewing of a model whose faces were built one by one.

#include "poly_geom/PolyGeomFixture.h"
#include "support/GkTestSupport.h"

#include "GkPoly.h"

#include <gtest/gtest.h>

namespace {

class PolyMassSew : public PolyGeomTest {};

unsigned long LaminaCount(GkPolyBrep* brep)
{
    GkTA<GkPolyEdge*> lamina(0, nullptr, 0);
    brep->GetLaminaPolyEdges(lamina);
    return lamina.GetSize();
}

TEST_F(PolyMassSew, UnitCubeIsSewnAndMeasuredThroughItsTriangles)
{
    NewBrep();
    BuildSolid(UnitBoxQuads());
    ASSERT_EQ(24ul, LaminaCount(brep));
    unsigned long glued = 99, open = 99;
    ASSERT_EQ(1000, brep->Sew(1e-6, 1, 0, 0, glued, open, 0, 0, nullptr));
    EXPECT_EQ(12ul, glued);
    EXPECT_EQ(0ul, open);
    EXPECT_EQ(1000, brep->ValidatePointers());

    struct Case {
        GkVector3d reference;
        double thickness;
        double volume;
    } const cases[] = {
        {GkVector3d(0, 0, 0), 0.0, 1.0},
        {GkVector3d(3, -4, 5), 0.0, 1.0}, // a closed model's volume ignores the reference
        {GkVector3d(0, 0, 0), 0.1, 0.6},  // a sheet: area times thickness
    };
    for (Case const& c : cases) {
        double area = 0, volume = 0;
        GkVector3d centroid;
        GkVector3d moments[6];
        ASSERT_EQ(1000, brep->ComputeProperties(c.reference, area, volume, centroid, moments, c.thickness));
        EXPECT_NEAR(6.0, area, 1e-12);
        EXPECT_NEAR(c.volume, volume, 1e-12);
        EXPECT_NEAR(0.0, centroid.DistanceBetween(GkVector3d(0.5, 0.5, 0.5)), 1e-12);
        for (int k = 2; k < 6; ++k)
            EXPECT_EQ(0.0, moments[k].Length());
    }
    // The squares were split in place.
    GkTA<GkPolyFace*> faces(ctx);
    brep->GetPolyFaces(faces);
    EXPECT_EQ(12ul, faces.GetSize());
    EXPECT_EQ(0ul, LaminaCount(brep));
}

TEST_F(PolyMassSew, AnOpenSquareThroughTheReferenceHasNoVolume)
{
    NewBrep();
    ASSERT_NE(nullptr, Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
    ReportCapture capture;
    double area = 0, volume = 0;
    GkVector3d centroid;
    GkVector3d moments[6];
    EXPECT_EQ(1001, brep->ComputeProperties(GkVector3d(0, 0, 0), area, volume, centroid, moments, 0.0));
    EXPECT_NEAR(1.0, area, 1e-12);
    EXPECT_EQ(0.0, volume);
}

} // namespace
