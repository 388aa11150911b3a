// Corner topology on the unit box and on a square pyramid (whose apex has
// four edges): the skeleton of fillet vertices and edges each corner builds,
// and the edge tests around the corner vertex.

#include "support/GkFilletFixtures.h"
#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "../../../Modelcore/src/GkFilletCornerTopologyInternal.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFilletCorner.h"
#include "GkFilletExecutive.h"
#include "GkFilletGeom.h"
#include "GkFilletLaw.h"
#include "GkFilletStandardSolver.h"
#include "GkPlane.h"
#include "GkVertexuse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace gktest;

namespace {

double const kPi = 3.141592653589793;

// A constant-radius solver answering another solver type.
class TypedSolver : public GkConstantRadiusFS {
public:
    // The arguments match the ones Fillet passes by default, so a solver made here differs from a
    // usual one just in the type it answers.
    TypedSolver(const GkContext& context, GkEdgeuse* edgeuse, long type)
        : GkConstantRadiusFS(context, 1e-6, 0.1, 1e-3, 0.25, edgeuse, nullptr), m_lType(type)
    {
    }
    // Answers the stored number whatever the base class would say, which lets a test present a
    // type to code that branches on it without building a real solver of that type.
    virtual long GetSolverType() { return m_lType; }
    long m_lType;
};

// The square pyramid over [0,1]^2 with its apex (vertex 4) at (0.5, 0.5, 1).
TopoImageSpec PyramidSpec(const GkContext& context)
{
    TopoImageSpec spec;
    spec.solid = 1;
    // Points 0 to 3 go round the base and point 4 is the apex, so each side face is a base edge
    // plus 4.
    spec.points = {GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1, 1, 0), GkVector3d(0, 1, 0),
                   GkVector3d(0.5, 0.5, 1)};
    // Each ring runs counter-clockwise seen from outside the solid. The base is therefore listed
    // as 0, 3, 2, 1, and every edge is walked once in each direction by its two faces: the base
    // takes 1 to 0 where the first side takes 0 to 1. A ring turned round would break that
    // pairing.
    std::vector<std::vector<int>> const faces = {{0, 3, 2, 1}, {0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}};
    for (auto const& f : faces)
        AddRingEdges(context, spec, f);
    // A second pass, because PlanarFace is handed the spec itself: the edges of all rings are in
    // it before the first face is made.
    for (auto const& f : faces)
        spec.faces.push_back(PlanarFace(context, spec, f));
    return spec;
}

