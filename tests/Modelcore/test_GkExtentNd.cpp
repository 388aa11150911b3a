/*
 * Checks a box with a run-time number of dimensions: its starting values, indexing, ClampVector,
 * printing and behaviour when memory runs out. The first ten dimensions start as empty intervals
 * and those from index 10 on start as 0 to 0, so several tests use sizes on both sides of ten.
 * ClampVector moves each value into its interval, or wraps it where a periodic flag is set, and
 * can add to a per-dimension count of clamped values. Fill and Items carry data between GkTA
 * arrays and std::vector, so that whole arrays can be compared at once.
 */
#include "GkExtentNd.h"
#include "gkos_memory.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <string>
#include <vector>

namespace {

double const kTwoPi = 6.283185307179586;

// Sets the size to that of the list, so a shorter list also shrinks an array filled earlier.
template <class T> void Fill(GkTA<T>& a, std::vector<T> const& values)
{
    a.SetSize(values.size());
    for (unsigned long i = 0; i < values.size(); ++i)
        a[i] = values[i];
}

// Reads through GetDataArray, and the resulting vector makes EXPECT_EQ check the length along with
// the contents.
template <class T> std::vector<T> Items(GkTA<T> const& a)
{
    std::vector<T> items;
    for (unsigned long i = 0; i < a.GetSize(); ++i)
        items.push_back(a.GetDataArray()[i]);
    return items;
}

} // namespace

TEST(GkExtentNd, SmallBoxStartsEmpty)
{
    ReportCapture cap;
    GkExtentNd const box(3);
    for (unsigned long i = 0; i < 3; ++i) {
        EXPECT_EQ(1e20, box[i].GetMin());
        EXPECT_EQ(-1e20, box[i].GetMax());
    }
    EXPECT_TRUE(cap.codes.empty());
}

TEST(GkExtentNd, LargeBoxKeepsExtraDimensions)
{
    ReportCapture cap;
    GkExtentNd box(12);
    // Index 9 is the last one that starts empty; 10 and 11 start as the interval 0 to 0.
    EXPECT_EQ(1e20, box[9].GetMin());
    EXPECT_EQ(0.0, box[10].GetMin());
    EXPECT_EQ(0.0, box[10].GetMax());
    EXPECT_EQ(0.0, box[11].GetMax());
    box[11].SetMinMax(-2.0, 5.0);
    box[0].SetMinMax(1.0, 2.0);
    // The const view must show the values written through the non-const index operator, for low
    // and high dimensions alike.
    GkExtentNd const& view = box;
    EXPECT_EQ(-2.0, view[11].GetMin());
    EXPECT_EQ(5.0, view[11].GetMax());
    EXPECT_EQ(0.0, view[10].GetMax());
    EXPECT_EQ(1.0, view[0].GetMin());
    EXPECT_TRUE(cap.codes.empty());
}

TEST(GkExtentNd, IndexBeyondDimensionIsAssertedAndHarmless)
{
    ReportCapture cap;
    GkExtentNd box(2);
    box[0].SetMinMax(0.0, 1.0);
    box[1].SetMinMax(0.0, 1.0);
    // A write through a bad index reaches no dimension.
    box[2].SetMinMax(7.0, 8.0);
    box[100].SetMinMax(7.0, 8.0);
    EXPECT_EQ(2, cap.Count(1005));
    // This read and the two below bring the reports from 2 to 5. They also show an empty interval,
    // so the 7 to 8 written through a bad index earlier is not seen again by later bad reads.
    EXPECT_EQ(1e20, box[5].GetMin());
    GkExtentNd const& view = box;
    EXPECT_EQ(1e20, view[2].GetMin());
    EXPECT_EQ(-1e20, view[2].GetMax());
    EXPECT_EQ(5, cap.Count(1005));
    EXPECT_EQ(1.0, view[1].GetMax());
    EXPECT_EQ(0.0, view[0].GetMin());
    EXPECT_NE(std::string::npos, cap.Text().find("GkExtentNd("));

    GkExtentNd large(11);
    // Valid indices of an 11-dimensional box end at 10, so 11 is the first bad one; the last real
    // dimension must keep its 0.
    large[11].SetMinMax(7.0, 8.0);
    EXPECT_EQ(0.0, large[10].GetMax());
}

