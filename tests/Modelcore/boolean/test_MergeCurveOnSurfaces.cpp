// One curve inserted into faces of both B-reps through their surfaces.

#include "BooleanFixtures.h"
#include "support/GkTestSupport.h"

#include "GkFace.h"
#include "GkPointClass.h"
#include "GkTopologyIntersector.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace gktest;

// Picks a face by its place in the list from GetFaces, without a range check. The returned pointer
// outlives the local array because the B-rep holds the face.
GkFace* FaceOf(GkContext& ctx, GkBrep* brep, int index)
{
    GkTA<GkFace*> fs(ctx);
    brep->GetFaces(fs);
    return fs[index];
}

// The line runs over the coincident faces at z = 1 of two equal cubes, from outside to outside.
// The call is given surfaces and not faces, and has to find the faces on them. Each cube gains one
// edge that splits its face, and the two new edges and their two end vertices are related across
// the cubes.
TEST(MergeCurveOnSurfaces, AnIntersectionCurveSplitsBothFaces)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* a = AxisBox(ctx, GkVector3d(0, 0, 0), 1.0);
    GkBrep* b = AxisBox(ctx, GkVector3d(0, 0, 0), 1.0);
    a->SetEditInProgress(1);
    b->SetEditInProgress(1);
    GkTopologyIntersector ti(ctx, a, b, 1e-6, 0.3490658503988659);
    std::unique_ptr<GkBSplineCurve> line(Line(ctx, GkVector3d(-0.5, 0.5, 1), GkVector3d(1.5, 0.5, 1)));
    int changed = 1;
    ASSERT_EQ(1000, ti.MergeCurveOnSurfaces(FaceOf(ctx, a, 1)->GetSurfacePointer(),
                                            FaceOf(ctx, b, 1)->GetSurfacePointer(), 1e-6, line.get(), nullptr,
                                            nullptr, nullptr, nullptr, changed));
    EXPECT_EQ(7u, CountOf(ctx, a).faces);
    EXPECT_EQ(7u, CountOf(ctx, b).faces);
    GkTA<GkEdge*> ea(ctx), eb(ctx);
    ti.GetCommonEdges(ea, eb);
    EXPECT_EQ(1u, ea.GetSize());
    GkTA<GkVertex*> va(ctx), vb(ctx);
    ti.GetCommonVertices(va, vb);
    EXPECT_EQ(2u, va.GetSize());
    delete a;
    delete b;
}

// The curve is 1e-9 long, far below the tolerance of 1e-6, so it is handled as a point. At (0.5,
// 0.5, 1) it lies inside both faces and each cube goes from 8 to 9 vertices; at (1.5, 0.5, 1) it
// is on the plane but outside the faces, and nothing is added.
TEST(MergeCurveOnSurfaces, ADegenerateCurveBecomesOneRelatedVertexOrNothing)
{
    struct Case {
        GkVector3d at;
        unsigned long vertices; // of each B-rep afterwards
    } const cases[] = {{GkVector3d(0.5, 0.5, 1), 9}, {GkVector3d(1.5, 0.5, 1), 8}};
    for (const Case& c : cases) {
        GkContext ctx{1000, 200, 200, 200};
        GkBrep* a = AxisBox(ctx, GkVector3d(0, 0, 0), 1.0);
        GkBrep* b = AxisBox(ctx, GkVector3d(0, 0, 0), 1.0);
        a->SetEditInProgress(1);
        b->SetEditInProgress(1);
        GkTopologyIntersector ti(ctx, a, b, 1e-6, 0.3490658503988659);
        std::unique_ptr<GkBSplineCurve> dot(Line(ctx, c.at, c.at + GkVector3d(1e-9, 0, 0)));
        int changed = 1;
        ASSERT_EQ(1000, ti.MergeCurveOnSurfaces(FaceOf(ctx, a, 1)->GetSurfacePointer(),
                                                FaceOf(ctx, b, 1)->GetSurfacePointer(), 1e-6, dot.get(), nullptr,
                                                nullptr, nullptr, nullptr, changed));
        EXPECT_EQ(c.vertices, CountOf(ctx, a).vertices);
        EXPECT_EQ(c.vertices, CountOf(ctx, b).vertices);
        GkTA<GkVertex*> va(ctx), vb(ctx);
        ti.GetCommonVertices(va, vb);
        // Taking away the 8 corners leaves the number of related vertices expected: 1 for the
        // point on the faces and 0 for the one beside them. The coincident corners themselves are
        // not related by this call.
        EXPECT_EQ(c.vertices - 8, va.GetSize());
        // Without both surfaces a degenerate curve is refused.
        ReportCapture capture;
        EXPECT_EQ(1001, ti.MergeCurveOnSurfaces(FaceOf(ctx, a, 1)->GetSurfacePointer(), nullptr, 1e-6, dot.get(),
                                                nullptr, nullptr, nullptr, nullptr, changed));
        delete a;
        delete b;
    }
}

