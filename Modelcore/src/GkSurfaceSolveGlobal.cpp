// Global distance solves against a surface: a point, a curve or another
// surface, by branch and bound over the cached Bezier patch trees with Newton
// solves at the leaves.

#include "GkSurfaceSolveInternal.h"
#include "GkSurfaceCacheDeferredInternal.h"
#include "GkSurfacePointProbeInternal.h"

#include "GkBSplineCurve.h"
#include "GkCacheMgr.h"
#include "GkCacheMgrSrf.h"
#include "GkCurveCache.h"
#include "GkCurveSolveInternal.h"
#include "GkIsoCurve.h"
#include "GkPolarBox.h"
#include "GkPseudoBox.h"
#include "GkSolveBudget.h"
#include "GkSurfaceReport.h"

#include <utility>

#define GKSOLVE_TRY(expr)              \
    do {                               \
        long const my_s = (expr);      \
        if (my_s != 1000) {            \
            GKSURF_REPORT(my_s);       \
            return my_s;               \
        }                              \
    } while (0)

using namespace gksolve;

namespace gksolve {

GkSurfaceCache* gksurf_GetSurfaceCache(const GkSurface* surface)
{
    // A face cache is made by its face; a bare surface only looks one up,
    // so that asking never reports for want of a face cache.
    GkCacheObj* cache = GkCacheMgr::GetObjectCache(GK_CACHE_TRIM_SURFACE, surface);
    if (!cache)
        cache = GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_SURFACE, surface);
    if (cache && !cache->IsKindOf(15100))
        return nullptr;
    return static_cast<GkSurfaceCache*>(cache);
}

} // namespace gksolve

namespace {

// A borrowed surface over a patch's Bezier record, in the cache surface's
// context, with its domain and the surface the leaf evaluates.
struct PatchView {
    PatchView(GkTreeNode* node, GkBezierPatch* patch)
        : surface(patch->GetBezierPtr(), 1), original(my_get_original_surface(*node)), evaluate(nullptr)
    {
        surface.OnStack(original ? original->GetContext() : nullptr);
        domain = surface.GetNaturalUVDomain();
        evaluate = my_get_surface_to_evaluate(node, &surface);
        if (!evaluate)
            evaluate = &surface;
    }
    GkBSplineSurface surface;
    const GkSurface* original;
    const GkSurface* evaluate;
    GkExtent2d domain;
};

int my_on_domain_boundary(const GkVector2d& uv, const GkExtent2d& domain)
{
    return my_same_param(uv.x, domain.GetMin().x) || my_same_param(uv.x, domain.GetMax().x) ||
           my_same_param(uv.y, domain.GetMin().y) || my_same_param(uv.y, domain.GetMax().y);
}

// Whether a local solve's answer lies on the point itself, well inside the
// convergence test's reach: the test asks that the point lie on the
// surface's normal line at the answer, and a point no further from the
// surface point than half the test's radius does so however the normal
// turns (its foot on the line is no further than the surface point, and the
// rounding of the test is far below the margin left). The test's own
// evaluation of the derivatives is then spared.
int my_point_at_answer(const GkSolution& solution, const GkVector3d& point)
{
    double const distance = solution.m_sStart.m_dValue;
    return distance * distance <= 0.25e-12 * (1.0 + point.GetMaxDimension());
}

// The side rule of the distance solves: a low side is solved when it is a
// crease or a boundary, a high side only when it is a boundary.
int my_side_passes(GkContinuityType value, int side)
{
    return side == 0 ? value <= 2 : value == 1;
}

void my_read_sides(const GkBezierPatch* patch, GkContinuityType* uSides, GkContinuityType* vSides)
{
    uSides[0] = patch->m_aSideContinuity[0];
    uSides[1] = patch->m_aSideContinuity[1];
    vSides[0] = patch->m_aSideContinuity[2];
    vSides[1] = patch->m_aSideContinuity[3];
}

// The polar box of the directions from point to the corners of box.
long my_corner_directions(const GkPseudoBox& box, const GkVector3d& point, double minLengthSq, GkPolarBox& cone)
{
    GkVector3d corners[8];
    box.CalcCorners(corners);
    unsigned long n = 0;
    for (int k = 0; k < 8; ++k) {
        GkVector3d const d = corners[k] - point;
        if (d.LengthSquared() > minLengthSq)
            corners[n++] = d;
    }
    GKSOLVE_TRY(cone.AddVectors3d(n, corners));
    return 1000;
}

// Best answer so far as the distance solves start it.
double my_initial_best(GkSolverOperationType op, const double* distance)
{
    if (op == 3 && distance)
        return *distance * *distance;
    if (op == 4)
        return distance ? *distance * *distance : 0.0;
    if (op == 9 && distance)
        return *distance * gkos_Fabs(*distance);
    return 1e20;
}

// Op 6 would set a target distance that no leaf solve can aim at.
int my_refuse_at_distance(GkSolverOperationType op)
{
    if (op != 6)
        return 0;
    GKSURF_REPORT(1007);
    return 1;
}

// A nearest-point search whose first leaf (the seed) is solved before the
// search proper; the search then passes that leaf by.
template <class Base>
class GkSeededLeaf : public Base {
public:
    template <class... Args>
    explicit GkSeededLeaf(Args&&... args) : Base(std::forward<Args>(args)...), m_pSeed(nullptr)
    {
    }

    virtual long LocalSolve(GkTreeNode** nodes, int& subdivideFurther)
    {
        if (nodes[1] == m_pSeed) {
            subdivideFurther = 0;
            return 1000;
        }
        return GkSPGlobalSolver::LocalSolve(nodes, subdivideFurther);
    }

protected:
    // Solves the seed leaf with the settings SolveIt gives operation 3; its
    // answers go to solutions and best becomes the squared best distance.
    long SolveSeedLeaf(GkTreeNode** tuple, GkSolutionRequestedType requested, double accuracy, double& best,
                       GkSolutionArray& solutions)
    {
        this->SetSolverOperation(3);
        this->SetOperationCategory(GK_CATEGORY_MINIMUM);
        this->SetSolutionRequested(requested);
        this->Set3DTolerance(accuracy);
        this->SetBestAnswerSoFarSq(best);
        this->SetSolutions(&solutions);
        int further = 0;
        GKSOLVE_TRY(GkSPGlobalSolver::LocalSolve(tuple, further));
        m_pSeed = tuple[1];
        best = this->m_dBestAnswerSoFarSq;
        return 1000;
    }

private:
    GkTreeNode* m_pSeed;
};

// The nearest-point solve, started from the patch nearest the point. Solving
// that patch first gives the branch and bound a best distance to prune with
// from the start, rather than from the first leaf that happens to hold the
// foot; the patch is not solved a second time.
class SeededPointSolver : public GkSeededLeaf<GkSPGlobalSolver> {
public:
    SeededPointSolver(GkTree* pointTree, GkTree* surfaceTree, const GkExtent2d& domain)
        : GkSeededLeaf<GkSPGlobalSolver>(pointTree, surfaceTree, domain)
    {
    }

