#ifndef QXTOPOLOGY_H
#define QXTOPOLOGY_H

// The indexed B-rep topology store behind neutral shells, B-reps and meshes:
// numbered vertices, edges, loops of edge uses and faces with the geometry
// that carries them. Handles share one reference-counted body, so copying a
// solid never copies its topology; a handle about to change geometry that
// others may see takes its own deep copy first (MakeOwnCopy).
//
// Indexes are 32-bit and handed out in append order; nothing is ever removed
// or renumbered, so an index stays valid for the body's life.

#include <cstdint>

#include "QxSpxCurve.h"
#include "QxSpxObject.h"
#include "QxSpxSurface.h"
#include "QxStdMap.h"
#include "QxStdSet.h"
#include "QxStdVector.h"

class QxSpxTrimLoop;
class QxSpxTrimmedSurface;
class QxSpxSolidComponents;

// The unordered vertex pair that names a straight edge.
class QxEdgeVertices {
public:
    QxEdgeVertices() : p_low(0), p_high(0) {}
    QxEdgeVertices(std::uint32_t a, std::uint32_t b) : p_low(a < b ? a : b), p_high(a < b ? b : a) {}
    bool operator==(QxEdgeVertices const& other) const { return p_low == other.p_low && p_high == other.p_high; }
    bool operator<(QxEdgeVertices const& other) const
    {
        return p_low < other.p_low || (p_low == other.p_low && p_high < other.p_high);
    }

    std::uint32_t p_low;
    std::uint32_t p_high;
};

// An edge record, held by value. The curve belongs to the body, which frees
// it; the record itself frees nothing.
class QxSpxSolidEdge {
public:
    QxSpxSolidEdge() : p_start_vertex(0), p_curve(nullptr), p_end_vertex(0), p_tolerance(0.0) {}

    std::uint32_t p_start_vertex;
    QxSpxCurve* p_curve;
    std::uint32_t p_end_vertex;
    double p_tolerance;
};

// One use of an edge (or, for a vertex use, of a single vertex) in a loop.
class QxSpxSolidEdgeUse {
public:
    QxSpxSolidEdgeUse(bool isEdge, std::uint32_t index, bool sense)
        : p_is_edge(isEdge), p_index(index), p_sense(sense)
    {
    }
    ~QxSpxSolidEdgeUse();

    bool p_is_edge;
    std::uint32_t p_index;
    bool p_sense;
    QxStdVector<QxSpxCurve*> p_parameter_curves;

private:
    QxSpxSolidEdgeUse(QxSpxSolidEdgeUse const&) = delete;
    QxSpxSolidEdgeUse& operator=(QxSpxSolidEdgeUse const&) = delete;
};

class QxSpxSolidLoop {
public:
    QxSpxSolidLoop() {}
    ~QxSpxSolidLoop();
    // Exactly one use, and that a vertex use.
    bool IsVertexLoop() const;
    void RemoveParameterCurves();
    // --- NTOPO2 ---
    long FixUVHoles(QxSpxSolidComponents& store, QxSpxSurface const* surface, bool& gaveUp);
    long FixUVParameterization(QxSpxSolidComponents& store);
    // --- end NTOPO2 ---

    QxStdVector<QxSpxSolidEdgeUse*> p_edge_uses;

private:
    QxSpxSolidLoop(QxSpxSolidLoop const&) = delete;
    QxSpxSolidLoop& operator=(QxSpxSolidLoop const&) = delete;
};

class QxSpxSolidFace {
public:
    QxSpxSolidFace() : p_surface(nullptr), p_first_loop_outer(false), p_tolerance(0.0) {}
    ~QxSpxSolidFace();

    QxSpxSurface* p_surface;
    bool p_first_loop_outer;
    QxStdVector<std::uint32_t> p_loops;
    QxStdAutoPtr<QxSpxAttribute> p_attributes;
    double p_tolerance;

private:
    QxSpxSolidFace(QxSpxSolidFace const&) = delete;
    QxSpxSolidFace& operator=(QxSpxSolidFace const&) = delete;
};

