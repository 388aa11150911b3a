/*
 * Pins down the arithmetic, storage, status codes and error reports of GkMatrix and GkPointMatrix.
 * Many tests build a small matrix with Mat, run an operation on it and compare the result with
 * hand-worked numbers through ExpectMat. Operations answer with a status: 1000 is success, 1023 a
 * result reached through a nearly singular matrix, 1001 and 1007 refusals. A ReportCapture
 * declared before the calls collects the reports, since some refusals are reported and others only
 * returned; its counts add up over a test until Clear.
 */
#include "GkMatrix.h"

#include "GkTArray.h"
#include "gkos_memory.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <random>
#include <vector>

namespace {

// A matrix filled from rows given in order.
std::unique_ptr<GkMatrix> Mat(std::vector<std::vector<double>> const& rows)
{
    // The first row fixes the column count, so the list must hold at least one row and the rows
    // should have equal length.
    auto m = std::make_unique<GkMatrix>(rows.size(), rows[0].size());
    for (unsigned long i = 0; i < rows.size(); ++i)
        for (unsigned long j = 0; j < rows[i].size(); ++j)
            m->SetAt(i, j, rows[i][j]);
    return m;
}

void ExpectMat(const GkMatrix& m, std::vector<std::vector<double>> const& rows, double tol)
{
    // ASSERT leaves only this helper, not the calling test. It still keeps the loops below from
    // reading past a matrix of another size.
    ASSERT_EQ(m.GetNumRows(), rows.size());
    ASSERT_EQ(m.GetNumColumns(), rows[0].size());
    for (unsigned long i = 0; i < rows.size(); ++i)
        for (unsigned long j = 0; j < rows[i].size(); ++j)
            EXPECT_NEAR(m.GetAt(i, j), rows[i][j], tol) << "(" << i << "," << j << ")";
}

GkTA<double> Arr(std::initializer_list<double> v)
{
    // The arguments are room, caller's buffer and starting size, so this array starts empty and
    // without a buffer.
    GkTA<double> a(0, nullptr, 0);
    for (double x : v)
        a.Add(x);
    return a;
}

} // namespace

TEST(GkMatrix, StorageInlineUpToSixBySix)
{
    // With every allocation failing, only matrices that need none survive.
    gkos_SetAllocationFailures(-1);
    // Throws are noted in flags and judged later, because a failing expectation would itself need
    // memory for its message.
    bool inlineThrew = false;
    try {
        GkMatrix m(6, 6);
        m.MakeIdentity();
        EXPECT_EQ(m[5][5], 1.0);
        EXPECT_EQ(m.GetMemPool(), nullptr);
        GkMatrix copy(m);
        EXPECT_EQ(copy[5][5], 1.0);
    } catch (std::bad_alloc const&) {
        inlineThrew = true;
    }
    bool bigThrew = false;
    try {
        // Seven entries are far fewer than the 36 of a 6 by 6 matrix, yet this one allocates: the
        // inline limit holds for rows and columns separately, not for their product.
        GkMatrix m(7, 1);
    } catch (std::bad_alloc const&) {
        bigThrew = true;
    }
    // Allocation must work again before the expectations and the matrices below, which need the
    // heap.
    gkos_SetAllocationFailures(0);
    EXPECT_FALSE(inlineThrew);
    EXPECT_TRUE(bigThrew);

    for (auto const& size : {std::pair<unsigned long, unsigned long>(7, 1), {1, 7}}) {
        GkMatrix m(size.first, size.second);
        for (unsigned long i = 0; i < size.first; ++i)
            for (unsigned long j = 0; j < size.second; ++j)
                EXPECT_EQ(m.GetAt(i, j), 0.0);
    }
}

// Small matrices are zeroed as the allocated ones are, whatever the memory
// held before: equation objects leave their Jacobian's zero entries unwritten.
TEST(GkMatrix, InlineStorageStartsZeroed)
{
    for (auto const& size : {std::pair<unsigned long, unsigned long>(6, 6), {3, 4}, {1, 1}}) {
        // The matrix is built over bytes set to a nonzero pattern, so an entry the constructor
        // left unwritten could not pass as 0.0 by luck.
        alignas(GkMatrix) unsigned char block[sizeof(GkMatrix)];
        std::memset(block, 0xA5, sizeof block);
        GkMatrix* m = new (block) GkMatrix(size.first, size.second);
        for (unsigned long i = 0; i < size.first; ++i)
            for (unsigned long j = 0; j < size.second; ++j)
                EXPECT_EQ(m->GetAt(i, j), 0.0) << i << "," << j;
        // An object made by placement new in a local buffer has to be destroyed by hand; delete
        // would try to free stack memory.
        m->~GkMatrix();
    }
}

