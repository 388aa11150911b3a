// SAT B-spline data: full and summary curves, surfaces, discontinuities.

#include "SatTestSupport.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using sattest::Reader;
using sattest::Writer;

namespace {


// What remains of the reader's text, as the next word.
std::string NextWord(Reader& r)
{
    // Both failures give an empty string, so a comparison with the expected word fails and c_str
    // is not called on a string that QxFOIsOkay did not accept.
    QxStdString word;
    if (r.input.ReadWord(word) != 1000 || QxFOIsOkay(word) != 1000)
        return "";
    return word.c_str();
}

} // namespace

// Each text is read, the curve copied, and the copy written, so one comparison covers
// ReadBSplineCurve, MakeCopy and WriteBSplineCurve together. The texts must therefore be spelled
// exactly as the writer lays them out, line ends and digits included; the five-knot case expects
// an empty line after its knots.
TEST(QxSatBSpline, CurvesReadAndWriteBack)
{
    struct Case {
        unsigned int version;
        unsigned int dimension;
        char const* text; // as written
        // Control points are the sum of the knot multiplicities less the degree plus one, times
        // the dimension, with one more value per point for nurbs. The first case has 3 + 3 - 3 + 1
        // = 4 points of 3 values, 12 in all; the second has 1 + 1 - 1 + 1 = 2 points of 2 + 1
        // values, 6 in all.
        std::size_t values;
    } const cases[] = {
        {700, 3, "nubs 3 open 2 \n0 3 1 3 \n0 0 0 \n1 0 0 \n2 1 0 \n3 1 0 \n", 12},
        {700, 2, "nurbs 1 closed 2 \n0 1 1 1 \n0 0 1 \n1 0 0.5000000000000000 \n", 6},
        {199, 2, "nubs 1 periodic 2 \n0 1 1 1 \n0 0 \n1 1 \n", 4},
        {700, 2, "nubs 1 open 5 \n0 1 1 1 2 1 3 1 4 1 \n\n0 0 \n1 1 \n2 2 \n3 3 \n4 4 \n", 10},
    };
    for (Case const& c : cases) {
        // The word behind the curve shows that the reader stopped exactly at its end. It needs the
        // blank after it, because a word that runs into the end of the input is refused.
        Reader r(std::string(c.text) + " after ", c.version);
        QxSatBSplineCurve* read = nullptr;
        ASSERT_EQ(1000, r.input.ReadBSplineCurve(c.dimension, read)) << c.text;
        // The curve read belongs to the caller, and so does the one MakeCopy hands out below.
        std::unique_ptr<QxSatBSplineCurve> curve(read);
        ASSERT_NE(nullptr, curve);
        EXPECT_EQ(c.values, curve->m_controlValues.size()) << c.text;
        EXPECT_EQ("after", NextWord(r));
        QxSatBSplineCurve* copied = nullptr;
        ASSERT_EQ(1000, curve->MakeCopy(copied));
        std::unique_ptr<QxSatBSplineCurve> copy(copied);
        Writer w(c.version);
        ASSERT_EQ(1000, w.output.WriteBSplineCurve(c.dimension, copy.get()));
        EXPECT_EQ(c.text, w.sink.text);
    }
}

TEST(QxSatBSpline, NullFormsAndForms)
{
    Reader nullbs("nullbs after ", 700);
    // A pointer that is not null and is never followed: the check for null below can then pass
    // just because the reader cleared it.
    QxSatBSplineCurve* curve = reinterpret_cast<QxSatBSplineCurve*>(&nullbs);
    EXPECT_EQ(1000, nullbs.input.ReadBSplineCurve(3, curve));
    EXPECT_EQ(nullptr, curve);
    EXPECT_EQ("after", NextWord(nullbs));
    // The form none takes the word behind it along: nubs is consumed too, and after is the next
    // word.
    Reader none("none nubs after ", 700);
    EXPECT_EQ(1000, none.input.ReadBSplineCurve(3, curve));
    EXPECT_EQ(nullptr, curve);
    EXPECT_EQ("after", NextWord(none));

    Writer w(700);
    EXPECT_EQ(1000, w.output.WriteBSplineCurve(3, nullptr));
    EXPECT_EQ(1000, w.output.WriteBSplineSurface(nullptr));
    // A null curve and a null surface are both written as the one word nullbs, which the reader
    // turns back into a null pointer.
    EXPECT_EQ("nullbs nullbs ", w.sink.text);

    QxStdString word;
    // With the first flag false the word is open although the second is true.
    EXPECT_EQ(1000, FormToString(false, true, word));
    ASSERT_EQ(1000, QxFOIsOkay(word));
    EXPECT_STREQ("open", word.c_str());
    bool closed = true;
    bool periodic = true;
    // Form words are matched with their case, so Open is not open.
    EXPECT_EQ(1001, StringToForm("Open", closed, periodic));
}

