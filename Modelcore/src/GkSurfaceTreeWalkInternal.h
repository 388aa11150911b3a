#ifndef GKSURFACETREEWALKINTERNAL_H
#define GKSURFACETREEWALKINTERNAL_H

// The box tests of the walks over a surface cache's tree for the nodes whose
// UV boxes meet a query's, for the searches that run them in their inner
// loops. The query's bounds (loX, loY, hiX, hiY) carry the slack of
// GkExtent2d::AreDisjoint on its side, formed once.

#include "GkSurfaceCache.h"
#include "GkTArray.h"
#include "GkTreeWalkInternal.h"

#include <emmintrin.h>

// The node's record when its box meets the query's, else null (also for a
// null node).
inline const GkPatchNodeData* gksurf_MeetsUV(const GkTreeNode* node, double loX, double loY, double hiX, double hiY)
{
    const GkPatchNodeData* record = node ? static_cast<const GkPatchNodeData*>(node->m_pObject) : nullptr;
    if (!record)
        return nullptr;
    const GkExtent2d& box = record->m_sUVBox;
    return !(box.m_vMin.x > hiX || box.m_vMin.y > hiY || box.m_vMax.x < loX || box.m_vMax.y < loY) ? record
                                                                                                      : nullptr;
}

// Whether the halves of the patch nodes below top may be tested by their
// new sides alone (gksurf_MeetingHalves); not for a top without any. A patch
// node's halves are the patches SubdivideNode makes of it (only it makes
// patch nodes below a patch node), each with the box's bounds but for one
// side on the split's middle, (lo + hi) / 2. Of a box whose bounds lie in
// order between -1e300 and 1e300, the middle lies between them (the sum and
// the halving round monotonically, and 2 lo and 2 hi are exact): both halves
// take the bounds as they are, and are such boxes in turn. Patch boxes are
// not written after the split that makes them. So below a top patch of such
// a box, each half of a node that meets the query meets it as the full test
// says exactly when its new side passes: its other three are its parent's,
// which passed.
inline bool gksurf_HalvesByNewSides(const GkTreeNode* top)
{
    const GkPatchNodeData* record = top ? static_cast<const GkPatchNodeData*>(top->m_pObject) : nullptr;
    if (!record || top->m_lKind != GK_PATCH_NODE || !top->m_pChild1)
        return false;
    // -1e300 <= min <= max <= 1e300 on both axes, each lane one axis (false
    // where a bound is not a number).
    const GkExtent2d& box = record->m_sUVBox;
    const __m128d least = _mm_loadu_pd(&box.m_vMin.x), most = _mm_loadu_pd(&box.m_vMax.x);
    const __m128d within = _mm_and_pd(_mm_and_pd(_mm_cmple_pd(_mm_set1_pd(-1e300), least), _mm_cmple_pd(least, most)),
                                      _mm_cmple_pd(most, _mm_set1_pd(1e300)));
    return _mm_movemask_pd(within) == 3;
}

// For a node that meets the query, below a top that gksurf_HalvesByNewSides
// passed: true, with both children's answers, when they are a patch node's
// halves.
inline bool gksurf_MeetingHalves(const GkTreeNode* node, const GkTreeNode* first, const GkTreeNode* second,
                                 double loX, double loY, double hiX, double hiY, bool& meetsFirst, bool& meetsSecond)
{
    if (node->m_lKind != GK_PATCH_NODE || first->m_lKind != GK_PATCH_NODE)
        return false;
    const GkPatchNodeData* const parent = static_cast<const GkPatchNodeData*>(node->m_pObject);
    const GkExtent2d& low = static_cast<const GkPatchNodeData*>(first->m_pObject)->m_sUVBox;
    const GkExtent2d& high = static_cast<const GkPatchNodeData*>(second->m_pObject)->m_sUVBox;
    if (parent->m_eSplitDir) {
        meetsFirst = !(low.m_vMax.y < loY);
        meetsSecond = !(high.m_vMin.y > hiY);
    } else {
        meetsFirst = !(low.m_vMax.x < loX);
        meetsSecond = !(high.m_vMin.x > hiX);
    }
    return true;
}

// GkSurfaceCache::FindUVNodes(uvBox, nodes, 1) of the tree below top, into
// nodes (empty), its halves of patches tested by their new sides: 1, or 0
// with nothing done where top does not pass gksurf_HalvesByNewSides. Kept
// out of the cache's own unit, where it would cost the inlining of others.
int gksurf_FindUVLeavesByNewSides(GkTreeNode* top, const GkExtent2d& uvBox, GkTA<GkTreeNode*>& nodes);

#endif
