// Trimming a surface with parameter-space loops into a new B-rep while the
// heap gives out inside the face making: the curves a face's edges took by
// then are the B-rep's, which goes with them, and the trimming must not
// delete them first.

#include "QxKalyxTrim.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkPlane.h"
#include "GkSurface.h"
#include "gkos_memory.h"

#include <gtest/gtest.h>

#include <new>

namespace {

GkContext s_exhaustedContext{1000, 200, 200, 200};

int s_trimReversalsToArm = 0;
int s_armingAlive = 0;

// A UV segment that counts its copies alive; the reversal a face made against
// its surface's sense asks of every curve before it makes the trim curves
// arms the heap to give out at the next allocation once it reaches the last:
// the face holds the surface then, and edges take the curves.
class ArmingCurve : public GkBSplineCurve {
public:
    explicit ArmingCurve(GkBSplineCurve const& other) : GkBSplineCurve(other) { ++s_armingAlive; }
    ~ArmingCurve() override { --s_armingAlive; }
    long ReverseParameterization(GkExtent1d const& interval, GkExtent1d& reversed) override
    {
        long const status = GkBSplineCurve::ReverseParameterization(interval, reversed);
        if (s_trimReversalsToArm && --s_trimReversalsToArm == 0)
            gkos_SetAllocationFailures(1);
        return status;
    }
};

GkBSplineCurve* ArmingSegment(double u0, double v0, double u1, double v1)
{
    GkBSplineCurve* plain = nullptr;
    GkBSplineCurve::CreateLineSegment(s_exhaustedContext, 2, GkVector3d(u0, v0, 0), GkVector3d(u1, v1, 0), plain,
                                      0);
    GkBSplineCurve* const curve = new (s_exhaustedContext) ArmingCurve(*plain);
    delete plain;
    return curve;
}

} // namespace

TEST(TrimFacesExhausted, TheCurvesTheFaceTookGoWithTheBrepOnly)
{
    GkTA<unsigned long> sizes(s_exhaustedContext);
    GkTA<GkBSplineCurve*> curves(s_exhaustedContext);
    GkTA<GkOrTy> orientations(s_exhaustedContext);
    sizes.Add(4);
    for (GkBSplineCurve* c :
         {ArmingSegment(1, 1, 3, 1), ArmingSegment(3, 1, 3, 2), ArmingSegment(3, 2, 1, 2), ArmingSegment(1, 2, 1, 1)}) {
        curves.Add(c);
        orientations.Add(1);
    }
    ASSERT_EQ(4, s_armingAlive);
    GkTA<GkVector3d> none(s_exhaustedContext);
    GkSurface* plane = new (s_exhaustedContext) GkPlane(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0),
                                                        GkVector3d(0, 1, 0), GkVector2d(1, 1),
                                                        GkExtent2d(GkVector2d(0, 0), GkVector2d(4, 3)));
    GkBrep* made = nullptr;
    s_trimReversalsToArm = 4;
    EXPECT_THROW(QxKalyxTrimmingTools::TrimSurfaceWithParameterSpaceCurves(s_exhaustedContext, 1e-6, sizes, curves,
                                                                           orientations, none, plane,
                                                                           plane->GetNaturalUVDomain(), 2, 1, 1, 0.0,
                                                                           made),
                 std::bad_alloc);
    gkos_SetAllocationFailures(0);
    EXPECT_EQ(0, s_trimReversalsToArm);
    EXPECT_EQ(nullptr, made);
    // Each given curve deleted once: by the face making where no edgeuse took
    // it, else with the B-rep.
    EXPECT_EQ(0, s_armingAlive);
}
