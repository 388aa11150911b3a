/*
 * Tests a branch-and-bound search over one to three trees of bounding boxes. SolveIt sets the
 * category and starting best answer from the operation, then walks tuples of nodes:
 * BranchMayContainAnswers prunes, FindBestSubdivisionNode and Subdivide split, and LocalSolve
 * handles tuples that are ready, passing answers to AddSortedSolution. The tests run whole solves
 * first, then each of these steps alone through Probe, and last the sorting and merging through
 * Collector. The statistics counters are static and shared by all solvers, so tests that check
 * their values reset them first.
 */
#include "GkGlobalSolver.h"

#include "GkLocalSolveNd.h"
#include "support/GkSolverFixtures.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

GkExtent3d Box(double x0, double y0, double z0, double x1, double y1, double z1)
{
    return GkExtent3d(GkVector3d(x0, y0, z0), GkVector3d(x1, y1, z1));
}

// Sets nothing but the box, so the node counts as a leaf until a test links children to it. Those
// children are usually locals and must live as long as the tuple that reaches them.
GkTreeNode Node(const GkExtent3d& box)
{
    GkTreeNode node;
    node.m_sBox = box;
    return node;
}

// A solver that exposes its fields and lets a test set the directions.
class Probe : public GkGlobalSolver {
public:
    Probe() {}
    Probe(GkTree* a, unsigned long n) : GkGlobalSolver(a, n) {}
    Probe(GkTree* a, GkTree* b, unsigned long n) : GkGlobalSolver(a, b, n) {}
    // Stores the pointer and not the vectors, so the array must outlive the calls on this solver.
    void SetDirections(const GkVector3d* d) { m_pDirections = d; }
    long Category() const { return m_eCategory; }
    long Flag() const { return m_bDirectionFlag; }
    // Holds a square, not a distance. For signed operations the square carries the sign, so -2 is
    // stored as -4.
    double Best() const { return m_dBestAnswerSoFarSq; }
    unsigned long Trees() const { return m_lNumTrees; }
    unsigned long Variables() const { return m_lNumVariables; }
    double Tolerance() const { return m_dTolerance; }
};

// The number of parameters comes from the list's length. The value is a plain distance, not a
// square.
GkSolution Single(double value, std::initializer_list<double> params)
{
    GkSolution s;
    s.m_lType = GK_ST_SINGLE_VALUE;
    s.m_sStart.m_dValue = value;
    unsigned long j = 0;
    for (double p : params)
        s.m_sStart.m_dParameters[j++] = p;
    s.m_lNumParameters = j;
    return s;
}

// p0 may be larger than p1: a range can run downwards, and the merging has to cope with both
// directions.
GkSolution Range(double v0, double p0, double v1, double p1)
{
    GkSolution s;
    s.m_lType = GK_ST_RANGE_OF_VALUES;
    s.m_lNumParameters = 1;
    s.m_sStart.m_dValue = v0;
    s.m_sStart.m_dParameters[0] = p0;
    s.m_sEnd.m_dValue = v1;
    s.m_sEnd.m_dParameters[0] = p1;
    return s;
}

// The distance from a fixed point P to the point (x, y, 0) of the square; its
// square is (x - Px)^2 + (y - Py)^2 + Pz^2. Leaves are solved by Newton steps
// on the gradient inside the leaf (minimum) or at the farthest corner of the
// leaf (maximum).
class PointSquareSolver : public GkGlobalSolver {
public:
    // The point tree comes first and the square second; LocalSolve relies on this order when it
    // takes the leaf box from tuple[1]. The 2 is the number of variables, x and y.
    PointSquareSolver(GkTree* point, GkTree* square, const GkVector3d& p)
        : GkGlobalSolver(point, square, 2), m_P(p)
    {
    }

    // Handles one pair of leaves and adds at most one answer. The nodes are recorded in the
    // answer, and sort key 0 leaves the filtering by best value and tolerance to
    // AddSortedSolution.
    long LocalSolve(GkTreeNode** tuple, int& keepGoing) override
    {
        // Tells the search that this pair is finished. Asking to go on from leaves would make the
        // solve fail, since they have no children to split.
        keepGoing = 0;
        ++localSolves;
        GkExtent3d const& box = tuple[1]->m_sBox;
        GkSolution s;
        s.m_lType = GK_ST_SINGLE_VALUE;
        s.m_lNumParameters = 2;
        s.m_pNodes[0] = tuple[0];
        s.m_pNodes[1] = tuple[1];
        if (m_eOperation == GK_SOLVE_MAXIMUM_DISTANCE) {
            // Each axis is decided alone, because the squared distance is a sum of one term per
            // axis. For a leaf from -1 to -0.5 and a point at x = 0.3, the offsets are 1.3 and
            // 0.8, so -1 is taken.
            double const x = std::fabs(box.m_vMin.x - m_P.x) > std::fabs(box.m_vMax.x - m_P.x) ? box.m_vMin.x
                                                                                              : box.m_vMax.x;
            double const y = std::fabs(box.m_vMin.y - m_P.y) > std::fabs(box.m_vMax.y - m_P.y) ? box.m_vMin.y
                                                                                              : box.m_vMax.y;
            s.m_sStart.m_dParameters[0] = x;
            s.m_sStart.m_dParameters[1] = y;
            s.m_sStart.m_dValue = Distance(x, y);
            AddSortedSolution(s, 0);
            return 1000;
        }
        // The gradient is zero exactly at the closest point of the plane. Its derivative is the
        // constant 2 on the diagonal, so a full Newton step from any start lands on the answer: x
        // - 2(x - p) / 2 = p.
        class Gradient : public GkEvalNFunctionsObject {
        public:
            explicit Gradient(const GkVector3d& p) : m_p(p) {}
            long Evaluate(const GkTA<double>& x, GkTA<double>& f, GkMatrix* J, int& stop) override
            {
                stop = 0;
                f[0] = 2.0 * (x[0] - m_p.x);
                f[1] = 2.0 * (x[1] - m_p.y);
                // J is null when just the function values are wanted.
                if (J) {
                    (*J)[0][0] = 2.0;
                    (*J)[0][1] = 0.0;
                    (*J)[1][0] = 0.0;
                    (*J)[1][1] = 2.0;
                }
                return 1000;
            }
            GkVector3d m_p;
        } gradient(m_P);
        // Limits the solve to this leaf, so that an answer belonging to a neighbouring leaf is not
        // added from here.
        GkExtentNd domain(2);
        domain[0] = GkExtent1d(box.m_vMin.x, box.m_vMax.x);
        domain[1] = GkExtent1d(box.m_vMin.y, box.m_vMax.y);
        GkTA<int> periodic(0, nullptr, 0);
        periodic.Add(0);
        periodic.Add(0);
        GkLocalSolveNd solver(gradient, &domain, &periodic);
        // Newton starts from the middle of the leaf.
        GkTA<double> start(0, nullptr, 0);
        start.Add((box.m_vMin.x + box.m_vMax.x) / 2.0);
        start.Add((box.m_vMin.y + box.m_vMax.y) / 2.0);
        GkTA<double> answer(0, nullptr, 0);
        int found = 0;
        solver.SolveIt(start, 1e-12, found, answer);
        // A leaf without a zero of the gradient adds nothing, and the method still returns 1000,
        // because a failure status would end the whole search.
        if (found) {
            s.m_sStart.m_dParameters[0] = answer[0];
            s.m_sStart.m_dParameters[1] = answer[1];
            s.m_sStart.m_dValue = Distance(answer[0], answer[1]);
            AddSortedSolution(s, 0);
        }
        return 1000;
    }

    double Distance(double x, double y) const
    {
        // m_P.z is the height above the square. It is constant over the square, so it changes the
        // distance but not where the minimum lies.
        return std::sqrt((x - m_P.x) * (x - m_P.x) + (y - m_P.y) * (y - m_P.y) + m_P.z * m_P.z);
    }
    double Best() const { return m_dBestAnswerSoFarSq; }

    GkVector3d m_P;
    // Counted apart from the solver's static counter, so that the two can be compared.
    int localSolves = 0;
};

