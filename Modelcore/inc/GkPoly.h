#ifndef GKPOLY_H
#define GKPOLY_H

// The polygonal B-rep: planar polygon faces with loops of directed edges,
// non-manifold through radial rings, allocated from per-type block pools.
// Tessellation builds it face by face; the polygon operations, classification,
// ray tracing and mass properties read and edit it.
//
// Three rings link the edges: the loop ring (an edge's successor is the next
// child of its loop, the counter-clockwise neighbour), the ring of edges that
// leave one vertex, and the radial ring of edges on one mesh segment (a ring
// of one is a lamina edge, of two a manifold edge). Owners never delete their
// children: the B-rep's destructor and delete operations do.
//
// Vertices, edges and faces keep a caller's long value in the first mark word
// of their topology base, 32 bits wide as on file: marking overwrites it and
// setting it changes what IsMarked answers.

#include "GkAObject.h"
#include "GkDatabaseIO.h"
#include "GkExtent3d.h"
#include "GkMemBlockMgr.h"
#include "GkObject.h"
#include "GkOwningTopology.h"
#include "GkSAGObject.h"
#include "GkSArray.h"
#include "GkTArray.h"
#include "GkTopology.h"
#include "GkVector2d.h"
#include "GkVector3d.h"

#include <cstddef>
#include <cstdint>
#include <istream>
#include <typeinfo>

class GkAttribute;
class GkAxis2Placement;
class GkContext;
class GkCPolyFace;
class GkDatabaseIO;
class GkFace;
class GkGrid2D;
class GkLineSegClass;
class GkMapPtrToPtr;
class GkPolyBrep;
class GkPolyBrepData;
class GkPolyEdge;
class GkPolyFace;
class GkPolyLoop;
class GkPolyRegion;
class GkPolyShell;
class GkPolyVertAuxData;
class GkPolyVertex;
class GkTessCallback;
class GkTree;


// The kind of a polygon file read triangle by triangle.
enum GkPolygonFileType {
    GK_POLYGON_FILE_RAW = 0,        // raw triangle text, four lines a triangle
    GK_POLYGON_FILE_ASCII_STL = 1,  // one facet of seven lines, or the end marker
    GK_POLYGON_FILE_BINARY_STL = 2  // one 50-byte record
};

// ---- the polygon B-rep ----------------------------------------------------------

class GkPolyBrep : public GkSAGObject {
public:
    // The seven counts are the block sizes of the vertex, edge, loop,
    // composite face, face, shell and region pools.
    GkPolyBrep(double tolerance, unsigned long vertices, unsigned long edges, unsigned long loops,
               unsigned long compositeFaces, unsigned long faces, unsigned long shells, unsigned long regions);
    GkPolyBrep(const GkPolyBrep& source);
    virtual ~GkPolyBrep();

    static void* operator new(size_t size, const GkContext& context);
    // A polygon B-rep lives in a context: this form reports 1001 and gives null.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block, const GkContext& context);
    static void operator delete(void* block);

    // Slots 0 to 8: those of the topology base, four overridden.
    virtual void Notify(GkNotifyOperation operation, void* first, void* second); // 2
    virtual long GetType() const;                                                // 3
    virtual int IsKindOf(long id) const;                                         // 4
    virtual void Dump() const;                                                   // 5
    // 9: BuildGraphicsStructure, the stand-alone object's.
    virtual long OutputBrepMesh(GkTA<unsigned long>& faceSizes, GkTA<unsigned long>& vertexIndices,
                                GkTA<unsigned long>& normalIndices, GkTA<GkVector3d>& points,
                                GkTA<GkVector3d>& normals, GkTA<GkFace*>& sourceFaces);   // 10
    virtual long Transform(const GkAxis2Placement& placement, const GkVector3d* scale); // 11

    // Pooling and deferred deletion.
    void SetUseBlockManager();
    int GetUseBlockManager() const { return (int)m_bUseBlockManager; }
    void SetDeletedFaces(GkTA<GkPolyFace*>* faces) { m_pDeletedFaces = faces; }
    GkTA<GkPolyFace*>* GetDeletedFaces() const { return m_pDeletedFaces; }
    // The pools by class, for the elements' allocation forms.
    GkMemBlockMgr& GetVertexPool() { return m_sVertexPool; }
    GkMemBlockMgr& GetEdgePool() { return m_sEdgePool; }
    GkMemBlockMgr& GetLoopPool() { return m_sLoopPool; }
    GkMemBlockMgr& GetCPolyFacePool() { return m_sCPolyFacePool; }
    GkMemBlockMgr& GetFacePool() { return m_sFacePool; }
    GkMemBlockMgr& GetShellPool() { return m_sShellPool; }
    GkMemBlockMgr& GetRegionPool() { return m_sRegionPool; }

    // Lists and collectors (traversal order: regions, their shells, their
    // faces, the faces' edges loop by loop from the outer loop).
    long AddVertex(GkPolyVertex* vertex);
    GkOwningTopology* GetVertexList() const { return m_pVertexList; }
    GkOwningTopology* GetCPolyFaceList() const { return m_pCPolyFaceList; }
    double GetTolerance() const { return m_dTolerance; }
    void GetPolyRegions(GkTA<GkPolyRegion*>& regions) const;
    void GetPolyVertices(GkTA<GkPolyVertex*>& vertices) const;
    void GetCPolyFaces(GkTA<GkCPolyFace*>& faces) const;
    void GetPolyShells(GkTA<GkPolyShell*>& shells) const;
    void GetPolyFaces(GkTA<GkPolyFace*>& faces) const;
    void GetPolyEdges(GkTA<GkPolyEdge*>& edges) const;
    void GetAuxDataList(GkTA<GkPolyVertAuxData*>& records) const;
    long DeleteStandalonePolyVertex(GkPolyVertex* vertex);
    void Draw() const {}

    // Building faces and loops.
    long CreatePoly(GkPolyShell* shell, const GkTA<GkVector3d>& points, GkPolyFace*& face);
    long CreateNonPlanarPoly(GkPolyShell* shell, const GkTA<GkVector3d>& points, GkPolyFace*& face);
    long FillPlanarHole(GkPolyShell* shell, GkTA<GkPolyEdge*>& holeEdges, GkPolyFace*& face);
    long CreateRectangle(double tolerance, GkVector3d p0, GkVector3d p1, GkVector3d p2, GkVector3d p3,
                         GkPolyEdge* e0, GkPolyEdge* e1, GkPolyEdge* e2, GkPolyEdge* e3, GkVector3d normal,
                         GkGrid2D* grid, GkPolyShell* shell, GkPolyFace*& face);
    long CreateRectangle(double tolerance, double width, double height, const GkAxis2Placement& placement,
                         GkGrid2D* grid, GkPolyShell* shell, bool unused, GkPolyFace*& face);
    long CreateRectangle(double tolerance, double width, double height, const GkAxis2Placement& placement,
                         GkPolyFace*& face, GkTA<GkPolyEdge*>* edges, GkTree* tree);

