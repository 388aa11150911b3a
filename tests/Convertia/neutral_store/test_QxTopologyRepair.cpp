/*
 * Runs the store's repair operations on small hand-built shapes and checks the records they leave
 * behind. The shapes are a cube with shared edges, a square and a sphere patch with parameter
 * curves, and a few stores of one or two edges. Many tests put a value just inside and another
 * just beyond a limit, to pin down where a repair starts or gives up. A repair may replace curves
 * or insert uses, so the tests read the records again afterwards instead of keeping old pointers
 * or positions.
 */
#include "QxSpxCollection.h"
#include "QxTopology.h"
#include "support/NeutralTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

using neutral_test::P;

namespace {

// The v value of the sphere's pole, where every u gives the same point.
double const kHalfPi = 1.5707963267948966;

// The vector is asked once, after the last push_back, whether it is still good, so the single
// calls need no check.
QxStdVector<std::uint32_t> Indices(std::initializer_list<std::uint32_t> values)
{
    QxStdVector<std::uint32_t> v;
    for (std::uint32_t i : values)
        v.push_back(i);
    EXPECT_EQ(1000, QxFOIsOkay(v));
    return v;
}

// Carries raw pointers to curves made with new. The tests hand the result to AddLoopEdge and do
// not delete the curves.
QxStdVector<QxSpxCurve*> Curves(std::initializer_list<QxSpxCurve*> values)
{
    QxStdVector<QxSpxCurve*> v;
    for (QxSpxCurve* c : values)
        v.push_back(c);
    EXPECT_EQ(1000, QxFOIsOkay(v));
    return v;
}

// Sets a plane without parameter ranges, so it has no border of its own and only the loops bound
// the face.
QxSpxPlane* NewPlane(point const& origin, point const& normal)
{
    QxSpxPlane* plane = new QxSpxPlane;
    EXPECT_EQ(1000, plane->SetPlane(origin, normal));
    return plane;
}

QxSpxPlane* NewUnitPlane()
{
    QxSpxPlane* plane = new QxSpxPlane;
    QxCoordinateSystem system;
    EXPECT_EQ(1000, system.SetStandardGlobalSystem());
    EXPECT_EQ(1000, plane->SetPlane(system, 0, 1, 0, 1, 1.0));
    return plane;
}

// Neighbouring faces come to share edges through FindOrAddStraightEdge, which can find a side
// already stored in the other direction. An ASSERT that fails in here leaves only this helper, not
// the calling test.
void AddSquareFace(QxSpxSolidComponents& store, std::vector<std::uint32_t> const& corners, point origin,
                   point normal)
{
    std::uint32_t loop = 0, face = 0;
    ASSERT_EQ(1000, store.AddLoop(loop));
    for (std::size_t k = 0; k < corners.size(); ++k) {
        std::uint32_t edge = 0;
        bool forward = false;
        // forward tells whether the edge found runs the way this loop walks it. The face {0, 2, 3,
        // 1} stores its last side as 1 to 0. When {0, 1, 5, 4} later asks for 0 to 1 it gets that
        // edge with forward false, and the use must record that.
        ASSERT_EQ(1000,
                  store.FindOrAddStraightEdge(corners[k], corners[(k + 1) % corners.size()], 0.001, edge, forward));
        ASSERT_EQ(1000, store.AddLoopEdge(loop, true, edge, forward));
    }
    ASSERT_EQ(1000, store.AddNewFace(NewPlane(origin, normal), true, true, Indices({loop}), 0.001, face));
}

// The unit cube over infinite planes, each face bound by its loop.
class BoxStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The bits of k are the coordinates: k = 6 is binary 110 and gives x = 0, y = 1, z = 1.
        for (int k = 0; k < 8; ++k) {
            std::uint32_t index = 0;
            ASSERT_EQ(1000, store.AddVertex(P(k & 1, (k >> 1) & 1, (k >> 2) & 1), index));
        }
        // The corners of each face run counter-clockwise seen from outside, matching the outward
        // normal. Here 0 to 2 goes along +y and 2 to 3 along +x, and y cross x is -z.
        AddSquareFace(store, {0, 2, 3, 1}, P(0, 0, 0), P(0, 0, -1));
        AddSquareFace(store, {4, 5, 7, 6}, P(0, 0, 1), P(0, 0, 1));
        AddSquareFace(store, {0, 1, 5, 4}, P(0, 0, 0), P(0, -1, 0));
        AddSquareFace(store, {2, 6, 7, 3}, P(0, 1, 0), P(0, 1, 0));
        AddSquareFace(store, {0, 4, 6, 2}, P(0, 0, 0), P(-1, 0, 0));
        AddSquareFace(store, {1, 3, 7, 5}, P(1, 0, 0), P(1, 0, 0));
    }
    QxSpxSolidComponents store;
};

