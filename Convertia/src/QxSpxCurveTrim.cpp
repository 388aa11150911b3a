/*
 * Cuts curves between two ends given as parameters or as model-space points. CreateTrimmedCopy
 * cuts the NURBS at once when both ends are parameters that the NURBS can follow; otherwise it
 * turns parameters into points, copies the source if they match its ends, and wraps it in a
 * QxSpx3DTrimmedCurve if they don't. That type stores its own base curve and the two points, and
 * leaves the cut to MakeSingleNurbs, which projects the points onto the base's NURBS. On closed
 * curves a piece may run over the seam, and it is then joined from two cuts.
 */
#include "QxSpxCurve.h"
#include "QxSpxCurveInternal.h"
#include "QxSpxCollection.h"
#include "QxSpxSurface.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

// Trimming of curves between model-space points and the readers' trimming
// entry. Reports go out under the curve family's name.

namespace {

// Parameter and foot point of p on the NURBS: first within a few tolerances,
// then anywhere on the curve.
long my_GetParameterValue(curve* record, point const& p, double tolerance, double& t, point& foot)
{
    gcpsettings settings;
    U_inigcp(&settings);
    QxSpxStack local;
    int found = 0;
    // The near search counts only with exactly one hit. With a tolerance of 0.01 it looks within
    // 0.05 and then requires the foot to be closer than 0.1.
    if (N_gprgcp(record, p, 5.0 * tolerance, tolerance, 1e-5, &settings, &t, &foot, &found, local()) == 0 &&
        found == 1) {
        QxAdjustIfNearKnot(record, t);
        if (Distance(foot, p) >= 10.0 * tolerance)
            return QX_FAIL(1005);
        return 1000;
    }
    found = 0;
    // This search has no distance limit, so success does not mean that p lies on the curve. The
    // caller has to judge the distance from p to foot, which the knot adjustment of t leaves
    // unchanged.
    if (N_gprgcp(record, p, -1.0, tolerance, 1e-5, &settings, &t, &foot, &found, local()) == 0 && found != 0) {
        QxAdjustIfNearKnot(record, t);
        return 1000;
    }
    return QX_FAIL(1001);
}

// Replaces the closed NURBS by its piece from a over the seam to b.
long my_TrimAroundClosedCurve(curve*& record, stacks* workspace, double tolerance, double a, double b)
{
    // On a range of 0 to 10 with a = 8 and b = 3, the pieces are 8 to 10 and 0 to 3, joined in
    // that order. The pieces stay on the local stack and the joined curve goes on workspace, since
    // it outlives this call. The caller's record is replaced only after the join succeeds.
    double u0 = 0.0, u1 = 0.0;
    U_curpar(record, &u0, &u1);
    QxSpxStack local;
    curve** pieces = S_getcua(2, local());
    if (!pieces)
        return QX_FAIL(1002);
    QX_CHECK(MakeRawCurve(local(), pieces[0]));
    QX_CHECK(MakeRawCurve(local(), pieces[1]));
    QX_SPX(N_toocsg(record, a, u1, pieces[0], local(), local()));
    QX_SPX(N_toocsg(record, u0, b, pieces[1], local(), local()));
    curve* joined = nullptr;
    QX_CHECK(MakeRawCurve(workspace, joined));
    QX_SPX(N_igs102(1, pieces, 6, tolerance, joined, local(), workspace));
    record = joined;
    return 1000;
}

} // namespace

// Whether samples of a curve end where they start, against the size of
// their box.
static bool my_SamplesClose(QxStdVector<point> const& samples)
{
    if (samples.size() < 3)
        return false;
    minmaxbox extent;
    SetBoxToPoint(samples[0], extent);
    for (std::uint32_t i = 1; i < samples.size(); ++i)
        AddPointToBox(samples[i], extent);
    double const dx = extent.xmax - extent.xmin, dy = extent.ymax - extent.ymin, dz = extent.zmax - extent.zmin;
    double const size = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The gap is measured relative to the box diagonal: a curve of size 100 counts as closed up to
    // a gap of 0.0001. A size of zero means that all samples coincide, which is not treated as
    // closed.
    return size > 0.0 && Distance(samples[0], samples[samples.size() - 1]) <= 1e-6 * size;
}

