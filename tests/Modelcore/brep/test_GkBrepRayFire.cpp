// Rays fired at the unit box from inside and outside.

#include "support/GkTestSupport.h"
#include "support/GkSolidFixtures.h"
#include "support/GkTopoBuilder.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkFace.h"
#include "GkPointClass.h"
#include "GkRegion.h"

#include <gtest/gtest.h>

using namespace gktest;

namespace {

class GkBrepRayFire : public ::testing::Test {
protected:
    void SetUp() override
    {
        TopoImageSpec spec = UnitBoxSpec(ctx);
        box = BuildBrep(ctx, spec);
        ASSERT_NE(nullptr, box);
        GkTA<GkRegion*> regions(ctx);
        box->GetRegions(regions);
        ASSERT_EQ(2ul, regions.GetSize());
        solid = regions[1];
        box->GetFaces(faces);
    }
    void TearDown() override { delete box; }

    GkContext ctx{1000, 200, 200, 200};
    GkBrep* box = nullptr;
    GkRegion* solid = nullptr;
    GkTA<GkFace*> faces{ctx};
};

TEST_F(GkBrepRayFire, RaysFromInsideFindTheSolidRegion)
{
    struct Case {
        GkVector3d direction;
        int face;
        double distance;
    } const cases[] = {
        {GkVector3d(1, 0, 0), 5, 0.75},   // x = 1
        {GkVector3d(0, 0, 1), 1, 0.5},    // the top
        {GkVector3d(0, -2, 0), 2, 0.25},  // y = 0; the direction need not be unit
    };
    for (Case const& c : cases) {
        GkRegion* region = nullptr;
        GkPointClass hit;
        ASSERT_EQ(1000, box->RayFire(GkVector3d(0.25, 0.25, 0.5), c.direction, region, hit)) << c.face;
        EXPECT_EQ(solid, region) << c.face;
        EXPECT_EQ(102, hit.GetPointClass()) << c.face;
        EXPECT_EQ(static_cast<GkObject*>(faces[c.face]), hit.GetObject()) << c.face;
        EXPECT_NEAR(c.distance, hit.GetDeviation(), 1e-9) << c.face;
    }
}

TEST_F(GkBrepRayFire, RaysFromOutsideFindTheInfiniteRegion)
{
    GkRegion* region = nullptr;
    GkPointClass hit;
    // Towards the box: the near face is met from outside.
    ASSERT_EQ(1000, box->RayFire(GkVector3d(3, 0.5, 0.5), GkVector3d(-1, 0, 0), region, hit));
    EXPECT_EQ(box->GetInfiniteRegion(), region);
    EXPECT_EQ(102, hit.GetPointClass());
    EXPECT_EQ(static_cast<GkObject*>(faces[5]), hit.GetObject());
    EXPECT_NEAR(2.0, hit.GetDeviation(), 1e-9);
    // Away from it: nothing is met.
    ASSERT_EQ(1000, box->RayFire(GkVector3d(3, 0.5, 0.5), GkVector3d(1, 0, 0), region, hit));
    EXPECT_EQ(box->GetInfiniteRegion(), region);
    EXPECT_EQ(100, hit.GetPointClass());
    // Past the box's side: nothing is met either.
    ASSERT_EQ(1000, box->RayFire(GkVector3d(3, 2, 0.5), GkVector3d(-1, 0, 0), region, hit));
    EXPECT_EQ(box->GetInfiniteRegion(), region);
    EXPECT_EQ(100, hit.GetPointClass());
}

TEST_F(GkBrepRayFire, UndecidableRaysFail)
{
    GkRegion* region = nullptr;
    GkPointClass hit;
    ReportCapture capture;
    // From a point on a face: the hit is at distance 0.
    EXPECT_EQ(1001, box->RayFire(GkVector3d(1, 0.5, 0.5), GkVector3d(-1, 0, 0), region, hit));
    EXPECT_EQ(1007, box->RayFire(GkVector3d(0.5, 0.5, 0.5), GkVector3d(0, 0, 0), region, hit));
    // Ray queries need the editing switch off.
    box->SetEditInProgress(1);
    EXPECT_EQ(1001, box->RayFire(GkVector3d(0.5, 0.5, 0.5), GkVector3d(1, 0, 0), region, hit));
    box->SetEditInProgress(0);
}

} // namespace