TEST(GkExtentNd, ClampVectorWrapsPeriodicAndCounts)
{
    ReportCapture cap;
    GkExtentNd box(2);
    box[0].SetMinMax(0.0, 1.0);
    box[1].SetMinMax(0.0, kTwoPi);
    GkTA<double> v(0, nullptr, 0);
    // 1.5 is clamped to 1 and counted. 7.0 lies in a periodic dimension, so one period is taken
    // off, and wrapping is not counted.
    Fill(v, {1.5, 7.0});
    GkTA<int> periodic(0, nullptr, 0);
    Fill(periodic, {0, 1});
    GkTA<unsigned long> counts(0, nullptr, 0);
    Fill(counts, {0ul, 0ul});
    GkTA<double> out(0, nullptr, 0);

    box.ClampVector(v, &periodic, out, &counts);
    ASSERT_EQ(2u, out.GetSize());
    EXPECT_EQ(1.0, out[0]);
    EXPECT_EQ(7.0 - kTwoPi, out[1]);
    EXPECT_EQ((std::vector<unsigned long>{1, 0}), Items(counts));

    box.ClampVector(v, &periodic, out, &counts);
    // Counts add up over calls: the same input again turns 1 into 2.
    EXPECT_EQ((std::vector<unsigned long>{2, 0}), Items(counts));
    EXPECT_TRUE(cap.codes.empty());
}

TEST(GkExtentNd, ClampVectorCountsOnlyRealMoves)
{
    ReportCapture cap;
    GkExtentNd box(3);
    for (unsigned long i = 0; i < 3; ++i)
        box[i].SetMinMax(0.0, 1.0);
    GkTA<double> v(0, nullptr, 0);
    // The first value is above the limit by just 5e-13. It still becomes exactly 1.0, but the move
    // is too small to be counted; the move of 0.25 is counted.
    Fill(v, {1.0 + 5e-13, 0.5, -0.25});
    GkTA<unsigned long> counts(0, nullptr, 0); // grown and zero-filled by the call
    GkTA<double> out(0, nullptr, 0);
    box.ClampVector(v, nullptr, out, &counts);
    EXPECT_EQ((std::vector<double>{1.0, 0.5, 0.0}), Items(out));
    EXPECT_EQ((std::vector<unsigned long>{0, 0, 1}), Items(counts));

    // Without counts everything is clamped and nothing else changes.
    Fill(v, {3.0, -1.0, 0.75});
    box.ClampVector(v, nullptr, out, nullptr);
    EXPECT_EQ((std::vector<double>{1.0, 0.0, 0.75}), Items(out));
    EXPECT_EQ((std::vector<unsigned long>{0, 0, 1}), Items(counts));
    EXPECT_TRUE(cap.codes.empty());
}

TEST(GkExtentNd, ClampVectorInPlaceAndBeyondTenDimensions)
{
    ReportCapture cap;
    GkExtentNd box(12);
    std::vector<double> values;
    for (unsigned long i = 0; i < 12; ++i) {
        box[i].SetMinMax(0.0, 2.0);
        values.push_back(i % 2 ? 3.0 : 1.0);
    }
    GkTA<double> v(0, nullptr, 0);
    Fill(v, values);
    GkTA<int> periodic(0, nullptr, 0);
    std::vector<int> flags(12, 0);
    flags[11] = 1;
    Fill(periodic, flags);
    // Input and output are the same array, so each value has to be read before its slot is
    // written.
    box.ClampVector(v, &periodic, v, nullptr);
    std::vector<double> expected;
    for (unsigned long i = 0; i < 12; ++i)
        expected.push_back(i % 2 ? 2.0 : 1.0);
    expected[11] = 1.0; // wrapped by one period
    EXPECT_EQ(expected, Items(v));
    EXPECT_TRUE(cap.codes.empty());
}

