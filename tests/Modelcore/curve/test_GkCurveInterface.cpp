// The curve interface: type ids, fixed answers, refusals and the cache
// bookkeeping of notifications and destruction.

#include "CurveTestCurves.h"
#include "GkAttribute.h"
#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkCacheMgr.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkLine.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>

using namespace curve_tests;

namespace {

// Fixes what a bare GkCurve answers, what it refuses, and how curves keep the object cache of
// their context in step with their lifetime. The first tests call the base class directly and tell
// apart three kinds of answer: a fixed value, a refusal with a report and a silent refusal. The
// later ones attach cache entries to curves made through a GkContext, then notify or delete the
// curve and look at what is left. Output variables start with odd values throughout, so that
// written and unwritten results can be told apart.
TEST(GkCurveInterface, BareCurveAnswersItsFixedValues)
{
    GkCurve curve(3);
    EXPECT_EQ(14001, curve.GetType());
    EXPECT_EQ(1, curve.IsKindOf(14001));
    EXPECT_EQ(1, curve.IsKindOf(12060));
    EXPECT_EQ(1, curve.IsKindOf(11001));
    EXPECT_EQ(0, curve.IsKindOf(14010));
    EXPECT_EQ(3u, curve.GetDim());
    EXPECT_EQ(nullptr, curve.GetOwner());
    EXPECT_EQ(3u, curve.GetDegree());
    EXPECT_EQ(2u, curve.GetNumberNaturalKnots());
    EXPECT_EQ(1, curve.IsBounded());
    EXPECT_EQ(0, curve.IsAnalytic());
    EXPECT_EQ(0, curve.IsPlanar(1e-6));
    EXPECT_EQ(0, curve.HasNullSegments());
    GkVector3d origin(7, 7, 7), span(7, 7, 7);
    EXPECT_EQ(0, curve.IsLine(10, 1e-6, origin, span));
    EXPECT_EQ(7.0, origin.x); // not written
    GkValidityCheckType failed = 99;
    EXPECT_EQ(1, curve.PassesValidityCheck(1, failed));
    EXPECT_EQ(99, failed);
}

TEST(GkCurveInterface, RefusalsReportOnceAndAnswer1001)
{
    GkContext context{1000, 200, 200, 200};
    GkCurve curve(3);
    GkVector3d out[2];
    GkCurve* copy = nullptr;
    GkExtent1d interval(0.0, 1.0);
    GkAxis2Placement placement;
    struct Case {
        const char* name;
        // Wrapping the calls lets methods with different signatures run through one loop, each
        // under its own capture.
        std::function<long()> call;
    } const cases[] = {
        {"Evaluate", [&] { return curve.Evaluate(0.5, 1, 1, out); }},
        {"EvaluatePoint", [&] { return curve.EvaluatePoint(0.5, out[0]); }},
        {"Copy", [&] { return curve.Copy(context, copy); }},
        {"Transform", [&] { return curve.Transform(placement, nullptr); }},
        {"Trim", [&] { return curve.Trim(interval); }},
        {"MakeNurb", [&] { return curve.MakeNurb(); }},
        {"ConvertTo2D", [&] { return curve.ConvertTo2D(); }},
        {"AdjustSTEPInterval", [&] { return curve.AdjustSTEPInterval(interval); }},
        {"EditParameterization", [&] { return curve.EditParameterization(interval); }},
        {"STEPInversion", [&] { double t; return curve.STEPInversion(out[0], t); }},
    };
    for (auto const& c : cases) {
        // A new capture for each case keeps the counts separate, so one method reporting twice
        // cannot make up for another that stays silent.
        ReportCapture reports;
        EXPECT_EQ(1001, c.call()) << c.name;
        EXPECT_EQ(1, reports.Count(1001)) << c.name;
        // The total is checked besides the count of 1001, which rules out an additional report
        // with a different code.
        EXPECT_EQ(1u, reports.codes.size()) << c.name;
    }
}

TEST(GkCurveInterface, SilentRefusalsAndReportingAnswers)
{
    GkCurve curve(3);
    GkSolutionArray solutions;
    ReportCapture reports;
    // These two refuse through the return code alone, as the empty capture shows afterwards.
    EXPECT_EQ(1001, curve.DropPointFast(GkExtent1d(0, 1), 3, GkVector3d(0, 0, 0), nullptr, 1e-6, nullptr, 1,
                                        solutions));
    EXPECT_EQ(1001, curve.WriteToFile("/nonexistent/never", 0));
    EXPECT_TRUE(reports.codes.empty());

    // From here the answers look ordinary, 0 or an empty interval, and only the report tells that
    // the curve could not really answer. The counts 1, 2, 3 accumulate because one capture serves
    // the whole test.
    EXPECT_EQ(0, curve.IsRational());
    EXPECT_EQ(1, reports.Count(1001));
    GkExtent1d const interval = curve.GetNaturalInterval();
    EXPECT_EQ(0.0, interval.GetMin());
    EXPECT_EQ(0.0, interval.GetMax());
    EXPECT_EQ(2, reports.Count(1001));
    curve.DrawPolygon();
    EXPECT_EQ(3, reports.Count(1001));
}

TEST(GkCurveInterface, StepConversionsAndDefaults)
{
    GkCurve curve(2);
    double out = 0.0;
    EXPECT_EQ(1000, curve.ConvertTFromNURBSToSTEP(0.25, out));
    EXPECT_EQ(0.25, out);
    EXPECT_EQ(1000, curve.ConvertTFromSTEPToNURBS(0.75, out));
    EXPECT_EQ(0.75, out);

    double k[2] = {1, 2};
    unsigned long m[2] = {1, 2};
    // Both arrays start with two entries, so sizes of 0 afterwards prove that they were emptied
    // and not merely left alone.
    GkTA<double> knots(2, k, 2);
    GkTA<unsigned long> mults(2, m, 2);
    EXPECT_EQ(1000, curve.GetKnots(knots, &mults));
    EXPECT_EQ(0u, knots.GetSize());
    EXPECT_EQ(0u, mults.GetSize());
    knots.Add(1.0);
    EXPECT_EQ(1000, curve.GetNullSegments(knots));
    EXPECT_EQ(0u, knots.GetSize());

    GkContext context{1000, 200, 200, 200};
    // Starting from a valid pointer shows that the call clears it: success with a null curve means
    // that no analytic form was found.
    GkCurve* analytic = &curve;
    EXPECT_EQ(1000, curve.CreateAnalyticCurve(context, GkExtent1d(0, 1), analytic));
    EXPECT_EQ(nullptr, analytic);
}

TEST(GkCurveInterface, IntersectWithLineAndEllipseEmptyAndHandBack)
{
    GkCurve curve(3);
    GkSolutionArray solutions;
    // The entry put in beforehand must be gone after the call, since results do not add to what
    // the array held.
    solutions.Add(GkSolution());
    int notHandled = 0;
    EXPECT_EQ(1000, curve.IntersectWithLine(GkExtent1d(0, 1), *(GkLine*)&curve, GkExtent1d(0, 1), 1e-6, notHandled,
                                            solutions));
    // Declining is not an error here: the code is 1000 and the flag alone says that the
    // intersection was not computed.
    EXPECT_EQ(1, notHandled);
    EXPECT_EQ(0u, solutions.GetSize());
    solutions.Add(GkSolution());
    // The first call left the flag at 1, so it is cleared again to make the second call set it.
    notHandled = 0;
    EXPECT_EQ(1000, curve.IntersectWithEllipse(GkExtent1d(0, 1), *(GkEllipse*)&curve, GkExtent1d(0, 1), 1e-6,
                                               notHandled, solutions));
    EXPECT_EQ(1, notHandled);
    EXPECT_EQ(0u, solutions.GetSize());
}

TEST(GkCurveInterface, CopyDropsTheOwnerAssignmentKeepsIt)
{
    GkCurve owner(3);
    GkCurve curve(2);
    curve.SetOwner(&owner);
    // Copy construction takes the dimension 2 but starts without an owner, while the assignment
    // below takes both.
    GkCurve copy(curve);
    EXPECT_EQ(2u, copy.GetDim());
    EXPECT_EQ(nullptr, copy.GetOwner());
    GkCurve assigned(3);
    assigned = curve;
    EXPECT_EQ(2u, assigned.GetDim());
    EXPECT_EQ(&owner, assigned.GetOwner());
}

TEST(GkCurveInterface, EvaluationHelpersGoThroughTheEvaluators)
{
    // The point at t is (1, 2t, 0) on the interval [1, 3], so y/2 reads off the parameter that was
    // really used.
    PieceCurve line(Line(GkVector3d(1, 0, 0), GkVector3d(0, 2, 0)), GkExtent1d(1.0, 3.0));
    GkVector3d p;
    // Normalized parameters are held to [0, 1]: -0.5 gives t = 1 and 2.0 gives t = 3. Inside that
    // range 0.25 gives t = 1 + 0.25 x 2 = 1.5, hence y = 3.
    EXPECT_EQ(1000, line.EvaluatePointNormalized(-0.5, p));
    EXPECT_EQ(GkVector3d(1, 2, 0), p);
    EXPECT_EQ(1000, line.EvaluatePointNormalized(2.0, p));
    EXPECT_EQ(GkVector3d(1, 6, 0), p);
    EXPECT_EQ(1000, line.EvaluatePointNormalized(0.25, p));
    EXPECT_EQ(GkVector3d(1, 3, 0), p);

    GkVector3d d;
    EXPECT_EQ(1000, line.Evaluate1stApprox(2.0, 1, p, d));
    EXPECT_EQ(GkVector3d(1, 4, 0), p);
    EXPECT_EQ(GkVector3d(0, 2, 0), d);

    GkVector3d out[2];
    EXPECT_EQ(1000, line.EvaluateSTEP(2.0, 1, 1, out));
    EXPECT_EQ(GkVector3d(1, 4, 0), out[0]);
    EXPECT_EQ(GkVector3d(0, 2, 0), out[1]);

    GkCurve bare(3);
    ReportCapture reports;
    EXPECT_EQ(1001, bare.EvaluateSTEP(0.0, 1, 1, out));
    EXPECT_EQ(2, reports.Count(1001)); // the refusal and the report of the caller
}

TEST(GkCurveInterface, DumpWritesItsLine)
{
    GkCurve curve(3);
    ReportCapture reports;
    curve.Dump();
    EXPECT_EQ("Dump of GkCurve\n", reports.Text());
}

// A cache entry that only records its lifetime.
class DummyCache : public GkCacheObj {
};

// Counts the curve entries of one context. A context that has no global cache or no curve cache
// counts as 0, so a test may ask before or after entries exist.
unsigned long CurveCacheSize(const GkContext& context)
{
    GkGlobalCache* global = static_cast<GkGlobalCache*>(context.GetGlobalCache());
    return global && global->GetCache(0) ? global->GetCache(0)->GetSize() : 0;
}

TEST(GkCurveInterface, BeforeEditAndDestroyedNoticesDropTheCache)
{
    GkContext context{1000, 200, 200, 200};
    struct Case {
        GkNotifyOperation operation;
        // Whether the entry must be gone after the notice. Data computed before an edit is dropped
        // on the notice that precedes it, so the one that follows has nothing to drop.
        bool dropped;
    } const cases[] = {{GK_NOTIFY_PRE_EDIT, true}, {GK_NOTIFY_DESTROY, true}, {GK_NOTIFY_POST_EDIT, false},
                       {GK_NOTIFY_COPY, false}};
    for (auto const& c : cases) {
        GkCurve* curve = new (context) GkCurve(3);
        GkCacheMgr::AddToObjectCache(GK_CACHE_CURVE, curve, new (context) DummyCache);
        ASSERT_NE(nullptr, GkCacheMgr::GetObjectCache(GK_CACHE_CURVE, curve));
        // Only the copy notice is given a second curve; the other operations get null.
        GkCurve other(3);
        curve->Notify(c.operation, c.operation == GK_NOTIFY_COPY ? &other : nullptr, nullptr);
        EXPECT_EQ(c.dropped, GkCacheMgr::GetObjectCache(GK_CACHE_CURVE, curve) == nullptr) << c.operation;
        delete curve;
    }
}

TEST(GkCurveInterface, DeletingACurveDropsItsCache)
{
    GkContext context{1000, 200, 200, 200};
    GkCurve* curve = new (context) GkCurve(3);
    GkCacheMgr::AddToObjectCache(GK_CACHE_CURVE, curve, new (context) DummyCache);
    // Seeing the entry first makes the 0 after the deletion mean something.
    EXPECT_EQ(1u, CurveCacheSize(context));
    delete curve;
    // Left behind, the entry would be found by the next curve made at this address.
    EXPECT_EQ(0u, CurveCacheSize(context));
}

// A cache entry that counts its deletions.
class CountedCache : public GkCacheObj {
public:
    ~CountedCache() override { ++s_deleted; }
    // Shared by all entries of this class, including the one belonging to the curve that is kept,
    // so each round has to set it back to 0.
    static int s_deleted;
};
int CountedCache::s_deleted = 0;

// Hearing its curve go, makes the curve a cache again, as an evaluation at
// that moment would.
class RecachingAttribute : public GkAttribute {
public:
    explicit RecachingAttribute(GkContext const& context) : GkAttribute(1, GK_ATTR_COPY_KEEP), m_context(context) {}
    // Runs while the curve is being destroyed, so the entry is added after destruction has begun.
    // A single clean-up before the notice would miss it. The cast holds because these tests put
    // the attribute on curves only.
    void Destruction(GkAObject* user) override
    {
        ++m_heard;
        GkCacheMgr::AddToObjectCache(GK_CACHE_CURVE, static_cast<GkCurve*>(user), new (m_context) CountedCache);
    }
    // Held by reference, so the context has to outlive the attribute.
    GkContext const& m_context;
    // Counts the notices, so that a kind of curve that sends none can be told from one that does.
    int m_heard = 0;
};

TEST(GkCurveInterface, EveryKindOfCurveGoingLeavesNoCacheEntryBehind)
{
    // Each curve has a cache when deleted, and an attribute that makes it
    // one more on hearing the destroyed notice, or none: whichever
    // destructor sends the notice, or none does, every entry goes with the
    // curve, each deleted once.
    GkContext context{1000, 200, 200, 200};
    GkCurve* keep = new (context) GkCurve(3); // an entry of another curve stays
    GkCacheMgr::AddToObjectCache(GK_CACHE_CURVE, keep, new (context) CountedCache);
    struct Case {
        const char* kind;
        std::function<GkCurve*()> make;
        // How often the attribute hears the destroyed notice when this kind of curve is deleted:
        // once for the lines, not at all for the B-spline without a record and the bare curve.
        int notices;
    } const cases[] = {
        {"line with its record", [&] { return new (context) GkLine(GkVector3d(0, 0, 0), GkVector3d(1, 2, 0), 3, 1); }, 1},
        {"line without a record", [&] { return new (context) GkLine(GkVector3d(0, 0, 0), GkVector3d(1, 2, 0), 3, 0); }, 1},
        {"B-spline without a record", [&] { return new (context) GkBSplineCurve(3); }, 0},
        {"bare curve", [&] { return new (context) GkCurve(3); }, 0},
    };
    for (auto const& c : cases) {
        // Each kind runs twice, first without and then with the attribute, on a newly made curve.
        for (int attributed = 0; attributed < 2; ++attributed) {
            CountedCache::s_deleted = 0;
            GkCurve* curve = c.make();
            RecachingAttribute* attribute = attributed ? new (context) RecachingAttribute(context) : nullptr;
            if (attribute)
                curve->AddAttribute(attribute);
            GkCacheMgr::AddToObjectCache(GK_CACHE_CURVE, curve, new (context) CountedCache);
            // One entry is that of the kept curve, the other was just added.
            ASSERT_EQ(2u, CurveCacheSize(context)) << c.kind;
            delete curve;
            // Only the kept curve's entry may remain. A leftover from the deleted curve would make
            // it 2, and clearing too much would make it 0.
            EXPECT_EQ(1u, CurveCacheSize(context)) << c.kind << " attributed " << attributed;
            // An attributed line loses its first entry and the one made on the notice, 1 + 1 x 1 =
            // 2. An attributed bare curve sends no notice, so 1 + 1 x 0 = 1. A higher count would
            // mean a double deletion, a lower one a leak.
            EXPECT_EQ(1 + attributed * c.notices, CountedCache::s_deleted) << c.kind << " attributed " << attributed;
            if (attribute) {
                EXPECT_EQ(c.notices, attribute->m_heard) << c.kind;
                // Deleting the curve leaves the attribute alive, which is why its count can still
                // be read and why the test deletes it.
                delete attribute;
            }
        }
    }
    EXPECT_NE(nullptr, GkCacheMgr::GetObjectCache(GK_CACHE_CURVE, keep));
    delete keep;
    EXPECT_EQ(0u, CurveCacheSize(context));
}

} // namespace

