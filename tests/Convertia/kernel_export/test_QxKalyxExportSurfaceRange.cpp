// Solids with a B-spline face whose surface runs over parameters other than
// [0, 1], written through the host's entry points as STEP, IGES and SAT and
// read back: every face comes back and the solid keeps its volume and area.
// The surface's knots go into the file as they are, so the reader meets the
// same short range; a side of it collapsed to a point lies off the face.

#include "PrismRoundTrip.h"

#include "QxKalyxSpxObject.h"

#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

// The file's own namespace keeps its helpers apart from the other files'
// of a combined build.
namespace surface_range_tests {

namespace {

GkContext& Context()
{
    static GkContext context(1000, 200, 200, 200);
    return context;
}

// The bilinear patch over [0, range] x [0, 1] with S(0, 0) = (0, 1, 0),
// S(0, 1) = the origin and its far side u = range collapsed to (2, 0.5, 0):
// Su x Sv points down -z.
GkBSplineSurface* Wedge(double range)
{
    GkBSplineSurface* surface = nullptr;
    GkVector3d const apex(2, 0.5, 0);
    EXPECT_EQ(GkBSplineSurface::CreateBilinearSurface(Context(), GkVector3d(0, 1, 0), apex, GkVector3d(0, 0, 0), apex,
                                                      surface),
              1000);
    if (surface && range != 1.0) {
        EXPECT_EQ(surface->Reparameterize(GkExtent2d(GkVector2d(0, 0), GkVector2d(range, 1))), 1000);
    }
    return surface;
}

// The prism of height 1 over the trapezoid (0, 0), (1, 0.25), (1, 0.75),
// (0, 1): its bottom the near half u in [0, range / 2] of the wedge patch,
// every other face a plane. Volume 0.75, area 3 + 2 sqrt(1.0625).
GkBrep* Prism(double range)
{
    double const xy[4][2] = {{0, 0}, {1, 0.25}, {1, 0.75}, {0, 1}};
    return prismtrip::PrismOnPatch(Context(), xy, Wedge(range), 0.5 * range);
}

class SurfaceRange : public prismtrip::RoundTrip {
protected:
    SurfaceRange() : RoundTrip("surface_range") {}
};

} // namespace

// The singular-centre test takes the middle of the surface's own range; at
// (0.5, 0.5) a range [0, 0.25] is clamped onto the collapsed side.
TEST(SurfaceRangeCentre, ACollapsedSideOffTheMiddlePasses)
{
    for (double range : {1.0, 0.25, 4.0}) {
        std::unique_ptr<GkBSplineSurface> wedge(Wedge(range));
        ASSERT_TRUE(wedge);
        EXPECT_EQ(QxValidateSurface(wedge.get()), 1000) << range;
    }
}

TEST_F(SurfaceRange, APrismOnAShortRangeComesBackWhole)
{
    double const volume = 0.75, area = 3 + 2 * std::sqrt(1.0625);
    for (double range : {1.0, 0.25}) {
        SCOPED_TRACE(range);
        std::unique_ptr<GkBrep> solid(Prism(range));
        ASSERT_TRUE(solid);
        prismtrip::Measured const before = prismtrip::Measure(solid.get());
        ASSERT_EQ(before.faces, 6ul);
        ASSERT_EQ(before.lamina, 0ul);
        ASSERT_NEAR(before.volume, volume, 1e-9);
        ASSERT_NEAR(before.area, area, 1e-9);
        // The file's own unit: the writer's default is the kernel's.
        for (prismtrip::ReadBack const& back : WriteAndReadBack(Context(), solid.get(), "p"))
            prismtrip::ExpectWholePrism(back, volume, 1e-9, area, 1e-9);
    }
}

} // namespace surface_range_tests
