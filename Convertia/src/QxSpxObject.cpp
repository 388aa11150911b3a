/*
 * Holds the common ground of the converter's geometry objects: vector and matrix helpers,
 * coordinate systems, the object root with its chain of attributes, the text form, and a few
 * simple object kinds. Functions return 1000 for success, and other codes are reported and passed
 * up by QX_CHECK. An object owns its attributes as a singly linked chain, which is copied, merged
 * and taken apart node by node. Reading text goes from a tag word to a blank object, which then
 * reads its own body; tags unknown here go to a factory that must be installed beforehand.
 * Matrices live in a stacks workspace, so a workspace has to outlast the matrices taken from it.
 */
#include "QxSpxObject.h"

#include "QxStdMap.h"
#include "QxStdSet.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Every failure is reported once here, with this module's name and the line,
// and the same code is handed to the caller.
static long my_Fail(long code, int line)
{
    gkos_ErrorMessage(code, "QxSpxObject", line, static_cast<unsigned short const*>(nullptr));
    return code;
}
// A macro so that __LINE__ is the line of the failing statement and not that of a helper.
#define QX_FAIL(code) my_Fail((code), __LINE__)
// Evaluates the expression once and leaves the calling function on anything but 1000. Each
// function on the way up reports the code again with its own line, so one failure leaves a trail
// of call sites. The do/while form lets it stand as the single statement of an if or for.
#define QX_CHECK(expr)                                                                            \
    do {                                                                                          \
        long qx_status_ = (expr);                                                                 \
        if (qx_status_ != 1000)                                                                   \
            return my_Fail(qx_status_, __LINE__);                                                 \
    } while (0)

// ===========================================================================
// Outside NURBS library conventions
// ===========================================================================

long ConvertSpxErrorToGkStatus()
{
    // Reads the library's current error, so it belongs directly after the failing call, before
    // another library call can change that error. Library error 7 becomes 2157.
    return static_cast<long>(E_errtyp()) + 2150;
}

// The record comes from the workspace, not the heap, so callers do not delete it. It is put into
// its initial state before being handed out.
long MakeRawCurve(stacks* workspace, curve*& record)
{
    record = S_getcus(workspace);
    if (!record)
        return QX_FAIL(1002);
    U_inicur(record);
    return 1000;
}

long MakeRawSurface(stacks* workspace, surface*& record)
{
    record = S_getsus(workspace);
    if (!record)
        return QX_FAIL(1002);
    U_inisur(record);
    return 1000;
}

// M_inirma leaves the record an empty matrix, so code that writes elements itself must first
// obtain rows, as MakeScalingTransform does with M_getrma.
long MakeRawTransform(stacks* workspace, rmatrix*& record)
{
    record = S_getrma(3, 3, 0, 4, workspace);
    if (!record)
        return QX_FAIL(1002);
    M_inirma(record);
    return 1000;
}

// Takes the line as an argument so that the report points at the failing library call.
static long my_SpxFailure(int line)
{
    return my_Fail(ConvertSpxErrorToGkStatus(), line);
}
#define QX_SPX_FAIL() my_SpxFailure(__LINE__)

// ===========================================================================
// Vectors and matrices
// ===========================================================================

static point my_Cross(point const& a, point const& b)
{
    point r;
    G_veccro(a, b, &r);
    return r;
}

static double my_Dot(point const& a, point const& b)
{
    double r = 0.0;
    G_vecdot(a, b, &r);
    return r;
}

static point my_Sub(point const& a, point const& b)
{
    return QxMakePoint(a.x - b.x, a.y - b.y, a.z - b.z);
}

// Compares signs in the first coordinate where both vectors exceed 1e-8, so the answer has meaning
// only for vectors already known to be parallel or opposite. (0,0,1) and (0,0,-1) give false.
// Vectors with no such common coordinate, like (1,0,0) and (0,1,0), also give false.
bool VectorsAgree(point const& a, point const& b)
{
    double const pa[3] = {a.x, a.y, a.z};
    double const pb[3] = {b.x, b.y, b.z};
    for (int i = 0; i < 3; ++i)
        if (std::fabs(pa[i]) > 1e-8 && std::fabs(pb[i]) > 1e-8)
            return pa[i] * pb[i] > 0.0;
    return false;
}

// Gives unit vectors a and b such that a, b, n is right-handed; n itself need not have unit
// length. The helper h is an axis that cannot be parallel to n. For n = (0,0,1), h is (1,0,0), a
// is (0,1,0) and b is (-1,0,0), and a x b is n again. An n with no coordinate above 1e-10 gives
// 1001.
long FindTwoPerpendicularVectors(point const& n, point& a, point& b)
{
    point h;
    if (std::fabs(n.x) > 1e-10)
        h = QxMakeVector(0.0, 1.0, 0.0);
    else if (std::fabs(n.y) > 1e-10 || std::fabs(n.z) > 1e-10)
        h = QxMakeVector(1.0, 0.0, 0.0);
    else
        return QX_FAIL(1001);
    a = my_Cross(n, h);
    b = my_Cross(n, a);
    if (G_vecnip(&a) || G_vecnip(&b))
        return QX_SPX_FAIL();
    // SetSystemNormal passes a, b and n on as x, y and z, and AxesMakeSystem refuses a left-handed
    // set.
    if (!VectorsAgree(n, my_Cross(a, b)))
        b = QxMakeVector(-b.x, -b.y, -b.z);
    return 1000;
}

double Distance(point const& p, point const& q)
{
    double r = 0.0;
    G_dispop(p, q, &r);
    return r;
}

point QxMakePoint(double x, double y, double z)
{
    point p;
    p.x = x;
    p.y = y;
    p.z = z;
    return p;
}

point operator+(point const& a, point const& b)
{
    return QxMakePoint(a.x + b.x, a.y + b.y, a.z + b.z);
}

point QxMakeVector(double x, double y, double z)
{
    return QxMakePoint(x, y, z);
}

double QxRadiansToDegrees(double radians)
{
    return radians / 3.141592653589793 * 180.0;
}

// last_row and last_col are the highest indexes, not counts, hence the inclusive loops: a 4 x 4
// matrix has 3 in both. The rows must already exist.
void IdentityMatrix(rmatrix& m)
{
    qx_assert(m.last_row == m.last_col, "QxSpxObject", __LINE__);
    for (int i = 0; i <= m.last_row; ++i)
        for (int j = 0; j <= m.last_col; ++j)
            m.rows[i][j] = (i == j) ? 1.0 : 0.0;
}

// Copies element values into rows the target already has. The dimensions must match, and band and
// kind are not carried over.
void CopyMatrix(rmatrix& target, rmatrix const& source)
{
    qx_assert(target.last_row == source.last_row && target.last_col == source.last_col, "QxSpxObject",
              __LINE__);
    for (int i = 0; i <= source.last_row; ++i)
        for (int j = 0; j <= source.last_col; ++j)
            target.rows[i][j] = source.rows[i][j];
}

// The scale is kept as its reciprocal in the bottom right corner, and the rest stays the identity.
// Scale 4 stores 0.25, and TransformVector divides by it, so x = 2 becomes 8. A scale within 1e-12
// of 1 gives the exact identity.
long MakeScalingTransform(stacks* workspace, double scale, rmatrix*& matrix)
{
    QX_CHECK(MakeRawTransform(workspace, matrix));
    if (M_getrma(matrix, 3, 3, 0, 4, workspace))
        return QX_SPX_FAIL();
    IdentityMatrix(*matrix);
    // Zero has no reciprocal and is refused with 1005 before the division.
    long status = qx_assert2(scale != 0.0, "QxSpxObject", __LINE__, 1005);
    if (status != 1000)
        return status;
    matrix->rows[3][3] = (std::fabs(scale - 1.0) > 1e-12) ? 1.0 / scale : 1.0;
    return 1000;
}

// Replaces m by the product with t as the first factor, so t acts after what m already did. An
// empty m is refused with 1005; the overload with a workspace handles that case.
long TransformTransform(rmatrix& m, rmatrix const* t)
{
    long status = qx_assert2(!M_isrman(&m), "QxSpxObject", __LINE__, 1005);
    if (status != 1000)
        return status;
    // Holds the product's storage, so it must live until CopyMatrix has moved the numbers into m's
    // own rows.
    QxSpxStack local;
    rmatrix product;
    M_inirma(&product);
    if (M_rmamul(t, &m, &product, local()))
        return QX_SPX_FAIL();
    CopyMatrix(m, product);
    return 1000;
}

// An empty m stands for no transform yet: it gets 4 x 4 rows from the workspace and becomes a copy
// of t. The rows belong to that workspace, which must live as long as m is used.
long TransformTransform(rmatrix& m, rmatrix const* t, stacks* workspace)
{
    if (M_isrman(&m)) {
        if (t->last_row != 3 || t->last_col != 3)
            return QX_FAIL(1001);
        if (M_getrma(&m, 3, 3, 0, 4, workspace))
            return QX_SPX_FAIL();
        CopyMatrix(m, *t);
        return 1000;
    }
    return TransformTransform(m, t);
}

// Turns a direction: the translation column is left out, and dividing by the corner element
// applies a scale stored there. The old coordinates are read first because v is overwritten one
// coordinate at a time.
void TransformVector(rmatrix const* t, point& v)
{
    double const x = v.x, y = v.y, z = v.z;
    double const d = t->rows[3][3];
    double** r = t->rows;
    v.x = (r[0][0] * x + r[0][1] * y + r[0][2] * z) / d;
    v.y = (r[1][0] * x + r[1][1] * y + r[1][2] * z) / d;
    v.z = (r[2][0] * x + r[2][1] * y + r[2][2] * z) / d;
}

// length receives the size after the transform and before normalizing. For a unit vector that is
// the scale along its direction, which QxCoordinateSystem::Transform relies on.
void TransformVector(rmatrix const* t, point& v, double& length)
{
    TransformVector(t, v);
    G_vecmag(v, &length);
    G_vecnip(&v);
}

void SetBoxToPoint(point const& p, minmaxbox& box)
{
    box.xmin = box.xmax = p.x;
    box.ymin = box.ymax = p.y;
    box.zmin = box.zmax = p.z;
}

// Moves the eight corners and takes the axis-aligned box around them. The lowest bit of k picks x,
// the next y, the next z: k = 5 is xmax, ymin, zmax. After a rotation the box encloses the old
// box, so it can be larger than the object needs.
void TransformBox(minmaxbox& box, rmatrix const* t)
{
    minmaxbox result;
    for (int k = 0; k < 8; ++k) {
        point corner = QxMakePoint((k & 1) ? box.xmax : box.xmin, (k & 2) ? box.ymax : box.ymin,
                                   (k & 4) ? box.zmax : box.zmin);
        point moved;
        A_trapoi(corner, t, &moved);
        // The first corner sets all limits, since result has no values to compare with before
        // that.
        if (k == 0) {
            SetBoxToPoint(moved, result);
            continue;
        }
        result.xmin = std::fmin(result.xmin, moved.x);
        result.ymin = std::fmin(result.ymin, moved.y);
        result.zmin = std::fmin(result.zmin, moved.z);
        result.xmax = std::fmax(result.xmax, moved.x);
        result.ymax = std::fmax(result.ymax, moved.y);
        result.zmax = std::fmax(result.zmax, moved.z);
    }
    box = result;
}

// ===========================================================================
// Coordinate systems
// ===========================================================================

