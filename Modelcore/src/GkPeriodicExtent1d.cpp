#include "GkPeriodicExtent1d.h"

#include "gkos_math.h"

#include <cmath>
#include <cstdio>

namespace {

// The tolerance of containment, boundary and full-period tests.
double my_Tol(double period) { return 1e-12 * (period + 1.0); }

int my_IsFull(double min, double max, double period)
{
    return gkos_Fabs(period - (max - min)) < my_Tol(period) ? 1 : 0;
}

int my_IsOutside(double v, double period) { return (v < 0.0 || v > period) ? 1 : 0; }

} // namespace

GkPeriodicExtent1d::GkPeriodicExtent1d(double min, double max, double period)
    : m_dMin(min), m_dMax(max), m_dPeriod(period), m_bFullPeriod(0)
{
    if (period < 0.0)
        GK_REPORT(1001);
    if (my_IsOutside(min, period) || my_IsOutside(max, period))
        GK_REPORT(1001);
    m_bFullPeriod = my_IsFull(min, max, period);
}

GkStatus GkPeriodicExtent1d::SetMinMax(double min, double max)
{
    GkStatus status = 1000;
    if (my_IsOutside(min, m_dPeriod) || my_IsOutside(max, m_dPeriod)) {
        GK_REPORT(1007);
        status = 1007;
    }
    m_dMin = min;
    m_dMax = max;
    m_bFullPeriod = my_IsFull(min, max, m_dPeriod);
    return status;
}

void GkPeriodicExtent1d::AssertValid() const
{
    GK_ASSERT(m_dPeriod > 0.0);
    GK_ASSERT(0.0 <= m_dMin && m_dMin <= m_dPeriod);
    GK_ASSERT(0.0 <= m_dMax && m_dMax <= m_dPeriod);
}

void GkPeriodicExtent1d::Dump() const
{
    // Large enough for two doubles of any magnitude in fixed notation.
    char text[800];
    snprintf(text, sizeof text, " [%16.16lf -> %16.16lf] ", m_dMin, m_dMax);
    gkos_WriteBuffer(text);
}

double GkPeriodicExtent1d::NormalizeValue(double v) const
{
    double const t = 1e-12 * m_dPeriod;
    if (gkos_Fabs(v) < t)
        v = 0.0;
    if (gkos_Fabs(v - m_dPeriod) < t)
        v = m_dPeriod;
    // One period at most.
    if (v < 0.0)
        return v + m_dPeriod;
    if (v > m_dPeriod)
        return v - m_dPeriod;
    return v;
}

int GkPeriodicExtent1d::ContainsValue(double v) const
{
    if (m_bFullPeriod)
        return 1;
    double const g = my_Tol(m_dPeriod);
    if (m_dMin > m_dMax) {
        if ((m_dMin - g < v && v < m_dPeriod + g) || (-g < v && v < m_dMax + g))
            return 1;
    } else if (m_dMin - g < v && v < m_dMax + g) {
        return 1;
    }
    // The seam written the other way: as period for an interval starting at
    // 0, as 0 (or below) for one ending at period.
    if (gkos_Fabs(v - m_dPeriod) < g && m_dMin < g)
        return 1;
    if (gkos_Fabs(m_dMax - m_dPeriod) < g && v < g)
        return 1;
    return 0;
}

int GkPeriodicExtent1d::IsValueOnBoundary(double v, double tol) const
{
    if (m_bFullPeriod)
        return 0;
    double const g = my_Tol(m_dPeriod);
    double const t = tol > g ? tol : g;
    int onMin = gkos_Fabs(v - m_dMin) < t;
    int onMax = gkos_Fabs(v - m_dMax) < t;
    if (v < g || m_dPeriod - v < g) {
        if (m_dMin < g || m_dPeriod - m_dMin < g)
            onMin = 1;
        if (m_dMax < g || m_dPeriod - m_dMax < g)
            onMax = 1;
    }
    return (onMin || onMax) ? 1 : 0;
}

