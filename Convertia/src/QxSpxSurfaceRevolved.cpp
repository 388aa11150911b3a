/*
 * Evaluates, transforms, stores and converts to NURBS two surfaces that turn a profile about an
 * axis: one owns a curve as its profile, the other describes a straight line by point and
 * direction. In both, u runs along the profile and v is the turning angle in radians, while the
 * NURBS records are built from degrees. Evaluation goes through shared turn helpers that need a
 * unit axis, so the stored axis direction may have other lengths. Create passes its angles through
 * SetAnglesRadians, which snaps full turns. An unbounded line needs BoundInfinite before the whole
 * surface can become NURBS.
 */
#include "QxSpxSurfaceSweptInternal.h"

#include <algorithm>
#include <cmath>

// Surfaces made by turning a profile about an axis line: the surface of
// revolution and the revolved line. Reports go out under the surface
// family's name.

#define QX_NEED_GENERATRIX()                                                                      \
    do {                                                                                          \
        if (!generatrix.get())                                                                    \
            return QX_FAIL(1006);                                                                 \
    } while (0)

static double const s_twoPi = 6.283185307179586;

// The weighted sum a*p + b*q + c*s; the turn and its derivative are both three-term sums of this
// shape.
static point my_Combine(double a, point const& p, double b, point const& q, double c, point const& s)
{
    point r;
    r.x = a * p.x + b * q.x + c * s.x;
    r.y = a * p.y + b * q.y + c * s.y;
    r.z = a * p.z + b * q.z + c * s.z;
    return r;
}

// The unit axis; a null or non-finite axis cannot turn anything.
static long my_UnitAxis(point const& direction, point& unit)
{
    double const length = std::sqrt(sweptmodule::Dot(direction, direction));
    // Written as a negated comparison so that a NaN length is refused together with zero; isfinite
    // then catches an infinite one.
    if (!(length > 0.0) || !std::isfinite(length))
        return QX_FAIL(1001);
    unit.x = direction.x / length;
    unit.y = direction.y / length;
    unit.z = direction.z / length;
    return 1000;
}

// The vector r turned by the angle v about the unit axis d (Rodrigues).
static point my_Turn(point const& r, point const& d, double v)
{
    double const c = std::cos(v), s = std::sin(v);
    // The part of r along d is kept and the part square to it rotates, right-handed about d. With
    // r = (1,0,0), d = (0,0,1) and v = pi/2, c is 0 and Dot(d, r) is 0, so what remains is
    // Cross(d, r) = (0,1,0). A d that is not of unit length would distort the result.
    return my_Combine(c, r, sweptmodule::Dot(d, r) * (1.0 - c), d, s, sweptmodule::Cross(d, r));
}

// The derivative of the turned vector with respect to the angle.
static point my_TurnDerivative(point const& r, point const& d, double v)
{
    double const c = std::cos(v), s = std::sin(v);
    // Term by term derivative of my_Turn: cos becomes -sin, 1 - cos becomes sin, sin becomes cos.
    // At v = 0 this is Cross(d, r); for an r along the axis the first two terms cancel and the
    // result is zero.
    return my_Combine(-s, r, sweptmodule::Dot(d, r) * s, d, c, sweptmodule::Cross(d, r));
}

// Both angle setters snap an almost full turn from 0 onto exactly [0, 2 pi].
static void my_SnapAngles(double& start, double& end)
{
    // Both ends must match: a turn from pi to 3 pi is left alone. The range 3e-9 to 6.2831853
    // becomes exactly [0, 2 pi], its end being about 7e-9 short.
    if (std::fabs(start) < 1e-8 && std::fabs(end - s_twoPi) < 1e-8) {
        start = 0.0;
        end = s_twoPi;
    }
}

// A nearly full turn whose gap at the profile point m is below the tolerance
// is made a full one (angles in degrees).
static long my_CloseNearlyFullTurn(point const& axisPoint, point const& axisDirection, point const& m,
                                   double tolerance, double s, double& e)
{
    // Near the axis the gap shrinks towards zero whatever the angle, so without this limit a
    // quarter turn of a profile whose point m lies on the axis would be closed into a full one.
    if (!(e - s > 180.0))
        return 1000;
    double dist = 0.0;
    QX_SPX(G_displn(axisPoint, axisDirection, 0, m, &dist));
    // The gap is an arc length: distance from the axis times the missing angle in radians. At
    // distance 10 with s = 0 and e = 359.99, the missing 0.01 degrees give about 0.0017, so a
    // tolerance of 0.01 closes the turn. The absolute value below lets a slight overshoot past 360
    // be pulled back too.
    double const gap = dist * QxDegreesToRadians(360.0 + s - e);
    if (tolerance > std::fabs(gap))
        e = s + 360.0;
    return 1000;
}

