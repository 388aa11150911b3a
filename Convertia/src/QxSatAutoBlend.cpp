// The SAT blend surface subtypes and blend supports.

namespace {
char const* const kSource = "Convertia/src/QxSatAuto";
} // namespace

#include "QxSatInternal.h"

#include <climits>

// ===========================================================================
// Blend supports
// ===========================================================================

QxSatBlendSupportBase::QxSatBlendSupportBase() {}

QxSatBlendSupportBase::~QxSatBlendSupportBase() {}

QxSatTypeTag QxSatBlendSupportBase::GetType() const { return QX_SAT_BLEND_SUPPORT_BASE; }

// BuildObjectFactory registers no entry under this name, so the factory makes the three kinds but
// not a plain base object.
char const* QxSatBlendSupportBase::GetTypeName() const { return "qx-blendsup"; }

long QxSatBlendSupportBase::Create(QxSatBlendSupportBase*& out) const
{
    return QxSatCreateOf<QxSatBlendSupportBase>(out);
}

long QxSatBlendSupportBase::MakeCopy(QxSatBlendSupportBase*& out) const { return QxSatCopyOf(*this, out); }

// Answers yes only to the base's own tag. The tag of a support kind gives false, since a plain
// base object is none of them and a cast down to one would be wrong.
bool QxSatBlendSupportBase::CanSafelyCastToType(QxSatTypeTag tag) const { return tag == QX_SAT_BLEND_SUPPORT_BASE; }

// The root of the supports, so there is no base part to read first. The support kinds add no
// fields, which makes these four pieces the whole record whatever the kind. Write repeats the
// order, and the 2 passed for the parameter curve has to agree with the 2 there.
long QxSatBlendSupportBase::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatReadOwnedSurface(input, m_surface));
    SAT_CHECK(QxSatReadOwnedCurve(input, m_curve));
    SAT_CHECK(QxSatReadOwnedBSpline(input, 2, m_paramCurve));
    SAT_CHECK(input.ReadPosition(m_point));
    return 1000;
}

long QxSatBlendSupportBase::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(output.WriteSurface(m_surface.get()));
    SAT_CHECK(output.WriteCurve(m_curve.get()));
    SAT_CHECK(output.WriteBSplineCurve(2, m_paramCurve.get()));
    SAT_CHECK(output.WritePosition(m_point));
    return 1000;
}

// Surface, curve and parameter curve are owned by the support, so each is copied as an object of
// its own; sharing one pointer would have both supports delete it. The point is a plain value.
long QxSatBlendSupportBase::CopyTo(QxSatBlendSupportBase* target) const
{
    SAT_CHECK(QxSatCopyOwned(m_surface, target->m_surface));
    SAT_CHECK(QxSatCopyOwned(m_curve, target->m_curve));
    SAT_CHECK(QxSatCopyOwned(m_paramCurve, target->m_paramCurve));
    target->m_point = m_point;
    return 1000;
}

// Looks at neither argument; a caller gets null for any file and index and has to expect it.
QxSatBlendSupportBase* QxSatBlendSupportBase::Get(QxSatFile const&, int) { return nullptr; }

// Links the type words of the file to functions that make an empty object, so a reader can pick
// the class from the word it finds.
long QxSatBlendSupportBase::BuildObjectFactory(QxFactory<QxStdString, QxSatBlendSupportBase>& factory)
{
    // Static, so the table is built once and stays in place after the call. A key must equal the
    // name its kind is defined with below, such as blendsupsur; a new kind needs a row here as
    // well, or the factory will not know it.
    static QxSatRegistration<QxSatBlendSupportBase> const registrations[] = {
        {"blendsupsur", &QxSatCreateOf<QxSatBlendSupportSurface, QxSatBlendSupportBase>},
        {"blendsupcur", &QxSatCreateOf<QxSatBlendSupportCurve, QxSatBlendSupportBase>},
        {"blendsupzro", &QxSatCreateOf<QxSatBlendSupportZRO, QxSatBlendSupportBase>},
    };
    SAT_CHECK(QxSatRegister(factory, registrations, sizeof registrations / sizeof registrations[0]));
    return 1000;
}

// A support kind: the base's fields under its own name.
#define QX_SAT_DEFINE_SUPPORT_KIND(Class, tag, name)                                               \
    QX_SAT_DEFINE_LOWER(Class, QxSatBlendSupportBase, tag, name)                                   \
    QX_SAT_DEFINE_BASE_FIELDS_ONLY(Class, QxSatBlendSupportBase)

