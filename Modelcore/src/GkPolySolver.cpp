// The polygon solver: branch and bound over element trees, the local solvers
// of each element pair, the sorted solution list and the query entry points.

#include "GkPolySolver.h"

#include "GkAxis2Placement.h"
#include "GkBrepCache.h"
#include "GkContext.h"
#include "GkExtent2d.h"
#include "GkCacheMgr.h"
#include "GkExtent3d.h"
#include "GkPoly.h"
#include "gkgu_tsect.h"
#include "gkos_error.h"

#include <cmath>

namespace {

// Two trees of boxes, or one tree and a plane, are searched for near, far, directional or touching
// pairs. Branches whose boxes rule out an answer are dropped, and object pairs from leaf nodes go
// to a local solver that does the exact geometry. It hands its answer back to the solver, which
// tightens the best squared distance and maintains the sorted list. The best value lasts from one
// pass to the next, so the vertex passes, run first, help to prune the edge and face passes.
// Status 1000 means success, also for a pair that gives no answer.
const long kFaceType = 18005;
const long kEdgeType = 18007;
const long kVertexType = 18008;
// Stands for no limit yet. It is compared with squared distances, so it corresponds to a distance
// of 1e10.
const double kNone = 1e20;

// Returns the code it reports, so that a failing function can report and return in one statement.
long my_report(long code, int line, const char* text = nullptr)
{
    gkos_ErrorMessage(code, "GkPolySolver", (unsigned long)line, text);
    return code;
}
#define MY_FAIL(code) my_report((code), __LINE__)
// Reports and carries on; it does not stop the function. Code that cannot work with a broken
// condition has to test it again, as the local solvers do for null objects.
#define MY_ASSERT(cond)                                                                               \
    do {                                                                                              \
        if (!(cond))                                                                                  \
            my_report(1005, __LINE__, "GK_ASSERT");                                                   \
    } while (0)

// Leaves out both ends of an edge, with a margin of 1e-12. Contacts at an end belong to the
// solvers that work on vertices; taking them here too would list them twice, under different
// objects.
int my_interior(double t)
{
    return t >= 1e-12 && t <= 0.999999999999;
}

// Differs from my_interior only at the two limits themselves: t = 1e-12 passes there and fails
// here.
int my_strictly_interior(double t)
{
    return t > 1e-12 && t < 0.999999999999;
}

double my_abs(const GkVector3d& v)
{
    return v.Length();
}

// Smallest and largest squared distances between two boxes.
double my_min_box_distance2(const GkExtent3d& a, const GkExtent3d& b)
{
    double const lo[3] = {a.GetMin().x, a.GetMin().y, a.GetMin().z};
    double const hi[3] = {a.GetMax().x, a.GetMax().y, a.GetMax().z};
    double const blo[3] = {b.GetMin().x, b.GetMin().y, b.GetMin().z};
    double const bhi[3] = {b.GetMax().x, b.GetMax().y, b.GetMax().z};
    double m = 0.0;
    // Adds up the squared gaps along the axes; an axis on which the boxes overlap or touch adds
    // nothing. Boxes spanning 0 to 1 and 4 to 5 in x, and overlapping in y and z, give 3 * 3 = 9.
    for (int k = 0; k < 3; ++k) {
        double gap = 0.0;
        if (blo[k] > hi[k])
            gap = blo[k] - hi[k];
        else if (lo[k] > bhi[k])
            gap = lo[k] - bhi[k];
        m += gap * gap;
    }
    return m;
}

double my_max_box_distance2(const GkExtent3d& a, const GkExtent3d& b)
{
    double const lo[3] = {a.GetMin().x, a.GetMin().y, a.GetMin().z};
    double const hi[3] = {a.GetMax().x, a.GetMax().y, a.GetMax().z};
    double const blo[3] = {b.GetMin().x, b.GetMin().y, b.GetMin().z};
    double const bhi[3] = {b.GetMax().x, b.GetMax().y, b.GetMax().z};
    double m = 0.0;
    // On each axis the farthest pair of faces counts. For 0 to 1 and 4 to 5 that is 5 against 3,
    // so the axis adds 25. No two points of the boxes can be farther apart than the sum allows.
    for (int k = 0; k < 3; ++k) {
        double const d1 = std::fabs(bhi[k] - lo[k]);
        double const d2 = std::fabs(hi[k] - blo[k]);
        double const d = d1 > d2 ? d1 : d2;
        m += d * d;
    }
    return m;
}

// Relative tolerances of the parameter keys: 1 + |p| in size, so that a
// negative parameter does not shrink or flip them.
double my_scale(double p)
{
    // For p = -1 this gives 2, where 1 + p would give 0 and make the tolerance vanish.
    return std::fabs(1.0 + std::fabs(p));
}

GkVector3d my_centre(const GkExtent3d& box)
{
    return 0.5 * (box.GetMin() + box.GetMax());
}

} // namespace

// ---- the solver -------------------------------------------------------------------

GkPolySolver::GkPolySolver(GkSolverOperationType operation, GkSolutionRequestedType requested, double tolerance,
                           double bestSquared, const GkVector3d* direction, GkSolutionArray& solutions)
    : m_pLocal(nullptr), m_lOperation(operation), m_lMode(3), m_bProjection(0), m_lRequested(requested),
      m_lTrees(0), m_pFirstTree(nullptr), m_pSecondTree(nullptr), m_dTolerance(tolerance), m_dBest(bestSquared),
      m_pDirection(direction), m_pSolutions(&solutions)
{
    // The mode is the kind of search: 0 for the smallest value, 1 for the largest, 2 for the
    // smallest signed value, where the most negative wins, and 3 for a search without a best
    // answer. Projection codes measure in the plane perpendicular to direction[0]; code 9 is
    // signed but not projected. The direction and the solution list are kept by address and must
    // outlive the solver.
    switch (operation) {
    case 3: case 16: m_lMode = 0; break;
    case 11: case 13: m_lMode = 0; m_bProjection = 1; break;
    case 4: m_lMode = 1; break;
    case 12: case 14: m_lMode = 1; m_bProjection = 1; break;
    case 9: m_lMode = 2; break;
    case 10: case 17: m_lMode = 2; m_bProjection = 1; break;
    default: m_lMode = 3; break;
    }
    int const accepted = operation == 0 || operation == 3 || operation == 4 || operation == 6 ||
                         (operation >= 9 && operation <= 14) || operation == 16 || operation == 17;
    // A code outside the list is reported, and the solver is still built, in mode 3. The entry
    // points that take a code from outside therefore have to refuse it before they get here.
    MY_ASSERT(accepted);
    // A constructor has no status to return, so the local solvers test the direction once more
    // before they use it.
    if (m_bProjection && !direction)
        MY_FAIL(1001);
}

GkPolySolver::~GkPolySolver() {}

double GkPolySolver::GetBestAnswer() const
{
    // Signed searches keep a signed square: the root of its size.
    return std::sqrt(std::fabs(m_dBest));
}

// Offers a bound only to searches for the smallest value. In the other modes pointer stays null
// and distance is left as it was, so callers must test pointer first.
void GkPolySolver::GetBestAnswerSoFar(double& distance, double*& pointer)
{
    pointer = nullptr;
    if (m_lMode != 0)
        return;
    // The no-limit value is passed on as it is. Its root, 1e10, would look like a real bound.
    distance = m_dBest < kNone ? std::sqrt(m_dBest) : kNone;
    pointer = &distance;
}

// Runs one pass over a pair of trees with one local solver. The best answer is not reset, so
// passes made with the same solver build on each other. A tree without a top node counts as empty
// and is no error.
int GkPolySolver::SolveTrees(GkTree& first, GkTree& second, GkPolyLocalSolver& local)
{
    m_pLocal = &local;
    m_lTrees = 2;
    m_pFirstTree = &first;
    m_pSecondTree = &second;
    // A search for the largest value has to start low: against 1e20 no distance could ever become
    // the new best.
    if (m_lMode == 1 && m_dBest == kNone)
        m_dBest = 0.0;
    GkTreeNode* nodes[3] = {first.GetTopNode(), second.GetTopNode(), nullptr};
    if (!nodes[0] || !nodes[1])
        return 1000;
    int status = SolveBranch(nodes);
    if (status != 1000)
        return (int)MY_FAIL(status);
    return 1000;
}

// Searches the second tree once for each entry of the first. The entry is wrapped in a one-node
// tree on the stack, so only the second tree is ever split, and its branches are tested against a
// single small box.
int GkPolySolver::SolveTwoTrees(GkTree& first, GkTree& second, GkPolyLocalSolver& local)
{
    const GkContext* context = first.GetContext() ? first.GetContext() : second.GetContext();
    if (!context)
        return (int)MY_FAIL(1006);
    GkTA<GkObjectList*> entries(*context);
    long status = first.GetObjectList(entries);
    if (status != 1000)
        return (int)MY_FAIL(status);
    GkTreeNode node;
    GkObjectList entry;
    GkTree single(GkVector3d(0, 0, 0), 0.0, &node, &entry);
    // Node and entry are reused from round to round, so their boxes and object have to be set
    // afresh each time. The link is cleared because the entry must stand alone and not lead on to
    // its old neighbours.
    for (unsigned long k = 0; k < entries.GetSize(); ++k) {
        node.m_sBox = entries[k]->m_sBox;
        entry.m_sBox = entries[k]->m_sBox;
        entry.m_pNext = nullptr;
        entry.m_pObject = entries[k]->m_pObject;
        int s = SolveTrees(single, second, local);
        if (s != 1000)
            return (int)MY_FAIL(s);
    }
    return 1000;
}

