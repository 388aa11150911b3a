#ifndef GKBREP_H
#define GKBREP_H

// The owner of one solid's radial-edge topology: regions, shells, faces,
// loops, edges, vertices and their uses, with the curves and surfaces its
// elements own. It offers the elementary make and delete operators, gluing,
// splitting, closure, validation, copying, ray queries and building from the
// indexed image.

#include "GkCurve.h"
#include "GkDatabaseIO.h"
#include "GkSAGObject.h"
#include "GkTopology.h"

#include <cstddef>
#include <cstdint>

class GkAttribute;
class GkAxis2Placement;
class GkBrepData;
struct GkEdgeEdgeBlend;
struct GkMassPropertyBehavior;
class GkBSplineCurve;
class GkBSplineSurface;
class GkPolyBrep;
class GkPolyFace;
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
class GkTimerCallback;
class GkVector3d;
class GkVertex;
class GkVertexuse;
template <class T> class GkTA;

#ifndef GK_SURF_PARAM_TYPE_DEFINED
#define GK_SURF_PARAM_TYPE_DEFINED
// A parameter direction of a surface: 0 u, 1 v. Operations treat any non-zero
// value as v.
typedef long GkSurfParamType;
enum { GK_SURF_PARAM_U = 0, GK_SURF_PARAM_V = 1 };
#endif

// 0 copies the whole other B-rep, 1 refuses when both have faces, others do nothing.
typedef long GkMergeOperationType;

