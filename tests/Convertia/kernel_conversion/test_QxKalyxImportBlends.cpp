// Offset, reparameterised and blend surfaces into kernel surfaces, and the
// pipe round a spine.

#include "QxKalyxSpxObject.h"
#include "QxSpxCurve.h"
#include "QxSpxSurface.h"
#include "neutral_blend/BlendTestSupport.h"
#include "support/KeepLogger.h"

#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkExtent2d.h"
#include "GkOffsetSurface.h"
#include "GkVector2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using neutral_test::P;
using qxtest::KeepLogger;

namespace {

struct SurfaceFixture : ::testing::Test {
    GkContext context{1000, 200, 200, 200};
    KeepLogger logger;
    QxSpxObjectToKalyx converter{context, logger, nullptr};
    QxSpxStack workspace;

    void SetUp() override
    {
        ASSERT_EQ(converter.Set3DTolerance(0.001), 1000);
        ASSERT_EQ(converter.SetUVTolerance(1e-6), 1000);
    }
};

GkVector3d At(GkSurface const* s, double fu, double fv)
{
    GkExtent2d const d = s->GetNaturalUVDomain();
    GkVector3d p;
    EXPECT_EQ(s->EvaluatePoint(GkVector2d(d.GetMin().x + fu * (d.GetMax().x - d.GetMin().x),
                                          d.GetMin().y + fv * (d.GetMax().y - d.GetMin().y)),
                               p),
              1000);
    return p;
}

// A ball of radius 1 rolling along y in the corner of the floor z = 0 and the wall x = 0.
QxSpxBlendSurface* MakeCornerBlend(bool withSpine)
{
    QxCoordinateSystem floorSystem, wallSystem;
    EXPECT_EQ(floorSystem.SetSystem(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(0, 0, 1)), 1000);
    EXPECT_EQ(wallSystem.SetSystem(P(0, 0, 0), P(0, 1, 0), P(0, 0, 1), P(1, 0, 0)), 1000);
    QxSpxPlane* floor = new QxSpxPlane;
    EXPECT_EQ(floor->SetPlane(floorSystem, -5, 5, -5, 5, 1.0), 1000);
    QxSpxPlane* wall = new QxSpxPlane;
    EXPECT_EQ(wall->SetPlane(wallSystem, -5, 5, -5, 5, 1.0), 1000);
    QxStdAutoPtr<QxSpxSurface> floorHolder(floor), wallHolder(wall);
    QxStdAutoPtr<QxSpxBlendSupportBase> left(new QxSpxBlendSupportSurface(floorHolder));
    QxStdAutoPtr<QxSpxBlendSupportBase> right(new QxSpxBlendSupportSurface(wallHolder));
    QxStdAutoPtr<QxSpxCurve> spine(withSpine ? new QxSpxStraight(P(1, 0, 1), P(1, 4, 1)) : nullptr);
    QxSpxBlendSurface* blend = new QxSpxBlendSurface;
    EXPECT_EQ(blend->Create(left, right, spine.get(), false, false, 1.0, 1.0, 0.0), 1000);
    return blend;
}

} // namespace

TEST_F(SurfaceFixture, AnOffsetOfAnOffsetIsOneKernelOffset)
{
    QxStdAutoPtr<QxSpxSURFACE> patch(blend_test::MakeFlatPatch(workspace()));
    QxSpxOffsetSurface inner;
    ASSERT_EQ(inner.Create(patch.get(), 0.5), 1000);
    QxSpxOffsetSurface outer;
    ASSERT_EQ(outer.Create(&inner, 0.25), 1000);
    outer.AddAttribute(new QxSpxColor(0, 0, 100));
    for (bool keep : {true, false}) {
        GkSurface* made = nullptr;
        ASSERT_EQ(converter.ConvertSurface(&outer, keep, made), 1000);
        std::unique_ptr<GkSurface> held(made);
        ASSERT_EQ(made->GetType(), 15400);
        EXPECT_DOUBLE_EQ(static_cast<GkOffsetSurface*>(made)->GetOffsetDistance(), 0.75);
        EXPECT_NE(static_cast<GkOffsetSurface*>(made)->GetBaseSurface()->GetType(), 15400);
        EXPECT_NEAR(At(made, 0.5, 0.5).z, 0.75, 1e-9);
        EXPECT_TRUE(made->FindAttribute(100));
    }
}

