#ifndef GKPOLARBOX_H
#define GKPOLARBOX_H

// A bound on a set of unit directions, the way an axis-aligned box bounds a
// set of points: an orthonormal frame B0, B1, B2 = B1 x B0 and a rectangle of
// two polar angles (a1, a2) measured from B0. The description holds only
// within the hemisphere around B0; a direction beyond a quarter turn makes the
// box unbounded. Several tests compare directions as lines (a direction and
// its opposite touch). A plain value: no base, no virtual operations.

#include "GkExtent2d.h"
#include "GkVector2d.h"
#include "GkVector3d.h"
#include "gkos_error.h"

#include <cstdint>

enum GkPolarBoxState : int32_t {
    GK_PS_UNINITIALIZED = 0,
    GK_PS_SINGLE_POINT = 1,
    GK_PS_ARC = 2,
    GK_PS_REGION = 3,
    GK_PS_UNBOUNDED = 4
};

class GkPolarBox {
public:
    GkPolarBox();
    explicit GkPolarBox(const GkVector3d& direction);
    GkPolarBox(const GkPolarBox&) = default;
    GkPolarBox& operator=(const GkPolarBox&) = default;
    ~GkPolarBox() = default;

    long AddVector3d(const GkVector3d& direction);
    long AddVectors3d(unsigned long count, const GkVector3d* directions);
    GkVector2d ComputePolarCoord(const GkVector3d& direction) const;
    GkVector3d EvaluateNormalized(double s, double t) const;
    // vectors has room for at least four directions.
    long GetVectors(unsigned long& count, GkVector3d* vectors) const;

    // result may be either box.
    long Cross(const GkPolarBox& other, GkPolarBox& result) const;
    long Union(const GkPolarBox& other, GkPolarBox& result) const;

    int AreDisjoint(const GkPolarBox& other) const;
    int IsDisjointWithCone(const GkVector3d& axis, double halfAngle) const;
    int IsPerpendicularDisjointWithCone(const GkVector3d& axis, double halfAngle) const;
    int HasPerpendicularToVector(const GkVector3d& vector) const;
    int HasLargerSpan(const GkPolarBox& other) const;

    void Dump() const;
    void Draw(const GkVector3d&) const {}

    GkVector3d m_vBasis[3];
    GkExtent2d m_sDomain;
    GkPolarBoxState m_eState;

private:
    double my_Span() const;
};

#endif
