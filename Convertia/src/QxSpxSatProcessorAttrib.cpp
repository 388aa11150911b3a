// SAT attribute records of faces and bodies as a chain of neutral
// attributes: the converted attributes in ring order, then one colour, then
// the REVIT integer properties.

static char const* const kSource = "QxSpxSatProcessorAttrib";
#include "QxSpxSatInternal.h"

#include <cmath>
#include <cstring>

namespace {

// A colour attribute of the three percentages.
long MakeColor(double red, double green, double blue, QxStdAutoPtr<QxSpxAttribute>& attribute)
{
    QxSpxColor* color = new QxSpxColor(red, green, blue);
    if (!color)
        return SAT_FAIL(1002);
    // Ownership passes to the caller's pointer only once the colour exists, so a failed allocation
    // leaves the previous content in place.
    attribute.reset(color);
    return 1000;
}

// A 6-bit palette level as the percentage the palette tables hold: L x 100 /
// 63 to fifteen significant digits.
double PaletteLevel(int level)
{
    // Level 21 gives 33.333..., whose log10 has floor 1, so the scale is 10^13 and the result
    // 33.3333333333333. Level 63 gives 100, scale 10^12, and stays 100.
    double const exact = level * 100.0 / 63.0;
    // Zero has to leave before the logarithm, which has no finite value there.
    if (level == 0)
        return 0.0;
    double const scale = std::pow(10.0, 14 - static_cast<int>(std::floor(std::log10(exact))));
    return std::round(exact * scale) / scale;
}

// The levels (red, green, blue) of one palette index.
void PaletteLevels(int index, int levels[3])
{
    // Indices 0 to 9 follow no formula and are listed outright. The caller must keep the index
    // within 0 to 255, because no branch here checks it and both this table and the grey one are
    // indexed directly.
    static int const fixed[10][3] = {{0, 0, 0},    {63, 0, 0},  {63, 63, 0},  {0, 63, 0},   {0, 63, 63},
                                     {0, 0, 63},   {63, 0, 63}, {63, 63, 63}, {21, 21, 21}, {42, 42, 42}};
    if (index < 10) {
        for (int i = 0; i < 3; ++i)
            levels[i] = fixed[index][i];
        return;
    }
    // The last six indices, 250 to 255, are a grey ramp from 18 up to 63.
    if (index >= 250) {
        static int const greys[6] = {18, 27, 36, 45, 54, 63};
        levels[0] = levels[1] = levels[2] = greys[index - 250];
        return;
    }
    // Indices 10 to 249 form 24 hues of ten entries each. Within a hue, each pair of entries
    // shares one of five brightness rows: the even entry is fully saturated with a minimum of 0,
    // the odd one is half saturated with its minimum raised to about half the maximum.
    static int const maximum[5] = {63, 51, 38, 25, 13};
    static int const halfMinimum[5] = {32, 26, 19, 13, 7};
    static int const fullSteps[5][3] = {{16, 32, 47}, {13, 26, 38}, {10, 19, 29}, {6, 13, 19}, {3, 7, 10}};
    static int const halfSteps[5][3] = {{39, 47, 55}, {32, 38, 45}, {24, 29, 33}, {16, 19, 22}, {8, 10, 11}};
    // Index 25 gives k = 15, so h = 1, s = 2 and half is true. Then M = 38, m = 19 and P(1) = 24,
    // which makes the levels (38, 24, 19).
    int const k = index - 10;
    int const h = k / 10;
    int const s = (k % 10) / 2;
    bool const half = (k % 10) % 2 == 1;
    int const M = maximum[s];
    int const m = half ? halfMinimum[s] : 0;
    // P yields the intermediate level q steps above the minimum. q must be 1, 2 or 3, and the hue
    // branches below pass only those values.
    auto P = [&](int q) { return half ? halfSteps[s][q - 1] : fullSteps[s][q - 1]; };
    int r, g, b;
    // The hue circle has six sectors of four hues. At h = 0, 4, 8, 12, 16 and 20 each channel sits
    // at M or m; between them one channel moves through P, rising where the argument grows with h
    // and falling where it is written as a constant minus h.
    if (h == 0) {
        r = M, g = m, b = m;
    } else if (h <= 3) {
        r = M, g = P(h), b = m;
    } else if (h == 4) {
        r = M, g = M, b = m;
    } else if (h <= 7) {
        r = P(8 - h), g = M, b = m;
    } else if (h == 8) {
        r = m, g = M, b = m;
    } else if (h <= 11) {
        r = m, g = M, b = P(h - 8);
    } else if (h == 12) {
        r = m, g = M, b = M;
    } else if (h <= 15) {
        r = m, g = P(16 - h), b = M;
    } else if (h == 16) {
        r = m, g = m, b = M;
    } else if (h <= 19) {
        r = P(h - 16), g = m, b = M;
    } else if (h == 20) {
        r = M, g = m, b = M;
    } else {
        // The last sector lets blue fall back towards red: h = 21, 22, 23 take P(3), P(2), P(1),
        // after which the circle would be at h = 0 again.
        r = M, g = m, b = P(24 - h);
    }
    levels[0] = r;
    levels[1] = g;
    levels[2] = b;
}

bool StartsWithRevit(QxStdString const& name)
{
    // The string's own state is tested before its content is read. The prefix match is case
    // sensitive and accepts longer names, so a name can pass here without being one of the
    // property names compared later.
    return QxFOIsOkay(name) == 1000 && name.size() >= 5 && std::strncmp(name.c_str(), "REVIT", 5) == 0;
}

// Appends an attribute to the chain; the first one becomes its head.
void Append(QxStdAutoPtr<QxSpxAttribute>& chain, QxStdAutoPtr<QxSpxAttribute>& attribute)
{
    // An empty attribute is a normal case: conversions report success without producing anything
    // for unsupported kinds, and those must not reach the chain.
    if (!attribute.get())
        return;
    if (!chain.get())
        chain.reset(attribute.release());
    else
        chain->AddAttribute(attribute.release());
}

} // namespace

