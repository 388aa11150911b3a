#ifndef GKTESS_H
#define GKTESS_H

// The B-rep tessellator. Every edge is cut once into a polyline that all the
// faces using it share; every face is then meshed in its own parameter space
// inside a boundary made of those polylines, so that neighbouring faces meet
// vertex to vertex. A run has three phases that the caller drives: phase 1
// prepares the whole B-rep once (tolerances, trim curves, one surface cache
// per face, edge polylines, face boundaries), phase 2 meshes one face, the
// caller then hands the face to OutputFacePolygons, and phase 3 forgets it.
//
// The curve driver cuts curve intervals into polylines under chord height,
// angle and edge length; the surface driver decides whether a leaf of a
// face's surface tree is fine enough. Both are borrowed for the tessellator's
// whole life.

#include "GkAObject.h"
#include "GkAttribute.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkMapPtrToPtr.h"
#include "GkMemBlockMgr.h"
#include "GkObject.h"
#include "GkRelation.h"
#include "GkSurfaceEnums.h"
#include "GkTArray.h"
#include "GkTrimSrfCache.h"
#include "GkVector2d.h"
#include "GkVector3d.h"
#include "GkCurve.h"

#include <cstdint>
#include <limits>
#include <vector>

class GkBSplineCurve;
class GkBrep;
class GkContext;
class GkEdge;
class GkEdgeuse;
class GkFace;
class GkGrid2D;
class GkPolyBrep;
class GkPolyEdge;
class GkPolyFace;
class GkPolyLoop;
class GkPolyVertex;
class GkPolygonOutputCallback;
class GkSurface;
class GkTessSrfCache;
class GkTopology;
class GkTree;
class GkTreeNode;
class GkVertex;

// Settings of polygon smoothing, copied as a whole.
struct GkSmoothingData {
    uint32_t m_lIterations = 0;  // sweeps; 0 switches smoothing off
    double m_dFactor = 0.0;      // fraction of the way to the neighbours' mean per sweep
    double m_dRatioLimit = 1.0;  // a vertex moves only where its ratio is not below this
    int32_t m_lMethod = 1;       // 1 is the only method
};

// ---- tolerance drivers --------------------------------------------------------

// Cuts a curve interval into a polyline. Slots after GkObject's: 7 Initialize,
// 8 TestStep, 9 TessellateCurve.
class GkCurveTessDriver : public GkObject {
public:
    GkCurveTessDriver(unsigned long minSegments, double chordHeight, double angleDeg, double maxEdgeLength,
                      double minStepRatio, int uniformSpacing);
    virtual ~GkCurveTessDriver() {}

    // The first step estimate at the interval's start from the point and its
    // first two derivatives; always 1000.
    virtual long Initialize(const GkCurve& curve, const GkExtent1d& interval, GkVector3d* derivatives, double& step,
                            double& minStep, double& maxStep);
    // Judges one step of parameter length dt; start and end each hold the
    // point and the first derivative. Always 1000.
    virtual long TestStep(double t, double dt, GkVector3d* start, GkVector3d* end, GkTessStepTestResultType& result);
    // The parameters and points of the polyline, into the lists given.
    virtual long TessellateCurve(const GkCurve& curve, const GkExtent1d& interval, GkTA<double>* params,
                                 GkTA<GkVector3d>* points);

    int m_bUniformSpacing;
    unsigned long m_lMinSegments;
    double m_dChordHeightTol;
    double m_dAngleTolDeg;
    double m_dMaxEdgeLength;
    double m_dMinStepRatio;
};

// Judges a leaf of a face's surface tree. Slot 7 TestAgainstTolerances.
class GkSurfaceTessDriver : public GkObject {
public:
    GkSurfaceTessDriver(double chordHeight, double angleDeg, double maxEdgeLength, double minEdgeLength,
                        double minEdgeLengthRatioUV, double maxAspectRatio);
    virtual ~GkSurfaceTessDriver() {}

    virtual long TestAgainstTolerances(GkTessSrfCache* cache, GkTree* tree, GkTreeNode* leaf, int& split,
                                       GkSurfParamType& direction);

    double m_dChordHeightTol;
    double m_dAngleTolDeg;
    double m_dMaxEdgeLength;
    double m_dMinEdgeLength;
    double m_dMinEdgeLengthRatioUV;
    double m_dMaxAspectRatio;
};

// Tightens the surface test on leaves that hold a silhouette for a viewer.
class GkViewBasedTessDriver : public GkSurfaceTessDriver {
public:
    GkViewBasedTessDriver(double chordHeight, double angleDeg, double maxEdgeLength, double minEdgeLength,
                          double minEdgeLengthRatioUV, double maxAspectRatio, const GkVector3d& viewDirection,
                          double silhouetteChordHeight, double silhouetteAngleDeg);

    virtual long TestAgainstTolerances(GkTessSrfCache* cache, GkTree* tree, GkTreeNode* leaf, int& split,
                                       GkSurfParamType& direction);

    GkVector3d m_viewDirection;
    double m_dSilhouetteChordHeightTol;
    double m_dSilhouetteAngleTolDeg;
};

// ---- the meshed face ------------------------------------------------------------

