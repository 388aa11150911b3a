// The offset approximation. Until the offsets of solids bring the polygon
// fitting, no approximation is made: callers keep the exact offset.

#include "GkSurfaceOffsetter.h"

#include "GkOffsetSurface.h"
#include "gkos_error.h"

GkSurfaceOffsetter::GkSurfaceOffsetter(GkOffsetSurface* offset) : m_pOffset(offset) {}

GkSurfaceOffsetter::~GkSurfaceOffsetter() {}

long GkSurfaceOffsetter::CreateOffsetWithPolygon(const GkContext&, double, unsigned long, GkTA<GkSurface*>& surfaces)
{
    surfaces.SetSize(0);
    if (!m_pOffset) {
        gkos_ErrorMessage(1006L, "GkSurfaceOffsetter", (unsigned long)__LINE__, (char const*)0);
        return 1006;
    }
    return 1000;
}
