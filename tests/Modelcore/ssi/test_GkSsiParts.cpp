// The intersector's pieces: point records, slot orders, the hooks a derived
// intersector supplies, marching steps, curve output, radius laws, the
// through-point and law-driven intersections, and the mended faults.

#include "GkAdvSurfaceIntersector.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkCacheMgr.h"
#include "GkContext.h"
#include "GkFilletLaw.h"
#include "GkHermiteCurve.h"
#include "GkMemBlockMgr.h"
#include "GkOffsetSurface.h"
#include "support/GkSlotIndex.h"
#include "GkSurface.h"
#include "GkSurfaceCache.h"
#include "support/GkTestSupport.h"
#include "SsiFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

using namespace ssi_fixtures;

namespace {

// The fixture gives two flat patches that cross along the x axis. Both map u to x = 2u - 1, and
// their common line lies at v = 0.5 on each, so (0.5, 0.5) is the origin on either surface and a
// point at x = 0.6 has the parameters (0.8, 0.5) on both. Many expected numbers below rest on this
// mapping.
class SsiParts : public ::testing::Test {
protected:
    // The first patch is the square [-1, 1] x [-1, 1] at z = 0. On the second, v = 0.5 gives y =
    // 0.25 - 0.25 = 0 and z = 0 for every u, which puts the crossing in the middle of both
    // parameter boxes and not on an edge.
    void SetUp() override
    {
        p1.reset(Plane(ctx, GkVector3d(-1, -1, 0), GkVector3d(2, 0, 0), GkVector3d(0, 2, 0)));
        // Meets the first plane along the x axis at 120 degrees.
        p2.reset(Plane(ctx, GkVector3d(-1, 0.25, -std::sqrt(0.75) / 2), GkVector3d(2, 0, 0),
                       GkVector3d(0, -0.5, std::sqrt(0.75))));
    }
    // The context is declared before the surfaces built with it. Members are destroyed in reverse
    // order, so the surfaces go first and the context outlives them.
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBSplineSurface> p1, p2;
};

// A fillet-style intersector: it supplies the law-point hook and counts the
// stages the driver reaches through the virtual table.
class FilletStyleIntersector : public GkAdvSurfaceIntersector {
public:
    using GkAdvSurfaceIntersector::GkAdvSurfaceIntersector;
    // Evaluates both points, each with the offset surfaces set to that point's own law value, and
    // then replaces the tangent of the first by the chord between them. The offset distances are
    // changed in place and are left at the neighbour's law value on return, so a caller must set
    // them again before it evaluates at another law value.
    long ComputePointValuesDelta(GkVector2d* uvA, GkVector2d* uvB, GkTsectPnt& point, GkTsectPnt& neighbour) override
    {
        ++deltaCalls;
        // Each law point lies on the offsets of its own law value.
        SetOffsets(point.m_dLawParams[0]);
        // This call also fills the position, the surface derivatives and a first tangent. The
        // derivatives are needed further down to carry the chord into the parameter planes.
        long status = ComputePointValues(uvA, point, nullptr, nullptr);
        SetOffsets(neighbour.m_dLawParams[0]);
        if (status == 1000)
            status = ComputePointValues(uvB, neighbour, nullptr, nullptr);
        // The neighbour is evaluated only if the first point succeeded, so this one check covers a
        // failure of either evaluation.
        if (status != 1000)
            return status;
        // The chord must be longer than 1e-14 (its square is compared with 1e-28), because
        // coincident points give no direction to normalise.
        GkVector3d d = neighbour.m_vPoint - point.m_vPoint;
        if (d.LengthSquared() < 1e-28)
            return 1001;
        // The tangent is the chord to the neighbouring law point.
        d.Unitize();
        // A neighbour behind the point (negative guide step) gives the chord backwards.
        point.m_vTangent = neighbour.m_dArcLength < point.m_dArcLength ? d * -1.0 : d;
        // The 3D tangent was just replaced, so the parameter tangents stored by ComputePointValues
        // no longer match it. For each surface the new tangent is expressed in the first partials
        // [1][0] and [0][1], and the result goes to m_vUV[s][1].
        for (int s = 0; s < 2; ++s)
            gksurf_DropVectors(point.m_vDerivs[s][1][0], point.m_vDerivs[s][0][1], 1, &point.m_vTangent,
                               &point.m_vUV[s][1]);
        return 1000;
    }
    // Counts the call and hands it to the base class. The qualified name bypasses the virtual
    // table, so the call does not come back here; the counter rises only when a caller dispatches
    // through the table or calls this class directly. The other forwarding hooks work in the same
    // way.
    long ComputePointValues(GkVector2d* uv, GkTsectPnt& point, GkTsectPnt* previous, double* step) override
    {
        ++valueCalls;
        return GkAdvSurfaceIntersector::ComputePointValues(uv, point, previous, step);
    }
    long ComputeSingularityPoint(GkVector2d* uv, GkTsectPnt& point) override
    {
        ++singularCalls;
        return GkAdvSurfaceIntersector::ComputeSingularityPoint(uv, point);
    }
    long ComputeNextPoint(GkTsectPnt& current, double step, GkTsectPnt& next, int& accepted, double& deviation,
                          double& turn, int& clipped, int& stalled) override
    {
        ++nextCalls;
        return GkAdvSurfaceIntersector::ComputeNextPoint(current, step, next, accepted, deviation, turn, clipped,
                                                         stalled);
    }
    // With a middle point this replaces the base test by a check at one place: the cubic through
    // both ends, evaluated halfway, against the middle law point. Without a middle point the base
    // class decides.
    long TestSpanAccuracy(GkTsectPnt& first, GkTsectPnt& second, GkTsectPnt* middle, int& accepted,
                          double& deviation, double& turn) override
    {
        ++spanCalls;
        if (middle) {
            // Law spans: the middle law point must lie on the span's cubic.
            double const ds = second.m_dArcLength - first.m_dArcLength;
            // The cubic runs over 0 to 1 while the stored tangents are unit vectors per arc
            // length, so they are scaled by the span's arc length. On a straight span from x = 0
            // to x = 2 the scaled tangents have length 2, equal to the chord, and the cubic's
            // middle falls at x = 1.
            GkHermiteCurve h(first.m_vPoint, first.m_vTangent * ds, second.m_vPoint, second.m_vTangent * ds, 3);
            GkVector3d q;
            h.EvaluatePoint(0.5, q);
            deviation = (q - middle->m_vPoint).Length();
            turn = 0.0;
            // Half the tolerance is the limit, and equality is refused: with a tolerance of 1e-6 a
            // deviation of 5e-7 is not accepted. The turn is reported as 0, so no angle enters
            // this decision.
            accepted = deviation < m_dTolerance / 2.0 ? 1 : 0;
            return 1000;
        }
        return GkAdvSurfaceIntersector::TestSpanAccuracy(first, second, middle, accepted, deviation, turn);
    }
    long FlushCurve(GkTA<GkCurve*>& c, GkTA<GkCurve*>& u1, GkTA<GkCurve*>& u2, GkTA<GkTsectCurveType>& t,
                    GkTA<double>& v) override
    {
        ++flushCalls;
        return GkAdvSurfaceIntersector::FlushCurve(c, u1, u2, t, v);
    }
    // The law value comes back to the caller, which keeps it in the point.
    long EvaluateLawPoint(double t, const GkVector2d& g1, const GkVector2d& g2, const GkFilletLaw& law, int reversed,
                          const GkExtent1d& extent, double* factors, const GkVector3d& planePoint,
                          const GkVector3d& planeNormal, double& lawValue, GkVector2d* uv) override
    {
        // The base class computes the parameters and its status is returned unchanged. The law
        // value it leaves in lawValue is overwritten below by a direct evaluation of the law.
        long const status = GkAdvSurfaceIntersector::EvaluateLawPoint(t, g1, g2, law, reversed, extent, factors,
                                                                      planePoint, planeNormal, lawValue, uv);
        // The law fills three numbers, of which the first is the radius, so the array needs room
        // for three even though one is used. The zeros make the law value 0 if the evaluation
        // fails without writing.
        double v[3] = {0, 0, 0};
        law.Evaluate(t, extent, reversed, v);
        lawValue = v[0];
        // SetOffsets has no access to the caller's factors, so they are kept here for the later
        // calls of ComputePointValuesDelta.
        offsetFactors[0] = factors[0];
        offsetFactors[1] = factors[1];
        return status;
    }
    // Sets each offset surface to factor times law value. With the factors 1 and -1 and a law
    // value of 1.5 the distances become 1.5 and -1.5. The surface objects themselves are modified,
    // so everything else that uses them sees the new distance too.
    void SetOffsets(double value)
    {
        // The kind test comes before the cast: a surface of another kind is left alone, since the
        // static_cast down to GkOffsetSurface would be invalid for it.
        for (int s = 0; s < 2; ++s)
            if (m_pSurfaces[s]->IsKindOf(15400))
                const_cast<GkOffsetSurface*>(static_cast<const GkOffsetSurface*>(m_pSurfaces[s]))
                    ->SetOffsetDistance(offsetFactors[s] * value);
    }
    // Both factors are 1 until EvaluateLawPoint has run once and stored the caller's values.
    double offsetFactors[2] = {1.0, 1.0};
    // Runs DoBoundaryPlaneTest by itself, outside the driver, on the boundary planes held in the
    // two surface caches. The caller must set m_pContext first, as the tests that use it do.
    long PlaneTest(GkTA<GkCurve*>& c, GkTA<GkTsectCurveType>& t, GkTA<double>& v, GkBoundaryPlaneTestResult& r)
    {
        GkSurfaceCache* c1 =
            static_cast<GkSurfaceCache*>(GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_SURFACE, m_pSurfaces[0]));
        // The first cache is checked out before the second is fetched. In a context with few cache
        // slots the second fetch can evict the first cache, and the planes passed on below would
        // then be gone.
        GkCacheCheckOutIn hold1(c1);
        GkSurfaceCache* c2 =
            static_cast<GkSurfaceCache*>(GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_SURFACE, m_pSurfaces[1]));
        GkCacheCheckOutIn hold2(c2);
        if (!c1 || !c2)
            return 1006;
        return DoBoundaryPlaneTest(*c1->GetPatchBoundaryBoundingPlanes(), *c2->GetPatchBoundaryBoundingPlanes(), c, t,
                                   v, r);
    }
    // Supplies the two trees by hand, for a test that calls SolveIt without the driver.
    void SetTrees(GkTree* a, GkTree* b)
    {
        m_pTrees[0] = a;
        m_pTrees[1] = b;
    }
    int deltaCalls = 0, valueCalls = 0, singularCalls = 0, nextCalls = 0, spanCalls = 0, flushCalls = 0;
};