// A face's mesh in its parameter space: corners with their parameter point,
// their 3D point and, on the boundary, the B-rep vertex or edge they came
// from; triangles counterclockwise in (u, v).
struct GkTessFaceMesh {
    std::vector<GkVector2d> m_uv;
    std::vector<GkVector3d> m_points;
    std::vector<GkVertex*> m_vertices;        // the B-rep vertex a corner is, or null
    std::vector<GkPolyVertex*> m_coverVertices; // the covering vertex a corner is, or null
    std::vector<unsigned long> m_boundary;    // 1 for a corner on the face's boundary
    std::vector<unsigned long> m_triangles;   // three corners a triangle
    std::vector<unsigned long> m_loopStarts;  // boundary loops: first corner of each, then the total
};

// ---- the polygon-edge to vertexuse link ---------------------------------------------

class GkVertexuse;

// Attribute 310: the vertexuse a polygon edge starts at. The edgeuse member
// is kept for the record; nothing sets it.
class GkPolyToEUVUAttr : public GkAttribute {
public:
    GkPolyToEUVUAttr(unsigned long id, GkAttributeBehaviorType behaviour)
        : GkAttribute(id, behaviour), m_pEdgeuse(nullptr), m_pVertexuse(nullptr)
    {
    }
    virtual GkAttribute* MakeCopy(GkContext const& context) const;

    GkEdgeuse* m_pEdgeuse;
    GkVertexuse* m_pVertexuse;
};

// ---- tessellation callbacks -------------------------------------------------------

class GkPolyEdge;
class GkPolyVertex;

// A proposed new corner of the quad remesher, with its grid position and the
// existing vertex it stands on, if any.
struct GkTessGridPoint {
    GkTessGridPoint() : m_bOnGrid(0), m_ulUIndex(0), m_ulVIndex(0), m_pVertex(nullptr) {}
    ~GkTessGridPoint() {}
    long m_bOnGrid;
    unsigned long m_ulUIndex;
    unsigned long m_ulVIndex;
    GkVector3d m_point; // written before it is read
    GkPolyVertex* m_pVertex;
};

// The hooks through which the quad remesher of a polygon face measures and
// places points. This plain form treats a point as a model-space point. No
// base, no data, no virtual destructor: callers keep it on their stack.
class GkTessCallback {
public:
    GkTessCallback() {}
    ~GkTessCallback() {}

    virtual GkVector3d Get3DPoint(const GkVector3d& point) const;                                         // 0
    virtual double Get3DLength(const GkVector3d& a, const GkVector3d& b);                                 // 1
    virtual GkVector3d GetNormal(GkPolyFace* face) const;                                                 // 2
    virtual long GetAge(GkPolyEdge* edge) const;                                                          // 3
    virtual GkVector3d PointAt3DDistInUV(const GkVector3d& origin, const GkVector3d& direction, double d); // 4
    virtual long GetInitialAge(GkPolyEdge* edge) const;                                                   // 5
    virtual int IsEdgeShortEnough(const GkVector3d& a, const GkVector3d& b, double factor);               // 6
    virtual long Tweak(const GkVector3d& base, const GkVector3d& proposed, const GkVector3d& otherBase,
                       const GkVector3d& otherProposed, GkTessGridPoint& grid);                           // 7
    virtual long TweakQuad(const GkVector3d& a, const GkTessGridPoint& gridA, const GkVector3d& b,
                           const GkTessGridPoint& gridB, double angleA, double angleB, GkVector3d& newA,
                           GkVector3d& newB);                                                             // 8
    virtual GkVector3d EdgeChopping(double reference, double start, double factor, const GkVector3d& origin,
                                    const GkVector3d& direction, double& distance);                       // 9
    virtual GkVector3d FindPointNear(const GkVector3d& point, unsigned long& u, unsigned long& v);         // 10
    virtual void Draw() {}                                                                                // 11
};

class GkTess;
class GkTessSrfCache;

