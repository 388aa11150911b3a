// The variable-radius fillet between two surfaces along a guide curve. The
// section at t is the plane through the guide's point normal to the spine
// direction, which the two surface normals give.

#include "GkFilletAdvancedSolver.h"

#include "GkMatrix.h"
#include "GkOffsetSurface.h"
#include "GkSurface.h"
#include "gkos_math.h"

#include <cstring>

namespace {

// Supplies the residuals and first derivatives of a fillet section that touches two surfaces, with
// a radius that varies along a guide. The unknowns are a (u, v) pair on each surface and the guide
// parameter t, tied by four equations. LoadJacobian evaluates the radius law and the surfaces at
// the current x, fills its four rows and leaves the signed radii as the offset distances.
#define GK_FILLET_SOURCE "GkFilletAdvancedSolver"
#include "GkFilletSolverInternal.h"

void my_set(GkMatrix* jacobian, unsigned long row, unsigned long column, double value)
{
    // A null matrix asks for the residuals alone.
    if (jacobian)
        jacobian->SetAt(row, column, value);
}

double my_component(const GkVector3d& v, int k)
{
    return k == 0 ? v.x : (k == 1 ? v.y : v.z);
}

} // namespace

GkVariableRadiusSurfaceSurfaceFS::GkVariableRadiusSurfaceSurfaceFS(const GkContext& context, double approximationTol,
                                                                   double angleTol, double tangencyTol,
                                                                   GkSurface* surface0, GkSurface* surface1,
                                                                   double side0, double side1, GkCurve* guide,
                                                                   GkFilletLaw& law, int lawReversed)
    : GkVariableRadiusFS(context, approximationTol, angleTol, tangencyTol, surface0, surface1, side0, side1, guide,
                         law, lawReversed)
{
}

GkVariableRadiusSurfaceSurfaceFS::~GkVariableRadiusSurfaceSurfaceFS() {}

void GkVariableRadiusSurfaceSurfaceFS::GetName(char* name)
{
    // The caller's buffer must hold 33 characters, the terminator included.
    std::strcpy(name, "GkVariableRadiusSurfaceSurfaceFS");
}

long GkVariableRadiusSurfaceSurfaceFS::GetSolverType()
{
    return 6;
}

