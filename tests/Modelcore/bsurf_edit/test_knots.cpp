// Knot and degree editing of B-spline surfaces.

#include "BSurfEditSupport.h"

#include "../../../Modelcore/src/GkBSplineSurfaceInternal.h"
#include "GkCacheMgr.h"

#include <cmath>
#include <cstring>
#include <limits>

using namespace bsurf_edit;

namespace {

// Each test builds its surfaces from this fixture's context and deletes them before returning, so
// the context outlives them.
class BSurfKnots : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
};

// Compared with the whole notice log, so a match means one edit, pre before post, and no other
// notice in between or after.
std::vector<int> const kEditPair = {GK_NOTIFY_PRE_EDIT, GK_NOTIFY_POST_EDIT};

// A knot counts as often as it is repeated: inserting 0.7 twice raises the result by 2, not by 1.
unsigned long KnotCount(GkBSplineSurface const& s, GkSurfParamType dir)
{
    return s.GetNumberNaturalKnots(dir);
}

} // namespace

// Exact edits keep the shape to 1e-12 and send no notice (caches stay).
TEST_F(BSurfKnots, ExactEditsKeepTheShapeWithoutNotices)
{
    // One edit with the direction it acts on. The edit is a callable returning the status, so
    // insertion, refinement and elevation all run through the same checks below.
    struct Case {
        char const* name;
        std::function<long(GkBSplineSurface&)> edit;
        GkSurfParamType dir;
        unsigned long addedKnots;
    };
    // Kept as a named local because the lambda in the table captures it by reference and runs
    // later, inside the loops. The repeated 0.3 counts twice, which is why the list adds 3 knots
    // with only two distinct values.
    GkTA<double> list = Doubles({0.3, 0.3, 0.9});
    std::vector<Case> const cases = {
        {"one knot twice in u", [](GkBSplineSurface& s) { return s.InsertOneKnot(0.7, 2, GK_SURF_PARAM_U); },
         GK_SURF_PARAM_U, 2},
        {"list in v", [&](GkBSplineSurface& s) { return s.InsertKnots(GK_SURF_PARAM_V, list); }, GK_SURF_PARAM_V, 3},
        {"refinement in u",
         [&](GkBSplineSurface& s) { return s.RefineSurface(Doubles({0.1, 0.9}), GK_SURF_PARAM_U); }, GK_SURF_PARAM_U,
         2},
        {"elevation in v", [](GkBSplineSurface& s) { return s.ElevateDegreeInPlace(GK_SURF_PARAM_V, 5); },
         GK_SURF_PARAM_V, 8},
    };
    // Pass 0 uses the bicubic, pass 1 the rational sphere, so every edit is also tried on a
    // surface with weights.
    for (int rational = 0; rational < 2; ++rational) {
        for (auto const& c : cases) {
            SCOPED_TRACE(c.name);
            NoticeSurface* s = Probe(ctx, rational ? Sphere(ctx, 2.0) : Bicubic(ctx));
            // A marker that fits neither test shape. If an edit reset the form or worked it out
            // again, the check after the edit would no longer find the cone.
            s->SetBSplineSurfaceForm(GK_BSPLINE_SURFACE_FORM_CONE);
            std::vector<GkVector3d> const before = Sample(*s);
            unsigned long const knots = KnotCount(*s, c.dir);
            // The degree across the edited direction, taken beforehand to show that the edit stays
            // in its own direction.
            unsigned long const otherDegree =
                s->GetDegree(c.dir == GK_SURF_PARAM_U ? GK_SURF_PARAM_V : GK_SURF_PARAM_U);
            ASSERT_EQ(1000, c.edit(*s));
            EXPECT_TRUE(s->log.empty());
            ExpectSameSamples(before, Sample(*s), 1e-12);
            // Elevation is counted apart because its growth depends on the surface: the bicubic
            // goes from degree 3 to 5 on four distinct knots, 2 * 4 = 8, and the sphere from 2 to
            // 5 on three, 3 * 3 = 9.
            if (std::string(c.name) == "elevation in v") {
                EXPECT_EQ(5UL, s->GetDegree(GK_SURF_PARAM_V));
                // Each distinct knot gains the raise: 0, 1, 2.5, 3 by 2 (the
                // sphere's 0, 0.5, 1 by 3).
                EXPECT_EQ(knots + (rational ? 9UL : 8UL), KnotCount(*s, c.dir));
            } else {
                EXPECT_EQ(knots + c.addedKnots, KnotCount(*s, c.dir));
            }
            EXPECT_EQ(otherDegree, s->GetDegree(c.dir == GK_SURF_PARAM_U ? GK_SURF_PARAM_V : GK_SURF_PARAM_U));
            EXPECT_EQ(GK_BSPLINE_SURFACE_FORM_CONE, s->GetBSplineSurfaceForm());
            EXPECT_EQ(GK_KNOT_TYPE_GENERAL, s->GetKnotType());
            delete s;
        }
    }
}

