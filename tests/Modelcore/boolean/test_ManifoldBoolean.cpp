// Booleans of two boxes of side 2, one at the origin and one at (1, 1, 1).

#include "BooleanChecks.h"
#include "support/GkTestSupport.h"

#include "GkContext.h"
#include "GkFace.h"
#include "GkMerge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace gktest;

TEST(ManifoldBoolean, OverlappingBoxes)
{
    // The loop divides each box's surface into 6 faces outside the other box and 3 inside it.
    // Union keeps both outsides, 6 + 6 = 12; intersection both insides, 3 + 3 = 6; subtraction A's
    // outside and B's inside, 6 + 3 = 9. For edges, each outside has 18 including the 6 of the
    // loop, so the union has 18 + 18 - 6 = 30.
    struct Case {
        GkBooleanOperationType op;
        unsigned long faces, edges, vertices;
    } const cases[] = {
        {GK_BOOLEAN_UNION, 12, 30, 20},
        {GK_BOOLEAN_INTERSECTION, 6, 12, 8},
        {GK_BOOLEAN_SUBTRACTION, 9, 21, 14},
    };
    for (const Case& c : cases) {
        // Each operation needs a new context and new boxes, because a run changes A in place and
        // uses up B.
        GkContext ctx{1000, 200, 200, 200};
        GkBrep* a = AxisBox(ctx, GkVector3d(0, 0, 0), 2.0);
        GkBrep* b = AxisBox(ctx, GkVector3d(1, 1, 1), 2.0);
        ctx.SetDoingBoolean(0);
        GkBrep* result = nullptr;
        {
            // The inner block ends the engine's life before A is measured and deleted. B is gone
            // after a successful run, which is why the test deletes just A.
            GkMerge engine(ctx, a, b, 1e-6, 0.3490658503988659);
            ReportCapture capture;
            ASSERT_EQ(1000, engine.ManifoldBoolean(c.op, result)) << c.op << capture.Text();
            EXPECT_EQ(nullptr, engine.GetTopologyIntersector()->GetOtherBrep()); // B is gone
        }
        // The result is operand A itself, modified, and not a new B-rep, so deleting A also frees
        // the result.
        ASSERT_EQ(a, result);
        const BrepCounts n = CountOf(ctx, a);
        EXPECT_EQ(c.faces, n.faces) << c.op;
        EXPECT_EQ(c.edges, n.edges) << c.op;
        EXPECT_EQ(c.vertices, n.vertices) << c.op;
        EXPECT_EQ(1000, a->ValidatePointers()) << c.op;
        EXPECT_EQ(2L, n.Euler()) << c.op;
        if (c.op == GK_BOOLEAN_INTERSECTION) {
            // The unit cube [1, 2]^3.
            GkTA<GkVertex*> vs(ctx);
            a->GetVertices(vs);
            for (unsigned long i = 0; i < vs.GetSize(); ++i)
                for (double x : {vs[i]->GetPoint().x, vs[i]->GetPoint().y, vs[i]->GetPoint().z})
                    EXPECT_TRUE(std::fabs(x - 1.0) < 2e-6 || std::fabs(x - 2.0) < 2e-6) << x;
        }
        ExpectSound(ctx, a, "op " + std::to_string(c.op));
        ExpectBoxPairPointSet(a, c.op, GkVector3d(0, 0, 0), GkVector3d(2, 2, 2), GkVector3d(1, 1, 1),
                              GkVector3d(3, 3, 3), "op " + std::to_string(c.op));
        delete a;
    }
}

// Two operand pairs are refused with 1001: the same B-rep given twice, and a missing second one.
// Since result starts out as A and must still be A afterwards, a refusal that cleared it would be
// noticed.
TEST(ManifoldBoolean, BadOperandsAreRefusedBeforeAnyChange)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* a = AxisBox(ctx, GkVector3d(0, 0, 0), 2.0);
    GkBrep* result = a;
    ReportCapture capture;
    {
        GkMerge same(ctx, a, a, 1e-6, 0.3490658503988659);
        EXPECT_EQ(1001, same.ManifoldBoolean(GK_BOOLEAN_UNION, result));
    }
    {
        GkMerge none(ctx, a, nullptr, 1e-6, 0.3490658503988659);
        EXPECT_EQ(1001, none.ManifoldBoolean(GK_BOOLEAN_UNION, result));
    }
    EXPECT_EQ(a, result);
    // The box must still have its 6 faces, and neither the composite switch nor the context's
    // boolean flag may be left on after a refusal.
    EXPECT_EQ(6u, CountOf(ctx, a).faces);
    EXPECT_EQ(0, a->GetMakeComposites());
    EXPECT_EQ(0, ctx.GetDoingBoolean());
    delete a;
}

