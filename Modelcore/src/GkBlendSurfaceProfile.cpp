// The equation system of a circular blend profile at a knot.

#include "GkBlendSurface.h"
#include "GkBlendSurfaceInternal.h"

#include "GkMatrix.h"
#include "GkSurface.h"
#include "gkos_error.h"

#include <cmath>

GkBlendProfileENFO::GkBlendProfileENFO(const GkSurface& surface, const GkVector3d& point, const GkVector3d& direction,
                                       const GkVector3d& axis, double tolerance)
    : m_rSurface(surface), m_rPoint(point), m_rAxis(axis), m_rDirection(direction), m_dTolerance(tolerance)
{
}

GkBlendProfileENFO::~GkBlendProfileENFO() {}

// The solution test reads the fourth residual at the current x: the value
// the solver left in f from its previous step says nothing about this point.
long GkBlendProfileENFO::Evaluate(const GkTA<double>& x, GkTA<double>& f, GkMatrix* jacobian, int& found)
{
    GK_ASSERT(x.GetSize() == 4 && f.GetSize() == 4);
    GK_ASSERT(!jacobian || (jacobian->GetNumRows() == 4 && jacobian->GetNumColumns() == 4));
    found = 0;
    if (x.GetSize() < 4 || f.GetSize() < 4)
        return 1007;
    GkVector3d P, Su, Sv, Suv, Suu, Svv;
    long const status = m_rSurface.Evaluate2ndDerivatives(GkVector2d(x[0], x[1]), 1, 1, P, Su, Sv, Suv, Suu, Svv);
    if (status != 1000) {
        GKBLEND_REPORT(status);
        return status;
    }
    // The unknowns are the surface parameters u and v, the factor a along the given direction and
    // the factor b along W.
    double const a = x[2], b = x[3];
    GkVector3d const N = Su * Sv;
    // W is perpendicular to both the surface normal and the axis, so it is a surface tangent that
    // lies in the profile's plane.
    GkVector3d const W = N * m_rAxis;
    GkVector3d const F = P + b * W - (m_rPoint + a * m_rDirection);
    if (Su.LengthSquared() < 1e-24 || Sv.LengthSquared() < 1e-24)
        return 1001;
    // The two tangent legs must be equally long, compared as squares: W of length 2 with b = 1.5
    // and a = 3 gives 9 - 9 = 0.
    double const f3 = b * b * W.Dot(W) - a * a;
    // At a solution the method returns before writing f or the Jacobian; only found reports it.
    if (F.LengthSquared() < 1e-24 && std::fabs(f3) < 1e-12) {
        found = 1;
        return 1000;
    }
    // These are the product rule on Su * Sv. The axis is constant, so Wu and Wv follow by one more
    // cross product.
    GkVector3d const Nu = Suu * Sv + Su * Suv;
    GkVector3d const Nv = Suv * Sv + Su * Svv;
    GkVector3d const Wu = Nu * m_rAxis, Wv = Nv * m_rAxis;
    if (jacobian && jacobian->GetNumRows() >= 4 && jacobian->GetNumColumns() >= 4) {
        // Rows follow the order of f and columns that of x, so a change to either order must be
        // made in both places.
        GkVector3d const cu = Su + b * Wu, cv = Sv + b * Wv, ca = -m_rDirection;
        for (unsigned long r = 0; r < 3; ++r) {
            jacobian->SetAt(r, 0, cu[r]);
            jacobian->SetAt(r, 1, cv[r]);
            jacobian->SetAt(r, 2, ca[r]);
            jacobian->SetAt(r, 3, W[r]);
        }
        jacobian->SetAt(3, 0, 2.0 * b * b * Wu.Dot(W));
        jacobian->SetAt(3, 1, 2.0 * b * b * Wv.Dot(W));
        jacobian->SetAt(3, 2, -2.0 * a);
        jacobian->SetAt(3, 3, 2.0 * b * W.Dot(W));
    }
    f[0] = F.x;
    f[1] = F.y;
    f[2] = F.z;
    f[3] = f3;
    return 1000;
}
