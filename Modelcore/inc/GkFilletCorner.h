#ifndef GKFILLETCORNER_H
#define GKFILLETCORNER_H

// Fillet corners and the cross-section generators of the fillet surfaces.
//
// A corner stands for one model vertex at which filleted edges end. The
// factory looks at the edges around the vertex and makes one of twelve
// concrete corners; the executive drives each through its stages: topology,
// adjustment, vertex and edge geometry, patch and face B-rep.
//
// A cross-section generator decides what a fillet looks like across its edge:
// straight (linear, a chamfer), circular about the spine, or a blend curve
// that follows the faces at its ends. Generators hold no geometry, are
// immutable after construction and are owned by whoever made them; solvers
// only refer to them.
//
// Virtual slots:
//   GkFilletCorner: 0-6 those of GkObject, 7 AdjustTopology, 8 CalcCornerGeom,
//     9 CreateCornerPatch, 10 GetCornerType, 11 GetName, 12 InterpreteStatus,
//     13 MakeCornerTopology, 14 MakeFaceBrep. The concrete corners override
//     some of 7, 9, 10, 11 and 13; none adds a slot. Code dispatches on
//     GetCornerType (1-13, no 11), never on GetType.
//   GkFilletSurfaceGenerator: 0-6 those of GkObject, 7 CreateCrossSection,
//     8 CreateSurface, 9 GetFilletSurfaceGeneratorType; the circular and
//     blend-curve generators add 10 CreateSurfaceFromCurves.

#include "GkFilletGeom.h"
#include "GkObject.h"
#include "GkTArray.h"
#include "GkVector2d.h"
#include "GkVector3d.h"

#include <cstdint>

typedef int GkOrTy;

class GkBSplineCurve;
class GkCurve;
class GkBSplineSurface;
class GkContext;
class GkEdgeuse;
class GkFace;
class GkFilletBrep;
class GkFilletEdge;
class GkFilletExecutive;
class GkFilletSolver;
class GkFilletVertex;
class GkSurface;
class GkTsectPnt;
class GkVertex;

// ---- corners ------------------------------------------------------------------

class GkFilletCorner : public GkObject {
public:
    // Takes both edgeuse arrays over (either may be null, as may the vertex).
    GkFilletCorner(const GkContext& context, const GkVertex* vertex, GkTA<GkEdgeuse*>* filletedEdgeuses,
                   GkTA<GkEdgeuse*>* edgeusesAroundVertex, GkFilletExecutive* executive, double approximationTol,
                   double tangencyTol);
    virtual ~GkFilletCorner();
    GkFilletCorner(const GkFilletCorner&) = delete;
    GkFilletCorner& operator=(const GkFilletCorner&) = delete;

    virtual long AdjustTopology();                       // 7
    virtual long CalcCornerGeom();                       // 8
    virtual long CreateCornerPatch();                    // 9
    virtual int GetCornerType() const = 0;               // 10
    // Writes the class name with its zero; the buffer holds at least 32 bytes.
    virtual void GetName(char* buffer) const = 0;        // 11
    virtual void InterpreteStatus(GkFilStatus status);   // 12
    virtual long MakeCornerTopology() = 0;               // 13
    virtual long MakeFaceBrep();                         // 14

    // The corner that fits the edges at the vertex, allocated in the context,
    // or null (with a report where no class fits). Takes the filleted list
    // over on success.
    static GkFilletCorner* Create(const GkContext& context, const GkVertex* vertex,
                                  GkTA<GkEdgeuse*>* filletedEdgeuses, GkFilletExecutive* executive);

    // ---- geometry stages ----------------------------------------------------------
    // 1 when the corner collapsed onto the model vertex, 0 when not, else a failure.
    int CheckDegeneracy();
    long CalcCornerVertGeom();
    long CalcCornerEdgeGeom();
    void ReInitializeCornerEdges();
    long CreateEndPatch();
    long MakeConstantRadiusFillet(GkBSplineSurface*& surface);
    long MakeVariableRadiusFillet(GkBSplineSurface*& surface);
    void AddExtendedOriginalSurface(GkFace* face, GkSurface* surface);
    long UpdateCornerGeometry(GkTA<GkCurve*>& curves, GkTA<GkOrTy>& orientations, GkTA<GkBSplineCurve*>& uvCurves,
                              GkTA<GkSurface*>& surfaces, GkTA<GkBSplineCurve*>& newCurves, unsigned long kind);
    // 1 when an analytic patch was made and kept, 0 when not analytic, else a failure.
    long IsAnalyticCorner();
    long InsertIntersectionTopology();

