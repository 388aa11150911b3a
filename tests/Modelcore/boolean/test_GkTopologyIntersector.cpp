// Relations between the elements of two B-reps and the table of known
// surface intersections.

#include "BooleanFixtures.h"
#include "support/GkTestSupport.h"

#include "GkCompositeCurve.h"
#include "GkFace.h"
#include "GkTopologyIntersector.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace gktest;

// Two unit boxes, the second moved along x by shift, with an intersector over both. With the
// default shift of 0 the boxes coincide, so each corner of one has a counterpart at the same point
// of the other.
struct TwoBoxes {
    explicit TwoBoxes(GkContext& ctx, double shift = 0.0)
        : ctx(ctx), a(AxisBox(ctx, GkVector3d(0, 0, 0), 1.0)), b(AxisBox(ctx, GkVector3d(shift, 0, 0), 1.0)),
          ti(ctx, a, b, 1e-6, 0.3490658503988659)
    {
    }
    // The fixture owns both boxes, so a test using it must not delete them.
    ~TwoBoxes()
    {
        delete a;
        delete b;
    }
    // Members are initialised in the order declared here, and ti is built from ctx, a and b, so it
    // has to stay last.
    GkContext& ctx;
    GkBrep* a;
    GkBrep* b;
    GkTopologyIntersector ti;
};

TEST(GkTopologyIntersector, RelationsAreOneToOneAndReadFromBothSides)
{
    GkContext ctx{1000, 200, 200, 200};
    TwoBoxes boxes(ctx);
    ASSERT_NE(nullptr, boxes.a);
    ASSERT_NE(nullptr, boxes.b);
    GkVertex* a0 = VertexAt(ctx, boxes.a, GkVector3d(0, 0, 0));
    GkVertex* a1 = VertexAt(ctx, boxes.a, GkVector3d(1, 0, 0));
    GkVertex* b0 = VertexAt(ctx, boxes.b, GkVector3d(0, 0, 0));
    GkVertex* b1 = VertexAt(ctx, boxes.b, GkVector3d(1, 0, 0));
    // The tolerances differ so that the effect of relating shows: both vertices end up with the
    // larger one, 1e-4, and a0 is raised from 1e-6.
    a0->SetTolerance(1e-6, 0);
    b0->SetTolerance(1e-4, 0);
    ReportCapture capture;
    EXPECT_EQ(1000, boxes.ti.Relate(a0, b0));
    EXPECT_EQ(1000, boxes.ti.Relate(a0, b0)); // again: still fine
    EXPECT_DOUBLE_EQ(1e-4, a0->GetTolerance());
    EXPECT_DOUBLE_EQ(1e-4, b0->GetTolerance());
    EXPECT_EQ(1001, boxes.ti.Relate(a0, b1)); // a0 already has a partner
    EXPECT_EQ(1001, boxes.ti.Relate(a1, b0)); // so has b0
    // A refused pair is an ordinary answer given by the status alone. Nothing is reported.
    EXPECT_TRUE(capture.codes.empty());
    // The casts compare bare addresses, whatever pointer type the look-up returns.
    EXPECT_EQ(b0, (void*)boxes.ti.GetOther(a0));
    EXPECT_EQ(a0, (void*)boxes.ti.GetBrep(b0));
    // The two refused calls left no trace: a1 and b1 still have no partner.
    EXPECT_EQ(nullptr, boxes.ti.GetOther(a1));
    EXPECT_EQ(nullptr, boxes.ti.GetBrep(b1));

    // A vertex only with a vertex.
    GkEdge* ea = EdgeBetween(ctx, boxes.a, GkVector3d(0, 1, 0), GkVector3d(1, 1, 0));
    // a1 is still free, so only the mismatch of kinds can be the reason. It has its own status,
    // 1006, apart from the 1001 for a partner already taken.
    EXPECT_EQ(1006, boxes.ti.Relate(a1, ea));

    // Removing needs no existing pair: both keys go.
    EXPECT_EQ(1000, boxes.ti.RemoveRelationship(a0, b1));
    // The two directions are separate entries. Removing (a0, b1) drops what a0 points to, while b0
    // still names a0 until a call with b0 as the second argument clears that too.
    EXPECT_EQ(nullptr, boxes.ti.GetOther(a0));
    EXPECT_EQ(a0, (void*)boxes.ti.GetBrep(b0));
    EXPECT_EQ(1000, boxes.ti.RemoveRelationship(a1, b0));
    EXPECT_EQ(nullptr, boxes.ti.GetBrep(b0));

    // An intersector without operands answers none.
    GkTopologyIntersector bare(ctx);
    EXPECT_EQ(nullptr, bare.GetOther(a0));
    EXPECT_EQ(nullptr, bare.GetBrep(b0));
}