// Copies into a std::set, so that the tests can compare whole sets and use the result of insert.
std::set<unsigned int> FaceEdges(QxSpxSolidComponents const& store, unsigned int face)
{
    QxStdSet<unsigned int> set;
    EXPECT_EQ(1000, QxSpxTopology(store).GetFacesEdges(face, set));
    return std::set<unsigned int>(set.begin(), set.end());
}

std::set<unsigned int> FaceVertices(QxSpxSolidComponents const& store, unsigned int face)
{
    QxStdSet<unsigned int> set;
    EXPECT_EQ(1000, QxSpxTopology(store).GetFacesVertices(face, set));
    return std::set<unsigned int>(set.begin(), set.end());
}

TEST_F(BoxStore, ExplodedFacesOwnTheirEdgesAndVerticesAndStillMeetEndToEnd)
{
    // Taken before the call, because the first face is expected to keep its old indices while
    // later faces receive the copies.
    std::set<unsigned int> firstEdges = FaceEdges(store, 0), firstVertices = FaceVertices(store, 0);
    ASSERT_EQ(1000, store.ExplodeFaces());
    // Every edge was shared by two faces, every vertex by three.
    EXPECT_EQ(24u, store.GetNumberEdges());
    // Six faces with four corners each need 6 * 4 = 24 vertices in place of 8. The edges grow in
    // the same way from 12 to 24.
    EXPECT_EQ(24u, store.GetNumberVertices());
    EXPECT_EQ(firstEdges, FaceEdges(store, 0));
    EXPECT_EQ(firstVertices, FaceVertices(store, 0));
    std::set<unsigned int> seenEdges, seenVertices;
    // insert gives false in second when the index is already there, which would mean that an
    // earlier face uses the same edge or vertex.
    for (unsigned int f = 0; f < 6; ++f) {
        for (unsigned int e : FaceEdges(store, f))
            EXPECT_TRUE(seenEdges.insert(e).second) << "edge " << e << " shared by face " << f;
        for (unsigned int v : FaceVertices(store, f))
            EXPECT_TRUE(seenVertices.insert(v).second) << "vertex " << v << " shared by face " << f;
    }
    EXPECT_EQ(24u, seenEdges.size());
    EXPECT_EQ(24u, seenVertices.size());
    // Cloned geometry sits where the original did: the loops still close and
    // the edge curves end on their (new) vertices.
    bool bad = true;
    // Tolerance 0 works because the copies carry the same coordinates and nothing is computed
    // anew.
    EXPECT_EQ(1000, CheckEdgeIntegrity(store, 0.0, bad));
    EXPECT_FALSE(bad);
    EXPECT_EQ(1000, CheckLoopIntegrity(store, 0.0, bad));
    EXPECT_FALSE(bad);
    EXPECT_EQ(1000, AssertIntegrity(store, 1e-12));
    // Each face must still be usable for building a trimmed surface. The result belongs to the
    // caller, hence the delete.
    for (std::uint32_t f = 0; f < 6; ++f) {
        QxSpxTrimmedSurface* made = nullptr;
        EXPECT_EQ(1000, store.MakeFace(f, made));
        delete made;
    }
    // Exploding again changes nothing.
    ASSERT_EQ(1000, store.ExplodeFaces());
    EXPECT_EQ(24u, store.GetNumberEdges());
    EXPECT_EQ(24u, store.GetNumberVertices());
}

TEST_F(BoxStore, ExactPlanesKeepTheirTolerancesAndACopyTakesTheVerticesAndEdges)
{
    // A starting value that cannot be the answer shows that the call really writes its result.
    double distance = 5.0;
    ASSERT_EQ(1000, FindMaxLoopDistanceToFace(store, distance));
    EXPECT_EQ(0.0, distance);
    for (std::uint32_t f = 0; f < 6; ++f)
        EXPECT_EQ(0.001, store.GetFace(f)->p_tolerance);

    QxSpxSolidComponents target;
    std::uint32_t index = 0;
    // The extra vertex takes index 0 in the target, so copied vertices cannot keep their source
    // numbers. Code that ignored the maps and reused the old indices would fail below.
    ASSERT_EQ(1000, target.AddVertex(P(9, 9, 9), index));
    QxIndexMap vertexMap, edgeMap;
    ASSERT_EQ(1000, AddVerticesAndEdges(target, store, vertexMap, edgeMap));
    EXPECT_EQ(9u, target.GetNumberVertices());
    EXPECT_EQ(12u, target.GetNumberEdges());
    EXPECT_EQ(0u, target.GetNumberLoops());
    ASSERT_EQ(12u, edgeMap.size());
    // The map's size of 12 was asserted first, since a missing key would make find return end,
    // which must not be dereferenced.
    for (std::uint32_t e = 0; e < 12; ++e) {
        QxSpxSolidEdge const* source = store.GetEdge(e);
        QxSpxSolidEdge const* copy = target.GetEdge(edgeMap.find(e)->second);
        EXPECT_EQ(vertexMap.find(source->p_start_vertex)->second, copy->p_start_vertex);
        EXPECT_EQ(vertexMap.find(source->p_end_vertex)->second, copy->p_end_vertex);
        // The curves must be separate objects, since each store holds its own.
        EXPECT_NE(source->p_curve, copy->p_curve);
    }
    bool bad = true;
    EXPECT_EQ(1000, CheckEdgeIntegrity(target, 0.0, bad));
    EXPECT_FALSE(bad);
}