// A point on a straight line x = a: P = (a, 0, 0), T = x, uv = (a, 0).
void LinePoint(GkTsectPnt& p, double a, double arc, int32_t type = GK_TPT_TRANSVERSAL)
{
    // The assignment from a fresh record also clears the list links and every field a previous use
    // has set, so a record that has already been through a list can be used again.
    p = GkTsectPnt();
    p.m_vPoint = GkVector3d(a, 0, 0);
    p.m_vTangent = GkVector3d(1, 0, 0);
    for (int s = 0; s < 2; ++s) {
        // The parameters are simply (a, 0) and are not the fixture planes' parameters for this
        // point; a may lie outside [0, 1], as in the tests that place points at x = 2 or 3.
        p.m_vUV[s][0] = GkVector2d(a, 0);
        p.m_vUV[s][1] = GkVector2d(1, 0);
        // Both surfaces get the same position, so the gap between them is zero unless a test moves
        // one of them afterwards.
        p.m_vDerivs[s][0][0] = p.m_vPoint;
    }
    p.m_dArcLength = arc;
    p.m_lPointType = type;
}

// Holds the five arrays that an intersection fills: 3D curves, parameter curves on each surface,
// curve types and values. The object takes ownership of the curves, so a test must not delete them
// itself.
struct Outputs {
    explicit Outputs(const GkContext& ctx) : c(ctx), u1(ctx), u2(ctx), t(ctx), v(ctx) {}
    // The three guards are locals of the destructor body. They end at its closing brace, before
    // the member arrays are destroyed, so the arrays are still alive when the guards work on them.
    ~Outputs() { GkObjsDelete<GkCurve*> a(&c), b(&u1), d(&u2); }
    GkTA<GkCurve*> c, u1, u2;
    GkTA<GkTsectCurveType> t;
    GkTA<double> v;
};

} // namespace

// ---- the point record ---------------------------------------------------------------

TEST_F(SsiParts, DefaultRecordEqualsPooledElement)
{
    // Pool memory comes back as a plain void pointer with no constructor run on it. Code that uses
    // it directly as a record relies on its bytes already being those of a default record.
    GkMemBlockMgr pool;
    pool.Initialize(sizeof(GkTsectPnt), 100, &ctx);
    void* element = pool.GetNewElement();
    GkTsectPnt fresh;
    // The comparison covers every byte of the record, padding included. A new member whose default
    // is not what the pool delivers breaks this.
    EXPECT_EQ(0, std::memcmp(element, &fresh, sizeof(GkTsectPnt)));
    EXPECT_TRUE(std::is_trivially_copyable<GkTsectPnt>::value);
    // These two sizes pin 32-bit fields. A change to long would make them 8 bytes wide on 64-bit
    // Linux and macOS and shift the layout of the record.
    EXPECT_EQ(4u, sizeof(fresh.m_lPointType));
    EXPECT_EQ(4u, sizeof(fresh.m_lLawData[0]));
}

TEST_F(SsiParts, CopiedRecordKeepsLinksUntilAppended)
{
    // The lists link the records themselves and hold no copies, so the links are ordinary members
    // and a copy of a record takes them along.
    GkTsectPnt a, b, c;
    GkTList<GkTsectPnt> list, other;
    list.Append(&a);
    list.Append(&b);
    GkTsectPnt copy = a;
    EXPECT_EQ(&b, copy.m_pNext);
    other.Append(&copy);
    // Append relinks the copy alone. A list is circular, so the only element of a list has itself
    // as both next and previous.
    EXPECT_EQ(&copy, copy.m_pNext);
    EXPECT_EQ(&copy, copy.m_pPrev);
    EXPECT_EQ(&b, a.m_pNext); // the source list is untouched
    // The records live on the stack. Emptying both lists detaches them, so that no list destructor
    // walks through a record that has already gone out of scope.
    list.Init();
    other.Init();
    (void)c;
}

// ---- slot orders --------------------------------------------------------------------------

TEST(SsiSlots, StagesKeepTheirSlots)
{
    // The numbers are positions in the virtual table. A virtual function inserted ahead of one of
    // these, or a change of their order, shifts the positions and fails here, even though all code
    // built from source would still compile.
    EXPECT_SLOT(2, &GkSurfaceIntersector::SolveBranch);
    EXPECT_SLOT(7, &GkSurfaceIntersector::LocalSolve);
    EXPECT_SLOT(8, &GkSurfaceIntersector::IdenticalSolutions);
    EXPECT_SLOT(9, &GkSurfaceIntersector::ComputePointValuesDelta);
    EXPECT_SLOT(10, &GkSurfaceIntersector::EvaluateLawPoint);
    EXPECT_SLOT(11, &GkSurfaceIntersector::FlushCurve);
    EXPECT_SLOT(12, &GkSurfaceIntersector::FindInteriorCurves);
    EXPECT_SLOT(13, &GkSurfaceIntersector::ComputePointValues);
    EXPECT_SLOT(14, &GkSurfaceIntersector::ComputeSingularityPoint);
    EXPECT_SLOT(15, &GkSurfaceIntersector::ComputeNextPoint);
    EXPECT_SLOT(16, &GkSurfaceIntersector::TestSpanAccuracy);
    // The derived intersector must override in the base class's slots: SolveBranch stays at 2,
    // LocalSolve at 7, FindInteriorCurves at 12 and ComputeSingularityPoint at 14. A changed
    // signature would add a new slot and leave the base entry in place.
    EXPECT_SLOT(2, &GkAdvSurfaceIntersector::SolveBranch);
    EXPECT_SLOT(5, &GkAdvSurfaceIntersector::FindBestSubdivisionNode);
    EXPECT_SLOT(7, &GkAdvSurfaceIntersector::LocalSolve);
    EXPECT_SLOT(12, &GkAdvSurfaceIntersector::FindInteriorCurves);
    EXPECT_SLOT(14, &GkAdvSurfaceIntersector::ComputeSingularityPoint);
    EXPECT_SLOT(7, &GkFilletLaw::Evaluate);
    EXPECT_SLOT(8, &GkFilletLaw::IsLinearLaw);
}

// ---- hooks of the plain intersector ----------------------------------------------------------

TEST_F(SsiParts, PlainHooksAnswerFailure)
{
    GkSurfaceIntersector plain(*p1, p1->GetNaturalUVDomain(), *p2, p2->GetNaturalUVDomain());
    GkTsectPnt a, b;
    GkVector2d uv[2];
    {
        ReportCapture capture;
        // Both hooks answer 1001, but only one report is expected from the pair. The captured text
        // must begin with the singularity message, so the delta hook fails silently.
        EXPECT_EQ(1001, plain.ComputePointValuesDelta(uv, uv, a, b));
        EXPECT_EQ(1001, plain.ComputeSingularityPoint(uv, a));
        EXPECT_EQ(0u, capture.Text().find("Singularity/Tangency Points not handled by basic SSI Module\n"));
        EXPECT_EQ(1, capture.Count(1001));
    }
    GkFilletLaw law;
    // The value 7 marks the array as untouched: a failed evaluation must not write its first
    // entry.
    double values[3] = {7, 7, 7};
    {
        ReportCapture capture;
        EXPECT_EQ(1001, law.Evaluate(0.5, GkExtent1d(0, 1), 0, values));
        EXPECT_EQ(7, values[0]);
    }
    EXPECT_EQ(0, law.IsLinearLaw());
}