// The shared body. Every index passed in must name an existing element;
// AddLoopEdge alone checks its loop index, the handle checks the rest.
class QxSpxSolidComponentsInternal {
public:
    QxSpxSolidComponentsInternal() : p_reference_count(0) {}
    ~QxSpxSolidComponentsInternal();

    QxSpxSolidComponentsInternal* AddReference();
    void RemoveReference();
    bool NoRemainingReferences() const { return p_reference_count == 0; }
    int GetReferenceCount() const { return p_reference_count; }

    long MakeCopy(QxSpxSolidComponentsInternal*& copy) const;

    long AddVertex(point const& p, std::uint32_t& index);
    long CloneVertex(std::uint32_t vertex, std::uint32_t& index);
    long FindOrAddVertex(point const& p, double tolerance, std::uint32_t& index);
    long AddEdge(std::uint32_t start, QxSpxCurve* curve, bool take, std::uint32_t end, double tolerance,
                 std::uint32_t& index);
    long CloneEdge(std::uint32_t edge, std::uint32_t& index);
    long AddStraightEdge(std::uint32_t start, std::uint32_t end, double tolerance, std::uint32_t& index);
    long FindOrAddStraightEdge(std::uint32_t a, std::uint32_t b, double tolerance, std::uint32_t& index,
                               bool& forward);
    long AddLoop(std::uint32_t& index);
    long AddLoopEdge(std::uint32_t loop, bool isEdge, std::uint32_t index, bool sense,
                     QxStdVector<QxSpxCurve*> const& curves, bool take);
    long AddInnerLoopToFace(std::uint32_t face, std::uint32_t loop);
    long AddFace(QxSpxSurface* surface, bool take, bool firstLoopOuter, QxStdVector<std::uint32_t> const& loops,
                 QxSpxAttribute* attributes, double tolerance, std::uint32_t& index);
    long BindInfiniteFace(std::uint32_t face);
    long FixDegenerateTorus(std::uint32_t face);
    long AddInvertedSurfaceFace(std::uint32_t face, std::uint32_t& index);
    long FlipFace(std::uint32_t face);
    long MakeLoop(QxSpxSurface const* surface, std::uint32_t loop, QxSpxTrimLoop*& out) const;
    long MakeFace(std::uint32_t face, QxSpxTrimmedSurface*& out) const;
    long Transform(rmatrix const* matrix);
    // --- NTOPO2 ---
    long ExplodeFaces();
    long RealignSphere(QxSpxSolidFace* face, QxSpxSphere* sphere);
    long RealignTorus(QxSpxSolidFace* face, QxSpxTorus* torus);
    // --- end NTOPO2 ---

    QxStdVector<point> p_vertices;
    QxStdVector<QxSpxSolidEdge> p_edges;
    QxStdVector<QxSpxSolidLoop*> p_loops;
    QxStdVector<QxSpxSolidFace*> p_faces;
    int p_reference_count;
    QxStdMap<QxEdgeVertices, std::uint32_t> p_straight_edge_map;

private:
    QxSpxSolidComponentsInternal(QxSpxSolidComponentsInternal const&) = delete;
    QxSpxSolidComponentsInternal& operator=(QxSpxSolidComponentsInternal const&) = delete;

    long AppendFace(QxSpxSolidFace* face, std::uint32_t& index);
};

// The handle. Lookups by a missing index give 1006 (status forms) or a null
// record; counts never fail.
class QxSpxSolidComponents {
public:
    QxSpxSolidComponents();
    QxSpxSolidComponents(QxSpxSolidComponents const& other);
    ~QxSpxSolidComponents();
    // Assignment shares the other's body, as Reset does.
    QxSpxSolidComponents& operator=(QxSpxSolidComponents const& other);

