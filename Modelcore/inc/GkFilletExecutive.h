#ifndef GKFILLETEXECUTIVE_H
#define GKFILLETEXECUTIVE_H

// One edge-rounding run on one model B-rep: it owns the fillet solvers (one
// per filleted edge), the corners (one per vertex where filleted edges end),
// the pseudo B-rep in which solvers and corners build their fillet vertices
// and edges, and the fillet-face B-rep that receives the finished faces.
//
// The run's stages themselves (corner creation, the fillet B-rep creation and
// the merge into the model) are not here yet: they answer 1001. What solvers
// and corners read of the executive is real: the model, both B-reps, the
// fillet-edge marker, the corner and solver registries, the self-intersection
// handler and the break parameters that registering a solver finds.
//
// Virtual slots: those of GkObject, only the destructor overridden.

#include "GkFilletGeom.h"
#include "GkMerge.h"
#include "GkTArray.h"

#include <cstdint>

class GkAttribute;
class GkBSplineSurface;
class GkBrep;
class GkContext;
class GkCurve;
class GkEdge;
class GkEdgeuse;
class GkFace;
class GkFilletBrep;
class GkFilletCorner;
class GkFilletEdge;
class GkFilletLaw;
class GkFilletSolver;
class GkSelfIntersectionHandler;
class GkSurface;
class GkVertex;

// Attribute id of the marker the executive puts on every fillet-face B-rep edge.
constexpr unsigned long GK_FILLET_EDGE_MARKER_ID = 111;

// How far a run got and what failed; built by the caller, filled by the executive.
class GkFilletErrorInfo {
public:
    GkFilletErrorInfo();
    ~GkFilletErrorInfo();
    GkFilletErrorInfo(const GkFilletErrorInfo&) = delete;
    // Copies stage, last error and the four lists; keeps the two slots.
    GkFilletErrorInfo& operator=(const GkFilletErrorInfo& other);

    int m_lStage;
    int m_lLastError;
    GkObject* m_pSlots[2]; // owned
    GkTA<unsigned long> m_aFailedEdges;
    GkTA<unsigned long> m_aEdgeErrors;
    GkTA<unsigned long> m_aFailedVertices;
    GkTA<unsigned long> m_aVertexErrors;
};

class GkFilletExecutive : public GkMerge {
public:
    // model may be null (face-to-face filleting).
    GkFilletExecutive(const GkContext& context, GkBrep* model, int addOnly);
    virtual ~GkFilletExecutive();
    GkFilletExecutive(const GkFilletExecutive&) = delete;
    GkFilletExecutive& operator=(const GkFilletExecutive&) = delete;

    // ---- options and accessors ----------------------------------------------------
    void SetDoTrimming(int on) { m_bDoTrimming = on; }
    void SetDoGlobalMerge(int on) { m_bDoGlobalMerge = on; }
    void SetDoPiecewiseMerge(int on) { m_bDoPiecewiseMerge = on; }
    void SetSelfIntersectionHandler(GkSelfIntersectionHandler* handler) { m_pSelfIntersectionHandler = handler; }
    GkSelfIntersectionHandler* GetSelfIntersectionHandler() const { return m_pSelfIntersectionHandler; }
    const GkContext& GetContext() const { return *m_pContext; }
    GkBrep* GetModelBrep() const { return m_pModel; }
    GkFilletBrep* GetPseudoBrep() const { return m_pPseudoBrep; }
    GkBrep* GetFilletBrep() const { return m_pFilletBrep; }
    GkAttribute* GetFilletEdgeMarker() const { return m_pFilletEdgeTag; }
    int GetDoTrimming() const { return m_bDoTrimming; }
    int GetDoGlobalMerge() const { return m_bDoGlobalMerge; }
    int GetDoPiecewiseMerge() const { return m_bDoPiecewiseMerge; }
    const GkTA<GkFilletSolver*>& GetFilletSolvers() const { return m_aSolvers; }
    const GkTA<GkFilletCorner*>& GetFilletCorners() const { return m_aCorners; }
    const GkTA<GkEdge*>& GetTopoEdges() const { return m_aTopoEdges; }

    // ---- registries ------------------------------------------------------------------
    GkFilletCorner* GetFilletCornerOfVertex(const GkVertex* vertex) const;
    GkFilletSolver* GetFilletSolverOfEdgeuse(const GkEdgeuse* edgeuse) const;
    void AddTopoEdges(GkFilletEdge* edge);
    long SetBevelCorner(const GkVertex* vertex);
    // Registers a corner made for a model vertex; the executive owns it.
    long AddFilletCorner(const GkVertex* vertex, GkFilletCorner* corner);
    // Hands an extended copy of a face's surface over (replacing and freeing an earlier one).
    void AddExtendedSurface(GkFace* face, GkSurface* surface);
    GkSurface* GetExtendedSurface(const GkFace* face) const;

