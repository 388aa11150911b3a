// Constant-radius fillets with custom sections: two arcs meeting with a
// common tangent, and a circle tangent to face 0 that meets face 1 at an
// angle. Both keep the rolling-ball unknowns and replace its three equations
// and its start values.

#include "GkFilletCustomSolver.h"

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkCurve.h"
#include "GkSurfOfExtrusion.h"
#include "gkgu_tsect.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtentNd.h"
#include "GkMatrix.h"
#include "GkOffsetSurface.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "gkos_math.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace {

#define GK_FILLET_SOURCE "GkFilletCustomSolver"
#include "GkFilletSolverInternal.h"

// Takes an offset surface back to the surface it is offset from. Other surfaces, and null, come
// back unchanged, so the result may be null only if the argument was or the base is missing.
GkSurface* my_base_of(const GkSurface* surface)
{
    if (surface && surface->IsKindOf(15400))
        return static_cast<const GkOffsetSurface*>(surface)->GetBaseSurface();
    return const_cast<GkSurface*>(surface);
}

// Changes the surface object itself, so each later evaluation through the same pointer sees the
// new distance. On a surface that is not of the offset kind the call does nothing.
void my_set_offset(GkSurface* surface, double distance)
{
    if (surface && surface->IsKindOf(15400))
        static_cast<GkOffsetSurface*>(surface)->SetOffsetDistance(distance);
}

// A null jacobian means that the caller wants residuals only; the assembly code can then run the
// same lines for both uses.
void my_set(GkMatrix* jacobian, unsigned long row, unsigned long column, double value)
{
    if (jacobian)
        jacobian->SetAt(row, column, value);
}

// Selects which shift my_custom_initial_values applies after the common plane guess.
enum { MY_TWO_ARCS = 0, MY_SECANT = 1 };

