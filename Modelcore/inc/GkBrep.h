#ifndef GKBREP_H
#define GKBREP_H

// The owner of one solid's radial-edge topology: regions, shells, faces,
// loops, edges, vertices and their uses, with the curves and surfaces its
// elements own. It offers the elementary make and delete operators, gluing,
// splitting, closure, validation, copying, ray queries and building from the
// indexed image.

#include "GkDatabaseIO.h"
#include "GkSAGObject.h"
#include "GkTopology.h"

#include <cstddef>
#include <cstdint>

class GkAttribute;
class GkAxis2Placement;
class GkBrepData;
class GkBSplineCurve;
class GkCEdge;
class GkCFace;
class GkContext;
class GkCurve;
class GkEdge;
class GkEdgeuse;
class GkExtent1d;
class GkExtent2d;
class GkExtent3d;
class GkFace;
class GkFaceuse;
class GkLoop;
class GkPointClass;
class GkRegion;
class GkShell;
class GkSolutionArray;
class GkSurface;
class GkVector3d;
class GkVertex;
class GkVertexuse;
template <class T> class GkTA;

// 0 copies the whole other B-rep, 1 refuses when both have faces, others do nothing.
typedef long GkMergeOperationType;

class GkBrep : public GkSAGObject {
public:
    GkBrep();
    GkBrep(GkBrep const& other);
    GkBrep(GkBrep const& other, unsigned long count, int quiet);
    virtual ~GkBrep();

    // A B-rep is always made in a context: the plain form reports 1001 and gives null.
    static void* operator new(size_t size) noexcept;
    static void* operator new(size_t size, GkContext const& context);
    static void operator delete(void* block);
    static void operator delete(void* block, GkContext const& context);

    // ---- virtual operations, in their fixed order --------------------------
    virtual void Notify(GkNotifyOperation operation, void* first, void* second); // 2
    virtual long GetType() const;                                                // 3
    virtual int IsKindOf(long id) const;                                         // 4
    virtual void Dump() const;                                                   // 5
    // 6 AssertValid, 7 GetShell, 8 GetBrep: inherited.
    virtual long BuildGraphicsStructure(GkDisplayParameters const& parameters, unsigned long& id); // 9
    virtual long MakeEdgeInFace(GkFace* face, GkVertex* first, GkVertex* second, GkCurve* curve,
                                GkBSplineCurve* uvCurve, GkExtent1d const& interval, GkOrTy orientation,
                                double tolerance, GkEdge*& edge, GkLoop*& loop, GkFace*& newFace); // 10
    virtual long MakeEdgeInFaceWithVU(GkFace* face, GkVertexuse* first, GkVertexuse* second, GkCurve* curve,
                                      GkBSplineCurve* uvCurve, GkExtent1d const& interval, GkOrTy orientation,
                                      double tolerance, GkEdge*& edge, GkLoop*& loop, GkFace*& newFace); // 11
    virtual long MakeShellVertex(GkRegion* region, GkVector3d const& point, GkShell*& shell,
                                 GkVertex*& vertex); // 12
    virtual long MakeVertexSplitEdge(GkEdge* edge, double t, GkEdge*& first, GkEdge*& second,
                                     GkVertex*& vertex); // 13
    virtual long MakeVertexLoop(GkFace* face, GkVector3d const& point, GkLoop*& loop, GkVertex*& vertex); // 14
    virtual long MakeWireEdge(GkRegion* region, GkVertex* first, GkVertex* second, GkCurve* curve,
                              GkExtent1d const& interval, GkOrTy orientation, GkEdge*& edge); // 15
    virtual long MakeWireEdgeVertex(GkRegion* region, GkVertex* vertex, GkCurve* curve,
                                    GkExtent1d const& interval, GkOrTy orientation, GkVector3d const& point,
                                    GkEdge*& edge, GkVertex*& newVertex); // 16
    virtual long MergeCurvesOnSurface(GkSurface const& surface, double tolerance, GkTA<GkCurve*> const& curves,
                                      GkTA<GkBSplineCurve*> const* uvCurves, GkTA<GkFace*>& faces,
                                      GkTA<GkEdge*>& edges, int classifyOption); // 17
    virtual long Transform(GkAxis2Placement const& placement, GkVector3d const* scale); // 18
    virtual long OutputGraphics(unsigned long mode, int option, double chordHeightTolerance,
                                double angleTolerance, unsigned long uHatchCount, unsigned long vHatchCount,
                                double further1, double further2, unsigned long& id) const; // 19
    virtual void Draw() const;                                                                // 20

