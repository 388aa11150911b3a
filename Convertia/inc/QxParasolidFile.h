/*
 * Reading runs from the header over the schema to the nodes. QxParasolidFile takes keyword values
 * from the header, and the schema supplies for each type number a layout, which pulls one node's
 * values through the QxParasolidReader interface. Layouts see just that interface and its writing
 * counterpart, so the same layout serves text and binary input. An embedded schema can change a
 * layout, and that has to happen before the node values that depend on it are read. Results come
 * back through reference arguments, while the long returned is a status.
 */
#ifndef QXPARASOLIDFILE_H
#define QXPARASOLIDFILE_H

// Parasolid transmit files: the header, the token readers and writer of the
// text and neutral binary forms, the schema with one layout per node type, and
// the image of one file as a graph of typed nodes keyed by node index.

#include "QxCommon.h"
#include "QxParasolidAuto.h"
#include "QxStdAutoPtr.h"
#include "QxStdMap.h"
#include "QxStdString.h"
#include "QxStdVector.h"
#include "QxStringMap.h"
#include "QxTranslatorGeneric.h"

#include <cstdint>

// The integer and double that stand for "no value"; both read and write as `?`.
int const QxParasolidNullInt = -32764;
// A whole number below 2^53 in magnitude, so a double holds it exactly and a comparison with ==
// finds it. The integer -32764 likewise fits a 16-bit short.
double const QxParasolidNullDouble = -31415800000000.0;

// ---------------------------------------------------------------------------
// Header
// ---------------------------------------------------------------------------

long ReadToSemicolon(QxLowLevelAsciiReader& reader, QxStdString& text);

// Keeps the keywords in three separate maps, so the same name may occur in more than one part with
// different values. A lookup therefore needs the part number as well as the name.
class QxParasolidHeader {
public:
    QxParasolidHeader() {}
    ~QxParasolidHeader() {}
    long Read(QxLowLevelAsciiReader& reader);
    // Fills the caller's map and not the member, which is why it can be const like the other
    // helpers. Read is the one reading method that can change the stored parts.
    long ReadPart(QxLowLevelAsciiReader& reader, QxStringMap<QxStdString>& part) const;
    long Read80Line(QxLowLevelAsciiReader& reader) const;
    long ReadName(QxLowLevelAsciiReader& reader, QxStdString& name) const;
    long ReadValue(QxLowLevelAsciiReader& reader, QxStdString& value) const;
    long ReadSchemaInfo(QxLowLevelAsciiReader& reader) const;
    long ReadStandardFileInfo(QxLowLevelAsciiReader& reader) const;
    // The part number indexes an array of three, so its valid values are 0, 1 and 2.
    long GetKeyword(unsigned int part, QxStdString const& name, QxStdString& value) const;
    bool IsKeywordPresent(unsigned int part, QxStdString const& name) const;
    bool IsKeywordPresent(unsigned int part, char const* name) const;

    QxParasolidHeader(QxParasolidHeader const&) = delete;
    QxParasolidHeader& operator=(QxParasolidHeader const&) = delete;

private:
    QxStringMap<QxStdString> parts[3];
};

// ---------------------------------------------------------------------------
// Token readers and writer
// ---------------------------------------------------------------------------

class QxParasolidReader {
public:
    QxParasolidReader();
    virtual ~QxParasolidReader();
    // Not pure, unlike the token reads: the binary input inherits this version, while the text
    // input replaces it with its own.
    virtual long SkipWhitespace();
    // The three string reads are separate tokens because a form may store their lengths
    // differently. Use the one that matches the kind of the field, or the reads that follow may
    // start at the wrong place.
    virtual long ReadShortString(QxStdString& text) = 0;
    virtual long ReadMidString(QxStdString& text) = 0;
    virtual long ReadLongString(QxStdString& text) = 0;
    virtual long ReadUnsignedByte(unsigned char& value) = 0;
    virtual long ReadChar(char& value) = 0;
    virtual long ReadLogical(bool& value) = 0;
    virtual long ReadShortInt(short& value) = 0;
    virtual long ReadUnicodeCharacter(short& value) = 0;
    virtual long ReadInt(int& value) = 0;
    virtual long ReadTag(unsigned int& value) = 0;
    virtual long ReadMysteryQ(unsigned int& value) = 0;
    virtual long ReadPointerIndex(unsigned int& value) = 0;
    virtual long ReadDouble(double& value) = 0;
    virtual long ReadInterval(QxPsInterval& value) = 0;
    virtual long ReadVector(QxPsVector& value) = 0;
    virtual long ReadBox(QxPsBox& value) = 0;
    // Yields the same type as ReadVector but stays a call of its own, so that a form can store
    // such a point differently from a plain vector.
    virtual long ReadIntersectionPoint(QxPsVector& value) = 0;