namespace {

// Imported solids stand on planes and cylinders of the exchange formats'
// unbounded extent (a million each way), each face a small box near the
// middle of its surface's parameters. Rays and point classification must
// find the faces there as on surfaces cut to size.

// The box [0, s]^3 on canonical planes: each face's plane has the face's own
// placement, so the face's box of parameters is [0, s]^2 near the middle of
// the plane's [-1234567, 1234567]^2.
GkBrep* BoxOnUnboundedPlanes(GkContext const& ctx, double s)
{
    TopoImageSpec spec = UnitBoxSpec(ctx, s);
    for (TopoFaceSpec& face : spec.faces) {
        GkPlane* cut = static_cast<GkPlane*>(face.surface);
        GkPlane* unbounded = nullptr;
        EXPECT_EQ(1000, GkPlane::CreateCanonical(ctx, *cut->GetPosition(), unbounded));
        delete cut;
        face.surface = unbounded;
    }
    return BuildBrep(ctx, spec);
}

TEST(BrepRayFireOnUnboundedSurfaces, RaysFromInsideABoxOfCanonicalPlanesFindTheMaterial)
{
    GkContext ctx{1000, 200, 200, 200};
    for (double s : {1.0, 2.0}) {
        GkBrep* box = BoxOnUnboundedPlanes(ctx, s);
        ASSERT_NE(nullptr, box);
        GkTA<GkRegion*> regions(ctx);
        box->GetRegions(regions);
        ASSERT_EQ(2ul, regions.GetSize());
        GkRegion* const solid = regions[1];
        const GkVector3d centre(0.5 * s, 0.5 * s, 0.5 * s);
        for (const GkVector3d& d : {GkVector3d(1, 0, 0), GkVector3d(0, -1, 0), GkVector3d(0, 0, 1),
                                    GkVector3d(0.3, 0.4, -0.5)}) {
            GkRegion* region = nullptr;
            GkPointClass hit;
            ReportCapture capture;
            ASSERT_EQ(1000, box->RayFire(centre, d, region, hit)) << s << capture.Text();
            EXPECT_EQ(solid, region) << s << " " << d.x << " " << d.y << " " << d.z;
            EXPECT_EQ(102, hit.GetPointClass()) << s;
            EXPECT_TRUE(capture.codes.empty()) << capture.Text();
        }
        GkRegion* region = nullptr;
        GkPointClass hit;
        EXPECT_EQ(1001, box->RayFire(GkVector3d(s, 0.5 * s, 0.5 * s), GkVector3d(-1, 0, 0), region, hit)) << s;
        struct Probe {
            GkVector3d p;
            bool inside;
        } const probes[] = {{centre, true}, {GkVector3d(0.1 * s, 0.9 * s, 0.2 * s), true},
                            {GkVector3d(-0.5, 0.5 * s, 0.5 * s), false}, {GkVector3d(0.5 * s, 0.5 * s, s + 0.5), false}};
        for (const Probe& probe : probes) {
            GkPointClass pc;
            ASSERT_EQ(1000, box->Point3DClassify(probe.p, box->GetTolerance(), 1, pc)) << s;
            ASSERT_EQ(GK_POINT_IN_REGION, pc.GetPointClass()) << s;
            EXPECT_EQ(probe.inside ? solid : box->GetInfiniteRegion(), pc.GetObject())
                << s << " " << probe.p.x << " " << probe.p.y << " " << probe.p.z;
        }
        delete box;
    }
}

} // namespace

namespace {

// The solid cylinder of radius 0.5 about the z axis, z in [0, 2], on the
// unbounded cylinder and canonical planes: rays from its axis meet the wall
// or a cap from inside, and points classify as the closed form says.
TEST(BrepRayFireOnUnboundedSurfaces, RaysFromInsideACylinderOnUnboundedSurfacesFindTheMaterial)
{
    GkContext ctx{1000, 200, 200, 200};
    const double r = 0.5, h = 2.0;
    GkBrep* solidCylinder = cylinder(ctx, GkVector3d(0, 0, 0), r, h, 1);
    ASSERT_NE(nullptr, solidCylinder);
    GkTA<GkRegion*> regions(ctx);
    solidCylinder->GetRegions(regions);
    ASSERT_EQ(2ul, regions.GetSize());
    GkRegion* const solid = regions[1];
    for (double z : {0.3, 1.0, 1.7}) {
        for (const GkVector3d& d : {GkVector3d(1, 0, 0), GkVector3d(-0.6, 0.8, 0), GkVector3d(0.1, 0.2, 0.05),
                                    GkVector3d(0, 0, 1), GkVector3d(0.1, 0, -1)}) {
            GkRegion* region = nullptr;
            GkPointClass hit;
            ReportCapture capture;
            ASSERT_EQ(1000, solidCylinder->RayFire(GkVector3d(0.1, -0.05, z), d, region, hit)) << capture.Text();
            EXPECT_EQ(solid, region) << z << " " << d.x << " " << d.y << " " << d.z;
            EXPECT_EQ(102, hit.GetPointClass()) << z;
        }
    }
    struct Probe {
        GkVector3d p;
        bool inside;
    } const probes[] = {{GkVector3d(0, 0, 1), true},        {GkVector3d(0.3, -0.3, 0.2), true},
                        {GkVector3d(-0.1, 0.45, 1.9), true}, {GkVector3d(0.4, 0.4, 1), false},
                        {GkVector3d(0, 0, 2.5), false},      {GkVector3d(0.2, 0, -0.3), false}};
    for (const Probe& probe : probes) {
        GkPointClass pc;
        ASSERT_EQ(1000, solidCylinder->Point3DClassify(probe.p, solidCylinder->GetTolerance(), 1, pc));
        ASSERT_EQ(GK_POINT_IN_REGION, pc.GetPointClass());
        EXPECT_EQ(probe.inside ? solid : solidCylinder->GetInfiniteRegion(), pc.GetObject())
            << probe.p.x << " " << probe.p.y << " " << probe.p.z;
    }
    delete solidCylinder;
}

} // namespace
