// Polygon-model helpers shared by the mesh's own sources.
#ifndef GKPOLYINTERNAL_H
#define GKPOLYINTERNAL_H

#include "GkExtent3d.h"
#include "GkTArray.h"

#include <memory>

class GkPolyBrep;
class GkPolyEdge;
class GkPolyFace;
class GkPolyLoop;
class GkPolyVertex;
class GkTree;
template <class T> class GkTA;

// Whether every corner of a face lies on the line of its longest edge, within
// 1e-12 times that edge's length when it is longer than 1 (a face of two
// edges or fewer, or with no edge longer than 1e-12, counts as such).
// The face's own degeneracy test, without marking its cached normal, so that
// sewing can ask before it moves a corner.
int gkpoly_CornersOnOneLine(const GkPolyFace* face);

// IsConvexCorner for a caller that reads the angle of a convex corner only:
// a corner it refuses as turning clockwise is given 360 degrees, whatever it
// measures between 180 and 360, without the arc cosine.
int gkpoly_IsConvexCornerOnly(const GkPolyEdge* edge, const GkVector3d& normal, double& angle, double& span);

// FindInsideVertices without a tree, over candidate edges the caller
// gathers: the face's edges as GetPolyEdges lists them (own set: their face
// is not asked), or edges near the corners, of this face or others, in any
// order (own clear). The ear cutter asks it for every corner it scores.
// With firstOnly set the search ends at the first vertex it finds inside,
// which is then the only one listed and the best: for a caller that only
// asks whether the ear holds any, the rest would be measured for nothing.
long gkpoly_FindInsideVerticesAmong(const GkPolyFace* face, GkPolyEdge* e1, GkPolyEdge* e2, GkPolyEdge* e3,
                                    const GkTA<GkPolyEdge*>& edges, int own, GkTA<GkPolyEdge*>& inside,
                                    GkPolyEdge*& best, int firstOnly = 0);

// FindClosestPointToLoop, whose vertex tree, when it makes one, is filed
// with the other loops' vertices only with fileVertices set: the search
// itself never asks that tree, and a caller that only deletes it, as the
// ear cutter's hole bridging does, is spared its filling.
//
// With deferred given, the edge tree the first call would make of the face's
// edges is made only when a search needs it: the first call's edges and box
// wait in deferred meanwhile, and that call's first crossing test reads the
// face's edges, which are the same, in place. Later calls, after the face
// has gained edges, make the tree of the waiting edges before they search.
//
// From the second call on, deferred also keeps the face's vertices filed by
// cell (vertices), so that a face of many holes is not gathered and filed
// again for each hole: the caller reports each vertex it adds to the face
// (gkpoly_BridgeVertexAdded) and drops the filing when the face may have lost
// vertices or parted (gkpoly_BridgeVerticesDropped). A search over the filing
// whose answer could depend on the order of the gathering (two vertices of
// the other loops equally near the same vertex of the hole) is made again
// over the vertices gathered in that order, so the answer is the same.
struct GkPolyDeferredEdgeTree {
    GkTA<GkPolyEdge*> edges{0, nullptr, 0};
    GkExtent3d box;
    bool waiting = false;
    unsigned long calls = 0;
    std::shared_ptr<void> vertices;
};
void gkpoly_BridgeVertexAdded(GkPolyDeferredEdgeTree& deferred, GkPolyVertex* vertex);
void gkpoly_BridgeVerticesDropped(GkPolyDeferredEdgeTree& deferred);
long gkpoly_FindClosestPointToLoop(const GkPolyFace* face, GkPolyLoop* loop, GkPolyEdge* onlyEdge,
                                   GkPolyEdge*& loopCorner, GkPolyEdge*& otherCorner, GkTree*& vertexTree,
                                   GkTree*& edgeTree, int fileVertices,
                                   GkPolyDeferredEdgeTree* deferred = nullptr);

// The coincidence pass of the sewing (laminaOnly, no angle given) for one
// lamina edge against the lamina edges that run back between its own two
// vertices: a model built with its vertices already shared is joined as it
// grows, pair by pair as the sewing would join it. Adds the pairs glued to
// glued; status.
// With join given, each pair found is handed to it instead of GlueEdges
// (which for such a pair glues the two and merges their faces' shells): it
// glues them and keeps the shells as it chooses, and a status other than
// 1000 stops the search with that status.
long gkpoly_GlueRunningBack(GkPolyBrep* brep, GkPolyEdge* e, double tolerance, GkTA<GkPolyEdge*>& scratch,
                            unsigned long& glued, long (*join)(GkPolyEdge*, GkPolyEdge*, void*) = nullptr,
                            void* where = nullptr);

// Point in polygon by quadrants about the point, counter-clockwise from the
// upper right: the winding count's step from the quadrant of an edge's start
// (xs, ys) to that of its end (xe, ye), a diagonal jump decided by where the
// edge crosses the x axis.
inline int gkpoly_Quadrant(double x, double y)
{
    if (x > 0.0)
        return y > 0.0 ? 0 : 3;
    return y > 0.0 ? 1 : 2;
}

inline int gkpoly_WindingStep(int previous, int q, double xs, double ys, double xe, double ye)
{
    int delta = q - previous;
    if (delta == 3)
        delta = -1;
    else if (delta == -3)
        delta = 1;
    else if (delta == 2 || delta == -2) {
        double const crossing = ys != ye ? xe - (xs - xe) / (ys - ye) * ye : xe;
        if (crossing > 0.0)
            delta = -delta;
    }
    return delta;
}

#endif
