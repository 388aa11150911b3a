/*
 * Builds shells and solids over a shared component store, writes them through one creator into an
 * in-memory IGES model, and compares the resulting entity types and parameter records with literal
 * strings. Each entity takes two directory lines, so the DE numbers are odd and the expected
 * pointers follow from how many entities were written before. Adding, dropping or reordering an
 * entity therefore shifts the numbers after it. The store's vertex and edge lists come first, then
 * each face's parts and the face, then the shell, then the solid or subfigure that refers to it.
 * 1000 is the status of a call that succeeded.
 */
#include "QxSpxIgesWrite.h"

#include "IgesTopologyFixtures.h"
#include "support/IgesRoundTrip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace igestopo_test;

namespace {

// A face written inside a shell: its plane (point, direction, 190), its loop, itself.
std::string const kPlaneFace = "116/0 123/0 190/0 508/1 510/1";
// The cube's lists: vertices, twelve lines, edges.
std::string const kCubeLists = "502/1 " + Repeat("110/0", 12) + " 504/1";

// The creator is constructed over file, so file has to stay declared before it: members are
// initialised in declaration order, whatever the initialiser list says.
class IgesTopologyOut : public ::testing::Test {
protected:
    IgesTopologyOut() : creator(file, 0.001) {}
    void SetUp() override
    {
        // Prelude comes before any entity is written. Since a fatal failure in SetUp makes gtest
        // skip the test body, no test runs on a model that was not started.
        ASSERT_EQ(1000, creator.Prelude(QxStdString("cube.igs")));
        // Store indices count from 0: this cube owns vertices 0-7, edges 0-11 and faces 0-5. A
        // second AddCube on the same store continues the numbering, so its faces start at 6.
        AddCube(store, 0);
    }

