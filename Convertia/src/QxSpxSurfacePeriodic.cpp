/*
 * Lets a surface be evaluated outside its own parameter range in two ways. The periodic wrapper
 * moves parameters back by whole periods and then asks its base. The extended wrapper stores a
 * range of its own and uses the base inside the base's range; outside it calls the base's
 * ExtendedEvaluate functions, which sum all control points with QxBasisFunctions. Both wrappers
 * own a copy of the surface they are given, and both are read by making an empty object from the
 * tag and then filling it through UnSerialize and Set.
 */
#include "QxSpxSurface.h"
#include "QxSpxSurfaceInternal.h"
#include "QxSpxTagRegistration.h"

#include <cmath>
#include <cstdio>

// Wrappers that change how a surface is evaluated but not its geometry: the
// periodic surface wraps parameters back into the base's range, the extended
// surface continues a NURBS surface's end spans beyond its knot range.
// Reports go out under the surface family's name.

namespace {

long my_ReadNumber(QxLowLevelAsciiReader& reader, double& value)
{
    QX_CHECK(reader.SkipWhitespace());
    QX_CHECK(reader.ReadDouble(value));
    return 1000;
}

long my_ReadNumber(QxLowLevelAsciiReader& reader, int& value)
{
    QX_CHECK(reader.SkipWhitespace());
    QX_CHECK(reader.ReadInt(value));
    return 1000;
}

// The result is built only after the base has named itself, so nested wrappers give a chain of
// prefixes.
long my_Prefixed(char const* prefix, QxSpxSurface const* base, QxStdString& text)
{
    QxStdString inner;
    QX_CHECK(base->GetTypeString(inner));
    text = prefix;
    text += inner;
    QX_CHECK(QxFOIsOkay(text));
    return 1000;
}

// Moves value into [start, end] by whole periods, as repeated adding or
// subtracting of the period would, but in one step (a huge value would
// otherwise take forever, and a zero period never ends).
long my_Wrap(double start, double end, double& value)
{
    // Values in range, both ends included, return before the period is examined. A range of zero
    // length thus still accepts its single value and fails for others, as do infinite and NaN
    // values.
    if (value >= start && value <= end)
        return 1000;
    double const period = end - start;
    if (!std::isfinite(value) || !std::isfinite(period) || !(period > 0.0))
        return QX_FAIL(1001);
    // The remainder takes the sign of value - start. On the range 0..10, 23 leaves 3 and becomes
    // 3, while -3 leaves -3 and becomes 7.
    double r = std::fmod(value - start, period);
    if (value > end) {
        // Subtracting stops at the first value not above the end.
        value = (r == 0.0) ? end : start + r;
    } else {
        // Adding stops at the first value not below the start.
        if (r < 0.0)
            r += period;
        value = start + r;
        // For a tiny negative remainder, adding the period can round to the period itself; -1e-20
        // on 0..10 would give 10. Such a value goes to the start.
        if (value >= end)
            value = start;
    }
    // Rounding in start + r can miss the range by a last digit, and a base that evaluates only
    // within its range might then refuse the value.
    if (value < start)
        value = start;
    if (value > end)
        value = end;
    return 1000;
}

} // namespace

// ===========================================================================
// Periodic surface
// ===========================================================================

QxSpxPeriodicSurface::QxSpxPeriodicSurface() : base(nullptr), periodicU(false), periodicV(false) {}
QxSpxPeriodicSurface::~QxSpxPeriodicSurface() {}

long QxSpxPeriodicSurface::Set(QxSpxSurface const* surface, bool inU, bool inV)
{
    if (!surface)
        return QX_FAIL(1001);
    QxSpxSurface* copy = nullptr;
    QX_CHECK(surface->MakeCopy(copy));
    base.reset(copy);
    periodicU = inU;
    periodicV = inV;
    return 1000;
}

// Replaces the surface in the holder by a wrapper around a copy of it. The original is freed at
// the last reset, so after a failure the holder still has its old surface.
long QxSpxPeriodicSurface::PeriodicSurface(QxStdAutoPtr<QxSpxSurface>& holder, bool inU, bool inV)
{
    QxSpxPeriodicSurface* made = new QxSpxPeriodicSurface;
    if (!made)
        return QX_FAIL(1002);
    QxStdAutoPtr<QxSpxSurface> madeHolder(made);
    QX_CHECK(made->Set(holder.get(), inU, inV));
    holder.reset(madeHolder.release());
    return 1000;
}