// The counters live in the class and carry over from one solver, and one test, to the next.
void ResetCounters()
{
    GkGlobalSolver::m_slNumGlobalSolves = 0;
    GkGlobalSolver::m_slNumNodesVisited = 0;
    GkGlobalSolver::m_slNumLocalSolves = 0;
    GkGlobalSolver::m_slNumNewtonSolves = 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Whole solves

TEST(GkGlobalSolver, GlobalMinimumOfASmoothFunctionOfTwoVariables)
{
    // min over [-1, 1]^2 of (x - 0.3)^2 + (y + 0.2)^2: the distance from the
    // point (0.3, -0.2, 0) to the square, solved between a point tree and a
    // tree of 4096 leaves.
    ResetCounters();
    // Twelve levels of halving give 2^12 = 4096 leaves, or 8191 nodes in the whole tree.
    SquareTree square(-1.0, -1.0, 1.0, 1.0, 12);
    GkVector3d const p(0.3, -0.2, 0.0);
    GkTree point(p, 0.0, nullptr, nullptr);
    PointSquareSolver solver(&point, &square.tree, p);
    GkSolutionArray solutions;
    // The starting best of 1e20 means that no answer is known yet, and this operation needs no
    // directions.
    EXPECT_EQ(1000, solver.SolveIt(GK_SOLVE_MINIMUM_DISTANCE, 1, 1e-6, 1e20, nullptr, solutions));

    ASSERT_GE(solutions.GetSize(), 1u);
    EXPECT_NEAR(0.3, solutions[0].m_sStart.m_dParameters[0], 1e-12);
    EXPECT_NEAR(-0.2, solutions[0].m_sStart.m_dParameters[1], 1e-12);
    EXPECT_NEAR(0.0, solutions[0].m_sStart.m_dValue, 1e-12);
    // The search goes straight down to the answer and prunes everything else:
    // the counters show it without a wall-clock limit, which a loaded machine breaks.
    EXPECT_LE(solver.localSolves, 4);
    // Fewer than 100 visits against 8191 tree nodes shows that whole branches are being dropped.
    EXPECT_LT(GkGlobalSolver::m_slNumNodesVisited, 100);
    EXPECT_EQ(1, GkGlobalSolver::m_slNumGlobalSolves);
    // The static counter must agree with the number of times the override really ran.
    EXPECT_EQ(solver.localSolves, GkGlobalSolver::m_slNumLocalSolves);
    ResetCounters();
}

TEST(GkGlobalSolver, MinimumAboveTheSquarePrunesByTheBestAnswer)
{
    // The point lies 0.5 above the square: the minimum is 0.5 at (0.3, -0.2),
    // and only leaves within the tolerance of that distance are solved.
    SquareTree square(-1.0, -1.0, 1.0, 1.0, 12);
    GkVector3d const p(0.3, -0.2, 0.5);
    GkTree point(p, 0.0, nullptr, nullptr);
    PointSquareSolver solver(&point, &square.tree, p);
    GkSolutionArray solutions;
    EXPECT_EQ(1000, solver.SolveIt(GK_SOLVE_MINIMUM_DISTANCE, 1, 1e-6, 1e20, nullptr, solutions));
    ASSERT_GE(solutions.GetSize(), 1u);
    // More than one leaf may give an answer within the tolerance of the best, so each kept value
    // is checked against 0.5.
    for (unsigned long i = 0; i < solutions.GetSize(); ++i) {
        EXPECT_NEAR(0.5, solutions[i].m_sStart.m_dValue, 1e-6);
    }
    EXPECT_NEAR(0.3, solutions[0].m_sStart.m_dParameters[0], 1e-9);
    EXPECT_NEAR(-0.2, solutions[0].m_sStart.m_dParameters[1], 1e-9);
    // The best answer is kept squared: 0.5 * 0.5 = 0.25.
    EXPECT_NEAR(0.25, solver.Best(), 1e-12);
    EXPECT_LE(solver.localSolves, 8);
}

TEST(GkGlobalSolver, MaximumDistanceStartsFromZero)
{
    SquareTree square(-1.0, -1.0, 1.0, 1.0, 8);
    GkVector3d const p(0.3, -0.2, 0.0);
    GkTree point(p, 0.0, nullptr, nullptr);
    PointSquareSolver solver(&point, &square.tree, p);
    GkSolutionArray solutions;
    // For a maximum the starting value 1e20 is turned into 0; otherwise no distance could beat it.
    EXPECT_EQ(1000, solver.SolveIt(GK_SOLVE_MAXIMUM_DISTANCE, 1, 1e-6, 1e20, nullptr, solutions));
    ASSERT_EQ(1u, solutions.GetSize());
    // The farthest corner lies opposite the point on both axes: offsets of 1.3 to x = -1 and 1.2
    // to y = 1.
    EXPECT_EQ(-1.0, solutions[0].m_sStart.m_dParameters[0]);
    EXPECT_EQ(1.0, solutions[0].m_sStart.m_dParameters[1]);
    EXPECT_NEAR(std::sqrt(1.3 * 1.3 + 1.2 * 1.2), solutions[0].m_sStart.m_dValue, 1e-12);
    // The farther half goes first, so few leaves are solved.
    EXPECT_LE(solver.localSolves, 20);

    // Any other start value is used as it is: nothing can beat 100.
    GkSolutionArray none;
    // 100 is compared as a square. The largest one possible here is 1.69 + 1.44 = 3.13, so nothing
    // is kept.
    EXPECT_EQ(1000, solver.SolveIt(GK_SOLVE_MAXIMUM_DISTANCE, 1, 1e-6, 100.0, nullptr, none));
    EXPECT_EQ(0u, none.GetSize());
}

TEST(GkGlobalSolver, SingleTreeVisitsEveryLeaf)
{
    ResetCounters();
    SquareTree square(0.0, 0.0, 1.0, 1.0, 3);
    // The base class is used directly: its own LocalSolve records one answer per leaf, and with
    // one tree no tuple is pruned.
    GkGlobalSolver solver(&square.tree, 0);
    GkSolutionArray solutions;
    EXPECT_EQ(1000, solver.SolveIt(GK_SOLVE_BOXES_OVERLAP, 1, 0.0, 1e20, nullptr, solutions));
    ASSERT_EQ(8u, solutions.GetSize());
    for (unsigned long i = 0; i < 8; ++i) {
        EXPECT_EQ(1, solutions[i].m_lType);
        EXPECT_EQ(0u, solutions[i].m_lNumObjects);
        ASSERT_NE(nullptr, solutions[i].m_pNodes[0]);
        EXPECT_EQ(nullptr, solutions[i].m_pNodes[0]->m_pChild1);
        // Entries of the tuple beyond the number of trees stay null.
        EXPECT_EQ(nullptr, solutions[i].m_pNodes[1]);
    }
    // First children first: the leaves come in tree order.
    GkTreeNode* leaf = square.tree.GetFirstLeafNode();
    for (unsigned long i = 0; i < 8 && leaf; ++i, leaf = square.tree.GetNextLeafNode(leaf))
        EXPECT_EQ(leaf, solutions[i].m_pNodes[0]);
    // Three levels of halving give 8 + 4 + 2 + 1 = 15 nodes, each visited once.
    EXPECT_EQ(15, GkGlobalSolver::m_slNumNodesVisited);
    EXPECT_EQ(8, GkGlobalSolver::m_slNumLocalSolves);
    ResetCounters();
}

TEST(GkGlobalSolver, SurfacePatchNodesAreLeavesForTheSolver)
{
    // A patch node (kind 3) whose children are the cache's finer nodes.
    GkTreeNode top = Node(Box(0, 0, 0, 1, 1, 0));
    GkTreeNode fine1 = Node(Box(0, 0, 0, 0.5, 1, 0));
    GkTreeNode fine2 = Node(Box(0.5, 0, 0, 1, 1, 0));
    top.m_lKind = 3;
    top.m_pChild1 = &fine1;
    top.m_pChild2 = &fine2;
    GkTreeNode* tuple[3] = {&top, nullptr, nullptr};
    Probe solver;
    solver.SetNumTrees(1);
    // Ready although it has children: a kind 3 node counts as a leaf when its children are not of
    // kind 3 themselves.
    EXPECT_EQ(1, solver.AreReadyForLocalSolve(tuple));
    // With a kind 3 child the solver has to go one level further down.
    fine1.m_lKind = 3;
    EXPECT_EQ(0, solver.AreReadyForLocalSolve(tuple));
    // For another kind, having children is enough to make the node unready.
    top.m_lKind = 8;
    EXPECT_EQ(0, solver.AreReadyForLocalSolve(tuple));
    tuple[0] = &fine1;
    EXPECT_EQ(1, solver.AreReadyForLocalSolve(tuple));
    // Every node of the tuple must be a leaf.
    GkTreeNode* pair[3] = {&fine1, &top, nullptr};
    solver.SetNumTrees(2);
    EXPECT_EQ(0, solver.AreReadyForLocalSolve(pair));
}

TEST(GkGlobalSolver, CategoryAndDirectionFlagPerOperation)
{
    // One row per operation, with the category and direction flag that SolveIt must derive from
    // it. Operations marked -1 do not touch the flag.
    struct Case {
        unsigned long op;
        long category;
        long flag; // -1: kept from before
    };
    const Case cases[] = {{0, 3, 0},  {1, 3, 0},  {2, 3, 0},  {3, 0, -1}, {4, 1, -1}, {5, 3, 0},  {6, 3, 0},
                          {7, 3, 0},  {8, 0, -1}, {9, 2, -1}, {10, 2, 1}, {11, 0, 1}, {12, 1, 1}, {13, 0, 1},
                          {14, 1, 1}, {15, 3, 0}, {16, 0, -1}, {17, 2, 1}, {18, 3, 0}, {19, 2, 1}, {25, 3, 0}};
    // The tree is a single leaf, so each solve ends at once and what remains to check is the
    // setup.
    GkTreeNode leaf = Node(Box(0, 0, 0, 1, 1, 1));
    GkTree tree(static_cast<GkObject*>(nullptr));
    tree.SetTopNode(&leaf);
    GkVector3d const dirs[2] = {GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)};
    ReportCapture capture;
    // Running each operation from both flag values tells "kept" from "set to the same value by
    // chance".
    for (long before : {0L, 1L}) {
        for (const Case& c : cases) {
            Probe solver(&tree, 0);
            // Set the flag to a known value first through an operation that
            // sets it (11) or clears it (0).
            GkSolutionArray scratch;
            // Operation 11 leaves the flag at 1 and operation 0 leaves it at 0. This has to run on
            // the same solver as the case itself.
            solver.SolveIt(before ? 11 : 0, 1, 0.0, 1e20, dirs, scratch);
            GkSolutionArray solutions;
            EXPECT_EQ(1000, solver.SolveIt(c.op, 1, 0.0, 1e20, dirs, solutions)) << c.op;
            EXPECT_EQ(c.category, solver.Category()) << c.op;
            // A kept flag must equal the value prepared above.
            EXPECT_EQ(c.flag < 0 ? before : c.flag, solver.Flag()) << c.op;
        }
    }
}

