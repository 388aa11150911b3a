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
    ~QxKalyxStringAttribute() override;

    long GetType() const override { return 12951; }
    int IsKindOf(long id) const override { return id == 12951 || GkAttribute::IsKindOf(id); }
    void Dump() const override;
    unsigned long GetNumLongElements() const override { return 0; }
    unsigned long GetNumDoubleElements() const override { return 0; }
    unsigned long GetNumCharacterElements() const override { return m_Text.size(); }
    long const* GetLongElementsAddress() const override { return nullptr; }
    double const* GetDoubleElementsAddress() const override { return nullptr; }
    char const* GetCharacterElementsAddress() const override { return m_Text.size() ? m_Text.c_str() : nullptr; }
    GkAttribute* MakeCopy(GkContext const& context) const override;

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

template <class T> class GkTA;

// The face-sorting strategy of the simple receptacle. The import options carry
// only a pointer to one, which the caller keeps owning; it is deleted through
// this virtual destructor. A sorter merges each one-face B-rep it is given
// into a group B-rep that it places in the host's array.
class QxKalyxSimpleReceptacleFaceSorter {
public:
    QxKalyxSimpleReceptacleFaceSorter() {}
    virtual ~QxKalyxSimpleReceptacleFaceSorter() = 0;
    virtual long SortIntoPosition(GkTA<GkBrep*>& breps, GkBrep* face) = 0;

    static long StartNewBrep(GkBrep* face);
    static long MergeIntoBrep(GkBrep* group, GkBrep* face);

    QxKalyxSimpleReceptacleFaceSorter(QxKalyxSimpleReceptacleFaceSorter const&) = delete;
    QxKalyxSimpleReceptacleFaceSorter& operator=(QxKalyxSimpleReceptacleFaceSorter const&) = delete;
};

inline QxKalyxSimpleReceptacleFaceSorter::~QxKalyxSimpleReceptacleFaceSorter() {}

#endif

// What follows needs the translators' common types, whose header includes the
// part above; it is read once that header is complete.
#include "QxTranslatorGeneric.h"
#if defined(QX_TRANSLATOR_GENERIC_COMPLETE) && !defined(QXKALYXGENERIC_FULL_H)
#define QXKALYXGENERIC_FULL_H

#include "QxStdAutoPtr.h"
#include "QxStdMap.h"

class GkAObject;
class GkAssembly;
class GkAxis2Placement;
class GkBSplineSurface;
class GkContext;
class GkCurve;
class GkSAGObject;
class GkTopology;
class GkVertex;
class QxCoordinateSystem;
class QxIgesAITEPAHandler;
class QxIgesFile;
class QxSatFile;
class QxSpxExporterInterface;
class QxStepFile;
class QxKalyxToSpxObject;
class QxSpxObject;

// ---------------------------------------------------------------------------
// Format receptacles: a host that also wants to keep the parsed file model of
// an import answers one here; null lets the reader use a model of its own.
// ---------------------------------------------------------------------------

class QxKalyxIgesReceptacleInterface : public QxKalyxReceptacleInterface {
public:
    int GetReceptacleType() const override;
    virtual QxIgesFile* ShouldFillThisIgesFile() const;
    virtual QxIgesAITEPAHandler* ShouldFillThisAssociatedData() const;
};

class QxKalyxStepReceptacleInterface : public QxKalyxReceptacleInterface {
public:
    int GetReceptacleType() const override;
    virtual QxStepFile* ShouldFillThisStepFile() const;
};

class QxKalyxSatReceptacleInterface : public QxKalyxReceptacleInterface {
public:
    int GetReceptacleType() const override;
    virtual QxSatFile* ShouldFillThisSatFile() const;
};

// ---------------------------------------------------------------------------
// Face sorters
// ---------------------------------------------------------------------------

// Pushes a B-rep's attributes down to those of its faces that do not carry
// the same attribute number, then takes them off the B-rep.
long MoveBrepAttributesToFaces(GkBrep* brep);

