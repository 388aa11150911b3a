#include "QxSpxSurface.h"

#include <algorithm>
#include <cmath>

// Analytic surfaces of the neutral model. Reports go out under the surface
// family's name.

static long my_Fail(long code, int line)
{
    gkos_ErrorMessage(code, "QxSpxSurface", line, static_cast<unsigned short const*>(nullptr));
    return code;
}
#define QX_FAIL(code) my_Fail((code), __LINE__)
#define QX_CHECK(expr)                                                                            \
    do {                                                                                          \
        long qx_status_ = (expr);                                                                 \
        if (qx_status_ != 1000)                                                                   \
            return my_Fail(qx_status_, __LINE__);                                                 \
    } while (0)
#define QX_SPX(expr)                                                                              \
    do {                                                                                          \
        if ((expr) != 0) {                                                                        \
            long qx_status_ = ConvertSpxErrorToGkStatus();                                        \
            if (qx_status_ != 1000)                                                               \
                return my_Fail(qx_status_, __LINE__);                                             \
        }                                                                                         \
    } while (0)

static double const s_degree = 0.017453292519943295;

static point my_Point(double x, double y, double z)
{
    point p;
    p.x = x;
    p.y = y;
    p.z = z;
    return p;
}

static long my_ReadDouble(QxLowLevelAsciiReader& reader, double& value)
{
    QX_CHECK(reader.SkipWhitespace());
    QX_CHECK(reader.ReadDouble(value));
    return 1000;
}

// The patch between two elliptic sections (local heights, radii along local
// x and y, one per end of v) over the angles u0 to u1 in degrees: quadratic rational
// arcs of at most a quarter turn with the same weights on both sections, so
// the straight rulings between them are exact.
static long my_RuledSections(QxCoordinateSystem const& system, double u0, double u1, double v0, double v1,
                             double const heights[2], double const xRadii[2], double const yRadii[2],
                             stacks* workspace, surface*& result)
{
    double const spanCount = std::ceil((u1 - u0) / 90.0 - 1e-12);
    if (!(spanCount >= 1.0) || spanCount > 1000.0)
        return QX_FAIL(1001);
    int const segments = static_cast<int>(spanCount);
    int const lastU = 2 * segments;
    QX_CHECK(MakeRawSurface(workspace, result));
    QX_SPX(U_surchk(result, lastU, 1, 2, 1, lastU + 3, 3, "QxSpxSurface::MakeNurbs", workspace));
    int n = 0, m = 0, ku = 0, kv = 0;
    short du = 0, dv = 0;
    cpoint** rows = nullptr;
    double* knotsU = nullptr;
    double* knotsV = nullptr;
    U_surbre(result, &n, &m, &rows, &du, &dv, &ku, &kv, &knotsU, &knotsV);
    if (!rows || !knotsU || !knotsV || n != lastU || m != 1 || ku != lastU + 3 || kv != 3)
        return QX_FAIL(1001);
    double const step = (u1 - u0) / segments;
    knotsU[0] = knotsU[1] = knotsU[2] = u0;
    for (int s = 1; s < segments; ++s)
        knotsU[2 * s + 1] = knotsU[2 * s + 2] = u0 + s * step;
    knotsU[lastU + 1] = knotsU[lastU + 2] = knotsU[lastU + 3] = u1;
    knotsV[0] = knotsV[1] = v0;
    knotsV[2] = knotsV[3] = v1;
    double const middleWeight = std::cos(0.5 * step * s_degree);
    for (int i = 0; i <= lastU; ++i) {
        double const theta = (u0 + 0.5 * i * step) * s_degree;
        bool const middle = (i % 2) == 1;
        double const grow = middle ? 1.0 / middleWeight : 1.0;
        for (int j = 0; j < 2; ++j) {
            point p;
            system.LocalToGlobal(xRadii[j] * std::cos(theta) * grow, yRadii[j] * std::sin(theta) * grow, heights[j],
                                 p);
            A_weight(p, middle ? middleWeight : 1.0, &rows[i][j]);
        }
    }
    return 1000;
}

// ===========================================================================
// Cylinder
// ===========================================================================

QxSpxCylinder::QxSpxCylinder() : radius(0.0), minorRadius(0.0), vStart(0.0), vEnd(0.0), vScale(1.0) {}
QxSpxCylinder::~QxSpxCylinder() {}

bool QxSpxCylinder::IsCircular() const { return std::fabs(radius - minorRadius) < 1e-12; }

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

long QxSpxCylinder::SetCylinder(QxCoordinateSystem const& given, double r, double rMinor, double halfHeight,
                                double scale)
{
    return SetCylinder(given, r, rMinor, -halfHeight, halfHeight, scale);
}

