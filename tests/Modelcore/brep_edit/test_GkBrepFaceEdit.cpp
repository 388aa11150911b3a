// Face editing: removing face sets (with the edges and vertices they leave
// loose), a face cut off along an inner loop, a new surface under a face,
// holes and bosses, the local operation and the rebuild at non-manifold
// edges.

#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkEdge.h"
#include "GkExtent1d.h"
#include "GkBSplineCurve.h"
#include "GkCylinder.h"
#include "GkSolutionArray.h"
#include "GkVector2d.h"
#include "GkLoop.h"
#include "GkVertex.h"
#include "GkOffsetSurface.h"
#include "GkPlane.h"
#include "GkPointClass.h"
#include "GkShell.h"
#include "GkSurface.h"
#include "GkTArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace gktest;

namespace {

struct Counts {
    unsigned long faces, edges, vertices;
};

Counts CountsOf(GkBrep const& brep)
{
    GkContext const& context = *brep.GetContext();
    GkTA<GkFace*> faces(context);
    GkTA<GkEdge*> edges(context);
    GkTA<GkVertex*> vertices(context);
    brep.GetFaces(faces);
    brep.GetEdges(edges);
    brep.GetVertices(vertices);
    return {faces.GetSize(), edges.GetSize(), vertices.GetSize()};
}

GkFace* FaceAt(GkBrep const& brep, unsigned long index)
{
    GkTA<GkFace*> faces(*brep.GetContext());
    brep.GetFaces(faces);
    return index < faces.GetSize() ? faces[index] : nullptr;
}

class BrepFaceEdit : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
};

// Which of the unit box's faces go, and what is left of it. Removing all six
// frees every edge and vertex the faces held while they were still listed.
struct RemoveCase {
    std::vector<unsigned long> faces;
    Counts left;
};

TEST_F(BrepFaceEdit, RemoveFacesLeavesNoLooseEdgesOrVertices)
{
    std::vector<RemoveCase> const cases = {
        {{1}, {5, 12, 8}},                   // the top: its edges become lamina and stay
        {{1, 2}, {4, 11, 8}},                // top and y = 0: their common edge goes
        {{0, 1}, {4, 12, 8}},                // top and bottom: no common edge
        {{0, 1, 2, 3, 4, 5}, {0, 0, 0}},     // everything
        {{2, 3, 4, 5}, {2, 8, 8}},           // the four sides: two loose squares remain
    };
    for (auto const& c : cases) {
        GkBrep* box = BuildBrep(ctx, UnitBoxSpec(ctx));
        ASSERT_NE(nullptr, box);
        GkTA<GkFace*> faces(ctx);
        for (unsigned long i : c.faces)
            faces.Add(FaceAt(*box, i));
        box->SetEditInProgress(1);
        EXPECT_EQ(1000, box->RemoveFaces(faces));
        Counts const got = CountsOf(*box);
        EXPECT_EQ(c.left.faces, got.faces) << c.faces.size();
        EXPECT_EQ(c.left.edges, got.edges) << c.faces.size();
        EXPECT_EQ(c.left.vertices, got.vertices) << c.faces.size();
        EXPECT_EQ(1000, box->ValidatePointers());
        delete box;
    }
}

