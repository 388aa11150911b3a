// Sewing: faces that arrive with their own edges and vertices, each in a
// lamina shell of its own, are sewn where they meet within the tolerance.

#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkBrep.h"
#include "GkBrepData.h"
#include "GkContext.h"
#include "GkCylinder.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkRegion.h"
#include "GkSew.h"
#include "GkShell.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace gktest;

namespace {

// Adds a face over its own copies of the given corners, each moved by its
// own small offset; returns the face's index.
int AddLooseFace(GkContext const& ctx, TopoImageSpec& spec, std::vector<GkVector3d> const& corners, double jitter,
                 GkVector3d const& shift = GkVector3d(0, 0, 0))
{
    std::vector<int> ring;
    for (GkVector3d const& c : corners) {
        double const k = (double)spec.points.size() + 1.0;
        GkVector3d const wobble(std::sin(3.1 * k), std::cos(1.7 * k), std::sin(0.9 * k + 1.0));
        ring.push_back((int)spec.points.size());
        spec.points.push_back(c + shift + jitter * wobble);
    }
    AddRingEdges(ctx, spec, ring);
    spec.faces.push_back(PlanarFace(ctx, spec, ring));
    return (int)spec.faces.size() - 1;
}

// Builds the B-rep with the faces split into lamina shells of the infinite
// region: shell k holds the next shellSizes[k] faces (both sides of each).
GkBrep* BuildShells(GkContext const& ctx, TopoImageSpec const& spec, std::vector<unsigned long> const& shellSizes)
{
    GkBrepData* image = MakeImage(ctx, spec);
    (*image->m_pRegions)[0].m_ulShellCount = shellSizes.size();
    unsigned long first = 0;
    for (std::size_t k = 0; k < shellSizes.size(); ++k) {
        GkShellData shell;
        shell.m_ulKind = 0;
        shell.m_bFaceuseShell = 1;
        shell.m_ulFirstFaceuse = first;
        shell.m_ulFaceuseCount = 2 * shellSizes[k];
        first += 2 * shellSizes[k];
        if (k == 0)
            (*image->m_pShells)[0] = shell;
        else
            image->m_pShells->Add(shell);
    }
    GkBrep* brep = new (ctx) GkBrep;
    GkTA<GkAttribute*> attributes(ctx);
    long const status = brep->MakeTopologyFromData(image, attributes, 0, 0);
    delete image;
    if (status != 1000) {
        delete brep;
        return nullptr;
    }
    return brep;
}

// An open cylinder of radius 1 over z in [z0, z0 + 1] with its own seam and
// two closed circle edges, as a face of its own.
void AddCylinderBand(GkContext const& ctx, TopoImageSpec& spec, double z0)
{
    int const v = (int)spec.points.size();
    int const e = (int)spec.edges.size();
    spec.points.push_back(GkVector3d(1, 0, z0));
    spec.points.push_back(GkVector3d(1, 0, z0 + 1));
    GkBSplineCurve* circles[2] = {nullptr, nullptr};
    for (int k = 0; k < 2; ++k) {
        GkAxis2Placement placement;
        placement.SetCanonical(GkVector3d(0, 0, z0 + k), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
        GkBSplineCurve::CreateCircleSegment(ctx, 3, placement, 1.0, 0.0, 360.0, (GkNurbCircleParam)0, circles[k]);
    }
    spec.edges.push_back({v, v, circles[0]});
    spec.edges.push_back({v + 1, v + 1, circles[1]});
    spec.edges.push_back({v, v + 1, Line(ctx, spec.points[v], spec.points[v + 1])});
    TopoFaceSpec face;
    face.surface =
        new (ctx) GkCylinder(GkVector3d(0, 0, z0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), 1.0, 0, 0);
    GkExtent2d const natural = face.surface->GetNaturalUVDomain();
    double const u0 = natural.GetMin().x;
    double const u1 = natural.GetMax().x;
    face.domain = GkExtent2d(GkVector2d(u0, 0.0), GkVector2d(u1, 1.0));
    face.loops.push_back({{e, 1, GkVector2d(u0, 0), GkVector2d(u1, 0)},
                          {e + 2, 1, GkVector2d(u1, 0), GkVector2d(u1, 1)},
                          {e + 1, 0, GkVector2d(u0, 1), GkVector2d(u1, 1)},
                          {e + 2, 0, GkVector2d(u0, 0), GkVector2d(u0, 1)}});
    spec.faces.push_back(face);
}

struct Sewn {
    long status = 0;
    unsigned long glued = 99;
    unsigned long lamina = 99;
    double vertexGap = -1.0;
    double edgeGap = -1.0;
};

Sewn Sew(GkBrep* brep, double tolerance)
{
    Sewn out;
    out.status = brep->SewFaces(tolerance, out.glued, out.lamina, out.vertexGap, out.edgeGap);
    return out;
}

class Sewing : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec;
};

TEST_F(Sewing, SixLooseFacesCloseIntoABox)
{
    // The box's faces, corners counter-clockwise seen from outside.
    std::vector<std::vector<int>> const faces = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                                 {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    auto corner = [](int i) { return GkVector3d(i & 1, (i >> 1) & 1, (i >> 2) & 1); };
    for (auto const& f : faces)
        AddLooseFace(ctx, spec, {corner(f[0]), corner(f[1]), corner(f[2]), corner(f[3])}, 1e-4);
    GkBrep* box = BuildShells(ctx, spec, {1, 1, 1, 1, 1, 1});
    ASSERT_NE(nullptr, box);
    ASSERT_EQ(1000, box->ValidateCounts(6, 24, 24, 0, 24, 0, 1, 6));

    Sewn const sewn = Sew(box, 1e-3);
    ASSERT_EQ(1000, sewn.status);
    EXPECT_EQ(12u, sewn.glued);
    EXPECT_EQ(0u, sewn.lamina);
    EXPECT_GT(sewn.vertexGap, 0.0);
    EXPECT_LT(sewn.vertexGap, 1e-3);
    EXPECT_GT(sewn.edgeGap, 0.0);
    EXPECT_LE(sewn.edgeGap, 1e-3);
    EXPECT_EQ(0, box->GetEditInProgress()); // the switch is back as it was

    // Closed: one face shell on each side, the inside a solid region.
    EXPECT_EQ(1000, box->ValidateCounts(6, 12, 8, 0, 0, 12, 2, 2));
    GkTA<GkFace*> faceList(ctx);
    GkTA<GkEdge*> edgeList(ctx);
    GkTA<GkVertex*> vertexList(ctx);
    box->GetFaces(faceList);
    box->GetEdges(edgeList);
    box->GetVertices(vertexList);
    EXPECT_EQ(2, (long)vertexList.GetSize() - (long)edgeList.GetSize() + (long)faceList.GetSize());
    for (unsigned long i = 0; i < edgeList.GetSize(); ++i)
        EXPECT_TRUE(edgeList[i]->IsManifold()) << i;
    GkRegion* infinite = box->GetInfiniteRegion();
    ASSERT_NE(nullptr, infinite);
    EXPECT_TRUE(infinite->IsVoid());
    for (unsigned long i = 0; i < faceList.GetSize(); ++i) {
        GkFaceuse* up = nullptr;
        GkFaceuse* down = nullptr;
        faceList[i]->GetFaceuses(up, down);
        EXPECT_EQ(infinite, up->GetShell()->GetRegion()) << i;
        EXPECT_FALSE(down->GetShell()->GetRegion()->IsVoid()) << i;
    }
    EXPECT_EQ(1000, box->ValidatePointers());
    // What the sewing closed lies within the sewing tolerance.
    int exceeded = -1;
    double edgeDeviation = -1.0;
    double vertexDeviation = -1.0;
    EXPECT_EQ(1000, box->ValidateAndUpdateTolerances(1, 1, exceeded, edgeDeviation, vertexDeviation));
    EXPECT_LT(edgeDeviation, 1e-3);
    EXPECT_LT(vertexDeviation, 1e-3);
    delete box;
}

// The outside is found again when the model holds more than the one closed
// box: a second box beside it, or a loose square that stays open.
TEST_F(Sewing, OutsideStaysOutsideWhenTheModelHoldsMoreThanOneBox)
{
    std::vector<std::vector<int>> const faces = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                                 {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    auto corner = [](int i) { return GkVector3d(i & 1, (i >> 1) & 1, (i >> 2) & 1); };
    struct Case {
        int boxes;
        int square;
        unsigned long regions;
        unsigned long shells;
    };
    Case const cases[] = {{1, 0, 2, 2}, {2, 0, 3, 4}, {1, 1, 2, 3}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.boxes * 10 + c.square);
        TopoImageSpec model;
        std::vector<unsigned long> shells;
        for (int b = 0; b < c.boxes; ++b)
            for (auto const& f : faces) {
                AddLooseFace(ctx, model, {corner(f[0]), corner(f[1]), corner(f[2]), corner(f[3])}, 1e-4,
                             GkVector3d(3.0 * b, 0, 0));
                shells.push_back(1);
            }
        if (c.square) {
            AddLooseFace(ctx, model,
                         {GkVector3d(0, 3, 0), GkVector3d(1, 3, 0), GkVector3d(1, 4, 0), GkVector3d(0, 4, 0)}, 0.0);
            shells.push_back(1);
        }
        GkBrep* brep = BuildShells(ctx, model, shells);
        ASSERT_NE(nullptr, brep);
        Sewn const sewn = Sew(brep, 1e-3);
        ASSERT_EQ(1000, sewn.status);
        EXPECT_EQ(12u * c.boxes, sewn.glued);
        EXPECT_EQ(4u * c.square, sewn.lamina);
        GkTA<GkRegion*> regions(ctx);
        brep->GetRegions(regions);
        EXPECT_EQ(c.regions, regions.GetSize());
        GkTA<GkShell*> shellList(ctx);
        brep->GetShells(shellList);
        EXPECT_EQ(c.shells, shellList.GetSize());
        GkRegion* infinite = brep->GetInfiniteRegion();
        ASSERT_NE(nullptr, infinite);
        EXPECT_TRUE(infinite->IsVoid());
        GkTA<GkFace*> faceList(ctx);
        brep->GetFaces(faceList);
        for (unsigned long i = 0; i < faceList.GetSize(); ++i) {
            GkFaceuse* up = nullptr;
            GkFaceuse* down = nullptr;
            faceList[i]->GetFaceuses(up, down);
            EXPECT_EQ(infinite, up->GetShell()->GetRegion()) << i;
            bool const inSquare = c.square && i + 1 == faceList.GetSize();
            EXPECT_EQ(inSquare, down->GetShell()->GetRegion()->IsVoid()) << i;
        }
        EXPECT_EQ(1000, brep->ValidatePointers());
        delete brep;
    }
}

// Two unit squares side by side, the second moved by a gap: within the
// tolerance they sew along the one edge they share, beyond it they stay apart.
TEST_F(Sewing, TwoSquaresSewAlongTheirCommonEdgeOnlyWithinTheTolerance)
{
    struct Case {
        double gap;
        unsigned long glued;
        unsigned long edges;
        unsigned long vertices;
        unsigned long shells;
    };
    Case const cases[] = {{0.0, 1, 7, 6, 1}, {5e-4, 1, 7, 6, 1}, {2e-3, 0, 8, 8, 2}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.gap);
        TopoImageSpec two;
        AddLooseFace(ctx, two, {GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1, 1, 0), GkVector3d(0, 1, 0)},
                     0.0);
        AddLooseFace(ctx, two, {GkVector3d(1, 0, 0), GkVector3d(2, 0, 0), GkVector3d(2, 1, 0), GkVector3d(1, 1, 0)},
                     0.0, GkVector3d(c.gap, 0, 0));
        GkBrep* brep = BuildShells(ctx, two, {1, 1});
        ASSERT_NE(nullptr, brep);
        Sewn const sewn = Sew(brep, 1e-3);
        EXPECT_EQ(1000, sewn.status);
        EXPECT_EQ(c.glued, sewn.glued);
        EXPECT_EQ(c.edges - c.glued, sewn.lamina);
        EXPECT_NEAR(c.glued ? c.gap : 0.0, sewn.vertexGap, 1e-15);
        EXPECT_NEAR(c.glued ? c.gap : 0.0, sewn.edgeGap, 1e-15);
        EXPECT_EQ(1000, brep->ValidateCounts(2, c.edges, c.vertices, 0, c.edges - c.glued, c.glued, 1, c.shells));
        EXPECT_EQ(1000, brep->ValidatePointers());
        delete brep;
    }
}

