// Caches over curves and surfaces that are not B-splines: the Hermite path of
// the curve cache, approximated patch blocks, failures while building, cached
// curve sets and iso-boundary curves.

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkCacheMgr.h"
#include "GkContext.h"
#include "GkCurveCache.h"
#include "GkSurfaceCache.h"
#include "GkTree.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Used as the upper end of the circle's domain and for the sample parameters, so both round in the
// same way.
const double kPi = 3.141592653589793;

// The unit circle in the xy plane over [0, 2 pi], known only by its evaluator.
class UnitCircle : public GkCurve {
public:
    UnitCircle() : GkCurve(3) {}
    // Writes n + 1 vectors, so out must have room for orders 0 to n. Position and tangent follow
    // the circle, and the slots for order 2 and up are filled with zero vectors so that none is
    // left unset.
    long Evaluate(double t, unsigned long n, int, GkVector3d* out) const override
    {
        out[0] = GkVector3d(std::cos(t), std::sin(t), 0.0);
        if (n >= 1)
            out[1] = GkVector3d(-std::sin(t), std::cos(t), 0.0);
        for (unsigned long k = 2; k <= n; ++k)
            out[k] = GkVector3d(0.0, 0.0, 0.0);
        return 1000;
    }
    long EvaluatePoint(double t, GkVector3d& p) const override
    {
        p = GkVector3d(std::cos(t), std::sin(t), 0.0);
        return 1000;
    }
    GkExtent1d GetNaturalInterval() const override { return GkExtent1d(0.0, 2.0 * kPi); }
};

