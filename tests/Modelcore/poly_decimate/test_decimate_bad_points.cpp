// Decimation of a model holding a point that is not finite: every mode
// refuses it as bad input before it changes anything.

#include "DecimateFixture.h"

#include <cmath>
#include <limits>
#include <string>

namespace {

class DecimateBadPoints : public DecimateTest {};

TEST_F(DecimateBadPoints, EveryModeRefusesAPointNotFiniteAndLeavesTheModel)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = HUGE_VAL;
    const char* modes[] = {"quadric", "measured", "short edges"};
    for (double bad : {nan, inf, -inf})
        for (int where : {0, 5}) // a pole, and a corner of six triangles
            for (int mode = 0; mode < 3; ++mode)
                for (double ratio : {0.5, 0.0}) {
                    SCOPED_TRACE(std::string(modes[mode]) + " " + std::to_string(bad) + " at " +
                                 std::to_string(where) + " ratio " + std::to_string(ratio));
                    // The vertex records have to come off before the model of the previous round
                    // is deleted; on a null model this does nothing.
                    ReleaseAndDelete();
                    NewBrep();
                    PolySolid sphere = LatLongSphere(8, 12);
                    sphere.points[where] = GkVector3d(0, bad, 0);
                    BuildGluedSolid(sphere);
                    // 2 + 7 * 12 = 86 vertices, and 2 * 12 + 6 * 24 = 168 faces below. Checking
                    // before the run shows that building kept the bad point, so a later difference
                    // comes from the decimator.
                    ASSERT_EQ(86u, CountVertices());
                    GkPolyDecimate decimator(brep, ratio, mode == 1 ? 0.05 : 0.0, 0, 30.0, 1.0, 0.5);
                    const long status = mode == 0   ? decimator.DoQuadricDecimation(nullptr, 1)
                                        : mode == 1 ? decimator.DoMeasuredDecimation()
                                                    : decimator.DoMinimumEdgeLengthDecimation(0.2, 0.0);
                    EXPECT_EQ(1007, status);
                    EXPECT_EQ(86u, CountVertices());
                    GkTA<GkPolyFace*> faces(ctx);
                    brep->GetPolyFaces(faces);
                    EXPECT_EQ(168u, faces.GetSize());
                    // A refusal leaves no quadrics or records on vertices or edges, not even the
                    // vertex weights that a successful short-edge run leaves for its caller to
                    // release.
                    EXPECT_EQ(0u, CountAttributes(GK_QUADRIC_VERTEX_ATTR_ID));
                    EXPECT_EQ(0u, CountAttributes(GK_QUADRIC_EDGE_ATTR_ID));
                    EXPECT_EQ(0u, CountAttributes(GK_DECIMATE_VERTEX_ATTR_ID));
                }
}

} // namespace
