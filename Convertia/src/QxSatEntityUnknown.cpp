// SAT records and subtypes whose type name no class has.

#include "QxSatAuto.h"

namespace {
// Carries records and subtypes of unknown type from input to output without understanding them. An
// unknown entity passes reading, writing and renumbering to an owned record of a known type and
// keeps the rest as raw text. An unknown subtype keeps raw text segments with the nested subtypes
// between them, and writes them back in the order they were read. Entity copies own a copy of the
// known part, while subtype copies share the nested subtypes.
char const* const kSource = "Convertia/src/QxSatEntityUnknown";
} // namespace

#include "QxSatInternal.h"


// ===========================================================================
// QxSatEntityUnknown
// ===========================================================================

QxSatEntityUnknown::QxSatEntityUnknown() : m_knownPart(nullptr) {}

// The known part belongs to this record alone, which is why MakeCopy clones it; a copied pointer
// would be deleted twice.
QxSatEntityUnknown::~QxSatEntityUnknown() { delete m_knownPart; }

QxSatTypeTag QxSatEntityUnknown::GetType() const { return QX_SAT_ENTITY_UNKNOWN; }

// Points into the record's own string, so it holds only while the record lives and its name is
// unchanged.
char const* QxSatEntityUnknown::GetTypeName() const { return m_typeName.c_str(); }

// The new record has no name and no known part; the known part must be set before Read or Write,
// which otherwise fail with 1006.
long QxSatEntityUnknown::Create(QxSatEntityBase*& out) const
{
    out = new (std::nothrow) QxSatEntityUnknown;
    if (!out)
        return SAT_FAIL(1002);
    return 1000;
}

// The copy keeps the name and the text, and a copy of the known part, so that
// records of unknown type survive renumbering whole.
long QxSatEntityUnknown::MakeCopy(QxSatEntityBase*& out) const
{
    out = nullptr;
    QxStdAutoPtr<QxSatEntityUnknown> copy(new (std::nothrow) QxSatEntityUnknown);
    if (!copy.get())
        return SAT_FAIL(1002);
    SAT_CHECK(QxSatEntityBase::CopyTo(copy.get()));
    copy->m_typeName = m_typeName;
    SAT_CHECK(QxFOIsOkay(copy->m_typeName));
    copy->m_unknownText = m_unknownText;
    SAT_CHECK(QxFOIsOkay(copy->m_unknownText));
    // If this clone fails, the local owner frees the half-made copy and out stays null.
    if (m_knownPart)
        SAT_CHECK(m_knownPart->MakeCopy(copy->m_knownPart));
    out = copy.release();
    return 1000;
}

// False even for its own tag and for the type of the known part, so a caller that asks first does
// not cast this record to a class it is not.
bool QxSatEntityUnknown::CanSafelyCastToType(QxSatTypeTag tag) const { return tag == QX_SAT_ENTITY_BASE; }

long QxSatEntityUnknown::Read(QxSatAbstractInput& input)
{
    if (!m_knownPart)
        return SAT_FAIL(1006);
    // The known part must read first: it takes the fields it understands, and what is left of the
    // record becomes the raw text. Write keeps the same order.
    SAT_CHECK(m_knownPart->Read(input));
    SAT_CHECK(input.ReadUnknownData(m_unknownText));
    return 1000;
}

long QxSatEntityUnknown::Write(QxSatAbstractOutput& output) const
{
    if (!m_knownPart)
        return SAT_FAIL(1006);
    SAT_CHECK(m_knownPart->Write(output));
    SAT_CHECK(output.WriteUnknownData(m_unknownText));
    return 1000;
}

// The pointers are those of the known part.
long QxSatEntityUnknown::RenumberSatPointers(QxSatRenumberer const& renumberer)
{
    // Without a known part this succeeds and does nothing, unlike Read and Write.
    if (m_knownPart)
        SAT_CHECK(m_knownPart->RenumberSatPointers(renumberer));
    return 1000;
}

// ===========================================================================
// QxSatSubtypeUnknown
// ===========================================================================

QxSatSubtypeUnknown::QxSatSubtypeUnknown() {}

QxSatSubtypeUnknown::~QxSatSubtypeUnknown() {}

QxSatTypeTag QxSatSubtypeUnknown::GetType() const { return QX_SAT_SUBTYPE_UNKNOWN; }

char const* QxSatSubtypeUnknown::GetTypeName() const { return m_typeName.c_str(); }

long QxSatSubtypeUnknown::Create(QxSatSubtype*& out) const
{
    out = new (std::nothrow) QxSatSubtypeUnknown;
    if (!out)
        return SAT_FAIL(1002);
    return 1000;
}

long QxSatSubtypeUnknown::MakeCopy(QxSatSubtype*& out) const
{
    out = nullptr;
    QxStdAutoPtr<QxSatSubtypeUnknown> copy(new (std::nothrow) QxSatSubtypeUnknown);
    if (!copy.get())
        return SAT_FAIL(1002);
    copy->m_typeName = m_typeName;
    SAT_CHECK(QxFOIsOkay(copy->m_typeName));
    copy->m_unknownText = m_unknownText;
    SAT_CHECK(QxFOIsOkay(copy->m_unknownText));
    // Nested subtypes are shared, as every subtype is.
    copy->m_nested = m_nested;
    SAT_CHECK(QxFOIsOkay(copy->m_nested));
    copy->m_texts = m_texts;
    SAT_CHECK(QxFOIsOkay(copy->m_texts));
    out = copy.release();
    return 1000;
}

bool QxSatSubtypeUnknown::CanSafelyCastToType(QxSatTypeTag tag) const { return tag == QX_SAT_SUBTYPE; }

// Fills a fresh object: the two lists are appended to and not cleared. Text a, subtype N, text b
// end up as m_unknownText a, m_nested {N} and m_texts {b}, so m_texts[i] is the text that follows
// m_nested[i].
long QxSatSubtypeUnknown::Read(QxSatAbstractInput& input)
{
    bool nestedFollows = false;
    SAT_CHECK(input.ReadUnknownSubtypeSegment(m_unknownText, nestedFollows));
    while (nestedFollows) {
        QxSatSubtype* nested = nullptr;
        SAT_CHECK(input.ReadSubtype(nested));
        m_nested.push_back(nested);
        SAT_CHECK(QxFOIsOkay(m_nested));
        QxStdString text;
        SAT_CHECK(input.ReadUnknownSubtypeSegment(text, nestedFollows));
        m_texts.push_back(text);
        SAT_CHECK(QxFOIsOkay(m_texts));
    }
    return 1000;
}

long QxSatSubtypeUnknown::Write(QxSatAbstractOutput& output) const
{
    // The lists differ in length when Read failed between a nested subtype and its following text;
    // such an object is refused before anything is written.
    SAT_CHECK(qx_assert2(m_nested.size() == m_texts.size(), kSource, __LINE__, 1005L));
    SAT_CHECK(output.WriteUnknownSubtypeData(m_unknownText));
    for (std::uint32_t i = 0; i < m_nested.size(); ++i) {
        SAT_CHECK(output.WriteSubtype(m_nested[i]));
        SAT_CHECK(output.WriteUnknownSubtypeData(m_texts[i]));
    }
    return 1000;
}