// Two groups: visible faces (placed at the front of the host's array) and
// blanked faces (appended at its end, marked blanked).
class QxKalyxSimpleReceptacleBlankedSorter : public QxKalyxSimpleReceptacleFaceSorter {
public:
    QxKalyxSimpleReceptacleBlankedSorter();
    ~QxKalyxSimpleReceptacleBlankedSorter() override;
    long SortIntoPosition(GkTA<GkBrep*>& breps, GkBrep* face) override;

private:
    GkBrep* m_pVisible;
    GkBrep* m_pBlanked;
};

// One group per colour, and one for blanked faces whatever their colour.
class QxKalyxSimpleReceptacleColorSorter : public QxKalyxSimpleReceptacleFaceSorter {
public:
    QxKalyxSimpleReceptacleColorSorter();
    ~QxKalyxSimpleReceptacleColorSorter() override;
    long SortIntoPosition(GkTA<GkBrep*>& breps, GkBrep* face) override;

private:
    QxStdMap<GkVector3d, GkBrep*> m_Groups;
};

// ---------------------------------------------------------------------------
// Exchange attributes (the string attribute is declared above)
// ---------------------------------------------------------------------------

int qx_dump_print(char* buffer, unsigned long index, double value);
int qx_dump_print(char* buffer, unsigned long index, long value);

class QxKalyxDoubleAttribute : public GkAttribute {
public:
    QxKalyxDoubleAttribute(unsigned long id, GkAttributeBehaviorType behaviour);
    QxKalyxDoubleAttribute(QxKalyxDoubleAttribute const& other);
    ~QxKalyxDoubleAttribute() override;
    long GetType() const override { return 12952; }
    int IsKindOf(long id) const override { return id == 12952 || GkAttribute::IsKindOf(id); }
    void Dump() const override;
    unsigned long GetNumLongElements() const override { return 0; }
    unsigned long GetNumDoubleElements() const override { return 1; }
    unsigned long GetNumCharacterElements() const override { return 0; }
    long const* GetLongElementsAddress() const override { return nullptr; }
    double const* GetDoubleElementsAddress() const override { return &m_dValue; }
    char const* GetCharacterElementsAddress() const override { return nullptr; }
    GkAttribute* MakeCopy(GkContext const& context) const override;

    long SetValue(double value);
    double GetValue() const { return m_dValue; }

    QxKalyxDoubleAttribute& operator=(QxKalyxDoubleAttribute const&) = delete;

private:
    double m_dValue;
};

class QxKalyxLongsAttribute : public GkAttribute {
public:
    QxKalyxLongsAttribute(unsigned long id, GkAttributeBehaviorType behaviour);
    QxKalyxLongsAttribute(QxKalyxLongsAttribute const& other);
    ~QxKalyxLongsAttribute() override;
    long GetType() const override { return 12953; }
    int IsKindOf(long id) const override { return id == 12953 || GkAttribute::IsKindOf(id); }
    void Dump() const override;
    unsigned long GetNumLongElements() const override { return m_Values.size(); }
    unsigned long GetNumDoubleElements() const override { return 0; }
    unsigned long GetNumCharacterElements() const override { return 0; }
    long const* GetLongElementsAddress() const override { return m_Values.size() ? m_Values.begin() : nullptr; }
    double const* GetDoubleElementsAddress() const override { return nullptr; }
    char const* GetCharacterElementsAddress() const override { return nullptr; }
    GkAttribute* MakeCopy(GkContext const& context) const override;

    long SetValue(QxStdVector<long> const& values);
    long SetValue(QxStdVector<unsigned int> const& values);
    long SetValue(long value);
    QxStdVector<long> const& GetValue() const { return m_Values; }

    QxKalyxLongsAttribute& operator=(QxKalyxLongsAttribute const&) = delete;

private:
    QxStdVector<long> m_Values;
};

class QxKalyxIgesDoublesAttribute : public GkAttribute {
public:
    QxKalyxIgesDoublesAttribute(unsigned long id, GkAttributeBehaviorType behaviour);
    QxKalyxIgesDoublesAttribute(QxKalyxIgesDoublesAttribute const& other);
    ~QxKalyxIgesDoublesAttribute() override;
    long GetType() const override { return 12954; }
    int IsKindOf(long id) const override { return id == 12954 || GkAttribute::IsKindOf(id); }
    void Dump() const override;
    unsigned long GetNumLongElements() const override { return 1; }
    unsigned long GetNumDoubleElements() const override { return m_Reals.size(); }
    unsigned long GetNumCharacterElements() const override { return 0; }
    long const* GetLongElementsAddress() const override { return &m_lForm; }
    double const* GetDoubleElementsAddress() const override { return m_Reals.size() ? m_Reals.begin() : nullptr; }
    char const* GetCharacterElementsAddress() const override { return nullptr; }
    GkAttribute* MakeCopy(GkContext const& context) const override;

