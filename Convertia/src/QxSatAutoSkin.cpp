// The SAT skin and net surface subtypes.

namespace {
// Passed to qx_assert2 together with the line number when the lists of a surface do not agree with
// its counts.
char const* const kSource = "Convertia/src/QxSatAuto";
} // namespace

#include "QxSatInternal.h"

#include <climits>

namespace {

// For lists that own what their pointers refer to; the vector itself frees just its slots. Null
// entries, which CopyAll can add, are harmless to delete. Clearing afterwards matters because
// Release can run more than once, on a second Read and again in the destructor.
template <class T>
void DeleteAll(QxStdVector<T*>& list)
{
    for (std::uint32_t i = 0; i < list.size(); ++i)
        delete list[i];
    list.clear();
    QxFOIsOkay(list);
}

template <class T>
long Append(QxStdVector<T>& list, T const& value)
{
    list.push_back(value);
    // The library reports a failed insertion through the list's state and not through push_back,
    // so the state is checked after adding.
    SAT_CHECK(QxFOIsOkay(list));
    return 1000;
}

// A lower record read whole and appended; the list owns it from then on.
template <class T, class Reader>
long AppendRead(QxStdVector<T*>& list, Reader read)
{
    QxStdAutoPtr<T> held;
    SAT_CHECK(QxSatReadOwned(held, read));
    list.push_back(held.get());
    SAT_CHECK(QxFOIsOkay(list));
    // Ownership passes to the list just here. Until the list has reported success, held still owns
    // the object and frees it on an early return.
    held.release();
    return 1000;
}

long AppendCurve(QxSatAbstractInput& input, QxStdVector<QxSatCurveBase*>& list)
{
    return AppendRead(list, [&input](QxSatCurveBase*& made) { return input.ReadCurve(made); });
}

long AppendReal(QxSatAbstractInput& input, QxStdVector<double>& list)
{
    double value = 0.0;
    SAT_CHECK(input.ReadReal(value));
    SAT_CHECK(Append(list, value));
    return 1000;
}

// A count read from a file that lists can hold; entries are read one by one,
// so a count larger than the text allocates no more than the text holds.
long ReadCount(QxSatAbstractInput& input, int& count)
{
    // The number is stored in the caller's variable before its sign is tested, so after a failure
    // the variable may hold the negative value.
    SAT_CHECK(input.ReadInt(count));
    if (count < 0)
        return SAT_FAIL(1001);
    return 1000;
}

// The sign test is needed because of the cast: -1 becomes 4294967295 as a 32-bit unsigned number
// and would equal a size of that value.
bool Holds(int count, std::uint32_t size) { return count >= 0 && static_cast<std::uint32_t>(count) == size; }

// Copies of the target's own of every lower record of the list.
template <class T>
long CopyAll(QxStdVector<T*> const& from, QxStdVector<T*>& to)
{
    // Empties the target first, so both arguments must be different lists; with one list as both,
    // the source would be deleted before it was copied.
    DeleteAll(to);
    for (std::uint32_t i = 0; i < from.size(); ++i) {
        T* copy = nullptr;
        // A null entry is copied as null and not left out. Entry i must stay at place i, since the
        // parallel lists of a surface are matched by index.
        if (from[i])
            SAT_CHECK(from[i]->MakeCopy(copy));
        to.push_back(copy);
        long status = QxFOIsOkay(to);
        if (status != 1000) {
            delete copy;
            return SAT_FAIL(status);
        }
    }
    return 1000;
}

template <class T>
long CopyList(QxStdVector<T> const& from, QxStdVector<T>& to)
{
    to = from;
    SAT_CHECK(QxFOIsOkay(to));
    return 1000;
}

} // namespace

// ===========================================================================
// Skin surface
// ===========================================================================

QX_SAT_DEFINE_SUBTYPE(QxSatSubtypeSkinsur, QxSatSubtype, QX_SAT_SUBTYPE_SKINSUR, "skinsur")

