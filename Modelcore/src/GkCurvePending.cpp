// Equation objects and span solvers of the generic curve searches whose
// bodies come later: each answers 1001 with a report naming the family.

#include "GkCurve.h"
#include "GkCurveInternal.h"

// Sets up the equations and tree-search solvers that the curve searches run on; the constructors
// compute nothing beyond a tree comparison and some argument checks. The equations hold a curve
// with its target values, while the global solvers hand their trees to GkGlobalSolver and keep the
// intervals or search inputs beside them. Branch tests and subdivision choices defined here go
// straight to that base. The two point equations are evaluated in GkCurveProjection.cpp, where
// GlobalPointSolve also creates and runs GkCPGlobalSolver.
#define NOT_BUILT GK_FAMILY_NOT_BUILT("GkCurve")

// The zeroed scaling state makes the first evaluation choose the scale and later ones repeat it. A
// first speed of 5000 is cut to 500, then 50, leaving a count of 2. A fresh start therefore needs
// a new object.
GkFindPCExtremaEFO::GkFindPCExtremaEFO(const GkCurve& curve, const GkVector3d& point, double tolerance,
                                       GkSolverOperationType operation)
    : m_rCurve(curve), m_rPoint(point), m_dTolerance(tolerance), m_eOperation(operation), m_bScaled(0),
      m_lScaleCount(0)
{
}

GkFindPCExtremaEFO::~GkFindPCExtremaEFO() {}


// Takes the distance already squared: for distance 3 pass 9, since Evaluate compares it with the
// sum of three squared coordinate differences.
GkCPDistAtENFO::GkCPDistAtENFO(const GkCurve& curve, const GkVector3d& point, double squaredDistance)
    : m_rCurve(curve), m_rPoint(point), m_dSquaredDistance(squaredDistance)
{
}

GkCPDistAtENFO::~GkCPDistAtENFO() {}


// Keeps the addresses of the interval and context, so both must outlive the solver.
GkCPGlobalSolver::GkCPGlobalSolver(const GkContext& context, GkTree* pointTree, GkTree* spanTree,
                                   const GkExtent1d& interval)
    : GkGlobalSolver(pointTree, spanTree, 1), m_pInterval(&interval), m_pSolverContext(&context)
{
}

GkCPGlobalSolver::~GkCPGlobalSolver() {}

long GkCPGlobalSolver::BranchMayContainAnswers(GkTreeNode** pair)
{
    // The base name must stay in this call; without it the function would call itself.
    return GkGlobalSolver::BranchMayContainAnswers(pair);
}

long GkCPGlobalSolver::LocalSolve(GkTreeNode**, int& flag)
{
    flag = 0;
    return NOT_BUILT;
}

// The value and vector are kept as pointers, so what they point to must last as long as this
// object uses them.
GkCurvePropertyEFO::GkCurvePropertyEFO(const GkCurve& curve, GkCurvePropertyType kind, const double* value,
                                       const GkVector3d* vector, double foundTolerance)
    : m_rCurve(curve), m_eProperty(kind), m_pValue(value), m_pVector(vector), m_dFoundTolerance(foundTolerance)
{
}

GkCurvePropertyEFO::~GkCurvePropertyEFO() {}


GkCurvePropertyGS::GkCurvePropertyGS(GkTree* tree, const GkExtent1d& interval, GkCurvePropertyType kind,
                                     const double* value, const GkVector3d* vector)
    : GkGlobalSolver(tree, 1), m_rInterval(interval), m_eProperty(kind), m_pValue(value), m_pVector(vector)
{
}

GkCurvePropertyGS::~GkCurvePropertyGS() {}

long GkCurvePropertyGS::BranchMayContainAnswers(GkTreeNode** nodes)
{
    return GkGlobalSolver::BranchMayContainAnswers(nodes);
}