// The parameter t counts in lengths of direction, which is not normalized: with a direction of
// length 2, t = 3 lies 6 units from linePoint.
void EvalGeneratrix(point const& linePoint, point const& direction, double t, point& result)
{
    result.x = linePoint.x + t * direction.x;
    result.y = linePoint.y + t * direction.y;
    result.z = linePoint.z + t * direction.z;
}

// ===========================================================================
// Surface of revolution
// ===========================================================================

QxSpxSurfaceOfRevolution::QxSpxSurfaceOfRevolution()
    : axisPoint(QxMakePoint(0, 0, 0)), axisDirection(QxMakePoint(0, 0, 0)), generatrix(nullptr), startAngle(0.0),
      endAngle(0.0), corrector(nullptr)
{
}

QxSpxSurfaceOfRevolution::~QxSpxSurfaceOfRevolution() {}

// The curve is copied and stays with the caller; UnSerialize and MakeCopy rely on this, since both
// pass a curve that another holder still owns.
long QxSpxSurfaceOfRevolution::Create(point const& givenPoint, point const& givenDirection, QxSpxCurve* curve,
                                      double start, double end)
{
    axisPoint = givenPoint;
    axisDirection = givenDirection;
    QX_CHECK(sweptmodule::CopyCurve(curve, generatrix));
    QX_CHECK(SetAnglesRadians(start, end));
    return 1000;
}

// Takes the axis from the end points of a curve, directed from first to last; the shape between
// them plays no part. A closed axis curve would give a zero direction, which my_UnitAxis refuses
// at evaluation.
long QxSpxSurfaceOfRevolution::Create(QxSpxCurve* axis, QxSpxCurve* curve, double start, double end)
{
    if (!axis)
        return QX_FAIL(1006);
    point first, last;
    QX_CHECK(axis->GetEndPoints(first, last));
    QX_CHECK(Create(first, sweptmodule::Minus(last, first), curve, start, end));
    return 1000;
}

// The snapped angles are what GetParameterRange, the corrector and MakeNurbs later see, so a full
// turn is the same exact range to each of them.
long QxSpxSurfaceOfRevolution::SetAnglesRadians(double start, double end)
{
    my_SnapAngles(start, end);
    startAngle = start;
    endAngle = end;
    // A corrector made for other angles would map to the wrong sectors.
    corrector.reset(nullptr);
    return 1000;
}

// The profile is moved on a copy before a member changes, so a failed copy leaves the surface as
// it was. The cached corrector stays valid, because it depends on the two angles alone.
long QxSpxSurfaceOfRevolution::Transform(rmatrix const* matrix)
{
    QX_NEED_GENERATRIX();
    QxStdAutoPtr<QxSpxCurve> moved(nullptr);
    QX_CHECK(sweptmodule::MovedCopy(generatrix.get(), matrix, moved));
    point movedPoint;
    A_trapoi(axisPoint, matrix, &movedPoint);
    point movedDirection = axisDirection;
    double length = 0.0;
    TransformVector(matrix, movedDirection, length);
    axisPoint = movedPoint;
    axisDirection = movedDirection;
    generatrix.reset(moved.release());
    return 1000;
}

// Writes the type name, then the fields in the order UnSerialize reads them. UnSerialize starts at
// the axis point, so the type line must already have been consumed by then.
long QxSpxSurfaceOfRevolution::Serialize(QxLowLevelAsciiOutput& output) const
{
    QX_CHECK(QxPutText(output, "QxSpxSurfaceOfRevolution\n"));
    QX_CHECK(::Serialize(axisPoint, output));
    QX_CHECK(::Serialize(axisDirection, output));
    QX_CHECK(::Serialize(static_cast<QxSpxObject const*>(generatrix.get()), output));
    // Fifteen digits turn 2 pi into 6.28318530717959, about 4e-15 off; on reading, the snap in
    // SetAnglesRadians restores the exact full turn.
    QX_CHECK(QxPutDouble(output, "%.15g", startAngle));
    QX_CHECK(QxPutText(output, " "));
    QX_CHECK(QxPutDouble(output, "%.15g", endAngle));
    QX_CHECK(QxPutText(output, "\n"));
    return 1000;
}

