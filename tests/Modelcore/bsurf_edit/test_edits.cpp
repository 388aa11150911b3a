// Parameter-space edits and transforms of B-spline surfaces.

#include "BSurfEditSupport.h"

#include "GkBSplineCurve.h"
#include "../../../Modelcore/src/GkBSplineSurfaceInternal.h"

#include <cmath>
#include <cstring>

using namespace bsurf_edit;

namespace {

// Edits a surface and compares it with an untouched twin at the parameters where each point should
// now lie. Probe surfaces log their notices, so a test can also require that a successful edit
// sends one pair and a refused edit sends none and changes nothing. Where an edit has a shortcut,
// its record is compared bit by bit with the one produced by the longer route. Each test deletes
// the surfaces and curves it creates, and pointers are reset to null before a call whose refusal
// is checked through them.
class BSurfEdits : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
};

// The whole log that one successful edit may leave. Comparing vectors checks the order and also
// that neither notice is sent twice.
std::vector<int> const kEditPair = {GK_NOTIFY_PRE_EDIT, GK_NOTIFY_POST_EDIT};

} // namespace

TEST_F(BSurfEdits, ReverseMapsUToTheMirroredParameter)
{
    for (GkSurfParamType dir : {GK_SURF_PARAM_U, GK_SURF_PARAM_V}) {
        GkBSplineSurface* original = Bicubic(ctx);
        // Probe copies the fixture surface and deletes it, so the original used for comparison has
        // to come from a call of its own.
        NoticeSurface* s = Probe(ctx, Bicubic(ctx));
        ASSERT_EQ(1000, s->Reverse(dir));
        EXPECT_EQ(kEditPair, s->log);
        // u in [0, 2], v in [0, 3].
        for (double u : {0.0, 0.4, 1.2, 1.9})
            for (double v : {0.0, 1.1, 2.9}) {
                // Only the chosen direction is mirrored and the domain stays the same. After
                // reversing u, for example, the point at u = 0.4 is the original's point at u =
                // 1.6.
                GkVector3d const expected = dir == GK_SURF_PARAM_U ? At(*original, 2.0 - u, v) : At(*original, u, 3.0 - v);
                ExpectNear(At(*s, u, v), expected, 1e-12);
            }
        delete s;
        delete original;
    }
}

TEST_F(BSurfEdits, ReverseFailureLeavesSurfaceAndSendsNoNotice)
{
    NoticeSurface* s = Probe(ctx, Bicubic(ctx));
    // Knots that run backwards are refused by the library.
    qd_knotvector* ku = Rec(s)->knotvector_u;
    // Written straight into the record, past the surface's own operations, so this change sends no
    // notice and the log stays empty until Reverse is called.
    ku->knots[ku->last] = -5.0;
    ReportCapture capture;
    EXPECT_EQ(1001, s->Reverse(GK_SURF_PARAM_U));
    EXPECT_TRUE(s->log.empty());
    EXPECT_EQ(1, capture.Count(1001));
    // Both ends still hold their old values, so the refusal came before the knots were mirrored,
    // even in part.
    EXPECT_EQ(-5.0, ku->knots[ku->last]);
    EXPECT_EQ(0.0, ku->knots[0]);
    // Puts the valid end knot back before the surface is deleted.
    ku->knots[ku->last] = 2.0;
    delete s;
}

TEST_F(BSurfEdits, ReparameterizeMapsBothRangesAndPairsTheNotices)
{
    GkBSplineSurface* original = Bicubic(ctx);
    NoticeSurface* s = Probe(ctx, Bicubic(ctx));
    // The corners are (u min, v min) and (u max, v max). The u range [0, 2] is stretched by 2 to
    // [10, 14], while the v range [0, 3] is only shifted to [-1, 2]; u = 1.7 thus moves to 13.4.
    GkExtent2d const target(GkVector2d(10.0, -1.0), GkVector2d(14.0, 2.0));
    ASSERT_EQ(1000, s->Reparameterize(target));
    EXPECT_EQ(kEditPair, s->log);
    GkExtent2d const d = s->GetNaturalUVDomain();
    EXPECT_DOUBLE_EQ(10.0, d.GetMin().x);
    EXPECT_DOUBLE_EQ(14.0, d.GetMax().x);
    EXPECT_DOUBLE_EQ(-1.0, d.GetMin().y);
    EXPECT_DOUBLE_EQ(2.0, d.GetMax().y);
    // u' = 10 + 2u, v' = -1 + v.
    for (double u : {0.0, 0.5, 1.7})
        for (double v : {0.2, 2.5})
            ExpectNear(At(*s, 10.0 + 2.0 * u, -1.0 + v), At(*original, u, v), 1e-12);
    delete s;
    delete original;
}

