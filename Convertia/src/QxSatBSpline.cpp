// SAT B-spline curve and surface data, discontinuity lists and the summary
// surface record.

namespace {
// Reads, writes and copies B-spline curves and surfaces as SAT text, along with three lists of
// discontinuity values. The forwarders at the end pass the codec object to the static functions of
// the curve and surface classes, which share the helpers for form words, knots and reals. The text
// holds no count of control values: it is worked out from knot multiplicities, degree and values
// per point, so these must be in place before control values are read or written. Status 1000
// means success; SAT_CHECK reports any other status and returns it at once.
char const* const kSource = "Convertia/src/QxSat";
} // namespace

#include "QxSatInternal.h"

#include <climits>

namespace {

// A count of control values: the points the knots and degree give, times the
// values per point, in 64 bits. Knot sums that leave no point, and counts
// beyond what a list can hold, are refused before anything is allocated.
long PointValueCount(std::uint64_t multiplicities, unsigned int degree, std::uint64_t& points)
{
    // The multiplicities add up to points + degree - 1. Knots 0 and 1 with multiplicity 3 each and
    // degree 3 give 6 + 1 - 3 = 4 points. The test must come before the subtraction, which is
    // unsigned and would wrap to a huge count; a sum of 2 with degree 3 is refused, as 3 <= 3.
    if (multiplicities + 1 <= degree)
        return SAT_FAIL(1001);
    points = multiplicities + 1 - degree;
    return 1000;
}

long CheckedCount(std::uint64_t count, std::uint32_t& result)
{
    // Zero is refused too, so after a 1000 the caller has at least one value. The largest count
    // that passes is 2147483646, so the cast below loses nothing.
    if (count == 0 || count >= static_cast<std::uint64_t>(INT_MAX))
        return SAT_FAIL(1001);
    result = static_cast<std::uint32_t>(count);
    return 1000;
}

std::uint64_t MultiplicitySum(QxStdVector<QxStdPair<double, unsigned int> > const& knots)
{
    // Added up in 64 bits because the multiplicities come from the file: two of 3000000000 each
    // would wrap a 32-bit sum and give a small, plausible point count.
    std::uint64_t sum = 0;
    for (std::uint32_t i = 0; i < knots.size(); ++i)
        sum += knots[i].second;
    return sum;
}

// The word as enum from version 200 on and as id before: the same text.
long ReadFormWord(QxSatAbstractInput& input, QxStdString& word)
{
    // SAT_CHECK expands to one do/while statement, which is why it can stand without braces
    // between if and else.
    if (input.GetVersion() >= 200)
        SAT_CHECK(input.ReadEnum(word));
    else
        SAT_CHECK(input.ReadId(word));
    return 1000;
}

long WriteFormWord(QxSatAbstractOutput& output, QxStdString const& word)
{
    if (output.GetVersion() >= 200)
        SAT_CHECK(output.WriteEnum(word));
    else
        SAT_CHECK(output.WriteId(word));
    return 1000;
}

// count pairs of knot value and multiplicity.
long ReadKnots(QxSatAbstractInput& input, unsigned int count, QxStdVector<QxStdPair<double, unsigned int> >& knots)
{
    // A failed ReadReal skips the multiplicity, and its status ends the list with the pairs read
    // so far. A count of 0 succeeds with an empty list.
    SAT_CHECK(QxSatReadExactList(knots, count, [&input](QxStdPair<double, unsigned int>& knot) {
        long status = input.ReadReal(knot.first);
        return status == 1000 ? input.ReadInt(knot.second) : status;
    }));
    return 1000;
}

long WriteKnots(QxSatAbstractOutput& output, QxStdVector<QxStdPair<double, unsigned int> > const& knots,
                unsigned int lineEvery)
{
    for (std::uint32_t i = 0; i < knots.size(); ++i) {
        SAT_CHECK(output.WriteReal(knots[i].first));
        SAT_CHECK(output.WriteInt(knots[i].second));
        // A lineEvery of 0 means no line breaks within the knots; testing it first also keeps the
        // remainder from dividing by zero. With 5, seven knots get one break, after the fifth
        // pair.
        if (lineEvery != 0 && (i + 1) % lineEvery == 0)
            SAT_CHECK(output.WriteNewLine());
    }
    return 1000;
}

long ReadReals(QxSatAbstractInput& input, std::uint64_t count, QxStdVector<double>& values)
{
    SAT_CHECK(QxSatReadExactList(values, count, [&input](double& value) { return input.ReadReal(value); }));
    return 1000;
}

// The values, with a new line after each point of perPoint values.
long WriteValues(QxSatAbstractOutput& output, QxStdVector<double> const& values, std::uint32_t count,
                 unsigned int perPoint)
{
    // The count comes from the knots and not from the list, so a list shorter than its knots
    // demand is stopped here instead of being read past its end.
    SAT_CHECK(qx_assert2(count <= values.size(), kSource, __LINE__, 1005L));
    for (std::uint32_t i = 0; i < count; ++i) {
        SAT_CHECK(output.WriteReal(values[i]));
        // perPoint cannot be 0 here: both callers get count from ControlValueCount, which refuses
        // a product of zero.
        if ((i + 1) % perPoint == 0)
            SAT_CHECK(output.WriteNewLine());
    }
    return 1000;
}

long ReadRational(QxStdString const& word, bool& rational)
{
    // Any word but these two fails with 1001, which is how both Read functions turn down a leading
    // word they do not know.
    if (word == "nubs")
        rational = false;
    else if (word == "nurbs")
        rational = true;
    else
        return SAT_FAIL(1001);
    return 1000;
}

} // namespace

