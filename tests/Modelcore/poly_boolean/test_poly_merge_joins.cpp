// Joins of open polygon B-reps along their boundaries: lamina-loop snapping,
// sewing two sheets into one, and cutting a hole for a patch.

#include "Modelcore/poly_boolean/PolyBooleanFixture.h"

#include "GkPolyMerge.h"
#include "Modelcore/support/GkPolyFixtures.h"
#include "Modelcore/support/GkTestSupport.h"

#include <cmath>

namespace {

class PolyJoin : public PolyBoolean {
protected:
    ~PolyJoin() override
    {
        for (GkPolyBrep* b : owned)
            delete b;
    }

    // A fresh context starts with every element carrying the current mark 2;
    // joins take only unmarked boundaries, so each test starts a new mark.
    void SetUp() override { ctx.NewMark2(); }

    GkPolyBrep* Keep(GkPolyBrep* b)
    {
        owned.push_back(b);
        return b;
    }
    void Forget(GkPolyBrep* b)
    {
        for (GkPolyBrep*& o : owned)
            if (o == b)
                o = nullptr;
    }

    // A size by size square at height z, facing up, cut into n by n squares
    // of two triangles each.
    static Mesh Grid(int n, double size, double z)
    {
        polyfix::Mesh const sheet = polyfix::SquareSheet(n);
        Mesh m;
        for (const GkVector3d& p : sheet.points)
            m.points.push_back(GkVector3d(size * p.x, size * p.y, z));
        m.faces = sheet.faces;
        return m;
    }