QxSatSubtypeSkinsur::QxSatSubtypeSkinsur()
    : m_optionFlag(false), m_arcLength(false), m_perpendicular(false), m_sectionCount(0), m_extraCurveCount(0)
{
}

// Needed because the curve, surface and law lists hold objects that the vectors would not free.
QxSatSubtypeSkinsur::~QxSatSubtypeSkinsur() { Release(); }

// Frees the owned objects and leaves their lists empty, which lets Read call it before filling
// them again. The lists of plain values and words, and the counts, are not touched.
void QxSatSubtypeSkinsur::Release()
{
    DeleteAll(m_sectionCurves);
    DeleteAll(m_sectionSurfaces);
    // Laws are freed by an explicit call on each wrapper. This has to come before the clear, after
    // which the pointers are gone.
    for (std::uint32_t i = 0; i < m_sectionLaws.size(); ++i)
        m_sectionLaws[i].Destory();
    m_sectionLaws.clear();
    QxFOIsOkay(m_sectionLaws);
    DeleteAll(m_extraCurves);
}

long QxSatSubtypeSkinsur::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatSubtype::Read(input));
    unsigned int version = input.GetVersion();
    if (version > 201) {
        SAT_CHECK(input.ReadLogical(m_optionFlag, "FALSE", "TRUE"));
        SAT_CHECK(input.ReadLogical(m_arcLength, "ISO", "ARC"));
        SAT_CHECK(input.ReadLogical(m_perpendicular, "SKIN", "PERPENDICULAR"));
    }
    // A second Read on the same object would otherwise append to the former sections, and the
    // lists would no longer match the new count.
    Release();
    // The array lets the first five lists be filled in a loop. The sixth is cleared with them but
    // filled separately, since its value comes after the surface.
    QxStdVector<double>* reals[] = {&m_sectionValues1, &m_sectionValues2, &m_sectionValues3,
                                    &m_sectionValues4, &m_sectionValues5, &m_sectionValues6};
    for (QxStdVector<double>* list : reals)
        list->clear();
    m_sectionVectors.clear();
    m_sectionWords.clear();
    int count = 0;
    SAT_CHECK(ReadCount(input, count));
    // Stored before the sections are read. If reading stops in the second of three sections, the
    // count says 3 while the lists are shorter, and Write refuses the object.
    m_sectionCount = count;
    for (int i = 0; i < count; ++i) {
        // A section is laid out as five reals, curve, vector, surface, sixth real, then a law from
        // version 400 and a word from version 600. With two sections at version 500 this gives two
        // laws and no words.
        for (int k = 0; k < 5; ++k)
            SAT_CHECK(AppendReal(input, *reals[k]));
        SAT_CHECK(AppendCurve(input, m_sectionCurves));
        QxSatVector vector;
        SAT_CHECK(input.ReadVector(vector));
        SAT_CHECK(Append(m_sectionVectors, vector));
        SAT_CHECK(AppendRead(m_sectionSurfaces, [&input](QxSatSurfaceBase*& made) { return input.ReadSurface(made); }));
        SAT_CHECK(AppendReal(input, m_sectionValues6));
        if (version >= 400) {
            // The empty wrapper goes into the list first and is read in place, so whatever it
            // holds after a failure can be reached by Release.
            SAT_CHECK(Append(m_sectionLaws, QxSatLawWrapper()));
            SAT_CHECK(m_sectionLaws.back().Read(input));
        }
        if (version >= 600) {
            QxStdString word;
            SAT_CHECK(input.ReadWord(word));
            SAT_CHECK(Append(m_sectionWords, word));
        }
    }
    if (version >= 400) {
        SAT_CHECK(ReadCount(input, m_extraCurveCount));
        for (int i = 0; i < m_extraCurveCount; ++i)
            SAT_CHECK(AppendCurve(input, m_extraCurves));
    }
    SAT_CHECK(m_splineData.Read(input));
    return 1000;
}

