#include "my_nurbs.h"

#include "gkos_memory.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

namespace {

// Number of blocks a workspace holds on one slot.
int Blocks(qd_stacks const& ws, int slot)
{
    int n = 0;
    for (qd_stacknode const* node = ws.lists[slot]; node; node = node->next)
        ++n;
    return n;
}

int AllBlocks(qd_stacks const& ws)
{
    int n = 0;
    for (int s = 0; s < QD_STACK_SLOTS; ++s)
        n += Blocks(ws, s);
    return n;
}

// A workspace opened on the process heap and closed when the test ends.
struct Workspace {
    Workspace() { qd_N_inurbs(&ws, nullptr); }
    ~Workspace() { qd_N_enurbs(&ws); }
    qd_stacks ws;
};

// A curve on a workspace with the given points and knots.
qd_curve MakeCurve(qd_stacks* ws, std::vector<qd_cpoint> const& points, short degree, std::vector<double> const& knots)
{
    qd_curve c;
    qd_U_inicur(&c);
    EXPECT_EQ(0, qd_U_getcur(&c, (int)points.size() - 1, degree, (int)knots.size() - 1, ws));
    for (size_t i = 0; i < points.size(); ++i)
        c.polygon->points[i] = points[i];
    for (size_t i = 0; i < knots.size(); ++i)
        c.knotvector->knots[i] = knots[i];
    return c;
}

qd_cpoint P2(double x, double y) { return {x, y, DBL_MAX, -DBL_MAX}; }
qd_cpoint P3(double x, double y, double z) { return {x, y, z, -DBL_MAX}; }
qd_cpoint R3(double x, double y, double z, double w) { return {x, y, z, w}; }

qd_knotvector Knots(std::vector<double>& k) { return qd_knotvector{(int32_t)k.size() - 1, k.data()}; }

std::string Write(short (*writer)(void const*, FILE*), void const* record)
{
    char* text = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&text, &size);
    EXPECT_EQ(0, writer(record, f));
    std::fclose(f);
    std::string s(text, size);
    std::free(text);
    return s;
}

short WriteCurve(void const* r, FILE* f) { return qd_U_outcur(static_cast<qd_curve const*>(r), f); }
short WriteSurface(void const* r, FILE* f) { return qd_U_outsur(static_cast<qd_surface const*>(r), f); }

// Reads a curve or surface from a text held in memory.
short ReadCurve(std::string const& text, qd_curve* c, qd_stacks* ws)
{
    FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    short r = qd_U_inpcur(c, f, ws);
    std::fclose(f);
    return r;
}

short ReadSurface(std::string const& text, qd_surface* s, qd_stacks* ws)
{
    FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    short r = qd_U_inpsur(s, f, ws);
    std::fclose(f);
    return r;
}

} // namespace

// ---------------------------------------------------------------------------
// Records and workspace

TEST(MyNurbsRecords, SentinelsAndEmptyRecords)
{
    Workspace w;
    qd_curve c = MakeCurve(&w.ws, {P3(0, 0, 0), P3(1, 0, 0), P3(2, 0, 0), P3(3, 0, 0)}, 3, {0, 0, 0, 0, 1, 1, 1, 1});
    EXPECT_EQ(3, c.polygon->last);
    EXPECT_EQ(7, c.knotvector->last);
    EXPECT_EQ(0, qd_U_iscurr(&c));
    EXPECT_EQ(1, qd_U_iscur3(&c));
    // Any weight but -DBL_MAX makes a point rational, 0 and NaN included.
    c.polygon->points[0].w = 0.0;
    EXPECT_EQ(1, qd_U_iscurr(&c));
    c.polygon->points[0].w = std::nan("");
    EXPECT_EQ(1, qd_U_iscurr(&c));
    c.polygon->points[0] = P2(1e300, 1e300);
    EXPECT_EQ(0, qd_U_iscurr(&c));
    EXPECT_EQ(0, qd_U_iscur3(&c));

    EXPECT_EQ(0, qd_U_iscurn(&c));
    c.degree = 0;
    EXPECT_EQ(0, qd_U_iscurn(&c)); // degree 0 with parts is not empty
    qd_U_inicur(&c);
    EXPECT_EQ(1, qd_U_iscurn(&c));
    EXPECT_EQ(-1, c.degree);
    EXPECT_EQ(nullptr, c.polygon);

    qd_surface s;
    qd_U_inisur(&s);
    EXPECT_EQ(1, qd_U_issurn(&s));
    EXPECT_EQ(-1, s.degree_u);
    EXPECT_EQ(-1, s.degree_v);

    rmatrix m;
    m.kind = 3;
    qd_M_inirma(&m);
    EXPECT_EQ(-1, m.last_row);
    EXPECT_EQ(-1, m.last_col);
    EXPECT_EQ(0, m.band);
    EXPECT_EQ(3, m.kind); // left as it was
    EXPECT_EQ(1, qd_M_isrman(&m));
}

TEST(MyNurbsWorkspace, AllocatesOnFixedSlotsAndFreesOnClose)
{
    qd_stacks ws;
    qd_N_inurbs(&ws, nullptr);
    EXPECT_EQ(0, AllBlocks(ws));

    double* r = qd_S_getr1d(0, &ws);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(0.0, r[0]);
    EXPECT_EQ(1, Blocks(ws, 2));

    qd_cpoint** c = qd_S_getc2d(0, 0, &ws);
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(0.0, c[0][0].w);
    EXPECT_EQ(1, Blocks(ws, 8));
    EXPECT_EQ(1, Blocks(ws, 9));
    // The element block is pushed first, the row pointers after it.
    EXPECT_EQ(static_cast<void*>(c[0]), ws.lists[8]->block);

    int** i2 = qd_S_geti2d(2, 3, &ws);
    ASSERT_NE(nullptr, i2);
    EXPECT_EQ(i2[0] + 8, i2[2]); // rows contiguous, 4 apart
    EXPECT_EQ(1, Blocks(ws, 0));
    EXPECT_EQ(1, Blocks(ws, 1));

    qd_point** p2 = qd_S_getp2d(1, 1, &ws);
    ASSERT_NE(nullptr, p2);
    EXPECT_EQ(1, Blocks(ws, 6));
    EXPECT_EQ(1, Blocks(ws, 7));

    void** sua = qd_S_getsua(4, &ws);
    ASSERT_NE(nullptr, sua);
    EXPECT_EQ(nullptr, sua[4]);
    EXPECT_EQ(1, Blocks(ws, 13));

    double**** a = qd_S_getr4d(1, 2, 3, 4, &ws);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(2, Blocks(ws, 2));
    EXPECT_EQ(1, Blocks(ws, 3));
    EXPECT_EQ(1, Blocks(ws, 4));
    EXPECT_EQ(1, Blocks(ws, 5));
    // Element [i][j][p][q] is double ((i(m+1)+j)(k+1)+p)(l+1)+q of the element block.
    double* elements = a[0][0][0];
    EXPECT_EQ(elements + (((1 * 3 + 2) * 4 + 3) * 5 + 4), &a[1][2][3][4]);
    EXPECT_EQ(elements + (((0 * 3 + 1) * 4 + 2) * 5 + 0), &a[0][1][2][0]);
    a[1][2][3][4] = 7.0;

    EXPECT_EQ(12, AllBlocks(ws));
    qd_N_enurbs(&ws);
    EXPECT_EQ(0, AllBlocks(ws));
    qd_N_enurbs(&ws); // closing twice is harmless
    // Reusable after closing.
    EXPECT_NE(nullptr, qd_S_geti1d(3, &ws));
    qd_N_enurbs(&ws);
}

