// A union with a cylinder that touches a box face along a line: the contact
// line stands in the cylinder's side face as a slit (one edge the face runs
// along both ways). The slit bounds no area, so the face is meshed without it
// and the solid is measured as if the two only came close.

#include "GkBrep.h"
#include "GkContext.h"
#include "GkFace.h"
#include "GkMerge.h"
#include "support/GkSolidFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct SlitMeasure {
    long status = 0;
    long properties = 0;
    unsigned long faces = 0;
    double area = 0.0;
    double volume = 0.0;
};

// The 2-box at the origin united with a cylinder of radius 0.5 along z whose
// axis is at y (1.5 touches the face y = 1 along the line x = 0).
SlitMeasure UniteWithCylinderAt(double y)
{
    SlitMeasure m;
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* a = gktest::box(ctx, GkVector3d(0, 0, 0), 2.0);
    GkBrep* b = gktest::cylinder(ctx, GkVector3d(0, y, -2), 0.5, 4.0);
    GkBrep* result = nullptr;
    {
        GkMerge merge(ctx, a, b, 1e-6, 0.3490658503988659);
        m.status = merge.ManifoldBoolean((GkBooleanOperationType)0, result);
    }
    GkBrep* r = result ? result : a;
    GkTA<GkFace*> faces(ctx);
    r->GetFaces(faces);
    m.faces = faces.GetSize();
    GkVector3d centroid;
    m.properties = r->ComputeProperties(GkVector3d(0, 0, 0), m.area, m.volume, centroid, nullptr, 0, 0, 0, 0, 0);
    delete r;
    if (m.status != 1000)
        delete b;
    return m;
}

TEST(UberTessSlit, AUnionTouchingAlongALineIsMeasuredLikeTheApartOne)
{
    SlitMeasure const touching = UniteWithCylinderAt(1.5);
    SlitMeasure const apart = UniteWithCylinderAt(1.51);
    ASSERT_EQ(1000, touching.status);
    ASSERT_EQ(1000, apart.status);
    EXPECT_EQ(10u, touching.faces); // the box face split along the contact line
    EXPECT_EQ(9u, apart.faces);
    ASSERT_EQ(1000, apart.properties);
    ASSERT_EQ(1000, touching.properties);
    // The contact adds no volume and no area: box and cylinder as apart.
    EXPECT_NEAR(apart.volume, touching.volume, 1e-6);
    EXPECT_NEAR(apart.area, touching.area, 1e-6);
    double const pi = 3.14159265358979323846;
    EXPECT_NEAR(8.0 + pi * 0.25 * 4.0, touching.volume, 0.01 * touching.volume);
}

} // namespace
