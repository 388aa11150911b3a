// Surface operations whose generic algorithms are not built yet: measures,
// coincidence, iso curves, projections and lifting, the global and local
// solvers with their equation objects. Each answers 1001 with a report, so a
// caller fails cleanly instead of working on unset outputs.

#include "GkSurface.h"

#include "GkCubicBezierSurface.h"
#include "GkSurfaceReport.h"

#define GKSURF_NOT_BUILT()  \
    do {                    \
        GKSURF_REPORT(1001); \
        return 1001;        \
    } while (0)

long GkSurface::Area(const GkExtent2d&, double, double&) const
{
    GKSURF_NOT_BUILT();
}

long GkSurface::CalculateBoundingBox(const GkExtent2d&, GkExtent3d*, GkPseudoBox*, GkPolarBox*) const
{
    GKSURF_NOT_BUILT();
}

long GkSurface::CoincidenceCheck(const GkSurface&, double, int&, double&, int&) const
{
    GKSURF_NOT_BUILT();
}

long GkSurface::CreateIsoParametricCurve(const GkContext&, GkSurfParamType, double, double, GkBSplineCurve*&,
                                         const GkExtent2d*) const
{
    GKSURF_NOT_BUILT();
}

long GkSurface::CreateOffsetSurface(const GkContext&, double, double, GkTA<GkSurface*>&) const
{
    GKSURF_NOT_BUILT();
}

long GkSurface::CreateParallelProjectionCurves(const GkContext&, const GkExtent2d&, const GkBSplineCurve&,
                                               const GkVector3d&, const double*, const double*, const double*,
                                               GkTA<GkCurve*>*, GkTA<GkCurve*>*) const
{
    GKSURF_NOT_BUILT();
}

long GkSurface::CreatePlanarSectionCurves(const GkContext&, const GkExtent2d&, const GkVector3d&, const GkVector3d&,
                                          const double*, const double*, GkTA<GkCurve*>*, GkTA<GkCurve*>*) const
{
    GKSURF_NOT_BUILT();
}

long GkSurface::CreateSilhouetteCurves(const GkContext&, const GkExtent2d&, const GkVector3d&, int, const double*,
                                       const double*, GkTA<GkCurve*>*, GkTA<GkCurve*>*) const
{
    GKSURF_NOT_BUILT();
}

long GkSurface::CreateSurfaceRay(const GkContext&, const GkExtent2d&, const GkVector2d&, int, int, GkSurfParamType,
                                 double, GkBSplineCurve*&) const
{
    GKSURF_NOT_BUILT();
}

long GkSurface::DropCurve(const GkContext&, const GkExtent2d&, const GkBSplineCurve&, const GkExtent1d&, double,
                          double&, double&, GkTA<GkBSplineCurve*>&) const
{
    GKSURF_NOT_BUILT();
}

long GkSurface::GlobalCurveIntersect(const GkExtent2d&, const GkCurve&, const GkExtent1d&, double,
                                     GkSolutionArray&) const
{
    GKSURF_NOT_BUILT();
}

long GkSurface::GlobalCurveSolve(const GkExtent2d&, const GkCurve&, const GkExtent1d&, GkSolverOperationType, double,
                                 const double*, const GkVector3d*, GkSolutionRequestedType, GkSolutionArray&) const
{
    GKSURF_NOT_BUILT();
}

long GkSurface::GlobalLineIntersect(const GkExtent2d&, const GkVector3d&, const GkVector3d&, const GkExtent1d*, int,
                                    double, GkSolutionArray&) const
{
    GKSURF_NOT_BUILT();
}

long GkSurface::GlobalPointSolve(const GkExtent2d&, GkSolverOperationType, const GkVector3d&, double, const double*,
                                 GkSolutionRequestedType, GkSolutionArray&) const
{
    GKSURF_NOT_BUILT();
}

long GkSurface::GlobalPointSolveSTEP(const GkExtent2d& domain, GkSolverOperationType operation,
                                     const GkVector3d& point, double accuracy, const double* distance,
                                     GkSolutionRequestedType requested, GkSolutionArray& solutions)
{
    return GlobalPointSolve(domain, operation, point, accuracy, distance, requested, solutions);
}

long GkSurface::GlobalSurfaceIntersect(const GkContext&, const GkExtent2d&, const GkSurface&, const GkExtent2d&,
                                       const int*, const double*, const double*, GkTA<GkCurve*>*, GkTA<GkCurve*>*,
                                       GkTA<GkCurve*>*, GkTA<GkTsectCurveType>*, GkTA<double>*) const
{
    GKSURF_NOT_BUILT();
}