// A grid of loose unit squares sews into one valid sheet along every inner
// edge; the larger grids glue edges of more faces than a short list holds.
TEST_F(Sewing, AGridOfLooseSquaresSewsIntoOneSheet)
{
    for (unsigned long n : {2ul, 6ul, 7ul}) {
        SCOPED_TRACE(n);
        TopoImageSpec grid;
        std::vector<unsigned long> shells;
        for (unsigned long i = 0; i < n; ++i)
            for (unsigned long j = 0; j < n; ++j) {
                double const x = (double)i;
                double const y = (double)j;
                AddLooseFace(ctx, grid,
                             {GkVector3d(x, y, 0), GkVector3d(x + 1, y, 0), GkVector3d(x + 1, y + 1, 0),
                              GkVector3d(x, y + 1, 0)},
                             0.0);
                shells.push_back(1);
            }
        GkBrep* brep = BuildShells(ctx, grid, shells);
        ASSERT_NE(nullptr, brep);
        GkTA<GkFace*> faceList(ctx);
        brep->GetFaces(faceList);
        ASSERT_EQ(n * n, faceList.GetSize());
        Sewn const sewn = Sew(brep, 1e-3);
        ASSERT_EQ(1000, sewn.status);
        unsigned long const inner = 2 * n * (n - 1);
        EXPECT_EQ(inner, sewn.glued);
        EXPECT_EQ(4 * n, sewn.lamina);
        EXPECT_EQ(1000, brep->ValidateCounts(n * n, inner + 4 * n, (n + 1) * (n + 1), 0, 4 * n, inner, 1, 1));
        EXPECT_EQ(1000, brep->ValidatePointers());
        delete brep;
    }
}

