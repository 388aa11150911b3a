/*
 * Models an IGES file in memory: start lines, a global section and two maps, keyed by DE number,
 * that own the directory entry and the parameter record of each entity. Directory entries are
 * parsed from and written to pairs of fixed-column lines, while the global section goes to and
 * from a QxFreeFormattedData record in a fixed field order. QxIgesWritingAid builds one entity and
 * stores both halves under the next number; the calculator and the lookup functions read stored
 * entities by number. A status of 1000 means success, and texts and containers are checked with
 * QxFOIsOkay before their contents are used.
 */
#include "QxIges.h"

#include <cstdio>
#include <cstring>
#include <new>

#define QX_IGES_REPORT(code) gkos_ErrorMessage((long)(code), "QxIges", __LINE__, (unsigned short const*)0)

// Returns at once on failure, so it is not used while a method holds a raw copy that is not stored
// yet; those methods test the status themselves and delete the copy first.
#define QX_IGES_PASS_ON(expression)                                                                    \
    do {                                                                                               \
        long qx_status_ = (expression);                                                                \
        if (qx_status_ != 1000) {                                                                      \
            QX_IGES_REPORT(qx_status_);                                                                \
            return qx_status_;                                                                         \
        }                                                                                              \
    } while (0)

namespace {

// The 8 columns of a text field as they stand; columns past the line's end are blank.
QxStdString my_Field(QxStdString const& line, std::uint32_t start, std::uint32_t columns)
{
    // A line in error cannot be read, so the field is then empty instead of blank-filled.
    if (QxFOIsOkay(line) != 1000)
        return QxStdString();
    QxStdString field;
    std::uint32_t length = line.size();
    for (std::uint32_t i = 0; i < columns; ++i) {
        // Added in 64 bits so that a large start cannot wrap round to the front of the line. For a
        // line of 60 characters, start 56 and 8 columns give characters 56 to 59 and four blanks.
        std::uint64_t at = static_cast<std::uint64_t>(start) + i;
        field += at < length ? line[static_cast<std::uint32_t>(at)] : ' ';
    }
    QxFOIsOkay(field);
    return field;
}

// A number right-justified in width columns; false when it does not fit.
bool my_AppendNumber(QxStdString& line, std::int32_t value, unsigned width, bool zeros)
{
    // The longest int, -2147483648, needs 11 characters and the final zero, so the text is never
    // cut.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%i", static_cast<int>(value));
    std::size_t length = std::strlen(digits);
    // Nothing is appended on failure, so the line keeps its length.
    if (length > width)
        return false;
    // Padding goes in front of the sign, so zeros suit only values that are not negative. With
    // width 2, the value 3 becomes "03".
    for (std::size_t i = length; i < width; ++i)
        line += zeros ? '0' : ' ';
    line += digits;
    return true;
}

// Appends exactly width columns or nothing: a text that is too long is refused rather than cut.
// With right set the blanks come first, otherwise they follow the text.
bool my_AppendText(QxStdString& line, QxStdString const& text, unsigned width, bool right)
{
    if (QxFOIsOkay(text) != 1000)
        return false;
    std::uint32_t length = text.size();
    if (length > width)
        return false;
    if (right)
        for (std::uint32_t i = length; i < width; ++i)
            line += ' ';
    line += text;
    if (!right)
        for (std::uint32_t i = length; i < width; ++i)
            line += ' ';
    return true;
}

// The state of the first text in error, 1000 when none is. Every text is
// checked, so that all of them can be read afterwards.
long my_FirstInError(QxStdString const* const* texts, unsigned count)
{
    long first = 1000;
    for (unsigned i = 0; i < count; ++i) {
        long status = QxFOIsOkay(*texts[i]);
        if (status != 1000 && first == 1000)
            first = status;
    }
    return first;
}

struct UnitRow {
    std::int32_t flag;
    char const* name;
    QxUnits units;
};

// Links the unit flag and name of the global section with QxUnits, for GetUnits and SetUnits. Flag
// 3 has no row, so GetUnits answers QX_NO_UNITS for it.
UnitRow const s_aUnits[] = {{1, "IN", QX_INCHES},      {2, "MM", QX_MILLIMETERS}, {4, "FT", QX_FEET},
                            {5, "MI", QX_MILES},       {6, "M", QX_METERS},       {7, "KM", QX_KILOMETERS},
                            {8, "MIL", QX_MILS},       {9, "UM", QX_MICRONS},     {10, "CM", QX_CENTIMETERS},
                            {11, "UIN", QX_MICROINCHES}};

} // namespace

// ===========================================================================
// QxIgesDirectoryEntry
// ===========================================================================

QxIgesDirectoryEntry::QxIgesDirectoryEntry()
    : entityType(0), parameterData(0), structure(0), lineFontPattern(0), level(0), view(0), transformationMatrix(0),
      labelDisplayAssociativity(0), blankStatus(0), subordinateEntitySwitch(0), entityUseFlag(0), hierarchy(0),
      entityTypeLine2(0), lineWeightNumber(0), colorNumber(0), parameterLineCount(0), formNumber(0),
      entitySubscriptNumber(0)
{
}

