// The SAT curve definitions and curve records.

namespace {
char const* const kSource = "Convertia/src/QxSatAuto";
} // namespace

#include "QxSatInternal.h"

// ===========================================================================
// QxSatCurveBase
// ===========================================================================

QxSatCurveBase::QxSatCurveBase() {}

QxSatCurveBase::~QxSatCurveBase() {}

// The base reports its own tag here, while each derived curve gets its tag and stream name from
// its QX_SAT_DEFINE_LOWER line.
QxSatTypeTag QxSatCurveBase::GetType() const { return QX_SAT_CURVE_BASE; }

char const* QxSatCurveBase::GetTypeName() const { return "lower-curve-base"; }

long QxSatCurveBase::Create(QxSatCurveBase*& out) const { return QxSatCreateOf<QxSatCurveBase>(out); }

long QxSatCurveBase::MakeCopy(QxSatCurveBase*& out) const { return QxSatCopyOf(*this, out); }

// Accepts the base tag alone. A derived tag such as QX_SAT_CURVE_ELLIPSE gives false here.
bool QxSatCurveBase::CanSafelyCastToType(QxSatTypeTag tag) const { return tag == QX_SAT_CURVE_BASE; }

// Handles the interval shared by the curve kinds. The derived Read methods call it last, after
// their own fields, because the interval stands at the end of each definition in the stream.
long QxSatCurveBase::Read(QxSatAbstractInput& input)
{
    // The test is strict: version 105 has no interval and 106 is the first that does. For 105
    // nothing is consumed and m_range keeps the value it had. Write must use the same limit, or
    // the fields that follow would be read out of step.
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

// Overwrites the target's interval and allocates nothing. The target must be a live object, since
// it is dereferenced without a null test.
long QxSatCurveBase::CopyTo(QxSatCurveBase* target) const
{
    target->m_range = m_range;
    return 1000;
}

// Ignores both arguments and gives null for any file and index, so a caller must be ready for no
// result.
QxSatCurveBase* QxSatCurveBase::Get(QxSatFile const&, int) { return nullptr; }

// Ties each stream name to a function that creates the matching class as a QxSatCurveBase. A new
// curve kind needs a row here as well as its definition below, and the two name strings must
// agree. The base's own name, "lower-curve-base", has no row.
long QxSatCurveBase::BuildObjectFactory(QxFactory<QxStdString, QxSatCurveBase>& factory)
{
    static QxSatRegistration<QxSatCurveBase> const registrations[] = {
        {"straight", &QxSatCreateOf<QxSatCurveStraight, QxSatCurveBase>},
        {"ellipse", &QxSatCreateOf<QxSatCurveEllipse, QxSatCurveBase>},
        {"intcurve", &QxSatCreateOf<QxSatCurveIntcurve, QxSatCurveBase>},
        {"degenerate_curve", &QxSatCreateOf<QxSatCurveDegenerate, QxSatCurveBase>},
    };
    // The row count comes from the array size, four at present, so adding a row needs no other
    // change.
    SAT_CHECK(QxSatRegister(factory, registrations, sizeof registrations / sizeof registrations[0]));
    return 1000;
}

// ===========================================================================
// Definitions
// ===========================================================================

QX_SAT_DEFINE_LOWER(QxSatCurveStraight, QxSatCurveBase, QX_SAT_CURVE_STRAIGHT, "straight")

QxSatCurveStraight::QxSatCurveStraight() {}

// The stream is positional: root point, direction, then the base interval. Write repeats this
// order exactly, and a change to one needs the same change in the other.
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

QX_SAT_DEFINE_LOWER(QxSatCurveEllipse, QxSatCurveBase, QX_SAT_CURVE_ELLIPSE, "ellipse")

QxSatCurveEllipse::QxSatCurveEllipse() : m_radiusRatio(0.0) {}

// The normal goes through the unit vector call, but the major axis is a plain vector because its
// length matters. In SAT that length is the major radius and the ratio scales it to the minor one:
// length 4 with ratio 0.5 gives 2.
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

QX_SAT_DEFINE_LOWER(QxSatCurveIntcurve, QxSatCurveBase, QX_SAT_CURVE_INTCURVE, "intcurve")

QxSatCurveIntcurve::QxSatCurveIntcurve() : m_reversed(false), m_subtype(nullptr) {}

// The word "forward" stands for false and "reversed" for true. The subtype, which holds the actual
// shape data, follows the word and comes before the base interval.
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
    // The subtype is passed on by plain assignment. No copy helper is called, unlike the owned
    // members of the intersection-curve subtypes, so this method does not itself make a second
    // subtype.
    target->m_subtype = m_subtype;
    return 1000;
}

QX_SAT_DEFINE_LOWER(QxSatCurveDegenerate, QxSatCurveBase, QX_SAT_CURVE_DEGENERATE, "degenerate_curve")

QxSatCurveDegenerate::QxSatCurveDegenerate() {}

// A degenerate curve is a single point, so there is no direction or shape to read, yet the base
// interval still follows it.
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

QX_SAT_DEFINE_FAMILY_BASE(QxSatEntityCurve, QxSatGeomEntityBase, QX_SAT_ENTITY_CURVE, "curve")

QX_SAT_DEFINE_HOLDER_RECORD(QxSatEntityStraight, QxSatEntityCurve, m_curve, QX_SAT_ENTITY_STRAIGHT, "straight-curve")
QX_SAT_DEFINE_HOLDER_RECORD(QxSatEntityEllipse, QxSatEntityCurve, m_curve, QX_SAT_ENTITY_ELLIPSE, "ellipse-curve")
QX_SAT_DEFINE_HOLDER_RECORD(QxSatEntityIntcurve, QxSatEntityCurve, m_curve, QX_SAT_ENTITY_INTCURVE, "intcurve-curve")
