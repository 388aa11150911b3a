// Mass properties of polygon models and their plane sections.

#include "support/GkPolyFixtures.h"

#include <gtest/gtest.h>

#include "GkAxis2Placement.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// Builds small polygon solids (cubes, tetrahedra, one open square) and checks the area, volume,
// moments, plane sections, index mesh and transforms computed from them against values worked out
// by hand. The tests start with Build, which replaces the fixture's brep with a sewn copy of a
// mesh; the calls that follow work on that shared brep. Section points come out as pairs, and the
// section test passes the same array on to be joined into loops. The mesh and transform tests also
// hang a normal on the corners, which has to be done after Build because it walks the brep's
// vertices.
class PolyMeasures : public ::testing::Test {
protected:
    PolyMeasures() : ctx{1000, 200, 200, 200} {}
    // The brep is allocated from ctx, and a destructor body runs before the members are destroyed,
    // so the brep is gone before its context is.
    ~PolyMeasures() override { delete brep; }

    // The ASSERT macros return from the function they stand in, so a failure here leaves Build but
    // not the calling test, which is marked failed and runs on.
    void Build(const polyfix::Mesh& mesh)
    {
        // Lets a test build more than once; on the first call brep is null and the delete does
        // nothing.
        delete brep;
        // The first argument is the tolerance the transform tests read back: 1e-6 when untouched,
        // 2e-6 after a largest scale factor of 2.
        brep = new (ctx) GkPolyBrep(1e-6, 50, 50, 30, 30, 30, 30, 30);
        ASSERT_EQ(1000, polyfix::BuildShared(brep, mesh));
        unsigned long glued = 0, open = 0;
        ASSERT_EQ(1000, brep->Sew(1e-6, 1, 0, 1, glued, open, 0, 0, nullptr));
    }

public:
    // Takes the mesh by value, so the caller's copy keeps its order. Turning the corner order of
    // the faces round points their normals inward, which makes the volume of the unit cube -1
    // while its area stays 6. It is public because the parameter list calls it from outside the
    // class.
    static polyfix::Mesh Reversed(polyfix::Mesh m)
    {
        for (auto& f : m.faces)
            std::reverse(f.begin(), f.end());
        return m;
    }

protected:
    GkContext ctx;
    GkPolyBrep* brep = nullptr;
};

// A thickness of 0 measures the enclosed solid. Otherwise the faces count as a sheet and the
// volume is area times thickness: 6 * 0.1 = 0.6 for the unit cube.
struct MassCase {
    const char* name;
    polyfix::Mesh mesh;
    double thickness;
    double area, volume;
};

class PolyMass : public PolyMeasures, public ::testing::WithParamInterface<MassCase> {};

TEST_P(PolyMass, CubeAreaVolumeCentroid)
{
    const MassCase& c = GetParam();
    Build(c.mesh);
    double area = 0, volume = 0;
    GkVector3d centroid, moments[6];
    ASSERT_EQ(1000, brep->ComputeProperties(GkVector3d(0, 0, 0), area, volume, centroid, moments, c.thickness));
    EXPECT_NEAR(c.area, area, 1e-12);
    EXPECT_NEAR(c.volume, volume, 1e-12);
    // The centroid is the same in all three cases: reversing the faces flips the sign of both the
    // first moments and the volume, so their quotient stays, and the sheet is symmetric about the
    // centre.
    EXPECT_NEAR(0.0, (centroid - GkVector3d(0.5, 0.5, 0.5)).Length(), 1e-12);
    // Six quadrilaterals cut in two give 12, so measuring changes the brep's faces.
    EXPECT_EQ(12UL, polyfix::Count(brep, ctx).faces); // triangulated in place
    // Only the first two vectors carry second moments here; the other four are expected to be
    // exactly zero.
    for (int k = 2; k < 6; ++k)
        EXPECT_EQ(GkVector3d(0, 0, 0), moments[k]);
}

INSTANTIATE_TEST_SUITE_P(Cases, PolyMass,
                         ::testing::Values(MassCase{"solid", polyfix::QuadCube(), 0.0, 6.0, 1.0},
                                           MassCase{"reversed", PolyMeasures::Reversed(polyfix::QuadCube()), 0.0, 6.0,
                                                    -1.0},
                                           MassCase{"sheet", polyfix::QuadCube(), 0.1, 6.0, 0.6}),
                         [](const ::testing::TestParamInfo<MassCase>& info) { return std::string(info.param.name); });

