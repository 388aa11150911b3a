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

#include <gtest/gtest.h>

#include <new>

namespace {

GkContext s_uvExhaustedContext{1000, 200, 200, 200};

int s_reversalsToArm = 0;
int s_uvCurvesAlive = 0;

// A UV segment that counts its copies alive; the reversal a face made against
// its surface's sense asks of every curve before it makes the trim curves
// arms the heap to give out at the next allocation once it reaches the last.
class ArmingUVCurve : public GkBSplineCurve {
public:
    explicit ArmingUVCurve(GkBSplineCurve const& other) : GkBSplineCurve(other) { ++s_uvCurvesAlive; }
    ~ArmingUVCurve() override { --s_uvCurvesAlive; }
    long ReverseParameterization(GkExtent1d const& interval, GkExtent1d& reversed) override
    {
        long const status = GkBSplineCurve::ReverseParameterization(interval, reversed);
        if (s_reversalsToArm && --s_reversalsToArm == 0)
            gkos_SetAllocationFailures(1);
        return status;
    }
};

GkBSplineCurve* ArmingUVSegment(double u0, double v0, double u1, double v1)
{
    GkBSplineCurve* plain = nullptr;
    GkBSplineCurve::CreateLineSegment(s_uvExhaustedContext, 2, GkVector3d(u0, v0, 0), GkVector3d(u1, v1, 0), plain,
                                      0);
    GkBSplineCurve* const curve = new (s_uvExhaustedContext) ArmingUVCurve(*plain);
    delete plain;
    return curve;
}

} // namespace

TEST(FacesFromUVCurvesExhausted, TheCurvesNoEdgeuseTookGoWithTheException)
{
    GkContext const& ctx = s_uvExhaustedContext;
    GkTA<unsigned long> sizes(ctx);
    GkTA<GkBSplineCurve*> curves(ctx);
    GkTA<GkOrTy> orientations(ctx);
    sizes.Add(4);
    for (GkBSplineCurve* c : {ArmingUVSegment(1, 1, 3, 1), ArmingUVSegment(3, 1, 3, 2), ArmingUVSegment(3, 2, 1, 2),
                              ArmingUVSegment(1, 2, 1, 1)}) {
        curves.Add(c);
        orientations.Add(1);
    }
    ASSERT_EQ(4, s_uvCurvesAlive);
    GkTA<GkVector3d> none(ctx);
    GkSurface* plane = new (ctx) GkPlane(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                         GkVector2d(1, 1), GkExtent2d(GkVector2d(0, 0), GkVector2d(4, 3)));
    GkBrep* brep = new (ctx) GkBrep;
    brep->SetTolerance(1e-6);
    GkRegion* region = nullptr;
    GkShell* shell = nullptr;
    GkFace* face = nullptr;
    s_reversalsToArm = 4;
    EXPECT_THROW(brep->MakeFaceWithCurves(brep->GetInfiniteRegion(), sizes, nullptr, &curves, orientations, none,
                                          plane, plane->GetNaturalUVDomain(), 2, region, shell, face),
                 std::bad_alloc);
    gkos_SetAllocationFailures(0);
    EXPECT_EQ(0, s_reversalsToArm);
    ASSERT_NE(nullptr, plane->GetOwner());
    delete brep;
    EXPECT_EQ(0, s_uvCurvesAlive);
}
