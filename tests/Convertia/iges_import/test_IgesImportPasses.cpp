/*
 * Checks how the importer chooses entities and in which order it makes them, on small IGES models
 * built in memory. The selectors are tried first by themselves, entry by entry. The other tests
 * run ProcessAll and then compare the directory numbers of the created objects, the logged
 * messages by severity and, in places, the tracker's calls. They show when dependent entities are
 * made after all, and which errors end the processing and which are merely logged.
 */
#include "ImportTestSupport.h"
#include "Modelcore/support/GkTestSupport.h"

using namespace importtest;

namespace {

std::vector<V> Line(double x)
{
    // The start point followed by the end point, so each line is one unit long along x and starts
    // at x.
    return {x, 0.0, 0.0, x + 1.0, 0.0, 0.0};
}

std::vector<V> Point(double x)
{
    return {x, 2.0, 3.0};
}

std::vector<unsigned> Created(QxSpxIges const& x)
{
    std::vector<unsigned> des;
    // The entries come by directory number, not by time of creation: the test of the step order
    // makes 3 before 1 and still gets 1, 3, 9.
    for (QxSpxIges::CreatedEntry const* e = x.BeginCreatedObjects(); e != x.EndCreatedObjects(); ++e)
        des.push_back(e->first);
    return des;
}

} // namespace

TEST(IgesImportSelectors, EachStepTakesItsKindsOnly)
{
    struct {
        int type, form, use;
        char const* label;
        int blank;
        // One letter per selector that should take the entry; an empty string means that none of
        // them does.
        char const* selectedBy; // T trimmed, S surfaces, F fussy, N normal, C trimming curves, Y systems
    } const cases[] = {
        {143, 0, 0, "", 0, "T"},         {144, 0, 0, "", 0, "T"},         {108, 1, 0, "", 0, "T"},
        {108, 0, 0, "", 0, "Y"},         {108, -1, 0, "", 0, ""},         {114, 0, 0, "", 0, "S"},
        {128, 0, 0, "", 0, "S"},         {140, 0, 0, "", 0, "S"},         {190, 0, 0, "", 0, ""},
        {158, 0, 0, "", 0, ""},          {102, 0, 0, "", 0, "F"},         {130, 0, 0, "", 0, "F"},
        {102, 0, 5, "", 0, ""},          {110, 0, 0, "", 0, "N"},         {116, 0, 1, "", 0, "N"},
        {126, 0, 5, "", 0, ""},          {106, 12, 0, "", 0, "N"},        {141, 0, 0, "", 0, "C"},
        {142, 0, 5, "", 0, ""},          {124, 0, 0, "CSYS", 0, "Y"},     {124, 0, 0, "TRANSFOR", 0, ""},
        {124, 0, 0, "        ", 0, ""},  {124, 0, 0, "", 0, ""},          {124, 0, 2, "CSYS", 0, ""},
        {124, 0, 0, "CSYS", 1, ""},      {308, 0, 0, "", 0, ""},          {402, 7, 0, "", 0, ""},
        {212, 0, 0, "", 0, ""},
    };
    QxIgesSelectTrimmedSurfaces trimmed;
    QxIgesSelectSurfaces surfaces;
    QxIgesSelectFussyCurves fussy;
    QxIgesSelectNormalCurvesAndPoints normal;
    QxIgesSelectTrimmingCurves trimming;
    QxIgesSelectCoordinateSystems systems;
    for (auto const& c : cases) {
        // The subordinate switch stays 0, so type, form, use, label and blank status alone decide.
        QxIgesDirectoryEntry e = Entry(c.type, c.form, 0, c.use);
        e.entityLabel = QxStdString(c.label);
        QxFOIsOkay(e.entityLabel);
        e.blankStatus = c.blank;
        // Letters are added in the fixed order T, S, F, N, C, Y, so an entry taken by two
        // selectors would give two letters and fail the comparison.
        std::string got;
        if (trimmed.Select(1, &e))
            got += "T";
        if (surfaces.Select(1, &e))
            got += "S";
        if (fussy.Select(1, &e))
            got += "F";
        if (normal.Select(1, &e))
            got += "N";
        if (trimming.Select(1, &e))
            got += "C";
        if (systems.Select(1, &e))
            got += "Y";
        EXPECT_EQ(c.selectedBy, got) << c.type << " form " << c.form << " use " << c.use << " '" << c.label << "'";
    }
    QxIgesDirectoryEntry e = Entry(402, 9);
    EXPECT_TRUE(QxIgesSelectByTypeAndForm(402, 9).Select(1, &e));
    EXPECT_FALSE(QxIgesSelectByTypeAndForm(402, 1).Select(1, &e));
    EXPECT_TRUE(QxIgesSelectByType(402).Select(1, &e));
    EXPECT_FALSE(QxIgesSelectByType(408).Select(1, &e));
    for (int sw : {0, 1, 2, 3}) {
        e.subordinateEntitySwitch = sw;
        // Only 0 and 2 pass as independent; 1 and 3 both include physical dependence.
        EXPECT_EQ(sw == 0 || sw == 2, QxIgesSelectIndependentGeometry().Select(1, &e)) << sw;
    }
}

