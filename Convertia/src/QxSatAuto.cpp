// The SAT record classes.

namespace {
// Reads, writes, copies and links the base records of a SAT model, and fills the factories that
// turn a type name into a new object. Entities refer to each other by integer index, so links are
// resolved through the file object by a lookup that tests a type tag before casting. Derived
// classes handle their base part first and then their own fields, and the fields present depend on
// the file version. Read and Write must therefore agree on both order and version limits. Methods
// return 1000 once all their steps have passed, and the checks around the calls guard against
// other codes.
char const* const kSource = "Convertia/src/QxSatAuto";
} // namespace

#include "QxSatInternal.h"

// ===========================================================================
// QxSatEntityBase
// ===========================================================================

QxSatEntityBase::QxSatEntityBase() : m_attrib(-1), m_entityId(-1) {}

QxSatEntityBase::~QxSatEntityBase() {}

// Gives the exact class of the object, while CanSafelyCastToType also accepts base classes.
// GetKnown needs both: this one to spot an unknown-entity wrapper, the other to decide whether a
// cast is allowed.
QxSatTypeTag QxSatEntityBase::GetType() const { return QX_SAT_ENTITY_BASE; }

char const* QxSatEntityBase::GetTypeName() const { return "entity"; }

// Makes a fresh object with constructor defaults; nothing of this record's state is carried over.
// MakeCopy is the counterpart that hands over the values.
long QxSatEntityBase::Create(QxSatEntityBase*& out) const { return QxSatCreateOf<QxSatEntityBase>(out); }

// The type of *this here is QxSatEntityBase, so a derived class that did not override this would
// be copied as its base part alone. The same holds for Create, which is why each class repeats the
// pair.
long QxSatEntityBase::MakeCopy(QxSatEntityBase*& out) const { return QxSatCopyOf(*this, out); }

// End of the cast chain for entities: derived classes test their own tag and then call their base,
// so a query that matches nowhere ends here as false.
bool QxSatEntityBase::CanSafelyCastToType(QxSatTypeTag tag) const { return tag == QX_SAT_ENTITY_BASE; }

long QxSatEntityBase::Read(QxSatAbstractInput& input)
{
    // The attribute link is the first field in every version. It is stored as a record index, not
    // an address, and stays an index until a lookup through the file.
    SAT_CHECK(input.ReadPointer(m_attrib));
    // Files below version 700 have no id field, so reading one would swallow the next field of the
    // record. Version 400 gives the link alone and an id of -1; version 700 gives both. The else
    // branch also clears an id left from an earlier read. SAT_CHECK stands here as an unbraced if
    // body followed by else, so it has to remain a single statement.
    if (input.GetVersion() >= 700)
        SAT_CHECK(input.ReadInt(m_entityId));
    else
        m_entityId = -1;
    return 1000;
}

long QxSatEntityBase::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(output.WritePointer(m_attrib));
    // Must use the same limit as Read. The version tested is that of the output, so a record read
    // from a 700 file and written as 400 loses its id.
    if (output.GetVersion() >= 700)
        SAT_CHECK(output.WriteInt(m_entityId));
    return 1000;
}

long QxSatEntityBase::RenumberSatPointers(QxSatRenumberer const& renumberer)
{
    // Only links go through the renumberer. m_entityId is a plain number read with ReadInt, not a
    // record index, and must keep its value when records move.
    SAT_CHECK(renumberer.Renumber(m_attrib));
    return 1000;
}

long QxSatEntityBase::CopyTo(QxSatEntityBase* target) const
{
    // Copies the link as an index, so the copy refers to the same attribute record. In a file with
    // other numbering the index has to be renumbered before use.
    target->m_attrib = m_attrib;
    target->m_entityId = m_entityId;
    return 1000;
}

