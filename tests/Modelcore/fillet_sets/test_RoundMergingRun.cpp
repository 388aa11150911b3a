// The merging run of the rounding, which the safe entry falls back to: the
// fillet surfaces it relates to the faces they roll on go with the fillet
// B-rep, so the relation must be gone before they are.

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkInterface.h"
#include "support/GkSolidFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// The box of edge 2 with its first edge rounded at 0.2; its volume, or -1.
double RoundedBoxVolume(int merging)
{
    GkContext context(1000, 200, 200, 200);
    GkInterfaceCallbacks hooks(&context);
    GkInterface facade(hooks);
    std::unique_ptr<GkBrep> box(gktest::box(context, GkVector3d(1, 1, 1), 2.0));
    GkTA<CFilletSet*> sets(context);
    GkTA<double> none(context);
    int set = -1;
    EXPECT_EQ(1000, GkInterface::AddEdgeUnique(box.get(), 0, sets, set, 0.2, none, none, 0, 0, 1.0, 0, 0.0, 100.0,
                                               GkVector3d(0, 0, 0)));
    EXPECT_EQ(1u, sets.GetSize());
    const long status = facade.RoundBrepEdges(context, box.get(), merging, merging, sets, 0, 1, 0, 0, 0, nullptr);
    for (unsigned long i = 0; i < sets.GetSize(); ++i)
        delete sets[i];
    EXPECT_EQ(1000, status) << merging;
    GkTA<GkFace*> faces(context);
    box->GetFaces(faces);
    EXPECT_EQ(7u, faces.GetSize()) << merging;
    double area = 0.0, volume = 0.0;
    GkVector3d centroid;
    if (box->ComputeProperties(GkVector3d(0, 0, 0), area, volume, centroid, nullptr, 0.0, 0.0, 0.0, 0.0, 0.0) !=
        1000)
        return -1.0;
    return volume;
}

} // namespace

TEST(RoundMergingRun, OneBoxEdgeRoundedByPiecesAsByThePlainRun)
{
    const double plain = RoundedBoxVolume(0);
    // The edge of length 2 loses about the corner of its section outside
    // the quarter circle of radius 0.2.
    EXPECT_NEAR(8.0 - 2.0 * 0.04 * (1.0 - std::atan(1.0)), plain, 1e-3);
    EXPECT_NEAR(plain, RoundedBoxVolume(1), 1e-9);
}