TEST(GkTopologyIntersector, EdgesRelateOnlyWithEndsWithinTheLimit)
{
    // The limit is bracketed, not hit exactly: ends 150 vertex tolerances apart (1.5e-4) are
    // accepted and ends 250 apart (2.5e-4) are refused.
    double const t = 1e-6;
    struct Case {
        double shift; // in units of the vertex tolerance
        long status;
    } const cases[] = {{150.0, 1000}, {250.0, 1001}};
    for (Case const& c : cases) {
        // A new context and new boxes for each case, so that neither a relation nor a raised
        // tolerance carries over.
        GkContext ctx{1000, 200, 200, 200};
        TwoBoxes boxes(ctx, c.shift * t);
        // Edges along y at x = 0 (A) and x = shift (B).
        GkEdge* ea = EdgeBetween(ctx, boxes.a, GkVector3d(0, 0, 0), GkVector3d(0, 1, 0));
        GkEdge* eb = EdgeBetween(ctx, boxes.b, GkVector3d(c.shift * t, 0, 0), GkVector3d(c.shift * t, 1, 0));
        ASSERT_NE(nullptr, ea);
        ASSERT_NE(nullptr, eb);
        ASSERT_EQ(1000, ea->SetTolerance(0.2e-6, 0));
        ASSERT_EQ(1000, eb->SetTolerance(0.5e-6, 0));
        // Set after the edge tolerances, so that every vertex holds t when Relate runs and the
        // shift really is a multiple of it.
        SetVertexTolerances(ctx, boxes.a, t);
        SetVertexTolerances(ctx, boxes.b, t);
        ReportCapture capture;
        EXPECT_EQ(c.status, boxes.ti.Relate(ea, eb)) << c.shift;
        EXPECT_TRUE(capture.codes.empty());
        if (c.status == 1000) {
            // The larger edge tolerance wins: 0.2e-6 on A's edge is raised to the 0.5e-6 of B's.
            EXPECT_DOUBLE_EQ(0.5e-6, ea->GetTolerance());
            EXPECT_DOUBLE_EQ(0.5e-6, eb->GetTolerance());
            EXPECT_EQ(eb, (void*)boxes.ti.GetOther(ea));
        } else {
            // A refusal must change nothing, neither the tolerances nor the table.
            EXPECT_DOUBLE_EQ(0.2e-6, ea->GetTolerance());
            EXPECT_DOUBLE_EQ(0.5e-6, eb->GetTolerance());
            EXPECT_EQ(nullptr, boxes.ti.GetOther(ea));
        }
    }
}