long GkSurface::GlobalSurfaceSolve(const GkExtent2d&, const GkSurface&, const GkExtent2d&, GkSolverOperationType,
                                   double, const double*, const GkVector3d*, GkSolutionRequestedType,
                                   GkSolutionArray&) const
{
    GKSURF_NOT_BUILT();
}

long GkSurface::LiftCurve(const GkContext&, const GkExtent2d&, const GkBSplineCurve&, const GkExtent1d&, double,
                          double&, GkBSplineCurve*&, int) const
{
    GKSURF_NOT_BUILT();
}

long GkSurface::LocalCurveIntersect(const GkExtent2d&, const GkCurve&, const GkExtent1d&, double, const GkVector2d&,
                                    double, int& found, GkVector2d&, double&, double&) const
{
    found = 0;
    GKSURF_NOT_BUILT();
}

long GkSurface::LocalCurveSolve(const GkExtent2d&, const GkCurve&, const GkExtent1d&, GkSolverOperationType, double,
                                const double*, const GkVector3d*, const GkVector2d&, double, int& found,
                                GkSolution&) const
{
    found = 0;
    GKSURF_NOT_BUILT();
}

long GkSurface::LocalLineIntersect(const GkExtent2d&, const GkVector3d&, const GkVector3d&, const GkExtent1d&, double,
                                   double, const GkVector2d&, int& found, GkVector2d&, double&, double&, GkVector3d&,
                                   GkVector3d&) const
{
    found = 0;
    GKSURF_NOT_BUILT();
}

long GkSurface::LocalPointSolve(const GkExtent2d&, GkSolverOperationType, const GkVector3d&, const GkVector2d&,
                                int& found, GkSolution&) const
{
    found = 0;
    GKSURF_NOT_BUILT();
}

long GkSurface::LocalSurfaceIntersect(const GkExtent2d&, const GkSurface&, const GkExtent2d&, double,
                                      const GkVector2d&, const GkVector2d&, const GkVector3d*, const GkVector2d*, int,
                                      int& found, GkSolution&) const
{
    found = 0;
    GKSURF_NOT_BUILT();
}

long GkSurface::LocalSurfaceSolve(const GkExtent2d&, const GkSurface&, const GkExtent2d&, GkSolverOperationType, double,
                                  const double*, const GkVector3d*, const GkVector2d&, const GkVector2d&, int& found,
                                  GkSolution&) const
{
    found = 0;
    GKSURF_NOT_BUILT();
}

long GkSurface::LocalSurfaceSurfaceIntersect(const GkExtent2d&, const GkSurface&, const GkExtent2d&, const GkSurface&,
                                             const GkExtent2d&, const GkVector2d&, const GkVector2d&,
                                             const GkVector2d&, int& found, GkSolution&) const
{
    found = 0;
    GKSURF_NOT_BUILT();
}

long GkSurface::SimpleCoincidenceChecker(const GkExtent2d&, const GkCurve&, const GkExtent1d&, double,
                                         int& onSurface, GkSolution&) const
{
    onSurface = 0;
    GKSURF_NOT_BUILT();
}

long GkSurface::UnionCoincidenceDomains(GkSurface*, int& done)
{
    done = 0;
    GKSURF_NOT_BUILT();
}

long GkSurface::OutputGraphics(unsigned long, void*, double, double, unsigned long, unsigned long, double,
                               double) const
{
    GKSURF_NOT_BUILT();
}

long GkSurface::ComputeCubicBezierApprox(const GkExtent2d&, GkCubicBezierSurface&) const
{
    GKSURF_NOT_BUILT();
}

long GkSurface::ComputeCubicBezierSplit(const GkExtent2d&, GkSurfParamType, const GkCubicBezierSurface&, GkExtent2d&,
                                        GkExtent2d&, GkCubicBezierSurface&, GkCubicBezierSurface&) const
{
    GKSURF_NOT_BUILT();
}

long GkSurface::LocalPlaneSurfaceIntersect(const GkExtent2d&, const GkSurface&, const GkExtent2d&, double,
                                           const GkVector2d&, const GkVector2d&, const GkVector3d&, const GkVector3d&,
                                           int& found, GkSolution&) const
{
    found = 0;
    GKSURF_NOT_BUILT();
}

long GkSurface::PointBasedSurfaceIntersect(const GkContext&, const GkExtent2d&, const GkSurface&, const GkExtent2d&,
                                           const GkTA<GkVector2d>&, const GkTA<GkVector2d>&, int, int,
                                           const GkVector3d*, const double*, const double*, int,
                                           GkBSplineCurve*& curve, GkBSplineCurve*& uvCurve,
                                           GkBSplineCurve*& otherUVCurve, GkTsectCurveType&, double&) const
{
    curve = nullptr;
    uvCurve = nullptr;
    otherUVCurve = nullptr;
    GKSURF_NOT_BUILT();
}

