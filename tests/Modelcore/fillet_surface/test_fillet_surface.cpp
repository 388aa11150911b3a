// Fillets between faces that share no edge, between two bare surfaces, and
// along chains of tangent edges: the geometry of a rolled fillet, what is
// refused before any fillet is tried, and that the caller's surfaces are
// left as they were.

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkBrepData.h"
#include "GkContext.h"
#include "GkCylinder.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkFilletExecutive.h"
#include "GkFilletLaw.h"
#include "GkFilletSolver.h"
#include "GkPlane.h"
#include "GkVertex.h"
#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include <memory>

namespace {

using namespace gktest;

// The fillet faces an edge-loop run left in the model: those on plain
// B-spline surfaces (the solids' own faces lie on planes and cylinders).
struct Sampled {
    double worst = 0.0; // largest distance error from the fillet's spine
    GkVector3d low{1e20, 1e20, 1e20}, high{-1e20, -1e20, -1e20};
};

// Samples the surface on a 5 x 5 grid of its natural domain against the
// distance from the spine the fillet should keep.
template <class FromSpine> Sampled Sample(const GkSurface& surface, double radius, FromSpine fromSpine)
{
    Sampled out;
    GkExtent2d const D = surface.GetNaturalUVDomain();
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j) {
            GkVector3d p;
            EXPECT_EQ(1000, surface.EvaluatePoint(GkVector2d(D.GetMin().x + i * (D.GetMax().x - D.GetMin().x) / 4,
                                                             D.GetMin().y + j * (D.GetMax().y - D.GetMin().y) / 4),
                                                  p));
            out.worst = std::fmax(out.worst, std::fabs(fromSpine(p) - radius));
            out.low = GkVector3d(std::fmin(out.low.x, p.x), std::fmin(out.low.y, p.y), std::fmin(out.low.z, p.z));
            out.high = GkVector3d(std::fmax(out.high.x, p.x), std::fmax(out.high.y, p.y), std::fmax(out.high.z, p.z));
        }
    return out;
}

std::vector<GkSurface*> FilletSurfacesOf(GkBrep* brep)
{
    std::vector<GkSurface*> found;
    GkTA<GkFace*> faces(*brep->GetContext());
    brep->GetFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        if (faces[i]->GetSurface() && faces[i]->GetSurface()->GetType() == 15002)
            found.push_back(faces[i]->GetSurface());
    return found;
}

// The floor z = 0 (normal +z) and the wall x = 0 (normal +x) cross along the
// y axis without sharing an edge. Offset by signed radii a (floor) and b
// (wall) they meet on the line x = b, z = a, so the rolled fillet is the
// quarter cylinder of radius 1 about it from (b, y, 0) to (0, y, a).
struct FloorAndWall : ::testing::Test {
    GkContext ctx{1000, 200, 200, 200};
    GkPlane* Floor()
    {
        return Plane(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                     GkExtent2d(GkVector2d(-4, 0), GkVector2d(4, 3)));
    }
    GkPlane* Wall()
    {
        return Plane(ctx, GkVector3d(0, 0, 0), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1),
                     GkExtent2d(GkVector2d(0, -4), GkVector2d(3, 4)));
    }
    // A fresh model of the two faces: a successful run trims them.
    GkBrep* FloorAndWallModel(GkFace*& floor, GkFace*& wall)
    {
        std::unique_ptr<GkBrep> brep(new (ctx) GkBrep);
        GkPlane* floorPlane = Floor();
        GkPlane* wallPlane = Wall();
        if (brep->CreateFaceFromSurface(floorPlane, floorPlane->GetNaturalUVDomain(), floor) != 1000 ||
            brep->CreateFaceFromSurface(wallPlane, wallPlane->GetNaturalUVDomain(), wall) != 1000)
            return nullptr;
        return brep.release();
    }
    // Largest departure of the surface's samples from the radius about the
    // line x = b, z = a; also whether every sample lies between that line
    // and the two planes.
    static double RadiusError(const GkSurface& surface, double a, double b, int& between)
    {
        GkExtent2d const D = surface.GetNaturalUVDomain();
        double const r = std::fabs(a);
        double worst = 0.0;
        between = 1;
        for (int i = 0; i <= 6; ++i)
            for (int j = 0; j <= 6; ++j) {
                GkVector2d const uv(D.GetMin().x + i * (D.GetMax().x - D.GetMin().x) / 6.0,
                                    D.GetMin().y + j * (D.GetMax().y - D.GetMin().y) / 6.0);
                GkVector3d p;
                EXPECT_EQ(1000, surface.EvaluatePoint(uv, p));
                worst = std::fmax(worst, std::fabs(std::hypot(p.x - b, p.z - a) - r));
                if (p.x * b < -1e-7 || (p.x - b) * b > 1e-7 || p.z * a < -1e-7 || (p.z - a) * a > 1e-7)
                    between = 0;
            }
        return worst;
    }
};