long ProcessAutocadColor(int index, QxStdAutoPtr<QxSpxAttribute>& attribute)
{
    // An index outside the palette is not an error. The attribute stays untouched and the caller
    // sees success, so index 256 simply yields no colour. This test also keeps the table lookups
    // in bounds.
    if (index < 0 || index > 255)
        return 1000;
    int levels[3];
    PaletteLevels(index, levels);
    SAT_CHECK(MakeColor(PaletteLevel(levels[0]), PaletteLevel(levels[1]), PaletteLevel(levels[2]), attribute));
    return 1000;
}

// Undoes the escaping in which a tilde and a digit 0 to 5 stand for one character: "a~2b" becomes
// "a{b". The result is appended to out, which is not cleared first, so callers pass an empty
// string. After a failure out may hold the part decoded so far.
long DecodeSATSafeString(QxStdString const& in, QxStdString& out)
{
    static char const table[6] = {'~', '}', '{', '$', '#', '@'};
    SAT_CHECK(QxFOIsOkay(in));
    for (unsigned int i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '~') {
            // A tilde at the very end, or one followed by anything but 0 to 5, makes the whole
            // string invalid. The length test must come first so that the next character exists
            // when it is read.
            if (i + 1 >= in.size() || in[i + 1] < '0' || in[i + 1] > '5')
                return SAT_FAIL(1001);
            c = table[in[i + 1] - '0'];
            // Skipping the digit keeps the decoding to one pass: "~02" becomes "~2", and the tilde
            // just produced is not taken as a new escape.
            ++i;
        }
        out += c;
        SAT_CHECK(QxFOIsOkay(out));
    }
    return 1000;
}

long QxSpxSatProcessor::ProcessColor(QxSatEntityColor const& record, QxStdAutoPtr<QxSpxAttribute>& attribute)
{
    // These components are fractions, so 0.5 becomes 50 percent.
    SAT_CHECK(MakeColor(100.0 * record.m_red, 100.0 * record.m_green, 100.0 * record.m_blue, attribute));
    return 1000;
}

