// Building B-reps from indexed images: the general image of the test
// shapes, the manifold image, tolerance rules and refused images.

#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkBrep.h"
#include "GkBrepData.h"
#include "GkCFace.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLoop.h"
#include "GkLoopuse.h"
#include "GkRegion.h"
#include "GkShell.h"
#include "GkVertex.h"
#include "gkos_memory.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>

using namespace gktest;

namespace {

// Element counts in a fixed order. Both CountOf and the table of expected shapes fill this
// aggregate by position, so a changed field order must be carried into each of those braces.
struct Counts {
    unsigned long faces, edges, vertices, regions, shells;
};

// Collects each kind of element through the B-rep's own getters and keeps only the sizes. The
// arrays need a context, which is taken from the B-rep so callers pass nothing else. The infinite
// region is counted too, so a plain box has 2 regions.
Counts CountOf(GkBrep const& brep)
{
    GkContext const& ctx = *brep.GetContext();
    GkTA<GkFace*> faces(ctx);
    GkTA<GkEdge*> edges(ctx);
    GkTA<GkVertex*> vertices(ctx);
    GkTA<GkRegion*> regions(ctx);
    GkTA<GkShell*> shells(ctx);
    brep.GetFaces(faces);
    brep.GetEdges(edges);
    brep.GetVertices(vertices);
    brep.GetRegions(regions);
    brep.GetShells(shells);
    return {faces.GetSize(), edges.GetSize(), vertices.GetSize(), regions.GetSize(), shells.GetSize()};
}

TEST(GkBrepImage, TestShapesBuildWithTheirCounts)
{
    GkContext ctx{1000, 200, 200, 200};
    // Each row holds a maker, not a finished spec, so a shape's geometry is created in its own
    // turn of the loop. The solids agree with Euler's formula: the L-block gives 12 - 18 + 8 = 2.
    // The sheets have just the infinite region, with one shell holding both sides of the face.
    struct Case {
        char const* name;
        std::function<TopoImageSpec(GkContext const&)> make;
        Counts expected;
    } const cases[] = {
        {"box", [](GkContext const& c) { return UnitBoxSpec(c); }, {6, 12, 8, 2, 2}},
        {"L-block", [](GkContext const& c) { return LBlockSpec(c); }, {8, 18, 12, 2, 2}},
        {"lamina square", [](GkContext const& c) { return LaminaSquareSpec(c); }, {1, 4, 4, 1, 1}},
        {"face with hole", [](GkContext const& c) { return FaceWithHoleSpec(c); }, {1, 8, 8, 1, 1}},
        {"cylinder face", [](GkContext const& c) { return CylinderFaceSpec(c); }, {1, 3, 2, 1, 1}},
    };
    for (Case const& c : cases) {
        TopoImageSpec spec = c.make(ctx);
        long status = 0;
        GkBrep* brep = BuildBrep(ctx, spec, &status);
        // 1000 is the status of a successful build. An ASSERT leaves the whole test, so the
        // pointer is not used after a failed build; the EXPECT lines below let the remaining
        // counts be reported, tagged with the shape's name.
        ASSERT_EQ(1000, status) << c.name;
        ASSERT_NE(nullptr, brep) << c.name;
        Counts const n = CountOf(*brep);
        EXPECT_EQ(c.expected.faces, n.faces) << c.name;
        EXPECT_EQ(c.expected.edges, n.edges) << c.name;
        EXPECT_EQ(c.expected.vertices, n.vertices) << c.name;
        EXPECT_EQ(c.expected.regions, n.regions) << c.name;
        EXPECT_EQ(c.expected.shells, n.shells) << c.name;
        // A finished build must have closed whatever edit it opened on the B-rep.
        EXPECT_EQ(0, brep->GetEditInProgress()) << c.name;
        delete brep;
    }
}

TEST(GkBrepImage, BoxRegionsShellsAndRadialOrder)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = UnitBoxSpec(ctx);
    GkBrep* box = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, box);
    GkTA<GkRegion*> regions(ctx);
    box->GetRegions(regions);
    ASSERT_EQ(2u, regions.GetSize());
    // The infinite region comes first in the list. The checks on the faces below rely on this:
    // regions[0] is the outside and regions[1] the material.
    EXPECT_EQ(box->GetInfiniteRegion(), regions[0]);
    EXPECT_EQ(1, regions[0]->IsVoid());
    EXPECT_EQ(0, regions[1]->IsVoid());

    // Each face's upward side faces the infinite region.
    GkTA<GkFace*> faces(ctx);
    box->GetFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkFaceuse* up = faces[i]->GetUpwardFaceuse();
        ASSERT_NE(nullptr, up);
        EXPECT_EQ(1, up->GetOrientation());
        EXPECT_EQ(regions[0], up->GetShell()->GetRegion());
        EXPECT_EQ(regions[1], up->GetOtherFaceuse()->GetShell()->GetRegion());
        GkTA<GkLoopuse*> loopuses(ctx);
        up->GetLoopuses(loopuses);
        // A box face has no holes, so one loopuse per side, and the square outline gives it four
        // edgeuses.
        ASSERT_EQ(1u, loopuses.GetSize());
        EXPECT_EQ(1, loopuses[0]->GetOrientation());
        GkTA<GkEdgeuse*> ring(ctx);
        loopuses[0]->GetEdgeuses(ring);
        EXPECT_EQ(4u, ring.GetSize());
    }

    // Every edge: four uses in mate pairs, positions 0 and 2 oriented alike.
    GkTA<GkEdge*> edges(ctx);
    box->GetEdges(edges);
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        // Two faces meet at a box edge and each brings two sides, hence four uses. Over the box
        // that is 12 x 4 = 48, the same as 6 faces x 4 edges x 2 sides.
        GkTA<GkEdgeuse*> uses(ctx);
        ASSERT_EQ(1000, edges[i]->GetEdgeuses(uses));
        ASSERT_EQ(4u, uses.GetSize());
        EXPECT_EQ(1, edges[i]->IsManifold());
        // Mates run in opposite directions, and going round the edge the uses alternate: 0 and 1
        // differ, 0 and 2 agree. Code that walks the list in steps of two depends on this order.
        EXPECT_EQ(uses[0]->GetOrientation(), uses[2]->GetOrientation());
        EXPECT_NE(uses[0]->GetOrientation(), uses[1]->GetOrientation());
        EXPECT_EQ(uses[1], uses[0]->GetMate());
        EXPECT_EQ(uses[3], uses[2]->GetMate());
        // A pair lies on one face, its two sides.
        EXPECT_EQ(uses[0]->GetFace(), uses[1]->GetFace());
        // Positions 0 and 2 belong to the two different faces that meet here. On a seam they would
        // be the same face, as the cylinder test shows.
        EXPECT_NE(uses[0]->GetFace(), uses[2]->GetFace());
        EXPECT_NE(uses[0]->GetFaceuse(), uses[1]->GetFaceuse());
    }
    delete box;
}

