/*
 * Tests a store of vertices, edges, loops and faces that refer to each other by index, and the
 * shells and B-reps built over it. The fixture fills the store with a unit cube, lower items
 * before the ones that name them, so the index numbers in the tests follow from the order of those
 * additions. Copies of a store share one reference-counted body until one takes its own, and
 * transforming a B-rep depends on that. QxSpxTopology answers queries about which face uses which
 * edge or vertex without being part of the store. Later tests build small stores of their own for
 * trimming, flipping, attributes, refused input and calls on a handle without a body. Calls return
 * 1000 on success, and the tests compare other statuses by number.
 */
#include "QxSpxCollection.h"
#include "QxTopology.h"
#include "support/NeutralTestSupport.h"
#include "support/TopologyTestSupport.h"

#include "Modelcore/support/GkSlotIndex.h"
#include "Modelcore/support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using neutral_test::ExpectPoint;
using neutral_test::P;

namespace {

using topology_support::AddPolygonFace;
using topology_support::NewFinitePlane;
using topology_support::NewInfinitePlane;

// Used as the rotation part of a Matrix4, so that the transforms in these tests are pure shifts
// and the expected points can be read off directly.
double const kIdentity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

// Uses EXPECT rather than ASSERT because a gtest ASSERT returns without a value and so compiles
// only in functions returning void. The same holds for the other helpers here that return
// something.
QxStdVector<std::uint32_t> Loops(std::initializer_list<std::uint32_t> indices)
{
    QxStdVector<std::uint32_t> v;
    for (std::uint32_t i : indices) {
        v.push_back(i);
        EXPECT_EQ(1000, QxFOIsOkay(v));
    }
    return v;
}

// Copies the set in its iteration order, so comparing with a literal vector also requires that the
// set runs in ascending order.
std::vector<unsigned int> Elements(QxStdSet<unsigned int> const& set)
{
    return std::vector<unsigned int>(set.begin(), set.end());
}

// The unit cube, its six faces counter-clockwise seen from outside; face k
// lies on the infinite plane of its outward normal, so every face is bound
// by its loop while it is added.
class CubeStore : public ::testing::Test {
protected:
    // A fatal failure in here makes gtest skip the test body, so the tests may take the indices of
    // the cube for granted.
    void SetUp() override
    {
        // The bits of k are the coordinates: bit 0 is x, bit 1 is y, bit 2 is z. Vertex 5 is
        // binary 101 and lies at (1, 0, 1); vertex 6 is 110 and lies at (0, 1, 1). The face table
        // and the expected sets below depend on this numbering.
        for (int k = 0; k < 8; ++k) {
            // Starts at a value no vertex of the cube gets, so an AddVertex that leaves the index
            // unwritten fails the comparison below.
            std::uint32_t index = 99;
            ASSERT_EQ(1000, store.AddVertex(P(k & 1, (k >> 1) & 1, (k >> 2) & 1), index));
            ASSERT_EQ(std::uint32_t(k), index);
        }
        // The corners must run counter-clockwise about the normal. Face 0 goes 0, 2, 3, 1, which
        // is (0,0), (0,1), (1,1), (1,0) in x and y, counter-clockwise seen from below. Two
        // neighbours then run along their common side in opposite directions, which the edge usage
        // test relies on.
        struct Side {
            std::vector<std::uint32_t> corners;
            point origin, normal;
        } sides[6] = {
            {{0, 2, 3, 1}, P(0, 0, 0), P(0, 0, -1)}, {{4, 5, 7, 6}, P(0, 0, 1), P(0, 0, 1)},
            {{0, 1, 5, 4}, P(0, 0, 0), P(0, -1, 0)}, {{2, 6, 7, 3}, P(0, 1, 0), P(0, 1, 0)},
            {{0, 4, 6, 2}, P(0, 0, 0), P(-1, 0, 0)}, {{1, 3, 7, 5}, P(1, 0, 0), P(1, 0, 0)},
        };
        // The order of the faces fixes the edge numbers. Face 0 makes edges 0 to 3 as 0-2, 2-3,
        // 3-1 and 1-0, face 1 makes 4 to 7, face 2 adds 8 and 9, face 3 adds 10 and 11, and faces
        // 4 and 5 find all their sides already there.
        for (Side const& s : sides)
            AddPolygonFace(store, s.corners, NewInfinitePlane(s.origin, s.normal));
    }

