// Faces next to faces: orientation across shared and merely coincident
// edges, turning faces over to agree with a seed, and faces lying on faces.

#include "support/GkTestSupport.h"
#include "support/GkLooseFaces.h"
#include "support/GkTopoBuilder.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkFace.h"
#include "GkMapPtrToPtr.h"
#include "GkSew.h"
#include "GkSurface.h"
#include "GkTree.h"

#include <gtest/gtest.h>

#include <vector>

using namespace gktest;

namespace {


double NormalZ(GkFace* face)
{
    GkVector3d n;
    GkExtent2d const d = face->GetUVDomain();
    EXPECT_EQ(1000, face->GetSurface()->EvaluateNormal((d.GetMin() + d.GetMax()) * 0.5, 1, 1, n));
    return n.z;
}

class SewFaces : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
    GkSewCallBack callBack;
    GkSew sew{callBack, 1e-3, 1, 0};
};

// A square next to one wound the other way, sharing their edge or only
// lying along each other: the neighbour is found opposite, turned over,
// and then found alike.
TEST_F(SewFaces, UnifyNormalsTurnsTheReversedNeighbourOver)
{
    for (int shared = 0; shared < 2; ++shared) {
        SCOPED_TRACE(shared);
        GkBrep* brep = LooseFaces(ctx, {Square(0, 0, 1, 1), Square(1, 0, 2, 1, true), Square(5, 5, 6, 6)});
        ASSERT_NE(nullptr, brep);
        if (shared) {
            unsigned long sewn = 0, open = 0;
            double vGap = 0.0, eGap = 0.0;
            ASSERT_EQ(1000, sew.DoSewing(brep, nullptr, nullptr, sewn, open, vGap, eGap));
            ASSERT_EQ(1u, sewn);
        }
        GkTA<GkFace*> faces(ctx);
        brep->GetFaces(faces);
        ASSERT_EQ(3u, faces.GetSize());
        double const before = NormalZ(faces[1]);

        GkTA<GkFace*> same(ctx), opposite(ctx);
        {
            GkMapPtrToPtr done(100, &ctx);
            GkTree* tree = nullptr;
            ASSERT_EQ(1000, sew.FindAdjFacesOfSameOrient(brep, faces[0], 5, done, tree, same, opposite));
            delete tree;
        }
        ASSERT_EQ(1u, same.GetSize());
        EXPECT_EQ(faces[0], same[0]);
        ASSERT_EQ(1u, opposite.GetSize());
        EXPECT_EQ(faces[1], opposite[0]);

        GkTA<GkFace*> flipped(ctx);
        ASSERT_EQ(1000, sew.UnifyNormals(brep, faces[0], 5, flipped));
        ASSERT_EQ(1u, flipped.GetSize());
        EXPECT_EQ(faces[1], flipped[0]);
        EXPECT_NEAR(-before, NormalZ(faces[1]), 1e-12);
        ASSERT_EQ(1000, sew.UnifyNormals(brep, faces[0], 5, flipped));
        EXPECT_EQ(0u, flipped.GetSize());
        {
            GkMapPtrToPtr done(100, &ctx);
            GkTree* tree = nullptr;
            ASSERT_EQ(1000, sew.FindAdjFacesOfSameOrient(brep, faces[0], 5, done, tree, same, opposite));
            delete tree;
        }
        EXPECT_EQ(2u, same.GetSize());
        EXPECT_EQ(0u, opposite.GetSize());
        EXPECT_EQ(1000, brep->ValidatePointers());
        delete brep;
    }
}

// A square lying on another, and a lone one: the later copy is the duplicate,
// unless it is excluded by its flag.
TEST_F(SewFaces, FindDuplicateFacesListsTheLaterCopy)
{
    for (int excluded = 0; excluded < 2; ++excluded) {
        SCOPED_TRACE(excluded);
        GkBrep* brep = LooseFaces(ctx, {Square(0, 0, 1, 1), Square(3, 0, 4, 1), Square(0, 0, 1, 1)});
        ASSERT_NE(nullptr, brep);
        GkTA<GkFace*> faces(ctx);
        brep->GetFaces(faces);
        if (excluded)
            faces[2]->SetFlag(0x4000);
        GkTA<GkFace*> duplicates(ctx);
        ASSERT_EQ(1000, sew.FindDuplicateFaces(brep, 100.0, 4, duplicates));
        if (excluded) {
            EXPECT_EQ(0u, duplicates.GetSize());
        } else {
            ASSERT_EQ(1u, duplicates.GetSize());
            EXPECT_EQ(faces[2], duplicates[0]);
        }
        EXPECT_EQ(2u, faces[2]->GetUserIndex1());
        delete brep;
    }
}

TEST_F(SewFaces, MissingInputIsRefused)
{
    ReportCapture capture;
    GkTA<GkFace*> faces(ctx);
    GkTA<GkFace*> other(ctx);
    GkMapPtrToPtr done(100, &ctx);
    GkTree* tree = nullptr;
    EXPECT_EQ(1006, sew.UnifyNormals(nullptr, nullptr, 5, faces));
    EXPECT_EQ(1006, sew.FindDuplicateFaces(nullptr, 100.0, 5, faces));
    EXPECT_EQ(1006, sew.FindAdjFacesOfSameOrient(nullptr, nullptr, 5, done, tree, faces, other));
    EXPECT_EQ(nullptr, tree);
}

} // namespace
