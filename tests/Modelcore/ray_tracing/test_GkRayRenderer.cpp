// Scanline images of a unit sphere seen from above: without lights a
// silhouette mask in the ambient colour, with a light from the viewer the
// diffuse term N·L, shadow rays that leave the lit side alone, and the
// triangulated box shaded with its faces' normals.

#include "support/GkPolyFixtures.h"
#include "support/GkTestSupport.h"

#include "GkContext.h"
#include "GkGrid.h"
#include "GkPoly.h"
#include "GkRayTracer.h"
#include "GkSphere.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>



namespace {

GkExtent3d Box3(GkVector3d const& a, GkVector3d const& b)
{
    GkExtent3d box(a);
    box.AddPoint3d(b);
    return box;
}

void ExpectColour(GkVector3d const& expected, GkVector3d const& got)
{
    EXPECT_NEAR(expected.x, got.x, 1e-9);
    EXPECT_NEAR(expected.y, got.y, 1e-9);
    EXPECT_NEAR(expected.z, got.z, 1e-9);
}

} // namespace

class RayRendering : public ::testing::Test {
protected:
    void SetUp() override
    {
        sphere.reset(new (ctx) GkSphere(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                        GkExtent2d(GkVector2d(0, -90), GkVector2d(360, 90)), 1.0, 0, 0, 0));
        unsigned long counts[3] = {10, 10, 10};
        GkGrid* grid = new (ctx) GkGrid(Box3(GkVector3d(-1.02, -1.02, -1.02), GkVector3d(1.02, 1.02, 1.02)), counts);
        GkRayTracer* tracer = new (ctx) GkRayTracer(ctx, grid, 1e-8, 1e-10);
        ASSERT_EQ(1000, tracer->AddSurfaceToGrid(sphere.get(), 0.01, 20.0, 10.0, 0.0, 0.0, 0.001));
        // Pixel corners at x = -1.2, -0.6, 0, 0.6 and y = -1.2, -0.4, 0.4:
        // the disc holds the three at x > -1.2 in the two upper rows.
        renderer.reset(new (ctx) GkRayRenderer(tracer, GkAxis2Placement(),
                                               Box3(GkVector3d(-1.2, -1.2, -2), GkVector3d(1.2, 1.2, 2)), 4, 3));
    }
    void TearDown() override
    {
        renderer.reset();
        sphere.reset();
    }
    static bool InDisc(unsigned long x, unsigned long y) { return x > 0 && y > 0; }

    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkSphere> sphere;
    std::unique_ptr<GkRayRenderer> renderer;
};

TEST_F(RayRendering, NoLightsGiveTheAmbientMask)
{
    ReportCapture reports;
    GkVector3d const background(0, 0, 1), diffuse(1, 0.5, 0);
    ASSERT_EQ(1000, renderer->DoRender(0, background, diffuse));
    EXPECT_EQ("Rendered Scanline = 0\nRendered Scanline = 1\nRendered Scanline = 2\n", reports.Text());
    ASSERT_EQ(12u, renderer->GetImage().GetSize());
    for (unsigned long y = 0; y < 3; ++y)
        for (unsigned long x = 0; x < 4; ++x) {
            SCOPED_TRACE(x + 4 * y);
            ExpectColour(InDisc(x, y) ? GkVector3d(0.1, 0.05, 0) : background, renderer->GetImage()[x + 4 * y]);
        }
    EXPECT_EQ(6u, renderer->GetHitCount());
    // The count adds up over renders.
    ASSERT_EQ(1000, renderer->DoRender(0, background, diffuse));
    EXPECT_EQ(12u, renderer->GetHitCount());
}

// A light toward the viewer adds N·L times the diffuse colour, clamped at 1
// from above only; with shadows on, the lit side casts nothing on itself. A
// light from below adds nothing.
TEST_F(RayRendering, DiffuseAndShadows)
{
    renderer->AddLight(new (ctx) GkLightSource(GkVector3d(0, 0, 1)));
    for (int shadows : {0, 1}) {
        SCOPED_TRACE(shadows);
        GkVector3d const diffuse(0.5, 2.0, -0.5);
        ASSERT_EQ(1000, renderer->DoRender(shadows, GkVector3d(0, 0, 0), diffuse));
        for (unsigned long y = 0; y < 3; ++y)
            for (unsigned long x = 0; x < 4; ++x) {
                if (!InDisc(x, y))
                    continue;
                double const px = -1.2 + 0.6 * x, py = -1.2 + 0.8 * y;
                double const nz = std::sqrt(1.0 - px * px - py * py);
                GkVector3d const expected = (0.1 + nz) * diffuse;
                ExpectColour(GkVector3d(std::fmin(expected.x, 1.0), std::fmin(expected.y, 1.0), expected.z),
                             renderer->GetImage()[x + 4 * y]);
            }
    }
}

TEST_F(RayRendering, LightFromBelowAddsNothing)
{
    renderer->AddLight(new (ctx) GkLightSource(GkVector3d(0, 0, -1)));
    ASSERT_EQ(1000, renderer->DoRender(1, GkVector3d(0, 0, 0), GkVector3d(1, 1, 1)));
    for (unsigned long i = 0; i < 12; ++i)
        if (InDisc(i % 4, i / 4))
            ExpectColour(GkVector3d(0.1, 0.1, 0.1), renderer->GetImage()[i]);
}

// Polygon hits carry no normal in the tracer's record: the renderer shades
// them with the face's normal: the box's top under a slanted light.
TEST(RayRenderingPolygons, FacesAreShadedWithTheirNormals)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkPolyBrep> mesh(new (ctx) GkPolyBrep(1e-6, 50, 50, 30, 30, 30, 30, 30));
    ASSERT_EQ(1000, polyfix::BuildShared(mesh.get(), polyfix::TriangleCube(1.0)));
    GkTA<GkBrep*> noBreps(ctx);
    GkTA<GkPolyBrep*> polys(ctx);
    polys.Add(mesh.get());
    GkRayTracer* tracer = nullptr;
    ASSERT_EQ(1000, GkRayTracer::CreateRayTracer(ctx, noBreps, polys, GkVector3d(0, 0, 0), 0, tracer));
    GkRayRenderer renderer(tracer, GkAxis2Placement(), Box3(GkVector3d(0.1, 0.1, -1), GkVector3d(1.1, 1.1, 3)), 2, 2);
    renderer.OnStack(&ctx);
    renderer.AddLight(new (ctx) GkLightSource(GkVector3d(0.6, 0, 0.8)));
    for (int shadows : {0, 1}) {
        ASSERT_EQ(1000, renderer.DoRender(shadows, GkVector3d(0, 0, 0), GkVector3d(1, 1, 1)));
        // Pixel corners at 0.1 and 0.6 in x and y: all over the top face.
        for (unsigned long i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            ExpectColour(GkVector3d(0.9, 0.9, 0.9), renderer.GetImage()[i]);
        }
    }
}
