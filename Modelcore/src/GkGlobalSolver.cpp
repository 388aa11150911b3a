#include "GkGlobalSolver.h"

#include "GkRayBoxInternal.h"
#include "GkTree.h"
#include "gkgu_tsect.h"
#include "gkos_math.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

long GkGlobalSolver::m_slNumGlobalSolves = 0;
long GkGlobalSolver::m_slNumNodesVisited = 0;
long GkGlobalSolver::m_slNumLocalSolves = 0;
long GkGlobalSolver::m_slNumNewtonSolves = 0;

namespace {

const unsigned short* my_err_text()
{
    return reinterpret_cast<const unsigned short*>("ERR");
}

GkVector3d my_box_centre(const GkExtent3d& box)
{
    return box.Evaluate(0.5, 0.5, 0.5);
}

// Operations whose pruning or ordering reads the directions.
int my_needs_directions(GkSolverOperationType operation)
{
    return (operation >= 8 && operation <= 15) || operation == 19;
}

int my_is_minimum_filtered(GkSolverOperationType operation)
{
    return operation == 3 || operation == 8 || operation == 11 || operation == 13;
}

int my_is_maximum(GkSolverOperationType operation)
{
    return operation == 4 || operation == 12 || operation == 14;
}

// A node the solver does not enter further: no children, or a surface patch
// node whose children are the evaluation cache's own finer nodes.
int my_is_solver_leaf(const GkTreeNode* node)
{
    if (!node->m_pChild1)
        return 1;
    return node->m_lKind == 3 && node->m_pChild1->m_lKind != 3;
}

int my_is_trimmed(GkSolverOperationType operation)
{
    return operation == 3 || operation == 4 || (operation >= 8 && operation <= 14) || operation == 19;
}

// The pruning test of the in-plane and across-direction extremes: two spheres
// of radii r0 and r1 whose centres lie d apart may still hold a nearer (or, for
// a maximum, a farther) pair than the best squared answer so far.
int my_spheres_may_beat_best(int maximum, double d, double r0, double r1, double best)
{
    if (maximum) {
        double const S = d + r0 + r1;
        if (best > S * S)
            return 0;
        return 1;
    }
    double const W = d - r0 - r1;
    if (W > 0.0 && W * W > best)
        return 0;
    return 1;
}

// Sets swap when p1 lies further along the line from origin in direction than
// p2 does, so that the nearer of the two goes first.
long my_order_along_line(const GkVector3d& origin, const GkVector3d& direction, const GkVector3d& p1,
                         const GkVector3d& p2, int& swap)
{
    double t1 = 0.0, t2 = 0.0;
    long status = gkgu_LineClosestPoint(origin, direction, p1, t1);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    status = gkgu_LineClosestPoint(origin, direction, p2, t2);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    if (t1 > t2)
        swap = 1;
    return 1000;
}

// Whether a ray from O along D may hit something in B before the best
// (squared) distance so far, within tol: 1 or 0, or a failure status.
long my_ray_may_reach(GkVector3d const& D1, GkVector3d const& O, GkExtent3d const& B1, double tol, double best)
{
    // Every test only drops; the exact box test drops most of what a ray's
    // walk meets and costs least, so it goes first, unless the direction is
    // too short for the closest-point test, which then reports that first.
    int const boxFirst = D1.LengthSquared() >= 1e-24;
    if (boxFirst && gk_ray_cannot_reach_box(O, D1, B1, tol, best))
        return 0;
    GkVector3d c1;
    double R1 = 0.0;
    B1.ComputeSphereBound(c1, R1);
    double t = 0.0;
    long const status = gkgu_LineClosestPoint(O, D1, c1, t);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    GkVector3d const Q = O + t * D1;
    if ((Q - c1).Length() > tol + R1)
        return 0;
    // The sphere lies behind the ray origin.
    if (t + R1 < 0.0)
        return 0;
    double const q = t - R1 - tol;
    if (q > 0.0 && q * q > best)
        return 0;
    double const h = 2.0 * (R1 + gkos_Fabs(t));
    GkExtent3d ray(O - h * D1);
    ray.AddPoint3d(O + h * D1);
    ray.ExpandAbsolute(tol);
    if (ray.AreDisjoint(B1))
        return 0;
    if (!boxFirst && gk_ray_cannot_reach_box(O, D1, B1, tol, best))
        return 0;
    return 1;
}

// Where a ray from O along D enters what the node holds (its content box
// when its tree keeps one, else its cell): 0 from inside, 1e300 when missed.
double my_ray_entry(GkVector3d const& O, GkVector3d const& D, GkTreeNode const* node)
{
    GkExtent3d box = node->m_sBox;
    if (node->m_pOwnerTree && node->m_pOwnerTree->GetContentBox(node, box) < 0)
        return 1e300;
    double const o[3] = {O.x, O.y, O.z};
    double const d[3] = {D.x, D.y, D.z};
    GkVector3d const lo = box.GetMin();
    GkVector3d const hi = box.GetMax();
    double const a[3] = {lo.x, lo.y, lo.z};
    double const b[3] = {hi.x, hi.y, hi.z};
    double enter = 0.0;
    double leave = 1e300;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0.0) {
            if (o[i] < a[i] || o[i] > b[i])
                return 1e300;
            continue;
        }
        double t1 = (a[i] - o[i]) / d[i];
        double t2 = (b[i] - o[i]) / d[i];
        if (t1 > t2)
            std::swap(t1, t2);
        enter = std::fmax(enter, t1);
        leave = std::fmin(leave, t2);
    }
    return enter <= leave ? enter : 1e300;
}

} // namespace

