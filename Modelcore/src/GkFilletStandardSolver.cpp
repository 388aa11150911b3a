// The standard fillet solvers: rolling ball of constant radius (and the
// assisted form with its own plane solve), constant chord, and radius by law
// along the edge. Each loads its equations into the Newton systems of the
// point solves; the columns of a face shared with another solver are shared.

#include "GkFilletStandardSolver.h"

#include "GkBSplineCurve.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtentNd.h"
#include "GkFilletFeetInternal.h"
#include "GkFilletLaw.h"
#include "GkMatrix.h"
#include "GkOffsetSurface.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "gkos_math.h"

#include <cstring>

namespace {

#define GK_FILLET_SOURCE "GkFilletStandardSolver"
#include "GkFilletSolverInternal.h"

// Strips one offset level; a surface that is not an offset comes back itself, and null stays null.
// The result is not const, so callers have to respect the constness of what they passed in.
GkSurface* my_base_of(const GkSurface* surface)
{
    if (surface && surface->IsKindOf(15400))
        return static_cast<const GkOffsetSurface*>(surface)->GetBaseSurface();
    return const_cast<GkSurface*>(surface);
}

// A null Jacobian means that only residuals are wanted, which lets the loaders below write their
// entries without asking.
void my_set_row(GkMatrix* jacobian, unsigned long row, unsigned long column, double value)
{
    if (jacobian)
        jacobian->SetAt(row, column, value);
}

// Any index other than 0 or 1 gives z, so callers keep k within 0 to 2.
double my_component(const GkVector3d& v, int k)
{
    return k == 0 ? v.x : (k == 1 ? v.y : v.z);
}

// Shared by the plane solve and the guess solve, so that both stop under the same accuracy,
// boundary and iteration limits.
void my_setup_solver(GkLocalSolveNd& solver)
{
    solver.SetDesiredAccuracy(1e-24);
    solver.SetBoundaryHandler(GK_BOUNDARY_HANDLER_HIT_COUNT, 8);
    solver.SetMaximumItterations(30);
}

} // namespace

// Start pair on the solver's other surface for a known pair on one of them:
// the known offset point dropped onto the other base surface, then moved onto
// the other offset surface. Appends the pair with the other surface's widened
// domain and reports the other surface and its column. Nothing is added when
// the other surface is already in the slot.
static long my_load_other_surface(GkFilletSolver& solver, unsigned long solverIndex, const GkSurface& surface,
                                  unsigned long column, GkSurface*& otherSurface, unsigned long& otherColumn,
                                  GkExtentNd& domains, GkTA<int>& flags, GkTA<double>& values)
{
    if (otherSurface)
        return 1000;
    GkSurface* const other = solver.GetSurface(solverIndex ? 0 : 1);
    // The known pair must already be in values at column and column + 1, because it is the only
    // source of the starting point.
    if (!other || column + 1 >= values.GetSize())
        MY_FAIL(1006);
    GkVector3d P;
    MY_CHECK(surface.EvaluatePoint(GkVector2d(values[column], values[column + 1]), P));
    // The search over the whole natural domain runs on the base surface and needs no starting
    // guess. Its parameters are a good start on the offset surface, which uses the same ones.
    GkSurface* const base = my_base_of(other);
    GkExtent2d const natural = base->GetNaturalUVDomain();
    GkSolutionArray solutions;
    MY_CHECK(base->GlobalPointSolve(natural, 3, P, solver.GetApproximationTol(), nullptr, 0, solutions));
    if (solutions.GetSize() < 1)
        MY_FAIL(1001);
    // Only the first solution is used, even when the point has several feet on the surface.
    GkVector2d uv(solutions[0].m_sStart.m_dParameters[0], solutions[0].m_sStart.m_dParameters[1]);
    GkExtent2d domain = natural;
    // The domain is widened only after the global search, so the search stays on the natural
    // surface while the later iteration may run past its edges.
    GkFilletSolver::SetupOffsetExtension(base, domain, solver.GetSurfaceExtensionFactor());
    int found = 0;
    GkSolution solution;
    // This refinement is optional: if the local solve fails or finds nothing, the base surface's
    // parameters remain the starting pair.
    if (other->LocalPointSolve(domain, 3, P, uv, found, solution) == 1000 && found)
        uv = GkVector2d(solution.m_sStart.m_dParameters[0], solution.m_sStart.m_dParameters[1]);
    // The domains are written by index, so the caller must have sized them for the new pair,
    // whereas flags and values grow. With one pair present, L is 2, the new pair takes columns 2
    // and 3, and otherColumn becomes 2.
    unsigned long const L = values.GetSize();
    domains[L] = GkExtent1d(domain.GetMin().x, domain.GetMax().x);
    domains[L + 1] = GkExtent1d(domain.GetMin().y, domain.GetMax().y);
    flags.Add(0);
    flags.Add(0);
    values.Add(uv.x);
    values.Add(uv.y);
    otherSurface = other;
    otherColumn = L;
    return 1000;
}

// ---- constant radius -------------------------------------------------------------------------

GkConstantRadiusFS::GkConstantRadiusFS(const GkContext& context, double approximationTol, double angleTol,
                                       double tangencyTol, double radius, GkEdgeuse* edgeuse, double* secondRadius)
    : GkFilletSolver(context, approximationTol, angleTol, tangencyTol)
{
    // Both sides use the same radius unless a second one is given. The pointer is read here only
    // and not kept.
    m_dRadius[0] = radius;
    m_dRadius[1] = secondRadius ? *secondRadius : radius;
    // If the orientations cannot be found, no offset surfaces are made by this constructor; the
    // loaders test both surfaces before using them.
    if (SetOrientationsFromEdge(edgeuse) == 1000)
        MakeOffsetSurfaces(GetFaceSurface(0), GetFaceSurface(1), m_dRadius[0], m_dRadius[1]);
}

