// The SAT sweep, law and taper surface subtypes.

namespace {
// First argument of the text copy in sweepsur and the source name given to the assertion in
// lawsur.
char const* const kSource = "Convertia/src/QxSatAuto";
} // namespace

#include "QxSatInternal.h"

// ===========================================================================
// Sweep surface
// ===========================================================================

QX_SAT_DEFINE_SUBTYPE(QxSatSubtypeSweepsur, QxSatSubtype, QX_SAT_SUBTYPE_SWEEPSUR, "sweepsur")

QxSatSubtypeSweepsur::QxSatSubtypeSweepsur() : m_firstNormal(false), m_secondNormal(false), m_sweepValues() {}

QxSatSubtypeSweepsur::~QxSatSubtypeSweepsur() {}

namespace {

// The elements of the eight sweep values a file of the version gives.
bool SweepValuePresent(unsigned int version, int index)
{
    // The last two values, 6 and 7, are present at every version. The first six are split at 500,
    // so a version 400 file holds values 0, 1, 2, 3, 6 and 7, six in all, and a version 500 file
    // holds 4, 5, 6 and 7.
    if (index >= 6)
        return true;
    // Index is below 6 at this point, so the second case means just 4 and 5.
    return version < 500 ? index < 4 : index >= 4;
}

} // namespace

// The frame, given by an origin and three axes, is present at every version. Three things vary:
// the leading word, the choice of sweep values, and the laws, which start at 400. Versions 400 to
// 499 therefore combine the six older values with the laws.
long QxSatSubtypeSweepsur::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatSubtype::Read(input));
    unsigned int version = input.GetVersion();
    // The word stands before everything this class reads itself, so a wrong answer here shifts all
    // the items after it. It needs version 1600 or later and a file that is not from Autodesk
    // ShapeManager.
    if (!input.IsAutodeskShapeManagerFile() && version >= 1600)
        SAT_CHECK(input.ReadWord(m_leadingWord));
    SAT_CHECK(input.ReadLogical(m_firstNormal, "angled", "normal"));
    SAT_CHECK(QxSatReadOwnedCurve(input, m_profile));
    SAT_CHECK(QxSatReadOwnedCurve(input, m_path));
    SAT_CHECK(input.ReadLogical(m_secondNormal, "angled", "normal"));
    SAT_CHECK(input.ReadVector(m_direction));
    SAT_CHECK(input.ReadPosition(m_frameOrigin));
    SAT_CHECK(input.ReadVector(m_frameAxis1));
    SAT_CHECK(input.ReadVector(m_frameAxis2));
    SAT_CHECK(input.ReadVector(m_frameAxis3));
    // Each value is stored at its own index, not packed together, so a given element means the
    // same for every version. Values the file does not give keep their earlier contents, which are
    // zero in a new object.
    for (int i = 0; i < 8; ++i)
        if (SweepValuePresent(version, i))
            SAT_CHECK(input.ReadReal(m_sweepValues[i]));
    if (version >= 400)
        for (QxSatLaw& law : m_sweepLaws)
            SAT_CHECK(law.Read(input));
    SAT_CHECK(m_splineData.Read(input));
    return 1000;
}

long QxSatSubtypeSweepsur::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatSubtype::Write(output));
    unsigned int version = output.GetVersion();
    if (!output.IsAutodeskShapeManagerFile() && version >= 1600) {
        // The state of the word is checked only when it is about to be written. For older versions
        // and Autodesk ShapeManager output the word is not needed and its state plays no part.
        SAT_CHECK(QxFOIsOkay(m_leadingWord));
        SAT_CHECK(output.WriteWord(m_leadingWord));
    }
    SAT_CHECK(output.WriteLogical(m_firstNormal, "angled", "normal"));
    SAT_CHECK(output.WriteCurve(m_profile.get()));
    SAT_CHECK(output.WriteCurve(m_path.get()));
    SAT_CHECK(output.WriteLogical(m_secondNormal, "angled", "normal"));
    SAT_CHECK(output.WriteVector(m_direction));
    SAT_CHECK(output.WritePosition(m_frameOrigin));
    SAT_CHECK(output.WriteVector(m_frameAxis1));
    SAT_CHECK(output.WriteVector(m_frameAxis2));
    SAT_CHECK(output.WriteVector(m_frameAxis3));
    // Shares SweepValuePresent with Read, which keeps the two selections alike. Values that the
    // output version has no place for are skipped without an error.
    for (int i = 0; i < 8; ++i)
        if (SweepValuePresent(version, i))
            SAT_CHECK(output.WriteReal(m_sweepValues[i]));
    if (version >= 400)
        for (QxSatLaw const& law : m_sweepLaws)
            SAT_CHECK(law.Write(output));
    SAT_CHECK(m_splineData.Write(output));
    return 1000;
}