// Boxes of up to ten dimensions and larger ones take different loops: the
// same pattern of values gives the same values and counts at every size.
TEST(GkExtentNd, ClampVectorCountsAlikeAtEverySize)
{
    ReportCapture cap;
    // The sizes lie on both sides of ten, with ten itself included.
    for (unsigned long const n : {4ul, 9ul, 10ul, 11ul, 13ul}) {
        SCOPED_TRACE(n);
        GkExtentNd box(n);
        std::vector<double> values;
        std::vector<int> flags;
        std::vector<double> expected;
        std::vector<unsigned long> counts;
        for (unsigned long i = 0; i < n; ++i) {
            box[i].SetMinMax(0.0, 1.0);
            // Above, inside, below within the counting tolerance, below, periodic.
            switch (i % 5) {
            case 0: values.push_back(1.5), expected.push_back(1.0), counts.push_back(2); break;
            case 1: values.push_back(0.25), expected.push_back(0.25), counts.push_back(0); break;
            case 2: values.push_back(-5e-13), expected.push_back(0.0), counts.push_back(0); break;
            case 3: values.push_back(-2.0), expected.push_back(0.0), counts.push_back(2); break;
            default: values.push_back(1.25), expected.push_back(0.25), counts.push_back(0); break;
            }
            flags.push_back(i % 5 == 4 ? 1 : 0);
        }
        GkTA<double> v(0, nullptr, 0);
        Fill(v, values);
        GkTA<int> periodic(0, nullptr, 0);
        Fill(periodic, flags);
        GkTA<unsigned long> hits(0, nullptr, 0);
        GkTA<double> out(0, nullptr, 0);
        box.ClampVector(v, &periodic, out, &hits);
        // The second identical call doubles the counts, which is why the table above expects 2 and
        // not 1.
        box.ClampVector(v, &periodic, out, &hits);
        EXPECT_EQ(expected, Items(out));
        EXPECT_EQ(counts, Items(hits));
        // Without flags the periodic slot is clamped and counted as well.
        GkTA<unsigned long> plain(0, nullptr, 0);
        box.ClampVector(v, nullptr, out, &plain);
        // Slots 4, 9 and so on hold 1.25, which wrapped to 0.25 before; without flags it is
        // clamped to 1.0 and counted once.
        for (unsigned long i = 4; i < n; i += 5) {
            expected[i] = 1.0;
            counts[i] = 1;
        }
        // plain has seen a single call, so the counts of 2 collected over two calls drop to 1.
        for (unsigned long i = 0; i < n; ++i)
            if (counts[i] == 2)
                counts[i] = 1;
        EXPECT_EQ(expected, Items(out));
        EXPECT_EQ(counts, Items(plain));
    }
    EXPECT_TRUE(cap.codes.empty());
}

TEST(GkExtentNd, ClampVectorWithWrongSizes)
{
    ReportCapture cap;
    GkExtentNd box(3);
    for (unsigned long i = 0; i < 3; ++i)
        box[i].SetMinMax(0.0, 1.0);
    GkTA<double> v(0, nullptr, 0);
    Fill(v, {2.0});
    GkTA<int> periodic(0, nullptr, 0);
    Fill(periodic, {0});
    GkTA<double> out(0, nullptr, 0);
    Fill(out, {9.0, 9.0, 9.0, 9.0});
    box.ClampVector(v, &periodic, out, nullptr);
    // One report is for the short value array and one for the short flag array.
    EXPECT_EQ(2, cap.Count(1005));
    // The existing values are handled; the slots of missing ones stay as they were.
    EXPECT_EQ((std::vector<double>{1.0, 9.0, 9.0}), Items(out));

    cap.Clear();
    Fill(v, {2.0, -1.0, 0.5, 4.0});
    box.ClampVector(v, nullptr, out, nullptr);
    EXPECT_EQ(1, cap.Count(1005));
    // The surplus fourth value is ignored, and the output has the size of the box, not of the
    // input.
    EXPECT_EQ((std::vector<double>{1.0, 0.0, 0.5}), Items(out));
}

TEST(GkExtentNd, Dump)
{
    ReportCapture cap;
    GkExtentNd box(2);
    box[0].SetMinMax(0.0, 1.0);
    box.Dump();
    // The text arrives in separate pieces: a header, then index, interval and line end for each
    // dimension. The second dimension was never set, so its empty interval prints as 1e20 and
    // -1e20 written out in full.
    std::vector<std::string> const expected = {
        "GkExtentNd =, Dimension = 2\n",
        "\t[0] = ",
        " [0.0000000000000000 -> 1.0000000000000000] ",
        "\n",
        "\t[1] = ",
        " [100000000000000000000.0000000000000000 -> -100000000000000000000.0000000000000000] ",
        "\n",
    };
    EXPECT_EQ(expected, cap.pieces);
}

TEST(GkExtentNd, ExhaustedMemoryThrows)
{
    // Makes the next allocation fail. A box of 20 dimensions needs extra memory, so its
    // constructor has to throw.
    gkos_SetAllocationFailures(1);
    EXPECT_THROW(GkExtentNd box(20), std::bad_alloc);
    // The setting outlives the statement above, so it must be cleared before the next box is
    // built.
    gkos_SetAllocationFailures(0);
    GkExtentNd fine(20);
    EXPECT_EQ(0.0, fine[19].GetMax());
}
