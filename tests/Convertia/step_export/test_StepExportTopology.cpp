// B-reps: counts of the written topology, shared vertices and edges, poly
// loops, and colours of the solid and its faces.

#include "StepExportSupport.h"

#include "QxSpxObject.h"

using namespace stepexport;

TEST(StepExportTopology, BoxGivesTheTopologyCountsOfOneSolid)
{
    // The store is declared before the B-rep and is therefore destroyed after it. The other tests
    // keep the same order.
    QxSpxSolidComponents store;
    std::unique_ptr<QxSpxBrep> box(NewCubeBrep(store, 0));
    Export out;
    ASSERT_EQ(1000, out.creator.WriteBrep(box.get()));
    std::string text = out.Finish();
    // Each of the 12 edges is used by two faces, which gives 24 oriented edges, four for each of
    // the six loops. Every edge curve has its own B-spline. A B-rep goes into its own
    // representation and not into a geometric set, so that count is 0.
    struct Expected {
        char const* keyword;
        int count;
    } const expected[] = {
        {"VERTEX_POINT", 8},         {"EDGE_CURVE", 12},
        {"ORIENTED_EDGE", 24},       {"EDGE_LOOP", 6},
        {"FACE_OUTER_BOUND", 6},     {"FACE_BOUND", 0},
        {"ADVANCED_FACE", 6},        {"PLANE", 6},
        {"CLOSED_SHELL", 1},         {"MANIFOLD_SOLID_BREP", 1},
        {"ADVANCED_BREP_SHAPE_REPRESENTATION", 1}, {"PRODUCT_DEFINITION_SHAPE", 1},
        {"SHAPE_DEFINITION_REPRESENTATION", 1},    {"STYLED_ITEM", 0},
        {"GEOMETRIC_SET", 0},        {"B_SPLINE_CURVE_WITH_KNOTS", 12},
    };
    // Keywords are counted whole: a CLOSED_SHELL inside ORIENTED_CLOSED_SHELL, for instance, does
    // not count.
    for (Expected const& e : expected)
        EXPECT_EQ(e.count, Count(text, e.keyword)) << e.keyword;
    // Oriented edges leave their ends to the edge curve.
    EXPECT_NE(std::string::npos, text.find("ORIENTED_EDGE ('', *, *, #")) << text;
}

TEST(StepExportTopology, BrepsOfOneStoreShareVerticesAndEdges)
{
    QxSpxSolidComponents store, other;
    std::unique_ptr<QxSpxBrep> first(NewCubeBrep(store, 0));
    std::unique_ptr<QxSpxBrep> again(new QxSpxBrep(store));
    {
        QxSpxBrep* copy = nullptr;
        // The copy stays on the store of the original, and that is what lets the writer recognise
        // its vertices and edges.
        ASSERT_EQ(1000, first->MakeCopy(copy));
        again.reset(copy);
    }
    std::unique_ptr<QxSpxBrep> elsewhere(NewCubeBrep(other, 5));
    Export out;
    ASSERT_EQ(1000, out.creator.WriteBrep(first.get()));
    ASSERT_EQ(1000, out.creator.WriteBrep(again.get()));
    std::string text = out.Finish();
    EXPECT_EQ(8, Count(text, "VERTEX_POINT")) << "the second B-rep reuses the first one's";
    EXPECT_EQ(12, Count(text, "EDGE_CURVE"));
    EXPECT_EQ(12, Count(text, "ADVANCED_FACE")) << "faces are never shared";

    // The writer remembers vertices and edges for one store at a time. The B-rep from the other
    // store drops what was remembered, so the third writes its eight vertices again: 8 + 8 + 8 =
    // 24. B-reps of one store have to be written in succession to share.
    Export mixed;
    ASSERT_EQ(1000, mixed.creator.WriteBrep(first.get()));
    ASSERT_EQ(1000, mixed.creator.WriteBrep(elsewhere.get()));
    ASSERT_EQ(1000, mixed.creator.WriteBrep(again.get()));
    EXPECT_EQ(24, Count(mixed.Finish(), "VERTEX_POINT")) << "another store in between empties the maps";
}

