// The SAT surface definitions and surface records.

namespace {
char const* const kSource = "Convertia/src/QxSatAuto";
} // namespace

#include "QxSatInternal.h"

// ===========================================================================
// QxSatSurfaceBase
// ===========================================================================

QxSatSurfaceBase::QxSatSurfaceBase() {}

QxSatSurfaceBase::~QxSatSurfaceBase() {}

// The tag, the type name and the cast test of the base are written out by hand here, while the
// concrete surfaces below get their definitions from QX_SAT_DEFINE_LOWER.
QxSatTypeTag QxSatSurfaceBase::GetType() const { return QX_SAT_SURFACE_BASE; }

char const* QxSatSurfaceBase::GetTypeName() const { return "lower-surface-base"; }

// Only the out pointer is passed on, so the new object cannot take over any values from this one.
// MakeCopy is the call that hands over the object itself.
long QxSatSurfaceBase::Create(QxSatSurfaceBase*& out) const { return QxSatCreateOf<QxSatSurfaceBase>(out); }

long QxSatSurfaceBase::MakeCopy(QxSatSurfaceBase*& out) const { return QxSatCopyOf(*this, out); }

// Accepts the base tag and nothing else, so it answers false for the tags of the concrete
// surfaces.
bool QxSatSurfaceBase::CanSafelyCastToType(QxSatTypeTag tag) const { return tag == QX_SAT_SURFACE_BASE; }

// The concrete surfaces call this last, because the ranges follow the shape data. Version 105 and
// earlier have no ranges, and both members then keep what they held; 106 is the first version to
// give them.
long QxSatSurfaceBase::Read(QxSatAbstractInput& input)
{
    if (input.GetVersion() > 105) {
        SAT_CHECK(input.ReadInterval(m_uRange));
        SAT_CHECK(input.ReadInterval(m_vRange));
    }
    return 1000;
}

// Uses the same strict test as Read. Below 106 nothing is written, and the surface data ends with
// the members of the concrete class.
long QxSatSurfaceBase::Write(QxSatAbstractOutput& output) const
{
    if (output.GetVersion() > 105) {
        SAT_CHECK(output.WriteInterval(m_uRange));
        SAT_CHECK(output.WriteInterval(m_vRange));
    }
    return 1000;
}

// Checks nothing, as plain assignment is enough here. The concrete classes call it first; order
// matters only in Read and Write, where it follows the file.
long QxSatSurfaceBase::CopyTo(QxSatSurfaceBase* target) const
{
    target->m_uRange = m_uRange;
    target->m_vRange = m_vRange;
    return 1000;
}

// Both arguments are unnamed and ignored, so the result is null for every file and index. Callers
// have to expect that.
QxSatSurfaceBase* QxSatSurfaceBase::Get(QxSatFile const&, int) { return nullptr; }

// Ties the words that name a surface in a file to the functions that create the matching class.
// Each word equals the type name given to QX_SAT_DEFINE_LOWER below, not the longer record names
// such as "plane-surface" at the end.
long QxSatSurfaceBase::BuildObjectFactory(QxFactory<QxStdString, QxSatSurfaceBase>& factory)
{
    // The second template argument makes every creator deliver its object as a QxSatSurfaceBase,
    // which lets functions for different classes share one table type. A new kind of surface needs
    // a row here before its word is registered.
    static QxSatRegistration<QxSatSurfaceBase> const registrations[] = {
        {"plane", &QxSatCreateOf<QxSatSurfacePlane, QxSatSurfaceBase>},
        {"sphere", &QxSatCreateOf<QxSatSurfaceSphere, QxSatSurfaceBase>},
        {"torus", &QxSatCreateOf<QxSatSurfaceTorus, QxSatSurfaceBase>},
        {"cone", &QxSatCreateOf<QxSatSurfaceCone, QxSatSurfaceBase>},
        {"spline", &QxSatCreateOf<QxSatSurfaceSpline, QxSatSurfaceBase>},
    };
    // The count comes from the array itself, five at present, so a new row is picked up without
    // further change. This works only while registrations is a real array and not a pointer.
    SAT_CHECK(QxSatRegister(factory, registrations, sizeof registrations / sizeof registrations[0]));
    return 1000;
}