    // ---- edge selection, registration and corners -----------------------------------
    static GkEdgeuse* GetFilletEdgeuse(GkEdge* edge, double angleTolerance);
    // Takes the solver over, maps both its edgeuses to it and appends the edge
    // curve's curvature breaks to its break parameters.
    long LoadFilletSolver(GkFilletSolver* solver);
    long CreateFilletCorners(int bevel, GkFilletErrorInfo* errorInfo);

    // ---- the run ---------------------------------------------------------------------
    long CreateFilletBrep(GkFilletErrorInfo* errorInfo);
    long DoFilleting(GkFilletErrorInfo* errorInfo);
    long SetFilletBrepEdgeMap();
    long RemoveTopoEdges();
    long DoPiecewiseMerge();
    long TestAndConvertFilletGeom(GkFilletGeom* geom, int& converted);

    // ---- face-to-face filleting -------------------------------------------------------
    long ConstRadiusSurfaceFilleting(GkTA<GkFace*>& faces1, unsigned long& index1, GkTA<GkFace*>& faces2,
                                     unsigned long& index2, double offset1, double offset2,
                                     GkBoundaryTrimmingType trimming, unsigned long crossSectionType,
                                     double approximationTol, double blendScale);
    long ConstDistSurfaceFilleting(GkTA<GkFace*>& faces1, unsigned long& index1, GkTA<GkFace*>& faces2,
                                   unsigned long& index2, int side1, int side2, double distance,
                                   GkBoundaryTrimmingType trimming, unsigned long crossSectionType,
                                   double approximationTol, double blendScale);
    long VariableRadiusSurfaceFilleting(GkFace* face1, GkFace* face2, int side1, int side2, GkFilletLaw* law,
                                        GkBoundaryTrimmingType trimming, unsigned long crossSectionType,
                                        double approximationTol, double blendScale);
    long DoSurfaceFilleting(GkFilletErrorInfo* errorInfo);
    // One continuous fillet across a chain of tangent edges of the model.
    long EdgeLoopFilleting(GkTA<GkEdge*>& edges, double radius, unsigned long solverType,
                           GkBoundaryTrimmingType trimming, unsigned long crossSectionType, double approximationTol,
                           double blendScale);

    // ---- failure records -------------------------------------------------------------
    void FilletExecErr(long code);
    void FilletCornerErr(GkFilletCorner* corner, long code);
    void FilletSolverErr(GkFilletSolver* solver, long code);

    // ---- fillet surfaces between two bare surfaces ------------------------------------
    // Constant-radius fillet surfaces near the UV curves' points at 0.4567 of
    // their intervals; cross sections 1 straight, 2 exact arcs, 3 approximated
    // arcs. Appends to fillets (the caller's); the two surfaces are only read.
    static long CreateSurfaceFillets(const GkContext& context, GkSurface* surface1, GkSurface* surface2,
                                     GkCurve* curve1, GkCurve* curve2, double approximationTol, double offset1,
                                     double offset2, unsigned long crossSectionType,
                                     GkTA<GkBSplineSurface*>& fillets);

protected:
    GkBrep* m_pModel;             // borrowed
    GkBrep* m_pFilletBrep;        // owned until merged or taken
    GkFilletBrep* m_pPseudoBrep;  // owned
    GkTA<GkFilletSolver*> m_aSolvers; // owned
    GkTA<GkFilletCorner*> m_aCorners; // owned
    GkTA<GkVertex*> m_aCornerVertices;
    GkTA<GkTA<GkEdgeuse*>*> m_aVertexEdgeuses; // with m_aCornerVertices; owned until a corner takes one
    GkTA<GkEdge*> m_aTopoEdges;
    GkTA<GkFace*> m_aExtendedFaces;        // with m_aExtendedSurfaces: face to its extended surface
    GkTA<GkSurface*> m_aExtendedSurfaces;  // owned
    GkTA<const GkVertex*> m_aCornerKeys;   // with m_aCorners: vertex to its corner
    GkTA<const GkEdgeuse*> m_aSolverKeys;  // edgeuse to solver, two entries per edge solver
    GkTA<GkFilletSolver*> m_aSolverValues;
    const GkContext* m_pContext;
    int32_t m_bDoInsertion;
    int32_t m_bDoTrimming;
    GkSelfIntersectionHandler* m_pSelfIntersectionHandler; // borrowed
    int32_t m_bDoRollOverTest;
    int32_t m_bDoGlobalMerge;
    int32_t m_bDoPiecewiseMerge;
    GkAttribute* m_pFilletEdgeTag; // owned, id 111
    int32_t m_bAddOnly;
    GkFilletErrorInfo* m_pErrorInfo; // borrowed
};

#endif