TEST(GkGlobalSolver, ConstructorsAndSetters)
{
    Probe none;
    EXPECT_EQ(0u, none.Trees());
    EXPECT_EQ(0u, none.Variables());
    EXPECT_EQ(3, none.Category());
    SquareTree square(0.0, 0.0, 1.0, 1.0, 1);
    // The number of trees follows from the constructor used, and the number of variables is passed
    // in.
    Probe one(&square.tree, 4);
    EXPECT_EQ(1u, one.Trees());
    EXPECT_EQ(4u, one.Variables());
    Probe two(&square.tree, &square.tree, 3);
    EXPECT_EQ(2u, two.Trees());
    EXPECT_EQ(0.0, two.Tolerance());
    ReportCapture capture;
    // 5 is cut down to 3 and reported once. Tuples have three entries, so a larger count would
    // read past them.
    two.SetNumTrees(5);
    EXPECT_EQ(3u, two.Trees());
    EXPECT_EQ(1, capture.Count(1005));
}

TEST(GkGlobalSolver, BestAnswerOfOneE20IsZeroOnlyForMaximum)
{
    GkTreeNode leaf = Node(Box(0, 0, 0, 1, 1, 1));
    GkTree tree(static_cast<GkObject*>(nullptr));
    tree.SetTopNode(&leaf);
    GkVector3d const dirs[2] = {GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)};
    for (unsigned long op : {3UL, 4UL, 12UL, 14UL, 9UL}) {
        Probe solver(&tree, 0);
        GkSolutionArray solutions;
        solver.SolveIt(op, 1, 0.0, 1e20, dirs, solutions);
        // These are the maximum operations in the list. For them 1e20 becomes 0, while the others
        // keep it as the value to beat.
        bool const maximum = op == 4 || op == 12 || op == 14;
        EXPECT_EQ(maximum ? 0.0 : 1e20, solver.Best()) << op;
        // Shows that 1e20 alone is replaced: 7 is taken unchanged by both kinds of operation.
        solver.SolveIt(op, 1, 0.0, 7.0, dirs, solutions);
        EXPECT_EQ(7.0, solver.Best()) << op;
    }
}

TEST(GkGlobalSolver, UnusableSetupIsRefused)
{
    ReportCapture capture;
    GkTree empty(static_cast<GkObject*>(nullptr));
    Probe solver(&empty, 0);
    GkSolutionArray solutions;
    // A tree without a top node gives the search nothing to start from, so the solve is refused
    // with 1006 and reported once.
    EXPECT_EQ(1006, solver.SolveIt(GK_SOLVE_ALL_TUPLES, 1, 0.0, 1e20, nullptr, solutions));
    EXPECT_EQ(1, capture.Count(1006));

    GkTreeNode leaf = Node(Box(0, 0, 0, 1, 1, 1));
    GkTree tree(static_cast<GkObject*>(nullptr));
    tree.SetTopNode(&leaf);
    Probe ray(&tree, &tree, 0);
    // A ray operation cannot work without directions; a null pointer is refused before any answer
    // is added.
    EXPECT_EQ(1007, ray.SolveIt(GK_SOLVE_FIRST_HIT_ALONG_RAY, 1, 0.0, 1e20, nullptr, solutions));
    EXPECT_EQ(0u, solutions.GetSize());
}

TEST(GkGlobalSolver, LocalSolveFailureEndsTheSolve)
{
    class Failing : public GkGlobalSolver {
    public:
        using GkGlobalSolver::GkGlobalSolver;
        // Fails on the first leaf it is given, so the test can follow the status on its way up.
        long LocalSolve(GkTreeNode**, int& keepGoing) override
        {
            keepGoing = 0;
            return 1007;
        }
    };
    SquareTree square(0.0, 0.0, 1.0, 1.0, 2);
    Failing solver(&square.tree, 0);
    GkSolutionArray solutions;
    ReportCapture capture;
    // The status from LocalSolve must come back unchanged. The first failure ends the search: a
    // second failing leaf would raise the count checked below.
    EXPECT_EQ(1007, solver.SolveIt(GK_SOLVE_ALL_TUPLES, 1, 0.0, 1e20, nullptr, solutions));
    // Reported by the failing level, each recursion level and the solve.
    EXPECT_EQ(2 + 1 + 1, capture.Count(1007));
    EXPECT_NE(std::string::npos, capture.Text().find("GkGlobalSolver("));
}

TEST(GkGlobalSolver, KeepGoingOnLeavesEndsWithFailure)
{
    class Greedy : public GkGlobalSolver {
    public:
        using GkGlobalSolver::GkGlobalSolver;
        long LocalSolve(GkTreeNode**, int& keepGoing) override
        {
            // Asks for further splitting although the tuple is already made of leaves.
            keepGoing = 1;
            return 1000;
        }
    };
    SquareTree square(0.0, 0.0, 1.0, 1.0, 1);
    Greedy solver(&square.tree, 0);
    GkSolutionArray solutions;
    ReportCapture capture;
    EXPECT_EQ(1001, solver.SolveIt(GK_SOLVE_ALL_TUPLES, 1, 0.0, 1e20, nullptr, solutions));
    // The 1005 is raised when no splittable node can be found; the resulting 1001 is then reported
    // on more than one level on the way up.
    EXPECT_EQ(1, capture.Count(1005));
    EXPECT_GE(capture.Count(1001), 2);
}

// ---------------------------------------------------------------------------
// Pruning tests

