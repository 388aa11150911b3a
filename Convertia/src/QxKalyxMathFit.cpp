// Interpolation of points by B-spline curves (chord-length parameters,
// averaged knots, the collocation system) and skinning of compatible
// sections into surfaces.

#include "QxKalyxMathInternal.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkContext.h"
#include "GkMatrix.h"
#include "QxSpxObject.h"
#include "gkos_error.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {


// Turns points into B-spline curves by solving for the control points whose curve passes through
// them at given parameters, and does the same across sections to build a surface. A curve takes
// three steps in order: parameters from the points, knots from the parameters, then control points
// from the linear system that ties both together. That system can be solved by two routes: a dense
// matrix factored by one call and solved by a second, or a banded solve in a single call, which
// the curve and surface builders use. Status 1000 means success, and systems of more than 1000
// points are refused.
unsigned int const kMostPoints = 1000;

// The collocation rows of the parameters: row j holds N(i, p)(t_j) for the
// at most p + 1 basis functions that do not vanish there, from column first[j].
long my_Basis(QxStdVector<double> const& parameters, unsigned int n, unsigned int p, QxStdVector<double> const& knots,
              std::vector<double>& rows, std::vector<unsigned int>& first)
{
    knotvector record;
    record.last = int32_t(knots.size()) - 1;
    record.knots = const_cast<double*>(knots.begin());
    // Unset entries must stay zero, because a row may hold fewer than p + 1 functions and the
    // solver skips zeros when it copies the rows.
    rows.assign(size_t(n) * (p + 1), 0.0);
    first.assign(n, 0);
    for (unsigned int j = 0; j < n; ++j) {
        // The non-zero functions of t_j: those whose support holds it.
        unsigned int lo = n, hi = 0;
        // Only the functions of the knot span of t_j (and one beyond each
        // side, for a parameter on a knot) can be non-zero.
        double const* k0 = knots.begin();
        // The span is the count of knots not above t_j, so the knot interval of t_j starts at
        // index span - 1. With p = 3, n = 5 and knots 0 0 0 0 0.5 1 1 1 1, the parameter 1 gives
        // span 9, from 4 and to 5, so only the last function is tried.
        std::uint32_t const span = std::uint32_t(std::upper_bound(k0, k0 + knots.size(), parameters[j]) - k0);
        unsigned int const from = span > p + 2 ? span - p - 2 : 0;
        unsigned int const to = span + 1 < n ? span + 1 : n;
        for (unsigned int i = from; i < to; ++i) {
            double value = 0.0;
            if (N_kntbas(&record, int(i), short(p), parameters[j], j == 0 ? 1 : 2, &value))
                QXMATH_CHECK(ConvertSpxErrorToGkStatus());
            // Zeros from the extra function tried on either side must not move lo or hi, or the
            // row would seem wider than p + 1.
            if (value == 0.0)
                continue;
            if (i < lo)
                lo = i;
            hi = i;
            // A row has room for p + 1 values, so a wider spread would write into the row of the
            // next parameter.
            if (hi - lo > p)
                QXMATH_FAIL(1001);
            // Since i only rises, lo is fixed by the first non-zero value, and the offsets already
            // written in this row stay valid.
            rows[size_t(j) * (p + 1) + (i - lo)] = value;
        }
        // When no function is non-zero, the row stays all zero with a valid first column, and the
        // pivot test of the solver then rejects the system.
        first[j] = lo == n ? 0 : lo;
    }
    return 1000;
}

