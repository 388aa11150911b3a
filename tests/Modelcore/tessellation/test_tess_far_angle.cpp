// The angle test of meshing does not depend on where a solid lies: a sphere
// far from the origin meshes with the same turning between its triangles'
// corners as at the origin. The degenerate-step test of the surface nets
// once grew with the distance from the origin, and far away passed over
// every step of a net, so the turning was never measured.

#include "GkAxis2Placement.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkInterface.h"
#include "GkPolygonOutputCallback.h"
#include "GkPrimitiveCreation.h"
#include "GkRegion.h"
#include "support/TessCollect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The largest angle, in degrees, between the sphere's normals at two corners
// of one triangle, and the number of triangles.
struct CornerTurning : gktest::TessTriangleFan {
    GkVector3d centre;
    double worst = 0.0;
    unsigned long triangles = 0;

    void Triangle(const GkVector3d& a, const GkVector3d& b, const GkVector3d& c) override
    {
        ++triangles;
        GkVector3d n[3] = {a - centre, b - centre, c - centre};
        for (GkVector3d& v : n)
            v = v / v.Length();
        for (int i = 0; i < 3; ++i) {
            const double cosine = std::min(1.0, n[i].Dot(n[(i + 1) % 3]));
            worst = std::max(worst, std::acos(cosine) * 180.0 / 3.141592653589793);
        }
    }
};

CornerTurning MeshSphereAt(const GkVector3d& centre, double angle)
{
    CornerTurning output;
    output.centre = centre;
    GkContext context(1000, 200, 200, 200);
    std::unique_ptr<GkBrep> brep(new (context) GkBrep);
    brep->SetTolerance(1e-9);
    GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
    GkAxis2Placement placement;
    placement.Translate(centre);
    EXPECT_EQ(1000, builder.CreateSphere(1.3, 0.0, 360.0, placement));
    GkInterfaceCallbacks hooks(&context);
    GkInterface facade(hooks);
    CMeshingData tolerances{};
    tolerances.FaceAngleTol = tolerances.EdgeAngleTol = angle;
    EXPECT_EQ(1000, facade.MeshBrep(brep.get(), output, tolerances, 0));
    return output;
}

TEST(TessFarAngle, ASphereFarFromTheOriginMeshesWithTheSameAngleControl)
{
    for (double angle : {5.0, 15.0}) {
        CornerTurning const home = MeshSphereAt(GkVector3d(0, 0, 0), angle);
        ASSERT_GT(home.triangles, 0u);
        for (const GkVector3d& centre : {GkVector3d(1e4, -2e4, 3e4), GkVector3d(1e6, 2e5, -1e6)}) {
            CornerTurning const far = MeshSphereAt(centre, angle);
            EXPECT_EQ(home.triangles, far.triangles) << angle << " at " << centre.x;
            EXPECT_NEAR(home.worst, far.worst, 1e-6) << angle << " at " << centre.x;
        }
    }
}

} // namespace