    // Primitives: a glued triangle strip, a face swept into walls and cap,
    // a swept prism and a box with a corner at the placement's origin.
    long CreateTriStripFaces(const GkTA<GkVector3d>& points, GkPolyShell* shell, GkTA<GkPolyFace*>* faces);
    long LinearSweepFace(const GkPolyFace* face, const GkVector3d& sweep, int cap, GkTA<GkPolyFace*>* faces);
    static long CreateLinearSweeptSolid(const GkContext& context, double tolerance, const GkTA<GkVector3d>& points,
                                        const GkVector3d& sweep, GkPolyBrep*& brep);
    static long CreateBox(const GkContext& context, double tolerance, double sizeX, double sizeY, double sizeZ,
                          const GkAxis2Placement& placement, GkPolyBrep*& brep, GkTA<GkPolyFace*>* faces);
    // Cuts the model by a plane and closes it there: the part against the
    // normal stays, or with reverse the part on its side. Result is this
    // model, trimmed in place.
    long TrimWithPlane(const GkVector3d& point, const GkVector3d& normal, int reverse, GkPolyBrep*& result);

    // Cutting closed models against each other; every model handed in is
    // the operation's, the results are the caller's. The slicer splits each
    // piece by each tool it meets into its part outside the tool and its
    // part inside; the cutter gives each object less all tools, each tool
    // cell less all objects and each object's part in each cell, as asked.
    static long PolygonalSlicer(const GkContext& context, int outsideParts, int commonParts, int toolParts,
                                GkTA<GkPolyBrep*>& pieces, GkTA<GkPolyBrep*>& tools, int cleanupCoPlanarFaces,
                                int removeCoPlanarEdges, GkTA<GkPolyBrep*>& result);
    static long PolygonalCutter(const GkContext& context, int outsideParts, int commonParts, int toolParts,
                                GkTA<GkPolyBrep*>& objects, GkTA<GkPolyBrep*>& tools, int cleanupCoPlanarFaces,
                                int removeCoPlanarEdges, GkTA<GkPolyBrep*>& result);
    // Overlapping solids into disjoint cells, one for every region that a
    // different set of solids covers; appended to cells.
    static long VolumeDecompose(const GkContext& context, GkTA<GkPolyBrep*>& solids, int cleanupCoPlanarFaces,
                                int removeCoPlanarEdges, GkTA<GkPolyBrep*>& cells);
    // The model keeps its first shell; each further shell becomes a model.
    static void ExtractShellsFromBrep(GkPolyBrep* brep, GkTA<GkPolyBrep*>& breps);

    // Quad-dominant remeshing of every face after its long edges are cut
    // into equal pieces no longer than the length; optionally coplanar
    // neighbours are merged first and each face's interior faces smoothed.
    // In model space, and through the plain tessellation callback (which
    // reads no fixedDepth).
    long TessellatePolygonWithQuads(double edgeLength, int cleanupCoplanar, int removeOnlyInvisibleEdges, int smooth,
                                    int fixedDepth);
    long TessellateWithQuads(double edgeLength, int cleanupCoplanar, int removeOnlyInvisibleEdges, int smooth,
                             int fixedDepth);

    // Splits long edges at their midpoints until each face's edges are
    // shorter than ratio times its shortest; maxEdgeCount 0: every face.
    long MakeEdgesRatioCompliant(double ratio, unsigned long maxEdgeCount);
    // Triangulates every face (after splitting edges that pass within size
    // of another vertex of their face) and, when an edge is shorter than
    // size, decimates with size as the error limit.
    long RemoveSmallDetails(double size);

    // Splitting, joining and gluing.
    long MakeEdgeInFace(GkPolyFace* face, GkPolyVertex* V1, GkPolyVertex* V2, double tolerance,
                        GkPolyEdge*& newEdge, GkPolyLoop*& newLoop, GkPolyFace*& newFace);
    long GlueEdges(GkPolyEdge* e1, GkPolyEdge* e2, GkOrTy orientation, GkTA<GkPolyEdge*>& collapsed,
                   GkTA<GkPolyVertex*>* removed);
    GkPolyEdge* GlueSimple(GkPolyEdge* e1, GkPolyEdge* e2);
    long GlueVertices(GkPolyVertex* keep, GkPolyVertex* other, GkTA<GkPolyEdge*>& collapsed);
    long MergeShells(GkPolyShell* keep, GkPolyShell* other);
    long SplitEdgesNearVertices(GkPolyFace* face, double distance, GkTA<GkPolyVertex*>& newVertices);
    // In a parameter-plane model: merges coincident open vertices, inserts
    // vertices lying on open edges and glues the open edge pairs so made;
    // glued counts the pairs, second is always 0.
    long Sew2D(double tolerance, unsigned long& glued, unsigned long& second);
    // Removes a vertex at which at most two edges start, joining the edges on
    // either side into one; 1001 and nothing changed at three or more.
    long DeleteTopologicalVertex(GkPolyVertex* vertex, GkTA<GkPolyEdge*>& removed);
    // Glues coincident lamina edges into radial rings, collapses edges shorter
    // than the tolerance, optionally splits T-junctions, and merges the open
    // vertices closer than the tolerance.
    long Sew(double tolerance, int laminaOnly, int splitTJunctions, int closeVertexPairsFirst,
             unsigned long& gluedCount, unsigned long& openCount, int triangulateSplitFaces,
             int skipDegenerateFaces, double* minAngleDegrees);
    // Sews faces of no agreed orientation into consistently oriented shells
    // turned outward, then splits T-junctions and sews again.
    long OrientedSew(double tolerance, int splitTJunctions, unsigned long& gluedCount, unsigned long& openCount,
                     int triangulateSplitFaces, int skipDegenerateFaces, double* minAngleDegrees);
    long OrientedSewWithCleanup(int cleanOnlyWhenClosed, double* minAngleDegrees, int triangulateSplitFaces,
                                int unused);
    // Merges other into kept, collapsing (or first making) an edge between them.
    long CombineCoincidentVertices(GkPolyVertex* kept, GkPolyVertex* other, GkTA<GkPolyEdge*>& edges,
                                   GkTA<GkPolyFace*>& faces);
    // Folds away triangle pairs lying flat on each other across an edge; angle in radians.
    long RemoveCoincidentFaces(double angle, unsigned long& count);
    // 1 when every edge is manifold or carries the current mark 2, no segment
    // holds a second ring, and no face lies back to back with another (a
    // fin); else the offending faces.
    int IsManifoldSolid(GkTA<GkPolyFace*>& badFaces) const;
    // Lamina holes: chains of open edges, their repair and filling.
    static int FindLaminaLoop(GkTA<GkPolyEdge*>& pool, GkPolyEdge* start, GkTA<GkPolyEdge*>& chain);
    long FillLaminaHole(GkTA<GkPolyEdge*>& chain);
    long FillLaminaHoles();
    long FixLaminaHoleProblem(double tolerance, GkTA<GkPolyEdge*>& chain, GkTA<GkPolyEdge*>& removed);
    long RemoveLaminaVertices(double tolerance);
    long RemoveVerticesBetweenColinearEdges();
    // Mesh repairs.
    long CleanSolidMesh();
    long FixTriangulation(unsigned long& triangulatedCount);
    long RemoveFacesWithBadNormals(unsigned long& deletedCount);
    long RemoveDegenerateFaces();