// z = u^2 + v^2 over the unit square with knot values every 1/(count - 1);
// u beyond failFrom cannot be evaluated.
class Paraboloid : public GkSurface {
public:
    // With the default failFrom of 2.0 no point of the unit square is refused, since u ends at 1.
    // A test passes a value inside the square, such as 0.5, to make evaluation break off partway
    // through a build.
    explicit Paraboloid(int count = 11, double failFrom = 2.0) : m_iCount(count), m_dFailFrom(failFrom) {}
    long Evaluate(const GkVector2d& uv, unsigned long uo, unsigned long vo, int, int, int,
                  GkVector3d* out) const override
    {
        // The refusal comes before anything is written, so out holds no result when 1001 is
        // returned.
        if (uv.x > m_dFailFrom)
            return 1001;
        // The derivatives form a row-major table with the u order as row and the v order as
        // column. For uo = vo = 1 the slots are: 0 the point, 1 the v derivative, 2 the u
        // derivative, 3 the mixed one. The mixed derivative and those above order 2 stay at the
        // zero vector, which is exact for u^2 + v^2.
        for (unsigned long i = 0; i <= uo; ++i)
            for (unsigned long j = 0; j <= vo; ++j) {
                GkVector3d d(0.0, 0.0, 0.0);
                if (i == 0 && j == 0)
                    d = GkVector3d(uv.x, uv.y, uv.x * uv.x + uv.y * uv.y);
                else if (i == 1 && j == 0)
                    d = GkVector3d(1.0, 0.0, 2.0 * uv.x);
                else if (i == 0 && j == 1)
                    d = GkVector3d(0.0, 1.0, 2.0 * uv.y);
                else if (i == 2 && j == 0)
                    d = GkVector3d(0.0, 0.0, 2.0);
                else if (i == 0 && j == 2)
                    d = GkVector3d(0.0, 0.0, 2.0);
                out[i * (vo + 1) + j] = d;
            }
        return 1000;
    }
    // Goes through Evaluate with orders 0, 0, so failFrom applies here as well. p is meaningful
    // only when the status is 1000.
    long EvaluatePoint(const GkVector2d& uv, GkVector3d& p) const override
    {
        GkVector3d out[1];
        long status = Evaluate(uv, 0, 0, 1, 1, 0, out);
        p = out[0];
        return status;
    }
    unsigned long GetDegree(GkSurfParamType) const override { return 2; }
    GkExtent2d GetNaturalUVDomain() const override { return GkExtent2d(GkVector2d(0, 0), GkVector2d(1, 1)); }
    // Lists distinct values in rising order, the same for both directions: a count of 4 gives 0,
    // 1/3, 2/3, 1. The multiplicity list is not filled, so a caller must not read it after this
    // call.
    long GetKnots(GkSurfParamType, GkTA<double>& knots, GkTA<unsigned long>*) const override
    {
        knots.ReSet();
        for (int k = 0; k < m_iCount; ++k)
            knots.Add(k == m_iCount - 1 ? 1.0 : (double)k / (m_iCount - 1));
        return 1000;
    }
    // Gives one code per knot value, in knot order, so codes and knots can be indexed together. A
    // count of 3 gives gap, second derivative, gap.
    long CalculateContinuities(GkSurfParamType direction, GkContinuityType& overall,
                               GkTA<GkContinuityType>& codes) const override
    {
        GkTA<double> knots(0, nullptr, 0);
        GetKnots(direction, knots, nullptr);
        codes.ReSet();
        for (unsigned long k = 0; k < knots.GetSize(); ++k)
            codes.Add(k == 0 || k + 1 == knots.GetSize() ? GK_CONTINUITY_GAP : GK_CONTINUITY_SECOND_DERIVATIVE);
        overall = GK_CONTINUITY_SECOND_DERIVATIVE;
        return 1000;
    }
    int IsSingularity(const GkVector2d&, GkSurfParamType&) const override { return 0; }
    // The iso curve, a parabola: exact as a quadratic Bezier.
    long CreateIsoParametricCurve(const GkContext& context, GkSurfParamType direction, double value, double,
                                  GkBSplineCurve*& curve, const GkExtent2d*) const override
    {
        // Counted in a const method, hence the mutable field. The tests read it to tell curves
        // that were built from curves that were kept.
        ++m_iIsoCalls;
        GkTA<GkVector3d> pts(context);
        // A nonzero direction holds v at value and runs along u; zero holds u at value and runs
        // along v. The unnamed tolerance and extent are ignored, so the curve spans 0 to 1
        // whatever box is asked for.
        auto at = [&](double s, double z) {
            return direction ? GkVector3d(s, value, z) : GkVector3d(value, s, z);
        };
        // With c = value^2 the heights c, c, c + 1 give z = c + s^2. At s = 0.5 that is 0.25c +
        // 0.5c + 0.25(c + 1) = c + 0.25. The even steps 0, 0.5, 1 make the running coordinate
        // equal to the parameter.
        pts.Add(at(0.0, value * value));
        pts.Add(at(0.5, value * value));
        pts.Add(at(1.0, value * value + 1.0));
        GkTA<double> k(context);
        k.Add(0.0);
        k.Add(1.0);
        GkTA<unsigned long> m(context);
        // Multiplicity 3 is degree + 1 at both ends, so the curve starts and ends on its outer
        // control points.
        m.Add(3);
        m.Add(3);
        return GkBSplineCurve::CreateCanonical(context, 3, 2, pts, GK_BSPLINE_FORM_UNSPECIFIED, m, k, 1, nullptr,
                                               nullptr, curve);
    }
    int m_iCount;
    double m_dFailFrom;
    mutable int m_iIsoCalls = 0;
};

// A surface that has no knots of its own.
class Knotless : public Paraboloid {
public:
    // Steps over Paraboloid's knots to the base class while keeping its evaluator, so a build on
    // this surface differs from a Paraboloid build just in the knot request.
    long GetKnots(GkSurfParamType d, GkTA<double>& k, GkTA<unsigned long>* m) const override
    {
        return GkSurface::GetKnots(d, k, m);
    }
};

