#ifndef QXSTEPAUTO_H
#define QXSTEPAUTO_H

// The root of every STEP instance, its pool, the keyword factory with the short
// entity names, and the attribute value types the entity classes are made of.

#include "QxCommon.h"
#include "QxStdMap.h"
#include "QxStdString.h"
#include "QxStdVector.h"
#include "QxStepAuto3.h"
#include "QxTranslatorGeneric.h"

#include <cstddef>
#include <cstdint>

class GkMemPool;
class QxStepInput;
class QxStepOutput;

// ---------------------------------------------------------------------------
// Pool
// ---------------------------------------------------------------------------

// Allocation base of every instance class. No data, no virtual operations.
class QxNewDeletePool {
public:
    static void* operator new(std::size_t size);
    // size is that of the class the instance was made as (each instance class
    // has a virtual destructor), which names its slot of the pool.
    static void operator delete(void* block, std::size_t size);

    // Forgets the shared pool, but only once no instance taken from it is alive:
    // a model still holding instances keeps its memory.
    static void CleanStepPool();
    // Instances taken from the pool and not yet returned.
    static std::size_t LiveCount();

    static GkMemPool* s_pNDPool;
};

// ---------------------------------------------------------------------------
// Root
// ---------------------------------------------------------------------------

#define QX_STEP_DECLARE_VIEW(n, name) virtual QxStep_##name const* Get_##name() const { return nullptr; }

class QxStepBase : public QxNewDeletePool {
public:
    QxStepBase() {}
    virtual ~QxStepBase();

    virtual char const* GetTypeString() const = 0;
    virtual QxStepBaseTypes GetType() const = 0;
    virtual bool IsType(QxStepBaseTypes type) const = 0;
    virtual bool CanSafelyCastToType(QxStepBaseTypes type) const = 0;
    virtual long ReadShort(QxStepInput& in) = 0;
    virtual long ReadLong(QxStepInput& in) = 0;
    virtual long WriteShort(QxStepOutput& out) const = 0;
    virtual long WriteLong(QxStepOutput& out) const = 0;

    QX_STEP_ENTITY_LIST(QX_STEP_DECLARE_VIEW)

    QxStepBase(QxStepBase const&) = delete;
    QxStepBase& operator=(QxStepBase const&) = delete;
};

#undef QX_STEP_DECLARE_VIEW

// The keyword every writer uses for an instance: CARTESIAN_POINT and DIRECTION
// for compact instances, the kept name of an unknown instance, otherwise the
// upper-cased type string.
long QxStepInstanceKeyword(QxStepBase const* instance, QxStdString& keyword);

// View search.
long ExtractClassInfo(QxStepBase const* instance, QxStepBaseTypes type, QxStepBase const*& found);
bool IsClassInfoPresent(QxStepBase const* instance, QxStepBaseTypes type);

// Deletes the still-owned instances of a gathering vector when the scope ends.
class QxVectorIndexAndQxStepBaseDelete {
public:
    explicit QxVectorIndexAndQxStepBaseDelete(QxStdVector<QxStdPair<unsigned int, QxStepBase*> >& pairs);
    ~QxVectorIndexAndQxStepBaseDelete();
    QxVectorIndexAndQxStepBaseDelete(QxVectorIndexAndQxStepBaseDelete const&) = delete;
    QxVectorIndexAndQxStepBaseDelete& operator=(QxVectorIndexAndQxStepBaseDelete const&) = delete;

private:
    QxStdVector<QxStdPair<unsigned int, QxStepBase*> >& m_rPairs;
};

// The identifier carrying a STEP instance number to an importer.
class QxStepIdentifier : public QxIdentifierNumbers {
public:
    explicit QxStepIdentifier(unsigned int number);
    ~QxStepIdentifier() override;
    QxTranslatorCode GetConcreteType() const override;
    long MakeSameType(QxAbstractIdentifier*& made) const override;
};

// ---------------------------------------------------------------------------
// Keyword factory and short names
// ---------------------------------------------------------------------------

long CreateObject(QxStdString const& keyword, QxStepBase*& instance);
long LoadShortcuts(QxStdMap<QxStdString, QxStdString>& map);
// The long name of a short name, or null; the table is immutable and sorted.
char const* QxStepLookupShortName(char const* name, std::uint32_t length);

// ---------------------------------------------------------------------------
// Value types
// ---------------------------------------------------------------------------

class QxStepPointer {
public:
    QxStepPointer() : number(0) {}
    QxStepPointer(std::uint32_t n) : number(n) {}
    long Read(QxStepInput& in);
    long Write(QxStepOutput& out) const;
    bool operator==(QxStepPointer const& other) const { return number == other.number; }

    std::uint32_t number;
};

