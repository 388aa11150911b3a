#ifndef GKTOPOLOGYINTERSECTOR_H
#define GKTOPOLOGYINTERSECTOR_H

// Intersects two B-reps into each other: wherever they touch, cross or
// overlap both receive vertices and edges at the same places, and every such
// pair is related one to one as (element of the primary B-rep A, element of
// the other B-rep B). The boolean engine embeds one; fillets, offsets and
// features use one directly, registering the surface intersections they
// already know.

#include "GkObject.h"
#include "GkSArray.h"
#include "GkSurfaceEnums.h"
#include "GkTArray.h"

#include <type_traits>

class GkBrep;
class GkContext;
class GkCurve;
class GkCurveClass;
class GkEdge;
class GkExtent3d;
class GkFace;
class GkMapPtrToPtr;
class GkPointClass;
class GkSurface;
class GkTopology;
class GkVector3d;
class GkVertex;

// The known intersection of one surface pair. All five arrays are none for a
// pair registered as not intersecting; otherwise all five exist and belong,
// with every curve in the three curve arrays, to the table.
struct GkIntersectionResults {
    GkTA<GkCurve*>* m_pCurves = nullptr;
    GkTA<GkCurve*>* m_pUVCurves1 = nullptr;
    GkTA<GkCurve*>* m_pUVCurves2 = nullptr;
    GkTA<GkTsectCurveType>* m_pTypes = nullptr;
    GkTA<double>* m_pDeviations = nullptr;
};

static_assert(std::is_trivially_copyable<GkIntersectionResults>::value, "results are copied bytewise");

// Registrations k of the three parallel arrays: (first surface, second
// surface, results). The surfaces are not owned.
class GkIntersectionTable : public GkObject {
public:
    explicit GkIntersectionTable(const GkContext& context);
    virtual ~GkIntersectionTable();

    GkTA<GkSurface*> m_aFirstSurfaces;
    GkTA<GkSurface*> m_aSecondSurfaces;
    GkSArray<GkIntersectionResults> m_aResults;
};

class GkTopologyIntersector {
public:
    // Serves only DeleteFaces: no operands, no relation maps.
    explicit GkTopologyIntersector(const GkContext& context);
    GkTopologyIntersector(const GkContext& context, GkBrep* primary, GkBrep* other, double approximationTolerance,
                          double angleTolerance);
    ~GkTopologyIntersector();
    GkTopologyIntersector(const GkTopologyIntersector&) = delete;
    GkTopologyIntersector& operator=(const GkTopologyIntersector&) = delete;

    GkBrep* GetPrimaryBrep() const { return m_pBrep; }
    GkBrep* GetOtherBrep() const { return m_pOther; }
    void SetPrimaryBrep(GkBrep* brep) { m_pBrep = brep; }
    void SetOtherBrep(GkBrep* brep) { m_pOther = brep; }
    void Set3DApproximationTolerance(double tolerance) { m_d3DApproxTolerance = tolerance; }
    double Get3DApproximationTolerance() const { return m_d3DApproxTolerance; }
    double GetAngleTolerance() const { return m_dAngleTolerance; }

    // Relations, always (element of A, element of B).
    long Relate(GkObject* primary, GkObject* other);
    long RemoveRelationship(GkTopology* primary, GkTopology* other);
    GkTopology* GetOther(GkObject* primary) const;
    GkTopology* GetBrep(GkObject* other) const;
    void GetCommonEdges(GkTA<GkEdge*>& primaryEdges, GkTA<GkEdge*>& otherEdges) const;
    void GetCommonVertices(GkTA<GkVertex*>& primaryVertices, GkTA<GkVertex*>& otherVertices) const;
    // Empties both relation maps.
    void ClearRelations();
    long SetSubset(const GkTA<GkObject*>& elements);
    int IsInSubset(const void* element) const;
    int HasSubset() const { return m_pSubset != nullptr; }

