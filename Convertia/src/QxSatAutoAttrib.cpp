// The SAT attribute records.

namespace {
// Source label that QxSatCopyText and qx_assert2 get from this file. The anonymous namespace keeps
// it local; the blend and boundary files define the same name, so two of them in one translation
// unit would clash.
char const* const kSource = "Convertia/src/QxSatAuto";
} // namespace

#include "QxSatInternal.h"

namespace {


// Reads in the order of the braces, so the caller's list is the field order of the file. It holds
// addresses, which puts each number straight into the record: with {&m_red, &m_green, &m_blue} the
// input 0.2 0.4 0.6 sets red to 0.2, green to 0.4 and blue to 0.6.
long ReadReals(QxSatAbstractInput& input, std::initializer_list<double*> values)
{
    for (double* value : values)
        SAT_CHECK(input.ReadReal(*value));
    return 1000;
}

// Counterpart of ReadReals, bound to it by order: a record that lists its fields differently in
// the two calls would come back with values swapped.
long WriteReals(QxSatAbstractOutput& output, std::initializer_list<double> values)
{
    for (double value : values)
        SAT_CHECK(output.WriteReal(value));
    return 1000;
}

} // namespace

// ===========================================================================
// Attribute root
// ===========================================================================

QX_SAT_DEFINE_ENTITY(QxSatEntityAttribBase, QxSatEntityBase, QX_SAT_ENTITY_ATTRIB_BASE, "attrib")

QxSatEntityAttribBase::QxSatEntityAttribBase() : m_nextAttrib(-1), m_previousAttrib(-1), m_owner(-1), m_extraInts() {}

// Reads the part shared by the attribute records. Derived records call down to it before their own
// fields, so input is consumed from the root outwards: for rgb_color-st-attrib the entity part,
// then these fields, then the three colour numbers. A changed order here shifts the input for all
// of them.
long QxSatEntityAttribBase::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatEntityBase::Read(input));
    SAT_CHECK(input.ReadPointer(m_nextAttrib));
    SAT_CHECK(input.ReadPointer(m_previousAttrib));
    SAT_CHECK(input.ReadPointer(m_owner));
    // Only versions above 1500 have these ints: version 1500 ends this part after the owner,
    // version 1501 goes on with them. Otherwise they keep their values, which on a fresh record
    // are the constructor's zeros.
    if (input.GetVersion() > 1500)
        for (int& value : m_extraInts)
            SAT_CHECK(input.ReadInt(value));
    return 1000;
}

long QxSatEntityAttribBase::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatEntityBase::Write(output));
    SAT_CHECK(output.WritePointer(m_nextAttrib));
    SAT_CHECK(output.WritePointer(m_previousAttrib));
    SAT_CHECK(output.WritePointer(m_owner));
    // The output's version decides, not that of the file the record came from. A record read from
    // version 700 and written at 1600 gets the constructor's zeros here unless something has set
    // the ints since.
    if (output.GetVersion() > 1500)
        for (int value : m_extraInts)
            SAT_CHECK(output.WriteInt(value));
    return 1000;
}

// Pointers are kept as numbers that name other records, so they must be translated when records
// are renumbered. These three are the ones Read takes with ReadPointer; a derived record that
// gains a pointer needs its own step, or that field would keep the old number.
long QxSatEntityAttribBase::RenumberSatPointers(QxSatRenumberer const& renumberer)
{
    SAT_CHECK(QxSatEntityBase::RenumberSatPointers(renumberer));
    SAT_CHECK(renumberer.Renumber(m_nextAttrib));
    SAT_CHECK(renumberer.Renumber(m_previousAttrib));
    SAT_CHECK(renumberer.Renumber(m_owner));
    return 1000;
}

// The copy's next, previous and owner still name the same records as the source's. Nothing is
// relinked here, so putting the copy elsewhere in a list takes a further step.
long QxSatEntityAttribBase::CopyTo(QxSatEntityAttribBase* target) const
{
    SAT_CHECK(QxSatEntityBase::CopyTo(target));
    target->m_nextAttrib = m_nextAttrib;
    target->m_previousAttrib = m_previousAttrib;
    target->m_owner = m_owner;
    // Has to stay equal to the length of m_extraInts; the range loops in Read and Write follow the
    // array by themselves.
    for (int i = 0; i < 18; ++i)
        target->m_extraInts[i] = m_extraInts[i];
    return 1000;
}

