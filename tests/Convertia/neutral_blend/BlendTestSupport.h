#ifndef BLENDTESTSUPPORT_H
#define BLENDTESTSUPPORT_H

// Surfaces with hand-checkable geometry for the offset, wrapper, blend and
// patch tests.

#include "support/NeutralTestSupport.h"

#include <cfloat>
#include <cmath>

namespace blend_test {

using neutral_test::P;

// S(u, v) = (2u, v, uv) over [0, 1] x [0, 1]: rows[i][j], i along u.
inline QxSpxSURFACE* MakeBilinear(stacks* workspace)
{
    double const corners[4][4] = {{0, 0, 0, -DBL_MAX}, {0, 1, 0, -DBL_MAX}, {2, 0, 0, -DBL_MAX}, {2, 1, 1, -DBL_MAX}};
    return neutral_test::NewBilinearSurface(workspace, corners);
}

// The flat patch S(u, v) = (2u, 3v, 0) over [0, 1] x [0, 1]; normal +z.
inline QxSpxSURFACE* MakeFlatPatch(stacks* workspace)
{
    double const corners[4][4] = {{0, 0, 0, -DBL_MAX}, {0, 3, 0, -DBL_MAX}, {2, 0, 0, -DBL_MAX}, {2, 3, 0, -DBL_MAX}};
    return neutral_test::NewBilinearSurface(workspace, corners);
}

// The global xy plane over [0, 2] x [0, 3]: S(u, v) = (u, v, 0), normal +z.
inline QxSpxPlane* MakeXYPlane()
{
    QxCoordinateSystem system;
    EXPECT_EQ(1000, system.SetSystem(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(0, 0, 1)));
    QxSpxPlane* plane = new QxSpxPlane;
    EXPECT_EQ(1000, plane->SetPlane(system, 0.0, 2.0, 0.0, 3.0, 1.0));
    return plane;
}

// The unbounded xy plane.
inline QxSpxPlane* MakeInfinitePlane()
{
    QxCoordinateSystem system;
    EXPECT_EQ(1000, system.SetSystem(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(0, 0, 1)));
    QxSpxPlane* plane = new QxSpxPlane;
    EXPECT_EQ(1000, plane->SetPlane(system));
    return plane;
}

// Radius 2 around the global z axis, v in [-1, 1] (u in degrees).
inline QxSpxCylinder* MakeCylinder(double halfHeight = 1.0)
{
    QxCoordinateSystem system;
    EXPECT_EQ(1000, system.SetSystem(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(0, 0, 1)));
    QxSpxCylinder* cylinder = new QxSpxCylinder;
    EXPECT_EQ(1000, cylinder->SetCylinder(system, 2.0, halfHeight, 1.0));
    return cylinder;
}

inline double AxisDistance(point const& p) { return std::sqrt(p.x * p.x + p.y * p.y); }

} // namespace blend_test

#endif
