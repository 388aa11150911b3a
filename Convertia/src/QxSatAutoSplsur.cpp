// The SAT spline-surface subtypes.

namespace {
// First argument of the QxSatCopyText calls in the CopyTo methods below. It is declared ahead of
// the include, so code that the header brings in can name it as well.
char const* const kSource = "Convertia/src/QxSatAuto";
} // namespace

#include "QxSatInternal.h"

namespace {

// The ranges and discontinuities older files carry where newer ones have the
// spl_sur data.
long ReadOldRanges(QxSatAbstractInput& input, QxSatInterval& u, QxSatInterval& v, QxSatDiscontinuityInfo& du,
                   QxSatDiscontinuityInfo& dv)
{
    // The order is both ranges, then both discontinuity sets, with u ahead of v in each pair.
    // Rotsur and sumsur call this only below version 500, so in practice the discontinuities are
    // read for versions 300 to 499. At version 299 du and dv keep whatever they held before the
    // call.
    SAT_CHECK(input.ReadInterval(u));
    SAT_CHECK(input.ReadInterval(v));
    if (input.GetVersion() >= 300) {
        SAT_CHECK(du.Read(input));
        SAT_CHECK(dv.Read(input));
    }
    return 1000;
}

// Mirrors ReadOldRanges step for step, with the same threshold of 300. Nothing written here marks
// whether discontinuities follow, so a reader can tell only from the version. Any change to order
// or threshold has to be made in both functions.
long WriteOldRanges(QxSatAbstractOutput& output, QxSatInterval const& u, QxSatInterval const& v,
                    QxSatDiscontinuityInfo const& du, QxSatDiscontinuityInfo const& dv)
{
    SAT_CHECK(output.WriteInterval(u));
    SAT_CHECK(output.WriteInterval(v));
    if (output.GetVersion() >= 300) {
        SAT_CHECK(du.Write(output));
        SAT_CHECK(dv.Write(output));
    }
    return 1000;
}

} // namespace

// ===========================================================================
// spl_sur
// ===========================================================================

QX_SAT_DEFINE_SUBTYPE(QxSatSubtypeSplsur, QxSatSubtype, QX_SAT_SUBTYPE_SPLSUR, "spl_sur")

QxSatSubtypeSplsur::QxSatSubtypeSplsur() : m_fitTolerance(0.0), m_summaryFitTolerance(0.0) {}

QxSatSubtypeSplsur::~QxSatSubtypeSplsur() {}

// Two layouts share this method. Below 500, or with the form "full", the data is a B-spline
// surface; otherwise it is a summary or a pair of ranges, followed by closures and singularities.
// Version 102 gives the surface alone, 103 adds the fit tolerance, 300 adds the discontinuities,
// and 500 puts the form word in front. Members belonging to the layout not taken keep their
// earlier values.
long QxSatSubtypeSplsur::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatSubtype::Read(input));
    unsigned int version = input.GetVersion();
    if (version >= 500)
        SAT_CHECK(input.ReadEnum(m_approxForm));
    // The version is tested first because below 500 no form word has been read, and m_approxForm
    // then says nothing about this input. The short circuit settles the branch without looking at
    // it.
    if (version < 500 || m_approxForm == "full") {
        // The reader makes the surface through a raw pointer, and QxSatReadOwned connects that
        // result to the owning member. The lambda holds input by reference, so it is only good for
        // the duration of this call.
        SAT_CHECK(QxSatReadOwned(m_approxSurface,
                                 [&input](QxSatBSplineSurface*& made) { return input.ReadBSplineSurface(made); }));
        if (version >= 103)
            SAT_CHECK(input.ReadReal(m_fitTolerance));
    } else {
        // Every form word other than "full" and "summary" takes the else branch and is read as two
        // ranges. The closures and singularities after it belong to both cases.
        if (m_approxForm == "summary") {
            SAT_CHECK(m_summarySurface.Read(input));
            SAT_CHECK(input.ReadReal(m_summaryFitTolerance));
        } else {
            SAT_CHECK(input.ReadInterval(m_uRange));
            SAT_CHECK(input.ReadInterval(m_vRange));
        }
        SAT_CHECK(input.ReadEnum(m_uClosure));
        SAT_CHECK(input.ReadEnum(m_vClosure));
        SAT_CHECK(input.ReadEnum(m_uSingularity));
        SAT_CHECK(input.ReadEnum(m_vSingularity));
    }
    // Common tail of both layouts. For 500 and later the test is always true; it matters only for
    // the older full layout, where versions below 300 end after the surface and its tolerance.
    if (version >= 300) {
        SAT_CHECK(m_uDiscontinuities.Read(input));
        SAT_CHECK(m_vDiscontinuities.Read(input));
    }
    return 1000;
}