GkConstantRadiusFS::GkConstantRadiusFS(const GkContext& context, double approximationTol, double angleTol,
                                       double tangencyTol, double radius0, double radius1,
                                       const GkSurface& surface0, const GkSurface& surface1, int side0, int side1)
    : GkFilletSolver(context, approximationTol, angleTol, tangencyTol)
{
    m_dRadius[0] = radius0;
    m_dRadius[1] = radius1;
    // A nonzero side flag offsets along the surface normal, zero against it. The offset distance
    // is this sign times the radius, so a radius itself is kept without a sign for the side.
    m_dOrientations[0] = side0 ? 1.0 : -1.0;
    m_dOrientations[1] = side1 ? 1.0 : -1.0;
    MakeOffsetSurfaces(const_cast<GkSurface*>(&surface0), const_cast<GkSurface*>(&surface1), radius0, radius1);
}

GkConstantRadiusFS::~GkConstantRadiusFS() {}

int GkConstantRadiusFS::CanMakeAnalytic()
{
    return 1;
}

void GkConstantRadiusFS::GetName(char* name)
{
    // The caller's buffer must hold at least 19 characters, the terminating zero included.
    std::strcpy(name, "GkConstantRadiusFS");
}

long GkConstantRadiusFS::GetSolverType()
{
    return 1;
}

unsigned long GkConstantRadiusFS::GetJacobianSize() const
{
    // Four unknowns, a parameter pair on either surface. LoadJacobian supplies only three
    // equations, so the caller has to add a fourth, as the plane row in the sphere solve below
    // does.
    return 4;
}

int GkConstantRadiusFS::OffsetRadiiCanChange()
{
    return 0;
}

int GkConstantRadiusFS::SurfaceOffsetsCanChange()
{
    return 0;
}

// The radii are fixed, so the point is ignored. When the two radii differ, size still reports the
// one of side 0.
long GkConstantRadiusFS::SetupOffsetValues(const GkTsectPnt&, double* size)
{
    if (size)
        *size = m_dRadius[0];
    SetOffsetDistance(0, m_dOrientations[0] * m_dRadius[0]);
    SetOffsetDistance(1, m_dOrientations[1] * m_dRadius[1]);
    return 1000;
}

// Requires the two offset surfaces to meet in one point, the ball's centre: P0 - P1 = 0 in x, y
// and z. It fills three rows from row on, moves row past them, and works with the columns
// AssignColumns gives, so several solvers can load one system.
long GkConstantRadiusFS::LoadJacobian(unsigned long& row, unsigned long& nextColumn, unsigned long solverIndex,
                                      GkSurface*& surfaceA, unsigned long& columnA, GkSurface*& surfaceB,
                                      unsigned long& columnB, const GkTA<double>& x, GkTA<double>& residuals,
                                      GkMatrix* jacobian, int& converged)
{
    converged = 0;
    if (!m_pSurfaces[0] || !m_pSurfaces[1])
        MY_FAIL(1001);
    // The offsets are set anew on every load because another routine may have left the surfaces at
    // a different distance; the evaluation below depends on them.
    SetOffsetDistance(0, m_dOrientations[0] * m_dRadius[0]);
    SetOffsetDistance(1, m_dOrientations[1] * m_dRadius[1]);
    unsigned long c0 = 0, c1 = 0;
    AssignColumns(nextColumn, solverIndex, surfaceA, columnA, surfaceB, columnB, c0, c1);
    // The columns are known only after AssignColumns, so the range check has to follow it. It
    // covers both parameter pairs and the three rows.
    if (c0 + 1 >= x.GetSize() || c1 + 1 >= x.GetSize() || row + 2 >= residuals.GetSize())
        MY_FAIL(1001);
    GkVector3d P0, Su0, Sv0, P1, Su1, Sv1;
    MY_CHECK(m_pSurfaces[0]->Evaluate1stDerivatives(GkVector2d(x[c0], x[c0 + 1]), 0, 0, P0, Su0, Sv0));
    MY_CHECK(m_pSurfaces[1]->Evaluate1stDerivatives(GkVector2d(x[c1], x[c1 + 1]), 0, 0, P1, Su1, Sv1));
    // The limit is on squared length, so it stands for a derivative shorter than 1e-12. Such a
    // derivative would give a nearly empty column and no usable Newton step.
    if (Su0.LengthSquared() < 1e-24 || Sv0.LengthSquared() < 1e-24 || Su1.LengthSquared() < 1e-24 ||
        Sv1.LengthSquared() < 1e-24)
        return 1001;
    unsigned long const r = row;
    GkVector3d const X = P0 - P1;
    // The tolerance is scaled by the size of the point's coordinates: with a largest coordinate of
    // 9 the limit is ten times the conversion tolerance.
    double const tol = (1.0 + P0.GetMaxDimension()) * GetConversionTol();
    int all = 1;
    for (int k = 0; k < 3; ++k) {
        double const res = my_component(X, k);
        residuals[r + k] = res;
        // Written as a negated comparison so that a residual that is not a number counts as not
        // converged.
        if (!(gkos_Fabs(res) < tol))
            all = 0;
        my_set_row(jacobian, r + k, c0, my_component(Su0, k));
        my_set_row(jacobian, r + k, c0 + 1, my_component(Sv0, k));
        // The second surface enters the difference with a minus sign, and so do its derivatives.
        my_set_row(jacobian, r + k, c1, -my_component(Su1, k));
        my_set_row(jacobian, r + k, c1 + 1, -my_component(Sv1, k));
    }
    row += 3;
    converged = all;
    // One surface on both sides would hold only the offset set last, so its values are not kept.
    // Otherwise the points and derivatives are stored for the plane row, which asks for side 0 at
    // the same parameters right after this load.
    if (m_pSurfaces[0] != m_pSurfaces[1]) {
        gkfillet_feet::Keep(0, m_pSurfaces[0], GkVector2d(x[c0], x[c0 + 1]), P0, Su0, Sv0);
        gkfillet_feet::Keep(1, m_pSurfaces[1], GkVector2d(x[c1], x[c1 + 1]), P1, Su1, Sv1);
    }
    return 1000;
}

// Adds only the other surface's pair, since a fixed radius brings no further unknown. The count
// becomes the full number of values, counting those present on entry.
long GkConstantRadiusFS::LoadInitialValues(unsigned long& count, unsigned long solverIndex, const GkSurface& surface,
                                           unsigned long column, GkSurface*& otherSurface, unsigned long& otherColumn,
                                           GkExtentNd& domains, GkTA<int>& flags, GkTA<double>& values)
{
    MY_CHECK(my_load_other_surface(*this, solverIndex, surface, column, otherSurface, otherColumn, domains, flags,
                                   values));
    count = values.GetSize();
    return 1000;
}