    // Squeezing, collapsing and deleting.
    long DeletePolyLoop(GkPolyLoop* loop);
    long DeleteVertexLoop(GkPolyVertex* vertex);
    long DeletePolyFace(GkPolyFace* face);
    long SqueezeEdge(GkPolyEdge* edge, GkPolyVertex* keep, int reposition);
    int CanSqueezeEdge(GkPolyEdge* edge, GkVector3d point) const;
    long SqueezeFaceIfDegenerate(GkPolyFace* face, double tolerance, int& squeezed, GkPolyEdge*& edge1,
                                 GkPolyEdge*& edge2, GkPolyEdge*& radial1, GkPolyEdge*& radial2);
    long RemoveEdgeBetweenCoplanarFaces(GkPolyEdge* edge, GkTA<GkPolyEdge*>& removed);
    int ValidateFaces(int unused, GkTA<GkPolyFace*>* faces);
    long FixSelfIntersection();

    // Whole-model operations.
    void GetLaminaEdges(GkTA<GkPolyEdge*>& edges) const;
    void GetLaminaPolyEdges(GkTA<GkPolyEdge*>& edges) const;
    void GetUnMarked2LaminaEdges(GkTA<GkPolyEdge*>& edges) const;
    GkPolyFace* GetFirstPolyFace() const;
    long CalculateBoundingBox(GkExtent3d& box) const;
    long ComputeAreaCentroid(double& area, GkVector3d& centroid);
    // Area, volume, centroid and second moments (six vectors, the first two
    // summed) as a solid (thickness <= 0) or a sheet; non-triangles are
    // triangulated in place first.
    long ComputeProperties(const GkVector3d& reference, double& area, double& volume, GkVector3d& centroid,
                           GkVector3d* moments, double thickness) const;
    // The section by a plane as segment pairs; in-plane edges between faces
    // on one side go to planeEdges.
    long DoSectioning(const GkVector3d& point, const GkVector3d& normal, double tolerance,
                      GkTA<GkVector3d>* sections, GkTA<GkVector3d>* planeEdges) const;
    long MakeLoopsFromPoints(GkTA<GkVector3d>& segments, double tolerance, GkTA<GkPolyLoop*>& loops);
    void SetTolerance(double tolerance);
    long Mirror(const GkAxis2Placement& plane);
    long SmoothPolygons(GkTA<GkPolyFace*>& faces, unsigned long iterations, double factor);
    // CopyFaces and MoveFaces both take the faces out of this B-rep and join
    // them, glued, to the target; SimpleMerge is the one that duplicates.
    long CopyFaces(const GkTA<GkPolyFace*>& faces, GkPolyBrep* target);
    long MoveFaces(GkTA<GkPolyFace*>& faces, GkPolyBrep* target);
    long SimpleMerge(GkTA<GkPolyFace*>& faces, GkPolyBrep* target) const;
    long ValidatePointers() const;
    long ValidateCounts(unsigned long faces, unsigned long edges, unsigned long vertices, unsigned long laminaEdges,
                        unsigned long manifoldEdges, unsigned long nonManifoldEdges, unsigned long regions,
                        unsigned long shells) const;

    // Triangle files. Readers hand out a new B-rep only on success.
    static long ReadFromSTLFile(const GkContext& context, const char* name, GkPolyBrep*& brep, GkFileType type,
                                int reverse, unsigned long buildMode);
    static long ReadFromPolygonFile(const GkContext& context, const char* name, GkPolyBrep*& brep,
                                    GkPolygonFileType type, int reverse, unsigned long buildMode,
                                    double* minAngleDegrees, int cleanUp);
    static long ReadFromASCII(const GkContext& context, const char* name, GkPolyBrep*& brep, GkPolygonFileType type,
                              int reverse, double* minAngleDegrees, int cleanUp);
    // Both triangulate every face in place first.
    long WriteToSTLFile(const char* name, GkFileType type);
    long WriteToDXFFile(const char* name, GkFileType type, int quads);

    // The image and the file.
    long WriteToFile(const char* name, GkFileType type) const;
    long ReadFromFile(const GkContext& context, const char* name, GkFileType type);
    long MakeTopologyFromData(GkPolyBrepData* image, GkTA<GkAttribute*>& attributes);

protected:
    GkOwningTopology* m_pVertexList;    // all vertices
    GkOwningTopology* m_pCPolyFaceList; // all composite faces
    double m_dTolerance;
    GkMemBlockMgr m_sVertexPool;
    GkMemBlockMgr m_sEdgePool;
    GkMemBlockMgr m_sLoopPool;
    GkMemBlockMgr m_sCPolyFacePool;
    GkMemBlockMgr m_sFacePool;
    GkMemBlockMgr m_sShellPool;
    GkMemBlockMgr m_sRegionPool;
    int32_t m_bUseBlockManager;         // set once, never cleared
    GkTA<GkPolyFace*>* m_pDeletedFaces; // the caller's; not owned

private:
    GkPolyBrep& operator=(const GkPolyBrep&) = delete;
};

// ---- the elements -------------------------------------------------------------

// Every element is allocated through its B-rep: from the class's pool with
// pooling on, else zeroed from the B-rep's context. The B-rep-aware delete
// `T::operator delete(element, brep)` runs the element's destructor and then
// gives its memory back (the memory stays in the pool while pooling is on).
// Exhaustion throws std::bad_alloc as for every kernel object, so an
// operation unwinds to its entry instead of ending the process; without a
// B-rep there is no element: an assertion failure, which throws the same.
// The form without a B-rep reports 1001 and gives null.
//
// That delete is also the placement delete that a new-expression would call
// when a constructor throws, on an object whose destructor must not run. The
// element constructors are therefore noexcept: they report failures and
// leave a whole (perhaps unowned) element, so a new-expression never calls
// it and the destructor only ever runs on a constructed element.
#define GK_POLY_ELEMENT_ALLOCATION                                 \
    static void* operator new(size_t size, GkPolyBrep* brep);      \
    static void* operator new(size_t size) noexcept;               \
    static void operator delete(void* block, GkPolyBrep* brep);    \
    static void operator delete(void* block);

