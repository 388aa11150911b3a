/*
 * Represents cylinders, cones, spheres and tori as a local coordinate system plus a few sizes, and
 * evaluates, transforms, stores, reads back and converts them to NURBS surfaces. The overloaded
 * setters funnel into one per class that stores the fields; evaluation computes in local
 * coordinates and lets system map the result to space, and projection goes the opposite way.
 * Cylinder and cone take u in degrees and v as axial height divided by vScale, while sphere and
 * torus use radians for both. A cylinder or cone with v range 0 to 0 counts as infinite and needs
 * BoundInfinite before the MakeNurbs overload without a window accepts it. Reading starts with an
 * empty object made from its tag, which UnSerialize then fills in the order Serialize wrote.
 * Success is reported as 1000.
 */
#include "QxSpxSurface.h"
#include "QxSpxTagRegistration.h"
#include "QxSpxSurfaceInternal.h"

#include <algorithm>
#include <cmath>

// Analytic surfaces of the neutral model. Reports go out under the surface
// family's name.

static double const s_degree = 0.017453292519943295;

// Skips white space first, so values separated by blanks or line breaks all read through the same
// call. The UnSerialize methods read into locals through it and store only once every value has
// arrived, so a broken record does not half-fill an object.
static long my_ReadDouble(QxLowLevelAsciiReader& reader, double& value)
{
    QX_CHECK(reader.SkipWhitespace());
    QX_CHECK(reader.ReadDouble(value));
    return 1000;
}

// ===========================================================================
// Cylinder
// ===========================================================================

QxSpxCylinder::QxSpxCylinder() : radius(0.0), minorRadius(0.0), vStart(0.0), vEnd(0.0), vScale(1.0) {}
QxSpxCylinder::~QxSpxCylinder() {}

// The tolerance is absolute, not relative to the size. Near radius 10000 neighbouring doubles lie
// about 1.8e-12 apart, so from there on only exactly equal radii pass.
bool QxSpxCylinder::IsCircular() const { return std::fabs(radius - minorRadius) < 1e-12; }

// The other SetCylinder overloads end here, the one place where the fields are stored together.
// Nothing is range checked, but ProjectToCylinder divides by both radii and by the scale, so these
// have to be non-zero for a projection to give usable numbers.
long QxSpxCylinder::SetCylinder(QxCoordinateSystem const& given, double r, double rMinor, double v0, double v1,
                                double scale)
{
    system = given;
    radius = r;
    minorRadius = rMinor;
    vStart = v0;
    vEnd = v1;
    vScale = scale;
    return 1000;
}

// Puts the origin of the system at mid-height: half height 5 gives v from -5 to 5. These are
// parameter values, so with scale 2 the real heights run from -10 to 10.
long QxSpxCylinder::SetCylinder(QxCoordinateSystem const& given, double r, double rMinor, double halfHeight,
                                double scale)
{
    return SetCylinder(given, r, rMinor, -halfHeight, halfHeight, scale);
}

long QxSpxCylinder::SetCylinder(QxCoordinateSystem const& given, double r, double halfHeight, double scale)
{
    return SetCylinder(given, r, r, halfHeight, scale);
}

// A half height of 0 becomes the range -0.0 to 0.0. Both compare equal to zero, so IsInfinite
// answers true and the cylinder is unbounded until BoundInfinite gives it a range.
long QxSpxCylinder::SetCylinder(QxCoordinateSystem const& given, double r)
{
    return SetCylinder(given, r, r, 0.0, 1.0);
}

long QxSpxCylinder::SetCylinder(point const& origin, point const& xAxis, point const& yAxis, point const& zAxis,
                                double r, double halfHeight, double scale)
{
    // Built in a local first, so axes that SetSystem refuses leave the cylinder unchanged.
    QxCoordinateSystem made;
    QX_CHECK(made.SetSystem(origin, xAxis, yAxis, zAxis));
    return SetCylinder(made, r, halfHeight, scale);
}

long QxSpxCylinder::SetCylinder(point const& origin, point const& xAxis, point const& yAxis, point const& zAxis,
                                double r)
{
    return SetCylinder(origin, xAxis, yAxis, zAxis, r, 0.0, 1.0);
}

// For a circular section the cross directions do not affect the shape, so they are simply derived
// from the axis. They do fix where u = 0 lies, so callers cannot presume a particular starting
// direction.
long QxSpxCylinder::SetCylinder(point const& origin, point const& axis, double r)
{
    point x, y;
    QX_CHECK(surfacemodule::FindTwoPerpendicularVectors(axis, x, y));
    QX_CHECK(SetCylinder(origin, x, y, axis, r));
    return 1000;
}

// Inverse of Evaluate for points on the surface. The axial part is not limited to vStart and vEnd,
// so a point beyond an end gets a v outside the range.
long QxSpxCylinder::ProjectToCylinder(point const& p, double& u, double& v) const
{
    double a = 0.0, b = 0.0, c = 0.0;
    QX_CHECK(system.GlobalToLocal(p, a, b, c));
    // Dividing by the radii turns the ellipse into a unit circle, which yields the parameter angle
    // that Evaluate expects rather than the geometric one. With radii 4 and 2, the local point
    // (2.828, 1.414) gives atan2(0.707, 0.707), so u = 45, whereas its geometric angle is about
    // 26.6 degrees.
    u = QxRadiansToDegrees(std::atan2(b / minorRadius, a / radius));
    v = c / vScale;
    return 1000;
}

long QxSpxCylinder::Transform(rmatrix const* matrix)
{
    // Work on a copy so that a failure leaves the cylinder as it was.
    QxCoordinateSystem moved = system;
    double sx = 1.0, sy = 1.0, sz = 1.0;
    QX_CHECK(moved.Transform(matrix, sx, sy, sz));
    system = moved;
    // The scales along the local axes go into the sizes, so unequal sx and sy turn a circular
    // cylinder into an elliptical one. vStart and vEnd stay as they are because vScale takes up
    // the axial stretch: with sz = 2, v = 5 now means height 10, and existing v parameters remain
    // valid.
    radius *= sx;
    minorRadius *= sy;
    vScale *= sz;
    return 1000;
}

long QxSpxCylinder::Serialize(QxLowLevelAsciiOutput& output) const
{
    // This line is the tag by which my_MakeAnalyticOfTag picks the class on reading, so the two
    // spellings have to stay the same.
    QX_CHECK(QxPutText(output, "QxSpxCylinder\n"));
    QX_CHECK(::Serialize(system, output));
    double const values[5] = {radius, minorRadius, vStart, vEnd, vScale};
    QX_CHECK(surfacemodule::PutNumbers(output, values, 5));
    return 1000;
}

// Starts after the tag line, which is not read here. The order of the five values has to match the
// array in Serialize; they are passed on by position, so a swap would go unnoticed.
long QxSpxCylinder::UnSerialize(QxLowLevelAsciiReader& reader, stacks*)
{
    QxCoordinateSystem read;
    QX_CHECK(::UnSerialize(reader, read));
    double values[5];
    for (double& value : values)
        QX_CHECK(my_ReadDouble(reader, value));
    QX_CHECK(SetCylinder(read, values[0], values[1], values[2], values[3], values[4]));
    return 1000;
}