TEST_F(SurfaceFixture, AReparameterisedSurfaceKeepsItsRangesOnlyWhenAsked)
{
    QxStdAutoPtr<QxSpxSURFACE> patch(blend_test::MakeFlatPatch(workspace()));
    QxSpxReparameterizedSurface wrapped;
    ASSERT_EQ(wrapped.Set(patch.get(), 10.0, 0.0, 10.0, 0.0), 1000);
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    ASSERT_EQ(wrapped.GetParameterRange(u0, u1, v0, v1), 1000);
    GkSurface* kept = nullptr;
    ASSERT_EQ(converter.ConvertSurface(&wrapped, true, kept), 1000);
    std::unique_ptr<GkSurface> heldKept(kept);
    EXPECT_NEAR(kept->GetNaturalUVDomain().GetMax().x, u1, 1e-9);
    GkSurface* shape = nullptr;
    ASSERT_EQ(converter.ConvertSurface(&wrapped, false, shape), 1000);
    std::unique_ptr<GkSurface> heldShape(shape);
    EXPECT_NEAR(shape->GetNaturalUVDomain().GetMax().x, 1.0, 1e-9);
    // The same shape either way.
    EXPECT_LT((At(kept, 1, 1) - At(shape, 1, 1)).Length(), 1e-9);
    EXPECT_LT((At(shape, 1, 1) - GkVector3d(2, 3, 0)).Length(), 1e-9);
}

TEST_F(SurfaceFixture, ABlendIsRebuiltByRollingTheBallAlongItsSpine)
{
    QxStdAutoPtr<QxSpxBlendSurface> blend(MakeCornerBlend(true));
    GkSurface* made = nullptr;
    ASSERT_EQ(converter.ConvertSurface(blend.get(), false, made), 1000);
    std::unique_ptr<GkSurface> held(made);
    // Every point lies on the ball's path round the spine, between the two contacts.
    for (double fu : {0.0, 0.3, 0.5, 1.0})
        for (double fv : {0.0, 0.5, 1.0}) {
            GkVector3d const p = At(made, fu, fv);
            EXPECT_NEAR(std::hypot(p.x - 1.0, p.z - 1.0), 1.0, 1e-3) << fu << " " << fv;
            EXPECT_LE(p.x, 1.0 + 1e-6);
            EXPECT_LE(p.z, 1.0 + 1e-6);
        }
    // As a B-rep: one face, at the 3D tolerance.
    GkBrep* brep = nullptr;
    ASSERT_EQ(converter.ConvertSurface(blend.get(), brep), 1000);
    std::unique_ptr<GkBrep> heldBrep(brep);
    GkTA<GkFace*> faces(context);
    ASSERT_EQ(brep->GetFaces(faces), 1000);
    EXPECT_EQ(faces.GetSize(), 1u);
    EXPECT_EQ(brep->GetTolerance(), 0.001);
}

TEST_F(SurfaceFixture, ABlendWithoutSpineCannotBeRebuilt)
{
    QxStdAutoPtr<QxSpxBlendSurface> blend(MakeCornerBlend(false));
    GkSurface* made = nullptr;
    EXPECT_EQ(converter.ConvertSurface(blend.get(), false, made), 2328);
    EXPECT_EQ(made, nullptr);
    QxSpxCurve const* spine = reinterpret_cast<QxSpxCurve const*>(1);
    double radius = 0;
    EXPECT_EQ(GetBlendSurfacePipe(blend.get(), spine, radius), 1000);
    EXPECT_EQ(spine, nullptr);
}

TEST_F(SurfaceFixture, ThePipeRoundASpineHasItsRadiusEverywhere)
{
    QxStdAutoPtr<QxSpxBlendSurface> blend(MakeCornerBlend(true));
    QxSpxCurve const* spine = nullptr;
    double radius = 0;
    ASSERT_EQ(GetBlendSurfacePipe(blend.get(), spine, radius), 1000);
    ASSERT_TRUE(spine);
    EXPECT_EQ(radius, 1.0);
    GkSurface* pipe = nullptr;
    ASSERT_EQ(converter.MakePipeSurface(spine, radius, pipe), 1000);
    std::unique_ptr<GkSurface> held(pipe);
    // Sections round the spine are skinned along it, then u and v swap: u
    // runs along the spine.
    for (double fu : {0.0, 0.25, 0.6})
        for (double fv : {0.0, 0.5, 1.0}) {
            GkVector3d const p = At(pipe, fu, fv);
            EXPECT_NEAR(std::hypot(p.x - 1.0, p.z - 1.0), 1.0, 1e-3) << fu << " " << fv;
            EXPECT_NEAR(p.y, 4.0 * fu, 1e-6) << fu << " " << fv;
        }
}