TEST_F(BSurfKnots, RefusedInsertionIsReportedAndChangesNothing)
{
    GkBSplineSurface* s = Bicubic(ctx);
    // The record's address stands for the unchanged surface: an edit that installed a new record
    // would change it.
    void* const record = s->GetQdNurbPointer();
    ReportCapture capture;
    // Outside the knot range.
    EXPECT_EQ(1001, s->InsertOneKnot(7.0, 1, GK_SURF_PARAM_U));
    EXPECT_EQ(1, capture.Count(1001));
    EXPECT_EQ(record, s->GetQdNurbPointer());
    // This surface has a context but no geometry, so the call has no record to work on and answers
    // 1006 instead of the range error 1001.
    GkBSplineSurface empty;
    empty.OnStack(&ctx);
    capture.Clear();
    EXPECT_EQ(1006, empty.InsertOneKnot(0.5, 1, GK_SURF_PARAM_U));
    delete s;
}

TEST_F(BSurfKnots, DegreeReductionKeepsTheRecordWhenNothingReduces)
{
    // A bicubic with a bumpy net is no quadratic within 1e-9.
    NoticeSurface* s = Probe(ctx, Bicubic(ctx));
    void* const record = s->GetQdNurbPointer();
    // Finding nothing to reduce counts as success, so the status alone can't tell the two outcomes
    // apart; the record, the degree and the empty log do.
    ASSERT_EQ(1000, s->ReduceDegreeInPlace(1e-9, 0, GK_SURF_PARAM_U));
    EXPECT_EQ(record, s->GetQdNurbPointer());
    EXPECT_EQ(3UL, s->GetDegree(GK_SURF_PARAM_U));
    EXPECT_TRUE(s->log.empty());
    // An elevated surface comes back down, between the edit notices.
    std::vector<GkVector3d> const before = Sample(*s);
    // The elevation from 3 to 4 is exact and sends nothing, so the pair found in the log below
    // comes from the reduction alone.
    ASSERT_EQ(1000, s->ElevateDegreeInPlace(GK_SURF_PARAM_U, 4));
    ASSERT_EQ(1000, s->ReduceDegreeInPlace(1e-6, 0, GK_SURF_PARAM_U));
    EXPECT_EQ(3UL, s->GetDegree(GK_SURF_PARAM_U));
    EXPECT_EQ(kEditPair, s->log);
    // The samples date from before the elevation, so this checks the whole round trip 3 to 4 to 3,
    // within the tolerance given to the reduction.
    ExpectSameSamples(before, Sample(*s), 1e-6);
    delete s;
}

TEST_F(BSurfKnots, ElevationToALowerDegreeIsRefused)
{
    GkBSplineSurface* s = Bicubic(ctx);
    ReportCapture capture;
    EXPECT_EQ(1007, s->ElevateDegreeInPlace(GK_SURF_PARAM_U, 2));
    EXPECT_EQ(3UL, s->GetDegree(GK_SURF_PARAM_U));
    // The current degree is the lowest accepted target: 2 is refused on a cubic, while 3 succeeds
    // and leaves it cubic.
    EXPECT_EQ(1000, s->ElevateDegreeInPlace(GK_SURF_PARAM_U, 3));
    delete s;
}

TEST_F(BSurfKnots, InsertKnotsByDistanceRefusesNonPositiveSpacing)
{
    // NaN is listed because each ordered comparison with it is false: a test for d <= 0 would let
    // it pass, while one for !(d > 0) stops it.
    for (double d : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        GkBSplineSurface* s = Bicubic(ctx);
        void* const record = s->GetQdNurbPointer();
        ReportCapture capture;
        EXPECT_EQ(1007, s->InsertKnotsByDistance(GK_SURF_PARAM_U, d));
        EXPECT_EQ(1, capture.Count(1007));
        EXPECT_EQ(record, s->GetQdNurbPointer());
        delete s;
    }
}

