#ifndef GKHCR_H
#define GKHCR_H

// Hidden-curve removal for a line drawing of one B-rep seen along one view.
// A private copy of the B-rep is turned into view space, where the viewer
// sits on +z and looks along -z. Silhouette curves of smooth surfaces are
// embedded into the copy as edges; silhouette and back-facing edges are
// found; every edge is then cut where it passes behind a silhouette and each
// piece is decided by one ray along (0, 0, -1). The pieces come back into
// model space as visible and hidden curves the object owns.

#include "GkAxis2Placement.h"
#include "GkExtent1d.h"
#include "GkExtent3d.h"
#include "GkSArray.h"
#include "GkTArray.h"
#include "GkVector3d.h"

#include <atomic>

class GkBrep;
class GkContext;
class GkCurve;
class GkCurveClass;
class GkEdge;
class GkFace;
class GkGridElement;
class GkMapPtrToPtr;
class GkRayTracer;
class GkTree;
class GkVertex;

class GkHCR {
public:
    GkHCR(const GkContext& context, const GkBrep* brep, const GkAxis2Placement& view, double tolerance,
          double angleTolerance);
    ~GkHCR();

    // ---- silhouettes ----------------------------------------------------------
    long ComputeSilhouettes();
    // 1 or 0; a failed evaluation is reported and answers 0.
    int IsSilhouetteEdge(GkEdge* edge);
    int IsBackFacingEdge(GkEdge* edge);
    int IsFrontFacingFace(GkFace* face);
    // 1 or 0; a failed evaluation is reported and answers 0.
    int IsConcaveSilhouette(GkEdge* edge);

    // ---- visibility -----------------------------------------------------------
    long ComputeGlobalVisibility();
    long ComputeEdgeVisibility(GkEdge* edge, GkVertex* vertex, int state);
    long ComputeCurveVisibility(GkCurveClass& curveClass, unsigned long startState, unsigned long endState);
    long IntersectCurveWithSilhouettes(GkCurveClass& curveClass);
    int IsPointVisible(GkVector3d& point);
    long DrawVisibleCurves(int, double, double, unsigned long&) { return 1000; }

    // ---- results (model space, owned by this object) ---------------------------
    const GkTA<GkCurve*>* GetVisibleCurves() const { return m_pVisibleCurves; }
    const GkTA<GkCurve*>* GetHiddenCurves() const { return m_pHiddenCurves; }
    // The view-space copy, for inspecting the stages.
    GkBrep* GetViewBrep() const { return m_pViewBrep; }

    // Rays fired by visibility tests in this process, every object included.
    static long GetRayCount() { return s_lRayCount.load(); }

private:
    GkHCR(const GkHCR&) = delete;
    GkHCR& operator=(const GkHCR&) = delete;

    long my_is_silhouette_edge(GkEdge* edge, int& answer);
    long my_is_concave_silhouette(GkEdge* edge, int& answer);
    void my_register_silhouette_edge(GkEdge* edge);
    long my_output_piece(GkEdge* edge, const GkExtent1d& interval, int visible);
    long my_objects_in_box(const GkExtent3d& box, GkTA<GkObject*>& vertices, GkTA<GkObject*>& edges);

    const GkContext* m_pContext;
    GkVector3d m_vViewDirection;
    double m_dDepthTolerance;
    const GkBrep* m_pBrep;
    GkBrep* m_pViewBrep;
    GkAxis2Placement m_vViewPlacement;
    GkAxis2Placement m_vInverseViewPlacement;
    GkExtent3d m_vModelBox;
    GkTree* m_pVertexTree;
    GkTree* m_pEdgeTree;
    GkMapPtrToPtr* m_pSilhouetteEdges;
    GkMapPtrToPtr* m_pSilhouetteVertices;
    GkMapPtrToPtr* m_pBackFacingEdges;
    GkTA<GkCurve*>* m_pVisibleCurves;
    GkTA<GkCurve*>* m_pHiddenCurves;
    double m_dTolerance;
    double m_dAngleTolerance;
    GkRayTracer* m_pRayTracer;
    GkSArray<GkGridElement*>* m_pGridScratch;
    GkTA<double>* m_pRayScratch1;
    GkTA<double>* m_pRayScratch2;
    unsigned long m_lRayTracerKind;
    long m_lSetUpStatus;     // 1000, or why the view could not be set up
    long m_lRayTracerStatus; // 1000, or why no ray tracer could be made
    // The straight spans of the silhouette edges, measured when first met.
    struct MySpanMemo;
    MySpanMemo* m_pSpanMemo;
    // The silhouette vertices and edges filed in the two trees, for the
    // box questions every edge asks once enough have been asked; dropped
    // when either tree gains an entry.
    struct MyCandidateIndex;
    MyCandidateIndex* m_pVertexIndex;
    MyCandidateIndex* m_pEdgeIndex;
    unsigned long m_ulTreeQuestions; // box questions since the trees last changed

    static std::atomic<long> s_lRayCount;
};

#endif
