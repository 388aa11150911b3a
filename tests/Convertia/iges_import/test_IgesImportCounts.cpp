/*
 * Checks the counting of entities ahead of an import, and the reading of notes, on small IGES
 * models built in memory. Each counting test adds directory entries with their parameter values to
 * a Model and compares the six totals of CountAll with the expected ones. The cases cover which
 * entities count at the top level, how solids, assemblies and subfigures pass on the counts of
 * their members, and how the walk ends on cycles, deep nesting and heavily shared definitions.
 * Entity numbers are odd because an IGES directory entry takes two lines.
 */
#include "ImportTestSupport.h"
#include "Modelcore/support/GkTestSupport.h"

using namespace importtest;

namespace {

// points, curves, surfaces, trimmed surfaces, B-reps, faces
std::vector<unsigned> CountAll(Model& m, long expected = 1000)
{
    // Filled with nines so that a total the count leaves unwritten shows up as wrong instead of
    // passing for zero.
    unsigned c[6] = {9, 9, 9, 9, 9, 9};
    // The status is checked here, so a caller that expects an error passes its code and can ignore
    // the returned totals.
    EXPECT_EQ(expected, m.Context().CountAll(c[0], c[1], c[2], c[3], c[4], c[5]));
    return std::vector<unsigned>(c, c + 6);
}

typedef std::vector<unsigned> Counts;

// A 514 with n faces (the face pointers name nothing: only pairs count).
void AddShell(Model& m, unsigned de, int faces, int subordinate = 1)
{
    // The first value is the number of faces, followed by one pair per face of pointer and
    // orientation flag: two faces give 2, 1001, 1, 1003, 1.
    std::vector<V> values{faces};
    for (int i = 0; i < faces; ++i) {
        values.push_back(1001 + 2 * i);
        values.push_back(1);
    }
    m.Add(de, Entry(514, 1, subordinate), values);
}

std::vector<V> NoteBlock(char const* text)
{
    // The first value is the text's length and the last the text itself; index 2 is the height,
    // which the notes test overwrites to spoil a block. The number of blocks is not included and
    // has to be put in front by the caller.
    return {static_cast<int>(std::string(text).size()), 10.0, 2.0, 1, 0.0, 0.0, 0, 0, 1.0, 2.0, 0.0, text};
}

} // namespace

TEST(IgesImportCounts, EachTypeCountsAsItsKind)
{
    Model m;
    int const curves[] = {100, 102, 104, 110, 112, 126, 130};
    int const surfaces[] = {114, 118, 120, 122, 128, 140, 158, 190, 192, 194, 196, 198};
    unsigned de = 1;
    for (int t : curves) {
        m.Add(de, Entry(t), {});
        de += 2;
    }
    for (int t : surfaces) {
        m.Add(de, Entry(t), {});
        de += 2;
    }
    // The one point of the expected totals.
    m.Add(de, Entry(116), {});
    de += 2;
    for (int t : {143, 144}) {
        m.Add(de, Entry(t), {});
        de += 2;
    }
    // A plane, type 108, is a trimmed surface in form 1 and counts as nothing in form 0. With 143
    // and 144 this makes the three trimmed surfaces.
    m.Add(de, Entry(108, 1), {});
    de += 2;
    m.Add(de, Entry(108, 0), {});
    de += 2;
    // None of these adds to a total when it stands alone with no parameters.
    for (int t : {124, 212, 314, 402, 406, 502, 141, 142}) {
        m.Add(de, Entry(t), {});
        de += 2;
    }
    EXPECT_EQ((Counts{1, 7, 12, 3, 0, 0}), CountAll(m));
}

TEST(IgesImportCounts, OnlyIndependentNonDefinitionEntitiesAndSolidAssembliesAreCountedAtTheTop)
{
    Model m;
    m.Add(1, Entry(110, 0, 1), {});    // physically dependent
    m.Add(3, Entry(110, 0, 0, 2), {}); // definition
    m.Add(5, Entry(110, 0, 2, 1), {}); // logically dependent annotation: counted
    m.Add(7, Entry(110, 0, 0, 5), {}); // parameter space: not geometry
    m.Add(9, Entry(184, 0, 0, 2), {1, 11}); // a solid assembly, even as a definition
    m.Add(11, Entry(110, 0, 3), {});
    m.Add(13, Entry(184, 0, 1), {1, 11}); // a dependent assembly
    EXPECT_EQ((Counts{0, 2, 0, 0, 0, 0}), CountAll(m));
}

