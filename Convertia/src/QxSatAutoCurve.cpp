// The SAT curve definitions and curve records.

namespace {
char const* const kSource = "Convertia/src/QxSatAuto";
} // namespace

#include "QxSatInternal.h"

// The members every curve definition has in the same form.
#define QX_SAT_DEFINE_CURVE(Class, tag, name)                                                      \
    Class::~Class() {}                                                                             \
    QxSatTypeTag Class::GetType() const { return tag; }                                            \
    char const* Class::GetTypeName() const { return name; }                                        \
    long Class::Create(QxSatCurveBase*& out) const { return QxSatCreateOf<Class>(out); }           \
    long Class::MakeCopy(QxSatCurveBase*& out) const { return QxSatCopyOf(*this, out); }           \
    bool Class::CanSafelyCastToType(QxSatTypeTag t) const                                          \
    {                                                                                              \
        return t == tag || QxSatCurveBase::CanSafelyCastToType(t);                                 \
    }                                                                                              \
    Class* Class::Get(QxSatFile const&, int) { return nullptr; }

// ===========================================================================
// QxSatCurveBase
// ===========================================================================

QxSatCurveBase::QxSatCurveBase() {}

QxSatCurveBase::~QxSatCurveBase() {}

QxSatTypeTag QxSatCurveBase::GetType() const { return QX_SAT_CURVE_BASE; }

char const* QxSatCurveBase::GetTypeName() const { return "lower-curve-base"; }

long QxSatCurveBase::Create(QxSatCurveBase*& out) const { return QxSatCreateOf<QxSatCurveBase>(out); }

long QxSatCurveBase::MakeCopy(QxSatCurveBase*& out) const { return QxSatCopyOf(*this, out); }

bool QxSatCurveBase::CanSafelyCastToType(QxSatTypeTag tag) const { return tag == QX_SAT_CURVE_BASE; }

long QxSatCurveBase::Read(QxSatAbstractInput& input)
{
    if (input.GetVersion() > 105)
        SAT_CHECK(input.ReadInterval(m_range));
    return 1000;
}

long QxSatCurveBase::Write(QxSatAbstractOutput& output) const
{
    if (output.GetVersion() > 105)
        SAT_CHECK(output.WriteInterval(m_range));
    return 1000;
}

long QxSatCurveBase::CopyTo(QxSatCurveBase* target) const
{
    target->m_range = m_range;
    return 1000;
}

QxSatCurveBase* QxSatCurveBase::Get(QxSatFile const&, int) { return nullptr; }

long QxSatCurveBase::BuildObjectFactory(QxFactory<QxStdString, QxSatCurveBase>& factory)
{
    static QxSatRegistration<QxSatCurveBase> const registrations[] = {
        {"straight", &QxSatCreateOf<QxSatCurveStraight, QxSatCurveBase>},
        {"ellipse", &QxSatCreateOf<QxSatCurveEllipse, QxSatCurveBase>},
        {"intcurve", &QxSatCreateOf<QxSatCurveIntcurve, QxSatCurveBase>},
        {"degenerate_curve", &QxSatCreateOf<QxSatCurveDegenerate, QxSatCurveBase>},
    };
    SAT_CHECK(QxSatRegister(factory, registrations, sizeof registrations / sizeof registrations[0]));
    return 1000;
}

// ===========================================================================
// Definitions
// ===========================================================================

QX_SAT_DEFINE_CURVE(QxSatCurveStraight, QX_SAT_CURVE_STRAIGHT, "straight")

QxSatCurveStraight::QxSatCurveStraight() {}

long QxSatCurveStraight::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(input.ReadPosition(m_rootPoint));
    SAT_CHECK(input.ReadVector(m_direction));
    SAT_CHECK(QxSatCurveBase::Read(input));
    return 1000;
}

long QxSatCurveStraight::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(output.WritePosition(m_rootPoint));
    SAT_CHECK(output.WriteVector(m_direction));
    SAT_CHECK(QxSatCurveBase::Write(output));
    return 1000;
}

long QxSatCurveStraight::CopyTo(QxSatCurveStraight* target) const
{
    SAT_CHECK(QxSatCurveBase::CopyTo(target));
    target->m_rootPoint = m_rootPoint;
    target->m_direction = m_direction;
    return 1000;
}

QX_SAT_DEFINE_CURVE(QxSatCurveEllipse, QX_SAT_CURVE_ELLIPSE, "ellipse")

QxSatCurveEllipse::QxSatCurveEllipse() : m_radiusRatio(0.0) {}

long QxSatCurveEllipse::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(input.ReadPosition(m_centre));
    SAT_CHECK(input.ReadUnitVector(m_normal));
    SAT_CHECK(input.ReadVector(m_majorAxis));
    SAT_CHECK(input.ReadReal(m_radiusRatio));
    SAT_CHECK(QxSatCurveBase::Read(input));
    return 1000;
}

