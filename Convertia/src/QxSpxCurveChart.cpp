/*
 * Keeps two kinds of curve that own a list of points next to the geometry the points belong to.
 * The intersection curve has no evaluator: it owns two surfaces and answers end points and NURBS
 * conversion from the chart alone. The charted curve owns another curve and forwards nearly every
 * question to it, carrying the chart along through copying, reversal, transformation and text.
 * Both are empty after construction and must be filled by a setter or by UnSerialize before use.
 * Methods return 1000 for success and another status for failure.
 */
#include "QxSpxCurve.h"
#include "QxSpxCurveInternal.h"
#include "QxSpxCollection.h"
#include "QxSpxSurface.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Curves that carry a chart of model-space points: the intersection of two
// surfaces and a charted base curve. Reports go out under the curve family's
// name.

namespace {

// The points are gathered in a local vector and swapped in at the end, so target keeps its old
// chart if growing fails, and source may be the same vector as target. With three points and
// reversed set, i = 0, 1, 2 reads indices 2, 1, 0.
long my_CopyChart(QxStdVector<point> const& source, bool reversed, QxStdVector<point>& target)
{
    QxStdVector<point> made;
    std::uint32_t const n = source.size();
    for (std::uint32_t i = 0; i < n; ++i) {
        made.push_back(source[reversed ? n - 1 - i : i]);
        QX_CHECK(QxFOIsOkay(made));
    }
    target.QxSwap(made);
    QX_CHECK(QxFOIsOkay(target));
    return 1000;
}

long my_TransformChart(QxStdVector<point>& chart, rmatrix const* matrix)
{
    for (std::uint32_t i = 0; i < chart.size(); ++i) {
        point p;
        // The result goes to a separate point first, so input and output of the transformation
        // never overlap.
        A_trapoi(chart[i], matrix, &p);
        chart[i] = p;
    }
    return 1000;
}

long my_WriteChart(QxStdVector<point> const& chart, QxLowLevelAsciiOutput& output)
{
    // An int needs at most 11 characters, so with the newline and the terminator 13 of the 32
    // bytes are used.
    char line[32];
    std::snprintf(line, sizeof line, "%d\n", static_cast<int>(chart.size()));
    QX_CHECK(QxPutText(output, line));
    for (std::uint32_t i = 0; i < chart.size(); ++i)
        QX_CHECK(::Serialize(chart[i], output));
    return 1000;
}

// The count is refused when negative; points are read one by one, so a count
// beyond the text fails at its end without sizing storage for it first.
long my_ReadChart(QxLowLevelAsciiReader& reader, QxStdVector<point>& chart)
{
    int n = 0;
    QX_CHECK(reader.SkipWhitespace());
    QX_CHECK(reader.ReadInt(n));
    if (n < 0)
        return QX_FAIL(1001);
    // Points are appended to whatever the chart already holds, so callers pass an empty vector. A
    // count of zero succeeds here; the setters check for at least one point.
    for (int i = 0; i < n; ++i) {
        point p;
        QX_CHECK(::UnSerialize(reader, p));
        chart.push_back(p);
        QX_CHECK(QxFOIsOkay(chart));
    }
    return 1000;
}

} // namespace

// ===========================================================================
// Intersection curve
// ===========================================================================

QxSpxIntersectionCurve::QxSpxIntersectionCurve() : first(nullptr), second(nullptr), chart() {}

QxSpxIntersectionCurve::~QxSpxIntersectionCurve()
{
    // Both members may point to one surface, which must then be deleted only once.
    delete first;
    if (second != first)
        delete second;
}

// Leaves the calling method with 1001 unless both surfaces are set. The do-while makes the macro
// act as one statement after an if.
#define QX_NEED_SURFACES()                                                                        \
    do {                                                                                          \
        if (!first || !second)                                                                    \
            return QX_FAIL(1001);                                                                 \
    } while (0)