// A type name grows to the left: rgb_color-st-attrib is rgb_color put before st-attrib, the name
// given here. A record with one of these classes as base sends its Read, Write and CopyTo through
// it on the way to the root.
QX_SAT_DEFINE_FAMILY_BASE(QxSatEntitySTAttribBase, QxSatEntityAttribBase, QX_SAT_ENTITY_ST_ATTRIB_BASE, "st-attrib")
QX_SAT_DEFINE_FAMILY_BASE(QxSatEntityGSSLAttribBase, QxSatEntityAttribBase, QX_SAT_ENTITY_GSSL_ATTRIB_BASE,
                          "attrib_gssl_iges-attrib")
QX_SAT_DEFINE_FAMILY_BASE(QxSatEntityKLXAttribBase, QxSatEntityAttribBase, QX_SAT_ENTITY_KLX_ATTRIB_BASE, "klx-attrib")
QX_SAT_DEFINE_FAMILY_BASE(QxSatEntitySGAttribBase, QxSatEntityAttribBase, QX_SAT_ENTITY_SG_ATTRIB_BASE, "sg-attrib")
QX_SAT_DEFINE_FAMILY_BASE(QxSatEntityQXAttribBase, QxSatEntityAttribBase, QX_SAT_ENTITY_QX_ATTRIB_BASE,
                          "quorvex-attrib")
QX_SAT_DEFINE_FAMILY_BASE(QxSatEntityAdeskAttribBase, QxSatEntityAttribBase, QX_SAT_ENTITY_ADESK_ATTRIB_BASE,
                          "adesk-attrib")
QX_SAT_DEFINE_FAMILY_BASE(QxSatEntityGenAttribBase, QxSatEntityAttribBase, QX_SAT_ENTITY_GEN_ATTRIB_BASE, "gen-attrib")

// ===========================================================================
// Colours and display
// ===========================================================================

QX_SAT_DEFINE_ENTITY(QxSatEntityColor, QxSatEntitySTAttribBase, QX_SAT_ENTITY_COLOR, "rgb_color-st-attrib")

QxSatEntityColor::QxSatEntityColor() : m_red(0.0), m_green(0.0), m_blue(0.0) {}

long QxSatEntityColor::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatEntitySTAttribBase::Read(input));
    SAT_CHECK(ReadReals(input, {&m_red, &m_green, &m_blue}));
    return 1000;
}

long QxSatEntityColor::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatEntitySTAttribBase::Write(output));
    SAT_CHECK(WriteReals(output, {m_red, m_green, m_blue}));
    return 1000;
}

long QxSatEntityColor::CopyTo(QxSatEntityColor* target) const
{
    SAT_CHECK(QxSatEntitySTAttribBase::CopyTo(target));
    target->m_red = m_red;
    target->m_green = m_green;
    target->m_blue = m_blue;
    return 1000;
}

// A record whose own field is one int.
#define QX_SAT_DEFINE_INT_ATTRIB(Class, Base, field, tag, name)                                    \
    QX_SAT_DEFINE_ENTITY(Class, Base, tag, name)                                                   \
    Class::Class() : field(0) {}                                                                   \
    long Class::Read(QxSatAbstractInput& input)                                                    \
    {                                                                                              \
        SAT_CHECK(Base::Read(input));                                                              \
        SAT_CHECK(input.ReadInt(field));                                                           \
        return 1000;                                                                               \
    }                                                                                              \
    long Class::Write(QxSatAbstractOutput& output) const                                           \
    {                                                                                              \
        SAT_CHECK(Base::Write(output));                                                            \
        SAT_CHECK(output.WriteInt(field));                                                         \
        return 1000;                                                                               \
    }                                                                                              \
    long Class::CopyTo(Class* target) const                                                        \
    {                                                                                              \
        SAT_CHECK(Base::CopyTo(target));                                                           \
        target->field = field;                                                                     \
        return 1000;                                                                               \
    }

