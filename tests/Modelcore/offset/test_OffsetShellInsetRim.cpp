// An inward shell opened at a face that meets a kept face along an edge
// that is concave seen from outside: the floor of a step or of a pocket, or
// the top of a box around a boss standing on it. The opened face stays where
// it is while the kept face moves into the material, away from it, so the
// two leave a strip of the opened face's surface between them: the rim of
// the opening. Left open, the shell came back incomplete with open edges.

#include "support/GkSolidFixtures.h"
#include "support/GkSolidMeasure.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkInterface.h"
#include "GkSurface.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
namespace inset_rim {

constexpr double kPi = 3.141592653589793;

// Each input is the 2-box at (0, 0, 0)-(2, 2, 2) less or with a tool; its
// face in the plane z = opened is opened and the rest shelled inward by t =
// 0.1. The shell is the input less the cavity: every kept face moved t into
// the material, the opened face where it stands, the rim flush with it, and
// a quarter-round of radius t along every concave edge between two kept
// faces.
struct Row {
    const char* name;
    int tool;             // 1 a cylinder united, 2 a cube taken away
    GkVector3d at;        // the cylinder's base centre, or the cube's centre
    double size;          // the cylinder's radius, or the cube's side
    double height;        // the cylinder's height
    double opened;        // z of the opened face
    double volume;
};

// The step: the cube of side 2 at (2, 1, 2) takes x > 1, z > 1 away; the
// cavity is the lower part [0.1, 1.9]^2 x [0.1, 1] and the upper part
// [0.1, 0.9] x [0.1, 1.9] x [1, 1.9] of a solid of 6.
double step() { return 6.0 - (1.8 * 1.8 * 0.9 + 0.8 * 1.8 * 0.9); }

// The pocket [0.5, 1.5]^2 x [1, 2]: above its floor the cavity is the square
// [0.1, 1.9]^2 less the pocket grown by t with round corners, 1 + 4t + pi t^2.
double pocket()
{
    double const t = 0.1;
    double const ring = 1.8 * 1.8 - (1.0 + 4.0 * t + kPi * t * t);
    return 7.0 - (1.8 * 1.8 * 0.9 + ring * 0.9);
}

// The boss: a cylinder of radius 0.55 on (1, 1) up to z = 2.5. Its wall moves
// in to 0.45 and its top down to 2.4; the tube that is left rests on the
// cavity by the rim, the ring 0.45 < r < 0.55 in z = 2.
double boss()
{
    double const input = 8.0 + kPi * 0.55 * 0.55 * 0.5;
    return input - (1.8 * 1.8 * 1.9 + kPi * 0.45 * 0.45 * 0.4);
}

GkBrep* build(GkInterface& facade, const GkContext& context, const Row& row)
{
    GkBrep* brep = gktest::box(context, GkVector3d(1, 1, 1), 2.0);
    GkBrep* tool = row.tool == 1 ? gktest::cylinder(context, row.at, row.size, row.height)
                                 : gktest::box(context, row.at, row.size);
    CBooleanData request;
    request.Operation = row.tool == 1 ? 0 : 2;
    GkTA<GkBrep*> pieces(context);
    GkBrep* result = nullptr;
    long const status = facade.BrepsBoolean(context, brep, tool, request, 0, 0, 0, result, pieces);
    for (unsigned long i = 0; i < pieces.GetSize(); ++i)
        delete pieces[i];
    return status == 1000 ? result : nullptr;
}

GkFace* plane_at(const GkContext& context, GkBrep* brep, double z)
{
    GkTA<GkFace*> faces(context);
    brep->GetFaces(faces);
    GkFace* found = nullptr;
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkExtent3d box;
        if (!faces[i]->GetSurface() || !faces[i]->GetSurface()->IsKindOf(GK_TYPE_PLANE) ||
            faces[i]->CalculateBoundingBox(box) != 1000)
            continue;
        if (std::fabs(box.GetMin().z - z) < 1e-9 && std::fabs(box.GetMax().z - z) < 1e-9) {
            if (found)
                return nullptr;
            found = faces[i];
        }
    }
    return found;
}

TEST(OffsetShellInsetRim, AnInwardShellOpenedAtAFloorIsAClosedSolid)
{
    Row const rows[] = {
        {"a step opened at its lower face", 2, GkVector3d(2, 1, 2), 2.0, 0.0, 1.0, step()},
        {"a pocket opened at its floor", 2, GkVector3d(1, 1, 1.5), 1.0, 0.0, 1.0, pocket()},
        {"a box opened around a boss", 1, GkVector3d(1, 1, 1), 0.55, 1.5, 2.0, boss()},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        GkContext context{1000, 200, 200, 200};
        GkInterfaceCallbacks hooks(&context);
        GkInterface facade(hooks);
        GkBrep* brep = build(facade, context, row);
        ASSERT_NE(nullptr, brep);
        GkTA<GkFace*> chosen(context);
        GkFace* opened = plane_at(context, brep, row.opened);
        ASSERT_NE(nullptr, opened);
        chosen.Add(opened);
        int incomplete = 1;
        GkBrep* result = nullptr;
        EXPECT_EQ(1000, facade.OffsetOrShellBrep(context, brep, 1, 0, 0, 0, -0.1, chosen, 1e-6, incomplete, result,
                                                 0));
        ASSERT_NE(nullptr, result);
        EXPECT_EQ(0, incomplete);
        EXPECT_EQ(1000, result->ValidatePointers());
        EXPECT_EQ(1, result->IsManifoldSolid());
        gktest::SolidMeasure const m = gktest::MeasureSolid(result);
        ASSERT_EQ(1000, m.status);
        EXPECT_EQ(0ul, m.lamina);
        EXPECT_NEAR(row.volume, m.volume, 1e-9);
        if (result != brep)
            delete result;
        delete brep;
    }
}

} // namespace inset_rim
} // namespace
