#ifndef GKSURFACECACHE_H
#define GKSURFACECACHE_H

// The evaluation cache of one surface over one UV domain: a binary tree of
// Bezier patches, each node covering a UV box with a 3-D box, patch leaves
// with an oriented box and a cone of normals, subdivided until size and angle
// tolerances are met. Surface searches, the intersector, the tracer, the
// tessellator and the face caches descend this tree and prune by its boxes.
// The cache also keeps the surface's continuity at its knot lines, the
// bounding planes of the domain's sides, cached curve sets and the
// iso-boundary curves of the domain.

#include "GkCacheMgr.h"
#include "GkCubicBezierSurface.h"
#include "GkExtent2d.h"
#include "GkExtent3d.h"
#include "GkMemBlockMgr.h"
#include "GkPolarBox.h"
#include "GkPseudoBox.h"
#include "GkSurfaceEnums.h"
#include "GkTArray.h"
#include "GkTree.h"
#include "GkVector2d.h"
#include "GkVector3d.h"
#include "my_nurbs.h"
#include "my_nurbs_srf.h"

#include <type_traits>

class GkBSplineCurve;
class GkBSplineSurface;
class GkContext;
class GkCurve;
class GkFace;
class GkSurface;
class GkSurfaceCache;
struct GkDeferredPatches;
struct GkVertexList;
struct GkCurveList;

#ifndef GK_TESS_ALGORITHM_TYPE_DEFINED
#define GK_TESS_ALGORITHM_TYPE_DEFINED
// The tessellation algorithm a surface cache serves; 0 when made.
typedef long GkTessAlgorithmType;
#endif

#ifndef GK_POINT_CLASS_TYPE_DEFINED
#define GK_POINT_CLASS_TYPE_DEFINED
// The class of a point classified against a face: 100 not classified, 102 on
// a face, 103 on an edge, 104 on a vertex.
typedef long GkPointClassType;
#endif

// Classification of a node's UV box against a face's trims.
enum GkNodeClassType {
    GK_NODE_NOT_CLASSIFIED = 0,
    GK_NODE_INSIDE = 1,
    GK_NODE_OUTSIDE = 2,
    GK_NODE_ON_TRIM = 3
};

// The patch-tree node kinds.
enum { GK_PATCH_NODE = 3, GK_UPPER_TREE_NODE = 4, GK_REGION_NODE = 6 };

// The kind of a cached curve set.
enum GkAltSrfCacheType { GK_ASC_FACE_SILHOUETTES = 1 };

// The head of an intrusive list inside a pooled record: its first node only,
// so that the record stays trivially copyable (all-zero: an empty list).
template <class T> struct GkPooledListHead {
    T* m_pFirstNode;

    T* GetFirstNode() const { return m_pFirstNode; }
    void Init() { m_pFirstNode = nullptr; }
};

// The payload of every patch-tree node. Records are never constructed: they
// arrive zero-filled (a patch's header is cleared as the patch is handed out)
// and all-zero is the empty state.
struct GkPatchNodeData {
    GkSurfParamType m_eSplitDir;
    int m_lMark;
    GkNodeClassType m_eClass;
    const GkFace* m_pClassFace;
    GkSurface* m_pSurface; // the node's own surface piece, or null: the cache's surface
    int m_lTrimData1;
    int m_lTrimData2;
    GkExtent2d m_sUVBox;
    GkPooledListHead<GkVertexList> m_sVertexList;
    GkPooledListHead<GkCurveList> m_sCurveList;
};

// At the middle of a patch's domain, filled by the voxel grid when it expands
// the surface (all zero until then, and for a patch of degree above 3): a ray
// hitting the patch starts its solve from them.
struct GkPatchMiddle {
    GkVector3d m_sMidPoint;
    GkVector3d m_sMidDerivU;
    GkVector3d m_sMidDerivV;
    GkVector3d m_sMidNormal;
};