TEST(GkMatrix, ConstructionAssertsAndIndexChecks)
{
    ReportCapture cap;
    {
        // A zero dimension is reported once from the constructor and does not throw, so the object
        // still goes through its destructor at the end of this block.
        GkMatrix z(0, 3);
        EXPECT_EQ(cap.Count(1005), 1);
        EXPECT_NE(cap.Text().find("GkMatrix("), std::string::npos);
    }
    cap.Clear();
    auto m = Mat({{1, 2}, {3, 4}});
    // Valid indices are 0 and 1. A read outside them gives 0.0, a write is dropped, and a bad row
    // still yields a non-null pointer; the three calls make one 1005 report each.
    EXPECT_EQ(m->GetAt(2, 0), 0.0);
    m->SetAt(0, 2, 9.0);
    double* row = (*m)[5];
    EXPECT_EQ(cap.Count(1005), 3);
    ASSERT_NE(row, nullptr);
    ExpectMat(*m, {{1, 2}, {3, 4}}, 0);
    EXPECT_EQ((*m)[1][0], 3.0);
}

TEST(GkMatrix, ConstructorsFromVectorsAndPlacement)
{
    // The three vectors become the rows of the matrix, unlike the axes of a placement below, which
    // become columns.
    GkMatrix r(GkVector3d(1, 2, 3), GkVector3d(4, 5, 6), GkVector3d(7, 8, 10));
    ExpectMat(r, {{1, 2, 3}, {4, 5, 6}, {7, 8, 10}}, 0);
    GkMatrix copy(r);
    ExpectMat(copy, {{1, 2, 3}, {4, 5, 6}, {7, 8, 10}}, 0);
    // Eight rows exceed the inline limit, so this copy goes through allocated storage, and the
    // last entry shows that the copy reaches its end.
    GkMatrix big(8, 8);
    big.SetAt(7, 7, 3.0);
    GkMatrix bigCopy(big);
    EXPECT_EQ(bigCopy.GetAt(7, 7), 3.0);

    GkAxis2Placement p;
    // The X axis (0, 1, 0) and Y axis (-1, 0, 0) give Z = X x Y = (0, 0, 1). The axes fill the
    // first three columns and the origin the fourth.
    p.SetCanonical(GkVector3d(1, 2, 3), GkVector3d(0, 1, 0), GkVector3d(-1, 0, 0));
    GkMatrix m(p);
    ExpectMat(m, {{0, -1, 0, 1}, {1, 0, 0, 2}, {0, 0, 1, 3}, {0, 0, 0, 1}}, 1e-15);
    // Scale factors multiply the axis columns: the Y column (-1, 0, 0) times 3 puts -3 in the
    // first row. The origin column stays unscaled.
    GkMatrix s(p, GkVector3d(2, 3, 4));
    ExpectMat(s, {{0, -3, 0, 1}, {2, 0, 0, 2}, {0, 0, 4, 3}, {0, 0, 0, 1}}, 1e-15);
}

