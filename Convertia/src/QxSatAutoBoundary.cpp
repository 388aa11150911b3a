// The SAT boundary geometry records of vertex blends and their owner.

namespace {
char const* const kSource = "Convertia/src/QxSatAuto";
} // namespace

#include "QxSatInternal.h"

// ===========================================================================
// Base part
// ===========================================================================

QxSatBoundaryGeomBase::QxSatBoundaryGeomBase()
    : m_legacyValue(0.0), m_cross(false), m_smooth1(false), m_smooth2(false), m_value(0.0)
{
}

QxSatBoundaryGeomBase::~QxSatBoundaryGeomBase() {}

QxSatTypeTag QxSatBoundaryGeomBase::GetType() const { return QX_SAT_BOUNDARY_GEOM_BASE; }

// No factory entry has this name: the kinds are registered under their own words, and the base
// serves as the shared first part.
char const* QxSatBoundaryGeomBase::GetTypeName() const { return "boundary_geom"; }

long QxSatBoundaryGeomBase::Create(QxSatBoundaryGeomBase*& out) const
{
    return QxSatCreateOf<QxSatBoundaryGeomBase>(out);
}

long QxSatBoundaryGeomBase::MakeCopy(QxSatBoundaryGeomBase*& out) const { return QxSatCopyOf(*this, out); }

// True for the base's tag only; a plain base object must not pass for a circle or a plane.
bool QxSatBoundaryGeomBase::CanSafelyCastToType(QxSatTypeTag tag) const { return tag == QX_SAT_BOUNDARY_GEOM_BASE; }

namespace {

// The version-105 form ends the base part after a leading value that is not 0.
bool LegacyOnly(unsigned int version, double legacy) { return version == 105 && !(legacy == 0.0); }

} // namespace

// Reads the part that stands before the fields of each kind. In version 105 it may end after one
// number and still return 1000, so a kind's Read goes on without knowing which form it was; the
// fields passed over keep their values.
long QxSatBoundaryGeomBase::Read(QxSatAbstractInput& input)
{
    if (input.GetVersion() == 105) {
        SAT_CHECK(input.ReadReal(m_legacyValue));
        // With 105 and a leading 2.5 the part ends here; with 0 the flags, vector and value follow
        // as in other versions. The test is written as not equal to 0, so a NaN also ends the
        // part.
        if (LegacyOnly(105, m_legacyValue))
            return 1000;
    }
    SAT_CHECK(input.ReadLogical(m_cross, "non_cross", "cross"));
    SAT_CHECK(input.ReadVector(m_vector));
    SAT_CHECK(input.ReadLogical(m_smooth1, "non_smooth", "smooth"));
    SAT_CHECK(input.ReadLogical(m_smooth2, "non_smooth", "smooth"));
    SAT_CHECK(input.ReadReal(m_value));
    return 1000;
}

// Takes the short form under the same test as Read, so a record written at 105 reads back the same
// way. With m_legacyValue 0, as the constructor sets it, the full form is written.
long QxSatBoundaryGeomBase::Write(QxSatAbstractOutput& output) const
{
    bool full = true;
    if (output.GetVersion() == 105) {
        SAT_CHECK(output.WriteReal(m_legacyValue));
        full = !LegacyOnly(105, m_legacyValue);
    }
    if (full) {
        SAT_CHECK(output.WriteLogical(m_cross, "non_cross", "cross"));
        SAT_CHECK(output.WriteVector(m_vector));
        SAT_CHECK(output.WriteLogical(m_smooth1, "non_smooth", "smooth"));
        SAT_CHECK(output.WriteLogical(m_smooth2, "non_smooth", "smooth"));
        SAT_CHECK(output.WriteReal(m_value));
    }
    // Ends the base part's line in both forms. The choice is kept in a flag for that reason:
    // returning early, as Read does, would leave the line open.
    SAT_CHECK(output.WriteNewLine());
    return 1000;
}

long QxSatBoundaryGeomBase::CopyTo(QxSatBoundaryGeomBase* target) const
{
    target->m_legacyValue = m_legacyValue;
    target->m_cross = m_cross;
    target->m_vector = m_vector;
    target->m_smooth1 = m_smooth1;
    target->m_smooth2 = m_smooth2;
    target->m_value = m_value;
    return 1000;
}

