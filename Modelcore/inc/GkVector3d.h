#ifndef GKVECTOR3D_H
#define GKVECTOR3D_H

// The kernel's one type for points and directions in model space. A plain
// value: no base, no allocation; the default constructor leaves the
// components unset. Squared lengths below 1e-24 count as zero.

#include "GkVector2d.h"
#include "gkos_error.h"
#include "gkos_math.h"

template <class T>
class GkTA;

class GkVector3d {
public:
    double x;
    double y;
    double z;

    GkVector3d() {}
    GkVector3d(double x0, double y0, double z0) : x(x0), y(y0), z(z0) {}
    GkVector3d(const GkVector3d&) = default;
    GkVector3d(const GkVector2d& v) : x(v.x), y(v.y), z(0.0) {}
    GkVector3d& operator=(const GkVector3d&) = default;

    void Set(double x0, double y0, double z0)
    {
        x = x0;
        y = y0;
        z = z0;
    }

    // A bad index is reported; the writable form then hands out a scratch
    // slot so that no component is overwritten by mistake.
    double& operator[](unsigned long i)
    {
        if (i == 0)
            return x;
        if (i == 1)
            return y;
        if (i == 2)
            return z;
        GK_REPORT(1001);
        static double s_dScratch;
        s_dScratch = 0.0;
        return s_dScratch;
    }
    double operator[](unsigned long i) const
    {
        if (i == 0)
            return x;
        if (i == 1)
            return y;
        if (i == 2)
            return z;
        GK_REPORT(1001);
        return 0.0;
    }

    void Swap(GkVector3d& v)
    {
        GkVector3d const t(*this);
        *this = v;
        v = t;
    }

    GkVector3d Multiply(const GkVector3d& v) const { return GkVector3d(x * v.x, y * v.y, z * v.z); }

    // A strict order for sorted containers of vectors: x, then y, then z,
    // exactly. It does not agree with the tolerant ==, so a container that
    // recognises keys with == must also look next to where a key would go.
    int operator<(const GkVector3d& v) const
    {
        if (x != v.x)
            return x < v.x ? 1 : 0;
        if (y != v.y)
            return y < v.y ? 1 : 0;
        return z < v.z ? 1 : 0;
    }

    double LengthSquared() const { return x * x + y * y + z * z; }
    double Length() const { return gkos_Sqrt(LengthSquared()); }
    double Dot(const GkVector3d& v) const { return x * v.x + y * v.y + z * v.z; }
    double DistanceBetweenSquared(const GkVector3d& p) const
    {
        double const dx = x - p.x;
        double const dy = y - p.y;
        double const dz = z - p.z;
        return dx * dx + dy * dy + dz * dz;
    }
    double DistanceBetween(const GkVector3d& p) const { return gkos_Sqrt(DistanceBetweenSquared(p)); }
    double GetMaxDimension() const
    {
        double m = gkos_Fabs(x);
        double const ay = gkos_Fabs(y);
        double const az = gkos_Fabs(z);
        if (ay > m)
            m = ay;
        if (az > m)
            m = az;
        return m;
    }
    int IsZeroVec() { return x * x + y * y + z * z < 1e-24 ? 1 : 0; }

    inline long Unitize();
    inline long AngleBetween(const GkVector3d& v, double& angle) const;
    inline int IsParallelTo(const GkVector3d& v, double tolDeg) const;
    inline int IsPerpendicularTo(const GkVector3d& v, double tolDeg) const;
    inline int IsColinearWith(const GkVector3d& v, const GkVector3d& p1, const GkVector3d& p2) const;
    inline GkVector3d ProjectPointToPlane(const GkVector3d& q, const GkVector3d& n) const;
    inline GkVector3d ProjectToPlane(const GkVector3d& n) const;
    inline GkVector3d DerivativeOfCrossProduct(const GkVector3d& b, const GkVector3d& da,
                                               const GkVector3d& db) const;
    inline GkVector3d UnitizedDerivative(const GkVector3d& dv) const;
    inline long SolveTwoLinearEquations(const GkVector3d& e2, GkVector2d& uv) const;

    // Frame, sector and interpolation members (source GkVector3d).
    long CCWAngleBetween(const GkVector3d& a, const GkVector3d& b, double& angle) const;
    int IsInsideSector(const GkVector3d& A, const GkVector3d& B, const GkVector3d& C) const;
    long MakeUnitOrthoVectors(const GkVector3d* ref, GkVector3d& zAxis, GkVector3d& xAxis,
                              GkVector3d& yAxis) const;
    long BaryCentric(const GkTA<GkVector3d>& poly, GkTA<double>& weights) const;

    void Dump() const;
    void Draw(const GkVector3d*) const {}
};

inline GkVector3d operator+(const GkVector3d& a, const GkVector3d& b)
{
    return GkVector3d(a.x + b.x, a.y + b.y, a.z + b.z);
}

inline GkVector3d operator-(const GkVector3d& a, const GkVector3d& b)
{
    return GkVector3d(a.x - b.x, a.y - b.y, a.z - b.z);
}

inline GkVector3d operator-(const GkVector3d& a)
{
    return GkVector3d(-a.x, -a.y, -a.z);
}

inline GkVector3d operator*(double s, const GkVector3d& v)
{
    return GkVector3d(s * v.x, s * v.y, s * v.z);
}

inline GkVector3d operator*(const GkVector3d& v, double s)
{
    return GkVector3d(v.x * s, v.y * s, v.z * s);
}

// No check: a zero divisor gives IEEE infinities.
inline GkVector3d operator/(const GkVector3d& v, double s)
{
    return GkVector3d(v.x / s, v.y / s, v.z / s);
}