double GkPeriodicExtent1d::GetLength() const
{
    if (m_bFullPeriod)
        return m_dPeriod;
    double const t = 1e-12 * m_dPeriod;
    double len = m_dMax - m_dMin;
    if (gkos_Fabs(len) < t)
        return 0.0;
    if (len < 0.0) {
        len += m_dPeriod;
        if (gkos_Fabs(len) < t)
            return 0.0;
    }
    GK_ASSERT(len <= m_dPeriod);
    return len;
}

double GkPeriodicExtent1d::Evaluate(double t) const
{
    GK_ASSERT(t >= 0.0 && t <= 1.0);
    if (GetLength() == 0.0)
        return m_dMin;
    double const shift = m_dMax > m_dMin ? 0.0 : m_dPeriod;
    double const v = NormalizeValue(m_dMin + (m_dMax + shift - m_dMin) * t);
    // The seam is given as 0.
    return v == m_dPeriod ? 0.0 : v;
}

int GkPeriodicExtent1d::GetTLeftEval(double t) const
{
    if (m_bFullPeriod)
        return 1;
    if (m_dMin <= m_dMax)
        return t <= (m_dMin + m_dMax) / 2.0 ? 1 : 0;
    // Across the seam the midpoint is measured with min one period down; a
    // value of the piece [min, period] is moved down with it, so that it
    // compares on the same scale.
    double const mid = (m_dMin + m_dMax - m_dPeriod) / 2.0;
    if (t >= m_dMin)
        t -= m_dPeriod;
    return t <= mid ? 1 : 0;
}

void GkPeriodicExtent1d::AddValue(double v, int atMax)
{
    if (ContainsValue(v))
        return;
    if (atMax)
        m_dMax = (v == 0.0) ? m_dPeriod : v;
    else
        m_dMin = (v == m_dPeriod) ? 0.0 : v;
    m_bFullPeriod = my_IsFull(m_dMin, m_dMax, m_dPeriod);
}

void GkPeriodicExtent1d::Normalize()
{
    double const g = my_Tol(m_dPeriod);
    if (gkos_Fabs(m_dPeriod - (m_dMax - m_dMin)) < g)
        m_bFullPeriod = 1;
    if (GetLength() == 0.0 && gkos_Fabs(m_dMin - m_dPeriod) < g) {
        m_dMin = 0.0;
        m_dMax = 0.0;
    }
    // A start at the seam is 0, an end at the seam is period.
    if (gkos_Fabs(m_dMin - m_dPeriod) < g)
        m_dMin = 0.0;
    if (gkos_Fabs(m_dMax) < g)
        m_dMax = m_dPeriod;
}

void GkPeriodicExtent1d::Invert()
{
    if (m_bFullPeriod)
        return;
    double const newMin = NormalizeValue(-m_dMax);
    double const newMax = NormalizeValue(-m_dMin);
    m_dMin = newMin;
    m_dMax = newMax;
    m_bFullPeriod = my_IsFull(m_dMin, m_dMax, m_dPeriod);
    Normalize();
}

namespace {

// NormalizeValue moves a value by one period at most; a value further out is
// first reduced by whole periods so that the result lies on the circle.
double my_Wrap(const GkPeriodicExtent1d& e, double v)
{
    double const period = e.m_dPeriod;
    if (period > 0.0 && (v < -period || v > 2.0 * period))
        v = std::fmod(v, period);
    return e.NormalizeValue(v);
}

} // namespace

