// Element collectors on small B-reps: wire, lamina and shell elements, the
// faces and edges of shared geometry after an imprint made composites, the
// curve list, dropped curves, and the point-by-point comparison.

#include "BrepOpsSupport.h"
#include "support/GkTestSupport.h"

#include "GkBrep.h"
#include "GkCEdge.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFace.h"
#include "GkShell.h"
#include "GkSurface.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

#include <memory>

using namespace gktest;

namespace {

// Binds to the function-local static in the support header, built on first call, so the arrays
// here and those inside the lookup helpers share one context.
GkContext& ctx = brepops::Context();

} // namespace

TEST(Collectors, WireLaminaAndShellElements)
{
    struct Case {
        char const* name;
        // The builders are plain function pointers. Their lambdas convert because they capture
        // nothing: ctx has namespace scope.
        TopoImageSpec (*spec)();
        unsigned long wire, lamina, shellVertices;
    } const cases[] = {
        {"solid box", [] { return UnitBoxSpec(ctx); }, 0, 0, 0},
        {"lamina square", [] { return LaminaSquareSpec(ctx); }, 0, 4, 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        TopoImageSpec spec = c.spec();
        std::unique_ptr<GkBrep> brep(BuildBrep(ctx, spec));
        ASSERT_NE(nullptr, brep);
        GkTA<GkEdge*> edges(ctx);
        // The null entry would make the wire count 1 instead of 0 if the collector appended to the
        // array rather than replacing its contents.
        edges.Add(nullptr); // emptied first
        EXPECT_EQ(1000, brep->GetWireEdges(edges));
        EXPECT_EQ(c.wire, edges.GetSize());
        EXPECT_EQ(1000, brep->GetLaminaEdges(edges));
        EXPECT_EQ(c.lamina, edges.GetSize());
        GkTA<GkVertex*> vertices(ctx);
        EXPECT_EQ(1000, brep->GetShellVertices(vertices));
        EXPECT_EQ(c.shellVertices, vertices.GetSize());
        GkShell* shell = nullptr;
        GkVertex* loose = nullptr;
        // The point (5, 5, 5) lies away from both shapes, so the new vertex stands alone in the
        // infinite region and raises the count from 0 to 1.
        ASSERT_EQ(1000, brep->MakeShellVertex(brep->GetInfiniteRegion(), GkVector3d(5, 5, 5), shell, loose));
        EXPECT_EQ(1000, brep->GetShellVertices(vertices));
        ASSERT_EQ(c.shellVertices + 1, vertices.GetSize());
        EXPECT_EQ(loose, vertices.GetLast());
        // The array still holds the lamina edges. The square therefore passes the curve of a live
        // edge, while the box, with no lamina edges, passes null; both must give 0.
        EXPECT_EQ(0, brep->CheckDeletedCurve(edges.GetSize() ? edges[0]->GetCurve() : nullptr));
    }
}

// An imprint across the top face of a box with composites allowed: the two
// halves share the top surface and the two cut side edges share a curve.
TEST(Collectors, SharedGeometryAfterImprint)
{
    std::unique_ptr<GkBrep> brep(box(ctx, GkVector3d(0.5, 0.5, 0.5), 1.0));
    ASSERT_NE(nullptr, brep);
    GkFace* top = brepops::FaceThrough(brep.get(), GkVector3d(0.5, 0.5, 1), GkVector3d(0, 0, 1));
    ASSERT_NE(nullptr, top);
    // Kept from before the imprint, because the same pointer is the key for finding the two halves
    // afterwards.
    GkSurface* surface = top->GetSurface();
    GkTA<GkCurve*> before(ctx);
    ASSERT_EQ(1000, brep->GetCurves(before));
    EXPECT_EQ(12u, before.GetSize());

    GkTA<GkCurve*> cut(ctx);
    // Runs between the midpoints of the top edges at y = 0 and y = 1, so both are split as well as
    // the face.
    cut.Add(Line(ctx, GkVector3d(0.5, 0, 1), GkVector3d(0.5, 1, 1)));
    GkTA<GkFace*> touched(ctx);
    GkTA<GkEdge*> onEdges(ctx);
    brep->SetEditInProgress(1);
    brep->SetMakeComposites(1);
    ASSERT_EQ(1000, brep->MergeCurvesOnSurface(*surface, 1e-6, cut, nullptr, touched, onEdges, 0));
    brep->SetEditInProgress(0);
    brep->SetMakeComposites(0);
    // The line still belongs to the test after the merge, and the checks below run on the B-rep
    // once it is gone.
    delete cut[0];

    GkTA<GkFace*> faces(ctx);
    ASSERT_EQ(1000, brep->GetFacesOfSurface(surface, faces));
    EXPECT_EQ(2u, faces.GetSize()); // the members, not the composite
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        EXPECT_FALSE(faces[i]->IsKindOf(GK_TYPE_CFACE));

    GkTA<GkCEdge*> composites(ctx);
    brep->GetCEdges(composites);
    GkTA<GkEdge*> all(ctx);
    brep->GetEdges(all);
    GkTA<GkCurve*> curves(ctx);
    ASSERT_EQ(1000, brep->GetCurves(curves));
    unsigned long owned = 0;
    // Adds 1 only where the edge itself owns its curve; edges that share a composite's curve add
    // 0. Ten uncut edges and the new cut edge give 11, and two composites bring the curve total to
    // 13.
    for (unsigned long i = 0; i < all.GetSize(); ++i)
        owned += all[i]->GetCurve()->GetOwner() == static_cast<GkObject*>(all[i]);
    EXPECT_EQ(owned + composites.GetSize(), curves.GetSize());
    // Composite curves come last, each once.
    for (unsigned long i = 0; i < composites.GetSize(); ++i) {
        // The index relies on the edge-owned curves filling the first places and on both
        // collectors listing composites in the same order.
        EXPECT_EQ(composites[i]->GetCurve(), curves[owned + i]);
        GkTA<GkEdge*> members(ctx);
        ASSERT_EQ(1000, brep->GetEdgesOfCurve(composites[i]->GetCurve(), members));
        EXPECT_LE(2u, members.GetSize());
    }
    GkTA<GkEdge*> single(ctx);
    // The first curve belongs to a single edge, since the composite curves sit at the end of the
    // list.
    ASSERT_EQ(1000, brep->GetEdgesOfCurve(curves[0], single));
    ASSERT_EQ(1u, single.GetSize());
    EXPECT_EQ(curves[0], single[0]->GetCurve());

    // A curve of no edge: nothing, and no report.
    std::unique_ptr<GkCurve> loose(Line(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)));
    ReportCapture reports;
    // The loose line coincides with a bottom edge of the box, so an empty result shows that curves
    // are matched by identity, not by shape. The array still held one edge from the previous call
    // and must be cleared.
    EXPECT_EQ(1000, brep->GetEdgesOfCurve(loose.get(), single));
    EXPECT_EQ(0u, single.GetSize());
    EXPECT_TRUE(reports.codes.empty());
}