// ---------------------------------------------------------------------------
// Construction

GkGlobalSolver::GkGlobalSolver()
    : m_eOperation(0),
      m_eCategory(GK_CATEGORY_ALL),
      m_bDirectionFlag(0),
      m_eSolutionsRequested(1),
      m_lNumTrees(0),
      m_lNumVariables(0),
      m_dTolerance(0.0),
      m_dBestAnswerSoFarSq(0.0),
      m_dAtDistance(0.0),
      m_dAtDistanceSq(0.0),
      m_pDirections(nullptr),
      m_pSolutions(nullptr)
{
    m_pTrees[0] = m_pTrees[1] = m_pTrees[2] = nullptr;
}

GkGlobalSolver::GkGlobalSolver(GkTree* tree, unsigned long variables) : GkGlobalSolver()
{
    m_lNumTrees = 1;
    m_lNumVariables = variables;
    m_pTrees[0] = tree;
}

GkGlobalSolver::GkGlobalSolver(GkTree* tree1, GkTree* tree2, unsigned long variables) : GkGlobalSolver()
{
    m_lNumTrees = 2;
    m_lNumVariables = variables;
    m_pTrees[0] = tree1;
    m_pTrees[1] = tree2;
}

GkGlobalSolver::~GkGlobalSolver() {}

// ---------------------------------------------------------------------------
// The search

long GkGlobalSolver::SolveIt(GkSolverOperationType operation, GkSolutionRequestedType requested, double tolerance,
                             double bestAnswerSoFar, const GkVector3d* directions, GkSolutionArray& solutions)
{
    ++m_slNumGlobalSolves;

    m_eOperation = operation;
    switch (operation) {
    case 11:
    case 13:
        m_bDirectionFlag = 1;
        m_eCategory = GK_CATEGORY_MINIMUM;
        break;
    case 3:
    case 8:
    case 16:
        m_eCategory = GK_CATEGORY_MINIMUM;
        break;
    case 12:
    case 14:
        m_bDirectionFlag = 1;
        m_eCategory = GK_CATEGORY_MAXIMUM;
        break;
    case 4:
        m_eCategory = GK_CATEGORY_MAXIMUM;
        break;
    case 10:
    case 17:
    case 19:
        m_bDirectionFlag = 1;
        m_eCategory = GK_CATEGORY_SIGNED_MINIMUM;
        break;
    case 9:
        m_eCategory = GK_CATEGORY_SIGNED_MINIMUM;
        break;
    default:
        m_eCategory = GK_CATEGORY_ALL;
        m_bDirectionFlag = 0;
        break;
    }

    m_eSolutionsRequested = requested;
    m_dBestAnswerSoFarSq = bestAnswerSoFar;
    m_pDirections = directions;
    m_dTolerance = tolerance;
    m_pSolutions = &solutions;
    // "No answer yet" for a maximum is zero, not the huge start of a minimum.
    if (bestAnswerSoFar == 1e20 && m_eCategory == GK_CATEGORY_MAXIMUM)
        m_dBestAnswerSoFarSq = 0.0;

    // The directional tests read the directions, and every tree must have a
    // top node to start from.
    if (my_needs_directions(operation) && !directions) {
        GK_REPORT(1007);
        return 1007;
    }
    GkTreeNode* tuple[3] = {nullptr, nullptr, nullptr};
    for (unsigned long i = 0; i < m_lNumTrees && i < 3; ++i) {
        if (!m_pTrees[i] || !m_pTrees[i]->GetTopNode()) {
            GK_REPORT(1006);
            return 1006;
        }
        tuple[i] = m_pTrees[i]->GetTopNode();
    }

    long const status = SolveBranch(tuple);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    return 1000;
}

