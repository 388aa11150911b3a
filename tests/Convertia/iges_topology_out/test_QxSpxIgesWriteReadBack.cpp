// The solids written by the creator come back from the IGES import as the
// same kinds of solid: the subfigure names are the protocol between the two.

#include "QxSpxIges.h"
#include "QxSpxIgesWrite.h"

#include "IgesTopologyFixtures.h"
#include "support/IgesRoundTrip.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace igestopo_test;

namespace {

// Receives the solids as the import passes them and keeps only counts and flags, so the test can
// check them after the import has returned without holding pointers to its solids.
class SolidCounter : public QxSpxImporterInterface {
public:
    long PassBrep(QxAbstractIdentifier const&, QxSpxBrep const* brep) override
    {
        // Both vectors grow together, so breps[i] and openShell[i] describe the same solid.
        breps.push_back(brep->CountFaces());
        openShell.push_back(brep->IsOpenShell());
        return 1000;
    }
    long PassNMTBrep(QxAbstractIdentifier const&, QxSpxNMTBrep const* brep) override
    {
        nmtBreps.push_back(brep->GetBreps().size());
        nmtShells.push_back(brep->GetNMTShells().size());
        // One entry per shell, run together over all non-manifold solids; nmtShells tells how many
        // belong to each.
        for (auto const* s = brep->GetNMTShells().begin(); s != brep->GetNMTShells().end(); ++s) {
            shellFaces.push_back(s->first->CountFaces());
            shellOrientations.push_back(s->second);
        }
        return 1000;
    }
    std::vector<unsigned int> breps;
    std::vector<bool> openShell;
    std::vector<unsigned int> nmtBreps;
    std::vector<unsigned int> nmtShells;
    std::vector<unsigned int> shellFaces;
    std::vector<bool> shellOrientations;
};

class IgesReadBack : public ::testing::Test {
protected:
    IgesReadBack() : creator(file, 0.001) {}
    void SetUp() override
    {
        ASSERT_EQ(1000, creator.Prelude(QxStdString("back.igs")));
        AddCube(store, 0);
        // The second cube's faces follow the first's six, so they have indices 6 to 11.
        AddCube(store, 3);
        // mkstemp replaces the X's in place, so the name must be a writable array. It also creates
        // the file, and the descriptor is closed because ReadBack opens the file again by path.
        char name[] = "/tmp/igw3_readbackXXXXXX";
        int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        path = name;
    }
    void TearDown() override { std::remove(path.c_str()); }

    // Finishes the file with Postlude, so it comes after the last write of a test. The model is
    // turned into text, stored at path and imported from there into the counter.
    long ReadBack(SolidCounter& counter)
    {
        EXPECT_EQ(1000, creator.Postlude());
        std::string text;
        EXPECT_EQ(1000, igesroundtrip::Write(file, text));
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the import opens it.
        std::ofstream(path, std::ios::binary) << text;
        QxNullLogger logger;
        return QxSpxIgesRead(QxStdString(path.c_str()), nullptr, nullptr, false, counter, logger, nullptr);
    }

    QxIgesFile file;
    QxSpxIgesCreator creator;
    QxSpxSolidComponents store;
    std::string path;
};

TEST_F(IgesReadBack, ClosedOpenAndNonManifoldSolids)
{
    QxStdAutoPtr<QxSpxBrep> cube(NewCubeBrep(store));
    QxStdVector<QxSpxShell*> shells;
    // Two of the second cube's six faces cannot close a volume, so this shell has to come back as
    // open.
    shells.push_back(NewShell(store, {{6, true}, {8, true}}));
    ASSERT_EQ(1000, QxFOIsOkay(shells));
    QxStdAutoPtr<QxSpxBrep> open(new QxSpxBrep(store));
    ASSERT_EQ(1000, open->CreateOpenShell(shells, false));
    QxStdAutoPtr<QxSpxNMTBrep> nmt(new QxSpxNMTBrep(store));
    ASSERT_EQ(1000, nmt->AddBrep(NewCubeBrep(store), false));
    QxSpxShell* fins = new QxSpxShell(store);
    ASSERT_EQ(1000, fins->SetFaces(Uses({{9, true}, {10, true}}), false, false));
    ASSERT_EQ(1000, nmt->AddShell(fins, true, false));
    // The first flag given to AddShell is the shell's orientation: true for the fins, false here,
    // so that a lost flag would show in shellOrientations.
    QxSpxShell* reversed = new QxSpxShell(store);
    ASSERT_EQ(1000, reversed->SetFaces(Uses({{11, true}}), false, false));
    ASSERT_EQ(1000, nmt->AddShell(reversed, false, false));

    ASSERT_EQ(1000, creator.WriteBrep(cube.get()));
    ASSERT_EQ(1000, creator.WriteBrep(open.get()));
    ASSERT_EQ(1000, creator.WriteNMTBrep(nmt.get()));
    SolidCounter counter;
    ASSERT_EQ(1000, ReadBack(counter));
    // Three solids were written but only two arrive through PassBrep; the non-manifold one must
    // come through PassNMTBrep, and its inner cube is not passed separately. The ASSERT guards the
    // indexing below.
    ASSERT_EQ(2u, counter.breps.size());
    EXPECT_EQ(6u, counter.breps[0]);
    EXPECT_FALSE(counter.openShell[0]);
    EXPECT_EQ(2u, counter.breps[1]);
    EXPECT_TRUE(counter.openShell[1]);
    ASSERT_EQ(1u, counter.nmtBreps.size());
    EXPECT_EQ(1u, counter.nmtBreps[0]);
    EXPECT_EQ(2u, counter.nmtShells[0]);
    // Faces 9 and 10 in the first shell, face 11 in the second, so the order of the shells is kept
    // too.
    EXPECT_EQ((std::vector<unsigned int>{2, 1}), counter.shellFaces);
    EXPECT_EQ((std::vector<bool>{true, false}), counter.shellOrientations);
}

} // namespace
