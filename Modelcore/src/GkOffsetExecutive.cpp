// The offset executive's entry points that the B-rep editing operations
// call. Offsetting is not built yet: each of them answers 1001.

#include "GkOffsetExecutive.h"

#include "GkTArray.h"
#include "gkos_error.h"

GkOffsetExecutive::GkOffsetExecutive(GkContext const& context, long operationType,
                                     GkLocalOperationGeometryCreation* geometry, GkBrep* brep)
    : m_pContext(&context), m_lOperationType(operationType), m_pGeometry(geometry), m_pBrep(brep),
      m_pOffsetBrep(nullptr), m_bExtendConvexEdges(0), m_ulShellFaces(0)
{
}

GkOffsetExecutive::~GkOffsetExecutive() {}

long GkOffsetExecutive::OffsetBrep(GkContext const&, GkBrep*, double, int, int, double, GkBrep*& result)
{
    result = nullptr;
    GK_REPORT(1001);
    return 1001;
}

long GkOffsetExecutive::ShellBrep(GkContext const&, GkBrep*, double, int, int, int, int, GkTA<GkFace*> const&,
                                  double, GkBrep*& result)
{
    result = nullptr;
    GK_REPORT(1001);
    return 1001;
}

void GkOffsetExecutive::SetShellFaces(GkTA<GkFace*> const& faces)
{
    m_ulShellFaces = faces.GetSize();
}

long GkOffsetExecutive::DoExtendedOffset(GkBrep*& result)
{
    result = nullptr;
    GK_REPORT(1001);
    return 1001;
}