QX_SAT_DEFINE_SUPPORT_KIND(QxSatBlendSupportSurface, QX_SAT_BLEND_SUPPORT_SURFACE, "blendsupsur")
QX_SAT_DEFINE_SUPPORT_KIND(QxSatBlendSupportCurve, QX_SAT_BLEND_SUPPORT_CURVE, "blendsupcur")
QX_SAT_DEFINE_SUPPORT_KIND(QxSatBlendSupportZRO, QX_SAT_BLEND_SUPPORT_ZRO, "blendsupzro")

// ===========================================================================
// Blend surface
// ===========================================================================

QX_SAT_DEFINE_SUBTYPE(QxSatSubtypeBlendsur, QxSatSubtype, QX_SAT_SUBTYPE_BLENDSUR, "blendsur")

QxSatSubtypeBlendsur::QxSatSubtypeBlendsur()
    : m_extraReal1(0.0), m_extraReal2(0.0), m_leftOffset(0.0), m_rightOffset(0.0), m_int1(0), m_int2(0), m_int3(0),
      m_fitTolerance(0.0), m_extraReal3(0.0), m_flag(false), m_int4(0)
{
}

QxSatSubtypeBlendsur::~QxSatSubtypeBlendsur() {}

namespace {

// Shared by Read and Write so that both agree on when the first radius is present. two_radii
// counts here too and then brings a second one. no_radius gives neither, and any other word gives
// no radius but still a cross section.
bool HasFirstRadius(QxStdString const& kind)
{
    return kind == "one_radius" || kind == "single_radius" || kind == "two_radii";
}

// Fits the input's ReadBlendSupport, which hands back a raw pointer, to the owning field; the
// lambda is the step that makes the object.
long ReadSupport(QxSatAbstractInput& input, QxStdAutoPtr<QxSatBlendSupportBase>& field)
{
    return QxSatReadOwned(field, [&input](QxSatBlendSupportBase*& made) { return input.ReadBlendSupport(made); });
}

} // namespace

// Order and presence of the fields hang on the version and on the radius kind. Version 200 has
// three intervals and two ints but no fourth interval; version 400 has all of these; version 500
// has intervals 2 and 4 and ends with the spline data; 1500 adds the extra reals, the extra curves
// and the flag. Fields a version leaves out keep the values they had.
long QxSatSubtypeBlendsur::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatSubtype::Read(input));
    unsigned int version = input.GetVersion();
    SAT_CHECK(ReadSupport(input, m_leftSupport));
    SAT_CHECK(ReadSupport(input, m_rightSupport));
    if (version >= 1500) {
        SAT_CHECK(input.ReadReal(m_extraReal1));
        SAT_CHECK(input.ReadReal(m_extraReal2));
    }
    SAT_CHECK(QxSatReadOwnedCurve(input, m_spine));
    // Second group of the 1500 additions. The spine stands between it and the two reals, so the
    // two tests cannot be joined. The list holds addresses, as each pointer is to be filled in
    // place.
    if (version >= 1500)
        for (QxStdAutoPtr<QxSatCurveBase>* curve : {&m_extraCurve1, &m_extraCurve2, &m_extraCurve3, &m_extraCurve4})
            SAT_CHECK(QxSatReadOwnedCurve(input, *curve));
    SAT_CHECK(input.ReadReal(m_leftOffset));
    SAT_CHECK(input.ReadReal(m_rightOffset));
    // Has to be read before the radii and the cross section, because the word decides which of
    // them follow: two_radii brings all three, single_radius the first radius and the cross
    // section, no_radius none.
    SAT_CHECK(input.ReadEnum(m_radiusKind));
    if (HasFirstRadius(m_radiusKind))
        SAT_CHECK(m_firstRadius.Read(input));
    if (m_radiusKind == "two_radii")
        SAT_CHECK(m_secondRadius.Read(input));
    if (m_radiusKind != "no_radius")
        SAT_CHECK(m_crossSection.Read(input));
    if (version < 500) {
        SAT_CHECK(input.ReadInterval(m_interval1));
        SAT_CHECK(input.ReadInterval(m_interval2));
        SAT_CHECK(input.ReadInterval(m_interval3));
        SAT_CHECK(input.ReadInt(m_int1));
        SAT_CHECK(input.ReadInt(m_int2));
    } else {
        // From 500 on, interval 2 is the only one of the first three left in the record; 1 and 3
        // and the two ints are not read.
        SAT_CHECK(input.ReadInterval(m_interval2));
    }
    if (version > 200) {
        SAT_CHECK(input.ReadInterval(m_interval4));
        SAT_CHECK(input.ReadInt(m_int3));
        SAT_CHECK(input.ReadReal(m_fitTolerance));
        SAT_CHECK(input.ReadReal(m_extraReal3));
    }
    if (version >= 1500)
        SAT_CHECK(input.ReadLogical(m_flag, "F", "T"));
    SAT_CHECK(input.ReadInt(m_int4));
    if (version >= 500)
        SAT_CHECK(m_splineData.Read(input));
    return 1000;
}