    // ---- the object: fields, collectors, box, tolerance ---------------------
    GkRegion* GetInfiniteRegion() const { return m_pInfiniteRegion; }
    void SetInfiniteRegion(GkRegion* region) { m_pInfiniteRegion = region; }
    double GetTolerance() const { return m_dTolerance; }
    void SetTolerance(double tolerance);
    // 1e-5 x the diagonal of the box with faces (1 when <= 0 or >= 1e15).
    void SetTolerance();
    long CalculateBoundingBox(GkExtent3d& box, int vertexAndEdgeOnly) const;
    // Cuts every face with the plane through point with the normal; fills the
    // 3D curves, their UV curves and the faces they lie on.
    long CreatePlanarSectionCurves(GkContext const& context, GkVector3d const& point, GkVector3d const& normal,
                                   double const* tolerance, double const* angleTolerance, GkTA<GkCurve*>* curves3D,
                                   GkTA<GkCurve*>* curvesUV, GkTA<GkFace*>* faces, int completeUV) const;
    void SetMakeComposites(int on) { m_bMakeComposites = on ? 1 : 0; }
    int GetMakeComposites() const { return m_bMakeComposites; }
    int GetEditInProgress() const { return m_bEditInProgress; }
    void SetEditInProgress(int on) { m_bEditInProgress = on; }
    // For holding the flag over a scope with GkTemporaryChangeValue<int>.
    int32_t& EditInProgressFlag() { return m_bEditInProgress; }
    void AddDeletedSurface(GkSurface* surface);
    // A face from a surface, its parameter box and loops of curves (model-space
    // and/or parameter-space, one orientation each); on success the curves and
    // the surface belong to the B-rep. Not built yet: answers 1001.
    long MakeFaceWithCurves(GkRegion* region, GkTA<unsigned long> const& loopSizes,
                            GkTA<GkCurve*> const* curves, GkTA<GkBSplineCurve*> const* uvCurves,
                            GkTA<GkOrTy> const& orientations, GkTA<GkVector3d> const& points, GkSurface* surface,
                            GkExtent2d const& uvDomain, GkOrTy faceOrientation, GkRegion*& newRegion,
                            GkShell*& shell, GkFace*& face);
    void SetDeletedCurvesArray(GkTA<GkCurve*>* curves) { m_pDeletedCurves = curves; }
    GkTA<GkCurve*>* GetDeletedCurvesArray() const { return m_pDeletedCurves; }

    long GetRegions(GkTA<GkRegion*>& regions) const;
    long GetFaces(GkTA<GkFace*>& faces) const;
    long GetEdges(GkTA<GkEdge*>& edges) const;
    long GetVertices(GkTA<GkVertex*>& vertices) const;
    long GetCFaces(GkTA<GkCFace*>& faces) const;
    long GetCEdges(GkTA<GkCEdge*>& edges) const;
    void GetShells(GkTA<GkShell*>& shells) const;
    void GetSurfaces(GkTA<GkSurface*>& surfaces) const;

    // The five element lists (plain owning lists whose owner is this B-rep).
    GkOwningTopology* GetFaceList() const { return m_pFaces; }
    GkOwningTopology* GetEdgeList() const { return m_pEdges; }
    GkOwningTopology* GetCFaceList() const { return m_pCFaces; }
    GkOwningTopology* GetCEdgeList() const { return m_pCEdges; }
    GkOwningTopology* GetVertexList() const { return m_pVertices; }

    void SetIndexedArray(GkTopology* element, GkTopology* value, GkTA<GkTopology*>& table);
    GkTopology* GetFromIndexedArray(GkTopology* element, GkTA<GkTopology*>& table);

    // ---- counts, dumps, tags and display hooks ------------------------------
    long NumberBrep(int clear, unsigned long& count);
    void DumpTags(unsigned long withGeometry) const;
    long TagBrepOrdinally(long tagId);
    long ValidateCounts(unsigned long faces, unsigned long edges, unsigned long vertices, unsigned long wireEdges,
                        unsigned long laminaEdges, unsigned long manifoldEdges, unsigned long regions,
                        unsigned long shells) const;
    int HasEmptyShells() const;
    int IsManifoldSolid() const;
    void DrawDebug() const;

