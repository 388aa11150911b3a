/*
 * Builds small IGES models in memory and checks how the import context answers for them:
 * workarounds picked from the global section, entity classification, dependency marks, transform
 * chains, error reports and stored attributes. Each test adds directory entries and parameter data
 * under odd DE numbers, asks the model for its context, then compares the answers, the directory
 * entries changed in place, or the messages kept by the logger. Results are status numbers: 1000
 * is the success answer, and the failure tests expect a specific other number. The global section
 * has to be filled before the context is requested, because the workaround answers depend on it.
 */
#include "ImportTestSupport.h"
#include "Modelcore/support/GkTestSupport.h"

using namespace importtest;

namespace {

// One writer and the full set of answers expected for it. A null warning means that the logger
// must stay empty, not that the message goes unchecked.
struct WorkaroundCase {
    char const* system;  // G5
    char const* version; // G6
    bool subfigure, components, proe, ignore128, bsplines, radians, ignore126, surfaceOnly;
    char const* warning;
};

} // namespace

TEST(IgesImportContext, WorkaroundsFollowTheWritersNamedInTheGlobalSection)
{
    // The near misses pin down the matching: a leading blank before SolidWorks is accepted, but
    // SOLIDWORKS and autocad in another case are not. Both DATAKIT rows match, so text after
    // "Converte" makes no difference. The last flag is true even for unrecognised writers; in
    // these rows it turns false for the AutoCAD, Quorvex and CADlook versions.
    WorkaroundCase const cases[] = {
        {"SolidWorks 2020", "", true, false, false, false, false, false, false, true, nullptr},
        {" SolidWorks 2020", "", true, false, false, false, false, false, false, true, nullptr},
        {"SOLIDWORKS 2020", "", false, false, false, false, false, false, false, true, nullptr},
        {"SolidDesigner", "", true, false, false, false, false, false, false, true, nullptr},
        {"DarkStar 4", "", true, true, false, false, false, false, false, true, nullptr},
        {"METROLOGIC GROUP", "", true, true, false, false, false, false, false, true, nullptr},
        {"Pro/ENGINEER Wildfire", "", false, false, true, false, false, false, false, true, nullptr},
        {"Dr.PICZA", "", false, false, false, true, false, false, false, true, nullptr},
        {"DATAKIT Converte", "", false, false, false, false, true, false, false, true, nullptr},
        {"DATAKIT Converter V8", "", false, false, false, false, true, false, false, true, nullptr},
        {"Other", "AutoCAD 2004", false, false, false, false, false, true, false, false,
         "AutoCAD file detected, now expecting radians in type 194 cones"},
        {"Other", "HT IGES 3", false, false, false, false, false, false, true, true,
         "HT IGES file detected, ignoring 126 curve trimming information"},
        {"Other", "Quorvex", false, false, false, false, false, false, false, false, nullptr},
        {"Other", "CADlook 2", false, false, false, false, false, false, false, false, nullptr},
        {"Other", "autocad", false, false, false, false, false, false, false, true, nullptr},
    };
    for (WorkaroundCase const& c : cases) {
        SCOPED_TRACE(std::string(c.system) + " / " + c.version);
        Model m;
        m.file.GetGlobalSection().nativeSystemId = QxStdString(c.system);
        m.file.GetGlobalSection().preprocessorVersion = QxStdString(c.version);
        QxFOIsOkay(m.file.GetGlobalSection().nativeSystemId);
        QxFOIsOkay(m.file.GetGlobalSection().preprocessorVersion);
        QxSpxIges& x = m.Context();
        EXPECT_EQ(c.subfigure, x.EnsureSubfigureComponentsArePhysicallyDependent());
        EXPECT_EQ(c.components, x.EnsureComponentsArePhysicallyDependent());
        EXPECT_EQ(c.proe, x.ShouldWeUseProEFaceOrientations());
        EXPECT_EQ(c.ignore128, x.ShouldIgnore128TrimmingInfo());
        EXPECT_EQ(c.bsplines, x.ShouldWeTreatAllBSplinesAsNurbs());
        EXPECT_EQ(c.radians, x.IsConeSemiAngleInRadians());
        EXPECT_EQ(c.ignore126, x.ShouldIgnore126TrimmingInfo());
        EXPECT_EQ(c.surfaceOnly, x.IsFaceOrientationSurfaceOnly());
        // These two answers are the same for every writer in the table, so they have no column.
        EXPECT_TRUE(x.ShouldUseSpxAssembly());
        EXPECT_FALSE(x.ShouldWeTreatTrimcurvesAsNormalCurves());
        if (c.warning) {
            ASSERT_EQ(1u, m.logger.messages.size());
            EXPECT_EQ(4, m.logger.messages[0].first);
            EXPECT_EQ(c.warning, m.logger.messages[0].second);
        } else {
            EXPECT_TRUE(m.logger.messages.empty());
        }
    }
}