long QxSatSubtypeSweepsur::CopyTo(QxSatSubtypeSweepsur* target) const
{
    SAT_CHECK(QxSatSubtype::CopyTo(target));
    SAT_CHECK(QxSatCopyText(kSource, m_leadingWord, target->m_leadingWord));
    target->m_firstNormal = m_firstNormal;
    SAT_CHECK(QxSatCopyOwned(m_profile, target->m_profile));
    SAT_CHECK(QxSatCopyOwned(m_path, target->m_path));
    target->m_secondNormal = m_secondNormal;
    target->m_direction = m_direction;
    target->m_frameOrigin = m_frameOrigin;
    target->m_frameAxis1 = m_frameAxis1;
    target->m_frameAxis2 = m_frameAxis2;
    target->m_frameAxis3 = m_frameAxis3;
    // All eight values are copied, including those the source file did not give, so the copy does
    // not depend on a version. The bounds 8 here and 3 below have to follow the sizes of the two
    // arrays.
    for (int i = 0; i < 8; ++i)
        target->m_sweepValues[i] = m_sweepValues[i];
    for (int i = 0; i < 3; ++i)
        SAT_CHECK(m_sweepLaws[i].CopyTo(&target->m_sweepLaws[i]));
    SAT_CHECK(m_splineData.CopyTo(&target->m_splineData));
    return 1000;
}

// ===========================================================================
// Law surface
// ===========================================================================

QX_SAT_DEFINE_SUBTYPE(QxSatSubtypeLawsur, QxSatSubtype, QX_SAT_SUBTYPE_LAWSUR, "lawsur")

QxSatSubtypeLawsur::QxSatSubtypeLawsur() : m_oldParams(), m_lawCount(0) {}

// The wrappers have to be released explicitly, with the count that goes with the array. In a new
// object that count is zero.
QxSatSubtypeLawsur::~QxSatSubtypeLawsur() { QxSatReleaseWrappers(m_laws, m_lawCount); }

// The single law comes first, then the counted list of wrapped laws, then the spline data at every
// version. Only the old parameters depend on the version, and they end at 499.
long QxSatSubtypeLawsur::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatSubtype::Read(input));
    if (input.GetVersion() < 500)
        for (double& value : m_oldParams)
            SAT_CHECK(input.ReadReal(value));
    SAT_CHECK(m_law.Read(input));
    SAT_CHECK(QxSatReadWrappers(input, m_laws, m_lawCount));
    SAT_CHECK(m_splineData.Read(input));
    return 1000;
}

long QxSatSubtypeLawsur::Write(QxSatAbstractOutput& output) const
{
    // Checked before anything is written, so a mismatch adds nothing to the output. The sign is
    // tested first because the cast would turn a count of -1 into 4294967295; the comparison with
    // the array size is then made between unsigned values.
    SAT_CHECK(qx_assert2(m_lawCount >= 0 && static_cast<std::uint32_t>(m_lawCount) == m_laws.size(), kSource,
                         __LINE__, 1005L));
    SAT_CHECK(QxSatSubtype::Write(output));
    if (output.GetVersion() < 500)
        for (double value : m_oldParams)
            SAT_CHECK(output.WriteReal(value));
    SAT_CHECK(m_law.Write(output));
    SAT_CHECK(QxSatWriteWrappers(output, m_laws, m_lawCount));
    SAT_CHECK(m_splineData.Write(output));
    return 1000;
}

long QxSatSubtypeLawsur::CopyTo(QxSatSubtypeLawsur* target) const
{
    SAT_CHECK(QxSatSubtype::CopyTo(target));
    for (int i = 0; i < 4; ++i)
        target->m_oldParams[i] = m_oldParams[i];
    SAT_CHECK(m_law.CopyTo(&target->m_law));
    // The count of the target is not assigned here but handed to the helper together with the
    // array, as the two must agree for Write and for the destructor. The member pointer tells the
    // helper which part of a wrapper holds the law.
    SAT_CHECK(QxSatCopyWrappers(m_laws, target->m_laws, target->m_lawCount, &QxSatLawWrapper::m_law));
    SAT_CHECK(m_splineData.CopyTo(&target->m_splineData));
    return 1000;
}

