// The two classifications of one curve, against A and against B: reconciled,
// merged into both B-reps and related.

#include "BooleanFixtures.h"
#include "support/GkTestSupport.h"

#include "GkCurveClass.h"
#include "GkFace.h"
#include "GkTopologyIntersector.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace gktest;

// Two coincident unit cubes with an intersector over them, ready for calling its inner steps
// directly: both are in edit mode and all their vertices have tolerance 1e-6. The edges ea and eb
// run from (0,0,0) to (1,0,0) in either cube; they coincide but are not related until a test does
// so.
struct Pair {
    explicit Pair(GkContext& ctx)
        : ctx(ctx), a(AxisBox(ctx, GkVector3d(0, 0, 0), 1.0)), b(AxisBox(ctx, GkVector3d(0, 0, 0), 1.0)),
          ti(ctx, a, b, 1e-6, 0.3490658503988659)
    {
        a->SetEditInProgress(1);
        b->SetEditInProgress(1);
        SetVertexTolerances(ctx, a, 1e-6);
        SetVertexTolerances(ctx, b, 1e-6);
        ea = EdgeBetween(ctx, a, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0));
        eb = EdgeBetween(ctx, b, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0));
    }
    // The pair owns both cubes, so a test using it must not delete them itself.
    ~Pair()
    {
        delete a;
        delete b;
    }
    // Returns a face by its place in the list from GetFaces, without a range check. The tests
    // depend on that order: index 1 has to be the face at z = 1, which the line in the first test
    // crosses.
    GkFace* Face(GkBrep* brep, int index) const
    {
        GkTA<GkFace*> fs(ctx);
        brep->GetFaces(fs);
        return fs[index];
    }
    GkContext& ctx;
    GkBrep* a;
    GkBrep* b;
    // Members are initialised in the order of their declaration, so the intersector has to stay
    // below ctx, a and b, from which it is built.
    GkTopologyIntersector ti;
    GkEdge* ea;
    GkEdge* eb;
};

// Builds a classification by hand. In these tests code 102 goes with a face, 103 with an edge and
// 104 with a vertex; t is the parameter on the object, which matters just for edges here.
GkPointClass Class(long code, GkObject* object, double t = 0.0)
{
    GkPointClass pc;
    pc.SetPointClass(code);
    pc.SetObject(object);
    pc.SetTParam(t);
    return pc;
}

// A line along x with one breakpoint at t, of class pc on both sides of it,
// and both pieces on the face.
void Prepare(GkCurveClass& cc, double t, const GkPointClass& pc, GkFace* face)
{
    // A new classification is one piece, and a breakpoint inside it makes two. Their interiors are
    // then set by hand, so that the tests control every class the fixup steps look at.
    int inserted = 0;
    ASSERT_EQ(1000, cc.InsertPointClass(pc, t, 1e20, inserted));
    ASSERT_EQ(2u, cc.GetSize());
    cc[0].m_sInteriorClass = Class(102, face);
    cc[1].m_sInteriorClass = Class(102, face);
}

