// B-rep topology import: vertex and edge lists, loops, faces, shells, manifold
// solids, and the solids written as named subfigures.

#include "BrepTestSupport.h"

#include <cmath>

using namespace brepin;

namespace {

point Cross(point const& a, point const& b)
{
    return P(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// The unit normal of a surface in the middle of its parameter range.
point Normal(QxSpxSurface const* surface)
{
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    EXPECT_EQ(1000, surface->GetParameterRange(u0, u1, v0, v1));
    point du, dv, duv;
    EXPECT_EQ(1000, surface->EvaluateDeriv(0.5 * (u0 + u1), 0.5 * (v0 + v1), du, dv, duv));
    point n = Cross(du, dv);
    double l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    return P(n.x / l, n.y / l, n.z / l);
}

// An inverted surface evaluates as its base: the wrapper alone says that the
// normal is turned.
bool Inverted(QxSpxSurface const* surface)
{
    return dynamic_cast<QxSpxInvertedSurface const*>(surface) != nullptr;
}

QxSpxBrep const* AsBrep(QxStdAutoPtr<QxSpxObject> const& object)
{
    if (object.get() == nullptr || object->GetMajorType() != 9)
        return nullptr;
    return static_cast<QxSpxBrep const*>(object.get());
}

// How often the message made from format and one DE number was sent at level.
int CountFor(Logger const& logger, char const* format, unsigned de, int level)
{
    char text[128];
    std::snprintf(text, sizeof text, format, de);
    return logger.Count(text, level);
}

// The solid is made of its outer shell alone: the void shell is skipped with
// the warning why (a format taking its DE) and the warning that it is skipped.
void ExpectVoidShellSkipped(Model& m, unsigned solid, unsigned shell, char const* why)
{
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, in.Run(solid, &QxSpxIgesProcessor::Process186, out));
    QxSpxBrep const* brep = AsBrep(out);
    ASSERT_NE(nullptr, brep);
    EXPECT_EQ(1u, brep->GetClosedShells().size());
    EXPECT_EQ(1, CountFor(in.logger, why, shell, 4));
    EXPECT_EQ(1, CountFor(in.logger, "Skipping open shell %u.", shell, 4));
}

// Steps an iterator over a 308's depth and name and member count, to its members.
void SkipToMembers(QxFFDIterator& it)
{
    for (int k = 0; k < 3; ++k)
        ASSERT_EQ(1000, it++);
}

struct CubeCase {
    char const* name;
    bool planeSurfaces;
    bool throughContext;
};

class UnitCube : public ::testing::TestWithParam<CubeCase> {};

// The key case: a unit cube written as a 186 over one shell of six faces.
TEST_P(UnitCube, ImportsAsClosedBrepWithSixFacesTwelveEdgesEightVertices)
{
    Model m;
    Box box = MakeBox(m, 0, 0, 0, 1, 1, 1, GetParam().planeSurfaces);
    unsigned shell = m.Shell(Agreeing(box.faces));
    unsigned solid = m.Solid(shell, 1);
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    if (GetParam().throughContext)
        ASSERT_EQ(1000, in.context.Process(solid, out));
    else
        ASSERT_EQ(1000, in.Run(solid, &QxSpxIgesProcessor::Process186, out));
    QxSpxBrep const* brep = AsBrep(out);
    ASSERT_NE(nullptr, brep);
    EXPECT_FALSE(brep->IsOpenShell());
    EXPECT_TRUE(brep->IsFirstShellOuter());
    ASSERT_EQ(1u, brep->GetClosedShells().size());
    QxSpxShell const* s = brep->GetClosedShells()[0].first;
    EXPECT_TRUE(brep->GetClosedShells()[0].second);
    EXPECT_TRUE(s->IsManifold());
    EXPECT_TRUE(s->IsClosed());
    EXPECT_EQ(6u, s->CountFaces());
    QxSpxSolidComponents const& store = brep->GetComponents();
    EXPECT_EQ(6u, store.GetNumberFaces());
    EXPECT_EQ(12u, store.GetNumberEdges());
    EXPECT_EQ(8u, store.GetNumberVertices());
    EXPECT_EQ(6u, store.GetNumberLoops());

    // Faces in shell order with their outward normals; the file's flag that
    // the first loop is the outer one is not carried over.
    point const normals[6] = {P(0, 0, -1), P(0, 0, 1), P(0, -1, 0), P(1, 0, 0), P(0, 1, 0), P(-1, 0, 0)};
    for (unsigned f = 0; f < 6; ++f) {
        QxSpxSolidFace const* face = store.GetFace(f);
        ASSERT_NE(nullptr, face);
        EXPECT_FALSE(face->p_first_loop_outer);
        ASSERT_EQ(1u, face->p_loops.size());
        EXPECT_EQ(4u, store.GetLoop(face->p_loops[0])->p_edge_uses.size());
        EXPECT_POINT_NEAR(normals[f], Normal(face->p_surface), 1e-12);
        EXPECT_FALSE(Inverted(face->p_surface));
        EXPECT_EQ(f, s->GetFaces()[f].first);
        EXPECT_TRUE(s->GetFaces()[f].second);
    }
    // Every edge runs from its start vertex to its end vertex.
    for (unsigned e = 0; e < 12; ++e) {
        QxSpxSolidEdge const* edge = store.GetEdge(e);
        point a, b;
        ASSERT_EQ(1000, edge->p_curve->GetEndPoints(a, b));
        EXPECT_POINT_NEAR(store.GetVertex(edge->p_start_vertex), a, 1e-12);
        EXPECT_POINT_NEAR(store.GetVertex(edge->p_end_vertex), b, 1e-12);
    }
    EXPECT_TRUE(in.logger.messages.empty() || in.logger.Count("Unable to create B-rep DE 0", 5) == 0);
}

INSTANTIATE_TEST_SUITE_P(Planes, UnitCube,
                         ::testing::Values(CubeCase{"Plane108", false, false}, CubeCase{"PlaneSurface190", true, false},
                                           CubeCase{"Dispatched", false, true}),
                         [](::testing::TestParamInfo<CubeCase> const& info) { return std::string(info.param.name); });

TEST(Shell514, ClosedShellGivesBrepWithOneClosedShell)
{
    Model m;
    Box box = MakeBox(m, 0, 0, 0, 2, 3, 4);
    unsigned shell = m.Shell(Agreeing(box.faces), Entry{1, 0, 0});
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, in.Run(shell, &QxSpxIgesProcessor::Process514, out));
    QxSpxBrep const* brep = AsBrep(out);
    ASSERT_NE(nullptr, brep);
    EXPECT_FALSE(brep->IsOpenShell());
    ASSERT_EQ(1u, brep->GetClosedShells().size());
    EXPECT_TRUE(brep->GetClosedShells()[0].second);
    EXPECT_EQ(6u, brep->CountFaces());
    EXPECT_TRUE(in.context.EntityUsedAsComponent(shell));
}

TEST(Shell514, OpenShellGivesBrepWithOneOpenShell)
{
    Model m;
    Box box = MakeBox(m, 0, 0, 0, 1, 1, 1, false, {1}); // no top
    unsigned shell = m.Shell(Agreeing(box.faces), Entry{1, 0, 0});
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, in.Run(shell, &QxSpxIgesProcessor::Process514, out));
    QxSpxBrep const* brep = AsBrep(out);
    ASSERT_NE(nullptr, brep);
    EXPECT_TRUE(brep->IsOpenShell());
    ASSERT_EQ(1u, brep->GetOpenShells().size());
    EXPECT_TRUE(brep->GetOpenShells()[0]->IsManifold());
    EXPECT_FALSE(brep->GetOpenShells()[0]->IsClosed());
    EXPECT_EQ(5u, brep->CountFaces());
    EXPECT_EQ(12u, brep->GetComponents().GetNumberEdges());
}