// The collocation system solved as the banded system it is: each row holds
// at most p + 1 entries from column first[j], so elimination with partial
// pivoting stays within 2p + 1 columns of the diagonal.
long my_BandedSolve(unsigned int n, unsigned int p, std::vector<double> const& rows,
                    std::vector<unsigned int> const& first, std::vector<std::vector<double>>& rhs)
{
    // Row exchanges can push entries up to 2p columns right of the diagonal, so that room is
    // reserved from the start.
    unsigned int const width = 3 * p + 1; // columns kept per row: diagonal - p .. diagonal + 2p
    std::vector<double> band(size_t(n) * width, 0.0);
    // Maps a matrix position to the band store. With p = 3 a row has 10 slots: row 5 covers
    // columns 2 to 11, and its diagonal sits in slot 3. A column outside that range would land in
    // another row's slots, so callers of this lambda must check or bound c first.
    auto at = [&](unsigned int r, unsigned int c) -> double& { return band[size_t(r) * width + (c + p - r)]; };
    for (unsigned int j = 0; j < n; ++j)
        for (unsigned int k = 0; k <= p; ++k) {
            unsigned int const c = first[j] + k;
            if (c < n && rows[size_t(j) * (p + 1) + k] != 0.0) {
                // Parameters and knots that do not belong together can place a value outside the
                // band, and such a system is refused rather than stored in the wrong row.
                if (c + p < j || c > j + 2 * p)
                    QXMATH_FAIL(1001);
                at(j, c) = rows[size_t(j) * (p + 1) + k];
            }
        }
    for (unsigned int k = 0; k < n; ++k) {
        // Rows further down than k + p start right of column k, so they can neither supply the
        // pivot nor need elimination.
        unsigned int const last = k + p < n - 1 ? k + p : n - 1;
        unsigned int pivot = k;
        for (unsigned int r = k + 1; r <= last; ++r)
            if (std::fabs(at(r, k)) > std::fabs(at(pivot, k)))
                pivot = r;
        // With no usable pivot in the column the system is singular, for example when two
        // parameters after the first coincide and give equal rows. It fails here before anything
        // is divided by the pivot.
        if (std::fabs(at(pivot, k)) < 1e-24)
            QXMATH_FAIL(1001);
        // A pivot row comes from at most p rows below, and if its own entries reach p columns past
        // its diagonal, they end at k + 2p.
        unsigned int const right = k + 2 * p < n - 1 ? k + 2 * p : n - 1;
        if (pivot != k) {
            // The two rows cover different column ranges in the store, so they are exchanged entry
            // by entry by matrix column and not as whole blocks.
            for (unsigned int c = k; c <= right; ++c) {
                // Entries beyond a row's band are zero and stay outside it.
                double& a = at(k, c);
                double b = c + p >= pivot && c <= pivot + 2 * p ? at(pivot, c) : 0.0;
                double const t = a;
                a = b;
                if (c + p >= pivot && c <= pivot + 2 * p)
                    at(pivot, c) = t;
            }
            // The right-hand sides must follow the row exchange, or the equations would be paired
            // with the wrong points.
            for (auto& b : rhs)
                std::swap(b[k], b[pivot]);
        }
        for (unsigned int r = k + 1; r <= last; ++r) {
            double const f = at(r, k) / at(k, k);
            if (f == 0.0)
                continue;
            // Starting at c = k also clears the entry below the pivot. The second bound keeps the
            // write inside row r's part of the store.
            for (unsigned int c = k; c <= right && c <= r + 2 * p; ++c)
                at(r, c) -= f * at(k, c);
            for (auto& b : rhs)
                b[r] -= f * b[k];
        }
    }
    // Back substitution runs from the last row up, because each unknown needs those to its right.
    // The result overwrites the right-hand side, and the k-- > 0 form lets an unsigned index stop
    // after row 0.
    for (auto& b : rhs)
        for (unsigned int k = n; k-- > 0;) {
            unsigned int const right = k + 2 * p < n - 1 ? k + 2 * p : n - 1;
            double s = b[k];
            for (unsigned int c = k + 1; c <= right; ++c)
                s -= at(k, c) * b[c];
            b[k] = s / at(k, k);
        }
    return 1000;
}

// Hands back the state of the container after the resize, so callers can wrap a failed resize in
// QXMATH_CHECK like any other status.
long my_Resize(QxStdVector<GkVector3d>& points, std::uint32_t n)
{
    points.resize(n);
    return QxFOIsOkay(points);
}

long my_Resize(QxStdVector<double>& values, std::uint32_t n)
{
    values.resize(n);
    return QxFOIsOkay(values);
}

} // namespace