// ===========================================================================
// Definitions
// ===========================================================================

QX_SAT_DEFINE_LOWER(QxSatSurfacePlane, QxSatSurfaceBase, QX_SAT_SURFACE_PLANE, "plane")

QxSatSurfacePlane::QxSatSurfacePlane() : m_reverseV(false) {}

// The one surface here that refuses old versions: 102 and below stop with SAT_FAIL(1001) once the
// point and the normal have been read. Versions 103 to 105 are accepted but give no ranges, since
// the base starts those at 106.
long QxSatSurfacePlane::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(input.ReadPosition(m_rootPoint));
    SAT_CHECK(input.ReadUnitVector(m_normal));
    // The members read above have already changed when this fails, while m_uDerivative, m_reverseV
    // and the ranges have not.
    if (input.GetVersion() <= 102)
        return SAT_FAIL(1001);
    SAT_CHECK(input.ReadVector(m_uDerivative));
    SAT_CHECK(input.ReadLogical(m_reverseV, "forward_v", "reverse_v"));
    SAT_CHECK(QxSatSurfaceBase::Read(input));
    return 1000;
}

long QxSatSurfacePlane::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(output.WritePosition(m_rootPoint));
    SAT_CHECK(output.WriteUnitVector(m_normal));
    // The test comes after two items have been written, so a failure leaves the point and the
    // normal in the output. A caller that gets this result should not use what was written.
    if (output.GetVersion() <= 102)
        return SAT_FAIL(1001);
    SAT_CHECK(output.WriteVector(m_uDerivative));
    SAT_CHECK(output.WriteLogical(m_reverseV, "forward_v", "reverse_v"));
    SAT_CHECK(QxSatSurfaceBase::Write(output));
    return 1000;
}

long QxSatSurfacePlane::CopyTo(QxSatSurfacePlane* target) const
{
    SAT_CHECK(QxSatSurfaceBase::CopyTo(target));
    target->m_rootPoint = m_rootPoint;
    target->m_normal = m_normal;
    target->m_uDerivative = m_uDerivative;
    target->m_reverseV = m_reverseV;
    return 1000;
}

QX_SAT_DEFINE_LOWER(QxSatSurfaceSphere, QxSatSurfaceBase, QX_SAT_SURFACE_SPHERE, "sphere")

QxSatSurfaceSphere::QxSatSurfaceSphere() : m_radius(0.0), m_reverseV(false) {}

// Version 102 gives only centre and radius, 103 adds the two directions and the flag, and 106 adds
// the ranges through the base.
long QxSatSurfaceSphere::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(input.ReadPosition(m_centre));
    SAT_CHECK(input.ReadReal(m_radius));
    if (input.GetVersion() > 102) {
        SAT_CHECK(input.ReadUnitVector(m_uvOrigin));
        SAT_CHECK(input.ReadUnitVector(m_pole));
        SAT_CHECK(input.ReadLogical(m_reverseV, "forward_v", "reverse_v"));
    } else {
        // Set explicitly because the object may have been filled before; without this line an old
        // file would inherit the earlier flag. The two direction members are not reset and keep
        // their values.
        m_reverseV = false;
    }
    SAT_CHECK(QxSatSurfaceBase::Read(input));
    return 1000;
}

// At 102 and below the directions and the flag have no place in the layout and are left out.
// Unlike the plane, the sphere does not fail in that case.
long QxSatSurfaceSphere::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(output.WritePosition(m_centre));
    SAT_CHECK(output.WriteReal(m_radius));
    if (output.GetVersion() > 102) {
        SAT_CHECK(output.WriteUnitVector(m_uvOrigin));
        SAT_CHECK(output.WriteUnitVector(m_pole));
        SAT_CHECK(output.WriteLogical(m_reverseV, "forward_v", "reverse_v"));
    }
    SAT_CHECK(QxSatSurfaceBase::Write(output));
    return 1000;
}

