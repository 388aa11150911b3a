// Connectivity walks over a B-rep and the B-reps of an assembly tree.

#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkAssembly.h"
#include "GkAssemblyInstance.h"
#include "GkAxis2Placement.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkShell.h"
#include "GkVertex.h"
#include "GkTopologyTraverser.h"
#include "GkEdgeuse.h"
#include "GkLoopuse.h"
#include "GkPrimitiveCreation.h"
#include "../../../Modelcore/src/GkTopologyTraverserInternal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace gktest;

// Googletest builds a new fixture object for each TEST_F, so the tests of this class share no
// context and no marks. The context outlives the test body, and a B-rep made with new (ctx) has to
// be deleted in that body, or held by a unique_ptr there.
class Traverse : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
};

// A walk that called itself once per edge would nest 100000 calls deep here, so the chain's length
// is the point of the test. The shorter chain in the next test covers the start in the middle.
TEST_F(Traverse, LongWireChainIsWalkedInOrderWithoutDeepRecursion)
{
    GkBrep* brep = new (ctx) GkBrep;
    std::vector<GkEdge*> edges;
    // 1000 is the status these tests take as success. The assertion comes first because edges[0]
    // is read right after it.
    ASSERT_EQ(1000, MakeWireChain(*brep, 100000, &edges));
    GkTopologyTraverser walker;
    // The collectors skip what the current mark already covers, so a new mark has to be opened
    // before a walk that is meant to find everything.
    brep->NewMark2();
    GkTA<GkEdge*> found(ctx);
    ASSERT_EQ(1000, walker.CollectWireEdges(edges[0], found));
    ASSERT_EQ(edges.size(), found.GetSize());
    // Samples the order instead of comparing 100000 pairs: the indices 0, 9973, 19946 and so on up
    // to 99730 make eleven checks.
    for (size_t i = 0; i < edges.size(); i += 9973)
        EXPECT_EQ(edges[i], found[i]);
    delete brep;
}

// From the middle edge the walk has to spread to both ends. The start's place is checked and the
// order of the two neighbours is left open.
TEST_F(Traverse, MiddleOfAThreeEdgeChainCollectsAllStartFirst)
{
    GkBrep* brep = new (ctx) GkBrep;
    std::vector<GkEdge*> edges;
    ASSERT_EQ(1000, MakeWireChain(*brep, 3, &edges));
    GkTopologyTraverser walker;
    brep->NewMark2();
    GkTA<GkEdge*> found(ctx);
    ASSERT_EQ(1000, walker.CollectWireEdges(edges[1], found));
    ASSERT_EQ(3u, found.GetSize());
    EXPECT_EQ(edges[1], found[0]);
    // A second walk in the same mark finds nothing new.
    ASSERT_EQ(1000, walker.CollectWireEdges(edges[2], found));
    // The array held three edges before this call, so zero also shows that a walk replaces the
    // array's content and does not append to it.
    EXPECT_EQ(0u, found.GetSize());
    delete brep;
}

TEST_F(Traverse, FacesOfABoxAreOneSetAndCloseAVolume)
{
    TopoImageSpec spec = UnitBoxSpec(ctx);
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    GkTA<GkFace*> faces(ctx);
    brep->GetFaces(faces);
    ASSERT_EQ(6u, faces.GetSize());
    GkTopologyTraverser walker;
    brep->NewMark2();
    GkTA<GkFace*> set(ctx);
    // Starting at index 2 and not at 0 tells "start first" apart from "in the order of GetFaces".
    ASSERT_EQ(1000, walker.CollectFaces(faces[2], set));
    EXPECT_EQ(6u, set.GetSize());
    EXPECT_EQ(faces[2], set[0]);
    // No new mark was opened, and the first walk has already marked faces[0]. The call still
    // succeeds, with an empty set.
    ASSERT_EQ(1000, walker.CollectFaces(faces[0], set));
    EXPECT_EQ(0u, set.GetSize());

    // -1 is neither of the two answers checked in this file, 0 and 1, so an output left untouched
    // fails the comparison.
    int closed = -1;
    ASSERT_EQ(1000, walker.ClosureTraversal(faces[0]->GetUpwardFaceuse(), closed));
    EXPECT_EQ(1, closed);
    // On a closed volume the walker keeps the faceuse it started from. For the open lamina further
    // down the same getter is expected to give null.
    EXPECT_EQ(faces[0]->GetUpwardFaceuse(), walker.GetClosureStart());
    delete brep;
}