    QxSpxSolidComponents store;
};

TEST_F(CubeStore, CountsAreEightTwelveSixSix)
{
    // Six squares have 24 sides, and each side is shared by two faces, so 12 edges remain. A store
    // that failed to find an existing side in the reverse direction would end up with 24.
    EXPECT_EQ(8u, store.GetNumberVertices());
    EXPECT_EQ(12u, store.GetNumberEdges());
    EXPECT_EQ(6u, store.GetNumberLoops());
    EXPECT_EQ(6u, store.GetNumberFaces());
    ExpectPoint(P(1, 1, 1), store.GetVertex(7));
}

TEST_F(CubeStore, EveryEdgeIsUsedByTwoFacesWithOppositeSenses)
{
    // The topology is made after the faces have been added, and it reads the store it is given.
    QxSpxTopology topology(store);
    for (unsigned int edge = 0; edge < store.GetNumberEdges(); ++edge) {
        unsigned int faces = 0, forwardSum = 0, reverseSum = 0;
        for (unsigned int face = 0; face < store.GetNumberFaces(); ++face) {
            // Set to 9 beforehand so that a query that writes nothing is noticed: the sums would
            // then be far from one.
            unsigned int forward = 9, reverse = 9;
            ASSERT_EQ(1000, topology.GetFaceEdgeUsage(face, edge, forward, reverse));
            // Counts a face once however often it uses the edge, while the two sums below count
            // the single uses. Edge 3, made as 1-0 by face 0, is run as 0-1 by face 2, which gives
            // two faces, one forward use and one reverse use.
            faces += (forward + reverse) != 0;
            forwardSum += forward;
            reverseSum += reverse;
        }
        EXPECT_EQ(2u, faces) << "edge " << edge;
        EXPECT_EQ(1u, forwardSum) << "edge " << edge;
        EXPECT_EQ(1u, reverseSum) << "edge " << edge;
    }
}

TEST(TopologyUsage, LargeFacesAnswerLikeSmallOnes)
{
    // A 24-gon whose first side is used a second time, against its sense,
    // by a small triangle: usage asked for both faces in turn, twice.
    QxSpxSolidComponents store;
    // Vertices 0 to 23 are the ring and 24 is the apex. The ring makes edges 0 to 23, edge k
    // starting at vertex k. The triangle 1, 0, 24 reuses edge 0 backwards and adds edges 24 and
    // 25, so the store has 26 edges.
    std::vector<std::uint32_t> ring;
    for (int k = 0; k < 24; ++k) {
        std::uint32_t v = 0;
        double const a = 2.0 * 3.14159265358979323846 * k / 24;
        ASSERT_EQ(1000, store.AddVertex(P(std::cos(a), std::sin(a), 0), v));
        ring.push_back(v);
    }
    std::uint32_t apex = 0;
    ASSERT_EQ(1000, store.AddVertex(P(2, 1, 0), apex));
    std::uint32_t const large = topology_support::AddPolygonFace(store, ring, topology_support::NewFinitePlane());
    std::uint32_t const small =
        topology_support::AddPolygonFace(store, {ring[1], ring[0], apex}, topology_support::NewFinitePlane());
    QxSpxTopology topology(store);
    // The second pass repeats the questions after both faces have been asked about, and switching
    // face on every edge makes an answer kept for one face show up if it is given for the other.
    for (int pass = 0; pass < 2; ++pass) {
        for (unsigned int edge = 0; edge < store.GetNumberEdges(); ++edge) {
            unsigned int forward = 9, reverse = 9;
            ASSERT_EQ(1000, topology.GetFaceEdgeUsage(large, edge, forward, reverse));
            // The ring uses its own 24 edges forwards and knows nothing of the triangle's two new
            // ones.
            EXPECT_EQ(edge < 24 ? 1u : 0u, forward) << "edge " << edge;
            EXPECT_EQ(0u, reverse) << "edge " << edge;
            ASSERT_EQ(1000, topology.GetFaceEdgeUsage(small, edge, forward, reverse));
            EXPECT_EQ(edge >= 24 ? 1u : 0u, forward) << "edge " << edge;
            // Edge 0 runs from ring vertex 0 to 1 and the triangle goes from 1 to 0, so this is
            // the one reverse use in the store.
            EXPECT_EQ(edge == 0 ? 1u : 0u, reverse) << "edge " << edge;
        }
    }
}

TEST_F(CubeStore, FaceEdgeAndVertexSetsAreTheSquaresCorners)
{
    QxSpxTopology topology(store);
    // Three separate sets are needed because the queries add to what a set already holds.
    QxStdSet<unsigned int> vertices, edges, ends;
    ASSERT_EQ(1000, topology.GetFacesVertices(5, vertices)); // the face x = 1
    // Vertices with x = 1 are the ones with bit 0 set, hence the odd numbers.
    EXPECT_EQ((std::vector<unsigned int>{1, 3, 5, 7}), Elements(vertices));
    ASSERT_EQ(1000, topology.GetFacesEdges(0, edges)); // the first face made edges 0..3
    EXPECT_EQ((std::vector<unsigned int>{0, 1, 2, 3}), Elements(edges));
    ASSERT_EQ(1000, topology.GetEdgesVertices(0, ends));
    EXPECT_EQ((std::vector<unsigned int>{0, 2}), Elements(ends));
    // The sets are added to, never cleared.
    ASSERT_EQ(1000, topology.GetEdgesVertices(11, ends));
    // Edge 11 was made by face 3 as 7-3. Its ends join the 0 and 2 that are already in the set,
    // giving {0, 2, 3, 7}.
    EXPECT_EQ(4u, ends.size());
}

TEST_F(CubeStore, InfiniteFacesAreBoundByTheirLoopsWhenAdded)
{
    QxSpxTopology topology(store);
    for (unsigned int face = 0; face < 6; ++face) {
        // The surface was handed over as an infinite plane, so a finite one here shows that adding
        // the face limited it, with no separate call to BindInfiniteFace.
        QxSpxSurface const* surface = store.GetFace(face)->p_surface;
        EXPECT_FALSE(surface->IsInfinite()) << face;
        minmaxbox box;
        ASSERT_EQ(1000, surface->GetMinMaxBox(box));
        // The bound plane holds its four corners and reaches no further than the cube.
        QxStdSet<unsigned int> corners;
        ASSERT_EQ(1000, topology.GetFacesVertices(face, corners));
        ASSERT_EQ(4u, corners.size());
        for (unsigned int v : Elements(corners)) {
            point p = store.GetVertex(v);
            EXPECT_TRUE(box.xmin <= p.x && p.x <= box.xmax && box.ymin <= p.y && p.y <= box.ymax &&
                        box.zmin <= p.z && p.z <= box.zmax)
                << face << " " << v;
        }
        // The corner test above keeps the plane from being cut too small, and these limits keep it
        // from being cut too large. A margin of 0.01 is left on each side of the unit cube.
        EXPECT_GT(box.xmin, -0.01);
        EXPECT_LT(box.xmax, 1.01);
        EXPECT_GT(box.ymin, -0.01);
        EXPECT_LT(box.ymax, 1.01);
        EXPECT_GT(box.zmin, -0.01);
        EXPECT_LT(box.zmax, 1.01);
    }
}

TEST_F(CubeStore, CopiesShareOneBodyUntilOneTakesItsOwn)
{
    // Copying the handle copies no geometry: both handles refer to the same body, and the count
    // goes from 1 to 2.
    QxSpxSolidComponents other(store);
    EXPECT_TRUE(other == store);
    EXPECT_EQ(2, store.GetReferenceCount());
    std::uint32_t index = 0;
    ASSERT_EQ(1000, other.AddVertex(P(5, 5, 5), index));
    // The vertex added through the other handle shows up here, which makes nine instead of eight.
    // Code that wants to change a store on its own must call MakeOwnCopy first.
    EXPECT_EQ(9u, store.GetNumberVertices());

    // Resetting a handle to itself must neither drop the shared body nor count it twice.
    store.Reset(store);
    EXPECT_EQ(2, store.GetReferenceCount());

    // Takes the handle off the shared body, so both counts fall to 1. The indices stay the same in
    // the copy, but curves are duplicated, so the pointers to the curve of edge 0 differ.
    ASSERT_EQ(1000, other.MakeOwnCopy());
    EXPECT_TRUE(other != store);
    EXPECT_EQ(1, store.GetReferenceCount());
    EXPECT_EQ(1, other.GetReferenceCount());
    EXPECT_EQ(12u, other.GetNumberEdges());
    EXPECT_NE(store.GetEdge(0)->p_curve, other.GetEdge(0)->p_curve);

    // The copy's straight-edge map starts empty: the old pair makes a new edge.
    bool forward = false;
    ASSERT_EQ(1000, other.FindOrAddStraightEdge(0, 2, 0.001, index, forward));
    EXPECT_EQ(12u, index);
    EXPECT_TRUE(forward);
    // The original still has its map, so the reversed pair 2, 0 finds edge 0, which runs from 0 to
    // 2, and reports it as not forward.
    ASSERT_EQ(1000, store.FindOrAddStraightEdge(2, 0, 0.001, index, forward));
    EXPECT_EQ(0u, index);
    EXPECT_FALSE(forward);

    // The copy keeps the topology: still closed and two-sided.
    QxSpxTopology topology(other);
    unsigned int forwardCount = 0, reverseCount = 0;
    // Face 0 of the copy still uses edge 0 exactly once, although the lookup above added edge 12
    // between the same two vertices.
    ASSERT_EQ(1000, topology.GetFaceEdgeUsage(0, 0, forwardCount, reverseCount));
    EXPECT_EQ(1u, forwardCount + reverseCount);
}

TEST_F(CubeStore, TransformMovesVerticesCurvesAndSurfaces)
{
    // Vertices, edge curves and surfaces hold their geometry separately, so a transform has to
    // move each of them. A store that moved its vertices alone would pass the check on vertex 7
    // and fail the one on the curve.
    neutral_test::Matrix4 shift(kIdentity, 10, 0, 0);
    ASSERT_EQ(1000, store.Transform(&shift.matrix));
    ExpectPoint(P(11, 1, 1), store.GetVertex(7));
    point start, end;
    ASSERT_EQ(1000, store.GetEdge(0)->p_curve->GetEndPoints(start, end));
    ExpectPoint(P(10, 0, 0), start);
    // Edge 0 runs from vertex 0 at (0, 0, 0) to vertex 2 at (0, 1, 0), and the shift adds 10 to x.
    ExpectPoint(P(10, 1, 0), end);
}

// Solids over the store: a closed shell of the six faces, wrapped in a B-rep.
QxSpxShell* NewCubeShell(QxSpxSolidComponents const& store)
{
    // The shell keeps a handle on the store and refers to the faces by index, so it raises the
    // reference count by one. The caller gets a raw pointer and has to hand it to an owner.
    QxSpxShell* shell = new QxSpxShell(store);
    QxStdVector<QxSpxFaceUse> faces;
    for (unsigned int face = 0; face < 6; ++face) {
        faces.push_back(QxSpxFaceUse(face, true));
        EXPECT_EQ(1000, QxFOIsOkay(faces));
    }
    EXPECT_EQ(1000, shell->SetFaces(faces, true, true));
    return shell;
}

TEST_F(CubeStore, ShellBoxIsTheBoxOfItsFacesSurfaces)
{
    QxStdAutoPtr<QxSpxShell> shell(NewCubeShell(store));
    minmaxbox box;
    ASSERT_EQ(1000, shell->GetMinMaxBox(box));
    // The box is taken from the surfaces, not from the vertices, and those may reach a little past
    // the corners, so the comparison allows 0.002.
    EXPECT_NEAR(0.0, box.xmin, 0.002);
    EXPECT_NEAR(1.0, box.xmax, 0.002);
    EXPECT_NEAR(0.0, box.zmin, 0.002);
    EXPECT_NEAR(1.0, box.zmax, 0.002);

    QxStdVector<unsigned int> none;
    // An empty face list is no error and gives a box of zeros. The box still holds the cube from
    // the call before, with zmax near 1, so the zero below shows that it was really written.
    ASSERT_EQ(1000, GetMinMaxBox(store, none, box));
    EXPECT_EQ(0.0, box.xmin);
    EXPECT_EQ(0.0, box.zmax);
    QxStdVector<unsigned int> missing;
    // The cube has faces 0 to 5, so 6 is the first index out of range.
    missing.push_back(6);
    ASSERT_EQ(1000, QxFOIsOkay(missing));
    ReportCapture reports;
    EXPECT_EQ(1006, GetMinMaxBox(store, missing, box));
}

TEST_F(CubeStore, TransformOfOneBrepLeavesTheOtherSharingTheStoreUnchanged)
{
    QxSpxBrep moved(store), kept(store);
    ASSERT_EQ(1000, moved.AddClosedShell(NewCubeShell(store), true, false));
    ASSERT_EQ(1000, kept.AddClosedShell(NewCubeShell(store), true, false));
    // Sharing is the point of this test: both B-reps and both shells sit on the fixture's body
    // when one of them is transformed.
    EXPECT_EQ(5, store.GetReferenceCount()); // the fixture, two B-reps, two shells

    neutral_test::Matrix4 shift(kIdentity, 0, 0, 5);
    // The transform gives this B-rep a store of its own before it moves anything. Moving the
    // shared body in place would shift the other B-rep and the fixture along with it.
    ASSERT_EQ(1000, moved.Transform(&shift.matrix));
    EXPECT_TRUE(moved.GetComponents() != store);
    // The shell inside must follow to the new store. If it stayed on the old one, its face indices
    // would lead to geometry that has not moved.
    EXPECT_TRUE(moved.GetClosedShells()[0].first->GetComponents() == moved.GetComponents());
    EXPECT_TRUE(kept.GetComponents() == store);
    ExpectPoint(P(1, 1, 6), moved.GetComponents().GetVertex(7));
    // The shared store keeps vertex 7 at (1, 1, 1), while the moved one has it at (1, 1, 6).
    ExpectPoint(P(1, 1, 1), kept.GetComponents().GetVertex(7));

    minmaxbox box;
    ASSERT_EQ(1000, moved.GetMinMaxBox(box));
    EXPECT_NEAR(5.0, box.zmin, 0.005);
    ASSERT_EQ(1000, kept.GetMinMaxBox(box));
    EXPECT_NEAR(0.0, box.zmin, 0.002);
}

TEST_F(CubeStore, TransformOfANonManifoldBrepMovesItsBrepsToTheNewStore)
{
    // Here handles are nested three deep, a non-manifold B-rep holding a B-rep that holds a shell.
    // After the transform all three must refer to the same new store.
    QxSpxNMTBrep nmt(store);
    QxSpxBrep* brep = new QxSpxBrep(store);
    ASSERT_EQ(1000, brep->AddClosedShell(NewCubeShell(store), true, false));
    ASSERT_EQ(1000, nmt.AddBrep(brep, false));
    neutral_test::Matrix4 shift(kIdentity, 2, 0, 0);
    ASSERT_EQ(1000, nmt.Transform(&shift.matrix));
    EXPECT_TRUE(nmt.GetBreps()[0]->GetComponents() == nmt.GetComponents());
    EXPECT_TRUE(nmt.GetBreps()[0]->GetClosedShells()[0].first->GetComponents() == nmt.GetComponents());
    // The fixture's store is still shared at the time of the transform and must stay where it was.
    ExpectPoint(P(1, 1, 1), store.GetVertex(7));
    ExpectPoint(P(3, 1, 1), nmt.GetComponents().GetVertex(7));
}

TEST(QxSpxSolidComponents, SingleOpenFaceUsesEachEdgeOnceAndMakesAModelSpaceLoop)
{
    QxSpxSolidComponents store;
    std::uint32_t index = 0;
    point corners[4] = {P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0)};
    for (point const& c : corners)
        ASSERT_EQ(1000, store.AddVertex(c, index));
    // An open square is enough to show the one-sided case: each of its four edges gets a single
    // forward use and has no neighbour to supply the reverse one.
    AddPolygonFace(store, {0, 1, 2, 3}, NewFinitePlane());