TEST(IgesImportCounts, CopiousDataCountsItsPointsOrOneCurve)
{
    struct {
        int form;
        Counts counts;
    } const cases[] = {
        {1, {40, 0, 0, 0, 0, 0}}, {2, {40, 0, 0, 0, 0, 0}},  {3, {40, 0, 0, 0, 0, 0}}, {11, {0, 1, 0, 0, 0, 0}},
        {12, {0, 1, 0, 0, 0, 0}}, {13, {0, 1, 0, 0, 0, 0}}, {63, {0, 1, 0, 0, 0, 0}}, {20, {0, 0, 0, 0, 0, 0}},
    };
    for (auto const& c : cases) {
        Model m;
        // The second value is the number of points, here 40; the data themselves are missing, so
        // the total can only come from that number.
        m.Add(1, Entry(106, c.form), {2, 40});
        EXPECT_EQ(c.counts, CountAll(m)) << c.form;
    }
}

TEST(IgesImportCounts, SolidsCountOneBrepAndTheFacesOfAllTheirShells)
{
    Model m;
    AddShell(m, 1, 6);
    AddShell(m, 3, 4);
    // Outer shell 1 with its flag, then one void shell, 3, with its flag: 6 + 4 = 10 faces in a
    // single B-rep.
    m.Add(5, Entry(186), {1, 1, 1, 3, 0});
    EXPECT_EQ((Counts{0, 0, 0, 0, 1, 10}), CountAll(m));
}

TEST(IgesImportCounts, ShellPointersAreCorrectedForTheNamedWriter)
{
    Model m;
    m.file.GetGlobalSection().nativeSystemId = QxStdString("Pro/ENGINEER");
    QxFOIsOkay(m.file.GetGlobalSection().nativeSystemId);
    AddShell(m, 1, 5);
    m.Add(3, Entry(510, 1, 1), {});
    // The solid points at 3, which is a face, while the shell is entity 1. The five faces are
    // found only if the pointer is corrected, and that depends on the system id set above.
    m.Add(5, Entry(186), {3, 1, 0});
    EXPECT_EQ((Counts{0, 0, 0, 0, 1, 5}), CountAll(m));
}

TEST(IgesImportCounts, OpenShellSubfiguresCountOneBrepWithTheFacesOfTheirShells)
{
    for (bool named : {true, false}) {
        SCOPED_TRACE(named);
        Model m;
        AddShell(m, 1, 3);
        AddShell(m, 3, 3);
        // The name decides how the definition is counted; its two members are shells 1 and 3 in
        // both runs.
        m.Add(5, Entry(308, 0, 0, 2), {0, named ? "QX Open Shells Brep" : "Other", 2, 1, 3});
        m.Add(7, Entry(408), {5, 0.0, 0.0, 0.0, 1.0});
        // Named: one B-rep of 6 faces. Otherwise the shells are members like
        // any other: each one B-rep and its faces.
        EXPECT_EQ(named ? (Counts{0, 0, 0, 0, 1, 6}) : (Counts{0, 0, 0, 0, 2, 6}), CountAll(m));
    }
}

TEST(IgesImportCounts, SubfiguresThatContainThemselvesAreCountedOncePerPath)
{
    Model m;
    m.Add(1, Entry(110, 0, 1), {});
    m.Add(3, Entry(308, 0, 0, 2), {0, "LOOP", 2, 1, 5});
    // This member of definition 3 places definition 3 again and so closes the cycle.
    m.Add(5, Entry(408, 0, 1), {3, 0.0, 0.0, 0.0, 1.0});
    m.Add(7, Entry(408), {3, 0.0, 0.0, 0.0, 1.0});
    m.Add(9, Entry(408), {3, 0.0, 0.0, 0.0, 1.0});
    // Each top-level instance counts the definition's line once; the inner
    // instance finds the definition on its path and stops.
    EXPECT_EQ((Counts{0, 2, 0, 0, 0, 0}), CountAll(m));
}

