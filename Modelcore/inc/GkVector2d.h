#ifndef GKVECTOR2D_H
#define GKVECTOR2D_H

// A point or direction of the plane, above all a (u, v) parameter pair of a
// surface. A plain value: no base, no allocation; the default constructor
// leaves the components unset.

#include "gkos_error.h"
#include "gkos_math.h"

class GkVector2d {
public:
    double x;
    double y;

    GkVector2d() {}
    GkVector2d(double x0, double y0) : x(x0), y(y0) {}

    void Set(double x0, double y0)
    {
        x = x0;
        y = y0;
    }

    // A bad index is reported; the writable form then hands out a scratch
    // slot so that neither component is overwritten by mistake.
    double& operator[](unsigned long i)
    {
        if (i == 0)
            return x;
        if (i == 1)
            return y;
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
        GK_REPORT(1001);
        return 0.0;
    }

    double LengthSquared() const { return x * x + y * y; }
    double Length() const { return gkos_Sqrt(LengthSquared()); }
    double Dot(const GkVector2d& v) const { return x * v.x + y * v.y; }
    double DistanceBetweenSquared(const GkVector2d& p) const
    {
        double const dx = x - p.x;
        double const dy = y - p.y;
        return dx * dx + dy * dy;
    }
    double DistanceBetween(const GkVector2d& p) const { return gkos_Sqrt(DistanceBetweenSquared(p)); }
    double GetMaxDimension() const
    {
        double const ax = gkos_Fabs(x);
        double const ay = gkos_Fabs(y);
        return ax > ay ? ax : ay;
    }

    inline long Unitize();
    inline long AngleBetween(const GkVector2d& v, double& angle) const;

    void Dump() const;
    void Draw(const GkVector2d*) const {}
};

inline GkVector2d operator+(const GkVector2d& a, const GkVector2d& b)
{
    return GkVector2d(a.x + b.x, a.y + b.y);
}

inline GkVector2d operator-(const GkVector2d& a, const GkVector2d& b)
{
    return GkVector2d(a.x - b.x, a.y - b.y);
}

inline GkVector2d operator-(const GkVector2d& a)
{
    return GkVector2d(-a.x, -a.y);
}

inline GkVector2d operator*(double s, const GkVector2d& v)
{
    return GkVector2d(s * v.x, s * v.y);
}

inline GkVector2d operator*(const GkVector2d& v, double s)
{
    return GkVector2d(v.x * s, v.y * s);
}

// A zero divisor is a caller's fault: asserted, then divided anyway.
inline GkVector2d operator/(const GkVector2d& v, double s)
{
    GK_ASSERT(s != 0.0);
    return GkVector2d(v.x / s, v.y / s);
}

inline long GkVector2d::Unitize()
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
    s = LengthSquared();
    if (gkos_Fabs(s - 1.0) <= 1e-24)
        return 1000;
    // One more division removes what rounding left of the first one.
    l = gkos_Sqrt(s);
    x /= l;
    y /= l;
    if (gkos_Fabs(Length() - 1.0) > 1e-12)
        return 1007;
    return 1000;
}

inline long GkVector2d::AngleBetween(const GkVector2d& v, double& angle) const
{
    double const la = Length();
    double const lb = v.Length();
    if (la < 1e-12 || lb < 1e-12) {
        GK_REPORT(1007);
        return 1007;
    }
    GkVector2d const a(x / la, y / la);
    GkVector2d const b(v.x / lb, v.y / lb);
    double c = a.Dot(b);
    if (c > 1.0)
        c = 1.0;
    if (c < -1.0)
        c = -1.0;
    angle = gkos_ArcCosine(c);
    return 1000;
}

#endif