int QxSpxCylinder::GetMinorType() const { return 2; }

long QxSpxCylinder::GetTypeString(QxStdString& text) const
{
    text = "cylinder";
    QX_CHECK(QxFOIsOkay(text));
    return 1000;
}

long QxSpxCylinder::GetParameterRange(double& u0, double& u1, double& v0, double& v1) const
{
    u0 = 0.0;
    u1 = 360.0;
    // An infinite cylinder reports v from 0 to 0 here, so callers should ask IsInfinite before
    // using the range.
    v0 = vStart;
    v1 = vEnd;
    return 1000;
}

bool QxSpxCylinder::CanEvaluate() const { return true; }

// With radii 4 and 2, vScale 3, u = 90 and v = 2, the local point is (0, 2, 6). No range is
// enforced: any u or v gives a point on the unbounded surface.
long QxSpxCylinder::Evaluate(double u, double v, point& result) const
{
    double const theta = u * s_degree;
    system.LocalToGlobal(radius * std::cos(theta), minorRadius * std::sin(theta), vScale * v, result);
    return 1000;
}

bool QxSpxCylinder::CanEvaluateDeriv() const { return true; }

// Since u counts degrees, du is a change per degree and carries the factor s_degree; leaving it
// out would make it about 57 times too long.
long QxSpxCylinder::EvaluateDeriv(double u, double, point& du, point& dv, point& duv) const
{
    double const theta = u * s_degree;
    system.LocalVectorToGlobal(-radius * std::sin(theta) * s_degree, minorRadius * std::cos(theta) * s_degree, 0.0,
                               du);
    system.LocalVectorToGlobal(0.0, 0.0, vScale, dv);
    // The section is the same at every height, so du does not depend on v and the mixed derivative
    // vanishes.
    duv = surfacemodule::Point(0.0, 0.0, 0.0);
    return 1000;
}

bool QxSpxCylinder::CanDropPoint() const { return true; }

// The projection answers an angle in (-180, 180]; the surface's u range is
// [0, 360], so a dropped point is turned into it.
long QxSpxCylinder::DropPoint(point const& p, double& u, double& v) const
{
    QX_CHECK(ProjectToCylinder(p, u, v));
    if (u < 0.0)
        u += 360.0;
    return 1000;
}

// A rational arc does not advance evenly with its angle, so a NURBS parameter between the ends
// does not in general name the same point as the proportional u of this surface.
bool QxSpxCylinder::NurbsParameterizationCorrect() const { return false; }
bool QxSpxCylinder::CanCorrectForNurbsParameterization() const { return false; }
// The test is for exact zeros, which is why BoundInfinite turns tiny limits into 0.0. A bounded
// cylinder therefore cannot be expressed with both limits at zero.
bool QxSpxCylinder::IsInfinite() const { return vStart == 0.0 && vEnd == 0.0; }

// Finds the v range the box covers by projecting its eight corners on the axis. Height is linear
// in the point, so the extremes over the whole box occur at corners.
long QxSpxCylinder::BoundInfinite(minmaxbox const* box)
{
    double low[3], high[3];
    G_boxbre(box, &low[0], &low[1], &low[2], &high[0], &high[1], &high[2]);
    // Starts with the limits the wrong way round, so the first corner replaces both.
    double lo = 1e50, hi = -1e50;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k) {
                point const corner = surfacemodule::Point(i ? high[0] : low[0], j ? high[1] : low[1], k ? high[2] : low[2]);
                double a = 0.0, b = 0.0, c = 0.0;
                QX_CHECK(system.GlobalToLocal(corner, a, b, c));
                lo = std::min(lo, c / vScale);
                hi = std::max(hi, c / vScale);
            }
    double const span = hi - lo;
    // Widens the range by a tenth at each end, so the cylinder reaches past the box: corners
    // spanning v from -5 to 15 give a range from -7 to 17.
    QX_CHECK(BoundInfinite(0.0, 360.0, lo - 0.1 * span, hi + 0.1 * span));
    return 1000;
}

// The u limits are ignored because the cylinder always covers the full turn. Limits within 1e-12
// of zero are stored as exactly 0.0, so rounding noise does not disturb the comparison in
// IsInfinite.
long QxSpxCylinder::BoundInfinite(double, double, double v0, double v1)
{
    vStart = std::fabs(v0) < 1e-12 ? 0.0 : v0;
    vEnd = std::fabs(v1) < 1e-12 ? 0.0 : v1;
    return 1000;
}

long QxSpxCylinder::MakeCopy(QxSpxSurface*& copy) const
{
    QxSpxCylinder* made = new QxSpxCylinder;
    if (!made)
        return QX_FAIL(1002);
    made->SetCylinder(system, radius, minorRadius, vStart, vEnd, vScale);
    // Handed over before the attributes are copied, so the new object remains reachable for the
    // caller if that last step fails.
    copy = made;
    QX_CHECK(made->MimicAttributes(this));
    return 1000;
}

long QxSpxCylinder::MakeNurbs(stacks* workspace, double tolerance, surface*& result) const
{
    // An infinite cylinder has no end sections to rule between, so it has to be bounded first or
    // converted through the overload that takes a window.
    if (IsInfinite())
        return QX_FAIL(2326);
    QX_CHECK(QxSpxCylinder::MakeNurbs(workspace, tolerance, 0.0, 360.0, vStart, vEnd, result));
    return 1000;
}

// Builds the patch as a ruled surface between the section arcs at the two v limits. The window
// need not lie inside vStart and vEnd, so this also serves an infinite cylinder. A window that is
// not finite or has no extent is refused with 1001, as it would leave nothing to rule across.
long QxSpxCylinder::MakeNurbs(stacks* workspace, double, double windowU0, double windowU1, double windowV0,
                              double windowV1, surface*& result) const
{
    if (!std::isfinite(windowU0) || !std::isfinite(windowU1) || !std::isfinite(windowV0) ||
        !std::isfinite(windowV1) || windowU0 == windowU1 || windowV0 == windowV1)
        return QX_FAIL(1001);
    // A backward window is the same patch.
    double const u0 = std::min(windowU0, windowU1);
    double const u1 = std::max(windowU0, windowU1);
    double const v0 = std::min(windowV0, windowV1);
    double const v1 = std::max(windowV0, windowV1);
    // Holds the two arcs, which are needed only while ruling. The result goes on the caller's
    // workspace because it has to outlive this call.
    QxSpxStack own;
    curve* first = nullptr;
    curve* second = nullptr;
    // The arcs are placed by real height, hence the factor vScale on the window's v values.
    QX_CHECK(::MakeConeCircle(own(), system, u0, u1, vScale * v0, radius, minorRadius, first));
    QX_CHECK(::MakeConeCircle(own(), system, u0, u1, vScale * v1, radius, minorRadius, second));
    QX_CHECK(MakeRawSurface(workspace, result));
    QX_SPX(N_cmsrls(first, second, 2, result, own(), workspace));
    QxAnalyticNurbsCheck check;
    check.kind = QxAnalyticNurbsCheck::cylinder;
    check.radius = radius;
    check.minorRadius = minorRadius;
    check.semiAngle = 0.0;
    check.outer = true;
    QX_CHECK(CheckAnalyticNurbsSamples(result, system, check));
    double origin = 0.0;
    G_vecmag(system.GetOrigin(), &origin);
    // The permitted deviation grows with the radius and with the distance of the origin from zero,
    // since rounding errors do too. Radius 10 with an origin 90 away allows 1e-6.
    QX_CHECK(AssertSurfaceAndNURBSAgree(this, u0, u1, v0, v1, result, 1e-8 * (std::fabs(radius) + origin)));
    return 1000;
}

