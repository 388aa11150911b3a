// Lists of trim curves: degenerate curves, loops of straight pieces smoothed
// into a few fitted curves, curves split at tangent breaks, and the lengths
// of the two parts a crossing cuts a loop into.

#include "QxKalyxTrimInternal.h"

#include "GkAttribute.h"
#include "GkBSplineCurve.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "QxSpxObject.h"

#include <cmath>

// Put on a local list of new curves while it is being filled. Its users later swap that list with
// the caller's, after which the guarded list holds the replaced curves.
typedef QxShieldContainerOfPointers<QxStdVector<GkBSplineCurve*>, GkBSplineCurve* const*> CurveShield;

namespace {

point my_Point(GkVector3d const& p)
{
    point q = {p.x, p.y, p.z};
    return q;
}

// The record made to the loop's dimension, then wrapped as a new kernel curve.
long my_Wrap(GkContext const& context, unsigned int dimension, curve* record, GkBSplineCurve*& out)
{
    // out is null until the kernel has made the curve, so a failure leaves nothing to delete. The
    // record itself is converted in place when its dimension differs from the one asked for.
    out = nullptr;
    if (dimension == 2 && U_iscur3(record))
        U_cur3t2(record);
    else if (dimension == 3 && !U_iscur3(record))
        U_cur2t3(record);
    QXTRIM_CHECK(GkBSplineCurve::CreateFromSpxResult(context, dimension, record, out));
    if (!out)
        QXTRIM_FAIL(1002);
    return 1000;
}

// Takes the curve over in either case: the list holds it on success, and it is deleted when the
// list has failed. Callers must not delete it after an error.
long my_Append(QxStdVector<GkBSplineCurve*>& curves, GkBSplineCurve* curve)
{
    curves.push_back(curve);
    long status = QxFOIsOkay(curves);
    if (status != 1000)
        delete curve;
    return status;
}

// The tangent-continuous pieces of a curve as new curves, or none when it is one piece.
long my_Pieces(GkContext const& context, unsigned int dimension, GkBSplineCurve const* source,
               QxStdVector<GkBSplineCurve*>& pieces)
{
    QxSpxStack workspace;
    curve* record = nullptr;
    QXTRIM_CHECK(MakeRawCurve(workspace(), record));
    if (U_curcop(source->GetQdNurbPointer(), record, workspace()))
        QXTRIM_CHECK(ConvertSpxErrorToGkStatus());
    double** ranges = nullptr;
    int last = 0;
    if (N_curg1s(record, 1.0, &ranges, &last, workspace()))
        QXTRIM_CHECK(ConvertSpxErrorToGkStatus());
    // last is the highest index and not a count: 0 means one piece, for which nothing is added,
    // and 2 means three pieces. Callers recognise an unbroken curve by the list not having grown.
    if (last == 0)
        return 1000;
    for (int k = 0; k <= last; ++k) {
        curve* piece = nullptr;
        QXTRIM_CHECK(MakeRawCurve(workspace(), piece));
        if (N_toocsg(record, ranges[k][0], ranges[k][1], piece, workspace(), workspace()))
            QXTRIM_CHECK(ConvertSpxErrorToGkStatus());
        GkBSplineCurve* made = nullptr;
        QXTRIM_CHECK(my_Wrap(context, dimension, piece, made));
        QXTRIM_CHECK(my_Append(pieces, made));
    }
    return 1000;
}

} // namespace

bool IsDegenerate(GkCurve const* curve, GkExtent1d const& interval, double tolerance)
{
    if (curve->IsDegenerate(1e-12))
        return true;
    // Chords fall short of the curve, so a coarse length over the tolerance settles it. A short
    // one may come from a curve that turns back between the samples, so it is measured again more
    // finely: with tolerance 0.01, lengths of 0.004 and then 0.03 mean not degenerate.
    if (curve->ApproximateLength(interval, 5) > tolerance)
        return false;
    return !(curve->ApproximateLength(interval, 13) > tolerance);
}

bool IsDegenerate(GkCurve const* curve, double tolerance)
{
    return IsDegenerate(curve, curve->GetNaturalInterval(), tolerance);
}