// After a run the floor and the wall are cut back to the fillet's rails
// (x = b on the floor, z = a on the wall): one face is left of each, on the
// far side of its rail, and the model is still sound.
void ExpectTrimmedAtTheRails(GkBrep& model, double a, double b)
{
    EXPECT_EQ(1000, model.ValidatePointers());
    // Two open rectangles: each face lost its strip, none was split in two.
    EXPECT_EQ(1000, model.ValidateCounts(2, 8, 8, 0, 8, 0, 1, 2));
    EXPECT_EQ(0, model.EditInProgressFlag());
    GkTA<GkFace*> faces(*model.GetContext());
    model.GetFaces(faces);
    ASSERT_EQ(2ul, faces.GetSize());
    int seen[2] = {0, 0};
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkExtent3d box;
        ASSERT_EQ(1000, faces[i]->CalculateBoundingBox(box));
        EXPECT_NEAR(0.0, box.GetMin().y, 1e-6);
        EXPECT_NEAR(3.0, box.GetMax().y, 1e-6);
        int const isFloor = std::fabs(box.GetMax().z - box.GetMin().z) < 1e-6;
        ++seen[isFloor];
        // The floor keeps x from its rail outwards, the wall z from its.
        double const rail = isFloor ? b : a;
        double const low = isFloor ? box.GetMin().x : box.GetMin().z;
        double const high = isFloor ? box.GetMax().x : box.GetMax().z;
        EXPECT_NEAR(rail > 0.0 ? rail : -4.0, low, 1e-6) << (isFloor ? "floor" : "wall");
        EXPECT_NEAR(rail > 0.0 ? 4.0 : rail, high, 1e-6) << (isFloor ? "floor" : "wall");
    }
    EXPECT_EQ(1, seen[0]);
    EXPECT_EQ(1, seen[1]);
}

// Each sign picks the side of its face: four quadrants, one fillet each.
TEST_F(FloorAndWall, FaceToFaceFilletRollsTheRadius)
{
    double const signs[][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    for (auto const& sign : signs) {
        SCOPED_TRACE(testing::Message() << sign[0] << " " << sign[1]);
        GkFace *floor = nullptr, *wall = nullptr;
        std::unique_ptr<GkBrep> brep(FloorAndWallModel(floor, wall));
        ASSERT_TRUE(brep);
        GkFilletExecutive executive(ctx, nullptr, 0);
        std::unique_ptr<GkBrep> filletBrep(executive.GetFilletBrep());
        GkTA<GkFace*> first(ctx), second(ctx);
        first.Add(floor);
        second.Add(wall);
        unsigned long i1 = 0, i2 = 0;
        long const status = executive.ConstRadiusSurfaceFilleting(first, i1, second, i2, sign[0], sign[1],
                                                                  GK_BT_FIRST_PAIR, 0, 1e-6, 1.0);
        // One spine, one solver, one fillet face in the fillet B-rep.
        ASSERT_EQ(1ul, executive.GetFilletSolvers().GetSize());
        EXPECT_EQ(1, (int)executive.GetFilletSolvers()[0]->GetSolverType());
        GkTA<GkFace*> faces(ctx);
        filletBrep->GetFaces(faces);
        ASSERT_EQ(1ul, faces.GetSize());
        int between = 0;
        EXPECT_LT(RadiusError(*faces[0]->GetSurface(), sign[0], sign[1], between), 1e-9);
        EXPECT_EQ(1, between);
        EXPECT_EQ(1000, status);
        ExpectTrimmedAtTheRails(*brep, sign[0], sign[1]);
    }
}

// The half cylinder of radius 2 lying on the floor along the y axis: the
// offsets (the plane z = 1, the cylinder of radius 3) meet on two parallel
// lines x = +-2 sqrt(2), z = 1, so there are two spines that do not cross,
// two solvers and two fillets of radius 1, one about each line.
TEST(FaceToFaceFillets, TwoParallelSpines)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> brep(new (ctx) GkBrep);
    GkPlane* floorPlane = Plane(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                GkExtent2d(GkVector2d(-5, -4), GkVector2d(5, 1)));
    // Axis x cross y = -y: the cylinder runs from y = 0 to y = -3.
    GkCylinder* drum = new (ctx) GkCylinder(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 0, 1), 2.0, 0.0,
                                            180.0, 3.0, 0, 0, 0);
    GkFace *floor = nullptr, *side = nullptr;
    ASSERT_EQ(1000, brep->CreateFaceFromSurface(floorPlane, floorPlane->GetNaturalUVDomain(), floor));
    ASSERT_EQ(1000, brep->CreateFaceFromSurface(drum, drum->GetNaturalUVDomain(), side));
    GkFilletExecutive executive(ctx, nullptr, 0);
    std::unique_ptr<GkBrep> filletBrep(executive.GetFilletBrep());
    GkTA<GkFace*> first(ctx), second(ctx);
    first.Add(floor);
    second.Add(side);
    unsigned long i1 = 0, i2 = 0;
    EXPECT_EQ(1000, executive.ConstRadiusSurfaceFilleting(first, i1, second, i2, 1.0, 1.0, GK_BT_FIRST_PAIR, 0,
                                                          1e-6, 1.0));
    EXPECT_EQ(2ul, executive.GetFilletSolvers().GetSize());
    // The floor loses the strip between its two rails, the drum its two
    // sides below them: its corners are the drum's rail ends, at
    // x = +-4 sqrt(2) / 3, z = 2 / 3 (where the lines from the axis to the
    // fillets' centres cross the drum), on its end circles y = 0 and y = -3.
    EXPECT_EQ(1000, brep->ValidatePointers());
    GkTA<GkFace*> model(ctx);
    brep->GetFaces(model);
    ASSERT_EQ(3ul, model.GetSize());
    int pieces = 0, drums = 0;
    for (unsigned long i = 0; i < model.GetSize(); ++i) {
        if (model[i]->GetSurface() == drum) {
            ++drums;
            GkTA<GkVertex*> corners(ctx);
            model[i]->GetVertices(corners);
            ASSERT_EQ(4ul, corners.GetSize());
            for (unsigned long v = 0; v < corners.GetSize(); ++v) {
                GkVector3d const p = corners[v]->GetPoint();
                EXPECT_NEAR(4.0 * std::sqrt(2.0) / 3.0, std::fabs(p.x), 1e-6);
                EXPECT_NEAR(2.0 / 3.0, p.z, 1e-6);
                EXPECT_NEAR(0.0, std::fmin(std::fabs(p.y), std::fabs(p.y + 3.0)), 1e-6);
            }
            continue;
        }
        GkExtent3d box;
        ASSERT_EQ(1000, model[i]->CalculateBoundingBox(box));
        ++pieces;
        double const inner = box.GetMin().x > 0.0 ? box.GetMin().x : -box.GetMax().x;
        double const outer = box.GetMin().x > 0.0 ? box.GetMax().x : -box.GetMin().x;
        EXPECT_NEAR(2.0 * std::sqrt(2.0), inner, 1e-6);
        EXPECT_NEAR(5.0, outer, 1e-6);
    }
    EXPECT_EQ(2, pieces);
    EXPECT_EQ(1, drums);
    GkTA<GkFace*> faces(ctx);
    filletBrep->GetFaces(faces);
    ASSERT_EQ(2ul, faces.GetSize());
    double const axis = 2.0 * std::sqrt(2.0);
    int sides[2] = {0, 0};
    for (unsigned long f = 0; f < 2; ++f) {
        GkSurface const& surface = *faces[f]->GetSurface();
        GkExtent2d const D = surface.GetNaturalUVDomain();
        GkVector3d p;
        ASSERT_EQ(1000, surface.EvaluatePoint(0.5 * (D.GetMin() + D.GetMax()), p));
        double const x = p.x > 0.0 ? axis : -axis;
        ++sides[p.x > 0.0];
        double worst = 0.0;
        for (int i = 0; i <= 4; ++i)
            for (int j = 0; j <= 4; ++j) {
                ASSERT_EQ(1000, surface.EvaluatePoint(GkVector2d(D.GetMin().x + i * (D.GetMax().x - D.GetMin().x) / 4,
                                                                 D.GetMin().y + j * (D.GetMax().y - D.GetMin().y) / 4),
                                                      p));
                worst = std::fmax(worst, std::fabs(std::hypot(p.x - x, p.z - 1.0) - 1.0));
            }
        EXPECT_LT(worst, 1e-6);
    }
    EXPECT_EQ(1, sides[0]);
    EXPECT_EQ(1, sides[1]);
}