long QxSpxCylinder::SetCylinder(QxCoordinateSystem const& given, double r, double halfHeight, double scale)
{
    return SetCylinder(given, r, r, halfHeight, scale);
}

long QxSpxCylinder::SetCylinder(QxCoordinateSystem const& given, double r)
{
    return SetCylinder(given, r, r, 0.0, 1.0);
}

long QxSpxCylinder::SetCylinder(point const& origin, point const& xAxis, point const& yAxis, point const& zAxis,
                                double r, double halfHeight, double scale)
{
    QxCoordinateSystem made;
    QX_CHECK(made.SetSystem(origin, xAxis, yAxis, zAxis));
    return SetCylinder(made, r, halfHeight, scale);
}

long QxSpxCylinder::SetCylinder(point const& origin, point const& xAxis, point const& yAxis, point const& zAxis,
                                double r)
{
    return SetCylinder(origin, xAxis, yAxis, zAxis, r, 0.0, 1.0);
}

long QxSpxCylinder::ProjectToCylinder(point const& p, double& u, double& v) const
{
    double a = 0.0, b = 0.0, c = 0.0;
    QX_CHECK(system.GlobalToLocal(p, a, b, c));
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
    radius *= sx;
    minorRadius *= sy;
    vScale *= sz;
    return 1000;
}

long QxSpxCylinder::Serialize(QxLowLevelAsciiOutput& output) const
{
    QX_CHECK(QxPutText(output, "QxSpxCylinder\n"));
    QX_CHECK(::Serialize(system, output));
    double const values[5] = {radius, minorRadius, vStart, vEnd, vScale};
    for (int i = 0; i < 5; ++i) {
        if (i)
            QX_CHECK(QxPutText(output, " "));
        QX_CHECK(QxPutDouble(output, "%.15g", values[i]));
    }
    QX_CHECK(QxPutText(output, "\n"));
    return 1000;
}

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
    v0 = vStart;
    v1 = vEnd;
    return 1000;
}

bool QxSpxCylinder::CanEvaluate() const { return true; }

long QxSpxCylinder::Evaluate(double u, double v, point& result) const
{
    double const theta = u * s_degree;
    system.LocalToGlobal(radius * std::cos(theta), minorRadius * std::sin(theta), vScale * v, result);
    return 1000;
}

bool QxSpxCylinder::CanEvaluateDeriv() const { return true; }

long QxSpxCylinder::EvaluateDeriv(double u, double, point& du, point& dv, point& duv) const
{
    double const theta = u * s_degree;
    system.LocalVectorToGlobal(-radius * std::sin(theta) * s_degree, minorRadius * std::cos(theta) * s_degree, 0.0,
                               du);
    system.LocalVectorToGlobal(0.0, 0.0, vScale, dv);
    duv = my_Point(0.0, 0.0, 0.0);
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

bool QxSpxCylinder::NurbsParameterizationCorrect() const { return false; }
bool QxSpxCylinder::CanCorrectForNurbsParameterization() const { return false; }
bool QxSpxCylinder::IsInfinite() const { return vStart == 0.0 && vEnd == 0.0; }

long QxSpxCylinder::BoundInfinite(minmaxbox const* box)
{
    double low[3], high[3];
    G_boxbre(box, &low[0], &low[1], &low[2], &high[0], &high[1], &high[2]);
    double lo = 1e50, hi = -1e50;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k) {
                point const corner = my_Point(i ? high[0] : low[0], j ? high[1] : low[1], k ? high[2] : low[2]);
                double a = 0.0, b = 0.0, c = 0.0;
                QX_CHECK(system.GlobalToLocal(corner, a, b, c));
                lo = std::min(lo, c / vScale);
                hi = std::max(hi, c / vScale);
            }
    double const span = hi - lo;
    QX_CHECK(BoundInfinite(0.0, 360.0, lo - 0.1 * span, hi + 0.1 * span));
    return 1000;
}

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
    copy = made;
    QX_CHECK(made->MimicAttributes(this));
    return 1000;
}

long QxSpxCylinder::MakeNurbs(stacks* workspace, double tolerance, surface*& result) const
{
    if (IsInfinite())
        return QX_FAIL(2326);
    QX_CHECK(QxSpxCylinder::MakeNurbs(workspace, tolerance, 0.0, 360.0, vStart, vEnd, result));
    return 1000;
}

