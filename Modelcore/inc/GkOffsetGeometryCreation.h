#ifndef GKOFFSETGEOMETRYCREATION_H
#define GKOFFSETGEOMETRYCREATION_H

// The geometry strategy of an offset operation: the offset executive walks
// the faceuses, edgeuses and vertices of a solid and asks this object for the
// surfaces of every offset face, for the surface that closes the gap along an
// edge and for the one that closes the gap at a vertex. It also carries the
// values every such step reads (distance, approximation and tangency
// tolerances) and the members that rework offset edge curves when offset
// surfaces are extended to meet instead of being joined by new surfaces.
//
// The virtual table is a binary contract: the destructors, then
// VertexOffset, EdgeuseOffset and FaceuseOffset, in that order.

#include "GkTArray.h"
#include "gkos_error.h"

#include <cstdint>

class GkBSplineCurve;
class GkContext;
class GkCurve;
class GkEdge;
class GkEdgeuse;
class GkExtent1d;
class GkFace;
class GkFaceuse;
class GkOffsetExecutive;
class GkSSIData;
class GkSurface;
class GkVertex;

typedef int GkOrTy;

class GkOffsetGeometryCreation {
public:
    // The tangency tolerance is fixed at 2 degrees; analytic recognition of
    // the handed-out surfaces is on.
    GkOffsetGeometryCreation(double offsetDistance, double approximationTol);
    virtual ~GkOffsetGeometryCreation();

    // The surface closing the gap at the vertex, bounded by the gap edges
    // (edges of the offset solid around the offset vertex); null when there
    // is no real gap. Curves and surface are the caller's.
    virtual GkStatus VertexOffset(const GkContext& context, const GkVertex* vertex, const GkTA<GkEdge*>& edges,
                                  GkTA<GkCurve*>& curves, GkTA<GkOrTy>& orientations, GkSurface*& surface);
    // The surface closing the gap along the edge of E (P the edgeuse on the
    // other face, none for a lamina edge; O1 and O2 their offset edgeuses),
    // or null when none is needed. The surface and any trim curves appended
    // are the caller's.
    virtual GkStatus EdgeuseOffset(const GkContext& context, GkOffsetExecutive* executive, const GkEdgeuse* E,
                                   const GkEdgeuse* P, GkEdgeuse* O1, GkEdgeuse* O2, GkSurface*& surface,
                                   GkTA<GkCurve*>& trimCurves, GkTA<GkOrTy>& trimOrientations, GkSSIData& ssiData);
    // The offset surfaces of one faceuse (the caller's) and, unless skipped,
    // the self-intersection of a single offset surface.
    virtual GkStatus FaceuseOffset(const GkContext& context, const GkFaceuse* faceuse, int skipSelfIntersection,
                                   GkTA<GkSurface*>& surfaces, GkSSIData& ssiData);

    double GetOffsetDistance() const { return m_dOffsetDistance; }
    double GetApproximationTol() const { return m_dApproximationTol; }
    double GetTangencyTolRadians() const { return m_dTangencyTol; }
    double GetTangencyTolDegrees() const { return m_dTangencyTol * 180.0 / 3.141592653589793; }
    int GetAddAnalytics() const { return m_bAddAnalytics; }

    // Fits the face's UV domain to its trim curves; when they leave the
    // face's surface, the face gets a copy of the given surface.
    GkStatus UpdateFaceSurfaceDomain(GkFace* face, GkSurface* surface);

    // Puts a new 3-D curve (or none) and UV trim curve on the offset
    // edgeuse, keeping the edge's direction (or the reference edgeuse's) and
    // moving its vertices to the new ends. Takes over both curves.
    GkStatus ReplaceEdgeCurves(GkEdgeuse* edgeuse, GkCurve* curve, GkBSplineCurve* uvCurve,
                               const GkEdgeuse* reference);
    // 1 when a point of the second edgeuse, at n + 1 even steps, lies off the
    // first edgeuse's edge by more than that edge's tolerance.
    int HaveTangentGaps(unsigned long n, GkEdgeuse* first, GkEdgeuse* second);
    // Rebuilds the offset edge curves of a lamina or tangent edge on the
    // extended offset surfaces.
    GkStatus ExtendTrimEdges(const GkContext& context, GkOffsetExecutive* executive, const GkEdgeuse* edgeuse,
                             const GkEdgeuse* partner, GkEdgeuse* firstOffset, GkEdgeuse* secondOffset);
    // The parameter range of an extended offset edge curve between the cuts
    // that the neighbouring offset geometry makes at both ends of the input
    // edge; found 0 when an end has no cut.
    GkStatus TrimExtendedEdge(const GkContext& context, GkOffsetExecutive* executive, const GkEdgeuse* edgeuse,
                              const GkEdgeuse* partner, GkEdgeuse* firstOffset, GkEdgeuse* secondOffset,
                              GkCurve* curve, GkBSplineCurve* firstUVCurve, GkBSplineCurve* secondUVCurve,
                              int& found, GkExtent1d& range);
    // Makes the intersection of the two extended offset surfaces of a convex
    // edge the common boundary of both offset faces.
    GkStatus MateEdges(const GkContext& context, GkOffsetExecutive* executive, const GkEdgeuse* E,
                       const GkEdgeuse* P, GkEdgeuse* O1, GkEdgeuse* O2);

protected:
    double m_dOffsetDistance;
    double m_dApproximationTol;
    double m_dTangencyTol; // radians
    int32_t m_bAddAnalytics;
};

// The geometry of a local operation: instead of offsets, the faces get the
// surfaces paired with them (parallel lists, copied on construction; the
// surfaces stay the caller's).
class GkLocalOperationGeometryCreation : public GkOffsetGeometryCreation {
public:
    GkLocalOperationGeometryCreation(double distance, double tolerance, GkTA<GkFace*> const& faces,
                                     GkTA<GkSurface*> const& surfaces);
    virtual ~GkLocalOperationGeometryCreation();

    // A copy of the surface paired with the faceuse's face (first match),
    // which the caller owns; 1001 for a face that was not given.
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
