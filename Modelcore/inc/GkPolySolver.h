/*
 * Runs a pruned search over element-tree nodes and hands the surviving pairs to an interchangeable
 * solver for that kind of pair. The search object holds the operation, tolerance, best value and
 * result array; the pair solvers keep a pointer back to it and read that state there. So the
 * search object is built first, the pair solver is built on it, and the pair solver is then passed
 * to SolveTrees, SolveTwoTrees or, for a plane, SolveTree. The static entry points take the query
 * as plain arguments. Virtual functions on both sides let the plane query and the element kinds
 * vary separately.
 */
#ifndef GKPOLYSOLVER_H
#define GKPOLYSOLVER_H

// Distance and contact questions between the elements of polygon B-reps and
// a query (a point, a plane, another polygon B-rep, a rectangle, a vertex
// list): a branch and bound over tuples of element-tree nodes, with a local
// solver per kind of element pair. Best answers are squared distances
// (signed squares for the signed searches); 1e20 stands for none yet.

#include "GkGlobalSolver.h"
#include "GkSolutionArray.h"
#include "GkTArray.h"
#include "GkTree.h"
#include "GkVector3d.h"

#include <cstdint>

class GkAxis2Placement;
class GkBrepCache;
class GkExtent2d;
class GkExtent3d;
class GkObject;
class GkPolyBrep;
class GkPolyLoop;
class GkPolyVertex;
class GkPolyLocalSolver;

class GkPolySolver {
public:
    // The direction and the solutions array are held by pointer, so both must outlive the solver.
    // The tolerance is a plain length while bestSquared is a square: a bound of 5 is passed as 25.
    GkPolySolver(GkSolverOperationType operation, GkSolutionRequestedType requested, double tolerance,
                 double bestSquared, const GkVector3d* direction, GkSolutionArray& solutions);
    virtual ~GkPolySolver();

    // A pruning test has to err toward non-zero: answering 0 for nodes that do hold an answer
    // loses it, while a needless non-zero only costs time.
    virtual int BranchMayContainAnswers(GkTreeNode** nodes);
    // Elements that share a vertex or an edge can yield the same answer more than once; this
    // compares a new solution with one already held.
    virtual int IdenticalSolutions(const GkSolution& added, const GkSolution& held) const;
    virtual int LocalSolve(GkTreeNode** nodes, int& subdivide);
    // Works on boxes alone, so it can only rule a pair out; a non-zero result does not prove that
    // an answer exists.
    virtual int MayContainAnswer(const GkExtent3d& first, const GkExtent3d& second) const;

    void AddSortedSolution(const GkSolution& solution, GkSortKeyType key);
    int SolveTrees(GkTree& first, GkTree& second, GkPolyLocalSolver& local);
    int SolveTwoTrees(GkTree& first, GkTree& second, GkPolyLocalSolver& local);
    int SolveBranch(GkTreeNode** nodes);
    int Subdivide(GkTreeNode** nodes, GkTreeNode** first, GkTreeNode** second);
    int FindBestSubdivisionNode(GkTreeNode** nodes, unsigned long& index, int& swap) const;
    void GetBestAnswerSoFar(double& distance, double*& distancePointer);
    double GetBestAnswer() const;
    double Get3DTolerance() const { return m_dTolerance; }
    // The value as held, with no root taken: a distance of 3 reads as 9. In a signed search it can
    // be negative, -9 for 3 on the negative side, so a plain square root does not fit there.
    double GetBestAnswerSquared() const { return m_dBest; }
    GkSolverOperationType GetOperation() const { return m_lOperation; }
    int GetSearchMode() const { return (int)m_lMode; }
    int GetProjection() const { return (int)m_bProjection; }
    const GkVector3d* GetDirection() const { return m_pDirection; }