TEST_F(SsiParts, DefaultToleranceIsCornerCentreCornerOverThousand)
{
    GkSurfaceIntersector plain(*p1, p1->GetNaturalUVDomain(), *p2, p2->GetNaturalUVDomain());
    // The square has side 2, so the way from corner through centre to the opposite corner is its
    // diagonal, 2 * sqrt(2) = 2.828, and the default tolerance is about 0.00283.
    EXPECT_NEAR(2.0 * std::sqrt(2.0) / 1000.0, plain.m_dTolerance, 1e-15);
    // The angle tolerance is in radians; this number is pi / 9, or 20 degrees.
    EXPECT_DOUBLE_EQ(0.3490658503988659, plain.m_dAngleTolerance);
    EXPECT_EQ(0, plain.m_bSelfIntersection);
    // The same surface object given twice switches self-intersection on; two different objects
    // leave it off.
    GkSurfaceIntersector self(*p1, p1->GetNaturalUVDomain(), *p1, p1->GetNaturalUVDomain());
    EXPECT_EQ(1, self.m_bSelfIntersection);
}

// ---- point evaluation and step ------------------------------------------------------------------

TEST_F(SsiParts, PlanesAt120DegreesStoreSixtyDegrees)
{
    GkAdvSurfaceIntersector ssi(*p1, p1->GetNaturalUVDomain(), *p2, p2->GetNaturalUVDomain());
    // Both parameter pairs map to the origin, so the two surface points coincide and the record
    // describes a true intersection point.
    GkVector2d uv[2] = {GkVector2d(0.5, 0.5), GkVector2d(0.5, 0.5)};
    GkTsectPnt p;
    ASSERT_EQ(1000, ssi.ComputePointValues(uv, p, nullptr, nullptr));
    EXPECT_EQ(GK_TPT_TRANSVERSAL, p.m_lPointType);
    // The normals are along (0, 0, 1) and (0, -0.866, -0.5). Their dot product is -0.5, an angle
    // of 120 degrees, and the record keeps the acute angle 180 - 120 = 60 degrees.
    EXPECT_NEAR(M_PI / 3.0, p.m_dNormalAngle, 1e-12);
    // Only the line of the tangent is checked here, not its sense, hence the absolute value.
    EXPECT_NEAR(1.0, std::fabs(p.m_vTangent.x), 1e-12);
    EXPECT_NEAR(0.0, p.m_vPoint.Length(), 1e-12);
    // The parameter tangent is the image of the 3D tangent: du = tx / 2.
    EXPECT_NEAR(p.m_vTangent.x / 2.0, p.m_vUV[0][1].x, 1e-12);
    // A branch point keeps its tangent.
    GkTsectPnt q;
    q.m_lPointType = GK_TPT_BRANCH;
    // This direction is not along the x axis, where the planes cross, so a tangent recomputed from
    // the surfaces would show up at once.
    q.m_vTangent = GkVector3d(0.6, 0.8, 0.0);
    ASSERT_EQ(1000, ssi.ComputePointValues(uv, q, nullptr, nullptr));
    EXPECT_EQ(GK_TPT_BRANCH, q.m_lPointType);
    EXPECT_NEAR(0.6, q.m_vTangent.x, 1e-15);
    EXPECT_NEAR(0.8, q.m_vTangent.y, 1e-15);
}

// Mended: after a tangential point, a regular next point is not sent to the
// contact analysis.
TEST_F(SsiParts, RegularPointAfterTangentialSkipsContactAnalysis)
{
    FilletStyleIntersector ssi(*p1, p1->GetNaturalUVDomain(), *p2, p2->GetNaturalUVDomain());
    GkVector2d uv[2] = {GkVector2d(0.5, 0.5), GkVector2d(0.5, 0.5)};
    GkTsectPnt previous;
    LinePoint(previous, -0.01, 0.0, GK_TPT_TANGENTIAL);
    GkTsectPnt p;
    ASSERT_EQ(1000, ssi.ComputePointValues(uv, p, &previous, nullptr));
    // The counter sits in the virtual hook, so it would catch a call from inside
    // ComputePointValues as well.
    EXPECT_EQ(0, ssi.singularCalls);
    EXPECT_EQ(GK_TPT_TRANSVERSAL, p.m_lPointType);
}

TEST_F(SsiParts, StepSizeTable)
{
    // A request of 0 or 1e-13 counts as no request and gives the default step, 1.0 in this
    // setting. Any other request passes through with its sign: -5 stays -5, which means a step
    // backwards.
    GkSurfaceIntersector plain(*p1, p1->GetNaturalUVDomain(), *p2, p2->GetNaturalUVDomain());
    plain.m_dTolerance = 0.01;
    GkTsectPnt p;
    struct {
        double requested, expected;
    } const cases[] = {{0.0, 1.0}, {1e-13, 1.0}, {-5.0, -5.0}, {0.25, 0.25}};
    for (auto const& c : cases) {
        // The start value 99 occurs in no row, so a call that leaves the step unwritten fails.
        double step = 99;
        EXPECT_EQ(1000, plain.ComputeStepSize(p, c.requested, step));
        EXPECT_DOUBLE_EQ(c.expected, step) << c.requested;
    }
}

TEST_F(SsiParts, NextPointAlongCrossingPlanesMovesByTheStep)
{
    GkAdvSurfaceIntersector ssi(*p1, p1->GetNaturalUVDomain(), *p2, p2->GetNaturalUVDomain());
    ssi.m_dTolerance = 1e-6;
    GkVector2d uv[2] = {GkVector2d(0.5, 0.5), GkVector2d(0.5, 0.5)};
    GkTsectPnt cur, next;
    ASSERT_EQ(1000, ssi.ComputePointValues(uv, cur, nullptr, nullptr));
    int accepted = 0, clipped = 0, stalled = 0;
    double deviation = 0, turn = 0;
    ASSERT_EQ(1000, ssi.ComputeNextPoint(cur, 0.3, next, accepted, deviation, turn, clipped, stalled));
    EXPECT_EQ(1, accepted);
    EXPECT_EQ(0, clipped);
    EXPECT_NEAR(0.3, (next.m_vPoint - cur.m_vPoint).Length(), 1e-9);
    // The current point has arc length 0, so after a step of 0.3 the next point's arc length
    // equals the distance moved.
    EXPECT_NEAR(0.3, next.m_dArcLength, 1e-9);
    // A step shortened by box 0 alone (box 1 does not shorten it further)
    // reports clipped 0; the edge case pins this.
    ASSERT_EQ(1000, ssi.ComputeNextPoint(cur, 3.0, next, accepted, deviation, turn, clipped, stalled));
    EXPECT_EQ(0, clipped);
    // From x = 0 the patch ends at distance 1 in either direction, so the requested step of 3.0 is
    // cut to 1.0.
    EXPECT_NEAR(1.0, (next.m_vPoint - cur.m_vPoint).Length(), 1e-9);
}

// ---- point lists ----------------------------------------------------------------------------------

TEST_F(SsiParts, ReverseCurveDirectionRecomputesArcLengths)
{
    GkAdvSurfaceIntersector ssi(*p1, p1->GetNaturalUVDomain(), *p2, p2->GetNaturalUVDomain());
    // An empty curve has no direction to turn and answers 1006.
    EXPECT_EQ(1006, ssi.ReverseCurveDirection());
    GkTsectPnt a, b, c;
    LinePoint(a, 0, 0);
    LinePoint(b, 1, 1);
    LinePoint(c, 3, 3);
    ssi.AddPointToCurve(a);
    ssi.AddPointToCurve(b);
    ssi.AddPointToCurve(c);
    ASSERT_EQ(1000, ssi.ReverseCurveDirection());
    EXPECT_EQ(&c, ssi.m_lCurvePoints.GetFirstNode());
    // The new arc lengths are the old total minus the old value: 3 - 3 = 0, 3 - 1 = 2 and 3 - 0 =
    // 3. The total in m_dEndArcLength stays 3.
    EXPECT_DOUBLE_EQ(0.0, c.m_dArcLength);
    EXPECT_DOUBLE_EQ(2.0, b.m_dArcLength);
    EXPECT_DOUBLE_EQ(3.0, a.m_dArcLength);
    EXPECT_DOUBLE_EQ(3.0, ssi.m_dEndArcLength);
    // The 3D tangent and the parameter tangents have to flip together, or the parameter curves
    // would run against the 3D curve.
    EXPECT_DOUBLE_EQ(-1.0, b.m_vTangent.x);
    EXPECT_DOUBLE_EQ(-1.0, b.m_vUV[1][1].x);
    // The records were declared after the intersector and are destroyed before it. The list is
    // emptied here so that the intersector does not keep links to dead records.
    ssi.m_lCurvePoints.Init();
}