    void Reset(QxSpxSolidComponents const& other);
    void UnhookCurrent();
    bool operator==(QxSpxSolidComponents const& other) const { return p_internal == other.p_internal; }
    bool operator!=(QxSpxSolidComponents const& other) const { return p_internal != other.p_internal; }
    long MakeOwnCopy();
    bool HasBody() const { return p_internal != nullptr; }
    int GetReferenceCount() const { return p_internal ? p_internal->GetReferenceCount() : 0; }

    std::uint32_t GetNumberVertices() const;
    std::uint32_t GetNumberEdges() const;
    std::uint32_t GetNumberLoops() const;
    std::uint32_t GetNumberFaces() const;

    // The position of a vertex; a missing index gives the origin.
    point GetVertex(std::uint32_t vertex) const;
    long GetVertex(std::uint32_t vertex, point& position) const;
    // Null for a missing index.
    QxSpxSolidEdge const* GetEdge(std::uint32_t edge) const;
    QxSpxSolidEdge* GetEdge(std::uint32_t edge);
    QxSpxSolidLoop const* GetLoop(std::uint32_t loop) const;
    QxSpxSolidFace const* GetFace(std::uint32_t face) const;

    long AddVertex(point const& p, std::uint32_t& index);
    long FindOrAddVertex(point const& p, double tolerance, std::uint32_t& index);
    long AddEdge(std::uint32_t start, QxSpxCurve* curve, bool take, std::uint32_t end, double tolerance,
                 std::uint32_t& index);
    long AddStraightEdge(std::uint32_t start, std::uint32_t end, double tolerance, std::uint32_t& index);
    long FindOrAddStraightEdge(std::uint32_t a, std::uint32_t b, double tolerance, std::uint32_t& index,
                               bool& forward);
    long AddLoop(std::uint32_t& index);
    long AddLoopEdge(std::uint32_t loop, bool isEdge, std::uint32_t index, bool sense);
    long AddLoopEdge(std::uint32_t loop, bool isEdge, std::uint32_t index, bool sense,
                     QxStdVector<QxSpxCurve*> const& curves, bool take);
    long AddNewFace(QxSpxSurface* surface, bool take, bool firstLoopOuter, QxStdVector<std::uint32_t> const& loops,
                    double tolerance, QxSpxAttribute* attributes, std::uint32_t& index);
    long AddNewFace(QxSpxSurface* surface, bool take, bool firstLoopOuter, QxStdVector<std::uint32_t> const& loops,
                    double tolerance, std::uint32_t& index);
    long MakeFace(std::uint32_t face, QxSpxTrimmedSurface*& out) const;
    long BindInfiniteFace(std::uint32_t face);
    long Transform(rmatrix const* matrix);
    // --- NTOPO2 ---
    long FixUVHoles(bool& gaveUp);
    long FixUVParameterization();
    long ExplodeFaces();
    // --- end NTOPO2 ---

    QxSpxSolidComponentsInternal* GetInternal() { return p_internal; }
    QxSpxSolidComponentsInternal const* GetInternal() const { return p_internal; }

private:
    QxSpxSolidComponentsInternal* p_internal;
};

// The box of the listed faces' surfaces (repeats allowed): zeros for an empty
// list, 1006 for an index that names no face.
long GetMinMaxBox(QxSpxSolidComponents const& components, QxStdVector<unsigned int> const& faces, minmaxbox& box);

// --- NTOPO2 ---
typedef QxStdMap<std::uint32_t, std::uint32_t> QxIndexMap;

// Repairs and explosion.
long ExplodeEdgeProcessing(QxSpxSolidComponentsInternal& body, std::uint32_t face, QxSpxSolidEdgeUse* use,
                           QxIndexMap& owners, QxIndexMap& faceMap);
long ExplodeVertexProcessing(QxSpxSolidComponentsInternal& body, std::uint32_t face, std::uint32_t& vertex,
                             QxIndexMap& owners, QxIndexMap& faceMap);
