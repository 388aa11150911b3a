// The IGES creator's frame: construction, the start and global sections, the
// settings, and the object attributes that become directory-entry fields or
// property entities. The geometry and topology writers live beside it.

#include "QxSpxIgesWrite.h"

#include "QxSpxIgesWriteInternal.h"

#include <cmath>
#include <limits>

namespace {

// The widest values an 8-column directory field holds: a sign takes a column.
std::int32_t const s_nFieldMax = 99999999;
std::int32_t const s_nFieldMin = -9999999;

std::int32_t my_FitField(long value)
{
    if (value > s_nFieldMax)
        return s_nFieldMax;
    if (value < s_nFieldMin)
        return s_nFieldMin;
    return static_cast<std::int32_t>(value);
}

// A text that failed to copy reports its error state; the copy is checked too.
long my_StoreText(QxStdString const& source, QxStdString& target)
{
    QX_IGESW_CHECK(QxFOIsOkay(source));
    target = source;
    QX_IGESW_CHECK(QxFOIsOkay(target));
    return 1000;
}

// A property of one text, a name or a comment (406 of the aid's form).
long my_WriteTextProperty(QxIgesWritingAid& aid, QxStdString const& text, unsigned int& de)
{
    QX_IGESW_CHECK(aid.AddInteger(406));
    QX_IGESW_CHECK(aid.AddInteger(1));
    QX_IGESW_CHECK(aid.AddString(text));
    QX_IGESW_CHECK(aid.WriteData(de));
    return 1000;
}

bool my_Off(double component)
{
    return std::fabs(component) < 0.001;
}

bool my_On(double component)
{
    return std::fabs(component - 100.0) < 0.001;
}

} // namespace

// ===========================================================================
// Construction
// ===========================================================================

QxSpxIgesCreator::QxSpxIgesCreator(QxIgesFile& file, double tolerance)
    : QxSpxExporterInterface(tolerance), igesFile(file), nextDE(1), templateEntry(), faceDEs(), assemblyDEs(),
      straightWriting(true), circleWriting(true), offsetSurfaceWriting(true), parameterSpaceLoopsOnly(false),
      modelSpaceLoopsOnly(false), insideShell(false), extent(), lastComponents(), lastVertexListDE(0),
      lastEdgeListDE(0), systemLabelCount(0)
{
    extent.xmin = extent.ymin = extent.zmin = 0.0;
    extent.xmax = extent.ymax = extent.zmax = 0.0;
}

QxSpxIgesCreator::~QxSpxIgesCreator()
{
    // The creator holds one reference on every assembly it wrote.
    for (QxStdPair<QxSpxAssembly const*, unsigned int>* entry = assemblyDEs.begin(); entry != assemblyDEs.end();
         ++entry) {
        QxSpxAssembly* assembly = const_cast<QxSpxAssembly*>(entry->first);
        if (!assembly)
            continue;
        bool noneLeft = false;
        assembly->RemoveInstance(noneLeft);
        if (noneLeft)
            delete assembly;
    }
}

// ===========================================================================
// Start and end
// ===========================================================================

long QxSpxIgesCreator::Prelude(QxStdString const& name)
{
    QX_IGESW_CHECK(templateEntry.IsOkay());
    QxStdString empty;
    QX_IGESW_CHECK(QxFOIsOkay(empty));
    QX_IGESW_CHECK(igesFile.AddStartLine(empty));

    QxIgesGlobalSection global;
    QX_IGESW_CHECK(global.SetDefaults());
    global.resolution = GetTolerance3D();
    QX_IGESW_CHECK(igesFile.SetGlobalData(global));

    QX_IGESW_CHECK(SetProductName(name));
    QX_IGESW_CHECK(SetFileName(name));
    QxStdString software("Quorvex Translators");
    QX_IGESW_CHECK(QxFOIsOkay(software));
    QX_IGESW_CHECK(SetSoftwareName(software));
    QxStdString preprocessor("Quorvex IGES v1.7.0");
    QX_IGESW_CHECK(QxFOIsOkay(preprocessor));
    QX_IGESW_CHECK(SetPreprocessorName(preprocessor));
    nextDE = 1;
    return 1000;
}

long QxSpxIgesCreator::Postlude()
{
    double const bounds[] = {extent.xmin, extent.ymin, extent.zmin, extent.xmax, extent.ymax, extent.zmax};
    double m = 0.0;
    for (double b : bounds)
        m = QxStdMax(m, std::fabs(b));
    igesFile.GetGlobalSection().maxCoordinate = m + m / 10.0;
    return 1000;
}