TEST_F(SsiParts, AddStartPointDropsDuplicates)
{
    GkAdvSurfaceIntersector ssi(*p1, p1->GetNaturalUVDomain(), *p2, p2->GetNaturalUVDomain());
    GkVector2d uv[2] = {GkVector2d(0.5, 0.5), GkVector2d(0.5, 0.5)};
    GkTsectPnt a, b, c, d;
    ASSERT_EQ(1000, ssi.ComputePointValues(uv, a, nullptr, nullptr));
    ASSERT_EQ(1000, ssi.AddStartPoint(a));
    b = a;
    ASSERT_EQ(1000, ssi.AddStartPoint(b)); // identical parameters
    c = a;
    // A shift of 1e-4 in u on both surfaces moves the point by 2e-4 in space, well inside the
    // default tolerance of about 0.0028, although the parameters are no longer identical.
    c.m_vUV[0][0] = c.m_vUV[0][0] + GkVector2d(1e-4, 0);
    c.m_vUV[1][0] = c.m_vUV[1][0] + GkVector2d(1e-4, 0);
    ASSERT_EQ(1000, ssi.AddStartPoint(c)); // the existing point is a good intersection
    GkTA<GkTsectPnt*> nodes(0, nullptr, 0);
    ssi.m_lStartPoints.GetAllNodes(nodes);
    EXPECT_EQ(1u, nodes.GetSize());
    // Against an existing point whose surface points lie apart, the new one is kept.
    GkTsectPnt far = a;
    // On the second plane v = 0.9 is the point (0, -0.2, 0.346), at distance 0.4 from the first
    // surface's point at the origin. This record is therefore no good intersection, and its
    // neighbour is not dropped for it.
    far.m_vUV[1][0] = GkVector2d(0.5, 0.9);
    // The earlier start point is removed first, because the next additions would otherwise be
    // compared with it too.
    ssi.m_lStartPoints.Init();
    ASSERT_EQ(1000, ssi.AddStartPoint(far));
    d = far;
    d.m_vUV[0][0] = d.m_vUV[0][0] + GkVector2d(1e-4, 0);
    d.m_vUV[1][0] = d.m_vUV[1][0] + GkVector2d(1e-4, 0);
    ASSERT_EQ(1000, ssi.AddStartPoint(d));
    ssi.m_lStartPoints.GetAllNodes(nodes);
    // The array already held one node from the earlier call. A count of 2 shows that GetAllNodes
    // replaces the contents and does not append.
    EXPECT_EQ(2u, nodes.GetSize());
    ssi.m_lStartPoints.Init();
}

// ---- curve output ------------------------------------------------------------------------------------

class FlushTest : public SsiParts {
protected:
    // Feeds the points in the given order, flushes, and checks that the point list is empty
    // afterwards. A test can therefore call this several times, but the output arrays keep
    // growing: the second call's curve type is at t[1].
    void Flush(std::vector<GkTsectPnt*> const& points, long expected = 1000)
    {
        for (GkTsectPnt* p : points)
            ssi->AddPointToCurve(*p);
        EXPECT_EQ(expected, ssi->FlushCurve(out->c, out->u1, out->u2, out->t, out->v));
        EXPECT_EQ(nullptr, ssi->m_lCurvePoints.GetFirstNode());
    }
    void SetUp() override
    {
        // The base set-up must come first, because the intersector is built on the planes it
        // creates.
        SsiParts::SetUp();
        ssi.reset(new GkAdvSurfaceIntersector(*p1, p1->GetNaturalUVDomain(), *p2, p2->GetNaturalUVDomain()));
        // The context and the tolerance are set by hand, as FlushCurve is called here without the
        // driver. The tolerance of 1e-3 is the one that the short string below falls under.
        ssi->m_pContext = &ctx;
        ssi->m_dTolerance = 1e-3;
        out.reset(new Outputs(ctx));
    }
    // The outputs and the intersector are released while the planes and the context of the base
    // fixture still exist.
    void TearDown() override
    {
        out.reset();
        ssi.reset();
    }
    std::unique_ptr<GkAdvSurfaceIntersector> ssi;
    std::unique_ptr<Outputs> out;
};

TEST_F(FlushTest, EmptyAndSingleNonIsolatedGiveNothing)
{
    // No points, or one point that is not marked isolated, is an ordinary case: the flush answers
    // 1000 and adds neither a curve nor a type.
    Flush({});
    GkTsectPnt a;
    LinePoint(a, 0, 0);
    Flush({&a});
    EXPECT_EQ(0u, out->c.GetSize());
    EXPECT_EQ(0u, out->t.GetSize());
}

TEST_F(FlushTest, IsolatedPointGivesThreeDegenerateCurves)
{
    GkTsectPnt a;
    LinePoint(a, 0.5, 0, GK_TPT_ISOLATED);
    // The second surface's position is moved by 0.002 in z. That gap between the two surface
    // points is what has to come back as the curve's value.
    a.m_vDerivs[1][0][0] = GkVector3d(0.5, 0, 0.002);
    Flush({&a});
    ASSERT_EQ(1u, out->c.GetSize());
    ASSERT_EQ(1u, out->u1.GetSize());
    ASSERT_EQ(1u, out->u2.GetSize());
    EXPECT_EQ(GK_TCT_ISOLATED_POINT, out->t[0]);
    EXPECT_NEAR(0.002, out->v[0], 1e-15);
    GkVector3d p;
    // The curve is degenerate, so its far end must still be the same point at x = 0.5.
    out->c[0]->EvaluatePoint(out->c[0]->GetNaturalInterval().GetMax(), p);
    EXPECT_NEAR(0.5, p.x, 1e-15);
    EXPECT_EQ(1u, out->c[0]->GetDegree());
}

TEST_F(FlushTest, CrowdedEndPointIsDropped)
{
    GkTsectPnt a, b, c;
    LinePoint(a, 0, 0);
    LinePoint(b, 1, 1);
    // The last two points are only 0.05 apart on a string of length 1.05. The inner one gives way
    // and the true end stays, so the curve keeps its full extent and has the knots 0 and 1.05.
    LinePoint(c, 1.05, 1.05);
    Flush({&a, &b, &c});
    ASSERT_EQ(1u, out->c.GetSize());
    std::vector<double> const knots = CurveKnots(*out->c[0]);
    ASSERT_EQ(2u, knots.size());
    EXPECT_DOUBLE_EQ(1.05, knots[1]);
}

TEST_F(FlushTest, FourPointsGiveTenControlPointsThroughEveryPoint)
{
    GkTsectPnt pts[4];
    for (int i = 0; i < 4; ++i) {
        LinePoint(pts[i], i, i);
        // 0.5 radians is about 29 degrees, clearly transversal; the next test uses 2 degrees for
        // the near-tangential case.
        pts[i].m_dNormalAngle = 0.5;
    }
    Flush({&pts[0], &pts[1], &pts[2], &pts[3]});
    ASSERT_EQ(1u, out->c.GetSize());
    GkBSplineCurve const* b = static_cast<GkBSplineCurve const*>(out->c[0]);
    GkTA<GkVector3d> cps(0, nullptr, 0);
    GkTA<unsigned long> mult(0, nullptr, 0);
    GkTA<double> knots(0, nullptr, 0), w(0, nullptr, 0);
    unsigned long dim = 0, degree = 0;
    GkBSplineCurveForm form;
    GkKnotType kt;
    ASSERT_EQ(1000, b->GetCanonical(dim, degree, cps, form, mult, knots, kt, w));
    EXPECT_EQ(3u, degree);
    // Four points make three cubic spans that share their end points, so there are 3 * 3 + 1 = 10
    // control points. The multiplicities 4, 3, 3, 4 add up to 14, which is 10 + degree 3 + 1.
    EXPECT_EQ(10u, cps.GetSize());
    ASSERT_EQ(4u, mult.GetSize());
    EXPECT_EQ(4u, mult[0]);
    EXPECT_EQ(3u, mult[1]);
    EXPECT_EQ(3u, mult[2]);
    EXPECT_EQ(4u, mult[3]);
    for (int i = 0; i < 4; ++i) {
        GkVector3d p;
        // The knots are the arc lengths of the points, here 0, 1, 2 and 3, so evaluating at i must
        // return the point with x = i.
        out->c[0]->EvaluatePoint(i, p);
        EXPECT_NEAR(i, p.x, 1e-12);
    }
    EXPECT_EQ(GK_TCT_TRANSVERSAL, out->t[0]);
}

TEST_F(FlushTest, NearTangentialNeedsTwoSegments)
{
    // The same angle of 2 degrees gives different types: two points make one segment and count as
    // transversal, three points make two segments and count as near tangential.
    GkTsectPnt two[2], three[3];
    for (int i = 0; i < 2; ++i) {
        LinePoint(two[i], i, i);
        two[i].m_dNormalAngle = 2.0 * M_PI / 180.0;
    }
    Flush({&two[0], &two[1]});
    for (int i = 0; i < 3; ++i) {
        LinePoint(three[i], i, i);
        three[i].m_dNormalAngle = 2.0 * M_PI / 180.0;
    }
    Flush({&three[0], &three[1], &three[2]});
    ASSERT_EQ(2u, out->t.GetSize());
    EXPECT_EQ(GK_TCT_TRANSVERSAL, out->t[0]);
    EXPECT_EQ(GK_TCT_NEAR_TANGENTIAL, out->t[1]);
}

