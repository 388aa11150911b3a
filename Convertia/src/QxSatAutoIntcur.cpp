// The SAT intersection-curve subtypes.

namespace {
// Source name given to QxSatCopyText and to the assertion in the law curve's Write.
char const* const kSource = "Convertia/src/QxSatAuto";
} // namespace

#include "QxSatInternal.h"

namespace {

// True when the file is at least the given version and was not written by Autodesk ShapeManager.
// The version alone is not enough: a ShapeManager file at version 1200 gives false for both the
// 1100 and the 1200 group.
bool NewerGroup(QxSatAbstractInput const& input, unsigned int version)
{
    return input.GetVersion() >= version && !input.IsAutodeskShapeManagerFile();
}

// The writing twin of the test above. Both must give the same answer for the same version and file
// kind, or a written file could not be read back in step.
bool NewerGroup(QxSatAbstractOutput const& output, unsigned int version)
{
    return output.GetVersion() >= version && !output.IsAutodeskShapeManagerFile();
}

// A field present from the version given; 0 for a field always present.
bool FromVersion(unsigned int version, unsigned int from) { return version >= from; }

} // namespace

// ===========================================================================
// Common part
// ===========================================================================

QX_SAT_DEFINE_SUBTYPE(QxSatSubtypeIntcur, QxSatSubtype, QX_SAT_SUBTYPE_INTCUR, "int_cur")

QxSatSubtypeIntcur::QxSatSubtypeIntcur()
    : m_fitTolerance(0.0), m_summaryFitTolerance(0.0), m_v1100Value1(0.0), m_v1100Value2(0.0), m_v1200Value(0.0)
{
}

QxSatSubtypeIntcur::~QxSatSubtypeIntcur() {}

// Reads the part that all intersection-curve kinds share. Derived kinds call it first and then
// read their own fields, the reverse of the curve definitions, where the base part comes last.
// Fields have no labels in this sequence, so each version test must match the one in Write: one
// value too many or too few shifts everything after it.
long QxSatSubtypeIntcur::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatSubtype::Read(input));
    unsigned int version = input.GetVersion();
    // The form word exists from version 500 on. For older input m_approxForm is left as it was.
    if (version >= 500)
        SAT_CHECK(input.ReadEnum(m_approxForm));
    // Picks one of three layouts. A version 400 file has no form word and takes this branch
    // whatever m_approxForm holds; a version 500 file takes it only for "full".
    if (version < 500 || m_approxForm == "full") {
        // The number is the dimension of the curve: 3 for the curve in space, 2 for the curves in
        // a surface's parameter plane further down.
        SAT_CHECK(QxSatReadOwnedBSpline(input, 3, m_approxCurve));
        SAT_CHECK(input.ReadReal(m_fitTolerance));
    } else if (m_approxForm == "summary") {
        // The lambda adapts the summary reader, which also needs the dimension, to the
        // one-argument form that QxSatReadOwned calls. It captures the input by reference, so it
        // reads on from the current position.
        SAT_CHECK(QxSatReadOwned(m_summaryCurve, [&input](QxSatBSplineCurve*& made) {
            return input.ReadBSplineCurveSummary(3, made);
        }));
        SAT_CHECK(input.ReadReal(m_summaryFitTolerance));
        SAT_CHECK(input.ReadEnum(m_formEnum));
    } else {
        // Any word other than "full" or "summary" ends up here, including an unknown one. Only an
        // interval and the form enum are read, and neither approximating curve is touched.
        SAT_CHECK(input.ReadInterval(m_noApproxRange));
        SAT_CHECK(input.ReadEnum(m_formEnum));
    }
    // Both surfaces come before both parameter curves; the items are not interleaved as surface
    // and curve pairs.
    SAT_CHECK(QxSatReadOwnedSurface(input, m_surface1));
    SAT_CHECK(QxSatReadOwnedSurface(input, m_surface2));
    SAT_CHECK(QxSatReadOwnedBSpline(input, 2, m_pcurve1));
    SAT_CHECK(QxSatReadOwnedBSpline(input, 2, m_pcurve2));
    // ShapeManager files skip these two reals at any version, so the members then keep their
    // earlier values, 0.0 in a new object.
    if (NewerGroup(input, 1100)) {
        SAT_CHECK(input.ReadReal(m_v1100Value1));
        SAT_CHECK(input.ReadReal(m_v1100Value2));
    }
    // This limit is one version later than that of the curve definition's own interval. At version
    // 106 the definition has its interval but the subtype does not.
    if (version >= 107)
        SAT_CHECK(input.ReadInterval(m_range));
    if (version >= 300)
        SAT_CHECK(m_discontinuities.Read(input));
    // Tested apart from the 1100 group because a file between the two has only the first: version
    // 1150 carries the two reals above but neither this real nor this curve.
    if (NewerGroup(input, 1200)) {
        SAT_CHECK(input.ReadReal(m_v1200Value));
        SAT_CHECK(QxSatReadOwnedBSpline(input, 2, m_v1200Curve));
    }
    return 1000;
}

