/*
 * Implements a family of 3D curves behind one abstract interface: NURBS records, lines, conic
 * arcs, wrappers that reparameterize or offset another curve, and chains of segments. Methods
 * report 1000 for success and fill their outputs late, mostly once the work has succeeded.
 * Conversion to NURBS is the common ground: the base class derives its box, end points and piece
 * list from MakeSingleNurbs, whose result lives in the workspace handed in, while short-lived
 * scratch workspaces hold the intermediates. Text records begin with a tag line; my_MakeCurveOfTag
 * turns a tag into an empty object, whose UnSerialize then reads the rest. Varying offsets hand
 * their inputs to the library's approximation through the static s_offset, so one such conversion
 * can run at a time.
 */
#include "QxSpxCurve.h"
#include "QxSpxCurveInternal.h"
#include "QxSpxTagRegistration.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>
#include <new>

static double const s_twoPi = 6.283185307179586;
static double const s_pi = 3.141592653589793;

// Lets a curve pointer be tested in the same way as the strings and containers used here. The
// assertion on null has to come first, since the next step calls a member through the pointer.
long QxFOIsOkay(QxSpxCurve const* curve)
{
    qx_assert(curve != nullptr, "QxSpxCurve", __LINE__);
    return curve->IsOkay();
}

static point my_Point(double x, double y, double z)
{
    point p;
    p.x = x;
    p.y = y;
    p.z = z;
    return p;
}