class QxStepLogical {
public:
    QxStepLogical() : undetermined(false), truth(false) {}
    void SetUnknown() { undetermined = true; }
    void SetValue(bool value)
    {
        undetermined = false;
        truth = value;
    }
    bool IsUnknown() const { return undetermined; }
    bool GetValue() const;

    bool undetermined;
    bool truth;
};

// The shared reader and writer of enumeration names.
class QxStepEnum {
public:
    static long Read(QxStepInput& in, QxStdString& name);
    static long Write(QxStepOutput& out, QxStdString const& name);
};

// Code of a name in a table of count names (1-based), 0 when absent.
int QxStepEnumCode(char const* const* names, int count, QxStdString const& name);
long QxStepEnumReadCode(QxStepInput& in, char const* const* names, int count, int& code);
long QxStepEnumWriteCode(QxStepOutput& out, char const* const* names, int count, int code);

#define QX_STEP_DECLARE_ENUM(Name)                                                                         \
    class QxStepEnum_##Name {                                                                              \
    public:                                                                                                \
        QxStepEnum_##Name() : code(0) {}                                                                   \
        long Read(QxStepInput& in);                                                                        \
        long Write(QxStepOutput& out) const;                                                               \
        static char const* const* Names();                                                                 \
        static int Count();                                                                                \
        int code;                                                                                          \
    };

QX_STEP_DECLARE_ENUM(transition_code)
QX_STEP_DECLARE_ENUM(preferred_surface_curve_representation)
QX_STEP_DECLARE_ENUM(b_spline_curve_form)
QX_STEP_DECLARE_ENUM(b_spline_surface_form)
QX_STEP_DECLARE_ENUM(knot_type)
QX_STEP_DECLARE_ENUM(extent_enumeration)
QX_STEP_DECLARE_ENUM(trimming_preference)
QX_STEP_DECLARE_ENUM(boolean_operator)
QX_STEP_DECLARE_ENUM(si_prefix)
QX_STEP_DECLARE_ENUM(si_unit_name)
QX_STEP_DECLARE_ENUM(source)
QX_STEP_DECLARE_ENUM(ahead_or_behind)
QX_STEP_DECLARE_ENUM(surface_side)

#undef QX_STEP_DECLARE_ENUM

// Selects: kind, then one field per alternative side by side.
class QxStepSelect_trimming_select : public QxNewDelete {
public:
    QxStepSelect_trimming_select() : kind(0), point_reference(0), parameter_value(0.0) {}
    long Read(QxStepInput& in);
    long Write(QxStepOutput& out) const;
    int kind;
    QxStepPointer point_reference;
    double parameter_value;
};

class QxStepSelect_reversible_topology : public QxNewDelete {
public:
    QxStepSelect_reversible_topology() : kind(0), reference(0) {}
    long Read(QxStepInput& in);
    long Write(QxStepOutput& out) const;
    int kind;
    QxStepPointer reference;
    QxStdVector<QxStepPointer> listItems;
    QxStdVector<QxStepPointer> setItems;
};

class QxStepSelect_measure_value : public QxNewDelete {
public:
    QxStepSelect_measure_value() : kind(0), value(0.0) {}
    long Read(QxStepInput& in);
    long Write(QxStepOutput& out) const;
    int kind;
    // Every alternative but 5 (DESCRIPTIVE_MEASURE) is a real.
    double value;
    QxStdString descriptive;
};

class QxStepSelect_source_item : public QxNewDelete {
public:
    QxStepSelect_source_item() : kind(0) {}
    long Read(QxStepInput& in);
    long Write(QxStepOutput& out) const;
    int kind;
    QxStdString identifier;
};

class QxStepSelect_size_select : public QxNewDelete {
public:
    QxStepSelect_size_select() : kind(0), reference(0), positiveLength(0.0) {}
    long Read(QxStepInput& in);
    long Write(QxStepOutput& out) const;
    int kind;
    QxStepPointer reference;
    QxStdString descriptive;
    double positiveLength;
};

// Optional attributes: "$" when absent.
long QxStepOptionalPeek(QxStepInput& in, bool& present);
long QxStepWriteDollar(QxStepOutput& out);

template <class T>
class QxStepOptional {
public:
    QxStepOptional() : present(false), value() {}
    long Read(QxStepInput& in);
    long Write(QxStepOutput& out) const;
    bool present;
    T value;
};

template <class T>
class QxStepOptional2 {
public:
    QxStepOptional2() : present(false), value() {}
    long Read(QxStepInput& in)
    {
        long status = QxStepOptionalPeek(in, present);
        if (status != 1000 || !present)
            return status;
        return value.Read(in);
    }
    long Write(QxStepOutput& out) const { return present ? value.Write(out) : QxStepWriteDollar(out); }
    bool present;
    T value;
};

#endif