TEST_F(BSurfKnots, InsertKnotsByDistance)
{
    // Larger than every interval: nothing happens, the library is not called.
    NoticeSurface* s = Probe(ctx, Bicubic(ctx));
    void* const record = s->GetQdNurbPointer();
    ASSERT_EQ(1000, s->InsertKnotsByDistance(GK_SURF_PARAM_U, 100.0));
    EXPECT_EQ(record, s->GetQdNurbPointer());
    // u spans 0..1.2 (x 0..~1.2 wide plus z) and 1.2..2: a spacing of 0.25
    // gives a few knots per interval, all interior, without changing shape.
    std::vector<GkVector3d> const before = Sample(*s);
    unsigned long const knots = KnotCount(*s, GK_SURF_PARAM_U);
    ASSERT_EQ(1000, s->InsertKnotsByDistance(GK_SURF_PARAM_U, 0.25));
    // At least three new knots are required.
    EXPECT_GT(KnotCount(*s, GK_SURF_PARAM_U), knots + 2);
    // The v direction keeps its ten knots: 0 and 3 four times each for degree 3, plus 1 and 2.5
    // once.
    EXPECT_EQ(KnotCount(*s, GK_SURF_PARAM_V), 10UL);
    ExpectSameSamples(before, Sample(*s), 1e-12);
    EXPECT_TRUE(s->log.empty());
    delete s;
}

TEST_F(BSurfKnots, RemoveKnotsWithoutADirectionDoesNothing)
{
    NoticeSurface* s = Probe(ctx, Bicubic(ctx));
    void* const record = s->GetQdNurbPointer();
    ReportCapture capture;
    // The two zeros switch off removal in u and in v. With neither direction chosen the call
    // succeeds without a report, a notice or a new record.
    EXPECT_EQ(1000, s->RemoveKnots(1e-6, 0, 0, nullptr, nullptr));
    EXPECT_EQ(record, s->GetQdNurbPointer());
    EXPECT_TRUE(capture.codes.empty());
    EXPECT_TRUE(s->log.empty());
    delete s;
}

TEST_F(BSurfKnots, RemovalUndoesAnInsertion)
{
    // Pass 0 gives no candidate list, pass 1 names only 1.7. Both must end at the starting count,
    // so without a list the surface's own knots have to survive the 1e-9 tolerance too.
    for (int withList = 0; withList < 2; ++withList) {
        NoticeSurface* s = Probe(ctx, Bicubic(ctx));
        std::vector<GkVector3d> const before = Sample(*s);
        unsigned long const knots = KnotCount(*s, GK_SURF_PARAM_V);
        ASSERT_EQ(1000, s->InsertOneKnot(1.7, 1, GK_SURF_PARAM_V));
        ASSERT_EQ(knots + 1, KnotCount(*s, GK_SURF_PARAM_V));
        GkTA<double> candidates = Doubles({1.7});
        ASSERT_EQ(1000, s->RemoveKnots(1e-9, 0, 1, nullptr, withList ? &candidates : nullptr));
        EXPECT_EQ(knots, KnotCount(*s, GK_SURF_PARAM_V));
        // The insertion was silent, so this pair belongs to the removal, which is bound by a
        // tolerance and therefore announced as an edit.
        EXPECT_EQ(kEditPair, s->log);
        ExpectSameSamples(before, Sample(*s), 1e-9);
        delete s;
    }
    NoticeSurface* s = Probe(ctx, Bicubic(ctx));
    ASSERT_EQ(1000, s->InsertOneKnot(0.5, 2, GK_SURF_PARAM_U));
    unsigned long removed = 0;
    // The last argument returns how many occurrences were really taken out. Both copies of 0.5 go
    // in one call, under a single pair of notices.
    ASSERT_EQ(1000, s->RemoveOneKnot(0.5, 2, GK_SURF_PARAM_U, 1e-9, removed));
    EXPECT_EQ(2UL, removed);
    EXPECT_EQ(kEditPair, s->log);
    delete s;
}