// Surfaces held before are released (they would otherwise leak).
long QxSpxIntersectionCurve::AssumeSurfaces(QxSpxSurface* s1, QxSpxSurface* s2, QxStdVector<point> const& given)
{
    // A held surface that is passed in again must survive. Holding A and B and receiving B and C
    // deletes A, keeps B as the new first surface and takes C as the second.
    if (first != s1 && first != s2)
        delete first;
    if (second != s1 && second != s2 && second != first)
        delete second;
    // Ownership passes here, before the first step that can fail. Callers therefore must not
    // delete the surfaces when this method reports an error; the destructor does it.
    first = s1;
    second = s2;
    QX_CHECK(my_CopyChart(given, false, chart));
    QX_CHECK(qx_assert2(chart.size() > 0, "QxSpxCurve", __LINE__, 1005));
    // An infinite surface is cut down to the region around the chart, so the chart must already be
    // in place when the box is computed. This changes the surfaces themselves, which is why the
    // object has to own them.
    bool const infinite1 = first && first->IsInfinite();
    bool const infinite2 = second && second->IsInfinite();
    if (infinite1 || infinite2) {
        minmaxbox box;
        QX_CHECK(GetChartMinMaxBox(box));
        if (infinite1)
            QX_CHECK(first->BoundInfinite(&box));
        if (infinite2)
            QX_CHECK(second->BoundInfinite(&box));
    }
    return 1000;
}

// Works on copies, so the caller keeps its surfaces and they are not changed when an infinite one
// is bounded.
long QxSpxIntersectionCurve::SetSurfaces(QxSpxSurface* s1, QxSpxSurface* s2, QxStdVector<point> const& given)
{
    if (!s1 || !s2)
        return QX_FAIL(1001);
    QxSpxSurface* copy1 = nullptr;
    QX_CHECK(s1->MakeCopy(copy1));
    QxSpxSurface* copy2 = nullptr;
    long status = s2->MakeCopy(copy2);
    // The status is tested by hand because the first copy belongs to nobody yet and would leak on
    // an early return.
    if (status != 1000) {
        delete copy1;
        return QX_FAIL(status);
    }
    QX_CHECK(AssumeSurfaces(copy1, copy2, given));
    return 1000;
}

long QxSpxIntersectionCurve::GetChartMinMaxBox(minmaxbox& box) const
{
    std::uint32_t const n = chart.size();
    if (n == 0)
        return QX_FAIL(1001);
    SetBoxToPoint(chart[0], box);
    // The margin is the longest distance between neighbouring points, but at least 1e-5, so even a
    // single point gives a box with some extent. Points at x = 0, 1 and 4 on the x axis have steps
    // 1 and 3, so the box runs from -3 to 7 in x and from -3 to 3 in y and z.
    double step = 1e-5;
    for (std::uint32_t i = 1; i < n; ++i) {
        AddPointToBox(chart[i], box);
        step = std::max(step, Distance(chart[i - 1], chart[i]));
    }
    box.xmin -= step;
    box.ymin -= step;
    box.zmin -= step;
    box.xmax += step;
    box.ymax += step;
    box.zmax += step;
    return 1000;
}

// Returns the union of both surface boxes without looking at the chart. The curve lies on both
// surfaces, so the box encloses it but can be much larger than the curve.
long QxSpxIntersectionCurve::GetMinMaxBox(minmaxbox& box) const
{
    QX_NEED_SURFACES();
    minmaxbox other;
    QX_CHECK(first->GetMinMaxBox(box));
    QX_CHECK(second->GetMinMaxBox(other));
    box.xmin = std::min(box.xmin, other.xmin);
    box.ymin = std::min(box.ymin, other.ymin);
    box.zmin = std::min(box.zmin, other.zmin);
    box.xmax = std::max(box.xmax, other.xmax);
    box.ymax = std::max(box.ymax, other.ymax);
    box.zmax = std::max(box.zmax, other.zmax);
    return 1000;
}

// Surfaces and chart must move by the same matrix, otherwise the points would no longer lie on the
// surfaces.
long QxSpxIntersectionCurve::Transform(rmatrix const* matrix)
{
    QX_NEED_SURFACES();
    QX_CHECK(first->Transform(matrix));
    QX_CHECK(second->Transform(matrix));
    QX_CHECK(my_TransformChart(chart, matrix));
    return 1000;
}