TEST_F(FlushTest, ShortStringAndSeamCrossing)
{
    GkTsectPnt a, b;
    LinePoint(a, 0, 0);
    // The whole string is 0.0005 long, half the tolerance of 1e-3, and yields no curve.
    LinePoint(b, 0.0005, 0.0005);
    Flush({&a, &b});
    EXPECT_EQ(0u, out->c.GetSize());
    LinePoint(a, 0, 0);
    LinePoint(b, 1, 1);
    // Once a seam has been crossed, the 3D curve, its type and its value are still delivered, but
    // the parameter curves are left out. The arrays then have different lengths, so an index into
    // c cannot be used for u1 or u2.
    ssi->m_bSeamCrossed = 1;
    Flush({&a, &b});
    EXPECT_EQ(1u, out->c.GetSize());
    EXPECT_EQ(0u, out->u1.GetSize());
    EXPECT_EQ(0u, out->u2.GetSize());
    EXPECT_EQ(1u, out->t.GetSize());
    EXPECT_EQ(1u, out->v.GetSize());
}

// ---- known points on a span -------------------------------------------------------------------------

// Mended: the normal angle is read in radians; at right angles the search
// tolerance is ten times the tolerance, not a hundred.
TEST(SsiPointOnSpan, AngleMeasureIsRadians)
{
    GkTsectPnt from, to, near, off;
    LinePoint(from, 0.0, 1.0);
    LinePoint(to, 0.1, 1.1);
    to.m_dNormalAngle = M_PI / 2.0;
    LinePoint(near, 0.05, 1.05);
    // The span runs along the x axis from 0 to 0.1 and this point is at x = 0.05, so its y value
    // is its whole distance from the span.
    near.m_vPoint.y = 5e-4;
    LinePoint(off, 0.05, 1.05);
    off.m_vPoint.y = 5e-3;
    EXPECT_EQ(1, my_is_point_on_curve(near, from, to, 1e-5));
    EXPECT_EQ(0, my_is_point_on_curve(off, from, to, 1e-5));
}

namespace {

// A curve whose closest-point query fails.
class FailingCurve : public GkCurve {
public:
    FailingCurve() : GkCurve(3) {}
    GkExtent1d GetNaturalInterval() const override { return GkExtent1d(0, 1); }
    int IsDegenerate(double) const override { return 0; }
    long DropPoint(const GkExtent1d&, const GkVector3d&, const GkVector3d*, double, const double*, int& found,
                   double&, double&) const override
    {
        // The query claims a hit and fails at the same time. Code that looks at found without the
        // status would count this as a point on the curve.
        found = 1;
        return 1001;
    }
};

} // namespace

// Mended: a failed query is no hit.
TEST_F(SsiParts, FailedCurveQueryIsNoHit)
{
    GkAdvSurfaceIntersector ssi(*p1, p1->GetNaturalUVDomain(), *p2, p2->GetNaturalUVDomain());
    FailingCurve curve;
    GkTA<GkCurve*> curves(0, nullptr, 0);
    curves.Add(&curve);
    ReportCapture capture;
    EXPECT_EQ(0, ssi.IsPointOnCurve(GkVector3d(0, 0, 0), curves));
    // The failure must also be reported, not just turned into a miss.
    EXPECT_GE(capture.Count(1001), 1);
}

// ---- radius laws ---------------------------------------------------------------------------------------

TEST(SsiLaws, LinearLawTable)
{
    // Over the extent [10, 20] the radius goes from 2 to 4, a slope of 2 / 10 = 0.2. Halfway, at
    // 15, it is 3 in both senses; reversed, the law starts with 4 at 10 and the slope changes
    // sign.
    GkLinearFilletLaw law(2.0, 4.0, nullptr);
    EXPECT_EQ(1, law.IsLinearLaw());
    struct {
        double t;
        int reversed;
        double v0, v1;
    } const cases[] = {{15, 0, 3, 0.2}, {15, 1, 3, -0.2}, {10, 0, 2, 0.2}, {10, 1, 4, -0.2}};
    for (auto const& c : cases) {
        // The third entry starts at 9, so the check for 0 below proves that the law writes the
        // second derivative as well.
        double v[3] = {0, 0, 9};
        ASSERT_EQ(1000, law.Evaluate(c.t, GkExtent1d(10, 20), c.reversed, v));
        EXPECT_DOUBLE_EQ(c.v0, v[0]);
        EXPECT_DOUBLE_EQ(c.v1, v[1]);
        EXPECT_DOUBLE_EQ(0.0, v[2]);
    }
    GkExtent1d half(0.5, 1.0);
    // This law covers only the half [0.5, 1] of the full range from 2 to 4. At its start the
    // radius is 2 + 0.5 * 2 = 3, and from there to 4 over the caller's unit extent the slope is 1.
    GkLinearFilletLaw part(2.0, 4.0, &half);
    double v[3];
    ASSERT_EQ(1000, part.Evaluate(0.0, GkExtent1d(0, 1), 0, v));
    EXPECT_DOUBLE_EQ(3.0, v[0]);
    EXPECT_DOUBLE_EQ(1.0, v[1]);
}

TEST(SsiLaws, ArrayLaws)
{
    GkContext ctx{1000, 200, 200, 200};
    GkExtent1d extent(0, 1);
    // The constructor must write this flag in every case, 0 for success and 1 for failure; -1 is
    // neither.
    int failed = -1;
    {
        GkBSplineFilletLaw law(ctx, Doubles({0, 1}), Doubles({5, 5}), 0, extent, failed);
        EXPECT_EQ(0, failed);
        EXPECT_EQ(1, law.IsLinearLaw());
        double v[3];
        ASSERT_EQ(1000, law.Evaluate(1.0, extent, 0, v));
        // Two equal values are pulled slightly apart, so the end value is 5.000005 and not exactly
        // 5. Code that compares an end radius with the given one has to allow for this.
        EXPECT_NEAR(5.000005, v[0], 1e-12);
    }
    {
        ReportCapture capture;
        // A single pair is too little for a law. The constructor cannot return a status, so it
        // reports 1005, sets the flag and leaves the curve pointer null.
        GkBSplineFilletLaw law(ctx, Doubles({0}), Doubles({5}), 0, extent, failed);
        EXPECT_EQ(1, failed);
        EXPECT_EQ(nullptr, law.m_pLawCurve);
        EXPECT_EQ(1, capture.Count(1005));
        // Mended: a law without a curve answers failure instead of crashing.
        double v[3];
        EXPECT_EQ(1001, law.Evaluate(0.5, extent, 0, v));
        EXPECT_EQ(0, law.IsLinearLaw());
    }
    {
        // Mended: equal end parameters give no scale.
        ReportCapture capture;
        GkBSplineFilletLaw law(ctx, Doubles({1, 1}), Doubles({2, 3}), 0, extent, failed);
        EXPECT_EQ(1, failed);
        EXPECT_EQ(1, capture.Count(1007));
    }
    {
        // Mended: equal zero values are pulled apart too.
        GkBSplineFilletLaw law(ctx, Doubles({0, 1}), Doubles({0, 0}), 0, extent, failed);
        EXPECT_EQ(0, failed);
    }
    {
        GkBSplineFilletLaw law(ctx, Doubles({0, 0.5, 1}), Doubles({1, 2, 1.5}), 0, extent, failed);
        EXPECT_EQ(0, failed);
        double v[3];
        ASSERT_EQ(1000, law.Evaluate(0.5, extent, 0, v));
        // With three pairs the law passes through the middle one: the value at parameter 0.5 is
        // the given 2.
        EXPECT_NEAR(2.0, v[0], 1e-9);
    }
}

TEST(SsiLaws, BSplineLawContinuesLinearlyAndFloors)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBSplineCurve* line = nullptr;
    ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, GkVector3d(1, 0, 0), GkVector3d(3, 1, 0), line, 0));
    GkExtent1d ext(0, 1);
    // The law value is the curve's x coordinate, here running from 1 to 3.
    GkBSplineFilletLaw law(line, ext);
    GkExtent1d const I = line->GetNaturalInterval();
    double v[3];
    // Beyond the caller's extent: the end value continued by the end slope.
    ASSERT_EQ(1000, law.Evaluate(1.5, GkExtent1d(0, 1), 0, v));
    // The position 1.5 is 0.5 beyond the end, where the value is 3 and the slope 2, so the
    // expected value is 3 + 2 * 0.5 = 4. The two interval lengths cancel.
    EXPECT_NEAR(3.0 + 2.0 * 0.5 * I.GetLength() / I.GetLength(), v[0], 1e-9);
    GkBSplineCurve* dip = nullptr;
    GkTA<GkVector3d> pts(0, nullptr, 0);
    pts.Add(GkVector3d(1, 0, 0));
    // The middle of a quadratic weighs its control points 1/4, 1/2, 1/4, which gives 0.25 - 0.4995
    // + 0.25 = 0.0005. That is below the floor of 0.001, so the floor is returned, with slope 0
    // because it is constant.
    pts.Add(GkVector3d(-0.999, 0.5, 0));
    pts.Add(GkVector3d(1, 1, 0));
    ASSERT_EQ(1000, GkBSplineCurve::CreateCanonical(ctx, 3, 2, pts, (GkBSplineCurveForm)5, Counts({3, 3}),
                                                    Doubles({0, 1}), 1, nullptr, nullptr, dip));
    GkBSplineFilletLaw floor(dip, ext);
    ASSERT_EQ(1000, floor.Evaluate(0.5, ext, 0, v)); // curve value 0.0005
    EXPECT_DOUBLE_EQ(0.001, v[0]);
    EXPECT_DOUBLE_EQ(0.0, v[1]);
}

