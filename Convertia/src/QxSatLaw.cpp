// SAT laws, law data and their holders.

namespace {
char const* const kSource = "Convertia/src/QxSatAuto";
char const* const kHolderSource = "Convertia/src/QxSat";
} // namespace

#include "QxSatInternal.h"


// ===========================================================================
// Law data
// ===========================================================================

QxSatLawData::QxSatLawData() : m_edgeStart(0.0), m_edgeEnd(0.0) {}

QxSatLawData::~QxSatLawData() {}

QxSatTypeTag QxSatLawData::GetType() const { return QX_SAT_LAW_DATA; }

char const* QxSatLawData::GetTypeName() const { return "lawdata"; }

long QxSatLawData::Create(QxSatLawData*& out) const { return QxSatCreateOf<QxSatLawData>(out); }

long QxSatLawData::MakeCopy(QxSatLawData*& out) const { return QxSatCopyOf(*this, out); }

bool QxSatLawData::CanSafelyCastToType(QxSatTypeTag tag) const { return tag == QX_SAT_LAW_DATA; }

// The type word read first decides what follows: TRANS brings a transform, EDGE a curve and two
// reals, SURF a surface and two intervals. Another word brings nothing more and still gives 1000.
// Members of the kinds not read keep what they held before.
long QxSatLawData::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(input.ReadString(m_dataType));
    if (m_dataType == "TRANS") {
        SAT_CHECK(m_transf.Read(input));
    } else if (m_dataType == "EDGE") {
        SAT_CHECK(QxSatReadOwnedCurve(input, m_curve));
        SAT_CHECK(input.ReadReal(m_edgeStart));
        SAT_CHECK(input.ReadReal(m_edgeEnd));
    } else if (m_dataType == "SURF") {
        SAT_CHECK(QxSatReadOwnedSurface(input, m_surface));
        SAT_CHECK(input.ReadInterval(m_surfaceInterval1));
        SAT_CHECK(input.ReadInterval(m_surfaceInterval2));
    }
    return 1000;
}

// Mirrors Read field by field, so a change to the order or to a type word here must be made there
// too, or saved data will no longer read back.
long QxSatLawData::Write(QxSatAbstractOutput& output) const
{
    // Checked before anything is written, so an unusable type word leaves no partial record in the
    // output.
    SAT_CHECK(QxFOIsOkay(m_dataType));
    SAT_CHECK(output.WriteString(m_dataType));
    if (m_dataType == "TRANS") {
        SAT_CHECK(m_transf.Write(output));
    } else if (m_dataType == "EDGE") {
        SAT_CHECK(output.WriteCurve(m_curve.get()));
        SAT_CHECK(output.WriteReal(m_edgeStart));
        SAT_CHECK(output.WriteReal(m_edgeEnd));
    } else if (m_dataType == "SURF") {
        SAT_CHECK(output.WriteSurface(m_surface.get()));
        SAT_CHECK(output.WriteInterval(m_surfaceInterval1));
        SAT_CHECK(output.WriteInterval(m_surfaceInterval2));
    }
    return 1000;
}

// Copies the members of all three kinds whatever the type word is. A failing step returns at once,
// so the target may be part old and part new after a status other than 1000.
long QxSatLawData::CopyTo(QxSatLawData* target) const
{
    SAT_CHECK(QxSatCopyText(kSource, m_dataType, target->m_dataType));
    SAT_CHECK(m_transf.CopyTo(&target->m_transf));
    SAT_CHECK(QxSatCopyOwned(m_curve, target->m_curve));
    target->m_edgeStart = m_edgeStart;
    target->m_edgeEnd = m_edgeEnd;
    SAT_CHECK(QxSatCopyOwned(m_surface, target->m_surface));
    target->m_surfaceInterval1 = m_surfaceInterval1;
    target->m_surfaceInterval2 = m_surfaceInterval2;
    return 1000;
}

QxSatLawData& QxSatLawData::operator=(QxSatLawData const& other)
{
    if (&other != this)
        other.CopyTo(this);
    return *this;
}

QxSatLawData* QxSatLawData::Get(QxSatFile const&, int) { return nullptr; }

long QxSatLawData::BuildObjectFactory(QxFactory<QxStdString, QxSatLawData>&) { return 1000; }

// ===========================================================================
// Law
// ===========================================================================

QxSatLaw::QxSatLaw() : m_edgeStart(0.0), m_edgeEnd(0.0), m_lawDataCount(0) {}

QxSatLaw::~QxSatLaw() { ReleaseLawData(); }

void QxSatLaw::ReleaseLawData() { QxSatReleaseWrappers(m_lawData, m_lawDataCount); }

QxSatTypeTag QxSatLaw::GetType() const { return QX_SAT_LAW; }

char const* QxSatLaw::GetTypeName() const { return "law"; }

long QxSatLaw::Create(QxSatLaw*& out) const { return QxSatCreateOf<QxSatLaw>(out); }

long QxSatLaw::MakeCopy(QxSatLaw*& out) const { return QxSatCopyOf(*this, out); }

bool QxSatLaw::CanSafelyCastToType(QxSatTypeTag tag) const { return tag == QX_SAT_LAW; }