// The tessellator's links between its own elements (covering edges and
// their records, segments and their covering edges, model elements and
// their proxies), looked up for every segment of every face: the pairs lie
// side by side in one table (open addressing, linear probing), so that a
// lookup reads one place in memory where a map of chained buckets read
// two or three. Nothing walks the links in order.
class GkTessLinkMap {
public:
    void* GetValueAt(const void* key) const
    {
        if (m_count == 0 || !key)
            return nullptr;
        for (size_t i = Home(key);; i = (i + 1) & m_mask) {
            const Entry& e = m_entries[i];
            if (e.key == key)
                return e.value;
            if (!e.key)
                return nullptr;
        }
    }
    void SetAt(const void* key, void* value)
    {
        if (!key || key == Removed())
            return;
        if ((m_count + m_removed + 1) * 2 > m_entries.size())
            Grow();
        size_t slot = m_entries.size();
        for (size_t i = Home(key);; i = (i + 1) & m_mask) {
            Entry& e = m_entries[i];
            if (e.key == key) {
                e.value = value;
                return;
            }
            if (e.key == Removed() && slot == m_entries.size())
                slot = i;
            if (!e.key) {
                if (slot == m_entries.size())
                    slot = i;
                break;
            }
        }
        if (m_entries[slot].key == Removed())
            --m_removed;
        m_entries[slot].key = key;
        m_entries[slot].value = value;
        ++m_count;
    }
    int RemoveKey(const void* key)
    {
        if (m_count == 0 || !key)
            return 0;
        for (size_t i = Home(key);; i = (i + 1) & m_mask) {
            Entry& e = m_entries[i];
            if (e.key == key) {
                e.key = Removed();
                e.value = nullptr;
                --m_count;
                ++m_removed;
                return 1;
            }
            if (!e.key)
                return 0;
        }
    }
    void RemoveAll()
    {
        if (m_count || m_removed)
            for (Entry& e : m_entries)
                e = Entry();
        m_count = 0;
        m_removed = 0;
    }
    // Empty, its table given back: what is about to go needs no clearing.
    void Release()
    {
        std::vector<Entry>().swap(m_entries);
        m_mask = 0;
        m_shift = 64;
        m_count = 0;
        m_removed = 0;
    }
    unsigned long GetCount() const { return (unsigned long)m_count; }

private:
    struct Entry {
        const void* key = nullptr;
        void* value = nullptr;
    };
    static const void* Removed() { return reinterpret_cast<const void*>(uintptr_t(1)); }
    size_t Home(const void* key) const
    {
        // Fibonacci hashing of the address without its alignment bits.
        return (size_t)(((uint64_t)(reinterpret_cast<uintptr_t>(key) >> 3) * 0x9E3779B97F4A7C15ull) >> m_shift) &
               m_mask;
    }
    void Grow()
    {
        std::vector<Entry> old;
        old.swap(m_entries);
        size_t size = old.empty() ? 256 : old.size();
        while ((m_count + 1) * 4 > size)
            size *= 2;
        m_entries.assign(size, Entry());
        m_mask = size - 1;
        m_shift = 64;
        for (size_t s = size; s > 1; s >>= 1)
            --m_shift;
        m_count = 0;
        m_removed = 0;
        for (const Entry& e : old)
            if (e.key && e.key != Removed())
                SetAt(e.key, e.value);
    }
    std::vector<Entry> m_entries;
    size_t m_mask = 0;
    unsigned m_shift = 64;
    size_t m_count = 0;
    size_t m_removed = 0;
};

// The callback of a face polygon that lies in a B-rep face's parameter
// space: points are (u, v, 0), lengths are measured on the surface, and new
// corners keep to a grid of the surface's tessellation splits so that quads
// follow the iso-parameter lines. Nothing here is owned but the two split
// arrays, which the owner fills (at least two values each) before use.
class GkUVTessCallback : public GkTessCallback {
public:
    GkUVTessCallback(GkSurface* surface, GkTessSrfCache* cache, GkFace* face, GkTess* tess);
    ~GkUVTessCallback() {}

    virtual GkVector3d Get3DPoint(const GkVector3d& point) const;
    virtual double Get3DLength(const GkVector3d& a, const GkVector3d& b);
    virtual GkVector3d GetNormal(GkPolyFace* face) const;
    virtual GkVector3d PointAt3DDistInUV(const GkVector3d& origin, const GkVector3d& direction, double d);
    virtual long GetInitialAge(GkPolyEdge* edge) const;
    virtual int IsEdgeShortEnough(const GkVector3d& a, const GkVector3d& b, double factor);
    virtual long Tweak(const GkVector3d& base, const GkVector3d& proposed, const GkVector3d& otherBase,
                       const GkVector3d& otherProposed, GkTessGridPoint& grid);
    virtual long TweakQuad(const GkVector3d& a, const GkTessGridPoint& gridA, const GkVector3d& b,
                           const GkTessGridPoint& gridB, double angleA, double angleB, GkVector3d& newA,
                           GkVector3d& newB);
    virtual GkVector3d FindPointNear(const GkVector3d& point, unsigned long& u, unsigned long& v);
    virtual void Draw() {}

    // The size (du, dv) of the grid cell at the point.
    GkVector2d GetQuadSizeAt(const GkVector3d& point);
    // The score of the quad P0, P2, P3, P1 (lower is better); the third
    // double is not used.
    double QuadScore(const GkVector3d& p0, const GkVector3d& p1, const GkVector3d& p2, const GkVector3d& p3,
                     double unused, double angle0, double angle2);

    GkSurface* m_pSurface;
    GkTessSrfCache* m_pSurfaceCache;
    GkFace* m_pFace;
    GkTess* m_pTess;
    GkTA<double> m_uSplits;
    GkTA<double> m_vSplits;
};

// ---- the face cache -------------------------------------------------------------

// The surface cache of one face whose tree the surface driver cuts; it holds
// the face's mesh once phase 2 has made it.
class GkTessSrfCache : public GkTrimSrfCache {
public:
    GkTessSrfCache(GkFace* face, GkPolyBrep* facePolygon, GkSurfaceTessDriver* driver, double d1, double d2,
                   double d3, double d4, double d5, double d6);
    virtual ~GkTessSrfCache();