// One side of a single surface's boundary loop; the neutral surface is carried
// for the caller, the side comes from the NURBS record.
long MakeEdge(stacks* workspace, QxSpxSolidComponents& store, QxSpxSurface const* neutralSurface,
              surface const* nurbs, std::uint32_t loop, bool collapsed, double iso, short direction,
              std::uint32_t start, std::uint32_t end, point const& uvStart, point const& uvEnd, bool reverse);
long ReuseEdge(QxSpxSolidComponents& store, std::uint32_t loop, point const& uvStart, point const& uvEnd,
               bool isEdge, std::uint32_t edge);
long AddVerticesAndEdges(QxSpxSolidComponents& target, QxSpxSolidComponents const& source, QxIndexMap& vertexMap,
                         QxIndexMap& edgeMap);
long FindMaxLoopDistanceToFace(QxSpxSolidComponents& store, double& distance);

// Checks, queries and dumps; a store is never changed.
long CheckEdgeIntegrity(QxSpxSolidComponents const& store, std::uint32_t edge, double tolerance, bool& bad);
long CheckEdgeIntegrity(QxSpxSolidComponents const& store, double tolerance, bool& bad);
long CheckLoopEdgeIntegrity(QxSpxSolidComponents const& store, std::uint32_t loop, double tolerance, bool& bad);
long CheckLoopForEdgeOrientation(QxSpxSolidComponents const& store, std::uint32_t loop, bool& bad);
long CheckLoopIntegrity(QxSpxSolidComponents const& store, double tolerance, bool& bad);
long CheckPlaneFaceIntegrity(QxSpxSolidComponents const& store, double tolerance, bool& bad);
long AssertIntegrity(QxSpxSolidComponents const& store, double tolerance);
bool CheckForInfiniteFace(QxSpxSolidComponents const& store);
void GetEdgeuseVertices(QxSpxSolidComponents const& store, QxSpxSolidEdgeUse const* use, point& start, point& end);
long DumpVertex(QxSpxSolidComponents const& store, std::uint32_t vertex, unsigned depth);
long DumpEdge(QxSpxSolidComponents const& store, std::uint32_t edge);
long DumpEdgeuse(QxSpxSolidComponents const& store, QxSpxSolidEdgeUse const* use, QxSpxSurface const* surface);
long DumpLoop(QxSpxSolidComponents const& store, std::uint32_t loop, QxSpxSurface const* surface);
long DumpFace(QxSpxSolidComponents const& store, std::uint32_t face);
long DumpFaces(QxSpxSolidComponents const& store);
long DumpUVLoop(QxSpxSolidComponents const& store, std::uint32_t face);
// --- end NTOPO2 ---

// ---------------------------------------------------------------------------
// Face, edge and vertex queries over a B-rep image
// ---------------------------------------------------------------------------

// Implemented over this store and by the kernel bridge over its own image:
// the slot order below binds both.
class QxAbstractTopology {
public:
    virtual ~QxAbstractTopology() {}
    virtual long GetFaceEdgeUsage(unsigned int face, unsigned int edge, unsigned int& forward,
                                  unsigned int& reverse) const = 0;
    virtual long GetFacesEdges(unsigned int face, QxStdSet<unsigned int>& edges) const = 0;
    virtual long GetFacesVertices(unsigned int face, QxStdSet<unsigned int>& vertices) const = 0;
    virtual long GetEdgesVertices(unsigned int edge, QxStdSet<unsigned int>& vertices) const = 0;
};