// The walk's order as a plain depth-first search gives it: the last face
// pushed comes first, and a face already waiting is not pushed again.
std::vector<GkFace*> DepthFirstFaces(GkContext const& ctx, GkFace* start)
{
    // Here stack holds the faces still waiting and begins with start, while order begins empty and
    // receives a face when it is popped. A waiting face is not yet in seen, which is why the push
    // below has to search both lists.
    std::vector<GkFace*> order, stack{start};
    // Faces and edges share one list through their common base, so a single search serves both.
    // The list replaces the kernel's marks, and calling this function therefore leaves a walker's
    // marks as they were.
    std::vector<GkTopology*> seen;
    auto isSeen = [&seen](GkTopology* t) { return std::find(seen.begin(), seen.end(), t) != seen.end(); };
    GkTA<GkEdge*> edges(ctx);
    GkTA<GkFace*> around(ctx);
    // Taking from the back gives depth first: if a face pushes A, B and C, then C is visited next,
    // and whatever C pushes comes before B.
    while (!stack.empty()) {
        GkFace* face = stack.back();
        stack.pop_back();
        order.push_back(face);
        // The face is entered before its edges are looked at, because GetFaces on one of its own
        // edges returns this face as well and it must not be pushed again.
        seen.push_back(face);
        edges.ReSet();
        face->GetEdges(edges);
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            // An edge seen before has already had its faces pushed or found in the lists, so
            // skipping it loses no face.
            if (isSeen(edges[i]))
                continue;
            seen.push_back(edges[i]);
            around.ReSet();
            edges[i]->GetFaces(around);
            for (unsigned long k = 0; k < around.GetSize(); ++k)
                if (!isSeen(around[k]) && std::find(stack.begin(), stack.end(), around[k]) == stack.end())
                    stack.push_back(around[k]);
        }
    }
    return order;
}

TEST_F(Traverse, LargeShellIsCollectedInDepthFirstOrder)
{
    // The block's top face meets every stud: far more faces wait at once
    // than a short stack holds; with 8 x 8 studs enough to make the set of
    // waiting faces grow, and to take many out of it again. k = 0 stands for
    // a box with a round hole: a face of two loops, and the hole's side.
    struct Case {
        int k;
        // The counts fit 6 + 5 k^2: six faces for the block and five for each stud, so 4 x 4 studs
        // give 86 and 8 x 8 give 326. The box with the hole has its six faces and the round side,
        // 7.
        unsigned long faces;
    } const cases[] = {{4, 86}, {8, 326}, {0, 7}};
    for (Case const& c : cases) {
        // A failing ASSERT returns from the test at once, and the unique_ptr still deletes the
        // block then.
        std::unique_ptr<GkBrep> block(c.k ? stud_block(ctx, c.k) : box_minus_cylinder(ctx, 0.5));
        GkTA<GkFace*> faces(ctx);
        block->GetFaces(faces);
        ASSERT_EQ(c.faces, faces.GetSize());
        GkTopologyTraverser walker;
        // The seeds are the first face, one near the start and the last, for the 86-face block 0,
        // 5 and 85. The smallest case has 7 faces, so index 5 is valid there too.
        for (unsigned long seed : {0ul, 5ul, c.faces - 1}) {
            std::vector<GkFace*> const expected = DepthFirstFaces(ctx, faces[seed]);
            // Needed for each seed: under the mark of the previous seed the next walk would
            // collect nothing.
            block->NewMark2();
            GkTA<GkFace*> set(ctx);
            ASSERT_EQ(1000, walker.CollectFaces(faces[seed], set));
            // The count must not depend on the seed, since the faces of the block form one
            // connected set.
            ASSERT_EQ(c.faces, set.GetSize()) << c.k << " " << seed;
            ASSERT_EQ(expected.size(), set.GetSize()) << c.k << " " << seed;
            for (unsigned long i = 0; i < set.GetSize(); ++i)
                ASSERT_EQ(expected[i], set[i]) << "k " << c.k << " seed " << seed << " at " << i;
        }
    }
}