// ===========================================================================
// Taper surfaces
// ===========================================================================

QX_SAT_DEFINE_SUBTYPE(QxSatSubtypeTapersur, QxSatSubtype, QX_SAT_SUBTYPE_TAPERSUR, "tapersur")

QxSatSubtypeTapersur::QxSatSubtypeTapersur() : m_oldInt(0), m_taperValue(0.0) {}

QxSatSubtypeTapersur::~QxSatSubtypeTapersur() {}

// Progenitor and curve are common to all versions; after them the layouts share nothing. Version
// 299 has two ranges and an integer, 300 adds the discontinuities, and 500 replaces all of these
// with a parameter curve, the taper value and the spline data.
long QxSatSubtypeTapersur::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatSubtype::Read(input));
    unsigned int version = input.GetVersion();
    SAT_CHECK(QxSatReadOwnedSurface(input, m_progenitor));
    SAT_CHECK(QxSatReadOwnedCurve(input, m_curve));
    if (version < 500) {
        SAT_CHECK(input.ReadInterval(m_uRange));
        SAT_CHECK(input.ReadInterval(m_vRange));
        SAT_CHECK(input.ReadInt(m_oldInt));
        if (version >= 300) {
            SAT_CHECK(m_uDiscontinuities.Read(input));
            SAT_CHECK(m_vDiscontinuities.Read(input));
        }
        // Ends only the part of this class. The result is the same as for the newer layout, so a
        // derived Read goes on with its own members after either of them.
        return 1000;
    }
    // The argument 2 has to be the same in the matching WriteBSplineCurve call.
    SAT_CHECK(QxSatReadOwnedBSpline(input, 2, m_parameterCurve));
    SAT_CHECK(input.ReadReal(m_taperValue));
    SAT_CHECK(m_splineData.Read(input));
    return 1000;
}

// Has the same early return as Read. Below 500 the parameter curve, the taper value and the spline
// data are not written, even when they are set.
long QxSatSubtypeTapersur::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatSubtype::Write(output));
    unsigned int version = output.GetVersion();
    SAT_CHECK(output.WriteSurface(m_progenitor.get()));
    SAT_CHECK(output.WriteCurve(m_curve.get()));
    if (version < 500) {
        SAT_CHECK(output.WriteInterval(m_uRange));
        SAT_CHECK(output.WriteInterval(m_vRange));
        SAT_CHECK(output.WriteInt(m_oldInt));
        if (version >= 300) {
            SAT_CHECK(m_uDiscontinuities.Write(output));
            SAT_CHECK(m_vDiscontinuities.Write(output));
        }
        return 1000;
    }
    SAT_CHECK(output.WriteBSplineCurve(2, m_parameterCurve.get()));
    SAT_CHECK(output.WriteReal(m_taperValue));
    SAT_CHECK(m_splineData.Write(output));
    return 1000;
}

// Covers the members of both layouts regardless of version. The order differs from that of the
// file, which does no harm because no step depends on another.
long QxSatSubtypeTapersur::CopyTo(QxSatSubtypeTapersur* target) const
{
    SAT_CHECK(QxSatSubtype::CopyTo(target));
    SAT_CHECK(QxSatCopyOwned(m_progenitor, target->m_progenitor));
    SAT_CHECK(QxSatCopyOwned(m_curve, target->m_curve));
    target->m_uRange = m_uRange;
    target->m_vRange = m_vRange;
    target->m_oldInt = m_oldInt;
    SAT_CHECK(QxSatCopyOwned(m_parameterCurve, target->m_parameterCurve));
    target->m_taperValue = m_taperValue;
    SAT_CHECK(m_splineData.CopyTo(&target->m_splineData));
    SAT_CHECK(QxSatCopyDiscontinuities(m_uDiscontinuities, target->m_uDiscontinuities));
    SAT_CHECK(QxSatCopyDiscontinuities(m_vDiscontinuities, target->m_vDiscontinuities));
    return 1000;
}