// The rolling-ball guess on a plane across the fillet, then a shift of the
// start pairs towards the section's own shape.
long my_custom_initial_values(GkConstantRadiusAssistedFS& solver, int kind, double alpha, unsigned long index,
                              const GkSurface& surface, unsigned long column, GkSurface*& otherSurface,
                              unsigned long& otherColumn, GkExtentNd& box, GkTA<int>& flags, GkTA<double>& x0)
{
    // A partner surface that is already set has its start values too, so nothing is added and the
    // call counts as a success.
    if (otherSurface)
        return 1000;
    // Any nonzero index means side 1. G is the surface whose parameters already stand at column, O
    // the opposite side whose pair is still to be found.
    index = index ? 1 : 0;
    GkSurface* const G = const_cast<GkSurface*>(&surface);
    GkSurface* const O = solver.GetSurface(1 - index);
    // The pair of G takes two consecutive entries, so both column and column + 1 must lie inside
    // x0.
    if (!O || column + 1 >= x0.GetSize())
        MY_FAIL(1006);
    otherSurface = O;
    GkVector2d uvG(x0[column], x0[column + 1]);
    GkVector3d P;
    MY_CHECK(G->EvaluatePoint(uvG, P));
    GkSurface* const baseG = my_base_of(G);
    GkSurface* const baseO = my_base_of(O);
    double const r0 = solver.GetFilletRadius(0);
    double const r1 = solver.GetFilletRadius(1);

    GkVector2d uvO;
    int edgeUsed = 0;
    double t = 0.0;
    GkCurve* E = nullptr;
    GkEdgeuse* const edgeuse = solver.GetEdgeuse(1 - index);
    GkBSplineCurve* const trim = edgeuse ? edgeuse->GetUVTrimCurve() : nullptr;
    // With an edge on the other side, the start point on O comes from the edge: the parameter t
    // found on the 3D curve is used again on the trim curve, which gives the uv on O. This relies
    // on both curves sharing their parameter.
    if (edgeuse && trim && edgeuse->GetEdge() && edgeuse->GetEdge()->GetCurve()) {
        GkEdge* const edge = edgeuse->GetEdge();
        E = edge->GetCurve();
        GkExtent1d const interval = edge->GetInterval();
        GkSolutionArray solutions;
        MY_CHECK(E->GlobalPointSolve(interval, 3, P, solver.GetApproximationTol(), nullptr, nullptr, 0, solutions));
        // No solution and several solutions both fail, because there would be no single start
        // point to go on with.
        if (solutions.GetSize() != 1)
            MY_FAIL(1001);
        t = solutions[0].m_sStart.m_dParameters[0];
        // On a closed edge the two ends of the interval are the same point, so t may sit at the
        // wrong end. The point is dropped again with G's inward vector as an additional input, and
        // t changes only when that drop succeeds.
        if (E->IsClosed(interval, 0.0)) {
            GkVector3d Q, inward;
            MY_CHECK(E->EvaluatePoint(t, Q));
            MY_CHECK(G->ComputeInwardVector(uvG, inward));
            int dropped = 0;
            double tDrop = t, distance = 0.0;
            MY_CHECK(E->DropPoint(interval, Q, &inward, solver.GetApproximationTol(), nullptr, dropped, tDrop,
                                  distance));
            if (dropped)
                t = tDrop;
        }
        GkVector3d w;
        MY_CHECK(trim->EvaluatePoint(t, w));
        uvO = GkVector2d(w.x, w.y);
        int found = 0;
        GkSolution solution;
        // Tries to improve the trim point by a local solve from it. The result is taken only if
        // its value is below the sum of the radii, 5 for radii 2 and 3; otherwise the trim point
        // stays.
        MY_CHECK(O->LocalPointSolve(O->GetNaturalUVDomain(), 3, P, uvO, found, solution));
        if (found && solution.m_sStart.m_dValue < gkos_Fabs(r0) + gkos_Fabs(r1))
            uvO = GkVector2d(solution.m_sStart.m_dParameters[0], solution.m_sStart.m_dParameters[1]);
        edgeUsed = 1;
    } else {
        GkSolutionArray solutions;
        // Without a usable edge, P is solved against the whole natural domain of the base surface,
        // and again exactly one solution is accepted.
        MY_CHECK(baseO->GlobalPointSolve(baseO->GetNaturalUVDomain(), 3, P, 1e-24, nullptr, 0, solutions));
        if (solutions.GetSize() != 1)
            MY_FAIL(1001);
        uvO = GkVector2d(solutions[0].m_sStart.m_dParameters[0], solutions[0].m_sStart.m_dParameters[1]);
    }
    // The normals are taken on the base surfaces with the uv of the possibly offset ones, so both
    // must share their parameters. They are made unit length because the shifts below scale them
    // by radii.
    GkVector3d nG, nO;
    MY_CHECK(baseG->EvaluateNormal(uvG, 0, 0, nG));
    MY_CHECK(nG.Unitize());
    MY_CHECK(baseO->EvaluateNormal(uvO, 0, 0, nO));
    MY_CHECK(nO.Unitize());
    // The guess works in a plane across the fillet. Its normal is the cross product of the two
    // face normals, which points along the fillet; parallel normals give no such direction.
    GkVector3d planePoint = P;
    GkVector3d planeNormal = nG * nO;
    // An edge gives a better plane: through its point at t, with the edge's derivative there as
    // normal. This also works where the two normals are parallel.
    if (edgeUsed) {
        GkVector3d d[2];
        MY_CHECK(E->Evaluate(t, 1, 0, d));
        planePoint = d[0];
        planeNormal = d[1];
    }
    // G keeps the limits the caller put in box, while O gets its natural domain widened on every
    // side by the extension factor. A factor of 0.1 turns a range of 0 to 10 into -1 to 11.
    GkExtent2d domainG(GkVector2d(box[column].GetMin(), box[column + 1].GetMin()),
                       GkVector2d(box[column].GetMax(), box[column + 1].GetMax()));
    GkExtent2d domainO = O->GetNaturalUVDomain();
    GkVector2d const size = domainO.GetSize();
    double const f = solver.GetSurfaceExtensionFactor();
    domainO = GkExtent2d(domainO.GetMin() - GkVector2d(f * size.x, f * size.y),
                         domainO.GetMax() + GkVector2d(f * size.x, f * size.y));
    int found = 0;
    GkTsectPnt record;
    // From here the arguments go by solver side, 0 then 1, and no longer by G and O. The record is
    // indexed the same way, hence the index and 1 - index when it is read back.
    GkExtent2d const& d0 = index == 0 ? domainG : domainO;
    GkExtent2d const& d1 = index == 0 ? domainO : domainG;
    GkVector2d const& p0 = index == 0 ? uvG : uvO;
    GkVector2d const& p1 = index == 0 ? uvO : uvG;
    MY_CHECK(solver.GuessPointOnPlaneSolve(planePoint, planeNormal, d0, d1, p0, p1, found, record));
    if (!found)
        MY_FAIL(1001);
    uvG = record.m_vUV[index][0];
    uvO = record.m_vUV[1 - index][0];

    // Shift with the normals taken before the guess.
    GkVector3d const n[2] = {index == 0 ? nG : nO, index == 0 ? nO : nG};
    // Pointers, so that the shifts below change uvG and uvO in place whichever side each of them
    // is on.
    GkVector2d* const pair[2] = {index == 0 ? &uvG : &uvO, index == 0 ? &uvO : &uvG};
    GkSurface* const bases[2] = {index == 0 ? baseG : baseO, index == 0 ? baseO : baseG};
    double const s0 = solver.GetOrientation(0);
    double const s1 = solver.GetOrientation(1);
    if (kind == MY_TWO_ARCS) {
        // Both shifts grow with the difference of the radii, so equal radii leave the rolling-ball
        // guess as it is. For radii 5 and 3 and an angle of 90 degrees, side 0 moves by 2.4 along
        // the normal of side 1 and side 1 practically stays.
        double const delta = r0 - r1;
        GkVector3d const v0 = (s1 * 1.2 * delta * std::sin(alpha)) * n[1];
        GkVector3d const v1 = (-s0 * delta * std::cos(alpha)) * n[0];
        GkVector2d i0, i1;
        // DropVectors turns a 3D vector into a step in u and v at the given point, which is why
        // the result can be added to the pair.
        MY_CHECK(bases[0]->DropVectors(*pair[0], 0, 0, 1, &v0, &i0));
        MY_CHECK(bases[1]->DropVectors(*pair[1], 0, 0, 1, &v1, &i1));
        *pair[0] = *pair[0] + i0;
        *pair[1] = *pair[1] + i1;
    } else {
        // Only the pair on side 1 moves, since the section stays tangent to face 0. The length is
        // radius times the sine of the angle, and the step is then doubled. At angle 0 there is no
        // shift.
        double const k = index == 0 ? -s1 * r1 : -s0 * r0;
        GkVector3d const v1 = (k * std::sin(alpha)) * n[0];
        GkVector2d i1;
        MY_CHECK(bases[1]->DropVectors(*pair[1], 0, 0, 1, &v1, &i1));
        *pair[1] = *pair[1] + 2.0 * i1;
    }
    // The new pair goes to the end of x0, and box, flags and x0 must grow in step. With two values
    // present, L is 2 and the partner gets columns 2 and 3. L has to be read before the first Add.
    unsigned long const L = x0.GetSize();
    box[L] = GkExtent1d(domainO.GetMin().x, domainO.GetMax().x);
    box[L + 1] = GkExtent1d(domainO.GetMin().y, domainO.GetMax().y);
    flags.Add(0);
    flags.Add(0);
    otherColumn = L;
    // The guess also moved the point on G, so the caller's own start pair is overwritten, not just
    // completed.
    x0[column] = uvG.x;
    x0[column + 1] = uvG.y;
    x0.Add(uvO.x);
    x0.Add(uvO.y);
    return 1000;
}

} // namespace