    virtual long GetType() const { return 17000; }
    virtual int IsKindOf(long id) const { return id == 17000 || GkTrimSrfCache::IsKindOf(id); }
    virtual void Dump() const;
    virtual long TestAgainstTolerances(GkTree* tree, GkTreeNode* node, int& subdivide,
                                       GkSurfParamType& direction);
    // Builds the surface tree once; with a face polygon, implants its
    // segments and classifies every leaf as inside, outside or boundary.
    virtual long BuildTree();
    // Files the segment in every leaf it crosses and makes those leaves
    // boundary leaves.
    long ImplantUVSegment(GkPolyEdge* segment);
    // Classifies the leaves no segment crosses: each region bounded by
    // boundary leaves takes one class.
    long MarkFaceContainment();

    GkFace* GetFace() const { return m_pTessFace; }
    GkSurfaceTessDriver* GetDriver() const { return m_pDriver; }
    // The parameter box the face's trims lie in, margin included: cells
    // wholly outside it are not cut (set before the tree is built; none:
    // every cell is cut to the tolerances).
    void SetFaceBox(const GkExtent2d& box)
    {
        m_sFaceBox = box;
        m_bHasFaceBox = 1;
        m_pUntestedOutside = &m_sFaceBox;
    }
    // The face polygon in parameter space; the cache owns it. Setting one
    // leaves the former to the caller.
    GkPolyBrep* GetFacePolygon() const { return m_pFacePolygon; }
    void SetFacePolygon(GkPolyBrep* polygon) { m_pFacePolygon = polygon; }
    // Deletes a face polygon with the edgeuse links of its segments: its
    // block pools free the elements without running their destructors.
    static void DeleteFacePolygon(GkPolyBrep* polygon);
    // The same, given the polygon's edges as GkPolyBrep::GetPolyEdges lists them.
    static void DeleteFacePolygon(GkPolyBrep* polygon, const GkTA<GkPolyEdge*>& edges);
    double GetMaxEdgeLength() const { return m_dMaxEdgeLength; }
    // The leaves of the tree that overlap the box.
    long FindLeaves(const GkExtent2d& box, GkTA<GkTreeNode*>& leaves);
    // The leaves of the given class that overlap the box, in tree order.
    long FindUVNodesOfClass(const GkExtent2d& box, GkNodeClassType nodeClass, GkTA<GkTreeNode*>& leaves);
    void Draw2D(int) const {}

    GkTessFaceMesh* m_pMesh; // owned

private:
    GkFace* m_pTessFace;
    GkPolyBrep* m_pFacePolygon;
    GkSurfaceTessDriver* m_pDriver;
    int m_bHasFaceBox;
    GkExtent2d m_sFaceBox;
};

// ---- the covering edge's record ----------------------------------------------------

// What a covering edge stands for when the B-rep must stay untouched: a
// stretch of one edgeuse, in normalized parameters of the edgeuse measured in
// its direction of use, and the face-boundary segment it is linked to. The
// parameter-space curve is the edgeuse's own trim curve or, where it has
// none, the one the tessellator made and keeps for it.
class TessAux : public GkAObject {
public:
    TessAux() : m_pEdgeuse(nullptr), m_pSegment(nullptr), m_stretch(0.0, 0.0), m_pTrim(nullptr)
    {
        for (int end = 0; end < 2; ++end) {
            m_ends[end].x = std::numeric_limits<double>::quiet_NaN();
            m_ends[end].trim = nullptr;
        }
    }
    virtual ~TessAux() {}

    // The parameter-space point at the fraction of the stretch.
    long NormalizedEvaluateUV(double fraction, GkVector3d& point) const;
    // The trim curve's parameter at the fraction of the stretch.
    double GetTrimParameter(double fraction) const;
    // Moves that point (given) to the trim curve's point on X where the
    // trim curve's point at the fraction lies off X by more than the edge's
    // tolerance; gives the trim parameter of the point, 1 when it moved, 0
    // when it lies on X already, -1 when it lies off X and the trim curve
    // has no point on X.
    int MatchTrimPoint(double fraction, const GkVector3d& X, GkVector3d& point, double& parameter) const;
    // The B-rep edge parameter at the fraction of the stretch.
    double Get3DParameter(double fraction) const;
    // The B-rep edge parameters the stretch spans, ascending.
    GkExtent1d Get3DInterval() const;

    GkEdgeuse* m_pEdgeuse;
    GkPolyEdge* m_pSegment;
    GkExtent1d m_stretch;
    GkBSplineCurve* m_pTrim; // not owned

private:
    // The parameter points last found at the stretch's ends (where found): laying out a
    // face's boundary and building its polygon ask for the same ones, and
    // the next piece of an edgeuse starts where this one ends. Each is kept
    // with the edgeuse parameter and the curve it came from, so a stretch
    // moved by a split or a merge finds it again only where that end stayed.
    struct End {
        double x;
        const GkBSplineCurve* trim;
        GkVector3d uv;
    };
    mutable End m_ends[2];
};

// ---- the tessellator ------------------------------------------------------------

class GkTess : public GkObject {
public:
    GkTess(const GkContext& context, GkCurveTessDriver& curveDriver, GkSurfaceTessDriver& surfaceDriver);
    virtual ~GkTess();