// Tests the pair of boxes, solves what the nodes hold, then splits one node and descends into both
// halves. The order matters: answers from the first half lower the best value before the second
// half is tested at the top of its own call.
int GkPolySolver::SolveBranch(GkTreeNode** nodes)
{
    if (!BranchMayContainAnswers(nodes))
        return 1000;
    int subdivide = 0;
    int status = LocalSolve(nodes, subdivide);
    if (status != 1000)
        return (int)MY_FAIL(status);
    if (!subdivide)
        return 1000;
    GkTreeNode* first[3] = {nullptr, nullptr, nullptr};
    GkTreeNode* second[3] = {nullptr, nullptr, nullptr};
    status = Subdivide(nodes, first, second);
    if (status != 1000)
        return (int)MY_FAIL(status);
    status = SolveBranch(first);
    if (status != 1000)
        return (int)MY_FAIL(status);
    status = SolveBranch(second);
    if (status != 1000)
        return (int)MY_FAIL(status);
    return 1000;
}

// Splits one of the nodes and leaves the other whole, so both halves pair a child with the same
// partner.
int GkPolySolver::Subdivide(GkTreeNode** nodes, GkTreeNode** first, GkTreeNode** second)
{
    unsigned long index = 0;
    int swap = 0;
    int status = FindBestSubdivisionNode(nodes, index, swap);
    if (status != 1000)
        return (int)MY_FAIL(status);
    // Also catches the value 99999, which means that no node had children to split.
    if (index >= m_lTrees)
        return (int)MY_FAIL(1001);
    for (unsigned long k = 0; k < m_lTrees; ++k)
        first[k] = second[k] = nodes[k];
    first[index] = nodes[index]->m_pChild1;
    second[index] = nodes[index]->m_pChild2;
    if (swap) {
        GkTreeNode* t = first[index];
        first[index] = second[index];
        second[index] = t;
    }
    // A cache tree may leave the second child out: that half is empty.
    if (!first[index]) {
        first[index] = second[index];
        second[index] = nullptr;
    }
    // A null node makes BranchMayContainAnswers refuse the pair, which ends the recursion for the
    // empty half.
    if (!second[index])
        for (unsigned long k = 0; k < m_lTrees; ++k)
            second[k] = nullptr;
    return 1000;
}

// Picks the node with the longer box diagonal among those that have children, and sets swap when
// the second child should be searched first. Splitting the larger box shrinks the pair fastest:
// with diagonals 10 and 2 the first tree is split.
int GkPolySolver::FindBestSubdivisionNode(GkTreeNode** nodes, unsigned long& index, int& swap) const
{
    swap = 0;
    index = 99999;
    double best = -1.0;
    for (unsigned long k = 0; k < m_lTrees; ++k) {
        if (!nodes[k] || !nodes[k]->m_pChild1)
            continue;
        GkVector3d const d = nodes[k]->m_sBox.GetMax() - nodes[k]->m_sBox.GetMin();
        double const l = d.Dot(d);
        // On equal diagonals the later tree wins.
        if (l >= best) {
            best = l;
            index = k;
        }
    }
    if (index == 99999) {
        MY_ASSERT(index != 99999);
        return 1000;
    }
    if (m_lTrees == 1)
        return 1000;
    MY_ASSERT(m_lTrees == 2);
    GkTreeNode* chosen = nodes[index];
    // With a single child there is nothing to order.
    if (!chosen->m_pChild2)
        return 1000;
    GkVector3d const c1 = my_centre(chosen->m_pChild1->m_sBox);
    GkVector3d const c2 = my_centre(chosen->m_pChild2->m_sBox);
    // For these codes the child whose centre is nearer to the other node goes first, because an
    // early small answer prunes more of the rest. Centres at distances 10 and 2 set swap, so the
    // second child is visited first.
    if (m_lOperation == 3 || m_lOperation == 10 || m_lOperation == 11 || m_lOperation == 13) {
        GkVector3d const c = my_centre(nodes[1 - index]->m_sBox);
        swap = (c1 - c).Dot(c1 - c) > (c2 - c).Dot(c2 - c);
    } else if (m_lOperation == 0 && index == 0 && m_pDirection) {
        // For code 0 the two vectors are a point and the normal of a plane, as
        // PolyBrepRectangleIntersect passes them, not directions. The child nearer to that plane
        // goes first.
        double d1 = 0.0, d2 = 0.0;
        long status = gkgu_PlanePointDistance(m_pDirection[0], m_pDirection[1], c1, d1);
        if (status == 1000)
            status = gkgu_PlanePointDistance(m_pDirection[0], m_pDirection[1], c2, d2);
        if (status != 1000)
            return (int)MY_FAIL(status);
        swap = std::fabs(d2) < std::fabs(d1);
    }
    return 1000;
}

// A cheap test on the node boxes: 0 drops the pair with everything below it, so it may return 0
// only when no answer can lie inside.
int GkPolySolver::BranchMayContainAnswers(GkTreeNode** nodes)
{
    if (m_lTrees < 2)
        return 1;
    if (!nodes[0] || !nodes[1])
        return 0;
    const GkExtent3d& A = nodes[0]->m_sBox;
    const GkExtent3d& B = nodes[1]->m_sBox;
    double const best = std::sqrt(std::fabs(m_dBest));
    switch (m_lOperation) {
    case 0: {
        GkExtent3d grown = A;
        grown.ExpandAbsolute(m_dTolerance);
        return !grown.AreDisjoint(B);
    }
    // A pair is dropped only if it is farther than the best answer by more than the tolerance,
    // since near ties are kept in the list. With best 4 and tolerance 0.1, boxes 2.05 apart stay
    // and boxes 3 apart go. The squared comparison comes first and often spares the root.
    case 3: {
        double const m = my_min_box_distance2(A, B);
        return !(m > m_dBest && std::sqrt(m) - m_dTolerance > best);
    }
    // The mirror case: the greatest distance the boxes allow, plus the tolerance, still falls
    // short of the best.
    case 4: {
        double const M = my_max_box_distance2(A, B);
        return !(m_dBest > M && best > std::sqrt(M) + m_dTolerance);
    }
    default:
        // The directional codes are pruned by the entry boxes only.
        return 1;
    }
}

// The same kind of test for the boxes of entries, applied before the exact geometry. It goes
// further than the node test in that it can also prune codes 13 and 14.
int GkPolySolver::MayContainAnswer(const GkExtent3d& A, const GkExtent3d& B) const
{
    double const best = std::sqrt(std::fabs(m_dBest));
    switch (m_lOperation) {
    case 0: {
        GkExtent3d grown = A;
        grown.ExpandAbsolute(m_dTolerance);
        return !grown.AreDisjoint(B);
    }
    case 3: {
        double const m = my_min_box_distance2(A, B);
        return !(m > m_dBest && std::sqrt(m) - m_dTolerance > best);
    }
    case 4: {
        double const M = my_max_box_distance2(A, B);
        return !(m_dBest > M && best > std::sqrt(M) + m_dTolerance);
    }
    case 13:
    case 14: {
        if (!m_pDirection)
            return 1;
        GkVector3d cA, cB;
        double rA = 0.0, rB = 0.0;
        // Spheres around the boxes are compared in the plane perpendicular to the direction: the
        // second centre is projected into the plane through the first, and a is the distance
        // between them there.
        A.ComputeSphereBound(cA, rA);
        B.ComputeSphereBound(cB, rB);
        GkVector3d p;
        // If the projection fails nothing can be ruled out, so the pair is kept.
        if (gkgu_PointProjectToPlane(cB, cA, m_pDirection[0], p) != 1000)
            return 1;
        double const a = my_abs(p - cA);
        if (m_lOperation == 13) {
            // A lower bound on the projected distance. Centres 10 apart with radii 2 and 3 leave
            // 5, so the pair goes once the best squared value is below 25. A negative bound means
            // that the spheres overlap in projection and proves nothing.
            double const t = a - rA - rB;
            return !(t > 0.0 && t * t > m_dBest);
        }
        // An upper bound: the same spheres reach 15 at most, so the pair goes once the best
        // squared value exceeds 225.
        double const t = rB + a + rA;
        return !(m_dBest > t * t);
    }
    default:
        return 1;
    }
}