    QxSpxTopology topology(store);
    for (unsigned int edge = 0; edge < 4; ++edge) {
        unsigned int forward = 0, reverse = 0;
        ASSERT_EQ(1000, topology.GetFaceEdgeUsage(0, edge, forward, reverse));
        EXPECT_EQ(1u, forward);
        EXPECT_EQ(0u, reverse);
    }

    QxSpxTrimmedSurface* made = nullptr;
    ASSERT_EQ(1000, store.MakeFace(0, made));
    // MakeFace returns a new object through its raw pointer argument, and the caller has to free
    // it.
    QxStdAutoPtr<QxSpxTrimmedSurface> face(made);
    ASSERT_EQ(1u, face->GetTrimLoops().size());
    QxSpxTrimLoop const* loop = face->GetTrimLoops()[0];
    EXPECT_EQ(2u, loop->GetPreference());
    EXPECT_EQ(nullptr, loop->GetParameterSpaceLoop()); // no use had parameter curves
    ASSERT_NE(nullptr, loop->GetModelSpaceLoop());
    EXPECT_TRUE(face->AreTrimLoopsCorrectlyOriented());
    // A loop of real edges is the outer boundary here. The natural boundary of the surface is used
    // when the face has nothing but vertex loops.
    EXPECT_FALSE(face->IsOuterTrimLoopNatural());
    // The trimmed surface owns a copy of the face's surface.
    EXPECT_NE(store.GetFace(0)->p_surface, face->GetSurface());
}