long QxSpxCylinder::MakeNurbs(stacks* workspace, double, double windowU0, double windowU1, double windowV0,
                              double windowV1, surface*& result) const
{
    if (!std::isfinite(windowU0) || !std::isfinite(windowU1) || !std::isfinite(windowV0) ||
        !std::isfinite(windowV1) || windowU0 == windowU1 || windowV0 == windowV1)
        return QX_FAIL(1001);
    double const u0 = std::min(windowU0, windowU1);
    double const u1 = std::max(windowU0, windowU1);
    double const v0 = std::min(windowV0, windowV1);
    double const v1 = std::max(windowV0, windowV1);
    double const heights[2] = {vScale * v0, vScale * v1};
    double const xRadii[2] = {radius, radius};
    double const yRadii[2] = {minorRadius, minorRadius};
    QX_CHECK(my_RuledSections(system, u0, u1, v0, v1, heights, xRadii, yRadii, workspace, result));
    // The patch's corners must be the surface's corners, and points across
    // the patch must lie on the section's closed form.
    double origin = 0.0;
    G_vecmag(system.GetOrigin(), &origin);
    double const allowed = 1e-8 * (std::fabs(radius) + origin);
    double const us[2] = {u0, u1};
    double const vs[2] = {v0, v1};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            point onPatch, onSurface;
            QX_SPX(N_surevn(result, us[i], vs[j], static_cast<short>(i + 1), static_cast<short>(j + 1), &onPatch));
            QX_CHECK(Evaluate(us[i], vs[j], onSurface));
            if (!(Distance(onPatch, onSurface) <= allowed))
                return QX_FAIL(2329);
        }
    for (int i = 1; i < 8; ++i)
        for (int j = 0; j <= 2; ++j) {
            double const u = u0 + (u1 - u0) * i / 8.0;
            double const v = v0 + (v1 - v0) * j / 2.0;
            point onPatch;
            QX_SPX(N_surevn(result, u, v, 1, 1, &onPatch));
            double a = 0.0, b = 0.0, c = 0.0;
            QX_CHECK(system.GlobalToLocal(onPatch, a, b, c));
            double const angle = std::atan2(b / minorRadius, a / radius);
            point closest;
            system.LocalToGlobal(radius * std::cos(angle), minorRadius * std::sin(angle), c, closest);
            if (!(Distance(onPatch, closest) <= allowed) || !(std::fabs(c - vScale * v) <= allowed))
                return QX_FAIL(2329);
        }
    return 1000;
}

long QxSpxCylinder::CanOnlyEvaluateInParameterRange(bool& forU, bool& forV) const
{
    forU = false;
    forV = false;
    return 1000;
}

int QxSpxCylinder::CanFindDistanceToSurface() const { return 2; }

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
    double const rate = std::tan(semiAngle) * vScale;
    if (rate == 0.0 || !std::isfinite(rate))
        return radius < 0.0 ? HUGE_VAL : -HUGE_VAL;
    return -radius / rate;
}

long QxSpxCone::GetApexPoint(point& apex) const
{
    double const v = GetApexV();
    if (!std::isfinite(v))
        return QX_FAIL(1001);
    QX_CHECK(Evaluate(0.0, v, apex));
    return 1000;
}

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

long QxSpxCone::SetCone(point const& origin, point const& xAxis, point const& yAxis, point const& zAxis,
                        double firstRadius, double secondRadius, double height)
{
    return SetCone(origin, xAxis, yAxis, zAxis, firstRadius, std::atan2(secondRadius - firstRadius, height), 0.0,
                   height, 1.0);
}

long QxSpxCone::ProjectToCone(point const& p, double& u, double& v) const
{
    if (!IsCircular())
        return QX_FAIL(1001);
    double a = 0.0, b = 0.0, c = 0.0;
    QX_CHECK(system.GlobalToLocal(p, a, b, c));
    double const rho = c * std::tan(semiAngle) + radius;
    u = std::fabs(rho) < 1e-12 ? 0.0 : QxRadiansToDegrees(std::atan2(b / rho, a / rho));
    v = c / vScale;
    return 1000;
}

long QxSpxCone::GetV(point const& p, double& v) const
{
    double a = 0.0, b = 0.0, c = 0.0;
    QX_CHECK(system.GlobalToLocal(p, a, b, c));
    v = c / vScale;
    return 1000;
}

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
                QX_CHECK(GetV(my_Point(i ? high[0] : low[0], j ? high[1] : low[1], k ? high[2] : low[2]), v));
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
    if (sz < 0.0)
        semiAngle = -semiAngle;
    return 1000;
}