// The formulas in Evaluate hold for any u and v, so neither direction is restricted.
long QxSpxCylinder::CanOnlyEvaluateInParameterRange(bool& forU, bool& forV) const
{
    forU = false;
    forV = false;
    return 1000;
}

int QxSpxCylinder::CanFindDistanceToSurface() const { return 2; }

// Measures to the surface point that shares the projected u and v. The projection does not stop at
// vStart or vEnd, so the cylinder is treated as running on beyond its ends.
long QxSpxCylinder::FindDistanceToSurface(point p, double& distance) const
{
    double u = 0.0, v = 0.0;
    QX_CHECK(ProjectToCylinder(p, u, v));
    point on;
    QX_CHECK(Evaluate(u, v, on));
    distance = Distance(p, on);
    return 1000;
}

// ===========================================================================
// Cone
// ===========================================================================

QxSpxCone::QxSpxCone() : radius(0.0), minorRadius(0.0), semiAngle(0.0), vStart(0.0), vEnd(0.0), vScale(1.0) {}
QxSpxCone::~QxSpxCone() {}

bool QxSpxCone::IsCircular() const { return std::fabs(radius - minorRadius) < 1e-12; }
// A cone of semi-angle 0 (or of v scale 0) never closes: its apex lies at
// infinity, on the side towards which the section would shrink.
double QxSpxCone::GetApexV() const
{
    // Change of the radius per unit of v. With radius 2, a semi-angle of 45 degrees and vScale 1
    // the rate is 1 and the apex lies at v = -2; with vScale 2 it lies at v = -1.
    double const rate = std::tan(semiAngle) * vScale;
    if (rate == 0.0 || !std::isfinite(rate))
        return radius < 0.0 ? HUGE_VAL : -HUGE_VAL;
    return -radius / rate;
}

// Fails with 1001 when GetApexV answers an infinity, so a cone without taper is refused before
// Evaluate multiplies by an infinite v.
long QxSpxCone::GetApexPoint(point& apex) const
{
    double const v = GetApexV();
    if (!std::isfinite(v))
        return QX_FAIL(1001);
    QX_CHECK(Evaluate(0.0, v, apex));
    return 1000;
}

// The other SetCone overloads end here and the fields are stored unchecked. The angle is in
// radians, although u is in degrees, and its sign tells whether the section grows or shrinks along
// the axis.
long QxSpxCone::SetCone(QxCoordinateSystem const& given, double r, double rMinor, double angle, double v0,
                        double v1, double scale)
{
    system = given;
    radius = r;
    minorRadius = rMinor;
    semiAngle = angle;
    vStart = v0;
    vEnd = v1;
    vScale = scale;
    return 1000;
}

long QxSpxCone::SetCone(QxCoordinateSystem const& given, double r, double angle, double v0, double v1, double scale)
{
    return SetCone(given, r, r, angle, v0, v1, scale);
}

// The v range 0 to 0 marks the cone as infinite.
long QxSpxCone::SetCone(QxCoordinateSystem const& given, double r, double angle)
{
    return SetCone(given, r, angle, 0.0, 0.0, 1.0);
}

long QxSpxCone::SetCone(point const& origin, point const& xAxis, point const& yAxis, point const& zAxis, double r,
                        double angle, double v0, double v1, double scale)
{
    QxCoordinateSystem made;
    QX_CHECK(made.SetSystem(origin, xAxis, yAxis, zAxis));
    return SetCone(made, r, angle, v0, v1, scale);
}

long QxSpxCone::SetCone(point const& origin, point const& xAxis, point const& yAxis, point const& zAxis, double r,
                        double angle)
{
    return SetCone(origin, xAxis, yAxis, zAxis, r, angle, 0.0, 0.0, 1.0);
}

// Derives the angle from two end sections. Radii 1 and 3 over height 2 give atan2(2, 2), or 45
// degrees, with v from 0 to 2; a smaller second radius gives a negative angle.
long QxSpxCone::SetCone(point const& origin, point const& xAxis, point const& yAxis, point const& zAxis,
                        double firstRadius, double secondRadius, double height)
{
    return SetCone(origin, xAxis, yAxis, zAxis, firstRadius, std::atan2(secondRadius - firstRadius, height), 0.0,
                   height, 1.0);
}

long QxSpxCone::SetCone(point const& origin, point const& axis, double r, double angle)
{
    point x, y;
    QX_CHECK(surfacemodule::FindTwoPerpendicularVectors(axis, x, y));
    QX_CHECK(SetCone(origin, x, y, axis, r, angle));
    return 1000;
}

// The section at v, with the same growth added to both radii. For radius 2, 45 degrees and vScale
// 1, the section at v = 3 has radius 5. It works from the radii alone and so does not ask for a
// circular cone, unlike Evaluate.
long QxSpxCone::MakeConeCircle(stacks* workspace, double a0, double a1, double v, curve*& result) const
{
    double const height = vScale * v;
    double const grow = height * std::tan(semiAngle);
    QX_CHECK(::MakeConeCircle(workspace, system, a0, a1, height, radius + grow, minorRadius + grow, result));
    return 1000;
}

long QxSpxCone::ProjectToCone(point const& p, double& u, double& v) const
{
    if (!IsCircular())
        return QX_FAIL(1001);
    double a = 0.0, b = 0.0, c = 0.0;
    QX_CHECK(system.GlobalToLocal(p, a, b, c));
    // Signed radius of the section at the height of p, negative on the far side of the apex. The
    // height c is already a real length, so vScale plays no part here.
    double const rho = c * std::tan(semiAngle) + radius;
    // Dividing by the signed radius flips both arguments beyond the apex, where Evaluate places
    // angle u on the opposite side of the axis; without the sign u would be 180 degrees off. At
    // the apex every u names the same point, so 0 is chosen and the division by zero avoided.
    u = std::fabs(rho) < 1e-12 ? 0.0 : QxRadiansToDegrees(std::atan2(b / rho, a / rho));
    v = c / vScale;
    return 1000;
}

// Needs only the height along the axis, so unlike ProjectToCone it also serves a cone that is not
// circular.
long QxSpxCone::GetV(point const& p, double& v) const
{
    double a = 0.0, b = 0.0, c = 0.0;
    QX_CHECK(system.GlobalToLocal(p, a, b, c));
    v = c / vScale;
    return 1000;
}

// The v range covered by the box, taken from its corners as height is linear in the point. The
// limits come back in ascending order even for a negative vScale.
long QxSpxCone::GetMinMaxV(minmaxbox const* box, double& lo, double& hi) const
{
    double low[3], high[3];
    G_boxbre(box, &low[0], &low[1], &low[2], &high[0], &high[1], &high[2]);
    lo = 1e50;
    hi = -1e50;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k) {
                double v = 0.0;
                QX_CHECK(GetV(surfacemodule::Point(i ? high[0] : low[0], j ? high[1] : low[1], k ? high[2] : low[2]), v));
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
    return 1000;
}