TEST(GkGlobalSolver, PruningWithTwoTrees)
{
    // dirs spans the xy plane, with x as the ray. down gives z as a single direction and leaves
    // the second vector zero.
    GkVector3d const dirs[2] = {GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)};
    GkVector3d const down[2] = {GkVector3d(0, 0, 1), GkVector3d(0, 0, 0)};
    // One call of BranchMayContainAnswers on a pair of boxes. best is a square and at is a plain
    // distance; dirs may be null for operations that do not use directions.
    struct Case {
        const char* name;
        unsigned long op;
        GkExtent3d b0, b1;
        double tol, best, at;
        const GkVector3d* dirs;
        // 0 prunes and each other value keeps the pair. Operations 5 and 7 keep by returning the
        // status 1000 instead of 1.
        long expected;
    };
    GkExtent3d const origin = Box(0, 0, 0, 0, 0, 0);
    GkExtent3d const far = Box(3, 0, 0, 4, 1, 1); // distances 3 to sqrt(18)
    // For the minimum, best 4 means distance 2: the nearest distance 3 exceeds 2 + 0.5 and is
    // pruned, but not 2 + 1.5. For the maximum, best 25 means 5: sqrt(18) = 4.24 plus 0.5 falls
    // short, plus 1.0 does not. The "at" rows need the wanted distance within the range 3 to 4.24
    // widened by the tolerance: 2 + 0.5 misses it and 5 - 1.0 lies in it. The "axis" rows compare
    // distances from the z axis, 1 against 5 or 1 against 1, whatever the height.
    const Case cases[] = {
        {"overlap within tol", 0, Box(0, 0, 0, 1, 1, 1), Box(1.5, 0, 0, 2, 1, 1), 0.6, 0, 0, nullptr, 1},
        {"overlap beyond tol", 0, Box(0, 0, 0, 1, 1, 1), Box(1.5, 0, 0, 2, 1, 1), 0.4, 0, 0, nullptr, 0},
        {"overlap op 2", 2, Box(0, 0, 0, 1, 1, 1), Box(1.5, 0, 0, 2, 1, 1), 0.4, 0, 0, nullptr, 0},
        {"min no best", 3, origin, far, 0.5, 1e20, 0, nullptr, 1},
        {"min pruned", 3, origin, far, 0.5, 4.0, 0, nullptr, 0},
        {"min within tol", 3, origin, far, 1.5, 4.0, 0, nullptr, 1},
        {"max pruned", 4, origin, far, 0.5, 25.0, 0, nullptr, 0},
        {"max within tol", 4, origin, far, 1.0, 25.0, 0, nullptr, 1},
        {"at nearer than range", 6, origin, far, 0.5, 0, 2.0, nullptr, 0},
        {"at nearer within tol", 6, origin, far, 1.5, 0, 2.0, nullptr, 1},
        {"at farther than range", 6, origin, far, 0.5, 0, 5.0, nullptr, 0},
        {"at farther within tol", 6, origin, far, 1.0, 0, 5.0, nullptr, 1},
        {"at inside range", 6, origin, far, 0.0, 0, 4.0, nullptr, 1},
        {"ray: behind origin", 8, origin, Box(-3, -0.5, -0.5, -2, 0.5, 0.5), 0.0, 1e20, 0, dirs, 0},
        {"ray: ahead", 8, origin, Box(2, -0.5, -0.5, 3, 0.5, 0.5), 0.0, 1e20, 0, dirs, 1},
        {"ray: ahead beyond best", 8, origin, Box(2, -0.5, -0.5, 3, 0.5, 0.5), 0.0, 1.0, 0, dirs, 0},
        {"ray: off the line", 8, origin, Box(2, 3, -0.5, 3, 4, 0.5), 0.0, 1e20, 0, dirs, 0},
        {"signed along: off the line", 9, origin, Box(4.5, 4.5, -0.5, 5.5, 5.5, 0.5), 0.0, 1e20, 0, dirs, 0},
        {"signed along: kept", 9, origin, Box(4.5, -0.5, -0.5, 5.5, 0.5, 0.5), 0.0, 1e20, 0, dirs, 1},
        {"signed along: beyond best", 9, origin, Box(4.5, -0.5, -0.5, 5.5, 0.5, 0.5), 0.0, 1.0, 0, dirs, 0},
        {"in plane: off the plane", 11, origin, Box(-0.5, 4.5, 9.5, 0.5, 5.5, 10.5), 0.0, 1e20, 0, dirs, 0},
        {"in plane: signed", 10, origin, Box(-0.5, 4.5, -0.5, 0.5, 5.5, 0.5), 0.0, 1.0, 0, dirs, 0},
        {"in plane: signed kept", 10, origin, Box(-0.5, 4.5, -0.5, 0.5, 5.5, 0.5), 0.0, 1e20, 0, dirs, 1},
        {"in plane: minimum", 11, origin, Box(-0.5, 4.5, -0.5, 0.5, 5.5, 0.5), 0.0, 1.0, 0, dirs, 0},
        {"in plane: maximum", 12, origin, Box(-0.5, 4.5, -0.5, 0.5, 5.5, 0.5), 0.0, 100.0, 0, dirs, 0},
        {"in plane: maximum kept", 12, origin, Box(-0.5, 4.5, -0.5, 0.5, 5.5, 0.5), 0.0, 1.0, 0, dirs, 1},
        {"across: minimum", 13, origin, Box(2.5, -0.5, 9.5, 3.5, 0.5, 10.5), 0.0, 1.0, 0, down, 0},
        {"across: minimum kept", 13, origin, Box(2.5, -0.5, 9.5, 3.5, 0.5, 10.5), 0.0, 5.0, 0, down, 1},
        {"across: maximum", 14, origin, Box(2.5, -0.5, 9.5, 3.5, 0.5, 10.5), 0.0, 25.0, 0, down, 0},
        {"across: overlap", 15, origin, Box(2.5, -0.5, 9.5, 3.5, 0.5, 10.5), 0.0, 0, 0, down, 0},
        {"across: overlap kept", 15, origin, Box(2.5, -0.5, 9.5, 3.5, 0.5, 10.5), 2.5, 0, 0, down, 1},
        {"axis: different radii", 19, Box(1, 0, 0, 1, 0, 0), Box(5, 0, 3, 5, 0, 3), 1.0, 0, 0, down, 0},
        {"axis: equal radii", 19, Box(1, 0, 0, 1, 0, 0), Box(0, 1, 3, 0, 1, 3), 0.0, 0, 0, down, 1},
        {"keep 5", 5, origin, far, 0.0, 0, 0, nullptr, 1000},
        {"keep 7", 7, origin, far, 0.0, 0, 0, nullptr, 1000},
    };
    for (const Case& c : cases) {
        GkTreeNode n0 = Node(c.b0), n1 = Node(c.b1);
        GkTreeNode* tuple[3] = {&n0, &n1, nullptr};
        Probe solver;
        // The setters replace what SolveIt would prepare, so the pruning step can be called
        // without running a search.
        solver.SetNumTrees(2);
        solver.SetSolverOperation(c.op);
        solver.Set3DTolerance(c.tol);
        solver.SetBestAnswerSoFarSq(c.best);
        solver.SetAtDistance(c.at);
        solver.SetDirections(c.dirs);
        ReportCapture capture;
        long const result = solver.BranchMayContainAnswers(tuple);
        if (c.expected == 0)
            EXPECT_EQ(0, result) << c.name;
        else
            EXPECT_EQ(c.expected, result) << c.name;
        // Pruning or keeping a pair is a normal result and must not raise a report.
        EXPECT_TRUE(capture.codes.empty()) << c.name;
    }
}

TEST(GkGlobalSolver, OperationsWithoutABaseTestReportAndKeep)
{
    // The boxes are far apart, so keeping the pair cannot come from a distance test that happened
    // to pass.
    GkTreeNode n0 = Node(Box(0, 0, 0, 1, 1, 1)), n1 = Node(Box(50, 50, 50, 51, 51, 51));
    GkTreeNode* tuple[3] = {&n0, &n1, nullptr};
    for (unsigned long op : {1UL, 16UL, 17UL, 18UL, 20UL, 99UL}) {
        Probe solver;
        solver.SetNumTrees(2);
        solver.SetSolverOperation(op);
        ReportCapture capture;
        // 1000 is non-zero and therefore keeps the branch. An operation without a test must not
        // lose answers, so it costs time instead.
        EXPECT_EQ(1000, solver.BranchMayContainAnswers(tuple)) << op;
        EXPECT_EQ(1, capture.Count(1001)) << op;
        EXPECT_NE(std::string::npos, capture.Text().find("Message=ERR")) << op;
    }
    // One tree: every tuple is kept, without a report.
    Probe single;
    // The solver goes by this count and not by the tuple, whose second entry is still filled in.
    single.SetNumTrees(1);
    single.SetSolverOperation(3);
    ReportCapture capture;
    EXPECT_EQ(1, single.BranchMayContainAnswers(tuple));
    EXPECT_TRUE(capture.codes.empty());
}

TEST(GkGlobalSolver, FailingGeometryInAPruningTestKeepsTheTuple)
{
    // A zero direction has no closest point on its line: the routine's
    // failure is reported and returned, and any non-zero answer keeps.
    GkVector3d const zero[2] = {GkVector3d(0, 0, 0), GkVector3d(0, 1, 0)};
    // With a proper x direction this same pair is pruned by operation 8, as the box lies behind
    // the origin. It is kept here because the failure status 1007 is non-zero.
    GkTreeNode n0 = Node(Box(0, 0, 0, 0, 0, 0)), n1 = Node(Box(-3, -0.5, -0.5, -2, 0.5, 0.5));
    GkTreeNode* tuple[3] = {&n0, &n1, nullptr};
    for (unsigned long op : {8UL, 9UL}) {
        Probe solver;
        solver.SetNumTrees(2);
        solver.SetSolverOperation(op);
        solver.SetBestAnswerSoFarSq(1e20);
        solver.SetDirections(zero);
        ReportCapture capture;
        EXPECT_EQ(1007, solver.BranchMayContainAnswers(tuple)) << op;
        EXPECT_GE(capture.Count(1007), 1) << op;
        EXPECT_NE(std::string::npos, capture.Text().find("GkGlobalSolver(")) << op;
    }
}

