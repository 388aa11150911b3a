// A face made from loops of parameter-space curves while the heap gives out
// in the making of its trim curves: the face holds the surface by then, so
// the caller owns none of the curves any more, and the B-rep must not leave
// one to nobody.

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkFace.h"
#include "GkPlane.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "gkos_memory.h"
#include "support/GkArmingCurves.h"

#include <gtest/gtest.h>

#include <new>

namespace {

GkContext s_uvExhaustedContext{1000, 200, 200, 200};
gktest::ArmingCounts s_uv;

} // namespace

TEST(FacesFromUVCurvesExhausted, TheCurvesNoEdgeuseTookGoWithTheException)
{
    GkContext const& ctx = s_uvExhaustedContext;
    GkTA<unsigned long> sizes(ctx);
    GkTA<GkBSplineCurve*> curves(ctx);
    GkTA<GkOrTy> orientations(ctx);
    gktest::AddArmingRectangle(ctx, s_uv, sizes, curves, orientations);
    ASSERT_EQ(4, s_uv.alive);
    GkTA<GkVector3d> none(ctx);
    GkSurface* plane = gktest::ArmingPlane(ctx);
    GkBrep* brep = new (ctx) GkBrep;
    brep->SetTolerance(1e-6);
    GkRegion* region = nullptr;
    GkShell* shell = nullptr;
    GkFace* face = nullptr;
    s_uv.reversalsToArm = 4;
    EXPECT_THROW(brep->MakeFaceWithCurves(brep->GetInfiniteRegion(), sizes, nullptr, &curves, orientations, none,
                                          plane, plane->GetNaturalUVDomain(), 2, region, shell, face),
                 std::bad_alloc);
    gkos_SetAllocationFailures(0);
    EXPECT_EQ(0, s_uv.reversalsToArm);
    ASSERT_NE(nullptr, plane->GetOwner());
    delete brep;
    EXPECT_EQ(0, s_uv.alive);
}
