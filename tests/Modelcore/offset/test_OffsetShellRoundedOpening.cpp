// An outward shell of a box with one rounded edge, opened at a face the
// rounding runs into tangentially (or at the rounding itself). Across such a
// tangent edge the kept face moves out while the opened face stays where it
// is, so the two offset edges lie the shell's thickness apart: that gap is
// the rim of the opening and has to be closed like any other rim, or the
// shell comes back incomplete with open edges along it.

#include "support/GkSolidFixtures.h"
#include "support/GkSolidMeasure.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkInterface.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
namespace rounded_opening {

constexpr double kPi = 3.141592653589793;
constexpr double kRadius = 0.14089480129825277;
constexpr double kThickness = 0.1;

// The shell is the sweep of every kept face along its normal through the
// thickness t, plus the quarter-round wedge along every edge between two
// kept faces and the octant of a ball at every box corner that no opened
// face touches. The 2-box's edge y = 2, z = 0 is rounded with radius r, so:
//   planes next to the rounding: 2 x (2 - r); its two end faces:
//   4 - (1 - pi/4) r^2; the other two planes: 4;
//   the rounding's own sweep: (pi/2) (2 r t + t^2) over its length 2;
//   a straight wedge: length x pi t^2 / 4; a wedge along the rounding's
//   quarter-circle end of radius r: (pi r / 2) pi t^2 / 4 + pi t^3 / 6;
//   a corner: pi t^3 / 6.
double shell_opened_at_tangent_plane()
{
    double const r = kRadius, t = kThickness;
    double const ends = 4.0 - (1.0 - kPi / 4.0) * r * r;
    double const sweeps = t * (2.0 * (2.0 - r) + 2.0 * ends + 8.0) + kPi / 2.0 * (2.0 * r * t + t * t);
    // Kept edges: the other tangent plane's two with the end faces (2 - r),
    // six of length 2, and the rounding's two quarter-circle ends; the
    // corners are the four away from the opened plane.
    double const straight = 2.0 * (2.0 - r) + 6.0 * 2.0;
    double const wedges = straight * kPi * t * t / 4.0 + 2.0 * (kPi * r / 2.0 * kPi * t * t / 4.0 + kPi * t * t * t / 6.0);
    return sweeps + wedges + 4.0 * kPi * t * t * t / 6.0;
}

double shell_opened_at_rounding()
{
    double const r = kRadius, t = kThickness;
    double const ends = 4.0 - (1.0 - kPi / 4.0) * r * r;
    double const sweeps = t * (4.0 * (2.0 - r) + 2.0 * ends + 8.0);
    // Kept edges: the tangent planes' four with the end faces (2 - r) and
    // the seven of length 2; the corners are the six the rounding leaves.
    double const straight = 4.0 * (2.0 - r) + 7.0 * 2.0;
    return sweeps + straight * kPi * t * t / 4.0 + 6.0 * kPi * t * t * t / 6.0;
}

GkFace* face_where(const GkContext& context, GkBrep* brep, bool (*pick)(const GkExtent3d&))
{
    GkTA<GkFace*> faces(context);
    brep->GetFaces(faces);
    GkFace* found = nullptr;
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkExtent3d box;
        if (faces[i]->CalculateBoundingBox(box) == 1000 && pick(box)) {
            if (found)
                return nullptr;
            found = faces[i];
        }
    }
    return found;
}

TEST(OffsetShellRoundedOpening, AnOutwardShellOpenedNextToARoundingIsAClosedSolid)
{
    struct Row {
        const char* name;
        bool (*pick)(const GkExtent3d&);
        double volume;
    };
    Row const rows[] = {
        {"the plane y = 2", [](const GkExtent3d& b) { return b.GetMin().y > 2.0 - 1e-9; },
         shell_opened_at_tangent_plane()},
        {"the plane z = 0", [](const GkExtent3d& b) { return b.GetMax().z < 1e-9; }, shell_opened_at_tangent_plane()},
        {"the rounding",
         [](const GkExtent3d& b) { return b.GetMin().y > 1.0 && b.GetMax().z < 1.0 && b.GetMax().z > 1e-9; },
         shell_opened_at_rounding()},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        GkContext context{1000, 200, 200, 200};
        GkInterfaceCallbacks hooks(&context);
        GkInterface facade(hooks);
        GkBrep* brep = gktest::box(context, GkVector3d(1, 1, 1), 2.0);
        GkTA<CFilletSet*> sets(context);
        GkTA<double> none(context);
        int set = -1;
        ASSERT_EQ(1000, GkInterface::AddEdgeUnique(brep, 1, sets, set, kRadius, none, none, 0, 0, 1.0, 0, 0.0, 100.0,
                                                   GkVector3d(0, 0, 0)));
        ASSERT_EQ(1000, facade.PostProcess(context, brep, sets, 0, 0, 0, nullptr));
        for (unsigned long i = 0; i < sets.GetSize(); ++i)
            delete sets[i];
        // The rounded box is exact: 8 less the two corners the rounding cuts off.
        ASSERT_NEAR(8.0 - 2.0 * (1.0 - kPi / 4.0) * kRadius * kRadius, gktest::MeasureSolid(brep).volume, 1e-9);

        GkTA<GkFace*> chosen(context);
        GkFace* opened = face_where(context, brep, row.pick);
        ASSERT_NE(nullptr, opened);
        chosen.Add(opened);
        int incomplete = 1;
        GkBrep* result = nullptr;
        EXPECT_EQ(1000, facade.OffsetOrShellBrep(context, brep, 1, 0, 0, 0, kThickness, chosen, 1e-6, incomplete,
                                                 result, 0));
        ASSERT_NE(nullptr, result);
        EXPECT_EQ(0, incomplete);
        EXPECT_EQ(1000, result->ValidatePointers());
        EXPECT_EQ(1, result->IsManifoldSolid());
        gktest::SolidMeasure const m = gktest::MeasureSolid(result);
        ASSERT_EQ(1000, m.status);
        EXPECT_EQ(0ul, m.lamina);
        EXPECT_NEAR(row.volume, m.volume, 1e-8 * row.volume);
        if (result != brep)
            delete result;
        delete brep;
    }
}

} // namespace rounded_opening
} // namespace