    // Solves the leaf reached by always stepping into the child box nearer
    // the point; its answers go to solutions and best becomes the squared
    // best distance so far. The solver's settings are those SolveIt sets.
    long Seed(GkTreeNode* pointNode, GkTreeNode* top, GkSolutionRequestedType requested, double accuracy,
              double& best, GkSolutionArray& solutions)
    {
        GkTreeNode* tuple[3] = {pointNode, top, nullptr};
        if (!top)
            return 1000;
        GkExtent3d const& at = pointNode->m_sBox;
        while (!AreReadyForLocalSolve(tuple)) {
            GkTreeNode* a = tuple[1]->m_pChild1;
            GkTreeNode* b = tuple[1]->m_pChild2;
            if (!a || !b) {
                tuple[1] = a ? a : b;
                continue;
            }
            double const da = a->m_sBox.MinimumDistanceSquared(at);
            double const db = b->m_sBox.MinimumDistanceSquared(at);
            if (da == db)
                tuple[1] = (my_centre(a->m_sBox) - at.GetMin()).LengthSquared() <=
                                   (my_centre(b->m_sBox) - at.GetMin()).LengthSquared()
                               ? a
                               : b;
            else
                tuple[1] = da < db ? a : b;
        }
        return SolveSeedLeaf(tuple, requested, accuracy, best, solutions);
    }

private:
    static GkVector3d my_centre(const GkExtent3d& box) { return 0.5 * (box.GetMin() + box.GetMax()); }
};

} // namespace

// ---- point/surface ------------------------------------------------------------------

long GkSurface::GlobalPointSolve(const GkExtent2d& domain, GkSolverOperationType op, const GkVector3d& point,
                                 double accuracy, const double* distance, GkSolutionRequestedType requested,
                                 GkSolutionArray& solutions) const
{
    if (my_refuse_at_distance(op))
        return 1007;
    GKSURF_ASSERT(op == 0 || op == 3 || op == 4 || op == 5);
    solutions.ReSet();
    long const budget = GkSolveBudget::Check();
    if (budget != 1000)
        return budget;
    if (op == 0 || op == 3) {
        if (DropPointFast(domain, op, point, nullptr, accuracy, distance, requested, solutions) == 1000) {
            // Only a face's cache with its trims can say a point is off the
            // face; the surface's own cache takes every point, so it is not
            // built (a whole tree) just to be asked.
            GkCacheObj* trimmed = GetOwner() ? GkCacheMgr::GetObjectCache(GK_CACHE_TRIM_SURFACE, this) : nullptr;
            if (trimmed) {
                GkSurfaceCache* cache = gksurf_GetSurfaceCache(this);
                for (unsigned long i = solutions.GetSize(); cache && i-- > 0;) {
                    int inside = 1;
                    GkVector2d const uv(solutions[i].m_sStart.m_dParameters[0], solutions[i].m_sStart.m_dParameters[1]);
                    GKSOLVE_TRY(cache->PointTest(uv, inside));
                    if (!inside)
                        solutions.RemoveAt(i, 1);
                }
            }
            return 1000;
        }
        solutions.ReSet();
    }
    GkSurfaceCache* cache = gksurf_GetSurfaceCache(this);
    if (!cache) {
        GKSURF_REPORT(1006);
        return 1006;
    }
    GkTreeNode pointNode;
    GkTree pointTree(point, 0.0, &pointNode, nullptr);
    GkTree* tree = cache->GetTree();
    if (!tree) {
        GKSURF_REPORT(1006);
        return 1006;
    }
    if (op == 3) {
        SeededPointSolver solver(&pointTree, tree, domain);
        double best = my_initial_best(op, distance);
        GKSOLVE_TRY(solver.Seed(&pointNode, tree->GetTopNode(), requested, accuracy, best, solutions));
        GKSOLVE_TRY(solver.SolveIt(op, requested, accuracy, best, nullptr, solutions));
        return 1000;
    }
    GkSPGlobalSolver solver(&pointTree, tree, domain);
    GKSOLVE_TRY(solver.SolveIt(op, requested, accuracy, my_initial_best(op, distance), nullptr, solutions));
    return 1000;
}

// ---- point/surface over a deferred tree ---------------------------------------------

namespace {

// The nearest-point search of operation 0 over a tree whose patches wait
// to be subdivided: a waiting patch whose sure box may hold an answer is
// subdivided, then tested again by the box the whole build gives it. The
// sure boxes of the patches and of the nodes above them hold the whole
// build's, so the search drops no node the whole tree's search keeps, and
// reaches the same leaves in the same order.
class DeferredPointSolver : public GkSPGlobalSolver {
public:
    DeferredPointSolver(GkTree* pointTree, GkTree* surfaceTree, const GkExtent2d& domain, GkSurfaceCache& cache)
        : GkSPGlobalSolver(pointTree, surfaceTree, domain), m_rCache(cache), m_lFailure(1000)
    {
    }

    virtual long BranchMayContainAnswers(GkTreeNode** nodes)
    {
        if (m_lFailure != 1000)
            return 0;
        if (m_rCache.IsDeferredPatch(nodes[1])) {
            if (GkSPGlobalSolver::BranchMayContainAnswers(nodes) == 0)
                return 0;
            // The search reads a nonzero answer as "go on": a failure is
            // kept and the search ends.
            long const status = m_rCache.ExpandDeferredPatch(nodes[1]);
            if (status != 1000) {
                m_lFailure = status;
                return 0;
            }
        }
        return GkSPGlobalSolver::BranchMayContainAnswers(nodes);
    }

    long GetFailure() const { return m_lFailure; }

protected:
    GkSurfaceCache& m_rCache;
    long m_lFailure;
};

// The seeded nearest-point search (operation 3) over a deferred tree. Its
// pruning by the best distance so far sees sure boxes, which hold the whole
// build's: it drops no node the whole tree's search keeps, and where it
// keeps one that search drops, no leaf below passes the test by its own
// (the whole build's) box. What else reads the boxes, the seed's steps and
// the order the two halves of a node are searched in, is decided by bounds
// on the whole build's boxes, or by those boxes themselves where the bounds
// leave it open; a node one of whose halves is sure to be dropped may take
// them in either order.
class DeferredSeededSolver : public GkSeededLeaf<DeferredPointSolver> {
public:
    DeferredSeededSolver(GkTree* pointTree, GkTree* surfaceTree, const GkExtent2d& domain, GkSurfaceCache& cache)
        : GkSeededLeaf<DeferredPointSolver>(pointTree, surfaceTree, domain, cache)
    {
    }

    // SeededPointSolver::Seed, stepping as it does on the whole tree.
    long Seed(GkTreeNode* pointNode, GkTreeNode* top, GkSolutionRequestedType requested, double accuracy,
              double& best, GkSolutionArray& solutions)
    {
        GkTreeNode* tuple[3] = {pointNode, top, nullptr};
        if (!top)
            return 1000;
        GkExtent3d const& at = pointNode->m_sBox;
        for (;;) {
            if (m_rCache.IsDeferredPatch(tuple[1])) {
                GKSOLVE_TRY(m_rCache.ExpandDeferredPatch(tuple[1]));
                continue;
            }
            if (AreReadyForLocalSolve(tuple))
                break;
            GkTreeNode* a = tuple[1]->m_pChild1;
            GkTreeNode* b = tuple[1]->m_pChild2;
            if (!a || !b) {
                tuple[1] = a ? a : b;
                continue;
            }
            int first = 0;
            GKSOLVE_TRY(my_seed_step(a, b, at, first));
            tuple[1] = first ? a : b;
        }
        return SolveSeedLeaf(tuple, requested, accuracy, best, solutions);
    }