    // Not virtual, so every form shares this one implementation.
    long ReadIntUnsigned(unsigned int& value);
    // Whether a read ran out of input; a binary file that ends before its
    // terminating node is then refused instead of taken as complete.
    virtual bool ReachedEnd() const { return false; }
    // Whether the values come in a binary form: the element counts of the
    // field descriptions of an embedded schema are then one higher.
    virtual bool IsBinary() const { return false; }

    QxParasolidReader(QxParasolidReader const&) = delete;
    QxParasolidReader& operator=(QxParasolidReader const&) = delete;

private:
    // As a base class member it exists before a derived constructor runs and lasts until after the
    // derived destructor, so it spans all the reads.
    QxTempLocale locale;
};

// Takes characters from its source in blocks, ahead of the values it has given out. Anything else
// that reads from the same source meanwhile continues after the block and not after the last
// value. ReachedEnd is not overridden, so it answers false for text even when the input has run
// out.
class QxParasolidASCIIInput : public QxParasolidReader {
public:
    // Keeps a reference to the reader, which must outlive this object.
    explicit QxParasolidASCIIInput(QxLowLevelAsciiReader& reader);
    long SkipWhitespace() override;
    long ReadShortString(QxStdString& text) override;
    long ReadMidString(QxStdString& text) override;
    long ReadLongString(QxStdString& text) override;
    long ReadUnsignedByte(unsigned char& value) override;
    long ReadChar(char& value) override;
    long ReadLogical(bool& value) override;
    long ReadShortInt(short& value) override;
    long ReadUnicodeCharacter(short& value) override;
    long ReadInt(int& value) override;
    long ReadTag(unsigned int& value) override;
    long ReadMysteryQ(unsigned int& value) override;
    long ReadPointerIndex(unsigned int& value) override;
    long ReadDouble(double& value) override;
    long ReadInterval(QxPsInterval& value) override;
    long ReadVector(QxPsVector& value) override;
    long ReadBox(QxPsBox& value) override;
    long ReadIntersectionPoint(QxPsVector& value) override;
    // Characters taken from the input and not yet given out, so that a caller
    // knows how far into its input the values read so far reach.
    std::uint32_t Unread() const { return filled - at + static_cast<std::uint32_t>(backCount); }

private:
    long ReadTextString(QxStdString& text);
    long ReadTextInt(int& value);
    // A long long covers the ranges of both int and unsigned int: 4294967295 fits here but not in
    // a 32-bit int.
    long ReadTextLong(long long& value);
    // Characters in blocks from the character reader's input, line ends
    // dropped; a character taken can be given back.
    long Get(char& c);
    // At most four characters may be waiting at once, the size of back. Each one raises backCount
    // and so also counts in Unread.
    void PutBack(char c) { back[backCount++] = c; }
    long SkipBlanks();
    long Refill();

    QxLowLevelAsciiReader& characters;
    // Not owned: the class declares no destructor, so the input object is left alone when this one
    // goes.
    QxLowLevelAsciiInput* input;
    // Position of the next character in block, never to pass filled, since Unread subtracts the
    // two as unsigned numbers. With filled 4096, at 4090 and one character given back, Unread is
    // 4096 - 4090 + 1 = 7.
    std::uint32_t at;
    std::uint32_t filled;
    bool ended;
    int backCount;
    // Kept apart from block, so a character can be given back even after the block it came from
    // has been replaced.
    char back[4];
    char block[4096];
};

