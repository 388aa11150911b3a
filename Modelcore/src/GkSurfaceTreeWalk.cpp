/*
 * Collects the leaves of a surface cache's tree whose UV boxes meet a query box, using an explicit
 * stack in place of recursion. gksurf_HalvesByNewSides decides first whether the short test of
 * split patches holds for this tree. The walk then tests children with it where
 * gksurf_MeetingHalves accepts them and with the full box test otherwise.
 */
#include "GkSurfaceTreeWalkInternal.h"

#include "gkos_error.h"

#include <algorithm>
#include <memory>
#include <new>

int gksurf_FindUVLeavesByNewSides(GkTreeNode* top, const GkExtent2d& uvBox, GkTA<GkTreeNode*>& nodes)
{
    if (!gksurf_HalvesByNewSides(top))
        return 0;
    // GkSurfaceCache::FindUVNodes's walk for the leaves, its stack and its
    // box test as there.
    const double loX = uvBox.m_vMin.x - 1e-12, loY = uvBox.m_vMin.y - 1e-12;
    const double hiX = uvBox.m_vMax.x + 1e-12, hiY = uvBox.m_vMax.y + 1e-12;
    GkTreeNode* stackBuffer[100];
    GkTreeNode** stack = stackBuffer;
    unsigned long depth = 0, room = 100;
    std::unique_ptr<GkTreeNode*[]> spilled;
    auto push = [&](GkTreeNode* node) {
        if (depth == room) {
            std::unique_ptr<GkTreeNode*[]> grown(new (std::nothrow) GkTreeNode*[2 * room]);
            if (!grown) {
                GK_REPORT(1001);
                return;
            }
            // Must come before the swap, after which grown holds the old heap block and frees it.
            // Room goes from 100 to 200 to 400.
            std::copy(stack, stack + depth, grown.get());
            spilled.swap(grown);
            stack = spilled.get();
            room *= 2;
        }
        stack[depth++] = node;
    };
    auto pop = [&]() -> GkTreeNode* { return depth > 0 ? stack[--depth] : nullptr; };
    auto meets = [&](const GkTreeNode* node) -> bool { return gksurf_MeetsUV(node, loX, loY, hiX, hiY) != nullptr; };
    gktree_WalkMet(
        top, meets, push, pop,
        [&](GkTreeNode* node) {
            // Nodes with children are only passed through.
            if (!node->m_pChild1)
                nodes.Add(node);
        },
        [&](const GkTreeNode* node, const GkTreeNode* first, const GkTreeNode* second, bool& meetsFirst,
            bool& meetsSecond) {
            return gksurf_MeetingHalves(node, first, second, loX, loY, hiX, hiY, meetsFirst, meetsSecond);
        });
    return 1;
}