    virtual long Subdivide(GkTreeNode** tuple, GkTreeNode** first, GkTreeNode** second)
    {
        GKSOLVE_TRY(GkSPGlobalSolver::Subdivide(tuple, first, second));
        GkTreeNode* a = tuple[1]->m_pChild1;
        GkTreeNode* b = tuple[1]->m_pChild2;
        if (m_lFailure != 1000 || !a || !b || first[0] != tuple[0] || (first[1] != a && first[1] != b))
            return 1000;
        // The point's tree is one leaf: the surface's node is the one split.
        GkTreeNode* withA[3] = {tuple[0], a, nullptr};
        GkTreeNode* withB[3] = {tuple[0], b, nullptr};
        if (!GkSPGlobalSolver::BranchMayContainAnswers(withA) || !GkSPGlobalSolver::BranchMayContainAnswers(withB))
            return 1000;
        // GkGlobalSolver::FindBestSubdivisionNode's order for operation 3.
        GkVector3d const c = tuple[0]->m_sBox.Evaluate(0.5, 0.5, 0.5);
        int nearer = my_nearer_centre(a, b, c);
        if (nearer >= 0) {
            first[1] = nearer ? a : b;
            second[1] = nearer ? b : a;
            return 1000;
        }
        GkExtent3d boxA, boxB;
        long status = gksurf_DeferredExactBox(m_rCache, a, boxA);
        if (status == 1000)
            status = gksurf_DeferredExactBox(m_rCache, b, boxB);
        if (status != 1000) {
            m_lFailure = status;
            return 1000;
        }
        int const swap = (boxA.Evaluate(0.5, 0.5, 0.5) - c).LengthSquared() >
                         (boxB.Evaluate(0.5, 0.5, 0.5) - c).LengthSquared();
        first[1] = swap ? b : a;
        second[1] = swap ? a : b;
        return 1000;
    }

private:
    // The squared distances of the point from the whole build's box of node
    // lie in [low, high].
    void my_distance_bounds(const GkTreeNode* node, const GkExtent3d& at, double& low, double& high) const
    {
        low = node->m_sBox.MinimumDistanceSquared(at);
        GkExtent3d inner;
        double margin = 0.0;
        gksurf_DeferredInnerBox(m_rCache, node, inner, margin);
        double const reach = gkos_Sqrt(inner.MinimumDistanceSquared(at)) + 1.75 * margin;
        high = reach * reach * (1.0 + 1e-12);
    }

    // Whether the seed steps into a rather than b: into the half whose
    // whole-build box is nearer the point, on a tie the one whose centre is.
    long my_seed_step(GkTreeNode* a, GkTreeNode* b, const GkExtent3d& at, int& intoA)
    {
        double lowA, highA, lowB, highB;
        my_distance_bounds(a, at, lowA, highA);
        my_distance_bounds(b, at, lowB, highB);
        if (highA < lowB) {
            intoA = 1;
            return 1000;
        }
        if (highB < lowA) {
            intoA = 0;
            return 1000;
        }
        if (lowA == 0.0 && lowB == 0.0) {
            // Both may hold the point: a tie when both do, which the
            // centres' distances from it decide.
            int holdsA = 0, holdsB = 0;
            GKSOLVE_TRY(my_holds_point(a, at, holdsA));
            if (holdsA)
                GKSOLVE_TRY(my_holds_point(b, at, holdsB));
            int const nearer = holdsA && holdsB ? my_nearer_centre(a, b, at.GetMin()) : -1;
            if (nearer >= 0) {
                intoA = nearer;
                return 1000;
            }
        }
        GkExtent3d boxA, boxB;
        GKSOLVE_TRY(gksurf_DeferredExactBox(m_rCache, a, boxA));
        GKSOLVE_TRY(gksurf_DeferredExactBox(m_rCache, b, boxB));
        double const da = boxA.MinimumDistanceSquared(at);
        double const db = boxB.MinimumDistanceSquared(at);
        if (da == db)
            intoA = (my_centre(boxA) - at.GetMin()).LengthSquared() <= (my_centre(boxB) - at.GetMin()).LengthSquared();
        else
            intoA = da < db;
        return 1000;
    }

    // Whether the point lies in the whole build's box of node, shown by a
    // leaf below it whose box (the whole build's) holds it: only patches
    // whose sure boxes hold the point are subdivided for it. No such leaf
    // leaves it open.
    long my_holds_point(GkTreeNode* node, const GkExtent3d& at, int& holds)
    {
        holds = 0;
        if (!node || node->m_sBox.MinimumDistanceSquared(at) > 0.0)
            return 1000;
        if (m_rCache.IsDeferredPatch(node))
            GKSOLVE_TRY(m_rCache.ExpandDeferredPatch(node));
        if (!node->m_pChild1 && !node->m_pChild2) {
            holds = node->m_sBox.MinimumDistanceSquared(at) == 0.0;
            return 1000;
        }
        GKSOLVE_TRY(my_holds_point(node->m_pChild1, at, holds));
        if (!holds)
            GKSOLVE_TRY(my_holds_point(node->m_pChild2, at, holds));
        return 1000;
    }

    // The box of the places the centre of node's whole-build box may take:
    // that box lies between the inner box (less its margin) and the sure
    // one.
    void my_centre_bounds(const GkTreeNode* node, GkExtent3d& centres, double& scale) const
    {
        GkExtent3d inner;
        double margin = 0.0;
        gksurf_DeferredInnerBox(m_rCache, node, inner, margin);
        GkVector3d const sLo = node->m_sBox.GetMin(), sHi = node->m_sBox.GetMax();
        GkVector3d const iLo = inner.GetMin(), iHi = inner.GetMax();
        GkVector3d lo, hi;
        for (int k = 0; k < 3; ++k) {
            lo[k] = 0.5 * (sLo[k] + iHi[k] - margin);
            hi[k] = 0.5 * (iLo[k] + margin + sHi[k]);
            if (hi[k] < lo[k])
                lo[k] = hi[k] = 0.5 * (lo[k] + hi[k]);
            scale = std::max(scale, std::max(gkos_Fabs(sLo[k]), gkos_Fabs(sHi[k])));
        }
        centres = GkExtent3d(lo, hi);
    }

    // 1 when the centre of a's whole-build box is surely nearer c than b's,
    // 0 when surely farther, -1 when the bounds leave it open (the margins
    // hold the rounding of the distances many times over).
    int my_nearer_centre(const GkTreeNode* a, const GkTreeNode* b, const GkVector3d& c) const
    {
        GkExtent3d ca, cb;
        double scale = std::max(gkos_Fabs(c.x), std::max(gkos_Fabs(c.y), gkos_Fabs(c.z)));
        my_centre_bounds(a, ca, scale);
        my_centre_bounds(b, cb, scale);
        GkExtent3d const at(c);
        double const nearA = ca.MinimumDistanceSquared(at), farA = ca.MaximumDistanceSquared(at);
        double const nearB = cb.MinimumDistanceSquared(at), farB = cb.MaximumDistanceSquared(at);
        double const guard = 1e-18 * (1.0 + scale) * (1.0 + scale);
        if (farA * (1.0 + 1e-8) + guard < nearB * (1.0 - 1e-8))
            return 1;
        if (farB * (1.0 + 1e-8) + guard < nearA * (1.0 - 1e-8))
            return 0;
        return -1;
    }

    static GkVector3d my_centre(const GkExtent3d& box) { return 0.5 * (box.GetMin() + box.GetMax()); }
};

} // namespace

GkSurfacePointProbe::GkSurfacePointProbe(const GkSurface& surface)
    : m_rSurface(surface), m_pCache(nullptr), m_bOwnSearch(0)
{
}

GkSurfacePointProbe::~GkSurfacePointProbe() { delete m_pCache; }

