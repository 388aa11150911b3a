// Precise mass properties of whole B-reps: a unit cube under the faceuse and
// region rules, a sheet as a plate, a cylinder, an isolated point as a ball,
// and the per-face density override.

#include "BrepOpsSupport.h"
#include "support/GkTestSupport.h"

#include "GkAttribute.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkFace.h"
#include "GkPrimitiveCreation.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace gktest;

namespace {

GkContext& ctx = brepops::Context();

double const kPi = 3.14159265358979323846;

struct Result {
    long status;
    double area, volume, mass;
    GkTA<GkVector3d> moments{ctx};
};

void Measure(GkBrep const& brep, GkMassPropertyBehavior const& behavior, GkVector3d const& origin, Result& r)
{
    r.status = brep.ComputePreciseProperties(1e-8, origin, behavior, r.area, r.volume, r.mass, r.moments);
}

void ExpectVector(GkVector3d const& expected, GkVector3d const& v, double tol)
{
    EXPECT_NEAR(expected.x, v.x, tol);
    EXPECT_NEAR(expected.y, v.y, tol);
    EXPECT_NEAR(expected.z, v.z, tol);
}

} // namespace

// The unit cube [0,1]^3 of density 2: counted from its solid side it has area
// 6, volume 1, mass 2, area moment (3,3,3) and mass moment 2 x its centre;
// counted from both sides the area doubles and the volumes cancel.
TEST(MassProperties, UnitCubeUnderTheRules)
{
    std::unique_ptr<GkBrep> cube(box(ctx, GkVector3d(0.5, 0.5, 0.5), 1.0));
    ASSERT_NE(nullptr, cube);
    struct Case {
        int selection, rule;
        double area, volume, mass;
        GkVector3d areaMoment, massMoment;
        int announced;
    } const cases[] = {
        {0, 0, 6.0, 1.0, 2.0, GkVector3d(3, 3, 3), GkVector3d(1, 1, 1), 6},
        {2, 2, 12.0, 0.0, 0.0, GkVector3d(6, 6, 6), GkVector3d(0, 0, 0), 12},
        {1, 2, 6.0, -1.0, -2.0, GkVector3d(3, 3, 3), GkVector3d(-1, -1, -1), 6},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.selection * 10 + c.rule);
        GkMassPropertyBehavior behavior;
        behavior.m_dDensity = 2.0;
        behavior.m_nFaceuseSelection = c.selection;
        behavior.m_nRegionRule = c.rule;
        Result r;
        r.moments.Add(GkVector3d(9, 9, 9)); // zeroed and resized
        ReportCapture reports;
        Measure(*cube, behavior, GkVector3d(0, 0, 0), r);
        ASSERT_EQ(1000, r.status);
        EXPECT_NEAR(c.area, r.area, 1e-8);
        EXPECT_NEAR(c.volume, r.volume, 1e-8);
        EXPECT_NEAR(c.mass, r.mass, 1e-8);
        ASSERT_EQ(8u, r.moments.GetSize());
        ExpectVector(c.areaMoment, r.moments[0], 1e-8);
        ExpectVector(c.massMoment, r.moments[4], 1e-8);
        EXPECT_EQ(c.announced, (int)reports.pieces.size());
        EXPECT_EQ("Face # 0\n", reports.pieces.empty() ? std::string() : reports.pieces[0]);
    }
}

// The solid cylinder of radius 0.5 and height 2: volume pi r^2 h, area
// 2 pi r h + 2 pi r^2.
TEST(MassProperties, Cylinder)
{
    double const r = 0.5, h = 2.0;
    std::unique_ptr<GkBrep> solid(cylinder(ctx, GkVector3d(0, 0, 0), r, h));
    ASSERT_NE(nullptr, solid);
    GkMassPropertyBehavior behavior;
    Result res;
    Measure(*solid, behavior, GkVector3d(0, 0, 0), res);
    ASSERT_EQ(1000, res.status);
    EXPECT_NEAR(kPi * r * r * h, res.volume, 1e-6);
    EXPECT_NEAR(2 * kPi * r * h + 2 * kPi * r * r, res.area, 1e-6);
    // Centre of mass on the axis at half height.
    ExpectVector(GkVector3d(0, 0, 0.5 * h), (1.0 / res.mass) * res.moments[4], 1e-6);
}