TEST(IgesImportPasses, OnlyDependentEntitiesAreMadeByTheLastPassEvenUnasked)
{
    Model m;
    m.Add(1, Entry(110, 0, 1), Line(0));
    m.Add(3, Entry(116, 0, 1), Point(5));
    QxSpxIges& x = m.Context();
    // False means that unused dependents are not asked for; they are made here because the model
    // has no independent entity to make.
    ASSERT_EQ(1000, x.ProcessAll(false));
    EXPECT_EQ((std::vector<unsigned>{1, 3}), Created(x));
    EXPECT_EQ((std::vector<std::string>{
                  "Created unused dependent entity 1 (type 110) because no independent entities were created",
                  "Created unused dependent entity 3 (type 116) because no independent entities were created",
                  "IGES/Spx processing done"}),
              m.logger.AtSeverity(0));
    EXPECT_FALSE(x.ShouldWeTreatTrimcurvesAsNormalCurves());
}

TEST(IgesImportPasses, AskedForUnusedDependentsTheLastPassAlsoRetriesFailures)
{
    Model m;
    m.Add(1, Entry(110), Line(0));
    m.Add(3, Entry(116, 0, 1), Point(5));
    // Text in place of the start point's y makes this line fail whenever it is tried.
    m.Add(5, Entry(110), {0.0, "bad", 0.0, 1.0, 0.0, 0.0});
    ReportCapture capture;
    {
        Model once;
        once.Add(1, Entry(110), Line(0));
        once.Add(3, Entry(116, 0, 1), Point(5));
        ASSERT_EQ(1000, once.Context().ProcessAll(false));
        // The independent line was made, so the fallback for a model without independent results
        // does not apply.
        EXPECT_EQ((std::vector<unsigned>{1}), Created(once.Context())) << "not asked: dependents stay unmade";
    }
    QxSpxIges& x = m.Context();
    ASSERT_EQ(1000, x.ProcessAll(true));
    EXPECT_EQ((std::vector<unsigned>{1, 3}), Created(x));
    EXPECT_EQ((std::vector<std::string>{"Created unused dependent entity 3 (type 116) as requested",
                                        "Created unused dependent entity 5 (type 110) as requested",
                                        "IGES/Spx processing done"}),
              m.logger.AtSeverity(0));
    int failures = 0;
    for (auto const& msg : m.logger.AtSeverity(5))
        failures += msg.find("Error creating entity 5 (type 110, form 0)") == 0;
    EXPECT_EQ(2, failures) << "tried in the first pass and again in the last";
}