// With imprinting on, the operation passed in does not select faces: A keeps both sides of the
// loop, 9 faces, where a plain union would leave 12 faces taken from both boxes. The outcome is
// read from A, because result comes back null even though it was set to A before the call.
TEST(ManifoldBoolean, ImprintingKeepsEveryFaceAndDropsB)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* a = AxisBox(ctx, GkVector3d(0, 0, 0), 2.0);
    GkBrep* b = AxisBox(ctx, GkVector3d(1, 1, 1), 2.0);
    GkBrep* result = a;
    GkMerge engine(ctx, a, b, 1e-6, 0.3490658503988659);
    engine.SetImprinting(1);
    ASSERT_EQ(1000, engine.ManifoldBoolean(GK_BOOLEAN_UNION, result));
    EXPECT_EQ(nullptr, result);
    EXPECT_EQ(nullptr, engine.GetTopologyIntersector()->GetOtherBrep());
    const BrepCounts n = CountOf(ctx, a);
    EXPECT_EQ(9u, n.faces); // the intersection loop splits three faces
    // The 12 box edges gain 3 from being cut where the loop crosses them and 6 from the loop
    // itself.
    EXPECT_EQ(21u, n.edges);
    EXPECT_EQ(0, ctx.GetDoingBoolean());
    delete a;
}

} // namespace

namespace {

TEST(ManifoldBoolean, BoxesStandingOnOnePlaneShareTheirCoincidentParts)
{
    // A = [0,2]^3 and B = [1,3] x [1,3] x [0,2]: bottoms and tops coincide
    // over [1,2]^2; each coincident pair is kept once or removed from both.
    struct Case {
        GkBooleanOperationType op;
        unsigned long faces, edges, vertices;
    } const cases[] = {
        {GK_BOOLEAN_UNION, 10, 24, 16},       // an octagonal prism
        {GK_BOOLEAN_SUBTRACTION, 8, 18, 12},  // an L-shaped prism
        {GK_BOOLEAN_INTERSECTION, 6, 12, 8},  // [1,2]^2 x [0,2]
    };
    for (const Case& c : cases) {
        GkContext ctx{1000, 200, 200, 200};
        GkBrep* a = AxisBox(ctx, GkVector3d(0, 0, 0), 2.0);
        GkBrep* b = AxisBox(ctx, GkVector3d(1, 1, 0), 2.0);
        GkBrep* result = nullptr;
        {
            GkMerge engine(ctx, a, b, 1e-6, 0.3490658503988659);
            ASSERT_EQ(1000, engine.ManifoldBoolean(c.op, result)) << c.op;
        }
        const BrepCounts n = CountOf(ctx, a);
        EXPECT_EQ(c.faces, n.faces) << c.op;
        EXPECT_EQ(c.edges, n.edges) << c.op;
        EXPECT_EQ(c.vertices, n.vertices) << c.op;
        const std::string name = "op " + std::to_string(c.op);
        ExpectSound(ctx, a, name);
        // The union's point set has a test of its own below.
        if (c.op != GK_BOOLEAN_UNION)
            ExpectBoxPairPointSet(a, c.op, GkVector3d(0, 0, 0), GkVector3d(2, 2, 2), GkVector3d(1, 1, 0),
                                  GkVector3d(3, 3, 2), name);
        delete a;
    }
}

// The common bottom and top are each merged into one face over A's plane,
// whose rectangle must then cover B's part too, or rays through that part
// miss the face.
TEST(ManifoldBoolean, UnionOfBoxesStandingOnOnePlaneAsPointSet)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* a = AxisBox(ctx, GkVector3d(0, 0, 0), 2.0);
    GkBrep* b = AxisBox(ctx, GkVector3d(1, 1, 0), 2.0);
    GkBrep* result = nullptr;
    {
        GkMerge engine(ctx, a, b, 1e-6, 0.3490658503988659);
        ASSERT_EQ(1000, engine.ManifoldBoolean(GK_BOOLEAN_UNION, result));
    }
    // The part at risk is B's share outside A, such as the point (2.5, 2.5, 0): it is on the
    // merged bottom but beyond the [0,2] x [0,2] that A's own bottom covered.
    ExpectBoxPairPointSet(a, GK_BOOLEAN_UNION, GkVector3d(0, 0, 0), GkVector3d(2, 2, 2), GkVector3d(1, 1, 0),
                          GkVector3d(3, 3, 2), "union");
    delete a;
}

} // namespace