// A constant distance with straight sections is the chamfer whose chord is
// the distance: the plane x + z = d / sqrt(2) between the two faces. Any
// side flag but 0 means the normal side.
TEST_F(FloorAndWall, ConstantDistanceChamfersTheChord)
{
    double const leg = std::sqrt(0.5);
    for (int side : {1, 2}) {
        SCOPED_TRACE(side);
        GkFace *floor = nullptr, *wall = nullptr;
        std::unique_ptr<GkBrep> brep(FloorAndWallModel(floor, wall));
        ASSERT_TRUE(brep);
        GkFilletExecutive executive(ctx, nullptr, 0);
        std::unique_ptr<GkBrep> filletBrep(executive.GetFilletBrep());
        GkTA<GkFace*> first(ctx), second(ctx);
        first.Add(floor);
        second.Add(wall);
        unsigned long i1 = 0, i2 = 0;
        EXPECT_EQ(1000, executive.ConstDistSurfaceFilleting(first, i1, second, i2, side, side, 1.0, GK_BT_FIRST_PAIR,
                                                            2, 1e-6, 1.0));
        ASSERT_EQ(1ul, executive.GetFilletSolvers().GetSize());
        EXPECT_EQ(7, (int)executive.GetFilletSolvers()[0]->GetSolverType());
        GkTA<GkFace*> faces(ctx);
        filletBrep->GetFaces(faces);
        ASSERT_EQ(1ul, faces.GetSize());
        GkSurface const& surface = *faces[0]->GetSurface();
        GkExtent2d const D = surface.GetNaturalUVDomain();
        double worst = 0.0, lowX = 1e20, highX = -1e20;
        for (int i = 0; i <= 4; ++i)
            for (int j = 0; j <= 4; ++j) {
                GkVector3d p;
                ASSERT_EQ(1000, surface.EvaluatePoint(GkVector2d(D.GetMin().x + i * (D.GetMax().x - D.GetMin().x) / 4,
                                                                 D.GetMin().y + j * (D.GetMax().y - D.GetMin().y) / 4),
                                                      p));
                worst = std::fmax(worst, std::fabs(p.x + p.z - leg));
                lowX = std::fmin(lowX, p.x);
                highX = std::fmax(highX, p.x);
            }
        EXPECT_LT(worst, 1e-9);
        EXPECT_NEAR(0.0, lowX, 1e-9);
        EXPECT_NEAR(leg, highX, 1e-9);
        ExpectTrimmedAtTheRails(*brep, leg, leg);
    }
}

