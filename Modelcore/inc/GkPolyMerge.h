#ifndef GKPOLYMERGE_H
#define GKPOLYMERGE_H

// The polygon merge engine: booleans of two polygon B-reps (the brep, edited
// into the result, and the other, consumed), face groups, coplanar cleanup
// and moving single faces from the other into the brep. One object serves
// one operation: construct, set switches, run, destroy.

#include "GkObject.h"
#include "GkPolyIntersector.h"
#include "GkTArray.h"
#include "GkVector3d.h"

#include <cstdint>

class GkContext;
class GkPolyBrep;
class GkPolyFace;

// 0 union, 1 intersection, 2 difference (brep minus other), 3 merge of both
// surfaces, 4 merge keeping the other alive, 5 extraction of face groups.
typedef uint32_t GkPolyBooleanOperationType;

// Exported text buffer written by SetMaxPath; nothing in the library reads it.
extern char s_maxpath[2560];
// Copies the text, cut to fit the buffer.
void SetMaxPath(char* path);

class GkPolyMerge : public GkObject {
public:
    explicit GkPolyMerge(const GkContext& context);
    GkPolyMerge(const GkContext& context, GkPolyBrep* brep, GkPolyBrep* other, double tolerance, double angle);
    virtual ~GkPolyMerge();

    void SetRemoveCoPlanarEdges(int value) { m_bRemoveCoPlanarEdges = value; }
    void SetRemoveOnlyInvisibleEdges(int value) { m_bRemoveOnlyInvisibleEdges = value; }
    void SetCookieCutter(int value) { m_bCookieCutter = value; }
    void SetImprinting(int value) { m_bImprinting = value; }
    void GetExtractedBrepFaces(GkTA<GkPolyBrep*>& list);
    void GetExtractedOtherFaces(GkTA<GkPolyBrep*>& list);
    void SetTrimmingPlane(const GkVector3d& point, const GkVector3d& normal);

    // A boolean that succeeds consumes the other operand (merge 4 keeps it);
    // a failed one, refused or thrown, leaves both operands to the caller.
    long ManifoldBoolean(GkPolyBooleanOperationType operation, GkPolyBrep*& result);
    long CleanupCoPlanarFaces();
    long RemoveCoPlanarEdges();
    // Moves one face of the other into the brep, stitched to what is there.
    // With a list, the faces of the list that are still to move.
    long MakeFace(GkPolyFace* face, int reverse, const GkTA<GkPolyFace*>* faces = nullptr);
    long FixSelfIntersection();
    // Moves the other's vertices within the tolerance onto the nearest
    // vertex, then edge, then face of the brep; the brep is only read.
    long DoVertexSnappingBeforeBoolean(double tolerance);

    // Makes two lamina loops (one in each B-rep) coincide vertex for vertex:
    // tiny edges cleared, then each loop's vertices snapped onto the other
    // and the edges they land on split. The removed lists receive every edge
    // taken out of a loop; they may name edges that no longer exist.
    static long SnapLaminaLoopsTogether(const GkContext& context, GkTA<GkPolyEdge*>& first,
                                        GkTA<GkPolyEdge*>& second, double tolerance,
                                        GkTA<GkPolyEdge*>& firstRemoved, GkTA<GkPolyEdge*>& secondRemoved);
    // Joins two open B-reps along their close boundaries (unmarked lamina
    // edges): result is brep with the other's faces, the other deleted; null
    // when either has no open boundary.
    static long SewBrepsAlongBoundaries(const GkContext& context, GkPolyBrep* brep, GkPolyBrep* other,
                                        double tolerance, GkPolyBrep*& result);
    // Cuts the brep along the trace of a closed boundary loop of the other
    // lying on it, removes what the trace encloses and sews the other in.
    static long CutHoleAndJoin(const GkContext& context, GkPolyBrep* brep, GkPolyBrep* other, double tolerance,
                               GkPolyBrep*& result);

    // Read-only views for callers and tests.
    int GetRemoveCoPlanarEdges() const { return (int)m_bRemoveCoPlanarEdges; }
    int GetRemoveOnlyInvisibleEdges() const { return (int)m_bRemoveOnlyInvisibleEdges; }
    int GetImprinting() const { return (int)m_bImprinting; }
    int GetCookieCutter() const { return (int)m_bCookieCutter; }
    GkPolyIntersector& GetIntersector() { return m_sIntersector; }

private:
    GkPolyMerge(const GkPolyMerge&) = delete;
    GkPolyMerge& operator=(const GkPolyMerge&) = delete;

    // prebuilt, when given, holds the model's edges as the pass would list
    // them, each carrying its position there, made by the caller's own walk
    // over the unchanged model.
    long my_CoplanarPass(GkPolyBrep* brep, int cleanup, GkTA<GkPolyEdge*>* prebuilt = nullptr);
    void my_Forget(GkObject* otherElement);

    int32_t m_bRemoveCoPlanarEdges;
    int32_t m_bRemoveOnlyInvisibleEdges;
    int32_t m_bImprinting;
    int32_t m_bCookieCutter;
    GkPolyIntersector m_sIntersector;
    GkTA<GkPolyBrep*> m_sExtractedBrepFaces;
    GkTA<GkPolyBrep*> m_sExtractedOtherFaces;
};

#endif
