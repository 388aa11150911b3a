// Polygon booleans of closed meshes: volumes by hand, closed manifold
// results, extraction into face groups, and the merge object's switches.

#include "Modelcore/poly_boolean/PolyBooleanFixture.h"

#include "GkPolyIntersector.h"
#include "GkPolyMerge.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

struct CubeCase {
    GkPolyBooleanOperationType op;
    double volume;
    int triangles;
};

class PolyCubeBoolean : public PolyBoolean, public ::testing::WithParamInterface<CubeCase> {};

TEST_P(PolyCubeBoolean, OffsetUnitCubesGiveTheVolumeByHand)
{
    const CubeCase c = GetParam();
    GkPolyBrep* a = Box({0, 0, 0}, 1.0, c.triangles);
    GkPolyBrep* b = Box({0.5, 0.5, 0.5}, 1.0, c.triangles);
    brep = a; // the fixture deletes the result
    GkPolyBrep* result = nullptr;
    ASSERT_EQ(1000, Run(a, b, c.op, result));
    ASSERT_EQ(a, result);
    EXPECT_NEAR(c.volume, Volume(result), 1e-9);
    ExpectClosedManifold(result);
}

INSTANTIATE_TEST_SUITE_P(Ops, PolyCubeBoolean,
                         ::testing::Values(CubeCase{0, 1.875, 0}, CubeCase{1, 0.125, 0}, CubeCase{2, 0.875, 0},
                                           CubeCase{0, 1.875, 1}, CubeCase{1, 0.125, 1}, CubeCase{2, 0.875, 1}));

TEST_F(PolyBoolean, DisjointOperandsAreDecidedByRays)
{
    struct {
        GkPolyBooleanOperationType op;
        double volume;
        unsigned long regions;
    } cases[] = {{0, 2.0, 2}, {1, 0.0, 0}, {2, 1.0, 1}};
    for (auto& c : cases) {
        GkPolyBrep* a = Box({0, 0, 0}, 1.0);
        GkPolyBrep* b = Box({3, 0, 0}, 1.0);
        GkPolyBrep* result = nullptr;
        ASSERT_EQ(1000, Run(a, b, c.op, result)) << c.op;
        EXPECT_NEAR(c.volume, Volume(result), 1e-12) << c.op;
        // Regions that hold faces.
        GkTA<GkPolyRegion*> regions(ctx);
        GkTA<GkPolyShell*> shells(ctx);
        GkTA<GkPolyFace*> faces(ctx);
        unsigned long live = 0;
        result->GetPolyRegions(regions);
        for (unsigned long k = 0; k < regions.GetSize(); ++k) {
            regions[k]->GetPolyShells(shells);
            unsigned long count = 0;
            for (unsigned long s = 0; s < shells.GetSize(); ++s) {
                shells[s]->GetPolyFaces(faces);
                count += faces.GetSize();
            }
            live += count ? 1 : 0;
        }
        EXPECT_EQ(c.regions, live) << c.op;
        delete result;
    }
}

// A box inside another (and the other way round) meets it nowhere: rays
// decide both operands, the inner one's from inside the outer.
TEST_F(PolyBoolean, NestedOperandsAreDecidedByRays)
{
    struct {
        int innerFirst;
        GkPolyBooleanOperationType op;
        double volume;
    } cases[] = {{0, 0, 27.0}, {0, 1, 1.0}, {0, 2, 26.0}, {1, 0, 27.0}, {1, 1, 1.0}, {1, 2, 0.0}};
    for (auto& c : cases) {
        GkPolyBrep* outer = Box({0, 0, 0}, 3.0);
        GkPolyBrep* inner = Box({1, 1.1, 0.9}, 1.0);
        GkPolyBrep* result = nullptr;
        ASSERT_EQ(1000, c.innerFirst ? Run(inner, outer, c.op, result) : Run(outer, inner, c.op, result))
            << c.innerFirst << " " << c.op;
        EXPECT_NEAR(c.volume, Volume(result), 1e-12) << c.innerFirst << " " << c.op;
        delete result;
    }
}

