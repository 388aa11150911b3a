// Polygon booleans far from the origin, where the doubles are still far
// finer than the tolerance: the same cut as at the origin.

#include "Modelcore/poly_boolean/PolyBooleanFixture.h"

#include "GkPolyMerge.h"

namespace {

GkPolyBrep* FarBox(const GkContext& ctx, GkVector3d corner, double side, double tolerance)
{
    return BuildClosedMesh(ctx, TriangleBox(corner, side), tolerance);
}

// A unit cube less a wider box over its upper half. Beyond about 3e11 the
// corners of the cut, half a unit apart, were taken for one point at the
// scale of their coordinates: the triangles between them had no normal,
// the cut half was classified outside, and the whole cube came back with
// 1000.
TEST_F(PolyBoolean, ACutFarFromTheOriginIsTheCutAtTheOrigin)
{
    for (double at : {0.0, 3e11, 5e11, 1e13}) {
        const GkVector3d origin(at, at, at);
        GkPolyBrep* a = FarBox(ctx, origin, 1.0, 1e-2);
        GkPolyBrep* b = FarBox(ctx, origin + GkVector3d(-1.2, -1.2, 0.5), 3.4, 1e-2);
        GkPolyBrep* result = nullptr;
        ASSERT_EQ(1000, Run(a, b, 2, result)) << at;
        ASSERT_EQ(a, result);
        double area = 0.0, volume = 0.0;
        GkVector3d centroid;
        EXPECT_EQ(1000, a->ComputeProperties(origin, area, volume, centroid, nullptr, 0.0)) << at;
        EXPECT_NEAR(0.5, volume, 1e-9) << at;
        ExpectClosedManifold(a);
        GkTA<GkPolyFace*> faces(ctx);
        a->GetPolyFaces(faces);
        for (unsigned long k = 0; k < faces.GetSize(); ++k)
            EXPECT_EQ(0, faces[k]->IsDegenerate(1)) << at << " face " << k;
        delete a;
    }
}

// A face of four corners, three of them on one side, as a cut leaves it.
// Its normal is the side its loop turns about; far out the sign was read off
// a fan of triangles from the origin, which nearly cancel there, and came
// out reversed: the triangulation then cut the straight corner off as an ear
// and left a triangle of no area in the model.
TEST_F(PolyBoolean, AFaceFarFromTheOriginTurnsAsAtTheOrigin)
{
    for (double at : {0.0, 3e11, 1e13}) {
        const GkVector3d origin(at, at, at);
        Mesh m;
        m.points = {origin + GkVector3d(7.5, 10, 7.5), origin + GkVector3d(8.75, 10, 7.5),
                    origin + GkVector3d(5, 7.5, 7.5), origin + GkVector3d(5, 10, 7.5)};
        m.faces = {{0, 1, 2, 3}};
        GkPolyBrep* b = BuildClosedMesh(ctx, m, 0.1);
        GkTA<GkPolyFace*> faces(ctx);
        b->GetPolyFaces(faces);
        ASSERT_EQ(1u, faces.GetSize());
        const GkVector3d n = faces[0]->GetNormal(1, 0);
        EXPECT_EQ(0.0, n.x) << at;
        EXPECT_EQ(0.0, n.y) << at;
        EXPECT_EQ(-1.0, n.z) << at;
        double area = 0.0, volume = 0.0;
        GkVector3d centroid;
        b->ComputeProperties(origin, area, volume, centroid, nullptr, 0.0);
        EXPECT_NEAR(4.6875, area, 1e-9) << at;
        b->GetPolyFaces(faces);
        EXPECT_EQ(2u, faces.GetSize()) << at;
        for (unsigned long k = 0; k < faces.GetSize(); ++k)
            EXPECT_EQ(0, faces[k]->IsDegenerate(1)) << at << " triangle " << k;
        delete b;
    }
}

} // namespace
