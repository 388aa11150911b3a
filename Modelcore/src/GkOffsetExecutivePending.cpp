// Stand-ins for the executive members the offset geometry creation reads
// until the executive carries them: no inset, no shell faces, no offset
// edgeuses and no extended surfaces (1001).

#include "GkOffsetExecutive.h"

#include "GkTArray.h"
#include "gkos_error.h"

// Reports name the family, whichever of its sources they come from.
#undef GK_FILE
#define GK_FILE "GkOffsetExecutive"

int GkOffsetExecutive::GetInset() const
{
    return 0;
}

void GkOffsetExecutive::GetShellFaces(GkTA<GkFace*>& faces) const
{
    faces.RemoveAll();
}

int GkOffsetExecutive::GetExtendConvexEdges() const
{
    return m_bExtendConvexEdges;
}

double GkOffsetExecutive::GetTangencyTolDegrees() const
{
    return m_pGeometry ? m_pGeometry->GetTangencyTolDegrees() : 2.0;
}

GkEdgeuse* GkOffsetExecutive::GetOffsetEdgeuse(GkEdgeuse const*)
{
    return nullptr;
}

long GkOffsetExecutive::GetCreateExtendedSurface(GkSurface*, GkExtent2d&, GkSurface*& extended)
{
    extended = nullptr;
    GK_REPORT(1001);
    return 1001;
}