// A straight line from (x, 0, 0) to (x, 1, 0) over [0, 1]. The x serves as a tag: a copy can be
// matched to its source by evaluating it.
GkBSplineCurve* Segment(const GkContext& ctx, double x)
{
    GkTA<GkVector3d> pts(ctx);
    pts.Add(GkVector3d(x, 0, 0));
    pts.Add(GkVector3d(x, 1, 0));
    GkTA<double> k(ctx);
    k.Add(0.0);
    k.Add(1.0);
    GkTA<unsigned long> m(ctx);
    m.Add(2);
    m.Add(2);
    GkBSplineCurve* c = nullptr;
    GkBSplineCurve::CreateCanonical(ctx, 3, 1, pts, GK_BSPLINE_FORM_UNSPECIFIED, m, k, 1, nullptr, nullptr, c);
    return c;
}

TEST(CurveCacheOfEvaluatorCurve, ManagerHandsOutNoneTheConvertedCurvesCacheFollowsTheCircle)
{
    GkContext ctx(100, 20, 20, 20);
    UnitCircle* circle = new (ctx) UnitCircle();
    {
        // Spans are cut from a B-spline record: another kind of curve has no
        // cache (the cache reports 1001, the manager passes it on).
        ReportCapture reports;
        EXPECT_EQ(nullptr, GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_CURVE, circle));
        EXPECT_EQ(2, reports.Count(1001));
        GkCurveCache direct(*circle, circle->GetNaturalInterval(), 0, 0.01, 15.0, 0.0, 0, 1, 0.0, 0.0001);
        direct.OnStack(&ctx);
        EXPECT_EQ(1001, direct.Tessellate());
        EXPECT_EQ(0u, direct.GetSpanCount());
    }
    // The caller converts the curve first; the cache of the conversion keeps
    // to the circle.
    GkBSplineCurve* converted = nullptr;
    // The tolerance, 2 pi / 2500 or about 0.0025, is also the margin in the checks below, because
    // the cache follows the converted curve and can be no closer to the circle than the conversion
    // is.
    ASSERT_EQ(1000, circle->CreateNonRationalNurb(ctx, 2.0 * kPi / 2500.0, converted));
    {
        GkCurveCache* cache =
            static_cast<GkCurveCache*>(GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_CURVE, converted));
        ASSERT_NE(cache, nullptr);
        // Keeps the cache checked out while its spans and tree are read. The enclosing block ends
        // before converted is deleted, so the check-in happens first.
        GkCacheCheckOutIn hold(cache);
        unsigned long n = cache->GetSpanCount();
        ASSERT_GT(n, 8u);
        GkTA<GkTreeNode*> nodes(ctx);
        cache->GetTree()->GetAllTreeNodes(nodes);
        // Only moves forward: t rises through the loop, so the search for the span holding t never
        // has to restart.
        unsigned long span = 0;
        for (int i = 0; i <= 1000; ++i) {
            double t = 2.0 * kPi * i / 1000.0;
            GkVector3d p;
            circle->EvaluatePoint(t, p);
            GkVector3d a, b;
            GkExtent1d ivl;
            cache->GetAt(span)->GetEnds(cache, a, b, ivl);
            // A parameter on the border of two spans stays with the earlier one. The test against
            // n keeps the last span when rounding puts the final t slightly past its end.
            while (t > ivl.GetMax() && span + 1 < n)
                cache->GetAt(++span)->GetEnds(cache, a, b, ivl);
            // Reads nodes[span] as the box of that span, which relies on the tree listing the span
            // nodes first and in span order.
            EXPECT_TRUE(nodes[span]->m_sBox.ContainsPoint3d(p, 2.0 * kPi / 2500.0)) << t;
            EXPECT_NEAR(a.Length(), 1.0, 2.0 * kPi / 2500.0);
            // The conversion runs at the circle's own parameter.
            GkVector3d q;
            // Evaluated at t itself rather than at a parameter rescaled to the span, so this also
            // checks that the cached Bezier piece keeps the curve's parameter range.
            GkBSplineCurve view(cache->GetAt(span)->GetBezierPtr(), 3, 1);
            view.OnStack(&ctx);
            ASSERT_EQ(view.EvaluatePoint(t, q), 1000);
            EXPECT_NEAR(q.DistanceBetween(p), 0.0, 2.0 * kPi / 2500.0) << t;
        }
    }
    delete converted;
    delete circle;
}