// Gives each point its travelled share of the polyline length. Segments of length 3 and 1 give 0,
// 0.75 and 1. Values are appended, so the output should arrive empty; an empty input succeeds and
// adds nothing, and a single point gets 0.
long GetPointParameters(QxStdVector<GkVector3d> const& points, QxStdVector<double>& parameters)
{
    QXMATH_CHECK(QxFOIsOkay(points));
    std::uint32_t const n = points.size();
    if (n == 0)
        return 1000;
    double L = 0.0;
    for (std::uint32_t i = 1; i < n; ++i)
        L += (points[i] - points[i - 1]).Length();
    double t = 0.0;
    parameters.push_back(t);
    for (std::uint32_t i = 1; i < n; ++i) {
        t += (points[i] - points[i - 1]).Length() / L;
        // The summed quotients can miss 1 by rounding, so the last value is set exactly. It later
        // becomes the end knot of the curve.
        parameters.push_back(i + 1 == n ? 1.0 : t);
    }
    QXMATH_CHECK(QxFOIsOkay(parameters));
    return 1000;
}

// Builds a clamped knot vector of n + p + 1 knots when n is greater than p, with the end
// parameters repeated p + 1 times. Knots are appended, so the output should arrive empty, and the
// parameters are expected in ascending order.
long GetKnotsFromParameters(QxStdVector<double> const& parameters, unsigned int degree, QxStdVector<double>& knots)
{
    QXMATH_CHECK(QxFOIsOkay(parameters));
    std::uint32_t const n = parameters.size();
    long status = qx_assert2(n != 0, "QxKalyxMath", __LINE__, 1005);
    if (status != 1000)
        return status;
    unsigned int const p = degree;
    for (unsigned int k = 0; k <= p; ++k)
        knots.push_back(parameters[0]);
    // Each interior knot is the mean of p consecutive parameters, which keeps knots and parameters
    // interleaved so that the system can be solved. With p = 3 and parameters 0, 0.2, 0.5, 0.8, 1
    // there is one, (0.2 + 0.5 + 0.8) / 3 = 0.5. With n = p + 1 there are none.
    if (n > p)
        for (std::uint32_t j = 1; j + p < n; ++j) {
            double sum = 0.0;
            for (unsigned int k = 0; k < p; ++k)
                sum += parameters[j + k];
            knots.push_back(sum / double(p));
        }
    for (unsigned int k = 0; k <= p; ++k)
        knots.push_back(parameters[n - 1]);
    QXMATH_CHECK(QxFOIsOkay(knots));
    return 1000;
}

long SetUpCoefficientMatrix(unsigned int n, QxStdVector<double> const& parameters, unsigned int degree,
                            QxStdVector<double> const& knots, GkMatrix& matrix, unsigned long* pivots)
{
    // The pivot record holds 1000 entries: a larger system would overrun it.
    if (n > kMostPoints)
        QXMATH_FAIL(1001);
    QXMATH_CHECK(QxFOIsOkay(parameters));
    QXMATH_CHECK(QxFOIsOkay(knots));
    // Extra parameters are tolerated and ignored, but the matrix must already be at least n by n,
    // as it is not resized here.
    if (n > parameters.size() || matrix.GetNumRows() < n || matrix.GetNumColumns() < n)
        QXMATH_FAIL(1007);
    knotvector record;
    record.last = int32_t(knots.size()) - 1;
    record.knots = const_cast<double*>(knots.begin());
    // The outer loop runs over basis functions and the inner one over parameters, hence SetAt(j,
    // i): row j belongs to a point and column i to a control point.
    for (unsigned int i = 0; i < n; ++i)
        for (unsigned int j = 0; j < n; ++j) {
            double value = 0.0;
            if (N_kntbas(&record, int(i), short(degree), parameters[j], j == 0 ? 1 : 2, &value))
                QXMATH_CHECK(ConvertSpxErrorToGkStatus());
            matrix.SetAt(j, i, value);
        }
    // From here on the matrix holds its factors and no longer the basis values.
    // SolveMatrixForControlPoints needs this matrix together with the same pivots.
    QXMATH_CHECK(matrix.LUDecompose(pivots));
    return 1000;
}

