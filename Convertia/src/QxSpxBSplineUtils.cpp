// Knot vectors, weights and the NURBS builders of the readers.

#include "QxSpxBSplineUtils.h"

#include "QxSpxCollection.h"

#include <cmath>
#include <new>

// Reports the code with its line and hands it back, so the macros can report and return in one
// statement. A status passed up through QX_CHECK is reported again at each level that uses it.
static long my_Fail(long code, int line)
{
    gkos_ErrorMessage(code, "QxSpxBSplineUtils", line, static_cast<unsigned short const*>(nullptr));
    return code;
}
#define QX_FAIL(code) my_Fail((code), __LINE__)
#define QX_CHECK(expr)                                                                            \
    do {                                                                                          \
        long qx_status_ = (expr);                                                                 \
        if (qx_status_ != 1000)                                                                   \
            return my_Fail(qx_status_, __LINE__);                                                 \
    } while (0)

// Arrays of the outside library are sized by their last index; a count that
// does not fit its int argument is refused before it is asked for.
static bool my_Fits(unsigned int count) { return count >= 1 && count <= 0x7fffffffu; }

// Expands distinct values with their multiplicities into a full knot vector. Values 0, 1, 2 with
// multiplicities 4, 1, 4 give the nine knots 0 0 0 0 1 2 2 2 2, and knotCount must then be 9.
// After a failure knots is null.
long MakeBSplineKnots(unsigned int knotCount, unsigned int valueCount, QxStdVector<double> const& values,
                      QxStdVector<int> const& multiplicities, stacks* workspace, double*& knots)
{
    knots = nullptr;
    if (!my_Fits(knotCount) || valueCount != values.size() || multiplicities.size() != values.size())
        return QX_FAIL(1001);
    // Summed in 64 bits: a few large int multiplicities could wrap a 32-bit sum round to knotCount
    // and pass the test below.
    unsigned long long total = 0;
    for (unsigned int j = 0; j < valueCount; ++j) {
        if (multiplicities[j] < 1 || !std::isfinite(values[j]))
            return QX_FAIL(1001);
        // Equal neighbours are let through, so a value may be split over two entries; a drop is
        // refused because knots must not decrease.
        if (j > 0 && values[j] < values[j - 1])
            return QX_FAIL(1001);
        total += static_cast<unsigned long long>(multiplicities[j]);
    }
    if (total != knotCount)
        return QX_FAIL(1001);
    // The library takes the last index, not the count, so 9 knots ask for 8. The array belongs to
    // workspace, so no code here frees it.
    knots = S_getr1d(static_cast<int>(knotCount) - 1, workspace);
    if (!knots)
        return QX_FAIL(1002);
    unsigned int written = 0;
    for (unsigned int j = 0; j < valueCount && written < knotCount; ++j)
        for (int m = 0; m < multiplicities[j] && written < knotCount; ++m)
            knots[written++] = values[j];
    return 1000;
}

// Unit steps starting at minus degree. Degree 3 with 8 knots gives -3 to 4; with 4 poles the curve
// range knots[3] to knots[4] is then 0 to 1.
long MakeUniformKnots(unsigned int knotCount, unsigned int degree, stacks* workspace, double*& knots)
{
    knots = nullptr;
    if (!my_Fits(knotCount))
        return QX_FAIL(1001);
    knots = S_getr1d(static_cast<int>(knotCount) - 1, workspace);
    if (!knots)
        return QX_FAIL(1002);
    // Both operands are made double first; as unsigned numbers 0 - 3 would wrap to a huge value.
    for (unsigned int i = 0; i < knotCount; ++i)
        knots[i] = static_cast<double>(i) - static_cast<double>(degree);
    return 1000;
}

// Clamped ends with unit steps between. Degree 2 with 8 knots has 8 - 4 - 2 = 2 interior knots and
// gives 0 0 0 1 2 3 3 3; degree 2 with 6 knots has none and gives 0 0 0 1 1 1.
long MakeQuasiUniformKnots(unsigned int knotCount, unsigned int degree, stacks* workspace, double*& knots)
{
    knots = nullptr;
    // Fewer than degree + 1 poles leave no room for the clamped ends.
    if (!my_Fits(knotCount) || static_cast<unsigned long long>(knotCount) < 2ull * degree + 2ull)
        return QX_FAIL(1001);
    knots = S_getr1d(static_cast<int>(knotCount) - 1, workspace);
    if (!knots)
        return QX_FAIL(1002);
    unsigned int written = 0;
    for (unsigned int i = 0; i <= degree; ++i)
        knots[written++] = 0.0;
    // Cannot go below zero, because the check above, done in 64 bits, refused a knotCount under 2
    // * degree + 2.
    unsigned int const interior = knotCount - 2 * degree - 2;
    for (unsigned int i = 1; i <= interior; ++i)
        knots[written++] = static_cast<double>(i);
    for (unsigned int i = 0; i <= degree; ++i)
        knots[written++] = static_cast<double>(interior + 1);
    long status = qx_assert2(written == knotCount, "QxSpxBSplineUtils", __LINE__, 1005);
    if (status != 1000)
        return QX_FAIL(status);
    return 1000;
}

long MakeFlatWeights(stacks* workspace, unsigned int count, double*& weights)
{
    weights = nullptr;
    if (!my_Fits(count))
        return QX_FAIL(1001);
    weights = S_getr1d(static_cast<int>(count) - 1, workspace);
    if (!weights)
        return QX_FAIL(1002);
    for (unsigned int i = 0; i < count; ++i)
        weights[i] = 1.0;
    return 1000;
}