TEST(IgesImportCounts, AssembliesCountTheirMembersAndHugeCountsStopAtTheData)
{
    Model m;
    m.Add(1, Entry(110, 0, 1), {});
    m.Add(3, Entry(116, 0, 1), {});
    m.Add(5, Entry(184), {2, 1, 3, 0, 0});
    m.Add(7, Entry(184), {2000000000, 1});
    // The same for a shell: one face pair is present, so it gives one B-rep with one face.
    m.Add(9, Entry(514, 1, 0), {2000000000, 1001, 1});
    EXPECT_EQ((Counts{1, 2, 0, 0, 1, 1}), CountAll(m));
}

TEST(IgesImportCounts, AValueOfTheWrongKindFailsTheCount)
{
    Model m;
    // Text where the number of members belongs; the second model has text where the number of
    // points belongs.
    m.Add(1, Entry(184), {"two", 3});
    ReportCapture capture;
    CountAll(m, 2021);
    Model n;
    n.Add(1, Entry(106, 2), {2, "forty"});
    CountAll(n, 2021);
}

TEST(IgesImportCounts, TreeHandlerPutsOneEntityOnThePathForItsScope)
{
    // The path belongs to the caller and is shared by the handlers; a handler takes off on
    // destruction only what it added itself.
    QxStdMap<unsigned int, unsigned int> path;
    {
        QxDeTreeHandler a(path);
        EXPECT_FALSE(a.InTreeAlready(5));
        ASSERT_EQ(1000, a.AddToTree(5));
        EXPECT_TRUE(a.InTreeAlready(5));
        {
            QxDeTreeHandler b(path);
            EXPECT_TRUE(b.InTreeAlready(5));
        }
        EXPECT_TRUE(a.InTreeAlready(5)) << "an empty handler takes nothing off";
    }
    // The first handler is gone by now and took 5 with it, so the same entity may be entered again
    // on another path.
    QxDeTreeHandler c(path);
    EXPECT_FALSE(c.InTreeAlready(5));
}

TEST(IgesImportNotes, EveryTextBlockBecomesANoteAndBadNotesAreLogged)
{
    // The number of blocks, followed below by the blocks one after another.
    std::vector<V> two{2};
    for (char const* t : {"FIRST", "SECOND"})
        for (V const& v : NoteBlock(t))
            two.push_back(v);
    {
        Model m;
        m.Add(1, Entry(212), two);
        QxHeaderInfo header;
        EXPECT_EQ(1000, ReadNote(m.file.GetParameters(1), header));
        EXPECT_EQ(1000, m.Context().GetNotes(header));
        EXPECT_TRUE(m.logger.messages.empty());
    }
    {
        // The second block's height is text: the first note stays, the read goes on.
        std::vector<V> garbled{2};
        for (V const& v : NoteBlock("FIRST"))
            garbled.push_back(v);
        std::vector<V> bad = NoteBlock("SECOND");
        bad[2] = V("tall");
        for (V const& v : bad)
            garbled.push_back(v);
        Model m;
        m.Add(1, Entry(212), garbled);
        m.Add(3, Entry(212), two);
        // Announces three blocks and holds none.
        m.Add(5, Entry(212), {3});
        // An entry without parameters is passed over: the messages expected below do not mention
        // 7.
        m.AddDirectoryOnly(7, Entry(212));
        ReportCapture capture;
        QxHeaderInfo header;
        EXPECT_EQ(2021, ReadNote(m.file.GetParameters(1), header));
        EXPECT_EQ(1001, ReadNote(m.file.GetParameters(5), header)) << "blocks that are not there";
        // Notes 1 and 5 fail, yet the whole succeeds, because a bad note is only logged.
        EXPECT_EQ(1000, m.Context().GetNotes(header));
        EXPECT_EQ((std::vector<std::string>{"Unable to read note 1", "Unable to read note 5"}),
                  m.logger.AtSeverity(5));
    }
    {
        Model m;
        // One block that ends before its text value; a missing text is read as an empty one.
        m.Add(1, Entry(212), {1, 5, 1.0, 1.0, 1, 0.0, 0.0, 0, 0, 0.0, 0.0, 0.0});
        m.logger.refusePrefix = "Unable";
        QxHeaderInfo header;
        ReportCapture capture;
        EXPECT_EQ(1000, ReadNote(m.file.GetParameters(1), header)) << "an empty text is a note";
        m.Add(3, Entry(212), {1, 5, "x"});
        // Note 3 is bad, and the logger refuses the message about it; that refusal is what comes
        // back as 1077.
        EXPECT_EQ(1077, m.Context().GetNotes(header)) << "only a logger failure stops";
    }
}