// Follows the branches of Read exactly. The layout depends on the version of the output and on
// m_approxForm, not on the version the data came from. At version 700 with the form "summary" the
// sequence is form word, summary surface, its tolerance, two closures, two singularities, newline,
// then the discontinuities.
long QxSatSubtypeSplsur::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatSubtype::Write(output));
    unsigned int version = output.GetVersion();
    if (version >= 500)
        SAT_CHECK(output.WriteEnum(m_approxForm));
    // Below 500 the surface is written whatever m_approxForm holds, since that layout has no form
    // word that could announce anything else.
    if (version < 500 || m_approxForm == "full") {
        SAT_CHECK(output.WriteBSplineSurface(m_approxSurface.get()));
        if (version >= 103)
            SAT_CHECK(output.WriteReal(m_fitTolerance));
    } else {
        if (m_approxForm == "summary") {
            SAT_CHECK(m_summarySurface.Write(output));
            SAT_CHECK(output.WriteReal(m_summaryFitTolerance));
        } else {
            SAT_CHECK(output.WriteInterval(m_uRange));
            SAT_CHECK(output.WriteInterval(m_vRange));
        }
        SAT_CHECK(output.WriteEnum(m_uClosure));
        SAT_CHECK(output.WriteEnum(m_vClosure));
        SAT_CHECK(output.WriteEnum(m_uSingularity));
        SAT_CHECK(output.WriteEnum(m_vSingularity));
    }
    // Read has no step that matches this newline. It is written at every version, even when no
    // discontinuities follow it.
    SAT_CHECK(output.WriteNewLine());
    if (version >= 300) {
        SAT_CHECK(m_uDiscontinuities.Write(output));
        SAT_CHECK(m_vDiscontinuities.Write(output));
    }
    return 1000;
}

// Copies the members of both layouts without looking at m_approxForm, so the copy can be written
// under the same conditions as the source. The target must not be null, because its members are
// addressed without a test. Steps that can fail, such as text and owned objects, are checked;
// plain values are assigned.
long QxSatSubtypeSplsur::CopyTo(QxSatSubtypeSplsur* target) const
{
    SAT_CHECK(QxSatSubtype::CopyTo(target));
    SAT_CHECK(QxSatCopyText(kSource, m_approxForm, target->m_approxForm));
    SAT_CHECK(QxSatCopyOwned(m_approxSurface, target->m_approxSurface));
    target->m_fitTolerance = m_fitTolerance;
    SAT_CHECK(m_summarySurface.CopyTo(&target->m_summarySurface));
    target->m_summaryFitTolerance = m_summaryFitTolerance;
    target->m_uRange = m_uRange;
    target->m_vRange = m_vRange;
    SAT_CHECK(QxSatCopyText(kSource, m_uClosure, target->m_uClosure));
    SAT_CHECK(QxSatCopyText(kSource, m_vClosure, target->m_vClosure));
    SAT_CHECK(QxSatCopyText(kSource, m_uSingularity, target->m_uSingularity));
    SAT_CHECK(QxSatCopyText(kSource, m_vSingularity, target->m_vSingularity));
    SAT_CHECK(QxSatCopyDiscontinuities(m_uDiscontinuities, target->m_uDiscontinuities));
    SAT_CHECK(QxSatCopyDiscontinuities(m_vDiscontinuities, target->m_vDiscontinuities));
    return 1000;
}

// ===========================================================================
// Kinds of spl_sur
// ===========================================================================

QX_SAT_DEFINE_SUBTYPE(QxSatSubtypeExactsur, QxSatSubtypeSplsur, QX_SAT_SUBTYPE_EXACTSUR, "exactsur")

