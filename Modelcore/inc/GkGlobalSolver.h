#ifndef GKGLOBALSOLVER_H
#define GKGLOBALSOLVER_H

// The branch-and-bound engine behind the kernel's global queries (closest and
// farthest points, intersections, points at a distance, first hits along a
// ray, extremes along directions). It walks tuples of nodes of one to three
// spatial trees: a tuple that may still hold answers is either solved locally
// (when its nodes are small enough) or split at its largest node, nearer half
// first. Concrete solvers derive from it and override the virtual slots; the
// answers go into a GkSolutionArray through AddSortedSolution, which also
// tightens the best answer so far that the pruning tests use.

#include "GkExtent2d.h"
#include "GkExtent3d.h"
#include "GkSolutionArray.h"
#include "GkTArray.h"
#include "GkTree.h"
#include "GkVector2d.h"
#include "GkVector3d.h"
#include "gkos_error.h"

class GkSurface;

// The operation of a solve (the codes are fixed; see the pruning tests).
typedef unsigned long GkSolverOperationType;
enum {
    GK_SOLVE_BOXES_OVERLAP = 0,
    GK_SOLVE_OPERATION_1 = 1,
    GK_SOLVE_BOXES_OVERLAP_2 = 2,
    GK_SOLVE_MINIMUM_DISTANCE = 3,
    GK_SOLVE_MAXIMUM_DISTANCE = 4,
    GK_SOLVE_ALL_TUPLES = 5,
    GK_SOLVE_AT_DISTANCE = 6,
    GK_SOLVE_ALL_TUPLES_7 = 7,
    GK_SOLVE_FIRST_HIT_ALONG_RAY = 8,
    GK_SOLVE_SIGNED_ALONG_DIRECTION = 9,
    GK_SOLVE_SIGNED_IN_PLANE = 10,
    GK_SOLVE_MINIMUM_IN_PLANE = 11,
    GK_SOLVE_MAXIMUM_IN_PLANE = 12,
    GK_SOLVE_MINIMUM_ACROSS_DIRECTION = 13,
    GK_SOLVE_MAXIMUM_ACROSS_DIRECTION = 14,
    GK_SOLVE_OVERLAP_ALONG_DIRECTION = 15,
    GK_SOLVE_OPERATION_16 = 16,
    GK_SOLVE_OPERATION_17 = 17,
    GK_SOLVE_OPERATION_18 = 18,
    GK_SOLVE_EQUAL_AXIS_DISTANCE = 19
};

// 0 minimum, 1 maximum, 2 signed minimum, 3 all answers.
typedef long GkOperationCategory;
enum {
    GK_CATEGORY_MINIMUM = 0,
    GK_CATEGORY_MAXIMUM = 1,
    GK_CATEGORY_SIGNED_MINIMUM = 2,
    GK_CATEGORY_ALL = 3
};

// 0 keeps only the best answer, any other value keeps all.
typedef long GkSolutionRequestedType;

// The order AddSortedSolution keeps: 0 by value, 1 by the first parameter,
// 2 by value then parameters, 3 before the first answer larger in both first
// parameters, 4 by the parameters.
typedef long GkSortKeyType;

class GkGlobalSolver {
public:
    GkGlobalSolver();
    GkGlobalSolver(GkTree* tree, unsigned long variables);
    GkGlobalSolver(GkTree* tree1, GkTree* tree2, unsigned long variables);
    // The solver owns none of its trees, directions or solutions.
    virtual ~GkGlobalSolver();

    // The recursion over one tuple of nodes (one entry per tree).
    virtual long SolveBranch(GkTreeNode** tuple);
    // 0 prunes the tuple; anything else keeps it.
    virtual long BranchMayContainAnswers(GkTreeNode** tuple);
    // True when every node of the tuple counts as a leaf.
    virtual long AreReadyForLocalSolve(GkTreeNode** tuple) const;
    // The tuple entry to split, and whether its second child goes first.
    virtual long FindBestSubdivisionNode(GkTreeNode** tuple, unsigned long& index, int& swap) const;
    virtual long Subdivide(GkTreeNode** tuple, GkTreeNode** first, GkTreeNode** second);
    // Solves the local problem; keepGoing 1 asks for further splitting.
    virtual long LocalSolve(GkTreeNode** tuple, int& keepGoing);
    // True when the two are the same answer.
    virtual long IdenticalSolutions(const GkSolution& a, const GkSolution& b) const;