// Everything is read into locals and handed to Create at the end, so a record that breaks off
// leaves the surface untouched.
long QxSpxSurfaceOfRevolution::UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace)
{
    point readPoint, readDirection;
    QX_CHECK(::UnSerialize(reader, readPoint));
    QX_CHECK(::UnSerialize(reader, readDirection));
    QxStdAutoPtr<QxSpxCurve> read(nullptr);
    QX_CHECK(sweptmodule::ReadCurve(reader, workspace, read));
    double start = 0.0, end = 0.0;
    QX_CHECK(sweptmodule::ReadDouble(reader, start));
    QX_CHECK(sweptmodule::ReadDouble(reader, end));
    QX_CHECK(Create(readPoint, readDirection, read.get(), start, end));
    return 1000;
}

int QxSpxSurfaceOfRevolution::GetMinorType() const { return 7; }

long QxSpxSurfaceOfRevolution::GetTypeString(QxStdString& text) const
{
    text = "surface of revolution";
    QX_CHECK(QxFOIsOkay(text));
    return 1000;
}

// The u range is the profile's own; the v range is in radians, unlike the v that
// CorrectForNurbsParameterization returns.
long QxSpxSurfaceOfRevolution::GetParameterRange(double& u0, double& u1, double& v0, double& v1) const
{
    QX_NEED_GENERATRIX();
    QX_CHECK(generatrix->GetParameterRange(u0, u1));
    v0 = startAngle;
    v1 = endAngle;
    return 1000;
}

bool QxSpxSurfaceOfRevolution::CanEvaluate() const { return generatrix.get() && generatrix->CanEvaluate(); }

// Angles are measured from where the profile lies, so v = 0 gives the profile itself. With the z
// axis through the origin and a profile point (2,0,5), v = pi/2 gives (0,2,5). The turn works on
// the offset from axisPoint, which is added back afterwards; v is not checked against the stored
// range.
long QxSpxSurfaceOfRevolution::Evaluate(double u, double v, point& result) const
{
    QX_NEED_GENERATRIX();
    point d;
    QX_CHECK(my_UnitAxis(axisDirection, d));
    point p;
    QX_CHECK(generatrix->Evaluate(u, p));
    result = sweptmodule::Add(axisPoint, my_Turn(sweptmodule::Minus(p, axisPoint), d, v));
    return 1000;
}

// Both abilities are needed, since the derivative in v is built from the profile's position and
// not from its tangent.
bool QxSpxSurfaceOfRevolution::CanEvaluateDeriv() const
{
    return generatrix.get() && generatrix->CanEvaluate() && generatrix->CanEvaluateDeriv();
}

long QxSpxSurfaceOfRevolution::EvaluateDeriv(double u, double v, point& du, point& dv, point& duv) const
{
    QX_NEED_GENERATRIX();
    point d;
    QX_CHECK(my_UnitAxis(axisDirection, d));
    point tangent, p;
    QX_CHECK(generatrix->EvaluateDeriv(u, tangent));
    QX_CHECK(generatrix->Evaluate(u, p));
    // The tangent is a direction, so it is turned without subtracting axisPoint; the derivative in
    // v needs the offset from the axis and vanishes where the profile meets it. The mixed
    // derivative is du differentiated by the angle.
    du = my_Turn(tangent, d, v);
    dv = my_TurnDerivative(sweptmodule::Minus(p, axisPoint), d, v);
    duv = my_TurnDerivative(tangent, d, v);
    return 1000;
}

// A rational circle does not run evenly with its angle, so v needs correcting even where the
// profile's u does not.
bool QxSpxSurfaceOfRevolution::NurbsParameterizationCorrect() const { return false; }

// The profile alone decides: the v direction has its own circle corrector.
bool QxSpxSurfaceOfRevolution::CanCorrectForNurbsParameterization() const
{
    return generatrix.get() &&
           (generatrix->NurbsParameterizationCorrect() || generatrix->CanCorrectForNurbsParameterization());
}

