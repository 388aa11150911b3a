// Vertices, edges, loops and faces sharing one store; shells, solids and
// their fallbacks, on a tetrahedron written by hand.

#include "Modelcore/support/GkTestSupport.h"
#include "StepImportSupport.h"

using namespace stepimport;

namespace {

// Tetrahedron A(0,0,0) B(1,0,0) C(0,1,0) D(0,0,1) with outward loops
// ACB, ABD, ADC, BCD. Faces #501..#504, shell #600, solid #700.
// With polyLoops the loops are poly loops; otherwise edge loops over the six
// line edges AB, AC, AD, BC, BD, CD. badFace names a face whose plane is missing.
std::string Tetrahedron(bool polyLoops, int badFace = 0, char const* shell = "CLOSED_SHELL")
{
    char const* names = "ABCD";
    double const v[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    int const loops[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    double const normals[4][3] = {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}, {1, 1, 1}};
    int const edges[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
    std::string t;
    auto num = [](int n) { return "#" + std::to_string(n); };
    for (int i = 0; i < 4; ++i) {
        char buffer[160];
        std::snprintf(buffer, sizeof buffer, "#%d=CARTESIAN_POINT('%c',(%g,%g,%g));\n#%d=VERTEX_POINT('',#%d);\n",
                      10 + i, names[i], v[i][0], v[i][1], v[i][2], 20 + i, 10 + i);
        t += buffer;
    }
    for (int e = 0; e < 6; ++e) {
        int const a = edges[e][0], b = edges[e][1];
        char buffer[300];
        std::snprintf(buffer, sizeof buffer,
                      "#%d=DIRECTION('',(%g,%g,%g));\n#%d=VECTOR('',#%d,1.);\n#%d=LINE('',#%d,#%d);\n"
                      "#%d=EDGE_CURVE('',#%d,#%d,#%d,.T.);\n",
                      100 + e, v[b][0] - v[a][0], v[b][1] - v[a][1], v[b][2] - v[a][2], 110 + e, 100 + e, 120 + e,
                      10 + a, 110 + e, 130 + e, 20 + a, 20 + b, 120 + e);
        t += buffer;
    }
    for (int f = 0; f < 4; ++f) {
        int const* l = loops[f];
        char buffer[300];
        std::snprintf(buffer, sizeof buffer,
                      "#%d=DIRECTION('',(%g,%g,%g));\n#%d=AXIS2_PLACEMENT_3D('',#%d,#%d,$);\n#%d=PLANE('',#%d);\n",
                      200 + f, normals[f][0], normals[f][1], normals[f][2], 210 + f, 10 + l[0], 200 + f, 220 + f,
                      210 + f);
        t += buffer;
        std::string loop;
        if (polyLoops) {
            loop = num(300 + f) + "=POLY_LOOP('',(" + num(10 + l[0]) + "," + num(10 + l[1]) + "," + num(10 + l[2]) +
                   "));\n";
        } else {
            std::string uses;
            for (int k = 0; k < 3; ++k) {
                int const a = l[k], b = l[(k + 1) % 3];
                for (int e = 0; e < 6; ++e) {
                    bool const forward = edges[e][0] == a && edges[e][1] == b;
                    bool const backward = edges[e][0] == b && edges[e][1] == a;
                    if (!forward && !backward)
                        continue;
                    int const use = 400 + 10 * f + k;
                    t += num(use) + "=ORIENTED_EDGE('',*,*," + num(130 + e) + "," + (forward ? ".T." : ".F.") + ");\n";
                    uses += (k ? "," : "") + num(use);
                }
            }
            loop = num(300 + f) + "=EDGE_LOOP('',(" + uses + "));\n";
        }
        t += loop + num(310 + f) + "=FACE_OUTER_BOUND(''," + num(300 + f) + ",.T.);\n";
        int const plane = badFace == 501 + f ? 999 : 220 + f;
        t += num(501 + f) + "=" + (polyLoops ? "FACE_SURFACE" : "ADVANCED_FACE") + "('F" + std::to_string(f) +
             "',(" + num(310 + f) + ")," + num(plane) + ",.T.);\n";
    }
    t += "#600=" + std::string(shell) + "('',(#501,#502,#503,#504));\n";
    t += std::string("#700=") + (polyLoops ? "FACETED_BREP" : "MANIFOLD_SOLID_BREP") + "('solid',#600);\n";
    return t;
}

QxSpxBrep const* AsBrep(QxStdAutoPtr<QxSpxObject> const& o) { return dynamic_cast<QxSpxBrep const*>(o.get()); }

} // namespace

TEST(StepImportTopology, SolidsShareVerticesAndEdgesWithinTheirStore)
{
    for (bool poly : {false, true}) {
        SCOPED_TRACE(poly ? "poly loops" : "edge loops");
        Model m(StepFile(Tetrahedron(poly)));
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
    struct Case {
        unsigned int edge;
        bool sense;
    } const cases[] = {{131, true}, {400, true}, {800, false}, {801, true}};
    unsigned int shared = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.edge);
        unsigned int index = 0;
        bool sense = !c.sense;
        ASSERT_EQ(1000, m.processor->MakeEdge(c.edge, index, sense));
        EXPECT_EQ(c.sense, sense);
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
    ASSERT_EQ(1000, m.Make(700, made));
    QxSpxBrep const* brep = AsBrep(made);
    ASSERT_NE(nullptr, brep);
    EXPECT_TRUE(brep->IsOpenShell());
    EXPECT_EQ(3u, brep->GetOpenShells().size()) << "one shell per face made";
    EXPECT_NE(nullptr, FindAttribute<QxSpxExplodedProperty>(brep->GetFirstAttribute()));
    EXPECT_NE(nullptr, FindAttribute<QxSpxNameProperty>(brep->GetFirstAttribute()));
    EXPECT_TRUE(m.logger.Has("0:Creating trimmed surfaces from brep faces"));
    EXPECT_EQ(0, capture.Count(1005));
}

TEST(StepImportTopology, AnOpenShellFoundClosedBecomesASolid)
{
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
    text = text.substr(0, text.find("#600="));
    Model m(StepFile(text), false);
    RecordingImporter importer;
    ASSERT_EQ(1000, m.Import(importer));
    EXPECT_EQ((std::vector<std::string>{"Trimmed 501", "Trimmed 502", "Trimmed 503", "Trimmed 504"}), importer.calls);
}

TEST(StepImportTopology, ASolidInAShapeIsCountedAndPassed)
{
    Model m(StepFile(Tetrahedron(false) + "#950=ADVANCED_BREP_SHAPE_REPRESENTATION('',(#700),#951);\n"), false);
    RecordingImporter importer;
    ASSERT_EQ(1000, m.Import(importer));
    EXPECT_EQ((std::vector<unsigned int>{0, 0, 0, 0, 1, 4}), importer.counts);
    EXPECT_EQ(1u, importer.closedBreps);
    EXPECT_EQ(4u, importer.faces);
}