// How many faces DepthFirstFaces' walk collects before every target is
// marked, a face being marked as it is put on the stack.
unsigned long FacesBeforeMarked(GkContext const& ctx, GkFace* start, std::vector<GkFace*> const& targets)
{
    // The same walk as DepthFirstFaces, with the stop test added and a count in place of the
    // order. The two have to be kept in step, because the flood test relies on both describing one
    // order.
    std::vector<GkFace*> stack{start};
    std::vector<GkTopology*> seen;
    auto isSeen = [&seen](GkTopology* t) { return std::find(seen.begin(), seen.end(), t) != seen.end(); };
    // A target counts as marked when it has been popped or is still waiting. With no targets the
    // loop finds nothing to object to and the answer is true, so the walk stops at zero faces.
    auto allMarked = [&]() {
        for (GkFace* t : targets)
            if (!isSeen(t) && std::find(stack.begin(), stack.end(), t) == stack.end())
                return false;
        return true;
    };
    unsigned long collected = 0;
    GkTA<GkEdge*> edges(ctx);
    GkTA<GkFace*> around(ctx);
    // The stop is tested between faces and not between edges, so the face whose edge reveals the
    // last target is expanded completely and counted. If the seed is the single target, it is on
    // the stack from the beginning and the result is 0.
    while (!stack.empty() && !allMarked()) {
        GkFace* face = stack.back();
        stack.pop_back();
        ++collected;
        seen.push_back(face);
        edges.ReSet();
        face->GetEdges(edges);
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            if (isSeen(edges[i]))
                continue;
            seen.push_back(edges[i]);
            around.ReSet();
            edges[i]->GetFaces(around);
            for (unsigned long k = 0; k < around.GetSize(); ++k)
                if (!isSeen(around[k]) && std::find(stack.begin(), stack.end(), around[k]) == stack.end())
                    stack.push_back(around[k]);
        }
    }
    return collected;
}

// The marks of every face, edge and vertex of a B-rep, as true or false.
std::vector<bool> MarksOf(GkBrep& brep)
{
    // The marks go in as faces, then edges, then vertices. Two results can be compared entry by
    // entry as long as the B-rep's topology does not change between the calls.
    std::vector<bool> marks;
    GkTA<GkFace*> faces(*brep.GetContext());
    GkTA<GkEdge*> edges(*brep.GetContext());
    GkTA<GkVertex*> vertices(*brep.GetContext());
    brep.GetFaces(faces);
    brep.GetEdges(edges);
    brep.GetVertices(vertices);
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        marks.push_back(faces[i]->IsMarked2() != 0);
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        marks.push_back(edges[i]->IsMarked2() != 0);
    // Vertices are part of the snapshot, so a walk that marks a vertex differently from its
    // reference is noticed as well.
    for (unsigned long i = 0; i < vertices.GetSize(); ++i)
        marks.push_back(vertices[i]->IsMarked2() != 0);
    return marks;
}