namespace {

TEST(GkCurveInterface, CurvesOutsideAContextStartWithoutOne)
{
    // Whatever the memory held before, a curve not made by the context
    // allocation has no context, so its destruction looks up no cache.
    alignas(GkCurve) unsigned char storage[sizeof(GkCurve)];
    // The fill makes a context pointer that the constructor forgot to set come out non-null.
    std::memset(storage, 0xAB, sizeof storage);
    // The global placement form bypasses the context allocation and constructs right in the filled
    // bytes.
    GkCurve* curve = ::new (storage) GkCurve(3);
    EXPECT_EQ(nullptr, curve->GetContext());
    // The storage is a local array, so the destructor is called by hand and nothing is freed.
    curve->~GkCurve();

    // Filled again, because the first curve left its own values behind and the copy constructor
    // needs the same test.
    std::memset(storage, 0xAB, sizeof storage);
    GkCurve source(2);
    GkCurve* copy = ::new (storage) GkCurve(source);
    EXPECT_EQ(nullptr, copy->GetContext());
    copy->~GkCurve();

    GkContext context{1000, 200, 200, 200};
    GkCurve* made = new (context) GkCurve(3);
    EXPECT_EQ(&context, made->GetContext());
    // A copy made through the context allocation does have the context, unlike the copy placed in
    // plain storage above.
    GkCurve* copied = new (context) GkCurve(*made);
    EXPECT_EQ(&context, copied->GetContext());
    delete copied;
    delete made;
}

} // namespace