namespace {

TEST(ManifoldBoolean, SeededOverlappingBoxPairsKeepTheInclusionExclusionVolume)
{
    // The fixed seed gives the same pairs on each run with a given toolchain, so a failure can be
    // reproduced from the pair number in its message.
    std::mt19937 random(20261217);
    std::uniform_real_distribution<double> size(1.0, 2.0), fraction(0.2, 0.8);
    for (int pair = 0; pair < 4; ++pair) {
        const GkVector3d sa(size(random), size(random), size(random));
        const GkVector3d sb(size(random), size(random), size(random));
        // B's corner strictly inside A, so no two faces are coplanar.
        const GkVector3d cb(fraction(random) * sa.x, fraction(random) * sa.y, fraction(random) * sa.z);
        // Along each axis the overlap starts at B's low corner, which is inside A, and ends at
        // whichever box stops first. With A 1.5 long, B starting at 0.6 and B 1.2 long, it ends at
        // min(1.5, 1.8) = 1.5 and is 0.9 long. It cannot be negative, because B starts at no more
        // than about 0.8 of A's length.
        double common = 1.0;
        for (int k = 0; k < 3; ++k) {
            // Indexing from the address of x reaches y and z, so it depends on the three
            // coordinates being stored one after another as doubles.
            const double lo = (&cb.x)[k];
            const double hi = std::fmin((&sa.x)[k], lo + (&sb.x)[k]);
            common *= hi - lo;
        }
        const double va = sa.x * sa.y * sa.z;
        const double vb = sb.x * sb.y * sb.z;
        for (GkBooleanOperationType op : {GK_BOOLEAN_UNION, GK_BOOLEAN_INTERSECTION, GK_BOOLEAN_SUBTRACTION}) {
            GkContext ctx{1000, 200, 200, 200};
            GkBrep* a = Box(ctx, GkVector3d(0, 0, 0), sa);
            GkBrep* b = Box(ctx, cb, sb);
            GkBrep* result = nullptr;
            {
                GkMerge engine(ctx, a, b, 1e-6, 0.3490658503988659);
                ASSERT_EQ(1000, engine.ManifoldBoolean(op, result)) << pair << " " << op;
            }
            // The union counts the common part once, the intersection is that part alone, and the
            // subtraction takes it away from A. All three are computed from the box sizes,
            // independently of the modeler.
            const double expected = op == GK_BOOLEAN_UNION ? va + vb - common
                                    : op == GK_BOOLEAN_INTERSECTION ? common
                                                                    : va - common;
            // Vertices sit within the tolerance 1e-6: the volume within
            // the surface area (at most 24) times that.
            EXPECT_NEAR(expected, Volume(a), 24 * 1e-6) << pair << " " << op;
            const BrepCounts n = CountOf(ctx, a);
            EXPECT_EQ(2L, n.Euler()) << pair << " " << op;
            const std::string name = "pair " + std::to_string(pair) + " op " + std::to_string(op);
            ExpectSound(ctx, a, name);
            ExpectBoxPairPointSet(a, op, GkVector3d(0, 0, 0), sa, cb, cb + sb, name);
            delete a;
        }
    }
}

} // namespace

namespace {

// The boxes of a stud block: its slab and its studs, which only touch.
std::vector<std::pair<GkVector3d, GkVector3d>> StudBoxes(const GkVector3d& c, int k)
{
    // The slab is k by k by 1. Each unit cell of its top carries one stud, a cube of side 0.5
    // centred in the cell and reaching from height 1 to 1.5. That makes 1 + k*k boxes, 5 for k =
    // 2.
    std::vector<std::pair<GkVector3d, GkVector3d>> boxes{{c, c + GkVector3d(k, k, 1)}};
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j)
            boxes.push_back({c + GkVector3d(i + 0.25, j + 0.25, 1), c + GkVector3d(i + 0.75, j + 0.75, 1.5)});
    return boxes;
}

// Adds up the overlap of every box of one list with every box of the other. This equals the volume
// common to the two solids just because the boxes within one list touch without overlapping;
// otherwise shared space would be counted more than once.
double CommonVolume(const std::vector<std::pair<GkVector3d, GkVector3d>>& p,
                    const std::vector<std::pair<GkVector3d, GkVector3d>>& q)
{
    double sum = 0.0;
    for (const auto& x : p)
        for (const auto& y : q) {
            // Each extent is cut off at zero before multiplying. Without that, boxes apart along
            // two axes would give two negative factors whose product is a positive volume.
            double v = 1.0;
            for (int k = 0; k < 3; ++k)
                v *= std::fmax(0.0, std::fmin((&x.second.x)[k], (&y.second.x)[k]) -
                                        std::fmax((&x.first.x)[k], (&y.first.x)[k]));
            sum += v;
        }
    return sum;
}

