// Straights and circles as the analytic kernel curves they are, and the
// exact data of both.

#include "QxKalyxSpxObject.h"
#include "QxKalyxSpxObjectInternal.h"

#include "QxSpxCurve.h"

#include "GkContext.h"
#include "GkEllipse.h"
#include "GkLine.h"

#include <cmath>
#include <new>

namespace {

// Chooses a conversion by the neutral curve's minor type and appends the resulting kernel curves
// to the caller's list. ConvertCurveRichly picks the ConvertCurve overload, and the composite
// overload calls back into it for each segment, so nested composites come out as one flat list in
// segment order. The converting functions return 1000 on success; a failure stops the walk but
// does not take out curves appended before it.
double const kDegrees = 180.0 / 3.14159265358979323846;

// Curve minor types. They share a switch with QXKALYXSPX_COMPOSITE (7), so the values must stay
// distinct; on surfaces the same numbers mean plane and cylinder.
enum { MY_STRAIGHT = 1, MY_CIRCLE = 2 };

// The arc's own frame: X turned to its start, so that it runs over [0, sweep].
long my_CircleFrame(QxSpxCircle const* circle, GkVector3d& centre, GkVector3d& x, GkVector3d& y, double& radius,
                    double& sweep)
{
    double a0 = 0.0, a1 = 0.0;
    QXKALYXSPX_CHECK(circle->GetParameterRange(a0, a1));
    point c, X, Y;
    circle->GetCenter(c);
    circle->GetXAxis(X);
    circle->GetYAxis(Y);
    centre = QxConvertPoint(c);
    GkVector3d const u = QxConvertVector(X), v = QxConvertVector(Y);
    // Turns both axes by a0, so the point at old angle a0 + t is the point at t in the new frame.
    // For a range from pi/2 to pi, x becomes Y, y becomes -X and the sweep is pi/2.
    x = u * std::cos(a0) + v * std::sin(a0);
    y = v * std::cos(a0) - u * std::sin(a0);
    radius = circle->GetRadius();
    sweep = a1 - a0;
    return 1000;
}

} // namespace

bool QxSpxObjectToKalyx::IsCurveLine(QxSpxCurve const* curve) const
{
    return curve && curve->GetMinorType() == MY_STRAIGHT;
}

bool QxSpxObjectToKalyx::IsCurveCircle(QxSpxCurve const* curve) const
{
    return curve && curve->GetMinorType() == MY_CIRCLE;
}

long QxSpxObjectToKalyx::ConvertLine(QxSpxCurve const* curve, GkVector3d& start, GkVector3d& end)
{
    // A null curve fails this test too, so it ends here with 1001 before it is dereferenced.
    if (!IsCurveLine(curve))
        return QxKalyxSpxReport(1001, __LINE__);
    point a, b;
    QXKALYXSPX_CHECK(curve->GetEndPoints(a, b));
    start = QxConvertPoint(a);
    end = QxConvertPoint(b);
    return 1000;
}

long QxSpxObjectToKalyx::ConvertCircle(QxSpxCurve const* curve, GkVector3d& centre, GkVector3d& startDirection,
                                       GkVector3d& perpendicular, double& radius, double& sweep)
{
    if (!IsCurveCircle(curve))
        return QxKalyxSpxReport(1001, __LINE__);
    return my_CircleFrame(static_cast<QxSpxCircle const*>(curve), centre, startDirection, perpendicular, radius,
                          sweep);
}

long QxSpxObjectToKalyx::ConvertCurve(int dimension, QxSpxStraight const* straight,
                                      QxStdVector<GkBSplineCurve*>& curves)
{
    if (m_pTracker)
        QXKALYXSPX_CHECK(m_pTracker->Heartbeat());
    GkVector3d start, end;
    QXKALYXSPX_CHECK(ConvertLine(straight, start, end));
    // From the start at parameter 0 to the end at parameter 1.
    GkVector3d const chord = end - start;
    // The chord is passed at full length, not normalised: from (1,0,0) to (4,4,0) it is (3,4,0),
    // so parameter 1 lands on the end.
    GkLine* line = new (m_rContext)
        GkLine(start, chord, GkExtent1d(0.0, 1.0), chord.Length(), static_cast<unsigned long>(dimension));
    if (!line)
        return QxKalyxSpxReport(1002, __LINE__);
    long status = ConvertAttributes(straight, line);
    // The line belongs to this function until it is appended, so a failure here must delete it.
    // QxKalyxSpxAppend deletes it itself when the list fails.
    if (status != 1000) {
        delete line;
        return QxKalyxSpxReport(status, __LINE__);
    }
    return QxKalyxSpxAppend<GkBSplineCurve>(curves, line);
}

long QxSpxObjectToKalyx::ConvertCurve(int dimension, QxSpxCircle const* circle, QxStdVector<GkBSplineCurve*>& curves)
{
    GkVector3d centre, x, y;
    double radius = 0.0, sweep = 0.0;
    // The sweep comes back in radians and the ellipse takes degrees: a sweep of pi/2 gives the
    // range [0, 90].
    QXKALYXSPX_CHECK(my_CircleFrame(circle, centre, x, y, radius, sweep));
    // The kernel ellipse runs within [0, 360] degrees: a range starting
    // elsewhere is carried by the turned X axis instead.
    GkEllipse* arc = new (m_rContext) GkEllipse(centre, x, y, GkExtent1d(0.0, sweep * kDegrees), radius, radius,
                                                static_cast<unsigned long>(dimension));
    if (!arc)
        return QxKalyxSpxReport(1002, __LINE__);
    long status = ConvertAttributes(circle, arc);
    if (status != 1000) {
        delete arc;
        return QxKalyxSpxReport(status, __LINE__);
    }
    return QxKalyxSpxAppend<GkBSplineCurve>(curves, arc);
}

long QxSpxObjectToKalyx::ConvertCurve(int dimension, QxSpxCompositeCurve const* composite,
                                      QxStdVector<GkBSplineCurve*>& curves)
{
    for (QxSpxCurve* const* segment = composite->Begin(); segment != composite->End(); ++segment)
        QXKALYXSPX_CHECK(ConvertCurveRichly(dimension, *segment, curves));
    return 1000;
}

long QxSpxObjectToKalyx::ConvertCurveRichly(int dimension, QxSpxCurve const* curve,
                                            QxStdVector<GkBSplineCurve*>& curves)
{
    if (!curve)
        return QxKalyxSpxReport(1006, __LINE__);
    // Overloads are chosen by the static pointer type, so each cast decides which ConvertCurve
    // runs. Without its cast a circle would go to the general overload, as the default case does.
    switch (curve->GetMinorType()) {
    case MY_CIRCLE:
        return ConvertCurve(dimension, static_cast<QxSpxCircle const*>(curve), curves);
    case QXKALYXSPX_COMPOSITE:
        return ConvertCurve(dimension, static_cast<QxSpxCompositeCurve const*>(curve), curves);
    case MY_STRAIGHT:
        return ConvertCurve(dimension, static_cast<QxSpxStraight const*>(curve), curves);
    default:
        return ConvertCurve(dimension, curve, curves);
    }
}