TEST(GkGlobalSolver, DistanceTestsWithThreeTreesAssert)
{
    GkTreeNode n0 = Node(Box(0, 0, 0, 1, 1, 1)), n1 = Node(Box(2, 0, 0, 3, 1, 1)), n2 = Node(Box(0, 0, 0, 1, 1, 1));
    GkTreeNode* tuple[3] = {&n0, &n1, &n2};
    Probe solver;
    solver.SetNumTrees(3);
    solver.SetSolverOperation(3);
    solver.SetBestAnswerSoFarSq(1e20);
    ReportCapture capture;
    // A distance bound is defined for a pair. With three trees the solver reports the misuse and
    // keeps the tuple.
    EXPECT_EQ(1, solver.BranchMayContainAnswers(tuple));
    EXPECT_EQ(1, capture.Count(1005));
    // Overlap with three trees checks every pair.
    solver.SetSolverOperation(0);
    // The first and third boxes coincide, but the second starts at x = 2 and misses them both; one
    // separate pair is enough to prune.
    EXPECT_EQ(0, solver.BranchMayContainAnswers(tuple));
    // Moving the second box's near side to 0.5 makes the three boxes overlap pairwise.
    n1.m_sBox = Box(0.5, 0, 0, 3, 1, 1);
    EXPECT_EQ(1, solver.BranchMayContainAnswers(tuple));
}

// ---------------------------------------------------------------------------
// Subdivision

TEST(GkGlobalSolver, SubdivisionChoosesTheLargestNodeAndOrdersItsChildren)
{
    // Two equally large splittable nodes: the second tree's node is split.
    GkTreeNode a = Node(Box(0, 0, 0, 2, 1, 1)), a1 = Node(Box(0, 0, 0, 1, 1, 1)), a2 = Node(Box(1, 0, 0, 2, 1, 1));
    GkTreeNode b = Node(Box(5, 0, 0, 7, 1, 1)), b1 = Node(Box(5, 0, 0, 6, 1, 1)), b2 = Node(Box(6, 0, 0, 7, 1, 1));
    a.m_pChild1 = &a1;
    a.m_pChild2 = &a2;
    b.m_pChild1 = &b1;
    b.m_pChild2 = &b2;
    GkTreeNode* tuple[3] = {&a, &b, nullptr};
    // Both boxes have the same size, so the tie goes to the later entry.
    EXPECT_EQ(1u, my_find_largest_non_leaf(2, tuple));

    // swap tells whether the second child is to be visited first.
    struct Case {
        unsigned long op;
        int swap;
    };
    // b's second child (6..7) is farther from a's centre (1) than its first.
    const Case cases[] = {{0, 0}, {3, 0}, {4, 1}, {10, 0}, {11, 0}, {12, 1}, {13, 0}, {14, 1}, {5, 0}};
    for (const Case& c : cases) {
        Probe solver;
        solver.SetNumTrees(2);
        solver.SetSolverOperation(c.op);
        // 7 is neither a valid index nor a valid swap value, so an output left unset would show.
        unsigned long index = 7;
        int swap = 7;
        EXPECT_EQ(1000, solver.FindBestSubdivisionNode(tuple, index, swap)) << c.op;
        EXPECT_EQ(1u, index) << c.op;
        EXPECT_EQ(c.swap, swap) << c.op;

        GkTreeNode* first[3] = {nullptr, nullptr, nullptr};
        GkTreeNode* second[3] = {nullptr, nullptr, nullptr};
        // Makes the same choice by itself. The entry that is not split is copied into both new
        // tuples, and first holds the child to visit first.
        EXPECT_EQ(1000, solver.Subdivide(tuple, first, second));
        EXPECT_EQ(&a, first[0]);
        EXPECT_EQ(&a, second[0]);
        EXPECT_EQ(c.swap ? &b2 : &b1, first[1]);
        EXPECT_EQ(c.swap ? &b1 : &b2, second[1]);
    }

    // The nearer child first when the point lies at the far end.
    GkTreeNode p = Node(Box(6.9, 0.5, 0.5, 6.9, 0.5, 0.5));
    GkTreeNode* nearTuple[3] = {&p, &b, nullptr};
    Probe solver;
    solver.SetNumTrees(2);
    solver.SetSolverOperation(3);
    unsigned long index = 0;
    int swap = 0;
    EXPECT_EQ(1000, solver.FindBestSubdivisionNode(nearTuple, index, swap));
    EXPECT_EQ(1u, index);
    EXPECT_EQ(1, swap);
}

TEST(GkGlobalSolver, DirectionalOrders)
{
    GkTreeNode o = Node(Box(0, 0, 0, 0, 0, 0));
    GkTreeNode b = Node(Box(0, 0, 0, 2, 1, 1)), b1 = Node(Box(0, 0, 0, 1, 1, 1)), b2 = Node(Box(1, 0, 0, 2, 1, 1));
    b.m_pChild1 = &b1;
    b.m_pChild2 = &b2;
    GkTreeNode* tuple[3] = {&o, &b, nullptr};
    // Along +x the child with the smaller x is met first, which is the stored order; along -x the
    // children must be swapped.
    for (double sign : {1.0, -1.0}) {
        GkVector3d const dirs[2] = {GkVector3d(sign, 0, 0), GkVector3d(0, 1, 0)};
        for (unsigned long op : {8UL, 9UL}) {
            Probe solver;
            solver.SetNumTrees(2);
            solver.SetSolverOperation(op);
            solver.SetDirections(dirs);
            unsigned long index = 0;
            int swap = 7;
            EXPECT_EQ(1000, solver.FindBestSubdivisionNode(tuple, index, swap));
            EXPECT_EQ(1u, index);
            EXPECT_EQ(sign < 0 ? 1 : 0, swap) << op;
        }
    }

    // Operation 8 orders the second entry's children; when that entry is a
    // leaf while the first is split, there is nothing to order.
    GkTreeNode* reversed[3] = {&b, &o, nullptr};
    GkVector3d const back[2] = {GkVector3d(-1, 0, 0), GkVector3d(0, 1, 0)};
    Probe solver;
    solver.SetNumTrees(2);
    solver.SetSolverOperation(8);
    solver.SetDirections(back);
    unsigned long index = 7;
    int swap = 7;
    EXPECT_EQ(1000, solver.FindBestSubdivisionNode(reversed, index, swap));
    EXPECT_EQ(0u, index);
    // With this backward direction a swap would be due if the children of b were ordered. The
    // result is 0 and not the 7 put in before, so the output is written in this case too.
    EXPECT_EQ(0, swap);
}

TEST(GkGlobalSolver, NothingToSplit)
{
    GkTreeNode a = Node(Box(0, 0, 0, 1, 1, 1)), b = Node(Box(2, 0, 0, 3, 1, 1));
    GkTreeNode* tuple[3] = {&a, &b, nullptr};
    Probe solver;
    solver.SetNumTrees(2);
    ReportCapture capture;
    // 99999 is the answer for "no node can be split". It must not be used as an index, because
    // tuples have three entries.
    EXPECT_EQ(99999u, my_find_largest_non_leaf(2, tuple));
    EXPECT_EQ(1, capture.Count(1005));
    unsigned long index = 0;
    int swap = 0;
    // Runs the same search again, which adds the second 1005, and then turns the missing index
    // into a failure status of its own.
    EXPECT_EQ(1001, solver.FindBestSubdivisionNode(tuple, index, swap));
    EXPECT_EQ(2, capture.Count(1005));
    EXPECT_EQ(1, capture.Count(1001));
}

TEST(GkGlobalSolver, ZeroSizeSplittableNodeCanBeChosen)
{
    // a1 and a2 are copied before a gets its children, so the copies are leaves.
    GkTreeNode a = Node(Box(1, 1, 1, 1, 1, 1)), a1 = a, a2 = a;
    a.m_pChild1 = &a1;
    a.m_pChild2 = &a2;
    GkTreeNode leaf = Node(Box(0, 0, 0, 5, 5, 5));
    GkTreeNode* tuple[3] = {&a, &leaf, nullptr};
    // A size of 0 must still win against "nothing found yet", and the much larger leaf does not
    // count because it cannot be split.
    EXPECT_EQ(0u, my_find_largest_non_leaf(2, tuple));
}

// ---------------------------------------------------------------------------
// Statistics