// Finds record n and returns it only if it can be cast to the class that tag stands for; otherwise
// the result is nullptr. Callers such as QxSatGeomEntityBase::Get rely on this test for their
// static_cast. For example, a QxSatGeomEntityBase passes for QX_SAT_ENTITY_BASE through its base
// call, but a plain QxSatEntityBase asked for QX_SAT_GEOM_ENTITY_BASE gives nullptr.
QxSatEntityBase* QxSatEntityBase::GetKnown(QxSatFile const& file, int n, QxSatTypeTag tag)
{
    // Presence is tested before GetEntity, so an index of -1 or one past the records has to be
    // rejected here.
    if (!file.EntityPresent(n))
        return nullptr;
    QxSatEntityBase* record = const_cast<QxSatEntityBase*>(file.GetEntity(n));
    // A record of unknown type is replaced by the part of it that was recognised, so callers see
    // the nearest known class instead of the wrapper. That part may be null, which is why the next
    // test checks the pointer before calling through it.
    if (record->GetType() == QX_SAT_ENTITY_UNKNOWN)
        record = static_cast<QxSatEntityUnknown*>(record)->m_knownPart;
    if (!record || !record->CanSafelyCastToType(tag))
        return nullptr;
    return record;
}

QxSatEntityBase* QxSatEntityBase::Get(QxSatFile const& file, int n) { return GetKnown(file, n, QX_SAT_ENTITY_BASE); }

long QxSatEntityBase::BuildObjectFactory(QxFactory<QxStdString, QxSatEntityBase>& factory)
{
    // Keys are the type names as spelled in the file, most derived part first and base last:
    // "string_attrib-name_attrib-gen-attrib" is a string_attrib, built on name_attrib, built on
    // gen-attrib. A key must match the file's spelling exactly. The second template argument names
    // the common base so that all rows fit one element type. The table is static and is built
    // once, on the first call.
    static QxSatRegistration<QxSatEntityBase> const registrations[] = {
        {"geomentity", &QxSatCreateOf<QxSatGeomEntityBase, QxSatEntityBase>},
        {"transform", &QxSatCreateOf<QxSatEntityTransform, QxSatEntityBase>},
        {"body", &QxSatCreateOf<QxSatEntityBody, QxSatEntityBase>},
        {"lump", &QxSatCreateOf<QxSatEntityLump, QxSatEntityBase>},
        {"wire", &QxSatCreateOf<QxSatEntityWire, QxSatEntityBase>},
        {"shell", &QxSatCreateOf<QxSatEntityShell, QxSatEntityBase>},
        {"face", &QxSatCreateOf<QxSatEntityFace, QxSatEntityBase>},
        {"loop", &QxSatCreateOf<QxSatEntityLoop, QxSatEntityBase>},
        {"coedge", &QxSatCreateOf<QxSatEntityCoedge, QxSatEntityBase>},
        {"tcoedge-coedge", &QxSatCreateOf<QxSatEntityTCoedge, QxSatEntityBase>},
        {"edge", &QxSatCreateOf<QxSatEntityEdge, QxSatEntityBase>},
        {"tedge-edge", &QxSatCreateOf<QxSatEntityTEdge, QxSatEntityBase>},
        {"vertex", &QxSatCreateOf<QxSatEntityVertex, QxSatEntityBase>},
        {"point", &QxSatCreateOf<QxSatEntityPoint, QxSatEntityBase>},
        {"surface", &QxSatCreateOf<QxSatEntitySurface, QxSatEntityBase>},
        {"plane-surface", &QxSatCreateOf<QxSatEntityPlane, QxSatEntityBase>},
        {"sphere-surface", &QxSatCreateOf<QxSatEntitySphere, QxSatEntityBase>},
        {"cone-surface", &QxSatCreateOf<QxSatEntityCone, QxSatEntityBase>},
        {"torus-surface", &QxSatCreateOf<QxSatEntityTorus, QxSatEntityBase>},
        {"spline-surface", &QxSatCreateOf<QxSatEntitySpline, QxSatEntityBase>},
        {"curve", &QxSatCreateOf<QxSatEntityCurve, QxSatEntityBase>},
        {"straight-curve", &QxSatCreateOf<QxSatEntityStraight, QxSatEntityBase>},
        {"ellipse-curve", &QxSatCreateOf<QxSatEntityEllipse, QxSatEntityBase>},
        {"intcurve-curve", &QxSatCreateOf<QxSatEntityIntcurve, QxSatEntityBase>},
        {"pcurve", &QxSatCreateOf<QxSatEntityPcurve, QxSatEntityBase>},
        {"attrib", &QxSatCreateOf<QxSatEntityAttribBase, QxSatEntityBase>},
        {"st-attrib", &QxSatCreateOf<QxSatEntitySTAttribBase, QxSatEntityBase>},
        {"rgb_color-st-attrib", &QxSatCreateOf<QxSatEntityColor, QxSatEntityBase>},
        {"display_attribute-st-attrib", &QxSatCreateOf<QxSatEntityDisplayAttrib, QxSatEntityBase>},
        {"attrib_gssl_iges-attrib", &QxSatCreateOf<QxSatEntityGSSLAttribBase, QxSatEntityBase>},
        {"attrib_gssl_iges_color-attrib_gssl_iges-attrib", &QxSatCreateOf<QxSatEntityGSSLColor, QxSatEntityBase>},
        {"attrib_gssl_iges_layer-attrib_gssl_iges-attrib", &QxSatCreateOf<QxSatEntityGSSLLayer, QxSatEntityBase>},
        {"klx-attrib", &QxSatCreateOf<QxSatEntityKLXAttribBase, QxSatEntityBase>},
        {"colour-klx-attrib", &QxSatCreateOf<QxSatEntityKLXColor, QxSatEntityBase>},
        {"sg-attrib", &QxSatCreateOf<QxSatEntitySGAttribBase, QxSatEntityBase>},
        {"sti_colour_lwattr-sg-attrib", &QxSatCreateOf<QxSatEntitySGColor, QxSatEntityBase>},
        {"quorvex-attrib", &QxSatCreateOf<QxSatEntityQXAttribBase, QxSatEntityBase>},
        {"comment-quorvex-attrib", &QxSatCreateOf<QxSatEntityQXComment, QxSatEntityBase>},
        {"face_number-quorvex-attrib", &QxSatCreateOf<QxSatEntityQXFaceNumber, QxSatEntityBase>},
        {"adesk-attrib", &QxSatCreateOf<QxSatEntityAdeskAttribBase, QxSatEntityBase>},
        {"color-adesk-attrib", &QxSatCreateOf<QxSatEntityAdeskColor, QxSatEntityBase>},
        {"truecolor-adesk-attrib", &QxSatCreateOf<QxSatEntityAdeskTrueColor, QxSatEntityBase>},
        {"gen-attrib", &QxSatCreateOf<QxSatEntityGenAttribBase, QxSatEntityBase>},
        {"name_attrib-gen-attrib", &QxSatCreateOf<QxSatEntityNameGenAttrib, QxSatEntityBase>},
        {"string_attrib-name_attrib-gen-attrib", &QxSatCreateOf<QxSatEntityStringGenAttrib, QxSatEntityBase>},
        {"integer_attrib-name_attrib-gen-attrib", &QxSatCreateOf<QxSatEntityIntegerGenAttrib, QxSatEntityBase>},
    };
    // The row count comes from the array itself, so a new class needs only a new row.
    SAT_CHECK(QxSatRegister(factory, registrations, sizeof registrations / sizeof registrations[0]));
    return 1000;
}