long QxSpxSatProcessor::ProcessColor(QxSatEntityGSSLColor const& record, QxStdAutoPtr<QxSpxAttribute>& attribute)
{
    // The components go through unscaled, since this record is taken to hold percentages already.
    SAT_CHECK(MakeColor(record.m_red, record.m_green, record.m_blue, attribute));
    return 1000;
}

long QxSpxSatProcessor::ProcessColor(QxSatEntityKLXColor const& record, QxStdAutoPtr<QxSpxAttribute>& attribute)
{
    static double const colors[8][3] = {{0, 0, 0},     {100, 0, 0},   {0, 100, 0},   {0, 0, 100},
                                        {0, 100, 100}, {100, 100, 0}, {100, 0, 100}, {100, 100, 100}};
    // Indices wrap around the eight colours, so 9 gives the same red as 1. The remainder keeps the
    // sign of the index, hence -1 is rejected while -8 gives 0 and passes as black.
    int const remainder = record.m_colorIndex % 8;
    if (remainder < 0)
        return SAT_FAIL(1001);
    SAT_CHECK(MakeColor(colors[remainder][0], colors[remainder][1], colors[remainder][2], attribute));
    return 1000;
}

long QxSpxSatProcessor::ProcessColor(QxSatEntityAdeskColor const& record, QxStdAutoPtr<QxSpxAttribute>& attribute)
{
    SAT_CHECK(ProcessAutocadColor(record.m_colorIndex, attribute));
    return 1000;
}

long QxSpxSatProcessor::ProcessColor(QxSatEntityAdeskTrueColor const& record,
                                     QxStdAutoPtr<QxSpxAttribute>& attribute)
{
    // Red, green and blue sit in bits 16 to 23, 8 to 15 and 0 to 7; higher bits are masked away.
    // Dividing by 2.55 maps 255 to 100, so 0xFF8000 becomes about (100, 50.2, 0). The unsigned
    // cast keeps the shifts well defined for negative values.
    unsigned int const rgb = static_cast<unsigned int>(record.m_rgb);
    SAT_CHECK(MakeColor(((rgb >> 16) & 0xFFu) / 2.55, ((rgb >> 8) & 0xFFu) / 2.55, (rgb & 0xFFu) / 2.55, attribute));
    return 1000;
}

long QxSpxSatProcessor::ProcessColor(QxSatEntitySGColor const& record, QxStdAutoPtr<QxSpxAttribute>& attribute)
{
    SAT_CHECK(MakeColor(100.0 * record.m_red, 100.0 * record.m_green, 100.0 * record.m_blue, attribute));
    return 1000;
}

long QxSpxSatProcessor::ProcessLayer(QxSatEntityGSSLLayer const& record, QxStdAutoPtr<QxSpxAttribute>& attribute)
{
    // The local owner frees the half-filled level if adding one of the layers fails; the caller
    // receives it only when all have been added.
    QxStdAutoPtr<QxSpxLevel> level(new QxSpxLevel);
    if (!level.get())
        return SAT_FAIL(1002);
    SAT_CHECK(QxFOIsOkay(record.m_layers));
    for (unsigned int i = 0; i < record.m_layers.size(); ++i)
        SAT_CHECK(level->AddLevel(static_cast<unsigned int>(record.m_layers[i])));
    attribute.reset(level.release());
    return 1000;
}

long QxSpxSatProcessor::ProcessQXComment(QxSatEntityQXComment const& record, QxStdAutoPtr<QxSpxAttribute>& attribute)
{
    QxStdString text;
    SAT_CHECK(DecodeSATSafeString(record.m_comment, text));
    QxStdAutoPtr<QxSpxCommentProperty> comment(new QxSpxCommentProperty);
    if (!comment.get())
        return SAT_FAIL(1002);
    SAT_CHECK(comment->SetComment(text));
    attribute.reset(comment.release());
    return 1000;
}

long QxSpxSatProcessor::ProcessQXFaceNumber(QxSatEntityQXFaceNumber const& record,
                                            QxStdAutoPtr<QxSpxAttribute>& attribute)
{
    QxStdAutoPtr<QxSpxFaceNumberProperty> number(new QxSpxFaceNumberProperty);
    if (!number.get())
        return SAT_FAIL(1002);
    SAT_CHECK(number->SetFaceNumber(record.m_faceNumber));
    attribute.reset(number.release());
    return 1000;
}