// Repeats each test of Read with the version of the output. A record read at 400 and written at
// 500 loses intervals 1 and 3 and the ints 1 and 2, while the spline data goes out as the object
// holds it.
long QxSatSubtypeBlendsur::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatSubtype::Write(output));
    unsigned int version = output.GetVersion();
    SAT_CHECK(output.WriteBlendSupport(m_leftSupport.get()));
    SAT_CHECK(output.WriteBlendSupport(m_rightSupport.get()));
    if (version >= 1500) {
        SAT_CHECK(output.WriteReal(m_extraReal1));
        SAT_CHECK(output.WriteReal(m_extraReal2));
    }
    SAT_CHECK(output.WriteCurve(m_spine.get()));
    if (version >= 1500)
        for (QxSatCurveBase const* curve :
             {m_extraCurve1.get(), m_extraCurve2.get(), m_extraCurve3.get(), m_extraCurve4.get()})
            SAT_CHECK(output.WriteCurve(curve));
    SAT_CHECK(output.WriteReal(m_leftOffset));
    SAT_CHECK(output.WriteReal(m_rightOffset));
    // The text is checked before the comparisons below rely on it; a string in a failed state
    // could select the wrong fields.
    SAT_CHECK(QxFOIsOkay(m_radiusKind));
    SAT_CHECK(output.WriteEnum(m_radiusKind));
    if (HasFirstRadius(m_radiusKind))
        SAT_CHECK(m_firstRadius.Write(output));
    if (m_radiusKind == "two_radii")
        SAT_CHECK(m_secondRadius.Write(output));
    if (m_radiusKind != "no_radius")
        SAT_CHECK(m_crossSection.Write(output));
    if (version < 500) {
        SAT_CHECK(output.WriteInterval(m_interval1));
        SAT_CHECK(output.WriteInterval(m_interval2));
        SAT_CHECK(output.WriteInterval(m_interval3));
        SAT_CHECK(output.WriteInt(m_int1));
        SAT_CHECK(output.WriteInt(m_int2));
    } else {
        SAT_CHECK(output.WriteInterval(m_interval2));
    }
    if (version > 200) {
        SAT_CHECK(output.WriteInterval(m_interval4));
        SAT_CHECK(output.WriteInt(m_int3));
        SAT_CHECK(output.WriteReal(m_fitTolerance));
        SAT_CHECK(output.WriteReal(m_extraReal3));
    }
    if (version >= 1500)
        SAT_CHECK(output.WriteLogical(m_flag, "F", "T"));
    SAT_CHECK(output.WriteInt(m_int4));
    if (version >= 500)
        SAT_CHECK(m_splineData.Write(output));
    return 1000;
}

// Copies fields of all versions and radius kinds, used or not, since the object does not record
// the version it came from and the copy may be written at another one.
long QxSatSubtypeBlendsur::CopyTo(QxSatSubtypeBlendsur* target) const
{
    SAT_CHECK(QxSatSubtype::CopyTo(target));
    SAT_CHECK(QxSatCopyOwned(m_leftSupport, target->m_leftSupport));
    SAT_CHECK(QxSatCopyOwned(m_rightSupport, target->m_rightSupport));
    target->m_extraReal1 = m_extraReal1;
    target->m_extraReal2 = m_extraReal2;
    SAT_CHECK(QxSatCopyOwned(m_spine, target->m_spine));
    SAT_CHECK(QxSatCopyOwned(m_extraCurve1, target->m_extraCurve1));
    SAT_CHECK(QxSatCopyOwned(m_extraCurve2, target->m_extraCurve2));
    SAT_CHECK(QxSatCopyOwned(m_extraCurve3, target->m_extraCurve3));
    SAT_CHECK(QxSatCopyOwned(m_extraCurve4, target->m_extraCurve4));
    target->m_leftOffset = m_leftOffset;
    target->m_rightOffset = m_rightOffset;
    SAT_CHECK(QxSatCopyText(kSource, m_radiusKind, target->m_radiusKind));
    SAT_CHECK(m_firstRadius.CopyTo(&target->m_firstRadius));
    SAT_CHECK(m_secondRadius.CopyTo(&target->m_secondRadius));
    SAT_CHECK(m_crossSection.CopyTo(&target->m_crossSection));
    target->m_interval1 = m_interval1;
    target->m_interval2 = m_interval2;
    target->m_interval3 = m_interval3;
    target->m_int1 = m_int1;
    target->m_int2 = m_int2;
    target->m_interval4 = m_interval4;
    target->m_int3 = m_int3;
    target->m_fitTolerance = m_fitTolerance;
    target->m_extraReal3 = m_extraReal3;
    target->m_flag = m_flag;
    target->m_int4 = m_int4;
    SAT_CHECK(m_splineData.CopyTo(&target->m_splineData));
    return 1000;
}

