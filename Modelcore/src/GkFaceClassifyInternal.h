#ifndef GKFACECLASSIFYINTERNAL_H
#define GKFACECLASSIFYINTERNAL_H

// The quick point classification a face makes from the classified leaves of a
// trimmed-surface cache of its own surface, shared with the caches made
// outside the cache manager: such a cache answers from its own leaves
// instead of having the manager build a second cache of the same face.

class GkFace;
class GkPointClass;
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
class GkLentTrimCache {
public:
    explicit GkLentTrimCache(GkTrimSrfCache* cache);
    ~GkLentTrimCache();
    GkLentTrimCache(const GkLentTrimCache&) = delete;
    GkLentTrimCache& operator=(const GkLentTrimCache&) = delete;

    // The innermost lent cache of the surface, or null.
    static GkTrimSrfCache* For(const GkSurface* surface);

private:
    GkTrimSrfCache* m_pCache;
    GkLentTrimCache* m_pOuter;
};

#endif