// Mirrors Read field by field. The version asked is that of the output, not the one the data came
// from, so the same object can be laid out differently in two files.
long QxSatSubtypeIntcur::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatSubtype::Write(output));
    unsigned int version = output.GetVersion();
    if (version >= 500)
        SAT_CHECK(output.WriteEnum(m_approxForm));
    // Below version 500 the full curve and its tolerance are written whatever m_approxForm says,
    // because such a file has no word to announce another layout.
    if (version < 500 || m_approxForm == "full") {
        SAT_CHECK(output.WriteBSplineCurve(3, m_approxCurve.get()));
        SAT_CHECK(output.WriteReal(m_fitTolerance));
    } else if (m_approxForm == "summary") {
        SAT_CHECK(output.WriteBSplineCurveSummary(3, m_summaryCurve.get()));
        SAT_CHECK(output.WriteReal(m_summaryFitTolerance));
        SAT_CHECK(output.WriteEnum(m_formEnum));
    } else {
        SAT_CHECK(output.WriteInterval(m_noApproxRange));
        SAT_CHECK(output.WriteEnum(m_formEnum));
    }
    // The line breaks only divide up the output. Read has no matching step for them.
    SAT_CHECK(output.WriteNewLine());
    SAT_CHECK(output.WriteSurface(m_surface1.get()));
    SAT_CHECK(output.WriteNewLine());
    SAT_CHECK(output.WriteSurface(m_surface2.get()));
    SAT_CHECK(output.WriteNewLine());
    SAT_CHECK(output.WriteBSplineCurve(2, m_pcurve1.get()));
    SAT_CHECK(output.WriteNewLine());
    SAT_CHECK(output.WriteBSplineCurve(2, m_pcurve2.get()));
    SAT_CHECK(output.WriteNewLine());
    if (NewerGroup(output, 1100)) {
        SAT_CHECK(output.WriteReal(m_v1100Value1));
        SAT_CHECK(output.WriteReal(m_v1100Value2));
    }
    // The line break belongs to the interval and is left out with it below version 107.
    if (version >= 107) {
        SAT_CHECK(output.WriteInterval(m_range));
        SAT_CHECK(output.WriteNewLine());
    }
    if (version >= 300)
        SAT_CHECK(m_discontinuities.Write(output));
    if (NewerGroup(output, 1200)) {
        SAT_CHECK(output.WriteReal(m_v1200Value));
        SAT_CHECK(output.WriteBSplineCurve(2, m_v1200Curve.get()));
    }
    return 1000;
}

