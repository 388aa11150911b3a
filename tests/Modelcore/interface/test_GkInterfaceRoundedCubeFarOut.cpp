// Every edge of a unit cube rounded through the modelling interface, as a
// host does it, with the cube at the origin and far out along a diagonal.
// Far out, the parameters of the blends' end points, found by inverting
// points with large coordinates, carry those coordinates' rounding. An end
// section whose parameter line missed the blend's iso line by that rounding
// alone was approximated, then taken for an arc fitted from its first span
// and left 2e-8 off the blend, some 200 units in the last place of its
// coordinates: the cube 1e6 out came 2.9e-9 of its volume short.

#include "GkAxis2Placement.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkFace.h"
#include "GkInterface.h"
#include "GkPrimitiveCreation.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>

namespace {

constexpr double kPi = 3.141592653589793;

// The unit cube with its least corner at distance along (1, 1, 1), every
// edge rounded with radius r: each edge picked at its midpoint.
long my_rounded_cube(GkContext const& context, double distance, double r, GkBrep*& cube, double& corner)
{
    corner = distance / std::sqrt(3.0);
    cube = new (context) GkBrep;
    GkAxis2Placement placement;
    placement.SetCanonical(GkVector3d(corner, corner, corner), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
    long status = GkPrimitiveCreation(cube->GetInfiniteRegion(), 0).CreateBox(1, 1, 1, placement);
    GkInterfaceCallbacks hooks(&context);
    GkInterface modeller(hooks);
    GkTA<CFilletSet*> sets(context);
    GkTA<double> none(context);
    int set = -1;
    GkVector3d const centre(corner + 0.5, corner + 0.5, corner + 0.5);
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 4 && status == 1000; ++side) {
            double offset[3];
            offset[axis] = 0.0;
            offset[(axis + 1) % 3] = side & 1 ? 0.5 : -0.5;
            offset[(axis + 2) % 3] = side & 2 ? 0.5 : -0.5;
            GkVector3d const midpoint = centre + GkVector3d(offset[0], offset[1], offset[2]);
            unsigned long edge = 0;
            status = modeller.GetBrepEdgeIndex(cube, midpoint, edge);
            if (status == 1000)
                status = GkInterface::AddEdgeUnique(cube, edge, sets, set, r, none, none, 0, 0, 1.0, 0, 0.0, 100.0,
                                                    midpoint);
        }
    if (status == 1000)
        status = modeller.PostProcess(context, cube, sets, 0, 0, 0, nullptr);
    for (unsigned long i = 0; i < sets.GetSize(); ++i)
        delete sets[i];
    return status;
}

TEST(InterfaceRoundedCubeFarOut, EveryEdgeRoundedKeepsItsVolumeToTheRoundingOfItsCoordinates)
{
    GkContext context{1000, 200, 200, 200};
    double const r = 0.1, a = 1.0 - 2.0 * r;
    // The cube of side a grown by r: faces, quarter cylinders, eighth balls.
    double const volume = a * a * a + 6.0 * a * a * r + 3.0 * kPi * a * r * r + 4.0 / 3.0 * kPi * r * r * r;
    double const area = 6.0 * a * a + 6.0 * kPi * a * r + 4.0 * kPi * r * r;
    for (double const distance : {0.0, 1e4, 1e6}) {
        SCOPED_TRACE(distance);
        GkBrep* cube = nullptr;
        double corner = 0.0;
        long const status = my_rounded_cube(context, distance, r, cube, corner);
        std::unique_ptr<GkBrep> owner(cube);
        ASSERT_EQ(1000, status);
        EXPECT_EQ(1000, cube->ValidatePointers());
        EXPECT_EQ(1, cube->IsManifoldSolid());
        GkTA<GkFace*> faces(context);
        cube->GetFaces(faces);
        EXPECT_EQ(26u, faces.GetSize()); // 6 faces, 12 blends, 8 corners
        GkMassPropertyBehavior behavior;
        double measuredArea = 0.0, measuredVolume = 0.0, mass = 0.0;
        GkTA<GkVector3d> moments(context);
        ASSERT_EQ(1000, cube->ComputePreciseProperties(1e-9, GkVector3d(0, 0, 0), behavior, measuredArea,
                                                       measuredVolume, mass, moments));
        // Coordinates near the corner hold half a unit in their last place,
        // which moves every face, blend and corner by as much; what is built
        // from them is held to eight such units over the unit cube (1.0e-9
        // relative at 1e6), and at the origin to the integration's accuracy.
        double const bound = 1e-12 + 8.0 * DBL_EPSILON * (corner + 1.0);
        EXPECT_NEAR(volume, std::fabs(measuredVolume), bound * volume);
        EXPECT_NEAR(area, measuredArea, bound * area);
    }
}

} // namespace