class GkPolyRegion : public GkOwningTopology {
public:
    explicit GkPolyRegion(GkPolyBrep* brep) noexcept;
    virtual ~GkPolyRegion();
    GK_POLY_ELEMENT_ALLOCATION

    virtual long GetType() const;        // 3
    virtual int IsKindOf(long id) const; // 4
    virtual void Dump() const;           // 5

    GkPolyBrep* GetPolyBrep() const;
    void GetPolyShells(GkTA<GkPolyShell*>& shells) const;
};

class GkPolyShell : public GkOwningTopology {
public:
    explicit GkPolyShell(GkPolyRegion* region) noexcept;
    virtual ~GkPolyShell();
    GK_POLY_ELEMENT_ALLOCATION

    virtual long GetType() const;        // 3
    virtual int IsKindOf(long id) const; // 4
    virtual void Dump() const;           // 5

    GkPolyRegion* GetPolyRegion() const;
    GkPolyBrep* GetPolyBrep() const;
    void GetPolyFaces(GkTA<GkPolyFace*>& faces) const;
};

class GkPolyFace : public GkOwningTopology {
public:
    GkPolyFace(double tolerance, GkPolyBrep* brep, GkPolyRegion* region, GkPolyShell* shell) noexcept;
    // Only under a composite face.
    GkPolyFace() noexcept;
    virtual ~GkPolyFace();
    GK_POLY_ELEMENT_ALLOCATION

    virtual long GetType() const;        // 3
    virtual int IsKindOf(long id) const; // 4
    virtual void Dump() const;           // 5
    // 6 AssertValid, 7 GetShell, 8 GetBrep: the base's.
    virtual long CalculateBoundingBox(GkExtent3d& box) const;                                           // 9
    virtual long CoincidenceCheck(const GkPolyFace& other, double tolerance, int& coincident,
                                  double& deviation) const;                                             // 10
    virtual GkCPolyFace* GetCPolyFace() const;                                                          // 11
    virtual void GetFacesOfComposite(GkTA<GkPolyFace*>& faces) const;                                   // 12
    virtual void GetPolyEdges(GkTA<GkPolyEdge*>& edges) const;                                          // 13
    virtual GkVector3d GetPoint(int recompute) const;                                                   // 14

    // Accessors.
    GkPolyShell* GetPolyShell() const { return static_cast<GkPolyShell*>(GetOwner()); }
    GkPolyBrep* GetPolyBrep() const;
    void GetPolyLoops(GkTA<GkPolyLoop*>& loops) const;
    inline GkPolyLoop* GetOuterLoop() const;
    double GetTolerance() const { return m_dTolerance; }
    double GetMaxDeviation() const { return m_dMaxDeviation; }
    // The cached normal and centre, null until they are computed: a hot caller
    // reads them in place and calls GetNormal(0, 0) or GetPoint(0) only to
    // fill them. The centre is this class's: GetPoint of a derived face may
    // answer another.
    const GkVector3d* GetCachedNormal() const { return m_dMaxDeviation > -1e20 ? &m_sNormal : nullptr; }
    const GkVector3d* GetCachedCentre() const { return m_sCentre.x < 1e20 ? &m_sCentre : nullptr; }
    GkFace* GetOriginalFace() const { return m_pOriginalFace; }
    void SetOriginalFace(GkFace* face) { m_pOriginalFace = face; }
    // The cached geometry, for builders that know it: a triangle read with
    // its normal is planar.
    void SetNormal(const GkVector3d& normal) const { m_sNormal = normal; }
    void SetMaxDeviation(double deviation) const { m_dMaxDeviation = deviation; }
    void SetLongValue(long value) { SetMarkWord((unsigned long)value); }
    void Draw(int) const;
    void DrawDebug(int) const {}

    // Face geometry.
    GkVector3d GetNormal(int recompute, int updateTolerances) const;
    int IsDegenerate(int recompute) const;
    long ComputeSphereBound(int recompute, GkVector3d& centre, double& radius);
    long ClosestVertex(const GkVector3d& point, double maxDistance, GkPolyEdge*& edge) const;
    void GetFaceDetail(unsigned long& lamina, unsigned long& nonManifold, unsigned long& manifold) const;
    unsigned long GetOuterLoopEdgesCount() const;
    int IsTriangle() const;
    void SetTolerance(double tolerance);
    long PointInLoopTest(GkPolyLoop* loop, const GkVector3d& point, int& inside, int useLoopPlane) const;
    long PointInPolygon(const GkVector3d& point, int& inside, int useLoopPlane) const;
    long ComputeProperties(const GkVector3d& reference, double& area, double& volume, GkVector3d& firstMoment,
                           GkVector3d* secondMoments, double thickness) const;
    static long ComputeTriProperties(GkVector3d& a, GkVector3d& b, GkVector3d& c, const GkVector3d& reference,
                                     double& area, double& volume, GkVector3d& firstMoment,
                                     GkVector3d* secondMoments, double thickness);
    long ReverseOrientation();

    // Building loops.
    long StartEdgeLoop(GkPolyLoop*& loop);
    long AddSingleVertexLoop(const GkVector3d& point, double tolerance, GkPolyVertex*& vertex, GkPolyEdge*& edge,
                             GkPolyLoop*& loop);

    // Splitting and joining.
    long MakeVertexSplitPolyEdge(GkPolyEdge* edge, const GkVector3d& point, int keepClosedEdge,
                                 GkPolyEdge*& newEdge, GkPolyVertex*& newVertex);
    long MakeVertexSplitPolyEdge(GkPolyEdge* edge, const GkVector3d& point, GkPolyEdge*& newEdge,
                                 GkPolyVertex*& newVertex);
    long MakeManifoldEdge(GkPolyEdge* fromCorner, GkPolyEdge* toCorner, int keepNormals, GkPolyEdge*& newEdge,
                          GkPolyLoop*& newLoop, GkPolyFace*& newFace);
    // A loop that passes a vertex twice (at the corners fromCorner and
    // toCorner) parts there into two: the run from fromCorner up to
    // toCorner goes to the loop of a new face, which shares the vertex.
    long SplitLoopAtPinch(GkPolyEdge* fromCorner, GkPolyEdge* toCorner, GkPolyFace*& newFace);
    long MakeEdgeToSingeVertexLoop(GkPolyVertex* vertex, GkPolyVertex* loopVertex, GkPolyEdge*& edge);
    long FindVertexSector(const GkPolyVertex* vertex, const GkVector3d& direction, int useDirection,
                          GkPolyEdge*& outgoing) const;
    int CanMakeEdgeBetweenVerts(const GkPolyVertex* V1, const GkPolyVertex* V2) const;