// Compares the lists with the counts before the first output, so a refused surface writes nothing.
long QxSatSubtypeSkinsur::Write(QxSatAbstractOutput& output) const
{
    unsigned int version = output.GetVersion();
    // Counts other than the lists' would write entries that are not there.
    std::uint32_t const sizes[] = {m_sectionValues1.size(), m_sectionValues2.size(), m_sectionValues3.size(),
                                   m_sectionValues4.size(), m_sectionValues5.size(), m_sectionCurves.size(),
                                   m_sectionVectors.size(), m_sectionSurfaces.size(), m_sectionValues6.size()};
    bool whole = true;
    for (std::uint32_t size : sizes)
        whole = whole && Holds(m_sectionCount, size);
    // Laws and extra curves matter just for versions that store them. Two sections read at version
    // 300 have no laws: they can be written at 300, but at 400 the comparison of 2 with 0 fails
    // and gives 1005.
    if (version >= 400)
        whole = whole && Holds(m_sectionCount, m_sectionLaws.size()) && Holds(m_extraCurveCount, m_extraCurves.size());
    if (version >= 600)
        whole = whole && Holds(m_sectionCount, m_sectionWords.size());
    SAT_CHECK(qx_assert2(whole, kSource, __LINE__, 1005L));
    SAT_CHECK(QxSatSubtype::Write(output));
    if (version > 201) {
        SAT_CHECK(output.WriteLogical(m_optionFlag, "FALSE", "TRUE"));
        SAT_CHECK(output.WriteLogical(m_arcLength, "ISO", "ARC"));
        SAT_CHECK(output.WriteLogical(m_perpendicular, "SKIN", "PERPENDICULAR"));
    }
    SAT_CHECK(output.WriteInt(m_sectionCount));
    // The check above has made the size of this list equal to m_sectionCount and to the sizes of
    // the others, so one index serves them all.
    for (std::uint32_t i = 0; i < m_sectionCurves.size(); ++i) {
        SAT_CHECK(output.WriteReal(m_sectionValues1[i]));
        SAT_CHECK(output.WriteReal(m_sectionValues2[i]));
        SAT_CHECK(output.WriteReal(m_sectionValues3[i]));
        SAT_CHECK(output.WriteReal(m_sectionValues4[i]));
        SAT_CHECK(output.WriteReal(m_sectionValues5[i]));
        SAT_CHECK(output.WriteCurve(m_sectionCurves[i]));
        SAT_CHECK(output.WriteVector(m_sectionVectors[i]));
        SAT_CHECK(output.WriteSurface(m_sectionSurfaces[i]));
        SAT_CHECK(output.WriteReal(m_sectionValues6[i]));
        if (version >= 400)
            SAT_CHECK(m_sectionLaws[i].Write(output));
        if (version >= 600) {
            SAT_CHECK(QxFOIsOkay(m_sectionWords[i]));
            SAT_CHECK(output.WriteWord(m_sectionWords[i]));
        }
    }
    if (version >= 400) {
        SAT_CHECK(output.WriteInt(m_extraCurveCount));
        for (std::uint32_t i = 0; i < m_extraCurves.size(); ++i)
            SAT_CHECK(output.WriteCurve(m_extraCurves[i]));
    }
    SAT_CHECK(m_splineData.Write(output));
    return 1000;
}