int GkSurfacePointProbe::my_own_search(const GkExtent2d& domain, unsigned long op, const GkVector3d& point,
                                       double accuracy, long requested, GkSolutionArray& solutions)
{
    // A surface with a tree of its own (or a face's) is searched by it, as
    // is one whose tree cannot be deferred; and a kind answering the point
    // at once is left to do so.
    if (!m_bOwnSearch && (GkCacheMgr::GetObjectCache(GK_CACHE_TRIM_SURFACE, &m_rSurface) ||
                          GkCacheMgr::GetObjectCache(GK_CACHE_SURFACE, &m_rSurface)))
        m_bOwnSearch = 1;
    if (!m_bOwnSearch) {
        solutions.ReSet();
        if (m_rSurface.DropPointFast(domain, op, point, nullptr, accuracy, nullptr, requested, solutions) == 1000)
            m_bOwnSearch = 1;
        solutions.ReSet();
    }
    if (!m_bOwnSearch && !m_pCache) {
        GkExtent2d cacheDomain;
        double tolerance = 0.0, angle = 0.0;
        const GkContext* context = m_rSurface.GetContext();
        if (!context || GkCacheMgrSrf::ComputeCacheTolerances(m_rSurface, cacheDomain, tolerance, angle) != 1000) {
            m_bOwnSearch = 1;
        } else {
            m_pCache = new (*context) GkSurfaceCache(m_rSurface, cacheDomain, tolerance, angle, 0.0, 0.0, 0.0, 0.001);
            if (m_pCache->BuildDeferredTree() != 1000) {
                delete m_pCache;
                m_pCache = nullptr;
                m_bOwnSearch = 1;
            }
        }
    }
    return m_bOwnSearch;
}

// What a search of the probe's deferred tree starts with: no answers yet,
// the solve budget, the tree.
static long my_deferred_search_tree(GkSurfaceCache& cache, GkSolutionArray& solutions, GkTree*& tree)
{
    solutions.ReSet();
    long const budget = GkSolveBudget::Check();
    if (budget != 1000)
        return budget;
    tree = cache.m_pTree;
    if (!tree) {
        GKSURF_REPORT(1006);
        return 1006;
    }
    return 1000;
}

long GkSurfacePointProbe::GlobalPointSolve(const GkExtent2d& domain, const GkVector3d& point, double accuracy,
                                           GkSolutionArray& solutions)
{
    if (my_own_search(domain, 0, point, accuracy, 0, solutions))
        return m_rSurface.GlobalPointSolve(domain, 0, point, accuracy, nullptr, 0, solutions);

    // GkSurface::GlobalPointSolve's steps for operation 0, on the deferred tree.
    GkTree* tree = nullptr;
    long const start = my_deferred_search_tree(*m_pCache, solutions, tree);
    if (start != 1000)
        return start;
    GkTreeNode pointNode;
    GkTree pointTree(point, 0.0, &pointNode, nullptr);
    DeferredPointSolver solver(&pointTree, tree, domain, *m_pCache);
    GKSOLVE_TRY(solver.SolveIt(0, 0, accuracy, my_initial_best(0, nullptr), nullptr, solutions));
    GKSOLVE_TRY(solver.GetFailure());
    return 1000;
}

int GkSurfacePointProbe::Defers(const GkExtent2d& domain, const GkVector3d& point, double accuracy,
                                GkSolutionArray& solutions)
{
    return !my_own_search(domain, 3, point, accuracy, 1, solutions);
}

long GkSurfacePointProbe::NearestPointSolve(const GkExtent2d& domain, const GkVector3d& point, double accuracy,
                                            GkSolutionArray& solutions)
{
    if (my_own_search(domain, 3, point, accuracy, 1, solutions))
        return m_rSurface.GlobalPointSolve(domain, 3, point, accuracy, nullptr, 1, solutions);

    // GkSurface::GlobalPointSolve's steps for operation 3, on the deferred
    // tree with the settings the fillets' drops give the surface's cache.
    GkTree* tree = nullptr;
    long const start = my_deferred_search_tree(*m_pCache, solutions, tree);
    if (start != 1000)
        return start;
    GkTemporaryChangeValue<int> trims(m_pCache->m_bUseTrims, 0);
    GkTemporaryChangeValue<int> boundary(m_pCache->m_bProcessBoundaryCurves, 1);
    GkTreeNode pointNode;
    GkTree pointTree(point, 0.0, &pointNode, nullptr);
    DeferredSeededSolver solver(&pointTree, tree, domain, *m_pCache);
    double best = my_initial_best(3, nullptr);
    GKSOLVE_TRY(solver.Seed(&pointNode, tree->GetTopNode(), 1, accuracy, best, solutions));
    GKSOLVE_TRY(solver.SolveIt(3, 1, accuracy, best, nullptr, solutions));
    GKSOLVE_TRY(solver.GetFailure());
    return 1000;
}

long GkSPGlobalSolver::BranchMayContainAnswers(GkTreeNode** nodes)
{
    GkTreeNode* node = nodes[1];
    if (m_eOperation == 5 && node->m_lKind == GK_PATCH_NODE && (node->m_pChild1 || node->m_pChild2)) {
        GkBezierPatch* patch = my_node_patch(*node);
        if (!patch) {
            GKSURF_REPORT(1006);
            return 1006;
        }
        if (!my_is_node_valid(*node))
            return 1000;
        GkVector3d const p = nodes[0]->m_sBox.GetMin();
        GkPseudoBox* box = patch->GetPseudoBox(node);
        if (!box->ContainsPoint3d(p, 1e-12)) {
            GkPolarBox cone;
            GKSOLVE_TRY(my_corner_directions(*box, p, 1e-12, cone));
            if (cone.AreDisjoint(*patch->GetPolarBox(node)))
                return 0;
        }
    }
    return GkGlobalSolver::BranchMayContainAnswers(nodes);
}

long GkSPGlobalSolver::LocalSolve(GkTreeNode** nodes, int& subdivideFurther)
{
    subdivideFurther = 0;
    // A spent budget ends the whole search, not only the Newton solves of
    // the leaves it would still visit.
    GKSOLVE_TRY(GkSolveBudget::Check());
    GkTreeNode* node = nodes[1];
    GKSURF_ASSERT(node->m_lKind == GK_PATCH_NODE);
    GkBezierPatch* patch = my_node_patch(*node);
    if (!patch) {
        GKSURF_REPORT(1006);
        return 1006;
    }
    GkVector3d const p = nodes[0]->m_sBox.GetMin();
    if (!my_is_node_valid(*node))
        return 1000;
    // The cheapest test first: a patch farther than the best answer so far.
    GkPseudoBox* box = patch->GetPseudoBox(node);
    if (m_eOperation == 3) {
        double d = box->DistanceToPoint(p) - m_dTolerance;
        if (d < 0.0)
            d = 0.0;
        if (d * d > m_dBestAnswerSoFarSq)
            return 1000;
    }
    PatchView view(node, patch);
    GkExtent2d patchDomain = view.domain;
    if (patchDomain.AreDisjoint(*m_pDomain))
        return 1000;
    GkContinuityType uSides[2], vSides[2];
    my_read_sides(patch, uSides, vSides);
    if (!my_clip_patch_domain(*m_pDomain, patchDomain, uSides, vSides))
        return 1000;
    int const contains = box->ContainsPoint3d(p, m_dTolerance);
    if (m_eOperation == 0 && !contains)
        return 1000;
    int interior = 1;
    if ((m_eOperation == 3 || m_eOperation == 4 || m_eOperation == 5) && !contains) {
        GkPolarBox cone;
        GKSOLVE_TRY(my_corner_directions(*box, p, -1.0, cone));
        if (cone.AreDisjoint(*patch->GetPolarBox(node)))
            interior = 0;
    }
    GkSurfaceCache* cache = my_get_owner_cache(*node);
    int const boundary = cache ? cache->GetProcessBoundaryCurves() : 0;
    if (!interior && (!boundary || m_eOperation == 5))
        return 1000; // the leaf solve would look for nothing
    GkSolution buffer[kLeafResults];
    GkSolutionArray local(kLeafResults, buffer);
    GkSolverOperationType op = m_eOperation;
    GKSOLVE_TRY(my_sp_local_solve(node, patch, patchDomain, uSides, vSides, p, m_dTolerance, op, interior, boundary,
                                  local));
    for (unsigned long i = 0; i < local.GetSize(); ++i) {
        GkSolution s = local[i];
        s.m_pNodes[0] = nodes[0];
        s.m_pNodes[1] = nodes[1];
        s.m_lNumParameters = 2;
        if (my_is_point_valid(*node, GkVector2d(s.m_sStart.m_dParameters[0], s.m_sStart.m_dParameters[1])))
            AddSortedSolution(s, (m_eOperation == 3 || m_eOperation == 4) ? 2 : 3);
    }
    return 1000;
}