// A face whose surface is missing leaves the shell incomplete: what was made
// becomes an exploded B-rep after the two messages.
TEST(Shell514, IncompleteShellFallsBackToExplodedBrep)
{
    Model m;
    Box box = MakeBox(m, 0, 0, 0, 1, 1, 1);
    unsigned broken = m.Face(999, {box.loops[0]});
    std::vector<unsigned> faces = box.faces;
    faces[0] = broken;
    unsigned shell = m.Shell(Agreeing(faces), Entry{1, 0, 0});
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, in.Run(shell, &QxSpxIgesProcessor::Process514, out));
    ASSERT_NE(nullptr, out.get());
    QxSpxAbstractSolid const* solid = static_cast<QxSpxAbstractSolid const*>(out.get());
    EXPECT_EQ(5u, solid->GetComponents().GetNumberFaces());
    EXPECT_EQ(1, CountFor(in.logger, "Unable to create shell DE %u", shell, 5));
    EXPECT_EQ(1, in.logger.Count("Creating open shell B-rep using as many of its faces as possible", 0));
}

TEST(Shell514, NoFaceMadeFails)
{
    Model m;
    Box box = MakeBox(m, 0, 0, 0, 1, 1, 1);
    unsigned broken = m.Face(999, {box.loops[0]});
    unsigned shell = m.Shell({{broken, 1}}, Entry{1, 0, 0});
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    EXPECT_EQ(1001, in.Run(shell, &QxSpxIgesProcessor::Process514, out));
    EXPECT_EQ(nullptr, out.get());
    EXPECT_EQ(0, in.logger.Count("Creating open shell B-rep using as many of its faces as possible", 0));
}