// The unit box with its edge along x at y = z = 0 split at (0.5, 0, 0)
// (vertex 8), where only the two halves meet.
TopoImageSpec SplitBoxSpec(const GkContext& context)
{
    TopoImageSpec spec;
    spec.solid = 1;
    // The bits of i are the coordinates: bit 0 is x, bit 1 is y and bit 2 is z, so i = 5 (binary
    // 101) gives (1, 0, 1). The face rings below depend on this numbering.
    for (int i = 0; i < 8; ++i)
        spec.points.push_back(GkVector3d(i & 1, (i >> 1) & 1, (i >> 2) & 1));
    spec.points.push_back(GkVector3d(0.5, 0, 0));
    // Only the faces z = 0 and y = 0 contain the split edge, so vertex 8 stands in just those two
    // rings, walked 1, 8, 0 in one and 0, 8, 1 in the other. Leaving it out of either would give
    // the two faces different edges there.
    std::vector<std::vector<int>> const faces = {{0, 2, 3, 1, 8}, {4, 5, 7, 6}, {0, 8, 1, 5, 4},
                                                 {2, 6, 7, 3},    {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (auto const& f : faces)
        AddRingEdges(context, spec, f);
    for (auto const& f : faces)
        spec.faces.push_back(PlanarFace(context, spec, f));
    return spec;
}

// Holds one model, the executive working on it and the corner under test. A test first builds the
// model, then loads solvers with Fillet, then creates a corner with Make; the helpers that read
// types and edges look at the corner made last. The order matters because solvers need the model's
// edgeuses and a corner needs the executive.
class CornerTopology : public ::testing::Test {
protected:
    // ASSERT_NE leaves the function it stands in, so Build has to return void. When the model is
    // null no executive is created, and TearDown allows for that.
    void Build(TopoImageSpec spec)
    {
        model = BuildBrep(ctx, spec);
        ASSERT_NE(nullptr, model);
        executive = new GkFilletExecutive(ctx, model, 0);
    }
    // Takes things down in reverse order of use: the corner, which was given the executive, goes
    // first, and the model, which the executive was given, goes last. Deleting a null model does
    // nothing, so this also works after a failed build.
    void TearDown() override
    {
        corner.reset();
        if (executive) {
            // The fillet brep has to be fetched while the executive still exists. It is deleted
            // separately, after the executive.
            GkBrep* fb = executive->GetFilletBrep();
            delete executive;
            delete fb;
        }
        delete model;
    }

    // Looks a model vertex up by position, within 1e-9, so that tests need not know in which order
    // the brep lists its vertices. Gives null when none is there.
    GkVertex* VertexAt(const GkVector3d& p)
    {
        GkTA<GkVertex*> vertices(ctx);
        model->GetVertices(vertices);
        for (unsigned long i = 0; i < vertices.GetSize(); ++i)
            if ((vertices[i]->GetPoint() - p).Length() < 1e-9)
                return vertices[i];
        return nullptr;
    }
    // The edges at v, in the order of the corner walk starting at `first`.
    GkEdge* EdgeTo(GkVertex* v, const GkVector3d& q)
    {
        // Finds the edge joining v to the vertex at q by comparing the far end of each edge at v
        // with q. The result is null if no edge leads there; v itself must not be null.
        GkTA<GkEdge*> edges(ctx);
        v->GetEdges(edges);
        for (unsigned long i = 0; i < edges.GetSize(); ++i)
            if ((edges[i]->GetOtherVertex(v)->GetPoint() - q).Length() < 1e-9)
                return edges[i];
        return nullptr;
    }
    // Creates a constant-radius solver on the edge's primary edgeuse and loads it into the
    // executive. The fixture keeps no pointer to it and never deletes it. The null last argument
    // means there is no second radius.
    GkFilletSolver* Fillet(GkEdge* edge, double radius = 0.25)
    {
        GkFilletSolver* s = new (ctx) GkConstantRadiusFS(ctx, 1e-6, 0.1, 1e-3, radius, edge->GetPrimaryEdgeuse(),
                                                         nullptr);
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. 1000 is the status for success throughout these tests.
        EXPECT_EQ(1000, executive->LoadFilletSolver(s));
        return s;
    }
    // An edgeuse has a direction, and its own vertexuse is at the start of it; this is what tells
    // the two uses of an edge apart at a corner.
    static GkVertex* StartOf(const GkEdgeuse* e) { return e->GetVertexuse()->GetVertex(); }
    // The solver's edgeuse that starts at v.
    static GkEdgeuse* UseAt(GkFilletSolver* s, const GkVertex* v)
    {
        // The second edgeuse is returned without a check, so v must be an end of the filleted
        // edge. On a closed edge both uses start at v and edgeuse 0 is taken.
        return StartOf(s->GetEdgeuse(0)) == v ? s->GetEdgeuse(0) : s->GetEdgeuse(1);
    }
    // The edgeuses around v as the corner factory lists them: clockwise from
    // e0, each edge once, a filleted edge by its filleted edgeuse.
    GkTA<GkEdgeuse*>* Ring(GkEdgeuse* e0, const std::vector<GkEdgeuse*>& filleted)
    {
        // The walk steps from face to face around the vertex. Its result becomes the corner's list
        // of edgeuses, with e0 at index 0, and several tests below compute neighbours from those
        // positions.
        GkTA<GkEdgeuse*>* ring = new (ctx) GkTA<GkEdgeuse*>(ctx);
        ring->Add(e0);
        GkEdgeuse* current = e0;
        // The bound ends the walk on topology that never leads back to e0; the corners built here
        // have at most four edges.
        for (int guard = 0; guard < 64; ++guard) {
            // The clockwise neighbour in the loop arrives at the vertex, so its radial, the use of
            // the same edge on the next face, leaves the vertex again. That makes it the place to
            // continue from.
            GkEdgeuse* const cw = current->GetCWEdgeuse();
            GkEdgeuse* const r = cw->GetRadial();
            GkEdgeuse* const before = current;
            // Advanced before any of the tests below, so that each continue skips the listing of
            // an edge but still moves the walk on.
            current = r;
            // Compares edgeuses and not edges. A closed edge comes past twice, by different uses,
            // and the walk must go on when it meets the other use of its first edge.
            if (r == e0)
                break;
            // A loop made of one closed edge is its own clockwise neighbour, as on the cap of a
            // cylinder. Such a step only crosses to the other face of the same edge and finds
            // nothing new.
            if (before->GetEdge() == cw->GetEdge())
                continue;
            // An edge with both ends at this vertex is reached once per end. Searching the list by
            // edge keeps it to a single entry.
            bool listed = false;
            for (unsigned long i = 0; i < ring->GetSize(); ++i)
                listed = listed || (*ring)[i]->GetEdge() == r->GetEdge();
            if (listed)
                continue;
            // The walk may arrive on a different use of a filleted edge than the one the caller
            // named. The caller's use replaces it, so that the list and the ring agree about
            // filleted edges.
            GkEdgeuse* use = r;
            for (GkEdgeuse* f : filleted)
                if (f->GetEdge() == r->GetEdge())
                    use = f;
            ring->Add(use);
        }
        return ring;
    }
    // Builds a corner of type T with the two lists it needs, both handed over on the heap and not
    // deleted here. The list of filleted edgeuses must not be empty, because its first entry
    // starts the ring.
    template <class T> T* Make(GkVertex* v, const std::vector<GkEdgeuse*>& filleted)
    {
        GkTA<GkEdgeuse*>* list = new (ctx) GkTA<GkEdgeuse*>(ctx);
        for (GkEdgeuse* f : filleted)
            list->Add(f);
        T* c = new (ctx) T(ctx, v, list, Ring(filleted[0], filleted), executive, 1e-6, 1e-3);
        // The fixture owns the corner, and the previous one is destroyed at this point. Pointers
        // to an earlier corner must not be used after the next Make, while the solvers stay loaded
        // in the executive.
        corner.reset(c);
        return c;
    }
    // The types come in the corner's own vertex order, so comparing the whole vector checks
    // number, kind and sequence at once.
    std::vector<int> VertexTypes() const
    {
        std::vector<int> types;
        for (unsigned long i = 0; i < corner->GetFilletVertices().GetSize(); ++i)
            types.push_back(corner->GetFilletVertices()[i]->GetFilletVertexType());
        return types;
    }
    std::vector<GkFilletEdge*> Edges() const
    {
        GkTA<GkFilletEdge*> edges(ctx);
        corner->GetFilletEdges(edges);
        // Copies the pointers out, since the array they were collected in ends with this function.
        // Changing the returned vector therefore does not change the corner.
        return std::vector<GkFilletEdge*>(edges.GetDataArray(), edges.GetDataArray() + edges.GetSize());
    }
    std::vector<int> EdgeTypes() const
    {
        std::vector<int> types;
        for (GkFilletEdge* e : Edges())
            types.push_back(e->GetFilletEdgeType());
        return types;
    }
    // The cast is unchecked: it is valid for an edgeuse of a fillet edge, not for one taken from
    // the model.
    static GkFilletGeom* GeomOn(GkEdgeuse* e) { return static_cast<GkFilletEdgeuse*>(e)->GetFilletGeom(); }
    // Gives the fillet geometry on the other side of the edge, the first use that is not the
    // primary one. Together with GeomOn on the primary use it shows which two fillets an edge
    // separates; null means there is no second use.
    static GkFilletGeom* MateGeom(GkFilletEdge* e)
    {
        GkTA<GkEdgeuse*> uses(0, nullptr, 0);
        e->GetEdgeuses(uses);
        for (unsigned long i = 0; i < uses.GetSize(); ++i)
            if (uses[i] != e->GetPrimaryEdgeuse())
                return GeomOn(uses[i]);
        return nullptr;
    }

    // Declared first, so that it is destroyed after every other member; all of them are made with
    // this context.
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* model = nullptr;
    GkFilletExecutive* executive = nullptr;
    std::unique_ptr<GkFilletCorner> corner;
};

// The box corner at the origin and its three edges, all filleted.
class BoxCorner : public CornerTopology {
protected:
    void SetUp() override
    {
        Build(UnitBoxSpec(ctx));
        v = VertexAt(GkVector3d(0, 0, 0));
        ASSERT_NE(nullptr, v);
        // The order is relied on below: edges[0] runs along x, edges[1] along y and edges[2] along
        // z.
        for (GkVector3d q : {GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1)})
            edges.push_back(EdgeTo(v, q));
    }
    // Solvers on all three edges (made once); their edgeuses at the corner.
    std::vector<GkEdgeuse*> FilletAll()
    {
        // A later call returns the same edgeuses instead of loading three more solvers, which
        // matters to tests that make several corners in a loop. Solvers loaded directly through
        // Fillet are not noticed here, so a test uses one way or the other.
        if (all.empty())
            for (GkEdge* e : edges)
                all.push_back(UseAt(Fillet(e), v));
        return all;
    }
    GkVertex* v = nullptr;
    std::vector<GkEdge*> edges;
    std::vector<GkEdgeuse*> all;
};

// Opens the protected set-back distance to the tests, so they can choose a value directly. The
// inherited constructors are needed because Make passes the same arguments to every corner type.
class SetBackCorner : public GkFilletConvexNxNCorner {
public:
    using GkFilletConvexNxNCorner::GkFilletConvexNxNCorner;
    void SetSetBack(double d) { m_dSetBackDist = d; }
};

// The same access for the concave corner, which has a separate base class.
class ConcaveSetBackCorner : public GkFilletConcaveNxNCorner {
public:
    using GkFilletConcaveNxNCorner::GkFilletConcaveNxNCorner;
    void SetSetBack(double d) { m_dSetBackDist = d; }
};

// ---- the edge tests -----------------------------------------------------------------------------

TEST_F(BoxCorner, TheFaceOfTwoEdgeusesSkipsOnlyTheFaceOfTheThird)
{
    GkFilletSolver* s = Fillet(edges[0]);
    GkEdgeuse* a = s->GetEdgeuse(0);
    GkEdgeuse* b = a->GetRadial();
    // Both uses of one edge share both its faces: the first candidate wins
    // unless it is the excluded face.
    EXPECT_EQ(a->GetFace(), my_get_face_by_two_edgeuses(a, b, nullptr));
    // The third argument is an edgeuse whose face is skipped. With a excluded, the face of a no
    // longer counts and the other common face is left.
    EXPECT_EQ(b->GetFace(), my_get_face_by_two_edgeuses(a, b, a));
    EXPECT_EQ(nullptr, my_get_face_by_two_edgeuses(a, nullptr, nullptr));
    // Two edges at the corner share exactly one face.
    GkFilletSolver* t = Fillet(edges[1]);
    GkFace* shared = my_get_face_by_two_edgeuses(s->GetEdgeuse(0), t->GetEdgeuse(0), nullptr);
    ASSERT_NE(nullptr, shared);
    // Each edge lists its own faces, and a comparison that holds adds 1. The sum is 2 when the
    // shared face occurs once for each of the two edges.
    int count = 0;
    for (int k = 0; k < 2; ++k) {
        GkTA<GkFace*> faces(ctx);
        edges[k]->GetFaces(faces);
        for (unsigned long i = 0; i < faces.GetSize(); ++i)
            count += faces[i] == shared;
    }
    EXPECT_EQ(2, count);
    // Opposite edges of the box share none.
    GkEdge* far = EdgeTo(VertexAt(GkVector3d(1, 1, 1)), GkVector3d(1, 1, 0));
    // The far edge is the vertical one at x = y = 1, between the faces x = 1 and y = 1. The
    // filleted edge lies between y = 0 and z = 0, so there is nothing in common.
    EXPECT_EQ(nullptr, my_get_face_by_two_edgeuses(s->GetEdgeuse(0), far->GetPrimaryEdgeuse(), nullptr));
}

TEST_F(BoxCorner, TheSideEdgeuseLiesOnTheFaceWhereTheEdgesMeet)
{
    GkFilletSolver* s = Fillet(edges[0]);
    GkEdgeuse* f = UseAt(s, v);
    GkFilletCorner* c = Make<GkFilletNx1Corner>(v, {f});
    GkTA<GkEdgeuse*>& ring = *c->GetEdgeusesAroundVertex();
    ASSERT_EQ(3ul, ring.GetSize());
    // Entry 0 of the ring is the filleted edge itself, so only the other two can be sides.
    for (unsigned long i = 1; i < 3; ++i) {
        GkEdgeuse* found = my_find_side_edgeuse(f, ring[i]);
        ASSERT_NE(nullptr, found);
        EXPECT_EQ(ring[i]->GetEdge(), found->GetEdge());
        // Being next to the filleted edge in a loop proves that the use found is the one on the
        // common face. The other use of the same edge would pass the check on the edge but not
        // this one.
        EXPECT_TRUE(found->GetCWEdgeuse()->GetEdge() == edges[0] || found->GetCCWEdgeuse()->GetEdge() == edges[0]);
        // The rail that crosses it runs on its face.
        unsigned long const rail = s->FindIndexOfRailXSideEdgeuse(found);
        ASSERT_LT(rail, 2ul);
        // Rail k runs on the face of the solver's edgeuse k, so a rail index also selects a face.
        EXPECT_EQ(found->GetFace(), s->GetEdgeuse(rail)->GetFace());
    }
}

// The faces at a box edge turn by a right angle. A tolerance of exactly kPi / 2 still answers 0,
// and 1e-9 more answers 1, which pins the comparison as strict.
TEST_F(BoxCorner, TangencyOfAnEdgeIsStrictlyWithinTheTolerance)
{
    GkEdgeuse* e = edges[0]->GetPrimaryEdgeuse();
    struct Row {
        double tolerance;
        int tangential;
    } const rows[] = {{0.1, 0}, {kPi / 2, 0}, {kPi / 2 + 1e-9, 1}};
    for (Row const& row : rows)
        EXPECT_EQ(row.tangential, my_check_tangential_edgeuse(e, row.tolerance)) << row.tolerance;
}

TEST_F(BoxCorner, TheAngleBetweenEdgesLeavingTheCornerAndAFailureApart)
{
    GkFilletSolver* s = Fillet(edges[0]);
    GkFilletSolver* t = Fillet(edges[1]);
    // No angle is negative, so -1.0 shows later whether the function wrote to its output.
    double angle = -1.0;
    // The edges are perpendicular, so reversing either of them would give the same angle; which of
    // the two edgeuses is passed makes no difference here.
    EXPECT_EQ(1000, my_find_angle_between_edgeuses(v, s->GetEdgeuse(0), t->GetEdgeuse(1), angle));
    EXPECT_NEAR(kPi / 2, angle, 1e-12);
    // An edge without a curve has no tangent: a status, never an angle.
    GkFilletBrep* brep = executive->GetPseudoBrep();
    // These vertices belong to no corner and have no position. They exist only to carry an edge
    // that has topology but no curve.
    GkFilletVertex* a = new (brep) GkFilletVertex(brep, nullptr);
    GkFilletVertex* b = new (brep) GkFilletVertex(brep, nullptr);
    GkFilletEdge* bare = nullptr;
    ASSERT_EQ(1000, GkFilletEdge::MakeFilletEdge(brep, a, b, bare, nullptr));
    ReportCapture reports;
    angle = -1.0;
    EXPECT_NE(1000, my_find_angle_between_edgeuses(a, bare->GetPrimaryEdgeuse(), s->GetEdgeuse(0), angle));
    EXPECT_EQ(-1.0, angle);
}

TEST_F(BoxCorner, TheSurfaceExtensionIsThreeTimesTheFilletSize)
{
    GkEdgeuse* use = edges[0]->GetPrimaryEdgeuse();
    double second = 3.0;
    // These solvers are never loaded into the executive, so the test has to own them itself.
    std::unique_ptr<GkConstantRadiusFS> radii(
        new (ctx) GkConstantRadiusFS(ctx, 1e-6, 0.1, 1e-3, 2.0, use, &second));
    std::unique_ptr<GkConstantDistanceFS> distance(new (ctx) GkConstantDistanceFS(ctx, 1e-6, 0.1, 1e-3, 1.5, use));
    // The two radii are 2.0 and 3.0, and the result is 3 * 3.0 = 9.0: the extension follows the
    // second, larger radius. The distance solver gives 3 * 1.5 = 4.5.
    EXPECT_EQ(9.0, my_find_surface_extension_dist_at_corner(use, radii.get(), v));
    EXPECT_EQ(4.5, my_find_surface_extension_dist_at_corner(use, distance.get(), v));

    // A law from 1 at the edge's start to 2 at its end.
    GkLinearFilletLaw law(1.0, 2.0, nullptr);
    // The radius passed is 0.0, so the size can only come from the law evaluated at the vertex: 3
    // * 1 at the start and 3 * 2 at the end.
    std::unique_ptr<GkVariableRadiusFS> variable(new (ctx) GkVariableRadiusFS(ctx, 1e-6, 0.1, 1e-3, 0.0, use, law, 0));
    GkVertex* start = edges[0]->GetStartVertex();
    GkVertex* end = edges[0]->GetOtherVertex(start);
    EXPECT_NEAR(3.0, my_find_surface_extension_dist_at_corner(use, variable.get(), start), 1e-12);
    EXPECT_NEAR(6.0, my_find_surface_extension_dist_at_corner(use, variable.get(), end), 1e-12);
    // The radial runs the other way along the edge, yet the result at the same vertex stays 6. The
    // size belongs to the vertex and not to the start or end of the edgeuse.
    EXPECT_NEAR(6.0, my_find_surface_extension_dist_at_corner(use->GetRadial(), variable.get(), end), 1e-12);

    // For these two types no size is found: the function returns 0.0 and reports 1001. The capture
    // is created inside the loop, so that the count of one holds for each type separately.
    for (long type : {6L, 8L}) {
        std::unique_ptr<TypedSolver> other(new (ctx) TypedSolver(ctx, use, type));
        ReportCapture reports;
        EXPECT_EQ(0.0, my_find_surface_extension_dist_at_corner(use, other.get(), v)) << type;
        EXPECT_EQ(1, reports.Count(1001)) << type;
    }
}

TEST_F(BoxCorner, ABoxEdgeNeverTurnsAgainstAFilletOnIt)
{
    GkFilletSolver* s = Fillet(edges[0]);
    for (GkEdge* side : {edges[1], edges[2]}) {
        // A non-null marker that is never dereferenced. It shows that the function resets its
        // output to null when it finds no concavity, rather than leaving the old value.
        GkFace* beyond = reinterpret_cast<GkFace*>(1);
        EXPECT_EQ(0, my_check_edge_concavity(s, side->GetPrimaryEdgeuse(), beyond));
        EXPECT_EQ(nullptr, beyond);
    }
    // An edge on neither face of the fillet is no side of it.
    GkFace* beyond = nullptr;
    GkEdge* far = EdgeTo(VertexAt(GkVector3d(1, 1, 1)), GkVector3d(1, 1, 0));
    EXPECT_EQ(0, my_check_edge_concavity(s, far->GetPrimaryEdgeuse(), beyond));
}

TEST_F(BoxCorner, TheExecutiveKeepsTheLargerExtensionOfAFace)
{
    GkFilletCorner* c = Make<GkFilletConvexNxNCorner>(v, FilletAll());
    GkFace* face = edges[0]->GetPrimaryEdgeuse()->GetFace();
    // Makes a plane over the square from (lo, lo) to (hi, hi), so the extents alone decide which
    // extension is larger.
    auto plane = [&](double lo, double hi) {
        return Plane(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                     GkExtent2d(GkVector2d(lo, lo), GkVector2d(hi, hi)));
    };
    GkSurface* first = plane(0.0, 2.0);
    c->AddExtendedOriginalSurface(face, first);
    EXPECT_EQ(first, c->GetExtendedSurface(face));
    // A smaller one is deleted (the leak check sees one that is kept), a
    // larger one replaces the first.
    c->AddExtendedOriginalSurface(face, plane(0.5, 1.5));
    EXPECT_EQ(first, c->GetExtendedSurface(face));
    // The domain from -1 to 3 contains the one from 0 to 2. Once this surface has been added,
    // first must not be used any more.
    GkSurface* larger = plane(-1.0, 3.0);
    c->AddExtendedOriginalSurface(face, larger);
    EXPECT_EQ(larger, c->GetExtendedSurface(face));
}

// ---- the convex many-fillet corner -----------------------------------------------------------------

TEST_F(BoxCorner, ThreeFilletsMeetInThreeCrossSectionsOnTheThreeFaces)
{
    GkFilletCorner* c = Make<GkFilletConvexNxNCorner>(v, FilletAll());
    ASSERT_EQ(1000, c->MakeCornerTopology());
    // A reference to the corner's own list, so the indices below are the ones the corner worked
    // with.
    GkTA<GkEdgeuse*>& ring = *c->GetEdgeusesAroundVertex();
    ASSERT_EQ(3ul, ring.GetSize());
    EXPECT_EQ((std::vector<int>{GK_FV_RAIL_X_RAIL, GK_FV_RAIL_X_RAIL, GK_FV_RAIL_X_RAIL}), VertexTypes());
    EXPECT_EQ((std::vector<int>{GK_FE_CROSS_SECTION, GK_FE_CROSS_SECTION, GK_FE_CROSS_SECTION}), EdgeTypes());
    EXPECT_EQ(1, c->IsBlendingCorner());
    std::vector<GkFilletEdge*> const e = Edges();
    for (unsigned long j = 0; j < 3; ++j) {
        GkFilletVertex* vj = c->GetFilletVertices()[j];
        // Vertex j lies on the face between the previous filleted edge and edge j; (j + 2) % 3 is
        // j - 1 with wrap-around, so vertex 0 sits between ring[2] and ring[0].
        EXPECT_EQ(my_get_face_by_two_edgeuses(ring[(j + 2) % 3], ring[j], nullptr), vj->GetPointClassObject());
        EXPECT_EQ(GK_POINT_ON_FACE, vj->GetPointClass());
        EXPECT_EQ(vj, e[j]->GetVertex());
        // Edge j runs from vertex j to the next one and carries the fillet of ring[j]. The three
        // edges so form a closed boundary in which each fillet ends on its own cross section.
        EXPECT_EQ(c->GetFilletVertices()[(j + 1) % 3], e[j]->GetOtherVertex(vj));
        EXPECT_EQ(executive->GetFilletSolverOfEdgeuse(ring[j])->GetFirstFilletGeom(),
                  GeomOn(e[j]->GetPrimaryEdgeuse()));
        // Two rail ends at each vertex, one of each fillet meeting there.
        GkTA<GkFilletGeom*> geoms(ctx);
        vj->GetFilletGeoms(geoms);
        EXPECT_EQ(2ul, geoms.GetSize());
    }
}

// Make passes 1e-6 as tolerance, so the first row is exactly the limit and keeps the plain
// three-vertex corner. The second row, one tolerance above, gives two vertices per face and so
// six.
TEST_F(BoxCorner, SetBackStartsStrictlyAboveOneHundredTolerances)
{
    struct Row {
        double setBack;
        unsigned long vertices;
    } const rows[] = {{100.0 * 1e-6, 3}, {101.0 * 1e-6, 6}};
    for (Row const& row : rows) {
        SetBackCorner* c = Make<SetBackCorner>(v, FilletAll());
        c->SetSetBack(row.setBack);
        ASSERT_EQ(1000, c->MakeCornerTopology());
        EXPECT_EQ(row.vertices, c->GetFilletVertices().GetSize()) << row.setBack;
        if (row.vertices != 6)
            continue;
        // Vertices and edges alternate in step: an even edge crosses a face from its mate vertex
        // to its set-back vertex, and an odd edge is the cross section that leads on to the next
        // face.
        EXPECT_EQ((std::vector<int>{GK_FV_MATE, GK_FV_SETBACK, GK_FV_MATE, GK_FV_SETBACK, GK_FV_MATE, GK_FV_SETBACK}),
                  VertexTypes());
        EXPECT_EQ((std::vector<int>{GK_FE_RAIL_RAIL_INTERPOLATION, GK_FE_CROSS_SECTION, GK_FE_RAIL_RAIL_INTERPOLATION,
                                    GK_FE_CROSS_SECTION, GK_FE_RAIL_RAIL_INTERPOLATION, GK_FE_CROSS_SECTION}),
                  EdgeTypes());
        // Each cross section joins a set-back vertex to the next face's mate.
        for (unsigned long i = 1; i < 6; i += 2) {
            // The odd vertices are the set-back ones. For i = 5 the partner wraps round to vertex
            // 0, which closes the corner.
            GkFilletVertex* a = c->GetFilletVertices()[i];
            GkFilletVertex* b = c->GetFilletVertices()[(i + 1) % 6];
            // The mate relation is kept in both directions, so both are checked.
            EXPECT_EQ(b, a->GetMate(0));
            EXPECT_EQ(a, b->GetMate(0));
        }
        // An interpolation edge lies on one original face, the same face that its end vertex,
        // number 1, is placed on.
        EXPECT_EQ(Edges()[0]->GetOriginalFace(), c->GetFilletVertices()[1]->GetPointClassObject());
    }
}

TEST_F(BoxCorner, ABevelCornerEndsTheFilletsAtACentreVertex)
{
    GkFilletCorner* c = Make<GkFilletConvexNxNCorner>(v, FilletAll());
    // The bevel flag has to be set before the topology is made, since it decides which skeleton is
    // built.
    c->SetBevel(1);
    ASSERT_EQ(1000, c->MakeCornerTopology());
    EXPECT_EQ((std::vector<int>{GK_FV_RAIL_X_RAIL, GK_FV_RAIL_X_RAIL, GK_FV_RAIL_X_RAIL, GK_FV_FILLET_X2_FILLETS}),
              VertexTypes());
    EXPECT_EQ((std::vector<int>{GK_FE_FILLET_X_FILLET, GK_FE_FILLET_X_FILLET, GK_FE_FILLET_X_FILLET}), EdgeTypes());
    EXPECT_EQ(0, c->IsBlendingCorner());
    GkTA<GkEdgeuse*>& ring = *c->GetEdgeusesAroundVertex();
    std::vector<GkFilletEdge*> const e = Edges();
    for (unsigned long j = 0; j < 3; ++j) {
        // The centre vertex comes last, at index 3, and all three edges run to it from the
        // vertices on the faces.
        EXPECT_EQ(c->GetFilletVertices()[3], e[j]->GetOtherVertex(c->GetFilletVertices()[j]));
        // Edge j separates two neighbouring fillets: the one of the previous ring entry on its
        // primary side and the one of ring[j] on its mate side.
        EXPECT_EQ(executive->GetFilletSolverOfEdgeuse(ring[(j + 2) % 3])->GetFirstFilletGeom(),
                  GeomOn(e[j]->GetPrimaryEdgeuse()));
        EXPECT_EQ(executive->GetFilletSolverOfEdgeuse(ring[j])->GetFirstFilletGeom(), MateGeom(e[j]));
    }
}

TEST_F(BoxCorner, ARingEdgeuseMayBeTheMateOfTheFilletedOne)
{
    GkFilletCorner* c = Make<GkFilletConvexNxNCorner>(v, FilletAll());
    GkTA<GkEdgeuse*>& ring = *c->GetEdgeusesAroundVertex();
    // The ring is a reference, so this changes the list the corner reads. The next line makes sure
    // the executive finds no solver by the exchanged edgeuse, which forces the corner to find the
    // fillet in another way.
    ring[1] = ring[1]->GetMate();
    ASSERT_EQ(nullptr, executive->GetFilletSolverOfEdgeuse(ring[1]));
    EXPECT_EQ(1000, c->MakeCornerTopology());
    EXPECT_EQ(3ul, c->GetFilletVertices().GetSize());
}

TEST_F(BoxCorner, ARailLookupThatFindsNoRailFails)
{
    // The first edge's use on a face the second edge is not on: the second
    // fillet has no rail there.
    GkFilletSolver* s0 = Fillet(edges[0]);
    GkFilletSolver* s1 = Fillet(edges[1]);
    GkEdgeuse* f0 = UseAt(s0, v);
    // An index below 2 means that the second fillet does have a rail on this face, which is the
    // common face z = 0. The radial then lies on y = 0, which the second edge does not touch.
    if (s1->FindIndexOfRailOnFace(f0->GetFace()) < 2)
        f0 = f0->GetRadial();
    // The value 99999999 is the answer for no rail. It has to be tested before it is used as an
    // index, because a fillet has only rails 0 and 1.
    ASSERT_EQ(99999999ul, s1->FindIndexOfRailOnFace(f0->GetFace()));
    GkFilletCorner* c = Make<GkFillet2x2Corner>(v, {f0, UseAt(s1, v)});
    ReportCapture reports;
    EXPECT_EQ(1001, c->MakeCornerTopology());
    GkFilletVertex* w = new (executive->GetPseudoBrep()) GkFilletVertex(executive->GetPseudoBrep(), c);
    // The attaching helper refuses the same value itself, while rail 0 of the same fillet is
    // accepted at the same vertex.
    EXPECT_EQ(1001, my_attach_rail(c, s1->GetFirstFilletGeom(), 99999999, w));
    EXPECT_EQ(1000, my_attach_rail(c, s1->GetFirstFilletGeom(), 0, w));
}

// ---- splitting the vertex where two fillets miss each other -------------------------------------

class AdjustedCorner : public GkFilletConvexNxNCorner {
public:
    using GkFilletConvexNxNCorner::GkFilletConvexNxNCorner;
    // Gives the stored list itself, which a test needs in order to exchange an edge;
    // GetFilletEdges only fills an array of the caller's.
    GkTA<GkFilletEdge*>& EdgeList() { return m_aFilletEdges; }
};

// The three-fillet box corner with its vertices placed at (0.25, 0.25) on
// their faces; the cross sections touch the faces at the vertices, except at
// vertex `chosen`, where the incoming one touches d0 along its edge and the
// outgoing one d1 along its own.
class Adjust : public BoxCorner {
protected:
    // Points from the corner along the filleted edge. The edges of the unit box have length 1, so
    // a factor applied to this vector is also a distance.
    GkVector3d Along(GkFilletGeom* g)
    {
        GkEdge* e = g->GetFilletSolver()->GetEdgeuse(0)->GetEdge();
        return e->GetOtherVertex(v)->GetPoint() - v->GetPoint();
    }
    // Sets where the cross section of fillet g touches the face of vertex `at`. The value is
    // stored in the record at the opposite end of that cross section, `far`, because a record
    // holds a UV point for each of the two rails; the row of the rail on the face of `at` is the
    // one written.
    void Touch(GkFilletVertex* at, GkFilletVertex* far, GkFilletGeom* g, const GkVector3d& p)
    {
        GkFace* face = static_cast<GkFace*>(at->GetPointClassObject());
        unsigned long const rail = g->GetFilletSolver()->FindIndexOfRailOnFace(face);
        GkVector2d uv;
        // p has to lie on the face's surface, since only its UV coordinates are kept. Shifts along
        // the two edges of that face never leave its plane.
        ASSERT_LT(DistanceToSurface(*face->GetSurface(), p, &uv), 1e-9);
        static_cast<GkFilletVertexuse*>(far->GetVUAtRailEnd(g, nullptr))->GetTsectPnt()->m_vUV[rail][0] = uv;
    }
    // Makes a fresh corner and gives it positions without running a solver. The index `chosen`
    // selects the vertex that gets a gap; with 4 no vertex matches and every gap is zero.
    AdjustedCorner* Place(unsigned long chosen, double d0, double d1)
    {
        AdjustedCorner* c = Make<AdjustedCorner>(v, FilletAll());
        EXPECT_EQ(1000, c->MakeCornerTopology());
        const GkTA<GkFilletVertex*>& vs = c->GetFilletVertices();
        std::vector<GkFilletEdge*> const e = Edges();
        for (unsigned long j = 0; j < 3; ++j) {
            // The edge before vertex j ends there, the edge numbered j starts there. Their fillets
            // are the incoming and the outgoing one, and their two edges span the face of vertex
            // j.
            GkFilletGeom* in = GeomOn(e[(j + 2) % 3]->GetPrimaryEdgeuse());
            GkFilletGeom* out = GeomOn(e[j]->GetPrimaryEdgeuse());
            vs[j]->SetPoint(v->GetPoint() + 0.25 * (Along(in) + Along(out)));
        }
        for (unsigned long j = 0; j < 3; ++j) {
            GkFilletGeom* in = GeomOn(e[(j + 2) % 3]->GetPrimaryEdgeuse());
            GkFilletGeom* out = GeomOn(e[j]->GetPrimaryEdgeuse());
            double const a = j == chosen ? d0 : 0.0;
            double const b = j == chosen ? d1 : 0.0;
            // The incoming cross section starts at the previous vertex and the outgoing one ends
            // at the next, so these are the far ends. With d0 = 0.1 the incoming touch is at 0.35
            // along its own edge and 0.25 along the other.
            Touch(vs[j], vs[(j + 2) % 3], in, vs[j]->GetPoint() + a * Along(in));
            Touch(vs[j], vs[(j + 1) % 3], out, vs[j]->GetPoint() + b * Along(out));
        }
        return c;
    }
};

TEST_F(Adjust, AWideGapSplitsTheVertexIntoTwoMates)
{
    AdjustedCorner* c = Place(1, 0.1, 0.1);
    std::vector<GkFilletEdge*> const before = Edges();
    GkFilletVertex* split = c->GetFilletVertices()[1];
    // Copied before the adjustment, because the old vertex is moved by it.
    GkVector3d const at = split->GetPoint();
    GkFilletGeom* in = GeomOn(before[0]->GetPrimaryEdgeuse());
    GkFilletGeom* out = GeomOn(before[1]->GetPrimaryEdgeuse());
    ASSERT_EQ(1000, c->AdjustTopology());
    EXPECT_EQ(1, c->IsTopologyAdjusted());
    EXPECT_EQ((std::vector<int>{GK_FV_RAIL_X_RAIL, GK_FV_MATE, GK_FV_MATE, GK_FV_RAIL_X_RAIL}), VertexTypes());
    // The new vertex is inserted in front of the old one, so index 1 is new and the old vertex
    // shifts to index 2.
    GkFilletVertex* m = c->GetFilletVertices()[1];
    EXPECT_EQ(split, c->GetFilletVertices()[2]);
    // The incoming fillet ends at the old vertex, the outgoing one at the new.
    EXPECT_NEAR(0.0, (split->GetPoint() - (at + 0.1 * Along(in))).Length(), 1e-12);
    EXPECT_NEAR(0.0, (m->GetPoint() - (at + 0.1 * Along(out))).Length(), 1e-12);
    // Each half is paired with the far end of the cross section it kept: the old vertex with
    // vertex 0 and the new one with the last.
    EXPECT_EQ(c->GetFilletVertices()[0], split->GetMate(0));
    EXPECT_EQ(c->GetFilletVertices()[3], m->GetMate(0));
    EXPECT_EQ(GK_FS_PROCESSED, m->GetStatus());
    // The rail end of the outgoing fillet has moved over to the new vertex. Left on the old one,
    // that rail would end at the place belonging to the other fillet.
    EXPECT_NE(nullptr, m->GetVUAtRailEnd(out, nullptr));
    EXPECT_EQ(nullptr, split->GetVUAtRailEnd(out, nullptr));
    std::vector<GkFilletEdge*> const after = Edges();
    ASSERT_EQ(4u, after.size());
    // The gap is closed by a new edge from the old vertex to the new one. The former edge 1 is
    // reused as edge 2 and now starts at the new vertex.
    EXPECT_EQ(GK_FE_RAIL_RAIL_INTERPOLATION, after[1]->GetFilletEdgeType());
    EXPECT_EQ(split, after[1]->GetVertex());
    EXPECT_EQ(m, after[1]->GetOtherVertex(split));
    EXPECT_EQ(before[1], after[2]);
    EXPECT_EQ(m, after[2]->GetVertex());
}

TEST_F(Adjust, NarrowOrLopsidedGapsLeaveTheCornerAlone)
{
    // The rows stand for no gap, a narrow one of about 0.03 between the touching points, and one
    // of about 0.5 whose two parts differ tenfold. The last is wider than the gap of 0.1 by 0.1
    // that does split, so width alone does not decide.
    struct Row {
        double d0, d1;
    } const rows[] = {{0.0, 0.0}, {0.02, 0.02}, {0.5, 0.05}};
    for (Row const& row : rows) {
        AdjustedCorner* c = Place(0, row.d0, row.d1);
        EXPECT_EQ(1000, c->AdjustTopology()) << row.d0 << " " << row.d1;
        EXPECT_EQ(0, c->IsTopologyAdjusted());
        EXPECT_EQ(3ul, c->GetFilletVertices().GetSize());
        EXPECT_EQ(3u, Edges().size());
    }
}

TEST_F(Adjust, OnlyAVertexBetweenTwoCrossSectionsIsMeasured)
{
    // One cross section made something else: both its vertices see a single
    // cross section, whose touching point is the vertex itself.
    AdjustedCorner* c = Place(4, 0.0, 0.0);
    // Edge 1 joins vertices 1 and 2, so after this each of them has one cross section left and
    // there are no two touching points to compare.
    c->EdgeList()[1]->SetFilletEdgeType(GK_FE_RAIL_RAIL_INTERPOLATION);
    ReportCapture reports;
    EXPECT_EQ(1000, c->AdjustTopology());
    EXPECT_EQ(0, c->IsTopologyAdjusted());
    EXPECT_EQ(3ul, c->GetFilletVertices().GetSize());
}

TEST_F(Adjust, AChosenVertexWithoutAnOutgoingEdgeFails)
{
    AdjustedCorner* c = Place(1, 0.1, 0.1);
    // The outgoing cross section turned round: no edge starts at vertex 1.
    GkFilletEdge* old = c->EdgeList()[1];
    GkFilletEdge* reversed = nullptr;
    // The replacement joins the same two vertices with the same fillet but from vertex 2 to vertex
    // 1. Vertex 1, the one with the gap, then has two edges arriving and none leaving.
    ASSERT_EQ(1000, my_make_corner_edge(c, static_cast<GkFilletVertex*>(old->GetOtherVertex(old->GetVertex())),
                                        static_cast<GkFilletVertex*>(old->GetVertex()), GK_FE_CROSS_SECTION,
                                        GeomOn(old->GetPrimaryEdgeuse()), nullptr, reversed));
    // The old edge is still attached to both vertices. Clearing its type keeps it from being taken
    // for a cross section there.
    old->SetFilletEdgeType(GK_FE_UNSET);
    c->EdgeList()[1] = reversed;
    ReportCapture reports;
    EXPECT_EQ(1001, c->AdjustTopology());
    EXPECT_EQ(1, reports.Count(1005));
    EXPECT_EQ(0, c->IsTopologyAdjusted());
    // A failure must leave the corner as it was: the flag stays unset and no vertex has been
    // added.
    EXPECT_EQ(3ul, c->GetFilletVertices().GetSize());
}

TEST_F(Adjust, OtherVertexKindsAreLeftOrRefused)
{
    GkFilletCorner* c = Make<GkFilletConvexNxNCorner>(v, FilletAll());
    c->SetBevel(1);
    ASSERT_EQ(1000, c->MakeCornerTopology());
    // A bevel corner has no cross sections between which a gap could open, so the call succeeds
    // and changes nothing.
    EXPECT_EQ(1000, c->AdjustTopology());
    EXPECT_EQ(4ul, c->GetFilletVertices().GetSize());
    // This destroys the bevel corner, so c is not used below. The new corner is regular until one
    // of its vertices is changed to a kind the adjustment refuses.
    AdjustedCorner* d = Place(4, 0.0, 0.0);
    d->GetFilletVertices()[2]->SetFilletVertexType(GK_FV_MATE);
    ReportCapture reports;
    EXPECT_EQ(1001, d->AdjustTopology());
}

// ---- corners of fewer fillets -------------------------------------------------------------------

TEST_F(BoxCorner, OneFilletEndsOnTheFaceItRunsInto)
{
    GkFilletSolver* s = Fillet(edges[0]);
    GkFilletCorner* c = Make<GkFilletNx1Corner>(v, {UseAt(s, v)});
    ASSERT_EQ(1000, c->MakeCornerTopology());
    EXPECT_EQ((std::vector<int>{GK_FV_RAIL_X_EDGEUSE, GK_FV_RAIL_X_EDGEUSE}), VertexTypes());
    EXPECT_EQ((std::vector<int>{GK_FE_FILLET_X_SIDE_FACE}), EdgeTypes());
    for (unsigned long j = 0; j < 2; ++j) {
        GkFilletVertex* vj = c->GetFilletVertices()[j];
        EXPECT_EQ(GK_POINT_ON_EDGEUSE, vj->GetPointClass());
        GkEdgeuse* on = static_cast<GkEdgeuse*>(vj->GetPointClassObject());
        // The numbering runs against the ring: vertex 0 is on the side edge at ring[2] and vertex
        // 1 on the one at ring[1].
        EXPECT_EQ(my_find_side_edgeuse(UseAt(s, v), (*c->GetEdgeusesAroundVertex())[j ? 1 : 2]), on);
    }
    // The end face is the one of the two other edges, x = 0 here.
    GkFace* end = Edges()[0]->GetOriginalFace();
    ASSERT_NE(nullptr, end);
    EXPECT_EQ(end, my_get_face_by_two_edgeuses(edges[1]->GetPrimaryEdgeuse(), edges[2]->GetPrimaryEdgeuse(), nullptr));
    EXPECT_EQ(s->GetFirstFilletGeom(), GeomOn(Edges()[0]->GetPrimaryEdgeuse()));
    // The corner closes completely on the end face, so nothing is left for a global merge and no
    // edge has to be handed to the executive.
    EXPECT_EQ(0, executive->GetDoGlobalMerge());
    EXPECT_EQ(0ul, executive->GetTopoEdges().GetSize());
}

TEST_F(BoxCorner, TwoFilletsOfDifferentDirectionsIntersectAlongOneEdge)
{
    GkFilletSolver* s0 = Fillet(edges[0]);
    GkFilletSolver* s1 = Fillet(edges[1]);
    GkFilletCorner* c = Make<GkFillet3x2Corner>(v, {UseAt(s0, v), UseAt(s1, v)});
    ASSERT_EQ(1000, c->MakeCornerTopology());
    // Vertex 0 is on the edge without a fillet, where a rail of each fillet arrives; vertex 1 is
    // on the common face, where the two other rails cross.
    EXPECT_EQ((std::vector<int>{GK_FV_RAIL_X_EDGEUSE, GK_FV_RAIL_X_RAIL}), VertexTypes());
    EXPECT_EQ((std::vector<int>{GK_FE_FILLET_X_FILLET}), EdgeTypes());
    // No test code sets the bevel flag here: the corner reports itself as a bevel because the
    // fillets are simply intersected.
    EXPECT_EQ(1, c->IsBevelCorner());
    EXPECT_EQ(0, c->IsBlendingCorner());
    GkFilletEdge* e = Edges()[0];
    EXPECT_EQ(s0->GetFirstFilletGeom(), GeomOn(e->GetPrimaryEdgeuse()));
    EXPECT_EQ(s1->GetFirstFilletGeom(), MateGeom(e));
    // The rail-rail vertex lies on the face of the two filleted edges.
    EXPECT_EQ(my_get_face_by_two_edgeuses(s0->GetEdgeuse(0), s1->GetEdgeuse(0), nullptr),
              c->GetFilletVertices()[1]->GetPointClassObject());
}

TEST_F(BoxCorner, AFilletShrinkingToTheVertexEndsBothRailsThere)
{
    GkFilletSolver* s = Fillet(edges[0]);
    GkFilletCorner* c = Make<GkFilletDegenerateCorner>(v, {UseAt(s, v)});
    ASSERT_EQ(1000, c->MakeCornerTopology());
    EXPECT_EQ((std::vector<int>{GK_FV_ON_VERTEX}), VertexTypes());
    EXPECT_TRUE(Edges().empty());
    GkFilletVertex* w = c->GetFilletVertices()[0];
    EXPECT_EQ(v, w->GetPointClassObject());
    // The position is known from the start, since it is the model vertex itself, so the vertex is
    // complete as soon as the topology has been made. That is also why the distance can be
    // compared with exactly 0.
    EXPECT_EQ(GK_FS_PROCESSED, w->GetStatus());
    EXPECT_EQ(0.0, (w->GetPoint() - v->GetPoint()).Length());
    GkTA<GkVertexuse*> uses(ctx);
    w->GetVertexuses(uses);
    // Both rails end at this one vertex and each brings its own vertexuse with its own record.
    ASSERT_EQ(2ul, uses.GetSize());
    for (unsigned long i = 0; i < 2; ++i) {
        GkTsectPnt* record = static_cast<GkFilletVertexuse*>(uses[i])->GetTsectPnt();
        EXPECT_EQ(2, record->m_lPointType);
        // Each UV point is the vertex's place on that face's surface.
        for (unsigned long k = 0; k < 2; ++k) {
            GkVector3d p;
            ASSERT_EQ(1000, s->GetEdgeuse(k)->GetFace()->GetSurface()->EvaluatePoint(record->m_vUV[k][0], p));
            EXPECT_NEAR(0.0, (p - v->GetPoint()).Length(), 1e-9);
        }
    }
}

// The box has only convex edges, so the concave corner finds no pair to start from and fails. With
// a set-back just above one hundred tolerances it takes the path that needs no such pair, and the
// skeleton equals that of the convex set-back corner.
TEST_F(BoxCorner, AConcaveCornerWithoutAConcavePairFailsUnlessSetBack)
{
    struct Row {
        double setBack;
        long status;
    } const rows[] = {{0.0, 1001}, {101.0 * 1e-6, 1000}};
    for (Row const& row : rows) {
        ConcaveSetBackCorner* concave = Make<ConcaveSetBackCorner>(v, FilletAll());
        concave->SetSetBack(row.setBack);
        ReportCapture reports;
        EXPECT_EQ(row.status, concave->MakeCornerTopology()) << row.setBack;
        if (row.status != 1000)
            continue;
        EXPECT_EQ((std::vector<int>{GK_FV_MATE, GK_FV_SETBACK, GK_FV_MATE, GK_FV_SETBACK, GK_FV_MATE, GK_FV_SETBACK}),
                  VertexTypes());
        EXPECT_EQ(6u, Edges().size());
        EXPECT_EQ(1, concave->IsBlendingCorner());
    }
}

TEST_F(BoxCorner, AMixedConvexityCornerExtendsTheFaceBeyondTheUnfilletedEdge)
{
    GkFilletSolver* s0 = Fillet(edges[0]);
    GkFilletSolver* s1 = Fillet(edges[1]);
    GkFilletCorner* c = Make<GkFillet3x2MixedConvexityCorner>(v, {UseAt(s0, v), UseAt(s1, v)});
    ASSERT_EQ(1000, c->MakeCornerTopology());
    // Four vertices and four edges form one closed boundary: two cross sections, then a stretch on
    // the extension of the unfilleted edge and a stretch on that edge itself back to the start.
    EXPECT_EQ((std::vector<int>{GK_FV_RAIL_X_EDGEUSE, GK_FV_RAIL_X_RAIL, GK_FV_RAIL_X_EXTENDED_EDGEUSE, GK_FV_ON_VERTEX}),
              VertexTypes());
    EXPECT_EQ((std::vector<int>{GK_FE_CROSS_SECTION, GK_FE_CROSS_SECTION, GK_FE_ON_EXTEND_EDGE, GK_FE_ON_EDGE}),
              EdgeTypes());
    std::vector<GkFilletEdge*> const e = Edges();
    const GkTA<GkFilletVertex*>& vs = c->GetFilletVertices();
    for (unsigned long j = 0; j < 4; ++j) {
        EXPECT_EQ(vs[j], e[j]->GetVertex());
        EXPECT_EQ(vs[(j + 1) % 4], e[j]->GetOtherVertex(vs[j]));
    }
    // The first edge carries the second fillet and the second edge the first; the order is the
    // reverse of the one in which the fillets were passed.
    EXPECT_EQ(s1->GetFirstFilletGeom(), GeomOn(e[0]->GetPrimaryEdgeuse()));
    EXPECT_EQ(s0->GetFirstFilletGeom(), GeomOn(e[1]->GetPrimaryEdgeuse()));
    EXPECT_EQ(edges[2], e[2]->GetOriginalEdge());
    EXPECT_EQ(edges[2], e[3]->GetOriginalEdge());
    // The face of the unfilleted and the second filleted edge, grown on all
    // sides by three radii.
    GkEdgeuse* u = nullptr;
    // Searches by edge, since the position of the unfilleted edge in the ring depends on the
    // direction of the walk.
    for (unsigned long i = 0; i < 3; ++i)
        if ((*c->GetEdgeusesAroundVertex())[i]->GetEdge() == edges[2])
            u = (*c->GetEdgeusesAroundVertex())[i];
    GkFace* beyond = my_get_face_by_two_edgeuses(u, UseAt(s1, v), nullptr);
    ASSERT_NE(nullptr, beyond);
    GkSurface* extended = c->GetExtendedSurface(beyond);
    ASSERT_NE(nullptr, extended);
    GkExtent2d const domain = beyond->GetSurface()->GetNaturalUVDomain();
    GkExtent2d const grown = extended->GetNaturalUVDomain();
    EXPECT_TRUE(domain.IsContainedBy(grown));
    // Three radii are 3 * 0.25 = 0.75, and the domain grows by that at both ends, so its size
    // increases by 1.5.
    EXPECT_NEAR(domain.GetSize().x + 1.5, grown.GetSize().x, 1e-9);
}

// A sheet bent along the x axis: the floor z = 0 and the wall y = 0 share
// the edge from the origin to (1, 0, 0); every other edge is open.
TEST_F(CornerTopology, AFilletAtAnOpenBoundaryEndsAcrossIt)
{
    TopoImageSpec spec;
    spec.points = {GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1, 1, 0), GkVector3d(0, 1, 0),
                   GkVector3d(0, 0, 1), GkVector3d(1, 0, 1)};
    // The two rings pass the shared edge in opposite directions, 0 to 1 and 1 to 0. The spec is
    // not marked as a solid, because the remaining edges have a face on one side only.
    for (auto const& f : std::vector<std::vector<int>>{{0, 1, 2, 3}, {1, 0, 4, 5}})
        AddRingEdges(ctx, spec, f);
    spec.faces.push_back(PlanarFace(ctx, spec, {0, 1, 2, 3}));
    spec.faces.push_back(PlanarFace(ctx, spec, {1, 0, 4, 5}));
    Build(spec);
    GkVertex* v = VertexAt(GkVector3d(0, 0, 0));
    GkFilletSolver* s = Fillet(EdgeTo(v, GkVector3d(1, 0, 0)));
    GkFilletCorner* c = Make<GkFilletOpenCorner>(v, {UseAt(s, v)});
    ASSERT_EQ(1000, c->MakeCornerTopology());
    EXPECT_EQ((std::vector<int>{GK_FV_RAIL_X_EDGEUSE, GK_FV_RAIL_X_EDGEUSE}), VertexTypes());
    EXPECT_EQ((std::vector<int>{GK_FE_FILLET_END}), EdgeTypes());
    EXPECT_EQ(s->GetFirstFilletGeom(), GeomOn(Edges()[0]->GetPrimaryEdgeuse()));
    // The two rails end on the two open edges at the vertex.
    std::vector<GkEdge*> ends;
    for (unsigned long j = 0; j < 2; ++j) {
        GkFilletVertex* vj = c->GetFilletVertices()[j];
        EXPECT_EQ(GK_POINT_ON_EDGEUSE, vj->GetPointClass());
        ends.push_back(static_cast<GkEdgeuse*>(vj->GetPointClassObject())->GetEdge());
        EXPECT_TRUE(ends.back()->IsLamina());
    }
    // Without this, both rails could end on the same open edge and still pass the checks in the
    // loop.
    EXPECT_NE(ends[0], ends[1]);
}