// ---- assisted constant radius ------------------------------------------------------------------

GkConstantRadiusAssistedFS::GkConstantRadiusAssistedFS(const GkContext& context, double approximationTol,
                                                       double angleTol, double tangencyTol, double radius0,
                                                       double radius1, GkEdgeuse* edgeuse)
    : GkConstantRadiusFS(context, approximationTol, angleTol, tangencyTol, radius0, edgeuse, &radius1)
{
}

GkConstantRadiusAssistedFS::~GkConstantRadiusAssistedFS() {}

long GkConstantRadiusAssistedFS::GetSolverType()
{
    return 9;
}

// Completes a solved point whose parameters must already be in m_vUV. Both sides get their unit
// normal, and the point itself comes from side 0, since at a solution the two offset surfaces meet
// there. A side that cannot be evaluated is skipped and keeps its old entries.
static void my_fill_plane_point(GkFilletSolver& solver, GkTsectPnt& out)
{
    for (int i = 0; i < 2; ++i) {
        GkSurface* const s = solver.GetSurface(i);
        GkVector3d P, Su, Sv;
        if (!s || s->Evaluate1stDerivatives(out.m_vUV[i][0], 0, 0, P, Su, Sv) != 1000)
            continue;
        GkVector3d N = Su * Sv;
        if (N.Unitize() == 1000)
            out.m_vDerivs[i][2][2] = N;
        if (i == 0)
            out.m_vPoint = P;
    }
}

// Solves for the ball centre on a plane from a start on surface 0 alone. The second domain and
// start pair are ignored, because LoadInitialValues derives its own by dropping the point onto the
// other surface. Not finding a point is no error: the status is 1000, found is 0 and out is
// untouched.
long GkConstantRadiusAssistedFS::PointOnPlaneSolve(const GkVector3d& point, const GkVector3d& normal,
                                                   const GkExtent2d& domain0, const GkExtent2d&,
                                                   const GkVector2d& uv0, const GkVector2d&, int& found,
                                                   GkTsectPnt& out)
{
    found = 0;
    if (!m_pSurfaces[0] || !m_pSurfaces[1])
        return 1001;
    unsigned long const n = GetJacobianSize();
    GkExtentNd box(n);
    box[0] = GkExtent1d(domain0.GetMin().x, domain0.GetMax().x);
    box[1] = GkExtent1d(domain0.GetMin().y, domain0.GetMax().y);
    GkTA<int> flags(0, nullptr, 0);
    flags.Add(0);
    flags.Add(0);
    GkTA<double> x0(0, nullptr, 0);
    x0.Add(uv0.x);
    x0.Add(uv0.y);
    unsigned long count = 2;
    // The empty slot makes LoadInitialValues append the other surface's pair. With a filled slot
    // it would add nothing, and the size test that follows would fail.
    GkSurface* slot = nullptr;
    unsigned long column = 0;
    MY_CHECK(LoadInitialValues(count, 0, *m_pSurfaces[0], 0, slot, column, box, flags, x0));
    if (x0.GetSize() != n || column != 2)
        MY_FAIL(1001);
    // The plane is stored as normal · X + offset = 0, hence the minus sign. For the point (0,0,5)
    // and normal (0,0,1) the offset is -5, and a centre at height 5 gives 0.
    GkFilletSphereSolveENFO equations(normal, -point.Dot(normal), *this);
    GkLocalSolveNd solver(equations, &box, &flags);
    my_setup_solver(solver);
    GkTA<double> answer(0, nullptr, 0);
    MY_CHECK(solver.SolveIt(x0, GetApproximationTol(), found, answer));
    // The second attempt starts again from x0, this time letting the equations adjust the plane as
    // they go. It runs only after the fixed plane has failed.
    if (!found) {
        equations.SetPlaneAdjusts(1);
        MY_CHECK(solver.SolveIt(x0, GetApproximationTol(), found, answer));
    }
    if (!found)
        return 1000;
    // The parameters must be stored before my_fill_plane_point, which evaluates the surfaces at
    // them.
    out.m_vUV[0][0] = GkVector2d(answer[0], answer[1]);
    out.m_vUV[1][0] = GkVector2d(answer[2], answer[3]);
    my_fill_plane_point(*this, out);
    return 1000;
}

// Like PointOnPlaneSolve, but takes the start pairs and domains of both sides as given, with no
// projection and no widening. Only the two parameter pairs of the result are written; the point
// and normals are left for the caller to obtain.
long GkConstantRadiusAssistedFS::GuessPointOnPlaneSolve(const GkVector3d& point, const GkVector3d& normal,
                                                        const GkExtent2d& domain0, const GkExtent2d& domain1,
                                                        const GkVector2d& uv0, const GkVector2d& uv1, int& found,
                                                        GkTsectPnt& result)
{
    found = 0;
    if (!m_pSurfaces[0] || !m_pSurfaces[1])
        return 1001;
    GkExtentNd box(4);
    box[0] = GkExtent1d(domain0.GetMin().x, domain0.GetMax().x);
    box[1] = GkExtent1d(domain0.GetMin().y, domain0.GetMax().y);
    box[2] = GkExtent1d(domain1.GetMin().x, domain1.GetMax().x);
    box[3] = GkExtent1d(domain1.GetMin().y, domain1.GetMax().y);
    GkTA<int> flags(0, nullptr, 0);
    // The order of the unknowns is surface 0 first, then surface 1. The box, the starting values
    // and the reading of the answer all depend on it.
    GkTA<double> x0(0, nullptr, 0);
    for (int k = 0; k < 4; ++k)
        flags.Add(0);
    x0.Add(uv0.x);
    x0.Add(uv0.y);
    x0.Add(uv1.x);
    x0.Add(uv1.y);
    // These equations load the constant-radius rows directly, with surface 0 fixed at columns 0
    // and 1, which matches the order of x0.
    GkGuessSphereSolveENFO equations(normal, -point.Dot(normal), *this);
    GkLocalSolveNd solver(equations, &box, &flags);
    my_setup_solver(solver);
    GkTA<double> answer(0, nullptr, 0);
    MY_CHECK(solver.SolveIt(x0, GetApproximationTol(), found, answer));
    if (!found) {
        equations.SetPlaneAdjusts(1);
        MY_CHECK(solver.SolveIt(x0, GetApproximationTol(), found, answer));
    }
    if (!found)
        return 1000;
    result.m_vUV[0][0] = GkVector2d(answer[0], answer[1]);
    result.m_vUV[1][0] = GkVector2d(answer[2], answer[3]);
    return 1000;
}

