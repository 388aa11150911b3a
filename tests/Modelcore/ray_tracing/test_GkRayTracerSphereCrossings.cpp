// Rays at the unit sphere that cross one of its patches twice: the solve of
// that patch starts from its middle's tangent plane and comes to the farther
// crossing first. The ray is answered with the nearer one, where the sphere's
// implicit form puts it.

#include "GkAxis2Placement.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkPrimitiveCreation.h"
#include "GkRayTracer.h"
#include "GkRegion.h"
#include "GkSolutionArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace sphere_crossings {

struct SphereRay {
    GkVector3d origin, direction;
};

TEST(RayTracingSphereCrossings, APatchCrossedTwiceGivesTheNearerCrossing)
{
    GkContext context(1000, 200, 200, 200);
    std::unique_ptr<GkBrep> brep(new (context) GkBrep);
    brep->SetTolerance(1e-7);
    GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
    GkAxis2Placement placement;
    placement.SetCanonical(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
    ASSERT_EQ(1000, builder.CreateSphere(1.0, 0.0, 360.0, placement));
    GkTA<GkBrep*> breps(context);
    breps.Add(brep.get());
    GkTA<GkPolyBrep*> none(context);
    GkRayTracer* made = nullptr;
    ASSERT_EQ(1000, GkRayTracer::CreateRayTracer(context, breps, none, GkVector3d(0, 0, 0), 1, made));
    std::unique_ptr<GkRayTracer> tracer(made);
    GkSArray<GkGridElement*> elements(context);
    GkTA<double> enter(context), exit(context);

    // The first meets the farther crossing at a clean angle, the other two
    // at one that also asks the patch for a tangent contact.
    SphereRay const rays[] = {
        {GkVector3d(-1.2876716546708638, -2.7095943562583615, 0.00036645604692830372),
         GkVector3d(0.62459208156872215, 0.77144771594502437, 0.12146255886015171)},
        {GkVector3d(-0.46135737412618366, 2.453272576075026, 1.6639119690709603),
         GkVector3d(0.24671656189703278, -0.6187515349445748, -0.74584011429356656)},
        {GkVector3d(1.6868937946724674, -2.2149083283667279, 1.1173944793255564),
         GkVector3d(-0.7205762914949303, 0.49219813833328652, -0.48837567584459018)},
    };
    for (SphereRay const& r : rays) {
        // |o + t d| = 1 at the nearer root of t^2 + 2 b t + q.
        double const b = r.origin.Dot(r.direction), q = r.origin.Dot(r.origin) - 1.0;
        double const nearer = -b - std::sqrt(b * b - q);
        GkSolution s;
        int hit = 0;
        ASSERT_EQ(1000, tracer->FireRay(r.origin, r.direction, 1e20, hit, s, elements, enter, exit));
        ASSERT_EQ(1, hit);
        EXPECT_NEAR(nearer, s.m_sStart.m_dParameters[0], 1e-9);
        GkVector3d const at(s.m_sStart.m_dParameters[3], s.m_sStart.m_dParameters[4], s.m_sStart.m_dParameters[5]);
        EXPECT_NEAR(0.0, (at - (r.origin + nearer * r.direction)).Length(), 1e-9);
    }
}

} // namespace sphere_crossings