TEST_F(Traverse, FloodStoppedAtItsTargetsAndGoneOnIsTheWholeWalk)
{
    // Targets beside the seed, far from it, the seed alone, none, and one
    // the walk never reaches (a face of another B-rep, or one whose edges
    // are all marked before the walk): the walk stops at the first face
    // after which every target is marked, and gone on from there collects
    // what CollectFaces collects, in its order, leaving its marks. Stopped,
    // it tells, without a mark set, the faces it would still mark.
    struct Case {
        // Studs along one side of the block.
        int k;
        // The seed and the targets are indices into the order of GetFaces, so they have to stay
        // below 6 + 5 k^2.
        unsigned long seed;
        std::vector<unsigned long> targets;
        // Adds a face of the second block to the targets, which no walk over this block can meet.
        bool foreign;
        // Index of a face whose edges are marked before the walk, or -1 for none.
        long walledOff;
    } const cases[] = {{4, 0, {1, 2}, false, -1},         {4, 5, {85, 40}, false, -1}, {4, 5, {5}, false, -1},
                       {4, 85, {}, false, -1},            {8, 0, {325, 1, 200}, false, -1},
                       {8, 0, {325, 1, 200}, false, 7},   {8, 100, {3}, true, -1},
                       {8, 100, {3, 200}, false, 200}};
    // Built once and left out of the loop's walks. Its 2 x 2 studs are enough, since its first
    // face is the one used.
    std::unique_ptr<GkBrep> other(stud_block(ctx, 2));
    GkTA<GkFace*> otherFaces(ctx);
    other->GetFaces(otherFaces);
    for (Case const& c : cases) {
        std::unique_ptr<GkBrep> block(stud_block(ctx, c.k));
        GkTA<GkFace*> faces(ctx);
        block->GetFaces(faces);
        std::vector<GkFace*> targets;
        for (unsigned long t : c.targets)
            targets.push_back(faces[t]);
        if (c.foreign)
            targets.push_back(otherFaces[0]);
        // The walk does not cross a marked edge, so marking the edges around one face keeps the
        // walk out of it. The new mark opened before each run drops these marks, so the wall has
        // to be set up again each time.
        auto wallOff = [&]() {
            if (c.walledOff < 0)
                return;
            GkTA<GkEdge*> edges(ctx);
            faces[c.walledOff]->GetEdges(edges);
            for (unsigned long i = 0; i < edges.GetSize(); ++i)
                edges[i]->Mark2();
        };
        // Tells whether the wall leaves the targets within reach. Wall 7 is not among {325, 1,
        // 200}, so that case is reachable; wall 200 is among {3, 200}, so that one is not.
        bool const reachable = c.walledOff < 0 || (unsigned long)c.walledOff == c.seed ||
                               std::find(c.targets.begin(), c.targets.end(), (unsigned long)c.walledOff) ==
                                   c.targets.end();

        // The uninterrupted walk goes first and supplies the reference: the faces in order and the
        // marks they leave.
        block->NewMark2();
        wallOff();
        GkTA<GkFace*> whole(ctx);
        GkTopologyTraverser walker;
        ASSERT_EQ(1000, walker.CollectFaces(faces[c.seed], whole));
        std::vector<bool> const wholeMarks = MarksOf(*block);

        // The second run must begin from exactly the state the first one had, a new mark with the
        // same wall.
        block->NewMark2();
        wallOff();
        GkTA<GkFace*> part(ctx);
        // The flood writes into part as it goes, so the array's size after a stop is the number of
        // faces collected so far.
        GkFaceFlood flood(faces[c.seed], part);
        flood.WalkUntilMarked(targets.data(), targets.size());
        unsigned long const stopped = part.GetSize();
        ASSERT_LE(stopped, whole.GetSize());
        // What has been collected at the stop has to be a prefix of the whole walk, not merely a
        // subset of it.
        for (unsigned long i = 0; i < stopped; ++i)
            ASSERT_EQ(whole[i], part[i]) << c.k << " " << c.seed << " at " << i;
        // Over an empty target list all_of gives true, which agrees with the expected value for
        // the case without targets.
        bool const allMarked =
            std::all_of(targets.begin(), targets.end(), [](GkFace* f) { return f->IsMarked2() != 0; });
        EXPECT_EQ(!c.foreign && reachable, allMarked) << c.k << " " << c.seed;
        // The walk runs to its end only when some target cannot be marked. Otherwise faces are
        // still waiting, even in the case where the seed is its own target and nothing has been
        // collected.
        EXPECT_EQ(c.foreign || !reachable, flood.Done()) << c.k << " " << c.seed;
        // Taken before the queries below and compared after them, so a Reaches call that leaves a
        // mark behind is caught.
        std::vector<bool> const stoppedMarks = MarksOf(*block);
        for (unsigned long f = 0; f < faces.GetSize(); ++f) {
            bool const inWhole = std::find(whole.GetDataArray(), whole.GetDataArray() + whole.GetSize(), faces[f]) !=
                                 whole.GetDataArray() + whole.GetSize();
            // Reaches has to say yes both for the faces already collected and for those still to
            // come, and no for a face behind the wall.
            ASSERT_EQ(inWhole, flood.Reaches(faces[f])) << c.k << " " << c.seed << " face " << f;
        }
        EXPECT_FALSE(flood.Reaches(otherFaces[0]));
        EXPECT_TRUE(stoppedMarks == MarksOf(*block)) << c.k << " " << c.seed;
        // FacesBeforeMarked keeps its own lists and knows nothing of edges marked beforehand, so
        // its count cannot be compared in the walled cases.
        if (!c.foreign && c.walledOff < 0)
            EXPECT_EQ(FacesBeforeMarked(ctx, faces[c.seed], targets), stopped) << c.k << " " << c.seed;
        // Goes on with the same flood and the same array. The faces collected before the stop stay
        // in place and the rest follow them.
        flood.Walk();
        ASSERT_EQ(whole.GetSize(), part.GetSize()) << c.k << " " << c.seed;
        for (unsigned long i = 0; i < whole.GetSize(); ++i)
            ASSERT_EQ(whole[i], part[i]) << c.k << " " << c.seed << " at " << i;
        EXPECT_TRUE(wholeMarks == MarksOf(*block)) << c.k << " " << c.seed;
    }
}

