#ifndef GKTOPOLOGYSOLVER_H
#define GKTOPOLOGYSOLVER_H

// Solves points, curves and whole B-reps against the elements of B-reps and
// shapes: which elements a point lies on, the nearest or farthest element, the
// first element along a ray, where a curve meets a B-rep, how close two B-reps
// come. It is the branch-and-bound global solver run over pairs of spatial
// trees: a small query tree against the vertex, curve or surface tree of a
// B-rep's evaluation cache or of a shape. Each surviving pair of entries goes
// to a local solver of the GkTopoLocalSolver family, which runs the curve and
// surface solvers and files complete solutions.
//
// Solutions name the query side first, then the element (A before B), with no
// parameter for a vertex, t for an edge or curve and (u, v) for a face.
//
// The entry points are static: each builds a solver on the stack for one query.

#include "GkExtent1d.h"
#include "GkGlobalSolver.h"
#include "GkVector3d.h"

class GkBrep;
class GkCurve;
class GkEdge;
class GkMapPtrToPtr;
class GkObject;
class GkShape;
class GkSolutionArray;
class GkTopoLocalSolver;
class GkTopology;

class GkTopologySolver : public GkGlobalSolver {
public:
    GkTopologySolver(GkSolverOperationType operation, GkSolutionRequestedType requested, double tolerance,
                     double bestAnswer, GkVector3d const* direction, GkSolutionArray& solutions);
    virtual ~GkTopologySolver();

    // Every surviving node pair is solved locally; LocalSolve asks for the
    // split when a node has children.
    virtual long AreReadyForLocalSolve(GkTreeNode** tuple) const;
    virtual long LocalSolve(GkTreeNode** tuple, int& keepGoing);

    // Nonzero when the pair of entry boxes may hold a solution.
    long MayContainAnswer(GkExtent3d const& a, GkExtent3d const& b);
    // The bound the curve and surface solvers prune with: pointer null when
    // there is none yet.
    void GetBestAnswerSoFar(double& value, double*& pointer) const;
    // Nonzero when the element is to be solved (the topology filter).
    int SolveForThisTopology(GkTopology const* element) const;
    static GkVector3d GetPointFromSolution(GkSolution const& solution, unsigned long index);

    long SolveTrees(GkTree& queryTree, GkTree& elementTree, GkTopoLocalSolver& localSolver);
    long SolveTwoTrees(GkTree& treeA, GkTree& treeB, GkTopoLocalSolver& localSolver);

    // What the local solvers read.
    GkSolverOperationType GetOperation() const { return m_eOperation; }
    GkOperationCategory GetCategory() const { return m_eCategory; }
    GkSolutionRequestedType GetRequested() const { return m_eSolutionsRequested; }
    double GetTolerance() const { return m_dTolerance; }
    double GetBestAnswerSq() const { return m_dBestAnswerSoFarSq; }
    GkVector3d const* GetDirections() const { return m_pDirections; }
    GkSolutionArray* GetSolutions() const { return m_pSolutions; }
    // Takes ownership of the filter (edges as keys).
    void SetTopologyFilter(GkMapPtrToPtr* filter);
    // Whether the trimmed-surface caches of the faces met are to be readied
    // before their face passes (the B-rep entry points and ShapeShapeSolve).
    void SetPrepareTrimCaches(int on) { m_bPrepareTrimCaches = on; }
    int GetPrepareTrimCaches() const { return m_bPrepareTrimCaches; }