// Shifting the second block by 0.3 along each axis makes its slab swallow the lower part of the
// first block's studs, while the studs of both blocks cut each other as well.
TEST(ManifoldBoolean, StudBlocksWhoseStudsCutEachOther)
{
    const int k = 2;
    const GkVector3d shift(0.3, 0.3, 0.3);
    // For k = 2 this is a slab of 4 plus four studs of 0.125, so 4.5.
    const double each = k * k * 1.0 + k * k * 0.125;
    // The slabs share 1.7 x 1.7 x 0.7 = 2.023, the first block's studs share 0.27075 with the
    // second slab, and the studs share 0.032 with each other, 2.32575 in all. The union is
    // therefore 9 - 2.32575 = 6.67425 and the difference 2.17425.
    const double common = CommonVolume(StudBoxes(GkVector3d(0, 0, 0), k), StudBoxes(shift, k));
    for (GkBooleanOperationType op : {GK_BOOLEAN_UNION, GK_BOOLEAN_SUBTRACTION}) {
        GkContext ctx{1000, 200, 200, 200};
        GkBrep* a = StudBlock(ctx, GkVector3d(0, 0, 0), k);
        GkBrep* b = StudBlock(ctx, shift, k);
        ASSERT_NE(nullptr, a);
        ASSERT_NE(nullptr, b);
        // The slab has 6 faces, its top staying one face with a hole around each stud, and each
        // stud adds four sides and a top. For k = 2 that is 5 x 4 + 6 = 26. Checking faces and
        // volume first separates a badly built operand from a failing boolean.
        ASSERT_EQ(5u * k * k + 6, CountOf(ctx, a).faces);
        EXPECT_NEAR(each, Volume(a), 1e-9);
        GkBrep* result = nullptr;
        {
            GkMerge engine(ctx, a, b, 1e-6, 0.3490658503988659);
            ASSERT_EQ(1000, engine.ManifoldBoolean(op, result)) << op;
        }
        const double expected = op == GK_BOOLEAN_UNION ? 2 * each - common : each - common;
        EXPECT_NEAR(expected, Volume(a), 1e-4) << op;
        EXPECT_EQ(1000, a->ValidatePointers()) << op;
        delete a;
    }
}

} // namespace

namespace {

// Unlike the other operations, a split hands nothing back through result and leaves the engine
// without either operand. The pieces are found in the engine's two arrays, one for each operand,
// so the engine must outlive the checks.
TEST(ManifoldBoolean, SplitIntoPiecesLeavesNoOperandBehind)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* a = AxisBox(ctx, GkVector3d(0, 0, 0), 2.0);
    GkBrep* b = AxisBox(ctx, GkVector3d(1, 1, 1), 2.0);
    GkBrep* result = a;
    GkMerge engine(ctx, a, b, 1e-6, 0.3490658503988659);
    ASSERT_EQ(1000, engine.ManifoldBoolean(GK_BOOLEAN_SPLIT, result));
    EXPECT_EQ(nullptr, result);
    EXPECT_EQ(nullptr, engine.GetTopologyIntersector()->GetPrimaryBrep());
    EXPECT_EQ(nullptr, engine.GetTopologyIntersector()->GetOtherBrep());
    // Each operand falls apart along the loop: its part inside the other
    // (three faces) and the rest (six).
    ASSERT_EQ(2u, engine.m_aPieces.GetSize());
    ASSERT_EQ(2u, engine.m_aOtherPieces.GetSize());
    for (GkTA<GkBrep*>* pieces : {&engine.m_aPieces, &engine.m_aOtherPieces}) {
        // The order of the two pieces is not fixed, so either may be the one with 3 faces; their
        // sum must be the 9 faces of the imprinted box.
        unsigned long faces[2] = {CountOf(ctx, (*pieces)[0]).faces, CountOf(ctx, (*pieces)[1]).faces};
        EXPECT_EQ(9u, faces[0] + faces[1]);
        EXPECT_TRUE((faces[0] == 3 && faces[1] == 6) || (faces[0] == 6 && faces[1] == 3));
        // Deleting the pieces is left to the test; the operands a and b must not be deleted here,
        // as the split has already used them up.
        for (unsigned long i = 0; i < pieces->GetSize(); ++i)
            delete (*pieces)[i];
    }
}

} // namespace