    // ---- accessors -----------------------------------------------------------------
    const GkContext& GetContext() const { return *m_pContext; }
    double GetApproximationTol() const { return m_dApproximationTol; }
    double GetTangencyTol() const { return m_dTangencyTol; }
    const GkVertex* GetFilletedVertex() const { return m_pFilletedVertex; }
    GkFilletBrep* GetPseudoBrep() const { return m_pPseudoBrep; }
    GkFilletExecutive* GetFilletExecutive() const { return m_pExecutive; }
    GkTA<GkEdgeuse*>* GetFilletedEdgeuses() const { return m_pFilletedEdgeuses; }
    GkTA<GkEdgeuse*>* GetEdgeusesAroundVertex() const { return m_pEdgeusesAroundVertex; }
    // Appends the corner's fillet edges, in the corner's order.
    void GetFilletEdges(GkTA<GkFilletEdge*>& edges) const;
    const GkTA<GkFilletVertex*>& GetFilletVertices() const { return m_aFilletVertices; }
    const GkTA<GkSurface*>& GetCornerSurfaces() const { return m_aSurfaces; }
    // The extended copy of a face's surface the executive keeps, or none.
    GkSurface* GetExtendedSurface(GkFace* face) const;
    int IsBevelCorner() const { return m_bBevel; }
    void SetBevel(int flag) { m_bBevel = flag ? 1 : 0; }
    void SetChamfer(int flag) { m_bChamfer = flag ? 1 : 0; }
    int IsBlendingCorner() const { return m_bBlending; }
    int IsDegenerateCorner() const { return m_bDegenerate; }
    int IsChamferCorner() const { return m_bChamfer; }
    int IsTopologyAdjusted() const { return m_bTopologyAdjusted; }
    double GetSetBackDist() const { return m_dSetBackDist; }

protected:
    // The three-by-two merge hands the lists of two corners over to a new one.
    friend class GkFilletExecutive;

    const GkContext* m_pContext;
    GkFilletBrep* m_pPseudoBrep; // the executive's, not owned
    const GkVertex* m_pFilletedVertex;
    GkTA<GkEdgeuse*>* m_pFilletedEdgeuses;     // owned
    GkTA<GkEdgeuse*>* m_pEdgeusesAroundVertex; // owned
    GkTA<GkFilletVertex*> m_aFilletVertices;   // elements belong to the pseudo B-rep
    GkTA<GkFilletEdge*> m_aFilletEdges;        // elements belong to the pseudo B-rep
    GkTA<GkSurface*> m_aSurfaces;              // elements go to the faces built on them
    int32_t m_bBevel;
    int32_t m_bBlending;
    int32_t m_bDegenerate;
    int32_t m_bChamfer;
    int32_t m_bTopologyAdjusted;
    double m_dSetBackDist;
    GkFilletExecutive* m_pExecutive; // not owned
    double m_dApproximationTol;
    double m_dTangencyTol;
};

// Every concrete corner's constructor takes the base's arguments and only
// forwards them (the degenerate corner then marks itself degenerate).
#define GK_FILLET_CORNER_CTOR(Class, Base)                                                                             \
    Class(const GkContext& context, const GkVertex* vertex, GkTA<GkEdgeuse*>* filletedEdgeuses,                       \
          GkTA<GkEdgeuse*>* edgeusesAroundVertex, GkFilletExecutive* executive, double approximationTol,              \
          double tangencyTol)                                                                                          \
        : Base(context, vertex, filletedEdgeuses, edgeusesAroundVertex, executive, approximationTol, tangencyTol)      \
    {                                                                                                                  \
    }