TEST(GkMatrix, AddMultiplyAndSizeChecks)
{
    ReportCapture cap;
    auto a = Mat({{1, 2, 3}, {4, 5, 6}});
    auto b = Mat({{1, 0}, {0, 1}, {1, 1}});
    GkMatrix c(2, 2);
    // Row (1, 2, 3) times the columns (1, 0, 1) and (0, 1, 1) gives 1 + 3 = 4 and 2 + 3 = 5.
    EXPECT_EQ(a->Multiply(*b, c), 1000);
    ExpectMat(c, {{4, 5}, {10, 11}}, 0);
    // The product is 2 by 2, so a 2 by 3 result is refused. The sevens would show a partial write
    // made before the size check.
    auto wrong = Mat({{7, 7, 7}, {7, 7, 7}});
    EXPECT_EQ(a->Multiply(*b, *wrong), 1001);
    ExpectMat(*wrong, {{7, 7, 7}, {7, 7, 7}}, 0);
    EXPECT_EQ(cap.Count(1001), 1);

    GkMatrix sum(2, 3);
    EXPECT_EQ(a->Add(*a, sum), 1000);
    ExpectMat(sum, {{2, 4, 6}, {8, 10, 12}}, 0);
    EXPECT_EQ(a->Add(*b, sum), 1001);
    EXPECT_EQ(cap.Count(1001), 2);

    EXPECT_EQ(a->MultiplyBy(-2.0), 1000);
    ExpectMat(*a, {{-2, -4, -6}, {-8, -10, -12}}, 0);

    // The result array starts with one element and must be resized to the three rows of b. The
    // last entry is 2 + 3 = 5.
    GkTA<double> r = Arr({5});
    EXPECT_EQ(b->MultiplyVector(Arr({2, 3}), r), 1000);
    ASSERT_EQ(r.GetSize(), 3u);
    EXPECT_EQ(r[0], 2.0);
    EXPECT_EQ(r[1], 3.0);
    EXPECT_EQ(r[2], 5.0);
    // The vector needs as many elements as b has columns, two; the refusal leaves the earlier
    // result's size alone.
    EXPECT_EQ(b->MultiplyVector(Arr({1, 2, 3}), r), 1001);
    EXPECT_EQ(r.GetSize(), 3u);
    EXPECT_EQ(cap.Count(1001), 3);

    // With 3 rows and 2 columns, b has neither an identity nor a 3 by 3 determinant. The output d
    // keeps its -1 on refusal.
    EXPECT_EQ(b->MakeIdentity(), 1001);
    double d = -1;
    EXPECT_EQ(b->Compute3x3Determinant(d), 1001);
    EXPECT_EQ(d, -1.0);
    EXPECT_EQ(cap.Count(1001), 5);
    // Expanding along the first row gives 2 * (3 * 4 - 0 * 1) + 1 * (1 * 1 - 3 * 0) = 25.
    auto m3 = Mat({{2, 0, 1}, {1, 3, 0}, {0, 1, 4}});
    EXPECT_EQ(m3->Compute3x3Determinant(d), 1000);
    EXPECT_EQ(d, 25.0);
}

TEST(GkMatrix, LUDecompose)
{
    ReportCapture cap;
    unsigned long piv[2] = {9, 9};
    // A row of zeros is refused with 1001, whereas a singular matrix without such a row goes
    // through with 1023 below.
    auto zeroRow = Mat({{1, 2}, {0, 0}});
    EXPECT_EQ(zeroRow->LUDecompose(piv), 1001);
    auto swap = Mat({{0, 1}, {1, 0}});
    EXPECT_EQ(swap->LUDecompose(piv), 1000);
    // Each entry names the row exchanged at that step, not the final order: step 0 swaps rows 0
    // and 1, step 1 leaves row 1 in place. A final permutation would read 1, 0.
    EXPECT_EQ(piv[0], 1u);
    EXPECT_EQ(piv[1], 1u);
    auto sing = Mat({{1, 1}, {1, 1}});
    EXPECT_EQ(sing->LUDecompose(piv), 1023);
    // Elimination leaves 1 - 1 = 0 as the second pivot. It is replaced by 1e-12 so that a later
    // substitution can divide by it, and 1023 tells the caller.
    EXPECT_EQ(sing->GetAt(1, 1), 1e-12);
    EXPECT_TRUE(cap.codes.empty());
    // Unlike the outcomes above, a matrix that is not square is reported as well as returned.
    auto rect = Mat({{1, 2, 3}, {4, 5, 6}});
    EXPECT_EQ(rect->LUDecompose(piv), 1007);
    EXPECT_EQ(cap.Count(1007), 1);
}