    // ---- the indexed image and the native B-rep file ------------------------
    long MakeTopologyFromData(GkBrepData* image, GkTA<GkAttribute*>& attributes, int createTrimCurves,
                              int makeAnalytic);
    long WriteToFile(char const* fileName, GkFileType type, int overwrite) const;
    long ReadFromFile(GkContext const& context, char const* fileName, GkFileType type, int makeAnalytic);

    // ---- wire, shell and vertex make operators ------------------------------
    long MakeShellVertexTopology(GkRegion* region, GkShell*& shell, GkVertex*& vertex);
    long MakeEdgeTopology(GkRegion* region, GkVertex* first, GkVertex* second, GkEdge*& edge);
    long MakeEdgeVertexTopology(GkRegion* region, GkVertex* vertex, GkEdge*& edge, GkVertex*& newVertex);
    long CreateWireEdgeFromCurve(GkCurve* curve, GkExtent1d const& interval, GkEdge*& edge);
    long MakeRegionAndFaceuseShell(GkRegion*& region, GkShell*& shell);

    // ---- splitting, squeezing, combining ------------------------------------
    long SqueezeEdge(GkEdge* edge, GkVertex* keep);
    long CombineCoincidentVertices(GkVertex* keep, GkVertex* gone, GkEdge*& joining);
    long UpdateVertexEdgeIntervals(GkVertex* vertex);

    // ---- deleting -----------------------------------------------------------
    long DeleteEdge(GkEdge* edge);
    long DeleteWireEdgeSimple(GkEdge* edge);
    long DeleteFaceAdvanced(GkFace* face, int leaveShells);
    long DeleteFace(GkFace* face);
    long DeleteVertex(GkVertex* vertex);
    long DeleteCEdge(GkCEdge* composite);
    long DeleteCFace(GkCFace* composite);

    // ---- redundant vertices and edges ---------------------------------------
    long DeleteTopologicalVertex(GkVertex* vertex, GkEdge* edge);
    long DeleteVertexIfTopological(GkVertex* vertex, int& removed);
    long DeleteEdgeIfTopological(GkEdge* edge, int& removed, GkTA<GkVertex*>& vertices);
    long RemoveTopologicalEdgesAndVertices();

    // ---- region and shell closure -------------------------------------------
    long FindAndSetInfiniteRegion(GkShell* shell);
    long TestClosureSplitRegion(int findInfinite, GkFaceuse* faceuse, GkShell*& newShell, GkRegion*& newRegion);
    long MakeManifold(GkTA<GkRegion*>* keep, int keepSeparating);

    // ---- gluing, sewing, gap shrinking --------------------------------------
    long GlueVertices(GkVertex* keep, GkVertex* gone, GkTA<GkEdge*>* wireEdges);
    long GlueEdges(GkEdge* edge, GkOrTy orientation, double distance, GkEdge* other);
    long GlueEdgesGeneral(GkEdge* edge, GkOrTy orientation, double distance, int sortRadially, GkEdge* other);
    long SewFaces(double tolerance, unsigned long& gluedEdges, unsigned long& laminaEdges, double& vertexGap,
                  double& edgeGap);
    long ShrinkEdgeGaps(double tolerance);

    // ---- copying and merging ------------------------------------------------
    long MergeBrep(GkBrep const& other, GkMergeOperationType operation, unsigned long count, int quiet);
    long CopyEdges(GkTA<GkEdge*> const& edges, GkBrep* target);
    // Copies (the faces stay here); the polygon B-rep's CopyFaces moves them.
    long CopyFaces(GkTA<GkFace*> const& faces, GkBrep* target);

    // ---- tolerance update and validation ------------------------------------
    long ValidateAndUpdateTolerances(int checkOnly, int keepTrims, int& exceeded, double& edgeDeviation,
                                     double& vertexDeviation);
    long ValidatePointers() const;

    // ---- ray queries --------------------------------------------------------
    long RayHitTest(GkVector3d const& point, GkVector3d const& direction, int& hit);
    long RayIntersection(GkVector3d const& point, GkVector3d const* direction, double tolerance, double offset,
                         GkSolutionArray& hits) const;