double FindAngle(GkVector3d const& a, GkVector3d const& b, GkVector3d const& c)
{
    double cosine = 0.0;
    // 100 lies outside the 0 to pi that acos gives, so it marks an angle that could not be found.
    // MakeSmoothCurvesFromLinearPath takes it for a corner.
    if (G_veccos(my_Point(a - b), my_Point(c - b), &cosine) == 1)
        return 100.0;
    // Rounding can carry the cosine just past 1 or -1, where acos would return NaN.
    if (cosine > 1.0)
        cosine = 1.0;
    if (cosine < -1.0)
        cosine = -1.0;
    return std::acos(cosine);
}

long DetectLine(GkBSplineCurve const* curve, double tolerance, bool& isLine)
{
    isLine = false;
    GkContext const& context = *curve->GetContext();
    GkExtent1d const interval = curve->GetNaturalInterval();
    GkVector3d start, end;
    QXTRIM_CHECK(curve->EvaluatePoint(interval.GetMin(), start));
    QXTRIM_CHECK(curve->EvaluatePoint(interval.GetMax(), end));
    GkTA<GkVector3d> polygon(context);
    QXTRIM_CHECK(curve->GetPolygon(interval, polygon));
    // One polygon point too far from the line, or one whose distance cannot be found, settles the
    // answer. That is a valid result and not an error, hence 1000 with isLine still false.
    for (unsigned long i = 0; i < polygon.GetSize(); ++i) {
        double d = 0.0;
        if (G_disqab(my_Point(polygon[i]), my_Point(start), my_Point(end), &d) != 0 || d < 0.0 || d > tolerance)
            return 1000;
    }
    isLine = true;
    return 1000;
}

long DetectPiecewiseLinearLoop(QxStdVector<GkBSplineCurve*>& curves, double tolerance, bool& isPiecewiseLinear)
{
    isPiecewiseLinear = false;
    QXTRIM_CHECK(QxFOIsOkay(curves));
    // Curves of degree 1 are made of straight pieces already and need no test, even when they bend
    // at their knots. An empty list counts as piecewise linear.
    for (std::uint32_t i = 0; i < curves.size(); ++i) {
        if (curves[i]->GetDegree() == 1)
            continue;
        bool line = false;
        QXTRIM_CHECK(DetectLine(curves[i], tolerance, line));
        if (!line)
            return 1000;
    }
    isPiecewiseLinear = true;
    return 1000;
}

long AddPointIfNotAlreadyThere(QxStdVector<GkVector3d>& points, GkVector3d const& point, double tolerance)
{
    QXTRIM_CHECK(QxFOIsOkay(points));
    // The new point is compared with the last one and no other, so the joint between two curves is
    // stored once while a closed loop keeps its first point again at the end. A closed square
    // gives five points.
    if (points.size() != 0 && !((point - points.back()).Length() > tolerance))
        return 1000;
    points.push_back(point);
    QXTRIM_CHECK(QxFOIsOkay(points));
    return 1000;
}

long GetSignificantPoints(QxStdVector<GkBSplineCurve*>& curves, double tolerance, QxStdVector<GkVector3d>& points)
{
    QXTRIM_CHECK(QxFOIsOkay(curves));
    for (std::uint32_t i = 0; i < curves.size(); ++i) {
        GkBSplineCurve const* curve = curves[i];
        GkExtent1d const interval = curve->GetNaturalInterval();
        // A degree 1 curve may have corners inside, so its whole polygon is taken. The other
        // curves are expected to have passed DetectLine, and their two ends are enough.
        if (curve->GetDegree() == 1) {
            GkTA<GkVector3d> polygon(*curve->GetContext());
            QXTRIM_CHECK(curve->GetPolygon(interval, polygon));
            for (unsigned long k = 0; k < polygon.GetSize(); ++k)
                QXTRIM_CHECK(AddPointIfNotAlreadyThere(points, polygon[k], tolerance));
            continue;
        }
        GkVector3d start, end;
        QXTRIM_CHECK(curve->EvaluatePoint(interval.GetMin(), start));
        QXTRIM_CHECK(curve->EvaluatePoint(interval.GetMax(), end));
        QXTRIM_CHECK(AddPointIfNotAlreadyThere(points, start, tolerance));
        QXTRIM_CHECK(AddPointIfNotAlreadyThere(points, end, tolerance));
    }
    return 1000;
}