// What a patch keeps for searches and rays, apart from its header; arrives
// zero-filled from its cache's pool, all-zero being the empty state.
struct GkPatchSideRecord {
    GkPolarBox m_sPolarBox; // valid once the patch's m_bPolarBoxValid is set
    GkPatchMiddle m_sMiddle;
};

// A patch node's payload: the node record, then the patch data; the patch's
// Bezier record lies directly behind it in the same pool element.
struct GkBezierPatch : public GkPatchNodeData {
    GkContinuityType m_aSideContinuity[4]; // u-start, u-end, v-start, v-end
    int m_bPolarBoxValid;
    int m_bPseudoBoxValid;
    GkPseudoBox m_sPseudoBox;
    // The cone of normals and the ray start, made for the few patches the
    // searches and the voxel grid reach (null until then): most patches of
    // a tessellation never need them.
    GkPatchSideRecord* m_pSide;
    // The net's flatness along u and v, measured with the boxes on a patch
    // of an exact surface, where it is what the chord test would measure
    // (valid 0 otherwise, and for a net straight along every line).
    int m_bNetFlatnessValid;
    // Set by a tolerance test that will measure the halves of this patch
    // whatever their nets (bit 1 the low half, 2 the high one): their
    // turning is measured with their boxes.
    int m_bMeasureHalves;
    double m_aNetFlatness[2];
    // The chord against which the net was found too small to bow by it (no
    // line's flatness reaches it, and the flatness is decisive), its
    // flatness then left unmeasured; 0 when not found so.
    double m_dNetWithinChord;
    // The thickness of the oriented box (its third interval's length), made
    // when first asked while the box itself is not made.
    int m_bNetThicknessValid;
    double m_dNetThickness;
    // The net constants as the tolerance tests and the futility test ask
    // them, node after node and again for a grandparent: measured once.
    my_NetMeasureMemo m_sNetMeasures;
    // The net's points in Euclidean space, taken by its first measure for
    // every later one (the tolerance tests, the futility test): held in the
    // cache's pool while its tree is built and let go with the pool once it
    // is (null: none held; a measure afterwards converts the net again, to
    // the same points).
    my_NetPoints* m_pNetPoints;

    qd_surface* GetBezierPtr();
    GkPseudoBox* GetPseudoBox(const GkTreeNode* node);
    GkPolarBox* GetPolarBox(const GkTreeNode* node);
    // The ray start of the patch: all zero while the grid has not filled it.
    const GkPatchMiddle& GetMiddle() const;
};

static_assert(std::is_trivially_copyable<GkPatchNodeData>::value, "node records are copied bytewise");
static_assert(std::is_standard_layout<GkPatchNodeData>::value, "node records are viewed through patches");
static_assert(std::is_trivially_copyable<GkBezierPatch>::value, "patches are copied bytewise");
static_assert(std::is_trivially_copyable<GkPatchSideRecord>::value, "side records are handed out zero-filled");

// For each side of a B-spline surface's UV box, whether that side is a planar
// curve whose plane has the whole surface behind it.
class GkPatchBoundaryBoundingPlanes {
public:
    GkPatchBoundaryBoundingPlanes(const GkSurface* surface, const GkExtent2d& domain);
    ~GkPatchBoundaryBoundingPlanes() {}

    long ComputeBoundingPlanes();
    long GetNthBoundingPlane(unsigned long index, int& valid, int& degenerate, GkVector3d& point,
                             GkVector3d& normal, double& deviation);
    long GetBoundingPlane(GkSurfParamType direction, unsigned long side, int& valid, int& degenerate,
                          GkVector3d& point, GkVector3d& normal, double& deviation);
    long CreateBoundaryCurveForIndex(unsigned long index, GkBSplineCurve*& curve) const;

    const GkSurface* m_pSurface;
    GkExtent2d m_Domain;
    int m_bPlanesComputed;
    GkVector3d m_PlanePoint[4];
    GkVector3d m_PlaneNormal[4];
    double m_PlaneDeviation[4];
    int m_bPlaneValid[4];
    int m_bSideDegenerate[4];
};