// The sheet lies in the plane y = z and passes through the cube's edge on the x axis. The line
// runs in that plane beside the edge, so it follows the edge although both faces of the cube there
// cross the sheet at an angle. No common edge may result, and the sheet keeps its single face and
// 4 edges.
TEST(MergeCurveOnSurfaces, APieceAlongAnEdgeWhoseFacesCrossTheOtherSurfaceIsLeftOut)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* a = AxisBox(ctx, GkVector3d(0, 0, 0), 1.0);
    // A sheet through A's edge on the x axis at 45 degrees to both its faces.
    GkBrep* b = LaminaQuad(ctx, {GkVector3d(-0.5, -0.5, -0.5), GkVector3d(1.5, -0.5, -0.5), GkVector3d(1.5, 0.5, 0.5),
                                 GkVector3d(-0.5, 0.5, 0.5)});
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    a->SetEditInProgress(1);
    b->SetEditInProgress(1);
    // The line is about 1.4e-9 from the edge. That is outside the intersector's own tolerance of
    // 1e-12 but well within the 1e-6 passed with the curve below, so the two must not be made
    // equal without rethinking the case.
    GkTopologyIntersector ti(ctx, a, b, 1e-12, 0.3490658503988659);
    std::unique_ptr<GkBSplineCurve> line(Line(ctx, GkVector3d(0, 1e-9, 1e-9), GkVector3d(1, 1e-9, 1e-9)));
    int changed = 1;
    ASSERT_EQ(1000, ti.MergeCurveOnSurfaces(FaceOf(ctx, a, 0)->GetSurfacePointer(),
                                            FaceOf(ctx, b, 0)->GetSurfacePointer(), 1e-6, line.get(), nullptr,
                                            nullptr, nullptr, nullptr, changed));
    GkTA<GkEdge*> ea(ctx), eb(ctx);
    ti.GetCommonEdges(ea, eb);
    EXPECT_EQ(0u, ea.GetSize());
    EXPECT_EQ(1u, CountOf(ctx, b).faces);
    GkTA<GkEdge*> edges(ctx);
    b->GetEdges(edges);
    EXPECT_EQ(4u, edges.GetSize());
    delete a;
    delete b;
}

} // namespace

namespace {

// Finds a face by a point in its interior, which does not depend on the order of the face list.
// The point must keep clear of the boundary, since a point on an edge or vertex gets another class
// than 102. The result is null if no face holds the point, so callers check it.
GkFace* FaceOnPlane(GkContext& ctx, GkBrep* brep, const GkVector3d& inside)
{
    GkTA<GkFace*> fs(ctx);
    brep->GetFaces(fs);
    for (unsigned long i = 0; i < fs.GetSize(); ++i) {
        GkPointClass pc;
        if (fs[i]->Point3DClassify(inside, 1e-9, 1, pc) == 1000 && pc.GetPointClass() == 102)
            return fs[i];
    }
    return nullptr;
}

// The top of A spans [0,2] x [0,2] at z = 2, and B's side at x = 1 spans 1 to 3 in y and z. Their
// planes meet in the line x = 1, z = 2, which B limits at y = 1 and A at y = 2, leaving one piece
// of length 1.
TEST(IIRSurfs, TwoCrossingFacesGetTheirCommonPieceAndRelateIt)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* a = AxisBox(ctx, GkVector3d(0, 0, 0), 2.0);
    GkBrep* b = AxisBox(ctx, GkVector3d(1, 1, 1), 2.0);
    a->SetEditInProgress(1);
    b->SetEditInProgress(1);
    GkTopologyIntersector ti(ctx, a, b, 1e-6, 0.3490658503988659);
    GkFace* top = FaceOnPlane(ctx, a, GkVector3d(0.5, 0.5, 2));   // z = 2 of A
    GkFace* side = FaceOnPlane(ctx, b, GkVector3d(1, 2.5, 2.5)); // x = 1 of B
    ASSERT_NE(nullptr, top);
    ASSERT_NE(nullptr, side);
    ASSERT_EQ(1000, ti.IIRSurfs(top->GetSurfacePointer(), side->GetSurfacePointer(), nullptr));
    GkTA<GkEdge*> ea(ctx), eb(ctx);
    ti.GetCommonEdges(ea, eb);
    ASSERT_EQ(1u, ea.GetSize());
    GkVector3d p, q;
    ea[0]->GetCurve()->EvaluatePoint(ea[0]->GetInterval().GetMin(), p);
    ea[0]->GetCurve()->EvaluatePoint(ea[0]->GetInterval().GetMax(), q);
    // From (1, 1, 2) to (1, 2, 2), either way round, within the tolerance.
    EXPECT_NEAR(1.0, p.DistanceBetween(q), 2e-6);
    // Comparing the midpoint, (1, 1.5, 2), together with the length avoids depending on which end
    // of the edge comes first.
    EXPECT_NEAR(1.0, 0.5 * (p.x + q.x), 2e-6);
    EXPECT_NEAR(1.5, 0.5 * (p.y + q.y), 2e-6);
    EXPECT_NEAR(2.0, 0.5 * (p.z + q.z), 2e-6);
    GkTA<GkVertex*> va(ctx), vb(ctx);
    ti.GetCommonVertices(va, vb);
    EXPECT_EQ(2u, va.GetSize());