TEST(MyNurbsWorkspace, NegativeSizesGiveNothing)
{
    Workspace w;
    EXPECT_EQ(nullptr, qd_S_getr1d(-1, &w.ws));
    EXPECT_EQ(nullptr, qd_S_getc2d(2, -5, &w.ws));
    EXPECT_EQ(nullptr, qd_S_getr4d(1, 1, -2, 1, &w.ws));
    EXPECT_EQ(nullptr, qd_S_getr1d(1, nullptr));
    EXPECT_EQ(0, AllBlocks(w.ws));
    qd_curve c;
    qd_U_inicur(&c);
    EXPECT_EQ(1, qd_U_getcur(&c, -3, 2, 6, &w.ws));
    EXPECT_EQ(1, qd_U_iscurn(&c));
}

TEST(MyNurbsWorkspace, CurveBuiltAndReleased)
{
    Workspace w;
    qd_curve c;
    qd_U_inicur(&c);
    ASSERT_EQ(0, qd_U_getcur(&c, 3, 2, 6, &w.ws));
    EXPECT_EQ(3, c.polygon->last);
    EXPECT_EQ(2, c.degree);
    EXPECT_EQ(6, c.knotvector->last);
    for (int i = 0; i <= 3; ++i)
        EXPECT_EQ(0.0, c.polygon->points[i].x);
    for (int i = 0; i <= 6; ++i)
        EXPECT_EQ(0.0, c.knotvector->knots[i]);
    EXPECT_EQ(4, AllBlocks(w.ws));
    EXPECT_EQ(1, Blocks(w.ws, 15));
    EXPECT_EQ(1, Blocks(w.ws, 17));

    qd_U_defcur(&c, 2, 1, 4);
    EXPECT_EQ(2, c.polygon->last);
    EXPECT_EQ(1, c.degree);
    EXPECT_EQ(4, c.knotvector->last);

    qd_U_kilcur(&c, &w.ws);
    EXPECT_EQ(0, AllBlocks(w.ws));

    qd_surface s;
    qd_U_inisur(&s);
    ASSERT_EQ(0, qd_U_getsur(&s, 2, 3, 1, 2, 4, 6, &w.ws));
    EXPECT_EQ(2, s.net->last_u);
    EXPECT_EQ(3, s.net->last_v);
    EXPECT_EQ(s.net->rows[0] + 4, s.net->rows[1]);
    EXPECT_EQ(4, s.knotvector_u->last);
    EXPECT_EQ(6, s.knotvector_v->last);
    EXPECT_EQ(7, AllBlocks(w.ws)); // net, rows, elements, two knot vectors and their knots
    qd_U_kilsur(&s, &w.ws);
    EXPECT_EQ(0, AllBlocks(w.ws));
}

TEST(MyNurbsWorkspace, ReleaseIgnoresBlocksNotOnTheWorkspace)
{
    Workspace w;
    double* kept = qd_S_getr1d(2, &w.ws);
    // A curve laid out in one block of its own, as long-lived records are.
    struct Block {
        qd_curve c;
        qd_cpolygon pol;
        qd_knotvector kv;
        double knots[4];
        qd_cpoint points[2];
    } block{};
    block.c = {&block.pol, 1, &block.kv};
    block.pol = {1, block.points};
    block.kv = {3, block.knots};
    qd_U_kilcur(&block.c, &w.ws);
    qd_U_kilr1d(block.knots, &w.ws);
    qd_U_kilc2d(nullptr, &w.ws);
    EXPECT_EQ(1, AllBlocks(w.ws));
    EXPECT_EQ(&block.pol, block.c.polygon);
    qd_U_kilr1d(kept, &w.ws);
    EXPECT_EQ(0, AllBlocks(w.ws));
    qd_U_kilr1d(kept, &w.ws); // already released: ignored
}

TEST(MyNurbsWorkspace, ExhaustionLeavesEverythingToTheClose)
{
    // Every block taken before the failure is on a list and freed at the
    // close; the sanitizer build would report anything that leaked.
    for (int failures : {1, -1}) {
        qd_stacks ws;
        qd_N_inurbs(&ws, nullptr);
        ASSERT_NE(nullptr, qd_S_getr1d(5, &ws));
        gkos_SetAllocationFailures(failures);
        EXPECT_THROW(qd_S_getc2d(3, 3, &ws), std::bad_alloc);
        gkos_SetAllocationFailures(0);
        EXPECT_EQ(1, AllBlocks(ws));
        qd_curve c;
        qd_U_inicur(&c);
        gkos_SetAllocationFailures(failures);
        EXPECT_THROW(qd_U_getcur(&c, 3, 2, 6, &ws), std::bad_alloc);
        gkos_SetAllocationFailures(0);
        qd_N_enurbs(&ws);
        EXPECT_EQ(0, AllBlocks(ws));
    }
}

// ---------------------------------------------------------------------------
// Validation

TEST(MyNurbsValidation, CurveDefinition)
{
    Workspace w;
    std::vector<qd_cpoint> pts = {P3(0, 0, 0), P3(1, 0, 0), P3(2, 1, 0), P3(3, 1, 0)};
    qd_curve good = MakeCurve(&w.ws, pts, 3, {0, 0, 0, 0, 1, 1, 1, 1});
    {
        ReportCapture rc;
        EXPECT_EQ(0, qd_E_curdef(&good, nullptr));
        EXPECT_EQ(0, qd_E_curinp(&good, nullptr));
        EXPECT_TRUE(rc.codes.empty());
    }
    {
        // 7 knots where 8 are needed.
        qd_curve c = MakeCurve(&w.ws, pts, 3, {0, 0, 0, 0, 1, 1, 1});
        ReportCapture rc;
        EXPECT_EQ(1, qd_E_curdef(&c, nullptr));
        EXPECT_EQ(std::vector<long>{1}, rc.codes);
        EXPECT_NE(std::string::npos, rc.Text().find("my_nurbs("));
    }
    struct Case {
        int point;
        qd_cpoint value;
        short expected;
    } const cases[] = {
        {3, P3(2e100, 0, 0), 1},   // magnitude
        {0, P3(2e100, 0, 0), 0},   // the first point is not measured
        {2, P3(0, -2e100, 0), 1},  // y too
        {2, P3(0, 0, 2e100), 0},   // z never is
        {2, R3(1, 1, 1, 1), 1},    // rationality differs
        {1, P2(1, 1), 1},          // dimension differs
        {1, P3(NAN, 0, 0), 1},     // not a number
    };
    for (Case const& k : cases) {
        qd_curve c = MakeCurve(&w.ws, pts, 3, {0, 0, 0, 0, 1, 1, 1, 1});
        c.polygon->points[k.point] = k.value;
        ReportCapture rc;
        EXPECT_EQ(k.expected, qd_E_curdef(&c, nullptr)) << "point " << k.point;
        EXPECT_EQ(k.expected ? 1 : 0, rc.Count(1));
    }
}