// Changes u and v in place, and only in directions flagged as periodic; in the others a value
// outside the range goes on to the base as it is.
long QxSpxPeriodicSurface::FixParameters(double& u, double& v) const
{
    QX_NEED_BASE();
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    QX_CHECK(base->GetParameterRange(u0, u1, v0, v1));
    if (periodicU)
        QX_CHECK(my_Wrap(u0, u1, u));
    if (periodicV)
        QX_CHECK(my_Wrap(v0, v1, v));
    return 1000;
}

long QxSpxPeriodicSurface::Transform(rmatrix const* matrix)
{
    QX_NEED_BASE();
    QX_CHECK(base->Transform(matrix));
    return 1000;
}

// UnSerialize expects this order: tag line, base, then the two flags for u and v.
long QxSpxPeriodicSurface::Serialize(QxLowLevelAsciiOutput& output) const
{
    QX_CHECK(QxPutText(output, "QxSpxPeriodicSurface\n"));
    QX_CHECK(::Serialize(static_cast<QxSpxObject const*>(base.get()), output));
    char line[32];
    std::snprintf(line, sizeof line, "%d %d\n", periodicU ? 1 : 0, periodicV ? 1 : 0);
    QX_CHECK(QxPutText(output, line));
    return 1000;
}

long QxSpxPeriodicSurface::UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace)
{
    QxStdAutoPtr<QxSpxSurface> read(nullptr);
    QX_CHECK(::UnSerialize(reader, workspace, read));
    // A wrapper of nothing would answer every later call with the missing
    // base; it is refused here.
    if (!read.get())
        return QX_FAIL(1001);
    int inU = 0, inV = 0;
    QX_CHECK(my_ReadNumber(reader, inU));
    QX_CHECK(my_ReadNumber(reader, inV));
    // Exactly 1 switches a direction to periodic; any other number, 2 for instance, leaves it off.
    // Set copies the base, and the one just read is freed with its holder.
    QX_CHECK(Set(read.get(), inU == 1, inV == 1));
    return 1000;
}

int QxSpxPeriodicSurface::GetMinorType() const { return 17; }

long QxSpxPeriodicSurface::GetTypeString(QxStdString& text) const
{
    QX_NEED_BASE();
    QX_CHECK(my_Prefixed("periodic ", base.get(), text));
    return 1000;
}

// Gives the base's range, which is one period in a periodic direction, although Evaluate accepts
// parameters beyond it.
long QxSpxPeriodicSurface::GetParameterRange(double& u0, double& u1, double& v0, double& v1) const
{
    QX_NEED_BASE();
    QX_CHECK(base->GetParameterRange(u0, u1, v0, v1));
    return 1000;
}

bool QxSpxPeriodicSurface::CanEvaluate() const { return base.get() && base->CanEvaluate(); }

// The parameters are passed by value, so wrapping them does not show at the caller.
long QxSpxPeriodicSurface::Evaluate(double u, double v, point& result) const
{
    QX_NEED_BASE();
    QX_CHECK(FixParameters(u, v));
    QX_CHECK(base->Evaluate(u, v, result));
    return 1000;
}

bool QxSpxPeriodicSurface::CanEvaluateDeriv() const { return base.get() && base->CanEvaluateDeriv(); }

// Wrapping shifts a parameter by a constant, so the base's derivatives hold without any scaling.
long QxSpxPeriodicSurface::EvaluateDeriv(double u, double v, point& du, point& dv, point& duv) const
{
    QX_NEED_BASE();
    QX_CHECK(FixParameters(u, v));
    QX_CHECK(base->EvaluateDeriv(u, v, du, dv, duv));
    return 1000;
}

bool QxSpxPeriodicSurface::NurbsParameterizationCorrect() const
{
    return base.get() && base->NurbsParameterizationCorrect();
}

bool QxSpxPeriodicSurface::CanCorrectForNurbsParameterization() const
{
    return base.get() && base->CanCorrectForNurbsParameterization();
}

