// Kernel B-reps into neutral solids: the region walk's choice of solid kind,
// shells, orientation flags and shared store elements.

#include "ExportFixtures.h"

#include "QxKalyxSpxObject.h"
#include "QxSpxCollection.h"
#include "QxStdAutoPtr.h"

#include "GkBrep.h"
#include "GkContext.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each export gets a converter of its own, so no test depends on what an earlier export recorded;
// the workspace is shared by the fixture.
struct BrepExport : ::testing::Test {
    GkContext context{1000, 200, 200, 200};
    QxSpxStack workspace;

    // The export of a B-rep the test hands over, which it then deletes.
    std::unique_ptr<QxSpxAbstractSolid> Export(GkBrep* brep, long expected = 1000)
    {
        // The kernel B-rep is deleted when Export returns, so every check in the tests reads a
        // neutral solid whose source is already gone.
        std::unique_ptr<GkBrep> held(brep);
        EXPECT_NE(nullptr, brep);
        if (!brep)
            return nullptr;
        QxKalyxToSpxObject converter(workspace(), 1e-6);
        converter.SetOutputAnalyticSurfaces();
        QxSpxAbstractSolid* out = nullptr;
        EXPECT_EQ(expected, converter.ConvertGkBrep(brep, out));
        return std::unique_ptr<QxSpxAbstractSolid>(out);
    }
};

// Checks the major type before the cast and gives null for an empty solid as well as for another
// kind, so one ASSERT_NE in a test covers both.
QxSpxBrep const* AsBrep(QxSpxAbstractSolid const* solid)
{
    return solid && solid->GetMajorType() == 9 ? static_cast<QxSpxBrep const*>(solid) : nullptr;
}

// The same check for major type 10, the solid that holds several B-reps.
QxSpxNMTBrep const* AsNMTBrep(QxSpxAbstractSolid const* solid)
{
    return solid && solid->GetMajorType() == 10 ? static_cast<QxSpxNMTBrep const*>(solid) : nullptr;
}

} // namespace

TEST_F(BrepExport, ClosedSolidIsOneBrepWithOneOuterShell)
{
    std::unique_ptr<QxSpxAbstractSolid> solid = Export(gktest::box(context, GkVector3d(0, 0, 0), 2.0));
    QxSpxBrep const* brep = AsBrep(solid.get());
    ASSERT_NE(nullptr, brep);
    EXPECT_FALSE(brep->IsOpenShell());
    ASSERT_EQ(1u, brep->GetClosedShells().size());
    // The flag beside a shell is false for the outer shell and true for a void.
    EXPECT_FALSE(brep->GetClosedShells()[0].second);
    EXPECT_TRUE(brep->GetClosedShells()[0].first->IsClosed());
    EXPECT_TRUE(brep->GetClosedShells()[0].first->IsManifold());
    // Each kernel element is stored once.
    EXPECT_EQ(6u, brep->GetComponents().GetNumberFaces());
    // Counts that hold only if neighbours share elements: six faces of four sides make 24 edge
    // uses, two to an edge, so 12 edges; the 24 face corners meet in threes, so 8 vertices.
    EXPECT_EQ(12u, brep->GetComponents().GetNumberEdges());
    EXPECT_EQ(8u, brep->GetComponents().GetNumberVertices());
    EXPECT_EQ(6u, brep->GetComponents().GetNumberLoops());
}

