// The SAT blend radius functions, radius records and cross sections.

namespace {
// Handed to QxSatCopyText when a cross section copies its shape.
char const* const kSource = "Convertia/src/QxSatAuto";
} // namespace

#include "QxSatInternal.h"

namespace {

// Fills the targets in the order of the list, which therefore has to be the order in the file. The
// first failure ends the loop, with the earlier targets already overwritten and the later ones
// untouched.
long ReadReals(QxSatAbstractInput& input, std::initializer_list<double*> values)
{
    for (double* value : values)
        SAT_CHECK(input.ReadReal(*value));
    return 1000;
}

// Counterpart of ReadReals. It takes values instead of addresses, so a Write that lists its fields
// in the order of its Read gives back the same layout.
long WriteReals(QxSatAbstractOutput& output, std::initializer_list<double> values)
{
    for (double value : values)
        SAT_CHECK(output.WriteReal(value));
    return 1000;
}

// Two spellings name the same shape. The spelling that was read stays in m_shape and is the one
// written again.
bool IsChamfer(QxStdString const& shape) { return shape == "rnd_chamfer" || shape == "rounded_chamfer"; }

long ReadOwnedRadius(QxSatAbstractInput& input, QxStdAutoPtr<QxSatVarRadius>& field)
{
    // The input builds the radius function and passes it out as a raw pointer; QxSatReadOwned
    // places it in the field, which owns it from then on.
    return QxSatReadOwned(field, [&input](QxSatVarRadius*& made) { return input.ReadVarRadius(made); });
}

} // namespace

// ===========================================================================
// Radius functions
// ===========================================================================

QxSatVarRadius::QxSatVarRadius() : m_calibrated(false), m_calibration1(0.0), m_calibration2(0.0) {}

QxSatVarRadius::~QxSatVarRadius() {}

QxSatTypeTag QxSatVarRadius::GetType() const { return QX_SAT_VAR_RADIUS; }

char const* QxSatVarRadius::GetTypeName() const { return "var_radius"; }

long QxSatVarRadius::Create(QxSatVarRadius*& out) const { return QxSatCreateOf<QxSatVarRadius>(out); }

long QxSatVarRadius::MakeCopy(QxSatVarRadius*& out) const { return QxSatCopyOf(*this, out); }

// Answers for the base tag alone; the four derived functions have tags of their own.
bool QxSatVarRadius::CanSafelyCastToType(QxSatTypeTag tag) const { return tag == QX_SAT_VAR_RADIUS; }

// This part comes first in the text of the four derived functions too, so their Read methods call
// it before taking their own values.
long QxSatVarRadius::Read(QxSatAbstractInput& input)
{
    // False word first, true word second: "calibrated" sets the flag. The two reals follow in both
    // cases and are not skipped for an uncalibrated function.
    SAT_CHECK(input.ReadLogical(m_calibrated, "uncalibrated", "calibrated"));
    SAT_CHECK(ReadReals(input, {&m_calibration1, &m_calibration2}));
    return 1000;
}

long QxSatVarRadius::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(output.WriteLogical(m_calibrated, "uncalibrated", "calibrated"));
    SAT_CHECK(WriteReals(output, {m_calibration1, m_calibration2}));
    return 1000;
}

long QxSatVarRadius::CopyTo(QxSatVarRadius* target) const
{
    target->m_calibrated = m_calibrated;
    target->m_calibration1 = m_calibration1;
    target->m_calibration2 = m_calibration2;
    return 1000;
}

QxSatVarRadius* QxSatVarRadius::Get(QxSatFile const&, int) { return nullptr; }

// Maps the word in the file to the function that makes the matching object. A new kind of radius
// function needs an entry here besides its class, or the factory has no maker for its word.
long QxSatVarRadius::BuildObjectFactory(QxFactory<QxStdString, QxSatVarRadius>& factory)
{
    // The second template argument makes the creator hand back the object as a QxSatVarRadius, so
    // that four different classes fit one table. The word "elliptical" belongs to
    // QxSatVarRadiusRotEllipse.
    static QxSatRegistration<QxSatVarRadius> const registrations[] = {
        {"fixed_width", &QxSatCreateOf<QxSatVarRadiusFixedWidth, QxSatVarRadius>},
        {"functional", &QxSatCreateOf<QxSatVarRadiusFunctional, QxSatVarRadius>},
        {"two_ends", &QxSatCreateOf<QxSatVarRadiusTwoEnds, QxSatVarRadius>},
        {"elliptical", &QxSatCreateOf<QxSatVarRadiusRotEllipse, QxSatVarRadius>},
    };
    // The count is worked out from the array, four entries at present, so adding a line to the
    // table needs no change here.
    SAT_CHECK(QxSatRegister(factory, registrations, sizeof registrations / sizeof registrations[0]));
    return 1000;
}