// A constant law rolls the same quarter cylinder along the guide curve. With
// the rails' common interval the fillet spans the faces' width y = 0 .. 3;
// their union reaches at least as far. A law of -1 on the faces' back sides
// is the same fillet: its spine search must not run at a negative tolerance.
TEST_F(FloorAndWall, VariableRadiusWithAConstantLaw)
{
    struct Row {
        double value;
        int side;
        GkBoundaryTrimmingType trimming;
    } const rows[] = {{1.0, 1, GK_BT_INTERSECTION}, {1.0, 1, GK_BT_FIRST_PAIR}, {-1.0, 0, GK_BT_INTERSECTION}};
    for (Row const& row : rows) {
        SCOPED_TRACE(testing::Message() << row.value << " " << (int)row.trimming);
        GkBoundaryTrimmingType const trimming = row.trimming;
        GkFace *floor = nullptr, *wall = nullptr;
        std::unique_ptr<GkBrep> brep(FloorAndWallModel(floor, wall));
        ASSERT_TRUE(brep);
        GkFilletExecutive executive(ctx, nullptr, 0);
        std::unique_ptr<GkBrep> filletBrep(executive.GetFilletBrep());
        GkLinearFilletLaw law(row.value, row.value, nullptr);
        EXPECT_EQ(1000, executive.VariableRadiusSurfaceFilleting(floor, wall, row.side, row.side, &law, trimming, 0,
                                                                 1e-6, 1.0));
        ASSERT_EQ(1ul, executive.GetFilletSolvers().GetSize());
        EXPECT_EQ(6, (int)executive.GetFilletSolvers()[0]->GetSolverType());
        GkTA<GkFace*> faces(ctx);
        filletBrep->GetFaces(faces);
        ASSERT_EQ(1ul, faces.GetSize());
        GkSurface const& surface = *faces[0]->GetSurface();
        int between = 0;
        EXPECT_LT(RadiusError(surface, 1.0, 1.0, between), 1e-9);
        EXPECT_EQ(1, between);
        GkExtent2d const D = surface.GetNaturalUVDomain();
        double low = 1e20, high = -1e20;
        for (int i = 0; i <= 1; ++i)
            for (int j = 0; j <= 1; ++j) {
                GkVector3d p;
                ASSERT_EQ(1000, surface.EvaluatePoint(GkVector2d(i ? D.GetMax().x : D.GetMin().x,
                                                                 j ? D.GetMax().y : D.GetMin().y),
                                                      p));
                low = std::fmin(low, p.y);
                high = std::fmax(high, p.y);
            }
        if (trimming == GK_BT_INTERSECTION) {
            EXPECT_NEAR(0.0, low, 1e-6);
            EXPECT_NEAR(3.0, high, 1e-6);
        } else {
            EXPECT_LE(low, 1e-6);
            EXPECT_GE(high, 3.0 - 1e-6);
        }
        ExpectTrimmedAtTheRails(*brep, 1.0, 1.0);
    }
}

// Out-of-range face indices, a section type past the table (only once a
// spine exists), and two faces whose offsets never meet.
TEST_F(FloorAndWall, FaceToFaceRefusals)
{
    std::unique_ptr<GkBrep> brep(new (ctx) GkBrep);
    GkFace *floor = nullptr, *wall = nullptr, *high = nullptr;
    GkPlane* floorPlane = Floor();
    GkPlane* wallPlane = Wall();
    GkPlane* highPlane = Plane(ctx, GkVector3d(0, 0, 5), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                               GkExtent2d(GkVector2d(-1, 0), GkVector2d(4, 3)));
    ASSERT_EQ(1000, brep->CreateFaceFromSurface(floorPlane, floorPlane->GetNaturalUVDomain(), floor));
    ASSERT_EQ(1000, brep->CreateFaceFromSurface(wallPlane, wallPlane->GetNaturalUVDomain(), wall));
    ASSERT_EQ(1000, brep->CreateFaceFromSurface(highPlane, highPlane->GetNaturalUVDomain(), high));
    struct Row {
        char const* what;
        GkFace* other;
        unsigned long index1, index2, type;
        int distance;
        long status;
        long reported;
    } const rows[] = {
        {"first index past the list", wall, 1, 0, 0, 0, 1007, 1007},
        {"second index past the list", wall, 0, 1, 0, 0, 1007, 1007},
        {"distance, index past the list", wall, 0, 7, 0, 1, 1007, 1007},
        {"section type 6", wall, 0, 0, 6, 0, 1001, 1001},
        {"distance, section type 6", wall, 0, 0, 6, 1, 1001, 1001},
        {"parallel faces, type 6 never read", high, 0, 0, 6, 0, 1000, 0},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        GkFilletExecutive executive(ctx, nullptr, 0);
        std::unique_ptr<GkBrep> filletBrep(executive.GetFilletBrep());
        GkTA<GkFace*> first(ctx), second(ctx);
        first.Add(floor);
        second.Add(row.other);
        unsigned long i1 = row.index1, i2 = row.index2;
        ReportCapture reports;
        long const status =
            row.distance ? executive.ConstDistSurfaceFilleting(first, i1, second, i2, 1, 1, 0.5, GK_BT_FIRST_PAIR,
                                                               row.type, 1e-6, 1.0)
                         : executive.ConstRadiusSurfaceFilleting(first, i1, second, i2, 1.0, 1.0, GK_BT_FIRST_PAIR,
                                                                 row.type, 1e-6, 1.0);
        EXPECT_EQ(row.status, status);
        if (row.reported)
            EXPECT_EQ(1, reports.Count(row.reported));
        else
            EXPECT_TRUE(reports.codes.empty());
        EXPECT_EQ(0ul, executive.GetFilletSolvers().GetSize());
        GkTA<GkFace*> made(ctx);
        filletBrep->GetFaces(made);
        EXPECT_EQ(0ul, made.GetSize());
        EXPECT_EQ(row.index1, i1);
        EXPECT_EQ(row.index2, i2);
    }
}