GkGuessSphereSolveENFO::GkGuessSphereSolveENFO(const GkVector3d& normal, double offset, GkFilletSolver& solver)
    : GkFilletSphereSolveENFO(normal, offset, solver)
{
}

GkGuessSphereSolveENFO::~GkGuessSphereSolveENFO() {}

// Builds a system of four equations: row 0 keeps the centre on the plane, and rows 1 to 3 make the
// two offset surfaces meet. The work relies on a constant-radius solver and gives up with 1001 for
// any other.
long GkGuessSphereSolveENFO::Evaluate(const GkTA<double>& x, GkTA<double>& residuals, GkMatrix* jacobian,
                                      int& converged)
{
    converged = 0;
    // The plane row writes only columns 0 and 1, so the matrix is cleared first; columns 2 and 3
    // of that row must be 0 because the plane equation does not involve surface 1.
    if (jacobian) {
        for (unsigned long r = 0; r < residuals.GetSize(); ++r)
            residuals[r] = 0.0;
        for (unsigned long r = 0; r < jacobian->GetNumRows(); ++r)
            for (unsigned long c = 0; c < jacobian->GetNumColumns(); ++c)
                jacobian->SetAt(r, c, 0.0);
    }
    GkConstantRadiusFS* const solver = dynamic_cast<GkConstantRadiusFS*>(&m_rSolver);
    if (!solver)
        return 1001;
    // Row 0 is reserved for the plane, and columns 0 and 1 are already taken by surface 0 through
    // slotA. The empty slotB therefore gets the next free columns, starting at 2.
    unsigned long row = 1;
    unsigned long next = 2;
    GkSurface* slotA = solver->GetSurface(0);
    unsigned long columnA = 0;
    GkSurface* slotB = nullptr;
    unsigned long columnB = 0;
    int rowsConverged = 0;
    // Points kept from an earlier step are dropped before the load, so the plane row cannot pick
    // up values belonging to another solve.
    gkfillet_feet::Forget();
    // The qualified name bypasses virtual dispatch, so the constant-radius equations are loaded
    // even if the solver's own class overrides them.
    if (solver->GkConstantRadiusFS::LoadJacobian(row, next, 0, slotA, columnA, slotB, columnB, x, residuals, jacobian,
                                                 rowsConverged) != 1000)
        return 1001;
    GkVector3d P0, Su0, Sv0;
    MY_CHECK(gkfillet_feet::Evaluate(*solver->GetSurface(0), GkVector2d(x[0], x[1]), P0, Su0, Sv0));
    // The adjustment must come before the residual, because the residual and its derivatives read
    // the plane's normal and offset.
    if (m_bPlaneAdjusts)
        MY_CHECK(AdjustPlane(x, columnB, P0, Su0, Sv0));
    double const r0 = m_vNormal.Dot(P0) + m_dOffset;
    residuals[0] = r0;
    if (jacobian) {
        // The derivative of normal · P0 along a parameter is the normal times that partial
        // derivative of P0.
        jacobian->SetAt(0, 0, m_vNormal.Dot(Su0));
        jacobian->SetAt(0, 1, m_vNormal.Dot(Sv0));
    }
    double const tol = (1.0 + P0.GetMaxDimension()) * solver->GetConversionTol();
    // Meeting surfaces are not enough: the centre must also lie on the plane within the same
    // scaled tolerance.
    converged = (rowsConverged && gkos_Fabs(r0) < tol) ? 1 : 0;
    return 1000;
}

// ---- constant distance ------------------------------------------------------------------------------

GkConstantDistanceFS::GkConstantDistanceFS(const GkContext& context, double approximationTol, double angleTol,
                                           double tangencyTol, double distance, GkEdgeuse* edgeuse)
    : GkFilletSolver(context, approximationTol, angleTol, tangencyTol), m_dDistance(distance)
{
    if (SetOrientationsFromEdge(edgeuse) == 1000) {
        // For two perpendicular planes a ball of radius r touches at points r times the square
        // root of 2 apart, so a distance of 1 needs a radius of 0.7071. For other angles this is
        // merely a starting value.
        double const h = distance * gkos_Sqrt(2.0) / 2.0;
        MakeOffsetSurfaces(GetFaceSurface(0), GetFaceSurface(1), h, h);
    }
}

GkConstantDistanceFS::GkConstantDistanceFS(const GkContext& context, double approximationTol, double angleTol,
                                           double tangencyTol, double distance, const GkSurface& surface0,
                                           const GkSurface& surface1, int side0, int side1)
    : GkFilletSolver(context, approximationTol, angleTol, tangencyTol), m_dDistance(distance)
{
    m_dOrientations[0] = side0 ? 1.0 : -1.0;
    m_dOrientations[1] = side1 ? 1.0 : -1.0;
    // The offsets made here are provisional, since LoadInitialValues and LoadJacobian set their
    // own before a solve uses them.
    MakeOffsetSurfaces(const_cast<GkSurface*>(&surface0), const_cast<GkSurface*>(&surface1), distance, distance);
}

GkConstantDistanceFS::~GkConstantDistanceFS() {}

int GkConstantDistanceFS::CanMakeAnalytic()
{
    return 1;
}

void GkConstantDistanceFS::GetName(char* name)
{
    // The caller's buffer must hold at least 21 characters, the terminating zero included.
    std::strcpy(name, "GkConstantDistanceFS");
}

long GkConstantDistanceFS::GetSolverType()
{
    // GkFindClippedRadiusEFO compares against this value before casting a solver to this class, so
    // no class of another kind may return it.
    return 7;
}