// ---- two arcs ---------------------------------------------------------------------------------

GkEiffelTowerFS::GkEiffelTowerFS(const GkContext& context, double approximationTol, double angleTol,
                                 double tangencyTol, double radius0, double radius1, double angle,
                                 GkEdgeuse* edgeuse)
    : GkConstantRadiusAssistedFS(context, approximationTol, angleTol, tangencyTol, radius0, radius1, edgeuse),
      m_dAngle(angle)
{
}

GkEiffelTowerFS::~GkEiffelTowerFS() {}

void GkEiffelTowerFS::GetName(char* name)
{
    std::strcpy(name, "GkEffleTowerFS");
}

long GkEiffelTowerFS::LoadInitialValues(unsigned long& count, unsigned long solverIndex, const GkSurface& surface,
                                        unsigned long column, GkSurface*& otherSurface, unsigned long& otherColumn,
                                        GkExtentNd& domains, GkTA<int>& flags, GkTA<double>& values)
{
    MY_CHECK(my_custom_initial_values(*this, MY_TWO_ARCS, m_dAngle, solverIndex, surface, column, otherSurface,
                                      otherColumn, domains, flags, values));
    // This is the total number of values held, not the number added by this call.
    count = values.GetSize();
    return 1000;
}

// Writes three equations in the four unknowns u0, v0, u1, v1, which leaves the freedom to move
// along the fillet. The centres O0 and O1 must be apart by the difference of the radii, their
// connection must lie in the plane of both normals, and it must make the angle m_dAngle with the
// normal of face 0.
long GkEiffelTowerFS::LoadJacobian(unsigned long& row, unsigned long& nextColumn, unsigned long solverIndex,
                                   GkSurface*& surfaceA, unsigned long& columnA, GkSurface*& surfaceB,
                                   unsigned long& columnB, const GkTA<double>& x, GkTA<double>& residuals,
                                   GkMatrix* jacobian, int& converged)
{
    converged = 0;
    if (!m_pSurfaces[0] || !m_pSurfaces[1])
        MY_FAIL(1001);
    double const s[2] = {m_dOrientations[0], m_dOrientations[1]};
    double const r[2] = {m_dRadius[0], m_dRadius[1]};
    // Both surfaces are set to their signed radius before the columns are assigned, whatever
    // distance an earlier evaluation left on them.
    my_set_offset(m_pSurfaces[0], s[0] * r[0]);
    my_set_offset(m_pSurfaces[1], s[1] * r[1]);
    unsigned long c0 = 0, c1 = 0;
    AssignColumns(nextColumn, solverIndex, surfaceA, columnA, surfaceB, columnB, c0, c1);
    // Each uv pair needs two entries of x, and the three equations need residuals up to row + 2.
    if (c0 + 1 >= x.GetSize() || c1 + 1 >= x.GetSize() || row + 2 >= residuals.GetSize())
        MY_FAIL(1001);
    GkVector2d const uv[2] = {GkVector2d(x[c0], x[c0 + 1]), GkVector2d(x[c1], x[c1 + 1])};
    GkVector3d B[2], Su[2], Sv[2], Suv[2], Suu[2], Svv[2];
    for (int i = 0; i < 2; ++i) {
        // With distance 0 the surface gives the face itself. Second derivatives are needed because
        // the normals appear in the equations and must be differentiated as well.
        my_set_offset(m_pSurfaces[i], 0.0);
        MY_CHECK(m_pSurfaces[i]->Evaluate2ndDerivatives(uv[i], 0, 0, B[i], Su[i], Sv[i], Suv[i], Suu[i], Svv[i]));
    }
    // A tangent shorter than 1e-12 leaves no usable normal. The status is returned directly, not
    // through MY_FAIL.
    for (int i = 0; i < 2; ++i)
        if (Su[i].LengthSquared() < 1e-24 || Sv[i].LengthSquared() < 1e-24)
            return 1001;
    GkVector3d m[2], mu[2], mv[2];
    for (int i = 0; i < 2; ++i) {
        // The unnormalised normal and its derivatives by the product rule, for u: Suu x Sv + Su x
        // Suv.
        m[i] = Su[i] * Sv[i];
        mu[i] = Su[i].DerivativeOfCrossProduct(Sv[i], Suu[i], Suv[i]);
        mv[i] = Su[i].DerivativeOfCrossProduct(Sv[i], Suv[i], Svv[i]);
    }
    // K points along the fillet. It stays unnormalised, as only its product with X being zero
    // matters; each of its derivatives varies one normal and keeps the other.
    GkVector3d const K = m[0] * m[1];
    GkVector3d const Ku0 = mu[0] * m[1], Kv0 = mv[0] * m[1];
    GkVector3d const Ku1 = m[0] * mu[1], Kv1 = m[0] * mv[1];
    GkVector3d N0 = m[0];
    MY_CHECK(N0.Unitize());
    N0 = s[0] * N0;
    // UnitizedDerivative is called on the raw normal m[0], not on N0, because the change of its
    // length enters the derivative of the unit vector.
    GkVector3d const N0u = s[0] * m[0].UnitizedDerivative(mu[0]);
    GkVector3d const N0v = s[0] * m[0].UnitizedDerivative(mv[0]);
    GkVector3d O[2], Ou[2], Ov[2];
    for (int i = 0; i < 2; ++i) {
        // Evaluated at the signed radius, the surfaces now give the arc centres. This also leaves
        // both surfaces at their offset distance for whoever uses them next.
        my_set_offset(m_pSurfaces[i], s[i] * r[i]);
        MY_CHECK(m_pSurfaces[i]->Evaluate1stDerivatives(uv[i], 0, 0, O[i], Ou[i], Ov[i]));
    }
    GkVector3d const X = O[0] - O[1];
    GkVector3d Xh = X;
    // The angle equation needs the direction from one centre to the other, so the centres must not
    // coincide.
    MY_CHECK(Xh.Unitize());
    GkVector3d const Xu0 = X.UnitizedDerivative(Ou[0]);
    GkVector3d const Xv0 = X.UnitizedDerivative(Ov[0]);
    // X is O[0] - O[1], so derivatives by the parameters of side 1 enter with a minus sign, here
    // and in the rows below.
    GkVector3d const Xu1 = X.UnitizedDerivative(-1.0 * Ou[1]);
    GkVector3d const Xv1 = X.UnitizedDerivative(-1.0 * Ov[1]);
    double const ca = std::cos(m_dAngle);
    unsigned long const q = row;
    // Two arcs with a common tangent, one inside the other, have centres as far apart as their
    // radii differ: for radii 5 and 3 the distance is 2, and the residual is X.X - 4.
    residuals[q] = X.Dot(X) - (r[0] - r[1]) * (r[0] - r[1]);
    my_set(jacobian, q, c0, 2.0 * X.Dot(Ou[0]));
    my_set(jacobian, q, c0 + 1, 2.0 * X.Dot(Ov[0]));
    my_set(jacobian, q, c1, -2.0 * X.Dot(Ou[1]));
    my_set(jacobian, q, c1 + 1, -2.0 * X.Dot(Ov[1]));
    // X has no part along the fillet, so the section is planar. Both K and X depend on all four
    // unknowns, hence two terms in each derivative.
    residuals[q + 1] = K.Dot(X);
    my_set(jacobian, q + 1, c0, Ku0.Dot(X) + K.Dot(Ou[0]));
    my_set(jacobian, q + 1, c0 + 1, Kv0.Dot(X) + K.Dot(Ov[0]));
    my_set(jacobian, q + 1, c1, Ku1.Dot(X) - K.Dot(Ou[1]));
    my_set(jacobian, q + 1, c1 + 1, Kv1.Dot(X) - K.Dot(Ov[1]));
    // The cosine between the oriented normal of face 0 and the line of centres fixes where the
    // first arc gives way to the second.
    residuals[q + 2] = N0.Dot(Xh) - ca;
    my_set(jacobian, q + 2, c0, N0u.Dot(Xh) + N0.Dot(Xu0));
    my_set(jacobian, q + 2, c0 + 1, N0v.Dot(Xh) + N0.Dot(Xv0));
    my_set(jacobian, q + 2, c1, N0.Dot(Xu1));
    my_set(jacobian, q + 2, c1 + 1, N0.Dot(Xv1));
    // The next block of equations starts after these three rows.
    row += 3;
    // The tolerance grows with the size of the coordinates: a maximum dimension of 99 gives 100
    // times the conversion tolerance. Missing it only leaves converged at 0; the status is still
    // 1000.
    double const tol = (1.0 + O[0].GetMaxDimension()) * GetConversionTol();
    converged = (gkos_Fabs(residuals[q]) < tol && gkos_Fabs(residuals[q + 1]) < tol &&
                 gkos_Fabs(residuals[q + 2]) < tol)
                    ? 1
                    : 0;
    return 1000;
}

