#ifndef QXSAT_H
#define QXSAT_H

// The SAT text file model: the token codec, the in-memory image of a file with
// its header, numbered records and shared subtypes, and the name registries
// through which records are created from the type words of a file.

#include "QxCommon.h"
#include "QxFactory.h"
#include "QxStdAutoPtr.h"
#include "QxStdMap.h"
#include "QxStdSet.h"
#include "QxStdString.h"
#include "QxStdVector.h"
#include "QxTranslatorGeneric.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class QxSatFile;
class QxSatEntityBase;
class QxSatSubtype;
class QxSatSubtypeData;
class QxSatSubtypeDataExporter;
class QxSatAIFactories;
class QxSatAbstractOutput;
class QxSatCurveBase;
class QxSatSurfaceBase;
class QxSatPcurveBase;
class QxSatLaw;
class QxSatVarRadius;
class QxSatBoundaryGeomBase;
class QxSatBlendSupportBase;
class QxSatLawData;
class QxSatBSplineCurve;
class QxSatBSplineSurface;

// ===========================================================================
// Token values
// ===========================================================================

struct QxSatPosition {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

struct QxSatVector {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// Not normalised: the file's values are kept as they are.
struct QxSatUnitVector {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// A parameter interval; an unbounded end keeps whatever value it had.
struct QxSatInterval {
    bool m_hasStart = false;
    double m_start = 0.0;
    bool m_hasEnd = false;
    double m_end = 0.0;
};

// ===========================================================================
// Token reader
// ===========================================================================

class QxSatAbstractInput {
public:
    QxSatAbstractInput();
    virtual ~QxSatAbstractInput();
    virtual long ReadInt(int& value) = 0;
    virtual long ReadInt(unsigned int& value);
    virtual long ReadLong(long& value) = 0;
    virtual long ReadReal(double& value) = 0;
    virtual long ReadString(QxStdString& text) = 0;
    virtual long ReadWord(QxStdString& word) = 0;
    virtual long ReadId(QxStdString& word);
    virtual long ReadEnum(QxStdString& word);
    virtual long ReadPointer(int& number) = 0;
    virtual long ReadBool(bool& value) = 0;
    virtual long ReadLogical(bool& value, QxStdString const& falseWord, QxStdString const& trueWord) = 0;
    virtual long ReadInterval(QxSatInterval& interval) = 0;
    virtual long ReadPosition(QxSatPosition& position) = 0;
    virtual long ReadVector(QxSatVector& vector) = 0;
    virtual long ReadUnitVector(QxSatUnitVector& vector) = 0;
    virtual long ReadSubtypeStart() = 0;
    virtual long ReadSubtypeEnd() = 0;
    virtual long ReadUnknownData(QxStdString& text) = 0;
    virtual long ReadUnknownSubtypeData(QxStdString& text) = 0;
    virtual long ReadTerminator() = 0;

    unsigned int GetVersion() const { return m_version; }
    void SetVersion(unsigned int version) { m_version = version; }
    bool IsAutodeskShapeManagerFile() const { return m_shapeManagerFile; }
    void SetAutodeskShapeManagerFile() { m_shapeManagerFile = true; }
    void SetSubtypeData(QxSatSubtypeData* data) { m_subtypeData = data; }
    QxSatSubtypeData* GetSubtypeData() const { return m_subtypeData; }

    // A subtype between braces, new or by reference; it stays owned by the
    // file's subtype table.
    long ReadSubtype(QxSatSubtype*& subtype);

    // A curve definition after its type word; "null_curve" gives none. The
    // caller owns what comes back, also when its Read failed.
    long ReadCurve(QxSatCurveBase*& curve);
    // The same for surfaces, with "null_surface" for none.
    long ReadSurface(QxSatSurfaceBase*& surface);
    // No name is registered for lower pcurves: every word fails.
    long ReadPcurve(QxSatPcurveBase*& pcurve);
    long ReadVarRadius(QxSatVarRadius*& radius);
    long ReadBoundaryGeom(QxSatBoundaryGeomBase*& boundary);
    // The support's type name is a string token, not a word.
    long ReadBlendSupport(QxSatBlendSupportBase*& support);