void GkPeriodicExtent1d::ExpandAbsolute(double d)
{
    GK_ASSERT(d >= 0.0);
    double const g = my_Tol(m_dPeriod);
    // The interval covers the circle when the backward expansion reaches into
    // it, or when the two grown ends meet or pass each other in the gap. A
    // growth below the tolerance reaches only the interval's own end, which
    // says nothing about covering.
    int const reachesInside = !(d < g) && ContainsValue(m_dMin - d);
    if (reachesInside) {
        // The whole circle; the flag stays as it was.
        m_dMin = 0.0;
        m_dMax = m_dPeriod;
        return;
    }
    if (GetLength() + 2.0 * d >= m_dPeriod - g) {
        // The grown ends meet or pass each other: the whole circle. Taken end
        // by end they would give the single point where they meet (or, when
        // they meet at the seam, [0, period], which Normalize marks as full);
        // the answer is the full circle in either case, marked as such.
        m_dMin = 0.0;
        m_dMax = m_dPeriod;
        m_bFullPeriod = 1;
        return;
    }
    m_dMin = my_Wrap(*this, m_dMin - d);
    m_dMax = my_Wrap(*this, m_dMax + d);
    Normalize();
}

void GkPeriodicExtent1d::ShiftBy(double d)
{
    m_dMin = my_Wrap(*this, m_dMin + d);
    m_dMax = my_Wrap(*this, m_dMax + d);
    Normalize();
}

int GkPeriodicExtent1d::IsContainedBy(const GkPeriodicExtent1d& other) const
{
    AssertValid();
    other.AssertValid();
    GK_ASSERT(gkos_Fabs(m_dPeriod - other.m_dPeriod) < 1e-12 * m_dPeriod);
    if (gkos_Fabs(m_dMin - other.m_dMin) < 1e-12 * (gkos_Fabs(m_dMin) + 1.0) &&
        gkos_Fabs(m_dMax - other.m_dMax) < 1e-12 * (gkos_Fabs(m_dMax) + 1.0))
        return 1;
    if (!other.ContainsValue(m_dMin) || !other.ContainsValue(m_dMax))
        return 0;
    // Together the two cover the circle and meet at their ends: either this
    // lies inside other or it is other's complement; the midpoint decides.
    if (gkos_Fabs(GetLength() + other.GetLength() - m_dPeriod) < 2.0 * 1e-12 * m_dPeriod)
        return other.ContainsValue(Evaluate(0.5));
    // Each holds both ends of the other: they overlap in two pieces.
    if (ContainsValue(other.m_dMin) && ContainsValue(other.m_dMax))
        return 0;
    return 1;
}

int GkPeriodicExtent1d::AreDisjoint(const GkPeriodicExtent1d& other) const
{
    AssertValid();
    other.AssertValid();
    GK_ASSERT(m_dPeriod == other.m_dPeriod);
    if (m_bFullPeriod || other.m_bFullPeriod)
        return 0;
    if (other.ContainsValue(m_dMin))
        return 0;
    return (!other.ContainsValue(m_dMax) && !other.IsContainedBy(*this)) ? 1 : 0;
}

GkStatus GkPeriodicExtent1d::Union(const GkPeriodicExtent1d& other, GkPeriodicExtent1d& result) const
{
    // Copies, since result may be either operand.
    GkPeriodicExtent1d const self(*this);
    GkPeriodicExtent1d const oth(other);
    self.AssertValid();
    oth.AssertValid();
    GK_ASSERT(self.m_dPeriod == oth.m_dPeriod);
    if (self.AreDisjoint(oth)) {
        GK_REPORT(1001);
        return 1001;
    }
    if (self.m_bFullPeriod) {
        result = self;
        return 1000;
    }
    if (oth.m_bFullPeriod || self.IsContainedBy(oth)) {
        result = oth;
        return 1000;
    }
    if (oth.IsContainedBy(self)) {
        result = self;
        return 1000;
    }
    if (self.IsValueOnBoundary(oth.m_dMin, 1e-12) && self.IsValueOnBoundary(oth.m_dMax, 1e-12)) {
        // The two close the circle between them.
        result.m_dMin = 0.0;
        result.m_dMax = self.m_dPeriod;
        result.m_dPeriod = self.m_dPeriod;
        return 1000;
    }
    GkPeriodicExtent1d x(self.m_dMin, oth.m_dMax, self.m_dPeriod);
    if (x.ContainsValue(self.m_dMax)) {
        GK_ASSERT(x.ContainsValue(oth.m_dMin));
    } else {
        x.SetMinMax(oth.m_dMin, self.m_dMax);
        GK_ASSERT(x.ContainsValue(oth.m_dMax));
        GK_ASSERT(x.ContainsValue(self.m_dMin));
    }
    result = x;
    return 1000;
}

