// Draping onto the cube [-1,1]^3: a segment laid on the top face, one that
// runs past its edge and is extended, one moved sideways; a square sheet
// fired down onto the top, along its flipped normals, or missing everything.

#include "BrepOpsSupport.h"
#include "support/GkTestSupport.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkRayTracer.h"
#include "GkSolutionArray.h"

#include <gtest/gtest.h>

#include <memory>

using namespace gktest;

namespace {

GkContext& ctx = brepops::Context();

using brepops::PointAt;

struct Draped {
    long status;
    std::unique_ptr<GkBSplineCurve> curve;
};

Draped DrapeSegment(GkBrep* brep, GkVector3d const& a, GkVector3d const& b, double offset, int extendEnd)
{
    std::unique_ptr<GkBSplineCurve> segment(Line(ctx, a, b));
    GkTA<GkBSplineCurve*> result(ctx);
    Draped d;
    d.status = GkBrep::CreateDrapeCurve(ctx, *segment, offset, 20, 0, 0.01, 10.0, brep, 0, extendEnd, result);
    if (d.status == 1000 && result.GetSize() == 1)
        d.curve.reset(result[0]);
    return d;
}

} // namespace

class Drape : public ::testing::Test {
protected:
    void SetUp() override
    {
        cube.reset(box(ctx, GkVector3d(0, 0, 0), 2.0));
        ASSERT_NE(nullptr, cube);
    }
    std::unique_ptr<GkBrep> cube;
};

// Above the top face the samples drop straight down; sideways by 0.25 they
// land to the right of the direction seen from above (here -y).
TEST_F(Drape, CurveOntoTheTopFace)
{
    struct Case {
        double offset, y;
    } const cases[] = {{0.0, 0.0}, {0.25, -0.25}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.offset);
        cube->SetEditInProgress(1); // held at 0 for the call, then restored
        Draped d = DrapeSegment(cube.get(), GkVector3d(-0.5, 0, 1.5), GkVector3d(0.5, 0, 1.5), c.offset, 1);
        EXPECT_EQ(1, cube->GetEditInProgress());
        cube->SetEditInProgress(0);
        ASSERT_EQ(1000, d.status);
        ASSERT_NE(nullptr, d.curve);
        EXPECT_EQ(3u, d.curve->GetDegree());
        for (double f : {0.0, 0.3, 0.5, 1.0}) {
            GkVector3d const p = PointAt(*d.curve, f);
            EXPECT_NEAR(1.0, p.z, 1e-6) << f;
            EXPECT_NEAR(c.y, p.y, 1e-6) << f;
        }
        EXPECT_NEAR(-0.5, PointAt(*d.curve, 0.0).x, 1e-6);
        EXPECT_NEAR(0.5, PointAt(*d.curve, 1.0).x, 1e-6); // no extension: both ends landed
    }
}

// Past the edge x = 1 the nearest element is the edge: those samples are
// dropped, and the extended end reaches beyond the last landed one.
TEST_F(Drape, EndOffTheFaceIsExtended)
{
    Draped plain = DrapeSegment(cube.get(), GkVector3d(0, 0, 1.5), GkVector3d(1.6, 0, 1.5), 0.0, 0);
    Draped extended = DrapeSegment(cube.get(), GkVector3d(0, 0, 1.5), GkVector3d(1.6, 0, 1.5), 0.0, 1);
    ASSERT_EQ(1000, plain.status);
    ASSERT_EQ(1000, extended.status);
    double const endPlain = PointAt(*plain.curve, 1.0).x;
    EXPECT_LE(endPlain, 1.0 + 1e-9);
    EXPECT_GT(endPlain, 0.8);
    GkExtent1d const a = plain.curve->GetNaturalInterval();
    GkExtent1d const b = extended.curve->GetNaturalInterval();
    EXPECT_NEAR(a.GetMin(), b.GetMin(), 1e-12);
    EXPECT_GT(b.GetMax(), a.GetMax());
    // The start is where it was, on the face.
    EXPECT_NEAR(0.0, (PointAt(*extended.curve, 0.0) - GkVector3d(0, 0, 1)).Length(), 1e-6);
    EXPECT_GT(PointAt(*extended.curve, 1.0).x, endPlain + 0.05);
}