// ---- secant ------------------------------------------------------------------------------------

GkSecantConstantRadiusFS::GkSecantConstantRadiusFS(const GkContext& context, double approximationTol,
                                                   double angleTol, double tangencyTol, double radius, double angle,
                                                   GkEdgeuse* edgeuse)
    : GkConstantRadiusAssistedFS(context, approximationTol, angleTol, tangencyTol, radius, radius, edgeuse),
      m_dAngle(angle)
{
}

GkSecantConstantRadiusFS::~GkSecantConstantRadiusFS() {}

void GkSecantConstantRadiusFS::GetName(char* name)
{
    std::strcpy(name, "GkSecantConstantRadiusFS");
}

long GkSecantConstantRadiusFS::LoadInitialValues(unsigned long& count, unsigned long solverIndex,
                                                 const GkSurface& surface, unsigned long column,
                                                 GkSurface*& otherSurface, unsigned long& otherColumn,
                                                 GkExtentNd& domains, GkTA<int>& flags, GkTA<double>& values)
{
    MY_CHECK(my_custom_initial_values(*this, MY_SECANT, m_dAngle, solverIndex, surface, column, otherSurface,
                                      otherColumn, domains, flags, values));
    count = values.GetSize();
    return 1000;
}

// Uses the centre O0, which is face 0 offset by the radius, and the point P1 on face 1 itself. The
// circle is therefore tangent to face 0 by construction, and the three equations make it pass
// through P1 at the wanted angle.
long GkSecantConstantRadiusFS::LoadJacobian(unsigned long& row, unsigned long& nextColumn, unsigned long solverIndex,
                                            GkSurface*& surfaceA, unsigned long& columnA, GkSurface*& surfaceB,
                                            unsigned long& columnB, const GkTA<double>& x, GkTA<double>& residuals,
                                            GkMatrix* jacobian, int& converged)
{
    converged = 0;
    if (!m_pSurfaces[0] || !m_pSurfaces[1])
        MY_FAIL(1001);
    double const s[2] = {m_dOrientations[0], m_dOrientations[1]};
    double const r[2] = {m_dRadius[0], m_dRadius[1]};
    my_set_offset(m_pSurfaces[0], s[0] * r[0]);
    my_set_offset(m_pSurfaces[1], s[1] * r[1]);
    unsigned long c0 = 0, c1 = 0;
    AssignColumns(nextColumn, solverIndex, surfaceA, columnA, surfaceB, columnB, c0, c1);
    if (c0 + 1 >= x.GetSize() || c1 + 1 >= x.GetSize() || row + 2 >= residuals.GetSize())
        MY_FAIL(1001);
    GkVector2d const uv0(x[c0], x[c0 + 1]);
    GkVector2d const uv1(x[c1], x[c1 + 1]);
    GkVector3d P, S0u, S0v;
    // Face 0 is evaluated twice, first at distance 0 for its normal and then at the signed radius
    // for the circle centre.
    my_set_offset(m_pSurfaces[0], 0.0);
    MY_CHECK(m_pSurfaces[0]->Evaluate1stDerivatives(uv0, 0, 0, P, S0u, S0v));
    GkVector3d N0 = S0u * S0v;
    if (N0.LengthSquared() < 1e-24)
        MY_FAIL(1001);
    MY_CHECK(N0.Unitize());
    N0 = s[0] * N0;
    my_set_offset(m_pSurfaces[0], s[0] * r[0]);
    GkVector3d O0, O0u, O0v;
    MY_CHECK(m_pSurfaces[0]->Evaluate1stDerivatives(uv0, 0, 0, O0, O0u, O0v));
    my_set_offset(m_pSurfaces[1], 0.0);
    GkVector3d P1, S1u, S1v;
    // The status is held back until the offset of surface 1 is restored, so a failed evaluation
    // does not leave the surface at distance 0.
    long const status = m_pSurfaces[1]->Evaluate1stDerivatives(uv1, 0, 0, P1, S1u, S1v);
    my_set_offset(m_pSurfaces[1], s[1] * r[1]);
    MY_CHECK(status);
    GkVector3d N1 = S1u * S1v;
    if (N1.LengthSquared() < 1e-24)
        MY_FAIL(1001);
    MY_CHECK(N1.Unitize());
    N1 = s[1] * N1;
    if (O0u.LengthSquared() < 1e-24 || O0v.LengthSquared() < 1e-24 || S1u.LengthSquared() < 1e-24 ||
        S1v.LengthSquared() < 1e-24)
        return 1001;
    // V runs from the contact point on face 1 to the circle centre, and Bn, the cross product of
    // the normals, points along the fillet.
    GkVector3d const V = O0 - P1;
    GkVector3d const Bn = N0 * N1;
    unsigned long const q = row;
    // The centre is one radius away from P1. The constructor passes the same radius for both
    // sides, so the product is its square.
    residuals[q] = V.Dot(V) - r[0] * r[1];
    my_set(jacobian, q, c0, 2.0 * V.Dot(O0u));
    my_set(jacobian, q, c0 + 1, 2.0 * V.Dot(O0v));
    my_set(jacobian, q, c1, -2.0 * V.Dot(S1u));
    my_set(jacobian, q, c1 + 1, -2.0 * V.Dot(S1v));
    // The height of the centre above the tangent plane of face 1 is the radius times the cosine:
    // radius 2 and 60 degrees give 1. At angle 0 the centre lies straight above P1, as for a
    // rolling ball.
    residuals[q + 1] = V.Dot(N1) - r[1] * std::cos(m_dAngle);
    my_set(jacobian, q + 1, c0, O0u.Dot(N1));
    my_set(jacobian, q + 1, c0 + 1, O0v.Dot(N1));
    my_set(jacobian, q + 1, c1, -S1u.Dot(N1));
    my_set(jacobian, q + 1, c1 + 1, -S1v.Dot(N1));
    // Keeps the centre and P1 in one plane across the fillet.
    residuals[q + 2] = V.Dot(Bn);
    my_set(jacobian, q + 2, c0, O0u.Dot(Bn));
    my_set(jacobian, q + 2, c0 + 1, O0v.Dot(Bn));
    my_set(jacobian, q + 2, c1, -S1u.Dot(Bn));
    my_set(jacobian, q + 2, c1 + 1, -S1v.Dot(Bn));
    row += 3;
    double const tol = (1.0 + O0.GetMaxDimension()) * GetConversionTol();
    converged = (gkos_Fabs(residuals[q]) < tol && gkos_Fabs(residuals[q + 1]) < tol &&
                 gkos_Fabs(residuals[q + 2]) < tol)
                    ? 1
                    : 0;
    return 1000;
}