double GetLinearPathLength(QxStdVector<GkVector3d> const& points)
{
    double length = 0.0;
    if (QxFOIsOkay(points) != 1000)
        return length;
    for (std::uint32_t i = 1; i < points.size(); ++i)
        length += (points[i] - points[i - 1]).Length();
    return length;
}

long PushAnotherSmoothCurve(GkContext const& context, unsigned int dimension, QxStdVector<GkVector3d> const& points,
                            unsigned int first, unsigned int last, double tolerance,
                            QxStdVector<GkBSplineCurve*>& curves)
{
    // An empty run is normal: two long segments in a row, or a corner right after one, leave
    // nothing between them.
    if (first == last)
        return 1000;
    if (last == first + 1) {
        if (tolerance > (points[first] - points[last]).Length())
            return 1000;
        GkBSplineCurve* line = nullptr;
        QXTRIM_CHECK(GkBSplineCurve::CreateLineSegment(context, dimension, points[first], points[last], line, 0));
        if (!line)
            QXTRIM_FAIL(1002);
        QXTRIM_CHECK(my_Append(curves, line));
        return 1000;
    }
    QxSpxStack workspace;
    // n is the highest index of the run, not its number of points: first 3 and last 7 give n = 4
    // and the five points 3 to 7.
    int const n = int(last - first);
    point* run = S_getp1d(n, workspace());
    if (!run)
        QXTRIM_FAIL(1002);
    for (int k = 0; k <= n; ++k)
        run[k] = my_Point(points[first + k]);
    curve* record = nullptr;
    QXTRIM_CHECK(MakeRawCurve(workspace(), record));
    short const whole = first == 0 && last + 1 == points.size() ? 1 : 0;
    if (N_fitcae(run, n, whole, 2, 2, tolerance, 1, record, workspace()))
        QXTRIM_CHECK(ConvertSpxErrorToGkStatus());
    GkBSplineCurve* made = nullptr;
    QXTRIM_CHECK(my_Wrap(context, dimension, record, made));
    QXTRIM_CHECK(my_Append(curves, made));
    return 1000;
}

long MakeSmoothCurvesFromLinearPath(GkContext const& context, unsigned int dimension,
                                    QxStdVector<GkVector3d> const& points, double tolerance,
                                    QxStdVector<GkBSplineCurve*>& curves)
{
    QXTRIM_CHECK(QxFOIsOkay(points));
    std::uint32_t const n = points.size();
    // Without this, n - 1 in the last call would wrap around for an empty path.
    if (n == 0)
        return 1000;
    double const L = GetLinearPathLength(points);
    double const pi = 3.14159265358979323846;
    double const corner = 0.15707963267948966; // 9 degrees
    unsigned int first = 0;
    for (unsigned int i = 1; i < n; ++i) {
        double const seg = (points[i] - points[i - 1]).Length();
        // A segment longer than 8 percent of the path is kept as a straight line of its own: on a
        // path of 100, one of 10 ends the run before it and starts a new run after it. Corners at
        // its two ends are breaks already and need no angle test.
        if (seg > 0.08 * L) {
            QXTRIM_CHECK(PushAnotherSmoothCurve(context, dimension, points, first, i - 1, tolerance, curves));
            QXTRIM_CHECK(PushAnotherSmoothCurve(context, dimension, points, i - 1, i, tolerance, curves));
            first = i;
        } else if (i + 1 < n) {
            // Straight on is pi, so a run breaks where the path turns by more than 9 degrees. A
            // turn of 5 degrees measures 175 and is smoothed over, while a right angle measures 90
            // and ends the run. Both runs share the corner point, so they still meet.
            double const a = std::fabs(FindAngle(points[i - 1], points[i], points[i + 1]));
            if (a < pi - corner || a > pi + corner) {
                QXTRIM_CHECK(PushAnotherSmoothCurve(context, dimension, points, first, i, tolerance, curves));
                first = i;
            }
        }
    }
    QXTRIM_CHECK(PushAnotherSmoothCurve(context, dimension, points, first, n - 1, tolerance, curves));
    return 1000;
}