// Between two bare planes: the fillet surface lies at the radius from the
// spine; its sections are exact or approximated arcs; straight sections run
// on the chord. The caller's planes come back unowned and unchanged, and a
// second call appends to the same list.
TEST_F(FloorAndWall, SurfaceFilletsBetweenBarePlanes)
{
    std::unique_ptr<GkPlane> floor(Floor());
    std::unique_ptr<GkPlane> wall(Wall());
    // The help points: (x, y) = (1, 1.37) on the floor, (y, z) = (1.37, 1) on the wall.
    std::unique_ptr<GkBSplineCurve> onFloor(Line(ctx, GkVector3d(1, 0, 0), GkVector3d(1, 3, 0), 2));
    std::unique_ptr<GkBSplineCurve> onWall(Line(ctx, GkVector3d(0, 1, 0), GkVector3d(3, 1, 0), 2));
    GkTA<GkBSplineSurface*> fillets(ctx);
    struct Owned {
        GkTA<GkBSplineSurface*>& list;
        ~Owned()
        {
            for (unsigned long i = 0; i < list.GetSize(); ++i)
                delete list[i];
        }
    } owned{fillets};
    struct Row {
        unsigned long type;
        double tolerance; // from the radius (arcs) or from the chord (straight)
    } const rows[] = {{2, 1e-9}, {3, 1e-3}, {1, 1e-9}};
    unsigned long count = 0;
    for (Row const& row : rows) {
        SCOPED_TRACE(row.type);
        ASSERT_EQ(1000, GkFilletExecutive::CreateSurfaceFillets(ctx, floor.get(), wall.get(), onFloor.get(),
                                                                onWall.get(), 1e-6, 1.0, 1.0, row.type, fillets));
        ASSERT_EQ(count + 1, fillets.GetSize());
        GkBSplineSurface const& made = *fillets[count];
        ++count;
        if (row.type != 1) {
            int between = 0;
            EXPECT_LT(RadiusError(made, 1.0, 1.0, between), row.tolerance);
            EXPECT_EQ(1, between);
        } else {
            // The middle of the chord from (1, y, 0) to (0, y, 1).
            GkExtent2d const D = made.GetNaturalUVDomain();
            GkVector3d p;
            ASSERT_EQ(1000, made.EvaluatePoint(0.5 * (D.GetMin() + D.GetMax()), p));
            EXPECT_NEAR(0.5, p.x, row.tolerance);
            EXPECT_NEAR(0.5, p.z, row.tolerance);
        }
    }
    EXPECT_EQ(nullptr, floor->GetOwner());
    EXPECT_EQ(nullptr, wall->GetOwner());
    GkVector3d p;
    ASSERT_EQ(1000, wall->EvaluatePoint(GkVector2d(2, 3), p));
    EXPECT_NEAR(0.0, (p - GkVector3d(0, 2, 3)).Length(), 1e-12);
}

// The section numbering of the bare-surface entry has no 0 and stops at 3.
TEST_F(FloorAndWall, SurfaceFilletsRefuseOtherSectionTypes)
{
    std::unique_ptr<GkPlane> floor(Floor());
    std::unique_ptr<GkPlane> wall(Wall());
    std::unique_ptr<GkBSplineCurve> onFloor(Line(ctx, GkVector3d(1, 0, 0), GkVector3d(1, 3, 0), 2));
    std::unique_ptr<GkBSplineCurve> onWall(Line(ctx, GkVector3d(0, 1, 0), GkVector3d(3, 1, 0), 2));
    for (unsigned long type : {0ul, 4ul, 6ul}) {
        SCOPED_TRACE(type);
        GkTA<GkBSplineSurface*> fillets(ctx);
        ReportCapture reports;
        EXPECT_EQ(1001, GkFilletExecutive::CreateSurfaceFillets(ctx, floor.get(), wall.get(), onFloor.get(),
                                                                onWall.get(), 1e-6, 1.0, 1.0, type, fillets));
        EXPECT_EQ(1, reports.Count(1001));
        EXPECT_EQ(0ul, fillets.GetSize());
    }
}