TEST(QxSpxSolidComponentsRepair, ExplodeKeepsASeamUsedTwiceByOneFaceOnOneEdge)
{
    QxSpxSolidComponents store;
    std::uint32_t v = 0, seam = 0, loop = 0, face = 0, other = 0, otherLoop = 0;
    ASSERT_EQ(1000, store.AddVertex(P(0, 0, 0), v));
    ASSERT_EQ(1000, store.AddVertex(P(0, 0, 1), v));
    ASSERT_EQ(1000, store.AddStraightEdge(0, 1, 0.0, seam));
    ASSERT_EQ(1000, store.AddLoop(loop));
    // One loop uses the seam forwards and backwards, as on a closed surface cut open. The second
    // face below does the same with the same edge, so the edge has four uses but only two owners.
    ASSERT_EQ(1000, store.AddLoopEdge(loop, true, seam, true));
    ASSERT_EQ(1000, store.AddLoopEdge(loop, true, seam, false));
    ASSERT_EQ(1000, store.AddNewFace(NewUnitPlane(), true, true, Indices({loop}), 0.0, face));
    ASSERT_EQ(1000, store.AddLoop(otherLoop));
    ASSERT_EQ(1000, store.AddLoopEdge(otherLoop, true, seam, true));
    ASSERT_EQ(1000, store.AddLoopEdge(otherLoop, true, seam, false));
    ASSERT_EQ(1000, store.AddNewFace(NewUnitPlane(), true, true, Indices({otherLoop}), 0.0, other));

    // The split goes by face and not by use: one edge becomes two, not four, and two vertices
    // become four.
    ASSERT_EQ(1000, store.ExplodeFaces());
    EXPECT_EQ(2u, store.GetNumberEdges());
    EXPECT_EQ(4u, store.GetNumberVertices());
    QxSpxSolidLoop const* first = store.GetLoop(loop);
    QxSpxSolidLoop const* second = store.GetLoop(otherLoop);
    EXPECT_EQ(0u, first->p_edge_uses[0]->p_index);
    EXPECT_EQ(0u, first->p_edge_uses[1]->p_index);
    // Both uses of the second face must move to the same new edge 1, whose ends are the new
    // vertices 2 and 3. The first face stays on edge 0.
    EXPECT_EQ(1u, second->p_edge_uses[0]->p_index);
    EXPECT_EQ(1u, second->p_edge_uses[1]->p_index);
    EXPECT_EQ(2u, store.GetEdge(1)->p_start_vertex);
    EXPECT_EQ(3u, store.GetEdge(1)->p_end_vertex);
}

TEST(QxSpxSolidComponentsRepair, ExplodeOfAUseNamingAMissingEdgeFails)
{
    QxSpxSolidComponents store;
    std::uint32_t loop = 0, face = 0;
    ASSERT_EQ(1000, store.AddLoop(loop));
    std::uint32_t index = 0;
    ASSERT_EQ(1000, store.AddVertex(P(0, 0, 0), index));
    // Edge 0 runs from vertex 0 to itself and is the only edge, so the index 7 written below names
    // nothing.
    ASSERT_EQ(1000, store.AddStraightEdge(0, 0, 0.0, index));
    ASSERT_EQ(1000, store.AddLoopEdge(loop, true, index, true));
    // The store refuses a missing edge; a record changed behind it may name one.
    store.GetInternal()->p_loops[loop]->p_edge_uses[0]->p_index = 7;
    ASSERT_EQ(1000, store.AddNewFace(NewUnitPlane(), true, true, Indices({loop}), 0.0, face));
    EXPECT_EQ(1001, store.ExplodeFaces());
}