long GkGlobalSolver::SolveBranch(GkTreeNode** tuple)
{
    // A tree whose node has only one child yields a tuple with a hole:
    // nothing lies there.
    for (unsigned long i = 0; i < m_lNumTrees && i < 3; ++i)
        if (!tuple[i])
            return 1000;

    ++m_slNumNodesVisited;
    if (BranchMayContainAnswers(tuple) == 0)
        return 1000;

    long status;
    if (AreReadyForLocalSolve(tuple)) {
        ++m_slNumLocalSolves;
        int keepGoing = 0;
        status = LocalSolve(tuple, keepGoing);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        if (!keepGoing)
            return 1000;
    }

    GkTreeNode* first[3] = {nullptr, nullptr, nullptr};
    GkTreeNode* second[3] = {nullptr, nullptr, nullptr};
    status = Subdivide(tuple, first, second);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    // Depth first: the preferred half tightens the best answer before the
    // other half is tested. A ray keeps the hits within the tolerance of the
    // nearest whatever the order they are found in, so its halves go nearest
    // first: a near hit then drops the far half without walking it.
    GkTreeNode** halves[2] = {first, second};
    if (m_eOperation == 8 && m_pDirections && m_lNumTrees == 2 && first[0] && first[1] && second[0] && second[1] &&
        my_ray_entry(first[0]->m_sBox.GetMin(), m_pDirections[0], second[1]) <
            my_ray_entry(first[0]->m_sBox.GetMin(), m_pDirections[0], first[1])) {
        halves[0] = second;
        halves[1] = first;
    }
    for (GkTreeNode** half : halves) {
        status = SolveBranch(half);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
    }
    return 1000;
}