// Reads the first 72 columns of each line, mostly in fields of 8. Missing columns at the end of a
// short line read as blanks in the text fields.
QxIgesDirectoryEntry::QxIgesDirectoryEntry(QxStdString const& line1, QxStdString const& line2) : QxIgesDirectoryEntry()
{
    entityType = FieldToInt(line1, 0, 8);
    parameterData = FieldToInt(line1, 8, 8);
    structure = FieldToInt(line1, 16, 8);
    lineFontPattern = FieldToInt(line1, 24, 8);
    level = FieldToInt(line1, 32, 8);
    view = FieldToInt(line1, 40, 8);
    transformationMatrix = FieldToInt(line1, 48, 8);
    labelDisplayAssociativity = FieldToInt(line1, 56, 8);
    // Columns 64 to 71 hold four numbers of two digits each: "00010200" gives blank status 0,
    // subordinate switch 1, use flag 2 and hierarchy 0.
    blankStatus = FieldToInt(line1, 64, 2);
    subordinateEntitySwitch = FieldToInt(line1, 66, 2);
    entityUseFlag = FieldToInt(line1, 68, 2);
    hierarchy = FieldToInt(line1, 70, 2);
    // The second line repeats the entity type. It is kept apart from entityType, and CreateStrings
    // and the comparison do not use it.
    entityTypeLine2 = FieldToInt(line2, 0, 8);
    lineWeightNumber = FieldToInt(line2, 8, 8);
    colorNumber = FieldToInt(line2, 16, 8);
    parameterLineCount = FieldToInt(line2, 24, 8);
    formNumber = FieldToInt(line2, 32, 8);
    // Text fields keep their blanks, so they are 8 characters long even when the columns are
    // empty.
    reserved16 = my_Field(line2, 40, 8);
    reserved17 = my_Field(line2, 48, 8);
    entityLabel = my_Field(line2, 56, 8);
    entitySubscriptNumber = FieldToInt(line2, 64, 8);
    // The answer is dropped because a constructor has no status to return; callers ask IsOkay
    // again, as SetDirectoryData does with its copy.
    IsOkay();
}

QxIgesDirectoryEntry::QxIgesDirectoryEntry(QxIgesDirectoryEntry const& other) : QxIgesDirectoryEntry()
{
    *this = other;
}

// Returns no status, so a caller that needs to know whether the texts were copied must ask IsOkay
// afterwards.
QxIgesDirectoryEntry& QxIgesDirectoryEntry::operator=(QxIgesDirectoryEntry const& other)
{
    if (this == &other)
        return *this;
    entityType = other.entityType;
    parameterData = other.parameterData;
    structure = other.structure;
    lineFontPattern = other.lineFontPattern;
    level = other.level;
    view = other.view;
    transformationMatrix = other.transformationMatrix;
    labelDisplayAssociativity = other.labelDisplayAssociativity;
    blankStatus = other.blankStatus;
    subordinateEntitySwitch = other.subordinateEntitySwitch;
    entityUseFlag = other.entityUseFlag;
    hierarchy = other.hierarchy;
    entityTypeLine2 = other.entityTypeLine2;
    lineWeightNumber = other.lineWeightNumber;
    colorNumber = other.colorNumber;
    parameterLineCount = other.parameterLineCount;
    formNumber = other.formNumber;
    reserved16 = other.reserved16;
    reserved17 = other.reserved17;
    entityLabel = other.entityLabel;
    entitySubscriptNumber = other.entitySubscriptNumber;
    IsOkay();
    return *this;
}

// Builds both lines in local texts and hands them over only when every field fits, so line1 and
// line2 are untouched if a value is too wide. Each finished line has 72 columns: 8 times 8 plus 4
// times 2 in the first, 9 times 8 in the second.
long QxIgesDirectoryEntry::CreateStrings(QxStdString& line1, QxStdString& line2) const
{
    QX_IGES_PASS_ON(IsOkay());
    QxStdString first;
    std::int32_t const numbers1[] = {entityType, parameterData, structure, lineFontPattern,
                                     level,      view,          transformationMatrix, labelDisplayAssociativity};
    bool fits = true;
    for (std::int32_t value : numbers1)
        fits = fits && my_AppendNumber(first, value, 8, false);
    std::int32_t const status[] = {blankStatus, subordinateEntitySwitch, entityUseFlag, hierarchy};
    for (std::int32_t value : status)
        fits = fits && value >= 0 && my_AppendNumber(first, value, 2, true);
    QX_IGES_PASS_ON(QxFOIsOkay(first));

    QxStdString second;
    // entityType is written on both lines, so they agree whatever entityTypeLine2 holds.
    std::int32_t const numbers2[] = {entityType, lineWeightNumber, colorNumber, parameterLineCount, formNumber};
    for (std::int32_t value : numbers2)
        fits = fits && my_AppendNumber(second, value, 8, false);
    fits = fits && my_AppendText(second, reserved16, 8, false);
    fits = fits && my_AppendText(second, reserved17, 8, false);
    // The label is the one text set to the right: ABC goes out as five blanks and ABC, and reading
    // the line gives the label with those blanks.
    fits = fits && my_AppendText(second, entityLabel, 8, true);
    fits = fits && my_AppendNumber(second, entitySubscriptNumber, 8, false);
    QX_IGES_PASS_ON(QxFOIsOkay(second));
    // A value beyond its columns would shift every later field.
    if (!fits) {
        QX_IGES_REPORT(1001);
        return 1001;
    }
    line1 = first;
    QX_IGES_PASS_ON(QxFOIsOkay(line1));
    line2 = second;
    QX_IGES_PASS_ON(QxFOIsOkay(line2));
    return 1000;
}

// Compares all fields except entityTypeLine2, which is not written out either.
bool QxIgesDirectoryEntry::operator==(QxIgesDirectoryEntry const& other) const
{
    return entityType == other.entityType && parameterData == other.parameterData && structure == other.structure &&
           lineFontPattern == other.lineFontPattern && level == other.level && view == other.view &&
           transformationMatrix == other.transformationMatrix &&
           labelDisplayAssociativity == other.labelDisplayAssociativity && blankStatus == other.blankStatus &&
           subordinateEntitySwitch == other.subordinateEntitySwitch && entityUseFlag == other.entityUseFlag &&
           hierarchy == other.hierarchy && lineWeightNumber == other.lineWeightNumber &&
           colorNumber == other.colorNumber && parameterLineCount == other.parameterLineCount &&
           formNumber == other.formNumber && reserved16 == other.reserved16 && reserved17 == other.reserved17 &&
           entityLabel == other.entityLabel && entitySubscriptNumber == other.entitySubscriptNumber;
}

long QxIgesDirectoryEntry::IsOkay() const
{
    QxStdString const* texts[] = {&reserved16, &reserved17, &entityLabel};
    return my_FirstInError(texts, 3);
}

long QxFOIsOkay(QxIgesDirectoryEntry const& entry)
{
    return entry.IsOkay();
}