// ===========================================================================
// QxSatGeomEntityBase
// ===========================================================================

QxSatGeomEntityBase::QxSatGeomEntityBase() : m_geomId(0), m_geomLink(-1) {}

QxSatGeomEntityBase::~QxSatGeomEntityBase() {}

QxSatTypeTag QxSatGeomEntityBase::GetType() const { return QX_SAT_GEOM_ENTITY_BASE; }

char const* QxSatGeomEntityBase::GetTypeName() const { return "geomentity"; }

long QxSatGeomEntityBase::Create(QxSatEntityBase*& out) const { return QxSatCreateOf<QxSatGeomEntityBase>(out); }

long QxSatGeomEntityBase::MakeCopy(QxSatEntityBase*& out) const { return QxSatCopyOf(*this, out); }

// Accepts its own tag, then asks the base, so a geometry record can also be fetched as a plain
// entity.
bool QxSatGeomEntityBase::CanSafelyCastToType(QxSatTypeTag tag) const
{
    return tag == QX_SAT_GEOM_ENTITY_BASE || QxSatEntityBase::CanSafelyCastToType(tag);
}

long QxSatGeomEntityBase::Read(QxSatAbstractInput& input)
{
    // The base fields come first in the record, so this call has to precede the reads below.
    SAT_CHECK(QxSatEntityBase::Read(input));
    // The id sits between the base fields and the link, and Autodesk ShapeManager files lack it at
    // any version. A version 1100 record thus reads attribute, entity id, geometry id, link; the
    // same version from ShapeManager skips the third; version 700 also has no geometry id; version
    // 400 has the attribute alone.
    if (input.GetVersion() >= 1100 && !input.IsAutodeskShapeManagerFile())
        SAT_CHECK(input.ReadInt(m_geomId));
    if (input.GetVersion() >= 700)
        SAT_CHECK(input.ReadPointer(m_geomLink));
    else
        m_geomLink = -1;
    return 1000;
}