// Ignores both arguments; the result is null for any index, and callers have to allow for it.
QxSatBoundaryGeomBase* QxSatBoundaryGeomBase::Get(QxSatFile const&, int) { return nullptr; }

long QxSatBoundaryGeomBase::BuildObjectFactory(QxFactory<QxStdString, QxSatBoundaryGeomBase>& factory)
{
    // The keys are the words a file uses for the kinds and must equal the names given in the
    // definitions below, deg for the degenerate one included. The static table outlives the call.
    static QxSatRegistration<QxSatBoundaryGeomBase> const registrations[] = {
        {"circle", &QxSatCreateOf<QxSatBoundaryGeomCircle, QxSatBoundaryGeomBase>},
        {"pcurve", &QxSatCreateOf<QxSatBoundaryGeomPcurve, QxSatBoundaryGeomBase>},
        {"plane", &QxSatCreateOf<QxSatBoundaryGeomPlane, QxSatBoundaryGeomBase>},
        {"deg", &QxSatCreateOf<QxSatBoundaryGeomDegenerate, QxSatBoundaryGeomBase>},
    };
    SAT_CHECK(QxSatRegister(factory, registrations, sizeof registrations / sizeof registrations[0]));
    return 1000;
}

// ===========================================================================
// Kinds
// ===========================================================================

QX_SAT_DEFINE_LOWER(QxSatBoundaryGeomCircle, QxSatBoundaryGeomBase, QX_SAT_BOUNDARY_GEOM_CIRCLE, "circle")

QxSatBoundaryGeomCircle::QxSatBoundaryGeomCircle()
    : m_pipeForward(false), m_pipeValue(0.0), m_startParam(0.0), m_endParam(0.0), m_forward(false)
{
}

// The version cuts the record short in two ways: 105 ends it after the base part with success,
// while another version below 200, such as 150, reads the curve and then stops with 1001. From 200
// on the kind word and its fields follow.
long QxSatBoundaryGeomCircle::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatBoundaryGeomBase::Read(input));
    unsigned int version = input.GetVersion();
    if (version == 105)
        return 1000;
    SAT_CHECK(QxSatReadOwnedCurve(input, m_curve));
    if (version < 200)
        return SAT_FAIL(1001);
    SAT_CHECK(input.ReadWord(m_circleKind));
    // The word picks the fields: torus a position, pipe a curve, a direction and a real,
    // given_twist two vectors. Any other word has none, and reading goes on with the start
    // parameter.
    if (m_circleKind == "torus") {
        SAT_CHECK(input.ReadPosition(m_torusPoint));
    } else if (m_circleKind == "pipe") {
        SAT_CHECK(QxSatReadOwnedBSpline(input, 2, m_pipeCurve));
        SAT_CHECK(input.ReadLogical(m_pipeForward, "reversed", "forward"));
        SAT_CHECK(input.ReadReal(m_pipeValue));
    } else if (m_circleKind == "given_twist") {
        SAT_CHECK(input.ReadVector(m_twistVector1));
        SAT_CHECK(input.ReadVector(m_twistVector2));
    }
    SAT_CHECK(input.ReadReal(m_startParam));
    SAT_CHECK(input.ReadReal(m_endParam));
    SAT_CHECK(input.ReadLogical(m_forward, "reversed", "forward"));
    return 1000;
}

long QxSatBoundaryGeomCircle::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatBoundaryGeomBase::Write(output));
    unsigned int version = output.GetVersion();
    if (version == 105) {
        // The base has already ended its line, so at 105 a circle is followed by an empty one.
        SAT_CHECK(output.WriteNewLine());
        return 1000;
    }
    SAT_CHECK(output.WriteCurve(m_curve.get()));
    if (version < 200)
        return SAT_FAIL(1001);
    SAT_CHECK(output.WriteNewLine());
    SAT_CHECK(QxFOIsOkay(m_circleKind));
    SAT_CHECK(output.WriteWord(m_circleKind));
    if (m_circleKind == "torus") {
        SAT_CHECK(output.WritePosition(m_torusPoint));
    } else if (m_circleKind == "pipe") {
        SAT_CHECK(output.WriteBSplineCurve(2, m_pipeCurve.get()));
        SAT_CHECK(output.WriteLogical(m_pipeForward, "reversed", "forward"));
        SAT_CHECK(output.WriteReal(m_pipeValue));
    } else if (m_circleKind == "given_twist") {
        SAT_CHECK(output.WriteVector(m_twistVector1));
        SAT_CHECK(output.WriteVector(m_twistVector2));
    }
    SAT_CHECK(output.WriteReal(m_startParam));
    SAT_CHECK(output.WriteReal(m_endParam));
    SAT_CHECK(output.WriteLogical(m_forward, "reversed", "forward"));
    SAT_CHECK(output.WriteNewLine());
    return 1000;
}