// A null pointer counts as okay.
long QxFOIsOkay(QxIgesDirectoryEntry const* entry)
{
    return entry ? entry->IsOkay() : 1000;
}

// ===========================================================================
// QxIgesGlobalSection
// ===========================================================================

QxIgesGlobalSection::QxIgesGlobalSection()
    : integerBits(0), singleMaxPower(0), singleSignificantDigits(0), doubleMaxPower(0), doubleSignificantDigits(0),
      modelSpaceScale(0.0), unitsFlag(0), lineWeightGradations(0), maxLineWidth(0.0), resolution(0.0),
      maxCoordinate(0.0), versionFlag(0), draftingStandard(0)
{
}

// Takes the values strictly by position, so the order of the calls below is the file's field order
// and must match CreateFFD. A record that ends early leaves the remaining fields empty or 0.
QxIgesGlobalSection::QxIgesGlobalSection(QxFreeFormattedData const& record) : QxIgesGlobalSection()
{
    QxFFDIterator it(record);
    QxStdString empty;
    // A value of the wrong kind takes the default; the steps' statuses are not
    // needed here, as every getter answers its fallback for such a value.
    auto text = [&](QxStdString& field) {
        field = it.GetString(empty);
        QxFOIsOkay(field);
        // The step is taken whatever the value was, so one bad or absent value does not shift the
        // fields after it.
        it++;
    };
    auto integer = [&](std::int32_t& field) {
        field = it.GetInteger(0);
        it++;
    };
    auto real = [&](double& field) {
        // Integers are accepted here too, so a scale given as 1 reads as 1.0.
        field = it.GetReal(0.0);
        it++;
    };
    text(parameterDelimiter);
    text(recordDelimiter);
    text(sendingProductId);
    text(fileName);
    text(nativeSystemId);
    text(preprocessorVersion);
    integer(integerBits);
    integer(singleMaxPower);
    integer(singleSignificantDigits);
    integer(doubleMaxPower);
    integer(doubleSignificantDigits);
    text(receivingProductId);
    real(modelSpaceScale);
    integer(unitsFlag);
    text(unitsName);
    integer(lineWeightGradations);
    real(maxLineWidth);
    text(fileDate);
    real(resolution);
    real(maxCoordinate);
    text(author);
    text(organization);
    integer(versionFlag);
    integer(draftingStandard);
    text(modelDate);
    text(applicationProtocol);
    IsOkay();
}

QxIgesGlobalSection::QxIgesGlobalSection(QxIgesGlobalSection const& other) : QxIgesGlobalSection()
{
    *this = other;
}

// As with the directory entry, a failed text copy shows only in a later IsOkay; SetGlobalData asks
// for it after assigning.
QxIgesGlobalSection& QxIgesGlobalSection::operator=(QxIgesGlobalSection const& other)
{
    if (this == &other)
        return *this;
    parameterDelimiter = other.parameterDelimiter;
    recordDelimiter = other.recordDelimiter;
    sendingProductId = other.sendingProductId;
    fileName = other.fileName;
    nativeSystemId = other.nativeSystemId;
    preprocessorVersion = other.preprocessorVersion;
    integerBits = other.integerBits;
    singleMaxPower = other.singleMaxPower;
    singleSignificantDigits = other.singleSignificantDigits;
    doubleMaxPower = other.doubleMaxPower;
    doubleSignificantDigits = other.doubleSignificantDigits;
    receivingProductId = other.receivingProductId;
    modelSpaceScale = other.modelSpaceScale;
    unitsFlag = other.unitsFlag;
    unitsName = other.unitsName;
    lineWeightGradations = other.lineWeightGradations;
    maxLineWidth = other.maxLineWidth;
    fileDate = other.fileDate;
    resolution = other.resolution;
    maxCoordinate = other.maxCoordinate;
    author = other.author;
    organization = other.organization;
    versionFlag = other.versionFlag;
    draftingStandard = other.draftingStandard;
    modelDate = other.modelDate;
    applicationProtocol = other.applicationProtocol;
    IsOkay();
    return *this;
}

namespace {

// Gives the delimiter that is in effect: an empty text, or one in error, stands for the fallback,
// and characters after the first are ignored.
char my_FirstOr(QxStdString const& text, char fallback)
{
    if (QxFOIsOkay(text) != 1000 || text.size() == 0)
        return fallback;
    return text[0];
}

} // namespace

// Delimiters are compared by effect, so a section with an empty parameter delimiter equals one
// that names ",". All other fields must match exactly.
bool QxIgesGlobalSection::operator==(QxIgesGlobalSection const& o) const
{
    return my_FirstOr(parameterDelimiter, ',') == my_FirstOr(o.parameterDelimiter, ',') &&
           my_FirstOr(recordDelimiter, ';') == my_FirstOr(o.recordDelimiter, ';') &&
           sendingProductId == o.sendingProductId && fileName == o.fileName && nativeSystemId == o.nativeSystemId &&
           preprocessorVersion == o.preprocessorVersion && integerBits == o.integerBits &&
           singleMaxPower == o.singleMaxPower && singleSignificantDigits == o.singleSignificantDigits &&
           doubleMaxPower == o.doubleMaxPower && doubleSignificantDigits == o.doubleSignificantDigits &&
           receivingProductId == o.receivingProductId && modelSpaceScale == o.modelSpaceScale &&
           unitsFlag == o.unitsFlag && unitsName == o.unitsName && lineWeightGradations == o.lineWeightGradations &&
           maxLineWidth == o.maxLineWidth && fileDate == o.fileDate && resolution == o.resolution &&
           maxCoordinate == o.maxCoordinate && author == o.author && organization == o.organization &&
           versionFlag == o.versionFlag && draftingStandard == o.draftingStandard && modelDate == o.modelDate &&
           applicationProtocol == o.applicationProtocol;
}