long GkGlobalSolver::BranchMayContainAnswers(GkTreeNode** tuple)
{
    unsigned long const count = m_lNumTrees < 3 ? m_lNumTrees : 3;
    // Single-tree solvers supply their own test.
    if (count <= 1)
        return 1;

    double const tol = m_dTolerance;
    double const best = m_dBestAnswerSoFarSq;
    GkExtent3d const& B0 = tuple[0]->m_sBox;
    GkExtent3d const& B1 = tuple[1]->m_sBox;
    GkVector3d c0, c1;
    double R0 = 0.0, R1 = 0.0;
    long status;

    switch (m_eOperation) {
    case 0:
    case 2:
        for (unsigned long i = 0; i + 1 < count; ++i) {
            GkExtent3d grown = tuple[i]->m_sBox;
            grown.ExpandAbsolute(tol);
            for (unsigned long j = i + 1; j < count; ++j)
                if (grown.AreDisjoint(tuple[j]->m_sBox))
                    return 0;
        }
        return 1;

    case 3: {
        GK_ASSERT(count == 2);
        double const mind2 = B0.MinimumDistanceSquared(B1);
        if (mind2 > best && gkos_Sqrt(mind2) - tol > gkos_Sqrt(best))
            return 0;
        return 1;
    }

    case 4: {
        GK_ASSERT(count == 2);
        double const maxd2 = B0.MaximumDistanceSquared(B1);
        if (best > maxd2 && gkos_Sqrt(best) > gkos_Sqrt(maxd2) + tol)
            return 0;
        return 1;
    }

    case 6: {
        GK_ASSERT(count == 2);
        double const mind2 = B0.MinimumDistanceSquared(B1);
        double const maxd2 = B0.MaximumDistanceSquared(B1);
        double const A = m_dAtDistance;
        double const A2 = m_dAtDistanceSq;
        if (A2 > maxd2 && A > gkos_Sqrt(maxd2) + tol)
            return 0;
        if (mind2 > A2 && gkos_Sqrt(mind2) - tol > A)
            return 0;
        return 1;
    }

    case 8: {
        // A ray through a flat or sparse model passes through many cells that
        // hold little: the element node is also tested by the box round what
        // is filed below it, grown by the tolerance, and dropped when either
        // test drops it. Everything below lies in that box, and each test
        // drops only a box no hit within the tolerance can come from, so the
        // walk keeps every node that yields a hit, in the same order.
        GkExtent3d held;
        GkTree const* owner = tuple[1]->m_pOwnerTree;
        int const known = owner ? owner->GetContentBox(tuple[1], held) : 0;
        if (known < 0)
            return 0;
        if (known > 0) {
            held.ExpandAbsolute(tol);
            status = my_ray_may_reach(m_pDirections[0], B0.GetMin(), held, tol, best);
            if (status != 1)
                return status;
        }
        return my_ray_may_reach(m_pDirections[0], B0.GetMin(), B1, tol, best);
    }

    case 9: {
        GkVector3d const D1 = m_pDirections[0];
        B0.ComputeSphereBound(c0, R0);
        B1.ComputeSphereBound(c1, R1);
        double t = 0.0;
        status = gkgu_LineClosestPoint(c0, D1, c1, t);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        GkVector3d const Q = c0 + t * D1;
        if ((Q - c1).Length() > tol + R0 + R1)
            return 0;
        double L = (Q - c0).Length();
        if ((Q - c0).Dot(D1) < 0.0)
            L = -L;
        double const W = L - R0 - R1 - tol;
        if (W * gkos_Fabs(W) > best)
            return 0;
        return 1;
    }

    case 10:
    case 11:
    case 12: {
        GkVector3d const D1 = m_pDirections[0];
        GkVector3d const D2 = m_pDirections[1];
        B0.ComputeSphereBound(c0, R0);
        B1.ComputeSphereBound(c1, R1);
        GkVector3d const u = D2 * D1;
        GkVector3d P;
        status = gkgu_PointProjectToPlane(c1, c0, u, P);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        if ((P - c1).LengthSquared() > 1e-6 + (R0 + R1) * (R0 + R1))
            return 0;
        GkVector3d inPlane;
        status = gkgu_PointProjectToPlane(P, c0, D1, inPlane);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        double const d = (inPlane - c0).Length();
        if (m_eOperation == 10) {
            double L = d;
            if ((inPlane - c0).Dot(D2) < 0.0)
                L = -L;
            double const W = L - R0 - R1;
            if (W * gkos_Fabs(W) > best)
                return 0;
            return 1;
        }
        return my_spheres_may_beat_best(m_eOperation == 12, d, R0, R1, best);
    }

    case 13:
    case 14:
    case 15: {
        GkVector3d const D1 = m_pDirections[0];
        B0.ComputeSphereBound(c0, R0);
        B1.ComputeSphereBound(c1, R1);
        R0 += tol;
        GkVector3d P;
        status = gkgu_PointProjectToPlane(c1, c0, D1, P);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        double const d = (P - c0).Length();
        if (m_eOperation == 15) {
            if (d - R0 - R1 > 0.0)
                return 0;
            return 1;
        }
        return my_spheres_may_beat_best(m_eOperation == 14, d, R0, R1, best);
    }

    case 19: {
        GkVector3d const D1 = m_pDirections[0];
        GkVector3d const D2 = m_pDirections[1];
        B0.ComputeSphereBound(c0, R0);
        B1.ComputeSphereBound(c1, R1);
        GkVector3d const J = (D1 * (c0 - D2)) * D1;
        GkVector3d const K = (D1 * (c1 - D2)) * D1;
        if (gkos_Fabs(J.Length() - K.Length()) - tol > R0 + R1)
            return 0;
        return 1;
    }

    case 5:
    case 7:
        return 1000;

    default:
        gkos_ErrorMessage(1001L, GK_FILE, __LINE__, my_err_text());
        return 1000;
    }
}

long GkGlobalSolver::AreReadyForLocalSolve(GkTreeNode** tuple) const
{
    for (unsigned long i = 0; i < m_lNumTrees && i < 3; ++i)
        if (!my_is_solver_leaf(tuple[i]))
            return 0;
    return 1;
}