    static long BrepPointSolve(GkBrep const* brep, GkVector3d const& point, GkSolverOperationType operation,
                               GkSolutionRequestedType requested, double tolerance, double bestAnswer,
                               GkVector3d const* direction, GkSolutionArray& solutions);
    static long BrepCurveSolve(GkBrep const* brep, GkCurve const& curve, GkExtent1d const& interval,
                               GkSolverOperationType operation, GkSolutionRequestedType requested, double tolerance,
                               double bestAnswer, GkVector3d const* direction, GkSolutionArray& solutions);
    static long BrepBrepSolve(GkBrep const* first, GkBrep const* second, GkSolverOperationType operation,
                              GkSolutionRequestedType requested, double tolerance, double bestAnswer,
                              GkVector3d const* direction, GkSolutionArray& solutions);
    static long ShapePointSolve(GkShape const* shape, GkVector3d const& point, GkSolverOperationType operation,
                                GkSolutionRequestedType requested, double tolerance, double bestAnswer,
                                GkVector3d const* direction, GkSolutionArray& solutions);
    static long ShapeCurveSolve(GkShape const* shape, GkCurve const& curve, GkExtent1d const& interval,
                                GkSolverOperationType operation, GkSolutionRequestedType requested, double tolerance,
                                double bestAnswer, GkVector3d const* direction, GkSolutionArray& solutions);
    static long ShapeShapeSolve(GkShape const* first, GkShape const* second, GkSolverOperationType operation,
                                GkSolutionRequestedType requested, double tolerance, double bestAnswer,
                                GkVector3d const* direction, GkSolutionArray& solutions);

private:
    GkTopoLocalSolver* m_pLocalSolver;  // the pass's pair solver, borrowed
    GkMapPtrToPtr* m_pTopologyFilter;   // owned
    int m_bPrepareTrimCaches;
};

// ---- local solvers: one pairing of a query kind with an element kind ---------
// SolveIt(first, second) gets the objects of the two tree entries; the
// element-first flag says which of them is the element (1: the first).

class GkTopoLocalSolver {
public:
    GkTopoLocalSolver(GkTopologySolver& solver, int elementFirst);
    virtual ~GkTopoLocalSolver();
    virtual long SolveIt(GkObject* first, GkObject* second);

protected:
    GkTopologySolver& m_rSolver;
    int m_bElementFirst;

private:
    GkTopoLocalSolver(GkTopoLocalSolver const&) = delete;
    GkTopoLocalSolver& operator=(GkTopoLocalSolver const&) = delete;
};

class GkTLSPoint : public GkTopoLocalSolver {
public:
    GkTLSPoint(GkTopologySolver& solver, int elementFirst);
    virtual ~GkTLSPoint();
    virtual long SolveIt(GkObject* first, GkObject* second);
    void SetPoint(GkVector3d const& point) { m_sPoint = point; }
    void SetSourceVertex(GkObject* vertex) { m_pSourceVertex = vertex; }

protected:
    // The query becomes the vertex's point, with the vertex as its source;
    // 0 (reported) when the operand is no vertex.
    int TakeVertex(GkObject* vertex);

    GkVector3d m_sPoint;
    GkObject* m_pSourceVertex;
};

class GkTLSPointVertex : public GkTLSPoint {
public:
    GkTLSPointVertex(GkTopologySolver& solver, int elementFirst);
    virtual ~GkTLSPointVertex();
    virtual long SolveIt(GkObject* first, GkObject* second);
};

class GkTLSVertexVertex : public GkTLSPointVertex {
public:
    GkTLSVertexVertex(GkTopologySolver& solver, int elementFirst);
    virtual ~GkTLSVertexVertex();
    virtual long SolveIt(GkObject* first, GkObject* second);
};

class GkTLSPointCurve : public GkTLSPoint {
public:
    GkTLSPointCurve(GkTopologySolver& solver, int elementFirst);
    virtual ~GkTLSPointCurve();
    virtual long SolveIt(GkObject* first, GkObject* second);
    void SetOwner(GkObject* owner) { m_pOwner = owner; }
    void SetInterval(GkExtent1d const& interval) { m_sInterval = interval; }
    void SetUVCurve(GkCurve* uvCurve) { m_pUVCurve = uvCurve; }

protected:
    GkObject* m_pOwner;
    GkExtent1d m_sInterval;
    GkCurve* m_pUVCurve;
};

class GkTLSPointEdge : public GkTLSPointCurve {
public:
    GkTLSPointEdge(GkTopologySolver& solver, int elementFirst);
    virtual ~GkTLSPointEdge();
    virtual long SolveIt(GkObject* first, GkObject* second);
};