// Maps u and v of Evaluate to the parameters of the NURBS surface. The outputs are written last,
// so a failure leaves them unchanged.
long QxSpxSurfaceOfRevolution::CorrectForNurbsParameterization(double u, double v, double& nurbsU,
                                                               double& nurbsV) const
{
    QX_NEED_GENERATRIX();
    double correctedU = u;
    if (!generatrix->NurbsParameterizationCorrect()) {
        long const can =
            qx_assert2(generatrix->CanCorrectForNurbsParameterization(), "QxSpxSurface", __LINE__, 1005);
        if (can != 1000)
            return can;
        QX_CHECK(generatrix->CorrectForNurbsParameterization(u, correctedU));
    }
    // Built on first use and kept until SetAnglesRadians clears it. It enters the cache only after
    // IsOkay has passed, so a later call cannot pick up a failed one.
    if (!corrector.get()) {
        QxStdAutoPtr<QxNurbsCircleParameterizationCorrector> made(
            new QxNurbsCircleParameterizationCorrector(startAngle, endAngle));
        if (!made.get())
            return QX_FAIL(1002);
        QX_CHECK(made->IsOkay());
        corrector.reset(made.release());
    }
    unsigned sector = 0;
    double angleInSector = 0.0, fraction = 0.0;
    QX_CHECK(corrector->FindSectorAndParameter(v, sector, angleInSector));
    QX_CHECK(corrector->CorrectForNurbsParameterization(angleInSector, fraction));
    double const s = QxRadiansToDegrees(startAngle);
    double const e = QxRadiansToDegrees(endAngle);
    double const n = corrector->GetNumberSectors();
    nurbsU = correctedU;
    // Sectors share the degree range evenly, and the fraction places the point within its sector.
    // If a full turn from 0 has four sectors, sector 1 with fraction 0.5 gives 1.5 * 360 / 4 =
    // 135. Degrees match the angles MakeNurbs gives to N_igs120.
    nurbsV = s + (sector + fraction) * (e - s) / n;
    return 1000;
}

// The caller owns the copy, which is released only once its attributes are set. The corrector is
// not carried over; the copy builds its own when needed.
long QxSpxSurfaceOfRevolution::MakeCopy(QxSpxSurface*& copy) const
{
    QX_NEED_GENERATRIX();
    QxStdAutoPtr<QxSpxSurfaceOfRevolution> made(new QxSpxSurfaceOfRevolution);
    if (!made.get())
        return QX_FAIL(1002);
    QX_CHECK(made->Create(axisPoint, axisDirection, generatrix.get(), startAngle, endAngle));
    QX_CHECK(made->MimicAttributes(this));
    copy = made.release();
    return 1000;
}

long QxSpxSurfaceOfRevolution::MakeNurbs(stacks* workspace, double tolerance, surface*& result) const
{
    QX_NEED_GENERATRIX();
    QxSpxStack local;
    curve* profile = nullptr;
    // The profile lives on the local stack and is needed just until N_igs120 has run; the surface
    // itself goes on the caller's workspace.
    QX_CHECK(generatrix->MakeSingleNurbs(local(), QxSpxCurveNurbsExact, tolerance, profile));
    double const s = QxRadiansToDegrees(startAngle);
    double e = QxRadiansToDegrees(endAngle);
    // Closing the turn needs a point of the profile, taken at mid-parameter to stand for the
    // whole. A profile that cannot be evaluated keeps its angles as they are.
    if (e - s > 180.0 && generatrix->CanEvaluate()) {
        double a = 0.0, b = 0.0;
        QX_CHECK(generatrix->GetParameterRange(a, b));
        point middle;
        QX_CHECK(generatrix->Evaluate(0.5 * (a + b), middle));
        QX_CHECK(my_CloseNearlyFullTurn(axisPoint, axisDirection, middle, tolerance, s, e));
    }
    surface* made = nullptr;
    QX_CHECK(MakeRawSurface(workspace, made));
    // The axis is passed as two points, axisPoint and the tip of axisDirection set off from it.
    QX_SPX(N_igs120(axisPoint, sweptmodule::Add(axisPoint, axisDirection), profile, s, e, made, workspace));
    result = made;
    return 1000;
}