long SolveMatrixForControlPoints(QxStdVector<GkVector3d> const& points, QxStdVector<double> const& weights,
                                 GkMatrix const& matrix, unsigned long* pivots,
                                 QxStdVector<GkVector3d>& controlPoints, QxStdVector<double>& solvedWeights)
{
    // Needs the matrix and pivots left by SetUpCoefficientMatrix for the same number of points.
    // The factors are only read, so one factorization can serve many sets of points.
    QXMATH_CHECK(QxFOIsOkay(points));
    QXMATH_CHECK(QxFOIsOkay(weights));
    std::uint32_t const n = points.size();
    if (n > kMostPoints)
        QXMATH_FAIL(1001);
    long status = qx_assert2(weights.size() == 0 || weights.size() == n, "QxKalyxMath", __LINE__, 1005);
    if (status != 1000)
        return status;
    // Each right-hand side is solved in place: the solution replaces it.
    GkContext scratch(1000, 200, 200, 200);
    GkTA<double> b(scratch);
    QXMATH_CHECK(my_Resize(controlPoints, n));
    // The coordinates do not influence one another, so x, y and z are three solves with the same
    // factors, and b is emptied before each one.
    for (int c = 0; c < 3; ++c) {
        b.ReSet();
        for (std::uint32_t i = 0; i < n; ++i)
            b.Add(c == 0 ? points[i].x : (c == 1 ? points[i].y : points[i].z));
        QXMATH_CHECK(matrix.SolveWithLUMatrix(pivots, b, b));
        for (std::uint32_t i = 0; i < n; ++i)
            (c == 0 ? controlPoints[i].x : (c == 1 ? controlPoints[i].y : controlPoints[i].z)) = b[i];
    }
    // Without weights the job is done, and solvedWeights is left as the caller passed it.
    if (weights.size() == 0)
        return 1000;
    b.ReSet();
    for (std::uint32_t i = 0; i < n; ++i)
        b.Add(weights[i]);
    QXMATH_CHECK(matrix.SolveWithLUMatrix(pivots, b, b));
    QXMATH_CHECK(my_Resize(solvedWeights, n));
    for (std::uint32_t i = 0; i < n; ++i)
        solvedWeights[i] = b[i];
    return 1000;
}

long SolveForControlPoints(QxStdVector<GkVector3d> const& points, QxStdVector<double> const& weights,
                           QxStdVector<double> const& parameters, unsigned int degree,
                           QxStdVector<double> const& knots, QxStdVector<GkVector3d>& controlPoints,
                           QxStdVector<double>& solvedWeights)
{
    // Weights are either absent or one per point. With weights, the points must come in
    // homogeneous form, already multiplied by their weight; the results are homogeneous too and
    // are not divided here. The knots must number n + degree + 1, since the last basis function
    // reaches that far.
    QXMATH_CHECK(QxFOIsOkay(points));
    QXMATH_CHECK(QxFOIsOkay(weights));
    std::uint32_t const n = points.size();
    if (n > kMostPoints)
        QXMATH_FAIL(1001);
    long status = qx_assert2(weights.size() == 0 || weights.size() == n, "QxKalyxMath", __LINE__, 1005);
    if (status != 1000)
        return status;
    if (n == 0 || parameters.size() < n)
        QXMATH_FAIL(1007);
    // The collocation matrix is banded (p + 1 functions per parameter): it is
    // solved as such, in time linear in the points.
    std::vector<double> rows;
    std::vector<unsigned int> first;
    QXMATH_CHECK(my_Basis(parameters, n, degree, knots, rows, first));
    // Each coordinate is one right-hand side, with the weights as an optional fourth, so a single
    // elimination serves them all.
    std::vector<std::vector<double>> rhs(weights.size() ? 4 : 3, std::vector<double>(n));
    for (std::uint32_t i = 0; i < n; ++i) {
        rhs[0][i] = points[i].x;
        rhs[1][i] = points[i].y;
        rhs[2][i] = points[i].z;
        if (weights.size())
            rhs[3][i] = weights[i];
    }
    QXMATH_CHECK(my_BandedSolve(n, degree, rows, first, rhs));
    QXMATH_CHECK(my_Resize(controlPoints, n));
    for (std::uint32_t i = 0; i < n; ++i)
        controlPoints[i] = GkVector3d(rhs[0][i], rhs[1][i], rhs[2][i]);
    if (weights.size()) {
        QXMATH_CHECK(my_Resize(solvedWeights, n));
        for (std::uint32_t i = 0; i < n; ++i)
            solvedWeights[i] = rhs[3][i];
    }
    return 1000;
}

