/*
 * Computes points, derivatives, moved versions, text records and NURBS patches for two surfaces
 * that are linear in v. Both keep a parameter window in their members, and a window whose two ends
 * are equal marks the surface as unbounded. Such a surface must first get a window from
 * BoundInfinite before the MakeNurbs overload without bounds accepts it; the overload with bounds
 * takes its window from the caller instead. The line surface needs nothing but its vectors and
 * scale, while the cylinder hands all work along u to the directrix curve it owns. Methods that
 * can fail return 1000 on success and otherwise pass the failing code up.
 */
#include "QxSpxSurfaceSweptInternal.h"

#include <algorithm>
#include <cmath>

// Surfaces made by moving a profile along a fixed direction: the extruded
// line and the tabulated cylinder. Reports go out under the surface family's
// name.

#define QX_NEED_DIRECTRIX()                                                                       \
    do {                                                                                          \
        if (!directrix.get())                                                                     \
            return QX_FAIL(1006);                                                                 \
    } while (0)

// Lets Transform refuse an infinite or NaN vector before it reaches the members.
static bool my_Finite(point const& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Signed: positive when q lies on the side n points to, and a true length only for a unit n. With
// p = (0,0,1), n = (0,0,1) and q = (0,0,4), p - q is (0,0,-3), the dot product is -3 and the
// result is 3.
double DistancePointToPlane(point const& p, point const& n, point const& q)
{
    return -sweptmodule::Dot(n, sweptmodule::Minus(p, q));
}

// ===========================================================================
// Extruded line surface
// ===========================================================================

QxSpxExtrudedLineSurface::QxSpxExtrudedLineSurface()
    : origin(QxMakePoint(0, 0, 0)), lineDirection(QxMakePoint(0, 0, 0)), extrusionDirection(QxMakePoint(0, 0, 0)),
      uStart(0.0), uEnd(0.0), vStart(0.0), vEnd(0.0), scale(1.0)
{
}

QxSpxExtrudedLineSurface::~QxSpxExtrudedLineSurface() {}

// Stores the values as given, without normalizing directions or ordering the window. Equal ends in
// u or v are accepted and make the surface unbounded.
long QxSpxExtrudedLineSurface::Create(point const& givenOrigin, point const& givenLine, point const& givenExtrusion,
                                      double u0, double u1, double v0, double v1, double givenScale)
{
    origin = givenOrigin;
    lineDirection = givenLine;
    extrusionDirection = givenExtrusion;
    uStart = u0;
    uEnd = u1;
    vStart = v0;
    vEnd = v1;
    scale = givenScale;
    return 1000;
}

// Works on copies until both vectors are checked, so a failed call leaves the surface as it was.
// Example: line (1,0,0), extrusion (0,0,1), scale 1, stretched by 2 in x and 3 in z. The factor is
// 2, the line stays (1,0,0), the extrusion becomes (0,0,1.5) and the scale 2, so v = 1 now reaches
// height 3. The window needs no change.
long QxSpxExtrudedLineSurface::Transform(rmatrix const* matrix)
{
    // The line direction is kept of unit length, its length factor going into
    // the scale; the extrusion direction is divided by that same factor, not
    // by its own, so that every point of the surface moves exactly with the
    // transform (also for directions of other lengths and unequal scalings).
    point line = lineDirection;
    point extrusion = extrusionDirection;
    TransformVector(matrix, line);
    TransformVector(matrix, extrusion);
    double const factor = std::sqrt(sweptmodule::Dot(line, line));
    // Written as a negated comparison so that a NaN factor is refused along with zero; the
    // divisions below rely on it.
    if (!(factor > 0.0) || !std::isfinite(factor) || !my_Finite(extrusion))
        return QX_FAIL(1001);
    point moved;
    A_trapoi(origin, matrix, &moved);
    origin = moved;
    lineDirection = sweptmodule::Scaled(1.0 / factor, line);
    extrusionDirection = sweptmodule::Scaled(1.0 / factor, extrusion);
    scale *= factor;
    return 1000;
}

// The order of the fields is the record format and must stay in step with UnSerialize.
long QxSpxExtrudedLineSurface::Serialize(QxLowLevelAsciiOutput& output) const
{
    QX_CHECK(QxPutText(output, "QxSpxExtrudedLineSurface\n"));
    QX_CHECK(::Serialize(origin, output));
    QX_CHECK(::Serialize(lineDirection, output));
    QX_CHECK(::Serialize(extrusionDirection, output));
    double const values[5] = {uStart, uEnd, vStart, vEnd, scale};
    QX_CHECK(surfacemodule::PutNumbers(output, values, 5));
    return 1000;
}

// Reads the fields in the order Serialize writes them, but not the type name line, which the
// reader must already have passed. All values go to locals first, so a broken record does not
// leave a half-filled surface.
long QxSpxExtrudedLineSurface::UnSerialize(QxLowLevelAsciiReader& reader, stacks*)
{
    point points[3];
    for (point& p : points)
        QX_CHECK(::UnSerialize(reader, p));
    double values[5];
    for (double& value : values)
        QX_CHECK(sweptmodule::ReadDouble(reader, value));
    QX_CHECK(Create(points[0], points[1], points[2], values[0], values[1], values[2], values[3], values[4]));
    return 1000;
}

int QxSpxExtrudedLineSurface::GetMinorType() const { return 22; }

long QxSpxExtrudedLineSurface::GetTypeString(QxStdString& text) const
{
    text = "extruded line surface";
    QX_CHECK(QxFOIsOkay(text));
    return 1000;
}

long QxSpxExtrudedLineSurface::GetParameterRange(double& u0, double& u1, double& v0, double& v1) const
{
    u0 = uStart;
    u1 = uEnd;
    v0 = vStart;
    v1 = vEnd;
    return 1000;
}

bool QxSpxExtrudedLineSurface::CanEvaluate() const { return true; }

// The scale multiplies both directions, so u and v count in units of scale times the stored
// vectors. The window is not enforced here; values outside it are evaluated too.
long QxSpxExtrudedLineSurface::Evaluate(double u, double v, point& result) const
{
    point const along = sweptmodule::Scaled(scale * u, lineDirection);
    point const across = sweptmodule::Scaled(scale * v, extrusionDirection);
    result = sweptmodule::Add(sweptmodule::Add(origin, along), across);
    return 1000;
}

bool QxSpxExtrudedLineSurface::CanEvaluateDeriv() const { return true; }

// The surface is linear in both parameters, so the derivatives are the same everywhere and the
// mixed one is zero.
long QxSpxExtrudedLineSurface::EvaluateDeriv(double, double, point& du, point& dv, point& duv) const
{
    du = sweptmodule::Scaled(scale, lineDirection);
    dv = sweptmodule::Scaled(scale, extrusionDirection);
    duv = QxMakePoint(0, 0, 0);
    return 1000;
}

// Holds because MakeNurbs uses the window values themselves as knots on a bilinear patch, so equal
// parameters give equal points.
bool QxSpxExtrudedLineSurface::NurbsParameterizationCorrect() const { return true; }

// An exact comparison on purpose: equal ends are a marker, not a measured width. A freshly
// constructed surface, with all ends at 0, counts as infinite.
bool QxSpxExtrudedLineSurface::IsInfinite() const { return uStart == uEnd || vStart == vEnd; }

// Replaces the window with the smallest one that covers the feet of all eight box corners; the old
// window is not merged in.
long QxSpxExtrudedLineSurface::BoundInfinite(minmaxbox const* box)
{
    if (!box)
        return QX_FAIL(1007);
    // The plane of the surface; parallel directions span none.
    QxCoordinateSystem system;
    // The system itself is not used further; the call matters for its status.
    QX_CHECK(system.SetSystemNormal(origin, sweptmodule::Cross(lineDirection, extrusionDirection)));
    // Each corner's foot on the plane, written in the two directions: the
    // normal equations of the 2 x 2 least-squares problem.
    double const ll = sweptmodule::Dot(lineDirection, lineDirection);
    double const le = sweptmodule::Dot(lineDirection, extrusionDirection);
    double const ee = sweptmodule::Dot(extrusionDirection, extrusionDirection);
    // This equals the squared length of the cross product of the two directions, so it vanishes
    // when they are parallel and the division below would have no meaning.
    double const determinant = ll * ee - le * le;
    if (!(std::fabs(scale) > 0.0) || !(determinant > 0.0) || !std::isfinite(determinant))
        return QX_FAIL(1001);
    double bounds[6];
    G_boxbre(box, &bounds[0], &bounds[1], &bounds[2], &bounds[3], &bounds[4], &bounds[5]);
    // Inverted start values, so that the first corner replaces both ends of each range.
    double u0 = 1e50, u1 = -1e50, v0 = 1e50, v1 = -1e50;
    for (int k = 0; k < 8; ++k) {
        point const corner = sweptmodule::BoxCorner(bounds, k);
        point const w = sweptmodule::Minus(corner, origin);
        double const wl = sweptmodule::Dot(w, lineDirection), we = sweptmodule::Dot(w, extrusionDirection);
        // Solves for the foot as a times line plus b times extrusion, valid for oblique directions
        // too. With line (1,0,0), extrusion (1,1,0) and w = (3,2,5): ll = 1, le = 1, ee = 2,
        // determinant 1, wl = 3, we = 5, hence a = 1 and b = 2, which is the point (3,2,0).
        double const a = (wl * ee - we * le) / determinant;
        double const b = (we * ll - wl * le) / determinant;
        // Evaluate multiplies by the scale, so it is divided out here. Taking min and max after
        // the division keeps the range ordered for a negative scale as well.
        u0 = std::min(u0, a / scale);
        u1 = std::max(u1, a / scale);
        v0 = std::min(v0, b / scale);
        v1 = std::max(v1, b / scale);
    }
    QX_CHECK(BoundInfinite(u0, u1, v0, v1));
    return 1000;
}

long QxSpxExtrudedLineSurface::BoundInfinite(double u0, double u1, double v0, double v1)
{
    uStart = u0;
    uEnd = u1;
    vStart = v0;
    vEnd = v1;
    return 1000;
}

// The auto pointer holds the new surface until everything has succeeded, so an early return frees
// it and leaves copy untouched. After release the caller owns it.
long QxSpxExtrudedLineSurface::MakeCopy(QxSpxSurface*& copy) const
{
    QxStdAutoPtr<QxSpxExtrudedLineSurface> made(new QxSpxExtrudedLineSurface);
    if (!made.get())
        return QX_FAIL(1002);
    QX_CHECK(made->Create(origin, lineDirection, extrusionDirection, uStart, uEnd, vStart, vEnd, scale));
    QX_CHECK(made->MimicAttributes(this));
    copy = made.release();
    return 1000;
}

long QxSpxExtrudedLineSurface::MakeNurbs(stacks* workspace, double tolerance, surface*& result) const
{
    // An unbounded surface has no patch; a patch of zero width is no answer.
    if (IsInfinite())
        return QX_FAIL(2326);
    QX_CHECK(MakeNurbs(workspace, tolerance, uStart, uEnd, vStart, vEnd, result));
    return 1000;
}

// Builds a degree 1 by 1 patch with the corners as control points, which is exact because the
// surface is linear in u and v; hence the tolerance is not needed. Bounds may come in either
// order, and the stored window plays no part, so this works for an unbounded surface too.
long QxSpxExtrudedLineSurface::MakeNurbs(stacks* workspace, double, double u0, double u1, double v0, double v1,
                                         surface*& result) const
{
    if (u0 > u1)
        std::swap(u0, u1);
    if (v0 > v1)
        std::swap(v0, v1);
    // The negated comparisons turn away NaN as well as an empty range.
    if (!(u1 > u0) || !(v1 > v0) || !std::isfinite(u1 - u0) || !std::isfinite(v1 - v0))
        return QX_FAIL(1001);
    surface* made = nullptr;
    QX_CHECK(MakeRawSurface(workspace, made));
    QX_SPX(U_surchk(made, 1, 1, 1, 1, 3, 3, "QxSpxExtrudedLineSurface::MakeNurbs", workspace));
    int n = 0, m = 0, ku = 0, kv = 0;
    short du = 0, dv = 0;
    cpoint** rows = nullptr;
    double* knotsU = nullptr;
    double* knotsV = nullptr;
    U_surbre(made, &n, &m, &rows, &du, &dv, &ku, &kv, &knotsU, &knotsV);
    // Indices are the highest ones, so 1 means two control points and 3 means four knots. The
    // writes below go straight into the record's arrays and depend on exactly these sizes.
    if (!rows || !knotsU || !knotsV || n != 1 || m != 1 || ku != 3 || kv != 3)
        return QX_FAIL(1001);
    // Each end is doubled so that the patch starts and ends at its corner points. A window of 0 to
    // 2 in u gives the knots 0, 0, 2, 2.
    knotsU[0] = knotsU[1] = u0;
    knotsU[2] = knotsU[3] = u1;
    knotsV[0] = knotsV[1] = v0;
    knotsV[2] = knotsV[3] = v1;
    double const us[2] = {u0, u1};
    double const vs[2] = {v0, v1};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            point corner;
            QX_CHECK(Evaluate(us[i], vs[j], corner));
            A_poicpt(corner, &rows[i][j]);
        }
    result = made;
    return 1000;
}