long QxSpxCone::Transform(rmatrix const* matrix)
{
    // Work on a copy so that a failure leaves the cone as it was.
    QxCoordinateSystem moved = system;
    double sx = 1.0, sy = 1.0, sz = 1.0;
    QX_CHECK(moved.Transform(matrix, sx, sy, sz));
    system = moved;
    radius *= sx;
    minorRadius *= sy;
    vScale *= sz;
    // A negative sz reverses the sign of vScale, and turning the angle as well keeps the product
    // vScale * tan(semiAngle) unchanged. Without it a cone that widens with v would narrow after a
    // mirror along its axis.
    if (sz < 0.0)
        semiAngle = -semiAngle;
    return 1000;
}

long QxSpxCone::Serialize(QxLowLevelAsciiOutput& output) const
{
    QX_CHECK(QxPutText(output, "QxSpxCone\n"));
    QX_CHECK(::Serialize(system, output));
    // UnSerialize passes these to SetCone by position, so the two orders have to change together.
    double const values[6] = {radius, minorRadius, semiAngle, vStart, vEnd, vScale};
    QX_CHECK(surfacemodule::PutNumbers(output, values, 6));
    return 1000;
}

long QxSpxCone::UnSerialize(QxLowLevelAsciiReader& reader, stacks*)
{
    QxCoordinateSystem read;
    QX_CHECK(::UnSerialize(reader, read));
    double values[6];
    for (double& value : values)
        QX_CHECK(my_ReadDouble(reader, value));
    QX_CHECK(SetCone(read, values[0], values[1], values[2], values[3], values[4], values[5]));
    return 1000;
}

int QxSpxCone::GetMinorType() const { return 3; }

long QxSpxCone::GetTypeString(QxStdString& text) const
{
    text = "cone";
    QX_CHECK(QxFOIsOkay(text));
    return 1000;
}

long QxSpxCone::GetParameterRange(double& u0, double& u1, double& v0, double& v1) const
{
    u0 = 0.0;
    u1 = 360.0;
    v0 = vStart;
    v1 = vEnd;
    return 1000;
}

// With equal growth on unequal radii there is no common apex: radii 2 and 1 at 45 degrees reach
// zero at v = -2 and v = -1. Evaluation is therefore offered for circular cones only.
bool QxSpxCone::CanEvaluate() const { return IsCircular(); }

long QxSpxCone::Evaluate(double u, double v, point& result) const
{
    if (!IsCircular())
        return QX_FAIL(1001);
    double const theta = u * s_degree;
    double const grow = vScale * v * std::tan(semiAngle);
    system.LocalToGlobal((radius + grow) * std::cos(theta), (minorRadius + grow) * std::sin(theta), vScale * v,
                         result);
    return 1000;
}

bool QxSpxCone::CanEvaluateDeriv() const { return IsCircular(); }

long QxSpxCone::EvaluateDeriv(double u, double v, point& du, point& dv, point& duv) const
{
    if (!IsCircular())
        return QX_FAIL(1001);
    double const theta = u * s_degree;
    double const t = std::tan(semiAngle);
    double const grow = vScale * v * t;
    double const c = std::cos(theta), s = std::sin(theta);
    system.LocalVectorToGlobal(-(radius + grow) * s * s_degree, (minorRadius + grow) * c * s_degree, 0.0, du);
    // Both the radius and the height change with v, so dv points along the slanted generator; its
    // direction depends on u, which is why duv is not zero as it is for the cylinder.
    system.LocalVectorToGlobal(vScale * t * c, vScale * t * s, vScale, dv);
    system.LocalVectorToGlobal(-vScale * t * s * s_degree, vScale * t * c * s_degree, 0.0, duv);
    return 1000;
}

bool QxSpxCone::NurbsParameterizationCorrect() const { return false; }
bool QxSpxCone::CanCorrectForNurbsParameterization() const { return false; }
bool QxSpxCone::IsInfinite() const { return vStart == 0.0 && vEnd == 0.0; }

// Takes the range of the box as it is, without a margin and without regard to the apex. The
// overload with sample points is the one that keeps to a single nappe.
long QxSpxCone::BoundInfinite(minmaxbox const* box)
{
    double lo = 0.0, hi = 0.0;
    QX_CHECK(GetMinMaxV(box, lo, hi));
    QX_CHECK(BoundInfinite(0.0, 360.0, lo, hi));
    return 1000;
}

// Keeps the bounded cone on one nappe: the sample points choose it when the
// box straddles the apex; an apex near the box is taken into the range.
long QxSpxCone::BoundInfinite(minmaxbox const* box, QxStdVector<point> const& points)
{
    double lo = 0.0, hi = 0.0;
    QX_CHECK(GetMinMaxV(box, lo, hi));
    double const apex = GetApexV();
    // The apex lies strictly within the range, so both nappes are covered and one has to go. An
    // infinite apex fails this test and the next one, leaving the range alone.
    if (lo < apex && apex < hi) {
        for (std::size_t i = 0; i < points.size(); ++i) {
            double v = 0.0;
            QX_CHECK(GetV(points[i], v));
            // A point this close to the apex does not tell the nappes apart, so the first clearly
            // separated one decides. If there is none, the range stays across the apex and
            // MakeNurbs cuts it later.
            if (std::fabs(v - apex) > 1e-6) {
                if (v < apex)
                    hi = apex;
                else
                    lo = apex;
                break;
            }
        }
    } else if (std::isfinite(apex)) {
        double low[3], high[3];
        G_boxbre(box, &low[0], &low[1], &low[2], &high[0], &high[1], &high[2]);
        // The box size is the yardstick for being near. With a diagonal of 10, an apex 40 along
        // the generator from the end of the range is taken in because 50 > 40, and one 60 away is
        // left out.
        double const diagonal = Distance(surfacemodule::Point(low[0], low[1], low[2]), surfacemodule::Point(high[0], high[1], high[2]));
        point p1, p2;
        if (lo > apex) {
            QX_CHECK(Evaluate(0.0, lo, p1));
            QX_CHECK(Evaluate(0.0, apex, p2));
            if (5.0 * diagonal > Distance(p1, p2))
                lo = apex;
        } else if (apex > hi) {
            QX_CHECK(Evaluate(0.0, hi, p1));
            QX_CHECK(Evaluate(0.0, apex, p2));
            if (5.0 * diagonal > Distance(p1, p2))
                hi = apex;
        }
    }
    QX_CHECK(BoundInfinite(0.0, 360.0, lo, hi));
    return 1000;
}

long QxSpxCone::BoundInfinite(double, double, double v0, double v1)
{
    vStart = std::fabs(v0) < 1e-12 ? 0.0 : v0;
    vEnd = std::fabs(v1) < 1e-12 ? 0.0 : v1;
    return 1000;
}

long QxSpxCone::MakeCopy(QxSpxSurface*& copy) const
{
    QxSpxCone* made = new QxSpxCone;
    if (!made)
        return QX_FAIL(1002);
    made->SetCone(system, radius, minorRadius, semiAngle, vStart, vEnd, vScale);
    copy = made;
    QX_CHECK(made->MimicAttributes(this));
    return 1000;
}