// A set of curves kept under a kind and the parameters it was computed with.
class GkAltSrfCache : public GkObject {
public:
    GkAltSrfCache(const GkTA<GkCurve*>* curves, const GkTA<GkCurve*>* uvCurves, GkAltSrfCacheType type,
                  double param1, double param2, const GkVector3d* vector, const int* intParam,
                  const long* longParam, const double* doubleParam, const void* key);
    virtual ~GkAltSrfCache();

    int MatchCache(GkAltSrfCacheType type, double param1, double param2, const GkVector3d* vector,
                   const int* intParam, const long* longParam, const double* doubleParam, const void* key) const;
    long GetCopyOfCurves(const GkContext& context, GkTA<GkCurve*>* curves, GkTA<GkCurve*>* uvCurves) const;

    GkAltSrfCacheType m_eType;
    double m_dParam1;
    double m_dParam2;
    GkVector3d m_Vector;
    int m_iOptInt;
    long m_lOptLong;
    double m_dOptDouble;
    const void* m_pOptKey;
    GkTA<GkCurve*>* m_pCurves;
    GkTA<GkCurve*>* m_pUVCurves;

private:
    GkAltSrfCache(const GkAltSrfCache&) = delete;
    GkAltSrfCache& operator=(const GkAltSrfCache&) = delete;
};

class GkSurfaceCache : public GkCacheObj {
public:
    // The angle tolerance is in radians.
    GkSurfaceCache(const GkSurface& surface, const GkExtent2d& domain, double chordTolerance, double angleTolerance,
                   double maxAspectRatio, double maxEdgeLength, double minEdgeLength, double minDomainFraction);
    virtual ~GkSurfaceCache();

    // Slots 0 to 6: those of GkObject.
    virtual long GetType() const { return 15100; }
    virtual int IsKindOf(long id) const { return id == 15100 || GkObject::IsKindOf(id); }
    virtual void Dump() const;

    // Slots 7 onwards, in their fixed order.
    virtual long PointTest(const GkVector2d& uv, int& inside);
    virtual long PointClassify(const GkVector2d& uv, GkPointClassType& result, GkObject*& element);
    virtual long GetMemoryUsed() const;
    virtual long SubdivideToTolerances(GkTree* tree, GkTreeNode* node);
    virtual long SubdivideToTolerancesFast(GkTree* tree, GkTreeNode* node, GkCubicBezierSurface& approximation);
    virtual long TestAgainstTolerances(GkTree* tree, GkTreeNode* node, int& subdivide, GkSurfParamType& direction);
    virtual long BuildTree();
    virtual long BuildTreeBase(GkTA<GkTreeNode*>& leaves);
    virtual long BuildTreeTop(GkTA<GkTreeNode*>& leaves);
    virtual void Draw(int) {}

    // Tree access and queries.
    GkTree* GetTree();
    // Every node whose box meets uvBox, in walk order; only the leaves among
    // them when leavesOnly is set.
    long FindUVNodes(const GkExtent2d& uvBox, GkTA<GkTreeNode*>& nodes, int leavesOnly = 0);
    GkTreeNode* FindUnmarkedLeafNode(GkNodeClassType nodeClass, GkTA<GkTreeNode*>& stack) const;
    GkContinuityType GetSurfaceContinuity(const GkExtent2d& uvBox) const;
    GkBezierPatch* GetPatchAt(unsigned long iu, unsigned long iv) const;
    unsigned long GetPatchCount() const { return m_sPatchPool.GetNumActiveElements(); }
    long CreateCompositeBezier(const GkContext& context, int dropWeights, GkBSplineSurface*& result) const;
    // The side record of a patch of this cache's tree, made when first asked
    // (null when it cannot be made).
    GkPatchSideRecord* GetSideRecord(GkBezierPatch* patch);
    // Where the measures of a patch's net keep its points (null when no
    // room is had: they measure afresh).
    my_NetPoints* HeldNetPoints(GkBezierPatch* patch)
    {
        return patch->m_pNetPoints ? patch->m_pNetPoints : my_NewHeldNetPoints(patch);
    }

