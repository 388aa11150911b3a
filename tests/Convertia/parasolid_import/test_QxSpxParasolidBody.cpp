// Bodies into neutral B-reps: a unit block written node by node, its faces'
// senses and a face that cannot be made.

#include "QxSpxParasolidProcessor.h"
#include "support/KeepLogger.h"
#include "support/ParasolidTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using qxtest::KeepLogger;
using qxtest::PsTextNodes;

namespace {

// Whole bodies are run through SendToInterface, and the importer given to it counts what arrives
// in PassBrep or PassNMTBrep. ImportBlock reads the image, runs the processor and leaves the
// statuses, counts and messages in an Imported for the test to check.
class BrepImporter : public QxSpxImporterInterface {
public:
    long PassBrep(QxAbstractIdentifier const&, QxSpxBrep const* brep) override
    {
        QxSpxSolidComponents const& store = brep->GetComponents();
        // These counts are overwritten by each B-rep while breps adds up, so they describe the
        // last one passed.
        faces = store.GetNumberFaces();
        edges = store.GetNumberEdges();
        vertices = store.GetNumberVertices();
        QxStdVector<QxSpxShell const*> list;
        if (brep->GetShells(list) == 1000 && QxFOIsOkay(list) == 1000)
            shells = list.size();
        // An entry of the store may be null and is then skipped.
        for (std::uint32_t e = 0; e < store.GetNumberEdges(); ++e)
            if (store.GetEdge(e) != nullptr && store.GetEdge(e)->p_tolerance != 0.0)
                ++tolerant;
        ++breps;
        return 1000;
    }
    long PassNMTBrep(QxAbstractIdentifier const&, QxSpxNMTBrep const*) override
    {
        ++others;
        return 1000;
    }
    int breps = 0, others = 0, tolerant = 0;
    std::uint32_t faces = 0, edges = 0, vertices = 0, shells = 0;
};

struct Imported {
    long read = 0, status = 0;
    BrepImporter importer;
    KeepLogger log;
};

// The file and workspace end with this function, so the importer keeps numbers and no pointers.
// The processor runs even after a failed read; run.read tells the two failures apart.
void ImportBlock(std::string const& image, Imported& out)
{
    QxParasolidFile file;
    KeepLogger readLog;
    out.read = qxtest::ReadTransmit(image, file, readLog);
    QxSpxStack workspace;
    QxSpxParasolidProcessor processor(file, workspace(), out.log, nullptr);
    out.status = processor.SendToInterface(out.importer);
}

} // namespace

TEST(ParasolidBody, BlockGivesSixFacesTwelveEdgesEightVertices)
{
    Imported run;
    ImportBlock(qxtest::ParasolidBlockFile(), run);
    ASSERT_EQ(run.read, 1000);
    ASSERT_EQ(run.status, 1000);
    EXPECT_EQ(run.importer.breps, 1);
    EXPECT_EQ(run.importer.faces, 6u);
    EXPECT_EQ(run.importer.edges, 12u);
    EXPECT_EQ(run.importer.vertices, 8u);
    EXPECT_EQ(run.importer.shells, 1u);
    // The edges' null tolerance becomes 0, not the null real.
    EXPECT_EQ(run.importer.tolerant, 0);
}

TEST(ParasolidBody, ReversedFaceKeepsTheBlock)
{
    Imported run;
    // The first flag asks for the face that cannot be made, the second for the reversed face.
    ImportBlock(qxtest::ParasolidBlockFile(false, true), run);
    ASSERT_EQ(run.status, 1000);
    EXPECT_EQ(run.importer.breps, 1);
    EXPECT_EQ(run.importer.faces, 6u);
}

TEST(ParasolidBody, FaceThatCannotBeMadeExplodesTheBody)
{
    Imported run;
    ImportBlock(qxtest::ParasolidBlockFile(true), run);
    ASSERT_EQ(run.read, 1000);
    ASSERT_EQ(run.status, 1000);
    EXPECT_EQ(run.log.Count("Don't know how to handle PARABOLA", 5), 1);
    EXPECT_EQ(run.log.Count("Unable to create all faces.  Shifting to exploded B-rep", 4), 1);
    EXPECT_EQ(run.log.AtSeverity(5).size(), 2u); // the report and the failed face
    // Either kind of B-rep will do, but just one may arrive.
    EXPECT_EQ(run.importer.breps + run.importer.others, 1);
    // One of the six faces is lost. Only PassBrep sets this count, so the exploded body must have
    // come through it.
    EXPECT_EQ(run.importer.faces, 5u);
}