    // The unit cube without its top: an open cup whose rim is the square z = 1.
    GkPolyBrep* Cup()
    {
        Mesh m;
        m.points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
        m.faces = {{0, 3, 2, 1}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
        return Keep(BuildClosedMesh(ctx, m));
    }

    // A lid over the cup at height z, facing up, cut into n by n squares of
    // two triangles each (n = 0: one square face).
    GkPolyBrep* Lid(int n, double z = 1.0)
    {
        Mesh m;
        if (n == 0) {
            m.points = {{0, 0, z}, {1, 0, z}, {1, 1, z}, {0, 1, z}};
            m.faces = {{0, 1, 2, 3}};
        } else
            m = Grid(n, 1.0, z);
        return Keep(BuildClosedMesh(ctx, m));
    }

    static unsigned long Lamina(GkPolyBrep* b)
    {
        GkTA<GkPolyEdge*> edges(*b->GetContext());
        b->GetLaminaEdges(edges);
        return edges.GetSize();
    }

    // The boundary of a B-rep as one chain.
    void Boundary(GkPolyBrep* b, GkTA<GkPolyEdge*>& chain)
    {
        GkTA<GkPolyEdge*> pool(ctx);
        b->GetLaminaEdges(pool);
        GkPolyBrep::FindLaminaLoop(pool, nullptr, chain);
    }

    std::vector<GkPolyBrep*> owned;
};

TEST_F(PolyJoin, IdenticalLoopsSnapWithoutSplits)
{
    GkPolyBrep* cup = Cup();
    GkPolyBrep* lid = Lid(0);
    GkTA<GkPolyEdge*> rim(ctx), edge(ctx), rimRemoved(ctx), lidRemoved(ctx);
    Boundary(cup, rim);
    Boundary(lid, edge);
    ASSERT_EQ(4u, rim.GetSize());
    ASSERT_EQ(4u, edge.GetSize());
    EXPECT_EQ(1000, GkPolyMerge::SnapLaminaLoopsTogether(ctx, rim, edge, 1e-3, rimRemoved, lidRemoved));
    EXPECT_EQ(4u, rim.GetSize());
    EXPECT_EQ(0u, rimRemoved.GetSize());
    // The square lid was cut into triangles to move its vertices.
    GkTA<GkPolyFace*> faces(ctx);
    lid->GetPolyFaces(faces);
    EXPECT_EQ(2u, faces.GetSize());
    EXPECT_EQ(4u, Lamina(cup));
    EXPECT_EQ(1000, cup->ValidatePointers());
    EXPECT_EQ(1000, lid->ValidatePointers());
}

TEST_F(PolyJoin, SnappingSplitsTheRimWhereTheFinerLoopLands)
{
    // The lid's boundary has a vertex at the middle of each rim side, lifted
    // by 1e-4: it lands on the rim edge, which is split there.
    GkPolyBrep* cup = Cup();
    GkPolyBrep* lid = Lid(2, 1.0001);
    GkTA<GkPolyEdge*> rim(ctx), edge(ctx), rimRemoved(ctx), lidRemoved(ctx);
    Boundary(cup, rim);
    Boundary(lid, edge);
    ASSERT_EQ(8u, edge.GetSize());
    EXPECT_EQ(1000, GkPolyMerge::SnapLaminaLoopsTogether(ctx, rim, edge, 1e-3, rimRemoved, lidRemoved));
    EXPECT_EQ(8u, rim.GetSize());
    EXPECT_EQ(8u, Lamina(cup));
    for (unsigned long k = 0; k < edge.GetSize(); ++k)
        EXPECT_NEAR(1.0, edge[k]->GetStartPoint().z, 1e-12);
    EXPECT_EQ(1000, cup->ValidatePointers());
    EXPECT_EQ(1000, lid->ValidatePointers());
}

TEST_F(PolyJoin, ALidSewnOntoTheCupClosesTheCube)
{
    for (int n = 0; n < 3; ++n) {
        GkPolyBrep* cup = Cup();
        GkPolyBrep* lid = Lid(n, n == 2 ? 1.0001 : 1.0);
        GkPolyBrep* result = nullptr;
        ASSERT_EQ(1000, GkPolyMerge::SewBrepsAlongBoundaries(ctx, cup, lid, 1e-3, result)) << n;
        Forget(lid); // deleted by the join
        ASSERT_EQ(cup, result) << n;
        EXPECT_NEAR(1.0, Volume(cup), 1e-3) << n;
        ExpectClosedManifold(cup);
    }
}

TEST_F(PolyJoin, SewingEdgeCases)
{
    {
        // A closed B-rep on one side: nothing happens.
        GkPolyBrep* cube = Keep(Box({0, 0, 0}, 1.0));
        GkPolyBrep* lid = Lid(0);
        GkPolyBrep* result = cube;
        EXPECT_EQ(1000, GkPolyMerge::SewBrepsAlongBoundaries(ctx, cube, lid, 1e-3, result));
        EXPECT_EQ(nullptr, result);
        EXPECT_EQ(4u, Lamina(lid));
    }
    {
        // Boundaries apart: the other's faces still come in, the other goes.
        GkPolyBrep* cup = Cup();
        GkPolyBrep* lid = Lid(0, 3.0);
        GkPolyBrep* result = nullptr;
        EXPECT_EQ(1000, GkPolyMerge::SewBrepsAlongBoundaries(ctx, cup, lid, 1e-3, result));
        Forget(lid);
        EXPECT_EQ(cup, result);
        GkTA<GkPolyFace*> faces(ctx);
        cup->GetPolyFaces(faces);
        EXPECT_EQ(6u, faces.GetSize());
        EXPECT_EQ(8u, Lamina(cup));
        EXPECT_EQ(1000, cup->ValidatePointers());
    }
    {
        // The rim marked with mark 2 takes no part: nothing is snapped.
        GkPolyBrep* cup = Cup();
        GkPolyBrep* lid = Lid(0);
        GkTA<GkPolyEdge*> rim(ctx);
        cup->GetVertexList()->NewMark2();
        cup->GetLaminaEdges(rim);
        for (unsigned long k = 0; k < rim.GetSize(); ++k)
            rim[k]->Mark2();
        GkPolyBrep* result = nullptr;
        EXPECT_EQ(1000, GkPolyMerge::SewBrepsAlongBoundaries(ctx, cup, lid, 1e-3, result));
        EXPECT_EQ(nullptr, result);
    }
}

TEST_F(PolyJoin, LoopsAreSewableOnlyNearerThanTheTolerance)
{
    // Lid corners straight above the rim corners: exactly t away the loops
    // are apart and stay open; a little nearer they are snapped and sewn.
    struct {
        double z;
        unsigned long lamina;
    } cases[] = {{1.25, 8}, {1.2499, 0}};
    for (auto& c : cases) {
        GkPolyBrep* cup = Cup();
        GkPolyBrep* lid = Lid(0, c.z);
        GkPolyBrep* result = nullptr;
        ASSERT_EQ(1000, GkPolyMerge::SewBrepsAlongBoundaries(ctx, cup, lid, 0.25, result)) << c.z;
        Forget(lid);
        ASSERT_EQ(cup, result);
        EXPECT_EQ(c.lamina, Lamina(cup)) << c.z;
        EXPECT_EQ(1000, cup->ValidatePointers()) << c.z;
    }
}

TEST_F(PolyJoin, TheGapLeftBesideAHalfLidIsRepairedAndFilled)
{
    // A triangle over half the rim: its two short sides sew to the rim, and
    // the other half of the rim with the lid's diagonal stays open as a
    // triangular hole, which the repair fills: the cube closes.
    GkPolyBrep* cup = Cup();
    Mesh m;
    m.points = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}};
    m.faces = {{0, 1, 2}};
    GkPolyBrep* half = Keep(BuildClosedMesh(ctx, m));
    GkPolyBrep* result = nullptr;
    ASSERT_EQ(1000, GkPolyMerge::SewBrepsAlongBoundaries(ctx, cup, half, 1e-3, result));
    Forget(half);
    ASSERT_EQ(cup, result);
    EXPECT_NEAR(1.0, Volume(cup), 1e-9);
    ExpectClosedManifold(cup);
}