// A square loop on the unit plane (u = x, v = y) whose parameter curves are
// given per use; the edges are the square's sides.
struct UVSquare {
    QxSpxSolidComponents store;
    std::uint32_t loop = 0;
    point corners[4] = {P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0)};

    // Takes one list of parameter curves per side, starting with the bottom one. Fewer than four
    // lists leave the loop open, and an empty list makes a use without parameter curves. The
    // curves and the surface are passed on to the store.
    void Build(QxSpxSurface* surface, std::vector<std::vector<QxSpxCurve*>> const& uv)
    {
        std::uint32_t index = 0, face = 0;
        for (point const& c : corners)
            ASSERT_EQ(1000, store.AddVertex(c, index));
        ASSERT_EQ(1000, store.AddLoop(loop));
        for (std::uint32_t k = 0; k < uv.size(); ++k) {
            ASSERT_EQ(1000, store.AddStraightEdge(k, (k + 1) % 4, 0.0, index));
            QxStdVector<QxSpxCurve*> curves;
            for (QxSpxCurve* c : uv[k])
                curves.push_back(c);
            ASSERT_EQ(1000, QxFOIsOkay(curves));
            ASSERT_EQ(1000, store.AddLoopEdge(loop, true, index, true, curves, true));
        }
        ASSERT_EQ(1000, store.AddNewFace(surface, true, true, Indices({loop}), 0.0, face));
    }
    // Needs a use with at least one parameter curve. Call it again after a repair, because the
    // curve behind an earlier pointer may have been replaced.
    QxSpxCurve* UV(std::uint32_t use) { return store.GetLoop(loop)->p_edge_uses[use]->p_parameter_curves[0]; }
};

// Compares u and v only, as z has no meaning for a parameter curve.
void ExpectEnds(QxSpxCurve const* curve, point start, point end)
{
    point s, e;
    ASSERT_EQ(1000, curve->GetEndPoints(s, e));
    EXPECT_NEAR(start.x, s.x, 1e-15);
    EXPECT_NEAR(start.y, s.y, 1e-15);
    EXPECT_NEAR(end.x, e.x, 1e-15);
    EXPECT_NEAR(end.y, e.y, 1e-15);
}

TEST(QxSpxSolidComponentsRepair, SmallGapsAreClosedTinyOnesLeftAndHolesOnAPlaneGiveUp)
{
    // The first side ends at u = 1 + gap while the next starts at u = 1. A gap of 1e-13 is left as
    // it is, 5e-7 is closed so that the end becomes exactly 1.0, and 2e-6 is too wide and stays.
    struct Case {
        double gap;
        bool gaveUp;
        double endAfter;
    } cases[] = {{1e-13, false, 1 + 1e-13}, {5e-7, false, 1.0}, {2e-6, true, 1 + 2e-6}};
    for (Case const& c : cases) {
        UVSquare sq;
        sq.Build(NewUnitPlane(), {{new QxSpxStraight(P(0, 0, 0), P(1 + c.gap, 0, 0))},
                                  {new QxSpxStraight(P(1, 0, 0), P(1, 1, 0))},
                                  {new QxSpxStraight(P(1, 1, 0), P(0, 1, 0))},
                                  {new QxSpxStraight(P(0, 1, 0), P(0, 0, 0))}});
        bool gaveUp = !c.gaveUp;
        // Giving up is not an error: the status is 1000 in all three rows and only the flag tells
        // them apart.
        ASSERT_EQ(1000, sq.store.FixUVHoles(gaveUp)) << c.gap;
        EXPECT_EQ(c.gaveUp, gaveUp) << c.gap;
        // A plane has no pole to run along, so no use may be inserted, whichever way the case
        // ends.
        EXPECT_EQ(4u, sq.store.GetLoop(sq.loop)->p_edge_uses.size());
        point s, e;
        ASSERT_EQ(1000, sq.UV(0)->GetEndPoints(s, e));
        EXPECT_EQ(c.endAfter, e.x) << c.gap;
    }
}

TEST(QxSpxSolidComponentsRepair, MissingParameterCurvesFailFixUVHoles)
{
    UVSquare sq;
    // The second side has an empty list. The call must fail with 1001 and still clear gaveUp,
    // which was set to true beforehand.
    sq.Build(NewUnitPlane(), {{new QxSpxStraight(P(0, 0, 0), P(1, 0, 0))},
                              {},
                              {new QxSpxStraight(P(1, 1, 0), P(0, 1, 0))},
                              {new QxSpxStraight(P(0, 1, 0), P(0, 0, 0))}});
    bool gaveUp = true;
    EXPECT_EQ(1001, sq.store.FixUVHoles(gaveUp));
    EXPECT_FALSE(gaveUp);
}