// Each test gets a fresh context, so caches and curve sets from one test cannot be found by
// another.
class ApproximatedSurfaceTest : public ::testing::Test {
protected:
    ApproximatedSurfaceTest() : ctx(100, 20, 20, 20) {}
    GkContext ctx;
};

TEST_F(ApproximatedSurfaceTest, EqualPartsGridReproducesTheSurface)
{
    Paraboloid* s = new (ctx) Paraboloid(11);
    GkSurfaceCache cache(*s, s->GetNaturalUVDomain(), 10.0, 3.0, 0, 0, 0, 0.001);
    cache.OnStack(&ctx);
    ASSERT_EQ(cache.BuildTree(), 1000);
    ASSERT_EQ(cache.m_lNumUPatches, 5u);
    ASSERT_EQ(cache.m_lNumVPatches, 5u);
    GkBezierPatch* last = cache.GetPatchAt(4, 4);
    EXPECT_DOUBLE_EQ(last->m_sUVBox.GetMin().x, 0.8);
    // Compared exactly, unlike the 0.8 above: the last patch has to end on the domain's end
    // itself, while an inner border may carry rounding.
    EXPECT_EQ(last->m_sUVBox.GetMax().x, 1.0);
    EXPECT_EQ(last->GetBezierPtr()->net->rows[0][0].w, -DBL_MAX);
    // Sides on knot values take their codes; the domain's ends are gaps.
    GkBezierPatch* first = cache.GetPatchAt(0, 1);
    // Patch (0, 1) meets the edge of the domain only at u = 0, as its v range is 0.2 to 0.4. So
    // side 0 is a gap and side 1 carries an inner knot's code.
    EXPECT_EQ(first->m_aSideContinuity[0], GK_CONTINUITY_GAP);
    EXPECT_EQ(first->m_aSideContinuity[1], GK_CONTINUITY_SECOND_DERIVATIVE);
    GkTA<GkTreeNode*> nodes(ctx);
    // Steps of 0.05 put every fourth sample on a patch border or a domain end, so points shared by
    // neighbouring patches are tested as well as inner ones.
    for (int i = 0; i <= 20; ++i)
        for (int j = 0; j <= 20; ++j) {
            GkVector2d uv(i / 20.0, j / 20.0);
            GkVector3d p;
            s->EvaluatePoint(uv, p);
            cache.FindUVNodes(GkExtent2d(uv), nodes);
            for (unsigned long k = 0; k < nodes.GetSize(); ++k) {
                EXPECT_TRUE(nodes[k]->m_sBox.ContainsPoint3d(p, 1e-9));
                // Inner nodes are checked for their box alone. The cast below needs a node without
                // children, whose object is a patch.
                if (nodes[k]->m_pChild1)
                    continue;
                // A bicubic Hermite patch of a quadratic is the quadratic.
                GkBSplineSurface view(static_cast<GkBezierPatch*>(nodes[k]->m_pObject)->GetBezierPtr(), 1);
                view.OnStack(&ctx);
                GkVector3d q;
                view.EvaluatePoint(uv, q);
                EXPECT_NEAR(q.DistanceBetween(p), 0.0, 1e-12);
            }
        }
    // Four knot values: the boxes follow them.
    Paraboloid* few = new (ctx) Paraboloid(4);
    GkSurfaceCache coarse(*few, few->GetNaturalUVDomain(), 10.0, 3.0, 0, 0, 0, 0.001);
    coarse.OnStack(&ctx);
    ASSERT_EQ(coarse.BuildTree(), 1000);
    // Four knot values have three spans, fewer than five parts, so each span becomes one patch and
    // the first inner border is at 1/3.
    EXPECT_EQ(coarse.m_lNumUPatches, 3u);
    EXPECT_DOUBLE_EQ(coarse.GetPatchAt(1, 0)->m_sUVBox.GetMin().x, 1.0 / 3.0);
    delete few;
    delete s;
}