TEST(MyNurbsValidation, DegreeBeyondTheEvaluatorTablesIsRefused)
{
    Workspace w;
    for (short degree : {(short)31, (short)32, (short)0}) {
        int const n = degree < 1 ? 1 : degree;
        qd_curve c;
        qd_U_inicur(&c);
        ASSERT_EQ(0, qd_U_getcur(&c, n, degree, n + degree + 1, &w.ws));
        for (int i = 0; i <= n + degree + 1; ++i)
            c.knotvector->knots[i] = i <= degree ? 0.0 : 1.0;
        for (int i = 0; i <= n; ++i)
            c.polygon->points[i] = P3(i, 0, 0);
        ReportCapture rc;
        EXPECT_EQ(degree == 31 ? 0 : 1, qd_E_curdef(&c, nullptr)) << degree;
        EXPECT_EQ(degree == 31 ? 0 : 1, rc.Count(3)) << degree;
    }
}

TEST(MyNurbsValidation, KnotVectors)
{
    struct Case {
        std::vector<double> knots;
        short degree;
        short expected;
    } const cases[] = {
        {{0, 0, 0, 1, 2, 2, 3, 3, 3}, 2, 0},
        {{0, 0, 0, 1, 1, 1, 2, 3, 3, 3}, 2, 1}, // interior multiplicity 3
        {{0, 0, 1, 1, 1}, 2, 1},                // start multiplicity 2
        {{1, 1, 0, 0}, 1, 1},                   // decreasing
        {{0, 0, 1, 1}, 1, 0},
        {{0, 0, 0, 0.5, 0.25, 1, 1, 1}, 2, 1},  // decreasing interior
        {{0, 0, 0, 1, 1, 1, 1}, 2, 1},          // end multiplicity 4
        {{0, 0, 0, 0, 1, 1, 1}, 2, 1},          // start multiplicity 4
        {{0, 0, NAN, 1, 1}, 1, 1},
        {{0, 0, 1, 1}, -1, 1},
        {{0, 0, 0, 1, 1}, 2, 1},                // too short for the degree
    };
    ReportCapture rc;
    for (Case const& k : cases) {
        std::vector<double> knots = k.knots;
        qd_knotvector kv = Knots(knots);
        EXPECT_EQ(k.expected, qd_E_kntdef(&kv, k.degree, "test")) << ::testing::PrintToString(k.knots);
    }
    EXPECT_TRUE(rc.codes.empty()); // error number 4 is not reported
}

TEST(MyNurbsValidation, WeightsParametersAndStorage)
{
    Workspace w;
    std::vector<double> knots = {0, 0, 1, 1};
    for (double weight : {0.0009, 0.001, 100.0, 100.5, 0.0, -1.0}) {
        qd_curve c = MakeCurve(&w.ws, {R3(0, 0, 0, 1), R3(1, 1, 0, weight)}, 1, knots);
        bool const ok = weight >= 0.001 && weight <= 100.0;
        EXPECT_EQ(ok ? 0 : 1, qd_E_curwei(&c, nullptr)) << weight;
        EXPECT_EQ(ok ? 0 : 1, qd_E_curinp(&c, nullptr)) << weight;
    }
    qd_curve plain = MakeCurve(&w.ws, {P3(0, 0, 0), P3(1, 1, 0)}, 1, knots);
    plain.polygon->points[1].w = -DBL_MAX;
    EXPECT_EQ(0, qd_E_curwei(&plain, nullptr));

    qd_knotvector kv = Knots(knots);
    EXPECT_EQ(1, qd_E_endpar(&kv, 0.0, nullptr));
    EXPECT_EQ(1, qd_E_endpar(&kv, 1.0, nullptr));
    EXPECT_EQ(0, qd_E_endpar(&kv, 0.5, nullptr));
    EXPECT_EQ(0, qd_E_parval(&kv, 0.0, nullptr));
    EXPECT_EQ(0, qd_E_parval(&kv, 1.0, nullptr));
    EXPECT_EQ(1, qd_E_parval(&kv, 1.5, nullptr));
    EXPECT_EQ(1, qd_E_parval(&kv, NAN, nullptr));

    EXPECT_EQ(0, qd_E_cursto(&plain, 1, 3, nullptr));
    EXPECT_EQ(1, qd_E_cursto(&plain, 2, 3, nullptr));
    EXPECT_EQ(1, qd_E_cursto(&plain, 1, 4, nullptr));
    rmatrix m{3, 3, nullptr, 0, 3};
    EXPECT_EQ(0, qd_E_rmasto(&m, 3, 2, nullptr));
    EXPECT_EQ(1, qd_E_rmasto(&m, 4, 2, nullptr));
}

TEST(MyNurbsValidation, Surfaces)
{
    Workspace w;
    qd_surface s;
    qd_U_inisur(&s);
    ASSERT_EQ(0, qd_U_getsur(&s, 1, 2, 1, 2, 3, 5, &w.ws));
    double const ku[] = {0, 0, 1, 1};
    double const kv[] = {0, 0, 0, 1, 1, 1};
    std::memcpy(s.knotvector_u->knots, ku, sizeof ku);
    std::memcpy(s.knotvector_v->knots, kv, sizeof kv);
    for (int i = 0; i <= 1; ++i)
        for (int j = 0; j <= 2; ++j)
            s.net->rows[i][j] = R3(i, j, 0, 1.0);
    EXPECT_EQ(0, qd_E_surinp(&s, nullptr));
    s.net->rows[1][1].w = 200.0;
    EXPECT_EQ(1, qd_E_surwei(&s, nullptr));
    s.net->rows[1][1].w = -DBL_MAX;
    {
        ReportCapture rc;
        EXPECT_EQ(1, qd_E_surdef(&s, nullptr));
        EXPECT_EQ(1, rc.Count(2));
    }
    s.net->rows[1][1].w = 1.0;
    s.knotvector_v->last = 4;
    {
        ReportCapture rc;
        EXPECT_EQ(1, qd_E_surdef(&s, nullptr));
        EXPECT_EQ(1, rc.Count(2));
    }
    s.knotvector_v->last = 5;
    EXPECT_EQ(0, qd_E_sursto(&s, 1, 2, 3, 5, nullptr));
    EXPECT_EQ(1, qd_E_sursto(&s, 1, 3, 3, 5, nullptr));
}