// Pairs the entries of two nodes and hands those whose boxes pass to the local solver. A node with
// children has no entries, so the solver is reached only when both nodes are leaves; otherwise the
// call just asks for a split.
int GkPolySolver::LocalSolve(GkTreeNode** nodes, int& subdivide)
{
    subdivide = 0;
    if (!nodes[0] || !nodes[1] || !m_pLocal)
        return 1000;
    GkObjectList* e0buffer[20];
    GkObjectList* e1buffer[20];
    GkTA<GkObjectList*> entries0(20, e0buffer, 0);
    GkTA<GkObjectList*> entries1(20, e1buffer, 0);
    nodes[0]->GetObjectList(entries0); // a node with children has none (1007)
    int fetched = 0;
    for (unsigned long i = 0; i < entries0.GetSize(); ++i) {
        GkObjectList* e0 = entries0[i];
        if (!MayContainAnswer(e0->m_sBox, nodes[1]->m_sBox))
            continue;
        // The second node's entries are fetched once, and only after an entry of the first has
        // passed against the whole node box.
        if (!fetched) {
            nodes[1]->GetObjectList(entries1);
            fetched = 1;
        }
        for (unsigned long j = 0; j < entries1.GetSize(); ++j) {
            GkObjectList* e1 = entries1[j];
            if (!MayContainAnswer(e0->m_sBox, e1->m_sBox))
                continue;
            int status = m_pLocal->SolveIt(e0->m_pObject, e1->m_pObject);
            if (status != 1000)
                return (int)MY_FAIL(status);
        }
    }
    // One node with children is enough to go on, since Subdivide leaves the other one whole.
    subdivide = nodes[0]->m_pChild1 || nodes[1]->m_pChild1;
    return 1000;
}

// ---- the solution list ------------------------------------------------------------

int GkPolySolver::IdenticalSolutions(const GkSolution& added, const GkSolution& held) const
{
    // Two answers are identical when they name the same objects in the same order and agree in
    // kind, value and parameters. The value may differ by 1e-6; the parameters are compared much
    // more strictly.
    if (added.m_lNumObjects != held.m_lNumObjects)
        return 0;
    for (unsigned long k = 0; k < added.m_lNumObjects && k < 5; ++k) {
        GkObject* a = added.m_pObjects[k];
        GkObject* h = held.m_pObjects[k];
        if (a == h)
            continue;
        // Different objects can still match, but only if both are edges.
        if (!a || !h || a->GetType() != kEdgeType || h->GetType() != kEdgeType)
            return 0;
        // The same contact found through another edge of the radial ring.
        const GkPolyEdge* ea = static_cast<const GkPolyEdge*>(a);
        int found = 0;
        // Walks the ring of edges linked by GetRadial and stops when it is back at the start or
        // the ring is open.
        for (const GkPolyEdge* r = ea->GetRadial(); r && r != ea && !found; r = r->GetRadial())
            found = r == h;
        if (!found)
            return 0;
    }
    if (std::fabs(added.m_sStart.m_dValue - held.m_sStart.m_dValue) > 1e-6 ||
        added.m_lNumParameters != held.m_lNumParameters || added.m_lType != held.m_lType)
        return 0;
    for (unsigned long j = 0; j < added.m_lNumParameters && j < 10; ++j) {
        // Relative to the size of the parameter, also when it is negative.
        double const t = 1e-12 * std::fabs(1.0 + std::fabs(added.m_sStart.m_dParameters[j]));
        // At a parameter of 999 the allowance is 1e-12 * 1000 = 1e-9.
        if (std::fabs(added.m_sStart.m_dParameters[j] - held.m_sStart.m_dParameters[j]) > t)
            return 0;
        // The end values mean something only for a range, so they are compared for that kind
        // alone.
        if (added.m_lType == GK_ST_RANGE_OF_VALUES &&
            std::fabs(added.m_sEnd.m_dParameters[j] - held.m_sEnd.m_dParameters[j]) > t)
            return 0;
    }
    return 1;
}

// Updates the best answer or rejects s, then inserts s at its sorted place unless an identical
// answer is met on the way, and finally trims what the new best has outdated. The local solvers
// here all use key 0, the order by value.
void GkPolySolver::AddSortedSolution(const GkSolution& s, GkSortKeyType key)
{
    double const v = s.m_sStart.m_dValue;
    GkSolverOperationType const op = m_lOperation;
    int const maximum = op == 4 || op == 12 || op == 14;
    if (m_lMode == 2) {
        // The square keeps the sign of the value, so -3 becomes -9 and beats a best of 4. With the
        // best at -9 the signed root is -3, and a value of -1 is rejected because it lies above -3
        // by more than the tolerance.
        double const sv = v * std::fabs(v);
        if (m_dBest > sv)
            m_dBest = sv;
        else {
            double root = std::sqrt(std::fabs(m_dBest));
            if (m_dBest < 0.0)
                root = -root;
            if (v > m_dTolerance + root)
                return;
        }
    } else if (op == 3 || op == 11 || op == 13) {
        // A smaller value becomes the new best. A larger one is still listed if it lies within the
        // tolerance of the best.
        double const sv = v * v;
        if (m_dBest > sv)
            m_dBest = sv;
        else if (v > m_dTolerance + std::sqrt(m_dBest))
            return;
    } else if (maximum) {
        // The same for the largest value, with the comparisons turned round.
        double const sv = v * v;
        if (sv > m_dBest)
            m_dBest = sv;
        else if (std::sqrt(m_dBest) - m_dTolerance > v)
            return;
    }
    GkSolutionArray& list = *m_pSolutions;
    unsigned long position = list.GetSize();
    for (unsigned long k = 0; k < list.GetSize(); ++k) {
        GkSolution const e = list.GetAt(k);
        if (IdenticalSolutions(s, e))
            return;
        int before = 0;
        double const ev = e.m_sStart.m_dValue;
        auto byParameters = [&]() {
            int decided = 0, result = 0;
            // Compares parameter by parameter. The first pair that differs by more than the
            // relative 1e-6 decides; if there is none, the first that differs at all does.
            for (unsigned long j = 0; j < e.m_lNumParameters && j < 10; ++j) {
                double const ep = e.m_sStart.m_dParameters[j], sp = s.m_sStart.m_dParameters[j];
                if (!decided && ep != sp) {
                    result = ep > sp;
                    decided = 1;
                }
                if (std::fabs(ep - sp) > 1e-6 * my_scale(ep))
                    return result;
                // Looking one parameter ahead lets a clear difference there overrule a tiny one
                // here. Held (1, 5) against new (1.0000001, 3): the first pair differs by less
                // than 2e-6, so 5 > 3 puts the new answer first.
                if (j + 1 < e.m_lNumParameters && j + 1 < 10) {
                    double const en = e.m_sStart.m_dParameters[j + 1], sn = s.m_sStart.m_dParameters[j + 1];
                    if (std::fabs(en - sn) > 1e-6 * my_scale(en))
                        return (int)(en > sn);
                }
            }
            return result;
        };
        switch (key) {
        case 0:
            // Strict comparison, so an answer equal in value to a held one is placed after it.
            before = maximum ? v > ev : ev > v;
            break;
        case 1: {
            double const ep = e.m_sStart.m_dParameters[0], sp = s.m_sStart.m_dParameters[0];
            // At an equal first parameter a single value goes in front of a range that starts
            // there.
            before = ep > sp || (std::fabs(ep - sp) < 1e-12 * my_scale(ep) && e.m_lType == GK_ST_RANGE_OF_VALUES);
            break;
        }
        case 2:
            before = std::fabs(v - ev) >= 1e-12 ? (maximum ? v > ev : ev > v) : byParameters();
            break;
        case 3:
            // Both of the first two parameters must be smaller for the new answer to move ahead.
            before = e.m_sStart.m_dParameters[0] > s.m_sStart.m_dParameters[0] &&
                     e.m_sStart.m_dParameters[1] > s.m_sStart.m_dParameters[1];
            break;
        case 4:
            before = byParameters();
            break;
        default:
            // With an unknown key nothing sorts before anything else, so the answer ends up last.
            my_report(1001, __LINE__, "ERR");
            break;
        }
        if (before) {
            position = k;
            break;
        }
    }
    list.InsertAt(position, s, 1);
    // When one answer is requested only the front entry survives, and sorting by value has put the
    // best one there.
    if (m_lRequested == 0 && list.GetSize() > 1)
        list.SetSize(1);
    // A better answer can push old ones out of the tolerance band. With tolerance 0.01 and 5.000
    // and 5.008 held, a new 4.995 removes 5.008 and keeps 5.000. Trimming from the back relies on
    // the list being sorted by value.
    if (op == 3 || op == 4 || (op >= 9 && op <= 14)) {
        GkSolution const first = list.GetAt(0);
        while (list.GetSize() >= 2 &&
               std::fabs(first.m_sStart.m_dValue - list.GetAt(list.GetSize() - 1).m_sStart.m_dValue) > m_dTolerance)
            list.RemoveAt(list.GetSize() - 1, 1);
    }
}

// ---- the plane solver -------------------------------------------------------------