    void SetSolverOperation(GkSolverOperationType operation) { m_eOperation = operation; }
    void SetOperationCategory(GkOperationCategory category) { m_eCategory = category; }
    void SetSolutionRequested(GkSolutionRequestedType requested) { m_eSolutionsRequested = requested; }
    void Set3DTolerance(double tolerance) { m_dTolerance = tolerance; }
    void SetBestAnswerSoFarSq(double best) { m_dBestAnswerSoFarSq = best; }
    // A tuple has room for three trees.
    void SetNumTrees(unsigned long count)
    {
        GK_ASSERT(count <= 3);
        m_lNumTrees = count <= 3 ? count : 3;
    }
    void SetNumVariables(unsigned long count) { m_lNumVariables = count; }
    void SetSolutions(GkSolutionArray* solutions) { m_pSolutions = solutions; }
    void SetAtDistance(double distance)
    {
        m_dAtDistance = distance;
        m_dAtDistanceSq = distance * distance;
    }

    // Runs one complete search; 1000 or the failing status.
    long SolveIt(GkSolverOperationType operation, GkSolutionRequestedType requested, double tolerance,
                 double bestAnswerSoFar, const GkVector3d* directions, GkSolutionArray& solutions);

    // The single entry through which local solves hand in an answer: filters
    // it against the best answer so far, drops duplicates, inserts it in the
    // key's order, merges touching answers and trims to what was requested.
    void AddSortedSolution(const GkSolution& solution, GkSortKeyType key);

    // Class-wide statistics, unsynchronised (solves run on one thread).
    static long m_slNumGlobalSolves;
    static long m_slNumNodesVisited;
    static long m_slNumLocalSolves;
    static long m_slNumNewtonSolves;

protected:
    GkSolverOperationType m_eOperation;
    GkOperationCategory m_eCategory;
    long m_bDirectionFlag;
    GkSolutionRequestedType m_eSolutionsRequested;
    unsigned long m_lNumTrees;
    unsigned long m_lNumVariables;
    GkTree* m_pTrees[3];
    double m_dTolerance;
    double m_dBestAnswerSoFarSq;
    double m_dAtDistance;
    double m_dAtDistanceSq;
    const GkVector3d* m_pDirections;
    GkSolutionArray* m_pSolutions;

private:
    GkGlobalSolver(const GkGlobalSolver&) = delete;
    GkGlobalSolver& operator=(const GkGlobalSolver&) = delete;
};

// Prints the averages of the counters over the global solves since the last
// print, with the elapsed time (end - start, in microseconds) and two caller
// counts, then resets the counters.
void my_print_gs_stats(const char* name, unsigned long start, unsigned long end, unsigned long evaluations1,
                       unsigned long evaluations2);

// Over the first count entries of the tuple that can still be split, the one
// with the longest box diagonal (ties to the later one); 99999 when none.
unsigned long my_find_largest_non_leaf(unsigned long count, GkTreeNode** tuple);

// 1 when a and b were merged into out, 0 when they stay apart (also when an
// end of a range b is unrelated to the range a).
long my_combine_min_max(GkSolverOperationType operation, const GkSolution& a, const GkSolution& b, GkSolution& out);

// Widens the range's parameters outwards to the single answer, at its end
// (where = 1) or its start (any other value).
void my_merge_single_into_range(const GkSolution& single, GkSolution& range, long where);

// The threaded point solve over a surface; it does no work.
class GkUberSolver {
public:
    GkUberSolver() {}
    virtual ~GkUberSolver();
    virtual long ThreadedSurfaceGlobalPointSolve(GkSurface& surface, const GkExtent2d& domain, unsigned long count,
                                                 GkSolverOperationType operation, GkTA<GkVector3d>& points,
                                                 double tolerance, const double* bestAnswers,
                                                 GkSolutionRequestedType requested, int flag, double distance,
                                                 GkTA<unsigned long>& indices, GkTA<GkVector2d>& parameters,
                                                 GkTA<double>& values) const;
};

#endif
