/*
 * Types that hold the fields of Parasolid nodes in memory and move them between a token stream and
 * a node. One macro list of kinds drives the enum, the traits, the node accessors and the typedef
 * names, so a new kind begins as a new row there. A field reader pairs a field name with a kind:
 * its Read is given a token reader and the node to fill, its Write a node and a token writer. The
 * map node keeps a datum pointer per slot and shares its name-to-slot index with other nodes of
 * its type, so that index must outlive them.
 */
#ifndef QXPARASOLIDAUTO_H
#define QXPARASOLIDAUTO_H

// Field values, nodes and field readers of Parasolid transmit files. Every
// kind of value (fourteen of them) is one trait; the value classes and the
// field readers are three templates each over that trait, and their names are
// the typedefs at the end of each section.

#include "QxCommon.h"
#include "QxStdAutoPtr.h"
#include "QxStdString.h"
#include "QxStdVector.h"
#include "QxStringMap.h"

#include <cstdint>
#include <iosfwd>

// Names alone are enough here because the declarations below only pass these by reference. The
// traits mention QxParasolidData well before its definition.
class QxParasolidReader;
class QxParasolidWriter;
class QxParasolidData;

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

struct QxPsInterval {
    double first;
    double second;
};

// Value type of two kinds, Vector (22) and IntersectionPoint (26), so the C++ type alone doesn't
// tell which kind a value belongs to.
struct QxPsVector {
    double x;
    double y;
    double z;
};

// Six doubles in all. Like the two records above it has no initialisers, so a local declared
// without braces holds indeterminate values until it is filled.
struct QxPsBox {
    QxPsInterval intervals[3];
};

std::ostream& operator<<(std::ostream& stream, QxPsInterval const& interval);
std::ostream& operator<<(std::ostream& stream, QxPsVector const& vector);
std::ostream& operator<<(std::ostream& stream, QxPsBox const& box);

// Kind, element type, parameter type, scalar code, schema letter; in the
// order of the token reader, the token writer and the node.
#define QX_PARASOLID_KINDS(X)                                                   \
    X(UnsignedByte, unsigned char, unsigned char, 0, 'u')                       \
    X(Char, char, char, 2, 'c')                                                 \
    X(Logical, bool, bool, 4, 'l')                                              \
    X(ShortInt, short, short, 6, 'n')                                           \
    X(UnicodeCharacter, short, short, 8, 'w')                                   \
    X(Int, int, int, 10, 'd')                                                   \
    X(Tag, unsigned int, unsigned int, 12, 't')                                 \
    X(MysteryQ, unsigned int, unsigned int, 14, 'q')                            \
    X(PointerIndex, unsigned int, unsigned int, 16, 'p')                        \
    X(Double, double, double, 18, 'f')                                          \
    X(Interval, QxPsInterval, QxPsInterval const&, 20, 'i')                     \
    X(Vector, QxPsVector, QxPsVector const&, 22, 'v')                           \
    X(Box, QxPsBox, QxPsBox const&, 24, 'b')                                    \
    X(IntersectionPoint, QxPsVector, QxPsVector const&, 26, 'h')

// Scalars take the even codes and the matching runs the odd code after: Double is 18 and
// DoubleVector 19. A new kind needs an unused even code whose successor is free too, otherwise two
// enumerators share a value and a datum's type becomes ambiguous.
enum QxParasolidDatumType {
#define QX_PS_ENUM(K, T, P, CODE, L) QxParasolid##K##Type = CODE, QxParasolid##K##VectorType = CODE + 1,
    QX_PARASOLID_KINDS(QX_PS_ENUM)
#undef QX_PS_ENUM
};

// The trait of one kind: its value type and the token and node operations
// named after it.
#define QX_PS_TRAIT(K, T, P, CODE, L)                                                          \
    struct QxParasolidKind##K {                                                                \
        typedef T Value;                                                                       \
        typedef P Param;                                                                       \
        static const int Code = CODE;                                                          \
        static long Read(QxParasolidReader& reader, T& value);                                 \
        static long Write(QxParasolidWriter& writer, P value);                                 \
        static long Set(QxParasolidData& node, QxStdString const& name, P value);              \
        static long Get(QxParasolidData const& node, QxStdString const& name, T& value);       \
        static long SetRun(QxParasolidData& node, QxStdString const& name, QxStdVector<T> const& run); \
        static long GetRun(QxParasolidData const& node, QxStdString const& name, QxStdVector<T>& run); \
    };