// Reads from a byte source that it refers to but does not own. It adds to the base the knowledge
// of having run out of input, which the file needs to tell a complete node section from one cut
// short.
class QxParasolidNeutralBinaryInput : public QxParasolidReader {
public:
    explicit QxParasolidNeutralBinaryInput(QxLowLevelBinaryReader& reader);
    long ReadShortString(QxStdString& text) override;
    long ReadMidString(QxStdString& text) override;
    long ReadLongString(QxStdString& text) override;
    long ReadUnsignedByte(unsigned char& value) override;
    long ReadChar(char& value) override;
    long ReadLogical(bool& value) override;
    long ReadShortInt(short& value) override;
    long ReadUnicodeCharacter(short& value) override;
    long ReadInt(int& value) override;
    long ReadTag(unsigned int& value) override;
    long ReadMysteryQ(unsigned int& value) override;
    long ReadPointerIndex(unsigned int& value) override;
    long ReadDouble(double& value) override;
    long ReadInterval(QxPsInterval& value) override;
    long ReadVector(QxPsVector& value) override;
    long ReadBox(QxPsBox& value) override;
    long ReadIntersectionPoint(QxPsVector& value) override;
    // The length is the caller's to supply, in contrast to the three string reads above, whose
    // callers pass none.
    virtual long ReadString(unsigned int count, QxStdString& text);
    bool ReachedEnd() const override { return atEnd; }
    bool IsBinary() const override { return true; }

private:
    long Failed(long status);
    QxLowLevelBinaryReader& bytes;
    // Seen from outside through ReachedEnd; there is no setter, so it reflects this object's own
    // reads.
    bool atEnd;
};

class QxParasolidWriter {
public:
    QxParasolidWriter() {}
    virtual ~QxParasolidWriter() {}
    // Each write has a read of the same name in QxParasolidReader. A value has to be written with
    // the counterpart of the call that will read it.
    virtual long WriteShortString(QxStdString const& text) = 0;
    virtual long WriteMidString(QxStdString const& text) = 0;
    virtual long WriteLongString(QxStdString const& text) = 0;
    virtual long WriteUnsignedByte(unsigned char value) = 0;
    virtual long WriteChar(char value) = 0;
    virtual long WriteLogical(bool value) = 0;
    virtual long WriteShortInt(short value) = 0;
    virtual long WriteUnicodeCharacter(short value) = 0;
    virtual long WriteInt(int value) = 0;
    virtual long WriteTag(unsigned int value) = 0;
    virtual long WriteMysteryQ(unsigned int value) = 0;
    virtual long WritePointerIndex(unsigned int value) = 0;
    virtual long WriteDouble(double value) = 0;
    virtual long WriteInterval(QxPsInterval const& value) = 0;
    virtual long WriteVector(QxPsVector const& value) = 0;
    virtual long WriteBox(QxPsBox const& value) = 0;
    virtual long WriteIntersectionPoint(QxPsVector const& value) = 0;

    QxParasolidWriter(QxParasolidWriter const&) = delete;
    QxParasolidWriter& operator=(QxParasolidWriter const&) = delete;
};

class QxParasolidASCIIOutput : public QxParasolidWriter {
public:
    explicit QxParasolidASCIIOutput(QxLowLevelAsciiWriter& writer);
    long WriteShortString(QxStdString const& text) override;
    long WriteMidString(QxStdString const& text) override;
    long WriteLongString(QxStdString const& text) override;
    long WriteUnsignedByte(unsigned char value) override;
    long WriteChar(char value) override;
    long WriteLogical(bool value) override;
    long WriteShortInt(short value) override;
    long WriteUnicodeCharacter(short value) override;
    long WriteInt(int value) override;
    long WriteTag(unsigned int value) override;
    long WriteMysteryQ(unsigned int value) override;
    long WritePointerIndex(unsigned int value) override;
    long WriteDouble(double value) override;
    long WriteInterval(QxPsInterval const& value) override;
    long WriteVector(QxPsVector const& value) override;
    long WriteBox(QxPsBox const& value) override;
    long WriteIntersectionPoint(QxPsVector const& value) override;

    // The raw writers are not in the base interface. Code that holds a QxParasolidWriter, such as
    // WriteNode, cannot reach them; they need the text output itself.
    long WriteRawChar(char c);
    long WriteRawString(QxStdString const& text);
    long WriteRawInt(int value);
    long WriteRawDouble(double value);
    long WriteNewLine();
    long WriteRawSpace();

private:
    long WriteString(QxStdString const& text);
    QxLowLevelAsciiWriter& output;
    // Belongs to this object: characters sent straight to the underlying writer, past these
    // methods, leave it unchanged.
    int column;
};

