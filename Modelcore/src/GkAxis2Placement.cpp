/*
 * Holds a right-handed frame as an origin and two unit axes, and derives the third axis as their
 * cross product whenever it is needed. Local coordinates become world ones as sums along the axes
 * and come back as dot products, which undo each other only while the axes stay unit and
 * perpendicular. The setters establish that state, and composition, inversion, rotation and the
 * matrix exports rely on it. Status 1000 means success, and other codes are reported and returned.
 */
#include "GkAxis2Placement.h"

#include "gkgu_tsect.h"
#include "gkos_math.h"

#include <cmath>

static void my_copy_mat(double src[4][4], double dst[4][4])
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            dst[i][j] = src[i][j];
}

static bool my_finite(const GkVector3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// c = a . b; c must be a third array.
static void my_mult_mat(double a[4][4], double b[4][4], double c[4][4])
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += a[i][k] * b[k][j];
            c[i][j] = sum;
        }
}

long GkAxis2Placement::SetCanonical(const GkVector3d& origin, const GkVector3d& x, const GkVector3d& y)
{
    // The members take the new values before any check, so a caller must look at the status before
    // using the placement.
    m_Origin = origin;
    m_XAxis = x;
    m_YAxis = y;

    GkVector3d* axes[2] = {&m_XAxis, &m_YAxis};
    for (int k = 0; k < 2; ++k) {
        GkVector3d& a = *axes[k];
        // Axes already unit to rounding are kept bit for bit. A length of 1 + 1e-13 has a square
        // about 2e-13 off, so it is normalized silently; a length of 1 + 1e-9 is also reported,
        // yet still normalized.
        if (gkos_Fabs(a.Dot(a) - 1.0) > 1e-14) {
            if (gkos_Fabs(a.Length() - 1.0) > 1e-12)
                GK_REPORT(1001); // far from unit length
            long const status = a.Unitize();
            if (status != 1000) {
                GK_REPORT(status);
                return status;
            }
        }
    }
    // An infinite or NaN axis (or one so long its square overflows)
    // unitizes to NaN without complaint, and NaN passes the test below: the
    // placement would put every point it carries at NaN.
    if (!my_finite(m_Origin) || !my_finite(m_XAxis) || !my_finite(m_YAxis)) {
        GK_REPORT(1007);
        return 1007;
    }
    if (m_XAxis.Dot(m_YAxis) > 1e-12) {
        GK_REPORT(1007);
        return 1007;
    }
    return 1000;
}

long GkAxis2Placement::SetSTEPCanonical(const GkVector3d& origin, const GkVector3d& z, const GkVector3d& xRef)
{
    GkVector3d zAxis, xAxis, yAxis;
    long const status = z.MakeUnitOrthoVectors(&xRef, zAxis, xAxis, yAxis);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // Written only after the status check, so refused input leaves the placement as it was. zAxis
    // is dropped because GetZAxis derives it again.
    m_Origin = origin;
    m_XAxis = xAxis;
    m_YAxis = yAxis;
    return 1000;
}

GkVector3d GkAxis2Placement::GetZAxis() const
{
    GkVector3d z = m_XAxis * m_YAxis;
    // The axes are unit and orthogonal, so z mostly has a length that rounds
    // to exactly one, where Unitize() would only divide by one, twice.
    if (gkos_Sqrt(z.LengthSquared()) != 1.0)
        z.Unitize();
    return z;
}

void GkAxis2Placement::TransformPoint(const GkVector3d& local, GkVector3d& world) const
{
    GkVector3d const z = GetZAxis();
    GkVector3d const w = (m_Origin + local.x * m_XAxis + local.y * m_YAxis) + local.z * z;
    // Assigned last, so local and world may be the same object.
    world = w;
}

// A direction has no position, so the origin is left out, unlike in TransformPoint.
void GkAxis2Placement::TransformVector(const GkVector3d& local, GkVector3d& world) const
{
    GkVector3d const z = GetZAxis();
    GkVector3d const w = (local.x * m_XAxis + local.y * m_YAxis) + local.z * z;
    world = w;
}

GkVector3d GkAxis2Placement::InvertPoint3d(const GkVector3d& world) const
{
    // With origin (1,0,0), X (0,1,0) and Y (-1,0,0), the world point (1,2,0) gives d = (0,2,0) and
    // the local point (2,0,0).
    GkVector3d const d = world - m_Origin;
    return GkVector3d(d.Dot(m_XAxis), d.Dot(m_YAxis), d.Dot(GetZAxis()));
}