TEST(GkGlobalSolver, PrintStatsAfterLoading)
{
    ResetCounters();
    ReportCapture capture;
    // The two times are in millionths of a second: 3500000 - 1000000 gives 2.5. No solve has been
    // counted, so 1 is printed as the number of solves, which avoids a division by zero in the
    // averages.
    my_print_gs_stats("Curve/Curve", 1000000, 3500000, 7, 8);
    ASSERT_EQ(3u, capture.pieces.size());
    EXPECT_EQ("\n Curve/Curve - Time = 2.500000 # GlobalSolves = 1, Ave. Nodes Visited = 0.000000\n",
              capture.pieces[0]);
    EXPECT_EQ("                      Ave. Local Solves = 0.000000,  Ave. Newton Solves = 0.000000\n",
              capture.pieces[1]);
    EXPECT_EQ("                      # Evaluations 1 = 7,  # Evaluations 2 = 8\n", capture.pieces[2]);
    // The printed 1 must not remain in the counter.
    EXPECT_EQ(0, GkGlobalSolver::m_slNumGlobalSolves);
}

TEST(GkGlobalSolver, PrintStatsAveragesAndResets)
{
    ResetCounters();
    SquareTree square(0.0, 0.0, 1.0, 1.0, 3);
    GkGlobalSolver solver(&square.tree, 0);
    GkSolutionArray solutions;
    solver.SolveIt(GK_SOLVE_ALL_TUPLES, 1, 0.0, 1e20, nullptr, solutions);
    // Two equal solves visit 30 nodes and 16 leaves in total, which gives the averages 15 and 8
    // below.
    solver.SolveIt(GK_SOLVE_ALL_TUPLES, 1, 0.0, 1e20, nullptr, solutions);
    // Set by hand, since this solver runs no Newton steps: 3 over 2 solves prints as 1.5.
    GkGlobalSolver::m_slNumNewtonSolves = 3;
    ReportCapture capture;
    my_print_gs_stats("S", 5, 5, 0, 0);
    ASSERT_EQ(3u, capture.pieces.size());
    EXPECT_EQ("\n S - Time = 0.000000 # GlobalSolves = 2, Ave. Nodes Visited = 15.000000\n", capture.pieces[0]);
    EXPECT_EQ("                      Ave. Local Solves = 8.000000,  Ave. Newton Solves = 1.500000\n",
              capture.pieces[1]);
    // Printing also clears the four counters, so the next report starts from zero.
    EXPECT_EQ(0, GkGlobalSolver::m_slNumGlobalSolves);
    EXPECT_EQ(0, GkGlobalSolver::m_slNumNodesVisited);
    EXPECT_EQ(0, GkGlobalSolver::m_slNumLocalSolves);
    EXPECT_EQ(0, GkGlobalSolver::m_slNumNewtonSolves);
}

TEST(GkGlobalSolver, UberSolverDoesNothing)
{
    GkUberSolver uber;
    GkTA<GkVector3d> points(0, nullptr, 0);
    GkTA<unsigned long> indices(0, nullptr, 0);
    GkTA<GkVector2d> params(0, nullptr, 0);
    GkTA<double> values(0, nullptr, 0);
    // A known entry, to show that the call neither empties nor extends the output array.
    values.Add(4.0);
    GkExtent2d domain(GkVector2d(0, 0), GkVector2d(1, 1));
    // The surface is not looked at: any storage stands in for it.
    alignas(16) static char storage[256];
    EXPECT_EQ(1000, uber.ThreadedSurfaceGlobalPointSolve(*reinterpret_cast<GkSurface*>(storage), domain, 0, 3, points,
                                                          0.0, nullptr, 1, 0, 0.0, indices, params, values));
    EXPECT_EQ(1u, values.GetSize());
    EXPECT_EQ(4.0, values[0]);
}

// ---------------------------------------------------------------------------
// Sorting and merging of answers

namespace {

// A solver ready to receive answers without running a search.
struct Collector {
    // Sets up by hand what SolveIt would derive. The category is independent of the operation
    // here, so the caller has to pass the one that belongs to it: 0 for minimum, 1 for maximum, 2
    // for signed and 3 for no filtering by best value.
    Collector(unsigned long op, long category, double tol, double best, long requested = 1)
    {
        solver.SetSolverOperation(op);
        solver.SetOperationCategory(category);
        solver.Set3DTolerance(tol);
        solver.SetBestAnswerSoFarSq(best);
        solver.SetSolutionRequested(requested);
        // The solver keeps a pointer to this object's own array, so a copied Collector would go on
        // writing into the original.
        solver.SetSolutions(&solutions);
    }
    // Lists the values in stored order, so that a comparison checks sorting and filtering
    // together.
    std::vector<double> Values()
    {
        std::vector<double> v;
        for (unsigned long i = 0; i < solutions.GetSize(); ++i)
            v.push_back(solutions[i].m_sStart.m_dValue);
        return v;
    }
    std::vector<double> FirstParameters()
    {
        std::vector<double> v;
        for (unsigned long i = 0; i < solutions.GetSize(); ++i)
            v.push_back(solutions[i].m_sStart.m_dParameters[0]);
        return v;
    }
    // Declared before the solver, so the array is built first and destroyed last, while the solver
    // points to it.
    GkSolutionArray solutions;
    Probe solver;
};

} // namespace

TEST(GkGlobalSolverSorting, MinimumFilterAndTrim)
{
    // With 1 the answers within the tolerance of the best are kept, with 0 just the best one.
    for (long requested : {1L, 0L}) {
        Collector c(GK_SOLVE_MINIMUM_DISTANCE, 0, 1e-3, 1e20, requested);
        c.solver.AddSortedSolution(Single(1.0, {0.1}), 0);
        c.solver.AddSortedSolution(Single(1.0005, {0.2}), 0);
        // 1.002 lies beyond 1.0 + 0.001 and is dropped in both modes; 1.0005 lies within it.
        c.solver.AddSortedSolution(Single(1.002, {0.3}), 0);
        if (requested)
            EXPECT_EQ((std::vector<double>{1.0, 1.0005}), c.Values());
        else
            EXPECT_EQ((std::vector<double>{1.0}), c.Values());
        EXPECT_EQ(1.0, c.solver.Best());
    }
    // A better answer arriving later trims the worse ones.
    Collector c(GK_SOLVE_MINIMUM_DISTANCE, 0, 1e-3, 1e20);
    c.solver.AddSortedSolution(Single(2.0, {0.1}), 0);
    c.solver.AddSortedSolution(Single(1.0, {0.2}), 0);
    // The 2.0 was accepted while it was the best. Once 1.0 arrives, it lies outside the tolerance
    // and is removed.
    EXPECT_EQ((std::vector<double>{1.0}), c.Values());
}

TEST(GkGlobalSolverSorting, MaximumComesFirst)
{
    Collector c(GK_SOLVE_MAXIMUM_DISTANCE, 1, 0.1, 0.0);
    for (double v : {5.0, 7.0, 7.05, 6.0})
        c.solver.AddSortedSolution(Single(v, {v}), 0);
    // 7 removes the 5, 7.05 goes in front and keeps 7 because that is within 0.1, and 6 arrives
    // too low to be added.
    EXPECT_EQ((std::vector<double>{7.05, 7.0}), c.Values());
    EXPECT_DOUBLE_EQ(7.05 * 7.05, c.solver.Best());
}

TEST(GkGlobalSolverSorting, SignedFilter)
{
    Collector c(GK_SOLVE_SIGNED_ALONG_DIRECTION, 2, 0.01, 1e20);
    c.solver.AddSortedSolution(Single(-2.0, {0.1}), 0);
    c.solver.AddSortedSolution(Single(-1.995, {0.2}), 0);
    c.solver.AddSortedSolution(Single(-1.5, {0.3}), 0);
    EXPECT_EQ((std::vector<double>{-2.0, -1.995}), c.Values());
    // The square keeps the sign of the value: -2 gives -4. A plain square would make -2 look worse
    // than -1.5. The limit for keeping answers is -2 + 0.01 = -1.99, so -1.995 stays and -1.5
    // goes.
    EXPECT_EQ(-4.0, c.solver.Best());
}