// One filleted edge, its two faces smoothly joined at the vertex.
class GkFillet1x1Corner : public GkFilletCorner {
public:
    GK_FILLET_CORNER_CTOR(GkFillet1x1Corner, GkFilletCorner)
    virtual int GetCornerType() const;
    virtual void GetName(char* buffer) const;
    virtual long MakeCornerTopology();
};

// Two filleted edges of a two-edge vertex.
class GkFillet2x2Corner : public GkFillet1x1Corner {
public:
    GK_FILLET_CORNER_CTOR(GkFillet2x2Corner, GkFillet1x1Corner)
    virtual int GetCornerType() const;
    virtual void GetName(char* buffer) const;
    virtual long MakeCornerTopology();
};

// One filleted edge among any number.
class GkFilletNx1Corner : public GkFilletCorner {
public:
    GK_FILLET_CORNER_CTOR(GkFilletNx1Corner, GkFilletCorner)
    virtual long CreateCornerPatch();
    virtual int GetCornerType() const;
    virtual void GetName(char* buffer) const;
    virtual long MakeCornerTopology();

    // 1 when the side faces of the single fillet are tangent at the vertex, 0
    // when not; a failing evaluation answers its status.
    static int CheckNx1Degeneracy(const GkVertex* vertex, GkEdgeuse* filletedEdgeuse);
};

// A fillet that ends at an open (lamina) edge.
class GkFilletOpenCorner : public GkFilletNx1Corner {
public:
    GK_FILLET_CORNER_CTOR(GkFilletOpenCorner, GkFilletNx1Corner)
    virtual int GetCornerType() const;
    virtual void GetName(char* buffer) const;
    virtual long MakeCornerTopology();
};

// The vertex of a closed filleted edge.
class GkFilletNx1ClosedCorner : public GkFilletCorner {
public:
    GK_FILLET_CORNER_CTOR(GkFilletNx1ClosedCorner, GkFilletCorner)
    virtual int GetCornerType() const;
    virtual void GetName(char* buffer) const;
    virtual long MakeCornerTopology();
};

// A fillet that runs out where its faces meet tangentially: it collapses onto the vertex.
class GkFilletDegenerateCorner : public GkFilletCorner {
public:
    GkFilletDegenerateCorner(const GkContext& context, const GkVertex* vertex, GkTA<GkEdgeuse*>* filletedEdgeuses,
                             GkTA<GkEdgeuse*>* edgeusesAroundVertex, GkFilletExecutive* executive,
                             double approximationTol, double tangencyTol)
        : GkFilletCorner(context, vertex, filletedEdgeuses, edgeusesAroundVertex, executive, approximationTol,
                         tangencyTol)
    {
        m_bDegenerate = 1;
    }
    virtual int GetCornerType() const;
    virtual void GetName(char* buffer) const;
    virtual long MakeCornerTopology();
};

// Two filleted edges among three.
class GkFillet3x2Corner : public GkFilletCorner {
public:
    GK_FILLET_CORNER_CTOR(GkFillet3x2Corner, GkFilletCorner)
    virtual long AdjustTopology();
    virtual long CreateCornerPatch();
    virtual int GetCornerType() const;
    virtual void GetName(char* buffer) const;
    virtual long MakeCornerTopology();

    long AdjustConcaveCornerTopology();
    long SqueezeEdge(GkFilletEdge* edge);
};

// Two filleted edges among four; it names itself "GkFilletNx2Corner".
class GkFillet4x2Corner : public GkFillet3x2Corner {
public:
    GK_FILLET_CORNER_CTOR(GkFillet4x2Corner, GkFillet3x2Corner)
    virtual long AdjustTopology();
    virtual int GetCornerType() const;
    virtual void GetName(char* buffer) const;
    virtual long MakeCornerTopology();

    // Two opposite concave fillets across an edge whose faces meet tangentially.
    long Make4x2ConcaveCornerTopology();
};

// Two filleted edges among three, one convex and one concave.
class GkFillet3x2MixedConvexityCorner : public GkFilletCorner {
public:
    GK_FILLET_CORNER_CTOR(GkFillet3x2MixedConvexityCorner, GkFilletCorner)
    virtual long CreateCornerPatch();
    virtual int GetCornerType() const;
    virtual void GetName(char* buffer) const;
    virtual long MakeCornerTopology();
};