// The plate [0,3]^2 cut along its hole [1,2]^2 into a frame and the square
// inside, one shell of faces: removing the frame leaves the square whole in
// its own shell, and the frame's outer edges and corners are freed without
// touching the shell the square still lies in.
TEST_F(BrepFaceEdit, RemoveFacesKeepsTheShellOfWhatRemains)
{
    GkBrep* plate = BuildBrep(ctx, FaceWithHoleSpec(ctx));
    ASSERT_NE(nullptr, plate);
    GkFace* frame = FaceAt(*plate, 0);
    GkTA<GkLoop*> loops(ctx);
    frame->GetLoops(loops);
    ASSERT_EQ(2u, loops.GetSize());
    GkFace* inside = nullptr;
    ASSERT_EQ(1000, plate->MakeFaceFromLoopOnFace(frame, loops[1], inside));
    GkTA<GkFace*> faces(ctx);
    faces.Add(frame);
    plate->SetEditInProgress(1);
    ASSERT_EQ(1000, plate->RemoveFaces(faces));
    Counts const left = CountsOf(*plate);
    EXPECT_EQ(1u, left.faces);
    EXPECT_EQ(4u, left.edges);
    EXPECT_EQ(4u, left.vertices);
    ASSERT_EQ(inside, FaceAt(*plate, 0));
    EXPECT_EQ(1000, plate->ValidatePointers());
    GkShell* shell = inside->GetUpwardFaceuse()->GetShell();
    ASSERT_NE(nullptr, shell);
    EXPECT_TRUE(shell->IsFaceuseShell());
    delete plate;
}

TEST_F(BrepFaceEdit, RemoveFacesNeedsTheEditingSwitch)
{
    GkBrep* box = BuildBrep(ctx, UnitBoxSpec(ctx));
    ASSERT_NE(nullptr, box);
    GkTA<GkFace*> faces(ctx);
    faces.Add(FaceAt(*box, 1));
    ReportCapture capture;
    EXPECT_EQ(1001, box->RemoveFaces(faces));
    EXPECT_EQ(6u, CountsOf(*box).faces);
    delete box;
}

TEST_F(BrepFaceEdit, FaceFromInnerLoop)
{
    for (int composites = 0; composites < 2; ++composites) {
        GkBrep* plate = BuildBrep(ctx, FaceWithHoleSpec(ctx));
        ASSERT_NE(nullptr, plate);
        plate->SetMakeComposites(composites);
        GkFace* face = FaceAt(*plate, 0);
        GkTA<GkLoop*> loops(ctx);
        face->GetLoops(loops);
        ASSERT_EQ(2u, loops.GetSize());
        GkFace* made = nullptr;
        {
            ReportCapture capture;
            EXPECT_EQ(1001, plate->MakeFaceFromLoopOnFace(face, loops[0], made));
            EXPECT_EQ(nullptr, made);
        }
        ASSERT_EQ(1000, plate->MakeFaceFromLoopOnFace(face, loops[1], made));
        ASSERT_NE(nullptr, made);
        EXPECT_EQ(2u, CountsOf(*plate).faces);
        GkTA<GkLoop*> after(ctx);
        face->GetLoops(after);
        EXPECT_EQ(1u, after.GetSize());
        after.ReSet();
        made->GetLoops(after);
        ASSERT_EQ(1u, after.GetSize());
        EXPECT_EQ(loops[1], after[0]);
        // Shared through a composite face with the composites switch on, else
        // the new face's own copy.
        EXPECT_EQ(composites != 0, made->GetSurfacePointer() == face->GetSurfacePointer());
        GkObject* owner = made->GetSurfacePointer()->GetOwner();
        ASSERT_NE(nullptr, owner);
        if (composites)
            EXPECT_TRUE(owner->IsKindOf(GK_TYPE_CFACE));
        else
            EXPECT_EQ(static_cast<GkObject*>(made), owner);
        // The new face lies in the plate's shells, facing the same way.
        EXPECT_EQ(face->GetUpwardFaceuse()->GetShell(), made->GetUpwardFaceuse()->GetShell());
        delete plate;
    }
}