TEST_F(PolyBoolean, ExtractionCutsBothCubesIntoTheirGroups)
{
    GkPolyBrep* a = Box({0, 0, 0}, 1.0);
    GkPolyBrep* b = Box({0.5, 0.5, 0.5}, 1.0);
    brep = a;
    GkTA<GkPolyBrep*> mine(ctx);
    GkTA<GkPolyBrep*> theirs(ctx);
    {
        GkPolyMerge merge(ctx, a, b, 1e-6, 0.3490658503988659);
        GkPolyBrep* result = nullptr;
        ASSERT_EQ(1000, merge.ManifoldBoolean(5, result));
        merge.GetExtractedBrepFaces(mine);
        merge.GetExtractedOtherFaces(theirs);
    }
    // Each cube is cut by the other into the part inside and the part outside.
    ASSERT_EQ(2u, mine.GetSize());
    ASSERT_EQ(2u, theirs.GetSize());
    GkTA<GkPolyFace*> faces(ctx);
    a->GetPolyFaces(faces);
    EXPECT_EQ(0u, faces.GetSize());
    double areas[2] = {0, 0};
    for (int side = 0; side < 2; ++side) {
        GkTA<GkPolyBrep*>& list = side ? theirs : mine;
        for (unsigned long k = 0; k < list.GetSize(); ++k) {
            double volume, area;
            Measure(list[k], volume, area);
            areas[side] += area;
            delete list[k];
        }
    }
    EXPECT_NEAR(6.0, areas[0], 1e-9);
    EXPECT_NEAR(6.0, areas[1], 1e-9);
}

TEST_F(PolyBoolean, ImprintingKeepsTheBrepWithTheCurvesInserted)
{
    GkPolyBrep* a = Box({0, 0, 0}, 1.0);
    GkPolyBrep* b = Box({0.5, 0.5, 0.5}, 1.0);
    brep = a;
    GkPolyMerge merge(ctx, a, b, 1e-6, 0.3490658503988659);
    merge.SetImprinting(1);
    GkPolyBrep* result = nullptr;
    ASSERT_EQ(1000, merge.ManifoldBoolean(0, result));
    EXPECT_EQ(a, result);
    EXPECT_NEAR(1.0, Volume(a), 1e-12);
    GkTA<GkPolyFace*> faces(ctx);
    a->GetPolyFaces(faces);
    EXPECT_GT(faces.GetSize(), 6u);
    ExpectClosedManifold(a);
}

// Imprinting answers with the brep whatever the operation; the merge that
// keeps the other alive (4) keeps it then too, as it does without imprinting:
// its caller owns it still, and it was deleted under the caller's hands.
TEST_F(PolyBoolean, ImprintingKeepsTheOtherAliveForTheMergeThatKeepsIt)
{
    for (GkPolyBooleanOperationType op : {0u, 4u}) {
        SCOPED_TRACE(op);
        delete brep;
        GkPolyBrep* a = Box({0, 0, 0}, 1.0);
        GkPolyBrep* b = Box({0.5, 0.5, 0.5}, 1.0);
        brep = a;
        GkPolyBrep* result = nullptr;
        {
            GkPolyMerge merge(ctx, a, b, 1e-6, 0.3490658503988659);
            merge.SetImprinting(1);
            ASSERT_EQ(1000, merge.ManifoldBoolean(op, result));
        }
        EXPECT_EQ(a, result);
        EXPECT_NEAR(1.0, Volume(a), 1e-12);
        ExpectClosedManifold(a);
        if (op == 4) {
            // Still whole, and the caller's to delete.
            EXPECT_EQ(1000, b->ValidatePointers());
            EXPECT_NEAR(1.0, Volume(b), 1e-12);
            delete b;
        }
    }
}