QxSatSubtypeExactsur::QxSatSubtypeExactsur() {}

QxSatSubtypeExactsur::~QxSatSubtypeExactsur() {}

// The spl_sur data comes first in full, then the two ranges of this class. The test is strict:
// version 200 has no ranges here and leaves both members untouched, while 201 has them. These are
// separate from m_uRange and m_vRange of the base, which are read only for some forms.
long QxSatSubtypeExactsur::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatSubtypeSplsur::Read(input));
    if (input.GetVersion() > 200) {
        SAT_CHECK(input.ReadInterval(m_exactURange));
        SAT_CHECK(input.ReadInterval(m_exactVRange));
    }
    return 1000;
}

// The threshold has to stay the same strict "above 200" as in Read. Were 200 let in here, a reader
// of that version would take the first range for the start of the next item.
long QxSatSubtypeExactsur::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatSubtypeSplsur::Write(output));
    if (output.GetVersion() > 200) {
        SAT_CHECK(output.WriteInterval(m_exactURange));
        SAT_CHECK(output.WriteInterval(m_exactVRange));
    }
    return 1000;
}

// The parameter type differs from that of the base method, so this hides the base CopyTo instead
// of overriding it. A call made through the base class therefore copies the spl_sur members only,
// and the base part has to be copied here by an explicit qualified call.
long QxSatSubtypeExactsur::CopyTo(QxSatSubtypeExactsur* target) const
{
    SAT_CHECK(QxSatSubtypeSplsur::CopyTo(target));
    target->m_exactURange = m_exactURange;
    target->m_exactVRange = m_exactVRange;
    return 1000;
}

// Adds a radius and a spine curve to a complete set of spl_sur data. Pipesur below also has a
// radius and a spine, but does not derive from the spl_sur class and puts its radius first.
QX_SAT_DEFINE_SUBTYPE(QxSatSubtypeTubesur, QxSatSubtypeSplsur, QX_SAT_SUBTYPE_TUBESUR, "tubesur")

QxSatSubtypeTubesur::QxSatSubtypeTubesur() : m_radius(0.0) {}

QxSatSubtypeTubesur::~QxSatSubtypeTubesur() {}

// The base data leads, and its length varies with version and form. The radius can be found only
// once the base Read has consumed exactly its own part.
long QxSatSubtypeTubesur::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatSubtypeSplsur::Read(input));
    SAT_CHECK(input.ReadReal(m_radius));
    SAT_CHECK(QxSatReadOwnedCurve(input, m_spine));
    return 1000;
}

long QxSatSubtypeTubesur::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatSubtypeSplsur::Write(output));
    SAT_CHECK(output.WriteReal(m_radius));
    SAT_CHECK(output.WriteCurve(m_spine.get()));
    return 1000;
}

long QxSatSubtypeTubesur::CopyTo(QxSatSubtypeTubesur* target) const
{
    SAT_CHECK(QxSatSubtypeSplsur::CopyTo(target));
    target->m_radius = m_radius;
    // The spine is an owned object, so it goes through the checked copy helper rather than being
    // assigned like the radius.
    SAT_CHECK(QxSatCopyOwned(m_spine, target->m_spine));
    return 1000;
}

// ===========================================================================
// Holders of spl_sur data
// ===========================================================================

QX_SAT_DEFINE_SUBTYPE(QxSatSubtypeRotsur, QxSatSubtype, QX_SAT_SUBTYPE_ROTSUR, "rotsur")

QxSatSubtypeRotsur::QxSatSubtypeRotsur() {}

QxSatSubtypeRotsur::~QxSatSubtypeRotsur() {}