QX_SAT_DEFINE_LOWER(QxSatVarRadiusFixedWidth, QxSatVarRadius, QX_SAT_VAR_RADIUS_FIXED_WIDTH, "fixed_width")

QxSatVarRadiusFixedWidth::QxSatVarRadiusFixedWidth() : m_width(0.0) {}

long QxSatVarRadiusFixedWidth::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatVarRadius::Read(input));
    // The width follows the calibration part directly, so a fixed_width function has one word and
    // three reals after its name.
    SAT_CHECK(input.ReadReal(m_width));
    return 1000;
}

long QxSatVarRadiusFixedWidth::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatVarRadius::Write(output));
    SAT_CHECK(output.WriteReal(m_width));
    return 1000;
}

long QxSatVarRadiusFixedWidth::CopyTo(QxSatVarRadiusFixedWidth* target) const
{
    SAT_CHECK(QxSatVarRadius::CopyTo(target));
    target->m_width = m_width;
    return 1000;
}

QX_SAT_DEFINE_LOWER(QxSatVarRadiusFunctional, QxSatVarRadius, QX_SAT_VAR_RADIUS_FUNCTIONAL, "functional")

QxSatVarRadiusFunctional::QxSatVarRadiusFunctional() {}

long QxSatVarRadiusFunctional::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatVarRadius::Read(input));
    // The 2 must be the same as the one passed in Write, so that the curve is read in the form in
    // which it was written.
    SAT_CHECK(QxSatReadOwnedBSpline(input, 2, m_radiusCurve));
    return 1000;
}

long QxSatVarRadiusFunctional::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatVarRadius::Write(output));
    SAT_CHECK(output.WriteBSplineCurve(2, m_radiusCurve.get()));
    return 1000;
}

long QxSatVarRadiusFunctional::CopyTo(QxSatVarRadiusFunctional* target) const
{
    SAT_CHECK(QxSatVarRadius::CopyTo(target));
    // Clones the curve for the target. Sharing it would leave two owners for one object.
    SAT_CHECK(QxSatCopyOwned(m_radiusCurve, target->m_radiusCurve));
    return 1000;
}

QX_SAT_DEFINE_LOWER(QxSatVarRadiusTwoEnds, QxSatVarRadius, QX_SAT_VAR_RADIUS_TWO_ENDS, "two_ends")

QxSatVarRadiusTwoEnds::QxSatVarRadiusTwoEnds() : m_end1Value(0.0), m_end2Value(0.0) {}

long QxSatVarRadiusTwoEnds::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatVarRadius::Read(input));
    // The value for end 1 comes before the one for end 2; Write lists them in the same order.
    SAT_CHECK(ReadReals(input, {&m_end1Value, &m_end2Value}));
    return 1000;
}

long QxSatVarRadiusTwoEnds::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatVarRadius::Write(output));
    SAT_CHECK(WriteReals(output, {m_end1Value, m_end2Value}));
    return 1000;
}

long QxSatVarRadiusTwoEnds::CopyTo(QxSatVarRadiusTwoEnds* target) const
{
    SAT_CHECK(QxSatVarRadius::CopyTo(target));
    target->m_end1Value = m_end1Value;
    target->m_end2Value = m_end2Value;
    return 1000;
}

QX_SAT_DEFINE_LOWER(QxSatVarRadiusRotEllipse, QxSatVarRadius, QX_SAT_VAR_RADIUS_ROT_ELLIPSE, "elliptical")