    // Slots 7 to 10 after GkObject's 0 to 6.
    virtual long ClampAndSplitEdge(GkEdge* edge, GkTA<double>& breaks);
    virtual long Phase1SetupBrep(GkBrep* brep, int& failed, GkTA<GkFace*>* faces);
    virtual long Phase2CreateFacePolygons(GkFace* face);
    virtual long Phase3DeleteFacePolygons(GkFace* face);

    void SetAdvancingFront(int on) { m_bAdvancingFront = on; }
    void SetAdvancingFrontTriangles(int on) { m_bAdvancingFrontTriangles = on; }
    void SetTessellationAlgorithm(GkTessAlgorithmType algorithm) { m_lAlgorithm = algorithm; }
    void SetSmoothingData(const GkSmoothingData& data) { m_smoothingData = data; }
    // The output vertices the faces share are those of the polygon B-rep
    // they were made in: another one starts the sharing afresh.
    void Set3DPolyBrep(GkPolyBrep* brep)
    {
        if (brep != m_p3DPolyBrep && m_pVertexMap)
            m_pVertexMap->RemoveAll();
        if (brep != m_p3DPolyBrep)
            m_bOwn3DPolyBrep = 0;
        m_p3DPolyBrep = brep;
    }
    GkPolyBrep* Get3DPolyBrep() const { return m_p3DPolyBrep; }
    // Whether the 3D polygon B-rep holds a side that no other side runs
    // back along, or one shorter than its tolerance: 1 when known, that is
    // when the output made the polygon B-rep and alone wrote to it (its
    // sides are counted as they are made and glued); 0 when only a walk
    // over its sides can tell.
    int GetOutputOpenings(int& open) const
    {
        open = m_ulOwnOpenSides > 0 || m_ulOwnShortSides > 0;
        return m_p3DPolyBrep && m_bOwn3DPolyBrep;
    }

    // Phase 1 and phase 2 of every face; the faces keep their meshes for
    // OutputPolygons.
    long DoTessellation(GkBrep* brep, int& failed);
    // Every face of the bound B-rep, then the callback's
    // CompletedPolygonOutput.
    long OutputPolygons(GkPolygonOutputCallback& callback);
    // One face after phase 2, by the callback's output type.
    long OutputFacePolygons(GkFace* face, GkPolygonOutputCallback& callback);
    // Output types 7 to 10: the face's mesh as segments between indexed
    // points (boundary corners first, with the B-rep vertices' own points).
    long OutputFaceWireframe(GkFace* face, GkPolygonOutputCallback& callback);

    // Output type 0: the face's triangles into the 3D polygon B-rep, one
    // polygon face each, sharing vertices only within the face.
    long OutputToPolyBrep(GkFace* face, GkPolygonOutputCallback& callback, const GkTA<GkVector3d>& points,
                          const GkTA<GkVector2d>& parameterPoints, const GkTA<GkVector3d>& normals,
                          const GkTA<GkVertex*>& brepVertices);
    // Clears the aux-data slot of every edge of the 3D polygon B-rep.
    void ResetAuxData();
    // The vertexuse of a polygon edge's attribute 310, made on first use.
    void SetPolyEdgeVU(GkPolyEdge* edge, GkVertexuse* vertexuse);
    GkVertexuse* GetPolyEdgeVU(GkPolyEdge* edge) const;
    // The B-rep edgeuse a polygon edge was made from, when its attribute 310
    // names one.
    GkEdgeuse* GetPolyEdgeEU(GkPolyEdge* edge) const;
    void SetPolyEdgeEU(GkPolyEdge* edge, GkEdgeuse* edgeuse);

    // Splits a face-polygon segment, and the B-rep edge under it, where the
    // point projects into the interior of the edgeuse's trim curve; split
    // tells whether it did. Both pieces keep their edgeuse links.
    long TrySplitSegment(GkPolyEdge* segment, const GkVector3d& point, int& split);
    // Repairs crossings between non-adjacent segments of a face polygon:
    // first by splitting segments at the ends of the segment crossing them,
    // then by removing removable vertices on the wrong side. Best effort:
    // callers read changed only.
    long CheckPolygonIntersections(GkPolyFace* face, int& changed);
    // The vertices of a and of b that lie on the far side of the other
    // segment and stand for B-rep vertices that are only topological.
    long FindInsideOutTopoVertices(const GkPolyEdge* a, const GkPolyEdge* b, GkTA<GkPolyVertex*>& verticesOfA,
                                   GkTA<GkPolyVertex*>& verticesOfB) const;
    // Joins the two segments at a polygon vertex, and the two B-rep edges at
    // its B-rep vertex when that vertex is only topological.
    long RemoveTopologicalVertex(GkPolyVertex* vertex);

    // A parameter-space point on the surface (the point itself without one).
    static GkVector3d Get3DPoint(const GkSurface* surface, const GkVector3d& point);
    // The parameter-space step along the direction whose model-space length
    // at the point is about the given length.
    static GkVector3d ScaleUVVecTo3DLength(const GkSurface* surface, const GkVector3d& point, double length,
                                           const GkVector3d& direction);