TEST(IgesImportPasses, StepsRunInTheirOrderAndComponentsAreNotTakenAgain)
{
    Model m;
    m.Add(1, Entry(110, 0, 1), Line(0));       // normal curve step
    m.Add(3, Entry(102, 0, 1), {1, 5});        // fussy curve step, before it
    m.Add(5, Entry(110, 0, 1), Line(1));       // used by the composite
    m.Add(7, Entry(110, 0, 1, 5), Line(2));    // parameter space: never at the top
    m.Add(9, Entry(116, 0, 1), Point(1));
    QxSpxIges& x = m.Context();
    ASSERT_EQ(1000, x.ProcessAll(false));
    EXPECT_EQ((std::vector<unsigned>{1, 3, 9}), Created(x));
    std::vector<std::string> info = m.logger.AtSeverity(0);
    // Three creations and the closing message; 5 and 7 are not announced.
    ASSERT_EQ(4u, info.size());
    EXPECT_EQ(0u, info[0].find("Created unused dependent entity 3 (type 102)"));
    EXPECT_EQ(0u, info[1].find("Created unused dependent entity 1 (type 110)"));
    EXPECT_EQ(0u, info[2].find("Created unused dependent entity 9 (type 116)"));
    EXPECT_TRUE(x.EntityUsedAsComponent(5));
}

TEST(IgesImportPasses, GroupMembersThatAreDependentAreMadeInTheSecondPass)
{
    Model m;
    m.Add(1, Entry(110), Line(0));
    m.Add(3, Entry(116, 0, 1), Point(1));
    m.Add(5, Entry(116, 0, 1), Point(2));
    // A group with one member, point 3. Point 5 is just as dependent but belongs to no group, so
    // it stays unmade.
    m.Add(7, Entry(402, 7), {1, 3});
    QxSpxIges& x = m.Context();
    ASSERT_EQ(1000, x.ProcessAll(false));
    EXPECT_EQ((std::vector<unsigned>{1, 3}), Created(x));
    EXPECT_EQ((std::vector<std::string>{
                  "Created dependent entity 3 (type 116) -- unused dependent referenced from group",
                  "IGES/Spx processing done"}),
              m.logger.AtSeverity(0));
}

TEST(IgesImportPasses, CountdownCoversValidEntitiesAndTicksEveryProcessedEntry)
{
    Model m;
    m.Add(1, Entry(110), Line(0));
    m.Add(3, Entry(106, 20), {1, 0}); // processed, makes nothing
    // Too few values and one of the wrong kind, so creating this line fails.
    m.Add(5, Entry(110), {0.0, "bad"});
    m.Add(7, Entry(212), {0});
    CountingTracker tracker;
    // A context of its own instead of m.Context(), because the tracker is handed over at
    // construction.
    QxSpxIges x(m.file, m.stack(), &m.lists, m.logger, false, &tracker);
    ReportCapture capture;
    ASSERT_EQ(1000, x.ProcessAll(false));
    // One countdown is started, with the number of valid entities as its length, not the number of
    // ticks that will follow.
    EXPECT_EQ((std::vector<unsigned>{m.file.CountValidEntities()}), tracker.starts);
    // The ticks come from 1 and from 3, which makes no object but is processed without an error;
    // the note, 7, adds none.
    EXPECT_EQ(2u, tracker.ticks) << "the failing entry gives no tick";
    EXPECT_EQ(1u, tracker.ends);
    EXPECT_EQ((std::vector<unsigned>{1}), Created(x));
}