long QxSpxCone::Serialize(QxLowLevelAsciiOutput& output) const
{
    QX_CHECK(QxPutText(output, "QxSpxCone\n"));
    QX_CHECK(::Serialize(system, output));
    double const values[6] = {radius, minorRadius, semiAngle, vStart, vEnd, vScale};
    for (int i = 0; i < 6; ++i) {
        if (i)
            QX_CHECK(QxPutText(output, " "));
        QX_CHECK(QxPutDouble(output, "%.15g", values[i]));
    }
    QX_CHECK(QxPutText(output, "\n"));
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
    system.LocalVectorToGlobal(vScale * t * c, vScale * t * s, vScale, dv);
    system.LocalVectorToGlobal(-vScale * t * s * s_degree, vScale * t * c * s_degree, 0.0, duv);
    return 1000;
}

bool QxSpxCone::NurbsParameterizationCorrect() const { return false; }
bool QxSpxCone::CanCorrectForNurbsParameterization() const { return false; }
bool QxSpxCone::IsInfinite() const { return vStart == 0.0 && vEnd == 0.0; }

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
    if (lo < apex && apex < hi) {
        for (std::size_t i = 0; i < points.size(); ++i) {
            double v = 0.0;
            QX_CHECK(GetV(points[i], v));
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
        double const diagonal = Distance(my_Point(low[0], low[1], low[2]), my_Point(high[0], high[1], high[2]));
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
    if (v0 < apex && apex < v1) {
        if (std::fabs(v1 - apex) > std::fabs(v0 - apex))
            v0 = apex;
        else
            v1 = apex;
    }
    double const t = std::tan(semiAngle);
    double const heights[2] = {vScale * v0, vScale * v1};
    double const xRadii[2] = {radius + heights[0] * t, radius + heights[1] * t};
    double const yRadii[2] = {minorRadius + heights[0] * t, minorRadius + heights[1] * t};
    QX_CHECK(my_RuledSections(system, u0, u1, v0, v1, heights, xRadii, yRadii, workspace, result));
    // Patch points must lie on the section of their height; then the corners
    // must be the cone's own (which a non-circular cone cannot evaluate).
    double origin = 0.0;
    G_vecmag(system.GetOrigin(), &origin);
    double const allowed = 1e-8 * (std::fabs(radius) + origin + 1.0);
    for (int i = 1; i < 8; ++i)
        for (int j = 0; j <= 2; ++j) {
            point onPatch;
            QX_SPX(N_surevn(result, u0 + (u1 - u0) * i / 8.0, v0 + (v1 - v0) * j / 2.0, 1, 1, &onPatch));
            double a = 0.0, b = 0.0, c = 0.0;
            QX_CHECK(system.GlobalToLocal(onPatch, a, b, c));
            double const ra = radius + c * t, rb = minorRadius + c * t;
            // The patch point's own section angle (both radii share a sign).
            double const angle = std::atan2(b * ra, a * rb);
            point section;
            system.LocalToGlobal(ra * std::cos(angle), rb * std::sin(angle), c, section);
            if (!(Distance(onPatch, section) <= allowed) ||
                !(std::fabs(c - vScale * (v0 + (v1 - v0) * j / 2.0)) <= allowed))
                return QX_FAIL(2329);
        }
    double const us[2] = {u0, u1};
    double const vs[2] = {v0, v1};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            point onPatch, onSurface;
            QX_SPX(N_surevn(result, us[i], vs[j], static_cast<short>(i + 1), static_cast<short>(j + 1), &onPatch));
            QX_CHECK(Evaluate(us[i], vs[j], onSurface));
            if (!(Distance(onPatch, onSurface) <= allowed))
                return QX_FAIL(2329);
        }
    return 1000;
}

long QxSpxCone::CanOnlyEvaluateInParameterRange(bool& forU, bool& forV) const
{
    forU = false;
    forV = false;
    return 1000;
}

// ===========================================================================
// Reading: the analytic surface tags

// ===========================================================================

static QxSpxObjectFactory s_previousFactory = nullptr;

static long my_MakeAnalyticOfTag(QxStdString const& tag, stacks* workspace, QxSpxObject*& object)
{
    object = nullptr;
    if (tag == "QxSpxCylinder")
        object = new QxSpxCylinder;
    else if (tag == "QxSpxCone")
        object = new QxSpxCone;
    else if (s_previousFactory)
        return s_previousFactory(tag, workspace, object);
    else
        return 1001;
    if (!object)
        return QX_FAIL(1002);
    return 1000;
}

namespace {
// Joins the reader's table when the library is loaded; factories registered
// before stay behind it for the tags it does not name.
struct QxAnalyticTagRegistration {
    QxAnalyticTagRegistration() { s_previousFactory = QxSetSpxObjectFactory(&my_MakeAnalyticOfTag); }
};
QxAnalyticTagRegistration s_analyticTags;
} // namespace
