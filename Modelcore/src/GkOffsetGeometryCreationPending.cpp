// Stand-ins for the offset geometry creation until its geometry is built:
// the values are kept, every geometry request answers 1001.

#include "GkOffsetGeometryCreation.h"

// Keeps the values for an offset and gives every geometry request a fixed refusal. Each request
// first puts its surface output into a defined state, then reports 1001 and returns it, so a
// caller can test the status and find no stale surface. The local-operation variant builds on the
// same base and adds its own copies of the face and surface lists.
GkOffsetGeometryCreation::GkOffsetGeometryCreation(double offsetDistance, double approximationTol)
    : m_dOffsetDistance(offsetDistance), m_dApproximationTol(approximationTol), m_dTangencyTol(0.03490658503988659),
      m_bAddAnalytics(1)
{
}

GkOffsetGeometryCreation::~GkOffsetGeometryCreation() {}

// Of the outputs, just surface is written; the curve and orientation arrays keep whatever the
// caller had in them.
GkStatus GkOffsetGeometryCreation::VertexOffset(const GkContext&, const GkVertex*, const GkTA<GkEdge*>&,
                                                GkTA<GkCurve*>&, GkTA<GkOrTy>&, GkSurface*& surface)
{
    surface = nullptr;
    gkos_ErrorMessage(1001L, "GkOffsetGeometryCreation", __LINE__, (unsigned short const*)0);
    return 1001;
}

GkStatus GkOffsetGeometryCreation::EdgeuseOffset(const GkContext&, GkOffsetExecutive*, const GkEdgeuse*,
                                                 const GkEdgeuse*, GkEdgeuse*, GkEdgeuse*, GkSurface*& surface,
                                                 GkTA<GkCurve*>&, GkTA<GkOrTy>&, GkSSIData&)
{
    surface = nullptr;
    gkos_ErrorMessage(1001L, "GkOffsetGeometryCreation", __LINE__, (unsigned short const*)0);
    return 1001;
}

GkStatus GkOffsetGeometryCreation::FaceuseOffset(const GkContext&, const GkFaceuse*, int, GkTA<GkSurface*>& surfaces,
                                                 GkSSIData&)
{
    surfaces.ReSet();
    gkos_ErrorMessage(1001L, "GkOffsetGeometryCreation", __LINE__, (unsigned short const*)0);
    return 1001;
}

GkLocalOperationGeometryCreation::GkLocalOperationGeometryCreation(double distance, double tolerance,
                                                                   GkTA<GkFace*> const& faces,
                                                                   GkTA<GkSurface*> const& surfaces)
    : GkOffsetGeometryCreation(distance, tolerance), m_aFaces(0, nullptr, 0), m_aSurfaces(0, nullptr, 0)
{
    // The lists are appended to this object's own arrays, but their entries are pointers, and the
    // destructor body deletes none of the faces or surfaces.
    m_aFaces.Append(faces);
    m_aSurfaces.Append(surfaces);
    // The base constructor has already set this to 1, so the change has to be made here in the
    // body.
    m_bAddAnalytics = 0;
}

GkLocalOperationGeometryCreation::~GkLocalOperationGeometryCreation() {}

GkStatus GkLocalOperationGeometryCreation::FaceuseOffset(const GkContext&, const GkFaceuse*, int,
                                                         GkTA<GkSurface*>& surfaces, GkSSIData&)
{
    surfaces.ReSet();
    gkos_ErrorMessage(1001L, "GkOffsetGeometryCreation", __LINE__, (unsigned short const*)0);
    return 1001;
}