TEST_F(PolyBoolean, FreshObjectSwitchesListsAndTrimmingPlane)
{
    GkPolyMerge merge(ctx);
    EXPECT_EQ(1, merge.GetRemoveCoPlanarEdges());
    EXPECT_EQ(0, merge.GetRemoveOnlyInvisibleEdges());
    EXPECT_EQ(0, merge.GetImprinting());
    EXPECT_EQ(0, merge.GetCookieCutter());
    EXPECT_DOUBLE_EQ(1e-24, merge.GetIntersector().GetTolerance());
    EXPECT_DOUBLE_EQ(0.5235987755982988, merge.GetIntersector().GetAngleTolerance());
    merge.SetRemoveCoPlanarEdges(0);
    EXPECT_EQ(0, merge.GetRemoveCoPlanarEdges());
    GkTA<GkPolyBrep*> list(ctx);
    list.Add(nullptr);
    merge.GetExtractedBrepFaces(list);
    EXPECT_EQ(0u, list.GetSize());
    list.Add(nullptr);
    merge.GetExtractedOtherFaces(list);
    EXPECT_EQ(0u, list.GetSize());
    GkVector3d point, normal;
    EXPECT_EQ(0, merge.GetIntersector().GetTrimmingPlane(point, normal));
    merge.SetTrimmingPlane(GkVector3d(1, 2, 3), GkVector3d(0, 0, 2));
    EXPECT_EQ(1, merge.GetIntersector().GetTrimmingPlane(point, normal));
    EXPECT_EQ(2.0, normal.z);
    EXPECT_EQ(3.0, point.z);
}

TEST_F(PolyBoolean, LongTrimmingNormalFailsTheIntersection)
{
    GkPolyBrep* a = Box({0, 0, 0}, 1.0);
    GkPolyBrep* b = Box({0.5, 0.5, 0.5}, 1.0);
    brep = a;
    GkPolyMerge merge(ctx, a, b, 1e-6, 0.3490658503988659);
    merge.SetTrimmingPlane(GkVector3d(0, 0, 0.5), GkVector3d(0, 0, 2));
    GkPolyBrep* result = nullptr;
    EXPECT_EQ(1001, merge.ManifoldBoolean(0, result));
    EXPECT_EQ(nullptr, result);
    delete b; // the other is not deleted on failure
}

TEST(PolyMaxPath, CopiesAndCutsToTheBuffer)
{
    char empty[] = "";
    SetMaxPath(empty);
    EXPECT_STREQ("", s_maxpath);
    std::string longText(3000, 'x');
    SetMaxPath(&longText[0]);
    EXPECT_EQ(sizeof s_maxpath - 1, std::strlen(s_maxpath));
    char text[] = "/a/b";
    SetMaxPath(text);
    EXPECT_STREQ("/a/b", s_maxpath);
}

} // namespace

namespace {

// A box turned about a general axis, so that no face, edge or vertex of the
// two operands lines up.
class PolyBooleanMotions : public PolyBoolean {
protected:
    GkPolyBrep* TurnedBox(double angle, GkVector3d axis, GkVector3d shift, int triangles)
    {
        GkPolyBrep* b = Box({-0.5, -0.5, -0.5}, 1.0, triangles);
        axis.Unitize();
        GkTA<GkPolyVertex*> vertices(ctx);
        b->GetPolyVertices(vertices);
        double const c = std::cos(angle), s = std::sin(angle);
        for (unsigned long k = 0; k < vertices.GetSize(); ++k) {
            GkVector3d const p = vertices[k]->GetPoint();
            // Rodrigues' rotation.
            GkVector3d const r = c * p + s * (axis * p) + (1.0 - c) * axis.Dot(p) * axis;
            vertices[k]->SetPoint(r + shift);
        }
        GkTA<GkPolyFace*> faces(ctx);
        b->GetPolyFaces(faces);
        for (unsigned long k = 0; k < faces.GetSize(); ++k)
            faces[k]->GetNormal(1, 0);
        return b;
    }
};

TEST_F(PolyBooleanMotions, InclusionExclusionOfVolumes)
{
    struct {
        double angle;
        GkVector3d axis, shift;
        int triangles;
    } cases[] = {
        {0.3, {1, 2, 3}, {0.31, 0.27, 0.19}, 0},
        {0.7, {-2, 1, 0.5}, {0.4, -0.22, 0.13}, 1},
        {1.1, {0.3, -1, 2}, {-0.17, 0.35, -0.29}, 0},
    };
    for (auto& c : cases) {
        double volumes[3];
        for (GkPolyBooleanOperationType op = 0; op < 3; ++op) {
            GkPolyBrep* a = Box({-0.5, -0.5, -0.5}, 1.0, c.triangles);
            GkPolyBrep* b = TurnedBox(c.angle, c.axis, c.shift, c.triangles);
            GkPolyBrep* result = nullptr;
            long status = Run(a, b, op, result);
            ASSERT_EQ(1000, status) << "op " << op;
            volumes[op] = Volume(result);
            ExpectClosedManifold(result);
            delete result;
        }
        // V(A u B) + V(A n B) = V(A) + V(B) and V(A - B) = V(A) - V(A n B).
        EXPECT_NEAR(2.0, volumes[0] + volumes[1], 1e-9);
        EXPECT_NEAR(1.0 - volumes[1], volumes[2], 1e-9);
        EXPECT_GT(volumes[1], 0.0);
    }
}

} // namespace