    // Known surface intersections.
    long RegisterExistingSSI(GkSurface* first, GkSurface* second, const GkTA<GkCurve*>& curves,
                             const GkTA<GkCurve*>& uvCurves1, const GkTA<GkCurve*>& uvCurves2,
                             const GkTA<GkTsectCurveType>& types, const GkTA<double>& deviations);
    long CheckIfHaveExistingSSI(const GkContext& context, const GkSurface* first, const GkSurface* second, int& found,
                                GkTA<GkCurve*>& curves, GkTA<GkCurve*>& uvCurves1, GkTA<GkCurve*>& uvCurves2,
                                GkTA<GkTsectCurveType>& types, GkTA<double>& deviations);
    long ClearExistingSSI();

    // The run and its stages.
    long IntersectInsertRelate();
    long IIRVertexBrep(GkVertex* vertex, GkBrep* brep, int vertexIsOthers);
    long IIREdgeBrep(GkEdge* edge, GkBrep* brep, int edgeIsOthers, int fullSolve);
    long IIRSurfs(GkSurface* primarySurface, GkSurface* otherSurface, const GkExtent3d* pairBox);

    // Inserting one curve into faces of both B-reps.
    long MergeCurveOnSurfaces(GkSurface* primarySurface, GkSurface* otherSurface, double tolerance, GkCurve* curve,
                              GkCurve* primaryUVCurve, GkCurve* otherUVCurve, GkEdge* primaryEdge, GkEdge* otherEdge,
                              int& changed);
    long MergeFilletEdgeOnSurfaces(GkSurface* primarySurface, GkSurface* otherSurface, double tolerance,
                                   GkCurve* curve, GkCurve* primaryUVCurve, GkCurve* otherUVCurve,
                                   GkEdge* primaryEdge, GkEdge* otherEdge, int& changed);
    long MergeCoincidentSurfaces(GkSurface* primarySurface, GkSurface* otherSurface, GkTA<GkFace*>& primaryFaces,
                                 GkTA<GkFace*>& otherFaces);

    // Open ends and face deletion.
    long CloseIntersectionLoop(GkVertex* vertex, int& changed);
    long ReIntersectAtVertex(GkVertex* vertex, GkVertex* otherVertex, int& changed);
    long FixGaps(const GkTA<GkVertex*>& openEnds, int& changed);
    long DeleteFaces(const GkTA<GkFace*>& faces);

    // The two classifications of one curve, against A and against B.
    long MergeCurveClasses(GkCurveClass& primaryClass, GkCurveClass& otherClass, int mergePoints, int& changed);
    long FixupClassifications(GkCurveClass& primaryClass, GkCurveClass& otherClass);
    long FixEndPointClass(unsigned long k, GkCurveClass& primaryClass, GkCurveClass& otherClass,
                          const GkVector3d& point, int& squeezed);
    long FixMidPointClass(GkPointClass& primaryInterior, GkPointClass& otherInterior);
    long CheckForSqueezeVertices(GkVertex* primaryVertex, GkVertex* otherVertex, GkTA<GkVertex*>& squeezed,
                                 GkTA<GkVertex*>& replacements, GkTA<GkEdge*>& deletedEdges);

    // Written directly by the owners.
    int m_nLaminaEdgeMode;        // 0 none, 1 both, 2 A's only, 3 B's only
    int m_bWireEdges;             // wire edges of both take part
    int m_bIntersectionsInserted; // set here, cleared by the owner
    int m_bIgnoreTangency;        // classifications ignore tangency
    int m_bIgnoreSurfaceTangency; // tangential pairs along edges of both faces are left alone

protected:
    const GkContext* m_pContext;
    GkBrep* m_pBrep;  // A, not owned
    GkBrep* m_pOther; // B, not owned
    GkMapPtrToPtr* m_pPrimaryToOther;
    GkMapPtrToPtr* m_pOtherToPrimary;
    double m_d3DApproxTolerance;
    double m_dAngleTolerance; // radians
    GkIntersectionTable* m_pIntersectionTable;
    GkMapPtrToPtr* m_pSubset; // key and value the same element
};

static_assert(!std::is_polymorphic<GkTopologyIntersector>::value, "embedded by value, no virtual operations");

#endif
