#ifndef IGES_SURFACES_IN_IGESMODEL_H
#define IGES_SURFACES_IN_IGESMODEL_H

// A small IGES file model filled in memory, entity by entity, a logger that
// keeps what it is sent, and the import context over the model.

#include "QxSpxIges.h"
#include "QxSpxIgesProcessor.h"
#include "support/IgesMemoryModel.h"
#include "support/KeepLogger.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace igesin {

typedef igesmodel::Value V;

struct Options {
    int form = 0;
    int transform = 0;
    int subordinate = 0;
    int use = 0;
    int color = 0;
};

class Model : public igesmodel::MemoryModel {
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
        igesmodel::EntryFields fields;
        fields.form = options.form;
        fields.transform = options.transform;
        fields.subordinate = options.subordinate;
        fields.use = options.use;
        fields.color = options.color;
        return AddEntity(type, values, fields);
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
};

using qxtest::KeepLogger;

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

using igesmodel::P;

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