// ===========================================================================
// Tabulated cylinder
// ===========================================================================

QxSpxTabulatedCylinder::QxSpxTabulatedCylinder()
    : directrix(nullptr), direction(QxMakePoint(0, 0, 0)), vStart(0.0), vEnd(0.0)
{
}

QxSpxTabulatedCylinder::~QxSpxTabulatedCylinder() {}

// Works from a copy of the curve, so the caller keeps ownership of its own; UnSerialize and
// MakeCopy depend on that. The direction's length is kept and sets the size of one unit of v.
long QxSpxTabulatedCylinder::CreateVector(QxSpxCurve* curve, point const& givenDirection, double v0, double v1)
{
    QX_CHECK(sweptmodule::CopyCurve(curve, directrix));
    direction = givenDirection;
    vStart = v0;
    vEnd = v1;
    return 1000;
}

// The generating line runs from the curve's start point to endPoint as v goes from 0 to 1. Start
// (1,0,0) and endPoint (1,0,5) give the direction (0,0,5), so v = 0.5 lies 2.5 up.
long QxSpxTabulatedCylinder::CreatePoint(QxSpxCurve* curve, point const& endPoint)
{
    if (!curve)
        return QX_FAIL(1006);
    point first, last;
    QX_CHECK(curve->GetEndPoints(first, last));
    QX_CHECK(CreateVector(curve, sweptmodule::Minus(endPoint, first), 0.0, 1.0));
    return 1000;
}