// Dispatch goes by trait and not by overload, since several kinds share an element type: ShortInt
// and UnicodeCharacter are both short, while Tag, MysteryQ and PointerIndex are all unsigned int.
// The six functions are only declared here, so each kind that is used needs its own definitions.
QX_PARASOLID_KINDS(QX_PS_TRAIT)
#undef QX_PS_TRAIT

// ---------------------------------------------------------------------------
// Values
// ---------------------------------------------------------------------------

class QxParasolidDatum {
public:
    // Virtual because nodes hold their values as base pointers, and deleting a derived datum
    // through one would otherwise be undefined.
    virtual ~QxParasolidDatum() {}
    // Tells a holder of a base pointer which concrete class it has, and so which cast is valid.
    virtual QxParasolidDatumType GetType() const = 0;
    virtual void DebugDump() const = 0;
    // The copy comes back through the parameter as a base pointer, so a value can be duplicated
    // without knowing its kind.
    virtual long MakeCopy(QxParasolidDatum*& copy) const = 0;
};

// The value is given at construction and there is no setter, so a field is changed by putting
// another datum in its place.
template <class K>
class QxParasolidScalarDatum : public QxParasolidDatum {
public:
    explicit QxParasolidScalarDatum(typename K::Param value) : value(value) {}
    QxParasolidDatumType GetType() const override { return QxParasolidDatumType(K::Code); }
    void DebugDump() const override;
    long MakeCopy(QxParasolidDatum*& copy) const override;
    typename K::Value GetValue() const { return value; }

private:
    typename K::Value value;
};

template <class K>
class QxParasolidVectorDatum : public QxParasolidDatum {
public:
    // Starts as an empty run. Filling it is a separate step because SetValues returns a result,
    // which a constructor can't.
    QxParasolidVectorDatum() {}
    // Relies on the enum's pairing of codes: for Double, 18 + 1 gives QxParasolidDoubleVectorType.
    QxParasolidDatumType GetType() const override { return QxParasolidDatumType(K::Code + 1); }
    void DebugDump() const override;
    long MakeCopy(QxParasolidDatum*& copy) const override;
    long SetValues(QxStdVector<typename K::Value> const& values);
    // Refers to the member itself, so the reference is good only while this datum lives, and its
    // contents change with the next SetValues.
    QxStdVector<typename K::Value> const& GetValues() const { return values; }

private:
    QxStdVector<typename K::Value> values;
};

// Take care with the kind called Vector: QxParasolidVector is a single x, y, z value,
// QxParasolidVectorVector is a run of them, and QxParasolidVectorDatum is the run template for
// every kind.
#define QX_PS_VALUE_NAMES(K, T, P, CODE, L)                                     \
    typedef QxParasolidScalarDatum<QxParasolidKind##K> QxParasolid##K;         \
    typedef QxParasolidVectorDatum<QxParasolidKind##K> QxParasolid##K##Vector;
QX_PARASOLID_KINDS(QX_PS_VALUE_NAMES)
#undef QX_PS_VALUE_NAMES

// ---------------------------------------------------------------------------
// Nodes
// ---------------------------------------------------------------------------

// Field name to slot number, shared by the nodes of one type.
class QxParasolidDataMapIndex {
public:
    QxParasolidDataMapIndex() {}
    ~QxParasolidDataMapIndex() {}
    // Being const, this can't add a name; GetOrCreateIndex is the lookup that may extend the
    // index.
    long GetIndex(QxStdString const& name, unsigned int& slot) const;
    long GetOrCreateIndex(QxStdString const& name, unsigned int& slot);
    long AddIndex(QxStdString const& name);
    QxStringMap<unsigned int>::Entry const* Begin() const { return names.Begin(); }
    QxStringMap<unsigned int>::Entry const* End() const { return names.End(); }
    unsigned int GetSize() const { return names.size(); }

private:
    // Must stay in step with bySlot: a name mapped to 3 here has to be the one at bySlot[3]. The
    // pointers there own no text, so the characters must stay in place as long as they are used.
    QxStringMap<unsigned int> names;
    // The names by slot, and the slot after the last one found: the nodes of
    // one type store their fields in one order, so the next name is nearly
    // always the one in the slot after the last.
    QxStdVector<char const*> bySlot;
    // Mutable so that the const lookup can move it, which means that even lookups may write to
    // state shared between nodes; threads using one index need a lock. In an empty index 0 is
    // already past the end, so the hint needs a range check before it is used on bySlot.
    mutable unsigned int hint = 0;
};

