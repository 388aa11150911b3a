/*
 * Keeps an origin and two axes as the only state and hands them out by value, so a caller cannot
 * alter the frame through a getter. Frames are set whole from vectors or edited in place, while
 * the const members leave the frame as it is and give their results through the return value or an
 * argument.
 */
#ifndef GKAXIS2PLACEMENT_H
#define GKAXIS2PLACEMENT_H

// A right-handed frame in model space: an origin and unit X and Y axes;
// Z = X x Y is computed whenever it is asked for. A plain value; the default
// placement is the world frame.

#include "GkVector3d.h"
#include "gkos_error.h"

class GkAxis2Placement {
public:
    // Z follows as (1,0,0) x (0,1,0) = (0,0,1).
    GkAxis2Placement() : m_Origin(0.0, 0.0, 0.0), m_XAxis(1.0, 0.0, 0.0), m_YAxis(0.0, 1.0, 0.0) {}
    GkAxis2Placement(const GkAxis2Placement&) = default;
    GkAxis2Placement& operator=(const GkAxis2Placement&) = default;
    ~GkAxis2Placement() = default;

    long SetCanonical(const GkVector3d& origin, const GkVector3d& x, const GkVector3d& y);
    // The second argument is Z here but X in SetCanonical; all are GkVector3d, so a mix-up still
    // compiles.
    long SetSTEPCanonical(const GkVector3d& origin, const GkVector3d& z, const GkVector3d& xRef);
    void GetCanonical(GkVector3d& origin, GkVector3d& x, GkVector3d& y) const
    {
        origin = m_Origin;
        x = m_XAxis;
        y = m_YAxis;
    }

    GkVector3d GetOrigin() const { return m_Origin; }
    GkVector3d GetXAxis() const { return m_XAxis; }
    GkVector3d GetYAxis() const { return m_YAxis; }
    GkVector3d GetZAxis() const;

    void TransformPoint(const GkVector3d& local, GkVector3d& world) const;
    void TransformVector(const GkVector3d& local, GkVector3d& world) const;
    GkVector3d InvertPoint3d(const GkVector3d& world) const;
    void TransformAxis2Placement(const GkAxis2Placement& frame, GkAxis2Placement& out) const;
    void Invert(GkAxis2Placement& out) const;
    // Adds v in model space, not along the frame's axes: origin (1,2,3) moved by (0,0,5) becomes
    // (1,2,8) however the frame is turned.
    void Translate(const GkVector3d& v) { m_Origin = m_Origin + v; }
    void RotateAboutAxis(double angle, const GkVector3d& axis);
    void RotateAboutAxisAtPoint(double angle, const GkVector3d& point, const GkVector3d& axis);
    void MirrorPoint(const GkVector3d& p, GkVector3d& out) const;

    void GetMatrix(double* const* rows) const;
    void Get4x4Matrix(double m[4][4]) const;
    // Being const, it cannot set the frame from m, despite its name.
    void Load4x4(double* m) const;
    void GetMirrorMatrix(double* const* rows) const;
    void DecomposeToAngles(double& ax, double& ay, double& az) const;

    void Dump() const;
    void Draw() const {}
    void AssertValid() const;

private:
    GkVector3d m_Origin;
    GkVector3d m_XAxis;
    GkVector3d m_YAxis;
};

#endif