// Copies the fields of all circle kinds, not just those m_circleKind selects. The two curves are
// owned and get copied as objects; the rest are values or text.
long QxSatBoundaryGeomCircle::CopyTo(QxSatBoundaryGeomCircle* target) const
{
    SAT_CHECK(QxSatBoundaryGeomBase::CopyTo(target));
    SAT_CHECK(QxSatCopyOwned(m_curve, target->m_curve));
    SAT_CHECK(QxSatCopyText(kSource, m_circleKind, target->m_circleKind));
    target->m_torusPoint = m_torusPoint;
    SAT_CHECK(QxSatCopyOwned(m_pipeCurve, target->m_pipeCurve));
    target->m_pipeForward = m_pipeForward;
    target->m_pipeValue = m_pipeValue;
    target->m_twistVector1 = m_twistVector1;
    target->m_twistVector2 = m_twistVector2;
    target->m_startParam = m_startParam;
    target->m_endParam = m_endParam;
    target->m_forward = m_forward;
    return 1000;
}

QX_SAT_DEFINE_LOWER(QxSatBoundaryGeomPcurve, QxSatBoundaryGeomBase, QX_SAT_BOUNDARY_GEOM_PCURVE, "pcurve")

QxSatBoundaryGeomPcurve::QxSatBoundaryGeomPcurve() : m_legacyInt(0), m_forward(false), m_pcurveValue(0.0) {}

// Unlike the circle, this kind has its own fields in version 105 too, with an extra int in front
// of the surface. That holds even where the base part took its short form.
long QxSatBoundaryGeomPcurve::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatBoundaryGeomBase::Read(input));
    if (input.GetVersion() == 105)
        SAT_CHECK(input.ReadInt(m_legacyInt));
    SAT_CHECK(QxSatReadOwnedSurface(input, m_surface));
    SAT_CHECK(QxSatReadOwnedBSpline(input, 2, m_paramCurve));
    SAT_CHECK(input.ReadLogical(m_forward, "reversed", "forward"));
    SAT_CHECK(input.ReadReal(m_pcurveValue));
    return 1000;
}

long QxSatBoundaryGeomPcurve::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatBoundaryGeomBase::Write(output));
    if (output.GetVersion() == 105)
        SAT_CHECK(output.WriteInt(m_legacyInt));
    SAT_CHECK(output.WriteSurface(m_surface.get()));
    SAT_CHECK(output.WriteBSplineCurve(2, m_paramCurve.get()));
    SAT_CHECK(output.WriteLogical(m_forward, "reversed", "forward"));
    SAT_CHECK(output.WriteReal(m_pcurveValue));
    return 1000;
}

long QxSatBoundaryGeomPcurve::CopyTo(QxSatBoundaryGeomPcurve* target) const
{
    SAT_CHECK(QxSatBoundaryGeomBase::CopyTo(target));
    target->m_legacyInt = m_legacyInt;
    SAT_CHECK(QxSatCopyOwned(m_surface, target->m_surface));
    SAT_CHECK(QxSatCopyOwned(m_paramCurve, target->m_paramCurve));
    target->m_forward = m_forward;
    target->m_pcurveValue = m_pcurveValue;
    return 1000;
}

QX_SAT_DEFINE_LOWER(QxSatBoundaryGeomPlane, QxSatBoundaryGeomBase, QX_SAT_BOUNDARY_GEOM_PLANE, "plane")

QxSatBoundaryGeomPlane::QxSatBoundaryGeomPlane() : m_planeValue1(0.0), m_planeValue2(0.0) {}

