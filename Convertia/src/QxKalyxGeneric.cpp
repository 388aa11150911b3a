// Receptacle-side services: point conversions, the text attribute and the
// receptacle interface's base answers.

#include "QxKalyxGeneric.h"
#include "GkContext.h"
#include "spx.h"
#include "QxCommon.h"
#include "QxSpxObject.h"
#include "GkAssemblyInstance.h"
#include "GkAttribute.h"
#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkSurface.h"
#include "QxKalyxSpxObject.h"
#include "gkos_error.h"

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

namespace {

long my_Trace(long code, int line)
{
    gkos_ErrorMessage(code, "QxKalyxGeneric", line, (unsigned short const*)0);
    return code;
}

void my_DeleteAttributes(QxStdVector<GkAttribute*>& attributes)
{
    for (unsigned int i = 0; i < attributes.size(); ++i) {
        delete attributes[i];
        attributes[i] = nullptr;
    }
}

[[noreturn]] void my_Pure(char const* message, int line)
{
    qx_failure(message, __FILE__, static_cast<std::uint32_t>(line));
}

} // namespace

QxKalyxReceptacleInterface::QxKalyxReceptacleInterface(QxKalyxReceptacleInterface const&)
{
    qx_failure("QxKalyxReceptacleInterface private stub constructor executed!", __FILE__, __LINE__);
}

QxKalyxReceptacleInterface::~QxKalyxReceptacleInterface() {}

int QxKalyxReceptacleInterface::GetReceptacleType() const { return 0; }

bool QxKalyxReceptacleInterface::ShouldMakePoints() const
{
    my_Pure("Pure virtual function QxKalyxReceptacleInterface::ShouldMakePoints called", __LINE__);
}

bool QxKalyxReceptacleInterface::ShouldMakeCoordinateSystems() const { return true; }

bool QxKalyxReceptacleInterface::ShouldMakeAnnotations() const { return true; }

bool QxKalyxReceptacleInterface::ShouldMakeCurves() const
{
    my_Pure("Pure virtual function QxKalyxReceptacleInterface::ShouldMakeCurves called", __LINE__);
}

bool QxKalyxReceptacleInterface::ShouldMakeSurfaces() const
{
    my_Pure("Pure virtual function QxKalyxReceptacleInterface::ShouldMakeSurfaces called", __LINE__);
}

bool QxKalyxReceptacleInterface::ShouldMakeBreps() const
{
    my_Pure("Pure virtual function QxKalyxReceptacleInterface::ShouldMakeBreps called", __LINE__);
}

bool QxKalyxReceptacleInterface::ShouldAllSurfacesBeBreps() const
{
    my_Pure("Pure virtual function QxKalyxReceptacleInterface::ShouldAllSurfacesBeBreps called", __LINE__);
}

bool QxKalyxReceptacleInterface::ShouldAllSolidsBeSolids() const
{
    my_Pure("Pure virtual function QxKalyxReceptacleInterface::ShouldAllSolidsBeSolids called", __LINE__);
}

bool QxKalyxReceptacleInterface::ShouldAllSolidsBeExploded() const { return false; }

bool QxKalyxReceptacleInterface::ShouldMakeComponentsOfFailedTrim() const
{
    my_Pure("Pure virtual function QxKalyxReceptacleInterface::ShouldMakeComponentsOfFailedTrim called", __LINE__);
}

bool QxKalyxReceptacleInterface::ShouldMakeFacesOfFailedBrep() const { return true; }

bool QxKalyxReceptacleInterface::ShouldPassExtendedCurves() const
{
    my_Pure("Pure virtual function QxKalyxReceptacleInterface::ShouldPassExtendedCurves called", __LINE__);
}

bool QxKalyxReceptacleInterface::ShouldOverride3DTolerance(double&) const
{
    my_Pure("Pure virtual function QxKalyxReceptacleInterface::ShouldOverride3DTolerance called", __LINE__);
}

bool QxKalyxReceptacleInterface::ShouldScale3DTolerance(double&) const { return false; }

bool QxKalyxReceptacleInterface::ShouldPreserveSingleCurves() const { return false; }

long QxKalyxReceptacleInterface::PassHeader(QxHeaderInfo const&) { return 1000; }