    // Triangulation and vertex search.
    long TriangulateSimple(GkTA<GkPolyFace*>& newFaces);
    // Cuts the planar face, holes included, into triangles by ears; the face
    // stays one of them, the others are listed in the order made.
    long TriangulatePlanar(GkTA<GkPolyFace*>& newFaces);
    long TriangulateNonPlanar(GkTA<GkPolyFace*>& newFaces);
    // Grows rows of quadrilaterals inward from the boundary until only
    // triangles and quadrilaterals remain. newFaces gets every face made,
    // interiorFaces those without an edge of the initial boundary; the face
    // itself stays as the last remainder. The callback form measures and
    // places every point through the callback.
    long TessellatePolygonWithQuads(double edgeLength, int fixedDepth, GkTA<GkPolyFace*>& newFaces,
                                    GkTA<GkPolyFace*>& interiorFaces);
    long TessellateWithQuads(double edgeLength, GkTessCallback& callback, GkTA<GkPolyFace*>& newFaces,
                             GkTA<GkPolyFace*>& interiorFaces);
    static long FindSplitLine(GkTA<GkPolyEdge*>& edges, GkVector3d& normal, double* minRatio, int* lenient,
                              int& found, unsigned long& first, unsigned long& second);
    long FindVerticesInTriangle(const GkVector3d& a, const GkVector3d& b, const GkVector3d& c, GkTree* tree,
                                GkTA<GkPolyEdge*>& inside, GkPolyEdge*& best) const;
    long FindInsideVertices(GkPolyEdge* e1, GkPolyEdge* e2, GkPolyEdge* e3, GkTree* tree,
                            GkTA<GkPolyEdge*>& inside, GkPolyEdge*& best) const;
    long FindVerticesInTriangle2D(GkPolyEdge* e1, GkPolyEdge* e2, GkPolyEdge* e3, GkGrid2D* grid,
                                  GkTA<GkPolyEdge*>& inside, GkPolyEdge*& best);
    long FindClosestPointToLoop(GkPolyLoop* loop, GkPolyEdge* onlyEdge, GkPolyEdge*& loopCorner,
                                GkPolyEdge*& otherCorner, GkTree*& vertexTree, GkTree*& edgeTree) const;

    // Intersection and classification.
    long IntersectSegment(const GkVector3d& a, const GkVector3d& b, double tolerance, GkTA<GkVector3d>& points,
                          GkTA<GkPolyEdge*>& edges, GkTree* tree) const;
    long IntersectWithPolyFace(const GkPolyFace& other, GkVector3d& point, GkVector3d& vector) const;
    long LineSegOnClassify(int classifyAll, GkLineSegClass& segment) const;
    long EdgeLineSegOnClassify(const GkPolyEdge* edge, const GkVector3d& direction, int& inside) const;

protected:
    friend class GkCPolyFace;

    GkCPolyFace* m_pCPolyFace; // the composite this face belongs to; itself for a composite
    GkFace* m_pOriginalFace;   // the face it was tessellated from; not owned
    double m_dTolerance;
    // The geometry caches: mutable, filled by the const queries.
    mutable GkVector3d m_sNormal;
    mutable double m_dMaxDeviation; // -1e20: never computed
    mutable GkVector3d m_sCentre;   // x of 1e20: never computed
    mutable double m_dSphereRadius; // 0: never computed
};

class GkCPolyFace : public GkPolyFace {
public:
    explicit GkCPolyFace(GkPolyFace* face) noexcept;
    virtual ~GkCPolyFace();
    GK_POLY_ELEMENT_ALLOCATION

    virtual long GetType() const;        // 3
    virtual int IsKindOf(long id) const; // 4
    virtual void Dump() const;           // 5
    virtual long CalculateBoundingBox(GkExtent3d& box) const;         // 9
    // 10 CoincidenceCheck: the face's.
    virtual GkCPolyFace* GetCPolyFace() const;                        // 11
    virtual void GetFacesOfComposite(GkTA<GkPolyFace*>& faces) const; // 12
    virtual void GetPolyEdges(GkTA<GkPolyEdge*>& edges) const;        // 13
    virtual GkVector3d GetPoint(int recompute) const;                 // 14

    long AddPolyFace(GkPolyFace* face);
    long RemovePolyFace(GkPolyFace* face);
    void Draw(int) const {}

protected:
    GkTA<GkPolyFace*>* m_pFaces; // the members, not owned
};

class GkPolyLoop : public GkOwningTopology {
public:
    explicit GkPolyLoop(GkPolyFace* face) noexcept;
    virtual ~GkPolyLoop();
    GK_POLY_ELEMENT_ALLOCATION

    virtual long GetType() const;        // 3
    virtual int IsKindOf(long id) const; // 4
    virtual void Dump() const;           // 5

    GkPolyFace* GetPolyFace() const;
    GkPolyBrep* GetPolyBrep() const;
    void GetPolyEdges(GkTA<GkPolyEdge*>& edges) const;
    GkPolyEdge* GetFirstPolyEdge() const;
    GkOrTy GetOrientation() const { return m_eOrientation; }
    void SetOrientation(GkOrTy orientation) { m_eOrientation = orientation; }
    int GetClosed() const { return (int)m_bClosed; }
    void SetClosed(int closed) { m_bClosed = closed; }
    int IsVertexLoop() const;
    void Draw() const;

    long ComputeLoopOrientation(const GkVector3d& normal, GkOrTy& orientation, double& area) const;
    static long ComputeLoopEdgesOrientation(GkTA<GkPolyEdge*>& edges, const GkVector3d& normal,
                                            GkOrTy& orientation, double& area);

    long AddEdge(double tolerance, const GkVector3d& start, const GkVector3d& end, GkPolyVertex* startVertex,
                 GkPolyVertex* endVertex, GkPolyBrep* brep, GkPolyEdge*& edge, GkVector3d& pendingEnd,
                 GkPolyVertex*& pendingVertex);
    long FinishEdgeLoop(GkPolyBrep* brep, GkVector3d& pendingEnd);
    static long MakeFromLineSegments(GkTA<GkVector3d>& points, double tolerance, GkPolyBrep* brep,
                                     GkPolyLoop*& loop);

protected:
    GkOrTy m_eOrientation; // 1 outer, 2 hole (32-bit)
    int32_t m_bClosed;     // set when the loop's builder closed it
};

