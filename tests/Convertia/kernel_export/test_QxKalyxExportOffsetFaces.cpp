// Solids with a face on an offset surface whose base has a collapsed side,
// written through the host's entry points and read back. STEP and SAT carry
// the offset as a B-spline approximation of it, IGES as an offset surface:
// every format must give the solid back at its volume and area.

#include "PrismRoundTrip.h"


#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkOffsetSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

// The file's own namespace keeps its helpers apart from the other files'
// of a combined build.
namespace offset_faces_tests {

namespace {

GkContext& Context()
{
    static GkContext context(1000, 200, 200, 200);
    return context;
}

double const kLift = 0.1;
double const kShare = 0.875; // of the patch's u range the face covers

// The bilinear patch over [0, 1]^2 at height kLift with S(0, 0) = (0, 1),
// S(0, 1) = (0, 0) and its side u = 1 collapsed onto (2, 0.5), as a
// modelling operation leaves one: the two corners there a rounding error
// apart, so the partial along that side is noise. Su x Sv points down.
GkBSplineSurface* Wedge(double apart)
{
    GkBSplineSurface* surface = nullptr;
    EXPECT_EQ(GkBSplineSurface::CreateBilinearSurface(Context(), GkVector3d(0, 1, kLift), GkVector3d(2, 0.5, kLift),
                                                      GkVector3d(0, 0, kLift), GkVector3d(2, 0.5 + apart, kLift),
                                                      surface),
              1000);
    return surface;
}

// The prism of height 1 over the trapezoid the patch's part u in [0, kShare]
// covers, (0, 0), (2 kShare, kShare / 2), (2 kShare, 1 - kShare / 2), (0, 1),
// its bottom on the patch offset by kLift down onto z = 0, every other face
// a plane.
GkBrep* Prism(double apart)
{
    double const f = kShare;
    double const xy[4][2] = {{0, 0}, {2 * f, 0.5 * f}, {2 * f, 1 - 0.5 * f}, {0, 1}};
    GkBSplineSurface* base = Wedge(apart);
    if (!base)
        return nullptr;
    return prismtrip::PrismOnPatch(Context(), xy, new (Context()) GkOffsetSurface(kLift, *base, 1), f);
}

class OffsetFaces : public prismtrip::RoundTrip {
protected:
    OffsetFaces() : RoundTrip("offset_faces") {}
};

} // namespace

TEST_F(OffsetFaces, AnOffsetOverACollapsedSideComesBackInEveryFormat)
{
    double const f = kShare;
    double const volume = f * (2 - f);
    double const area = 2 * f * (2 - f) + 1 + (1 - f) + 2 * f * std::sqrt(4.25);
    // The corners of the collapsed side exactly together, and 1e-15 apart.
    for (double apart : {0.0, 1e-15}) {
        SCOPED_TRACE(apart);
        std::unique_ptr<GkBrep> solid(Prism(apart));
        ASSERT_TRUE(solid);
        prismtrip::Measured const before = prismtrip::Measure(solid.get());
        ASSERT_EQ(before.faces, 6ul);
        ASSERT_EQ(before.lamina, 0ul);
        ASSERT_NEAR(before.volume, volume, 1e-9);
        ASSERT_NEAR(before.area, area, 1e-9);
        for (prismtrip::ReadBack const& back : WriteAndReadBack(Context(), solid.get(), "o"))
            prismtrip::ExpectWholePrism(back, volume, 1e-6 * volume, area, 1e-6 * area);
    }
}

} // namespace offset_faces_tests