// The unit cube's second moments about the origin are those of the solid:
// integral of y^2 + z^2 is 2/3, of xy is 1/4.
TEST_F(PolyMeasures, SolidSecondMomentsAreExact)
{
    Build(polyfix::QuadCube());
    double area = 0, volume = 0;
    GkVector3d centroid, moments[6];
    ASSERT_EQ(1000, brep->ComputeProperties(GkVector3d(0, 0, 0), area, volume, centroid, moments, 0.0));
    // moments[0] holds the diagonal terms: the integral of y^2 over the unit cube is 1/3, and so
    // is that of z^2, which add up to 2/3.
    EXPECT_NEAR(0.0, (moments[0] - GkVector3d(2.0 / 3, 2.0 / 3, 2.0 / 3)).Length(), 1e-12);
    // moments[1] holds the products with a minus sign: the integral of xy is 1/2 * 1/2 = 1/4,
    // stored as -1/4.
    EXPECT_NEAR(0.0, (moments[1] - GkVector3d(-0.25, -0.25, -0.25)).Length(), 1e-12);
    // About the centre: 1/6 each and no products.
    ASSERT_EQ(1000, brep->ComputeProperties(GkVector3d(0.5, 0.5, 0.5), area, volume, centroid, moments, 0.0));
    // About the centre the integral of y^2 is 1/12, so two of them make 1/6. This second call runs
    // on faces the first one has already triangulated.
    EXPECT_NEAR(0.0, (moments[0] - GkVector3d(1.0 / 6, 1.0 / 6, 1.0 / 6)).Length(), 1e-12);
    EXPECT_NEAR(0.0, moments[1].Length(), 1e-12);
    EXPECT_NEAR(1.0, volume, 1e-12);
}

// A single face encloses nothing, so the call returns 1001, yet the area is still filled in.
TEST_F(PolyMeasures, OpenSquareHasNoVolume)
{
    Build({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}});
    double area = 0, volume = 0;
    GkVector3d centroid, moments[6];
    EXPECT_EQ(1001, brep->ComputeProperties(GkVector3d(0, 0, 0), area, volume, centroid, moments, 0.0));
    EXPECT_NEAR(1.0, area, 1e-15);
}

// The counts are of segments, while the output arrays hold two points for each, hence the factor 2
// in the checks.
struct SectionCase {
    const char* name;
    polyfix::Mesh mesh;
    GkVector3d point, normal;
    unsigned long segments, planeEdges;
};

class PolySection : public PolyMeasures, public ::testing::WithParamInterface<SectionCase> {};

TEST_P(PolySection, CubeSections)
{
    const SectionCase& c = GetParam();
    Build(c.mesh);
    GkTA<GkVector3d> sections(ctx), plane(ctx);
    ASSERT_EQ(1000, brep->DoSectioning(c.point, c.normal, 1e-9, &sections, &plane));
    EXPECT_EQ(2 * c.segments, sections.GetSize());
    EXPECT_EQ(2 * c.planeEdges, plane.GetSize());
    // The normal of a case need not have unit length (one is (0, 0, 2)), so it is normalised to
    // make the dot product below a true distance from the plane.
    const GkVector3d unit = c.normal / c.normal.Length();
    for (unsigned long i = 0; i < sections.GetSize(); ++i)
        EXPECT_NEAR(0.0, (sections[i] - c.point).Dot(unit), 1e-12);
    // A plane that only touches an edge yields no segments, so there is no loop to join.
    if (c.segments) {
        GkTA<GkPolyLoop*> loops(ctx);
        ASSERT_EQ(1000, brep->MakeLoopsFromPoints(sections, 1e-9, loops));
        ASSERT_EQ(1UL, loops.GetSize());
        GkTA<GkPolyEdge*> edges(ctx);
        loops[0]->GetPolyEdges(edges);
        // Collinear pieces are not merged: the middle section of the triangulated cube is a
        // square, but its loop keeps 8 edges, two on each side where the diagonal splits the cut.
        EXPECT_EQ(c.segments, edges.GetSize());
        // The last edge ends at the vertex object the first one starts from, so the loop is closed
        // by sharing and not merely by equal points.
        EXPECT_EQ(edges[0]->GetStartVertex(), edges[edges.GetSize() - 1]->GetEndVertex());
        EXPECT_EQ(1000, brep->DeletePolyLoop(loops[0])); // loops without a face are the caller's
    }
}