GkPolyPlaneSolver::GkPolyPlaneSolver(GkSolverOperationType operation, const GkVector3d& point,
                                     const GkVector3d& normal, GkSolutionRequestedType requested, double tolerance,
                                     double bestSquared, const GkVector3d* direction, GkSolutionArray& solutions)
    : GkPolySolver(operation, requested, tolerance, bestSquared, direction, solutions), m_sPoint(point),
      m_sNormal(normal)
{
    // The distances to the plane that feed the sphere test are measured with this normal, so it is
    // brought to unit length once here.
    long status = m_sNormal.Unitize();
    if (status != 1000)
        MY_FAIL(status);
}

GkPolyPlaneSolver::~GkPolyPlaneSolver() {}

// The counterpart of SolveTrees with one tree: the plane takes the place of the second, so
// m_lTrees is 1 and just the first node slot is filled. Passes on the same solver share the best
// answer here as well.
int GkPolyPlaneSolver::SolveTree(GkTree& tree, GkPolyLocalSolver& local)
{
    m_pLocal = &local;
    m_lTrees = 1;
    m_pFirstTree = &tree;
    m_pSecondTree = nullptr;
    if (m_lMode == 1 && m_dBest == kNone)
        m_dBest = 0.0;
    GkTreeNode* nodes[3] = {tree.GetTopNode(), nullptr, nullptr};
    if (!nodes[0])
        return 1000;
    int status = SolveBranch(nodes);
    if (status != 1000)
        return (int)MY_FAIL(status);
    return 1000;
}

// Takes the sphere around the box and asks how near to the plane it can come. Centre at distance 5
// and radius 2 give a gap of 3; with best 4 and tolerance 0.5 the box is dropped, since 9 > 4 and
// 2.5 > 2.
int GkPolyPlaneSolver::my_SphereTest(const GkExtent3d& box) const
{
    GkVector3d c;
    double r = 0.0, d = 0.0;
    box.ComputeSphereBound(c, r);
    long status = gkgu_PlanePointDistance(m_sPoint, m_sNormal, c, d);
    if (status != 1000)
        return (int)MY_FAIL(status);
    double gap = std::fabs(d) - r;
    // A sphere that cuts the plane would give a negative gap, whose square would look like a real
    // distance.
    if (gap < 0.0)
        gap = 0.0;
    return !(gap * gap > m_dBest && gap - m_dTolerance > std::sqrt(m_dBest));
}

int GkPolyPlaneSolver::BranchMayContainAnswers(GkTreeNode** nodes)
{
    if (m_lOperation != 3) {
        my_report(1001, __LINE__, "ERR");
        return 1000;
    }
    MY_ASSERT(m_lTrees == 1);
    return nodes[0] ? my_SphereTest(nodes[0]->m_sBox) : 0;
}

int GkPolyPlaneSolver::MayContainAnswer(const GkExtent3d& first, const GkExtent3d&) const
{
    if (m_lOperation != 3) {
        my_report(1001, __LINE__, "ERR");
        return 1;
    }
    return my_SphereTest(first);
}

// Runs through one node's entries instead of pairs. The local solver gets null as its second
// object, because the plane is stored in the solver itself.
int GkPolyPlaneSolver::LocalSolve(GkTreeNode** nodes, int& subdivide)
{
    subdivide = 0;
    if (!nodes[0] || !m_pLocal)
        return 1000;
    GkObjectList* buffer[20];
    GkTA<GkObjectList*> entries(20, buffer, 0);
    nodes[0]->GetObjectList(entries);
    // Only fills the parameter list of MayContainAnswer; the override does not read it.
    GkExtent3d const none;
    for (unsigned long i = 0; i < entries.GetSize(); ++i) {
        if (!MayContainAnswer(entries[i]->m_sBox, none))
            continue;
        int status = m_pLocal->SolveIt(entries[i]->m_pObject, nullptr);
        if (status != 1000)
            return (int)MY_FAIL(status);
    }
    subdivide = nodes[0]->m_pChild1 != nullptr;
    return 1000;
}

// ---- local solvers ----------------------------------------------------------------

namespace {

// The three answer rules against the solver's best answer B.
int my_min_rule(const GkPolySolver& s, double d2)
{
    // Lets a squared distance through if it beats the best or ties with it within the tolerance.
    // The local solvers ask before they do costlier work or build an answer; AddSortedSolution
    // decides again on the final value.
    double const B = s.GetBestAnswerSquared();
    return !(d2 > B && std::sqrt(d2) - s.Get3DTolerance() > s.GetBestAnswer());
}

int my_max_rule(const GkPolySolver& s, double d2)
{
    double const B = s.GetBestAnswerSquared();
    return !(B > d2 && s.GetBestAnswer() > std::sqrt(d2) + s.Get3DTolerance());
}

// The rule for signed searches, on the signed square. With best -4, distance 1 and sign -1, the
// root is -2 and lies below -1 by more than a small tolerance, so the answer is refused; a
// distance of 3 with the same sign passes.
int my_signed_rule(const GkPolySolver& s, double d2, double sign)
{
    double const B = s.GetBestAnswerSquared();
    if (sign * d2 > B) {
        double root = std::sqrt(std::fabs(B));
        if (B < 0.0)
            root = -root;
        if (root < sign * std::sqrt(d2) - s.Get3DTolerance())
            return 0;
    }
    return 1;
}

// Parameters 0 to 2 hold the first point and 3 to 5 the second, in the order in which the objects
// were added.
void my_set_points(GkSolution& answer, const GkVector3d& a, const GkVector3d& b)
{
    answer.m_lNumParameters = 6;
    answer.m_sStart.m_dParameters[0] = a.x;
    answer.m_sStart.m_dParameters[1] = a.y;
    answer.m_sStart.m_dParameters[2] = a.z;
    answer.m_sStart.m_dParameters[3] = b.x;
    answer.m_sStart.m_dParameters[4] = b.y;
    answer.m_sStart.m_dParameters[5] = b.z;
}

void my_add_object(GkSolution& answer, const GkObject* object)
{
    // A bare query point has no object and is left out, so such an answer names one object where a
    // vertex query names two.
    if (object && answer.m_lNumObjects < 5)
        answer.m_pObjects[answer.m_lNumObjects++] = const_cast<GkObject*>(object);
}

// An answer of a query point (with its object, when there is one) and an
// element, listed in the order the pair was handed over.
void my_pair_answer(GkSolution& answer, int order, const GkObject* pointObject, const GkObject* element,
                    const GkVector3d& point, const GkVector3d& onElement)
{
    if (order) {
        my_add_object(answer, element);
        my_add_object(answer, pointObject);
        my_set_points(answer, onElement, point);
    } else {
        my_add_object(answer, pointObject);
        my_add_object(answer, element);
        my_set_points(answer, point, onElement);
    }
}

int my_inside_face(const GkPolyFace* face, const GkVector3d& point, int& inside)
{
    inside = 0;
    return (int)face->PointInPolygon(point, inside, 1);
}

} // namespace

// A local solver must override this; reaching the base is reported as an error and ends the
// search.
int GkPolyLocalSolver::SolveIt(const GkObject*, const GkObject*)
{
    return (int)MY_FAIL(1001);
}

int GkPLSPoint::SolveIt(const GkObject*, const GkObject*)
{
    return (int)MY_FAIL(1001);
}

// Reads the query point from the vertex of the pair. Order 0 means that the vertex comes first and
// the element second, order 1 the reverse. The point and its object are overwritten for each pair,
// so one local solver object cannot serve two searches at the same time.
int GkPLSPoint::TakeQueryVertex(const GkObject* first, const GkObject* second)
{
    MY_ASSERT(first && second);
    if (!first || !second)
        return 0;
    const GkObject* vertex = m_lOrder ? second : first;
    MY_ASSERT(vertex->GetType() == kVertexType);
    // On 0 the callers skip the pair and return 1000, so a wrong object does not end the search.
    if (vertex->GetType() != kVertexType)
        return 0;
    m_sPoint = static_cast<const GkPolyVertex*>(vertex)->GetPoint();
    m_pPointObject = const_cast<GkObject*>(vertex);
    return 1;
}

int GkPLSPlane::SolveIt(const GkObject*, const GkObject*)
{
    return (int)MY_FAIL(1001);
}