class GkTLSVertexEdge : public GkTLSPointEdge {
public:
    GkTLSVertexEdge(GkTopologySolver& solver, int elementFirst);
    virtual ~GkTLSVertexEdge();
    virtual long SolveIt(GkObject* first, GkObject* second);
};

class GkTLSPointFace : public GkTLSPoint {
public:
    GkTLSPointFace(GkTopologySolver& solver, int elementFirst);
    virtual ~GkTLSPointFace();
    virtual long SolveIt(GkObject* first, GkObject* second);
};

class GkTLSVertexFace : public GkTLSPointFace {
public:
    GkTLSVertexFace(GkTopologySolver& solver, int elementFirst);
    virtual ~GkTLSVertexFace();
    virtual long SolveIt(GkObject* first, GkObject* second);
};

class GkTLSCurve : public GkTopoLocalSolver {
public:
    GkTLSCurve(GkTopologySolver& solver, int elementFirst);
    virtual ~GkTLSCurve();
    virtual long SolveIt(GkObject* first, GkObject* second);
    void SetCurve(GkCurve const* curve, GkExtent1d const& interval);
    void SetEdge(GkEdge* edge) { m_pEdge = edge; }
    void SetOwnerFace(GkObject* face) { m_pOwnerFace = face; }
    void SetUVCurve(GkCurve* uvCurve) { m_pUVCurve = uvCurve; }

protected:
    GkCurve* m_pCurve;
    GkExtent1d m_sInterval;
    GkEdge* m_pEdge;
    GkObject* m_pOwnerFace;
    GkCurve* m_pUVCurve;
};

class GkTLSCurveVertex : public GkTLSCurve {
public:
    GkTLSCurveVertex(GkTopologySolver& solver, int elementFirst);
    virtual ~GkTLSCurveVertex();
    virtual long SolveIt(GkObject* first, GkObject* second);
};

class GkTLSEdgeVertex : public GkTLSCurveVertex {
public:
    GkTLSEdgeVertex(GkTopologySolver& solver, int elementFirst);
    virtual ~GkTLSEdgeVertex();
    virtual long SolveIt(GkObject* first, GkObject* second);
};

class GkTLSCurveCurve : public GkTLSCurve {
public:
    GkTLSCurveCurve(GkTopologySolver& solver, int elementFirst);
    virtual ~GkTLSCurveCurve();
    virtual long SolveIt(GkObject* first, GkObject* second);
    void SetSecond(GkCurve const* curve, GkExtent1d const& interval, GkEdge* edge, GkObject* ownerFace,
                   GkCurve* uvCurve);

protected:
    GkCurve* m_pCurve2;
    GkExtent1d m_sInterval2;
    GkEdge* m_pEdge2;
    GkObject* m_pOwnerFace2;
    GkCurve* m_pUVCurve2;
};

class GkTLSCurveEdge : public GkTLSCurveCurve {
public:
    GkTLSCurveEdge(GkTopologySolver& solver, int elementFirst);
    virtual ~GkTLSCurveEdge();
    virtual long SolveIt(GkObject* first, GkObject* second);
};

class GkTLSEdgeEdge : public GkTLSCurveEdge {
public:
    GkTLSEdgeEdge(GkTopologySolver& solver, int elementFirst);
    virtual ~GkTLSEdgeEdge();
    virtual long SolveIt(GkObject* first, GkObject* second);
};

class GkTLSCurveFace : public GkTLSCurve {
public:
    GkTLSCurveFace(GkTopologySolver& solver, int elementFirst);
    virtual ~GkTLSCurveFace();
    virtual long SolveIt(GkObject* first, GkObject* second);
};

class GkTLSEdgeFace : public GkTLSCurveFace {
public:
    GkTLSEdgeFace(GkTopologySolver& solver, int elementFirst);
    virtual ~GkTLSEdgeFace();
    virtual long SolveIt(GkObject* first, GkObject* second);
};

class GkTLSFaceFace : public GkTopoLocalSolver {
public:
    GkTLSFaceFace(GkTopologySolver& solver, int elementFirst);
    virtual ~GkTLSFaceFace();
    virtual long SolveIt(GkObject* first, GkObject* second);
};

#endif