// Adds one direction to the taper data. It serves in turn as the base of swepttapersur, so its
// member lies between the taper data and the values of that class.
QX_SAT_DEFINE_SUBTYPE(QxSatSubtypeEdgeTapersur, QxSatSubtypeTapersur, QX_SAT_SUBTYPE_EDGE_TAPERSUR, "edgetapersur")

QxSatSubtypeEdgeTapersur::QxSatSubtypeEdgeTapersur() {}

QxSatSubtypeEdgeTapersur::~QxSatSubtypeEdgeTapersur() {}

long QxSatSubtypeEdgeTapersur::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatSubtypeTapersur::Read(input));
    // Read at every version, directly after whichever taper layout the base has consumed. In a
    // version 400 file it follows the discontinuities, in a version 500 file the spline data.
    SAT_CHECK(input.ReadUnitVector(m_edgeDirection));
    return 1000;
}

long QxSatSubtypeEdgeTapersur::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatSubtypeTapersur::Write(output));
    SAT_CHECK(output.WriteUnitVector(m_edgeDirection));
    return 1000;
}

long QxSatSubtypeEdgeTapersur::CopyTo(QxSatSubtypeEdgeTapersur* target) const
{
    SAT_CHECK(QxSatSubtypeTapersur::CopyTo(target));
    target->m_edgeDirection = m_edgeDirection;
    return 1000;
}

QX_SAT_DEFINE_SUBTYPE(QxSatSubtypeSweptTapersur, QxSatSubtypeEdgeTapersur, QX_SAT_SUBTYPE_SWEPT_TAPERSUR,
                      "swepttapersur")

QxSatSubtypeSweptTapersur::QxSatSubtypeSweptTapersur() : m_sweptValue1(0.0), m_sweptValue2(0.0) {}

QxSatSubtypeSweptTapersur::~QxSatSubtypeSweptTapersur() {}

// Third level of the chain: taper data, edge direction, then two reals. Each level calls only its
// direct parent, so skipping one would lose the direction and shift the reals.
long QxSatSubtypeSweptTapersur::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatSubtypeEdgeTapersur::Read(input));
    SAT_CHECK(input.ReadReal(m_sweptValue1));
    SAT_CHECK(input.ReadReal(m_sweptValue2));
    return 1000;
}

long QxSatSubtypeSweptTapersur::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatSubtypeEdgeTapersur::Write(output));
    SAT_CHECK(output.WriteReal(m_sweptValue1));
    SAT_CHECK(output.WriteReal(m_sweptValue2));
    return 1000;
}

// Calls the edge version by its qualified name. Going straight to the tapersur CopyTo would
// compile as well, but would leave m_edgeDirection uncopied.
long QxSatSubtypeSweptTapersur::CopyTo(QxSatSubtypeSweptTapersur* target) const
{
    SAT_CHECK(QxSatSubtypeEdgeTapersur::CopyTo(target));
    target->m_sweptValue1 = m_sweptValue1;
    target->m_sweptValue2 = m_sweptValue2;
    return 1000;
}

// Derives from the taper class directly, not from the edge variant, so it has no edge direction.
// Its only addition is a flag.
QX_SAT_DEFINE_SUBTYPE(QxSatSubtypeOrthosur, QxSatSubtypeTapersur, QX_SAT_SUBTYPE_ORTHOSUR, "orthosur")

QxSatSubtypeOrthosur::QxSatSubtypeOrthosur() : m_forward(false) {}

QxSatSubtypeOrthosur::~QxSatSubtypeOrthosur() {}

long QxSatSubtypeOrthosur::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatSubtypeTapersur::Read(input));
    // The words stand in the opposite order to the "forward", "reversed" pairs used for the
    // m_reversed flags, in keeping with a member named for the forward sense. Write has to use the
    // same order, or the flag would be inverted after writing and reading back.
    SAT_CHECK(input.ReadLogical(m_forward, "reversed", "forward"));
    return 1000;
}

long QxSatSubtypeOrthosur::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatSubtypeTapersur::Write(output));
    SAT_CHECK(output.WriteLogical(m_forward, "reversed", "forward"));
    return 1000;
}

long QxSatSubtypeOrthosur::CopyTo(QxSatSubtypeOrthosur* target) const
{
    SAT_CHECK(QxSatSubtypeTapersur::CopyTo(target));
    target->m_forward = m_forward;
    return 1000;
}