unsigned long GkConstantDistanceFS::GetJacobianSize() const
{
    // Two parameter pairs and the radius, which is itself an unknown here. LoadJacobian supplies
    // four equations and leaves one for the caller.
    return 5;
}

long GkConstantDistanceFS::SetupOffsetValues(const GkTsectPnt& point, double* size)
{
    // The radius varies from point to point and is read from the first law parameter of the solved
    // point, not from m_dDistance, which is the distance between the contact points.
    double const h = point.m_dLawParams[0];
    if (size)
        *size = h;
    SetOffsetDistance(0, m_dOrientations[0] * h);
    SetOffsetDistance(1, m_dOrientations[1] * h);
    return 1000;
}

// Solves for the contact points and the radius h together. Three rows ask that P0 + h N0 and P1 +
// h N1 coincide, and the fourth that the contact points lie m_dDistance apart. The surfaces are
// evaluated without offset, so that h appears openly in the equations and can have a column of its
// own.
long GkConstantDistanceFS::LoadJacobian(unsigned long& row, unsigned long& nextColumn, unsigned long solverIndex,
                                        GkSurface*& surfaceA, unsigned long& columnA, GkSurface*& surfaceB,
                                        unsigned long& columnB, const GkTA<double>& x, GkTA<double>& residuals,
                                        GkMatrix* jacobian, int& converged)
{
    converged = 0;
    if (!m_pSurfaces[0] || !m_pSurfaces[1])
        MY_FAIL(1001);
    unsigned long c0 = 0, c1 = 0;
    AssignColumns(nextColumn, solverIndex, surfaceA, columnA, surfaceB, columnB, c0, c1);
    // The radius takes the next column after those of the surfaces. LoadInitialValues appends its
    // value in that same order, and the two must stay in step.
    unsigned long const ch = nextColumn++;
    if (c0 + 1 >= x.GetSize() || c1 + 1 >= x.GetSize() || ch >= x.GetSize() || row + 3 >= residuals.GetSize())
        MY_FAIL(1001);
    double const h = x[ch];
    // With both offsets at 0 the evaluations give the contact points on the base surfaces. Left at
    // another distance, h would be counted twice in the rows below.
    SetOffsetDistance(0, 0.0);
    SetOffsetDistance(1, 0.0);
    GkVector3d P[2], Su[2], Sv[2], Suv[2], Suu[2], Svv[2];
    unsigned long const c[2] = {c0, c1};
    for (int i = 0; i < 2; ++i)
        MY_CHECK(m_pSurfaces[i]->Evaluate2ndDerivatives(GkVector2d(x[c[i]], x[c[i] + 1]), 0, 0, P[i], Su[i], Sv[i],
                                                         Suv[i], Suu[i], Svv[i]));
    for (int i = 0; i < 2; ++i)
        if (Su[i].LengthSquared() < 1e-24 || Sv[i].LengthSquared() < 1e-24)
            return 1001;
    GkVector3d N[2], dNu[2], dNv[2];
    for (int i = 0; i < 2; ++i) {
        GkVector3d const m = Su[i] * Sv[i];
        if (m.LengthSquared() < 1e-24)
            MY_FAIL(1001);
        // Product rule for the cross product of Su and Sv. These terms need the second
        // derivatives, which is why this loader asks for more than the constant-radius one does.
        GkVector3d const mu = Suu[i] * Sv[i] + Su[i] * Suv[i];
        GkVector3d const mv = Suv[i] * Sv[i] + Su[i] * Svv[i];
        // The orientation sign goes into the normal and into its derivatives alike, so h stays
        // positive on either side of a surface.
        N[i] = m_dOrientations[i] * m;
        MY_CHECK(N[i].Unitize());
        dNu[i] = m_dOrientations[i] * m.UnitizedDerivative(mu);
        dNv[i] = m_dOrientations[i] * m.UnitizedDerivative(mv);
    }
    unsigned long const r = row;
    GkVector3d const X = P[0] - P[1];
    GkVector3d const D = N[0] - N[1];
    for (int k = 0; k < 3; ++k) {
        // Residual of the two ball centres, with P0 - P1 and h (N0 - N1) taken apart. That makes
        // N0 - N1 directly the derivative by h, written to column ch below.
        residuals[r + k] = my_component(X, k) + h * my_component(D, k);
        my_set_row(jacobian, r + k, c0, my_component(Su[0], k) + h * my_component(dNu[0], k));
        my_set_row(jacobian, r + k, c0 + 1, my_component(Sv[0], k) + h * my_component(dNv[0], k));
        my_set_row(jacobian, r + k, c1, -my_component(Su[1], k) - h * my_component(dNu[1], k));
        my_set_row(jacobian, r + k, c1 + 1, -my_component(Sv[1], k) - h * my_component(dNv[1], k));
        my_set_row(jacobian, r + k, ch, my_component(D, k));
    }
    // The distance is compared in squares, so its derivatives need no root: for a distance of 2
    // and contact points 2 apart, 4 - 4 gives 0.
    double const chord = X.Dot(X) - m_dDistance * m_dDistance;
    residuals[r + 3] = chord;
    my_set_row(jacobian, r + 3, c0, 2.0 * X.Dot(Su[0]));
    my_set_row(jacobian, r + 3, c0 + 1, 2.0 * X.Dot(Sv[0]));
    my_set_row(jacobian, r + 3, c1, -2.0 * X.Dot(Su[1]));
    my_set_row(jacobian, r + 3, c1 + 1, -2.0 * X.Dot(Sv[1]));
    // The distance between the contact points does not contain h itself, so its entry is 0; it is
    // written out so that nothing from an earlier load remains.
    my_set_row(jacobian, r + 3, ch, 0.0);
    row += 4;
    // Gives up on a step that has run far away. For a distance of 1 the limit is reached when the
    // contact points are a little over 10 apart.
    if (gkos_Sqrt(gkos_Fabs(chord)) > 10.0 * m_dDistance)
        return 1001;
    // The surfaces go back to the current radius before the return, so that code evaluating them
    // next, such as an equation for the centre, sees the offset surface and not its base.
    SetOffsetDistance(0, m_dOrientations[0] * h);
    SetOffsetDistance(1, m_dOrientations[1] * h);
    // One limit serves the three centre rows and the distance row, although the latter is a
    // difference of squares.
    double const tol = (1.0 + P[0].GetMaxDimension()) * GetConversionTol();
    int all = 1;
    for (unsigned long k = 0; k < 4; ++k)
        if (!(gkos_Fabs(residuals[r + k]) < tol))
            all = 0;
    converged = all;
    return 1000;
}

