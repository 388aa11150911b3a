// Neutral objects written, read back and written again: counts, names and
// colours kept, B-spline data and points to the last bits, and the second
// file the same text as the first.

#include "StepExportSupport.h"

#include "QxSpxCollection.h"
#include "QxSpxObject.h"
#include "QxSpxSurface.h"

#include "spx/util.h"

#include <cmath>

using namespace stepexport;

namespace {

// The allowance is relative above 1 and absolute below it, so that values at or near zero can be
// compared. With 1e-14, an expected 0.5 may differ by 1e-14 and an expected 200 by 2e-12.
void ExpectRelative(double expected, double actual, double relative)
{
    EXPECT_LE(std::fabs(expected - actual), relative * std::fmax(1.0, std::fabs(expected)))
        << expected << " vs " << actual;
}

// Degrees, knots, poles and weights of two NURBS surfaces agree.
void ExpectSameNurbs(QxSpxSurface const* a, QxSpxSurface const* b)
{
    QxSpxStack workspace;
    surface *sa = nullptr, *sb = nullptr;
    // Both surfaces are turned into NURBS form first, so the comparison does not depend on the
    // class that holds them.
    ASSERT_EQ(1000, a->MakeNurbs(workspace(), 1e-5, sa));
    ASSERT_EQ(1000, b->MakeNurbs(workspace(), 1e-5, sb));
    int nu[2], nv[2], ku[2], kv[2];
    short du[2], dv[2];
    cpoint** rows[2];
    double *knotsU[2], *knotsV[2];
    U_surbre(sa, &nu[0], &nv[0], &rows[0], &du[0], &dv[0], &ku[0], &kv[0], &knotsU[0], &knotsV[0]);
    U_surbre(sb, &nu[1], &nv[1], &rows[1], &du[1], &dv[1], &ku[1], &kv[1], &knotsU[1], &knotsV[1]);
    // The counts must agree before the loops run, because the bounds of the first surface index
    // the arrays of both. A failed assertion leaves only this helper, and the calling test goes
    // on.
    ASSERT_EQ(nu[0], nu[1]);
    ASSERT_EQ(nv[0], nv[1]);
    ASSERT_EQ(ku[0], ku[1]);
    ASSERT_EQ(kv[0], kv[1]);
    EXPECT_EQ(du[0], du[1]);
    EXPECT_EQ(dv[0], dv[1]);
    EXPECT_EQ(U_issurr(sa), U_issurr(sb));
    // The counts from the library are highest indices, so the loops here and below include their
    // upper bound.
    for (int i = 0; i <= ku[0]; ++i)
        ExpectRelative(knotsU[0][i], knotsU[1][i], 1e-14);
    for (int i = 0; i <= kv[0]; ++i)
        ExpectRelative(knotsV[0][i], knotsV[1][i], 1e-14);
    for (int i = 0; i <= nu[0]; ++i)
        for (int j = 0; j <= nv[0]; ++j) {
            // Poles are compared as plain points, with the weight divided out, and the weights
            // separately below. A wrong weight is thus not reported as a moved point.
            point const pa = A_exteco(rows[0][i][j]), pb = A_exteco(rows[1][i][j]);
            EXPECT_NEAR(pa.x, pb.x, 1e-12);
            EXPECT_NEAR(pa.y, pb.y, 1e-12);
            EXPECT_NEAR(pa.z, pb.z, 1e-12);
            if (U_issurr(sa) == 1)
                ExpectRelative(A_extwei(rows[0][i][j]), A_extwei(rows[1][i][j]), 1e-14);
        }
}

// The cube at the origin whose six faces are bilinear NURBS patches, one of
// them rational (a weight of 2 at a corner), so that both forms are written.
QxSpxBrep* NewNurbsCube(QxSpxSolidComponents& store, stacks* workspace)
{
    using neutral_test::P;
    // The bits of the index are the coordinates: bit 0 is x, bit 1 is y and bit 2 is z. Vertex 6
    // (binary 110) is (0, 1, 1).
    for (int k = 0; k < 8; ++k) {
        std::uint32_t index = 0;
        EXPECT_EQ(1000, store.AddVertex(P(k & 1, (k >> 1) & 1, (k >> 2) & 1), index));
    }
    // Each face runs round its corners counter-clockwise seen from outside. The bottom face 0, 2,
    // 3, 1 goes along y first and then x, which gives a normal of -z.
    std::vector<std::uint32_t> const sides[6] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                                 {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    std::vector<std::pair<unsigned int, bool> > faces;
    for (int f = 0; f < 6; ++f) {
        double corners[4][4];
        // A polygon goes round its corners while a patch lists them row by row. For the top face
        // 4, 5, 7, 6 the patch takes 4, 6, 5, 7; in polygon order the patch would be twisted.
        int const order[4] = {0, 3, 1, 2}; // (0,0), (0,1), (1,0), (1,1)
        for (int k = 0; k < 4; ++k) {
            point const p = store.GetVertex(sides[f][static_cast<std::size_t>(order[k])]);
            // Only the top face has weights, and there every pole needs one. The 2 falls on patch
            // corner (1,1), which is vertex 7, stored as (2, 2, 2, 2). The face stays flat, since
            // the weight changes only how the parameters spread over it.
            double const w = f == 1 ? (k == 3 ? 2.0 : 1.0) : -DBL_MAX;
            corners[k][0] = p.x * (w > 0 ? w : 1.0);
            corners[k][1] = p.y * (w > 0 ? w : 1.0);
            corners[k][2] = p.z * (w > 0 ? w : 1.0);
            corners[k][3] = w;
        }
        faces.push_back({topology_support::AddPolygonFace(store, sides[f], neutral_test::NewBilinearSurface(
                                                                                 workspace, corners)),
                         true});
    }
    QxSpxShell* shell = new QxSpxShell(store);
    EXPECT_EQ(1000, shell->SetFaces(topology_support::Uses(faces)));
    QxSpxBrep* brep = new QxSpxBrep(store);
    EXPECT_EQ(1000, brep->Create(shell, true, false));
    return brep;
}

// The faces' surfaces of a B-rep, in shell order.
std::vector<QxSpxSurface const*> FaceSurfaces(QxSpxBrep const& brep)
{
    // The list borrows the surfaces from the B-rep's components, so it may be used only while
    // these exist.
    std::vector<QxSpxSurface const*> surfaces;
    QxStdVector<QxSpxShell const*> shells;
    EXPECT_EQ(1000, brep.GetShells(shells));
    for (std::uint32_t s = 0; s < shells.size(); ++s)
        for (std::uint32_t f = 0; f < shells[s]->GetFaces().size(); ++f)
            surfaces.push_back(brep.GetComponents().GetFace(shells[s]->GetFaces()[f].first)->p_surface);
    return surfaces;
}

} // namespace

TEST(StepExportRoundTrip, BoxKeepsItsTopologyNameAndColours)
{
    QxSpxSolidComponents store;
    std::unique_ptr<QxSpxBrep> box(NewCubeBrep(store, 0));
    box->AddAttribute(NewName("block"));
    box->AddAttribute(new QxSpxColor(0, 0, 100));
    // The store gives out its faces as const, so the cast is needed to colour one of them in
    // place.
    const_cast<QxSpxSolidFace*>(store.GetFace(1))->p_attributes.reset(new QxSpxColor(100, 0, 0));
    Export out;
    ASSERT_EQ(1000, out.creator.WriteBrep(box.get()));
    std::string const first = out.Finish();

    ReadBack read(first);
    ASSERT_EQ(1000, read.status);
    KeepingImporter& kept = read.kept;
    ASSERT_EQ(1u, kept.brepCopies.size());
    EXPECT_EQ(6u, kept.faces);
    EXPECT_EQ(1u, kept.closedBreps);
    ASSERT_EQ(1u, CallsOf(kept, "Brep").size());
    // The solid's name and colour must arrive together with the B-rep in a single call, with the
    // colour back in percent.
    EXPECT_NE(std::string::npos, CallsOf(kept, "Brep")[0].find("block colour=0,0,100")) << CallsOf(kept, "Brep")[0];
    QxSpxBrep const& back = *kept.brepCopies[0];
    EXPECT_EQ(8u, back.GetComponents().GetNumberVertices());
    EXPECT_EQ(12u, back.GetComponents().GetNumberEdges());
    for (std::uint32_t v = 0; v < 8; ++v) {
        point const p = back.GetComponents().GetVertex(v);
        // The importer may number the vertices differently, so each is only checked to lie on a
        // cube corner. The comparison is exact because 0 and 1 survive the text without rounding.
        EXPECT_TRUE(p.x == 0 || p.x == 1) << p.x;
        EXPECT_TRUE(p.z == 0 || p.z == 1) << p.z;
    }
    // Exactly one face may carry a colour, whichever index it has now. This also shows that the
    // solid's blue was not spread over its faces.
    int coloured = 0;
    for (std::uint32_t f = 0; f < back.GetComponents().GetNumberFaces(); ++f)
        if (QxSpxColor const* c = FindAttribute<QxSpxColor>(back.GetComponents().GetFace(f)->p_attributes.get())) {
            ++coloured;
            EXPECT_EQ(100.0, c->GetRed());
            EXPECT_EQ(0.0, c->GetBlue());
        }
    EXPECT_EQ(1, coloured);

    // The second export is given the tolerance that was read, because an export writes its
    // tolerance into the file as the length uncertainty; another value would change the text by
    // itself. The first text passes through PlainBounds before the comparison.
    EXPECT_EQ(PlainBounds(first), Rewrite(first, kept.tolerance));
}

TEST(StepExportRoundTrip, BSplineFacedSolidKeepsPolesKnotsAndWeights)
{
    QxSpxStack workspace;
    QxSpxSolidComponents store;
    std::unique_ptr<QxSpxBrep> cube(NewNurbsCube(store, workspace()));
    Export out;
    ASSERT_EQ(1000, out.creator.WriteBrep(cube.get()));
    std::string const first = out.Finish();
    // The keyword stands six times: once for each of the five plain surfaces and once as a part of
    // the rational one's complex instance. The 1 taken off is that part.
    EXPECT_EQ(5, Count(first, "B_SPLINE_SURFACE_WITH_KNOTS") - 1) << "five plain and one complex";
    EXPECT_EQ(1, Count(first, "RATIONAL_B_SPLINE_SURFACE"));

    ReadBack read(first);
    ASSERT_EQ(1000, read.status);
    KeepingImporter& kept = read.kept;
    ASSERT_EQ(1u, kept.brepCopies.size());
    // The surfaces are paired by position, so this also requires the faces to come back in the
    // order they had in the shell.
    std::vector<QxSpxSurface const*> const before = FaceSurfaces(*cube), after = FaceSurfaces(*kept.brepCopies[0]);
    ASSERT_EQ(6u, after.size());
    for (std::size_t f = 0; f < 6; ++f) {
        SCOPED_TRACE(f);
        ExpectSameNurbs(before[f], after[f]);
    }
    EXPECT_EQ(PlainBounds(first), Rewrite(first, kept.tolerance));
}

TEST(StepExportRoundTrip, TrimmedSurfaceComesBackWithItsLoopAndName)
{
    using topology_support::NewRectangle;
    // A bilinear patch over [0, 4] x [0, 4]: an analytic plane would come back
    // unbounded, and an unbounded surface is not written trimmed.
    QxSpxStack workspace;
    // The corners go (0,0), (0,1), (1,0), (1,1) in the patch's parameters, so the first parameter
    // runs along x and the second along y. -DBL_MAX in the fourth place means no weight.
    double const corners[4][4] = {{0, 0, 0, -DBL_MAX}, {0, 4, 0, -DBL_MAX}, {4, 0, 0, -DBL_MAX}, {4, 4, 0, -DBL_MAX}};
    QxSpxTrimmedSurface plate(neutral_test::NewBilinearSurface(workspace(), corners), true);
    QxSpxTrimLoop* loop = nullptr;
    ASSERT_EQ(1000, MakeTrimLoop(NewRectangle(0, 3, 0, 2), nullptr, 1, true, loop));
    ASSERT_EQ(1000, plate.AddOuterTrimLoop(loop, true));
    // Without this mark the writer refuses the surface with 1001.
    plate.MarkTrimLoopsCorrectlyOriented();
    plate.AddAttribute(NewName("plate"));
    plate.AddAttribute(new QxSpxColor(0, 100, 0));
    Export out;
    ASSERT_EQ(1000, out.creator.WriteTrimmedSurface(&plate));
    std::string const first = out.Finish();

    ReadBack read(first);
    ASSERT_EQ(1000, read.status);
    KeepingImporter& kept = read.kept;
    ASSERT_EQ(1u, kept.trimmed.size()) << first;
    ASSERT_EQ(1u, CallsOf(kept, "Trimmed").size());
    EXPECT_NE(std::string::npos, CallsOf(kept, "Trimmed")[0].find("plate colour=0,100,0"))
        << CallsOf(kept, "Trimmed")[0];
    QxSpxTrimmedSurface const& back = *kept.trimmed[0];
    ASSERT_EQ(1u, back.GetTrimLoops().size());
    point start, end;
    ASSERT_EQ(1000, back.GetTrimLoops()[0]->GetModelSpaceLoop()->GetEndPoints(start, end));
    // The loop must still start at the rectangle's first corner; a loop that came back starting at
    // another corner would fail here.
    neutral_test::ExpectPoint(neutral_test::P(0, 0, 0), start, 1e-12);
    minmaxbox box;
    ASSERT_EQ(1000, back.GetTrimLoops()[0]->GetModelSpaceLoop()->GetMinMaxBox(box));

    EXPECT_EQ(PlainBounds(first), Rewrite(first, kept.tolerance));
}

TEST(StepExportRoundTrip, TwoInstancesOfAnAssemblyBecomeTwoPlacedSolids)
{
    QxSpxSolidComponents store;
    QxSpxAssembly* assembly = new QxSpxAssembly;
    ASSERT_EQ(1000, assembly->SetName(QxStdString("PART")));
    QxSpxBrep* box = NewCubeBrep(store, 0);
    box->AddAttribute(NewName("cube"));
    ASSERT_EQ(1000, assembly->AddObject(box));
    // Both instances refer to the same assembly and so to the same cube. Only their placements can
    // tell them apart.
    QxStdAutoPtr<QxSpxAssemblyInstance> left(new QxSpxAssemblyInstance(assembly));
    QxStdAutoPtr<QxSpxAssemblyInstance> right(new QxSpxAssemblyInstance(assembly));
    double const identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    neutral_test::Matrix4 shift(identity, 10, 0, 0);
    // Only the right instance is moved, by 10 along x with no rotation. The cube in the assembly
    // keeps its coordinates.
    ASSERT_EQ(1000, right->Transform(&shift.matrix));

    Export out;
    ASSERT_EQ(1000, out.creator.WriteAssemblyInstance(left.get()));
    ASSERT_EQ(1000, out.creator.WriteAssemblyInstance(right.get()));
    std::string const first = out.Finish();
    // The writer does not share the solid between the instances: each call writes a placed solid
    // with a product shape of its own.
    EXPECT_EQ(2, Count(first, "MANIFOLD_SOLID_BREP"));
    EXPECT_EQ(2, Count(first, "PRODUCT_DEFINITION_SHAPE"));

    ReadBack read(first);
    ASSERT_EQ(1000, read.status);
    KeepingImporter& kept = read.kept;
    ASSERT_EQ(2u, kept.brepCopies.size());
    EXPECT_EQ(12u, kept.faces);
    ASSERT_EQ(2u, CallsOf(kept, "Brep").size());
    for (std::string const& call : CallsOf(kept, "Brep"))
        EXPECT_NE(std::string::npos, call.find("cube")) << call;
    // Holds the smallest x of each solid; the start value only has to exceed all vertex
    // coordinates here.
    double xs[2] = {1e9, 1e9};
    for (int b = 0; b < 2; ++b)
        for (std::uint32_t v = 0; v < kept.brepCopies[b]->GetComponents().GetNumberVertices(); ++v)
            xs[b] = std::fmin(xs[b], kept.brepCopies[b]->GetComponents().GetVertex(v).x);
    // The smaller and the larger minimum are compared, so the order in which the two solids come
    // back does not matter. The unmoved cube starts at 0 and the shifted one at 10.
    EXPECT_EQ(0.0, std::fmin(xs[0], xs[1]));
    EXPECT_EQ(10.0, std::fmax(xs[0], xs[1]));

    EXPECT_EQ(PlainBounds(first), Rewrite(first, kept.tolerance));
}