// The profile curve and the axis are present at every version. What follows depends on the
// version: from 500 on the complete spline data, before that the loose ranges and discontinuities.
// Version 400 thus fills m_uRange and the other old members and leaves m_splineData alone; version
// 500 does the reverse.
long QxSatSubtypeRotsur::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatSubtype::Read(input));
    SAT_CHECK(QxSatReadOwnedCurve(input, m_profile));
    SAT_CHECK(input.ReadPosition(m_axisRoot));
    SAT_CHECK(input.ReadVector(m_axisDirection));
    // The unbraced if and else rely on SAT_CHECK and its semicolon acting as a single statement.
    // Keep that in mind when changing the macro or adding a second step to either branch.
    if (input.GetVersion() >= 500)
        SAT_CHECK(m_splineData.Read(input));
    else
        SAT_CHECK(ReadOldRanges(input, m_uRange, m_vRange, m_uDiscontinuities, m_vDiscontinuities));
    return 1000;
}

long QxSatSubtypeRotsur::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatSubtype::Write(output));
    SAT_CHECK(output.WriteCurve(m_profile.get()));
    SAT_CHECK(output.WritePosition(m_axisRoot));
    SAT_CHECK(output.WriteVector(m_axisDirection));
    if (output.GetVersion() >= 500)
        SAT_CHECK(m_splineData.Write(output));
    else
        SAT_CHECK(WriteOldRanges(output, m_uRange, m_vRange, m_uDiscontinuities, m_vDiscontinuities));
    return 1000;
}

// Both the old members and m_splineData are copied, although one Read fills only one of the two
// sets. The copy then does not depend on which version the source was read from.
long QxSatSubtypeRotsur::CopyTo(QxSatSubtypeRotsur* target) const
{
    SAT_CHECK(QxSatSubtype::CopyTo(target));
    SAT_CHECK(QxSatCopyOwned(m_profile, target->m_profile));
    target->m_axisRoot = m_axisRoot;
    target->m_axisDirection = m_axisDirection;
    target->m_uRange = m_uRange;
    target->m_vRange = m_vRange;
    SAT_CHECK(QxSatCopyDiscontinuities(m_uDiscontinuities, target->m_uDiscontinuities));
    SAT_CHECK(QxSatCopyDiscontinuities(m_vDiscontinuities, target->m_vDiscontinuities));
    SAT_CHECK(m_splineData.CopyTo(&target->m_splineData));
    return 1000;
}

// An offset surface: a progenitor surface, a distance and one or two direction flags. Unlike
// rotsur and sumsur it has no old ranges; below 500 it carries the plain numbers of m_oldParams in
// their place.
QX_SAT_DEFINE_SUBTYPE(QxSatSubtypeOffsur, QxSatSubtype, QX_SAT_SUBTYPE_OFFSUR, "offsur")

QxSatSubtypeOffsur::QxSatSubtypeOffsur() : m_offsetDistance(0.0), m_oldParams(), m_reversed(false), m_secondReversed(false)
{
}

QxSatSubtypeOffsur::~QxSatSubtypeOffsur() {}

// Version 201 gives progenitor, distance, old parameters and one flag. Version 202 adds the second
// flag. From 500 on the old parameters vanish from the middle and the spline data appears after
// the flags, so the two are never present together.
long QxSatSubtypeOffsur::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatSubtype::Read(input));
    unsigned int version = input.GetVersion();
    SAT_CHECK(QxSatReadOwnedSurface(input, m_progenitor));
    SAT_CHECK(input.ReadReal(m_offsetDistance));
    if (version < 500)
        for (double& value : m_oldParams)
            SAT_CHECK(input.ReadReal(value));
    SAT_CHECK(input.ReadLogical(m_reversed, "forward", "reversed"));
    if (version > 201)
        SAT_CHECK(input.ReadLogical(m_secondReversed, "forward", "reversed"));
    if (version >= 500)
        SAT_CHECK(m_splineData.Read(input));
    // The trailing word depends on the kind of file as well as on the version. An Autodesk
    // ShapeManager file of version 1300 or later ends with the spline data; another file of the
    // same version has one more word.
    if (!input.IsAutodeskShapeManagerFile() && version >= 1300)
        SAT_CHECK(input.ReadWord(m_trailingWord));
    return 1000;
}