// Checks every text of the section; a text member added later belongs in this list as well, or its
// failure goes unnoticed.
long QxIgesGlobalSection::IsOkay() const
{
    QxStdString const* texts[] = {&parameterDelimiter, &recordDelimiter, &sendingProductId, &fileName,
                                  &nativeSystemId,     &preprocessorVersion, &receivingProductId, &unitsName,
                                  &fileDate,           &author,          &organization,     &modelDate,
                                  &applicationProtocol};
    return my_FirstInError(texts, sizeof texts / sizeof texts[0]);
}

long QxFOIsOkay(QxIgesGlobalSection const& section)
{
    return section.IsOkay();
}

// Appends the fields to record in the order in which the constructor reads them. The first 24 are
// always written and the last two only when needed, so 24, 25 or 26 values are added. On failure
// the values added so far stay in record.
long QxIgesGlobalSection::CreateFFD(QxFreeFormattedData& record) const
{
    QX_IGES_PASS_ON(record.AddString(parameterDelimiter));
    QX_IGES_PASS_ON(record.AddString(recordDelimiter));
    QX_IGES_PASS_ON(record.AddString(sendingProductId));
    QX_IGES_PASS_ON(record.AddString(fileName));
    QX_IGES_PASS_ON(record.AddString(nativeSystemId));
    QX_IGES_PASS_ON(record.AddString(preprocessorVersion));
    QX_IGES_PASS_ON(record.AddInteger(integerBits));
    QX_IGES_PASS_ON(record.AddInteger(singleMaxPower));
    QX_IGES_PASS_ON(record.AddInteger(singleSignificantDigits));
    QX_IGES_PASS_ON(record.AddInteger(doubleMaxPower));
    QX_IGES_PASS_ON(record.AddInteger(doubleSignificantDigits));
    QX_IGES_PASS_ON(record.AddString(receivingProductId));
    QX_IGES_PASS_ON(record.AddReal(modelSpaceScale));
    QX_IGES_PASS_ON(record.AddInteger(unitsFlag));
    QX_IGES_PASS_ON(record.AddString(unitsName));
    QX_IGES_PASS_ON(record.AddInteger(lineWeightGradations));
    QX_IGES_PASS_ON(record.AddReal(maxLineWidth));
    QX_IGES_PASS_ON(record.AddString(fileDate));
    QX_IGES_PASS_ON(record.AddReal(resolution));
    QX_IGES_PASS_ON(record.AddReal(maxCoordinate));
    QX_IGES_PASS_ON(record.AddString(author));
    QX_IGES_PASS_ON(record.AddString(organization));
    QX_IGES_PASS_ON(record.AddInteger(versionFlag));
    QX_IGES_PASS_ON(record.AddInteger(draftingStandard));
    // Both texts are checked here because their sizes are read before AddString gets to check
    // them.
    QX_IGES_PASS_ON(QxFOIsOkay(applicationProtocol));
    QX_IGES_PASS_ON(QxFOIsOkay(modelDate));
    if (applicationProtocol.size() != 0) {
        // An empty model date is written too when a protocol follows; without it the protocol
        // would be read back as the date.
        QX_IGES_PASS_ON(record.AddString(modelDate));
        QX_IGES_PASS_ON(record.AddString(applicationProtocol));
    } else if (modelDate.size() != 0) {
        QX_IGES_PASS_ON(record.AddString(modelDate));
    }
    return 1000;
}

// Gives eight digits, a dot and six digits for a four-digit year, and an empty text for a null
// time.
QxStdString QxIgesGlobalSection::TimeToString(std::tm const* time)
{
    char text[64];
    // When strftime answers 0 the buffer contents are not defined, so the text is ended at its
    // first character.
    if (!time || std::strftime(text, sizeof text, "%Y%m%d.%H%M%S", time) == 0)
        text[0] = 0;
    return QxStdString(text);
}

// Overwrites every field, so values of one's own must be set after this call. The texts are
// checked together at the end.
long QxIgesGlobalSection::SetDefaults()
{
    parameterDelimiter = ",";
    recordDelimiter = ";";
    sendingProductId = "";
    fileName = "";
    nativeSystemId = "Quorvex IGES Translator";
    preprocessorVersion = "v1.7.0";
    integerBits = 32;
    singleMaxPower = 38;
    singleSignificantDigits = 6;
    doubleMaxPower = 308;
    doubleSignificantDigits = 15;
    receivingProductId = "";
    modelSpaceScale = 1.0;
    // Flag and name must name the same row of s_aUnits; SetUnits changes them together.
    unitsFlag = 1;
    unitsName = "IN";
    lineWeightGradations = 1;
    maxLineWidth = 1.0;
    std::time_t now = std::time(nullptr);
    std::tm local;
    // localtime_r fills the local variable instead of a buffer shared between calls. If it fails
    // it answers null, and the date becomes empty.
    std::tm* got = localtime_r(&now, &local);
    fileDate = TimeToString(got);
    resolution = 0.001;
    maxCoordinate = 10000.0;
    author = "";
    organization = "";
    versionFlag = 11;
    draftingStandard = 0;
    // The model date is set but the protocol is empty, so CreateFFD writes 25 values for these
    // defaults.
    modelDate = fileDate;
    applicationProtocol = "";
    long status = IsOkay();
    if (status != 1000)
        QX_IGES_REPORT(status);
    return status;
}

// Goes by the flag alone; unitsName is not looked at, even when the flag has no row.
QxUnits QxIgesGlobalSection::GetUnits() const
{
    for (UnitRow const& row : s_aUnits)
        if (row.flag == unitsFlag)
            return row.units;
    return QX_NO_UNITS;
}

// Units without a row answer 1001 and leave both the flag and the name as they were.
long QxIgesGlobalSection::SetUnits(QxUnits units)
{
    for (UnitRow const& row : s_aUnits) {
        if (row.units != units)
            continue;
        unitsFlag = row.flag;
        unitsName = row.name;
        QX_IGES_PASS_ON(QxFOIsOkay(unitsName));
        return 1000;
    }
    QX_IGES_REPORT(1001);
    return 1001;
}