    // Accessors and settings.
    const GkSurface* GetSurface() const { return m_pSurface; }
    const GkExtent2d& GetUVDomain() const { return m_sUVDomain; }
    GkTA<GkContinuityType>* GetUContinuitiesArray() const { return m_pUContinuities; }
    GkTA<GkContinuityType>* GetVContinuitiesArray() const { return m_pVContinuities; }
    int GetProcessBoundaryCurves() const { return m_bProcessBoundaryCurves; }
    GkPatchBoundaryBoundingPlanes* GetPatchBoundaryBoundingPlanes() { return &m_sBoundaryPlanes; }
    void SetTessellationAlgorithm(GkTessAlgorithmType algorithm) { m_eTessAlgorithm = algorithm; }
    void SetTrimSubdivisionFactor(double factor);
    double GetTrimSubdivisionFactor() const { return m_dTrimSubdivisionFactor; }
    const GkVector2d& GetMinDomainSize() const { return m_sMinDomainSize; }
    void UpdateMinDomainSize(const GkExtent2d& box);

    // Subdivision to tolerances.
    long TestAgainstTolerancesFast(GkTree* tree, GkTreeNode* node, const GkCubicBezierSurface& approximation,
                                   int& subdivide, GkSurfParamType& direction);
    long SubdivideNode(GkTreeNode* node, GkSurfParamType direction, int trimmed);
    long SubdivideNodeFast(GkTree* tree, GkTreeNode* node, GkSurfParamType direction,
                           const GkCubicBezierSurface& approximation, GkCubicBezierSurface& first,
                           GkCubicBezierSurface& second);
    long SubdivideByBlock(GkTree* tree, GkTreeNode* node);
    long GetCorners(void* record, const GkExtent2d& box, GkVector3d& c0, GkVector3d& c1, GkVector3d& c2,
                    GkVector3d& c3, GkExtent2d& recordBox) const;
    long ComputeSizeTolerances(const GkVector3d& c0, const GkVector3d& c1, const GkVector3d& c2,
                               const GkVector3d& c3, GkVector2d& ratio, GkVector2d& longest,
                               GkVector2d& shortest) const;
    long ComputeNetConstants(const GkSurface* surface, const GkExtent2d* box, const void* record,
                             double* uDeviation, double* vDeviation, double* uAngle, double* vAngle);
    // The same for a patch of the tree, answered from the memo the patch
    // keeps.
    long ComputeNetConstants(const GkSurface* surface, const GkExtent2d* box, GkBezierPatch* patch,
                             double* uDeviation, double* vDeviation, double* uAngle, double* vAngle);

    // Cached curve sets and iso-boundary curves.
    int HasCachedCurves(const GkContext& context, GkAltSrfCacheType type, double param1, double param2,
                        const GkVector3d* vector, const int* intParam, const long* longParam,
                        const double* doubleParam, const void* key, GkTA<GkCurve*>* curves,
                        GkTA<GkCurve*>* uvCurves) const;
    long AddCurvesToCache(GkAltSrfCacheType type, double param1, double param2, const GkVector3d* vector,
                          const int* intParam, const long* longParam, const double* doubleParam, const void* key,
                          const GkTA<GkCurve*>* curves, const GkTA<GkCurve*>* uvCurves);
    long GetIsoBoundaryCurves(const GkExtent2d& box, double tolerance, int& kept, GkTA<GkBSplineCurve*>& curves);
    unsigned long GetNumAltCaches() const { return m_lNumAltCaches; }
    GkAltSrfCache* GetAltCache(unsigned long index) const { return index < 5 ? m_pAltCaches[index] : nullptr; }