// The counterpart of the box test: a single square has open edges all round, so the walk succeeds,
// reports 0 and keeps no start.
TEST_F(Traverse, LaminaFaceClosesNothing)
{
    TopoImageSpec spec = LaminaSquareSpec(ctx);
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    GkTA<GkFace*> faces(ctx);
    brep->GetFaces(faces);
    GkTopologyTraverser walker;
    int closed = -1;
    ASSERT_EQ(1000, walker.ClosureTraversal(faces[0]->GetUpwardFaceuse(), closed));
    EXPECT_EQ(0, closed);
    EXPECT_EQ(nullptr, walker.GetClosureStart());
    delete brep;
}

// The top of a prism over a 12-gon, with no side face, or one side face
// taken away so that the top's edge on it is open: whichever edgeuse of the
// top the question starts from, the answer is whether an open edge is
// there, as from the top's first edgeuse.
TEST_F(Traverse, OpenEdgeOfALongLoopIsFoundFromAnyEdgeuse)
{
    // Thirteen prisms are built, one left whole for removed = -1 and one for each missing side
    // face.
    int const n = 12;
    for (int removed = -1; removed < n; ++removed) {
        SCOPED_TRACE(removed);
        std::unique_ptr<GkBrep> brep(new (ctx) GkBrep);
        brep->SetTolerance(1e-7);
        GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
        GkTA<GkCurve*> curves(ctx);
        for (int i = 0; i < n; ++i) {
            // Neighbouring corners are 30 degrees apart. The last line ends at the angle 2 pi,
            // where sine and cosine differ from those at 0 by rounding, far below the tolerance of
            // 1e-7, so the profile closes.
            double const a = 2.0 * 3.14159265358979323846 * i / n, b = 2.0 * 3.14159265358979323846 * (i + 1) / n;
            curves.Add(Line(ctx, GkVector3d(std::cos(a), std::sin(a), 0), GkVector3d(std::cos(b), std::sin(b), 0)));
        }
        ASSERT_EQ(1000, builder.CreateLinearSweep(curves, GkVector3d(0, 0, 1), 1.0, 1, 1));
        GkTA<GkFace*> faces(ctx);
        brep->GetFaces(faces);
        // Twelve side faces and the two 12-gons at the ends, 14 in all.
        ASSERT_EQ(unsigned(n + 2), faces.GetSize());
        GkFace* top = nullptr;
        GkTA<GkFace*> sides(ctx);
        for (unsigned long f = 0; f < faces.GetSize(); ++f) {
            GkTA<GkEdge*> edges(ctx);
            faces[f]->GetEdges(edges);
            // A side face is told by its four edges. The end faces have twelve, so this works for
            // n other than 4; the first end face met is taken as top.
            if (edges.GetSize() == 4)
                sides.Add(faces[f]);
            else if (!top)
                top = faces[f];
        }
        ASSERT_EQ(unsigned(n), sides.GetSize());
        ASSERT_NE(nullptr, top);
        if (removed >= 0) {
            GkTA<GkFace*> gone(ctx);
            gone.Add(sides[removed]);
            // The object receives the edit flag and the value 1 and lives until the block ends, so
            // RemoveFaces runs within its lifetime.
            GkTemporaryChangeValue<int> editing(brep->EditInProgressFlag(), 1);
            ASSERT_EQ(1000, brep->RemoveFaces(gone));
        }
        // Both sides of the face are asked, since each has its own loopuse and edgeuses.
        for (GkFaceuse* fu : {top->GetUpwardFaceuse(), top->GetUpwardFaceuse()->GetOtherFaceuse()}) {
            ASSERT_NE(nullptr, fu);
            GkLoopuse* loop = static_cast<GkLoopuse*>(fu->GetList());
            ASSERT_NE(nullptr, loop);
            // With no edgeuse given, the answer serves as the reference for the twelve starts
            // below.
            int const whole = GkTopologyTraverser::HasLaminaEdge(fu, nullptr);
            EXPECT_EQ(removed >= 0 ? 1 : 0, whole);
            GkEdgeuse* use = loop->GetFirstEdgeuse();
            for (int k = 0; k < n; ++k, use = use->GetCCWEdgeuse()) {
                ASSERT_NE(nullptr, use);
                EXPECT_EQ(whole, GkTopologyTraverser::HasLaminaEdge(fu, use)) << k;
            }
            // After n steps the walk is back at its first edgeuse, which shows that the loop has
            // exactly n of them and that each was tried.
            EXPECT_EQ(loop->GetFirstEdgeuse(), use);
        }
    }
}