long gksolve::my_sp_local_solve(GkTreeNode* node, GkBezierPatch* patch, const GkExtent2d& domain,
                                GkContinuityType* uSides, GkContinuityType* vSides, const GkVector3d& point,
                                double tolerance, GkSolverOperationType& op, int interiorSolve, int boundarySolve,
                                GkSolutionArray& solutions)
{
    GKSURF_ASSERT(op == 0 || op == 3 || op == 4 || op == 5);
    solutions.ReSet();
    PatchView view(node, patch);
    const GkSurface& eval = *view.evaluate;
    if (interiorSolve) {
        GkVector2d guesses[10];
        unsigned long count = 0;
        GKSOLVE_TRY(my_load_guesses(node, patch, domain, point, op, guesses, count));
        for (unsigned long g = 0; g < count; ++g) {
            int found = 0;
            GkSolution s;
            if (eval.LocalPointSolve(domain, op, point, guesses[g], found, s) != 1000 || !found)
                continue;
            if (op == 0 && s.m_sStart.m_dValue > tolerance)
                continue;
            GkVector2d const uv(s.m_sStart.m_dParameters[0], s.m_sStart.m_dParameters[1]);
            if (my_on_domain_boundary(uv, domain) && !my_point_at_answer(s, point) &&
                my_pass_sp_convergance_test(eval, uv, point) != 1)
                continue;
            s.m_lNumParameters = 2;
            solutions.Add(s);
            if (op == 0 || op == 3)
                return 1000;
        }
    }
    if (!boundarySolve || op == 5)
        return 1000;
    for (int side = 0; side < 2; ++side) {
        for (int dir = 0; dir < 2; ++dir) {
            GkContinuityType value = dir == 0 ? uSides[side] : vSides[side];
            gksurf_DeferredSideContinuity(*node, dir, side, value);
            if (!my_side_passes(value, side))
                continue;
            double const fixed = dir == 0 ? (side ? domain.GetMax().x : domain.GetMin().x)
                                          : (side ? domain.GetMax().y : domain.GetMin().y);
            GkExtent1d const range = dir == 0 ? GkExtent1d(domain.GetMin().y, domain.GetMax().y)
                                              : GkExtent1d(domain.GetMin().x, domain.GetMax().x);
            GkIsoCurve iso(eval, dir == 0 ? GK_SURF_PARAM_U : GK_SURF_PARAM_V, fixed, side == 0 ? 1 : 0);
            iso.OnStack(eval.GetContext());
            if (iso.IsDegenerate(1e-12))
                continue;
            int found = 0;
            GkSolution s;
            GKSOLVE_TRY(iso.LocalPointSolve(range, op, point, nullptr, nullptr, nullptr, range.Evaluate(0.5), found, s));
            if (!found || (op == 0 && s.m_sStart.m_dValue > tolerance))
                continue;
            double const t = s.m_sStart.m_dParameters[0];
            s.m_lType = GK_ST_SINGLE_VALUE;
            s.m_lNumParameters = 2;
            s.m_sStart.m_dParameters[0] = dir == 0 ? fixed : t;
            s.m_sStart.m_dParameters[1] = dir == 0 ? t : fixed;
            solutions.Add(s);
        }
    }
    return 1000;
}

// ---- curve/surface ------------------------------------------------------------------

long GkSurface::GlobalCurveSolve(const GkExtent2d& domain, const GkCurve& curve, const GkExtent1d& interval,
                                 GkSolverOperationType op, double accuracy, const double* distance,
                                 const GkVector3d* direction, GkSolutionRequestedType requested,
                                 GkSolutionArray& solutions) const
{
    if (my_refuse_at_distance(op))
        return 1007;
    GKSURF_ASSERT(op == 3 || op == 4 || op == 5 || op == 9);
    solutions.ReSet();
    GkSurfaceCache* cache = gksurf_GetSurfaceCache(this);
    my_search_cache curveCache(curve);
    GkTree* curveTree = curveCache.Get() ? curveCache.Get()->GetTree() : nullptr;
    GkTree* tree = cache ? cache->GetTree() : nullptr;
    if (!cache || !curveTree || !tree) {
        GKSURF_REPORT(1006);
        return 1006;
    }
    GkCSGlobalSolver solver(curveTree, tree, interval, domain);
    GKSOLVE_TRY(solver.SolveIt(op, requested, accuracy, my_initial_best(op, distance), direction, solutions));
    return 1000;
}

long GkCSGlobalSolver::BranchMayContainAnswers(GkTreeNode** nodes)
{
    if (m_eOperation == 5 && my_cs_are_perpen_disjoint(*nodes[0], *nodes[1]))
        return 0;
    return GkGlobalSolver::BranchMayContainAnswers(nodes);
}