// The degree stands in a summary from version 1600 on. At 1599 the text 2 0 1 is a count of two
// and the knots 0 and 1, and the degree stays 0; at 1600 a 3 in front of the count is the degree.
TEST(QxSatBSpline, SummaryCurvesFollowTheVersion)
{
    struct Case {
        unsigned int version;
        char const* text;
        unsigned int degree;
    } const cases[] = {
        {1599, "2 0 1 ", 0},
        {1600, "3 2 0 1 ", 3},
    };
    for (Case const& c : cases) {
        // The words summary and T belong to the general curve reader. WriteBSplineCurveSummary
        // writes what follows them, so the expected text leaves them out.
        Reader r(std::string("summary T ") + c.text, c.version);
        QxSatBSplineCurve* read = nullptr;
        ASSERT_EQ(1000, r.input.ReadBSplineCurve(2, read));
        std::unique_ptr<QxSatBSplineCurve> curve(read);
        ASSERT_NE(nullptr, curve);
        EXPECT_EQ(c.degree, curve->m_degree);
        ASSERT_EQ(2u, curve->m_knots.size());
        EXPECT_EQ(1u, curve->m_knots[1].second);
        Writer w(c.version);
        ASSERT_EQ(1000, w.output.WriteBSplineCurveSummary(2, curve.get()));
        EXPECT_EQ(c.text, w.sink.text);
    }
}

// The input differs from the expected text in its line breaks, in 0.5 for the sixteen-digit form
// and in the word anything, which is accepted and written as both. The copy is what gets written,
// so MakeCopy is covered as well.
TEST(QxSatBSpline, SurfacesReadAndWriteBack)
{
    std::string const text = "nurbs 1 1 both open closed none low 2 2 \n0 1 1 1 \n0 1 1 1 \n"
                             "0 0 0 1 \n1 0 0 1 \n0 1 0 1 \n1 1 0 0.5000000000000000 \n";
    Reader r("nurbs 1 1 anything open closed none low 2 2 0 1 1 1 0 1 1 1 "
             "0 0 0 1 1 0 0 1 0 1 0 1 1 1 0 0.5 after ",
             700);
    QxSatBSplineSurface* read = nullptr;
    ASSERT_EQ(1000, r.input.ReadBSplineSurface(read));
    std::unique_ptr<QxSatBSplineSurface> surface(read);
    ASSERT_NE(nullptr, surface);
    EXPECT_TRUE(surface->m_closedV);
    EXPECT_FALSE(surface->m_periodicV);
    // Two points in each direction, as 1 + 1 - 1 + 1 = 2, with four values each for nurbs: 2 * 2 *
    // 4 = 16.
    EXPECT_EQ(16u, surface->m_controlValues.size());
    EXPECT_EQ("after", NextWord(r));
    QxSatBSplineSurface* copied = nullptr;
    ASSERT_EQ(1000, surface->MakeCopy(copied));
    std::unique_ptr<QxSatBSplineSurface> copy(copied);
    Writer w(700);
    ASSERT_EQ(1000, w.output.WriteBSplineSurface(copy.get()));
    EXPECT_EQ(text, w.sink.text);
}