TEST_F(BSurfEdits, ReparameterizeRefusalsLeaveTheSurfaceAndSendNothing)
{
    NoticeSurface* s = Probe(ctx, Bicubic(ctx));
    std::vector<GkVector3d> const before = Sample(*s);
    ReportCapture capture;
    // An empty v range cannot be mapped onto: u must not be changed either.
    EXPECT_EQ(1001, s->Reparameterize(GkExtent2d(GkVector2d(5.0, 1.0), GkVector2d(6.0, 1.0))));
    EXPECT_TRUE(s->log.empty());
    // The u range given was valid, so a method that handled u first and then failed on v would
    // leave 5 here.
    EXPECT_EQ(0.0, s->GetNaturalUVDomain().GetMin().x);
    // A tolerance of zero asks for identical values, not just close ones.
    ExpectSameSamples(before, Sample(*s), 0.0);
    delete s;

    // This surface has no record. It is a local object, not one made with new (ctx), so it is
    // given the context through OnStack.
    GkBSplineSurface empty;
    empty.OnStack(&ctx);
    // Drops the report of the earlier refusal, so the count below belongs to the next call.
    capture.Clear();
    EXPECT_EQ(1006, empty.Reparameterize(GkExtent2d(GkVector2d(0, 0), GkVector2d(1, 1))));
    EXPECT_EQ(1, capture.Count(1006));
}

TEST_F(BSurfEdits, SwapUVExchangesDirections)
{
    // The first pass takes a plain net, the second a rational one whose weights have to move along
    // with the points.
    for (int rational = 0; rational < 2; ++rational) {
        GkBSplineSurface* original = rational ? Sphere(ctx, 2.0) : Bicubic(ctx);
        GkBSplineSurface* s = rational ? Sphere(ctx, 2.0) : Bicubic(ctx);
        ASSERT_EQ(1000, s->SwapUV());
        EXPECT_EQ(original->GetDegree(GK_SURF_PARAM_U), s->GetDegree(GK_SURF_PARAM_V));
        EXPECT_EQ(original->GetDegree(GK_SURF_PARAM_V), s->GetDegree(GK_SURF_PARAM_U));
        EXPECT_EQ(original->GetNumberControlPoints(GK_SURF_PARAM_U), s->GetNumberControlPoints(GK_SURF_PARAM_V));
        EXPECT_EQ(original->GetNumberControlPoints(GK_SURF_PARAM_V), s->GetNumberControlPoints(GK_SURF_PARAM_U));
        EXPECT_EQ(original->IsRational(), s->IsRational());
        GkExtent2d const d = original->GetNaturalUVDomain();
        for (double a : Fractions())
            for (double b : Fractions()) {
                GkVector2d const uv = d.Evaluate(a, b);
                // The arguments change places on the swapped surface: the point the original has
                // at (0.4, 2.9) is found at (2.9, 0.4).
                ExpectNear(At(*s, uv.y, uv.x), At(*original, uv.x, uv.y), 1e-12);
            }
        delete s;
        delete original;
    }
}