// A solid whose shell was made whole but does not close cannot be a solid; it
// is kept as that one open shell, faces connected and used as the file uses
// them, and marked as the solid's with the solid's orientation of it, so that
// it can be written back as the solid it was read from.
TEST(Solid186, OpenOuterShellIsKeptAsTheSolidsOpenShell)
{
    for (int const orientation : {1, 0}) {
        SCOPED_TRACE(orientation);
        Model m;
        Box box = MakeBox(m, 0, 0, 0, 1, 1, 1, false, {1, 2});
        std::vector<std::pair<unsigned, int> > uses = Agreeing(box.faces);
        // The front face on a plane facing inwards, its loop running about
        // that plane, used reversed.
        int const el = static_cast<int>(box.edges);
        unsigned loop = m.Loop({{0, el, 9, 1, {}}, {0, el, 5, 1, {}}, {0, el, 10, 0, {}}, {0, el, 1, 0, {}}});
        unsigned front = m.Face(m.Plane(0, 1, 0, 0), {loop});
        uses.insert(uses.begin() + 2, std::make_pair(front, 0));
        unsigned shell = m.Shell(uses);
        unsigned solid = m.Solid(shell, orientation);
        Import in(m);
        QxStdAutoPtr<QxSpxObject> out;
        ASSERT_EQ(1000, in.Run(solid, &QxSpxIgesProcessor::Process186, out));
        QxSpxBrep const* brep = AsBrep(out);
        ASSERT_NE(nullptr, brep);
        EXPECT_EQ(5u, brep->GetComponents().GetNumberFaces());
        EXPECT_TRUE(brep->IsOpenShell());
        ASSERT_EQ(1u, brep->GetOpenShells().size());
        QxStdVector<QxSpxFaceUse> const& faces = brep->GetOpenShells()[0]->GetFaces();
        ASSERT_EQ(5u, faces.size());
        // The face the shell uses reversed lies on its surface inverted.
        for (std::uint32_t k = 0; k < faces.size(); ++k)
            EXPECT_EQ(k == 2, Inverted(brep->GetComponents().GetFace(faces[k].first)->p_surface)) << k;
        EXPECT_TRUE(brep->IsReadAsSolid());
        EXPECT_EQ(orientation == 1, brep->GetSolidOrientation());
        EXPECT_EQ(1, CountFor(in.logger, "Unable to create B-rep DE %u", solid, 5));
        EXPECT_EQ(1, in.logger.Count("Creating open shell B-rep using as many of its faces as possible", 0));
        // The shell was taken as part of the solid, not as an object of its own.
        EXPECT_EQ(1, m.file.GetDirectory(shell).subordinateEntitySwitch & 1);
    }
}

// With a void read into the store as well, or a face that could not be made,
// the open shell is not the whole solid: every face made goes on its own.
TEST(Solid186, OpenOuterShellWithMoreOrFewerFacesFallsBackToExplodedBrep)
{
    struct Case {
        char const* name;
        bool withVoid;
        bool brokenFace;
    };
    for (Case const c : {Case{"void", true, false}, Case{"broken face", false, true}}) {
        SCOPED_TRACE(c.name);
        Model m;
        Box box = MakeBox(m, 0, 0, 0, 3, 3, 3, false, {1});
        std::vector<unsigned> faces = box.faces;
        if (c.brokenFace)
            faces.push_back(m.Face(999, {box.loops[0]}));
        unsigned shell = m.Shell(Agreeing(faces));
        std::vector<std::pair<unsigned, int> > voids;
        if (c.withVoid) {
            Box inner = MakeBox(m, 1, 1, 1, 2, 2, 2);
            voids.push_back({m.Shell(Agreeing(inner.faces)), 0});
        }
        unsigned solid = m.Solid(shell, 1, voids);
        Import in(m);
        QxStdAutoPtr<QxSpxObject> out;
        ASSERT_EQ(1000, in.Run(solid, &QxSpxIgesProcessor::Process186, out));
        ASSERT_NE(nullptr, out.get());
        QxSpxBrep const* brep = AsBrep(out);
        if (brep)
            EXPECT_FALSE(brep->IsReadAsSolid());
        EXPECT_EQ(1, CountFor(in.logger, "Unable to create B-rep DE %u", solid, 5));
        EXPECT_EQ(1, in.logger.Count("Creating open shell B-rep using as many of its faces as possible", 0));
    }
}

TEST(Solid186, ClosedVoidShellIsAdded)
{
    Model m;
    Box outer = MakeBox(m, 0, 0, 0, 3, 3, 3);
    Box inner = MakeBox(m, 1, 1, 1, 2, 2, 2);
    unsigned outerShell = m.Shell(Agreeing(outer.faces), Entry{0, 0, 0});
    unsigned innerShell = m.Shell(Agreeing(inner.faces), Entry{0, 0, 0});
    unsigned solid = m.Solid(outerShell, 1, {{innerShell, 0}});
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, in.Run(solid, &QxSpxIgesProcessor::Process186, out));
    QxSpxBrep const* brep = AsBrep(out);
    ASSERT_NE(nullptr, brep);
    ASSERT_EQ(2u, brep->GetClosedShells().size());
    EXPECT_TRUE(brep->GetClosedShells()[0].second);
    EXPECT_FALSE(brep->GetClosedShells()[1].second);
    EXPECT_EQ(12u, brep->GetComponents().GetNumberFaces());
    // Both shells were marked physically dependent.
    EXPECT_EQ(1, m.file.GetDirectory(outerShell).subordinateEntitySwitch);
    EXPECT_EQ(1, m.file.GetDirectory(innerShell).subordinateEntitySwitch);
}

// An open void shell is skipped with its two warnings; the solid stays whole.
TEST(Solid186, OpenVoidShellIsSkipped)
{
    Model m;
    Box outer = MakeBox(m, 0, 0, 0, 3, 3, 3);
    Box sheet = MakeBox(m, 1, 1, 1, 2, 2, 2, false, {1, 2, 3, 4, 5});
    unsigned outerShell = m.Shell(Agreeing(outer.faces));
    unsigned sheetShell = m.Shell(Agreeing(sheet.faces));
    unsigned solid = m.Solid(outerShell, 1, {{sheetShell, 0}});
    ExpectVoidShellSkipped(m, solid, sheetShell,
                           "Shell %u is not closed, and so cannot be used in a manifold B-rep.");
}