// Of two vertices the one in the larger shell stays where it is: a lone square
// sewn onto a sheet of two takes the sheet's corners, whichever comes first.
TEST_F(Sewing, TheLargerShellKeepsItsVertices)
{
    GkVector3d const shift(0, 4e-4, 0);
    AddLooseFace(ctx, spec, {GkVector3d(0, -1, 0), GkVector3d(1, -1, 0), GkVector3d(1, 0, 0), GkVector3d(0, 0, 0)},
                 0.0, shift);
    // The sheet [0,2] x [0,1]: two squares sharing the edge x = 1.
    spec.points.push_back(GkVector3d(0, 0, 0));
    spec.points.push_back(GkVector3d(1, 0, 0));
    spec.points.push_back(GkVector3d(2, 0, 0));
    spec.points.push_back(GkVector3d(2, 1, 0));
    spec.points.push_back(GkVector3d(1, 1, 0));
    spec.points.push_back(GkVector3d(0, 1, 0));
    AddRingEdges(ctx, spec, {4, 5, 8, 9});
    AddRingEdges(ctx, spec, {5, 6, 7, 8});
    spec.faces.push_back(PlanarFace(ctx, spec, {4, 5, 8, 9}));
    spec.faces.push_back(PlanarFace(ctx, spec, {5, 6, 7, 8}));
    GkBrep* brep = BuildShells(ctx, spec, {1, 2});
    ASSERT_NE(nullptr, brep);
    ASSERT_EQ(1000, brep->ValidateCounts(3, 11, 10, 0, 10, 1, 1, 2));
    Sewn const sewn = Sew(brep, 1e-3);
    ASSERT_EQ(1000, sewn.status);
    EXPECT_EQ(1u, sewn.glued);
    EXPECT_EQ(8u, sewn.lamina);
    EXPECT_EQ(1000, brep->ValidateCounts(3, 10, 8, 0, 8, 2, 1, 1));
    GkTA<GkVertex*> vertices(ctx);
    brep->GetVertices(vertices);
    int onSheet = 0;
    for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
        GkVector3d const p = vertices[i]->GetPoint();
        onSheet += (p - GkVector3d(0, 0, 0)).Length() == 0.0 || (p - GkVector3d(1, 0, 0)).Length() == 0.0;
        EXPECT_GT((p - (GkVector3d(0, 0, 0) + shift)).Length(), 0.0);
    }
    EXPECT_EQ(2, onSheet);
    EXPECT_EQ(1000, brep->ValidatePointers());
    delete brep;
}