QxCoordinateSystem::QxCoordinateSystem()
    : origin(QxMakePoint(0, 0, 0)), xAxis(QxMakeVector(1, 0, 0)), yAxis(QxMakeVector(0, 1, 0)),
      zAxis(QxMakeVector(0, 0, 1))
{
}

// Normalizes the axes, so their lengths do not matter, and accepts only a right-handed
// perpendicular set. The members are written before the test and keep the refused values on
// failure; the text reader uses a temporary system for that reason.
long QxCoordinateSystem::SetSystem(point const& o, point const& x, point const& y, point const& z)
{
    origin = o;
    xAxis = x;
    yAxis = y;
    zAxis = z;
    if (G_vecnip(&xAxis) || G_vecnip(&yAxis) || G_vecnip(&zAxis))
        return QX_SPX_FAIL();
    if (!AxesMakeSystem())
        return QX_FAIL(1001);
    return 1000;
}

// z follows from x and y, so the set is right-handed; x and y must still be perpendicular.
long QxCoordinateSystem::SetSystem(point const& o, point const& x, point const& y)
{
    return SetSystem(o, x, y, my_Cross(x, y));
}

// Fixes the z axis only. Where x and y point around it is whatever FindTwoPerpendicularVectors
// picks.
long QxCoordinateSystem::SetSystemNormal(point const& o, point const& normal)
{
    point a, b;
    QX_CHECK(FindTwoPerpendicularVectors(normal, a, b));
    return SetSystem(o, a, b, normal);
}

// xDirection must be perpendicular to the normal, because it is not projected; a slanted one is
// refused by AxesMakeSystem.
long QxCoordinateSystem::SetSystemNormal(point const& o, point const& normal, point const& xDirection)
{
    return SetSystem(o, xDirection, my_Cross(normal, xDirection), normal);
}

// Accepts x and y that are not perpendicular: x and the plane of the two are kept, and y is
// rebuilt. x = (1,0,0) with y = (1,1,0) gives z = (0,0,1) and y = (0,1,0). Parallel x and y leave
// no plane, so normalizing the rebuilt y fails.
long QxCoordinateSystem::SetSystemTolerantly(point const& o, point const& x, point const& y)
{
    origin = o;
    xAxis = x;
    yAxis = y;
    zAxis = my_Cross(x, y);
    if (std::fabs(my_Dot(xAxis, yAxis)) > 1e-8) {
        yAxis = my_Cross(zAxis, xAxis);
        if (G_vecnip(&yAxis))
            return QX_SPX_FAIL();
        // Guards the rebuilt y: it is unit length by now, while x still has the length the caller
        // gave.
        if (std::fabs(my_Dot(xAxis, yAxis)) > 1e-8)
            return QX_FAIL(1001);
    }
    if (G_vecnip(&xAxis) || G_vecnip(&yAxis) || G_vecnip(&zAxis))
        return QX_SPX_FAIL();
    if (!AxesMakeSystem())
        return QX_FAIL(1001);
    return 1000;
}

long QxCoordinateSystem::SetStandardSystem(point const& o)
{
    origin = o;
    xAxis = QxMakeVector(1, 0, 0);
    yAxis = QxMakeVector(0, 1, 0);
    zAxis = QxMakeVector(0, 0, 1);
    return 1000;
}

long QxCoordinateSystem::SetStandardGlobalSystem()
{
    return SetStandardSystem(QxMakePoint(0, 0, 0));
}

// Reversing two axes is a half turn about x, so the system stays right-handed. Reversing z alone
// would make it left-handed.
long QxCoordinateSystem::FlipSystem()
{
    yAxis = QxMakeVector(-yAxis.x, -yAxis.y, -yAxis.z);
    zAxis = QxMakeVector(-zAxis.x, -zAxis.y, -zAxis.z);
    return 1000;
}

// Tests perpendicularity to 1e-6 and right-handedness. The lengths are not tested, and the dot
// products grow with them, so callers normalize first.
bool QxCoordinateSystem::AxesMakeSystem() const
{
    return std::fabs(my_Dot(xAxis, yAxis)) <= 1e-6 && std::fabs(my_Dot(xAxis, zAxis)) <= 1e-6 &&
           std::fabs(my_Dot(yAxis, zAxis)) <= 1e-6 && VectorsAgree(zAxis, my_Cross(xAxis, yAxis));
}

void QxCoordinateSystem::LocalToGlobal(double u, double v, double w, point& result) const
{
    result = QxMakePoint(origin.x + u * xAxis.x + v * yAxis.x + w * zAxis.x,
                         origin.y + u * xAxis.y + v * yAxis.y + w * zAxis.y,
                         origin.z + u * xAxis.z + v * yAxis.z + w * zAxis.z);
}

// Leaves the origin out, for directions. With the origin at (10,0,0) and standard axes, local
// (1,0,0) is the point (11,0,0) but the vector (1,0,0).
void QxCoordinateSystem::LocalVectorToGlobal(double u, double v, double w, point& result) const
{
    result = QxMakePoint(u * xAxis.x + v * yAxis.x + w * zAxis.x, u * xAxis.y + v * yAxis.y + w * zAxis.y,
                         u * xAxis.z + v * yAxis.z + w * zAxis.z);
}

// Builds the matrix anew on each call. For many points, make it once with GlobalToLocalTransform
// and use the overload that takes it.
long QxCoordinateSystem::GlobalToLocal(point const& p, double& u, double& v, double& w) const
{
    QxSpxStack local;
    rmatrix* t = nullptr;
    QX_CHECK(GlobalToLocalTransform(local(), t));
    return GlobalToLocal(t, p, u, v, w);
}

// Maps the result back and compares it with p, which catches a matrix that does not belong to this
// system (1005). The bound grows with the coordinates: for (1000,0,0) it is about 0.001. u, v and
// w are set even when the check fails.
long QxCoordinateSystem::GlobalToLocal(rmatrix const* toLocal, point const& p, double& u, double& v, double& w) const
{
    point r;
    A_trapoi(p, toLocal, &r);
    u = r.x;
    v = r.y;
    w = r.z;
    point q;
    LocalToGlobal(u, v, w, q);
    bool agree = Distance(p, q) < 1e-6 * (1.0 + std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z));
    return qx_assert2(agree, "QxSpxObject", __LINE__, 1005);
}

// Treats the vector as a point that far from the origin, so that the translation in the matrix
// cancels. With the origin at (10,0,0) and standard axes, (1,0,0) goes in as (11,0,0) and comes
// out as u = 1.
long QxCoordinateSystem::GlobalVectorToLocal(point const& vector, double& u, double& v, double& w) const
{
    return GlobalToLocal(QxMakePoint(vector.x + origin.x, vector.y + origin.y, vector.z + origin.z), u, v, w);
}

// The angle is in degrees, in the atan2 range from -180 to 180, measured from the local x axis.
// Local (0, 2, 5) gives angle 90, radius 2, height 5.
long QxCoordinateSystem::GlobalToLocalCylindrical(point const& p, double& angle, double& radius,
                                                  double& height) const
{
    double u = 0, v = 0, w = 0;
    QX_CHECK(GlobalToLocal(p, u, v, w));
    angle = QxRadiansToDegrees(std::atan2(v, u));
    radius = std::sqrt(u * u + v * v);
    height = w;
    return 1000;
}

long QxCoordinateSystem::GetXYCircleAngle(point const& p, double& angle) const
{
    double radius = 0, height = 0;
    return GlobalToLocalCylindrical(p, angle, radius, height);
}

// Moves p along z by its signed distance to the plane, which is right only for a unit z axis. With
// the standard system (1, 2, 5) has d = -5 and lands on (1, 2, 0).
void QxCoordinateSystem::ProjectToXYPlane(point const& p, point& result) const
{
    double d = my_Dot(zAxis, my_Sub(origin, p));
    result = QxMakePoint(p.x + d * zAxis.x, p.y + d * zAxis.y, p.z + d * zAxis.z);
}

// The height w is computed and dropped, so points off the plane are accepted.
long QxCoordinateSystem::ProjectToXYPlane(point const& p, double& u, double& v) const
{
    double w = 0;
    return GlobalToLocal(p, u, v, w);
}

// Drops the status of the overload below. That overload stores the height before its cross-check,
// so a value comes back even when the check fails.
double QxCoordinateSystem::DistanceAlongZAxis(point const& p) const
{
    double height = 0.0;
    DistanceAlongZAxis(p, height);
    return height;
}

// File data can place points far from the origin, where the two ways of
// computing the height differ by more than any fixed absolute bound; the
// cross-check is relative and answers a status instead of ending the process.
long QxCoordinateSystem::DistanceAlongZAxis(point const& p, double& height) const
{
    height = my_Dot(zAxis, my_Sub(p, origin));
    double u = 0, v = 0, w = 0;
    QX_CHECK(GlobalToLocal(p, u, v, w));
    double scale = 1.0 + std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z) + std::fabs(origin.x) +
                   std::fabs(origin.y) + std::fabs(origin.z);
    // Written as a negated comparison so that a NaN also fails.
    if (!(std::fabs(w - height) <= 1e-9 * scale))
        return QX_FAIL(1005);
    return 1000;
}

// The matrix moves this system onto the other one: a point at this origin lands on the other
// origin. It is taken from the workspace and is not deleted by the caller.
long QxCoordinateSystem::MakeTransformTo(stacks* workspace, QxCoordinateSystem const& other,
                                         rmatrix*& matrix) const
{
    QX_CHECK(MakeRawTransform(workspace, matrix));
    if (G_traort(origin, xAxis, yAxis, zAxis, other.origin, other.xAxis, other.yAxis, other.zAxis, matrix,
                 workspace))
        return QX_SPX_FAIL();
    return 1000;
}

// The opposite direction of MakeTransformTo: the other system is moved onto this one.
long QxCoordinateSystem::MakeTransformFrom(stacks* workspace, QxCoordinateSystem const& other,
                                           rmatrix*& matrix) const
{
    QX_CHECK(MakeRawTransform(workspace, matrix));
    if (G_traort(other.origin, other.xAxis, other.yAxis, other.zAxis, origin, xAxis, yAxis, zAxis, matrix,
                 workspace))
        return QX_SPX_FAIL();
    return 1000;
}

// Moving this system onto the standard one gives points, as new coordinates, the ones they have in
// this system.
long QxCoordinateSystem::GlobalToLocalTransform(stacks* workspace, rmatrix*& matrix) const
{
    QxCoordinateSystem global;
    global.SetStandardGlobalSystem();
    return MakeTransformTo(workspace, global, matrix);
}

// Moving the standard system onto this one turns local coordinates, read as plain ones, into
// global positions.
long QxCoordinateSystem::LocalToGlobalTransform(stacks* workspace, rmatrix*& matrix) const
{
    QxCoordinateSystem global;
    global.SetStandardGlobalSystem();
    return MakeTransformFrom(workspace, global, matrix);
}

