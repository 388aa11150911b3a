#ifndef GKLINESEGCLASS_H
#define GKLINESEGCLASS_H

// Where a straight segment P(t) = P0 + t V, t in [0, 1], lies relative to the
// faces, edges and vertices of a polygonal B-rep: consecutive intervals of t,
// each with a start, interior and end class. The polygon twin of the curve
// classification; it keeps no context and can run in a caller's buffer.

#include "GkExtent1d.h"
#include "GkObject.h"
#include "GkVector3d.h"

#include <type_traits>

class GkPolyEdge;
class GkPolyFace;
class GkPolyVertex;
template <class T> class GkTA;

// 0 unknown, 1 reserved, 2 on a face, 3 on an edge, 4 on a vertex, 5 on a
// point; 2 to 4 rise in strength.
typedef long GkPolyPointClassType;
enum {
    GK_POLY_POINT_UNKNOWN = 0,
    GK_POLY_POINT_RESERVED = 1,
    GK_POLY_POINT_ON_FACE = 2,
    GK_POLY_POINT_ON_EDGE = 3,
    GK_POLY_POINT_ON_VERTEX = 4,
    GK_POLY_POINT_ON_POINT = 5
};

// 0 at an interval's start, 1 inside it, 2 at its end; 3 is invalid.
typedef long GkPolyIntervalPosition;

class GkPolyPointClass {
public:
    GkPolyPointClass() : m_lPointClass(GK_POLY_POINT_UNKNOWN), m_pObject(nullptr), m_dDeviation(0.0) {}

    GkPolyPointClassType GetPointClass() const { return m_lPointClass; }
    void SetPointClass(GkPolyPointClassType code) { m_lPointClass = code; }
    GkObject* GetObject() const { return m_pObject; }
    void SetObject(GkObject* object) { m_pObject = object; }
    double GetDeviation() const { return m_dDeviation; }
    void SetDeviation(double deviation) { m_dDeviation = deviation; }
    double GetTParam() const { return m_dTParam; }
    void SetTParam(double t) { m_dTParam = t; }

    // The tolerance of the face, edge or vertex named; 0 for other codes.
    double GetTolerance() const;
    // The stronger of two classes of the same point, whole.
    GkPolyPointClass Combine(const GkPolyPointClass& other) const;
    // Makes the class a vertex class, creating the vertex when needed.
    long Merge(const GkVector3d& point, double tolerance, GkTA<GkPolyEdge*>* edges);
    void Dump() const;
    void Draw() const {}

    GkPolyPointClassType m_lPointClass;
    GkObject* m_pObject; // not owned
    double m_dDeviation;
    double m_dTParam; // on an edge; left unset by the constructor
};

class GkLineSegInterval {
public:
    GkLineSegInterval() {}
    explicit GkLineSegInterval(const GkExtent1d& extent) : m_sExtent(extent) {}
    void Dump() const;

    GkExtent1d m_sExtent;
    GkPolyPointClass m_sStartClass;
    GkPolyPointClass m_sMidClass;
    GkPolyPointClass m_sEndClass;
};

static_assert(std::is_trivially_copyable<GkPolyPointClass>::value, "point classes are copied bytewise");
static_assert(std::is_trivially_copyable<GkLineSegInterval>::value, "intervals are moved as raw memory");

class GkLineSegClass : public GkObject {
public:
    // With a buffer the intervals start there (capacity at least 1);
    // without one, 16 slots are allocated.
    GkLineSegClass(const GkVector3d& start, const GkVector3d& vector, double tolerance, unsigned long capacity,
                   GkLineSegInterval* buffer);
    virtual ~GkLineSegClass();
    GkLineSegClass(const GkLineSegClass&) = delete;
    GkLineSegClass& operator=(const GkLineSegClass&) = delete;

    virtual void Dump() const;

    double GetTolerance() const { return m_dTolerance; }
    unsigned long GetSize() const { return m_lSize; }
    unsigned long GetCapacity() const { return m_lAllocSize; }
    int IsBorrowed() const { return m_bUserArray != 0; }
    void GetLineSeg(GkVector3d& start, GkVector3d& vector) const
    {
        start = m_sStart;
        vector = m_sVector;
    }
    GkLineSegInterval& operator[](unsigned long index);
    const GkLineSegInterval& operator[](unsigned long index) const;

    void SetSize(unsigned long count);
    void InsertAt(unsigned long index, const GkLineSegInterval& interval);
    void RemoveAt(unsigned long index);

    GkPolyPointClass* PointClassIndex(unsigned long k, double& t) const;
    GkPolyPointClass* PointClassMate(unsigned long k) const;
    long FindInterval(double t, double previous, double tolerance, unsigned long& index, double& distance,
                      GkPolyIntervalPosition& position) const;
    long InsertPointClass(const GkPolyPointClass& pc, double t, int force, int& inserted);
    long InsertLineSegInterval(const GkLineSegInterval& interval);
    GkPolyIntervalPosition FindBestSqueezeEnd(unsigned long index) const;
    long SqueezeInterval(unsigned long index, GkPolyIntervalPosition position, int keepPosition);
    long Homogenize(GkLineSegClass& other);
    int AreCoincidentMaybe(const GkLineSegClass& other, unsigned long index, GkPolyIntervalPosition& position) const;
    long CleanupAndValidate(GkLineSegClass& other);
    void ReplaceVertex(GkPolyVertex* oldVertex, GkPolyVertex* newVertex);
    void Draw() const {}
    void Draw(const GkLineSegInterval&) const {}

    // Against polygon faces and into their meshes.
    long ClassifyFaceInterval(unsigned long index, int pointTest, const GkPolyFace* face, const GkPolyFace* oldFace);
    long MergePointClass(unsigned long k, GkTA<GkPolyEdge*>* edges);
    long MergeInterval(unsigned long index, GkTA<GkPolyFace*>* faces, GkTA<GkPolyEdge*>* edges);
    long MergeClassifications(GkLineSegClass& other, GkTA<GkPolyFace*>* faces, GkTA<GkPolyFace*>* otherFaces,
                              GkTA<GkPolyEdge*>* edges, GkTA<GkPolyEdge*>* otherEdges);
    int ClassificationsIntersect(GkLineSegClass& other);

protected:
    GkVector3d PointAt(double t) const { return m_sStart + t * m_sVector; }

    GkVector3d m_sStart;
    GkVector3d m_sVector;
    double m_dTolerance;
    long m_bUserArray; // the storage belongs to the caller
    GkLineSegInterval* m_pIntervals;
    unsigned long m_lSize;
    unsigned long m_lAllocSize;
};

#endif