// Closed edges (both ends at one vertex) are matched by their curves: two
// stacked cylinder bands sew along the circle where they meet.
TEST_F(Sewing, StackedCylindersSewAlongTheirClosedCircle)
{
    AddCylinderBand(ctx, spec, 0.0);
    AddCylinderBand(ctx, spec, 1.0);
    GkBrep* brep = BuildShells(ctx, spec, {1, 1});
    ASSERT_NE(nullptr, brep);
    ASSERT_EQ(1000, brep->ValidateCounts(2, 6, 4, 0, 4, 2, 1, 2));
    Sewn const sewn = Sew(brep, 1e-3);
    ASSERT_EQ(1000, sewn.status);
    EXPECT_EQ(1u, sewn.glued);
    EXPECT_EQ(2u, sewn.lamina);
    EXPECT_EQ(0.0, sewn.vertexGap);
    EXPECT_LT(sewn.edgeGap, 1e-9);
    EXPECT_EQ(1000, brep->ValidateCounts(2, 5, 3, 0, 2, 3, 1, 1));
    EXPECT_EQ(1000, brep->ValidatePointers());
    delete brep;
}

// Two corners of one face closer than the tolerance, joined by a short lamina
// edge: sewing leaves them alone unless short edges are to be squeezed, and
// then the edge is squeezed, not turned into a closed edge.
TEST_F(Sewing, ShortEdgeIsSqueezedOnlyWhenAsked)
{
    AddLooseFace(ctx, spec,
                 {GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1, 1, 0), GkVector3d(0, 1, 0),
                  GkVector3d(0, 2e-4, 0)},
                 0.0);
    GkBrep* brep = BuildShells(ctx, spec, {1});
    ASSERT_NE(nullptr, brep);
    Sewn const sewn = Sew(brep, 1e-3);
    ASSERT_EQ(1000, sewn.status);
    EXPECT_EQ(0u, sewn.glued);
    EXPECT_EQ(5u, sewn.lamina);
    EXPECT_NEAR(2e-4, sewn.vertexGap, 1e-15);
    EXPECT_EQ(1000, brep->ValidateCounts(1, 5, 5, 0, 5, 0, 1, 1));

    GkSewCallBack callBack;
    GkSew sew(callBack, 1e-3, 1, 1);
    sew.m_bSqueezeShortEdges = 1;
    unsigned long glued = 9;
    unsigned long lamina = 9;
    double vertexGap = -1.0;
    double edgeGap = -1.0;
    ASSERT_EQ(1000, sew.DoSewing(brep, nullptr, nullptr, glued, lamina, vertexGap, edgeGap));
    EXPECT_EQ(0u, glued);
    EXPECT_EQ(4u, lamina);
    EXPECT_EQ(1000, brep->ValidateCounts(1, 4, 4, 0, 4, 0, 1, 1));
    EXPECT_EQ(1000, brep->ValidatePointers());
    delete brep;
}