// Works on a copy and commits only a sound result, so a refused transform
// leaves the system as it was.
long QxCoordinateSystem::Transform(rmatrix const* matrix, double& xScale, double& yScale, double& zScale)
{
    QxCoordinateSystem moved(*this);
    A_trapoi(origin, matrix, &moved.origin);
    // The axes have unit length, so the lengths returned are the scales along them. Each output is
    // filled in before any refusal.
    TransformVector(matrix, moved.xAxis, xScale);
    TransformVector(matrix, moved.yAxis, yScale);
    TransformVector(matrix, moved.zAxis, zScale);
    // A mirroring matrix makes the three axes left-handed. z is turned back, and the mirror shows
    // up as a negative zScale. A mirror in z gives z = (0,0,-1), which becomes (0,0,1) with zScale
    // -1.
    if (!VectorsAgree(moved.zAxis, my_Cross(moved.xAxis, moved.yAxis))) {
        moved.zAxis = QxMakeVector(-moved.zAxis.x, -moved.zAxis.y, -moved.zAxis.z);
        zScale = -zScale;
    }
    // Shear or uneven scaling can leave the axes out of square. The x direction is kept, z is
    // rebuilt perpendicular to the moved x and y, then y from those two. The scales stay as
    // measured before the repair.
    if (!moved.AxesMakeSystem()) {
        moved.zAxis = my_Cross(moved.xAxis, moved.yAxis);
        if (G_vecnip(&moved.zAxis))
            return QX_SPX_FAIL();
        moved.yAxis = my_Cross(moved.zAxis, moved.xAxis);
        if (G_vecnip(&moved.yAxis))
            return QX_SPX_FAIL();
        if (!moved.AxesMakeSystem())
            return QX_FAIL(1001);
    }
    *this = moved;
    return 1000;
}

// Accepts only a move without scale. Scale 2 is refused, and so is a mirror, because it gives sz =
// -1. The system is restored, since the call above has already committed its result.
long QxCoordinateSystem::Transform(rmatrix const* matrix)
{
    QxCoordinateSystem before(*this);
    double sx = 0, sy = 0, sz = 0;
    QX_CHECK(Transform(matrix, sx, sy, sz));
    if (std::fabs(sx - 1.0) > 1e-6 || std::fabs(sy - 1.0) > 1e-6 || std::fabs(sz - 1.0) > 1e-6) {
        *this = before;
        return QX_FAIL(1001);
    }
    return 1000;
}

// Accepts one common scale, within 1e-4. A mirror has a zScale opposite to the other two and is
// refused. scale is filled in even then, while the system is restored.
long QxCoordinateSystem::Transform(rmatrix const* matrix, double& scale)
{
    QxCoordinateSystem before(*this);
    double sy = 0, sz = 0;
    QX_CHECK(Transform(matrix, scale, sy, sz));
    if (std::fabs(sy - scale) > 1e-4 || std::fabs(sz - scale) > 1e-4) {
        *this = before;
        return QX_FAIL(1001);
    }
    return 1000;
}

// ===========================================================================
// Object root
// ===========================================================================

static char const s_abstractMessage[] = "Abstract base function should never be called";

QxSpxObject::QxSpxObject() : attributes(nullptr) {}

QxSpxObject::~QxSpxObject() {}

// The root has nothing to test; kinds with state that can fail override this.
long QxSpxObject::IsOkay() const
{
    return 1000;
}

// This and the next three functions have no return after qx_failure, so a derived kind must
// override each of them before it can be used through the root.
int QxSpxObject::GetMajorType() const
{
    qx_failure(s_abstractMessage, "QxSpxObject", __LINE__);
}

long QxSpxObject::MakeCopy(QxSpxObject*&) const
{
    qx_failure(s_abstractMessage, "QxSpxObject", __LINE__);
}

long QxSpxObject::GetMinMaxBox(minmaxbox&) const
{
    qx_failure(s_abstractMessage, "QxSpxObject", __LINE__);
}

long QxSpxObject::Transform(rmatrix const*)
{
    qx_failure(s_abstractMessage, "QxSpxObject", __LINE__);
}

// Writes nothing and reports success, so a kind that does not override it leaves no trace in the
// output, not even a tag.
long QxSpxObject::Serialize(QxLowLevelAsciiOutput&) const
{
    return 1000;
}

long QxSpxObject::UnSerialize(QxLowLevelAsciiReader&, stacks*)
{
    return 1000;
}

// An absent object counts as fine; callers that need one must test for null themselves.
long QxFOIsOkay(QxSpxObject const* object)
{
    if (!object)
        return 1000;
    return object->IsOkay();
}

// Takes ownership of the attribute: it becomes the head of the chain or goes to its end.
void QxSpxObject::AddAttribute(QxSpxAttribute* attribute)
{
    qx_assert(attribute != nullptr, "QxSpxObject", __LINE__);
    if (!attributes.get())
        attributes.reset(attribute);
    else
        attributes->AddAttribute(attribute);
}

// Returns the attribute to the caller, who then owns it, or null if it is not in the chain.
QxSpxAttribute* QxSpxObject::RemoveAttribute(QxSpxAttribute* attribute)
{
    qx_assert(attribute != nullptr, "QxSpxObject", __LINE__);
    QxSpxAttribute* head = attributes.get();
    if (!head)
        return nullptr;
    // The head has no predecessor to link around, so the owner itself is changed. It lets go of
    // the head first; otherwise reset would delete the attribute being returned. Unlinking then
    // keeps the head's destructor from deleting the rest.
    if (head == attribute) {
        QxSpxAttribute* rest = head->GetNextAttribute();
        attributes.release();
        head->Unlink();
        attributes.reset(rest);
        return head;
    }
    return head->RemoveAttribute(attribute);
}

// Replaces the whole chain with a copy of the given one; a null chain clears it. The copy is
// complete before the old chain goes, so a failure leaves the attributes as they were.
long QxSpxObject::MimicAttributes(QxSpxAttribute const* chain)
{
    QxSpxAttribute* copy = nullptr;
    if (chain) {
        long status = chain->MakeCopyChain(copy);
        // MakeCopyChain can leave a partial chain behind; deleting its first node removes the
        // nodes linked to it.
        if (status != 1000) {
            delete copy;
            return QX_FAIL(status);
        }
    }
    attributes.reset(copy);
    return 1000;
}

long QxSpxObject::MimicAttributes(QxSpxObject const* other)
{
    return MimicAttributes(other ? other->GetFirstAttribute() : nullptr);
}

// Adds copies behind the existing attributes, where MimicAttributes would replace them.
long QxSpxObject::AddMimickedAttributes(QxSpxAttribute const* chain)
{
    if (!chain)
        return 1000;
    QxSpxAttribute* copy = nullptr;
    long status = chain->MakeCopyChain(copy);
    if (status != 1000) {
        delete copy;
        return QX_FAIL(status);
    }
    // Appended one by one, so that each kind already present is reported.
    while (copy) {
        // The rest must be fetched before Unlink clears the link. Without Unlink, AddAttribute
        // would attach the whole remaining chain at once.
        QxSpxAttribute* rest = copy->GetNextAttribute();
        copy->Unlink();
        AddAttribute(copy);
        copy = rest;
    }
    return 1000;
}

// Takes ownership of the given chain and drops the old one.
void QxSpxObject::ResetAttributes(QxSpxAttribute* chain)
{
    attributes.reset(chain);
}

// Treats the object's coordinates as given in the system and moves it to where they lie globally.
// With the origin at (10,0,0) and standard axes, a point at (1,0,0) moves to (11,0,0).
long QxSpxObject::SystemTransform(QxCoordinateSystem const& system)
{
    QxSpxStack local;
    rmatrix* matrix = nullptr;
    QX_CHECK(system.LocalToGlobalTransform(local(), matrix));
    QX_CHECK(Transform(matrix));
    return 1000;
}

// ===========================================================================
// Attribute chain
// ===========================================================================

QxSpxAttribute::QxSpxAttribute() : next(nullptr) {}

// A chain can be long (one attribute per file entity property); each node is
// detached before it is deleted so that no destructor walks further.
QxSpxAttribute::~QxSpxAttribute()
{
    QxSpxAttribute* node = next;
    next = nullptr;
    while (node) {
        QxSpxAttribute* after = node->next;
        node->next = nullptr;
        delete node;
        node = after;
    }
}

// Walks to the end and links the attribute there. A node of the same type is reported with 2339,
// but the walk goes on and the attribute is still added, so a chain can hold two of a kind.
void QxSpxAttribute::AddAttribute(QxSpxAttribute* attribute)
{
    qx_assert(attribute != nullptr, "QxSpxObject", __LINE__);
    int const type = attribute->GetType();
    QxSpxAttribute* node = this;
    for (;;) {
        if (node->GetType() == type)
            QX_FAIL(2339);
        if (!node->next)
            break;
        node = node->next;
    }
    node->next = attribute;
}

// Starts looking at the second node, because this node has no predecessor here;
// QxSpxObject::RemoveAttribute deals with the head. The returned attribute is detached, so
// deleting it does not take the rest along.
QxSpxAttribute* QxSpxAttribute::RemoveAttribute(QxSpxAttribute* attribute)
{
    qx_assert(attribute != nullptr && attribute != this, "QxSpxObject", __LINE__);
    for (QxSpxAttribute* node = this; node->next; node = node->next) {
        if (node->next == attribute) {
            node->next = attribute->next;
            attribute->next = nullptr;
            return attribute;
        }
    }
    return nullptr;
}

// Forgets the rest of the chain without deleting it, so the caller must already hold a pointer to
// it.
QxSpxAttribute* QxSpxAttribute::Unlink()
{
    next = nullptr;
    return this;
}

// On failure the nodes copied so far are left in the output for the caller.
long QxSpxAttribute::MakeCopyChain(QxSpxAttribute*& copy) const
{
    copy = nullptr;
    long status = MakeCopySingle(copy);
    if (status != 1000)
        return QX_FAIL(status);
    // Linking through tail keeps the source order and avoids a walk from the head for each node.
    // Duplicates of a kind are copied without being reported.
    QxSpxAttribute* tail = copy;
    for (QxSpxAttribute const* node = next; node; node = node->next) {
        QxSpxAttribute* single = nullptr;
        status = node->MakeCopySingle(single);
        if (status != 1000)
            return QX_FAIL(status);
        tail->next = single;
        tail = single;
    }
    return 1000;
}

static long my_CopySingle(QxSpxAttribute const* source, QxSpxAttribute*& copy)
{
    copy = nullptr;
    long status = source->MakeCopySingle(copy);
    if (status != 1000)
        return QX_FAIL(status);
    return 1000;
}

// A null argument means the list lacks the type. With both present, copy stays null and the status
// is 1000, which tells MergeAttributeLists to combine the two itself. With both absent the result
// is 1005.
static long IfOnlyOneOfTheTwoExistsReturnThat(QxSpxAttribute const* const* inFirst,
                                              QxSpxAttribute const* const* inSecond, QxSpxAttribute*& copy)
{
    copy = nullptr;
    if (!inFirst) {
        long status = qx_assert2(inSecond != nullptr, "QxSpxObject", __LINE__, 1005);
        if (status != 1000)
            return status;
        return my_CopySingle(*inSecond, copy);
    }
    if (inSecond)
        return 1000;
    return my_CopySingle(*inFirst, copy);
}

// Turns an end position into null, so that no entry is read where the find came up empty.
long IfOnlyOneOfTheTwoExistsReturnThat(QxStdMap<int, QxSpxAttribute const*>::Entry* first,
                                       QxStdMap<int, QxSpxAttribute const*>::Entry* firstEnd,
                                       QxStdMap<int, QxSpxAttribute const*>::Entry* second,
                                       QxStdMap<int, QxSpxAttribute const*>::Entry* secondEnd,
                                       QxSpxAttribute*& copy)
{
    return IfOnlyOneOfTheTwoExistsReturnThat(first == firstEnd ? nullptr : &first->second,
                                             second == secondEnd ? nullptr : &second->second, copy);
}