long GkConstantDistanceFS::LoadInitialValues(unsigned long& count, unsigned long solverIndex,
                                             const GkSurface& surface, unsigned long column,
                                             GkSurface*& otherSurface, unsigned long& otherColumn,
                                             GkExtentNd& domains, GkTA<int>& flags, GkTA<double>& values)
{
    MY_CHECK(my_load_other_surface(*this, solverIndex, surface, column, otherSurface, otherColumn, domains, flags,
                                   values));
    // Starts from the radius that would be exact for perpendicular planes and lets the Newton
    // steps correct it.
    double const h = m_dDistance * gkos_Sqrt(2.0) / 2.0;
    unsigned long const L = values.GetSize();
    // The range from 0 to ten times the distance keeps the radius from turning negative. As the
    // new value follows both pairs it normally lands in column 4, and the caller's domains must
    // have room for it.
    domains[L] = GkExtent1d(0.0, 10.0 * m_dDistance);
    flags.Add(0);
    values.Add(h);
    // Both surfaces are set to the starting radius, so they agree with the value just appended.
    SetOffsetDistance(0, m_dOrientations[0] * h);
    SetOffsetDistance(1, m_dOrientations[1] * h);
    count = values.GetSize();
    return 1000;
}

// ---- variable radius ------------------------------------------------------------------------------------

GkVariableRadiusFS::GkVariableRadiusFS(const GkContext& context, double approximationTol, double angleTol,
                                       double tangencyTol, double, GkEdgeuse* edgeuse, GkFilletLaw& law,
                                       int lawReversed)
    : GkCurveBasedFS(context, approximationTol, angleTol, tangencyTol), m_pLaw(&law), m_bLawReversed(lawReversed)
{
    // Without an edge there is neither curve nor interval to evaluate the law on, so the
    // constructor stops after reporting and makes no surfaces.
    if (!edgeuse || !edgeuse->GetEdge()) {
        MY_REPORT(1001);
        return;
    }
    GkEdge* const edge = edgeuse->GetEdge();
    // The interval and curve must be set before HandLengthToLaw, which measures the curve over
    // that interval, and before any evaluation of the law.
    m_sLawInterval = edge->GetInterval();
    m_pBaseCurve = edge->GetCurve();
    HandLengthToLaw();
    if (SetOrientationsFromEdge(edgeuse) != 1000)
        return;
    // The surfaces are created with the radius at the middle of the interval. This is only a first
    // distance, as LoadJacobian sets the offset anew for the parameter at hand.
    double radius = 0.0;
    GetFilletRadius(0.5 * (m_sLawInterval.GetMin() + m_sLawInterval.GetMax()), radius);
    MakeOffsetSurfaces(GetFaceSurface(0), GetFaceSurface(1), radius, radius);
}

GkVariableRadiusFS::GkVariableRadiusFS(const GkContext& context, double approximationTol, double angleTol,
                                       double tangencyTol, GkSurface* surface0, GkSurface* surface1, double side0,
                                       double side1, GkCurve* curve, GkFilletLaw& law, int lawReversed)
    : GkCurveBasedFS(context, approximationTol, angleTol, tangencyTol), m_pLaw(&law), m_bLawReversed(lawReversed)
{
    m_pBaseCurve = curve;
    if (curve)
        m_sLawInterval = curve->GetNaturalInterval();
    else
        MY_REPORT(1006);
    HandLengthToLaw();
    // Here the sides are the orientation factors themselves and are stored unchanged, unlike the
    // integer flags of the other solvers' constructors, which are turned into 1 or -1.
    m_dOrientations[0] = side0;
    m_dOrientations[1] = side1;
    double radius = 0.0;
    GetFilletRadius(0.5 * (m_sLawInterval.GetMin() + m_sLawInterval.GetMax()), radius);
    MakeOffsetSurfaces(surface0, surface1, radius, radius);
}

GkVariableRadiusFS::~GkVariableRadiusFS() {}

void GkVariableRadiusFS::HandLengthToLaw()
{
    // A curve of degree 1 or less is not measured, and the law then receives no length from here.
    if (!m_pBaseCurve || m_pBaseCurve->GetDegree() <= 1)
        return;
    double length = 0.0;
    // A measuring error is reported but does not stop the setup; the law is simply not given a
    // length.
    long const status = m_pBaseCurve->Length(m_sLawInterval, 10.0 * GetApproximationTol(), length);
    if (status != 1000) {
        MY_REPORT(status);
        return;
    }
    m_pLaw->SetEdgeArcLength(length);
}

int GkVariableRadiusFS::CanMakeAnalytic()
{
    return 0;
}

void GkVariableRadiusFS::GetName(char* name)
{
    // The caller's buffer must hold at least 19 characters, the terminating zero included.
    std::strcpy(name, "GkVariableRadiusFS");
}

long GkVariableRadiusFS::GetSolverType()
{
    return 2;
}

unsigned long GkVariableRadiusFS::GetJacobianSize() const
{
    // Two parameter pairs and the parameter t along the edge, which fixes the radius through the
    // law.
    return 5;
}

// The caller provides room for three values: the radius comes first and its derivative by t
// second. They are zeroed beforehand, so entries the law does not write are defined.
long GkVariableRadiusFS::EvaluateLaw(double t, double* values) const
{
    values[0] = values[1] = values[2] = 0.0;
    return m_pLaw->Evaluate(t, m_sLawInterval, m_bLawReversed, values);
}

long GkVariableRadiusFS::GetFilletRadius(double t, double& radius) const
{
    // The radius is written only on success, so a caller's initial value survives a failing law.
    double values[3];
    long const status = EvaluateLaw(t, values);
    if (status != 1000)
        MY_FAIL(status);
    radius = values[0];
    return 1000;
}