TEST_F(ApproximatedSurfaceTest, FailedBuildLeavesNoTree)
{
    // Points with u up to 0.5 evaluate and those beyond return 1001, so the build can succeed on
    // some patches before it fails on others.
    Paraboloid* s = new (ctx) Paraboloid(11, 0.5);
    ReportCapture cap;
    GkSurfaceCache cache(*s, s->GetNaturalUVDomain(), 10.0, 3.0, 0, 0, 0, 0.001);
    cache.OnStack(&ctx);
    // A patch whose approximation failed does not stay in a tree.
    EXPECT_EQ(cache.BuildTree(), 1001);
    EXPECT_EQ(cache.m_pTree, nullptr);
    EXPECT_EQ(cache.GetTree(), nullptr);
    // Read again because GetTree ran in between: asking for the tree after a failed build must not
    // leave a partial one behind.
    EXPECT_EQ(cache.m_pTree, nullptr);
    GkTA<GkTreeNode*> nodes(ctx);
    // Searching without a tree counts as success with an empty result, so callers have to look at
    // the list and not just at the status.
    EXPECT_EQ(cache.FindUVNodes(GkExtent2d(GkVector2d(0, 0), GkVector2d(1, 1)), nodes), 1000);
    EXPECT_EQ(nodes.GetSize(), 0u);
    // The manager hands out nothing and keeps nothing.
    EXPECT_EQ(GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_SURFACE, s), nullptr);
    EXPECT_EQ(GkCacheMgr::GetObjectCache(GK_CACHE_SURFACE, s), nullptr);
    Knotless* bare = new (ctx) Knotless();
    GkSurfaceCache none(*bare, bare->GetNaturalUVDomain(), 10.0, 3.0, 0, 0, 0, 0.001);
    none.OnStack(&ctx);
    EXPECT_EQ(none.BuildTree(), 1001);
    EXPECT_EQ(none.m_pTree, nullptr);
    // A surface that is not a B-spline has no bounding planes.
    cap.Clear();
    // Both flags start at 1, so the zeros expected below show that the call wrote them.
    int valid = 1, degenerate = 1;
    GkVector3d point, normal;
    double deviation = 0;
    EXPECT_EQ(none.GetPatchBoundaryBoundingPlanes()->GetBoundingPlane(0, 0, valid, degenerate, point, normal,
                                                                         deviation),
              1000);
    EXPECT_EQ(valid, 0);
    EXPECT_EQ(degenerate, 0);
    // The capture was cleared after the builds, so this count belongs to the bounding plane
    // request alone.
    EXPECT_EQ(cap.Count(1006), 1);
    delete bare;
    delete s;
}

