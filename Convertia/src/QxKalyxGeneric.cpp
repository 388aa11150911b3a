// Receptacle-side services: point conversions and the text attribute.

#include "QxKalyxGeneric.h"

#include "GkContext.h"
#include "spx.h"

GkVector3d QxConvertPoint(point const& p)
{
    return GkVector3d(p.x, p.y, p.z);
}

point QxConvertPoint(GkVector3d const& v)
{
    point p;
    p.x = v.x;
    p.y = v.y;
    p.z = v.z;
    return p;
}

GkVector3d QxConvertVector(point const& p)
{
    return QxConvertPoint(p);
}

point QxConvertVector(GkVector3d const& v)
{
    return QxConvertPoint(v);
}

QxKalyxStringAttribute::QxKalyxStringAttribute(unsigned long id, GkAttributeBehaviorType behaviour)
    : GkAttribute(id, behaviour)
{
}

QxKalyxStringAttribute::QxKalyxStringAttribute(QxKalyxStringAttribute const& other)
    : GkAttribute(other), m_Text(other.m_Text)
{
    QxFOIsOkay(m_Text);
}

QxKalyxStringAttribute::~QxKalyxStringAttribute() {}

GkAttribute* QxKalyxStringAttribute::MakeCopy(GkContext const& context) const
{
    return new (context) QxKalyxStringAttribute(*this);
}

long QxKalyxStringAttribute::SetValue(QxStdString const& text)
{
    m_Text = text;
    return QxFOIsOkay(m_Text);
}