// Two separate sheets as one void: every face is made but they are not one
// shell; as open sheets only they are ignorable.
TEST(Solid186, DisconnectedSheetsAsVoidAreIgnorable)
{
    Model m;
    Box outer = MakeBox(m, 0, 0, 0, 9, 9, 9);
    Box a = MakeBox(m, 1, 1, 1, 2, 2, 2, false, {1, 2, 3, 4, 5});
    Box b = MakeBox(m, 5, 5, 5, 6, 6, 6, false, {1, 2, 3, 4, 5});
    unsigned outerShell = m.Shell(Agreeing(outer.faces));
    unsigned sheets = m.Shell({{a.faces[0], 1}, {b.faces[0], 1}});
    unsigned solid = m.Solid(outerShell, 1, {{sheets, 0}});
    ExpectVoidShellSkipped(m, solid, sheets, "Shell %u is not connected, and so cannot be used in a manifold B-rep.");
}

// Pro/ENGINEER files point one entry past their shells; the pointer is taken
// back to the shell when it names an entity of another type.
TEST(Solid186, ProEngineerShellPointerIsCorrected)
{
    Model m;
    m.SetSystem("Pro/ENGINEER", "x");
    Box box = MakeBox(m, 0, 0, 0, 1, 1, 1);
    unsigned shell = m.Shell(Agreeing(box.faces));
    unsigned solid = m.Add(186, {I(static_cast<int>(shell + 2)), I(1), I(0)});
    ASSERT_EQ(shell + 2, solid);
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, in.Run(solid, &QxSpxIgesProcessor::Process186, out));
    QxSpxBrep const* brep = AsBrep(out);
    ASSERT_NE(nullptr, brep);
    ASSERT_EQ(1u, brep->GetClosedShells().size());
    EXPECT_EQ(6u, brep->CountFaces());
    EXPECT_TRUE(in.context.EntityUsedAsComponent(shell));
}

// A user abort at a heartbeat fails that face only: the shell goes on, ends
// incomplete, and the solid falls back.
TEST(Solid186, HeartbeatAbortFailsOneFace)
{
    Model m;
    Box box = MakeBox(m, 0, 0, 0, 1, 1, 1);
    unsigned solid = m.Solid(m.Shell(Agreeing(box.faces)), 1);
    Tracker tracker;
    tracker.abortAt = 3;
    Import in(m, &tracker);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, in.Run(solid, &QxSpxIgesProcessor::Process186, out));
    EXPECT_EQ(6, tracker.beats);
    EXPECT_EQ(1, CountFor(in.logger, "Unable to create B-rep DE %u", solid, 5));
    ASSERT_NE(nullptr, out.get());
    // The aborted face is in the store: the heartbeat comes after the face is added.
    EXPECT_EQ(6u, static_cast<QxSpxAbstractSolid const*>(out.get())->GetComponents().GetNumberFaces());
}

// A solid whose reading stops early (a void shell without parameters makes
// the void test fail) falls back, and the property list after its own
// parameters (voids included) still reaches the object.
TEST(Solid186, FallbackStillReadsTrailingProperties)
{
    Model m;
    Box box = MakeBox(m, 0, 0, 0, 1, 1, 1);
    unsigned shell = m.Shell(Agreeing(box.faces));
    unsigned colour = m.Add(314, {R(100.0), R(0.0), R(50.0), S("pink")}, Entry{0, 0, 2});
    unsigned solid = m.Add(186, {I(static_cast<int>(shell)), I(1), I(2), I(999), I(0), I(static_cast<int>(shell)),
                                 I(0), I(0), I(1), I(static_cast<int>(colour))},
                           Entry{0, 1, 0});
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, in.Run(solid, &QxSpxIgesProcessor::Process186, out));
    ASSERT_NE(nullptr, out.get());
    EXPECT_EQ(1, CountFor(in.logger, "Unable to create B-rep DE %u", solid, 5));
    QxSpxColor const* found = nullptr;
    for (QxSpxAttribute const* a = out->GetFirstAttribute(); a != nullptr; a = a->GetNextAttribute())
        if (a->GetType() == QxSpxColor::TypeNumber)
            found = static_cast<QxSpxColor const*>(a);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(100.0, found->GetRed());
    EXPECT_EQ(50.0, found->GetBlue());
}

// ---------------------------------------------------------------------------
// Lists, loops and faces through the aid
// ---------------------------------------------------------------------------

class Topology : public ::testing::Test {
protected:
    void SetUp() override
    {
        vertices = m.VertexList({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}});
        line = m.Line(0, 0, 0, 1, 0, 0);
        backwards = m.Line(1, 0, 0, 0, 0, 0);
        int v = static_cast<int>(vertices);
        edges = m.EdgeList({{static_cast<int>(line), v, 1, v, 2},
                            {static_cast<int>(backwards), v, 1, v, 2},
                            {static_cast<int>(line), v, 1, v, 1},
                            {static_cast<int>(line), v, 1, v, 2}});
    }

    Model m;
    unsigned vertices = 0;
    unsigned line = 0;
    unsigned backwards = 0;
    unsigned edges = 0;
};

