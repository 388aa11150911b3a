// The vertex places a hits-only tracer keeps between the point tests of a
// plane face: every loop vertex of a holed cube's top, asked again and again,
// answers as GkVertexuse::ComputeUVPoint does to the bit, and a vertex that
// moved, or whose tolerance changed, is placed anew.

#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"

#include "../../../Modelcore/src/GkFaceClassifyInternal.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkFace.h"
#include "GkLoopuse.h"
#include "GkSurface.h"
#include "GkVertex.h"
#include "GkVertexuse.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{

using namespace gktest;

bool SameBits(const GkVector2d& a, const GkVector2d& b)
{
    return std::memcmp(&a.x, &b.x, sizeof a.x) == 0 && std::memcmp(&a.y, &b.y, sizeof a.y) == 0;
}

TEST(VertexPlaces, KeptPlacesAreTheSolvesOwn)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> holed(box_minus_cylinder(ctx, 0.3));
    ASSERT_TRUE(holed);
    GkTA<GkFace*> faces(ctx);
    holed->GetFaces(faces);
    GkFace* top = nullptr;
    for (unsigned long f = 0; f < faces.GetSize(); ++f) {
        GkTA<GkLoopuse*> loops(ctx);
        faces[f]->GetUpwardLoopuses(loops);
        if (faces[f]->GetSurface()->IsKindOf(GK_TYPE_PLANE) && loops.GetSize() == 2 && !top)
            top = faces[f];
    }
    ASSERT_NE(nullptr, top);
    GkTA<GkLoopuse*> loops(ctx);
    top->GetUpwardLoopuses(loops);
    GkTA<GkVertexuse*> uses(ctx);
    for (unsigned long l = 0; l < loops.GetSize(); ++l) {
        GkTA<GkVertexuse*> more(ctx);
        loops[l]->GetVertexuses(more);
        for (unsigned long v = 0; v < more.GetSize(); ++v)
            uses.Add(more[v]);
    }
    ASSERT_GE(uses.GetSize(), 5u);

    GkVertexPlaces places;
    for (int round = 0; round < 3; ++round)
        for (unsigned long v = 0; v < uses.GetSize(); ++v) {
            GkVector2d direct, kept;
            ASSERT_EQ(1000, uses[v]->ComputeUVPoint(direct));
            ASSERT_EQ(1000, places.ComputeUVPoint(*uses[v], kept));
            EXPECT_TRUE(SameBits(direct, kept)) << round << " " << v;
        }

    // A vertex moved along the plane, then its tolerance changed: each time
    // its place is solved anew, and is the solve's.
    GkVertex* vertex = uses[0]->GetVertex();
    GkVector3d const was = vertex->GetPoint();
    GkVector2d before;
    ASSERT_EQ(1000, places.ComputeUVPoint(*uses[0], before));
    vertex->SetPoint(was + GkVector3d(0.25, 0.125, 0.0));
    GkVector2d direct, kept;
    ASSERT_EQ(1000, uses[0]->ComputeUVPoint(direct));
    ASSERT_EQ(1000, places.ComputeUVPoint(*uses[0], kept));
    EXPECT_TRUE(SameBits(direct, kept));
    EXPECT_FALSE(SameBits(before, kept));
    ASSERT_EQ(1000, vertex->SetTolerance(0.01, 0));
    vertex->SetPoint(was);
    ASSERT_EQ(1000, uses[0]->ComputeUVPoint(direct));
    ASSERT_EQ(1000, places.ComputeUVPoint(*uses[0], kept));
    EXPECT_TRUE(SameBits(direct, kept));
    EXPECT_TRUE(SameBits(before, kept));
}

} // namespace