// The other surface lives in another context: its old record goes back to
// its own pool (the sanitizer build checks the frees).
TEST_F(BSurfKnots, SyncronizeMakesTwoSurfacesCompatibleInTheirOwnPools)
{
    // Declared before the surfaces and destroyed at the end of the test, after b has been deleted,
    // so b never outlives its context.
    GkContext other{1000, 200, 200, 200};
    GkBSplineSurface* a = Bicubic(ctx);
    GkBSplineSurface* b = Sphere(other, 1.0);
    ASSERT_EQ(1000, a->ElevateDegreeInPlace(GK_SURF_PARAM_U, 3));
    std::vector<GkVector3d> const beforeA = Sample(*a);
    ASSERT_EQ(1000, a->SyncronizeSurfaceKnots(b, GK_SURF_PARAM_U));
    // Although the call names u, both directions are compared: degrees, knot values and
    // multiplicities must agree in u and in v.
    for (GkSurfParamType dir : {GK_SURF_PARAM_U, GK_SURF_PARAM_V}) {
        EXPECT_EQ(a->GetDegree(dir), b->GetDegree(dir));
        GkTA<double> ka(0, nullptr, 0), kb(0, nullptr, 0);
        GkTA<unsigned long> ma(0, nullptr, 0), mb(0, nullptr, 0);
        a->GetKnots(dir, ka, &ma);
        b->GetKnots(dir, kb, &mb);
        // Asserted before the loop, since the loop indexes both surfaces' arrays with a's size.
        ASSERT_EQ(ka.GetSize(), kb.GetSize());
        for (unsigned long i = 0; i < ka.GetSize(); ++i) {
            EXPECT_NEAR(ka[i], kb[i], 1e-12);
            EXPECT_EQ(ma[i], mb[i]);
        }
    }
    ExpectSameSamples(beforeA, Sample(*a), 1e-9);
    // The sphere still lies on its sphere.
    for (GkVector3d const& p : Sample(*b))
        EXPECT_NEAR(1.0, p.Length(), 1e-9);
    delete b;
    delete a;
}

// Exact insertion keeps the cached patches; a reversal drops them.
TEST_F(BSurfKnots, CachesSurviveExactEditsOnly)
{
    GkBSplineSurface* s = Bicubic(ctx);
    ASSERT_NE(nullptr, GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_SURFACE, s));
    ASSERT_EQ(1000, s->InsertOneKnot(0.4, 1, GK_SURF_PARAM_U));
    ASSERT_EQ(1000, s->ElevateDegreeInPlace(GK_SURF_PARAM_V, 4));
    // This call only looks the cache up, unlike the creating call above, so a non-null result
    // shows that the entry outlived both exact edits.
    EXPECT_NE(nullptr, GkCacheMgr::GetObjectCache(GK_CACHE_SURFACE, s));
    ASSERT_EQ(1000, s->Reverse(GK_SURF_PARAM_V));
    EXPECT_EQ(nullptr, GkCacheMgr::GetObjectCache(GK_CACHE_SURFACE, s));
    delete s;
}

namespace {

// The records' degrees, knots and poles (weights included) are the same bits.
void ExpectSameRecord(GkBSplineSurface const& a, GkBSplineSurface const& b)
{
    qd_surface const* x = Rec(&a);
    qd_surface const* y = Rec(&b);
    ASSERT_EQ(x->degree_u, y->degree_u);
    ASSERT_EQ(x->degree_v, y->degree_v);
    ASSERT_EQ(x->knotvector_u->last, y->knotvector_u->last);
    ASSERT_EQ(x->knotvector_v->last, y->knotvector_v->last);
    ASSERT_EQ(x->net->last_u, y->net->last_u);
    ASSERT_EQ(x->net->last_v, y->net->last_v);
    // Bytes are compared, with no tolerance, so even 0.0 and -0.0 would differ. The field last is
    // an index, hence the + 1: last = 9 means ten knots.
    EXPECT_EQ(0, std::memcmp(x->knotvector_u->knots, y->knotvector_u->knots,
                             sizeof(double) * (x->knotvector_u->last + 1)));
    EXPECT_EQ(0, std::memcmp(x->knotvector_v->knots, y->knotvector_v->knots,
                             sizeof(double) * (x->knotvector_v->last + 1)));
    for (int i = 0; i <= x->net->last_u; ++i)
        for (int j = 0; j <= x->net->last_v; ++j)
            EXPECT_EQ(0, std::memcmp(&x->net->rows[i][j], &y->net->rows[i][j], sizeof(qd_cpoint)))
                << "pole " << i << " " << j;
}

} // namespace