class PolyCutHole : public PolyJoin {
protected:
    // A flat 4 by 4 sheet of triangles in z = 0, facing up.
    GkPolyBrep* Sheet() { return Keep(BuildClosedMesh(ctx, Grid(4, 4.0, 0.0))); }

    // A square pyramid on [1.4, 2.6]^2 of the given height, its open base
    // on z = 0.
    GkPolyBrep* Pyramid(double height)
    {
        Mesh m;
        m.points = {{1.4, 1.4, 0}, {2.6, 1.4, 0}, {2.6, 2.6, 0}, {1.4, 2.6, 0}, {2.0, 2.0, height}};
        m.faces = {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}};
        return Keep(BuildClosedMesh(ctx, m));
    }
};

TEST_F(PolyCutHole, APyramidReplacesTheSheetUnderIt)
{
    GkPolyBrep* sheet = Sheet();
    GkPolyBrep* pyramid = Pyramid(0.6);
    GkPolyBrep* result = nullptr;
    ASSERT_EQ(1000, GkPolyMerge::CutHoleAndJoin(ctx, sheet, pyramid, 1e-3, result));
    Forget(pyramid);
    ASSERT_EQ(sheet, result);
    double volume, area;
    Measure(sheet, volume, area);
    // 16 less the 1.2 by 1.2 base, plus four triangles of base 1.2 and
    // slant height sqrt(0.6^2 + 0.6^2).
    double const slant = std::sqrt(0.72);
    EXPECT_NEAR(16.0 - 1.44 + 4 * 0.5 * 1.2 * slant, area, 1e-6);
    // Only the sheet's outer border stays open.
    GkTA<GkPolyEdge*> open(ctx);
    sheet->GetLaminaEdges(open);
    for (unsigned long k = 0; k < open.GetSize(); ++k) {
        GkVector3d const p = open[k]->GetStartPoint(), q = open[k]->GetEndPoint();
        bool const border = (std::fabs(p.x - q.x) < 1e-9 && (std::fabs(p.x) < 1e-9 || std::fabs(p.x - 4) < 1e-9)) ||
                            (std::fabs(p.y - q.y) < 1e-9 && (std::fabs(p.y) < 1e-9 || std::fabs(p.y - 4) < 1e-9));
        EXPECT_TRUE(border) << p.x << " " << p.y << " to " << q.x << " " << q.y;
    }
    EXPECT_EQ(1000, sheet->ValidatePointers());
}