long MakeFlatWeights(stacks* workspace, unsigned int rows, unsigned int columns, double**& weights)
{
    weights = nullptr;
    if (!my_Fits(rows) || !my_Fits(columns))
        return QX_FAIL(1001);
    weights = S_getr2d(static_cast<int>(rows) - 1, static_cast<int>(columns) - 1, workspace);
    if (!weights)
        return QX_FAIL(1002);
    for (unsigned int i = 0; i < rows; ++i)
        for (unsigned int j = 0; j < columns; ++j)
            weights[i][j] = 1.0;
    return 1000;
}

// Takes the first count entries and ignores further ones, while the two-dimensional form demands
// the exact number of rows and columns. The data are checked before the array is asked for.
long MakeWeights(stacks* workspace, unsigned int count, QxStdVector<double> const& data, double*& weights)
{
    weights = nullptr;
    if (!my_Fits(count) || data.size() < count)
        return QX_FAIL(1001);
    // Written as a negated comparison so that NaN, for which the comparison is false, is refused
    // along with zero and negative weights; isfinite then catches infinity.
    for (unsigned int i = 0; i < count; ++i)
        if (!(data[i] > 0.0) || !std::isfinite(data[i]))
            return QX_FAIL(1001);
    weights = S_getr1d(static_cast<int>(count) - 1, workspace);
    if (!weights)
        return QX_FAIL(1002);
    for (unsigned int i = 0; i < count; ++i)
        weights[i] = data[i];
    QX_CHECK(NormalizeWeightsIfOutOfRange(weights, count));
    return 1000;
}

long MakeWeights(stacks* workspace, unsigned int rows, unsigned int columns,
                 QxStdVector<QxStdVector<double> > const& data, double**& weights)
{
    weights = nullptr;
    if (!my_Fits(rows) || !my_Fits(columns) || data.size() != rows)
        return QX_FAIL(1001);
    for (unsigned int i = 0; i < rows; ++i) {
        if (data[i].size() != columns)
            return QX_FAIL(1001);
        for (unsigned int j = 0; j < columns; ++j)
            if (!(data[i][j] > 0.0) || !std::isfinite(data[i][j]))
                return QX_FAIL(1001);
    }
    weights = S_getr2d(static_cast<int>(rows) - 1, static_cast<int>(columns) - 1, workspace);
    if (!weights)
        return QX_FAIL(1002);
    for (unsigned int i = 0; i < rows; ++i)
        for (unsigned int j = 0; j < columns; ++j)
            weights[i][j] = data[i][j];
    QX_CHECK(NormalizeWeightsIfOutOfRange(weights, rows, columns));
    return 1000;
}

// The library's refusal as a status; a refusal it keeps no error for is 1001.
static long my_Spx(short answer)
{
    if (answer == 0)
        return 1000;
    long const status = ConvertSpxErrorToGkStatus();
    return status == 1000 ? 1001 : status;
}

// Hands a newly made wrapper to its holder; a null one is exhausted memory.
template <class T, class H>
static long my_Wrap(T* made, QxStdAutoPtr<H>& result)
{
    if (!made)
        return QX_FAIL(1002);
    result.reset(made);
    return 1000;
}

// knots must hold count + degree + 1 values, which cannot be checked from a bare pointer. For
// degree 3 and 5 poles that is 9 knots, and the curve runs over knots[3] to knots[5].
long MakeBSplineCurve(unsigned int degree, unsigned int count, point* points, double* weights, double* knots,
                      stacks* owner, QxStdAutoPtr<QxSpxCurve>& result)
{
    // The library takes the degree as a short, hence the limit 0x7fff; fewer than degree + 1 poles
    // do not define a curve of that degree.
    if (degree < 1 || degree > 0x7fff || !my_Fits(count) || count < degree + 1 || !points || !weights || !knots)
        return QX_FAIL(1001);
    double const range[2] = {knots[degree], knots[count]};
    curve* record = nullptr;
    QX_CHECK(MakeRawCurve(owner, record));
    QX_CHECK(my_Spx(N_igs126(static_cast<int>(count) - 1, static_cast<short>(degree), knots, weights, points, range,
                             record, owner)));
    QX_CHECK(my_Wrap(new QxSpxCURVE(record, owner), result));
    return 1000;
}

long MakeBSplineSurface(unsigned int uDegree, unsigned int vDegree, unsigned int uCount, unsigned int vCount,
                        point** points, double** weights, double* uKnots, double* vKnots, stacks* owner,
                        QxStdAutoPtr<QxSpxSurface>& result)
{
    if (uDegree < 1 || vDegree < 1 || uDegree > 0x7fff || vDegree > 0x7fff || !my_Fits(uCount) ||
        !my_Fits(vCount) || uCount < uDegree + 1 || vCount < vDegree + 1 || !points || !weights || !uKnots ||
        !vKnots)
        return QX_FAIL(1001);
    // The curve's range rule holds in each direction: degree 2 with 4 poles along u gives the
    // range uKnots[2] to uKnots[4].
    double const uRange[2] = {uKnots[uDegree], uKnots[uCount]};
    double const vRange[2] = {vKnots[vDegree], vKnots[vCount]};
    surface* record = nullptr;
    QX_CHECK(MakeRawSurface(owner, record));
    QX_CHECK(my_Spx(N_igs128(static_cast<int>(uCount) - 1, static_cast<int>(vCount) - 1, static_cast<short>(uDegree),
                             static_cast<short>(vDegree), uKnots, vKnots, weights, points, uRange, vRange, record,
                             owner)));
    QX_CHECK(my_Wrap(new QxSpxSURFACE(record, owner), result));
    return 1000;
}