long QxSatSurfaceSphere::CopyTo(QxSatSurfaceSphere* target) const
{
    SAT_CHECK(QxSatSurfaceBase::CopyTo(target));
    target->m_centre = m_centre;
    target->m_radius = m_radius;
    target->m_reverseV = m_reverseV;
    target->m_uvOrigin = m_uvOrigin;
    target->m_pole = m_pole;
    return 1000;
}

QX_SAT_DEFINE_LOWER(QxSatSurfaceTorus, QxSatSurfaceBase, QX_SAT_SURFACE_TORUS, "torus")

QxSatSurfaceTorus::QxSatSurfaceTorus() : m_majorRadius(0.0), m_minorRadius(0.0), m_reverseV(false) {}

// The major radius comes before the minor one, and both are plain reals, so an exchange would go
// unnoticed by the reader. From 103 on there is one direction and the flag; the normal is present
// at every version.
long QxSatSurfaceTorus::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(input.ReadPosition(m_centre));
    SAT_CHECK(input.ReadUnitVector(m_normal));
    SAT_CHECK(input.ReadReal(m_majorRadius));
    SAT_CHECK(input.ReadReal(m_minorRadius));
    if (input.GetVersion() > 102) {
        SAT_CHECK(input.ReadUnitVector(m_uvOrigin));
        SAT_CHECK(input.ReadLogical(m_reverseV, "forward_v", "reverse_v"));
    } else {
        // As for the sphere, the flag is cleared so that a reused object does not keep an old
        // value. m_uvOrigin stays as it was.
        m_reverseV = false;
    }
    SAT_CHECK(QxSatSurfaceBase::Read(input));
    return 1000;
}

long QxSatSurfaceTorus::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(output.WritePosition(m_centre));
    SAT_CHECK(output.WriteUnitVector(m_normal));
    SAT_CHECK(output.WriteReal(m_majorRadius));
    SAT_CHECK(output.WriteReal(m_minorRadius));
    if (output.GetVersion() > 102) {
        SAT_CHECK(output.WriteUnitVector(m_uvOrigin));
        SAT_CHECK(output.WriteLogical(m_reverseV, "forward_v", "reverse_v"));
    }
    SAT_CHECK(QxSatSurfaceBase::Write(output));
    return 1000;
}

long QxSatSurfaceTorus::CopyTo(QxSatSurfaceTorus* target) const
{
    SAT_CHECK(QxSatSurfaceBase::CopyTo(target));
    target->m_centre = m_centre;
    target->m_normal = m_normal;
    target->m_majorRadius = m_majorRadius;
    target->m_minorRadius = m_minorRadius;
    target->m_reverseV = m_reverseV;
    target->m_uvOrigin = m_uvOrigin;
    return 1000;
}

QX_SAT_DEFINE_LOWER(QxSatSurfaceCone, QxSatSurfaceBase, QX_SAT_SURFACE_CONE, "cone")

// The scale is 1 until a file says otherwise, as files before it was written mean.
QxSatSurfaceCone::QxSatSurfaceCone() : m_sineAngle(0.0), m_cosineAngle(0.0), m_uScale(1.0), m_reversed(false) {}

// The ellipse reads itself, then come sine and cosine of the angle. The items do not stand in
// order of introduction: the scale, known from version 400, precedes the flag, known from 103. A
// version 200 file therefore goes straight from the cosine to the flag.
long QxSatSurfaceCone::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(m_baseEllipse.Read(input));
    SAT_CHECK(input.ReadReal(m_sineAngle));
    SAT_CHECK(input.ReadReal(m_cosineAngle));
    // Without a scale in the file the value must return to 1.0, or an object used before would
    // carry over its old scale. The bound 399 is exclusive, so 400 is the first version with a
    // scale.
    if (input.GetVersion() > 399)
        SAT_CHECK(input.ReadReal(m_uScale));
    else
        m_uScale = 1.0;
    if (input.GetVersion() > 102)
        SAT_CHECK(input.ReadLogical(m_reversed, "forward", "reversed"));
    else
        m_reversed = false;
    SAT_CHECK(QxSatSurfaceBase::Read(input));
    return 1000;
}