TEST(GkBrepImage, LoopsOfTheFaceWithAHole)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = FaceWithHoleSpec(ctx);
    GkBrep* plate = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, plate);
    GkTA<GkFace*> faces(ctx);
    plate->GetFaces(faces);
    GkTA<GkLoop*> loops(ctx);
    faces[0]->GetLoops(loops);
    ASSERT_EQ(2u, loops.GetSize());
    // Both pointers are outputs of GetLoopuses and are refilled for the second loop.
    GkLoopuse* primary = nullptr;
    GkLoopuse* other = nullptr;
    loops[0]->GetLoopuses(primary, other);
    // The orientation tells the loop's role, not the side of the face: both uses of the outer loop
    // carry 1 and both uses of the hole carry 2. The outer loop is listed first.
    EXPECT_EQ(1, primary->GetOrientation());
    EXPECT_EQ(1, other->GetOrientation());
    loops[1]->GetLoopuses(primary, other);
    EXPECT_EQ(2, primary->GetOrientation());
    EXPECT_EQ(2, other->GetOrientation());
    EXPECT_EQ(1, loops[0]->IsOuterLoop());
    EXPECT_EQ(0, loops[1]->IsOuterLoop());
    delete plate;
}

TEST(GkBrepImage, CylinderSeamIsUsedTwiceByItsFace)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = CylinderFaceSpec(ctx);
    GkBrep* tube = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, tube);
    GkTA<GkEdge*> edges(ctx);
    tube->GetEdges(edges);
    ASSERT_EQ(3u, edges.GetSize());
    GkTA<GkEdgeuse*> uses(ctx);
    edges[0]->GetEdgeuses(uses);
    // An end circle is met once by the face, so it has one use for each side. It is closed, which
    // is how 3 edges get by with 2 vertices.
    EXPECT_EQ(2u, uses.GetSize());
    EXPECT_EQ(1, edges[0]->IsClosed());
    edges[2]->GetEdgeuses(uses);
    // The face runs along the seam twice, giving 2 x 2 uses, with the same face at positions 0 and
    // 2. The array still holds the circle's two uses when it is passed in again, so a getter that
    // appended would give 6 here.
    EXPECT_EQ(4u, uses.GetSize());
    EXPECT_EQ(uses[0]->GetFace(), uses[2]->GetFace());
    delete tube;
}

