// Rounding the edges of a void cavity. The trimming opens the cavity's walls
// along the round, so the material and the cavity are one region until the
// sewing closes the walls again: the round has to be sewn in from the
// cavity's side, and the cavity has to come out of the sewing void again.
// Each case is checked against the same round of an outside edge of the same
// shape, whose volume is known by hand.

#include "support/GkHollowBox.h"
#include "support/GkRoundEdges.h"
#include "support/GkSolidFixtures.h"
#include "support/GkSolidMeasure.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkFilletExecutive.h"
#include "GkInterface.h"
#include "GkPointClass.h"
#include "GkRegion.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {
namespace cavity_rounding {

constexpr double kPi = 3.141592653589793;
constexpr double kRadius = 0.1;
// The material a round of radius r adds along a concave edge, or takes away
// along a convex one, per unit length: the r x r square less a quarter disc.
constexpr double kCorner = (1.0 - kPi / 4.0) * kRadius * kRadius;

GkBrep* boolean(GkContext const& context, GkBrep* target, GkBrep* tool, uint32_t operation)
{
    GkInterfaceCallbacks hooks(&context);
    GkInterface facade(hooks);
    CBooleanData request;
    request.Operation = operation;
    GkTA<GkBrep*> pieces(context);
    GkBrep* result = nullptr;
    EXPECT_EQ(1000, facade.BrepsBoolean(context, target, tool, request, 0, 0, 0, result, pieces));
    return result;
}

GkBrep* cut(GkContext const& context, GkBrep* target, GkBrep* tool) { return boolean(context, target, tool, 2); }

// The 2-cube centred at (1, 1, 1) less the centred 1-cube: volume 7, the
// cavity [0.5, 1.5]^3 a void region of its own.
GkBrep* hollow_box(GkContext const& context)
{
    return cut(context, gktest::box(context, GkVector3d(1, 1, 1), 2.0), gktest::box(context, GkVector3d(1, 1, 1), 1.0));
}

// The hollow box with the cube [0.9, 1.3]^3 (side 0.4) joined to it, alone
// in the cavity: volume 7.064, the cavity a void region of two shells.
GkBrep* island_box(GkContext const& context)
{
    GkBrep* hollow = hollow_box(context);
    return hollow ? boolean(context, hollow, gktest::box(context, GkVector3d(1.1, 1.1, 1.1), 0.4), 0) : nullptr;
}

// The 5-cube [0, 5]^3 less two 2-cubes, [1, 3]^3 and [2, 4] x [2, 4] x [1, 3]:
// a void cavity of volume 14 whose section is an L of eight sides, with
// edges concave seen from the material (x = y = 1) and convex ones (x = 3,
// y = 2). Volume 111.
GkBrep* l_cavity_box(GkContext const& context)
{
    GkBrep* once =
        cut(context, gktest::box(context, GkVector3d(2.5, 2.5, 2.5), 5.0), gktest::box(context, GkVector3d(2, 2, 2), 2.0));
    return once ? cut(context, once, gktest::box(context, GkVector3d(3, 3, 2), 2.0)) : nullptr;
}

// The outside controls: the 2-cube less the 3-cube centred at (2.5, 2.5, 1),
// an L-prism of volume 6 with a concave edge of length 2 at x = y = 1; and
// less the 2-cube centred at (2, 2, 2), a corner notch of volume 7 whose
// concave edges of length 1 meet at (1, 1, 1), as the cavity's do.
GkBrep* slot_box(GkContext const& context)
{
    return cut(context, gktest::box(context, GkVector3d(1, 1, 1), 2.0), gktest::box(context, GkVector3d(2.5, 2.5, 1), 3.0));
}

GkBrep* notch_box(GkContext const& context)
{
    return cut(context, gktest::box(context, GkVector3d(1, 1, 1), 2.0), gktest::box(context, GkVector3d(2, 2, 2), 2.0));
}

// An edge parallel to the axis (0 x, 1 y, 2 z) through the other two
// coordinates a and b, in the order y z, z x, x y.
bool along(GkEdge* edge, int axis, double a, double b)
{
    GkVertex* const v = edge->GetStartVertex();
    GkVector3d const p = v->GetPoint(), q = edge->GetOtherVertex(v)->GetPoint();
    double const s[3] = {p.x, p.y, p.z}, t[3] = {q.x, q.y, q.z};
    int const i = (axis + 1) % 3, j = (axis + 2) % 3;
    auto at = [](double x, double c) { return std::fabs(x - c) < 1e-9; };
    return at(s[i], a) && at(t[i], a) && at(s[j], b) && at(t[j], b) && !at(s[axis], t[axis]);
}

// Exchanges the parameters of the cavity walls x = 0.5 and y = 0.5, which
// turns their normals round.
void swap_walls(GkContext const& context, GkBrep* brep)
{
    GkTA<GkFace*> faces(context);
    brep->GetFaces(faces);
    int swapped = 0;
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkExtent3d box;
        ASSERT_EQ(1000, faces[i]->CalculateBoundingBox(box));
        auto on = [](double lo, double hi) { return std::fabs(lo - 0.5) < 1e-9 && std::fabs(hi - 0.5) < 1e-9; };
        if (on(box.GetMin().x, box.GetMax().x) || on(box.GetMin().y, box.GetMax().y)) {
            EXPECT_EQ(1000, faces[i]->SwapUV());
            ++swapped;
        }
    }
    EXPECT_EQ(2, swapped);
}