// Copies the fields of all three layouts and all version groups, not just those in use, so the
// copy can be written to any version with the same result as the source. Curves and surfaces go
// through QxSatCopyOwned because each object owns its own; plain numbers and intervals are
// assigned.
long QxSatSubtypeIntcur::CopyTo(QxSatSubtypeIntcur* target) const
{
    SAT_CHECK(QxSatSubtype::CopyTo(target));
    // The form word decides the branch in Write, so it has to travel with the curves it describes.
    SAT_CHECK(QxSatCopyText(kSource, m_approxForm, target->m_approxForm));
    SAT_CHECK(QxSatCopyOwned(m_approxCurve, target->m_approxCurve));
    target->m_fitTolerance = m_fitTolerance;
    SAT_CHECK(QxSatCopyOwned(m_summaryCurve, target->m_summaryCurve));
    target->m_summaryFitTolerance = m_summaryFitTolerance;
    target->m_noApproxRange = m_noApproxRange;
    SAT_CHECK(QxSatCopyText(kSource, m_formEnum, target->m_formEnum));
    SAT_CHECK(QxSatCopyOwned(m_surface1, target->m_surface1));
    SAT_CHECK(QxSatCopyOwned(m_surface2, target->m_surface2));
    SAT_CHECK(QxSatCopyOwned(m_pcurve1, target->m_pcurve1));
    SAT_CHECK(QxSatCopyOwned(m_pcurve2, target->m_pcurve2));
    target->m_v1100Value1 = m_v1100Value1;
    target->m_v1100Value2 = m_v1100Value2;
    target->m_range = m_range;
    SAT_CHECK(QxSatCopyDiscontinuities(m_discontinuities, target->m_discontinuities));
    target->m_v1200Value = m_v1200Value;
    SAT_CHECK(QxSatCopyOwned(m_v1200Curve, target->m_v1200Curve));
    return 1000;
}

// ===========================================================================
// Derived kinds
// ===========================================================================

// A kind whose only own field is one logical read from the version given.
#define QX_SAT_DEFINE_SIDE_INTCUR(Class, tag, name, field, falseWord, trueWord, fromVersion)      \
    QX_SAT_DEFINE_SUBTYPE(Class, QxSatSubtypeIntcur, tag, name)                                    \
    Class::Class() : field(false) {}                                                               \
    Class::~Class() {}                                                                             \
    long Class::Read(QxSatAbstractInput& input)                                                    \
    {                                                                                              \
        SAT_CHECK(QxSatSubtypeIntcur::Read(input));                                                \
        if (FromVersion(input.GetVersion(), fromVersion))                                          \
            SAT_CHECK(input.ReadLogical(field, falseWord, trueWord));                              \
        return 1000;                                                                               \
    }                                                                                              \
    long Class::Write(QxSatAbstractOutput& output) const                                           \
    {                                                                                              \
        SAT_CHECK(QxSatSubtypeIntcur::Write(output));                                              \
        if (FromVersion(output.GetVersion(), fromVersion))                                         \
            SAT_CHECK(output.WriteLogical(field, falseWord, trueWord));                            \
        return 1000;                                                                               \
    }                                                                                              \
    long Class::CopyTo(Class* target) const                                                        \
    {                                                                                              \
        SAT_CHECK(QxSatSubtypeIntcur::CopyTo(target));                                             \
        target->field = field;                                                                     \
        return 1000;                                                                               \
    }

// The last argument is the first version that has the word. With 0u the test holds for any
// version, so "left" or "right" is always present here. The two kinds below use 105u: a version
// 104 file has no word, and a new object's flag stays false, which stands for "surf2".
QX_SAT_DEFINE_SIDE_INTCUR(QxSatSubtypeSpringintcur, QX_SAT_SUBTYPE_SPRINGINTCUR, "blndsprngcur", m_rightSide, "left",
                          "right", 0u)
QX_SAT_DEFINE_SIDE_INTCUR(QxSatSubtypeParintcur, QX_SAT_SUBTYPE_PARINTCUR, "parcur", m_onSurface1, "surf2", "surf1",
                          105u)
QX_SAT_DEFINE_SIDE_INTCUR(QxSatSubtypeBlendintcur, QX_SAT_SUBTYPE_BLENDINTCUR, "bldcur", m_onSurface1, "surf2",
                          "surf1", 105u)

QX_SAT_DEFINE_SUBTYPE(QxSatSubtypeExactcur, QxSatSubtypeIntcur, QX_SAT_SUBTYPE_EXACTCUR, "exactcur")