long QxSpxSatProcessor::ProcessDisplayAttribute(QxSatEntityDisplayAttrib const& record,
                                                QxStdAutoPtr<QxSpxAttribute>& attribute)
{
    // Only a display value of 0 produces an attribute, the blanked mark. Any other value is the
    // ordinary visible state and needs none.
    if (record.m_display != 0)
        return 1000;
    QxSpxBlankedProperty* blanked = new QxSpxBlankedProperty;
    if (!blanked)
        return SAT_FAIL(1002);
    attribute.reset(blanked);
    return 1000;
}

long QxSpxSatProcessor::ProcessAttribute(QxSatEntityAttribBase const& record, QxStdAutoPtr<QxSpxAttribute>& attribute)
{
    // Clearing first means an empty pointer after success reliably says that the record produced
    // nothing.
    attribute.reset(nullptr);
    QxSatTypeTag const tag = record.GetType();
    // The static casts below rely on this check that the record really is of the type its tag
    // announces.
    if (!record.CanSafelyCastToType(tag))
        return SAT_FAIL(1001);
    switch (tag) {
    case QX_SAT_ENTITY_COLOR:
        SAT_CHECK(ProcessColor(static_cast<QxSatEntityColor const&>(record), attribute));
        break;
    case QX_SAT_ENTITY_DISPLAY_ATTRIB:
        SAT_CHECK(ProcessDisplayAttribute(static_cast<QxSatEntityDisplayAttrib const&>(record), attribute));
        break;
    case QX_SAT_ENTITY_GSSL_COLOR:
        SAT_CHECK(ProcessColor(static_cast<QxSatEntityGSSLColor const&>(record), attribute));
        break;
    case QX_SAT_ENTITY_GSSL_LAYER:
        SAT_CHECK(ProcessLayer(static_cast<QxSatEntityGSSLLayer const&>(record), attribute));
        break;
    case QX_SAT_ENTITY_KLX_COLOR:
        SAT_CHECK(ProcessColor(static_cast<QxSatEntityKLXColor const&>(record), attribute));
        break;
    case QX_SAT_ENTITY_SG_COLOR:
        SAT_CHECK(ProcessColor(static_cast<QxSatEntitySGColor const&>(record), attribute));
        break;
    case QX_SAT_ENTITY_QX_COMMENT:
        SAT_CHECK(ProcessQXComment(static_cast<QxSatEntityQXComment const&>(record), attribute));
        break;
    case QX_SAT_ENTITY_QX_FACE_NUMBER:
        SAT_CHECK(ProcessQXFaceNumber(static_cast<QxSatEntityQXFaceNumber const&>(record), attribute));
        break;
    case QX_SAT_ENTITY_ADESK_COLOR:
        SAT_CHECK(ProcessColor(static_cast<QxSatEntityAdeskColor const&>(record), attribute));
        break;
    case QX_SAT_ENTITY_ADESK_TRUE_COLOR:
        SAT_CHECK(ProcessColor(static_cast<QxSatEntityAdeskTrueColor const&>(record), attribute));
        break;
    // Other kinds are skipped without an error, so unfamiliar attributes do not stop the
    // conversion. Integer attributes also end up here; their REVIT values are collected by the
    // ring walk instead.
    default:
        break;
    }
    return 1000;
}