// ---------------------------------------------------------------------------
// Accessors and builders

TEST(MyNurbsAccessors, CurveCheckReusesAndNeverGrows)
{
    Workspace w;
    qd_curve c;
    qd_U_inicur(&c);
    ASSERT_EQ(0, qd_U_curchk(&c, 9, 3, 13, "test", &w.ws));
    EXPECT_EQ(9, c.polygon->last);
    qd_cpoint* storage = c.polygon->points;
    int const blocks = AllBlocks(w.ws);

    ASSERT_EQ(0, qd_U_curchk(&c, 5, 2, 8, "test", &w.ws));
    EXPECT_EQ(5, c.polygon->last);
    EXPECT_EQ(2, c.degree);
    EXPECT_EQ(8, c.knotvector->last);
    EXPECT_EQ(storage, c.polygon->points);
    EXPECT_EQ(blocks, AllBlocks(w.ws));

    EXPECT_EQ(1, qd_U_curchk(&c, 11, 3, 15, "test", &w.ws));
    EXPECT_EQ(5, c.polygon->last); // unchanged
    EXPECT_EQ(2, c.degree);

    // Compaction gives new blocks of exactly the current size.
    for (int i = 0; i <= 5; ++i)
        c.polygon->points[i] = P3(i, 2 * i, 0);
    for (int i = 0; i <= 8; ++i)
        c.knotvector->knots[i] = i;
    double* old_knots = c.knotvector->knots;
    ASSERT_EQ(0, qd_U_curcmp(&c, &w.ws));
    EXPECT_NE(storage, c.polygon->points);
    EXPECT_NE(old_knots, c.knotvector->knots);
    EXPECT_EQ(blocks, AllBlocks(w.ws)); // two new arrays, two old ones gone
    EXPECT_EQ(static_cast<void*>(c.knotvector->knots), w.ws.lists[2]->block);
    EXPECT_EQ(10.0, c.polygon->points[5].y);
    EXPECT_EQ(8.0, c.knotvector->knots[8]);

    // Copy into an empty record and into one too small.
    qd_curve copy;
    qd_U_inicur(&copy);
    ASSERT_EQ(0, qd_U_curcop(&c, &copy, &w.ws));
    EXPECT_EQ(5, copy.polygon->last);
    EXPECT_EQ(2, copy.degree);
    EXPECT_EQ(8.0, copy.knotvector->knots[8]);
    EXPECT_EQ(10.0, copy.polygon->points[5].y);
    qd_curve small = MakeCurve(&w.ws, {P3(0, 0, 0), P3(1, 0, 0)}, 1, {0, 0, 1, 1});
    EXPECT_EQ(1, qd_U_curcop(&c, &small, &w.ws));
    EXPECT_EQ(0, qd_U_curcop(&c, &c, &w.ws));
    EXPECT_EQ(10.0, c.polygon->points[5].y);
}

TEST(MyNurbsAccessors, SurfaceCheckCompactionAndMatrix)
{
    Workspace w;
    qd_surface s;
    qd_U_inisur(&s);
    ASSERT_EQ(0, qd_U_surchk(&s, 3, 3, 2, 2, 6, 6, "test", &w.ws));
    ASSERT_EQ(0, qd_U_surchk(&s, 1, 2, 1, 2, 3, 5, "test", &w.ws));
    EXPECT_EQ(1, s.net->last_u);
    EXPECT_EQ(2, s.net->last_v);
    EXPECT_EQ(1, qd_U_surchk(&s, 4, 2, 1, 2, 3, 5, "test", &w.ws));
    for (int i = 0; i <= 1; ++i)
        for (int j = 0; j <= 2; ++j)
            s.net->rows[i][j] = P3(i, j, i * j);
    int const blocks = AllBlocks(w.ws);
    ASSERT_EQ(0, qd_U_surcmp(&s, &w.ws));
    EXPECT_EQ(blocks, AllBlocks(w.ws));
    EXPECT_EQ(s.net->rows[0] + 3, s.net->rows[1]); // rows now 3 points apart
    EXPECT_EQ(2.0, s.net->rows[1][2].z);
    EXPECT_EQ(1.0, s.net->rows[1][0].x);

    qd_enet view;
    EXPECT_EQ(0, qd_U_mapcnt(&s, 1, 1, 1, 2, &view, &w.ws));
    EXPECT_EQ(0, view.last_u);
    EXPECT_EQ(1, view.last_v);
    EXPECT_EQ(2.0, view.rows[0][1].z);
    {
        ReportCapture rc;
        EXPECT_EQ(1, qd_U_mapcnt(&s, 0, 2, 0, 0, &view, &w.ws));
        EXPECT_EQ(1, rc.Count(7));
    }

    rmatrix m;
    m.kind = 0;
    qd_M_inirma(&m);
    ASSERT_EQ(0, qd_M_rmachk(&m, 3, 3, 0, 3, "test", &w.ws));
    EXPECT_EQ(0, qd_M_isrman(&m));
    EXPECT_EQ(m.rows[0] + 4, m.rows[1]);
    ASSERT_EQ(0, qd_M_rmachk(&m, 2, 2, 0, 2, "test", &w.ws));
    EXPECT_EQ(2, m.last_row);
    EXPECT_EQ(1, qd_M_rmachk(&m, 4, 2, 0, 2, "test", &w.ws));
    rmatrix band;
    qd_M_inirma(&band);
    ASSERT_EQ(0, qd_M_getrma(&band, 5, 9, 3, 3, &w.ws));
    EXPECT_EQ(band.rows[0] + 3, band.rows[1]); // band entries per row
    EXPECT_EQ(9, band.last_col);
}