// Edge loops refused before any piece: a lamina middle edge (no second face
// to roll against), a solver type past 1, and a section type past 5 once the
// start spine of a box edge is found.
TEST(EdgeLoopFillets, Refusals)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = LaminaSquareSpec(ctx);
    std::unique_ptr<GkBrep> sheet(BuildBrep(ctx, spec));
    std::unique_ptr<GkBrep> cube(box(ctx, GkVector3d(0.5, 0.5, 0.5), 1.0));
    ASSERT_TRUE(sheet && cube);
    struct Row {
        char const* what;
        GkBrep* brep;
        unsigned long solverType, type;
        long status;
        int asserted;
    } const rows[] = {
        {"lamina middle edge", sheet.get(), 0, 0, 1001, 1},
        {"solver type 2", cube.get(), 2, 0, 1001, 0},
        {"section type 6", cube.get(), 0, 6, 1001, 0},
        {"distance, section type 6", cube.get(), 1, 6, 1001, 0},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        GkTA<GkEdge*> all(ctx), chain(ctx);
        row.brep->GetEdges(all);
        ASSERT_FALSE(all.GetSize() == 0);
        chain.Add(all[0]);
        GkTA<GkFace*> before(ctx);
        row.brep->GetFaces(before);
        GkFilletExecutive executive(ctx, row.brep, 0);
        std::unique_ptr<GkBrep> filletBrep(executive.GetFilletBrep());
        ReportCapture reports;
        EXPECT_EQ(row.status, executive.EdgeLoopFilleting(chain, 0.1, row.solverType, GK_BT_ALONG_EDGE, row.type,
                                                          1e-6, 1.0));
        EXPECT_EQ(1, reports.Count(1001));
        EXPECT_EQ(row.asserted, reports.Count(1005));
        EXPECT_EQ(0ul, executive.GetFilletSolvers().GetSize());
        GkTA<GkFace*> after(ctx);
        row.brep->GetFaces(after);
        EXPECT_EQ(before.GetSize(), after.GetSize());
        EXPECT_EQ(0, row.brep->EditInProgressFlag());
    }
}

// One piece per round: a single cube edge is an open chain whose start piece
// ends on the edges across both ends; the rims of a cylinder and of a hole
// (whose wall faces the axis) are closed loops of one edge. The piece is the
// rolling ball's tube about its spine.
TEST(EdgeLoopFillets, SinglePieceChains)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> cube(box(ctx, GkVector3d(0.5, 0.5, 0.5), 1.0));
    std::unique_ptr<GkBrep> can(cylinder(ctx, GkVector3d(0, 0, 0), 2.0, 3.0));
    std::unique_ptr<GkBrep> holed(box_minus_cylinder(ctx, 0.5));
    ASSERT_TRUE(cube && can && holed);
    GkEdge* cubeEdge = nullptr;
    GkEdge* rim = nullptr;
    GkTA<GkEdge*> edges(ctx);
    cube->GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize() && !cubeEdge; ++i) {
        GkVertex* a = edges[i]->GetVertex();
        GkVector3d const p = a->GetPoint(), q = edges[i]->GetOtherVertex(a)->GetPoint();
        if (p.x == 1.0 && q.x == 1.0 && p.z == 1.0 && q.z == 1.0)
            cubeEdge = edges[i];
    }
    can->GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize() && !rim; ++i)
        if (edges[i]->GetVertex() == edges[i]->GetOtherVertex(edges[i]->GetVertex()) &&
            edges[i]->GetVertex()->GetPoint().z == 3.0)
            rim = edges[i];
    GkEdge* holeRim = nullptr;
    holed->GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize() && !holeRim; ++i)
        if (edges[i]->GetVertex() == edges[i]->GetOtherVertex(edges[i]->GetVertex()) &&
            edges[i]->GetVertex()->GetPoint().z == 1.0)
            holeRim = edges[i];
    ASSERT_TRUE(cubeEdge && rim && holeRim);
    // Distance of a point from the spine: the line x = z = 0.9, the circle of
    // radius 1.5 at height 2.5, the circle of radius 0.6 at height 0.9.
    struct Row {
        char const* what;
        GkBrep* brep;
        GkEdge* edge;
        double radius;
        double (*fromSpine)(const GkVector3d&);
    } const rows[] = {
        {"cube edge", cube.get(), cubeEdge, 0.1,
         [](const GkVector3d& p) { return std::hypot(p.x - 0.9, p.z - 0.9); }},
        {"cylinder rim", can.get(), rim, 0.5,
         [](const GkVector3d& p) { return std::hypot(std::hypot(p.x, p.y) - 1.5, p.z - 2.5); }},
        {"rim of a hole", holed.get(), holeRim, 0.1,
         [](const GkVector3d& p) { return std::hypot(std::hypot(p.x, p.y) - 0.6, p.z - 0.9); }},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        GkTA<GkEdge*> chain(ctx);
        chain.Add(row.edge);
        GkFilletExecutive executive(ctx, row.brep, 0);
        // The merged fillet B-rep goes with the run.
        EXPECT_EQ(1000, executive.EdgeLoopFilleting(chain, row.radius, 0, GK_BT_ALONG_EDGE, 0, 1e-6, 1.0));
        EXPECT_EQ(nullptr, executive.GetFilletBrep());
        ASSERT_EQ(1ul, executive.GetFilletSolvers().GetSize());
        GkTA<GkFilletGeom*> pieces(ctx);
        executive.GetFilletSolvers()[0]->GetFilletGeoms(pieces);
        ASSERT_EQ(1ul, pieces.GetSize());
        // One of the model's new faces is the fillet, within the approximation tolerance.
        double best = 1e20;
        for (GkSurface* surface : FilletSurfacesOf(row.brep))
            best = std::fmin(best, Sample(*surface, row.radius, row.fromSpine).worst);
        EXPECT_LT(best, 1e-6);
        EXPECT_EQ(0, row.brep->EditInProgressFlag());
    }
}

