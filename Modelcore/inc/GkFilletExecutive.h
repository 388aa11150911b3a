#ifndef GKFILLETEXECUTIVE_H
#define GKFILLETEXECUTIVE_H

// One edge-rounding run on one model B-rep: it owns the fillet solvers (one
// per filleted edge), the corners (one per vertex where filleted edges end),
// the pseudo B-rep in which solvers and corners build their fillet vertices
// and edges, and the fillet-face B-rep that receives the finished faces.
//
// A run goes: register one solver per edge (LoadFilletSolver), make the
// corners (CreateFilletCorners), then DoFilleting, which builds the fillet
// B-rep stage by stage over all corners or all solvers (a failing element
// does not stop its stage; the run stops after it), imprints it on the model,
// trims, merges and sews. What failed, and how far the model was changed, is
// written to the caller's GkFilletErrorInfo.
//
// Virtual slots: those of GkObject, only the destructor overridden.

#include "GkFilletGeom.h"
#include "GkMapPtrToPtr.h"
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

// Tags of the rounding run: plain GkAttributes with these ids, shared by
// their carriers and kept when no object carries them (GK_ATTR_SHARE_KEEP).
// 107, the link of a fillet edge to its fillet B-rep edge, is
// GK_FILLET_BREP_EDGE_LINK_ID of GkFilletGeom.h.
constexpr unsigned long GK_FILLET_CORNER_SURFACE_TAG_ID = 108; // a corner patch surface
constexpr unsigned long GK_FILLET_REGION_VOID_TAG_ID = 109;    // a region's former void state
constexpr unsigned long GK_FILLET_TOPO_EDGE_TAG_ID = 110;      // a fillet B-rep edge on model topology
// The marker the executive puts on every fillet-face B-rep edge.
constexpr unsigned long GK_FILLET_EDGE_MARKER_ID = 111;

// "None" of the index searches of rounding and offsetting.
constexpr unsigned long GK_FILLET_NO_BLEND_KIND = 9999;    // a corner blend that split no boundary; no candidate
constexpr unsigned long GK_FILLET_NO_CURVE_INDEX = 99999;  // no intersection curve chosen
constexpr unsigned long GK_FILLET_NO_RAIL = 99999999;      // no rail of a solver on the face

// The failure codes of a rounding run.
enum GkFilletErrorType {
    // a corner's step
    GK_FILLET_ERR_CORNER_TOPOLOGY = 2001,
    GK_FILLET_ERR_CORNER_VERTEX_GEOM = 2002,
    GK_FILLET_ERR_CORNER_ADJUST_TOPOLOGY = 2003,
    GK_FILLET_ERR_CORNER_EDGE_GEOM = 2004,
    GK_FILLET_ERR_CORNER_GEOM = 2005,
    // a solver's step
    GK_FILLET_ERR_TRIM_RAILS = 2101,
    GK_FILLET_ERR_FILLET_GEOM = 2102,
    GK_FILLET_ERR_ROLL_OVER = 2103,
    GK_FILLET_ERR_FILLET_FACE = 2104,
    // the executive's own
    GK_FILLET_ERR_SEW_FILLET_BREP = 2201,
    GK_FILLET_ERR_SEW_MODEL = 2202,
    GK_FILLET_ERR_NO_FILLET_BREP = 2203,
    GK_FILLET_ERR_NON_MANIFOLD_RESULT = 2204
};

// How far a run got and what failed; built by the caller, filled by the
// executive. Stage: 0 started, 1 fillet B-rep built, 2 intersection topology
// in the model, 3 global merge done, 4 fillet B-rep merged into the model,
// 5 finished; from stage 2 on the model is changed. The failed edges and
// vertices are indices into the model's GetEdges and GetVertices lists, each
// with its code in the matching error list.
class GkFilletErrorInfo {
public:
    GkFilletErrorInfo();
    ~GkFilletErrorInfo();
    GkFilletErrorInfo(const GkFilletErrorInfo&) = delete;
    // Copies stage, last error and the four lists; keeps the two slots.
    GkFilletErrorInfo& operator=(const GkFilletErrorInfo& other);

    int m_lStage;
    int m_lLastError;
    GkObject* m_pSlots[2]; // owned; the executive never fills them
    GkTA<unsigned long> m_aFailedEdges;
    GkTA<unsigned long> m_aEdgeErrors;
    GkTA<unsigned long> m_aFailedVertices;
    GkTA<unsigned long> m_aVertexErrors;
};