// Periodic implies closed, so the word periodic sets both flags. An unknown word fails with 1001
// and leaves the flags as they were.
long StringToForm(QxStdString const& word, bool& closed, bool& periodic)
{
    SAT_CHECK(QxFOIsOkay(word));
    if (word == "open") {
        closed = false;
        periodic = false;
    } else if (word == "closed") {
        closed = true;
        periodic = false;
    } else if (word == "periodic") {
        closed = true;
        periodic = true;
    } else {
        return SAT_FAIL(1001);
    }
    return 1000;
}

long FormToString(bool closed, bool periodic, QxStdString& word)
{
    // The closed flag decides first: periodic without closed is written as open. The three flag
    // pairs that StringToForm can set give back the word they came from.
    word = !closed ? "open" : periodic ? "periodic" : "closed";
    SAT_CHECK(QxFOIsOkay(word));
    return 1000;
}

// ===========================================================================
// Curve
// ===========================================================================

QxSatBSplineCurve::QxSatBSplineCurve()
    : m_dimension(0), m_rational(false), m_degree(0), m_closed(false), m_periodic(false)
{
}

// Values for the whole curve, the weight counted as one more value per point. Dimension 3,
// rational, degree 3 and a multiplicity sum of 6 give 4 points of 4 values, so 16. Dimension,
// rational flag, degree and knots must be set before the call.
long QxSatBSplineCurve::ControlValueCount(std::uint32_t& count) const
{
    std::uint64_t points = 0;
    SAT_CHECK(PointValueCount(MultiplicitySum(m_knots), m_degree, points));
    SAT_CHECK(CheckedCount(points * (m_dimension + (m_rational ? 1u : 0u)), count));
    return 1000;
}

// The first word picks the form: none and nullbs succeed with a null curve, summary hands over to
// ReadSummary, and nubs or nurbs start a full curve. Callers must therefore expect null together
// with 1000.
long QxSatBSplineCurve::Read(QxSatAbstractInput& input, unsigned int dimension, QxSatBSplineCurve*& curve)
{
    curve = nullptr;
    QxStdString word;
    SAT_CHECK(input.ReadId(word));
    if (word == "none") {
        // The word none is followed by one more word, which has to be consumed so that the next
        // read starts at the right place.
        QxStdString dropped;
        SAT_CHECK(input.ReadWord(dropped));
        return 1000;
    }
    if (word == "summary") {
        bool ignored = false;
        SAT_CHECK(input.ReadLogical(ignored, "F", "T"));
        SAT_CHECK(ReadSummary(input, dimension, curve));
        return 1000;
    }
    if (word == "nullbs")
        return 1000;
    // From here on a failure returns with curve pointing to a partly filled object. The caller
    // owns it even then; QxSatReadOwned takes it into an owner before it looks at the status.
    curve = new (std::nothrow) QxSatBSplineCurve;
    if (!curve)
        return SAT_FAIL(1002);
    curve->m_dimension = dimension;
    SAT_CHECK(ReadRational(word, curve->m_rational));
    SAT_CHECK(input.ReadInt(curve->m_degree));
    SAT_CHECK(ReadFormWord(input, word));
    SAT_CHECK(StringToForm(word, curve->m_closed, curve->m_periodic));
    unsigned int count = 0;
    SAT_CHECK(input.ReadInt(count));
    SAT_CHECK(ReadKnots(input, count, curve->m_knots));
    std::uint32_t values = 0;
    // Must follow the knots, since the number of reals to read next is known only from them.
    SAT_CHECK(curve->ControlValueCount(values));
    SAT_CHECK(ReadReals(input, values, curve->m_controlValues));
    return 1000;
}