TEST_F(BSurfEdits, SwapUVWritesWhatTheRoundTripThroughTheCanonicalFormWrites)
{
    // SwapUV against GetCanonical, the net turned over by hand, SetCanonical:
    // the same record to the bit, the same notices, twice over (back again).
    // Plain and weighted nets, weights far apart (their points do not come
    // back to the bit from the weighted ones), weights of one and of two
    // (made plain), a double interior knot, and an end run past the degree
    // (which the round trip changes, and takes the whole way).
    struct Case {
        char const* name;
        unsigned long uDegree, vDegree;
        // Distinct knot values, with the number of repetitions of each at the same position in
        // uMult and vMult.
        std::vector<double> uKnots, vKnots;
        std::vector<unsigned long> uMult, vMult;
        int weights; // 0 none, 1 all one, 2 all two, 3 far apart
    } const cases[] = {
        {"bicubic", 3, 3, {0, 0.4, 1}, {0, 2}, {4, 1, 4}, {4, 4}, 0},
        {"weights far apart", 2, 3, {0, 0.3, 0.7, 1}, {0, 0.5, 1}, {3, 1, 1, 3}, {4, 1, 4}, 3},
        {"weights of one", 2, 1, {0, 1}, {-1, 2, 3}, {3, 3}, {2, 1, 2}, 1},
        {"weights of two", 1, 2, {0, 1}, {0, 0.5, 1}, {2, 2}, {3, 1, 3}, 2},
        {"a double knot", 2, 2, {0, 0.5, 1}, {0, 0.25, 0.5, 0.75, 1}, {3, 2, 3}, {3, 2, 2, 2, 3}, 3},
        {"an end run past the degree", 1, 2, {0, 1}, {0, 0.5, 1}, {3, 2}, {3, 1, 3}, 3},
    };
    // Picked by (3 * i + j) % 7, so neighbouring points get weights of very different size.
    double const far[] = {0.0013, 7.1, 99.9, 0.37, 3.3, 0.011, 41.0};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        GkTA<double> uKnots(0, nullptr, 0), vKnots(0, nullptr, 0);
        GkTA<unsigned long> uMult(0, nullptr, 0), vMult(0, nullptr, 0);
        unsigned long nu = 0, nv = 0;
        for (std::size_t i = 0; i < c.uKnots.size(); ++i) {
            uKnots.Add(c.uKnots[i]);
            uMult.Add(c.uMult[i]);
            nu += c.uMult[i];
        }
        for (std::size_t i = 0; i < c.vKnots.size(); ++i) {
            vKnots.Add(c.vKnots[i]);
            vMult.Add(c.vMult[i]);
            nv += c.vMult[i];
        }
        // The number of control points is the sum of the multiplicities minus the degree minus 1.
        // The double-knot case has 3 + 2 + 3 - 3 = 5 in u and 12 - 3 = 9 in v.
        nu -= c.uDegree + 1;
        nv -= c.vDegree + 1;
        GkTA<GkVector3d> points(0, nullptr, 0);
        GkTA<double> weights(0, nullptr, 0);
        for (unsigned long i = 0; i < nu; ++i)
            for (unsigned long j = 0; j < nv; ++j) {
                // The points are listed with v running fastest, so point (i, j) has the index i *
                // nv + j. The code that turns the net over relies on this order.
                points.Add(GkVector3d(0.3 * i + 0.1 * j, std::sin(0.7 * i + 1.3 * j), 0.37 * i * j - 0.2));
                // Indexed by the weights field of the case. Index 0 also adds ones, but the array
                // is not passed on in that case.
                double const w[] = {1.0, 1.0, 2.0, far[(3 * i + j) % 7]};
                weights.Add(w[c.weights]);
            }
        // Called twice with the same input, so the two surfaces start out equal and any later
        // difference comes from the edit. A failure is recorded with EXPECT, since ASSERT does not
        // work in a function that returns a value.
        auto make = [&]() {
            GkBSplineSurface* made = nullptr;
            EXPECT_EQ(1000, GkBSplineSurface::CreateCanonical(ctx, c.uDegree, c.vDegree, points,
                                                              GK_BSPLINE_SURFACE_FORM_GENERAL, uMult, vMult, uKnots,
                                                              vKnots, GK_KNOT_TYPE_GENERAL,
                                                              c.weights ? &weights : nullptr, nullptr, made));
            return Probe(ctx, made);
        };
        NoticeSurface* expected = make();
        NoticeSurface* swapped = make();
        if (c.weights == 3) {
            // Weighted points as a fit leaves them, not products of a weight:
            // about one coordinate in ten comes back from its quotient by the
            // weight times the weight again one bit off.
            std::vector<double> knotsU, knotsV, hom;
            // Writes each knot as often as its multiplicity says: {0, 0.5, 1} with {3, 2, 3}
            // becomes 0, 0, 0, 0.5, 0.5, 1, 1, 1.
            for (std::size_t i = 0; i < c.uKnots.size(); ++i)
                knotsU.insert(knotsU.end(), c.uMult[i], c.uKnots[i]);
            for (std::size_t i = 0; i < c.vKnots.size(); ++i)
                knotsV.insert(knotsV.end(), c.vMult[i], c.vKnots[i]);
            for (unsigned long i = 0; i < nu; ++i)
                for (unsigned long j = 0; j < nv; ++j) {
                    // Stays between 0.2 and 3.1, so no weight is zero or negative.
                    double const w = 0.2 + 2.9 * std::fabs(std::sin(2.1 * i + 0.7 * j + 0.3));
                    // Four numbers for each point, the weight last. The steps passed to SetExpert
                    // follow from this: 4 from one v to the next and nv * 4 from one u to the
                    // next.
                    hom.insert(hom.end(), {5.0 * std::sin(1.7 * i + 0.3 * j + 1.0),
                                           3.0 * std::cos(0.9 * i + 1.1 * j), std::sin(2.3 * i * j + 0.5), w});
                }
            // Both surfaces receive the same data, otherwise the comparison below would mean
            // nothing.
            for (NoticeSurface* s : {expected, swapped})
                ASSERT_EQ(1000, s->SetExpert(c.uDegree, c.vDegree, GK_BSPLINE_SURFACE_FORM_GENERAL,
                                             GK_END_KNOTS_COMPLETE, knotsU.size(), knotsU.data(), knotsV.size(),
                                             knotsV.data(), GK_POINT_FORM_HOMOGENEOUS, nv * 4, 4, hom.data()));
        }
        // The second turn starts from the swapped surfaces and brings them back, so each direction
        // is also tested in the other's place.
        for (int turn = 0; turn < 2; ++turn) {
            SCOPED_TRACE(turn);
            unsigned long uDegree = 0, vDegree = 0;
            GkTA<GkVector3d> net(0, nullptr, 0), turnedNet(0, nullptr, 0);
            GkBSplineSurfaceForm form;
            GkTA<unsigned long> um(0, nullptr, 0), vm(0, nullptr, 0);
            GkTA<double> uk(0, nullptr, 0), vk(0, nullptr, 0), w(0, nullptr, 0), turnedW(0, nullptr, 0);
            GkKnotType knotType;
            // Reads the surface as it is in this turn, so the degrees, knots and counts are
            // already exchanged when the second turn begins.
            ASSERT_EQ(1000, expected->GetCanonical(uDegree, vDegree, net, form, um, vm, uk, vk, knotType, w));
            unsigned long const a = expected->GetNumberControlPoints(GK_SURF_PARAM_U);
            unsigned long const b = expected->GetNumberControlPoints(GK_SURF_PARAM_V);
            turnedNet.SetSize(a * b);
            // A plain surface returns no weights, and turnedW then stays empty too.
            if (w.GetSize())
                turnedW.SetSize(a * b);
            for (unsigned long i = 0; i < a; ++i)
                for (unsigned long j = 0; j < b; ++j) {
                    // Point (i, j) moves to (j, i), and the row length changes from b to a. With a
                    // = 5 and b = 9, point (1, 3) goes from index 12 to index 16.
                    turnedNet[j * a + i] = net[i * b + j];
                    if (w.GetSize())
                        turnedW[j * a + i] = w[i * b + j];
                }
            // Forgets the notices of the set-up and of the previous turn, so each log holds just
            // the edit that follows.
            expected->log.clear();
            swapped->log.clear();
            // The degrees, multiplicities and knots are passed in exchanged order, to match the
            // net that was turned over.
            ASSERT_EQ(1000, expected->SetCanonical(vDegree, uDegree, turnedNet, form, vm, um, vk, uk, knotType,
                                                   &turnedW));
            ASSERT_EQ(1000, swapped->SwapUV());
            EXPECT_EQ(kEditPair, swapped->log);
            EXPECT_EQ(expected->log, swapped->log);
            EXPECT_EQ(expected->GetBSplineSurfaceForm(), swapped->GetBSplineSurfaceForm());
            EXPECT_EQ(expected->GetKnotType(), swapped->GetKnotType());
            qd_surface const* x = Rec(expected);
            qd_surface const* y = Rec(swapped);
            // The sizes are asserted before the memory comparisons, which would otherwise read
            // past the end of the shorter array.
            ASSERT_EQ(x->degree_u, y->degree_u);
            ASSERT_EQ(x->degree_v, y->degree_v);
            ASSERT_EQ(x->knotvector_u->last, y->knotvector_u->last);
            ASSERT_EQ(x->knotvector_v->last, y->knotvector_v->last);
            // Compares bits, not values, so it is stricter than ==: 0.0 and -0.0 would count as
            // different.
            EXPECT_EQ(0, std::memcmp(x->knotvector_u->knots, y->knotvector_u->knots,
                                     sizeof(double) * (x->knotvector_u->last + 1)));
            EXPECT_EQ(0, std::memcmp(x->knotvector_v->knots, y->knotvector_v->knots,
                                     sizeof(double) * (x->knotvector_v->last + 1)));
            ASSERT_EQ(x->net->last_u, y->net->last_u);
            ASSERT_EQ(x->net->last_v, y->net->last_v);
            // last_u and last_v are the highest indices, hence the <= and the + 1. The rows are
            // reached through separate pointers, so each is compared on its own.
            for (int i = 0; i <= x->net->last_u; ++i)
                EXPECT_EQ(0, std::memcmp(x->net->rows[i], y->net->rows[i], sizeof(qd_cpoint) * (x->net->last_v + 1)))
                    << "row " << i;
        }
        delete swapped;
        delete expected;
    }
}