class GkPolyEdge : public GkTopology {
public:
    explicit GkPolyEdge(double tolerance) noexcept;
    virtual ~GkPolyEdge();
    GK_POLY_ELEMENT_ALLOCATION

    virtual long GetType() const;        // 3
    virtual int IsKindOf(long id) const; // 4
    virtual void Dump() const;           // 5

    // Accessors.
    GkPolyVertex* GetStartVertex() const { return m_pStartVertex; }
    inline GkPolyVertex* GetEndVertex() const;
    inline GkVector3d GetStartPoint() const;
    inline GkVector3d GetEndPoint() const;
    long GetEnds(GkVector3d& start, GkVector3d& end) const;
    GkPolyVertex* GetOtherVertex(const GkPolyVertex* vertex) const;
    double GetTolerance() const { return m_dTolerance; }
    void SetTolerance(double tolerance);
    GkPolyEdge* GetRadial() const { return m_pRadialNext != this ? m_pRadialNext : nullptr; }
    int IsLamina() const { return m_pRadialNext == this; }
    int IsManifold() const;
    inline GkPolyLoop* GetPolyLoop() const;
    inline GkPolyFace* GetPolyFace() const;
    GkPolyBrep* GetPolyBrep() const;
    inline GkPolyEdge* GetCCWPolyEdge() const;
    inline GkPolyEdge* GetCWPolyEdge() const;
    GkPolyEdge* GetNextEdgeAtV() const { return m_pNextAtV; }
    long GetLongValue() const { return (long)(int32_t)GetMarkWord(); }
    void SetLongValue(long value) { SetMarkWord((unsigned long)value); }
    GkPolyVertAuxData* AddAuxData(GkPolyVertAuxData* data);
    void ResetAuxData() { m_pAuxData = nullptr; }
    GkPolyVertAuxData* GetAuxData() const { return m_pAuxData; }
    int GetVisible() const { return (int)m_bVisible; }
    void SetVisible(int visible) { m_bVisible = visible; }
    int GetScratch() const { return (int)m_lScratch; }
    void SetScratch(int value) { m_lScratch = value; }
    void Draw() const {}

    // Queries.
    double Length() const;
    long EvaluatePoint(double t, GkVector3d& point) const;
    long DropPoint(const GkVector3d& point, double& t, double& distance) const;
    long GetLine(GkVector3d& origin, GkVector3d& direction) const;
    long CalculateBoundingBox(GkExtent3d& box) const;
    int IsConvexCorner(const GkVector3d& normal, double& angle, double& span) const;
    int IsConcaveCorner(const GkVector3d& normal) const;
    int IsLocalMinimaOrMaxima() const;
    long IntersectSegment(const GkVector3d& a, const GkVector3d& b, double tolerance, unsigned long& count,
                          double* edgeParameters, double* segmentParameters, double* distances) const;
    long ComputeAspectRatio(double& ratio, double* height) const;
    GkVector3d ComputeBinormal() const;
    int IsCoincidentWith(double tolerance, GkPolyEdge* other, GkOrTy& orientation, double* distanceSquared) const;
    int IsStrut() const;
    void MakeLamina();
    void GetAllRadials(GkTA<GkPolyEdge*>& edges) const;

protected:
    friend class GkPolyVertex;
    friend class GkPolyBrep;

    // The end point of an edge whose successor in the loop has no start.
    GkVector3d GetEndPointOffLoop() const;
    // The end vertex of an edge outside a loop ring: none, reported.
    GkPolyVertex* GetEndVertexOffLoop() const;

    GkPolyEdge* m_pRadialNext;
    GkPolyEdge* m_pRadialPrev;
    double m_dTolerance;
    GkPolyEdge* m_pNextAtV;
    GkPolyEdge* m_pPrevAtV;
    GkPolyVertex* m_pStartVertex;
    GkPolyVertAuxData* m_pAuxData; // one user while set through AddAuxData
    int32_t m_bVisible;
    int32_t m_lScratch; // per-edge state word of algorithms
};

class GkPolyVertex : public GkTopology {
public:
    GkPolyVertex(const GkVector3d& point, double tolerance) noexcept;
    virtual ~GkPolyVertex();
    GK_POLY_ELEMENT_ALLOCATION

    virtual long GetType() const;        // 3
    virtual int IsKindOf(long id) const; // 4
    virtual void Dump() const;           // 5

    // Accessors.
    const GkVector3d& GetPoint() const { return m_sPoint; }
    void SetPoint(const GkVector3d& point) { m_sPoint = point; }
    double GetTolerance() const { return m_dTolerance; }
    void SetTolerance(double tolerance);
    GkPolyEdge* GetFirstPolyEdge() const { return m_pFirstEdge; }
    long GetLongValue() const { return (long)(int32_t)GetMarkWord(); }
    void SetLongValue(long value) { SetMarkWord((unsigned long)value); }

    // The ring of outgoing edges.
    inline GkPolyVertex* AddPolyEdge(GkPolyEdge* edge);
    inline long RemovePolyEdge(GkPolyEdge* edge);

    // Queries.
    int IsSingleVertexLoop() const;
    void GetStartingPolyEdges(GkTA<GkPolyEdge*>& edges) const;
    void GetPolyEdges(GkTA<GkPolyEdge*>& edges) const;
    void GetPolyEdgesOfFace(const GkPolyFace* face, GkTA<GkPolyEdge*>& edges) const;
    void GetPolyFaces(GkTA<GkPolyFace*>& faces) const;
    int IsLaminaVertex() const;
    int IsTopologicalVertex() const;
    long FindPolyEdgeBetween(GkPolyVertex* other, GkPolyEdge*& edge) const;
    long FindPolyEdgesBetween(GkPolyVertex* other, GkTA<GkPolyEdge*>& edges) const;
    long FindPolyEdgeOrFaceBetween(GkPolyVertex* other, GkPolyEdge*& edge, GkPolyFace*& face) const;
    double GetFaceDeviation(GkPolyFace* face);
    long UpdateMovedVertex(int refit, int triangulate);

protected:
    friend class GkPolyEdge;

    // AddPolyEdge without an edge: reported, nothing changed.
    GkPolyVertex* AddNoPolyEdge();
    // RemovePolyEdge of anything but an edge of a sound ring here (or the
    // lone edge of one): the checks and reports of the whole removal.
    long RemoveOddPolyEdge(GkPolyEdge* edge);

    double m_dTolerance;
    GkVector3d m_sPoint;
    GkPolyEdge* m_pFirstEdge; // head of the ring of outgoing edges
};

#undef GK_POLY_ELEMENT_ALLOCATION