long QxSatSubtypeOffsur::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatSubtype::Write(output));
    unsigned int version = output.GetVersion();
    SAT_CHECK(output.WriteSurface(m_progenitor.get()));
    SAT_CHECK(output.WriteReal(m_offsetDistance));
    if (version < 500)
        for (double value : m_oldParams)
            SAT_CHECK(output.WriteReal(value));
    SAT_CHECK(output.WriteLogical(m_reversed, "forward", "reversed"));
    if (version > 201)
        SAT_CHECK(output.WriteLogical(m_secondReversed, "forward", "reversed"));
    if (version >= 500)
        SAT_CHECK(m_splineData.Write(output));
    // Same pair of conditions as in Read, but asked of the output. The answer may differ from that
    // of the file the data came from.
    if (!output.IsAutodeskShapeManagerFile() && version >= 1300)
        SAT_CHECK(output.WriteWord(m_trailingWord));
    return 1000;
}

long QxSatSubtypeOffsur::CopyTo(QxSatSubtypeOffsur* target) const
{
    SAT_CHECK(QxSatSubtype::CopyTo(target));
    SAT_CHECK(QxSatCopyOwned(m_progenitor, target->m_progenitor));
    target->m_offsetDistance = m_offsetDistance;
    // The bound of 4 has to agree with the length of m_oldParams. Read and Write loop over the
    // array itself and would follow a change of size, but this loop would not.
    for (int i = 0; i < 4; ++i)
        target->m_oldParams[i] = m_oldParams[i];
    target->m_reversed = m_reversed;
    target->m_secondReversed = m_secondReversed;
    SAT_CHECK(m_splineData.CopyTo(&target->m_splineData));
    SAT_CHECK(QxSatCopyText(kSource, m_trailingWord, target->m_trailingWord));
    return 1000;
}

QX_SAT_DEFINE_SUBTYPE(QxSatSubtypeRulesur, QxSatSubtype, QX_SAT_SUBTYPE_RULESUR, "rulesur")

QxSatSubtypeRulesur::QxSatSubtypeRulesur() {}

QxSatSubtypeRulesur::~QxSatSubtypeRulesur() {}

long QxSatSubtypeRulesur::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatSubtype::Read(input));
    SAT_CHECK(QxSatReadOwnedCurve(input, m_firstCurve));
    SAT_CHECK(QxSatReadOwnedCurve(input, m_secondCurve));
    // No version test here, unlike rotsur and sumsur: the spline data is read for old files too,
    // and any difference between versions is left to its own Read.
    SAT_CHECK(m_splineData.Read(input));
    return 1000;
}

long QxSatSubtypeRulesur::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatSubtype::Write(output));
    SAT_CHECK(output.WriteCurve(m_firstCurve.get()));
    SAT_CHECK(output.WriteCurve(m_secondCurve.get()));
    SAT_CHECK(m_splineData.Write(output));
    return 1000;
}

// Both curves are copied as separate owned objects, in the order Read fills them. There are no old
// ranges to carry over.
long QxSatSubtypeRulesur::CopyTo(QxSatSubtypeRulesur* target) const
{
    SAT_CHECK(QxSatSubtype::CopyTo(target));
    SAT_CHECK(QxSatCopyOwned(m_firstCurve, target->m_firstCurve));
    SAT_CHECK(QxSatCopyOwned(m_secondCurve, target->m_secondCurve));
    SAT_CHECK(m_splineData.CopyTo(&target->m_splineData));
    return 1000;
}

QX_SAT_DEFINE_SUBTYPE(QxSatSubtypeSumsur, QxSatSubtype, QX_SAT_SUBTYPE_SUMSUR, "sumsur")

QxSatSubtypeSumsur::QxSatSubtypeSumsur() {}

QxSatSubtypeSumsur::~QxSatSubtypeSumsur() {}

// Two curves and an origin, then the same split at 500 as in rotsur. A version 250 file has two
// ranges after the origin and no discontinuities, a version 300 file has both, and a version 500
// file has the spline data instead.
long QxSatSubtypeSumsur::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatSubtype::Read(input));
    SAT_CHECK(QxSatReadOwnedCurve(input, m_firstCurve));
    SAT_CHECK(QxSatReadOwnedCurve(input, m_secondCurve));
    SAT_CHECK(input.ReadPosition(m_origin));
    if (input.GetVersion() >= 500)
        SAT_CHECK(m_splineData.Read(input));
    else
        SAT_CHECK(ReadOldRanges(input, m_uRange, m_vRange, m_uDiscontinuities, m_vDiscontinuities));
    return 1000;
}