    // Forms outside 5000 to 9999 are refused with 1001.
    long SetValue(unsigned int form, QxStdVector<double> const& reals);
    unsigned int GetForm() const { return static_cast<unsigned int>(m_lForm); }
    QxStdVector<double> const& GetDoubles() const { return m_Reals; }

    QxKalyxIgesDoublesAttribute& operator=(QxKalyxIgesDoublesAttribute const&) = delete;

private:
    // Held as a long so that the element view can point at it.
    long m_lForm;
    QxStdVector<double> m_Reals;
};

class QxKalyxTransformAttribute : public GkAttribute {
public:
    QxKalyxTransformAttribute(unsigned long id, GkAttributeBehaviorType behaviour);
    QxKalyxTransformAttribute(unsigned long id, double const rotation[3][3], double const position[3],
                              GkAttributeBehaviorType behaviour);
    QxKalyxTransformAttribute(QxKalyxTransformAttribute const& other);
    ~QxKalyxTransformAttribute() override;
    long GetType() const override { return 12955; }
    int IsKindOf(long id) const override { return id == 12955 || GkAttribute::IsKindOf(id); }
    void Dump() const override;
    unsigned long GetNumLongElements() const override { return 0; }
    unsigned long GetNumDoubleElements() const override { return 12; }
    unsigned long GetNumCharacterElements() const override { return 0; }
    long const* GetLongElementsAddress() const override { return nullptr; }
    double const* GetDoubleElementsAddress() const override { return m_dValues; }
    char const* GetCharacterElementsAddress() const override { return nullptr; }
    GkAttribute* MakeCopy(GkContext const& context) const override;

    void SetTransform(double const rotation[3][3], double const position[3]);
    // The rotation row by row, then the position.
    void SetTransform(double const values[12]);
    void GetRotation(double rotation[3][3]) const;
    GkVector3d GetPosition() const;

    QxKalyxTransformAttribute& operator=(QxKalyxTransformAttribute const&) = delete;

private:
    double m_dValues[12];
};

class QxKalyxStringAndIntAttribute : public GkAttribute {
public:
    QxKalyxStringAndIntAttribute(unsigned long id, GkAttributeBehaviorType behaviour);
    QxKalyxStringAndIntAttribute(QxKalyxStringAndIntAttribute const& other);
    ~QxKalyxStringAndIntAttribute() override;
    long GetType() const override { return 12956; }
    int IsKindOf(long id) const override { return id == 12956 || GkAttribute::IsKindOf(id); }
    void Dump() const override;
    unsigned long GetNumLongElements() const override { return 1; }
    unsigned long GetNumDoubleElements() const override { return 0; }
    unsigned long GetNumCharacterElements() const override { return m_Text.size(); }
    long const* GetLongElementsAddress() const override { return &m_lSubscript; }
    double const* GetDoubleElementsAddress() const override { return nullptr; }
    char const* GetCharacterElementsAddress() const override { return m_Text.size() ? m_Text.c_str() : nullptr; }
    GkAttribute* MakeCopy(GkContext const& context) const override;

    long SetValue(QxStdString const& text, long subscript);
    QxStdString const& GetString() const { return m_Text; }
    long GetSubscript() const { return m_lSubscript; }

    QxKalyxStringAndIntAttribute& operator=(QxKalyxStringAndIntAttribute const&) = delete;

private:
    QxStdString m_Text;
    long m_lSubscript;
};

