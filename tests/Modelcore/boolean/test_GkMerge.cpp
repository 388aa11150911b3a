// The boolean engine object: its layout, switches, operand ownership and the
// default face-selection callback.

#include "BooleanFixtures.h"
#include "support/GkSlotIndex.h"
#include "support/GkTestSupport.h"

#include "GkEdgeuse.h"
#include "GkMerge.h"

#include <gtest/gtest.h>

namespace {

using namespace gktest;

// Reads the protected switches.
class OpenMerge : public GkMerge {
public:
    using GkMerge::GkMerge;
    // These accessors return the raw ints, so a test can tell 0 from 1 after each setter. They
    // need a derived class because the members are protected in GkMerge.
    int PostProcess() const { return m_bBooleanPostProcess; }
    int Manifold() const { return m_bManifold; }
    int CookieCutter() const { return m_bCookieCutter; }
    int Imprinting() const { return m_bImprinting; }
    int KeepOperand() const { return m_bKeepOperand; }
    GkMergeCallBack* CallBack() const { return m_pMergeCallBack; }
};

TEST(GkMerge, SlotsAndTypeStayThoseOfTheBase)
{
    // The numbers pin the order of the virtual methods: one inserted, removed or moved in front of
    // these shifts the later slots and fails here.
    EXPECT_SLOT(2, &GkMerge::Notify);
    EXPECT_SLOT(3, &GkMerge::GetType);
    EXPECT_SLOT(4, &GkMerge::IsKindOf);
    EXPECT_SLOT(5, &GkMerge::Dump);
    EXPECT_SLOT(6, &GkMerge::AssertValid);
    EXPECT_SLOT(2, &GkMergeCallBack::BrepSelectFaces);
    EXPECT_SLOT(3, &GkMergeCallBack::OtherSelectFaces);
    EXPECT_SLOT(4, &GkMergeCallBack::IsInVoidRegion);
    EXPECT_SLOT(5, &GkMergeCallBack::IsInOtherVoidRegion);
    // A single virtual method, even a virtual destructor, would make the intersector polymorphic
    // and fail this.
    EXPECT_FALSE(std::is_polymorphic<GkTopologyIntersector>::value);
    EXPECT_TRUE(std::is_trivially_copyable<GkIntersectionResults>::value);
    // Declared without an initialiser, so both null pointers must come from the type itself. Being
    // trivially copyable does not rule out a default constructor that sets them.
    GkIntersectionResults zero;
    EXPECT_EQ(nullptr, zero.m_pCurves);
    EXPECT_EQ(nullptr, zero.m_pDeviations);

    GkContext ctx{1000, 200, 200, 200};
    GkMerge engine(ctx);
    EXPECT_EQ(11001, engine.GetType());
    EXPECT_EQ(&ctx, engine.GetContext());
}

TEST(GkMerge, ConstructorsSetTheSwitchesAndTheIntersector)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* a = AxisBox(ctx, GkVector3d(0, 0, 0), 2.0);
    GkBrep* b = AxisBox(ctx, GkVector3d(1, 1, 1), 2.0);
    {
        // The operands are shared by the blocks of this test: this engine never has keep-operand
        // set, so a and b must outlive it for the last block to use them again.
        OpenMerge engine(ctx, a, b, 1e-5, 0.3490658503988659);
        EXPECT_EQ(1, engine.PostProcess());
        EXPECT_EQ(1, engine.Manifold());
        EXPECT_EQ(0, engine.CookieCutter());
        EXPECT_EQ(0, engine.Imprinting());
        EXPECT_EQ(0, engine.KeepOperand());
        EXPECT_EQ(nullptr, engine.CallBack());
        GkTopologyIntersector* ti = engine.GetTopologyIntersector();
        EXPECT_EQ(a, ti->GetPrimaryBrep());
        EXPECT_EQ(b, ti->GetOtherBrep());
        EXPECT_DOUBLE_EQ(1e-5, ti->Get3DApproximationTolerance());
        EXPECT_DOUBLE_EQ(0.3490658503988659, ti->GetAngleTolerance());
        EXPECT_EQ(0, ti->m_nLaminaEdgeMode);
        EXPECT_EQ(1, ti->m_bWireEdges);
        EXPECT_EQ(0u, engine.m_aPieces.GetSize());

        engine.SetImprinting(1); // imprinting never post-processes
        EXPECT_EQ(1, engine.Imprinting());
        EXPECT_EQ(0, engine.PostProcess());
        engine.SetBooleanPostProcess(1);
        engine.SetImprinting(0);
        // Turning imprinting on clears post-processing, but turning it off must not: the 1 set
        // just before has to survive SetImprinting(0).
        EXPECT_EQ(1, engine.PostProcess());
        engine.SetIgnoreSurafceTangency(1);
        // ti was fetched before the setter ran, so the engine must pass the switch on to that same
        // intersector.
        EXPECT_EQ(1, ti->m_bIgnoreSurfaceTangency);
    }
    // Without keep-operand the engine leaves B alone.
    {
        OpenMerge bare(ctx);
        EXPECT_EQ(nullptr, bare.GetTopologyIntersector()->GetPrimaryBrep());
        EXPECT_EQ(nullptr, bare.GetTopologyIntersector()->GetOtherBrep());
        // The constructor that takes only a context has tolerances of its own, which differ from
        // the values passed to the engine above.
        EXPECT_DOUBLE_EQ(1e-24, bare.GetTopologyIntersector()->Get3DApproximationTolerance());
        EXPECT_DOUBLE_EQ(0.5235987755982988, bare.GetTopologyIntersector()->GetAngleTolerance());
        EXPECT_EQ(1, bare.Manifold());
    }
    // With keep-operand the destructor deletes B (ASan sees a leak otherwise).
    {
        GkMerge engine(ctx, a, b, 1e-5, 0.3490658503988659);
        engine.SetKeepOperand(1);
    }
    // Only a is left to free: b went with the last engine, and deleting it here would free it
    // twice.
    delete a;
}