// The plate [0, 4]^2 with the hole [1, 3]^2 and, inside that hole, the
// island loop [1.5, 2.5]^2: the face cut off along the hole takes the
// island with it; a far hole [3.2, 3.8]^2 stays with the plate.
TEST_F(BrepFaceEdit, FaceFromInnerLoopTakesItsIslands)
{
    TopoImageSpec spec;
    auto square = [&](double a, double b) {
        int const first = (int)spec.points.size();
        spec.points.push_back(GkVector3d(a, a, 0));
        spec.points.push_back(GkVector3d(b, a, 0));
        spec.points.push_back(GkVector3d(b, b, 0));
        spec.points.push_back(GkVector3d(a, b, 0));
        return std::vector<int>{first, first + 1, first + 2, first + 3};
    };
    std::vector<int> const outer = square(0, 4);
    std::vector<int> const hole = square(1, 3);
    std::vector<int> const island = square(1.5, 2.5);
    std::vector<int> const far = square(3.2, 3.8);
    auto reversed = [](std::vector<int> ring) { return std::vector<int>{ring[0], ring[3], ring[2], ring[1]}; };
    AddRingEdges(ctx, spec, outer);
    for (auto const& ring : {hole, island, far})
        AddRingEdges(ctx, spec, reversed(ring));
    spec.faces.push_back(PlanarFace(ctx, spec, outer, {reversed(hole), reversed(island), reversed(far)}));
    GkBrep* plate = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, plate);
    GkFace* face = FaceAt(*plate, 0);
    GkTA<GkLoop*> loops(ctx);
    face->GetLoops(loops);
    ASSERT_EQ(4u, loops.GetSize());
    GkFace* made = nullptr;
    ASSERT_EQ(1000, plate->MakeFaceFromLoopOnFace(face, loops[1], made));
    ASSERT_NE(nullptr, made);
    GkTA<GkLoop*> kept(ctx);
    face->GetLoops(kept);
    GkTA<GkLoop*> moved(ctx);
    made->GetLoops(moved);
    ASSERT_EQ(2u, kept.GetSize());
    EXPECT_EQ(loops[0], kept[0]);
    EXPECT_EQ(loops[3], kept[1]);
    ASSERT_EQ(2u, moved.GetSize());
    EXPECT_EQ(loops[1], moved[0]);
    EXPECT_EQ(loops[2], moved[1]);
    // The new face is the ring between hole and island; the plate, without
    // those loops, now covers all of the square but the far hole.
    struct Where {
        GkVector3d point;
        int onMade, onPlate;
    };
    for (Where w : {Where{GkVector3d(2, 1.25, 0), 1, 1}, Where{GkVector3d(0.5, 0.5, 0), 0, 1},
                    Where{GkVector3d(2, 2, 0), 0, 1}, Where{GkVector3d(3.5, 3.5, 0), 0, 0}}) {
        GkPointClass onMade, onPlate;
        ASSERT_EQ(1000, made->Point3DClassify(w.point, 1e-6, 0, onMade));
        ASSERT_EQ(1000, face->Point3DClassify(w.point, 1e-6, 0, onPlate));
        EXPECT_EQ(w.onMade, onMade.GetPointClass() == 102) << w.point.x << " " << w.point.y;
        EXPECT_EQ(w.onPlate, onPlate.GetPointClass() == 102) << w.point.x << " " << w.point.y;
    }
    delete plate;
}

// The top of the unit box (z = 1, normal +z) gets a plane z = 1 facing up or
// down: the face is flipped only for the opposing one, and never with the
// skip switch. The old surface is deleted or kept on the deleted list.
TEST_F(BrepFaceEdit, ReplaceSurfaceFlipsAgainstAnOpposingNormal)
{
    struct Case {
        double yAxis; // +1: normal +z; -1: normal -z
        int skip;
        int keepOld;
        int flipped;
    };
    std::vector<Case> const cases = {{1, 0, 0, 0}, {-1, 0, 0, 1}, {-1, 1, 1, 0}};
    for (auto const& c : cases) {
        GkBrep* box = BuildBrep(ctx, UnitBoxSpec(ctx));
        ASSERT_NE(nullptr, box);
        GkFace* top = FaceAt(*box, 1);
        GkFaceuse* upward = top->GetUpwardFaceuse();
        GkExtent2d const domain(GkVector2d(-1, -1), GkVector2d(2, 2));
        GkPlane* plane =
            Plane(ctx, GkVector3d(0, 0, 1), GkVector3d(1, 0, 0), GkVector3d(0, c.yAxis, 0), domain);
        GkTA<GkFace*> changed(ctx);
        changed.Add(nullptr);
        ASSERT_EQ(1000, box->ReplaceSurface(top, plane, c.keepOld, &changed, 0, 1, c.skip));
        ASSERT_EQ(1u, changed.GetSize());
        EXPECT_EQ(top, changed[0]);
        EXPECT_EQ(plane, top->GetSurfacePointer());
        EXPECT_EQ(static_cast<GkObject*>(top), plane->GetOwner());
        EXPECT_EQ(c.flipped, top->GetUpwardFaceuse() != upward) << c.yAxis << " " << c.skip;
        EXPECT_EQ(domain.GetMin().x, top->GetUVDomain().GetMin().x);
        delete box;
    }
}