long QxSpxPeriodicSurface::CorrectForNurbsParameterization(double u, double v, double& nu, double& nv) const
{
    QX_NEED_BASE();
    QX_CHECK(base->CorrectForNurbsParameterization(u, v, nu, nv));
    return 1000;
}

bool QxSpxPeriodicSurface::IsInfinite() const { return base.get() && base->IsInfinite(); }

long QxSpxPeriodicSurface::BoundInfinite(minmaxbox const* box)
{
    QX_NEED_BASE();
    QX_CHECK(base->BoundInfinite(box));
    return 1000;
}

long QxSpxPeriodicSurface::BoundInfinite(minmaxbox const* box, QxStdVector<point> const& points)
{
    QX_NEED_BASE();
    QX_CHECK(base->BoundInfinite(box, points));
    return 1000;
}

long QxSpxPeriodicSurface::BoundInfinite(double u0, double u1, double v0, double v1)
{
    QX_NEED_BASE();
    QX_CHECK(base->BoundInfinite(u0, u1, v0, v1));
    return 1000;
}

long QxSpxPeriodicSurface::MakeCopy(QxSpxSurface*& copy) const
{
    QxSpxPeriodicSurface* made = new QxSpxPeriodicSurface;
    if (!made)
        return QX_FAIL(1002);
    QxStdAutoPtr<QxSpxSurface> holder(made);
    QX_CHECK(made->Set(base.get(), periodicU, periodicV));
    QX_CHECK(made->MimicAttributes(this));
    copy = holder.release();
    return 1000;
}

// Gives the NURBS form of the base. The periodicity is not part of the result, so a caller who
// needs it has to wrap parameters first.
long QxSpxPeriodicSurface::MakeNurbs(stacks* workspace, double tolerance, surface*& result) const
{
    QX_NEED_BASE();
    QX_CHECK(base->MakeNurbs(workspace, tolerance, result));
    return 1000;
}

long QxSpxPeriodicSurface::MakeNurbs(stacks* workspace, double tolerance, double u0, double u1, double v0,
                                     double v1, surface*& result) const
{
    QX_NEED_BASE();
    QX_CHECK(base->MakeNurbs(workspace, tolerance, u0, u1, v0, v1, result));
    return 1000;
}

long QxSpxPeriodicSurface::IsClosed(bool& closedU, bool& closedV) const
{
    QX_NEED_BASE();
    QX_CHECK(base->IsClosed(closedU, closedV));
    return 1000;
}

long QxSpxPeriodicSurface::CanOnlyEvaluateInParameterRange(bool& forU, bool& forV) const
{
    QX_NEED_BASE();
    QX_CHECK(base->CanOnlyEvaluateInParameterRange(forU, forV));
    // The base's answer is corrected after it has been obtained: in a periodic direction
    // FixParameters brings parameters into range, so the restriction falls away there.
    if (periodicU)
        forU = false;
    if (periodicV)
        forV = false;
    return 1000;
}

// Distances are measured in space and do not depend on parameters, so the base answers unchanged;
// without a base the answer is 0.
int QxSpxPeriodicSurface::CanFindDistanceToSurface() const
{
    return base.get() ? base->CanFindDistanceToSurface() : 0;
}

long QxSpxPeriodicSurface::FindDistanceToSurface(point p, double& distance) const
{
    QX_NEED_BASE();
    QX_CHECK(base->FindDistanceToSurface(p, distance));
    return 1000;
}

// ===========================================================================
// Basis functions on the extended knot vector
// ===========================================================================

QxBasisFunctions::QxBasisFunctions(double at, double* knotVector, int high, int low)
    : t(at), knots(knotVector), highIndex(high), lowIndex(low)
{
}

QxBasisFunctions::~QxBasisFunctions() {}

// Moves the outer knots 10000 outward, which lets the first and last spans take in parameters
// beyond the range. For degree 3 with knots 0 0 0 0 1 1 1 1, both indices are 3: span 3 covers
// -10000 up to 10001, and its neighbours are empty because both their ends move alike.
double QxBasisFunctions::lax_U(int i) const
{
    if (i <= lowIndex)
        return knots[i] - 10000.0;
    if (i > highIndex)
        return knots[i] + 10000.0;
    return knots[i];
}