// Returns the index of the segment's first point, so n points give at most n - 2. On a tie the
// earlier segment wins, and fewer than two points give index 0 with success.
long FindClosestSegment(QxStdVector<point> const& points, point const& p, unsigned int& index)
{
    index = 0;
    double best = 1.7976931348623157e308;
    std::uint32_t const count = points.size();
    for (std::uint32_t i = 0; i + 1 < count; ++i) {
        double d = 0.0;
        QX_SPX(G_dispab(p, points[i], points[i + 1], &d));
        if (d < best) {
            best = d;
            index = i;
        }
    }
    return 1000;
}

// ===========================================================================
// 3D trimmed curve
// ===========================================================================

QxSpx3DTrimmedCurve::QxSpx3DTrimmedCurve() : base(nullptr), startPoint(), endPoint() {}
QxSpx3DTrimmedCurve::~QxSpx3DTrimmedCurve() {}

#define QX_NEED_BASE()                                                                            \
    do {                                                                                          \
        if (!base.get())                                                                          \
            return QX_FAIL(1001);                                                                 \
    } while (0)

// The copy is made before the old base is let go, so a failure leaves the object as it was. The
// points are stored without checking that they lie on the curve; that comes out in
// MakeSingleNurbs.
long QxSpx3DTrimmedCurve::SetBaseCurve(QxSpxCurve const* curve, point start, point end)
{
    if (!curve)
        return QX_FAIL(1001);
    QxSpxCurve* copy = nullptr;
    QX_CHECK(curve->MakeCopy(copy));
    base.reset(copy);
    startPoint = start;
    endPoint = end;
    return 1000;
}

// The points must already be in the order of the reversed curve, as they are not swapped here.
long QxSpx3DTrimmedCurve::SetReversedBaseCurve(QxSpxCurve const* curve, point start, point end)
{
    if (!curve)
        return QX_FAIL(1001);
    QxSpxCurve* copy = nullptr;
    QX_CHECK(curve->MakeReversedCopy(copy));
    base.reset(copy);
    startPoint = start;
    endPoint = end;
    return 1000;
}

long QxSpx3DTrimmedCurve::GetApproximateMinMaxBox(QxSpxCurve const* curve, point const& a, point const& b,
                                                  minmaxbox& box)
{
    if (!curve)
        return QX_FAIL(1001);
    // A trim of a trim is unwrapped down to the innermost base, keeping the outermost points,
    // since those alone bound the piece. Minor type 11 is this class's own, which the cast depends
    // on.
    if (curve->GetMinorType() == 11) {
        QxSpxCurve const* inner = static_cast<QxSpx3DTrimmedCurve const*>(curve)->GetBaseCurve();
        if (!inner)
            return QX_FAIL(1001);
        QX_CHECK(GetApproximateMinMaxBox(inner, a, b, box));
        return 1000;
    }
    QxStdVector<point> samples;
    QX_CHECK(GetSampledPoints(curve, 23, samples));
    unsigned int i0 = 0, i1 = 0;
    // Points that coincide stand for a full turn, so all samples are taken in. Otherwise each
    // point is located on the sampled polyline.
    if (Distance(a, b) > 1e-5) {
        QX_CHECK(FindClosestSegment(samples, a, i0));
        QX_CHECK(FindClosestSegment(samples, b, i1));
    } else {
        i1 = samples.size() - 1;
    }
    SetBoxToPoint(a, box);
    if (i1 < i0 && my_SamplesClose(samples)) {
        // On a closed curve a piece whose end comes before its start runs on
        // over the curve's start, as its conversion does; the samples
        // between the two would be the box of the rest of the curve.
        for (unsigned int i = i0 + 1; i < samples.size(); ++i)
            AddPointToBox(samples[i], box);
        for (unsigned int i = 0; i <= i1; ++i)
            AddPointToBox(samples[i], box);
        AddPointToBox(b, box);
        return 1000;
    }
    // On an open curve the points may come against the curve's direction, and the box doesn't
    // depend on the order.
    if (i1 < i0)
        std::swap(i0, i1);
    // With a on segment 3 and b on segment 7, samples 4 to 7 lie between them. The points
    // themselves are added separately, which covers the partial segments at both ends.
    for (unsigned int i = i0 + 1; i <= i1 && i < samples.size(); ++i)
        AddPointToBox(samples[i], box);
    AddPointToBox(b, box);
    return 1000;
}