long QxSpxCone::MakeNurbs(stacks* workspace, double tolerance, surface*& result) const
{
    if (IsInfinite())
        return QX_FAIL(2326);
    QX_CHECK(QxSpxCone::MakeNurbs(workspace, tolerance, 0.0, 360.0, vStart, vEnd, result));
    return 1000;
}

// Rules between two section arcs as the cylinder does, but first trims the window so that it does
// not pass through the apex, where the section would turn inside out.
long QxSpxCone::MakeNurbs(stacks* workspace, double, double windowU0, double windowU1, double windowV0,
                          double windowV1, surface*& result) const
{
    if (!std::isfinite(windowU0) || !std::isfinite(windowU1) || !std::isfinite(windowV0) ||
        !std::isfinite(windowV1) || windowU0 == windowU1 || windowV0 == windowV1)
        return QX_FAIL(1001);
    double const u0 = std::min(windowU0, windowU1);
    double const u1 = std::max(windowU0, windowU1);
    double v0 = std::min(windowV0, windowV1);
    double v1 = std::max(windowV0, windowV1);
    // A window across the apex keeps its longer side.
    double const apex = GetApexV();
    // With the apex at -1, a window from -3 to 4 has sides of 2 and 5 and becomes -1 to 4. Equal
    // sides keep the lower one. An infinite apex never satisfies the condition.
    if (v0 < apex && apex < v1) {
        if (std::fabs(v1 - apex) > std::fabs(v0 - apex))
            v0 = apex;
        else
            v1 = apex;
    }
    QxSpxStack own;
    curve* first = nullptr;
    curve* second = nullptr;
    QX_CHECK(MakeConeCircle(own(), u0, u1, v0, first));
    QX_CHECK(MakeConeCircle(own(), u0, u1, v1, second));
    QX_CHECK(MakeRawSurface(workspace, result));
    QX_SPX(N_cmsrls(first, second, 2, result, own(), workspace));
    QxAnalyticNurbsCheck check;
    check.kind = QxAnalyticNurbsCheck::cone;
    check.radius = radius;
    check.minorRadius = minorRadius;
    check.semiAngle = semiAngle;
    check.outer = true;
    QX_CHECK(CheckAnalyticNurbsSamples(result, system, check));
    // The corners are the cone's own, which a cone that is not circular
    // cannot evaluate.
    double origin = 0.0;
    G_vecmag(system.GetOrigin(), &origin);
    // The added 1.0 keeps the tolerance above zero for a cone whose radius is 0 and whose origin
    // is at zero, a valid case when the system sits at the apex.
    QX_CHECK(AssertSurfaceAndNURBSAgree(this, u0, u1, v0, v1, result, 1e-8 * (std::fabs(radius) + origin + 1.0)));
    return 1000;
}

long QxSpxCone::CanOnlyEvaluateInParameterRange(bool& forU, bool& forV) const
{
    forU = false;
    forV = false;
    return 1000;
}

// ===========================================================================
// Sphere
// ===========================================================================

static double const s_twoPi = 6.283185307179586;
static double const s_halfPi = 1.5707963267948966;

QxSpxSphere::QxSpxSphere() : radius(0.0) {}
QxSpxSphere::~QxSpxSphere() {}

// Stores the radius with whatever sign it has; FindDistanceToSurface takes its absolute value for
// that reason.
long QxSpxSphere::SetSphere(QxCoordinateSystem const& given, double r)
{
    system = given;
    radius = r;
    return 1000;
}

long QxSpxSphere::SetSphere(point const& origin, point const& xAxis, point const& yAxis, point const& zAxis, double r)
{
    // Set up on a copy: a failed set-up leaves the sphere as it was.
    QxCoordinateSystem made;
    QX_CHECK(made.SetSystem(origin, xAxis, yAxis, zAxis));
    return SetSphere(made, r);
}

// Uses the global axes, so longitude starts at global x and the poles lie along global z.
long QxSpxSphere::SetSphere(point const& centre, double r)
{
    return SetSphere(centre, surfacemodule::Point(1.0, 0.0, 0.0), surfacemodule::Point(0.0, 1.0, 0.0), surfacemodule::Point(0.0, 0.0, 1.0), r);
}

// Finds longitude and latitude, then evaluates them and compares with the point where the ray from
// the centre through p meets the sphere. p itself may lie off the sphere. u and v are written only
// after the comparison succeeds, so a failure leaves them untouched.
long QxSpxSphere::ProjectToSphere(point const& p, double& u, double& v) const
{
    double x = 0.0, y = 0.0, z = 0.0;
    QX_CHECK(system.GlobalToLocal(p, x, y, z));
    double angle = std::atan2(y, x);
    // The distance from the axis, taken where the division is stable.
    double const fromAxis = std::fabs(std::cos(angle)) < 0.1 ? y / std::sin(angle) : x / std::cos(angle);
    // For the local point (0, 2, 2) the cosine of the longitude is almost 0, so the distance is
    // taken as 2 / 1 and the latitude is 45 degrees. That distance is not negative, which keeps
    // the latitude between -90 and 90 degrees.
    double const latitude = std::atan2(z, fromAxis);
    if (angle < 0.0)
        angle += s_twoPi;
    // The point found must be where the ray from the centre meets the sphere.
    point const& centre = system.GetOrigin();
    point n = surfacemodule::Point(p.x - centre.x, p.y - centre.y, p.z - centre.z);
    QX_SPX(G_vecnip(&n));
    point const onRay = surfacemodule::Point(centre.x + radius * n.x, centre.y + radius * n.y, centre.z + radius * n.z);
    point found;
    QX_CHECK(Evaluate(angle, latitude, found));
    double centreLength = 0.0;
    G_vecmag(centre, &centreLength);
    // Scales with the radius and the distance of the centre from zero, as rounding does. The test
    // below is written so that a distance that is not a number fails as well.
    double const allowed = 1e-8 * (std::fabs(radius) + centreLength);
    if (!(allowed > Distance(onRay, found)))
        return QX_FAIL(qx_assert2(false, "QxSpxSurface", __LINE__, 2329L));
    u = angle;
    v = latitude;
    return 1000;
}

// Turns the coordinate system, not the sphere, so that the middle of the given window comes to lie
// on the new x axis, which for a positive radius is longitude 0 and latitude 0, away from the
// poles. Parameters computed before the call refer to the old system and have to be projected
// again.
long QxSpxSphere::Realign(double u0, double u1, double v0, double v1)
{
    double const um = (u0 + u1) / 2.0, vm = (v0 + v1) / 2.0;
    point const& centre = system.GetOrigin();
    point a, b;
    QX_CHECK(Evaluate(um, vm, a));
    // A second point a quarter turn further at the same latitude; together with the first it spans
    // the plane whose normal becomes the new pole axis.
    QX_CHECK(Evaluate(um + s_halfPi, vm, b));
    a = surfacemodule::Point(a.x - centre.x, a.y - centre.y, a.z - centre.z);
    b = surfacemodule::Point(b.x - centre.x, b.y - centre.y, b.z - centre.z);
    point c, d;
    // c is perpendicular to a, so the window's middle ends up on the equator, and d = c x a
    // completes a right-handed set. A window centred at (0, 0) yields the old axes again.
    G_veccro(a, b, &c);
    G_veccro(c, a, &d);
    QxCoordinateSystem moved;
    QX_CHECK(moved.SetSystem(centre, a, d, c));
    system = moved;
    return 1000;
}