TEST(QxSpxSolidComponentsRepair, AHoleAtTheSpherePoleGetsAVertexUseAlongThePole)
{
    QxSpxSolidComponents store;
    std::uint32_t index = 0, loop = 0, face = 0;
    QxSpxSphere* sphere = new QxSpxSphere;
    ASSERT_EQ(1000, sphere->SetSphere(P(0, 0, 0), 1.0));
    point onSphere[3];
    ASSERT_EQ(1000, sphere->Evaluate(0.0, 0.0, onSphere[0]));
    ASSERT_EQ(1000, sphere->Evaluate(0.0, kHalfPi, onSphere[1]));
    ASSERT_EQ(1000, sphere->Evaluate(1.5, 0.0, onSphere[2]));
    for (point const& p : onSphere)
        ASSERT_EQ(1000, store.AddVertex(p, index));
    ASSERT_EQ(1000, store.AddLoop(loop));
    // The first curve stops at (0, 1.5) and the second starts at (1.5, 1.5), a hole 1.5 wide just
    // below the pole at v = 1.5708. The third curve misses the start by 5e-7, which is small
    // enough to be closed directly.
    point uv[3][2] = {{P(0, 0, 0), P(0, 1.5, 0)}, {P(1.5, 1.5, 0), P(1.5, 0, 0)}, {P(1.5, 0, 0), P(0, 5e-7, 0)}};
    for (std::uint32_t k = 0; k < 3; ++k) {
        ASSERT_EQ(1000, store.AddStraightEdge(k, (k + 1) % 3, 0.0, index));
        ASSERT_EQ(1000,
                  store.AddLoopEdge(loop, true, index, true, Curves({new QxSpxStraight(uv[k][0], uv[k][1])}), true));
    }
    ASSERT_EQ(1000, store.AddNewFace(sphere, true, true, Indices({loop}), 0.0, face));

    bool gaveUp = true;
    ASSERT_EQ(1000, store.FixUVHoles(gaveUp));
    EXPECT_FALSE(gaveUp);
    QxSpxSolidLoop const* record = store.GetLoop(loop);
    // The filler goes in behind the first use, so the second and third uses move to positions 2
    // and 3.
    ASSERT_EQ(4u, record->p_edge_uses.size());
    QxSpxSolidEdgeUse const* filler = record->p_edge_uses[1];
    EXPECT_FALSE(filler->p_is_edge);
    EXPECT_EQ(1u, filler->p_index); // where the first use ends: the pole
    EXPECT_TRUE(filler->p_sense);
    ASSERT_EQ(1u, filler->p_parameter_curves.size());
    // The filler runs along the pole from u = 0 to u = 1.5. Its neighbours' ends are pulled from v
    // = 1.5 up to the same v, otherwise new gaps of about 0.07 would remain.
    ExpectEnds(filler->p_parameter_curves[0], P(0, kHalfPi, 0), P(1.5, kHalfPi, 0));
    ExpectEnds(record->p_edge_uses[0]->p_parameter_curves[0], P(0, 0, 0), P(0, kHalfPi, 0));
    ExpectEnds(record->p_edge_uses[2]->p_parameter_curves[0], P(1.5, kHalfPi, 0), P(1.5, 0, 0));
    ExpectEnds(record->p_edge_uses[3]->p_parameter_curves[0], P(1.5, 0, 0), P(0, 0, 0));
}

TEST(QxSpxSolidComponentsRepair, AHoleAfterAVertexUseFails)
{
    QxSpxSolidComponents store;
    std::uint32_t index = 0, loop = 0, face = 0;
    ASSERT_EQ(1000, store.AddVertex(P(0, 0, 0), index));
    ASSERT_EQ(1000, store.AddLoop(loop));
    // The loop's only use is also its own successor, so the hole lies between (0.5, 0) and (0, 0).
    // Here the call returns 1001, where a hole after an edge use on a plane only sets gaveUp.
    ASSERT_EQ(1000, store.AddLoopEdge(loop, false, 0, true,
                                      Curves({new QxSpxStraight(P(0, 0, 0), P(0.5, 0, 0))}), true));
    ASSERT_EQ(1000, store.AddNewFace(NewUnitPlane(), true, true, Indices({loop}), 0.0, face));
    bool gaveUp = true;
    EXPECT_EQ(1001, store.FixUVHoles(gaveUp));
}