long DetectAndSmoothPiecewiseLinearLoop(GkContext const& context, unsigned int dimension,
                                        QxAbstractMessageLogger& logger, QxStdVector<GkBSplineCurve*>& curves,
                                        double tolerance)
{
    bool linear = false;
    QXTRIM_CHECK(DetectPiecewiseLinearLoop(curves, tolerance, linear));
    if (!linear)
        return 1000;
    QxStdVector<GkVector3d> points;
    QXTRIM_CHECK(GetSignificantPoints(curves, tolerance, points));
    // A closed loop counts its first point twice, so an octagon has nine points and keeps its
    // corners.
    if (points.size() <= 9)
        return 1000;
    QxStdVector<GkBSplineCurve*> smooth;
    CurveShield guard(smooth);
    long const status = MakeSmoothCurvesFromLinearPath(context, dimension, points, tolerance, smooth);
    if (QxFOIsOkay(smooth) != 1000)
        return 1000;
    // The smoothing keeps what the first old curve carried.
    GkTA<GkAttribute*> attributes(context);
    if (curves.size() != 0)
        curves[0]->GetAttributes(attributes);
    for (unsigned long a = 0; a < attributes.GetSize(); ++a)
            for (std::uint32_t i = 0; i < smooth.size(); ++i)
                attributes[a]->Copy(curves[0], smooth[i]);
    // A fit that failed leaves the loop as it was.
    if (status != 1000)
        return 1000;
    // The caller's list changes here in one step, after every fit has succeeded. The old curves
    // move into smooth, the guarded list.
    curves.QxSwap(smooth);
    QXTRIM_CHECK(QxFOIsOkay(curves));
    QXTRIM_CHECK(QxFOIsOkay(smooth));
    QXTRIM_CHECK(logger.Send(QX_MESSAGE_DETAIL, "Loop replaced with smooth approximation"));
    return 1000;
}

long FindSubLoopSizes(QxStdVector<GkBSplineCurve*>& curves, unsigned int firstIndex, double firstParameter,
                      unsigned int secondIndex, double secondParameter, double& forwardLength, double& backLength)
{
    QXTRIM_CHECK(QxFOIsOkay(curves));
    // The two crossings are put in loop order first, by curve and then by parameter, so the sums
    // below handle one case. The results are exchanged back at the end.
    bool const exchanged =
        secondIndex < firstIndex || (secondIndex == firstIndex && firstParameter > secondParameter);
    unsigned int i1 = firstIndex, i2 = secondIndex;
    double t1 = firstParameter, t2 = secondParameter;
    if (exchanged) {
        i1 = secondIndex;
        i2 = firstIndex;
        t1 = secondParameter;
        t2 = firstParameter;
    }
    auto length = [](GkBSplineCurve const* c, double a, double b) { return c->ApproximateLength(GkExtent1d(a, b), 7); };
    // Take four curves of length 10 with parameters equal to lengths, cut at 4 on curve 0 and at 3
    // on curve 2. Forward is 6 + 10 + 3 = 19 and back is 10 + 4 + 7 = 21, together the full 40.
    // With the crossings given the other way round, forward is 21.
    double forward = 0.0, back = 0.0;
    for (unsigned int k = 0; k < curves.size(); ++k) {
        GkBSplineCurve const* c = curves[k];
        GkExtent1d const I = c->GetNaturalInterval();
        if (k < i1 || k > i2)
            back += length(c, I.GetMin(), I.GetMax());
        else if (k > i1 && k < i2)
            forward += length(c, I.GetMin(), I.GetMax());
    }
    GkExtent1d const I1 = curves[i1]->GetNaturalInterval(), I2 = curves[i2]->GetNaturalInterval();
    back += length(curves[i1], I1.GetMin(), t1) + length(curves[i2], t2, I2.GetMax());
    if (i1 == i2)
        forward += length(curves[i1], t1, t2);
    else
        forward += length(curves[i1], t1, I1.GetMax()) + length(curves[i2], I2.GetMin(), t2);
    forwardLength = exchanged ? back : forward;
    backLength = exchanged ? forward : back;
    return 1000;
}