// ---- assemblies ----------------------------------------------------------------

TEST(Assembly, NestedTreeListsEachBrepOnceBreadthFirst)
{
    GkContext ctx{1000, 200, 200, 200};
    char nameA[] = "A", nameB[] = "B", i1[] = "i1", i2[] = "i2";
    GkAssembly* A = new (ctx) GkAssembly(nameA);
    GkAssembly* B = new (ctx) GkAssembly(nameB);
    GkBrep* b1 = new (ctx) GkBrep;
    GkBrep* b2 = new (ctx) GkBrep;
    GkAxis2Placement at;
    // Both instances place the same assembly B, so b2 can be reached along two paths and must
    // still be listed once.
    GkAssemblyInstance* first = new (ctx) GkAssemblyInstance(i1, B, at, 1.0);
    GkAssemblyInstance* second = new (ctx) GkAssemblyInstance(i2, B, at, -2.0);
    // The sign of the factor -2 ends up on z alone, while x and y take its magnitude, and the
    // mirrored flag stays 0.
    EXPECT_EQ(GkVector3d(2, 2, -2), second->GetScale());
    EXPECT_EQ(0, second->GetMirrored());
    ASSERT_EQ(1000, A->PostInsert(b1));
    ASSERT_EQ(1000, A->PostInsert(first));
    ASSERT_EQ(1000, A->PostInsert(second));
    ASSERT_EQ(1000, B->PostInsert(b2));
    GkTA<GkBrep*> breps(ctx);
    ASSERT_EQ(1000, A->GetBreps(breps));
    ASSERT_EQ(2u, breps.GetSize());
    // b1 lies directly in A and b2 one level deeper, so b1 has to come first.
    EXPECT_EQ(b1, breps[0]);
    EXPECT_EQ(b2, breps[1]);

    // Deleting an instance takes it off its assembly's users only.
    GkTA<GkAssemblyInstance*> users(ctx);
    B->GetAssemblyInstances(users);
    EXPECT_EQ(2u, users.GetSize());
    {
        // The capture lives in its own block, so that it covers the deletion and nothing after it.
        ReportCapture capture;
        delete first;
        EXPECT_EQ(0, capture.Count(1001)) << capture.Text();
    }
    B->GetAssemblyInstances(users);
    ASSERT_EQ(1u, users.GetSize());
    EXPECT_EQ(second, users[0]);

    // An instance that places nothing stops the walk.
    second->SetAssembly(nullptr);
    {
        ReportCapture capture;
        EXPECT_EQ(1001, A->GetBreps(breps));
        EXPECT_EQ(1, capture.Count(1001));
    }
    // Put back so that deleting B below is what clears the instance's assembly, and not the call
    // above.
    second->SetAssembly(B);

    // An assembly deleted before its instances leaves them placing nothing.
    A->Remove(b1);
    // The B-reps are taken out of their assemblies first, because they are deleted separately at
    // the end.
    B->Remove(b2);
    delete B;
    EXPECT_EQ(nullptr, second->GetAssembly());
    delete second;
    delete A;
    delete b1;
    delete b2;
}