// For Double this declares SetDouble and SetDoubleVector. They are virtual but not pure, so a
// derived node may override just some kinds and inherit the base behaviour for the others.
#define QX_PS_NODE_DECL(K, T, P, CODE, L)                                                     \
    virtual long Set##K(QxStdString const& name, P value);                                    \
    virtual long Set##K##Vector(QxStdString const& name, QxStdVector<T> const& values);
#define QX_PS_NODE_GET_DECL(K, T, P, CODE, L)                                                 \
    virtual long Get##K(QxStdString const& name, T& value) const;                             \
    virtual long Get##K##Vector(QxStdString const& name, QxStdVector<T>& values) const;

class QxParasolidData {
public:
    explicit QxParasolidData(int type) : nodeType(type) {}
    virtual ~QxParasolidData() {}
    virtual long MakeCopy(QxParasolidData*& copy) const = 0;
    virtual long GetKeysOfType(QxParasolidDatumType kind, QxStdVector<QxStdString>& names) const = 0;
    QX_PARASOLID_KINDS(QX_PS_NODE_DECL)
    QX_PARASOLID_KINDS(QX_PS_NODE_GET_DECL)
    virtual void DebugDump(bool withType) const = 0;
    int GetType() const { return nodeType; }

    // Copies go through MakeCopy. A memberwise copy of a derived node such as the map would leave
    // two nodes pointing at the same datums.
    QxParasolidData(QxParasolidData const&) = delete;
    QxParasolidData& operator=(QxParasolidData const&) = delete;

private:
    int nodeType;
};

// The override keyword makes the compiler reject any signature here that drifts from the base
// declarations above.
#define QX_PS_NODE_OVERRIDE(K, T, P, CODE, L)                                                 \
    long Set##K(QxStdString const& name, P value) override;                                   \
    long Set##K##Vector(QxStdString const& name, QxStdVector<T> const& values) override;
#define QX_PS_NODE_GET_OVERRIDE(K, T, P, CODE, L)                                             \
    long Get##K(QxStdString const& name, T& value) const override;                            \
    long Get##K##Vector(QxStdString const& name, QxStdVector<T>& values) const override;

class QxParasolidDataMap : public QxParasolidData {
public:
    QxParasolidDataMap(int type, QxParasolidDataMapIndex& index);
    ~QxParasolidDataMap() override;
    long MakeCopy(QxParasolidData*& copy) const override;
    long GetKeysOfType(QxParasolidDatumType kind, QxStdVector<QxStdString>& names) const override;
    QX_PARASOLID_KINDS(QX_PS_NODE_OVERRIDE)
    QX_PARASOLID_KINDS(QX_PS_NODE_GET_OVERRIDE)
    void DebugDump(bool withType) const override;
    long EnsureDataIsSetup();

private:
    long Store(QxStdString const& name, QxParasolidDatum* value);
    // The code goes with the name because the result is a plain base pointer: a caller has to know
    // the datum is 18, say, before treating it as a QxParasolidDouble.
    long Find(QxStdString const& name, int code, QxParasolidDatum const*& value) const;
    // K appears only inside typename K::Param, from which it can't be deduced, so calls must name
    // the kind, as in SetScalar<QxParasolidKindTag>. The same holds for the other three templates.
    template <class K>
    long SetScalar(QxStdString const& name, typename K::Param value);
    template <class K>
    long SetRun(QxStdString const& name, QxStdVector<typename K::Value> const& values);
    template <class K>
    long GetScalar(QxStdString const& name, typename K::Value& value) const;
    template <class K>
    long GetRun(QxStdString const& name, QxStdVector<typename K::Value>& values) const;