// Where the material is: 1 in a solid region, 0 in a void one (a cavity),
// -1 outside, -2 when the point is not classified in a region.
int material_at(GkBrep* brep, GkVector3d const& point)
{
    GkPointClass where;
    if (brep->Point3DClassify(point, brep->GetTolerance(), 1, where) != 1000 ||
        where.GetPointClass() != GK_POINT_IN_REGION)
        return -2;
    GkRegion* const region = static_cast<GkRegion*>(where.GetObject());
    return region == brep->GetInfiniteRegion() ? -1 : region->IsVoid() ? 0 : 1;
}

// The region a face of the given box lies in on both its sides, with the
// region of a cavity wall x = 1.5 on both its sides: the void region the two
// faces share, or null. An island's faces and the cavity's walls bound the
// one cavity.
GkRegion* shared_with_wall(GkContext const& context, GkBrep* brep, GkExtent3d const& within)
{
    GkTA<GkFace*> faces(context);
    brep->GetFaces(faces);
    GkFace* inside = nullptr;
    GkFace* wall = nullptr;
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkExtent3d box;
        if (faces[i]->CalculateBoundingBox(box) != 1000)
            return nullptr;
        if (within.ContainsPoint3d(box.GetMin(), 0.0) && within.ContainsPoint3d(box.GetMax(), 0.0))
            inside = faces[i];
        if (std::fabs(box.GetMin().x - 1.5) < 1e-9 && std::fabs(box.GetMax().x - 1.5) < 1e-9)
            wall = faces[i];
    }
    if (!inside || !wall)
        return nullptr;
    GkRegion* const a[2] = {gktest::RegionOf(inside->GetUpwardFaceuse()),
                            gktest::RegionOf(inside->GetUpwardFaceuse()->GetOtherFaceuse())};
    GkRegion* const b[2] = {gktest::RegionOf(wall->GetUpwardFaceuse()),
                            gktest::RegionOf(wall->GetUpwardFaceuse()->GetOtherFaceuse())};
    for (GkRegion* r : a)
        if (r && (r == b[0] || r == b[1]) && r->IsVoid() && r != brep->GetInfiniteRegion())
            return r;
    return nullptr;
}

struct Probe {
    GkVector3d point;
    int material;
};

struct Rounded {
    long status = 0;
    long stage = -1;
    gktest::SolidMeasure measure;
    int manifold = 0;
    long pointers = 0;
    std::vector<int> probed;
    int islandInCavity = 0;
};

