/*
 * Pins the code-to-text lookup of QxLookupErrorMessage against a full copy of its messages.
 * kMessages is the shared data: one test asks for the exact text of each row, another uses the
 * rows to bound the longest message. A third test goes the other way and probes codes in the gaps
 * between rows, which must answer one common empty string instead of null. The tests only read, so
 * their order does not matter. A message reworded or dropped in the library fails here until its
 * row follows.
 */
#include "QxErrors.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// One expected pair. The code doubles as the failure label, since the loops over the table give no
// other hint which row was being checked.
struct Row {
    long code;
    char const* text;
};

// Every code with a message, and its text to the character.
Row const kMessages[] = {
    {1002, "Out of memory"},
    {1003, "Unknown error"},
    {1004, "Fatal error"},
    {1005, "Assert failure"},
    {1006, "(Kalyx internal error) NULL pointer"},
    {1007, "(Kalyx internal error) Invalid input"},
    {1020, "(Kalyx internal error) Outside of domain"},
    {1021, "(Kalyx internal error) Not within tolerance"},
    {1022, "(Kalyx internal error) Solution not converging"},
    {1023, "Generic Warning"},
    {1024, "Generic Message"},
    {1025, "(Kalyx internal error) Axis inside face"},
    {2001, "Error reading file from disk"},
    {2002, "IGES file in obsolete compressed format"},
    {2003, "File does not appear to be an IGES file"},
    {2004, "Error writing file to disk - Try Removing (ReadOnly) protection in Current Folder"},
    {2010, "File ended in start section"},
    {2011, "File ended in global section"},
    {2012, "File ended in directory section"},
    {2013, "File ended in parameter section"},
    {2020, "Global section garbled"},
    {2021, "Type mismatch in free-formated data"},
    {2101, "Linear path type not defined by IGES specification"},
    {2151, "Curve definition error (e.g. n+p+1!=m)"},
    {2152, "Surface definition error"},
    {2153, "Degree limit error (p>MAXDEG)"},
    {2154, "Knot vector error (e.g. u[i]>u[i+1])"},
    {2155, "Weight error (negative or too small)"},
    {2156, "Parameter value error (e.g. u<U[0])"},
    {2157, "Index range error (e.g. i<0)"},
    {2158, "Derivative value error (e.g. C'(u)=0.0)"},
    {2159, "Insufficient storage"},
    {2160, "Math function error (e.g. domain error)"},
    {2161, "Numerical failure (e.g. zero division)"},
    {2162, "Convergence failure"},
    {2163, "Error in called routine"},
    {2164, "Input data is corrupt"},
    {2165, "Memory allocation error"},
    {2166, "System of equations error (e.g. singular)"},
    {2167, "Geometric operation failure"},
    {2168, "Cannot open file"},
    {2169, "Tolerance error"},
    {2170, "Derivative limit error (der > MAXDER)"},
    {2171, "Knot multiplicity error (kml > degree)"},
    {2201, "Failed post-creation face/loop checks"},
    {2202, "Could not make GkFace(s)"},
    {2203, "Loops must be correctly ordered or correctly orientated."},
    {2304, "Two loops have outer loop orientation"},
    {2305, "No outer loops found for face"},
    {2306, "Problem trying to clean up a singularity"},
    {2307, "Parameter space gap greater than model space gap"},
    {2309, "All curves in trimming loop were degenerate"},
    {2310, "Parameter space loop expected but not found"},
    {2311, "Model space loop expected but not found"},
    {2312, "Unable to convert parameter loop to the surface's NURBS parameterization"},
    {2313, "No usable loops found"},
    {2314, "Unstable conic math"},
    {2315, "Directory entry not found for entity"},
    {2316, "Parameter entry not found for entity"},
    {2317, "Unable to create requested NURBS"},
    {2318, "Parameter space loop is not in surface parameter space"},
    {2319, "User signaled an abort"},
    {2320, "Loop is a single point"},
    {2321, "Loop self-intersection forms hourglass"},
    {2322, "Entity requires Advanced Spx to process"},
    {2323, "Could not project model space curves onto surface"},
    {2324, "Offset surface creation would require excessive memory"},
    {2325, "Entity definition is recursive"},
    {2326, "Cannot create infinite surface"},
    {2327, "Entity requires Basic Spx to process"},
    {2328, "Entity requires Formwell or Kernite to process"},
    {2329, "Internal error - entity fails correctness check"},
    {2330, "Unknown entity type"},
    {2331, "Shell is not manifold"},
    {2332, "Shell is not closed"},
    {2333, "Shell is not open"},
    {2334, "Shell is not connected"},
    {2335, "Entity was null"},
    {2336, "Parasolid and UG translators must have (correct) path to schema set in QxImportOptions"},
    {2337, "Cannot read topology on pre-r7 CATIA v5 files"},
    {2338, "Had to flip surface orientation to make a correct face"},
    {2339, "Detected an object with two attributes of the same type"},
    {2341, "Unable to drop one of an intersection curve's chart points"},
    {2342, "Creating a blend surface required negating one of it's offsets"},
    {2343, "Trimming a curve requiring reversing it"},
    {2344, "Unable to determine correct blend orientation"},
    {2345, "SwDocumentMgr.dll does not support SolidWorks 99 or older"},
    {2346, "File version is newer than SwDocumentMgr.dll, not supported"},
    {2348, "SolidWorks DLL has not been registered with Windows"},
    {2350, "3D trimming point significantly off the point it is trimming"},
    {2351, "Attempted to read a file as UG, but it is not"},
    {2352, "Data was exported, but there were significant problems doing so, which may lead to missing or incorrect topology"},
};

