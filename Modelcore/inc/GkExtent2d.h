#ifndef GKEXTENT2D_H
#define GKEXTENT2D_H

// The axis-aligned box of the parameter plane (u along x, v along y): the UV
// domains of surfaces and faces and the cells of parameter-space searches. A
// plain value: no base, no allocation, copied freely.
//
// Unlike the model-space box, this one allows for rounding: disjointness has
// an absolute allowance of 1e-12 and containment a relative tolerance. The
// empty box has min at +1e20 and max at -1e20 on both axes.

#include "GkExtent1d.h"
#include "GkExtent3d.h"
#include "GkVector2d.h"
#include "gkos_error.h"
#include "gkos_math.h"

class GkExtent2d {
public:
    GkVector2d m_vMin;
    GkVector2d m_vMax;

    GkExtent2d() { Init(); }
    GkExtent2d(const GkVector2d& p) : m_vMin(p), m_vMax(p) {}
    GkExtent2d(const GkVector2d& min, const GkVector2d& max);
    GkExtent2d(const GkExtent3d& box)
        : m_vMin(box.m_vMin.x, box.m_vMin.y), m_vMax(box.m_vMax.x, box.m_vMax.y)
    {
    }
    GkExtent2d(const GkExtent2d&) = default;
    GkExtent2d& operator=(const GkExtent2d&) = default;
    ~GkExtent2d() = default;

    void Init()
    {
        m_vMin.Set(1e20, 1e20);
        m_vMax.Set(-1e20, -1e20);
    }

    GkVector2d GetMin() const { return m_vMin; }
    GkVector2d GetMax() const { return m_vMax; }
    GkVector2d GetSize() const { return m_vMax - m_vMin; }
    GkStatus SetMinMax(const GkVector2d& min, const GkVector2d& max);

    // dir 0 sets the u range, any other value the v range.
    GkStatus SetInterval(unsigned long dir, const GkExtent1d& interval)
    {
        if (dir == 0) {
            m_vMin.x = interval.GetMin();
            m_vMax.x = interval.GetMax();
        } else {
            m_vMin.y = interval.GetMin();
            m_vMax.y = interval.GetMax();
        }
        return 1000;
    }

    // Four independent tests, so that the empty box becomes the point.
    void AddPoint2d(const GkVector2d& p)
    {
        if (p.x < m_vMin.x)
            m_vMin.x = p.x;
        if (p.y < m_vMin.y)
            m_vMin.y = p.y;
        if (p.x > m_vMax.x)
            m_vMax.x = p.x;
        if (p.y > m_vMax.y)
            m_vMax.y = p.y;
    }

    void ExpandAbsolute(double d)
    {
        GK_ASSERT(d >= 0.0);
        m_vMin.Set(m_vMin.x - d, m_vMin.y - d);
        m_vMax.Set(m_vMax.x + d, m_vMax.y + d);
    }

    void Dump() const;
    void Draw() const {}

    // result may be either operand.
    void Union(const GkExtent2d& other, GkExtent2d& result) const;
    GkStatus Intersect(const GkExtent2d& other, GkExtent2d& result) const;

    // Boxes closer than 1e-12 still meet.
    int AreDisjoint(const GkExtent2d& other) const
    {
        return (m_vMin.x > other.m_vMax.x + 1e-12 || m_vMin.y > other.m_vMax.y + 1e-12 ||
                m_vMax.x < other.m_vMin.x - 1e-12 || m_vMax.y < other.m_vMin.y - 1e-12)
                   ? 1
                   : 0;
    }

    // The tolerance comes from this box only.
    int IsContainedBy(const GkExtent2d& other) const
    {
        double const tol = 1e-12 * (gkos_Fabs(m_vMin.x) + 1.0 + gkos_Fabs(m_vMin.y) + gkos_Fabs(m_vMax.x) +
                                    gkos_Fabs(m_vMax.y));
        return (m_vMin.x >= other.m_vMin.x - tol && m_vMin.y >= other.m_vMin.y - tol &&
                m_vMax.x <= other.m_vMax.x + tol && m_vMax.y <= other.m_vMax.y + tol)
                   ? 1
                   : 0;
    }

    // Absolute tolerance; a negative one shrinks the box.
    int ContainsPoint2d(const GkVector2d& p, double tol) const
    {
        return (m_vMin.x <= p.x + tol && p.x - tol <= m_vMax.x && m_vMin.y <= p.y + tol &&
                p.y - tol <= m_vMax.y)
                   ? 1
                   : 0;
    }

    GkVector2d ClampPoint2d(const GkVector2d& p) const
    {
        GkVector2d q = p;
        if (q.x < m_vMin.x)
            q.x = m_vMin.x;
        if (q.y < m_vMin.y)
            q.y = m_vMin.y;
        if (q.x > m_vMax.x)
            q.x = m_vMax.x;
        if (q.y > m_vMax.y)
            q.y = m_vMax.y;
        return q;
    }

    GkVector2d Evaluate(double u, double v) const;
    GkStatus Inversion(const GkVector2d& p, GkVector2d& uv) const;
    GkStatus Point2dMapToDomain(const GkVector2d& p, const GkExtent2d& domain, int swap, GkVector2d& out) const;

    // Each coordinate is compared with the lines of its own sides only, so a
    // point far outside the box but level with a side counts as on it.
    int IsPoint2dOnBoundary(const GkVector2d& p, double tol) const
    {
        return (gkos_Fabs(p.x - m_vMin.x) < tol || gkos_Fabs(p.y - m_vMin.y) < tol ||
                gkos_Fabs(p.x - m_vMax.x) < tol || gkos_Fabs(p.y - m_vMax.y) < tol)
                   ? 1
                   : 0;
    }

    // The midpoint itself is evaluated from the left.
    int GetULeftEval(double u) const { return u <= (m_vMin.x + m_vMax.x) / 2.0 ? 1 : 0; }
    int GetVLeftEval(double v) const { return v <= (m_vMin.y + m_vMax.y) / 2.0 ? 1 : 0; }

    double MinimumDistanceSquared(const GkExtent2d& other) const;
    double MinimumDistance(const GkExtent2d& other) const { return gkos_Sqrt(MinimumDistanceSquared(other)); }

    double ClipLine2d(const GkVector2d& p, const GkVector2d& d, double s) const;
    GkStatus TrimLine2d(const GkVector2d& p, const GkVector2d& d, int& found, GkExtent1d& range) const;
    int IsTouchingOnePointAt2DCorner(GkExtent2d& other) const;
};

#endif
