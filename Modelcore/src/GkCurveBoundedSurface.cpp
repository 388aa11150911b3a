#include "GkCurveBoundedSurface.h"

#include "GkContext.h"
#include "GkCurve.h"
#include "gkos_error.h"

#include <cstdio>
#include <new>

namespace {

GkTA<GkCurve*>* my_new_loop_array(GkContext const* context, const GkTA<GkCurve*>* loops)
{
    GkTA<GkCurve*>* array = context ? new (*context) GkTA<GkCurve*>(*context) : new GkTA<GkCurve*>(0, nullptr, 0);
    if (loops)
        for (unsigned long i = 0; i < loops->GetSize(); ++i)
            array->Add((*loops)[i]);
    return array;
}

} // namespace

GkCurveBoundedSurface::GkCurveBoundedSurface(GkSurface& surface, const GkTA<GkCurve*>* loops3d,
                                             const GkTA<GkCurve*>* loopsUV, int implicitOuter)
    : GkSurface(), m_pSurface(&surface), m_pLoops3d(my_new_loop_array(GetContext(), loops3d)),
      m_pLoopsUV(my_new_loop_array(GetContext(), loopsUV)), m_bImplicitOuter(implicitOuter)
{
}

// No destroyed notice: nothing is cached for a curve-bounded surface itself.
GkCurveBoundedSurface::~GkCurveBoundedSurface()
{
    for (unsigned long i = 0; i < m_pLoops3d->GetSize(); ++i)
        delete (*m_pLoops3d)[i];
    for (unsigned long i = 0; i < m_pLoopsUV->GetSize(); ++i)
        delete (*m_pLoopsUV)[i];
    delete m_pSurface;
    delete m_pLoopsUV;
    delete m_pLoops3d;
}

long GkCurveBoundedSurface::GetType() const
{
    return 16100;
}

int GkCurveBoundedSurface::IsKindOf(long id) const
{
    return id == 16100 ? 1 : GkSurface::IsKindOf(id);
}

void GkCurveBoundedSurface::Dump() const
{
    char text[128];
    snprintf(text, sizeof text, "GkCurveBoundedSurface Surface=,  Implicit Outer=%ld\n", (long)m_bImplicitOuter);
    gkos_WriteBuffer(text);
    for (unsigned long i = 0; i < m_pLoops3d->GetSize(); ++i) {
        snprintf(text, sizeof text, "     Boundary[%ld]=\n", (long)i);
        gkos_WriteBuffer(text);
        GkCurve* curve = (*m_pLoops3d)[i];
        if (curve)
            curve->Dump();
    }
}

void GkCurveBoundedSurface::DrawUV(unsigned long, unsigned long) const {}

// Dropping the loops and building faces come with the B-rep operations.
long GkCurveBoundedSurface::CreateParameterSpaceRep()
{
    GK_REPORT(1001);
    return 1001;
}

long GkCurveBoundedSurface::CreateTrimmedSurfaceInBrep(GkBrep*, GkFace*& face)
{
    face = nullptr;
    GK_REPORT(1001);
    return 1001;
}
