/*
 * Exercises the path from stored faces to solids: face uses are gathered into shells, shells into
 * B-reps or non-manifold B-reps, and these are turned back into trimmed surfaces. A shell's
 * manifold and closed flags come from the directions in which its faces run their shared edges,
 * and those flags decide which kind of solid accepts it. Shells refer to faces by index in a
 * common component store, so a store must be filled before shells are built on it. The last tests
 * go the other way, making a store and a B-rep from a single surface and measuring that edges,
 * vertices and parameter lines fit it.
 */
#include "QxSpxCollection.h"
#include "QxTopology.h"
#include "QxTranslatorGeneric.h"
#include "support/NeutralTestSupport.h"
#include "support/TopologyTestSupport.h"

#include "Modelcore/support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using neutral_test::P;

namespace {

using topology_support::AddCube;
using topology_support::AddPolygonFace;
using topology_support::Indices;
using topology_support::NewFinitePlane;
using topology_support::NewInfinitePlane;
using topology_support::Uses;

// Each test gets a fresh store holding one cube as faces 0 to 5. Tests that call AddCube again
// find the second cube at faces 6 to 11, provided nothing else was added before.
class Solids : public ::testing::Test {
protected:
    void SetUp() override { AddCube(store, 0); }

    // The caller owns the returned shell and must either hold it in an auto pointer or hand it to
    // a solid. The check is an EXPECT because gtest's ASSERT macros cannot be used in a function
    // that returns a value.
    QxSpxShell* NewShell(std::vector<std::pair<unsigned int, bool> > const& faces)
    {
        QxSpxShell* shell = new QxSpxShell(store);
        EXPECT_EQ(1000, shell->SetFaces(Uses(faces)));
        return shell;
    }
    // Uses six consecutive faces, each in its own direction; firstFace = 6 picks faces 6 to 11,
    // the second cube.
    QxSpxShell* NewCubeShell(unsigned int firstFace = 0)
    {
        std::vector<std::pair<unsigned int, bool> > faces;
        for (unsigned int f = 0; f < 6; ++f)
            faces.push_back({firstFace + f, true});
        return NewShell(faces);
    }

