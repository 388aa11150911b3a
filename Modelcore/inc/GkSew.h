#ifndef GKSEW_H
#define GKSEW_H

// The sewing engine: joins the loose pieces of one B-rep into connected
// topology. Vertices closer than the tolerance are merged, edges that run
// between the same two vertices and coincide are glued, and open edges are
// split where an open vertex of another piece lies on them. Which of two
// coincident elements survives is left to a GkSewCallBack. Callers tune the
// engine through the public switches after construction.

#include "GkTopology.h"

class GkBrep;
class GkEdge;
class GkEdgeuse;
class GkFace;
class GkMapPtrToPtr;
class GkObject;
class GkTree;
class GkVertex;
template <class T> class GkTA;

// Chooses which of two coincident vertices or edges survives a merge.
// Every implementation sets both outputs on every call.
class GkSewCallBack {
public:
    GkSewCallBack();
    virtual ~GkSewCallBack();

    // first, second: two vertices or two edges of one B-rep. distance: the gap
    // as this callback measures it (the given tolerance when it measures none);
    // keepFirst: 1 when the first survives, 0 when the second does.
    virtual long SelectTopologyToKeep(GkTopology* first, GkTopology* second, double tolerance, double& distance,
                                      int& keepFirst);
};

class GkSew {
public:
    GkSew(GkSewCallBack& callBack, double tolerance, int maintainRegions, int validate);
    virtual ~GkSew();

    void SetSewingTolerance(double tolerance) { m_dTolerance = tolerance; }

    // Sews the whole B-rep, or with a vertex list and/or an edge list only
    // what they allow. Results: edge pairs handed to gluing, lamina edges of
    // the B-rep at the end, the largest vertex gap and the largest edge gap.
    long DoSewing(GkBrep* brep, GkTA<GkVertex*> const* vertices, GkTA<GkEdge*> const* edges,
                  unsigned long& sewnEdges, unsigned long& openEdges, double& vertexGap, double& edgeGap);

    // Sew with a tolerance that starts small and doubles until nothing is
    // left open or a bound from the B-rep's size is reached.
    static long SewIntoShell(GkBrep* brep, int strict, double sizeFraction, unsigned long& sewnEdges,
                             double& vertexGap, double& edgeGap);
    static long SewIntoSolid(GkBrep* brep, int& closed, unsigned long& sewnEdges, double& vertexGap,
                             double& edgeGap);
    // Sews the open edges in steps, shortest first, each step with a tolerance
    // proportional to the longest edge it sews. firstCount is the number of
    // lamina edges before the first step.
    long EdgeLengthSewing(GkBrep* brep, unsigned long steps, unsigned long& firstCount, unsigned long& openEdges);

    // Face adjacency and orientation; the engine's tolerance is the search distance.
    long FindAdjacentEdgeuses(GkEdgeuse* edgeuse, GkTree* tree, GkMapPtrToPtr& doneFaces, unsigned long samples,
                              GkTA<GkEdgeuse*>& found, GkTA<double>& angles, GkTA<int>& sameSide, int& ambiguous,
                              GkTA<GkObject*>& scratch);
    long SelectRing(GkBrep* brep, GkTA<GkFace*> const& ring, GkMapPtrToPtr& doneFaces, unsigned long samples,
                    GkMapPtrToPtr& processedEdges, GkTA<GkFace*>& neighbours, GkTA<int>& flags, GkTree*& tree);
    long FindAdjFacesOfSameOrient(GkBrep* brep, GkFace* seed, unsigned long samples, GkMapPtrToPtr& doneFaces,
                                  GkTree*& tree, GkTA<GkFace*>& same, GkTA<GkFace*>& opposite);
    long UnifyNormals(GkBrep* brep, GkFace* seed, unsigned long samples, GkTA<GkFace*>& flipped);
    long FindDuplicateFaces(GkBrep* brep, double percentage, unsigned long samples, GkTA<GkFace*>& duplicates);

    GkSewCallBack& m_rCallBack;
    double m_dTolerance;
    int m_bMaintainRegions;
    int m_bValidate;
    int m_bIgnoreGlueFailures;
    int m_bQuickDistanceCheck;
    int m_bSqueezeShortEdges;
    int m_bSplitEdgesAtVertices;
    int m_bLaminaOnly;
    // Given: the B-rep's outside region is the one the last sewing of it
    // found, and that finding changed nothing it reads. Left: the same of the
    // B-rep as this sewing leaves it. A sewing that edits nothing then has
    // its outside region already, and the ray that finds it is not fired
    // again.
    int m_bRegionsSettled;

private:
    GkSew(GkSew const&) = delete;
    GkSew& operator=(GkSew const&) = delete;
};

#endif