TEST(SsiLaws, ProfileLaws)
{
    GkContext ctx{1000, 200, 200, 200};
    {
        ReportCapture capture;
        GkBSplineFilletLaw law(ctx, 1.0, 2.0, 1.5, 0.5, 0, 0, nullptr);
        // The constructor reports 1001 and still leaves a usable curve with the end values 1 and
        // 2. A report alone does not mean that the law is missing; the curve pointer decides.
        EXPECT_EQ(1, capture.Count(1001));
        ASSERT_NE(nullptr, law.m_pLawCurve);
        double v[3];
        ASSERT_EQ(1000, law.Evaluate(0.0, GkExtent1d(0, 1), 0, v));
        EXPECT_NEAR(1.0, v[0], 1e-6);
        ASSERT_EQ(1000, law.Evaluate(1.0, GkExtent1d(0, 1), 0, v));
        EXPECT_NEAR(2.0, v[0], 1e-6);
    }
    {
        // Mended: no ellipse exists for A |cos a| >= B.
        ReportCapture capture;
        GkBSplineFilletLaw law(ctx, 1.0, 0.5, 2.0, 0.1, 0, 0, nullptr);
        EXPECT_EQ(nullptr, law.m_pLawCurve);
        EXPECT_EQ(1, capture.Count(1007));
    }
    {
        GkBSplineFilletLaw law(ctx, 1.0, 3.0, 0.0, 0.0, nullptr);
        ASSERT_NE(nullptr, law.m_pLawCurve);
        double v[3];
        ASSERT_EQ(1000, law.Evaluate(0.0, GkExtent1d(0, 1), 0, v));
        EXPECT_NEAR(1.0, v[0], 1e-6);
        // A straight law from 1 to 3 would have slope 2 everywhere, so slopes near 0 at both ends
        // show that the profile starts and ends flat.
        EXPECT_NEAR(0.0, v[1], 0.05);
        ASSERT_EQ(1000, law.Evaluate(1.0, GkExtent1d(0, 1), 0, v));
        EXPECT_NEAR(3.0, v[0], 1e-6);
        EXPECT_NEAR(0.0, v[1], 0.05);
    }
}

// ---- through-point intersection -------------------------------------------------------------------------

TEST_F(SsiParts, PointIntersectionEmptyFails)
{
    GkAdvSurfaceIntersector ssi(*p1, p1->GetNaturalUVDomain(), *p2, p2->GetNaturalUVDomain());
    GkTA<GkTsectPnt*> none(0, nullptr, 0);
    // The pointers start as a non-null value that is never dereferenced. Finding them null
    // afterwards proves that the call clears its outputs even when it fails.
    GkBSplineCurve *c = reinterpret_cast<GkBSplineCurve*>(1), *u1 = c, *u2 = c;
    GkTsectCurveType type = 7;
    double value = 7;
    ReportCapture capture;
    EXPECT_EQ(1001, ssi.DoPointIntersection(ctx, none, 0, 0, nullptr, nullptr, nullptr, c, u1, u2, type, value));
    EXPECT_EQ(nullptr, c);
    EXPECT_EQ(nullptr, u1);
    EXPECT_EQ(nullptr, u2);
}

// From the first record to the end record along the common line; the
// caller's records are no longer linked into the intersector afterwards.
TEST_F(SsiParts, PointIntersectionRunsToTheEndRecord)
{
    double const tol = 1e-6;
    for (int flip = 0; flip < 2; ++flip) {
        GkAdvSurfaceIntersector ssi(*p1, p1->GetNaturalUVDomain(), *p2, p2->GetNaturalUVDomain());
        GkTsectPnt records[3];
        double const xs[3] = {-0.5, 0.0, 0.6};
        for (int i = 0; i < 3; ++i) {
            // On both planes u = (x + 1) / 2, so the records lie at u = 0.25, 0.5 and 0.8 on the
            // common line v = 0.5.
            records[i].m_vUV[0][0] = GkVector2d((xs[i] + 1.0) / 2.0, 0.5);
            records[i].m_vUV[1][0] = GkVector2d((xs[i] + 1.0) / 2.0, 0.5);
        }
        GkTA<GkTsectPnt*> points(0, nullptr, 0);
        for (int i = 0; i < 3; ++i)
            points.Add(&records[i]);
        GkVector3d const direction(flip ? 1.0 : 1.0, 0.0, 0.0);
        GkBSplineCurve *c = nullptr, *u1 = nullptr, *u2 = nullptr;
        GkTsectCurveType type = 0;
        double value = 0;
        ASSERT_EQ(1000, ssi.DoPointIntersection(ctx, points, 0, 0, &direction, &tol, nullptr, c, u1, u2, type, value));
        ASSERT_NE(nullptr, c);
        GkExtent1d const I = c->GetNaturalInterval();
        GkVector3d a, b;
        c->EvaluatePoint(I.GetMin(), a);
        c->EvaluatePoint(I.GetMax(), b);
        EXPECT_NEAR(-0.5, a.x, 1e-9);
        EXPECT_NEAR(0.6, b.x, 1e-9);
        EXPECT_EQ(GK_TCT_TRANSVERSAL, type);
        // The records belong to the caller and die before the intersector does, so the call must
        // have taken them out of its lists and cleared its end pointer.
        EXPECT_EQ(nullptr, ssi.m_lThroughPoints.GetFirstNode());
        EXPECT_EQ(nullptr, ssi.m_pEndPoint);
        EXPECT_GE(records[1].m_dArcLength, 0.0); // the through record was passed
        // The returned curves belong to the caller.
        delete c;
        delete u1;
        delete u2;
    }
}

TEST_F(SsiParts, OppositeStartDirectionTurnsTheMarch)
{
    double const tol = 1e-6;
    GkAdvSurfaceIntersector ssi(*p1, p1->GetNaturalUVDomain(), *p2, p2->GetNaturalUVDomain());
    GkTsectPnt records[2];
    records[0].m_vUV[0][0] = records[0].m_vUV[1][0] = GkVector2d(0.8, 0.5);
    records[1].m_vUV[0][0] = records[1].m_vUV[1][0] = GkVector2d(0.2, 0.5);
    GkTA<GkTsectPnt*> points(0, nullptr, 0);
    points.Add(&records[0]);
    points.Add(&records[1]);
    // The march has to go from x = 0.6 down to x = -0.6, so the direction points along -x. The
    // curve must then start at the first record, which the checks on a.x and b.x confirm.
    GkVector3d const direction(-1.0, 0.0, 0.0);
    GkBSplineCurve *c = nullptr, *u1 = nullptr, *u2 = nullptr;
    GkTsectCurveType type = 0;
    double value = 0;
    ASSERT_EQ(1000, ssi.DoPointIntersection(ctx, points, 0, 0, &direction, &tol, nullptr, c, u1, u2, type, value));
    ASSERT_NE(nullptr, c);
    GkExtent1d const I = c->GetNaturalInterval();
    GkVector3d a, b;
    c->EvaluatePoint(I.GetMin(), a);
    c->EvaluatePoint(I.GetMax(), b);
    EXPECT_NEAR(0.6, a.x, 1e-9);
    EXPECT_NEAR(-0.6, b.x, 1e-9);
    delete c;
    delete u1;
    delete u2;
}

// ---- law-driven intersection ------------------------------------------------------------------------------

class LawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The floor is z = 0 with its normal along +z, and the wall is y = 0 with its normal along
        // -y. The offsets 1 and -1 therefore put both surfaces on the same inner side, at z = 1
        // and y = 1.
        floor.reset(Plane(ctx, GkVector3d(-1, -1, 0), GkVector3d(12, 0, 0), GkVector3d(0, 6, 0)));
        wall.reset(Plane(ctx, GkVector3d(-1, 0, -1), GkVector3d(12, 0, 0), GkVector3d(0, 0, 6)));
        o1 = new (ctx) GkOffsetSurface(1.0, *floor, 0);
        o2 = new (ctx) GkOffsetSurface(-1.0, *wall, 0);
        GkBSplineCurve::CreateLineSegment(ctx, 3, GkVector3d(0, 0, 0), GkVector3d(10, 0, 0), guide, 0);
        for (int i = 0; i < 2; ++i) {
            // Both patches start at x = -1 and are 12 long, so x = 0 and x = 10 become u = 1/12
            // and 11/12.
            double const u = (i * 10.0 + 1.0) / 12.0;
            // v = 2/6 is y = 1 on the floor and z = 1 on the wall, which is exact for radius 1.
            // For a radius of 2 at the far end the right value would be 3/6, so there the record
            // is only a first guess that the intersector has to refine.
            ends[i].m_vUV[0][0] = GkVector2d(u, 2.0 / 6.0);
            ends[i].m_vUV[1][0] = GkVector2d(u, 2.0 / 6.0);
            ends[i].m_vTangent = GkVector3d(1, 0, 0);
        }
    }
    // The offset surfaces were built on the floor and the wall, so they are deleted here, before
    // the members that own those planes are destroyed.
    void TearDown() override
    {
        delete guide;
        delete o1;
        delete o2;
    }
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBSplineSurface> floor, wall;
    GkOffsetSurface* o1 = nullptr;
    GkOffsetSurface* o2 = nullptr;
    GkBSplineCurve* guide = nullptr;
    GkTsectPnt ends[2];
};

TEST_F(LawTest, RefusesBadInput)
{
    GkLinearFilletLaw law(1.0, 2.0, nullptr);
    double factors[2] = {1.0, -1.0};
    GkBSplineCurve *c = nullptr, *u1 = nullptr, *u2 = nullptr;
    GkTsectCurveType type = 0;
    double value = 0;
    // A law runs between exactly two end records; a third one is refused with 1001.
    GkTA<GkTsectPnt*> three(0, nullptr, 0);
    three.Add(&ends[0]);
    three.Add(&ends[1]);
    three.Add(&ends[1]);
    ReportCapture capture;
    FilletStyleIntersector onOffsets(*o1, o1->GetNaturalUVDomain(), *o2, o2->GetNaturalUVDomain());
    EXPECT_EQ(1001, onOffsets.DoLawIntersection(ctx, three, law, 0, *guide, guide->GetNaturalInterval(), factors, 0,
                                                0, nullptr, nullptr, c, u1, u2, type, value));
    GkTA<GkTsectPnt*> two(0, nullptr, 0);
    two.Add(&ends[0]);
    two.Add(&ends[1]);
    // The law works by changing offset distances, so plain surfaces are refused with 1006.
    FilletStyleIntersector onPlanes(*floor, floor->GetNaturalUVDomain(), *wall, wall->GetNaturalUVDomain());
    EXPECT_EQ(1006, onPlanes.DoLawIntersection(ctx, two, law, 0, *guide, guide->GetNaturalInterval(), factors, 0, 0,
                                               nullptr, nullptr, c, u1, u2, type, value));
    // Without the law-point hook: six attempts, then 1001.
    GkAdvSurfaceIntersector plain(*o1, o1->GetNaturalUVDomain(), *o2, o2->GetNaturalUVDomain());
    plain.m_pContext = &ctx;
    EXPECT_EQ(1001, plain.DoLawIntersection(ctx, two, law, 0, *guide, guide->GetNaturalInterval(), factors, 0, 0,
                                            nullptr, nullptr, c, u1, u2, type, value));
    EXPECT_EQ(nullptr, c);
}

// Offsets of the floor z = 0 and the wall y = 0 by a radius growing from 1
// to 2 along x: the spine runs straight from (0, 1, 1) to (10, 2, 2).
TEST_F(LawTest, SpineOfAGrowingRadius)
{
    // The factors below carry the signs of the offsets: +1 for the floor, whose normal points
    // inward, and -1 for the wall, whose normal points outward.
    GkLinearFilletLaw law(1.0, 2.0, nullptr);
    double factors[2] = {1.0, -1.0};
    GkTA<GkTsectPnt*> two(0, nullptr, 0);
    two.Add(&ends[0]);
    two.Add(&ends[1]);
    FilletStyleIntersector ssi(*o1, o1->GetNaturalUVDomain(), *o2, o2->GetNaturalUVDomain());
    ssi.m_pContext = &ctx;
    GkBSplineCurve *c = nullptr, *u1 = nullptr, *u2 = nullptr;
    GkTsectCurveType type = 0;
    double value = -1;
    double const tol = 1e-6;
    ASSERT_EQ(1000, ssi.DoLawIntersection(ctx, two, law, 0, *guide, guide->GetNaturalInterval(), factors, 0, 0, &tol,
                                          nullptr, c, u1, u2, type, value));
    ASSERT_NE(nullptr, c);
    EXPECT_GT(ssi.deltaCalls, 0);
    GkExtent1d const I = c->GetNaturalInterval();
    for (int i = 0; i <= 10; ++i) {
        GkVector3d p;
        c->EvaluatePoint(I.GetMin() + I.GetLength() * i / 10, p);
        // The point must sit at the law's radius from both planes: at x = 5 that is y = z = 1.5.
        // Checking 11 places catches a curve that is right only at its ends.
        double const r = 1.0 + p.x / 10.0;
        EXPECT_NEAR(r, p.y, 1e-6);
        EXPECT_NEAR(r, p.z, 1e-6);
    }
    GkVector3d a, b;
    c->EvaluatePoint(I.GetMin(), a);
    c->EvaluatePoint(I.GetMax(), b);
    EXPECT_NEAR(0.0, a.x, 1e-9);
    EXPECT_NEAR(10.0, b.x, 1e-9);
    // The two end records belong to the fixture, so none of them may still be linked after the
    // call.
    EXPECT_EQ(nullptr, ssi.m_lCurvePoints.GetFirstNode());
    delete c;
    delete u1;
    delete u2;
}

// ---- the advanced search and the hooks during a full intersection -------------------------------------------

// Mended: the interference record holds eight parameters.
TEST_F(SsiParts, InterferenceRecordCountsPairs)
{
    FilletStyleIntersector ssi(*p1, p1->GetNaturalUVDomain(), *p2, p2->GetNaturalUVDomain());
    GkSurfaceCache* c1 = static_cast<GkSurfaceCache*>(GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_SURFACE, p1.get()));
    // Each cache is held as soon as it is fetched, and both stay held to the end of the test,
    // because the trees given to the intersector belong to the caches.
    GkCacheCheckOutIn hold1(c1);
    GkSurfaceCache* c2 = static_cast<GkSurfaceCache*>(GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_SURFACE, p2.get()));
    GkCacheCheckOutIn hold2(c2);
    ASSERT_TRUE(c1 && c2 && c1->GetTree() && c2->GetTree());
    ssi.SetTrees(c1->GetTree(), c2->GetTree());
    GkSolutionArray solutions;
    ASSERT_EQ(1000, ssi.SolveIt(2, 1, 1e-3, 1e20, nullptr, solutions));
    ASSERT_EQ(1u, solutions.GetSize());
    GkSolution const& record = solutions[0];
    EXPECT_EQ(8u, record.m_lNumParameters);
    // Entry 6 is a count of interfering pairs, so it is at least 1 when a solution exists.
    EXPECT_GE(record.m_sStart[6], 1.0);
    // Both parameter boxes lie within the unit domains and the 3D box holds
    // the common line's middle.
    EXPECT_GE(record.m_sEnd[0], -1e-12);
    EXPECT_LE(record.m_sEnd[2], 1.0 + 1e-12);
    // Entries 0 and 3 are the lower and upper x bounds of the 3D box, which must enclose x = 0.
    EXPECT_LE(record.m_sStart[0], 0.0);
    EXPECT_GE(record.m_sStart[3], 0.0);
}

TEST_F(SsiParts, FullIntersectionReachesStagesThroughTheTable)
{
    std::unique_ptr<GkBSplineSurface> sphere(Sphere(ctx, 2.0, GkVector3d(0, 0, 0)));
    std::unique_ptr<GkBSplineSurface> plane(Plane(ctx, GkVector3d(-3, -3, 1), GkVector3d(6, 0, 0), GkVector3d(0, 6, 0)));
    FilletStyleIntersector ssi(*plane, plane->GetNaturalUVDomain(), *sphere, sphere->GetNaturalUVDomain());
    GkTA<GkCurve*> curves(ctx);
    GkObjsDelete<GkCurve*> guard(&curves);
    double const tol = 1e-5;
    ASSERT_EQ(1000, ssi.DoIntersection(ctx, &tol, nullptr, &curves, nullptr, nullptr, nullptr, nullptr));
    EXPECT_GE(curves.GetSize(), 1u);
    EXPECT_GT(ssi.valueCalls, 0);
    EXPECT_GT(ssi.nextCalls, 0);
    EXPECT_GT(ssi.spanCalls, 0);
    EXPECT_GE(ssi.flushCalls, 1);
    // The plane z = 1 cuts the sphere of radius 2 where the normals are 60 degrees apart (cos =
    // 1/2), all along the circle, so the singular-point hook has no reason to be called.
    EXPECT_EQ(0, ssi.singularCalls);
}