    QxSpxSolidComponents store;
};

TEST_F(Solids, ClosedBoxShellIsManifoldAndClosedAnOpenOneIsNot)
{
    QxStdAutoPtr<QxSpxShell> box(NewCubeShell());
    EXPECT_TRUE(box->IsManifold());
    EXPECT_TRUE(box->IsClosed());

    QxStdAutoPtr<QxSpxShell> open(NewShell({{0, true}, {1, true}, {2, true}, {3, true}, {4, true}}));
    EXPECT_TRUE(open->IsManifold());
    EXPECT_FALSE(open->IsClosed()) << "the missing face's four edges are boundary edges";

    // The whole box reversed is as closed as the box.
    QxStdAutoPtr<QxSpxShell> reversed(
        NewShell({{0, false}, {1, false}, {2, false}, {3, false}, {4, false}, {5, false}}));
    EXPECT_TRUE(reversed->IsManifold());
    EXPECT_TRUE(reversed->IsClosed());
}

TEST_F(Solids, OrientationDecidesWhetherTwoFacesMeetManifoldly)
{
    // Faces 0 and 2 share the edge from vertex 0 to 1, used against each other.
    struct Case {
        bool first, second, manifold;
    } cases[] = {{true, true, true}, {false, false, true}, {false, true, false}, {true, false, false}};
    // With equal flags the two faces run the shared edge in opposite directions. Reversing just
    // one of them makes both run it the same way, which is not manifold. Two four-sided faces
    // joined at one edge leave six boundary edges, so no case is closed.
    for (Case const& c : cases) {
        // Both flags start at true so that the expected false values can only come from the call.
        bool manifold = true, closed = true;
        ASSERT_EQ(1000, CalculateManifoldStatus(store, Uses({{0, c.first}, {2, c.second}}), manifold, closed));
        EXPECT_EQ(c.manifold, manifold) << c.first << c.second;
        EXPECT_FALSE(closed);
    }
}

TEST_F(Solids, EdgeOfThreeFacesIsNeverManifold)
{
    // A fin on the cube's edge from vertex 0 to 1 makes it an edge of three
    // faces: faces 0 and 2 and the fin.
    std::uint32_t apex = 99;
    ASSERT_EQ(1000, store.AddVertex(P(0.5, -1, -1), apex));
    std::uint32_t fin = AddPolygonFace(store, {0, 1, apex}, NewFinitePlane());
    // Each of the three bits is the direction of one face, so 0 to 7 covers every combination: 5
    // uses face 0 and the fin forward and face 2 reversed. Among three uses of one edge at least
    // two must run the same way, so no choice of directions helps.
    for (int bits = 0; bits < 8; ++bits) {
        bool manifold = true, closed = true;
        ASSERT_EQ(1000, CalculateManifoldStatus(
                            store, Uses({{0, (bits & 1) != 0}, {2, (bits & 2) != 0}, {fin, (bits & 4) != 0}}),
                            manifold, closed));
        EXPECT_FALSE(manifold) << bits;
        EXPECT_FALSE(closed) << bits;
    }
}

TEST_F(Solids, FaceUsingItsEdgeBothWaysIsClosedByItself)
{
    // A whole periodic face: one seam edge used once in each direction.
    std::uint32_t a = 0, b = 0, seam = 0, loop = 0, face = 0;
    ASSERT_EQ(1000, store.AddVertex(P(5, 0, 0), a));
    ASSERT_EQ(1000, store.AddVertex(P(5, 0, 1), b));
    ASSERT_EQ(1000, store.AddStraightEdge(a, b, 0.0, seam));
    ASSERT_EQ(1000, store.AddLoop(loop));
    ASSERT_EQ(1000, store.AddLoopEdge(loop, true, seam, true));
    // The second use of the same seam runs against the first. The edge thus has its two opposed
    // uses within a single face and leaves no boundary.
    ASSERT_EQ(1000, store.AddLoopEdge(loop, true, seam, false));
    ASSERT_EQ(1000, store.AddNewFace(NewFinitePlane(), true, true, Indices({loop}), 0.0, face));
    bool manifold = false, closed = false;
    ASSERT_EQ(1000, CalculateManifoldStatus(store, Uses({{face, true}}), manifold, closed));
    EXPECT_TRUE(manifold);
    EXPECT_TRUE(closed);

    QxSpxBrep brep(store);
    EXPECT_EQ(2333, brep.AddOpenFace(face, true)) << "a closed face is no open shell";
    // The refusal leaves no empty shell behind in the B-rep.
    EXPECT_EQ(0u, brep.GetOpenShells().size());
}

TEST_F(Solids, DisjointCubesAreTwoComponents)
{
    AddCube(store, 3);
    std::vector<std::pair<unsigned int, bool> > all;
    // The second cube listed first: components still follow the smallest face.
    for (unsigned int f = 6; f < 12; ++f)
        all.push_back({f, true});
    // Face 5 is left out on purpose: with one open and one closed cube, the two status entries
    // differ and their order can be checked.
    for (unsigned int f = 0; f < 5; ++f)
        all.push_back({f, true});
    QxStdVector<QxStdPair<bool, bool> > status;
    ASSERT_EQ(1000, CalculateManifoldStatus(store, Uses(all), status));
    ASSERT_EQ(2u, status.size());
    EXPECT_TRUE(status[0].first);
    EXPECT_FALSE(status[0].second) << "the first cube, missing a face, comes first";
    EXPECT_TRUE(status[1].first);
    EXPECT_TRUE(status[1].second);

    bool manifold = false, closed = false;
    ReportCapture capture;
    // This overload has room for one pair of flags only, so a face list that falls into two
    // components is refused with 2334 instead of being merged into one answer.
    EXPECT_EQ(2334, CalculateManifoldStatus(store, Uses(all), manifold, closed));
    QxSpxShell shell(store);
    EXPECT_EQ(2334, shell.SetFaces(Uses(all)));
    EXPECT_EQ(0u, shell.CountFaces()) << "nothing changes on failure";
    // An empty list is refused with its own code, 1001, while an unknown face index gives 1006.
    EXPECT_EQ(1001, shell.SetFaces(Uses({})));
    EXPECT_EQ(1006, shell.SetFaces(Uses({{40, true}}))) << "a face the store does not hold";
}

TEST_F(Solids, FacesTouchingAtAVertexOnlyAreApart)
{
    QxSpxTopology topology(store);
    QxTopologyAnalyzer analyzer(topology);
    // Faces 0 and 2 share an edge; the new triangle touches them at vertex 0 only.
    std::uint32_t apex = 0;
    ASSERT_EQ(1000, store.AddVertex(P(-1, -1, -1), apex));
    std::uint32_t corner = 0, tip = 0;
    ASSERT_EQ(1000, store.AddVertex(P(-1, -2, -1), tip));
    corner = AddPolygonFace(store, {0, apex, tip}, NewFinitePlane());
    // The new triangle is listed first but has the highest index, so its component number shows
    // whether numbering follows the list or the smallest face.
    QxStdVector<unsigned int> faces = Indices({corner, 0, 2});
    ASSERT_EQ(1000, analyzer.BuildMaps(faces));
    QxStdMap<unsigned int, unsigned int> component;
    unsigned int count = 0;
    ASSERT_EQ(1000, analyzer.SortFacesIntoConnectedComponents(faces, component, count));
    EXPECT_EQ(2u, count);
    // Component numbers start at 1, which leaves 0 free to mean that the face has no entry.
    auto numberOf = [&component](unsigned int face) {
        QxStdMap<unsigned int, unsigned int>::Entry const* found = component.find(face);
        return found == component.end() ? 0u : found->second;
    };
    EXPECT_EQ(1u, numberOf(0));
    EXPECT_EQ(1u, numberOf(2));
    EXPECT_EQ(2u, numberOf(corner)) << "a shared vertex does not connect";
}

TEST_F(Solids, AddFaceRecomputesTheFlagsAndKeepsThemOnFailure)
{
    QxSpxShell shell(store);
    // Each face added meets one already there (bottom, front, top, back, left).
    for (unsigned int f : {0u, 2u, 1u, 3u, 4u})
        ASSERT_EQ(1000, shell.AddFace(f, true)) << f;
    EXPECT_TRUE(shell.IsManifold());
    EXPECT_FALSE(shell.IsClosed());
    ASSERT_EQ(1000, shell.AddFace(5, true));
    EXPECT_TRUE(shell.IsClosed());

    AddCube(store, 3);
    ReportCapture capture;
    // Face 6 belongs to the separate second cube, so the components can no longer be one. Unlike
    // SetFaces, which leaves the shell unchanged on failure, AddFace has already entered the face:
    // 6 + 1 = 7 entries.
    EXPECT_EQ(2334, shell.AddFace(6, true));
    EXPECT_EQ(7u, shell.CountFaces()) << "the entry stays";
    EXPECT_TRUE(shell.IsManifold());
    EXPECT_TRUE(shell.IsClosed()) << "the flags keep their values";
}

TEST_F(Solids, SolidBuiltFromSixFaces)
{
    QxSpxBrep brep(store);
    {
        ReportCapture capture;
        // Handed over and refused: deleted by the B-rep (the leak checker holds the proof).
        EXPECT_EQ(2332, brep.Create(NewShell({{0, true}, {2, true}}), true, false));
        // Faces 0 and 2 form an open shell, which cannot bound a solid. The B-rep is still empty
        // afterwards, so the next Create starts from a clean state.
        EXPECT_EQ(0u, brep.GetClosedShells().size());
    }
    // The last argument says who owns the shell: false hands it over, so the bare pointer from
    // NewCubeShell needs no holder. Calls that pass true leave the shell with the caller.
    ASSERT_EQ(1000, brep.Create(NewCubeShell(), true, false));
    EXPECT_TRUE(brep.IsFirstShellOuter());
    EXPECT_TRUE(brep.IsOuterShellFirst());
    EXPECT_FALSE(brep.IsOpenShell());
    EXPECT_EQ(6u, brep.CountFaces());
    ReportCapture capture;
    EXPECT_EQ(1001, brep.Create(NewCubeShell(), true, false)) << "one outer shell only";

    QxStdVector<QxSpxTrimmedSurface*> faces;
    ASSERT_EQ(1000, brep.MakeTrimmedSurfaces(faces));
    EXPECT_EQ(6u, faces.size());
    // The trimmed surfaces are new objects that belong to the caller, so each must be deleted
    // here.
    for (QxSpxTrimmedSurface* f : faces) {
        EXPECT_EQ(1000, f->IsOkay());
        delete f;
    }

    // An outer shell with a void: the second cube is closed, so it is accepted.
    AddCube(store, 3);
    QxStdAutoPtr<QxSpxShell> outer(NewCubeShell());
    QxStdAutoPtr<QxSpxShell> hollow(NewCubeShell(6));
    QxStdVector<QxStdPair<QxSpxShell*, bool> > voids;
    // The flag paired with the void is its orientation, and it must come back unchanged as the
    // second entry of the closed shells.
    voids.push_back(QxStdPair<QxSpxShell*, bool>(hollow.get(), false));
    ASSERT_EQ(1000, QxFOIsOkay(voids));
    QxSpxBrep withVoid(store);
    // This form has no ownership argument. Both shells stay with their auto pointers, so the B-rep
    // must not take them over.
    ASSERT_EQ(1000, withVoid.Create(outer.get(), true, voids));
    ASSERT_EQ(2u, withVoid.GetClosedShells().size());
    EXPECT_FALSE(withVoid.GetClosedShells()[1].second);
    EXPECT_TRUE(withVoid.IsFirstShellOuter());
}

TEST_F(Solids, ClosedOrVoidShellsAreRefusedByAnOpenShellBrep)
{
    QxSpxBrep brep(store);
    // The first open face settles that this is an open-shell B-rep, and from then on each way of
    // adding a closed shell must fail.
    ASSERT_EQ(1000, brep.AddOpenFace(0, true));
    ASSERT_TRUE(brep.IsOpenShell());
    QxStdAutoPtr<QxSpxShell> box(NewCubeShell());
    ReportCapture capture;
    EXPECT_EQ(1001, brep.AddClosedShell(box.get(), true, true));
    // Handed over and refused: deleted by the B-rep (the leak checker holds the proof).
    EXPECT_EQ(1001, brep.AddVoidShell(NewCubeShell(), true, false));
    EXPECT_EQ(1001, brep.Create(NewCubeShell(), true, false));
    EXPECT_EQ(0u, brep.GetClosedShells().size());
    QxStdVector<QxSpxShell const*> shells;
    ASSERT_EQ(1000, brep.GetShells(shells));
    // The three refusals leave the one-face shell from AddOpenFace as the only content.
    EXPECT_EQ(1u, shells.size());
    EXPECT_EQ(1u, brep.CountFaces());

    // The other way round: a closed B-rep cannot be made open.
    QxSpxBrep closed(store);
    // The box was offered above without being handed over, so it is still owned here and can be
    // used again after the refusal.
    ASSERT_EQ(1000, closed.Create(box.get(), true, true));
    QxStdAutoPtr<QxSpxShell> open(NewShell({{0, true}}));
    QxStdVector<QxSpxShell const*> opens;
    opens.push_back(open.get());
    ASSERT_EQ(1000, QxFOIsOkay(opens));
    EXPECT_EQ(1001, closed.AddOpenShell(open.get(), true));
    EXPECT_EQ(1001, closed.CreateOpenShell(opens));
    EXPECT_FALSE(closed.IsOpenShell());
}

TEST_F(Solids, CreateOpenShellSplitsNonManifoldShellsFaceByFace)
{
    // Face 0 reversed and face 2 forward run their common edge the same way. They are still
    // connected, so SetFaces accepts them, but the shell is not manifold.
    QxStdAutoPtr<QxSpxShell> bent(NewShell({{0, false}, {2, true}}));
    ASSERT_FALSE(bent->IsManifold());
    QxStdAutoPtr<QxSpxShell> open(NewShell({{3, true}, {1, true}}));
    ASSERT_TRUE(open->IsManifold());
    QxStdVector<QxSpxShell const*> shells;
    shells.push_back(bent.get());
    shells.push_back(open.get());
    ASSERT_EQ(1000, QxFOIsOkay(shells));
    QxSpxBrep brep(store);
    ASSERT_EQ(1000, brep.CreateOpenShell(shells));
    // The bent shell becomes two shells of one face each, keeping the direction of each use, and
    // the manifold one stays whole: 2 + 1 = 3 shells with 1 + 1 + 2 = 4 faces.
    ASSERT_EQ(3u, brep.GetOpenShells().size());
    EXPECT_EQ(0u, brep.GetOpenShells()[0]->GetFaces()[0].first);
    EXPECT_FALSE(brep.GetOpenShells()[0]->GetFaces()[0].second);
    EXPECT_EQ(2u, brep.GetOpenShells()[1]->GetFaces()[0].first);
    EXPECT_EQ(2u, brep.GetOpenShells()[2]->CountFaces());
    EXPECT_EQ(4u, brep.CountFaces());

    // A closed shell ends the walk; the shells before it stay.
    QxStdAutoPtr<QxSpxShell> box(NewCubeShell());
    shells.push_back(box.get());
    shells.push_back(open.get());
    ASSERT_EQ(1000, QxFOIsOkay(shells));
    QxSpxBrep refused(store);
    ReportCapture capture;
    // The list is now bent, open, box, open. The first two give the three shells, the closed box
    // stops the walk, and the final open shell is not reached; otherwise the count would be 4.
    EXPECT_EQ(2333, refused.CreateOpenShell(shells));
    EXPECT_EQ(3u, refused.GetOpenShells().size());
}

TEST_F(Solids, NonManifoldBrepWrapsManifoldShellsInBreps)
{
    QxSpxNMTBrep nmt(store);
    QxStdAutoPtr<QxSpxShell> box(NewCubeShell());
    // The second argument is the shell's orientation and the third asks for a copy, as the box
    // stays with its holder. The next call passes false there and gives its shell away.
    ASSERT_EQ(1000, nmt.AddShell(box.get(), false, true));
    ASSERT_EQ(1000, nmt.AddShell(NewShell({{0, true}, {2, true}}), true, false));
    QxStdAutoPtr<QxSpxShell> bent(NewShell({{0, false}, {2, true}}));
    ASSERT_EQ(1000, nmt.AddShell(bent.get(), true, true));

    // Only the two manifold shells are wrapped, one B-rep each in the order added. The bent shell
    // is kept separately among the non-manifold shells.
    ASSERT_EQ(2u, nmt.GetBreps().size());
    QxSpxBrep const* closed = nmt.GetBreps()[0];
    EXPECT_FALSE(closed->IsOpenShell());
    ASSERT_EQ(1u, closed->GetClosedShells().size());
    EXPECT_FALSE(closed->GetClosedShells()[0].second) << "the orientation is kept";
    EXPECT_FALSE(closed->IsFirstShellOuter());
    EXPECT_TRUE(nmt.GetBreps()[1]->IsOpenShell());
    ASSERT_EQ(1u, nmt.GetNMTShells().size());
    // Six faces of the box, two of the open shell and two of the bent one; both lists are counted.
    EXPECT_EQ(10u, nmt.CountFaces());

    QxSpxNMTBrep* copy = nullptr;
    ASSERT_EQ(1000, nmt.MakeCopy(copy));
    QxStdAutoPtr<QxSpxNMTBrep> holder(copy);
    EXPECT_EQ(2u, copy->GetBreps().size());
    EXPECT_EQ(1u, copy->GetNMTShells().size());

    QxStdVector<QxSpxTrimmedSurface*> faces;
    ASSERT_EQ(1000, nmt.MakeTrimmedSurfaces(faces));
    EXPECT_EQ(10u, faces.size());
    for (QxSpxTrimmedSurface* f : faces)
        delete f;
}

TEST_F(Solids, DumpListsEachMapWithDistinctValues)
{
    QxSpxSolidComponents triangle;
    for (int k = 0; k < 3; ++k) {
        std::uint32_t index = 0;
        // The comparisons turn into 0 or 1 and give the corners (0, 0, 0), (1, 0, 0) and (0, 1,
        // 0).
        ASSERT_EQ(1000, triangle.AddVertex(P(k == 1, k == 2, 0), index));
    }
    std::uint32_t face = AddPolygonFace(triangle, {0, 1, 2}, NewFinitePlane());
    QxSpxTopology topology(triangle);
    QxTopologyAnalyzer analyzer(topology);
    ASSERT_EQ(1000, analyzer.BuildMaps(Indices({face})));
    ::testing::internal::CaptureStdout();
    analyzer.Dump();
    std::string text = ::testing::internal::GetCapturedStdout();
    // Edge 0 joins vertices 0 and 1, edge 1 joins 1 and 2, and edge 2 returns from 2 to 0. That is
    // why vertex 0 lists edges 0 and 2.
    EXPECT_EQ("Edges to faces:\n    0: 0\n    1: 0\n    2: 0\n\n"
              "Vertices to faces:\n    0: 0\n    1: 0\n    2: 0\n\n"
              "Vertices to edges:\n    0: 0 2\n    1: 0 1\n    2: 1 2\n\n",
              text);
}


// Stores messages as text so that a test can compare them, and reports success for every send. The
// using declarations keep the base class's other overloads visible, which the overrides would
// otherwise hide.
class RecordingLogger : public QxAbstractMessageLogger {
public:
    using QxAbstractMessageLogger::Send;
    using QxAbstractMessageLogger::SendWithReason;
    long Send(QxMessageSeverityClass, QxStdString const& message) override
    {
        lines.push_back(message.c_str());
        return 1000;
    }
    long SendWithReason(QxMessageSeverityClass, QxStdString const& message, long code) override
    {
        // The code is appended to the text, so a message sent with code 1001 ends in \" #1001\"
        // and both parts are compared at once.
        lines.push_back(std::string(message.c_str()) + " #" + std::to_string(code));
        return 1000;
    }
    void SendBeginEntity(QxMessageEntityType, QxAbstractIdentifier const&) override {}
    long SendEntityCreated() override { return 1000; }
    long SendEntityNotCreated(long) override { return 1000; }
    void SendEndEntity() override {}
    std::vector<std::string> lines;
};

// Walks the attribute chain and returns the first name found, or an empty string when there is
// none. The type number is tested before the cast because the cast itself checks nothing.
std::string NameOf(QxSpxObject const* object)
{
    for (QxSpxAttribute const* a = object->GetFirstAttribute(); a != nullptr; a = a->GetNextAttribute())
        if (a->GetType() == QxSpxNameProperty::TypeNumber)
            return static_cast<QxSpxNameProperty const*>(a)->GetName().c_str();
    return "";
}

TEST_F(Solids, TrimmedSurfacesOfShellsCarryOrientationAndOwnerAttributes)
{
    // Face 0 listed twice and reversed; face 40 is not in the store.
    QxSpxShell* shell = new QxSpxShell(store);
    // The form with two further arguments accepts face 40, although the one-argument form refuses
    // an unknown face with 1006. That lets the missing face reach the surface-making step, where
    // it must be skipped.
    ASSERT_EQ(1000, shell->SetFaces(Uses({{0, false}, {0, false}, {40, true}, {2, true}}), true, false));
    QxSpxNameProperty* name = new QxSpxNameProperty;
    ASSERT_EQ(1000, name->SetName("skin"));
    shell->AddAttribute(name);
    QxSpxBrep brep(store);
    ASSERT_EQ(1000, brep.AddOpenShell(shell, false));
    QxSpxNameProperty* whole = new QxSpxNameProperty;
    ASSERT_EQ(1000, whole->SetName("whole"));
    brep.AddAttribute(whole);

    RecordingLogger logger;
    QxStdVector<QxSpxTrimmedSurface*> faces;
    ReportCapture capture;
    // A face that cannot be made does not fail the whole call: the result is still 1000 and the
    // failure is reported through the logger only.
    ASSERT_EQ(1000, brep.MakeTrimmedSurfacesLog(faces, &logger));
    ASSERT_EQ(2u, faces.size()) << "a face listed twice is made once; a missing one is skipped";
    EXPECT_EQ(std::vector<std::string>{"Unable to create B-rep face #1001"}, logger.lines);
    EXPECT_EQ("whole: skin", NameOf(faces[0])) << "the owners' names are joined, outermost first";

    // The reversed face is the stored one inverted.
    QxSpxTrimmedSurface* stored = nullptr;
    ASSERT_EQ(1000, store.MakeFace(0, stored));
    QxStdAutoPtr<QxSpxTrimmedSurface> holder(stored);
    // Compared with a freshly made surface rather than a fixed value, because the stored face may
    // itself be inverted.
    EXPECT_NE(stored->IsInverted(), faces[0]->IsInverted());
    for (QxSpxTrimmedSurface* f : faces)
        delete f;
}


TEST_F(Solids, FacesSortIntoShellsAndShellsIntoSolids)
{
    AddCube(store, 3);
    // The second cube first, face 0 listed twice: it is entered once.
    std::vector<std::pair<unsigned int, bool> > all;
    for (unsigned int f = 6; f < 12; ++f)
        all.push_back({f, true});
    for (unsigned int f : {0u, 0u, 1u, 2u, 3u, 4u, 5u})
        all.push_back({f, true});
    QxStdVector<QxSpxShell*> shells;
    ASSERT_EQ(1000, SortFacesIntoShells(store, Uses(all), shells));
    ASSERT_EQ(2u, shells.size());
    EXPECT_EQ(0u, shells[0]->GetFaces()[0].first) << "the shell holding face 0 comes first";
    // Seven uses were listed for the first cube, so a count of six shows that the repeated face 0
    // was dropped.
    EXPECT_EQ(6u, shells[0]->CountFaces());
    EXPECT_TRUE(shells[0]->IsClosed() && shells[1]->IsClosed());

    // Two closed shells are two B-reps of a non-manifold B-rep, never a void.
    QxStdAutoPtr<QxSpxAbstractSolid> solid;
    ASSERT_EQ(1000, SortShellsIntoSolid(store, shells, solid));
    // The call consumes its input: it deletes the shells and empties the list, so the pointers
    // must not be used again and the same list can be refilled for the next case.
    EXPECT_EQ(0u, shells.size()) << "the shells are deleted";
    // Type 10 is the non-manifold B-rep and 9 the plain one. Each check is an ASSERT because the
    // static_cast after it would be undefined for the other type.
    ASSERT_EQ(10, solid->GetMajorType());
    EXPECT_EQ(2u, static_cast<QxSpxNMTBrep const*>(solid.get())->GetBreps().size());

    // One closed shell: a B-rep whose first shell is the outer one.
    shells.push_back(NewCubeShell());
    ASSERT_EQ(1000, QxFOIsOkay(shells));
    ASSERT_EQ(1000, SortShellsIntoSolid(store, shells, solid));
    ASSERT_EQ(9, solid->GetMajorType());
    EXPECT_TRUE(static_cast<QxSpxBrep const*>(solid.get())->IsFirstShellOuter());

    // Only open shells: an open-shell B-rep.
    shells.push_back(NewShell({{0, true}, {2, true}}));
    shells.push_back(NewShell({{7, true}}));
    ASSERT_EQ(1000, QxFOIsOkay(shells));
    ASSERT_EQ(1000, SortShellsIntoSolid(store, shells, solid));
    ASSERT_EQ(9, solid->GetMajorType());
    EXPECT_TRUE(static_cast<QxSpxBrep const*>(solid.get())->IsOpenShell());
    EXPECT_EQ(3u, static_cast<QxSpxBrep const*>(solid.get())->CountFaces());

    QxSpxAbstractSolid const* before = solid.get();
    ReportCapture capture;
    // The call before emptied the list, so this one has no shells to sort. It must fail before it
    // touches the solid already held.
    EXPECT_EQ(1001, SortShellsIntoSolid(store, shells, solid));
    EXPECT_EQ(before, solid.get()) << "the result is left as it was";
}

TEST_F(Solids, OpenFacesOfAClosedBrepAreSixOneFaceBreps)
{
    QxSpxBrep brep(store);
    ASSERT_EQ(1000, brep.Create(NewCubeShell(), true, false));
    QxSpxNameProperty* name = new QxSpxNameProperty;
    ASSERT_EQ(1000, name->SetName("box"));
    brep.AddAttribute(name);
    QxStdVector<QxSpxBrep*> faces;
    // Each face becomes an open B-rep of its own, in face order, and carries a name equal to that
    // of the solid. The caller owns all six.
    ASSERT_EQ(1000, MakeOpenFaces(&brep, faces));
    ASSERT_EQ(6u, faces.size());
    for (unsigned int k = 0; k < 6; ++k) {
        EXPECT_TRUE(faces[k]->IsOpenShell());
        EXPECT_EQ(k, faces[k]->GetOpenShells()[0]->GetFaces()[0].first);
        EXPECT_EQ("box", NameOf(faces[k]));
        delete faces[k];
    }
}


// Looks through the whole attribute chain for the marker by type number; an object without
// attributes gives false.
bool HasExplodedProperty(QxSpxObject const* object)
{
    for (QxSpxAttribute const* a = object->GetFirstAttribute(); a != nullptr; a = a->GetNextAttribute())
        if (a->GetType() == QxSpxExplodedProperty::TypeNumber)
            return true;
    return false;
}

TEST_F(Solids, ExplodedBrepKeepsEveryFaceApart)
{
    QxStdAutoPtr<QxSpxAbstractSolid> solid;
    ASSERT_EQ(1000, MakeExplodedBrep(store, solid));
    ASSERT_EQ(9, solid->GetMajorType()) << "no face is closed by itself";
    QxSpxBrep const* brep = static_cast<QxSpxBrep const*>(solid.get());
    EXPECT_TRUE(brep->IsOpenShell());
    EXPECT_EQ(6u, brep->GetOpenShells().size());
    EXPECT_TRUE(HasExplodedProperty(brep));
    // The call changes the store itself. A joined cube shares its edges between neighbours and has
    // 12; after the split, six faces with four edges each give 24.
    EXPECT_EQ(24u, store.GetNumberEdges()) << "four edges of its own per face";

    // A face closed by itself (one seam edge used both ways) gets a closed B-rep.
    std::uint32_t a = 0, b = 0, seam = 0, loop = 0, face = 0;
    ASSERT_EQ(1000, store.AddVertex(P(5, 0, 0), a));
    ASSERT_EQ(1000, store.AddVertex(P(5, 0, 1), b));
    ASSERT_EQ(1000, store.AddStraightEdge(a, b, 0.0, seam));
    ASSERT_EQ(1000, store.AddLoop(loop));
    ASSERT_EQ(1000, store.AddLoopEdge(loop, true, seam, true));
    ASSERT_EQ(1000, store.AddLoopEdge(loop, true, seam, false));
    ASSERT_EQ(1000, store.AddNewFace(NewFinitePlane(), true, true, Indices({loop}), 0.0, face));
    // This runs on the store that was already split, now holding a seventh face that is closed by
    // its own seam.
    ASSERT_EQ(1000, MakeExplodedBrep(store, solid));
    ASSERT_EQ(10, solid->GetMajorType());
    QxSpxNMTBrep const* nmt = static_cast<QxSpxNMTBrep const*>(solid.get());
    // The closed face needs a B-rep to itself, while the six open faces share the second one,
    // which makes 1 + 6 = 7 faces in all.
    ASSERT_EQ(2u, nmt->GetBreps().size());
    EXPECT_FALSE(nmt->GetBreps()[0]->IsOpenShell()) << "the closed face's B-rep comes first";
    EXPECT_TRUE(nmt->GetBreps()[1]->IsOpenShell());
    EXPECT_EQ(7u, nmt->CountFaces());
    EXPECT_TRUE(HasExplodedProperty(nmt));

    QxSpxSolidComponents empty;
    ReportCapture capture;
    QxSpxAbstractSolid const* before = solid.get();
    // A store without faces gives 1005, and the solid from the previous call stays in place.
    EXPECT_EQ(1005, MakeExplodedBrep(empty, solid));
    EXPECT_EQ(before, solid.get());
}


TEST(SurfaceToBrep, RectangularPlaneGivesAnOpenFaceOfFourEdges)
{
    QxStdAutoPtr<QxSpxPlane> plane(NewFinitePlane());
    QxSpxStack workspace;
    QxStdAutoPtr<QxSpxBrep> brep;
    ASSERT_EQ(1000, SurfaceToBrep(workspace(), plane.get(), brep));
    ASSERT_TRUE(brep.get() != nullptr);
    EXPECT_TRUE(brep->IsOpenShell());
    EXPECT_EQ(1u, brep->CountFaces());
    // The reference points to the store as the B-rep gives it out, so the B-rep is kept alive
    // while it is read.
    QxSpxSolidComponents const& store = brep->GetComponents();
    EXPECT_EQ(4u, store.GetNumberVertices());
    // No side of the rectangle closes onto another or shrinks to a point, so it keeps four
    // separate corners and four real edges.
    EXPECT_EQ(4u, store.GetNumberEdges());
    QxSpxSolidLoop const* loop = store.GetLoop(0);
    ASSERT_EQ(4u, loop->p_edge_uses.size());
    for (QxSpxSolidEdgeUse const* use : std::vector<QxSpxSolidEdgeUse*>(loop->p_edge_uses.begin(),
                                                                          loop->p_edge_uses.end()))
        EXPECT_TRUE(use->p_is_edge);
    QxStdVector<QxSpxTrimmedSurface*> faces;
    ASSERT_EQ(1000, brep->MakeTrimmedSurfaces(faces));
    EXPECT_EQ(1u, faces.size());
    for (QxSpxTrimmedSurface* f : faces)
        delete f;
}

TEST(SurfaceToBrep, WholeTorusGivesAClosedFaceWithTwoSeamsAndOneVertex)
{
    QxCoordinateSystem global;
    ASSERT_EQ(1000, global.SetStandardGlobalSystem());
    QxSpxTorus torus;
    ASSERT_EQ(1000, torus.SetTorus(global, 5, 1));
    QxSpxStack workspace;
    QxStdAutoPtr<QxSpxBrep> brep;
    ASSERT_EQ(1000, SurfaceToBrep(workspace(), &torus, brep));
    ASSERT_TRUE(brep.get() != nullptr);
    EXPECT_FALSE(brep->IsOpenShell());
    EXPECT_EQ(1u, brep->GetClosedShells().size());
    QxSpxSolidComponents const& store = brep->GetComponents();
    // The torus closes in both parameter directions. The four corners of its parameter rectangle
    // therefore fall on one point, and opposite sides fall on the same curve, leaving one vertex
    // and two edges.
    EXPECT_EQ(1u, store.GetNumberVertices());
    EXPECT_EQ(2u, store.GetNumberEdges());
    QxSpxSolidLoop const* loop = store.GetLoop(0);
    ASSERT_EQ(4u, loop->p_edge_uses.size());
    // Each seam is used once along and once against its direction.
    EXPECT_EQ(loop->p_edge_uses[0]->p_index, loop->p_edge_uses[2]->p_index);
    // Uses 0 and 2 are one pair of opposite sides, 1 and 3 the other.
    EXPECT_EQ(loop->p_edge_uses[1]->p_index, loop->p_edge_uses[3]->p_index);
    EXPECT_NE(loop->p_edge_uses[0]->p_sense, loop->p_edge_uses[2]->p_sense);
    EXPECT_NE(loop->p_edge_uses[1]->p_sense, loop->p_edge_uses[3]->p_sense);
}

// The distance from p to the curve: the nearest of many samples, refined by
// narrowing the bracket around it.
double DistanceToCurve(QxSpxCurve const& c, point const& p)
{
    double t0 = 0.0, t1 = 0.0;
    EXPECT_EQ(1000, c.GetParameterRange(t0, t1));
    auto const at = [&c, &p](double t) {
        point q;
        EXPECT_EQ(1000, c.Evaluate(t, q));
        return Distance(q, p);
    };
    int const samples = 200;
    int best = 0;
    // The strict comparison keeps the earlier sample on a tie, and best = 0 stands for the start
    // of the range until something nearer turns up.
    for (int i = 1; i <= samples; ++i)
        if (at(t0 + (t1 - t0) * i / samples) < at(t0 + (t1 - t0) * best / samples))
            best = i;
    // The bracket spans the two neighbours of the best sample and is clamped to the range: best =
    // 0 gives samples 0 to 1, so the curve is not evaluated outside its parameters.
    double lo = t0 + (t1 - t0) * std::max(0, best - 1) / samples;
    double hi = t0 + (t1 - t0) * std::min(samples, best + 1) / samples;
    // Each pass drops the third next to the farther probe and keeps 2/3 of the bracket. After 100
    // passes about 2.5e-18 of its width is left, far below the 1e-9 the caller allows. This relies
    // on the distance having a single minimum inside the bracket.
    for (int k = 0; k < 100; ++k) {
        double const a = lo + (hi - lo) / 3, b = hi - (hi - lo) / 3;
        if (at(a) < at(b))
            hi = b;
        else
            lo = a;
    }
    return at((lo + hi) / 2);
}

TEST(SurfaceToBrep, EverySideLiesOnItsEdgeThroughItsParameterLine)
{
    QxCoordinateSystem global;
    ASSERT_EQ(1000, global.SetStandardGlobalSystem());
    QxSpxTorus torus;
    ASSERT_EQ(1000, torus.SetTorus(global, 5, 1));
    // Radii 1 and 2: the apple, outside where the tube crosses the axis,
    // and the lemon inside it.
    QxSpxTorus apple, lemon;
    ASSERT_EQ(1000, apple.SetDegenerateTorus(global, 1, 2, true));
    ASSERT_EQ(1000, lemon.SetDegenerateTorus(global, 1, 2, false));
    QxSpxSphere sphere;
    ASSERT_EQ(1000, sphere.SetSphere(global, 2.0));
    QxStdAutoPtr<QxSpxPlane> plane(NewFinitePlane());
    struct Case {
        char const* name;
        QxSpxSurface const* surface;
        bool closed;
    } const cases[] = {{"torus", &torus, true},   {"apple", &apple, true},        {"lemon", &lemon, true},
                       {"sphere", &sphere, true}, {"plane", plane.get(), false}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QxSpxStack workspace;
        QxStdAutoPtr<QxSpxBrep> brep;
        ASSERT_EQ(1000, SurfaceToBrep(workspace(), c.surface, brep));
        // Only the rectangular plane stays open; the others close on themselves and must yield
        // exactly one closed shell.
        EXPECT_EQ(c.closed ? 1u : 0u, brep->GetClosedShells().size());
        QxSpxSolidComponents const& store = brep->GetComponents();
        QxSpxSolidLoop const* loop = store.GetLoop(0);
        ASSERT_NE(nullptr, loop);
        for (QxSpxSolidEdgeUse const* use : std::vector<QxSpxSolidEdgeUse*>(loop->p_edge_uses.begin(),
                                                                              loop->p_edge_uses.end())) {
            ASSERT_EQ(1u, use->p_parameter_curves.size());
            // The curve lies in the parameter plane: its x is the surface's u and its y is v.
            // Evaluating the surface there gives the space point that has to meet the edge.
            QxSpxCurve const* line = use->p_parameter_curves[0];
            double t0 = 0.0, t1 = 0.0;
            ASSERT_EQ(1000, line->GetParameterRange(t0, t1));
            // Nine evenly spaced points including both ends, so a line that fits only at its
            // corners is caught too.
            for (int i = 0; i <= 8; ++i) {
                point uv, p;
                ASSERT_EQ(1000, line->Evaluate(t0 + (t1 - t0) * i / 8, uv));
                ASSERT_EQ(1000, c.surface->Evaluate(uv.x, uv.y, p));
                // A side on a pole is a vertex use: the line must stay on it.
                double const off = use->p_is_edge ? DistanceToCurve(*store.GetEdge(use->p_index)->p_curve, p)
                                                  : Distance(store.GetVertex(use->p_index), p);
                EXPECT_LE(off, 1e-9) << "side at (" << uv.x << ", " << uv.y << ")";
            }
        }
    }
}

TEST(SurfaceToBrep, WholeSphereGivesAClosedFaceWithOneSeamAndTwoPoles)
{
    // Standard axes and turned ones (local z along global x): the poles must
    // follow the sphere's own z axis.
    struct Case {
        point z;
        point x;
        point y;
    } const cases[] = {{P(0, 0, 1), P(1, 0, 0), P(0, 1, 0)}, {P(1, 0, 0), P(0, 1, 0), P(0, 0, 1)}};
    // The centre lies away from the origin so that a pole computed without it would show up as
    // well.
    for (Case const& c : cases) {
        QxSpxSphere sphere;
        ASSERT_EQ(1000, sphere.SetSphere(P(1, 2, 3), c.x, c.y, c.z, 2.0));
        QxSpxStack workspace;
        QxStdAutoPtr<QxSpxBrep> brep;
        ASSERT_EQ(1000, SurfaceToBrep(workspace(), &sphere, brep));
        ASSERT_TRUE(brep.get() != nullptr);
        EXPECT_FALSE(brep->IsOpenShell());
        EXPECT_EQ(1u, brep->GetClosedShells().size());
        EXPECT_EQ(1u, brep->CountFaces());
        QxSpxSolidComponents const& store = brep->GetComponents();
        // The two vertices are the poles, and the single edge is the seam running between them.
        EXPECT_EQ(2u, store.GetNumberVertices());
        EXPECT_EQ(1u, store.GetNumberEdges());
        QxSpxSolidLoop const* loop = store.GetLoop(0);
        ASSERT_EQ(4u, loop->p_edge_uses.size());
        // The seam is used along and against its direction on the two u sides.
        QxSpxSolidEdgeUse const* const* uses = loop->p_edge_uses.begin();
        EXPECT_TRUE(uses[0]->p_is_edge);
        EXPECT_TRUE(uses[2]->p_is_edge);
        EXPECT_EQ(uses[0]->p_index, uses[2]->p_index);
        EXPECT_NE(uses[0]->p_sense, uses[2]->p_sense);
        // The v sides are vertex uses at the south and the north pole.
        ASSERT_FALSE(uses[1]->p_is_edge);
        ASSERT_FALSE(uses[3]->p_is_edge);
        // The index means a vertex only when p_is_edge is false, which is why the two checks above
        // stop the test before these reads.
        point const south = store.GetVertex(uses[1]->p_index);
        point const north = store.GetVertex(uses[3]->p_index);
        // Each pole lies one radius from the centre along local z. For the turned sphere z is (1,
        // 0, 0), so the south pole is (1 - 2, 2, 3) = (-1, 2, 3) and the north pole (3, 2, 3).
        EXPECT_NEAR(0.0, Distance(south, P(1 - 2 * c.z.x, 2 - 2 * c.z.y, 3 - 2 * c.z.z)), 1e-9);
        EXPECT_NEAR(0.0, Distance(north, P(1 + 2 * c.z.x, 2 + 2 * c.z.y, 3 + 2 * c.z.z)), 1e-9);
    }
}

} // namespace