static point my_Sub(point const& a, point const& b) { return my_Point(a.x - b.x, a.y - b.y, a.z - b.z); }
static double my_Dot(point const& a, point const& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
static double my_Length(point const& a) { return std::sqrt(my_Dot(a, a)); }

// A new object of the pool; null when none is left.
template <class T, class... A>
static long my_New(T*& made, A&&... arguments)
{
    // The pack is expanded without forwarding, so the constructor of T sees lvalues and nothing is
    // moved out of the caller's variables.
    made = new T(arguments...);
    if (!made)
        return QX_FAIL(1002);
    return 1000;
}

// Copies of the source's attributes onto a fresh copy; the copy is deleted
// again when they cannot be had.
static long my_FinishCopy(QxSpxCurve* made, QxSpxObject const* source, QxSpxCurve*& copy)
{
    // From here on the new object belongs to this function. It is deleted on failure, so a caller
    // must not delete it again after a failed call, and copy is set on success alone.
    long status = made->MimicAttributes(source);
    if (status != 1000) {
        delete made;
        return QX_FAIL(status);
    }
    copy = made;
    return 1000;
}

// Whitespace is skipped before the number, so values may be split over lines in whatever way the
// writer chose.
static long my_ReadDouble(QxLowLevelAsciiReader& reader, double& value)
{
    QX_CHECK(reader.SkipWhitespace());
    QX_CHECK(reader.ReadDouble(value));
    return 1000;
}

// Writes the values on one line, separated by single blanks and rounded to 15 significant digits:
// 1.5, 0 and pi become "1.5 0 3.14159265358979". A count of 0 gives an empty line.
static long my_PutNumbers(QxLowLevelAsciiOutput& output, double const* values, int count)
{
    for (int i = 0; i < count; ++i) {
        if (i)
            QX_CHECK(output.PutChar(' '));
        QX_CHECK(QxPutDouble(output, "%.15g", values[i]));
    }
    QX_CHECK(output.PutChar('\n'));
    return 1000;
}

// ===========================================================================
// The abstract curve
// ===========================================================================

static char const s_abstractMessage[] = "Abstract base function should never be called";

int QxSpxCurve::GetMajorType() const { return 4; }

// Serves callers that know the curve as a plain object. The separate variable is needed because a
// reference to an object pointer cannot bind to a curve pointer; the inner call is virtual and
// picks the copy of the actual class.
long QxSpxCurve::MakeCopy(QxSpxObject*& copy) const
{
    QxSpxCurve* made = nullptr;
    QX_CHECK(MakeCopy(made));
    copy = made;
    return 1000;
}

int QxSpxCurve::GetMinorType() const
{
    qx_failure("Pure virtual function QxSpxCurve::GetMinorType called", "QxSpxCurve", __LINE__);
}

// These functions have no useful default. qx_failure does not come back, which is why no return
// statement follows it, so a concrete class has to override whatever its callers use.
long QxSpxCurve::GetTypeString(QxStdString&) const { qx_failure(s_abstractMessage, "QxSpxCurve", __LINE__); }
long QxSpxCurve::MakeCopy(QxSpxCurve*&) const { qx_failure(s_abstractMessage, "QxSpxCurve", __LINE__); }
long QxSpxCurve::MakeReversedCopy(QxSpxCurve*&) const { qx_failure(s_abstractMessage, "QxSpxCurve", __LINE__); }
long QxSpxCurve::GetParameterRange(double&, double&) const
{
    qx_failure(s_abstractMessage, "QxSpxCurve", __LINE__);
}
// Evaluation is something a class opts into. One that does not override these answers no here and
// gives an ordinary failure status from Evaluate, rather than ending in qx_failure like the
// functions above.
bool QxSpxCurve::CanEvaluate() const { return false; }
long QxSpxCurve::Evaluate(double, point&) const { return QX_FAIL(1001); }
bool QxSpxCurve::CanEvaluateDeriv() const { return false; }
long QxSpxCurve::EvaluateDeriv(double, point&) const { return QX_FAIL(1001); }
bool QxSpxCurve::CanOnlyEvaluateInParameterRange() const { return true; }
bool QxSpxCurve::NurbsParameterizationCorrect() const { qx_failure(s_abstractMessage, "QxSpxCurve", __LINE__); }
bool QxSpxCurve::CanCorrectForNurbsParameterization() const { return false; }
// Reached when a caller skips CanCorrectForNurbsParameterization, which answers no by default; the
// question has to be asked first.
long QxSpxCurve::CorrectForNurbsParameterization(double, double&) const
{
    qx_failure("Cannot correct NURBS parameterization", "QxSpxCurve", __LINE__);
}
long QxSpxCurve::MakeSingleNurbs(stacks*, QxSpxCurveNurbsMode, double, curve*&) const
{
    qx_failure(s_abstractMessage, "QxSpxCurve", __LINE__);
}
long QxSpxCurve::MakeSingleNurbs(stacks*, QxSpxCurveNurbsMode, double, double, double, curve*&) const
{
    qx_failure(s_abstractMessage, "QxSpxCurve", __LINE__);
}
bool QxSpxCurve::IsIsoParameterCurveLoop() const { return false; }

// Default box for curves without a direct formula: the exact NURBS form is built in a scratch
// workspace, boxed there and thrown away. The box is therefore that of the library's N_curbox,
// widened a little, and not a bound computed from the curve's own formula.
long QxSpxCurve::GetMinMaxBox(minmaxbox& box) const
{
    QxSpxStack scratch;
    curve* nurbs = nullptr;
    QX_CHECK(MakeSingleNurbs(scratch(), QxSpxCurveNurbsExact, 0.001, nurbs));
    minmaxbox found;
    QX_SPX(N_curbox(nurbs, &found));
    // The box grows by 0.001 on all six sides, the same figure as the tolerance given to the
    // conversion above. A line along x from 0 to 1 thus gets xmin -0.001 and xmax 1.001, and a
    // flat curve still gets a box with some thickness.
    found.xmin -= 0.001;
    found.ymin -= 0.001;
    found.zmin -= 0.001;
    found.xmax += 0.001;
    found.ymax += 0.001;
    found.zmax += 0.001;
    box = found;
    return 1000;
}

// Default for curves that convert to one record: the single result is appended, and entries
// already in the list stay. QxSpxCompositeCurve relies on this appending when it passes one list
// through all its segments.
long QxSpxCurve::MakeNurbs(stacks* workspace, QxSpxCurveNurbsMode mode, double tolerance,
                           QxStdVector<curve*>& curves) const
{
    curve* nurbs = nullptr;
    QX_CHECK(MakeSingleNurbs(workspace, mode, tolerance, nurbs));
    curves.push_back(nurbs);
    QX_CHECK(QxFOIsOkay(curves));
    return 1000;
}

// Default end points, read from the first and last NURBS piece. Both points are evaluated into
// locals first, so the caller's values change only when both evaluations succeed.
long QxSpxCurve::GetEndPoints(point& start, point& end) const
{
    QxSpxStack scratch;
    QxStdVector<curve*> pieces;
    QX_CHECK(MakeNurbs(scratch(), QxSpxCurveNurbsExact, 1e-6, pieces));
    if (pieces.size() == 0)
        return QX_FAIL(1001);
    curve* first = pieces[0];
    curve* last = pieces[pieces.size() - 1];
    // The pieces are rescaled to run from 0 to 1 so that the ends can be evaluated at those plain
    // numbers. This changes the pieces themselves, which is harmless as they live in the scratch
    // workspace; a single piece is rescaled once.
    QX_SPX(U_curkts(first, 0.0, 1.0));
    if (last != first)
        QX_SPX(U_curkts(last, 0.0, 1.0));
    point s, e;
    QX_SPX(N_curevn(first, 0.0, 2, &s));
    QX_SPX(N_curevn(last, 1.0, 1, &e));
    start = s;
    end = e;
    return 1000;
}

// The enumeration has the values 0 to 3. A number outside them, for instance from a cast, ends in
// qx_failure with the caller's message before any mode is chosen.
static void my_CheckMode(QxSpxCurveNurbsMode mode, char const* message)
{
    int value = static_cast<int>(mode);
    if (value < 0 || value > 3)
        qx_failure(message, "QxSpxCurve", __LINE__);
}

// ===========================================================================
// NURBS wrapper
// ===========================================================================

QxSpxCURVE::QxSpxCURVE(curve* c, stacks* w) : record(c), workspace(w) {}
// The record is not released here. Copies made below take their storage from the same workspace,
// so that workspace has to outlive this object and its copies.
QxSpxCURVE::~QxSpxCURVE() {}

// A record read from text may still be missing.
#define QX_NEED_RECORD()                                                                          \
    do {                                                                                          \
        if (!record)                                                                              \
            return QX_FAIL(1001);                                                                 \
    } while (0)

// Boxes the record directly, without the conversion and without the 0.001 margin that the base
// class adds.
long QxSpxCURVE::GetMinMaxBox(minmaxbox& box) const
{
    QX_NEED_RECORD();
    QX_SPX(N_curbox(record, &box));
    return 1000;
}

// The record is moved in place. Another object wrapping the same record would see the move too;
// MakeCopy avoids this by giving the copy a record of its own.
long QxSpxCURVE::Transform(rmatrix const* matrix)
{
    QX_NEED_RECORD();
    QX_SPX(N_curtra(record, matrix));
    return 1000;
}

int QxSpxCURVE::GetMinorType() const { return 0; }

long QxSpxCURVE::GetTypeString(QxStdString& text) const
{
    text = "NURBS curve";
    QX_CHECK(QxFOIsOkay(text));
    return 1000;
}

// A deep copy: the geometry goes into a new record on the same workspace before the new object
// wraps it, so later changes to either curve, such as Transform or ChangeEndPoint, leave the other
// alone.
long QxSpxCURVE::MakeCopy(QxSpxCurve*& copy) const
{
    QX_NEED_RECORD();
    curve* made = nullptr;
    QX_CHECK(MakeRawCurve(workspace, made));
    QX_SPX(U_curcop(record, made, workspace));
    QxSpxCURVE* object = nullptr;
    QX_CHECK(my_New(object, made, workspace));
    QX_CHECK(my_FinishCopy(object, this, copy));
    return 1000;
}

// The reversed geometry is written to a new record, so this curve keeps its own direction.
long QxSpxCURVE::MakeReversedCopy(QxSpxCurve*& copy) const
{
    QX_NEED_RECORD();
    curve* made = nullptr;
    QX_CHECK(MakeRawCurve(workspace, made));
    QX_SPX(N_currev(record, made, workspace));
    QxSpxCURVE* object = nullptr;
    QX_CHECK(my_New(object, made, workspace));
    copy = object;
    return 1000;
}

long QxSpxCURVE::GetParameterRange(double& start, double& end) const
{
    QX_NEED_RECORD();
    U_curpar(record, &start, &end);
    return 1000;
}

bool QxSpxCURVE::CanEvaluate() const { return true; }
bool QxSpxCURVE::CanEvaluateDeriv() const { return true; }
bool QxSpxCURVE::NurbsParameterizationCorrect() const { return true; }
bool QxSpxCURVE::CanCorrectForNurbsParameterization() const { return true; }

// The curve is its own NURBS form, so a curve parameter and a NURBS parameter are the same number.
long QxSpxCURVE::CorrectForNurbsParameterization(double t, double& s) const
{
    s = t;
    return 1000;
}

// Shared by Evaluate and EvaluateDeriv: derivative 0 gives the point, anything else the first
// derivative. The range query at the top also covers a missing record, since GetParameterRange
// fails in that case.
long QxSpxCURVE::EvaluateAt(double t, int derivative, point& result) const
{
    double t0 = 0.0, t1 = 0.0;
    QX_CHECK(GetParameterRange(t0, t1));
    // Parameters a hair outside the range come from rounding in the callers.
    if (t0 - 0.0001 < t && t < t0)
        t = t0;
    // With a range of 0 to 1, a t of 1.00005 becomes 1, while 1.0002 is left as it is and goes to
    // the library unchanged. The lower end is treated alike.
    if (t1 < t && t < t1 + 0.0001)
        t = t1;
    short side = t1 > t ? 1 : 2;
    if (derivative == 0) {
        point p;
        QX_SPX(N_curevn(record, t, side, &p));
        result = p;
    } else {
        // The library fills the array from order 0 upwards: ders[0] is the point and ders[1] the
        // first derivative.
        point ders[2];
        QX_SPX(N_curder(record, t, side, 1, ders));
        result = ders[1];
    }
    return 1000;
}

long QxSpxCURVE::Evaluate(double t, point& result) const
{
    QX_CHECK(EvaluateAt(t, 0, result));
    return 1000;
}

long QxSpxCURVE::EvaluateDeriv(double t, point& result) const
{
    QX_CHECK(EvaluateAt(t, 1, result));
    return 1000;
}

static bool my_IsRational(curve const* c) { return U_iscurr(c) == 1; }

// Gives the caller a record of its own in w. Arc length is a real approximation for curved or
// rational records, but for plain polylines it can be reached exactly by changing the knots, so
// the two cases part here.
long QxSpxCURVE::MakeSingleNurbs(stacks* w, QxSpxCurveNurbsMode mode, double tolerance, curve*& result) const
{
    QX_NEED_RECORD();
    if (mode == QxSpxCurveNurbsArcLength && (record->degree > 1 || my_IsRational(record))) {
        long status = MakeArclengthNurbs(w, record, tolerance, result);
        // The general failure 1001 of the arc-length builder is reported as 2317, the same code
        // the windowed form uses for a curve it cannot give by arc length; other statuses pass
        // through.
        if (status == 1001)
            return QX_FAIL(2317);
        QX_CHECK(status);
        return 1000;
    }
    // The copy is needed even for a polyline, because ArclengthParameterizeLinearPath rewrites
    // knots in place and would otherwise change this curve.
    curve* made = nullptr;
    QX_CHECK(MakeRawCurve(w, made));
    QX_SPX(U_curcop(record, made, w));
    if (mode == QxSpxCurveNurbsArcLength)
        QX_CHECK(ArclengthParameterizeLinearPath(made));
    result = made;
    return 1000;
}

// Ends within a hair of a knot snap onto it; then both are kept inside the
// range where the curve is defined.
static void my_AdjustParametersToKnotVector(unsigned int degree, unsigned int count, double* knots,
                                            double& start, double& end)
{
    double* values[2] = {&start, &end};
    for (double* v : values) {
        if (*v < knots[0]) {
            *v = knots[0];
            continue;
        }
        if (*v > knots[count - 1]) {
            *v = knots[count - 1];
            continue;
        }
        // The tolerance is relative for large values and absolute below 1: near 1000 a knot within
        // 1e-6 is taken, near 0.5 one within 1e-9. Without the snap, a cut a rounding error away
        // from a knot would leave a tiny span.
        double tolerance = 1e-9 * std::fmax(std::fabs(*v), 1.0);
        for (unsigned int i = 0; i < count; ++i)
            if (std::fabs(knots[i] - *v) < tolerance) {
                *v = knots[i];
                break;
            }
    }
    // Knots before index degree and after index count - degree - 1 do not bound the curve. For
    // degree 2 and knots 0 1 2 3 4 5 the curve lives on 2 to 3, so a start of 0.5 ends up at 2 and
    // an end of 4.5 at 3.
    if (start < knots[degree])
        start = knots[degree];
    if (end > knots[count - degree - 1])
        end = knots[count - degree - 1];
}

// Cuts the part between start and end out of the record into w. Arc length is refused for curved
// or rational records; for the others the cut polyline gets arc-length knots afterwards, starting
// again from 0.
long QxSpxCURVE::MakeSingleNurbs(stacks* w, QxSpxCurveNurbsMode mode, double start, double end, double,
                                 curve*& result) const
{
    QX_NEED_RECORD();
    if (mode == QxSpxCurveNurbsArcLength && (record->degree > 1 || my_IsRational(record)))
        return QX_FAIL(2317);
    int n = 0, m = 0;
    short p = 0;
    cpoint* points = nullptr;
    double* knots = nullptr;
    U_curbre(record, &n, &points, &p, &m, &knots);
    // n and m are highest indices, not counts, so the knot vector has m + 1 entries. start and end
    // are this function's own copies, so the snapping is not seen by the caller.
    my_AdjustParametersToKnotVector(static_cast<unsigned int>(p), static_cast<unsigned int>(m + 1), knots, start,
                                    end);
    curve* made = nullptr;
    QX_CHECK(MakeRawCurve(w, made));
    QX_SPX(N_toocsg(record, start, end, made, workspace, w));
    if (mode == QxSpxCurveNurbsArcLength)
        QX_CHECK(ArclengthParameterizeLinearPath(made));
    result = made;
    return 1000;
}

// The pieces of `source` between consecutive values of `ends` (count + 1
// values, each an end of the curve or a knot of multiplicity at least the
// degree), made in `w` and appended to `pieces`. Each quarter is cut out first
// and its pieces cut from it, so that a curve of many joins is read a
// logarithmic number of times instead of once per join (every cut reads and
// checks the whole curve it is cut from). At such knots a cut inserts no
// knot, so every piece is the one cut from `source` directly.
static long my_CutPieces(stacks* w, curve* source, double const* ends, std::uint32_t count,
                         QxStdVector<curve*>& pieces)
{
    // Holds the intermediate quarters of this level. It has to stay open until the loop below is
    // done, since the recursive calls cut their pieces from those quarters.
    QxSpxStack scratch;
    // The recursion ends here. The final piece goes into the caller's workspace w, because the
    // scratch one closes when this function returns.
    if (count == 1) {
        curve* piece = nullptr;
        QX_CHECK(MakeRawCurve(w, piece));
        QX_SPX(N_toocsg(source, ends[0], ends[1], piece, scratch(), w));
        pieces.push_back(piece);
        QX_CHECK(QxFOIsOkay(pieces));
        return 1000;
    }
    // Integer division spreads the pieces as evenly as it can: 10 pieces give groups starting at
    // 0, 2, 5 and 7 with 2, 3, 2 and 3 pieces. With fewer than 4 pieces each group holds one, so
    // the count shrinks at each level and the recursion ends.
    std::uint32_t const groups = count < 4 ? count : 4;
    for (std::uint32_t g = 0; g < groups; ++g) {
        std::uint32_t const first = count * g / groups, n = count * (g + 1) / groups - first;
        curve* part = source;
        // A group of one piece is cut straight from the source by the next call; making an
        // intermediate part for it would be the same cut done twice.
        if (n > 1) {
            QX_CHECK(MakeRawCurve(scratch(), part));
            QX_SPX(N_toocsg(source, ends[first], ends[first + n], part, scratch(), scratch()));
        }
        QX_CHECK(my_CutPieces(w, part, ends + first, n, pieces));
    }
    return 1000;
}

// Gives one record for three of the modes and splits for mode 1. The split has two stages: first
// at inner knots of full multiplicity, then at tangent breaks within each part. Pieces are
// appended in curve order.
long QxSpxCURVE::MakeNurbs(stacks* w, QxSpxCurveNurbsMode mode, double tolerance,
                           QxStdVector<curve*>& curves) const
{
    curve* whole = nullptr;
    QX_CHECK(MakeSingleNurbs(w, mode, tolerance, whole));
    switch (static_cast<int>(mode)) {
    case 0:
    case 2:
    case 3:
        curves.push_back(whole);
        QX_CHECK(QxFOIsOkay(curves));
        return 1000;
    case 1: {
        // A knot of full multiplicity inside the curve is a valid break, but
        // the tangent-break search refuses it: the curve is cut there first and
        // each part searched on its own.
        QxSpxStack scratch;
        int n = 0, m = 0;
        short p = 0;
        cpoint* points = nullptr;
        double* knots = nullptr;
        U_curbre(whole, &n, &points, &p, &m, &knots);
        QxStdVector<double> cuts;
        cuts.push_back(knots[p]);
        // Steps through the inner knots run by run. For degree 3 and knots 0 0 0 0 1 1 1 1 2 2 2
        // 2, m is 11, the loop covers indices 4 to 7, finds a run of 4, more than the degree, and
        // makes the cuts 0, 1, 2.
        for (int i = p + 1; i < m - p;) {
            int run = 1;
            while (i + run < m - p && knots[i + run] == knots[i])
                ++run;
            if (run > p)
                cuts.push_back(knots[i]);
            i += run;
        }
        cuts.push_back(knots[m - p]);
        QX_CHECK(QxFOIsOkay(cuts));
        QxStdVector<curve*> parts;
        // Two cuts are just the ends of the curve, so there is no inner break and the whole record
        // is used without another copy.
        if (cuts.size() > 2)
            QX_CHECK(my_CutPieces(w, whole, &cuts[0], cuts.size() - 1, parts));
        else
            parts.push_back(whole);
        QX_CHECK(QxFOIsOkay(parts));
        for (curve* part : parts) {
            double** ranges = nullptr;
            int last = 0;
            QX_SPX(N_curg1s(part, 1.0, &ranges, &last, scratch()));
            // last is the highest index of the ranges found, so 0 means a single smooth range. The
            // part already lives in w and can be handed out as it is.
            if (last <= 0) {
                curves.push_back(part);
                QX_CHECK(QxFOIsOkay(curves));
                continue;
            }
            // The pieces' ends, the first of each range and the last one's end.
            QxStdVector<double> ends;
            // Neighbouring ranges share an end, so the starts plus the final end are enough:
            // ranges 0 to 1 and 1 to 3 give the ends 0, 1, 3, which my_CutPieces reads as two
            // pieces.
            for (int k = 0; k <= last; ++k)
                ends.push_back(ranges[k][0]);
            ends.push_back(ranges[last][1]);
            QX_CHECK(QxFOIsOkay(ends));
            QX_CHECK(my_CutPieces(w, part, &ends[0], ends.size() - 1, curves));
        }
        return 1000;
    }
    default:
        qx_failure("Unknown case in QxSpxCURVE::MakeNurbs", "QxSpxCurve", __LINE__);
    }
}

// Evaluates the record at both ends of its range, with no conversion or rescaling as in the base
// class, so the record stays untouched.
long QxSpxCURVE::GetEndPoints(point& start, point& end) const
{
    QX_NEED_RECORD();
    double t0 = 0.0, t1 = 0.0;
    U_curpar(record, &t0, &t1);
    point s, e;
    QX_SPX(N_curevn(record, t0, 2, &s));
    QX_SPX(N_curevn(record, t1, 1, &e));
    start = s;
    end = e;
    return 1000;
}

// A curve without a record is answered with no instead of a failure, since the return type has no
// room for a status.
bool QxSpxCURVE::IsIsoParameterCurveLoop() const
{
    if (!record)
        return false;
    return QxTestForIsoCurve(record, 1e-6);
}

// Moves one end of the record in place. How far the chosen end has to travel is measured first,
// because that distance sets the size handed to the library call.
long QxSpxCURVE::ChangeEndPoint(bool atStart, point newPoint)
{
    QX_NEED_RECORD();
    point s, e;
    QX_CHECK(GetEndPoints(s, e));
    point chosen = atStart ? s : e;
    double d = my_Length(my_Sub(chosen, newPoint));
    // A move shorter than 1e-12 counts as done. This keeps a zero distance out of the library call
    // below.
    if (d < 1e-12)
        return 1000;
    QX_SPX(N_curmep(record, newPoint, atStart ? 1 : 2, 4.0 * d, 1, newPoint, 1, record, workspace, workspace));
    return 1000;
}

long QxSpxCURVE::Serialize(QxLowLevelAsciiOutput& output) const
{
    QX_CHECK(QxPutText(output, "QxSpxCURVE\n"));
    QX_NEED_RECORD();
    QX_CHECK(::Serialize(record, output));
    return 1000;
}

// Writes a header line of highest point index, degree, rational flag and dimension, then one point
// per line, then one knot per line. UnSerialize of QxSpxCURVE reads the fields in this order, so
// both have to change together.
long Serialize(curve const* record, QxLowLevelAsciiOutput& output)
{
    if (!record)
        return QX_FAIL(1001);
    int n = 0, m = 0;
    short p = 0;
    cpoint* points = nullptr;
    double* knots = nullptr;
    U_curbre(record, &n, &points, &p, &m, &knots);
    bool rational = my_IsRational(record);
    bool threeD = U_iscur3(record) == 1;
    char line[128];
    // A plain cubic with four points in space writes "3 3 0 3": the first number is the highest
    // index 3, not the count 4.
    std::snprintf(line, sizeof line, "%d %d %d %d\n", n, static_cast<int>(p), rational ? 1 : 0, threeD ? 3 : 2);
    QX_CHECK(QxPutText(output, line));
    for (int i = 0; i <= n; ++i) {
        double x, y, z, w;
        A_extcpc(points[i], &x, &y, &z, &w);
        QX_CHECK(QxPutDouble(output, "%18.16f", x));
        QX_CHECK(output.PutChar(' '));
        QX_CHECK(QxPutDouble(output, "%18.16f", y));
        // z and the weight are written only when the header announces them, since the reader
        // decides from the header how many numbers a point has.
        if (threeD) {
            QX_CHECK(output.PutChar(' '));
            QX_CHECK(QxPutDouble(output, "%18.16f", z));
        }
        if (rational) {
            QX_CHECK(output.PutChar(' '));
            QX_CHECK(QxPutDouble(output, "%18.16f", w));
        }
        QX_CHECK(output.PutChar('\n'));
    }
    // The number of knots is not written. The reader derives it as n + p + 1, here 3 + 3 + 1 = 7
    // as highest index, so 8 knots follow.
    for (int i = 0; i <= m; ++i) {
        QX_CHECK(QxPutDouble(output, "%18.16f", knots[i]));
        QX_CHECK(output.PutChar('\n'));
    }
    return 1000;
}

long Serialize(curve const* record, QxStdString const& fileName)
{
    QxLowLevelAsciiFileOutput file;
    QX_CHECK(file.Open(fileName, false));
    QX_CHECK(Serialize(record, file));
    return 1000;
}

static long my_ReadCount(QxLowLevelAsciiReader& reader, int& value)
{
    QX_CHECK(reader.SkipWhitespace());
    QX_CHECK(reader.ReadInt(value));
    return 1000;
}

// The numbers are gathered before the record is sized, so a count larger
// than the text behind it fails at the end of the text instead of asking the
// workspace for storage the text cannot fill.
long QxSpxCURVE::UnSerialize(QxLowLevelAsciiReader& reader, stacks*)
{
    int n = 0, p = 0, rationalFlag = 0, dimension = 0;
    QX_CHECK(my_ReadCount(reader, n));
    QX_CHECK(my_ReadCount(reader, p));
    QX_CHECK(my_ReadCount(reader, rationalFlag));
    QX_CHECK(my_ReadCount(reader, dimension));
    // The degree must fit a short, as it is cast to one below. The limit on the sum keeps m at
    // most one below the largest int, so that the loops counting up to and including m can still
    // step past it without overflow.
    if (n < 0 || p < 0 || p > 32767 || static_cast<long long>(n) + p + 1 > 2147483646LL)
        return QX_FAIL(1001);
    bool rational = rationalFlag == 1;
    int m = n + p + 1;
    QxStdVector<cpoint> points;
    for (int i = 0; i <= n; ++i) {
        // A planar or non-rational record leaves z or w at these extreme values, and A_getcpt
        // receives them in place of a coordinate or weight that was read.
        double x = 0.0, y = 0.0, z = DBL_MAX, w = -DBL_MAX;
        QX_CHECK(my_ReadDouble(reader, x));
        QX_CHECK(my_ReadDouble(reader, y));
        if (dimension == 3)
            QX_CHECK(my_ReadDouble(reader, z));
        if (rational)
            QX_CHECK(my_ReadDouble(reader, w));
        cpoint cp;
        A_getcpt(x, y, z, w, &cp);
        points.push_back(cp);
        QX_CHECK(QxFOIsOkay(points));
    }
    QxStdVector<double> knots;
    for (int i = 0; i <= m; ++i) {
        double k = 0.0;
        QX_CHECK(my_ReadDouble(reader, k));
        knots.push_back(k);
        QX_CHECK(QxFOIsOkay(knots));
    }
    curve* made = nullptr;
    // The record is built on the workspace given at construction; the one passed to this call is
    // unnamed and not used.
    QX_CHECK(MakeRawCurve(workspace, made));
    QX_SPX(U_curchk(made, n, static_cast<short>(p), m, "QxSpxCURVE::UnSerialize", workspace));
    cpoint* cps = nullptr;
    double* kts = nullptr;
    U_curpwu(made, &cps, &kts);
    for (int i = 0; i <= n; ++i)
        cps[i] = points[static_cast<std::uint32_t>(i)];
    for (int i = 0; i <= m; ++i)
        kts[i] = knots[static_cast<std::uint32_t>(i)];
    // A record the library cannot use would fail later, far from the text.
    QX_SPX(E_curinp(made, "QxSpxCURVE::UnSerialize"));
    // Set last, after the library has accepted the record, so a failed read leaves the curve with
    // the record it had before.
    record = made;
    return 1000;
}

// Replaces the knots of a polyline in place so that the parameter equals the distance travelled.
// Rational records and degrees of 2 or more are refused, since moving knots alone cannot give them
// arc length.
long ArclengthParameterizeLinearPath(curve* record)
{
    if (my_IsRational(record))
        return QX_FAIL(1001);
    int n = 0, m = 0;
    short p = 0;
    cpoint* points = nullptr;
    double* knots = nullptr;
    U_curbre(record, &n, &points, &p, &m, &knots);
    if (p >= 2)
        return QX_FAIL(1001);
    if (p == 1 && n == 1) {
        // A single segment still runs from 0 to its length.
        double d = 0.0;
        G_discpp(points[0], points[1], &d);
        if (d < 1e-6)
            return QX_FAIL(1001);
        QX_SPX(U_curkts(record, 0.0, d));
        return 1000;
    }
    // With the single segment handled above, a degree 1 path has n of at least 2 and so m = n + 2
    // of at least 4.
    QX_CHECK(qx_assert2(m > 3, "QxSpxCurve", __LINE__, 1005));
    // The new knots are gathered apart from the record, so a segment that turns out too short
    // leaves the old knots as they were.
    double* fresh = new (std::nothrow) double[static_cast<std::size_t>(m) + 1];
    if (!fresh)
        return QX_FAIL(1002);
    fresh[0] = 0.0;
    fresh[1] = 0.0;
    for (int i = 0; i < n; ++i) {
        double d = 0.0;
        G_discpp(points[i], points[i + 1], &d);
        // A segment shorter than 1e-6 would give two knots that are practically equal inside the
        // path, so it is refused. The early return has to free the array by hand.
        if (d < 1e-6) {
            delete[] fresh;
            return QX_FAIL(1001);
        }
        // For degree 1 and segments of length 3 and 4 the knots become 0 0 3 7, and the repeated
        // end knot set after the loop makes it 0 0 3 7 7.
        fresh[i + 2] = fresh[i + 1] + d;
    }
    // Degree 1 repeats the end knot; degree 0 has just filled its last knot.
    if (p == 1)
        fresh[m] = fresh[m - 1];
    for (int i = 0; i <= m; ++i)
        knots[i] = fresh[i];
    delete[] fresh;
    return 1000;
}

// Builds an approximate arc-length form: it finds the parameters at equal fractions of the length,
// fits a function through them that maps length to parameter, and composes the curve with it. The
// result is then scaled to run from 0 to the measured length.
long MakeArclengthNurbs(stacks* w, curve* record, double tolerance, curve*& result)
{
    QxSpxStack scratch;
    // The library takes the highest index here, so the array has the 101 entries 0 to 100 that are
    // used below.
    double* parameters = S_getr1d(100, scratch());
    if (!parameters)
        return QX_FAIL(1002);
    double const h = 1.0 / 100.0;
    double length = -1.0;
    double state[16] = {0.0};
    // Samples the fractions 0, 0.01 and so on up to 0.99. The end is filled in from the curve's
    // range instead, so it is exact. state is carried from call to call, so the calls have to stay
    // in this order and share one array.
    for (int i = 0; i < 100; ++i)
        QX_SPX(N_gprpal(record, i * h, h / 2.0, tolerance, 2, &length, &parameters[i], state));
    double t0 = 0.0, t1 = 0.0;
    U_curpar(record, &t0, &t1);
    parameters[100] = t1;
    // The fitted function has to rise steadily; two equal or falling parameters would make the
    // composed curve stop or run backwards.
    for (int i = 1; i <= 100; ++i)
        QX_CHECK(qx_assert2(parameters[i] > parameters[i - 1], "QxSpxCurve", __LINE__, 1005));
    curve function;
    U_inicfn(&function);
    QX_SPX(N_fitgfi(parameters, 100, 3, 2, &function, scratch()));
    curve* copy = nullptr;
    QX_CHECK(MakeRawCurve(scratch(), copy));
    QX_SPX(U_curcop(record, copy, scratch()));
    // The composition takes its storage from the scratch workspace, so it is
    // copied onto the caller's before the scratch one closes.
    curve* composed = nullptr;
    QX_CHECK(MakeRawCurve(scratch(), composed));
    QX_SPX(N_gprcrp(copy, &function, composed, scratch(), w));
    curve* made = nullptr;
    QX_CHECK(MakeRawCurve(w, made));
    QX_SPX(U_curcop(composed, made, w));
    // length starts at -1, so this also catches the case in which the sampling never set it.
    // Written as a negated comparison, it refuses a value that is not a number too.
    if (!(length > 0.0))
        return QX_FAIL(1001);
    QX_SPX(U_curkts(made, 0.0, length));
    // Composing can pile up knots beyond what the degree allows, so the surplus is removed before
    // the record is handed out.
    QX_CHECK(RemoveMassivelyDuplicateKnots(made, w, tolerance));
    result = made;
    return 1000;
}

// Works on the record in place in two passes: the first finds runs of nearly equal knots that are
// longer than p + 1, the second closes the arrays over the surplus. Points and knots lose the same
// number of entries, so m = n + p + 1 still holds afterwards.
long RemoveMassivelyDuplicateKnots(curve* record, stacks*, double)
{
    int n = 0, m = 0;
    short p = 0;
    cpoint* points = nullptr;
    double* knots = nullptr;
    U_curbre(record, &n, &points, &p, &m, &knots);
    // Runs as (index of the last knot, length). The two end runs may keep
    // p + 1 knots (the clamped ends); inner ones keep p.
    QxStdVector<int> lastIndex;
    QxStdVector<int> lengths;
    int const lastKnot = m;
    int runStart = 0;
    for (int i = 1; i <= m + 1; ++i) {
        // Each knot is compared with the first of its run, not with its neighbour, so a chain of
        // small steps cannot drift into one long run. Members are set to exactly the first value.
        // The loop goes one past m to close the last run.
        if (i <= m && std::fabs(knots[i] - knots[runStart]) <= 1e-6) {
            knots[i] = knots[runStart];
            continue;
        }
        int k = i - runStart;
        if (k > p + 1) {
            lastIndex.push_back(i - 1);
            lengths.push_back(k);
            QX_CHECK(QxFOIsOkay(lastIndex));
            QX_CHECK(QxFOIsOkay(lengths));
        }
        runStart = i;
    }
    // Runs are handled from the last to the first. Removing entries shifts those behind them, so
    // the stored indices of the runs still to come stay valid.
    for (std::uint32_t r = lastIndex.size(); r-- > 0;) {
        int last = lastIndex[r];
        int k = lengths[r];
        int a = last - k + 1;
        bool endRun = a == 0 || last == lastKnot;
        // For degree 2, an inner run of 5 has an excess of 5 - 2 = 3 and keeps 2 knots; the same
        // run at an end has an excess of 2 and keeps 3. lastKnot holds the original m, as m itself
        // shrinks during the loop.
        int excess = k - p - (endRun ? 1 : 0);
        if (excess <= 0)
            continue;
        for (int j = a; j + excess <= n; ++j)
            points[j] = points[j + excess];
        for (int j = a; j + excess <= m; ++j)
            knots[j] = knots[j + excess];
        n -= excess;
        m -= excess;
    }
    // The record stores highest indices of its own. Until they are lowered here, it would still
    // count the stale entries left behind at the end of both arrays.
    record->polygon->last = n;
    record->knotvector->last = m;
    for (int i = 1; i <= m; ++i)
        QX_CHECK(qx_assert2(knots[i] >= knots[i - 1], "QxSpxCurve", __LINE__, 1005));
    return 1000;
}

// ===========================================================================
// Straight line
// ===========================================================================

QxSpxStraight::QxSpxStraight(point const& s, point const& e) : startPoint(s), endPoint(e) {}
QxSpxStraight::QxSpxStraight(double x0, double y0, double z0, double x1, double y1, double z1)
    : startPoint(my_Point(x0, y0, z0)), endPoint(my_Point(x1, y1, z1))
{
}
QxSpxStraight::~QxSpxStraight() {}

// The two points are the whole state of a line, so moving them moves the curve and its NURBS form
// alike.
long QxSpxStraight::Transform(rmatrix const* matrix)
{
    A_trapoi(startPoint, matrix, &startPoint);
    A_trapoi(endPoint, matrix, &endPoint);
    return 1000;
}

long QxSpxStraight::Serialize(QxLowLevelAsciiOutput& output) const
{
    QX_CHECK(QxPutText(output, "QxSpxStraight\n"));
    QX_CHECK(::Serialize(startPoint, output));
    QX_CHECK(::Serialize(endPoint, output));
    return 1000;
}

long QxSpxStraight::UnSerialize(QxLowLevelAsciiReader& reader, stacks*)
{
    QX_CHECK(::UnSerialize(reader, startPoint));
    QX_CHECK(::UnSerialize(reader, endPoint));
    return 1000;
}

int QxSpxStraight::GetMinorType() const { return 1; }

long QxSpxStraight::GetTypeString(QxStdString& text) const
{
    text = "straight";
    QX_CHECK(QxFOIsOkay(text));
    return 1000;
}

long QxSpxStraight::MakeCopy(QxSpxCurve*& copy) const
{
    QxSpxStraight* made = nullptr;
    QX_CHECK(my_New(made, startPoint, endPoint));
    QX_CHECK(my_FinishCopy(made, this, copy));
    return 1000;
}

// Swapping the points is enough, as the range is 0 to 1 for both directions: the point at t in the
// copy is the one at 1 - t here.
long QxSpxStraight::MakeReversedCopy(QxSpxCurve*& copy) const
{
    QxSpxStraight* made = nullptr;
    QX_CHECK(my_New(made, endPoint, startPoint));
    QX_CHECK(my_FinishCopy(made, this, copy));
    return 1000;
}

// A line runs from 0 to 1 whatever its length; the parameter is a fraction, not a distance.
long QxSpxStraight::GetParameterRange(double& start, double& end) const
{
    start = 0.0;
    end = 1.0;
    return 1000;
}

bool QxSpxStraight::CanEvaluate() const { return true; }
bool QxSpxStraight::CanEvaluateDeriv() const { return true; }
bool QxSpxStraight::NurbsParameterizationCorrect() const { return true; }
bool QxSpxStraight::CanCorrectForNurbsParameterization() const { return true; }

long QxSpxStraight::Evaluate(double t, point& result) const
{
    AlongStraight(startPoint, endPoint, t, result);
    return 1000;
}

// The derivative is the same along the whole line, the full vector from start to end, so its
// length is the length of the line and not 1.
long QxSpxStraight::EvaluateDeriv(double, point& result) const
{
    result = my_Sub(endPoint, startPoint);
    return 1000;
}

long QxSpxStraight::CorrectForNurbsParameterization(double t, double& s) const
{
    s = t;
    return 1000;
}

// Also used by QxSpxCircle for arcs so flat that a segment will do. The caller's pointer is set
// once the record is complete.
static long my_Line(stacks* w, point const& a, point const& b, curve*& result)
{
    curve* made = nullptr;
    QX_CHECK(MakeRawCurve(w, made));
    QX_SPX(N_igs110(a.x, a.y, a.z, b.x, b.y, b.z, made, w));
    result = made;
    return 1000;
}

long QxSpxStraight::MakeSingleNurbs(stacks* w, QxSpxCurveNurbsMode, double, curve*& result) const
{
    QX_CHECK(my_Line(w, startPoint, endPoint, result));
    return 1000;
}

// The window is cut by evaluating its two ends and joining them: for a line from x = 0 to x = 10,
// the window 0.2 to 0.5 gives the segment from 2 to 5.
long QxSpxStraight::MakeSingleNurbs(stacks* w, QxSpxCurveNurbsMode, double start, double end, double,
                                    curve*& result) const
{
    point a, b;
    AlongStraight(startPoint, endPoint, start, a);
    AlongStraight(startPoint, endPoint, end, b);
    QX_CHECK(my_Line(w, a, b, result));
    return 1000;
}

long QxSpxStraight::GetEndPoints(point& start, point& end) const
{
    start = startPoint;
    end = endPoint;
    return 1000;
}

// Asks whether the line runs along a parameter direction of a surface: both ends must lie in the
// plane z = 0, and either x or y must stay the same, all within 1e-6. A line of zero length in
// that plane passes as well.
bool QxSpxStraight::IsIsoParameterCurveLoop() const
{
    if (std::fabs(startPoint.z) > 1e-6 || std::fabs(endPoint.z) > 1e-6)
        return false;
    return std::fabs(startPoint.x - endPoint.x) <= 1e-6 || std::fabs(startPoint.y - endPoint.y) <= 1e-6;
}

long QxSpxStraight::ChangeEndPoint(bool atStart, point newPoint)
{
    (atStart ? startPoint : endPoint) = newPoint;
    return 1000;
}

// Plain linear interpolation without a limit on t: between x = 2 and x = 6, t = 0.25 gives 3 and t
// = 1.5 gives 8, beyond the end.
void AlongStraight(point const& a, point const& b, double t, point& result)
{
    result = my_Point(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z));
}