// Lists count from 1: an index of 0 names no entry, like one above the count.
TEST_F(Topology, IndexZeroOrAboveCountIsRefused)
{
    Import in(m);
    QxIgesTopologyAid aid;
    QxSpxIgesProcessor* p = in.Processor(edges);
    unsigned index = 77;
    EXPECT_EQ(1001, p->ProcessVertex(aid, vertices, 0, index));
    EXPECT_EQ(1001, p->ProcessVertex(aid, vertices, 4, index));
    EXPECT_EQ(1001, p->ProcessEdge(aid, edges, 0, index));
    EXPECT_EQ(1001, p->ProcessEdge(aid, edges, 5, index));
    EXPECT_EQ(1001, p->ProcessVertex(aid, 999, 1, index));
    EXPECT_EQ(77u, index);
    EXPECT_EQ(0u, aid.GetComponents().GetNumberVertices());
    EXPECT_EQ(0u, aid.GetComponents().GetNumberEdges());
    ASSERT_EQ(1000, p->ProcessVertex(aid, vertices, 3, index));
    EXPECT_EQ(0u, index);
    EXPECT_POINT_NEAR(P(1, 0, 0), aid.GetComponents().GetVertex(0), 0.0);
}

// An edge entry naming vertex 0 (or a negative one) is refused before anything is made.
TEST_F(Topology, EdgeEntryWithVertexIndexZeroIsRefused)
{
    int v = static_cast<int>(vertices);
    unsigned bad = m.EdgeList({{static_cast<int>(line), v, 0, v, 2}, {static_cast<int>(line), v, 1, v, -1}});
    Import in(m);
    QxIgesTopologyAid aid;
    QxSpxIgesProcessor* p = in.Processor(bad);
    unsigned index = 0;
    EXPECT_EQ(1001, p->ProcessEdge(aid, bad, 1, index));
    EXPECT_EQ(1001, p->ProcessEdge(aid, bad, 2, index));
    EXPECT_EQ(0u, aid.GetComponents().GetNumberEdges());
    EXPECT_EQ(0u, aid.GetComponents().GetNumberVertices());
}

// One list entry is one store element however often it is named; entries
// are told apart by number, not by geometry.
TEST_F(Topology, EntriesMapToStoreElementsByNumber)
{
    Import in(m);
    QxIgesTopologyAid aid;
    QxSpxIgesProcessor* p = in.Processor(edges);
    unsigned a = 0, b = 0, c = 0;
    ASSERT_EQ(1000, p->ProcessEdge(aid, edges, 1, a));
    ASSERT_EQ(1000, p->ProcessEdge(aid, edges, 1, b));
    ASSERT_EQ(1000, p->ProcessEdge(aid, edges, 4, c));
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(2u, aid.GetComponents().GetNumberEdges());
    EXPECT_EQ(2u, aid.GetComponents().GetNumberVertices());
    unsigned v2 = 0, v3 = 0;
    ASSERT_EQ(1000, p->ProcessVertex(aid, vertices, 2, v2));
    ASSERT_EQ(1000, p->ProcessVertex(aid, vertices, 3, v3));
    EXPECT_NE(v2, v3); // same point, two entries
    EXPECT_EQ(3u, aid.GetComponents().GetNumberVertices());
}

TEST_F(Topology, EdgeCurveIsTurnedToRunFromStartToEnd)
{
    Import in(m);
    QxIgesTopologyAid aid;
    QxSpxIgesProcessor* p = in.Processor(edges);
    unsigned turned = 0, closed = 0;
    ASSERT_EQ(1000, p->ProcessEdge(aid, edges, 2, turned));
    ASSERT_EQ(1000, p->ProcessEdge(aid, edges, 3, closed));
    QxSpxSolidComponents& store = aid.GetComponents();
    point s, e;
    ASSERT_EQ(1000, store.GetEdge(turned)->p_curve->GetEndPoints(s, e));
    EXPECT_POINT_NEAR(P(0, 0, 0), s, 0.0);
    EXPECT_POINT_NEAR(P(1, 0, 0), e, 0.0);
    // Start and end are one entry: the curve keeps its own direction.
    EXPECT_EQ(store.GetEdge(closed)->p_start_vertex, store.GetEdge(closed)->p_end_vertex);
    ASSERT_EQ(1000, store.GetEdge(closed)->p_curve->GetEndPoints(s, e));
    EXPECT_POINT_NEAR(P(0, 0, 0), s, 0.0);
    EXPECT_POINT_NEAR(P(1, 0, 0), e, 0.0);
}

TEST_F(Topology, LoopUsesOfVerticesEdgesAndParameterCurves)
{
    unsigned uv1 = m.Line(0, 0, 0, 1, 0, 0);
    unsigned uv2 = m.Line(1, 0, 0, 1, 1, 0);
    int el = static_cast<int>(edges);
    int vl = static_cast<int>(vertices);
    unsigned loop = m.Loop({{0, el, 1, 1, {static_cast<int>(uv1)}},
                            {1, vl, 2, 1, {}},
                            {0, el, 4, 0, {static_cast<int>(uv1), 999, static_cast<int>(uv2)}},
                            {0, el, 1, 0, {static_cast<int>(uv1), static_cast<int>(uv2)}}});
    Import in(m);
    QxIgesTopologyAid aid;
    QxSpxIgesProcessor* p = in.Processor(loop);
    unsigned index = 9;
    ASSERT_EQ(1000, p->ProcessLoop(aid, loop, index));
    EXPECT_EQ(0u, index);
    QxSpxSolidLoop const* l = aid.GetComponents().GetLoop(index);
    ASSERT_NE(nullptr, l);
    ASSERT_EQ(4u, l->p_edge_uses.size());
    EXPECT_TRUE(l->p_edge_uses[0]->p_is_edge);
    EXPECT_TRUE(l->p_edge_uses[0]->p_sense);
    EXPECT_EQ(1u, l->p_edge_uses[0]->p_parameter_curves.size());
    EXPECT_FALSE(l->p_edge_uses[1]->p_is_edge);
    EXPECT_POINT_NEAR(P(1, 0, 0), aid.GetComponents().GetVertex(l->p_edge_uses[1]->p_index), 0.0);
    // The second parameter-space curve cannot be made: none is kept.
    EXPECT_FALSE(l->p_edge_uses[2]->p_sense);
    EXPECT_EQ(0u, l->p_edge_uses[2]->p_parameter_curves.size());
    EXPECT_EQ(2u, l->p_edge_uses[3]->p_parameter_curves.size());
    EXPECT_EQ(l->p_edge_uses[0]->p_index, l->p_edge_uses[3]->p_index);
}