QxSatSubtypeExactcur::QxSatSubtypeExactcur() {}

QxSatSubtypeExactcur::~QxSatSubtypeExactcur() {}

// The extra interval appears from version 201 on. It is separate from m_range in the common part,
// which has its own limit of 107, so a version 200 file has the common interval but not this one.
long QxSatSubtypeExactcur::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatSubtypeIntcur::Read(input));
    if (input.GetVersion() >= 201)
        SAT_CHECK(input.ReadInterval(m_exactRange));
    return 1000;
}

long QxSatSubtypeExactcur::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatSubtypeIntcur::Write(output));
    if (output.GetVersion() >= 201)
        SAT_CHECK(output.WriteInterval(m_exactRange));
    return 1000;
}

long QxSatSubtypeExactcur::CopyTo(QxSatSubtypeExactcur* target) const
{
    SAT_CHECK(QxSatSubtypeIntcur::CopyTo(target));
    target->m_exactRange = m_exactRange;
    return 1000;
}

// Built from another curve, two offset values and a vector, plus either two laws or two older
// reals. It differs from "offintcur" further down, which has just two offset values of its own.
QX_SAT_DEFINE_SUBTYPE(QxSatSubtypeOffsetIntcur, QxSatSubtypeIntcur, QX_SAT_SUBTYPE_OFFSET_INTCUR, "offsetintcur")

QxSatSubtypeOffsetIntcur::QxSatSubtypeOffsetIntcur()
    : m_offsetValue1(0.0), m_offsetValue2(0.0), m_oldOffsetValue1(0.0), m_oldOffsetValue2(0.0)
{
}

QxSatSubtypeOffsetIntcur::~QxSatSubtypeOffsetIntcur() {}

// The curve, both values and the vector are present in any version; only the last pair depends on
// it.
long QxSatSubtypeOffsetIntcur::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatSubtypeIntcur::Read(input));
    SAT_CHECK(QxSatReadOwnedCurve(input, m_curve));
    SAT_CHECK(input.ReadReal(m_offsetValue1));
    SAT_CHECK(input.ReadReal(m_offsetValue2));
    SAT_CHECK(input.ReadVector(m_offsetVector));
    // Exactly one pair is read. Version 399 gives the two old reals, version 400 the two laws, and
    // the pair not read keeps its former state. No conversion between them takes place.
    if (input.GetVersion() >= 400) {
        SAT_CHECK(m_offsetLaw1.Read(input));
        SAT_CHECK(m_offsetLaw2.Read(input));
    } else {
        SAT_CHECK(input.ReadReal(m_oldOffsetValue1));
        SAT_CHECK(input.ReadReal(m_oldOffsetValue2));
    }
    return 1000;
}

long QxSatSubtypeOffsetIntcur::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatSubtypeIntcur::Write(output));
    SAT_CHECK(output.WriteCurve(m_curve.get()));
    SAT_CHECK(output.WriteReal(m_offsetValue1));
    SAT_CHECK(output.WriteReal(m_offsetValue2));
    SAT_CHECK(output.WriteVector(m_offsetVector));
    // Chosen by the output version alone. Data read as laws is not turned into reals when an older
    // version is written; the old members go out as they stand.
    if (output.GetVersion() >= 400) {
        SAT_CHECK(m_offsetLaw1.Write(output));
        SAT_CHECK(m_offsetLaw2.Write(output));
    } else {
        SAT_CHECK(output.WriteReal(m_oldOffsetValue1));
        SAT_CHECK(output.WriteReal(m_oldOffsetValue2));
    }
    return 1000;
}

