#ifndef GKOFFSETGEOMETRYCREATION_H
#define GKOFFSETGEOMETRYCREATION_H

// The geometry strategy of an offset operation: the offset executive asks it
// for the surfaces of every offset face, edge gap and vertex gap, and reads
// the distance and tolerances of the run from it.

#include "GkTArray.h"
#include "gkos_error.h"

class GkContext;
class GkCurve;
class GkEdge;
class GkEdgeuse;
class GkFace;
class GkFaceuse;
class GkOffsetExecutive;
class GkSSIData;
class GkSurface;
class GkVertex;
typedef int GkOrTy;

class GkOffsetGeometryCreation {
public:
    GkOffsetGeometryCreation(double offsetDistance, double approximationTol);
    virtual ~GkOffsetGeometryCreation();

    virtual GkStatus VertexOffset(const GkContext& context, const GkVertex* vertex, const GkTA<GkEdge*>& edges,
                                  GkTA<GkCurve*>& curves, GkTA<GkOrTy>& orientations, GkSurface*& surface);
    virtual GkStatus EdgeuseOffset(const GkContext& context, GkOffsetExecutive* executive, const GkEdgeuse* edgeuse,
                                   const GkEdgeuse* partner, GkEdgeuse* offset1, GkEdgeuse* offset2,
                                   GkSurface*& surface, GkTA<GkCurve*>& trimCurves, GkTA<GkOrTy>& trimOrientations,
                                   GkSSIData& ssiData);
    virtual GkStatus FaceuseOffset(const GkContext& context, const GkFaceuse* faceuse, int skipSelfIntersection,
                                   GkTA<GkSurface*>& surfaces, GkSSIData& ssiData);

    double GetOffsetDistance() const { return m_dOffsetDistance; }
    double GetApproximationTol() const { return m_dApproximationTol; }
    double GetTangencyTolRadians() const { return m_dTangencyTol; }
    double GetTangencyTolDegrees() const { return m_dTangencyTol * 180.0 / 3.141592653589793; }

protected:
    double m_dOffsetDistance;
    double m_dApproximationTol;
    double m_dTangencyTol;
    int m_bAddAnalytics;
};

// The geometry of a local operation: the surfaces that take the place of the
// faces (parallel lists), with the distance and tolerance of the rebuild.
class GkLocalOperationGeometryCreation : public GkOffsetGeometryCreation {
public:
    GkLocalOperationGeometryCreation(double distance, double tolerance, GkTA<GkFace*> const& faces,
                                     GkTA<GkSurface*> const& surfaces);
    virtual ~GkLocalOperationGeometryCreation();

    virtual GkStatus FaceuseOffset(const GkContext& context, const GkFaceuse* faceuse, int skipSelfIntersection,
                                   GkTA<GkSurface*>& surfaces, GkSSIData& ssiData);

    double GetDistance() const { return m_dOffsetDistance; }
    double GetTolerance() const { return m_dApproximationTol; }
    GkTA<GkFace*> const& GetFaces() const { return m_aFaces; }
    GkTA<GkSurface*> const& GetSurfaces() const { return m_aSurfaces; }

private:
    GkTA<GkFace*> m_aFaces;
    GkTA<GkSurface*> m_aSurfaces;
};

#endif