TEST(GkMatrix, SolveLinearSystem)
{
    ReportCapture cap;
    GkTA<double> x(0, nullptr, 0);
    auto diag = Mat({{2, 0}, {0, 4}});
    EXPECT_EQ(diag->SolveLinearSystem(Arr({2, 4}), x), 1000);
    ASSERT_EQ(x.GetSize(), 2u);
    EXPECT_EQ(x[0], 1.0);
    EXPECT_EQ(x[1], 1.0);
    ExpectMat(*diag, {{2, 0}, {0, 4}}, 0); // unchanged

    auto sing = Mat({{1, 1}, {1, 1}});
    EXPECT_EQ(sing->SolveLinearSystem(Arr({1, 2}), x), 1023);
    // On equal candidates the pivot goes to the later row, so the right side becomes (2, 1).
    // Elimination leaves 1 - 2 = -1, divided by the substitute pivot 1e-12 this is -1e12, and x[0]
    // = 2 + 1e12. Taking the earlier row would change both values.
    EXPECT_EQ(x[0], 1000000000002.0);
    EXPECT_EQ(x[1], -1000000000000.0);
    EXPECT_TRUE(cap.codes.empty());

    // The last equation gives x[0] = 6 at once; the others become y + z = -8 and 3y + 2z = -1,
    // hence 15 and -23.
    auto m3 = Mat({{2, 1, 1}, {1, 3, 2}, {1, 0, 0}});
    EXPECT_EQ(m3->SolveLinearSystem(Arr({4, 5, 6}), x), 1000);
    EXPECT_NEAR(x[0], 6, 1e-12);
    EXPECT_NEAR(x[1], 15, 1e-12);
    EXPECT_NEAR(x[2], -23, 1e-12);

    // A right side of the wrong length is refused with 1007, and this refusal is reported.
    EXPECT_EQ(diag->SolveLinearSystem(Arr({1, 2, 3}), x), 1007);
    EXPECT_EQ(cap.Count(1007), 1);
    auto zero = Mat({{0, 0}, {0, 1}});
    EXPECT_EQ(zero->SolveLinearSystem(Arr({1, 1}), x), 1001);
    EXPECT_EQ(cap.Count(1001), 0); // the decomposition's refusal is not reported
}

// The small systems the Newton solvers solve at every step take a path of
// their own; it must answer exactly as the decomposition and substitution do,
// bit for bit and status for status: well conditioned, row swaps, right
// sides with leading zeros, nearly singular (1023) and zero rows (1001).
TEST(GkMatrix, SmallSystemsSolveExactlyAsTheDecomposition)
{
    // The fixed seed repeats the same systems on every run, so the size and trial printed with a
    // failure are enough to find it again.
    std::mt19937 random(4321);
    std::uniform_real_distribution<double> value(-3.0, 3.0);
    int compared = 0;
    // Sizes start at 2 because the cases below need a second row, and end at 6, the size of the
    // pivots array.
    for (unsigned long n = 2; n <= 6; ++n) {
        for (int trial = 0; trial < 60; ++trial) {
            GkMatrix a(n, n);
            for (unsigned long i = 0; i < n; ++i)
                for (unsigned long j = 0; j < n; ++j)
                    a.SetAt(i, j, value(random));
            int const kind = trial % 6;
            if (kind == 1) // the last row a copy of the first: singular
                for (unsigned long j = 0; j < n; ++j)
                    a.SetAt(n - 1, j, a.GetAt(0, j));
            // The zero row moves with size and trial: for n = 5, trials 2, 8, 14, 20 and 26 clear
            // rows 2, 3, 4, 0 and 1.
            if (kind == 2) // a zero row
                for (unsigned long j = 0; j < n; ++j)
                    a.SetAt(trial % n, j, 0.0);
            // The factors differ from 1 by only a few units in the last place, and column 0 is
            // copied exactly, so elimination leaves little but rounding in row 1.
            if (kind == 3) // nearly singular
                for (unsigned long j = 0; j < n; ++j)
                    a.SetAt(1, j, a.GetAt(0, j) * (1.0 + 1e-15 * (double)j));
            if (kind == 4) // tiny leading column: the pivot moves
                a.SetAt(0, 0, 1e-14);
            GkTA<double> b(0, nullptr, 0);
            for (unsigned long i = 0; i < n; ++i)
                b.Add(kind == 5 && i < n / 2 ? 0.0 : value(random));

            // LUDecompose overwrites its matrix, so it works on a copy and the original stays for
            // SolveLinearSystem.
            GkMatrix lu(a);
            unsigned long pivots[6];
            GkTA<double> expected(0, nullptr, 0);
            expected.SetSize(n);
            long status = lu.LUDecompose(pivots);
            // A 1023 from the decomposition survives a successful substitution; only a failing
            // substitution replaces it. SolveLinearSystem must combine the two statuses in the
            // same way.
            if (status == 1000 || status == 1023) {
                long const solved = lu.SolveWithLUMatrix(pivots, b, expected);
                if (solved != 1000)
                    status = solved;
            }
            GkTA<double> x(0, nullptr, 0);
            ASSERT_EQ(status, a.SolveLinearSystem(b, x)) << n << " " << trial;
            // A refused system has no solution to compare.
            if (status == 1001)
                continue;
            ASSERT_EQ(n, x.GetSize());
            for (unsigned long i = 0; i < n; ++i)
                EXPECT_EQ(expected[i], x[i]) << n << " " << trial << " " << i;
            // The right side may be the solution's array.
            GkTA<double> inPlace(b);
            ASSERT_EQ(status, a.SolveLinearSystem(inPlace, inPlace));
            for (unsigned long i = 0; i < n; ++i)
                EXPECT_EQ(expected[i], inPlace[i]) << n << " " << trial << " " << i;
            ++compared;
        }
    }
    // Guards against a loop that compares nothing. Of 5 * 60 = 300 systems the 50 with a zero row
    // are skipped, which leaves 250 if no other is refused.
    EXPECT_GT(compared, 200);
}