// ---------------------------------------------------------------------------
// Schema and layouts
// ---------------------------------------------------------------------------

class QxParasolidObjectIO {
public:
    // The two flags are those the schema keeps under the same names.
    QxParasolidObjectIO(bool embedded, bool needed);
    ~QxParasolidObjectIO();

    long SetInfo(int type, QxStdString const& name, QxStdString const& description);
    // Describes the field by its name, kind and count, while the other overload takes a finished
    // field object and is told whether its length varies.
    long AddField(QxStdString const& name, QxStdString const& kind, int count, int flag);
    long AddField(QxParasolidDatumIO* field, bool variable);
    QxStdString const& GetTypeName() const { return name; }
    QxStdString const& GetDescription() const { return description; }
    int GetTypeNumber() const { return type; }
    QxParasolidDatumIO* GetVariableLengthField() const { return variable; }
    std::uint32_t GetFieldCount() const { return fields.size(); }
    // The index must be below GetFieldCount(); nothing is tested here.
    QxParasolidDatumIO const* GetField(std::uint32_t i) const { return fields[i]; }

    // Const, because the values go into the node and the layout stays as it is. One layout can
    // thus serve all nodes of its type.
    long Read(QxParasolidReader& reader, QxParasolidData& node) const;
    long Write(QxParasolidWriter& writer, QxParasolidData const& node) const;
    // Can change the field list, so it has to run before Read for the first node of the type. In a
    // file with an embedded schema the changes stand only at that first node; taking them a second
    // time would consume node values.
    long ReadSchemaUpdateIfNeeded(QxParasolidReader& reader, QxAbstractMessageLogger& logger);
    long ReadFieldInfo(QxParasolidReader& reader, QxStdAutoPtr<QxParasolidDatumIO>& field);
    // The definition that an embedded schema gives for a node type the
    // built-in schema lacks: field count, name, description, the fields and a
    // closing flag. The layout then reads no delta block.
    long ReadTypeDefinition(int number, QxParasolidReader& reader, QxAbstractMessageLogger& logger);
    // Appends fields the layout does not know, one value each, that a newer
    // schema without changes in the file puts after the known ones.
    long AddTrailingFields(QxStdString const& kinds);

    QxParasolidObjectIO(QxParasolidObjectIO const&) = delete;
    QxParasolidObjectIO& operator=(QxParasolidObjectIO const&) = delete;

private:
    void RemoveField(std::uint32_t position);
    // Serves both a full type definition and a block of changes, told apart by the definition
    // argument. The reader's IsBinary matters here: a binary description that gives 4 means 3
    // elements, where a text one gives 3. The last argument supplies what AddField needs to know
    // about a variable length.
    long ReadFieldDescription(QxParasolidReader& reader, bool definition, QxStdAutoPtr<QxParasolidDatumIO>& field,
                              bool& isVariable);
    long LogLayout(QxAbstractMessageLogger& logger) const;

    int type;
    QxStdString name;
    QxStdString description;
    // The order is that of the values in a node, so a field in the wrong place shifts everything
    // read after it. The pointers are raw and a copied layout would share them, hence the deleted
    // copy operations.
    QxStdVector<QxParasolidDatumIO*> fields;
    // A single pointer, so a layout records no more than one field of variable length.
    QxParasolidDatumIO* variable;
    // Whether the block of schema changes for this type is still to be read.
    bool deltaPending;
    bool embedded;
    bool needed;
};

class QxParasolidSchema {
public:
    QxParasolidSchema();
    ~QxParasolidSchema();