QxSatVarRadiusRotEllipse::QxSatVarRadiusRotEllipse()
    : m_ellipseValue1(0.0), m_ellipseValue2(0.0), m_ellipseValue3(0.0), m_ellipseValue4(0.0), m_ellipseValue5(0.0),
      m_ellipseValue6(0.0), m_left(false)
{
}

// After the calibration part come six reals and then a word, seven entries whose order is fixed by
// the list below and by the one in Write.
long QxSatVarRadiusRotEllipse::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(QxSatVarRadius::Read(input));
    SAT_CHECK(ReadReals(input, {&m_ellipseValue1, &m_ellipseValue2, &m_ellipseValue3, &m_ellipseValue4,
                                &m_ellipseValue5, &m_ellipseValue6}));
    // "left" is the word for true and stands second, so "right" gives m_left as false.
    SAT_CHECK(input.ReadLogical(m_left, "right", "left"));
    return 1000;
}

long QxSatVarRadiusRotEllipse::Write(QxSatAbstractOutput& output) const
{
    SAT_CHECK(QxSatVarRadius::Write(output));
    SAT_CHECK(WriteReals(output, {m_ellipseValue1, m_ellipseValue2, m_ellipseValue3, m_ellipseValue4, m_ellipseValue5,
                                  m_ellipseValue6}));
    SAT_CHECK(output.WriteLogical(m_left, "right", "left"));
    return 1000;
}

// Field by field, since the six values and the flag are plain members. A value added to the class
// has to be added here, in Read and in Write.
long QxSatVarRadiusRotEllipse::CopyTo(QxSatVarRadiusRotEllipse* target) const
{
    SAT_CHECK(QxSatVarRadius::CopyTo(target));
    target->m_ellipseValue1 = m_ellipseValue1;
    target->m_ellipseValue2 = m_ellipseValue2;
    target->m_ellipseValue3 = m_ellipseValue3;
    target->m_ellipseValue4 = m_ellipseValue4;
    target->m_ellipseValue5 = m_ellipseValue5;
    target->m_ellipseValue6 = m_ellipseValue6;
    target->m_left = m_left;
    return 1000;
}

// ===========================================================================
// Cross section
// ===========================================================================

QxSatVarCrossSection::QxSatVarCrossSection() : m_thumbWeight1(0.0), m_thumbWeight2(0.0), m_hasRadius(false) {}

QxSatVarCrossSection::~QxSatVarCrossSection() {}

QxSatTypeTag QxSatVarCrossSection::GetType() const { return QX_SAT_VAR_CROSS_SECTION; }

char const* QxSatVarCrossSection::GetTypeName() const { return "var_cross_section"; }

long QxSatVarCrossSection::Create(QxSatVarCrossSection*& out) const { return QxSatCreateOf<QxSatVarCrossSection>(out); }

long QxSatVarCrossSection::MakeCopy(QxSatVarCrossSection*& out) const { return QxSatCopyOf(*this, out); }

bool QxSatVarCrossSection::CanSafelyCastToType(QxSatTypeTag tag) const { return tag == QX_SAT_VAR_CROSS_SECTION; }

// The shape word is read first and selects what follows: nothing for "circular", two reals for
// "thumbweights", and for a chamfer a radius word with an optional radius function. Fields of the
// other shapes keep their former values.
long QxSatVarCrossSection::Read(QxSatAbstractInput& input)
{
    SAT_CHECK(input.ReadEnum(m_shape));
    if (m_shape == "circular")
        return 1000;
    if (m_shape == "thumbweights") {
        SAT_CHECK(ReadReals(input, {&m_thumbWeight1, &m_thumbWeight2}));
        return 1000;
    }
    // An unknown shape has to be refused, because the number of entries that belong to it cannot
    // be told and the next record would be read from the wrong place.
    if (!IsChamfer(m_shape))
        return SAT_FAIL(1001);
    SAT_CHECK(input.ReadLogical(m_hasRadius, "no_radius", "radius"));
    // With "no_radius" the text goes straight on to the next item, so trying to read a function
    // here would consume something that belongs to another field.
    if (m_hasRadius)
        SAT_CHECK(ReadOwnedRadius(input, m_radius));
    return 1000;
}