TEST(GkTopologyIntersector, CommonElementsFollowTheOrderOfA)
{
    GkContext ctx{1000, 200, 200, 200};
    TwoBoxes boxes(ctx);
    GkTA<GkEdge*> ea(ctx), eb(ctx);
    // With no relations yet, both lists come back empty.
    boxes.ti.GetCommonEdges(ea, eb);
    EXPECT_EQ(0u, ea.GetSize());
    EXPECT_EQ(0u, eb.GetSize());

    GkTA<GkVertex*> va(ctx), vb(ctx);
    boxes.a->GetVertices(va);
    boxes.b->GetVertices(vb);
    ASSERT_EQ(8u, va.GetSize());
    // Related backwards: the lists still follow A's vertex order.
    for (unsigned long i = 8; i-- > 0;)
        ASSERT_EQ(1000, boxes.ti.Relate(va[i], vb[7 - i]));
    GkTA<GkVertex*> ca(ctx), cb(ctx);
    boxes.ti.GetCommonVertices(ca, cb);
    ASSERT_EQ(8u, ca.GetSize());
    // Vertex i was paired with 7 - i, so the first common pair is va[0] with vb[7]. A list in B's
    // order or in the order of relating would start with vb[0] and fail.
    for (unsigned long i = 0; i < 8; ++i) {
        EXPECT_EQ(va[i], ca[i]);
        EXPECT_EQ(vb[7 - i], cb[i]);
    }

    // Every other edge of A with its twin in B, the last first: the common
    // edges come in A's edge order.
    GkTA<GkEdge*> all(ctx), twins(ctx);
    boxes.a->GetEdges(all);
    boxes.b->GetEdges(twins);
    ASSERT_EQ(12u, all.GetSize());
    ASSERT_EQ(12u, twins.GetSize());
    // The test comes before the decrement, so i runs from 11 down to 0 without wrapping below
    // zero. Skipping the odd indices leaves six edges: 10, 8, 6, 4, 2, 0.
    for (unsigned long i = 12; i-- > 0;) {
        if (i % 2)
            continue;
        GkEdge* twin = nullptr;
        // A twin must have the same start and the same end, so an edge running the other way does
        // not match. Exact comparison works because both boxes are built alike with shift 0.
        for (unsigned long j = 0; j < twins.GetSize() && !twin; ++j)
            if (twins[j]->GetVertex()->GetPoint() == all[i]->GetVertex()->GetPoint() &&
                twins[j]->GetOtherVertex(twins[j]->GetVertex())->GetPoint() ==
                    all[i]->GetOtherVertex(all[i]->GetVertex())->GetPoint())
                twin = twins[j];
        ASSERT_NE(nullptr, twin) << i;
        ASSERT_EQ(1000, boxes.ti.Relate(all[i], twin)) << i;
    }
    boxes.ti.GetCommonEdges(ea, eb);
    ASSERT_EQ(6u, ea.GetSize());
    for (unsigned long k = 0; k < 6; ++k) {
        // Only even edges were related, so common edge k is A's edge 2k: the fourth entry, k = 3,
        // is edge 6.
        EXPECT_EQ(all[2 * k], ea[k]);
        EXPECT_EQ((void*)boxes.ti.GetOther(all[2 * k]), eb[k]);
    }
}