TEST(MyNurbsAccessors, ClosureDimensionAndViews)
{
    Workspace w;
    std::vector<double> knots = {0, 0, 0.5, 1, 1};
    qd_curve c = MakeCurve(&w.ws, {P3(0, 0, 0), P3(1, 1, 0), P3(5e-8, 0, 0)}, 1, knots);
    EXPECT_EQ(1, qd_U_iscurc(&c));
    c.polygon->points[2].x = 2e-7;
    EXPECT_EQ(0, qd_U_iscurc(&c));
    // Rational: the divided points are compared.
    qd_curve r = MakeCurve(&w.ws, {R3(1, 1, 0, 1), R3(5, 5, 5, 3), R3(2, 2, 0, 2)}, 1, knots);
    EXPECT_EQ(1, qd_U_iscurc(&r));

    qd_epolygon view;
    {
        ReportCapture rc;
        EXPECT_EQ(1, qd_U_mapcpl(&r, 2, 1, &view, &w.ws));
        EXPECT_EQ(1, qd_U_mapcpl(&r, -1, 1, &view, &w.ws));
        EXPECT_EQ(1, qd_U_mapcpl(&r, 0, 3, &view, &w.ws));
        EXPECT_EQ(3, rc.Count(7));
    }
    qd_curve flat = MakeCurve(&w.ws, {P2(1, 2), P2(3, 4), P2(5, 6)}, 1, knots);
    ASSERT_EQ(0, qd_U_mapcpl(&flat, 0, 2, &view, &w.ws));
    EXPECT_EQ(2, view.last);
    EXPECT_EQ(0.0, view.points[1].z);
    EXPECT_EQ(3.0, view.points[1].x);
    ASSERT_EQ(0, qd_U_mapcpl(&r, 1, 1, &view, &w.ws));
    EXPECT_DOUBLE_EQ(5.0 / 3.0, view.points[0].z);

    qd_curve d = MakeCurve(&w.ws, {P3(1, 2, 3), P3(4, 5, 6)}, 1, {0, 0, 1, 1});
    qd_U_cur3t2(&d);
    EXPECT_EQ(0, qd_U_iscur3(&d));
    qd_U_cur2t3(&d);
    EXPECT_EQ(0.0, d.polygon->points[0].z);
    EXPECT_EQ(0.0, d.polygon->points[1].z);
}

TEST(MyNurbsAccessors, FieldMoves)
{
    Workspace w;
    qd_curve c = MakeCurve(&w.ws, {P3(0, 0, 0), P3(1, 0, 0)}, 1, {0, 0, 1, 1});
    int n = 0, m = 0;
    short degree = 0;
    qd_cpoint* points = nullptr;
    double* knots = nullptr;
    qd_U_curbre(&c, &n, &points, &degree, &m, &knots);
    EXPECT_EQ(1, n);
    EXPECT_EQ(3, m);
    EXPECT_EQ(1, degree);
    EXPECT_EQ(c.polygon->points, points);
    EXPECT_EQ(c.knotvector->knots, knots);
    qd_interval range{2.0, 5.0};
    double a = 0, b = 0;
    qd_G_itvbre(&range, &a, &b);
    EXPECT_EQ(2.0, a);
    EXPECT_EQ(5.0, b);
    rmatrix mat;
    double* rows[1] = {nullptr};
    qd_M_makrma(&mat, 0, 4, rows, 3, 2);
    int lr = 0, lc = 0, band = 0;
    qd_MATRIXTYPE kind = 0;
    double** got = nullptr;
    qd_M_rmabre(&mat, &lr, &lc, &got, &kind, &band);
    EXPECT_EQ(0, lr);
    EXPECT_EQ(4, lc);
    EXPECT_EQ(rows, got);
    EXPECT_EQ(3, kind);
    EXPECT_EQ(2, band);
}

// ---------------------------------------------------------------------------
// Point arithmetic

TEST(MyNurbsArithmetic, ControlPointsCarryTheSentinels)
{
    qd_point e;
    qd_A_euclid(R3(2, 4, DBL_MAX, 2), &e);
    EXPECT_EQ(1.0, e.x);
    EXPECT_EQ(2.0, e.y);
    EXPECT_EQ(0.0, e.z);
    qd_A_euclid(P3(2, 4, 6), &e);
    EXPECT_EQ(6.0, e.z);

    qd_cpoint r;
    qd_cpoint const flat = {1, 2, DBL_MAX, -DBL_MAX};
    qd_cpoint const solid = {3, 4, 6, -DBL_MAX};
    qd_A_comcpt(0.5, flat, 0.5, solid, &r);
    EXPECT_EQ(2.0, r.x);
    EXPECT_EQ(DBL_MAX, r.z);
    EXPECT_EQ(-DBL_MAX, r.w);
    qd_A_sumcpt(flat, solid, &r);
    EXPECT_EQ(6.0, r.z);
    EXPECT_EQ(4.0, r.x);
    qd_A_sumcpt(R3(1, 1, 1, 2), R3(1, 1, 1, 3), &r);
    EXPECT_EQ(5.0, r.w);

    qd_A_weight(qd_point{1, 2, 3}, -DBL_MAX, &r);
    EXPECT_EQ(1.0, r.x);
    EXPECT_EQ(3.0, r.z);
    EXPECT_EQ(-DBL_MAX, r.w);
    qd_A_weight(qd_point{1, 2, 3}, 2.0, &r);
    EXPECT_EQ(6.0, r.z);
    EXPECT_EQ(2.0, r.w);

    qd_A_scacpt(2.0, flat, &r);
    EXPECT_EQ(DBL_MAX, r.z);
    EXPECT_EQ(4.0, r.y);
    qd_cpoint acc = R3(1, 1, 1, 1);
    qd_A_updcpt(2.0, flat, &acc);
    EXPECT_EQ(3.0, acc.x);
    EXPECT_EQ(DBL_MAX, acc.z);
    EXPECT_EQ(-DBL_MAX, acc.w);

    // The first point decides: the weight difference counts.
    EXPECT_DOUBLE_EQ(std::sqrt(1.0 + 4.0), qd_G_discpo(R3(0, 0, 0, 3), R3(0, 0, 1, 1)));
    EXPECT_GT(qd_G_discpo(R3(0, 0, 0, 3), P3(0, 0, 1)), 1e300);
    EXPECT_DOUBLE_EQ(1.0, qd_G_discpo(P3(0, 0, 0), R3(0, 0, 1, 3)));

    qd_cpoint x = P3(1, 0, 0), y = P3(0, 1, 0);
    qd_M_cpswap(&x, &y);
    EXPECT_EQ(1.0, x.y);
    EXPECT_EQ(1.0, y.x);
}

TEST(MyNurbsArithmetic, VectorsAndNormalisation)
{
    qd_point p{1, 2, 3}, q{4, 5, 6}, r;
    qd_G_veccro(p, q, &r);
    EXPECT_EQ(-3.0, r.x);
    EXPECT_EQ(6.0, r.y);
    EXPECT_EQ(-3.0, r.z);
    qd_G_vecdir(p, q, &r);
    EXPECT_EQ(3.0, r.x);
    EXPECT_EQ(32.0, qd_G_vecdot(p, q));
    qd_A_cirpoi(p, 1.0, q, 2.0, qd_point{1, 1, 1}, &r);
    EXPECT_EQ(7.0, r.x);
    qd_G_vecscp(&p, 2.0, &p); // in place
    EXPECT_EQ(6.0, p.z);

    qd_point unit{9, 9, 9};
    double length = -1;
    EXPECT_EQ(1, qd_G_vecnor(qd_point{1e-13, 0, 0}, &unit, &length));
    EXPECT_EQ(9.0, unit.x); // untouched
    EXPECT_EQ(-1.0, length);
    EXPECT_EQ(0, qd_G_vecnor(qd_point{1e-11, 0, 0}, &unit, &length));
    EXPECT_DOUBLE_EQ(1.0, unit.x);
    EXPECT_EQ(1e-11, length);
    qd_point v{0, 3, 4};
    EXPECT_EQ(0, qd_G_vecnip(&v));
    EXPECT_DOUBLE_EQ(0.8, v.z);
}