// The L block's top edge along y = 1 runs into the wall x = 1 at (1, 1, 1),
// where the block's concave vertical edge meets it.
TEST_F(CornerTopology, AFilletRunningIntoAWallEndsOnTheWallsExtension)
{
    Build(LBlockSpec(ctx));
    GkVertex* v = VertexAt(GkVector3d(1, 1, 1));
    GkEdge* concave = EdgeTo(v, GkVector3d(1, 1, 0));
    GkFilletSolver* s = Fillet(EdgeTo(v, GkVector3d(2, 1, 1)));
    GkFilletCorner* c = Make<GkFilletNx1Corner>(v, {UseAt(s, v)});
    GkFace* wall = nullptr;
    // The answer 1 comes with the face beyond the concave edge, the wall the fillet runs into. The
    // other edge at the vertex answers 0, so only one side needs an extension.
    EXPECT_EQ(1, my_check_edge_concavity(s, concave->GetPrimaryEdgeuse(), wall));
    ASSERT_NE(nullptr, wall);
    GkFace* unused = nullptr;
    EXPECT_EQ(0, my_check_edge_concavity(s, EdgeTo(v, GkVector3d(1, 2, 1))->GetPrimaryEdgeuse(), unused));

    ASSERT_EQ(1000, c->MakeCornerTopology());
    // Which of the first two vertices goes over the wall depends on the rail order, so the test
    // works out the index and expresses the rest through it.
    std::vector<int> const types = VertexTypes();
    ASSERT_EQ(3u, types.size());
    EXPECT_EQ(GK_FV_ON_VERTEX, types[2]);
    // The rail on the convex side runs out over the wall.
    unsigned long const extended = types[0] == GK_FV_RAIL_X_EXTENDED_EDGEUSE ? 0 : 1;
    EXPECT_EQ(GK_FV_RAIL_X_EXTENDED_EDGEUSE, types[extended]);
    EXPECT_EQ(GK_FV_RAIL_X_EDGEUSE, types[1 - extended]);
    EXPECT_EQ(wall, c->GetFilletVertices()[extended]->GetPointClassObject());
    std::vector<GkFilletEdge*> const e = Edges();
    ASSERT_EQ(3u, e.size());
    EXPECT_EQ(GK_FE_FILLET_X_SIDE_FACE, e[0]->GetFilletEdgeType());
    // Edge 0 joins the two rail ends and lies on the wall; the other two lead by way of the model
    // vertex, which is vertex 2.
    EXPECT_EQ(wall, e[0]->GetOriginalFace());
    // Edge 1 leaves vertex 1 and takes its kind, edge 2 that of vertex 0.
    GkFilletEdge* over = e[extended ? 1 : 2];
    GkFilletEdge* along = e[extended ? 2 : 1];
    EXPECT_EQ(GK_FE_ON_EXTEND_EDGE, over->GetFilletEdgeType());
    EXPECT_EQ(GK_FE_ON_EDGE, along->GetFilletEdgeType());
    EXPECT_EQ(concave, along->GetOriginalEdge());
    EXPECT_EQ(wall, along->GetOriginalFace());
    // Only the edge along the existing concave edge is registered with the executive. The one on
    // the extension has no model edge beneath it.
    ASSERT_EQ(1ul, executive->GetTopoEdges().GetSize());
    EXPECT_EQ(along, executive->GetTopoEdges()[0]);
    // The wall grows by three radii on every side.
    GkSurface* grown = c->GetExtendedSurface(wall);
    ASSERT_NE(nullptr, grown);
    EXPECT_NEAR(wall->GetSurface()->GetNaturalUVDomain().GetSize().x + 1.5, grown->GetNaturalUVDomain().GetSize().x,
                1e-9);
    EXPECT_EQ(0, executive->GetDoGlobalMerge());
}