// The identity of the file entity an object came from. Owns its identifier.
class QxKalyxIdAttribute : public GkAttribute {
public:
    QxKalyxIdAttribute(unsigned long id, GkAttributeBehaviorType behaviour);
    QxKalyxIdAttribute(QxKalyxIdAttribute const& other);
    ~QxKalyxIdAttribute() override;
    long GetType() const override { return 12957; }
    int IsKindOf(long id) const override { return id == 12957 || GkAttribute::IsKindOf(id); }
    void Dump() const override;
    unsigned long GetNumLongElements() const override { return 0; }
    unsigned long GetNumDoubleElements() const override { return 0; }
    unsigned long GetNumCharacterElements() const override { return 0; }
    long const* GetLongElementsAddress() const override { return nullptr; }
    double const* GetDoubleElementsAddress() const override { return nullptr; }
    char const* GetCharacterElementsAddress() const override { return nullptr; }
    GkAttribute* MakeCopy(GkContext const& context) const override;

    // Takes ownership; the identifier held so far is deleted unless it is the
    // one given again.
    void SetId(QxAbstractIdentifier* id);
    QxAbstractIdentifier* GetId() const { return m_pId; }
    // Records the other attribute's identifier as owner of this one's; 1001
    // when either holds none.
    long SetAsOwner(QxKalyxIdAttribute const* other);

    QxKalyxIdAttribute& operator=(QxKalyxIdAttribute const&) = delete;

private:
    QxAbstractIdentifier* m_pId;
};

// ---------------------------------------------------------------------------
// Attribute factory: an exchange attribute from its number and plain values
// ---------------------------------------------------------------------------

long QxKalyxCreateAttributeWithStatus(GkContext const& context, unsigned long number,
                                      GkAttributeBehaviorType behaviour, GkTA<long> const& longs,
                                      GkTA<double> const& doubles, GkTA<char> const& characters,
                                      GkAttribute*& attribute);
GkAttribute* QxKalyxCreateAttribute(GkContext const& context, unsigned long number,
                                    GkAttributeBehaviorType behaviour, GkTA<long> const& longs,
                                    GkTA<double> const& doubles, GkTA<char> const& characters);

// ---------------------------------------------------------------------------
// Conversions
// ---------------------------------------------------------------------------

long QxConvertSystem(GkAxis2Placement const& placement, QxCoordinateSystem& system);
// A full sphere about an axis along z, made as a surface of revolution; the
// caller owns it.
long QxMakeSphere(GkContext const& context, GkVector3d const& centre, double radius, GkBSplineSurface*& sphere);
// The area of a B-rep, found by tessellating it; -1 with the failing status
// when it cannot be found.
long QxTesselateBrepForArea(GkBrep const* brep, double& area);

// ---------------------------------------------------------------------------
// Passing converted objects to a receptacle
// ---------------------------------------------------------------------------

long PassCurve(GkContext const& context, QxKalyxReceptacleInterface& receptacle, QxAbstractMessageLogger& logger,
               double tolerance, QxAbstractIdentifier const& identifier, QxStdVector<GkBSplineCurve*>& curves);
long QxIsArc(GkBSplineCurve const* curve, bool& isArc, GkVector3d& center, GkVector3d& xAxis, GkVector3d& yAxis,
             double& radius, double& sweepAngle);
// The object belongs to the receptacle from the call on, whatever the answer.
long PassTopologyObject(QxKalyxReceptacleInterface& receptacle, GkTopology* object);
long PassTopologyObjects(QxKalyxReceptacleInterface& receptacle, QxStdVector<GkTopology*>& objects);
long ConvertVerticesToSystem(GkTA<GkVertex*> const& vertices, GkVector3d& origin, GkVector3d& xAxis,
                             GkVector3d& yAxis, GkVector3d& zAxis);
void CopyBrepAttributes(GkAObject const* from, GkAObject* to);

// ---------------------------------------------------------------------------
// Assembly flattening
// ---------------------------------------------------------------------------

class QxKalyxAssemblyEntityReceptacle {
public:
    // True: the visitor owns every object it accepts.
    virtual bool WillTakeControl() const = 0;
    virtual long PassObject(GkTopology* object) = 0;
    virtual long StartAssembly(GkAssemblyInstance const* instance);
    virtual long EndAssembly(GkAssemblyInstance const* instance);

protected:
    QxKalyxAssemblyEntityReceptacle() {}
    ~QxKalyxAssemblyEntityReceptacle() {}
};