// A loop use naming entry 0 fails the loop (and so its face), yet the loop
// record stays in the store.
TEST_F(Topology, LoopUseWithIndexZeroFails)
{
    unsigned edgeUse = m.Loop({{0, static_cast<int>(edges), 0, 1, {}}});
    unsigned vertexUse = m.Loop({{1, static_cast<int>(vertices), 0, 1, {}}});
    Import in(m);
    QxIgesTopologyAid aid;
    QxSpxIgesProcessor* p = in.Processor(edgeUse);
    unsigned index = 0;
    EXPECT_EQ(1001, p->ProcessLoop(aid, edgeUse, index));
    EXPECT_EQ(1001, p->ProcessLoop(aid, vertexUse, index));
    EXPECT_EQ(2u, aid.GetComponents().GetNumberLoops());
    EXPECT_EQ(0u, aid.GetComponents().GetNumberVertices());
}

// Counts that claim more entries than the data holds end at once.
TEST_F(Topology, CountsBeyondTheDataAreRefused)
{
    unsigned loop = m.Add(508, {I(2000000000), I(0), I(static_cast<int>(edges)), I(1), I(1), I(0)});
    unsigned face = m.Add(510, {I(static_cast<int>(m.Plane(0, 0, 1, 0))), I(2000000000), I(1), I(1)});
    unsigned shell = m.Add(514, {I(2000000000), I(static_cast<int>(face)), I(1)});
    unsigned curves = m.Add(508, {I(1), I(0), I(static_cast<int>(edges)), I(1), I(1), I(2000000000), I(0), I(1)});
    unsigned shortList = m.Add(502, {I(5), R(0), R(0), R(0)});
    Import in(m);
    QxIgesTopologyAid aid;
    QxSpxIgesProcessor* p = in.Processor(loop);
    unsigned index = 0;
    EXPECT_EQ(1001, p->ProcessLoop(aid, loop, index));
    EXPECT_EQ(1001, p->ProcessLoop(aid, curves, index));
    EXPECT_EQ(1001, p->ProcessFace(aid, face, false, index));
    EXPECT_EQ(1001, p->ProcessVertex(aid, shortList, 2, index));
    EXPECT_EQ(1000, p->ProcessVertex(aid, shortList, 1, index));
    bool all = true;
    QxStdAutoPtr<QxSpxShell> made;
    EXPECT_EQ(1001, p->ProcessShell(aid, shell, all, made));
    EXPECT_EQ(nullptr, made.get());
}

// ---------------------------------------------------------------------------
// Face orientation
// ---------------------------------------------------------------------------

struct OrientationCase {
    char const* name;
    char const* g6;
    int of;
    bool inverted;
    bool listed;
};

class FaceOrientation : public ::testing::TestWithParam<OrientationCase> {};

// With the orientation carried by the surface (every file but a few known
// writers), a face against its surface's normal gets an inverted surface and
// is listed as agreeing; otherwise the surface stays and the flag is kept.
TEST_P(FaceOrientation, FollowsTheWriter)
{
    Model m;
    m.SetSystem("Writer", GetParam().g6);
    Box box = MakeBox(m, 0, 0, 0, 1, 1, 1);
    unsigned shell = m.Shell({{box.faces[1], GetParam().of}});
    Import in(m);
    QxIgesTopologyAid aid;
    QxSpxIgesProcessor* p = in.Processor(shell);
    bool all = true;
    QxStdVector<QxStdPair<unsigned int, bool> > faces;
    QxStdAutoPtr<QxSpxShell> made;
    ASSERT_EQ(1000, p->ProcessShell(aid, shell, all, faces, made));
    EXPECT_TRUE(all);
    ASSERT_EQ(1u, faces.size());
    EXPECT_EQ(GetParam().listed, faces[0].second);
    QxSpxSurface const* surface = aid.GetComponents().GetFace(0)->p_surface;
    EXPECT_EQ(GetParam().inverted, Inverted(surface));
    EXPECT_POINT_NEAR(P(0, 0, 1), Normal(surface), 1e-12);
    ASSERT_NE(nullptr, made.get());
    EXPECT_FALSE(made->IsClosed());
}