// The tolerance follows the size of the vertex box and the image's own value.
TEST(GkBrepImage, ToleranceRulesAndClamps)
{
    GkContext ctx{1000, 200, 200, 200};
    // With T for the B-rep's tolerance and a largest coordinate of 10, T is 1e-4 when the image
    // gives 0, otherwise the image's value held between 1e-7 and 1e-3. A recorded vertex tolerance
    // survives if it lies above T/1000 and not above T; otherwise the vertex gets T. In the fifth
    // row 1e-9 is exactly T/1000 and still rises to 1e-6.
    struct Case {
        double imageTolerance;
        double recorded;
        double brep;
        double element;
    } const cases[] = {
        {0.0, 0.0, 0.0001, 0.0001},     // 1e-5 x 10
        {0.5, 0.0004, 0.001, 0.0004},   // clamped to 1e-4 x 10; 0.0004 > T/1000 keeps its value
        {0.5, 1e-7, 0.001, 0.001},      // clamped; 1e-7 <= T/1000 rises to T
        {0.5, 0.5, 0.001, 0.001},       // clamped; never above T
        {1e-6, 1e-9, 1e-6, 1e-6},       // not clamped: the larger of w and 1e-8 x 10
        {1e-10, 0.0, 1e-7, 1e-7},       // 1e-8 x 10 wins over a tiny image tolerance
    };
    for (Case const& c : cases) {
        TopoImageSpec spec = LaminaSquareSpec(ctx);
        spec.points[2] = GkVector3d(10, 1, 0); // largest coordinate 10
        // Edges 1 and 2 meet at the moved point, so their old curves no longer reach their ends.
        // They are freed and replaced by lines through the new position; the other two edges are
        // untouched.
        delete spec.edges[1].curve;
        delete spec.edges[2].curve;
        spec.edges[1].curve = Line(ctx, spec.points[1], spec.points[2]);
        spec.edges[2].curve = Line(ctx, spec.points[2], spec.points[3]);
        spec.tolerance = c.imageTolerance;
        // The spec must be complete by now, tolerance included, since the image is made from it.
        // The recorded tolerance is then written straight into the record of vertex 0, the one
        // vertex checked below.
        GkBrepData* image = MakeImage(ctx, spec);
        (*image->m_pVertices)[0].m_dTolerance = c.recorded;
        GkBrep* brep = new (ctx) GkBrep;
        GkTA<GkAttribute*> attributes(ctx);
        ASSERT_EQ(1000, brep->MakeTopologyFromData(image, attributes, 0, 0));
        // The margin is almost purely relative, because the expected values go down to 1e-7, where
        // a fixed margin of ordinary size would hide a wrong clamp.
        EXPECT_NEAR(c.brep, brep->GetTolerance(), 1e-15 + 1e-12 * c.brep) << c.imageTolerance << " " << c.recorded;
        GkTA<GkVertex*> vertices(ctx);
        brep->GetVertices(vertices);
        EXPECT_NEAR(c.element, vertices[0]->GetTolerance(), 1e-15 + 1e-12 * c.element)
            << c.imageTolerance << " " << c.recorded;
        // The image goes first, so the built B-rep has to be destroyed without leaning on it.
        delete image;
        delete brep;
    }
}