// Builds just the given window, with v in radians. The stored angles are not consulted and a
// nearly full turn is not closed.
long QxSpxSurfaceOfRevolution::MakeNurbs(stacks* workspace, double tolerance, double u0, double u1, double v0,
                                         double v1, surface*& result) const
{
    QX_NEED_GENERATRIX();
    // Windows may come reversed; the record always runs forwards.
    if (u0 > u1)
        std::swap(u0, u1);
    if (v0 > v1)
        std::swap(v0, v1);
    QxSpxStack local;
    curve* profile = nullptr;
    QX_CHECK(generatrix->MakeSingleNurbs(local(), QxSpxCurveNurbsExact, u0, u1, tolerance, profile));
    surface* made = nullptr;
    QX_CHECK(MakeRawSurface(workspace, made));
    QX_SPX(N_igs120(axisPoint, sweptmodule::Add(axisPoint, axisDirection), profile, QxRadiansToDegrees(v0),
                    QxRadiansToDegrees(v1), made, workspace));
    result = made;
    return 1000;
}

long QxSpxSurfaceOfRevolution::CanOnlyEvaluateInParameterRange(bool& forU, bool& forV) const
{
    QX_NEED_GENERATRIX();
    forU = generatrix->CanOnlyEvaluateInParameterRange();
    // The turn formula holds for any angle, so only the profile can restrict where evaluation
    // works.
    forV = false;
    return 1000;
}

// ===========================================================================
// Revolved line surface
// ===========================================================================

QxSpxRevolvedLineSurface::QxSpxRevolvedLineSurface()
    : axisPoint(QxMakePoint(0, 0, 0)), axisDirection(QxMakePoint(0, 0, 0)), linePoint(QxMakePoint(0, 0, 0)),
      lineDirection(QxMakePoint(0, 0, 0)), lineStart(0.0), lineEnd(0.0), startAngle(0.0), endAngle(0.0)
{
}

QxSpxRevolvedLineSurface::~QxSpxRevolvedLineSurface() {}

// The angles come before the line's range in the arguments, although the line is the u direction.
// Equal line ends mark the line as unbounded.
long QxSpxRevolvedLineSurface::Create(point const& givenAxisPoint, point const& givenAxisDirection,
                                      point const& givenLinePoint, point const& givenLineDirection, double start,
                                      double end, double givenLineStart, double givenLineEnd)
{
    axisPoint = givenAxisPoint;
    axisDirection = givenAxisDirection;
    linePoint = givenLinePoint;
    lineDirection = givenLineDirection;
    lineStart = givenLineStart;
    lineEnd = givenLineEnd;
    QX_CHECK(SetAnglesRadians(start, end));
    return 1000;
}

long QxSpxRevolvedLineSurface::SetAnglesRadians(double start, double end)
{
    // More than three full turns is no surface a file means; nor is a
    // non-finite angle.
    if (!std::isfinite(start) || !std::isfinite(end) || end - start > 18.84955592153876)
        return QX_FAIL(1001);
    // Reached only with accepted angles, so a refusal keeps the previous ones. Three full turns is
    // 6 pi, the limit tested above.
    my_SnapAngles(start, end);
    startAngle = start;
    endAngle = end;
    return 1000;
}

// The line's range stays as it is, so lineDirection has to carry the scale. Under a doubling about
// the origin, (0,0,1) becomes (0,0,2) and parameter 3 moves from height 3 to height 6, as it
// should.
long QxSpxRevolvedLineSurface::Transform(rmatrix const* matrix)
{
    point moved;
    A_trapoi(axisPoint, matrix, &moved);
    axisPoint = moved;
    A_trapoi(linePoint, matrix, &moved);
    linePoint = moved;
    double length = 0.0;
    TransformVector(matrix, axisDirection, length);
    // The line's parameterization follows the transform's scale.
    TransformVector(matrix, lineDirection);
    return 1000;
}

long QxSpxRevolvedLineSurface::Serialize(QxLowLevelAsciiOutput& output) const
{
    QX_CHECK(QxPutText(output, "QxSpxRevolvedLineSurface\n"));
    QX_CHECK(::Serialize(axisPoint, output));
    QX_CHECK(::Serialize(axisDirection, output));
    QX_CHECK(::Serialize(linePoint, output));
    QX_CHECK(::Serialize(lineDirection, output));
    // This order matches the last four arguments of Create, which UnSerialize fills straight from
    // the values it reads.
    double const values[4] = {startAngle, endAngle, lineStart, lineEnd};
    QX_CHECK(surfacemodule::PutNumbers(output, values, 4));
    return 1000;
}

