#ifndef GKBREPCACHE_H
#define GKBREPCACHE_H

// The evaluation cache of a whole solid: spatial trees of its vertices, its
// edges (edge curves for a B-rep) and its faces (face surfaces for a B-rep),
// so that solvers, intersectors and the ray tracer find the elements near a
// point, a curve or a box without visiting them all. Serves a B-rep or a
// polygonal B-rep; never owns the solid, its elements or its geometry.

#include "GkCacheMgr.h"
#include "GkExtent3d.h"

class GkBrep;
class GkExtent3d;
class GkPolyBrep;
class GkPolyFace;
class GkSAGObject;
class GkTree;
template <class T> class GkTA;

class GkBrepCache : public GkCacheObj {
public:
    // The object must be a B-rep or a polygonal B-rep; anything else leaves
    // the cache without a source (reported).
    explicit GkBrepCache(const GkSAGObject* object);
    virtual ~GkBrepCache();

    // Slots 0 to 6: those of GkObject.
    virtual long GetType() const { return 16400; }
    virtual int IsKindOf(long id) const { return id == 16400 || GkObject::IsKindOf(id); }
    virtual void Dump() const;
    // Slot 7.
    virtual void Draw() const {}

    // From the whole source; a failed build leaves no trees.
    long BuildTrees();
    // From chosen polygon faces only: shared edges once per face, vertices
    // once per edge end.
    long BuildPolyTrees(GkTA<GkPolyFace*>& faces);

    GkTree* GetVertexTree() const { return m_pVertexTree; }
    GkTree* GetCurveTree() const { return m_pCurveTree; }
    GkTree* GetSurfaceTree() const { return m_pSurfaceTree; }

    // The union of the boxes the trees' objects were filed with. Gathered
    // while the trees are built, so that a solid merged piece by piece, whose
    // cache is made anew and asked for this box after every piece, does not
    // walk every tree entry again; a late filing drops it to a walk.
    long GetBBox(GkExtent3d& box) const;
    // The B-rep's own box (CalculateBoundingBox with the quick option 0) as
    // measured when the trees were built; the cache is dropped on every edit,
    // so it stays the B-rep's box. 0 for a polygonal source or no trees.
    int GetBrepBox(GkExtent3d& box) const
    {
        if (m_bHasBrepBox)
            box = m_sBrepBox;
        return m_bHasBrepBox;
    }
    // 1 when every vertex and every edge curve of the B-rep is filed with a
    // box inside the filed box of a face it bounds. A ray that meets no face's
    // box then meets no vertex or edge either, so a ray query that found no
    // face on its way need not walk the vertex and curve trees. 0 otherwise
    // (wire edges, lone vertices, composites, a polygonal source). Worked out
    // on the first asking; the cache goes with every edit.
    int BoundaryInFaceBoxes() const;
    // An element made after the build is filed into the trees as it comes,
    // before the faces it will bound: BoundaryInFaceBoxes answers 0 from then
    // on, until the cache is made anew.
    void NoteLateFiling()
    {
        m_iBoundaryInFaceBoxes = 0;
        m_bFiledBoxKnown = 0;
        // One left unrecorded before this one stays unrecorded.
        m_bLateFiled = m_bLateFiled ? 2 : 1;
    }
    // A late filing that went into one of the trees: while a reuse scope
    // (below) watches the B-rep, it joins the record of the tree's filings.
    void NoteLateFiled(const GkTree* tree, const GkExtent3d& box, GkObject* object, long kind);

    GkBrep* m_pBrep;         // not owned
    GkPolyBrep* m_pPolyBrep; // not owned
    GkTree* m_pVertexTree;   // owned
    GkTree* m_pCurveTree;    // owned
    GkTree* m_pSurfaceTree;  // owned
    GkExtent3d m_sBrepBox;
    int m_bHasBrepBox;

private:
    mutable int m_iBoundaryInFaceBoxes; // -1 until worked out
    // What GetBBox answers while nothing is filed: 1 the union, 2 no vertex
    // filed, 0 not known.
    mutable GkExtent3d m_sFiledBox;
    mutable int m_bFiledBoxKnown;
    // 0 while the trees hold what their record says; 1 while a late filing
    // waits to be recorded; 2 once one went unrecorded: the trees are then
    // not kept for a later build.
    int m_bLateFiled;

    GkBrepCache(const GkBrepCache&) = delete;
    GkBrepCache& operator=(const GkBrepCache&) = delete;
};

// While one lives, the trees of the named B-rep's cache outlive the cache:
// a B-rep merged piece by piece has its cache dropped by every edit, and the
// next build files mostly the same entries again (all the old vertices, in
// the old order, with the old boxes). A tree is the product of its top box
// and the entries filed into it, in order; the next build of the B-rep takes
// over a kept tree of its own top box, bit for bit, taken back to the last of
// the filings it begins with as the build does (the journal of the tree's
// filings holds what each of them changed), and files only what follows.
// Any other kept tree is dropped. Scopes nest; only the innermost one keeps.
class GkBrepTreeReuse {
public:
    explicit GkBrepTreeReuse(const GkBrep* brep);
    ~GkBrepTreeReuse();

    struct State;

private:
    State* m_pState;
    State* m_pOuter;

    GkBrepTreeReuse(const GkBrepTreeReuse&) = delete;
    GkBrepTreeReuse& operator=(const GkBrepTreeReuse&) = delete;
};

#endif