unsigned long my_find_largest_non_leaf(unsigned long count, GkTreeNode** tuple)
{
    unsigned long index = 99999;
    double largest = 0.0;
    for (unsigned long i = 0; i < count && i < 3; ++i) {
        if (my_is_solver_leaf(tuple[i]))
            continue;
        double const d = tuple[i]->m_sBox.GetSize().LengthSquared();
        if (d >= largest) {
            largest = d;
            index = i;
        }
    }
    GK_ASSERT(index != 99999);
    return index;
}

long GkGlobalSolver::FindBestSubdivisionNode(GkTreeNode** tuple, unsigned long& index, int& swap) const
{
    swap = 0;
    unsigned long const count = m_lNumTrees < 3 ? m_lNumTrees : 3;
    index = my_find_largest_non_leaf(count, tuple);
    if (index == 99999) {
        GK_REPORT(1001);
        return 1001;
    }
    GkTreeNode const* const node = tuple[index];

    if (m_eOperation == 8) {
        // The children of the second entry are ordered along the ray; when
        // that entry cannot be split there is nothing to order.
        GkTreeNode const* const target = count >= 2 ? tuple[1] : nullptr;
        if (!target || !target->m_pChild1 || !target->m_pChild2)
            return 1000;
        GkVector3d const O = tuple[0]->m_sBox.GetMin();
        return my_order_along_line(O, m_pDirections[0], my_box_centre(target->m_pChild1->m_sBox),
                                   my_box_centre(target->m_pChild2->m_sBox), swap);
    }

    if (count <= 1 || !node->m_pChild2)
        return 1000;

    GkVector3d const m1 = my_box_centre(node->m_pChild1->m_sBox);
    GkVector3d const m2 = my_box_centre(node->m_pChild2->m_sBox);
    GkVector3d const c = my_box_centre(tuple[index == 0 ? 1 : 0]->m_sBox);

    if (m_eOperation == 9) {
        GK_ASSERT(count == 2);
        return my_order_along_line(c, m_pDirections[0], m1, m2, swap);
    }

    switch (m_eOperation) {
    case 3:
    case 10:
    case 11:
    case 13:
        GK_ASSERT(count == 2);
        if ((m1 - c).LengthSquared() > (m2 - c).LengthSquared())
            swap = 1;
        break;
    case 4:
    case 12:
    case 14:
        GK_ASSERT(count == 2);
        if ((m2 - c).LengthSquared() > (m1 - c).LengthSquared())
            swap = 1;
        break;
    default:
        break;
    }
    return 1000;
}

long GkGlobalSolver::Subdivide(GkTreeNode** tuple, GkTreeNode** first, GkTreeNode** second)
{
    unsigned long index = 0;
    int swap = 0;
    long const status = FindBestSubdivisionNode(tuple, index, swap);
    if (status != 1000) {
        GK_REPORT(status);
        return status;
    }
    unsigned long const count = m_lNumTrees < 3 ? m_lNumTrees : 3;
    for (unsigned long i = 0; i < count; ++i) {
        first[i] = tuple[i];
        second[i] = tuple[i];
    }
    if (index >= count)
        return 1000;
    GkTreeNode* a = tuple[index]->m_pChild1;
    GkTreeNode* b = tuple[index]->m_pChild2;
    if (swap) {
        GkTreeNode* const t = a;
        a = b;
        b = t;
    }
    first[index] = a;
    second[index] = b;
    return 1000;
}

long GkGlobalSolver::LocalSolve(GkTreeNode** tuple, int& keepGoing)
{
    keepGoing = 0;
    if (!m_pSolutions) {
        GK_REPORT(1006);
        return 1006;
    }
    GkSolution solution;
    solution.m_lType = 1;
    unsigned long const count = m_lNumTrees < 3 ? m_lNumTrees : 3;
    for (unsigned long i = 0; i < count; ++i)
        solution.m_pNodes[i] = tuple[i];
    solution.m_lNumObjects = 0;
    m_pSolutions->Add(solution);
    return 1000;
}

// ---------------------------------------------------------------------------
// Statistics