// Measures the query point against one vertex as the operation asks: in space, in projection, or
// along a line. The vertex is the object on the other side of the order; the query point must have
// been set before the call.
int GkPLSPointVertex::SolveIt(const GkObject* first, const GkObject* second)
{
    const GkObject* element = m_lOrder ? first : second;
    if (!element || element->GetType() != kVertexType)
        return (int)MY_FAIL(1006);
    const GkPolyVertex* vertex = static_cast<const GkPolyVertex*>(element);
    GkPolySolver& s = *m_pSolver;
    GkSolverOperationType const op = s.GetOperation();
    const GkVector3d* dir = s.GetDirection();
    GkVector3d const P = m_sPoint;
    GkVector3d const V = vertex->GetPoint();
    GkVector3d const D = P - V;
    double d2 = D.Dot(D);
    double sign = 1.0;
    if (s.GetProjection()) {
        if (!dir)
            return (int)MY_FAIL(1001);
        // The product of two vectors is the cross product, so this is the part of D perpendicular
        // to a unit direction[0]. With direction (0, 0, 1) and D = (3, 4, 5) it is (3, 4, 0), and
        // the squared distance becomes 25.
        GkVector3d const c = (dir[0] * D) * dir[0];
        // These codes look along direction[1] within the projection plane, so a vertex off that
        // line is no answer.
        if (op >= 10 && op <= 12 && !c.IsParallelTo(dir[1], 2.0))
            return 1000;
        d2 = c.Dot(c);
        if (op == 10 && c.Dot(dir[1]) < 0.0)
            sign = -1.0;
    }
    if (m_lOrder == 1 && s.GetSearchMode() == 2)
        sign = -sign;
    int ok = 0;
    switch (op) {
    case 0: ok = std::sqrt(d2) <= s.Get3DTolerance(); break;
    case 3: case 11: case 13: ok = my_min_rule(s, d2); break;
    case 4: case 12: case 14: ok = my_max_rule(s, d2); break;
    case 10: ok = my_signed_rule(s, d2, sign); break;
    case 9: {
        if (!dir)
            return (int)MY_FAIL(1001);
        double t = 0.0;
        long status = gkgu_LineClosestPoint(P, dir[0], V, t);
        if (status != 1000)
            return (int)MY_FAIL(status);
        // Code 9 counts a vertex only if it lies on the line through the query point, within the
        // solver's tolerance plus the vertex's own.
        if (my_abs(P + t * dir[0] - V) > s.Get3DTolerance() + vertex->GetTolerance())
            return 1000;
        if (m_lOrder == 0)
            t = -t;
        // The line parameter is used as a distance, which is right only while direction[0] has
        // unit length.
        d2 = t * t;
        sign = t < 0.0 ? -1.0 : 1.0;
        ok = my_signed_rule(s, d2, sign);
        break;
    }
    default: ok = 0; break;
    }
    if (!ok)
        return 1000;
    GkSolution answer;
    answer.m_lType = GK_ST_SINGLE_VALUE;
    my_pair_answer(answer, m_lOrder, m_pPointObject, vertex, P, V);
    answer.m_sStart.m_dValue = sign * std::sqrt(d2);
    s.AddSortedSolution(answer, 0);
    return 1000;
}

int GkPLSVertexVertex::SolveIt(const GkObject* first, const GkObject* second)
{
    MY_ASSERT(first && first->GetType() == kVertexType);
    MY_ASSERT(second && second->GetType() == kVertexType);
    if (!first || !second)
        return 1000;
    // With order 0 the second vertex is the query and the first is the element. The base class
    // expects its element in the other place, which is why the pair is passed on exchanged below.
    const GkObject* query = m_lOrder ? first : second;
    m_sPoint = static_cast<const GkPolyVertex*>(query)->GetPoint();
    m_pPointObject = const_cast<GkObject*>(query);
    int status = GkPLSPointVertex::SolveIt(second, first);
    if (status != 1000)
        return (int)MY_FAIL(status);
    return 1000;
}

// Looks for the nearest vertex that can be joined to the query by a clear segment. The checks run
// from cheap to costly, and a candidate must pass them all before the distance is scored.
int GkPLSVertexVertexNotOnLoop::SolveIt(const GkObject* first, const GkObject* second)
{
    MY_ASSERT(first && first->GetType() == kVertexType);
    MY_ASSERT(second && second->GetType() == kVertexType);
    if (!first || !second)
        return 1000;
    const GkPolyVertex* query = static_cast<const GkPolyVertex*>(m_lOrder ? first : second);
    const GkPolyVertex* candidate = static_cast<const GkPolyVertex*>(m_lOrder ? second : first);
    m_pPointObject = const_cast<GkPolyVertex*>(query);
    // The first edge alone decides whether the candidate is on the excluded loop. A vertex without
    // edges is not excluded.
    GkPolyEdge* e = candidate->GetFirstPolyEdge();
    if (e && e->GetPolyLoop() == m_pLoop)
        return 1000;
    GkVector3d const P = query->GetPoint();
    GkVector3d const Q = candidate->GetPoint();
    m_sPoint = P;
    // Too far to matter, even within the tolerance, so the face need not be asked.
    if (my_abs(P - Q) - m_pSolver->Get3DTolerance() > m_pSolver->GetBestAnswer())
        return 1000;
    GkPolyFace* face = m_pLoop ? m_pLoop->GetPolyFace() : nullptr;
    if (face && !face->CanMakeEdgeBetweenVerts(query, candidate))
        return 1000;
    if (face && m_pEdgeTree && query->GetContext()) {
        GkTA<GkVector3d> points(*query->GetContext());
        GkTA<GkPolyEdge*> edges(*query->GetContext());
        long status = face->IntersectSegment(P, Q, query->GetTolerance() / 1000.0, points, edges, m_pEdgeTree);
        if (status != 1000)
            return (int)MY_FAIL(status);
        // Any point where the segment meets the face's edges disqualifies the candidate.
        if (points.GetSize())
            return 1000;
    }
    int status = GkPLSPointVertex::SolveIt(second, first);
    if (status != 1000)
        return (int)MY_FAIL(status);
    return 1000;
}

// Measures the query point against an edge. For the projection codes both are first flattened into
// the plane perpendicular to direction[0], and the whole calculation runs there.
int GkPLSPointEdge::SolveIt(const GkObject* first, const GkObject* second)
{
    const GkObject* element = m_lOrder ? first : second;
    if (!element || element->GetType() != kEdgeType)
        return (int)MY_FAIL(1006);
    const GkPolyEdge* edge = static_cast<const GkPolyEdge*>(element);
    GkPolySolver& s = *m_pSolver;
    GkSolverOperationType const op = s.GetOperation();
    const GkVector3d* dir = s.GetDirection();
    GkVector3d P = m_sPoint, A = edge->GetStartPoint(), B = edge->GetEndPoint();
    if (s.GetProjection()) {
        if (!dir)
            return (int)MY_FAIL(1001);
        P = P.ProjectToPlane(dir[0]);
        A = A.ProjectToPlane(dir[0]);
        B = B.ProjectToPlane(dir[0]);
    }
    // An edge shorter than 1e-12 has no usable direction. In projection this also skips edges seen
    // end on, which the vertex solver covers.
    if ((A - B).Dot(A - B) < 1e-24)
        return 1000;
    double value = 0.0, t = 0.0, sign = 1.0, d2 = 0.0;
    switch (op) {
    case 0:
    case 3:
    case 13: {
        double dist = 0.0;
        long status = gkgu_SegmentPointDistance(A, B, P, dist, t);
        if (status != 1000)
            return (int)MY_FAIL(status);
        // Touching is judged over the whole segment, ends included, unlike the nearest search
        // below.
        if (op == 0) {
            if (dist > s.Get3DTolerance())
                return 1000;
            value = dist;
            break;
        }
        // If the nearest point is an end of the edge, the vertex solver finds the same distance.
        if (!my_interior(t))
            return 1000;
        d2 = dist * dist;
        if (!my_min_rule(s, d2))
            return 1000;
        value = std::sqrt(d2);
        break;
    }
    case 9: case 10: case 11: case 12: {
        if (!dir)
            return (int)MY_FAIL(1001);
        // Shoots a line from the query point, along direction[0] in space or along direction[1] in
        // the projection plane. u is where it passes the edge, in multiples of the direction, and
        // so a distance only for a unit vector.
        GkVector3d const L = op == 9 ? dir[0] : dir[1];
        double u = 0.0;
        if (gkgu_LineLineClosestPoint(P, L, A, B - A, u, t) != 1000 || !my_interior(t))
            return 1000;
        // The closest points of two skew lines always exist; the line hits the edge only if they
        // coincide within both tolerances.
        if (my_abs(P + u * L - (A + t * (B - A))) > s.Get3DTolerance() + edge->GetTolerance())
            return 1000;
        // The order turns the sign, because the distance is then counted from the element towards
        // the query.
        if (m_lOrder == 1)
            u = -u;
        d2 = u * u;
        if (s.GetSearchMode() == 2 && u < 0.0)
            sign = -1.0;
        if (op == 12 ? !my_max_rule(s, d2) : !my_signed_rule(s, d2, sign))
            return 1000;
        value = sign * std::sqrt(d2);
        break;
    }
    // Codes 4 and 14 end here: the point of a segment farthest from a given point is one of its
    // ends, so the vertices already supply it.
    default:
        return 1000;
    }
    GkVector3d onEdge;
    // t was found on the flattened edge but holds for the real one, since projection onto a plane
    // keeps ratios along a line. The points listed are the real ones, so they may be farther apart
    // than the value: 5 against 3 if they are 4 apart along direction[0].
    long status = edge->EvaluatePoint(t, onEdge);
    if (status != 1000)
        return (int)MY_FAIL(status);
    GkSolution answer;
    my_pair_answer(answer, m_lOrder, m_pPointObject, edge, m_sPoint, onEdge);
    answer.m_sStart.m_dValue = value;
    s.AddSortedSolution(answer, 0);
    return 1000;
}

