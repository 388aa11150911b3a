// Curves classified against the holed top face of a stud block, plain and as
// a composite of two members: the face passes to the classification only the
// vertices and edges near the curve, and the answers must be those of the
// whole lists. A classification of a derived kind still receives the whole
// lists, so it gives the reference answer.

#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkCFace.h"
#include "GkCurveClass.h"
#include "GkEdge.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkLoop.h"
#include "GkLoopuse.h"
#include "GkPointClass.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "GkTopologySolver.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace gktest;

// The same classification, handed the face's whole lists.
class WholeListsCurveClass : public GkCurveClass {
public:
    using GkCurveClass::GkCurveClass;
};

struct Piece {
    double lo, hi;
    long start, interior, end;
    GkObject *startObject, *interiorObject, *endObject;
};

std::vector<Piece> Pieces(const GkCurveClass& cc)
{
    std::vector<Piece> out;
    for (unsigned long i = 0; i < cc.GetSize(); ++i) {
        const GkCurveInterval& p = cc[i];
        out.push_back({p.m_sExtent.GetMin(), p.m_sExtent.GetMax(), (long)p.m_sStartClass.m_lPointClass,
                       (long)p.m_sInteriorClass.m_lPointClass, (long)p.m_sEndClass.m_lPointClass,
                       p.m_sStartClass.m_pObject, p.m_sInteriorClass.m_pObject, p.m_sEndClass.m_pObject});
    }
    return out;
}

// The slab's top face z = 1 of the stud block (k x k holes), its plane's
// parameters being x and y.
GkFace* TopFace(GkBrep& block)
{
    GkTA<GkFace*> faces(*block.GetContext());
    block.GetFaces(faces);
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkTA<GkLoop*> loops(*block.GetContext());
        faces[i]->GetLoops(loops);
        if (loops.GetSize() > 1)
            return faces[i];
    }
    return nullptr;
}

GkVertex* VertexAt(GkBrep& block, const GkVector3d& p)
{
    GkTA<GkVertex*> vertices(*block.GetContext());
    block.GetVertices(vertices);
    for (unsigned long i = 0; i < vertices.GetSize(); ++i)
        if ((vertices[i]->GetPoint() - p).Length() < 1e-9)
            return vertices[i];
    return nullptr;
}

// Cuts a thin triangle off the top face's corner (0, 0) below the first row
// of holes, so that the face becomes a composite of two members.
GkFace* MakeComposite(GkContext const& ctx, GkBrep& block, GkFace* top, double w)
{
    GkVertex* a = VertexAt(block, GkVector3d(0, 0, 1));
    GkVertex* b = VertexAt(block, GkVector3d(w, 0, 1));
    if (a == nullptr || b == nullptr)
        return nullptr;
    block.SetMakeComposites(1);
    block.SetEditInProgress(1);
    GkLoop* vertexLoop = nullptr;
    GkVertex* inner = nullptr;
    if (block.MakeVertexLoop(top, GkVector3d(0.5, 0.5, 1), vertexLoop, inner) != 1000)
        return nullptr;
    GkEdge* edge = nullptr;
    GkLoop* loop = nullptr;
    GkFace* made = nullptr;
    GkBSplineCurve* spoke = Line(ctx, GkVector3d(0, 0, 1), GkVector3d(0.5, 0.5, 1));
    GkBSplineCurve* spokeUV = Line(ctx, GkVector3d(0, 0, 0), GkVector3d(0.5, 0.5, 0), 2);
    if (block.MakeEdgeInFace(top, a, inner, spoke, spokeUV, spoke->GetNaturalInterval(), 1, 0.0, edge, loop, made) !=
        1000)
        return nullptr;
    GkBSplineCurve* back = Line(ctx, GkVector3d(0.5, 0.5, 1), GkVector3d(w, 0, 1));
    GkBSplineCurve* backUV = Line(ctx, GkVector3d(0.5, 0.5, 0), GkVector3d(w, 0, 0), 2);
    if (block.MakeEdgeInFace(top, inner, b, back, backUV, back->GetNaturalInterval(), 1, 0.0, edge, loop, made) !=
        1000)
        return nullptr;
    block.SetEditInProgress(0);
    GkObject* owner = top->GetSurfacePointer()->GetOwner();
    return owner && owner->IsKindOf(GK_TYPE_CFACE) ? static_cast<GkFace*>(owner) : nullptr;
}

