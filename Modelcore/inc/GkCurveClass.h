#ifndef GKCURVECLASS_H
#define GKCURVECLASS_H

// How one curve, over one parameter interval, lies against the topology of a
// B-rep: the interval cut at breakpoints into contiguous pieces, each with the
// point class of its start, of its interior and of its end. Producers insert
// point classes and classified pieces, then decide the unknown interiors;
// consumers merge the pieces into the B-rep or extract their geometry.
//
// Virtual slots: 0-1 destructor, 2 Notify, 3 GetType, 4 IsKindOf, 5 Dump,
// 6 AssertValid, 7 IntersectVertices, 8 IntersectEdges.

#include "GkExtent1d.h"
#include "GkObject.h"
#include "GkPointClass.h"
#include "GkVector3d.h"

#include <type_traits>

class GkBSplineCurve;
class GkContext;
class GkCurve;
class GkEdge;
class GkFace;
class GkSolutionArray;
class GkSurface;
class GkVertex;
template <class T> class GkTA;

// Where a parameter falls relative to one piece: 0 at its start breakpoint,
// 1 inside, 2 at its end breakpoint, 3 invalid (never produced by a lookup).
typedef long GkIntervalPosition;

// One piece: its parameter range and the classes of its start, interior and
// end. A plain value moved bytewise inside the classification's storage.
class GkCurveInterval {
public:
    GkCurveInterval() {}
    explicit GkCurveInterval(const GkExtent1d& extent) : m_sExtent(extent) {}

    void Dump() const;
    void Draw() const;

    GkExtent1d m_sExtent;
    GkPointClass m_sStartClass;
    GkPointClass m_sInteriorClass;
    GkPointClass m_sEndClass;
};

static_assert(std::is_trivially_copyable<GkCurveInterval>::value, "pieces are moved bytewise");

class GkCurveClass : public GkObject {
public:
    // With a buffer the pieces live in it (borrowed, capacity at least 1)
    // until they outgrow it; without one (capacity ignored) the
    // classification owns 16 slots. One unknown piece over the interval.
    GkCurveClass(const GkCurve* curve, const GkExtent1d& interval, const GkCurve* uvCurve, double tolerance,
                 unsigned long capacity, GkCurveInterval* buffer);
    virtual ~GkCurveClass();

    // ---- virtual operations, in their fixed order ---------------------------
    virtual long GetType() const { return 16200; }
    virtual int IsKindOf(long id) const { return id == 16200 || GkObject::IsKindOf(id); }
    virtual void Dump() const;
    // Where the curve passes through the vertices, and meets or runs along
    // the edges, of a face on the given surface.
    virtual long IntersectVertices(const GkTA<GkVertex*>& vertices, const GkSurface& surface, int surfaceCheck);
    virtual long IntersectEdges(const GkTA<GkEdge*>& edges, const GkSurface& surface, int surfaceCheck,
                                GkSurface* workingSurface);

    // ---- storage --------------------------------------------------------------
    void SetSize(unsigned long n);
    void InsertAt(unsigned long index, const GkCurveInterval& piece);
    void RemoveAt(unsigned long index);

    // ---- access ---------------------------------------------------------------
    unsigned long GetSize() const { return m_lSize; }
    unsigned long GetCapacity() const { return m_lAllocSize; }
    int IsStorageBorrowed() const { return (int)m_bUserArray; }
    GkCurveInterval& operator[](unsigned long k);
    const GkCurveInterval& operator[](unsigned long k) const;
    GkCurveInterval GetAt(unsigned long k) const;
    const GkCurve* GetCurve() const { return m_pCurve; }
    void SetCurve(const GkCurve* curve) { m_pCurve = curve; }
    const GkCurve* GetUVCurve() const { return m_pUVCurve; }
    GkExtent1d GetInterval() const { return m_sInterval; }
    double GetTolerance() const { return m_dTolerance; }
    void SetTolerance(double tolerance) { m_dTolerance = tolerance; }
    int GetIsRayfire() const { return m_bIsRayfire; }
    void SetIsRayfire(int rayfire) { m_bIsRayfire = rayfire; }
    int GetIgnoreTangency() const { return m_bIgnoreTangency; }
    void SetIgnoreTangency(int ignore) { m_bIgnoreTangency = ignore; }
    void SetDo3DRefinement(int refine) { m_bDo3DRefinement = refine; }
    GkPointClass* PointClassIndex(unsigned long k, double& t) const;
    GkPointClass* PointClassMate(unsigned long k) const;
    long UpdatePointClass(unsigned long k, const GkPointClass& pc);