// The order is name, first surface, second surface, chart. UnSerialize starts at the first
// surface, so the name line must have been consumed before it is called.
long QxSpxIntersectionCurve::Serialize(QxLowLevelAsciiOutput& output) const
{
    QX_CHECK(QxPutText(output, "QxSpxIntersectionCurve\n"));
    QX_CHECK(::Serialize(static_cast<QxSpxObject const*>(first), output));
    QX_CHECK(::Serialize(static_cast<QxSpxObject const*>(second), output));
    QX_CHECK(my_WriteChart(chart, output));
    return 1000;
}

long QxSpxIntersectionCurve::UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace)
{
    // The smart pointers free the surfaces if a later read fails. They let go only in the call to
    // AssumeSurfaces, which owns both from then on, even if it fails.
    QxStdAutoPtr<QxSpxSurface> s1(nullptr), s2(nullptr);
    QX_CHECK(::UnSerialize(reader, workspace, s1));
    QX_CHECK(::UnSerialize(reader, workspace, s2));
    if (!s1.get() || !s2.get())
        return QX_FAIL(1001);
    QxStdVector<point> read;
    QX_CHECK(my_ReadChart(reader, read));
    QX_CHECK(AssumeSurfaces(s1.release(), s2.release(), read));
    return 1000;
}

int QxSpxIntersectionCurve::GetMinorType() const { return 12; }

long QxSpxIntersectionCurve::GetTypeString(QxStdString& text) const
{
    QX_NEED_SURFACES();
    QxStdString one, two;
    QX_CHECK(first->GetTypeString(one));
    QX_CHECK(second->GetTypeString(two));
    // The text is assigned only after both surfaces have answered. Answers "A" and "B" give
    // "intersection of A and B".
    text = "intersection of ";
    text += one;
    text += " and ";
    text += two;
    QX_CHECK(QxFOIsOkay(text));
    return 1000;
}

static long my_NewIntersection(QxSpxSurface* s1, QxSpxSurface* s2, QxStdVector<point> const& chart,
                               QxSpxCurve*& copy)
{
    QxSpxIntersectionCurve* made = new QxSpxIntersectionCurve;
    if (!made)
        return QX_FAIL(1002);
    // SetSurfaces copies surfaces and chart, so the new curve shares nothing with the one it came
    // from. On failure the half-built curve is deleted and copy stays untouched.
    long status = made->SetSurfaces(s1, s2, chart);
    if (status != 1000) {
        delete made;
        return QX_FAIL(status);
    }
    copy = made;
    return 1000;
}

long QxSpxIntersectionCurve::MakeCopy(QxSpxCurve*& copy) const
{
    QX_NEED_SURFACES();
    QX_CHECK(my_NewIntersection(first, second, chart, copy));
    return 1000;
}

// Only the order of the points carries the direction; both surfaces are copied as they are and
// keep their places.
long QxSpxIntersectionCurve::MakeReversedCopy(QxSpxCurve*& copy) const
{
    QX_NEED_SURFACES();
    QxStdVector<point> reversed;
    QX_CHECK(my_CopyChart(chart, true, reversed));
    QX_CHECK(my_NewIntersection(first, second, reversed, copy));
    return 1000;
}

// A fixed range that does not depend on the chart; CanEvaluate answers false, so no point can be
// asked for at these parameters.
long QxSpxIntersectionCurve::GetParameterRange(double& start, double& end) const
{
    start = 0.0;
    end = 1.0;
    return 1000;
}

bool QxSpxIntersectionCurve::CanEvaluate() const { return false; }
bool QxSpxIntersectionCurve::CanEvaluateDeriv() const { return false; }
bool QxSpxIntersectionCurve::NurbsParameterizationCorrect() const { return false; }

// The chart's own record: the whole-curve conversion answers what the
// piecewise one does.
long QxSpxIntersectionCurve::MakeSingleNurbs(stacks* w, QxSpxCurveNurbsMode mode, double tolerance,
                                             curve*& result) const
{
    QxStdVector<curve*> records;
    QX_CHECK(MakeNurbs(w, mode, tolerance, records));
    // Relies on MakeNurbs adding exactly one record whenever it succeeds.
    result = records[0];
    return 1000;
}