// Reads a store; the store's handle must outlive the adapter, and the store
// must not change while the adapter is asked, since what it learns of a face
// is kept. The sets are added to, never cleared. A missing face or edge
// gives 1006.
class QxSpxTopology : public QxAbstractTopology {
public:
    explicit QxSpxTopology(QxSpxSolidComponents const& components) : p_components(&components) {}
    ~QxSpxTopology() override {}
    long GetFaceEdgeUsage(unsigned int face, unsigned int edge, unsigned int& forward,
                          unsigned int& reverse) const override;
    long GetFacesEdges(unsigned int face, QxStdSet<unsigned int>& edges) const override;
    long GetFacesVertices(unsigned int face, QxStdSet<unsigned int>& vertices) const override;
    long GetEdgesVertices(unsigned int edge, QxStdSet<unsigned int>& vertices) const override;

private:
    QxSpxSolidComponents const* p_components;
    // The edges of a face with the number of forward and reverse uses of
    // each, ascending by edge, worked out on the first question about that
    // face: the analyses ask about every face several times and about each of
    // its edges, and the records of a large store lie scattered in memory,
    // so walking them on every question costs more the larger the store.
    struct EdgeUsage {
        std::uint32_t edge = 0;
        std::uint32_t forward = 0;
        std::uint32_t reverse = 0;
    };
    struct FaceUsage {
        std::uint32_t first = 0;
        std::uint32_t count = 0;
        bool counted = false;
    };
    long CountFace(unsigned int face, FaceUsage const*& usage) const;
    mutable QxStdVector<FaceUsage> p_faces;
    mutable QxStdVector<EdgeUsage> p_usage;
};

// Maps a reader's vertex and edge identifiers to indexes of one topology store,
// so that an entry named by several loops becomes one store vertex or edge.
template <class Key>
class QxSpxSolidComponentsAid {
public:
    QxSpxSolidComponentsAid() : p_lookup_suppressed(false) {}
    ~QxSpxSolidComponentsAid() {}

    QxSpxSolidComponents& GetComponents() { return p_components; }
    // While suppressed, every vertex and edge reference makes a new record.
    void SuppressLookup() { p_lookup_suppressed = true; }
    void AllowLookup() { p_lookup_suppressed = false; }
    QxSpxSolidComponents const& GetComponents() const { return p_components; }

    bool VertexAlreadyProcessed(Key const& key) const
    {
        return !p_lookup_suppressed && p_vertex_map.find(key) != p_vertex_map.end();
    }
    bool EdgeAlreadyProcessed(Key const& key) const
    {
        return !p_lookup_suppressed && p_edge_map.find(key) != p_edge_map.end();
    }
    // The key must be present (ask the questions above first).
    unsigned int GetVertexIndex(Key const& key) const
    {
        typename QxStdMap<Key, unsigned int>::Entry const* entry = p_vertex_map.find(key);
        qx_assert(entry != p_vertex_map.end(), "QxTopology", __LINE__);
        return entry != p_vertex_map.end() ? entry->second : 0u;
    }
    unsigned int GetEdgeIndex(Key const& key) const
    {
        typename QxStdMap<Key, unsigned int>::Entry const* entry = p_edge_map.find(key);
        qx_assert(entry != p_edge_map.end(), "QxTopology", __LINE__);
        return entry != p_edge_map.end() ? entry->second : 0u;
    }
    long VertexProcessed(Key const& key, unsigned int index)
    {
        p_vertex_map[key] = index;
        return QxFOIsOkay(p_vertex_map);
    }
    long EdgeProcessed(Key const& key, unsigned int index)
    {
        p_edge_map[key] = index;
        return QxFOIsOkay(p_edge_map);
    }

private:
    QxSpxSolidComponentsAid(QxSpxSolidComponentsAid const&) = delete;
    QxSpxSolidComponentsAid& operator=(QxSpxSolidComponentsAid const&) = delete;

    // Members are destroyed in reverse: vertex map, edge map, then the store handle.
    QxSpxSolidComponents p_components;
    QxStdMap<Key, unsigned int> p_edge_map;
    QxStdMap<Key, unsigned int> p_vertex_map;
    bool p_lookup_suppressed;
};

#endif