long QxSpx3DTrimmedCurve::GetMinMaxBox(minmaxbox& box) const
{
    QX_NEED_BASE();
    if (base->CanEvaluate()) {
        QX_CHECK(GetApproximateMinMaxBox(base.get(), startPoint, endPoint, box));
        ExpandBoxRelative(box, 1.0);
        return 1000;
    }
    // The base's full box is the fallback. The trim points are added because they may lie slightly
    // off the base.
    QX_CHECK(base->GetMinMaxBox(box));
    AddPointToBox(startPoint, box);
    AddPointToBox(endPoint, box);
    return 1000;
}

// The points have to move along with the base, or their later projection onto it would miss. They
// are changed only after the base has been transformed.
long QxSpx3DTrimmedCurve::Transform(rmatrix const* matrix)
{
    QX_NEED_BASE();
    QX_CHECK(base->Transform(matrix));
    point s, e;
    A_trapoi(startPoint, matrix, &s);
    A_trapoi(endPoint, matrix, &e);
    startPoint = s;
    endPoint = e;
    return 1000;
}

long QxSpx3DTrimmedCurve::Serialize(QxLowLevelAsciiOutput& output) const
{
    QX_CHECK(QxPutText(output, "QxSpx3DTrimmedCurve\n"));
    QX_CHECK(::Serialize(static_cast<QxSpxObject const*>(base.get()), output));
    QX_CHECK(::Serialize(startPoint, output));
    QX_CHECK(::Serialize(endPoint, output));
    return 1000;
}

long QxSpx3DTrimmedCurve::UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace)
{
    QxStdAutoPtr<QxSpxCurve> read(nullptr);
    QX_CHECK(::UnSerialize(reader, workspace, read));
    // A trim of no curve cannot be evaluated or converted.
    if (!read.get())
        return QX_FAIL(1001);
    point s, e;
    QX_CHECK(::UnSerialize(reader, s));
    QX_CHECK(::UnSerialize(reader, e));
    // SetBaseCurve stores a copy, and the curve just read goes away with its holder.
    QX_CHECK(SetBaseCurve(read.get(), s, e));
    return 1000;
}

int QxSpx3DTrimmedCurve::GetMinorType() const { return 11; }

long QxSpx3DTrimmedCurve::GetTypeString(QxStdString& text) const
{
    QX_NEED_BASE();
    QxStdString inner;
    QX_CHECK(base->GetTypeString(inner));
    text = "3D trimmed ";
    text += inner;
    QX_CHECK(QxFOIsOkay(text));
    return 1000;
}

long QxSpx3DTrimmedCurve::MakeCopy(QxSpxCurve*& copy) const
{
    QX_NEED_BASE();
    QxSpx3DTrimmedCurve* made = new QxSpx3DTrimmedCurve;
    if (!made)
        return QX_FAIL(1002);
    long status = made->SetBaseCurve(base.get(), startPoint, endPoint);
    if (status != 1000) {
        delete made;
        return QX_FAIL(status);
    }
    copy = made;
    return 1000;
}

long QxSpx3DTrimmedCurve::MakeReversedCopy(QxSpxCurve*& copy) const
{
    QX_NEED_BASE();
    QxSpx3DTrimmedCurve* made = new QxSpx3DTrimmedCurve;
    if (!made)
        return QX_FAIL(1002);
    // The reversed curve begins where this one ends, hence the swapped points.
    long status = made->SetReversedBaseCurve(base.get(), endPoint, startPoint);
    if (status != 1000) {
        delete made;
        return QX_FAIL(status);
    }
    copy = made;
    return 1000;
}

// The trim is known only as points, so there is no parameter range to give without projecting
// them.
long QxSpx3DTrimmedCurve::GetParameterRange(double&, double&) const { return QX_FAIL(1001); }

bool QxSpx3DTrimmedCurve::CanEvaluate() const { return base.get() && base->CanEvaluate(); }

// Here t is the base's parameter and is not limited to the stretch between the trim points.
long QxSpx3DTrimmedCurve::Evaluate(double t, point& result) const
{
    QX_NEED_BASE();
    QX_CHECK(base->Evaluate(t, result));
    return 1000;
}

bool QxSpx3DTrimmedCurve::NurbsParameterizationCorrect() const
{
    return base.get() && base->NurbsParameterizationCorrect();
}