// A sheet at z = 5 over [-0.5, 0.5]^2 fired at the cube: straight down it
// lands on the top face (less the offset along the ray); along its flipped
// normals too; along its own normals, or at a cube out of the way, every ray
// misses and the sheet keeps its place.
TEST_F(Drape, SurfaceOntoTheTop)
{
    std::unique_ptr<GkBrep> away(box(ctx, GkVector3d(10, 0, 0), 2.0));
    std::unique_ptr<GkSurface> sheet(Plane(ctx, GkVector3d(-0.5, -0.5, 5), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                           GkExtent2d(GkVector2d(0, 0), GkVector2d(1, 1))));
    GkTA<GkPolyBrep*> noPolys(ctx);
    struct Case {
        GkBrep* target;
        int useNormals, flip;
        double offset, z;
    } const cases[] = {
        {cube.get(), 0, 0, 0.0, 1.0},
        {cube.get(), 0, 0, 0.1, 1.1},
        {cube.get(), 1, 1, 0.0, 1.0},
        {cube.get(), 1, 0, 0.0, 5.0},
        {away.get(), 0, 0, 0.0, 5.0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.useNormals * 10 + c.flip + c.offset + (c.target == away.get() ? 100 : 0));
        GkTA<GkBrep*> targets(ctx);
        targets.Add(c.target);
        GkBSplineSurface* draped = nullptr;
        ASSERT_EQ(1000, GkBrep::CreateDrapeSurface(ctx, *sheet, 0, 0, 4, 0, 3, 0, GkVector3d(0, 0, -2), c.useNormals,
                                                   c.flip, c.offset, targets, noPolys, draped));
        ASSERT_NE(nullptr, draped);
        std::unique_ptr<GkBSplineSurface> owned(draped);
        GkExtent2d const d = draped->GetNaturalUVDomain();
        // The grid's rows run along the sheet's u: the fit's parameters are
        // the sheet's swapped, so only the corners' places are compared.
        for (double s : {0.0, 0.5, 1.0})
            for (double t : {0.0, 1.0}) {
                GkVector3d p;
                ASSERT_EQ(1000, draped->EvaluatePoint(d.Evaluate(s, t), p));
                EXPECT_NEAR(c.z, p.z, 1e-6);
                EXPECT_NEAR(0.5, std::fmax(std::fabs(p.x), std::fabs(p.y)), 1e-6);
            }
    }
    GkBSplineSurface* none = nullptr;
    GkTA<GkBrep*> targets(ctx);
    ReportCapture reports;
    EXPECT_EQ(1007, GkBrep::CreateDrapeSurface(ctx, *sheet, 0, 0, 4, 0, 3, 0, GkVector3d(0, 0, 0), 0, 0, 0.0,
                                               targets, noPolys, none));
    EXPECT_EQ(nullptr, none);
}

// The tracer over the drape targets: the nearest face along the ray, or nothing.
TEST_F(Drape, TracerFindsTheNearestFace)
{
    GkTA<GkBrep*> targets(ctx);
    targets.Add(cube.get());
    GkTA<GkPolyBrep*> noPolys(ctx);
    GkRayTracer* tracer = nullptr;
    ASSERT_EQ(1000, GkRayTracer::CreateRayTracer(ctx, targets, noPolys, GkVector3d(0, 0, -1), 1, tracer));
    std::unique_ptr<GkRayTracer> owned(tracer);
    GkExtent3d const box = tracer->GetBoundingBox();
    double const grow = 0.01 * std::sqrt(12.0);
    EXPECT_NEAR(-1.0 - grow, box.GetMin().x, 1e-9);
    EXPECT_NEAR(1.0 + grow, box.GetMax().z, 1e-9);
    GkSolution buffer[4];
    GkSolutionArray scratch(4, buffer);
    int hit = 0;
    GkSolution s;
    ASSERT_EQ(1000, tracer->FireRay(GkVector3d(0.2, 0.3, 4), GkVector3d(0, 0, -1), 1e20, hit, s, scratch));
    ASSERT_EQ(1, hit);
    EXPECT_NEAR(3.0, s.m_sStart.m_dParameters[0], 1e-9);
    EXPECT_NEAR(0.2, s.m_sStart.m_dParameters[3], 1e-9);
    EXPECT_NEAR(1.0, s.m_sStart.m_dParameters[5], 1e-9);
    ASSERT_EQ(1000, tracer->FireRay(GkVector3d(0.2, 0.3, 4), GkVector3d(0, 0, 1), 1e20, hit, s, scratch));
    EXPECT_EQ(0, hit);
    ASSERT_EQ(1000, tracer->FireRay(GkVector3d(0.2, 0.3, 4), GkVector3d(0, 0, -1), 2.5, hit, s, scratch));
    EXPECT_EQ(0, hit); // beyond the maximum distance
}