long QxSatSubtypeSkinsur::CopyTo(QxSatSubtypeSkinsur* target) const
{
    SAT_CHECK(QxSatSubtype::CopyTo(target));
    target->m_optionFlag = m_optionFlag;
    target->m_arcLength = m_arcLength;
    target->m_perpendicular = m_perpendicular;
    target->m_sectionCount = m_sectionCount;
    SAT_CHECK(CopyList(m_sectionValues1, target->m_sectionValues1));
    SAT_CHECK(CopyList(m_sectionValues2, target->m_sectionValues2));
    SAT_CHECK(CopyList(m_sectionValues3, target->m_sectionValues3));
    SAT_CHECK(CopyList(m_sectionValues4, target->m_sectionValues4));
    SAT_CHECK(CopyList(m_sectionValues5, target->m_sectionValues5));
    SAT_CHECK(CopyAll(m_sectionCurves, target->m_sectionCurves));
    SAT_CHECK(CopyList(m_sectionVectors, target->m_sectionVectors));
    SAT_CHECK(CopyAll(m_sectionSurfaces, target->m_sectionSurfaces));
    SAT_CHECK(CopyList(m_sectionValues6, target->m_sectionValues6));
    // The target's former laws are freed before the list is cleared, as in Release, or they would
    // leak when the target is not a fresh object.
    for (std::uint32_t i = 0; i < target->m_sectionLaws.size(); ++i)
        target->m_sectionLaws[i].Destory();
    target->m_sectionLaws.clear();
    for (std::uint32_t i = 0; i < m_sectionLaws.size(); ++i) {
        QxSatLawWrapper wrapper;
        if (m_sectionLaws[i].m_law)
            SAT_CHECK(m_sectionLaws[i].m_law->MakeCopy(wrapper.m_law));
        // The wrapper is copied into the list with its pointer, so the list's entry is the owner
        // from here on. The local one is destroyed by hand just when the insertion fails.
        target->m_sectionLaws.push_back(wrapper);
        long status = QxFOIsOkay(target->m_sectionLaws);
        if (status != 1000) {
            wrapper.Destory();
            return SAT_FAIL(status);
        }
    }
    SAT_CHECK(CopyList(m_sectionWords, target->m_sectionWords));
    // The state of the list says nothing about the strings in it, so the copied words are checked
    // one by one.
    for (std::uint32_t i = 0; i < target->m_sectionWords.size(); ++i)
        SAT_CHECK(QxFOIsOkay(target->m_sectionWords[i]));
    target->m_extraCurveCount = m_extraCurveCount;
    SAT_CHECK(CopyAll(m_extraCurves, target->m_extraCurves));
    SAT_CHECK(m_splineData.CopyTo(&target->m_splineData));
    return 1000;
}

// ===========================================================================
// Net surface
// ===========================================================================

QX_SAT_DEFINE_SUBTYPE(QxSatSubtypeNetsur, QxSatSubtype, QX_SAT_SUBTYPE_NETSUR, "netsur")

QxSatSubtypeNetsur::QxSatSubtypeNetsur() : m_firstCount(0), m_secondCount(0) {}

QxSatSubtypeNetsur::~QxSatSubtypeNetsur() { Release(); }

void QxSatSubtypeNetsur::Release()
{
    DeleteAll(m_firstCurves);
    DeleteAll(m_secondCurves);
}

// Order in the text: first count with its value and curve pairs, second count with its pairs, the
// grid, the laws from version 700, and the spline data. The grid has no count of its own, so both
// counts must be known before it.
long QxSatSubtypeNetsur::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatSubtype::Read(input));
    Release();
    m_firstValues.clear();
    m_secondValues.clear();
    m_gridValues1.clear();
    m_gridValues2.clear();
    SAT_CHECK(ReadCount(input, m_firstCount));
    for (int i = 0; i < m_firstCount; ++i) {
        SAT_CHECK(AppendReal(input, m_firstValues));
        SAT_CHECK(AppendCurve(input, m_firstCurves));
    }
    SAT_CHECK(ReadCount(input, m_secondCount));
    for (int i = 0; i < m_secondCount; ++i) {
        SAT_CHECK(AppendReal(input, m_secondValues));
        SAT_CHECK(AppendCurve(input, m_secondCurves));
    }
    // The grid's size in 64 bits: a product no list can hold is refused.
    std::uint64_t nodes = static_cast<std::uint64_t>(m_firstCount) * static_cast<std::uint64_t>(m_secondCount);
    // Neither count is negative, since ReadCount refused that, and two ints multiplied fit in 64
    // bits. 65536 by 65536 gives 4294967296, which 32 bits would wrap to 0; here it is refused.
    if (nodes >= static_cast<std::uint64_t>(INT_MAX))
        return SAT_FAIL(1001);
    // The two grid lists alternate in the text, one real for each per node. Counts of 3 and 4 give
    // 12 nodes and so 24 reals.
    for (std::uint64_t k = 0; k < nodes; ++k) {
        SAT_CHECK(AppendReal(input, m_gridValues1));
        SAT_CHECK(AppendReal(input, m_gridValues2));
    }
    if (input.GetVersion() >= 700)
        for (QxSatLaw& law : m_netLaws)
            SAT_CHECK(law.Read(input));
    SAT_CHECK(m_splineData.Read(input));
    return 1000;
}

