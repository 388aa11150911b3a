// The bicubic Bezier patch: storage, copies and the corner query.

#include "GkCubicBezierSurface.h"

#include "gkos_error.h"

#define GKCBS_NOT_BUILT()                                                                            \
    do {                                                                                             \
        gkos_ErrorMessage(1001L, "GkCubicBezierSurface", (unsigned long)__LINE__, (char const*)0); \
        return 1001;                                                                                 \
    } while (0)

GkCubicBezierSurface::GkCubicBezierSurface()
{
    for (int i = 0; i < 4; ++i)
        P[i] = m_vPoints + 4 * i;
}

// The row pointers always address this patch's own rows: copying them would
// leave the copy reading (and writing) the source.
GkCubicBezierSurface::GkCubicBezierSurface(const GkCubicBezierSurface& other)
{
    for (int i = 0; i < 16; ++i)
        m_vPoints[i] = other.m_vPoints[i];
    for (int i = 0; i < 4; ++i)
        P[i] = m_vPoints + 4 * i;
}

GkCubicBezierSurface& GkCubicBezierSurface::operator=(const GkCubicBezierSurface& other)
{
    if (this != &other)
        for (int i = 0; i < 16; ++i)
            m_vPoints[i] = other.m_vPoints[i];
    return *this;
}

GkCubicBezierSurface::~GkCubicBezierSurface() {}

long GkCubicBezierSurface::GetCorners(GkVector3d& c1, GkVector3d& c2, GkVector3d& c3, GkVector3d& c4) const
{
    c1 = P[0][0];
    c2 = P[0][3];
    c3 = P[3][3];
    c4 = P[3][0];
    return 1000;
}

long GkCubicBezierSurface::Split(GkSurfParamType, GkVector3d, GkVector3d, GkVector3d, GkVector3d, GkVector3d,
                                 GkVector3d, GkVector3d, GkVector3d, GkCubicBezierSurface&,
                                 GkCubicBezierSurface&) const
{
    GKCBS_NOT_BUILT();
}

long GkCubicBezierSurface::CalculateBoundingBox(GkExtent3d*, GkPseudoBox*, GkPolarBox*) const
{
    GKCBS_NOT_BUILT();
}

long GkCubicBezierSurface::ComputeNetConstants(double*, double*, double*, double*) const
{
    GKCBS_NOT_BUILT();
}

long GkCubicBezierSurface::BuildBilinear(GkVector3d, GkVector3d, GkVector3d, GkVector3d)
{
    GKCBS_NOT_BUILT();
}

void GkCubicBezierSurface::Dump() const
{
    gkos_ErrorMessage(1001L, "GkCubicBezierSurface", (unsigned long)__LINE__, (char const*)0);
}

void GkCubicBezierSurface::Draw() const {}
