#ifndef GKTRIMSRFCACHE_H
#define GKTRIMSRFCACHE_H

// The surface cache of a face with the face's trims implanted: leaves touched
// by a trim curve or a vertex list those edgeuses and vertexuses and are on a
// trim; every other leaf is classified inside or outside the face. Point
// tests and trim searches then read the tree instead of the face's loops.
// The tessellator's face cache derives from it.

#include "GkSurfaceCache.h"

#include <cstdint>

class GkEdgeuse;
class GkExtent2d;
class GkFace;
class GkTree;
class GkTreeNode;
class GkVertexuse;

// A vertexuse implanted into a leaf (pool node, head-inserted).
struct GkVertexList {
    GkVertexList* m_pNext;
    GkVertexList* m_pPrev;
    GkVertexuse* m_pVertexuse;
    GkVector2d m_sUV;          // its UV point
    GkVector2d m_sUVTolerance; // the vertex tolerance in u and in v
};

// A trim implanted into a leaf: an edgeuse, or the tessellator's own segment.
struct GkCurveList {
    GkCurveList* m_pNext;
    GkCurveList* m_pPrev;
    void* m_pTrim;
    int32_t m_lValue;
};

class GkTrimSrfCache : public GkSurfaceCache {
public:
    // The surface cache of the face's surface over its natural domain, with
    // the six tolerances in the surface cache's order.
    GkTrimSrfCache(const GkFace* face, double chordTolerance, double angleTolerance, double maxAspectRatio,
                   double maxEdgeLength, double minEdgeLength, double minDomainFraction);
    virtual ~GkTrimSrfCache();

    // Overrides in the slots of GkSurfaceCache.
    virtual long GetType() const { return 16300; }
    virtual int IsKindOf(long id) const { return id == 16300 || GkSurfaceCache::IsKindOf(id); }
    virtual void Dump() const;
    virtual long PointTest(const GkVector2d& uv, int& inside);
    virtual long PointClassify(const GkVector2d& uv, GkPointClassType& pointClass, GkObject*& object);
    virtual long BuildTree();

    const GkFace* GetFace() const;
    void Draw2D(int) const {}

    // The steps of BuildTree.
    long ImplantVertexuse(GkVertexuse* vertexuse, GkExtent2d& trimBox);
    long ImplantEdgeuse(GkEdgeuse* edgeuse, int subdivide, GkExtent2d& trimBox);
    long MarkFaceContainment();
    long PropigateClassifications(GkTreeNode* start, unsigned long& remaining, GkTA<GkTreeNode*>& scratch);

private:
    GkTrimSrfCache(const GkTrimSrfCache&) = delete;
    GkTrimSrfCache& operator=(const GkTrimSrfCache&) = delete;
};

#endif