// ===========================================================================
// Objects written whole or not at all
// ===========================================================================

QxSpxIgesCreator::PendingMark QxSpxIgesCreator::BeginPending() const
{
    QxIgesGlobalSection const& global = igesFile.GetGlobalSection();
    return PendingMark{nextDE, extent, systemLabelCount, global.lineWeightGradations, global.maxLineWidth};
}

long QxSpxIgesCreator::DiscardPending(PendingMark const& mark)
{
    long status = igesFile.RemoveEntitiesFrom(mark.firstDE);
    nextDE = mark.firstDE;
    extent = mark.extent;
    systemLabelCount = mark.systemLabelCount;
    QxIgesGlobalSection& global = igesFile.GetGlobalSection();
    global.lineWeightGradations = mark.lineWeightGradations;
    global.maxLineWidth = mark.maxLineWidth;
    ClearFaceDEs();
    if (QxFOIsOkay(sharedEntities) == 1000)
        while (sharedEntities.size() != 0 && sharedEntities.back().de >= mark.firstDE)
            sharedEntities.pop_back();
    // Vertex and edge lists written for the refused object are gone.
    if (lastVertexListDE >= mark.firstDE || lastEdgeListDE >= mark.firstDE) {
        lastComponents = QxSpxSolidComponents();
        lastVertexListDE = lastEdgeListDE = 0;
    }
    // So are the definitions of assemblies first written for it, with the
    // reference the creator took on each.
    if (QxFOIsOkay(assemblyDEs) == 1000) {
        for (std::uint32_t i = assemblyDEs.size(); i-- > 0;) {
            QxStdPair<QxSpxAssembly const*, unsigned int>& entry = assemblyDEs.begin()[i];
            if (entry.second < mark.firstDE)
                continue;
            QxSpxAssembly* assembly = const_cast<QxSpxAssembly*>(entry.first);
            assemblyDEs.erase(entry.first);
            if (QxFOIsOkay(assemblyDEs) != 1000)
                break;
            bool noneLeft = false;
            assembly->RemoveInstance(noneLeft);
            if (noneLeft)
                delete assembly;
        }
    }
    return status;
}

// ===========================================================================
// Header
// ===========================================================================

long QxSpxIgesCreator::SetProductName(QxStdString const& name)
{
    QX_IGESW_CHECK(my_StoreText(name, igesFile.GetGlobalSection().sendingProductId));
    return 1000;
}

long QxSpxIgesCreator::SetFileName(QxStdString const& name)
{
    QX_IGESW_CHECK(my_StoreText(name, igesFile.GetGlobalSection().fileName));
    return 1000;
}

long QxSpxIgesCreator::SetAuthor(QxStdString const& name)
{
    QX_IGESW_CHECK(my_StoreText(name, igesFile.GetGlobalSection().author));
    return 1000;
}

long QxSpxIgesCreator::SetOrganization(QxStdString const& name)
{
    QX_IGESW_CHECK(my_StoreText(name, igesFile.GetGlobalSection().organization));
    return 1000;
}

long QxSpxIgesCreator::SetSoftwareName(QxStdString const& name)
{
    QX_IGESW_CHECK(my_StoreText(name, igesFile.GetGlobalSection().nativeSystemId));
    return 1000;
}

long QxSpxIgesCreator::SetPreprocessorName(QxStdString const& name)
{
    QX_IGESW_CHECK(my_StoreText(name, igesFile.GetGlobalSection().preprocessorVersion));
    return 1000;
}

long QxSpxIgesCreator::SetUnits(QxUnits units)
{
    QX_IGESW_CHECK(igesFile.GetGlobalSection().SetUnits(units));
    return 1000;
}

// ===========================================================================
// Settings
// ===========================================================================

// A number beyond the 8 columns of its field would make every later entry
// unwritable; it is held at the nearest value that fits.
void QxSpxIgesCreator::SetLevel(int level)
{
    templateEntry.level = my_FitField(level);
}

void QxSpxIgesCreator::SetColor(int color)
{
    templateEntry.colorNumber = my_FitField(color);
}

void QxSpxIgesCreator::SetModelSpaceLoopsOnly(bool value)
{
    modelSpaceLoopsOnly = value;
}

void QxSpxIgesCreator::SetParameterSpaceLoopsOnly(bool value)
{
    parameterSpaceLoopsOnly = value;
}

void QxSpxIgesCreator::SetStraightWriting(bool value)
{
    straightWriting = value;
}