GkStatus GkPeriodicExtent1d::Intersect(const GkPeriodicExtent1d& other, GkPeriodicExtent1d& first,
                                       GkPeriodicExtent1d& second, GkPeriodicExtentIntersectionType& type) const
{
    // Copies, since first or second may be either operand.
    GkPeriodicExtent1d const self(*this);
    GkPeriodicExtent1d const oth(other);
    self.AssertValid();
    oth.AssertValid();
    GK_ASSERT(self.m_dPeriod == oth.m_dPeriod);
    type = GK_PEI_ONE_PIECE;
    if (self.AreDisjoint(oth)) {
        type = GK_PEI_DISJOINT;
        return 1001;
    }

    // A full turn contains every interval of its period. The containment test
    // below cannot be asked: an interval holding the seam, or starting or
    // ending on it, holds both ends of the full turn and so reads as
    // overlapping it in two pieces, [0, period] being one of them.
    if (self.m_bFullPeriod) {
        first = oth;
        return 1000;
    }
    if (oth.m_bFullPeriod || self.IsContainedBy(oth)) {
        first = self;
        return 1000;
    }
    if (oth.IsContainedBy(self)) {
        first = oth;
        return 1000;
    }

    double const period = self.m_dPeriod;
    if (self.IsValueOnBoundary(oth.m_dMin, 1e-12) && self.IsValueOnBoundary(oth.m_dMax, 1e-12)) {
        // The two meet only at this interval's ends.
        GkPeriodicExtent1d a(self);
        GkPeriodicExtent1d b(self);
        a.m_dMax = a.m_dMin;
        a.m_bFullPeriod = my_IsFull(a.m_dMin, a.m_dMax, period);
        b.m_dMin = b.m_dMax;
        b.m_bFullPeriod = my_IsFull(b.m_dMin, b.m_dMax, period);
        a.Normalize();
        b.Normalize();
        first = a;
        second = b;
        type = GK_PEI_TWO_POINTS;
        return 1000;
    }

    int const c1 = self.ContainsValue(oth.m_dMin);
    int const c2 = self.ContainsValue(oth.m_dMax);
    int const c3 = oth.ContainsValue(self.m_dMin);
    int const c4 = oth.ContainsValue(self.m_dMax);

    if (c1 && c2 && c3 && c4) {
        GkPeriodicExtent1d a(self.m_dMin, oth.m_dMax, period);
        GkPeriodicExtent1d b(oth.m_dMin, self.m_dMax, period);
        int const onMax = self.IsValueOnBoundary(oth.m_dMax, 1e-12);
        int const onMin = self.IsValueOnBoundary(oth.m_dMin, 1e-12);
        type = (onMin || onMax) ? GK_PEI_PIECE_AND_POINT : GK_PEI_TWO_PIECES;
        a.Normalize();
        b.Normalize();
        if (onMax) {
            first = b;
            second = a;
        } else {
            first = a;
            second = b;
        }
        return 1000;
    }

    if (c1 == c2 || c3 == c4 || (c1 && c3) || (c2 && c4)) {
        GK_REPORT(1001);
        return 1001;
    }

    GkPeriodicExtent1d x = c1 ? GkPeriodicExtent1d(oth.m_dMin, self.m_dMax, period)
                              : GkPeriodicExtent1d(self.m_dMin, oth.m_dMax, period);
    if (x.GetLength() == 0.0)
        type = GK_PEI_ONE_POINT;
    if (x.m_bFullPeriod) {
        // The ends met across the seam: a single point, at the seam. It does
        // not cover the period, so its flag goes with the full range.
        type = GK_PEI_ONE_POINT;
        x.m_dMin = 0.0;
        x.m_dMax = 0.0;
        x.m_bFullPeriod = 0;
    }
    first = x;
    return 1000;
}