// Builds a new chain with one attribute for each type found in either list; the inputs are not
// changed. Ids and names present in both are combined, other types come from the preferred list.
// Two empty lists give a null chain. On failure the pieces linked so far remain in merged.
long MergeAttributeLists(QxSpxAttribute const* first, QxSpxAttribute const* second, bool preferFirst,
                         QxSpxAttribute*& merged)
{
    merged = nullptr;
    QxStdMap<int, QxSpxAttribute const*> firstMap, secondMap;
    QxStdSet<int> types;
    for (QxSpxAttribute const* a = first; a; a = a->GetNextAttribute()) {
        // A later attribute of the same type replaces an earlier one, so duplicates within a list
        // shrink to the last.
        firstMap[a->GetType()] = a;
        QX_CHECK(QxFOIsOkay(firstMap));
        types.insert(a->GetType());
        QX_CHECK(QxFOIsOkay(types));
    }
    for (QxSpxAttribute const* a = second; a; a = a->GetNextAttribute()) {
        secondMap[a->GetType()] = a;
        QX_CHECK(QxFOIsOkay(secondMap));
        types.insert(a->GetType());
        QX_CHECK(QxFOIsOkay(types));
    }
    QxSpxAttribute* tail = nullptr;
    for (int const* it = types.begin(); it != types.end(); ++it) {
        int const type = *it;
        QxSpxAttribute* piece = nullptr;
        auto f = firstMap.find(type);
        auto s = secondMap.find(type);
        bool const inFirst = f != firstMap.end();
        bool const inSecond = s != secondMap.end();
        if (type == QxSpxIdProperty::TypeNumber || type == QxSpxNameProperty::TypeNumber) {
            QX_CHECK(IfOnlyOneOfTheTwoExistsReturnThat(f, firstMap.end(), s, secondMap.end(), piece));
            // Both lists have an id: the second one's is copied and then given the first one's as
            // its owner.
            if (!piece && type == QxSpxIdProperty::TypeNumber) {
                QX_CHECK(my_CopySingle(s->second, piece));
                long status = static_cast<QxSpxIdProperty*>(piece)->SetAsOwner(
                    static_cast<QxSpxIdProperty const*>(f->second));
                if (status != 1000) {
                    delete piece;
                    return QX_FAIL(status);
                }
            } else if (!piece) {
                // Both lists have a name: they are joined in list order, so "A" and "B" become "A:
                // B". preferFirst has no say in ids and names.
                QxSpxNameProperty* name = new (std::nothrow) QxSpxNameProperty;
                if (!name)
                    return QX_FAIL(1002);
                QxStdString joined(static_cast<QxSpxNameProperty const*>(f->second)->GetName());
                joined += ": ";
                joined += static_cast<QxSpxNameProperty const*>(s->second)->GetName();
                long status = name->SetName(joined);
                if (status != 1000) {
                    delete name;
                    return QX_FAIL(status);
                }
                piece = name;
            }
        } else {
            // The type came from one of the two lists, so when the preferred one lacks it the
            // other must have it, and an end position is not read.
            QxSpxAttribute const* chosen =
                preferFirst ? (inFirst ? f->second : s->second) : (inSecond ? s->second : f->second);
            QX_CHECK(my_CopySingle(chosen, piece));
        }
        if (!tail)
            merged = piece;
        else
            tail->AddAttribute(piece);
        // AddAttribute starts walking at the node it is called on, so calling it on the last piece
        // takes one step however long the chain is.
        tail = piece;
    }
    return 1000;
}

// Takes the chain apart: each node goes into the array and is cut from its successor, so the nodes
// can be deleted or attached one at a time. A node is stored before it is cut, so a failing array
// leaves the remaining nodes linked.
long AttributeListToArray(QxSpxAttribute* chain, QxStdVector<QxSpxAttribute*>& array)
{
    while (chain) {
        QxSpxAttribute* rest = chain->GetNextAttribute();
        array.push_back(chain);
        QX_CHECK(QxFOIsOkay(array));
        chain->Unlink();
        chain = rest;
    }
    return 1000;
}

// ===========================================================================
// Attribute kinds
// ===========================================================================

// A new attribute of T from the ordinary heap, or 1002.
template <class T>
static long my_NewAttribute(T*& made)
{
    // nothrow makes a failed allocation return null, which is what the test below looks for.
    made = new (std::nothrow) T;
    if (!made)
        return QX_FAIL(1002);
    return 1000;
}

// Hands a new copy out, or deletes it when its setter failed.
static long my_FinishCopy(QxSpxAttribute* made, long status, QxSpxAttribute*& copy)
{
    if (status != 1000) {
        delete made;
        return QX_FAIL(status);
    }
    copy = made;
    return 1000;
}

// Assignment has no status of its own, so the strings' state is asked for: the source before, so
// that a failed string is not taken over, and the target after.
static long my_AssignString(QxStdString& target, QxStdString const& source)
{
    QX_CHECK(QxFOIsOkay(source));
    target = source;
    QX_CHECK(QxFOIsOkay(target));
    return 1000;
}

QxSpxColor::QxSpxColor() : red(0.0), green(0.0), blue(0.0) {}
QxSpxColor::QxSpxColor(double r, double g, double b) : red(r), green(g), blue(b) {}
QxSpxColor::~QxSpxColor() {}
int QxSpxColor::GetType() const { return TypeNumber; }
// Copies this node without its successors, as do the other kinds; MakeCopyChain links the copies.
long QxSpxColor::MakeCopySingle(QxSpxAttribute*& copy) const
{
    QxSpxColor* made = new (std::nothrow) QxSpxColor(red, green, blue);
    if (!made)
        return QX_FAIL(1002);
    copy = made;
    return 1000;
}

QxSpxNameProperty::QxSpxNameProperty() {}
QxSpxNameProperty::~QxSpxNameProperty() {}
int QxSpxNameProperty::GetType() const { return TypeNumber; }
long QxSpxNameProperty::SetName(QxStdString const& text) { return my_AssignString(name, text); }
// Setting the text can fail after the object exists, so status and object both go to
// my_FinishCopy, which deletes the object in that case.
long QxSpxNameProperty::MakeCopySingle(QxSpxAttribute*& copy) const
{
    QxSpxNameProperty* made = nullptr;
    QX_CHECK(my_NewAttribute(made));
    return my_FinishCopy(made, made->SetName(name), copy);
}

QxSpxCommentProperty::QxSpxCommentProperty() {}
QxSpxCommentProperty::~QxSpxCommentProperty() {}
int QxSpxCommentProperty::GetType() const { return TypeNumber; }
long QxSpxCommentProperty::SetComment(QxStdString const& text) { return my_AssignString(comment, text); }
long QxSpxCommentProperty::MakeCopySingle(QxSpxAttribute*& copy) const
{
    QxSpxCommentProperty* made = nullptr;
    QX_CHECK(my_NewAttribute(made));
    return my_FinishCopy(made, made->SetComment(comment), copy);
}

QxSpxTransformProperty::QxSpxTransformProperty(rmatrix const* matrix) { SetTransform(matrix); }
QxSpxTransformProperty::QxSpxTransformProperty(double const (*o)[3], double const* p) { SetTransform(o, p); }
QxSpxTransformProperty::~QxSpxTransformProperty() {}
int QxSpxTransformProperty::GetType() const { return TypeNumber; }
// Keeps the upper left 3 x 3 block as orientation and the last column as position. Row 0 of (1, 0,
// 0, 25) gives orientation 1, 0, 0 and position 25. The bottom row is not kept.
void QxSpxTransformProperty::SetTransform(rmatrix const* matrix)
{
    qx_assert(matrix && matrix->last_row == 3 && matrix->last_col == 3 && matrix->rows, "QxSpxObject", __LINE__);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            orientation[i][j] = matrix->rows[i][j];
        position[i] = matrix->rows[i][3];
    }
}
// Both pointers must lead to three entries; they are read without a test.
void QxSpxTransformProperty::SetTransform(double const (*o)[3], double const* p)
{
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            orientation[i][j] = o[i][j];
        position[i] = p[i];
    }
}
double QxSpxTransformProperty::GetOrientation(unsigned int row, unsigned int column) const
{
    qx_assert(row < 3 && column < 3, "QxSpxObject", __LINE__);
    return orientation[row][column];
}
double QxSpxTransformProperty::GetPosition(unsigned int index) const
{
    qx_assert(index < 3, "QxSpxObject", __LINE__);
    return position[index];
}
// Uses the array constructor because only the arrays are kept; the original matrix may be gone by
// now.
long QxSpxTransformProperty::MakeCopySingle(QxSpxAttribute*& copy) const
{
    QxSpxTransformProperty* made = new (std::nothrow) QxSpxTransformProperty(orientation, position);
    if (!made)
        return QX_FAIL(1002);
    copy = made;
    return 1000;
}

QxSpxLevel::QxSpxLevel() {}
QxSpxLevel::~QxSpxLevel() {}
int QxSpxLevel::GetType() const { return TypeNumber; }
// Appends to the list and keeps duplicates; SetLevel and SetLevels replace it.
long QxSpxLevel::AddLevel(unsigned int level)
{
    levels.push_back(level);
    QX_CHECK(QxFOIsOkay(levels));
    return 1000;
}
// Shrinks or grows the list to exactly one entry, so levels added earlier are dropped.
long QxSpxLevel::SetLevel(unsigned int level)
{
    levels.resize(1);
    QX_CHECK(QxFOIsOkay(levels));
    levels[0] = level;
    return 1000;
}
// Converts each value to unsigned int, the type the list stores.
long QxSpxLevel::SetLevels(QxStdVector<long> const& values)
{
    levels.resize(values.size());
    QX_CHECK(QxFOIsOkay(levels));
    for (std::uint32_t i = 0; i < values.size(); ++i)
        levels[i] = static_cast<unsigned int>(values[i]);
    return 1000;
}
long QxSpxLevel::SetLevels(QxStdVector<unsigned int> const& values)
{
    levels.resize(values.size());
    QX_CHECK(QxFOIsOkay(levels));
    for (std::uint32_t i = 0; i < values.size(); ++i)
        levels[i] = values[i];
    return 1000;
}
long QxSpxLevel::MakeCopySingle(QxSpxAttribute*& copy) const
{
    QxSpxLevel* made = nullptr;
    QX_CHECK(my_NewAttribute(made));
    return my_FinishCopy(made, made->SetLevels(levels), copy);
}

QxSpxDoublesProperty::QxSpxDoublesProperty() : form(0) {}
QxSpxDoublesProperty::~QxSpxDoublesProperty() {}
int QxSpxDoublesProperty::GetType() const { return TypeNumber; }
// Accepts forms 5000 to 9999, both included, and refuses others before anything changes. The
// constructor's 0 lies outside that range and so marks a property that was never set, which
// MakeCopySingle must treat separately.
long QxSpxDoublesProperty::SetDoubles(unsigned int newForm, QxStdVector<double> const& values)
{
    if (newForm < 5000 || newForm > 9999)
        return QX_FAIL(1001);
    form = newForm;
    doubles.resize(values.size());
    QX_CHECK(QxFOIsOkay(doubles));
    for (std::uint32_t i = 0; i < values.size(); ++i)
        doubles[i] = values[i];
    return 1000;
}
long QxSpxDoublesProperty::MakeCopySingle(QxSpxAttribute*& copy) const
{
    QxSpxDoublesProperty* made = nullptr;
    QX_CHECK(my_NewAttribute(made));
    // A property whose form was never set copies as such.
    if (form == 0)
        return my_FinishCopy(made, 1000, copy);
    return my_FinishCopy(made, made->SetDoubles(form, doubles), copy);
}

