#ifndef GKFACECLASSIFYINTERNAL_H
#define GKFACECLASSIFYINTERNAL_H

// The quick point classification a face makes from the classified leaves of a
// trimmed-surface cache of its own surface, shared with the caches made
// outside the cache manager: such a cache answers from its own leaves
// instead of having the manager build a second cache of the same face.

#include <memory>

class GkFace;
class GkPointClass;
class GkVector3d;

// Whether face.Point3DClassify(point, tolerance, findBoundary, ...) answers
// GK_POINT_ON_FACE, with its status: the same but where the answer follows
// in closed form from the face's one boundary, there without the rays.
long gkface_Point3DOnFace(const GkFace& face, const GkVector3d& point, double tolerance, int findBoundary,
                          int& onFace);
class GkSurface;
class GkTrimSrfCache;
class GkVector2d;

// decided = 1 with result set when the leaves settle uv; 0 when the face's
// ray test has to decide. The cache must be current: tree built, trims
// implanted, containment marked, not stale.
long gkface_CachePointClassify(const GkFace& face, GkTrimSrfCache& cache, const GkVector2d& uv, GkPointClass& result,
                               int& decided);

// While one lives on a thread, a face's trim search on the lent cache's
// surface reads the lent cache when the manager holds none for it, instead of
// having the manager build one. The lent cache must be current (tree built,
// trims implanted, not stale) for as long as it is lent.
class GkVertexPlaces;

class GkLentTrimCache {
public:
    // places: the vertex places its holder keeps for the face's point tests,
    // or null.
    explicit GkLentTrimCache(GkTrimSrfCache* cache, GkVertexPlaces* places = nullptr);
    ~GkLentTrimCache();
    GkLentTrimCache(const GkLentTrimCache&) = delete;
    GkLentTrimCache& operator=(const GkLentTrimCache&) = delete;

    // The innermost lent cache of the surface, or null.
    static GkTrimSrfCache* For(const GkSurface* surface);
    // The vertex places lent with the innermost lent cache, when that is
    // cache; null otherwise.
    static GkVertexPlaces* PlacesFor(const GkTrimSrfCache* cache);

private:
    GkTrimSrfCache* m_pCache;
    GkVertexPlaces* m_pPlaces;
    GkLentTrimCache* m_pOuter;
};

class GkVertexuse;

// Where a plane face's loop vertices lie on it, as GkVertexuse::ComputeUVPoint
// answers, kept by the holder of the face's trims between the point tests it
// makes: each test meets every vertex of every loop, and the answers do not
// change while the face does not. An answer is taken again only for the same
// use, surface, vertex point and tolerance, face domain and tolerance, and
// the same start of the use's trim, all to the bit: the solve reads nothing
// else. Answers that widened the vertex tolerance or failed, and those of a
// face not on a plane or of a loop's lone vertex, are not kept.
class GkVertexPlaces {
public:
    long ComputeUVPoint(const GkVertexuse& use, GkVector2d& uv);

private:
    struct Entry {
        const GkVertexuse* use;
        const GkSurface* surface;
        double key[12];
        double u, v;
    };
    enum { kSize = 32 };
    // Made at the first answer kept: most faces a tracer holds are never
    // point tested.
    std::unique_ptr<Entry[]> m_pEntries;
    int m_iCount = 0;
};

class GkEdge;

// While one lives on a thread, the sector tests of a face (SectorClassifyCurveOn
// for the two sides of one edge, for both ends of a piece) take whether an
// edge is a seam of a surface from the answers kept, asking GkEdge::IsSeam
// only the first time. The answer depends only on the edge's uses, their
// faces' surfaces and curves: a scope must not outlive a change to any of
// them. Classification only evaluates (a trim curve a first answer made
// stays on its use, and is what a second one would read).
class GkSeamAnswers {
public:
    GkSeamAnswers();
    ~GkSeamAnswers();
    GkSeamAnswers(const GkSeamAnswers&) = delete;
    GkSeamAnswers& operator=(const GkSeamAnswers&) = delete;

    // GkEdge::IsSeam(surface, 0) != 0, kept (this scope and those around it
    // are searched).
    bool IsSeam(const GkEdge& edge, const GkSurface& surface);

private:
    struct Entry {
        const GkEdge* edge;
        const GkSurface* surface;
        bool seam;
    };
    static constexpr int kSize = 8;
    Entry m_aEntries[kSize];
    int m_iCount = 0;
    GkSeamAnswers* m_pOuter;
};

#endif
