#ifndef GKCURVESOLVEINTERNAL_H
#define GKCURVESOLVEINTERNAL_H

// Shared by the span-tree solvers of the curve family (point, property,
// intersection and distance searches): access to the spans the curve cache
// hangs on its tree nodes, and the value functions of the projected
// operations.

#include "GkCurve.h"
#include "GkCurveCache.h"
#include "GkCurveInternal.h"
#include "GkTree.h"

// The Bezier span a span-tree node carries (leaves and merged inner nodes),
// null for a node without one.
inline GkBezierSpan* my_node_span(const GkTreeNode* node)
{
    if (!node || (node->m_lKind != 1 && node->m_lKind != 2))
        return nullptr;
    return static_cast<GkBezierSpan*>(node->m_pObject);
}

// The cache that owns the tree of a node.
inline GkCurveCache* my_node_cache(const GkTreeNode* node)
{
    if (!node || !node->m_pOwnerTree)
        return nullptr;
    GkObject* owner = node->m_pOwnerTree->GetOwner();
    return owner && owner->IsKindOf(14100) ? static_cast<GkCurveCache*>(owner) : nullptr;
}

// The evaluation cache (kind 0) a search runs on: the curve's own from its
// context's cache manager, or, for a curve made without a context, one built
// for the search in a scratch context of its own and dropped with the holder.
// A curve cache cuts its spans from a B-spline record, so a curve of another
// kind is searched through a cache of its polynomial approximation (within
// the chord height of the manager's caches), made for the holder alone.
// Get() is null when no cache with a span tree could be had.
class my_search_cache {
public:
    // Lazy: a B-spline's cache is handed out before its spans are cut, for
    // the analytic form alone (Get); Searchable cuts them.
    explicit my_search_cache(const GkCurve& curve, int lazy = 0);
    ~my_search_cache();
    GkCurveCache* Get() const { return m_pCache; }
    // The cache with its span tree, or null when the spans cannot be cut.
    GkCurveCache* Searchable() const;
    // How far the cache's spans may stray from the curve: 0 when they are
    // the curve's own pieces.
    double Slack() const { return m_dSlack; }

private:
    my_search_cache(const my_search_cache&) = delete;
    my_search_cache& operator=(const my_search_cache&) = delete;

    GkContext* m_pScratch;
    GkBSplineCurve* m_pConverted;
    GkCurveCache* m_pOwned;
    GkCurveCache* m_pCache;
    double m_dSlack;
};

// The curve a search's cache stands for: for the cache of a converted curve
// (my_search_cache) the curve it was converted from, else the cache's own.
const GkCurve* my_cached_curve(const GkCurveCache* cache);

// The context the span curves of a cache's spans evaluate in.
inline const GkContext* my_cache_context(const GkCurveCache* cache)
{
    if (!cache)
        return nullptr;
    if (cache->GetCurve() && cache->GetCurve()->GetContext())
        return cache->GetCurve()->GetContext();
    return cache->GetContext();
}

// The distance from p to the curve point at t seen along view; signed for
// the signed operations (flip 1 when p lies on the first curve).
double my_get_proj_dist(const GkCurve& curve, double t, const GkVector3d& p, const GkVector3d& view, int flip,
                        const GkVector3d& sign, GkSolverOperationType operation);

// The signed angle about the axis from a to b; 1e20 when no rotation reaches.
double my_get_proj_signed_angle(const GkVector3d& a, const GkVector3d& b, const GkVector3d& axisPoint,
                                const GkVector3d& axis, const GkVector3d& side);

// The chord-angle prune of two spans: true when the chords cross at an
// angle their turning cannot make up, so no common normal or tangent lies
// between them.
int my_chords_rule_out(const GkVector3d& a, const GkVector3d& c, const GkVector3d& d, const GkVector3d& f,
                       double turn1, double turn2, long& status);

// The end-point slab test: both points lie beyond the same end of the
// segment by more than the segment's turning allows.
int my_slab_rules_out(const GkVector3d& b, const GkVector3d& c, const GkVector3d& d, const GkVector3d& e,
                      double turn);

// The curve a span's local solves run on: the span itself when the cache
// holds the curve's own Bezier pieces (a B-spline curve, a line), else the
// cached curve over the span's interval, so that answers lie on the curve
// and not on the approximation its cache holds.
inline const GkCurve& my_solve_curve(const GkCurveCache* cache, const GkCurve& span)
{
    const GkCurve* curve = my_cached_curve(cache);
    if (!curve || curve->IsKindOf(GK_TYPE_BSPLINE_CURVE) || curve->IsKindOf(GK_TYPE_LINE))
        return span;
    return *curve;
}

#endif