// Each use yields a whole record: the constructor sets the field to 0, and Read, Write and CopyTo
// do the base part first and the int after it. The int is not tested against a range.
QX_SAT_DEFINE_INT_ATTRIB(QxSatEntityDisplayAttrib, QxSatEntitySTAttribBase, m_display, QX_SAT_ENTITY_DISPLAY_ATTRIB,
                         "display_attribute-st-attrib")
QX_SAT_DEFINE_INT_ATTRIB(QxSatEntityKLXColor, QxSatEntityKLXAttribBase, m_colorIndex, QX_SAT_ENTITY_KLX_COLOR,
                         "colour-klx-attrib")
QX_SAT_DEFINE_INT_ATTRIB(QxSatEntityQXFaceNumber, QxSatEntityAttribBase, m_faceNumber, QX_SAT_ENTITY_QX_FACE_NUMBER,
                         "face_number-quorvex-attrib")
QX_SAT_DEFINE_INT_ATTRIB(QxSatEntityAdeskColor, QxSatEntityAdeskAttribBase, m_colorIndex, QX_SAT_ENTITY_ADESK_COLOR,
                         "color-adesk-attrib")
QX_SAT_DEFINE_INT_ATTRIB(QxSatEntityAdeskTrueColor, QxSatEntityAdeskAttribBase, m_rgb, QX_SAT_ENTITY_ADESK_TRUE_COLOR,
                         "truecolor-adesk-attrib")

QX_SAT_DEFINE_ENTITY(QxSatEntityGSSLColor, QxSatEntityGSSLAttribBase, QX_SAT_ENTITY_GSSL_COLOR,
                     "attrib_gssl_iges_color-attrib_gssl_iges-attrib")

QxSatEntityGSSLColor::QxSatEntityGSSLColor() : m_colorNumber(0), m_red(0.0), m_green(0.0), m_blue(0.0) {}

// The int does not steer what follows: the three reals and the name are read whatever its value.
long QxSatEntityGSSLColor::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatEntityGSSLAttribBase::Read(input));
    SAT_CHECK(input.ReadInt(m_colorNumber));
    SAT_CHECK(ReadReals(input, {&m_red, &m_green, &m_blue}));
    SAT_CHECK(input.ReadString(m_colorName));
    return 1000;
}

long QxSatEntityGSSLColor::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatEntityGSSLAttribBase::Write(output));
    SAT_CHECK(output.WriteInt(m_colorNumber));
    SAT_CHECK(WriteReals(output, {m_red, m_green, m_blue}));
    SAT_CHECK(output.WriteString(m_colorName));
    return 1000;
}

long QxSatEntityGSSLColor::CopyTo(QxSatEntityGSSLColor* target) const
{
    SAT_CHECK(QxSatEntityGSSLAttribBase::CopyTo(target));
    target->m_colorNumber = m_colorNumber;
    target->m_red = m_red;
    target->m_green = m_green;
    target->m_blue = m_blue;
    // A string copy can fail, so it goes through a helper whose status is checked, unlike the
    // plain numbers above.
    SAT_CHECK(QxSatCopyText(kSource, m_colorName, target->m_colorName));
    return 1000;
}

QX_SAT_DEFINE_ENTITY(QxSatEntityGSSLLayer, QxSatEntityGSSLAttribBase, QX_SAT_ENTITY_GSSL_LAYER,
                     "attrib_gssl_iges_layer-attrib_gssl_iges-attrib")

QxSatEntityGSSLLayer::QxSatEntityGSSLLayer() : m_layerCount(0), m_layerFlag(0) {}

// With 2 0 5 7 after the family part the record gets count 2, flag 0 and the layers 5 and 7. The
// flag stands between the count and the entries, so the count is kept before the list can be read.
long QxSatEntityGSSLLayer::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatEntityGSSLAttribBase::Read(input));
    SAT_CHECK(input.ReadInt(m_layerCount));
    SAT_CHECK(input.ReadInt(m_layerFlag));
    // Must come before the cast: -1 as an unsigned 64-bit number would ask for
    // 18446744073709551615 entries. Zero passes and asks for none.
    if (m_layerCount < 0)
        return SAT_FAIL(1001);
    SAT_CHECK(QxSatReadExactList(m_layers, static_cast<std::uint64_t>(m_layerCount),
                                 [&input](int& layer) { return input.ReadInt(layer); }));
    return 1000;
}