// The slab [0, 3]^2 x [0, 1] with a unit stud on top: the top face holds the
// stud by one inner loop. Mode 1 removes bosses, mode 0 only depressions.
TEST_F(BrepFaceEdit, RemoveHolesByMode)
{
    struct Case {
        unsigned long mode;
        Counts left;
    };
    std::vector<Case> const cases = {{0, {11, 24, 16}}, {1, {6, 12, 8}}, {2, {6, 12, 8}}};
    for (auto const& c : cases) {
        GkBrep* block = stud_block(ctx, 1);
        ASSERT_NE(nullptr, block);
        ASSERT_EQ(11u, CountsOf(*block).faces);
        EXPECT_EQ(1000, block->RemoveHoles(c.mode));
        Counts const got = CountsOf(*block);
        EXPECT_EQ(c.left.faces, got.faces) << c.mode;
        EXPECT_EQ(c.left.edges, got.edges) << c.mode;
        EXPECT_EQ(c.left.vertices, got.vertices) << c.mode;
        EXPECT_EQ(0, block->GetEditInProgress());
        EXPECT_EQ(1000, block->ValidatePointers());
        delete block;
    }
}

TEST_F(BrepFaceEdit, LocalOperationRebuildsTheSolidAroundTheGivenSurface)
{
    GkBrep* box = BuildBrep(ctx, UnitBoxSpec(ctx));
    ASSERT_NE(nullptr, box);
    GkExtent2d const domain(GkVector2d(0, 0), GkVector2d(1, 1));
    {
        // The top goes up to z = 1.5 and the sides follow it.
        GkTA<GkFace*> faces(ctx);
        GkTA<GkSurface*> surfaces(ctx);
        faces.Add(FaceAt(*box, 1));
        surfaces.Add(Plane(ctx, GkVector3d(0, 0, 1.5), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), domain));
        EXPECT_EQ(1000, box->LocalOperation(faces, surfaces));
    }
    EXPECT_EQ(6u, CountsOf(*box).faces);
    EXPECT_EQ(1, box->IsManifoldSolid());
    GkMassPropertyBehavior behavior;
    double area = 0.0, volume = 0.0, mass = 0.0;
    GkTA<GkVector3d> moments(ctx);
    ASSERT_EQ(1000, box->ComputePreciseProperties(1e-8, GkVector3d(0, 0, 0), behavior, area, volume, mass, moments));
    EXPECT_NEAR(1.5, volume, 1e-9);
    EXPECT_NEAR(8.0, area, 1e-9);
    {
        // A surface that is no B-spline at all is refused first, the box unchanged.
        ReportCapture capture;
        GkTA<GkFace*> faces(ctx);
        GkTA<GkSurface*> surfaces(ctx);
        faces.Add(FaceAt(*box, 1));
        GkPlane* base = Plane(ctx, GkVector3d(0, 0, 1), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), domain);
        surfaces.Add(new (ctx) GkOffsetSurface(0.5, *base, 1));
        EXPECT_EQ(1006, box->LocalOperation(faces, surfaces));
    }
    EXPECT_EQ(6u, CountsOf(*box).faces);
    EXPECT_EQ(0, box->GetEditInProgress());
    delete box;
}