long QxSpxSatProcessor::ProcessAttributes(QxSatEntityBase const& entity, QxStdAutoPtr<QxSpxAttribute>& chain)
{
    chain.reset(nullptr);
    // The chain is built locally and handed over at the very end, so a failure midway leaves the
    // caller with an empty chain.
    QxStdAutoPtr<QxSpxAttribute> built;
    // The colours in the order of preference; the last kind is the one whose
    // place the choice leaves open, and it comes last.
    static QxSatTypeTag const colorKinds[6] = {QX_SAT_ENTITY_COLOR,       QX_SAT_ENTITY_KLX_COLOR,
                                               QX_SAT_ENTITY_ADESK_TRUE_COLOR, QX_SAT_ENTITY_ADESK_COLOR,
                                               QX_SAT_ENTITY_GSSL_COLOR,  QX_SAT_ENTITY_SG_COLOR};
    QxSatEntityAttribBase const* colors[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    QxStdAutoPtr<QxSpxRevitIntegerProperties> revit;

    std::set<int> seen;
    int const first = entity.m_attrib;
    // A negative index means no attribute, both for an entity without any and for a list that ends
    // instead of closing.
    for (int n = first; n >= 0;) {
        QxSatEntityAttribBase const* record = QxSatEntityAttribBase::Get(m_file, n);
        // A ring closing on one of its own attributes ends where it closes.
        if (!record || !seen.insert(n).second)
            break;
        QxSatTypeTag const tag = record->GetType();
        bool remembered = false;
        for (int k = 0; k < 6; ++k)
            if (tag == colorKinds[k]) {
                // Colours are only remembered here, because which one wins is known after the
                // whole ring has been seen. A later record of the same kind replaces the earlier
                // one.
                colors[k] = record;
                remembered = true;
            }
        if (!remembered) {
            if (tag == QX_SAT_ENTITY_INTEGER_GEN_ATTRIB &&
                record->CanSafelyCastToType(QX_SAT_ENTITY_INTEGER_GEN_ATTRIB)) {
                QxSatEntityIntegerGenAttrib const& integer = static_cast<QxSatEntityIntegerGenAttrib const&>(*record);
                if (StartsWithRevit(integer.m_name)) {
                    // One property object gathers the values of all REVIT records in the ring. It
                    // is created at the first matching prefix, and a repeated name overwrites the
                    // value set before.
                    if (!revit.get()) {
                        revit.reset(new QxSpxRevitIntegerProperties);
                        if (!revit.get())
                            return SAT_FAIL(1002);
                    }
                    QxStdString const& name = integer.m_name;
                    if (QxSatIs(name, "REVIT MATERIAL OVERRIDDEN"))
                        revit->SetMaterialOverriden(integer.m_value);
                    else if (QxSatIs(name, "REVIT MATERIAL ID"))
                        revit->SetMaterialId(integer.m_value);
                    else if (QxSatIs(name, "REVIT SUBCATEGORY ID"))
                        revit->SetSubcategoryId(integer.m_value);
                    else if (QxSatIs(name, "REVIT CATEGORY ID"))
                        revit->SetCategoryId(integer.m_value);
                    else if (QxSatIs(name, "REVIT ELEMENT ID"))
                        revit->SetElementId(integer.m_value);
                }
            }
            QxStdAutoPtr<QxSpxAttribute> attribute;
            SAT_CHECK(ProcessAttribute(*record, attribute));
            Append(built, attribute);
        }
        n = record->m_nextAttrib;
        // The usual ring ends on returning to its first attribute. A ring such as 5, 7, 9, 7 never
        // does, and is stopped by the set of visited indices instead.
        if (n == first)
            break;
    }
    for (int k = 0; k < 6; ++k)
        if (colors[k]) {
            QxStdAutoPtr<QxSpxAttribute> color;
            SAT_CHECK(ProcessAttribute(*colors[k], color));
            Append(built, color);
            // The first kind present settles the choice: later kinds are not tried, even if this
            // record converts to nothing.
            break;
        }
    if (revit.get()) {
        // Append takes a pointer to the base attribute type by reference, so ownership moves into
        // one of that type first.
        QxStdAutoPtr<QxSpxAttribute> properties(revit.release());
        Append(built, properties);
    }
    chain.reset(built.release());
    return 1000;
}

long QxSpxSatProcessor::ProcessAttributes(QxSatEntityBase const& entity, QxSpxObject* object)
{
    QxStdAutoPtr<QxSpxAttribute> chain;
    SAT_CHECK(ProcessAttributes(entity, chain));
    // Without an object the conversion still runs and reports its errors, and the chain is freed
    // on return.
    if (chain.get() && object)
        object->AddAttribute(chain.release());
    return 1000;
}