TEST(Collectors, IsEquivalent)
{
    std::unique_ptr<GkBrep> a(box(ctx, GkVector3d(0, 0, 0), 2.0));
    std::unique_ptr<GkBrep> b(box(ctx, GkVector3d(0, 0, 0), 2.0));
    std::unique_ptr<GkBrep> moved(box(ctx, GkVector3d(0, 0, 0), 2.0));
    std::unique_ptr<GkBrep> other(box_minus_cylinder(ctx, 0.5));
    ASSERT_TRUE(a && b && moved && other);
    GkTA<GkVertex*> vertices(ctx);
    moved->GetVertices(vertices);
    double const t = moved->GetTolerance() / 100.0;
    // Only this vertex moves, by 1.5 hundredths of the B-rep's tolerance, just past what the
    // comparison accepts.
    vertices[3]->SetPoint(vertices[3]->GetPoint() + GkVector3d(0, 0, 1.5 * t));
    EXPECT_EQ(1, a->IsEquivalent(a.get()));
    EXPECT_EQ(1, a->IsEquivalent(b.get()));
    EXPECT_EQ(0, a->IsEquivalent(moved.get()));
    EXPECT_EQ(0, a->IsEquivalent(other.get()));
    // Within the hundredth: still the same.
    vertices[3]->SetPoint(vertices[3]->GetPoint() - GkVector3d(0, 0, t));
    // The two moves add up: 1.5 t up and t down leave the vertex 0.5 t from its start.
    EXPECT_EQ(1, a->IsEquivalent(moved.get()));
}