// Straight curves in the face's plane: random ones over the slab, and ones
// along the holes' sides, through their corners and just beside them.
std::vector<std::pair<GkVector3d, GkVector3d>> Curves(int k, unsigned seed)
{
    double const w = 2.0 * k + 1.0;
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> over(-0.5, w + 0.5);
    std::vector<std::pair<GkVector3d, GkVector3d>> curves;
    for (int i = 0; i < 40; ++i)
        curves.push_back({GkVector3d(over(random), over(random), 1), GkVector3d(over(random), over(random), 1)});
    for (int j = 0; j < k; ++j) {
        double const y = 2.0 * j + 1.0;
        curves.push_back({GkVector3d(-0.5, y, 1), GkVector3d(w + 0.5, y, 1)});                // along hole sides
        curves.push_back({GkVector3d(-0.5, y - 1e-7, 1), GkVector3d(w + 0.5, y - 1e-7, 1)});  // within tolerance
        curves.push_back({GkVector3d(y, -0.5, 1), GkVector3d(y + 1.0, w + 0.5, 1)});          // a corner's diagonal
        curves.push_back({GkVector3d(y + 0.5, y + 0.5, 1), GkVector3d(y + 0.5, y + 1.7, 1)}); // out of a hole
        curves.push_back({GkVector3d(y + 0.25, y - 0.6, 1), GkVector3d(y + 0.75, y - 0.6, 1)}); // near, no meeting
    }
    return curves;
}

void ExpectSameAnswers(GkContext const& ctx, const GkFace& face, int k, unsigned seed)
{
    double const tolerance = 1e-6;
    for (const auto& ends : Curves(k, seed)) {
        std::unique_ptr<GkBSplineCurve> curve(Line(ctx, ends.first, ends.second));
        ASSERT_NE(nullptr, curve);
        for (int flag = 0; flag < 2; ++flag) {
            GkCurveClass near(curve.get(), curve->GetNaturalInterval(), nullptr, tolerance, 0, nullptr);
            WholeListsCurveClass whole(curve.get(), curve->GetNaturalInterval(), nullptr, tolerance, 0, nullptr);
            ASSERT_EQ(1000, face.CurveOnClassify(1, near, flag, nullptr));
            ASSERT_EQ(1000, face.CurveOnClassify(1, whole, flag, nullptr));
            std::vector<Piece> a = Pieces(near), b = Pieces(whole);
            ASSERT_EQ(b.size(), a.size()) << "curve (" << ends.first.x << ", " << ends.first.y << ") - ("
                                          << ends.second.x << ", " << ends.second.y << ") flag " << flag;
            for (size_t i = 0; i < a.size(); ++i) {
                EXPECT_EQ(b[i].lo, a[i].lo);
                EXPECT_EQ(b[i].hi, a[i].hi);
                EXPECT_EQ(b[i].start, a[i].start);
                EXPECT_EQ(b[i].interior, a[i].interior);
                EXPECT_EQ(b[i].end, a[i].end);
                EXPECT_EQ(b[i].startObject, a[i].startObject);
                EXPECT_EQ(b[i].interiorObject, a[i].interiorObject);
                EXPECT_EQ(b[i].endObject, a[i].endObject);
            }
        }
    }
}

// The stud block with 4 x 4 studs and its holed top face.
class FaceClassifyManyHoles : public ::testing::Test {
protected:
    void SetUp() override
    {
        block.reset(stud_block(ctx, k));
        ASSERT_NE(nullptr, block);
        top = TopFace(*block);
        ASSERT_NE(nullptr, top);
    }

    GkContext ctx{1000, 200, 200, 200};
    int const k = 4;
    std::unique_ptr<GkBrep> block;
    GkFace* top = nullptr;
};

TEST_F(FaceClassifyManyHoles, CurvesAcrossAHoledFaceClassifyAsWithTheWholeLists)
{
    ExpectSameAnswers(ctx, *top, k, 31u);
}

TEST_F(FaceClassifyManyHoles, CurvesAcrossACompositeHoledFaceClassifyAsWithTheWholeLists)
{
    GkFace* composite = MakeComposite(ctx, *block, top, 2.0 * k + 1.0);
    ASSERT_NE(nullptr, composite);
    GkTA<GkFace*> members(ctx);
    static_cast<GkCFace*>(composite)->GetFaces(members);
    ASSERT_EQ(2ul, members.GetSize());
    ExpectSameAnswers(ctx, *composite, k, 57u);
}