TEST(IgesImportContext, ClassificationReadsSwitchAndUseFlag)
{
    // The last two arguments of Entry are the subordinate switch and the use flag. DEs 1 to 7 step
    // through the switch values 0 to 3, while 9, 11 and 13 keep switch 0 and vary the use flag or
    // the type.
    Model m;
    m.Add(1, Entry(110, 0, 0, 0), {});
    m.Add(3, Entry(110, 0, 1, 0), {});
    m.Add(5, Entry(110, 0, 2, 1), {});
    m.Add(7, Entry(110, 0, 3, 0), {});
    m.Add(9, Entry(110, 0, 0, 2), {});
    m.Add(11, Entry(184, 0, 0, 2), {});
    m.Add(13, Entry(110, 0, 0, 5), {});
    QxSpxIges& x = m.Context(true);
    // Switches 1 and 3 make an entity dependent; 0 and 2 leave it independent. DE 9 and DE 11
    // share use flag 2, yet the 184 does not count as a definition. DE 99 has no directory entry
    // and is expected to answer like independent geometry.
    struct {
        unsigned de;
        bool independent, geometry, definition, store;
    } const expected[] = {
        {1, true, true, false, true},    {3, false, false, false, false}, {5, true, true, false, true},
        {7, false, false, false, false}, {9, true, false, true, false},    {11, true, false, false, false},
        {13, true, false, false, false}, {99, true, true, false, true},
    };
    for (auto const& e : expected) {
        SCOPED_TRACE(e.de);
        EXPECT_EQ(e.independent, x.IndependentEntity(e.de));
        EXPECT_EQ(e.geometry, x.IndependentGeometryEntity(e.de));
        EXPECT_EQ(e.definition, x.DefinitionEntity(e.de));
        EXPECT_EQ(e.store, x.StoreTransformRatherThanApplying(e.de));
    }
    // The same kind of entity as DE 1 above, but with the context made with false: storing the
    // transform needs that setting as well as a suitable entity.
    Model plain;
    plain.Add(1, Entry(110), {});
    EXPECT_FALSE(plain.Context(false).StoreTransformRatherThanApplying(1));
}

TEST(IgesImportContext, MarksChangeTheSubordinateSwitchInPlace)
{
    Model m;
    m.Add(1, Entry(514, 1, 2), {});
    m.Add(3, Entry(510, 1, 0), {});
    m.Add(5, Entry(110), {});
    m.Add(7, Entry(100, 0, 2), {});
    // The member count is 4, followed by the pointers 5, 7, 0 and 77. The null pointer and the DE
    // without an entry must be passed over without failing the call.
    m.Add(9, 308, 0, {0, "SUB", 4, 5, 7, 0, 77});
    m.AddDirectoryOnly(11, Entry(308));
    QxSpxIges& x = m.Context();

    // Marking adds to the switch instead of replacing it: the shell's 2 becomes 3. The 510 at DE 3
    // keeps 0, and DE 99, which has no entry, must simply be tolerated.
    x.MarkShellDependent(1);
    EXPECT_EQ(3, m.Dir(1).subordinateEntitySwitch);
    x.MarkShellDependent(3);
    EXPECT_EQ(0, m.Dir(3).subordinateEntitySwitch);
    x.MarkShellDependent(99);

    EXPECT_EQ(1000, x.MarkSubfigureComponentsDependent(9));
    EXPECT_EQ(1, m.Dir(5).subordinateEntitySwitch);
    EXPECT_EQ(3, m.Dir(7).subordinateEntitySwitch);
    ReportCapture capture;
    EXPECT_EQ(1001, x.MarkSubfigureComponentsDependent(11));

    // DE 5 was marked dependent above and still is not a component, so the two marks are kept
    // apart. Marking it twice is allowed and succeeds both times.
    EXPECT_FALSE(x.EntityUsedAsComponent(5));
    EXPECT_EQ(1000, x.MarkEntityUsedAsComponent(5));
    EXPECT_EQ(1000, x.MarkEntityUsedAsComponent(5));
    EXPECT_TRUE(x.EntityUsedAsComponent(5));
    EXPECT_FALSE(x.EntityUsedAsComponent(7));
}