    QxParasolidDataMapIndex& index;
    // Indexed by the slot numbers of the shared index, which can grow through another node. If
    // that node adds a fifth name, slot 4 exists in the index while this vector may still have
    // four entries, so a slot number must be checked against its size.
    QxStdVector<QxParasolidDatum*> slots;
};

#undef QX_PS_NODE_DECL
#undef QX_PS_NODE_GET_DECL
#undef QX_PS_NODE_OVERRIDE
#undef QX_PS_NODE_GET_OVERRIDE

// ---------------------------------------------------------------------------
// Field readers
// ---------------------------------------------------------------------------

class QxParasolidDatumIO {
public:
    QxParasolidDatumIO() {}
    virtual ~QxParasolidDatumIO() {}
    // Virtual with a base version, so callers can use the length calls on any reader; of the three
    // templates below, only the run reader overrides them.
    virtual void SetLength(unsigned int length);
    virtual unsigned int GetLength() const;
    virtual long Read(QxParasolidReader& reader, QxParasolidData& node) = 0;
    virtual long Write(QxParasolidWriter& writer, QxParasolidData const& node) = 0;

    // Make takes no name, so a new reader has to be given one before it can find its field in a
    // node.
    long SetFieldName(QxStdString const& name);
    QxStdString const& GetFieldName() const { return fieldName; }

    // A reader of the kind that letter names: count 0 one value, 1 a run
    // whose length each node gives, more a run of exactly count values.
    static long Make(char kind, int count, QxStdAutoPtr<QxParasolidDatumIO>& result);

    QxParasolidDatumIO(QxParasolidDatumIO const&) = delete;
    QxParasolidDatumIO& operator=(QxParasolidDatumIO const&) = delete;

private:
    QxStdString fieldName;
};

template <class K>
class QxParasolidScalarIO : public QxParasolidDatumIO {
public:
    long Read(QxParasolidReader& reader, QxParasolidData& node) override;
    long Write(QxParasolidWriter& writer, QxParasolidData const& node) override;
};

// The length is state of the reader and not of the node, so it must be set for each node before
// its run is read; otherwise the value left from an earlier node would apply.
template <class K>
class QxParasolidRunIO : public QxParasolidDatumIO {
public:
    QxParasolidRunIO() : length(0) {}
    void SetLength(unsigned int n) override { length = n; }
    unsigned int GetLength() const override { return length; }
    long Read(QxParasolidReader& reader, QxParasolidData& node) override;
    long Write(QxParasolidWriter& writer, QxParasolidData const& node) override;

private:
    std::uint32_t length;
};

// The count is fixed for the reader's life. It is reported by GetCount; SetLength and GetLength
// fall through to the base and don't touch it.
template <class K>
class QxParasolidFixedRunIO : public QxParasolidDatumIO {
public:
    explicit QxParasolidFixedRunIO(std::uint32_t count) : count(count) {}
    std::uint32_t GetCount() const { return count; }
    long Read(QxParasolidReader& reader, QxParasolidData& node) override;
    long Write(QxParasolidWriter& writer, QxParasolidData const& node) override;

private:
    std::uint32_t const count;
};

// Letter f shows the three forms Make chooses from: count 0 is QxParasolidDoubleIO, 1 is
// QxParasolidDoubleVectorIO, and 3 is QxParasolidDoubleFixedVectorIO with a count of 3. A count of
// 1 therefore means variable length, not a run of one.
#define QX_PS_IO_NAMES(K, T, P, CODE, L)                                              \
    typedef QxParasolidScalarIO<QxParasolidKind##K> QxParasolid##K##IO;               \
    typedef QxParasolidRunIO<QxParasolidKind##K> QxParasolid##K##VectorIO;            \
    typedef QxParasolidFixedRunIO<QxParasolidKind##K> QxParasolid##K##FixedVectorIO;
QX_PARASOLID_KINDS(QX_PS_IO_NAMES)
#undef QX_PS_IO_NAMES

#endif