// Conversion of a part between two parameters is refused for every input.
long QxSpxIntersectionCurve::MakeSingleNurbs(stacks*, QxSpxCurveNurbsMode, double, double, double,
                                             curve*&) const
{
    return QX_FAIL(1001);
}

// Builds one curve from the chart points alone; mode and tolerance have no influence and the
// surfaces are not needed. The point array comes from a stack local to this call, while the
// resulting curve is made with the caller's w.
long QxSpxIntersectionCurve::MakeNurbs(stacks* w, QxSpxCurveNurbsMode, double,
                                       QxStdVector<curve*>& records) const
{
    int const n = static_cast<int>(chart.size());
    if (n == 0)
        return QX_FAIL(1001);
    QxSpxStack local;
    point* points = S_getp1d(n, local());
    if (!points)
        return QX_FAIL(1002);
    for (int i = 0; i < n; ++i)
        points[i] = chart[static_cast<std::uint32_t>(i)];
    curve* made = nullptr;
    QX_CHECK(MakeRawCurve(w, made));
    // The first argument is the highest point index, not the count: five points pass 4.
    QX_SPX(N_igs106(n - 1, points, 6, made, w));
    records.push_back(made);
    QX_CHECK(QxFOIsOkay(records));
    return 1000;
}

// A chart of one point gives the same start and end.
long QxSpxIntersectionCurve::GetEndPoints(point& start, point& end) const
{
    std::uint32_t const n = chart.size();
    QX_CHECK(qx_assert2(n > 0, "QxSpxCurve", __LINE__, 1005));
    start = chart[0];
    end = chart[n - 1];
    return 1000;
}

// ===========================================================================
// Charted curve
// ===========================================================================

QxSpxChartedCurve::QxSpxChartedCurve() : base(nullptr), chart() {}
QxSpxChartedCurve::~QxSpxChartedCurve() {}

#define QX_NEED_BASE()                                                                            \
    do {                                                                                          \
        if (!base.get())                                                                          \
            return QX_FAIL(1001);                                                                 \
    } while (0)

// The copy is made before the old base is replaced, so a failed copy leaves the object as it was,
// and c may even be the base held now.
long QxSpxChartedCurve::SetBaseCurve(QxSpxCurve const* c, QxStdVector<point> const& given)
{
    if (!c)
        return QX_FAIL(1001);
    QxSpxCurve* copy = nullptr;
    QX_CHECK(c->MakeCopy(copy));
    base.reset(copy);
    QX_CHECK(my_CopyChart(given, false, chart));
    QX_CHECK(qx_assert2(chart.size() > 0, "QxSpxCurve", __LINE__, 1005));
    return 1000;
}

// Reverses the curve only. The given points are stored in the order they arrive, so the caller
// must already have put them in the reversed direction.
long QxSpxChartedCurve::SetReversedBaseCurve(QxSpxCurve const* c, QxStdVector<point> const& given)
{
    if (!c)
        return QX_FAIL(1001);
    QxSpxCurve* copy = nullptr;
    QX_CHECK(c->MakeReversedCopy(copy));
    base.reset(copy);
    QX_CHECK(my_CopyChart(given, false, chart));
    QX_CHECK(qx_assert2(chart.size() > 0, "QxSpxCurve", __LINE__, 1005));
    return 1000;
}

// The box is that of the base curve; chart points do not widen it.
long QxSpxChartedCurve::GetMinMaxBox(minmaxbox& box) const
{
    QX_NEED_BASE();
    QX_CHECK(base->GetMinMaxBox(box));
    return 1000;
}

long QxSpxChartedCurve::Transform(rmatrix const* matrix)
{
    QX_NEED_BASE();
    QX_CHECK(base->Transform(matrix));
    QX_CHECK(my_TransformChart(chart, matrix));
    return 1000;
}

long QxSpxChartedCurve::Serialize(QxLowLevelAsciiOutput& output) const
{
    QX_CHECK(QxPutText(output, "QxSpxChartedCurve\n"));
    QX_CHECK(::Serialize(static_cast<QxSpxObject const*>(base.get()), output));
    QX_CHECK(my_WriteChart(chart, output));
    return 1000;
}

