#ifndef GKOFFSETEXECUTIVE_H
#define GKOFFSETEXECUTIVE_H

// The offset and shelling executive: offsets every face of a solid by a
// signed distance, closes the gaps along edges and at vertices (or extends
// the offset faces until they meet), and merges and sews the pieces into an
// offset solid or a shell. The same run replaces chosen faces of a B-rep by
// given surfaces (the local operation). All geometry comes from a geometry
// creation object; the executive keeps the links between the input's
// elements and the pieces built for them.

#include "GkOffsetGeometryCreation.h"
#include "GkRelation.h"
#include "GkSurfaceEnums.h"
#include "GkTArray.h"

#include <cstdint>

class GkBrep;
class GkBSplineCurve;
class GkContext;
class GkCurve;
class GkEdge;
class GkEdgeuse;
class GkExtent2d;
class GkFace;
class GkFaceuse;
class GkMapPtrToPtr;
class GkSurface;
class GkVertex;

// What an executive runs: an offset or shell, or the local operation.
typedef int32_t GkOffsetOperationType;
enum : int32_t {
    GK_OFFSET_OPERATION_OFFSET = 0, // offset or shell
    GK_OFFSET_OPERATION_LOCAL = 3   // local face replacement
};

// Surface/surface intersection results handed between the executive and the
// geometry creation object. The record never owns the curves it lists.
class GkSSIData {
public:
    GkSSIData();
    ~GkSSIData();
    GkSSIData(const GkSSIData&) = delete;
    GkSSIData& operator=(const GkSSIData&) = delete;

    GkTA<GkCurve*> m_aCurves;
    GkTA<GkBSplineCurve*> m_aFirstUVCurves;
    GkTA<GkBSplineCurve*> m_aSecondUVCurves;
    GkTA<GkTsectCurveType> m_aCurveTypes;
    GkTA<double> m_aParameters;
};

class GkOffsetExecutive {
public:
    GkOffsetExecutive(GkContext const& context, GkOffsetOperationType operationType,
                      GkOffsetGeometryCreation* geometry, GkBrep* brep);

    // ---- virtual operations, in their fixed order --------------------------
    virtual long DoSolidOffset(GkBrep*& result, int unmerged);                          // 0
    virtual long BuildOffsetOfEdgeuses(GkEdgeuse* edgeuse, GkEdgeuse* other);            // 1
    virtual long BuildOffsetOfVertex(GkVertex* vertex, GkTA<GkCurve*>& curves, GkTA<GkOrTy>& orientations,
                                     GkSurface*& surface);                               // 2
    // Frees the shell face list and the extended surface cache; neither the
    // offset B-rep nor the cached surfaces.
    virtual ~GkOffsetExecutive(); // 3

    GkOffsetExecutive(const GkOffsetExecutive&) = delete;
    GkOffsetExecutive& operator=(const GkOffsetExecutive&) = delete;

    // ---- entry points -------------------------------------------------------
    // Replaces the offset surfaces of the B-rep's faces by B-spline
    // approximations within the tolerance.
    static long ReplaceImplicitOffsets(GkBrep* brep, double tolerance);
    // Offsets every face (inset for a negative distance). On success the
    // input B-rep is deleted and the result is the caller's; on failure the
    // input is left as it was and the result is null.
    static long OffsetBrep(GkContext const& context, GkBrep* brep, double distance, int extendConvexEdges,
                           int mergeResults, double tolerance, GkBrep*& result);
    // Hollows the solid leaving the given faces open, or builds a solid from
    // the shell, or (faces only) hands out the offset faces alone. Any
    // non-null result is the caller's, also when 1001 says the shell is not
    // a manifold solid.
    static long ShellBrep(GkContext const& context, GkBrep* brep, double distance, int extendConvexEdges,
                          int mergeResults, int createSolid, int facesOnly, GkTA<GkFace*> const& faces,
                          double tolerance, GkBrep*& result);

    // ---- options ------------------------------------------------------------
    void SetInset(int inset) { m_bInset = inset; }
    void SetExtendConvexEdges(int extend) { m_bExtendConvexEdges = extend; }
    void SetMergeResults(int merge) { m_bMergeResults = merge; }
    void SetCreateOffsetSolid(int create) { m_bCreateOffsetSolid = create; }
    int GetInset() const { return m_bInset; }
    int GetExtendConvexEdges() const { return m_bExtendConvexEdges; }
    // The B-rep of pieces of the last run, or null; the caller deletes it.
    GkBrep* GetOffsetBrep() const { return m_pOffsetBrep; }
    void SetShellFaces(GkTA<GkFace*> const& faces);
    void GetShellFaces(GkTA<GkFace*>& faces) const;
    double GetTangencyTolDegrees() const;

    // ---- the runs and their steps ---------------------------------------------
    long DoExtendedOffset(GkBrep*& result);
    long PiecewiseMerge(GkBrep*& result);
    long MapEdgeuses(GkFaceuse* faceuse, GkFace* face);
    GkEdgeuse* GetOffsetEdgeuse(GkEdgeuse const* edgeuse);
    long BuildOffsetOfFaceuse(GkFaceuse* faceuse, GkTA<GkSurface*>& surfaces, GkSSIData& ssiData);
    long SyncronizeOffsetEdgeuses(GkEdgeuse* first, GkEdgeuse* second, GkTA<GkEdgeuse*>& firstPairs,
                                  GkTA<GkEdgeuse*>& secondPairs, GkTA<GkEdgeuse*>& firstGaps,
                                  GkTA<GkEdgeuse*>& secondGaps);
    long FillGapEdgeuses(GkEdge* edge, GkTA<GkEdgeuse*> const& gaps, GkTA<GkFace*> const& faces);
    long GetCreateExtendedSurface(GkSurface* surface, GkExtent2d& domain, GkSurface*& extended);
    long BuildFilletOffsetsOfFaceuse(GkFaceuse* faceuse);
    long BuildSideWallOfEdgeuse(GkEdgeuse* edgeuse);
    long RemoveExcessFaces(GkBrep* merged);

protected:
    int IsShellFace(GkFace const* face) const;
    // The upward faceuse of the face, or its other faceuse when the region
    // of the upward one's shell is not void (byVoid) or not the input's
    // infinite region (otherwise).
    GkFaceuse* InputFaceuse(GkFace* face, int byVoid) const;
    long CopyShellFace(GkFace* face, GkFaceuse* faceuse);
    long CreateOffsetBrep();
    // The face, edge and extension steps of the extended run.
    long ExtendedPieces();
    // Frees the extended surfaces no face took and empties the cache.
    void ReleaseExtendedSurfaces();

    GkContext const* m_pContext;
    GkOffsetOperationType m_eOperationType;
    GkOffsetGeometryCreation* m_pGeometry;
    GkBrep* m_pBrep;
    GkBrep* m_pOffsetBrep;
    int m_bInset;
    int m_bExtendConvexEdges;
    int m_bMergeResults;
    int m_bCreateOffsetSolid;
    GkTA<GkFace*>* m_pShellFaces;
    GkRelation<GkFaceuse, GkFace> m_sFaceuseRelation;
    GkRelation<GkEdgeuse, GkEdgeuse> m_sEdgeuseRelation;
    GkRelation<GkEdge, GkFace> m_sEdgeRelation;
    GkRelation<GkVertex, GkFace> m_sVertexRelation;
    GkRelation<GkFace, GkFace> m_sFaceRelation;
    GkMapPtrToPtr* m_pExtendedSurfaces;
    int m_bFacesOnly;
};

#endif
