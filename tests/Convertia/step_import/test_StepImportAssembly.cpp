// Products and assemblies: a part in metres placed twice in an assembly in
// millimetres shares one converted assembly and is scaled and placed.

#include "Modelcore/support/GkTestSupport.h"
#include "StepImportSupport.h"

using namespace stepimport;

namespace {

// Assembly #60 (shape #61 in mm, #900) holds part #70 (shape #71 in metres,
// #920) by the usages #80 and #81 at the placements #52 (10, 0, 0) and #53
// (0, 20, 0); the part's point #1 lies 2 mm from its origin.
std::string TwoPlacements()
{
    // The part's context #920 repeats #900 with the metre #921 as its length unit. Each usage
    // reaches its placement through a chain: #88 joins usage #80 (by #86) to relation #84, whose
    // transformation #82 carries the part's origin #54 onto #52. #89, #87, #85 and #83 do the same
    // for #81 and #53. All the placements share the axes #43 and #44, so parts are shifted but not
    // turned.
    return Contexts() +
           "#921=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT($,.METRE.));\n"
           "#920=(GEOMETRIC_REPRESENTATION_CONTEXT(3)GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT((#906))"
           "GLOBAL_UNIT_ASSIGNED_CONTEXT((#921,#905,#907))REPRESENTATION_CONTEXT('',''));\n"
           "#1=CARTESIAN_POINT('',(0.002,0.,0.));\n"
           "#40=CARTESIAN_POINT('',(0.,0.,0.));\n#41=CARTESIAN_POINT('',(10.,0.,0.));\n"
           "#42=CARTESIAN_POINT('',(0.,20.,0.));\n#43=DIRECTION('',(0.,0.,1.));\n#44=DIRECTION('',(1.,0.,0.));\n"
           "#51=AXIS2_PLACEMENT_3D('',#40,#43,#44);\n#52=AXIS2_PLACEMENT_3D('',#41,#43,#44);\n"
           "#53=AXIS2_PLACEMENT_3D('',#42,#43,#44);\n#54=AXIS2_PLACEMENT_3D('',#40,#43,#44);\n"
           "#2=APPLICATION_CONTEXT('');\n#3=PRODUCT_CONTEXT('',#2,'mechanical');\n"
           "#4=PRODUCT_DEFINITION_CONTEXT('',#2,'design');\n"
           "#55=PRODUCT('A','Assembly','',(#3));\n#56=PRODUCT_DEFINITION_FORMATION('','',#55);\n"
           "#60=PRODUCT_DEFINITION('','',#56,#4);\n#61=SHAPE_REPRESENTATION('',(#51,#52,#53),#900);\n"
           "#62=PRODUCT_DEFINITION_SHAPE('','',#60);\n#63=SHAPE_DEFINITION_REPRESENTATION(#62,#61);\n"
           "#65=PRODUCT('P','Pin','',(#3));\n#66=PRODUCT_DEFINITION_FORMATION('','',#65);\n"
           "#70=PRODUCT_DEFINITION('','',#66,#4);\n#71=SHAPE_REPRESENTATION('',(#54,#1),#920);\n"
           "#72=PRODUCT_DEFINITION_SHAPE('','',#70);\n#73=SHAPE_DEFINITION_REPRESENTATION(#72,#71);\n"
           "#80=NEXT_ASSEMBLY_USAGE_OCCURRENCE('1','NAUO_NAME1','left',#60,#70,$);\n"
           "#81=NEXT_ASSEMBLY_USAGE_OCCURRENCE('2','Next Assembly Relationship','',#60,#70,$);\n"
           "#82=ITEM_DEFINED_TRANSFORMATION('','',#54,#52);\n#83=ITEM_DEFINED_TRANSFORMATION('','',#54,#53);\n"
           "#84=(REPRESENTATION_RELATIONSHIP('','',#71,#61)REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION(#82)"
           "SHAPE_REPRESENTATION_RELATIONSHIP());\n"
           "#85=(REPRESENTATION_RELATIONSHIP('','',#71,#61)REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION(#83)"
           "SHAPE_REPRESENTATION_RELATIONSHIP());\n"
           "#86=PRODUCT_DEFINITION_SHAPE('','',#80);\n#87=PRODUCT_DEFINITION_SHAPE('','',#81);\n"
           "#88=CONTEXT_DEPENDENT_SHAPE_REPRESENTATION(#84,#86);\n"
           "#89=CONTEXT_DEPENDENT_SHAPE_REPRESENTATION(#85,#87);\n";
}

} // namespace

