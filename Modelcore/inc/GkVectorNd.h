#ifndef GKVECTORND_H
#define GKVECTORND_H

// A vector of any number of doubles. The components live in a growable array,
// which may start on a caller's buffer so that short vectors never allocate;
// operators return vectors that own their storage.

#include "GkTArray.h"
#include "gkos_error.h"
#include "gkos_math.h"

class GkVectorNd {
public:
    // The same arguments as the growable array's: capacity, caller buffer (or
    // null) and initial size.
    GkVectorNd(unsigned long capacity, double* buffer, unsigned long size) : m_Components(capacity, buffer, size) {}
    // The copy owns its components, whatever storage the original uses.
    GkVectorNd(const GkVectorNd& v) : m_Components(v.m_Components) {}
    ~GkVectorNd() {}

    unsigned long GetSize() const { return m_Components.GetSize(); }
    void SetSize(unsigned long n) { m_Components.SetSize(n); }
    const GkTA<double>& GetArray() const { return m_Components; }

    double operator[](unsigned long i) const { return m_Components[i]; }
    double& operator[](unsigned long i) { return m_Components[i]; }

    void SetValues(unsigned long start, const double* values, unsigned long count);

    GkVectorNd& operator=(const GkVectorNd& v)
    {
        m_Components = v.m_Components;
        return *this;
    }

    double LengthSquared() const;
    double Length() const { return gkos_Sqrt(LengthSquared()); }
    double Dot(const GkVectorNd& v) const;
    GkVectorNd& operator+=(const GkVectorNd& v);
    GkVectorNd& operator-=(const GkVectorNd& v);
    long Unitize();

    void Dump() const;

private:
    GkTA<double> m_Components;
};

GkVectorNd operator+(const GkVectorNd& a, const GkVectorNd& b);
GkVectorNd operator-(const GkVectorNd& a, const GkVectorNd& b);
GkVectorNd operator*(const GkVectorNd& v, double s);
GkVectorNd operator*(double s, const GkVectorNd& v);
GkVectorNd operator/(const GkVectorNd& v, double s);

#endif