// The engine sews only what it is given, and refuses a B-rep it cannot have.
TEST_F(Sewing, EngineSewsTheGivenElementsOnly)
{
    AddLooseFace(ctx, spec, {GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1, 1, 0), GkVector3d(0, 1, 0)}, 0.0);
    AddLooseFace(ctx, spec, {GkVector3d(1, 0, 0), GkVector3d(2, 0, 0), GkVector3d(2, 1, 0), GkVector3d(1, 1, 0)}, 0.0);
    GkBrep* brep = BuildShells(ctx, spec, {1, 1});
    ASSERT_NE(nullptr, brep);
    GkTA<GkVertex*> all(ctx);
    brep->GetVertices(all);
    GkTA<GkVertex*> some(ctx);
    some.Add(all[1]); // (1, 0, 0) of the first square
    some.Add(all[4]); // (1, 0, 0) of the second
    GkSewCallBack callBack;
    GkSew sew(callBack, 1e-3, 1, 1);
    unsigned long glued = 9;
    unsigned long lamina = 9;
    double vertexGap = 1.0;
    double edgeGap = 1.0;
    // Vertices only: one corner pair glued, no edge looked at.
    ASSERT_EQ(1000, sew.DoSewing(brep, &some, nullptr, glued, lamina, vertexGap, edgeGap));
    EXPECT_EQ(0u, glued);
    EXPECT_EQ(8u, lamina); // all open edges of the B-rep
    EXPECT_EQ(0.0, vertexGap);
    EXPECT_EQ(1000, brep->ValidateCounts(2, 8, 7, 0, 8, 0, 1, 1));
    // Everything: the other corner pair, then the edge.
    ASSERT_EQ(1000, sew.DoSewing(brep, nullptr, nullptr, glued, lamina, vertexGap, edgeGap));
    EXPECT_EQ(1u, glued);
    EXPECT_EQ(6u, lamina);
    EXPECT_EQ(1000, brep->ValidateCounts(2, 7, 6, 0, 6, 1, 1, 1));
    EXPECT_EQ(1000, brep->ValidatePointers());
    {
        ReportCapture capture;
        EXPECT_EQ(1007, sew.DoSewing(nullptr, nullptr, nullptr, glued, lamina, vertexGap, edgeGap));
        EXPECT_EQ(0u, glued);
        some.Add(nullptr);
        EXPECT_EQ(1007, sew.DoSewing(brep, &some, nullptr, glued, lamina, vertexGap, edgeGap));
    }
    EXPECT_EQ(1000, brep->ValidateCounts(2, 7, 6, 0, 6, 1, 1, 1));
    delete brep;
}

} // namespace