TEST_F(SsiParts, DisjointSurfacesLeaveOutputsAlone)
{
    std::unique_ptr<GkBSplineSurface> far(Plane(ctx, GkVector3d(10, 10, 10), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
    GkAdvSurfaceIntersector ssi(*p1, p1->GetNaturalUVDomain(), *far, far->GetNaturalUVDomain());
    GkTA<GkCurve*> curves(ctx);
    GkTA<double> values(ctx);
    // The value put in beforehand must survive: when nothing is found the call succeeds without
    // clearing or extending the arrays.
    values.Add(42.0);
    ASSERT_EQ(1000, ssi.DoIntersection(ctx, nullptr, nullptr, &curves, nullptr, nullptr, nullptr, &values));
    EXPECT_EQ(0u, curves.GetSize());
    ASSERT_EQ(1u, values.GetSize());
    EXPECT_EQ(42.0, values[0]);
}

// Two coplanar squares sharing one side: the boundary planes find the common
// side as the only curve (the driver's grazing test answers first for this
// pair, so the plane test is run on its own).
TEST_F(SsiParts, SharedSideFoundByBoundaryPlanes)
{
    std::unique_ptr<GkBSplineSurface> a(Plane(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
    std::unique_ptr<GkBSplineSurface> b(Plane(ctx, GkVector3d(1, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
    FilletStyleIntersector ssi(*a, a->GetNaturalUVDomain(), *b, b->GetNaturalUVDomain());
    ssi.m_pContext = &ctx;
    Outputs out(ctx);
    // The value -1 is no expected result, so the test notices if the call does not set it.
    GkBoundaryPlaneTestResult result = -1;
    ASSERT_EQ(1000, ssi.PlaneTest(out.c, out.t, out.v, result));
    EXPECT_EQ(GK_BPT_FOUND, result);
    ASSERT_EQ(1u, out.c.GetSize());
    GkExtent1d const I = out.c[0]->GetNaturalInterval();
    GkVector3d p0, p1;
    out.c[0]->EvaluatePoint(I.GetMin(), p0);
    out.c[0]->EvaluatePoint(I.GetMax(), p1);
    EXPECT_NEAR(1.0, p0.x, 1e-9);
    EXPECT_NEAR(1.0, p1.x, 1e-9);
    // Which end of the side the curve starts from is not fixed, so only the length in y is
    // checked.
    EXPECT_NEAR(1.0, std::fabs(p1.y - p0.y), 1e-9);
    // Apart by more than the planes' deviations: separated.
    std::unique_ptr<GkBSplineSurface> c(Plane(ctx, GkVector3d(1.5, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
    FilletStyleIntersector apart(*a, a->GetNaturalUVDomain(), *c, c->GetNaturalUVDomain());
    apart.m_pContext = &ctx;
    Outputs none(ctx);
    ASSERT_EQ(1000, apart.PlaneTest(none.c, none.t, none.v, result));
    EXPECT_EQ(GK_BPT_SEPARATED, result);
    EXPECT_EQ(0u, none.c.GetSize());
}

// Two patches that meet only at a corner and head away from each other.
TEST_F(SsiParts, CornerContactGivesNothing)
{
    std::unique_ptr<GkBSplineSurface> a(Plane(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)));
    // The second patch starts at the first one's corner (1, 1, 0) and rises from there along both
    // its sides, so the corner is the only common point.
    std::unique_ptr<GkBSplineSurface> b(
        Plane(ctx, GkVector3d(1, 1, 0), GkVector3d(1, 0, 0.3), GkVector3d(0, 1, 0.2)));
    GkAdvSurfaceIntersector ssi(*a, a->GetNaturalUVDomain(), *b, b->GetNaturalUVDomain());
    Outputs out(ctx);
    double const tol = 1e-6;
    ASSERT_EQ(1000, ssi.DoIntersection(ctx, &tol, nullptr, &out.c, &out.u1, &out.u2, &out.t, &out.v));
    EXPECT_EQ(0u, out.c.GetSize());
}

// Mended: with room for a single surface cache, fetching the second surface's
// cache evicts the first; it is checked out at once, so it stays alive for
// the whole intersection.
TEST(SsiCaches, OneCacheSlotStillIntersects)
{
    // The second number is the room for surface caches; compare it with the 200 used elsewhere.
    GkContext small{1000, 1, 200, 200};
    std::unique_ptr<GkBSplineSurface> sphere(Sphere(small, 2.0, GkVector3d(0, 0, 0)));
    std::unique_ptr<GkBSplineSurface> plane(
        Plane(small, GkVector3d(-3, -3, 1), GkVector3d(6, 0, 0), GkVector3d(0, 6, 0)));
    GkAdvSurfaceIntersector ssi(*plane, plane->GetNaturalUVDomain(), *sphere, sphere->GetNaturalUVDomain());
    GkTA<GkCurve*> curves(small);
    GkObjsDelete<GkCurve*> guard(&curves);
    double const tol = 1e-6;
    ASSERT_EQ(1000, ssi.DoIntersection(small, &tol, nullptr, &curves, nullptr, nullptr, nullptr, nullptr));
    ASSERT_GE(curves.GetSize(), 1u);
    double L = 0.0;
    for (unsigned long k = 0; k < curves.GetSize(); ++k)
        L += CurveLength(*curves[k], 2000);
    // The circle has radius sqrt(4 - 1) and length 10.883. A polyline of 2000 even steps is short
    // by about 4.5e-6, inside the limit of 1e-5; the default of 400 steps would be short by about
    // 1.1e-4 and fail.
    EXPECT_NEAR(2.0 * M_PI * std::sqrt(3.0), L, 1e-5);
}

TEST_F(SsiParts, ThroughRecordsWithEqualParametersLinkedOnce)
{
    GkAdvSurfaceIntersector ssi(*p1, p1->GetNaturalUVDomain(), *p2, p2->GetNaturalUVDomain());
    GkTsectPnt a, b;
    a.m_vUV[0][0] = b.m_vUV[0][0] = GkVector2d(0.3, 0.5);
    a.m_vUV[1][0] = b.m_vUV[1][0] = GkVector2d(0.3, 0.5);
    EXPECT_EQ(1000, ssi.AddThroughPoint(a));
    // A second record with equal parameters is no error: the call answers 1000 but does not link
    // it, so success alone does not tell that the record is in the list.
    EXPECT_EQ(1000, ssi.AddThroughPoint(b));
    GkTA<GkTsectPnt*> nodes(0, nullptr, 0);
    ssi.m_lThroughPoints.GetAllNodes(nodes);
    EXPECT_EQ(1u, nodes.GetSize());
    // The records go out of scope before the intersector, so they are unlinked first.
    ssi.m_lThroughPoints.Init();
}

// A single record without a direction: the start is also the loop-closing
// point, so a circle of a plane and a sphere that meets no seam is traced
// once around.
TEST_F(SsiParts, SingleRecordTracesTheLoopOnce)
{
    std::unique_ptr<GkBSplineSurface> sphere(Sphere(ctx, 2.0, GkVector3d(0, 0, 0)));
    std::unique_ptr<GkBSplineSurface> plane(
        Plane(ctx, GkVector3d(-3, 1.5, -3), GkVector3d(6, 0, 0), GkVector3d(0, 0, 6)));
    double const r = std::sqrt(4.0 - 2.25);
    // A point of the circle at an arbitrary angle of 2 radians, away from any special place. The
    // circle lies at y = 1.5 and has radius sqrt(1.75) = 1.323.
    GkVector3d const P(r * std::cos(2.0), 1.5, r * std::sin(2.0));
    int found = 0;
    double distance = 1;
    GkVector2d sphereUV;
    ASSERT_EQ(1000, sphere->ClosestPoint(P, found, distance, sphereUV));
    ASSERT_TRUE(found);
    // The sphere's parameters come from a closest-point search, so the start is valid only if the
    // distance found is practically zero.
    ASSERT_LT(distance, 1e-9);
    GkTsectPnt record;
    // The plane's parameters follow directly from its origin at -3 and its side length of 6 in x
    // and z.
    record.m_vUV[0][0] = GkVector2d((P.x + 3) / 6, (P.z + 3) / 6);
    record.m_vUV[1][0] = sphereUV;
    GkTA<GkTsectPnt*> points(0, nullptr, 0);
    points.Add(&record);
    GkAdvSurfaceIntersector ssi(*plane, plane->GetNaturalUVDomain(), *sphere, sphere->GetNaturalUVDomain());
    GkBSplineCurve *c = nullptr, *u1 = nullptr, *u2 = nullptr;
    GkTsectCurveType type = 0;
    double value = 0;
    double const tol = 1e-6;
    ASSERT_EQ(1000, ssi.DoPointIntersection(ctx, points, 0, 0, nullptr, &tol, nullptr, c, u1, u2, type, value));
    ASSERT_NE(nullptr, c);
    // One full turn is 2 * pi * 1.323 = 8.31. A march that stopped early or went round twice would
    // miss this by far.
    EXPECT_NEAR(2.0 * M_PI * r, CurveLength(*c, 4000), 1e-5);
    EXPECT_EQ(1, ssi.m_bCurveClosed);
    delete c;
    delete u1;
    delete u2;
}
