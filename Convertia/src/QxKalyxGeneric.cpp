// Receptacle-side services: the receptacle interface and its ready-made
// receptacle, face sorters, passing and flattening of converted objects, the
// exchange attributes and their factory, conversions, and the export side
// (exporter interface, exporter through neutral objects, driver).

#include "QxKalyxGeneric.h"
#include "QxKalyxSpxObject.h"
#include "QxKalyxTrim.h"
#include "QxSpxCollection.h"
#include "GkAssembly.h"
#include "GkAxis2Placement.h"
#include "GkBSplineSurface.h"
#include "GkEdge.h"
#include "GkExtent1d.h"
#include "GkFace.h"
#include "GkVertex.h"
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
#include "GkPoly.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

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

// Directions and positions are both bare x, y, z triples, so a vector is converted component by
// component like a point; it is neither shifted nor normalised on the way.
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

// The copy is allocated in the given context, and the copy constructor carries the attribute
// number and behaviour over through the base class. The result can be null when the context has no
// memory, which is why my_CopyOf's callers test it. The other exchange attributes copy themselves
// in the same way.
GkAttribute* QxKalyxStringAttribute::MakeCopy(GkContext const& context) const
{
    return new (context) QxKalyxStringAttribute(*this);
}

// The returned status tells whether the assignment worked; callers free the half-made attribute
// when it is not 1000.
long QxKalyxStringAttribute::SetValue(QxStdString const& text)
{
    m_Text = text;
    return QxFOIsOkay(m_Text);
}

namespace {

// Reports a status and hands it back, so a failing call can be reported and returned in one
// expression. Each level that passes the status on reports again, which leaves a trail of lines
// from the failing call outwards. The line is a parameter because __LINE__ written in here would
// name this function.
long my_Trace(long code, int line)
{
    gkos_ErrorMessage(code, "QxKalyxGeneric", line, (unsigned short const*)0);
    return code;
}

// Frees the objects but keeps the length of the list and leaves null entries behind. A second call
// on the same list therefore does no harm, as deleting null has no effect.
void my_DeleteAttributes(QxStdVector<GkAttribute*>& attributes)
{
    for (unsigned int i = 0; i < attributes.size(); ++i) {
        delete attributes[i];
        attributes[i] = nullptr;
    }
}

// Marked noreturn so that the bool methods below may end in this call without a return statement.
// That promise rests on qx_failure not coming back.
[[noreturn]] void my_Pure(char const* message, int line)
{
    qx_failure(message, __FILE__, static_cast<std::uint32_t>(line));
}

} // namespace

// Copying a receptacle is a programming error: the body does nothing but report failure through
// qx_failure.
QxKalyxReceptacleInterface::QxKalyxReceptacleInterface(QxKalyxReceptacleInterface const&)
{
    qx_failure("QxKalyxReceptacleInterface private stub constructor executed!", __FILE__, __LINE__);
}

QxKalyxReceptacleInterface::~QxKalyxReceptacleInterface() {}

// The base answers 0; the IGES, STEP and SAT receptacle interfaces further down answer 1, 3 and 4.
// Code that needs a format-specific receptacle can tell them apart by this number.
int QxKalyxReceptacleInterface::GetReceptacleType() const { return 0; }

// A derived receptacle has to override this one: the base version ends in qx_failure. The same
// holds for the other queries that call my_Pure, while the queries with a plain return have a
// default a receptacle may keep.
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

// The reference parameter is meant to be filled by the override together with a true answer;
// QxKalyxSimpleReceptacle shows the pattern and leaves it untouched when it answers false.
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

