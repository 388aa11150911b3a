// Small cones far from the origin: a millimetre cone a hundred kilometres
// out is well above the builder's coincidence tolerance (1e-12 of its
// coordinates, 2e-7 here) and is built as at the origin. The flat end
// face's side used to be judged from the turned surface's normal where the
// profile leaves the axis, which that far out is rounding alone.

#include "GkAxis2Placement.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkFace.h"
#include "GkPrimitiveCreation.h"
#include "GkTArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

TEST(PrimitiveFarCones, AMillimetreConeFarOutIsBuiltAsAtTheOrigin)
{
    double const kPi = 3.141592653589793;
    double const s = 1e-3;
    struct Row {
        char const* name;
        double top;
        unsigned long faces;
    };
    Row const rows[] = {{"cone to an apex", 0.0, 2}, {"frustum", 0.5 * s, 3}, {"cylinder", s, 3}};
    for (Row const& row : rows) {
        {
            double const d = 1e5;
            SCOPED_TRACE(row.name);
            GkContext ctx{1000, 200, 200, 200};
            std::unique_ptr<GkBrep> brep(new (ctx) GkBrep);
            brep->SetTolerance(1e-9);
            GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
            GkAxis2Placement placement;
            ASSERT_EQ(1000, placement.SetCanonical(GkVector3d(d, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
            ASSERT_EQ(1000, builder.CreateCone(s, s, row.top, 0.0, 360.0, placement));
            GkTA<GkFace*> faces(ctx);
            brep->GetFaces(faces);
            EXPECT_EQ(row.faces, faces.GetSize());
            EXPECT_EQ(1000, brep->ValidatePointers());
            EXPECT_EQ(1, brep->IsManifoldSolid());
            GkMassPropertyBehavior behavior;
            double area = 0.0, volume = 0.0, mass = 0.0;
            GkTA<GkVector3d> moments(ctx);
            ASSERT_EQ(1000, brep->ComputePreciseProperties(1e-9, GkVector3d(d, 0, 0), behavior, area, volume, mass,
                                                           moments));
            double const expected = kPi * s * (s * s + s * row.top + row.top * row.top) / 3.0;
            // The coordinates' rounding over the size: 1e-16 * 1e5 / 1e-3.
            EXPECT_NEAR(expected, std::fabs(volume), 1e-7 * expected);
        }
    }
}

} // namespace
