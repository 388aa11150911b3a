// The SAT parameter-space curve record, its definition and the par_cur subtypes.

namespace {
char const* const kSource = "Convertia/src/QxSatAuto";
} // namespace

#include "QxSatInternal.h"

// ===========================================================================
// Definition
// ===========================================================================

QxSatPcurveBase::QxSatPcurveBase() : m_sense(false), m_parCur(nullptr), m_extraReal1(0.0), m_extraReal2(0.0) {}

// Nothing is deleted here. The subtype that m_parCur points to is not this object's to free, and
// CopyTo counts on that when it lets two definitions point to the same one.
QxSatPcurveBase::~QxSatPcurveBase() {}

QxSatTypeTag QxSatPcurveBase::GetType() const { return QX_SAT_PCURVE_BASE; }

char const* QxSatPcurveBase::GetTypeName() const { return "lower-pcurve"; }

long QxSatPcurveBase::Create(QxSatPcurveBase*& out) const { return QxSatCreateOf<QxSatPcurveBase>(out); }

long QxSatPcurveBase::MakeCopy(QxSatPcurveBase*& out) const { return QxSatCopyOf(*this, out); }

// Matches the exact tag of this class and nothing else.
bool QxSatPcurveBase::CanSafelyCastToType(QxSatTypeTag tag) const { return tag == QX_SAT_PCURVE_BASE; }

// Takes the fields in file order: sense word, par_cur subtype, then two reals from version 105 on.
// Write must keep the same order and the same version limit, or a written definition cannot be
// read back.
long QxSatPcurveBase::Read(QxSatAbstractInput& input)
{
    // The word for false comes first and the word for true second, as in the FALSE and TRUE pairs
    // of the other records, so "reversed" sets m_sense to true.
    SAT_CHECK(input.ReadLogical(m_sense, "forward", "reversed"));
    SAT_CHECK(input.ReadSubtype(m_parCur));
    if (input.GetVersion() >= 105) {
        SAT_CHECK(input.ReadReal(m_extraReal1));
        SAT_CHECK(input.ReadReal(m_extraReal2));
    } else {
        // An older file has no such reals. Zeroing them keeps values from an earlier Read of this
        // object from surviving: version 104 ends here with 0.0 twice, version 105 reads both.
        m_extraReal1 = 0.0;
        m_extraReal2 = 0.0;
    }
    return 1000;
}

long QxSatPcurveBase::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(output.WriteLogical(m_sense, "forward", "reversed"));
    SAT_CHECK(output.WriteSubtype(m_parCur));
    // Below version 105 the two reals are dropped without an error, so a nonzero value does not
    // survive a round trip through version 104.
    if (output.GetVersion() >= 105) {
        SAT_CHECK(output.WriteReal(m_extraReal1));
        SAT_CHECK(output.WriteReal(m_extraReal2));
    }
    return 1000;
}

long QxSatPcurveBase::CopyTo(QxSatPcurveBase* target) const
{
    target->m_sense = m_sense;
    // The pointer itself is copied, not the subtype behind it. Source and target share one object
    // afterwards, unlike the B-spline and surface of QxSatSubtypeExpParcur, which are cloned.
    target->m_parCur = m_parCur;
    target->m_extraReal1 = m_extraReal1;
    target->m_extraReal2 = m_extraReal2;
    return 1000;
}

QxSatPcurveBase* QxSatPcurveBase::Get(QxSatFile const&, int) { return nullptr; }

// Registers nothing and still reports success, since this definition has no variants to choose by
// name.
long QxSatPcurveBase::BuildObjectFactory(QxFactory<QxStdString, QxSatPcurveBase>&) { return 1000; }

// ===========================================================================
// Record
// ===========================================================================

QX_SAT_DEFINE_ENTITY(QxSatEntityPcurve, QxSatGeomEntityBase, QX_SAT_ENTITY_PCURVE, "pcurve")

QxSatEntityPcurve::QxSatEntityPcurve() : m_referenceKind(0), m_curve(-1), m_extraReal1(0.0), m_extraReal2(0.0) {}

// The reference kind decides the layout of the rest. Zero means that the definition follows
// inline; another value, negative ones included, means a pointer to a curve record, followed by
// two reals from version 105 on.
long QxSatEntityPcurve::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatGeomEntityBase::Read(input));
    SAT_CHECK(input.ReadInt(m_referenceKind));
    if (m_referenceKind == 0) {
        // On this path m_curve and the record's own two reals are left as they were, which on a
        // fresh record is -1 and 0.0. The definition reads its own pair of reals under its own
        // version test.
        SAT_CHECK(m_definition.Read(input));
        return 1000;
    }
    SAT_CHECK(input.ReadPointer(m_curve));
    // The same limit as the test for 105 or later in the definition, written from the other side:
    // 104 stops here with zeros, 105 goes on to the reals.
    if (input.GetVersion() <= 104) {
        m_extraReal1 = 0.0;
        m_extraReal2 = 0.0;
        return 1000;
    }
    SAT_CHECK(input.ReadReal(m_extraReal1));
    SAT_CHECK(input.ReadReal(m_extraReal2));
    return 1000;
}

long QxSatEntityPcurve::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatGeomEntityBase::Write(output));
    SAT_CHECK(output.WriteInt(m_referenceKind));
    // Must branch just as Read does. The kind has already been written, so a reader will expect
    // the matching layout next.
    if (m_referenceKind == 0) {
        SAT_CHECK(m_definition.Write(output));
        return 1000;
    }
    SAT_CHECK(output.WritePointer(m_curve));
    if (output.GetVersion() > 104) {
        SAT_CHECK(output.WriteReal(m_extraReal1));
        SAT_CHECK(output.WriteReal(m_extraReal2));
    }
    return 1000;
}