// The line runs from x = -0.5 to 1.5 across the faces at z = 1, so it falls into three pieces, and
// the middle one, index 1, lies on the face. Merging turns that piece into an edge in each cube,
// which splits the face and raises the count from 6 to 7.
TEST(MergeCurveClasses, ALineAcrossTwoCoincidentFacesIsMergedAndRelated)
{
    GkContext ctx{1000, 200, 200, 200};
    Pair pair(ctx);
    std::unique_ptr<GkBSplineCurve> line(Line(ctx, GkVector3d(-0.5, 0.5, 1), GkVector3d(1.5, 0.5, 1)));
    // Both classifications cover the same curve over the same interval. That is what lets their
    // pieces be compared index by index.
    GkCurveClass ca(line.get(), line->GetNaturalInterval(), nullptr, 1e-6, 0, nullptr);
    GkCurveClass cb(line.get(), line->GetNaturalInterval(), nullptr, 1e-6, 0, nullptr);
    ASSERT_EQ(1000, pair.Face(pair.a, 1)->CurveOnClassify(1, ca, 0, nullptr));
    ASSERT_EQ(1000, pair.Face(pair.b, 1)->CurveOnClassify(1, cb, 0, nullptr));
    int changed = 1;
    ASSERT_EQ(1000, pair.ti.MergeCurveClasses(ca, cb, 1, changed));
    // The flag starts at 1, so 0 shows that the call cleared it; the two classifications agreed
    // already.
    EXPECT_EQ(0, changed);
    GkTA<GkEdge*> commonA(ctx), commonB(ctx);
    pair.ti.GetCommonEdges(commonA, commonB);
    ASSERT_EQ(1u, commonA.GetSize());
    EXPECT_EQ(ca[1].m_sInteriorClass.GetObject(), commonA[0]);
    EXPECT_EQ(cb[1].m_sInteriorClass.GetObject(), commonB[0]);
    GkTA<GkVertex*> va(ctx), vb(ctx);
    pair.ti.GetCommonVertices(va, vb);
    ASSERT_EQ(2u, va.GetSize());
    for (unsigned long i = 0; i < 2; ++i)
        EXPECT_NEAR(0.0, va[i]->GetPoint().DistanceBetween(vb[i]->GetPoint()), 1e-12);
    GkTA<GkFace*> fa(ctx), fb(ctx);
    pair.a->GetFaces(fa);
    pair.b->GetFaces(fb);
    EXPECT_EQ(7u, fa.GetSize());
    EXPECT_EQ(7u, fb.GetSize());
}

TEST(MergeCurveClasses, FixupsRefuseUnequalPiecesAndDropConflictingInteriors)
{
    GkContext ctx{1000, 200, 200, 200};
    Pair pair(ctx);
    std::unique_ptr<GkBSplineCurve> line(Line(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)));
    GkCurveClass ca(line.get(), line->GetNaturalInterval(), nullptr, 1e-6, 0, nullptr);
    GkCurveClass cb(line.get(), line->GetNaturalInterval(), nullptr, 1e-6, 0, nullptr);
    int inserted = 0;
    // Just ca gets a breakpoint, so it has two pieces against one in cb. Pieces that cannot be
    // paired are refused with 1001 and exactly one report.
    ASSERT_EQ(1000, ca.InsertPointClass(Class(102, pair.Face(pair.a, 0)), 0.5, 1e20, inserted));
    {
        ReportCapture capture;
        EXPECT_EQ(1001, pair.ti.FixupClassifications(ca, cb));
        EXPECT_EQ(1, capture.Count(1001));
    }

    // This edge of B lies along y = 1 and is related to nothing, whereas ea and eb are related on
    // the next line. The cases below turn on that difference.
    GkEdge* other = EdgeBetween(ctx, pair.b, GkVector3d(0, 1, 0), GkVector3d(1, 1, 0));
    ASSERT_EQ(1000, pair.ti.Relate(pair.ea, pair.eb));
    struct Case {
        GkPointClass a, b;
        long expected;
    } const cases[] = {
        {Class(103, pair.ea), Class(103, other), 100},   // a related edge against another edge
        {Class(103, pair.ea), Class(102, nullptr), 100}, // against no edge at all
        {Class(103, pair.ea), Class(103, pair.eb), 103}, // the related pair stays
        {Class(102, nullptr), Class(103, pair.eb), 100}, // B's edge is related elsewhere
        {Class(102, nullptr), Class(103, other), 102},   // an unrelated edge of B stays
    };
    for (const Case& c : cases) {
        // The call changes its arguments, so it gets copies and the table remains constant.
        // Conflicting classes come back as 100.
        GkPointClass a = c.a, b = c.b;
        EXPECT_EQ(1000, pair.ti.FixMidPointClass(a, b));
        EXPECT_EQ(c.expected, a.GetPointClass());
    }
}