// Passes on only what the section states: unknown units and empty texts are skipped, so the header
// keeps what it had for them. A failure part of the way leaves the earlier values set.
long QxIgesGlobalSection::GlobalsToHeaderInfo(QxHeaderInfo& header) const
{
    QX_IGES_PASS_ON(IsOkay());
    // The resolution serves as the tolerance and is passed on without conversion, in the units of
    // the file.
    QX_IGES_PASS_ON(header.SetGlobalTolerance(resolution));
    QxUnits units = GetUnits();
    if (units != QX_NO_UNITS)
        QX_IGES_PASS_ON(header.SetGlobalUnits(units, 1.0));
    if (sendingProductId.size() != 0)
        QX_IGES_PASS_ON(header.SetProductName(sendingProductId));
    if (nativeSystemId.size() != 0)
        QX_IGES_PASS_ON(header.SetSoftwareName(nativeSystemId));
    if (preprocessorVersion.size() != 0)
        QX_IGES_PASS_ON(header.SetPreprocessorName(preprocessorVersion));
    if (author.size() != 0)
        QX_IGES_PASS_ON(header.SetAuthor(author));
    if (organization.size() != 0)
        QX_IGES_PASS_ON(header.SetOrganization(organization));
    return 1000;
}

// ===========================================================================
// QxIgesFile
// ===========================================================================

QxIgesFile::QxIgesFile() : parametersDisposable(false) {}

// The maps hold plain pointers that this object owns. A map in error cannot be walked, so each is
// checked on its own and one failure does not keep the other from being freed.
QxIgesFile::~QxIgesFile()
{
    if (QxFOIsOkay(directory) == 1000)
        for (DirectoryPair const* it = directory.begin(); it != directory.end(); ++it)
            delete it->second;
    if (QxFOIsOkay(parameters) == 1000)
        for (ParameterPair const* it = parameters.begin(); it != parameters.end(); ++it)
            delete it->second;
}

long QxIgesFile::AddStartLine(QxStdString const& line)
{
    startLines.push_back(line);
    QX_IGES_PASS_ON(QxFOIsOkay(startLines));
    // The list can be sound while the text copied into it is not, so the new element is checked as
    // well.
    QX_IGES_PASS_ON(QxFOIsOkay(startLines.back()));
    return 1000;
}

long QxIgesFile::SetGlobalData(QxIgesGlobalSection const& section)
{
    globalSection = section;
    QX_IGES_PASS_ON(globalSection.IsOkay());
    return 1000;
}

// Copies the start lines and the global section and leaves the directory and parameter maps of
// this file alone.
long QxIgesFile::XeroxHeader(QxIgesFile const& other)
{
    startLines = other.startLines;
    QX_IGES_PASS_ON(QxFOIsOkay(startLines));
    for (std::uint32_t i = 0; i < startLines.size(); ++i)
        QX_IGES_PASS_ON(QxFOIsOkay(startLines[i]));
    return SetGlobalData(other.globalSection);
}

// Stores a copy under de and replaces any earlier entry. The copy is made and checked before the
// map is touched, so a failed copy leaves the old entry in place. References that GetDirectory
// gave for the same number are no longer valid afterwards.
long QxIgesFile::SetDirectoryData(unsigned int de, QxIgesDirectoryEntry const& entry)
{
    QxIgesDirectoryEntry* copy = new (std::nothrow) QxIgesDirectoryEntry(entry);
    if (!copy) {
        QX_IGES_REPORT(1002);
        return 1002;
    }
    long status = copy->IsOkay();
    if (status != 1000) {
        delete copy;
        QX_IGES_REPORT(status);
        return status;
    }
    // Adds the key when it is new; its slot must then hold null, because it is deleted below like
    // an old entry.
    QxIgesDirectoryEntry*& slot = directory[de];
    status = QxFOIsOkay(directory);
    if (status != 1000) {
        // The map did not take the copy, so it still belongs to this method.
        delete copy;
        QX_IGES_REPORT(status);
        return status;
    }
    // The old entry goes only after the copy exists, so entry may even refer to the one that is
    // stored here.
    delete slot;
    slot = copy;
    return 1000;
}

long QxIgesFile::SetDirectoryData(unsigned int de, QxStdString const& line1, QxStdString const& line2)
{
    QxIgesDirectoryEntry entry(line1, line2);
    return SetDirectoryData(de, entry);
}

// Works like SetDirectoryData: copy, check, then replace. The record handed in stays with the
// caller.
long QxIgesFile::SetParameterData(unsigned int de, QxFreeFormattedData const& record)
{
    QX_IGES_PASS_ON(record.IsOkay());
    QxFreeFormattedData* copy = new (std::nothrow) QxFreeFormattedData(record);
    if (!copy) {
        QX_IGES_REPORT(1002);
        return 1002;
    }
    // Finds strings whose duplication failed inside the copy constructor, which cannot report them
    // itself.
    long status = copy->IsOkay();
    if (status != 1000) {
        delete copy;
        QX_IGES_REPORT(status);
        return status;
    }
    QxFreeFormattedData const*& slot = parameters[de];
    status = QxFOIsOkay(parameters);
    if (status != 1000) {
        delete copy;
        QX_IGES_REPORT(status);
        return status;
    }
    delete slot;
    slot = copy;
    return 1000;
}

bool QxIgesFile::DirectoryPresent(unsigned int de) const
{
    return directory.find(de) != directory.end();
}

bool QxIgesFile::ParametersPresent(unsigned int de) const
{
    return parameters.find(de) != parameters.end();
}

// An entity is complete only with both halves, as either map can hold a number that the other
// lacks.
bool QxIgesFile::DataPresent(unsigned int de) const
{
    return DirectoryPresent(de) && ParametersPresent(de);
}

// The number must be present: ask DirectoryPresent first, as the calculator does. The entry stays
// owned by the file.
QxIgesDirectoryEntry& QxIgesFile::GetDirectory(unsigned int de)
{
    DirectoryPair* it = directory.find(de);
    qx_assert(it != directory.end(), "QxIges", __LINE__);
    return *it->second;
}