TEST(GkMatrix, SolveWithLUMatrixInPlace)
{
    auto m = Mat({{4, 3}, {6, 3}});
    unsigned long piv[2];
    ASSERT_EQ(m->LUDecompose(piv), 1000);
    // The pivot 6 swaps the rows, so the solver must reorder the right side to (12, 10) while
    // writing the solution over it. Then 10 - 12 * 2/3 = 2, x[1] = 2 / 1 and x[0] = (12 - 3 * 2) /
    // 6 = 1.
    GkTA<double> bx = Arr({10, 12});
    EXPECT_EQ(m->SolveWithLUMatrix(piv, bx, bx), 1000);
    EXPECT_NEAR(bx[0], 1, 1e-14);
    EXPECT_NEAR(bx[1], 2, 1e-14);
}

TEST(GkMatrix, Invert)
{
    ReportCapture cap;
    // The determinant is 4 * 6 - 7 * 2 = 10, so the inverse is (6, -7; -2, 4) / 10.
    auto m = Mat({{4, 7}, {2, 6}});
    EXPECT_EQ(m->Invert(), 1000);
    ExpectMat(*m, {{0.6, -0.7}, {-0.2, 0.4}}, 1e-15);
    // Invert refuses a singular matrix and leaves its entries as they were, without a report. A
    // matrix that is not square is refused with the same status but reported.
    auto sing = Mat({{1, 2}, {2, 4}});
    EXPECT_EQ(sing->Invert(), 1001);
    ExpectMat(*sing, {{1, 2}, {2, 4}}, 0);
    EXPECT_TRUE(cap.codes.empty());
    auto rect = Mat({{1, 2, 3}});
    EXPECT_EQ(rect->Invert(), 1001);
    EXPECT_EQ(cap.Count(1001), 1);

    // More than 16 rows: the work column leaves its local buffer.
    GkMatrix big(20, 20);
    big.MakeIdentity();
    for (unsigned long i = 0; i < 20; ++i)
        big.SetAt(i, i, 2.0);
    // The one entry off the diagonal becomes -1 / (2 * 2) = -0.25 in the inverse.
    big.SetAt(0, 19, 1.0);
    EXPECT_EQ(big.Invert(), 1000);
    EXPECT_EQ(big.GetAt(5, 5), 0.5);
    EXPECT_EQ(big.GetAt(0, 19), -0.25);
}

TEST(GkMatrix, MoreRowsThanTheLUTablesAreRefused)
{
    ReportCapture cap;
    // An identity matrix is as well conditioned as can be, so its size alone causes the refusals.
    GkMatrix big(1001, 1001);
    big.MakeIdentity();
    std::vector<unsigned long> piv(1001, 0);
    EXPECT_EQ(big.LUDecompose(piv.data()), 1007);
    EXPECT_EQ(cap.Count(1007), 1);
    EXPECT_EQ(big.GetAt(1000, 1000), 1.0); // untouched
    // Invert answers with its own status and report: the count of 1007 rises only from LUDecompose
    // and SolveLinearSystem and ends at 2.
    EXPECT_EQ(big.Invert(), 1001);
    EXPECT_EQ(cap.Count(1001), 1);
    EXPECT_EQ(big.GetAt(1000, 1000), 1.0);
    // The right side has the matching 1001 elements, so its length cannot be the reason for the
    // 1007.
    GkTA<double> b(1001, nullptr, 1001), x(0, nullptr, 0);
    EXPECT_EQ(big.SolveLinearSystem(b, x), 1007);
    EXPECT_EQ(cap.Count(1007), 2);
}