// Reduces the six counts to the four of the older call form so that a receptacle may override just
// one of the two. Trimmed surfaces and B-reps are added up, so 3 and 2 arrive as 5, and the sixth
// count is dropped.
long QxKalyxReceptacleInterface::PassEntityCounts(unsigned int points, unsigned int curves, unsigned int surfaces,
                                                  unsigned int trimmedSurfaces, unsigned int breps, unsigned int)
{
    long status = PassEntityCounts(points, curves, surfaces, trimmedSurfaces + breps);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

// A receptacle that does not care about attributes overrides the form without them. The attributes
// are owned here from the moment of the call, so they are freed before forwarding and no failure
// of the other overload can leak them.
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

// By default a coordinate system is accepted and dropped. Its attributes still have to be freed,
// because the caller gave them away with the call.
long QxKalyxReceptacleInterface::PassCoordinateSystem(QxAbstractIdentifier const&, GkVector3d const&,
                                                      GkVector3d const&, GkVector3d const&, GkVector3d const&,
                                                      QxStdVector<GkAttribute*>& attributes)
{
    my_DeleteAttributes(attributes);
    return 1000;
}

// The curves belong to the receptacle once passed. The default keeps none, so it frees them and
// nulls the entries, which leaves the caller's list without dangling pointers.
long QxKalyxReceptacleInterface::PassCurve(QxAbstractIdentifier const&, QxStdVector<GkBSplineCurve*>& curves)
{
    for (unsigned int i = 0; i < curves.size(); ++i) {
        delete curves[i];
        curves[i] = nullptr;
    }
    return 1000;
}

// The default does not fall back to PassCurve: it frees the line and reports success. A receptacle
// that answers true to ShouldPassExtendedCurves therefore has to override both PassLine and
// PassCircle, or those curves are lost.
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

// Forwards to PassBrep, so a receptacle that overrides only PassBrep receives trimmed faces as
// well. Ownership goes along with the call, hence no delete here on failure.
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

// The mesh belongs to the receptacle like every other object passed: a
// receptacle that does not keep it must not leak it.
long QxKalyxReceptacleInterface::PassPolyBrep(QxAbstractIdentifier const&, GkPolyBrep* polyBrep)
{
    delete polyBrep;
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
    // The three setters switch an option on and cannot switch it off, so repeating a call changes
    // nothing. WriteAssemblyInstance relies on that when it sets this option again for each
    // instance on its long-lived converter.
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

// ===========================================================================
// Receptacle defaults that present annotations and flatten assembly instances
// ===========================================================================

namespace {

// The leader lines of annotations are made in a context of their own, shared
// by every import and released at process exit.
GkContext& my_AnnotationContext()
{
    // Constructed on the first call and kept in static storage, because the curves made in it are
    // handed to receptacles and live on after the import that made them.
    static GkContext s_context(1000, 200, 200, 200);
    return s_context;
}

void my_DeleteCurves(QxStdVector<GkBSplineCurve*>& curves)
{
    for (unsigned int i = 0; i < curves.size(); ++i) {
        delete curves[i];
        curves[i] = nullptr;
    }
}

} // namespace

long QxKalyxReceptacleInterface::PassAnnotation(QxAbstractIdentifier const& id, QxSpxAnnotation* annotation,
                                                QxStdVector<GkAttribute*>& attributes)
{
    // Takes over the annotation at once, so every return below frees it. For each anchor point the
    // receptacle gets a straight curve from the annotation's origin to the anchor, and then the
    // anchor as a point. Three anchors thus give three curves and three points. A null annotation
    // passes nothing and merely frees the attributes.
    QxStdAutoPtr<QxSpxAnnotation> held(annotation);
    if (annotation) {
        GkVector3d const origin = QxConvertPoint(annotation->GetSystem().GetOrigin());
        QxStdVector<point> const& anchors = annotation->GetAnchorPoints();
        for (unsigned int i = 0; i < anchors.size(); ++i) {
            GkVector3d const anchor = QxConvertPoint(anchors[i]);
            GkBSplineCurve* line = nullptr;
            long status = GkBSplineCurve::CreateLineSegment(my_AnnotationContext(), 3, origin, anchor, line, 0);
            if (status != 1000) {
                my_DeleteAttributes(attributes);
                return my_Trace(status, __LINE__);
            }
            QxStdVector<GkBSplineCurve*> list;
            list.push_back(line);
            status = QxFOIsOkay(list);
            if (status != 1000) {
                // The list did not take the curve, so it is freed here. After PassCurve below the
                // receptacle owns it, and that failure path must not delete it again.
                delete line;
                my_DeleteAttributes(attributes);
                return my_Trace(status, __LINE__);
            }
            status = PassCurve(id, list);
            // The point is offered without attributes, because the list belongs to the annotation
            // as a whole and is freed once at the end, not per anchor.
            if (status == 1000)
                status = PassPoint(id, anchor);
            if (status != 1000) {
                my_DeleteAttributes(attributes);
                return my_Trace(status, __LINE__);
            }
        }
    }
    my_DeleteAttributes(attributes);
    return 1000;
}

long QxKalyxReceptacleInterface::PassAssemblyInstance(QxAbstractIdentifier const& id, GkAssemblyInstance* instance)
{
    // The default breaks the assembly up. The visitor hands each leaf B-rep, already placed and
    // carrying the merged attributes, back to this receptacle through PassTopologyObject. It
    // receives copies, so the instance can be deleted once the walk is done.
    QxKalyxReceptacleInterfaceReceptacle visitor(id, *this);
    long status = DisassembleAssemblyInstance(instance, visitor);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    delete instance;
    return 1000;
}

// ===========================================================================
// Format receptacles
// ===========================================================================

int QxKalyxIgesReceptacleInterface::GetReceptacleType() const { return 1; }
QxIgesFile* QxKalyxIgesReceptacleInterface::ShouldFillThisIgesFile() const { return nullptr; }
QxIgesAITEPAHandler* QxKalyxIgesReceptacleInterface::ShouldFillThisAssociatedData() const { return nullptr; }
int QxKalyxStepReceptacleInterface::GetReceptacleType() const { return 3; }
QxStepFile* QxKalyxStepReceptacleInterface::ShouldFillThisStepFile() const { return nullptr; }
int QxKalyxSatReceptacleInterface::GetReceptacleType() const { return 4; }
QxSatFile* QxKalyxSatReceptacleInterface::ShouldFillThisSatFile() const { return nullptr; }

// ===========================================================================
// Exchange attributes
// ===========================================================================

int qx_dump_print(char* buffer, unsigned long index, double value)
{
    return std::sprintf(buffer, "\t[%ld] = %16.16lf\n", static_cast<long>(index), value);
}

int qx_dump_print(char* buffer, unsigned long index, long value)
{
    return std::sprintf(buffer, "\t[%ld] = %ld\n", static_cast<long>(index), value);
}

void QxKalyxStringAttribute::Dump() const
{
    gkos_WriteBuffer("QxKalyxStringAttribute - ");
    gkos_WriteBuffer(m_Text.c_str());
    gkos_WriteBuffer("\n");
}

QxKalyxDoubleAttribute::QxKalyxDoubleAttribute(unsigned long id, GkAttributeBehaviorType behaviour)
    : GkAttribute(id, behaviour), m_dValue(0.0)
{
}

QxKalyxDoubleAttribute::QxKalyxDoubleAttribute(QxKalyxDoubleAttribute const& other)
    : GkAttribute(other), m_dValue(other.m_dValue)
{
}

QxKalyxDoubleAttribute::~QxKalyxDoubleAttribute() {}

void QxKalyxDoubleAttribute::Dump() const
{
    char buffer[128];
    gkos_WriteBuffer("QxKalyxDoubleAttribute - ");
    qx_dump_print(buffer, 0, m_dValue);
    gkos_WriteBuffer(buffer);
    gkos_WriteBuffer("\n");
}

GkAttribute* QxKalyxDoubleAttribute::MakeCopy(GkContext const& context) const
{
    return new (context) QxKalyxDoubleAttribute(*this);
}

long QxKalyxDoubleAttribute::SetValue(double value)
{
    m_dValue = value;
    return 1000;
}

QxKalyxLongsAttribute::QxKalyxLongsAttribute(unsigned long id, GkAttributeBehaviorType behaviour)
    : GkAttribute(id, behaviour)
{
}

QxKalyxLongsAttribute::QxKalyxLongsAttribute(QxKalyxLongsAttribute const& other)
    : GkAttribute(other), m_Values(other.m_Values)
{
    QxFOIsOkay(m_Values);
}

QxKalyxLongsAttribute::~QxKalyxLongsAttribute() {}

void QxKalyxLongsAttribute::Dump() const
{
    char buffer[128];
    gkos_WriteBuffer("QxKalyxLongsAttribute - ");
    std::sprintf(buffer, "size=%ld  ", static_cast<long>(m_Values.size()));
    gkos_WriteBuffer(buffer);
    for (unsigned int i = 0; i < m_Values.size(); ++i) {
        qx_dump_print(buffer, i, m_Values[i]);
        gkos_WriteBuffer(buffer);
    }
    gkos_WriteBuffer("\n");
}

GkAttribute* QxKalyxLongsAttribute::MakeCopy(GkContext const& context) const
{
    return new (context) QxKalyxLongsAttribute(*this);
}

long QxKalyxLongsAttribute::SetValue(QxStdVector<long> const& values)
{
    m_Values = values;
    long status = QxFOIsOkay(m_Values);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

// The stored values are long, so the elements are converted one by one after a checked resize;
// assignment as in the overload above would not compile for a vector of another element type.
long QxKalyxLongsAttribute::SetValue(QxStdVector<unsigned int> const& values)
{
    m_Values.resize(values.size());
    long status = QxFOIsOkay(m_Values);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    for (unsigned int i = 0; i < values.size(); ++i)
        m_Values[i] = static_cast<long>(values[i]);
    return 1000;
}

// A single value is kept as a list of one, so readers of the attribute need no separate case.
long QxKalyxLongsAttribute::SetValue(long value)
{
    m_Values.resize(1);
    long status = QxFOIsOkay(m_Values);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    m_Values[0] = value;
    return 1000;
}

QxKalyxIgesDoublesAttribute::QxKalyxIgesDoublesAttribute(unsigned long id, GkAttributeBehaviorType behaviour)
    : GkAttribute(id, behaviour), m_lForm(0)
{
}

QxKalyxIgesDoublesAttribute::QxKalyxIgesDoublesAttribute(QxKalyxIgesDoublesAttribute const& other)
    : GkAttribute(other), m_lForm(other.m_lForm), m_Reals(other.m_Reals)
{
    QxFOIsOkay(m_Reals);
}

QxKalyxIgesDoublesAttribute::~QxKalyxIgesDoublesAttribute() {}

void QxKalyxIgesDoublesAttribute::Dump() const
{
    char buffer[128];
    gkos_WriteBuffer("QxKalyxIgesDoublesAttribute - ");
    std::sprintf(buffer, "Form=%ld\nsize=%ld  ", m_lForm, static_cast<long>(m_Reals.size()));
    gkos_WriteBuffer(buffer);
    for (unsigned int i = 0; i < m_Reals.size(); ++i) {
        qx_dump_print(buffer, i, m_Reals[i]);
        gkos_WriteBuffer(buffer);
    }
    gkos_WriteBuffer("\n");
}

GkAttribute* QxKalyxIgesDoublesAttribute::MakeCopy(GkContext const& context) const
{
    return new (context) QxKalyxIgesDoublesAttribute(*this);
}

long QxKalyxIgesDoublesAttribute::SetValue(unsigned int form, QxStdVector<double> const& reals)
{
    // Forms 5000 to 9999 are accepted, both ends included; 4999 gives 1001. The test comes before
    // any assignment, so a refused form leaves the old form and reals as they were.
    if (form < 5000 || form > 9999)
        return my_Trace(1001, __LINE__);
    m_lForm = static_cast<long>(form);
    m_Reals.resize(reals.size());
    long status = QxFOIsOkay(m_Reals);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    for (unsigned int i = 0; i < reals.size(); ++i)
        m_Reals[i] = reals[i];
    return 1000;
}

QxKalyxTransformAttribute::QxKalyxTransformAttribute(unsigned long id, GkAttributeBehaviorType behaviour)
    : GkAttribute(id, behaviour)
{
    // The identity until the first SetTransform.
    for (int i = 0; i < 12; ++i)
        m_dValues[i] = (i == 0 || i == 4 || i == 8) ? 1.0 : 0.0;
}

// SetTransform fills all twelve values, so nothing has to be initialised first.
QxKalyxTransformAttribute::QxKalyxTransformAttribute(unsigned long id, double const rotation[3][3],
                                                     double const position[3], GkAttributeBehaviorType behaviour)
    : GkAttribute(id, behaviour)
{
    SetTransform(rotation, position);
}

// Copies the twelve flat values; the base class takes care of number and behaviour.
QxKalyxTransformAttribute::QxKalyxTransformAttribute(QxKalyxTransformAttribute const& other) : GkAttribute(other)
{
    SetTransform(other.m_dValues);
}

QxKalyxTransformAttribute::~QxKalyxTransformAttribute() {}

void QxKalyxTransformAttribute::Dump() const
{
    char buffer[128];
    gkos_WriteBuffer("QxKalyxTransformAttribute - ");
    for (unsigned long i = 0; i < 12; ++i) {
        qx_dump_print(buffer, i, m_dValues[i]);
        gkos_WriteBuffer(buffer);
    }
    gkos_WriteBuffer("\n");
}

GkAttribute* QxKalyxTransformAttribute::MakeCopy(GkContext const& context) const
{
    return new (context) QxKalyxTransformAttribute(*this);
}

// Stores the rotation row by row in places 0 to 8 and the position in 9 to 11. Element [1][2] goes
// to 3 * 1 + 2 = 5 and position[2] to 11. GetRotation and GetPosition read the same layout, and
// the factory expects its twelve doubles in that order, so these places must change together.
void QxKalyxTransformAttribute::SetTransform(double const rotation[3][3], double const position[3])
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m_dValues[3 * r + c] = rotation[r][c];
    for (int k = 0; k < 3; ++k)
        m_dValues[9 + k] = position[k];
}

// Expects the flat layout of the other overload. The size cannot be seen from the pointer, so
// callers have to guarantee twelve values; the factory tests this before it calls.
void QxKalyxTransformAttribute::SetTransform(double const values[12])
{
    for (int i = 0; i < 12; ++i)
        m_dValues[i] = values[i];
}

void QxKalyxTransformAttribute::GetRotation(double rotation[3][3]) const
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            rotation[r][c] = m_dValues[3 * r + c];
}

GkVector3d QxKalyxTransformAttribute::GetPosition() const
{
    return GkVector3d(m_dValues[9], m_dValues[10], m_dValues[11]);
}

QxKalyxStringAndIntAttribute::QxKalyxStringAndIntAttribute(unsigned long id, GkAttributeBehaviorType behaviour)
    : GkAttribute(id, behaviour), m_lSubscript(0)
{
}

QxKalyxStringAndIntAttribute::QxKalyxStringAndIntAttribute(QxKalyxStringAndIntAttribute const& other)
    : GkAttribute(other), m_Text(other.m_Text), m_lSubscript(other.m_lSubscript)
{
    QxFOIsOkay(m_Text);
}

QxKalyxStringAndIntAttribute::~QxKalyxStringAndIntAttribute() {}

void QxKalyxStringAndIntAttribute::Dump() const
{
    char buffer[128];
    gkos_WriteBuffer("QxKalyxStringAndIntAttribute - ");
    gkos_WriteBuffer(m_Text.c_str());
    std::sprintf(buffer, " subscript=%ld  ", m_lSubscript);
    gkos_WriteBuffer(buffer);
    gkos_WriteBuffer("\n");
}

GkAttribute* QxKalyxStringAndIntAttribute::MakeCopy(GkContext const& context) const
{
    return new (context) QxKalyxStringAndIntAttribute(*this);
}

long QxKalyxStringAndIntAttribute::SetValue(QxStdString const& text, long subscript)
{
    // The incoming text is tested before it is copied, and the stored copy again afterwards. The
    // subscript changes last, so a failure does not pair the new number with a text that was not
    // stored.
    long status = QxFOIsOkay(text);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    m_Text = text;
    status = QxFOIsOkay(m_Text);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    m_lSubscript = subscript;
    return 1000;
}

QxKalyxIdAttribute::QxKalyxIdAttribute(unsigned long id, GkAttributeBehaviorType behaviour)
    : GkAttribute(id, behaviour), m_pId(nullptr)
{
}

// Makes a deep copy, because each attribute deletes its identifier in the destructor and a shared
// one would be freed twice. The pointer starts as null, so a source without an identifier gives a
// copy without one; users of GetId therefore test for null.
QxKalyxIdAttribute::QxKalyxIdAttribute(QxKalyxIdAttribute const& other) : GkAttribute(other), m_pId(nullptr)
{
    if (other.m_pId)
        other.m_pId->MakeCopy(m_pId);
}

QxKalyxIdAttribute::~QxKalyxIdAttribute() { delete m_pId; }

void QxKalyxIdAttribute::Dump() const
{
    gkos_WriteBuffer("QxKalyxIdAttribute - ");
    gkos_WriteBuffer("\n");
}

GkAttribute* QxKalyxIdAttribute::MakeCopy(GkContext const& context) const
{
    return new (context) QxKalyxIdAttribute(*this);
}

// The attribute takes ownership of the identifier and frees the previous one. Passing null clears
// it.
void QxKalyxIdAttribute::SetId(QxAbstractIdentifier* id)
{
    // Handing back the identifier already held must not free it.
    if (id == m_pId)
        return;
    delete m_pId;
    m_pId = id;
}

// Lets the identifier of an enclosing object become the owner of this one; MergeAttributeLists
// uses it to tie a part to the assembly instance above it. Both attributes must hold an
// identifier, otherwise the answer is 1001 and nothing changes.
long QxKalyxIdAttribute::SetAsOwner(QxKalyxIdAttribute const* other)
{
    if (!m_pId || !other || !other->m_pId)
        return my_Trace(1001, __LINE__);
    long status = m_pId->SetAsOwner(other->m_pId);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

// ===========================================================================
// Attribute factory
// ===========================================================================

namespace {

long my_TextFrom(GkTA<char> const& characters, QxStdString& text)
{
    // The length is given explicitly, since the character array is not known to end in a null
    // character. The result is built in a local string first, so text keeps its old value unless
    // the construction succeeded.
    QxStdString made(characters.GetDataArray(), characters.GetSize());
    long status = QxFOIsOkay(made);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    text = made;
    status = QxFOIsOkay(text);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

// Guards the indexed reads in the factory: data with another number of values is refused before
// element 0 or the twelve doubles are touched. The line comes from the caller so that the report
// points to the attribute case concerned.
long my_ExactSize(unsigned long size, unsigned long wanted, int line)
{
    long status = qx_assert2(size == wanted, "QxKalyxGeneric", static_cast<std::uint32_t>(line), 1005L);
    if (status != 1000)
        return my_Trace(status, line);
    return 1000;
}

template <class A>
long my_Made(A* attribute, int line)
{
    // Context allocation reports lack of memory with a null pointer, which is turned into 1002
    // here.
    if (!attribute)
        return my_Trace(1002, line);
    return 1000;
}

} // namespace

// Rebuilds an exchange attribute from the plain arrays it was stored as; the number decides which
// arrays are read. A caller has to look at both results: 1000 with a null attribute means the
// number is not rebuilt here, while a failure also leaves null but returns another status. The
// attribute pointer is set only after the object is completely filled, and a half-filled one is
// deleted.
long QxKalyxCreateAttributeWithStatus(GkContext const& context, unsigned long number,
                                      GkAttributeBehaviorType behaviour, GkTA<long> const& longs,
                                      GkTA<double> const& doubles, GkTA<char> const& characters,
                                      GkAttribute*& attribute)
{
    attribute = nullptr;
    // Numbers outside 9501 to 9518 belong to somebody else. That is not an error, so the status
    // stays 1000.
    if (number < 9501 || number > 9518)
        return 1000;
    long status = 1000;
    switch (number) {
    case 9501:
    case 9502: {
        QxStdString text;
        status = my_TextFrom(characters, text);
        if (status != 1000)
            return status;
        QxKalyxStringAttribute* made = new (context) QxKalyxStringAttribute(number, behaviour);
        if ((status = my_Made(made, __LINE__)) != 1000)
            return status;
        status = made->SetValue(text);
        if (status != 1000) {
            delete made;
            return my_Trace(status, __LINE__);
        }
        attribute = made;
        return 1000;
    }
    case 9503: {
        QxStdVector<long> values;
        // Any number of values is accepted, including none. The vector is checked after each push
        // because it signals lack of memory through its state and not by an exception.
        for (unsigned long i = 0; i < longs.GetSize(); ++i) {
            values.push_back(longs[i]);
            status = QxFOIsOkay(values);
            if (status != 1000)
                return my_Trace(status, __LINE__);
        }
        QxKalyxLongsAttribute* made = new (context) QxKalyxLongsAttribute(number, behaviour);
        if ((status = my_Made(made, __LINE__)) != 1000)
            return status;
        status = made->SetValue(values);
        if (status != 1000) {
            delete made;
            return my_Trace(status, __LINE__);
        }
        attribute = made;
        return 1000;
    }
    case 9504: {
        // The single long is the form, and it is read only after this size test; the reals may be
        // of any number.
        if ((status = my_ExactSize(longs.GetSize(), 1, __LINE__)) != 1000)
            return status;
        QxStdVector<double> reals;
        for (unsigned long i = 0; i < doubles.GetSize(); ++i) {
            reals.push_back(doubles[i]);
            status = QxFOIsOkay(reals);
            if (status != 1000)
                return my_Trace(status, __LINE__);
        }
        QxKalyxIgesDoublesAttribute* made = new (context) QxKalyxIgesDoublesAttribute(number, behaviour);
        if ((status = my_Made(made, __LINE__)) != 1000)
            return status;
        long const form = longs[0];
        // The range is tested before the cast, because narrowing would wrap. Where long has 64
        // bits, 4294972296 would turn into 5000 and pass the form test in SetValue; here it ends
        // as 1001. Values that fit but are not valid forms are refused by SetValue itself.
        status = (form < 0 || form > 0xffffffffL) ? 1001 : made->SetValue(static_cast<unsigned int>(form), reals);
        if (status != 1000) {
            delete made;
            return my_Trace(status, __LINE__);
        }
        attribute = made;
        return 1000;
    }
    case 9505: {
        // SetTransform reads twelve values through a bare pointer, so this test is what keeps it
        // inside the array.
        if ((status = my_ExactSize(doubles.GetSize(), 12, __LINE__)) != 1000)
            return status;
        QxKalyxTransformAttribute* made = new (context) QxKalyxTransformAttribute(number, behaviour);
        if ((status = my_Made(made, __LINE__)) != 1000)
            return status;
        made->SetTransform(doubles.GetDataArray());
        attribute = made;
        return 1000;
    }
    case 9506: {
        if ((status = my_ExactSize(longs.GetSize(), 1, __LINE__)) != 1000)
            return status;
        QxStdString text;
        status = my_TextFrom(characters, text);
        if (status != 1000)
            return status;
        QxKalyxStringAndIntAttribute* made = new (context) QxKalyxStringAndIntAttribute(number, behaviour);
        if ((status = my_Made(made, __LINE__)) != 1000)
            return status;
        status = made->SetValue(text, longs[0]);
        if (status != 1000) {
            delete made;
            return my_Trace(status, __LINE__);
        }
        attribute = made;
        return 1000;
    }
    case 9507:
    case 9512: {
        // Both numbers carry one double and differ only in the number the attribute is given.
        if ((status = my_ExactSize(doubles.GetSize(), 1, __LINE__)) != 1000)
            return status;
        QxKalyxDoubleAttribute* made = new (context) QxKalyxDoubleAttribute(number, behaviour);
        if ((status = my_Made(made, __LINE__)) != 1000)
            return status;
        made->SetValue(doubles[0]);
        attribute = made;
        return 1000;
    }
    case 9509:
    case 9511: {
        // Kept as written: these two come back as generic attribute 103, which
        // the export conversion does not recognise, so identifiers and
        // topology markup rebuilt from plain values are not exported.
        GkGenericAttribute* made = new (context) GkGenericAttribute(103, behaviour, longs, doubles, characters);
        if ((status = my_Made(made, __LINE__)) != 1000)
            return status;
        attribute = made;
        return 1000;
    }
    // These numbers are recognised but not rebuilt; the caller gets 1000 and a null attribute, as
    // for a foreign number.
    case 9515:
    case 9516:
    case 9517:
        return 1000;
    default: {
        // 9508, 9510, 9513, 9514, 9518: one long.
        if ((status = my_ExactSize(longs.GetSize(), 1, __LINE__)) != 1000)
            return status;
        GkLongAttribute* made = new (context) GkLongAttribute(number, longs[0], behaviour);
        if ((status = my_Made(made, __LINE__)) != 1000)
            return status;
        attribute = made;
        return 1000;
    }
    }
}

// A shorter form for callers that need no status. Null covers both a number that is not rebuilt
// and a failed construction; whoever has to tell them apart must call the function above.
GkAttribute* QxKalyxCreateAttribute(GkContext const& context, unsigned long number,
                                    GkAttributeBehaviorType behaviour, GkTA<long> const& longs,
                                    GkTA<double> const& doubles, GkTA<char> const& characters)
{
    GkAttribute* attribute = nullptr;
    if (QxKalyxCreateAttributeWithStatus(context, number, behaviour, longs, doubles, characters, attribute) != 1000)
        return nullptr;
    return attribute;
}

// ===========================================================================
// Conversions
// ===========================================================================

long QxConvertSystem(GkAxis2Placement const& placement, QxCoordinateSystem& system)
{
    // Origin and two axes describe the system completely; the third axis is not passed, so
    // SetSystem has to derive it.
    GkVector3d origin, xAxis, yAxis;
    placement.GetCanonical(origin, xAxis, yAxis);
    long status = system.SetSystem(QxConvertPoint(origin), QxConvertVector(xAxis), QxConvertVector(yAxis));
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

namespace {

// An answer of 0 is success. For other answers the library's error is translated, and only a
// translation other than 1000 counts as a failure here. The translation has to follow the library
// call directly, before another call can change the error.
long my_SpxStatus(short answer, int line)
{
    if (answer == 0)
        return 1000;
    long status = ConvertSpxErrorToGkStatus();
    if (status != 1000)
        return my_Trace(status, line);
    return 1000;
}

} // namespace

long QxMakeSphere(GkContext const& context, GkVector3d const& centre, double radius, GkBSplineSurface*& sphere)
{
    // The sphere is a surface of revolution: an arc of 180 degrees is built in a temporary
    // workspace and turned by 360 degrees about the vertical line through the centre. The curve
    // and the raw surface belong to the workspace and go with it on each return; only the kernel
    // surface is allocated in the caller's context.
    QxSpxStack workspace;
    curve* arc = nullptr;
    long status = MakeRawCurve(workspace(), arc);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    point const c = QxConvertPoint(centre);
    point const z = QxConvertVector(GkVector3d(0, 0, 1));
    point const x = QxConvertVector(GkVector3d(1, 0, 0));
    status = my_SpxStatus(N_concir(c, z, x, radius, 0.0, 180.0, 2, arc, workspace()), __LINE__);
    if (status != 1000)
        return status;
    surface* revolved = nullptr;
    status = MakeRawSurface(workspace(), revolved);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    point const top = QxConvertPoint(centre + GkVector3d(0, 0, 1));
    status = my_SpxStatus(N_igs120(c, top, arc, 0.0, 360.0, revolved, workspace()), __LINE__);
    if (status != 1000)
        return status;
    sphere = new (context) GkBSplineSurface(static_cast<void const*>(revolved));
    if (!sphere)
        return my_Trace(1002, __LINE__);
    return 1000;
}

long QxTesselateBrepForArea(GkBrep const* brep, double& area)
{
    // -1 stands for an area that could not be found; a failure is never
    // reported as success.
    area = -1.0;
    if (!brep)
        return my_Trace(1006, __LINE__);
    // The result goes into a local variable first, so a computation that fails halfway still
    // leaves -1 in area.
    double found = 0.0, volume = 0.0;
    GkVector3d centroid;
    long status = brep->ComputeProperties(GkVector3d(0, 0, 0), found, volume, centroid, nullptr, 0.0, 0.0, 0.0, 0.0,
                                          0.0);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    area = found;
    return 1000;
}

// ===========================================================================
// Face sorters
// ===========================================================================

long MoveBrepAttributesToFaces(GkBrep* brep)
{
    // Pushes what is said about the whole B-rep down to its faces. Once faces of several B-reps
    // share one group, an attribute left on the group, a colour for example, would apply to faces
    // it was not meant for. A face that already has an attribute of the same number keeps its own.
    // The attribute is removed from the B-rep after the last copy, as the copies are made from it.
    GkTA<GkAttribute*> attributes(*brep->GetContext());
    brep->GetAttributes(attributes);
    GkTA<GkFace*> faces(*brep->GetContext());
    long status = brep->GetFaces(faces);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    for (unsigned long a = 0; a < attributes.GetSize(); ++a) {
        GkAttribute* attribute = attributes[a];
        for (unsigned long f = 0; f < faces.GetSize(); ++f) {
            if (!faces[f]->FindAttribute(attribute->GetAttributeID()))
                attribute->Copy(brep, faces[f]);
        }
        brep->RemoveAttribute(attribute, 0);
    }
    return 1000;
}

// The first face of a group becomes the group itself. Its attributes are moved down now, before
// others are merged in, so that they stay with this face alone.
long QxKalyxSimpleReceptacleFaceSorter::StartNewBrep(GkBrep* face)
{
    long status = MoveBrepAttributesToFaces(face);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

// Adds a face to an existing group and frees it. On failure the face is left alone;
// PassTrimmedSurface then decides whether it has to be released.
long QxKalyxSimpleReceptacleFaceSorter::MergeIntoBrep(GkBrep* group, GkBrep* face)
{
    long status = MoveBrepAttributesToFaces(face);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    // Both sides get the larger tolerance before the merge: 0.001 and 0.01 both become 0.01.
    // Taking the smaller one would claim a precision that the looser geometry does not have.
    if (group->GetTolerance() != face->GetTolerance()) {
        if (face->GetTolerance() > group->GetTolerance())
            group->SetTolerance(face->GetTolerance());
        else
            face->SetTolerance(group->GetTolerance());
    }
    status = group->MergeBrep(*face, 0, 0, 0);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    delete face;
    return 1000;
}

namespace {

// Takes a face's blanked mark off; true when it had one.
bool my_TakeBlanked(GkBrep* face)
{
    // The mark must come off before StartNewBrep or MergeIntoBrep runs, or it would be copied to
    // the faces. The group as a whole receives a single new mark from my_MarkBlanked instead.
    GkAttribute* blanked = face->FindAttribute(9510);
    if (!blanked)
        return false;
    face->RemoveAttribute(blanked, 0);
    return true;
}

long my_MarkBlanked(GkBrep* group)
{
    GkLongAttribute* mark = new (*group->GetContext()) GkLongAttribute(9510, 0, static_cast<GkAttributeBehaviorType>(0));
    if (!mark)
        return my_Trace(1002, __LINE__);
    group->AddAttribute(mark);
    return 1000;
}

} // namespace

// Keeps at most one visible and one blanked group. The pointers refer to B-reps that sit in the
// caller's array and are not owned, so a sorter must not be used on after those B-reps are gone.
QxKalyxSimpleReceptacleBlankedSorter::QxKalyxSimpleReceptacleBlankedSorter()
    : m_pVisible(nullptr), m_pBlanked(nullptr)
{
}

QxKalyxSimpleReceptacleBlankedSorter::~QxKalyxSimpleReceptacleBlankedSorter() {}

// Visible faces go into one group and blanked faces into another. The visible group is inserted at
// the front and the blanked one appended, so the array ends up with the visible group first,
// whichever kind of face arrived first.
long QxKalyxSimpleReceptacleBlankedSorter::SortIntoPosition(GkTA<GkBrep*>& breps, GkBrep* face)
{
    bool const blanked = my_TakeBlanked(face);
    // A reference to the member, so that the assignment to group below records the new group for
    // the next call.
    GkBrep*& group = blanked ? m_pBlanked : m_pVisible;
    long status = 1000;
    if (group) {
        status = MergeIntoBrep(group, face);
        if (status != 1000)
            return my_Trace(status, __LINE__);
        return 1000;
    }
    status = StartNewBrep(face);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    group = face;
    if (blanked) {
        status = my_MarkBlanked(group);
        if (status != 1000)
            return status;
        breps.Add(group);
    } else {
        breps.InsertAt(0, group, 1);
    }
    return 1000;
}

QxKalyxSimpleReceptacleColorSorter::QxKalyxSimpleReceptacleColorSorter() {}

QxKalyxSimpleReceptacleColorSorter::~QxKalyxSimpleReceptacleColorSorter() {}

long QxKalyxSimpleReceptacleColorSorter::SortIntoPosition(GkTA<GkBrep*>& breps, GkBrep* face)
{
    // Groups are keyed by colour. Faces without a colour share the key (-1, -1, -1), and blanked
    // faces share (-2, -2, -2) whatever their colour, so hidden geometry makes up one group. Both
    // keys lie outside the range of colour components from 0 to 1 and cannot clash with a real
    // colour.
    GkVector3d key(-1, -1, -1);
    GkAttribute* colour = face->FindAttribute(100);
    if (colour && colour->IsKindOf(12072))
        key = static_cast<GkVector3dAttribute*>(colour)->GetValue();
    if (my_TakeBlanked(face))
        key = GkVector3d(-2, -2, -2);
    long status = QxFOIsOkay(m_Groups);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    QxStdMap<GkVector3d, GkBrep*>::Entry* found = m_Groups.find(key);
    // The map orders keys exactly but recognises them within a tolerance: a
    // key a hair below a registered one lands just after it.
    if (found == m_Groups.end()) {
        // The entry at index at - 1 is the last one ordered before the key. It is compared as well
        // because the equality test has a tolerance that the ordering does not have; without it,
        // two nearly equal colours could open two groups. When at is 0 there is no such entry.
        std::uint32_t const at = m_Groups.LowerBound(key);
        if (at > 0 && m_Groups.begin()[at - 1].first == key)
            found = m_Groups.begin() + (at - 1);
    }
    if (found != m_Groups.end()) {
        status = MergeIntoBrep(found->second, face);
        if (status != 1000)
            return my_Trace(status, __LINE__);
        return 1000;
    }
    status = StartNewBrep(face);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    // The map holds the same pointer as the array and does not own it. Later faces of this colour
    // are merged into this object.
    m_Groups[key] = face;
    status = QxFOIsOkay(m_Groups);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    if (key == GkVector3d(-2, -2, -2)) {
        status = my_MarkBlanked(face);
        if (status != 1000)
            return status;
        breps.Add(face);
    } else {
        // New visible groups go to the front, so the latest colour comes first and the blanked
        // group stays behind them.
        breps.InsertAt(0, face, 1);
    }
    return 1000;
}

// ===========================================================================
// Passing converted objects to a receptacle
// ===========================================================================

long QxIsArc(GkBSplineCurve const* curve, bool& isArc, GkVector3d& center, GkVector3d& xAxis, GkVector3d& yAxis,
             double& radius, double& sweepAngle)
{
    // Decides whether a curve is a circular arc by laying a circle through three of its points and
    // testing the others against it. A curve that is no arc is a normal outcome: the status is
    // 1000 and isArc stays false. The geometric results mean something only when isArc is true,
    // since some are written before the last test. The tolerance is an absolute length.
    double const t = 1e-6;
    isArc = false;
    GkExtent1d const interval = curve->GetNaturalInterval();
    double const a = interval.Evaluate(0.0);
    double const b = interval.Evaluate(1.0);
    GkVector3d samples[17];
    long status = 1000;
    for (int i = 0; i < 17; ++i) {
        // The samples lie at i/17 of the interval, so the last is at 16/17 and the end point is
        // not among them. On a closed curve the start and end coincide, and a repeated point would
        // upset the test for growing angles.
        status = curve->EvaluatePoint(a + (i / 17.0) * (b - a), samples[i]);
        if (status != 1000)
            return my_Trace(status, __LINE__);
    }
    // Samples 0, 6 and 12 define the circle. On an evenly parameterised full circle they are about
    // 127 degrees apart, far enough for a stable result. The cross product of the two chords gives
    // the plane normal and is nearly zero for points on a line, which rules out an arc.
    GkVector3d u = samples[6] - samples[0];
    GkVector3d const w = samples[12] - samples[0];
    GkVector3d n = u * w;
    if (n.Length() < t)
        return 1000;
    if ((status = u.Unitize()) != 1000 || (status = n.Unitize()) != 1000)
        return my_Trace(status, __LINE__);
    GkAxis2Placement frameA;
    status = frameA.SetSTEPCanonical(samples[0], u, n);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    // In this frame sample 0 is the origin and sample 6 lies on the z axis, so the remaining work
    // is plane geometry in y and z.
    GkVector3d const h = frameA.InvertPoint3d(samples[6]);
    GkVector3d const l = frameA.InvertPoint3d(samples[12]);
    // The divisor in the centre formula. A value near zero puts the third point on the chord,
    // where no circle exists.
    if (gkos_Fabs(l.y) < t)
        return 1000;
    // The centre is equally far from the three points. It lies halfway up the chord, and equal
    // distance to the third point gives yc. With h.z = 2 and l = (0, 1, 1), zc is 1 and yc is 0.5
    // * (1 * (1 - 2) + 1) = 0, so the centre is (0, 0, 1) and the radius 1.
    double const zc = h.z / 2.0;
    double const yc = 0.5 * ((l.z / l.y) * (l.z - h.z) + l.y);
    frameA.TransformPoint(GkVector3d(0.0, yc, zc), center);
    xAxis = samples[0] - center;
    radius = xAxis.Length();
    // The normal comes from the order of the samples, so with this y axis the angle grows in the
    // direction in which the curve runs. The loop below depends on that.
    yAxis = n * xAxis;
    GkVector3d end;
    status = curve->EvaluatePoint(b, end);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    if ((status = xAxis.Unitize()) != 1000 || (status = yAxis.Unitize()) != 1000)
        return my_Trace(status, __LINE__);
    GkAxis2Placement frameD;
    status = frameD.SetCanonical(center, xAxis, yAxis);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    GkVector3d const e = frameD.InvertPoint3d(end);
    if (gkos_Fabs(e.z) > t)
        return 1000;
    double const twoPi = 6.283185307179586;
    // atan2 gives angles from -pi to pi, but a sweep has to be positive. An end at -90 degrees
    // becomes 270, and a closed curve, whose end comes back at 0, becomes a full turn.
    sweepAngle = std::atan2(e.y, e.x);
    if (sweepAngle < 1e-10)
        sweepAngle += twoPi;
    // Every sample must lie in the plane and on the circle within the tolerance, and the angles
    // must grow strictly. That rejects a curve that turns back or covers part of the circle twice.
    // The start value -1 lets the first sample through at angle 0.
    double previous = -1.0;
    for (int i = 0; i < 17; ++i) {
        GkVector3d const s = frameD.InvertPoint3d(samples[i]);
        if (gkos_Fabs(s.z) > t || gkos_Fabs(s.Length() - radius) > t)
            return 1000;
        double angle = std::atan2(s.y, s.x);
        // A tiny negative angle from rounding at the start point is left alone; adding a full turn
        // to it would make all later samples look smaller.
        if (angle < -1e-10)
            angle += twoPi;
        if (!(angle > previous))
            return 1000;
        previous = angle;
    }
    isArc = true;
    return 1000;
}

// Hands a converted curve to the receptacle in the most specific form it accepts: line, then
// circular arc, then a list of B-splines. The curves belong to this function from the call on.
// Failures before the hand-over delete them; after PassLine, PassCircle or PassCurve they are the
// receptacle's, and the error paths there only report.
long PassCurve(GkContext const& context, QxKalyxReceptacleInterface& receptacle, QxAbstractMessageLogger& logger,
               double tolerance, QxAbstractIdentifier const& identifier, QxStdVector<GkBSplineCurve*>& curves)
{
    long status = 1000;
    // The special forms apply to a single curve alone, and only if the receptacle asked for them.
    // The line test has to come first, because QxIsArc answers "no arc" for a straight curve.
    if (curves.size() == 1 && receptacle.ShouldPassExtendedCurves()) {
        GkBSplineCurve* curve = curves[0];
        GkVector3d origin, span;
        if (curve->IsLine(17, 1e-8, origin, span)) {
            status = logger.Send(QX_MESSAGE_INFO, "Curve passed as line");
            if (status != 1000) {
                my_DeleteCurves(curves);
                return my_Trace(status, __LINE__);
            }
            // The ends are evaluated on the curve itself over its natural interval; the origin and
            // span from the line test are not passed on.
            GkExtent1d const interval = curve->GetNaturalInterval();
            GkVector3d start, end;
            if ((status = curve->EvaluatePoint(interval.Evaluate(0.0), start)) != 1000 ||
                (status = curve->EvaluatePoint(interval.Evaluate(1.0), end)) != 1000) {
                my_DeleteCurves(curves);
                return my_Trace(status, __LINE__);
            }
            // Cleared before the call, because the receptacle may free the curve and the caller
            // still holds the list.
            curves[0] = nullptr;
            status = receptacle.PassLine(identifier, curve, start, end);
            if (status != 1000)
                return my_Trace(status, __LINE__);
            return 1000;
        }
        bool isArc = false;
        GkVector3d center, xAxis, yAxis;
        double radius = 0.0, sweep = 0.0;
        status = QxIsArc(curve, isArc, center, xAxis, yAxis, radius, sweep);
        if (status != 1000) {
            my_DeleteCurves(curves);
            return my_Trace(status, __LINE__);
        }
        if (isArc) {
            status = logger.Send(QX_MESSAGE_INFO, "Curve passed as circular arc");
            if (status != 1000) {
                my_DeleteCurves(curves);
                return my_Trace(status, __LINE__);
            }
            curves[0] = nullptr;
            status = receptacle.PassCircle(identifier, curve, center, xAxis, yAxis, radius, sweep);
            if (status != 1000)
                return my_Trace(status, __LINE__);
            return 1000;
        }
    }
    // Works on the list as a whole, and the number of segments is read only after it. A single
    // curve that was neither line nor arc comes through here too.
    status = DetectAndSmoothPiecewiseLinearLoop(context, 3, logger, curves, tolerance);
    if (status != 1000) {
        my_DeleteCurves(curves);
        return my_Trace(status, __LINE__);
    }
    if (curves.size() >= 2) {
        char text[64];
        std::snprintf(text, sizeof text, "Curve passed as %d segments", static_cast<int>(curves.size()));
        status = logger.Send(QX_MESSAGE_INFO, text);
        if (status != 1000) {
            my_DeleteCurves(curves);
            return my_Trace(status, __LINE__);
        }
    }
    status = receptacle.PassCurve(identifier, curves);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

// Recovers a coordinate system from four points: its origin, one point at twice the unit distance
// on the x axis, and one point at that distance on each of the other two. With a distance of 1
// these are (0,0,0), (2,0,0), (0,1,0) and (0,0,1), in unknown order. Another number of points, or
// no point at the double distance, gives 1001.
long ConvertVerticesToSystem(GkTA<GkVertex*> const& vertices, GkVector3d& origin, GkVector3d& xAxis,
                             GkVector3d& yAxis, GkVector3d& zAxis)
{
    double const near = 1e-5;
    if (vertices.GetSize() != 4)
        return my_Trace(1001, __LINE__);
    GkVector3d p[4];
    for (unsigned long i = 0; i < 4; ++i)
        p[i] = vertices[i]->GetPoint();
    // The shortest distance between two of the points is the length of the y and z legs, 1 in the
    // example.
    double dmin = 1e50;
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            dmin = std::min(dmin, (p[i] - p[j]).Length());
    // True when two points are one or two units apart. That singles out pairs with the origin: in
    // the example those distances are 2, 1 and 1, while the tips are apart by the square root of
    // 5, twice, and of 2.
    auto fits = [&](int i, int j) {
        double const d = (p[i] - p[j]).Length();
        return gkos_Fabs(d - dmin) <= near || gkos_Fabs(d - 2.0 * dmin) <= near;
    };
    // Two or three tests find the origin. If 0 and 1 fit, one of them is the origin, and point 2
    // tells which. If they do not, both are tips, so the origin is 2 or 3, and the pair 2 and 0
    // decides.
    int o = 0;
    if (fits(0, 1))
        o = fits(0, 2) ? 0 : 1;
    else
        o = fits(2, 0) ? 2 : 3;
    origin = p[o];
    // The x tip is the point at the double distance. The marked axis is what makes the order of
    // the points irrelevant.
    int x = -1;
    for (int i = 0; i < 4; ++i)
        if (i != o && gkos_Fabs((p[i] - origin).Length() - 2.0 * dmin) <= near)
            x = i;
    if (x < 0)
        return my_Trace(1001, __LINE__);
    // Halved so that x has the same length as the other two legs before they are compared.
    xAxis = (p[x] - origin) / 2.0;
    bool first = true;
    for (int i = 0; i < 4; ++i) {
        if (i == o || i == x)
            continue;
        (first ? yAxis : zAxis) = p[i] - origin;
        first = false;
    }
    if ((xAxis * yAxis - zAxis).LengthSquared() > dmin)
        yAxis.Swap(zAxis);
    long status = 1000;
    if ((status = xAxis.Unitize()) != 1000 || (status = yAxis.Unitize()) != 1000 ||
        (status = zAxis.Unitize()) != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

// The source wins: an attribute of the same number on the target is removed before the copy is
// made. MoveBrepAttributesToFaces does the opposite and lets the target keep its own.
void CopyBrepAttributes(GkAObject const* from, GkAObject* to)
{
    GkTA<GkAttribute*> attributes(*from->GetContext());
    from->GetAttributes(attributes);
    for (unsigned long i = 0; i < attributes.GetSize(); ++i) {
        GkAttribute* own = to->FindAttribute(attributes[i]->GetAttributeID());
        if (own)
            to->RemoveAttribute(own, 0);
        attributes[i]->Copy(from, to);
    }
}

namespace {

// Hands the carrier's attribute objects themselves to a list: they are taken
// off the carrier without being freed, so that deleting the carrier leaves
// them to the receptacle.
long my_TakeAttributes(GkTopology* carrier, QxStdVector<GkAttribute*>& list)
{
    GkTA<GkAttribute*> attributes(*carrier->GetContext());
    carrier->GetAttributes(attributes);
    for (unsigned long i = 0; i < attributes.GetSize(); ++i) {
        list.push_back(attributes[i]);
        long status = QxFOIsOkay(list);
        if (status != 1000)
            return my_Trace(status, __LINE__);
    }
    for (unsigned long i = 0; i < attributes.GetSize(); ++i)
        carrier->RemoveAttribute(attributes[i], 1);
    return 1000;
}

long my_PassCurveCarrier(QxKalyxReceptacleInterface& receptacle, GkBrep* carrier, QxAbstractIdentifier const& id)
{
    // A curve travels as a B-rep whose wire edges hold the segments. The carrier is freed on every
    // return, so the receptacle gets copies of the edge curves and not the curves themselves.
    QxStdAutoPtr<GkBrep> held(carrier);
    GkTA<GkEdge*> edges(*carrier->GetContext());
    long status = carrier->GetWireEdges(edges);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    QxStdVector<GkBSplineCurve*> list;
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkCurve* edgeCurve = edges[i]->GetCurve();
        // An edge without a curve contributes nothing and is no error.
        if (!edgeCurve)
            continue;
        GkCurve* copy = nullptr;
        status = edgeCurve->Copy(*carrier->GetContext(), copy);
        // The list holds B-splines and the cast below is unchecked, so a copy of another kind is
        // turned into a failure here.
        if (status == 1000 && copy && !copy->IsKindOf(14033))
            status = 1001;
        if (status != 1000) {
            delete copy;
            my_DeleteCurves(list);
            return my_Trace(status, __LINE__);
        }
        // The attributes sit on the carrier, which is about to go; each segment gets its own set.
        CopyBrepAttributes(carrier, copy);
        list.push_back(static_cast<GkBSplineCurve*>(copy));
        status = QxFOIsOkay(list);
        if (status != 1000) {
            delete copy;
            my_DeleteCurves(list);
            return my_Trace(status, __LINE__);
        }
    }
    // Messages about line, arc or segment form are not wanted here, but PassCurve needs a logger.
    QxNullLogger quiet;
    status = PassCurve(*carrier->GetContext(), receptacle, quiet, 1e-6, id, list);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

} // namespace

long PassTopologyObject(QxKalyxReceptacleInterface& receptacle, GkTopology* object)
{
    // Hands one kernel object to the receptacle method that fits it and takes ownership of the
    // object on every path. The long attribute 9515 tells what the object stands for: 1 a point, 2
    // a coordinate system, 4 a curve, 5 a surface, 7 a trimmed surface, 15 a mesh. Without a
    // matching value a B-rep is passed as a B-rep, and another object is freed and answered with
    // 1001.
    if (!object)
        return my_Trace(1006, __LINE__);
    // The receptacle may free the object, and with it its identifier
    // attribute, before it is done with the identifier: pass a copy.
    QxStdAutoPtr<QxAbstractIdentifier> idCopy;
    GkAttribute* idAttribute = object->FindAttribute(9511);
    if (idAttribute && idAttribute->IsKindOf(12957) && static_cast<QxKalyxIdAttribute*>(idAttribute)->GetId()) {
        QxAbstractIdentifier* copy = nullptr;
        long status = static_cast<QxKalyxIdAttribute*>(idAttribute)->GetId()->MakeCopy(copy);
        if (status != 1000) {
            delete copy;
            delete object;
            return my_Trace(status, __LINE__);
        }
        idCopy.reset(copy);
    }
    // Lets the receptacle methods, which take the identifier by reference, be called for objects
    // that have none.
    QxNoIdentifier none;
    QxAbstractIdentifier const& id = idCopy.get() ? *idCopy.get() : static_cast<QxAbstractIdentifier const&>(none);
    long type = 0;
    GkAttribute* typeAttribute = object->FindAttribute(9515);
    if (typeAttribute && typeAttribute->IsKindOf(12071))
        type = static_cast<GkLongAttribute*>(typeAttribute)->GetValue();
    bool const isBrep = object->IsKindOf(16011) != 0;
    long status = 1000;
    // Points and coordinate systems travel as B-reps made of loose vertices: at least one for a
    // point, exactly four for a system.
    if ((type == 1 || type == 2) && isBrep) {
        QxStdAutoPtr<GkBrep> carrier(static_cast<GkBrep*>(object));
        GkTA<GkVertex*> vertices(*object->GetContext());
        status = carrier.get()->GetShellVertices(vertices);
        if (status != 1000)
            return my_Trace(status, __LINE__);
        GkVector3d origin, xAxis, yAxis, zAxis;
        if (type == 1) {
            if (vertices.GetSize() == 0)
                return my_Trace(1001, __LINE__);
            origin = vertices[0]->GetPoint();
        } else {
            status = ConvertVerticesToSystem(vertices, origin, xAxis, yAxis, zAxis);
            if (status != 1000)
                return my_Trace(status, __LINE__);
        }
        // The attributes are moved off the carrier and the geometry is already in local variables,
        // so the carrier can be freed before the receptacle is called.
        QxStdVector<GkAttribute*> attributes;
        status = my_TakeAttributes(carrier.get(), attributes);
        if (status != 1000) {
            my_DeleteAttributes(attributes);
            return status;
        }
        carrier.reset(nullptr);
        if (type == 1)
            status = receptacle.PassPoint(id, origin, attributes);
        else
            status = receptacle.PassCoordinateSystem(id, origin, xAxis, yAxis, zAxis, attributes);
        if (status != 1000)
            return my_Trace(status, __LINE__);
        return 1000;
    }
    if (type == 4 && isBrep) {
        status = my_PassCurveCarrier(receptacle, static_cast<GkBrep*>(object), id);
        if (status != 1000)
            return my_Trace(status, __LINE__);
        return 1000;
    }
    // A receptacle that wants surfaces as B-reps skips this branch, and so does a carrier whose
    // face count is not one; both go on to PassBrep at the end.
    if (type == 5 && isBrep && !receptacle.ShouldAllSurfacesBeBreps()) {
        GkBrep* carrier = static_cast<GkBrep*>(object);
        GkTA<GkFace*> faces(*carrier->GetContext());
        status = carrier->GetFaces(faces);
        if (status != 1000) {
            delete carrier;
            return my_Trace(status, __LINE__);
        }
        if (faces.GetSize() == 1) {
            QxStdAutoPtr<GkBrep> held(carrier);
            GkSurface* copy = nullptr;
            // Only the geometry of the face is copied; its boundary stays behind with the carrier.
            // A face without a surface gives 1001.
            GkSurface* surface = faces[0]->GetSurface();
            status = surface ? surface->Copy(*carrier->GetContext(), copy) : 1001;
            if (status != 1000) {
                delete copy;
                return my_Trace(status, __LINE__);
            }
            CopyBrepAttributes(carrier, copy);
            status = receptacle.PassSurface(id, copy);
            if (status != 1000)
                return my_Trace(status, __LINE__);
            return 1000;
        }
    } else if (type == 7 && isBrep) {
        status = receptacle.PassTrimmedSurface(id, static_cast<GkBrep*>(object));
        if (status != 1000)
            return my_Trace(status, __LINE__);
        return 1000;
    } else if (type == 15) {
        // The type attribute is data and could sit on a different object, so the kind is checked
        // before the cast.
        status = qx_assert2(object->IsKindOf(18001) != 0, "QxKalyxGeneric", __LINE__, 1005L);
        if (status != 1000) {
            delete object;
            return my_Trace(status, __LINE__);
        }
        // The cast takes two steps because it goes through the common base GkSAGObject.
        status = receptacle.PassPolyBrep(id, static_cast<GkPolyBrep*>(static_cast<GkSAGObject*>(object)));
        if (status != 1000)
            return my_Trace(status, __LINE__);
        return 1000;
    }
    if (!isBrep) {
        delete object;
        return my_Trace(1001, __LINE__);
    }
    status = receptacle.PassBrep(id, static_cast<GkBrep*>(object));
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

long PassTopologyObjects(QxKalyxReceptacleInterface& receptacle, QxStdVector<GkTopology*>& objects)
{
    for (unsigned int i = 0; i < objects.size(); ++i) {
        GkTopology* object = objects[i];
        // The entry is cleared first because PassTopologyObject consumes the object even when it
        // fails. After an error the objects further on in the list are untouched and still belong
        // to the caller.
        objects[i] = nullptr;
        long status = PassTopologyObject(receptacle, object);
        if (status != 1000)
            return my_Trace(status, __LINE__);
    }
    return 1000;
}

// ===========================================================================
// Assembly flattening
// ===========================================================================

long QxKalyxAssemblyEntityReceptacle::StartAssembly(GkAssemblyInstance const*) { return 1000; }

long QxKalyxAssemblyEntityReceptacle::EndAssembly(GkAssemblyInstance const*) { return 1000; }

QxKalyxReceptacleInterfaceReceptacle::QxKalyxReceptacleInterfaceReceptacle(QxAbstractIdentifier const& identifier,
                                                                           QxKalyxReceptacleInterface& receptacle)
    : m_pIdentifier(&identifier), m_pReceptacle(&receptacle)
{
}

// Tells the flattening code to give its copies away. That fits PassTopologyObject, which owns what
// it receives.
bool QxKalyxReceptacleInterfaceReceptacle::WillTakeControl() const { return true; }

// The identifier that reaches the receptacle comes from the object's own attribute 9511, which the
// flattening has already joined with those of the enclosing instances.
long QxKalyxReceptacleInterfaceReceptacle::PassObject(GkTopology* object)
{
    long status = PassTopologyObject(*m_pReceptacle, object);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

QxGkAssemblyInstanceStack::QxGkAssemblyInstanceStack() {}

// Instances are pushed from the outermost inwards; Transform depends on that order. The stack
// keeps bare pointers, so an instance must outlive its entry.
long QxGkAssemblyInstanceStack::Push(GkAssemblyInstance const* instance)
{
    m_Instances.push_back(instance);
    long status = QxFOIsOkay(m_Instances);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

void QxGkAssemblyInstanceStack::Pop()
{
    // Popping an empty stack does nothing.
    if (m_Instances.size())
        m_Instances.resize(m_Instances.size() - 1);
    QxFOIsOkay(m_Instances);
}

namespace {

// Most instances of a part neither move nor scale it, and moving a copy of
// every B-rep of a large assembly by the identity cost as much as reading
// its faces: such steps are left out, exactly as placed and scaled.
bool my_IsIdentity(GkAxis2Placement const& placement)
{
    // The comparison is exact on purpose: a placement that is off by a rounding error is still
    // applied. The z axis needs no test, as x and y determine it.
    GkVector3d const o = placement.GetOrigin(), x = placement.GetXAxis(), y = placement.GetYAxis();
    return o.x == 0.0 && o.y == 0.0 && o.z == 0.0 && x.x == 1.0 && x.y == 0.0 && x.z == 0.0 && y.x == 0.0 &&
           y.y == 1.0 && y.z == 0.0;
}

} // namespace

long QxGkAssemblyInstanceStack::Transform(GkBrep* brep) const
{
    // Walks from the innermost instance to the outermost. With A pushed before B, the B-rep is
    // first placed by B inside A and then by A. The loop condition counts down before the body,
    // which suits an unsigned index: two entries give 1, then 0, and an empty stack gives no step.
    for (unsigned int k = m_Instances.size(); k-- > 0;) {
        GkAssemblyInstance const* instance = m_Instances[k];
        long status = 1000;
        if (!my_IsIdentity(instance->GetPlacement())) {
            status = brep->Transform(instance->GetPlacement(), nullptr);
            if (status != 1000)
                return my_Trace(status, __LINE__);
        }
        // Within one instance the order is placement, mirror, scale. These steps do not commute in
        // general, so swapping them would move parts.
        if (instance->GetMirrored()) {
            status = brep->Mirror(instance->GetPlacement());
            if (status != 1000)
                return my_Trace(status, __LINE__);
        }
        // Scaling is a step of its own with a default placement; unit scale is skipped because it
        // would change nothing. After a failure the B-rep may be partly moved, so the caller has
        // to discard it.
        GkVector3d const scale = instance->GetScale();
        if (scale.x == 1.0 && scale.y == 1.0 && scale.z == 1.0)
            continue;
        status = brep->Transform(GkAxis2Placement(), &scale);
        if (status != 1000)
            return my_Trace(status, __LINE__);
    }
    return 1000;
}

QxAssemblyInstanceStackWrapper::QxAssemblyInstanceStackWrapper(QxGkAssemblyInstanceStack& stack)
    : m_pStack(&stack), m_nPushed(0)
{
}

// Takes back exactly the entries pushed through this wrapper, whichever return ends the scope.
// Without it an early error return would leave the stack with an instance that no longer applies.
QxAssemblyInstanceStackWrapper::~QxAssemblyInstanceStackWrapper()
{
    for (; m_nPushed > 0; --m_nPushed)
        m_pStack->Pop();
}

long QxAssemblyInstanceStackWrapper::Push(GkAssemblyInstance const* instance)
{
    long status = m_pStack->Push(instance);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    // Counted after success, so the destructor does not remove an entry that belongs to an outer
    // level.
    ++m_nPushed;
    return 1000;
}

namespace {

// Deletes the attributes of a list when the scope ends.
class my_AttributeListGuard {
public:
    explicit my_AttributeListGuard(GkTA<GkAttribute*>& list) : m_rList(list) {}
    // The list is emptied as well, so its owner is not left with pointers to freed attributes.
    ~my_AttributeListGuard()
    {
        for (unsigned long i = 0; i < m_rList.GetSize(); ++i)
            delete m_rList[i];
        m_rList.ReSet();
    }
    my_AttributeListGuard(my_AttributeListGuard const&) = delete;
    my_AttributeListGuard& operator=(my_AttributeListGuard const&) = delete;

private:
    GkTA<GkAttribute*>& m_rList;
};

// Attributes by number. The index refers to the objects in a list and does not own them.
typedef QxStdMap<unsigned long, GkAttribute*> my_AttributeIndex;

long my_Index(GkTA<GkAttribute*> const& list, my_AttributeIndex& index)
{
    for (unsigned long i = 0; i < list.GetSize(); ++i) {
        GkAttribute* attribute = list[i];
        if (!attribute)
            continue;
        long status = QxFOIsOkay(index);
        if (status != 1000)
            return my_Trace(status, __LINE__);
        // A number that occurs twice in one list is reported as 2339, but the merge goes on and
        // the later attribute replaces the earlier one.
        if (index.find(attribute->GetAttributeID()) != index.end())
            my_Trace(2339, __LINE__);
        index[attribute->GetAttributeID()] = attribute;
        status = QxFOIsOkay(index);
        if (status != 1000)
            return my_Trace(status, __LINE__);
    }
    return 1000;
}

GkAttribute* my_CopyOf(GkAttribute const* attribute)
{
    // The copy is made in the context of the source, not in that of the object it will be attached
    // to.
    return attribute->MakeCopy(*attribute->GetContext());
}

} // namespace

// A copy of the one attribute that exists, or null when both do; neither is
// a continuing invariant failure (1005).
long IfOnlyOneOfTheTwoExistsReturnThat(GkAttribute const* outer, GkAttribute const* inner, GkAttribute*& result)
{
    result = nullptr;
    long status = qx_assert2(outer || inner, "QxKalyxGeneric", __LINE__, 1005L);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    if (outer && inner)
        return 1000;
    result = my_CopyOf(outer ? outer : inner);
    if (!result)
        return my_Trace(1002, __LINE__);
    return 1000;
}

long MergeAttributeLists(GkTA<GkAttribute*> const& outer, GkTA<GkAttribute*> const& inner, bool preferOuter,
                         GkTA<GkAttribute*>& merged)
{
    // Combines the attributes of an enclosing object with those of an inner one. Numbers 9511 and
    // 9501 are joined when both sides have them: the outer identifier becomes owner of the inner,
    // and the names are strung together. For other numbers one side wins, the outer one if
    // preferOuter is set. The results are fresh copies that belong to the caller, and on failure
    // merged may already hold some of them.
    my_AttributeIndex outerIndex, innerIndex;
    long status = my_Index(outer, outerIndex);
    if (status == 1000)
        status = my_Index(inner, innerIndex);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    QxStdVector<unsigned long> numbers;
    for (auto const* e = outerIndex.begin(); e != outerIndex.end(); ++e)
        numbers.push_back(e->first);
    // Adds the numbers that only the inner list has, so each number is handled once.
    for (auto const* e = innerIndex.begin(); e != innerIndex.end(); ++e)
        if (outerIndex.find(e->first) == outerIndex.end())
            numbers.push_back(e->first);
    status = QxFOIsOkay(numbers);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    // Sorted so that the order of the result depends on the numbers and not on which list they
    // came from.
    std::sort(numbers.begin(), numbers.end());
    for (unsigned int k = 0; k < numbers.size(); ++k) {
        unsigned long const number = numbers[k];
        auto const* o = outerIndex.find(number);
        auto const* i = innerIndex.find(number);
        GkAttribute const* outerOne = o != outerIndex.end() ? o->second : nullptr;
        GkAttribute const* innerOne = i != innerIndex.end() ? i->second : nullptr;
        GkAttribute* made = nullptr;
        // With one side missing there is nothing to join; the attribute that exists is copied.
        // This case has to come first, because the next two branches use both pointers without a
        // test.
        if ((number == 9511 || number == 9501) && !(outerOne && innerOne)) {
            status = IfOnlyOneOfTheTwoExistsReturnThat(outerOne, innerOne, made);
            if (status != 1000)
                return my_Trace(status, __LINE__);
        } else if (number == 9511 && outerOne->IsKindOf(12957) && innerOne->IsKindOf(12957)) {
            // The inner identifier remains the main one, and the outer is recorded as its owner.
            // The work is done on a copy, since the originals still belong to the model.
            made = my_CopyOf(innerOne);
            if (!made)
                return my_Trace(1002, __LINE__);
            status = static_cast<QxKalyxIdAttribute*>(made)->SetAsOwner(
                static_cast<QxKalyxIdAttribute const*>(outerOne));
            if (status != 1000) {
                delete made;
                return my_Trace(status, __LINE__);
            }
        } else if (number == 9501 && outerOne->IsKindOf(12951) && innerOne->IsKindOf(12951)) {
            QxKalyxStringAttribute* name =
                new (*outerOne->GetContext()) QxKalyxStringAttribute(9501, static_cast<GkAttributeBehaviorType>(0));
            if (!name)
                return my_Trace(1002, __LINE__);
            // An outer name "Car" and an inner name "Wheel" give "Car: Wheel". At the next level
            // down that is the outer name, so names grow to the full path.
            QxStdString text = static_cast<QxKalyxStringAttribute const*>(outerOne)->GetValue();
            text += ": ";
            text += static_cast<QxKalyxStringAttribute const*>(innerOne)->GetValue();
            status = name->SetValue(text);
            if (status != 1000) {
                delete name;
                return my_Trace(status, __LINE__);
            }
            made = name;
        } else {
            // The outer attribute is taken when it is preferred and present, or when there is no
            // inner one. Attributes 9511 and 9501 of an unexpected kind end up here too and are
            // treated like the rest.
            GkAttribute const* chosen = (preferOuter && outerOne) || !innerOne ? outerOne : innerOne;
            made = my_CopyOf(chosen);
            if (!made)
                return my_Trace(1002, __LINE__);
        }
        if (made)
            merged.Add(made);
    }
    return 1000;
}

long DisassembleAssemblyInstance(GkAssemblyInstance const* instance, QxKalyxAssemblyEntityReceptacle& receptacle)
{
    // The walk starts with no enclosing instance and no inherited attributes; both grow level by
    // level in the overload below.
    QxGkAssemblyInstanceStack stack;
    GkTA<GkAttribute*> inherited(*instance->GetContext());
    long status = DisassembleAssemblyInstance(instance, receptacle, stack, inherited);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

long DisassembleAssemblyInstance(GkAssemblyInstance const* instance, QxKalyxAssemblyEntityReceptacle& receptacle,
                                 QxGkAssemblyInstanceStack& stack, GkTA<GkAttribute*>& inherited)
{
    if (!instance || !instance->GetAssembly())
        return my_Trace(1006, __LINE__);
    // Pushed before the components are visited so that their transformation includes this
    // instance, and popped when the function returns.
    QxAssemblyInstanceStackWrapper wrapper(stack);
    long status = wrapper.Push(instance);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    GkTA<GkAttribute*> own(*instance->GetContext());
    instance->GetAttributes(own);
    GkTA<GkAttribute*> merged(*instance->GetContext());
    // Declared before the merge, so a partly filled list is freed as well. The components make
    // their own copies, which lets this list go at the end of the call.
    my_AttributeListGuard guard(merged);
    // The outer side is preferred, so a colour set on an instance overrides the colours of what
    // lies inside it.
    status = MergeAttributeLists(inherited, own, true, merged);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    GkTA<GkSAGObject*> components(*instance->GetContext());
    status = instance->GetAssembly()->GetComponents(components);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    // StartAssembly and EndAssembly enclose the components of one instance, and nested instances
    // produce nested pairs. After a failure the closing call is left out.
    status = receptacle.StartAssembly(instance);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    for (unsigned long i = 0; i < components.GetSize(); ++i) {
        // The cast selects the overload that looks at the actual type and comes back here for a
        // nested instance.
        status = DisassembleAssemblyInstance(static_cast<GkTopology const*>(components[i]), receptacle, stack, merged);
        if (status != 1000)
            return my_Trace(status, __LINE__);
    }
    status = receptacle.EndAssembly(instance);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

long DisassembleAssemblyInstance(GkTopology const* component, QxKalyxAssemblyEntityReceptacle& receptacle,
                                 QxGkAssemblyInstanceStack& stack, GkTA<GkAttribute*>& inherited)
{
    // A nested instance goes back to the instance overload with the stack and the attributes
    // collected so far. Apart from that, B-reps are the one kind of component handled; a null or
    // another type gives 1001.
    if (component && component->GetType() == 16056) {
        long status = DisassembleAssemblyInstance(static_cast<GkAssemblyInstance const*>(component), receptacle,
                                                  stack, inherited);
        if (status != 1000)
            return my_Trace(status, __LINE__);
        return 1000;
    }
    if (!component || component->GetType() != 16011)
        return my_Trace(1001, __LINE__);
    GkBrep const* brep = static_cast<GkBrep const*>(component);
    // The same B-rep may be placed several times by different instances, so it is copied and the
    // original stays where it is.
    QxStdAutoPtr<GkBrep> copy(new (*brep->GetContext()) GkBrep(*brep));
    if (!copy.get())
        return my_Trace(1002, __LINE__);
    long status = stack.Transform(copy.get());
    if (status != 1000)
        return my_Trace(status, __LINE__);
    GkTA<GkAttribute*> own(*brep->GetContext());
    brep->GetAttributes(own);
    GkTA<GkAttribute*> merged(*brep->GetContext());
    status = MergeAttributeLists(inherited, own, true, merged);
    if (status != 1000) {
        // On success the merged attributes go to the copy, so a guard is needed in the failure
        // case only.
        my_AttributeListGuard drop(merged);
        return my_Trace(status, __LINE__);
    }
    GkTA<GkAttribute*> copied(*brep->GetContext());
    copy.get()->GetAttributes(copied);
    // The copied B-rep may have brought its own attributes. They are already contained in merged,
    // so they come off first; otherwise numbers would appear twice.
    for (unsigned long i = 0; i < copied.GetSize(); ++i)
        copy.get()->RemoveAttribute(copied[i], 0);
    // AddAttribute gives the attributes to the copy, so they must not be deleted here afterwards.
    for (unsigned long i = 0; i < merged.GetSize(); ++i)
        copy.get()->AddAttribute(merged[i]);
    // A visitor that takes control owns the copy on every path, failures
    // included: let go of it before the call so that it is freed once only.
    if (receptacle.WillTakeControl()) {
        status = receptacle.PassObject(copy.release());
    } else {
        // A visitor that does not take control sees the copy only for the length of the call; it
        // is freed when this function returns.
        status = receptacle.PassObject(copy.get());
    }
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

// ===========================================================================
// Simple receptacle
// ===========================================================================

QxKalyxSimpleReceptacle::QxKalyxSimpleReceptacle(double* toleranceOverride, bool allSurfacesAsBreps,
                                                 bool mergeBreps, QxHeaderInfo& header, GkTA<GkVector3d>* points,
                                                 GkTA<GkCurve*>* curves, GkTA<GkSurface*>* surfaces,
                                                 GkTA<GkBrep*>* breps)
    : m_bAllSurfacesAsBreps(allSurfacesAsBreps), m_bMergeBreps(mergeBreps), m_bSortTrimmedSurfaces(false),
      m_bSolidsAsSolids(true), m_bComponentsOfFailedTrim(true), m_bFacesOfFailedBrep(true),
      m_bPreserveSingleCurves(false), m_pHeader(&header), m_pPoints(points), m_pCurves(curves),
      m_pSurfaces(surfaces), m_pBreps(breps), m_pPolyBreps(nullptr), m_pInstances(nullptr), m_pSorter(nullptr)
{
    // The value is copied, so the caller's variable may go away. The arrays and the header stay
    // the host's: a null array means that this kind of object is not wanted.
    if (toleranceOverride)
        m_ToleranceOverride = *toleranceOverride;
}

// The values in the initialiser list are those SetOptions uses for options that are not set.
QxKalyxSimpleReceptacle::QxKalyxSimpleReceptacle(QxImportOptions const& options, QxHeaderInfo& header,
                                                 GkTA<GkVector3d>* points, GkTA<GkCurve*>* curves,
                                                 GkTA<GkSurface*>* surfaces, GkTA<GkBrep*>* breps,
                                                 GkTA<GkAssemblyInstance*>* instances)
    : m_bAllSurfacesAsBreps(true), m_bMergeBreps(false), m_bSortTrimmedSurfaces(false), m_bSolidsAsSolids(true),
      m_bComponentsOfFailedTrim(true), m_bFacesOfFailedBrep(true), m_bPreserveSingleCurves(false),
      m_pHeader(&header), m_pPoints(points), m_pCurves(curves), m_pSurfaces(surfaces), m_pBreps(breps),
      m_pPolyBreps(nullptr), m_pInstances(instances), m_pSorter(nullptr)
{
    SetOptions(options);
}

QxKalyxSimpleReceptacle::~QxKalyxSimpleReceptacle() {}

namespace {

// An option can be on, off or not set; the second argument decides the third case.
bool my_Or(QxOptional<bool> const& option, bool unset)
{
    return option.IsDataPresent() ? option.Get() : unset;
}

} // namespace

QxKalyxSimpleReceptacle& QxKalyxSimpleReceptacle::SetOptions(QxImportOptions const& options)
{
    // Applies the options anew: an option that is not set returns to its default and does not keep
    // an earlier setting. The face sorter is the exception and is replaced only if one is given.
    // It remains the host's property. The receptacle itself is returned so that calls can be
    // chained.
    m_ToleranceOverride = options.toleranceOverride;
    m_ToleranceScale = options.toleranceScale;
    m_bAllSurfacesAsBreps = my_Or(options.surfacesAsBreps, true);
    m_bSortTrimmedSurfaces = my_Or(options.mergeTrimmedSurfaces, false);
    m_bMergeBreps = my_Or(options.mergeBreps, false);
    if (options.faceSorter.IsDataPresent())
        m_pSorter = options.faceSorter.Get();
    // Stored with the opposite sense: asking to split solids means not to keep them as solids. The
    // curve option below is inverted too, but when it is not set the answer is false, as if
    // splitting had been asked for.
    m_bSolidsAsSolids = !my_Or(options.splitSolidsIntoFaces, false);
    m_bComponentsOfFailedTrim = my_Or(options.makeComponentsOfFailedTrim, true);
    m_bFacesOfFailedBrep = my_Or(options.makeFacesOfFailedBrep, true);
    m_bPreserveSingleCurves = options.splitCurves.IsDataPresent() ? !options.splitCurves.Get() : false;
    return *this;
}

// The arrays given at construction answer these questions: no array, no such objects. The
// converter is thereby told not to make what could not be stored.
bool QxKalyxSimpleReceptacle::ShouldMakePoints() const { return m_pPoints != nullptr; }
bool QxKalyxSimpleReceptacle::ShouldMakeCurves() const { return m_pCurves != nullptr; }
bool QxKalyxSimpleReceptacle::ShouldMakeSurfaces() const { return m_pSurfaces != nullptr; }
bool QxKalyxSimpleReceptacle::ShouldMakeBreps() const { return m_pBreps != nullptr; }
bool QxKalyxSimpleReceptacle::ShouldAllSurfacesBeBreps() const { return m_bAllSurfacesAsBreps; }
bool QxKalyxSimpleReceptacle::ShouldAllSolidsBeSolids() const { return m_bSolidsAsSolids; }
bool QxKalyxSimpleReceptacle::ShouldMakeComponentsOfFailedTrim() const { return m_bComponentsOfFailedTrim; }
bool QxKalyxSimpleReceptacle::ShouldMakeFacesOfFailedBrep() const { return m_bFacesOfFailedBrep; }
bool QxKalyxSimpleReceptacle::ShouldPassExtendedCurves() const { return false; }

// The tolerance parameter is written only when an override exists, so on false the caller's value
// stands.
bool QxKalyxSimpleReceptacle::ShouldOverride3DTolerance(double& tolerance) const
{
    if (!m_ToleranceOverride.IsDataPresent())
        return false;
    tolerance = m_ToleranceOverride.Get();
    return true;
}

bool QxKalyxSimpleReceptacle::ShouldScale3DTolerance(double& scale) const
{
    if (!m_ToleranceScale.IsDataPresent())
        return false;
    scale = m_ToleranceScale.Get();
    return true;
}

bool QxKalyxSimpleReceptacle::ShouldPreserveSingleCurves() const { return m_bPreserveSingleCurves; }
bool QxKalyxSimpleReceptacle::ShouldAlwaysPassTopology() const { return false; }

// The header belongs to the host, which reads it after the import.
long QxKalyxSimpleReceptacle::PassHeader(QxHeaderInfo const& header)
{
    long status = m_pHeader->CopyFrom(header);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

namespace {

// An object for an array the host did not give: a continuing invariant
// failure; the object is not kept.
long my_NoArray(int line)
{
    long status = qx_assert2(false, "QxKalyxGeneric", static_cast<std::uint32_t>(line), 1005L);
    return my_Trace(status, line);
}

} // namespace

// This form has no attributes; the base overload with attributes frees them and then calls this
// one.
long QxKalyxSimpleReceptacle::PassPoint(QxAbstractIdentifier const&, GkVector3d const& point)
{
    if (!m_pPoints)
        return my_NoArray(__LINE__);
    m_pPoints->Add(point);
    return 1000;
}

long QxKalyxSimpleReceptacle::PassCurve(QxAbstractIdentifier const&, QxStdVector<GkBSplineCurve*>& curves)
{
    // Even a refused call has to free the curves, as they were given away with it.
    if (!m_pCurves) {
        my_DeleteCurves(curves);
        return my_NoArray(__LINE__);
    }
    for (unsigned int i = 0; i < curves.size(); ++i) {
        // The curves move into the host's array. The entries are cleared so that the caller's list
        // does not point to objects it no longer owns.
        if (curves[i])
            m_pCurves->Add(curves[i]);
        curves[i] = nullptr;
    }
    return 1000;
}

long QxKalyxSimpleReceptacle::PassSurface(QxAbstractIdentifier const&, GkSurface* surface)
{
    if (!m_pSurfaces) {
        delete surface;
        return my_NoArray(__LINE__);
    }
    m_pSurfaces->Add(surface);
    return 1000;
}

long QxKalyxSimpleReceptacle::PassTrimmedSurface(QxAbstractIdentifier const&, GkBrep* face)
{
    if (!m_pBreps) {
        delete face;
        return my_NoArray(__LINE__);
    }
    // Without sorting or merging, faces are stored one by one in the order they arrive.
    if (!m_bSortTrimmedSurfaces && !m_bMergeBreps) {
        m_pBreps->Add(face);
        return 1000;
    }
    // The default sorter, which separates visible from blanked faces, is made when the first face
    // needs it. It is kept for the life of the receptacle, because it remembers the groups that
    // later faces are merged into.
    if (!m_pSorter) {
        QxKalyxSimpleReceptacleFaceSorter* made = new (std::nothrow) QxKalyxSimpleReceptacleBlankedSorter;
        if (!made) {
            delete face;
            return my_Trace(1002, __LINE__);
        }
        m_OwnedSorter.reset(made);
        m_pSorter = made;
    }
    long status = m_pSorter->SortIntoPosition(*m_pBreps, face);
    if (status != 1000) {
        // A face the sorter could not place is neither merged nor in the
        // array: it is still this receptacle's to release.
        bool placed = false;
        for (unsigned long i = 0; i < m_pBreps->GetSize() && !placed; ++i)
            placed = (*m_pBreps)[i] == face;
        if (!placed)
            delete face;
        return my_Trace(status, __LINE__);
    }
    return 1000;
}

long QxKalyxSimpleReceptacle::PassBrep(QxAbstractIdentifier const& id, GkBrep* brep)
{
    // When merging is on, solids take the same way through the sorter as trimmed faces. Sorting of
    // trimmed surfaces alone does not affect them.
    if (m_bMergeBreps) {
        long status = PassTrimmedSurface(id, brep);
        if (status != 1000)
            return my_Trace(status, __LINE__);
        return 1000;
    }
    if (!m_pBreps) {
        delete brep;
        return my_NoArray(__LINE__);
    }
    m_pBreps->Add(brep);
    return 1000;
}

long QxKalyxSimpleReceptacle::PassPolyBrep(QxAbstractIdentifier const&, GkPolyBrep* polyBrep)
{
    // A mesh without an array is dropped without an error, unlike curves, surfaces and B-reps.
    if (m_pPolyBreps)
        m_pPolyBreps->Add(polyBrep);
    else
        delete polyBrep;
    return 1000;
}

long QxKalyxSimpleReceptacle::PassAssemblyInstance(QxAbstractIdentifier const& id, GkAssemblyInstance* instance)
{
    // With an instance array the structure is kept. Without one the base class flattens the
    // assembly, and its parts come back as single objects through the other Pass methods.
    if (m_pInstances) {
        m_pInstances->Add(instance);
        return 1000;
    }
    long status = QxKalyxReceptacleInterface::PassAssemblyInstance(id, instance);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

// ===========================================================================
// Exporter interface and the exporter through neutral objects
// ===========================================================================

QxKalyxExporterInterface::QxKalyxExporterInterface(double tolerance) : m_dTolerance(tolerance) {}
QxKalyxExporterInterface::~QxKalyxExporterInterface() {}
long QxKalyxExporterInterface::Prelude(QxStdString const&) { return 1000; }
long QxKalyxExporterInterface::Postlude() { return 1000; }
void QxKalyxExporterInterface::SetHeader(QxHeaderInfo const&) {}
void QxKalyxExporterInterface::SetLevel(int) {}
void QxKalyxExporterInterface::SetColor(int) {}
void QxKalyxExporterInterface::SetStraightWriting(bool) {}
void QxKalyxExporterInterface::SetCircleWriting(bool) {}

// The base refuses what a derived exporter does not override: 1001 says the kind is not supported,
// so it cannot go missing unnoticed.
long QxKalyxExporterInterface::WritePoint(GkVector3d const&, QxStdVector<GkAttribute*> const&)
{
    return my_Trace(1001, __LINE__);
}

long QxKalyxExporterInterface::WriteCoordinateSystem(GkVector3d const&, GkVector3d const&, GkVector3d const&,
                                                     GkVector3d const&, QxStdVector<GkAttribute*> const&)
{
    return my_Trace(1001, __LINE__);
}

// A short form for points without attributes; it ends in the overload above, so an exporter has to
// implement just that one.
long QxKalyxExporterInterface::WritePoint(GkVector3d const& point)
{
    QxStdVector<GkAttribute*> none;
    long status = WritePoint(point, none);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

long QxKalyxExporterInterface::WriteCurve(GkCurve const*) { return my_Trace(1001, __LINE__); }
long QxKalyxExporterInterface::WriteSurface(GkSurface const*) { return my_Trace(1001, __LINE__); }
long QxKalyxExporterInterface::WriteTrimmedSurface(GkBrep const*) { return my_Trace(1001, __LINE__); }
long QxKalyxExporterInterface::WriteBrep(GkBrep const*) { return my_Trace(1001, __LINE__); }
// Kept as written: meshes have no neutral form, so no exporter takes them.
long QxKalyxExporterInterface::WriteMesh(GkPolyBrep const*) { return my_Trace(1001, __LINE__); }
long QxKalyxExporterInterface::WriteAssemblyInstance(GkAssemblyInstance const*) { return my_Trace(1001, __LINE__); }

void SetK2SStandardOptions(QxExportOptions const& options, QxKalyxToSpxObject& converter)
{
    // The converter starts with its own settings and is only switched on here; an option that is
    // absent or false leaves it as it is.
    if (options.analyticCurves.IsDataPresent() && options.analyticCurves.Get())
        converter.SetOutputAnalyticCurves();
    if (options.analyticSurfaces.IsDataPresent() && options.analyticSurfaces.Get())
        converter.SetOutputAnalyticSurfaces();
}

long ConvertAttributes(QxKalyxToSpxObject& converter, QxStdVector<GkAttribute*> const& attributes,
                       QxSpxObject* target)
{
    for (unsigned int i = 0; i < attributes.size(); ++i) {
        QxSpxAttribute* made = nullptr;
        long status = converter.ConvertGkAttribute(attributes[i], made);
        // A failed conversion may have produced an object already, so it is deleted before
        // returning.
        if (status != 1000) {
            delete made;
            return my_Trace(status, __LINE__);
        }
        // Success without an object means the attribute has no neutral counterpart; it is skipped
        // and the export goes on.
        if (made)
            target->AddAttribute(made);
    }
    return 1000;
}

// Writer and options are kept by reference and have to outlive the exporter. The tolerance is read
// from the writer once, here, so a later change in the writer is not seen.
QxKalyxViaSpxExporter::QxKalyxViaSpxExporter(QxSpxExporterInterface& writer, QxExportOptions const& options,
                                             bool openFaces)
    : QxKalyxExporterInterface(writer.GetTolerance3D()), m_rWriter(writer), m_rOptions(options),
      m_bOpenFaces(openFaces), m_pAssemblyWorkspace(nullptr), m_pAssemblyConverter(nullptr)
{
}

// The converter works in the workspace, so it has to go first.
QxKalyxViaSpxExporter::~QxKalyxViaSpxExporter()
{
    delete m_pAssemblyConverter;
    delete m_pAssemblyWorkspace;
}

long QxKalyxViaSpxExporter::Prelude(QxStdString const& fileName)
{
    long status = m_rWriter.Prelude(fileName);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

long QxKalyxViaSpxExporter::Postlude()
{
    long status = m_rWriter.Postlude();
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

void QxKalyxViaSpxExporter::SetHeader(QxHeaderInfo const& header) { m_rWriter.SetHeader(header); }
void QxKalyxViaSpxExporter::SetLevel(int level) { m_rWriter.SetLevel(level); }
void QxKalyxViaSpxExporter::SetColor(int color) { m_rWriter.SetColor(color); }
void QxKalyxViaSpxExporter::SetStraightWriting(bool value) { m_rWriter.SetStraightWriting(value); }
void QxKalyxViaSpxExporter::SetCircleWriting(bool value) { m_rWriter.SetCircleWriting(value); }

namespace {

// A workspace and a converter for one conversion, set up with the options.
class my_Conversion {
public:
    // The workspace is declared before the converter, so it is constructed first and destroyed
    // last. Changing the order of the members would give the converter a workspace that does not
    // exist yet.
    my_Conversion(double tolerance, QxExportOptions const& options) : m_Converter(m_Workspace(), tolerance)
    {
        SetK2SStandardOptions(options, m_Converter);
    }
    QxKalyxToSpxObject& operator()() { return m_Converter; }

private:
    QxSpxStack m_Workspace;
    QxKalyxToSpxObject m_Converter;
};

} // namespace

long QxKalyxViaSpxExporter::WritePoint(GkVector3d const& point, QxStdVector<GkAttribute*> const& attributes)
{
    my_Conversion conversion(m_dTolerance, m_rOptions);
    QxSpxPoint* made = nullptr;
    long status = conversion().ConvertGkPoint(point, made);
    // Taken over before the status is looked at, so an object left by a failed conversion is freed
    // too.
    QxStdAutoPtr<QxSpxPoint> held(made);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    // The attributes are attached before writing, since the writer sees the point in the next call
    // and the point is freed on return.
    status = ConvertAttributes(conversion(), attributes, made);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    status = m_rWriter.WritePoint(made);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

long QxKalyxViaSpxExporter::WriteCoordinateSystem(GkVector3d const& origin, GkVector3d const& xAxis,
                                                  GkVector3d const& yAxis, GkVector3d const& zAxis,
                                                  QxStdVector<GkAttribute*> const& attributes)
{
    my_Conversion conversion(m_dTolerance, m_rOptions);
    QxStdAutoPtr<QxSpxCoordinateSystem> system(new QxSpxCoordinateSystem);
    if (!system.get())
        return my_Trace(1002, __LINE__);
    // All three axes are given, so the system is stored as passed and nothing is derived.
    long status = system.get()->SetSystem(QxConvertPoint(origin), QxConvertVector(xAxis), QxConvertVector(yAxis),
                                          QxConvertVector(zAxis));
    if (status != 1000)
        return my_Trace(status, __LINE__);
    status = ConvertAttributes(conversion(), attributes, system.get());
    if (status != 1000)
        return my_Trace(status, __LINE__);
    status = m_rWriter.WriteCoordinateSystem(system.get());
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

namespace {

// A fresh conversion of one object, then the writer: curves and surfaces.
template <class Kernel, class Neutral>
long my_ConvertAndWrite(double tolerance, QxExportOptions const& options, Kernel const* object,
                        long (QxKalyxToSpxObject::*convert)(Kernel const*, Neutral*&),
                        QxSpxExporterInterface& writer, long (QxSpxExporterInterface::*write)(Neutral const*))
{
    // Conversion and writing are passed as member pointers, so curves and surfaces share one path.
    // The workspace lives as long as this call, so the writer must be finished with the object
    // when it returns.
    my_Conversion conversion(tolerance, options);
    Neutral* made = nullptr;
    long status = (conversion().*convert)(object, made);
    QxStdAutoPtr<Neutral> held(made);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    status = (writer.*write)(made);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

} // namespace

long QxKalyxViaSpxExporter::WriteCurve(GkCurve const* curve)
{
    return my_ConvertAndWrite<GkCurve, QxSpxCurve>(m_dTolerance, m_rOptions, curve, &QxKalyxToSpxObject::ConvertGkCurve,
                                                   m_rWriter, &QxSpxExporterInterface::WriteCurve);
}

long QxKalyxViaSpxExporter::WriteSurface(GkSurface const* surface)
{
    return my_ConvertAndWrite<GkSurface, QxSpxSurface>(m_dTolerance, m_rOptions, surface,
                                                       &QxKalyxToSpxObject::ConvertGkSurface, m_rWriter,
                                                       &QxSpxExporterInterface::WriteSurface);
}

long QxKalyxViaSpxExporter::WriteTrimmedSurface(GkBrep const* brep)
{
    // The B-rep is converted as a whole and then taken apart, each face being written as an object
    // of its own: as an open B-rep if m_bOpenFaces is set, otherwise as a trimmed surface.
    my_Conversion conversion(m_dTolerance, m_rOptions);
    QxSpxAbstractSolid* made = nullptr;
    long status = conversion().ConvertGkBrep(brep, made);
    QxStdAutoPtr<QxSpxAbstractSolid> solid(made);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    // A missing result counts as type 0 and is refused along with types that cannot be split into
    // faces.
    int const type = made ? made->GetMajorType() : 0;
    if (type != 8 && type != 9 && type != 10)
        return my_Trace(1001, __LINE__);
    long result = 1000;
    if (m_bOpenFaces) {
        QxStdVector<QxSpxBrep*> faces;
        // Frees the faces when the block ends, whether or not they were written.
        QxShieldContainerOfPointers<QxStdVector<QxSpxBrep*>, QxSpxBrep* const*> shield(faces);
        status = MakeOpenFaces(made, faces);
        if (status == 1000) {
            for (unsigned int i = 0; i < faces.size(); ++i) {
                status = m_rWriter.WriteBrep(faces[i]);
                // One refused face does not stop the rest. The first error is kept as the result,
                // so later ones do not hide it.
                if (status != 1000 && result == 1000)
                    result = my_Trace(status, __LINE__);
            }
        } else {
            result = my_Trace(status, __LINE__);
        }
    } else {
        QxStdVector<QxSpxTrimmedSurface*> faces;
        QxShieldContainerOfPointers<QxStdVector<QxSpxTrimmedSurface*>, QxSpxTrimmedSurface* const*> shield(faces);
        status = made->MakeTrimmedSurfaces(faces);
        if (status == 1000) {
            for (unsigned int i = 0; i < faces.size(); ++i) {
                status = m_rWriter.WriteTrimmedSurface(faces[i]);
                if (status != 1000 && result == 1000)
                    result = my_Trace(status, __LINE__);
            }
        } else {
            result = my_Trace(status, __LINE__);
        }
    }
    // A face that the writer refused is missing from the file: the export
    // must not report success.
    return result;
}

long QxKalyxViaSpxExporter::WriteBrep(GkBrep const* brep)
{
    my_Conversion conversion(m_dTolerance, m_rOptions);
    // The request must reach the converter before the conversion, as it affects what is made.
    if (m_rWriter.InterfaceRequiresSyncedUVCurves())
        conversion().SetRequiresSyncedUVCurves();
    QxSpxAbstractSolid* made = nullptr;
    long const converted = conversion().ConvertGkBrep(brep, made);
    QxStdAutoPtr<QxSpxAbstractSolid> solid(made);
    // Status 2352 is let through: the solid is still written, and 2352 is returned at the end so
    // that QxKalyxExport can note the problem and go on. Other failures stop here.
    if (converted != 1000 && converted != 2352)
        return my_Trace(converted, __LINE__);
    int const type = made ? made->GetMajorType() : 0;
    long status = 1000;
    // The two solid types have their own write methods, and the cast must match the type. Type 8,
    // which WriteTrimmedSurface accepts, is not written as a solid.
    if (type == 9)
        status = m_rWriter.WriteBrep(static_cast<QxSpxBrep const*>(made));
    else if (type == 10)
        status = m_rWriter.WriteNMTBrep(static_cast<QxSpxNMTBrep const*>(made));
    else
        return my_Trace(1001, __LINE__);
    // A solid the writer refused is missing from the file: that is a
    // failure, not a success.
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return converted;
}

long QxKalyxViaSpxExporter::WriteMesh(GkPolyBrep const* polyBrep)
{
    my_Conversion conversion(m_dTolerance, m_rOptions);
    // The converter fills the smart pointer directly, so the mesh is freed on every return.
    QxStdAutoPtr<QxSpxMesh> mesh;
    long status = conversion().ConvertGkPolyBrep(polyBrep, mesh);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    status = m_rWriter.WriteMesh(mesh.get());
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

long QxKalyxViaSpxExporter::WriteAssemblyInstance(GkAssemblyInstance const* instance)
{
    // Instances share one workspace and one converter that last until the exporter is destroyed,
    // while the other write methods make a new pair per object. Memory taken for assemblies is
    // thus held for the whole export.
    if (!m_pAssemblyWorkspace) {
        m_pAssemblyWorkspace = new (std::nothrow) QxSpxStack;
        if (!m_pAssemblyWorkspace)
            return my_Trace(1002, __LINE__);
    }
    // Tested separately from the workspace, so if the converter could not be made, the next call
    // reuses the workspace and tries again.
    if (!m_pAssemblyConverter) {
        m_pAssemblyConverter = new (std::nothrow) QxKalyxToSpxObject((*m_pAssemblyWorkspace)(), m_dTolerance);
        if (!m_pAssemblyConverter)
            return my_Trace(1002, __LINE__);
        SetK2SStandardOptions(m_rOptions, *m_pAssemblyConverter);
    }
    if (m_rWriter.InterfaceRequiresSyncedUVCurves())
        m_pAssemblyConverter->SetRequiresSyncedUVCurves();
    QxSpxAssemblyInstance* made = nullptr;
    long status = m_pAssemblyConverter->ConvertGkAssemblyInstance(instance, made);
    QxStdAutoPtr<QxSpxAssemblyInstance> held(made);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    status = m_rWriter.WriteAssemblyInstance(made);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

// ===========================================================================
// Export driver and tolerance discovery
// ===========================================================================

namespace {

template <class T>
unsigned long my_Count(GkTA<T>* array)
{
    // A null array counts as empty, so the export loops need no test of their own before they
    // dereference it.
    return array ? array->GetSize() : 0;
}

// 2352 is remembered; anything else but 1000 ends the export.
long my_Written(long status, bool& problems, int line)
{
    if (status == 1000)
        return 1000;
    // The problem is reported even when the export continues, so the log shows which call it came
    // from.
    my_Trace(status, line);
    if (status == 2352) {
        problems = true;
        return 1000;
    }
    return status;
}

} // namespace

// Runs a complete export: Prelude, header, then points, curves, surfaces, trimmed surfaces, B-reps
// and instances, and Postlude at the end. A failing object ends the export before Postlude, except
// for status 2352: that object counts as written with problems, the rest follows, and the whole
// call returns 2352 after Postlude.
long QxKalyxExport(QxKalyxExporterInterface& exporter, char const* fileName, QxHeaderInfo const& header,
                   GkTA<GkVector3d>* points, GkTA<GkCurve*>* curves, GkTA<GkSurface*>* surfaces,
                   GkTA<GkBrep*>* trimmedSurfaces, GkTA<GkBrep*>* breps, GkTA<GkAssemblyInstance*>* instances,
                   QxProgressTrackerInterface* tracker)
{
    long status = exporter.Prelude(QxStdString(fileName ? fileName : ""));
    if (status != 1000)
        return my_Trace(status, __LINE__);
    exporter.SetHeader(header);
    unsigned long const total = my_Count(points) + my_Count(curves) + my_Count(surfaces) +
                                my_Count(trimmedSurfaces) + my_Count(breps) + my_Count(instances);
    QxProgressTrackerCountdownWrapper countdown(tracker);
    status = countdown.StartCountdown(static_cast<unsigned int>(total));
    if (status != 1000)
        return my_Trace(status, __LINE__);
    bool problems = false;
    // Kept as written: points are counted in the total but never tick, so a
    // countdown that includes points does not reach its end.
    for (unsigned long i = 0; i < my_Count(points); ++i) {
        status = my_Written(exporter.WritePoint((*points)[i]), problems, __LINE__);
        if (status != 1000)
            return status;
    }
    // Shared by the loops below. The || in their conditions evaluates from left to right, so an
    // object counts as done only if it was written.
    auto tick = [&]() -> long {
        long ticked = countdown.Tick();
        if (ticked != 1000)
            return my_Trace(ticked, __LINE__);
        return 1000;
    };
    for (unsigned long i = 0; i < my_Count(curves); ++i) {
        if ((status = my_Written(exporter.WriteCurve((*curves)[i]), problems, __LINE__)) != 1000 ||
            (status = tick()) != 1000)
            return status;
    }
    for (unsigned long i = 0; i < my_Count(surfaces); ++i) {
        if ((status = my_Written(exporter.WriteSurface((*surfaces)[i]), problems, __LINE__)) != 1000 ||
            (status = tick()) != 1000)
            return status;
    }
    for (unsigned long i = 0; i < my_Count(trimmedSurfaces); ++i) {
        if ((status = my_Written(exporter.WriteTrimmedSurface((*trimmedSurfaces)[i]), problems, __LINE__)) != 1000 ||
            (status = tick()) != 1000)
            return status;
    }
    for (unsigned long i = 0; i < my_Count(breps); ++i) {
        if ((status = my_Written(exporter.WriteBrep((*breps)[i]), problems, __LINE__)) != 1000 ||
            (status = tick()) != 1000)
            return status;
    }
    for (unsigned long i = 0; i < my_Count(instances); ++i) {
        if ((status = my_Written(exporter.WriteAssemblyInstance((*instances)[i]), problems, __LINE__)) != 1000 ||
            (status = tick()) != 1000)
            return status;
    }
    status = exporter.Postlude();
    if (status != 1000)
        return my_Trace(status, __LINE__);
    // Told after Postlude, so the file is finished although the status is not 1000. A caller has
    // to treat 2352 differently from a broken export.
    if (problems)
        return my_Trace(2352, __LINE__);
    return 1000;
}

// The same export for a writer of neutral objects, wrapped in an exporter that lives for this
// call. Faces are written as trimmed surfaces because openFaces is false. Status 2352 is passed on
// here as well.
long QxKalyxExport(QxSpxExporterInterface& writer, char const* fileName, QxHeaderInfo const& header,
                   QxExportOptions const& options, GkTA<GkVector3d>* points, GkTA<GkCurve*>* curves,
                   GkTA<GkSurface*>* surfaces, GkTA<GkBrep*>* trimmedSurfaces, GkTA<GkBrep*>* breps,
                   GkTA<GkAssemblyInstance*>* instances, QxProgressTrackerInterface* tracker)
{
    QxKalyxViaSpxExporter exporter(writer, options, false);
    long status = QxKalyxExport(exporter, fileName, header, points, curves, surfaces, trimmedSurfaces, breps,
                                instances, tracker);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

// The scale is the product of the instance scales around the B-rep being looked at, 1 outside an
// assembly.
QxBrepToleranceCollector::QxBrepToleranceCollector() : m_dMaximum(0.0), m_dScale(1.0) {}

void QxBrepToleranceCollector::ScanBrep(GkBrep const* brep)
{
    // A B-rep inside a scaled instance ends up with a scaled tolerance: 0.01 under scales 2 and 3
    // counts as 0.06. A null B-rep is skipped.
    if (brep)
        m_dMaximum = std::max(m_dMaximum, m_dScale * brep->GetTolerance());
}

void QxBrepToleranceCollector::ScanAssemblyInstance(GkAssemblyInstance const* instance)
{
    if (!instance || !instance->GetAssembly())
        return;
    // The scale is saved and restored rather than divided back out, which is exact and also works
    // for a scale of 0. The x component stands for the whole scale.
    double const kept = m_dScale;
    m_dScale *= instance->GetScale().x;
    GkTA<GkSAGObject*> components(*instance->GetContext());
    instance->GetAssembly()->GetComponents(components);
    for (unsigned long i = 0; i < components.GetSize(); ++i)
        ScanAssemblyComponent(components[i]);
    m_dScale = kept;
}

void QxBrepToleranceCollector::ScanAssemblyComponent(GkSAGObject const* component)
{
    if (!component)
        return;
    // Nested instances go back to ScanAssemblyInstance with the scale reached so far. Other kinds
    // of component are passed over, since a search for tolerances need not fail on them.
    if (component->GetType() == 16056)
        ScanAssemblyInstance(static_cast<GkAssemblyInstance const*>(component));
    else if (component->GetType() == 16011)
        ScanBrep(static_cast<GkBrep const*>(component));
}

double QxScanTolerances(GkTA<GkBrep*> const& breps)
{
    QxBrepToleranceCollector collector;
    for (unsigned long i = 0; i < breps.GetSize(); ++i)
        collector.ScanBrep(breps[i]);
    return collector.GetTolerance();
}

namespace {

// A tolerance no writer can work with counts as no tolerance at all.
bool my_Usable(double tolerance)
{
    // Rules out NaN, infinity, zero and negative values. FindTolerance applies it to each
    // candidate, so an unusable one hands over to the next source.
    return std::isfinite(tolerance) && tolerance > 0.0;
}

} // namespace

long FindTolerance(QxExportOptions const& options, QxHeaderInfo const& header, GkTA<GkBrep*>* trimmedSurfaces,
                   GkTA<GkBrep*>* breps, GkTA<GkAssemblyInstance*>* instances, double defaultTolerance,
                   double& tolerance)
{
    // Sources are tried in order of authority: the export option, the tolerance in the header, the
    // largest tolerance found in the model, and last the default. An option of 0 with a header
    // value of 0.001 gives 0.001. The default is used unchecked, and the status is 1000 in each
    // case.
    tolerance = 0.0;
    if (options.tolerance.IsDataPresent() && my_Usable(options.tolerance.Get())) {
        tolerance = options.tolerance.Get();
        return 1000;
    }
    if (header.IsGlobalTolerancePresent() && my_Usable(header.GetGlobalTolerance())) {
        tolerance = header.GetGlobalTolerance();
        return 1000;
    }
    // One collector goes over all three arrays, so the result is the largest tolerance among them
    // and covers the coarsest geometry. An empty model leaves nothing usable and leads to the
    // default.
    QxBrepToleranceCollector collector;
    for (unsigned long i = 0; i < my_Count(instances); ++i)
        collector.ScanAssemblyInstance((*instances)[i]);
    for (unsigned long i = 0; i < my_Count(trimmedSurfaces); ++i)
        collector.ScanBrep((*trimmedSurfaces)[i]);
    for (unsigned long i = 0; i < my_Count(breps); ++i)
        collector.ScanBrep((*breps)[i]);
    tolerance = my_Usable(collector.GetTolerance()) ? collector.GetTolerance() : defaultTolerance;
    return 1000;
}

long DumpAIAttributes(unsigned int indent, GkAObject const* object)
{
    // Continues the line the caller began with "Object" or "Assembly Instance": it adds the name
    // if there is one, then a colon and the line end. The kind is tested before each cast, because
    // an attribute of that number could be of another class.
    GkAttribute* id = object->FindAttribute(9511);
    if (id && id->IsKindOf(12957) && static_cast<QxKalyxIdAttribute*>(id)->GetId()) {
        QxStdString const name = static_cast<QxKalyxIdAttribute*>(id)->GetId()->GetName();
        long status = QxFOIsOkay(name);
        if (status != 1000)
            return my_Trace(status, __LINE__);
        std::cout << " " << name;
    }
    std::cout << ":" << std::endl;
    // The colour goes on a line of its own with the indent of the object.
    GkAttribute* colour = object->FindAttribute(100);
    if (colour && colour->IsKindOf(12072)) {
        GkVector3d const c = static_cast<GkVector3dAttribute*>(colour)->GetValue();
        Indent(indent);
        std::cout << "::Color (" << c.x << ", " << c.y << ", " << c.z << ")" << std::endl;
    }
    return 1000;
}

long DumpAssemblyInstance(GkAssemblyInstance const* instance, unsigned int indent)
{
    // Prints the instance and then its components one level deeper. An instance without an
    // assembly prints just its own lines.
    Indent(indent);
    std::cout << "Assembly Instance";
    long status = DumpAIAttributes(indent, instance);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    if (instance->GetAssembly()) {
        GkTA<GkSAGObject*> components(*instance->GetContext());
        status = instance->GetAssembly()->GetComponents(components);
        if (status != 1000)
            return my_Trace(status, __LINE__);
        for (unsigned long i = 0; i < components.GetSize(); ++i) {
            status = DumpAssemblyInstance(static_cast<GkTopology const*>(components[i]), indent + 1);
            if (status != 1000)
                return my_Trace(status, __LINE__);
        }
    }
    return 1000;
}

long DumpAssemblyInstance(GkTopology const* object, unsigned int indent)
{
    long status = 1000;
    // An instance indents and labels itself in the other overload, so this is done here only for
    // other objects. The two overloads call each other down to the leaves.
    if (object->GetType() == 16056) {
        status = DumpAssemblyInstance(static_cast<GkAssemblyInstance const*>(object), indent);
    } else {
        Indent(indent);
        std::cout << "Object";
        status = DumpAIAttributes(indent, object);
    }
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

// Starts the printout at the left margin.
long DumpAssemblyInstance2(GkAssemblyInstance const* instance) { return DumpAssemblyInstance(instance, 0); }