TEST_F(ApproximatedSurfaceTest, IsoBoundaryCurvesKeptForTheWholeDomain)
{
    Paraboloid* s = new (ctx) Paraboloid(3);
    GkSurfaceCache cache(*s, s->GetNaturalUVDomain(), 10.0, 3.0, 0, 0, 0, 0.001);
    cache.OnStack(&ctx);
    const GkExtent2d whole = s->GetNaturalUVDomain();
    GkTA<GkBSplineCurve*> curves(ctx);
    int kept = 0;
    ASSERT_EQ(cache.GetIsoBoundaryCurves(whole, 0.001, kept, curves), 1000);
    // kept tells who owns the curves: 1 means they stay with the cache and must not be deleted
    // here, 0 means the caller deletes them.
    EXPECT_EQ(kept, 1);
    ASSERT_EQ(curves.GetSize(), 4u);
    GkVector3d p;
    curves[2]->EvaluatePoint(0.5, p); // u = umax
    // On u = 1 the height at v = 0.5 is 1 + 0.25 = 1.25.
    EXPECT_NEAR(p.DistanceBetween(GkVector3d(1.0, 0.5, 1.25)), 0.0, 1e-12);
    EXPECT_EQ(s->m_iIsoCalls, 4);
    ASSERT_EQ(cache.GetIsoBoundaryCurves(whole, 0.01, kept, curves), 1000);
    EXPECT_EQ(kept, 1);
    // The looser tolerance 0.01 is met by the curves kept at 0.001, so the counter stays at the
    // four calls of the first request.
    EXPECT_EQ(s->m_iIsoCalls, 4);
    // Tighter than the kept ones: new curves for the caller.
    ASSERT_EQ(cache.GetIsoBoundaryCurves(whole, 0.0001, kept, curves), 1000);
    EXPECT_EQ(kept, 0);
    EXPECT_EQ(s->m_iIsoCalls, 8);
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        delete curves[i];
    // The tighter request was answered without replacing the kept set, whose tolerance is still
    // that of the first request.
    EXPECT_EQ(cache.m_dIsoBoundaryTolerance, 0.001);
    // A smaller box never uses or changes the kept curves.
    ASSERT_EQ(cache.GetIsoBoundaryCurves(GkExtent2d(GkVector2d(0, 0), GkVector2d(0.5, 1)), 0.01, kept, curves),
              1000);
    // The tolerance 0.01 would have been met by the kept curves, so it is the box alone that rules
    // them out.
    EXPECT_EQ(kept, 0);
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        delete curves[i];
    delete s;
}

TEST_F(ApproximatedSurfaceTest, CachedCurveSets)
{
    Paraboloid* s = new (ctx) Paraboloid(3);
    GkSurfaceCache cache(*s, s->GetNaturalUVDomain(), 10.0, 3.0, 0, 0, 0, 0.001);
    cache.OnStack(&ctx);
    GkVector3d view(0, 0, 1);
    GkTA<GkCurve*> in(ctx), uv(ctx), out(ctx), outUV(ctx);
    // The two lists differ in length on purpose, two curves against one, so a mix-up between them
    // shows in the sizes below.
    in.Add(Segment(ctx, 0.0));
    in.Add(Segment(ctx, 1.0));
    uv.Add(Segment(ctx, 2.0));
    ASSERT_EQ(cache.AddCurvesToCache(GK_ASC_FACE_SILHOUETTES, 0.1, 0.349, &view, nullptr, nullptr, nullptr, nullptr,
                                     &in, &uv),
              1000);
    // Near-equal directions match, others not; a request without a vector matches any.
    GkVector3d close(0, 0, 1 + 1e-13), far(0, 0, 1.001);
    // The vector far points the same way as the stored view and differs only in length, by 0.001.
    // The match therefore compares the vectors themselves and not just the angle between them.
    EXPECT_EQ(cache.HasCachedCurves(ctx, GK_ASC_FACE_SILHOUETTES, 0.1, 0.349, &far, nullptr, nullptr, nullptr,
                                    nullptr, &out, nullptr),
              0);
    EXPECT_EQ(out.GetSize(), 0u);
    ASSERT_EQ(cache.HasCachedCurves(ctx, GK_ASC_FACE_SILHOUETTES, 0.1, 0.349, &close, nullptr, nullptr, nullptr,
                                    nullptr, &out, &outUV),
              1);
    ASSERT_EQ(out.GetSize(), 2u);
    ASSERT_EQ(outUV.GetSize(), 1u);
    // The caller receives copies, so deleting them further down leaves the cached set usable for
    // the next requests.
    EXPECT_NE(out[0], in[0]);
    GkVector3d p;
    // The second copy ends at (1, 1, 0), the end of the segment tagged 1.0, so the copies come
    // back in the order they were stored.
    out[1]->EvaluatePoint(1.0, p);
    EXPECT_EQ(p.x, 1.0);
    EXPECT_EQ(p.y, 1.0);
    for (unsigned long i = 0; i < out.GetSize(); ++i)
        delete out[i];
    delete outUV[0];
    // With no output lists the call is a pure query: it reports the match and copies nothing.
    EXPECT_EQ(cache.HasCachedCurves(ctx, GK_ASC_FACE_SILHOUETTES, 0.1, 0.349, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, nullptr),
              1);
    EXPECT_EQ(cache.HasCachedCurves(ctx, GK_ASC_FACE_SILHOUETTES, 0.2, 0.349, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, nullptr),
              0);
    // Five more sets push the first out; the five newest remain, newest first.
    for (int k = 1; k <= 5; ++k)
        cache.AddCurvesToCache(GK_ASC_FACE_SILHOUETTES, k, 0.349, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr);
    // One set from before plus five new ones makes six, and the limit is five. Index 0 holds the
    // set added last, with parameter 5, and the set stored under 0.1 is gone.
    EXPECT_EQ(cache.GetNumAltCaches(), 5u);
    EXPECT_EQ(cache.GetAltCache(0)->m_dParam1, 5.0);
    // The same request that matched before the loop now finds nothing.
    EXPECT_EQ(cache.HasCachedCurves(ctx, GK_ASC_FACE_SILHOUETTES, 0.1, 0.349, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, nullptr),
              0);
    delete s;
}