bool QxSpx3DTrimmedCurve::CanCorrectForNurbsParameterization() const
{
    return base.get() && base->CanCorrectForNurbsParameterization();
}

long QxSpx3DTrimmedCurve::CorrectForNurbsParameterization(double t, double& s) const
{
    QX_NEED_BASE();
    QX_CHECK(base->CorrectForNurbsParameterization(t, s));
    return 1000;
}

long QxSpx3DTrimmedCurve::MakeSingleNurbs(stacks* w, QxSpxCurveNurbsMode mode, double tolerance,
                                          curve*& result) const
{
    QX_NEED_BASE();
    point bs, be;
    QX_CHECK(base->GetEndPoints(bs, be));
    double const d1 = Distance(bs, startPoint);
    double const d2 = Distance(be, endPoint);
    // Both trim points already sit at the base's ends, so nothing needs cutting and the requested
    // mode can be passed on.
    if (d1 < tolerance && d2 < tolerance) {
        QX_CHECK(base->MakeSingleNurbs(w, mode, tolerance, result));
        return 1000;
    }
    curve* record = nullptr;
    // From here on the exact NURBS is used whatever the mode, as the points are projected onto
    // this record and the cut is made in its parameters.
    QX_CHECK(base->MakeSingleNurbs(w, QxSpxCurveNurbsExact, tolerance, record));
    double ts = 0.0, te = 0.0;
    point fs, fe;
    QX_CHECK(my_GetParameterValue(record, startPoint, tolerance, ts, fs));
    QX_CHECK(my_GetParameterValue(record, endPoint, tolerance, te, fe));
    double const ds = Distance(fs, startPoint);
    double const de = Distance(fe, endPoint);
    // A trim point whose projection is no nearer than the base curve's own
    // end lies off the curve: the untrimmed curve would be a wrong answer.
    if ((d1 > tolerance && ds >= d1) || (d2 > tolerance && de >= d2))
        return QX_FAIL(1001);
    double u0 = 0.0, u1 = 0.0;
    U_curpar(record, &u0, &u1);
    bool const closed = U_iscurc(record) != 0;
    // Equal parameters mean a full turn on a closed curve and nothing at all on an open one. If
    // the turn starts at the curve's own start, the record already is the answer; otherwise the
    // seam is moved to ts.
    if (std::fabs(ts - te) < 1e-10) {
        if (!closed)
            return QX_FAIL(1001);
        if (std::fabs(ts - u0) >= 1e-6)
            QX_CHECK(my_TrimAroundClosedCurve(record, w, tolerance, ts, te));
        result = record;
        return 1000;
    }
    bool reverse = false;
    // An open curve is cut in ascending order and reversed afterwards, so it still runs from
    // startPoint to endPoint. On a closed one the projection may have picked the wrong side of the
    // seam: over 0 to 10, ts = 8 and te = 0 becomes 8 to 10, and ts = 10 and te = 3 becomes 0 to
    // 3. Otherwise the piece really crosses the seam.
    if (ts > te) {
        if (!closed) {
            std::swap(ts, te);
            reverse = true;
        } else if (5.0 * tolerance > d2) {
            te = u1;
        } else if (5.0 * tolerance > d1) {
            ts = u0;
        } else {
            QX_CHECK(my_TrimAroundClosedCurve(record, w, tolerance, ts, te));
            result = record;
            return 1000;
        }
    }
    QX_SPX(N_toocsg(record, ts, te, record, w, w));
    if (reverse)
        QX_SPX(N_currev(record, record, w));
    result = record;
    return 1000;
}

long QxSpx3DTrimmedCurve::MakeSingleNurbs(stacks* w, QxSpxCurveNurbsMode mode, double start, double end,
                                          double tolerance, curve*& result) const
{
    QX_NEED_BASE();
    QX_CHECK(base->MakeSingleNurbs(w, mode, start, end, tolerance, result));
    return 1000;
}

// These are the stored points, not their projections, so they can differ slightly from the ends of
// the converted curve.
long QxSpx3DTrimmedCurve::GetEndPoints(point& start, point& end) const
{
    start = startPoint;
    end = endPoint;
    return 1000;
}

// ===========================================================================
// The readers' trimming entry
// ===========================================================================