TEST(GkMatrix, SolveZeroLinearSystem)
{
    ReportCapture cap;
    // Holds the coefficients and the expected solution. In the last case (1, -2, 1) gives 1 - 4 +
    // 3 = 0 in the first row and 1 - 2 + 1 = 0 in the third.
    struct Case {
        std::vector<std::vector<double>> a;
        std::vector<double> x;
    } const cases[] = {
        {{{1, 1}, {1, 1}}, {1, -1}},
        {{{1, 0}, {0, 0}}, {0, 1}},
        {{{0, 0}, {0, 1}}, {1, 1}},
        {{{1, 2, 3}, {2, 4, 6}, {1, 1, 1}}, {1, -2, 1}},
    };
    for (auto const& c : cases) {
        auto m = Mat(c.a);
        // Four old elements show that the array is cut to the matrix's size.
        GkTA<double> x = Arr({9, 9, 9, 9});
        EXPECT_EQ(m->SolveZeroLinearSystem(x), 1000);
        ASSERT_EQ(x.GetSize(), c.x.size());
        for (unsigned long i = 0; i < c.x.size(); ++i)
            EXPECT_NEAR(x[i], c.x[i], 1e-12);
    }
    EXPECT_TRUE(cap.codes.empty());
    auto rect = Mat({{1, 2, 3}});
    // On refusal the result array is emptied, so an old solution cannot be taken for a new one.
    GkTA<double> x = Arr({1});
    EXPECT_EQ(rect->SolveZeroLinearSystem(x), 1001);
    EXPECT_EQ(x.GetSize(), 0u);
}

TEST(GkMatrix, EigenValuesAndVectors)
{
    ReportCapture cap;
    auto d = Mat({{1, 0, 0}, {0, 3, 0}, {0, 0, 2}});
    unsigned long count = 0;
    double values[3];
    // Values come largest first, not in the order of the diagonal.
    EXPECT_EQ(d->Compute3x3EigenValues(count, values), 1000);
    ASSERT_EQ(count, 3u);
    EXPECT_NEAR(values[0], 3, 1e-12);
    EXPECT_NEAR(values[1], 2, 1e-12);
    EXPECT_NEAR(values[2], 1, 1e-12);

    GkVector3d vectors[3];
    // This call rewrites count and values: only 2 remains, moved to index 0 beside its vector.
    // Read just the first count entries, and do not reuse values from Compute3x3EigenValues
    // afterwards.
    EXPECT_EQ(d->Compute3x3EigenVectors(count, values, vectors), 1000);
    ASSERT_EQ(count, 1u);
    EXPECT_NEAR(values[0], 2, 1e-12);
    EXPECT_NEAR(vectors[0].x, 0, 1e-12);
    EXPECT_NEAR(vectors[0].y, 0, 1e-12);
    EXPECT_NEAR(vectors[0].z, 1, 1e-12);

    auto s = Mat({{2, 1, 0}, {1, 2, 0}, {0, 0, 5}});
    // The upper block has eigenvalues 2 + 1 = 3 and 2 - 1 = 1. The vectors are not unit length:
    // (1, 1, 0) has length sqrt(2), so a caller needing directions must normalise them.
    EXPECT_EQ(s->Compute3x3EigenVectors(count, values, vectors), 1000);
    ASSERT_EQ(count, 2u);
    EXPECT_NEAR(values[0], 3, 1e-12);
    EXPECT_NEAR(values[1], 1, 1e-12);
    EXPECT_NEAR(vectors[0].x, 1, 1e-9);
    EXPECT_NEAR(vectors[0].y, 1, 1e-9);
    EXPECT_NEAR(vectors[0].z, 0, 1e-9);
    EXPECT_NEAR(vectors[1].x, 1, 1e-9);
    EXPECT_NEAR(vectors[1].y, -1, 1e-9);
    EXPECT_NEAR(vectors[1].z, 0, 1e-9);
    EXPECT_TRUE(cap.codes.empty());

    auto rect = Mat({{1, 2, 3}, {4, 5, 6}});
    // A nonzero start proves that the refusal itself sets the count to 0.
    count = 7;
    EXPECT_EQ(rect->Compute3x3EigenValues(count, values), 1001);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(rect->Compute3x3EigenVectors(count, values, vectors), 1001);
    EXPECT_EQ(cap.Count(1001), 2);
}