// ---- the two-arc generator ----------------------------------------------------------------------

GkEiffelTowerCrossSectionFSG::GkEiffelTowerCrossSectionFSG() : GkFilletSurfaceGenerator() {}

GkEiffelTowerCrossSectionFSG::~GkEiffelTowerCrossSectionFSG() {}

// One two-arc section: the arc about C0 from T0, then the arc about the
// second centre to T1. Centres that coincide (r0 = r1) give the rolling
// ball's single arc from T0 to T1.
static long my_two_arc_section(const GkContext& context, double tol, const GkVector3d& C0, GkVector3d C1,
                               const GkVector3d& T0, const GkVector3d& T1, GkBSplineCurve*& section)
{
    section = nullptr;
    // Without this exit T1 - T0 would vanish, and M below would have no direction.
    if ((T0 - T1).Length() < tol)
        return GkBSplineCurve::CreatePointCurve(context, C0, 3, section);
    // The first radius is measured from the rail point, not taken from the solver, so the arc
    // starts exactly at T0. M is the normal of the section plane, oriented so that angles count
    // from T0 towards T1.
    GkVector3d L = T0 - C0;
    double const rho0 = L.Length();
    GkVector3d M = L * (T1 - T0);
    MY_CHECK(M.Unitize());
    if ((C1 - C0).Length() < tol) {
        MY_CHECK(GkBSplineCurve::CreateArcFromPoints(context, 3, C0, T0, T1, (GkNurbCircleParam)0, section));
        return section ? 1000 : 1006;
    }
    // Removes the part of C1 that leaves the section plane, since its connection to C0 must lie in
    // that plane for the angle.
    C1 = C1 - ((C1 - C0).Dot(M)) * M;
    double theta0 = 0.0;
    // The first arc ends on the ray from C0 through C1. With C0 at (0,0), T0 at (4,0), C1 at (0,2)
    // and M along z, theta0 is 90 degrees and the arc ends at J = (0,4). The angle is in radians
    // and is converted to degrees for the segment.
    MY_CHECK(M.CCWAngleBetween(L, C1 - C0, theta0));
    GkVector3d x = L;
    MY_CHECK(x.Unitize());
    GkVector3d y = M * x;
    GkAxis2Placement placement;
    MY_CHECK(placement.SetCanonical(C0, x, y));
    GkBSplineCurve* first = nullptr;
    MY_CHECK(GkBSplineCurve::CreateCircleSegment(context, 3, placement, rho0, 0.0, theta0 * 180.0 / 3.141592653589793,
                                                 (GkNurbCircleParam)0, first));
    if (!first)
        MY_FAIL(1006);
    // Owns the first arc until release, so every failure below frees it.
    std::unique_ptr<GkBSplineCurve> firstGuard(first);
    GkVector3d J;
    MY_CHECK(first->EvaluatePoint(first->GetNaturalInterval().GetMax(), J));
    // C1 gave only the direction; the second centre is built anew so that the section ends exactly
    // at T1. It lies on the line from J to C0, for the common tangent, and on the perpendicular
    // bisector of J and T1, for equal distance. Continuing the example with T1 at (-2,2), H is
    // (-1,3), C2 is (0,2) and rho1 is 2.
    GkVector3d const H = 0.5 * (T1 + J);
    GkVector3d w = M * (T1 - J);
    MY_CHECK(w.Unitize());
    unsigned long count = 0;
    GkVector3d hits[2];
    MY_CHECK(gkgu_SegmentSegmentIntersect(J, C0, H, H + rho0 * w, 1e-8, count, hits));
    if (count != 1)
        MY_FAIL(1001);
    GkVector3d const C2 = hits[0];
    double const rho1 = (J - C2).Length();
    double theta1 = 0.0;
    MY_CHECK(M.CCWAngleBetween(J - C2, T1 - C2, theta1));
    // If J already reaches T1 the second arc would have no extent, and the first arc alone is the
    // section.
    if (theta1 > 1e-6) {
        GkVector3d x2 = J - C2;
        MY_CHECK(x2.Unitize());
        GkVector3d y2 = M * x2;
        MY_CHECK(y2.Unitize());
        GkAxis2Placement second;
        MY_CHECK(second.SetCanonical(C2, x2, y2));
        GkBSplineCurve* arc = nullptr;
        MY_CHECK(GkBSplineCurve::CreateCircleSegment(context, 3, second, rho1, 0.0,
                                                     theta1 * 180.0 / 3.141592653589793, (GkNurbCircleParam)0, arc));
        if (!arc)
            MY_FAIL(1006);
        std::unique_ptr<GkBSplineCurve> arcGuard(arc);
        MY_CHECK(first->JoinWith(1, *arc, 0, 1));
    }
    section = firstGuard.release();
    return 1000;
}