long GkCSGlobalSolver::LocalSolve(GkTreeNode** nodes, int& subdivideFurther)
{
    subdivideFurther = 0;
    GkTreeNode* spanNode = nodes[0];
    GkTreeNode* patchNode = nodes[1];
    GkBezierPatch* patch = my_node_patch(*patchNode);
    if (!patch) {
        GKSURF_REPORT(1006);
        return 1006;
    }
    GKSURF_ASSERT(patchNode->m_lKind == GK_PATCH_NODE);
    GkBezierSpan* span = my_node_span(*spanNode);
    if (!span) {
        GKSURF_REPORT(1006);
        return 1006;
    }
    GKSURF_ASSERT(spanNode->m_lKind == 1);
    if (!my_is_node_valid(*patchNode))
        return 1000;
    PatchView view(patchNode, patch);
    if (!view.original || !view.original->GetContext()) {
        GKSURF_REPORT(1006);
        return 1006;
    }
    GkBSplineCurve spanCurve(span->GetBezierPtr(), 3, 1);
    spanCurve.OnStack(view.original->GetContext());
    GkExtent1d spanInterval = spanCurve.GetNaturalInterval();
    GkExtent2d patchDomain = view.domain;
    if (patchDomain.AreDisjoint(*m_pDomain) || spanInterval.AreDisjoint(*m_pInterval))
        return 1000;
    GkPseudoBox* patchBox = patch->GetPseudoBox(patchNode);
    GkPseudoBox spanBox = *span->GetPseudoBox();
    if (m_eOperation == 9 && m_pDirections) {
        GkPseudoBox grown = spanBox;
        grown.ExpandAbsolute(m_dTolerance);
        if (grown.AreDisjoint(*patchBox, m_pDirections))
            return 1000;
        GkObject* owner = spanNode->m_pOwnerTree ? spanNode->m_pOwnerTree->GetOwner() : nullptr;
        if (owner && owner->IsKindOf(14100)) {
            GkVector3d start, end;
            GkExtent1d ends;
            span->GetEnds(static_cast<GkCurveCache*>(owner), start, end, ends);
            GkVector3d const chord = end - start;
            if (chord.LengthSquared() > 1e-24) {
                double const spread = span->m_dAngle * 3.141592653589793 / 180.0 + 0.05235987755982988;
                if (patch->GetPolarBox(patchNode)->IsPerpendicularDisjointWithCone(chord, spread))
                    return 1000;
            }
        }
    }
    GkContinuityType uSides[2], vSides[2], tEnds[2];
    my_read_sides(patch, uSides, vSides);
    if (!my_clip_patch_domain(*m_pDomain, patchDomain, uSides, vSides))
        return 1000;
    tEnds[0] = span->m_eStartContinuity;
    tEnds[1] = span->m_eEndContinuity;
    if (m_pInterval->GetMin() >= spanInterval.GetMin())
        tEnds[0] = GK_CONTINUITY_GAP;
    if (spanInterval.GetMax() >= m_pInterval->GetMax())
        tEnds[1] = GK_CONTINUITY_GAP;
    if (!spanInterval.IsContainedBy(*m_pInterval)) {
        GkExtent1d clipped;
        GKSOLVE_TRY(spanInterval.Intersect(*m_pInterval, clipped));
        spanInterval = clipped;
    }
    if (spanInterval.GetLength() < 1e-12 * (gkos_Fabs(spanInterval.GetMax()) + 1.0))
        return 1000;
    if (m_eOperation == 3) {
        GkPseudoBox grown = *patchBox;
        grown.ExpandAbsolute(m_dTolerance);
        if (!grown.AreDisjoint(spanBox, nullptr)) {
            int found = 0;
            GkVector2d uv;
            double t = 0.0, gap = 0.0;
            GKSOLVE_TRY(view.evaluate->LocalCurveIntersect(patchDomain, spanCurve, spanInterval, m_dTolerance,
                                                           patchDomain.Evaluate(0.5, 0.5), spanInterval.Evaluate(0.5),
                                                           found, uv, t, gap));
            if (found && my_is_point_valid(*patchNode, uv)) {
                GkSolution s;
                s.m_lType = GK_ST_SINGLE_VALUE;
                s.m_lNumParameters = 3;
                s.m_sStart.m_dValue = gap;
                s.m_sStart.m_dParameters[0] = t;
                s.m_sStart.m_dParameters[1] = uv.x;
                s.m_sStart.m_dParameters[2] = uv.y;
                s.m_pNodes[0] = spanNode;
                s.m_pNodes[1] = patchNode;
                AddSortedSolution(s, 2);
            }
        }
        if (m_dBestAnswerSoFarSq < 1e19) {
            double const grow = (gkos_Sqrt(m_dBestAnswerSoFarSq) + m_dTolerance) / 2.0;
            GkPseudoBox a = *patchBox, b = spanBox;
            a.ExpandAbsolute(grow);
            b.ExpandAbsolute(grow);
            if (a.AreDisjoint(b, nullptr))
                return 1000;
        }
    }
    int const skipInterior =
        (m_eOperation == 3 || m_eOperation == 4) ? (my_cs_are_perpen_disjoint(*spanNode, *patchNode) ? 1 : 0) : 0;
    GkSurfaceCache* cache = my_get_owner_cache(*patchNode);
    int const boundary = cache ? cache->GetProcessBoundaryCurves() : 0;
    GkSolution buffer[kLeafResults];
    GkSolutionArray local(kLeafResults, buffer);
    GkSolverOperationType op = m_eOperation;
    GKSOLVE_TRY(my_sc_local_solve(patchNode, patch, patchDomain, uSides, vSides, spanNode, spanCurve, spanInterval,
                                  tEnds, m_dTolerance, m_pDirections, op, skipInterior, boundary, local));
    for (unsigned long i = 0; i < local.GetSize(); ++i) {
        GkSolution s = local[i];
        s.m_lNumParameters = 3;
        s.m_pNodes[0] = spanNode;
        s.m_pNodes[1] = patchNode;
        if (my_is_point_valid(*patchNode, GkVector2d(s.m_sStart.m_dParameters[1], s.m_sStart.m_dParameters[2])))
            AddSortedSolution(s, m_eOperation == 5 ? 1 : 2);
    }
    return 1000;
}

long gksolve::my_sc_local_solve(GkTreeNode* patchNode, GkBezierPatch* patch, const GkExtent2d& domain,
                                GkContinuityType* uSides, GkContinuityType* vSides, GkTreeNode* curveNode,
                                const GkCurve& curve, const GkExtent1d& interval, GkContinuityType* curveEnds,
                                double tolerance, const GkVector3d* direction, GkSolverOperationType& op,
                                int skipInterior, int boundarySolve, GkSolutionArray& solutions)
{
    GKSURF_ASSERT(op == 3 || op == 4 || op == 5 || op == 9);
    PatchView view(patchNode, patch);
    const GkSurface& eval = *view.evaluate;
    if (op == 3 || op == 4) {
        GkSolution buffer[kLeafResults];
        GkSolutionArray scratch(kLeafResults, buffer);
        for (int side = 0; side < 2; ++side) {
            if (my_side_passes(curveEnds[side], side)) {
                double const t = side ? interval.GetMax() : interval.GetMin();
                GkVector3d p;
                GKSOLVE_TRY(curve.EvaluatePoint(t, p));
                GKSOLVE_TRY(my_sp_local_solve(patchNode, patch, domain, uSides, vSides, p, tolerance, op, 1,
                                              boundarySolve, scratch));
                for (unsigned long i = 0; i < scratch.GetSize(); ++i) {
                    GkSolution s = scratch[i];
                    double const u = s.m_sStart.m_dParameters[0], v = s.m_sStart.m_dParameters[1];
                    s.m_lType = GK_ST_SINGLE_VALUE;
                    s.m_lNumParameters = 3;
                    s.m_sStart.m_dParameters[0] = t;
                    s.m_sStart.m_dParameters[1] = u;
                    s.m_sStart.m_dParameters[2] = v;
                    solutions.Add(s);
                }
            }
            if (!boundarySolve)
                continue;
            for (int dir = 0; dir < 2; ++dir) {
                GkContinuityType const value = dir == 0 ? uSides[side] : vSides[side];
                if (!my_side_passes(value, side))
                    continue;
                double const fixed = dir == 0 ? (side ? domain.GetMax().x : domain.GetMin().x)
                                              : (side ? domain.GetMax().y : domain.GetMin().y);
                GkExtent1d const range = dir == 0 ? GkExtent1d(domain.GetMin().y, domain.GetMax().y)
                                                  : GkExtent1d(domain.GetMin().x, domain.GetMax().x);
                GkIsoCurve iso(eval, dir == 0 ? GK_SURF_PARAM_U : GK_SURF_PARAM_V, fixed, side == 0 ? 1 : 0);
                iso.OnStack(eval.GetContext());
                if (iso.IsDegenerate(1e-12))
                    continue;
                GkContinuityType const noEnds[2] = {GK_CONTINUITY_SECOND_DERIVATIVE, GK_CONTINUITY_SECOND_DERIVATIVE};
                GKSOLVE_TRY(my_cc_local_solve(curve, interval, noEnds, iso, range, dir == 0 ? vSides : uSides, op,
                                              tolerance, scratch));
                for (unsigned long i = 0; i < scratch.GetSize(); ++i) {
                    GkSolution s = scratch[i];
                    double const t = s.m_sStart.m_dParameters[0], w = s.m_sStart.m_dParameters[1];
                    s.m_lType = GK_ST_SINGLE_VALUE;
                    s.m_lNumParameters = 3;
                    s.m_sStart.m_dParameters[0] = t;
                    s.m_sStart.m_dParameters[1] = dir == 0 ? fixed : w;
                    s.m_sStart.m_dParameters[2] = dir == 0 ? w : fixed;
                    solutions.Add(s);
                }
            }
        }
    }
    if (skipInterior)
        return 1000;
    GkVector2d uvGuess[3];
    double tGuess[3];
    double const fractions[3] = {0.5, 0.0, 1.0};
    for (int k = 0; k < 3; ++k) {
        uvGuess[k] = domain.Evaluate(0.5, 0.5);
        tGuess[k] = interval.Evaluate(fractions[k]);
    }
    if (curveNode) {
        double const sizeS = patchNode->m_sBox.GetSize().Length();
        double const sizeC = curveNode->m_sBox.GetSize().Length();
        if (sizeS > 3.0 * sizeC) {
            GkVector3d c;
            GKSOLVE_TRY(curve.EvaluatePoint(interval.Evaluate(0.5), c));
            int found = 0;
            GkSolution s;
            GKSOLVE_TRY(view.surface.LocalPointSolve(domain, 3, c, uvGuess[0], found, s));
            if (found) {
                uvGuess[0] = GkVector2d(s.m_sStart.m_dParameters[0], s.m_sStart.m_dParameters[1]);
                GkVector3d p;
                GKSOLVE_TRY(view.surface.EvaluatePoint(uvGuess[0], p));
                found = 0;
                GKSOLVE_TRY(curve.LocalPointSolve(interval, 3, p, nullptr, nullptr, nullptr, tGuess[0], found, s));
                if (found)
                    tGuess[0] = s.m_sStart.m_dParameters[0];
            }
        }
        if (sizeC > 3.0 * sizeS) {
            GkVector3d p;
            GKSOLVE_TRY(view.surface.EvaluatePoint(domain.Evaluate(0.5, 0.5), p));
            int found = 0;
            GkSolution s;
            GKSOLVE_TRY(curve.LocalPointSolve(interval, 3, p, nullptr, nullptr, nullptr, tGuess[0], found, s));
            if (found) {
                tGuess[0] = s.m_sStart.m_dParameters[0];
                GkVector3d c;
                GKSOLVE_TRY(curve.EvaluatePoint(tGuess[0], c));
                found = 0;
                GKSOLVE_TRY(view.surface.LocalPointSolve(domain, 3, c, uvGuess[0], found, s));
                if (found)
                    uvGuess[0] = GkVector2d(s.m_sStart.m_dParameters[0], s.m_sStart.m_dParameters[1]);
            }
        }
    }
    for (int k = 0; k < 3; ++k) {
        int found = 0;
        GkSolution s;
        GKSOLVE_TRY(eval.LocalCurveSolve(domain, curve, interval, op, tolerance, nullptr, direction, uvGuess[k],
                                         tGuess[k], found, s));
        if (!found)
            continue;
        if (op != 9 &&
            my_pass_sc_convergance_test(eval, GkVector2d(s.m_sStart.m_dParameters[1], s.m_sStart.m_dParameters[2]),
                                        curve, s.m_sStart.m_dParameters[0]) != 1)
            continue;
        s.m_lNumParameters = 3;
        solutions.Add(s);
    }
    return 1000;
}