TEST_F(BrepExport, CavityBecomesAVoidShellSeenFromInside)
{
    std::unique_ptr<QxSpxAbstractSolid> solid = Export(exportfix::BoxWithCavity(context));
    QxSpxBrep const* brep = AsBrep(solid.get());
    ASSERT_NE(nullptr, brep);
    auto const& shells = brep->GetClosedShells();
    ASSERT_EQ(2u, shells.size());
    // The outer shell must come first, with the void after it.
    EXPECT_FALSE(shells[0].second);
    EXPECT_TRUE(shells[1].second);
    EXPECT_EQ(6u, shells[0].first->CountFaces());
    EXPECT_EQ(6u, shells[1].first->CountFaces());
    EXPECT_TRUE(shells[1].first->IsClosed());
    // The lining is the cavity's side of faces 6 to 11: their uses against
    // the normal, which points into the material.
    for (QxSpxFaceUse const* use = shells[1].first->GetFaces().begin(); use != shells[1].first->GetFaces().end();
         ++use) {
        // The first member of a use is the face's index in the store. Faces 0 to 5 belong to the
        // outer shell, so an index below 6 would mean that the shells were mixed up.
        EXPECT_GE(use->first, 6u);
        EXPECT_FALSE(use->second);
    }
    // Both shells draw on one store: 6 + 6 faces and 8 + 8 vertices.
    EXPECT_EQ(12u, brep->GetComponents().GetNumberFaces());
    EXPECT_EQ(16u, brep->GetComponents().GetNumberVertices());
}

TEST_F(BrepExport, DisjointBlocksAreTwoBrepsInShellOrder)
{
    std::unique_ptr<QxSpxAbstractSolid> solid = Export(exportfix::TwoBlocks(context));
    QxSpxNMTBrep const* nmt = AsNMTBrep(solid.get());
    ASSERT_NE(nullptr, nmt);
    ASSERT_EQ(2u, nmt->GetBreps().size());
    // Two separate solids leave nothing over for a non-manifold shell.
    EXPECT_EQ(0u, nmt->GetNMTShells().size());
    minmaxbox first, second;
    ASSERT_EQ(1000, nmt->GetBreps()[0]->GetMinMaxBox(first));
    ASSERT_EQ(1000, nmt->GetBreps()[1]->GetMinMaxBox(second));
    // The boxes carry a margin; their centres are exact.
    EXPECT_NEAR(0.5, 0.5 * (first.xmin + first.xmax), 1e-9);
    // A margin equal on both sides cancels in the mean of minimum and maximum, so the centre can
    // be held to 1e-9. The centres 0.5 and 3.5 also tell the blocks apart and so fix their order.
    EXPECT_NEAR(3.5, 0.5 * (second.xmin + second.xmax), 1e-9);
    for (QxSpxBrep const* b : {nmt->GetBreps()[0], nmt->GetBreps()[1]}) {
        ASSERT_EQ(1u, b->GetClosedShells().size());
        EXPECT_EQ(6u, b->GetClosedShells()[0].first->CountFaces());
    }
}

TEST_F(BrepExport, HangingSheetFollowsItsSolidAsAOneFaceBrep)
{
    std::unique_ptr<QxSpxAbstractSolid> solid = Export(exportfix::BlockWithFin(context));
    QxSpxNMTBrep const* nmt = AsNMTBrep(solid.get());
    ASSERT_NE(nullptr, nmt);
    ASSERT_EQ(2u, nmt->GetBreps().size());
    QxSpxBrep const* block = nmt->GetBreps()[0];
    QxSpxBrep const* fin = nmt->GetBreps()[1];
    ASSERT_EQ(1u, block->GetClosedShells().size());
    EXPECT_EQ(6u, block->GetClosedShells()[0].first->CountFaces());
    // The fin encloses no volume, so its one face must be in an open shell.
    ASSERT_TRUE(fin->IsOpenShell());
    ASSERT_EQ(1u, fin->GetOpenShells().size());
    ASSERT_EQ(1u, fin->GetOpenShells()[0]->CountFaces());
    // True means that the face is used along its normal; the cavity's lining above has false.
    EXPECT_TRUE(fin->GetOpenShells()[0]->GetFaces()[0].second);
    // The fin shares the block's edge: seven faces over one store.
    EXPECT_EQ(7u, block->GetComponents().GetNumberFaces());
    // The fin brings four edges, one of them already the block's: 12 + 4 - 1 = 15. The counts are
    // read through the block, although one of the faces belongs to the fin, because the store is
    // common to both.
    EXPECT_EQ(15u, block->GetComponents().GetNumberEdges());
}