void my_print_gs_stats(const char* name, unsigned long start, unsigned long end, unsigned long evaluations1,
                       unsigned long evaluations2)
{
    double const time = (double)(unsigned long)(end - start) / 1e6;
    if (GkGlobalSolver::m_slNumGlobalSolves == 0)
        GkGlobalSolver::m_slNumGlobalSolves = 1;
    double const solves = (double)GkGlobalSolver::m_slNumGlobalSolves;
    const char* const label = name ? name : "";

    // The name has no length limit: the first line is sized to it.
    int const needed =
        snprintf(nullptr, 0, "\n %s - Time = %lf # GlobalSolves = %ld, Ave. Nodes Visited = %lf\n", label, time,
                 GkGlobalSolver::m_slNumGlobalSolves, (double)GkGlobalSolver::m_slNumNodesVisited / solves);
    std::vector<char> line(needed > 0 ? (size_t)needed + 1 : 1, '\0');
    snprintf(line.data(), line.size(), "\n %s - Time = %lf # GlobalSolves = %ld, Ave. Nodes Visited = %lf\n",
             label, time, GkGlobalSolver::m_slNumGlobalSolves,
             (double)GkGlobalSolver::m_slNumNodesVisited / solves);
    gkos_WriteBuffer(line.data());

    char text[512];
    snprintf(text, sizeof text, "                      Ave. Local Solves = %lf,  Ave. Newton Solves = %lf\n",
             (double)GkGlobalSolver::m_slNumLocalSolves / solves,
             (double)GkGlobalSolver::m_slNumNewtonSolves / solves);
    gkos_WriteBuffer(text);
    snprintf(text, sizeof text, "                      # Evaluations 1 = %ld,  # Evaluations 2 = %ld\n",
             (long)evaluations1, (long)evaluations2);
    gkos_WriteBuffer(text);

    GkGlobalSolver::m_slNumGlobalSolves = 0;
    GkGlobalSolver::m_slNumNodesVisited = 0;
    GkGlobalSolver::m_slNumLocalSolves = 0;
    GkGlobalSolver::m_slNumNewtonSolves = 0;
}

// ---------------------------------------------------------------------------
// Sorting and merging of answers

long GkGlobalSolver::IdenticalSolutions(const GkSolution& a, const GkSolution& b) const
{
    if (a.m_lNumObjects != b.m_lNumObjects)
        return 0;
    for (unsigned long i = 0; i < a.m_lNumObjects && i < 5; ++i)
        if (a.m_pObjects[i] != b.m_pObjects[i])
            return 0;
    if (gkos_Fabs(a.m_sStart.m_dValue - b.m_sStart.m_dValue) > 1e-6)
        return 0;
    if (a.m_lNumParameters != b.m_lNumParameters || a.m_lType != b.m_lType)
        return 0;
    for (unsigned long j = 0; j < a.m_lNumParameters && j < 10; ++j) {
        double const p = a.m_sStart.m_dParameters[j];
        double const t = 1e-12 * gkos_Fabs(1.0 + gkos_Fabs(p));
        if (gkos_Fabs(p - b.m_sStart.m_dParameters[j]) > t)
            return 0;
        if (a.m_lType == GK_ST_RANGE_OF_VALUES &&
            gkos_Fabs(a.m_sEnd.m_dParameters[j] - b.m_sEnd.m_dParameters[j]) > t)
            return 0;
    }
    return 1;
}

namespace {

// Key 4: the first parameter whose difference exceeds the relative tolerance
// decides; when none does, the first parameter that differs at all.
int my_goes_before_by_parameters(const GkSolution& S, const GkSolution& T)
{
    unsigned long const n = T.m_lNumParameters < 10 ? T.m_lNumParameters : 10;
    double const* const s = S.m_sStart.m_dParameters;
    double const* const t = T.m_sStart.m_dParameters;
    int decided = 0;
    int before = 0;
    for (unsigned long j = 0; j < n; ++j) {
        if (!decided) {
            if (t[j] > s[j]) {
                before = 1;
                decided = 1;
            } else if (s[j] > t[j]) {
                before = 0;
                decided = 1;
            }
        }
        if (gkos_Fabs(t[j] - s[j]) > 1e-6 * (t[j] + 1.0))
            break;
        if (j + 1 < n && gkos_Fabs(t[j + 1] - s[j + 1]) > 1e-6 * (t[j + 1] + 1.0)) {
            before = t[j + 1] > s[j + 1];
            break;
        }
    }
    return before;
}

int my_goes_before_by_value(GkSolverOperationType operation, const GkSolution& S, const GkSolution& T)
{
    if (my_is_maximum(operation))
        return S.m_sStart.m_dValue > T.m_sStart.m_dValue;
    return T.m_sStart.m_dValue > S.m_sStart.m_dValue;
}

} // namespace

