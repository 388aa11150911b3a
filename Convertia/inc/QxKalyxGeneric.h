#ifndef QXKALYXGENERIC_H
#define QXKALYXGENERIC_H

// Receptacle-side services of the exchange entry points.

#include "GkAttribute.h"
#include "GkVector3d.h"
#include "QxStdString.h"
#include "QxStdVector.h"

struct point;

// Coordinate copies between the outside library's points and kernel vectors.
GkVector3d QxConvertPoint(point const& p);
point QxConvertPoint(GkVector3d const& v);
GkVector3d QxConvertVector(point const& p);
point QxConvertVector(GkVector3d const& v);

// A text carried by a kernel object, such as a face's name (9501) or its
// neutral surface type (9517).
class QxKalyxStringAttribute : public GkAttribute {
public:
    QxKalyxStringAttribute(unsigned long id, GkAttributeBehaviorType behaviour);
    QxKalyxStringAttribute(QxKalyxStringAttribute const& other);
    virtual ~QxKalyxStringAttribute();

    virtual long GetType() const { return 12951; }
    virtual int IsKindOf(long id) const { return id == 12951 || GkAttribute::IsKindOf(id); }
    virtual unsigned long GetNumCharacterElements() const { return m_Text.size(); }
    virtual char const* GetCharacterElementsAddress() const { return m_Text.size() ? m_Text.c_str() : nullptr; }
    virtual GkAttribute* MakeCopy(GkContext const& context) const;

    long SetValue(QxStdString const& text);
    QxStdString const& GetValue() const { return m_Text; }

    QxKalyxStringAttribute& operator=(QxKalyxStringAttribute const&) = delete;

private:
    QxStdString m_Text;
};

class GkAssemblyInstance;
class GkAttribute;
class GkBSplineCurve;
class GkBrep;
class GkPolyBrep;
class GkSurface;
class QxAbstractIdentifier;
class QxHeaderInfo;
class QxSpxAnnotation;
// QxTranslatorGeneric.h includes this header, so its types are only declared here.
enum QxMessageEntityType : int;

// What a host derives from to receive the kernel objects of an import. Hosts
// are built against the order of these operations: never reorder them. Every
// object handed to a Pass operation belongs to the receptacle from then on;
// the default bodies delete what they do not keep.
class QxKalyxReceptacleInterface {
public:
    QxKalyxReceptacleInterface() {}
    virtual ~QxKalyxReceptacleInterface();
    virtual int GetReceptacleType() const;
    virtual bool ShouldMakePoints() const = 0;
    virtual bool ShouldMakeCoordinateSystems() const;
    virtual bool ShouldMakeAnnotations() const;
    virtual bool ShouldMakeCurves() const = 0;
    virtual bool ShouldMakeSurfaces() const = 0;
    virtual bool ShouldMakeBreps() const = 0;
    virtual bool ShouldAllSurfacesBeBreps() const = 0;
    virtual bool ShouldAllSolidsBeSolids() const = 0;
    virtual bool ShouldAllSolidsBeExploded() const;
    virtual bool ShouldMakeComponentsOfFailedTrim() const = 0;
    virtual bool ShouldMakeFacesOfFailedBrep() const;
    virtual bool ShouldPassExtendedCurves() const = 0;
    virtual bool ShouldOverride3DTolerance(double& tolerance) const = 0;
    virtual bool ShouldScale3DTolerance(double& scale) const;
    virtual bool ShouldPreserveSingleCurves() const;
    virtual long PassHeader(QxHeaderInfo const& header);
    virtual long PassEntityCounts(unsigned int points, unsigned int curves, unsigned int surfaces, unsigned int breps);
    virtual long PassEntityCounts(unsigned int points, unsigned int curves, unsigned int surfaces,
                                  unsigned int trimmedSurfaces, unsigned int breps, unsigned int faces);
    virtual long PassPoint(QxAbstractIdentifier const& id, GkVector3d const& point,
                           QxStdVector<GkAttribute*>& attributes);
    virtual long PassPoint(QxAbstractIdentifier const& id, GkVector3d const& point);
    virtual long PassCoordinateSystem(QxAbstractIdentifier const& id, GkVector3d const& origin,
                                      GkVector3d const& xAxis, GkVector3d const& yAxis, GkVector3d const& zAxis,
                                      QxStdVector<GkAttribute*>& attributes);
    virtual long PassAnnotation(QxAbstractIdentifier const& id, QxSpxAnnotation* annotation,
                                QxStdVector<GkAttribute*>& attributes);
    virtual long PassCurve(QxAbstractIdentifier const& id, QxStdVector<GkBSplineCurve*>& curves);
    virtual long PassLine(QxAbstractIdentifier const& id, GkBSplineCurve* curve, GkVector3d const& start,
                          GkVector3d const& end);
    virtual long PassCircle(QxAbstractIdentifier const& id, GkBSplineCurve* curve, GkVector3d const& center,
                            GkVector3d const& xAxis, GkVector3d const& yAxis, double radius, double sweepAngle);
    virtual long PassSurface(QxAbstractIdentifier const& id, GkSurface* surface);
    virtual long PassTrimmedSurface(QxAbstractIdentifier const& id, GkBrep* face);
    virtual long PassBrep(QxAbstractIdentifier const& id, GkBrep* brep);
    virtual long PassPolyBrep(QxAbstractIdentifier const& id, GkPolyBrep* polyBrep);
    virtual long PassAssemblyInstance(QxAbstractIdentifier const& id, GkAssemblyInstance* instance);
    virtual long PassException(QxAbstractIdentifier const& id, QxMessageEntityType kind, long status);
    virtual long StartAssembly(QxStdString const& name);
    virtual long EndAssembly(QxStdString const& name);

private:
    QxKalyxReceptacleInterface(QxKalyxReceptacleInterface const&);
    QxKalyxReceptacleInterface& operator=(QxKalyxReceptacleInterface const&) = delete;
};

// The face-sorting strategy of the simple receptacle. The import options carry
// only a pointer to one, which the caller keeps owning; it is deleted through
// this virtual destructor.
class QxKalyxSimpleReceptacleFaceSorter {
public:
    QxKalyxSimpleReceptacleFaceSorter() {}
    virtual ~QxKalyxSimpleReceptacleFaceSorter() = 0;

    QxKalyxSimpleReceptacleFaceSorter(QxKalyxSimpleReceptacleFaceSorter const&) = delete;
    QxKalyxSimpleReceptacleFaceSorter& operator=(QxKalyxSimpleReceptacleFaceSorter const&) = delete;
};

inline QxKalyxSimpleReceptacleFaceSorter::~QxKalyxSimpleReceptacleFaceSorter() {}

#endif
