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
#include "gkos_error.h"
#include "GkAxis2Placement.h"
#include "GkCircle.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkVertex.h"
#include "QxSpxObject.h"
#include "QxTranslatorGeneric.h"

#include <cmath>
#include <cstdio>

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
// Exchange attributes, the attribute factory and the hand-over helpers the
// neutral/kernel conversion relies on.
// ---------------------------------------------------------------------------

namespace {

void my_Write(char const* text) { gkos_WriteBuffer(text); }

void my_WriteText(QxStdString const& text)
{
    if (text.size())
        my_Write(text.c_str());
}

} // namespace

int qx_dump_print(char* buffer, unsigned long index, double value)
{
    return std::sprintf(buffer, "\t[%ld] = %16.16lf\n", static_cast<long>(index), value);
}

int qx_dump_print(char* buffer, unsigned long index, long value)
{
    return std::sprintf(buffer, "\t[%ld] = %ld\n", static_cast<long>(index), value);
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
    char line[96];
    my_Write("QxKalyxDoubleAttribute - ");
    qx_dump_print(line, 0, m_dValue);
    my_Write(line);
    my_Write("\n");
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
    char line[96];
    my_Write("QxKalyxLongsAttribute - ");
    std::sprintf(line, "size=%ld  ", static_cast<long>(m_Values.size()));
    my_Write(line);
    for (unsigned int i = 0; i < m_Values.size(); ++i) {
        qx_dump_print(line, i, m_Values[i]);
        my_Write(line);
    }
    my_Write("\n");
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
    : GkAttribute(other), m_lForm(other.m_lForm), m_Doubles(other.m_Doubles)
{
    QxFOIsOkay(m_Doubles);
}

QxKalyxIgesDoublesAttribute::~QxKalyxIgesDoublesAttribute() {}

void QxKalyxIgesDoublesAttribute::Dump() const
{
    char line[96];
    my_Write("QxKalyxIgesDoublesAttribute - ");
    std::sprintf(line, "Form=%ld\nsize=%ld  ", m_lForm, static_cast<long>(m_Doubles.size()));
    my_Write(line);
    for (unsigned int i = 0; i < m_Doubles.size(); ++i) {
        qx_dump_print(line, i, m_Doubles[i]);
        my_Write(line);
    }
    my_Write("\n");
}

GkAttribute* QxKalyxIgesDoublesAttribute::MakeCopy(GkContext const& context) const
{
    return new (context) QxKalyxIgesDoublesAttribute(*this);
}

long QxKalyxIgesDoublesAttribute::SetValue(unsigned form, QxStdVector<double> const& reals)
{
    if (form < 5000 || form > 9999)
        return my_Trace(1001, __LINE__);
    m_lForm = static_cast<long>(form);
    m_Doubles.resize(reals.size());
    long status = QxFOIsOkay(m_Doubles);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    for (unsigned int i = 0; i < reals.size(); ++i)
        m_Doubles[i] = reals[i];
    return 1000;
}

QxKalyxTransformAttribute::QxKalyxTransformAttribute(unsigned long id, GkAttributeBehaviorType behaviour)
    : GkAttribute(id, behaviour), m_dValues{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}
{
}

QxKalyxTransformAttribute::QxKalyxTransformAttribute(unsigned long id, double const rotation[3][3],
                                                     double const position[3], GkAttributeBehaviorType behaviour)
    : GkAttribute(id, behaviour)
{
    SetTransform(rotation, position);
}

QxKalyxTransformAttribute::QxKalyxTransformAttribute(QxKalyxTransformAttribute const& other) : GkAttribute(other)
{
    SetTransform(other.m_dValues);
}

QxKalyxTransformAttribute::~QxKalyxTransformAttribute() {}

void QxKalyxTransformAttribute::Dump() const
{
    char line[96];
    my_Write("QxKalyxTransformAttribute - ");
    for (unsigned long i = 0; i < 12; ++i) {
        qx_dump_print(line, i, m_dValues[i]);
        my_Write(line);
    }
    my_Write("\n");
}

GkAttribute* QxKalyxTransformAttribute::MakeCopy(GkContext const& context) const
{
    return new (context) QxKalyxTransformAttribute(*this);
}

void QxKalyxTransformAttribute::SetTransform(double const rotation[3][3], double const position[3])
{
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            m_dValues[3 * i + j] = rotation[i][j];
        m_dValues[9 + i] = position[i];
    }
}