// An open unit square as a plate: thickness 0.5 gives volume 0.5 (and the
// area of both of its sides); without thickness the face is announced and
// adds nothing. An override of density 0
// on the face counts as density 1.
TEST(MassProperties, SheetAsPlate)
{
    TopoImageSpec spec = LaminaSquareSpec(ctx);
    std::unique_ptr<GkBrep> sheet(BuildBrep(ctx, spec));
    ASSERT_NE(nullptr, sheet);
    struct Case {
        double thickness, density;
        double area, volume, mass;
    } const cases[] = {{0.5, 3.0, 2.0, 0.5, 1.5}, {0.0, 3.0, 0.0, 0.0, 0.0}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.thickness);
        GkMassPropertyBehavior behavior;
        behavior.m_dDensity = c.density;
        behavior.m_dSheetThickness = c.thickness;
        behavior.m_nFaceuseSelection = 1;
        Result r;
        ReportCapture reports;
        Measure(*sheet, behavior, GkVector3d(0, 0, 0), r);
        ASSERT_EQ(1000, r.status);
        EXPECT_NEAR(c.area, r.area, 1e-9);
        EXPECT_NEAR(c.volume, r.volume, 1e-9);
        EXPECT_NEAR(c.mass, r.mass, 1e-9);
        EXPECT_EQ("Face # 0\n", reports.Text());
    }
    GkTA<GkFace*> faces(ctx);
    sheet->GetFaces(faces);
    faces[0]->AddAttribute(new (ctx) GkVector3dAttribute(201, GkVector3d(0.0, 0.25, 0.0), GK_ATTR_COPY_DELETE));
    GkMassPropertyBehavior behavior;
    behavior.m_dDensity = 3.0;
    behavior.m_dSheetThickness = 0.5;
    behavior.m_nFaceuseSelection = 1;
    Result r;
    Measure(*sheet, behavior, GkVector3d(0, 0, 0), r);
    ASSERT_EQ(1000, r.status);
    EXPECT_NEAR(0.25, r.volume, 1e-9); // the attribute's thickness
    EXPECT_NEAR(0.25, r.mass, 1e-9);   // density 0 counts as 1
}

// An isolated point of radius 1 is a ball of area 4 pi and volume 4 pi / 3;
// about its own position all moments vanish.
TEST(MassProperties, IsolatedPointIsABall)
{
    for (GkVector3d const& at : {GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)}) {
        SCOPED_TRACE(at.x);
        std::unique_ptr<GkBrep> brep(new (ctx) GkBrep);
        GkShell* shell = nullptr;
        GkVertex* vertex = nullptr;
        ASSERT_EQ(1000, brep->MakeShellVertex(brep->GetInfiniteRegion(), at, shell, vertex));
        GkMassPropertyBehavior behavior;
        behavior.m_dPointRadius = 1.0;
        Result r;
        Measure(*brep, behavior, at, r);
        ASSERT_EQ(1000, r.status);
        EXPECT_NEAR(4 * kPi, r.area, 1e-12);
        EXPECT_NEAR(4 * kPi / 3, r.volume, 1e-12);
        EXPECT_NEAR(4 * kPi / 3, r.mass, 1e-12);
        for (unsigned long i = 0; i < 8; ++i)
            ExpectVector(GkVector3d(0, 0, 0), r.moments[i], 1e-12);
        // Seen from the origin the ball at (1,0,0) has first moments A and V along x.
        Measure(*brep, behavior, GkVector3d(0, 0, 0), r);
        ExpectVector(GkVector3d(4 * kPi * at.x, 0, 0), r.moments[0], 1e-12);
        ExpectVector(GkVector3d(4 * kPi / 3 * at.x, 0, 0), r.moments[4], 1e-12);
    }
}