    // A pair registered as not meeting is left alone.
    GkFace* bottom = FaceOnPlane(ctx, a, GkVector3d(0.5, 0.5, 0));
    GkFace* front = FaceOnPlane(ctx, b, GkVector3d(2.5, 1, 2.5));
    ASSERT_NE(nullptr, bottom);
    ASSERT_NE(nullptr, front);
    // Empty arrays stand for a pair that was intersected with no result; the same empty curve
    // array serves for all three curve arguments.
    GkTA<GkCurve*> none(ctx);
    GkTA<GkTsectCurveType> noTypes(ctx);
    GkTA<double> noDevs(ctx);
    GkTA<GkEdge*> before(ctx);
    // The count is taken after the first intersection has already added edges to A, so the
    // comparison at the end covers the second pair alone.
    a->GetEdges(before);
    GkFace* aSide = FaceOnPlane(ctx, a, GkVector3d(2, 1.5, 1.5)); // x = 2 of A, crossing B's y = 1
    GkFace* bFront = FaceOnPlane(ctx, b, GkVector3d(1.5, 1, 1.5));
    ASSERT_NE(nullptr, aSide);
    ASSERT_NE(nullptr, bFront);
    // These two faces do cross, along x = 2, y = 1 for z from 1 to 2. An unchanged edge count
    // therefore shows that the registered answer was used and no new intersection was made.
    ASSERT_EQ(1000, ti.RegisterExistingSSI(aSide->GetSurfacePointer(), bFront->GetSurfacePointer(), none, none, none,
                                           noTypes, noDevs));
    ASSERT_EQ(1000, ti.IIRSurfs(aSide->GetSurfacePointer(), bFront->GetSurfacePointer(), nullptr));
    GkTA<GkEdge*> after(ctx);
    a->GetEdges(after);
    EXPECT_EQ(before.GetSize(), after.GetSize());
    delete a;
    delete b;
}

} // namespace

namespace {

// The unit square lies wholly inside the 3 by 3 square in the same plane. Its outline is imprinted
// on the larger one, giving 4 related edges and dividing A into the inner square and the ring
// around it. B has nothing to gain and keeps its one face.
TEST(MergeCoincidentSurfaces, ASmallerSquareIsImprintedOnceOnTheLargerOne)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* a = LaminaQuad(ctx, {GkVector3d(0, 0, 0), GkVector3d(3, 0, 0), GkVector3d(3, 3, 0), GkVector3d(0, 3, 0)});
    GkBrep* b = LaminaQuad(ctx, {GkVector3d(1, 1, 0), GkVector3d(2, 1, 0), GkVector3d(2, 2, 0), GkVector3d(1, 2, 0)});
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    // As in a run: faces split off one surface join a composite face.
    for (GkBrep* brep : {a, b}) {
        brep->SetEditInProgress(1);
        brep->SetMakeComposites(1);
    }
    GkTopologyIntersector ti(ctx, a, b, 1e-6, 0.3490658503988659);
    GkTA<GkFace*> fa(ctx), fb(ctx);
    fa.Add(nullptr); // emptied first
    ASSERT_EQ(1000, ti.MergeCoincidentSurfaces(FaceOf(ctx, a, 0)->GetSurfacePointer(),
                                               FaceOf(ctx, b, 0)->GetSurfacePointer(), fa, fb));
    GkTA<GkEdge*> ea(ctx), eb(ctx);
    ti.GetCommonEdges(ea, eb);
    EXPECT_EQ(4u, ea.GetSize());
    EXPECT_EQ(2u, CountOf(ctx, a).faces);
    EXPECT_EQ(1u, CountOf(ctx, b).faces);
    // The arrays return just the coincident faces: the inner square of A and the whole of B. The
    // null entry added beforehand would make this count 2 if the call did not empty the array.
    ASSERT_EQ(1u, fa.GetSize());
    ASSERT_EQ(1u, fb.GetSize());
    EXPECT_EQ(FaceOf(ctx, b, 0), fb[0]);
    GkTA<GkEdge*> edges(ctx);
    a->GetEdges(edges);
    // The 4 outer edges of A remain whole, since the smaller square touches none of them, and 4
    // more come from the imprint.
    EXPECT_EQ(8u, edges.GetSize());
    // Again: nothing more to imprint.
    ASSERT_EQ(1000, ti.MergeCoincidentSurfaces(fa[0]->GetSurfacePointer(), fb[0]->GetSurfacePointer(), fa, fb));
    // The array is filled afresh on each call, so 8 here means that the second merge reused the
    // imprinted edges; a repeated imprint would have added to them.
    a->GetEdges(edges);
    EXPECT_EQ(8u, edges.GetSize());
    EXPECT_EQ(2u, CountOf(ctx, a).faces);
    delete a;
    delete b;
}

} // namespace
