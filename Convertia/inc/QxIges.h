/*
 * Models an IGES file in memory: start lines, one global section, and two maps that hold directory
 * entries and parameter records under the same DE number. An entity therefore consists of two
 * halves, and either one can be present alone. New entities are put together in a writing aid,
 * which has its own entry and record and refers to the file and to a DE counter that the caller
 * owns. Trailing pointer lists are collected in a separate handler, not in the file. The display
 * and lookup helpers work from a const file and hand their results back through reference
 * arguments.
 */
#ifndef QXIGES_H
#define QXIGES_H

// The IGES file model: directory entries, the global section, the file
// container with its writing aid, trailing pointer lists, notes, identifiers,
// effective display attributes and the colour and level lookups.

#include "QxCommon.h"
#include "QxFFD.h"
#include "QxStdMap.h"
#include "QxStdString.h"
#include "QxStdVector.h"
#include "QxTranslatorGeneric.h"

#include <cstdint>
#include <ctime>

// ---------------------------------------------------------------------------
// Directory entry (two 80-column D lines)
// ---------------------------------------------------------------------------

class QxIgesDirectoryEntry {
public:
    QxIgesDirectoryEntry();
    // Parses the data columns 1-72 of the two lines; shorter lines read as blank.
    QxIgesDirectoryEntry(QxStdString const& line1, QxStdString const& line2);
    QxIgesDirectoryEntry(QxIgesDirectoryEntry const& other);
    QxIgesDirectoryEntry& operator=(QxIgesDirectoryEntry const& other);

    // The two 72-column data parts. A number that does not fit its columns or a
    // text over 8 characters gives 1001 and leaves both lines untouched.
    long CreateStrings(QxStdString& line1, QxStdString& line2) const;
    bool operator==(QxIgesDirectoryEntry const& other) const;
    bool operator!=(QxIgesDirectoryEntry const& other) const { return !(*this == other); }
    long IsOkay() const;

    std::int32_t entityType;
    std::int32_t parameterData;
    std::int32_t structure;
    std::int32_t lineFontPattern;
    // In IGES a value of zero or more is a level number, while a negative one is the negated DE of
    // a property that lists several levels.
    std::int32_t level;
    std::int32_t view;
    // Zero stands for the identity; otherwise the DE of a matrix entity.
    std::int32_t transformationMatrix;
    std::int32_t labelDisplayAssociativity;
    // This and the next three fields are the two-digit parts of the single eight-digit IGES status
    // number: 00010200 splits into blank status 0, subordinate switch 1, use flag 2 and hierarchy
    // 0.
    std::int32_t blankStatus;
    std::int32_t subordinateEntitySwitch;
    std::int32_t entityUseFlag;
    std::int32_t hierarchy;
    // IGES repeats the type number at the start of the second line. It is a field of its own here,
    // so changing entityType alone leaves the two different.
    std::int32_t entityTypeLine2;
    // A step count, not a width: the width is this number times maxLineWidth divided by
    // lineWeightGradations. Weight 4 with 8 gradations and a maximum of 2.0 gives 1.0.
    std::int32_t lineWeightNumber;
    // Negative values are negated DEs: -15 refers to the colour definition at DE 15. Negate before
    // using one as a key, because -15 converted to unsigned becomes 4294967281.
    std::int32_t colorNumber;
    std::int32_t parameterLineCount;
    std::int32_t formNumber;
    QxStdString reserved16;
    QxStdString reserved17;
    QxStdString entityLabel;
    std::int32_t entitySubscriptNumber;
};

// ---------------------------------------------------------------------------
// Global section (G1 to G26)
// ---------------------------------------------------------------------------

class QxIgesGlobalSection {
public:
    QxIgesGlobalSection();
    explicit QxIgesGlobalSection(QxFreeFormattedData const& record);
    QxIgesGlobalSection(QxIgesGlobalSection const& other);
    QxIgesGlobalSection& operator=(QxIgesGlobalSection const& other);
    bool operator==(QxIgesGlobalSection const& other) const;
    bool operator!=(QxIgesGlobalSection const& other) const { return !(*this == other); }
    long IsOkay() const;

    // The values of an IGES global record are told apart by position alone, so a value left out
    // still needs its place or all later ones shift.
    long CreateFFD(QxFreeFormattedData& record) const;
    long SetDefaults();
    static QxStdString TimeToString(std::tm const* time);
    QxUnits GetUnits() const;
    long SetUnits(QxUnits units);
    long GlobalsToHeaderInfo(QxHeaderInfo& header) const;

