// Tangent fields along curves on surfaces.

#include "GkTangentField.h"

#define FIELD_REPORT(code) gkos_ErrorMessage((long)(code), "GkTangentField", __LINE__, (unsigned short const*)0)
#define NOT_BUILT (FIELD_REPORT(1001), 1001L)

GkTangentField::GkTangentField(const GkCurve& uvCurve, const GkSurface& surface, GkTangentDirType kind,
                               GkVector3d start, GkVector3d end, const GkExtent2d* uvDomain)
    : GkCrvOnSurf(const_cast<GkCurve&>(uvCurve), const_cast<GkSurface&>(surface), uvDomain, 0), m_eKind(kind),
      m_vStart(start), m_vEnd(end)
{
}

GkTangentField::~GkTangentField() {}

void GkTangentField::Dump() const
{
    gkos_WriteBuffer("GkTangentField Dump\n");
}

long GkTangentField::Evaluate(double, unsigned long, int, GkVector3d*) const
{
    return NOT_BUILT;
}

long GkTangentField::EvaluatePoint(double, GkVector3d&) const
{
    return NOT_BUILT;
}

void GkTangentField::Draw() const {}

long GkTangentField::CreateFromVectors(const GkContext&, GkBSplineCurve&, GkVector3d&, GkVector3d&,
                                       GkTangentField*& field)
{
    field = nullptr;
    return NOT_BUILT;
}

long GkTangentField::Create(const GkContext&, const GkCurve&, const GkBSplineCurve&, const GkSurface&,
                            const GkCurve&, double, int, const GkCurve&, double, int, GkTangentField*& field)
{
    field = nullptr;
    return NOT_BUILT;
}