TEST(StepExportTopology, PolyBrepWritesPolyLoopsOfTheUsesStartVertices)
{
    QxSpxSolidComponents store;
    std::unique_ptr<QxSpxBrep> box(NewCubeBrep(store, 0));
    Export out;
    ASSERT_EQ(1000, out.creator.WritePolyBrep(box.get()));
    std::string text = out.Finish();
    // A poly loop refers directly to points, so the file has neither vertices nor edge loops.
    EXPECT_EQ(6, Count(text, "POLY_LOOP"));
    EXPECT_EQ(0, Count(text, "EDGE_LOOP"));
    EXPECT_EQ(0, Count(text, "VERTEX_POINT"));
    // The bottom face runs 0, 2, 3, 1 (corners (0,0,0), (0,1,0), (1,1,0), (1,0,0)).
    EXPECT_EQ("#10 = CARTESIAN_POINT ('', (0., 0., 0.))", Line(text, 10));
    EXPECT_EQ("#20 = CARTESIAN_POINT ('', (0., 1., 0.))", Line(text, 20));
    EXPECT_EQ("#30 = CARTESIAN_POINT ('', (1., 1., 0.))", Line(text, 30));
    EXPECT_EQ("#40 = CARTESIAN_POINT ('', (1., 0., 0.))", Line(text, 40));
    // The loop closes by itself, so the first point is not repeated at the end.
    EXPECT_EQ("#50 = POLY_LOOP ('', (#10, #20, #30, #40))", Line(text, 50));
}

TEST(StepExportTopology, ColoursBecomeStyledItemsOfTheSolidAndItsFaces)
{
    QxSpxSolidComponents store;
    std::unique_ptr<QxSpxBrep> box(NewCubeBrep(store, 0));
    // Colour the top face (index 1) red.
    const_cast<QxSpxSolidFace*>(store.GetFace(1))->p_attributes.reset(new QxSpxColor(100, 0, 0));

    Export plain;
    ASSERT_EQ(1000, plain.creator.WriteBrep(box.get()));
    std::string text = plain.Finish();
    // The solid has no colour yet, so there is no style to override and the face gets an ordinary
    // styled item.
    EXPECT_EQ(1, Count(text, "STYLED_ITEM"));
    EXPECT_EQ(0, Count(text, "OVER_RIDING_STYLED_ITEM"));
    EXPECT_EQ(1, Count(text, "COLOUR_RGB"));
    EXPECT_NE(std::string::npos, text.find("COLOUR_RGB ('', 1., 0., 0.)"));

    // The same box now gets a colour of its own, and the face stays red. In the second export the
    // solid's style is the ordinary one and the face's becomes the overriding one.
    box->AddAttribute(new QxSpxColor(0, 0, 100));
    box->AddAttribute(NewName("block"));
    Export coloured;
    ASSERT_EQ(1000, coloured.creator.WriteBrep(box.get()));
    text = coloured.Finish();
    std::size_t solid = text.find("MANIFOLD_SOLID_BREP ('block', #");
    ASSERT_NE(std::string::npos, solid) << text;
    // Searching backwards from the keyword finds the '#' that opens the same instance, and the
    // conversion stops at the first character that is not a digit.
    unsigned const solidNumber = static_cast<unsigned>(std::stoul(text.substr(text.rfind('#', solid) + 1)));
    // The leading "= " keeps the search from stopping inside OVER_RIDING_STYLED_ITEM.
    std::size_t styled = text.find("= STYLED_ITEM ('', (#");
    ASSERT_NE(std::string::npos, styled);
    EXPECT_NE(std::string::npos, text.find("), #" + std::to_string(solidNumber) + ");", styled))
        << "the solid's style names the solid";
    unsigned const styleNumber = static_cast<unsigned>(std::stoul(text.substr(text.rfind('#', styled) + 1)));
    std::size_t over = text.find("= OVER_RIDING_STYLED_ITEM ('', (#");
    ASSERT_NE(std::string::npos, over);
    // The last argument of an overriding item is the styled item it overrides, so it has to be the
    // number of the solid's style found above.
    EXPECT_NE(std::string::npos, text.find(", #" + std::to_string(styleNumber) + ");", over))
        << "the face's style overrides the solid's";
    EXPECT_EQ(2, Count(text, "COLOUR_RGB"));
    EXPECT_EQ(1, Count(text, "STYLED_ITEM"));
    EXPECT_EQ(1, Count(text, "OVER_RIDING_STYLED_ITEM"));
}

TEST(StepExportTopology, OuterShellNotFirstIsRefusedWithoutARepresentation)
{
    QxSpxSolidComponents store;
    topology_support::AddCube(store, 0);
    std::unique_ptr<QxSpxShell> shell = NewCubeShell(store, 0);
    QxStdVector<QxStdPair<QxSpxShell*, bool> > shells; // the B-rep takes copies
    shells.push_back(QxStdPair<QxSpxShell*, bool>(shell.get(), true));
    // The list is asked for its status after it has been filled, before the B-rep reads it.
    ASSERT_EQ(1000, QxFOIsOkay(shells));
    QxSpxBrep brep(store);
    ASSERT_EQ(1000, brep.Create(shells, false));
    Export out;
    EXPECT_EQ(1001, out.creator.WriteBrep(&brep));
    // The refusal must come before the first instance is written; otherwise a representation
    // without a solid would remain in the file.
    EXPECT_EQ(Fixture("empty.stp"), out.Finish());
}