// A kind without fields of its own: its base's fields under its own name.
#define QX_SAT_DEFINE_SUBTYPE_KIND(Class, Base, tag, name)                                         \
    QX_SAT_DEFINE_SUBTYPE(Class, Base, tag, name)                                                  \
    Class::Class() {}                                                                              \
    Class::~Class() {}                                                                             \
    long Class::Read(QxSatAbstractInput& input)                                                    \
    {                                                                                              \
        SAT_CHECK(Base::Read(input));                                                              \
        return 1000;                                                                               \
    }                                                                                              \
    long Class::Write(QxSatAbstractOutput& output) const                                           \
    {                                                                                              \
        SAT_CHECK(Base::Write(output));                                                            \
        return 1000;                                                                               \
    }                                                                                              \
    long Class::CopyTo(Class* target) const                                                        \
    {                                                                                              \
        SAT_CHECK(Base::CopyTo(target));                                                           \
        return 1000;                                                                               \
    }

QX_SAT_DEFINE_SUBTYPE_KIND(QxSatSubtypeRollingBallBlendsur, QxSatSubtypeBlendsur, QX_SAT_SUBTYPE_ROLLING_BALL_BLENDSUR,
                           "rbblnsur")

QX_SAT_DEFINE_SUBTYPE(QxSatSubtypeVarBlendsur, QxSatSubtypeBlendsur, QX_SAT_SUBTYPE_VAR_BLENDSUR, "varblendsur")

QxSatSubtypeVarBlendsur::QxSatSubtypeVarBlendsur() : m_convex(false), m_envelope(false) {}

QxSatSubtypeVarBlendsur::~QxSatSubtypeVarBlendsur() {}

// The whole blendsur record, up to its spline data, comes before these fields. In a flag the first
// word stands for false: concave leaves m_convex false, rb_envelope sets m_envelope true.
long QxSatSubtypeVarBlendsur::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatSubtypeBlendsur::Read(input));
    SAT_CHECK(QxSatReadOwnedCurve(input, m_varBlendCurve));
    SAT_CHECK(input.ReadLogical(m_convex, "concave", "convex"));
    SAT_CHECK(input.ReadLogical(m_envelope, "rb_snapshot", "rb_envelope"));
    return 1000;
}

long QxSatSubtypeVarBlendsur::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatSubtypeBlendsur::Write(output));
    SAT_CHECK(output.WriteCurve(m_varBlendCurve.get()));
    SAT_CHECK(output.WriteLogical(m_convex, "concave", "convex"));
    SAT_CHECK(output.WriteLogical(m_envelope, "rb_snapshot", "rb_envelope"));
    return 1000;
}

long QxSatSubtypeVarBlendsur::CopyTo(QxSatSubtypeVarBlendsur* target) const
{
    SAT_CHECK(QxSatSubtypeBlendsur::CopyTo(target));
    SAT_CHECK(QxSatCopyOwned(m_varBlendCurve, target->m_varBlendCurve));
    target->m_convex = m_convex;
    target->m_envelope = m_envelope;
    return 1000;
}

// Reads the subtype, blendsur and varblendsur parts in turn through the chain of bases and adds
// nothing to them.
QX_SAT_DEFINE_SUBTYPE_KIND(QxSatSubtypeSrfSrfVBlendsur, QxSatSubtypeVarBlendsur, QX_SAT_SUBTYPE_SRF_SRF_V_BLENDSUR,
                           "srfsrfblndsur")

// ===========================================================================
// Vertex blends
// ===========================================================================