long QxSatEntityGSSLLayer::Write(QxSatAbstractOutput& output) const
{
    // A count other than the list's would write entries that are not there
    // or a file that does not read back.
    SAT_CHECK(qx_assert2(m_layerCount >= 0 && static_cast<std::uint32_t>(m_layerCount) == m_layers.size(), kSource,
                         __LINE__, 1005L));
    // Written only after the count test, so a record that fails it puts nothing into the output.
    SAT_CHECK(QxSatEntityGSSLAttribBase::Write(output));
    SAT_CHECK(output.WriteInt(m_layerCount));
    SAT_CHECK(output.WriteInt(m_layerFlag));
    for (std::uint32_t i = 0; i < m_layers.size(); ++i)
        SAT_CHECK(output.WriteInt(m_layers[i]));
    return 1000;
}

long QxSatEntityGSSLLayer::CopyTo(QxSatEntityGSSLLayer* target) const
{
    SAT_CHECK(QxSatEntityGSSLAttribBase::CopyTo(target));
    target->m_layerCount = m_layerCount;
    target->m_layerFlag = m_layerFlag;
    target->m_layers = m_layers;
    // The array assignment gives no status, so the copy itself is asked whether it worked;
    // otherwise a failed one could pass with a count that does not fit its list.
    SAT_CHECK(QxFOIsOkay(target->m_layers));
    return 1000;
}

QX_SAT_DEFINE_ENTITY(QxSatEntitySGColor, QxSatEntitySGAttribBase, QX_SAT_ENTITY_SG_COLOR, "sti_colour_lwattr-sg-attrib")

QxSatEntitySGColor::QxSatEntitySGColor() : m_variant(0), m_variantInts(), m_red(0.0), m_green(0.0), m_blue(0.0) {}

// With m_variant 1, four ints stand between it and the colour; with another value the colour
// follows at once. So 0 0.1 0.2 0.3 and 1 7 7 7 7 0.1 0.2 0.3 give the same colour.
long QxSatEntitySGColor::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatEntitySGAttribBase::Read(input));
    SAT_CHECK(input.ReadInt(m_variant));
    if (m_variant == 1)
        for (int& value : m_variantInts)
            SAT_CHECK(input.ReadInt(value));
    SAT_CHECK(ReadReals(input, {&m_red, &m_green, &m_blue}));
    return 1000;
}

long QxSatEntitySGColor::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatEntitySGAttribBase::Write(output));
    SAT_CHECK(output.WriteInt(m_variant));
    if (m_variant == 1)
        for (int value : m_variantInts)
            SAT_CHECK(output.WriteInt(value));
    SAT_CHECK(WriteReals(output, {m_red, m_green, m_blue}));
    return 1000;
}

long QxSatEntitySGColor::CopyTo(QxSatEntitySGColor* target) const
{
    SAT_CHECK(QxSatEntitySGAttribBase::CopyTo(target));
    target->m_variant = m_variant;
    // Copied even when the variant makes no use of them, so a later change of variant finds the
    // same ints in both records.
    for (int i = 0; i < 4; ++i)
        target->m_variantInts[i] = m_variantInts[i];
    target->m_red = m_red;
    target->m_green = m_green;
    target->m_blue = m_blue;
    return 1000;
}

// ===========================================================================
// Comments and names
// ===========================================================================

QX_SAT_DEFINE_ENTITY(QxSatEntityQXComment, QxSatEntityAttribBase, QX_SAT_ENTITY_QX_COMMENT, "comment-quorvex-attrib")

QxSatEntityQXComment::QxSatEntityQXComment() {}

long QxSatEntityQXComment::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatEntityAttribBase::Read(input));
    SAT_CHECK(input.ReadString(m_comment));
    return 1000;
}

long QxSatEntityQXComment::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatEntityAttribBase::Write(output));
    SAT_CHECK(output.WriteString(m_comment));
    return 1000;
}