    // B-spline data in the forms of the B-spline classes; the caller owns
    // what comes back, also after a failure.
    long ReadBSplineCurve(unsigned int dimension, QxSatBSplineCurve*& curve);
    long ReadBSplineCurveSummary(unsigned int dimension, QxSatBSplineCurve*& curve);
    long ReadBSplineSurface(QxSatBSplineSurface*& surface);

    long CreateEntityObjectFromName(QxStdString const& name, QxSatEntityBase*& record);
    long CreateSubtypeObjectFromName(QxStdString const& name, QxSatSubtype*& subtype);
    long CreateCurveObjectFromName(QxStdString const& name, QxSatCurveBase*& curve);
    long CreateSurfaceObjectFromName(QxStdString const& name, QxSatSurfaceBase*& surface);
    long CreatePcurveObjectFromName(QxStdString const& name, QxSatPcurveBase*& pcurve);
    long CreateVarRadiusObjectFromName(QxStdString const& name, QxSatVarRadius*& radius);
    long CreateBoundaryGeomObjectFromName(QxStdString const& name, QxSatBoundaryGeomBase*& boundary);
    long CreateBlendSupportObjectFromName(QxStdString const& name, QxSatBlendSupportBase*& support);

    // As ReadUnknownSubtypeData, but stops before a nested subtype's "{" as it
    // does before the closing "}"; nestedFollows tells which of them is next.
    // The caller reads the nested subtype itself and can so write it back
    // through the output's numbering.
    long ReadUnknownSubtypeSegment(QxStdString& text, bool& nestedFollows);

    QxSatAbstractInput(QxSatAbstractInput const&) = delete;
    QxSatAbstractInput& operator=(QxSatAbstractInput const&) = delete;

protected:
    QxTempLocale m_locale;
    unsigned int m_version;
    bool m_shapeManagerFile;
    QxSatSubtypeData* m_subtypeData;
    QxSatAIFactories* m_factories;
    // Set while ReadUnknownSubtypeSegment runs, and by the standard input when
    // it stopped before a "{".
    bool m_splitAtNested;
    bool m_nestedFollows;
};

class QxSatStandardASCIIInput : public QxSatAbstractInput {
public:
    QxSatStandardASCIIInput();
    ~QxSatStandardASCIIInput() override;
    long ReadInt(int& value) override;
    using QxSatAbstractInput::ReadInt;
    long ReadLong(long& value) override;
    long ReadReal(double& value) override;
    long ReadString(QxStdString& text) override;
    long ReadWord(QxStdString& word) override;
    long ReadPointer(int& number) override;
    long ReadBool(bool& value) override;
    long ReadLogical(bool& value, QxStdString const& falseWord, QxStdString const& trueWord) override;
    long ReadInterval(QxSatInterval& interval) override;
    long ReadPosition(QxSatPosition& position) override;
    long ReadVector(QxSatVector& vector) override;
    long ReadUnitVector(QxSatUnitVector& vector) override;
    long ReadSubtypeStart() override;
    long ReadSubtypeEnd() override;
    long ReadUnknownData(QxStdString& text) override;
    long ReadUnknownSubtypeData(QxStdString& text) override;
    long ReadTerminator() override;

    long Open(QxStdString const& fileName);
    long AttachInput(QxLowLevelAsciiInput& input);

private:
    long ReadMark(char expected);
    long ReadThree(double& x, double& y, double& z);

    // The source's characters are taken a block at a time and the tokens are
    // read from the block: a character costs no call chain, a token no
    // allocation. The token rules are those of the low-level reader.
    long Refill();
    long NextChar(char& c, bool& atEnd);
    long TakeChar(char& c);
    void PutBack();
    long SkipWhite();
    long ReadNumberToken(bool real, char const*& text, std::size_t& length);
    long ReadInteger(long long& value, long long lowest, long long highest);
    long ReadDouble(double& value);