// A chain across a tangent edge: the box [0, 2] x [0, 1] x [0, 1] with its
// top and front faces split at x = 1, filleted along its two top front
// edges. The march starts between the faces of the middle edge (the later
// one of two), crosses the split where its rails meet the coplanar faces'
// edge, makes the second piece there, and ends when a third round would
// repeat it. Each piece is the quarter cylinder of radius 0.2 about the line
// y = 0.2, z = 0.8 over its half of the chain.
TEST(EdgeLoopFillets, TangentChainAcrossASplitFace)
{
    GkContext ctx{1000, 200, 200, 200};
    auto make_block = [&ctx]() {
        TopoImageSpec spec;
        spec.solid = 1;
        spec.points = {GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(2, 0, 0), GkVector3d(2, 1, 0),
                       GkVector3d(0, 1, 0), GkVector3d(0, 0, 1), GkVector3d(1, 0, 1), GkVector3d(2, 0, 1),
                       GkVector3d(2, 1, 1), GkVector3d(1, 1, 1), GkVector3d(0, 1, 1)};
        std::vector<std::vector<int>> const rings = {{0, 4, 3, 2, 1}, {5, 6, 9, 10},    {6, 7, 8, 9}, {0, 1, 6, 5},
                                                     {1, 2, 7, 6},    {4, 10, 9, 8, 3}, {0, 5, 10, 4}, {2, 3, 8, 7}};
        for (auto const& ring : rings)
            AddRingEdges(ctx, spec, ring);
        for (auto const& ring : rings)
            spec.faces.push_back(PlanarFace(ctx, spec, ring));
        return BuildBrep(ctx, spec);
    };
    // The middle edge decides where the march starts.
    struct Row {
        int order[2];
    } const rows[] = {{{0, 1}}, {{1, 0}}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.order[0]);
        // Each order rounds a block of its own.
        std::unique_ptr<GkBrep> copy(make_block());
        ASSERT_TRUE(copy);
        GkTA<GkEdge*> copyEdges(ctx), chainCopy(ctx);
        copy->GetEdges(copyEdges);
        for (int k = 0; k < 2; ++k)
            for (unsigned long i = 0; i < copyEdges.GetSize(); ++i) {
                GkVertex* a = copyEdges[i]->GetVertex();
                GkVector3d const p = a->GetPoint(), q = copyEdges[i]->GetOtherVertex(a)->GetPoint();
                if (p.y == 0.0 && q.y == 0.0 && p.z == 1.0 && q.z == 1.0 &&
                    (std::fmin(p.x, q.x) == 0.0 ? 0 : 1) == row.order[k])
                    chainCopy.Add(copyEdges[i]);
            }
        ASSERT_EQ(2ul, chainCopy.GetSize());
        GkFilletExecutive executive(ctx, copy.get(), 0);
        EXPECT_EQ(1000, executive.EdgeLoopFilleting(chainCopy, 0.2, 0, GK_BT_ALONG_EDGE, 0, 1e-6, 1.0));
        ASSERT_EQ(2ul, executive.GetFilletSolvers().GetSize());
        // The two pieces, each the quarter cylinder over its half of the chain.
        std::vector<double> lows;
        for (GkSurface* surface : FilletSurfacesOf(copy.get())) {
            Sampled const m = Sample(*surface, 0.2, [](const GkVector3d& p) { return std::hypot(p.y - 0.2, p.z - 0.8); });
            if (m.worst < 1e-6 && std::fabs(m.high.x - m.low.x - 1.0) < 1e-6)
                lows.push_back(m.low.x);
        }
        std::sort(lows.begin(), lows.end());
        ASSERT_EQ(2ul, lows.size());
        EXPECT_NEAR(0.0, lows[0], 1e-6);
        EXPECT_NEAR(1.0, lows[1], 1e-6);
        EXPECT_EQ(0, copy->EditInProgressFlag());
    }
}