long QxSpxRevolvedLineSurface::UnSerialize(QxLowLevelAsciiReader& reader, stacks*)
{
    point points[4];
    for (point& p : points)
        QX_CHECK(::UnSerialize(reader, p));
    double values[4];
    for (double& value : values)
        QX_CHECK(sweptmodule::ReadDouble(reader, value));
    QX_CHECK(Create(points[0], points[1], points[2], points[3], values[0], values[1], values[2], values[3]));
    return 1000;
}

int QxSpxRevolvedLineSurface::GetMinorType() const { return 21; }

long QxSpxRevolvedLineSurface::GetTypeString(QxStdString& text) const
{
    text = "revolved line surface";
    QX_CHECK(QxFOIsOkay(text));
    return 1000;
}

long QxSpxRevolvedLineSurface::GetParameterRange(double& u0, double& u1, double& v0, double& v1) const
{
    if (lineStart == lineEnd) {
        u0 = 0.0;
        u1 = 1.0;
    } else {
        u0 = lineStart;
        u1 = lineEnd;
    }
    v0 = startAngle;
    v1 = endAngle;
    return 1000;
}

bool QxSpxRevolvedLineSurface::CanEvaluate() const { return true; }

// Follows the line equation for whatever u is given, so it works on an unbounded line as well. A
// null axis still makes it fail, although CanEvaluate answers true.
long QxSpxRevolvedLineSurface::Evaluate(double u, double v, point& result) const
{
    point d;
    QX_CHECK(my_UnitAxis(axisDirection, d));
    point p;
    EvalGeneratrix(linePoint, lineDirection, u, p);
    result = sweptmodule::Add(axisPoint, my_Turn(sweptmodule::Minus(p, axisPoint), d, v));
    return 1000;
}

bool QxSpxRevolvedLineSurface::CanEvaluateDeriv() const { return true; }

long QxSpxRevolvedLineSurface::EvaluateDeriv(double u, double v, point& du, point& dv, point& duv) const
{
    point d;
    QX_CHECK(my_UnitAxis(axisDirection, d));
    point p;
    EvalGeneratrix(linePoint, lineDirection, u, p);
    // The line's tangent is lineDirection everywhere, so du and duv depend on v alone.
    du = my_Turn(lineDirection, d, v);
    dv = my_TurnDerivative(sweptmodule::Minus(p, axisPoint), d, v);
    duv = my_TurnDerivative(lineDirection, d, v);
    return 1000;
}

bool QxSpxRevolvedLineSurface::NurbsParameterizationCorrect() const { return false; }

bool QxSpxRevolvedLineSurface::CanCorrectForNurbsParameterization() const { return false; }

long QxSpxRevolvedLineSurface::CorrectForNurbsParameterization(double, double, double&, double&) const
{
    return QX_FAIL(1001);
}

// An exact comparison, because equal ends serve as a marker; a default-constructed surface, with
// both at zero, counts as infinite.
bool QxSpxRevolvedLineSurface::IsInfinite() const { return lineStart == lineEnd; }

// Finds the part of the line that spans the box's heights along the axis. In a frame at linePoint
// with the axis as normal, the line's height at parameter t is t * dz, so a height z belongs to t
// = z / dz. With dz = 2 and corners between heights 4 and 10, the range is 2 to 5.
long QxSpxRevolvedLineSurface::BoundInfinite(minmaxbox const* box)
{
    if (!box)
        return QX_FAIL(1007);
    QxCoordinateSystem system;
    QX_CHECK(system.SetSystemNormal(linePoint, axisDirection));
    double dx = 0.0, dy = 0.0, dz = 0.0;
    QX_CHECK(system.GlobalVectorToLocal(lineDirection, dx, dy, dz));
    // A line square to the axis keeps one height whatever its parameter: no
    // line range follows from the box's heights.
    double const length = std::sqrt(sweptmodule::Dot(lineDirection, lineDirection));
    // The limit grows with directions longer than 1 and stays at 1e-12 for shorter ones; a length
    // of 1000 needs a dz above 1e-9. The negated test also refuses NaN.
    if (!(std::fabs(dz) > 1e-12 * std::max(1.0, length)))
        return QX_FAIL(1001);
    double bounds[6];
    G_boxbre(box, &bounds[0], &bounds[1], &bounds[2], &bounds[3], &bounds[4], &bounds[5]);
    double tmin = 1e50, tmax = -1e50;
    // Height is linear over the box, so its extremes lie at corners and eight of them suffice.
    // Taking both minimum and maximum keeps the range forwards when dz is negative.
    for (int k = 0; k < 8; ++k) {
        point const corner = sweptmodule::BoxCorner(bounds, k);
        double x = 0.0, y = 0.0, z = 0.0;
        QX_CHECK(system.GlobalToLocal(corner, x, y, z));
        double const t = z / dz;
        tmin = std::min(tmin, t);
        tmax = std::max(tmax, t);
    }
    QX_CHECK(BoundInfinite(tmin, tmax, startAngle, endAngle));
    return 1000;
}