    QxLowLevelAsciiReader m_reader;
    std::vector<char> m_block;
    std::size_t m_next;
    std::size_t m_filled;
    bool m_sourceEnded;
    long m_sourceStatus;
    std::string m_token;
};

// ===========================================================================
// Token writer
// ===========================================================================

class QxSatAbstractOutput {
public:
    QxSatAbstractOutput();
    virtual ~QxSatAbstractOutput();
    virtual long WriteInt(int value) = 0;
    virtual long WriteInt(unsigned int value) = 0;
    virtual long WriteLong(long value) = 0;
    virtual long WriteReal(double value) = 0;
    virtual long WriteString(QxStdString const& text) = 0;
    virtual long WriteWord(QxStdString const& word) = 0;
    virtual long WriteId(QxStdString const& word);
    virtual long WriteEnum(QxStdString const& word);
    virtual long WritePointer(int const& number) = 0;
    virtual long WriteBool(bool value) = 0;
    virtual long WriteLogical(bool value, QxStdString const& falseWord, QxStdString const& trueWord) = 0;
    virtual long WriteInterval(QxSatInterval const& interval) = 0;
    virtual long WritePosition(QxSatPosition const& position) = 0;
    virtual long WriteVector(QxSatVector const& vector) = 0;
    virtual long WriteUnitVector(QxSatUnitVector const& vector) = 0;
    virtual long WriteSubtypeStart() = 0;
    virtual long WriteSubtypeEnd() = 0;
    virtual long WriteUnknownData(QxStdString const& text) = 0;
    virtual long WriteUnknownSubtypeData(QxStdString const& text) = 0;
    virtual long WriteTerminator() = 0;
    virtual long WriteSequenceNumber(unsigned int number) = 0;
    virtual long WriteNewLine();

    unsigned int GetVersion() const { return m_version; }
    void SetVersion(unsigned int version) { m_version = version; }
    bool IsAutodeskShapeManagerFile() const { return m_shapeManagerFile; }
    void SetAutodeskShapeManagerFile() { m_shapeManagerFile = true; }

    // The subtype in full the first time this output meets it, by reference after.
    long WriteSubtype(QxSatSubtype const* subtype);
    // The curve's type word and fields; "null_curve" for none.
    long WriteCurve(QxSatCurveBase const* curve);
    // The surface's type word and fields; "null_surface" for none.
    long WriteSurface(QxSatSurfaceBase const* surface);
    long WritePcurve(QxSatPcurveBase const* pcurve);
    // A radius function must be given: none fails with 1005.
    long WriteVarRadius(QxSatVarRadius const* radius);
    // A boundary must be given: none fails with 1005.
    long WriteBoundaryGeom(QxSatBoundaryGeomBase const* boundary);
    // A support must be given: none fails with 1005. Its type name is
    // written as a string token, the form the reader takes.
    long WriteBlendSupport(QxSatBlendSupportBase const* support);
    long WriteBSplineCurve(unsigned int dimension, QxSatBSplineCurve const* curve);
    long WriteBSplineCurveSummary(unsigned int dimension, QxSatBSplineCurve const* curve);
    long WriteBSplineSurface(QxSatBSplineSurface const* surface);

    QxSatAbstractOutput(QxSatAbstractOutput const&) = delete;
    QxSatAbstractOutput& operator=(QxSatAbstractOutput const&) = delete;

protected:
    QxTempLocale m_locale;
    unsigned int m_version;
    bool m_shapeManagerFile;
    QxSatSubtypeDataExporter* m_subtypeExporter;
};

class QxSatStandardASCIIOutput : public QxSatAbstractOutput {
public:
    QxSatStandardASCIIOutput();
    ~QxSatStandardASCIIOutput() override;
    long WriteInt(int value) override;
    long WriteInt(unsigned int value) override;
    long WriteLong(long value) override;
    long WriteReal(double value) override;
    long WriteString(QxStdString const& text) override;
    long WriteWord(QxStdString const& word) override;
    long WritePointer(int const& number) override;
    long WriteBool(bool value) override;
    long WriteLogical(bool value, QxStdString const& falseWord, QxStdString const& trueWord) override;
    long WriteInterval(QxSatInterval const& interval) override;
    long WritePosition(QxSatPosition const& position) override;
    long WriteVector(QxSatVector const& vector) override;
    long WriteUnitVector(QxSatUnitVector const& vector) override;
    long WriteSubtypeStart() override;
    long WriteSubtypeEnd() override;
    long WriteUnknownData(QxStdString const& text) override;
    long WriteUnknownSubtypeData(QxStdString const& text) override;
    long WriteTerminator() override;
    long WriteSequenceNumber(unsigned int number) override;
    long WriteNewLine() override;

