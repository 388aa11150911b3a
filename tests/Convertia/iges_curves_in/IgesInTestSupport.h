#ifndef IGESINTESTSUPPORT_H
#define IGESINTESTSUPPORT_H

// A small IGES file model built in memory, its import context, and a call of
// one entity's processing, for the tests of the curve, point and analytic
// surface processors.

#include "QxSpxCurve.h"
#include "QxSpxIges.h"
#include "QxSpxIgesProcessor.h"
#include "QxSpxSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace igesin {

// One parameter value: an integer, a real, a string or an empty field.
struct Value {
    enum Kind { Integer, Real, String, Empty } kind;
    int integer;
    double real;
    std::string text;
};
inline Value I(int v) { return Value{Value::Integer, v, 0.0, std::string()}; }
inline Value R(double v) { return Value{Value::Real, 0, v, std::string()}; }
inline Value S(char const* v) { return Value{Value::String, 0, 0.0, std::string(v)}; }
inline Value E() { return Value{Value::Empty, 0, 0.0, std::string()}; }

typedef std::vector<Value> Values;

class Logger : public QxAbstractMessageLogger {
public:
    using QxAbstractMessageLogger::Send;
    using QxAbstractMessageLogger::SendWithReason;
    long Send(QxMessageSeverityClass level, QxStdString const& message) override
    {
        QxFOIsOkay(message);
        messages.emplace_back(static_cast<int>(level), std::string(message.c_str()));
        return 1000;
    }
    void SendBeginEntity(QxMessageEntityType, QxAbstractIdentifier const&) override {}
    long SendEntityCreated() override { return 1000; }
    long SendEntityNotCreated(long) override { return 1000; }
    void SendEndEntity() override {}

    int Count(std::string const& text, int level) const
    {
        int n = 0;
        for (auto const& m : messages)
            n += m.second == text && m.first == level;
        return n;
    }
    std::vector<std::pair<int, std::string> > messages;
};

// Options of one entity's directory entry.
struct Entry {
    int form = 0;
    int use = 0;
    int subordinate = 0;
    int matrix = 0;
};

class Model {
public:
    Model() { file.GetGlobalSection().resolution = 1e-6; }

    void SetSystem(char const* g5, char const* g6)
    {
        QxIgesGlobalSection& global = file.GetGlobalSection();
        global.nativeSystemId = g5;
        QxFOIsOkay(global.nativeSystemId);
        global.preprocessorVersion = g6;
        QxFOIsOkay(global.preprocessorVersion);
    }

    // Adds an entity at the next odd DE number and answers that number.
    unsigned Add(int type, Values const& values, Entry const& options = Entry())
    {
        unsigned const de = next;
        next += 2;
        QxIgesDirectoryEntry entry;
        entry.entityType = type;
        entry.entityTypeLine2 = type;
        entry.parameterData = static_cast<int>(de);
        entry.formNumber = options.form;
        entry.entityUseFlag = options.use;
        entry.subordinateEntitySwitch = options.subordinate;
        entry.transformationMatrix = options.matrix;
        EXPECT_EQ(1000, file.SetDirectoryData(de, entry));
        QxFreeFormattedData record;
        EXPECT_EQ(1000, record.AddInteger(type));
        for (Value const& v : values) {
            switch (v.kind) {
            case Value::Integer:
                EXPECT_EQ(1000, record.AddInteger(v.integer));
                break;
            case Value::Real:
                EXPECT_EQ(1000, record.AddReal(v.real));
                break;
            case Value::String: {
                QxStdString text(v.text.c_str());
                QxFOIsOkay(text);
                EXPECT_EQ(1000, record.AddString(text));
                break;
            }
            case Value::Empty:
                EXPECT_EQ(1000, record.AddDefault());
                break;
            }
        }
        EXPECT_EQ(1000, file.SetParameterData(de, record));
        return de;
    }
    // An entity with a directory entry and no parameter data.
    unsigned AddWithoutParameters(int type)
    {
        unsigned const de = next;
        next += 2;
        QxIgesDirectoryEntry entry;
        entry.entityType = type;
        entry.entityTypeLine2 = type;
        EXPECT_EQ(1000, file.SetDirectoryData(de, entry));
        return de;
    }

    unsigned Point(double x, double y, double z, Entry const& options = Entry())
    {
        return Add(116, {R(x), R(y), R(z)}, options);
    }
    unsigned Direction(double x, double y, double z, Entry const& options = Entry())
    {
        return Add(123, {R(x), R(y), R(z)}, options);
    }
    unsigned Line(double x0, double y0, double z0, double x1, double y1, double z1)
    {
        return Add(110, {R(x0), R(y0), R(z0), R(x1), R(y1), R(z1)});
    }
    // A transformation: rotation by rows, then the translation.
    unsigned Matrix(double const r[9], double tx, double ty, double tz)
    {
        return Add(124, {R(r[0]), R(r[1]), R(r[2]), R(tx), R(r[3]), R(r[4]), R(r[5]), R(ty), R(r[6]), R(r[7]),
                         R(r[8]), R(tz)});
    }

    QxIgesFile file;
    unsigned next = 1;
};

// The context over a model and the processing of one of its entities.
class Import {
public:
    explicit Import(Model& model) : m_model(model), context(model.file, stack(), nullptr, logger, false, nullptr) {}

    // Runs the given processing member on the entity at de.
    long Run(unsigned de, long (QxSpxIgesProcessor::*member)(QxStdAutoPtr<QxSpxObject>&),
             QxStdAutoPtr<QxSpxObject>& out)
    {
        QxIgesFile& file = m_model.file;
        QxSpxIgesProcessor processor(context, de, file.GetGlobalSection(), file.GetDirectory(de),
                                     file.GetParameters(de));
        return (processor.*member)(out);
    }

    Model& m_model;
    QxSpxStack stack;
    Logger logger;
    QxSpxIges context;
};

inline double Distance(point const& a, point const& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

inline point P(double x, double y, double z)
{
    point p;
    p.x = x;
    p.y = y;
    p.z = z;
    return p;
}

// The curve's point at the start, end or a fraction of its parameter range.
inline point At(QxSpxCurve const& c, double fraction)
{
    double t0 = 0.0, t1 = 0.0;
    EXPECT_EQ(1000, c.GetParameterRange(t0, t1));
    point p = P(NAN, NAN, NAN);
    EXPECT_EQ(1000, c.Evaluate(t0 + fraction * (t1 - t0), p));
    return p;
}

#define EXPECT_POINT_NEAR(expected, actual, tolerance)                                            \
    do {                                                                                          \
        point const e_ = (expected);                                                              \
        point const a_ = (actual);                                                                \
        EXPECT_NEAR(e_.x, a_.x, tolerance);                                                       \
        EXPECT_NEAR(e_.y, a_.y, tolerance);                                                       \
        EXPECT_NEAR(e_.z, a_.z, tolerance);                                                       \
    } while (0)

} // namespace igesin

#endif