TEST(QxSpxSolidComponentsRepair, ParameterCurvesFollowTheEdgeRangeBeyondOneMillionth)
{
    // The edge runs over 0 to 1 and the parameter curve over start to 1. A difference of exactly
    // 1e-6 is still accepted, and 2e-6 leads to a new curve.
    struct Case {
        double start;
        bool replaced;
    } cases[] = {{1e-6, false}, {2e-6, true}};
    for (Case const& c : cases) {
        UVSquare sq;
        QxSpxReparameterizedCurve* uv = new QxSpxReparameterizedCurve;
        QxSpxStraight side(P(0, 0, 0), P(1, 0, 0));
        // The new curve follows the same line as side and differs only in where its range begins.
        ASSERT_EQ(1000, uv->Create(&side, c.start, 1.0));
        sq.Build(NewUnitPlane(), {{uv}, {new QxSpxStraight(P(1, 0, 0), P(1, 1, 0))}});
        // A vertex use is passed over.
        ASSERT_EQ(1000, sq.store.AddLoopEdge(sq.loop, false, 0, true));
        // This curve already fits its edge, so the very same object must be there afterwards.
        QxSpxCurve const* second = sq.UV(1);
        ASSERT_EQ(1000, sq.store.FixUVParameterization());
        EXPECT_EQ(second, sq.UV(1));
        // From here on uv is good only as an address to compare. Once replaced, the curve it
        // pointed to may be gone, so it must not be dereferenced.
        EXPECT_EQ(c.replaced, sq.UV(0) != uv) << c.start;
        double s0, s1;
        ASSERT_EQ(1000, sq.UV(0)->GetParameterRange(s0, s1));
        EXPECT_EQ(c.replaced ? 0.0 : c.start, s0);
        EXPECT_EQ(1.0, s1);
        // Only the range may change; the ends stay at (0, 0) and (1, 0) whether the curve was
        // replaced or not.
        ExpectEnds(sq.UV(0), P(0, 0, 0), P(1, 0, 0));
    }
}

TEST(QxSpxSolidComponentsRepair, AnEdgeUseWithTwoParameterCurvesFailsFixUVParameterization)
{
    UVSquare sq;
    // Two halves joined at u = 0.5 cover the side without a gap, yet the call accepts just one
    // curve per edge use.
    sq.Build(NewUnitPlane(), {{new QxSpxStraight(P(0, 0, 0), P(0.5, 0, 0)), new QxSpxStraight(P(0.5, 0, 0), P(1, 0, 0))}});
    EXPECT_EQ(1001, sq.store.FixUVParameterization());
}

// The sides of the unit plane's boundary loop taken from its NURBS form.
TEST(QxSpxSolidComponentsRepair, MakeEdgeTakesTheIsoCurveOrAVertexUseAndRefusesAnOpenCollapsedSide)
{
    // The NURBS form is made with this stack and never deleted here, so the stack is declared
    // first and outlives its use.
    QxSpxStack stack;
    // This plane is never handed to a store, so the test has to own it.
    QxStdAutoPtr<QxSpxPlane> plane(NewUnitPlane());
    surface* nurbs = nullptr;
    ASSERT_EQ(1000, plane->MakeNurbs(stack(), 1e-9, nurbs));
    QxSpxSolidComponents store;
    std::uint32_t index = 0, loop = 0;
    ASSERT_EQ(1000, store.AddVertex(P(0, 0, 0), index));
    ASSERT_EQ(1000, store.AddVertex(P(1, 0, 0), index));
    ASSERT_EQ(1000, store.AddLoop(loop));

    // Reversing swaps the vertices and the direction of the edge curve. The parameter curve is
    // expected to run from (0, 0) to (1, 0) in both rows.
    struct Case {
        bool reverse;
        point from, to;
    } cases[] = {{false, P(0, 0, 0), P(1, 0, 0)}, {true, P(1, 0, 0), P(0, 0, 0)}};
    for (Case const& c : cases) {
        // The count before the call is also the index of the edge about to be added, and of its
        // use, because each row adds exactly one of both.
        std::uint32_t edges = store.GetNumberEdges();
        ASSERT_EQ(1000, MakeEdge(stack(), store, plane.get(), nurbs, loop, false, 0.0, 1, c.reverse ? 1 : 0,
                                 c.reverse ? 0 : 1, P(0, 0, 0), P(1, 0, 0), c.reverse));
        ASSERT_EQ(edges + 1, store.GetNumberEdges());
        point s, e;
        ASSERT_EQ(1000, store.GetEdge(edges)->p_curve->GetEndPoints(s, e));
        EXPECT_NEAR(0.0, Distance(s, c.from), 1e-12) << c.reverse;
        EXPECT_NEAR(0.0, Distance(e, c.to), 1e-12) << c.reverse;
        QxSpxSolidEdgeUse const* use = store.GetLoop(loop)->p_edge_uses[edges];
        EXPECT_TRUE(use->p_is_edge);
        EXPECT_EQ(edges, use->p_index);
        EXPECT_TRUE(use->p_sense);
        ASSERT_EQ(1u, use->p_parameter_curves.size());
        ExpectEnds(use->p_parameter_curves[0], P(0, 0, 0), P(1, 0, 0));
    }
    // A side marked as collapsed must start and end on one vertex. Vertices 0 and 1 differ, so the
    // call fails, and the loop must still have its two uses.
    EXPECT_EQ(1001, MakeEdge(stack(), store, plane.get(), nurbs, loop, true, 0.0, 1, 0, 1, P(0, 0, 0),
                             P(1, 0, 0), false));
    EXPECT_EQ(2u, store.GetLoop(loop)->p_edge_uses.size());
    // With vertex 1 at both ends the collapsed side becomes a vertex use, and the number of edges
    // stays at two.
    ASSERT_EQ(1000, MakeEdge(stack(), store, plane.get(), nurbs, loop, true, 0.0, 1, 1, 1, P(1, 0, 0),
                             P(1, 1, 0), false));
    ASSERT_EQ(3u, store.GetLoop(loop)->p_edge_uses.size());
    EXPECT_FALSE(store.GetLoop(loop)->p_edge_uses[2]->p_is_edge);
    EXPECT_EQ(1u, store.GetLoop(loop)->p_edge_uses[2]->p_index);
    EXPECT_EQ(2u, store.GetNumberEdges());
}