// Upright lines through the composite's plane, each crossing it once: on the
// thin triangle, on the other member, or in a hole (no crossing). Both
// members lie on one surface, so every line crosses it wherever it is, and
// each member must keep exactly the crossings within its own trims.
TEST_F(FaceClassifyManyHoles, UprightLinesMeetOnlyTheMemberOfACompositeFaceTheyCross)
{
    double const w = 2.0 * k + 1.0;
    GkFace* composite = MakeComposite(ctx, *block, top, w);
    ASSERT_NE(nullptr, composite);
    GkTA<GkFace*> members(ctx);
    static_cast<GkCFace*>(composite)->GetFaces(members);
    ASSERT_EQ(2ul, members.GetSize());
    GkExtent3d box0;
    ASSERT_EQ(1000, members[0]->CalculateBoundingBox(box0));
    GkFace* triangle = box0.GetMax().y < 0.5 + 1e-9 ? members[0] : members[1];
    GkFace* rest = triangle == members[0] ? members[1] : members[0];
    // The triangle (0, 0), (0.5, 0.5), (w, 0); holes [2i+1, 2i+2] x [2j+1, 2j+2].
    auto inTriangle = [&](double x, double y) { return y > 0.0 && y < x && y < 0.5 * (w - x) / (w - 0.5); };
    auto inHole = [](double v) { return v > 1.0 && std::fmod(v, 2.0) > 1.0; };
    struct Case {
        double x, y;
    } const cases[] = {{2.0, 0.2},  {6.0, 0.1},  {0.3, 0.1},  {8.7, 0.01}, {0.2, 0.4}, {4.5, 0.45},
                       {1.5, 1.5},  {3.5, 5.5},  {4.5, 4.5},  {8.5, 8.5},  {0.5, 8.5}, {2.5, 0.9},
                       {7.5, 1.5},  {1.5, 7.9},  {8.9, 0.3},  {5.5, 5.5},  {1.0, 0.3}};
    int onTriangle = 0, onRest = 0, inHoles = 0;
    for (Case const& c : cases) {
        std::unique_ptr<GkCurve> line(Line(ctx, GkVector3d(c.x, c.y, 0.5), GkVector3d(c.x, c.y, 1.5)));
        GkSolutionArray solutions;
        ASSERT_EQ(1000, GkTopologySolver::BrepCurveSolve(block.get(), *line, line->GetNaturalInterval(), 0, 1,
                                                         block->GetTolerance(), 1e20, nullptr, solutions));
        bool const hole = inHole(c.x) && inHole(c.y) && c.x < w - 1.0 && c.y < w - 1.0;
        if (hole) {
            ++inHoles;
            EXPECT_EQ(0ul, solutions.GetSize()) << c.x << " " << c.y;
            continue;
        }
        GkFace* expected = inTriangle(c.x, c.y) ? triangle : rest;
        (expected == triangle ? onTriangle : onRest) += 1;
        ASSERT_EQ(1ul, solutions.GetSize()) << c.x << " " << c.y;
        ASSERT_EQ(2ul, solutions[0].m_lNumObjects);
        EXPECT_EQ(expected, solutions[0].m_pObjects[1]) << c.x << " " << c.y;
        GkVector3d const at = GkTopologySolver::GetPointFromSolution(solutions[0], 0);
        EXPECT_NEAR(1.0, at.z, 1e-9);
    }
    EXPECT_EQ(5, onTriangle);
    EXPECT_EQ(5, inHoles);
}

// A known answer: the line y = 1.5 across the plain top face runs on the
// face, into each hole and out again; the pieces inside the holes are off it.
TEST_F(FaceClassifyManyHoles, LineThroughARowOfHolesAlternatesOnAndOff)
{
    double const w = 2.0 * k + 1.0;
    std::unique_ptr<GkBSplineCurve> curve(Line(ctx, GkVector3d(0, 1.5, 1), GkVector3d(w, 1.5, 1)));
    GkCurveClass cc(curve.get(), curve->GetNaturalInterval(), nullptr, 1e-6, 0, nullptr);
    ASSERT_EQ(1000, top->CurveOnClassify(1, cc, 0, nullptr));
    ASSERT_EQ((unsigned long)(2 * k + 1), cc.GetSize());
    const GkExtent1d range = curve->GetNaturalInterval();
    for (unsigned long i = 0; i < cc.GetSize(); ++i) {
        const GkCurveInterval& piece = cc[i];
        const double x0 = (piece.m_sExtent.GetMin() - range.GetMin()) / range.GetLength() * w;
        const double x1 = (piece.m_sExtent.GetMax() - range.GetMin()) / range.GetLength() * w;
        EXPECT_NEAR((double)i, x0, 1e-9);
        EXPECT_NEAR((double)i + 1.0, x1, 1e-9);
        EXPECT_EQ(i % 2 == 0 ? GK_POINT_ON_FACE : GK_POINT_UNKNOWN, piece.m_sInteriorClass.m_lPointClass) << i;
        if (i > 0) {
            EXPECT_EQ(GK_POINT_ON_EDGE, piece.m_sStartClass.m_lPointClass) << i;
        }
    }
}

} // namespace