namespace {

// Sphere-like meshes and tori in general position: each result closed and
// manifold, and the volumes obey inclusion-exclusion. The last pair is fine
// enough for the intersection to sort out the torus faces that meet none of
// the sphere's before searching for them, with most of the torus outside the
// sphere's box: a face pair wrongly passed by leaves a curve open.
TEST_F(PolyBoolean, SphereTorusPairsKeepTheVolumeIdentities)
{
    struct {
        int n;
        GkVector3d sphereCentre, torusCentre;
    } cases[] = {
        {10, {0.013, 0.021, 0.017}, {0.4, 0.3, 0.2}},
        {14, {-0.31, 0.12, 0.05}, {0.23, -0.17, -0.11}},
        {52, {0.047, -0.029, 0.021}, {0.93, 0.61, 0.29}},
    };
    for (auto& c : cases) {
        Mesh const sphere = Sphere(c.n, c.n, 1.0, c.sphereCentre);
        Mesh const torus = Torus(c.n, c.n, 1.0, 0.35, c.torusCentre);
        double v[3], va = 0.0, vb = 0.0;
        {
            GkPolyBrep* a = BuildClosedMesh(ctx, sphere);
            GkPolyBrep* b = BuildClosedMesh(ctx, torus);
            va = Volume(a);
            vb = Volume(b);
            delete a;
            delete b;
        }
        for (GkPolyBooleanOperationType op = 0; op < 3; ++op) {
            GkPolyBrep* a = BuildClosedMesh(ctx, sphere);
            GkPolyBrep* b = BuildClosedMesh(ctx, torus);
            GkPolyBrep* result = nullptr;
            ASSERT_EQ(1000, Run(a, b, op, result)) << "op " << op;
            v[op] = Volume(result);
            ExpectClosedManifold(result);
            delete result;
        }
        double const scale = va + vb;
        EXPECT_NEAR(va + vb, v[0] + v[1], 1e-9 * scale);
        EXPECT_NEAR(va - v[1], v[2], 1e-9 * scale);
        EXPECT_GT(v[1], 0.0);
    }
}

} // namespace

namespace {

TEST_F(PolyBoolean, MergesAndCookieCutterKeepTheAreaByHand)
{
    struct {
        GkPolyBooleanOperationType op;
        int cookie;
        double area;
        unsigned long otherFaces; // -1: the other was deleted
    } cases[] = {
        {3, 0, 12.0, (unsigned long)-1}, // both whole surfaces
        {4, 0, 12.0, 0},                 // the same; the other survives, emptied
        {0, 1, 5.25, (unsigned long)-1}, // the brep loses its three inside quarters
    };
    for (auto& c : cases) {
        GkPolyBrep* a = Box({0, 0, 0}, 1.0);
        GkPolyBrep* b = Box({0.5, 0.5, 0.5}, 1.0);
        GkPolyBrep* result = nullptr;
        {
            GkPolyMerge merge(ctx, a, b, 1e-6, 0.3490658503988659);
            merge.SetCookieCutter(c.cookie);
            ASSERT_EQ(1000, merge.ManifoldBoolean(c.op, result)) << c.op;
        }
        double volume, area;
        Measure(result, volume, area);
        EXPECT_NEAR(c.area, area, 1e-12) << c.op;
        EXPECT_EQ(1000, result->ValidatePointers());
        if (c.otherFaces != (unsigned long)-1) {
            GkTA<GkPolyFace*> faces(ctx);
            b->GetPolyFaces(faces);
            EXPECT_EQ(c.otherFaces, faces.GetSize());
            delete b;
        }
        if (c.cookie) {
            GkTA<GkPolyEdge*> lamina(ctx);
            result->GetLaminaEdges(lamina);
            EXPECT_GT(lamina.GetSize(), 0u);
        }
        delete result;
    }
}

} // namespace