    long CreateFaceTessCache(GkFace* face);
    GkTessSrfCache* GetFaceCache(const GkFace* face) const { return m_faceCaches.GetSecond(face); }
    // The face polygon held by the face's cache; null when the face has none.
    GkPolyBrep* GetPolyBrepOfFace(GkFace* face) const;
    void GetAdjacentFaces(GkFace* face, GkTA<GkFace*>& faces) const;
    GkTopology* GetOrCreateProxy(GkTopology* element);
    // Whether an earlier phase 1 on the same B-rep prepared a face of the
    // edge for output: such an edge is not cut again.
    int IsEdgeSettled(GkEdge* edge) const;

    // Edge tessellation: the edge is cut at the curve driver's breaks (for a
    // B-rep that must stay untouched, the polyline is kept aside instead).
    long TessellateEdge(GkEdge* edge);
    // Cuts an edge that runs along an iso line of one of its faces where the
    // line crosses the cells of that face's surface tree.
    long IsoEdgeSubdivide(GkEdge* edge);

    // Face boundaries: halves the face's B-rep edges until every edgeuse's
    // parameter-space segment fits the cache cells it crosses.
    long CreateFaceUVSegments(GkFace* face);
    // Builds the face polygon anew, repairs crossings and misplaced loops,
    // and leaves it in the face's cache; changed tells whether an edge was
    // split, so that another pass is due.
    long RefineFaceUVSegments(GkFace* face, int& changed);

    // The face's trimming loops as a polygon B-rep of one face in parameter
    // space, every chord linked to its edgeuse; the caller owns the result.
    long MakePolygon(GkFace* face, double tolerance, GkPolyBrep*& polygon, GkPolyFace*& polygonFace);
    // Splits the boundary where an inner loop is not inside the outer loop
    // or lies inside another inner loop; one misplaced loop per call.
    long CheckPolygonNesting(GkPolyFace* face, int& changed);
    // Splits the linked segment of the loop whose trim curve comes nearest
    // to the point, at the point's projection.
    long SplitSegmentOfLoop(GkPolyLoop* loop, const GkVector3d& point, int& split);
    // The fractions of the interval where the line from start along
    // direction crosses the lower borders of the cache's cells (with
    // advancing-front meshing on: the surface's tessellation splits), added
    // in order to breaks after the interval's two ends.
    long FindIsoLineSplits(GkPolyEdge* unused, GkTessSrfCache* cache, const GkVector3d& start,
                           const GkVector3d& direction, const GkExtent1d& interval, GkTA<double>& breaks) const;

    // Phase 2 of a face: rectangles over the inside cells of the surface
    // tree, stitched, the band up to the boundary cut along their outline,
    // then every piece triangulated (and smoothed).
    long AddQuadBoundaries(GkFace* face);
    // The free outline through a lamina edge, walked backwards, its long
    // edges halved for the cache cells they cross.
    long TraceLaminaLoop(GkPolyEdge* start, GkTessSrfCache* cache, GkTA<GkPolyEdge*>& edges);
    // A loop running against the traced outline, glued to it edge by edge;
    // the list then holds the new loop's edges.
    long BuildLaminaLoop(GkTA<GkPolyEdge*>& edges, GkPolyLoop*& loop) const;

    // Ear cutting of a parameter-plane polygon face, holes included, with
    // corners scored by angle, surface-cache measure and ear contents; a
    // vertex tree, when given, stays the caller's.
    long TriangulateFace(GkPolyFace* face, GkTree* tree);
    // Halves the edge, and its twin, until it is in more pieces than the
    // count (the smallest power of two above it); 0 leaves it whole.
    long SubdivideManifoldEdge(GkPolyEdge* edge, unsigned long pieces, GkTree* tree);

    // Meshes a parameter-plane polygon face into triangles by an advancing
    // front from its boundary: near-equilateral triangles over the best
    // boundary edge, existing vertices reused near the apex. Only the
    // polygon face is read; the polygon B-rep is edited in place.
    long TriangulateFaceAFTriangles(GkPolyFace* face, GkFace* brepFace, double edgeLength,
                                    GkTA<GkPolyFace*>& faces);
    // The quad-dominant form: quads laid along the boundary and inwards by
    // the polygon remesher through the face's parameter-space callback (on
    // the grid of the surface's tessellation splits), then the interior
    // faces relaxed under the smoothing data. faces gets every face made.
    long TriangulateFaceAF(GkPolyFace* face, GkFace* brepFace, double edgeLength, GkTA<GkPolyFace*>& faces);

    // The fastest triangulation of a parameter-plane polygon face (algorithm
    // type 2): holes bridged in, then ears cut by corner angle, the ten best
    // corners kept in order and the costly tests made only for the corner at
    // the front. The grid, when given, stays the caller's. A face whose every
    // corner is refused gives 1001.
    long TriangulateFaceFastest(GkPolyFace* face, GkGrid2D* grid);
    // Halves the edge, and its twin, until it is in more pieces than the
    // count (the smallest power of two above it); 0 leaves it whole.
    long SubdivideManifoldEdgeFastest(GkPolyEdge* edge, unsigned long pieces, GkGrid2D* grid);
    // The next stage of a corner's score: 1 with the raised score (and the
    // edge found inside its ear) when the corner is not to be cut now.
    int ComputeAdvancedScores(GkPolyEdge* edge, GkPolyFace* face, GkTessSrfCache* cache, int current,
                              GkGrid2D* grid, GkTA<GkPolyEdge*>& work, unsigned long& score, GkPolyEdge*& inside);
    // Whether the corner at the edge's start is convex on the surface of the
    // face's original face, with its angle there in degrees.
    int Is3DConvexCorner(GkPolyEdge* edge, double& angle);