// Three filleted edges among four.
class GkFillet4x3Corner : public GkFilletCorner {
public:
    GK_FILLET_CORNER_CTOR(GkFillet4x3Corner, GkFilletCorner)
    virtual long AdjustTopology();
    virtual int GetCornerType() const;
    virtual void GetName(char* buffer) const;
    virtual long MakeCornerTopology();
};

// Every edge at the vertex filleted.
class GkFilletNxNCorner : public GkFilletCorner {
public:
    GK_FILLET_CORNER_CTOR(GkFilletNxNCorner, GkFilletCorner)
    virtual long AdjustTopology();
    virtual void GetName(char* buffer) const;
};

class GkFilletConvexNxNCorner : public GkFilletNxNCorner {
public:
    GK_FILLET_CORNER_CTOR(GkFilletConvexNxNCorner, GkFilletNxNCorner)
    virtual long AdjustTopology();
    virtual int GetCornerType() const;
    virtual void GetName(char* buffer) const;
    virtual long MakeCornerTopology();
};

class GkFilletConcaveNxNCorner : public GkFilletConvexNxNCorner {
public:
    GK_FILLET_CORNER_CTOR(GkFilletConcaveNxNCorner, GkFilletConvexNxNCorner)
    virtual int GetCornerType() const;
    virtual void GetName(char* buffer) const;
    virtual long MakeCornerTopology();

    // 1 when the curve bends away from the corner vertex, 0 when not, else a failure.
    long TestRailRailInterpolationCurve(GkCurve* curve);
};

#undef GK_FILLET_CORNER_CTOR

// The analytic corner patches. A plane through three points, or the bilinear
// patch of four (corners 0, 1, 3, 2); other counts are refused with 1001.
long my_create_planar_surface(const GkContext& context, const GkTA<GkVector3d>& points, double tolerance,
                              GkSurface*& surface);
// The surface that revolves the curve before the arc at `index` about the
// arc's axis, when the curve after the arc lies on it; 1001 when the corner is
// not a revolved one.
long my_create_surf_of_revo(const GkContext& context, const GkTA<GkBSplineCurve*>& curves, unsigned long index,
                            double tolerance, GkSurface*& surface);

// ---- cross-section generators ------------------------------------------------------

// The base: makes no geometry (1001). Its one option, the rail guide, is 1
// from construction on and never changed.
class GkFilletSurfaceGenerator : public GkObject {
public:
    GkFilletSurfaceGenerator();
    virtual ~GkFilletSurfaceGenerator();

    // One section from R1 to R2 about the center C, owned by the caller.
    virtual long CreateCrossSection(const GkContext& context, GkSurface* surface1, GkSurface* surface2,
                                    GkVector2d* uv1, GkVector2d* uv2, GkVector3d center, GkVector3d rail1,
                                    GkVector3d rail2, double tolerance, GkBSplineCurve*& section);
    // The fillet surface of a patch from its center line and rails, owned by the caller.
    virtual long CreateSurface(GkFilletSolver& solver, GkBSplineCurve* centerLine, GkBSplineCurve* rail1,
                               GkBSplineCurve* rail2, const GkTA<GkTsectPnt*>& points, GkSurface* surface1,
                               GkBSplineCurve* uvCurve1, GkSurface* surface2, GkBSplineCurve* uvCurve2,
                               GkBSplineSurface*& surface);
    // 0 base, 1 linear, 2 circular, 3 blend curve.
    virtual int GetFilletSurfaceGeneratorType() const;

    int GetRailGuide() const { return m_lRailGuide; }

protected:
    int32_t m_lRailGuide;
};

// Straight sections: a chamfer between the rails.
class GkLinearCrossSectionFSG : public GkFilletSurfaceGenerator {
public:
    GkLinearCrossSectionFSG();
    virtual ~GkLinearCrossSectionFSG();