namespace {

// Both ends as parameters on a curve whose NURBS follows (or can be mapped
// to) its own parameter: the NURBS itself is cut.
long my_TrimByParameters(QxSpxCurve const* source, double start, double end, bool sameSense, double tolerance,
                         stacks* w, QxSpxCurve*& result)
{
    // The limits must be in the NURBS's own parameter before they are compared with its range or
    // used to cut. The caller has checked that the mapping is available.
    if (!source->NurbsParameterizationCorrect()) {
        double s = 0.0, e = 0.0;
        QX_CHECK(source->CorrectForNurbsParameterization(start, s));
        QX_CHECK(source->CorrectForNurbsParameterization(end, e));
        start = s;
        end = e;
    }
    curve* record = nullptr;
    QX_CHECK(source->MakeSingleNurbs(w, QxSpxCurveNurbsExact, tolerance, record));
    double u0 = 0.0, u1 = 0.0;
    U_curpar(record, &u0, &u1);
    if (start > end) {
        // A window running backwards only makes sense across the seam of a
        // closed curve; the NURBS cut would otherwise get a reversed window.
        if (U_iscurc(record) == 0)
            return QX_FAIL(1001);
        QX_CHECK(my_TrimAroundClosedCurve(record, w, tolerance, start, end));
    } else if (std::fabs(u0 - start) > 1e-8 || std::fabs(u1 - end) > 1e-8) {
        QX_SPX(N_toocsg(record, start, end, record, w, w));
    }
    // Reversal comes after the cut because start and end are measured along the source's own
    // direction.
    if (!sameSense)
        QX_SPX(N_currev(record, record, w));
    QxSpxCURVE* made = new QxSpxCURVE(record, w);
    if (!made)
        return QX_FAIL(1002);
    result = made;
    return 1000;
}

} // namespace

long CreateTrimmedCopy(QxSpxCurve const* source, bool startIsPoint, point const& startPoint, double startParameter,
                       bool endIsPoint, point const& endPoint, double endParameter, bool sameSense,
                       double tolerance, stacks* w, QxSpxCurve*& result)
{
    if (!source)
        return QX_FAIL(1001);
    // Cutting by parameters avoids the projection, so it is tried whenever both ends allow it. One
    // end given as a point is enough to send both through points.
    if (!startIsPoint && !endIsPoint &&
        (source->NurbsParameterizationCorrect() || source->CanCorrectForNurbsParameterization())) {
        QX_CHECK(my_TrimByParameters(source, startParameter, endParameter, sameSense, tolerance, w, result));
        return 1000;
    }
    point s = startPoint, e = endPoint;
    if (!startIsPoint || !endIsPoint) {
        if (!source->CanEvaluate())
            return QX_FAIL(1001);
        if (!startIsPoint)
            QX_CHECK(source->Evaluate(startParameter, s));
        if (!endIsPoint)
            QX_CHECK(source->Evaluate(endParameter, e));
    }
    bool whole = false;
    QxSpxSurface const* carrier = source->GetMinorType() == 10
                                      ? static_cast<QxSpxCurveOnSurface const*>(source)->GetSurface()
                                      : nullptr;
    // QxSpxCurveOnSurface::GetEndPoints fails and reports an error if its surface cannot be
    // evaluated, so such a curve is not asked. For other curves a failure here only means that
    // whole stays false.
    if (source->GetMinorType() != 10 || (carrier && carrier->CanEvaluate())) {
        point bs, be;
        if (source->GetEndPoints(bs, be) == 1000) {
            // The points s and e are in the order of the result, so for the opposite sense the
            // source's ends are swapped before comparing.
            if (!sameSense)
                std::swap(bs, be);
            whole = Distance(bs, s) < tolerance && Distance(be, e) < tolerance;
        }
    }
    if (whole) {
        if (sameSense)
            QX_CHECK(source->MakeCopy(result));
        else
            QX_CHECK(source->MakeReversedCopy(result));
        return 1000;
    }
    QxSpx3DTrimmedCurve* made = new QxSpx3DTrimmedCurve;
    if (!made)
        return QX_FAIL(1002);
    // Both setters take s and e in the direction of the resulting curve, so neither case swaps
    // them. A point off the source is noticed only when the trimmed curve is converted.
    long status = sameSense ? made->SetBaseCurve(source, s, e) : made->SetReversedBaseCurve(source, s, e);
    if (status != 1000) {
        delete made;
        return QX_FAIL(status);
    }
    result = made;
    return 1000;
}