// ---- surface/surface ----------------------------------------------------------------

long GkSurface::GlobalSurfaceSolve(const GkExtent2d& domain, const GkSurface& surface2, const GkExtent2d& domain2,
                                   GkSolverOperationType op, double accuracy, const double* distance,
                                   const GkVector3d* direction, GkSolutionRequestedType requested,
                                   GkSolutionArray& solutions) const
{
    if (my_refuse_at_distance(op))
        return 1007;
    GKSURF_ASSERT(op == 3 || op == 4 || op == 5 || op == 9 || (op == 0 && requested == 3));
    solutions.ReSet();
    GkSurfaceCache* cache1 = gksurf_GetSurfaceCache(this);
    GkSurfaceCache* cache2 = gksurf_GetSurfaceCache(&surface2);
    GkTree* tree1 = cache1 ? cache1->GetTree() : nullptr;
    GkTree* tree2 = cache2 ? cache2->GetTree() : nullptr;
    if (!tree1 || !tree2) {
        GKSURF_REPORT(1006);
        return 1006;
    }
    GkSSGlobalSolver solver(tree1, tree2, domain, domain2);
    GKSOLVE_TRY(solver.SolveIt(op, requested, accuracy, my_initial_best(op, distance), direction, solutions));
    return 1000;
}

namespace {

// The normal cones of both patches must meet the cone of joining directions,
// and each other, for a perpendicular pair to exist; 1 when they do not.
long my_ss_normals_apart(GkTreeNode* n1, GkBezierPatch* p1, GkTreeNode* n2, GkBezierPatch* p2, int& apart)
{
    apart = 0;
    GkVector3d axis;
    double angle = 0.0;
    GKSOLVE_TRY(n1->m_sBox.ComputeConeBoundTo(n2->m_sBox, axis, angle));
    GkPolarBox* b1 = p1->GetPolarBox(n1);
    GkPolarBox* b2 = p2->GetPolarBox(n2);
    apart = b1->IsDisjointWithCone(axis, angle) || b2->IsDisjointWithCone(axis, angle) || b1->AreDisjoint(*b2);
    return 1000;
}

} // namespace

long GkSSGlobalSolver::BranchMayContainAnswers(GkTreeNode** nodes)
{
    if (m_eOperation == 5 && nodes[0]->m_lKind == GK_PATCH_NODE && nodes[1]->m_lKind == GK_PATCH_NODE) {
        GkBezierPatch* p1 = my_node_patch(*nodes[0]);
        GkBezierPatch* p2 = my_node_patch(*nodes[1]);
        if (!p1 || !p2) {
            GKSURF_REPORT(1006);
            return 1006;
        }
        if (!my_is_node_valid(*nodes[0]) || !my_is_node_valid(*nodes[1]))
            return 1000;
        int apart = 0;
        long const status = my_ss_normals_apart(nodes[0], p1, nodes[1], p2, apart);
        if (status != 1000)
            return status; // keeps the pair
        if (apart)
            return 0;
    }
    return GkGlobalSolver::BranchMayContainAnswers(nodes);
}