TEST_F(CornerTopology, TwoFilletsContinuingEachOtherShareOneCrossSection)
{
    Build(SplitBoxSpec(ctx));
    GkVertex* v = VertexAt(GkVector3d(0.5, 0, 0));
    GkFilletSolver* s0 = Fillet(EdgeTo(v, GkVector3d(0, 0, 0)));
    GkFilletSolver* s1 = Fillet(EdgeTo(v, GkVector3d(1, 0, 0)));
    GkEdgeuse* f0 = UseAt(s0, v);
    GkFilletCorner* c = Make<GkFillet2x2Corner>(v, {f0, UseAt(s1, v)});
    ASSERT_EQ(1000, c->MakeCornerTopology());
    // The filleted edges continue each other, so both fillets end on one common cross section,
    // with one vertex on each of the two faces.
    EXPECT_EQ((std::vector<int>{GK_FV_ON_CROSS_SECTION, GK_FV_MATE}), VertexTypes());
    EXPECT_EQ((std::vector<int>{GK_FE_CROSS_SECTION}), EdgeTypes());
    GkFilletVertex* a = c->GetFilletVertices()[0];
    GkFilletVertex* b = c->GetFilletVertices()[1];
    EXPECT_EQ(f0->GetFace(), a->GetPointClassObject());
    EXPECT_EQ(f0->GetRadial()->GetFace(), b->GetPointClassObject());
    EXPECT_EQ(b, a->GetMate(0));
    EXPECT_EQ(a, b->GetMate(0));
    GkFilletEdge* e = Edges()[0];
    EXPECT_EQ(s0->GetFirstFilletGeom(), GeomOn(e->GetPrimaryEdgeuse()));
    EXPECT_EQ(s1->GetFirstFilletGeom(), MateGeom(e));
    EXPECT_EQ(1, c->IsBlendingCorner());
    // Each fillet ends both its rails here, one at each vertex.
    for (GkFilletVertex* w : {a, b}) {
        GkTA<GkFilletGeom*> geoms(ctx);
        w->GetFilletGeoms(geoms);
        // Both fillets reach each vertex with one rail, so each vertex knows two geometries.
        EXPECT_EQ(2ul, geoms.GetSize());
    }
}

