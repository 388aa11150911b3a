// Whether a point in space lies on a face, told without rays where the face
// is the disk of one counter-clockwise circle: the ends of a solid cylinder
// answer as their ray classification does, inside, on the rim, outside and
// off the domain, and a face of more loops is asked with rays.

#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"

#include "../../../Modelcore/src/GkFaceClassifyInternal.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkFace.h"
#include "GkLoop.h"
#include "GkPointClass.h"
#include "GkSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using namespace gktest;

struct DiskCase {
    double x, y; // in units of the radius, on the end's plane
    int onFace;
};

TEST(PointOnDiskFace, CylinderEndsAnswerAsTheirRays)
{
    GkContext ctx{1000, 200, 200, 200};
    double const R = 0.75, h = 2.0;
    std::unique_ptr<GkBrep> solid(cylinder(ctx, GkVector3d(0.5, -0.25, 1.0), R, h));
    ASSERT_TRUE(solid);
    GkTA<GkFace*> faces(ctx);
    solid->GetFaces(faces);
    DiskCase const cases[] = {
        {0.0, 0.0, 1},   {0.5, 0.0, 1},  {0.0, -0.98, 1}, {0.7, 0.7, 1}, // inside, the last one clear by 1 %
        {0.995, 0.0, 1}, {1.0, 0.0, 0},  {-1.5, 0.0, 0},  {0.0, 3.0, 0}, // near, on and outside the rim
    };
    int ends = 0, answered = 0;
    for (unsigned long f = 0; f < faces.GetSize(); ++f) {
        if (faces[f]->GetSurfacePointer()->GetType() != 15011)
            continue;
        GkTA<GkLoop*> loops(ctx);
        faces[f]->GetLoops(loops);
        ASSERT_EQ(1u, loops.GetSize());
        ++ends;
        // Each case on both end planes: only the face's own plane finds it.
        for (double const z : {1.0, 3.0}) {
            for (DiskCase const& c : cases) {
                GkVector3d const point(0.5 + c.x * R, -0.25 + c.y * R, z);
                GkPointClass rays;
                long const status = faces[f]->Point3DClassify(point, 1e-6, 1, rays);
                int onFace = -1;
                long const quick = gkface_Point3DOnFace(*faces[f], point, 1e-6, 1, onFace);
                EXPECT_EQ(status, quick) << c.x << " " << c.y << " " << z;
                if (status != 1000)
                    continue;
                EXPECT_EQ(rays.GetPointClass() == GK_POINT_ON_FACE, onFace == 1) << c.x << " " << c.y << " " << z;
                EXPECT_EQ(c.onFace, onFace) << c.x << " " << c.y << " " << z;
                ++answered;
            }
        }
    }
    EXPECT_EQ(2, ends);
    // the two far points lie off the ends' planes' domains: no point is found
    EXPECT_EQ(12, answered);
}

} // namespace