// ---- global solvers --------------------------------------------------------------

GkSPGlobalSolver::GkSPGlobalSolver(GkTree* pointTree, GkTree* surfaceTree, const GkExtent2d& domain)
    : GkGlobalSolver(pointTree, surfaceTree, 2), m_pDomain(&domain)
{
}

GkSPGlobalSolver::~GkSPGlobalSolver() {}

long GkSPGlobalSolver::BranchMayContainAnswers(GkTreeNode**)
{
    GKSURF_NOT_BUILT();
}

long GkSPGlobalSolver::LocalSolve(GkTreeNode**, int& subdivideFurther)
{
    subdivideFurther = 0;
    GKSURF_NOT_BUILT();
}

GkCSGlobalSolver::GkCSGlobalSolver(GkTree* curveTree, GkTree* surfaceTree, const GkExtent1d& interval,
                                   const GkExtent2d& domain)
    : GkGlobalSolver(curveTree, surfaceTree, 3), m_pInterval(&interval), m_pDomain(&domain)
{
}

GkCSGlobalSolver::~GkCSGlobalSolver() {}

long GkCSGlobalSolver::BranchMayContainAnswers(GkTreeNode**)
{
    GKSURF_NOT_BUILT();
}

long GkCSGlobalSolver::LocalSolve(GkTreeNode**, int& subdivideFurther)
{
    subdivideFurther = 0;
    GKSURF_NOT_BUILT();
}

GkSSGlobalSolver::GkSSGlobalSolver(GkTree* tree1, GkTree* tree2, const GkExtent2d& domain1, const GkExtent2d& domain2)
    : GkGlobalSolver(tree1, tree2, 4), m_pDomain1(&domain1), m_pDomain2(&domain2)
{
}

GkSSGlobalSolver::~GkSSGlobalSolver() {}

long GkSSGlobalSolver::BranchMayContainAnswers(GkTreeNode**)
{
    GKSURF_NOT_BUILT();
}

long GkSSGlobalSolver::LocalSolve(GkTreeNode**, int& subdivideFurther)
{
    subdivideFurther = 0;
    GKSURF_NOT_BUILT();
}

GkCSIGlobalSolver::GkCSIGlobalSolver(GkTree* curveTree, GkTree* surfaceTree, int coincidenceOnly,
                                     const GkExtent1d& tInterval, const GkExtent2d& uvDomain)
    : GkGlobalSolver(curveTree, surfaceTree, 3), m_bCoincidenceOnly(coincidenceOnly), m_rTInterval(tInterval),
      m_rUVDomain(uvDomain)
{
}

GkCSIGlobalSolver::~GkCSIGlobalSolver() {}

long GkCSIGlobalSolver::LocalSolve(GkTreeNode**, int& subdivideFurther)
{
    subdivideFurther = 0;
    GKSURF_NOT_BUILT();
}

GkLSIGlobalSolver::GkLSIGlobalSolver(GkTree* tree, const GkExtent2d& uvDomain, const GkVector3d& origin,
                                     const GkVector3d& direction, const GkExtent1d* interval, int rayFlag,
                                     double tolerance)
    : GkGlobalSolver(tree, 2), m_rUVDomain(uvDomain), m_vOrigin(origin), m_vDirection(direction),
      m_pInterval(interval), m_bRayFlag(rayFlag), m_dTolerance(tolerance)
{
}

GkLSIGlobalSolver::~GkLSIGlobalSolver() {}

long GkLSIGlobalSolver::BranchMayContainAnswers(GkTreeNode**)
{
    GKSURF_NOT_BUILT();
}

long GkLSIGlobalSolver::LocalSolve(GkTreeNode**, int& subdivideFurther)
{
    subdivideFurther = 0;
    GKSURF_NOT_BUILT();
}

// ---- equation objects --------------------------------------------------------------

GkFindPSNormalENFO::GkFindPSNormalENFO(const GkVector3d& point, const GkSurface& surface, double accuracy,
                                       GkSolverOperationType operation)
    : m_rPoint(point), m_rSurface(surface), m_dAccuracy(accuracy), m_eOperation(operation)
{
}

GkFindPSNormalENFO::~GkFindPSNormalENFO() {}

long GkFindPSNormalENFO::Evaluate(const GkTA<double>&, GkTA<double>&, GkMatrix*, int& converged)
{
    converged = 0;
    GKSURF_NOT_BUILT();
}