// The plane z = 1 contains the whole top face, whose four sides are reported as section segments
// and not as plane edges. The plane x + z = 2 meets the cube only along the edge x = 1, z = 1,
// which goes to the second array instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, PolySection,
    ::testing::Values(SectionCase{"quads_middle", polyfix::QuadCube(), {0, 0, 0.5}, {0, 0, 1}, 4, 0},
                      SectionCase{"triangles_middle", polyfix::TriangleCube(), {0, 0, 0.5}, {0, 0, 2}, 8, 0},
                      SectionCase{"quads_top", polyfix::QuadCube(), {0, 0, 1}, {0, 0, 1}, 4, 0},
                      SectionCase{"along_an_edge", polyfix::QuadCube(), {1, 0, 1}, {1, 0, 1}, 0, 1}),
    [](const ::testing::TestParamInfo<SectionCase>& info) { return std::string(info.param.name); });

TEST_F(PolyMeasures, LoopsFromShuffledSegments)
{
    // The tetrahedron only supplies a brep to make loops in; the segments have nothing to do with
    // its faces.
    Build(polyfix::Tetrahedron());
    GkTA<GkVector3d> segments(ctx);
    // Two unit squares, each side given in a shuffled order and direction.
    for (double x : {0.0, 5.0}) {
        for (const auto& s : std::vector<std::pair<GkVector3d, GkVector3d>>{
                 {{x, 0, 0}, {x + 1, 0, 0}}, {{x, 1, 0}, {x + 1, 1, 0}}, {{x + 1, 0, 0}, {x + 1, 1, 0}},
                 {{x, 0, 0}, {x, 1, 0}}}) {
            segments.Add(s.first);
            segments.Add(s.second);
        }
    }
    GkTA<GkPolyLoop*> loops(ctx);
    ASSERT_EQ(1000, brep->MakeLoopsFromPoints(segments, 1e-9, loops));
    ASSERT_EQ(2UL, loops.GetSize());
    for (unsigned long i = 0; i < loops.GetSize(); ++i) {
        GkTA<GkPolyEdge*> edges(ctx);
        loops[i]->GetPolyEdges(edges);
        EXPECT_EQ(4UL, edges.GetSize());
        EXPECT_EQ(1000, brep->DeletePolyLoop(loops[i]));
    }
    // Points are read in pairs, so a lone point is half a segment and is refused.
    GkTA<GkVector3d> odd(ctx);
    odd.Add(GkVector3d(0, 0, 0));
    EXPECT_EQ(1001, brep->MakeLoopsFromPoints(odd, 1e-9, loops));
}

} // namespace

namespace {

// Adds corner normals to the built brep, since OutputBrepMesh returns 1006 for one without them.
class PolyMeshOut : public PolyMeasures {
protected:
    // One corner record per vertex, shared by the edges that start there,
    // its normal pointing from the origin to the vertex.
    void AddCornerData()
    {
        GkTA<GkPolyVertex*> vertices(ctx);
        GkTA<GkPolyEdge*> ring(ctx);
        brep->GetPolyVertices(vertices);
        for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
            GkPolyVertAuxData* data = new (ctx) GkPolyVertAuxData();
            data->SetNormal(vertices[i]->GetPoint());
            vertices[i]->GetStartingPolyEdges(ring);
            for (unsigned long k = 0; k < ring.GetSize(); ++k)
                ring[k]->AddAuxData(data);
        }
    }
};

TEST_F(PolyMeshOut, IndexedMeshOfATetrahedron)
{
    Build(polyfix::Tetrahedron());
    GkTA<unsigned long> sizes(ctx), vertexIndices(ctx), normalIndices(ctx);
    GkTA<GkVector3d> points(ctx), normals(ctx);
    GkTA<GkFace*> sources(ctx);
    EXPECT_EQ(1006, brep->OutputBrepMesh(sizes, vertexIndices, normalIndices, points, normals, sources));
    AddCornerData();
    ASSERT_EQ(1000, brep->OutputBrepMesh(sizes, vertexIndices, normalIndices, points, normals, sources));
    ASSERT_EQ(4UL, sizes.GetSize());
    for (unsigned long i = 0; i < 4; ++i)
        EXPECT_EQ(3UL, sizes[i]);
    // Four triangles with three corners give 12 indices, while points and normals stay at 4
    // because both are shared between faces.
    ASSERT_EQ(12UL, vertexIndices.GetSize());
    EXPECT_EQ(4UL, points.GetSize());
    EXPECT_EQ(4UL, normals.GetSize());
    EXPECT_EQ(4UL, sources.GetSize());
    for (unsigned long i = 0; i < 12; ++i) {
        // Stops the test before an index out of range is used to read points below.
        ASSERT_LT(vertexIndices[i], 4UL);
        // Each record belongs to one vertex and carries its point as normal.
        EXPECT_EQ(points[vertexIndices[i]], normals[normalIndices[i]]);
    }
}