void QxKalyxTransformAttribute::SetTransform(double const values[12])
{
    for (int i = 0; i < 12; ++i)
        m_dValues[i] = values[i];
}

void QxKalyxTransformAttribute::GetRotation(double rotation[3][3]) const
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            rotation[i][j] = m_dValues[3 * i + j];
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
    char line[96];
    my_Write("QxKalyxStringAndIntAttribute - ");
    my_WriteText(m_Text);
    std::sprintf(line, " subscript=%ld  ", m_lSubscript);
    my_Write(line);
    my_Write("\n");
}

GkAttribute* QxKalyxStringAndIntAttribute::MakeCopy(GkContext const& context) const
{
    return new (context) QxKalyxStringAndIntAttribute(*this);
}

long QxKalyxStringAndIntAttribute::SetValue(QxStdString const& text, long subscript)
{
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

QxKalyxIdAttribute::QxKalyxIdAttribute(QxKalyxIdAttribute const& other) : GkAttribute(other), m_pId(nullptr)
{
    if (other.m_pId)
        other.m_pId->MakeCopy(m_pId);
}

QxKalyxIdAttribute::~QxKalyxIdAttribute() { delete m_pId; }

void QxKalyxIdAttribute::Dump() const
{
    my_Write("QxKalyxIdAttribute - ");
    my_Write("\n");
}

GkAttribute* QxKalyxIdAttribute::MakeCopy(GkContext const& context) const
{
    return new (context) QxKalyxIdAttribute(*this);
}

void QxKalyxIdAttribute::SetId(QxAbstractIdentifier* identifier)
{
    if (identifier == m_pId)
        return;
    delete m_pId;
    m_pId = identifier;
}

long QxKalyxIdAttribute::SetAsOwner(QxKalyxIdAttribute const* other)
{
    // Without an identifier on either side there is no chain of owners to record.
    if (!m_pId || !other || !other->m_pId)
        return my_Trace(1006, __LINE__);
    long status = m_pId->SetAsOwner(other->m_pId);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

namespace {

long my_Text(GkTA<char> const& characters, QxStdString& text)
{
    if (characters.GetSize())
        text = QxStdString(characters.GetDataArray(), static_cast<std::uint32_t>(characters.GetSize()));
    long status = QxFOIsOkay(text);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

// A size the number needs: a continuing assertion when it is not met.
long my_Size(unsigned long size, unsigned long wanted, int line)
{
    if (size == wanted)
        return 1000;
    return my_Trace(qx_assert2(false, "QxKalyxGeneric", static_cast<std::uint32_t>(line), 1005), line);
}

long my_Build(GkContext const& context, unsigned long number, GkAttributeBehaviorType behaviour,
              GkTA<long> const& longs, GkTA<double> const& doubles, GkTA<char> const& characters,
              GkAttribute*& made)
{
    switch (number) {
    case 9501:
    case 9502: {
        QxStdString text;
        long status = my_Text(characters, text);
        if (status != 1000)
            return status;
        QxKalyxStringAttribute* a = new (context) QxKalyxStringAttribute(number, behaviour);
        made = a;
        if (!a)
            return my_Trace(1002, __LINE__);
        return a->SetValue(text);
    }
    case 9503: {
        QxStdVector<long> values;
        for (unsigned long i = 0; i < longs.GetSize(); ++i) {
            values.push_back(longs[i]);
            long status = QxFOIsOkay(values);
            if (status != 1000)
                return my_Trace(status, __LINE__);
        }
        QxKalyxLongsAttribute* a = new (context) QxKalyxLongsAttribute(number, behaviour);
        made = a;
        if (!a)
            return my_Trace(1002, __LINE__);
        return a->SetValue(values);
    }
    case 9504: {
        long status = my_Size(longs.GetSize(), 1, __LINE__);
        if (status != 1000)
            return status;
        QxStdVector<double> reals;
        for (unsigned long i = 0; i < doubles.GetSize(); ++i) {
            reals.push_back(doubles[i]);
            status = QxFOIsOkay(reals);
            if (status != 1000)
                return my_Trace(status, __LINE__);
        }
        QxKalyxIgesDoublesAttribute* a = new (context) QxKalyxIgesDoublesAttribute(number, behaviour);
        made = a;
        if (!a)
            return my_Trace(1002, __LINE__);
        // A negative form must not wrap round into the accepted range.
        unsigned form = longs[0] < 0 || longs[0] > 99999 ? 0u : static_cast<unsigned>(longs[0]);
        return a->SetValue(form, reals);
    }
    case 9505: {
        long status = my_Size(doubles.GetSize(), 12, __LINE__);
        if (status != 1000)
            return status;
        QxKalyxTransformAttribute* a = new (context) QxKalyxTransformAttribute(number, behaviour);
        made = a;
        if (!a)
            return my_Trace(1002, __LINE__);
        a->SetTransform(doubles.GetDataArray());
        return 1000;
    }
    case 9506: {
        long status = my_Size(longs.GetSize(), 1, __LINE__);
        if (status != 1000)
            return status;
        QxStdString text;
        status = my_Text(characters, text);
        if (status != 1000)
            return status;
        QxKalyxStringAndIntAttribute* a = new (context) QxKalyxStringAndIntAttribute(number, behaviour);
        made = a;
        if (!a)
            return my_Trace(1002, __LINE__);
        return a->SetValue(text, longs[0]);
    }
    case 9507:
    case 9512: {
        long status = my_Size(doubles.GetSize(), 1, __LINE__);
        if (status != 1000)
            return status;
        QxKalyxDoubleAttribute* a = new (context) QxKalyxDoubleAttribute(number, behaviour);
        made = a;
        if (!a)
            return my_Trace(1002, __LINE__);
        return a->SetValue(doubles[0]);
    }
    case 9509:
    case 9511:
        // Marks and identifiers have no plain form of their own.
        made = new (context) GkGenericAttribute(103, behaviour, longs, doubles, characters);
        return made ? 1000 : my_Trace(1002, __LINE__);
    case 9515:
    case 9516:
    case 9517:
        return 1000;
    default: {
        long status = my_Size(longs.GetSize(), 1, __LINE__);
        if (status != 1000)
            return status;
        made = new (context) GkLongAttribute(number, longs[0], behaviour);
        return made ? 1000 : my_Trace(1002, __LINE__);
    }
    }
}

} // namespace

long QxKalyxCreateAttributeWithStatus(GkContext const& context, unsigned long number,
                                      GkAttributeBehaviorType behaviour, GkTA<long> const& longs,
                                      GkTA<double> const& doubles, GkTA<char> const& characters,
                                      GkAttribute*& attribute)
{
    attribute = nullptr;
    if (number < 9501 || number > 9518)
        return 1000;
    GkAttribute* made = nullptr;
    long status = my_Build(context, number, behaviour, longs, doubles, characters, made);
    if (status != 1000) {
        delete made;
        return my_Trace(status, __LINE__);
    }
    attribute = made;
    return 1000;
}

GkAttribute* QxKalyxCreateAttribute(GkContext const& context, unsigned long number, GkAttributeBehaviorType behaviour,
                                    GkTA<long> const& longs, GkTA<double> const& doubles,
                                    GkTA<char> const& characters)
{
    GkAttribute* attribute = nullptr;
    if (QxKalyxCreateAttributeWithStatus(context, number, behaviour, longs, doubles, characters, attribute) != 1000)
        return nullptr;
    return attribute;
}

long PassCurve(GkContext const& context, QxKalyxReceptacleInterface& receptacle, QxAbstractMessageLogger& logger,
               double, QxAbstractIdentifier const& id, QxStdVector<GkBSplineCurve*>& curves)
{
    // A line or an arc handed over as such must be one exactly, whatever the
    // tolerance of the import: both are recognised at 1e-8.
    if (curves.size() == 1 && curves[0] && receptacle.ShouldPassExtendedCurves()) {
        GkBSplineCurve* single = curves[0];
        GkExtent1d const interval = single->GetNaturalInterval();
        GkVector3d origin, span;
        if (single->IsLine(10, 1e-8, origin, span)) {
            GkVector3d start, end;
            long status = single->EvaluatePoint(interval.GetMin(), start);
            if (status == 1000)
                status = single->EvaluatePoint(interval.GetMax(), end);
            if (status == 1000)
                status = logger.Send(QX_MESSAGE_INFO, "Curve passed as line");
            if (status != 1000)
                return my_Trace(status, __LINE__);
            curves.clear();
            status = receptacle.PassLine(id, single, start, end);
            if (status != 1000)
                return my_Trace(status, __LINE__);
            return 1000;
        }
        GkCurve* analytic = nullptr;
        if (single->CreateAnalyticCurve(context, interval, analytic) == 1000 && analytic &&
            analytic->IsKindOf(14021)) {
            GkAxis2Placement position;
            double radius = 0.0;
            long status = static_cast<GkCircle*>(analytic)->GetCanonical(position, radius);
            GkExtent1d const sweep = analytic->GetNaturalInterval();
            delete analytic;
            if (status == 1000) {
                // The receptacle's arc starts on its X axis: turn X to the start angle.
                double const a = sweep.GetMin();
                GkVector3d const x = position.GetXAxis() * std::cos(a) + position.GetYAxis() * std::sin(a);
                GkVector3d const y = position.GetYAxis() * std::cos(a) - position.GetXAxis() * std::sin(a);
                status = logger.Send(QX_MESSAGE_INFO, "Curve passed as circular arc");
                if (status != 1000)
                    return my_Trace(status, __LINE__);
                curves.clear();
                status = receptacle.PassCircle(id, single, position.GetOrigin(), x, y, radius, sweep.GetLength());
                if (status != 1000)
                    return my_Trace(status, __LINE__);
                return 1000;
            }
        } else {
            delete analytic;
        }
    }
    if (curves.size() >= 2) {
        char line[64];
        std::snprintf(line, sizeof line, "Curve passed as %d segments", static_cast<int>(curves.size()));
        long status = logger.Send(QX_MESSAGE_INFO, line);
        if (status != 1000)
            return my_Trace(status, __LINE__);
    }
    long status = receptacle.PassCurve(id, curves);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

namespace {

// The B-rep's attributes as copies for a receptacle list, or onto an object.
long my_CopyAttributes(GkBrep const* brep, QxStdVector<GkAttribute*>* list, GkAObject* object)
{
    GkTA<GkAttribute*> attributes(*brep->GetContext());
    brep->GetAttributes(attributes);
    for (unsigned long i = 0; i < attributes.GetSize(); ++i) {
        GkAttribute* copy = attributes[i]->MakeCopy(*brep->GetContext());
        if (!copy)
            return my_Trace(1002, __LINE__);
        if (object) {
            object->AddAttribute(copy);
            continue;
        }
        list->push_back(copy);
        long status = QxFOIsOkay(*list);
        if (status != 1000) {
            delete copy;
            return my_Trace(status, __LINE__);
        }
    }
    return 1000;
}

long my_Value(GkAObject const* object, unsigned long number, long& value)
{
    GkAttribute const* a = object->FindAttribute(number);
    if (!a || !a->IsKindOf(12071))
        return 1001;
    value = static_cast<GkLongAttribute const*>(a)->GetValue();
    return 1000;
}

void my_DeleteCurves(QxStdVector<GkBSplineCurve*>& curves)
{
    for (unsigned int i = 0; i < curves.size(); ++i)
        delete curves[i];
    curves.clear();
}

long my_PassTopologyBrep(QxKalyxReceptacleInterface& receptacle, QxAbstractIdentifier const& id, GkBrep* brep)
{
    long type = 0;
    if (my_Value(brep, 9515, type) != 1000)
        type = 0;
    GkContext const& context = *brep->GetContext();
    switch (type) {
    case 1:
    case 2: {
        GkTA<GkVertex*> vertices(context);
        long status = brep->GetVertices(vertices);
        if (status != 1000)
            return my_Trace(status, __LINE__);
        QxStdVector<GkAttribute*> attributes;
        status = my_CopyAttributes(brep, &attributes, nullptr);
        if (status == 1000 && type == 1) {
            if (vertices.GetSize() < 1)
                status = my_Trace(1001, __LINE__);
            else
                status = receptacle.PassPoint(id, vertices[0]->GetPoint(), attributes);
        } else if (status == 1000) {
            GkVector3d o, x, y, z;
            status = ConvertVerticesToSystem(vertices, o, x, y, z);
            if (status == 1000)
                status = receptacle.PassCoordinateSystem(id, o, x, y, z, attributes);
            else
                my_DeleteAttributes(attributes);
        } else {
            my_DeleteAttributes(attributes);
        }
        delete brep;
        if (status != 1000)
            return my_Trace(status, __LINE__);
        return 1000;
    }
    case 4: {
        GkTA<GkEdge*> edges(context);
        long status = brep->GetWireEdges(edges);
        QxStdVector<GkBSplineCurve*> curves;
        for (unsigned long i = 0; status == 1000 && i < edges.GetSize(); ++i) {
            GkCurve* curve = edges[i]->GetCurve();
            // Wire edges of a curve carrier hold B-spline curves; anything else is not ours to pass.
            if (!curve || !curve->IsKindOf(14033))
                continue;
            GkCurve* copy = nullptr;
            status = curve->Copy(context, copy);
            if (status != 1000)
                break;
            status = my_CopyAttributes(brep, nullptr, copy);
            curves.push_back(static_cast<GkBSplineCurve*>(copy));
            if (status == 1000)
                status = QxFOIsOkay(curves);
        }
        delete brep;
        if (status != 1000) {
            my_DeleteCurves(curves);
            return my_Trace(status, __LINE__);
        }
        QxNullLogger quiet;
        status = PassCurve(context, receptacle, quiet, 1e-6, id, curves);
        if (status != 1000)
            return my_Trace(status, __LINE__);
        return 1000;
    }
    case 5: {
        GkTA<GkFace*> faces(context);
        long status = brep->GetFaces(faces);
        if (status != 1000)
            return my_Trace(status, __LINE__);
        if (receptacle.ShouldAllSurfacesBeBreps() || faces.GetSize() != 1 || !faces[0]->GetSurface())
            break;
        GkSurface* copy = nullptr;
        status = faces[0]->GetSurface()->Copy(context, copy);
        if (status == 1000)
            status = my_CopyAttributes(brep, nullptr, copy);
        delete brep;
        if (status != 1000) {
            delete copy;
            return my_Trace(status, __LINE__);
        }
        status = receptacle.PassSurface(id, copy);
        if (status != 1000)
            return my_Trace(status, __LINE__);
        return 1000;
    }
    case 7: {
        long status = receptacle.PassTrimmedSurface(id, brep);
        if (status != 1000)
            return my_Trace(status, __LINE__);
        return 1000;
    }
    default:
        // The kernel has no polygonal B-rep kind of its own: a mesh carrier (15)
        // is a B-rep like any other here.
        break;
    }
    long status = receptacle.PassBrep(id, brep);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

} // namespace

long PassTopologyObject(QxKalyxReceptacleInterface& receptacle, GkTopology* object)
{
    if (!object)
        return my_Trace(1006, __LINE__);
    QxNoIdentifier none;
    QxAbstractIdentifier const* id = &none;
    GkAttribute const* carried = object->FindAttribute(9511);
    if (carried && carried->IsKindOf(12957) && static_cast<QxKalyxIdAttribute const*>(carried)->GetId())
        id = static_cast<QxKalyxIdAttribute const*>(carried)->GetId();
    // The identifier lives in an attribute of the object, which the receptacle
    // may delete: it is passed as a copy.
    QxAbstractIdentifier* copy = nullptr;
    if (id != &none) {
        long status = id->MakeCopy(copy);
        if (status != 1000)
            return my_Trace(status, __LINE__);
        id = copy;
    }
    long status = 1000;
    if (object->IsKindOf(16011)) {
        status = my_PassTopologyBrep(receptacle, *id, static_cast<GkBrep*>(object));
    } else {
        // Only B-reps carry converted objects; anything else is released.
        delete object;
    }
    delete copy;
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

long PassTopologyObjects(QxKalyxReceptacleInterface& receptacle, GkTA<GkTopology*> const& objects)
{
    for (unsigned long i = 0; i < objects.GetSize(); ++i) {
        long status = PassTopologyObject(receptacle, objects[i]);
        if (status != 1000)
            return my_Trace(status, __LINE__);
    }
    return 1000;
}

long MoveBrepAttributesToFaces(GkBrep* brep)
{
    if (!brep)
        return my_Trace(1006, __LINE__);
    GkContext const& context = *brep->GetContext();
    GkTA<GkAttribute*> attributes(context);
    brep->GetAttributes(attributes);
    GkTA<GkFace*> faces(context);
    long status = brep->GetFaces(faces);
    if (status != 1000)
        return my_Trace(status, __LINE__);
    for (unsigned long i = 0; i < attributes.GetSize(); ++i) {
        GkAttribute* attribute = attributes[i];
        for (unsigned long f = 0; f < faces.GetSize(); ++f) {
            if (faces[f]->FindAttribute(attribute->GetAttributeID()))
                continue;
            GkAttribute* copy = attribute->MakeCopy(context);
            if (!copy)
                return my_Trace(1002, __LINE__);
            faces[f]->AddAttribute(copy);
        }
        brep->RemoveAttribute(attribute, 0);
    }
    return 1000;
}

long QxConvertSystem(GkAxis2Placement const& placement, QxCoordinateSystem& system)
{
    long status = system.SetSystem(QxConvertPoint(placement.GetOrigin()), QxConvertVector(placement.GetXAxis()),
                                   QxConvertVector(placement.GetYAxis()), QxConvertVector(placement.GetZAxis()));
    if (status != 1000)
        return my_Trace(status, __LINE__);
    return 1000;
}

long ConvertVerticesToSystem(GkTA<GkVertex*> const& vertices, GkVector3d& origin, GkVector3d& xAxis,
                             GkVector3d& yAxis, GkVector3d& zAxis)
{
    if (vertices.GetSize() != 4)
        return my_Trace(1001, __LINE__);
    GkVector3d const o = vertices[0]->GetPoint();
    GkVector3d ends[3];
    double lengths[3];
    double shortest = 0.0;
    for (int i = 0; i < 3; ++i) {
        ends[i] = vertices[i + 1]->GetPoint() - o;
        lengths[i] = ends[i].Length();
        if (i == 0 || lengths[i] < shortest)
            shortest = lengths[i];
    }
    // The X end lies at twice the axis length, which tells it from Y and Z.
    int x = -1;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(lengths[i] - 2.0 * shortest) <= 1e-6 * (1.0 + shortest))
            x = i;
    if (x < 0 || !(shortest > 0.0))
        return my_Trace(1001, __LINE__);
    int const a = x == 0 ? 1 : 0;
    int const b = x == 2 ? 1 : 2;
    GkVector3d const X = ends[x] / lengths[x];
    GkVector3d Y = ends[a] / lengths[a];
    GkVector3d Z = ends[b] / lengths[b];
    GkVector3d const c = X * Y;
    if ((c - Z).Length() > (c + Z).Length()) {
        GkVector3d const t = Y;
        Y = Z;
        Z = t;
    }
    origin = o;
    xAxis = X;
    yAxis = Y;
    zAxis = Z;
    return 1000;
}