void GkGlobalSolver::AddSortedSolution(const GkSolution& S, GkSortKeyType key)
{
    if (!m_pSolutions) {
        GK_REPORT(1006);
        return;
    }
    GkSolutionArray& solutions = *m_pSolutions;
    double const v = S.m_sStart.m_dValue;
    double const tol = m_dTolerance;

    // 1. Against the best answer so far.
    if (m_eCategory == GK_CATEGORY_SIGNED_MINIMUM) {
        double const s = v * gkos_Fabs(v);
        if (m_dBestAnswerSoFarSq > s) {
            m_dBestAnswerSoFarSq = s;
        } else {
            double r = gkos_Sqrt(gkos_Fabs(m_dBestAnswerSoFarSq));
            if (m_dBestAnswerSoFarSq < 0.0)
                r = -r;
            if (v > tol + r)
                return;
        }
    }
    if (my_is_minimum_filtered(m_eOperation)) {
        double const s = v * v;
        if (m_dBestAnswerSoFarSq > s)
            m_dBestAnswerSoFarSq = s;
        else if (v > tol + gkos_Sqrt(m_dBestAnswerSoFarSq))
            return;
    }
    if (my_is_maximum(m_eOperation)) {
        double const s = v * v;
        if (s > m_dBestAnswerSoFarSq)
            m_dBestAnswerSoFarSq = s;
        else if (gkos_Sqrt(m_dBestAnswerSoFarSq) - tol > v)
            return;
    }

    // 2. Its place in the key's order.
    unsigned long insertAt = solutions.GetSize();
    for (unsigned long i = 0; i < solutions.GetSize(); ++i) {
        GkSolution const& T = solutions[i];
        if (IdenticalSolutions(S, T))
            return;
        int before = 0;
        switch (key) {
        case 0:
            before = my_goes_before_by_value(m_eOperation, S, T);
            break;
        case 1: {
            double const t0 = T.m_sStart.m_dParameters[0];
            double const s0 = S.m_sStart.m_dParameters[0];
            before = t0 > s0 || (gkos_Fabs(t0 - s0) < 1e-12 * (t0 + 1.0) && T.m_lType == GK_ST_RANGE_OF_VALUES);
            break;
        }
        case 2:
            if (gkos_Fabs(T.m_sStart.m_dValue - S.m_sStart.m_dValue) >= 1e-12)
                before = my_goes_before_by_value(m_eOperation, S, T);
            else
                before = my_goes_before_by_parameters(S, T);
            break;
        case 3:
            before = T.m_sStart.m_dParameters[0] > S.m_sStart.m_dParameters[0] &&
                     T.m_sStart.m_dParameters[1] > S.m_sStart.m_dParameters[1];
            break;
        case 4:
            before = my_goes_before_by_parameters(S, T);
            break;
        default:
            gkos_ErrorMessage(1001L, GK_FILE, __LINE__, my_err_text());
            break;
        }
        if (before) {
            insertAt = i;
            break;
        }
    }
    if (insertAt < solutions.GetSize())
        solutions.InsertAt(insertAt, S, 1);
    else
        solutions.Add(S);

    // 3. Touching and overlapping answers become ranges; each merge restarts
    // from the first pair, and long lists are not merged at all. Only a pair
    // with a range in it can merge: a surface of many patches hands in long
    // lists of single answers, and copying every pair of them made this the
    // costliest step of a point projection.
    int merged = 1;
    GkSolution out;
    while (merged && solutions.GetSize() <= 99) {
        merged = 0;
        for (unsigned long k = 0; k < solutions.GetSize() && !merged; ++k) {
            GkSolution const& A = solutions[k];
            int const rangeA = A.m_lType == GK_ST_RANGE_OF_VALUES;
            for (unsigned long l = k + 1; l < solutions.GetSize(); ++l) {
                GkSolution const& B = solutions[l];
                if (!rangeA && B.m_lType != GK_ST_RANGE_OF_VALUES)
                    continue;
                if (my_combine_min_max(m_eOperation, A, B, out)) {
                    solutions[k] = out;
                    solutions.RemoveAt(l, 1);
                    merged = 1;
                    break;
                }
            }
        }
    }

    // 4. Only the best answer when no more were asked for.
    if (m_eSolutionsRequested == 0 && solutions.GetSize() > 1)
        solutions.SetSize(1);

    // 5. Only the answers within the tolerance of the best one.
    if (my_is_trimmed(m_eOperation)) {
        while (solutions.GetSize() >= 2) {
            double const firstValue = solutions[0].m_sStart.m_dValue;
            double const lastValue = solutions[solutions.GetSize() - 1].m_sStart.m_dValue;
            if (!(gkos_Fabs(lastValue - firstValue) > tol))
                break;
            solutions.RemoveAt(solutions.GetSize() - 1, 1);
        }
    }
}

