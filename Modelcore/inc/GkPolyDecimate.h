#ifndef GKPOLYDECIMATE_H
#define GKPOLYDECIMATE_H

// Mesh decimation of polygonal B-reps: quadric edge collapse and collapse of
// short edges, with the attributes that carry the working state on the
// model's vertices and edges while a run lasts.

#include "GkAttribute.h"
#include "GkContext.h"
#include "GkDatabaseIO.h"
#include "GkExtent3d.h"
#include "GkMatrix.h"
#include "GkTArray.h"
#include "GkVector3d.h"
#include "GkVectorNd.h"

class GkBrepCache;
class GkPolyBrep;
class GkPolyEdge;
class GkPolyFace;
class GkPolyVertex;
class GkQuadricRun;
class GkPolygonSLAOutput;
class GkTriangleBag;

// The ids under which the decimators hang their state.
enum {
    GK_DECIMATE_FACE_BOUNDS_ID = 301,
    GK_DECIMATE_VERTEX_ATTR_ID = 302,
    GK_QUADRIC_VERTEX_ATTR_ID = 303,
    GK_QUADRIC_EDGE_ATTR_ID = 304,
    GK_QUADRIC_VERTEXN_ATTR_ID = 305
};

// The plane quadric Q(v) = v'Av + 2b.v + c of a vertex.
class GkQuadricVertexAttr : public GkAttribute {
public:
    GkQuadricVertexAttr(unsigned long id, GkAttributeBehaviorType behaviour);
    virtual ~GkQuadricVertexAttr();
    virtual void Dump() const;
    virtual GkAttribute* MakeCopy(GkContext const& context) const;

    long AddWeightedTriangle(const GkVector3d& normal, const GkVector3d& point, double weight);
    long Union(const GkQuadricVertexAttr& other, GkQuadricVertexAttr& result) const;
    long ComputeOptimalPosition(GkVector3d& position, int& singular) const;
    // The full quadric at the position, so that off the optimum the ends of
    // an edge compare by their true cost.
    long ComputeError(const GkVector3d& position, double& error) const;

    const GkVector3d& GetRow(int i) const { return m_A[i]; }
    const GkVector3d& GetB() const { return m_b; }
    double GetC() const { return m_c; }

protected:
    GkVector3d m_A[3];
    GkVector3d m_b;
    double m_c;
};

// The same quadric over a position followed by n - 3 extra values.
class GkQuadricVertexNAttr : public GkAttribute {
public:
    explicit GkQuadricVertexNAttr(unsigned long dimension);
    virtual ~GkQuadricVertexNAttr();
    virtual void Dump() const;
    virtual GkAttribute* MakeCopy(GkContext const& context) const;

    long AddWeightedTriangle(const GkVector3d& p1, const GkVector3d& p2, const GkVector3d& p3,
                             const GkTA<double>& values1, const GkTA<double>& values2, const GkTA<double>& values3);
    long Union(const GkQuadricVertexNAttr& other, GkQuadricVertexNAttr& result) const;
    long ComputeOptimalPosition(GkVector3d& position, GkTA<double>& values, int& singular) const;
    long ComputeError(const GkVector3d& position, const GkTA<double>& values, double& error) const;

    unsigned long GetDimension() const { return m_lDimension; }
    const GkMatrix& GetA() const { return m_A; }
    const GkVectorNd& GetB() const { return m_b; }
    double GetC() const { return m_c; }

protected:
    unsigned long m_lDimension;
    GkMatrix m_A;
    double m_bBuffer[6];
    GkVectorNd m_b;
    double m_c;
};

// The pending collapse of an edge ring: target point, cost and place in the
// current batch (99999999 when not in it).
class GkQuadricEdgeAttr : public GkAttribute {
public:
    GkQuadricEdgeAttr(unsigned long id, GkAttributeBehaviorType behaviour);
    virtual ~GkQuadricEdgeAttr();
    virtual void Dump() const;
    virtual GkAttribute* MakeCopy(GkContext const& context) const;

    void SetPoint(const GkVector3d& point) { m_sPoint = point; }
    const GkVector3d& GetPoint() const { return m_sPoint; }
    void SetError(double error) { m_dError = error; }
    double GetError() const { return m_dError; }
    void SetSortIndex(unsigned long index) { m_lSortIndex = index; }
    unsigned long GetSortIndex() const { return m_lSortIndex; }

protected:
    GkVector3d m_sPoint;
    double m_dError;
    unsigned long m_lSortIndex;
};

// Measured-decimation state of a vertex. The element view is the class and
// the four doubles from the distance on, which must stay contiguous.
class GkDecimateVertexAttr : public GkAttribute {
public:
    GkDecimateVertexAttr(unsigned long id, GkAttributeBehaviorType behaviour);
    virtual ~GkDecimateVertexAttr();
    virtual void Dump() const;
    virtual unsigned long GetNumLongElements() const { return 1; }
    virtual unsigned long GetNumDoubleElements() const { return 4; }
    virtual unsigned long GetNumCharacterElements() const { return 0; }
    virtual long const* GetLongElementsAddress() const { return &m_lVertexClass; }
    virtual double const* GetDoubleElementsAddress() const { return m_dValues; }
    virtual char const* GetCharacterElementsAddress() const { return nullptr; }
    virtual GkAttribute* MakeCopy(GkContext const& context) const;