    // Both delimiters are kept as text, whereas the parser and the writer take each one as a
    // single char.
    QxStdString parameterDelimiter;      // G1
    QxStdString recordDelimiter;         // G2
    QxStdString sendingProductId;        // G3
    QxStdString fileName;                // G4
    QxStdString nativeSystemId;          // G5
    QxStdString preprocessorVersion;     // G6
    std::int32_t integerBits;            // G7
    std::int32_t singleMaxPower;         // G8
    std::int32_t singleSignificantDigits; // G9
    std::int32_t doubleMaxPower;         // G10
    std::int32_t doubleSignificantDigits; // G11
    QxStdString receivingProductId;      // G12
    double modelSpaceScale;              // G13
    // In IGES the flag and unitsName describe the same unit, and flag 3 leaves the choice to the
    // name. Change them together.
    std::int32_t unitsFlag;              // G14
    QxStdString unitsName;               // G15
    std::int32_t lineWeightGradations;   // G16
    double maxLineWidth;                 // G17
    QxStdString fileDate;                // G18
    double resolution;                   // G19
    double maxCoordinate;                // G20
    QxStdString author;                  // G21
    QxStdString organization;            // G22
    std::int32_t versionFlag;            // G23
    std::int32_t draftingStandard;       // G24
    QxStdString modelDate;               // G25
    QxStdString applicationProtocol;     // G26
};

// ---------------------------------------------------------------------------
// The file model
// ---------------------------------------------------------------------------

class QxIgesFile {
public:
    typedef QxStdPair<unsigned int, QxIgesDirectoryEntry*> DirectoryPair;
    typedef QxStdPair<unsigned int, QxFreeFormattedData const*> ParameterPair;

    QxIgesFile();
    ~QxIgesFile();
    // A memberwise copy would leave two files holding the same raw entry and record pointers.
    QxIgesFile(QxIgesFile const&) = delete;
    QxIgesFile& operator=(QxIgesFile const&) = delete;

    QxStdVector<QxStdString> const& GetStartSection() const { return startLines; }
    long AddStartLine(QxStdString const& line);
    QxIgesGlobalSection& GetGlobalSection() { return globalSection; }
    QxIgesGlobalSection const& GetGlobalSection() const { return globalSection; }
    long SetGlobalData(QxIgesGlobalSection const& section);
    long XeroxHeader(QxIgesFile const& other);

    long SetDirectoryData(unsigned int de, QxIgesDirectoryEntry const& entry);
    long SetDirectoryData(unsigned int de, QxStdString const& line1, QxStdString const& line2);
    long SetParameterData(unsigned int de, QxFreeFormattedData const& record);

    bool DirectoryPresent(unsigned int de) const;
    bool ParametersPresent(unsigned int de) const;
    bool DataPresent(unsigned int de) const;
    // A reference cannot report an absent entry, so ask DirectoryPresent first; the same goes for
    // GetParameters and ParametersPresent.
    QxIgesDirectoryEntry& GetDirectory(unsigned int de);
    QxIgesDirectoryEntry const& GetDirectory(unsigned int de) const;
    QxFreeFormattedData const& GetParameters(unsigned int de) const;

    // The pairs are const but the entries they point to are not, so a walk over a const file can
    // still change entries. Parameter records are const in their map as well.
    DirectoryPair const* BeginDirectory() const { return directory.begin(); }
    DirectoryPair const* EndDirectory() const { return directory.end(); }
    ParameterPair const* BeginParameters() const { return parameters.begin(); }
    ParameterPair const* EndParameters() const { return parameters.end(); }

    // Counts the directory map alone, so an entry without a parameter record is included.
    std::uint32_t CountDirectoryEntities() const { return directory.size(); }
    unsigned int LastDE() const;
    std::uint32_t CountValidEntities() const;
    long Pad();
    long RemoveStragglers();
    // Deletes every entry and record numbered firstDE or above: a writer
    // takes back what it added since then.
    long RemoveEntitiesFrom(unsigned int firstDE);
    // Only raises the flag; nothing is released by this call.
    void ParameterSectionDisposable() { parametersDisposable = true; }
    void ReleaseParametersIfDisposable();
    long IsOkay() const;

private:
    QxStdVector<QxStdString> startLines;
    QxIgesGlobalSection globalSection;
    QxStdMap<unsigned int, QxIgesDirectoryEntry*> directory;
    QxStdMap<unsigned int, QxFreeFormattedData const*> parameters;
    bool parametersDisposable;
};

