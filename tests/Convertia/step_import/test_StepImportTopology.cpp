// Vertices, edges, loops and faces sharing one store; shells, solids and
// their fallbacks, on a tetrahedron written by hand.

#include "Modelcore/support/GkTestSupport.h"
#include "StepImportSupport.h"
#include "support/StepSolidText.h"

using namespace stepimport;

namespace {

// Flat faces, not B-spline ones. The faces are #501 to #504, the shell is #600 and the solid #700.
// A badFace of 0 spoils none; otherwise it is the number of the face to spoil.
std::string Tetrahedron(bool polyLoops, int badFace = 0, char const* shell = "CLOSED_SHELL")
{
    return StepTetrahedron(0, 0.0, polyLoops, false, badFace, shell);
}

// Null for any other object, so the tests assert on the result before using it.
QxSpxBrep const* AsBrep(QxStdAutoPtr<QxSpxObject> const& o) { return dynamic_cast<QxSpxBrep const*>(o.get()); }

} // namespace

TEST(StepImportTopology, SolidsShareVerticesAndEdgesWithinTheirStore)
{
    struct Case {
        char const* what;
        bool poly, bspline;
    } const cases[] = {{"edge loops", false, false}, {"poly loops", true, false}, {"B-spline faces", false, true}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        Model m(StepFile(StepTetrahedron(0, 0.0, c.poly, c.bspline)));
        ASSERT_EQ(1000, m.readStatus);
        ReportCapture capture;
        QxStdAutoPtr<QxSpxObject> made;
        ASSERT_EQ(1000, m.Make(700, made));
        QxSpxBrep const* brep = AsBrep(made);
        ASSERT_NE(nullptr, brep);
        EXPECT_FALSE(brep->IsOpenShell());
        ASSERT_EQ(1u, brep->GetClosedShells().size());
        EXPECT_TRUE(brep->GetClosedShells()[0].first->IsClosed());
        EXPECT_TRUE(brep->GetClosedShells()[0].first->IsManifold());
        // Four separate triangles would bring 12 edges and 12 vertices. Shared, they are 6 and 4,
        // and 4 - 6 + 4 = 2 as for any simple closed solid. Poly loops name no edges at all, yet
        // must reach the same counts.
        EXPECT_EQ(4u, brep->GetComponents().GetNumberFaces());
        EXPECT_EQ(6u, brep->GetComponents().GetNumberEdges());
        EXPECT_EQ(4u, brep->GetComponents().GetNumberVertices());
        QxSpxNameProperty const* name = FindAttribute<QxSpxNameProperty>(brep->GetFirstAttribute());
        ASSERT_NE(nullptr, name);
        EXPECT_EQ("solid", Text(name->GetName()));
        EXPECT_EQ(0, capture.Count(1005));
    }
}

TEST(StepImportTopology, EdgeSensesAcrossOrientedEdges)
{
    // #400 is the first use of the loop ACB: A to C along the edge AC (#131).
    Model m(StepFile(Tetrahedron(false) + "#800=ORIENTED_EDGE('',*,*,#400,.F.);\n"
                                          "#801=ORIENTED_EDGE('',*,*,#800,.F.);\n"));
    // Each .F. turns the sense of what it refers to: #800 reverses #400, and #801 reverses #800
    // back to true.
    struct Case {
        unsigned int edge;
        bool sense;
    } const cases[] = {{131, true}, {400, true}, {800, false}, {801, true}};
    unsigned int shared = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.edge);
        unsigned int index = 0;
        // Starts as the opposite of what is expected, so a call that leaves sense unset fails.
        bool sense = !c.sense;
        ASSERT_EQ(1000, m.processor->MakeEdge(c.edge, index, sense));
        EXPECT_EQ(c.sense, sense);
        // The row of the edge curve itself has to stay first, because the later rows are compared
        // with the index it stores.
        if (c.edge == 131)
            shared = index;
        EXPECT_EQ(shared, index) << "one store edge for every use";
    }
}

TEST(StepImportTopology, ABadFaceGivesAnOpenBrepOfTheOthers)
{
    Model m(StepFile(Tetrahedron(false, 502)));
    ReportCapture capture;
    QxStdAutoPtr<QxSpxObject> made;
    // One face that cannot be made does not fail the solid: the status stays 1000 and the result
    // changes form.
    ASSERT_EQ(1000, m.Make(700, made));
    QxSpxBrep const* brep = AsBrep(made);
    ASSERT_NE(nullptr, brep);
    EXPECT_TRUE(brep->IsOpenShell());
    // Four faces less the spoilt #502 leave three, and they are not joined into one shell.
    EXPECT_EQ(3u, brep->GetOpenShells().size()) << "one shell per face made";
    EXPECT_NE(nullptr, FindAttribute<QxSpxExplodedProperty>(brep->GetFirstAttribute()));
    EXPECT_NE(nullptr, FindAttribute<QxSpxNameProperty>(brep->GetFirstAttribute()));
    EXPECT_TRUE(m.logger.Has("0:Creating trimmed surfaces from brep faces"));
    EXPECT_EQ(0, capture.Count(1005));
}

TEST(StepImportTopology, AnOpenShellFoundClosedBecomesASolid)
{
    // All four faces are there and close up; only the keyword says open. The shell is asked for
    // directly, as #600.
    Model m(StepFile(Tetrahedron(false, 0, "OPEN_SHELL")));
    QxStdAutoPtr<QxSpxObject> made;
    ASSERT_EQ(1000, m.Make(600, made));
    QxSpxBrep const* brep = AsBrep(made);
    ASSERT_NE(nullptr, brep);
    EXPECT_FALSE(brep->IsOpenShell());
    EXPECT_TRUE(m.logger.Has("4:Open shell #600 is actually closed"));
    EXPECT_TRUE(m.logger.Has("0:Creating as closed B-rep"));
}

TEST(StepImportTopology, FacesAloneArePassedAsTrimmedSurfaces)
{
    // Without shells or solids each face is passed on its own.
    std::string text = Tetrahedron(false);
    // Cuts off the shell and what follows it. If the label were not found, substr would keep the
    // whole text and the solid would be passed instead.
    text = text.substr(0, text.find("#600="));
    // The tests that call Import pass false here, while those that call Make keep the default.
    Model m(StepFile(text), false);
    RecordingImporter importer;
    ASSERT_EQ(1000, m.Import(importer));
    // The order counts too: the faces come by rising number.
    EXPECT_EQ((std::vector<std::string>{"Trimmed 501", "Trimmed 502", "Trimmed 503", "Trimmed 504"}), importer.calls);
}

TEST(StepImportTopology, ASolidInAShapeIsCountedAndPassed)
{
    Model m(StepFile(Tetrahedron(false) + "#950=ADVANCED_BREP_SHAPE_REPRESENTATION('',(#700),#951);\n"), false);
    RecordingImporter importer;
    ASSERT_EQ(1000, m.Import(importer));
    // The last two counts, 1 and 4, agree with the closed B-rep and the faces recorded below.
    EXPECT_EQ((std::vector<unsigned int>{0, 0, 0, 0, 1, 4}), importer.counts);
    EXPECT_EQ(1u, importer.closedBreps);
    EXPECT_EQ(4u, importer.faces);
}