    double GetVertexDistance() const { return m_dValues[0]; }
    void SetVertexDistance(double distance) { m_dValues[0] = distance; }
    double GetAccumulatedError() const { return m_dValues[1]; }
    void SetAccumulatedError(double error) { m_dValues[1] = error; }
    GkVector3d GetAverageNormal() const { return GkVector3d(m_dValues[2], m_dValues[3], m_dValues[4]); }
    void SetAverageNormal(const GkVector3d& n)
    {
        m_dValues[2] = n.x;
        m_dValues[3] = n.y;
        m_dValues[4] = n.z;
    }
    long GetSortIndex() const { return m_lSortIndex; }
    void SetSortIndex(long index) { m_lSortIndex = index; }
    long GetVertexClass() const { return m_lVertexClass; }
    void SetVertexClass(long vertexClass) { m_lVertexClass = vertexClass; }

protected:
    long m_lSortIndex;
    long m_lVertexClass;
    // distance, accumulated error, average plane normal x, y, z
    double m_dValues[5];
};

// The mesh decimator: one object for one run on one model, changed in place.
class GkPolyDecimate {
public:
    GkPolyDecimate(GkPolyBrep* brep, double reductionRatio, double maximumError, int lengthCost,
                   double featureAngle, double featureVertexFactor, double boundaryVertexFactor);

    long DoQuadricDecimation(GkVector3d* view, int viewIsDirection);
    long DoMeasuredDecimation();
    long DoMinimumEdgeLengthDecimation(double minimumLength, double unused);
    // An STL model too large for one piece: cut into boxes of fewer than
    // the limit of triangles, each decimated with its open borders held and
    // written at once. File type 0 text STL, else binary. Leaves the
    // boundary vertex factor at 0.
    long DoLargeDecimation(const char* inputName, GkFileType inputType, const char* outputName,
                           GkFileType outputType, unsigned long triangleLimit);
    // Takes the bag over and deletes it on every path.
    long DivideAndDecimate(GkTriangleBag* bag, GkExtent3d box, GkPolygonSLAOutput& writer,
                           unsigned long triangleLimit);

    long TestFeatureEdge(GkPolyEdge* edge);
    long TestSilhouetteEdge(GkPolyEdge* edge);
    GkQuadricEdgeAttr* GetOrCreateQuadricEdgeAttr(GkPolyEdge* edge, GkQuadricEdgeAttr*& created);
    GkQuadricEdgeAttr* FindAttributeOnAnyEdge(GkPolyEdge* edge) const;
    long SqueezeEdge(GkPolyEdge* edge, GkQuadricEdgeAttr* attribute, int& squeezed,
                     GkTA<GkPolyEdge*>& changedEdges, GkTA<GkQuadricEdgeAttr*>& changedAttributes);
    long ValidateQuadric();
    long GetTriangularFaceData(GkPolyFace* face, GkVector3d& normal, GkVector3d& centroid, double& area);
    long SplitFace(GkPolyFace* face, GkTA<GkPolyFace*>& faces);

    // Measured decimation: vertex classes, costs, hole filling and checks.
    long FindVertexClass(GkPolyVertex* vertex, GkTA<GkPolyEdge*>* featureEdges);
    long FindVertexAveragePlaneDistance(GkPolyVertex* vertex, double& distance);
    long FindDistanceToEdge(GkPolyVertex* vertex, double& distance);
    long ComputeVertexAttributes(GkPolyVertex* vertex, GkDecimateVertexAttr*& attribute);
    long FillHole(GkPolyBrep* brep, GkPolyVertex* vertex, GkDecimateVertexAttr* attribute, int& filled,
                  GkTA<GkPolyFace*>& oldFaces, GkTA<GkPolyFace*>& newFaces, GkTA<GkPolyVertex*>& rimVertices,
                  GkTA<GkDecimateVertexAttr*>& rimAttributes);
    long CheckErrorBounds(GkPolyFace* face, GkBrepCache* cache, int& withinLimit);

    double GetBoundaryVertexFactor() const { return m_dBoundaryVertexFactor; }

private:
    GkPolyBrep* m_pBrep;
    double m_dReductionRatio;
    double m_dMaximumError;
    double m_dFeatureAngle;
    double m_dFeatureVertexFactor;
    double m_dBoundaryVertexFactor;
    int m_bLengthCost;
    GkVector3d* m_pView;
    int m_bViewIsDirection;
    GkVector3d m_sView; // the caller's view, copied: a direction is unitized here
    // While a measured run lasts: every vertex record it made, so that those
    // detached from their vertices are still released at its end.
    GkTA<GkAttribute*>* m_pMadeRecords;
    // While a quadric run lasts: its own state, which lets the collapses it
    // makes leave the normals of moved faces to be worked out when read.
    GkQuadricRun* m_pQuadricRun;
};

#endif