// Cross product.
inline GkVector3d operator*(const GkVector3d& a, const GkVector3d& b)
{
    return GkVector3d(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// Kept as written: the tolerance scales with the left operand only, so the
// comparison is not symmetric for vectors of different size.
inline int operator==(const GkVector3d& a, const GkVector3d& b)
{
    double const d = gkos_Fabs(a.x - b.x) + gkos_Fabs(a.y - b.y) + gkos_Fabs(a.z - b.z);
    return d < 1e-12 * (1.0 + a.GetMaxDimension()) ? 1 : 0;
}

// Cotangent of the angle at b in the triangle a, b, c.
double CoTangent(const GkVector3d& a, const GkVector3d& b, const GkVector3d& c);

inline long GkVector3d::Unitize()
{
    double s = LengthSquared();
    if (s < 1e-24) {
        GK_REPORT(1007);
        return 1007;
    }
    if (gkos_Fabs(s - 1.0) < 1e-24)
        return 1000;
    double l = gkos_Sqrt(s);
    x /= l;
    y /= l;
    z /= l;
    s = LengthSquared();
    if (gkos_Fabs(s - 1.0) <= 1e-24)
        return 1000;
    // One more division removes what rounding left of the first one.
    l = gkos_Sqrt(s);
    x /= l;
    y /= l;
    z /= l;
    if (gkos_Fabs(Length() - 1.0) > 1e-12)
        return 1007;
    return 1000;
}

inline long GkVector3d::AngleBetween(const GkVector3d& v, double& angle) const
{
    double const la = Length();
    double const lb = v.Length();
    if (la < 1e-12 || lb < 1e-12) {
        GK_REPORT(1007);
        return 1007;
    }
    double c = Dot(v) / (la * lb);
    // Nearly equal or opposite directions snap to exactly 0 or pi.
    if (c > 0.99999999999999)
        c = 1.0;
    if (c < -0.99999999999999)
        c = -1.0;
    angle = gkos_ArcCosine(c);
    return 1000;
}

inline int GkVector3d::IsParallelTo(const GkVector3d& v, double tolDeg) const
{
    if (!(LengthSquared() > 1e-24) || !(v.LengthSquared() > 1e-24))
        return 0;
    double angle = 0.0;
    long const status = AngleBetween(v, angle);
    if (status != 1000)
        GK_REPORT(status);
    if (angle > 1.5707963267948966)
        angle = 3.141592653589793 - angle; // opposite directions count as parallel
    return tolDeg * 3.141592653589793 / 180.0 > angle ? 1 : 0;
}

inline int GkVector3d::IsPerpendicularTo(const GkVector3d& v, double tolDeg) const
{
    if (!(LengthSquared() > 1e-24) || !(v.LengthSquared() > 1e-24))
        return 0;
    double angle = 0.0;
    long const status = AngleBetween(v, angle);
    if (status != 1000)
        GK_REPORT(status);
    return tolDeg * 3.141592653589793 / 180.0 > gkos_Fabs(angle - 1.5707963267948966) ? 1 : 0;
}

inline int GkVector3d::IsColinearWith(const GkVector3d& v, const GkVector3d& p1, const GkVector3d& p2) const
{
    GkVector3d d = p2 - p1;
    if (d.LengthSquared() < 1e-24)
        return 1;
    GkVector3d a(*this);
    GkVector3d b(v);
    d.Unitize();
    a.Unitize();
    b.Unitize();
    return (1.0 - gkos_Fabs(d.Dot(a)) < 1e-12 && 1.0 - gkos_Fabs(d.Dot(b)) < 1e-12) ? 1 : 0;
}

inline GkVector3d GkVector3d::ProjectPointToPlane(const GkVector3d& q, const GkVector3d& n) const
{
    double const ln = n.Length();
    GK_ASSERT(gkos_Fabs(ln - 1.0) < 1e-12 * (ln + 1.0));
    GkVector3d const d = *this - q;
    GkVector3d e = (n * d) * n; // the part of d in the plane
    if (e.LengthSquared() < 1e-24)
        return q;
    long const status = e.Unitize();
    if (status != 1000)
        GK_REPORT(status);
    return q + e * d.Dot(e);
}

inline GkVector3d GkVector3d::ProjectToPlane(const GkVector3d& n) const
{
    return ProjectPointToPlane(GkVector3d(0.0, 0.0, 0.0), n);
}

inline GkVector3d GkVector3d::DerivativeOfCrossProduct(const GkVector3d& b, const GkVector3d& da,
                                                       const GkVector3d& db) const
{
    return da * b + *this * db;
}

inline GkVector3d GkVector3d::UnitizedDerivative(const GkVector3d& dv) const
{
    double const s = Dot(*this);
    double const l = gkos_Sqrt(s);
    GK_ASSERT(s > 1e-24);
    return (dv * l - *this * (Dot(dv) / l)) / s;
}

inline long GkVector3d::SolveTwoLinearEquations(const GkVector3d& e2, GkVector2d& uv) const
{
    // Rows (a, b, c) of a*u + b*v = c.
    double const det = x * e2.y - y * e2.x;
    if (!(gkos_Fabs(det) >= 1e-24))
        return 1001;
    double const v = (x * e2.z - z * e2.x) / det;
    uv.y = v;
    double const t = gkos_Fabs(v) < 1e-12 ? 1e-24 : gkos_Fabs(v) * 1e-12;
    if (gkos_Fabs(x) > t) {
        uv.x = (z - v * y) / x;
        return 1000;
    }
    if (gkos_Fabs(e2.x) > 1e-12) {
        uv.x = (e2.z - v * e2.y) / e2.x;
        return 1000;
    }
    return 1001;
}

#endif
