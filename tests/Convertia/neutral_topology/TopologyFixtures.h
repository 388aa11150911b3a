#ifndef TOPOLOGYFIXTURES_H
#define TOPOLOGYFIXTURES_H

// Hand-checkable trimmed planes for the neutral topology tests.

#include "QxSpxCollection.h"
#include "support/NeutralTestSupport.h"
#include "support/TopologyTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace topology_test {

using neutral_test::P;
using topology_support::NewPlane;
using topology_support::NewRectangle;

inline double const kIdentity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

inline QxSpxPlane* NewInfinitePlane()
{
    QxSpxPlane* plane = new QxSpxPlane;
    EXPECT_EQ(1000, plane->SetPlane(P(0, 0, 0), P(0, 0, 1)));
    return plane;
}

// The square plate [0, 4]^2 with the square hole [1, 2]^2; model and
// parameter loops coincide because the plane's parameters are x and y.
inline QxSpxTrimmedSurface* NewPlateWithHole()
{
    QxSpxTrimmedSurface* face = new QxSpxTrimmedSurface(NewPlane(0, 4, 0, 4), true);
    QxSpxTrimLoop* outer =
        new QxSpxTrimLoop(NewRectangle(0, 4, 0, 4), NewRectangle(0, 4, 0, 4), 3, true);
    QxSpxTrimLoop* hole =
        new QxSpxTrimLoop(NewRectangle(1, 2, 1, 2, true), NewRectangle(1, 2, 1, 2, true), 1, true);
    EXPECT_EQ(1000, face->AddTrimLoop(hole, true));
    EXPECT_EQ(1000, face->AddOuterTrimLoop(outer, true));
    face->MarkTrimLoopsCorrectlyOriented();
    return face;
}

inline QxSpxNameProperty* NewName(char const* text)
{
    QxSpxNameProperty* name = new QxSpxNameProperty;
    EXPECT_EQ(1000, name->SetName(QxStdString(text)));
    return name;
}

// Curve and surface boxes of the neutral model are 0.001 wider on each side
// than the geometry; pad 0 checks a box made here exactly.
inline void ExpectBox(minmaxbox const& b, double x0, double x1, double y0, double y1, double z0, double z1,
                      double pad = 0.001)
{
    double const tolerance = 1e-9;
    EXPECT_NEAR(x0 - pad, b.xmin, tolerance);
    EXPECT_NEAR(x1 + pad, b.xmax, tolerance);
    EXPECT_NEAR(y0 - pad, b.ymin, tolerance);
    EXPECT_NEAR(y1 + pad, b.ymax, tolerance);
    EXPECT_NEAR(z0 - pad, b.zmin, tolerance);
    EXPECT_NEAR(z1 + pad, b.zmax, tolerance);
}

template <class T>
long ReadTyped(std::string const& text, stacks* workspace, QxStdAutoPtr<T>& holder)
{
    neutral_test::StringInput input(text);
    QxLowLevelAsciiReader reader(true);
    reader.AttachInput(input);
    return UnSerialize(reader, workspace, holder);
}

} // namespace topology_test

#endif