int GkPLSVertexEdge::SolveIt(const GkObject* first, const GkObject* second)
{
    // Fetches the query from the pair, then leaves the geometry to the point solver; the vertex
    // becomes the object listed with the answer.
    if (!TakeQueryVertex(first, second))
        return 1000;
    int status = GkPLSPointEdge::SolveIt(first, second);
    if (status != 1000)
        return (int)MY_FAIL(status);
    return 1000;
}

// Looks for an answer inside the face. Nearest points on the border are left to the edge and
// vertex solvers, so a foot point outside the polygon is simply no answer.
int GkPLSPointFace::SolveIt(const GkObject* first, const GkObject* second)
{
    const GkObject* element = m_lOrder ? first : second;
    if (!element || element->GetType() != kFaceType)
        return (int)MY_FAIL(1006);
    const GkPolyFace* face = static_cast<const GkPolyFace*>(element);
    GkPolySolver& s = *m_pSolver;
    GkSolverOperationType const op = s.GetOperation();
    const GkVector3d* dir = s.GetDirection();
    GkPolyLoop* outer = face->GetOuterLoop();
    GkPolyEdge* firstEdge = outer ? outer->GetFirstPolyEdge() : nullptr;
    // A start point on the outer loop is needed to place the face's plane, so a face without one
    // is passed over.
    if (!firstEdge)
        return 1000;
    GkVector3d const Q = firstEdge->GetStartPoint();
    GkVector3d const n = face->GetNormal(0, 0);
    GkVector3d const P = m_sPoint;
    GkVector3d F;
    double d2 = 0.0, sign = 1.0;
    int inside = 0;
    if (op == 0 || op == 3) {
        long status = gkgu_PointProjectToPlane(P, Q, n, F);
        if (status != 1000)
            return (int)MY_FAIL(status);
        d2 = (P - F).Dot(P - F);
        // The distance to the plane is compared before the point-in-polygon test, which then runs
        // only for faces near enough to matter.
        if (op == 0 ? std::sqrt(d2) > s.Get3DTolerance() : !my_min_rule(s, d2))
            return 1000;
        status = my_inside_face(face, F, inside);
        if (status != 1000)
            return (int)MY_FAIL(status);
        if (!inside)
            return 1000;
    } else if (op == 9 || op == 11 || op == 13) {
        if (!dir)
            return (int)MY_FAIL(1001);
        double t = 0.0;
        // No intersection, as for a line parallel to the face, is no answer and not an error.
        if (gkgu_LinePlaneIntersect(P, dir[0], Q, n, t) != 1000)
            return 1000;
        F = P + t * dir[0];
        long status = my_inside_face(face, F, inside);
        if (status != 1000)
            return (int)MY_FAIL(status);
        if (!inside)
            return 1000;
        // Seen along direction[0], a point whose line hits the face lies on top of it, so codes 11
        // and 13 get the distance 0. Code 9 keeps the length of the line instead.
        d2 = 0.0;
        if (op == 9) {
            if (m_lOrder == 1)
                t = -t;
            d2 = t * t;
            sign = t < 0.0 ? -1.0 : 1.0;
            if (!my_signed_rule(s, d2, sign))
                return 1000;
        }
    } else
        return 1000;
    GkSolution answer;
    my_pair_answer(answer, m_lOrder, m_pPointObject, face, P, F);
    answer.m_sStart.m_dValue = sign * std::sqrt(d2);
    s.AddSortedSolution(answer, 0);
    return 1000;
}

int GkPLSVertexFace::SolveIt(const GkObject* first, const GkObject* second)
{
    if (!TakeQueryVertex(first, second))
        return 1000;
    int status = GkPLSPointFace::SolveIt(first, second);
    if (status != 1000)
        return (int)MY_FAIL(status);
    return 1000;
}

// Finds where two edges come closest between their ends, or for code 9 where they face each other
// along direction[0]. Ends are left to the solvers with a vertex.
int GkPLSEdgeEdge::SolveIt(const GkObject* first, const GkObject* second)
{
    MY_ASSERT(first && second);
    if (!first || !second)
        return 1000;
    if (first->GetType() != kEdgeType || second->GetType() != kEdgeType)
        return (int)MY_FAIL(1006);
    const GkPolyEdge* e1 = static_cast<const GkPolyEdge*>(first);
    const GkPolyEdge* e2 = static_cast<const GkPolyEdge*>(second);
    GkPolySolver& s = *m_pSolver;
    GkSolverOperationType const op = s.GetOperation();
    const GkVector3d* dir = s.GetDirection();
    GkVector3d A1 = e1->GetStartPoint(), B1 = e1->GetEndPoint(), A2 = e2->GetStartPoint(), B2 = e2->GetEndPoint();
    if (s.GetProjection()) {
        if (!dir)
            return (int)MY_FAIL(1001);
        A1 = A1.ProjectToPlane(dir[0]);
        B1 = B1.ProjectToPlane(dir[0]);
        A2 = A2.ProjectToPlane(dir[0]);
        B2 = B2.ProjectToPlane(dir[0]);
    }
    GkVector3d const L1 = B1 - A1, L2 = B2 - A2;
    if (L1.Dot(L1) < 1e-24 || L2.Dot(L2) < 1e-24)
        return 1000;
    GkVector3d M, O;
    double d2 = 0.0, sign = 1.0;
    if (op == 0 || op == 3 || op == 9) {
        if (op == 9 && !dir)
            return (int)MY_FAIL(1001);
        // The cross product of the edges is their common perpendicular. It vanishes for parallel
        // edges, which are skipped: their nearest distance is also reached at an end.
        GkVector3d const n = op == 9 ? dir[0] : L1 * L2;
        if (n.Dot(n) < 1e-24)
            return 1000;
        GkVector3d w1 = n * L1, w2 = n * L2;
        long status = w1.Unitize();
        if (status == 1000)
            status = w2.Unitize();
        if (status != 1000)
            return (int)MY_FAIL(status);
        double t1 = 0.0, t2 = 0.0;
        // Each edge is cut with the plane that holds the other edge and n. Edges (0,0,0) to
        // (2,0,0) and (1,-1,3) to (1,1,3) give t1 = t2 = 0.5, the points (1,0,0) and (1,0,3), and
        // the distance 3.
        if (gkgu_LinePlaneIntersect(A1, L1, A2, w2, t1) != 1000 || gkgu_LinePlaneIntersect(A2, L2, A1, w1, t2) != 1000)
            return 1000;
        if (!my_interior(t1) || !my_interior(t2))
            return 1000;
        M = A1 + t1 * L1;
        O = A2 + t2 * L2;
        GkVector3d K = O - M;
        if (m_lOrder == 1)
            K = -1.0 * K;
        d2 = K.Dot(K);
        if (op == 0) {
            if (std::sqrt(d2) > s.Get3DTolerance())
                return 1000;
        } else {
            if (op == 9 && K.Dot(dir[0]) < 0.0)
                sign = -1.0;
            if (!my_signed_rule(s, d2, sign))
                return 1000;
        }
    } else if (op == 10 || op == 11 || op == 13) {
        unsigned long count = 0;
        GkVector3d points[2];
        // Once flattened, the edges either cross, at distance 0, or have their nearest point at an
        // end. If they overlap along a stretch, the first of the two points is taken.
        long status = gkgu_SegmentSegmentIntersect(A1, B1, A2, B2, s.Get3DTolerance(), count, points);
        if (status != 1000)
            return (int)MY_FAIL(status);
        if (!count)
            return 1000;
        M = O = points[0];
        d2 = 0.0;
    } else
        return 1000;
    GkSolution answer;
    my_add_object(answer, m_lOrder ? second : first);
    my_add_object(answer, m_lOrder ? first : second);
    my_set_points(answer, M, O);
    answer.m_sStart.m_dValue = sign * std::sqrt(d2);
    s.AddSortedSolution(answer, 0);
    return 1000;
}