long QxSatGeomEntityBase::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatEntityBase::Write(output));
    // Both conditions mirror Read. Changing one side alone would shift every later field of the
    // record when it is read back.
    if (output.GetVersion() >= 1100 && !output.IsAutodeskShapeManagerFile())
        SAT_CHECK(output.WriteInt(m_geomId));
    if (output.GetVersion() >= 700)
        SAT_CHECK(output.WritePointer(m_geomLink));
    return 1000;
}

long QxSatGeomEntityBase::RenumberSatPointers(QxSatRenumberer const& renumberer)
{
    SAT_CHECK(QxSatEntityBase::RenumberSatPointers(renumberer));
    // The second link of this class; a link field added to a derived class needs its own call like
    // this one, or it would keep pointing at the old numbering.
    SAT_CHECK(renumberer.Renumber(m_geomLink));
    return 1000;
}

long QxSatGeomEntityBase::CopyTo(QxSatGeomEntityBase* target) const
{
    // The parameter type differs from the base version, so this method hides that one and must
    // call it by qualified name to copy the attribute link and entity id.
    SAT_CHECK(QxSatEntityBase::CopyTo(target));
    target->m_geomId = m_geomId;
    target->m_geomLink = m_geomLink;
    return 1000;
}

QxSatGeomEntityBase* QxSatGeomEntityBase::Get(QxSatFile const& file, int n)
{
    // The downcast is valid because GetKnown has already tested the tag; a nullptr result passes
    // through unchanged.
    return static_cast<QxSatGeomEntityBase*>(GetKnown(file, n, QX_SAT_GEOM_ENTITY_BASE));
}

// ===========================================================================
// QxSatSubtype
// ===========================================================================

QxSatSubtype::QxSatSubtype() {}

QxSatSubtype::~QxSatSubtype() {}

QxSatTypeTag QxSatSubtype::GetType() const { return QX_SAT_SUBTYPE; }

char const* QxSatSubtype::GetTypeName() const { return "internal_subtype_base"; }

long QxSatSubtype::Create(QxSatSubtype*& out) const { return QxSatCreateOf<QxSatSubtype>(out); }

long QxSatSubtype::MakeCopy(QxSatSubtype*& out) const { return QxSatCopyOf(*this, out); }

bool QxSatSubtype::CanSafelyCastToType(QxSatTypeTag tag) const { return tag == QX_SAT_SUBTYPE; }

// The base subtype has no fields, so reading consumes no input and writing emits none. Derived
// classes supply the data.
long QxSatSubtype::Read(QxSatAbstractInput&) { return 1000; }

long QxSatSubtype::Write(QxSatAbstractOutput&) const { return 1000; }

long QxSatSubtype::CopyTo(QxSatSubtype*) const { return 1000; }

// Subtypes are not looked up by record index, so the answer is nullptr for any index.
QxSatSubtype* QxSatSubtype::Get(QxSatFile const&, int) { return nullptr; }

