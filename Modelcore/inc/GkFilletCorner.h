#ifndef GKFILLETCORNER_H
#define GKFILLETCORNER_H

// Fillet corners and the cross-section generators of the fillet surfaces.
//
// A corner stands for one model vertex at which filleted edges end; the
// concrete corner classes come with the corner computations. Here is the
// abstract base with its fields and getters.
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
//     13 MakeCornerTopology, 14 MakeFaceBrep.
//   GkFilletSurfaceGenerator: 0-6 those of GkObject, 7 CreateCrossSection,
//     8 CreateSurface, 9 GetFilletSurfaceGeneratorType; the circular and
//     blend-curve generators add 10 CreateSurfaceFromCurves.

#include "GkFilletGeom.h"
#include "GkObject.h"
#include "GkTArray.h"
#include "GkVector2d.h"
#include "GkVector3d.h"

#include <cstdint>

class GkBSplineCurve;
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
    virtual void GetName(char* buffer) const = 0;        // 11
    virtual void InterpreteStatus(GkFilStatus status);   // 12
    virtual long MakeCornerTopology() = 0;               // 13
    virtual long MakeFaceBrep();                         // 14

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
    // The extended copy of a face's surface the corner made, or none.
    GkSurface* GetExtendedSurface(GkFace* face) const;
    int IsBevelCorner() const { return m_bBevel; }
    int IsBlendingCorner() const { return m_bBlending; }
    int IsDegenerate() const { return m_bDegenerate; }
    int IsChamferCorner() const { return m_bChamfer; }
    int IsTopologyAdjusted() const { return m_bTopologyAdjusted; }
    void SetBevel(int on) { m_bBevel = on ? 1 : 0; }
    double GetSetBackDist() const { return m_dSetBackDist; }

    // ---- the steps the executive drives a corner through ----------------------
    // The corner for a vertex where the listed filleted edgeuses end, or none;
    // the corner takes the list over.
    static GkFilletCorner* Create(const GkContext& context, const GkVertex* vertex,
                                  GkTA<GkEdgeuse*>* filletedEdgeuses, GkFilletExecutive* executive);
    long CalcCornerVertGeom();
    // 1 collapsed to the model vertex, 0 not, else a failure status.
    int CheckDegeneracy();
    long CalcCornerEdgeGeom();
    long ReInitializeCornerEdges();
    long InsertIntersectionTopology();

protected:
    const GkContext* m_pContext;
    GkFilletBrep* m_pPseudoBrep; // the executive's, not owned
    const GkVertex* m_pFilletedVertex;
    GkTA<GkEdgeuse*>* m_pFilletedEdgeuses;     // owned
    GkTA<GkEdgeuse*>* m_pEdgeusesAroundVertex; // owned
    GkTA<GkFilletVertex*> m_aFilletVertices;
    GkTA<GkFilletEdge*> m_aFilletEdges;
    GkTA<GkSurface*> m_aSurfaces;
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