long SplitCurve(GkContext const& context, unsigned int dimension, GkBSplineCurve* curve,
                QxStdVector<GkBSplineCurve*>& curves)
{
    // Takes the curve over. It ends up in the list itself when it has no tangent break, and is
    // deleted once its pieces have replaced it or when a step fails.
    GkContinuityType overall = GK_CONTINUITY_NO_KNOT;
    GkTA<GkContinuityType> perKnot(context);
    long status = curve->CalculateContinuities(overall, perKnot);
    QxStdVector<GkBSplineCurve*> pieces;
    if (status == 1000 && (overall == GK_CONTINUITY_GAP || overall == GK_CONTINUITY_POSITION))
        status = my_Pieces(context, dimension, curve, pieces);
    if (status == 1000)
        status = QxFOIsOkay(pieces);
    if (status != 1000) {
        // The curve was given to us: a failing split deletes it with its pieces.
        delete curve;
        for (std::uint32_t i = 0; QxFOIsOkay(pieces) == 1000 && i < pieces.size(); ++i)
            delete pieces[i];
        QXTRIM_FAIL(status);
    }
    if (pieces.size() == 0)
        return my_Append(curves, curve);
    for (std::uint32_t i = 0; i < pieces.size(); ++i) {
        status = my_Append(curves, pieces[i]);
        // my_Append has already deleted piece i, and the pieces before it belong to curves now, so
        // the cleanup starts at i + 1.
        if (status != 1000) {
            for (std::uint32_t k = i + 1; k < pieces.size(); ++k)
                delete pieces[k];
            delete curve;
            QXTRIM_FAIL(status);
        }
    }
    delete curve;
    return 1000;
}

long SplitAtDiscontinuities(GkContext const& context, unsigned int dimension, QxStdVector<GkBSplineCurve*>& curves)
{
    QXTRIM_CHECK(QxFOIsOkay(curves));
    QxStdVector<GkBSplineCurve*> made;
    CurveShield guard(made);
    for (std::uint32_t i = 0; i < curves.size(); ++i) {
        // The size is remembered because my_Pieces adds nothing for an unbroken curve. Such a
        // curve is copied, so that made shares no pointer with curves and the old list can be let
        // go as a whole.
        std::uint32_t const before = made.size();
        QXTRIM_CHECK(my_Pieces(context, dimension, curves[i], made));
        if (made.size() != before)
            continue;
        QxSpxStack workspace;
        curve* record = nullptr;
        QXTRIM_CHECK(MakeRawCurve(workspace(), record));
        if (U_curcop(curves[i]->GetQdNurbPointer(), record, workspace()))
            QXTRIM_CHECK(ConvertSpxErrorToGkStatus());
        GkBSplineCurve* copy = nullptr;
        QXTRIM_CHECK(my_Wrap(context, dimension, record, copy));
        QXTRIM_CHECK(my_Append(made, copy));
    }
    // Until this swap the caller's list is untouched, so a failure on any curve leaves the loop as
    // it was.
    curves.QxSwap(made);
    QXTRIM_CHECK(QxFOIsOkay(curves));
    QXTRIM_CHECK(QxFOIsOkay(made));
    return 1000;
}

// ---- the loop's members over these ----------------------------------------------------

long QxKalyxTrimLoop2d::SplitAtDiscontinuities()
{
    // The leading :: is needed: inside the class the plain name finds this member, which takes no
    // arguments, and not the function above. The dimension is 2 because the loop lies in the UV
    // plane.
    QXTRIM_CHECK(::SplitAtDiscontinuities(m_rContext.GetContext(), 2, m_aCurves));
    return 1000;
}

long QxKalyxTrimLoop2d::DetectAndSmoothPiecewiseLinearLoop()
{
    QXTRIM_CHECK(::DetectAndSmoothPiecewiseLinearLoop(m_rContext.GetContext(), 2, m_rContext.GetLogger(), m_aCurves,
                                                      m_rContext.GetTolerance2d()));
    return 1000;
}

long QxKalyxTrimLoop2d::RemoveIntersectionsFromCurves()
{
    // The loop has to be set up before its intersections can be removed; otherwise the call ends
    // here and the curves stay unchanged.
    long status = qx_assert2(m_bSetUp, "QxKalyxTrim", __LINE__, 1005);
    if (status != 1000)
        return status;
    QXTRIM_CHECK(::RemoveIntersectionsFromCurves(m_rContext, m_aCurves, m_rContext.GetTolerance2d(), false));
    return 1000;
}
