// The STEP form of the point solve, and the constructors and destructors of
// the global solvers and equation objects, whose solving members live with
// the solvers.

#include "GkSurface.h"

#include "GkCubicBezierSurface.h"
#include "GkSurfaceReport.h"

// Sets up the objects that carry a solve's inputs and forwards the STEP form of the point solve.
// The solver constructors hand their trees to the base class and keep the domains beside them,
// while the equation objects keep the geometry and the tolerances. Nothing is evaluated or checked
// here. Several constructors keep addresses of their arguments, so those arguments must stay alive
// as long as the object does.
long GkSurface::GlobalPointSolveSTEP(const GkExtent2d& domain, GkSolverOperationType operation,
                                     const GkVector3d& point, double accuracy, const double* distance,
                                     GkSolutionRequestedType requested, GkSolutionArray& solutions)
{
    // The domain and the point go through without conversion, so here STEP parameters are the
    // surface's own parameters.
    return GlobalPointSolve(domain, operation, point, accuracy, distance, requested, solutions);
}


// ---- global solvers --------------------------------------------------------------

GkSPGlobalSolver::GkSPGlobalSolver(GkTree* pointTree, GkTree* surfaceTree, const GkExtent2d& domain)
    : GkGlobalSolver(pointTree, surfaceTree, 2), m_pDomain(&domain)
{
}

// The domain was taken by address and belongs to the caller, so it is not deleted here.
GkSPGlobalSolver::~GkSPGlobalSolver() {}

// Stores the addresses of interval and domain although they arrive as references. A temporary
// passed here would be gone at the end of the statement that creates the solver.
GkCSGlobalSolver::GkCSGlobalSolver(GkTree* curveTree, GkTree* surfaceTree, const GkExtent1d& interval,
                                   const GkExtent2d& domain)
    : GkGlobalSolver(curveTree, surfaceTree, 3), m_pInterval(&interval), m_pDomain(&domain)
{
}

GkCSGlobalSolver::~GkCSGlobalSolver() {}

// Keeps the addresses of both domains. Tree and domain of one surface must be passed in the same
// position, as nothing here checks that they belong together.
GkSSGlobalSolver::GkSSGlobalSolver(GkTree* tree1, GkTree* tree2, const GkExtent2d& domain1, const GkExtent2d& domain2)
    : GkGlobalSolver(tree1, tree2, 4), m_pDomain1(&domain1), m_pDomain2(&domain2)
{
}

GkSSGlobalSolver::~GkSSGlobalSolver() {}

GkCSIGlobalSolver::GkCSIGlobalSolver(GkTree* curveTree, GkTree* surfaceTree, int coincidenceOnly,
                                     const GkExtent1d& tInterval, const GkExtent2d& uvDomain)
    : GkGlobalSolver(curveTree, surfaceTree, 3), m_bCoincidenceOnly(coincidenceOnly), m_rTInterval(tInterval),
      m_rUVDomain(uvDomain)
{
}

GkCSIGlobalSolver::~GkCSIGlobalSolver() {}

// The line has no tree of its own: the base class gets only one tree, and the line is described by
// origin and direction. The direction is stored without being scaled to unit length, and interval
// is kept as a pointer.
GkLSIGlobalSolver::GkLSIGlobalSolver(GkTree* tree, const GkExtent2d& uvDomain, const GkVector3d& origin,
                                     const GkVector3d& direction, const GkExtent1d* interval, int rayFlag,
                                     double tolerance)
    : GkGlobalSolver(tree, 2), m_rUVDomain(uvDomain), m_vOrigin(origin), m_vDirection(direction),
      m_pInterval(interval), m_bRayFlag(rayFlag), m_dTolerance(tolerance)
{
}

GkLSIGlobalSolver::~GkLSIGlobalSolver() {}

// ---- equation objects --------------------------------------------------------------

GkFindPSNormalENFO::GkFindPSNormalENFO(const GkVector3d& point, const GkSurface& surface, double accuracy,
                                       GkSolverOperationType operation)
    : m_rPoint(point), m_rSurface(surface), m_dAccuracy(accuracy), m_eOperation(operation)
{
}

GkFindPSNormalENFO::~GkFindPSNormalENFO() {}

// The direction is kept as a pointer, so the vector behind it must outlive this object.
GkCSNormalizeENFO::GkCSNormalizeENFO(const GkCurve& curve, const GkSurface& surface, GkSolverOperationType operation,
                                     double value, const GkVector3d* direction, double accuracy)
    : m_rCurve(curve), m_rSurface(surface), m_eOperation(operation), m_dValue(value), m_pDirection(direction),
      m_dAccuracy(accuracy)
{
}

GkCSNormalizeENFO::~GkCSNormalizeENFO() {}

// The evaluation count, the previous gap and the switch flag have no parameter; they are running
// state that starts at zero for each new object.
GkCSIntersectENFO::GkCSIntersectENFO(const GkCurve& curve, const GkSurface& surface, double accuracy)
    : m_rCurve(curve), m_rSurface(surface), m_dAccuracy(accuracy), m_lEvaluationCount(0), m_dPreviousGapSq(0.0),
      m_bSwitched(0)
{
}

GkCSIntersectENFO::~GkCSIntersectENFO() {}

// The tolerance must arrive already squared, since it is stored as given: for a distance of 1e-6
// the caller passes 1e-12. The plane is kept as a pointer and must outlive the object.
GkSSPIntersectENFO::GkSSPIntersectENFO(const GkSurface& surface1, const GkSurface& surface2, int followIterate,
                                       const GkPlane* plane, double squaredTolerance)
    : m_rSurface1(surface1), m_rSurface2(surface2), m_bFollowIterate(followIterate), m_pPlane(plane),
      m_dSquaredTolerance(squaredTolerance)
{
}

GkSSPIntersectENFO::~GkSSPIntersectENFO() {}

// Unlike the other surface pair objects that take a direction, this one takes it by reference, so
// there is always one, and pairs it with a plane offset.
GkSSINormalizeENFO::GkSSINormalizeENFO(const GkSurface& surface1, const GkSurface& surface2, double accuracy,
                                       const GkVector3d& direction, double planeOffset)
    : m_rSurface1(surface1), m_rSurface2(surface2), m_dAccuracy(accuracy), m_vDirection(direction),
      m_dPlaneOffset(planeOffset)
{
}

GkSSINormalizeENFO::~GkSSINormalizeENFO() {}

GkSSNormalizeENFO::GkSSNormalizeENFO(const GkSurface& surface1, const GkSurface& surface2,
                                     GkSolverOperationType operation, const GkVector3d* direction, double accuracy)
    : m_rSurface1(surface1), m_rSurface2(surface2), m_eOperation(operation), m_pDirection(direction),
      m_dAccuracy(accuracy)
{
}

GkSSNormalizeENFO::~GkSSNormalizeENFO() {}

// Like the curve and surface intersection object, it starts its evaluation count at zero.
GkSSSIntersectENFO::GkSSSIntersectENFO(const GkSurface& surface1, const GkSurface& surface2, const GkSurface& surface3,
                                       double accuracy)
    : m_rSurface1(surface1), m_rSurface2(surface2), m_rSurface3(surface3), m_dAccuracy(accuracy),
      m_lEvaluationCount(0)
{
}

GkSSSIntersectENFO::~GkSSSIntersectENFO() {}