// The unit square on the plane whose parameters are x and y; uses carry the
// sides as parameter curves, except the use named by bare (-1: none bare).
long MakeSquareFace(int bare, QxStdAutoPtr<QxSpxTrimmedSurface>& out)
{
    // The store is local, so the caller reads the returned face after this handle is gone.
    QxSpxSolidComponents store;
    std::uint32_t index = 0, loop = 0, face = 0;
    point corners[4] = {P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0)};
    for (point const& c : corners)
        EXPECT_EQ(1000, store.AddVertex(c, index));
    EXPECT_EQ(1000, store.AddLoop(loop));
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(1000, store.AddStraightEdge(k, (k + 1) % 4, 0.0, index));
        QxStdVector<QxSpxCurve*> uv;
        if (k != bare) {
            // The plane's parameters are x and y, so the side's own corner points serve as
            // parameter curve too. The last argument of AddLoopEdge below hands these new curves
            // over to the store.
            uv.push_back(new QxSpxStraight(corners[k], corners[(k + 1) % 4]));
            EXPECT_EQ(1000, QxFOIsOkay(uv));
        }
        EXPECT_EQ(1000, store.AddLoopEdge(loop, true, index, true, uv, true));
    }
    EXPECT_EQ(1000, store.AddNewFace(NewFinitePlane(), true, true, Loops({loop}), 0.0, face));
    // Without a surface no parameter curve is wanted, whatever the uses hold.
    QxSpxTrimLoop* bareLoop = nullptr;
    EXPECT_EQ(1000, store.GetInternal()->MakeLoop(nullptr, loop, bareLoop));
    QxStdAutoPtr<QxSpxTrimLoop> bareHolder(bareLoop);
    EXPECT_NE(nullptr, bareLoop);
    EXPECT_EQ(nullptr, bareLoop ? bareLoop->GetParameterSpaceLoop() : nullptr);
    // Starts as null so that the holder gets a defined pointer even when MakeFace fails and the
    // status is passed back.
    QxSpxTrimmedSurface* made = nullptr;
    long status = store.MakeFace(face, made);
    out.reset(made);
    return status;
}

