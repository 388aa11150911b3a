// Mass properties from the mesh of a torus at chord heights down to a
// millionth: the mesh must follow the chord asked for however small it is,
// since an untested leaf is far coarser than any chord the caller could mean.

#include "GkAxis2Placement.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkPrimitiveCreation.h"
#include "GkRegion.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

double const pi = 3.141592653589793;

struct ChordCase {
    double R, r, chord;
};

TEST(TessFineChord, TorusPropertiesFollowTheChordOrAreRefused)
{
    // A small torus keeps the finest chords a few thousand triangles.
    ChordCase const cases[] = {
        {2.0, 1.0, 1e-2}, {2.0, 1.0, 1e-3}, {0.02, 0.01, 1e-5}, {0.002, 0.001, 1e-6}, {0.002, 0.001, 5e-7},
    };
    for (ChordCase const& c : cases) {
        GkContext ctx(1000, 200, 200, 200);
        std::unique_ptr<GkBrep> brep(new (ctx) GkBrep);
        brep->SetTolerance(1e-9);
        GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
        ASSERT_EQ(1000, builder.CreateTorus(c.R, c.r, 0.0, 360.0, GkAxis2Placement())) << c.R << " " << c.chord;
        double area = 0, volume = 0;
        GkVector3d centroid;
        long const status = brep->ComputeProperties(GkVector3d(0, 0, 0), area, volume, centroid, nullptr, 0.0, 0.0,
                                                    c.chord, 0.0, 0.0);
        if (status != 1000)
            continue; // a refusal is sound; a coarse mesh handed out as an answer is not
        double const exactArea = 4.0 * pi * pi * c.R * c.r, exactVolume = 2.0 * pi * pi * c.R * c.r * c.r;
        // An inscribed mesh falls short by at most 8h/(3r) of the volume and
        // 4h/(3r) of the area, h the chord height and r the tube's radius.
        double const h = c.chord / c.r;
        EXPECT_LE(volume, exactVolume * (1.0 + 1e-9)) << c.R << " " << c.chord;
        EXPECT_GE(volume, exactVolume * (1.0 - 8.0 * h / 3.0)) << c.R << " " << c.chord;
        EXPECT_LE(area, exactArea * (1.0 + 1e-9)) << c.R << " " << c.chord;
        EXPECT_GE(area, exactArea * (1.0 - 4.0 * h / 3.0)) << c.R << " " << c.chord;
    }
}

} // namespace
