// Bad input answers 1 with the right error type and reads nothing outside
// the given arrays (run under the sanitizers).
#include "build_eval.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace spxb;

namespace {

// Every ordered comparison with NaN is false, so a check written as "reject when b < a" lets it
// through; the NaN cases below exist to catch that.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A valid cubic (4 points) on the workspace, for corrupting copies.
struct CubicRecord {
    // A w of -DBL_MAX marks a point as plain, that is without a weight; any other w makes the
    // point rational. The tests turn a record rational by overwriting w.
    cpoint pts[5] = {{0, 0, 0, -DBL_MAX}, {1, 1, 0, -DBL_MAX}, {2, -1, 0, -DBL_MAX},
                     {3, 0, 0, -DBL_MAX}, {4, 1, 0, -DBL_MAX}};
    // Nine knots fit five points of degree 3, since 5 + 3 + 1 = 9. The values 0 and 1 each stand
    // four times, p + 1, at their ends, and 0.5 is the one interior knot.
    double knots[9] = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    // The records store the last index, not a count: 4 for five points, 8 for nine knots. The
    // pointers lead to this object's own arrays, so a copied CubicRecord would still refer to the
    // arrays of the one it was copied from. Build a new one for each curve instead.
    cpolygon pol{4, pts};
    knotvector kv{8, knots};
    curve c{&pol, 3, &kv};
};

// One refused call: a label for the failure message, the error type expected afterwards, and the
// call itself, which gets its workspace from the loop that runs it.
struct BadCase {
    const char* what;
    int type;
    std::function<short(stacks*)> call;
};

// Returns n + 1 points, so n is the last index that the fitting calls expect. x grows by 1 at each
// step, which keeps neighbours distinct and the input valid until a test spoils it.
std::vector<point> line_points(int n)
{
    std::vector<point> p;
    for (int i = 0; i <= n; ++i)
        p.push_back({double(i), std::sin(double(i)), 0});
    return p;
}

// Each case spoils one argument of a call that is otherwise meant to be acceptable, so the error
// type can be pinned to that argument. Where several faults could apply, the expected type also
// fixes which check comes first.
TEST(BadInput, AnswersOneWithTheRightErrorType)
{
    // Seven points with last index 6. The case with a count of 2000000000 passes this same array,
    // so it has to be refused before the points are walked, or the sanitizers would report the
    // read.
    std::vector<point> P = line_points(6);
    std::vector<point> dup = P;
    // Two neighbours become equal, which leaves a zero chord between points 2 and 3.
    dup[3] = dup[2];
    std::vector<point> nanp = P;
    // Only y is spoilt, so a check that looks at x alone would miss it.
    nanp[4].y = kNaN;
    // Four real vectors back the "orders 4" case, so that refusal is about the count and not about
    // a short buffer. The case after it asks for one order with no buffer at all.
    point ders[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // The lambdas capture out and sout by reference, so all cases share these two records and the
    // loop has to empty them before each call.
    curve out = empty_curve();
    surface sout = empty_surface();

    std::vector<BadCase> cases = {
        {"fitgch null points", 1, [&](stacks* w) { return N_fitgch(nullptr, 6, 3, nullptr, 0, nullptr, 0, 1, &out, w); }},
        {"fitgch n = -1", 7, [&](stacks* w) { return N_fitgch(P.data(), -1, 3, nullptr, 0, nullptr, 0, 1, &out, w); }},
        {"fitgch degree 0", 3, [&](stacks* w) { return N_fitgch(P.data(), 6, 0, nullptr, 0, nullptr, 0, 1, &out, w); }},
        {"fitgch degree 32", 3, [&](stacks* w) { return N_fitgch(P.data(), 6, 32, nullptr, 0, nullptr, 0, 1, &out, w); }},
        {"fitgch degree above points", 3, [&](stacks* w) { return N_fitgch(P.data(), 2, 5, nullptr, 0, nullptr, 0, 1, &out, w); }},
        {"fitgch code 4", 6, [&](stacks* w) { return N_fitgch(P.data(), 6, 3, nullptr, 0, nullptr, 0, 4, &out, w); }},
        {"fitgch orders 4", 8, [&](stacks* w) { return N_fitgch(P.data(), 6, 3, ders, 4, nullptr, 0, 1, &out, w); }},
        {"fitgch orders without buffer", 8, [&](stacks* w) { return N_fitgch(P.data(), 6, 3, nullptr, 1, nullptr, 0, 1, &out, w); }},
        {"fitgch NaN point", 14, [&](stacks* w) { return N_fitgch(nanp.data(), 6, 3, nullptr, 0, nullptr, 0, 1, &out, w); }},
        {"fitgch coincident points", 17, [&](stacks* w) { return N_fitgch(dup.data(), 6, 3, nullptr, 0, nullptr, 0, 1, &out, w); }},
        {"fitgch null result", 1, [&](stacks* w) { return N_fitgch(P.data(), 6, 3, nullptr, 0, nullptr, 0, 1, nullptr, w); }},
        {"fitgch huge count", 7, [&](stacks* w) { return N_fitgch(P.data(), 2000000000, 3, nullptr, 0, nullptr, 0, 1, &out, w); }},
        {"fitgah too many control points", 7, [&](stacks* w) { return N_fitgah(P.data(), 6, nullptr, 0, nullptr, 0, 7, 3, 1, &out, w); }},
        {"fitgah negative count", 7, [&](stacks* w) { return N_fitgah(P.data(), 6, nullptr, 0, nullptr, 0, -3, 3, 1, &out, w); }},
        {"fitcae zero tolerance", 19, [&](stacks* w) { return N_fitcae(P.data(), 6, 1, 2, 3, 0.0, 1, &out, w); }},
        {"fitcfd degree 4", 3, [&](stacks* w) { return N_fitcfd(P.data(), P.data(), 6, 4, 2, 1, &out, w); }},
        {"fitcik decreasing parameters", 6, [&](stacks* w) {
             // The step from 2 to 1.5 is the only descent; the values rise again after it, so
             // comparing just the ends would not find it.
             double t[7] = {0, 1, 2, 1.5, 3, 4, 5};
             return N_fitcik(P.data(), 6, t, nullptr, nullptr, 1, nullptr, 1.0, 3, &out, w, w);
         }},
        {"fitcik NaN parameter", 6, [&](stacks* w) {
             // Both comparisons that involve index 3 are false, so this array does not look
             // decreasing to a plain "less than" test.
             double t[7] = {0, 1, 2, kNaN, 3, 4, 5};
             return N_fitcik(P.data(), 6, t, nullptr, nullptr, 1, nullptr, 1.0, 3, &out, w, w);
         }},
        {"concir radius 0", 17, [&](stacks* w) { return N_concir({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0.0, 0, 90, 2, &out, w); }},
        {"concir zero axis", 17, [&](stacks* w) { return N_concir({0, 0, 0}, {0, 0, 0}, {0, 1, 0}, 1.0, 0, 90, 2, &out, w); }},
        {"concir equal angles", 6, [&](stacks* w) { return N_concir({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1.0, 30, 30, 2, &out, w); }},
        {"concir sweep above a turn", 6, [&](stacks* w) { return N_concir({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1.0, 0, 400, 2, &out, w); }},
        {"conarc parallel tangents", 11, [&](stacks* w) { return N_conarc({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0.5, 0.5, 0}, &out, w); }},
        {"igs106 n = -1", 7, [&](stacks* w) { return N_igs106(-1, P.data(), 6, &out, w); }},
        {"igs126 weight 0", 5, [&](stacks* w) {
             // The knots are valid here, eight for four points of degree 3, which leaves the zero
             // in W[1] as the only fault.
             double U[8] = {0, 0, 0, 0, 1, 1, 1, 1}, W[4] = {1, 0, 1, 1};
             return N_igs126(3, 3, U, W, P.data(), nullptr, &out, w);
         }},
        {"igs126 decreasing knots", 4, [&](stacks* w) {
             // The knots fall from 1 to 0.5 between index 3 and 4, while their number is still
             // right.
             double U[8] = {0, 0, 0, 1, 0.5, 1, 1, 1};
             return N_igs126(3, 3, U, nullptr, P.data(), nullptr, &out, w);
         }},
        {"igs126 NaN knot", 4, [&](stacks* w) {
             double U[8] = {0, 0, 0, 0, kNaN, 1, 1, 1};
             return N_igs126(3, 3, U, nullptr, P.data(), nullptr, &out, w);
         }},
        {"igs126 range outside", 6, [&](stacks* w) {
             // The range starts at -1, below the first knot 0; its upper end 1 is a legal value.
             double U[8] = {0, 0, 0, 0, 1, 1, 1, 1}, r[2] = {-1, 1};
             return N_igs126(3, 3, U, nullptr, P.data(), r, &out, w);
         }},
        {"igs126 degree 0", 3, [&](stacks* w) {
             // Degree 0 with last index 3 would need five knots. Six are supplied, so a read by
             // that count stays inside the array.
             double U[6] = {0, 0, 1, 2, 3, 3};
             return N_igs126(3, 0, U, nullptr, P.data(), nullptr, &out, w);
         }},
        {"igs124 null matrix", 6, [&](stacks* w) {
             double R[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
             return N_igs124(R, 0, 0, 0, nullptr, w);
         }},
        {"cmsrls null curve", 1, [&](stacks* w) {
             CubicRecord a;
             return N_cmsrls(&a.c, nullptr, 2, &sout, w, w);
         }},
        {"cmsrls decreasing knots", 4, [&](stacks* w) {
             CubicRecord a, b;
             // The middle knot drops below the zeros before it, while both end runs stay intact.
             b.knots[4] = -0.5;
             return N_cmsrls(&a.c, &b.c, 2, &sout, w, w);
         }},
        {"cmsrls weight out of range", 5, [&](stacks* w) {
             CubicRecord a, b;
             // All weights are set first so that b is rational throughout. With a single weight
             // changed, the answer would be type 1 for mixed kinds, as in the next case, and not
             // type 5.
             for (auto& p : b.pts)
                 p.w = 1.0;
             // 0.0001 is below 0.001, the smallest weight that SectionPointsAreCheckedThroughout
             // expects to be accepted.
             b.pts[2].w = 0.0001;
             return N_cmsrls(&a.c, &b.c, 2, &sout, w, w);
         }},
        {"cmsrls mixed rationality", 1, [&](stacks* w) {
             CubicRecord a, b;
             // One weighted point among four plain ones: the value 1.0 is fine in itself, the
             // mixture is what gets refused.
             b.pts[2].w = 1.0;
             return N_cmsrls(&a.c, &b.c, 2, &sout, w, w);
         }},
        {"cmsrls wrong knot count", 1, [&](stacks* w) {
             CubicRecord a, b;
             // Five points of degree 3 need last knot index 4 + 3 + 1 = 8. With 7 the counts
             // disagree, although the array itself is long enough.
             b.kv.last = 7;
             return N_cmsrls(&a.c, &b.c, 2, &sout, w, w);
         }},
        {"cmsrls degree 40", 3, [&](stacks* w) {
             CubicRecord a, b;
             // The knot count no longer fits either, as 4 + 40 + 1 is 45 and not 8. Expecting type
             // 3 therefore requires the degree to be tested before the counts, which would give
             // type 1.
             b.c.degree = 40;
             return N_cmsrls(&a.c, &b.c, 2, &sout, w, w);
         }},
        {"cmsrls negative polygon", 1, [&](stacks* w) {
             CubicRecord a, b;
             b.pol.last = -1;
             return N_cmsrls(&a.c, &b.c, 2, &sout, w, w);
         }},
        {"cmsrev zero angle", 6, [&](stacks* w) {
             CubicRecord a;
             return N_cmsrev(&a.c, {0, 0, 0}, {0, 0, 1}, 0.0, 2, &sout, w);
         }},
        {"curxcd kind 5", 6, [&](stacks* w) {
             CubicRecord a;
             return N_curxcd(&a.c, 1.0, 1, 2, 5, &out, w, w);
         }},
        {"curxcd negative distance", 6, [&](stacks* w) {
             CubicRecord a;
             return N_curxcd(&a.c, -1.0, 1, 2, 4, &out, w, w);
         }},
        {"ascsbc one section", 7, [&](stacks* w) {
             CubicRecord a;
             // The second argument of N_ascsbc is the last section index, so 0 stands for a single
             // section, too few to skin.
             curve* s[1] = {&a.c};
             return N_ascsbc(s, 0, nullptr, 0, nullptr, nullptr, nullptr, 3, 0.0, 1, nullptr, nullptr, &sout, w, w);
         }},
        {"ascsbc null section", 1, [&](stacks* w) {
             CubicRecord a;
             curve* s[2] = {&a.c, nullptr};
             return N_ascsbc(s, 1, nullptr, 0, nullptr, nullptr, nullptr, 3, 0.0, 1, nullptr, nullptr, &sout, w, w);
         }},
        {"curmep side 3", 6, [&](stacks* w) {
             CubicRecord a;
             return N_curmep(&a.c, {0, 0, 0}, 3, 1.0, 1, {0, 0, 0}, 1, &out, w, w);
         }},
        {"existing record too small", 9, [&](stacks* w) {
             // This record already has storage, for five points. A fit through seven points needs
             // more, and a record that is not empty is filled in place and never grown, hence type
             // 9.
             CubicRecord small;
             return N_fitgch(P.data(), 6, 3, nullptr, 0, nullptr, 0, 1, &small.c, w);
         }},
        {"fitsr1 null points", 1, [&](stacks* w) {
             return N_fitsr1(nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0, 3, 3, 0, 0, 1, 1, 1, 0, &sout, w);
         }},
        {"tessur null surface", 2, [&](stacks* w) {
             return N_tessur(nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, w);
         }},
        {"ascsws orientation along nothing", 17, [&](stacks* w) {
             CubicRecord a, b;
             return N_ascsws(&a.c, &b.c, {0, 0, 0}, 0, nullptr, 0, 0.0, 3, 1, 1e-3, &sout, w);
         }},
        {"fitgcc two points", 7, [&](stacks* w) { return N_fitgcc(P.data(), 1, 3, nullptr, 0, 1, &out, w); }},
        {"ascgor rational family", 1, [&](stacks* w) {
             CubicRecord a, b, c, d;
             // Uniform weights of 1 make a consistent in itself and within the weight bounds, so
             // type 1 comes from its being rational and not from a weight's value.
             for (auto& p : a.pts)
                 p.w = 1.0;
             curve* f[2] = {&a.c, &b.c};
             curve* g[2] = {&c.c, &d.c};
             double x[2] = {0, 1}, y[2] = {0, 1};
             return N_ascgor(f, y, 1, g, x, 1, 3, 3, 3, 3, 1, &sout, w, w);
         }},
    };
    for (auto& c : cases) {
        // A new workspace for each case keeps whatever a refused call left behind from reaching
        // the next one.
        Workspace ws;
        // A record with storage would be reused and could answer type 9, so both results start
        // empty.
        out = empty_curve();
        sout = empty_surface();
        // Without this, a call that failed to set its error type could pass on the type left by
        // the case before.
        E_clrerr();
        EXPECT_EQ(1, c.call(ws.get())) << c.what;
        EXPECT_EQ(c.type, E_errtyp()) << c.what;
    }
}

// A section's knots are read only when finite, in order, with p + 1 equal
// knots at each end and no interior run longer than p, wherever a fault
// sits among many knots.
TEST(BadInput, SectionKnotsAreCheckedThroughout)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The label, the knots of a degree 2 section, and whether they are to be accepted. Every bad
    // one is expected to answer type 4.
    struct Case {
        const char* what;
        std::vector<double> U;
        bool good;
    };
    // With p = 2 an end needs exactly three equal knots and an interior run may have at most two.
    // So 0.2, 0.2 passes, 0.3, 0.3, 0.3 is refused, and so are four zeros at the start.
    std::vector<Case> const cases = {
        {"single interior knots", {0, 0, 0, 0.1, 0.2, 0.3, 0.4, 0.6, 0.8, 1, 1, 1}, true},
        {"interior knots p times", {0, 0, 0, 0.2, 0.2, 0.5, 0.7, 0.7, 1, 1, 1}, true},
        {"run p + 1 early", {0, 0, 0, 0.3, 0.3, 0.3, 0.5, 0.7, 1, 1, 1}, false},
        {"run p + 1 late", {0, 0, 0, 0.1, 0.2, 0.6, 0.6, 0.6, 1, 1, 1}, false},
        {"run p + 1 last", {0, 0, 0, 0.1, 0.2, 0.3, 0.7, 0.7, 0.7, 1, 1, 1}, false},
        {"infinite knot", {0, 0, 0, 0.1, inf, 0.3, 0.4, 0.6, 0.8, 1, 1, 1}, false},
        {"NaN last knot", {0, 0, 0, 0.1, 0.2, 0.3, 0.4, 0.6, 0.8, 1, 1, kNaN}, false},
        {"descent late", {0, 0, 0, 0.1, 0.2, 0.3, 0.4, 0.6, 0.5, 1, 1, 1}, false},
        {"p + 2 knots at the start", {0, 0, 0, 0, 0.2, 0.3, 0.4, 0.6, 0.8, 1, 1, 1}, false},
    };
    for (auto const& c : cases) {
        // The cases are const while knotvector takes a plain pointer, so the section gets its own
        // copy.
        std::vector<double> U = c.U;
        std::vector<cpoint> pts;
        // Makes as many points as the knots call for, size - p - 1: 12 knots give 9 points, and 8
        // + 2 + 1 = 11 is the last knot index. The counts always agree, so only the knot values
        // can be refused.
        for (size_t i = 0; i + 3 < U.size(); ++i)
            pts.push_back({double(i), std::sin(double(i)), 0, -DBL_MAX});
        cpolygon pol{(int)pts.size() - 1, pts.data()};
        knotvector kv{(int)U.size() - 1, U.data()};
        curve b{&pol, 2, &kv};
        // The other section is a sound cubic. The good cases therefore also show that sections of
        // different degree and knots can be ruled together.
        CubicRecord a;
        Workspace ws;
        surface sout = empty_surface();
        E_clrerr();
        EXPECT_EQ(c.good ? 0 : 1, N_cmsrls(&a.c, &b, 2, &sout, ws.get(), ws.get())) << c.what;
        EXPECT_EQ(c.good ? 0 : 4, E_errtyp()) << c.what;
    }
}

// Every section of a skin has its knots tested for its own degree and
// count, however like the section's before it: only knots the same to the
// bit, for the same degree and count, pass as the last ones did. A skin
// made again after failing ones, longer ones and rational ones is the
// same to the bit.
TEST(BadInput, EverySkinSectionsKnotsAreTested)
{
    // One section: its degree and its knots. The points are derived from these two in the skin
    // lambda.
    struct Sec {
        int p;
        std::vector<double> U;
    };
    std::vector<double> const A = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    std::vector<double> const B = {0, 0, 0, 0, 0.25, 1, 1, 1, 1};
    // Twelve knots with an interior pair at 0.5, valid for p = 3. The bad section paired with it
    // also has twelve knots, but 0.5 four times, so equal length must not let it pass.
    std::vector<double> const spread = {0, 0, 0, 0, 0.25, 0.5, 0.5, 0.75, 1, 1, 1, 1};
    struct Case {
        const char* what;
        std::vector<Sec> secs;
        bool rational;
        int type; // 0: skinned
    };
    // Twelve sound sections, then one whose last knot is 2 instead of 1. Its end run is only three
    // long, and everything before that last value equals A.
    std::vector<Sec> many(12, Sec{3, A});
    many.push_back({3, {0, 0, 0, 0, 0.5, 1, 1, 1, 2}});
    // The first case is also the reference skinned before and after the loop, so it has to remain
    // one that succeeds. In the second case the bits of A are reused with p = 2: four equal knots
    // at each end are then p + 2, one too many, so a verdict remembered for p = 3 must not be
    // applied.
    std::vector<Case> const cases = {
        {"alike", {{3, A}, {3, A}, {3, A}}, false, 0},
        {"the last one's bits, one degree less", {{3, A}, {3, A}, {2, A}}, false, 4},
        {"a descent after the first", {{3, A}, {3, {0, 0, 0, 0, 1.5, 1, 1, 1, 1}}, {3, A}}, false, 4},
        {"a NaN where the first has its knot", {{3, A}, {3, {0, 0, 0, 0, kNaN, 1, 1, 1, 1}}}, false, 4},
        {"an interior run p + 1 long after one as long", {{3, spread}, {3, {0, 0, 0, 0, 0.5, 0.5, 0.5, 0.5, 1, 1, 1, 1}}},
         false, 4},
        {"rational, alike", {{3, A}, {3, A}, {3, A}, {3, A}}, true, 0},
        {"like the one before but one", {{3, A}, {3, B}, {3, A}, {3, A}}, false, 0},
        {"many alike, the last ends apart", many, false, 4},
        {"two", {{3, B}, {3, B}}, true, 0},
    };
    // Holds both reference surfaces and outlives the loop, because they are compared after it.
    Workspace kept;
    // Builds the sections of a case, skins them in the given workspace and returns the answer with
    // the error type. The section arrays die when the lambda returns, yet the surfaces are read
    // later, so a surface must not depend on them.
    auto skin = [](const Case& c, Workspace& ws, surface& sout) {
        // All four vectors get their full size up front. The curves keep pointers into them, which
        // a later reallocation would leave dangling.
        std::vector<std::vector<cpoint>> pts(c.secs.size());
        std::vector<cpolygon> pols(c.secs.size());
        std::vector<knotvector> kvs(c.secs.size());
        std::vector<curve> curves(c.secs.size());
        std::vector<curve*> ptr;
        for (size_t k = 0; k < c.secs.size(); ++k) {
            Sec const& sec = c.secs[k];
            // Again size - p - 1 points: nine knots give five for p = 3 and six for p = 2. Each
            // section lies at its own z = k, so no two coincide.
            for (size_t i = 0; i + size_t(sec.p) + 1 < sec.U.size(); ++i)
                pts[k].push_back({double(i), std::sin(double(i + k)), double(k), c.rational ? 1.0 + 0.1 * i : -DBL_MAX});
            pols[k] = {int(pts[k].size()) - 1, pts[k].data()};
            // The knots are handed over without a copy. A write through this pointer would change
            // the case itself, and the first case is used again after the loop.
            kvs[k] = {int(sec.U.size()) - 1, const_cast<double*>(sec.U.data())};
            curves[k] = {&pols[k], short(sec.p), &kvs[k]};
            ptr.push_back(&curves[k]);
        }
        int const m = int(c.secs.size()) - 1;
        sout = empty_surface();
        E_clrerr();
        // The degree across the sections is limited to their last index: 1 for two sections, 2 for
        // three, 3 from four on. The answer is stored first because the order in which make_pair's
        // arguments are evaluated is not fixed, and the error type must be read after the call.
        short const answer = N_ascsbc(ptr.data(), m, nullptr, 0, nullptr, nullptr, nullptr, short(m < 3 ? m : 3), 0.0, 1,
                                      nullptr, nullptr, &sout, ws.get(), ws.get());
        return std::make_pair(answer, E_errtyp());
    };
    surface first = empty_surface();
    ASSERT_EQ(std::make_pair(short(0), 0), skin(cases[0], kept, first));
    for (auto const& c : cases) {
        Workspace ws;
        surface sout = empty_surface();
        auto const got = skin(c, ws, sout);
        EXPECT_EQ(c.type ? 1 : 0, got.first) << c.what;
        EXPECT_EQ(c.type, got.second) << c.what;
        if (!c.type) {
            EXPECT_TRUE(sout.net && sout.net->last_v == int(c.secs.size()) - 1) << c.what;
        }
    }
    surface again = empty_surface();
    // The loop used other workspaces, so a difference here would come from state held outside them
    // or from what the first skin left in kept.
    ASSERT_EQ(std::make_pair(short(0), 0), skin(cases[0], kept, again));
    ASSERT_TRUE(first.net && again.net);
    EXPECT_TRUE(same_surface_bits(first, again));
}

// A section's points are read only when all are of its first one's kind,
// finite and, when rational, of a weight within bounds, wherever a fault
// sits among many points; the first faulty point names the error. Points
// that pass are taken to the bit.
TEST(BadInput, SectionPointsAreCheckedThroughout)
{
    const double inf = std::numeric_limits<double>::infinity();
    // spoil edits a valid set of points in place; type is the error expected from both the skin
    // and the ruled surface.
    struct Case {
        const char* what;
        bool rational;
        std::function<void(std::vector<cpoint>&)> spoil;
        int type; // 0: read
    };
    // The expected types fix an order. Points are taken from the first on, and within a point its
    // kind (type 1) comes before its coordinates (14) and those before its weight (5). A NaN
    // weight counts as out of bounds, type 5, and not as a bad coordinate.
    std::vector<Case> const cases = {
        {"plain", false, [](std::vector<cpoint>&) {}, 0},
        {"plain with signed zeros and large values", false,
         [](std::vector<cpoint>& p) {
             // -0.0 compares equal to 0.0, so a lost sign would show only in the bytewise
             // comparison below.
             p[3] = {-0.0, 0.0, -0.0, -DBL_MAX};
             // The largest finite values are legal coordinates. Only z = +DBL_MAX is refused, as
             // the two-dimensional mark, which is why z is negative here.
             p[9] = {DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX};
         },
         0},
        {"rational, weights at their bounds", true,
         [](std::vector<cpoint>& p) {
             // Both bounds belong to the allowed range: 0.001 and 100 pass, while 0.0009 and 100.5
             // are refused further down.
             p[0].w = 0.001;
             p[10].w = 100.0;
         },
         0},
        {"NaN x first", false, [](std::vector<cpoint>& p) { p[0].x = kNaN; }, 14},
        {"infinite y inside", false, [&](std::vector<cpoint>& p) { p[6].y = -inf; }, 14},
        {"NaN z last", false, [](std::vector<cpoint>& p) { p[10].z = kNaN; }, 14},
        {"two-dimensional mark inside", false, [](std::vector<cpoint>& p) { p[5].z = DBL_MAX; }, 1},
        {"weight in a plain section", false, [](std::vector<cpoint>& p) { p[7].w = 1.0; }, 1},
        {"plain mark in a rational section", true, [](std::vector<cpoint>& p) { p[4].w = -DBL_MAX; }, 1},
        {"weight below its bound", true, [](std::vector<cpoint>& p) { p[8].w = 0.0009; }, 5},
        {"weight above its bound", true, [](std::vector<cpoint>& p) { p[2].w = 100.5; }, 5},
        {"NaN weight", true, [](std::vector<cpoint>& p) { p[10].w = kNaN; }, 5},
        {"infinite x in a rational section", true, [&](std::vector<cpoint>& p) { p[9].x = inf; }, 14},
        {"NaN before a mixed kind", false,
         [](std::vector<cpoint>& p) {
             p[2].y = kNaN;
             p[5].w = 1.0;
         },
         14},
        {"mixed kind before a NaN", false,
         [](std::vector<cpoint>& p) {
             p[2].w = 1.0;
             p[5].y = kNaN;
         },
         1},
        {"a point's kind before its NaN", true,
         [](std::vector<cpoint>& p) {
             // Both faults sit in point 3, and the plain mark in a rational section is reported
             // ahead of the NaN.
             p[3].x = kNaN;
             p[3].w = -DBL_MAX;
         },
         1},
        {"a point's NaN before its weight", true,
         [](std::vector<cpoint>& p) {
             p[3].z = kNaN;
             p[3].w = 1000.0;
         },
         14},
    };
    for (auto const& c : cases) {
        // A sound section beside one spoilt as the case says.
        std::vector<cpoint> sound, pts;
        // The sound section is raised by 3 in y, which keeps the two apart. Rational weights run
        // from 1.0 to 2.0, well within bounds until spoil changes them.
        for (int i = 0; i <= 10; ++i) {
            double const w = c.rational ? 1.0 + 0.1 * i : -DBL_MAX;
            sound.push_back({double(i), 3.0 + std::sin(double(i)), 0.25 * i, w});
            pts.push_back({double(i), std::sin(double(i)), 0.25 * i, w});
        }
        c.spoil(pts);
        // Fifteen knots for eleven points of degree 3. Both curves share them, so ruling needs no
        // common degree or knot vector to be worked out and can carry the points over unchanged.
        std::vector<double> U = {0, 0, 0, 0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875, 1, 1, 1, 1};
        cpolygon pol{10, pts.data()}, soundPol{10, sound.data()};
        knotvector kv{14, U.data()};
        curve b{&pol, 3, &kv}, a{&soundPol, 3, &kv};
        Workspace ws;
        // The spoilt section comes second, so checking only the first one would not be enough.
        curve* two[2] = {&a, &b};
        surface sout = empty_surface();
        E_clrerr();
        EXPECT_EQ(c.type ? 1 : 0, N_ascsbc(two, 1, nullptr, 0, nullptr, nullptr, nullptr, 1, 0.0, 1, nullptr,
                                           nullptr, &sout, ws.get(), ws.get()))
            << c.what;
        EXPECT_EQ(c.type, E_errtyp()) << c.what;
        // The skin may have filled sout; it is emptied so that the ruled surface starts without
        // storage to reuse.
        sout = empty_surface();
        E_clrerr();
        EXPECT_EQ(c.type ? 1 : 0, N_cmsrls(&a, &b, 2, &sout, ws.get(), ws.get())) << c.what;
        EXPECT_EQ(c.type, E_errtyp()) << c.what;
        if (c.type)
            continue;
        // The ruled surface holds the sections' points, one in each column.
        ASSERT_TRUE(sout.net && sout.net->rows) << c.what;
        // These sizes are asserted, not just expected, because the loop below indexes the net by
        // them.
        ASSERT_EQ(10, sout.net->last_u) << c.what;
        ASSERT_EQ(1, sout.net->last_v) << c.what;
        for (int i = 0; i <= 10; ++i) {
            EXPECT_EQ(0, std::memcmp(&sound[size_t(i)], &sout.net->rows[i][0], sizeof(cpoint)))
                << c.what << " point " << i;
            EXPECT_EQ(0, std::memcmp(&pts[size_t(i)], &sout.net->rows[i][1], sizeof(cpoint)))
                << c.what << " point " << i;
        }
    }
}

TEST(BadInput, SuccessClearsThePendingError)
{
    std::vector<point> P = line_points(5);
    Workspace ws;
    curve out = empty_curve();
    EXPECT_EQ(1, N_fitgch(P.data(), -1, 3, nullptr, 0, nullptr, 0, 1, &out, ws.get()));
    EXPECT_NE(0, E_errtyp());
    // No E_clrerr stands between the two calls, so the zero read next can only come from the
    // successful fit itself.
    EXPECT_EQ(0, N_fitgch(P.data(), 5, 3, nullptr, 0, nullptr, 0, 1, &out, ws.get()));
    EXPECT_EQ(0, E_errtyp());
}

TEST(BadInput, ExistingRecordIsReusedNotGrown)
{
    std::vector<point> P = line_points(5);
    Workspace ws;
    curve out = empty_curve();
    ASSERT_EQ(0, N_fitgch(P.data(), 5, 3, nullptr, 0, nullptr, 0, 1, &out, ws.get()));
    // The address and the block count together show reuse: the first would reveal a replaced
    // array, the second an extra allocation made elsewhere.
    cpoint* before = out.polygon->points;
    long blocks = S_count(ws.get());
    // a smaller fit into the same record keeps its storage
    ASSERT_EQ(0, N_fitgch(P.data(), 4, 3, nullptr, 0, nullptr, 0, 1, &out, ws.get()));
    EXPECT_EQ(before, out.polygon->points);
    EXPECT_EQ(blocks, S_count(ws.get()));
    // The last index follows the new fit, five points, even though the storage was made for six.
    EXPECT_EQ(4, out.polygon->last);

    // a surface: the rows are laid out again in the same block
    std::vector<std::vector<point>> G(6, std::vector<point>(7));
    std::vector<point*> rows;
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 7; ++j)
            G[i][j] = {double(i), double(j), double((i * j) % 3)};
        rows.push_back(G[i].data());
    }
    surface s = empty_surface();
    ASSERT_EQ(0, N_fitgsi(rows.data(), 5, 6, 3, 3, 1, &s, ws.get()));
    // The first row starts the block that holds the whole net, so its address is the base for the
    // layout check below.
    cpoint* block = s.net->rows[0];
    ASSERT_EQ(0, N_fitgsi(rows.data(), 3, 4, 2, 2, 1, &s, ws.get()));
    EXPECT_EQ(3, s.net->last_u);
    EXPECT_EQ(4, s.net->last_v);
    // Five points to a row now, so row 3 starts at block + 15. Row pointers kept from the first
    // fit, with seven to a row, would fail from row 1 on.
    for (int i = 0; i <= 3; ++i)
        EXPECT_EQ(block + i * 5, s.net->rows[i]);
    Surface S(s);
    // The corners must be those of the smaller grid: the far one is G[3][4], not G[5][6], so
    // leftovers of the first fit would show here.
    EXPECT_LT(dist(S.at(0, 0), arr(G[0][0])), 1e-12);
    EXPECT_LT(dist(S.at(1, 1), arr(G[3][4])), 1e-12);
}

}  // namespace