namespace {

TEST_F(PolyBoolean, SnappingMovesNearVerticesOntoTheBrep)
{
    struct {
        GkVector3d moved;    // where the other's corner (1, 1, 1) is put
        GkVector3d expected; // where it ends
    } cases[] = {
        {{1.004, 1.003, 1.002}, {1, 1, 1}},   // near a brep vertex
        {{1.02, 1.0, 1.0}, {1.02, 1.0, 1.0}}, // beyond the snap tolerance
    };
    for (auto& c : cases) {
        GkPolyBrep* a = Box({0, 0, 0}, 1.0);
        GkPolyBrep* b = Box({0, 0, 0}, 1.0);
        GkTA<GkPolyVertex*> vertices(ctx);
        b->GetPolyVertices(vertices);
        GkPolyVertex* corner = nullptr;
        for (unsigned long k = 0; k < vertices.GetSize(); ++k)
            if ((vertices[k]->GetPoint() - GkVector3d(1, 1, 1)).Length() < 1e-12)
                corner = vertices[k];
        ASSERT_NE(nullptr, corner);
        corner->SetPoint(c.moved);
        {
            GkPolyMerge merge(ctx, a, b, 1e-6, 0.3490658503988659);
            EXPECT_EQ(1000, merge.DoVertexSnappingBeforeBoolean(0.01));
        }
        EXPECT_NEAR(0.0, (corner->GetPoint() - c.expected).Length(), 1e-15);
        EXPECT_NEAR(1.0, Volume(a), 1e-15); // the brep is only read
        delete a;
        delete b;
    }
}

} // namespace

namespace {

// A composite face hangs in its model's list of composites, not in a shell;
// the boolean of coplanar faces asks it for its model.
TEST_F(PolyBoolean, ACompositeFaceKnowsItsModel)
{
    brep = Box({0, 0, 0}, 1.0);
    GkTA<GkPolyFace*> faces(ctx);
    brep->GetPolyFaces(faces);
    ASSERT_GT(faces.GetSize(), 0u);
    GkCPolyFace* composite = new (brep) GkCPolyFace(faces[0]);
    EXPECT_EQ(brep, composite->GetPolyBrep());
    EXPECT_EQ(brep, faces[0]->GetPolyBrep());
    EXPECT_EQ(composite, faces[0]->GetCPolyFace());
}

} // namespace