TEST(GkBrepImage, ImageWithoutVerticesMeasuresTheEmptyBox)
{
    GkContext ctx{1000, 200, 200, 200};
    // Pairs of image tolerance and expected result. They fit the usual factors with a size of 1e20
    // for the empty box: 0 gives 1e-5 x 1e20 = 1e15, 5 rises to 1e-8 x 1e20 = 1e12, 1e13 lies in
    // range and stays, and 1e17 drops to 1e-4 x 1e20 = 1e16.
    double const cases[][2] = {{0.0, 1e15}, {5.0, 1e12}, {1e13, 1e13}, {1e17, 1e16}};
    for (auto const& c : cases) {
        GkBrepData* image = new (ctx) GkBrepData(0);
        image->m_dTolerance = c[0];
        GkBrep* brep = new (ctx) GkBrep;
        GkTA<GkAttribute*> attributes(ctx);
        // An image with no vertices is still a valid one: the build succeeds and sets a tolerance.
        ASSERT_EQ(1000, brep->MakeTopologyFromData(image, attributes, 0, 0));
        EXPECT_NEAR(c[1], brep->GetTolerance(), 1e-9 * c[1]) << c[0];
        delete image;
        delete brep;
    }
}

TEST(GkBrepImage, RecordHeadsComeBackOnTheElements)
{
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = LaminaSquareSpec(ctx);
    // The values are all different and mostly sit on records other than the first, so a field
    // copied to the wrong element or from the wrong record would be noticed.
    GkBrepData* image = MakeImage(ctx, spec);
    (*image->m_pVertices)[2].m_ulFlags = 4;
    (*image->m_pVertices)[2].m_ulUserIndex1 = 11;
    (*image->m_pEdges)[1].m_ulUserIndex2 = 22;
    (*image->m_pFaces)[0].m_ulFlags = 8;
    GkBrep* brep = new (ctx) GkBrep;
    GkTA<GkAttribute*> attributes(ctx);
    ASSERT_EQ(1000, brep->MakeTopologyFromData(image, attributes, 0, 0));
    // The lists are expected in the order of the image's records, which is why record 2 can be
    // compared with vertices[2].
    GkTA<GkVertex*> vertices(ctx);
    GkTA<GkEdge*> edges(ctx);
    GkTA<GkFace*> faces(ctx);
    brep->GetVertices(vertices);
    brep->GetEdges(edges);
    brep->GetFaces(faces);
    EXPECT_EQ(4ul, vertices[2]->GetAllFlags());
    EXPECT_EQ(11ul, vertices[2]->GetUserIndex1());
    EXPECT_EQ(22ul, edges[1]->GetUserIndex2());
    EXPECT_EQ(8ul, faces[0]->GetAllFlags());
    // The working slots name what was built.
    EXPECT_EQ(vertices[2], (*image->m_pVertices)[2].m_pVertex);
    EXPECT_EQ(faces[0], (*image->m_pFaces)[0].m_pFace);
    // The working slots were read from the image just above, so it can be freed only now.
    delete image;
    delete brep;
}