    // Entry points.
    static int PolyBrepPointSolve(const GkPolyBrep* brep, const GkVector3d& point, GkSolverOperationType operation,
                                  GkSolutionRequestedType requested, double tolerance, double bestSquared,
                                  const GkVector3d* direction, GkSolutionArray& solutions);
    // The cache is taken non-const, unlike the B-rep above, so callers must allow for the call
    // changing it.
    static int CachePointSolve(GkBrepCache* cache, const GkVector3d& point, GkSolverOperationType operation,
                               GkSolutionRequestedType requested, double tolerance, double bestSquared,
                               const GkVector3d* direction, GkSolutionArray& solutions);
    static int PolyBrepPlaneSolve(const GkPolyBrep* brep, const GkVector3d& planePoint,
                                  const GkVector3d& planeNormal, GkSolverOperationType operation,
                                  GkSolutionRequestedType requested, double tolerance, double bestSquared,
                                  const GkVector3d* direction, GkSolutionArray& solutions);
    static int PolyBrepPolyBrepSolve(const GkPolyBrep* first, const GkPolyBrep* second,
                                     GkSolverOperationType operation, GkSolutionRequestedType requested,
                                     double tolerance, double bestSquared, const GkVector3d* direction,
                                     GkSolutionArray& solutions);
    // Takes no operation, requested type, starting bound or direction, because the question is
    // fixed: where the B-rep meets the rectangle.
    static int PolyBrepRectangleIntersect(const GkPolyBrep* brep, const GkAxis2Placement& placement,
                                          const GkExtent2d& rectangle, double tolerance,
                                          GkSolutionArray& solutions);
    static int PolyVertexListSolve(GkTree* vertexTree, GkTree* edgeTree, const GkTA<GkPolyVertex*>& vertices,
                                   GkPolyLoop* loop, GkSolverOperationType operation,
                                   GkSolutionRequestedType requested, double tolerance, double bestSquared,
                                   const GkVector3d* direction, GkSolutionArray& solutions);

protected:
    GkPolyLocalSolver* m_pLocal; // not owned
    GkSolverOperationType m_lOperation;
    int32_t m_lMode; // 0 minimum, 1 maximum, 2 signed minimum, 3 all
    int32_t m_bProjection;
    GkSolutionRequestedType m_lRequested;
    uint32_t m_lTrees;
    GkTree* m_pFirstTree;  // not owned
    GkTree* m_pSecondTree; // not owned
    double m_dTolerance;
    double m_dBest;
    const GkVector3d* m_pDirection; // not owned
    GkSolutionArray* m_pSolutions;  // the caller's

private:
    // Not copyable: pair solvers hold the address of one particular solver, and a copy would share
    // the borrowed trees, direction and result array.
    GkPolySolver(const GkPolySolver&) = delete;
    GkPolySolver& operator=(const GkPolySolver&) = delete;
};

// A plane has no element tree, so this variant searches a single tree and keeps the plane itself
// as members.
class GkPolyPlaneSolver : public GkPolySolver {
public:
    GkPolyPlaneSolver(GkSolverOperationType operation, const GkVector3d& point, const GkVector3d& normal,
                      GkSolutionRequestedType requested, double tolerance, double bestSquared,
                      const GkVector3d* direction, GkSolutionArray& solutions);
    virtual ~GkPolyPlaneSolver();

    // These overrides must repeat the base signatures exactly. With no override specifier, a
    // changed parameter or a dropped const would declare a new function and the search would go on
    // calling the base one.
    virtual int BranchMayContainAnswers(GkTreeNode** nodes);
    virtual int LocalSolve(GkTreeNode** nodes, int& subdivide);
    virtual int MayContainAnswer(const GkExtent3d& first, const GkExtent3d& second) const;

    int SolveTree(GkTree& tree, GkPolyLocalSolver& local);
    const GkVector3d& GetPlanePoint() const { return m_sPoint; }
    const GkVector3d& GetPlaneNormal() const { return m_sNormal; }

private:
    int my_SphereTest(const GkExtent3d& box) const;

    GkVector3d m_sPoint;
    // With unit length, the dot product of (x - point) with the normal is a signed distance: point
    // (0,0,1), normal (0,0,1) and x (0,0,4) give 3, held as 9.
    GkVector3d m_sNormal; // unit length
};

// ---- local solvers ----------------------------------------------------------------

class GkPolyLocalSolver {
public:
    // Stores the address of the solver, which must therefore outlive this object.
    GkPolyLocalSolver(GkPolySolver& solver, int order) : m_pSolver(&solver), m_lOrder(order) {}
    virtual ~GkPolyLocalSolver() {}
    virtual int SolveIt(const GkObject* first, const GkObject* second);
    GkPolySolver* GetPolySolver() const { return m_pSolver; }

protected:
    GkPolySolver* m_pSolver; // not owned
    // Tells SolveIt which argument is the element, since both arrive as plain GkObject pointers.
    int32_t m_lOrder;        // 1: the element comes first
};

class GkPLSPoint : public GkPolyLocalSolver {
public:
    // Sets no query point; SetPoint or TakeQueryVertex has to supply one before a solve.
    GkPLSPoint(GkPolySolver& solver, int order) : GkPolyLocalSolver(solver, order), m_pPointObject(nullptr) {}
    virtual ~GkPLSPoint() {}
    virtual int SolveIt(const GkObject* first, const GkObject* second);
    // Changes the coordinates only. m_pPointObject keeps its value, which is null unless a vertex
    // was taken earlier.
    void SetPoint(const GkVector3d& point) { m_sPoint = point; }

protected:
    // The vertex of the pair becomes the query point and its object; 0 when
    // the pair holds no vertex where the order says.
    int TakeQueryVertex(const GkObject* first, const GkObject* second);

    GkVector3d m_sPoint;
    GkObject* m_pPointObject; // not owned; null for a bare point
};