// The equal ends 0 and 0 are what IsInfinite looks for.
long QxSpxTabulatedCylinder::CreateInfinite(QxSpxCurve* curve, point const& givenDirection)
{
    QX_CHECK(CreateVector(curve, givenDirection, 0.0, 0.0));
    return 1000;
}

// The moved curve is completed before it replaces the old one, so a failure keeps the surface
// intact. The direction is not normalized afterwards: (0,0,2) enlarged three times becomes
// (0,0,6), and the v window stays valid unchanged.
long QxSpxTabulatedCylinder::Transform(rmatrix const* matrix)
{
    QX_NEED_DIRECTRIX();
    QxStdAutoPtr<QxSpxCurve> moved(nullptr);
    QX_CHECK(sweptmodule::MovedCopy(directrix.get(), matrix, moved));
    directrix.reset(moved.release());
    TransformVector(matrix, direction);
    return 1000;
}

long QxSpxTabulatedCylinder::Serialize(QxLowLevelAsciiOutput& output) const
{
    QX_CHECK(QxPutText(output, "QxSpxTabulatedCylinder\n"));
    QX_CHECK(::Serialize(static_cast<QxSpxObject const*>(directrix.get()), output));
    QX_CHECK(::Serialize(direction, output));
    QX_CHECK(QxPutDouble(output, "%.15g", vStart));
    QX_CHECK(QxPutText(output, " "));
    QX_CHECK(QxPutDouble(output, "%.15g", vEnd));
    QX_CHECK(QxPutText(output, "\n"));
    return 1000;
}