QxSpxLabel::QxSpxLabel() : subscript(0) {}
QxSpxLabel::~QxSpxLabel() {}
int QxSpxLabel::GetType() const { return TypeNumber; }
// The text goes first, so a string failure leaves the old subscript in place.
long QxSpxLabel::SetLabel(QxStdString const& text, long newSubscript)
{
    QX_CHECK(my_AssignString(label, text));
    subscript = static_cast<unsigned int>(newSubscript);
    return 1000;
}
long QxSpxLabel::MakeCopySingle(QxSpxAttribute*& copy) const
{
    QxSpxLabel* made = nullptr;
    QX_CHECK(my_NewAttribute(made));
    return my_FinishCopy(made, made->SetLabel(label, static_cast<long>(subscript)), copy);
}

QxSpxLineWeight::QxSpxLineWeight() : weight(0.0) {}
QxSpxLineWeight::~QxSpxLineWeight() {}
int QxSpxLineWeight::GetType() const { return TypeNumber; }
long QxSpxLineWeight::SetLineWeight(double value)
{
    weight = value;
    return 1000;
}
long QxSpxLineWeight::MakeCopySingle(QxSpxAttribute*& copy) const
{
    QxSpxLineWeight* made = nullptr;
    QX_CHECK(my_NewAttribute(made));
    return my_FinishCopy(made, made->SetLineWeight(weight), copy);
}

QxSpxLineFont::QxSpxLineFont() : font(0) {}
QxSpxLineFont::~QxSpxLineFont() {}
int QxSpxLineFont::GetType() const { return TypeNumber; }
long QxSpxLineFont::SetLineFont(long value)
{
    font = value;
    return 1000;
}
long QxSpxLineFont::MakeCopySingle(QxSpxAttribute*& copy) const
{
    QxSpxLineFont* made = nullptr;
    QX_CHECK(my_NewAttribute(made));
    return my_FinishCopy(made, made->SetLineFont(font), copy);
}

QxSpxBlankedProperty::QxSpxBlankedProperty() {}
QxSpxBlankedProperty::~QxSpxBlankedProperty() {}
int QxSpxBlankedProperty::GetType() const { return TypeNumber; }
// The property has no data; its presence in the chain is the information, so a new object is
// already a full copy.
long QxSpxBlankedProperty::MakeCopySingle(QxSpxAttribute*& copy) const
{
    QxSpxBlankedProperty* made = nullptr;
    QX_CHECK(my_NewAttribute(made));
    copy = made;
    return 1000;
}

// Takes ownership of the identifier, which may be null; the destructor deletes it.
QxSpxIdProperty::QxSpxIdProperty(QxAbstractIdentifier* identifier) : id(identifier) {}
QxSpxIdProperty::~QxSpxIdProperty() { delete id; }
int QxSpxIdProperty::GetType() const { return TypeNumber; }
// Replaces the identifier and deletes the old one. Setting the same pointer again must do nothing,
// or the property would keep a deleted identifier.
void QxSpxIdProperty::SetId(QxAbstractIdentifier* identifier)
{
    if (identifier == id)
        return;
    delete id;
    id = identifier;
}
// Works on this property's own identifier and fails with 1006 when there is none. A missing owner
// is passed on as null.
long QxSpxIdProperty::SetAsOwner(QxSpxIdProperty const* owner)
{
    if (!id)
        return QX_FAIL(1006);
    QX_CHECK(id->SetAsOwner(owner ? owner->id : nullptr));
    return 1000;
}
// The property is made empty first, so that its allocation cannot fail while a copied identifier
// has no holder. An empty property copies as empty.
long QxSpxIdProperty::MakeCopySingle(QxSpxAttribute*& copy) const
{
    QxSpxIdProperty* made = new (std::nothrow) QxSpxIdProperty(nullptr);
    if (!made)
        return QX_FAIL(1002);
    if (id) {
        QxAbstractIdentifier* identifier = nullptr;
        long status = id->MakeCopy(identifier);
        if (status != 1000) {
            // made does not hold the identifier yet, so what a failed copy left must be deleted
            // separately.
            delete identifier;
            return my_FinishCopy(made, status, copy);
        }
        made->SetId(identifier);
    }
    copy = made;
    return 1000;
}

QxSpxPlaneDisplaySize::QxSpxPlaneDisplaySize() : size(0.0) {}
QxSpxPlaneDisplaySize::~QxSpxPlaneDisplaySize() {}
int QxSpxPlaneDisplaySize::GetType() const { return TypeNumber; }
long QxSpxPlaneDisplaySize::SetPlaneDisplaySize(double value)
{
    size = value;
    return 1000;
}
long QxSpxPlaneDisplaySize::MakeCopySingle(QxSpxAttribute*& copy) const
{
    QxSpxPlaneDisplaySize* made = nullptr;
    QX_CHECK(my_NewAttribute(made));
    return my_FinishCopy(made, made->SetPlaneDisplaySize(size), copy);
}

QxSpxExplodedProperty::QxSpxExplodedProperty() {}
QxSpxExplodedProperty::~QxSpxExplodedProperty() {}
int QxSpxExplodedProperty::GetType() const { return TypeNumber; }
long QxSpxExplodedProperty::MakeCopySingle(QxSpxAttribute*& copy) const
{
    QxSpxExplodedProperty* made = nullptr;
    QX_CHECK(my_NewAttribute(made));
    copy = made;
    return 1000;
}

QxSpxAnnotationProperty::QxSpxAnnotationProperty() {}
QxSpxAnnotationProperty::~QxSpxAnnotationProperty() {}
int QxSpxAnnotationProperty::GetType() const { return TypeNumber; }
long QxSpxAnnotationProperty::MakeCopySingle(QxSpxAttribute*& copy) const
{
    QxSpxAnnotationProperty* made = nullptr;
    QX_CHECK(my_NewAttribute(made));
    copy = made;
    return 1000;
}

QxSpxFaceNumberProperty::QxSpxFaceNumberProperty() : number(0) {}
QxSpxFaceNumberProperty::~QxSpxFaceNumberProperty() {}
int QxSpxFaceNumberProperty::GetType() const { return TypeNumber; }
// MakeShell sets this on the faces whose facet carries a number.
long QxSpxFaceNumberProperty::SetFaceNumber(long value)
{
    number = value;
    return 1000;
}
long QxSpxFaceNumberProperty::MakeCopySingle(QxSpxAttribute*& copy) const
{
    QxSpxFaceNumberProperty* made = nullptr;
    QX_CHECK(my_NewAttribute(made));
    return my_FinishCopy(made, made->SetFaceNumber(number), copy);
}

QxSpxInternalSurfaceNumberProperty::QxSpxInternalSurfaceNumberProperty() : number(0) {}
QxSpxInternalSurfaceNumberProperty::~QxSpxInternalSurfaceNumberProperty() {}
int QxSpxInternalSurfaceNumberProperty::GetType() const { return TypeNumber; }
long QxSpxInternalSurfaceNumberProperty::SetInternalSurfaceNumber(long value)
{
    number = value;
    return 1000;
}
long QxSpxInternalSurfaceNumberProperty::MakeCopySingle(QxSpxAttribute*& copy) const
{
    QxSpxInternalSurfaceNumberProperty* made = nullptr;
    QX_CHECK(my_NewAttribute(made));
    return my_FinishCopy(made, made->SetInternalSurfaceNumber(number), copy);
}

QxSpxRevitIntegerProperties::QxSpxRevitIntegerProperties()
    : materialId(0), materialOverridden(0), categoryId(0), subcategoryId(0), elementId(0)
{
}
QxSpxRevitIntegerProperties::~QxSpxRevitIntegerProperties() {}
int QxSpxRevitIntegerProperties::GetType() const { return TypeNumber; }
// Copies field by field, so a value added to the class has to be added here too, or copies lose
// it.
long QxSpxRevitIntegerProperties::MakeCopySingle(QxSpxAttribute*& copy) const
{
    QxSpxRevitIntegerProperties* made = nullptr;
    QX_CHECK(my_NewAttribute(made));
    made->SetMaterialId(materialId);
    made->SetMaterialOverriden(materialOverridden);
    made->SetCategoryId(categoryId);
    made->SetSubcategoryId(subcategoryId);
    made->SetElementId(elementId);
    copy = made;
    return 1000;
}

// Gives the object an id, taking over the identifier once the property is made. An object that
// already has one keeps it, and the new identifier is passed to it as owner instead of being added
// as a second id.
long AddId(QxAbstractIdentifier* identifier, QxSpxObject* object)
{
    QxSpxIdProperty* property = new (std::nothrow) QxSpxIdProperty(identifier);
    if (!property)
        return QX_FAIL(1002);
    QxSpxIdProperty const* existing = FindAttribute<QxSpxIdProperty>(object->GetFirstAttribute());
    if (existing) {
        // The property must still exist during this call, which reads its identifier; it is
        // deleted afterwards together with that identifier.
        long status = const_cast<QxSpxIdProperty*>(existing)->SetAsOwner(property);
        delete property;
        if (status != 1000)
            return QX_FAIL(status);
        return 1000;
    }
    object->AddAttribute(property);
    return 1000;
}

// For callers that keep their identifier: AddId receives a copy.
long CopyAndAddId(QxAbstractIdentifier const& identifier, QxSpxObject* object)
{
    QxAbstractIdentifier* copy = nullptr;
    long status = identifier.MakeCopy(copy);
    if (status != 1000) {
        delete copy;
        return QX_FAIL(status);
    }
    QX_CHECK(AddId(copy, object));
    return 1000;
}

// ===========================================================================
// Scoped attributes
// ===========================================================================

QxSpxTemporaryAttributes::QxSpxTemporaryAttributes(QxSpxObject* o) : object(o) {}

// Takes the added attributes off the object again and deletes them, last added first. The object
// must therefore outlive this helper. One that someone else has already removed comes back as
// null, and deleting null does nothing.
QxSpxTemporaryAttributes::~QxSpxTemporaryAttributes()
{
    // A failed list cannot be walked, so the attributes then stay with the object.
    if (QxFOIsOkay(added) != 1000)
        return;
    QxStdReverse(added.begin(), added.end());
    for (QxSpxAttribute** it = added.begin(); it != added.end(); ++it) {
        QxSpxAttribute* removed = object->RemoveAttribute(*it);
        delete removed;
    }
}

// The attribute is noted before it is attached, so nothing gets onto the object that the
// destructor would not know of. On failure it is not attached and remains the caller's, as
// AddIdAttribute expects.
long QxSpxTemporaryAttributes::AddAttribute(QxSpxAttribute* attribute)
{
    added.push_back(attribute);
    long status = QxFOIsOkay(added);
    if (status != 1000)
        return QX_FAIL(status);
    object->AddAttribute(attribute);
    return 1000;
}

// Works on a copy, so the caller keeps the identifier. Unlike AddId it does not look for an
// existing id; the new property simply joins the chain.
long QxSpxTemporaryAttributes::AddIdAttribute(QxAbstractIdentifier const& identifier)
{
    QxAbstractIdentifier* copy = nullptr;
    long status = identifier.MakeCopy(copy);
    if (status != 1000) {
        delete copy;
        return QX_FAIL(status);
    }
    QxSpxIdProperty* property = new (std::nothrow) QxSpxIdProperty(copy);
    if (!property) {
        // Until the property exists nothing else holds the copy. After that, deleting the property
        // deletes the copy with it.
        delete copy;
        return QX_FAIL(1002);
    }
    status = AddAttribute(property);
    if (status != 1000) {
        delete property;
        return QX_FAIL(status);
    }
    return 1000;
}