TEST(QxSpxSolidComponents, OneUseWithoutParameterCurvesDropsTheLoopsParameterCurve)
{
    QxStdAutoPtr<QxSpxTrimmedSurface> all, oneBare;
    ASSERT_EQ(1000, MakeSquareFace(-1, all));
    // Side 2 has no parameter curve while the other three do. A parameter-space loop with a gap
    // would not be closed, so the whole loop must do without one and rely on its model-space
    // curve.
    ASSERT_EQ(1000, MakeSquareFace(2, oneBare));
    ASSERT_EQ(1u, all->GetTrimLoops().size());
    ASSERT_EQ(1u, oneBare->GetTrimLoops().size());
    EXPECT_NE(nullptr, all->GetTrimLoops()[0]->GetParameterSpaceLoop());
    EXPECT_EQ(nullptr, oneBare->GetTrimLoops()[0]->GetParameterSpaceLoop());
    EXPECT_NE(nullptr, oneBare->GetTrimLoops()[0]->GetModelSpaceLoop());
}

TEST(QxSpxSolidComponents, InvertedSurfaceFaceSharesTheLoopsAndCopiesTheAttributes)
{
    QxSpxSolidComponents store;
    std::uint32_t vertex = 0, loop = 0, face = 0, twin = 0;
    ASSERT_EQ(1000, store.AddVertex(P(0.5, 0.5, 0), vertex));
    ASSERT_EQ(1000, store.AddLoop(loop));
    ASSERT_EQ(1000, store.AddLoopEdge(loop, false, vertex, true));
    // Passed on raw to AddNewFace and not freed by the test. The copies made later must be
    // distinct objects, or two faces would own the same one.
    QxSpxNameProperty* name = new QxSpxNameProperty;
    ASSERT_EQ(1000, name->SetName(QxStdString("lid")));
    ASSERT_EQ(1000, store.AddNewFace(NewFinitePlane(), true, true, Loops({loop}), 0.25, name, face));
    // Appends a second face and leaves the first as it is. The twin has the same loop index, since
    // loops are shared, but its own inverted surface and its own copy of the attribute.
    ASSERT_EQ(1000, store.GetInternal()->AddInvertedSurfaceFace(face, twin));
    EXPECT_EQ(1u, twin);
    QxSpxSolidFace const* record = store.GetFace(twin);
    EXPECT_EQ(QxSpxInvertedSurface().GetMinorType(), record->p_surface->GetMinorType());
    ASSERT_EQ(1u, record->p_loops.size());
    EXPECT_EQ(loop, record->p_loops[0]);
    EXPECT_EQ(0.25, record->p_tolerance);
    ASSERT_NE(nullptr, record->p_attributes.get());
    EXPECT_NE(store.GetFace(face)->p_attributes.get(), record->p_attributes.get());

    // A deep copy keeps every face's attributes as copies of its own.
    QxSpxSolidComponents copy(store);
    ASSERT_EQ(1000, copy.MakeOwnCopy());
    ASSERT_EQ(2u, copy.GetNumberFaces());
    QxSpxAttribute const* copied = copy.GetFace(face)->p_attributes.get();
    ASSERT_NE(nullptr, copied);
    EXPECT_NE(store.GetFace(face)->p_attributes.get(), copied);
    // The cast relies on the name being the one attribute this face was given.
    EXPECT_EQ(std::string("lid"), static_cast<QxSpxNameProperty const*>(copied)->GetName().c_str());
}

// A self-intersecting torus (major 1, minor 2 about z): the store picks its
// part from the face's vertices while the face is added.
TEST(QxSpxSolidComponents, DegenerateTorusFaceSelectsThePartItsVerticesLieOn)
{
    struct Case {
        point vertex;
        // Each case starts with the wrong part selected, so a store that left the torus alone
        // would fail both. In the plane z = 0 the outer part has radius 1 + 2 = 3 and the inner
        // part radius |1 - 2| = 1, so (3, 0, 0) must switch the selection on and (1, 0, 0) must
        // switch it off.
        bool selectBefore, selectAfter;
    } cases[] = {{P(3, 0, 0), false, true}, {P(1, 0, 0), true, false}};
    for (Case const& c : cases) {
        QxSpxSolidComponents store;
        std::uint32_t vertex = 0, loop = 0, face = 0;
        ASSERT_EQ(1000, store.AddVertex(c.vertex, vertex));
        ASSERT_EQ(1000, store.AddLoop(loop));
        ASSERT_EQ(1000, store.AddLoopEdge(loop, false, vertex, true));
        QxSpxTorus* torus = new QxSpxTorus;
        ASSERT_EQ(1000, torus->SetDegenerateTorus(P(0, 0, 0), P(0, 0, 1), 1.0, 2.0, c.selectBefore));
        ASSERT_TRUE(torus->IsDegenerate());
        ASSERT_EQ(1000, store.AddNewFace(torus, true, true, Loops({loop}), 0.0, face));
        QxSpxTorus const* stored = static_cast<QxSpxTorus const*>(store.GetFace(face)->p_surface);
        EXPECT_EQ(c.selectAfter, stored->GetSelectOuter()) << c.vertex.x;
    }
}