GkCSNormalizeENFO::GkCSNormalizeENFO(const GkCurve& curve, const GkSurface& surface, GkSolverOperationType operation,
                                     double value, const GkVector3d* direction, double accuracy)
    : m_rCurve(curve), m_rSurface(surface), m_eOperation(operation), m_dValue(value), m_pDirection(direction),
      m_dAccuracy(accuracy)
{
}

GkCSNormalizeENFO::~GkCSNormalizeENFO() {}

long GkCSNormalizeENFO::Evaluate(const GkTA<double>&, GkTA<double>&, GkMatrix*, int& converged)
{
    converged = 0;
    GKSURF_NOT_BUILT();
}

GkCSIntersectENFO::GkCSIntersectENFO(const GkCurve& curve, const GkSurface& surface, double accuracy)
    : m_rCurve(curve), m_rSurface(surface), m_dAccuracy(accuracy), m_lEvaluationCount(0), m_dPreviousGapSq(0.0),
      m_bSwitched(0)
{
}

GkCSIntersectENFO::~GkCSIntersectENFO() {}

long GkCSIntersectENFO::Evaluate(const GkTA<double>&, GkTA<double>&, GkMatrix*, int& converged)
{
    converged = 0;
    GKSURF_NOT_BUILT();
}

GkSSPIntersectENFO::GkSSPIntersectENFO(const GkSurface& surface1, const GkSurface& surface2, int followIterate,
                                       const GkPlane* plane, double squaredTolerance)
    : m_rSurface1(surface1), m_rSurface2(surface2), m_bFollowIterate(followIterate), m_pPlane(plane),
      m_dSquaredTolerance(squaredTolerance)
{
}

GkSSPIntersectENFO::~GkSSPIntersectENFO() {}

long GkSSPIntersectENFO::Evaluate(const GkTA<double>&, GkTA<double>&, GkMatrix*, int& converged)
{
    converged = 0;
    GKSURF_NOT_BUILT();
}

GkSSINormalizeENFO::GkSSINormalizeENFO(const GkSurface& surface1, const GkSurface& surface2, double accuracy,
                                       const GkVector3d& direction, double planeOffset)
    : m_rSurface1(surface1), m_rSurface2(surface2), m_dAccuracy(accuracy), m_vDirection(direction),
      m_dPlaneOffset(planeOffset)
{
}

GkSSINormalizeENFO::~GkSSINormalizeENFO() {}

long GkSSINormalizeENFO::Evaluate(const GkTA<double>&, GkTA<double>&, GkMatrix*, int& converged)
{
    converged = 0;
    GKSURF_NOT_BUILT();
}

GkSSNormalizeENFO::GkSSNormalizeENFO(const GkSurface& surface1, const GkSurface& surface2,
                                     GkSolverOperationType operation, const GkVector3d* direction, double accuracy)
    : m_rSurface1(surface1), m_rSurface2(surface2), m_eOperation(operation), m_pDirection(direction),
      m_dAccuracy(accuracy)
{
}

GkSSNormalizeENFO::~GkSSNormalizeENFO() {}

long GkSSNormalizeENFO::Evaluate(const GkTA<double>&, GkTA<double>&, GkMatrix*, int& converged)
{
    converged = 0;
    GKSURF_NOT_BUILT();
}

GkSSSIntersectENFO::GkSSSIntersectENFO(const GkSurface& surface1, const GkSurface& surface2, const GkSurface& surface3,
                                       double accuracy)
    : m_rSurface1(surface1), m_rSurface2(surface2), m_rSurface3(surface3), m_dAccuracy(accuracy),
      m_lEvaluationCount(0)
{
}

GkSSSIntersectENFO::~GkSSSIntersectENFO() {}

long GkSSSIntersectENFO::Evaluate(const GkTA<double>&, GkTA<double>&, GkMatrix*, int& converged)
{
    converged = 0;
    ++m_lEvaluationCount;
    GKSURF_NOT_BUILT();
}

// ---- integrands ---------------------------------------------------------------------

GkIsoCurveLengthIFEO::GkIsoCurveLengthIFEO(const GkSurface& surface, double u) : m_rSurface(surface), m_dU(u) {}

GkIsoCurveLengthIFEO::~GkIsoCurveLengthIFEO() {}

long GkIsoCurveLengthIFEO::Evaluate(double, double& value) const
{
    value = 0.0;
    GKSURF_NOT_BUILT();
}

GkAreaIFEO::GkAreaIFEO(const GkSurface& surface, const GkExtent2d& uvBox, double innerTolerance)
    : m_rSurface(surface), m_rUVBox(uvBox), m_dTolerance(innerTolerance)
{
}

GkAreaIFEO::~GkAreaIFEO() {}

long GkAreaIFEO::Evaluate(double, double& value) const
{
    value = 0.0;
    GKSURF_NOT_BUILT();
}