    long Open(QxStdString const& fileName, QxExportOptions const& options);
    // Writes to the caller's sink, which the caller keeps.
    long AttachOutput(QxLowLevelAsciiOutput& output);

private:
    long Put(char const* text);
    long WriteThree(double x, double y, double z);

    QxLowLevelAsciiWriter m_writer;
    int m_subtypeDepth;
};

// ===========================================================================
// File image
// ===========================================================================

class QxSatHeader {
public:
    QxSatHeader();
    long Read(QxSatAbstractInput& input);
    long Write(QxSatAbstractOutput& output) const;

    int m_version;
    int m_recordCount;
    int m_bodyCount;
    int m_flags;
    QxStdString m_productId;
    QxStdString m_acisVersion;
    QxStdString m_date;
    double m_units;
    double m_resabs;
    double m_resnor;
    bool m_shapeManagerFile;
    // Files of later versions follow the tolerances with a line of their own
    // that the records do not refer to: a logical, and when it is true a text.
    // It is kept and written back.
    bool m_hasTrailer;
    bool m_trailerFlag;
    QxStdString m_trailerText;
};

// Old-to-new record numbers.
class QxSatRenumberer {
public:
    long EstablishMap(int oldNumber, int newNumber);
    long LookupMapping(int oldNumber, int& newNumber) const;
    bool MappingPresent(int oldNumber) const;
    long Renumber(int& number) const;

private:
    QxStdMap<unsigned int, unsigned int> m_mapping;
};

class QxSatData {
public:
    typedef QxStdPair<unsigned int, QxSatEntityBase*> Entry;

    QxSatData();
    ~QxSatData();

    long Read(QxSatAbstractInput& input, unsigned int count, QxProgressTrackerInterface* tracker);
    // With a header, the first record may be preceded by the header's trailer
    // line, which is read into it.
    long Read(QxSatAbstractInput& input, unsigned int count, QxProgressTrackerInterface* tracker,
              QxSatHeader* header);
    long ReadEntity(QxSatAbstractInput& input, bool& endReached);
    long ReadEntity(QxSatAbstractInput& input, bool& endReached, QxSatHeader* header);
    long Write(QxSatAbstractOutput& output) const;
    long WriteEntity(QxSatAbstractOutput& output, unsigned int n, QxSatEntityBase const* record) const;
    long AddEntity(int n, QxSatEntityBase* record);
    long AddEntity(QxSatEntityBase* record, int& n);
    QxSatEntityBase* GetEntity(int n);
    QxSatEntityBase const* GetEntity(int n) const;
    bool EntityPresent(int n) const;
    unsigned int GetNumberEntities() const;
    Entry const* Begin() const;
    Entry const* End() const;
    long MoveEntitiesUp(QxStdSet<unsigned int> const& numbers);
    long RenumberData(QxSatRenumberer const& renumberer);
    long ReportUnknownEntityTypes() const;

    // Records that replaced an earlier record of the same number while the
    // file was read; each displaced record was deleted.
    unsigned int GetReplacedCount() const { return m_replaced; }
    // The type names, in the order first met, of records that held more
    // fields than their class reads at the file's version; the rest of each
    // such record was passed over.
    QxStdVector<QxStdString> const& GetPassedOverTypes() const { return m_passedOver; }

    QxSatData(QxSatData const&) = delete;
    QxSatData& operator=(QxSatData const&) = delete;

private:
    long ApplyNumbering(QxSatRenumberer const& renumberer);

    QxStdMap<unsigned int, QxSatEntityBase*> m_records;
    unsigned int m_replaced;
    QxStdVector<QxStdString> m_passedOver;
};

class QxSatSubtypeData {
public:
    QxSatSubtypeData();
    ~QxSatSubtypeData();

    long ReadSubtype(QxSatAbstractInput& input, QxSatSubtype*& out);
    long AddSubtype(QxSatSubtype* subtype, unsigned int& n);
    long ReportUnknownEntityTypes() const;
    unsigned int GetNumberSubtypes() const { return m_subtypes.size(); }
    QxSatSubtype const* GetSubtype(unsigned int n) const { return n < m_subtypes.size() ? m_subtypes[n] : nullptr; }