TEST(QxSpxSolidComponents, FaceOfVertexLoopsGetsTheNaturalOuterLoop)
{
    QxSpxSolidComponents store;
    std::uint32_t vertex = 0, loop = 0, face = 0;
    ASSERT_EQ(1000, store.AddVertex(P(0.5, 0.5, 0), vertex));
    ASSERT_EQ(1000, store.AddLoop(loop));
    ASSERT_EQ(1000, store.AddLoopEdge(loop, false, vertex, true));
    EXPECT_TRUE(store.GetLoop(loop)->IsVertexLoop());
    ASSERT_EQ(1000, store.AddNewFace(NewFinitePlane(), true, true, Loops({loop}), 0.0, face));

    // Starts as a non-null marker that is never dereferenced, so the test can tell that MakeLoop
    // wrote null. A vertex loop has no curve to trim with, and that counts as success, unlike a
    // loop without any uses.
    QxSpxTrimLoop* trim = reinterpret_cast<QxSpxTrimLoop*>(1);
    ASSERT_EQ(1000, store.GetInternal()->MakeLoop(nullptr, loop, trim));
    EXPECT_EQ(nullptr, trim);

    QxSpxTrimmedSurface* made = nullptr;
    ASSERT_EQ(1000, store.MakeFace(face, made));
    QxStdAutoPtr<QxSpxTrimmedSurface> holder(made);
    EXPECT_TRUE(made->IsOuterTrimLoopNatural());
}

TEST(QxSpxSolidComponents, FindOrAddVertexTakesTheFirstWithinToleranceAndZeroNeverMatches)
{
    QxSpxSolidComponents store;
    std::uint32_t index = 0;
    ASSERT_EQ(1000, store.AddVertex(P(0, 0, 0), index));
    ASSERT_EQ(1000, store.AddVertex(P(0.9, 0, 0), index));
    // Vertex 0 is 0.8 away and vertex 1 only 0.1, and both are within 1.0. The result thus depends
    // on the order in which vertices were added, not on which is closest.
    ASSERT_EQ(1000, store.FindOrAddVertex(P(0.8, 0, 0), 1.0, index));
    EXPECT_EQ(0u, index); // vertex 1 is nearer, vertex 0 comes first
    // Not even the identical point matches with tolerance zero, so this call adds vertex 2.
    // Passing zero is the way to force a new vertex.
    ASSERT_EQ(1000, store.FindOrAddVertex(P(0, 0, 0), 0.0, index));
    EXPECT_EQ(2u, index);
    EXPECT_EQ(3u, store.GetNumberVertices());
}

TEST(QxSpxSolidComponents, StraightEdgeIsMadeOnceAndFoundEitherWay)
{
    QxSpxSolidComponents store;
    std::uint32_t index = 0;
    for (int k = 0; k < 8; ++k)
        ASSERT_EQ(1000, store.AddVertex(P(k, 0, 0), index));
    bool forward = false;
    ASSERT_EQ(1000, store.FindOrAddStraightEdge(3, 7, 0.5, index, forward));
    EXPECT_EQ(0u, index);
    EXPECT_TRUE(forward);
    ASSERT_EQ(1000, store.FindOrAddStraightEdge(7, 3, 99.0, index, forward));
    EXPECT_EQ(0u, index);
    EXPECT_FALSE(forward);
    EXPECT_EQ(1u, store.GetNumberEdges());
    // The edge keeps the 0.5 it was made with. The 99.0 given with the second lookup has no effect
    // because an edge was found.
    EXPECT_EQ(0.5, store.GetEdge(0)->p_tolerance);
    // Edges made otherwise are never found through the map.
    ASSERT_EQ(1000, store.AddStraightEdge(1, 2, 0.0, index));
    ASSERT_EQ(1000, store.FindOrAddStraightEdge(2, 1, 0.0, index, forward));
    // AddStraightEdge made edge 1 without entering it in the map, so asking for the same pair
    // makes edge 2, and the store then holds two edges between vertices 1 and 2.
    EXPECT_EQ(2u, index);
}

TEST(QxSpxSolidComponentsDeathTest, ARenumberedStraightEdgeIsAnInvariantFailure)
{
    QxSpxSolidComponents store;
    std::uint32_t index = 0;
    for (int k = 0; k < 3; ++k)
        ASSERT_EQ(1000, store.AddVertex(P(k, 0, 0), index));
    bool forward = false;
    ASSERT_EQ(1000, store.FindOrAddStraightEdge(0, 1, 0.0, index, forward));
    store.GetEdge(index)->p_end_vertex = 2; // the map and the edge now disagree
    // The map still has edge 0 under the pair 0 and 1, but the edge now ends at 2. The process
    // exits with a message rather than returning an index that names the wrong edge. gtest runs
    // the statement in a child process, so the test itself goes on.
    EXPECT_EXIT(store.FindOrAddStraightEdge(1, 0, 0.0, index, forward), ::testing::ExitedWithCode(1),
                "p_straight_edge_map is confused");
}