TEST(GkMatrix, ToGKAxis2PlacementRoundTrip)
{
    ReportCapture cap;
    GkAxis2Placement p;
    double const r = 1 / std::sqrt(2.0);
    ASSERT_EQ(p.SetCanonical(GkVector3d(1, -2, 3), GkVector3d(r, r, 0), GkVector3d(-r, r, 0)), 1000);
    // The first column is 2 * (r, r, 0), whose length is 2, so scale and axis can be told apart
    // again.
    GkMatrix m(p, GkVector3d(2, 3, 4));
    GkAxis2Placement q;
    GkVector3d scale;
    EXPECT_EQ(m.ToGKAxis2Placement(q, scale), 1000);
    EXPECT_NEAR(scale.x, 2, 1e-12);
    EXPECT_NEAR(scale.y, 3, 1e-12);
    EXPECT_NEAR(scale.z, 4, 1e-12);
    EXPECT_TRUE(q.GetOrigin() == p.GetOrigin());
    EXPECT_TRUE(q.GetXAxis() == p.GetXAxis());
    EXPECT_TRUE(q.GetYAxis() == p.GetYAxis());

    GkMatrix unit(p);
    EXPECT_EQ(unit.ToGKAxis2Placement(q, scale), 1000);
    EXPECT_EQ(scale.x, 1.0);
    EXPECT_EQ(scale.y, 1.0);
    EXPECT_EQ(scale.z, 1.0);

    // The third column has length 1, so only its direction against X x Y reveals the mirroring.
    // The sign is returned in the z scale, as the placement is set from X and Y alone.
    GkMatrix mirror(p, GkVector3d(1, 1, -1));
    EXPECT_EQ(mirror.ToGKAxis2Placement(q, scale), 1000);
    EXPECT_EQ(scale.z, -1.0);
    EXPECT_TRUE(cap.codes.empty());

    // A placement needs four rows and columns. The test asks for at least one report, not an exact
    // number, and leaves the status open.
    GkMatrix small(3, 3);
    small.MakeIdentity();
    small.ToGKAxis2Placement(q, scale);
    EXPECT_GE(cap.Count(1005), 1);
}

TEST(GkMatrix, PointMatrixPrePostMultiply)
{
    ReportCapture cap;
    GkPointMatrix pm(2, 2);
    pm.SetAt(0, 0, GkVector3d(0, 0, 0));
    pm.SetAt(0, 1, GkVector3d(1, 0, 0));
    pm.SetAt(1, 0, GkVector3d(0, 1, 0));
    pm.SetAt(1, 1, GkVector3d(1, 1, 1));
    // Bilinear patch at (u, v) = (0.25, 0.5): row (1-u, u), column (1-v, v).
    GkMatrix row(1, 2), col(2, 1);
    row.SetAt(0, 0, 0.75);
    row.SetAt(0, 1, 0.25);
    col.SetAt(0, 0, 0.5);
    col.SetAt(1, 0, 0.5);
    // The weights are 0.75 * 0.5 = 0.375 for the first row's points and 0.25 * 0.5 = 0.125 for the
    // second's. So x = 0.375 + 0.125, y = 0.125 + 0.125 and z = 0.125.
    GkVector3d p = pm.PrePostMultiply(row, col);
    EXPECT_DOUBLE_EQ(p.x, 0.5);
    EXPECT_DOUBLE_EQ(p.y, 0.25);
    EXPECT_DOUBLE_EQ(p.z, 0.125);
    EXPECT_TRUE(cap.codes.empty());
    // Three weights cannot meet two rows of points. They are ones so that a product formed
    // regardless would have a nonzero x.
    GkMatrix badRow(1, 3);
    badRow.SetAt(0, 0, 1);
    badRow.SetAt(0, 1, 1);
    badRow.SetAt(0, 2, 1);
    p = pm.PrePostMultiply(badRow, col);
    EXPECT_EQ(cap.Count(1005), 1);
    EXPECT_EQ(p.x, 0.0);
}

TEST(GkMatrix, Dump)
{
    ReportCapture cap;
    GkMatrix m(1, 1);
    m.SetAt(0, 0, 0.5);
    m.Dump();
    // Pieces are compared one by one, so the split of the output into four writes is fixed as well
    // as its text, with 16 decimals per entry.
    std::vector<std::string> const expected = {"GkMatrix =  # Rows = 1,  # Columns = 1\n", "      [0] = ",
                                               "0.5000000000000000   ", "\n"};
    EXPECT_EQ(cap.pieces, expected);
}