// The surface values at a corner of the mesh, shared by the edges that start
// there and counted by them.
class GkPolyVertAuxData : public GkObject {
public:
    GkPolyVertAuxData();
    virtual ~GkPolyVertAuxData();

    GkPolyVertAuxData* AddUser();
    void RemoveUser();
    void DeleteIfNoUsers();
    unsigned long GetUserCount() const { return (unsigned long)m_lUsers; }
    unsigned long GetLongValue() const { return m_ulLongValue; }
    void SetLongValue(unsigned long value) { m_ulLongValue = (uint32_t)value; }
    const GkVector3d& GetNormal() const { return m_sNormal; }
    void SetNormal(const GkVector3d& normal) { m_sNormal = normal; }
    const GkVector2d& GetUV() const { return m_sUV; }
    void SetUV(const GkVector2d& uv) { m_sUV = uv; }

    int32_t m_lUsers;
    uint32_t m_ulLongValue;
    GkVector3d m_sNormal;
    GkVector2d m_sUV; // surface parameters
};

// ---- the triangle bag ------------------------------------------------------------

// A triangle of a bag: its three corners as given, nothing else.
struct GkTriangle {
    GkVector3d m_sPoints[3];
};

// A soup of triangles with the box of their corners, for models handled in
// parts; the bag owns its records.
class GkTriangleBag : public GkAObject {
public:
    // Records are allocated blockSize at a time.
    explicit GkTriangleBag(unsigned long blockSize);
    virtual ~GkTriangleBag();

    long AddTriangle(const GkVector3d& first, const GkVector3d& second, const GkVector3d& third,
                     GkTriangle*& triangle);
    unsigned long GetNumberTriangles() const { return m_sTriangles.GetSize(); }
    GkExtent3d GetBBox() const { return m_sBox; }
    // File type 0 text STL, anything else binary STL.
    static long ReadFromSTLFile(const GkContext& context, const char* name, GkTriangleBag*& bag, GkFileType type);
    // Triangles with a corner in the box go to inside, the others to outside.
    long SplitBag(const GkContext& context, const GkExtent3d& box, GkTriangleBag*& inside,
                  GkTriangleBag*& outside);
    long CreatePolyBrep(const GkContext& context, GkPolyBrep*& brep) const;

protected:
    GkTA<GkTriangle*> m_sTriangles;
    GkMemBlockMgr m_sPool;
    GkExtent3d m_sBox;

private:
    GkTriangleBag(const GkTriangleBag&) = delete;
    GkTriangleBag& operator=(const GkTriangleBag&) = delete;
};

// ---- the indexed image ----------------------------------------------------------

// Records: plain structures copied bytewise, an all-zero record reads as
// unset. Each begins with its element's attribute index list (owned by the
// image, null without attributes); links are indices into the record arrays.

#define GK_POLY_RECORD_IO                                                                      \
    long WriteToDB(unsigned long version, GkDatabaseIO& stream);                               \
    long ReadFromDB(const GkContext& context, unsigned long version, GkTA<GkAttribute*>& attributes, \
                    GkDatabaseIO& stream);

struct GkPolyRegionData {
    GkTA<unsigned long>* m_pAttributes;
    uint32_t m_ulFirstShell; // "First PolyShell"
    uint32_t m_ulNumShells;  // "# Of PolyShells"
    GK_POLY_RECORD_IO
};

struct GkPolyShellData {
    GkTA<unsigned long>* m_pAttributes;
    uint32_t m_ulFirstFace; // "First PolyFace"
    uint32_t m_ulNumFaces;  // "# Of PolyFaces"
    GK_POLY_RECORD_IO
};

struct GkPolyFaceData {
    GkTA<unsigned long>* m_pAttributes;
    double m_dTolerance;
    uint32_t m_ulFirstLoop; // "First PolyLoop"
    uint32_t m_ulNumLoops;  // "# Of PolyLoops"
    uint32_t m_ulFaceIndex; // "Face Index": always none
    double m_dMaxDeviation;
    double m_dNormal[3];
    double m_dSphereCentre[3]; // not on file
    GK_POLY_RECORD_IO
};

struct GkPolyLoopData {
    GkTA<unsigned long>* m_pAttributes;
    uint32_t m_ulStartEdge;  // "Start PolyEdge"
    uint32_t m_ulNumEdges;   // "# Of PolyEdges"
    int32_t m_lOrientation;  // 1 outer, 0 hole
    int32_t m_bClosed;       // "Is Closed Loop"
    GK_POLY_RECORD_IO
};

struct GkPolyEdgeData {
    GkTA<unsigned long>* m_pAttributes;
    double m_dTolerance;
    uint32_t m_ulStartVertex;  // "Start PolyVertex"
    uint32_t m_ulRadial;       // "Next Radial PolyEdge": itself when lamina
    uint32_t m_ulNextAtVertex; // "Next Edge Of Vertex": itself when alone
    uint32_t m_ulAux;          // "Aux Data": 0 for none
    GK_POLY_RECORD_IO
};

struct GkPolyVertexData {
    GkTA<unsigned long>* m_pAttributes;
    double m_dTolerance;
    double m_dPoint[3];
    uint32_t m_ulFirstEdge; // "Edge List": none is 99999999
    GK_POLY_RECORD_IO
};

#undef GK_POLY_RECORD_IO

class GkPolyBrepData : public GkObject {
public:
    GkPolyBrepData();
    virtual ~GkPolyBrepData();

    long FromPolyBrep(const GkPolyBrep& brep, GkTA<GkAttribute*>& attributes);
    long WriteToDB(const GkContext& context, unsigned long version, GkTA<GkAttribute*>& attributes,
                   GkDatabaseIO& stream) const;
    static long ReadFromDB(const GkContext& context, unsigned long version, GkTA<GkAttribute*>& attributes,
                           GkPolyBrepData*& image, GkDatabaseIO& stream);
    long WriteToFile(const char* name, GkFileType type) const;
    static long ReadFromFile(const GkContext& context, const char* name, GkPolyBrepData*& image, GkFileType type);

    double m_dTolerance;
    uint32_t m_ulStartRegion; // "Start PolyRegion"
    uint32_t m_ulNumRegions;  // "PolyRegions In PolyBrep"
    GkVector3d m_sColor;
    GkSArray<GkPolyRegionData>* m_pRegions;
    GkSArray<GkPolyShellData>* m_pShells;
    GkSArray<GkPolyFaceData>* m_pFaces;
    GkSArray<GkPolyLoopData>* m_pLoops;
    GkSArray<GkPolyEdgeData>* m_pEdges;
    GkSArray<GkPolyVertexData>* m_pVertices;
    GkTA<GkPolyVertAuxData*>* m_pAuxData; // entry 0 is null; the objects are not owned
    GkTA<unsigned long>* m_pAttributes;    // the B-rep's own
    uint32_t m_ulBrepIndex;                // "Brep Index"

private:
    GkPolyBrepData(const GkPolyBrepData&) = delete;
    GkPolyBrepData& operator=(const GkPolyBrepData&) = delete;
};