namespace {

// The distance of a coordinate from the nearest of the values a corner of the
// unit cube or of [0.5, 1.5]^3 can take.
double OffGrid(double c)
{
    // Starts above any distance that can occur and keeps the smallest. A coordinate of 0.7, for
    // example, gives 0.2 because 0.5 is the nearest value.
    double best = 1e30;
    for (double g : {0.0, 0.5, 1.0, 1.5})
        best = std::fmin(best, std::fabs(c - g));
    return best;
}

// The unit cube imprinted with [0.5, 1.5]^3 at 1e-5: the plane/plane lines
// end on the box corners exactly, so every vertex sits on the grid of the
// two boxes, every edge is 0.5 or 1 long and no tolerance grows past the
// larger of the two operands' own.
TEST(ManifoldBoolean, ImprintedEdgesEndOnTheBoxCorners)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* a = AxisBox(ctx, GkVector3d(0, 0, 0), 1.0);
    GkBrep* b = AxisBox(ctx, GkVector3d(0.5, 0.5, 0.5), 1.0);
    // The operands' own tolerances are read before the run, since B no longer exists after it.
    const double tol = std::fmax(a->GetTolerance(), b->GetTolerance());
    ASSERT_LT(tol, 2e-5);
    GkBrep* result = a;
    {
        GkMerge engine(ctx, a, b, 1e-5, 0.3490658503988659);
        engine.SetImprinting(1);
        ASSERT_EQ(1000, engine.ManifoldBoolean(GK_BOOLEAN_UNION, result));
    }
    const BrepCounts n = CountOf(ctx, a);
    EXPECT_EQ(9u, n.faces);
    GkTA<GkVertex*> vs(ctx);
    a->GetVertices(vs);
    for (unsigned long i = 0; i < vs.GetSize(); ++i) {
        const GkVector3d p = vs[i]->GetPoint();
        // The bound is 1e-12 although the run works at 1e-5: a vertex that is merely within
        // tolerance of its corner is not good enough here.
        EXPECT_LT(std::fmax(OffGrid(p.x), std::fmax(OffGrid(p.y), OffGrid(p.z))), 1e-12)
            << p.x << " " << p.y << " " << p.z;
        EXPECT_LE(vs[i]->GetTolerance(), tol) << p.x << " " << p.y << " " << p.z;
    }
    GkTA<GkEdge*> es(ctx);
    a->GetEdges(es);
    for (unsigned long i = 0; i < es.GetSize(); ++i) {
        GkVertex* s = es[i]->GetVertex();
        // The edges of these boxes are straight, so the distance between the end vertices is the
        // edge's length. An edge cut at its middle gives 0.5 and an uncut one 1.
        const double length = s->GetPoint().DistanceBetween(es[i]->GetOtherVertex(s)->GetPoint());
        EXPECT_LT(std::fmin(std::fabs(length - 0.5), std::fabs(length - 1.0)), 1e-12) << length;
        EXPECT_LE(es[i]->GetTolerance(), tol);
    }
    delete a;
}

// (A u B) - C with A = [0,2]^3, B = [1,3]^3 and C = [2.5,3.5]^3 at 1e-5:
// 8 + 8 - 1 - 0.125, exactly.
TEST(ManifoldBoolean, UnionThenSubtractKeepsTheExactVolume)
{
    const double tol = 1e-5;
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* a = AxisBox(ctx, GkVector3d(0, 0, 0), 2.0);
    GkBrep* b = AxisBox(ctx, GkVector3d(1, 1, 1), 2.0);
    // This box meets B just in [2.5,3]^3, a volume of 0.125, and does not reach A, which ends at
    // 2. The subtraction therefore works entirely on the part of the union that came from B.
    GkBrep* c = AxisBox(ctx, GkVector3d(2.5, 2.5, 2.5), 1.0);
    GkBrep* result = nullptr;
    {
        GkMerge engine(ctx, a, b, tol, 0.3490658503988659);
        ASSERT_EQ(1000, engine.ManifoldBoolean(GK_BOOLEAN_UNION, result));
    }
    ASSERT_EQ(a, result);
    {
        // The second engine takes the changed A as its first operand, and is created after the
        // first engine has gone out of scope.
        GkMerge engine(ctx, a, c, tol, 0.3490658503988659);
        ASSERT_EQ(1000, engine.ManifoldBoolean(GK_BOOLEAN_SUBTRACTION, result));
    }
    ASSERT_EQ(a, result);
    // With tolerance 1e-5, vertices that were merely within tolerance could shift the volume by
    // far more than 1e-12, so this passes just when both runs place them practically exactly.
    EXPECT_NEAR(14.875, Volume(a), 1e-12);
    ExpectSound(ctx, a, "union then subtract");
    delete a;
}

} // namespace