// Each end is given either as a point or as a parameter along origin plus parameter times
// direction. The direction is not made a unit vector, so its length counts: origin x = 1,
// direction x = 2 and parameter 3 give x = 7.
long MakeStraight(point const& origin, point const& direction, bool startIsPoint, point const& startPoint,
                  double startParameter, bool endIsPoint, point const& endPoint, double endParameter,
                  QxSpxCurve*& result)
{
    point a = startIsPoint ? startPoint
                           : my_Point(origin.x + startParameter * direction.x, origin.y + startParameter * direction.y,
                                      origin.z + startParameter * direction.z);
    point b = endIsPoint ? endPoint
                         : my_Point(origin.x + endParameter * direction.x, origin.y + endParameter * direction.y,
                                    origin.z + endParameter * direction.z);
    QxSpxStraight* made = nullptr;
    QX_CHECK(my_New(made, a, b));
    result = made;
    return 1000;
}

// ===========================================================================
// Angles
// ===========================================================================

// Brings an arc to start >= 0 and end > start. The start moves by whole turns
// until it is not negative; the end moves by whole turns until it lies beyond
// the start. Whole turns are found with fmod, so huge values cannot make the
// steps run for ever; angles that are not finite, or so large that a turn no
// longer changes them, are refused and leave the values as they were.
static long my_NormalizeArc(double& start, double& end, double turn)
{
    // Infinite or undefined angles have to be stopped here, as fmod cannot bring them into a turn.
    // The work is done on copies, so a refusal leaves the caller's angles alone.
    if (!std::isfinite(start) || !std::isfinite(end))
        return QX_FAIL(1001);
    double s = start;
    double e = end;
    // For a turn of 2 pi, a start of -10 becomes -3.7168 by fmod and 2.5664 after adding the turn.
    if (s < 0.0) {
        s = std::fmod(s, turn);
        if (s < 0.0)
            s += turn;
        // A start such as -1e-20 plus a whole turn rounds to the turn itself, which is the same
        // direction as 0.
        if (s >= turn)
            s = 0.0;
    }
    // Equal angles mean a full turn, since r is then 0 and the end lands one turn past the start.
    // A start of 5.2832 with an end of 1 gives r = 4.2832 and an end of 7.2832, which is 1 plus
    // one turn.
    if (e <= s) {
        double r = std::fmod(s - e, turn);
        e = s - r + turn;
        if (e <= s)
            e += turn;
    }
    // Angles so large that a turn is lost in rounding end up here with the end not beyond the
    // start.
    if (!(s >= 0.0 && e > s))
        return QX_FAIL(1001);
    start = s;
    end = e;
    return 1000;
}

// Reversal of an angular arc: the new arc runs over [-end, -start], moved by
// whole turns to start at or after 0.
static long my_ReverseArc(double start, double end, double& newStart, double& newEnd)
{
    double s = -end;
    double e = -start;
    if (!std::isfinite(s) || !std::isfinite(e))
        return QX_FAIL(1001);
    if (s < 0.0) {
        // The arc 1 to 2 reverses to -2 to -1, needs one turn and becomes 4.2832 to 5.2832. Both
        // ends move by the same number of turns, so the sweep is kept.
        double turns = std::ceil(-s / s_twoPi);
        s += turns * s_twoPi;
        e += turns * s_twoPi;
        if (s < 0.0) {
            s += s_twoPi;
            e += s_twoPi;
        }
    }
    if (e <= s) {
        double r = std::fmod(s - e, s_twoPi);
        e = s - r + s_twoPi;
    }
    if (!(s >= 0.0 && e > s))
        return QX_FAIL(1001);
    newStart = s;
    newEnd = e;
    return 1000;
}

// Turning the y axis round while keeping x mirrors the angle: the point at t in the new system is
// the one at -t in the old one. The reversed copies of the conics rest on this, pairing it with a
// range negated and swapped.
static long my_ReversedSystem(QxCoordinateSystem const& system, QxCoordinateSystem& reversed)
{
    point y = system.GetYAxis();
    y = my_Point(-y.x, -y.y, -y.z);
    QX_CHECK(reversed.SetSystem(system.GetOrigin(), system.GetXAxis(), y));
    return 1000;
}

// ===========================================================================
// Circle
// ===========================================================================

QxSpxCircle::QxSpxCircle() : radius(0.0), startAngle(0.0), endAngle(0.0), corrector(nullptr) {}
QxSpxCircle::~QxSpxCircle() {}

// The other setters and the reader end here, so the stored angles have a start of at least 0 and
// an end beyond it. The angles are checked before the first field changes, so a failure leaves the
// circle as it was.
long QxSpxCircle::SetCircle(QxCoordinateSystem const& s, double r, double start, double end)
{
    QX_CHECK(my_NormalizeArc(start, end, s_twoPi));
    system = s;
    radius = r;
    startAngle = start;
    endAngle = end;
    return 1000;
}

// For axes from outside that may not be exactly unit or square to each other: the tolerant setter
// builds the system, then the form above does the rest.
long QxSpxCircle::SetCircle(point const& origin, point const& xAxis, point const& yAxis, double r, double start,
                            double end)
{
    QxCoordinateSystem s;
    QX_CHECK(s.SetSystemTolerantly(origin, xAxis, yAxis));
    QX_CHECK(SetCircle(s, r, start, end));
    return 1000;
}

// An arc in a plane of constant z, given by centre, start and end point. The radius comes from the
// start point alone; the end point gives just its direction from the centre. Equal start and end
// points make a full circle.
long QxSpxCircle::SetCircle(double zt, double cx, double cy, double sx, double sy, double ex, double ey)
{
    QxCoordinateSystem s;
    QX_CHECK(s.SetStandardSystem(my_Point(cx, cy, zt)));
    double r = std::sqrt((sx - cx) * (sx - cx) + (sy - cy) * (sy - cy));
    double start = std::atan2(sy - cy, sx - cx);
    double end = std::atan2(ey - cy, ex - cx);
    // A start such as -1e-13 is rounding around 0. Left alone, normalizing would lift it to almost
    // a full turn, so it is set to 0 and the end is shifted by the same amount to keep the sweep.
    if (-1e-12 < start && start < 0.0) {
        end -= start;
        start = 0.0;
    }
    QX_CHECK(SetCircle(s, r, start, end));
    return 1000;
}

long QxSpxCircle::Transform(rmatrix const* matrix)
{
    // The placement is committed only with a radius that still fits it.
    QxCoordinateSystem moved = system;
    double xs = 1.0, ys = 1.0, zs = 1.0;
    QX_CHECK(moved.Transform(matrix, xs, ys, zs));
    // Unequal scaling along x and y would turn the circle into an ellipse, which this class cannot
    // hold. The test comes before the placement is stored, so a refused transform changes nothing.
    if (std::fabs(xs - ys) > 1e-4)
        return QX_FAIL(1001);
    system = moved;
    // A rotation written to the digits of a file is not exactly one: its
    // rounding would change the radius in its last digits on every read.
    if (std::fabs(xs - 1.0) > 1e-12)
        radius *= xs;
    // The cached corrector is dropped here and made again by the next
    // CorrectForNurbsParameterization call.
    corrector.reset(nullptr);
    return 1000;
}

long QxSpxCircle::Serialize(QxLowLevelAsciiOutput& output) const
{
    QX_CHECK(QxPutText(output, "QxSpxCircle\n"));
    QX_CHECK(::Serialize(system, output));
    double values[3] = {radius, startAngle, endAngle};
    QX_CHECK(my_PutNumbers(output, values, 3));
    return 1000;
}

// Reads into locals and goes through SetCircle, so angles from a file are normalized and checked
// like those from a caller.
long QxSpxCircle::UnSerialize(QxLowLevelAsciiReader& reader, stacks*)
{
    QxCoordinateSystem s;
    QX_CHECK(::UnSerialize(reader, s));
    double values[3];
    for (double& v : values)
        QX_CHECK(my_ReadDouble(reader, v));
    QX_CHECK(SetCircle(s, values[0], values[1], values[2]));
    return 1000;
}

int QxSpxCircle::GetMinorType() const { return 2; }

long QxSpxCircle::GetTypeString(QxStdString& text) const
{
    text = "circle";
    QX_CHECK(QxFOIsOkay(text));
    return 1000;
}

// Angles that are already normalized pass through SetCircle unchanged, so the copy has the same
// range. An object that fails before my_FinishCopy must be deleted here, as nothing else owns it
// yet.
long QxSpxCircle::MakeCopy(QxSpxCurve*& copy) const
{
    QxSpxCircle* made = nullptr;
    QX_CHECK(my_New(made));
    long status = made->SetCircle(system, radius, startAngle, endAngle);
    if (status != 1000) {
        delete made;
        return QX_FAIL(status);
    }
    QX_CHECK(my_FinishCopy(made, this, copy));
    return 1000;
}

// Mirrors the placement and negates the range together; either step alone would give a different
// arc. An arc from 1 to 2 becomes 4.2832 to 5.2832 in the mirrored system, where its start is the
// old end.
long QxSpxCircle::MakeReversedCopy(QxSpxCurve*& copy) const
{
    QxCoordinateSystem reversed;
    QX_CHECK(my_ReversedSystem(system, reversed));
    double s = 0.0, e = 0.0;
    QX_CHECK(my_ReverseArc(startAngle, endAngle, s, e));
    QxSpxCircle* made = nullptr;
    QX_CHECK(my_New(made));
    long status = made->SetCircle(reversed, radius, s, e);
    if (status != 1000) {
        delete made;
        return QX_FAIL(status);
    }
    QX_CHECK(my_FinishCopy(made, this, copy));
    return 1000;
}

long QxSpxCircle::GetParameterRange(double& start, double& end) const
{
    start = startAngle;
    end = endAngle;
    return 1000;
}

bool QxSpxCircle::CanEvaluate() const { return true; }
// Cosine and sine are defined for angles outside the arc too, so evaluation simply continues round
// the circle.
bool QxSpxCircle::CanOnlyEvaluateInParameterRange() const { return false; }
bool QxSpxCircle::NurbsParameterizationCorrect() const { return false; }
bool QxSpxCircle::CanCorrectForNurbsParameterization() const { return true; }

long QxSpxCircle::Evaluate(double t, point& result) const
{
    system.LocalToGlobal(radius * std::cos(t), radius * std::sin(t), 0.0, result);
    return 1000;
}

// Translates between the angle and the parameter of the rational form, whose speed along the arc
// is not constant. The corrector is built on first use from the two angles and kept, although the
// method is const; a corrector that is not okay is dropped again, so the next call tries afresh.
long QxSpxCircle::CorrectForNurbsParameterization(double t, double& s) const
{
    if (!corrector.get()) {
        QxNurbsCircleParameterizationCorrector* made = nullptr;
        QX_CHECK(my_New(made, startAngle, endAngle));
        corrector.reset(made);
        long status = made->IsOkay();
        if (status != 1000) {
            corrector.reset(nullptr);
            return QX_FAIL(status);
        }
    }
    unsigned sector = 0;
    double u = 0.0, v = 0.0;
    QX_CHECK(corrector->FindSectorAndParameter(t, sector, u));
    QX_CHECK(corrector->CorrectForNurbsParameterization(u, v));
    // The corrected value counts sectors from the start angle: sector 1, v = 0.5 and a sector size
    // of pi / 2 with a start of 0 give 1.5 * pi / 2 = 2.3562.
    s = (sector + v) * corrector->GetSectorSize() + corrector->GetStartAngle();
    return 1000;
}

long QxSpxCircle::MakeSingleNurbs(stacks* w, QxSpxCurveNurbsMode mode, double tolerance, curve*& result) const
{
    QX_CHECK(MakeSingleNurbs(w, mode, startAngle, endAngle, tolerance, result));
    return 1000;
}

// Handles both the whole arc and a window of it; s and e are angles in radians. The exact modes
// give a rational curve, the other two an approximation within the tolerance, and the range of the
// result depends on the mode.
long QxSpxCircle::MakeSingleNurbs(stacks* w, QxSpxCurveNurbsMode mode, double s, double e, double tolerance,
                                  curve*& result) const
{
    if (!std::isfinite(s) || !std::isfinite(e))
        return QX_FAIL(1001);
    double delta = e - s;
    // The second test is the height of the arc above its chord. For radius 1, a sweep of 1e-5
    // rises 1.25e-11 and becomes a line, while 1e-4 rises 1.25e-9 and stays an arc. The bound on
    // the sweep is needed as well: a full circle of radius 1e-11 would pass the height test alone.
    if (delta < 0.3141592653589793 && radius * (1.0 - std::cos(delta / 2.0)) < 1e-10) {
        point a, b;
        QX_CHECK(Evaluate(s, a));
        QX_CHECK(Evaluate(e, b));
        QX_CHECK(my_Line(w, a, b, result));
        return 1000;
    }
    // The library wants degrees, while the class stores radians.
    double sd = s * 57.29577951308232;
    double ed = e * 57.29577951308232;
    // Limits the sweep to one turn: rounding in the two conversions can push a full circle
    // slightly past 360.
    if (ed - sd > 360.0)
        ed = sd + 360.0;
    my_CheckMode(mode, "Unknown case in QxSpxCircle::MakeSingleNurbs");
    curve* made = nullptr;
    QX_CHECK(MakeRawCurve(w, made));
    if (mode == QxSpxCurveNurbsExact || mode == QxSpxCurveNurbsSplitAtBreaks) {
        QX_SPX(N_concir(system.GetOrigin(), system.GetXAxis(), system.GetYAxis(), radius, sd, ed, 2, made, w));
        // The builder's own range is replaced by the angles in radians, so the ends of the record
        // match the ends of the arc. In between, the parameter of a rational arc still differs
        // from the angle, which is why NurbsParameterizationCorrect answers no.
        QX_SPX(U_curkts(made, s, e));
    } else {
        QX_SPX(N_appcir(system.GetOrigin(), system.GetXAxis(), system.GetYAxis(), radius, sd, ed, nullptr, 4,
                        tolerance, 1, made, w));
        // The same approximation serves both modes, as arc length on a circle is the angle times
        // the radius: radius 2 and a sweep of 1.5 give a range of 0 to 3.
        if (mode == QxSpxCurveNurbsOwnParameter)
            QX_SPX(U_curkts(made, s, e));
        else
            QX_SPX(U_curkts(made, 0.0, radius * (e - s)));
    }
    result = made;
    return 1000;
}

long QxSpxCircle::GetEndPoints(point& start, point& end) const
{
    QX_CHECK(Evaluate(startAngle, start));
    QX_CHECK(Evaluate(endAngle, end));
    return 1000;
}

// ===========================================================================
// Ellipse
// ===========================================================================

QxSpxEllipse::QxSpxEllipse() : a(0.0), b(0.0), startAngle(0.0), endAngle(0.0) {}
QxSpxEllipse::~QxSpxEllipse() {}

// Same contract as the setter of the circle: angles are normalized first and the fields change
// only when that succeeds. a goes with the x axis and b with y; neither has to be the larger.
long QxSpxEllipse::SetEllipse(QxCoordinateSystem const& s, double ma, double mb, double start, double end)
{
    QX_CHECK(my_NormalizeArc(start, end, s_twoPi));
    system = s;
    a = ma;
    b = mb;
    startAngle = start;
    endAngle = end;
    return 1000;
}

long QxSpxEllipse::SetEllipse(point const& origin, point const& xAxis, point const& yAxis, double ma, double mb,
                              double start, double end)
{
    QxCoordinateSystem s;
    QX_CHECK(s.SetSystemTolerantly(origin, xAxis, yAxis));
    QX_CHECK(SetEllipse(s, ma, mb, start, end));
    return 1000;
}

// Each half axis takes the scale of its own direction, so unlike a circle an ellipse accepts
// unequal scaling.
long QxSpxEllipse::Transform(rmatrix const* matrix)
{
    QxCoordinateSystem moved = system;
    double xs = 1.0, ys = 1.0, zs = 1.0;
    QX_CHECK(moved.Transform(matrix, xs, ys, zs));
    system = moved;
    a *= xs;
    b *= ys;
    return 1000;
}

long QxSpxEllipse::Serialize(QxLowLevelAsciiOutput& output) const
{
    QX_CHECK(QxPutText(output, "QxSpxEllipse\n"));
    QX_CHECK(::Serialize(system, output));
    double values[4] = {a, b, startAngle, endAngle};
    QX_CHECK(my_PutNumbers(output, values, 4));
    return 1000;
}

long QxSpxEllipse::UnSerialize(QxLowLevelAsciiReader& reader, stacks*)
{
    QxCoordinateSystem s;
    QX_CHECK(::UnSerialize(reader, s));
    double values[4];
    for (double& v : values)
        QX_CHECK(my_ReadDouble(reader, v));
    QX_CHECK(SetEllipse(s, values[0], values[1], values[2], values[3]));
    return 1000;
}

int QxSpxEllipse::GetMinorType() const { return 3; }

long QxSpxEllipse::GetTypeString(QxStdString& text) const
{
    text = "ellipse";
    QX_CHECK(QxFOIsOkay(text));
    return 1000;
}

long QxSpxEllipse::MakeCopy(QxSpxCurve*& copy) const
{
    QxSpxEllipse* made = nullptr;
    QX_CHECK(my_New(made));
    long status = made->SetEllipse(system, a, b, startAngle, endAngle);
    if (status != 1000) {
        delete made;
        return QX_FAIL(status);
    }
    QX_CHECK(my_FinishCopy(made, this, copy));
    return 1000;
}

// As for the circle, the mirrored placement and the negated range belong together; the half axes
// stay the same because the mirror flips y without exchanging the axes.
long QxSpxEllipse::MakeReversedCopy(QxSpxCurve*& copy) const
{
    QxCoordinateSystem reversed;
    QX_CHECK(my_ReversedSystem(system, reversed));
    double s = 0.0, e = 0.0;
    QX_CHECK(my_ReverseArc(startAngle, endAngle, s, e));
    QxSpxEllipse* made = nullptr;
    QX_CHECK(my_New(made));
    long status = made->SetEllipse(reversed, a, b, s, e);
    if (status != 1000) {
        delete made;
        return QX_FAIL(status);
    }
    QX_CHECK(my_FinishCopy(made, this, copy));
    return 1000;
}