TEST_F(CornerTopology, OneFilletEndingWhereOnlyOneOtherEdgeMeetsItTakesRailsInOrder)
{
    Build(SplitBoxSpec(ctx));
    GkVertex* v = VertexAt(GkVector3d(0.5, 0, 0));
    GkFilletSolver* s = Fillet(EdgeTo(v, GkVector3d(0, 0, 0)));
    GkFilletCorner* c = Make<GkFilletNx1Corner>(v, {UseAt(s, v)});
    // Just the filleted edge and its continuation meet here. They have the same two faces, so the
    // other edge is a side on both of them and cannot tell the rails apart.
    ASSERT_EQ(2ul, c->GetEdgeusesAroundVertex()->GetSize());
    ReportCapture reports;
    ASSERT_EQ(1000, c->MakeCornerTopology());
    EXPECT_EQ((std::vector<int>{GK_FV_RAIL_X_EDGEUSE, GK_FV_RAIL_X_EDGEUSE}), VertexTypes());
    EXPECT_EQ((std::vector<int>{GK_FE_FILLET_X_SIDE_FACE}), EdgeTypes());
    // Vertex j ends rail j, whatever the side edgeuses are.
    GkFilletGeom* g = s->GetFirstFilletGeom();
    for (unsigned long j = 0; j < 2; ++j) {
        // Looks for vertex j among the ends of rail j, because the types alone would not show
        // rails attached the wrong way round.
        ASSERT_NE(nullptr, g->GetRail(j));
        GkTA<GkVertex*> ends(ctx);
        g->GetRail(j)->GetVertices(ends);
        bool found = false;
        for (unsigned long i = 0; i < ends.GetSize(); ++i)
            found = found || ends[i] == c->GetFilletVertices()[j];
        EXPECT_TRUE(found) << j;
    }
}