    // The halving of both triangulators: each new piece, and on a manifold
    // edge the twin-side edge from the new vertex, is handed to file with
    // where, when file is given.
    static long HalveEdge(GkPolyEdge* edge, unsigned long pieces, long (*file)(GkPolyEdge*, void*), void* where);

    // Relaxes the inner corners of a meshed face toward the area centroids
    // of their fans, under the smoothing data; the boundary never moves.
    long SmoothPolygons(GkFace* face, GkTessFaceMesh& mesh);

    // The common measure of a parameter-space segment against the cells of
    // the face's tree: how many pieces it needs (0 when it fits, at most 200).
    long CheckAgainstSurfaceCache(GkTessSrfCache* cache, const GkVector3d& start, const GkVector3d& end,
                                  double factor, int no3DTest, unsigned long& count);

    // ---- the covering polygon B-rep of an untouched B-rep ----

    // One covering face per face, one covering edge per edgeuse of its loops
    // (but for a one-loop face's out-and-back edgeuses off a seam), each
    // carrying a record of its edgeuse and the stretch [0, 1]; the covering
    // edges of one B-rep edge form one radial ring.
    long CreateCoveringPolyBrep(GkTA<GkFace*>& faces, GkTA<GkVertex*>& vertices, GkTA<GkPolyEdge*>& coveringEdges,
                                GkTA<GkPolyFace*>& coveringFaces);
    // Drops break values near the covering edge's ends, then splits it at
    // the rest.
    long ClampAndSplitPolyEdge(GkPolyEdge* coveringEdge, GkTA<double>& breaks);
    // Splits a covering edge, its radial partners and the segments linked to
    // them at a B-rep edge parameter. second is the piece that holds the
    // larger edge parameters. A point within an end vertex's tolerance splits
    // nothing: success with null pieces.
    long MakeVertexSplitPolyEdge3D(GkPolyBrep* unused, GkPolyEdge* coveringEdge, double t, GkPolyEdge*& first,
                                   GkPolyEdge*& second, GkPolyVertex*& vertex);
    // Links a segment and its covering edge both ways.
    void Link3DAndUVPolyEdges(GkPolyEdge* coveringEdge, GkPolyEdge* segment);
    // The covering edge of a segment, and the segment of a covering edge.
    GkPolyEdge* GetPolyEdge3D(GkPolyEdge* segment) const;
    GkPolyEdge* GetPolyEdge2D(GkPolyEdge* coveringEdge) const;
    // The record of a covering edge, or null.
    TessAux* GetTessAux(const GkPolyEdge* coveringEdge) const;
    GkPolyBrep* GetCoverPolyBrep() const { return m_pCoverPolyBrep; }

protected:
    // The state kept for a B-rep element, so that nothing is written to it.
    struct Proxy {
        uint32_t m_ulFlags;
        uint32_t m_ulMark2;
        uint32_t m_ulUserIndex1;
        uint32_t m_ulAdjacent; // 1 + the index of the face's kept neighbour list, 0 before it is walked
    };
    Proxy* GetProxy(const void* element);
    // The edgeuse behind a segment: through its covering edge when cover is
    // set, else its own link.
    GkEdgeuse* GetSegmentEdgeuse(GkPolyEdge* segment, int cover) const;
    // Forgets the links of every segment of a face polygon before it goes.
    void ForgetSegmentLinks(GkPolyBrep* polygon);
    // The same over the polygon's edges already listed.
    void ForgetSegmentLinks(const GkTA<GkPolyEdge*>& edges);
    // Forgets the links of the segments of a cache's face polygon, then
    // deletes the cache with its mesh and polygon.
    void DeleteFaceCache(GkTessSrfCache* cache);
    void DeleteFacePolygon(GkPolyBrep* polygon);
    // The covering polygon B-rep, its records and its context.
    void DeleteCover();
    TessAux* MakeTessAux(GkEdgeuse* use, const GkExtent1d& stretch);