// Repeated knots give a zero difference; the term then counts as 0, the usual convention for
// B-spline bases.
double QxBasisFunctions::Ratio(double a, double b) const
{
    if (std::fabs(b) < 1e-10)
        return 0.0;
    return a / b;
}

// Recursive evaluation of basis function i of degree p at the object's fixed t. Results are kept
// in memo under (i, p), so the object is good for one parameter value only. Without the memo the
// two calls per level would double the work with each degree. The knot array is used through the
// caller's pointer and must outlive the object.
long QxBasisFunctions::N(int i, int p, double& value)
{
    if (p == 0) {
        // The spans are half open, so t falls into one span at most. The end of the range still
        // belongs to the last span, because that span's upper end was moved outward.
        value = (lax_U(i) <= t && t < lax_U(i + 1)) ? 1.0 : 0.0;
        return 1000;
    }
    QxStdPair<int, int> const key(i, p);
    QxStdPair<QxStdPair<int, int>, double> const* known = memo.find(key);
    if (known != memo.end()) {
        value = known->second;
        return 1000;
    }
    double left = 0, right = 0;
    QX_CHECK(N(i, p - 1, left));
    QX_CHECK(N(i + 1, p - 1, right));
    // The ratios use the real knots, not the moved ones, so the end polynomials continue
    // unchanged. For degree 1 with knots 0 0 1 1 and t = 1.5 the two functions are -0.5 and 1.5;
    // they still add up to 1, and control values 0 and 10 give 15.
    value = Ratio(t - knots[i], knots[i + p] - knots[i]) * left +
            Ratio(knots[i + p + 1] - t, knots[i + p + 1] - knots[i + 1]) * right;
    memo[key] = value;
    if (QxFOIsOkay(memo) != 1000)
        return QX_FAIL(1002);
    return 1000;
}

// A degree-0 direction is constant between its knots: its derivative is 0.
long QxBasisFunctions::dN(int i, int p, double& value)
{
    if (p < 1) {
        value = 0.0;
        return 1000;
    }
    double left = 0, right = 0;
    QX_CHECK(N(i, p - 1, left));
    QX_CHECK(N(i + 1, p - 1, right));
    // The derivative follows from the functions one degree lower, which N usually has in its memo.
    // In the degree 1 case above the two derivatives are -1 and 1.
    value = Ratio(p, knots[i + p] - knots[i]) * left - Ratio(p, knots[i + p + 1] - knots[i + 1]) * right;
    return 1000;
}

// ===========================================================================
// Extended evaluation of a NURBS surface
// ===========================================================================

namespace {

// A view into a surface record: the pointers belong to the record and are not freed here. lastU
// and lastV are last indices, so the loops over control points include them.
struct my_Net {
    int lastU = -1;
    int lastV = -1;
    cpoint** rows = nullptr;
    short degreeU = 0;
    short degreeV = 0;
    double* knotsU = nullptr;
    double* knotsV = nullptr;
};

// Fills the view and refuses a record without control points or knots, so the evaluators can index
// the arrays without further checks.
long my_BreakRecord(surface const* record, my_Net& net)
{
    if (!record)
        return QX_FAIL(1001);
    int ku = 0, kv = 0;
    U_surbre(record, &net.lastU, &net.lastV, &net.rows, &net.degreeU, &net.degreeV, &ku, &kv, &net.knotsU,
             &net.knotsV);
    if (!net.rows || !net.knotsU || !net.knotsV || net.lastU < 0 || net.lastV < 0)
        return QX_FAIL(1001);
    return 1000;
}

} // namespace