TEST_F(ApproximatedSurfaceTest, FailedCopyLeavesNothingBehind)
{
    Paraboloid* s = new (ctx) Paraboloid(3);
    GkSurfaceCache cache(*s, s->GetNaturalUVDomain(), 10.0, 3.0, 0, 0, 0, 0.001);
    cache.OnStack(&ctx);
    GkTA<GkCurve*> in(ctx), out(ctx);
    // The order matters: the first curve can be copied and the second cannot, so the failure comes
    // when one copy has already been made.
    in.Add(Segment(ctx, 0.0));
    in.Add(new (ctx) UnitCircle()); // not a B-spline: cannot be copied
    int key = 7;
    ASSERT_EQ(cache.AddCurvesToCache(GK_ASC_FACE_SILHOUETTES, 0.1, 0.349, nullptr, &key, nullptr, nullptr, nullptr,
                                     &in, nullptr),
              1000);
    // Starts after the set is stored, so only reports from the copy attempts are counted.
    ReportCapture cap;
    // Neither the set's own curves nor half a copy end up with the caller.
    EXPECT_EQ(cache.HasCachedCurves(ctx, GK_ASC_FACE_SILHOUETTES, 0.1, 0.349, nullptr, &key, nullptr, nullptr,
                                    nullptr, &out, nullptr),
              0);
    EXPECT_EQ(out.GetSize(), 0u);
    EXPECT_EQ(cap.Count(1006), 1);
    // Asked directly, the set returns the failure as its status, whereas HasCachedCurves above
    // reports it and answers 0 as if nothing matched.
    EXPECT_EQ(cache.GetAltCache(0)->GetCopyOfCurves(ctx, &out, nullptr), 1006);
    EXPECT_EQ(out.GetSize(), 0u);
    // A missing second list is 1006 too.
    GkTA<GkCurve*> firstOnly(ctx);
    firstOnly.Add(Segment(ctx, 3.0));
    cache.AddCurvesToCache(GK_ASC_FACE_SILHOUETTES, 0.5, 0.349, nullptr, nullptr, nullptr, nullptr, nullptr,
                           &firstOnly, nullptr);
    GkTA<GkCurve*> uvOut(ctx);
    // Index 0 is now the set just added. Its first list could be copied, but the request for both
    // lists fails as a whole and out stays empty.
    EXPECT_EQ(cache.GetAltCache(0)->GetCopyOfCurves(ctx, &out, &uvOut), 1006);
    EXPECT_EQ(out.GetSize(), 0u);
    int other = 8;
    EXPECT_EQ(cache.HasCachedCurves(ctx, GK_ASC_FACE_SILHOUETTES, 0.1, 0.349, nullptr, &other, nullptr, nullptr,
                                    nullptr, &out, nullptr),
              0);
    delete s;
}

} // namespace
