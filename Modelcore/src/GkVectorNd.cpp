/*
 * Implements arithmetic on vectors whose number of components is set at run time, held in an array
 * that grows on demand. Operations on two vectors first agree on a shared length, so a size
 * mismatch is reported through GK_REPORT but still yields a result over the leading components.
 * Unitize builds on LengthSquared and the division operator, and signals failure by its return
 * status.
 */
#include "GkVectorNd.h"

#include <cstdio>

namespace {

// The number of components two vectors share, component by component; vectors
// of different sizes are reported and meet over the shorter one.
unsigned long my_CommonSize(const GkVectorNd& a, const GkVectorNd& b)
{
    unsigned long n = a.GetSize();
    if (b.GetSize() != n) {
        GK_REPORT(1001);
        if (b.GetSize() < n)
            n = b.GetSize();
    }
    return n;
}

} // namespace

// Grows the vector when the range runs past its end but never shrinks it: with size 2, start 1 and
// count 3, the size becomes 4 and components 1 to 3 are written.
void GkVectorNd::SetValues(unsigned long start, const double* values, unsigned long count)
{
    if (GetSize() < start + count)
        SetSize(start + count);
    for (unsigned long i = 0; i < count; ++i)
        m_Components[start + i] = values[i];
}

// An empty vector gives 0, which Unitize then rejects as too short.
double GkVectorNd::LengthSquared() const
{
    double sum = 0.0;
    unsigned long const n = GetSize();
    const double* d = m_Components.GetDataArray();
    for (unsigned long i = 0; i < n; ++i)
        sum += d[i] * d[i];
    return sum;
}

double GkVectorNd::Dot(const GkVectorNd& v) const
{
    unsigned long const n = my_CommonSize(*this, v);
    const double* a = m_Components.GetDataArray();
    const double* b = v.m_Components.GetDataArray();
    double sum = 0.0;
    for (unsigned long i = 0; i < n; ++i)
        sum += a[i] * b[i];
    return sum;
}

// The size of this vector stays as it is: components past the shorter length keep their values,
// and extra ones in v are ignored.
GkVectorNd& GkVectorNd::operator+=(const GkVectorNd& v)
{
    unsigned long const n = my_CommonSize(*this, v);
    double* a = m_Components.GetDataArray();
    const double* b = v.m_Components.GetDataArray();
    for (unsigned long i = 0; i < n; ++i)
        a[i] += b[i];
    return *this;
}

GkVectorNd& GkVectorNd::operator-=(const GkVectorNd& v)
{
    unsigned long const n = my_CommonSize(*this, v);
    double* a = m_Components.GetDataArray();
    const double* b = v.m_Components.GetDataArray();
    for (unsigned long i = 0; i < n; ++i)
        a[i] -= b[i];
    return *this;
}

// Unlike +=, the result takes the shorter size, so sizes 5 and 3 give 3 components.
GkVectorNd operator+(const GkVectorNd& a, const GkVectorNd& b)
{
    unsigned long const n = my_CommonSize(a, b);
    GkVectorNd r(n, 0, n);
    for (unsigned long i = 0; i < n; ++i)
        r[i] = a[i] + b[i];
    return r;
}

GkVectorNd operator-(const GkVectorNd& a, const GkVectorNd& b)
{
    unsigned long const n = my_CommonSize(a, b);
    GkVectorNd r(n, 0, n);
    for (unsigned long i = 0; i < n; ++i)
        r[i] = a[i] - b[i];
    return r;
}

GkVectorNd operator*(const GkVectorNd& v, double s)
{
    unsigned long const n = v.GetSize();
    GkVectorNd r(n, 0, n);
    for (unsigned long i = 0; i < n; ++i)
        r[i] = v[i] * s;
    return r;
}

GkVectorNd operator*(double s, const GkVectorNd& v)
{
    unsigned long const n = v.GetSize();
    GkVectorNd r(n, 0, n);
    for (unsigned long i = 0; i < n; ++i)
        r[i] = s * v[i];
    return r;
}

GkVectorNd operator/(const GkVectorNd& v, double s)
{
    unsigned long const n = v.GetSize();
    GkVectorNd r(n, 0, n);
    for (unsigned long i = 0; i < n; ++i) {
        // A divisor within 1e-12 of zero leaves the components undivided, with one report for
        // each.
        if (gkos_Fabs(s) > 1e-12) {
            r[i] = v[i] / s;
        } else {
            GK_REPORT(1001);
            r[i] = v[i];
        }
    }
    return r;
}

long GkVectorNd::Unitize()
{
    double s = LengthSquared();
    // The limit is on the square, so lengths under 1e-12 are refused and the vector is left
    // untouched.
    if (s < 1e-24) {
        GK_REPORT(1007);
        return 1007;
    }
    // Doubles next to 1 differ from it by about 1e-16, so this passes only for exactly 1.
    if (gkos_Fabs(s - 1.0) < 1e-24)
        return 1000;
    *this = *this / gkos_Sqrt(s);
    s = LengthSquared();
    if (gkos_Fabs(s - 1.0) <= 1e-24)
        return 1000;
    // A second division; only a squared length of exactly 1 is accepted.
    *this = *this / Length();
    if (gkos_Fabs(LengthSquared() - 1.0) > 1e-24)
        return 1007;
    return 1000;
}

void GkVectorNd::Dump() const
{
    gkos_WriteBuffer("Vec-Nd [");
    // The largest double needs 309 digits before the point and 16 after, which fits.
    char buf[400];
    unsigned long const n = GetSize();
    for (unsigned long i = 0; i < n; ++i) {
        snprintf(buf, sizeof buf, "%16.16lf,", m_Components[i]);
        gkos_WriteBuffer(buf);
    }
    gkos_WriteBuffer("]");
}