    QxSatSubtypeData(QxSatSubtypeData const&) = delete;
    QxSatSubtypeData& operator=(QxSatSubtypeData const&) = delete;

private:
    void TruncateTo(unsigned int size);

    QxStdVector<QxSatSubtype*> m_subtypes;
    // Subtypes whose own fields are being read: a reference to one of them
    // would make a subtype contain itself.
    QxStdVector<unsigned int> m_open;
};

class QxSatSubtypeDataExporter {
public:
    long WriteSubtype(QxSatAbstractOutput& output, QxSatSubtype const* subtype);

private:
    QxStdMap<QxSatSubtype const*, unsigned int> m_written;
};

class QxSatFile {
public:
    QxSatFile();
    ~QxSatFile();

    long Read(QxSatAbstractInput& input, QxProgressTrackerInterface* tracker);
    long Write(QxSatAbstractOutput& output) const;
    int GetVersion() const { return m_header.m_version; }
    QxSatHeader& GetHeader() { return m_header; }
    QxSatHeader const& GetHeader() const { return m_header; }
    double GetTolerance3d() const { return m_header.m_resabs; }
    unsigned int GetNumberEntities() const { return m_data.GetNumberEntities(); }
    bool EntityPresent(int n) const { return m_data.EntityPresent(n); }
    QxSatEntityBase* GetEntity(int n) { return m_data.GetEntity(n); }
    QxSatEntityBase const* GetEntity(int n) const { return m_data.GetEntity(n); }
    long AddEntity(QxSatEntityBase* record, int& n) { return m_data.AddEntity(record, n); }
    long AddSubtype(QxSatSubtype* subtype, unsigned int& n) { return m_subtypeData.AddSubtype(subtype, n); }
    long MoveEntitiesUp(QxStdSet<unsigned int> const& numbers) { return m_data.MoveEntitiesUp(numbers); }
    QxSatData::Entry const* BeginData() const { return m_data.Begin(); }
    QxSatData::Entry const* EndData() const { return m_data.End(); }
    QxStdVector<QxStdString> const& GetPassedOverTypes() const { return m_data.GetPassedOverTypes(); }
    long ReportUnknownEntityTypes() const;

    QxSatData const& GetData() const { return m_data; }
    QxSatSubtypeData const& GetSubtypeData() const { return m_subtypeData; }

    QxSatFile(QxSatFile const&) = delete;
    QxSatFile& operator=(QxSatFile const&) = delete;

private:
    QxSatHeader m_header;
    QxSatSubtypeData m_subtypeData;
    QxSatData m_data;
};

// A record number as the identity of the objects made from that record.
class QxSatIdentifier : public QxIdentifierNumbers {
public:
    explicit QxSatIdentifier(unsigned int n);
    ~QxSatIdentifier() override;
    QxTranslatorCode GetConcreteType() const override;
    long MakeSameType(QxAbstractIdentifier*& made) const override;
};

// ===========================================================================
// Name registries
// ===========================================================================

// The registries of the reader, each filled at its family's first lookup.
class QxSatAIFactories {
public:
    QxSatAIFactories();
    ~QxSatAIFactories();

    long CreateEntityObjectFromName(QxStdString const& name, QxSatEntityBase*& record);
    long CreateSubtypeObjectFromName(QxStdString const& name, QxSatSubtype*& subtype);
    long CreateSurfaceObjectFromName(QxStdString const& name, QxSatSurfaceBase*& surface);
    long CreateCurveObjectFromName(QxStdString const& name, QxSatCurveBase*& curve);
    long CreatePcurveObjectFromName(QxStdString const& name, QxSatPcurveBase*& pcurve);
    long CreateVarRadiusObjectFromName(QxStdString const& name, QxSatVarRadius*& radius);
    long CreateBoundaryGeomObjectFromName(QxStdString const& name, QxSatBoundaryGeomBase*& boundary);
    long CreateBlendSupportObjectFromName(QxStdString const& name, QxSatBlendSupportBase*& support);