// A summary has knot values but no multiplicities or control values. The dimension stays 0, so the
// result can go to WriteSummary, while Write refuses it with 1001 because its value count is zero.
long QxSatBSplineCurve::ReadSummary(QxSatAbstractInput& input, unsigned int, QxSatBSplineCurve*& curve)
{
    curve = new (std::nothrow) QxSatBSplineCurve;
    if (!curve)
        return SAT_FAIL(1002);
    // Older text has no degree here, and the curve then keeps degree 0.
    if (input.GetVersion() >= 1600)
        SAT_CHECK(input.ReadInt(curve->m_degree));
    unsigned int count = 0;
    SAT_CHECK(input.ReadInt(count));
    SAT_CHECK(QxSatReadExactList(curve->m_knots, count, [&input](QxStdPair<double, unsigned int>& knot) {
        knot.second = 1;
        return input.ReadReal(knot.first);
    }));
    return 1000;
}

// A null curve is written as nullbs, which Read turns back into null. The values per point follow
// the curve's own dimension; the one passed in is not used.
long QxSatBSplineCurve::Write(QxSatAbstractOutput& output, unsigned int, QxSatBSplineCurve const* curve)
{
    if (!curve) {
        SAT_CHECK(output.WriteId("nullbs"));
        return 1000;
    }
    // Counted before the first word goes out, so a curve whose knots and degree do not fit
    // together writes nothing.
    std::uint32_t values = 0;
    SAT_CHECK(curve->ControlValueCount(values));
    SAT_CHECK(output.WriteId(curve->m_rational ? "nurbs" : "nubs"));
    SAT_CHECK(output.WriteInt(curve->m_degree));
    QxStdString form;
    SAT_CHECK(FormToString(curve->m_closed, curve->m_periodic, form));
    SAT_CHECK(WriteFormWord(output, form));
    SAT_CHECK(output.WriteInt(curve->m_knots.size()));
    SAT_CHECK(output.WriteNewLine());
    SAT_CHECK(WriteKnots(output, curve->m_knots, 5));
    SAT_CHECK(output.WriteNewLine());
    SAT_CHECK(WriteValues(output, curve->m_controlValues, values, curve->m_dimension + (curve->m_rational ? 1u : 0u)));
    return 1000;
}

// Null is refused because a summary has no word for it. The word summary and the logical that Read
// takes before a summary are not written here, and multiplicities are dropped: knots 0 and 1 of
// multiplicity 4 come back with multiplicity 1.
long QxSatBSplineCurve::WriteSummary(QxSatAbstractOutput& output, unsigned int, QxSatBSplineCurve const* curve)
{
    SAT_CHECK(qx_assert2(curve != nullptr, kSource, __LINE__, 1005L));
    // The reader takes a degree from this version on; without it the file
    // would not read back.
    if (output.GetVersion() >= 1600)
        SAT_CHECK(output.WriteInt(curve->m_degree));
    SAT_CHECK(output.WriteInt(curve->m_knots.size()));
    for (std::uint32_t i = 0; i < curve->m_knots.size(); ++i)
        SAT_CHECK(output.WriteReal(curve->m_knots[i].first));
    return 1000;
}

// The copy has its own knots and control values and is handed out only when whole. Until release
// the local owner holds it, so a failed check on a list frees it and leaves copy null.
long QxSatBSplineCurve::MakeCopy(QxSatBSplineCurve*& copy) const
{
    copy = nullptr;
    QxStdAutoPtr<QxSatBSplineCurve> made(new (std::nothrow) QxSatBSplineCurve);
    if (!made.get())
        return SAT_FAIL(1002);
    made->m_dimension = m_dimension;
    made->m_rational = m_rational;
    made->m_degree = m_degree;
    made->m_closed = m_closed;
    made->m_periodic = m_periodic;
    made->m_knots = m_knots;
    SAT_CHECK(QxFOIsOkay(made->m_knots));
    made->m_controlValues = m_controlValues;
    SAT_CHECK(QxFOIsOkay(made->m_controlValues));
    copy = made.release();
    return 1000;
}

// ===========================================================================
// Surface
// ===========================================================================

QxSatBSplineSurface::QxSatBSplineSurface()
    : m_rational(false), m_degreeU(0), m_degreeV(0), m_closedU(false), m_periodicU(false), m_closedV(false),
      m_periodicV(false)
{
}