// Reports an edge that passes through the inside of a face, always with distance 0. Pairs that do
// not meet need no answer here, because their least distance is found between vertex and face or
// between two edges.
int GkPLSEdgeFace::SolveIt(const GkObject* first, const GkObject* second)
{
    const GkObject* e = m_lOrder ? second : first;
    const GkObject* f = m_lOrder ? first : second;
    if (!e || !f || e->GetType() != kEdgeType || f->GetType() != kFaceType)
        return (int)MY_FAIL(1006);
    GkPolySolver& s = *m_pSolver;
    GkSolverOperationType const op = s.GetOperation();
    if (op != 0 && op != 3 && op != 9)
        return 1000;
    const GkPolyEdge* edge = static_cast<const GkPolyEdge*>(e);
    const GkPolyFace* face = static_cast<const GkPolyFace*>(f);
    GkPolyLoop* outer = face->GetOuterLoop();
    GkPolyEdge* firstEdge = outer ? outer->GetFirstPolyEdge() : nullptr;
    if (!firstEdge)
        return 1000;
    GkVector3d const A = edge->GetStartPoint(), B = edge->GetEndPoint();
    double t = 0.0;
    // An edge parallel to the face gives no intersection and is passed over like one that ends
    // before the plane.
    if (gkgu_LinePlaneIntersect(A, B - A, firstEdge->GetStartPoint(), face->GetNormal(0, 0), t) != 1000 ||
        !my_interior(t))
        return 1000;
    GkVector3d const X = A + t * (B - A);
    int inside = 0;
    long status = my_inside_face(face, X, inside);
    if (status != 1000)
        return (int)MY_FAIL(status);
    if (!inside)
        return 1000;
    GkSolution answer;
    my_add_object(answer, first);
    my_add_object(answer, second);
    my_set_points(answer, X, X);
    answer.m_sStart.m_dValue = 0.0;
    s.AddSortedSolution(answer, 0);
    return 1000;
}

// Scores a vertex by its distance to the plane without a sign, so that the list orders by
// nearness. PolyBrepPlaneSolve puts the side back in at the end.
int GkPLSPlaneVertex::SolveIt(const GkObject* first, const GkObject*)
{
    if (!first || first->GetType() != kVertexType)
        return (int)MY_FAIL(1006);
    if (m_pSolver->GetOperation() != 3)
        return 1000;
    const GkPolyVertex* vertex = static_cast<const GkPolyVertex*>(first);
    double d = 0.0;
    long status = gkgu_PlanePointDistance(m_sPoint, m_sNormal, vertex->GetPoint(), d);
    if (status != 1000)
        return (int)MY_FAIL(status);
    d = std::fabs(d);
    double best = 0.0;
    double* pointer = nullptr;
    m_pSolver->GetBestAnswerSoFar(best, pointer);
    if (pointer && d > best)
        return 1000;
    GkSolution answer;
    answer.m_lType = GK_ST_SINGLE_VALUE;
    my_add_object(answer, vertex);
    // The plane adds no point of its own, so the answer carries one point, not the six parameters
    // of a pair.
    answer.m_lNumParameters = 3;
    answer.m_sStart.m_dParameters[0] = vertex->GetPoint().x;
    answer.m_sStart.m_dParameters[1] = vertex->GetPoint().y;
    answer.m_sStart.m_dParameters[2] = vertex->GetPoint().z;
    answer.m_sStart.m_dValue = d;
    m_pSolver->AddSortedSolution(answer, 0);
    return 1000;
}

// Reports an edge that crosses the plane between its ends, at distance 0. An edge that does not
// cross is nearest at one of its vertices, which the vertex pass has already scored.
int GkPLSPlaneEdge::SolveIt(const GkObject* first, const GkObject*)
{
    if (!first || first->GetType() != kEdgeType)
        return (int)MY_FAIL(1006);
    if (m_pSolver->GetOperation() != 3)
        return 1000;
    const GkPolyEdge* edge = static_cast<const GkPolyEdge*>(first);
    GkVector3d const A = edge->GetStartPoint(), B = edge->GetEndPoint();
    double t = 0.0;
    if (gkgu_LinePlaneIntersect(A, B - A, m_sPoint, m_sNormal, t) != 1000 || !my_strictly_interior(t))
        return 1000;
    GkVector3d const X = A + t * (B - A);
    GkSolution answer;
    my_add_object(answer, edge);
    answer.m_lNumParameters = 3;
    answer.m_sStart.m_dParameters[0] = X.x;
    answer.m_sStart.m_dParameters[1] = X.y;
    answer.m_sStart.m_dParameters[2] = X.z;
    answer.m_sStart.m_dValue = 0.0;
    m_pSolver->AddSortedSolution(answer, 0);
    return 1000;
}

// ---- entry points -----------------------------------------------------------------

namespace {

// Codes 9 to 14 measure along a direction: without one they are refused.
int my_code_accepted(GkSolverOperationType op, const GkVector3d* direction)
{
    // The caller supplies two vectors for codes 10 to 12, which read direction[1] as well. Only a
    // null pointer can be noticed here.
    return op == 3 || op == 4 || (op >= 9 && op <= 14 && direction);
}

// Fetches the cache of a model and builds its trees on first use, that is, when none of the three
// exists. A single tree may be missing afterwards, so callers test each one. The functions here
// use the cache without deleting it.
GkBrepCache* my_cache_of(const GkPolyBrep* brep)
{
    if (!brep)
        return nullptr;
    GkCacheObj* object = GkCacheMgr::GetOrCreateObjectCache((GkObjectCacheType)3, brep);
    GkBrepCache* cache = static_cast<GkBrepCache*>(object);
    if (cache && !cache->GetVertexTree() && !cache->GetCurveTree() && !cache->GetSurfaceTree())
        if (cache->BuildTrees() != 1000)
            return nullptr;
    return cache;
}

// Wraps the point in a tree of one node and radius 0, then runs it against the vertices, edges and
// faces. With order 0 the local solvers do not read the first object; they know the point from
// SetPoint, which must therefore come before the passes.
int my_point_passes(GkPolySolver& solver, GkBrepCache* cache, const GkVector3d& point)
{
    GkTreeNode node;
    GkObjectList entry;
    GkTree tree(point, 0.0, &node, &entry);
    GkPLSPointVertex vertices(solver, 0);
    GkPLSPointEdge edges(solver, 0);
    GkPLSPointFace faces(solver, 0);
    vertices.SetPoint(point);
    edges.SetPoint(point);
    faces.SetPoint(point);
    GkTree* trees[3] = {cache->GetVertexTree(), cache->GetCurveTree(), cache->GetSurfaceTree()};
    GkPolyLocalSolver* locals[3] = {&vertices, &edges, &faces};
    // Vertices go first: the distance they find prunes the edge and face trees.
    for (int k = 0; k < 3; ++k) {
        if (!trees[k])
            continue;
        int status = solver.SolveTrees(tree, *trees[k], *locals[k]);
        if (status != 1000)
            return (int)MY_FAIL(status);
    }
    return 1000;
}

} // namespace

int GkPolySolver::PolyBrepPointSolve(const GkPolyBrep* brep, const GkVector3d& point, GkSolverOperationType op,
                                     GkSolutionRequestedType requested, double tolerance, double bestSquared,
                                     const GkVector3d* direction, GkSolutionArray& solutions)
{
    // The arguments are checked before the list is cleared, so a refused code or a null model
    // leaves the caller's solutions as they were.
    if (!my_code_accepted(op, direction))
        return (int)MY_FAIL(1007);
    if (!brep)
        return (int)MY_FAIL(1006);
    solutions.SetSize(0);
    // bestSquared limits the search from the start and is a square: to look no farther than 5,
    // pass 25.
    GkPolySolver solver(op, requested, tolerance, bestSquared, direction, solutions);
    GkBrepCache* cache = my_cache_of(brep);
    if (!cache)
        return (int)MY_FAIL(1006);
    int status = my_point_passes(solver, cache, point);
    if (status != 1000)
        return (int)MY_FAIL(status);
    return 1000;
}

// The same search on a cache the caller already holds, for the nearest point only. The trees are
// not built here, so a cache without them yields success and an empty list.
int GkPolySolver::CachePointSolve(GkBrepCache* cache, const GkVector3d& point, GkSolverOperationType op,
                                  GkSolutionRequestedType requested, double tolerance, double bestSquared,
                                  const GkVector3d* direction, GkSolutionArray& solutions)
{
    if (op != 3)
        return (int)MY_FAIL(1007);
    if (!cache)
        return (int)MY_FAIL(1006);
    solutions.SetSize(0);
    GkPolySolver solver(op, requested, tolerance, bestSquared, direction, solutions);
    int status = my_point_passes(solver, cache, point);
    if (status != 1000)
        return (int)MY_FAIL(status);
    return 1000;
}

