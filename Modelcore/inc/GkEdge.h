#ifndef GKEDGE_H
#define GKEDGE_H

// The edge of the radial-edge B-rep: a stretch of one 3-D curve between two
// vertices, with the tolerance within which the curve, the faces' UV trim
// curves and the end vertices agree. Its child list is its edgeuse list, kept
// in radial order: mate pairs from the primary, positions 2k oriented like the
// primary, so that mate and radial follow from list positions alone.
//
// Virtual slots are a binary contract: 0-1 destructor, 2 Notify, 3 GetType,
// 4 IsKindOf, 5 Dump, 6 AssertValid, 7 GetShell, 8 GetBrep, 9 Draw.

#include "GkExtent1d.h"
#include "GkIntegrator.h"
#include "GkOwningTopology.h"
#include "GkVector3d.h"

#include <cstdint>

class GkAxis2Placement;
class GkBrep;
class GkBSplineCurve;
class GkCurve;
class GkContext;
class GkEdgeuse;
class GkFace;
class GkFaceuse;
class GkRegion;
class GkSurface;
class GkVertex;
class GkVertexuse;
template <class T> class GkTA;

class GkEdge : public GkOwningTopology {
public:
    GkEdge();
    virtual ~GkEdge();

    virtual long GetType() const;
    virtual int IsKindOf(long id) const;
    virtual void Dump() const;
    virtual GkBrep* GetBrep() const;
    virtual void Draw() const;

    // Accessors. SetCurve and SetInterval store only: neither ownership nor
    // the interval follows the curve.
    GkCurve* SetCurve(GkCurve* curve)
    {
        m_pCurve = curve;
        return curve;
    }
    GkCurve* GetCurve() const { return m_pCurve; }
    void SetInterval(const GkExtent1d& interval) { m_sInterval = interval; }
    GkExtent1d GetInterval() const { return m_sInterval; }
    double GetTolerance() const { return m_dTolerance; }

    // The edgeuse list and the vertices and faces reached through it.
    inline GkEdgeuse* GetPrimaryEdgeuse() const;
    GkEdgeuse* GetSameOrientedEdgeuse() const;
    long GetEdgeuses(GkTA<GkEdgeuse*>& edgeuses) const;
    GkVertex* GetVertex() const;
    GkVertex* GetStartVertex() const;
    GkVertex* GetOtherVertex(const GkVertex* vertex) const;
    int IsClosed() const;
    void GetVertices(GkTA<GkVertex*>& vertices) const;
    void GetFaces(GkTA<GkFace*>& faces) const;
    GkEdgeuse* GetEdgeuseOfFace(const GkFace* face) const;
    unsigned long GetNumberFaceOccurances(const GkFace* face) const;
    inline int IsWire() const;
    inline int IsLamina() const;
    inline int IsManifold() const;

    void DrawWTransform(const GkAxis2Placement& placement) const;
    static void DrawArray(GkTA<GkEdge*>& edges);

    // Radial order upkeep.
    void SetOrientation(GkOrTy orientation);
    long AddOrientedEUPair(GkEdgeuse* eu1, GkEdgeuse* eu2, GkEdgeuse* after);
    long InsertManifoldEdgeEnd(GkVertexuse* vertexuse, int atPrimaryStart);

    // Tolerances: raised to cover a measured gap, lowered only by ShrinkTolerance.
    long SetTolerance(double tolerance, int growOnly);
    long ShrinkTolerance(double tolerance);
    long ValidateGeometry(int allowVertexGrowth) const;

    // UV trim curves.
    long SetTrimCurve(GkFace* face, GkBSplineCurve* uvCurve, double uvTolerance);
    GkBSplineCurve* GetUVTrimCurveOfSurface(const GkSurface* surface);

    // Geometric services.
    long ClosestPoint(const GkVector3d& point, int& found, double& t, double& distance);
    long GetEndTangent(int atStart, GkVector3d& tangent) const;
    GkBSplineCurve* CreateTrimmedNURBSCurve(const GkContext& context);
    long Replace3DCurve(GkCurve* curve);
    int IsSeam(const GkSurface& surface, int anyFace) const;
    int IsIsoCurve(unsigned long index) const;
    int IsLaminaAndSilhouette(GkVector3d& viewDirection, unsigned long unused, double angleTolerance) const;
    long FindTangentEdgeString(double angleTolerance, GkTA<GkEdge*>& edges, GkTA<GkOrTy>& orientations);
    long OutputGraphics(unsigned long id, double tolerance1, double tolerance2) const;

    // Radial sectors around the edge.
    long RadialSectorClassify(double s, const GkEdgeuse* candidate, const GkEdgeuse* query,
                              unsigned long& code) const;
    long FindRadialSector(const GkEdgeuse* query, const GkRegion* region, GkOrTy orientation, GkEdgeuse*& edgeuse,
                          GkFaceuse*& faceuse) const;
    long RadialSectorOfCurveClassify(const GkEdgeuse* candidate, double t, const GkCurve& curve,
                                     const GkExtent1d& curveInterval, GkOrTy curveEnd, int noCoincidence,
                                     unsigned long& code) const;
    long FindRadialSectorOfCurve(double t, const GkCurve& curve, const GkExtent1d& curveInterval, GkOrTy curveEnd,
                                 int noCoincidence, GkEdgeuse*& edgeuse, GkFaceuse*& faceuse) const;

    // Precise length of the curve over the interval, with the area, volume and
    // moments of a tube of the given radius around it.
    long ComputePreciseProperties(double accuracy, const GkVector3d& point, double radius, double& length,
                                  double& area, double& volume, GkTA<GkVector3d>& moments) const;

protected:
    friend class GkBrep;
    friend class GkBrepData;
    friend class GkBrepConstructor;
    friend class GkCEdge;

    GkCurve* m_pCurve;      // owned when its owner is this edge
    GkExtent1d m_sInterval; // start vertex at min, other vertex at max
    double m_dTolerance;
};

// Integrand of an edge's precise properties: the arc-length element with the
// surface and volume elements of a tube of the given radius.
class GkODEEdgeLengthIFEO : public GkODEIntegFuncEvalObj {
public:
    GkODEEdgeLengthIFEO(const GkCurve& curve, const GkVector3d& point, double radius);
    virtual ~GkODEEdgeLengthIFEO();
    virtual long Evaluate(double t, GkTA<double>& y, GkTA<double>& dydx) const;

private:
    double m_dRadius;
    GkVector3d m_sPoint;
    const GkCurve& m_rCurve;
};

// The edge's inline readers of its edgeuse list need GkEdgeuse complete; they are
// written at the end of GkEdgeuse.h, which includes this header first.
#include "GkEdgeuse.h"

#endif