TEST(MyNurbsArithmetic, BinomialTable)
{
    std::vector<std::vector<int>> rows(35, std::vector<int>(35, -1));
    std::vector<int*> table;
    for (auto& row : rows)
        table.push_back(row.data());
    qd_M_pastri(table.data(), 4);
    std::vector<std::vector<int>> const expected = {{1}, {1, 1}, {1, 2, 1}, {1, 3, 3, 1}, {1, 4, 6, 4, 1}};
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= i; ++j)
            EXPECT_EQ(expected[i][j], rows[i][j]) << i << "," << j;
    EXPECT_EQ(-1, rows[5][0]);

    // Row 33 is the last whose entries fit in 32 bits; asking for more is refused.
    {
        ReportCapture rc;
        qd_M_pastri(table.data(), 33);
        EXPECT_TRUE(rc.codes.empty());
    }
    EXPECT_EQ(1166803110, rows[33][16]);
    EXPECT_EQ(1166803110, rows[33][17]);
    ReportCapture rc;
    qd_M_pastri(table.data(), 34);
    EXPECT_EQ(1, rc.Count(11));
    EXPECT_EQ(-1, rows[34][1]);
}

TEST(MyNurbsArithmetic, OverflowTest)
{
    struct Case {
        double a, b;
        short op;
        short expected;
    } const cases[] = {
        {1e300, 1e-10, 4, 1}, {1, 0, 4, 1},      {0, 0, 3, 0},         {1e-200, 1e-200, 3, 1},
        {1, 1, 5, 1},         {0, 0, 0, 1},      {1e308, 1e308, 1, 1}, {1e308, -1e308, 1, 0},
        {1e308, -1e308, 2, 1}, {1e308, 1e308, 2, 0}, {1, 2, 1, 0},      {0, 0, 1, 0},
        {1e200, 1e200, 3, 1}, {2, 3, 3, 0},      {6, 3, 4, 0},         {0, 3, 4, 0},
        {1e-300, 1e10, 4, 1}, {-DBL_MAX, -1e300, 1, 1},
    };
    for (Case const& k : cases)
        EXPECT_EQ(k.expected, qd_M_chkfop(k.a, k.b, k.op)) << k.a << " " << k.b << " op " << k.op;
}

// ---------------------------------------------------------------------------
// Knot utilities

TEST(MyNurbsKnots, SpansAndMultiplicities)
{
    std::vector<double> knots = {0, 0, 0, 1, 2, 3, 3, 3};
    qd_knotvector kv = Knots(knots);
    struct Case {
        double t;
        short side;
        int span;
        int multiplicity;
    } const cases[] = {
        {1.0, 1, 3, 1}, {1.0, 2, 2, 1}, {3.0, 1, 4, 3}, {3.0, 2, 4, 3}, {0.0, 1, 2, 3},
        {0.0, 2, 2, 3}, {1.5, 1, 3, 0}, {1.5, 2, 3, 0}, {2.0, 1, 4, 1}, {2.0, 2, 3, 1},
        {-5.0, 1, 2, 0}, {9.0, 2, 4, 0}, {-5.0, 2, 2, 0}, {9.0, 1, 4, 0},
    };
    for (Case const& k : cases) {
        int span = -1, mult = -1;
        ASSERT_EQ(0, qd_N_kntfsp(&kv, 2, k.t, k.side, &span));
        EXPECT_EQ(k.span, span) << "t " << k.t << " side " << k.side;
        ASSERT_EQ(0, qd_N_kntfsm(&kv, 2, k.t, k.side, &span, &mult));
        EXPECT_EQ(k.span, span) << "t " << k.t << " side " << k.side;
        EXPECT_EQ(k.multiplicity, mult) << "t " << k.t << " side " << k.side;
    }

    ReportCapture rc;
    int span = -7, mult = -7;
    EXPECT_EQ(1, qd_N_kntfsp(&kv, 2, 1.0, 3, &span));
    EXPECT_EQ(1, qd_N_kntfsm(&kv, 2, 1.0, 0, &span, &mult));
    EXPECT_EQ(-7, span);
    EXPECT_EQ(-7, mult);
    EXPECT_EQ(2, rc.Count(13));

    std::vector<double> linear = {0, 0, 1, 1, 2, 2};
    qd_knotvector lv = Knots(linear);
    int count = -1;
    qd_N_kntnsp(&lv, 1, &count);
    EXPECT_EQ(2, count);
    qd_N_kntnsp(&kv, 2, &count);
    EXPECT_EQ(3, count);
}

TEST(MyNurbsKnots, RescaleAndIgesData)
{
    std::vector<double> knots = {0, 0, 0, 0.5, 1, 1, 1};
    qd_knotvector kv = Knots(knots);
    qd_interval same{0, 1};
    EXPECT_EQ(0, qd_N_kntsca(&kv, 2, &same));
    EXPECT_EQ((std::vector<double>{0, 0, 0, 0.5, 1, 1, 1}), knots);
    qd_interval target{10, 20};
    EXPECT_EQ(0, qd_N_kntsca(&kv, 2, &target));
    EXPECT_EQ((std::vector<double>{10, 10, 10, 15, 20, 20, 20}), knots);

    std::vector<double> flat = {1, 1, 1, 1};
    qd_knotvector fv = Knots(flat);
    {
        ReportCapture rc;
        EXPECT_EQ(1, qd_N_kntsca(&fv, 1, &target));
        EXPECT_EQ(1, rc.Count(14));
    }
    EXPECT_EQ((std::vector<double>{1, 1, 1, 1}), flat);

    double const iges[] = {0, 0, 1, 1};
    double const r01[] = {0, 1}, r02[] = {0, 2}, r55[] = {0.5, 0.5}, rin[] = {0.25, 0.75};
    EXPECT_EQ(0, qd_N_igsvkb(iges, 3, 1, r01));
    EXPECT_EQ(0, qd_N_igsvkb(iges, 3, 1, rin));
    EXPECT_EQ(1, qd_N_igsvkb(iges, 3, 1, r02));
    EXPECT_EQ(1, qd_N_igsvkb(iges, 3, 1, r55));
    double const down[] = {0, 0, 1, 0.5, 1, 1};
    EXPECT_EQ(1, qd_N_igsvkb(down, 5, 1, r01));
    EXPECT_EQ(1, qd_N_igsvkb(iges, 3, 2, r01)); // too few knots for the degree
}

// ---------------------------------------------------------------------------
// Text files