QxIgesDirectoryEntry const& QxIgesFile::GetDirectory(unsigned int de) const
{
    DirectoryPair const* it = directory.find(de);
    qx_assert(it != directory.end(), "QxIges", __LINE__);
    return *it->second;
}

// Ask ParametersPresent first. The reference ends when the record is replaced, removed or
// released.
QxFreeFormattedData const& QxIgesFile::GetParameters(unsigned int de) const
{
    ParameterPair const* it = parameters.find(de);
    qx_assert(it != parameters.end(), "QxIges", __LINE__);
    return *it->second;
}

// The maps are ordered, so the last key of each is its largest, and the greater of the two is the
// answer. Directory numbers up to 7 and parameter numbers up to 9 give 9; an empty file gives 0.
unsigned int QxIgesFile::LastDE() const
{
    unsigned int last = 0;
    if (directory.size() != 0)
        last = QxStdMapLastIterator(directory)->first;
    if (parameters.size() != 0 && QxStdMapLastIterator(parameters)->first > last)
        last = QxStdMapLastIterator(parameters)->first;
    return last;
}

// Counts odd numbers that have both halves; even numbers and lone halves are left out.
std::uint32_t QxIgesFile::CountValidEntities() const
{
    std::uint32_t count = 0;
    for (DirectoryPair const* it = directory.begin(); it != directory.end(); ++it)
        if ((it->first & 1u) && ParametersPresent(it->first))
            ++count;
    return count;
}

// Fills the gaps so that every odd number up to the last has both halves. With 1 and 5 complete, 3
// gets a zero entry and a record holding a single 0.
long QxIgesFile::Pad()
{
    unsigned int last = LastDE();
    QxIgesDirectoryEntry zero;
    QxFreeFormattedData filler;
    QX_IGES_PASS_ON(filler.AddInteger(0));
    // A 64-bit counter, because adding 2 to a 32-bit number near the top of the range would wrap
    // and the loop would not end.
    for (std::uint64_t de = 1; de <= last; de += 2) {
        unsigned int number = static_cast<unsigned int>(de);
        if (DataPresent(number))
            continue;
        // Both halves are written even if only one was absent, so a lone half is replaced by
        // filler. Call RemoveStragglers first if lone halves at the end should not count towards
        // the last number.
        QX_IGES_PASS_ON(SetDirectoryData(number, zero));
        QX_IGES_PASS_ON(SetParameterData(number, filler));
    }
    return 1000;
}

// Removes odd-numbered halves that lack their partner. A directory with 1 and 3 and parameters
// with 1 and 5 both end up with 1 alone. Even numbers are not touched.
long QxIgesFile::RemoveStragglers()
{
    // Walk the entries that exist rather than every odd number up to the last:
    // a file may name DE numbers near the top of the range.
    QxStdVector<unsigned int> lone;
    for (DirectoryPair const* it = directory.begin(); it != directory.end(); ++it)
        if ((it->first & 1u) && !ParametersPresent(it->first)) {
            // Numbers are only collected here; erasing during the walk would change the map under
            // its own iterator.
            lone.push_back(it->first);
            QX_IGES_PASS_ON(QxFOIsOkay(lone));
        }
    for (std::uint32_t i = 0; i < lone.size(); ++i) {
        // The object is freed before its key is erased, as the pointer could not be found
        // afterwards.
        delete directory.find(lone[i])->second;
        directory.erase(lone[i]);
        QX_IGES_PASS_ON(QxFOIsOkay(directory));
    }
    lone.clear();
    QX_IGES_PASS_ON(QxFOIsOkay(lone));
    // The first pass removed only entries that had no parameters, so it cannot have made new lone
    // records for this one.
    for (ParameterPair const* it = parameters.begin(); it != parameters.end(); ++it)
        if ((it->first & 1u) && !DirectoryPresent(it->first)) {
            lone.push_back(it->first);
            QX_IGES_PASS_ON(QxFOIsOkay(lone));
        }
    for (std::uint32_t i = 0; i < lone.size(); ++i) {
        delete parameters.find(lone[i])->second;
        parameters.erase(lone[i]);
        QX_IGES_PASS_ON(QxFOIsOkay(parameters));
    }
    return 1000;
}

// Drops every number from firstDE on, odd or even, in both maps. With 1, 3, 5 and 7 stored, a
// firstDE of 5 removes 7 and then 5.
long QxIgesFile::RemoveEntitiesFrom(unsigned int firstDE)
{
    QX_IGES_PASS_ON(QxFOIsOkay(directory));
    QX_IGES_PASS_ON(QxFOIsOkay(parameters));
    // Both maps are ordered: the entities to drop are at their ends.
    while (directory.size() != 0 && (directory.end() - 1)->first >= firstDE) {
        // The key is copied out first, because the element that holds it goes away in the erase.
        unsigned int const de = (directory.end() - 1)->first;
        delete (directory.end() - 1)->second;
        directory.erase(de);
        QX_IGES_PASS_ON(QxFOIsOkay(directory));
    }
    while (parameters.size() != 0 && (parameters.end() - 1)->first >= firstDE) {
        unsigned int const de = (parameters.end() - 1)->first;
        delete (parameters.end() - 1)->second;
        parameters.erase(de);
        QX_IGES_PASS_ON(QxFOIsOkay(parameters));
    }
    return 1000;
}

// Does nothing unless parametersDisposable is set, which the constructor leaves false. After a
// release ParametersPresent is false for every number, so lookups must be done before; directory
// entries stay.
void QxIgesFile::ReleaseParametersIfDisposable()
{
    if (!parametersDisposable)
        return;
    for (ParameterPair const* it = parameters.begin(); it != parameters.end(); ++it)
        delete it->second;
    // The pointers are dropped right after their records are freed, or the destructor would free
    // them a second time.
    parameters.clear();
    QxFOIsOkay(parameters);
}

// Checks the containers and the global section but does not visit single entries or records; those
// were checked when they were stored.
long QxIgesFile::IsOkay() const
{
    QX_IGES_PASS_ON(QxFOIsOkay(startLines));
    QX_IGES_PASS_ON(globalSection.IsOkay());
    QX_IGES_PASS_ON(QxFOIsOkay(directory));
    QX_IGES_PASS_ON(QxFOIsOkay(parameters));
    return 1000;
}