class GkFilletExecutive : public GkMerge {
public:
    // model may be null (face-to-face filleting). Until the run, the model's
    // editing flag is off; addOnly makes the run only add the fillet faces.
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
    // Null once the run merged it into the model; a fillet B-rep left after
    // the run (trimming off, a failed run, face-to-face filleting) is not
    // deleted with the executive: it is the caller's.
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
    // Registers a corner, which the executive then owns, as the corner of the
    // vertex (none: a corner made without vertex); a corner that replaced two
    // is registered for both of their vertices.
    long AddFilletCorner(const GkVertex* vertex, GkFilletCorner* corner);
    // Hands an extended copy of a face's surface over (replacing and freeing an earlier one).
    void AddExtendedSurface(GkFace* face, GkSurface* surface);
    GkSurface* GetExtendedSurface(const GkFace* face) const;

    // ---- edge selection, registration and corners -----------------------------------
    // The edgeuse of the edge a fillet is built on, or none (lamina edge,
    // faces tangent within the angle in radians).
    static GkEdgeuse* GetFilletEdgeuse(GkEdge* edge, double angleTolerance);
    // Takes the solver over, maps both its edgeuses to it and appends the edge
    // curve's curvature breaks to its break parameters. A refused solver
    // (1001 without both offset surfaces, 1006) stays the caller's.
    long LoadFilletSolver(GkFilletSolver* solver);
    // One corner per vertex where filleted edges end; a vertex no corner
    // class fits is reported (1023) and passed over. errorInfo is not used.
    long CreateFilletCorners(int bevel, GkFilletErrorInfo* errorInfo);

    // ---- the run ---------------------------------------------------------------------
    // The fillet B-rep, staged; 1001 after the first stage with failures.
    // errorInfo (may be null) is kept for the failure records from here on.
    long CreateFilletBrep(GkFilletErrorInfo* errorInfo);
    // The whole run; errorInfo may be null. The fillet B-rep is merged into
    // the model and deleted, unless trimming is off.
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
    // With a record the code becomes its last error; the corner and solver
    // forms also append the model vertex or edge index (renumbering the user
    // index 1 of the model's vertices or edges). Without one, the code is
    // reported (1000 never).
    void FilletExecErr(long code);
    void FilletCornerErr(GkFilletCorner* corner, long code);
    void FilletSolverErr(GkFilletSolver* solver, long code);

    // ---- surface-curve blending (no B-rep) -------------------------------------------
    // A constant-radius blend between the surface and the rail curve, rolled
    // along the centre curve (a B-spline curve); result set only on success.
    // The two unnamed arguments are not read.
    static long ConstRadiusSurfaceCurveBlending(const GkContext& context, GkSurface* surface, GkCurve* railCurve,
                                                GkCurve* centreCurve, double radius, unsigned long, double,
                                                double tolerance, GkBSplineSurface*& result);

    // ---- for the corners and the piecewise merge --------------------------------------
    // Forgets a fillet edge about to be deleted (nothing when it is not listed).
    void RemoveTopoEdge(GkEdge* edge)
    {
        unsigned long index = 0;
        while (edge && m_aTopoEdges.FindElement(edge, index))
            m_aTopoEdges.RemoveAt(index, 1);
    }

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
    GkTA<GkEdge*> m_aTopoEdges;
    GkMapPtrToPtr m_mExtendedSurfaces; // face to the extended copy of its surface, owned
    // The vertex map in two: vertex to its edgeuse list (GkTA<GkEdgeuse*>,
    // owned until a corner takes it), and vertex to its corner once made.
    GkMapPtrToPtr m_mVertexEdgeuses;
    GkMapPtrToPtr m_mVertexCorners;
    GkMapPtrToPtr m_mEdgeuseSolvers;   // both edgeuses of each edge solver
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

private:
    // The void cavities the rounded edges bound, the material beside them
    // and the sides of their faces, kept for one run.
    struct my_Cavities;
    // Pieces of the run: marking, trimming and merging (tags gets the tags
    // handed to merged edges), the regions of the cavities once sewn, the
    // model edges of the tags, and the surface choice of the two faces of an
    // edge to remove.
    long my_TrimAndMerge(GkFilletErrorInfo* errorInfo, GkTA<GkAttribute*>& tags, my_Cavities& cavities);
    long my_RestoreCavities(const my_Cavities& cavities);
    long my_FinishTopoEdges(GkTA<GkAttribute*>& tags);
    long my_ReplaceSurfaceOfTopoEdge(GkFace* face0, GkFace* face1);
    // Deletes the fillet B-rep once merged: the patches forget the surfaces
    // its faces held, and the intersector forgets the B-rep.
    void my_DropFilletBrep();
};

#endif