TEST(QxLookupErrorMessage, EveryRowToTheCharacter)
{
    // EXPECT_STREQ compares characters, not addresses, so the literal here and the library's text
    // may lie in different places. It carries on after a mismatch, so one run lists each code that
    // differs.
    for (Row const& row : kMessages)
        EXPECT_STREQ(row.text, QxLookupErrorMessage(row.code)) << row.code;
    // Guards the table itself: a row lost in an edit would otherwise just go untested. The number
    // has to move with each row added or removed.
    EXPECT_EQ(92u, sizeof kMessages / sizeof kMessages[0]);
}

// A code without a message is an ordinary question, not a failure: the caller gets a readable
// string of length zero and can print it without a null test.
TEST(QxLookupErrorMessage, CodesWithoutARowGiveTheSharedEmptyText)
{
    // Most useful are the neighbours of the runs in kMessages, where a range that is off by one
    // would show: 1008 follows 1007, 1019 precedes 1020, and 2150 and 2172 enclose 2151 to 2171.
    // 2308, 2340, 2347 and 2349 are single holes between rows. -2319 shows that the sign counts,
    // because 2319 has a text. 2147483647 is the largest value a 32-bit long can hold.
    long const empty[] = {1000, 1001, 0, -1, -2319, 1008, 1019, 1026, 2000, 2005, 2150, 2172,
                          2200, 2204, 2303, 2308, 2340, 2347, 2349, 2353, 5000, 2147483647L};
    // 1000 is what the library's calls return for success. It has no text, so its answer supplies
    // the address that the other codes are compared with.
    char const* shared = QxLookupErrorMessage(1000);
    ASSERT_NE(nullptr, shared);
    for (long code : empty) {
        char const* text = QxLookupErrorMessage(code);
        ASSERT_NE(nullptr, text) << code;
        EXPECT_STREQ("", text) << code;
        // The address must match, not just the content: two separate empty literals would pass the
        // check above and fail this one.
        EXPECT_EQ(shared, text) << code;
    }
}

// Spells a few texts out a second time, apart from the table, so the same mistaken edit made in
// both the table and the library is still noticed.
TEST(QxLookupErrorMessage, Landmarks)
{
    EXPECT_STREQ("Curve definition error (e.g. n+p+1!=m)", QxLookupErrorMessage(2151));
    EXPECT_STREQ("Knot multiplicity error (kml > degree)", QxLookupErrorMessage(2171));
    EXPECT_STREQ("User signaled an abort", QxLookupErrorMessage(2319));
    EXPECT_STREQ("Out of memory", QxLookupErrorMessage(1002));
    EXPECT_STREQ("(Kalyx internal error) NULL pointer", QxLookupErrorMessage(1006));
    // 2352 has the longest text of the table.
    std::size_t longest = std::strlen(QxLookupErrorMessage(2352));
    // The bound is not strict because 2352 is itself a row and is compared with its own length.
    for (Row const& row : kMessages)
        EXPECT_LE(std::strlen(row.text), longest) << row.code;
    // The Spx family is the library's error type plus 2150.
    for (long type = 1; type <= 21; ++type)
        EXPECT_STRNE("", QxLookupErrorMessage(2150 + type)) << type;
}

} // namespace