long SolveForControlPoints(QxStdVector<GkVector3d> const& points, QxStdVector<double> const& parameters,
                           unsigned int degree, QxStdVector<double> const& knots,
                           QxStdVector<GkVector3d>& controlPoints)
{
    // An empty weight list selects the path with three right-hand sides, so the last argument is
    // never filled.
    QxStdVector<double> none, unused;
    return SolveForControlPoints(points, none, parameters, degree, knots, controlPoints, unused);
}

// Expects one parameter per point, because the knots are derived from all the parameters while the
// system has one row per point. The curve is null on failure.
long InterpolateCurve(GkContext const& context, unsigned int dimension, unsigned int degree,
                      QxStdVector<double> const& parameters, QxStdVector<GkVector3d> const& points,
                      GkBSplineCurve*& curve)
{
    curve = nullptr;
    QXMATH_CHECK(QxFOIsOkay(points));
    if (points.size() > kMostPoints)
        QXMATH_FAIL(1001);
    if (points.size() < 2)
        QXMATH_FAIL(1007);
    // Fewer points than the degree needs: the highest degree they carry.
    unsigned int const p = points.size() <= degree ? points.size() - 1 : degree;
    QxStdVector<double> knots;
    QXMATH_CHECK(GetKnotsFromParameters(parameters, p, knots));
    QxStdVector<GkVector3d> control;
    QXMATH_CHECK(SolveForControlPoints(points, parameters, p, knots, control));
    QXMATH_CHECK(MakeGkBSpline(context, dimension, p, control, knots, curve));
    return 1000;
}

// Derives the parameters itself and passes them on. A caller that wants them back gives a list, to
// which they are appended once the curve exists; null means they are not wanted. Fewer than two
// points are refused by the overload called here.
long InterpolateCurve(GkContext const& context, unsigned int dimension, unsigned int degree,
                      QxStdVector<GkVector3d> const& points, GkBSplineCurve*& curve,
                      QxStdVector<double>* parameters)
{
    curve = nullptr;
    QXMATH_CHECK(QxFOIsOkay(points));
    if (points.size() > kMostPoints)
        QXMATH_FAIL(1001);
    QxStdVector<double> own;
    QXMATH_CHECK(GetPointParameters(points, own));
    QXMATH_CHECK(InterpolateCurve(context, dimension, degree, own, points, curve));
    if (parameters) {
        for (std::uint32_t i = 0; i < own.size(); ++i)
            parameters->push_back(own[i]);
        QXMATH_CHECK(QxFOIsOkay(*parameters));
    }
    return 1000;
}

// Packs equal neighbours into a value and a count: 0 0 0 0 0.5 1 1 1 1 becomes values 0, 0.5, 1
// with counts 4, 1, 4. There is no status to return, so a failed or empty input just adds nothing.
void MakeGkKnots(QxStdVector<double> const& knots, GkTA<unsigned long>& multiplicities, GkTA<double>& values)
{
    if (QxFOIsOkay(knots) != 1000 || knots.size() == 0)
        return;
    double value = knots[0];
    unsigned long count = 1;
    for (std::uint32_t i = 1; i < knots.size(); ++i) {
        // The comparison is exact, so knots that differ only by rounding become separate values of
        // their own.
        if (knots[i] == value) {
            ++count;
            continue;
        }
        multiplicities.Add(count);
        values.Add(value);
        value = knots[i];
        count = 1;
    }
    // The loop closes a run only when the next value differs, so the last run is still open here.
    multiplicities.Add(count);
    values.Add(value);
}