void QxSpxIgesCreator::SetCircleWriting(bool value)
{
    circleWriting = value;
}

void QxSpxIgesCreator::SetOffsetSurfaceWriting(bool value)
{
    offsetSurfaceWriting = value;
}

// ===========================================================================
// Directory attributes
// ===========================================================================

long QxSpxIgesCreator::WriteDirectoryAttributes(QxSpxAttribute const* first, QxIgesDirectoryEntry& entry)
{
    for (QxSpxAttribute const* a = first; a; a = a->GetNextAttribute()) {
        switch (a->GetType()) {
        case QxSpxColor::TypeNumber: {
            QxSpxColor const& color = *static_cast<QxSpxColor const*>(a);
            int number = 0;
            QX_IGESW_CHECK(CheckForStandardColor(color, number));
            if (number >= 1 && number <= 8) {
                entry.colorNumber = number;
            } else {
                unsigned int de = 0;
                QX_IGESW_CHECK(WriteColorProperty(color, de));
                entry.colorNumber = -static_cast<std::int32_t>(de);
            }
            break;
        }
        case QxSpxTransformProperty::TypeNumber: {
            unsigned int de = 0;
            QX_IGESW_CHECK(WriteTransformProperty(*static_cast<QxSpxTransformProperty const*>(a), de));
            entry.transformationMatrix = static_cast<std::int32_t>(de);
            break;
        }
        case QxSpxLevel::TypeNumber:
            QX_IGESW_CHECK(WriteLevelProperty(*static_cast<QxSpxLevel const*>(a), entry.level));
            break;
        case QxSpxLabel::TypeNumber: {
            // The label field has 8 columns and the subscript 8 digits.
            QxSpxLabel const& label = *static_cast<QxSpxLabel const*>(a);
            QxStdString const& text = label.GetLabel();
            QX_IGESW_CHECK(QxFOIsOkay(text));
            if (text.size() > 8) {
                QxStdString shortened(text, 0, 8);
                QX_IGESW_CHECK(QxFOIsOkay(shortened));
                entry.entityLabel = shortened;
            } else {
                entry.entityLabel = text;
            }
            QX_IGESW_CHECK(QxFOIsOkay(entry.entityLabel));
            unsigned int const subscript = static_cast<unsigned int>(label.GetSubscript());
            entry.entitySubscriptNumber =
                subscript > static_cast<unsigned int>(s_nFieldMax) ? s_nFieldMax : static_cast<std::int32_t>(subscript);
            break;
        }
        case QxSpxLineWeight::TypeNumber: {
            unsigned int number = 0;
            QX_IGESW_CHECK(WriteLineWeightProperty(*static_cast<QxSpxLineWeight const*>(a), number));
            entry.lineWeightNumber = static_cast<std::int32_t>(number);
            break;
        }
        case QxSpxLineFont::TypeNumber: {
            long const font = static_cast<QxSpxLineFont const*>(a)->GetLineFont();
            entry.lineFontPattern = font == 6 ? 0 : my_FitField(font);
            break;
        }
        case QxSpxBlankedProperty::TypeNumber:
            entry.blankStatus = 1;
            break;
        default:
            break;
        }
    }
    return 1000;
}

long QxSpxIgesCreator::WriteDirectoryAttributes(QxSpxObject const* object, QxIgesDirectoryEntry& entry)
{
    if (!object)
        return QX_IGESW_FAIL(1007);
    QX_IGESW_CHECK(WriteDirectoryAttributes(object->GetFirstAttribute(), entry));
    return 1000;
}

long QxSpxIgesCreator::WritePropertyAttributes(QxSpxAttribute const* first, QxIgesWritingAid& aid)
{
    QxStdVector<unsigned int> properties;
    for (QxSpxAttribute const* a = first; a; a = a->GetNextAttribute()) {
        unsigned int de = 0;
        switch (a->GetType()) {
        case QxSpxNameProperty::TypeNumber:
            QX_IGESW_CHECK(WriteNameProperty(*static_cast<QxSpxNameProperty const*>(a), de));
            break;
        case QxSpxCommentProperty::TypeNumber:
            QX_IGESW_CHECK(WriteCommentProperty(*static_cast<QxSpxCommentProperty const*>(a), de));
            break;
        case QxSpxDoublesProperty::TypeNumber:
            QX_IGESW_CHECK(WriteDoublesProperty(*static_cast<QxSpxDoublesProperty const*>(a), de));
            break;
        case QxSpxFaceNumberProperty::TypeNumber:
            QX_IGESW_CHECK(WriteFaceNumberProperty(*static_cast<QxSpxFaceNumberProperty const*>(a), de));
            break;
        default:
            continue;
        }
        QX_IGESW_CHECK(QxIgesAppendDE(properties, de));
    }
    if (properties.size() == 0)
        return 1000;
    QX_IGESW_CHECK(aid.AddInteger(0));
    QX_IGESW_CHECK(aid.AddInteger(static_cast<int>(properties.size())));
    for (unsigned int de : properties)
        QX_IGESW_CHECK(aid.AddPointer(static_cast<int>(de)));
    return 1000;
}

