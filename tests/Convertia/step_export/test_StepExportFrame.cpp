// The writer's frame: header, numbering, product structure, units and
// context, and what an exhausted heap leaves behind.

#include "StepExportSupport.h"

#include "QxSpxObject.h"
#include "support/QxTestAllocation.h"

using namespace stepexport;

TEST(StepExportFrame, EmptyAndOnePointExportsMatchTheirFixtures)
{
    Export empty;
    EXPECT_EQ(Fixture("empty.stp"), empty.Finish());
    EXPECT_EQ(1000, empty.preludeStatus);
    EXPECT_EQ(1000, empty.postludeStatus);
    EXPECT_EQ(1000, empty.writeStatus);

    // One point: its geometric set, one context in centimetres, and the 88
    // instances of a product structure tied to the representation.
    Export one;
    QxSpxPoint p(1, 2, 3);
    ASSERT_EQ(1000, one.creator.WritePoint(&p));
    EXPECT_EQ(Fixture("one_point.stp"), one.Finish());
}

TEST(StepExportFrame, HeaderSettersReplaceThePreludesDefaults)
{
    Export out(0.01, "first.stp");
    EXPECT_EQ(1000, out.creator.SetAuthor("Ann"));
    EXPECT_EQ(1000, out.creator.SetOrganization("Works"));
    EXPECT_EQ(1000, out.creator.SetFileName("second.stp"));
    EXPECT_EQ(1000, out.creator.WriteCoordinateSystem(nullptr));
    std::string text = out.Finish();
    EXPECT_NE(std::string::npos,
              text.find("FILE_NAME ('second.stp', '2023-11-14T22:13:20', ('Ann'), ('Works'), 'Quorvex STEP v1.4.0', "
                        "'Quorvex Translators', '');"))
        << text;
    EXPECT_NE(std::string::npos, text.find("DATA;\nENDSEC;")) << "a coordinate system writes nothing";
}

TEST(StepExportFrame, NamesTakeTheLastNamePropertyOfTheChain)
{
    Export out;
    QxSpxPoint named(0, 0, 0), plain(1, 1, 1);
    named.AddAttribute(NewName("first"));
    named.AddAttribute(new QxSpxColor(1, 2, 3));
    named.AddAttribute(NewName("second"));
    ASSERT_EQ(1000, out.creator.WritePoint(&named));
    ASSERT_EQ(1000, out.creator.WritePoint(&plain));
    std::string text = out.Finish();
    EXPECT_EQ("#10 = CARTESIAN_POINT ('second', (0., 0., 0.))", Line(text, 10));
    EXPECT_EQ("#20 = CARTESIAN_POINT ('', (1., 1., 1.))", Line(text, 20));
    EXPECT_EQ("#30 = GEOMETRIC_SET ('', (#10, #20))", Line(text, 30)) << "points share one set, in write order";
}