long QxSatBSplineSurface::ControlValueCount(std::uint32_t& count) const
{
    std::uint64_t pointsU = 0;
    std::uint64_t pointsV = 0;
    SAT_CHECK(PointValueCount(MultiplicitySum(m_knotsU), m_degreeU, pointsU));
    SAT_CHECK(PointValueCount(MultiplicitySum(m_knotsV), m_degreeV, pointsV));
    // Each factor is below 2^33, so the product of the two fits before the
    // check; the values per point are applied after it.
    if (pointsU >= static_cast<std::uint64_t>(INT_MAX) || pointsV >= static_cast<std::uint64_t>(INT_MAX))
        return SAT_FAIL(1001);
    // With both factors below 2^31 the product stays below 2^62, and four values per point keep it
    // below 2^64, so nothing wraps before CheckedCount. For example, 4 by 2 points without weights
    // give 24 values.
    SAT_CHECK(CheckedCount(pointsU * pointsV * (m_rational ? 4u : 3u), count));
    return 1000;
}

// Unlike a curve, a surface has no none or summary form: such a word fails in ReadRational. That
// happens after the allocation, so here too the caller owns a non-null surface on failure.
long QxSatBSplineSurface::Read(QxSatAbstractInput& input, QxSatBSplineSurface*& surface)
{
    surface = nullptr;
    QxStdString word;
    SAT_CHECK(input.ReadId(word));
    if (word == "nullbs")
        return 1000;
    surface = new (std::nothrow) QxSatBSplineSurface;
    if (!surface)
        return SAT_FAIL(1002);
    SAT_CHECK(ReadRational(word, surface->m_rational));
    SAT_CHECK(input.ReadInt(surface->m_degreeU));
    SAT_CHECK(input.ReadInt(surface->m_degreeV));
    // Only a rational surface has this word, between the degrees and the forms. It is consumed and
    // not kept; Write puts both in its place.
    if (surface->m_rational)
        SAT_CHECK(input.ReadId(word));
    QxStdString formU;
    QxStdString formV;
    // All four words come in the order form U, form V, singularity U, singularity V. The
    // singularity words are kept as text and written back unchanged, without a check against known
    // words.
    SAT_CHECK(ReadFormWord(input, formU));
    SAT_CHECK(ReadFormWord(input, formV));
    SAT_CHECK(ReadFormWord(input, surface->m_singularityU));
    SAT_CHECK(ReadFormWord(input, surface->m_singularityV));
    SAT_CHECK(StringToForm(formU, surface->m_closedU, surface->m_periodicU));
    SAT_CHECK(StringToForm(formV, surface->m_closedV, surface->m_periodicV));
    unsigned int countU = 0;
    unsigned int countV = 0;
    // Both counts stand before the first knot list, so they are read together and not one with
    // each list.
    SAT_CHECK(input.ReadInt(countU));
    SAT_CHECK(input.ReadInt(countV));
    SAT_CHECK(ReadKnots(input, countU, surface->m_knotsU));
    SAT_CHECK(ReadKnots(input, countV, surface->m_knotsV));
    std::uint32_t values = 0;
    SAT_CHECK(surface->ControlValueCount(values));
    SAT_CHECK(ReadReals(input, values, surface->m_controlValues));
    return 1000;
}

long QxSatBSplineSurface::Write(QxSatAbstractOutput& output, QxSatBSplineSurface const* surface)
{
    if (!surface) {
        SAT_CHECK(output.WriteId("nullbs"));
        return 1000;
    }
    // As for curves, a surface with an impossible count fails before any output.
    std::uint32_t values = 0;
    SAT_CHECK(surface->ControlValueCount(values));
    SAT_CHECK(output.WriteId(surface->m_rational ? "nurbs" : "nubs"));
    SAT_CHECK(output.WriteInt(surface->m_degreeU));
    SAT_CHECK(output.WriteInt(surface->m_degreeV));
    if (surface->m_rational)
        SAT_CHECK(output.WriteId("both"));
    QxStdString form;
    SAT_CHECK(FormToString(surface->m_closedU, surface->m_periodicU, form));
    SAT_CHECK(WriteFormWord(output, form));
    SAT_CHECK(FormToString(surface->m_closedV, surface->m_periodicV, form));
    SAT_CHECK(WriteFormWord(output, form));
    SAT_CHECK(WriteFormWord(output, surface->m_singularityU));
    SAT_CHECK(WriteFormWord(output, surface->m_singularityV));
    SAT_CHECK(output.WriteInt(surface->m_knotsU.size()));
    SAT_CHECK(output.WriteInt(surface->m_knotsV.size()));
    SAT_CHECK(output.WriteNewLine());
    // No breaks within the knots of a surface: each direction takes one line.
    SAT_CHECK(WriteKnots(output, surface->m_knotsU, 0));
    SAT_CHECK(output.WriteNewLine());
    SAT_CHECK(WriteKnots(output, surface->m_knotsV, 0));
    SAT_CHECK(output.WriteNewLine());
    SAT_CHECK(WriteValues(output, surface->m_controlValues, values, surface->m_rational ? 4u : 3u));
    return 1000;
}