long QxSpxEllipse::GetParameterRange(double& start, double& end) const
{
    start = startAngle;
    end = endAngle;
    return 1000;
}

bool QxSpxEllipse::CanEvaluate() const { return true; }
bool QxSpxEllipse::CanOnlyEvaluateInParameterRange() const { return false; }
bool QxSpxEllipse::NurbsParameterizationCorrect() const { return false; }

// t is the ellipse parameter and not the angle seen from the centre, so GetEllipseAngle has to be
// used to get t from a point.
long QxSpxEllipse::Evaluate(double t, point& result) const
{
    system.LocalToGlobal(a * std::cos(t), b * std::sin(t), 0.0, result);
    return 1000;
}

long QxSpxEllipse::MakeSingleNurbs(stacks* w, QxSpxCurveNurbsMode mode, double tolerance, curve*& result) const
{
    QX_CHECK(MakeSingleNurbs(w, mode, startAngle, endAngle, tolerance, result));
    return 1000;
}

// Only the exact forms are offered; the two approximating modes are refused. s and e are radians
// and become the range of the result.
long QxSpxEllipse::MakeSingleNurbs(stacks* w, QxSpxCurveNurbsMode mode, double s, double e, double,
                                   curve*& result) const
{
    if (!std::isfinite(s) || !std::isfinite(e))
        return QX_FAIL(1001);
    double sd = s * 57.29577951308232;
    double ed = e * 57.29577951308232;
    QX_CHECK(qx_assert2(ed - sd < 361.0, "QxSpxCurve", __LINE__, 1005));
    // Sweeps between 360 and 361 degrees count as a full turn and are cut back; larger ones were
    // refused by the assertion above. A start within 1e-8 of 0 is set to 0 first, so that the full
    // ellipse starts on its axis.
    if (ed - sd > 360.0) {
        if (std::fabs(sd) < 1e-8)
            sd = 0.0;
        ed = sd + 360.0;
    }
    my_CheckMode(mode, "Unknown case in QxSpxEllipse::MakeSingleNurbs");
    if (mode == QxSpxCurveNurbsOwnParameter || mode == QxSpxCurveNurbsArcLength)
        return QX_FAIL(1001);
    curve* made = nullptr;
    QX_CHECK(MakeRawCurve(w, made));
    QX_CHECK(MakeEllipse(system.GetOrigin(), system.GetXAxis(), system.GetYAxis(), a, b, sd, ed, made, w));
    QX_SPX(U_curkts(made, s, e));
    result = made;
    return 1000;
}

// ===========================================================================
// Angle functions and NURBS builders
// ===========================================================================

long TransformPointToOrigin(point origin, point zAxis, point xAxis, point p, point& result)
{
    point y;
    // The third axis is z cross x, which completes a right-handed frame. The vectors are
    // parameters taken by value, so making them unit length does not touch the caller's.
    G_veccro(zAxis, xAxis, &y);
    QX_SPX(G_vecnip(&xAxis));
    QX_SPX(G_vecnip(&y));
    QX_SPX(G_vecnip(&zAxis));
    QxSpxStack scratch;
    rmatrix* m = nullptr;
    QX_CHECK(MakeRawTransform(scratch(), m));
    // The transform carries the given frame onto the standard one, so the point comes out in
    // coordinates relative to the origin and axes passed in. The matrix lives in the scratch
    // workspace and is used before that closes.
    QX_SPX(G_traort(origin, xAxis, y, zAxis, my_Point(0, 0, 0), my_Point(1, 0, 0), my_Point(0, 1, 0),
                    my_Point(0, 0, 1), m, scratch()));
    A_trapoi(p, m, &result);
    return 1000;
}

// Returns the angle in the plane of the circle between -pi and pi, counted from xAxis and turning
// about zAxis. The distance from the centre and the height above the plane play no part, so the
// point need not lie on the circle.
long GetCircleAngle(point origin, point zAxis, point xAxis, double, point p, double& angle)
{
    point local;
    QX_CHECK(TransformPointToOrigin(origin, zAxis, xAxis, p, local));
    angle = std::atan2(local.y, local.x);
    return 1000;
}

// Dividing by the half axes first gives the ellipse parameter. For a = 2, b = 1 and the local
// point (1.4142, 0.7071) it is pi / 4, while the plain angle would be 0.4636. Both half axes have
// to be other than 0.
long GetEllipseAngle(QxCoordinateSystem const& system, double a, double b, point p, double& angle)
{
    double x = 0.0, y = 0.0, z = 0.0;
    QX_CHECK(system.GlobalToLocal(p, x, y, z));
    angle = std::atan2(y / b, x / a);
    return 1000;
}

// Gives the point at theta and the unit tangent there; the tangent is independent of the radius,
// as only its direction is used for the intersections in MakeCircle.
static void my_CirclePoint(point const& c, point const& x, point const& y, double r, double theta, point& p,
                           point& t)
{
    A_cirpoi(c, r * std::cos(theta), x, r * std::sin(theta), y, &p);
    A_compoi(-std::sin(theta), x, std::cos(theta), y, &t);
}

// Fills the record with a rational quadratic circle arc, angles in degrees. The arc is split into
// 1 to 4 equal pieces of at most 90 degrees, each with its end points on the circle and a middle
// point where the end tangents meet. Other than for QxSpxCircle, the knots run from 0 to 1.
long MakeCircle(point centre, point xAxis, point yAxis, double radius, double start, double end, curve* record,
                stacks* w)
{
    if (!std::isfinite(start) || !std::isfinite(end))
        return QX_FAIL(1001);
    // A start of 350 with an end of 10 gives 350 - 340 + 360 = 370, a sweep of 20. Equal angles
    // give a full circle.
    if (end <= start)
        end = start - std::fmod(start - end, 360.0) + 360.0;
    // Sweeps of 360.1 or more lose their whole turns, 400 becoming 40, while those just above 360
    // are taken as rounding and cut to exactly 360. A sweep of 720 leaves nothing and is refused
    // below.
    if (end - start >= 360.1)
        end = start + std::fmod(end - start, 360.0);
    if (end - start > 360.0)
        end = start + 360.0;
    if (!(end > start))
        return QX_FAIL(1001);
    double delta = end - start;
    int n = delta <= 90.0 ? 1 : delta <= 180.0 ? 2 : delta <= 270.0 ? 3 : 4;
    // The library takes highest indices: n pieces share their joints, which makes 2n + 1 points
    // and, for degree 2, 2n + 4 knots.
    QX_SPX(U_curchk(record, 2 * n, 2, 2 * n + 3, "MakeCircle", w));
    QX_SPX(G_vecnip(&xAxis));
    QX_SPX(G_vecnip(&yAxis));
    cpoint* cps = nullptr;
    double* knots = nullptr;
    U_curpwu(record, &cps, &knots);
    // The middle weight is the cosine of half the angle of one piece. For 180 degrees there are 2
    // pieces of 90, and the weight is cos(45 degrees) = 0.7071.
    double weight = std::cos(delta / n * s_pi / 360.0);
    double theta = start * s_pi / 180.0;
    point p, t;
    my_CirclePoint(centre, xAxis, yAxis, radius, theta, p, t);
    A_weight(p, 1.0, &cps[0]);
    for (int i = 1; i <= n; ++i) {
        // The end of one piece is the start of the next, so p and t carry over at the bottom of
        // the loop and each joint is computed once.
        theta += delta / n * s_pi / 180.0;
        point q, u;
        my_CirclePoint(centre, xAxis, yAxis, radius, theta, q, u);
        lineseg l1, l2;
        G_makln2(&l1, p, t, 0);
        G_makln2(&l2, q, u, 0);
        point meet;
        double ta = 0.0, tb = 0.0;
        short found = 0;
        // The tangents of a piece of at most 90 degrees meet in one point. Were the pieces allowed
        // to reach 180 degrees, the tangents would be parallel and there would be no middle point.
        QX_SPX(G_intlnl(l1, l2, &meet, &ta, &tb, &found));
        if (!found)
            return QX_FAIL(1001);
        A_weight(meet, weight, &cps[2 * i - 1]);
        A_weight(q, 1.0, &cps[2 * i]);
        p = q;
        t = u;
    }
    // A full circle is closed with the very same point, since sine and cosine at the start and at
    // a full turn can differ in the last digits.
    if (delta >= 360.0)
        cps[2 * n] = cps[0];
    knots[0] = knots[1] = knots[2] = 0.0;
    int k = 3;
    // Inner knots are doubled, as quadratic pieces meet at a control point there. Two pieces give
    // 0 0 0 0.5 0.5 1 1 1.
    for (int i = 1; i < n; ++i) {
        knots[k++] = static_cast<double>(i) / n;
        knots[k++] = static_cast<double>(i) / n;
    }
    knots[k++] = 1.0;
    knots[k++] = 1.0;
    knots[k] = 1.0;
    return 1000;
}

// Builds the circle of radius a and then moves its control points towards the x axis line by the
// ratio b / a. Such a squeeze is an affine map, so the weights can stay and the result is an exact
// ellipse. Angles are in degrees and a must not be 0.
long MakeEllipse(point centre, point xAxis, point yAxis, double a, double b, double start, double end,
                 curve* record, stacks* w)
{
    QX_SPX(G_vecnip(&xAxis));
    QX_SPX(G_vecnip(&yAxis));
    lineseg axis;
    G_makln2(&axis, centre, xAxis, 0);
    QX_CHECK(MakeCircle(centre, xAxis, yAxis, a, start, end, record, w));
    double h = b / a;
    int n = 0;
    cpoint* cps = nullptr;
    U_curpol(record, &n, &cps);
    // The points are stored multiplied by their weights, so each is taken apart, moved and put
    // together again with the same weight.
    for (int i = 0; i <= n; ++i) {
        point e;
        A_euclid(cps[i], &e);
        double weight = A_extwei(cps[i]);
        point f;
        double t = 0.0;
        short found = 0;
        QX_SPX(G_prjpln(axis, e, &f, &t, &found));
        if (!found)
            return QX_FAIL(1001);
        // h and 1 - h blend the point with its foot on the axis: for a = 4 and b = 2, h is 0.5,
        // and a point 4 away from the axis ends up 2 away. With b larger than a the same formula
        // stretches.
        A_weight(my_Point(h * e.x + (1.0 - h) * f.x, h * e.y + (1.0 - h) * f.y, h * e.z + (1.0 - h) * f.z), weight,
                 &cps[i]);
    }
    return 1000;
}

// ===========================================================================
// Curve reading and utilities
// ===========================================================================

long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace, QxStdAutoPtr<QxSpxCurve>& holder)
{
    QxStdAutoPtr<QxSpxObject> object(nullptr);
    QX_CHECK(UnSerialize(reader, workspace, object));
    // An empty record is a success and clears the holder, so callers that need a curve have to
    // test for null themselves, as QxSpxReparameterizedCurve does.
    if (!object.get()) {
        holder.reset(nullptr);
        return 1000;
    }
    // The major type has to be checked before the cast, which trusts it blindly. An object of
    // another kind is still owned by the local pointer and goes with it.
    if (object->GetMajorType() != 4)
        return QX_FAIL(1001);
    holder.reset(static_cast<QxSpxCurve*>(object.release()));
    return 1000;
}

long UnSerialize(QxStdString const& fileName, stacks* workspace, QxStdAutoPtr<QxSpxCurve>& holder)
{
    QxStdAutoPtr<QxSpxObject> object(nullptr);
    QX_CHECK(UnSerialize(fileName, workspace, object));
    if (!object.get()) {
        holder.reset(nullptr);
        return 1000;
    }
    if (object->GetMajorType() != 4)
        return QX_FAIL(1001);
    holder.reset(static_cast<QxSpxCurve*>(object.release()));
    return 1000;
}

// The reversed copy is made before the holder lets go of the old curve, so a failure leaves the
// holder as it was. The holder must not be empty.
long ReverseCurve(QxStdAutoPtr<QxSpxCurve>& holder)
{
    QxSpxCurve* reversed = nullptr;
    QX_CHECK(holder->MakeReversedCopy(reversed));
    holder.reset(reversed);
    return 1000;
}

// Joins whatever pieces the source yields into one record in w. It has to go through MakeNurbs:
// the composite's MakeSingleNurbs calls this function, and the base class's MakeNurbs calls
// MakeSingleNurbs, so the composite's own MakeNurbs is what stops the calls from going round in
// circles.
long MakeSingleNurbs(stacks* w, QxSpxCurveNurbsMode mode, double tolerance, QxSpxCurve const* source,
                     curve*& result)
{
    QxSpxStack scratch;
    QxStdVector<curve*> pieces;
    QX_CHECK(source->MakeNurbs(w, mode, tolerance, pieces));
    if (pieces.size() == 0)
        return QX_FAIL(1001);
    curve* made = nullptr;
    QX_CHECK(MakeRawCurve(w, made));
    if (pieces.size() == 1) {
        // A lone piece is copied too, so the result is a separate record whichever way it was
        // made.
        QX_SPX(U_curcop(pieces[0], made, w));
    } else {
        int last = static_cast<int>(pieces.size()) - 1;
        // S_getcua also takes the highest index, so the array has room for entries 0 to last. It
        // lives in scratch, being needed only while the pieces are joined.
        curve** array = S_getcua(last, scratch());
        if (!array)
            return QX_FAIL(1002);
        for (int i = 0; i <= last; ++i)
            array[i] = pieces[static_cast<std::uint32_t>(i)];
        QX_SPX(N_igs102(last, array, 6, tolerance, made, scratch(), w));
    }
    result = made;
    return 1000;
}

// Answers whether the curve is a straight run with constant x or constant y, looking at x and y
// alone. It tests the control points against the chord between the end points and does not sample
// the curve.
bool QxTestForIsoCurve(curve const* record, double tolerance)
{
    int n = 0;
    cpoint* points = nullptr;
    U_curpol(record, &n, &points);
    if (n < 0 || !points)
        return false;
    point first, last;
    A_euclid(points[0], &first);
    A_euclid(points[n], &last);
    first.z = 0.0;
    last.z = 0.0;
    // Both differences being large means a slanted chord, which settles the matter early: from (0,
    // 0) to (5, 3) fails, from (0, 2) to (5, 2) goes on to the inner points.
    if (std::fabs(first.x - last.x) > tolerance && std::fabs(first.y - last.y) > tolerance)
        return false;
    // The end points define the chord, so just the inner ones are measured. A record with two
    // points has none and passes.
    for (int i = 1; i < n; ++i) {
        point p;
        A_euclid(points[i], &p);
        p.z = 0.0;
        double d = 0.0;
        if (G_disqab(p, first, last, &d) != 0 || d < 0.0 || d > tolerance)
            return false;
    }
    return true;
}

// A curve that cannot be converted is answered with no; the status of the conversion is dropped,
// as there is no way to report it here.
bool QxTestForIsoCurve(QxSpxCurve const* source, double tolerance)
{
    QxSpxStack scratch;
    curve* nurbs = nullptr;
    if (source->MakeSingleNurbs(scratch(), QxSpxCurveNurbsExact, tolerance, nurbs) != 1000)
        return false;
    return QxTestForIsoCurve(nurbs, tolerance);
}

// Appends n + 1 points at equal parameter steps, which are not equal distances in general. The
// source has to support Evaluate. With n of 0 the loop does not run and just the end point is
// added.
long GetSampledPoints(QxSpxCurve const* source, unsigned int n, QxStdVector<point>& points)
{
    double a = 0.0, b = 0.0;
    QX_CHECK(source->GetParameterRange(a, b));
    double step = (b - a) / n;
    double t = a;
    for (unsigned int i = 0; i < n; ++i, t += step) {
        point p;
        QX_CHECK(source->Evaluate(t, p));
        points.push_back(p);
        QX_CHECK(QxFOIsOkay(points));
    }
    // The last point is taken at b itself, since the sum of the steps drifts by rounding and might
    // stop short of the end or fall outside the range.
    point p;
    QX_CHECK(source->Evaluate(b, p));
    points.push_back(p);
    QX_CHECK(QxFOIsOkay(points));
    return 1000;
}

static void my_Indent(unsigned int depth)
{
    for (unsigned int i = 0; i < depth; ++i)
        std::cout << "  ";
}

// Prints the type and the end points, indented by depth. A composite prints its type and then its
// segments one level deeper, so nested chains appear as a tree.
long DumpCurve(QxSpxCurve const* source, unsigned int depth)
{
    QxStdString type;
    QX_CHECK(source->GetTypeString(type));
    my_Indent(depth);
    std::cout << type.c_str() << std::endl;
    QxSpxCompositeCurve const* chain = dynamic_cast<QxSpxCompositeCurve const*>(source);
    if (chain) {
        for (QxSpxCurve* const* segment = chain->Begin(); segment != chain->End(); ++segment)
            QX_CHECK(DumpCurve(*segment, depth + 1));
        return 1000;
    }
    point s, e;
    QX_CHECK(source->GetEndPoints(s, e));
    my_Indent(depth);
    std::cout << "(" << s.x << ", " << s.y << ", " << s.z << ") ==> (" << e.x << ", " << e.y << ", " << e.z << ")"
              << std::endl;
    return 1000;
}

// ===========================================================================
// Reading: the curve tags
// ===========================================================================