// The common elements of a B-rep of hundreds of vertices and edges with its
// copy, from a single relation to every element: each time exactly the
// related ones, in A's order, with their partners. The counts straddle the
// sizes at which the walk's sieve of related addresses grows.
TEST(GkTopologyIntersector, CommonElementsOfALargeBrepAreExactlyTheRelatedOnes)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* a = stud_block(ctx, 4);
    ASSERT_NE(nullptr, a);
    // The copy is expected to list its elements in the same order as the original, so that index i
    // names matching elements in both. The equal counts checked below are needed for that.
    GkBrep* b = new (ctx) GkBrep(*a);
    GkTA<GkVertex*> va(ctx), vb(ctx);
    GkTA<GkEdge*> ea(ctx), eb(ctx);
    a->GetVertices(va);
    b->GetVertices(vb);
    a->GetEdges(ea);
    b->GetEdges(eb);
    ASSERT_EQ(va.GetSize(), vb.GetSize());
    ASSERT_EQ(ea.GetSize(), eb.GetSize());
    ASSERT_GT(ea.GetSize(), 200u);
    unsigned long const n = ea.GetSize();
    for (unsigned long stride : {n + 1, 17ul, 16ul, 5ul, 3ul, 1ul}) {
        // Each stride gets an intersector of its own and so starts without relations, while the
        // two B-reps are reused.
        GkTopologyIntersector ti(ctx, a, b, 1e-6, 0.3490658503988659);
        // The indices are gathered from the last down but inserted at the front, so the lists end
        // up ascending: stride 5 gives 1, 6, 11 and so on. Entry k is then the element expected at
        // place k of the common list.
        std::vector<unsigned long> vertices, edges;
        // Related from the last backwards, one of every stride from the
        // second on (the first alone for the longest stride).
        for (unsigned long i = va.GetSize(); i-- > 0;)
            if (i % stride == (stride > n ? 0 : 1))
                vertices.insert(vertices.begin(), i);
        for (unsigned long i = n; i-- > 0;)
            if (i % stride == (stride > n ? 0 : 1))
                edges.insert(edges.begin(), i);
        // Related from the highest index down, the reverse of the order expected back, so a result
        // in order of relating fails.
        for (unsigned long k = vertices.size(); k-- > 0;)
            ASSERT_EQ(1000, ti.Relate(va[vertices[k]], vb[vertices[k]])) << stride;
        for (unsigned long k = edges.size(); k-- > 0;)
            ASSERT_EQ(1000, ti.Relate(ea[edges[k]], eb[edges[k]])) << stride;
        GkTA<GkVertex*> ca(ctx), cb(ctx);
        ti.GetCommonVertices(ca, cb);
        // Both sizes are asserted before the loop, which indexes the two lists up to the expected
        // count.
        ASSERT_EQ(vertices.size(), ca.GetSize()) << stride;
        ASSERT_EQ(vertices.size(), cb.GetSize()) << stride;
        for (unsigned long k = 0; k < vertices.size(); ++k) {
            EXPECT_EQ(va[vertices[k]], ca[k]) << stride << " " << k;
            EXPECT_EQ(vb[vertices[k]], cb[k]) << stride << " " << k;
        }
        GkTA<GkEdge*> da(ctx), db(ctx);
        ti.GetCommonEdges(da, db);
        ASSERT_EQ(edges.size(), da.GetSize()) << stride;
        ASSERT_EQ(edges.size(), db.GetSize()) << stride;
        for (unsigned long k = 0; k < edges.size(); ++k) {
            EXPECT_EQ(ea[edges[k]], da[k]) << stride << " " << k;
            EXPECT_EQ(eb[edges[k]], db[k]) << stride << " " << k;
        }
    }
    delete b;
    delete a;
}

TEST(GkTopologyIntersector, SubsetRestrictsUntilEmptied)
{
    GkContext ctx{1000, 200, 200, 200};
    TwoBoxes boxes(ctx);
    GkTA<GkObject*> subset(ctx);
    subset.Add(boxes.b);
    EXPECT_EQ(1000, boxes.ti.SetSubset(subset));
    EXPECT_TRUE(boxes.ti.IsInSubset(boxes.b));
    EXPECT_FALSE(boxes.ti.IsInSubset(boxes.a));
    subset.ReSet();
    EXPECT_EQ(1000, boxes.ti.SetSubset(subset));
    // The empty list replaces the earlier one and does not add to it: boxes.b is no longer a
    // member.
    EXPECT_FALSE(boxes.ti.IsInSubset(boxes.b));
}

