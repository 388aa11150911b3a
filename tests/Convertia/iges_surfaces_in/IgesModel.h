#ifndef IGES_SURFACES_IN_IGESMODEL_H
#define IGES_SURFACES_IN_IGESMODEL_H

// A small IGES file model filled in memory, entity by entity, a logger that
// keeps what it is sent, and the import context over the model.

#include "QxSpxIges.h"
#include "QxSpxIgesProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace igesin {

// One parameter value: a real, an integer (also pointers), a string or empty.
struct V {
    enum Kind { Real, Integer, String, Empty } kind;
    double real = 0.0;
    int integer = 0;
    std::string text;

    V(double value) : kind(Real), real(value) {}
    V(int value) : kind(Integer), integer(value) {}
    V(unsigned value) : kind(Integer), integer(static_cast<int>(value)) {}
    V(char const* value) : kind(String), text(value) {}
    static V Default()
    {
        V v(0);
        v.kind = Empty;
        return v;
    }
};

struct Options {
    int form = 0;
    int transform = 0;
    int subordinate = 0;
    int use = 0;
    int color = 0;
};

class Model {
public:
    Model()
    {
        QxIgesGlobalSection& global = file.GetGlobalSection();
        global.resolution = 1e-7;
        global.modelSpaceScale = 1.0;
        global.unitsFlag = 2;
    }

    // Adds an entity; answers its DE number (1, 3, 5, ...).
    unsigned Add(int type, std::vector<V> const& values, Options const& options = Options())
    {
        unsigned de = next;
        next += 2;
        QxIgesDirectoryEntry entry;
        entry.entityType = type;
        entry.entityTypeLine2 = type;
        entry.parameterData = static_cast<int>(de);
        entry.formNumber = options.form;
        entry.transformationMatrix = options.transform;
        entry.subordinateEntitySwitch = options.subordinate;
        entry.entityUseFlag = options.use;
        entry.colorNumber = options.color;
        EXPECT_EQ(1000, file.SetDirectoryData(de, entry));
        QxFreeFormattedData record;
        EXPECT_EQ(1000, record.AddInteger(type));
        for (V const& v : values) {
            switch (v.kind) {
            case V::Real:
                EXPECT_EQ(1000, record.AddReal(v.real));
                break;
            case V::Integer:
                EXPECT_EQ(1000, record.AddInteger(v.integer));
                break;
            case V::String:
                EXPECT_EQ(1000, record.AddString(QxStdString(v.text.c_str())));
                break;
            case V::Empty:
                EXPECT_EQ(1000, record.AddDefault());
                break;
            }
        }
        EXPECT_EQ(1000, file.SetParameterData(de, record));
        return de;
    }

    unsigned Line(double x1, double y1, double z1, double x2, double y2, double z2, Options const& o = Options())
    {
        return Add(110, {x1, y1, z1, x2, y2, z2}, o);
    }
    unsigned Point(double x, double y, double z, Options const& o = Options())
    {
        return Add(116, {x, y, z, 0}, o);
    }
    // A transformation matrix: rotation rows r and translation t.
    unsigned Matrix(std::vector<double> const& r, double tx, double ty, double tz, Options const& o = Options())
    {
        return Add(124, {r[0], r[1], r[2], tx, r[3], r[4], r[5], ty, r[6], r[7], r[8], tz}, o);
    }
    unsigned Translation(double tx, double ty, double tz, Options const& o = Options())
    {
        return Matrix({1, 0, 0, 0, 1, 0, 0, 0, 1}, tx, ty, tz, o);
    }
    // The bilinear patch over the unit square with corner (1, 1) raised to z.
    unsigned Bilinear(double z = 1.0, Options const& o = Options())
    {
        return Add(128, {1, 1, 1, 1, 0, 0, 1, 0, 0, 0.0, 0.0, 1.0, 1.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0,
                         0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 1.0, 1.0, z, 0.0, 1.0, 0.0, 1.0},
                   o);
    }

    QxIgesDirectoryEntry& Entry(unsigned de) { return file.GetDirectory(de); }

    // The originating system (G5), which decides the writer workarounds.
    void SetNativeSystem(char const* text)
    {
        QxStdString& field = file.GetGlobalSection().nativeSystemId;
        field = text;
        EXPECT_EQ(1000, QxFOIsOkay(field));
    }

    QxIgesFile file;
    unsigned next = 1;
};

class KeepLogger : public QxAbstractMessageLogger {
public:
    using QxAbstractMessageLogger::Send;
    long Send(QxMessageSeverityClass level, QxStdString const& message) override
    {
        if (QxFOIsOkay(message) != 1000)
            return 1002;
        messages.emplace_back(static_cast<int>(level), std::string(message.c_str()));
        return 1000;
    }
    void SendBeginEntity(QxMessageEntityType, QxAbstractIdentifier const&) override {}
    long SendEntityCreated() override { return 1000; }
    long SendEntityNotCreated(long) override { return 1000; }
    void SendEndEntity() override {}

    int Count(std::string const& text, int level = -1) const
    {
        int n = 0;
        for (auto const& m : messages)
            n += m.second == text && (level < 0 || m.first == level);
        return n;
    }

    std::vector<std::pair<int, std::string>> messages;
};

// The import context over a model, made once the model is complete.
struct Import {
    explicit Import(Model& model, bool withLists = false)
        : context(model.file, stack(), withLists ? &lists : nullptr, logger, false, nullptr)
    {
    }
    long Run(unsigned de, QxStdAutoPtr<QxSpxObject>& out) { return context.ProcessInternal(de, out); }

    QxSpxStack stack;
    QxIgesAITEPAHandler lists;
    KeepLogger logger;
    QxSpxIges context;
};

inline point P(double x, double y, double z)
{
    point p;
    p.x = x;
    p.y = y;
    p.z = z;
    return p;
}

inline void ExpectPoint(point const& p, double x, double y, double z, double tolerance = 1e-12)
{
    EXPECT_NEAR(x, p.x, tolerance);
    EXPECT_NEAR(y, p.y, tolerance);
    EXPECT_NEAR(z, p.z, tolerance);
}

template <class T>
T const* First(QxSpxObject const* object)
{
    return FindAttribute<T>(object->GetFirstAttribute());
}

} // namespace igesin

#endif