static long my_MakeCurveOfTag(QxStdString const& tag, stacks* workspace, QxSpxObject*& object)
{
    // Set to null first, so an unknown tag leaves no object behind. That case returns 1001
    // directly, without QX_FAIL, unlike a failed creation. The new objects are empty shells that
    // their UnSerialize has to fill.
    object = nullptr;
    if (tag == "QxSpxCURVE")
        object = new QxSpxCURVE(nullptr, workspace);
    else if (tag == "QxSpxStraight")
        object = new QxSpxStraight(0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
    else if (tag == "QxSpxCircle")
        object = new QxSpxCircle;
    else if (tag == "QxSpxEllipse")
        object = new QxSpxEllipse;
    else if (tag == "QxSpxHyperbola")
        object = new QxSpxHyperbola;
    else if (tag == "QxSpxParabola")
        object = new QxSpxParabola;
    else if (tag == "QxSpxReparameterizedCurve")
        object = new QxSpxReparameterizedCurve;
    else if (tag == "QxSpx3DTrimmedCurve")
        object = new QxSpx3DTrimmedCurve;
    else if (tag == "QxSpxCurveOnSurface")
        object = new QxSpxCurveOnSurface;
    else if (tag == "QxSpxIntersectionCurve")
        object = new QxSpxIntersectionCurve;
    else if (tag == "QxSpxChartedCurve")
        object = new QxSpxChartedCurve;
    else if (tag == "QxSpxCompositeCurve")
        object = new QxSpxCompositeCurve;
    else if (tag == "QxSpxOffsetCurve")
        object = new QxSpxOffsetCurve;
    else
        return 1001;
    if (!object)
        return QX_FAIL(1002);
    return 1000;
}

// Ties the function above to the tag reading through its template argument. No other line here
// mentions it, so it can look unused, but without it the curve tags would not be offered.
static QxSpxTagRegistration<&my_MakeCurveOfTag> s_curveTags;

// ===========================================================================
// Conic arcs of hyperbola and parabola
// ===========================================================================

short qx_G_intlnl(lineseg first, lineseg second, point* result, double* t1, double* t2, short* found)
{
    point p1, d1, p2, d2;
    short b1 = 0, b2 = 0;
    // Each line is split into a start point, a direction whose length is that of the line, and a
    // flag saying whether it is bounded. The lengths are kept before the directions are made unit,
    // as the results are given as fractions of them.
    G_linbre(first, &p1, &d1, &b1);
    G_linbre(second, &p2, &d2, &b2);
    double l1 = 0.0, l2 = 0.0;
    G_vecmag(d1, &l1);
    G_vecmag(d2, &l2);
    if (G_vecnor(d1, &d1) != 0 || G_vecnor(d2, &d2) != 0)
        return 1;
    point w;
    G_vecdir(p1, p2, &w);
    // Solves for the distances along both lines at which they come closest. For a line from the
    // origin along (2, 0, 0) and one from (1, -1, 0) along (0, 4, 0), both distances are 1, which
    // gives the fractions 0.5 and 0.25 and the meeting point (1, 0, 0).
    double d11 = my_Dot(d1, d1), d12 = my_Dot(d1, d2), d22 = my_Dot(d2, d2);
    double w1 = my_Dot(d1, w), w2 = my_Dot(d2, w);
    double det = d11 * d22 - d12 * d12;
    double n1 = w1 * d22 - d12 * w2;
    double n2 = w1 * d12 - d11 * w2;
    // The determinant goes to 0 for parallel lines, so the division is tested before it is made.
    // This is an error, unlike a meeting point outside a bounded line, which is a normal answer
    // with found set to 0.
    if (M_chkfop(n1, det, 4) || M_chkfop(n2, det, 4)) {
        E_seterr(11, "G_INTLNL");
        return 1;
    }
    double s1 = n1 / det;
    double s2 = n2 / det;
    if (M_chkfop(s1, l1, 4) || M_chkfop(s2, l2, 4)) {
        E_seterr(11, "G_INTLNL");
        return 1;
    }
    double u1 = s1 / l1;
    double u2 = s2 / l2;
    // Only bounded lines restrict the answer to fractions from 0 to 1. The other outputs are left
    // alone when nothing is found.
    if ((b1 && (u1 < 0.0 || u1 > 1.0)) || (b2 && (u2 < 0.0 || u2 > 1.0))) {
        *found = 0;
        return 0;
    }
    point q1, q2;
    G_vecpfv(p1, s1, d1, &q1);
    G_vecpfv(p2, s2, d2, &q2);
    // The midpoint of the two closest points evens out rounding. Lines that pass each other at a
    // distance also end here, with found set to 1 and a point halfway between them.
    A_compoi(0.5, q1, 0.5, q2, result);
    *t1 = u1;
    *t2 = u2;
    *found = 1;
    return 0;
}

// Finds the middle control point q and its weight w of the conic that starts at p0 along t0, ends
// at p2 along t2 and passes through p. q is where the end tangents meet, and w follows from where
// p lies.
long qx_B_makcon(point p0, point t0, point p2, point t2, point p, point* q, double* w)
{
    lineseg l1, l2;
    G_makln2(&l1, p0, t0, 0);
    G_makln2(&l2, p2, t2, 0);
    point meet;
    double a1 = 0.0, a2 = 0.0;
    short found = 0;
    if (qx_G_intlnl(l1, l2, &meet, &a1, &a2, &found) != 0)
        return QX_FAIL(ConvertSpxErrorToGkStatus());
    if (!found) {
        E_seterr(13, "B_MAKCON");
        return QX_FAIL(ConvertSpxErrorToGkStatus());
    }
    lineseg chord, through;
    G_makln1(&chord, p0, p2, 1);
    G_makln1(&through, meet, p, 0);
    point onChord;
    double u = 0.0, unused = 0.0;
    found = 0;
    if (qx_G_intlnl(chord, through, &onChord, &u, &unused, &found) != 0)
        return QX_FAIL(ConvertSpxErrorToGkStatus());
    // The line from q through p has to cross the chord between p0 and p2, and not at p2, where 1 -
    // u is 0 and the ratio below has no value.
    if (!found || M_chkfop(u, 1.0 - u, 4)) {
        E_seterr(13, "B_MAKCON");
        return QX_FAIL(ConvertSpxErrorToGkStatus());
    }
    double ratio = u / (1.0 - u);
    if (!(ratio >= 0.0)) {
        E_seterr(13, "B_MAKCON");
        return QX_FAIL(ConvertSpxErrorToGkStatus());
    }
    // Turns the crossing point on the chord into the parameter tau of p on the conic, then solves
    // for the weight. For a quarter circle with p in its middle, u is 0.5, a is 1 and tau is 0.5,
    // and w comes out as 0.7071.
    double a = std::sqrt(ratio);
    double tau = a / (1.0 + a);
    point v1 = my_Sub(p, p0), v2 = my_Sub(meet, p), v3 = my_Sub(p, p2);
    double numerator = tau * tau * my_Dot(v2, v3) + (1.0 - tau) * (1.0 - tau) * my_Dot(v1, v2);
    double denominator = 2.0 * tau * (1.0 - tau) * my_Dot(v2, v2);
    if (M_chkfop(numerator, denominator, 4)) {
        E_seterr(11, "B_MAKCON");
        return QX_FAIL(ConvertSpxErrorToGkStatus());
    }
    *q = meet;
    *w = numerator / denominator;
    return 1000;
}

// Writes the conic through p as a rational quadratic in the record, in 1, 2 or 4 pieces with knots
// from 0 to 1. Splitting keeps the weights of strongly bent arcs from becoming small or negative;
// the shape is the same with or without it.
long qx_N_conarc(point p0, point t0, point p2, point t2, point p, curve* record, stacks* workspace)
{
    point q;
    double w = 0.0;
    QX_CHECK(qx_B_makcon(p0, t0, p2, t2, p, &q, &w));
    // Weights of -1 and below do not describe a finite arc, so they are refused before anything is
    // written to the record.
    if (w <= -1.0) {
        E_seterr(5, "N_CONARC");
        return QX_FAIL(ConvertSpxErrorToGkStatus());
    }
    // f is minus the cosine of the angle between the end tangents. Tangents 90 degrees apart give
    // 0 and one piece for a weight between 0 and 1; 150 degrees give 0.866 and two pieces. Weights
    // of 1 or more, parabola and hyperbola arcs, stay whole, and negative ones are split at least
    // once.
    double f = -my_Dot(t0, t2) / (my_Length(t0) * my_Length(t2));
    int n = 1;
    if (w >= 1.0)
        n = 1;
    else if (w >= 0.0)
        n = f <= 0.5 ? 1 : 2;
    else
        n = f >= 0.0 ? 2 : 4;
    QX_SPX(U_curchk(record, 2 * n, 2, 2 * n + 3, "N_CONARC", workspace));
    cpoint* cps = nullptr;
    double* knots = nullptr;
    U_curpwu(record, &cps, &knots);
    A_weight(p0, 1.0, &cps[0]);
    A_weight(p2, 1.0, &cps[2 * n]);
    // The end points and the triple end knots are the same for the three layouts, so they are set
    // once here; the branches below fill in just what lies between.
    knots[0] = knots[1] = knots[2] = 0.0;
    knots[2 * n + 1] = knots[2 * n + 2] = knots[2 * n + 3] = 1.0;
    point arc[3] = {p0, q, p2};
    if (n == 1) {
        A_weight(q, w, &cps[1]);
        return 1000;
    }
    point left[3], right[3];
    double wl = 0.0, wr = 0.0;
    // Cuts the arc into two halves that share a point. left[2] is that shared point, and the end
    // points of both halves have weight 1, which is why it is written with 1.0 below.
    QX_SPX(B_splcon(arc, w, left, &wl, right, &wr));
    if (n == 2) {
        A_weight(left[1], wl, &cps[1]);
        A_weight(left[2], 1.0, &cps[2]);
        A_weight(right[1], wr, &cps[3]);
        knots[3] = knots[4] = 0.5;
        return 1000;
    }
    point ll[3], lr[3], rl[3], rr[3];
    double wll = 0.0, wlr = 0.0, wrl = 0.0, wrr = 0.0;
    // Each half is cut again. The points of the four quarters then alternate between middle points
    // with their own weights and joints with weight 1; left[2] is the centre joint and lands at
    // index 4.
    QX_SPX(B_splcon(left, wl, ll, &wll, lr, &wlr));
    QX_SPX(B_splcon(right, wr, rl, &wrl, rr, &wrr));
    A_weight(ll[1], wll, &cps[1]);
    A_weight(ll[2], 1.0, &cps[2]);
    A_weight(lr[1], wlr, &cps[3]);
    A_weight(left[2], 1.0, &cps[4]);
    A_weight(rl[1], wrl, &cps[5]);
    A_weight(rl[2], 1.0, &cps[6]);
    A_weight(rr[1], wrr, &cps[7]);
    double inner[6] = {0.25, 0.25, 0.5, 0.5, 0.75, 0.75};
    for (int i = 0; i < 6; ++i)
        knots[3 + i] = inner[i];
    return 1000;
}

// The arc of the unit frame moved into its placement.
static long my_PlaceConic(QxCoordinateSystem const& system, point p0, point t0, point p2, point t2, point p,
                          double s, double e, double xScale, double yScale, stacks* w, curve*& result)
{
    // The arc is built around the origin with its axes along x and y, given the range s to e,
    // scaled and last of all moved into place. p has to lie on the arc between the ends, as it
    // fixes the weight.
    curve* made = nullptr;
    QX_CHECK(MakeRawCurve(w, made));
    QX_CHECK(qx_N_conarc(p0, t0, p2, t2, p, made, w));
    QX_SPX(U_curkts(made, s, e));
    // Scaling has to come before the placement, while x and y still are the curve's own axes. The
    // stored coordinates are multiplied by the weight, and scaling them scales the point itself,
    // so the weights stay as they are.
    if (xScale != 1.0 || yScale != 1.0) {
        int n = 0;
        cpoint* cps = nullptr;
        U_curpol(made, &n, &cps);
        for (int i = 0; i <= n; ++i) {
            cps[i].x *= xScale;
            cps[i].y *= yScale;
        }
    }
    QxSpxStack scratch;
    rmatrix* m = nullptr;
    QX_CHECK(system.LocalToGlobalTransform(scratch(), m));
    QX_SPX(N_curtra(made, m));
    result = made;
    return 1000;
}

QxSpxHyperbola::QxSpxHyperbola() : a(0.0), b(0.0), startParameter(0.0), endParameter(0.0) {}
QxSpxHyperbola::~QxSpxHyperbola() {}

// The parameter is not periodic, so unlike the circle there is no turn to add: an end that is not
// beyond the start is refused.
long QxSpxHyperbola::SetHyperbola(QxCoordinateSystem const& s, double ma, double mb, double start, double end)
{
    system = s;
    a = ma;
    b = mb;
    startParameter = start;
    endParameter = end;
    QX_CHECK(qx_assert2(end > start, "QxSpxCurve", __LINE__, 1005));
    return 1000;
}

long QxSpxHyperbola::SetHyperbola(point const& origin, point const& xAxis, point const& yAxis, double ma,
                                  double mb, double start, double end)
{
    QxCoordinateSystem s;
    QX_CHECK(s.SetSystemTolerantly(origin, xAxis, yAxis));
    QX_CHECK(SetHyperbola(s, ma, mb, start, end));
    return 1000;
}

// Each half axis takes the scale of its own direction; the parameter range is free of length and
// stays the same.
long QxSpxHyperbola::Transform(rmatrix const* matrix)
{
    QxCoordinateSystem moved = system;
    double xs = 1.0, ys = 1.0, zs = 1.0;
    QX_CHECK(moved.Transform(matrix, xs, ys, zs));
    system = moved;
    a *= xs;
    b *= ys;
    return 1000;
}

long QxSpxHyperbola::Serialize(QxLowLevelAsciiOutput& output) const
{
    QX_CHECK(QxPutText(output, "QxSpxHyperbola\n"));
    QX_CHECK(::Serialize(system, output));
    double values[4] = {a, b, startParameter, endParameter};
    QX_CHECK(my_PutNumbers(output, values, 4));
    return 1000;
}

long QxSpxHyperbola::UnSerialize(QxLowLevelAsciiReader& reader, stacks*)
{
    QxCoordinateSystem s;
    QX_CHECK(::UnSerialize(reader, s));
    double values[4];
    for (double& v : values)
        QX_CHECK(my_ReadDouble(reader, v));
    QX_CHECK(SetHyperbola(s, values[0], values[1], values[2], values[3]));
    return 1000;
}

int QxSpxHyperbola::GetMinorType() const { return 4; }

long QxSpxHyperbola::GetTypeString(QxStdString& text) const
{
    text = "hyperbola";
    QX_CHECK(QxFOIsOkay(text));
    return 1000;
}

// The fields are copied directly and not through SetHyperbola, so a curve that has not been set
// yet, whose start equals its end, can be copied as well.
long QxSpxHyperbola::MakeCopy(QxSpxCurve*& copy) const
{
    QxSpxHyperbola* made = nullptr;
    QX_CHECK(my_New(made));
    made->system = system;
    made->a = a;
    made->b = b;
    made->startParameter = startParameter;
    made->endParameter = endParameter;
    QX_CHECK(my_FinishCopy(made, this, copy));
    return 1000;
}

// cosh is even and sinh odd, so negating t has the same effect as turning the y axis round. A
// range of 1 to 3 becomes -3 to -1 in the mirrored system and runs over the same points backwards.
long QxSpxHyperbola::MakeReversedCopy(QxSpxCurve*& copy) const
{
    QxCoordinateSystem reversed;
    QX_CHECK(my_ReversedSystem(system, reversed));
    QxSpxHyperbola* made = nullptr;
    QX_CHECK(my_New(made));
    made->system = reversed;
    made->a = a;
    made->b = b;
    made->startParameter = -endParameter;
    made->endParameter = -startParameter;
    QX_CHECK(my_FinishCopy(made, this, copy));
    return 1000;
}

long QxSpxHyperbola::GetParameterRange(double& start, double& end) const
{
    start = startParameter;
    end = endParameter;
    return 1000;
}

bool QxSpxHyperbola::CanEvaluate() const { return true; }
bool QxSpxHyperbola::NurbsParameterizationCorrect() const { return false; }
bool QxSpxHyperbola::CanCorrectForNurbsParameterization() const { return false; }

// cosh is at least 1, so for a positive a this is the branch on the positive side of the x axis,
// with its vertex at t = 0.
long QxSpxHyperbola::Evaluate(double t, point& result) const
{
    system.LocalToGlobal(a * std::cosh(t), b * std::sinh(t), 0.0, result);
    return 1000;
}

long QxSpxHyperbola::MakeSingleNurbs(stacks* w, QxSpxCurveNurbsMode mode, double tolerance,
                                     curve*& result) const
{
    QX_CHECK(MakeSingleNurbs(w, mode, startParameter, endParameter, tolerance, result));
    return 1000;
}

// Describes the arc for half axes of 1, where the tangent at t is (sinh t, cosh t), and leaves the
// real half axes to the scaling in my_PlaceConic. The point at the middle parameter serves as the
// third point of the arc.
long QxSpxHyperbola::MakeSingleNurbs(stacks* w, QxSpxCurveNurbsMode mode, double s, double e, double,
                                     curve*& result) const
{
    my_CheckMode(mode, "Unknown case in QxSpxHyperbola::MakeSingleNurbs");
    if (mode == QxSpxCurveNurbsOwnParameter || mode == QxSpxCurveNurbsArcLength)
        return QX_FAIL(1001);
    double m = (s + e) / 2.0;
    QX_CHECK(my_PlaceConic(system, my_Point(std::cosh(s), std::sinh(s), 0.0), my_Point(std::sinh(s), std::cosh(s), 0.0),
                           my_Point(std::cosh(e), std::sinh(e), 0.0), my_Point(std::sinh(e), std::cosh(e), 0.0),
                           my_Point(std::cosh(m), std::sinh(m), 0.0), s, e, a, b, w, result));
    return 1000;
}

QxSpxParabola::QxSpxParabola() : f(0.0), startParameter(0.0), endParameter(0.0) {}
QxSpxParabola::~QxSpxParabola() {}

// As for the hyperbola, the range has to run upwards and no turns are added.
long QxSpxParabola::SetParabola(QxCoordinateSystem const& s, double focal, double start, double end)
{
    system = s;
    f = focal;
    startParameter = start;
    endParameter = end;
    QX_CHECK(qx_assert2(end > start, "QxSpxCurve", __LINE__, 1005));
    return 1000;
}

long QxSpxParabola::Transform(rmatrix const* matrix)
{
    QxCoordinateSystem moved = system;
    double xs = 1.0, ys = 1.0, zs = 1.0;
    QX_CHECK(moved.Transform(matrix, xs, ys, zs));
    system = moved;
    f *= ys;
    return 1000;
}

long QxSpxParabola::Serialize(QxLowLevelAsciiOutput& output) const
{
    QX_CHECK(QxPutText(output, "QxSpxParabola\n"));
    QX_CHECK(::Serialize(system, output));
    double values[3] = {f, startParameter, endParameter};
    QX_CHECK(my_PutNumbers(output, values, 3));
    return 1000;
}

long QxSpxParabola::UnSerialize(QxLowLevelAsciiReader& reader, stacks*)
{
    QxCoordinateSystem s;
    QX_CHECK(::UnSerialize(reader, s));
    double values[3];
    for (double& v : values)
        QX_CHECK(my_ReadDouble(reader, v));
    QX_CHECK(SetParabola(s, values[0], values[1], values[2]));
    return 1000;
}

int QxSpxParabola::GetMinorType() const { return 4; }

long QxSpxParabola::GetTypeString(QxStdString& text) const
{
    text = "parabola";
    QX_CHECK(QxFOIsOkay(text));
    return 1000;
}

long QxSpxParabola::MakeCopy(QxSpxCurve*& copy) const
{
    QxSpxParabola* made = nullptr;
    QX_CHECK(my_New(made));
    made->system = system;
    made->f = f;
    made->startParameter = startParameter;
    made->endParameter = endParameter;
    QX_CHECK(my_FinishCopy(made, this, copy));
    return 1000;
}

// x depends on the square of t and y on t itself, so turning the y axis round and negating the
// range gives the same points in reverse order.
long QxSpxParabola::MakeReversedCopy(QxSpxCurve*& copy) const
{
    QxCoordinateSystem reversed;
    QX_CHECK(my_ReversedSystem(system, reversed));
    QxSpxParabola* made = nullptr;
    QX_CHECK(my_New(made));
    made->system = reversed;
    made->f = f;
    made->startParameter = -endParameter;
    made->endParameter = -startParameter;
    QX_CHECK(my_FinishCopy(made, this, copy));
    return 1000;
}

long QxSpxParabola::GetParameterRange(double& start, double& end) const
{
    start = startParameter;
    end = endParameter;
    return 1000;
}

bool QxSpxParabola::CanEvaluate() const { return true; }
bool QxSpxParabola::NurbsParameterizationCorrect() const { return false; }
bool QxSpxParabola::CanCorrectForNurbsParameterization() const { return false; }

// f is the focal length: x = f t * t and y = 2 f t, so with f = 2 the parameter 3 gives the local
// point (18, 12).
long QxSpxParabola::Evaluate(double t, point& result) const
{
    system.LocalToGlobal(f * t * t, 2.0 * f * t, 0.0, result);
    return 1000;
}

long QxSpxParabola::MakeSingleNurbs(stacks* w, QxSpxCurveNurbsMode mode, double tolerance, curve*& result) const
{
    QX_CHECK(MakeSingleNurbs(w, mode, startParameter, endParameter, tolerance, result));
    return 1000;
}

// The end tangents are the derivative (2 f t, 2 f) of the formula in Evaluate. The focal length is
// already in these points, hence the scales of 1 in the call.
long QxSpxParabola::MakeSingleNurbs(stacks* w, QxSpxCurveNurbsMode mode, double s, double e, double,
                                    curve*& result) const
{
    my_CheckMode(mode, "Unknown case in QxSpxParabola::MakeSingleNurbs");
    if (mode == QxSpxCurveNurbsOwnParameter || mode == QxSpxCurveNurbsArcLength)
        return QX_FAIL(1001);
    double m = (s + e) / 2.0;
    QX_CHECK(my_PlaceConic(system, my_Point(f * s * s, 2.0 * f * s, 0.0), my_Point(2.0 * f * s, 2.0 * f, 0.0),
                           my_Point(f * e * e, 2.0 * f * e, 0.0), my_Point(2.0 * f * e, 2.0 * f, 0.0),
                           my_Point(f * m * m, 2.0 * f * m, 0.0), s, e, 1.0, 1.0, w, result));
    return 1000;
}

// ===========================================================================
// Reparameterized curve
// ===========================================================================

QxSpxReparameterizedCurve::QxSpxReparameterizedCurve() : base(nullptr), newStart(0.0), newEnd(0.0) {}
QxSpxReparameterizedCurve::~QxSpxReparameterizedCurve() {}

// Every operation below relies on a base; one read or made without it fails.
#define QX_NEED_BASE()                                                                            \
    do {                                                                                          \
        if (!base.get())                                                                          \
            return QX_FAIL(1001);                                                                 \
    } while (0)

long QxSpxReparameterizedCurve::Create(QxSpxCurve const* given, double s0, double s1)
{
    // A range of zero length would make the parameter map divide by zero.
    if (!given || !std::isfinite(s0) || !std::isfinite(s1) || s0 == s1)
        return QX_FAIL(1001);
    // The new base is copied before the old one is dropped, so a failed copy leaves the curve as
    // it was. The caller keeps its own curve.
    QxSpxCurve* copy = nullptr;
    QX_CHECK(given->MakeCopy(copy));
    base.reset(copy);
    newStart = s0;
    newEnd = s1;
    return 1000;
}

// The base's range is asked for each time and not stored, as the base object is the one that knows
// it.
long QxSpxReparameterizedCurve::GetBaseRange(double& start, double& end) const
{
    QX_NEED_BASE();
    QX_CHECK(base->GetParameterRange(start, end));
    return 1000;
}

// A straight-line map from the new range to the base's: with a new range of 10 to 20 over a base
// of 0 to 1, t = 15 gives 0.5. The new range may also run downwards; Create refuses just a length
// of 0, which would divide by zero here.
double QxSpxReparameterizedCurve::MapToBase(double t, double baseStart, double baseEnd) const
{
    return baseStart + (baseEnd - baseStart) * ((t - newStart) / (newEnd - newStart));
}

// Has no status to return, so a missing base or an unknown range is reported as a value that is
// not a number; callers have to test for it.
double QxSpxReparameterizedCurve::BaseParameter(double t) const
{
    double b0 = 0.0, b1 = 0.0;
    if (!base.get() || base->GetParameterRange(b0, b1) != 1000)
        return std::numeric_limits<double>::quiet_NaN();
    return MapToBase(t, b0, b1);
}

// Changing the parameter does not change the shape, so the base's box is used as it is. Transform
// and GetEndPoints hand over to the base for the same reason.
long QxSpxReparameterizedCurve::GetMinMaxBox(minmaxbox& box) const
{
    QX_NEED_BASE();
    QX_CHECK(base->GetMinMaxBox(box));
    return 1000;
}

long QxSpxReparameterizedCurve::Transform(rmatrix const* matrix)
{
    QX_NEED_BASE();
    QX_CHECK(base->Transform(matrix));
    return 1000;
}

long QxSpxReparameterizedCurve::Serialize(QxLowLevelAsciiOutput& output) const
{
    QX_CHECK(QxPutText(output, "QxSpxReparameterizedCurve\n"));
    QX_CHECK(::Serialize(static_cast<QxSpxObject const*>(base.get()), output));
    double values[2] = {newStart, newEnd};
    QX_CHECK(my_PutNumbers(output, values, 2));
    return 1000;
}

long QxSpxReparameterizedCurve::UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace)
{
    // Create makes its own copy of the base, so the curve read here is only borrowed for that call
    // and is freed by this pointer at the end.
    QxStdAutoPtr<QxSpxCurve> read(nullptr);
    QX_CHECK(::UnSerialize(reader, workspace, read));
    // An empty nested record reads successfully as null, so it has to be refused here, where a
    // base is required.
    if (!read.get())
        return QX_FAIL(1001);
    double s0 = 0.0, s1 = 0.0;
    QX_CHECK(my_ReadDouble(reader, s0));
    QX_CHECK(my_ReadDouble(reader, s1));
    QX_CHECK(Create(read.get(), s0, s1));
    return 1000;
}