// Cubes of side s turned about odd axes and set far out. Their faces' points
// carry rounding at their distance from the origin, far above the rounding
// at the cube's size, and the turned faces kept halving on that noise until
// their budget ran out (1001). Measured to 1e-9 they have volume s^3 and
// area 6 s^2; the last two rows measured right before and must stay so.
TEST(MassProperties, TurnedCubesFarOut)
{
    struct Case {
        double side;
        GkVector3d origin, axis;
    } const cases[] = {
        {1e-3, GkVector3d(1e3, -2e3, 5e2), GkVector3d(1, 2, 3)},
        {1.0, GkVector3d(3e6, 1e6, -2e6), GkVector3d(1, 2, 3)},
        {1.0, GkVector3d(3e6, 1e6, -2e6), GkVector3d(0, -1, 1e-3)},
        {1e-3, GkVector3d(1e3, -2e3, 5e2), GkVector3d(0, 0, 1)},
        {1e-3, GkVector3d(0, 0, 0), GkVector3d(1, 2, 3)},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.side * c.axis.x + c.origin.x);
        GkVector3d z = c.axis;
        z.Unitize();
        GkVector3d x = GkVector3d(1, 0, 0) - z * z.x;
        if (std::fabs(z.x) >= 0.9)
            x = GkVector3d(0, 1, 0) - z * z.y;
        x.Unitize();
        GkVector3d const y = z * x;
        GkVector3d const xs = x * std::cos(0.3) + y * std::sin(0.3);
        GkAxis2Placement placement;
        placement.SetCanonical(c.origin, xs, z * xs);
        std::unique_ptr<GkBrep> cube(new (ctx) GkBrep);
        cube->SetTolerance(1e-6 * c.side);
        GkPrimitiveCreation builder(cube->GetInfiniteRegion(), 0);
        ASSERT_EQ(1000, builder.CreateBox(c.side, c.side, c.side, placement));
        GkMassPropertyBehavior behavior;
        Result r;
        r.status = cube->ComputePreciseProperties(1e-9, GkVector3d(0, 0, 0), behavior, r.area, r.volume, r.mass,
                                                  r.moments);
        EXPECT_EQ(1000, r.status);
        double const volume = c.side * c.side * c.side, area = 6.0 * c.side * c.side;
        EXPECT_NEAR(volume, r.volume, 1e-9 * volume);
        EXPECT_NEAR(area, r.area, 1e-9 * area);
    }
}

// Small cones and spheres far out: their points carry the rounding of their
// distance, which the inner integrals could not get below, and the solids
// measured 1001 where the same ones at the origin measure at once. They
// measure their closed forms (volume, area, centre of mass) to the accuracy
// asked for, or to the rounding of their coordinates where that is coarser.
TEST(MassProperties, SmallConesAndSpheresFarOut)
{
    enum Kind { kSphere, kCone, kFrustum };
    struct Case {
        Kind kind;
        double size, distance;
    } const cases[] = {
        {kSphere, 1e-3, 1e5}, {kSphere, 1.0, 1e6}, {kCone, 1e-3, 1e4},
        {kFrustum, 1.0, 1e5}, {kFrustum, 1e-3, 1e2}, {kCone, 1e-3, 0.0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(100 * c.kind + c.distance * c.size);
        double const r = c.size, h = 2.0 * r, top = 0.5 * r, d = c.distance;
        GkVector3d const origin(d, -0.5 * d, 0.25 * d);
        GkAxis2Placement placement;
        placement.SetCanonical(origin, GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
        std::unique_ptr<GkBrep> solid(new (ctx) GkBrep);
        solid->SetTolerance(1e-6 * r);
        GkPrimitiveCreation builder(solid->GetInfiniteRegion(), 0);
        double volume = 0.0, area = 0.0, rise = 0.0;
        long built = 0;
        if (c.kind == kSphere) {
            built = builder.CreateSphere(r, 0.0, 360.0, placement);
            volume = 4.0 * kPi * r * r * r / 3.0;
            area = 4.0 * kPi * r * r;
        } else if (c.kind == kCone) {
            built = builder.CreateCone(h, r, 0.0, 0.0, 360.0, placement);
            volume = kPi * r * r * h / 3.0;
            area = kPi * r * r + kPi * r * std::sqrt(r * r + h * h);
            rise = h / 4.0;
        } else {
            built = builder.CreateCone(h, r, top, 0.0, 360.0, placement);
            double const sum = r * r + r * top + top * top;
            volume = kPi * h * sum / 3.0;
            area = kPi * (r * r + top * top) + kPi * (r + top) * std::sqrt((r - top) * (r - top) + h * h);
            rise = h * (r * r + 2.0 * r * top + 3.0 * top * top) / (4.0 * sum);
        }
        ASSERT_EQ(1000, built);
        GkMassPropertyBehavior behavior;
        Result res;
        res.status = solid->ComputePreciseProperties(1e-9, GkVector3d(0, 0, 0), behavior, res.area, res.volume,
                                                     res.mass, res.moments);
        ASSERT_EQ(1000, res.status);
        double const reach = d + r;
        double const relative = std::max(1e-9, 64.0 * 2.220446049250313e-16 * reach / r);
        EXPECT_NEAR(volume, res.volume, relative * volume);
        EXPECT_NEAR(area, res.area, relative * area);
        ExpectVector(origin + GkVector3d(0, 0, rise), (1.0 / res.mass) * res.moments[4], relative * r);
    }
}