TEST(MyNurbsText, PlanarCubicIsWrittenLineByLine)
{
    Workspace w;
    qd_curve c = MakeCurve(&w.ws, {P2(0, 0), P2(1, 2), P2(-3.5, 4), P2(5, 0.125)}, 3, {0, 0, 0, 0, 1, 1, 1, 1});
    std::string const text = Write(WriteCurve, &c);
    EXPECT_EQ("3\n3\n0\n2\n"
              "0.0000000000000000 0.0000000000000000\n"
              "1.0000000000000000 2.0000000000000000\n"
              "-3.5000000000000000 4.0000000000000000\n"
              "5.0000000000000000 0.1250000000000000\n"
              "0.0000000000000000\n0.0000000000000000\n0.0000000000000000\n0.0000000000000000\n"
              "1.0000000000000000\n1.0000000000000000\n1.0000000000000000\n1.0000000000000000\n",
              text);

    // Read back: two-dimensional again, z the sentinel.
    qd_curve back;
    qd_U_inicur(&back);
    ASSERT_EQ(0, ReadCurve(text, &back, &w.ws));
    EXPECT_EQ(3, back.polygon->last);
    EXPECT_EQ(3, back.degree);
    EXPECT_EQ(0, qd_U_iscur3(&back));
    EXPECT_EQ(0, qd_U_iscurr(&back));
    EXPECT_EQ(DBL_MAX, back.polygon->points[2].z);
    EXPECT_EQ(-3.5, back.polygon->points[2].x);

    // Three-dimensional and non-rational: x, y and z on each line.
    qd_curve solid = MakeCurve(&w.ws, {P3(0.5, 1, 2), P3(3, 4, 5)}, 1, {0, 0, 1, 1});
    EXPECT_EQ(0, Write(WriteCurve, &solid)
                     .rfind("1\n1\n0\n3\n0.5000000000000000 1.0000000000000000 2.0000000000000000\n", 0));
}

TEST(MyNurbsText, RationalCurveRoundTrip)
{
    Workspace w;
    std::vector<qd_cpoint> pts = {R3(1, 0, 0, 1), R3(0.7071067811865476, 0.7071067811865476, 0.25, 0.7071067811865476),
                                  R3(0, 1, 0.5, 1)};
    qd_curve c = MakeCurve(&w.ws, pts, 2, {0, 0, 0, 1, 1, 1});
    std::string const text = Write(WriteCurve, &c);
    EXPECT_EQ(0, text.rfind("2\n2\n1\n3\n", 0));
    qd_curve back;
    qd_U_inicur(&back);
    ASSERT_EQ(0, ReadCurve(text, &back, &w.ws));
    for (int i = 0; i <= 2; ++i) {
        EXPECT_NEAR(pts[i].x, back.polygon->points[i].x, 1e-16);
        EXPECT_NEAR(pts[i].y, back.polygon->points[i].y, 1e-16);
        EXPECT_NEAR(pts[i].z, back.polygon->points[i].z, 1e-16);
        EXPECT_NEAR(pts[i].w, back.polygon->points[i].w, 1e-16);
    }
    EXPECT_EQ(1, qd_U_iscurr(&back));
    EXPECT_EQ(1, qd_U_iscur3(&back));

    // Rational and planar: x, y and the weight on each line.
    qd_curve flat = MakeCurve(&w.ws, {R3(1, 2, DBL_MAX, 0.5), R3(3, 4, DBL_MAX, 2)}, 1, {0, 0, 1, 1});
    std::string const ftext = Write(WriteCurve, &flat);
    EXPECT_NE(std::string::npos, ftext.find("\n1.0000000000000000 2.0000000000000000 0.5000000000000000\n"));
    qd_U_inicur(&back);
    ASSERT_EQ(0, ReadCurve(ftext, &back, &w.ws));
    EXPECT_EQ(DBL_MAX, back.polygon->points[1].z);
    EXPECT_EQ(2.0, back.polygon->points[1].w);
}

TEST(MyNurbsText, ReadingIntoAnExistingRecordAndOddDimension)
{
    Workspace w;
    // Dimension 7 reads as three-dimensional; line structure is not required.
    std::string const text = "1 1 0 7  1 2 3 4 5 6 0 0 1 1";
    qd_curve c = MakeCurve(&w.ws, {P3(0, 0, 0), P3(0, 0, 0), P3(0, 0, 0)}, 1, {0, 0, 0.5, 1, 1});
    qd_cpoint* storage = c.polygon->points;
    ASSERT_EQ(0, ReadCurve(text, &c, &w.ws));
    EXPECT_EQ(storage, c.polygon->points);
    EXPECT_EQ(1, c.polygon->last);
    EXPECT_EQ(1, qd_U_iscur3(&c));
    EXPECT_EQ(6.0, c.polygon->points[1].z);
    // Too small a record fails without a report of its own.
    qd_curve small = MakeCurve(&w.ws, {P3(0, 0, 0), P3(0, 0, 0)}, 1, {0, 0, 1, 1});
    ReportCapture rc;
    EXPECT_EQ(1, ReadCurve("2 1 0 3 1 2 3 4 5 6 7 8 9 0 0 0.5 1 1", &small, &w.ws));
    EXPECT_TRUE(rc.codes.empty());
}

TEST(MyNurbsText, SurfaceRoundTripAndFlag)
{
    Workspace w;
    qd_surface s;
    qd_U_inisur(&s);
    ASSERT_EQ(0, qd_U_getsur(&s, 1, 2, 1, 2, 3, 5, &w.ws));
    double const ku[] = {0, 0, 1, 1};
    double const kv[] = {-1, -1, -1, 2, 2, 2};
    std::memcpy(s.knotvector_u->knots, ku, sizeof ku);
    std::memcpy(s.knotvector_v->knots, kv, sizeof kv);
    for (int i = 0; i <= 1; ++i)
        for (int j = 0; j <= 2; ++j)
            s.net->rows[i][j] = R3(i * 0.1, j / 3.0, i + j, 1.0 + 0.5 * j);
    std::string const text = Write(WriteSurface, &s);
    EXPECT_EQ(0, text.rfind("1 2\n1 2\n1\n0.0000000000000000 0.0000000000000000 0.0000000000000000 "
                            "1.0000000000000000\n",
                            0));
    EXPECT_NE(std::string::npos, text.find("\n-1.0000000000000000\n"));

    qd_surface back;
    qd_U_inisur(&back);
    ASSERT_EQ(0, ReadSurface(text, &back, &w.ws));
    EXPECT_EQ(1, back.net->last_u);
    EXPECT_EQ(2, back.net->last_v);
    EXPECT_EQ(2, back.degree_v);
    for (int i = 0; i <= 1; ++i)
        for (int j = 0; j <= 2; ++j) {
            EXPECT_NEAR(s.net->rows[i][j].y, back.net->rows[i][j].y, 1e-16);
            EXPECT_EQ(s.net->rows[i][j].w, back.net->rows[i][j].w);
        }
    EXPECT_EQ(-1.0, back.knotvector_v->knots[0]);

    // Non-rational surface: three values per point, w the sentinel.
    std::string const plain = "1 1\n1 1\n0\n0 0 0\n0 1 0\n1 0 0\n1 1 1\n0 0 1 1\n0 0 1 1\n";
    qd_U_inisur(&back);
    ASSERT_EQ(0, ReadSurface(plain, &back, &w.ws));
    EXPECT_EQ(-DBL_MAX, back.net->rows[1][1].w);
    EXPECT_EQ(1.0, back.net->rows[1][1].z);
    EXPECT_EQ(plain.substr(0, 10), Write(WriteSurface, &back).substr(0, 10));

    ReportCapture rc;
    qd_U_inisur(&back);
    EXPECT_EQ(1, ReadSurface("1 1\n1 1\n2\n0 0 0\n0 1 0\n1 0 0\n1 1 1\n0 0 1 1\n0 0 1 1\n", &back, &w.ws));
    EXPECT_EQ(std::vector<long>{13}, rc.codes);
    EXPECT_NE(std::string::npos, rc.Text().find("my_nurbs_srf("));
}

