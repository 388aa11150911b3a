#include "GkExtent1d.h"

#include <cmath>
#include <cstdio>

// The constructor's ends came the wrong way round (the members hold them so).
void GkExtent1d::my_Reversed()
{
    // Callers get the interval they meant, with a report of their mistake.
    GK_REPORT(1001);
    double const max = m_dMin;
    m_dMin = m_dMax;
    m_dMax = max;
}

GkStatus GkExtent1d::SetMinMax(double min, double max)
{
    if (min > max) {
        GK_REPORT(1007);
        return 1007;
    }
    m_dMin = min;
    m_dMax = max;
    return 1000;
}

void GkExtent1d::ExpandAbsolute(double d)
{
    GK_ASSERT(d >= 0.0);
    m_dMin -= d;
    m_dMax += d;
}

void GkExtent1d::Dump() const
{
    // Large enough for two doubles of any magnitude in fixed notation.
    char text[800];
    snprintf(text, sizeof text, " [%16.16lf -> %16.16lf] ", m_dMin, m_dMax);
    gkos_WriteBuffer(text);
}

// IsContainedBy is defined in the header; the blank lines keep the report
// lines below where they were.





int GkExtent1d::AreDisjoint(const GkExtent1d& other) const
{
    AssertValid();
    other.AssertValid();
    return (m_dMin > other.m_dMax || other.m_dMin > m_dMax) ? 1 : 0;
}

GkStatus GkExtent1d::Inversion(double v, double& t) const
{
    double w = v;
    if (IsValueOnBoundary(w, 1e-12))
        w = ClampValue(w);
    if (!ContainsValue(w))
        return 1001;
    double const len = m_dMax - m_dMin;
    // A degenerate interval has a single point, which is its start.
    double s = (len != 0.0) ? (v - m_dMin) / len : 0.0;
    if (s < 0.0)
        s = 0.0;
    if (s > 1.0)
        s = 1.0;
    t = s;
    return 1000;
}

double GkExtent1d::SnapToEnd(double v, double fraction) const
{
    double const len = m_dMax - m_dMin;
    double const dmin = gkos_Fabs(v - m_dMin);
    double const dmax = gkos_Fabs(v - m_dMax);
    // The lower end is tried first and wins when both are near.
    if (fraction * len > dmin || v < m_dMin)
        return m_dMin;
    if (fraction * len > dmax || v > m_dMax)
        return m_dMax;
    return v;
}

double GkExtent1d::PeriodicWrap(double v) const
{
    double const len = m_dMax - m_dMin;
    if (!(len > 0.0)) {
        if (m_dMin <= v && v <= m_dMax)
            return v;
        // Stepping by a length of zero or less never reaches the interval. The
        // nearest end is the only sound answer (the single point of a
        // degenerate interval).
        GK_ASSERT(len > 0.0);
        return ClampValue(v);
    }
    // Whole periods at a time. A value many periods away is brought to within
    // two periods by one multiplication, so that the work does not grow with
    // the distance; the last steps are single periods as before, which keeps
    // a value on a period boundary at the same end. A step that cannot move
    // the value (a period below the spacing of doubles there, or an infinite
    // value) ends at the nearest end instead of looping, and so does a value
    // that rounding keeps from settling.
    for (int pass = 0; pass < 64; ++pass) {
        if (v < m_dMin) {
            double const k = std::floor((m_dMin - v) / len);
            double const w = (k > 1.0) ? v + (k - 1.0) * len : v + len;
            if (!(w > v))
                return m_dMin;
            v = w;
        } else if (v > m_dMax) {
            double const k = std::floor((v - m_dMax) / len);
            double const w = (k > 1.0) ? v - (k - 1.0) * len : v - len;
            if (!(w < v))
                return m_dMax;
            v = w;
        } else {
            return v;
        }
    }
    return ClampValue(v);
}

void GkExtent1d::Union(const GkExtent1d& other, GkExtent1d& result) const
{
    AssertValid();
    other.AssertValid();
    double const lo = m_dMin < other.m_dMin ? m_dMin : other.m_dMin;
    double const hi = m_dMax > other.m_dMax ? m_dMax : other.m_dMax;
    result.m_dMin = lo;
    result.m_dMax = hi;
}

GkStatus GkExtent1d::Intersect(const GkExtent1d& other, GkExtent1d& result) const
{
    AssertValid();
    other.AssertValid();
    if (AreDisjoint(other)) {
        GK_REPORT(1001);
        return 1001;
    }
    double const lo = m_dMin > other.m_dMin ? m_dMin : other.m_dMin;
    double const hi = m_dMax < other.m_dMax ? m_dMax : other.m_dMax;
    result.m_dMin = lo;
    result.m_dMax = hi;
    return 1000;
}