// ===========================================================================
// Text form
// ===========================================================================

QxInternalStringOutput::QxInternalStringOutput(QxStdString& t) : target(t) {}
QxInternalStringOutput::~QxInternalStringOutput() {}

// Appends to the caller's string, which must outlive this output. The string's own state serves as
// the status.
long QxInternalStringOutput::PutChar(char c)
{
    target += c;
    return QxFOIsOkay(target);
}

long QxInternalStringOutput::PutString(QxStdString const& text)
{
    target += text;
    return QxFOIsOkay(target);
}

// Sends the characters singly up to the terminating zero and stops at the first that fails, so a
// failure can leave part of the text written.
long QxPutText(QxLowLevelAsciiOutput& output, char const* text)
{
    for (; *text; ++text)
        QX_CHECK(output.PutChar(*text));
    return 1000;
}

long QxPutDouble(QxLowLevelAsciiOutput& output, char const* format, double value)
{
    // Wide enough for a fixed-point form of the largest double.
    char buffer[512];
    QxDoubleToString(buffer, format, value);
    return QxPutText(output, buffer);
}

long QxPutInt(QxLowLevelAsciiOutput& output, int value)
{
    // The longest int, -2147483648, takes 11 characters and a terminator.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    return QxPutText(output, buffer);
}

// A null object is written as a tag of its own, which the reader turns back into an empty holder.
// Nested records need this, as a transformed object may hold nothing.
long Serialize(QxSpxObject const* object, QxLowLevelAsciiOutput& output)
{
    if (!object) {
        QX_CHECK(QxPutText(output, "QxSpxObjectNull\n"));
        return 1000;
    }
    QX_CHECK(object->Serialize(output));
    return 1000;
}

long Serialize(QxSpxObject const* object, QxStdString const& fileName)
{
    QxLowLevelAsciiFileOutput file;
    QX_CHECK(file.Open(fileName, false));
    QX_CHECK(Serialize(object, file));
    return 1000;
}

// Appends to text; what the string already holds stays in front.
long SerializeToString(QxSpxObject const* object, QxStdString& text)
{
    QxInternalStringOutput output(text);
    QX_CHECK(Serialize(object, output));
    return 1000;
}

// Makes objects for tags this module does not know. It is shared by the whole program and null
// until set, in which case such tags fail with 1001.
static QxSpxObjectFactory s_factory = nullptr;

// Returns the former factory so that a caller can put it back.
QxSpxObjectFactory QxSetSpxObjectFactory(QxSpxObjectFactory factory)
{
    QxSpxObjectFactory previous = s_factory;
    s_factory = factory;
    return previous;
}

// The object of one of this module's tags; 1001 for any other tag.
static long my_MakeOwnKind(QxStdString const& tag, QxSpxObject*& object)
{
    // An unknown tag returns 1001 without a report, because UnSerialize may still find a maker for
    // it in the factory. Objects come out blank, and their own UnSerialize fills them.
    object = nullptr;
    if (tag == "QxSpxTransformedObject")
        object = new QxSpxTransformedObject(nullptr);
    else if (tag == "QxSpxPoint")
        object = new QxSpxPoint(0.0, 0.0, 0.0);
    else if (tag == "QxSpxCoordinateSystem")
        object = new QxSpxCoordinateSystem;
    else if (tag == "QxSpxAnnotation")
        object = new QxSpxAnnotation;
    else
        return 1001;
    if (!object)
        return QX_FAIL(1002);
    return 1000;
}

// Reads a tag, makes the matching blank object and lets it read the rest of its record.
// Transformed objects call back into this function for the object they hold, so records nest.
long UnSerialize(QxLowLevelAsciiReader& reader, stacks* workspace, QxStdAutoPtr<QxSpxObject>& holder)
{
    QX_CHECK(reader.SkipWhitespace());
    QxStdString tag;
    QX_CHECK(reader.ReadWord(tag));
    QX_CHECK(QxFOIsOkay(tag));
    if (tag == "QxSpxObjectNull") {
        holder.reset(nullptr);
        return 1000;
    }
    QxSpxObject* object = nullptr;
    long status = my_MakeOwnKind(tag, object);
    // Only an unknown tag goes on to the factory; a failed allocation here is final.
    if (status == 1001 && s_factory)
        status = s_factory(tag, workspace, object);
    if (status != 1000)
        return QX_FAIL(status);
    // A factory may report success without making an object.
    if (!object)
        return QX_FAIL(1002);
    // The holder takes the object before its body is read, so nothing is lost on failure, but the
    // caller can then find a partly read object in it.
    holder.reset(object);
    QX_CHECK(object->UnSerialize(reader, workspace));
    return 1000;
}

// Whatever the reason a file cannot be opened, the caller sees 1001.
long UnSerialize(QxStdString const& fileName, stacks* workspace, QxStdAutoPtr<QxSpxObject>& holder)
{
    QxLowLevelAsciiFileInput file;
    if (file.Open(fileName) != 1000)
        return QX_FAIL(1001);
    QxLowLevelAsciiReader reader(true);
    QX_CHECK(reader.AttachInput(file));
    QX_CHECK(UnSerialize(reader, workspace, holder));
    return 1000;
}

// Writes 15 significant digits, which is short of the 17 a double may need to come back unchanged:
// 0.30000000000000004 is written as 0.3. Compare values read back with a tolerance.
long Serialize(point const& p, QxLowLevelAsciiOutput& output)
{
    QX_CHECK(QxPutDouble(output, "%.15g", p.x));
    QX_CHECK(output.PutChar(' '));
    QX_CHECK(QxPutDouble(output, "%.15g", p.y));
    QX_CHECK(output.PutChar(' '));
    QX_CHECK(QxPutDouble(output, "%.15g", p.z));
    QX_CHECK(output.PutChar('\n'));
    return 1000;
}

// p is stored once all three numbers are read, so a short record leaves it as it was. Line ends
// count as whitespace, so the layout of the numbers is free.
long UnSerialize(QxLowLevelAsciiReader& reader, point& p)
{
    double v[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < 3; ++i) {
        QX_CHECK(reader.SkipWhitespace());
        QX_CHECK(reader.ReadDouble(v[i]));
    }
    p = QxMakePoint(v[0], v[1], v[2]);
    return 1000;
}

// Origin, x, y, z: the reader takes the four by position, so the order must match.
long Serialize(QxCoordinateSystem const& system, QxLowLevelAsciiOutput& output)
{
    QX_CHECK(Serialize(system.GetOrigin(), output));
    QX_CHECK(Serialize(system.GetXAxis(), output));
    QX_CHECK(Serialize(system.GetYAxis(), output));
    QX_CHECK(Serialize(system.GetZAxis(), output));
    return 1000;
}

// A refused set of axes leaves the system as it was.
long UnSerialize(QxLowLevelAsciiReader& reader, QxCoordinateSystem& system)
{
    point p[4];
    for (int i = 0; i < 4; ++i)
        QX_CHECK(UnSerialize(reader, p[i]));
    QxCoordinateSystem read;
    // SetSystem normalizes again and allows 1e-6 between axes, so the digits lost in writing do
    // not get a system refused.
    QX_CHECK(read.SetSystem(p[0], p[1], p[2], p[3]));
    system = read;
    return 1000;
}

// The position in this table is the kind stored in the matrix. Writer and reader both go by it, so
// the entries must keep their order.
static char const* const s_matrixKinds[4] = {"full", "lowerleft", "upperright", "banded"};

// Writes highest row index, highest column index and band on one line, then a line for each row,
// then the kind word. A 4 x 4 transform starts with 3 3 and has four lines of four numbers; an
// empty matrix has -1 -1 and no number lines.
long Serialize(rmatrix const& m, QxLowLevelAsciiOutput& output)
{
    QX_CHECK(QxPutInt(output, m.last_row));
    QX_CHECK(output.PutChar(' '));
    QX_CHECK(QxPutInt(output, m.last_col));
    QX_CHECK(output.PutChar(' '));
    QX_CHECK(QxPutInt(output, m.band));
    QX_CHECK(output.PutChar('\n'));
    for (int i = 0; i <= m.last_row && m.rows; ++i) {
        for (int j = 0; j <= m.last_col; ++j) {
            QX_CHECK(QxPutDouble(output, "%.15g", m.rows[i][j]));
            QX_CHECK(output.PutChar(' '));
        }
        QX_CHECK(output.PutChar('\n'));
    }
    // Keeps the table lookup in range. The numbers are already written by then, so a refusal
    // leaves an incomplete record in the output.
    if (m.kind < 0 || m.kind > 3)
        return QX_FAIL(1001);
    QX_CHECK(QxPutText(output, s_matrixKinds[m.kind]));
    return 1000;
}

// Reads a matrix record. The values go into the matrix's existing rows: read
// dimensions beyond them (or below an empty matrix's -1) are refused with 1001
// before anything is stored. With a workspace, an empty matrix is first given
// rows of the read dimensions when they are those of a transform.
static long my_ReadMatrix(QxLowLevelAsciiReader& reader, rmatrix& m, stacks* workspace)
{
    int lastRow = 0, lastCol = 0, band = 0;
    QX_CHECK(reader.ReadInt(lastRow));
    QX_CHECK(reader.ReadInt(lastCol));
    QX_CHECK(reader.ReadInt(band));
    // The dimensions are highest indexes, so -1 -1 is an empty matrix; one empty and one filled
    // dimension, such as -1 3, makes no sense.
    if (lastRow < -1 || lastCol < -1 || (lastRow < 0) != (lastCol < 0))
        return QX_FAIL(1001);
    if (workspace && M_isrman(&m) && lastRow >= 0) {
        if (lastRow != 3 || lastCol != 3)
            return QX_FAIL(1001);
        if (M_getrma(&m, 3, 3, 0, 4, workspace))
            return QX_SPX_FAIL();
    }
    // A smaller record is accepted, because the existing rows can hold it; the dimensions are then
    // reduced to match below.
    if (lastRow >= 0 && (!m.rows || lastRow > m.last_row || lastCol > m.last_col))
        return QX_FAIL(1001);
    // An empty record would otherwise strip the dimensions from a matrix that has rows.
    if (lastRow < 0 && !M_isrman(&m))
        return QX_FAIL(1001);
    for (int i = 0; i <= lastRow; ++i)
        for (int j = 0; j <= lastCol; ++j)
            QX_CHECK(reader.ReadDouble(m.rows[i][j]));
    // Set after the numbers are read: a record that breaks off keeps the old dimensions, though
    // some elements may already have changed.
    m.last_row = lastRow;
    m.last_col = lastCol;
    m.band = band;
    // The kind word is written without a line end, so in a file it can be the
    // last token: a word cut short only by the end of the input is whole.
    QxStdString word;
    long status = reader.ReadWord(word);
    QX_CHECK(QxFOIsOkay(word));
    if (status != 1000 && !(reader.EndOfFile() && word.size() != 0))
        return QX_FAIL(status);
    // A word that matches no table entry is not an error; the matrix keeps the kind it had.
    for (int k = 0; k < 4; ++k)
        if (word == s_matrixKinds[k])
            m.kind = k;
    return 1000;
}

