#ifndef IGESMEMORYMODEL_H
#define IGESMEMORYMODEL_H

// IGES file models filled in memory entity by entity, for the tests of the
// import: parameter values, a model that numbers its entities itself and one
// filled at chosen DE numbers, a logger that keeps what it is sent, the
// import context over a model, and point checks.

#include "QxSpxIges.h"
#include "QxSpxIgesProcessor.h"
#include "KeepLogger.h"
#include "NeutralTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace igesmodel {

// One parameter value: an integer (also a pointer), a real, a string or an
// empty field.
struct Value {
    enum Kind { Integer, Real, String, Empty } kind;
    int integer = 0;
    double real = 0.0;
    std::string text;

    Value(int value) : kind(Integer), integer(value) {}
    Value(unsigned value) : kind(Integer), integer(static_cast<int>(value)) {}
    Value(double value) : kind(Real), real(value) {}
    Value(char const* value) : kind(String), text(value) {}
    static Value Default()
    {
        Value v(0);
        v.kind = Empty;
        return v;
    }
};
inline Value I(int v) { return Value(v); }
inline Value R(double v) { return Value(v); }
inline Value S(char const* v) { return Value(v); }
inline Value E() { return Value::Default(); }
typedef std::vector<Value> Values;

// Appends one value to a parameter record; answers the record's status.
inline long AppendValue(QxFreeFormattedData& record, Value const& v)
{
    switch (v.kind) {
    case Value::Integer:
        return record.AddInteger(v.integer);
    case Value::Real:
        return record.AddReal(v.real);
    case Value::String: {
        QxStdString text(v.text.c_str());
        QxFOIsOkay(text);
        return record.AddString(text);
    }
    case Value::Empty:
        break;
    }
    return record.AddDefault();
}

// The type number and then each value as one parameter record, the
// statuses unchecked.
inline void Fill(QxFreeFormattedData& record, int type, Values const& values)
{
    record.AddInteger(type);
    for (Value const& v : values)
        AppendValue(record, v);
}

// The directory-entry fields the models set; the others keep their defaults.
struct EntryFields {
    int form = 0;
    int transform = 0;
    int subordinate = 0;
    int use = 0;
    int color = 0;
};

// A file model that numbers its entities itself.
class MemoryModel {
public:
    // Adds an entity at the next odd DE number (1, 3, 5, ...) and answers it.
    unsigned AddEntity(int type, Values const& values, EntryFields const& fields)
    {
        unsigned const de = next;
        next += 2;
        QxIgesDirectoryEntry entry;
        entry.entityType = type;
        entry.entityTypeLine2 = type;
        entry.parameterData = static_cast<int>(de);
        entry.formNumber = fields.form;
        entry.transformationMatrix = fields.transform;
        entry.subordinateEntitySwitch = fields.subordinate;
        entry.entityUseFlag = fields.use;
        entry.colorNumber = fields.color;
        EXPECT_EQ(1000, file.SetDirectoryData(de, entry));
        QxFreeFormattedData record;
        EXPECT_EQ(1000, record.AddInteger(type));
        for (Value const& v : values)
            EXPECT_EQ(1000, AppendValue(record, v));
        EXPECT_EQ(1000, file.SetParameterData(de, record));
        return de;
    }

    // The originating system (G5) and preprocessor version (G6), which
    // decide the writer workarounds.
    void SetSystem(char const* g5, char const* g6)
    {
        QxIgesGlobalSection& global = file.GetGlobalSection();
        global.nativeSystemId = g5;
        QxFOIsOkay(global.nativeSystemId);
        global.preprocessorVersion = g6;
        QxFOIsOkay(global.preprocessorVersion);
    }

    QxIgesFile file;
    unsigned next = 1;
};

// A directory entry of one parameter line, its parameters at line 1.
inline QxIgesDirectoryEntry Entry(int type, int form = 0, int subordinate = 0, int use = 0)
{
    QxIgesDirectoryEntry e;
    e.entityType = type;
    e.entityTypeLine2 = type;
    e.formNumber = form;
    e.subordinateEntitySwitch = subordinate;
    e.entityUseFlag = use;
    e.parameterData = 1;
    e.parameterLineCount = 1;
    return e;
}

// A file model filled at DE numbers the test picks, with its pointer-list
// map, workspace and logger; the context is made on demand so that a test may
// set the global section first.
template <class KeptLogger>
class NumberedModel {
public:
    NumberedModel() { file.GetGlobalSection().SetDefaults(); }

    // The entry at de with parameters (the type number first, then values).
    void Add(unsigned de, QxIgesDirectoryEntry const& entry, Values const& values)
    {
        ASSERT_EQ(1000, file.SetDirectoryData(de, entry));
        QxFreeFormattedData record;
        Fill(record, entry.entityType, values);
        ASSERT_EQ(1000, file.SetParameterData(de, record));
    }
    void Add(unsigned de, int type, int form, Values const& values) { Add(de, Entry(type, form), values); }
    void AddDirectoryOnly(unsigned de, QxIgesDirectoryEntry const& entry)
    {
        ASSERT_EQ(1000, file.SetDirectoryData(de, entry));
    }

    QxSpxIges& Context(bool storeTransforms = false)
    {
        if (!context)
            context.reset(new QxSpxIges(file, stack(), &lists, logger, storeTransforms, nullptr));
        return *context;
    }
    QxIgesDirectoryEntry const& Dir(unsigned de) const { return file.GetDirectory(de); }

    QxIgesFile file;
    QxIgesAITEPAHandler lists;
    QxSpxStack stack;
    KeptLogger logger;
    std::unique_ptr<QxSpxIges> context;
};

// Every message with its severity; answers each with answer.
typedef qxtest::AnswerLogger Logger;

// The context over a model and the processing of one of its entities.
class Import {
public:
    explicit Import(MemoryModel& model, QxProgressTrackerInterface* tracker = nullptr)
        : m_model(model), context(model.file, stack(), nullptr, logger, false, tracker)
    {
    }

    // Runs the given processing member on the entity at de.
    long Run(unsigned de, long (QxSpxIgesProcessor::*member)(QxStdAutoPtr<QxSpxObject>&),
             QxStdAutoPtr<QxSpxObject>& out)
    {
        QxSpxIgesProcessor processor(context, de, m_model.file.GetGlobalSection(), m_model.file.GetDirectory(de),
                                     m_model.file.GetParameters(de));
        return (processor.*member)(out);
    }

    // A processor for the entity at de, for the members that take more arguments.
    QxSpxIgesProcessor* Processor(unsigned de)
    {
        held.reset(new QxSpxIgesProcessor(context, de, m_model.file.GetGlobalSection(),
                                          m_model.file.GetDirectory(de), m_model.file.GetParameters(de)));
        return held.get();
    }

    MemoryModel& m_model;
    QxSpxStack stack;
    Logger logger;
    QxSpxIges context;
    QxStdAutoPtr<QxSpxIgesProcessor> held;
};

using neutral_test::P;

inline double Distance(point const& a, point const& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

} // namespace igesmodel

#define EXPECT_POINT_NEAR(expected, actual, tolerance)                                            \
    do {                                                                                          \
        point const e_ = (expected);                                                              \
        point const a_ = (actual);                                                                \
        EXPECT_NEAR(e_.x, a_.x, tolerance);                                                       \
        EXPECT_NEAR(e_.y, a_.y, tolerance);                                                       \
        EXPECT_NEAR(e_.z, a_.z, tolerance);                                                       \
    } while (0)

#endif