TEST(QxSpxSolidComponents, FlipFaceReversesUsesAndTogglesSenses)
{
    QxSpxSolidComponents store;
    std::uint32_t index = 0, loop = 0, face = 0;
    point corners[3] = {P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)};
    for (point const& c : corners)
        ASSERT_EQ(1000, store.AddVertex(c, index));
    ASSERT_EQ(1000, store.AddStraightEdge(0, 1, 0, index));
    ASSERT_EQ(1000, store.AddStraightEdge(1, 2, 0, index));
    // Made as 0-2 and used against its sense below, so that the loop runs 0, 1, 2 and back to 0
    // with both senses present.
    ASSERT_EQ(1000, store.AddStraightEdge(0, 2, 0, index));
    ASSERT_EQ(1000, store.AddLoop(loop));
    ASSERT_EQ(1000, store.AddLoopEdge(loop, true, 0, true));
    ASSERT_EQ(1000, store.AddLoopEdge(loop, true, 1, true));
    ASSERT_EQ(1000, store.AddLoopEdge(loop, true, 2, false));
    ASSERT_EQ(1000, store.AddNewFace(NewFinitePlane(), true, true, Loops({loop}), 0.0, face));
    // Reversing a loop takes both steps, turning the order round and toggling each sense. The uses
    // +0, +1, -2 become +2, -1, -0, which runs 0, 2, 1 and back to 0. With one step alone the uses
    // would no longer join end to end.
    ASSERT_EQ(1000, store.GetInternal()->FlipFace(face));
    QxSpxSolidLoop const* flipped = store.GetLoop(loop);
    unsigned int expectIndex[3] = {2, 1, 0};
    bool expectSense[3] = {true, false, false};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(expectIndex[k], flipped->p_edge_uses[k]->p_index);
        EXPECT_EQ(expectSense[k], flipped->p_edge_uses[k]->p_sense);
    }
    EXPECT_EQ(QxSpxInvertedSurface().GetMinorType(), store.GetFace(face)->p_surface->GetMinorType());
}

// ---------------------------------------------------------------------------
// Missing indices and malformed input give statuses, never crashes or leaks
// ---------------------------------------------------------------------------

TEST(QxSpxSolidComponents, LookupsOfMissingIndicesGiveStatusesAndNulls)
{
    ReportCapture reports;
    QxSpxSolidComponents store;
    point p = P(7, 7, 7);
    EXPECT_EQ(1006, store.GetVertex(0, p));
    ExpectPoint(P(7, 7, 7), p); // untouched
    // This overload has no status to return and gives the origin for a missing index, which cannot
    // be told from a real vertex there. The overload above returns a status and leaves the point
    // untouched.
    ExpectPoint(P(0, 0, 0), store.GetVertex(4294967295u));
    EXPECT_EQ(nullptr, store.GetEdge(0));
    // The cast selects the const overload, so both versions are checked.
    EXPECT_EQ(nullptr, static_cast<QxSpxSolidComponents const&>(store).GetEdge(0));
    EXPECT_EQ(nullptr, store.GetLoop(0));
    EXPECT_EQ(nullptr, store.GetFace(0));

    QxSpxTopology topology(store);
    unsigned int forward = 5, reverse = 5;
    QxStdSet<unsigned int> set;
    EXPECT_EQ(1006, topology.GetFaceEdgeUsage(0, 0, forward, reverse));
    // The counts are cleared even when the query fails, so the preset 5 does not survive.
    EXPECT_EQ(0u, forward + reverse);
    EXPECT_EQ(1006, topology.GetFacesEdges(3, set));
    EXPECT_EQ(1006, topology.GetFacesVertices(3, set));
    EXPECT_EQ(1006, topology.GetEdgesVertices(3, set));
    EXPECT_EQ(0u, set.size());

    // A marker value again, which shows that a failing MakeFace sets the pointer to null instead
    // of leaving it.
    QxSpxTrimmedSurface* made = reinterpret_cast<QxSpxTrimmedSurface*>(1);
    EXPECT_EQ(1001, store.MakeFace(0, made));
    EXPECT_EQ(nullptr, made);
    EXPECT_EQ(1001, store.BindInfiniteFace(0));
    // The five lookups above that return 1006 each have to leave a report.
    EXPECT_GE(reports.Count(1006), 5);
}