long QxSpxTabulatedCylinder::UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace)
{
    QxStdAutoPtr<QxSpxCurve> read(nullptr);
    QX_CHECK(sweptmodule::ReadCurve(reader, workspace, read));
    point readDirection;
    QX_CHECK(::UnSerialize(reader, readDirection));
    double v0 = 0.0, v1 = 0.0;
    QX_CHECK(sweptmodule::ReadDouble(reader, v0));
    QX_CHECK(sweptmodule::ReadDouble(reader, v1));
    // The curve read is still owned by the local pointer, which frees it on return; the surface
    // keeps the copy.
    QX_CHECK(CreateVector(read.get(), readDirection, v0, v1));
    return 1000;
}

int QxSpxTabulatedCylinder::GetMinorType() const { return 8; }

long QxSpxTabulatedCylinder::GetTypeString(QxStdString& text) const
{
    text = "tabulated cylinder";
    QX_CHECK(QxFOIsOkay(text));
    return 1000;
}

// The u range is 0 to 1 whatever range the directrix has; the methods below convert between the
// two.
long QxSpxTabulatedCylinder::GetParameterRange(double& u0, double& u1, double& v0, double& v1) const
{
    u0 = 0.0;
    u1 = 1.0;
    v0 = vStart;
    v1 = vEnd;
    return 1000;
}