long QxSatBSplineSurface::MakeCopy(QxSatBSplineSurface*& copy) const
{
    copy = nullptr;
    QxStdAutoPtr<QxSatBSplineSurface> made(new (std::nothrow) QxSatBSplineSurface);
    if (!made.get())
        return SAT_FAIL(1002);
    made->m_rational = m_rational;
    made->m_degreeU = m_degreeU;
    made->m_degreeV = m_degreeV;
    made->m_closedU = m_closedU;
    made->m_periodicU = m_periodicU;
    made->m_closedV = m_closedV;
    made->m_periodicV = m_periodicV;
    made->m_singularityU = m_singularityU;
    // Strings are checked like the lists, so a failed text copy ends the whole copy.
    SAT_CHECK(QxFOIsOkay(made->m_singularityU));
    made->m_singularityV = m_singularityV;
    SAT_CHECK(QxFOIsOkay(made->m_singularityV));
    made->m_knotsU = m_knotsU;
    SAT_CHECK(QxFOIsOkay(made->m_knotsU));
    made->m_knotsV = m_knotsV;
    SAT_CHECK(QxFOIsOkay(made->m_knotsV));
    made->m_controlValues = m_controlValues;
    SAT_CHECK(QxFOIsOkay(made->m_controlValues));
    copy = made.release();
    return 1000;
}

// ===========================================================================
// Discontinuities
// ===========================================================================

long QxSatDiscontinuityInfo::Read(QxSatAbstractInput& input)
{
    // The array order is the order in the text, and Write uses the same one. Each list is its
    // count followed by its values; a count of 0 leaves the list empty, and values from an earlier
    // read are cleared.
    QxStdVector<double>* lists[] = {&m_discontinuities1, &m_discontinuities2, &m_discontinuities3};
    for (QxStdVector<double>* list : lists) {
        unsigned int count = 0;
        SAT_CHECK(input.ReadInt(count));
        SAT_CHECK(ReadReals(input, count, *list));
    }
    return 1000;
}

long QxSatDiscontinuityInfo::Write(QxSatAbstractOutput& output) const
{
    QxStdVector<double> const* lists[] = {&m_discontinuities1, &m_discontinuities2, &m_discontinuities3};
    for (QxStdVector<double> const* list : lists) {
        // An empty list still writes its 0 and a line break, as Read expects three counts.
        SAT_CHECK(output.WriteInt(list->size()));
        for (std::uint32_t i = 0; i < list->size(); ++i)
            SAT_CHECK(output.WriteReal((*list)[i]));
        SAT_CHECK(output.WriteNewLine());
    }
    return 1000;
}

// ===========================================================================
// Codec forwarders
// ===========================================================================

long QxSatAbstractInput::ReadBSplineCurve(unsigned int dimension, QxSatBSplineCurve*& curve)
{
    // The curve reference goes straight through, so the ownership rule of Read, including a partly
    // filled object on failure, holds for callers of the codec as well.
    SAT_CHECK(QxSatBSplineCurve::Read(*this, dimension, curve));
    return 1000;
}

long QxSatAbstractInput::ReadBSplineCurveSummary(unsigned int dimension, QxSatBSplineCurve*& curve)
{
    // Starts at the summary's own fields; a leading word summary must already have been consumed.
    SAT_CHECK(QxSatBSplineCurve::ReadSummary(*this, dimension, curve));
    return 1000;
}

long QxSatAbstractInput::ReadBSplineSurface(QxSatBSplineSurface*& surface)
{
    SAT_CHECK(QxSatBSplineSurface::Read(*this, surface));
    return 1000;
}

long QxSatAbstractOutput::WriteBSplineCurve(unsigned int dimension, QxSatBSplineCurve const* curve)
{
    SAT_CHECK(QxSatBSplineCurve::Write(*this, dimension, curve));
    return 1000;
}

long QxSatAbstractOutput::WriteBSplineCurveSummary(unsigned int dimension, QxSatBSplineCurve const* curve)
{
    SAT_CHECK(QxSatBSplineCurve::WriteSummary(*this, dimension, curve));
    return 1000;
}

long QxSatAbstractOutput::WriteBSplineSurface(QxSatBSplineSurface const* surface)
{
    SAT_CHECK(QxSatBSplineSurface::Write(*this, surface));
    return 1000;
}