int QxSpxReparameterizedCurve::GetMinorType() const { return 9; }

long QxSpxReparameterizedCurve::GetTypeString(QxStdString& text) const
{
    QX_NEED_BASE();
    QxStdString inner;
    QX_CHECK(base->GetTypeString(inner));
    text = "reparameterized ";
    text += inner;
    QX_CHECK(QxFOIsOkay(text));
    return 1000;
}

long QxSpxReparameterizedCurve::MakeCopy(QxSpxCurve*& copy) const
{
    QX_NEED_BASE();
    QxSpxReparameterizedCurve* made = nullptr;
    QX_CHECK(my_New(made));
    long status = made->Create(base.get(), newStart, newEnd);
    if (status != 1000) {
        delete made;
        return QX_FAIL(status);
    }
    QX_CHECK(my_FinishCopy(made, this, copy));
    return 1000;
}

// The base is reversed and the new range stays as it is: t = newStart now meets the end of the old
// base. The reversed base is a temporary, since Create copies it.
long QxSpxReparameterizedCurve::MakeReversedCopy(QxSpxCurve*& copy) const
{
    QX_NEED_BASE();
    QxSpxCurve* reversedRaw = nullptr;
    QX_CHECK(base->MakeReversedCopy(reversedRaw));
    QxStdAutoPtr<QxSpxCurve> reversed(reversedRaw);
    QxSpxReparameterizedCurve* made = nullptr;
    QX_CHECK(my_New(made));
    long status = made->Create(reversed.get(), newStart, newEnd);
    if (status != 1000) {
        delete made;
        return QX_FAIL(status);
    }
    QX_CHECK(my_FinishCopy(made, this, copy));
    return 1000;
}

long QxSpxReparameterizedCurve::GetParameterRange(double& start, double& end) const
{
    start = newStart;
    end = newEnd;
    return 1000;
}

bool QxSpxReparameterizedCurve::CanEvaluate() const { return base.get() && base->CanEvaluate(); }
bool QxSpxReparameterizedCurve::CanEvaluateDeriv() const { return base.get() && base->CanEvaluateDeriv(); }
bool QxSpxReparameterizedCurve::CanOnlyEvaluateInParameterRange() const
{
    return !base.get() || base->CanOnlyEvaluateInParameterRange();
}
// The map is linear, so it neither spoils nor repairs the agreement between the base's parameter
// and that of its NURBS form.
bool QxSpxReparameterizedCurve::NurbsParameterizationCorrect() const
{
    return base.get() && base->NurbsParameterizationCorrect();
}

long QxSpxReparameterizedCurve::Evaluate(double t, point& result) const
{
    double b0 = 0.0, b1 = 0.0;
    QX_CHECK(GetBaseRange(b0, b1));
    QX_CHECK(base->Evaluate(MapToBase(t, b0, b1), result));
    return 1000;
}

// The derivative with respect to the new parameter: the base's derivative
// times the slope of the parameter map.
long QxSpxReparameterizedCurve::EvaluateDeriv(double t, point& result) const
{
    double b0 = 0.0, b1 = 0.0;
    QX_CHECK(GetBaseRange(b0, b1));
    point d;
    QX_CHECK(base->EvaluateDeriv(MapToBase(t, b0, b1), d));
    // With the new range 10 to 20 over a base of 0 to 1 the slope is 0.1: the curve takes ten
    // times as long in the parameter and moves at a tenth of the speed.
    double slope = (b1 - b0) / (newEnd - newStart);
    result = my_Point(d.x * slope, d.y * slope, d.z * slope);
    return 1000;
}

long QxSpxReparameterizedCurve::MakeSingleNurbs(stacks* w, QxSpxCurveNurbsMode mode, double tolerance,
                                                curve*& result) const
{
    QX_NEED_BASE();
    curve* made = nullptr;
    QX_CHECK(base->MakeSingleNurbs(w, mode, tolerance, made));
    // The base's record carries the base's range. Giving it the new one is the linear map of
    // MapToBase applied to the knots, and the points stay untouched.
    QX_SPX(U_curkts(made, newStart, newEnd));
    result = made;
    return 1000;
}

long QxSpxReparameterizedCurve::MakeSingleNurbs(stacks* w, QxSpxCurveNurbsMode mode, double t0, double t1,
                                                double tolerance, curve*& result) const
{
    double b0 = 0.0, b1 = 0.0;
    QX_CHECK(GetBaseRange(b0, b1));
    curve* made = nullptr;
    // The window is given in the new parameter, so its ends are mapped to the base for the cut and
    // the result is then set back to t0 and t1.
    QX_CHECK(base->MakeSingleNurbs(w, mode, MapToBase(t0, b0, b1), MapToBase(t1, b0, b1), tolerance, made));
    QX_SPX(U_curkts(made, t0, t1));
    result = made;
    return 1000;
}

long QxSpxReparameterizedCurve::GetEndPoints(point& start, point& end) const
{
    QX_NEED_BASE();
    QX_CHECK(base->GetEndPoints(start, end));
    return 1000;
}

// ===========================================================================
// Trimmed circle and ellipse factories
// ===========================================================================

// The end moves by whole turns until it lies more than margin beyond the
// start, then both move by whole turns until the start is not below -1e-10;
// a start still just below 0 becomes 0 with the end lowered alike.
static long my_TrimAngles(double& start, double& end, double margin)
{
    if (!std::isfinite(start) || !std::isfinite(end))
        return QX_FAIL(1001);
    double s = start, e = end;
    // A start of 5 and an end of 1 need one turn, which puts the end at 7.2832. The added 1 makes
    // the end lie strictly beyond when the difference is an exact number of turns.
    if (e <= s + margin) {
        double turns = std::floor((s + margin - e) / s_twoPi) + 1.0;
        e += turns * s_twoPi;
        if (e <= s + margin)
            e += s_twoPi;
    }
    // Here both angles move together, which keeps the sweep: -1 to 1 becomes 5.2832 to 7.2832.
    // my_NormalizeArc moves them separately and is meant for a start and an end without a fixed
    // sweep. The margin of 1e-10 keeps a start at rounding distance from 0 out of this step.
    if (s < -1e-10) {
        double turns = std::ceil((-1e-10 - s) / s_twoPi);
        s += turns * s_twoPi;
        e += turns * s_twoPi;
        if (s < -1e-10) {
            s += s_twoPi;
            e += s_twoPi;
        }
    }
    if (s < 0.0) {
        e -= s;
        s = 0.0;
    }
    if (!(e > s))
        return QX_FAIL(1001);
    start = s;
    end = e;
    return 1000;
}

// Wraps a copy of an arc measured in radians so that its range is in degrees: 0 to pi / 2 becomes
// 0 to 90. The given curve stays with the caller.
static long my_Reparameterize(QxSpxCurve const* curve, double start, double end, QxSpxCurve*& result)
{
    QxSpxReparameterizedCurve* made = nullptr;
    QX_CHECK(my_New(made));
    long status = 1000;
    // Create copies a curve and may run out of memory by exception. The new object has no owner
    // yet, so it is freed here before the exception goes on.
    try {
        status = made->Create(curve, QxRadiansToDegrees(start), QxRadiansToDegrees(end));
    } catch (std::bad_alloc const&) {
        delete made;
        throw;
    }
    if (status != 1000) {
        delete made;
        return QX_FAIL(status);
    }
    result = made;
    return 1000;
}

// Makes a circle arc from a placement and two ends, each given as a point or as a parameter in
// degrees. The result is a circle in radians wrapped so that its parameter is in degrees.
long MakeSTEPCircle(QxCoordinateSystem const& placement, double radius, bool startIsPoint, point const& startPoint,
                    double startParameter, bool endIsPoint, point const& endPoint, double endParameter, bool sense,
                    QxStdAutoPtr<QxSpxCurve>& result)
{
    point origin = placement.GetOrigin();
    point x = placement.GetXAxis();
    point z = placement.GetZAxis();
    // A false sense turns the axis round, so angles from points and from parameters are both
    // counted the other way about. x stays, so angle 0 remains at the same place.
    if (!sense)
        z = my_Point(-z.x, -z.y, -z.z);
    double start = 0.0, end = 0.0;
    if (startIsPoint)
        QX_CHECK(GetCircleAngle(origin, z, x, radius, startPoint, start));
    else
        start = QxDegreesToRadians(startParameter);
    if (endIsPoint)
        QX_CHECK(GetCircleAngle(origin, z, x, radius, endPoint, end));
    else
        end = QxDegreesToRadians(endParameter);
    // Brings the two ends into order before the circle is set, so that SetCircle and the wrapper
    // below get the same pair and the degrees match the circle's own range.
    QX_CHECK(my_TrimAngles(start, end, 0.0));
    point y;
    G_veccro(z, x, &y);
    QX_SPX(G_vecnip(&x));
    QX_SPX(G_vecnip(&y));
    // A local object is enough, as the wrapper takes a copy of it.
    QxSpxCircle circle;
    QX_CHECK(circle.SetCircle(origin, x, y, radius, start, end));
    QxSpxCurve* made = nullptr;
    QX_CHECK(my_Reparameterize(&circle, start, end, made));
    result.reset(made);
    return 1000;
}

// Builds an ellipse arc, or a line when the arc is tiny, from ends given as points or parameters.
// With radians set, the parameters are radians and the plain ellipse is returned; otherwise they
// are degrees and the ellipse is wrapped to match. The caller owns the result.
long MakeEllipse(QxCoordinateSystem const& placement, double a, double b, bool startIsPoint, point const& startPoint,
                 double startParameter, bool endIsPoint, point const& endPoint, double endParameter, bool radians,
                 QxSpxCurve*& result)
{
    double start = 0.0, end = 0.0;
    if (startIsPoint)
        QX_CHECK(GetEllipseAngle(placement, a, b, startPoint, start));
    else
        start = radians ? startParameter : QxDegreesToRadians(startParameter);
    if (endIsPoint)
        QX_CHECK(GetEllipseAngle(placement, a, b, endPoint, end));
    else
        end = radians ? endParameter : QxDegreesToRadians(endParameter);
    QX_CHECK(my_TrimAngles(start, end, 1e-13));
    // Ends closer than 1e-9 in length are taken as the same point and so as a full ellipse: for a
    // = 1, a sweep of 1e-10 becomes a full turn, while 1e-7 goes on to the test for a line.
    if (std::fabs(start - end) * a < 1e-9)
        end = start + s_twoPi;
    if (std::fabs(start - end) < 1e-6) {
        // A sliver of an ellipse that is straight within 1e-5 is kept as a line.
        point p0, p1, pm;
        placement.LocalToGlobal(a * std::cos(start), b * std::sin(start), 0.0, p0);
        placement.LocalToGlobal(a * std::cos(end), b * std::sin(end), 0.0, p1);
        double middle = (start + end) / 2.0;
        placement.LocalToGlobal(a * std::cos(middle), b * std::sin(middle), 0.0, pm);
        point chordMiddle = my_Point((p0.x + p1.x) / 2, (p0.y + p1.y) / 2, (p0.z + p1.z) / 2);
        // Compares the middle of the chord with the point of the ellipse at the middle parameter.
        // The line is returned as it is, with its range of 0 to 1 and not the angles.
        if (my_Length(my_Sub(chordMiddle, pm)) < 1e-5) {
            QxSpxStraight* line = nullptr;
            QX_CHECK(my_New(line, p0, p1));
            result = line;
            return 1000;
        }
    }
    if (end - start > s_twoPi)
        end = start + s_twoPi;
    QxSpxEllipse* ellipse = nullptr;
    QX_CHECK(my_New(ellipse));
    // Owns the ellipse from here on. In the wrapped case the wrapper has a copy, so this one is
    // freed on return; in the plain case it is released to the caller.
    QxStdAutoPtr<QxSpxCurve> holder(ellipse);
    QX_CHECK(ellipse->SetEllipse(placement, a, b, start, end));
    if (radians) {
        result = holder.release();
        return 1000;
    }
    QX_CHECK(my_Reparameterize(ellipse, start, end, result));
    return 1000;
}

// ===========================================================================
// Composite curve
// ===========================================================================

QxSpxCompositeCurve::QxSpxCompositeCurve() : orientationSuspect(false) {}

// The composite owns its segments, so a curve passed to AddCurve successfully must not be deleted
// elsewhere.
QxSpxCompositeCurve::~QxSpxCompositeCurve()
{
    for (std::uint32_t i = 0; i < segments.size(); ++i)
        delete segments[i];
}

#define QX_NEED_SEGMENTS()                                                                        \
    do {                                                                                          \
        if (segments.size() == 0)                                                                 \
            return QX_FAIL(qx_assert2(false, "QxSpxCurve", __LINE__, 1005));                      \
    } while (0)

static void my_GrowBox(minmaxbox& box, minmaxbox const& other)
{
    box.xmin = std::fmin(box.xmin, other.xmin);
    box.ymin = std::fmin(box.ymin, other.ymin);
    box.zmin = std::fmin(box.zmin, other.zmin);
    box.xmax = std::fmax(box.xmax, other.xmax);
    box.ymax = std::fmax(box.ymax, other.ymax);
    box.zmax = std::fmax(box.zmax, other.zmax);
}

long QxSpxCompositeCurve::GetMinMaxBox(minmaxbox& box) const
{
    QX_NEED_SEGMENTS();
    // Starts from the box of the first segment and not from an empty box, so no starting extremes
    // are needed; this is why a chain without segments has to be refused first.
    minmaxbox total;
    QX_CHECK(segments[0]->GetMinMaxBox(total));
    for (std::uint32_t i = 1; i < segments.size(); ++i) {
        minmaxbox one;
        QX_CHECK(segments[i]->GetMinMaxBox(one));
        my_GrowBox(total, one);
    }
    box = total;
    return 1000;
}

long QxSpxCompositeCurve::Transform(rmatrix const* matrix)
{
    for (std::uint32_t i = 0; i < segments.size(); ++i)
        QX_CHECK(segments[i]->Transform(matrix));
    return 1000;
}

long QxSpxCompositeCurve::Serialize(QxLowLevelAsciiOutput& output) const
{
    QX_CHECK(QxPutText(output, "QxSpxCompositeCurve\n"));
    QX_CHECK(QxPutInt(output, static_cast<int>(segments.size())));
    QX_CHECK(output.PutChar(' '));
    QX_CHECK(QxPutInt(output, orientationSuspect ? 1 : 0));
    QX_CHECK(output.PutChar('\n'));
    for (std::uint32_t i = 0; i < segments.size(); ++i)
        QX_CHECK(::Serialize(static_cast<QxSpxObject const*>(segments[i]), output));
    return 1000;
}

// Segments are read one at a time, so a count larger than the text fails at
// the end of the text.
long QxSpxCompositeCurve::UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace)
{
    int count = 0, flag = 0;
    QX_CHECK(my_ReadCount(reader, count));
    QX_CHECK(my_ReadCount(reader, flag));
    if (count < 0)
        return QX_FAIL(1001);
    for (int i = 0; i < count; ++i) {
        // The segment stays owned by this pointer until AddCurve has succeeded, and only then is
        // it released to the composite. An empty nested record arrives as null and is refused by
        // AddCurve.
        QxStdAutoPtr<QxSpxCurve> segment(nullptr);
        QX_CHECK(::UnSerialize(reader, workspace, segment));
        QX_CHECK(AddCurve(segment.get()));
        segment.release();
    }
    // Set after the segments have been read, so it describes the finished chain.
    orientationSuspect = flag == 1;
    return 1000;
}

int QxSpxCompositeCurve::GetMinorType() const { return 7; }

long QxSpxCompositeCurve::GetTypeString(QxStdString& text) const
{
    text = "composite curve (";
    for (std::uint32_t i = 0; i < segments.size(); ++i) {
        if (i)
            text += ", ";
        QxStdString one;
        QX_CHECK(segments[i]->GetTypeString(one));
        text += one;
    }
    text += ")";
    QX_CHECK(QxFOIsOkay(text));
    return 1000;
}

// Takes over the segment on success; on failure it stays with the caller, who has to free it, as
// AddCopyOfCurve does.
long QxSpxCompositeCurve::AddCurve(QxSpxCurve* segment)
{
    if (!segment)
        return QX_FAIL(1001);
    segments.push_back(segment);
    QX_CHECK(QxFOIsOkay(segments));
    return 1000;
}

long QxSpxCompositeCurve::AddCopyOfCurve(QxSpxCurve const* segment)
{
    QxSpxCurve* copy = nullptr;
    QX_CHECK(segment->MakeCopy(copy));
    long status = AddCurve(copy);
    if (status != 1000) {
        delete copy;
        return QX_FAIL(status);
    }
    return 1000;
}

long QxSpxCompositeCurve::AddReversedCopyOfCurve(QxSpxCurve const* segment)
{
    QxSpxCurve* copy = nullptr;
    QX_CHECK(segment->MakeReversedCopy(copy));
    long status = AddCurve(copy);
    if (status != 1000) {
        delete copy;
        return QX_FAIL(status);
    }
    return 1000;
}