namespace {

// A latitude-longitude unit sphere of about `triangles` triangles, north
// pole first.
Mesh LatitudeLongitudeSphere(long triangles, const GkVector3d& centre)
{
    Mesh m;
    double const pi = 3.141592653589793;
    int const sectors = (int)std::lround(std::sqrt(triangles / 2.0));
    int const rings = std::max(3, (int)(triangles / (2 * sectors)));
    m.points.push_back(centre + GkVector3d(0, 0, 1));
    for (int i = 1; i < rings; ++i)
        for (int j = 0; j < sectors; ++j) {
            double const phi = pi * i / rings, theta = 2 * pi * j / sectors;
            m.points.push_back(centre + GkVector3d(std::sin(phi) * std::cos(theta), std::sin(phi) * std::sin(theta),
                                                   std::cos(phi)));
        }
    m.points.push_back(centre + GkVector3d(0, 0, -1));
    int const south = (int)m.points.size() - 1;
    auto at = [&](int ring, int j) { return 1 + (ring - 1) * sectors + (j % sectors); };
    for (int j = 0; j < sectors; ++j)
        m.faces.push_back({0, at(1, j), at(1, j + 1)});
    for (int i = 1; i + 1 < rings; ++i)
        for (int j = 0; j < sectors; ++j) {
            m.faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            m.faces.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    for (int j = 0; j < sectors; ++j)
        m.faces.push_back({south, at(rings - 1, j + 1), at(rings - 1, j)});
    return m;
}

// Operands far finer than the merge tolerance: here curve vertices land a few
// nanometres off the faces they cut, more than those faces' own tolerance, and
// the faces along the curves must take that on for the result to be valid.
TEST_F(PolyBoolean, FineOperandsUnderACoarseMergeGiveValidResults)
{
    Mesh const first = LatitudeLongitudeSphere(16600, GkVector3d(0, 0, 0));
    Mesh const second = LatitudeLongitudeSphere(16600, GkVector3d(0.513, 0.291, 0.177));
    double v[3], va = 0.0, vb = 0.0;
    {
        GkPolyBrep* a = BuildClosedMesh(ctx, first, 1e-9);
        GkPolyBrep* b = BuildClosedMesh(ctx, second, 1e-9);
        va = Volume(a);
        vb = Volume(b);
        delete a;
        delete b;
    }
    for (GkPolyBooleanOperationType op = 0; op < 3; ++op) {
        GkPolyBrep* a = BuildClosedMesh(ctx, first, 1e-9);
        GkPolyBrep* b = BuildClosedMesh(ctx, second, 1e-9);
        GkPolyMerge merge(ctx, a, b, 1e-7, 0.3490658503988659);
        GkPolyBrep* result = nullptr;
        long const status = merge.ManifoldBoolean(op, result);
        if (status != 1000)
            delete b;
        ASSERT_EQ(1000, status) << "op " << op;
        v[op] = Volume(result);
        ExpectClosedManifold(result);
        delete result;
    }
    double const scale = va + vb;
    EXPECT_NEAR(va + vb, v[0] + v[1], 1e-9 * scale);
    EXPECT_NEAR(va - v[1], v[2], 1e-9 * scale);
}

} // namespace

// The result is held to being a closed solid only when both operands are
// one: a brep with a face missing, whichever face, makes an open result that
// the boolean hands back, where the same brep closed makes a closed one.
TEST_F(PolyBoolean, OnlyClosedOperandsAreHeldToAClosedResult)
{
    for (int open = 0; open < 2; ++open) {
        for (unsigned long missing = 0; missing < (open ? 6u : 1u); ++missing) {
            GkPolyBrep* a = Box({0, 0, 0}, 1.0, 1);
            GkPolyBrep* b = Box({0.5, 0.3, 0.2}, 1.0, 1);
            if (open) {
                // Both triangles of one side of the box go.
                GkTA<GkPolyFace*> faces(ctx);
                a->GetPolyFaces(faces);
                ASSERT_EQ(12u, faces.GetSize());
                ASSERT_EQ(1000, a->DeletePolyFace(faces[2 * missing]));
                ASSERT_EQ(1000, a->DeletePolyFace(faces[2 * missing + 1]));
            }
            GkPolyBrep* result = nullptr;
            EXPECT_EQ(1000, Run(a, b, 0, result)) << open << " " << missing;
            EXPECT_EQ(a, result);
            GkTA<GkPolyEdge*> edges(ctx);
            a->GetPolyEdges(edges);
            unsigned long lamina = 0;
            for (unsigned long k = 0; k < edges.GetSize(); ++k)
                lamina += edges[k]->GetRadial() ? 0 : 1;
            if (open)
                EXPECT_GT(lamina, 0u) << missing;
            else
                EXPECT_EQ(0u, lamina);
            delete a;
        }
    }
}

// A piece of an operand that no intersection curve reaches is classified by
// its own ray, whichever operand holds it and whichever operation runs: the
// other holds a box across the brep and a second one far from it.
TEST_F(PolyBoolean, APieceNoCurveReachesIsClassifiedByItsRay)
{
    struct {
        GkPolyBooleanOperationType op;
        double volume;
    } const cases[] = {{0, 2.72}, {1, 0.28}, {2, 0.72}};
    for (const auto& c : cases)
        for (int far = 0; far < 2; ++far) {
            GkPolyBrep* a = Box({0, 0, 0}, 1.0, 1);
            GkPolyBrep* b = Box({0.5, 0.3, 0.2}, 1.0, 1);
            // The far box in the other, or in the brep.
            AddBox(far ? a : b, {5, 5, 5}, {1, 1, 1}, 1);
            double const expected = far ? c.volume + (c.op == 1 ? 0.0 : c.op == 2 ? 1.0 : 0.0) : c.volume;
            GkPolyBrep* result = nullptr;
            ASSERT_EQ(1000, Run(a, b, c.op, result)) << c.op << " " << far;
            EXPECT_EQ(a, result);
            EXPECT_NEAR(expected, Volume(a), 1e-9) << c.op << " " << far;
            ExpectClosedManifold(a);
            delete a;
        }
}