TEST(QxSpxSolidComponents, MalformedAdditionsAreRefusedAndTakenObjectsFreed)
{
    ReportCapture reports;
    QxSpxSolidComponents store;
    std::uint32_t index = 77, loop = 0;
    ASSERT_EQ(1000, store.AddVertex(P(0, 0, 0), index));
    ASSERT_EQ(1000, store.AddVertex(P(1, 0, 0), index));
    ASSERT_EQ(1000, store.AddLoop(loop));

    // Edges naming missing vertices; a taken curve is freed (the leak check sees it).
    EXPECT_EQ(1001, store.AddEdge(0, new QxSpxStraight(P(0, 0, 0), P(1, 0, 0)), true, 2, 0.0, index));
    EXPECT_EQ(1001, store.AddEdge(0, nullptr, false, 1, 0.0, index));
    EXPECT_EQ(1001, store.AddStraightEdge(5, 1, 0.0, index));
    bool forward = true;
    EXPECT_EQ(1001, store.FindOrAddStraightEdge(0, 4294967295u, 0.0, index, forward));
    EXPECT_EQ(1001, store.GetInternal()->CloneVertex(2, index));
    EXPECT_EQ(1001, store.GetInternal()->CloneEdge(0, index));
    EXPECT_EQ(0u, store.GetNumberEdges());

    // Uses naming a missing loop, edge or vertex; taken parameter curves are freed.
    QxStdVector<QxSpxCurve*> curves;
    curves.push_back(new QxSpxStraight(P(0, 0, 0), P(1, 0, 0)));
    ASSERT_EQ(1000, QxFOIsOkay(curves));
    // There is only loop 0. The curve in the vector has been handed over by this call, so the
    // vector's pointer must not be used afterwards.
    EXPECT_EQ(1001, store.AddLoopEdge(1, true, 0, true, curves, true));
    EXPECT_EQ(1001, store.AddLoopEdge(loop, true, 0, true)); // no edge 0
    EXPECT_EQ(1001, store.AddLoopEdge(loop, false, 2, true)); // no vertex 2
    EXPECT_EQ(0u, store.GetLoop(loop)->p_edge_uses.size());

    // Faces over missing loops or without a surface.
    EXPECT_EQ(1001, store.AddNewFace(NewFinitePlane(), true, true, Loops({loop, 9}), 0.0, index));
    EXPECT_EQ(1001, store.AddNewFace(nullptr, true, true, Loops({loop}), 0.0, index));
    EXPECT_EQ(0u, store.GetNumberFaces());

    // A loop without uses makes no trim loop.
    QxSpxTrimLoop* trim = nullptr;
    EXPECT_EQ(1001, store.GetInternal()->MakeLoop(nullptr, loop, trim));
    EXPECT_EQ(nullptr, trim);
    // An infinite face whose loop gives no geometry cannot be bound; the face stays.
    EXPECT_EQ(1001, store.AddNewFace(NewInfinitePlane(P(0, 0, 0), P(0, 0, 1)), true, true, Loops({loop}), 0.0,
                                     index));
    EXPECT_EQ(1u, store.GetNumberFaces());
    EXPECT_EQ(1001, store.GetInternal()->FixDegenerateTorus(0)); // a plane is no torus
    EXPECT_EQ(1001, store.Transform(nullptr));

    // A handle without a body refuses everything.
    store.UnhookCurrent();
    EXPECT_FALSE(store.HasBody());
    EXPECT_EQ(0u, store.GetNumberVertices());
    EXPECT_EQ(1001, store.MakeOwnCopy());
    EXPECT_EQ(1001, store.AddVertex(P(0, 0, 0), index));
    EXPECT_EQ(1001, store.AddEdge(0, new QxSpxStraight(P(0, 0, 0), P(1, 0, 0)), true, 1, 0.0, index));
    EXPECT_EQ(1001, store.AddNewFace(NewFinitePlane(), true, true, Loops({}), 0.0, index));
    EXPECT_EQ(0, reports.Count(1002));
}

TEST(QxSpxSolidComponents, ParameterCurvesAreKeptCopiedAndUntouchedByTransform)
{
    QxSpxSolidComponents store;
    std::uint32_t index = 0, loop = 0;
    ASSERT_EQ(1000, store.AddVertex(P(0, 0, 0), index));
    ASSERT_EQ(1000, store.AddVertex(P(1, 0, 0), index));
    ASSERT_EQ(1000, store.AddStraightEdge(0, 1, 0.0, index));
    ASSERT_EQ(1000, store.AddLoop(loop));
    // Lives on the stack, so AddLoopEdge must be told not to take it. The store then keeps a copy,
    // which the differing pointers show.
    QxSpxStraight uv(P(0, 0, 0), P(1, 0, 0));
    QxStdVector<QxSpxCurve*> curves;
    curves.push_back(&uv);
    ASSERT_EQ(1000, QxFOIsOkay(curves));
    ASSERT_EQ(1000, store.AddLoopEdge(loop, true, 0, true, curves, false));
    // Fetched before the transform and read after it, which works because the transform leaves
    // this curve object in place.
    QxSpxCurve const* kept = store.GetLoop(loop)->p_edge_uses[0]->p_parameter_curves[0];
    EXPECT_NE(&uv, kept);

    neutral_test::Matrix4 lift(kIdentity, 0, 0, 3);
    ASSERT_EQ(1000, store.Transform(&lift.matrix));
    point start, end;
    ASSERT_EQ(1000, kept->GetEndPoints(start, end));
    // Parameter curves lie in the surface's u and v, not in space. The lift moves vertex 0 to z =
    // 3, while the curve must still start at zero, or it would no longer fit the surface.
    ExpectPoint(P(0, 0, 0), start);
    ExpectPoint(P(0, 0, 3), store.GetVertex(0));
}

TEST(QxAbstractTopology, SlotOrderIsPinned)
{
    // Fixes the place of each virtual method in the table. Reordering them, or adding another
    // virtual ahead of them, shifts the numbers and fails here.
    EXPECT_SLOT(2, &QxAbstractTopology::GetFaceEdgeUsage);
    EXPECT_SLOT(3, &QxAbstractTopology::GetFacesEdges);
    EXPECT_SLOT(4, &QxAbstractTopology::GetFacesVertices);
    EXPECT_SLOT(5, &QxAbstractTopology::GetEdgesVertices);
}

TEST(QxEdgeVertices, KeyIsUnorderedAndSortsByLowThenHigh)
{
    EXPECT_TRUE(QxEdgeVertices(7, 3) == QxEdgeVertices(3, 7));
    EXPECT_TRUE(QxEdgeVertices(3, 7) < QxEdgeVertices(4, 5));
    // The pair 8, 3 is stored as 3, 8. The low ends are equal, so the high ends decide and 7 comes
    // before 8. In the next case the low ends 0 and 1 decide, however large the high end is.
    EXPECT_TRUE(QxEdgeVertices(3, 7) < QxEdgeVertices(8, 3));
    EXPECT_TRUE(QxEdgeVertices(0, 4294967295u) < QxEdgeVertices(1, 1)); // unsigned compare
}

} // namespace