// Counts are taken from the text, so they have to be checked before they size a list or a loop.
// The first curve has multiplicities summing to 2 at degree 5, which gives 2 - 5 + 1 = -2 control
// points.
TEST(QxSatBSpline, CountsThatCannotBeAreRefused)
{
    char const* const curves[] = {
        "nubs 5 open 2 0 1 1 1 ",                  // no control point
        "nubs 1 open 2 0 2000000000 1 2000000000 ", // more values than a list holds
        "nubs 1 open -2 ",                          // negative count
        "nubs 1 open 2000000000 0 1 ",              // more knots than the text has
        "nubs 1 open 2 0 1 1 1 0 0 1 ",             // cut in the control values
        "nubs 1 ajar 2 0 1 1 1 0 0 1 1 ",
        "bs3 1 open ",
    };
    for (char const* text : curves) {
        Reader r(text, 700);
        QxSatBSplineCurve* read = nullptr;
        EXPECT_EQ(1001, r.input.ReadBSplineCurve(2, read)) << text;
        // A refused read can still hand out a partly filled curve, which the caller must release;
        // deleting a null pointer does nothing.
        delete read;
    }
    // In the first text each direction alone is plausible, with 60000 + 60000 = 120000 points, but
    // their product times three values is 43200000000, beyond 32 bits. The second has 2 - 3 + 1 =
    // 0 points in the first direction, and the third ends within the second knot list.
    char const* const surfaces[] = {
        "nubs 1 1 open open none none 2 2 0 60000 1 60000 0 60000 1 60000 ",
        "nubs 3 1 open open none none 2 2 0 1 1 1 0 1 1 1 ",
        "nubs 1 1 open open none none 2 2 0 1 1 1 0 1 ",
    };
    for (char const* text : surfaces) {
        Reader r(text, 700);
        QxSatBSplineSurface* read = nullptr;
        EXPECT_EQ(1001, r.input.ReadBSplineSurface(read)) << text;
        delete read;
    }
}

TEST(QxSatBSpline, DiscontinuitiesAndSummarySurfaces)
{
    // Three lists in a row, each led by its count: 2 with 0.5 and 1, then 0, then 1 with 2. An
    // empty list still has its count, or the lists after it would shift.
    Reader r("2 0.5 1 0 1 2 ", 700);
    QxSatDiscontinuityInfo info;
    ASSERT_EQ(1000, info.Read(r.input));
    EXPECT_EQ(2u, info.m_discontinuities1.size());
    EXPECT_EQ(0u, info.m_discontinuities2.size());
    EXPECT_EQ(1u, info.m_discontinuities3.size());
    Writer w(700);
    ASSERT_EQ(1000, info.Write(w.output));
    EXPECT_EQ("2 0.5000000000000000 1 \n0 \n1 2 \n", w.sink.text);

    // Two surfaces are read from one text. The first takes the two zero counts; the second takes a
    // list of two, 1 and 2, and is refused at the count -1.
    Reader summary("0 0 2 1 2 -1 ", 700);
    QxSatSummaryBSplineSurface empty;
    ASSERT_EQ(1000, empty.Read(summary.input));
    QxSatSummaryBSplineSurface bad;
    EXPECT_EQ(1001, bad.Read(summary.input));
    Writer ws(700);
    ASSERT_EQ(1000, empty.Write(ws.output));
    EXPECT_EQ("0 0 ", ws.sink.text);
    // A count that is not the list's size is not written.
    empty.m_knotCountU = 3;
    Writer wrong(700);
    EXPECT_EQ(1005, empty.Write(wrong.output));
    EXPECT_EQ("", wrong.sink.text);
}

namespace {

// The values and the block size of a list read.
template <class T>
std::vector<T> Held(QxStdVector<T> const& list, std::uint32_t& capacity)
{
    // Copies the list into a std::vector, which the tests can compare with a literal. The capacity
    // goes out through the reference, and the next call overwrites it, so it has to be checked
    // before another list is taken.
    QxFOIsOkay(list);
    capacity = list.capacity;
    return std::vector<T>(list.begin(), list.end());
}

// Drops the multiplicities and keeps the knot values, in their order; the capacity is that of the
// list of pairs.
std::vector<double> Firsts(QxStdVector<QxStdPair<double, unsigned int> > const& knots, std::uint32_t& capacity)
{
    std::vector<double> firsts;
    for (QxStdPair<double, unsigned int> const& knot : Held(knots, capacity))
        firsts.push_back(knot.first);
    return firsts;
}

// Reals(3) gives "0 1 2 ", so the last value of a list of n is n - 1. The blank at the end
// separates the text from whatever is appended.
std::string Reals(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += std::to_string(i) + " ";
    return text;
}

} // namespace