// Without a workspace no rows can be obtained, so an empty matrix accepts nothing but an empty
// record.
long UnSerialize(QxLowLevelAsciiReader& reader, rmatrix& m)
{
    return my_ReadMatrix(reader, m, nullptr);
}

// ===========================================================================
// Points
// ===========================================================================

QxSpxPoint::QxSpxPoint() : location(QxMakePoint(0.0, 0.0, 0.0)) {}
QxSpxPoint::QxSpxPoint(point const& p) : location(p) {}
QxSpxPoint::QxSpxPoint(double x, double y, double z) : location(QxMakePoint(x, y, z)) {}
QxSpxPoint::~QxSpxPoint() {}

int QxSpxPoint::GetMajorType() const
{
    return 1;
}

// copy is written only on success, so on failure the caller's pointer keeps its former value. The
// attributes are copied too.
long QxSpxPoint::MakeCopy(QxSpxPoint*& copy) const
{
    QxStdAutoPtr<QxSpxPoint> made(new QxSpxPoint(location));
    if (!made.get())
        return QX_FAIL(1002);
    QX_CHECK(made->MimicAttributes(GetFirstAttribute()));
    copy = made.release();
    return 1000;
}

long QxSpxPoint::MakeCopy(QxSpxObject*& copy) const
{
    QxSpxPoint* made = nullptr;
    QX_CHECK(MakeCopy(made));
    copy = made;
    return 1000;
}

long QxSpxPoint::GetMinMaxBox(minmaxbox& box) const
{
    SetBoxToPoint(location, box);
    return 1000;
}

long QxSpxPoint::Transform(rmatrix const* matrix)
{
    // Goes through a second point so that the input is not overwritten while it is read.
    point moved;
    A_trapoi(location, matrix, &moved);
    location = moved;
    return 1000;
}

// The tag line must match the word my_MakeOwnKind looks for. Attributes are not part of the text
// form.
long QxSpxPoint::Serialize(QxLowLevelAsciiOutput& output) const
{
    QX_CHECK(QxPutText(output, "QxSpxPoint\n"));
    QX_CHECK(::Serialize(location, output));
    return 1000;
}

// Starts after the tag, which the free UnSerialize has already read to choose this kind. The :: is
// needed because the member of the same name hides the free functions.
long QxSpxPoint::UnSerialize(QxLowLevelAsciiReader& reader, stacks*)
{
    QX_CHECK(::UnSerialize(reader, location));
    return 1000;
}

// ===========================================================================
// Coordinate-system objects
// ===========================================================================

QxSpxCoordinateSystem::QxSpxCoordinateSystem() {}
QxSpxCoordinateSystem::QxSpxCoordinateSystem(QxCoordinateSystem const& s) : system(s) {}
QxSpxCoordinateSystem::~QxSpxCoordinateSystem() {}

int QxSpxCoordinateSystem::GetMajorType() const
{
    return 2;
}

long QxSpxCoordinateSystem::SetSystem(point const& o, point const& x, point const& y, point const& z)
{
    QX_CHECK(system.SetSystem(o, x, y, z));
    return 1000;
}

long QxSpxCoordinateSystem::SetStandardGlobalSystem()
{
    return system.SetStandardGlobalSystem();
}

long QxSpxCoordinateSystem::MakeCopy(QxSpxCoordinateSystem*& copy) const
{
    QxStdAutoPtr<QxSpxCoordinateSystem> made(new QxSpxCoordinateSystem(system));
    if (!made.get())
        return QX_FAIL(1002);
    QX_CHECK(made->MimicAttributes(GetFirstAttribute()));
    copy = made.release();
    return 1000;
}

long QxSpxCoordinateSystem::MakeCopy(QxSpxObject*& copy) const
{
    QxSpxCoordinateSystem* made = nullptr;
    QX_CHECK(MakeCopy(made));
    copy = made;
    return 1000;
}

// A coordinate system has no extent, so the box is the single point of its origin.
long QxSpxCoordinateSystem::GetMinMaxBox(minmaxbox& box) const
{
    SetBoxToPoint(system.GetOrigin(), box);
    return 1000;
}

// Uses the overload with three scales and drops them, so scaling and mirroring are accepted here;
// the axes stay unit length and right-handed.
long QxSpxCoordinateSystem::Transform(rmatrix const* matrix)
{
    double sx = 0, sy = 0, sz = 0;
    QX_CHECK(system.Transform(matrix, sx, sy, sz));
    return 1000;
}

long QxSpxCoordinateSystem::Serialize(QxLowLevelAsciiOutput& output) const
{
    QX_CHECK(QxPutText(output, "QxSpxCoordinateSystem\n"));
    QX_CHECK(::Serialize(system, output));
    return 1000;
}

long QxSpxCoordinateSystem::UnSerialize(QxLowLevelAsciiReader& reader, stacks*)
{
    QX_CHECK(::UnSerialize(reader, system));
    return 1000;
}

// ===========================================================================
// Transformed objects
// ===========================================================================

QxSpxTransformedObject::QxSpxTransformedObject(QxSpxObject* o) : object(o), ownsObject(false)
{
    // An empty transform means none was applied. The object given to the constructor is not owned;
    // ownership starts with AssumeObject.
    M_inirma(&transform);
}

QxSpxTransformedObject::~QxSpxTransformedObject()
{
    if (ownsObject)
        delete object;
}

// Holding no object counts as a failure here, 1006, although such a record can be written and
// read.
long QxSpxTransformedObject::IsOkay() const
{
    if (!object)
        return 1006;
    return object->IsOkay();
}

int QxSpxTransformedObject::GetMajorType() const
{
    return 0;
}

// Empties the holder and takes over its object, deleting the previous one if it was owned. The
// comparison keeps an object that is handed in again from being deleted and then stored.
QxSpxTransformedObject* QxSpxTransformedObject::AssumeObject(QxStdAutoPtr<QxSpxObject>& holder)
{
    QxSpxObject* taken = holder.release();
    if (ownsObject && object != taken)
        delete object;
    object = taken;
    ownsObject = true;
    return this;
}

// The copy holds a copy of the object of its own, so that neither of the two
// can outlive or delete what the other holds; an empty transform stays empty.
long QxSpxTransformedObject::MakeCopy(QxSpxObject*& copy) const
{
    QxStdAutoPtr<QxSpxObject> inner;
    if (object) {
        QxSpxObject* innerCopy = nullptr;
        QX_CHECK(object->MakeCopy(innerCopy));
        inner.reset(innerCopy);
    }
    QxStdAutoPtr<QxSpxTransformedObject> made(new QxSpxTransformedObject(nullptr));
    if (!made.get())
        return QX_FAIL(1002);
    made->AssumeObject(inner);
    // made's transform is still empty, so Transform copies the matrix into rows from made's own
    // workspace, and the copy does not depend on this object's storage.
    if (!M_isrman(&transform))
        QX_CHECK(made->Transform(&transform));
    copy = made.release();
    return 1000;
}

// Takes the box of the untransformed object and moves its corners, so after a rotation it can be
// wider than the box of the moved geometry.
long QxSpxTransformedObject::GetMinMaxBox(minmaxbox& box) const
{
    if (!object)
        return QX_FAIL(1006);
    QX_CHECK(object->GetMinMaxBox(box));
    if (!M_isrman(&transform))
        TransformBox(box, &transform);
    return 1000;
}

// The held object is not touched; successive transforms are multiplied into the matrix, the newest
// acting last.
long QxSpxTransformedObject::Transform(rmatrix const* matrix)
{
    QX_CHECK(TransformTransform(transform, matrix, workspace()));
    return 1000;
}

long QxSpxTransformedObject::Serialize(QxLowLevelAsciiOutput& output) const
{
    QX_CHECK(QxPutText(output, "QxSpxTransformedObject\n"));
    QX_CHECK(::Serialize(object, output));
    QX_CHECK(::Serialize(transform, output));
    // The matrix record ends without a line end; without one here a record
    // that follows (the enclosing transformed object's matrix) would run into
    // the kind word and could not be read back.
    QX_CHECK(output.PutChar('\n'));
    return 1000;
}

// Reads in the order Serialize wrote: the held object, which may itself be a transformed one, then
// the matrix. The rows come from this object's own workspace and not from ws, since they must live
// as long as the object.
long QxSpxTransformedObject::UnSerialize(QxLowLevelAsciiReader& reader, stacks* ws)
{
    QxStdAutoPtr<QxSpxObject> inner;
    QX_CHECK(::UnSerialize(reader, ws, inner));
    AssumeObject(inner);
    QX_CHECK(my_ReadMatrix(reader, transform, workspace()));
    return 1000;
}

// ===========================================================================
// Annotations
// ===========================================================================

int qx_wstrlen(wchar_t const* text)
{
    int n = 0;
    while (text[n])
        ++n;
    return n;
}

// The terminator is copied before the loop stops, so the destination needs room for the length
// plus one.
void wstrcpy(wchar_t* destination, wchar_t const* source)
{
    while ((*destination++ = *source++) != 0) {
    }
}

// Null stays null, and a failed allocation gives null too, so the two look alike to the caller.
static wchar_t* my_WideCopy(wchar_t const* source)
{
    if (!source)
        return nullptr;
    wchar_t* copy = new (std::nothrow) wchar_t[static_cast<std::size_t>(qx_wstrlen(source)) + 1];
    if (copy)
        wstrcpy(copy, source);
    return copy;
}

// The destructor releases the result with delete[], so the copy has to come from new[].
static char* my_NarrowCopy(char const* source)
{
    return source ? QxStrDup(source) : nullptr;
}

// Copies the strings, so the caller keeps its own. The wide flag decides which of t and wt is
// taken; the other is ignored and its member stays null. The second pair is copied whatever the
// flag.
QxSpxAnnotationText::QxSpxAnnotationText(bool wide, char* t, wchar_t* wt, double r1, double r2, double r3,
                                         double r4, point p1, int n, char* t2, wchar_t* wt2, int i1, int i2,
                                         point p2)
    : wideFlag(wide), text(nullptr), wideText(nullptr), firstPoint(p1), integer(n), secondText(nullptr),
      secondWideText(nullptr), secondPoint(p2)
{
    reals[0] = r1;
    reals[1] = r2;
    reals[2] = r3;
    reals[3] = r4;
    integers[0] = i1;
    integers[1] = i2;
    if (wide)
        wideText = my_WideCopy(wt);
    else
        text = my_NarrowCopy(t);
    secondText = my_NarrowCopy(t2);
    secondWideText = my_WideCopy(wt2);
}

QxSpxAnnotationText::~QxSpxAnnotationText()
{
    delete[] text;
    delete[] wideText;
    delete[] secondText;
    delete[] secondWideText;
}

// Passes the stored values through the constructor, which duplicates the strings, so the two
// objects share no memory.
long QxSpxAnnotationText::MakeCopy(QxSpxAnnotationText*& copy) const
{
    copy = new QxSpxAnnotationText(wideFlag, text, wideText, reals[0], reals[1], reals[2], reals[3], firstPoint,
                                   integer, secondText, secondWideText, integers[0], integers[1], secondPoint);
    if (!copy)
        return QX_FAIL(1002);
    return 1000;
}

QxSpxAnnotation::QxSpxAnnotation() : firstInteger(0), secondInteger(0) {}

// Owns the texts. A failed list is not walked.
QxSpxAnnotation::~QxSpxAnnotation()
{
    if (QxFOIsOkay(texts) != 1000)
        return;
    for (QxSpxAnnotationText** it = texts.begin(); it != texts.end(); ++it)
        delete *it;
}