// The reverse of MakeGkKnots: repeats each value by its count and appends to the list. If the two
// arrays differ in length, the surplus entries are ignored.
long MakeQxKnots(GkTA<unsigned long> const& multiplicities, GkTA<double> const& values, QxStdVector<double>& knots)
{
    for (unsigned long i = 0; i < values.GetSize() && i < multiplicities.GetSize(); ++i)
        for (unsigned long k = 0; k < multiplicities[i]; ++k)
            knots.push_back(values[i]);
    QXMATH_CHECK(QxFOIsOkay(knots));
    return 1000;
}

long GetKnotVector(GkBSplineCurve const* curve, QxStdVector<double>& knots)
{
    if (!curve)
        QXMATH_FAIL(1006);
    GkTA<double> values(*curve->GetContext());
    GkTA<unsigned long> multiplicities(*curve->GetContext());
    QXMATH_CHECK(curve->GetKnots(values, &multiplicities));
    QXMATH_CHECK(MakeQxKnots(multiplicities, values, knots));
    return 1000;
}

long MakeGkBSpline(GkContext const& context, unsigned int dimension, unsigned int degree,
                   QxStdVector<GkVector3d> const& controlPoints, QxStdVector<double> const& knots,
                   GkBSplineCurve*& curve)
{
    curve = nullptr;
    QXMATH_CHECK(QxFOIsOkay(controlPoints));
    GkTA<GkVector3d> points(context);
    for (std::uint32_t i = 0; i < controlPoints.size(); ++i)
        points.Add(controlPoints[i]);
    GkTA<unsigned long> multiplicities(context);
    GkTA<double> values(context);
    MakeGkKnots(knots, multiplicities, values);
    QXMATH_CHECK(GkBSplineCurve::CreateCanonical(context, dimension, degree, points, (GkBSplineCurveForm)5,
                                                 multiplicities, values, (GkKnotType)1, nullptr, nullptr, curve));
    // A success status with no curve still counts as a failure, so callers may use the pointer
    // after 1000.
    if (!curve)
        QXMATH_FAIL(1002);
    return 1000;
}

// The grid lists the v points of the first u index, then those of the next, as
// SkinCompatiableCurves fills it. Points are Euclidean even with weights, and an empty weight list
// gives a surface without weights.
long MakeGkBSpline(GkContext const& context, unsigned int uDegree, unsigned int vDegree,
                   QxStdVector<GkVector3d> const& grid, QxStdVector<double> const& weights,
                   QxStdVector<double> const& uKnots, QxStdVector<double> const& vKnots,
                   QxStdAutoPtr<GkBSplineSurface>& surface)
{
    QXMATH_CHECK(QxFOIsOkay(grid));
    QXMATH_CHECK(QxFOIsOkay(weights));
    GkTA<GkVector3d> points(context);
    for (std::uint32_t i = 0; i < grid.size(); ++i)
        points.Add(grid[i]);
    GkTA<double> w(context);
    for (std::uint32_t i = 0; i < weights.size(); ++i)
        w.Add(weights[i]);
    GkTA<unsigned long> um(context), vm(context);
    GkTA<double> uv(context), vv(context);
    MakeGkKnots(uKnots, um, uv);
    MakeGkKnots(vKnots, vm, vv);
    GkBSplineSurface* made = nullptr;
    QXMATH_CHECK(GkBSplineSurface::CreateCanonical(context, uDegree, vDegree, points, (GkBSplineSurfaceForm)9, um, vm,
                                                   uv, vv, (GkKnotType)1, weights.size() ? &w : nullptr, nullptr,
                                                   made));
    if (!made)
        QXMATH_FAIL(1002);
    // The caller's pointer is replaced only now, so after a failure it still holds what it held
    // before.
    surface.reset(made);
    return 1000;
}