// A surface turned to carry the face's use takes the face's loop with it:
// the uses run the other way, each against its edge, and each
// parameter-space side from its end to its start. A face on its surface as
// read keeps its loop as read.
TEST_P(FaceOrientation, LoopRunsAboutTheFacesSurface)
{
    Model m;
    m.SetSystem("Writer", GetParam().g6);
    unsigned shell = SquareSheet(m, GetParam().of);
    Import in(m);
    QxIgesTopologyAid aid;
    QxSpxIgesProcessor* p = in.Processor(shell);
    bool all = true;
    QxStdAutoPtr<QxSpxShell> made;
    ASSERT_EQ(1000, p->ProcessShell(aid, shell, all, made));
    QxSpxSolidComponents const& store = aid.GetComponents();
    QxSpxSolidFace const* face = store.GetFace(0);
    bool const turned = GetParam().inverted;
    EXPECT_EQ(turned, Inverted(face->p_surface));
    ASSERT_EQ(1u, face->p_loops.size());
    QxSpxSolidLoop const* loop = store.GetLoop(face->p_loops[0]);
    ASSERT_EQ(4u, loop->p_edge_uses.size());
    for (std::uint32_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        QxSpxSolidEdgeUse const* use = loop->p_edge_uses[k];
        std::uint32_t const side = turned ? 3 - k : k;
        EXPECT_EQ(side, use->p_index);
        EXPECT_EQ(!turned, use->p_sense);
        ASSERT_EQ(1u, use->p_parameter_curves.size());
        point start, end;
        ASSERT_EQ(1000, use->p_parameter_curves[0]->GetEndPoints(start, end));
        double const* from = SquareCorners[turned ? (side + 1) % 4 : side];
        double const* to = SquareCorners[turned ? side : (side + 1) % 4];
        EXPECT_POINT_NEAR(P(from[0], from[1], 0), start, 1e-12);
        EXPECT_POINT_NEAR(P(to[0], to[1], 0), end, 1e-12);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Writers, FaceOrientation,
    ::testing::Values(OrientationCase{"SurfaceOnlyAgreeing", "Any 1.0", 1, false, true},
                      OrientationCase{"SurfaceOnlyAgainst", "Any 1.0", 0, true, true},
                      OrientationCase{"FlagAgainst", "AutoCAD 2000", 0, false, false},
                      OrientationCase{"FlagAgreeing", "Quorvex", 1, false, true}),
    [](::testing::TestParamInfo<OrientationCase> const& info) { return std::string(info.param.name); });

// In files of the Pro/ENGINEER writer faces on B-spline surfaces are turned
// once more, so a face against its surface (OF 0) is not inverted at all.
TEST(FaceOrientation, ProEngineerSplineFacesAreInvertedOnceMore)
{
    for (int of = 0; of <= 1; ++of) {
        SCOPED_TRACE(of);
        Model m;
        m.SetSystem("Pro/ENGINEER Version 2001", "x");
        unsigned spline = m.Patch();
        unsigned v = m.VertexList({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
        int vl = static_cast<int>(v);
        std::vector<std::vector<int> > e;
        double const c[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        for (int k = 0; k < 4; ++k) {
            int n = (k + 1) % 4;
            e.push_back({static_cast<int>(m.Line(c[k][0], c[k][1], c[k][2], c[n][0], c[n][1], c[n][2])), vl, k + 1,
                         vl, n + 1});
        }
        int el = static_cast<int>(m.EdgeList(e));
        unsigned loop = m.Loop({{0, el, 1, 1, {}}, {0, el, 2, 1, {}}, {0, el, 3, 1, {}}, {0, el, 4, 1, {}}});
        unsigned face = m.Face(spline, {loop});
        unsigned shell = m.Shell({{face, of}});
        Import in(m);
        ASSERT_TRUE(in.context.ShouldWeUseProEFaceOrientations());
        QxIgesTopologyAid aid;
        QxSpxIgesProcessor* p = in.Processor(shell);
        bool all = true;
        QxStdAutoPtr<QxSpxShell> made;
        ASSERT_EQ(1000, p->ProcessShell(aid, shell, all, made)) << of;
        QxSpxSurface const* surface = aid.GetComponents().GetFace(0)->p_surface;
        EXPECT_EQ(of == 1, Inverted(surface));
        EXPECT_POINT_NEAR(P(0, 0, 1), Normal(surface), 1e-9);
    }
}

// ---------------------------------------------------------------------------
// Solids written as named subfigures
// ---------------------------------------------------------------------------

TEST(NamedSubfigures, OpenShellBrepIsRebuilt)
{
    Model m;
    Box a = MakeBox(m, 0, 0, 0, 1, 1, 1, false, {1});
    Box b = MakeBox(m, 5, 0, 0, 6, 1, 1, false, {0, 1});
    unsigned sa = m.Shell(Agreeing(a.faces));
    unsigned sb = m.Shell(Agreeing(b.faces));
    unsigned definition = m.Subfigure("QX Open Shells Brep", {sa, sb});
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, in.Run(definition, &QxSpxIgesProcessor::Process308, out));
    QxSpxBrep const* brep = AsBrep(out);
    ASSERT_NE(nullptr, brep);
    EXPECT_TRUE(brep->IsOpenShell());
    ASSERT_EQ(2u, brep->GetOpenShells().size());
    EXPECT_EQ(5u, brep->GetOpenShells()[0]->CountFaces());
    EXPECT_EQ(4u, brep->GetOpenShells()[1]->CountFaces());
    EXPECT_EQ(9u, brep->GetComponents().GetNumberFaces());
}

// The trial keeps the shells before the first that cannot be made.
TEST(NamedSubfigures, OpenShellTrialStopsAtFirstFailure)
{
    Model m;
    Box a = MakeBox(m, 0, 0, 0, 1, 1, 1, false, {1});
    Box b = MakeBox(m, 5, 0, 0, 6, 1, 1, false, {1});
    unsigned sa = m.Shell(Agreeing(a.faces));
    unsigned sb = m.Shell(Agreeing(b.faces));
    unsigned definition = m.Subfigure("QX Open Shells Brep", {sa, 999, sb});
    Import in(m);
    QxFFDIterator it(m.file.GetParameters(definition));
    ASSERT_NO_FATAL_FAILURE(SkipToMembers(it));
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, in.Processor(definition)->TrialProcessOpenBrep(it, out));
    QxSpxBrep const* brep = AsBrep(out);
    ASSERT_NE(nullptr, brep);
    ASSERT_EQ(1u, brep->GetOpenShells().size());
    EXPECT_EQ(5u, brep->CountFaces());
    // The member list was read to its end.
    EXPECT_TRUE(it.PastEnd());
}

// Member counts beyond the data end the walk at the data's end.
TEST(NamedSubfigures, MemberCountsBeyondTheDataStopAtTheEnd)
{
    Model m;
    Box a = MakeBox(m, 0, 0, 0, 1, 1, 1, false, {1});
    unsigned sa = m.Shell(Agreeing(a.faces));
    unsigned open = m.Add(308, {I(0), S("QX Open Shells Brep"), I(2000000000), I(static_cast<int>(sa))});
    unsigned nmt = m.Add(308, {I(0), S("QX NMT Brep"), I(2000000000)});
    unsigned solid = m.Add(186, {I(static_cast<int>(sa)), I(1), I(2000000000)});
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    QxFFDIterator it(m.file.GetParameters(open));
    ASSERT_NO_FATAL_FAILURE(SkipToMembers(it));
    ASSERT_EQ(1000, in.Processor(open)->TrialProcessOpenBrep(it, out));
    ASSERT_NE(nullptr, AsBrep(out));
    EXPECT_EQ(1u, AsBrep(out)->GetOpenShells().size());
    QxFFDIterator nit(m.file.GetParameters(nmt));
    ASSERT_NO_FATAL_FAILURE(SkipToMembers(nit));
    QxStdAutoPtr<QxSpxObject> none;
    EXPECT_EQ(1001, in.Processor(nmt)->TrialProcessNMTBrep(nit, none));
    QxIgesTopologyAid aid;
    QxFFDIterator sit(m.file.GetParameters(solid));
    ASSERT_EQ(1000, sit++);
    EXPECT_EQ(1001, in.Processor(solid)->Process186Internal(aid, sit, none));
    EXPECT_EQ(nullptr, none.get());
}

TEST(NamedSubfigures, NonManifoldBrepSharesOneStore)
{
    Model m;
    Box cube = MakeBox(m, 0, 0, 0, 1, 1, 1);
    unsigned solid = m.Solid(m.Shell(Agreeing(cube.faces)), 1);
    // A sheet glued to the cube's top edge, standing up, as a one-face shell.
    Box fin = MakeBox(m, 0, 1, 1, 1, 1, 2, false, {0, 1, 2, 3, 5});
    unsigned finShell = m.Shell(Agreeing(fin.faces));
    unsigned shellDefinition = m.Subfigure("QX NMT Shell reversed", {finShell});
    unsigned instance = m.Instance(shellDefinition);
    unsigned definition = m.Subfigure("QX NMT Brep", {solid, instance});
    Import in(m);
    QxStdAutoPtr<QxSpxObject> out;
    ASSERT_EQ(1000, in.Run(definition, &QxSpxIgesProcessor::Process308, out));
    ASSERT_NE(nullptr, out.get());
    ASSERT_EQ(10, out->GetMajorType());
    QxSpxNMTBrep const* nmt = static_cast<QxSpxNMTBrep const*>(out.get());
    ASSERT_EQ(1u, nmt->GetBreps().size());
    ASSERT_EQ(1u, nmt->GetNMTShells().size());
    EXPECT_FALSE(nmt->GetNMTShells()[0].second);
    QxSpxShell const* shell = nmt->GetNMTShells()[0].first;
    EXPECT_FALSE(shell->IsManifold());
    EXPECT_FALSE(shell->IsClosed());
    EXPECT_EQ(1u, shell->CountFaces());
    EXPECT_TRUE(nmt->GetBreps()[0]->GetComponents() == nmt->GetComponents());
    EXPECT_TRUE(shell->GetComponents() == nmt->GetComponents());
    EXPECT_EQ(7u, nmt->GetComponents().GetNumberFaces());
}

TEST(NamedSubfigures, NonManifoldMembersOfOtherKindsFail)
{
    Model m;
    Box fin = MakeBox(m, 0, 1, 1, 1, 1, 2, false, {0, 1, 2, 3, 5});
    unsigned finShell = m.Shell(Agreeing(fin.faces));
    unsigned oddName = m.Subfigure("QX NMT Something", {finShell});
    unsigned oddInstance = m.Instance(oddName);
    unsigned line = m.Line(0, 0, 0, 1, 1, 1);
    Import in(m);
    for (unsigned member : {oddInstance, line, 999u}) {
        unsigned definition = m.Subfigure("QX NMT Brep", {member});
        QxFFDIterator it(m.file.GetParameters(definition));
        ASSERT_NO_FATAL_FAILURE(SkipToMembers(it));
        QxStdAutoPtr<QxSpxObject> out;
        EXPECT_EQ(1001, in.Processor(definition)->TrialProcessNMTBrep(it, out)) << member;
        EXPECT_EQ(nullptr, out.get());
    }
}

} // namespace
