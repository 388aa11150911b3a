// Orientation of trimmed faces: a closed box with faces turned inside out is
// put right by its regions alone, an open sheet follows its first face, and
// a timer can stop the scan before anything changes.

#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkTimerCallback.h"

#include <gtest/gtest.h>

#include <vector>

using namespace gktest;

namespace {

// Counts its calls and asks to stop from the given call on (0: never).
class CountingTimer : public GkTimerCallback {
public:
    explicit CountingTimer(int stopAt) : m_stopAt(stopAt) {}
    void TickTime(unsigned long done, unsigned long total, int& stop) override
    {
        GkTimerCallback::TickTime(done, total, stop);
        ++calls;
        if (m_stopAt && calls >= m_stopAt)
            stop = 1;
    }
    int calls = 0;

private:
    int m_stopAt;
};

// The surface normal of each face at the middle of its domain.
std::vector<GkVector3d> Normals(GkBrep const& brep)
{
    GkTA<GkFace*> faces(*brep.GetContext());
    brep.GetFaces(faces);
    std::vector<GkVector3d> normals;
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkVector3d n;
        EXPECT_EQ(1000, faces[i]->GetSurface()->EvaluateNormal(faces[i]->GetUVDomain().Evaluate(0.5, 0.5), 0, 0, n));
        normals.push_back(n);
    }
    return normals;
}

class BrepOrientation : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
};

// The unit box with the top and the x = 1 side transposed: both point into
// the solid until the region rule turns them back out; no ray is needed, so
// nothing is uncertain, whatever the outward switch says.
TEST_F(BrepOrientation, ClosedBoxFacesTurnTowardsTheInfiniteRegion)
{
    std::vector<GkVector3d> const outward = {GkVector3d(0, 0, -1), GkVector3d(0, 0, 1), GkVector3d(0, -1, 0),
                                             GkVector3d(0, 1, 0),  GkVector3d(-1, 0, 0), GkVector3d(1, 0, 0)};
    for (int outwardSwitch = 0; outwardSwitch < 2; ++outwardSwitch) {
        GkBrep* box = BuildBrep(ctx, UnitBoxSpec(ctx));
        ASSERT_NE(nullptr, box);
        GkTA<GkFace*> faces(ctx);
        box->GetFaces(faces);
        ASSERT_EQ(1000, faces[1]->SwapUV());
        ASSERT_EQ(1000, faces[5]->SwapUV());
        EXPECT_LT(Normals(*box)[1].z, -0.5);
        CountingTimer timer(0);
        int uncertain = 7;
        ASSERT_EQ(1000, box->OrientTrimmedSurfaces(outwardSwitch, uncertain, 0, timer));
        EXPECT_EQ(0, uncertain);
        EXPECT_EQ(7, timer.calls); // once before the scan, once per face
        std::vector<GkVector3d> const normals = Normals(*box);
        for (size_t i = 0; i < normals.size(); ++i) {
            EXPECT_GT(normals[i].Dot(outward[i]), 0.999) << i;
            EXPECT_EQ(box->GetInfiniteRegion(), faces[i]->GetUpwardFaceuse()->GetShell()->GetRegion()) << i;
        }
        delete box;
    }
}

// A 2 x 2 sheet of quads in z = 0 (normals +z) with its last quad turned
// over. Consistency alone follows the first face; the full mode fires rays
// that cross nothing else, so each probe is in doubt and the sheet also
// follows its first face, uncertain.
TEST_F(BrepOrientation, OpenSheetFollowsItsFirstFace)
{
    struct Case {
        int consistencyOnly;
        int uncertain;
    };
    for (Case c : {Case{1, 0}, Case{0, 1}}) {
        GkBrep* sheet = BuildBrep(ctx, QuadSheetSpec(ctx, 2));
        ASSERT_NE(nullptr, sheet);
        GkTA<GkFace*> faces(ctx);
        sheet->GetFaces(faces);
        ASSERT_EQ(4u, faces.GetSize());
        ASSERT_EQ(1000, faces[3]->SwapUV());
        CountingTimer timer(0);
        int uncertain = 7;
        ASSERT_EQ(1000, sheet->OrientTrimmedSurfaces(1, uncertain, c.consistencyOnly, timer));
        EXPECT_EQ(c.uncertain, uncertain) << c.consistencyOnly;
        for (GkVector3d const& n : Normals(*sheet))
            EXPECT_GT(n.z, 0.999) << c.consistencyOnly;
        delete sheet;
    }
}

TEST_F(BrepOrientation, TimerStopsBeforeAnyChange)
{
    GkBrep* box = BuildBrep(ctx, UnitBoxSpec(ctx));
    ASSERT_NE(nullptr, box);
    GkTA<GkFace*> faces(ctx);
    box->GetFaces(faces);
    ASSERT_EQ(1000, faces[1]->SwapUV());
    CountingTimer timer(1);
    int uncertain = 7;
    EXPECT_EQ(1000, box->OrientTrimmedSurfaces(1, uncertain, 0, timer));
    EXPECT_EQ(0, uncertain);
    EXPECT_EQ(1, timer.calls);
    EXPECT_LT(Normals(*box)[1].z, -0.5);
    delete box;
}

} // namespace
