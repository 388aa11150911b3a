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


// ---------------------------------------------------------------------------
// Exchange attributes, the attribute factory and the hand-over helpers the
// neutral/kernel conversion relies on.
// ---------------------------------------------------------------------------

class GkContext;
class GkTopology;
class GkAxis2Placement;
class GkVertex;
class QxCoordinateSystem;
class QxAbstractMessageLogger;

// One real: a line weight (9507) or a plane display size (9512).
class QxKalyxDoubleAttribute : public GkAttribute {
public:
    QxKalyxDoubleAttribute(unsigned long id, GkAttributeBehaviorType behaviour);
    QxKalyxDoubleAttribute(QxKalyxDoubleAttribute const& other);
    virtual ~QxKalyxDoubleAttribute();

    virtual long GetType() const { return 12952; }
    virtual int IsKindOf(long id) const { return id == 12952 || GkAttribute::IsKindOf(id); }
    virtual void Dump() const;
    virtual unsigned long GetNumDoubleElements() const { return 1; }
    virtual double const* GetDoubleElementsAddress() const { return &m_dValue; }
    virtual GkAttribute* MakeCopy(GkContext const& context) const;

    long SetValue(double value);
    double GetValue() const { return m_dValue; }

    QxKalyxDoubleAttribute& operator=(QxKalyxDoubleAttribute const&) = delete;

private:
    double m_dValue;
};

// A list of integers: levels (9503) or integer properties (9519).
class QxKalyxLongsAttribute : public GkAttribute {
public:
    QxKalyxLongsAttribute(unsigned long id, GkAttributeBehaviorType behaviour);
    QxKalyxLongsAttribute(QxKalyxLongsAttribute const& other);
    virtual ~QxKalyxLongsAttribute();

    virtual long GetType() const { return 12953; }
    virtual int IsKindOf(long id) const { return id == 12953 || GkAttribute::IsKindOf(id); }
    virtual void Dump() const;
    virtual unsigned long GetNumLongElements() const { return m_Values.size(); }
    virtual long const* GetLongElementsAddress() const { return m_Values.size() ? &m_Values[0] : nullptr; }
    virtual GkAttribute* MakeCopy(GkContext const& context) const;

    long SetValue(QxStdVector<long> const& values);
    long SetValue(QxStdVector<unsigned int> const& values);
    long SetValue(long value);
    QxStdVector<long> const& GetValue() const { return m_Values; }

    QxKalyxLongsAttribute& operator=(QxKalyxLongsAttribute const&) = delete;

private:
    QxStdVector<long> m_Values;
};

// An IGES form number (5000 to 9999) with its real parameters (9504).
class QxKalyxIgesDoublesAttribute : public GkAttribute {
public:
    QxKalyxIgesDoublesAttribute(unsigned long id, GkAttributeBehaviorType behaviour);
    QxKalyxIgesDoublesAttribute(QxKalyxIgesDoublesAttribute const& other);
    virtual ~QxKalyxIgesDoublesAttribute();

    virtual long GetType() const { return 12954; }
    virtual int IsKindOf(long id) const { return id == 12954 || GkAttribute::IsKindOf(id); }
    virtual void Dump() const;
    virtual unsigned long GetNumLongElements() const { return 1; }
    virtual unsigned long GetNumDoubleElements() const { return m_Doubles.size(); }
    virtual long const* GetLongElementsAddress() const { return &m_lForm; }
    virtual double const* GetDoubleElementsAddress() const { return m_Doubles.size() ? &m_Doubles[0] : nullptr; }
    virtual GkAttribute* MakeCopy(GkContext const& context) const;

    long SetValue(unsigned form, QxStdVector<double> const& reals);
    unsigned GetForm() const { return static_cast<unsigned>(m_lForm); }
    QxStdVector<double> const& GetDoubles() const { return m_Doubles; }

    QxKalyxIgesDoublesAttribute& operator=(QxKalyxIgesDoublesAttribute const&) = delete;

private:
    // Held as a long so that the element view can point at it.
    long m_lForm;
    QxStdVector<double> m_Doubles;
};

// A rotation (row by row) and a position (9505).
class QxKalyxTransformAttribute : public GkAttribute {
public:
    QxKalyxTransformAttribute(unsigned long id, GkAttributeBehaviorType behaviour);
    QxKalyxTransformAttribute(unsigned long id, double const rotation[3][3], double const position[3],
                              GkAttributeBehaviorType behaviour);
    QxKalyxTransformAttribute(QxKalyxTransformAttribute const& other);
    virtual ~QxKalyxTransformAttribute();

    virtual long GetType() const { return 12955; }
    virtual int IsKindOf(long id) const { return id == 12955 || GkAttribute::IsKindOf(id); }
    virtual void Dump() const;
    virtual unsigned long GetNumDoubleElements() const { return 12; }
    virtual double const* GetDoubleElementsAddress() const { return m_dValues; }
    virtual GkAttribute* MakeCopy(GkContext const& context) const;