// The top rim of the cylinder r = 1, h = 1 starts and ends at (1, 0, 1),
// where only the seam meets it.
TEST_F(CornerTopology, AClosedFilletedEdgeEndsBothWaysOnTheSeam)
{
    // The cylinder comes as a finished brep and not from a spec, so this replaces Build. The
    // members are the same and TearDown frees them.
    model = cylinder(ctx, GkVector3d(0, 0, 0), 1.0, 1.0);
    ASSERT_NE(nullptr, model);
    executive = new GkFilletExecutive(ctx, model, 0);
    GkVertex* v = VertexAt(GkVector3d(1, 0, 1));
    ASSERT_NE(nullptr, v);
    GkEdge* rim = nullptr;
    GkTA<GkEdge*> edges(ctx);
    v->GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        if (edges[i]->IsClosed())
            rim = edges[i];
    ASSERT_NE(nullptr, rim);
    GkFilletSolver* s = Fillet(rim);
    GkFilletCorner* c = Make<GkFilletNx1ClosedCorner>(v, {UseAt(s, v)});
    // The rim touches the vertex with both ends but is listed once; the second entry is the seam.
    ASSERT_EQ(2ul, c->GetEdgeusesAroundVertex()->GetSize());
    ReportCapture reports;
    ASSERT_EQ(1000, c->MakeCornerTopology());
    std::vector<int> const types = VertexTypes();
    ASSERT_EQ(2u, types.size());
    EXPECT_EQ(GK_FV_RAIL_X_EDGEUSE, types[0]);
    GkFilletVertex* a = c->GetFilletVertices()[0];
    GkFilletVertex* w = c->GetFilletVertices()[1];
    // The first vertex is on the seam, the only edge here that is not closed; the second is on a
    // face, where no edge meets the rim.
    EXPECT_FALSE(static_cast<GkEdgeuse*>(a->GetPointClassObject())->GetEdge()->IsClosed());
    EXPECT_EQ(GK_POINT_ON_FACE, w->GetPointClass());
    // The rail leaves and returns through each vertex.
    for (GkFilletVertex* x : {a, w}) {
        GkTA<GkVertexuse*> uses(ctx);
        x->GetVertexuses(uses);
        // Counts rail ends and not rails. A closed rail begins and ends at the same vertex and so
        // adds 2.
        int rails = 0;
        for (unsigned long i = 0; i < uses.GetSize(); ++i)
            rails += static_cast<GkFilletEdge*>(uses[i]->GetEdgeuse()->GetEdge())->GetFilletEdgeType() == GK_FE_RAIL;
        EXPECT_EQ(2, rails);
    }
    GkFilletEdge* e = Edges().at(0);
    EXPECT_EQ(s->GetFirstFilletGeom(), GeomOn(e->GetPrimaryEdgeuse()));
    // The fillet meets itself, so both sides of the edge carry the same geometry.
    EXPECT_EQ(s->GetFirstFilletGeom(), MateGeom(e));
    // Smooth through the vertex, the two ends are one cross section; with a
    // kink they intersect and the fillet is split.
    if (c->IsBlendingCorner()) {
        EXPECT_EQ(GK_FV_MATE, types[1]);
        EXPECT_EQ(a, w->GetMate(0));
        EXPECT_EQ((std::vector<int>{GK_FE_CROSS_SECTION}), EdgeTypes());
    } else {
        EXPECT_EQ(GK_FV_FILLET_X_FILLET, types[1]);
        EXPECT_EQ((std::vector<int>{GK_FE_FILLET_X_FILLET}), EdgeTypes());
        // A fillet that intersects itself cannot stay in one piece, which is what the flag
        // records.
        EXPECT_EQ(1, s->GetFirstFilletGeom()->GetSplitFlag());
    }
}