TEST(IgesImportContext, SubfigureMarksStopAtTheValuesPresent)
{
    // A member count far beyond the data must neither hang nor mark anything
    // further.
    Model m;
    m.Add(1, Entry(110), {});
    m.Add(3, 308, 0, {0, "SUB", 2000000000, 1});
    EXPECT_EQ(1000, m.Context().MarkSubfigureComponentsDependent(3));
    EXPECT_EQ(1, m.Dir(1).subordinateEntitySwitch);
}

TEST(IgesImportContext, ShellPointersAreLoweredOnlyForTheNamedWriterAndOnlyFromThree)
{
    Model m;
    m.file.GetGlobalSection().nativeSystemId = QxStdString("Pro/ENGINEER");
    QxFOIsOkay(m.file.GetGlobalSection().nativeSystemId);
    m.Add(35, Entry(514), {});
    m.Add(37, Entry(510), {});
    QxSpxIges& x = m.Context();
    struct {
        // A pointer drops by 2, one directory entry, unless it already leads to a 514, which is
        // why 35 stays. 41 and 3 have no entry and are lowered too. Values below 3 stay as they
        // are, since subtracting 2 would give 0 or wrap around.
        unsigned in, out;
    } const cases[] = {{37, 35}, {35, 35}, {41, 39}, {3, 1}, {2, 2}, {1, 1}, {0, 0}};
    for (auto const& c : cases) {
        unsigned de = c.in;
        x.AdjustShellDEIfNeeded(de);
        EXPECT_EQ(c.out, de) << c.in;
    }

    Model other;
    other.Add(37, Entry(510), {});
    unsigned de = 37;
    other.Context().AdjustShellDEIfNeeded(de);
    EXPECT_EQ(37u, de);
}

namespace {

// Compares against 16 expected values given row by row, with the translation in the fourth column.
// The ASSERT checks leave just this helper, so a calling test carries on after a failure here.
void ExpectMatrix(rmatrix const* m, std::vector<double> const& rows)
{
    ASSERT_NE(nullptr, m);
    ASSERT_GE(m->last_row, 3);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_DOUBLE_EQ(rows[4 * i + j], m->rows[i][j]) << i << "," << j;
}

} // namespace

TEST(IgesImportContext, TransformChainsComposeParentAfterChild)
{
    Model m;
    // Parent: a quarter turn about z and a shift by (1, 2, 3).
    m.AddTransform(1, {0, -1, 0, 1, 0, 0, 0, 0, 1}, {1, 2, 3});
    // Child: a shift by (10, 0, 0) under the parent.
    m.AddTransform(3, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {10, 0, 0}, 1);
    QxSpxIges& x = m.Context();
    QxSpxStack work;
    rmatrix* single = nullptr;
    ASSERT_EQ(1000, x.GetTransform(work(), 1, single));
    ExpectMatrix(single, {0, -1, 0, 1, 1, 0, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1});
    rmatrix* chained = nullptr;
    ASSERT_EQ(1000, x.GetTransform(work(), 3, chained));
    // The child's shift (10, 0, 0) is turned by the parent to (0, 10, 0) and then moved by (1, 2,
    // 3), giving (1, 12, 3). Composing in the other order would give (11, 2, 3).
    ExpectMatrix(chained, {0, -1, 0, 1, 1, 0, 0, 12, 0, 0, 1, 3, 0, 0, 0, 1});
}

TEST(IgesImportContext, TransformChainsThatReturnToThemselvesFail)
{
    Model m;
    // DE 1 is its own parent, and 3, 5 and 7 form a ring, so both a direct and a longer loop must
    // be noticed. DE 13 has text where a number belongs.
    m.AddTransform(1, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0}, 1);
    m.AddTransform(3, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0}, 5);
    m.AddTransform(5, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0}, 7);
    m.AddTransform(7, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0}, 3);
    m.AddTransform(9, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0}, 11);
    m.AddDirectoryOnly(11, Entry(124));
    m.Add(13, 124, 0, {1.0, "X", 0.0});
    QxSpxIges& x = m.Context();
    QxSpxStack work;
    ReportCapture capture;
    rmatrix* out = nullptr;
    EXPECT_EQ(2325, x.GetTransform(work(), 1, out));
    EXPECT_EQ(2325, x.GetTransform(work(), 3, out));
    EXPECT_EQ(1001, x.GetTransform(work(), 9, out)) << "parent without parameter data";
    EXPECT_EQ(1001, x.GetTransform(work(), 99, out));
    EXPECT_EQ(2021, x.GetTransform(work(), 13, out));
}