int QxSpxAnnotation::GetMajorType() const
{
    return 3;
}

// Takes copies of the texts, so the caller keeps the objects in givenTexts and remains responsible
// for them.
long QxSpxAnnotation::Set(int first, QxCoordinateSystem const& placement,
                          QxStdVector<QxSpxAnnotationText*> const& givenTexts, QxStdVector<point> const& anchors,
                          int second, QxStdVector<QxStdString> const& givenStrings)
{
    firstInteger = first;
    system = placement;
    QX_CHECK(QxFOIsOkay(givenTexts));
    QX_CHECK(QxFOIsOkay(texts));
    for (std::uint32_t i = 0; i < givenTexts.size(); ++i) {
        QxSpxAnnotationText* copy = nullptr;
        QX_CHECK(givenTexts[i]->MakeCopy(copy));
        texts.push_back(copy);
        long status = QxFOIsOkay(texts);
        // A copy the list could not take has no other holder and is deleted here; those already
        // taken go with the annotation.
        if (status != 1000) {
            delete copy;
            return QX_FAIL(status);
        }
    }
    anchorPoints = anchors;
    QX_CHECK(QxFOIsOkay(anchorPoints));
    strings = givenStrings;
    QX_CHECK(QxFOIsOkay(strings));
    secondInteger = second;
    return 1000;
}

long QxSpxAnnotation::MakeCopy(QxSpxAnnotation*& copy) const
{
    QxStdAutoPtr<QxSpxAnnotation> made(new QxSpxAnnotation);
    if (!made.get())
        return QX_FAIL(1002);
    QX_CHECK(made->Set(firstInteger, system, texts, anchorPoints, secondInteger, strings));
    QX_CHECK(made->MimicAttributes(GetFirstAttribute()));
    copy = made.release();
    return 1000;
}

long QxSpxAnnotation::MakeCopy(QxSpxObject*& copy) const
{
    QxSpxAnnotation* made = nullptr;
    QX_CHECK(MakeCopy(made));
    copy = made;
    return 1000;
}

// The box covers the origin of the placement; texts and anchor points do not widen it.
long QxSpxAnnotation::GetMinMaxBox(minmaxbox& box) const
{
    SetBoxToPoint(system.GetOrigin(), box);
    return 1000;
}

// The system moves first, so a matrix it refuses leaves the anchor points where they were.
long QxSpxAnnotation::Transform(rmatrix const* matrix)
{
    double sx = 0, sy = 0, sz = 0;
    QX_CHECK(system.Transform(matrix, sx, sy, sz));
    QX_CHECK(QxFOIsOkay(anchorPoints));
    for (std::uint32_t i = 0; i < anchorPoints.size(); ++i) {
        point moved;
        A_trapoi(anchorPoints[i], matrix, &moved);
        anchorPoints[i] = moved;
    }
    return 1000;
}

long QxSpxAnnotation::Serialize(QxLowLevelAsciiOutput& output) const
{
    QX_CHECK(QxPutText(output, "QxSpxAnnotation\n"));
    return 1000;
}

long QxSpxAnnotation::UnSerialize(QxLowLevelAsciiReader&, stacks*)
{
    return 1000;
}

// ===========================================================================
// Circle parameterization corrector
// ===========================================================================

QxNurbsCircleParameterizationCorrector::QxNurbsCircleParameterizationCorrector(double startAngle, double endAngle)
    : start(startAngle), end(endAngle), sectors(1), theta(0.0), p0(QxMakePoint(1, 0, 0)), p1(QxMakePoint(1, 0, 0)),
      p2(QxMakePoint(1, 0, 0)), weight(1.0)
{
    // Splits the arc into one to four equal sectors, so that up to a full circle none exceeds 90
    // degrees. A span of 200 degrees gives three sectors of about 66.7. The sectors have the same
    // shape, so one set of control points, starting at angle 0, serves them all.
    double const span = (end - start) * 57.29577951308232;
    sectors = (span <= 90.0) ? 1 : (span <= 180.0) ? 2 : (span <= 270.0) ? 3 : 4;
    theta = (end - start) / sectors;
    // A zero, negative or non-finite span leaves theta at 0, the mark IsOkay and
    // FindSectorAndParameter test. The negated comparison also catches a NaN.
    if (!std::isfinite(theta) || !(theta > 0.0)) {
        theta = 0.0;
        return;
    }
    // The sector is a rational quadratic curve from p0 to p2. Its middle control point is where
    // the tangents at the two ends meet: for 90 degrees that is (1, 1), with weight cos 45
    // degrees, about 0.7071.
    p2 = QxMakePoint(std::cos(theta), std::sin(theta), 0.0);
    lineseg first, last;
    first.origin = p0;
    first.direction = QxMakeVector(0, 1, 0);
    first.bounded = 0;
    last.origin = p2;
    last.direction = QxMakeVector(-std::sin(theta), std::cos(theta), 0);
    last.bounded = 0;
    point meeting = QxMakePoint(0, 0, 0);
    double ta = 0, tb = 0;
    short found = 0;
    // Without a meeting point there is no middle control point, so the object is marked unusable.
    if (G_intlnl(first, last, &meeting, &ta, &tb, &found) == 1 || !found) {
        theta = 0.0;
        return;
    }
    p1 = meeting;
    weight = std::cos(theta / 2.0);
}

long QxNurbsCircleParameterizationCorrector::IsOkay() const
{
    return theta > 0.0 ? 1000 : 1001;
}

// The sector is found by division and kept below the number of sectors, so
// the end angle falls in the last sector (at its end) whatever the rounding.
long QxNurbsCircleParameterizationCorrector::FindSectorAndParameter(double angle, unsigned& sector,
                                                                    double& angleInSector) const
{
    if (!std::isfinite(angle))
        return QX_FAIL(1020);
    // Angles up to 0.01 radians outside the arc are taken as its ends, which absorbs rounding in
    // the caller; anything further out gives 1020.
    if (angle < start && angle >= start - 0.01)
        angle = start;
    if (angle > end && angle <= end + 0.01)
        angle = end;
    if (angle < start || angle > end)
        return QX_FAIL(1020);
    if (!(theta > 0.0))
        return QX_FAIL(1001);
    double t = angle - start;
    unsigned k = 0;
    // With sectors of pi/2 from 0 to pi, angle 2.0 becomes sector 1 and 0.4292. An angle exactly
    // on a boundary stays at the end of the lower sector.
    while (k + 1 < sectors && t > theta) {
        ++k;
        t -= theta;
    }
    // In the last sector rounding can leave t slightly above theta, which would point beyond the
    // curve.
    if (t > theta)
        t = theta;
    if (t < 0.0)
        t = 0.0;
    sector = k;
    angleInSector = t;
    return 1000;
}

// The curve parameter does not run evenly with the angle: in a 90 degree sector, 30 degrees lies
// at about 0.341, not at a third. So the point at that angle is computed and its parameter
// searched for. The angle is the one counted from the start of the sector, as
// FindSectorAndParameter returns it.
long QxNurbsCircleParameterizationCorrector::CorrectForNurbsParameterization(double& angleInSector,
                                                                             double& parameter) const
{
    point q = QxMakePoint(std::cos(angleInSector), std::sin(angleInSector), 0.0);
    QX_CHECK(FindParameter(q, parameter));
    return 1000;
}

// Evaluates the sector curve; s = 0 gives p0 and s = 1 gives p2. The middle term alone carries a
// weight, so the sum must be divided by d. For 90 degrees, s = 0.5 gives d = 0.8536 and the point
// (0.7071, 0.7071), which is on the circle.
void QxNurbsCircleParameterizationCorrector::CalculatePoint(double s, point& result) const
{
    double const u = 1.0 - s;
    double const b0 = u * u, b1 = 2.0 * s * u * weight, b2 = s * s;
    double const d = b0 + b1 + b2;
    result = QxMakePoint((b0 * p0.x + b1 * p1.x + b2 * p2.x) / d, (b0 * p0.y + b1 * p1.y + b2 * p2.y) / d,
                         (b0 * p0.z + b1 * p1.z + b2 * p2.z) / d);
}

// Sets one coordinate of the curve equal to q and multiplies by the denominator, which leaves a
// quadratic in the parameter. c0, c1 and c2 are that coordinate of the three control points.
void QxNurbsCircleParameterizationCorrector::FindTrialParameters(double c0, double c1, double c2, double q,
                                                                 unsigned& count, double& root1,
                                                                 double& root2) const
{
    double const w = weight;
    double const a = c0 - 2.0 * w * c1 + c2 - 2.0 * q + 2.0 * w * q;
    double const b = -2.0 * c0 + 2.0 * w * c1 + 2.0 * q - 2.0 * w * q;
    double const c = c0 - q;
    SolveQuadratic(a, b, c, count, root1, root2);
}

// Solves for x and for y separately, giving up to four trials, and keeps the one whose point lies
// nearest to q. One coordinate is not enough, because two points of a circle can share it.
long QxNurbsCircleParameterizationCorrector::FindParameter(point const& q, double& parameter) const
{
    double trials[4];
    unsigned n = 0, count = 0;
    double r1 = 0, r2 = 0;
    FindTrialParameters(p0.x, p1.x, p2.x, q.x, count, r1, r2);
    if (count > 0)
        trials[n++] = r1;
    if (count > 1)
        trials[n++] = r2;
    FindTrialParameters(p0.y, p1.y, p2.y, q.y, count, r1, r2);
    if (count > 0)
        trials[n++] = r1;
    if (count > 1)
        trials[n++] = r2;
    if (n == 0)
        return QX_FAIL(1001);
    double best = trials[0];
    point at;
    CalculatePoint(best, at);
    double bestDistance = Distance(at, q);
    for (unsigned i = 1; i < n; ++i) {
        CalculatePoint(trials[i], at);
        double d = Distance(at, q);
        if (d < bestDistance) {
            bestDistance = d;
            best = trials[i];
        }
    }
    // A nearest trial more than 1e-5 away means q is not on the curve. The negated comparison also
    // refuses a NaN.
    if (!(bestDistance <= 1e-5))
        return QX_FAIL(1001);
    parameter = best;
    return 1000;
}

// Gives the real roots, unsorted. count tells how many of the two outputs were set; the others
// keep the caller's values.
void SolveQuadratic(double a, double b, double c, unsigned& count, double& root1, double& root2)
{
    count = 0;
    // Without a square term the equation is linear. If b vanishes as well, there is no single root
    // and count stays 0.
    if (std::fabs(a) < 1e-20) {
        if (std::fabs(b) >= 1e-20) {
            count = 1;
            root1 = -c / b;
        }
        return;
    }
    double const d = b * b - 4.0 * a * c;
    // A discriminant this close to zero is taken as one double root, so rounding just below zero
    // does not lose it.
    if (std::fabs(d) < 1e-10) {
        count = 1;
        root1 = b / (-2.0 * a);
        return;
    }
    if (d < 0.0)
        return;
    // Adding the root with the sign of b avoids subtracting nearly equal numbers; the second root
    // follows from the product c / a. For 1, -3, 2 the discriminant is 1, q is 2 and the roots are
    // 2 and 1. q cannot be 0 here, because the square root is positive.
    double const q = (b > 0.0) ? -0.5 * (b + std::sqrt(d)) : -0.5 * (b - std::sqrt(d));
    count = 2;
    root1 = q / a;
    root2 = c / q;
}