// ===========================================================================
// QxIgesWritingAid
// ===========================================================================

QxIgesWritingAid::QxIgesWritingAid(QxIgesFile& file, QxIgesDirectoryEntry const& prototype, unsigned entityType,
                                   unsigned form, unsigned subordinateSwitch, unsigned useFlag,
                                   QxStdString const& label, unsigned subscript, unsigned& nextDE)
    : QxIgesWritingAid(file, prototype, entityType, form, subordinateSwitch, useFlag, nextDE)
{
    // Set after the other constructor has copied the prototype, so these two replace the
    // prototype's values. Without this constructor the prototype's label and subscript stay.
    entry.entityLabel = label;
    QxFOIsOkay(entry.entityLabel);
    entry.entitySubscriptNumber = static_cast<std::int32_t>(subscript);
}

// Starts from a copy of the prototype, so fields that are not set here, such as level and colour,
// come from it, and the prototype itself is not changed. The assembler is built on record, which
// WriteData stores.
QxIgesWritingAid::QxIgesWritingAid(QxIgesFile& file, QxIgesDirectoryEntry const& prototype, unsigned entityType,
                                   unsigned form, unsigned subordinateSwitch, unsigned useFlag, unsigned& nextDE)
    : model(file), entry(prototype), assembler(record), counter(nextDE)
{
    entry.entityType = static_cast<std::int32_t>(entityType);
    entry.formNumber = static_cast<std::int32_t>(form);
    entry.subordinateEntitySwitch = static_cast<std::int32_t>(subordinateSwitch);
    entry.entityUseFlag = static_cast<std::int32_t>(useFlag);
}

// Call this after all values have been added, since both halves are copied into the file at this
// moment.
long QxIgesWritingAid::WriteData(unsigned& de)
{
    QX_IGES_PASS_ON(entry.IsOkay());
    // The caller gets the number before anything is stored, so de is set even when a later step
    // fails.
    de = counter;
    QX_IGES_PASS_ON(model.SetDirectoryData(de, entry));
    QX_IGES_PASS_ON(model.SetParameterData(de, record));
    // Moves on only when both halves are stored, so a failed write does not use up its number.
    // From 7 the next number is 9: steps of 2 keep an odd start odd.
    counter += 2;
    return 1000;
}

// ===========================================================================
// Trailing pointer lists
// ===========================================================================

QxIgesAITEPAInfo& QxIgesAITEPAInfo::operator=(QxIgesAITEPAInfo const& other)
{
    // No status is returned here; SetAITEPAInfo checks the stored copy afterwards.
    backPointers = other.backPointers;
    propertyPointers = other.propertyPointers;
    return *this;
}

// Reads two lists in a row, each a count followed by that many numbers. The values 2, 11, 13, 1,
// 15 give back pointers 11 and 13 and property pointer 15. New numbers are added to what the lists
// already hold.
long QxIgesAITEPAInfo::CreateFromParameterData(QxFFDIterator& iterator)
{
    QxStdVector<unsigned int>* lists[] = {&backPointers, &propertyPointers};
    for (QxStdVector<unsigned int>* list : lists) {
        // A record that has ended gives 0, so absent lists are empty and no error. A negative
        // count also gives 0, but the next step then reports the mismatch.
        unsigned count = iterator.GetUnsignedInteger(0);
        QX_IGES_PASS_ON(iterator++);
        // The count comes from the file: only the values that are there are read.
        for (unsigned i = 0; i < count && !iterator.PastEnd(); ++i) {
            list->push_back(iterator.GetUnsignedInteger(0));
            QX_IGES_PASS_ON(QxFOIsOkay(*list));
            QX_IGES_PASS_ON(iterator++);
        }
    }
    return 1000;
}

bool QxIgesAITEPAInfo::IsEmpty() const
{
    return backPointers.size() == 0 && propertyPointers.size() == 0;
}

long QxIgesAITEPAInfo::IsOkay() const
{
    QX_IGES_PASS_ON(QxFOIsOkay(backPointers));
    QX_IGES_PASS_ON(QxFOIsOkay(propertyPointers));
    return 1000;
}

long QxFOIsOkay(QxIgesAITEPAInfo const& info)
{
    return info.IsOkay();
}

// The first lists stored for a number stay: later ones are ignored, and so are empty ones, both
// with status 1000.
long QxIgesAITEPAHandler::SetAITEPAInfo(unsigned int de, QxIgesAITEPAInfo const& info)
{
    QX_IGES_PASS_ON(info.IsOkay());
    if (info.IsEmpty())
        return 1000;
    if (lists.find(de) != lists.end())
        return 1000;
    lists[de] = info;
    QX_IGES_PASS_ON(QxFOIsOkay(lists));
    // The map can be sound while the lists assigned into it are not, so the stored copy is checked
    // too.
    QX_IGES_PASS_ON(lists.find(de)->second.IsOkay());
    return 1000;
}

// The iterator must already stand on the count of the first list, behind the entity's own values.
// It is left behind whatever was read.
long QxIgesAITEPAHandler::ScanParameterData(unsigned int de, QxFFDIterator& iterator)
{
    QxIgesAITEPAInfo info;
    QX_IGES_PASS_ON(info.CreateFromParameterData(iterator));
    return SetAITEPAInfo(de, info);
}

// ===========================================================================
// Note and identifier
// ===========================================================================

QxIgesNote::QxIgesNote() {}

QxIgesNote::~QxIgesNote() {}

QxTranslatorCode QxIgesNote::GetConcreteType() const
{
    return QX_TRANSLATOR_IGES;
}

long QxIgesNote::SetString(QxStdString const& text)
{
    noteText = text;
    QX_IGES_PASS_ON(QxFOIsOkay(noteText));
    return 1000;
}