TEST(GkTopologyIntersector, RegisteredIntersectionsAreFoundAgainAsCopies)
{
    GkContext ctx{1000, 200, 200, 200};
    // The table of surface intersections needs no B-reps, so both operands can be null here.
    GkTopologyIntersector ti(ctx, nullptr, nullptr, 1e-6, 0.3490658503988659);
    // s is the plane z = 0, t is y = 0 and u is z = 5. The line registered for s and t runs along
    // the x axis, which lies in both.
    GkSurface* s = Plane(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkExtent2d());
    GkSurface* t = Plane(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 0, 1), GkExtent2d());
    GkSurface* u = Plane(ctx, GkVector3d(0, 0, 5), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkExtent2d());
    GkTA<GkCurve*> curves(ctx), uv1(ctx), uv2(ctx);
    GkTA<GkTsectCurveType> types(ctx);
    GkTA<double> devs(ctx);
    GkBSplineCurve* line = Line(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0));
    GkBSplineCurve* uvLine = Line(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), 2);
    curves.Add(line);
    uv1.Add(uvLine);
    // The lists run in parallel, one entry for each curve. A missing parameter curve is given as
    // null to keep the places aligned, and comes back as null.
    uv2.Add(nullptr);
    types.Add(3);
    devs.Add(1e-9);
    ASSERT_EQ(1000, ti.RegisterExistingSSI(s, t, curves, uv1, uv2, types, devs));
    GkTA<GkCurve*> none(ctx), noUV(ctx);
    GkTA<GkTsectCurveType> noTypes(ctx);
    GkTA<double> noDevs(ctx);
    ASSERT_EQ(1000, ti.RegisterExistingSSI(u, nullptr, none, noUV, noUV, noTypes, noDevs));
    // An empty curve list is an answer in itself: the pair is known not to meet, which differs
    // from a pair never registered.
    ASSERT_EQ(1000, ti.RegisterExistingSSI(t, u, none, noUV, noUV, noTypes, noDevs));
    delete line; // the table holds its own copies
    delete uvLine;

    GkTA<GkCurve*> c(ctx), c1(ctx), c2(ctx);
    GkTA<GkTsectCurveType> ty(ctx);
    GkTA<double> dv(ctx);
    int found = 0;
    // The second round shows that a look-up does not use up the entry, and that the lists are
    // refilled rather than appended to: c again has one curve, although it still held the pointer
    // deleted in the first round.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(1000, ti.CheckIfHaveExistingSSI(ctx, s, t, found, c, c1, c2, ty, dv));
        EXPECT_EQ(1, found);
        ASSERT_EQ(1u, c.GetSize());
        ASSERT_NE(nullptr, c[0]);
        EXPECT_TRUE(c[0]->IsKindOf(14033));
        GkVector3d end;
        c[0]->EvaluatePoint(c[0]->GetNaturalInterval().GetMax(), end);
        EXPECT_NEAR(0.0, end.DistanceBetween(GkVector3d(1, 0, 0)), 1e-12);
        ASSERT_NE(nullptr, c1[0]);
        EXPECT_EQ(nullptr, c2[0]);
        EXPECT_EQ(3, ty[0]);
        EXPECT_DOUBLE_EQ(1e-9, dv[0]);
        delete c[0]; // copies belong to the caller
        delete c1[0];
    }
    // Known not to meet: found, nothing returned.
    ASSERT_EQ(1000, ti.CheckIfHaveExistingSSI(ctx, t, u, found, c, c1, c2, ty, dv));
    EXPECT_EQ(1, found);
    // The list must be emptied even when there is no curve to return, since it still holds a
    // pointer deleted in the last round.
    EXPECT_EQ(0u, c.GetSize());
    // (u, none) marks u as meeting nothing.
    ASSERT_EQ(1000, ti.CheckIfHaveExistingSSI(ctx, u, s, found, c, c1, c2, ty, dv));
    EXPECT_EQ(1, found);
    // An unregistered pair.
    ASSERT_EQ(1000, ti.CheckIfHaveExistingSSI(ctx, s, u, found, c, c1, c2, ty, dv));
    // The order of the surfaces matters for the mark on u: it answered for (u, s) just above, but
    // not for (s, u), where u comes second.
    EXPECT_EQ(0, found);

    // Only B-spline curves are kept; nothing of a refused registration is recorded.
    GkTA<GkCurve*> one(ctx);
    one.Add(Line(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)));
    GkCompositeCurve* straight = new (ctx) GkCompositeCurve(3, one, 0, nullptr, nullptr);
    GkTA<GkCurve*> bad(ctx);
    bad.Add(straight);
    {
        ReportCapture capture;
        // The composite is made of one straight line and is refused all the same: the type of the
        // curve decides, not its shape. Unlike a refused Relate, this one is also reported.
        EXPECT_EQ(1001, ti.RegisterExistingSSI(s, u, bad, noUV, noUV, noTypes, noDevs));
        EXPECT_EQ(1, capture.Count(1001));
    }
    // The pair (s, u) was unknown before the refused call, so any entry left behind by it would
    // show as found.
    ASSERT_EQ(1000, ti.CheckIfHaveExistingSSI(ctx, s, u, found, c, c1, c2, ty, dv));
    EXPECT_EQ(0, found);
    delete straight;

    EXPECT_EQ(1000, ti.ClearExistingSSI());
    ASSERT_EQ(1000, ti.CheckIfHaveExistingSSI(ctx, s, t, found, c, c1, c2, ty, dv));
    EXPECT_EQ(0, found);
    // Clearing drops the entries only. The surfaces still belong to the test.
    delete s;
    delete t;
    delete u;
}

} // namespace