class QxKalyxReceptacleInterfaceReceptacle : public QxKalyxAssemblyEntityReceptacle {
public:
    QxKalyxReceptacleInterfaceReceptacle(QxAbstractIdentifier const& identifier,
                                         QxKalyxReceptacleInterface& receptacle);
    bool WillTakeControl() const override;
    long PassObject(GkTopology* object) override;

private:
    QxAbstractIdentifier const* m_pIdentifier;
    QxKalyxReceptacleInterface* m_pReceptacle;
};

// The open instances of a walk, outermost first; borrowed.
class QxGkAssemblyInstanceStack {
public:
    QxGkAssemblyInstanceStack();
    long Push(GkAssemblyInstance const* instance);
    void Pop();
    // Moves the B-rep by every open instance, innermost first.
    long Transform(GkBrep* brep) const;

    QxGkAssemblyInstanceStack(QxGkAssemblyInstanceStack const&) = delete;
    QxGkAssemblyInstanceStack& operator=(QxGkAssemblyInstanceStack const&) = delete;

private:
    QxStdVector<GkAssemblyInstance const*> m_Instances;
};

// Pops on scope exit what was pushed through it.
class QxAssemblyInstanceStackWrapper {
public:
    explicit QxAssemblyInstanceStackWrapper(QxGkAssemblyInstanceStack& stack);
    ~QxAssemblyInstanceStackWrapper();
    long Push(GkAssemblyInstance const* instance);

    QxAssemblyInstanceStackWrapper(QxAssemblyInstanceStackWrapper const&) = delete;
    QxAssemblyInstanceStackWrapper& operator=(QxAssemblyInstanceStackWrapper const&) = delete;

private:
    QxGkAssemblyInstanceStack* m_pStack;
    unsigned int m_nPushed;
};

long DisassembleAssemblyInstance(GkAssemblyInstance const* instance, QxKalyxAssemblyEntityReceptacle& receptacle);
long DisassembleAssemblyInstance(GkAssemblyInstance const* instance, QxKalyxAssemblyEntityReceptacle& receptacle,
                                 QxGkAssemblyInstanceStack& stack, GkTA<GkAttribute*>& inherited);
long DisassembleAssemblyInstance(GkTopology const* component, QxKalyxAssemblyEntityReceptacle& receptacle,
                                 QxGkAssemblyInstanceStack& stack, GkTA<GkAttribute*>& inherited);
// Appends new attributes, owned by the caller, one per attribute number.
long MergeAttributeLists(GkTA<GkAttribute*> const& outer, GkTA<GkAttribute*> const& inner, bool preferOuter,
                         GkTA<GkAttribute*>& merged);

// ---------------------------------------------------------------------------
// Simple receptacle: appends what an import makes to the host's arrays
// ---------------------------------------------------------------------------

class QxKalyxSimpleReceptacle : public QxKalyxReceptacleInterface {
public:
    QxKalyxSimpleReceptacle(double* toleranceOverride, bool allSurfacesAsBreps, bool mergeBreps,
                            QxHeaderInfo& header, GkTA<GkVector3d>* points, GkTA<GkCurve*>* curves,
                            GkTA<GkSurface*>* surfaces, GkTA<GkBrep*>* breps);
    QxKalyxSimpleReceptacle(QxImportOptions const& options, QxHeaderInfo& header, GkTA<GkVector3d>* points,
                            GkTA<GkCurve*>* curves, GkTA<GkSurface*>* surfaces, GkTA<GkBrep*>* breps,
                            GkTA<GkAssemblyInstance*>* instances);
    ~QxKalyxSimpleReceptacle() override;

    QxKalyxSimpleReceptacle& SetOptions(QxImportOptions const& options);

    using QxKalyxReceptacleInterface::PassEntityCounts;
    using QxKalyxReceptacleInterface::PassPoint;