// The edgeuse is passed as filleted although no solver was loaded for it. All three corner types
// answer 1006; the last corner is also checked for having built no vertices.
TEST_F(BoxCorner, CornersOfOneFilletNeedItsSolver)
{
    GkEdgeuse* bare = edges[0]->GetPrimaryEdgeuse();
    ReportCapture reports;
    EXPECT_EQ(1006, Make<GkFillet1x1Corner>(v, {bare})->MakeCornerTopology());
    EXPECT_EQ(1006, Make<GkFilletOpenCorner>(v, {bare})->MakeCornerTopology());
    EXPECT_EQ(1006, Make<GkFilletNx1Corner>(v, {bare})->MakeCornerTopology());
    EXPECT_TRUE(VertexTypes().empty());
}

TEST_F(CornerTopology, AnEdgeBetweenCoplanarFacesIsTangential)
{
    Build(QuadSheetSpec(ctx, 2));
    GkEdge* inner = EdgeTo(VertexAt(GkVector3d(1, 1, 0)), GkVector3d(1, 0, 0));
    ASSERT_NE(nullptr, inner);
    // The faces on both sides lie in one plane, so the angle between them is 0 and within any
    // positive tolerance.
    EXPECT_EQ(1, my_check_tangential_edgeuse(inner->GetPrimaryEdgeuse(), 1e-3));
}