TEST_F(BSurfEdits, ANetMadeTurnedOverIsTheNetMadeThenSwapped)
{
    // Plain and weighted nets, with and without a domain, and knots within
    // 1e-12 of each other, which the made surface pulls together. Knots the
    // record keeps as given make the turned-over net at once; a run longer
    // than the degree, inside or at an end, a domain within the knots and
    // near knots change the record, which is then read back. Weights far
    // from one do not come back to the bit from the record's weighted points.
    struct Case {
        // Shown by SCOPED_TRACE with a failure, so the case can be told from the message.
        char const* name;
        unsigned long uDegree, vDegree;
        std::vector<double> uKnots, vKnots;
        std::vector<unsigned long> uMult, vMult;
        int weights; // 0 none, 1 all one, 2 varying, 3 all two, 4 within 1e-12 of one, 5 far apart
        int domain;  // 0 none, 1 the knots' own range, 2 a range within it
    } const cases[] = {
        {"bilinear", 1, 1, {0, 1}, {0, 1}, {2, 2}, {2, 2}, 0, 0},
        {"quadratic by cubic", 2, 3, {0, 0.5, 1}, {0, 1}, {3, 1, 3}, {4, 4}, 0, 1},
        {"weighted arcs", 1, 2, {0, 1}, {0, 0.25, 0.5, 0.75, 1}, {2, 2}, {3, 2, 2, 2, 3}, 2, 1},
        {"weights of one", 2, 1, {0, 1}, {-1, 2, 3}, {3, 3}, {2, 1, 2}, 1, 0},
        {"near knots", 2, 2, {0, 0.5, 0.5 + 4e-13, 1}, {0, 1}, {3, 1, 1, 3}, {3, 3}, 2, 1},
        {"weights of two", 1, 2, {0, 1}, {0, 0.5, 1}, {2, 2}, {3, 1, 3}, 3, 1},
        {"weights near one", 2, 2, {0, 0.5, 1}, {0, 1}, {3, 2, 3}, {3, 3}, 4, 0},
        {"weights far apart", 2, 2, {0, 0.3, 1}, {0, 0.6, 1}, {3, 1, 3}, {3, 2, 3}, 5, 1},
        {"an interior run past the degree", 2, 2, {0, 0.5, 1}, {0, 1}, {3, 3, 3}, {3, 3}, 2, 1},
        {"an end run past the degree", 1, 2, {0, 1}, {0, 0.5, 1}, {3, 2}, {3, 1, 3}, 2, 0},
        {"a domain within the knots", 2, 1, {0, 0.5, 1}, {0, 1}, {3, 1, 3}, {2, 2}, 2, 2},
    };
    double const far[] = {0.0013, 7.1, 99.9, 0.37, 3.3, 0.011, 41.0};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        GkTA<double> uKnots(0, nullptr, 0), vKnots(0, nullptr, 0);
        GkTA<unsigned long> uMult(0, nullptr, 0), vMult(0, nullptr, 0);
        unsigned long nu = 0, nv = 0;
        for (std::size_t i = 0; i < c.uKnots.size(); ++i) {
            uKnots.Add(c.uKnots[i]);
            uMult.Add(c.uMult[i]);
            nu += c.uMult[i];
        }
        for (std::size_t i = 0; i < c.vKnots.size(); ++i) {
            vKnots.Add(c.vKnots[i]);
            vMult.Add(c.vMult[i]);
            nv += c.vMult[i];
        }
        // The same count as the knots imply in any B-spline. The weighted arcs have 4 - 2 = 2
        // points in u and 12 - 3 = 9 in v.
        nu -= c.uDegree + 1;
        nv -= c.vDegree + 1;
        GkTA<GkVector3d> points(0, nullptr, 0);
        GkTA<double> weights(0, nullptr, 0);
        for (unsigned long i = 0; i < nu; ++i)
            for (unsigned long j = 0; j < nv; ++j) {
                points.Add(GkVector3d(0.3 * i + 0.1 * j, std::sin(0.7 * i + 1.3 * j), 0.37 * i * j - 0.2));
                // With kind 0 nothing is added and the array stays empty. Kind 2 cycles through 1,
                // 1/1.3 and 1/1.6, and kind 4 through 1, 1 + 1e-13 and 1 + 2e-13, which are not
                // exactly one but lie within 1e-12 of it.
                if (c.weights == 1)
                    weights.Add(1.0);
                else if (c.weights == 2)
                    weights.Add(1.0 / (1.0 + 0.3 * ((i + 2 * j) % 3)));
                else if (c.weights == 3)
                    weights.Add(2.0);
                else if (c.weights == 4)
                    weights.Add(1.0 + 1e-13 * ((i + j) % 3));
                else if (c.weights == 5)
                    weights.Add(far[(3 * i + j) % 7]);
            }
        // A domain is the knots' own range, as the revolutions pass it, or
        // one that starts a quarter in.
        double const uStart = c.domain == 2 ? 0.75 * c.uKnots.front() + 0.25 * c.uKnots.back() : c.uKnots.front();
        // Kind 2 narrows only u: its knots run from 0 to 1, so the domain starts at 0.25. The v
        // range is always that of the knots.
        GkExtent2d const domain(GkVector2d(uStart, c.vKnots.front()), GkVector2d(c.uKnots.back(), c.vKnots.back()));
        // Null means that no domain is given, which is a different input from a domain equal to
        // the knot range.
        GkExtent2d const* range = c.domain ? &domain : nullptr;
        GkBSplineSurface* expected = nullptr;
        // The reference takes the long way, first the surface as described and then SwapUV. An
        // empty weight array is passed here for the plain cases, not a null pointer.
        ASSERT_EQ(1000, GkBSplineSurface::CreateCanonical(ctx, c.uDegree, c.vDegree, points,
                                                          GK_BSPLINE_SURFACE_FORM_REVOLUTION, uMult, vMult, uKnots,
                                                          vKnots, GK_KNOT_TYPE_GENERAL, &weights, range, expected));
        ASSERT_EQ(1000, expected->SwapUV());
        GkBSplineSurface* made = nullptr;
        // Takes the same arguments in the same order as CreateCanonical above. The exchange of u
        // and v is done inside, so a caller must not swap them beforehand.
        ASSERT_EQ(1000, gkbsurf_CreateCanonicalSwapped(ctx, c.uDegree, c.vDegree, points,
                                                       GK_BSPLINE_SURFACE_FORM_REVOLUTION, uMult, vMult, uKnots,
                                                       vKnots, GK_KNOT_TYPE_GENERAL, &weights, range, made));
        // The form and knot type are compared separately, because the record comparison below does
        // not cover them.
        EXPECT_EQ(expected->GetBSplineSurfaceForm(), made->GetBSplineSurfaceForm());
        EXPECT_EQ(expected->GetKnotType(), made->GetKnotType());
        qd_surface const* a = Rec(expected);
        qd_surface const* b = Rec(made);
        ASSERT_EQ(a->degree_u, b->degree_u);
        ASSERT_EQ(a->degree_v, b->degree_v);
        ASSERT_EQ(a->knotvector_u->last, b->knotvector_u->last);
        ASSERT_EQ(a->knotvector_v->last, b->knotvector_v->last);
        EXPECT_EQ(0, std::memcmp(a->knotvector_u->knots, b->knotvector_u->knots,
                                 sizeof(double) * (a->knotvector_u->last + 1)));
        EXPECT_EQ(0, std::memcmp(a->knotvector_v->knots, b->knotvector_v->knots,
                                 sizeof(double) * (a->knotvector_v->last + 1)));
        ASSERT_EQ(a->net->last_u, b->net->last_u);
        ASSERT_EQ(a->net->last_v, b->net->last_v);
        // Checks the direction on its own, without the reference: the v count of the input must
        // now be the u count. For the weighted arcs that makes the last index 8. The domain never
        // cuts v, so nv also holds in the narrowed case.
        EXPECT_EQ((int)nv - 1, b->net->last_u);
        for (int i = 0; i <= a->net->last_u; ++i)
            EXPECT_EQ(0, std::memcmp(a->net->rows[i], b->net->rows[i], sizeof(qd_cpoint) * (a->net->last_v + 1)))
                << "row " << i;
        delete made;
        delete expected;
    }
}

