#ifndef GKMERGE_H
#define GKMERGE_H

// The boolean engine: combines the primary B-rep A with the other B-rep B by
// union, intersection, subtraction, two merges or a split into pieces. A is
// changed in place and is the result; B is consumed unless the keep-operand
// switch is set or the operation is 4. A run uses the second topology mark
// of both operands for its own bookkeeping: callers lose their marks.

#include "GkObject.h"
#include "GkTArray.h"
#include "GkTopologyIntersector.h"

class GkBrep;
class GkContext;
class GkEdge;
class GkEdgeuse;
class GkFace;
class GkFaceuse;
class GkRegion;
class GkSurface;
class GkVertex;
template <class F, class S> class GkRelation;

// 0 union, 1 intersection, 2 subtraction, 3 merge keeping all faces, 4 merge
// of a subset, 5 split into pieces.
typedef long GkBooleanOperationType;

enum {
    GK_BOOLEAN_UNION = 0,
    GK_BOOLEAN_INTERSECTION = 1,
    GK_BOOLEAN_SUBTRACTION = 2,
    GK_BOOLEAN_MERGE = 3,
    GK_BOOLEAN_MERGE_SUBSET = 4,
    GK_BOOLEAN_SPLIT = 5
};

// Lets a host choose the faces of each face set at the intersection edges.
// The defaults select nothing and read the void flags of the regions.
class GkMergeCallBack {
public:
    virtual ~GkMergeCallBack() {}
    // Appends faces of A's set to keep (they stay) or remove (deleted at the end).
    virtual long BrepSelectFaces(GkBooleanOperationType operation, GkBrep* brep, int inVoid, GkTA<GkFace*>& keep,
                                 GkTA<GkFace*>& remove, GkTA<GkFace*>& faces);
    // Appends faces of B's set to keep (copied into A) or remove (left out).
    virtual long OtherSelectFaces(GkBooleanOperationType operation, GkBrep* other, int inVoid, GkTA<GkFace*>& keep,
                                  GkTA<GkFace*>& remove, GkTA<GkFace*>& faces);
    // The void flag of the region of the first edgeuse's shell.
    virtual int IsInVoidRegion(GkEdgeuse* first, GkEdgeuse* second);
    // The void flag of the region of the second edgeuse's shell.
    virtual int IsInOtherVoidRegion(GkEdgeuse* first, GkEdgeuse* second);
};

class GkMerge : public GkObject {
public:
    GkMerge(const GkContext& context, GkBrep* primary, GkBrep* other, double tolerance, double angleTolerance);
    // No operands yet: tolerance 1e-24, angle 30 degrees.
    explicit GkMerge(const GkContext& context);
    virtual ~GkMerge();
    GkMerge(const GkMerge&) = delete;
    GkMerge& operator=(const GkMerge&) = delete;

    void SetMergeCallBack(GkMergeCallBack* callBack) { m_pMergeCallBack = callBack; }
    void SetBooleanPostProcess(int on) { m_bBooleanPostProcess = on; }
    void SetCookieCutter(int on) { m_bCookieCutter = on; }
    // Imprinting never post-processes.
    void SetImprinting(int on)
    {
        m_bImprinting = on;
        if (on)
            m_bBooleanPostProcess = 0;
    }
    void SetKeepOperand(int on) { m_bKeepOperand = on; }
    void SetIgnoreSurafceTangency(int on) { m_sTopologyIntersector.m_bIgnoreSurfaceTangency = on; }
    GkTopologyIntersector* GetTopologyIntersector() { return &m_sTopologyIntersector; }

    // The run; on success of operations 0 to 4 the result is A.
    long ManifoldBoolean(GkBooleanOperationType operation, GkBrep*& result);
    long NonManifoldBoolean(GkBooleanOperationType operation, GkBrep*& result);

    // Result assembly.
    long MergeVertex(GkVertex* vertex, GkRegion* region, GkVertex*& result);
    long MergeEdge(GkEdgeuse* edgeuse, GkRegion* region, GkEdge*& result);
    long MakeFaceuse(GkFaceuse* faceuse, GkRegion* region);
    long ProcessWires(GkBooleanOperationType operation);
    long FixFoundFaceCoincidence(GkFace* face, GkFace* otherFace, GkTA<GkFace*>& faces, GkTA<GkFace*>& otherFaces,
                                 int& restart);
    long BooleanPostProcess(int all);

    // Operations over many B-reps.
    long PiecewiseMerge(GkRelation<GkSurface, GkSurface>* surfaces, int unused, int separatePieces,
                        GkBrep*& result);
    static long BooleanTrees(GkTA<GkBrep*>& breps, GkTA<long>& codes);
    static long BrepSlicer(const GkContext& context, GkTA<GkBrep*>& solids, GkTA<GkBrep*>& tools,
                           GkTA<GkBrep*>& results);
    static long VolumeDecompose(const GkContext& context, GkTA<GkBrep*>& solids, GkTA<GkBrep*>& volumes);
    static long BreakVolumes(GkBrep* brep, GkTA<GkBrep*>& pieces);
    static long BrepCutter(const GkContext& context, int primaryCut, int common, int otherCut,
                           GkTA<GkBrep*>& primaries, GkTA<GkBrep*>& others, GkTA<GkBrep*>& primaryPieces,
                           GkTA<GkBrep*>& commonPieces, GkTA<GkBrep*>& otherPieces);

protected:
    GkMergeCallBack* m_pMergeCallBack; // not owned
    int m_bBooleanPostProcess;
    int m_bManifold;
    int m_bCookieCutter;
    int m_bImprinting;
    GkTopologyIntersector m_sTopologyIntersector;
    int m_bKeepOperand;
    GkTA<GkVertex*> m_aCommonVertices;
    GkTA<GkVertex*> m_aOtherCommonVertices;
    GkTA<GkEdge*> m_aCommonEdges;
    GkTA<GkEdge*> m_aOtherCommonEdges;

public:
    // Made by operation 5; they belong to whoever takes them.
    GkTA<GkBrep*> m_aPieces;
    GkTA<GkBrep*> m_aOtherPieces;
};

#endif