long QxSatSubtypeNetsur::Write(QxSatAbstractOutput& output) const
{
    // A negative count would turn into a huge number in the cast. Zero stands in for the product
    // then, and the Holds tests below refuse the object.
    std::uint64_t nodes = m_firstCount >= 0 && m_secondCount >= 0
                              ? static_cast<std::uint64_t>(m_firstCount) * static_cast<std::uint64_t>(m_secondCount)
                              : 0;
    bool whole = Holds(m_firstCount, m_firstValues.size()) && Holds(m_firstCount, m_firstCurves.size()) &&
                 Holds(m_secondCount, m_secondValues.size()) && Holds(m_secondCount, m_secondCurves.size()) &&
                 nodes == m_gridValues1.size() && nodes == m_gridValues2.size();
    SAT_CHECK(qx_assert2(whole, kSource, __LINE__, 1005L));
    SAT_CHECK(QxSatSubtype::Write(output));
    SAT_CHECK(output.WriteInt(m_firstCount));
    for (std::uint32_t i = 0; i < m_firstCurves.size(); ++i) {
        SAT_CHECK(output.WriteReal(m_firstValues[i]));
        SAT_CHECK(output.WriteCurve(m_firstCurves[i]));
    }
    SAT_CHECK(output.WriteInt(m_secondCount));
    for (std::uint32_t i = 0; i < m_secondCurves.size(); ++i) {
        SAT_CHECK(output.WriteReal(m_secondValues[i]));
        SAT_CHECK(output.WriteCurve(m_secondCurves[i]));
    }
    // Writes the two values of a node side by side, as Read expects them; writing one list after
    // the other would mix the values up.
    for (std::uint32_t k = 0; k < m_gridValues1.size(); ++k) {
        SAT_CHECK(output.WriteReal(m_gridValues1[k]));
        SAT_CHECK(output.WriteReal(m_gridValues2[k]));
    }
    if (output.GetVersion() >= 700)
        for (QxSatLaw const& law : m_netLaws)
            SAT_CHECK(law.Write(output));
    SAT_CHECK(m_splineData.Write(output));
    return 1000;
}

long QxSatSubtypeNetsur::CopyTo(QxSatSubtypeNetsur* target) const
{
    SAT_CHECK(QxSatSubtype::CopyTo(target));
    target->m_firstCount = m_firstCount;
    SAT_CHECK(CopyList(m_firstValues, target->m_firstValues));
    SAT_CHECK(CopyAll(m_firstCurves, target->m_firstCurves));
    target->m_secondCount = m_secondCount;
    SAT_CHECK(CopyList(m_secondValues, target->m_secondValues));
    SAT_CHECK(CopyAll(m_secondCurves, target->m_secondCurves));
    SAT_CHECK(CopyList(m_gridValues1, target->m_gridValues1));
    SAT_CHECK(CopyList(m_gridValues2, target->m_gridValues2));
    // The four laws are members held by value, so they are copied in place and Release has nothing
    // to do for them.
    for (int i = 0; i < 4; ++i)
        SAT_CHECK(m_netLaws[i].CopyTo(&target->m_netLaws[i]));
    SAT_CHECK(m_splineData.CopyTo(&target->m_splineData));
    return 1000;
}