long QxSatSubtype::BuildObjectFactory(QxFactory<QxStdString, QxSatSubtype>& factory)
{
    // Same scheme as the entity table, but with QxSatSubtype as common base, so the two sets of
    // names live in separate factories. Here the keys are single names without a chain of bases.
    static QxSatRegistration<QxSatSubtype> const registrations[] = {
        {"int_cur", &QxSatCreateOf<QxSatSubtypeIntcur, QxSatSubtype>},
        {"exactcur", &QxSatCreateOf<QxSatSubtypeExactcur, QxSatSubtype>},
        {"offsetintcur", &QxSatCreateOf<QxSatSubtypeOffsetIntcur, QxSatSubtype>},
        {"surfintcur", &QxSatCreateOf<QxSatSubtypeIntintcur, QxSatSubtype>},
        {"blndsprngcur", &QxSatCreateOf<QxSatSubtypeSpringintcur, QxSatSubtype>},
        {"parcur", &QxSatCreateOf<QxSatSubtypeParintcur, QxSatSubtype>},
        {"bldcur", &QxSatCreateOf<QxSatSubtypeBlendintcur, QxSatSubtype>},
        {"surfcur", &QxSatCreateOf<QxSatSubtypeSurfintcur, QxSatSubtype>},
        {"offintcur", &QxSatCreateOf<QxSatSubtypeOffintcur, QxSatSubtype>},
        {"projcur", &QxSatCreateOf<QxSatSubtypeProjcur, QxSatSubtype>},
        {"lawintcur", &QxSatCreateOf<QxSatSubtypeLawintcur, QxSatSubtype>},
        {"offsurfintcur", &QxSatCreateOf<QxSatSubtypeOffSurfIntcur, QxSatSubtype>},
        {"spl_sur", &QxSatCreateOf<QxSatSubtypeSplsur, QxSatSubtype>},
        {"exactsur", &QxSatCreateOf<QxSatSubtypeExactsur, QxSatSubtype>},
        {"rotsur", &QxSatCreateOf<QxSatSubtypeRotsur, QxSatSubtype>},
        {"offsur", &QxSatCreateOf<QxSatSubtypeOffsur, QxSatSubtype>},
        {"rulesur", &QxSatCreateOf<QxSatSubtypeRulesur, QxSatSubtype>},
        {"sumsur", &QxSatCreateOf<QxSatSubtypeSumsur, QxSatSubtype>},
        {"tubesur", &QxSatCreateOf<QxSatSubtypeTubesur, QxSatSubtype>},
        {"pipesur", &QxSatCreateOf<QxSatSubtypePipesur, QxSatSubtype>},
        {"netsur", &QxSatCreateOf<QxSatSubtypeNetsur, QxSatSubtype>},
        {"skinsur", &QxSatCreateOf<QxSatSubtypeSkinsur, QxSatSubtype>},
        {"blendsur", &QxSatCreateOf<QxSatSubtypeBlendsur, QxSatSubtype>},
        {"rbblnsur", &QxSatCreateOf<QxSatSubtypeRollingBallBlendsur, QxSatSubtype>},
        {"varblendsur", &QxSatCreateOf<QxSatSubtypeVarBlendsur, QxSatSubtype>},
        {"srfsrfblndsur", &QxSatCreateOf<QxSatSubtypeSrfSrfVBlendsur, QxSatSubtype>},
        {"vertexblendsur", &QxSatCreateOf<QxSatSubtypeVertexBlendsur, QxSatSubtype>},
        {"offsetvbsur", &QxSatCreateOf<QxSatSubtypeOffsetVertexBlendsur, QxSatSubtype>},
        {"sweepsur", &QxSatCreateOf<QxSatSubtypeSweepsur, QxSatSubtype>},
        {"tapersur", &QxSatCreateOf<QxSatSubtypeTapersur, QxSatSubtype>},
        {"edgetapersur", &QxSatCreateOf<QxSatSubtypeEdgeTapersur, QxSatSubtype>},
        {"swepttapersur", &QxSatCreateOf<QxSatSubtypeSweptTapersur, QxSatSubtype>},
        {"orthosur", &QxSatCreateOf<QxSatSubtypeOrthosur, QxSatSubtype>},
        {"lawsur", &QxSatCreateOf<QxSatSubtypeLawsur, QxSatSubtype>},
        {"par_cur_abstract_base", &QxSatCreateOf<QxSatSubtypeParcur, QxSatSubtype>},
        {"exppc", &QxSatCreateOf<QxSatSubtypeExpParcur, QxSatSubtype>},
        {"imppc", &QxSatCreateOf<QxSatSubtypeImpParcur, QxSatSubtype>},
    };
    SAT_CHECK(QxSatRegister(factory, registrations, sizeof registrations / sizeof registrations[0]));
    return 1000;
}

// ===========================================================================
// QxSatSummaryBSplineSurface
// ===========================================================================

QxSatSummaryBSplineSurface::QxSatSummaryBSplineSurface() : m_knotCountU(0), m_knotCountV(0) {}