// What survives a cut: 0 the selected piece, 1 everything else, 2 nothing is
// removed (imprint only); other values imprint and locate, removing nothing.
typedef long GkTrimType;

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
    void SetMakeComposites(int on) { m_bMakeComposites = on ? 1 : 0; }
    int GetMakeComposites() const { return m_bMakeComposites; }
    int GetEditInProgress() const { return m_bEditInProgress; }
    void SetEditInProgress(int on) { m_bEditInProgress = on; }
    // For holding the flag over a scope with GkTemporaryChangeValue<int>.
    int32_t& EditInProgressFlag() { return m_bEditInProgress; }
    void AddDeletedSurface(GkSurface* surface);
    // A face from a surface, its parameter box and loops of curves (model-space
    // and/or parameter-space, one orientation each); on success the curves and
    // the surface belong to the B-rep. Dropped and repeated 3-D curves are
    // deleted and nulled in the caller's array.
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

    // ---- faces from curves ------------------------------------------------------
    // MakeFaceWithCurves from parameter-space curves only: the edge curves are
    // exact curves on the surface, and no trim curves are made.
    long MakeFaceWithCurvesFast(GkRegion* region, GkTA<unsigned long> const& loopSizes,
                                GkTA<GkBSplineCurve*> const& uvCurves, GkTA<GkOrTy> const& orientations,
                                GkTA<GkVector3d> const& vertexPoints, GkSurface* surface, GkExtent2d const& uvDomain,
                                GkOrTy faceOrientation, GkRegion*& regionOut, GkShell*& shellOut, GkFace*& faceOut);

    // ---- intersection and imprinting --------------------------------------------
    // The intersection curves (and isolated points) of every pair of faces, one
    // piece per pair, made in the context and handed to the caller.
    long BrepIntersect(GkContext const& context, GkBrep const* other, double tolerance, double angleTolerance,
                       GkTA<GkCurve*>& curves, GkTA<GkVector3d>* points) const;
    // Imprints curves lying on the face's surface at both of their
    // parameter-space positions and glues the two edges of each piece into one.
    long MergeSelfIntersectionCurves(GkSurface const& surface, double tolerance, GkTA<GkCurve*> const& curves,
                                     GkTA<GkBSplineCurve*> const& uvCurves1, GkTA<GkBSplineCurve*> const& uvCurves2,
                                     GkTA<GkEdge*>& edges);

    // ---- faces from surfaces and discontinuity splitting ------------------------
    // One face over the parameter box's natural loop; the surface becomes the
    // face's surface.
    long CreateFaceInRegionFromSurface(GkRegion* region, GkSurface* surface, GkExtent2d const& uvDomain,
                                       GkShell*& shell, GkFace*& face);
    long CreateFaceFromSurface(GkSurface* surface, GkExtent2d const& uvDomain, GkFace*& face);
    // One face per piece between the surface's knots of the level or rougher,
    // each over its piece's own natural box; the surface is consumed.
    long CreateFacesFromSurface(GkSurface* surface, GkExtent2d const& uvDomain, GkContinuityType level,
                                GkTA<GkFace*>& faces);
    // Splits the face along iso curves of its surface's rough knots (in one
    // direction only, or at given knots of it); every result face gets a
    // surface piece of its own.
    long SubdivideFaceAtDiscontinuities(GkFace* face, GkTA<GkFace*>& faces, GkContinuityType level,
                                        GkSurfParamType* direction, GkTA<double>* knots);
    long FixAllFaceDiscontinuties();
    // For holding the make-composites switch over a scope with GkTemporaryChangeValue<int>.
    int32_t& MakeCompositesFlag() { return m_bMakeComposites; }

    // ---- element collectors and queries -----------------------------------------
    // The edges on the curve, through its owner (a composite edge's members).
    long GetEdgesOfCurve(GkCurve const* curve, GkTA<GkEdge*>& edges);
    // Curves owned by single edges in edge order, then the composite edges' curves.
    long GetCurves(GkTA<GkCurve*>& curves) const;
    int CheckDeletedCurve(GkCurve* curve) const;
    // 1 when the vertex points and control points agree one by one within a
    // hundredth of the tolerance: a copy built in the same order, not a
    // merely congruent B-rep.
    int IsEquivalent(GkBrep* other) const;

    // ---- mass properties ----------------------------------------------------------
    // Area, volume, mass and eight moment vectors about the origin (0-3 over
    // the area, 4-7 over the mass) from the exact geometry.
    long ComputePreciseProperties(double tolerance, GkVector3d const& origin, GkMassPropertyBehavior const& behavior,
                                  double& area, double& volume, double& mass, GkTA<GkVector3d>& moments) const;

    // ---- planar sections and curve projections ---------------------------------
    // Curves on the faces, each with its parameter-space twin and its face
    // (one entry per twin); null outputs are skipped. All outputs are emptied
    // first, and emptied again (curves deleted) on failure.
    long CreatePlanarSectionCurves(GkContext const& context, GkVector3d const& planePoint,
                                   GkVector3d const& planeNormal, double const* tolerance, double const* angle,
                                   GkTA<GkCurve*>* curves3d, GkTA<GkCurve*>* uvCurves, GkTA<GkFace*>* faces,
                                   int completeUV) const;
    long CreateNormalProjectionCurves(GkContext const& context, GkBSplineCurve const& curve, GkTA<GkFace*>& faces,
                                      double tolerance, GkTA<GkCurve*>* curves3d, GkTA<GkCurve*>* uvCurves,
                                      GkTA<GkFace*>* facesOut) const;
    long CreateParallelProjectionCurves(GkContext const& context, GkBSplineCurve const& curve,
                                        GkVector3d const& direction, GkTA<GkFace*> const& faces,
                                        double const* sweepLength, double const* tolerance, double const* angle,
                                        GkTA<GkCurve*>* curves3d, GkTA<GkCurve*>* uvCurves,
                                        GkTA<GkFace*>* facesOut) const;

    // ---- geometry conversion and transforms ---------------------------------
    long ConvertCurvesToAnalytics(unsigned long& edgeCurves, unsigned long& trimCurves);
    long TurnToNURBS();
    long TurnToNURBSAndSubdivide(unsigned long degree, double distance);
    long ShrinkGeometry();
    long Mirror(GkAxis2Placement const& placement);
    long GetDeformPoints(GkTA<GkVector3d>& points) const;
    long SetDeformPoints(GkTA<GkVector3d> const& points);

    // ---- trimming by curves and profiles ------------------------------------
    long TrimSurfaces(GkTA<GkCurve*> const& curves, GkTA<GkSurface*> const& surfaces, GkVector3d const& point,
                      GkTrimType trimType);
    long ProjectAndTrim(GkBSplineCurve const& curve, GkVector3d const& direction, GkVector3d const& point,
                        GkTrimType trimType, double const* tolerance, double const* projectionValue);
    long Process2DProfile(GkVector3d const& planePoint, GkVector3d const& planeNormal, int project, double distance,
                          unsigned long offsetOption, int invert, int offsetSide, double gapFactor,
                          GkTA<GkCurve*>& curves, GkExtent3d& box);

    // ---- face editing -------------------------------------------------------
    long MakeFaceFromLoopOnFace(GkFace* face, GkLoop* loop, GkFace*& newFace);
    long ReplaceSurface(GkFace* face, GkSurface* surface, int keepOld, GkTA<GkFace*>* changedFaces, int keepUVCurves,
                        int rebuildTrims, int skipOrientationCheck);
    long LocalOperation(GkTA<GkFace*>& faces, GkTA<GkSurface*>& surfaces);
    long RemoveFaces(GkTA<GkFace*> const& faces);
    long RemoveHoles(unsigned long mode);
    long FixNonManifoldEdges();

    // ---- lamina edge mating -------------------------------------------------
    long MateLaminaEdgeToSurface(GkEdge* edge, GkSurface const& target, double extensionFactor, double unused);

    // ---- trimmed-surface orientation ----------------------------------------
    long OrientTrimmedSurfaces(int outward, int& uncertain, int consistencyOnly, GkTimerCallback& timer);

    // ---- face and B-rep builders from curves --------------------------------
    long MakeFacesWithCurves(GkRegion* region, GkTA<unsigned long> const& loopSizes, GkTA<GkCurve*> const* curves,
                             GkTA<GkBSplineCurve*> const* uvCurves, GkTA<GkOrTy> const& orientations,
                             GkTA<GkVector3d> const& points, GkSurface* surface, GkExtent2d const& uvDomain,
                             GkOrTy faceOrientation, GkRegion*& newRegion, GkShell*& shell, GkTA<GkFace*>& faces);
    long CreatePlanarFacesWith3DCurves(GkRegion* region, GkTA<GkCurve*> const& curves, double tolerance,
                                       GkTA<GkFace*>& faces);
    long CreatePlanarFaceWith3DCurves(GkRegion* region, GkTA<GkCurve*> const& curves, double tolerance,
                                      GkFace*& face);
    long CreateFacesFromTrimBag(GkRegion* region, GkSurface* surface, GkTA<GkBSplineCurve*> const& trimCurves,
                                GkTA<GkFace*>& faces);
    long FillPlanarHoles(int sew);
    static long BuildBrepFromCurves(GkContext const& context, GkTA<GkCurve*> const& curves, unsigned long mode,
                                    GkBrep*& brep, GkVector3d* point, GkVector3d* normal);

    // ---- drape curves and surfaces ----------------------------------------------
    // The curve's samples moved to the nearest faces (and sideways by the
    // offset), refitted as a cubic; ends off the faces may be extended.
    static long CreateDrapeCurve(GkContext const& context, GkCurve& curve, double offset, unsigned long samples,
                                 unsigned long unused, double chordHeight, double angle, GkBrep* brep,
                                 int extendStart, int extendEnd, GkTA<GkBSplineCurve*>& result);
    // A grid of (nu + 1) x (nv + 1) samples fired along the direction (or the
    // normals) at the targets and refitted as a bicubic; misses keep their place.
    static long CreateDrapeSurface(GkContext const& context, GkSurface& surface, int unused1, int unused2,
                                   unsigned long nu, unsigned long unusedU, unsigned long nv, unsigned long unusedV,
                                   GkVector3d const& direction, int useNormals, int flipNormals, double offset,
                                   GkTA<GkBrep*> const& breps, GkTA<GkPolyBrep*> const& polyBreps,
                                   GkBSplineSurface*& result);

    // ---- blends on B-reps ---------------------------------------------------------
    // Kind 1: the ruled surface from the edgeuse's edge to the apex.
    long CreateEdgePointBlend(GkContext const& context, unsigned long kind, double unused, GkEdgeuse const* edgeuse,
                              GkVector3d const& apex, GkSurface*& surface) const;
    // The patches closing the corner bounded by the edgeuses, given in any
    // order and chained end to end within the gap tolerance.
    long CreateCornerBlend(GkContext const& context, GkTA<GkEdgeuse*> const& edgeuses, GkTA<int> const* flags,
                           double tolerance, double secondTolerance, GkTA<GkSurface*>& surfaces) const;
    long CreateEdgeEdgeBlend(GkContext const& context, GkEdgeEdgeBlend const& options, GkEdgeuse const* first,
                             GkEdgeuse const* second, GkSurface*& surface) const;
    // Blends every given edge with the closest other edge, adds the blends as
    // faces and sews the B-rep.
    long BlendClosestEdges(GkTA<GkEdge*>& edges, GkEdgeEdgeBlend const& options);

    // ---- polygon conversions --------------------------------------------------------
    // A B-rep of planar faces, one per polygon face, sewn (its editing switch left at 1).
    static long CreateFromPolyBrep(GkContext const& context, GkPolyBrep const& polyBrep, GkBrep*& brep);
    // One planar face of straight edges in the infinite region; slits are left out.
    long MakeFaceFromPolyFace(GkPolyFace const* polyFace, GkFace*& face);
    // The same on a plane fitted to the corners, with the tolerance set to
    // 1e-5; the face is not handed back.
    long MakeFaceFromPolyFaceFast(GkPolyFace const* polyFace, GkFace* unused);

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

