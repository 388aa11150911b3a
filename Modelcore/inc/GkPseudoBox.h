#ifndef GKPSEUDOBOX_H
#define GKPSEUDOBOX_H

// The oriented bounding box of the branch-and-bound solvers: three unit
// directions e0, e1, e2 and, for each, the interval of x . e_i over the points
// the box was built from. The box is the set of points whose three
// coordinates lie in the intervals: a parallelepiped, a rectangular box when
// the directions are mutually perpendicular. A plain value: no base, no
// virtual operations, copied freely (also bytewise).
//
// Corners are numbered (e0, e1, e2 at min or max): 0 (min, min, min),
// 1 (max, min, min), 2 (max, max, min), 3 (min, max, min), then 4 to 7 the
// same with e2 at max. Planes: 0 at min0 facing -e0, 1 at max0 facing +e0,
// 2 and 3 for e1, 4 and 5 for e2.

#include "GkExtent1d.h"
#include "GkVector3d.h"
#include "gkos_error.h"

#include <cstdint>

class GkPseudoBox {
public:
    // Axis-aligned basis and three empty intervals: valid once a point is added.
    GkPseudoBox();
    GkPseudoBox(const GkPseudoBox&) = default;
    GkPseudoBox& operator=(const GkPseudoBox&) = default;
    ~GkPseudoBox() = default;

    // Rejects (1007, box unchanged) a singular basis or one that is not unit.
    long SetBasis(const GkVector3d& e0, const GkVector3d& e1, const GkVector3d& e2);
    void GetBasis(GkVector3d& e0, GkVector3d& e1, GkVector3d& e2) const;
    void SetIntervals(const GkExtent1d& i0, const GkExtent1d& i1, const GkExtent1d& i2);
    void GetIntervals(GkExtent1d& i0, GkExtent1d& i1, GkExtent1d& i2) const;

    // Inline: net boxes add every control point of every patch of a surface tree.
    void AddPoint3d(const GkVector3d& point)
    {
        for (int i = 0; i < 3; ++i)
            m_sIntervals[i].AddValue(point.Dot(m_vBasis[i]));
    }
    void ExpandAbsolute(double distance);
    int ContainsPoint3d(const GkVector3d& point, double tolerance) const;

    void CalcCorners(GkVector3d corners[8]) const;
    void CalcPlanes(GkVector3d points[6], GkVector3d normals[6]) const;

    double DistanceToPlane(const GkVector3d& point, const GkVector3d& normal) const;
    double DistanceToPoint(const GkVector3d& point) const;

    // The flattened box of this box's shadow on the plane through the origin
    // with the given unit normal. result may be this box.
    long ProjectToPlane(GkPseudoBox& result, const GkVector3d& normal) const;

    // Separated by a face plane of either box, in space or, with a unit
    // direction, in projection along it. Errs on the side of "not disjoint".
    int AreDisjoint(const GkPseudoBox& other, const GkVector3d* direction) const;

    void AssertValid() const;
    void Dump() const;
    void Draw() const {}

    int32_t m_bOrthogonal;
    GkVector3d m_vBasis[3];
    GkExtent1d m_sIntervals[3];
};

#endif
