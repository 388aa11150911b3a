#ifndef GKPOLYINTERSECTOR_H
#define GKPOLYINTERSECTOR_H

// Intersects two polygon B-reps face against face, inserts the intersection
// segments into both and keeps a one-to-one relation between the elements of
// the two that coincide (vertex with vertex, edge with edge, face with face).
// The polygon booleans hold one by value; the same B-rep may take both roles.
//
// The relation maps hold raw pointers: an element must lose its relation
// before, or when, it is deleted.

#include "GkTArray.h"
#include "GkVector3d.h"

class GkContext;
class GkExtent3d;
class GkLineSegClass;
class GkPolyRelationMap;
class GkObject;
class GkPolyBrep;
class GkPolyEdge;
class GkPolyFace;
class GkPolyVertex;
class GkTopology;

class GkPolyIntersector {
public:
    explicit GkPolyIntersector(const GkContext& context);
    GkPolyIntersector(const GkContext& context, GkPolyBrep* brep, GkPolyBrep* other, double tolerance,
                      double angle);
    ~GkPolyIntersector();

    // The relation store.
    long Relate(GkObject* brepElement, GkObject* otherElement);
    long RemoveRelationship(GkTopology* brepElement, GkTopology* otherElement);
    GkObject* GetOther(GkObject* brepElement) const;
    GkObject* GetBrep(GkObject* otherElement) const;
    void GetCommonEdges(GkTA<GkPolyEdge*>& brepEdges, GkTA<GkPolyEdge*>& otherEdges) const;
    void GetCommonVertices(GkTA<GkPolyVertex*>& brepVertices, GkTA<GkPolyVertex*>& otherVertices) const;
    long DeleteFaces(const GkTA<GkPolyFace*>& faces);
    void Validate();
    void DrawRelatedObjects() {}

    // Intersection and insertion.
    long IntersectInsertRelate();
    long IIRFaces(GkPolyFace* first, GkPolyFace* second, const GkExtent3d* box);
    long MergeLineSegOnFaces(GkPolyFace* first, GkPolyFace* second, double tolerance, const GkVector3d& start,
                             const GkVector3d& vector, GkPolyEdge* firstEdge, GkPolyEdge* secondEdge,
                             int& changed);
    long MergeLineSegClasses(GkLineSegClass& first, GkLineSegClass& second, int& changed);
    long MergeCoincidentFaces(GkPolyFace* first, GkPolyFace* second);
    // The distance goes to the out parameter; the status is the result.
    static long DistanceFromPointToFace(GkVector3d point, GkPolyFace* face, double& distance);

    // Vertex repair after the insertion.
    long FixGaps(GkTA<GkPolyVertex*>& vertices, int& changed);
    long FixRelationsAtVertex(GkPolyVertex* brepVertex, GkPolyVertex* otherVertex, int& changed);
    long SplitEdgesAroundVertex(int side, GkPolyVertex* vertex, GkTA<GkPolyVertex*>& made);
    long CheckAndSplitEdgesAroundVertex(int side, GkPolyVertex* vertex, GkTA<GkPolyVertex*>& removed,
                                        GkTA<GkPolyVertex*>& kept, GkTA<GkPolyEdge*>& changed);
    long CheckForSqueezeVertices(GkPolyVertex* brepVertex, GkPolyVertex* otherVertex,
                                 GkTA<GkPolyVertex*>& removed, GkTA<GkPolyVertex*>& kept,
                                 GkTA<GkPolyEdge*>& changed);
    long BrepCombineCoincidentVertices(GkPolyVertex* keep, GkPolyVertex* remove, GkPolyVertex*& removedVertex,
                                       GkPolyVertex*& keptVertex, GkTA<GkPolyEdge*>& changed);
    long OtherBrepCombineCoincidentVertices(GkPolyVertex* keep, GkPolyVertex* remove,
                                            GkPolyVertex*& removedVertex, GkPolyVertex*& keptVertex,
                                            GkTA<GkPolyEdge*>& changed);

    // For the owner.
    const GkContext& GetContext() const { return *m_pContext; }
    GkPolyBrep* GetPolyBrep() const { return m_pBrep; }
    GkPolyBrep* GetOtherPolyBrep() const { return m_pOther; }
    double GetTolerance() const { return m_dTolerance; }
    double GetAngleTolerance() const { return m_dAngle; }
    int GetTopologyChanged() const { return (int)m_bTopologyChanged; }
    int GetTrimmingPlane(GkVector3d& point, GkVector3d& normal) const
    {
        point = m_sTrimPoint;
        normal = m_sTrimNormal;
        return (int)m_bTrimming;
    }
    // Written by the merge object only.
    void SetTrimmingPlaneFields(const GkVector3d& point, const GkVector3d& normal)
    {
        m_sTrimPoint = point;
        m_sTrimNormal = normal;
        m_bTrimming = 1;
    }

private:
    GkPolyIntersector(const GkPolyIntersector&) = delete;
    GkPolyIntersector& operator=(const GkPolyIntersector&) = delete;

    // The merge moving a face relates elements whose partners it has just
    // looked up and found missing; it says which, so they are not looked up
    // again.
    friend class GkPolyMerge;
    // IntersectInsertRelate that, given closed, also answers there whether
    // the brep as it came is a closed manifold (every edge on exactly two
    // faces that run against each other), from the walk filing its faces.
    long my_IntersectInsertRelate(int* closed);
    long my_Relate(GkObject* a, GkObject* b, const GkObject* unrelated1, const GkObject* unrelated2);
    // Drops every relation of an element of the other that is going away.
    void my_Forget(GkObject* otherElement);
    // my_Forget of each element in turn; the look-ups are started together.
    void my_ForgetAll(GkObject* const* otherElements, unsigned long count);

    void my_Drop(GkObject* brepElement, GkObject* otherElement);
    long my_Combine(int side, GkPolyVertex* keep, GkPolyVertex* remove, GkPolyVertex*& removedVertex,
                    GkPolyVertex*& keptVertex, GkTA<GkPolyEdge*>& changed);

    int32_t m_bTopologyChanged;
    const GkContext* m_pContext; // borrowed
    GkPolyBrep* m_pBrep;         // borrowed
    GkPolyBrep* m_pOther;        // borrowed; may be the brep
    GkPolyRelationMap* m_pForward; // brep element -> other element
    GkPolyRelationMap* m_pInverse; // other element -> brep element
    double m_dTolerance;
    double m_dAngle; // radians; kept for the owner
    int32_t m_bTrimming;
    GkVector3d m_sTrimPoint;
    GkVector3d m_sTrimNormal; // the far side is the one it points to
};

#endif