TEST(MyNurbsText, NoStream)
{
    Workspace w;
    qd_curve c;
    qd_U_inicur(&c);
    qd_surface s;
    qd_U_inisur(&s);
    ReportCapture rc;
    EXPECT_EQ(1, qd_U_inpcur(&c, nullptr, &w.ws));
    EXPECT_EQ(1, qd_U_inpsur(&s, nullptr, &w.ws));
    EXPECT_EQ(1, qd_U_outcur(&c, nullptr));
    EXPECT_EQ(1, qd_U_outsur(&s, nullptr));
    EXPECT_EQ(4, rc.Count(18));
    EXPECT_EQ(0, AllBlocks(w.ws));
}

TEST(MyNurbsText, MalformedCurveTextsAreRefused)
{
    struct Case {
        char const* text;
        long code;
        bool allocates;
    } const cases[] = {
        {"", 1, false},
        {"abc", 1, false},
        {"-1 1 0 3", 7, false},
        {"2147483647 1 0 3", 7, false},
        {"1048576 1 0 3", 7, false},
        {"99999999999 1 0 3", 1, false}, // not a 32-bit integer
        {"1 0 0 3 0 0 0 1 1 1 0 0 1 1", 3, false},
        {"1 32 0 3", 3, false},
        {"1 -3 0 3", 3, false},
        {"1 70000 0 3", 1, false},       // not a 16-bit integer
        {"1 2 0 3 0 0 0 1 1 1 0 0 0 1 1", 1, false}, // fewer points than the order
        {"1 1 0 3 0 0 0 1 1 1 0 0 1", 1, true},      // a knot short
        {"1 1 0 3 0 0 0 1 1", 1, true},              // a point short
        {"1 1 0 3 0 0 0 1 x 1 0 0 1 1", 1, true},
        {"1 1 0 3 0 0 0 1 nan 1 0 0 1 1", 1, true},
        {"1 1 0 3 0 0 0 1 1e999 1 0 0 1 1", 1, true},
        {"1 1 0 3 0 0 0 1 1 1 1 1 0 0", 4, true},    // decreasing knots
        {"2 1 0 3 0 0 0 1 1 1 2 2 2 0 0 1 1 1", 4, true},
        {"1 1 1 3 0 0 0 0 1 1 1 1 0 0 1 1", 5, true}, // zero weight
        {"1 1 1 3 0 0 0 -1 1 1 1 1 0 0 1 1", 5, true},
        {"1 1 0 3 0 0 0 3e100 1 1 0 0 1 1", 1, true}, // beyond 1e100
    };
    for (Case const& k : cases) {
        Workspace w;
        qd_curve c;
        qd_U_inicur(&c);
        ReportCapture rc;
        EXPECT_EQ(1, ReadCurve(k.text, &c, &w.ws)) << k.text;
        EXPECT_EQ(std::vector<long>{k.code}, rc.codes) << k.text;
        EXPECT_EQ(k.allocates, AllBlocks(w.ws) > 0) << k.text;
    }
}

TEST(MyNurbsText, MalformedSurfaceTextsAreRefused)
{
    struct Case {
        char const* text;
        long code;
    } const cases[] = {
        {"1", 2},
        {"-1 1 1 1 0", 7},
        {"1 -1 1 1 0", 7},
        {"2000 2000 1 1 0", 7},
        {"2147483647 2147483647 1 1 0", 7},
        {"1 1 0 1 0", 3},
        {"1 1 1 32 0", 3},
        {"1 1 2 1 0", 2},
        {"1 1 1 1 0 0 0 0 0 1 0 1 0 0", 2}, // points short
        {"1 1 1 1 0 0 0 0 0 1 0 1 0 0 1 1 1 0 0 1 1 0 0 1", 2}, // a knot short
        {"1 1 1 1 0 0 0 0 0 1 0 1 0 0 1 1 1 0 0 1 1 0 1 0 1", 4},
        {"1 1 1 1 1 0 0 0 1 0 1 0 1 1 0 0 0 1 1 1 1 0 0 1 1 0 0 1 1", 5},
        {"1 1 1 1 0 0 0 0 0 1 0 inf 0 0 1 1 1 0 0 1 1 0 0 1 1", 2},
    };
    for (Case const& k : cases) {
        Workspace w;
        qd_surface s;
        qd_U_inisur(&s);
        ReportCapture rc;
        EXPECT_EQ(1, ReadSurface(k.text, &s, &w.ws)) << k.text;
        EXPECT_EQ(std::vector<long>{k.code}, rc.codes) << k.text;
    }
}

TEST(MyNurbsText, NumbersIgnoreTheProcessLocale)
{
    char const* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "fr_FR"};
    std::string const saved = std::setlocale(LC_NUMERIC, nullptr);
    char const* chosen = nullptr;
    for (char const* name : names)
        if (std::setlocale(LC_NUMERIC, name)) {
            chosen = name;
            break;
        }
    if (!chosen)
        GTEST_SKIP() << "no locale with a decimal comma installed";
    Workspace w;
    qd_curve c = MakeCurve(&w.ws, {P3(0.5, 1.25, 2), P3(3, 4, 5)}, 1, {0, 0, 1, 1});
    std::string const text = Write(WriteCurve, &c);
    qd_curve back;
    qd_U_inicur(&back);
    short const read = ReadCurve(text, &back, &w.ws);
    std::string const now = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(chosen, now); // the process locale was left alone
    EXPECT_NE(std::string::npos, text.find("0.5000000000000000 1.2500000000000000"));
    ASSERT_EQ(0, read);
    EXPECT_EQ(1.25, back.polygon->points[0].y);
}