TEST_F(BSurfEdits, TransformScalesAlongThePlacementAndMirrorFlips)
{
    GkBSplineSurface* original = Bicubic(ctx);
    NoticeSurface* s = Probe(ctx, Bicubic(ctx));
    // Differs from 1 in x alone, so a factor applied to the wrong axis would show.
    GkVector3d const scale(2.0, 1.0, 1.0);
    GkAxis2Placement shifted;
    // The axes are the standard ones, so this placement only moves points by 5 in z.
    shifted.SetCanonical(GkVector3d(0, 0, 5), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
    ASSERT_EQ(1000, s->Transform(shifted, &scale));
    EXPECT_EQ(kEditPair, s->log);
    for (double u : {0.0, 0.9, 2.0})
        for (double v : {0.0, 1.4, 3.0}) {
            GkVector3d const p = At(*original, u, v);
            ExpectNear(At(*s, u, v), GkVector3d(2.0 * p.x, p.y, p.z + 5.0), 1e-12);
        }

    GkSurface* mirror = nullptr;
    // Mirrors at the xy plane of the default placement, as the comparison with -p.z shows. The
    // result is a new surface, and the original is evaluated unchanged next to it.
    ASSERT_EQ(1000, original->CreateMirrorSurface(ctx, GkAxis2Placement(), mirror));
    ASSERT_NE(nullptr, mirror);
    EXPECT_EQ(15002, mirror->GetType());
    for (double u : {0.3, 1.5})
        for (double v : {0.7, 2.2}) {
            GkVector3d const p = At(*original, u, v);
            ExpectNear(At(*mirror, u, v), GkVector3d(p.x, p.y, -p.z), 1e-12);
        }
    delete mirror;
    delete s;
    delete original;
}

// Transform moves every point of the net as the record transform does with
// the matrix Transform builds: the same bits, rational and plain nets, with
// and without a scale, for a placement at the origin and a tilted, moved one.
TEST_F(BSurfEdits, TransformMovesTheNetAsTheRecordTransformDoes)
{
    GkAxis2Placement tilted;
    // The two axes have unit length and are perpendicular: 0.6 * -0.48 + 0.8 * 0.36 = 0. The large
    // z offset beside small coordinates makes the last bits depend on the order of the additions.
    ASSERT_EQ(1000, tilted.SetCanonical(GkVector3d(-3.25, 7.0, 1e3), GkVector3d(0.6, 0.8, 0.0),
                                        GkVector3d(-0.48, 0.36, 0.8)));
    // The negative factor also flips the net along the second axis.
    GkVector3d const stretch(2.5, -0.75, 3.0);
    struct Case {
        bool rational;
        GkAxis2Placement placement;
        GkVector3d const* scale;
    };
    // Between them the four cases use each kind of net with and without a scale, and with both
    // placements.
    Case const cases[] = {{false, GkAxis2Placement(), nullptr}, {false, tilted, &stretch},
                          {true, GkAxis2Placement(), &stretch}, {true, tilted, nullptr}};
    for (Case const& c : cases) {
        GkBSplineSurface* s = c.rational ? Sphere(ctx, 2.0) : Bicubic(ctx);
        // Copied before the transform, so both surfaces start from the same points.
        GkBSplineSurface* reference = new (ctx) GkBSplineSurface(*s);
        ASSERT_EQ(1000, s->Transform(c.placement, c.scale));
        GkVector3d const X = c.placement.GetXAxis(), Y = c.placement.GetYAxis(), Z = c.placement.GetZAxis();
        GkVector3d const O = c.placement.GetOrigin();
        // A missing scale counts as a factor of 1 along each axis.
        GkVector3d const k = c.scale ? *c.scale : GkVector3d(1.0, 1.0, 1.0);
        // The columns are the placement's axes, each multiplied by its factor, followed by the
        // origin. A point is therefore scaled first, then turned and finally moved. With the
        // tilted placement and the stretch, the second entry of the first row is -0.75 * -0.48 =
        // 0.36.
        double entries[4][4] = {{k.x * X.x, k.y * Y.x, k.z * Z.x, O.x},
                                {k.x * X.y, k.y * Y.y, k.z * Z.y, O.y},
                                {k.x * X.z, k.y * Y.z, k.z * Z.z, O.z},
                                {0.0, 0.0, 0.0, 1.0}};
        // The matrix routine takes an array of row pointers, not a flat 4 x 4 block. They point
        // into entries, which stays in scope until the transform is done.
        double* rows[4] = {entries[0], entries[1], entries[2], entries[3]};
        rmatrix m;
        qd_M_makrma(&m, 3, 3, rows, (qd_MATRIXTYPE)0, 0);
        // Changes the reference's record in place, without going through the surface's Transform.
        qd_N_surtra(Rec(reference), &m);
        qd_surface const* a = Rec(reference);
        qd_surface const* b = Rec(s);
        ASSERT_EQ(a->net->last_u, b->net->last_u);
        ASSERT_EQ(a->net->last_v, b->net->last_v);
        // A plain net is marked by a weight of -DBL_MAX in its points. The transform must keep
        // that mark and not treat it as a number.
        EXPECT_EQ(c.rational, b->net->rows[0][0].w != -DBL_MAX);
        for (int i = 0; i <= a->net->last_u; ++i)
            EXPECT_EQ(0, std::memcmp(a->net->rows[i], b->net->rows[i], sizeof(qd_cpoint) * (a->net->last_v + 1)))
                << "rational " << c.rational << " row " << i;
        delete reference;
        delete s;
    }
}

TEST_F(BSurfEdits, IsoCurvesClampWithinAMillionthAndRefuseBeyond)
{
    GkBSplineSurface* s = Sphere(ctx, 2.0);
    GkBSplineCurve* curve = nullptr;
    // The parameter is 5e-7 past the end of the domain, which is within the allowed 1e-6, so the
    // curve is taken at u = 1 exactly.
    ASSERT_EQ(1000, s->CreateIsoParametricCurve(ctx, GK_SURF_PARAM_U, 1.0 + 5e-7, 0.0, curve, nullptr));
    ASSERT_NE(nullptr, curve);
    // u fixed at 1: the curve runs in v over [0, 1].
    for (double v : {0.0, 0.3, 0.77, 1.0}) {
        GkVector3d p;
        ASSERT_EQ(1000, curve->EvaluatePoint(v, p));
        ExpectNear(p, At(*s, 1.0, v), 1e-12);
    }
    delete curve;
    curve = nullptr;
    // Fixing v gives a curve that runs in u with the surface's own parameter, so curve and surface
    // can be evaluated at the same u.
    ASSERT_EQ(1000, s->CreateIsoParametricCurve(ctx, GK_SURF_PARAM_V, 0.25, 0.0, curve, nullptr));
    for (double u : {0.1, 0.6}) {
        GkVector3d p;
        ASSERT_EQ(1000, curve->EvaluatePoint(u, p));
        ExpectNear(p, At(*s, u, 0.25), 1e-12);
    }
    delete curve;
    curve = nullptr;
    ReportCapture capture;
    // Now the distance is 2e-6, past the limit, and the request is refused rather than clamped.
    // The pointer was reset above, so the null check belongs to this call.
    EXPECT_EQ(1001, s->CreateIsoParametricCurve(ctx, GK_SURF_PARAM_U, 1.0 + 2e-6, 0.0, curve, nullptr));
    EXPECT_EQ(nullptr, curve);
    delete s;
}

TEST_F(BSurfEdits, SplitAtSnapsToANearbyKnotAndTheHalvesOwnTheirRecords)
{
    GkBSplineSurface* s = Bicubic(ctx);
    std::vector<GkVector3d> const before = Sample(*s);
    GkSurface* low = nullptr;
    GkSurface* high = nullptr;
    ASSERT_EQ(1000, s->SplitAt(ctx, 1.2 + 1e-11, GK_SURF_PARAM_U, low, high));
    ASSERT_NE(nullptr, low);
    ASSERT_NE(nullptr, high);
    // Exact equality shows that the split was made at 1.2 itself. A cut at the requested 1.2 +
    // 1e-11 would fail here, although it would pass a check with a tolerance.
    EXPECT_EQ(1.2, low->GetNaturalUVDomain().GetMax().x);
    EXPECT_EQ(1.2, high->GetNaturalUVDomain().GetMin().x);
    // Taken before the surface is deleted and compared afterwards, so the halves must hold their
    // own data. The values 0.5 and 1.7 lie on either side of the cut, and each half keeps the
    // original parameters.
    GkVector3d const kept = At(*s, 0.5, 1.0);
    GkVector3d const keptHigh = At(*s, 1.7, 2.0);
    delete s;
    ExpectNear(At(*low, 0.5, 1.0), kept, 1e-12);
    ExpectNear(At(*high, 1.7, 2.0), keptHigh, 1e-12);
    delete low;
    delete high;
}

TEST_F(BSurfEdits, ArcLengthParameterisationKeepsTheShapeAndDropsCaches)
{
    NoticeSurface* s = Probe(ctx, Bicubic(ctx));
    // The end of the domain [0, 2] x [0, 3]. The corners can be compared after the edit because
    // they stay at the ends of the domain, while points inside may move to other parameters.
    GkVector3d const corner = At(*s, 2.0, 3.0);
    GkVector3d const start = At(*s, 0.0, 0.0);
    ASSERT_EQ(1000, s->ReparametrizeWithArcLength());
    EXPECT_EQ(kEditPair, s->log);
    // Read again after the edit, because the ranges may have changed with the new parameters.
    GkExtent2d const d = s->GetNaturalUVDomain();
    ExpectNear(At(*s, d.GetMin().x, d.GetMin().y), start, 1e-12);
    ExpectNear(At(*s, d.GetMax().x, d.GetMax().y), corner, 1e-12);
    delete s;
}

TEST_F(BSurfEdits, STEPInversionFindsThePointsParameters)
{
    GkBSplineSurface* s = Bicubic(ctx);
    GkExtent2d const domain = s->GetNaturalUVDomain();
    // Made from known parameters, so the inversion has a definite answer to return.
    GkVector3d const p = At(*s, 0.7, 1.3);
    GkVector2d uv;
    // Starts at 0, so the 4 expected below has to come from the call.
    GkLocationType location = 0;
    ASSERT_EQ(1000, s->STEPInversion(domain, p, 1e-8, uv, location));
    // The bound on the parameters is wider than the 1e-8 given for the distance between the
    // points.
    EXPECT_NEAR(0.7, uv.x, 1e-6);
    EXPECT_NEAR(1.3, uv.y, 1e-6);
    EXPECT_EQ(4, location);
    // Far off the surface nothing lies within the tolerance.
    ReportCapture capture;
    // The domain and tolerance are the same as before; only the shift by 10 in z makes the search
    // fail.
    EXPECT_EQ(1001, s->STEPInversion(domain, p + GkVector3d(0, 0, 10), 1e-8, uv, location));
    delete s;
}