long QxSatBoundaryGeomPlane::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatBoundaryGeomBase::Read(input));
    SAT_CHECK(input.ReadVector(m_planeVector));
    SAT_CHECK(input.ReadReal(m_planeValue1));
    SAT_CHECK(input.ReadReal(m_planeValue2));
    SAT_CHECK(QxSatReadOwnedCurve(input, m_curve));
    return 1000;
}

long QxSatBoundaryGeomPlane::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatBoundaryGeomBase::Write(output));
    SAT_CHECK(output.WriteVector(m_planeVector));
    SAT_CHECK(output.WriteReal(m_planeValue1));
    SAT_CHECK(output.WriteReal(m_planeValue2));
    // The curve gets a line of its own; the reader takes the values by order, and Read has no
    // matching step for the line breaks.
    SAT_CHECK(output.WriteNewLine());
    SAT_CHECK(output.WriteCurve(m_curve.get()));
    SAT_CHECK(output.WriteNewLine());
    return 1000;
}

long QxSatBoundaryGeomPlane::CopyTo(QxSatBoundaryGeomPlane* target) const
{
    SAT_CHECK(QxSatBoundaryGeomBase::CopyTo(target));
    target->m_planeVector = m_planeVector;
    target->m_planeValue1 = m_planeValue1;
    target->m_planeValue2 = m_planeValue2;
    SAT_CHECK(QxSatCopyOwned(m_curve, target->m_curve));
    return 1000;
}

QX_SAT_DEFINE_LOWER(QxSatBoundaryGeomDegenerate, QxSatBoundaryGeomBase, QX_SAT_BOUNDARY_GEOM_DEGENERATE, "deg")

QxSatBoundaryGeomDegenerate::QxSatBoundaryGeomDegenerate() {}

// No curve or surface here: a position and two vectors are all that follows the base part, in each
// version.
long QxSatBoundaryGeomDegenerate::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatBoundaryGeomBase::Read(input));
    SAT_CHECK(input.ReadPosition(m_point));
    SAT_CHECK(input.ReadVector(m_vector1));
    SAT_CHECK(input.ReadVector(m_vector2));
    return 1000;
}

long QxSatBoundaryGeomDegenerate::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatBoundaryGeomBase::Write(output));
    SAT_CHECK(output.WritePosition(m_point));
    SAT_CHECK(output.WriteVector(m_vector1));
    SAT_CHECK(output.WriteVector(m_vector2));
    return 1000;
}

long QxSatBoundaryGeomDegenerate::CopyTo(QxSatBoundaryGeomDegenerate* target) const
{
    SAT_CHECK(QxSatBoundaryGeomBase::CopyTo(target));
    target->m_point = m_point;
    target->m_vector1 = m_vector1;
    target->m_vector2 = m_vector2;
    return 1000;
}

// ===========================================================================
// Owner
// ===========================================================================

long QxSatBoundaryGeomWrapper::Read(QxSatAbstractInput& input)
{
    // Drops the old boundary first, so a failed read cannot leave it looking like the new one.
    m_boundary.reset(nullptr);
    // Starts as null, so the wrapper ends up empty when the input makes no object.
    QxSatBoundaryGeomBase* made = nullptr;
    long status = input.ReadBoundaryGeom(made);
    // A record that failed in its own read stays here, partly read.
    m_boundary.reset(made);
    // Tested only after ownership is settled; returning earlier would lose the object that a
    // failed read had already made.
    if (status != 1000)
        return QxSatFail("Convertia/src/QxSat", status, __LINE__);
    return 1000;
}

long QxSatBoundaryGeomWrapper::Write(QxSatAbstractOutput& output) const
{
    // An empty wrapper has nothing to write and is reported as 1001, so the output is not called
    // with null. A vertex blend copied with an empty entry fails here when written.
    if (!m_boundary.get())
        return QxSatFail("Convertia/src/QxSat", 1001, __LINE__);
    long status = output.WriteBoundaryGeom(m_boundary.get());
    if (status != 1000)
        return QxSatFail("Convertia/src/QxSat", status, __LINE__);
    return 1000;
}

QxSatBoundaryGeomWrapper& QxSatBoundaryGeomWrapper::Destory()
{
    // Leaves the wrapper empty but usable: a later Read fills it again, and a Write before that
    // gives 1001. The returned reference allows further calls on the same wrapper.
    m_boundary.reset(nullptr);
    return *this;
}
