// Face-to-face fillets through the facade: what is refused before any
// fillet is tried, and the end-patch matching of two solvers.

#include "GkBrep.h"
#include "GkContext.h"
#include "GkFace.h"
#include "GkFilletSolver.h"
#include "GkFilletStandardSolver.h"
#include "GkInterface.h"
#include "support/GkSolidFixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(InterfaceSurfaceFillets, RefusalsBeforeAnyFillet)
{
    GkContext context{1000, 200, 200, 200};
    GkInterfaceCallbacks hooks(&context);
    GkInterface facade(hooks);
    std::unique_ptr<GkBrep> box(gktest::box(context, GkVector3d(0, 0, 0), 2.0));
    GkTA<GkFace*> faces(context);
    box->GetFaces(faces);
    GkTA<double> parameters(context), radii(context);
    radii.Add(0.2);
    radii.Add(0.4);
    GkBrep* result = nullptr;
    struct Row {
        GkFace* a;
        GkFace* b;
        unsigned long kind;
        long status;
    } const rows[] = {
        {nullptr, faces[1], 0, 1006},  // no first face
        {faces[0], nullptr, 0, 1006},  // no second face
        {faces[0], faces[1], 1, 1001}, // a constant distance takes one value
        {faces[0], faces[1], 7, 1001}, // no such kind
    };
    for (Row const& row : rows) {
        EXPECT_EQ(row.status, facade.SurfaceFilleting(context, row.a, row.b, GkVector3d(0, 0, 2), GkVector3d(2, 0, 0),
                                                      parameters, radii, 0, row.kind, 1e-6, 1.5, 0, 0, result,
                                                      nullptr))
            << row.kind;
        EXPECT_EQ(nullptr, result);
    }
    // The faces' B-rep keeps its edit switch.
    EXPECT_EQ(0, box->EditInProgressFlag());
}

TEST(InterfaceSurfaceFillets, GapMatchingNeedsBothPatches)
{
    GkContext context{1000, 200, 200, 200};
    EXPECT_EQ(1006, my_examine_n_fix_gap(nullptr, nullptr, 1e-6));
    // Solvers that traced nothing have no end patches to match.
    std::unique_ptr<GkBrep> box(gktest::box(context, GkVector3d(0, 0, 0), 2.0));
    GkTA<GkFace*> faces(context);
    box->GetFaces(faces);
    GkSurface const& s0 = *faces[0]->GetSurface();
    GkSurface const& s1 = *faces[2]->GetSurface();
    std::unique_ptr<GkConstantRadiusFS> a(new (context) GkConstantRadiusFS(context, 1e-6, 0.1, 1e-3, 0.2, 0.2, s0, s1, 1, 1));
    std::unique_ptr<GkConstantRadiusFS> b(new (context) GkConstantRadiusFS(context, 1e-6, 0.1, 1e-3, 0.2, 0.2, s0, s1, 1, 1));
    EXPECT_EQ(1006, my_examine_n_fix_gap(a.get(), b.get(), 1e-6));
}

} // namespace