long QxSatSubtypeSumsur::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatSubtype::Write(output));
    SAT_CHECK(output.WriteCurve(m_firstCurve.get()));
    SAT_CHECK(output.WriteCurve(m_secondCurve.get()));
    SAT_CHECK(output.WritePosition(m_origin));
    // The version of the output decides which set of members is written. The other set is left out
    // without any notice to the caller.
    if (output.GetVersion() >= 500)
        SAT_CHECK(m_splineData.Write(output));
    else
        SAT_CHECK(WriteOldRanges(output, m_uRange, m_vRange, m_uDiscontinuities, m_vDiscontinuities));
    return 1000;
}

long QxSatSubtypeSumsur::CopyTo(QxSatSubtypeSumsur* target) const
{
    SAT_CHECK(QxSatSubtype::CopyTo(target));
    SAT_CHECK(QxSatCopyOwned(m_firstCurve, target->m_firstCurve));
    SAT_CHECK(QxSatCopyOwned(m_secondCurve, target->m_secondCurve));
    target->m_origin = m_origin;
    target->m_uRange = m_uRange;
    target->m_vRange = m_vRange;
    SAT_CHECK(QxSatCopyDiscontinuities(m_uDiscontinuities, target->m_uDiscontinuities));
    SAT_CHECK(QxSatCopyDiscontinuities(m_vDiscontinuities, target->m_vDiscontinuities));
    SAT_CHECK(m_splineData.CopyTo(&target->m_splineData));
    return 1000;
}

// Keeps its single range and its discontinuities directly and has no m_splineData, so its layout
// does not switch at 500 as the other holders' layouts do.
QX_SAT_DEFINE_SUBTYPE(QxSatSubtypePipesur, QxSatSubtype, QX_SAT_SUBTYPE_PIPESUR, "pipesur")

QxSatSubtypePipesur::QxSatSubtypePipesur() : m_radius(0.0) {}

QxSatSubtypePipesur::~QxSatSubtypePipesur() {}

// The radius comes before the curves. The only version test is the one at 300, so version 299 ends
// after the range, while 300 and all later versions go on with the discontinuities.
long QxSatSubtypePipesur::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatSubtype::Read(input));
    SAT_CHECK(input.ReadReal(m_radius));
    SAT_CHECK(QxSatReadOwnedCurve(input, m_spine));
    SAT_CHECK(QxSatReadOwnedCurve(input, m_secondCurve));
    SAT_CHECK(input.ReadInterval(m_range));
    if (input.GetVersion() >= 300) {
        SAT_CHECK(m_uDiscontinuities.Read(input));
        SAT_CHECK(m_vDiscontinuities.Read(input));
    }
    return 1000;
}

// The order has to match Read item for item. The two curves stand side by side and are written by
// the same call, so swapping them would compile and exchange their roles when read back.
long QxSatSubtypePipesur::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatSubtype::Write(output));
    SAT_CHECK(output.WriteReal(m_radius));
    SAT_CHECK(output.WriteCurve(m_spine.get()));
    SAT_CHECK(output.WriteCurve(m_secondCurve.get()));
    SAT_CHECK(output.WriteInterval(m_range));
    if (output.GetVersion() >= 300) {
        SAT_CHECK(m_uDiscontinuities.Write(output));
        SAT_CHECK(m_vDiscontinuities.Write(output));
    }
    return 1000;
}

long QxSatSubtypePipesur::CopyTo(QxSatSubtypePipesur* target) const
{
    SAT_CHECK(QxSatSubtype::CopyTo(target));
    target->m_radius = m_radius;
    SAT_CHECK(QxSatCopyOwned(m_spine, target->m_spine));
    SAT_CHECK(QxSatCopyOwned(m_secondCurve, target->m_secondCurve));
    target->m_range = m_range;
    SAT_CHECK(QxSatCopyDiscontinuities(m_uDiscontinuities, target->m_uDiscontinuities));
    SAT_CHECK(QxSatCopyDiscontinuities(m_vDiscontinuities, target->m_vDiscontinuities));
    return 1000;
}