// Copies the text only. The caller owns the new note, and copy is set only on success.
long QxIgesNote::MakeCopy(QxGenericNote*& copy) const
{
    QxIgesNote* made = new (std::nothrow) QxIgesNote;
    if (!made) {
        QX_IGES_REPORT(1002);
        return 1002;
    }
    // Checked before the note is handed out, so the caller does not get one whose text failed to
    // copy.
    long status = made->SetString(noteText);
    if (status != 1000) {
        delete made;
        QX_IGES_REPORT(status);
        return status;
    }
    copy = made;
    return 1000;
}

QxGTIgesIdentifier::QxGTIgesIdentifier(unsigned int de) : QxIdentifierNumbers(de) {}

QxGTIgesIdentifier::QxGTIgesIdentifier(unsigned int de, QxStdVector<unsigned int> const& owners)
    : QxIdentifierNumbers(de, owners)
{
}

QxGTIgesIdentifier::~QxGTIgesIdentifier() {}

QxTranslatorCode QxGTIgesIdentifier::GetConcreteType() const
{
    return QX_TRANSLATOR_IGES;
}

// Makes a fresh identifier of this class with number 0, not a copy: neither the number nor the
// owners are carried over. The caller owns it.
long QxGTIgesIdentifier::MakeSameType(QxAbstractIdentifier*& made) const
{
    QxGTIgesIdentifier* id = new (std::nothrow) QxGTIgesIdentifier(0);
    if (!id) {
        QX_IGES_REPORT(1002);
        return 1002;
    }
    made = id;
    return 1000;
}

// ===========================================================================
// Effective display attributes and lookups
// ===========================================================================

long QxIgesEffectiveDirectoryCalculator::Calculate(QxGTIgesIdentifier const& id, QxIgesDirectoryEntry& entry)
{
    if (!model.DirectoryPresent(id.GetDE())) {
        QX_IGES_REPORT(2315);
        return 2315;
    }
    // Assigned before the owners are looked at, so entry holds the entity's own values when a
    // missing owner ends the call with 2315.
    entry = model.GetDirectory(id.GetDE());
    QX_IGES_PASS_ON(entry.IsOkay());
    QxStdVector<unsigned int> const& owners = id.GetOwningDEs();
    QX_IGES_PASS_ON(QxFOIsOkay(owners));
    for (std::uint32_t i = 0; i < owners.size(); ++i) {
        if (!model.DirectoryPresent(owners[i])) {
            QX_IGES_REPORT(2315);
            return 2315;
        }
        QxIgesDirectoryEntry const& owner = model.GetDirectory(owners[i]);
        // Only an owner with hierarchy 0 hands down its attributes. If the owners are 21 with
        // hierarchy 1, then 35 and 41 with hierarchy 0, the values come from 35.
        if (owner.hierarchy != 0)
            continue;
        entry.lineFontPattern = owner.lineFontPattern;
        entry.view = owner.view;
        entry.level = owner.level;
        entry.blankStatus = owner.blankStatus;
        entry.lineWeightNumber = owner.lineWeightNumber;
        entry.colorNumber = owner.colorNumber;
        // The first such owner decides, and later ones are not even checked for presence. When
        // there is none, the entity keeps its own values.
        break;
    }
    return 1000;
}

// Reads three reals and a name from the record of de. Values that are left out give 0.0 and an
// empty name. On a mismatch the outputs read up to then are already overwritten.
long QxIgesLookupColorDefinition(QxIgesFile const& file, int de, QxStdString& name, double& c1, double& c2,
                                 double& c3)
{
    // The sign is tested first, since a negative de would turn into a large unsigned number.
    if (de < 0 || !file.ParametersPresent(static_cast<unsigned int>(de))) {
        QX_IGES_REPORT(1001);
        return 1001;
    }
    QxFFDIterator it(file.GetParameters(static_cast<unsigned int>(de)));
    // An IGES parameter record opens with the entity type number, so the colour values begin at
    // the second place.
    QX_IGES_PASS_ON(it++);
    c1 = it.GetReal(0.0);
    QX_IGES_PASS_ON(it++);
    c2 = it.GetReal(0.0);
    QX_IGES_PASS_ON(it++);
    c3 = it.GetReal(0.0);
    QX_IGES_PASS_ON(it++);
    name = it.GetString(QxStdString());
    QX_IGES_PASS_ON(QxFOIsOkay(name));
    // Nothing is read after this step; it is there to report a name of the wrong kind.
    QX_IGES_PASS_ON(it++);
    return 1000;
}

// A level of 0 or more stands for itself, and a negative one points to a record that lists
// several. Level 5 adds 5; level -15 reads record 15, where the values 406, 3, 1, 4, 9 add 1, 4
// and 9. Levels already in the vector stay.
long QxIgesLookupLevel(QxIgesFile const& file, int level, QxStdVector<int>& levels)
{
    if (level >= 0) {
        levels.push_back(level);
        QX_IGES_PASS_ON(QxFOIsOkay(levels));
        return 1000;
    }
    // The absolute value of INT_MIN does not exist: no entity has that number.
    if (level == static_cast<int>(0x80000000u) ||
        !file.ParametersPresent(static_cast<unsigned int>(-static_cast<std::int64_t>(level)))) {
        QX_IGES_REPORT(1001);
        return 1001;
    }
    // The sign is turned in 64 bits, as in the check above, so that the negation cannot overflow.
    QxFFDIterator it(file.GetParameters(static_cast<unsigned int>(-static_cast<std::int64_t>(level))));
    QX_IGES_PASS_ON(it++);
    // The second value is the count; an absent one gives 0, and no level is added.
    unsigned count = it.GetUnsignedInteger(0);
    QX_IGES_PASS_ON(it++);
    // The count comes from the file: only the values that are there are read.
    for (unsigned i = 0; i < count && !it.PastEnd(); ++i) {
        levels.push_back(it.GetInteger(0));
        QX_IGES_PASS_ON(QxFOIsOkay(levels));
        // A level of the wrong kind ends the call with 2021, after the fallback 0 has been added
        // for it.
        QX_IGES_PASS_ON(it++);
    }
    return 1000;
}