// Both the laws and the old reals are copied, since the version that will be written is not known
// here.
long QxSatSubtypeOffsetIntcur::CopyTo(QxSatSubtypeOffsetIntcur* target) const
{
    SAT_CHECK(QxSatSubtypeIntcur::CopyTo(target));
    SAT_CHECK(QxSatCopyOwned(m_curve, target->m_curve));
    target->m_offsetValue1 = m_offsetValue1;
    target->m_offsetValue2 = m_offsetValue2;
    target->m_offsetVector = m_offsetVector;
    target->m_oldOffsetValue1 = m_oldOffsetValue1;
    target->m_oldOffsetValue2 = m_oldOffsetValue2;
    SAT_CHECK(m_offsetLaw1.CopyTo(&target->m_offsetLaw1));
    SAT_CHECK(m_offsetLaw2.CopyTo(&target->m_offsetLaw2));
    return 1000;
}

// Mind the names: this class has the stream name "surfintcur", while the class called
// QxSatSubtypeSurfintcur has "surfcur". Search by the string, not by the class name, when tracing
// a file.
QX_SAT_DEFINE_SUBTYPE(QxSatSubtypeIntintcur, QxSatSubtypeIntcur, QX_SAT_SUBTYPE_INTINTCUR, "surfintcur")

QxSatSubtypeIntintcur::QxSatSubtypeIntintcur() {}

QxSatSubtypeIntintcur::~QxSatSubtypeIntintcur() {}

// This kind adds no fields, so the common part is the whole of its data. Read, Write and CopyTo
// just forward to it.
long QxSatSubtypeIntintcur::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatSubtypeIntcur::Read(input));
    return 1000;
}

long QxSatSubtypeIntintcur::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatSubtypeIntcur::Write(output));
    return 1000;
}

long QxSatSubtypeIntintcur::CopyTo(QxSatSubtypeIntintcur* target) const
{
    SAT_CHECK(QxSatSubtypeIntcur::CopyTo(target));
    return 1000;
}

QX_SAT_DEFINE_SUBTYPE(QxSatSubtypeSurfintcur, QxSatSubtypeIntcur, QX_SAT_SUBTYPE_SURFINTCUR, "surfcur")

QxSatSubtypeSurfintcur::QxSatSubtypeSurfintcur() : m_onSurface1(false), m_v1500Flag(false) {}

QxSatSubtypeSurfintcur::~QxSatSubtypeSurfintcur() {}

// Two optional words follow the common part, each with its own limit. A version 1400 file has the
// surface word but not the flag; a version 104 file has neither.
long QxSatSubtypeSurfintcur::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatSubtypeIntcur::Read(input));
    if (input.GetVersion() >= 105)
        SAT_CHECK(input.ReadLogical(m_onSurface1, "surf2", "surf1"));
    // "F" stands for false and "T" for true. The test looks at the version alone, so a
    // ShapeManager file is not excluded as it is in NewerGroup.
    if (input.GetVersion() >= 1500)
        SAT_CHECK(input.ReadLogical(m_v1500Flag, "F", "T"));
    return 1000;
}

long QxSatSubtypeSurfintcur::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatSubtypeIntcur::Write(output));
    if (output.GetVersion() >= 105)
        SAT_CHECK(output.WriteLogical(m_onSurface1, "surf2", "surf1"));
    if (output.GetVersion() >= 1500)
        SAT_CHECK(output.WriteLogical(m_v1500Flag, "F", "T"));
    return 1000;
}

long QxSatSubtypeSurfintcur::CopyTo(QxSatSubtypeSurfintcur* target) const
{
    SAT_CHECK(QxSatSubtypeIntcur::CopyTo(target));
    target->m_onSurface1 = m_onSurface1;
    target->m_v1500Flag = m_v1500Flag;
    return 1000;
}

QX_SAT_DEFINE_SUBTYPE(QxSatSubtypeOffintcur, QxSatSubtypeIntcur, QX_SAT_SUBTYPE_OFFINTCUR, "offintcur")

QxSatSubtypeOffintcur::QxSatSubtypeOffintcur() : m_offsetValue1(0.0), m_offsetValue2(0.0) {}

QxSatSubtypeOffintcur::~QxSatSubtypeOffintcur() {}

// Both offsets are read without a version test, directly after the common part.
long QxSatSubtypeOffintcur::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatSubtypeIntcur::Read(input));
    SAT_CHECK(input.ReadReal(m_offsetValue1));
    SAT_CHECK(input.ReadReal(m_offsetValue2));
    return 1000;
}