long GkCurvePropertyGS::FindBestSubdivisionNode(GkTreeNode** nodes, unsigned long& tree, int& swap) const
{
    return GkGlobalSolver::FindBestSubdivisionNode(nodes, tree, swap);
}

long GkCurvePropertyGS::LocalSolve(GkTreeNode**, int& subdivideFurther)
{
    subdivideFurther = 0;
    return NOT_BUILT;
}

// Self-intersection is recognised by tree identity: one tree passed twice sets m_bSelf to 1, while
// two separate trees leave it 0 even if built from the same curve.
GkCCIGlobalSolver::GkCCIGlobalSolver(GkTree* tree1, GkTree* tree2, const GkExtent1d& interval1,
                                     const GkExtent1d& interval2, int projected)
    : GkGlobalSolver(tree1, tree2, 2), m_rInterval1(interval1), m_rInterval2(interval2),
      m_bSelf(tree1 == tree2 ? 1 : 0), m_bProjected(projected)
{
}

GkCCIGlobalSolver::~GkCCIGlobalSolver() {}

long GkCCIGlobalSolver::LocalSolve(GkTreeNode**, int& subdivide)
{
    subdivide = 0;
    return NOT_BUILT;
}

GkCCTangentIntENFO::GkCCTangentIntENFO(const GkCurve& a, const GkCurve& b, double value, double target)
    : m_rCurveA(a), m_rCurveB(b), m_dValue(value), m_dTarget(target)
{
}

GkCCTangentIntENFO::~GkCCTangentIntENFO() {}

long GkCCTangentIntENFO::Evaluate(const GkTA<double>&, GkTA<double>&, GkMatrix*, int& stop)
{
    stop = 0;
    return NOT_BUILT;
}

GkCCIntersectENFO::GkCCIntersectENFO(const GkCurve& a, const GkCurve& b, double value, const GkVector3d& u,
                                     const GkVector3d& v)
    : m_rCurveA(a), m_rCurveB(b), m_dValue(value), m_vU(u), m_vV(v)
{
    // u and v must be perpendicular unit vectors; they are stored as given, never normalised here.
    GK_CURVE_ASSERT(gkos_Fabs(v.Dot(u)) < 1e-12);
    // The allowance is about 2e-12 on the squared length, so a length of 1.000001, squared about
    // 1.000002, already fails.
    GK_CURVE_ASSERT(gkos_Fabs(u.LengthSquared() - 1.0) < 1e-12 * (u.LengthSquared() + 1.0));
    GK_CURVE_ASSERT(gkos_Fabs(v.LengthSquared() - 1.0) < 1e-12 * (v.LengthSquared() + 1.0));
}

GkCCIntersectENFO::~GkCCIntersectENFO() {}


GkFindCCNormalENFO::GkFindCCNormalENFO(const GkCurve& c1, const GkCurve& c2, double eps, double target,
                                       GkSolverOperationType operation, const GkVector3d* vectors)
    : m_rCurve1(c1), m_rCurve2(c2), m_dEps(eps), m_dTarget(target), m_eOperation(operation), m_pVectors(vectors),
      m_lEvaluations(0), m_bCoincident(0)
{
}

GkFindCCNormalENFO::~GkFindCCNormalENFO() {}


GkCCGlobalSolver::GkCCGlobalSolver(GkTree* tree1, GkTree* tree2, const GkExtent1d& interval1,
                                   const GkExtent1d& interval2)
    : GkGlobalSolver(tree1, tree2, 1), m_rInterval1(interval1), m_rInterval2(interval2)
{
}

GkCCGlobalSolver::~GkCCGlobalSolver() {}

long GkCCGlobalSolver::BranchMayContainAnswers(GkTreeNode** nodes)
{
    return GkGlobalSolver::BranchMayContainAnswers(nodes);
}

long GkCCGlobalSolver::LocalSolve(GkTreeNode**, int& flag)
{
    flag = 0;
    return NOT_BUILT;
}