namespace {

TEST(GkTopologyIntersector, DeletingFacesDropsTheRelationsOfEitherSide)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* a = AxisBox(ctx, GkVector3d(0, 0, 0), 1.0);
    // The sheet is a single square at z = 1, lying on the top of the box, so its edges and corners
    // coincide with those of the box there.
    GkBrep* sheet = LaminaQuad(ctx, {GkVector3d(0, 0, 1), GkVector3d(1, 0, 1), GkVector3d(1, 1, 1), GkVector3d(0, 1, 1)});
    ASSERT_NE(nullptr, sheet);
    a->SetEditInProgress(1);
    sheet->SetEditInProgress(1);
    GkTopologyIntersector ti(ctx, a, sheet, 1e-6, 0.3490658503988659);
    GkTA<GkFace*> fa(ctx), fb(ctx);
    a->GetFaces(fa);
    sheet->GetFaces(fb);
    ASSERT_EQ(1u, fb.GetSize());
    // The index depends on the order in which the box lists its faces.
    GkFace* top = fa[1];
    ASSERT_EQ(1000, ti.Relate(top, fb[0]));
    GkEdge* ea = EdgeBetween(ctx, a, GkVector3d(0, 0, 1), GkVector3d(1, 0, 1));
    GkEdge* eb = EdgeBetween(ctx, sheet, GkVector3d(0, 0, 1), GkVector3d(1, 0, 1));
    ASSERT_EQ(1000, ti.Relate(ea, eb));
    GkVertex* va = VertexAt(ctx, a, GkVector3d(0, 0, 1));
    GkVertex* vb = VertexAt(ctx, sheet, GkVector3d(0, 0, 1));
    // One pair each of faces, edges and vertices is now related, so the checks below cover all
    // three kinds.
    ASSERT_EQ(1000, ti.Relate(va, vb));

    // B's face goes, and with it its edges and vertices, which are left bare.
    ASSERT_EQ(1000, ti.DeleteFaces(fb));
    GkTA<GkEdge*> edges(ctx);
    GkTA<GkVertex*> vertices(ctx);
    sheet->GetEdges(edges);
    sheet->GetVertices(vertices);
    EXPECT_EQ(0u, edges.GetSize());
    EXPECT_EQ(0u, vertices.GetSize());
    // A's side forgets them too: their addresses may be handed out again.
    EXPECT_EQ(nullptr, ti.GetOther(top));
    // These look-ups go from A to B although the deleted elements were B's, so the deletion has to
    // clear the entries keyed by A's elements as well.
    EXPECT_EQ(nullptr, ti.GetOther(ea));
    EXPECT_EQ(nullptr, ti.GetOther(va));

    // A face of A keeps its edges, which still bound other faces.
    GkTA<GkFace*> one(ctx);
    one.Add(top);
    ASSERT_EQ(1000, ti.DeleteFaces(one));
    // The list is fetched again because it still holds the deleted top, and a face from it is used
    // further down.
    a->GetFaces(fa);
    a->GetEdges(edges);
    // One of the six faces is gone, but each of its four edges also bounds a side face, so all
    // twelve edges stay.
    EXPECT_EQ(5u, fa.GetSize());
    EXPECT_EQ(12u, edges.GetSize());

    // An intersector on a context alone deletes faces too.
    GkTopologyIntersector bare(ctx);
    // Emptied first, as it still holds the face deleted above.
    one.ReSet();
    one.Add(fa[0]);
    EXPECT_EQ(1000, bare.DeleteFaces(one));
    delete a;
    delete sheet;
}

} // namespace