// Reads this placement as given in the coordinates of frame and re-expresses it where frame itself
// is given. With frame at (10,0,0), its X (0,1,0) and its Y (-1,0,0), an origin of (1,0,0) becomes
// (10,1,0). The axes are not normalized again, so long chains of calls gather rounding.
void GkAxis2Placement::TransformAxis2Placement(const GkAxis2Placement& frame, GkAxis2Placement& out) const
{
    GkVector3d const zb = frame.GetZAxis();
    GkVector3d const& bx = frame.m_XAxis;
    GkVector3d const& by = frame.m_YAxis;
    GkVector3d const& o = m_Origin;
    GkVector3d const& x = m_XAxis;
    GkVector3d const& y = m_YAxis;
    // Everything is computed before out is written: out may be either input.
    GkVector3d const origin = (frame.m_Origin + (o.x * bx + o.y * by)) + o.z * zb;
    GkVector3d const xAxis = (x.x * bx + x.y * by) + x.z * zb;
    GkVector3d const yAxis = (y.x * bx + y.y * by) + y.z * zb;
    out.m_Origin = origin;
    out.m_XAxis = xAxis;
    out.m_YAxis = yAxis;
}

void GkAxis2Placement::Invert(GkAxis2Placement& out) const
{
    GkVector3d const z = GetZAxis();
    GkVector3d const& x = m_XAxis;
    GkVector3d const& y = m_YAxis;
    // The inverse rotation is the transpose, so the new axes collect the first and second
    // components of x, y and z, and the new origin is the old one turned back and negated. x and y
    // refer to the members, so all three results must exist before out is written, as out may be
    // this object.
    GkVector3d const origin(-(x.Dot(m_Origin)), -(y.Dot(m_Origin)), -(z.Dot(m_Origin)));
    GkVector3d const xAxis(x.x, y.x, z.x);
    GkVector3d const yAxis(x.y, y.y, z.y);
    out.m_Origin = origin;
    out.m_XAxis = xAxis;
    out.m_YAxis = yAxis;
}

void GkAxis2Placement::RotateAboutAxis(double angle, const GkVector3d& axis)
{
    GK_ASSERT(gkos_Fabs(axis.Dot(axis) - 1.0) < 1e-12);
    double const s = std::sin(angle);
    double const c = std::cos(angle);
    double const t = 1.0 - c;
    double const x = axis.x;
    double const y = axis.y;
    double const z = axis.z;

    // xr and yr are the images of the world X and Y axes under the turn. For 90 degrees about Z, s
    // = 1, c = 0 and t = 1 give xr = (0,1,0) and yr = (-1,0,0).
    GkVector3d xr(t * x * x + c, t * x * y + s * z, t * x * z - s * y);
    GkVector3d yr(t * x * y - s * z, t * y * y + c, t * y * z + s * x);
    long status;
    if ((status = xr.Unitize()) != 1000)
        GK_REPORT(status);
    if ((status = yr.Unitize()) != 1000)
        GK_REPORT(status);
    yr = (xr * yr) * xr; // exactly perpendicular to xr
    if ((status = yr.Unitize()) != 1000)
        GK_REPORT(status);

    GkAxis2Placement r;
    if (r.SetCanonical(GkVector3d(0.0, 0.0, 0.0), xr, yr) != 1000) {
        gkos_ErrorMessage(1001L, GK_FILE, __LINE__, reinterpret_cast<unsigned short const*>("ERR"));
        return;
    }
    // The turn is about the world origin, so m_Origin moves along with the axes.
    TransformAxis2Placement(r, *this);
}

void GkAxis2Placement::RotateAboutAxisAtPoint(double angle, const GkVector3d& point, const GkVector3d& axis)
{
    GK_ASSERT(gkos_Fabs(axis.Dot(axis) - 1.0) < 1e-12);
    // RotateAboutAxis keeps only the axis through the world origin fixed, so the point is moved
    // there first and back afterwards. For 90 degrees about Z at (1,0,0), an origin of (2,0,0)
    // goes through (1,0,0) and (0,1,0) to (1,1,0).
    Translate(-point);
    GkAxis2Placement r;
    r.RotateAboutAxis(angle, axis);
    TransformAxis2Placement(r, *this);
    Translate(point);
}