// Length units by value: the lines of the context's length unit in a one-point
// export, whose set is #20 so that the unit starts at #30.
TEST(StepExportFrame, LengthUnitsAreSiOrConvertedThroughTheMetre)
{
    struct Case {
        int units;
        std::vector<std::string> lines;
    } const cases[] = {
        {0,
         {"#30 = (\n   LENGTH_UNIT ()\n   NAMED_UNIT (*)\n   SI_UNIT ($, .METRE.)\n)",
          "#40 = LENGTH_MEASURE_WITH_UNIT (LENGTH_MEASURE(0.0254), #30)",
          "#50 = DIMENSIONAL_EXPONENTS (1., 0., 0., 0., 0., 0., 0.)",
          "#60 = (\n   CONVERSION_BASED_UNIT ('INCH', #40)\n   LENGTH_UNIT ()\n   NAMED_UNIT (#50)\n)",
          "#90 = UNCERTAINTY_MEASURE_WITH_UNIT (LENGTH_MEASURE(0.001), #60, 'DISTANCE_ACCURACY_VALUE', '')"}},
        {2, {"#40 = LENGTH_MEASURE_WITH_UNIT (LENGTH_MEASURE(0.3048), #30)",
             "#60 = (\n   CONVERSION_BASED_UNIT ('FOOT', #40)\n   LENGTH_UNIT ()\n   NAMED_UNIT (#50)\n)"}},
        {3, {"#40 = LENGTH_MEASURE_WITH_UNIT (LENGTH_MEASURE(1609.344), #30)",
             "#60 = (\n   CONVERSION_BASED_UNIT ('MILE', #40)\n   LENGTH_UNIT ()\n   NAMED_UNIT (#50)\n)"}},
        {4, {"#30 = (\n   LENGTH_UNIT ()\n   NAMED_UNIT (*)\n   SI_UNIT ($, .METRE.)\n)",
             "#60 = UNCERTAINTY_MEASURE_WITH_UNIT (LENGTH_MEASURE(0.001), #30, 'DISTANCE_ACCURACY_VALUE', '')"}},
        {1, {"#30 = (\n   LENGTH_UNIT ()\n   NAMED_UNIT (*)\n   SI_UNIT (.MILLI., .METRE.)\n)"}},
        {7, {"#30 = (\n   LENGTH_UNIT ()\n   NAMED_UNIT (*)\n   SI_UNIT (.MICRO., .METRE.)\n)"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.units);
        Export out(0.001);
        ASSERT_EQ(1000, out.creator.SetUnits(static_cast<QxUnits>(c.units)));
        QxSpxPoint p(0, 0, 0);
        ASSERT_EQ(1000, out.creator.WritePoint(&p));
        std::string text = out.Finish();
        for (std::string const& line : c.lines)
            EXPECT_EQ(line, Line(text, static_cast<unsigned>(std::stoul(line.substr(1)))));
    }
}

TEST(StepExportFrame, UnitsOutsideTheTenLengthUnitsAreRefusedAndTheUnitKept)
{
    Export out;
    ASSERT_EQ(1000, out.creator.SetUnits(static_cast<QxUnits>(5)));
    for (int bad : {10, -1, 11}) {
        EXPECT_EQ(1001, out.creator.SetUnits(static_cast<QxUnits>(bad))) << bad;
        EXPECT_EQ(5, static_cast<int>(out.creator.GetUnits()));
    }
    QxSpxPoint p(0, 0, 0);
    ASSERT_EQ(1000, out.creator.WritePoint(&p));
    EXPECT_NE(std::string::npos, out.Finish().find("SI_UNIT (.KILO., .METRE.)"));
}

TEST(StepExportFrame, ExhaustedHeapGivesTheMemoryCodeAndLeavesNothingOwnedTwice)
{
    // Every allocation of a one-point export refused in turn: each step answers
    // 1000 or 1002, and whatever was made is freed once (checked by the
    // sanitizers at the end of each round).
    int rounds = 0;
    for (long skip = 0;; ++skip) {
        long refused = 0;
        long statuses[4] = {0, 0, 0, 0};
        {
            AllocationFailures failures(1, skip);
            Export out;
            QxSpxPoint p(1, 2, 3);
            statuses[0] = out.preludeStatus;
            statuses[1] = out.creator.WritePoint(&p);
            out.Finish();
            statuses[2] = out.postludeStatus;
            statuses[3] = out.writeStatus;
            refused = AllocationFailures::Refused();
        }
        // A model whose close failed is not complete, and its own write may refuse it.
        int const checked = statuses[2] == 1000 ? 4 : 3;
        for (int i = 0; i < checked; ++i)
            EXPECT_TRUE(statuses[i] == 1000 || statuses[i] == 1002) << "skip " << skip << ", step " << i << ": "
                                                                    << statuses[i];
        ++rounds;
        if (refused == 0)
            break;
        ASSERT_LT(skip, 20000) << "the export never got through";
    }
    EXPECT_GT(rounds, 50);
}