TEST_F(PolyMeshOut, TransformScalesAndTurns)
{
    Build(polyfix::Tetrahedron());
    AddCornerData();
    const GkVector3d scale(2, 1, 1);
    ASSERT_EQ(1000, brep->Transform(GkAxis2Placement(), &scale));
    // The tolerance grows with the scale: 1e-6 * 2.
    EXPECT_EQ(2e-6, brep->GetTolerance());
    GkExtent3d box;
    ASSERT_EQ(1000, brep->CalculateBoundingBox(box));
    EXPECT_NEAR(2.0, box.GetMax().x, 1e-5);
    EXPECT_NEAR(1.0, box.GetMax().y, 1e-5);
    // A quarter turn about z: x goes to y; corner normals turn along, unscaled.
    GkAxis2Placement turn;
    ASSERT_EQ(1000, turn.SetCanonical(GkVector3d(0, 0, 0), GkVector3d(0, 1, 0), GkVector3d(-1, 0, 0)));
    ASSERT_EQ(1000, brep->Transform(turn, nullptr));
    GkTA<GkPolyVertex*> vertices(ctx);
    brep->GetPolyVertices(vertices);
    // The vertex at (1, 0, 0) was stretched to (2, 0, 0), and the turn takes it to (0, 2, 0).
    EXPECT_NEAR(0.0, (vertices[1]->GetPoint() - GkVector3d(0, 2, 0)).Length(), 1e-12);
    EXPECT_NEAR(0.0, (vertices[1]->GetFirstPolyEdge()->GetAuxData()->GetNormal() - GkVector3d(0, 1, 0)).Length(),
                1e-12);
    double area = 0, volume = 0;
    GkVector3d centroid, moments[6];
    ASSERT_EQ(1000, brep->ComputeProperties(GkVector3d(0, 0, 0), area, volume, centroid, moments, 0.0));
    // The unit tetrahedron has volume 1/6; the scale doubles it and the turn leaves it alone.
    EXPECT_NEAR(2.0 / 6.0, volume, 1e-12);
}

// A scale that is not a positive finite factor along every axis is refused
// before anything moves: a mirror turns the faces inside out, a zero factor
// folds them flat, and a factor not finite puts the points at NaN.
TEST_F(PolyMeshOut, ATransformByABadScaleIsRefusedAndMovesNothing)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    // The bad factor moves between axes, so checking only one of them is not enough. NaN needs its
    // own cases because comparisons such as factor <= 0 are false for it.
    const GkVector3d scales[] = {{0, 0, 0},  {1, 1, 0},   {-0.0, 1, 1}, {-1, 1, 1},  {1, -2, 1},
                                 {-1, -1, -1}, {inf, 1, 1}, {1, 1, -inf}, {nan, 1, 1}, {1, nan, 1}};
    Build(polyfix::Tetrahedron());
    GkTA<GkPolyVertex*> vertices(ctx);
    brep->GetPolyVertices(vertices);
    std::vector<GkVector3d> before;
    for (unsigned long i = 0; i < vertices.GetSize(); ++i)
        before.push_back(vertices[i]->GetPoint());
    // The placement really moves points, so a call that refused the scale but still applied the
    // shift would show in the comparison below.
    GkAxis2Placement shift;
    ASSERT_EQ(1000, shift.SetCanonical(GkVector3d(1, 2, 3), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
    for (const GkVector3d& scale : scales) {
        SCOPED_TRACE(::testing::Message() << scale.x << " " << scale.y << " " << scale.z);
        EXPECT_EQ(1007, brep->Transform(shift, &scale));
        EXPECT_EQ(1e-6, brep->GetTolerance());
        brep->GetPolyVertices(vertices);
        ASSERT_EQ(before.size(), (size_t)vertices.GetSize());
        for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
            // Compared exactly, without a tolerance: a refused call must not even scale the points
            // and scale them back.
            EXPECT_EQ(before[i], vertices[i]->GetPoint());
            EXPECT_EQ(1e-6, vertices[i]->GetTolerance());
        }
        EXPECT_EQ(1000, brep->ValidatePointers());
    }
    // Tells the largest factor from the product: the factors multiply to 1, which would leave the
    // tolerance at 1e-6, but the largest is 2 and gives 2e-6. It also shows the brep still accepts
    // a good scale after the refusals.
    const GkVector3d fine(0.5, 2, 1);
    ASSERT_EQ(1000, brep->Transform(shift, &fine));
    EXPECT_EQ(2e-6, brep->GetTolerance());
    EXPECT_EQ(1000, brep->ValidatePointers());
}

} // namespace