long QxSatSubtypeOffintcur::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatSubtypeIntcur::Write(output));
    SAT_CHECK(output.WriteReal(m_offsetValue1));
    SAT_CHECK(output.WriteReal(m_offsetValue2));
    return 1000;
}

long QxSatSubtypeOffintcur::CopyTo(QxSatSubtypeOffintcur* target) const
{
    SAT_CHECK(QxSatSubtypeIntcur::CopyTo(target));
    target->m_offsetValue1 = m_offsetValue1;
    target->m_offsetValue2 = m_offsetValue2;
    return 1000;
}

QX_SAT_DEFINE_SUBTYPE(QxSatSubtypeProjcur, QxSatSubtypeIntcur, QX_SAT_SUBTYPE_PROJCUR, "projcur")

QxSatSubtypeProjcur::QxSatSubtypeProjcur() : m_onSurface1(false) {}

QxSatSubtypeProjcur::~QxSatSubtypeProjcur() {}

// The source curve, its interval and the surface word are all unconditional. The kinds that use
// the same "surf2" and "surf1" words elsewhere read them only from version 105 on.
long QxSatSubtypeProjcur::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatSubtypeIntcur::Read(input));
    SAT_CHECK(QxSatReadOwnedCurve(input, m_curve));
    SAT_CHECK(input.ReadInterval(m_curveRange));
    SAT_CHECK(input.ReadLogical(m_onSurface1, "surf2", "surf1"));
    return 1000;
}

long QxSatSubtypeProjcur::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatSubtypeIntcur::Write(output));
    SAT_CHECK(output.WriteCurve(m_curve.get()));
    SAT_CHECK(output.WriteInterval(m_curveRange));
    SAT_CHECK(output.WriteLogical(m_onSurface1, "surf2", "surf1"));
    return 1000;
}

// The projected curve is owned, so the target receives its copy through QxSatCopyOwned, while the
// interval and flag are assigned.
long QxSatSubtypeProjcur::CopyTo(QxSatSubtypeProjcur* target) const
{
    SAT_CHECK(QxSatSubtypeIntcur::CopyTo(target));
    SAT_CHECK(QxSatCopyOwned(m_curve, target->m_curve));
    target->m_curveRange = m_curveRange;
    target->m_onSurface1 = m_onSurface1;
    return 1000;
}

// Holds one main law and a counted list of further laws. m_laws and m_lawCount describe the same
// list and must change together, since Write refuses to go on when they differ.
QX_SAT_DEFINE_SUBTYPE(QxSatSubtypeLawintcur, QxSatSubtypeIntcur, QX_SAT_SUBTYPE_LAWINTCUR, "lawintcur")

QxSatSubtypeLawintcur::QxSatSubtypeLawintcur() : m_oldValue1(0.0), m_oldValue2(0.0), m_lawCount(0) {}

// The list needs an explicit release here, unlike the curves and surfaces of the other kinds,
// whose destructors are empty.
QxSatSubtypeLawintcur::~QxSatSubtypeLawintcur() { ReleaseLaws(); }

// Passes the list and its count together, as the reading helper does, so that the two stay a pair.
void QxSatSubtypeLawintcur::ReleaseLaws() { QxSatReleaseWrappers(m_laws, m_lawCount); }

// The two old reals come before the laws and exist only below version 500: a version 499 file has
// them, a version 500 file goes straight to the main law. The list of further laws comes last.
long QxSatSubtypeLawintcur::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatSubtypeIntcur::Read(input));
    if (input.GetVersion() < 500) {
        SAT_CHECK(input.ReadReal(m_oldValue1));
        SAT_CHECK(input.ReadReal(m_oldValue2));
    }
    SAT_CHECK(m_law.Read(input));
    SAT_CHECK(QxSatReadWrappers(input, m_laws, m_lawCount));
    return 1000;
}