void GkAxis2Placement::MirrorPoint(const GkVector3d& p, GkVector3d& out) const
{
    GkVector3d q(p);
    long const status = gkgu_PointProjectToPlane(p, m_Origin, GetZAxis(), q);
    if (status != 1000)
        GK_REPORT(status);
    // Goes as far beyond the foot q as p lies before it: for the plane z = 0, (1,2,3) has the foot
    // (1,2,0) and the image (1,2,-3).
    GkVector3d const m = q + (q - p);
    out = m;
}

// Axes and origin fill the columns, for matrices that multiply column vectors. The caller supplies
// four rows of four doubles.
void GkAxis2Placement::GetMatrix(double* const* rows) const
{
    GkVector3d const z = GetZAxis();
    for (unsigned long i = 0; i < 3; ++i) {
        rows[i][0] = m_XAxis[i];
        rows[i][1] = m_YAxis[i];
        rows[i][2] = z[i];
        rows[i][3] = m_Origin[i];
    }
    rows[3][0] = 0.0;
    rows[3][1] = 0.0;
    rows[3][2] = 0.0;
    rows[3][3] = 1.0;
}

// The transpose of GetMatrix: axes and origin fill the rows, for row vectors, and Load4x4
// therefore puts the origin at m[12] to m[14].
void GkAxis2Placement::Get4x4Matrix(double m[4][4]) const
{
    GkVector3d const z = GetZAxis();
    GkVector3d const* rows[4] = {&m_XAxis, &m_YAxis, &z, &m_Origin};
    for (int i = 0; i < 4; ++i) {
        m[i][0] = rows[i]->x;
        m[i][1] = rows[i]->y;
        m[i][2] = rows[i]->z;
        m[i][3] = (i == 3) ? 1.0 : 0.0;
    }
}

void GkAxis2Placement::Load4x4(double* m) const
{
    double t[4][4];
    Get4x4Matrix(t);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i * 4 + j] = t[i][j];
}

void GkAxis2Placement::GetMirrorMatrix(double* const* rows) const
{
    double g[4][4], h[4][4], w[4][4], s[4][4], gs[4][4], r[4][4];
    double* gRows[4] = {g[0], g[1], g[2], g[3]};
    double* hRows[4] = {h[0], h[1], h[2], h[3]};
    double* wRows[4] = {w[0], w[1], w[2], w[3]};

    GetMatrix(gRows);
    GkAxis2Placement inverse;
    Invert(inverse);
    inverse.GetMatrix(hRows);
    GkAxis2Placement().GetMatrix(wRows);
    my_copy_mat(w, s);
    s[2][2] = -1.0; // reflection in the local XY plane

    // Read from the right: h takes a world point into local coordinates, s flips its local z and g
    // brings it back.
    my_mult_mat(g, s, gs);
    my_mult_mat(gs, h, r);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            rows[i][j] = r[i][j];
}

void GkAxis2Placement::DecomposeToAngles(double& ax, double& ay, double& az) const
{
    GkVector3d const z = GetZAxis();
    // The angles are in radians, for turns about X, then Y, then Z of the fixed frame. The X axis
    // is then (cos az cos ay, sin az cos ay, -sin ay), so its z alone gives ay.
    ay = gkos_ArcSine(-m_XAxis.z);
    if (gkos_Fabs(std::cos(ay)) > 1e-12) {
        // Both arguments carry the same factor cos(ay), which atan2 cancels; near zero it would
        // leave only rounding to divide, hence the other branch.
        ax = std::atan2(m_YAxis.z, z.z);
        az = std::atan2(m_XAxis.y, m_XAxis.x);
    } else {
        // X along the world Z axis: only the sum of the two turns is known.
        ax = 0.0;
        // With ax set to 0 the Y axis is (-sin az, cos az, 0), which gives az directly.
        az = std::atan2(-m_YAxis.x, m_YAxis.y);
    }
}

void GkAxis2Placement::Dump() const
{
    gkos_WriteBuffer("GkAxis2Placement =\n");
    gkos_WriteBuffer("       Origin = ");
    m_Origin.Dump();
    gkos_WriteBuffer("\n       XAxis = ");
    m_XAxis.Dump();
    gkos_WriteBuffer("\n       YAxis = ");
    m_YAxis.Dump();
    gkos_WriteBuffer("\n");
}

void GkAxis2Placement::AssertValid() const
{
    GK_ASSERT(m_XAxis.Dot(m_YAxis) < 1e-12);
    GK_ASSERT(gkos_Fabs(m_XAxis.Dot(m_XAxis) - 1.0) < 1e-12);
    GK_ASSERT(gkos_Fabs(m_YAxis.Dot(m_YAxis) - 1.0) < 1e-12);
}