long QxSatEntityQXComment::CopyTo(QxSatEntityQXComment* target) const
{
    SAT_CHECK(QxSatEntityAttribBase::CopyTo(target));
    SAT_CHECK(QxSatCopyText(kSource, m_comment, target->m_comment));
    return 1000;
}

QX_SAT_DEFINE_ENTITY(QxSatEntityNameGenAttrib, QxSatEntityGenAttribBase, QX_SAT_ENTITY_NAME_GEN_ATTRIB,
                     "name_attrib-gen-attrib")

QxSatEntityNameGenAttrib::QxSatEntityNameGenAttrib() {}

// Version 500 has three enum words before the name, version 700 has four, and from 1600 on the
// name follows the base part at once. Write tests the same two limits; they have to change
// together.
long QxSatEntityNameGenAttrib::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatEntityGenAttribBase::Read(input));
    unsigned int version = input.GetVersion();
    if (version < 1600) {
        SAT_CHECK(input.ReadEnum(m_enumWord1));
        SAT_CHECK(input.ReadEnum(m_enumWord2));
        SAT_CHECK(input.ReadEnum(m_enumWord3));
        if (version >= 600)
            SAT_CHECK(input.ReadEnum(m_enumWord4));
    }
    SAT_CHECK(input.ReadString(m_name));
    return 1000;
}

long QxSatEntityNameGenAttrib::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatEntityGenAttribBase::Write(output));
    unsigned int version = output.GetVersion();
    if (version < 1600) {
        SAT_CHECK(output.WriteEnum(m_enumWord1));
        SAT_CHECK(output.WriteEnum(m_enumWord2));
        SAT_CHECK(output.WriteEnum(m_enumWord3));
        if (version >= 600)
            SAT_CHECK(output.WriteEnum(m_enumWord4));
    }
    SAT_CHECK(output.WriteString(m_name));
    return 1000;
}

// Takes along all four words whatever version the source was read from: the record does not
// remember it, and the copy may yet be written below 1600.
long QxSatEntityNameGenAttrib::CopyTo(QxSatEntityNameGenAttrib* target) const
{
    SAT_CHECK(QxSatEntityGenAttribBase::CopyTo(target));
    SAT_CHECK(QxSatCopyText(kSource, m_enumWord1, target->m_enumWord1));
    SAT_CHECK(QxSatCopyText(kSource, m_enumWord2, target->m_enumWord2));
    SAT_CHECK(QxSatCopyText(kSource, m_enumWord3, target->m_enumWord3));
    SAT_CHECK(QxSatCopyText(kSource, m_enumWord4, target->m_enumWord4));
    SAT_CHECK(QxSatCopyText(kSource, m_name, target->m_name));
    return 1000;
}

QX_SAT_DEFINE_ENTITY(QxSatEntityStringGenAttrib, QxSatEntityNameGenAttrib, QX_SAT_ENTITY_STRING_GEN_ATTRIB,
                     "string_attrib-name_attrib-gen-attrib")

QxSatEntityStringGenAttrib::QxSatEntityStringGenAttrib() {}

// The base consumes the name and its version-dependent words, so only the value is left to read
// and no version test is needed.
long QxSatEntityStringGenAttrib::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatEntityNameGenAttrib::Read(input));
    SAT_CHECK(input.ReadString(m_value));
    return 1000;
}

long QxSatEntityStringGenAttrib::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatEntityNameGenAttrib::Write(output));
    SAT_CHECK(output.WriteString(m_value));
    return 1000;
}

long QxSatEntityStringGenAttrib::CopyTo(QxSatEntityStringGenAttrib* target) const
{
    SAT_CHECK(QxSatEntityNameGenAttrib::CopyTo(target));
    SAT_CHECK(QxSatCopyText(kSource, m_value, target->m_value));
    return 1000;
}

QX_SAT_DEFINE_INT_ATTRIB(QxSatEntityIntegerGenAttrib, QxSatEntityNameGenAttrib, m_value,
                         QX_SAT_ENTITY_INTEGER_GEN_ATTRIB, "integer_attrib-name_attrib-gen-attrib")