long QxSatVarCrossSection::Write(QxSatAbstractOutput& output) const
{
    // The string's own state is tested before its text is compared, so that a string that failed
    // earlier is reported as such and not as an unknown shape.
    SAT_CHECK(QxFOIsOkay(m_shape));
    SAT_CHECK(output.WriteEnum(m_shape));
    if (m_shape == "circular")
        return 1000;
    if (m_shape == "thumbweights") {
        SAT_CHECK(WriteReals(output, {m_thumbWeight1, m_thumbWeight2}));
        return 1000;
    }
    // The same refusal as in Read. The shape word has been output by this point, so a caller that
    // gets 1001 has an incomplete record in its output.
    if (!IsChamfer(m_shape))
        return SAT_FAIL(1001);
    SAT_CHECK(output.WriteLogical(m_hasRadius, "no_radius", "radius"));
    // The flag decides, not the pointer, so m_hasRadius and m_radius have to be changed together.
    if (m_hasRadius)
        SAT_CHECK(output.WriteVarRadius(m_radius.get()));
    return 1000;
}

long QxSatVarCrossSection::CopyTo(QxSatVarCrossSection* target) const
{
    SAT_CHECK(QxSatCopyText(kSource, m_shape, target->m_shape));
    target->m_thumbWeight1 = m_thumbWeight1;
    target->m_thumbWeight2 = m_thumbWeight2;
    target->m_hasRadius = m_hasRadius;
    // Done whatever the flag says, so that the target's radius corresponds to the source's even
    // when m_hasRadius is false.
    SAT_CHECK(QxSatCopyOwned(m_radius, target->m_radius));
    return 1000;
}

QxSatVarCrossSection& QxSatVarCrossSection::operator=(QxSatVarCrossSection const& other)
{
    // CopyTo replaces the target's owned radius with a clone of the source's. On self-assignment
    // one field would be both source and target, so that case is left out.
    if (&other != this)
        other.CopyTo(this);
    return *this;
}

QxSatVarCrossSection* QxSatVarCrossSection::Get(QxSatFile const&, int) { return nullptr; }

long QxSatVarCrossSection::BuildObjectFactory(QxFactory<QxStdString, QxSatVarCrossSection>&) { return 1000; }

// ===========================================================================
// Radius record
// ===========================================================================

QxSatRadius::QxSatRadius() {}

QxSatRadius::~QxSatRadius() {}

QxSatTypeTag QxSatRadius::GetType() const { return QX_SAT_RADIUS; }

char const* QxSatRadius::GetTypeName() const { return "generic_radius"; }

long QxSatRadius::Create(QxSatRadius*& out) const { return QxSatCreateOf<QxSatRadius>(out); }

long QxSatRadius::MakeCopy(QxSatRadius*& out) const { return QxSatCopyOf(*this, out); }

bool QxSatRadius::CanSafelyCastToType(QxSatTypeTag tag) const { return tag == QX_SAT_RADIUS; }

// The record exists from version 200 on: 199 is refused with 1001 before anything is read, 200
// goes on to the radius function. Its class is chosen by the word in the file, through the maps
// built in QxSatVarRadius::BuildObjectFactory.
long QxSatRadius::Read(QxSatAbstractInput& input)
{
    if (input.GetVersion() < 200)
        return SAT_FAIL(1001);
    SAT_CHECK(ReadOwnedRadius(input, m_varRadius));
    return 1000;
}

long QxSatRadius::Write(QxSatAbstractOutput& output) const
{
    // Tested before the first output, so a refused record leaves nothing behind in the text.
    if (output.GetVersion() < 200)
        return SAT_FAIL(1001);
    SAT_CHECK(output.WriteVarRadius(m_varRadius.get()));
    return 1000;
}

long QxSatRadius::CopyTo(QxSatRadius* target) const
{
    // The target receives its own radius function, and assignment gets the same deep copy because
    // it goes through this method.
    SAT_CHECK(QxSatCopyOwned(m_varRadius, target->m_varRadius));
    return 1000;
}

QxSatRadius& QxSatRadius::operator=(QxSatRadius const& other)
{
    if (&other != this)
        other.CopyTo(this);
    return *this;
}

QxSatRadius* QxSatRadius::Get(QxSatFile const&, int) { return nullptr; }

long QxSatRadius::BuildObjectFactory(QxFactory<QxStdString, QxSatRadius>&) { return 1000; }