long QxSpxSURFACE::ExtendedEvaluate(double u, double v, point& result) const
{
    my_Net net;
    QX_CHECK(my_BreakRecord(GetSurface(), net));
    // The last control point index is the high limit and the degree the low one: between these
    // knots lies the regular range, and beyond them the spans are widened.
    QxBasisFunctions inU(u, net.knotsU, net.lastU, net.degreeU);
    QxBasisFunctions inV(v, net.knotsV, net.lastV, net.degreeV);
    point sum;
    sum.x = sum.y = sum.z = 0.0;
    double weights = 0.0;
    for (int i = 0; i <= net.lastU; ++i)
        for (int j = 0; j <= net.lastV; ++j) {
            point e;
            A_euclid(net.rows[i][j], &e);
            double const w = A_extwei(net.rows[i][j]);
            double ni = 0, nj = 0;
            QX_CHECK(inU.N(i, net.degreeU, ni));
            QX_CHECK(inV.N(j, net.degreeV, nj));
            // Weighted points and weights are summed separately and divided at the end, which
            // gives the rational surface point. N is called again for the same index, but its memo
            // answers for degrees above 0.
            double const c = w * ni * nj;
            A_updpoi(c, e, &sum);
            weights += c;
        }
    // Beyond the continued spans every basis function vanishes.
    if (weights == 0.0 || !std::isfinite(weights))
        return QX_FAIL(1001);
    result.x = sum.x / weights;
    result.y = sum.y / weights;
    result.z = sum.z / weights;
    return 1000;
}

// Sums the weighted points and the weights together with their u, v and mixed derivatives in one
// pass, then applies the quotient rule to each coordinate.
long QxSpxSURFACE::ExtendedEvaluateDeriv(double u, double v, point& du, point& dv, point& duv) const
{
    my_Net net;
    QX_CHECK(my_BreakRecord(GetSurface(), net));
    QxBasisFunctions inU(u, net.knotsU, net.lastU, net.degreeU);
    QxBasisFunctions inV(v, net.knotsV, net.lastV, net.degreeV);
    point a, au, av, auv;
    a.x = a.y = a.z = 0.0;
    au = av = auv = a;
    double w0 = 0, wu = 0, wv = 0, wuv = 0;
    for (int i = 0; i <= net.lastU; ++i)
        for (int j = 0; j <= net.lastV; ++j) {
            point e;
            A_euclid(net.rows[i][j], &e);
            double const w = A_extwei(net.rows[i][j]);
            double ni = 0, nj = 0, dni = 0, dnj = 0;
            QX_CHECK(inU.N(i, net.degreeU, ni));
            QX_CHECK(inV.N(j, net.degreeV, nj));
            QX_CHECK(inU.dN(i, net.degreeU, dni));
            QX_CHECK(inV.dN(j, net.degreeV, dnj));
            double const c = w * ni * nj;
            double const cu = w * dni * nj;
            double const cv = w * ni * dnj;
            double const cuv = w * dni * dnj;
            A_updpoi(c, e, &a);
            A_updpoi(cu, e, &au);
            A_updpoi(cv, e, &av);
            A_updpoi(cuv, e, &auv);
            w0 += c;
            wu += cu;
            wv += cv;
            wuv += cuv;
        }
    // The weight sum is the divisor of all three results, so a sum of zero or one that is not
    // finite is refused.
    if (w0 == 0.0 || !std::isfinite(w0))
        return QX_FAIL(1001);
    double const w2 = w0 * w0;
    double const w4 = w2 * w2;
    // Pointer tables let one loop handle x, y and z with the same formulas.
    double const* A[3] = {&a.x, &a.y, &a.z};
    double const* Au[3] = {&au.x, &au.y, &au.z};
    double const* Av[3] = {&av.x, &av.y, &av.z};
    double const* Auv[3] = {&auv.x, &auv.y, &auv.z};
    double* Du[3] = {&du.x, &du.y, &du.z};
    double* Dv[3] = {&dv.x, &dv.y, &dv.z};
    double* Duv[3] = {&duv.x, &duv.y, &duv.z};
    for (int k = 0; k < 3; ++k) {
        // Numerator of the u derivative, kept because the mixed derivative needs it again. With A
        // = 6, w0 = 2, Au = 4 and wu = 1 it is 2, and the derivative is 2 / 4 = 0.5. The mixed one
        // differentiates this quotient by v, hence the fourth power of w0. If all weights are 1,
        // wu and wv are zero and the summed derivatives pass through.
        double const numeratorU = *Au[k] * w0 - *A[k] * wu;
        *Du[k] = numeratorU / w2;
        *Dv[k] = (*Av[k] * w0 - *A[k] * wv) / w2;
        *Duv[k] = ((*Auv[k] * w0 + *Au[k] * wv - *Av[k] * wu - *A[k] * wuv) * w2 - 2.0 * w0 * wv * numeratorU) / w4;
    }
    return 1000;
}