    // ---- lookup and edits -------------------------------------------------------
    long FindInterval(double t, double tRef, double tolerance, unsigned long& index, double& distance,
                      GkIntervalPosition& position) const;
    long FindPointClass(double t, double tolerance, GkPointClass& pc) const;
    long InsertPointClass(const GkPointClass& pc, double t, double tRef, int& inserted);
    GkIntervalPosition FindBestSqueezeEnd(unsigned long k);
    long SqueezeInterval(unsigned long k, GkIntervalPosition position, int allowEnds);
    void Draw() const {}
    void DrawFaces() const {}

    // ---- coincidence tests ------------------------------------------------------
    int AreCoincidentMaybe(const GkCurveClass& other, unsigned long k, GkIntervalPosition& position) const;
    long TestForPartialCoincidentEdges(GkCurveClass& other, double& distance, GkBSplineCurve*& piece) const;

    // ---- interval insertion and homogenizing ----------------------------------
    long InsertCurveInterval(const GkCurveInterval& piece);
    long Homogenize(GkCurveClass& other);
    long CleanupAndValidate(GkCurveClass& other);

    // ---- classification against topology -------------------------------------
    long IntersectTSBound(const GkFace* face);
    long InsertTopologyIntersections(GkSolutionArray& solutions);
    long ClassifyFaceInterval(unsigned long i, int sampling, const GkFace* face, const GkFace* onFace);

    // ---- merging and extraction -------------------------------------------------
    long MergePointClass(unsigned long k, GkTA<GkEdge*>* edges, GkTA<GkVertex*>* vertices);
    long MergeInterval(unsigned long i, GkTA<GkFace*>* faces, GkTA<GkEdge*>* edges, GkTA<GkVertex*>* vertices);
    long MergeIntervals(GkTA<GkFace*>* faces, GkTA<GkEdge*>* edges, GkTA<GkVertex*>* vertices);
    long MergeClassifications(GkCurveClass& other, int mergePoints, GkTA<GkFace*>* faces,
                              GkTA<GkFace*>* otherFaces, GkTA<GkEdge*>* edges, GkTA<GkEdge*>* otherEdges,
                              GkTA<GkVertex*>* vertices, GkTA<GkVertex*>* otherVertices);
    long ExtractGeometry(const GkContext& context, GkCurveClass& other, GkTA<GkCurve*>& curves,
                         GkTA<GkCurve*>* uvCurves, GkTA<GkCurve*>* otherUVCurves, GkTA<GkVector3d>* points);

protected:
    const GkCurve* m_pCurve;   // not owned
    const GkCurve* m_pUVCurve; // not owned, may be null
    double m_dTolerance;
    GkExtent1d m_sInterval;
    long m_bUserArray;
    GkCurveInterval* m_pData;
    unsigned long m_lSize;
    unsigned long m_lAllocSize;
    int m_bIgnoreTangency;
    int m_bIsRayfire;
    int m_bDo3DRefinement;

private:
    GkCurveClass(const GkCurveClass&) = delete;
    GkCurveClass& operator=(const GkCurveClass&) = delete;
};

// The classification of a fillet's side-edge curve: only the vertices at the
// ends of its interval count, and edges are not intersected.
class GkFilletSideEdgeCurveClass : public GkCurveClass {
public:
    GkFilletSideEdgeCurveClass(const GkCurve* curve, const GkExtent1d& interval, const GkCurve* uvCurve,
                               double tolerance, unsigned long capacity, GkCurveInterval* buffer);
    virtual ~GkFilletSideEdgeCurveClass();

    virtual long IntersectVertices(const GkTA<GkVertex*>& vertices, const GkSurface& surface, int surfaceCheck);
    virtual long IntersectEdges(const GkTA<GkEdge*>& edges, const GkSurface& surface, int surfaceCheck,
                                GkSurface* workingSurface);
};

#endif