// A null name has to read back as null and not as an empty string, for an assembly and for an
// instance.
TEST(Assembly, NullNamesMeanNoName)
{
    GkContext ctx{1000, 200, 200, 200};
    GkAssembly* A = new (ctx) GkAssembly(nullptr);
    EXPECT_EQ(nullptr, A->GetName());
    GkAssemblyInstance* i = new (ctx) GkAssemblyInstance(nullptr, A, GkAxis2Placement(), 3.0);
    EXPECT_EQ(nullptr, i->GetName());
    EXPECT_EQ(GkVector3d(3, 3, 3), i->GetScale());
    delete i;
    delete A;
}

} // namespace

namespace {

TEST_F(Traverse, ShellAroundAVertexOfALaminaSquareHoldsBothSides)
{
    TopoImageSpec spec = LaminaSquareSpec(ctx);
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    GkTA<GkShell*> shells(ctx);
    brep->GetShells(shells);
    GkShell* shell = nullptr;
    // Picks out a shell that has faceuses, passing over any that is empty or cannot list them.
    for (unsigned long i = 0; i < shells.GetSize(); ++i) {
        GkTA<GkFaceuse*> fus(ctx);
        if (shells[i]->GetFaceuses(fus) == 1000 && fus.GetSize())
            shell = shells[i];
    }
    ASSERT_NE(nullptr, shell);
    GkTA<GkFace*> faces(ctx);
    brep->GetFaces(faces);
    GkTA<GkVertex*> vertices(ctx);
    faces[0]->GetVertices(vertices);
    GkTopologyTraverser walker;
    GkTA<GkEdgeuse*> edgeuses(ctx);
    GkTA<GkFaceuse*> faceuses(ctx);
    ASSERT_EQ(1000, walker.ShellTraversal(vertices[0], shell, &edgeuses, &faceuses));
    // Four edges used from both sides give 8 edgeuses, and the one face has 2 faceuses. Starting
    // from a single corner has to bring in the whole shell.
    EXPECT_EQ(8u, edgeuses.GetSize());
    EXPECT_EQ(2u, faceuses.GetSize());

    // A wire vertex elsewhere has no use in that shell.
    GkBrep* wire = new (ctx) GkBrep;
    std::vector<GkEdge*> chain;
    ASSERT_EQ(1000, MakeWireChain(*wire, 1, &chain));
    // The arrays still hold the 8 and 2 entries of the first call. A vertex without a use in the
    // shell is not an error: the call succeeds and empties them.
    ASSERT_EQ(1000, walker.ShellTraversal(chain[0]->GetVertex(), shell, &edgeuses, &faceuses));
    EXPECT_EQ(0u, edgeuses.GetSize());
    EXPECT_EQ(0u, faceuses.GetSize());
    delete wire;
    delete brep;
}

} // namespace