// A failing law keeps the previous offsets rather than whatever the law left.
long GkVariableRadiusFS::SetupOffsetValues(const GkTsectPnt& point, double* size)
{
    double values[3];
    if (EvaluateLaw(point.m_dLawParams[0], values) != 1000)
        return 1000;
    // The size is also left alone when the law fails, so a caller should give it a value
    // beforehand. Both sides take the same radius.
    if (size)
        *size = values[0];
    SetOffsetDistance(0, m_dOrientations[0] * values[0]);
    SetOffsetDistance(1, m_dOrientations[1] * values[0]);
    return 1000;
}

long GkVariableRadiusFS::SetExtensionFlags()
{
    // The base class goes first because the loop below reads its extension flags and may then
    // lower the extension factor.
    MY_CHECK(GkFilletSolver::SetExtensionFlags());
    double const f = GetSurfaceExtensionFactor();
    double const e = f * m_sLawInterval.GetLength();
    GkExtent1d widened = m_sLawInterval;
    widened.ExpandAbsolute(e);
    for (int end = 0; end < 2; ++end) {
        // An end that is not extended cannot run into a vanishing radius and is skipped.
        if (!(end == 0 ? m_bStartExtension : m_bEndExtension))
            continue;
        double at[3], beyond[3];
        double const t = end == 0 ? m_sLawInterval.GetMin() : m_sLawInterval.GetMax();
        double const tx = end == 0 ? widened.GetMin() : widened.GetMax();
        long status = EvaluateLaw(t, at);
        if (status != 1000)
            MY_REPORT(status);
        status = EvaluateLaw(tx, beyond);
        if (status != 1000)
            MY_REPORT(status);
        // Acts when the radius at the widened end has dropped below a tenth of its value at the
        // true end. The slope test avoids dividing by 0.
        if (0.1 * at[0] > beyond[0] && gkos_Fabs(at[1]) >= 1e-12) {
            // For a radius of 2 and a slope of -0.5 the bound is 0.9 * 2 / 0.5 = 3.6. A larger
            // factor is lowered to it and a smaller one is kept, so with both ends extended the
            // tighter bound remains.
            double const g = gkos_Fabs(0.9 * at[0] / at[1]);
            if (m_dSurfaceExtensionFactor > g)
                m_dSurfaceExtensionFactor = g;
        }
    }
    // The extended curve is made once and kept in the law, so a later call finds it and skips
    // this. Curves of degree 1 and curves that are straight within 1e-8 do without one.
    if (m_pBaseCurve && m_pBaseCurve->IsKindOf(14033) && !m_pLaw->GetExtendedEdgeCurve() &&
        m_pBaseCurve->GetDegree() >= 2) {
        GkVector3d origin, span;
        if (!m_pBaseCurve->IsLine(5, 1e-8, origin, span)) {
            GkBSplineCurve* const base = static_cast<GkBSplineCurve*>(m_pBaseCurve);
            GkExtent1d const N = base->GetNaturalInterval();
            // The curve is extended by 1e-12 at its start, and the result is then extended at its
            // end, so the second curve covers both. If the first extension fails, the second
            // starts from the base curve.
            GkBSplineCurve* e1 = nullptr;
            long status = base->CreateExtendedCurve(GetCreationContext(), N.GetMin() - 1e-12, GK_CONTINUITY_NO_KNOT,
                                                    e1, 0);
            if (status != 1000) {
                MY_REPORT(status);
                e1 = nullptr;
            }
            GkBSplineCurve* e2 = nullptr;
            status = (e1 ? e1 : base)->CreateExtendedCurve(GetCreationContext(), N.GetMax() + 1e-12,
                                                           GK_CONTINUITY_NO_KNOT, e2, 0);
            if (status != 1000) {
                MY_REPORT(status);
                e2 = nullptr;
            }
            // Only the last curve made goes to the law. The first is then just an intermediate and
            // is deleted; if it is the only one that succeeded, it is handed over instead. With
            // neither, the law stays without an extended curve and the status is still 1000.
            if (e2) {
                m_pLaw->SetExtendedEdgeCurve(e2);
                delete e1;
            } else if (e1) {
                m_pLaw->SetExtendedEdgeCurve(e1);
            }
        }
    }
    return 1000;
}