TEST_F(BrepFaceEdit, FixNonManifoldEdgesRestoresTheEditingSwitch)
{
    GkBrep* box = BuildBrep(ctx, UnitBoxSpec(ctx));
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(1000, box->FixNonManifoldEdges());
    EXPECT_EQ(0, box->GetEditInProgress());
    Counts const got = CountsOf(*box);
    EXPECT_EQ(6u, got.faces);
    EXPECT_EQ(12u, got.edges);
    delete box;
}

} // namespace

namespace {

// The top of a box of side 0.2 (normal +z) with its first edge, from
// (0, 0, 0.2) to (0.2, 0, 0.2), parameterized by arc length over [0, 0.2].
// The new surface is a thin cylinder about the axis (1, 1, -1) through
// (0.1, 0.05, 0.2): its normal opposes +z next to the edge's middle
// (0.1, 0, 0.2) but not at its end (0.2, 0, 0.2), where a parameter of 0.5
// ends up on this curve. The face is flipped, as the edge itself calls for.
TEST_F(BrepFaceEdit, ReplaceSurfaceProbesInsideTheEdgeInterval)
{
    GkBrep* box = BuildBrep(ctx, UnitBoxSpec(ctx, 0.2));
    ASSERT_NE(nullptr, box);
    GkFace* top = FaceAt(*box, 1);
    GkTA<GkEdge*> edges(ctx);
    top->GetEdges(edges);
    ASSERT_FALSE(edges.GetSize() == 0);
    GkEdge* edge = edges[0];
    GkBSplineCurve* curve = static_cast<GkBSplineCurve*>(edge->GetCurve());
    ASSERT_EQ(1000, curve->ReparametrizeWithArcLength());
    edge->SetInterval(curve->GetNaturalInterval());
    GkVector3d from, to;
    ASSERT_EQ(1000, curve->EvaluatePoint(0.0, from));
    ASSERT_EQ(1000, curve->EvaluatePoint(0.2, to));
    ASSERT_LT((from - GkVector3d(0, 0, 0.2)).Length() + (to - GkVector3d(0.2, 0, 0.2)).Length(), 1e-12);

    GkVector3d const axis = (1.0 / std::sqrt(3.0)) * GkVector3d(1, 1, -1);
    GkVector3d const x = (1.0 / std::sqrt(2.0)) * GkVector3d(1, -1, 0);
    GkVector3d const y = axis * x;
    GkCylinder* cylinder =
        new (ctx) GkCylinder(GkVector3d(0.1, 0.05, 0.2) - axis, x, y, 0.02, 0.0, 360.0, 2.0, 0, 0, 0);
    // The premise: opposing next to the edge's middle, agreeing at its end.
    auto normalNear = [&](GkVector3d const& p) {
        GkSolutionArray feet;
        EXPECT_EQ(1000, cylinder->GlobalPointSolve(cylinder->GetNaturalUVDomain(), 3, p, 1e-6, nullptr, 0, feet));
        GkVector3d n(0, 0, 0);
        if (feet.GetSize())
            cylinder->EvaluateNormal(GkVector2d(feet[0].m_sStart[0], feet[0].m_sStart[1]), 0, 0, n);
        return n;
    };
    ASSERT_LT(normalNear(GkVector3d(0.1, 0, 0.2)).z, 0.0);
    ASSERT_GT(normalNear(GkVector3d(0.2, 0, 0.2)).z, 0.0);

    GkFaceuse* upward = top->GetUpwardFaceuse();
    ASSERT_EQ(1000, box->ReplaceSurface(top, cylinder, 0, nullptr, 1, 0, 0));
    EXPECT_NE(upward, top->GetUpwardFaceuse());
    delete box;
}

} // namespace