    // One parameter-space boundary piece of a face polygon loop.
    struct ChordSpec {
        GkVector3d m_start;
        GkVector3d m_end;
        GkEdgeuse* m_pEdgeuse;    // linked as the edgeuse, or
        GkPolyEdge* m_pCoverEdge; // linked as the covering edge
    };
    // Lays out one loop: gap segments where consecutive chords do not meet,
    // then the chord, each linked; segments to refine are added to refine.
    // A non-zero orientation is given to the new loop.
    long AddFacePolygonLoop(GkPolyFace* face, GkPolyBrep* brep, double tolerance, const std::vector<ChordSpec>& chords,
                            int orientation, GkTA<GkPolyEdge*>& refine);
    // Splits the gap segments along iso lines or to the cache's cells.
    long RefineFacePolygonSegments(GkTessSrfCache* cache, GkTA<GkPolyEdge*>& refine, int cover);
    // The tolerance of a face's first face polygon.
    static double FirstPolygonTolerance(const GkFace* face);
    // The nesting repair of both tessellators; the covering form passes the
    // loop's vertices and fails when nothing could be split.
    long CheckPolygonNestingWith(GkPolyFace* face, int& changed, int cover);
    // The segment of the loop nearest the point, split there; with cover set,
    // segments at the vertex given are passed over.
    long SplitSegmentOfLoopWith(GkPolyLoop* loop, const GkVector3d& point, const GkPolyVertex* at, int cover,
                                int& split);
    long TrySplitCoveredSegment(GkPolyEdge* segment, const GkVector3d& point, int& split);
    long RemoveCoveredVertex(GkPolyVertex* vertex);
    long CheckPolygonIntersectionsWith(GkPolyFace* face, int& changed, int cover);
    // Phase 2 on the face polygon, shared by both tessellators.
    long CreateFacePolygonsWith(GkFace* face, int cover);
    // The face's table of corner points, parameter points and normals.
    long MakeFacePointTable(GkFace* face, const GkTessFaceMesh& mesh, int wantNormals, GkTA<GkVector3d>& points,
                            GkTA<GkVector3d>& normals, GkTA<GkVector2d>& parameterPoints);
    // Output type 0 with the output vertices keyed by the B-rep or covering
    // vertex each corner is.
    long OutputToPolyBrepWith(GkFace* face, const GkTA<GkVector3d>& points, const GkTA<GkVector2d>& parameterPoints,
                              const GkTA<GkVector3d>& normals, const std::vector<const void*>& keys);

    // Drops break values within the tolerance of the edge's end vertices;
    // what remains are the points at which the edge is cut.
    long ClampBreaks(GkEdge* edge, GkTA<double>& breaks) const;
    // The trim curve of an edgeuse, made when missing and kept by the
    // tessellator: the B-rep of the covering tessellation stays as it is.
    GkBSplineCurve* GetOrMakeTrimCurve(GkEdgeuse* use);
    // The box of the face's parameter-space trims with a margin, inside the
    // given domain; 0 when a trim is missing or the box leaves the domain.
    int FaceTrimBox(GkFace* face, const GkExtent2d& domain, GkExtent2d& box) const;
    // The edgeuse's trim curve, built and stored on it when missing; trim
    // stays null when the build gives none.
    long EnsureUVTrimCurve(GkEdgeuse* use, GkBSplineCurve*& trim);
    // The triangles of the face polygon after phase 2 as the face's mesh;
    // the boundary corners take the points of the B-rep vertices (with cover
    // set, the covering vertices) they are.
    long MakeFaceMesh(GkFace* face, GkTessSrfCache* cache, GkTessFaceMesh& mesh, int cover);
    int IsReversedFace(GkFace* face) const;
    void DeleteCaches();
    void DeleteOwnTrims();

    GkSmoothingData m_smoothingData;
    unsigned long m_lDepth;
    int m_bAdvancingFront;
    int m_bAdvancingFrontTriangles;
    const GkContext* m_pContext;
    GkBrep* m_pBrep;
    int m_bOwnsBrep;
    GkContext* m_pCoverContext;
    GkPolyBrep* m_pCoverPolyBrep;
    GkCurveTessDriver* m_pCurveDriver;
    GkSurfaceTessDriver* m_pSurfaceDriver;
    GkRelation<GkFace, GkTessSrfCache> m_faceCaches;
    GkPolyBrep* m_p3DPolyBrep;
    // The 3D polygon B-rep was made by the output, and nothing but the
    // output has written to it: its sides carry no corner records, and the
    // two counts below hold for it.
    int m_bOwn3DPolyBrep;
    unsigned long m_ulOwnOpenSides;  // its sides that no other side runs back along
    unsigned long m_ulOwnShortSides; // its sides shorter than its tolerance
    GkMapPtrToPtr* m_pVertexMap;
    GkTessAlgorithmType m_lAlgorithm;
    GkTessLinkMap m_proxyMap;
    GkMemBlockMgr m_proxyPool;
    GkMapPtrToPtr m_ownTrims;   // edgeuse to the trim curve made for it, owned
    GkMapPtrToPtr m_settledEdges; // edges of faces an earlier phase 1 prepared
    GkTessLinkMap m_coverAux;     // covering edge to its record
    GkTessLinkMap m_segmentCover; // face-boundary segment to its covering edge
    std::vector<TessAux*> m_auxRecords; // every record made, deleted with the cover
    // The blocks the records are made in, each with the pool it came from;
    // the last one has room from m_auxUsed on.
    std::vector<std::pair<void*, const GkMemPool*>> m_auxBlocks;
    unsigned long m_auxUsed = 0;

private:
    GkTess(const GkTess&) = delete;
    GkTess& operator=(const GkTess&) = delete;
};

// Files the edge in a vertex tree under its start point's box.
long my_add_edge_to_vertex_tree(GkPolyEdge* edge, GkTree* tree);
// A rectangle face over a parameter-space domain, reusing the tree's
// vertices.
long my_make_rectangle_from_domain(GkPolyBrep* brep, const GkExtent2d& domain, GkPolyFace*& face, GkTree* tree);

#endif