TEST(StepExportTopology, VoidShellIsAReversedOrientedClosedShell)
{
    QxSpxSolidComponents store;
    topology_support::AddCube(store, 0);
    topology_support::AddCube(store, 3);
    // Each cube adds six faces to the store, so the first has faces 0 to 5 and the second starts
    // at face 6.
    std::unique_ptr<QxSpxShell> outer = NewCubeShell(store, 0), inner = NewCubeShell(store, 6);
    QxStdVector<QxStdPair<QxSpxShell*, bool> > voids; // the B-rep takes copies
    voids.push_back(QxStdPair<QxSpxShell*, bool>(inner.get(), true));
    ASSERT_EQ(1000, QxFOIsOkay(voids));
    QxSpxBrep brep(store);
    ASSERT_EQ(1000, brep.Create(outer.get(), true, voids));
    Export out;
    ASSERT_EQ(1000, out.creator.WriteBrep(&brep));
    std::string text = out.Finish();
    EXPECT_EQ(1, Count(text, "BREP_WITH_VOIDS"));
    EXPECT_EQ(0, Count(text, "MANIFOLD_SOLID_BREP"));
    // One closed shell is the outer one and the other belongs to the void. The oriented shell only
    // refers to the latter and reverses it.
    EXPECT_EQ(2, Count(text, "CLOSED_SHELL"));
    EXPECT_EQ(1, Count(text, "ORIENTED_CLOSED_SHELL"));
    // The void's faces are written against their use: every bound and sense .F..
    std::size_t const oriented = text.find("= ORIENTED_CLOSED_SHELL ('', (), #");
    ASSERT_NE(std::string::npos, oriented) << text;
    EXPECT_NE(std::string::npos, text.find(", .F.);", oriented));
    // 34 is the length of the search text above, up to and including its '#', so the conversion
    // starts at the first digit of the shell's number.
    unsigned const voidShell = static_cast<unsigned>(std::stoul(text.substr(oriented + 34)));
    std::string const shellLine = Line(text, voidShell);
    // From here the test follows the references down: from the void's shell to its first face, and
    // from that face to its first bound. Each time the number after "(#" is the first entry of the
    // list.
    unsigned const firstFace = static_cast<unsigned>(std::stoul(shellLine.substr(shellLine.find("(#") + 2)));
    std::string const faceLine = Line(text, firstFace);
    EXPECT_EQ(".F.)", faceLine.substr(faceLine.size() - 4)) << faceLine;
    unsigned const bound = static_cast<unsigned>(std::stoul(faceLine.substr(faceLine.find("(#") + 2)));
    EXPECT_EQ(".F.)", Line(text, bound).substr(Line(text, bound).size() - 4)) << Line(text, bound);
    // Both cubes lie in one store but have no vertex in common, so all 16 are written.
    EXPECT_EQ(16, Count(text, "VERTEX_POINT"));
}

TEST(StepExportTopology, OpenShellsBecomeOneShellBasedSurfaceModel)
{
    QxSpxSolidComponents store;
    topology_support::AddCube(store, 0);
    std::vector<std::unique_ptr<QxSpxShell> > owned;
    QxStdVector<QxSpxShell*> shells; // the B-rep takes copies
    // Two shells of one face each, so that the model has more than one shell to list.
    for (unsigned int f : {0u, 1u}) {
        owned.emplace_back(new QxSpxShell(store));
        ASSERT_EQ(1000, owned.back()->SetFaces(topology_support::Uses({{f, true}})));
        // The list holds plain pointers, and the vector of owners keeps the shells alive until the
        // B-rep has copied them.
        shells.push_back(owned.back().get());
    }
    ASSERT_EQ(1000, QxFOIsOkay(shells));
    QxSpxBrep brep(store);
    ASSERT_EQ(1000, brep.CreateOpenShell(shells, true));
    ASSERT_TRUE(brep.IsOpenShell());
    brep.AddAttribute(NewName("sheets"));
    Export out;
    ASSERT_EQ(1000, out.creator.WriteBrep(&brep));
    std::string text = out.Finish();
    // Open shells need another kind of representation than solids, and the two shells share one of
    // it.
    EXPECT_EQ(1, Count(text, "MANIFOLD_SURFACE_SHAPE_REPRESENTATION"));
    EXPECT_EQ(2, Count(text, "OPEN_SHELL"));
    EXPECT_EQ(0, Count(text, "CLOSED_SHELL"));
    std::size_t const model = text.find("= SHELL_BASED_SURFACE_MODEL ('sheets', (#");
    ASSERT_NE(std::string::npos, model) << text;
    EXPECT_EQ(std::string::npos, text.find("MANIFOLD_SOLID_BREP"));
}