    bool ShouldMakePoints() const override;
    bool ShouldMakeCurves() const override;
    bool ShouldMakeSurfaces() const override;
    bool ShouldMakeBreps() const override;
    bool ShouldAllSurfacesBeBreps() const override;
    bool ShouldAllSolidsBeSolids() const override;
    bool ShouldMakeComponentsOfFailedTrim() const override;
    bool ShouldMakeFacesOfFailedBrep() const override;
    bool ShouldPassExtendedCurves() const override;
    bool ShouldOverride3DTolerance(double& tolerance) const override;
    bool ShouldScale3DTolerance(double& scale) const override;
    bool ShouldPreserveSingleCurves() const override;
    long PassHeader(QxHeaderInfo const& header) override;
    long PassPoint(QxAbstractIdentifier const& id, GkVector3d const& point) override;
    long PassCurve(QxAbstractIdentifier const& id, QxStdVector<GkBSplineCurve*>& curves) override;
    long PassSurface(QxAbstractIdentifier const& id, GkSurface* surface) override;
    long PassTrimmedSurface(QxAbstractIdentifier const& id, GkBrep* face) override;
    long PassBrep(QxAbstractIdentifier const& id, GkBrep* brep) override;
    long PassPolyBrep(QxAbstractIdentifier const& id, GkPolyBrep* polyBrep) override;
    long PassAssemblyInstance(QxAbstractIdentifier const& id, GkAssemblyInstance* instance) override;
    virtual bool ShouldAlwaysPassTopology() const;

protected:
    QxOptional<double> m_ToleranceOverride;
    QxOptional<double> m_ToleranceScale;
    bool m_bAllSurfacesAsBreps;
    bool m_bMergeBreps;
    bool m_bSortTrimmedSurfaces;
    bool m_bSolidsAsSolids;
    bool m_bComponentsOfFailedTrim;
    bool m_bFacesOfFailedBrep;
    bool m_bPreserveSingleCurves;
    QxHeaderInfo* m_pHeader;
    GkTA<GkVector3d>* m_pPoints;
    GkTA<GkCurve*>* m_pCurves;
    GkTA<GkSurface*>* m_pSurfaces;
    GkTA<GkBrep*>* m_pBreps;
    // No constructor sets it; a derived class may.
    GkTA<GkPolyBrep*>* m_pPolyBreps;
    GkTA<GkAssemblyInstance*>* m_pInstances;
    QxKalyxSimpleReceptacleFaceSorter* m_pSorter;
    QxStdAutoPtr<QxKalyxSimpleReceptacleFaceSorter> m_OwnedSorter;
};

// ---------------------------------------------------------------------------
// Export: the exporter interface, the exporter through neutral objects and
// the driver
// ---------------------------------------------------------------------------

// What an export hands each kernel object to. Hosts derive from it: never
// reorder these operations.
class QxKalyxExporterInterface {
public:
    explicit QxKalyxExporterInterface(double tolerance);
    virtual ~QxKalyxExporterInterface();
    virtual long Prelude(QxStdString const& fileName);
    virtual long Postlude();
    virtual void SetHeader(QxHeaderInfo const& header);
    virtual void SetLevel(int level);
    virtual void SetColor(int color);
    virtual void SetStraightWriting(bool value);
    virtual void SetCircleWriting(bool value);
    virtual long WritePoint(GkVector3d const& point, QxStdVector<GkAttribute*> const& attributes);
    virtual long WriteCoordinateSystem(GkVector3d const& origin, GkVector3d const& xAxis, GkVector3d const& yAxis,
                                       GkVector3d const& zAxis, QxStdVector<GkAttribute*> const& attributes);
    virtual long WritePoint(GkVector3d const& point);
    virtual long WriteCurve(GkCurve const* curve);
    virtual long WriteSurface(GkSurface const* surface);
    virtual long WriteTrimmedSurface(GkBrep const* brep);
    virtual long WriteBrep(GkBrep const* brep);
    // Meshes have no neutral form yet: the default refuses them with 1001.
    virtual long WriteMesh(GkPolyBrep const* polyBrep);
    virtual long WriteAssemblyInstance(GkAssemblyInstance const* instance);

    QxKalyxExporterInterface(QxKalyxExporterInterface const&) = delete;
    QxKalyxExporterInterface& operator=(QxKalyxExporterInterface const&) = delete;

protected:
    double m_dTolerance;
};