// The count is checked before anything is written, so a mismatch adds no partial record. The sign
// test comes first because the cast would turn -1 into 4294967295. A count of 2 with three laws in
// the list fails the check, which carries the code 1005.
long QxSatSubtypeLawintcur::Write(QxSatAbstractOutput& output) const
{
    // A count other than the list's would write laws that are not there.
    SAT_CHECK(qx_assert2(m_lawCount >= 0 && static_cast<std::uint32_t>(m_lawCount) == m_laws.size(), kSource,
                         __LINE__, 1005L));
    SAT_CHECK(QxSatSubtypeIntcur::Write(output));
    if (output.GetVersion() < 500) {
        SAT_CHECK(output.WriteReal(m_oldValue1));
        SAT_CHECK(output.WriteReal(m_oldValue2));
    }
    SAT_CHECK(m_law.Write(output));
    SAT_CHECK(QxSatWriteWrappers(output, m_laws, m_lawCount));
    return 1000;
}

long QxSatSubtypeLawintcur::CopyTo(QxSatSubtypeLawintcur* target) const
{
    SAT_CHECK(QxSatSubtypeIntcur::CopyTo(target));
    target->m_oldValue1 = m_oldValue1;
    target->m_oldValue2 = m_oldValue2;
    SAT_CHECK(m_law.CopyTo(&target->m_law));
    // The target's count is handed over along with its list, so the helper can set both. The
    // member pointer tells it which field of each wrapper holds the law.
    SAT_CHECK(QxSatCopyWrappers(m_laws, target->m_laws, target->m_lawCount, &QxSatLawWrapper::m_law));
    return 1000;
}

QX_SAT_DEFINE_SUBTYPE(QxSatSubtypeOffSurfIntcur, QxSatSubtypeIntcur, QX_SAT_SUBTYPE_OFF_SURF_INTCUR, "offsurfintcur")

QxSatSubtypeOffSurfIntcur::QxSatSubtypeOffSurfIntcur() : m_value1(0.0), m_value2(0.0), m_value3(0.0) {}

QxSatSubtypeOffSurfIntcur::~QxSatSubtypeOffSurfIntcur() {}

// No version tests of its own; only the common part varies. Two intervals come before the curve
// and a third after it, so the order matters: all three are read by the same call and a swap would
// not show up as an error in the types.
long QxSatSubtypeOffSurfIntcur::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatSubtypeIntcur::Read(input));
    SAT_CHECK(input.ReadInterval(m_range1));
    SAT_CHECK(input.ReadInterval(m_range2));
    SAT_CHECK(QxSatReadOwnedCurve(input, m_curve));
    SAT_CHECK(input.ReadInterval(m_curveRange));
    SAT_CHECK(input.ReadReal(m_value1));
    SAT_CHECK(input.ReadReal(m_value2));
    SAT_CHECK(input.ReadReal(m_value3));
    return 1000;
}

// Keeps the order of Read: two intervals, the curve, its interval, then three reals.
long QxSatSubtypeOffSurfIntcur::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatSubtypeIntcur::Write(output));
    SAT_CHECK(output.WriteInterval(m_range1));
    SAT_CHECK(output.WriteInterval(m_range2));
    SAT_CHECK(output.WriteCurve(m_curve.get()));
    SAT_CHECK(output.WriteInterval(m_curveRange));
    SAT_CHECK(output.WriteReal(m_value1));
    SAT_CHECK(output.WriteReal(m_value2));
    SAT_CHECK(output.WriteReal(m_value3));
    return 1000;
}

// Each field read above must also be copied here. A new member left out would keep the target's
// old value without any error.
long QxSatSubtypeOffSurfIntcur::CopyTo(QxSatSubtypeOffSurfIntcur* target) const
{
    SAT_CHECK(QxSatSubtypeIntcur::CopyTo(target));
    target->m_range1 = m_range1;
    target->m_range2 = m_range2;
    SAT_CHECK(QxSatCopyOwned(m_curve, target->m_curve));
    target->m_curveRange = m_curveRange;
    target->m_value1 = m_value1;
    target->m_value2 = m_value2;
    target->m_value3 = m_value3;
    return 1000;
}