long QxSatEntityPcurve::RenumberSatPointers(QxSatRenumberer const& renumberer)
{
    SAT_CHECK(QxSatGeomEntityBase::RenumberSatPointers(renumberer));
    // Runs for both kinds of record, so a record with an inline definition passes its unused
    // m_curve, -1 by default, to the renumberer too.
    SAT_CHECK(renumberer.Renumber(m_curve));
    return 1000;
}

long QxSatEntityPcurve::CopyTo(QxSatEntityPcurve* target) const
{
    SAT_CHECK(QxSatGeomEntityBase::CopyTo(target));
    target->m_referenceKind = m_referenceKind;
    // Both alternatives are copied whatever the kind, so the target matches the source even in the
    // fields that Write would skip.
    SAT_CHECK(m_definition.CopyTo(&target->m_definition));
    target->m_curve = m_curve;
    target->m_extraReal1 = m_extraReal1;
    target->m_extraReal2 = m_extraReal2;
    return 1000;
}

// ===========================================================================
// Subtypes
// ===========================================================================

QX_SAT_DEFINE_SUBTYPE(QxSatSubtypeParcur, QxSatSubtype, QX_SAT_SUBTYPE_PARCUR, "par_cur_abstract_base")

QxSatSubtypeParcur::QxSatSubtypeParcur() {}

QxSatSubtypeParcur::~QxSatSubtypeParcur() {}

long QxSatSubtypeParcur::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatSubtype::Read(input));
    return 1000;
}

long QxSatSubtypeParcur::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatSubtype::Write(output));
    return 1000;
}

long QxSatSubtypeParcur::CopyTo(QxSatSubtypeParcur* target) const
{
    SAT_CHECK(QxSatSubtype::CopyTo(target));
    return 1000;
}

QX_SAT_DEFINE_SUBTYPE(QxSatSubtypeExpParcur, QxSatSubtypeParcur, QX_SAT_SUBTYPE_EXP_PARCUR, "exppc")

QxSatSubtypeExpParcur::QxSatSubtypeExpParcur() : m_fitTolerance(0.0), m_extraReal(0.0) {}

QxSatSubtypeExpParcur::~QxSatSubtypeExpParcur() {}

// The base part has to be read first, then the B-spline, the tolerance, the optional real and the
// surface. A failed step ends the read and leaves the earlier fields already replaced.
long QxSatSubtypeExpParcur::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatSubtypeParcur::Read(input));
    SAT_CHECK(QxSatReadOwnedBSpline(input, 2, m_bsplineCurve));
    SAT_CHECK(input.ReadReal(m_fitTolerance));
    // Both conditions must hold before the real is in the text, and Write repeats them. At version
    // 1099 it is absent, at 1100 it is present, and in a file for which the first test is true it
    // is absent at both.
    if (!input.IsAutodeskShapeManagerFile() && input.GetVersion() >= 1100)
        SAT_CHECK(input.ReadReal(m_extraReal));
    SAT_CHECK(QxSatReadOwnedSurface(input, m_surface));
    return 1000;
}

long QxSatSubtypeExpParcur::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatSubtypeParcur::Write(output));
    SAT_CHECK(output.WriteBSplineCurve(2, m_bsplineCurve.get()));
    SAT_CHECK(output.WriteReal(m_fitTolerance));
    // Layout only: Read has no step that corresponds to this line break.
    SAT_CHECK(output.WriteNewLine());
    if (!output.IsAutodeskShapeManagerFile() && output.GetVersion() >= 1100)
        SAT_CHECK(output.WriteReal(m_extraReal));
    SAT_CHECK(output.WriteSurface(m_surface.get()));
    return 1000;
}

long QxSatSubtypeExpParcur::CopyTo(QxSatSubtypeExpParcur* target) const
{
    SAT_CHECK(QxSatSubtypeParcur::CopyTo(target));
    // The B-spline and the surface are owned through smart pointers, so the target gets objects of
    // its own and either side can be destroyed first.
    SAT_CHECK(QxSatCopyOwned(m_bsplineCurve, target->m_bsplineCurve));
    target->m_fitTolerance = m_fitTolerance;
    target->m_extraReal = m_extraReal;
    SAT_CHECK(QxSatCopyOwned(m_surface, target->m_surface));
    return 1000;
}

QX_SAT_DEFINE_SUBTYPE(QxSatSubtypeImpParcur, QxSatSubtypeParcur, QX_SAT_SUBTYPE_IMP_PARCUR, "imppc")

QxSatSubtypeImpParcur::QxSatSubtypeImpParcur() : m_onFirstSurface(false) {}

QxSatSubtypeImpParcur::~QxSatSubtypeImpParcur() {}

long QxSatSubtypeImpParcur::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatSubtypeParcur::Read(input));
    SAT_CHECK(m_intcurve.Read(input));
    // "surf1" is the word for true here, so the pair runs against the numbers: reading "surf2"
    // gives false. Write must pass the words in this same order.
    SAT_CHECK(input.ReadLogical(m_onFirstSurface, "surf2", "surf1"));
    return 1000;
}

long QxSatSubtypeImpParcur::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatSubtypeParcur::Write(output));
    SAT_CHECK(m_intcurve.Write(output));
    SAT_CHECK(output.WriteLogical(m_onFirstSurface, "surf2", "surf1"));
    return 1000;
}

long QxSatSubtypeImpParcur::CopyTo(QxSatSubtypeImpParcur* target) const
{
    SAT_CHECK(QxSatSubtypeParcur::CopyTo(target));
    // The nested curve is a member held by value and is copied in place, so there is no pointer to
    // clone or to free.
    SAT_CHECK(m_intcurve.CopyTo(&target->m_intcurve));
    target->m_onFirstSurface = m_onFirstSurface;
    return 1000;
}