long GkSSGlobalSolver::LocalSolve(GkTreeNode** nodes, int& subdivideFurther)
{
    subdivideFurther = 0;
    GkTreeNode* n1 = nodes[0];
    GkTreeNode* n2 = nodes[1];
    GkBezierPatch* p1 = my_node_patch(*n1);
    GkBezierPatch* p2 = my_node_patch(*n2);
    if (!p1 || !p2) {
        GKSURF_REPORT(1006);
        return 1006;
    }
    GKSURF_ASSERT(n1->m_lKind == GK_PATCH_NODE && n2->m_lKind == GK_PATCH_NODE);
    if (!my_is_node_valid(*n1) || !my_is_node_valid(*n2))
        return 1000;
    PatchView v1(n1, p1), v2(n2, p2);
    GkExtent2d d1 = v1.domain, d2 = v2.domain;
    if (d1.AreDisjoint(*m_pDomain1) || d2.AreDisjoint(*m_pDomain2))
        return 1000;
    GkPseudoBox* box1 = p1->GetPseudoBox(n1);
    GkPseudoBox* box2 = p2->GetPseudoBox(n2);
    if (m_eOperation == 0) {
        GkPseudoBox grown = *box1;
        grown.ExpandAbsolute(m_dTolerance);
        if (grown.AreDisjoint(*box2, nullptr))
            return 1000;
        GkSolution s;
        s.m_lType = GK_ST_SINGLE_VALUE;
        s.m_pNodes[0] = n1;
        s.m_pNodes[1] = n2;
        s.m_lNumObjects = 2;
        s.m_pObjects[0] = reinterpret_cast<GkObject*>(n1);
        s.m_pObjects[1] = reinterpret_cast<GkObject*>(n2);
        AddSortedSolution(s, 0);
        return 1000;
    }
    GkContinuityType u1[2], w1[2], u2[2], w2[2];
    my_read_sides(p1, u1, w1);
    my_read_sides(p2, u2, w2);
    if (!my_clip_patch_domain(*m_pDomain1, d1, u1, w1) || !my_clip_patch_domain(*m_pDomain2, d2, u2, w2))
        return 1000;
    if (m_eOperation == 3) {
        GkPseudoBox grown = *box1;
        grown.ExpandAbsolute(m_dTolerance);
        if (!grown.AreDisjoint(*box2, nullptr) && v1.original && v2.original) {
            int found = 0;
            GkSolution s;
            GKSOLVE_TRY(v1.original->LocalSurfaceIntersect(v1.original->GetNaturalUVDomain(), *v2.original,
                                                           v2.original->GetNaturalUVDomain(), m_dTolerance,
                                                           d1.Evaluate(0.5, 0.5), d2.Evaluate(0.5, 0.5), nullptr,
                                                           nullptr, 1, found, s));
            GkSolutionEnd const& e = s.m_sStart;
            if (found && my_is_point_valid(*n1, GkVector2d(e.m_dParameters[0], e.m_dParameters[1])) &&
                my_is_point_valid(*n2, GkVector2d(e.m_dParameters[2], e.m_dParameters[3]))) {
                s.m_pNodes[0] = n1;
                s.m_pNodes[1] = n2;
                AddSortedSolution(s, 2);
            }
        }
        if (m_dBestAnswerSoFarSq < 1e19) {
            double const grow = (gkos_Sqrt(m_dBestAnswerSoFarSq) + m_dTolerance) / 2.0;
            GkPseudoBox a = *box1, b = *box2;
            a.ExpandAbsolute(grow);
            b.ExpandAbsolute(grow);
            if (a.AreDisjoint(b, nullptr))
                return 1000;
        }
    }
    GkSurfaceCache* cache1 = my_get_owner_cache(*n1);
    GkSurfaceCache* cache2 = my_get_owner_cache(*n2);
    int const boundary1 = cache1 ? cache1->GetProcessBoundaryCurves() : 0;
    int const boundary2 = cache2 ? cache2->GetProcessBoundaryCurves() : 0;
    if (m_eOperation == 3 || m_eOperation == 4) {
        GkSolution buffer[kLeafResults];
        GkSolutionArray scratch(kLeafResults, buffer);
        GkContinuityType smooth[2] = {GK_CONTINUITY_SECOND_DERIVATIVE, GK_CONTINUITY_SECOND_DERIVATIVE};
        GkSolverOperationType op = m_eOperation;
        for (int side = 0; side < 2; ++side) {
            for (int block = 0; block < 4; ++block) {
                int const first = block < 2;   // iso curve of the first patch
                int const uIso = block % 2 == 0; // u held fixed
                GkContinuityType* sides = first ? (uIso ? u1 : w1) : (uIso ? u2 : w2);
                // Each surface's boundary curves are solved only when its own
                // cache processes them (a face with implanted trims does not).
                if (!(first ? boundary1 : boundary2) || !my_side_passes(sides[side], side))
                    continue;
                const GkExtent2d& dIso = first ? d1 : d2;
                PatchView& isoView = first ? v1 : v2;
                double const fixed = uIso ? (side ? dIso.GetMax().x : dIso.GetMin().x)
                                          : (side ? dIso.GetMax().y : dIso.GetMin().y);
                GkExtent1d const range = uIso ? GkExtent1d(dIso.GetMin().y, dIso.GetMax().y)
                                              : GkExtent1d(dIso.GetMin().x, dIso.GetMax().x);
                GkIsoCurve iso(*isoView.evaluate, uIso ? GK_SURF_PARAM_U : GK_SURF_PARAM_V, fixed, side == 0 ? 1 : 0);
                iso.OnStack(isoView.evaluate->GetContext());
                if (iso.IsDegenerate(1e-12))
                    continue;
                GkContinuityType* ends = first ? (uIso ? w1 : u1) : (uIso ? w2 : u2);
                // The patch the iso curve is solved against brings its own flag.
                if (first) {
                    GKSOLVE_TRY(my_sc_local_solve(n2, p2, d2, u2, w2, nullptr, iso, range, ends, m_dTolerance,
                                                  m_pDirections, op, 0, boundary2, scratch));
                } else {
                    GKSOLVE_TRY(my_sc_local_solve(n1, p1, d1, smooth, smooth, nullptr, iso, range, ends, m_dTolerance,
                                                  m_pDirections, op, 0, boundary1, scratch));
                }
                for (unsigned long i = 0; i < scratch.GetSize(); ++i) {
                    GkSolution s = scratch[i];
                    double const t = s.m_sStart.m_dParameters[0];
                    double const a = s.m_sStart.m_dParameters[1], b = s.m_sStart.m_dParameters[2];
                    double q[4];
                    if (first) {
                        q[0] = uIso ? fixed : t;
                        q[1] = uIso ? t : fixed;
                        q[2] = a;
                        q[3] = b;
                    } else {
                        q[0] = a;
                        q[1] = b;
                        q[2] = uIso ? fixed : t;
                        q[3] = uIso ? t : fixed;
                    }
                    for (int k = 0; k < 4; ++k)
                        s.m_sStart.m_dParameters[k] = q[k];
                    s.m_lType = GK_ST_SINGLE_VALUE;
                    s.m_lNumParameters = 4;
                    s.m_pNodes[0] = n1;
                    s.m_pNodes[1] = n2;
                    AddSortedSolution(s, 2);
                }
                scratch.ReSet();
            }
        }
    }
    if (m_eOperation == 9) {
        GkPseudoBox grown = *box1;
        grown.ExpandAbsolute(m_dTolerance);
        if ((m_pDirections && grown.AreDisjoint(*box2, m_pDirections)) ||
            p1->GetPolarBox(n1)->AreDisjoint(*p2->GetPolarBox(n2)))
            return 1000;
    } else if (m_eOperation == 3 || m_eOperation == 4 || m_eOperation == 5) {
        int apart = 0;
        GKSOLVE_TRY(my_ss_normals_apart(n1, p1, n2, p2, apart));
        if (apart)
            return 1000;
    }
    int found = 0;
    GkSolution s;
    GkVector2d const uv1 = d1.Evaluate(0.5, 0.5), uv2 = d2.Evaluate(0.5, 0.5);
    GKSOLVE_TRY(v1.evaluate->LocalSurfaceSolve(d1, *v2.evaluate, d2, m_eOperation, m_dTolerance, nullptr,
                                               m_pDirections, uv1, uv2, found, s));
    if (!found)
        return 1000;
    GkSolutionEnd const& e = s.m_sStart;
    GkVector2d const a(e.m_dParameters[0], e.m_dParameters[1]), b(e.m_dParameters[2], e.m_dParameters[3]);
    if (m_eOperation != 9 && my_pass_ss_convergance_test(*v1.evaluate, a, *v2.evaluate, b) != 1)
        return 1000;
    s.m_lNumParameters = 4;
    s.m_pNodes[0] = n1;
    s.m_pNodes[1] = n2;
    if (my_is_point_valid(*n1, a) && my_is_point_valid(*n2, b))
        AddSortedSolution(s, (m_eOperation == 3 || m_eOperation == 4) ? 2 : 3);
    return 1000;
}