    GkTessAlgorithmType m_eTessAlgorithm;
    unsigned long m_lNumAltCaches;
    GkAltSrfCache* m_pAltCaches[5];
    GkTree* m_pTree;
    const GkSurface* m_pSurface;
    GkExtent2d m_sUVDomain;
    GkTA<GkContinuityType>* m_pUContinuities;
    GkTA<GkContinuityType>* m_pVContinuities;
    GkMemBlockMgr m_sPatchPool;
    GkMemBlockMgr m_sNodeDataPool;
    GkMemBlockMgr m_sTrimPoolA;
    GkMemBlockMgr m_sTrimPoolB;
    GkMemBlockMgr m_sSidePool;      // the patches' side records
    GkMemBlockMgr m_sNetPointsPool; // the patches' held net points
    long m_lBezierRecordSize;
    long m_lPatchElementSize;
    unsigned long m_lNumUPatches;
    unsigned long m_lNumVPatches;
    double m_dChordTolerance;
    double m_dAngleTolerance;
    double m_dMaxAspectRatio;
    double m_dMaxEdgeLength;
    double m_dMinEdgeLength;
    double m_dMinDomainFraction;
    double m_dIsoBoundaryTolerance;
    double m_dFlatAngleLimit;
    int m_bFlatRegionFound;
    double m_dTrimSubdivisionFactor;
    GkBSplineCurve* m_pIsoBoundaryCurves[4];
    GkTA<GkSurface*> m_sSplitSurfaces;
    GkPatchBoundaryBoundingPlanes m_sBoundaryPlanes;
    int m_bTrimsImplanted;
    int m_bStale;
    int m_bProcessBoundaryCurves;
    int m_bUseTrims;
    int m_bContainmentMarked;
    GkVector2d m_sMinDomainSize;
    // Set by a cache whose tolerance test leaves every cell wholly outside
    // this box a leaf, untested (null: every cell is tested): the halves of
    // a split lying out there get their extents alone, no net measure.
    const GkExtent2d* m_pUntestedOutside;
    // Set by a cache whose users never read its knots' continuity (a
    // tessellation's): the tree of an exact surface takes the safe lower
    // bound the knot multiplicities give instead of the surface's analysis.
    int m_bKnotContinuitiesOnly;

    // A tree whose patch nodes are tested against the tolerances, and split,
    // only when a search first reaches them (each as the whole tree's build
    // tests and splits it), for a cache asked only for the points of its
    // surface near a few points: until then a node stands in the tree with a
    // box sure to hold every box its subdivision would give, and the nodes
    // above hold those. The tree's shape is the whole build's where it is
    // made. 1001, with no tree, when the surface's net cannot give sure
    // boxes.
    long BuildDeferredTree();
    // Whether node is a patch node of such a tree still to be tested.
    int IsDeferredPatch(const GkTreeNode* node) const;
    // Tests it and splits it when the whole build would: a leaf then has
    // the whole build's box, halves wait in their turn.
    long ExpandDeferredPatch(GkTreeNode* node);
    GkDeferredPatches* m_pDeferred;

private:
    GkSurfaceCache(const GkSurfaceCache&) = delete;
    GkSurfaceCache& operator=(const GkSurfaceCache&) = delete;

    GkTreeNode* my_NewNode(GkTree* tree);
    my_NetPoints* my_NewHeldNetPoints(GkBezierPatch* patch);
    // Lets the held net points of every patch go, the built tree needing
    // them no more.
    void my_ReleaseHeldNetPoints();
    long my_SetPatchBoxes(GkTreeNode* node, GkBezierPatch* patch, int withTurning = 0, int extentOnly = 0);
    // Whether halving a patch leaf further cannot bring it within tolerance.
    long my_split_is_futile(GkTreeNode* node, int& futile);
    // The deferred tree's parts: its patches' records, the sure choice of
    // the direction the top joins first, and a node's boxes as the whole
    // build would have them (its patches subdivided for them).
    long my_defer_patches(const GkTA<GkTreeNode*>& patches);
    long my_deferred_join_direction(GkTreeNode* first, GkTreeNode* alongV, GkTreeNode* alongU, int& direction);
    long my_deferred_exact_box(GkTreeNode* node, GkExtent3d& box);
    void my_deferred_corner_box(const GkTreeNode* node, GkExtent3d& box) const;
};

#endif