QX_SAT_DEFINE_SUBTYPE(QxSatSubtypeVertexBlendsur, QxSatSubtype, QX_SAT_SUBTYPE_VERTEX_BLENDSUR, "vertexblendsur")

QxSatSubtypeVertexBlendsur::QxSatSubtypeVertexBlendsur() : m_boundaryCount(0), m_intValue(0), m_realValue(0.0) {}

QxSatSubtypeVertexBlendsur::~QxSatSubtypeVertexBlendsur() {}

// Starts by emptying list and count, so reading a second time replaces the boundaries instead of
// adding to them. The count from the file stays in a local, because the member counts the entries
// that really exist.
long QxSatSubtypeVertexBlendsur::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatSubtype::Read(input));
    m_boundaries.clear();
    m_boundaryCount = 0;
    int count = 0;
    SAT_CHECK(input.ReadInt(count));
    // A negative count would run the loop zero times and pass for an empty list, so it is refused;
    // zero itself is valid.
    if (count < 0)
        return SAT_FAIL(1001);
    // One boundary at a time, so that a count larger than the text allocates
    // no more than the text holds; the count always matches the list.
    for (int i = 0; i < count; ++i) {
        // The entry is added first and read in place, with the count raised in between. If the
        // second of three boundaries fails, list and count both stand at 2, and the failed entry
        // stays in the list.
        m_boundaries.emplace_back();
        m_boundaryCount = i + 1;
        SAT_CHECK(m_boundaries.back().Read(input));
    }
    SAT_CHECK(input.ReadInt(m_intValue));
    SAT_CHECK(input.ReadReal(m_realValue));
    return 1000;
}

long QxSatSubtypeVertexBlendsur::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(qx_assert2(m_boundaryCount >= 0 && static_cast<std::size_t>(m_boundaryCount) == m_boundaries.size(),
                         kSource, __LINE__, 1005L));
    SAT_CHECK(QxSatSubtype::Write(output));
    SAT_CHECK(output.WriteInt(m_boundaryCount));
    for (QxSatBoundaryGeomWrapper const& boundary : m_boundaries)
        SAT_CHECK(boundary.Write(output));
    SAT_CHECK(output.WriteInt(m_intValue));
    SAT_CHECK(output.WriteReal(m_realValue));
    return 1000;
}

// The target's list is emptied first, so the target must be another object than the source.
long QxSatSubtypeVertexBlendsur::CopyTo(QxSatSubtypeVertexBlendsur* target) const
{
    SAT_CHECK(QxSatSubtype::CopyTo(target));
    target->m_boundaries.clear();
    target->m_boundaryCount = 0;
    for (QxSatBoundaryGeomWrapper const& boundary : m_boundaries) {
        // An empty wrapper is copied as an empty one: the pointer stays null and the entry still
        // counts. The copy is made before the slot is added, so a failed copy leaves no extra
        // entry in the target.
        QxSatBoundaryGeomBase* copy = nullptr;
        if (boundary.Get())
            SAT_CHECK(boundary.Get()->MakeCopy(copy));
        target->m_boundaries.emplace_back();
        target->m_boundaries.back().Hold(copy);
        ++target->m_boundaryCount;
    }
    target->m_intValue = m_intValue;
    target->m_realValue = m_realValue;
    return 1000;
}

QX_SAT_DEFINE_SUBTYPE(QxSatSubtypeOffsetVertexBlendsur, QxSatSubtypeVertexBlendsur,
                      QX_SAT_SUBTYPE_OFFSET_VERTEX_BLENDSUR, "offsetvbsur")

QxSatSubtypeOffsetVertexBlendsur::QxSatSubtypeOffsetVertexBlendsur() : m_offset(0.0) {}

QxSatSubtypeOffsetVertexBlendsur::~QxSatSubtypeOffsetVertexBlendsur() {}

// The offset follows the real value that closes the vertex blend part.
long QxSatSubtypeOffsetVertexBlendsur::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatSubtypeVertexBlendsur::Read(input));
    SAT_CHECK(input.ReadReal(m_offset));
    return 1000;
}

long QxSatSubtypeOffsetVertexBlendsur::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatSubtypeVertexBlendsur::Write(output));
    SAT_CHECK(output.WriteReal(m_offset));
    return 1000;
}

long QxSatSubtypeOffsetVertexBlendsur::CopyTo(QxSatSubtypeOffsetVertexBlendsur* target) const
{
    SAT_CHECK(QxSatSubtypeVertexBlendsur::CopyTo(target));
    target->m_offset = m_offset;
    return 1000;
}