// Asks for the product definition #60 alone, without an importer, and inspects the object tree
// that the processor returns.
TEST(StepImportAssembly, APartPlacedTwiceSharesOneAssembly)
{
    Model m(StepFile(TwoPlacements()));
    ASSERT_EQ(1000, m.prepStatus);
    // Set up before the conversion, so that the count of 1005 at the end covers all of it.
    ReportCapture capture;
    QxStdAutoPtr<QxSpxObject> root;
    ASSERT_EQ(1000, m.Make(60, root));
    QxSpxAssemblyInstance const* assembly = dynamic_cast<QxSpxAssemblyInstance const*>(root.get());
    ASSERT_NE(nullptr, assembly);
    // Must stop the test on failure, since entries 1 and 2 are read by index next.
    ASSERT_EQ(3, assembly->End() - assembly->Begin()) << "its own shape and two components";
    // Components follow the order of their usages: entry 1 comes from #80 and entry 2 from #81, as
    // the names checked below confirm.
    QxSpxAssemblyInstance const* left = dynamic_cast<QxSpxAssemblyInstance const*>(assembly->Begin()[1]);
    QxSpxAssemblyInstance const* right = dynamic_cast<QxSpxAssemblyInstance const*>(assembly->Begin()[2]);
    ASSERT_NE(nullptr, left);
    ASSERT_NE(nullptr, right);
    // Compares addresses: two equal but separate conversions of #70 would fail here.
    EXPECT_EQ(left->GetAssembly(), right->GetAssembly()) << "the part is converted once";
    QxSpxNameProperty const* leftName = FindAttribute<QxSpxNameProperty>(left->GetFirstAttribute());
    QxSpxNameProperty const* rightName = FindAttribute<QxSpxNameProperty>(right->GetFirstAttribute());
    ASSERT_NE(nullptr, leftName);
    ASSERT_NE(nullptr, rightName);
    EXPECT_EQ("left", Text(leftName->GetName())) << "a NAUO_NAME placeholder gives way to the description";
    // Usage #81 has a stock name and no description. Product #65 has the id 'P' and the name
    // 'Pin', so the check also shows which of the two is taken.
    EXPECT_EQ("Pin", Text(rightName->GetName())) << "and an empty description to the product's name";
    QxSpxIdProperty const* id = FindAttribute<QxSpxIdProperty>(left->GetFirstAttribute());
    ASSERT_NE(nullptr, id);
    // The part's number comes first and the usage's in brackets, so two placements of #70 can be
    // told apart even though they share its assembly.
    EXPECT_EQ("70 (80)", Text(id->GetId()->GetName()));
    EXPECT_EQ(0, capture.Count(1005));
}

// Imports the same text through the full driver, so unit scale and placement must both have
// reached the coordinates by the time the importer sees them.
TEST(StepImportAssembly, ComponentsArriveScaledAndPlaced)
{
    Model m(StepFile(TwoPlacements()), false);
    RecordingImporter importer;
    ASSERT_EQ(1000, m.Import(importer));
    // Guards the two indexed reads below; one point record used by two components has to arrive
    // twice.
    ASSERT_EQ(2u, importer.points.size());
    // 0.002 m is 2 mm from the part's origin, carried to (10, 0, 0) and (0, 20, 0).
    ExpectPoint(importer.points[0], 12, 0, 0, 1e-9);
    // Traced for the second usage: 0.002 * 1000 = 2 along x, then shifted by (0, 20, 0) to (2, 20,
    // 0). Leaving out the scale would give 0.002 for x, and shifting before scaling would give
    // 20000 for y.
    ExpectPoint(importer.points[1], 2, 20, 0, 1e-9);
    // The points #40, #41 and #42 serve only the placements and are not counted.
    EXPECT_EQ((std::vector<unsigned int>{2, 0, 0, 0, 0, 0}), importer.counts) << "the point counted at each use";
    // Part and assembly contexts both name #906, whose value is in the millimetres of #901, so
    // 0.01 arrives unscaled and can be compared exactly.
    EXPECT_EQ(0.01, importer.tolerance);
}