    QxIgesFile file;
    QxSpxIgesCreator creator;
    QxSpxSolidComponents store;
};

TEST_F(IgesTopologyOut, CubeBrepEntitiesInDEOrder)
{
    QxStdAutoPtr<QxSpxBrep> brep(NewCubeBrep(store));
    unsigned int de = 0;
    ASSERT_EQ(1000, creator.WriteBrep(brep.get(), 0, 0, de));
    EXPECT_EQ(kCubeLists + " " + Repeat(kPlaneFace, 6) + " 514/1 186/0", Types(file));
    // The DE follows from the entity count: 14 for the lists (502, twelve 110s, 504), 6 x 5 for
    // the faces, then shell and solid make 46, and 2 x 46 - 1 = 91. The next free entry is 93.
    EXPECT_EQ(91u, de);
    EXPECT_EQ(93u, creator.GetCurrentDE());

    // Vertex list: the eight corners in store order.
    EXPECT_EQ("502,8,0r,0r,0r,1r,0r,0r,0r,1r,0r,1r,1r,0r,0r,0r,1r,1r,0r,1r,0r,1r,1r,1r,1r,1r", Params(file, 1));
    // Edge list: per edge its line, then start and end vertex counted from 1.
    // The bottom face (corners 0, 2, 3, 1) made the first four edges.
    std::string edges = Params(file, 27);
    // Comparing find with 0 tests the start of the string only. The first group, 3,1,1,1,3, reads
    // as line at DE 3, start vertex 1 of the list at DE 1, end vertex 3 of the same list.
    EXPECT_EQ(0u, edges.find("504,12,3,1,1,1,3,5,1,3,1,4,7,1,4,1,2,9,1,2,1,1,")) << edges;
    EXPECT_EQ("110,0r,0r,0r,0r,1r,0r", Params(file, 3)) << "edge 0 runs from vertex 0 to vertex 2";

    // The bottom face: its loop uses edges 1-4 forward, then the face.
    EXPECT_EQ("508,4,0,27,1,1,0,0,27,2,1,0,0,27,3,1,0,0,27,4,1,0", Params(file, 35));
    // A face record holds its surface (33), the number of loops, a flag that the first loop is the
    // outer one, and the loop's DE. A face takes ten directory lines, so the six faces land at 37,
    // 47, 57, 67, 77 and 87.
    EXPECT_EQ("510,33,1,1,35", Params(file, 37));
    EXPECT_EQ("190,29,31", Params(file, 33));
    EXPECT_EQ("123,0r,0r,-1r", Params(file, 31));

    // The shell lists the six faces with OF 1; the solid points at the shell.
    EXPECT_EQ("514,6,37,1,47,1,57,1,67,1,77,1,87,1", Params(file, 89));
    // Shell 89 with orientation 1, then a count of 0 void shells.
    EXPECT_EQ("186,89,1,0", Params(file, 91));

    // Status digits: the lists, loops, faces and shell are dependent, the solid independent.
    for (unsigned int d : {1u, 27u, 35u, 37u, 89u}) {
        EXPECT_EQ(1, Entry(file, d).subordinateEntitySwitch) << d;
        EXPECT_EQ(0, Entry(file, d).entityUseFlag) << d;
    }
    EXPECT_EQ(0, Entry(file, 91).subordinateEntitySwitch);

    // The vertices widen the extent.
    EXPECT_EQ(1.0, creator.GetExtent().xmax);
    EXPECT_EQ(1.0, creator.GetExtent().zmax);
}

// A face is written as it is, on its own surface with its loops running
// their own way; the shell lists it with the orientation of its use.
TEST_F(IgesTopologyOut, ReversedFaceIsListedWithItsOrientation)
{
    QxSpxShell shell(store);
    ASSERT_EQ(1000, shell.SetFaces(Uses({{0, false}}), true, false));
    unsigned int vertices = 0, edges = 0, de = 0;
    // This two-step path hands back the DEs of the vertex and edge lists, which WriteShell then
    // needs to fill its loops. WriteBrep does both steps itself.
    ASSERT_EQ(1000, creator.WriteSolidComponents(store, vertices, edges));
    ASSERT_EQ(1000, creator.WriteShell(store, vertices, edges, &shell, true, 1, 0, de));
    EXPECT_EQ(kCubeLists + " " + kPlaneFace + " 514/2", Types(file));
    EXPECT_EQ("123,0r,0r,-1r", Params(file, 31));
    EXPECT_EQ("508,4,0,27,1,1,0,0,27,2,1,0,0,27,3,1,0,0,27,4,1,0", Params(file, 35));
    EXPECT_EQ("514,1,37,0", Params(file, 39)) << "listed with OF 0";
}

TEST_F(IgesTopologyOut, FaceUsedBothWaysIsOneEntity)
{
    // Face 0 forward, face 1, face 0 reversed, face 0 forward again.
    QxSpxShell shell(store);
    // Four uses of two faces: face 0 is written at DE 37 and face 1 at 47, and the later uses of
    // face 0 repeat pointer 37 with their own orientation flag. The map of written faces thus ends
    // with two entries.
    ASSERT_EQ(1000, shell.SetFaces(Uses({{0, true}, {1, true}, {0, false}, {0, true}}), false, false));
    unsigned int vertices = 0, edges = 0, de = 0;
    ASSERT_EQ(1000, creator.WriteSolidComponents(store, vertices, edges));
    ASSERT_EQ(1000, creator.WriteShell(store, vertices, edges, &shell, true, 1, 0, de));
    EXPECT_EQ(kCubeLists + " " + Repeat(kPlaneFace, 2) + " 514/2", Types(file));
    EXPECT_EQ("514,4,37,1,47,1,37,0,37,1", Params(file, 49));
    EXPECT_EQ(2u, creator.GetFaceUseDEs().size());

    // A later B-rep starts from a clear face map: its faces are written anew.
    QxStdAutoPtr<QxSpxBrep> brep(NewCubeBrep(store));
    ASSERT_EQ(1000, creator.WriteBrep(brep.get(), 0, 0, de));
    EXPECT_EQ(6u, creator.GetFaceUseDEs().size());
    // Two faces from the shell above plus six from the B-rep: faces 0 and 1 are now in the file
    // twice.
    EXPECT_EQ(8u, DEsOfType(file, 510).size());
}

// List sharing reaches back only to the store written last. Returning to an earlier store writes
// its lists again, which is why three stores in a row (store, other, store) end with three 502s
// and three 504s.
TEST_F(IgesTopologyOut, BrepsOverOneStoreShareTheirLists)
{
    QxStdAutoPtr<QxSpxBrep> first(NewCubeBrep(store));
    QxStdAutoPtr<QxSpxBrep> second(NewCubeBrep(store));
    QxSpxSolidComponents other;
    AddCube(other, 5);
    QxStdAutoPtr<QxSpxBrep> elsewhere(NewCubeBrep(other));

    unsigned int de = 0;
    ASSERT_EQ(1000, creator.WriteBrep(first.get(), 0, 0, de));
    ASSERT_EQ(1000, creator.WriteBrep(second.get(), 0, 0, de));
    EXPECT_EQ(std::vector<unsigned int>{1}, DEsOfType(file, 502));
    EXPECT_EQ(std::vector<unsigned int>{27}, DEsOfType(file, 504));
    // The second solid's loops point at the first one's lists.
    std::vector<unsigned int> loops = DEsOfType(file, 508);
    ASSERT_EQ(12u, loops.size());
    // Index 6 is the first loop of the second solid. Its edge uses still name the edge list at DE
    // 27.
    EXPECT_EQ(0u, Params(file, loops[6]).find("508,4,0,27,1,1,0,"));

    // Another store gets its own lists, and so does the first once more.
    ASSERT_EQ(1000, creator.WriteBrep(elsewhere.get(), 0, 0, de));
    ASSERT_EQ(1000, creator.WriteBrep(first.get(), 0, 0, de));
    EXPECT_EQ(3u, DEsOfType(file, 502).size());
    EXPECT_EQ(3u, DEsOfType(file, 504).size());
    // The cube added to the other store at 5 has side 1, so it reaches x = 6; the extent spans
    // everything the creator has written.
    EXPECT_EQ(6.0, creator.GetExtent().xmax);
}

// The same closed shell gets form 1 inside a solid but form 2 when it stands alone, although
// IsClosed is true. Without a 186 the shell is the last entity, at DE 89.
TEST_F(IgesTopologyOut, FreeStandingClosedShellIsAnOpenForm)
{
    QxStdAutoPtr<QxSpxShell> shell(NewCubeShell(store));
    ASSERT_TRUE(shell->IsClosed());
    unsigned int de = 0;
    ASSERT_EQ(1000, creator.WriteShell(shell.get(), 0, 0, de));
    EXPECT_EQ(kCubeLists + " " + Repeat(kPlaneFace, 6) + " 514/2", Types(file));
    EXPECT_EQ(89u, de);
    EXPECT_EQ(0, Entry(file, 89).subordinateEntitySwitch);

    // Through the dispatch, the same.
    ASSERT_EQ(1000, creator.WriteObject(shell.get(), 0, 0, de));
    EXPECT_EQ(2u, DEsOfType(file, 514).size());
}

TEST_F(IgesTopologyOut, OpenShellBrepIsANamedSubfigure)
{
    AddCube(store, 3);
    QxStdVector<QxSpxShell*> shells;
    // Five of the cube's six faces leave the shell open. The second shell takes faces 6 and 8,
    // which belong to the cube added at 3.
    shells.push_back(NewShell(store, {{0, true}, {1, true}, {2, true}, {3, true}, {4, true}}));
    shells.push_back(NewShell(store, {{6, true}, {8, true}}));
    ASSERT_EQ(1000, QxFOIsOkay(shells));
    ASSERT_FALSE(shells[0]->IsClosed());
    QxStdAutoPtr<QxSpxBrep> brep(new QxSpxBrep(store));
    ASSERT_EQ(1000, brep->CreateOpenShell(shells, false));
    brep->AddAttribute(new QxSpxBlankedProperty);

    unsigned int de = 0;
    ASSERT_EQ(1000, creator.WriteBrep(brep.get(), 0, 0, de));
    std::string lists = "502/1 " + Repeat("110/0", 24) + " 504/1";
    EXPECT_EQ(lists + " " + Repeat(kPlaneFace, 5) + " 514/2 " + Repeat(kPlaneFace, 2) + " 514/2 308/0 408/0",
              Types(file));
    std::vector<unsigned int> shellDEs = DEsOfType(file, 514);
    ASSERT_EQ(2u, shellDEs.size());
    unsigned int definition = DEsOfType(file, 308)[0];
    // The definition must come after both shells, since it lists their DEs: nesting depth 0, name,
    // member count, members. The 408 that follows places it at the origin with scale 1, and its DE
    // is what the caller gets back.
    EXPECT_EQ("308,0,'QX Open Shells Brep',2," + std::to_string(shellDEs[0]) + "," + std::to_string(shellDEs[1]),
              Params(file, definition));
    EXPECT_EQ("408," + std::to_string(definition) + ",0r,0r,0r,1r", Params(file, de));
    EXPECT_EQ(1, Entry(file, definition).subordinateEntitySwitch);
    EXPECT_EQ(1, Entry(file, de).blankStatus) << "the instance carries the B-rep's attributes";
    EXPECT_EQ(1, Entry(file, shellDEs[0]).subordinateEntitySwitch);
}

// Every face of an added shell becomes a 514 of its own, gathered in one 308/408 pair per shell; a
// last pair gathers the solid and those instances.
TEST_F(IgesTopologyOut, NonManifoldBrepNestsItsShellSubfigures)
{
    AddCube(store, 3);
    QxStdAutoPtr<QxSpxNMTBrep> nmt(new QxSpxNMTBrep(store));
    ASSERT_EQ(1000, nmt->AddBrep(NewCubeBrep(store), false));
    QxSpxShell* fins = new QxSpxShell(store);
    ASSERT_EQ(1000, fins->SetFaces(Uses({{6, true}, {7, true}, {8, true}}), false, false));
    ASSERT_EQ(1000, nmt->AddShell(fins, true, false));
    QxSpxShell* reversed = new QxSpxShell(store);
    ASSERT_EQ(1000, reversed->SetFaces(Uses({{9, true}}), false, false));
    ASSERT_EQ(1000, nmt->AddShell(reversed, false, false));

    unsigned int de = 0;
    ASSERT_EQ(1000, creator.WriteNMTBrep(nmt.get(), 0, 0, de));
    std::string lists = "502/1 " + Repeat("110/0", 24) + " 504/1";
    std::string oneFaceShell = kPlaneFace + " 514/2";
    EXPECT_EQ(lists + " " + Repeat(kPlaneFace, 6) + " 514/1 186/0 " + Repeat(oneFaceShell, 3) + " 308/0 408/0 " +
                  oneFaceShell + " 308/0 408/0 308/0 408/0",
              Types(file));

    std::vector<unsigned int> definitions = DEsOfType(file, 308);
    std::vector<unsigned int> instances = DEsOfType(file, 408);
    std::vector<unsigned int> shells = DEsOfType(file, 514);
    unsigned int solid = DEsOfType(file, 186)[0];
    ASSERT_EQ(3u, definitions.size());
    // One closed shell of the solid, three from fins and one from reversed, in writing order. That
    // order is what the indices below rely on.
    ASSERT_EQ(5u, shells.size());
    EXPECT_EQ("308,0,'QX NMT Shell',3," + std::to_string(shells[1]) + "," + std::to_string(shells[2]) + "," +
                  std::to_string(shells[3]),
              Params(file, definitions[0]));
    // An orientation of false passed to AddShell shows in the subfigure's name.
    EXPECT_EQ("308,0,'QX NMT Shell reversed',1," + std::to_string(shells[4]), Params(file, definitions[1]));
    // Depth is 1 here because the members include instances of depth 0 definitions.
    EXPECT_EQ("308,1,'QX NMT Brep',3," + std::to_string(solid) + "," + std::to_string(instances[0]) + "," +
                  std::to_string(instances[1]),
              Params(file, definitions[2]));
    EXPECT_EQ(instances[2], de);
    EXPECT_EQ("408," + std::to_string(definitions[2]) + ",0r,0r,0r,1r", Params(file, de));
    // Members are dependent; the one-face shells carry one face each.
    EXPECT_EQ(1, Entry(file, solid).subordinateEntitySwitch);
    EXPECT_EQ(1, Entry(file, instances[0]).subordinateEntitySwitch);
    EXPECT_EQ(0, Entry(file, de).subordinateEntitySwitch);
    EXPECT_EQ(0u, Params(file, shells[1]).find("514,1,"));
}

TEST_F(IgesTopologyOut, VoidShellsFollowTheOuterShellWithTheirOrientations)
{
    AddCube(store, 3);
    QxStdAutoPtr<QxSpxShell> outer(NewCubeShell(store));
    QxStdAutoPtr<QxSpxShell> hollow(NewCubeShell(store, 6));
    QxStdVector<QxStdPair<QxSpxShell*, bool> > voids;
    voids.push_back(QxStdPair<QxSpxShell*, bool>(hollow.get(), false));
    ASSERT_EQ(1000, QxFOIsOkay(voids));
    QxSpxBrep brep(store);
    // The auto pointers keep hold of both shells, and brep, declared after them, is destroyed
    // before them.
    ASSERT_EQ(1000, brep.Create(outer.get(), true, voids));

    unsigned int de = 0;
    ASSERT_EQ(1000, creator.WriteBrep(&brep, 0, 0, de));
    std::vector<unsigned int> shells = DEsOfType(file, 514);
    ASSERT_EQ(2u, shells.size());
    // After the outer shell and its orientation come the void count 1 and the pair for the hollow
    // shell, whose 0 is the false given in voids.
    EXPECT_EQ("186," + std::to_string(shells[0]) + ",1,1," + std::to_string(shells[1]) + ",0", Params(file, de));
    EXPECT_EQ(1, Entry(file, shells[1]).formNumber);
}

// What the creator puts into the file model survives the file text: the
// directory entries and parameter records read back as written.
TEST_F(IgesTopologyOut, WrittenSolidsReadBackFromTheFileText)
{
    AddCube(store, 3);
    QxStdAutoPtr<QxSpxNMTBrep> nmt(new QxSpxNMTBrep(store));
    ASSERT_EQ(1000, nmt->AddBrep(NewCubeBrep(store), false));
    QxSpxShell* fins = new QxSpxShell(store);
    ASSERT_EQ(1000, fins->SetFaces(Uses({{6, false}, {7, true}}), false, false));
    ASSERT_EQ(1000, nmt->AddShell(fins, false, false));
    QxStdAutoPtr<QxSpxIgesCollection> collection(new QxSpxIgesCollection(true));
    ASSERT_EQ(1000, collection->AddObject(1, new QxSpxPoint(1, 2, 3)));

    unsigned int de = 0;
    ASSERT_EQ(1000, creator.WriteNMTBrep(nmt.get(), 0, 0, de));
    ASSERT_EQ(1000, creator.WriteObject(collection.get(), 0, 0, de));
    // Postlude closes the model and has to precede turning it into text.
    ASSERT_EQ(1000, creator.Postlude());

    std::string text;
    ASSERT_EQ(1000, igesroundtrip::Write(file, text));
    QxIgesFile again;
    ASSERT_EQ(1000, igesroundtrip::Read(text.data(), text.size(), again));
    EXPECT_EQ(Types(file), Types(again));
    // The collection is written after the B-rep, so the last 308 is its definition, the one with
    // an empty name.
    unsigned int unnamed = DEsOfType(file, 308).back();
    for (QxIgesFile::DirectoryPair const* d = file.BeginDirectory(); d != file.EndDirectory(); ++d) {
        std::string written = Params(file, d->first);
        // An empty string travels as a defaulted parameter, which reads as empty.
        if (d->first == unnamed)
            written.replace(written.find("''"), 2, "");
        EXPECT_EQ(written, Params(again, d->first)) << d->first;
        // Every entity refers only to entities written before it.
        QxFreeFormattedData const& record = file.GetParameters(d->first);
        int type = d->second->entityType;
        // Counts and flags are integers too and get compared along with the pointers, but they are
        // small enough to pass: a shell at DE 89 holds the count 6. The scan starts at 1 to skip
        // the type number, which would fail, as 510 does at DE 37.
        if (type == 308 || type == 514 || type == 186 || type == 510)
            for (std::uint32_t i = 1; i < record.Size(); ++i)
                if (record.GetTag(i) == FFDInteger)
                    EXPECT_LT(record.GetInteger(i), static_cast<std::int32_t>(d->first)) << d->first;
    }
    EXPECT_NE(std::string::npos, text.find("11HQX NMT Brep")) << "names travel as Hollerith strings";
    EXPECT_NE(std::string::npos, text.find("21HQX NMT Shell reversed"));
    EXPECT_NE(std::string::npos, text.find("308,0,,1,")) << "a reader collection's definition is unnamed";
}

TEST_F(IgesTopologyOut, BrepWithoutOuterClosedShellIsRefused)
{
    QxStdAutoPtr<QxSpxBrep> empty(new QxSpxBrep(store));
    unsigned int de = 0;
    // The store is not empty, so its lists are out before the missing closed shell is noticed. A
    // null B-rep is told apart by its own code, 1007.
    EXPECT_EQ(1001, creator.WriteBrep(empty.get(), 0, 0, de));
    // The lists written before the refusal stay; no solid is written.
    EXPECT_EQ(kCubeLists, Types(file));
    EXPECT_EQ(1007, creator.WriteBrep(static_cast<QxSpxBrep const*>(nullptr), 0, 0, de));
}

TEST_F(IgesTopologyOut, VertexUsesPointAtTheVertexList)
{
    std::uint32_t loop = 0;
    ASSERT_EQ(1000, store.AddLoop(loop));
    ASSERT_EQ(1000, store.AddLoopEdge(loop, false, 6, true));
    unsigned int de = 0;
    // 11 and 13 merely stand for the lists' DEs; no such entities exist here, and WriteLoop just
    // copies the number. Vertex 6 of the store becomes 7, because list positions count from 1.
    ASSERT_EQ(1000, creator.WriteLoop(store, 11, 13, store.GetLoop(loop), true, de));
    EXPECT_EQ("508,1,1,11,7,1,0", Params(file, de));
    // The use itself is still true; the false passed here turns the written orientation to 0.
    ASSERT_EQ(1000, creator.WriteLoop(store, 11, 13, store.GetLoop(loop), false, de));
    EXPECT_EQ("508,1,1,11,7,0,0", Params(file, de));

    // Uses naming no vertex or edge of the store (put in past the store's
    // checks) would dangle in the file.
    for (bool isEdge : {false, true}) {
        std::uint32_t bad = 0;
        ASSERT_EQ(1000, store.AddLoop(bad));
        QxStdVector<QxSpxSolidEdgeUse*>& uses = store.GetInternal()->p_loops[bad]->p_edge_uses;
        // 12 and 8 are each one past the end, the cube having edges 0-11 and vertices 0-7.
        uses.push_back(new QxSpxSolidEdgeUse(isEdge, isEdge ? 12 : 8, true));
        ASSERT_EQ(1000, QxFOIsOkay(uses));
        unsigned int before = creator.GetCurrentDE();
        EXPECT_EQ(1006, creator.WriteLoop(store, 11, 13, store.GetLoop(bad), true, de)) << isEdge;
        // The refusal comes before any entity is added, so the DE counter does not move.
        EXPECT_EQ(before, creator.GetCurrentDE());
    }
}

TEST_F(IgesTopologyOut, ExporterOperationsWriteIndependentEntities)
{
    QxStdAutoPtr<QxSpxBrep> brep(NewCubeBrep(store));
    // The overload without DE and status arguments has to give the same result as passing zeros:
    // the solid at DE 91, independent.
    ASSERT_EQ(1000, creator.WriteBrep(brep.get()));
    EXPECT_EQ(0, Entry(file, 91).subordinateEntitySwitch);
    EXPECT_EQ(0, Entry(file, 91).entityUseFlag);
    EXPECT_EQ(1000, creator.Postlude());
}

} // namespace