long QxKalyxReceptacleInterface::PassEntityCounts(unsigned int, unsigned int, unsigned int, unsigned int)
{
    return 1000;
}

long QxKalyxReceptacleInterface::PassEntityCounts(unsigned int points, unsigned int curves, unsigned int surfaces,
                                                  unsigned int trimmedSurfaces, unsigned int breps, unsigned int)
{
    long status = PassEntityCounts(points, curves, surfaces, trimmedSurfaces + breps);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

long QxKalyxReceptacleInterface::PassPoint(QxAbstractIdentifier const& id, GkVector3d const& point,
                                           QxStdVector<GkAttribute*>& attributes)
{
    my_DeleteAttributes(attributes);
    long status = PassPoint(id, point);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

long QxKalyxReceptacleInterface::PassPoint(QxAbstractIdentifier const&, GkVector3d const&) { return 1000; }

long QxKalyxReceptacleInterface::PassCoordinateSystem(QxAbstractIdentifier const&, GkVector3d const&,
                                                      GkVector3d const&, GkVector3d const&, GkVector3d const&,
                                                      QxStdVector<GkAttribute*>& attributes)
{
    my_DeleteAttributes(attributes);
    return 1000;
}

long QxKalyxReceptacleInterface::PassAnnotation(QxAbstractIdentifier const&, QxSpxAnnotation* annotation,
                                                QxStdVector<GkAttribute*>& attributes)
{
    // Presenting the leader lines and anchor points belongs to the passing
    // functions; until they exist the default discards the annotation cleanly.
    delete annotation;
    my_DeleteAttributes(attributes);
    return 1000;
}

long QxKalyxReceptacleInterface::PassCurve(QxAbstractIdentifier const&, QxStdVector<GkBSplineCurve*>& curves)
{
    for (unsigned int i = 0; i < curves.size(); ++i) {
        delete curves[i];
        curves[i] = nullptr;
    }
    return 1000;
}

long QxKalyxReceptacleInterface::PassLine(QxAbstractIdentifier const&, GkBSplineCurve* curve, GkVector3d const&,
                                          GkVector3d const&)
{
    delete curve;
    return 1000;
}

long QxKalyxReceptacleInterface::PassCircle(QxAbstractIdentifier const&, GkBSplineCurve* curve, GkVector3d const&,
                                            GkVector3d const&, GkVector3d const&, double, double)
{
    delete curve;
    return 1000;
}

long QxKalyxReceptacleInterface::PassSurface(QxAbstractIdentifier const&, GkSurface* surface)
{
    delete surface;
    return 1000;
}

long QxKalyxReceptacleInterface::PassTrimmedSurface(QxAbstractIdentifier const& id, GkBrep* face)
{
    long status = PassBrep(id, face);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

long QxKalyxReceptacleInterface::PassBrep(QxAbstractIdentifier const&, GkBrep* brep)
{
    delete brep;
    return 1000;
}

long QxKalyxReceptacleInterface::PassPolyBrep(QxAbstractIdentifier const&, GkPolyBrep*) { return 1000; }

long QxKalyxReceptacleInterface::PassAssemblyInstance(QxAbstractIdentifier const&, GkAssemblyInstance* instance)
{
    // Flattening an instance into the other Pass operations belongs to the
    // passing functions; until they exist the default discards it cleanly.
    delete instance;
    return 1000;
}

long QxKalyxReceptacleInterface::PassException(QxAbstractIdentifier const&, QxMessageEntityType, long)
{
    return 1000;
}

long QxKalyxReceptacleInterface::StartAssembly(QxStdString const&) { return 1000; }

long QxKalyxReceptacleInterface::EndAssembly(QxStdString const&) { return 1000; }

// ---------------------------------------------------------------------------
// Options of the kernel-to-neutral converter
// ---------------------------------------------------------------------------

void QxKalyxToSpxObject::SetRequiresSyncedUVCurves()
{
    m_bRequiresSyncedUVCurves = true;
}

void QxKalyxToSpxObject::SetOutputAnalyticCurves()
{
    m_bOutputAnalyticCurves = true;
}

void QxKalyxToSpxObject::SetOutputAnalyticSurfaces()
{
    m_bOutputAnalyticSurfaces = true;
}

bool QxKalyxToSpxObject::GetRequiresSyncedUVCurves() const
{
    return m_bRequiresSyncedUVCurves;
}