    virtual long CreateCrossSection(const GkContext& context, GkSurface* surface1, GkSurface* surface2,
                                    GkVector2d* uv1, GkVector2d* uv2, GkVector3d center, GkVector3d rail1,
                                    GkVector3d rail2, double tolerance, GkBSplineCurve*& section);
    virtual long CreateSurface(GkFilletSolver& solver, GkBSplineCurve* centerLine, GkBSplineCurve* rail1,
                               GkBSplineCurve* rail2, const GkTA<GkTsectPnt*>& points, GkSurface* surface1,
                               GkBSplineCurve* uvCurve1, GkSurface* surface2, GkBSplineCurve* uvCurve2,
                               GkBSplineSurface*& surface);
    virtual int GetFilletSurfaceGeneratorType() const;
};

// Circular arcs about the center line.
class GkCircularCrossSectionFSG : public GkFilletSurfaceGenerator {
public:
    GkCircularCrossSectionFSG(int approximateArcs, double arcTolerance, int mirror, int complement);
    virtual ~GkCircularCrossSectionFSG();

    virtual long CreateCrossSection(const GkContext& context, GkSurface* surface1, GkSurface* surface2,
                                    GkVector2d* uv1, GkVector2d* uv2, GkVector3d center, GkVector3d rail1,
                                    GkVector3d rail2, double tolerance, GkBSplineCurve*& section);
    virtual long CreateSurface(GkFilletSolver& solver, GkBSplineCurve* centerLine, GkBSplineCurve* rail1,
                               GkBSplineCurve* rail2, const GkTA<GkTsectPnt*>& points, GkSurface* surface1,
                               GkBSplineCurve* uvCurve1, GkSurface* surface2, GkBSplineCurve* uvCurve2,
                               GkBSplineSurface*& surface);
    virtual int GetFilletSurfaceGeneratorType() const;
    // Refines rail1 and rail2 in place (and may give all three curves one knot vector).
    virtual long CreateSurfaceFromCurves(const GkContext& context, GkBSplineCurve& centerLine, GkBSplineCurve& rail1,
                                         GkBSplineCurve& rail2, double tolerance, int endTangents,
                                         GkSurface* surface1, GkBSplineCurve* uvCurve1, GkSurface* surface2,
                                         GkBSplineCurve* uvCurve2, GkBSplineSurface*& surface);

    int GetApproximateArcs() const { return m_bApproximateArcs; }
    double GetArcTolerance() const { return m_dArcTolerance; }
    int GetMirror() const { return m_bMirror; }
    int GetComplement() const { return m_bComplement; }

protected:
    int32_t m_bApproximateArcs;
    double m_dArcTolerance;
    int32_t m_bMirror;
    int32_t m_bComplement;
};

// Hermite blend curves between the rails, following the faces at their ends
// up to the continuity's order of derivatives.
class GkBlendCurveCrossSectionFSG : public GkFilletSurfaceGenerator {
public:
    GkBlendCurveCrossSectionFSG(double blendScale, unsigned long continuity);
    virtual ~GkBlendCurveCrossSectionFSG();

    virtual long CreateCrossSection(const GkContext& context, GkSurface* surface1, GkSurface* surface2,
                                    GkVector2d* uv1, GkVector2d* uv2, GkVector3d center, GkVector3d rail1,
                                    GkVector3d rail2, double tolerance, GkBSplineCurve*& section);
    virtual long CreateSurface(GkFilletSolver& solver, GkBSplineCurve* centerLine, GkBSplineCurve* rail1,
                               GkBSplineCurve* rail2, const GkTA<GkTsectPnt*>& points, GkSurface* surface1,
                               GkBSplineCurve* uvCurve1, GkSurface* surface2, GkBSplineCurve* uvCurve2,
                               GkBSplineSurface*& surface);
    virtual int GetFilletSurfaceGeneratorType() const;
    virtual long CreateSurfaceFromCurves(const GkContext& context, GkBSplineCurve& centerLine, GkBSplineCurve& rail1,
                                         GkBSplineCurve& rail2, double tolerance, int endTangents,
                                         GkSurface* surface1, GkBSplineCurve* uvCurve1, GkSurface* surface2,
                                         GkBSplineCurve* uvCurve2, GkBSplineSurface*& surface);

    unsigned long GetContinuity() const { return m_ulContinuity; }
    double GetBlendScale() const { return m_dBlendScale; }

protected:
    uint32_t m_ulContinuity;
    double m_dBlendScale;
};

#endif