// One entity under construction.
class QxIgesWritingAid {
public:
    QxIgesWritingAid(QxIgesFile& file, QxIgesDirectoryEntry const& prototype, unsigned entityType, unsigned form,
                     unsigned subordinateSwitch, unsigned useFlag, QxStdString const& label, unsigned subscript,
                     unsigned& nextDE);
    QxIgesWritingAid(QxIgesFile& file, QxIgesDirectoryEntry const& prototype, unsigned entityType, unsigned form,
                     unsigned subordinateSwitch, unsigned useFlag, unsigned& nextDE);
    // The assembler refers to the record inside its own aid, so the assembler of a memberwise copy
    // would still append to the source's record.
    QxIgesWritingAid(QxIgesWritingAid const&) = delete;
    QxIgesWritingAid& operator=(QxIgesWritingAid const&) = delete;

    // This is the aid's own entry: changes made here touch neither the prototype nor an entry
    // already in the file.
    QxIgesDirectoryEntry& GetDirectory() { return entry; }
    long AddDefault() { return assembler.AddDefault(); }
    long AddInteger(int value) { return assembler.AddInteger(value); }
    long AddReal(double value) { return assembler.AddReal(value); }
    long AddString(QxStdString const& text) { return assembler.AddString(text); }
    long AddLogical(bool value) { return assembler.AddLogical(value); }
    long AddPointer(int value) { return assembler.AddPointer(value); }
    long WriteData(unsigned& de);

private:
    QxIgesFile& model;
    QxIgesDirectoryEntry entry;
    QxFreeFormattedData record;
    QxFFDAssembler assembler;
    // The caller's variable, not a copy, so aids built one after another can share one numbering.
    // It must outlive the aid, as must the file.
    unsigned& counter;
};

// Trailing back-pointer and property lists of one entity.
class QxIgesAITEPAInfo {
public:
    QxIgesAITEPAInfo() {}
    QxIgesAITEPAInfo(QxIgesAITEPAInfo const& other) : backPointers(other.backPointers), propertyPointers(other.propertyPointers) {}
    QxIgesAITEPAInfo& operator=(QxIgesAITEPAInfo const& other);

    // The iterator must stand just behind the entity's own parameters, since nothing in the record
    // marks where the lists begin. IGES gives each list as a count and its pointers: 2, 7, 9, 1,
    // 11 means back pointers 7 and 9 and property 11. The caller's iterator is passed by
    // reference, so its position can move.
    long CreateFromParameterData(QxFFDIterator& iterator);
    bool IsEmpty() const;
    long IsOkay() const;

    QxStdVector<unsigned int> backPointers;
    QxStdVector<unsigned int> propertyPointers;
};

// Keeps the trailing lists by DE in a map of its own, independent of the lifetime of the file's
// parameter records.
class QxIgesAITEPAHandler {
public:
    long SetAITEPAInfo(unsigned int de, QxIgesAITEPAInfo const& info);
    long ScanParameterData(unsigned int de, QxFFDIterator& iterator);
    QxStdMap<unsigned int, QxIgesAITEPAInfo> const& GetMap() const { return lists; }

private:
    QxStdMap<unsigned int, QxIgesAITEPAInfo> lists;
};

// The text of one IGES note.
class QxIgesNote : public QxGenericNote {
public:
    QxIgesNote();
    ~QxIgesNote() override;
    QxTranslatorCode GetConcreteType() const override;
    long MakeCopy(QxGenericNote*& copy) const override;

    long SetString(QxStdString const& text);
    QxStdString const& GetString() const { return noteText; }

private:
    QxStdString noteText;
};

// Deriving from QxIdentifierNumbers excludes this class from the general QxFOIsOkay that answers
// 1000 for any value; the check of the common base applies instead.
class QxGTIgesIdentifier : public QxIdentifierNumbers {
public:
    explicit QxGTIgesIdentifier(unsigned int de);
    QxGTIgesIdentifier(unsigned int de, QxStdVector<unsigned int> const& owners);
    ~QxGTIgesIdentifier() override;
    QxTranslatorCode GetConcreteType() const override;
    long MakeSameType(QxAbstractIdentifier*& made) const override;
};

// Keeps a reference to the file, which must outlive the calculator.
class QxIgesEffectiveDirectoryCalculator {
public:
    explicit QxIgesEffectiveDirectoryCalculator(QxIgesFile const& file) : model(file) {}
    long Calculate(QxGTIgesIdentifier const& id, QxIgesDirectoryEntry& entry);

private:
    QxIgesFile const& model;
};

long QxIgesLookupColorDefinition(QxIgesFile const& file, int de, QxStdString& name, double& c1, double& c2,
                                 double& c3);
// The result is a vector because one negative level field can stand for several levels.
long QxIgesLookupLevel(QxIgesFile const& file, int level, QxStdVector<int>& levels);

#endif