TEST(IgesImportCounts, DeeplyNestedSubfiguresEndWithoutExhaustingTheStack)
{
    // Instance -> definition -> instance -> ... 5000 levels, a line at the bottom.
    Model m;
    unsigned const n = 5000;
    for (unsigned i = 0; i < n; ++i) {
        unsigned const instance = 4 * i + 1, definition = 4 * i + 3;
        m.Add(instance, Entry(408, 0, i == 0 ? 0 : 1), {static_cast<int>(definition), 0.0, 0.0, 0.0, 1.0});
        // Points at the next level's instance: definition 3 holds 5, and the last definition,
        // 19999, holds 20001, which is the line added after the loop.
        m.Add(definition, Entry(308, 0, 0, 2), {0, "S", 1, static_cast<int>(definition + 2)});
    }
    m.Add(4 * n + 1, Entry(110, 0, 1), {});
    std::vector<unsigned> counts = CountAll(m);
    // Zero is accepted as well as one, so the walk may give up at some depth; what matters is that
    // it returns with success.
    EXPECT_GE(1u, counts[1]);
}

TEST(IgesImportCounts, DefinitionsPlacedManyTimesAreWalkedOnce)
{
    // Level 0: a definition holding a line; level k: a definition holding two
    // instances of level k - 1. Twenty levels place the line 2^20 times.
    Model m;
    m.Add(1, Entry(110, 0, 1), {});
    m.Add(3, Entry(308, 0, 0, 2), {0, "L0", 1, 1});
    unsigned definition = 3, next = 5;
    for (int level = 1; level <= 20; ++level) {
        // Each level takes three entities: level 1 uses 5 and 7 for the instances of definition 3,
        // and 9 for its own definition.
        unsigned const a = next, b = next + 2, d = next + 4;
        m.Add(a, Entry(408, 0, 1), {static_cast<int>(definition), 0.0, 0.0, 0.0, 1.0});
        m.Add(b, Entry(408, 0, 1), {static_cast<int>(definition), 0.0, 0.0, 0.0, 1.0});
        m.Add(d, Entry(308, 0, 0, 2), {0, "LK", 2, static_cast<int>(a), static_cast<int>(b)});
        definition = d;
        next += 6;
    }
    m.Add(next, Entry(408), {static_cast<int>(definition), 0.0, 0.0, 0.0, 1.0});
    // The total doubles per level, 1, 2, 4 and so on up to 1048576. Walking each placement would
    // take that many visits, so the counts of a definition have to be kept and added again.
    EXPECT_EQ((Counts{0, 1u << 20, 0, 0, 0, 0}), CountAll(m));
    EXPECT_EQ((Counts{0, 1u << 20, 0, 0, 0, 0}), CountAll(m)) << "a second count starts afresh";
}

TEST(IgesImportCounts, SharedDefinitionsThatAlsoHoldThemselvesAreWalkedOnce)
{
    // As above, but every definition also places itself.
    Model m;
    m.Add(1, Entry(110, 0, 1), {});
    m.Add(3, Entry(308, 0, 0, 2), {0, "L0", 2, 1, 5});
    m.Add(5, Entry(408, 0, 1), {3, 0.0, 0.0, 0.0, 1.0});
    unsigned definition = 3, next = 7;
    for (int level = 1; level <= 20; ++level) {
        unsigned const a = next, b = next + 2, self = next + 4, d = next + 6;
        m.Add(a, Entry(408, 0, 1), {static_cast<int>(definition), 0.0, 0.0, 0.0, 1.0});
        m.Add(b, Entry(408, 0, 1), {static_cast<int>(definition), 0.0, 0.0, 0.0, 1.0});
        // Points at d, which is added just after it; the entity is found by number, so the order
        // of adding does not matter.
        m.Add(self, Entry(408, 0, 1), {static_cast<int>(d), 0.0, 0.0, 0.0, 1.0});
        m.Add(d, Entry(308, 0, 0, 2), {0, "LK", 3, static_cast<int>(a), static_cast<int>(b), static_cast<int>(self)});
        definition = d;
        next += 8;
    }
    m.Add(next, Entry(408), {static_cast<int>(definition), 0.0, 0.0, 0.0, 1.0});
    // The instances that lead back to their own definition add nothing, so the total is the same
    // as without them.
    EXPECT_EQ((Counts{0, 1u << 20, 0, 0, 0, 0}), CountAll(m));
}