TEST(GkGlobalSolverSorting, RangesMergeAndSinglesJoinThem)
{
    Collector c(GK_SOLVE_ALL_TUPLES, 3, 0.0, 0.0);
    c.solver.AddSortedSolution(Range(1.0, 0.1, 1.0, 0.3), 1);
    // Starts where the first range ends and at the same value, so the two become one range from
    // 0.1 to 0.6.
    c.solver.AddSortedSolution(Range(1.0, 0.3, 1.0, 0.6), 1);
    ASSERT_EQ(1u, c.solutions.GetSize());
    EXPECT_EQ(GK_ST_RANGE_OF_VALUES, c.solutions[0].m_lType);
    EXPECT_EQ(0.1, c.solutions[0].m_sStart.m_dParameters[0]);
    EXPECT_EQ(0.6, c.solutions[0].m_sEnd.m_dParameters[0]);

    // 0.65 is 0.05 past the end of the range, too far to join it, so it stays as an answer of its
    // own.
    c.solver.AddSortedSolution(Single(1.0, {0.65}), 1);
    ASSERT_EQ(2u, c.solutions.GetSize());
    // Lies exactly on the end of the range and is absorbed, so the count does not change.
    c.solver.AddSortedSolution(Single(1.0, {0.6}), 1);
    ASSERT_EQ(2u, c.solutions.GetSize());
    EXPECT_EQ(0.1, c.solutions[0].m_sStart.m_dParameters[0]);
    EXPECT_EQ(0.6, c.solutions[0].m_sEnd.m_dParameters[0]);
    EXPECT_EQ(0.65, c.solutions[1].m_sStart.m_dParameters[0]);

    // A single just beyond the start widens the range outwards.
    c.solver.AddSortedSolution(Single(1.0, {0.1 - 5e-7}), 1);
    ASSERT_EQ(2u, c.solutions.GetSize());
    // The gap of 5e-7 is small enough to join. The start parameter moves, while the range keeps
    // its own value.
    EXPECT_EQ(0.1 - 5e-7, c.solutions[0].m_sStart.m_dParameters[0]);
    EXPECT_EQ(1.0, c.solutions[0].m_sStart.m_dValue);
}

TEST(GkGlobalSolverSorting, DuplicatesAreDropped)
{
    Collector c(GK_SOLVE_ALL_TUPLES, 3, 0.0, 0.0);
    GkTreeNode n1, n2;
    GkSolution a = Single(2.0, {0.5, 0.25});
    a.m_pNodes[0] = &n1;
    c.solver.AddSortedSolution(a, 4);
    // The value is off by 5e-7 and the parameter by a relative 1e-13, both small enough to count
    // as equal. The tree node differs, but it plays no part in the comparison.
    GkSolution b = Single(2.0 + 5e-7, {0.5 * (1.0 + 1e-13), 0.25});
    b.m_pNodes[0] = &n2;
    c.solver.AddSortedSolution(b, 4);
    EXPECT_EQ(1u, c.solutions.GetSize());
    // A parameter difference of 1e-9 is already enough for a separate answer, so parameters are
    // compared more strictly than values.
    c.solver.AddSortedSolution(Single(2.0, {0.5 + 1e-9, 0.25}), 4);
    EXPECT_EQ(2u, c.solutions.GetSize());
}

TEST(GkGlobalSolverSorting, IdenticalSolutions)
{
    Probe solver;
    GkSolution a = Range(1.0, 0.2, 3.0, 0.8);
    GkSolution b = a;
    b.m_sEnd.m_dValue = 7.0; // end values are not compared
    EXPECT_EQ(1, solver.IdenticalSolutions(a, b));
    // The parameters of the end are compared, although its value is not.
    b.m_sEnd.m_dParameters[0] = 0.81;
    EXPECT_EQ(0, solver.IdenticalSolutions(a, b));
    GkSolution c = a;
    c.m_lType = GK_ST_SINGLE_VALUE;
    EXPECT_EQ(0, solver.IdenticalSolutions(a, c));
    GkSolution d = a;
    d.m_lNumObjects = 1;
    EXPECT_EQ(0, solver.IdenticalSolutions(a, d));
    GkSolution e = a;
    // 2e-6 is too much for the start value, whereas the 5e-7 in the duplicate test above still
    // passes.
    e.m_sStart.m_dValue += 2e-6;
    EXPECT_EQ(0, solver.IdenticalSolutions(a, e));
    GkTreeNode node;
    GkSolution f = a, g = a;
    f.m_lNumObjects = g.m_lNumObjects = 1;
    // Just the address matters here; the object behind it is not used as a GkObject.
    f.m_pObjects[0] = reinterpret_cast<GkObject*>(&node);
    EXPECT_EQ(0, solver.IdenticalSolutions(f, g));
}

TEST(GkGlobalSolverSorting, KeyOneOrdersByFirstParameter)
{
    {
        Collector c(GK_SOLVE_ALL_TUPLES, 3, 0.0, 0.0);
        c.solver.AddSortedSolution(Range(1.0, 0.5, 1.0, 0.7), 1);
        // The first parameters are equal, but the values 5 and 1 differ too much to merge. On such
        // a tie the single goes before the range.
        c.solver.AddSortedSolution(Single(5.0, {0.5}), 1);
        ASSERT_EQ(2u, c.solutions.GetSize());
        EXPECT_EQ(GK_ST_SINGLE_VALUE, c.solutions[0].m_lType);
    }
    {
        Collector c(GK_SOLVE_ALL_TUPLES, 3, 0.0, 0.0);
        c.solver.AddSortedSolution(Single(5.0, {0.5}), 1);
        // The same two answers in the other order of arrival must give the same list.
        c.solver.AddSortedSolution(Range(1.0, 0.5, 1.0, 0.7), 1);
        ASSERT_EQ(2u, c.solutions.GetSize());
        EXPECT_EQ(GK_ST_SINGLE_VALUE, c.solutions[0].m_lType);
        c.solver.AddSortedSolution(Single(5.0, {0.2}), 1);
        EXPECT_EQ((std::vector<double>{0.2, 0.5, 0.5}), c.FirstParameters());
    }
}

TEST(GkGlobalSolverSorting, ParameterKeys)
{
    {
        // Key 4: the first parameter beyond the relative tolerance decides.
        Collector c(GK_SOLVE_ALL_TUPLES, 3, 0.0, 0.0);
        c.solver.AddSortedSolution(Single(1.0, {0.5, 0.7}), 4);
        c.solver.AddSortedSolution(Single(1.0, {0.5, 0.3}), 4);
        c.solver.AddSortedSolution(Single(1.0, {0.2, 0.9}), 4);
        c.solver.AddSortedSolution(Single(1.0, {0.5 + 1e-9, 0.1}), 4);
        ASSERT_EQ(4u, c.solutions.GetSize());
        // The entry at 0.5 + 1e-9 stands before those at 0.5: the ordering treats the first
        // parameters as equal, so the second one decides, 0.1 before 0.3. Dropping duplicates is
        // stricter, and so the entry is still kept.
        const double expected[4][2] = {{0.2, 0.9}, {0.5 + 1e-9, 0.1}, {0.5, 0.3}, {0.5, 0.7}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(expected[i][0], c.solutions[i].m_sStart.m_dParameters[0]) << i;
            EXPECT_EQ(expected[i][1], c.solutions[i].m_sStart.m_dParameters[1]) << i;
        }
    }
    {
        // Key 3: before the first answer larger in both parameters.
        Collector c(GK_SOLVE_ALL_TUPLES, 3, 0.0, 0.0);
        c.solver.AddSortedSolution(Single(1.0, {0.5, 0.5}), 3);
        c.solver.AddSortedSolution(Single(1.0, {0.2, 0.7}), 3);
        c.solver.AddSortedSolution(Single(1.0, {0.1, 0.1}), 3);
        // The second answer (0.2, 0.7) is appended, since (0.5, 0.5) is larger in one parameter
        // only. (0.1, 0.1) is smaller in both and goes in front. The list is thus not sorted by
        // the first parameter.
        EXPECT_EQ((std::vector<double>{0.1, 0.5, 0.2}), c.FirstParameters());
    }
    {
        // Key 2: by value, equal values by the parameters.
        Collector c(GK_SOLVE_ALL_TUPLES, 3, 0.0, 0.0);
        c.solver.AddSortedSolution(Single(1.0, {0.6}), 2);
        c.solver.AddSortedSolution(Single(1.0, {0.4}), 2);
        c.solver.AddSortedSolution(Single(0.5, {0.9}), 2);
        // The value 0.5 comes first in spite of its large parameter; the two answers of value 1
        // then follow in parameter order.
        EXPECT_EQ((std::vector<double>{0.9, 0.4, 0.6}), c.FirstParameters());
    }
}

TEST(GkGlobalSolverSorting, UnknownKeyReportsPerAnswerAndAppends)
{
    Collector c(GK_SOLVE_ALL_TUPLES, 3, 0.0, 0.0);
    c.solver.AddSortedSolution(Single(3.0, {0.3}), 0);
    c.solver.AddSortedSolution(Single(4.0, {0.4}), 0);
    ReportCapture capture;
    c.solver.AddSortedSolution(Single(1.0, {0.1}), 9);
    // One report for each of the two answers already stored, because the key is looked at in each
    // comparison.
    EXPECT_EQ(2, capture.Count(1001));
    EXPECT_NE(std::string::npos, capture.Text().find("Message=ERR"));
    // The smallest value ends up last: without a usable key the answer is appended and not lost.
    EXPECT_EQ((std::vector<double>{3.0, 4.0, 1.0}), c.Values());
}