// Knots inserted in turn in one pass give the net of the single insertions
// to the bit; a run that one of them would refuse, or whose install would
// merge a knot into a neighbour, is declined and leaves the surface as it was.
TEST_F(BSurfKnots, KnotsInsertedInTurnAreTheSingleInsertionsBitForBit)
{
    // A run lists pairs of knot value and number of insertions, in the order they are applied;
    // taken tells whether the single pass has to accept it.
    struct Case {
        char const* name;
        bool rational;
        GkSurfParamType dir;
        std::vector<std::pair<double, unsigned long>> run;
        bool taken;
    };
    // Multiplicity may reach the degree but not pass it. In the bicubic's u, 1.2 is there once, so
    // two more give 3 and are taken, while three more give 4 and are declined. The sphere has
    // degree 2 in u: 0.6 inserted twice just fits, but 0.25 is already full.
    std::vector<Case> const cases = {
        {"u: new knots, an old one raised, one twice", false, GK_SURF_PARAM_U,
         {{0.4, 1}, {1.2, 2}, {1.7, 1}, {0.4, 1}}, true},
        {"v: out of order, three at once", false, GK_SURF_PARAM_V, {{2.9, 3}, {0.3, 1}, {1.0, 1}}, true},
        {"rational u: one knot to full multiplicity", true, GK_SURF_PARAM_U,
         {{0.1, 2}, {0.6, 1}, {0.6, 1}, {0.9, 1}}, true},
        {"rational v", true, GK_SURF_PARAM_V, {{0.3, 1}, {0.7, 2}}, true},
        {"beyond the degree on the second", false, GK_SURF_PARAM_U, {{0.5, 1}, {1.2, 3}}, false},
        {"outside the range", false, GK_SURF_PARAM_V, {{0.5, 1}, {3.5, 1}}, false},
        {"within 1e-12 of the previous", false, GK_SURF_PARAM_U, {{0.5, 1}, {0.5 + 4e-13, 1}}, false},
        {"rational: an old knot beyond the degree", true, GK_SURF_PARAM_U, {{0.25, 1}}, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Three equal surfaces: one takes the insertions singly as the reference, one takes them
        // in a single pass, and one stays as built to compare with after a declined run.
        GkBSplineSurface* single = c.rational ? Sphere(ctx, 2.0) : Bicubic(ctx);
        GkBSplineSurface* inTurn = c.rational ? Sphere(ctx, 2.0) : Bicubic(ctx);
        GkBSplineSurface* untouched = c.rational ? Sphere(ctx, 2.0) : Bicubic(ctx);
        GkTA<double> knots(0, nullptr, 0);
        GkTA<unsigned long> counts(0, nullptr, 0);
        unsigned long added = 0;
        bool singleOk = true;
        for (auto const& k : c.run) {
            knots.Add(k.first);
            counts.Add(k.second);
            added += k.second;
            // The && skips the remaining insertions once one has been refused.
            singleOk = singleOk && single->InsertOneKnot(k.first, k.second, c.dir) == 1000;
        }
        // Adding both directions' last indices avoids choosing by direction: only the edited one
        // grows, so the sum must rise by exactly the number of knots added.
        unsigned long const before = Rec(untouched)->knotvector_u->last + Rec(untouched)->knotvector_v->last;
        long const status = gkbsurf_InsertKnotsInTurn(*inTurn, c.dir, knots, counts);
        if (c.taken) {
            ASSERT_TRUE(singleOk);
            ASSERT_EQ(1000, status);
            EXPECT_EQ(before + added,
                      (unsigned long)(Rec(inTurn)->knotvector_u->last + Rec(inTurn)->knotvector_v->last));
            ExpectSameRecord(*single, *inTurn);
        } else {
            // Only the failure is required, not a certain code. In the declined runs of two knots
            // the first, 0.5, is valid by itself, so the comparison with the untouched surface
            // also shows that no partial result stays behind.
            EXPECT_NE(1000, status);
            ExpectSameRecord(*untouched, *inTurn);
        }
        delete untouched;
        delete inTurn;
        delete single;
    }
}