TEST(MergeCurveClasses, AnEdgeBreakpointNearAVertexMovesOntoIt)
{
    GkContext ctx{1000, 200, 200, 200};
    Pair pair(ctx);
    ASSERT_EQ(1000, pair.ti.Relate(pair.ea, pair.eb));
    // 10 x (vertex tolerance + classification tolerance) from (0,0,0).
    const GkVector3d near(2e-5, 0, 0);
    // The line crosses the origin at its middle, parameter 0.5, where Prepare puts the breakpoint.
    std::unique_ptr<GkBSplineCurve> line(Line(ctx, GkVector3d(-1, 2e-5, 0), GkVector3d(1, -2e-5, 0)));
    GkCurveClass ca(line.get(), line->GetNaturalInterval(), nullptr, 1e-6, 0, nullptr);
    GkCurveClass cb(line.get(), line->GetNaturalInterval(), nullptr, 1e-6, 0, nullptr);
    Prepare(ca, 0.5, Class(103, pair.ea), pair.Face(pair.a, 0));
    Prepare(cb, 0.5, Class(103, pair.eb), pair.Face(pair.b, 0));
    int squeezed = 1;
    // The point is 2e-5 from the vertex, which is 10 x (1e-6 + 1e-6), and must still move onto it.
    // A breakpoint is stored twice, as the end of piece 0 and the start of piece 1, and in both
    // classifications, so all of these have to change together.
    ASSERT_EQ(1000, pair.ti.FixEndPointClass(1, ca, cb, near, squeezed));
    EXPECT_EQ(0, squeezed);
    EXPECT_EQ(104, ca[1].m_sStartClass.GetPointClass());
    EXPECT_EQ(VertexAt(ctx, pair.a, GkVector3d(0, 0, 0)), ca[1].m_sStartClass.GetObject());
    EXPECT_EQ(ca[1].m_sStartClass.GetObject(), ca[0].m_sEndClass.GetObject()); // and its mate
    EXPECT_NEAR(2e-5, ca[1].m_sStartClass.GetDeviation(), 1e-15);
    EXPECT_EQ(VertexAt(ctx, pair.b, GkVector3d(0, 0, 0)), cb[1].m_sStartClass.GetObject());
}

TEST(MergeCurveClasses, AShortPieceBesideARelatedEdgePointIsSqueezed)
{
    struct Case {
        double next; // length of the second piece, the first being 1
        unsigned long pieces;
    } const cases[] = {{0.05, 1}, {0.2, 2}};
    for (const Case& c : cases) {
        GkContext ctx{1000, 200, 200, 200};
        Pair pair(ctx);
        ASSERT_EQ(1000, pair.ti.Relate(pair.ea, pair.eb));
        std::unique_ptr<GkBSplineCurve> line(Line(ctx, GkVector3d(0.5, -0.5, 0), GkVector3d(0.5, 0.5, 0)));
        // Scales the lengths 1 and next to the interval from 0 to 1. For 0.05 the breakpoint is at
        // about 0.952 and the short piece is removed; for 0.2 it is at about 0.833 and both pieces
        // stay.
        const double t = 1.0 / (1.0 + c.next);
        GkCurveClass ca(line.get(), line->GetNaturalInterval(), nullptr, 1e-6, 0, nullptr);
        GkCurveClass cb(line.get(), line->GetNaturalInterval(), nullptr, 1e-6, 0, nullptr);
        Prepare(ca, t, Class(103, pair.ea, 0.5), pair.Face(pair.a, 0));
        Prepare(cb, t, Class(103, pair.eb, 0.5), pair.Face(pair.b, 0));
        int squeezed = 0;
        // The point is the middle of the edge, 0.5 from either end, so no vertex is near enough to
        // take the breakpoint and squeezing is the alternative being tested.
        ASSERT_EQ(1000, pair.ti.FixEndPointClass(1, ca, cb, GkVector3d(0.5, 0, 0), squeezed));
        EXPECT_EQ(c.pieces == 1 ? 1 : 0, squeezed) << c.next;
        EXPECT_EQ(c.pieces, ca.GetSize()) << c.next;
        EXPECT_EQ(c.pieces, cb.GetSize()) << c.next;
        // Whether or not a piece was removed, the last one must still reach the end of the curve,
        // so that squeezing leaves no gap.
        EXPECT_EQ(1.0, ca[ca.GetSize() - 1].m_sExtent.GetMax());
        if (c.pieces == 2)
            EXPECT_EQ(103, ca[0].m_sEndClass.GetPointClass()); // nothing moved to a vertex
    }
}

} // namespace