bool QxSpxTabulatedCylinder::CanEvaluate() const { return directrix.get() && directrix->CanEvaluate(); }

long QxSpxTabulatedCylinder::Evaluate(double u, double v, point& result) const
{
    QX_NEED_DIRECTRIX();
    double a = 0.0, b = 0.0;
    QX_CHECK(directrix->GetParameterRange(a, b));
    point p;
    // Maps u onto the directrix range: for a range of 2 to 6, u = 0.25 gives 2 + 4 * 0.25 = 3.
    QX_CHECK(directrix->Evaluate(a + (b - a) * u, p));
    result = sweptmodule::Add(p, sweptmodule::Scaled(v, direction));
    return 1000;
}

bool QxSpxTabulatedCylinder::CanEvaluateDeriv() const
{
    return directrix.get() && directrix->CanEvaluate() && directrix->CanEvaluateDeriv();
}

long QxSpxTabulatedCylinder::EvaluateDeriv(double u, double, point& du, point& dv, point& duv) const
{
    QX_NEED_DIRECTRIX();
    double a = 0.0, b = 0.0;
    QX_CHECK(directrix->GetParameterRange(a, b));
    point tangent;
    QX_CHECK(directrix->EvaluateDeriv(a + (b - a) * u, tangent));
    // Chain rule for the mapping of u: with a range of 2 to 6 the curve's tangent is multiplied by
    // 4.
    du = sweptmodule::Scaled(b - a, tangent);
    dv = direction;
    duv = QxMakePoint(0, 0, 0);
    return 1000;
}

bool QxSpxTabulatedCylinder::NurbsParameterizationCorrect() const
{
    return directrix.get() && directrix->NurbsParameterizationCorrect();
}

bool QxSpxTabulatedCylinder::CanCorrectForNurbsParameterization() const
{
    return directrix.get() && directrix->CanCorrectForNurbsParameterization();
}

// Only u needs correcting, as v is linear in both forms. The value goes to the directrix range, is
// corrected there and comes back: over 2 to 6, u = 0.25 becomes 3, and if the curve corrects that
// to 4, nurbsU is 0.5.
long QxSpxTabulatedCylinder::CorrectForNurbsParameterization(double u, double v, double& nurbsU,
                                                             double& nurbsV) const
{
    QX_NEED_DIRECTRIX();
    long const can = qx_assert2(directrix->CanCorrectForNurbsParameterization(), "QxSpxSurface", __LINE__, 1005);
    if (can != 1000)
        return can;
    double a = 0.0, b = 0.0;
    QX_CHECK(directrix->GetParameterRange(a, b));
    double corrected = 0.0;
    QX_CHECK(directrix->CorrectForNurbsParameterization(a + (b - a) * u, corrected));
    nurbsU = (corrected - a) / (b - a);
    nurbsV = v;
    return 1000;
}

bool QxSpxTabulatedCylinder::IsInfinite() const { return vStart == vEnd; }

long QxSpxTabulatedCylinder::BoundInfinite(minmaxbox const* box)
{
    if (!box)
        return QX_FAIL(1007);
    QX_NEED_DIRECTRIX();
    minmaxbox own;
    QX_CHECK(directrix->GetMinMaxBox(own));
    double diagonal = 0.0;
    G_boxdia(&own, &diagonal);
    point n = direction;
    QX_SPX(G_vecnip(&n));
    double length = 0.0;
    G_vecmag(direction, &length);
    if (!(length > 0.0) || !std::isfinite(length))
        return QX_FAIL(1001);
    // Corner heights are measured from the curve's start point alone, but other curve points may
    // lie higher or lower by up to the diagonal of the curve's box. Dividing by the length turns
    // this into units of v.
    double const margin = diagonal / length;
    point start, end;
    QX_CHECK(directrix->GetEndPoints(start, end));
    double bounds[6];
    G_boxbre(box, &bounds[0], &bounds[1], &bounds[2], &bounds[3], &bounds[4], &bounds[5]);
    double v0 = vStart, v1 = vEnd;
    for (int k = 0; k < 8; ++k) {
        point const corner = sweptmodule::BoxCorner(bounds, k);
        double const w = DistancePointToPlane(start, n, corner) / length;
        v0 = std::min(v0, w - margin);
        v1 = std::max(v1, w + margin);
    }
    vStart = v0;
    vEnd = v1;
    return 1000;
}

