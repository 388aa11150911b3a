#ifndef GKEDGEUSE_H
#define GKEDGEUSE_H

// One use of an edge by the boundary of a face (a loop edgeuse, user kind
// 16004) or by a wire (a shell edgeuse, user kind 16013). The edge owns its
// edgeuses; mate and radial follow from the edge's list order. One UV trim
// curve serves a mate pair, stored on either use and running along the edge
// curve. Here too live the edgeuse's trim-curve building, binormal frames,
// step-off and derivative surfaces.
//
// Virtual slots: 0-1 destructor, 2 Notify, 3 GetType, 4 IsKindOf, 5 Dump,
// 6 AssertValid, 7 GetShell, 8 GetBrep. Nothing further is virtual.

#include "GkEdge.h"
#include "GkLocalSolveNd.h"
#include "GkTopology.h"
#include "GkVector2d.h"
#include "GkVector3d.h"

#include <cstdint>

class GkBSplineCurve;
class GkBSplineSurface;
class GkContext;
class GkCurve;
class GkDerivSurfDefinition;
class GkEdge;
class GkFace;
class GkFaceuse;
class GkLoopuse;
class GkMatrix;
class GkShell;
class GkSurface;
class GkVertexuse;
template <class T> class GkTA;

class GkEdgeuse : public GkTopology {
public:
    GkEdgeuse();
    virtual ~GkEdgeuse();

    virtual long GetType() const;
    virtual int IsKindOf(long id) const;
    virtual void Dump() const;
    virtual GkShell* GetShell() const;

    // Accessors; an asserted condition that fails is reported and the stored
    // value is returned anyway.
    GkEdge* GetEdge() const { return static_cast<GkEdge*>(GetOwner()); }
    GkOrTy GetOrientation() const { return m_eOrientation; }
    void SetOrientation(GkOrTy orientation)
    {
        gktopo_NoteEdit(this);
        m_eOrientation = orientation;
    }
    GkVertexuse* GetVertexuse() const
    {
        GK_ASSERT(m_pVertexuse != nullptr);
        return m_pVertexuse;
    }
    int IsLoopEdgeuse() const { return m_lUserKind == 16004 ? 1 : 0; }
    int IsShellEdgeuse() const { return m_lUserKind == 16013 ? 1 : 0; }
    GkLoopuse* GetLoopuse() const;
    GkFaceuse* GetFaceuse() const;
    GkFace* GetFace() const;
    GkEdgeuse* GetCWEdgeuse() const
    {
        GK_ASSERT(IsLoopEdgeuse());
        return m_pCWEdgeuse;
    }
    GkEdgeuse* GetCCWEdgeuse() const
    {
        GK_ASSERT(IsLoopEdgeuse());
        return m_pCCWEdgeuse;
    }
    GkEdgeuse* GetMate() const;
    GkEdgeuse* GetRadial() const;
    int IsStrut() const;
    GkBSplineCurve* GetUVTrimCurvePointer() const { return m_pUVTrimCurve; }
    // The links as stored, unchecked: for ring walks that test the use's kind
    // and the link themselves and call the checking accessors when one fails.
    GkEdgeuse* GetCCWEdgeusePointer() const { return m_pCCWEdgeuse; }
    GkVertexuse* GetVertexusePointer() const { return m_pVertexuse; }
    GkBSplineCurve* GetUVTrimCurve() const;

    // What the builders link (user kind 16004 loopuse or 16013 shell).
    unsigned long GetUserKind() const { return m_lUserKind; }
    void* GetUser() const { return m_pUser; }
    __attribute__((always_inline)) void SetUser(unsigned long kind, void* user)
    {
        gktopo_NoteEdit(this);
        m_lUserKind = (int32_t)kind;
        m_pUser = user;
    }
    __attribute__((always_inline)) void SetCCWEdgeuse(GkEdgeuse* edgeuse)
    {
        gktopo_NoteEdit(this);
        m_pCCWEdgeuse = edgeuse;
    }
    __attribute__((always_inline)) void SetCWEdgeuse(GkEdgeuse* edgeuse)
    {
        gktopo_NoteEdit(this);
        m_pCWEdgeuse = edgeuse;
    }
    __attribute__((always_inline)) void SetVertexuse(GkVertexuse* vertexuse)
    {
        gktopo_NoteEdit(this);
        m_pVertexuse = vertexuse;
    }

    // The pair's UV trim curve: takes the curve over (null removes the pair's
    // curve) and raises the edge tolerance to twice the given tolerance.
    void SetUVTrimCurve(GkBSplineCurve* curve, double tolerance);
    long CreateUVTrimCurve(double& deviation, GkBSplineCurve*& curve, GkSurface* surface) const;
    long NormalizedEvaluate(double t, int inUV, GkVector3d& point, GkVector3d* tangent) const;

