#ifndef GKPOINTCLASS_H
#define GKPOINTCLASS_H

// Where one point lies relative to a B-rep: in a region, on a face, edge or
// vertex, or on a free point, curve or surface, with the object it lies on,
// its distance from it and its parameters there. A plain value: interval
// arrays of curve classifications move it bytewise.

#include "GkVector2d.h"
#include "GkVector3d.h"

#include <type_traits>

class GkObject;
class GkSolutionEnd;
class GkEdge;
class GkVertex;
template <class T> class GkTA;

#ifndef GK_POINT_CLASS_TYPE_DEFINED
#define GK_POINT_CLASS_TYPE_DEFINED
// The class of a point classified against a face: 100 not classified, 102 on
// a face, 103 on an edge, 104 on a vertex.
typedef long GkPointClassType;
#endif

// The codes of GkPointClassType: 101 to 104 rise in strength.
enum {
    GK_POINT_UNKNOWN = 100,
    GK_POINT_IN_REGION = 101,
    GK_POINT_ON_FACE = 102,
    GK_POINT_ON_EDGE = 103,
    GK_POINT_ON_VERTEX = 104,
    GK_POINT_ON_POINT = 105,
    GK_POINT_ON_CURVE = 106,
    GK_POINT_ON_SURFACE = 107,
    GK_POINT_ON_EDGEUSE = 108 // fillet vertices only: where a rail crosses a model edgeuse
};

class GkPointClass {
public:
    GkPointClass() : m_lPointClass(GK_POINT_UNKNOWN), m_pObject(nullptr), m_dDeviation(0.0), m_dTParam(0.0), m_sUVParam(0.0, 0.0)
    {
    }

    GkPointClassType GetPointClass() const { return m_lPointClass; }
    void SetPointClass(GkPointClassType pointClass) { m_lPointClass = pointClass; }
    GkObject* GetObject() const { return m_pObject; }
    void SetObject(GkObject* object) { m_pObject = object; }
    double GetDeviation() const { return m_dDeviation; }
    void SetDeviation(double deviation) { m_dDeviation = deviation; }
    double GetTParam() const { return m_dTParam; }
    void SetTParam(double t) { m_dTParam = t; }
    GkVector2d GetUVParam() const { return m_sUVParam; }
    void SetUVParam(const GkVector2d& uv) { m_sUVParam = uv; }

    // The tolerance of the object the class lies on: vertex, edge or face;
    // 0 for every other code.
    double GetTolerance() const;

    // Projects the point onto the edge (103) or the face (102) named and keeps
    // the deviation and the parameter found; other codes change nothing.
    // Nothing found: 1001, the record unchanged.
    long ComputePointParameters(const GkVector3d& point);

    // The stronger of two classes of the same point, whole.
    GkPointClass Combine(const GkPointClass& other) const;

    // Fills the class from one end of an intersection solution: on an edge
    // (t = end[index]), on a vertex, or on a face (uv = end[index],
    // end[index + 1]); the deviation is the end's value. Other objects: 1001,
    // the record unchanged.
    long LoadFromIntersection(GkObject* object, const GkSolutionEnd& end, unsigned long index);

    // Makes the point a vertex of the B-rep that owns the object.
    long Merge(GkVector3d point, double tolerance, GkTA<GkEdge*>* newEdges, GkTA<GkVertex*>* newVertices);

    // One line on the kernel message output.
    void Dump() const;
    // Debugging aid over the drawing hooks of the object.
    void Draw() const;

    GkPointClassType m_lPointClass;
    GkObject* m_pObject; // not owned
    double m_dDeviation;
    double m_dTParam;    // on an edge or a free curve
    GkVector2d m_sUVParam; // on a face or a free surface
};

static_assert(std::is_trivially_copyable<GkPointClass>::value, "point classes are copied bytewise");

#endif