long QxSpxCompositeCurve::MakeCopy(QxSpxCurve*& copy) const
{
    QxSpxCompositeCurve* made = nullptr;
    QX_CHECK(my_New(made));
    QxStdAutoPtr<QxSpxCurve> holder(made);
    for (std::uint32_t i = 0; i < segments.size(); ++i)
        QX_CHECK(made->AddCopyOfCurve(segments[i]));
    // my_FinishCopy deletes the object itself on failure, so the holder has to let go first or the
    // composite would be freed twice.
    QX_CHECK(my_FinishCopy(holder.release(), this, copy));
    return 1000;
}

long QxSpxCompositeCurve::MakeReversedCopy(QxSpxCurve*& copy) const
{
    QxSpxCompositeCurve* made = nullptr;
    QX_CHECK(my_New(made));
    QxStdAutoPtr<QxSpxCurve> holder(made);
    for (std::uint32_t i = 0; i < segments.size(); ++i)
        QX_CHECK(made->AddReversedCopyOfCurve(segments[i]));
    std::uint32_t n = made->segments.size();
    // Reversing the segments alone would leave the chain broken: A, B, C has to become C, B, A
    // with each of them turned round. A middle segment of an odd count stays in place.
    for (std::uint32_t i = 0; i < n / 2; ++i) {
        QxSpxCurve* swap = made->segments[i];
        made->segments[i] = made->segments[n - 1 - i];
        made->segments[n - 1 - i] = swap;
    }
    QX_CHECK(my_FinishCopy(holder.release(), this, copy));
    return 1000;
}

// The range is 0 to the sum of the segments' own lengths in the parameter, whatever their starts:
// segments over 0 to 1 and 2 to 5 give 0 to 4. A chain without segments has the range 0 to 0.
long QxSpxCompositeCurve::GetParameterRange(double& start, double& end) const
{
    double total = 0.0;
    for (std::uint32_t i = 0; i < segments.size(); ++i) {
        double a = 0.0, b = 0.0;
        QX_CHECK(segments[i]->GetParameterRange(a, b));
        total += b - a;
    }
    start = 0.0;
    end = total;
    return 1000;
}

// One segment that disagrees is enough for a no, as the caller would get wrong parameters within
// it. A chain without segments answers yes.
bool QxSpxCompositeCurve::NurbsParameterizationCorrect() const
{
    for (std::uint32_t i = 0; i < segments.size(); ++i)
        if (!segments[i]->NurbsParameterizationCorrect())
            return false;
    return true;
}

bool QxSpxCompositeCurve::CanCorrectForNurbsParameterization() const
{
    for (std::uint32_t i = 0; i < segments.size(); ++i)
        if (!segments[i]->CanCorrectForNurbsParameterization())
            return false;
    return true;
}

// The segment is asked at its own parameter (its start plus the offset into
// it), and its answer is brought back to an offset from that start.
long QxSpxCompositeCurve::CorrectForNurbsParameterization(double t, double& s) const
{
    s = t;
    if (t < 0.0)
        return 1000;
    double accumulated = 0.0;
    for (std::uint32_t i = 0; i < segments.size(); ++i) {
        double a = 0.0, b = 0.0;
        QX_CHECK(segments[i]->GetParameterRange(a, b));
        // A parameter exactly on a joint belongs to the next segment, because the comparison is
        // strict. With segments over 0 to 1 and 2 to 5, t = 2 falls into the second one at its own
        // parameter 3; a corrected 3.2 comes back as 3.2 - 2 + 1 = 2.2. Values at or beyond the
        // total, like negative ones, stay as they are.
        if (b - a > t - accumulated) {
            if (segments[i]->NurbsParameterizationCorrect())
                return 1000;
            double corrected = 0.0;
            QX_CHECK(segments[i]->CorrectForNurbsParameterization(a + (t - accumulated), corrected));
            s = corrected - a + accumulated;
            return 1000;
        }
        accumulated += b - a;
    }
    return 1000;
}

// The qualified name calls the free function, which joins the segments' pieces; without the colons
// the member would be looked up instead.
long QxSpxCompositeCurve::MakeSingleNurbs(stacks* w, QxSpxCurveNurbsMode mode, double tolerance,
                                          curve*& result) const
{
    QX_CHECK(::MakeSingleNurbs(w, mode, tolerance, this, result));
    return 1000;
}

long QxSpxCompositeCurve::MakeSingleNurbs(stacks*, QxSpxCurveNurbsMode, double, double, double, curve*&) const
{
    return QX_FAIL(1001);
}

// Each segment appends its own pieces to the same list, so the order in the list is the order
// along the chain. This override is what the free MakeSingleNurbs relies on.
long QxSpxCompositeCurve::MakeNurbs(stacks* w, QxSpxCurveNurbsMode mode, double tolerance,
                                    QxStdVector<curve*>& curves) const
{
    for (std::uint32_t i = 0; i < segments.size(); ++i)
        QX_CHECK(segments[i]->MakeNurbs(w, mode, tolerance, curves));
    return 1000;
}

long QxSpxCompositeCurve::GetEndPoints(point& start, point& end) const
{
    QX_NEED_SEGMENTS();
    point s, e, unused;
    QX_CHECK(segments[0]->GetEndPoints(s, unused));
    QX_CHECK(segments[segments.size() - 1]->GetEndPoints(unused, e));
    start = s;
    end = e;
    return 1000;
}

bool QxSpxCompositeCurve::IsIsoParameterCurveLoop() const
{
    for (std::uint32_t i = 0; i < segments.size(); ++i)
        if (!segments[i]->IsIsoParameterCurveLoop())
            return false;
    return true;
}

// Replaces the segment in its slot. The old one is deleted after its reversed copy exists, so a
// failure leaves the slot filled.
static long my_ReverseSegment(QxSpxCurve** slot)
{
    QxSpxCurve* reversed = nullptr;
    QX_CHECK((*slot)->MakeReversedCopy(reversed));
    delete *slot;
    *slot = reversed;
    return 1000;
}

// Turns segments round so that each ends where the next begins, treating the chain as a possible
// loop. The order in the list is not changed. It grows from the first segment in both directions,
// front forwards from the second and back backwards from the last, with cs and ce as the ends of
// the part already settled.
long QxSpxCompositeCurve::FixupOrientations()
{
    QX_NEED_SEGMENTS();
    std::uint32_t count = segments.size();
    if (count == 1)
        return 1000;
    point cs, ce, sf, ef, sb, eb;
    QX_CHECK(segments[0]->GetEndPoints(cs, ce));
    std::uint32_t front = 1, back = count - 1;
    QX_CHECK(segments[front]->GetEndPoints(sf, ef));
    QX_CHECK(segments[back]->GetEndPoints(sb, eb));
    // keep is the best contact of the first segment as it stands, its end with the second segment
    // or its start with the last; flip is the same for the first segment reversed. It is turned
    // only when keep is not already a touch within 1e-12 and flip is nearer.
    double keep = std::fmin(std::fmin(Distance(ce, sf), Distance(ce, ef)), std::fmin(Distance(cs, eb), Distance(cs, sb)));
    double flip = std::fmin(std::fmin(Distance(cs, sf), Distance(cs, ef)), std::fmin(Distance(ce, eb), Distance(ce, sb)));
    if (keep > 1e-12 && keep > flip) {
        QX_CHECK(my_ReverseSegment(&segments[0]));
        point swap = cs;
        cs = ce;
        ce = swap;
        orientationSuspect = true;
    }
    while (front < back) {
        QX_CHECK(segments[front]->GetEndPoints(sf, ef));
        QX_CHECK(segments[back]->GetEndPoints(sb, eb));
        // a and b are the distances from the settled end to the front segment as it is and
        // reversed, c and d the same from the settled start to the back segment. The side with the
        // smaller gap goes first, so doubtful joints are decided as late as possible.
        double a = Distance(ce, sf), b = Distance(ce, ef), c = Distance(cs, eb), d = Distance(cs, sb);
        if (std::fmin(a, b) > std::fmin(c, d)) {
            if (c > 1e-12 && c > d) {
                QX_CHECK(my_ReverseSegment(&segments[back]));
                point swap = sb;
                // The swapped ends have to follow the reversal, as the settled start moves to sb
                // right after. Without this the next comparison would measure from the wrong end.
                sb = eb;
                eb = swap;
                orientationSuspect = true;
            }
            cs = sb;
            --back;
        } else {
            if (a > 1e-12 && a > b) {
                QX_CHECK(my_ReverseSegment(&segments[front]));
                point swap = sf;
                sf = ef;
                ef = swap;
                orientationSuspect = true;
            }
            ce = ef;
            ++front;
        }
    }
    if (front == back) {
        // The last open segment touches the settled part on both sides, so both contacts count. If
        // the settled part runs (1, 0) to (0, 0) and this one (1, 0) to (2, 0), k is 1 and f is 0,
        // and it is turned to end at (1, 0). With two segments this is the step that settles the
        // second one.
        point sm, em;
        QX_CHECK(segments[front]->GetEndPoints(sm, em));
        double k = std::fmin(Distance(ce, sm), Distance(cs, em));
        double f = std::fmin(Distance(cs, sm), Distance(ce, em));
        if (k > 1e-12 && k > f) {
            QX_CHECK(my_ReverseSegment(&segments[front]));
            orientationSuspect = true;
        }
    }
    return 1000;
}

// Decides the direction for a curve with the end points first and second before it joins the
// chain. reverse stays true unless second is the one nearer to the joining end; an empty chain
// leaves it true. It can also turn the chain's lone segment round, so it is more than a question.
long QxSpxCompositeCurve::ShouldReverseBeforeAdding(point const& first, point const& second, bool& reverse)
{
    reverse = true;
    if (segments.size() == 0)
        return 1000;
    point s, e;
    QX_CHECK(GetEndPoints(s, e));
    double dEP = 0.0, dEQ = 0.0;
    G_dispop(e, first, &dEP);
    G_dispop(e, second, &dEQ);
    if (segments.size() > 1) {
        if (dEP > dEQ)
            reverse = false;
        return 1000;
    }
    // With a single segment its direction is still open, so its start is compared as well. The end
    // wins only when it is strictly the nearest of the four distances.
    double dSP = 0.0, dSQ = 0.0;
    G_dispop(s, first, &dSP);
    G_dispop(s, second, &dSQ);
    if (dEP < dEQ && dEP < dSP && dEP < dSQ)
        return 1000;
    if (dEQ < dEP && dEQ < dSP && dEQ < dSQ) {
        reverse = false;
        return 1000;
    }
    // The nearest contact is at the segment's start, or there is a tie, so the segment is reversed
    // to bring that point to the end of the chain. The distances from the old start then decide
    // the answer.
    QX_CHECK(my_ReverseSegment(&segments[0]));
    if (dSP > dSQ)
        reverse = false;
    return 1000;
}

// Looks at the chain as a closed loop: the first segment is compared with the last one. An open
// chain therefore reports a gap, and so does a single segment whose ends are apart. It stops at
// the first gap, and a chain without segments has none.
long QxSpxCompositeCurve::DoGapsExist(double tolerance, bool& gaps) const
{
    gaps = false;
    std::uint32_t count = segments.size();
    for (std::uint32_t i = 0; i < count; ++i) {
        point ps, pe, s, e;
        QX_CHECK(segments[i == 0 ? count - 1 : i - 1]->GetEndPoints(ps, pe));
        QX_CHECK(segments[i]->GetEndPoints(s, e));
        if (Distance(pe, s) > tolerance) {
            gaps = true;
            return 1000;
        }
    }
    return 1000;
}

// Makes a straight line for each gap wider than the tolerance, stored under the index of the
// segment it has to go in front of. The chain itself is not changed. With closed set, index 0
// stands for the gap between the last segment and the first.
long QxSpxCompositeCurve::GapFillers(double tolerance, bool closed,
                                     QxStdMap<unsigned int, QxSpxCurve*>& fillers) const
{
    std::uint32_t count = segments.size();
    for (std::uint32_t i = closed ? 0 : 1; i < count; ++i) {
        point ps, pe, s, e;
        QX_CHECK(segments[i == 0 ? count - 1 : i - 1]->GetEndPoints(ps, pe));
        QX_CHECK(segments[i]->GetEndPoints(s, e));
        if (Distance(pe, s) > tolerance) {
            // The caller owns the lines in the map, including those from a call that failed later
            // on, which is why FillInGaps walks the map even then.
            QxSpxStraight* filler = nullptr;
            QX_CHECK(my_New(filler, pe, s));
            fillers[i] = filler;
            long status = QxFOIsOkay(fillers);
            if (status != 1000) {
                delete filler;
                return QX_FAIL(status);
            }
        }
    }
    return 1000;
}

long QxSpxCompositeCurve::FillInGaps(double tolerance, bool closed)
{
    QxStdMap<unsigned int, QxSpxCurve*> fillers;
    long status = GapFillers(tolerance, closed, fillers);
    std::uint32_t inserted = 0;
    // Keeps walking after a failure in order to free the lines that did not find a place; those
    // already inserted belong to the chain.
    for (auto* entry = fillers.begin(); entry != fillers.end(); ++entry) {
        if (status != 1000) {
            delete entry->second;
            continue;
        }
        // The stored indices refer to the chain before any insertion, so the number inserted so
        // far is added: lines for 1 and 3 go in at 1 and at 3 + 1 = 4. This needs the map to
        // deliver its keys in rising order.
        segments.insert(segments.begin() + entry->first + inserted, entry->second);
        status = QxFOIsOkay(segments);
        if (status != 1000)
            delete entry->second;
        ++inserted;
    }
    QX_CHECK(status);
    return 1000;
}

// Takes over the curves: a single one is handed on directly, several are put into a composite in
// their order. The list keeps its old pointers after a success, and the caller must no longer
// delete through them.
long QxSpxCompositeCurve::AbsorbCurvesIntoSingle(QxStdVector<QxSpxCurve*>& curves, QxStdAutoPtr<QxSpxCurve>& result)
{
    if (curves.size() == 0)
        return QX_FAIL(qx_assert2(false, "QxSpxCurve", __LINE__, 1005));
    if (curves.size() == 1) {
        result.reset(curves[0]);
        return 1000;
    }
    QxSpxCompositeCurve* made = nullptr;
    QX_CHECK(my_New(made));
    QxStdAutoPtr<QxSpxCurve> holder(made);
    // Every curve is handed to the composite, so none is left without an owner
    // when an append fails part way.
    long status = 1000;
    for (std::uint32_t i = 0; i < curves.size(); ++i) {
        // Once an append has failed, that curve and the ones after it are deleted one by one,
        // while the earlier ones go with the composite that the holder frees.
        if (status == 1000)
            status = made->AddCurve(curves[i]);
        if (status != 1000)
            delete curves[i];
    }
    QX_CHECK(status);
    result.reset(holder.release());
    return 1000;
}

// Cuts a curve at its tangent breaks and wraps each piece as a NURBS curve. The records live in
// the workspace, so it has to outlive the pieces; the caller owns the objects, also those added
// before a failure.
long BreakUpCurve(QxSpxCurve const* source, stacks* workspace, double tolerance, QxStdVector<QxSpxCurve*>& pieces)
{
    QxStdVector<curve*> records;
    QX_CHECK(source->MakeNurbs(workspace, QxSpxCurveNurbsSplitAtBreaks, tolerance, records));
    for (std::uint32_t i = 0; i < records.size(); ++i) {
        QxSpxCURVE* piece = nullptr;
        QX_CHECK(my_New(piece, records[i], workspace));
        pieces.push_back(piece);
        long status = QxFOIsOkay(pieces);
        if (status != 1000) {
            delete piece;
            return QX_FAIL(status);
        }
    }
    return 1000;
}

// ===========================================================================
// Offset curve
// ===========================================================================

static long my_EvaluateOffsetPosition(curve const* c, double t, point const& normal, double distance, point& result)
{
    double t0 = 0.0, t1 = 0.0;
    U_curpar(c, &t0, &t1);
    // Both the point and the tangent are needed: the offset leaves the point at right angles to
    // the tangent.
    point ders[2];
    QX_SPX(N_curder(c, t, t < t1 ? 1 : 2, 1, ders));
    point v;
    // The direction is normal cross tangent, made unit before it is scaled. With the normal along
    // z and the tangent along x it points along y, so a distance of 2 moves (1, 0, 0) to (1, 2,
    // 0); a negative distance goes to the other side.
    G_veccro(normal, ders[1], &v);
    QX_SPX(G_vecnip(&v));
    G_vecscp(v, distance, &v);
    G_vecpfv(ders[0], 1.0, v, &result);
    return 1000;
}

// The distance changes linearly from d1 at s1 to d2 at s2 and goes on beyond them: 1 at 0 and 3 at
// 10 give 2 at t = 5. The two stations must differ.
static long QSOCEvaluation2GkStatus(curve const* c, double t, point const& normal, double s1, double d1, double s2,
                                    double d2, point& result)
{
    double distance = (d2 - d1) * (t - s1) / (s2 - s1) + d1;
    QX_CHECK(my_EvaluateOffsetPosition(c, t, normal, distance, result));
    return 1000;
}

// Reads the distance from one coordinate, 1 to 3 for x to z, of a second curve at the same
// parameter t. The function and the base therefore have to run over matching ranges.
static long QSOCEvaluation3GkStatus(curve const* c, double t, point const& normal, curve const* function,
                                    unsigned int coordinate, point& result)
{
    double f0 = 0.0, f1 = 0.0;
    U_curpar(function, &f0, &f1);
    point value;
    QX_SPX(N_curevn(function, t, t < f1 ? 1 : 2, &value));
    double distance = 0.0;
    if (coordinate == 1)
        distance = value.x;
    else if (coordinate == 2)
        distance = value.y;
    else if (coordinate == 3)
        distance = value.z;
    else
        return QX_FAIL(1001);
    QX_CHECK(my_EvaluateOffsetPosition(c, t, normal, distance, result));
    return 1000;
}

// The inputs of the evaluators, which the approximation routine calls with a
// parameter only. They are set just before one conversion and cleared after
// it; a conversion that finds them in use is refused.
static struct {
    bool busy;
    curve const* base;
    point normal;
    double s1, d1, s2, d2;
    curve const* function;
    unsigned int coordinate;
} s_offset;

// The form the library calls: it passes a parameter and a place for the point and knows nothing of
// the rest, which comes from s_offset. 0 reports success, the reverse of the 1000 used elsewhere.
extern "C" int QSOCEvaluation2(double t, point* result)
{
    return QSOCEvaluation2GkStatus(s_offset.base, t, s_offset.normal, s_offset.s1, s_offset.d1, s_offset.s2,
                                   s_offset.d2, *result) == 1000
               ? 0
               : 1;
}

extern "C" int QSOCEvaluation3(double t, point* result)
{
    return QSOCEvaluation3GkStatus(s_offset.base, t, s_offset.normal, s_offset.function, s_offset.coordinate,
                                   *result) == 1000
               ? 0
               : 1;
}

namespace {
// Holds s_offset for as long as it lives. Whoever creates one has to test claimed before touching
// the static fields, and the destructor tidies up on every way out, including the early returns of
// the macros.
struct QxOffsetStateClaim {
    // claimed is worked out before busy is set, so it tells whether the state was free. A claim
    // that came too late leaves busy alone when it ends, as it belongs to the first one.
    QxOffsetStateClaim() : claimed(!s_offset.busy) { s_offset.busy = true; }
    ~QxOffsetStateClaim()
    {
        if (claimed) {
            s_offset.busy = false;
            s_offset.base = nullptr;
            s_offset.function = nullptr;
        }
    }
    bool claimed;
};
} // namespace

QxSpxOffsetCurve::QxSpxOffsetCurve()
    : base(nullptr), distanceType(QxSpxOffsetNotSet), distanceFunction(nullptr), functionCoordinate(0),
      arcLengthFlag(false), firstDistance(0.0), firstStation(0.0), secondDistance(0.0), secondStation(0.0),
      normalX(0.0), normalY(0.0), normalZ(0.0), startParameter(0.0), endParameter(0.0), reversed(false)
{
    // Starts as the identity; later transforms are gathered in it.
    M_inirma(&transform);
}

QxSpxOffsetCurve::~QxSpxOffsetCurve() {}