    void Draw() const;

    // The sector between this use's face and its radial's, and loop corners.
    int IsTangentSector(double angleTolerance) const;
    int IsConvexRadialSector(unsigned long samples, int stepOff) const;
    int ClassifyCornerConvexity(double angleTolerance) const;

    // The edgeuse frame and the step-off into the face.
    long EvaluateBinormal(double t, int noTrimCurves, GkVector3d& point, GkVector3d& binormal, GkVector3d* tangent,
                          GkVector3d* normal, GkVector2d* uv) const;
    long EvaluateBinormalStepOff(double t, double distance, GkVector3d& point, GkVector3d& binormal,
                                 GkVector3d* tangent, GkVector3d* normal, GkVector3d* basePoint,
                                 GkVector3d* planeDirection) const;

    // Derivative surfaces along the edgeuse and along chains of edgeuses.
    long MakeDerivVectors(const GkContext& context, const GkDerivSurfDefinition& definition, double sampleFactor,
                          GkCurve* curve, int binormalMode, GkOrTy curveOrientation, GkVector2d& startDirection,
                          GkVector2d& endDirection, int unused, unsigned long vectorsPerSample,
                          GkTA<GkVector3d>& vectors) const;
    long CreateDerivativeSurface(const GkDerivSurfDefinition& definition, GkBSplineCurve* curve, int unused,
                                 GkBSplineSurface*& surface, unsigned long& vectorsPerSample,
                                 GkTA<GkVector3d>* vectors);
    long CreateDirectedDerivativeSurface(GkDerivSurfDefinition& definition, GkBSplineCurve* curve,
                                         GkBSplineCurve* guide, int unused, GkBSplineSurface*& surface) const;
    static long ComputeCompositeCrvAndDerivSurf(const GkDerivSurfDefinition& definition,
                                                const GkTA<GkCurve*>& curves, const GkTA<GkEdgeuse*>& edgeuses,
                                                int joinTangentContinuous, int noCorners,
                                                GkTA<GkCurve*>& resultCurves, GkTA<GkSurface*>& resultSurfaces);

protected:
    friend class GkBrep;
    friend class GkBrepData;
    friend class GkBrepConstructor;
    friend class GkEdge;
    friend class GkLoop;
    friend class GkLoopuse;
    friend class GkShell;

    int32_t m_lUserKind;             // 16004 loopuse, 16013 shell
    void* m_pUser;                   // the loopuse or the wire shell
    GkEdgeuse* m_pCCWEdgeuse;        // next in the loopuse's ring
    GkEdgeuse* m_pCWEdgeuse;         // previous in the ring
    GkVertexuse* m_pVertexuse;       // the use of the vertex this edgeuse starts at
    GkOrTy m_eOrientation;           // 1 along the edge curve, 2 against
    GkBSplineCurve* m_pUVTrimCurve;  // owned; null when the mate stores the pair's curve
};

// The point of a surface at a distance from a base point within the plane
// through it normal to a direction: x = (u, v).
class GkFindStepOffENFO : public GkEvalNFunctionsObject {
public:
    GkFindStepOffENFO(double distance, const GkVector3d& basePoint, const GkVector3d& planeDirection,
                      const GkSurface& surface);
    virtual ~GkFindStepOffENFO();
    virtual long Evaluate(const GkTA<double>& x, GkTA<double>& f, GkMatrix* jacobian, int& flag);

private:
    double m_dDistance;
    const GkVector3d& m_rBasePoint;
    const GkVector3d& m_rPlaneDirection;
    const GkSurface& m_rSurface;
};

// GkEdge readers of its edgeuse list, here where both classes are complete.
inline GkEdgeuse* GkEdge::GetPrimaryEdgeuse() const
{
    GK_ASSERT(GetList() != nullptr);
    return static_cast<GkEdgeuse*>(GetList());
}

inline int GkEdge::IsWire() const
{
    GkEdgeuse* primary = GetPrimaryEdgeuse();
    return primary ? primary->IsShellEdgeuse() : 1;
}

inline int GkEdge::IsLamina() const
{
    GkEdgeuse* head = static_cast<GkEdgeuse*>(GetList());
    return (GetSize() == 2 && head && head->IsLoopEdgeuse()) ? 1 : 0;
}

inline int GkEdge::IsManifold() const
{
    GkEdgeuse* head = static_cast<GkEdgeuse*>(GetList());
    return (GetSize() == 4 && head && head->IsLoopEdgeuse()) ? 1 : 0;
}

#endif