TEST(QxSpxSolidComponentsRepair, ReuseEdgeAppendsAReversedUseWithAStraightParameterCurve)
{
    QxSpxSolidComponents store;
    std::uint32_t loop = 0, index = 0;
    ASSERT_EQ(1000, store.AddVertex(P(0, 0, 0), index));
    // Four edges are added so that index 3 exists. Their shape does not matter, so all of them
    // start and end on vertex 0.
    for (int k = 0; k < 4; ++k)
        ASSERT_EQ(1000, store.AddStraightEdge(0, 0, 0.0, index));
    ASSERT_EQ(1000, store.AddLoop(loop));
    // The reversal goes into the use's sense alone: the parameter curve keeps the order of the
    // points given, from (0, 1) to (0, 0).
    ASSERT_EQ(1000, ReuseEdge(store, loop, P(0, 1, 0), P(0, 0, 0), true, 3));
    QxSpxSolidEdgeUse const* use = store.GetLoop(loop)->p_edge_uses[0];
    EXPECT_TRUE(use->p_is_edge);
    EXPECT_EQ(3u, use->p_index);
    EXPECT_FALSE(use->p_sense);
    ASSERT_EQ(1u, use->p_parameter_curves.size());
    ExpectEnds(use->p_parameter_curves[0], P(0, 1, 0), P(0, 0, 0));
    // The store has one loop, so loop 5 does not exist and the call must fail.
    EXPECT_EQ(1001, ReuseEdge(store, 5, P(0, 1, 0), P(0, 0, 0), true, 3));
}

TEST(QxSpxSolidComponentsRepair, FaceToleranceRisesToTwiceTheLargestSampleDistance)
{
    // The edge climbs from the plane to height z, so its far end is the farthest point. A height
    // of 0.25 gives the tolerance 2 * 0.25 = 0.5, while 4e-7 is too little to raise it from 0.
    struct Case {
        double z;
        double tolerance;
    } cases[] = {{4e-7, 0.0}, {0.25, 0.5}};
    for (Case const& c : cases) {
        QxSpxSolidComponents store;
        std::uint32_t index = 0, loop = 0, face = 0;
        ASSERT_EQ(1000, store.AddVertex(P(0, 0, 0), index));
        ASSERT_EQ(1000, store.AddVertex(P(1, 0, c.z), index));
        ASSERT_EQ(1000, store.AddStraightEdge(0, 1, 0.0, index));
        ASSERT_EQ(1000, store.AddLoop(loop));
        // Using the edge there and back closes the loop with a single edge.
        ASSERT_EQ(1000, store.AddLoopEdge(loop, true, 0, true));
        ASSERT_EQ(1000, store.AddLoopEdge(loop, true, 0, false));
        ASSERT_EQ(1000, store.AddNewFace(NewUnitPlane(), true, true, Indices({loop}), 0.0, face));
        double distance = 1.0;
        ASSERT_EQ(1000, FindMaxLoopDistanceToFace(store, distance));
        // The reported distance is 0 in both rows, and the height of 0.25 shows only in the face's
        // tolerance.
        EXPECT_EQ(0.0, distance);
        EXPECT_NEAR(c.tolerance, store.GetFace(face)->p_tolerance, 1e-15) << c.z;
    }
}

// A face on the unit sphere with a loop whose window can be found and, when
// asked, a second loop through the centre, whose window cannot.
struct SphereFace {
    QxSpxSolidComponents store;
    QxSpxSphere* sphere = nullptr;
    std::vector<std::uint32_t> loops;

