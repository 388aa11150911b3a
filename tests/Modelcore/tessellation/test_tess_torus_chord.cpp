// Meshing a torus at a fine chord: every point of every triangle, not only
// its corners, lies within the chord of the surface. A patch whose rows and
// columns each keep within the chord can still sag by nearly twice it along
// its diagonals, where it is bowed both ways.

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

// The farthest a triangle's centre or side middle lies from the torus of
// radii R and r about the Z axis.
struct TorusDistance : gktest::TessTriangleFan {
    double R = 0.0, r = 0.0, worst = 0.0;
    unsigned long triangles = 0;

    double Off(const GkVector3d& p) const
    {
        return std::fabs(std::hypot(std::hypot(p.x, p.y) - R, p.z) - r);
    }
    void Triangle(const GkVector3d& a, const GkVector3d& b, const GkVector3d& c) override
    {
        ++triangles;
        for (const GkVector3d& p : {(a + b + c) / 3.0, (a + b) / 2.0, (b + c) / 2.0, (c + a) / 2.0})
            worst = std::max(worst, Off(p));
    }
};

TEST(TessTorusChord, EveryPointOfEveryTriangleLiesWithinTheChord)
{
    struct Case {
        double R, r, chord;
    } const cases[] = {{2.0, 1.0, 5e-4}, {2.0, 1.0, 1e-2}, {3.0, 0.5, 3e-2}};
    for (Case const& c : cases) {
        GkContext context(1000, 200, 200, 200);
        std::unique_ptr<GkBrep> brep(new (context) GkBrep);
        brep->SetTolerance(1e-9);
        GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
        ASSERT_EQ(1000, builder.CreateTorus(c.R, c.r, 0.0, 360.0, GkAxis2Placement()));
        GkInterfaceCallbacks hooks(&context);
        GkInterface facade(hooks);
        CMeshingData tolerances{};
        tolerances.FaceChordHeightTol = tolerances.EdgeChordHeightTol = c.chord;
        TorusDistance output;
        output.R = c.R;
        output.r = c.r;
        ASSERT_EQ(1000, facade.MeshBrep(brep.get(), output, tolerances, 0));
        EXPECT_GT(output.triangles, 0u);
        EXPECT_LE(output.worst, c.chord) << c.R << " " << c.r << " " << c.chord;
    }
}

} // namespace