template <class Pick>
Rounded round_it(GkBrep* (*make)(GkContext const&), Pick pick, bool swap = false, std::vector<Probe> const& probes = {})
{
    Rounded out;
    GkContext context{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> brep(make(context));
    EXPECT_NE(nullptr, brep);
    if (!brep)
        return out;
    brep->SetTolerance(1e-6);
    if (swap)
        swap_walls(context, brep.get());
    GkFilletErrorInfo errors;
    out.status = gktest::round_edges(context, brep.get(), kRadius, 0, pick, errors);
    out.stage = errors.m_lStage;
    out.measure = gktest::MeasureSolid(brep.get());
    out.manifold = brep->IsManifoldSolid();
    out.pointers = brep->ValidatePointers();
    for (Probe const& probe : probes)
        out.probed.push_back(material_at(brep.get(), probe.point));
    out.islandInCavity =
        shared_with_wall(context, brep.get(), GkExtent3d(GkVector3d(0.89, 0.89, 0.89), GkVector3d(1.31, 1.31, 1.31))) !=
        nullptr;
    return out;
}

void expect_closed(Rounded const& r, double volume, unsigned long faces)
{
    EXPECT_EQ(1000, r.status);
    EXPECT_EQ(5, r.stage);
    EXPECT_EQ(1000, r.measure.status);
    EXPECT_EQ(0ul, r.measure.lamina);
    EXPECT_EQ(faces, r.measure.faces);
    EXPECT_EQ(1, r.manifold);
    EXPECT_EQ(1000, r.pointers);
    EXPECT_NEAR(volume, r.measure.volume, 1e-9);
}

TEST(CavityEdgeRounding, ARoundedCavityEdgeIsSewnInAndTheCavityStaysVoid)
{
    struct Row {
        const char* name;
        GkBrep* (*make)(GkContext const&);
        bool (*pick)(GkEdge*);
        bool swap;
        double volume;
        unsigned long faces;
    };
    // The hollow box's material, its round, its cavity and the outside (and
    // the island's inside where it has one); the round of x = y = 0.5 fills the corner up to the arc about
    // (0.6, 0.6).
    std::vector<Probe> const probes = {{GkVector3d(0.25, 0.25, 1.0), 1}, {GkVector3d(0.52, 0.52, 1.0), 1},
                                       {GkVector3d(0.7, 0.7, 1.0), 0},   {GkVector3d(1.4, 1.4, 1.4), 0},
                                       {GkVector3d(-1.0, 1.0, 1.0), -1}};
    Row const rows[] = {
        // Concave seen from the material: the round adds the corner's material.
        {"cavity edge x = y = 0.5", hollow_box, [](GkEdge* e) { return along(e, 2, 0.5, 0.5); }, false, 7.0 + kCorner, 13},
        {"the same, walls swapped", hollow_box, [](GkEdge* e) { return along(e, 2, 0.5, 0.5); }, true, 7.0 + kCorner, 13},
        // The cavity's other shell stays with it.
        {"the same, an island in the cavity", island_box, [](GkEdge* e) { return along(e, 2, 0.5, 0.5); }, false,
         7.064 + kCorner, 19},
        {"L cavity, concave edge x = y = 1", l_cavity_box, [](GkEdge* e) { return along(e, 2, 1.0, 1.0); }, false,
         111.0 + 2.0 * kCorner, 17},
        // Convex seen from the material: the round takes material away.
        {"L cavity, convex edge x = 3, y = 2", l_cavity_box, [](GkEdge* e) { return along(e, 2, 3.0, 2.0); }, false,
         111.0 - 2.0 * kCorner, 17},
        // An outside edge (convex, length 2) and a cavity edge in one run.
        {"outside edge x = y = 0 and cavity edge", hollow_box,
         [](GkEdge* e) { return along(e, 2, 0.0, 0.0) || along(e, 2, 0.5, 0.5); }, false, 7.0 - 2.0 * kCorner + kCorner,
         14},
        // The outside controls.
        {"slot edge x = y = 1", slot_box, [](GkEdge* e) { return along(e, 2, 1.0, 1.0); }, false, 6.0 + 2.0 * kCorner, 9},
        {"notch edge x = y = 1", notch_box, [](GkEdge* e) { return along(e, 2, 1.0, 1.0); }, false, 7.0 + kCorner, 10},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<Probe> asked;
        if (row.make == hollow_box || row.make == island_box)
            asked = probes;
        if (row.make == island_box)
            asked.push_back({GkVector3d(1.1, 1.1, 1.1), 1});
        Rounded const rounded = round_it(row.make, row.pick, row.swap, asked);
        expect_closed(rounded, row.volume, row.faces);
        ASSERT_EQ(asked.size(), rounded.probed.size());
        for (unsigned long i = 0; i < asked.size(); ++i)
            EXPECT_EQ(asked[i].material, rounded.probed[i]) << "probe " << i;
        if (row.make == island_box) {
            EXPECT_EQ(1, rounded.islandInCavity);
        }
    }
}

TEST(CavityEdgeRounding, ACavityCornerOfThreeRoundedEdgesIsRoundedAsAnOutsideOne)
{
    // The three cavity edges at (0.5, 0.5, 0.5) and the notch's three at
    // (1, 1, 1) meet alike: the rounds add the same material.
    Rounded const notch = round_it(notch_box, [](GkEdge* e) {
        return along(e, 0, 1.0, 1.0) || along(e, 1, 1.0, 1.0) || along(e, 2, 1.0, 1.0);
    });
    Rounded const cavity = round_it(hollow_box, [](GkEdge* e) {
        return along(e, 0, 0.5, 0.5) || along(e, 1, 0.5, 0.5) || along(e, 2, 0.5, 0.5);
    });
    // More than the three edges' prisms less their overlaps at the corner.
    double const added = notch.measure.volume - 7.0;
    EXPECT_GT(added, 3.0 * kCorner - 3.0 * (5.0 / 3.0 - kPi / 2.0) * kRadius * kRadius * kRadius);
    EXPECT_LT(added, 3.0 * kCorner);
    expect_closed(notch, 7.0 + added, 13);
    expect_closed(cavity, 7.0 + added, 16);
}

TEST(CavityEdgeRounding, TheHostsRoundingOfACavityEdgeKeepsTheCavity)
{
    // PostProcess tries a plain run on a copy first and, when that fails,
    // the run with the piecewise merge, which loses the cavity: the plain
    // run has to succeed.
    GkContext context{1000, 200, 200, 200};
    GkBrep* brep = hollow_box(context);
    ASSERT_NE(nullptr, brep);
    brep->SetTolerance(1e-6);
    std::unique_ptr<CFilletSet> set(new CFilletSet);
    set->Active = 1;
    set->CrossSectionType = 0;
    set->SolverType = 0;
    set->Radii.Add(kRadius);
    GkTA<GkEdge*> edges(context);
    brep->GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i)
        if (along(edges[i], 2, 0.5, 0.5)) {
            CFilletTarget target;
            target.ObjectType = 1;
            target.EdgeIndex = (uint32_t)i;
            set->Targets.Add(target);
        }
    ASSERT_EQ(1ul, set->Targets.GetSize());
    GkTA<CFilletSet*> sets(context);
    sets.Add(set.get());
    GkInterfaceCallbacks hooks(&context);
    GkInterface facade(hooks);
    GkFilletErrorInfo errors;
    EXPECT_EQ(1000, facade.PostProcess(context, brep, sets, 0, 0, 0, &errors));
    if (!sets.GetSize())
        set.release(); // taken off the list and freed with it
    std::unique_ptr<GkBrep> result(brep);
    EXPECT_EQ(5, errors.m_lStage);
    gktest::SolidMeasure const m = gktest::MeasureSolid(result.get());
    EXPECT_EQ(0ul, m.lamina);
    EXPECT_EQ(13ul, m.faces);
    EXPECT_EQ(1, result->IsManifoldSolid());
    EXPECT_NEAR(7.0 + kCorner, m.volume, 1e-9);
    EXPECT_EQ(0, material_at(result.get(), GkVector3d(0.7, 0.7, 1.0)));
}

} // namespace cavity_rounding
} // namespace