// Solves for both contact parameters and the edge parameter t. Three rows make the offset surfaces
// meet at the radius the law gives for t, and the fourth puts the centre P0 in the plane through
// C(t) perpendicular to the edge. Row and column handling matches the other loaders.
long GkVariableRadiusFS::LoadJacobian(unsigned long& row, unsigned long& nextColumn, unsigned long solverIndex,
                                      GkSurface*& surfaceA, unsigned long& columnA, GkSurface*& surfaceB,
                                      unsigned long& columnB, const GkTA<double>& x, GkTA<double>& residuals,
                                      GkMatrix* jacobian, int& converged)
{
    converged = 0;
    if (!m_pSurfaces[0] || !m_pSurfaces[1])
        MY_FAIL(1001);
    unsigned long c0 = 0, c1 = 0;
    AssignColumns(nextColumn, solverIndex, surfaceA, columnA, surfaceB, columnB, c0, c1);
    // The edge parameter takes the column after those of the surfaces, the order in which
    // LoadInitialValues appends it.
    unsigned long const ct = nextColumn++;
    if (c0 + 1 >= x.GetSize() || c1 + 1 >= x.GetSize() || ct >= x.GetSize() || row + 3 >= residuals.GetSize())
        MY_FAIL(1001);
    // Every index read below is one of those just checked.
    double const* const xs = x.GetDataArray();
    double const t = xs[ct];
    double law[3];
    MY_CHECK(EvaluateLaw(t, law));
    double const rp = law[1];
    GkVector3d P[2], Su[2], Sv[2], N[2];
    unsigned long const c[2] = {c0, c1};
    for (int i = 0; i < 2; ++i) {
        // The offset is set immediately before a side is evaluated. If one surface serves both
        // sides, each evaluation still sees its own signed distance.
        SetOffsetDistance(i, m_dOrientations[i] * law[0]);
        MY_CHECK(m_pSurfaces[i]->Evaluate1stDerivatives(GkVector2d(xs[c[i]], xs[c[i] + 1]), 0, 0, P[i], Su[i], Sv[i]));
        N[i] = Su[i] * Sv[i];
        MY_CHECK(N[i].Unitize());
        N[i] = m_dOrientations[i] * N[i];
    }
    for (int i = 0; i < 2; ++i)
        if (Su[i].LengthSquared() < 1e-24 || Sv[i].LengthSquared() < 1e-24)
            return 1001;
    GkVector3d C[3];
    // C receives the curve point and its first and second derivatives; the second is needed
    // because the perpendicular plane turns as t changes.
    MY_CHECK(EvaluateBaseCurve(t, 2, C));
    unsigned long const r = row;
    GkVector3d const X = P[0] - P[1];
    GkVector3d const D = N[0] - N[1];
    // The residuals have their rows (checked above); the Jacobian's entries
    // are written straight into its rows when all of them are inside it, as
    // the Newton solves load them at every step, and checked one by one for
    // any other matrix.
    double* const res = residuals.GetDataArray();
    // The equations are written once and the way of storing an entry is passed in, so the fast and
    // the checked path below cannot drift apart.
    auto load = [&](auto&& put) {
        for (int k = 0; k < 3; ++k) {
            res[r + k] = my_component(X, k);
            put(r + k, c0, my_component(Su[0], k));
            put(r + k, c0 + 1, my_component(Sv[0], k));
            put(r + k, c1, -my_component(Su[1], k));
            put(r + k, c1 + 1, -my_component(Sv[1], k));
            // A change of t moves either offset point along its oriented normal at the rate of the
            // radius, so the difference of the points changes by (N0 - N1) times the law's
            // derivative.
            put(r + k, ct, my_component(D, k) * rp);
        }
        // Zero when the vector from the centre to the curve point is perpendicular to the curve's
        // tangent.
        res[r + 3] = C[1].Dot(C[0] - P[0]);
        put(r + 3, c0, -C[1].Dot(Su[0]));
        put(r + 3, c0 + 1, -C[1].Dot(Sv[0]));
        // The plane equation uses surface 0 only. The zeros are stored explicitly, so the entries
        // do not depend on what the matrix held before.
        put(r + 3, c1, 0.0);
        put(r + 3, c1 + 1, 0.0);
        // Derivative of C' · (C - P0) by t: the curve contributes C'' · C + C' · C' - C'' · P0,
        // and the centre, moving with the radius, contributes the last term.
        put(r + 3, ct, C[2].Dot(C[0]) + C[1].Dot(C[1]) - C[2].Dot(P[0]) - C[1].Dot(N[0]) * rp);
    };
    if (jacobian && r + 3 < jacobian->GetNumRows() && c0 + 1 < jacobian->GetNumColumns() &&
        c1 + 1 < jacobian->GetNumColumns() && ct < jacobian->GetNumColumns()) {
        double* const rows[4] = {(*jacobian)[r], (*jacobian)[r + 1], (*jacobian)[r + 2], (*jacobian)[r + 3]};
        // The lambda receives absolute row numbers, while rows holds just the four of this block,
        // hence i - r.
        load([&rows, r](unsigned long i, unsigned long j, double value) { rows[i - r][j] = value; });
    } else
        load([jacobian](unsigned long i, unsigned long j, double value) { my_set_row(jacobian, i, j, value); });
    row += 4;
    // The tolerance grows with the size of the centre's coordinates and is applied to the plane
    // row as well as to the three meeting rows.
    double const tol = (1.0 + P[0].GetMaxDimension()) * GetConversionTol();
    int all = 1;
    for (unsigned long k = 0; k < 4; ++k)
        if (!(gkos_Fabs(res[r + k]) < tol))
            all = 0;
    converged = all;
    // One surface on both sides took the second side's distance last.
    if (m_pSurfaces[0] != m_pSurfaces[1])
        for (int i = 0; i < 2; ++i)
            gkfillet_feet::Keep(i, m_pSurfaces[i], GkVector2d(xs[c[i]], xs[c[i] + 1]), P[i], Su[i], Sv[i]);
    return 1000;
}

long GkVariableRadiusFS::LoadInitialValues(unsigned long& count, unsigned long solverIndex, const GkSurface& surface,
                                           unsigned long column, GkSurface*& otherSurface, unsigned long& otherColumn,
                                           GkExtentNd& domains, GkTA<int>& flags, GkTA<double>& values)
{
    MY_CHECK(my_load_other_surface(*this, solverIndex, surface, column, otherSurface, otherColumn, domains, flags,
                                   values));
    // The edge curve is needed to find a starting t, so a solver made without one fails here.
    if (!m_pBaseCurve)
        MY_FAIL(1006);
    GkVector3d P;
    MY_CHECK(surface.EvaluatePoint(GkVector2d(values[column], values[column + 1]), P));
    // One answer is read: a few records on the stack hold it (the array
    // grows into the heap should a search find more).
    GkSolution buffer[4];
    GkSolutionArray solutions(4, buffer);
    // Drops the known offset point onto the edge curve within the law's interval. The first
    // solution gives the starting parameter.
    MY_CHECK(m_pBaseCurve->GlobalPointSolve(m_sLawInterval, 3, P, GetApproximationTol(), nullptr, nullptr, 0,
                                            solutions));
    if (solutions.GetSize() < 1)
        MY_FAIL(1001);
    double const t = solutions[0].m_sStart.m_dParameters[0];
    GkExtent1d domain = m_sLawInterval;
    // The parameter may run beyond the edge during the iteration. For the interval [0,2] and an
    // extension factor of 0.1 the widening is 5 * 0.1 * 2 = 1.
    domain.ExpandAbsolute(5.0 * GetSurfaceExtensionFactor() * m_sLawInterval.GetLength());
    // The parameter follows both surface pairs, normally as column 4, and the caller's domains
    // must already have room for it.
    unsigned long const L = values.GetSize();
    domains[L] = domain;
    flags.Add(0);
    values.Add(t);
    count = values.GetSize();
    return 1000;
}