class QxKalyxViaSpxExporter : public QxKalyxExporterInterface {
public:
    // openFaces: trimmed surfaces are written as one-face open B-reps.
    QxKalyxViaSpxExporter(QxSpxExporterInterface& writer, QxExportOptions const& options, bool openFaces);
    ~QxKalyxViaSpxExporter() override;
    long Prelude(QxStdString const& fileName) override;
    long Postlude() override;
    void SetHeader(QxHeaderInfo const& header) override;
    void SetLevel(int level) override;
    void SetColor(int color) override;
    void SetStraightWriting(bool value) override;
    void SetCircleWriting(bool value) override;
    long WritePoint(GkVector3d const& point, QxStdVector<GkAttribute*> const& attributes) override;
    long WriteCoordinateSystem(GkVector3d const& origin, GkVector3d const& xAxis, GkVector3d const& yAxis,
                               GkVector3d const& zAxis, QxStdVector<GkAttribute*> const& attributes) override;
    using QxKalyxExporterInterface::WritePoint;
    long WriteCurve(GkCurve const* curve) override;
    long WriteSurface(GkSurface const* surface) override;
    long WriteTrimmedSurface(GkBrep const* brep) override;
    // 2352: written with significant problems.
    long WriteBrep(GkBrep const* brep) override;
    long WriteMesh(GkPolyBrep const* polyBrep) override;
    long WriteAssemblyInstance(GkAssemblyInstance const* instance) override;

private:
    QxSpxExporterInterface& m_rWriter;
    QxExportOptions const& m_rOptions;
    bool m_bOpenFaces;
    QxSpxStack* m_pAssemblyWorkspace;
    QxKalyxToSpxObject* m_pAssemblyConverter;
};

void SetK2SStandardOptions(QxExportOptions const& options, QxKalyxToSpxObject& converter);
long ConvertAttributes(QxKalyxToSpxObject& converter, QxStdVector<GkAttribute*> const& attributes,
                       QxSpxObject* target);

// The export loop: Prelude, header, then points, curves, surfaces, trimmed
// surfaces, B-reps and assembly instances, then Postlude. Null arrays are
// empty. 2352 from an object is remembered and returned at the end.
long QxKalyxExport(QxKalyxExporterInterface& exporter, char const* fileName, QxHeaderInfo const& header,
                   GkTA<GkVector3d>* points, GkTA<GkCurve*>* curves, GkTA<GkSurface*>* surfaces,
                   GkTA<GkBrep*>* trimmedSurfaces, GkTA<GkBrep*>* breps, GkTA<GkAssemblyInstance*>* instances,
                   QxProgressTrackerInterface* tracker);
long QxKalyxExport(QxSpxExporterInterface& writer, char const* fileName, QxHeaderInfo const& header,
                   QxExportOptions const& options, GkTA<GkVector3d>* points, GkTA<GkCurve*>* curves,
                   GkTA<GkSurface*>* surfaces, GkTA<GkBrep*>* trimmedSurfaces, GkTA<GkBrep*>* breps,
                   GkTA<GkAssemblyInstance*>* instances, QxProgressTrackerInterface* tracker);

// The model tolerance of an export: the options', else the header's, else the
// largest B-rep tolerance, else the default. A value that is not positive and
// finite counts as absent, so the result is always positive when the default is.
long FindTolerance(QxExportOptions const& options, QxHeaderInfo const& header, GkTA<GkBrep*>* trimmedSurfaces,
                   GkTA<GkBrep*>* breps, GkTA<GkAssemblyInstance*>* instances, double defaultTolerance,
                   double& tolerance);
double QxScanTolerances(GkTA<GkBrep*> const& breps);

class QxBrepToleranceCollector {
public:
    QxBrepToleranceCollector();
    void ScanBrep(GkBrep const* brep);
    void ScanAssemblyInstance(GkAssemblyInstance const* instance);
    void ScanAssemblyComponent(GkSAGObject const* component);
    double GetTolerance() const { return m_dMaximum; }

private:
    double m_dMaximum;
    double m_dScale;
};

// Debug printers of an assembly structure, to the standard output.
long DumpAssemblyInstance(GkAssemblyInstance const* instance, unsigned int indent);
long DumpAssemblyInstance(GkTopology const* object, unsigned int indent);
long DumpAssemblyInstance2(GkAssemblyInstance const* instance);
long DumpAIAttributes(unsigned int indent, GkAObject const* object);

#endif