// Copies the base and, where there is one, the distance function; the caller keeps its own. A
// distance function has to be given exactly when the type asks for one. start and end are the
// window of the base that is offset.
long QxSpxOffsetCurve::Create(QxSpxCurve const* given, QxSpxOffsetCurveDistanceType type, QxSpxCurve const* function,
                              unsigned int coordinate, bool arcLength, double d1, double s1, double d2, double s2,
                              double nx, double ny, double nz, double start, double end)
{
    if (!given)
        return QX_FAIL(1001);
    QxSpxCurve* copy = nullptr;
    QX_CHECK(given->MakeCopy(copy));
    base.reset(copy);
    distanceType = type;
    if ((type == QxSpxOffsetFunction) != (function != nullptr))
        return QX_FAIL(1001);
    if (function) {
        QxSpxCurve* f = nullptr;
        QX_CHECK(function->MakeCopy(f));
        distanceFunction.reset(f);
    }
    functionCoordinate = coordinate;
    arcLengthFlag = arcLength;
    firstDistance = d1;
    firstStation = s1;
    secondDistance = d2;
    secondStation = s2;
    normalX = nx;
    normalY = ny;
    normalZ = nz;
    startParameter = start;
    endParameter = end;
    return 1000;
}

// The matrices are only collected. Base, normal and distances stay in their original frame, where
// the offset is computed, and the collected transform is applied to the finished record.
long QxSpxOffsetCurve::Transform(rmatrix const* matrix)
{
    QX_CHECK(TransformTransform(transform, matrix, workspace()));
    return 1000;
}

int QxSpxOffsetCurve::GetMinorType() const { return 8; }

long QxSpxOffsetCurve::GetTypeString(QxStdString& text) const
{
    if (!base.get())
        return QX_FAIL(1001);
    QxStdString inner;
    QX_CHECK(base->GetTypeString(inner));
    text = "offset ";
    text += inner;
    QX_CHECK(QxFOIsOkay(text));
    return 1000;
}

long QxSpxOffsetCurve::MakeCopy(QxSpxCurve*& copy) const
{
    QxSpxOffsetCurve* made = nullptr;
    QX_CHECK(my_New(made));
    QxStdAutoPtr<QxSpxCurve> holder(made);
    // A curve that has not been created yet has no base and can still be copied, without the
    // Create call that would refuse it.
    if (base.get())
        QX_CHECK(made->Create(base.get(), distanceType, distanceFunction.get(), functionCoordinate, arcLengthFlag,
                              firstDistance, firstStation, secondDistance, secondStation, normalX, normalY, normalZ,
                              startParameter, endParameter));
    if (reversed)
        made->ToggleReverseFlag();
    // The identity is skipped, so a curve that was never moved takes no matrix storage in its
    // copy.
    if (!M_isrman(&transform))
        QX_CHECK(made->Transform(&transform));
    QX_CHECK(my_FinishCopy(holder.release(), this, copy));
    return 1000;
}

// Reversal is just a flag on the copy and is carried out when the NURBS form is made, as the
// stations and distances refer to the base's own direction.
long QxSpxOffsetCurve::MakeReversedCopy(QxSpxCurve*& copy) const
{
    QxSpxCurve* made = nullptr;
    QX_CHECK(MakeCopy(made));
    static_cast<QxSpxOffsetCurve*>(made)->ToggleReverseFlag();
    copy = made;
    return 1000;
}

long QxSpxOffsetCurve::GetParameterRange(double& start, double& end) const
{
    start = startParameter;
    end = endParameter;
    return 1000;
}

bool QxSpxOffsetCurve::NurbsParameterizationCorrect() const { return false; }

// The base over [start, end]. A base whose own range is that window is
// converted whole, so bases without a windowed form (a composite) still work.
long QxSpxOffsetCurve::BaseNurbs(stacks* local, QxSpxCurveNurbsMode mode, double tolerance, curve*& nurbs) const
{
    double b0 = 0.0, b1 = 0.0;
    QX_CHECK(base->GetParameterRange(b0, b1));
    // The slack grows with the size of the base's range, from 1e-9 at values up to 1, so rounded
    // range values from a file still count as the whole base.
    double slack = 1e-9 * std::fmax(1.0, std::fmax(std::fabs(b0), std::fabs(b1)));
    if (std::fabs(b0 - startParameter) <= slack && std::fabs(b1 - endParameter) <= slack)
        QX_CHECK(base->MakeSingleNurbs(local, mode, tolerance, nurbs));
    else
        QX_CHECK(base->MakeSingleNurbs(local, mode, startParameter, endParameter, tolerance, nurbs));
    return 1000;
}

// Works in the base's frame in three steps: the base as NURBS, the offset made from it in w, then
// reversal and the collected transform. Constant distances use the library's own offset routine,
// the other two an approximation that calls back for points.
long QxSpxOffsetCurve::MakeSingleNurbs(stacks* w, QxSpxCurveNurbsMode mode, double tolerance, curve*& result) const
{
    if (mode != QxSpxCurveNurbsExact && mode != QxSpxCurveNurbsSplitAtBreaks)
        return QX_FAIL(1001);
    if (!base.get())
        return QX_FAIL(1001);
    point normal = my_Point(normalX, normalY, normalZ);
    QxSpxStack local;
    curve* made = nullptr;
    if (distanceType == QxSpxOffsetConstant) {
        curve* nurbs = nullptr;
        QX_CHECK(BaseNurbs(local(), QxSpxCurveNurbsSplitAtBreaks, tolerance, nurbs));
        short degree = 0;
        U_curdeg(nurbs, &degree);
        QX_CHECK(MakeRawCurve(w, made));
        QX_SPX(N_appocs(nurbs, normal, firstDistance, degree, 1, 1, tolerance, made, w));
    } else if (distanceType == QxSpxOffsetLinear || distanceType == QxSpxOffsetFunction) {
        // Has to come before the static fields are filled and lives to the end of this branch, so
        // the state is free again once the approximation is done or has failed.
        QxOffsetStateClaim claim;
        if (!claim.claimed)
            return QX_FAIL(1001);
        curve* nurbs = nullptr;
        // With the arc-length flag set, the distances refer to the length along the base, so the
        // base is converted that way; otherwise to its own parameter.
        QX_CHECK(BaseNurbs(local(), arcLengthFlag ? QxSpxCurveNurbsArcLength : QxSpxCurveNurbsOwnParameter,
                           tolerance, nurbs));
        double t0 = 0.0, t1 = 0.0;
        U_curpar(nurbs, &t0, &t1);
        // The static state holds plain pointers to records in the local workspace, which stays
        // open until after the approximation below.
        s_offset.base = nurbs;
        s_offset.normal = normal;
        spx_point_fn evaluator = nullptr;
        if (distanceType == QxSpxOffsetLinear) {
            s_offset.s1 = firstStation;
            s_offset.d1 = firstDistance;
            s_offset.s2 = secondStation;
            s_offset.d2 = secondDistance;
            evaluator = &QSOCEvaluation2;
        } else {
            // The evaluator would refuse another coordinate at each point; here it is refused
            // once, before the function is converted.
            if (functionCoordinate < 1 || functionCoordinate > 3)
                return QX_FAIL(1001);
            curve* function = nullptr;
            QX_CHECK(distanceFunction->MakeSingleNurbs(local(), QxSpxCurveNurbsOwnParameter, tolerance, function));
            s_offset.function = function;
            s_offset.coordinate = functionCoordinate;
            evaluator = &QSOCEvaluation3;
        }
        QX_CHECK(MakeRawCurve(w, made));
        // The library samples the chosen evaluator over the range of the base's record and builds
        // the result from those points, so the range has to be the one the evaluators use for t.
        QX_SPX(N_apppca(evaluator, t0, t1, 0, 0, 3, 2, 0, tolerance, 1.0, 1e-6, made, w));
    } else {
        return QX_FAIL(1001);
    }
    // Source and target are the same record, which this function has just made and nobody else
    // holds.
    if (reversed)
        QX_SPX(N_currev(made, made, w));
    if (!M_isrman(&transform))
        QX_SPX(N_curtra(made, &transform));
    result = made;
    return 1000;
}

long QxSpxOffsetCurve::MakeSingleNurbs(stacks*, QxSpxCurveNurbsMode, double, double, double, curve*&) const
{
    return QX_FAIL(1001);
}

// The tag line, then (when the curve has been created) its fields, its base
// and distance function as nested records and the collected transform. A
// record of the tag line alone still reads, as a curve not yet created.
long QxSpxOffsetCurve::Serialize(QxLowLevelAsciiOutput& output) const
{
    QX_CHECK(QxPutText(output, "QxSpxOffsetCurve\n"));
    if (!base.get())
        return 1000;
    char line[96];
    // The header holds the type, the coordinate and the two flags. It starts with a digit, and
    // UnSerialize uses that to tell a full record from a bare tag line.
    std::snprintf(line, sizeof line, "%d %d %d %d\n", static_cast<int>(distanceType),
                  static_cast<int>(functionCoordinate), arcLengthFlag ? 1 : 0, reversed ? 1 : 0);
    QX_CHECK(QxPutText(output, line));
    double values[11] = {firstDistance, firstStation, secondDistance, secondStation, normalX, normalY,
                         normalZ, startParameter, endParameter, 0.0, 0.0};
    QX_CHECK(my_PutNumbers(output, values, 9));
    QX_CHECK(::Serialize(static_cast<QxSpxObject const*>(base.get()), output));
    // Written even when there is no distance function, so the reader finds a nested record in this
    // place for the other types too.
    QX_CHECK(::Serialize(static_cast<QxSpxObject const*>(distanceFunction.get()), output));
    bool moved = !M_isrman(&transform);
    QX_CHECK(QxPutText(output, moved ? "1\n" : "0\n"));
    if (moved)
        for (int i = 0; i < 4; ++i) {
            // The matrix is written row by row and only if the flag before it is 1, which saves
            // four lines for curves that were never moved.
            double row[4] = {transform.rows[i][0], transform.rows[i][1], transform.rows[i][2], transform.rows[i][3]};
            QX_CHECK(my_PutNumbers(output, row, 4));
        }
    return 1000;
}

long QxSpxOffsetCurve::UnSerialize(QxLowLevelAsciiReader& reader, stacks* w)
{
    QX_CHECK(reader.SkipWhitespace());
    char c = 0;
    if (reader.EndOfFile())
        return 1000;
    QX_CHECK(reader.GetChar(c));
    if (reader.EndOfFile())
        return 1000;
    QX_CHECK(reader.PutBackChar(c));
    // Looks at one character and puts it back: a digit means the fields follow, anything else
    // belongs to whatever comes after a record of the tag line alone, and the end of the text
    // counts the same way.
    if (!(c >= '0' && c <= '9'))
        return 1000;
    int type = 0, coordinate = 0, arcLength = 0, reversedFlag = 0;
    QX_CHECK(my_ReadCount(reader, type));
    QX_CHECK(my_ReadCount(reader, coordinate));
    QX_CHECK(my_ReadCount(reader, arcLength));
    QX_CHECK(my_ReadCount(reader, reversedFlag));
    if (type < 0 || type > 2 || coordinate < 0)
        return QX_FAIL(1001);
    double v[9];
    for (double& value : v)
        QX_CHECK(my_ReadDouble(reader, value));
    // Both nested curves are temporaries, since Create takes copies. The function may be empty; an
    // empty base is refused by Create.
    QxStdAutoPtr<QxSpxCurve> readBase(nullptr), readFunction(nullptr);
    QX_CHECK(::UnSerialize(reader, w, readBase));
    QX_CHECK(::UnSerialize(reader, w, readFunction));
    int moved = 0;
    QX_CHECK(my_ReadCount(reader, moved));
    // The matrix is read into a plain array first, so the whole text has been read before the
    // curve is changed.
    double m[4][4];
    if (moved == 1)
        for (auto& row : m)
            for (double& value : row)
                QX_CHECK(my_ReadDouble(reader, value));
    QX_CHECK(Create(readBase.get(), static_cast<QxSpxOffsetCurveDistanceType>(type), readFunction.get(),
                    static_cast<unsigned int>(coordinate), arcLength == 1, v[0], v[1], v[2], v[3], v[4], v[5], v[6],
                    v[7], v[8]));
    reversed = reversedFlag == 1;
    if (moved == 1) {
        M_inirma(&transform);
        // The rows need storage from the curve's own workspace before they can be filled; 3 is the
        // highest index in both directions, giving 4 by 4.
        QX_SPX(M_getrma(&transform, 3, 3, 0, 4, workspace()));
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                transform.rows[i][j] = m[i][j];
    }
    return 1000;
}

// ===========================================================================
// General conic arc
// ===========================================================================

QxSpxConic::QxSpxConic(double a, double b, double c, double d, double e, double f, double zt, double x1, double y1,
                       double x2, double y2)
    : A(a), B(b), C(c), D(d), E(e), F(f), ZT(zt), X1(x1), Y1(y1), X2(x2), Y2(y2), reversed(false), kind(3)
{
    M_inirma(&transform);
    // Classifies the equation by its usual invariants: q2 is its quadratic discriminant, q1 the
    // determinant of the symmetric 3 by 3 matrix and q3 the sum of A and C. For x * x + y * y - 1
    // they are 1, -1 and 2, which gives kind 0.
    double q2 = A * C - B * B / 4.0;
    double q1 = A * (C * F - E * E / 4.0) - B / 2.0 * (B / 2.0 * F - E / 2.0 * D / 2.0) +
                D / 2.0 * (B / 2.0 * E / 2.0 - C * D / 2.0);
    double q3 = A + C;
    // Kind 2 is a parabola, 0 an ellipse and 1 a hyperbola; 3 stays for degenerate equations such
    // as pairs of lines, and for ellipses without real points. The limit of 1e-14 stands in for a
    // comparison with 0, which rounding would spoil.
    if (std::fabs(q2) < 1e-14 && std::fabs(q1) > 1e-14)
        kind = 2;
    else if (q2 > 0.0 && q1 * q3 < 0.0)
        kind = 0;
    else if (q2 < 0.0 && std::fabs(q1) > 1e-14)
        kind = 1;
}

QxSpxConic::~QxSpxConic() {}

// Like the offset curve, this one only collects the matrix; the coefficients keep describing the
// arc in its original plane.
long QxSpxConic::Transform(rmatrix const* matrix)
{
    QX_CHECK(TransformTransform(transform, matrix, workspace()));
    return 1000;
}

long QxSpxConic::Serialize(QxLowLevelAsciiOutput& output) const
{
    QX_CHECK(QxPutText(output, "QxSpxConic\n"));
    return 1000;
}

long QxSpxConic::UnSerialize(QxLowLevelAsciiReader&, stacks*) { return 1000; }

int QxSpxConic::GetMinorType() const { return 6; }

long QxSpxConic::GetTypeString(QxStdString& text) const
{
    text = "conic";
    QX_CHECK(QxFOIsOkay(text));
    return 1000;
}

long QxSpxConic::MakeCopy(QxSpxCurve*& copy) const
{
    QxSpxConic* made = nullptr;
    QX_CHECK(my_New(made, A, B, C, D, E, F, ZT, X1, Y1, X2, Y2));
    // Keeps the copy owned while the transform is applied, which can fail; it is released just
    // before my_FinishCopy takes over.
    QxStdAutoPtr<QxSpxCurve> holder(made);
    if (reversed)
        made->ToggleReverseFlag();
    if (!M_isrman(&transform))
        QX_CHECK(made->Transform(&transform));
    QX_CHECK(my_FinishCopy(holder.release(), this, copy));
    return 1000;
}

long QxSpxConic::MakeReversedCopy(QxSpxCurve*& copy) const
{
    QxSpxCurve* made = nullptr;
    QX_CHECK(MakeCopy(made));
    static_cast<QxSpxConic*>(made)->ToggleReverseFlag();
    copy = made;
    return 1000;
}

// Values from a file may be anything: ranges that are not finite are refused
// before any turn is added.
long QxSpxConic::GetParameterRange(double& start, double& end) const
{
    double s = 0.0, e = 0.0;
    // The angles come from the end points divided by the half axes, as in GetEllipseAngle. a is
    // the half axis along y and b the one along x.
    if (kind == 0) {
        double a = std::sqrt(-F / C), b = std::sqrt(-F / A);
        s = std::atan2(Y1 / a, X1 / b);
        e = std::atan2(Y2 / a, X2 / b);
        if (!std::isfinite(s) || !std::isfinite(e))
            return QX_FAIL(2314);
        if (s < 0.0)
            s += s_twoPi;
        // atan2 stays within half a turn either way, so a step or two is enough. Equal end points
        // give a full ellipse.
        while (e <= s)
            e += s_twoPi;
    } else if (kind == 2) {
        // The range is the coordinate along which the parabola opens evenly, negated when it would
        // run downwards: ends at x = 3 and x = 1 give the range -3 to -1.
        if (std::fabs(A) > 1e-14 && std::fabs(E) > 1e-14) {
            s = X2 > X1 ? X1 : -X1;
            e = X2 > X1 ? X2 : -X2;
        } else if (std::fabs(C) > 1e-14 && std::fabs(D) > 1e-14) {
            s = Y2 > Y1 ? Y1 : -Y1;
            e = Y2 > Y1 ? Y2 : -Y2;
        } else {
            return QX_FAIL(2314);
        }
    } else if (kind == 1) {
        // The signs tell which axis the hyperbola opens along. The parameter is the angle whose
        // tangent is the other coordinate over its half axis: with m = 2 and Y1 = 2 it is pi / 4.
        if (F * A < 0.0 && F * C > 0.0) {
            double m = std::sqrt(F / C);
            s = std::atan(Y1 / m);
            e = std::atan(Y2 / m);
        } else if (F * A > 0.0 && F * C < 0.0) {
            double m = std::sqrt(F / A);
            s = std::atan(X1 / m);
            e = std::atan(X2 / m);
        } else {
            return QX_FAIL(2314);
        }
        // The two angles are put in rising order here, as the final check asks for a start below
        // the end.
        if (s > e) {
            double swap = s;
            s = e;
            e = swap;
        }
    } else {
        return QX_FAIL(2314);
    }
    QX_CHECK(qx_assert2(s < e, "QxSpxCurve", __LINE__, 1005));
    start = s;
    end = e;
    return 1000;
}

// Direct evaluation exists for ellipses alone; callers need to ask before they evaluate, as the
// other kinds fail the assertion there.
bool QxSpxConic::CanEvaluate() const { return kind == 0; }
bool QxSpxConic::CanEvaluateDeriv() const { return kind == 0; }
bool QxSpxConic::CanOnlyEvaluateInParameterRange() const { return false; }
bool QxSpxConic::NurbsParameterizationCorrect() const { return false; }

long QxSpxConic::Evaluate(double t, point& result) const
{
    QX_CHECK(qx_assert2(kind == 0, "QxSpxCurve", __LINE__, 1005));
    // Uses the centred form without B, D and E, so the half axes come from F over A and F over C.
    // ZT is the height of the plane before the transform.
    point p = my_Point(std::sqrt(-F / A) * std::cos(t), std::sqrt(-F / C) * std::sin(t), ZT);
    if (!M_isrman(&transform))
        A_trapoi(p, &transform, &p);
    result = p;
    return 1000;
}

long QxSpxConic::EvaluateDeriv(double t, point& result) const
{
    QX_CHECK(qx_assert2(kind == 0, "QxSpxCurve", __LINE__, 1005));
    point d = my_Point(-std::sqrt(-F / A) * std::sin(t), std::sqrt(-F / C) * std::cos(t), 0.0);
    if (!M_isrman(&transform))
        TransformVector(&transform, d);
    result = d;
    return 1000;
}

// The library builds the arc from the coefficients and both end points, for whichever kind it is.
// Reversal and transform follow in that order on the new record; the approximating modes are
// refused.
long QxSpxConic::MakeSingleNurbs(stacks* w, QxSpxCurveNurbsMode mode, double, curve*& result) const
{
    my_CheckMode(mode, "Unknown case in QxSpxConic::MakeSingleNurbs");
    if (mode == QxSpxCurveNurbsOwnParameter || mode == QxSpxCurveNurbsArcLength)
        return QX_FAIL(2317);
    curve* made = nullptr;
    QX_CHECK(MakeRawCurve(w, made));
    QX_SPX(N_igs104(A, B, C, D, E, F, ZT, X1, Y1, X2, Y2, 2, made, w));
    if (reversed)
        QX_SPX(N_currev(made, made, w));
    if (!M_isrman(&transform))
        QX_SPX(N_curtra(made, &transform));
    result = made;
    return 1000;
}

long QxSpxConic::MakeSingleNurbs(stacks*, QxSpxCurveNurbsMode, double, double, double, curve*&) const
{
    // There is no windowed form. QxSpxOffsetCurve gets round this for a base used over its whole
    // range by calling the form above.
    return QX_FAIL(1001);
}