    static long GetVersion(QxStdString const& schema, QxStdString& modeller, QxStdString& version,
                           QxStdString& base);
    // The same three parts as numbers. Both forms are static and need no schema object.
    static long GetVersion(QxStdString const& schema, unsigned int& modeller, unsigned int& version,
                           unsigned int& base);
    long SetFrameFromVersion(QxStdString const& kernel, QxStdString const& schema,
                             QxAbstractMessageLogger& logger);
    // Takes neither a folder nor a reader, unlike the Read overloads, so the layouts come from the
    // program itself.
    long BuildInline(QxStdString const& kernel, QxStdString const& schema, QxAbstractMessageLogger& logger);
    long GetSchemaString(QxStdString& text) const;
    long AddType(int type, QxParasolidObjectIO* layout);
    // Gives a layout that can be changed, as ReadSchemaUpdateIfNeeded requires. The const overload
    // is enough for reading and writing node values.
    long GetTypeIO(int type, QxParasolidObjectIO*& layout);
    long GetTypeIO(int type, QxParasolidObjectIO const*& layout) const;
    long GetName(int type, QxStdString& name) const;
    unsigned int GetModellerVersion() const { return modellerVersion; }
    unsigned int GetSchemaVersion() const { return schemaVersion; }
    unsigned int GetBaseVersion() const { return baseVersion; }
    bool GetEmbeddedSchemaFlag() const { return embedded; }
    bool GetEmbeddedSchemaNeededFlag() const { return needed; }
    // True from schema version 13007 on: 13006 alone gives false, but with the needed flag set
    // even 13006 gives true.
    bool GetShortUserfieldFlag() const { return schemaVersion > 13006u || needed; }
    std::uint32_t GetTypeCount() const { return layouts.size(); }
    QxStdMap<int, QxParasolidObjectIO*> const& GetLayouts() const { return layouts; }

    long Read(QxStdString const& folder, QxStdString const& kernel, QxStdString const& schema,
              QxAbstractMessageLogger& logger);
    long Read(QxLowLevelAsciiReader& reader);
    long ReadType(QxLowLevelAsciiReader& reader, int& type);

    QxParasolidSchema(QxParasolidSchema const&) = delete;
    QxParasolidSchema& operator=(QxParasolidSchema const&) = delete;

private:
    unsigned int modellerVersion;
    unsigned int schemaVersion;
    unsigned int baseVersion;
    bool embedded;
    bool needed;
    QxStdMap<int, QxParasolidObjectIO*> layouts;
};

// ---------------------------------------------------------------------------
// File image
// ---------------------------------------------------------------------------

class QxParasolidFile {
public:
    QxParasolidFile();
    ~QxParasolidFile();

    long Read(QxLowLevelAsciiReader& reader, QxAbstractMessageLogger& logger, QxProgressTrackerInterface* tracker);
    // Handles one node per call and reports its type; the last flag tells the caller to stop.
    long ReadNode(QxParasolidReader& reader, QxAbstractMessageLogger& logger, short& type, bool& last);
    // Const for the file but not for the node: the pointer allows changes to the node even through
    // a const file.
    QxParasolidData* GetNode(unsigned int index) const;
    bool NodePresent(unsigned int index) const;
    long SetNode(unsigned int index, QxParasolidData* node);
    QxParasolidSchema const& GetSchema() const { return schema; }
    QxParasolidHeader const& GetHeader() const { return header; }
    QxStdMap<unsigned int, QxParasolidData*> const& GetNodes() const { return nodes; }
    // Whether the node section was read to its terminating node; a section
    // that stopped at a node it could not read leaves the file incomplete.
    bool IsComplete() const { return complete; }
    long DebugDump() const;
    long Write(QxLowLevelAsciiWriter& writer);
    // The index is passed beside the node because the file keeps it as the map key.
    long WriteNode(QxParasolidWriter& writer, unsigned int index, QxParasolidData const* node);

    QxParasolidFile(QxParasolidFile const&) = delete;
    QxParasolidFile& operator=(QxParasolidFile const&) = delete;

private:
    long IndexOfType(int type, QxParasolidDataMapIndex*& index);

    QxParasolidHeader header;
    // Declared before the tables and nodes, so it is destroyed after them and its layouts remain
    // available until then.
    QxParasolidSchema schema;
    QxStdMap<int, QxParasolidDataMapIndex*> tables;
    // A map and not an array, so the node indices may have gaps and come in any order.
    QxStdMap<unsigned int, QxParasolidData*> nodes;
    // Describes the node section alone. Nodes may be present while this is false, so check
    // IsComplete before treating the graph as whole.
    bool complete;
};

// Wraps a node index as an identifier. The concrete type lets code that holds only the abstract
// base tell it from other number-based identifiers, and the explicit constructor keeps a plain
// number from turning into one unnoticed.
class QxParasolidIdentifier : public QxIdentifierNumbers {
public:
    explicit QxParasolidIdentifier(unsigned int index);
    QxTranslatorCode GetConcreteType() const override;
    long MakeSameType(QxAbstractIdentifier*& id) const override;
};

#endif