TEST(IgesImportPasses, AnAbortingTrackerOrLoggerStopsTheProcessing)
{
    {
        Model m;
        m.Add(1, Entry(110), Line(0));
        m.Add(3, Entry(110), Line(1));
        CountingTracker tracker;
        // The tracker aborts at its first tick, so the second line is not reached and no closing
        // message is logged.
        tracker.abortAtTick = 1;
        QxSpxIges x(m.file, m.stack(), &m.lists, m.logger, false, &tracker);
        ReportCapture capture;
        EXPECT_EQ(2319, x.ProcessAll(false));
        EXPECT_EQ(1u, tracker.ticks);
        EXPECT_EQ(0, m.logger.Count("IGES/Spx processing done"));
    }
    {
        Model m;
        m.Add(1, Entry(110, 0, 1), Line(0));
        m.Add(3, Entry(110, 0, 1), Line(1));
        // Refuses the announcement of entity 3 alone; entity 1 has been made by then and stays in
        // the created list.
        m.logger.refusePrefix = "Created unused dependent entity 3";
        ReportCapture capture;
        EXPECT_EQ(1077, m.Context().ProcessAll(false));
        EXPECT_EQ((std::vector<unsigned>{1}), Created(m.Context()));
        EXPECT_EQ(0, m.logger.Count("IGES/Spx processing done"));
    }
    {
        // An entity error that cannot be logged ends the processing; the
        // entity error itself would not.
        Model m;
        m.Add(1, Entry(110), {0.0, "bad"});
        m.Add(3, Entry(110), Line(1));
        // The blank at the end keeps the prefix to entity 1; without it 10 or 11 would match as
        // well.
        m.logger.refusePrefix = "Error creating entity 1 ";
        ReportCapture capture;
        EXPECT_EQ(1077, m.Context().ProcessAll(false));
        EXPECT_TRUE(Created(m.Context()).empty());
    }
}

TEST(IgesImportPasses, NamedTransformsBecomeCoordinateSystemsAndTrimmingCurvesCurves)
{
    Model m;
    m.AddTransform(1, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 2, 3}, 0, "CSYS");
    // Same kind of transform under another label; the selector for coordinate systems does not
    // take this one.
    m.AddTransform(3, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {4, 5, 6}, 0, "TRANSFOR");
    QxSpxIges& x = m.Context();
    ASSERT_EQ(1000, x.ProcessAll(false));
    ASSERT_EQ((std::vector<unsigned>{1}), Created(x)) << "the other is made by the last pass only when nothing was";
    EXPECT_EQ(2, x.BeginCreatedObjects()->second->GetMajorType());
}

// Writers leave the members of a subfigure definition independent: a member
// that an instance places is made through that instance only, not a second
// time at the definition's origin; the member of a definition that no
// instance places is still made on its own.
TEST(IgesImportPasses, PlacedSubfigureMembersAreMadeThroughTheirInstanceOnly)
{
    Model m;
    m.Add(1, Entry(110), Line(0));
    m.Add(3, Entry(110), Line(1));
    m.Add(5, Entry(308, 0, 2, 2), {0, "PLACED", 1, 1});
    m.Add(7, Entry(308, 0, 2, 2), {0, "LOOSE", 1, 3});
    m.Add(9, Entry(408), {5, 10.0, 0.0, 0.0, 1.0});
    m.Add(11, Entry(408), {5, 20.0, 0.0, 0.0, 1.0});
    QxSpxIges& x = m.Context();
    ASSERT_FALSE(x.EnsureSubfigureComponentsArePhysicallyDependent());
    ASSERT_EQ(1000, x.ProcessAll(false));
    EXPECT_EQ(1, m.Dir(1).subordinateEntitySwitch);
    EXPECT_EQ(0, m.Dir(3).subordinateEntitySwitch);
    EXPECT_EQ((std::vector<unsigned>{3, 9, 11}), Created(x));
}

TEST(IgesImportPasses, SubfigureWorkaroundMarksMembersBeforeThePasses)
{
    Model m;
    // The workaround depends on this system id, so it has to be set before the processing starts.
    m.file.GetGlobalSection().nativeSystemId = QxStdString("SolidWorks");
    QxFOIsOkay(m.file.GetGlobalSection().nativeSystemId);
    m.Add(1, Entry(110), Line(0));
    m.Add(3, Entry(110), Line(1));
    m.Add(5, Entry(308, 0, 0, 2), {0, "PART", 1, 1});
    QxSpxIges& x = m.Context();
    ASSERT_EQ(1000, x.ProcessAll(false));
    EXPECT_EQ(1, m.Dir(1).subordinateEntitySwitch);
    EXPECT_EQ((std::vector<unsigned>{3}), Created(x));
}