TEST_F(PolyCutHole, AReversedPatchIsToldAtEachLoopVertexAndStillJoined)
{
    GkPolyBrep* sheet = Sheet();
    Mesh m;
    m.points = {{1.4, 1.4, 0}, {2.6, 1.4, 0}, {2.6, 2.6, 0}, {1.4, 2.6, 0}, {2.0, 2.0, -0.6}};
    m.faces = {{0, 4, 1}, {1, 4, 2}, {2, 4, 3}, {3, 4, 0}}; // facing down
    GkPolyBrep* pyramid = Keep(BuildClosedMesh(ctx, m));
    GkPolyBrep* result = nullptr;
    ReportCapture reports;
    EXPECT_EQ(1000, GkPolyMerge::CutHoleAndJoin(ctx, sheet, pyramid, 1e-3, result));
    Forget(pyramid);
    EXPECT_EQ(sheet, result);
    EXPECT_EQ(4, reports.Count(1023));
    EXPECT_EQ(1000, sheet->ValidatePointers());
}

TEST_F(PolyCutHole, NothingToCutFor)
{
    {
        // A closed other has no boundary: 1000 and no result.
        GkPolyBrep* sheet = Sheet();
        GkPolyBrep* cube = Keep(Box({1, 1, 0}, 1.0));
        GkPolyBrep* result = sheet;
        EXPECT_EQ(1000, GkPolyMerge::CutHoleAndJoin(ctx, sheet, cube, 1e-3, result));
        EXPECT_EQ(nullptr, result);
    }
    {
        // A loop lying off the sheet: no loop chosen, 1001.
        GkPolyBrep* sheet = Sheet();
        GkPolyBrep* pyramid = Pyramid(0.6);
        GkTA<GkPolyVertex*> vertices(ctx);
        pyramid->GetPolyVertices(vertices);
        for (unsigned long k = 0; k < vertices.GetSize(); ++k)
            vertices[k]->SetPoint(vertices[k]->GetPoint() + GkVector3d(0, 0, 0.5));
        GkPolyBrep* result = nullptr;
        EXPECT_EQ(1001, GkPolyMerge::CutHoleAndJoin(ctx, sheet, pyramid, 1e-3, result));
        EXPECT_EQ(nullptr, result);
        EXPECT_EQ(16u, Lamina(sheet));
    }
}

TEST_F(PolyCutHole, ATraceWithGapsLeaksAndAbortsTheJoin)
{
    // A crown of 20 sides around (2, 2): every second rim corner lies on the
    // sheet (the ones the on-sheet test samples), the others 0.5 above it.
    // The band meets the sheet only near the low corners, so its trace does
    // not close and the faces inside it reach the faces outside.
    GkPolyBrep* sheet = Sheet();
    Mesh m;
    const int n = 20;
    for (int k = 0; k < n; ++k) {
        const double a = 2.0 * M_PI * k / n;
        m.points.push_back({2.0 + 0.6 * std::cos(a), 2.0 + 0.6 * std::sin(a), k % 2 ? 0.5 : 0.0});
    }
    m.points.push_back({2.0, 2.0, 1.0});
    for (int k = 0; k < n; ++k)
        m.faces.push_back({k, (k + 1) % n, n});
    GkPolyBrep* crown = Keep(BuildClosedMesh(ctx, m));
    GkTA<GkPolyFace*> faces(ctx);
    sheet->GetPolyFaces(faces);
    const unsigned long before = faces.GetSize();
    GkPolyBrep* result = nullptr;
    ReportCapture reports;
    EXPECT_EQ(1001, GkPolyMerge::CutHoleAndJoin(ctx, sheet, crown, 1e-3, result));
    EXPECT_EQ(nullptr, result);
    const std::string text = reports.Text();
    const size_t leak = text.find("Possible self-intersection existed in either brep");
    EXPECT_NE(std::string::npos, leak);
    EXPECT_NE(std::string::npos, text.find("Joining process aborted!", leak == std::string::npos ? 0 : leak));
    // Nothing was cut out: the trace only split faces of the sheet.
    sheet->GetPolyFaces(faces);
    EXPECT_LE(before, faces.GetSize());
    EXPECT_EQ(16u, Lamina(sheet));
    EXPECT_EQ(20u, Lamina(crown));
    EXPECT_EQ(1000, sheet->ValidatePointers());
}

} // namespace