// The trim of an image edgeuse record: the arc r (cos t a + sin t b), t from t0
// to t1 degrees, in UV.
void SetArcTrim(GkContext const& ctx, GkBrepData* image, unsigned long record, double r, GkVector2d a, GkVector2d b,
                double t0, double t1)
{
    GkAxis2Placement placement;
    placement.SetCanonical(GkVector3d(0, 0, 0), GkVector3d(a.x, a.y, 0), GkVector3d(b.x, b.y, 0));
    GkBSplineCurve* arc = nullptr;
    GkBSplineCurve::CreateCircleSegment(ctx, 2, placement, r, t0, t1, (GkNurbCircleParam)0, arc);
    GkEUData& use = (*image->m_pEdgeuses)[record];
    if (use.m_ulUVCurve != GK_BREPDATA_NONE) {
        delete (*image->m_pUVCurves)[use.m_ulUVCurve];
        (*image->m_pUVCurves)[use.m_ulUVCurve] = arc;
    } else {
        use.m_ulUVCurve = image->m_pUVCurves->Add(arc);
    }
}
// The solid cylinder of radius r about the z axis from z = 0 to h whose side
// is two half cylinders (seams at y = 0): its rims are two arcs each, tangent
// where they meet.
GkBrep* SplitCylinder(GkContext const& ctx, double r, double h)
{
    TopoImageSpec spec;
    spec.solid = 1;
    spec.points = {GkVector3d(r, 0, 0), GkVector3d(-r, 0, 0), GkVector3d(r, 0, h), GkVector3d(-r, 0, h)};
    GkAxis2Placement base, lid;
    base.SetCanonical(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
    lid.SetCanonical(GkVector3d(0, 0, h), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
    GkBSplineCurve* arcs[4] = {nullptr, nullptr, nullptr, nullptr};
    GkBSplineCurve::CreateCircleSegment(ctx, 3, base, r, 0.0, 180.0, (GkNurbCircleParam)0, arcs[0]);
    GkBSplineCurve::CreateCircleSegment(ctx, 3, base, r, 180.0, 360.0, (GkNurbCircleParam)0, arcs[1]);
    GkBSplineCurve::CreateCircleSegment(ctx, 3, lid, r, 0.0, 180.0, (GkNurbCircleParam)0, arcs[2]);
    GkBSplineCurve::CreateCircleSegment(ctx, 3, lid, r, 180.0, 360.0, (GkNurbCircleParam)0, arcs[3]);
    spec.edges.push_back({0, 1, arcs[0]});
    spec.edges.push_back({1, 0, arcs[1]});
    spec.edges.push_back({2, 3, arcs[2]});
    spec.edges.push_back({3, 2, arcs[3]});
    spec.edges.push_back({0, 2, Line(ctx, spec.points[0], spec.points[2])});
    spec.edges.push_back({1, 3, Line(ctx, spec.points[1], spec.points[3])});
    for (int k = 0; k < 2; ++k) {
        TopoFaceSpec side;
        side.surface = new (ctx) GkCylinder(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), r,
                                            180.0 * k, 180.0 * (k + 1), h, 0, 0, 0);
        GkExtent2d const natural = side.surface->GetNaturalUVDomain();
        double const u0 = natural.GetMin().x, u1 = natural.GetMax().x;
        side.domain = GkExtent2d(GkVector2d(u0, 0.0), GkVector2d(u1, h));
        int const bottom = k, top = 2 + k, late = k ? 4 : 5, early = k ? 5 : 4;
        side.loops.push_back({{bottom, 1, GkVector2d(u0, 0), GkVector2d(u1, 0)},
                              {late, 1, GkVector2d(u1, 0), GkVector2d(u1, h)},
                              {top, 0, GkVector2d(u0, h), GkVector2d(u1, h)},
                              {early, 0, GkVector2d(u0, 0), GkVector2d(u0, h)}});
        spec.faces.push_back(side);
    }
    GkExtent2d const disc(GkVector2d(-r, -r), GkVector2d(r, r));
    TopoFaceSpec cap;
    cap.surface = Plane(ctx, GkVector3d(0, 0, h), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), disc);
    cap.domain = disc;
    cap.loops.push_back({{2, 1, GkVector2d(r, 0), GkVector2d(-r, 0)}, {3, 1, GkVector2d(-r, 0), GkVector2d(r, 0)}});
    spec.faces.push_back(cap);
    TopoFaceSpec floor;
    floor.surface = Plane(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, -1, 0), disc);
    floor.domain = disc;
    floor.loops.push_back({{1, 0, GkVector2d(-r, 0), GkVector2d(r, 0)}, {0, 0, GkVector2d(r, 0), GkVector2d(-r, 0)}});
    spec.faces.push_back(floor);
    GkBrepData* image = MakeImage(ctx, spec);
    SetArcTrim(ctx, image, 8, r, GkVector2d(1, 0), GkVector2d(0, 1), 0.0, 180.0);
    SetArcTrim(ctx, image, 9, r, GkVector2d(1, 0), GkVector2d(0, 1), 180.0, 360.0);
    SetArcTrim(ctx, image, 10, r, GkVector2d(1, 0), GkVector2d(0, -1), 180.0, 360.0);
    SetArcTrim(ctx, image, 11, r, GkVector2d(1, 0), GkVector2d(0, -1), 0.0, 180.0);
    return BuildFromImage(ctx, image);
}
// A closed loop of two tangent arcs, the rim of a cylinder whose side is
// split in two: the start piece runs on the half of the middle arc, the
// second on the other half, and the loop closes on the first cross-section.
// Both are the tube of radius 0.5 about the circle of radius 1.5 at height 2.5.
TEST(EdgeLoopFillets, ClosedLoopOfTwoArcs)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> can(SplitCylinder(ctx, 2.0, 3.0));
    ASSERT_TRUE(can);
    GkTA<GkEdge*> edges(ctx), chain(ctx);
    can->GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkVertex* a = edges[i]->GetVertex();
        if (a->GetPoint().z == 3.0 && edges[i]->GetOtherVertex(a)->GetPoint().z == 3.0)
            chain.Add(edges[i]);
    }
    ASSERT_EQ(2ul, chain.GetSize());
    GkFilletExecutive executive(ctx, can.get(), 0);
    EXPECT_EQ(1000, executive.EdgeLoopFilleting(chain, 0.5, 0, GK_BT_ALONG_EDGE, 0, 1e-6, 1.0));
    ASSERT_EQ(2ul, executive.GetFilletSolvers().GetSize());
    int halves[2] = {0, 0}; // y below 0, y above 0
    for (GkSurface* surface : FilletSurfacesOf(can.get())) {
        Sampled const m = Sample(*surface, 0.5, [](const GkVector3d& p) {
            return std::hypot(std::hypot(p.x, p.y) - 1.5, p.z - 2.5);
        });
        if (m.worst > 1e-6)
            continue;
        if (m.high.y < 1e-6 && m.low.y < -1.4)
            ++halves[0];
        if (m.low.y > -1e-6 && m.high.y > 1.4)
            ++halves[1];
    }
    EXPECT_EQ(1, halves[0]);
    EXPECT_EQ(1, halves[1]);
}

} // namespace