// An image holds a list or more per record: a list read keeps no spare slot,
// an empty one no block, and what was read before a fault stays.
TEST(QxSatBSpline, ListsReadKeepNoSpareSlots)
{
    struct Case {
        char const* text;
        long status;
        std::vector<double> knots;
        std::vector<double> values;
    } const curves[] = {
        {"nubs 1 open 2 0 1 1 1 0 0 1 1 ", 1000, {0, 1}, {0, 0, 1, 1}},
        {"nurbs 1 open 2 0 1 1 1 0 0 1 1 0 1 ", 1000, {0, 1}, {0, 0, 1, 1, 0, 1}},
        {"nubs 1 open 2 0 1 1 1 0 0 1 ", 1001, {0, 1}, {0, 0, 1}},       // cut in the control values
        {"nubs 1 open 2000000000 0 1 ", 1001, {0}, {}},                  // more knots than the text has
        {"summary T 3 0 0.5 1 ", 1000, {0, 0.5, 1}, {}},
    };
    for (Case const& c : curves) {
        Reader r(c.text, 700);
        QxSatBSplineCurve* read = nullptr;
        EXPECT_EQ(c.status, r.input.ReadBSplineCurve(2, read)) << c.text;
        // Ownership is taken before anything is asserted, since the cases with status 1001 also
        // hand out a curve. The one cut in its control values keeps the three values it had, in a
        // block of three.
        std::unique_ptr<QxSatBSplineCurve> curve(read);
        ASSERT_NE(nullptr, curve) << c.text;
        std::uint32_t capacity = 0;
        EXPECT_EQ(c.knots, Firsts(curve->m_knots, capacity)) << c.text;
        EXPECT_EQ(c.knots.size(), capacity) << c.text;
        EXPECT_EQ(c.values, Held(curve->m_controlValues, capacity)) << c.text;
        EXPECT_EQ(c.values.size(), capacity) << c.text;
        EXPECT_EQ(c.values.empty(), curve->m_controlValues.storage == nullptr) << c.text;
    }
    {
        Reader r("summary T 2 0 1 ", 700);
        QxSatBSplineCurve* read = nullptr;
        ASSERT_EQ(1000, r.input.ReadBSplineCurve(2, read));
        std::unique_ptr<QxSatBSplineCurve> curve(read);
        QxFOIsOkay(curve->m_knots);
        EXPECT_EQ(1u, curve->m_knots[0].second); // a summary knot is single
    }

    // The second direction has three single knots at degree 1 and so three points: 2 * 3 points of
    // three values are the 18 numbers that Reals supplies.
    Reader r("nubs 1 1 open open none none 2 3 0 1 1 1 0 1 0.5 1 1 1 " + Reals(18), 700);
    QxSatBSplineSurface* read = nullptr;
    ASSERT_EQ(1000, r.input.ReadBSplineSurface(read));
    std::unique_ptr<QxSatBSplineSurface> surface(read);
    std::uint32_t capacity = 0;
    // The outer parentheses keep the macro from taking the comma inside the braces as the end of
    // its first argument.
    EXPECT_EQ((std::vector<double>{0, 1}), Firsts(surface->m_knotsU, capacity));
    EXPECT_EQ(2u, capacity);
    EXPECT_EQ((std::vector<double>{0, 0.5, 1}), Firsts(surface->m_knotsV, capacity));
    EXPECT_EQ(3u, capacity);
    EXPECT_EQ(18u, Held(surface->m_controlValues, capacity).size());
    EXPECT_EQ(18u, capacity);

    // Lists longer than the first gathering buffer, and an empty one.
    Reader d("40 " + Reals(40) + "0 33 " + Reals(33), 700);
    QxSatDiscontinuityInfo info;
    ASSERT_EQ(1000, info.Read(d.input));
    std::vector<double> forty = Held(info.m_discontinuities1, capacity);
    EXPECT_EQ(40u, forty.size());
    EXPECT_EQ(40u, capacity);
    EXPECT_EQ(39.0, forty.back());
    EXPECT_TRUE(Held(info.m_discontinuities2, capacity).empty());
    EXPECT_EQ(0u, capacity);
    EXPECT_EQ(nullptr, info.m_discontinuities2.storage);
    EXPECT_EQ(33u, Held(info.m_discontinuities3, capacity).size());
    EXPECT_EQ(33u, capacity);

    // Three knots for the first direction, then a count of one and the knot 7 for the second.
    Reader s("3 0 0.5 1 1 7 ", 700);
    QxSatSummaryBSplineSurface summary;
    ASSERT_EQ(1000, summary.Read(s.input));
    EXPECT_EQ((std::vector<double>{0, 0.5, 1}), Held(summary.m_knotsU, capacity));
    EXPECT_EQ(3u, capacity);
    EXPECT_EQ((std::vector<double>{7}), Held(summary.m_knotsV, capacity));
    EXPECT_EQ(1u, capacity);
}