TEST(GkMerge, MissingOperandsAreAssertedButBuilt)
{
    GkContext ctx{1000, 200, 200, 200};
    // The capture has to exist before the engine, since the reports come from the constructor
    // itself.
    ReportCapture capture;
    GkMerge engine(ctx, nullptr, nullptr, 1e-6, 0.3490658503988659);
    // One report for each null operand, hence two.
    EXPECT_EQ(2, capture.Count(1005));
}

TEST(GkMerge, DefaultCallBackSelectsNothingAndReadsTheVoidFlags)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* box = AxisBox(ctx, GkVector3d(0, 0, 0), 1.0);
    GkBrep* sheet = BuildBrep(ctx, LaminaSquareSpec(ctx));
    ASSERT_NE(nullptr, box);
    ASSERT_NE(nullptr, sheet);
    GkTA<GkEdge*> boxEdges(ctx), sheetEdges(ctx);
    box->GetEdges(boxEdges);
    sheet->GetEdges(sheetEdges);
    GkEdgeuse* inSolid = boxEdges[0]->GetPrimaryEdgeuse();
    GkEdgeuse* inVoid = sheetEdges[0]->GetPrimaryEdgeuse();
    // Both shells lie in their infinite regions; mark one as material so
    // that the two answers differ.
    inSolid->GetShell()->GetRegion()->SetIsVoid(0);
    int const solidVoid = 0;
    int const sheetVoid = 1;
    // Nothing here sets the sheet's flag, so the expected 1 rests on how the fixture builds it. If
    // that changed, the test stops here and not in the callback checks.
    ASSERT_EQ(1, inVoid->GetShell()->GetRegion()->IsVoid());

    GkMergeCallBack callBack;
    // IsInVoidRegion answers for its first argument and IsInOtherVoidRegion for its second. With
    // (inSolid, inVoid) they give 0 and 1, and with the arguments swapped 1 and 0, so a method
    // reading the wrong edgeuse fails.
    EXPECT_EQ(solidVoid, callBack.IsInVoidRegion(inSolid, inVoid));
    EXPECT_EQ(sheetVoid, callBack.IsInOtherVoidRegion(inSolid, inVoid));
    EXPECT_EQ(sheetVoid, callBack.IsInVoidRegion(inVoid, inSolid));
    EXPECT_EQ(solidVoid, callBack.IsInOtherVoidRegion(inVoid, inSolid));

    GkTA<GkFace*> keep(ctx), remove(ctx), faces(ctx);
    box->GetFaces(faces);
    EXPECT_EQ(1000, callBack.BrepSelectFaces(GK_BOOLEAN_UNION, box, 0, keep, remove, faces));
    EXPECT_EQ(1000, callBack.OtherSelectFaces(GK_BOOLEAN_SUBTRACTION, sheet, 1, keep, remove, faces));
    // Success with both lists empty means the callback made no choice, although it was handed the
    // box's faces.
    EXPECT_EQ(0u, keep.GetSize());
    EXPECT_EQ(0u, remove.GetSize());
    delete box;
    delete sheet;
}

} // namespace
