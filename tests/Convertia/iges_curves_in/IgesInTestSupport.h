#ifndef IGESINTESTSUPPORT_H
#define IGESINTESTSUPPORT_H

// A small IGES file model built in memory, its import context, and a call of
// one entity's processing, for the tests of the curve, point and analytic
// surface processors.

#include "QxSpxCurve.h"
#include "QxSpxIges.h"
#include "QxSpxIgesProcessor.h"
#include "QxSpxSurface.h"
#include "support/IgesMemoryModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace igesin {

using igesmodel::E;
using igesmodel::I;
using igesmodel::Logger;
using igesmodel::R;
using igesmodel::S;
using igesmodel::Value;
using igesmodel::Values;

// Options of one entity's directory entry.
struct Entry {
    int form = 0;
    int use = 0;
    int subordinate = 0;
    int matrix = 0;
};

class Model : public igesmodel::MemoryModel {
public:
    Model() { file.GetGlobalSection().resolution = 1e-6; }

    // Adds an entity at the next odd DE number and answers that number.
    unsigned Add(int type, Values const& values, Entry const& options = Entry())
    {
        igesmodel::EntryFields fields;
        fields.form = options.form;
        fields.use = options.use;
        fields.subordinate = options.subordinate;
        fields.transform = options.matrix;
        return AddEntity(type, values, fields);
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
};

using igesmodel::Distance;
using igesmodel::Import;
using igesmodel::P;

// The curve's point at the start, end or a fraction of its parameter range.
inline point At(QxSpxCurve const& c, double fraction)
{
    double t0 = 0.0, t1 = 0.0;
    EXPECT_EQ(1000, c.GetParameterRange(t0, t1));
    point p = P(NAN, NAN, NAN);
    EXPECT_EQ(1000, c.Evaluate(t0 + fraction * (t1 - t0), p));
    return p;
}

} // namespace igesin

#endif