// ===========================================================================
// Extended surface
// ===========================================================================

QxSpxExtendedSurface::QxSpxExtendedSurface()
    : base(nullptr), uStart(0.0), uEnd(0.0), vStart(0.0), vEnd(0.0)
{
}

QxSpxExtendedSurface::~QxSpxExtendedSurface() {}

// Takes a copy and stores the wider range without comparing it with the base's own.
long QxSpxExtendedSurface::Set(QxSpxSURFACE const* surface, double u0, double u1, double v0, double v1)
{
    if (!surface)
        return QX_FAIL(1001);
    QxSpxSurface* copy = nullptr;
    QX_CHECK(surface->MakeCopy(copy));
    QxStdAutoPtr<QxSpxSurface> copyHolder(copy);
    QxSpxSURFACE* nurbs = dynamic_cast<QxSpxSURFACE*>(copy);
    if (!nurbs)
        return QX_FAIL(1001);
    // Ownership goes from the holder to base; if both kept the pointer, the copy would be freed
    // twice.
    copyHolder.release();
    base.reset(nurbs);
    uStart = u0;
    uEnd = u1;
    vStart = v0;
    vEnd = v1;
    return 1000;
}

// Only a NURBS surface can be extended, as the continuation needs its knots and control points. On
// success the holder gets the wrapper and the original is freed; on failure it keeps the original.
long QxSpxExtendedSurface::MakeExtendedSurface(QxStdAutoPtr<QxSpxSurface>& holder, double u0, double u1,
                                               double v0, double v1)
{
    if (!holder.get() || holder->GetMinorType() != 0)
        return QX_FAIL(1001);
    QxSpxSURFACE const* nurbs = dynamic_cast<QxSpxSURFACE const*>(holder.get());
    if (!nurbs)
        return QX_FAIL(1001);
    QxSpxExtendedSurface* made = new QxSpxExtendedSurface;
    if (!made)
        return QX_FAIL(1002);
    QxStdAutoPtr<QxSpxSurface> madeHolder(made);
    QX_CHECK(made->Set(nurbs, u0, u1, v0, v1));
    holder.reset(madeHolder.release());
    return 1000;
}

long QxSpxExtendedSurface::Transform(rmatrix const* matrix)
{
    QX_NEED_BASE();
    QX_CHECK(base->Transform(matrix));
    return 1000;
}

long QxSpxExtendedSurface::Serialize(QxLowLevelAsciiOutput& output) const
{
    QX_CHECK(QxPutText(output, "QxSpxExtendedSurface\n"));
    QX_CHECK(::Serialize(static_cast<QxSpxObject const*>(base.get()), output));
    char line[128];
    // A %.15g number takes at most 22 characters, so four of them with their separators fit into
    // the 128 bytes.
    std::snprintf(line, sizeof line, "%.15g %.15g %.15g %.15g\n", uStart, uEnd, vStart, vEnd);
    QX_CHECK(QxPutText(output, line));
    return 1000;
}

long QxSpxExtendedSurface::UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace)
{
    QxStdAutoPtr<QxSpxSurface> read(nullptr);
    QX_CHECK(::UnSerialize(reader, workspace, read));
    // The type is checked before the range is read, so another kind of surface is refused at once.
    if (!read.get() || read->GetMinorType() != 0)
        return QX_FAIL(1001);
    QxSpxSURFACE const* nurbs = dynamic_cast<QxSpxSURFACE const*>(read.get());
    if (!nurbs)
        return QX_FAIL(1001);
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    QX_CHECK(my_ReadNumber(reader, u0));
    QX_CHECK(my_ReadNumber(reader, u1));
    QX_CHECK(my_ReadNumber(reader, v0));
    QX_CHECK(my_ReadNumber(reader, v1));
    QX_CHECK(Set(nurbs, u0, u1, v0, v1));
    return 1000;
}

int QxSpxExtendedSurface::GetMinorType() const { return 20; }