namespace {

// A single answer joins a range when it lies inside it or touches one of its
// ends, which then reaches out to it; 1 when it joined.
long my_join_single_to_range(const GkSolution& range, const GkSolution& single, GkSolution& out)
{
    long const c = range.ClassifySolutionEnd(single, 1);
    if (c < -1 || c > 1)
        return 0;
    out = range;
    if (c != 0)
        my_merge_single_into_range(single, out, c);
    return 1;
}

} // namespace

long my_combine_min_max(GkSolverOperationType operation, const GkSolution& a, const GkSolution& b, GkSolution& out)
{
    if (a.m_lType == GK_ST_RANGE_OF_VALUES) {
        if (b.m_lType == GK_ST_SINGLE_VALUE)
            return my_join_single_to_range(a, b, out);
        long const c1 = a.ClassifySolutionEnd(b, 1);
        long const c2 = a.ClassifySolutionEnd(b, 0);
        if (c1 > 1 || c2 < -1)
            return 0;
        // An end of b that is unrelated to a (3: another value where it meets
        // or enters a, or parameters that disagree) says nothing about how far
        // the merged range reaches; taking it as a's end could cut a short.
        // Both answers stay, as they do for an unrelated start.
        if (c2 == 3)
            return 0;
        if (c1 == 0 && c2 == 0) {
            out = a;
            return 1;
        }
        if (operation == 0 && c2 > 1) {
            if (a.m_sStart.m_dValue > 1e-12 && a.m_sStart.m_dValue > 100.0 * a.m_sEnd.m_dValue)
                return 0;
            if (b.m_sEnd.m_dValue > 1e-12 && b.m_sEnd.m_dValue > 100.0 * b.m_sStart.m_dValue)
                return 0;
        }
        out = a;
        if (c1 < -1)
            out.m_sStart = b.m_sStart;
        if (c2 > 1)
            out.m_sEnd = b.m_sEnd;
        return 1;
    }
    if (b.m_lType != GK_ST_RANGE_OF_VALUES)
        return 0;
    return my_join_single_to_range(b, a, out);
}

void my_merge_single_into_range(const GkSolution& single, GkSolution& range, long where)
{
    unsigned long const n = range.m_lNumParameters < 10 ? range.m_lNumParameters : 10;
    for (unsigned long j = 0; j < n; ++j) {
        double const p = single.m_sStart.m_dParameters[j];
        double& s = range.m_sStart.m_dParameters[j];
        double& e = range.m_sEnd.m_dParameters[j];
        if (where == 1) {
            if (e > s) {
                if (p > e)
                    e = p;
            } else if (p < e) {
                e = p;
            }
        } else {
            if (e > s) {
                if (p < s)
                    s = p;
            } else if (p > s) {
                s = p;
            }
        }
    }
}

// ---------------------------------------------------------------------------

GkUberSolver::~GkUberSolver() {}

long GkUberSolver::ThreadedSurfaceGlobalPointSolve(GkSurface&, const GkExtent2d&, unsigned long, GkSolverOperationType,
                                                   GkTA<GkVector3d>&, double, const double*, GkSolutionRequestedType,
                                                   int, double, GkTA<unsigned long>&, GkTA<GkVector2d>&,
                                                   GkTA<double>&) const
{
    return 1000;
}