long QxSatCurveEllipse::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(output.WritePosition(m_centre));
    SAT_CHECK(output.WriteUnitVector(m_normal));
    SAT_CHECK(output.WriteVector(m_majorAxis));
    SAT_CHECK(output.WriteReal(m_radiusRatio));
    SAT_CHECK(QxSatCurveBase::Write(output));
    return 1000;
}

long QxSatCurveEllipse::CopyTo(QxSatCurveEllipse* target) const
{
    SAT_CHECK(QxSatCurveBase::CopyTo(target));
    target->m_centre = m_centre;
    target->m_normal = m_normal;
    target->m_majorAxis = m_majorAxis;
    target->m_radiusRatio = m_radiusRatio;
    return 1000;
}

QX_SAT_DEFINE_CURVE(QxSatCurveIntcurve, QX_SAT_CURVE_INTCURVE, "intcurve")

QxSatCurveIntcurve::QxSatCurveIntcurve() : m_reversed(false), m_subtype(nullptr) {}

long QxSatCurveIntcurve::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(input.ReadLogical(m_reversed, "forward", "reversed"));
    SAT_CHECK(input.ReadSubtype(m_subtype));
    SAT_CHECK(QxSatCurveBase::Read(input));
    return 1000;
}

long QxSatCurveIntcurve::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(output.WriteLogical(m_reversed, "forward", "reversed"));
    SAT_CHECK(output.WriteSubtype(m_subtype));
    SAT_CHECK(QxSatCurveBase::Write(output));
    return 1000;
}

long QxSatCurveIntcurve::CopyTo(QxSatCurveIntcurve* target) const
{
    SAT_CHECK(QxSatCurveBase::CopyTo(target));
    target->m_reversed = m_reversed;
    target->m_subtype = m_subtype;
    return 1000;
}

QX_SAT_DEFINE_CURVE(QxSatCurveDegenerate, QX_SAT_CURVE_DEGENERATE, "degenerate_curve")

QxSatCurveDegenerate::QxSatCurveDegenerate() {}

long QxSatCurveDegenerate::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(input.ReadPosition(m_point));
    SAT_CHECK(QxSatCurveBase::Read(input));
    return 1000;
}

long QxSatCurveDegenerate::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(output.WritePosition(m_point));
    SAT_CHECK(QxSatCurveBase::Write(output));
    return 1000;
}

long QxSatCurveDegenerate::CopyTo(QxSatCurveDegenerate* target) const
{
    SAT_CHECK(QxSatCurveBase::CopyTo(target));
    target->m_point = m_point;
    return 1000;
}

// ===========================================================================
// Records
// ===========================================================================

QX_SAT_DEFINE_ENTITY(QxSatEntityCurve, QxSatGeomEntityBase, QX_SAT_ENTITY_CURVE, "curve")

QxSatEntityCurve::QxSatEntityCurve() {}

long QxSatEntityCurve::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatGeomEntityBase::Read(input));
    return 1000;
}

long QxSatEntityCurve::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatGeomEntityBase::Write(output));
    return 1000;
}

long QxSatEntityCurve::CopyTo(QxSatEntityCurve* target) const
{
    SAT_CHECK(QxSatGeomEntityBase::CopyTo(target));
    return 1000;
}

// A curve record: the record's fields, then its definition without a type word.
#define QX_SAT_DEFINE_CURVE_RECORD(Class, tag, name)                                               \
    QX_SAT_DEFINE_ENTITY(Class, QxSatEntityCurve, tag, name)                                       \
    Class::Class() {}                                                                              \
    long Class::Read(QxSatAbstractInput& input)                                                    \
    {                                                                                              \
        SAT_CHECK(QxSatEntityCurve::Read(input));                                                  \
        SAT_CHECK(m_curve.Read(input));                                                            \
        return 1000;                                                                               \
    }                                                                                              \
    long Class::Write(QxSatAbstractOutput& output) const                                           \
    {                                                                                              \
        SAT_CHECK(QxSatEntityCurve::Write(output));                                                \
        SAT_CHECK(m_curve.Write(output));                                                          \
        return 1000;                                                                               \
    }                                                                                              \
    long Class::CopyTo(Class* target) const                                                        \
    {                                                                                              \
        SAT_CHECK(QxSatEntityCurve::CopyTo(target));                                               \
        SAT_CHECK(m_curve.CopyTo(&target->m_curve));                                               \
        return 1000;                                                                               \
    }

QX_SAT_DEFINE_CURVE_RECORD(QxSatEntityStraight, QX_SAT_ENTITY_STRAIGHT, "straight-curve")
QX_SAT_DEFINE_CURVE_RECORD(QxSatEntityEllipse, QX_SAT_ENTITY_ELLIPSE, "ellipse-curve")
QX_SAT_DEFINE_CURVE_RECORD(QxSatEntityIntcurve, QX_SAT_ENTITY_INTCURVE, "intcurve-curve")
