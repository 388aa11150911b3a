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
#include "Modelcore/support/GkArmingCurves.h"

#include <gtest/gtest.h>

#include <new>

namespace {

GkContext s_exhaustedContext{1000, 200, 200, 200};
gktest::ArmingCounts s_arming;

} // namespace

TEST(TrimFacesExhausted, TheCurvesTheFaceTookGoWithTheBrepOnly)
{
    GkTA<unsigned long> sizes(s_exhaustedContext);
    GkTA<GkBSplineCurve*> curves(s_exhaustedContext);
    GkTA<GkOrTy> orientations(s_exhaustedContext);
    gktest::AddArmingRectangle(s_exhaustedContext, s_arming, sizes, curves, orientations);
    ASSERT_EQ(4, s_arming.alive);
    GkTA<GkVector3d> none(s_exhaustedContext);
    GkSurface* plane = gktest::ArmingPlane(s_exhaustedContext);
    GkBrep* made = nullptr;
    s_arming.reversalsToArm = 4;
    EXPECT_THROW(QxKalyxTrimmingTools::TrimSurfaceWithParameterSpaceCurves(s_exhaustedContext, 1e-6, sizes, curves,
                                                                           orientations, none, plane,
                                                                           plane->GetNaturalUVDomain(), 2, 1, 1, 0.0,
                                                                           made),
                 std::bad_alloc);
    gkos_SetAllocationFailures(0);
    EXPECT_EQ(0, s_arming.reversalsToArm);
    EXPECT_EQ(nullptr, made);
    // Each given curve deleted once: by the face making where no edgeuse took
    // it, else with the B-rep.
    EXPECT_EQ(0, s_arming.alive);
}