long QxSpxIgesCreator::WritePropertyAttributes(QxSpxObject const* object, QxIgesWritingAid& aid)
{
    if (!object)
        return QX_IGESW_FAIL(1007);
    QX_IGESW_CHECK(WritePropertyAttributes(object->GetFirstAttribute(), aid));
    return 1000;
}

// ===========================================================================
// Property entities
// ===========================================================================

long QxSpxIgesCreator::WriteColorProperty(QxSpxColor const& color, unsigned int& de)
{
    QxIgesWritingAid aid(igesFile, templateEntry, 314, 0, 0, 2, nextDE);
    QX_IGESW_CHECK(aid.AddInteger(314));
    QX_IGESW_CHECK(aid.AddReal(color.GetRed()));
    QX_IGESW_CHECK(aid.AddReal(color.GetGreen()));
    QX_IGESW_CHECK(aid.AddReal(color.GetBlue()));
    QX_IGESW_CHECK(aid.AddDefault());
    QX_IGESW_CHECK(aid.WriteData(de));
    return 1000;
}

long QxSpxIgesCreator::WriteTransformProperty(QxSpxTransformProperty const& transform, unsigned int& de)
{
    QxIgesWritingAid aid(igesFile, templateEntry, 124, 0, 0, 0, nextDE);
    QX_IGESW_CHECK(aid.AddInteger(124));
    for (unsigned int row = 0; row < 3; ++row) {
        for (unsigned int column = 0; column < 3; ++column)
            QX_IGESW_CHECK(aid.AddReal(transform.GetOrientation(row, column)));
        QX_IGESW_CHECK(aid.AddReal(transform.GetPosition(row)));
    }
    QX_IGESW_CHECK(aid.WriteData(de));
    return 1000;
}

long QxSpxIgesCreator::WriteNameProperty(QxSpxNameProperty const& name, unsigned int& de)
{
    QxIgesWritingAid aid(igesFile, templateEntry, 406, 15, 0, 0, nextDE);
    return my_WriteTextProperty(aid, name.GetName(), de);
}

long QxSpxIgesCreator::WriteCommentProperty(QxSpxCommentProperty const& comment, unsigned int& de)
{
    QxIgesWritingAid aid(igesFile, templateEntry, 406, 7222, 0, 0, nextDE);
    return my_WriteTextProperty(aid, comment.GetComment(), de);
}

long QxSpxIgesCreator::WriteFaceNumberProperty(QxSpxFaceNumberProperty const& faceNumber, unsigned int& de)
{
    // A face number beyond 32 bits cannot be an IGES integer.
    long const number = faceNumber.GetFaceNumber();
    if (number > std::numeric_limits<std::int32_t>::max() || number < std::numeric_limits<std::int32_t>::min())
        return QX_IGESW_FAIL(1001);
    QxIgesWritingAid aid(igesFile, templateEntry, 406, 7223, 0, 0, nextDE);
    QX_IGESW_CHECK(aid.AddInteger(406));
    QX_IGESW_CHECK(aid.AddInteger(1));
    QX_IGESW_CHECK(aid.AddInteger(static_cast<int>(number)));
    QX_IGESW_CHECK(aid.WriteData(de));
    return 1000;
}

long QxSpxIgesCreator::WriteDoublesProperty(QxSpxDoublesProperty const& doubles, unsigned int& de)
{
    QxStdVector<double> const& values = doubles.GetDoubles();
    QxIgesWritingAid aid(igesFile, templateEntry, 406, doubles.GetForm(), 0, 0, nextDE);
    QX_IGESW_CHECK(aid.AddInteger(406));
    QX_IGESW_CHECK(aid.AddInteger(static_cast<int>(values.size())));
    for (double v : values)
        QX_IGESW_CHECK(aid.AddReal(v));
    QX_IGESW_CHECK(aid.WriteData(de));
    return 1000;
}