// The first three residuals make P0 + r N0 and P1 + r N1 one point; the fourth puts P0 in the
// section plane through C(t). On success row has advanced by four and nextColumn stands just past
// the column of t.
long GkVariableRadiusSurfaceSurfaceFS::LoadJacobian(unsigned long& row, unsigned long& nextColumn,
                                                    unsigned long solverIndex, GkSurface*& surfaceA,
                                                    unsigned long& columnA, GkSurface*& surfaceB,
                                                    unsigned long& columnB, const GkTA<double>& x,
                                                    GkTA<double>& residuals, GkMatrix* jacobian, int& converged)
{
    converged = 0;
    if (!m_pSurfaces[0] || !m_pSurfaces[1])
        MY_FAIL(1001);
    unsigned long c0 = 0, c1 = 0;
    AssignColumns(nextColumn, solverIndex, surfaceA, columnA, surfaceB, columnB, c0, c1);
    unsigned long const ct = nextColumn++;
    // Each surface uses its column and the next one, and row + 3 is the last residual written:
    // with four residuals only row 0 passes.
    if (c0 + 1 >= x.GetSize() || c1 + 1 >= x.GetSize() || ct >= x.GetSize() || row + 3 >= residuals.GetSize())
        MY_FAIL(1001);
    double const t = x[ct];
    double law[3];
    MY_CHECK(EvaluateLaw(t, law));
    double const r = law[0];
    double const rp = law[1];
    // A return before the end leaves both offset distances at zero.
    SetOffsetDistance(0, 0.0);
    SetOffsetDistance(1, 0.0);
    unsigned long const c[2] = {c0, c1};
    GkVector3d P[2], Su[2], Sv[2], Suv[2], Suu[2], Svv[2];
    for (int i = 0; i < 2; ++i)
        MY_CHECK(m_pSurfaces[i]->Evaluate2ndDerivatives(GkVector2d(x[c[i]], x[c[i] + 1]), 0, 0, P[i], Su[i], Sv[i],
                                                         Suv[i], Suu[i], Svv[i]));
    for (int i = 0; i < 2; ++i)
        if (Su[i].LengthSquared() < 1e-24 || Sv[i].LengthSquared() < 1e-24)
            return 1001;
    GkVector3d m[2], mu[2], mv[2], N[2], Nu[2], Nv[2];
    for (int i = 0; i < 2; ++i) {
        m[i] = Su[i] * Sv[i];
        if (m[i].LengthSquared() < 1e-24)
            MY_FAIL(1001);
        // The product rule on m = Su x Sv, where * between vectors is the cross product.
        mu[i] = Suu[i] * Sv[i] + Su[i] * Suv[i];
        mv[i] = Suv[i] * Sv[i] + Su[i] * Svv[i];
        N[i] = m_dOrientations[i] * m[i];
        MY_CHECK(N[i].Unitize());
        // The derivative of the unit normal needs the raw m, not N. The factor is not normalised
        // here as it is in N, so the two agree only for orientations of magnitude one.
        Nu[i] = m_dOrientations[i] * m[i].UnitizedDerivative(mu[i]);
        Nv[i] = m_dOrientations[i] * m[i].UnitizedDerivative(mv[i]);
    }
    // W stays unnormalised, which keeps its derivatives plain cross products.
    GkVector3d const W = m[0] * m[1];
    GkVector3d const Wu0 = mu[0] * m[1], Wv0 = mv[0] * m[1];
    GkVector3d const Wu1 = m[0] * mu[1], Wv1 = m[0] * mv[1];
    GkVector3d C[3];
    MY_CHECK(EvaluateBaseCurve(t, 2, C));
    unsigned long const q = row;
    GkVector3d const X = P[0] - P[1] + r * (N[0] - N[1]);
    GkVector3d const D = N[0] - N[1];
    for (int k = 0; k < 3; ++k) {
        residuals[q + k] = my_component(X, k);
        my_set(jacobian, q + k, c0, my_component(Su[0], k) + r * my_component(Nu[0], k));
        my_set(jacobian, q + k, c0 + 1, my_component(Sv[0], k) + r * my_component(Nv[0], k));
        my_set(jacobian, q + k, c1, -my_component(Su[1], k) - r * my_component(Nu[1], k));
        my_set(jacobian, q + k, c1 + 1, -my_component(Sv[1], k) - r * my_component(Nv[1], k));
        // Only r depends on t in these three rows, hence D times the law's derivative.
        my_set(jacobian, q + k, ct, my_component(D, k) * rp);
    }
    GkVector3d const Y = P[0] - C[0];
    residuals[q + 3] = W.Dot(Y);
    my_set(jacobian, q + 3, c0, Wu0.Dot(Y) + W.Dot(Su[0]));
    my_set(jacobian, q + 3, c0 + 1, Wv0.Dot(Y) + W.Dot(Sv[0]));
    // Y holds no point of the second surface, so these two columns have only the term from W.
    my_set(jacobian, q + 3, c1, Wu1.Dot(Y));
    my_set(jacobian, q + 3, c1 + 1, Wv1.Dot(Y));
    my_set(jacobian, q + 3, ct, -W.Dot(C[1]));
    row += 4;
    SetOffsetDistance(0, m_dOrientations[0] * r);
    SetOffsetDistance(1, m_dOrientations[1] * r);
    // The tolerance grows with the model: a largest dimension of 99 gives 100 times the conversion
    // tolerance.
    double const tol = (1.0 + P[0].GetMaxDimension()) * GetConversionTol();
    int all = 1;
    // The negated comparison also counts a NaN residual as not converged.
    for (unsigned long k = 0; k < 4; ++k)
        if (!(gkos_Fabs(residuals[q + k]) < tol))
            all = 0;
    converged = all;
    return 1000;
}