// ---- the four-edge apex of the pyramid --------------------------------------------------------------

class Apex : public CornerTopology {
protected:
    void SetUp() override
    {
        Build(PyramidSpec(ctx));
        v = VertexAt(GkVector3d(0.5, 0.5, 1));
        ASSERT_NE(nullptr, v);
        // The edges are stored going round the base, so i and i + 2 are opposite and i and i + 1
        // share a side face.
        for (GkVector3d q : {GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1, 1, 0), GkVector3d(0, 1, 0)})
            edges.push_back(EdgeTo(v, q));
    }
    GkVertex* v = nullptr;
    std::vector<GkEdge*> edges;
};

// Ring entries 1 and 3 share a side face with the filleted edge. Entry 2 is across the apex and
// has no face in common with it, so there is no use of it to return.
TEST_F(Apex, TheFarEdgeOfAFourEdgeVertexIsNoSide)
{
    GkFilletSolver* s = Fillet(edges[0]);
    GkEdgeuse* f = UseAt(s, v);
    GkFilletCorner* c = Make<GkFilletNx1Corner>(v, {f});
    GkTA<GkEdgeuse*>& ring = *c->GetEdgeusesAroundVertex();
    ASSERT_EQ(4ul, ring.GetSize());
    EXPECT_NE(nullptr, my_find_side_edgeuse(f, ring[1]));
    EXPECT_EQ(nullptr, my_find_side_edgeuse(f, ring[2]));
    EXPECT_NE(nullptr, my_find_side_edgeuse(f, ring[3]));
}

TEST_F(Apex, OneConvexFilletAmongFourIsLeftToTheGlobalMerge)
{
    GkFilletSolver* s = Fillet(edges[0]);
    GkFilletCorner* c = Make<GkFilletNx1Corner>(v, {UseAt(s, v)});
    ASSERT_EQ(4ul, c->GetEdgeusesAroundVertex()->GetSize());
    ASSERT_EQ(1000, c->MakeCornerTopology());
    EXPECT_EQ((std::vector<int>{GK_FV_RAIL_X_EDGEUSE, GK_FV_RAIL_X_EDGEUSE}), VertexTypes());
    // The rail ends are placed but not connected: more than one face lies between the two side
    // edges, so no single end face can close the fillet. The merge flag tells the executive to do
    // it later.
    EXPECT_TRUE(Edges().empty());
    EXPECT_EQ(1, executive->GetDoGlobalMerge());
}

TEST_F(Apex, TwoFilletsMustBeOppositeEachOther)
{
    GkFilletSolver* s[4];
    // All four edges get a solver before the loop, so each row differs only in the two edgeuses
    // given to its corner.
    for (int i = 0; i < 4; ++i)
        s[i] = Fillet(edges[i]);
    struct Row {
        int first, second;
        long status;
    } const rows[] = {{0, 1, 1001}, {0, 2, 1000}, {1, 3, 1000}};
    // Edges 0 and 1 are neighbours and are refused. Edges 0 and 2, like 1 and 3, are opposite, so
    // one remaining edge lies on either side for a vertex to sit on.
    for (Row const& row : rows) {
        GkFilletCorner* c = Make<GkFillet4x2Corner>(v, {UseAt(s[row.first], v), UseAt(s[row.second], v)});
        ReportCapture reports;
        ASSERT_EQ(row.status, c->MakeCornerTopology()) << row.first << row.second;
        if (row.status != 1000)
            continue;
        EXPECT_EQ((std::vector<int>{GK_FV_RAIL_X_EDGEUSE, GK_FV_RAIL_X_EDGEUSE}), VertexTypes());
        EXPECT_EQ((std::vector<int>{GK_FE_FILLET_X_FILLET}), EdgeTypes());
        EXPECT_EQ(1, c->IsBevelCorner());
        GkFilletEdge* e = Edges()[0];
        EXPECT_EQ(s[row.first]->GetFirstFilletGeom(), GeomOn(e->GetPrimaryEdgeuse()));
        EXPECT_EQ(s[row.second]->GetFirstFilletGeom(), MateGeom(e));
        // One vertex on each unfilleted edge.
        for (unsigned long j = 0; j < 2; ++j) {
            GkEdge* on = static_cast<GkEdgeuse*>(c->GetFilletVertices()[j]->GetPointClassObject())->GetEdge();
            // The remaining edges have solvers too, but they are not in the corner's list, so for
            // this corner they count as unfilleted.
            EXPECT_TRUE(on != edges[row.first] && on != edges[row.second]);
        }
        EXPECT_NE(c->GetFilletVertices()[0]->GetPointClassObject(), c->GetFilletVertices()[1]->GetPointClassObject());
    }
}

TEST_F(Apex, ThreeFilletsAmongFourEndOnTheUnfilletedEdge)
{
    GkFilletSolver* s[3];
    for (int i = 0; i < 3; ++i)
        s[i] = Fillet(edges[i]);
    GkFilletCorner* c = Make<GkFillet4x3Corner>(v, {UseAt(s[0], v), UseAt(s[1], v), UseAt(s[2], v)});
    GkTA<GkEdgeuse*>& ring = *c->GetEdgeusesAroundVertex();
    ASSERT_EQ(4ul, ring.GetSize());
    ASSERT_EQ(1000, c->MakeCornerTopology());
    // Wherever the walk puts the unfilleted edge, one vertex lies on it.
    unsigned long unfilleted = 4;
    for (unsigned long i = 0; i < 4; ++i)
        if (!executive->GetFilletSolverOfEdgeuse(ring[i]))
            unfilleted = i;
    // The start value 4 is no valid index, so this fails if every edge in the ring has a solver.
    ASSERT_LT(unfilleted, 4ul);
    std::vector<int> const types = VertexTypes();
    ASSERT_EQ(3u, types.size());
    int onEdge = 0;
    for (int t : types)
        onEdge += t == GK_FV_RAIL_X_EDGEUSE;
    // One rail end is on the unfilleted edge; the other two vertices are of another kind, as two
    // fillets meet at each.
    EXPECT_EQ(1, onEdge);
    EXPECT_EQ((std::vector<int>{GK_FE_CROSS_SECTION, GK_FE_CROSS_SECTION, GK_FE_CROSS_SECTION}), EdgeTypes());
    // The cross sections carry the fillets in ring order after the first one.
    std::vector<GkFilletGeom*> carried;
    for (GkFilletEdge* e : Edges())
        carried.push_back(GeomOn(e->GetPrimaryEdgeuse()));
    std::vector<GkFilletGeom*> expected;
    // Starts at entry 1 and wraps, so ring[0] comes last. The unfilleted entry has no solver and
    // drops out, which leaves three geometries for the three cross sections.
    for (unsigned long i = 1; i <= 4; ++i)
        if (GkFilletSolver* solver = executive->GetFilletSolverOfEdgeuse(ring[i % 4]))
            expected.push_back(solver->GetFirstFilletGeom());
    EXPECT_EQ(expected, carried);
}

// The same corner type and flag that work with three box edges fail with four, and the refused
// corner does not claim to be a blending one.
TEST_F(Apex, ABevelCornerNeedsThreeEdges)
{
    std::vector<GkEdgeuse*> uses;
    for (GkEdge* e : edges)
        uses.push_back(UseAt(Fillet(e), v));
    GkFilletCorner* c = Make<GkFilletConvexNxNCorner>(v, uses);
    c->SetBevel(1);
    ReportCapture reports;
    EXPECT_EQ(1001, c->MakeCornerTopology());
    EXPECT_EQ(0, c->IsBlendingCorner());
}

} // namespace