private:
    // The closure test looking for open edges first near entry, an edgeuse of
    // the faceuse (the edge just glued); the answer does not depend on it.
    long TestClosureSplitRegionFrom(int findInfinite, GkFaceuse* faceuse, GkEdgeuse* entry, GkShell*& newShell,
                                    GkRegion*& newRegion);
};

// What the precise mass properties count, and with which default density,
// sheet thickness, wire radius and point radius. Faceuse selection: 0 the
// sides of solids against void, 1 every face once (its upward side), 2 both
// sides of every face. Region rule: 0 also every side whose region is not
// void, 1 every face as a sheet.
struct GkMassPropertyBehavior {
    double m_dDensity = 1.0;
    double m_dSheetThickness = 0.0;
    double m_dWireRadius = 0.0;
    double m_dPointRadius = 0.0;
    int m_nFaceuseSelection = 0;
    int m_nRegionRule = 0;
};

// Meshes the B-rep into a sewn polygon B-rep whose faces refer to the faces
// they came from (chord height, angle in degrees, maximum edge length and
// aspect ratio); failed faces are flagged. Waits for the tessellator: 1001.
long Brep_to_PolyBrep_Conversion(GkContext const& context, GkBrep const* brep, double chordHeight, double angle,
                                 double maxEdgeLength, double maxAspectRatio, int advancingFront, int smoothing,
                                 int& failedFaces, GkPolyBrep*& polyBrep, unsigned long& sewCount);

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
