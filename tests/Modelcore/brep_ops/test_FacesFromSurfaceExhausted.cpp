// Faces from a surface split at its discontinuities while the heap gives out
// in finding them: the call consumes the surface, so it must not leave it to
// nobody before any split or face has taken it.

#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkFace.h"
#include "gkos_memory.h"

#include <gtest/gtest.h>

#include <new>

namespace {

GkContext s_knotsExhaustedContext{1000, 200, 200, 200};

int s_knotSearchArmed = 0;
int s_knotSurfacesAlive = 0;

// A bilinear patch that counts its copies alive and arms the heap to give out
// at the next allocation when its discontinuities are looked for.
class ArmingPatch : public GkBSplineSurface {
public:
    explicit ArmingPatch(GkBSplineSurface const& other) : GkBSplineSurface(other) { ++s_knotSurfacesAlive; }
    ~ArmingPatch() override { --s_knotSurfacesAlive; }
    long FindKnotsByMaxContinuity(GkContinuityType level, int exact, GkTA<double>& uKnots,
                                  GkTA<double>& vKnots) const override
    {
        if (s_knotSearchArmed) {
            s_knotSearchArmed = 0;
            gkos_SetAllocationFailures(1);
        }
        return GkSurface::FindKnotsByMaxContinuity(level, exact, uKnots, vKnots);
    }
};

} // namespace

TEST(FacesFromSurfaceExhausted, TheSurfaceGoesWhenItsKnotsCannotBeFound)
{
    GkContext const& ctx = s_knotsExhaustedContext;
    GkBSplineSurface* plain = nullptr;
    ASSERT_EQ(1000, GkBSplineSurface::CreateBilinearSurface(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0),
                                                            GkVector3d(0, 1, 0), GkVector3d(1, 1, 0), plain));
    GkBSplineSurface* patch = new (ctx) ArmingPatch(*plain);
    delete plain;
    ASSERT_EQ(1, s_knotSurfacesAlive);
    GkBrep* brep = new (ctx) GkBrep;
    brep->SetTolerance(1e-6);
    GkTA<GkFace*> faces(ctx);
    s_knotSearchArmed = 1;
    EXPECT_THROW(brep->CreateFacesFromSurface(patch, patch->GetNaturalUVDomain(), GK_CONTINUITY_TANGENT_DIRECTION,
                                              faces),
                 std::bad_alloc);
    gkos_SetAllocationFailures(0);
    EXPECT_EQ(0u, faces.GetSize());
    EXPECT_EQ(0, s_knotSurfacesAlive);
    delete brep;
    EXPECT_EQ(0, s_knotSurfacesAlive);
}