long QxSpxChartedCurve::UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace)
{
    QxStdAutoPtr<QxSpxCurve> read(nullptr);
    QX_CHECK(::UnSerialize(reader, workspace, read));
    if (!read.get())
        return QX_FAIL(1001);
    QxStdVector<point> points;
    QX_CHECK(my_ReadChart(reader, points));
    // SetBaseCurve takes its own copy, so the curve just read stays with the local pointer and is
    // freed on return.
    QX_CHECK(SetBaseCurve(read.get(), points));
    return 1000;
}

int QxSpxChartedCurve::GetMinorType() const { return 13; }

long QxSpxChartedCurve::GetTypeString(QxStdString& text) const
{
    QX_NEED_BASE();
    QxStdString inner;
    QX_CHECK(base->GetTypeString(inner));
    text = "charted ";
    text += inner;
    QX_CHECK(QxFOIsOkay(text));
    return 1000;
}

// The flag concerns the base curve alone; the chart must already run in the direction of the new
// curve. On failure copy is left untouched.
static long my_NewCharted(QxSpxCurve const* base, QxStdVector<point> const& chart, bool reversed,
                          QxSpxCurve*& copy)
{
    QxSpxChartedCurve* made = new QxSpxChartedCurve;
    if (!made)
        return QX_FAIL(1002);
    long status = reversed ? made->SetReversedBaseCurve(base, chart) : made->SetBaseCurve(base, chart);
    if (status != 1000) {
        delete made;
        return QX_FAIL(status);
    }
    copy = made;
    return 1000;
}

long QxSpxChartedCurve::MakeCopy(QxSpxCurve*& copy) const
{
    QX_NEED_BASE();
    QX_CHECK(my_NewCharted(base.get(), chart, false, copy));
    return 1000;
}

long QxSpxChartedCurve::MakeReversedCopy(QxSpxCurve*& copy) const
{
    QX_NEED_BASE();
    QxStdVector<point> reversed;
    // Points and base are reversed in separate steps, and both are needed to keep the chart
    // running along the curve.
    QX_CHECK(my_CopyChart(chart, true, reversed));
    QX_CHECK(my_NewCharted(base.get(), reversed, true, copy));
    return 1000;
}

long QxSpxChartedCurve::GetParameterRange(double& start, double& end) const
{
    QX_NEED_BASE();
    QX_CHECK(base->GetParameterRange(start, end));
    return 1000;
}

// Without a base this answers false, while the methods that return a status report 1001.
bool QxSpxChartedCurve::CanEvaluate() const { return base.get() && base->CanEvaluate(); }

long QxSpxChartedCurve::Evaluate(double t, point& result) const
{
    QX_NEED_BASE();
    QX_CHECK(base->Evaluate(t, result));
    return 1000;
}

bool QxSpxChartedCurve::NurbsParameterizationCorrect() const
{
    return base.get() && base->NurbsParameterizationCorrect();
}

bool QxSpxChartedCurve::CanCorrectForNurbsParameterization() const
{
    return base.get() && base->CanCorrectForNurbsParameterization();
}

long QxSpxChartedCurve::CorrectForNurbsParameterization(double t, double& s) const
{
    QX_NEED_BASE();
    QX_CHECK(base->CorrectForNurbsParameterization(t, s));
    return 1000;
}

// The base curve does the conversion with the caller's mode and tolerance, and the chart plays no
// part, unlike in the intersection curve.
long QxSpxChartedCurve::MakeSingleNurbs(stacks* w, QxSpxCurveNurbsMode mode, double tolerance,
                                        curve*& result) const
{
    QX_NEED_BASE();
    QX_CHECK(base->MakeSingleNurbs(w, mode, tolerance, result));
    return 1000;
}

long QxSpxChartedCurve::MakeSingleNurbs(stacks* w, QxSpxCurveNurbsMode mode, double start, double end,
                                        double tolerance, curve*& result) const
{
    QX_NEED_BASE();
    QX_CHECK(base->MakeSingleNurbs(w, mode, start, end, tolerance, result));
    return 1000;
}

// The ends come from the base curve, not from the first and last chart points.
long QxSpxChartedCurve::GetEndPoints(point& start, point& end) const
{
    QX_NEED_BASE();
    QX_CHECK(base->GetEndPoints(start, end));
    return 1000;
}