// The u bounds are ignored because the directrix already limits u.
long QxSpxTabulatedCylinder::BoundInfinite(double, double, double v0, double v1)
{
    vStart = v0;
    vEnd = v1;
    return 1000;
}

long QxSpxTabulatedCylinder::MakeCopy(QxSpxSurface*& copy) const
{
    QX_NEED_DIRECTRIX();
    QxStdAutoPtr<QxSpxTabulatedCylinder> made(new QxSpxTabulatedCylinder);
    if (!made.get())
        return QX_FAIL(1002);
    QX_CHECK(made->CreateVector(directrix.get(), direction, vStart, vEnd));
    QX_CHECK(made->MimicAttributes(this));
    copy = made.release();
    return 1000;
}

long QxSpxTabulatedCylinder::MakeNurbs(stacks* workspace, double tolerance, surface*& result) const
{
    if (IsInfinite())
        return QX_FAIL(2326);
    QX_NEED_DIRECTRIX();
    // The profile is scratch and lives on this local stack, while the finished surface is made in
    // the caller's workspace.
    QxSpxStack local;
    curve* profile = nullptr;
    QX_CHECK(directrix->MakeSingleNurbs(local(), QxSpxCurveNurbsExact, tolerance, profile));
    QX_CHECK(MakeNurbsInternal(workspace, tolerance, local, profile, vStart, vEnd, result));
    return 1000;
}

// The u bounds are in the surface's 0 to 1 range and are mapped to the directrix before the piece
// is extracted. The v bounds replace the stored window, so an unbounded cylinder is accepted.
long QxSpxTabulatedCylinder::MakeNurbs(stacks* workspace, double tolerance, double u0, double u1, double v0,
                                       double v1, surface*& result) const
{
    QX_NEED_DIRECTRIX();
    if (u0 > u1)
        std::swap(u0, u1);
    if (v0 > v1)
        std::swap(v0, v1);
    double a = 0.0, b = 0.0;
    QX_CHECK(directrix->GetParameterRange(a, b));
    QxSpxStack local;
    curve* profile = nullptr;
    QX_CHECK(directrix->MakeSingleNurbs(local(), QxSpxCurveNurbsExact, a + (b - a) * u0, a + (b - a) * u1,
                                        tolerance, profile));
    QX_CHECK(MakeNurbsInternal(workspace, tolerance, local, profile, v0, v1, result));
    return 1000;
}

// Changes the profile in place, so callers must pass a curve made for this call and not the
// directrix's own data.
long QxSpxTabulatedCylinder::MakeNurbsInternal(stacks* workspace, double, QxSpxStack& local, curve* profile,
                                               double v0, double v1, surface*& result) const
{
    if (!profile)
        return QX_FAIL(1006);
    double a = 0.0, b = 0.0;
    U_curpar(profile, &a, &b);
    point start;
    QX_SPX(N_curevn(profile, a, 2, &start));
    // Must be worked out from the start point before the profile moves, since v1 counts from the
    // unmoved curve. With v0 = 2, v1 = 5 and direction (0,0,1), the profile moves up to 2 and the
    // far end lies 5 above the original start.
    point const far = sweptmodule::Add(start, sweptmodule::Scaled(v1, direction));
    // The profile is moved to the window's first height; the generating line
    // then runs from there to the far end.
    if (std::fabs(v0) > 1e-6) {
        rmatrix shift;
        M_inirma(&shift);
        QX_SPX(G_tratrl(start, sweptmodule::Add(start, sweptmodule::Scaled(v0, direction)), &shift, local()));
        QX_SPX(N_curtra(profile, &shift));
    }
    surface* made = nullptr;
    QX_CHECK(MakeRawSurface(workspace, made));
    QX_SPX(N_igs122(profile, far, made, workspace));
    // Gives v the window's own values, so heights agree with Evaluate, and u the range 0 to 1, as
    // GetParameterRange reports for the whole directrix.
    QX_SPX(U_surkts(made, 0.0, 1.0, v0, v1, 3));
    result = made;
    return 1000;
}