    // ---- faces from edgeuse loops -------------------------------------------
    long MakeFaceTopology(GkRegion* region, GkSurface* surface, GkOrTy orientation,
                          GkTA<unsigned long> const& loopSizes, GkTA<GkEdgeuse*> const& edgeuses,
                          GkTA<GkVertex*> const& vertices, GkRegion*& newRegion, GkShell*& newShell,
                          GkFace*& face);
    long MakeFace(GkRegion* region, GkTA<unsigned long> const& loopSizes, GkTA<GkEdgeuse*> const& edgeuses,
                  GkTA<GkVertex*> const& vertices, GkSurface* surface, GkExtent2d const& uvDomain,
                  GkOrTy orientation, GkRegion*& newRegion, GkShell*& newShell, GkFace*& face);

    // ---- queries the modelling operations provide ---------------------------
    long RayFire(GkVector3d const& point, GkVector3d const& direction, GkRegion*& region,
                 GkPointClass& pointClass) const;
    long Point3DClassify(GkVector3d const& point, double tolerance, int boundary, GkPointClass& result) const;
    long LocalCurveSector(GkCurve const& curve, GkExtent1d const& interval, GkOrTy side, GkPointClass const& where,
                          GkRegion*& region) const;
    long GetShellVertices(GkTA<GkVertex*>& vertices) const;
    // The lamina (respectively wire) edges, in edge-list order.
    long GetLaminaEdges(GkTA<GkEdge*>& edges) const;
    long GetWireEdges(GkTA<GkEdge*>& edges) const;
    long GetFacesOfSurface(GkSurface const* surface, GkTA<GkFace*>& faces);
    long ComputeProperties(GkVector3d const& point, double& area, double& volume, GkVector3d& centroid,
                           GkVector3d* moments, double thickness, double maxEdgeLength, double chordHeight,
                           double angle, double aspectRatio) const;

    // The editing switch: non-zero while low-level topological edits are
    // allowed; the evaluation caches read it directly.
    int32_t m_bEditInProgress;

protected:
    int32_t m_bMakeComposites;
    GkRegion* m_pInfiniteRegion;
    GkOwningTopology* m_pFaces;
    GkOwningTopology* m_pEdges;
    GkOwningTopology* m_pCFaces;
    GkOwningTopology* m_pCEdges;
    GkOwningTopology* m_pVertices;
    double m_dTolerance;
    GkTA<GkSurface*>* m_pDeletedSurfaces;
    GkTA<GkCurve*>* m_pDeletedCurves;
};

// ---- display settings of the topology layer ---------------------------------
void gktopo_SetHiddenCurve(int hiddenCurve, unsigned long mode, GkAxis2Placement const& view, int perspective);
void gktopo_GetHiddenCurve(int& hiddenCurve, unsigned long& mode, GkAxis2Placement& view, int& perspective);
void gktopo_SetTessTolerances(double angleDegrees, double chordHeight, double max3DEdge, double maxAspectRatio);
void gktopo_SetShadedMode(int shadedDisplay, int flatShading, int hiddenPolygon);
void gktopo_GetShadedMode(int& shadedDisplay, int& flatShading, int& hiddenPolygon);
void gktopo_SetKnotBasedXHatch(int on);
void my_count_polygon();

// --- BREPED ---
// The geometry checks of the structural validation, for one edge (curve ends
// on its vertices, interval inside the curve) and one edgeuse (trim curve
// gaps and accuracy, reported as warnings).
long my_check_edge_geometry(GkEdge* edge);
long my_check_edgeuse_geometry(GkEdgeuse* edgeuse);
// --- end BREPED ---

// One vote for a region in the parallel tables of the vertex sector test:
// counted when present, else appended with a count of 1.
void my_vote_for_region(GkTA<GkRegion*>& regions, GkTA<unsigned long>& counts, GkRegion* region);

// --- BREPED2 ---
// Lookups for builders that reuse existing elements: the first vertex within
// its tolerance plus the given one of the point (else the nearest distance),
// and the first edge between two vertices lying on the curve within the
// tolerances, with whether it runs along the curve.
long my_search_vertex_list(GkTA<GkVertex*> const& vertices, GkVector3d point, double tolerance, int& found,
                           unsigned long& index, double& distance);
long my_find_coin_edge(GkVertex* a, GkVertex* b, GkCurve const* curve, double tolerance,
                       GkTA<GkEdge*> const& edges, int& found, int& sameDirection, unsigned long& index,
                       double& distance);
// --- end BREPED2 ---

#endif