// Runs the curve interpolation across the sections: control points with the same index form a
// column, and solving each column gives the control points in v. The section curves supply the u
// degree and knots. There must be one parameter per section and m + vDegree + 1 knots in v.
long SkinCompatiableCurves(GkContext const& context, QxStdVector<GkBSplineCurve*> const& sections,
                           QxStdVector<double> const& sectionParameters, unsigned int vDegree,
                           QxStdVector<double> const& vKnots, QxStdAutoPtr<GkBSplineSurface>& surface)
{
    QXMATH_CHECK(QxFOIsOkay(sections));
    std::uint32_t const m = sections.size();
    long status = qx_assert2(m >= 2, "QxKalyxMath", __LINE__, 1005);
    if (status != 1000)
        return status;
    GkBSplineCurve const* first = sections[0];
    unsigned long const uDegree = first->GetDegree();
    QxStdVector<double> uKnots;
    QXMATH_CHECK(GetKnotVector(first, uKnots));
    bool const rational = first->IsRational() != 0;
    unsigned long const k = first->GetNumberControlPoints();
    for (std::uint32_t j = 1; j < m; ++j) {
        QxStdVector<double> knots;
        QXMATH_CHECK(GetKnotVector(sections[j], knots));
        // All sections must share one u basis, since the surface has a single u knot vector. Knots
        // are compared exactly, so sections must be made compatible before the call.
        bool same = sections[j]->GetDegree() == uDegree && sections[j]->GetNumberControlPoints() == k &&
                    (sections[j]->IsRational() != 0) == rational && knots.size() == uKnots.size();
        for (std::uint32_t i = 0; same && i < knots.size(); ++i)
            same = knots[i] == uKnots[i];
        status = qx_assert2(same, "QxKalyxMath", __LINE__, 1005);
        if (status != 1000)
            return status;
    }
    QxStdVector<GkVector3d> grid;
    QxStdVector<double> weightGrid;
    QXMATH_CHECK(my_Resize(grid, std::uint32_t(k * m)));
    if (rational)
        QXMATH_CHECK(my_Resize(weightGrid, std::uint32_t(k * m)));
    for (unsigned long i = 0; i < k; ++i) {
        QxStdVector<GkVector3d> column;
        QxStdVector<double> columnWeights;
        for (std::uint32_t j = 0; j < m; ++j) {
            GkVector3d p;
            // Rational sections are read in homogeneous form, because only there is the
            // interpolation linear in points and weights.
            double w = 1.0;
            QXMATH_CHECK(sections[j]->GetControlPoint(
                sections[j]->IsRational() ? GK_POINT_FORM_HOMOGENEOUS : GK_POINT_FORM_EUCLIDEAN, i, p, w));
            column.push_back(p);
            // Weights of 1 for plain sections keep the solver on its four-column path, so the size
            // check below holds in both cases. Their solved weights are then dropped.
            columnWeights.push_back(sections[j]->IsRational() ? w : 1.0);
        }
        QXMATH_CHECK(QxFOIsOkay(column));
        QXMATH_CHECK(QxFOIsOkay(columnWeights));
        QxStdVector<GkVector3d> solved;
        QxStdVector<double> solvedWeights;
        QXMATH_CHECK(SolveForControlPoints(column, columnWeights, sectionParameters, vDegree, vKnots, solved,
                                           solvedWeights));
        status = qx_assert2(solved.size() == m && solvedWeights.size() == m, "QxKalyxMath", __LINE__, 1005);
        if (status != 1000)
            return status;
        for (std::uint32_t j = 0; j < m; ++j) {
            GkVector3d p = solved[j];
            if (rational) {
                // A control weight this small has no Euclidean point.
                if (!(solvedWeights[j] > 1e-12))
                    QXMATH_FAIL(1001);
                weightGrid[std::uint32_t(m * i + j)] = solvedWeights[j];
                p = p / solvedWeights[j];
            }
            // Column i fills m consecutive places, so with three sections, i = 2 and j = 1 go to
            // index 7.
            grid[std::uint32_t(m * i + j)] = p;
        }
    }
    QXMATH_CHECK(MakeGkBSpline(context, unsigned(uDegree), vDegree, grid, weightGrid, uKnots, vKnots, surface));
    return 1000;
}