    void SetTransform(double const rotation[3][3], double const position[3]);
    void SetTransform(double const values[12]);
    void GetRotation(double rotation[3][3]) const;
    GkVector3d GetPosition() const { return GkVector3d(m_dValues[9], m_dValues[10], m_dValues[11]); }

    QxKalyxTransformAttribute& operator=(QxKalyxTransformAttribute const&) = delete;

private:
    double m_dValues[12];
};

// A label text with its subscript (9506).
class QxKalyxStringAndIntAttribute : public GkAttribute {
public:
    QxKalyxStringAndIntAttribute(unsigned long id, GkAttributeBehaviorType behaviour);
    QxKalyxStringAndIntAttribute(QxKalyxStringAndIntAttribute const& other);
    virtual ~QxKalyxStringAndIntAttribute();

    virtual long GetType() const { return 12956; }
    virtual int IsKindOf(long id) const { return id == 12956 || GkAttribute::IsKindOf(id); }
    virtual void Dump() const;
    virtual unsigned long GetNumLongElements() const { return 1; }
    virtual unsigned long GetNumCharacterElements() const { return m_Text.size(); }
    virtual long const* GetLongElementsAddress() const { return &m_lSubscript; }
    virtual char const* GetCharacterElementsAddress() const { return m_Text.size() ? m_Text.c_str() : nullptr; }
    virtual GkAttribute* MakeCopy(GkContext const& context) const;

    long SetValue(QxStdString const& text, long subscript);
    QxStdString const& GetString() const { return m_Text; }
    long GetSubscript() const { return m_lSubscript; }

    QxKalyxStringAndIntAttribute& operator=(QxKalyxStringAndIntAttribute const&) = delete;

private:
    QxStdString m_Text;
    long m_lSubscript;
};

// The identifier of the file entity an object came from (9511); owned.
class QxKalyxIdAttribute : public GkAttribute {
public:
    QxKalyxIdAttribute(unsigned long id, GkAttributeBehaviorType behaviour);
    QxKalyxIdAttribute(QxKalyxIdAttribute const& other);
    virtual ~QxKalyxIdAttribute();

    virtual long GetType() const { return 12957; }
    virtual int IsKindOf(long id) const { return id == 12957 || GkAttribute::IsKindOf(id); }
    virtual void Dump() const;
    virtual GkAttribute* MakeCopy(GkContext const& context) const;

    // Deletes the identifier held so far and takes the new one.
    void SetId(QxAbstractIdentifier* identifier);
    QxAbstractIdentifier* GetId() const { return m_pId; }
    long SetAsOwner(QxKalyxIdAttribute const* other);

    QxKalyxIdAttribute& operator=(QxKalyxIdAttribute const&) = delete;

private:
    QxAbstractIdentifier* m_pId;
};

int qx_dump_print(char* buffer, unsigned long index, double value);
int qx_dump_print(char* buffer, unsigned long index, long value);

// The exchange attribute a number stands for, rebuilt from its plain form.
// 1000 with no attribute for numbers outside 9501 to 9518 and for 9515 to 9517.
long QxKalyxCreateAttributeWithStatus(GkContext const& context, unsigned long number,
                                      GkAttributeBehaviorType behaviour, GkTA<long> const& longs,
                                      GkTA<double> const& doubles, GkTA<char> const& characters,
                                      GkAttribute*& attribute);
GkAttribute* QxKalyxCreateAttribute(GkContext const& context, unsigned long number, GkAttributeBehaviorType behaviour,
                                    GkTA<long> const& longs, GkTA<double> const& doubles,
                                    GkTA<char> const& characters);

// One converted curve to the receptacle: as a line or a circular arc when the
// receptacle takes extended curves and the list holds one curve that is one,
// else as the list.
long PassCurve(GkContext const& context, QxKalyxReceptacleInterface& receptacle, QxAbstractMessageLogger& logger,
               double tolerance, QxAbstractIdentifier const& id, QxStdVector<GkBSplineCurve*>& curves);

// Kernel carriers of converted objects to the receptacle operation their
// neutral type (attribute 9515) chooses; the receptacle takes each object.
long PassTopologyObjects(QxKalyxReceptacleInterface& receptacle, GkTA<GkTopology*> const& objects);
long PassTopologyObject(QxKalyxReceptacleInterface& receptacle, GkTopology* object);

// Puts the B-rep's attributes on those of its faces that lack the number.
long MoveBrepAttributesToFaces(GkBrep* brep);

// A coordinate system from a kernel placement.
long QxConvertSystem(GkAxis2Placement const& placement, QxCoordinateSystem& system);

// Origin and unit axes back from the four vertices of a coordinate-system
// carrier: the origin and the ends of the three axes.
long ConvertVerticesToSystem(GkTA<GkVertex*> const& vertices, GkVector3d& origin, GkVector3d& xAxis,
                             GkVector3d& yAxis, GkVector3d& zAxis);

#endif