// Uses the Transform with a single scale, because one radius cannot express a different stretch
// along each axis.
long QxSpxSphere::Transform(rmatrix const* matrix)
{
    QxCoordinateSystem moved = system;
    double scale = 1.0;
    QX_CHECK(moved.Transform(matrix, scale));
    system = moved;
    radius *= scale;
    return 1000;
}

long QxSpxSphere::Serialize(QxLowLevelAsciiOutput& output) const
{
    QX_CHECK(QxPutText(output, "QxSpxSphere\n"));
    QX_CHECK(::Serialize(system, output));
    QX_CHECK(QxPutDouble(output, "%.15g", radius));
    QX_CHECK(QxPutText(output, "\n"));
    return 1000;
}

long QxSpxSphere::UnSerialize(QxLowLevelAsciiReader& reader, stacks*)
{
    QxCoordinateSystem read;
    QX_CHECK(::UnSerialize(reader, read));
    double r = 0.0;
    QX_CHECK(my_ReadDouble(reader, r));
    QX_CHECK(SetSphere(read, r));
    return 1000;
}

int QxSpxSphere::GetMinorType() const { return 4; }

long QxSpxSphere::GetTypeString(QxStdString& text) const
{
    text = "sphere";
    QX_CHECK(QxFOIsOkay(text));
    return 1000;
}

long QxSpxSphere::GetParameterRange(double& u0, double& u1, double& v0, double& v1) const
{
    u0 = 0.0;
    u1 = s_twoPi;
    v0 = -s_halfPi;
    v1 = s_halfPi;
    return 1000;
}

bool QxSpxSphere::CanEvaluate() const { return true; }

long QxSpxSphere::Evaluate(double u, double v, point& result) const
{
    // Radius of the circle of latitude v. It shrinks to nothing at the poles, where every u gives
    // the same point and du vanishes.
    double const ring = radius * std::cos(v);
    system.LocalToGlobal(ring * std::cos(u), ring * std::sin(u), radius * std::sin(v), result);
    return 1000;
}

bool QxSpxSphere::CanEvaluateDeriv() const { return true; }

long QxSpxSphere::EvaluateDeriv(double u, double v, point& du, point& dv, point& duv) const
{
    double const cu = std::cos(u), su = std::sin(u), cv = std::cos(v), sv = std::sin(v);
    system.LocalVectorToGlobal(-radius * cv * su, radius * cv * cu, 0.0, du);
    system.LocalVectorToGlobal(-radius * sv * cu, -radius * sv * su, radius * cv, dv);
    system.LocalVectorToGlobal(radius * sv * su, -radius * sv * cu, 0.0, duv);
    return 1000;
}

bool QxSpxSphere::CanDropPoint() const { return true; }

long QxSpxSphere::DropPoint(point const& p, double& u, double& v) const
{
    QX_CHECK(ProjectToSphere(p, u, v));
    return 1000;
}

bool QxSpxSphere::NurbsParameterizationCorrect() const { return false; }
bool QxSpxSphere::CanCorrectForNurbsParameterization() const { return false; }
bool QxSpxSphere::IsInfinite() const { return false; }

long QxSpxSphere::MakeCopy(QxSpxSurface*& copy) const
{
    QxSpxSphere* made = new QxSpxSphere;
    if (!made)
        return QX_FAIL(1002);
    made->SetSphere(system, radius);
    copy = made;
    QX_CHECK(made->MimicAttributes(this));
    return 1000;
}

// True when the record's normal at (0.5, 0.5) points away from the centre:
// every clearly non-zero normal component agrees in sign with the point's
// offset from the centre.
static long my_NormalPointsAway(surface const* record, point const& centre, bool& away)
{
    point p, su, sv, normal;
    // Evaluated in the middle of the patch, clear of the poles, where the sides collapse and the
    // partial derivatives give no dependable normal.
    QX_SPX(N_surnor(record, 0.5, 0.5, 1, 1, &p, &su, &sv, &normal));
    double const n[3] = {normal.x, normal.y, normal.z};
    double const d[3] = {p.x - centre.x, p.y - centre.y, p.z - centre.z};
    away = true;
    for (int k = 0; k < 3; ++k)
        if (std::fabs(n[k]) > 1e-4 && !(n[k] * d[k] > 0.0))
            away = false;
    return 1000;
}

// Revolves a half circle about the pole axis, always for the whole sphere. The order matters: the
// swap makes longitude the first direction, and only then does reversing the normal leave the
// poles on the v sides.
long QxSpxSphere::MakeNurbs(stacks* workspace, double, surface*& result) const
{
    QxSpxStack own;
    curve* halfCircle = nullptr;
    QX_CHECK(MakeRawCurve(own(), halfCircle));
    point const& centre = system.GetOrigin();
    // From the north pole (0 degrees) through the +x point to the south pole.
    QX_SPX(N_concir(centre, system.GetZAxis(), system.GetXAxis(), radius, 0.0, 180.0, 2, halfCircle, own()));
    QX_CHECK(MakeRawSurface(workspace, result));
    QX_SPX(N_cmsrev(halfCircle, centre, system.GetZAxis(), 360.0, 2, result, workspace));
    // The revolution runs along the profile first; the sphere's own u is the
    // longitude and its v the latitude, so the NURBS must turn first and have
    // its poles on the v sides, as the collapsed sides the sphere reports say.
    QX_SPX(U_swapuv(result, workspace));
    // Turning then around the pole axis westwards makes the normal point away
    // from the centre.
    QX_CHECK(QxReverseSurfaceNormal(result));
    bool away = false;
    // A last test that the swap and the reversal together gave an outward normal; an inward one is
    // reported as failure instead of being passed on.
    QX_CHECK(my_NormalPointsAway(result, centre, away));
    if (!away)
        return QX_FAIL(qx_assert2(false, "QxSpxSurface", __LINE__, 2329L));
    return 1000;
}

int QxSpxSphere::CanFindDistanceToSurface() const { return 1; }

// Needs no projection, so it also works at the centre, where no direction exists. Inside points
// count as positive: with radius 5, a point 2 from the centre is 3 away.
long QxSpxSphere::FindDistanceToSurface(point p, double& distance) const
{
    distance = std::fabs(Distance(p, system.GetOrigin()) - std::fabs(radius));
    return 1000;
}

// ===========================================================================
// Torus
// ===========================================================================

QxSpxTorus::QxSpxTorus() : majorRadius(0.0), minorRadius(0.0), selectOuter(false) {}
QxSpxTorus::~QxSpxTorus() {}

long QxSpxTorus::SetTorus(QxCoordinateSystem const& given, double major, double minor, bool outer)
{
    // Written as a negated comparison so that values that are not numbers are refused too. The
    // check precedes the assignments, so a refused call leaves the torus as it was.
    if (!(major > 0.0) || !(minor > 0.0))
        return QX_FAIL(1001);
    system = given;
    majorRadius = major;
    minorRadius = minor;
    selectOuter = outer;
    return 1000;
}