// Finds what lies nearest to a plane. Faces need no pass: over a flat polygon the distance is
// least at a vertex, or zero where an edge crosses the plane.
int GkPolySolver::PolyBrepPlaneSolve(const GkPolyBrep* brep, const GkVector3d& planePoint,
                                     const GkVector3d& planeNormal, GkSolverOperationType op,
                                     GkSolutionRequestedType requested, double tolerance, double bestSquared,
                                     const GkVector3d* direction, GkSolutionArray& solutions)
{
    if (op != 3)
        return (int)MY_FAIL(1007);
    if (!brep)
        return (int)MY_FAIL(1006);
    solutions.SetSize(0);
    GkPolyPlaneSolver solver(op, planePoint, planeNormal, requested, tolerance, bestSquared, direction, solutions);
    GkBrepCache* cache = my_cache_of(brep);
    if (!cache)
        return (int)MY_FAIL(1006);
    GkPLSPlaneVertex vertices(solver);
    GkPLSPlaneEdge edges(solver);
    int status = 1000;
    if (cache->GetVertexTree())
        status = solver.SolveTree(*cache->GetVertexTree(), vertices);
    // Runs second on the same solver. If a vertex already touches the plane, only boxes within the
    // tolerance of it are still opened.
    if (status == 1000 && cache->GetCurveTree())
        status = solver.SolveTree(*cache->GetCurveTree(), edges);
    if (status != 1000)
        return (int)MY_FAIL(status);
    // The search ran on unsigned distances; here answers behind the plane turn negative. A vertex
    // at z = -2 and the plane z = 0 with normal +z give 2 in the list and -2 at the end. The order
    // stays by size, so later code must not expect ascending signed values.
    for (unsigned long k = 0; k < solutions.GetSize(); ++k) {
        GkSolution answer = solutions.GetAt(k);
        if (answer.m_sStart.m_dValue <= 1e-12)
            continue;
        GkVector3d const p(answer.m_sStart.m_dParameters[0], answer.m_sStart.m_dParameters[1],
                           answer.m_sStart.m_dParameters[2]);
        // Only the sign of the product is used, so the caller's normal need not have unit length.
        if ((p - planePoint).Dot(planeNormal) < 0.0) {
            answer.m_sStart.m_dValue = -answer.m_sStart.m_dValue;
            // Removed and inserted at the same index, so the answer keeps its place and the loop
            // can go on counting.
            solutions.RemoveAt(k, 1);
            solutions.InsertAt(k, answer, 1);
        }
    }
    return 1000;
}

namespace {

// The eight element pairings of two B-reps, A the first and B the second.
int my_solve_two_trees(GkPolySolver& solver, GkBrepCache* a, GkBrepCache* b)
{
    // The second argument is the order: 1 where the vertex or edge sits in the second tree of the
    // step. It must match the table below, or the local solvers would take the element for the
    // query. There is no pairing of two faces, since the nearest points of two polygons always
    // involve a vertex, two edges, or an edge piercing a face.
    GkPLSVertexVertex vv(solver, 0);
    GkPLSVertexEdge ve(solver, 0), ev(solver, 1);
    GkPLSEdgeEdge ee(solver, 0);
    GkPLSVertexFace vf(solver, 0), fv(solver, 1);
    GkPLSEdgeFace ef(solver, 0), fe(solver, 1);
    struct {
        GkTree* first;
        GkTree* second;
        GkPolyLocalSolver* local;
    } steps[8] = {{a->GetVertexTree(), b->GetVertexTree(), &vv}, {a->GetVertexTree(), b->GetCurveTree(), &ve},
                  {a->GetCurveTree(), b->GetVertexTree(), &ev},  {a->GetCurveTree(), b->GetCurveTree(), &ee},
                  {a->GetVertexTree(), b->GetSurfaceTree(), &vf}, {a->GetSurfaceTree(), b->GetVertexTree(), &fv},
                  {a->GetCurveTree(), b->GetSurfaceTree(), &ef}, {a->GetSurfaceTree(), b->GetCurveTree(), &fe}};
    // The steps share one solver, so an answer from the vertices tightens the tests of the later
    // pairings.
    for (auto& step : steps) {
        if (!step.first || !step.second)
            continue;
        int status = solver.SolveTwoTrees(*step.first, *step.second, *step.local);
        if (status != 1000)
            return (int)MY_FAIL(status);
    }
    return 1000;
}

} // namespace

int GkPolySolver::PolyBrepRectangleIntersect(const GkPolyBrep* brep, const GkAxis2Placement& placement,
                                             const GkExtent2d& rectangle, double tolerance,
                                             GkSolutionArray& solutions)
{
    if (!brep)
        return (int)MY_FAIL(1006);
    // The rectangle lives in a private context; both go on every way out,
    // the B-rep first so that its cache leaves with it.
    struct Private {
        GkContext context{1000, 200, 200, 200};
        GkPolyBrep* brep = nullptr;
        ~Private() { delete brep; }
    } local;
    local.brep = new (local.context) GkPolyBrep(tolerance, 50, 50, 30, 30, 30, 30, 30);
    if (!local.brep)
        return (int)MY_FAIL(1006);
    GkVector3d O = placement.GetOrigin();
    GkVector3d const X = placement.GetXAxis(), Y = placement.GetYAxis();
    GkVector2d const lo = rectangle.GetMin(), hi = rectangle.GetMax();
    // The origin moves to the lower corner of the rectangle. For limits (-1, -2) and (3, 4) it
    // goes back by 1 along X and 2 along Y, and the rectangle built from there measures 4 by 6.
    if (std::fabs(lo.x) > 1e-12)
        O = O + lo.x * X;
    if (std::fabs(lo.y) > 1e-12)
        O = O + lo.y * Y;
    GkAxis2Placement corner(placement);
    long status = corner.SetCanonical(O, X, Y);
    if (status != 1000)
        return (int)MY_FAIL(status);
    GkPolyFace* face = nullptr;
    status = local.brep->CreateRectangle(tolerance, hi.x - lo.x, hi.y - lo.y, corner, face, nullptr, nullptr);
    if (status != 1000)
        return (int)MY_FAIL(status);
    // Goes in as the solver's direction, but code 0 reads it as a point and a normal, and only to
    // choose which half of the first model's tree to search first.
    GkVector3d const plane[2] = {O, corner.GetZAxis()};
    solutions.SetSize(0);
    // Code 0 collects contacts within the tolerance, and requesting 0 keeps just the one with the
    // smallest value. An empty list therefore means that nothing touches the rectangle.
    GkPolySolver solver(0, 0, tolerance, kNone, plane, solutions);
    GkBrepCache* a = my_cache_of(brep);
    GkBrepCache* b = my_cache_of(local.brep);
    if (!a || !b)
        return (int)MY_FAIL(1006);
    int s = my_solve_two_trees(solver, a, b);
    if (s != 1000)
        return (int)MY_FAIL(s);
    return 1000;
}

// Searches for pairs between the vertices of an existing tree and a given list, under the limits
// set by the loop. The listed vertices act as the queries; they must not be null, and the context
// of the first one holds the temporary tree.
int GkPolySolver::PolyVertexListSolve(GkTree* vertexTree, GkTree* edgeTree, const GkTA<GkPolyVertex*>& vertices,
                                      GkPolyLoop* loop, GkSolverOperationType op, GkSolutionRequestedType requested,
                                      double tolerance, double bestSquared, const GkVector3d* direction,
                                      GkSolutionArray& solutions)
{
    if (!vertices.GetSize())
        return (int)MY_FAIL(1001);
    if (!vertexTree || !vertices.GetAt(0) || !vertices.GetAt(0)->GetContext())
        return (int)MY_FAIL(1006);
    solutions.SetSize(0);
    GkPolySolver solver(op, requested, tolerance, bestSquared, direction, solutions);
    GkExtent3d box;
    for (unsigned long k = 0; k < vertices.GetSize(); ++k)
        box.AddPoint3d(vertices.GetAt(k)->GetPoint());
    // The margin keeps vertices on the rim of the box inside the tree's space.
    box.ExpandRelative(0.01);
    const GkContext& context = *vertices.GetAt(0)->GetContext();
    GkTree* tree = new (context) GkTree(box, 64, 16);
    if (!tree)
        return (int)MY_FAIL(1006);
    for (unsigned long k = 0; k < vertices.GetSize(); ++k) {
        long status = tree->AddToSpatialTree(GkExtent3d(vertices.GetAt(k)->GetPoint()), vertices.GetAt(k), 0);
        if (status != 1000) {
            delete tree;
            return (int)MY_FAIL(status);
        }
    }
    GkPLSVertexVertexNotOnLoop local(solver, loop, edgeTree, 0);
    int status = solver.SolveTwoTrees(*vertexTree, *tree, local);
    // Deleted before the status is looked at, so success and failure both release the tree.
    delete tree;
    if (status != 1000)
        return (int)MY_FAIL(status);
    return 1000;
}

// Compares two models in all eight pairings, with values seen from the first model. It fetches or
// builds the cache of each; where the two share a region the nearest search ends at 0.
int GkPolySolver::PolyBrepPolyBrepSolve(const GkPolyBrep* first, const GkPolyBrep* second,
                                        GkSolverOperationType op, GkSolutionRequestedType requested,
                                        double tolerance, double bestSquared, const GkVector3d* direction,
                                        GkSolutionArray& solutions)
{
    if (!my_code_accepted(op, direction))
        return (int)MY_FAIL(1007);
    solutions.SetSize(0);
    GkPolySolver solver(op, requested, tolerance, bestSquared, direction, solutions);
    GkBrepCache* a = my_cache_of(first);
    GkBrepCache* b = my_cache_of(second);
    // A null model shows up here, as a missing cache, and by then the solutions have already been
    // cleared.
    if (!a || !b)
        return (int)MY_FAIL(1006);
    int status = my_solve_two_trees(solver, a, b);
    if (status != 1000)
        return (int)MY_FAIL(status);
    return 1000;
}