// Stores the four values as given; the box overload hands the current angles back, so there just
// the line's range changes.
long QxSpxRevolvedLineSurface::BoundInfinite(double u0, double u1, double v0, double v1)
{
    lineStart = u0;
    lineEnd = u1;
    startAngle = v0;
    endAngle = v1;
    return 1000;
}

long QxSpxRevolvedLineSurface::MakeCopy(QxSpxSurface*& copy) const
{
    QxStdAutoPtr<QxSpxRevolvedLineSurface> made(new QxSpxRevolvedLineSurface);
    if (!made.get())
        return QX_FAIL(1002);
    QX_CHECK(made->Create(axisPoint, axisDirection, linePoint, lineDirection, startAngle, endAngle, lineStart,
                          lineEnd));
    QX_CHECK(made->MimicAttributes(this));
    copy = made.release();
    return 1000;
}

// The NURBS form of the line between two of its parameters, on the workspace.
static long my_LineNurbs(point const& linePoint, point const& lineDirection, double t0, double t1,
                         stacks* workspace, curve*& line)
{
    point a, b;
    EvalGeneratrix(linePoint, lineDirection, t0, a);
    EvalGeneratrix(linePoint, lineDirection, t1, b);
    QX_CHECK(MakeRawCurve(workspace, line));
    QX_SPX(N_igs110(a.x, a.y, a.z, b.x, b.y, b.z, line, workspace));
    return 1000;
}

// An unbounded line is refused here, so BoundInfinite must come first; the overload with a window
// brings its own range and has no such need.
long QxSpxRevolvedLineSurface::MakeNurbs(stacks* workspace, double tolerance, surface*& result) const
{
    if (IsInfinite())
        return QX_FAIL(2326);
    QxSpxStack local;
    curve* line = nullptr;
    QX_CHECK(my_LineNurbs(linePoint, lineDirection, lineStart, lineEnd, local(), line));
    double const s = QxRadiansToDegrees(startAngle);
    double e = QxRadiansToDegrees(endAngle);
    point middle;
    EvalGeneratrix(linePoint, lineDirection, 0.5 * (lineStart + lineEnd), middle);
    QX_CHECK(my_CloseNearlyFullTurn(axisPoint, axisDirection, middle, tolerance, s, e));
    surface* made = nullptr;
    QX_CHECK(MakeRawSurface(workspace, made));
    QX_SPX(N_igs120(axisPoint, sweptmodule::Add(axisPoint, axisDirection), line, s, e, made, workspace));
    result = made;
    return 1000;
}

// The tolerance goes unnamed because a straight line needs no approximation and the turn is not
// closed here.
long QxSpxRevolvedLineSurface::MakeNurbs(stacks* workspace, double, double u0, double u1, double v0, double v1,
                                         surface*& result) const
{
    if (u0 > u1)
        std::swap(u0, u1);
    if (v0 > v1)
        std::swap(v0, v1);
    QxSpxStack local;
    curve* line = nullptr;
    QX_CHECK(my_LineNurbs(linePoint, lineDirection, u0, u1, local(), line));
    surface* made = nullptr;
    QX_CHECK(MakeRawSurface(workspace, made));
    QX_SPX(N_igs120(axisPoint, sweptmodule::Add(axisPoint, axisDirection), line, QxRadiansToDegrees(v0),
                    QxRadiansToDegrees(v1), made, workspace));
    result = made;
    return 1000;
}