TEST(GkBrepImage, ManifoldImageDerivesTheOtherSidesAndTheVoid)
{
    GkContext ctx{1000, 200, 200, 200};
    // A 3-box with a cavity [1,2]^3: the cavity's faces point into the material.
    TopoImageSpec outer = UnitBoxSpec(ctx, 3.0);
    // The unit box is moved by (1, 1, 1), which places it at [1,2] on each axis, clear of the
    // walls of the 3-box. Only the points move here; the curves and surfaces still lie at the old
    // place and are thrown away next.
    TopoImageSpec inner = UnitBoxSpec(ctx, 1.0);
    for (auto& p : inner.points)
        p = p + GkVector3d(1, 1, 1);
    for (auto& e : inner.edges) {
        delete e.curve;
        e.curve = nullptr;
    }
    // The faces are dropped together with their surfaces, so the spec keeps no pointers to freed
    // geometry. New faces with the opposite sense are made further down.
    for (auto& f : inner.faces)
        delete f.surface;
    inner.faces.clear();
    // Must be read before the cavity's points are appended. The outer box has 8 points, so cavity
    // vertex v becomes v + 8.
    int const base = (int)outer.points.size();
    int const edgeBase = (int)outer.edges.size();
    for (auto const& p : inner.points)
        outer.points.push_back(p);
    // The points are already in the outer spec, so the shifted indices are valid there and the new
    // lines run between the moved corners.
    for (auto const& e : inner.edges)
        outer.edges.push_back({e.start + base, e.end + base, Line(ctx, outer.points[e.start + base], outer.points[e.end + base])});
    (void)edgeBase;
    std::vector<std::vector<int>> const cavity = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                                  {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    // Taken by value because the indices are shifted in place and the table is const. The first
    // ring, 0 2 3 1, becomes 8 10 11 9. The order of a ring decides which way its face points.
    for (auto f : cavity) {
        for (int& v : f)
            v += base;
        outer.faces.push_back(PlanarFace(ctx, outer, f));
    }
    outer.solid = 1;
    GkBrepData* image = MakeImage(ctx, outer);
    // Rewrite the shells as a manifold image: one region, two shell records,
    // each listing the side away from the material.
    image->m_bManifold = 1;
    // The single region record stands for the material. The infinite region and the void of the
    // cavity have no record; the build has to derive them.
    image->m_pRegions->SetSize(1);
    image->m_pShells->SetSize(2);
    (*image->m_pShells)[0].m_ulFirstFaceuse = 0;
    (*image->m_pShells)[0].m_ulFaceuseCount = 6;
    (*image->m_pShells)[1].m_ulKind = 0;
    (*image->m_pShells)[1].m_ulFirstFaceuse = 6;
    (*image->m_pShells)[1].m_ulFaceuseCount = 6;
    // One faceuse for each of the 12 faces, not the 24 that both sides would take; the build
    // supplies the opposite sides.
    image->m_pFaceuses->SetSize(12);
    // The listed side is the one away from the material. On the outer faces, 0 to 5, that is the
    // upward side; the cavity's faces point into the material, so for 6 to 11 it is the other
    // side.
    for (unsigned long f = 0; f < 12; ++f) {
        (*image->m_pFaceuses)[f].m_ulFace = f;
        (*image->m_pFaceuses)[f].m_bOrientation = f < 6 ? 1 : 0;
    }
    GkBrep* brep = new (ctx) GkBrep;
    GkTA<GkAttribute*> attributes(ctx);
    ASSERT_EQ(1000, brep->MakeTopologyFromData(image, attributes, 0, 0));
    GkTA<GkRegion*> regions(ctx);
    brep->GetRegions(regions);
    // The infinite region, the material and the cavity, in that order. The later checks index them
    // by these positions.
    ASSERT_EQ(3u, regions.GetSize());
    EXPECT_EQ(brep->GetInfiniteRegion(), regions[0]);
    EXPECT_EQ(1, regions[0]->IsVoid());
    EXPECT_EQ(0, regions[1]->IsVoid());
    EXPECT_EQ(1, regions[2]->IsVoid());
    GkTA<GkShell*> shells(ctx);
    regions[1]->GetShells(shells);
    // The material is bounded twice, by the inner sides of the outer box and by the sides of the
    // cavity's faces turned towards it.
    EXPECT_EQ(2u, shells.GetSize());
    GkTA<GkFace*> faces(ctx);
    brep->GetFaces(faces);
    // Outer faces: upward side outside. Cavity faces: upward side in the solid.
    EXPECT_EQ(regions[0], faces[0]->GetUpwardFaceuse()->GetShell()->GetRegion());
    EXPECT_EQ(regions[1], faces[0]->GetUpwardFaceuse()->GetOtherFaceuse()->GetShell()->GetRegion());
    EXPECT_EQ(regions[1], faces[6]->GetUpwardFaceuse()->GetShell()->GetRegion());
    EXPECT_EQ(regions[2], faces[6]->GetUpwardFaceuse()->GetOtherFaceuse()->GetShell()->GetRegion());
    delete image;
    delete brep;
}

TEST(GkBrepImage, FacesNamingOneSurfaceShareItThroughAComposite)
{
    GkContext ctx{1000, 200, 200, 200};
    // First pass: the sharing shows only in the faces' surface indices. Second pass: the image
    // also lists the composite. Both must end with the same single composite.
    for (int withList = 0; withList < 2; ++withList) {
        // Two squares side by side in z = 0; the image owns each description's geometry.
        TopoImageSpec spec;
        spec.points = {GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(2, 0, 0),
                       GkVector3d(2, 1, 0), GkVector3d(1, 1, 0), GkVector3d(0, 1, 0)};
        AddRingEdges(ctx, spec, {0, 1, 4, 5});
        AddRingEdges(ctx, spec, {1, 2, 3, 4});
        spec.faces.push_back(PlanarFace(ctx, spec, {0, 1, 4, 5}));
        spec.faces.push_back(PlanarFace(ctx, spec, {1, 2, 3, 4}));
        // Each square starts with a surface of its own. The next line points face 1 at the surface
        // of face 0, which leaves the second surface in the image with no face naming it.
        GkBrepData* image = MakeImage(ctx, spec);
        (*image->m_pFaces)[1].m_ulSurface = (*image->m_pFaces)[0].m_ulSurface;
        if (withList) {
            // A flat list: the number of composites, then for each its member count and the member
            // faces. Here that is one composite of two faces, 0 and 1.
            unsigned long const list[] = {1, 2, 0, 1};
            for (unsigned long v : list)
                image->m_pCompositeFaces->Add(v);
        }
        GkBrep* brep = new (ctx) GkBrep;
        GkTA<GkAttribute*> attributes(ctx);
        ASSERT_EQ(1000, brep->MakeTopologyFromData(image, attributes, 0, 0)) << withList;
        GkTA<GkFace*> faces(ctx);
        brep->GetFaces(faces);
        GkTA<GkCFace*> composites(ctx);
        brep->GetCFaces(composites);
        ASSERT_EQ(1u, composites.GetSize()) << withList;
        EXPECT_EQ(faces[0]->GetSurfacePointer(), faces[1]->GetSurfacePointer());
        // The shared surface is owned by the composite, not by either face. The cast brings the
        // composite to the base type in which the owner is compared.
        EXPECT_EQ(static_cast<GkObject*>(composites[0]), faces[0]->GetSurfacePointer()->GetOwner());
        GkTA<GkSurface*> surfaces(ctx);
        brep->GetSurfaces(surfaces);
        // The surface that no face names must not turn up in the B-rep.
        EXPECT_EQ(1u, surfaces.GetSize());
        delete image;
        delete brep; // ASan: the shared surface goes exactly once
    }
}

// Each malformed image is refused before anything is built, and destroying
// the B-rep and the image afterwards frees everything once.
TEST(GkBrepImage, MalformedImagesAreRefusedLeavingNothingBuilt)
{
    GkContext ctx{1000, 200, 200, 200};
    struct Case {
        char const* name;
        // Damages one thing in an otherwise valid image of the square, which has 1 face, 4 edges
        // and 4 vertices. Start vertex 4 is thus the first index out of range, while 99 is far
        // outside.
        std::function<void(GkBrepData&)> spoil;
    } const cases[] = {
        {"surface index", [](GkBrepData& d) { (*d.m_pFaces)[0].m_ulSurface = 7; }},
        {"loop range", [](GkBrepData& d) { (*d.m_pFaces)[0].m_ulLoopCount = 2; }},
        {"first edgeuse", [](GkBrepData& d) { (*d.m_pLoops)[0].m_ulFirstEdgeuse = 3; }},
        {"start vertex", [](GkBrepData& d) { (*d.m_pEdges)[2].m_ulStartVertex = 4; }},
        {"end vertex", [](GkBrepData& d) { (*d.m_pEdges)[0].m_ulEndVertex = 99; }},
        {"curve index", [](GkBrepData& d) { (*d.m_pEdges)[1].m_ul3DCurve = 9; }},
        {"edge of edgeuse", [](GkBrepData& d) { (*d.m_pEdgeuses)[0].m_ulEdge = 4; }},
        {"edgeuse kind", [](GkBrepData& d) { (*d.m_pEdgeuses)[1].m_ulKind = 5; }},
        {"radial next", [](GkBrepData& d) { (*d.m_pEdgeuses)[0].m_lNext = 17; }},
        {"radial to other edge", [](GkBrepData& d) { (*d.m_pEdgeuses)[0].m_lMateNext = 1; }},
        {"primary edgeuse", [](GkBrepData& d) { (*d.m_pEdges)[0].m_lPrimaryEdgeuse = -9; }},
        {"UV curve", [](GkBrepData& d) { (*d.m_pEdgeuses)[2].m_ulUVCurve = 50; }},
        {"shell kind", [](GkBrepData& d) { (*d.m_pShells)[0].m_ulKind = 7; }},
        {"shell range", [](GkBrepData& d) { (*d.m_pRegions)[0].m_ulShellCount = 3; }},
        {"faceuse range", [](GkBrepData& d) { (*d.m_pShells)[0].m_ulFaceuseCount = 5; }},
        {"faceuse face", [](GkBrepData& d) { (*d.m_pFaceuses)[1].m_ulFace = 1; }},
        {"side used twice", [](GkBrepData& d) { (*d.m_pFaceuses)[1].m_bOrientation = 1; }},
        {"composite of one", [](GkBrepData& d) {
             // Reads as one composite with one member, edge 0. The index is valid; the member
             // count is what gets it refused.
             d.m_pCompositeEdges->Add(1);
             d.m_pCompositeEdges->Add(1);
             d.m_pCompositeEdges->Add(0);
         }},
        {"composite count", [](GkBrepData& d) { d.m_pCompositeFaces->Add(3); }},
        {"attribute index", [](GkBrepData& d) {
             // The loop below passes an empty attribute array, so even index 0 is out of range.
             GkTA<unsigned long>* list = new (*d.GetContext()) GkTA<unsigned long>(*d.GetContext());
             list->Add(0);
             (*d.m_pVertices)[1].m_pAttributeIndices = list;
         }},
        {"manifold regions", [](GkBrepData& d) {
             // A manifold image carries a single region record, as in the cavity test; the added
             // one makes it invalid.
             d.m_bManifold = 1;
             GkRegionData extra;
             d.m_pRegions->Add(extra);
         }},
    };
    for (Case const& c : cases) {
        TopoImageSpec spec = LaminaSquareSpec(ctx);
        GkBrepData* image = MakeImage(ctx, spec);
        c.spoil(*image);
        GkBrep* brep = new (ctx) GkBrep;
        GkTA<GkAttribute*> attributes(ctx);
        {
            // The capture must exist before the call and ends with this block. Counting exactly
            // one report of 1001 also checks that a refusal is not reported again on its way out.
            ReportCapture capture;
            EXPECT_EQ(1001, brep->MakeTopologyFromData(image, attributes, 0, 0)) << c.name;
            EXPECT_EQ(1, capture.Count(1001)) << c.name;
        }
        Counts const n = CountOf(*brep);
        // The counts are unsigned, so a sum of zero means that each of them is zero. The one
        // region left is the infinite one.
        EXPECT_EQ(0u, n.faces + n.edges + n.vertices + n.shells) << c.name;
        EXPECT_EQ(1u, n.regions) << c.name;
        // The opposite order to the successful builds. After a refusal the image must still hold
        // its geometry, and the B-rep must not have taken any of it.
        delete brep;
        delete image;
    }
}

// An attribute that makes the heap refuse the next allocation once it has a
// user: the element's next attribute then cannot be attached.
class RefusingNextAttribute : public GkAttribute {
public:
    // Holds a reference to the test's counter, so the counter has to outlive the attribute.
    explicit RefusingNextAttribute(int& deleted) : GkAttribute(90001, GK_ATTR_COPY_DELETE), m_rDeleted(deleted) {}
    ~RefusingNextAttribute() override { ++m_rDeleted; }
    void AddUser(GkAObject* user) override
    {
        // The base call comes first so that this user is fully recorded before the failure is
        // armed. In the other order, an allocation made while recording it could use up the
        // failure.
        GkAttribute::AddUser(user);
        gkos_SetAllocationFailures(1);
    }

private:
    int& m_rDeleted;
};

TEST(GkBrepImage, ABuildTheHeapGivesOutInKeepsEveryElementItMadeInTheBrep)
{
    GkContext ctx{1000, 200, 200, 200};
    struct Case {
        char const* name;
        // Returns a reference to the record's list pointer so the test can install a list there.
        // The lambdas spell out their return type because a deduced one would be a plain pointer,
        // to which this reference cannot bind.
        std::function<GkTA<unsigned long>*&(GkBrepData&)> list;
    } const cases[] = {
        {"shell", [](GkBrepData& d) -> GkTA<unsigned long>*& { return (*d.m_pShells)[0].m_pAttributeIndices; }},
        {"vertex", [](GkBrepData& d) -> GkTA<unsigned long>*& { return (*d.m_pVertices)[2].m_pAttributeIndices; }},
        {"face", [](GkBrepData& d) -> GkTA<unsigned long>*& { return (*d.m_pFaces)[0].m_pAttributeIndices; }},
        {"loop", [](GkBrepData& d) -> GkTA<unsigned long>*& { return (*d.m_pLoops)[0].m_pAttributeIndices; }},
        {"upper loopuse", [](GkBrepData& d) -> GkTA<unsigned long>*& { return (*d.m_pLoops)[0].m_pUpperAttributes; }},
        {"lower loopuse", [](GkBrepData& d) -> GkTA<unsigned long>*& { return (*d.m_pLoops)[0].m_pLowerAttributes; }},
        {"edge", [](GkBrepData& d) -> GkTA<unsigned long>*& { return (*d.m_pEdges)[1].m_pAttributeIndices; }},
        {"edgeuse", [](GkBrepData& d) -> GkTA<unsigned long>*& { return (*d.m_pEdgeuses)[1].m_pAttributeIndices; }},
        {"mate", [](GkBrepData& d) -> GkTA<unsigned long>*& { return (*d.m_pEdgeuses)[3].m_pMateAttributes; }},
    };
    for (Case const& c : cases) {
        TopoImageSpec spec = LaminaSquareSpec(ctx);
        GkBrepData* image = MakeImage(ctx, spec);
        GkTA<unsigned long>*& list = c.list(*image);
        // The slot is about to be overwritten, so it must be empty or the list in it would be
        // lost.
        ASSERT_EQ(nullptr, list) << c.name;
        list = new (ctx) GkTA<unsigned long>(ctx);
        // Indices into the attribute array below. The order matters: attribute 0 is attached and
        // arms the failure, then attaching attribute 1 runs into it.
        list->Add(0);
        list->Add(1);
        int deleted = 0;
        GkTA<GkAttribute*> attributes(ctx);
        attributes.Add(new (ctx) RefusingNextAttribute(deleted));
        // Kept in a separate pointer because the test has to examine and delete this attribute
        // itself after the B-rep is gone.
        GkAttribute* refused = new (ctx) GkAttribute(90002, GK_ATTR_COPY_DELETE);
        attributes.Add(refused);
        GkBrep* brep = new (ctx) GkBrep;
        // Running out of memory leaves the build as an exception, unlike a malformed image, which
        // comes back as status 1001.
        EXPECT_THROW(brep->MakeTopologyFromData(image, attributes, 0, 0), std::bad_alloc) << c.name;
        // Disarms the failure in case it was not used up, so that the cleanup and the array of
        // users below can allocate.
        gkos_SetAllocationFailures(0);
        // The element that took the first attribute is in the B-rep, which
        // deletes it and, with it, the attribute; the refused one has no user.
        delete brep;
        // A count of 0 would mean that the element carrying the attribute was made but never
        // reached the B-rep, and so was lost with its attribute.
        EXPECT_EQ(1, deleted) << c.name;
        GkTA<GkAObject*> users(ctx);
        refused->GetUsers(users);
        // The failed attachment must leave no half-made link, which would point at an element
        // already deleted with the B-rep.
        EXPECT_EQ(0u, users.GetSize()) << c.name;
        delete refused;
        delete image;
    }
}

} // namespace