TEST(GkGlobalSolverSorting, LongListsAreNotMerged)
{
    // The two lengths lie on either side of the limit above which merging is skipped.
    for (unsigned long count : {10UL, 100UL}) {
        Collector c(GK_SOLVE_ALL_TUPLES, 3, 0.0, 0.0);
        for (unsigned long i = 0; i < count; ++i)
            c.solver.AddSortedSolution(Single(1.0, {0.01 * (double)i}), 1);
        ASSERT_EQ(count, c.solutions.GetSize());
        // Starts between 0.01 and 0.02, so it belongs at index 2 in both lists.
        c.solver.AddSortedSolution(Range(1.0, 0.015, 1.0, 0.055), 1);
        if (count == 100) {
            // Inserted in order, nothing merged.
            ASSERT_EQ(101u, c.solutions.GetSize());
            EXPECT_EQ(GK_ST_RANGE_OF_VALUES, c.solutions[2].m_lType);
            EXPECT_EQ(0.02, c.solutions[3].m_sStart.m_dParameters[0]);
        } else {
            // The singles 0.02 to 0.05 inside the range are absorbed; those
            // outside stay.
            ASSERT_EQ(7u, c.solutions.GetSize());
            EXPECT_EQ(GK_ST_RANGE_OF_VALUES, c.solutions[2].m_lType);
        }
    }
}

TEST(GkGlobalSolverSorting, CombineMinMax)
{
    GkSolution out;
    // The value falls from 5 to 0.01 along this range, and b continues it at 0.01 from the same
    // parameter.
    GkSolution a = Range(5.0, 0.1, 0.01, 0.3);
    GkSolution b = Range(0.01, 0.3, 0.01, 0.6);
    // Operation 0 keeps a range apart whose start value is far above its end.
    EXPECT_EQ(0, my_combine_min_max(0, a, b, out));
    EXPECT_EQ(1, my_combine_min_max(5, a, b, out));
    EXPECT_EQ(0.1, out.m_sStart.m_dParameters[0]);
    EXPECT_EQ(0.6, out.m_sEnd.m_dParameters[0]);
    // The end of the result is taken from b, with its value as well as its parameter.
    EXPECT_EQ(0.01, out.m_sEnd.m_dValue);
    // A range starting before another and ending inside it extends the start.
    GkSolution r = Range(1.0, 0.4, 1.0, 0.8);
    GkSolution s = Range(1.0, 0.2, 1.0, 0.5);
    EXPECT_EQ(1, my_combine_min_max(5, r, s, out));
    EXPECT_EQ(0.2, out.m_sStart.m_dParameters[0]);
    EXPECT_EQ(0.8, out.m_sEnd.m_dParameters[0]);
    // Inside: the outer range as it is.
    GkSolution inner = Range(1.0, 0.5, 1.0, 0.6);
    EXPECT_EQ(1, my_combine_min_max(5, r, inner, out));
    EXPECT_EQ(0.4, out.m_sStart.m_dParameters[0]);
    EXPECT_EQ(0.8, out.m_sEnd.m_dParameters[0]);
    // Apart: after, and entirely before.
    EXPECT_EQ(0, my_combine_min_max(5, r, Range(1.0, 0.9, 1.0, 1.0), out));
    EXPECT_EQ(0, my_combine_min_max(5, r, Range(1.0, 0.1, 1.0, 0.2), out));
    // Single first, range second: the roles change.
    EXPECT_EQ(1, my_combine_min_max(5, Single(1.0, {0.8}), r, out));
    EXPECT_EQ(GK_ST_RANGE_OF_VALUES, out.m_lType);
    // Two singles are not combined here, even when they are equal; equal singles are dropped
    // elsewhere, as duplicates.
    EXPECT_EQ(0, my_combine_min_max(5, Single(1.0, {0.5}), Single(1.0, {0.5}), out));
}

TEST(GkGlobalSolverSorting, UnrelatedEndOfARangeDoesNotCutTheOther)
{
    // a runs 0.1 to 0.5 at value 0. b starts inside a at the same value, but
    // its end meets or enters a at another value: that end is unrelated (3)
    // and must not become a's end, which would cut a short (or give a's end
    // b's value). The two answers stay apart.
    GkSolution const a = Range(0.0, 0.1, 0.0, 0.5);
    struct Case {
        const char* name;
        GkSolution b;
    } const cases[] = {
        {"end inside a", Range(0.0, 0.2, 1.0, 0.3)},
        {"end on a's end", Range(0.0, 0.2, 1.0, 0.5)},
        {"start before a, end inside", Range(0.0, 0.05, 1.0, 0.3)},
    };
    for (const Case& c : cases) {
        // The second argument selects the end to be classified; 0 is the far end of b here. The
        // three cases must get the same answer, 3.
        EXPECT_EQ(3, a.ClassifySolutionEnd(c.b, 0)) << c.name;
        // A recognisable content for the output, which has to survive a refused merge.
        GkSolution out = Single(42.0, {0.9});
        EXPECT_EQ(0, my_combine_min_max(5, a, c.b, out)) << c.name;
        EXPECT_EQ(42.0, out.m_sStart.m_dValue) << c.name;
        // Operation 0 has an extra rule against merging, so the refusal is checked with and
        // without it.
        EXPECT_EQ(0, my_combine_min_max(0, a, c.b, out)) << c.name;
    }
    // The same b with its end at a's value merges: the range keeps 0.1 to 0.5.
    GkSolution out;
    EXPECT_EQ(1, my_combine_min_max(5, a, Range(0.0, 0.2, 0.0, 0.3), out));
    EXPECT_EQ(0.1, out.m_sStart.m_dParameters[0]);
    EXPECT_EQ(0.5, out.m_sEnd.m_dParameters[0]);
    // An end beyond a still extends it, whatever its value.
    EXPECT_EQ(1, my_combine_min_max(5, a, Range(0.0, 0.2, 1.0, 0.7), out));
    EXPECT_EQ(0.1, out.m_sStart.m_dParameters[0]);
    // 0.7 lies past the end of a at 0.5, so nothing of a is cut off and the result may end there.
    EXPECT_EQ(0.7, out.m_sEnd.m_dParameters[0]);

    // Through the sorted insertion: a keeps its whole stretch.
    Collector col(GK_SOLVE_ALL_TUPLES, 3, 0.0, 0.0);
    col.solver.AddSortedSolution(a, 1);
    col.solver.AddSortedSolution(Range(0.0, 0.2, 1.0, 0.3), 1);
    // Both answers are stored unchanged and ordered by their starts, 0.1 before 0.2, although they
    // overlap.
    ASSERT_EQ(2u, col.solutions.GetSize());
    EXPECT_EQ(0.1, col.solutions[0].m_sStart.m_dParameters[0]);
    EXPECT_EQ(0.5, col.solutions[0].m_sEnd.m_dParameters[0]);
    EXPECT_EQ(0.0, col.solutions[0].m_sEnd.m_dValue);
    EXPECT_EQ(0.2, col.solutions[1].m_sStart.m_dParameters[0]);
    EXPECT_EQ(0.3, col.solutions[1].m_sEnd.m_dParameters[0]);
}

TEST(GkGlobalSolverSorting, MergeSingleIntoRange)
{
    GkSolution up = Range(1.0, 0.2, 1.0, 0.8);
    // The last argument names the side to widen: 1 for the end and -1 for the start.
    my_merge_single_into_range(Single(9.0, {0.85}), up, 1);
    EXPECT_EQ(0.85, up.m_sEnd.m_dParameters[0]);
    my_merge_single_into_range(Single(9.0, {0.5}), up, 1);
    // 0.5 lies inside the range. Merging must never shorten it, so the end stays at 0.85.
    EXPECT_EQ(0.85, up.m_sEnd.m_dParameters[0]);
    my_merge_single_into_range(Single(9.0, {0.15}), up, -1);
    EXPECT_EQ(0.15, up.m_sStart.m_dParameters[0]);
    // Just the parameter is taken over; the single's value of 9 is ignored.
    EXPECT_EQ(1.0, up.m_sStart.m_dValue);
    // A reversed range widens the other way.
    GkSolution down = Range(1.0, 0.8, 1.0, 0.2);
    my_merge_single_into_range(Single(9.0, {0.1}), down, 1);
    // This range runs from 0.8 down to 0.2, so its end widens towards smaller parameters and its
    // start towards larger ones.
    EXPECT_EQ(0.1, down.m_sEnd.m_dParameters[0]);
    my_merge_single_into_range(Single(9.0, {0.9}), down, -1);
    EXPECT_EQ(0.9, down.m_sStart.m_dParameters[0]);
}