long QxSpxTorus::SetTorus(QxCoordinateSystem const& given, double major, double minor)
{
    return SetTorus(given, major, minor, false);
}

long QxSpxTorus::SetTorus(point const& origin, point const& xAxis, point const& yAxis, point const& zAxis,
                          double major, double minor, bool outer)
{
    if (!(major > 0.0) || !(minor > 0.0))
        return QX_FAIL(1001);
    QxCoordinateSystem made;
    QX_CHECK(made.SetSystem(origin, xAxis, yAxis, zAxis));
    return SetTorus(made, major, minor, outer);
}

// IsDegenerate takes no radii and judges the object itself, so it can be asked only after the
// values are stored. A call refused for being degenerate therefore leaves those values in the
// torus.
long QxSpxTorus::SetTorus(point const& origin, point const& xAxis, point const& yAxis, point const& zAxis,
                          double major, double minor)
{
    QX_CHECK(SetTorus(origin, xAxis, yAxis, zAxis, major, minor, false));
    if (IsDegenerate())
        return QX_FAIL(1001);
    return 1000;
}

long QxSpxTorus::SetTorus(point const& origin, point const& axis, double major, double minor)
{
    point x, y;
    QX_CHECK(surfacemodule::FindTwoPerpendicularVectors(axis, x, y));
    QX_CHECK(SetTorus(origin, x, y, axis, major, minor));
    return 1000;
}

// Counterpart for tori whose generating circle crosses the axis; outer selects which of the two
// sheets is meant. A torus that is not degenerate is refused with 1001, again after its values are
// stored.
long QxSpxTorus::SetDegenerateTorus(QxCoordinateSystem const& given, double major, double minor, bool outer)
{
    QX_CHECK(SetTorus(given, major, minor, outer));
    if (!IsDegenerate())
        return QX_FAIL(1001);
    return 1000;
}

long QxSpxTorus::SetDegenerateTorus(point const& origin, point const& xAxis, point const& yAxis,
                                    point const& zAxis, double major, double minor, bool outer)
{
    QX_CHECK(SetTorus(origin, xAxis, yAxis, zAxis, major, minor, outer));
    if (!IsDegenerate())
        return QX_FAIL(1001);
    return 1000;
}

long QxSpxTorus::SetDegenerateTorus(point const& origin, point const& axis, double major, double minor,
                                    bool outer)
{
    point x, y;
    QX_CHECK(surfacemodule::FindTwoPerpendicularVectors(axis, x, y));
    QX_CHECK(SetDegenerateTorus(origin, x, y, axis, major, minor, outer));
    return 1000;
}

// The signed distance from the axis along the direction phi and the angle
// around the generating circle of a local point.
static void my_TorusAngles(double a, double b, double c, double phi, double major, double& theta)
{
    // Divides by whichever of cosine and sine is large enough, so the divisor is at least 0.5 in
    // size. For the local point (3, 0, 1) with major radius 2, phi = 0 gives rho 3 and theta 45
    // degrees; the opposite direction gives rho -3 and theta atan2(1, -5), about 169 degrees.
    double const rho = std::fabs(std::cos(phi)) > 0.5 ? a / std::cos(phi) : b / std::sin(phi);
    theta = std::atan2(c, rho - major);
}

long QxSpxTorus::ProjectToTorus(point const& p, double& u, double& v) const
{
    double a = 0.0, b = 0.0, c = 0.0;
    QX_CHECK(system.GlobalToLocal(p, a, b, c));
    // On the inner sheet the ring radius in Evaluate is negative, so a point lies opposite the
    // direction its u names. With radii 1 and 2, u = 0 and v = pi give the local point (-1, 0, 0),
    // and negating both arguments leads back to u = 0. Both angles come from atan2, so they can be
    // negative although GetParameterRange starts u at 0.
    u = CountsAsOuter() ? std::atan2(b, a) : std::atan2(-b, -a);
    my_TorusAngles(a, b, c, u, majorRadius, v);
    return 1000;
}

// Lets the sample points vote on the sheet: each is projected on both, and the nearer one gets the
// vote. The system and both radii have to be set beforehand, and since the setters store a flag of
// their own, this has to come after them. A failing point leaves the old flag.
long QxSpxTorus::SetSelectOuterFlag(QxStdVector<point> const& points)
{
    int outerCount = 0, innerCount = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        point const& p = points[i];
        double a = 0.0, b = 0.0, c = 0.0;
        QX_CHECK(system.GlobalToLocal(p, a, b, c));
        double const phi1 = std::atan2(b, a), phi2 = std::atan2(-b, -a);
        double theta1 = 0.0, theta2 = 0.0;
        my_TorusAngles(a, b, c, phi1, majorRadius, theta1);
        my_TorusAngles(a, b, c, phi2, majorRadius, theta2);
        point p1, p2;
        QX_CHECK(Evaluate(phi1, theta1, p1));
        QX_CHECK(Evaluate(phi2, theta2, p2));
        if (Distance(p2, p) < Distance(p1, p))
            ++innerCount;
        else
            ++outerCount;
    }
    // Outer wins a tie, and so also an empty list.
    selectOuter = outerCount >= innerCount;
    return 1000;
}

// Turns the system about its own axis so that u = 0 falls on the middle of the given range. A
// range from 90 to 180 degrees, given in radians, puts the new x axis at the old 135 degrees. v
// keeps its meaning, but u values from before the call are shifted.
long QxSpxTorus::Realign(double u0, double u1)
{
    double const um = (u0 + u1) / 2.0;
    point const& origin = system.GetOrigin();
    point p;
    // At v = 0 the point lies in the plane of the spine circle, so its offset from the origin is
    // perpendicular to the axis and can serve directly as the x axis.
    QX_CHECK(Evaluate(um, 0.0, p));
    p = surfacemodule::Point(p.x - origin.x, p.y - origin.y, p.z - origin.z);
    point y;
    G_veccro(system.GetZAxis(), p, &y);
    QxCoordinateSystem moved;
    QX_CHECK(moved.SetSystem(origin, p, y, system.GetZAxis()));
    system = moved;
    return 1000;
}

long QxSpxTorus::Transform(rmatrix const* matrix)
{
    QxCoordinateSystem moved = system;
    double scale = 1.0;
    QX_CHECK(moved.Transform(matrix, scale));
    system = moved;
    // Both radii take the same factor, so their ratio, and with it the v limits of a degenerate
    // torus, is unchanged.
    majorRadius *= scale;
    minorRadius *= scale;
    return 1000;
}

long QxSpxTorus::Serialize(QxLowLevelAsciiOutput& output) const
{
    QX_CHECK(QxPutText(output, "QxSpxTorus\n"));
    QX_CHECK(::Serialize(system, output));
    QX_CHECK(QxPutDouble(output, "%.15g", majorRadius));
    QX_CHECK(QxPutText(output, " "));
    QX_CHECK(QxPutDouble(output, "%.15g", minorRadius));
    QX_CHECK(QxPutText(output, " "));
    QX_CHECK(QxPutInt(output, selectOuter ? 1 : 0));
    QX_CHECK(QxPutText(output, "\n"));
    return 1000;
}