    void Build(bool withBadLoop)
    {
        sphere = new QxSpxSphere;
        ASSERT_EQ(1000, sphere->SetSphere(P(0, 0, 0), 1.0));
        std::uint32_t index = 0, loop = 0, face = 0;
        // The three corners (1, 0), (2, 0) and (1.5, 0.5) in u and v form a small triangle that
        // stays away from the poles and from u = 0.
        double us[3] = {1.0, 2.0, 1.5};
        double vs[3] = {0.0, 0.0, 0.5};
        for (int k = 0; k < 3; ++k) {
            point p;
            ASSERT_EQ(1000, sphere->Evaluate(us[k], vs[k], p));
            ASSERT_EQ(1000, store.AddVertex(p, index));
        }
        ASSERT_EQ(1000, store.AddLoop(loop));
        loops.push_back(loop);
        for (std::uint32_t k = 0; k < 3; ++k) {
            ASSERT_EQ(1000, store.AddStraightEdge(k, (k + 1) % 3, 0.0, index));
            ASSERT_EQ(1000, store.AddLoopEdge(loop, true, index, true,
                                              Curves({new QxSpxStraight(P(us[k], vs[k], 0),
                                                                        P(us[(k + 1) % 3], vs[(k + 1) % 3], 0))}),
                                              true));
        }
        if (withBadLoop) {
            ASSERT_EQ(1000, store.AddVertex(P(0, 0, 0), index));
            // index goes in as the number of the centre vertex and comes back as the number of the
            // new edge, which the loop use below relies on.
            ASSERT_EQ(1000, store.AddStraightEdge(index, index, 0.0, index));
            ASSERT_EQ(1000, store.AddLoop(loop));
            loops.push_back(loop);
            ASSERT_EQ(1000, store.AddLoopEdge(loop, true, index, true,
                                              Curves({new QxSpxStraight(P(0, 0, 0), P(0, 0, 0))}), true));
        }
        QxStdVector<std::uint32_t> list;
        for (std::uint32_t l : loops)
            list.push_back(l);
        ASSERT_EQ(1000, QxFOIsOkay(list));
        ASSERT_EQ(1000, store.AddNewFace(sphere, true, true, list, 0.0, face));
        // Reads the sphere back from the face, so the tests watch the surface that the store
        // holds. The cast is right only while the face holds the sphere itself and not a wrapper
        // around it.
        sphere = static_cast<QxSpxSphere*>(store.GetInternal()->p_faces[face]->p_surface);
    }
    // Counts over the loops made by Build: three curves for the triangle, and a fourth when the
    // loop through the centre is added.
    std::size_t ParameterCurves() const
    {
        std::size_t n = 0;
        for (std::uint32_t l : loops)
            for (std::uint32_t u = 0; u < store.GetLoop(l)->p_edge_uses.size(); ++u)
                n += store.GetLoop(l)->p_edge_uses[u]->p_parameter_curves.size();
        return n;
    }
};

TEST(QxSpxSolidComponentsRepair, RealignSphereTurnsTheSphereAndDropsParameterCurves)
{
    SphereFace s;
    s.Build(false);
    point xBefore = s.sphere->GetSystem().GetXAxis();
    ASSERT_EQ(1000, s.store.GetInternal()->RealignSphere(s.store.GetInternal()->p_faces[0], s.sphere));
    // Turning the sphere gives its points other u and v values, so curves drawn in the old ones
    // would no longer fit and must go.
    EXPECT_EQ(0u, s.ParameterCurves());
    point xAfter = s.sphere->GetSystem().GetXAxis();
    EXPECT_GT(Distance(xBefore, xAfter), 1e-3);
}

TEST(QxSpxSolidComponentsRepair, RealignSphereWithAnUnfindableWindowChangesNothing)
{
    SphereFace s;
    s.Build(true);
    // Precondition of the case: the second loop's window cannot be found.
    QxSpxTrimLoop* trim = nullptr;
    // The trim loop made here belongs to the test, and the holder deletes it.
    ASSERT_EQ(1000, s.store.GetInternal()->MakeLoop(nullptr, s.loops[1], trim));
    QxStdAutoPtr<QxSpxTrimLoop> holder(trim);
    ASSERT_NE(nullptr, trim);
    double w[4];
    ASSERT_NE(1000, FindSphereLoopBox(s.sphere, trim->GetModelSpaceLoop(), w[0], w[1], w[2], w[3]));

    point xBefore = s.sphere->GetSystem().GetXAxis();
    // Finding no window is not a failure: the status is 1000, but sphere and curves must stay as
    // they were. Dropping the first loop's curves before the second window is known would break
    // this.
    ASSERT_EQ(1000, s.store.GetInternal()->RealignSphere(s.store.GetInternal()->p_faces[0], s.sphere));
    // The first loop's window was found, but its parameter curves stay.
    EXPECT_EQ(4u, s.ParameterCurves());
    EXPECT_EQ(0.0, Distance(xBefore, s.sphere->GetSystem().GetXAxis()));
}

} // namespace