// Builds one section per point record and then picks the simplest surface the rails allow: ruled,
// of revolution, or skinned. The skinned case inserts knots into the rails passed in. The surface
// stays null on failure.
long GkEiffelTowerCrossSectionFSG::CreateSurface(GkFilletSolver& solver, GkBSplineCurve*, GkBSplineCurve* rail0,
                                                 GkBSplineCurve* rail1, const GkTA<GkTsectPnt*>& points, GkSurface*,
                                                 GkBSplineCurve*, GkSurface*, GkBSplineCurve*,
                                                 GkBSplineSurface*& surface)
{
    surface = nullptr;
    if (!rail0 || !rail1)
        MY_FAIL(1006);
    const GkContext& context = solver.GetCreationContext();
    double const tol = solver.GetApproximationTol();
    GkTA<double> knots0(0, nullptr, 0), knots1(0, nullptr, 0);
    MY_CHECK(rail0->GetKnots(knots0, nullptr));
    MY_CHECK(rail1->GetKnots(knots1, nullptr));
    // There must be one point record per knot on each rail, and at least two, because the surface
    // needs a first and a last section.
    if (knots0.GetSize() != points.GetSize() || knots1.GetSize() != points.GetSize() || points.GetSize() < 2)
        MY_FAIL(1001);
    GkTA<GkBSplineCurve*> sections(0, nullptr, 0);
    // Deletes the sections on every way out, so the surface cases below must not delete them.
    GkObjsDelete<GkBSplineCurve*> sectionsGuard(&sections);
    GkTA<double> parameters(0, nullptr, 0);
    for (unsigned long i = 0; i < points.GetSize(); ++i) {
        const GkTsectPnt& R = *points[i];
        GkVector3d T0, T1;
        MY_CHECK(rail0->EvaluatePoint(knots0[i], T0));
        // Rail 1 is evaluated at the knots of rail 0, so both rails must run with the same
        // parameter; its own knots serve only for the count.
        MY_CHECK(rail1->EvaluatePoint(knots0[i], T1));
        GkBSplineCurve* section = nullptr;
        MY_CHECK(my_two_arc_section(context, tol, R.m_vDerivs[0][0][0], R.m_vDerivs[1][0][0], T0, T1, section));
        if (!section)
            MY_FAIL(1006);
        sections.Add(section);
        parameters.Add(knots0[i]);
    }
    GkExtent1d const I = rail0->GetNaturalInterval();
    GkExtent2d const domain(GkVector2d(I.GetMin(), 0.0), GkVector2d(I.GetMax(), 1.0));
    GkVector3d p0, d0, p1, d1;
    GkAxis2Placement arc0, arc1;
    double radius = 0.0, start0 = 0.0, end0 = 0.0, start1 = 0.0, end1 = 0.0;
    double angle = 0.0;
    GkBSplineSurface* made = nullptr;
    // Straight rails qualify only if their directions agree within 1e-6 radians; opposite
    // directions differ by pi and do not. The first and last sections then suffice. For two arcs,
    // the first section is turned about the axis of rail 0's arc.
    if (rail0->IsLine(11, 1e-8, p0, d0) && rail1->IsLine(11, 1e-8, p1, d1) && d0.AngleBetween(d1, angle) == 1000 &&
        angle < 1e-6) {
        MY_CHECK(GkBSplineSurface::CreateRuledSurface(context, *sections[0], *sections[sections.GetSize() - 1], 0,
                                                      made));
    } else if (rail0->IsArc(11, 1e-8, arc0, radius, start0, end0) && rail1->IsArc(11, 1e-8, arc1, radius, start1, end1)) {
        // The section turns through the rail's own arc: end less start.
        MY_CHECK(GkBSplineSurface::CreateSurfOfRevolution(context, sections[0], arc0.GetOrigin(), arc0.GetZAxis(),
                                                          (end0 - start0) * 180.0 / 3.141592653589793, made, 0));
    } else {
        // For general rails the end sections are extruded along the derivative of rail 0, and
        // these two surfaces give the skinning its end tangents.
        GkBSplineSurface* tangents[2] = {nullptr, nullptr};
        double const ends[2] = {I.GetMin(), I.GetMax()};
        GkBSplineCurve* const endSections[2] = {sections[0], sections[sections.GetSize() - 1]};
        // Failures are carried in status instead of returning at once, so that the tangent
        // surfaces are always deleted below.
        long status = 1000;
        for (int e = 0; e < 2 && status == 1000; ++e) {
            GkVector3d d[2];
            status = rail0->Evaluate(ends[e], 1, e, d);
            GkCurve* copy = nullptr;
            if (status == 1000)
                status = endSections[e]->Copy(context, copy);
            GkSurfOfExtrusion* extrusion = nullptr;
            if (status == 1000)
                status = GkSurfOfExtrusion::CreateCanonical(context, static_cast<GkBSplineCurve*>(copy), d[1], extrusion);
            // The copy is deleted here only when no extrusion was made from it; deleting null is
            // harmless.
            if (!extrusion)
                delete copy;
            if (status == 1000 && extrusion) {
                GkExtent1d const S = endSections[e]->GetNaturalInterval();
                status = extrusion->AdjustSTEPUVDomain(GkExtent2d(GkVector2d(S.GetMin(), 0.0), GkVector2d(S.GetMax(), 1.0)));
            }
            tangents[e] = extrusion;
        }
        if (status == 1000 && knots0.GetSize() >= 2) {
            unsigned long const n = knots0.GetSize();
            // Both rails get the same additional knot in the middle of their first and last spans:
            // knots 0, 1, 3, 4 give 0.5 and 3.5. The sections and their parameters stay at the old
            // knots.
            double const first = 0.5 * (knots0[0] + knots0[1]);
            double const last = 0.5 * (knots0[n - 2] + knots0[n - 1]);
            status = rail0->InsertOneKnot(first, 1);
            if (status == 1000)
                status = rail1->InsertOneKnot(first, 1);
            if (status == 1000)
                status = rail0->InsertOneKnot(last, 1);
            if (status == 1000)
                status = rail1->InsertOneKnot(last, 1);
        }
        if (status == 1000)
            status = GkBSplineSurface::CreateSkinnedSurface(context, sections, 0, 0, tol, rail0, rail1, 0, &parameters,
                                                            tangents, made, 3);
        delete tangents[0];
        delete tangents[1];
        MY_CHECK(status);
        if (!made)
            MY_FAIL(1006);
        // The skinned surface already follows the rails' parameters and returns here, without the
        // reparameterization that the other two cases go through.
        surface = made;
        return 1000;
    }
    if (!made)
        MY_FAIL(1006);
    // Brings the ruled or revolved surface to the rail's interval in the first direction and 0 to
    // 1 in the second. If that fails, made is still owned here and must be deleted.
    long const status = made->Reparameterize(domain);
    if (status != 1000) {
        delete made;
        MY_FAIL(status);
    }
    surface = made;
    return 1000;
}