// Below 400 the scale is dropped without an error. A cone with scale 2 written at version 300
// comes back from Read with scale 1.
long QxSatSurfaceCone::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(m_baseEllipse.Write(output));
    SAT_CHECK(output.WriteReal(m_sineAngle));
    SAT_CHECK(output.WriteReal(m_cosineAngle));
    if (output.GetVersion() > 399)
        SAT_CHECK(output.WriteReal(m_uScale));
    if (output.GetVersion() > 102)
        SAT_CHECK(output.WriteLogical(m_reversed, "forward", "reversed"));
    SAT_CHECK(QxSatSurfaceBase::Write(output));
    return 1000;
}

long QxSatSurfaceCone::CopyTo(QxSatSurfaceCone* target) const
{
    SAT_CHECK(QxSatSurfaceBase::CopyTo(target));
    // The ellipse is held by value and has its own CopyTo, which needs the address of the member
    // in the target and can fail.
    SAT_CHECK(m_baseEllipse.CopyTo(&target->m_baseEllipse));
    target->m_sineAngle = m_sineAngle;
    target->m_cosineAngle = m_cosineAngle;
    target->m_uScale = m_uScale;
    target->m_reversed = m_reversed;
    return 1000;
}

// The shape itself lies in a subtype object reached through m_subtype, such as the classes that
// describe spl_sur data. This class adds only a direction flag and the ranges of the base.
QX_SAT_DEFINE_LOWER(QxSatSurfaceSpline, QxSatSurfaceBase, QX_SAT_SURFACE_SPLINE, "spline")

QxSatSurfaceSpline::QxSatSurfaceSpline() : m_reversed(false), m_subtype(nullptr) {}

// No version test of its own: flag and subtype are present at every version, and only the ranges
// depend on it, through the base. ReadSubtype sets the pointer member directly.
long QxSatSurfaceSpline::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(input.ReadLogical(m_reversed, "forward", "reversed"));
    SAT_CHECK(input.ReadSubtype(m_subtype));
    SAT_CHECK(QxSatSurfaceBase::Read(input));
    return 1000;
}

long QxSatSurfaceSpline::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(output.WriteLogical(m_reversed, "forward", "reversed"));
    SAT_CHECK(output.WriteSubtype(m_subtype));
    SAT_CHECK(QxSatSurfaceBase::Write(output));
    return 1000;
}

long QxSatSurfaceSpline::CopyTo(QxSatSurfaceSpline* target) const
{
    SAT_CHECK(QxSatSurfaceBase::CopyTo(target));
    target->m_reversed = m_reversed;
    // Copies the pointer, not the subtype. Source and copy then refer to the same object, and a
    // change made through one is seen through the other, in contrast to the owned curves and
    // surfaces of the subtypes.
    target->m_subtype = m_subtype;
    return 1000;
}

// ===========================================================================
// Records
// ===========================================================================

QX_SAT_DEFINE_FAMILY_BASE(QxSatEntitySurface, QxSatGeomEntityBase, QX_SAT_ENTITY_SURFACE, "surface")

QX_SAT_DEFINE_HOLDER_RECORD(QxSatEntityPlane, QxSatEntitySurface, m_surface, QX_SAT_ENTITY_PLANE, "plane-surface")
QX_SAT_DEFINE_HOLDER_RECORD(QxSatEntitySphere, QxSatEntitySurface, m_surface, QX_SAT_ENTITY_SPHERE, "sphere-surface")
QX_SAT_DEFINE_HOLDER_RECORD(QxSatEntityCone, QxSatEntitySurface, m_surface, QX_SAT_ENTITY_CONE, "cone-surface")
QX_SAT_DEFINE_HOLDER_RECORD(QxSatEntityTorus, QxSatEntitySurface, m_surface, QX_SAT_ENTITY_TORUS, "torus-surface")
QX_SAT_DEFINE_HOLDER_RECORD(QxSatEntitySpline, QxSatEntitySurface, m_surface, QX_SAT_ENTITY_SPLINE, "spline-surface")