// ---- shared with the polygonal solid operations ------------------------------

// The edge and vertex constructors are inline: a mesh makes them by the
// hundred thousand, and the whole chain of bases then comes down to the
// stores of the fields.
inline GkPolyEdge::GkPolyEdge(double tolerance) noexcept
    : m_pRadialNext(this), m_pRadialPrev(this), m_dTolerance(tolerance), m_pNextAtV(nullptr), m_pPrevAtV(nullptr),
      m_pStartVertex(nullptr), m_pAuxData(nullptr), m_bVisible(1), m_lScratch(0)
{
    SetMarkWord(0);
}

inline GkPolyVertex::GkPolyVertex(const GkVector3d& point, double tolerance) noexcept
    : m_dTolerance(tolerance), m_sPoint(point), m_pFirstEdge(nullptr)
{
    SetMarkWord(0);
}

inline GkPolyVertex* GkPolyVertex::AddPolyEdge(GkPolyEdge* edge)
{
    if (!edge)
        return AddNoPolyEdge();
    edge->m_pStartVertex = this;
    if (m_pFirstEdge) {
        GkPolyEdge* first = m_pFirstEdge;
        edge->m_pNextAtV = first;
        edge->m_pPrevAtV = first->m_pPrevAtV;
        first->m_pPrevAtV->m_pNextAtV = edge;
        first->m_pPrevAtV = edge;
    } else {
        edge->m_pNextAtV = edge;
        edge->m_pPrevAtV = edge;
    }
    m_pFirstEdge = edge;
    return this;
}

// Inline for an edge of a sound ring at the vertex, or its lone edge: the
// meshes' edits take edges out of their rings by the hundred thousand.
inline long GkPolyVertex::RemovePolyEdge(GkPolyEdge* edge)
{
    if (edge && edge->m_pStartVertex == this) {
        GkPolyEdge* const prev = edge->m_pPrevAtV;
        GkPolyEdge* const next = edge->m_pNextAtV;
        bool const alone = prev == edge;
        if (alone ? next == edge : prev && next) {
            edge->m_pPrevAtV = nullptr;
            edge->m_pNextAtV = nullptr;
            if (alone)
                m_pFirstEdge = nullptr;
            else {
                if (m_pFirstEdge == edge)
                    m_pFirstEdge = next;
                next->m_pPrevAtV = prev;
                prev->m_pNextAtV = next;
            }
            edge->m_pStartVertex = nullptr;
            return 1000;
        }
    }
    return RemoveOddPolyEdge(edge);
}

// The loop walks of every mesh step, inline. The links of a plain polygon
// model hold elements of exactly these classes: their type is compared
// before the virtual test is asked.
template <class T> inline bool gkpoly_IsKind(const GkTopology* t, long type)
{
    return &typeid(*t) == &typeid(T) || t->IsKindOf(type);
}

inline GkPolyEdge* GkPolyEdge::GetCCWPolyEdge() const
{
    GkTopology* next = GetNext();
    return next && gkpoly_IsKind<GkPolyEdge>(next, GK_TYPE_POLY_EDGE) ? static_cast<GkPolyEdge*>(next) : nullptr;
}

inline GkPolyEdge* GkPolyEdge::GetCWPolyEdge() const
{
    GkTopology* last = GetLast();
    return last && gkpoly_IsKind<GkPolyEdge>(last, GK_TYPE_POLY_EDGE) ? static_cast<GkPolyEdge*>(last) : nullptr;
}

inline GkPolyFace* GkPolyLoop::GetPolyFace() const
{
    return static_cast<GkPolyFace*>(GetOwner());
}

inline GkPolyLoop* GkPolyEdge::GetPolyLoop() const
{
    GkOwningTopology* owner = GetOwner();
    return owner && gkpoly_IsKind<GkPolyLoop>(owner, GK_TYPE_POLY_LOOP) ? static_cast<GkPolyLoop*>(owner) : nullptr;
}

// The first loop of a face is its outer one.
inline GkPolyLoop* GkPolyFace::GetOuterLoop() const { return static_cast<GkPolyLoop*>(GetList()); }

inline GkPolyFace* GkPolyEdge::GetPolyFace() const
{
    GkPolyLoop* loop = GetPolyLoop();
    return loop ? loop->GetPolyFace() : nullptr;
}

inline GkPolyVertex* GkPolyEdge::GetEndVertex() const
{
    GkPolyEdge* next = GetCCWPolyEdge();
    return next ? next->GetStartVertex() : GetEndVertexOffLoop();
}

// The point is built from its coordinates, each read from the vertex: a copy
// of the whole point, chosen between two sources, went through a temporary
// on the stack whose halves were read back across the stores that had just
// written them, and each such read waited for the stores to drain.
inline GkVector3d GkPolyEdge::GetStartPoint() const
{
    const GkPolyVertex* start = m_pStartVertex;
    if (!start)
        return GkVector3d(0.0, 0.0, 0.0);
    const GkVector3d& p = start->GetPoint();
    return GkVector3d(p.x, p.y, p.z);
}

inline GkVector3d GkPolyEdge::GetEndPoint() const
{
    GkPolyEdge* next = GetCCWPolyEdge();
    if (next && next->GetStartVertex()) {
        const GkVector3d& p = next->GetStartVertex()->GetPoint();
        return GkVector3d(p.x, p.y, p.z);
    }
    return GetEndPointOffLoop();
}

// The largest distance of the vertex from the planes of the faces; 0 for none.
double my_get_max_distance_to_faces(GkPolyVertex* vertex, GkTA<GkPolyFace*> faces);
// The mean of the start points of every edge of every loop of the face.
long my_get_face_mean_point(GkPolyFace* face, GkVector3d& point);
// 1 when the corner normals at the start vertices of the edges are exactly opposite.
int my_test_opposite_normals(GkPolyEdge* e1, GkPolyEdge* e2);
// 1 when the triangle was collapsed or flattened, 0 when nothing was done, else a status.
long my_test_and_collapse_triangle(GkPolyBrep* brep, GkPolyFace* face, double tolerance);
// One triangle of a polygon file; end is 1 when the file delivered none.
void my_read_triangle(std::istream& stream, GkPolygonFileType type, GkVector3d& v1, GkVector3d& v2,
                      GkVector3d& v3, GkVector3d& normal, int& end);
long my_read_raw_triangle(std::istream& stream, GkVector3d& v1, GkVector3d& v2, GkVector3d& v3, int& end);

#endif