TEST(IgesImportContext, EntityFailuresAreReportedWithTheEntitysNumbers)
{
    Model m;
    m.Add(7, Entry(126, 3), {});
    QxSpxIges& x = m.Context();
    ReportCapture capture;
    EXPECT_EQ(1000, x.ProcessGkStatus(7, 1000));
    EXPECT_TRUE(m.logger.messages.empty());

    // The status is handed back unchanged, and an error is logged on the way. The text is compared
    // from its start only, so details may follow the entity's numbers.
    EXPECT_EQ(1001, x.ProcessGkStatus(7, 1001));
    ASSERT_LE(1u, m.logger.messages.size());
    EXPECT_EQ(0, m.logger.Count("Cannot continue when out of memory.  Aborting processing"));
    EXPECT_EQ(5, m.logger.messages[0].first);
    EXPECT_EQ(0u, m.logger.messages[0].second.find("Error creating entity 7 (type 126, form 3)"))
        << m.logger.messages[0].second;

    // The logger accumulates, so it is emptied before the second failure. Status 1002 needs at
    // least two messages: the entity's error first and the out of memory notice last.
    m.logger.messages.clear();
    EXPECT_EQ(1002, x.ProcessGkStatus(9, 1002));
    ASSERT_LE(2u, m.logger.messages.size());
    EXPECT_EQ(0u, m.logger.messages[0].second.find("Error creating entity 9 (no directory info available)"));
    EXPECT_EQ(5, m.logger.messages.back().first);
    EXPECT_EQ("Cannot continue when out of memory.  Aborting processing", m.logger.messages.back().second);
}

TEST(IgesImportContext, AssociatedDataGoesToTheMapWhenThereIsOne)
{
    Model m;
    QxIgesAITEPAInfo info;
    info.propertyPointers.push_back(5);
    EXPECT_EQ(1000, m.Context().SetAssociatedData(3, info));
    ASSERT_EQ(1u, m.lists.GetMap().size());
    EXPECT_EQ(3u, m.lists.GetMap().begin()->first);

    QxIgesFile file;
    QxSpxStack stack;
    KeepLogger logger;
    QxSpxIges noMap(file, stack(), nullptr, logger, false, nullptr);
    EXPECT_EQ(1000, noMap.SetAssociatedData(3, info));
    // Starts as a non-null dummy so that the check below proves the call itself resets the
    // pointer. It must never be dereferenced.
    QxSpxAttribute* chain = reinterpret_cast<QxSpxAttribute*>(1);
    EXPECT_EQ(1000, noMap.GetStoredAttributes(3, chain));
    EXPECT_EQ(nullptr, chain);
    EXPECT_EQ(0.0, noMap.GetTolerance());
    EXPECT_FALSE(noMap.WasAnyEntityCreated());
    EXPECT_FALSE(noMap.EntityAlreadyCreated(1));
}

TEST(IgesImportContext, BeingProcessedMarksLastForTheirScope)
{
    QxStdSet<unsigned int> set;
    {
        QxMarkBeingProcessed outer(5, set);
        EXPECT_EQ(1000, outer.IsOkay());
        {
            QxMarkBeingProcessed inner(9, set);
            set.IsOkay();
            EXPECT_NE(set.end(), set.find(9));
        }
        // Leaving the inner scope takes out 9 alone; the outer mark on 5 has to survive until its
        // own scope ends.
        set.IsOkay();
        EXPECT_EQ(set.end(), set.find(9));
        EXPECT_NE(set.end(), set.find(5));
    }
    set.IsOkay();
    EXPECT_EQ(0u, set.size());
}

TEST(IgesImportContext, LongTransformChainsEndWithoutExhaustingTheStack)
{
    Model m;
    unsigned const n = 5000;
    // DEs run 1, 3, 5 up to 9999, each naming the next as parent, and the last has parent 0. Every
    // link shifts x by 1, so the 5000 links add up to 5000. The length must not be mistaken for a
    // loop either.
    for (unsigned i = 0; i < n; ++i)
        m.AddTransform(2 * i + 1, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0}, i + 1 < n ? static_cast<int>(2 * i + 3) : 0);
    QxSpxStack work;
    rmatrix* out = nullptr;
    ReportCapture capture;
    ASSERT_EQ(1000, m.Context().GetTransform(work(), 1, out));
    EXPECT_DOUBLE_EQ(5000.0, out->rows[0][3]);
}