long QxSpxExtendedSurface::GetTypeString(QxStdString& text) const
{
    QX_NEED_BASE();
    QX_CHECK(my_Prefixed("extended ", base.get(), text));
    return 1000;
}

// Gives the stored range, not the base's, so callers see the extended surface as wide as it was
// set up.
long QxSpxExtendedSurface::GetParameterRange(double& u0, double& u1, double& v0, double& v1) const
{
    u0 = uStart;
    u1 = uEnd;
    v0 = vStart;
    v1 = vEnd;
    return 1000;
}

bool QxSpxExtendedSurface::CanEvaluate() const { return base.get() && base->CanEvaluate(); }

long QxSpxExtendedSurface::Evaluate(double u, double v, point& result) const
{
    QX_NEED_BASE();
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    QX_CHECK(base->GetParameterRange(u0, u1, v0, v1));
    // Both parameters must lie in the base's range, ends included, for the base to evaluate. With
    // a base on 0..1 in both directions, (1.2, 0.5) takes the extended way although v is inside.
    if (u0 <= u && u <= u1 && v0 <= v && v <= v1)
        QX_CHECK(base->Evaluate(u, v, result));
    else
        QX_CHECK(base->ExtendedEvaluate(u, v, result));
    return 1000;
}

bool QxSpxExtendedSurface::CanEvaluateDeriv() const { return base.get() && base->CanEvaluateDeriv(); }

// Chooses between base and continuation by the same test as Evaluate, so point and derivatives at
// one parameter pair come from the same source.
long QxSpxExtendedSurface::EvaluateDeriv(double u, double v, point& du, point& dv, point& duv) const
{
    QX_NEED_BASE();
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    QX_CHECK(base->GetParameterRange(u0, u1, v0, v1));
    if (u0 <= u && u <= u1 && v0 <= v && v <= v1)
        QX_CHECK(base->EvaluateDeriv(u, v, du, dv, duv));
    else
        QX_CHECK(base->ExtendedEvaluateDeriv(u, v, du, dv, duv));
    return 1000;
}

bool QxSpxExtendedSurface::NurbsParameterizationCorrect() const
{
    return base.get() && base->NurbsParameterizationCorrect();
}

bool QxSpxExtendedSurface::CanCorrectForNurbsParameterization() const
{
    return base.get() && base->CanCorrectForNurbsParameterization();
}

long QxSpxExtendedSurface::CorrectForNurbsParameterization(double u, double v, double& nu, double& nv) const
{
    QX_NEED_BASE();
    QX_CHECK(base->CorrectForNurbsParameterization(u, v, nu, nv));
    return 1000;
}

bool QxSpxExtendedSurface::IsInfinite() const { return false; }

long QxSpxExtendedSurface::MakeCopy(QxSpxSurface*& copy) const
{
    QxSpxExtendedSurface* made = new QxSpxExtendedSurface;
    if (!made)
        return QX_FAIL(1002);
    QxStdAutoPtr<QxSpxSurface> holder(made);
    QX_CHECK(made->Set(base.get(), uStart, uEnd, vStart, vEnd));
    QX_CHECK(made->MimicAttributes(this));
    copy = holder.release();
    return 1000;
}

// The extended form is not converted; callers have to work with evaluation.
long QxSpxExtendedSurface::MakeNurbs(stacks*, double, surface*&) const { return QX_FAIL(1001); }

// ===========================================================================
// Reading: the wrapper tags
// ===========================================================================

static long my_MakeWrapperOfTag(QxStdString const& tag, stacks*, QxSpxObject*& object)
{
    // Cleared first, so an unknown tag returns 1001 with a null object and without a report
    // through QX_FAIL.
    object = nullptr;
    if (tag == "QxSpxPeriodicSurface")
        object = new QxSpxPeriodicSurface;
    else if (tag == "QxSpxExtendedSurface")
        object = new QxSpxExtendedSurface;
    else
        return 1001;
    if (!object)
        return QX_FAIL(1002);
    return 1000;
}

// Constructed during static initialization, which connects both wrapper tags with reading.
static QxSpxTagRegistration<&my_MakeWrapperOfTag> s_periodicTags;