namespace {

TEST(Assembly, DumpNamesEachComponentKind)
{
    GkContext ctx{1000, 200, 200, 200};
    char name[] = "top";
    GkAssembly* A = new (ctx) GkAssembly(name);
    GkAssembly* B = new (ctx) GkAssembly(nullptr);
    GkBrep* b = new (ctx) GkBrep;
    GkAssemblyInstance* unnamed = new (ctx) GkAssemblyInstance(nullptr, B, GkAxis2Placement(), 1.0);
    ASSERT_EQ(1000, A->PostInsert(b));
    ASSERT_EQ(1000, A->PostInsert(unnamed));
    std::string text;
    {
        ReportCapture capture;
        A->Dump();
        text = capture.Text();
    }
    // Position 0 means that the text begins with this line, not just that it contains it.
    EXPECT_EQ(0u, text.find("GkAssembly name = top\n"));
    size_t const brep = text.find("    Brep\n");
    size_t const unknown = text.find("UNKNOWN Object in Assembly\n");
    ASSERT_NE(std::string::npos, brep);
    ASSERT_NE(std::string::npos, unknown);
    // The lines follow the order of insertion, the B-rep first and then the instance.
    EXPECT_LT(brep, unknown);
    // For a null name the text after "name = " stays empty.
    EXPECT_NE(std::string::npos, text.find("\n\nGkAssemblyInstance name = \nTransformation -\n"));
    delete unnamed;
    A->Remove(b);
    delete b;
    delete B;
    delete A;
}

TEST_F(Traverse, ConnectedFaceusesMoveIntoTheTargetShellInOrder)
{
    TopoImageSpec spec = UnitBoxSpec(ctx);
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    GkTA<GkFace*> faces(ctx);
    brep->GetFaces(faces);
    GkFaceuse* start = faces[0]->GetUpwardFaceuse();
    GkShell* from = start->GetShell();
    ASSERT_NE(nullptr, from);
    // Allocated with the B-rep, not with the context as the other objects here are.
    GkShell* target = new (brep) GkShell;
    GkTopologyTraverser walker;
    GkTA<GkFaceuse*> moved(ctx);
    ASSERT_EQ(1000, walker.FaceuseShellReplacement(start, target, moved));
    ASSERT_EQ(6u, moved.GetSize());
    EXPECT_EQ(start, moved[0]);
    GkTA<GkFaceuse*> held(ctx);
    ASSERT_EQ(1000, target->GetFaceuses(held));
    ASSERT_EQ(6u, held.GetSize());
    // The order reported by the move and the order in which the new shell lists its faceuses have
    // to be the same.
    for (unsigned long i = 0; i < 6; ++i)
        EXPECT_EQ(moved[i], held[i]);
    GkTA<GkFaceuse*> left(ctx);
    from->GetFaceuses(left);
    EXPECT_EQ(0u, left.GetSize());
    // Back where they were, so the B-rep is whole when it is deleted.
    GkTA<GkFaceuse*> back(ctx);
    // By now start lies in target, so the same call takes the six faceuses the other way and
    // leaves target empty before it is deleted.
    ASSERT_EQ(1000, walker.FaceuseShellReplacement(start, from, back));
    delete target;
    delete brep;
}

} // namespace