class GkPLSPointVertex : public GkPLSPoint {
public:
    GkPLSPointVertex(GkPolySolver& solver, int order) : GkPLSPoint(solver, order) {}
    virtual ~GkPLSPointVertex() {}
    virtual int SolveIt(const GkObject* first, const GkObject* second);
};

// Deriving from the point version gives it TakeQueryVertex and the point-to-vertex SolveIt, with
// the query point coming from the pair itself.
class GkPLSVertexVertex : public GkPLSPointVertex {
public:
    GkPLSVertexVertex(GkPolySolver& solver, int order) : GkPLSPointVertex(solver, order) {}
    virtual ~GkPLSVertexVertex() {}
    virtual int SolveIt(const GkObject* first, const GkObject* second);
};

// Carries a loop and its edge tree besides the pair, so that SolveIt can consult them.
class GkPLSVertexVertexNotOnLoop : public GkPLSPointVertex {
public:
    GkPLSVertexVertexNotOnLoop(GkPolySolver& solver, GkPolyLoop* loop, GkTree* tree, int order)
        : GkPLSPointVertex(solver, order), m_pLoop(loop), m_pEdgeTree(tree)
    {
    }
    virtual ~GkPLSVertexVertexNotOnLoop() {}
    virtual int SolveIt(const GkObject* first, const GkObject* second);

protected:
    // Both pointers are borrowed: the destructor is empty and frees neither.
    GkPolyLoop* m_pLoop;
    GkTree* m_pEdgeTree; // may be null
};

class GkPLSPointEdge : public GkPLSPoint {
public:
    GkPLSPointEdge(GkPolySolver& solver, int order) : GkPLSPoint(solver, order) {}
    virtual ~GkPLSPointEdge() {}
    virtual int SolveIt(const GkObject* first, const GkObject* second);
};

class GkPLSVertexEdge : public GkPLSPointEdge {
public:
    GkPLSVertexEdge(GkPolySolver& solver, int order) : GkPLSPointEdge(solver, order) {}
    virtual ~GkPLSVertexEdge() {}
    virtual int SolveIt(const GkObject* first, const GkObject* second);
};

class GkPLSPointFace : public GkPLSPoint {
public:
    GkPLSPointFace(GkPolySolver& solver, int order) : GkPLSPoint(solver, order) {}
    virtual ~GkPLSPointFace() {}
    virtual int SolveIt(const GkObject* first, const GkObject* second);
};

class GkPLSVertexFace : public GkPLSPointFace {
public:
    GkPLSVertexFace(GkPolySolver& solver, int order) : GkPLSPointFace(solver, order) {}
    virtual ~GkPLSVertexFace() {}
    virtual int SolveIt(const GkObject* first, const GkObject* second);
};

// Neither side is a point, so this derives from the plain base and has no query point to set.
class GkPLSEdgeEdge : public GkPolyLocalSolver {
public:
    GkPLSEdgeEdge(GkPolySolver& solver, int order) : GkPolyLocalSolver(solver, order) {}
    virtual ~GkPLSEdgeEdge() {}
    virtual int SolveIt(const GkObject* first, const GkObject* second);
};

class GkPLSEdgeFace : public GkPolyLocalSolver {
public:
    GkPLSEdgeFace(GkPolySolver& solver, int order) : GkPolyLocalSolver(solver, order) {}
    virtual ~GkPLSEdgeFace() {}
    virtual int SolveIt(const GkObject* first, const GkObject* second);
};

class GkPLSPlane : public GkPolyLocalSolver {
public:
    // Requires the plane solver type because only that class has the plane getters; the base keeps
    // it as a GkPolySolver. The order is fixed at 0, as the plane is not an object of the pair.
    explicit GkPLSPlane(GkPolyPlaneSolver& solver)
        : GkPolyLocalSolver(solver, 0), m_sPoint(solver.GetPlanePoint()), m_sNormal(solver.GetPlaneNormal())
    {
    }
    virtual ~GkPLSPlane() {}
    virtual int SolveIt(const GkObject* first, const GkObject* second);

protected:
    // Copies made at construction. The plane solver has no setter for its plane, so the two stay
    // equal.
    GkVector3d m_sPoint;
    GkVector3d m_sNormal;
};

class GkPLSPlaneVertex : public GkPLSPlane {
public:
    explicit GkPLSPlaneVertex(GkPolyPlaneSolver& solver) : GkPLSPlane(solver) {}
    virtual ~GkPLSPlaneVertex() {}
    virtual int SolveIt(const GkObject* first, const GkObject* second);
};

class GkPLSPlaneEdge : public GkPLSPlane {
public:
    explicit GkPLSPlaneEdge(GkPolyPlaneSolver& solver) : GkPLSPlane(solver) {}
    virtual ~GkPLSPlaneEdge() {}
    virtual int SolveIt(const GkObject* first, const GkObject* second);
};

#endif