    QxSatAIFactories(QxSatAIFactories const&) = delete;
    QxSatAIFactories& operator=(QxSatAIFactories const&) = delete;

private:
    QxFactory<QxStdString, QxSatSubtype> m_subtypes;
    QxFactory<QxStdString, QxSatSurfaceBase> m_surfaces;
    QxFactory<QxStdString, QxSatCurveBase> m_curves;
    QxFactory<QxStdString, QxSatPcurveBase> m_pcurves;
    QxFactory<QxStdString, QxSatEntityBase> m_entities;
    QxFactory<QxStdString, QxSatBlendSupportBase> m_blendSupports;
    QxFactory<QxStdString, QxSatBoundaryGeomBase> m_boundaries;
    QxFactory<QxStdString, QxSatVarRadius> m_varRadii;
};

long EnsureFactoryWrapperBuilt(QxSatAIFactories*& holder);

// ===========================================================================
// B-spline data
// ===========================================================================

// "open", "closed" and "periodic" as closed and periodic flags; 1001 for any
// other word.
long StringToForm(QxStdString const& word, bool& closed, bool& periodic);
// "open" whenever closed is false.
long FormToString(bool closed, bool periodic, QxStdString& word);

// A B-spline curve's control data; the end knots' multiplicities are one
// lower in the file than in the clamped knot vector.
class QxSatBSplineCurve {
public:
    QxSatBSplineCurve();

    static long Read(QxSatAbstractInput& input, unsigned int dimension, QxSatBSplineCurve*& curve);
    static long ReadSummary(QxSatAbstractInput& input, unsigned int dimension, QxSatBSplineCurve*& curve);
    static long Write(QxSatAbstractOutput& output, unsigned int dimension, QxSatBSplineCurve const* curve);
    static long WriteSummary(QxSatAbstractOutput& output, unsigned int dimension, QxSatBSplineCurve const* curve);
    long MakeCopy(QxSatBSplineCurve*& copy) const;

    // The number of control values the knots and degree call for; 1001 when
    // that is no usable count.
    long ControlValueCount(std::uint32_t& count) const;

    unsigned int m_dimension;
    bool m_rational;
    unsigned int m_degree;
    bool m_closed;
    bool m_periodic;
    QxStdVector<QxStdPair<double, unsigned int> > m_knots;
    QxStdVector<double> m_controlValues;
};

class QxSatBSplineSurface {
public:
    QxSatBSplineSurface();

    static long Read(QxSatAbstractInput& input, QxSatBSplineSurface*& surface);
    static long Write(QxSatAbstractOutput& output, QxSatBSplineSurface const* surface);
    long MakeCopy(QxSatBSplineSurface*& copy) const;

    // The number of control values the knots and degrees call for; 1001 when
    // that is no usable count.
    long ControlValueCount(std::uint32_t& count) const;

    bool m_rational;
    unsigned int m_degreeU;
    unsigned int m_degreeV;
    bool m_closedU;
    bool m_periodicU;
    bool m_closedV;
    bool m_periodicV;
    QxStdString m_singularityU;
    QxStdString m_singularityV;
    QxStdVector<QxStdPair<double, unsigned int> > m_knotsU;
    QxStdVector<QxStdPair<double, unsigned int> > m_knotsV;
    QxStdVector<double> m_controlValues;
};

class QxSatDiscontinuityInfo {
public:
    long Read(QxSatAbstractInput& input);
    long Write(QxSatAbstractOutput& output) const;

    QxStdVector<double> m_discontinuities1;
    QxStdVector<double> m_discontinuities2;
    QxStdVector<double> m_discontinuities3;
};

// ===========================================================================
// Law holders
// ===========================================================================

// A handle on a law held on the heap. Copies share the law; the holder
// releases it with Destory.
class QxSatLawWrapper {
public:
    QxSatLawWrapper() : m_law(nullptr) {}
    long Read(QxSatAbstractInput& input);
    long Write(QxSatAbstractOutput& output) const;
    QxSatLawWrapper& Destory();

    QxSatLaw* m_law;
};

// The same for a law data.
class QxSatLawDataWrapper {
public:
    QxSatLawDataWrapper() : m_lawData(nullptr) {}
    long Read(QxSatAbstractInput& input);
    long Write(QxSatAbstractOutput& output) const;
    QxSatLawDataWrapper& Destory();

    QxSatLawData* m_lawData;
};

#endif