long QxSpxTorus::UnSerialize(QxLowLevelAsciiReader& reader, stacks*)
{
    QxCoordinateSystem read;
    QX_CHECK(::UnSerialize(reader, read));
    double major = 0.0, minor = 0.0;
    QX_CHECK(my_ReadDouble(reader, major));
    QX_CHECK(my_ReadDouble(reader, minor));
    int flag = 0;
    QX_CHECK(reader.SkipWhitespace());
    QX_CHECK(reader.ReadInt(flag));
    // Only the value 1 selects the outer sheet. SetTorus also checks the radii that were read, so
    // a record with a radius of zero or less fails here.
    QX_CHECK(SetTorus(read, major, minor, flag == 1));
    return 1000;
}

int QxSpxTorus::GetMinorType() const { return 5; }

long QxSpxTorus::GetTypeString(QxStdString& text) const
{
    text = IsDegenerate() ? "degenerate torus" : "torus";
    QX_CHECK(QxFOIsOkay(text));
    return 1000;
}

long QxSpxTorus::GetParameterRange(double& u0, double& u1, double& v0, double& v1) const
{
    u0 = 0.0;
    u1 = s_twoPi;
    if (!IsDegenerate()) {
        v0 = 0.0;
        v1 = s_twoPi;
    } else {
        // The angle at which the ring radius major + minor * cos(v) becomes zero and the circle
        // meets the axis. With radii 1 and 2 it is 120 degrees: the outer sheet runs from -120 to
        // 120 degrees, the inner one from 120 to 240, and the two meet on the axis.
        double const alpha = std::acos(-majorRadius / minorRadius);
        v0 = selectOuter ? -alpha : alpha;
        v1 = selectOuter ? alpha : s_twoPi - alpha;
    }
    return 1000;
}

bool QxSpxTorus::CanEvaluate() const { return true; }

long QxSpxTorus::Evaluate(double u, double v, point& result) const
{
    // Distance from the axis, with a sign: it is negative where the generating circle has crossed
    // the axis, which moves the point to the opposite side.
    double const ring = majorRadius + minorRadius * std::cos(v);
    system.LocalToGlobal(ring * std::cos(u), ring * std::sin(u), minorRadius * std::sin(v), result);
    return 1000;
}

bool QxSpxTorus::CanEvaluateDeriv() const { return true; }

long QxSpxTorus::EvaluateDeriv(double u, double v, point& du, point& dv, point& duv) const
{
    double const cu = std::cos(u), su = std::sin(u), cv = std::cos(v), sv = std::sin(v);
    double const ring = majorRadius + minorRadius * cv;
    system.LocalVectorToGlobal(-ring * su, ring * cu, 0.0, du);
    system.LocalVectorToGlobal(-minorRadius * sv * cu, -minorRadius * sv * su, minorRadius * cv, dv);
    system.LocalVectorToGlobal(minorRadius * sv * su, -minorRadius * sv * cu, 0.0, duv);
    return 1000;
}

bool QxSpxTorus::NurbsParameterizationCorrect() const { return false; }
bool QxSpxTorus::CanCorrectForNurbsParameterization() const { return false; }
bool QxSpxTorus::IsInfinite() const { return false; }

long QxSpxTorus::MakeCopy(QxSpxSurface*& copy) const
{
    QxSpxTorus* made = new QxSpxTorus;
    if (!made)
        return QX_FAIL(1002);
    // SetTorus refuses radii that are not positive, as a freshly constructed torus has, so the
    // status is examined here and the new object deleted before the failure is returned.
    long const status = made->SetTorus(system, majorRadius, minorRadius, selectOuter);
    if (status != 1000) {
        delete made;
        return QX_FAIL(status);
    }
    copy = made;
    QX_CHECK(made->MimicAttributes(this));
    return 1000;
}

// Revolves an arc of the generating circle about the axis. For a degenerate torus only the arc of
// the selected sheet is used, since a full circle would sweep out both sheets and cross itself on
// the axis.
long QxSpxTorus::MakeNurbs(stacks* workspace, double, surface*& result) const
{
    double start = 0.0, end = 360.0;
    if (IsDegenerate()) {
        // Same limits as in GetParameterRange, but in degrees for N_concir and shifted by a full
        // turn for the outer sheet so that both are positive. Radii 1 and 2 give 240 to 480 for
        // the outer sheet and 120 to 240 for the inner one.
        double const beta = std::acos(-majorRadius / minorRadius) * 57.29577951308232;
        start = selectOuter ? 360.0 - beta : beta;
        end = selectOuter ? 360.0 + beta : 360.0 - beta;
    } else if (std::fabs(minorRadius - majorRadius) < 1e-10) {
        // A horn torus: the profile starts and ends on the axis.
        start = 180.0;
        end = 540.0;
    }
    point centre;
    // Centre of the generating circle at u = 0, one major radius out along the local x axis.
    system.LocalToGlobal(majorRadius, 0.0, 0.0, centre);
    QxSpxStack own;
    curve* profile = nullptr;
    QX_CHECK(MakeRawCurve(own(), profile));
    QX_SPX(N_concir(centre, system.GetXAxis(), system.GetZAxis(), minorRadius, start, end, 2, profile, own()));
    QX_CHECK(MakeRawSurface(workspace, result));
    QX_SPX(N_cmsrev(profile, system.GetOrigin(), system.GetZAxis(), 360.0, 2, result, workspace));
    // The revolution runs along the profile first, which turns the normal
    // towards the spine circle; the torus itself faces away from it, as its
    // derivatives say and as the readers' face senses presume. The turn
    // around the axis is reversed, over the same range, so that the
    // profile's range stays the first direction's.
    QX_SPX(U_swapuv(result, workspace));
    QX_CHECK(QxReverseSurfaceNormal(result));
    QX_SPX(U_swapuv(result, workspace));
    QxAnalyticNurbsCheck check;
    check.kind = QxAnalyticNurbsCheck::torus;
    check.radius = majorRadius;
    check.minorRadius = minorRadius;
    check.semiAngle = 0.0;
    // Tells the sample check which sheet to expect, by the same rule that ProjectToTorus uses to
    // choose the direction.
    check.outer = CountsAsOuter();
    QX_CHECK(CheckAnalyticNurbsSamples(result, system, check));
    return 1000;
}

// ===========================================================================
// Reading: the analytic surface tags

// ===========================================================================

static long my_MakeAnalyticOfTag(QxStdString const& tag, stacks*, QxSpxObject*& object)
{
    // Cleared first, so an unknown tag leaves a null object. That case returns a plain 1001
    // instead of going through QX_FAIL, unlike the failed allocation below. The objects made here
    // still have zero sizes and are usable only after UnSerialize.
    object = nullptr;
    if (tag == "QxSpxCylinder")
        object = new QxSpxCylinder;
    else if (tag == "QxSpxCone")
        object = new QxSpxCone;
    else if (tag == "QxSpxSphere")
        object = new QxSpxSphere;
    else if (tag == "QxSpxTorus")
        object = new QxSpxTorus;
    else
        return 1001;
    if (!object)
        return QX_FAIL(1002);
    return 1000;
}

// A static object, so its construction needs no explicit call from elsewhere. The function is
// passed as a template argument and is thus bound at compile time; a new analytic surface needs
// only another branch in it.
static QxSpxTagRegistration<&my_MakeAnalyticOfTag> s_analyticTags;