// Reads the expression, then for EDGE a curve, its two reals and perhaps a text, and last the law
// data. EDGE does not replace the law data: they follow it too, and only null_law ends the record
// right after its name.
long QxSatLaw::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(input.ReadString(m_expression));
    if (m_expression == "EDGE") {
        SAT_CHECK(QxSatReadOwnedCurve(input, m_curve));
        SAT_CHECK(input.ReadReal(m_edgeStart));
        SAT_CHECK(input.ReadReal(m_edgeEnd));
        // The extra text is present only above version 500. Write applies the same limit to the
        // output's version; the two tests must stay alike, or the fields after the text would be
        // read from the wrong place.
        if (input.GetVersion() > 500)
            SAT_CHECK(input.ReadString(m_edgeText));
    }
    if (m_expression == "null_law")
        return 1000;
    SAT_CHECK(QxSatReadWrappers(input, m_lawData, m_lawDataCount));
    return 1000;
}

long QxSatLaw::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxFOIsOkay(m_expression));
    // A count other than the list's would write law data that are not there.
    if (m_expression != "null_law")
        SAT_CHECK(qx_assert2(m_lawDataCount >= 0 && static_cast<std::uint32_t>(m_lawDataCount) == m_lawData.size(),
                             kSource, __LINE__, 1005L));
    SAT_CHECK(output.WriteString(m_expression));
    if (m_expression == "EDGE") {
        SAT_CHECK(output.WriteCurve(m_curve.get()));
        SAT_CHECK(output.WriteReal(m_edgeStart));
        SAT_CHECK(output.WriteReal(m_edgeEnd));
        if (output.GetVersion() > 500)
            SAT_CHECK(output.WriteString(m_edgeText));
    }
    if (m_expression == "null_law")
        return 1000;
    SAT_CHECK(QxSatWriteWrappers(output, m_lawData, m_lawDataCount));
    return 1000;
}

long QxSatLaw::CopyTo(QxSatLaw* target) const
{
    SAT_CHECK(QxSatCopyText(kSource, m_expression, target->m_expression));
    SAT_CHECK(QxSatCopyOwned(m_curve, target->m_curve));
    target->m_edgeStart = m_edgeStart;
    target->m_edgeEnd = m_edgeEnd;
    SAT_CHECK(QxSatCopyText(kSource, m_edgeText, target->m_edgeText));
    // The member pointer tells the shared template which pointer in the wrapper holds the object
    // to copy. The target's count is handed over with its list, while this law's own count is not
    // consulted.
    SAT_CHECK(QxSatCopyWrappers(m_lawData, target->m_lawData, target->m_lawDataCount, &QxSatLawDataWrapper::m_lawData));
    return 1000;
}

QxSatLaw& QxSatLaw::operator=(QxSatLaw const& other)
{
    if (&other != this)
        other.CopyTo(this);
    return *this;
}

QxSatLaw* QxSatLaw::Get(QxSatFile const&, int) { return nullptr; }

long QxSatLaw::BuildObjectFactory(QxFactory<QxStdString, QxSatLaw>&) { return 1000; }

// ===========================================================================
// Holders
// ===========================================================================

namespace {

template <class T>
long ReadHeld(QxSatAbstractInput& input, T*& held)
{
    // An empty holder gets a new object first; one that already holds something is read into in
    // place, so pointers to it stay good. If Read then fails, the object stays in the holder.
    if (!held) {
        held = new (std::nothrow) T;
        if (!held)
            return QxSatFail(kHolderSource, 1002, __LINE__);
    }
    long status = held->Read(input);
    if (status != 1000)
        return QxSatFail(kHolderSource, status, __LINE__);
    return 1000;
}

template <class T>
long WriteHeld(QxSatAbstractOutput& output, T const* held)
{
    // Reading may start from an empty holder but writing may not: there is nothing to put out, and
    // a silent skip would leave a gap where a reader expects a record.
    if (!held)
        return QxSatFail(kHolderSource, 1001, __LINE__);
    long status = held->Write(output);
    if (status != 1000)
        return QxSatFail(kHolderSource, status, __LINE__);
    return 1000;
}

} // namespace

long QxSatLawWrapper::Read(QxSatAbstractInput& input) { return ReadHeld(input, m_law); }

long QxSatLawWrapper::Write(QxSatAbstractOutput& output) const { return WriteHeld(output, m_law); }

// Frees the held law and clears the pointer, so a second call deletes null, which does nothing,
// and a later Read makes a new object. Returning the wrapper allows chained calls.
QxSatLawWrapper& QxSatLawWrapper::Destory()
{
    delete m_law;
    m_law = nullptr;
    return *this;
}

long QxSatLawDataWrapper::Read(QxSatAbstractInput& input) { return ReadHeld(input, m_lawData); }

long QxSatLawDataWrapper::Write(QxSatAbstractOutput& output) const { return WriteHeld(output, m_lawData); }

// As for the law holder, the cleared pointer is what lets ReadHeld tell an empty holder from a
// filled one.
QxSatLawDataWrapper& QxSatLawDataWrapper::Destory()
{
    delete m_lawData;
    m_lawData = nullptr;
    return *this;
}