long QxSpxIgesCreator::WriteLevelProperty(QxSpxLevel const& level, std::int32_t& value)
{
    QxStdVector<unsigned int> const& levels = level.GetLevels();
    if (levels.size() == 0)
        return 1000;
    // One level that fits the field goes there; a level that would read back
    // as negative (a pointer) or not fit the columns goes into a definition-
    // levels property like a list does.
    if (levels.size() == 1 && levels[0] <= static_cast<unsigned int>(s_nFieldMax)) {
        value = static_cast<std::int32_t>(levels[0]);
        return 1000;
    }
    QxIgesWritingAid aid(igesFile, templateEntry, 406, 1, 0, 0, nextDE);
    QX_IGESW_CHECK(aid.AddInteger(406));
    QX_IGESW_CHECK(aid.AddInteger(static_cast<int>(levels.size())));
    for (unsigned int l : levels)
        QX_IGESW_CHECK(aid.AddInteger(static_cast<int>(l)));
    unsigned int de = 0;
    QX_IGESW_CHECK(aid.WriteData(de));
    value = -static_cast<std::int32_t>(de);
    return 1000;
}

long QxSpxIgesCreator::WriteLineWeightProperty(QxSpxLineWeight const& weight, unsigned int& number)
{
    // The number goes into an 8-column directory field and into G16, a 32-bit
    // integer: it is held to what both can carry.
    double const scaled = weight.GetLineWeight() * 1000.0;
    double const limit = static_cast<double>(s_nFieldMax);
    unsigned int n = 0;
    if (scaled >= limit)
        n = static_cast<unsigned int>(s_nFieldMax);
    else if (scaled > 0.0)
        n = static_cast<unsigned int>(scaled);
    if (n == 0)
        n = 1;
    number = n;
    // A reader takes the weight back as G17 / G16 times the number, so G17
    // must be G16 / 1000 once any weight is written: the defaults (1 and 1.0)
    // would make a weight of 0.001 read back as 1.0.
    QxIgesGlobalSection& global = igesFile.GetGlobalSection();
    bool const inThousandths = global.maxLineWidth * 1000.0 == static_cast<double>(global.lineWeightGradations);
    if (!inThousandths || n > static_cast<std::uint32_t>(global.lineWeightGradations)) {
        global.lineWeightGradations = static_cast<std::int32_t>(n);
        global.maxLineWidth = static_cast<double>(n) / 1000.0;
    }
    return 1000;
}

// ===========================================================================
// Shared helpers
// ===========================================================================

long CheckForStandardColor(QxSpxColor const& color, int& number)
{
    double const r = color.GetRed();
    double const g = color.GetGreen();
    double const b = color.GetBlue();
    number = 0;
    if (my_Off(r) && my_Off(g) && my_Off(b))
        number = 1;
    if (my_On(r) && my_Off(g) && my_Off(b))
        number = 2;
    if (my_Off(r) && my_On(g) && my_Off(b))
        number = 3;
    if (my_Off(r) && my_Off(g) && my_On(b))
        number = 4;
    if (my_On(r) && my_On(g) && my_Off(b))
        number = 5;
    if (my_On(r) && my_Off(g) && my_On(b))
        number = 6;
    if (my_Off(r) && my_On(g) && my_On(b))
        number = 7;
    if (my_On(r) && my_On(g) && my_On(b))
        number = 8;
    return 1000;
}

long IsCurveClosed(QxSpxCurve const* c, double tolerance, bool& closed)
{
    closed = false;
    if (!c)
        return QX_IGESW_FAIL(1007);
    point start;
    point end;
    QX_IGESW_CHECK(c->GetEndPoints(start, end));
    double const dx = end.x - start.x;
    double const dy = end.y - start.y;
    double const dz = end.z - start.z;
    closed = tolerance > std::sqrt(dx * dx + dy * dy + dz * dz);
    return 1000;
}

bool IsAnalyticSurface(QxSpxSurface const* s)
{
    if (!s)
        return false;
    int const minor = s->GetMinorType();
    if (minor >= 1 && minor <= 5)
        return true;
    if (minor == 14)
        if (QxSpxInvertedSurface const* inverted = dynamic_cast<QxSpxInvertedSurface const*>(s))
            return IsAnalyticSurface(inverted->GetBaseSurface());
    return false;
}

bool IsAnalyticTrimmedSurface(QxSpxTrimmedSurface const* trimmedSurface)
{
    return trimmedSurface && IsAnalyticSurface(trimmedSurface->GetSurface());
}