QxSatSummaryBSplineSurface::~QxSatSummaryBSplineSurface() {}

QxSatTypeTag QxSatSummaryBSplineSurface::GetType() const { return QX_SAT_SUMMARY_BSPLINE_SURFACE; }

char const* QxSatSummaryBSplineSurface::GetTypeName() const { return "summary_bspline_surface"; }

long QxSatSummaryBSplineSurface::Create(QxSatSummaryBSplineSurface*& out) const
{
    return QxSatCreateOf<QxSatSummaryBSplineSurface>(out);
}

long QxSatSummaryBSplineSurface::MakeCopy(QxSatSummaryBSplineSurface*& out) const { return QxSatCopyOf(*this, out); }

bool QxSatSummaryBSplineSurface::CanSafelyCastToType(QxSatTypeTag tag) const
{
    // Stands outside the entity and subtype hierarchies: no base is asked, so their tags give
    // false.
    return tag == QX_SAT_SUMMARY_BSPLINE_SURFACE;
}

namespace {

// A count and that many reals; a negative count has no list.
long ReadCountedReals(QxSatAbstractInput& input, int& count, QxStdVector<double>& values)
{
    SAT_CHECK(input.ReadInt(count));
    // Must come before the cast below: -1 converted to a 64-bit unsigned value is
    // 18446744073709551615, which would be taken as the list length. The count has already been
    // stored in the caller's field at this point, and Write refuses such a negative value later.
    if (count < 0)
        return SAT_FAIL(1001);
    SAT_CHECK(QxSatReadExactList(values, static_cast<std::uint64_t>(count),
                                 [&input](double& value) { return input.ReadReal(value); }));
    return 1000;
}

// The count must be the list's size, or the text would not read back.
long WriteCountedReals(QxSatAbstractOutput& output, int count, QxStdVector<double> const& values)
{
    // Runs before any output, so a mismatch leaves no half-written list. A count of 4 with 3
    // values is refused, since a reader would take the next field as the fourth value. The sign is
    // tested first because -1 cast to 32 bits unsigned becomes 4294967295.
    SAT_CHECK(qx_assert2(count >= 0 && static_cast<std::uint32_t>(count) == values.size(), kSource, __LINE__,
                         1005L));
    SAT_CHECK(output.WriteInt(count));
    for (std::uint32_t i = 0; i < values.size(); ++i)
        SAT_CHECK(output.WriteReal(values[i]));
    return 1000;
}

} // namespace

long QxSatSummaryBSplineSurface::Read(QxSatAbstractInput& input)
{
    // Each count stands directly before its own list, U before V. The input 2 0 1 3 0 0.5 1 gives
    // U two knots {0, 1} and V three knots {0, 0.5, 1}.
    SAT_CHECK(ReadCountedReals(input, m_knotCountU, m_knotsU));
    SAT_CHECK(ReadCountedReals(input, m_knotCountV, m_knotsV));
    return 1000;
}

long QxSatSummaryBSplineSurface::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(WriteCountedReals(output, m_knotCountU, m_knotsU));
    SAT_CHECK(WriteCountedReals(output, m_knotCountV, m_knotsV));
    return 1000;
}

long QxSatSummaryBSplineSurface::CopyTo(QxSatSummaryBSplineSurface* target) const
{
    target->m_knotCountU = m_knotCountU;
    target->m_knotsU = m_knotsU;
    // Assignment of the list returns no code, so its success is checked on the target afterwards.
    // If this check fails, the V data has not been copied yet and the target is only partly
    // updated.
    SAT_CHECK(QxFOIsOkay(target->m_knotsU));
    target->m_knotCountV = m_knotCountV;
    target->m_knotsV = m_knotsV;
    SAT_CHECK(QxFOIsOkay(target->m_knotsV));
    return 1000;
}

QxSatSummaryBSplineSurface* QxSatSummaryBSplineSurface::Get(QxSatFile const&, int) { return nullptr; }

// Registers nothing and leaves the factory as it was, yet reports 1000, so a caller can treat it
// like the other two builders.
long QxSatSummaryBSplineSurface::BuildObjectFactory(QxFactory<QxStdString, QxSatSummaryBSplineSurface>&)
{
    return 1000;
}
