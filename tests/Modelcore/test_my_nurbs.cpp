/*
 * Exercises the qd_ curve and surface kernel from its block workspace up to conic, swept and IGES
 * constructions. Records hold pointers into a qd_stacks workspace, which owns their blocks until
 * they are released or the workspace closes; the Workspace helper does the closing. The calls
 * checked for a status return 0 on success and 1 on refusal, and a ReportCapture shows which
 * refusals are also reported. Constructed shapes are compared with a separate de Boor evaluation
 * in homogeneous coordinates. Two sentinels run through the tests: z equal to DBL_MAX marks a
 * planar point, w equal to -DBL_MAX a non-rational one.
 */
#include "my_nurbs.h"

#include "GkContext.h"
#include "gkos_memory.h"
#include "../../Modelcore/src/gkos_memory_uncleared.h"
#include "../../Modelcore/src/my_nurbs_arc.h"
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
    // Walks the slot's linked list. An unused slot has a null head and counts 0. The result is a
    // number of blocks, not of bytes or elements.
    int n = 0;
    for (qd_stacknode const* node = ws.lists[slot]; node; node = node->next)
        ++n;
    return n;
}

// The sum over the slots is what the leak checks compare: an operation that should leave no
// scratch storage must give the same sum before and after.
int AllBlocks(qd_stacks const& ws)
{
    int n = 0;
    for (int s = 0; s < QD_STACK_SLOTS; ++s)
        n += Blocks(ws, s);
    return n;
}

// A workspace opened on the process heap and closed when the test ends.
struct Workspace {
    // A null pool makes the workspace take its blocks from the process heap.
    Workspace() { qd_N_inurbs(&ws, nullptr); }
    // Runs also when a failed ASSERT leaves the test early, so blocks taken up to then are still
    // given back.
    ~Workspace() { qd_N_enurbs(&ws); }
    qd_stacks ws;
};

// A curve on a workspace with the given points and knots.
qd_curve MakeCurve(qd_stacks* ws, std::vector<qd_cpoint> const& points, short degree, std::vector<double> const& knots)
{
    // The sizes passed on are last indexes, not counts: 4 points and 8 knots become 3 and 7. The
    // knot count is not checked against the degree, which lets tests build faulty curves on
    // purpose. The returned record only points at blocks of ws, so it must not be used after ws
    // closes. EXPECT is used because ASSERT needs a function returning void.
    qd_curve c;
    qd_U_inicur(&c);
    EXPECT_EQ(0, qd_U_getcur(&c, (int)points.size() - 1, degree, (int)knots.size() - 1, ws));
    for (size_t i = 0; i < points.size(); ++i)
        c.polygon->points[i] = points[i];
    for (size_t i = 0; i < knots.size(); ++i)
        c.knotvector->knots[i] = knots[i];
    return c;
}

// Planar and non-rational: both sentinels set.
qd_cpoint P2(double x, double y) { return {x, y, DBL_MAX, -DBL_MAX}; }
qd_cpoint P3(double x, double y, double z) { return {x, y, z, -DBL_MAX}; }
// Takes coordinates as they are stored, already multiplied by the weight: R3(2, 2, 2, 2) is the
// point (1, 1, 1) with weight 2.
qd_cpoint R3(double x, double y, double z, double w) { return {x, y, z, w}; }

// Wraps the vector's own storage without a copy. The vector must outlive the record and must not
// be resized while the record is in use.
qd_knotvector Knots(std::vector<double>& k) { return qd_knotvector{(int32_t)k.size() - 1, k.data()}; }

std::string Write(short (*writer)(void const*, FILE*), void const* record)
{
    char* text = nullptr;
    size_t size = 0;
    // The stream grows its own buffer; text and size are only dependable after a flush or close,
    // so the file is closed before the string is made. The buffer then belongs to the caller and
    // is freed here.
    FILE* f = open_memstream(&text, &size);
    EXPECT_EQ(0, writer(record, f));
    std::fclose(f);
    std::string s(text, size);
    std::free(text);
    return s;
}

// Adapter that gives the curve writer the untyped signature Write expects, so one function serves
// curves and surfaces.
short WriteCurve(void const* r, FILE* f) { return qd_U_outcur(static_cast<qd_curve const*>(r), f); }
short WriteSurface(void const* r, FILE* f) { return qd_U_outsur(static_cast<qd_surface const*>(r), f); }

// Reads a curve or surface from a text held in memory.
short ReadCurve(std::string const& text, qd_curve* c, qd_stacks* ws)
{
    // The stream is opened for reading only, so casting away const does not lead to a write into
    // the string. The status is kept until the stream is closed.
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
    // Four points of degree 3 need last knot index 3 + 3 + 1 = 7, that is eight knots.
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
    // The other three points stay three-dimensional, so the answer 0 from qd_U_iscur3 below
    // follows from point 0 alone. Coordinates as large as 1e300 do not count as the sentinel.
    c.polygon->points[0] = P2(1e300, 1e300);
    EXPECT_EQ(0, qd_U_iscurr(&c));
    EXPECT_EQ(0, qd_U_iscur3(&c));

    EXPECT_EQ(0, qd_U_iscurn(&c));
    c.degree = 0;
    EXPECT_EQ(0, qd_U_iscurn(&c)); // degree 0 with parts is not empty
    // Resets the record to degree -1 and null parts without releasing anything; the blocks remain
    // on the workspace and go when it closes.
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
    // Given a value first because qd_M_inirma does not set this field; reading it afterwards would
    // otherwise read an uninitialised member.
    m.kind = 3;
    qd_M_inirma(&m);
    EXPECT_EQ(-1, m.last_row);
    EXPECT_EQ(-1, m.last_col);
    EXPECT_EQ(0, m.band);
    EXPECT_EQ(3, m.kind); // left as it was
    EXPECT_EQ(1, qd_M_isrman(&m));
}

// Follows the kinds of storage one after another and counts blocks by slot. Slot numbers are part
// of the contract, because an early release looks for a block on the slot of its type.
TEST(MyNurbsWorkspace, AllocatesOnFixedSlotsAndFreesOnClose)
{
    qd_stacks ws;
    qd_N_inurbs(&ws, nullptr);
    EXPECT_EQ(0, AllBlocks(ws));

    // The argument is the last index, so 0 asks for one element, and it arrives cleared.
    double* r = qd_S_getr1d(0, &ws);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(0.0, r[0]);
    EXPECT_EQ(1, Blocks(ws, 2));

    // A two-dimensional array takes two blocks, one for the elements and one for the row pointers.
    qd_cpoint** c = qd_S_getc2d(0, 0, &ws);
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(0.0, c[0][0].w);
    EXPECT_EQ(1, Blocks(ws, 8));
    EXPECT_EQ(1, Blocks(ws, 9));
    // The element block is pushed first, the row pointers after it.
    EXPECT_EQ(static_cast<void*>(c[0]), ws.lists[8]->block);

    // Three rows of four ints in one block, so row 2 starts 2 * 4 = 8 elements after row 0.
    int** i2 = qd_S_geti2d(2, 3, &ws);
    ASSERT_NE(nullptr, i2);
    EXPECT_EQ(i2[0] + 8, i2[2]); // rows contiguous, 4 apart
    EXPECT_EQ(1, Blocks(ws, 0));
    EXPECT_EQ(1, Blocks(ws, 1));

    qd_point** p2 = qd_S_getp2d(1, 1, &ws);
    ASSERT_NE(nullptr, p2);
    EXPECT_EQ(1, Blocks(ws, 6));
    EXPECT_EQ(1, Blocks(ws, 7));

    // Five untyped pointers, cleared to null, on a slot of their own.
    void** sua = qd_S_getsua(4, &ws);
    ASSERT_NE(nullptr, sua);
    EXPECT_EQ(nullptr, sua[4]);
    EXPECT_EQ(1, Blocks(ws, 13));

    // 2 * 3 * 4 * 5 = 120 doubles in one block, with three levels of pointer blocks above it. The
    // element block joins the one from qd_S_getr1d on slot 2, hence the count of 2 there.
    double**** a = qd_S_getr4d(1, 2, 3, 4, &ws);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(2, Blocks(ws, 2));
    EXPECT_EQ(1, Blocks(ws, 3));
    EXPECT_EQ(1, Blocks(ws, 4));
    EXPECT_EQ(1, Blocks(ws, 5));
    // Element [i][j][p][q] is double ((i(m+1)+j)(k+1)+p)(l+1)+q of the element block.
    double* elements = a[0][0][0];
    // (1 * 3 + 2) = 5, then 5 * 4 + 3 = 23, then 23 * 5 + 4 = 119, the last of the 120 elements.
    EXPECT_EQ(elements + (((1 * 3 + 2) * 4 + 3) * 5 + 4), &a[1][2][3][4]);
    // Here (0 * 3 + 1) * 4 + 2 = 6 and 6 * 5 + 0 = 30.
    EXPECT_EQ(elements + (((0 * 3 + 1) * 4 + 2) * 5 + 0), &a[0][1][2][0]);
    a[1][2][3][4] = 7.0;

    // One block for the doubles, two each for the control points, ints and points, one for the
    // pointers and four for the four-dimensional array.
    EXPECT_EQ(12, AllBlocks(ws));
    qd_N_enurbs(&ws);
    EXPECT_EQ(0, AllBlocks(ws));
    qd_N_enurbs(&ws); // closing twice is harmless
    // Reusable after closing.
    EXPECT_NE(nullptr, qd_S_geti1d(3, &ws));
    qd_N_enurbs(&ws);
}

TEST(MyNurbsWorkspace, BlocksPastTheSpareNodesAndReleasesInAnyOrder)
{
    // More blocks than the workspace has spare nodes, released first, last
    // and in between, then taken again: every block stays on its list until
    // released or closed, and the spare nodes serve again once given back.
    struct Case {
        // How many blocks one round takes, chosen just below, at, just above and well above
        // QD_STACK_SPARE_NODES.
        int blocks;
        // Every releaseStep-th block from index releaseFrom on is released. In the third case this
        // is just the last block, the one taken after the spare nodes ran out.
        int releaseFrom, releaseStep; // indices released before the close
    } const cases[] = {
        {QD_STACK_SPARE_NODES - 1, 0, 2},
        {QD_STACK_SPARE_NODES, 1, 3},
        {QD_STACK_SPARE_NODES + 1, QD_STACK_SPARE_NODES, 1},
        {3 * QD_STACK_SPARE_NODES, 0, 1},
        {3 * QD_STACK_SPARE_NODES, 5, 7},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.blocks);
        SCOPED_TRACE(c.releaseFrom);
        qd_stacks ws;
        qd_N_inurbs(&ws, nullptr);
        // The second round starts with the blocks the first one kept, so nodes are taken and
        // returned on a list that is not empty.
        for (int round = 0; round < 2; ++round) {
            int const held = AllBlocks(ws); // what the first round kept
            std::vector<double*> taken;
            for (int i = 0; i < c.blocks; ++i) {
                // Sizes run from one to five doubles in turn; all of them go to slot 2 whatever
                // their size.
                double* r = qd_S_getr1d(i % 5, &ws);
                ASSERT_NE(nullptr, r);
                // Must hold for blocks taken after releases too: memory handed out again still has
                // to come back cleared.
                for (int k = 0; k <= i % 5; ++k)
                    EXPECT_EQ(0.0, r[k]);
                // Writes the block's own index into it, so that the walk over the list below can
                // tell which block it meets.
                r[0] = i;
                taken.push_back(r);
            }
            EXPECT_EQ(held + c.blocks, Blocks(ws, 2));
            int released = 0;
            for (int i = c.releaseFrom; i < c.blocks; i += c.releaseStep) {
                qd_U_kilr1d(taken[i], &ws);
                ++released;
            }
            EXPECT_EQ(held + c.blocks - released, AllBlocks(ws));
            // The blocks left are those not released, each on the list once.
            int left = 0;
            // Reads the index back from each block. With releaseFrom 0 and releaseStep 2 only odd
            // indexes may turn up. Blocks kept by the first round obey the same rule, so they pass
            // the same check.
            for (qd_stacknode const* node = ws.lists[2]; node; node = node->next) {
                int const i = (int)static_cast<double const*>(node->block)[0];
                EXPECT_TRUE(i < c.releaseFrom || (i - c.releaseFrom) % c.releaseStep != 0) << i;
                ++left;
            }
            EXPECT_EQ(held + c.blocks - released, left);
        }
        qd_N_enurbs(&ws);
        EXPECT_EQ(0, AllBlocks(ws));
        // After the close the account of spare nodes is back at zero, so a reopened workspace
        // would have them all to hand.
        EXPECT_EQ(0u, ws.spareTaken);
    }
}

// Sizes are last indexes, so -1 would mean an empty array. One negative dimension is enough for a
// null result, and no block may have been taken for the other dimensions by then.
TEST(MyNurbsWorkspace, NegativeSizesGiveNothing)
{
    Workspace w;
    EXPECT_EQ(nullptr, qd_S_getr1d(-1, &w.ws));
    EXPECT_EQ(nullptr, qd_S_getc2d(2, -5, &w.ws));
    EXPECT_EQ(nullptr, qd_S_getr4d(1, 1, -2, 1, &w.ws));
    // A missing workspace gives null as well, instead of an array that nobody owns.
    EXPECT_EQ(nullptr, qd_S_getr1d(1, nullptr));
    EXPECT_EQ(0, AllBlocks(w.ws));
    qd_curve c;
    qd_U_inicur(&c);
    // The refusal leaves the record empty, as the next line checks, so a caller can still
    // initialise or release it.
    EXPECT_EQ(1, qd_U_getcur(&c, -3, 2, 6, &w.ws));
    EXPECT_EQ(1, qd_U_iscurn(&c));
}

TEST(MyNurbsWorkspace, CurveBuiltAndReleased)
{
    Workspace w;
    qd_curve c;
    qd_U_inicur(&c);
    // Four points, degree 2, seven knots: 3 + 2 + 1 = 6 is the last knot index.
    ASSERT_EQ(0, qd_U_getcur(&c, 3, 2, 6, &w.ws));
    EXPECT_EQ(3, c.polygon->last);
    EXPECT_EQ(2, c.degree);
    EXPECT_EQ(6, c.knotvector->last);
    for (int i = 0; i <= 3; ++i)
        EXPECT_EQ(0.0, c.polygon->points[i].x);
    for (int i = 0; i <= 6; ++i)
        EXPECT_EQ(0.0, c.knotvector->knots[i]);
    // The point record, its points, the knot record and its knots.
    EXPECT_EQ(4, AllBlocks(w.ws));
    EXPECT_EQ(1, Blocks(w.ws, 15));
    EXPECT_EQ(1, Blocks(w.ws, 17));

    // Only changes the sizes and the degree. The storage stays as large as it was taken, so this
    // can only describe a curve that fits into it.
    qd_U_defcur(&c, 2, 1, 4);
    EXPECT_EQ(2, c.polygon->last);
    EXPECT_EQ(1, c.degree);
    EXPECT_EQ(4, c.knotvector->last);

    // Still finds all four blocks, because release goes by address and not by the smaller sizes
    // just set.
    qd_U_kilcur(&c, &w.ws);
    EXPECT_EQ(0, AllBlocks(w.ws));

    qd_surface s;
    qd_U_inisur(&s);
    // Three by four points of degrees 1 and 2, so the last knot indexes are 2 + 1 + 1 = 4 and 3 +
    // 2 + 1 = 6.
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

// A release must look the address up on the workspace's list before it frees anything. Freeing an
// address inside a larger block, as the curve below has, would corrupt the heap.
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
    // Points the record at the neighbouring members, so none of these addresses was handed out by
    // an allocator.
    block.c = {&block.pol, 1, &block.kv};
    block.pol = {1, block.points};
    block.kv = {3, block.knots};
    // None of the parts is on a list, so nothing is released, and the record keeps its pointers,
    // as the check on the polygon shows.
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
        // One block taken before the failure; it has to survive the failure and go with the close.
        ASSERT_NE(nullptr, qd_S_getr1d(5, &ws));
        gkos_SetAllocationFailures(failures);
        EXPECT_THROW(qd_S_getc2d(3, 3, &ws), std::bad_alloc);
        gkos_SetAllocationFailures(0);
        // The failed two-dimensional request left no half-made array behind: only the earlier
        // block is on a list.
        EXPECT_EQ(1, AllBlocks(ws));
        qd_curve c;
        qd_U_inicur(&c);
        // The failure is set again because the record build is a separate call. Whatever it took
        // before throwing is left to the close below.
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
    // The reference curve for the faults below: 3 + 3 + 1 = 7 as the last knot index and four
    // plain three-dimensional points.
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
    // Each case replaces one point of the good curve. Kind and dimension are set by comparison
    // with the other points, so a single odd point is enough to be refused.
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
        // Built anew for each case, because the case overwrites a point.
        qd_curve c = MakeCurve(&w.ws, pts, 3, {0, 0, 0, 0, 1, 1, 1, 1});
        c.polygon->points[k.point] = k.value;
        ReportCapture rc;
        EXPECT_EQ(k.expected, qd_E_curdef(&c, nullptr)) << "point " << k.point;
        // A refusal is reported once with code 1, an accepted curve not at all.
        EXPECT_EQ(k.expected ? 1 : 0, rc.Count(1));
    }
}

TEST(MyNurbsValidation, DegreeBeyondTheEvaluatorTablesIsRefused)
{
    Workspace w;
    // 31 is the largest degree accepted; 32 lies just past it and 0 just below the smallest.
    for (short degree : {(short)31, (short)32, (short)0}) {
        // Keeps at least two points when the degree is 0, so that the degree is what the check
        // objects to.
        int const n = degree < 1 ? 1 : degree;
        qd_curve c;
        qd_U_inicur(&c);
        // For degree 31 this gives 32 points and 64 knots, 32 zeros and 32 ones: one clamped
        // segment.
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
    // A valid vector never decreases, repeats its first and last knot degree + 1 times and an
    // inner knot at most degree times. For degree 2 the knots 0 0 0 1 2 2 3 3 3 pass, since the
    // inner 2 occurs twice, while three equal inner knots are refused.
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
    // Both limits, 0.001 and 100, belong to the allowed range; 0.0009 and 100.5 are the nearest
    // values tried outside it.
    for (double weight : {0.0009, 0.001, 100.0, 100.5, 0.0, -1.0}) {
        // The first point has weight 1, which makes the curve rational and brings the second
        // weight into the check.
        qd_curve c = MakeCurve(&w.ws, {R3(0, 0, 0, 1), R3(1, 1, 0, weight)}, 1, knots);
        bool const ok = weight >= 0.001 && weight <= 100.0;
        EXPECT_EQ(ok ? 0 : 1, qd_E_curwei(&c, nullptr)) << weight;
        EXPECT_EQ(ok ? 0 : 1, qd_E_curinp(&c, nullptr)) << weight;
    }
    qd_curve plain = MakeCurve(&w.ws, {P3(0, 0, 0), P3(1, 1, 0)}, 1, knots);
    plain.polygon->points[1].w = -DBL_MAX;
    // The sentinel is far below 0.001, so this only passes because a non-rational curve has no
    // weights to check.
    EXPECT_EQ(0, qd_E_curwei(&plain, nullptr));

    qd_knotvector kv = Knots(knots);
    // Here 1 means that the parameter is an end of the knot range, which callers needing an inner
    // parameter must refuse.
    EXPECT_EQ(1, qd_E_endpar(&kv, 0.0, nullptr));
    EXPECT_EQ(1, qd_E_endpar(&kv, 1.0, nullptr));
    EXPECT_EQ(0, qd_E_endpar(&kv, 0.5, nullptr));
    // The range is closed: both ends are valid parameters.
    EXPECT_EQ(0, qd_E_parval(&kv, 0.0, nullptr));
    EXPECT_EQ(0, qd_E_parval(&kv, 1.0, nullptr));
    EXPECT_EQ(1, qd_E_parval(&kv, 1.5, nullptr));
    // A NaN compares false with everything, so a test for "below the start or above the end" alone
    // would let it pass.
    EXPECT_EQ(1, qd_E_parval(&kv, NAN, nullptr));

    // The arguments are last indexes wanted, and the record's own sizes count as its capacity: 1
    // and 3 just fit, one more of either does not.
    EXPECT_EQ(0, qd_E_cursto(&plain, 1, 3, nullptr));
    EXPECT_EQ(1, qd_E_cursto(&plain, 2, 3, nullptr));
    EXPECT_EQ(1, qd_E_cursto(&plain, 1, 4, nullptr));
    // The row pointer may be null because only the sizes are compared.
    rmatrix m{3, 3, nullptr, 0, 3};
    EXPECT_EQ(0, qd_E_rmasto(&m, 3, 2, nullptr));
    EXPECT_EQ(1, qd_E_rmasto(&m, 4, 2, nullptr));
}

namespace {

// A net of 2 x 3 points, degrees 1 and 2, on the knots 0 0 1 1 and
// 0 0 0 1 1 1, taken from the workspace; its points are the caller's to set.
// The workspace's status.
short SmallNet(Workspace& w, qd_surface& s)
{
    qd_U_inisur(&s);
    // The last knot indexes follow from the sizes: 1 + 1 + 1 = 3 in u and 2 + 2 + 1 = 5 in v. The
    // status is returned so that the caller can ASSERT on it; this function returns a value and
    // cannot do so itself.
    short const status = qd_U_getsur(&s, 1, 2, 1, 2, 3, 5, &w.ws);
    if (status != 0)
        return status;
    double const ku[] = {0, 0, 1, 1};
    double const kv[] = {0, 0, 0, 1, 1, 1};
    std::memcpy(s.knotvector_u->knots, ku, sizeof ku);
    std::memcpy(s.knotvector_v->knots, kv, sizeof kv);
    return 0;
}

} // namespace

TEST(MyNurbsValidation, Surfaces)
{
    Workspace w;
    qd_surface s;
    ASSERT_EQ(0, SmallNet(w, s));
    for (int i = 0; i <= 1; ++i)
        for (int j = 0; j <= 2; ++j)
            s.net->rows[i][j] = R3(i, j, 0, 1.0);
    EXPECT_EQ(0, qd_E_surinp(&s, nullptr));
    // Above the limit of 100, so the weight check alone refuses the net.
    s.net->rows[1][1].w = 200.0;
    EXPECT_EQ(1, qd_E_surwei(&s, nullptr));
    // One non-rational point among rational ones is a fault of definition, reported with code 2,
    // not a fault of weight.
    s.net->rows[1][1].w = -DBL_MAX;
    {
        ReportCapture rc;
        EXPECT_EQ(1, qd_E_surdef(&s, nullptr));
        EXPECT_EQ(1, rc.Count(2));
    }
    s.net->rows[1][1].w = 1.0;
    // Pretends that the v direction has five knots where three points of degree 2 need six.
    s.knotvector_v->last = 4;
    {
        ReportCapture rc;
        EXPECT_EQ(1, qd_E_surdef(&s, nullptr));
        EXPECT_EQ(1, rc.Count(2));
    }
    // Restores the size, since the storage check reads it from the record.
    s.knotvector_v->last = 5;
    // Asks for the exact size of the net, then for one more point in v.
    EXPECT_EQ(0, qd_E_sursto(&s, 1, 2, 3, 5, nullptr));
    EXPECT_EQ(1, qd_E_sursto(&s, 1, 3, 3, 5, nullptr));
}

// The input check of a net with one faulty point, at every place of the net
// and of either kind, refuses it and reports as its kinds and weights tests
// do; the same nets free of faults pass without a report.
TEST(MyNurbsValidation, SurfaceInputFaultAnywhereInTheNet)
{
    struct Case {
        char const* name;
        bool rational;
        double weight;
        // The status expected from qd_E_surinp.
        short refused;
        // How often code 2 must be reported. Faulty weights refuse the net without a report, so
        // their cases expect 0 here together with refused 1.
        int kindReports;
    } const cases[] = {
        {"clean rational", true, 1.0, 0, 0},
        {"weights at the bounds", true, 0.001, 0, 0},
        {"weight below", true, 0.0009, 1, 0},
        {"weight above", true, 100.5, 1, 0},
        {"weight not a number", true, std::nan(""), 1, 0},
        {"plain point in a rational net", true, -DBL_MAX, 1, 1},
        {"clean plain", false, -DBL_MAX, 0, 0},
        {"rational point in a plain net", false, 1.0, 1, 1},
    };
    for (Case const& c : cases) {
        // Puts the fault at each of the six places in turn, so a check that skipped the first or
        // last row or column would be caught.
        for (int fi = 0; fi <= 1; ++fi) {
            for (int fj = 0; fj <= 2; ++fj) {
                SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(fi) + "," + std::to_string(fj));
                Workspace w;
                qd_surface s;
                ASSERT_EQ(0, SmallNet(w, s));
                // A rational net alternates the weights 1 and 100, both allowed, so neighbouring
                // points differ while the clean cases still pass.
                for (int i = 0; i <= 1; ++i)
                    for (int j = 0; j <= 2; ++j)
                        s.net->rows[i][j] = R3(i, j, 0, c.rational ? (i + j) % 2 ? 100.0 : 1.0 : -DBL_MAX);
                // At the first point a fault of kind turns the net's kind, and
                // the others then differ from it.
                s.net->rows[fi][fj].w = c.weight;
                ReportCapture rc;
                EXPECT_EQ(c.refused, qd_E_surinp(&s, "test"));
                EXPECT_EQ(c.kindReports, rc.Count(2));
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Accessors and builders

TEST(MyNurbsAccessors, CurveCheckReusesAndNeverGrows)
{
    Workspace w;
    qd_curve c;
    qd_U_inicur(&c);
    // An empty record gets fresh storage of the asked size: ten points, degree 3 and 9 + 3 + 1 =
    // 13 as the last knot index.
    ASSERT_EQ(0, qd_U_curchk(&c, 9, 3, 13, "test", &w.ws));
    EXPECT_EQ(9, c.polygon->last);
    // Kept to prove that the smaller request below uses the same points and takes no new block.
    qd_cpoint* storage = c.polygon->points;
    int const blocks = AllBlocks(w.ws);

    // Smaller than what the record has, so only sizes and degree change.
    ASSERT_EQ(0, qd_U_curchk(&c, 5, 2, 8, "test", &w.ws));
    EXPECT_EQ(5, c.polygon->last);
    EXPECT_EQ(2, c.degree);
    EXPECT_EQ(8, c.knotvector->last);
    EXPECT_EQ(storage, c.polygon->points);
    EXPECT_EQ(blocks, AllBlocks(w.ws));

    // Twelve points are more than the ten first taken. The request is refused instead of replacing
    // the storage, so pointers other code holds into the record stay good.
    EXPECT_EQ(1, qd_U_curchk(&c, 11, 3, 15, "test", &w.ws));
    EXPECT_EQ(5, c.polygon->last); // unchanged
    EXPECT_EQ(2, c.degree);

    // Compaction gives new blocks of exactly the current size.
    for (int i = 0; i <= 5; ++i)
        c.polygon->points[i] = P3(i, 2 * i, 0);
    for (int i = 0; i <= 8; ++i)
        c.knotvector->knots[i] = i;
    // Remembered because compaction must hand out different arrays.
    double* old_knots = c.knotvector->knots;
    // Copies the points and knots in use into arrays of exactly that size and releases the larger
    // ones. Pointers into the old arrays, like storage above, are dead afterwards.
    ASSERT_EQ(0, qd_U_curcmp(&c, &w.ws));
    EXPECT_NE(storage, c.polygon->points);
    EXPECT_NE(old_knots, c.knotvector->knots);
    EXPECT_EQ(blocks, AllBlocks(w.ws)); // two new arrays, two old ones gone
    // The newest block stands at the head of its list, so the new knots are found there.
    EXPECT_EQ(static_cast<void*>(c.knotvector->knots), w.ws.lists[2]->block);
    EXPECT_EQ(10.0, c.polygon->points[5].y);
    EXPECT_EQ(8.0, c.knotvector->knots[8]);

    // Copy into an empty record and into one too small.
    qd_curve copy;
    qd_U_inicur(&copy);
    // An empty target is given storage, a target with storage must be large enough.
    ASSERT_EQ(0, qd_U_curcop(&c, &copy, &w.ws));
    EXPECT_EQ(5, copy.polygon->last);
    EXPECT_EQ(2, copy.degree);
    EXPECT_EQ(8.0, copy.knotvector->knots[8]);
    EXPECT_EQ(10.0, copy.polygon->points[5].y);
    qd_curve small = MakeCurve(&w.ws, {P3(0, 0, 0), P3(1, 0, 0)}, 1, {0, 0, 1, 1});
    // The target holds two points and six are needed: refused.
    EXPECT_EQ(1, qd_U_curcop(&c, &small, &w.ws));
    // Copying a record onto itself succeeds and leaves the points alone.
    EXPECT_EQ(0, qd_U_curcop(&c, &c, &w.ws));
    EXPECT_EQ(10.0, c.polygon->points[5].y);
}

TEST(MyNurbsAccessors, SurfaceCheckCompactionAndMatrix)
{
    Workspace w;
    qd_surface s;
    qd_U_inisur(&s);
    // Sixteen points with rows four apart; the next call shrinks the view of them to two by three
    // without moving anything.
    ASSERT_EQ(0, qd_U_surchk(&s, 3, 3, 2, 2, 6, 6, "test", &w.ws));
    ASSERT_EQ(0, qd_U_surchk(&s, 1, 2, 1, 2, 3, 5, "test", &w.ws));
    EXPECT_EQ(1, s.net->last_u);
    EXPECT_EQ(2, s.net->last_v);
    // Five rows are more than the four the net was made with.
    EXPECT_EQ(1, qd_U_surchk(&s, 4, 2, 1, 2, 3, 5, "test", &w.ws));
    for (int i = 0; i <= 1; ++i)
        for (int j = 0; j <= 2; ++j)
            s.net->rows[i][j] = P3(i, j, i * j);
    int const blocks = AllBlocks(w.ws);
    // Packs the rows together: they were four points apart, of which three are in use. A row
    // pointer taken before this call must not be used after it.
    ASSERT_EQ(0, qd_U_surcmp(&s, &w.ws));
    EXPECT_EQ(blocks, AllBlocks(w.ws));
    EXPECT_EQ(s.net->rows[0] + 3, s.net->rows[1]); // rows now 3 points apart
    // The value written before the compaction, i * j = 1 * 2, found at the same index.
    EXPECT_EQ(2.0, s.net->rows[1][2].z);
    EXPECT_EQ(1.0, s.net->rows[1][0].x);

    qd_enet view;
    // Selects rows 1 to 1 and columns 1 to 2. The view counts from zero, so its element [0][1] is
    // the net's [1][2] with z = 2.
    EXPECT_EQ(0, qd_U_mapcnt(&s, 1, 1, 1, 2, &view, &w.ws));
    EXPECT_EQ(0, view.last_u);
    EXPECT_EQ(1, view.last_v);
    EXPECT_EQ(2.0, view.rows[0][1].z);
    {
        ReportCapture rc;
        // A bad range hands error 7 to qd_E_seterr only and leaves the view alone.
        view.last_u = -5;
        // Four faults in turn: past the last row, first row after the last, past the last column,
        // and a negative column.
        EXPECT_EQ(1, qd_U_mapcnt(&s, 0, 2, 0, 0, &view, &w.ws));
        EXPECT_EQ(1, qd_U_mapcnt(&s, 1, 0, 0, 0, &view, &w.ws));
        EXPECT_EQ(1, qd_U_mapcnt(&s, 0, 1, 0, 3, &view, &w.ws));
        EXPECT_EQ(1, qd_U_mapcnt(&s, 0, 1, -1, 1, &view, &w.ws));
        EXPECT_TRUE(rc.codes.empty());
        EXPECT_EQ(-5, view.last_u);
    }

    rmatrix m;
    // Set by hand because qd_M_inirma leaves the kind as it finds it.
    m.kind = 0;
    qd_M_inirma(&m);
    // A full matrix of four by four, stored with rows four apart.
    ASSERT_EQ(0, qd_M_rmachk(&m, 3, 3, 0, 3, "test", &w.ws));
    EXPECT_EQ(0, qd_M_isrman(&m));
    EXPECT_EQ(m.rows[0] + 4, m.rows[1]);
    ASSERT_EQ(0, qd_M_rmachk(&m, 2, 2, 0, 2, "test", &w.ws));
    EXPECT_EQ(2, m.last_row);
    // Five rows do not fit into the four first taken, so the request is refused.
    EXPECT_EQ(1, qd_M_rmachk(&m, 4, 2, 0, 2, "test", &w.ws));
    rmatrix band;
    qd_M_inirma(&band);
    // Ten columns are declared, but a row stores just the three entries of its band; last_col
    // keeps the logical width.
    ASSERT_EQ(0, qd_M_getrma(&band, 5, 9, 3, 3, &w.ws));
    EXPECT_EQ(band.rows[0] + 3, band.rows[1]); // band entries per row
    EXPECT_EQ(9, band.last_col);
}

TEST(MyNurbsAccessors, ClosureDimensionAndViews)
{
    Workspace w;
    std::vector<double> knots = {0, 0, 0.5, 1, 1};
    // The ends are 5e-8 apart, which still counts as closed; 2e-7 below does not.
    qd_curve c = MakeCurve(&w.ws, {P3(0, 0, 0), P3(1, 1, 0), P3(5e-8, 0, 0)}, 1, knots);
    EXPECT_EQ(1, qd_U_iscurc(&c));
    c.polygon->points[2].x = 2e-7;
    EXPECT_EQ(0, qd_U_iscurc(&c));
    // Rational: the divided points are compared.
    qd_curve r = MakeCurve(&w.ws, {R3(1, 1, 0, 1), R3(5, 5, 5, 3), R3(2, 2, 0, 2)}, 1, knots);
    // (1, 1, 0) with weight 1 and (2, 2, 0) with weight 2 are stored differently but are the same
    // point.
    EXPECT_EQ(1, qd_U_iscurc(&r));

    qd_epolygon view;
    {
        // Marker values that show whether a refused call writes to the view.
        view.last = -5;
        view.points = nullptr;
        int const blocks = AllBlocks(w.ws);
        ReportCapture rc;
        // First index after the last, a negative first index, and a last index past the third
        // point.
        EXPECT_EQ(1, qd_U_mapcpl(&r, 2, 1, &view, &w.ws));
        EXPECT_EQ(1, qd_U_mapcpl(&r, -1, 1, &view, &w.ws));
        EXPECT_EQ(1, qd_U_mapcpl(&r, 0, 3, &view, &w.ws));
        EXPECT_TRUE(rc.codes.empty()); // error 7 goes to qd_E_seterr only
        EXPECT_EQ(-5, view.last);      // the view is left alone
        EXPECT_EQ(nullptr, view.points);
        EXPECT_EQ(blocks, AllBlocks(w.ws));
    }
    qd_curve flat = MakeCurve(&w.ws, {P2(1, 2), P2(3, 4), P2(5, 6)}, 1, knots);
    // A view holds plain points, so the planar sentinel is turned into z = 0.
    ASSERT_EQ(0, qd_U_mapcpl(&flat, 0, 2, &view, &w.ws));
    EXPECT_EQ(2, view.last);
    EXPECT_EQ(0.0, view.points[1].z);
    EXPECT_EQ(3.0, view.points[1].x);
    // A view of one point: the stored (5, 5, 5) with weight 3 is divided before it is handed out.
    ASSERT_EQ(0, qd_U_mapcpl(&r, 1, 1, &view, &w.ws));
    EXPECT_DOUBLE_EQ(5.0 / 3.0, view.points[0].z);

    qd_curve d = MakeCurve(&w.ws, {P3(1, 2, 3), P3(4, 5, 6)}, 1, {0, 0, 1, 1});
    // Replaces each z by the planar sentinel; the values 3 and 6 are lost.
    qd_U_cur3t2(&d);
    EXPECT_EQ(0, qd_U_iscur3(&d));
    // Going back cannot restore them, so z becomes 0.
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
    // Takes the record apart into separate variables. The two arrays are not copied: the pointers
    // returned are the record's own.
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
    // A one-row table without elements is enough, since the calls only pass the pointer along.
    double* rows[1] = {nullptr};
    // Last row 0, last column 4, kind 3, band 2; the call below must give back each value in its
    // own place.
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
    // Divides by the weight, (2, 4) / 2 = (1, 2), and reads the planar sentinel as z = 0. Dividing
    // the sentinel instead would give a coordinate of about 9e307.
    qd_A_euclid(R3(2, 4, DBL_MAX, 2), &e);
    EXPECT_EQ(1.0, e.x);
    EXPECT_EQ(2.0, e.y);
    EXPECT_EQ(0.0, e.z);
    qd_A_euclid(P3(2, 4, 6), &e);
    EXPECT_EQ(6.0, e.z);

    qd_cpoint r;
    qd_cpoint const flat = {1, 2, DBL_MAX, -DBL_MAX};
    qd_cpoint const solid = {3, 4, 6, -DBL_MAX};
    // 0.5 * 1 + 0.5 * 3 = 2 in x. One planar operand makes the combination planar, so the 6 of the
    // other point does not show up in z.
    qd_A_comcpt(0.5, flat, 0.5, solid, &r);
    EXPECT_EQ(2.0, r.x);
    EXPECT_EQ(DBL_MAX, r.z);
    EXPECT_EQ(-DBL_MAX, r.w);
    // The plain sum behaves differently from the combination: a planar operand counts as z = 0,
    // and the result is three-dimensional.
    qd_A_sumcpt(flat, solid, &r);
    EXPECT_EQ(6.0, r.z);
    EXPECT_EQ(4.0, r.x);
    qd_A_sumcpt(R3(1, 1, 1, 2), R3(1, 1, 1, 3), &r);
    EXPECT_EQ(5.0, r.w);

    // With the sentinel as weight the coordinates are stored as given; with a real weight they are
    // multiplied by it, so z = 3 becomes 6 for weight 2.
    qd_A_weight(qd_point{1, 2, 3}, -DBL_MAX, &r);
    EXPECT_EQ(1.0, r.x);
    EXPECT_EQ(3.0, r.z);
    EXPECT_EQ(-DBL_MAX, r.w);
    qd_A_weight(qd_point{1, 2, 3}, 2.0, &r);
    EXPECT_EQ(6.0, r.z);
    EXPECT_EQ(2.0, r.w);

    // Sentinels are passed on and not scaled. Twice DBL_MAX would be infinity, and the point would
    // no longer be recognised as planar.
    qd_A_scacpt(2.0, flat, &r);
    EXPECT_EQ(DBL_MAX, r.z);
    EXPECT_EQ(4.0, r.y);
    // The accumulator starts rational and three-dimensional; adding a planar, non-rational point
    // turns it into one, while x becomes 1 + 2 * 1 = 3.
    qd_cpoint acc = R3(1, 1, 1, 1);
    qd_A_updcpt(2.0, flat, &acc);
    EXPECT_EQ(3.0, acc.x);
    EXPECT_EQ(DBL_MAX, acc.z);
    EXPECT_EQ(-DBL_MAX, acc.w);

    // The first point decides: the weight difference counts.
    EXPECT_DOUBLE_EQ(std::sqrt(1.0 + 4.0), qd_G_discpo(R3(0, 0, 0, 3), R3(0, 0, 1, 1)));
    // The first point is rational, so the sentinel of the second enters as a weight and makes the
    // distance enormous. Comparing points of different kinds this way gives no useful distance.
    EXPECT_GT(qd_G_discpo(R3(0, 0, 0, 3), P3(0, 0, 1)), 1e300);
    // With a non-rational first point the weight of the second is ignored and the distance is that
    // of the coordinates.
    EXPECT_DOUBLE_EQ(1.0, qd_G_discpo(P3(0, 0, 0), R3(0, 0, 1, 3)));

    qd_cpoint x = P3(1, 0, 0), y = P3(0, 1, 0);
    qd_M_cpswap(&x, &y);
    EXPECT_EQ(1.0, x.y);
    EXPECT_EQ(1.0, y.x);
}

TEST(MyNurbsArithmetic, VectorsAndNormalisation)
{
    qd_point p{1, 2, 3}, q{4, 5, 6}, r;
    // (2 * 6 - 3 * 5, 3 * 4 - 1 * 6, 1 * 5 - 2 * 4) = (-3, 6, -3); swapping the operands would
    // change the signs.
    qd_G_veccro(p, q, &r);
    EXPECT_EQ(-3.0, r.x);
    EXPECT_EQ(6.0, r.y);
    EXPECT_EQ(-3.0, r.z);
    // Points from the first argument to the second: 4 - 1 = 3 in x.
    qd_G_vecdir(p, q, &r);
    EXPECT_EQ(3.0, r.x);
    EXPECT_EQ(32.0, qd_G_vecdot(p, q));
    // Centre plus two scaled axes: 1 + 1 * 4 + 2 * 1 = 7 in x.
    qd_A_cirpoi(p, 1.0, q, 2.0, qd_point{1, 1, 1}, &r);
    EXPECT_EQ(7.0, r.x);
    qd_G_vecscp(&p, 2.0, &p); // in place
    EXPECT_EQ(6.0, p.z);

    // Marker values; a refused normalisation must write neither the vector nor the length.
    qd_point unit{9, 9, 9};
    double length = -1;
    // A vector of length 1e-13 has no usable direction and is refused, one of 1e-11 is accepted.
    // The limit lies between them.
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
    // Filled with -1 so that entries the table builder does not write can be recognised.
    std::vector<std::vector<int>> rows(35, std::vector<int>(35, -1));
    std::vector<int*> table;
    for (auto& row : rows)
        table.push_back(row.data());
    // Builds rows 0 to 4. Row i has i + 1 entries, and row 5 must stay untouched.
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
    // 33 over 16 is 1166803110, below the 32-bit limit of 2147483647. In row 34 the middle entry
    // would be 2333606220 and no longer fit.
    EXPECT_EQ(1166803110, rows[33][16]);
    EXPECT_EQ(1166803110, rows[33][17]);
    ReportCapture rc;
    qd_M_pastri(table.data(), 34);
    EXPECT_EQ(1, rc.Count(11));
    // The refusal comes before row 34 is written.
    EXPECT_EQ(-1, rows[34][1]);
}

// The operation codes are 1 for a + b, 2 for a - b, 3 for a * b and 4 for a / b. The answer 1
// warns of a result too large or too small, of a division by zero or of an unknown code. 1e-200 *
// 1e-200 counts as too small, while a product or quotient with an operand 0 on top is an exact 0
// and passes.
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
        // At the edges of the operands that need no logarithms, and just past them.
        {1e150, 1e-150, 4, 0}, {-1e-150, 1e150, 4, 0}, {1e151, 1e-160, 4, 1}, {1e-160, 1e150, 4, 1},
        {1e150, -1e150, 3, 0}, {1e-150, 1e-150, 3, 0}, {1e155, 1e155, 3, 1}, {-1e-155, 1e-155, 3, 1},
        {1e-151, 1e-151, 4, 0}, {NAN, 1, 4, 0}, {1, INFINITY, 4, 1}, {INFINITY, 1, 3, 1},
    };
    for (Case const& k : cases)
        EXPECT_EQ(k.expected, qd_M_chkfop(k.a, k.b, k.op)) << k.a << " " << k.b << " op " << k.op;
}

// ---------------------------------------------------------------------------
// Knot utilities

TEST(MyNurbsKnots, SpansAndMultiplicities)
{
    // Eight knots of degree 2 make five basis functions, so the spans run from 2 to 4: [0, 1], [1,
    // 2] and [2, 3].
    std::vector<double> knots = {0, 0, 0, 1, 2, 3, 3, 3};
    qd_knotvector kv = Knots(knots);
    struct Case {
        double t;
        // Decides which span a parameter on a knot belongs to: 1 takes the span starting there, 2
        // the one ending there. For t = 1 these are spans 3 and 2. At the two ends of the range
        // there is one candidate, so both sides agree.
        short side;
        int span;
        // How often t occurs among the knots: 0 for a value between knots or outside the range,
        // whose span is the nearest end span.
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
    // Marker values: an unknown side is reported with code 13 and writes neither output.
    int span = -7, mult = -7;
    EXPECT_EQ(1, qd_N_kntfsp(&kv, 2, 1.0, 3, &span));
    EXPECT_EQ(1, qd_N_kntfsm(&kv, 2, 1.0, 0, &span, &mult));
    EXPECT_EQ(-7, span);
    EXPECT_EQ(-7, mult);
    EXPECT_EQ(2, rc.Count(13));

    // Double inner knots leave empty spans in the list; only spans of positive length are counted,
    // here [0, 1] and [1, 2].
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
    // Rescaling onto the range the knots already have must keep them exactly, without rounding
    // from a needless division and multiplication.
    EXPECT_EQ(0, qd_N_kntsca(&kv, 2, &same));
    EXPECT_EQ((std::vector<double>{0, 0, 0, 0.5, 1, 1, 1}), knots);
    qd_interval target{10, 20};
    // The map is 10 + 10 * t, so the inner knot 0.5 goes to 15.
    EXPECT_EQ(0, qd_N_kntsca(&kv, 2, &target));
    EXPECT_EQ((std::vector<double>{10, 10, 10, 15, 20, 20, 20}), knots);

    std::vector<double> flat = {1, 1, 1, 1};
    qd_knotvector fv = Knots(flat);
    {
        ReportCapture rc;
        // All knots equal: the old range has length 0 and would be a divisor. The call reports
        // code 14 and leaves the knots as they were.
        EXPECT_EQ(1, qd_N_kntsca(&fv, 1, &target));
        EXPECT_EQ(1, rc.Count(14));
    }
    EXPECT_EQ((std::vector<double>{1, 1, 1, 1}), flat);

    double const iges[] = {0, 0, 1, 1};
    // In order: the whole knot range, one reaching past the last knot, one of zero length and one
    // strictly inside. Only the first and last are usable.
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
    // Four planar points, so neither z nor a weight is written.
    qd_curve c = MakeCurve(&w.ws, {P2(0, 0), P2(1, 2), P2(-3.5, 4), P2(5, 0.125)}, 3, {0, 0, 0, 0, 1, 1, 1, 1});
    std::string const text = Write(WriteCurve, &c);
    // The header holds the last point index, the degree, the rational flag and the dimension. The
    // number of knots is not written, because it follows as 3 + 3 + 2 = 8.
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
    // The reader gives an empty record storage on the workspace.
    ASSERT_EQ(0, ReadCurve(text, &back, &w.ws));
    EXPECT_EQ(3, back.polygon->last);
    EXPECT_EQ(3, back.degree);
    EXPECT_EQ(0, qd_U_iscur3(&back));
    EXPECT_EQ(0, qd_U_iscurr(&back));
    EXPECT_EQ(DBL_MAX, back.polygon->points[2].z);
    EXPECT_EQ(-3.5, back.polygon->points[2].x);

    // Three-dimensional and non-rational: x, y and z on each line.
    qd_curve solid = MakeCurve(&w.ws, {P3(0.5, 1, 2), P3(3, 4, 5)}, 1, {0, 0, 1, 1});
    // Only the beginning is compared: header with dimension 3, then three numbers on the point's
    // line.
    EXPECT_EQ(0, Write(WriteCurve, &solid)
                     .rfind("1\n1\n0\n3\n0.5000000000000000 1.0000000000000000 2.0000000000000000\n", 0));
}

TEST(MyNurbsText, RationalCurveRoundTrip)
{
    Workspace w;
    // Coordinates are already multiplied by the weights, and the file keeps them in that form.
    std::vector<qd_cpoint> pts = {R3(1, 0, 0, 1), R3(0.7071067811865476, 0.7071067811865476, 0.25, 0.7071067811865476),
                                  R3(0, 1, 0.5, 1)};
    qd_curve c = MakeCurve(&w.ws, pts, 2, {0, 0, 0, 1, 1, 1});
    std::string const text = Write(WriteCurve, &c);
    EXPECT_EQ(0, text.rfind("2\n2\n1\n3\n", 0));
    qd_curve back;
    qd_U_inicur(&back);
    ASSERT_EQ(0, ReadCurve(text, &back, &w.ws));
    for (int i = 0; i <= 2; ++i) {
        // Sixteen decimals round a value by at most 5e-17, hence a tolerance of 1e-16 instead of
        // equality.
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
    // Two points fit into the three the record has, so reading must fill this storage and not
    // replace it.
    qd_cpoint* storage = c.polygon->points;
    ASSERT_EQ(0, ReadCurve(text, &c, &w.ws));
    EXPECT_EQ(storage, c.polygon->points);
    EXPECT_EQ(1, c.polygon->last);
    EXPECT_EQ(1, qd_U_iscur3(&c));
    EXPECT_EQ(6.0, c.polygon->points[1].z);
    // Too small a record fails without a report of its own.
    qd_curve small = MakeCurve(&w.ws, {P3(0, 0, 0), P3(0, 0, 0)}, 1, {0, 0, 1, 1});
    ReportCapture rc;
    // Three points for a record that holds two. The status alone tells of the failure.
    EXPECT_EQ(1, ReadCurve("2 1 0 3 1 2 3 4 5 6 7 8 9 0 0 0.5 1 1", &small, &w.ws));
    EXPECT_TRUE(rc.codes.empty());
}

TEST(MyNurbsText, SurfaceRoundTripAndFlag)
{
    Workspace w;
    qd_surface s;
    qd_U_inisur(&s);
    ASSERT_EQ(0, qd_U_getsur(&s, 1, 2, 1, 2, 3, 5, &w.ws));
    // Different ranges in u and v, so that a reader or writer that exchanged the two vectors would
    // be noticed.
    double const ku[] = {0, 0, 1, 1};
    double const kv[] = {-1, -1, -1, 2, 2, 2};
    std::memcpy(s.knotvector_u->knots, ku, sizeof ku);
    std::memcpy(s.knotvector_v->knots, kv, sizeof kv);
    for (int i = 0; i <= 1; ++i)
        for (int j = 0; j <= 2; ++j)
            s.net->rows[i][j] = R3(i * 0.1, j / 3.0, i + j, 1.0 + 0.5 * j);
    std::string const text = Write(WriteSurface, &s);
    // Last indexes, then degrees, then the rational flag, then one point a line with its weight.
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
            // The values j / 3 do not end within sixteen decimals, so they may change in the last
            // place; the weights 1, 1.5 and 2 are written exactly.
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
    // The ten characters are the three header lines. The points differ in form, since the writer
    // prints sixteen decimals.
    EXPECT_EQ(plain.substr(0, 10), Write(WriteSurface, &back).substr(0, 10));

    ReportCapture rc;
    qd_U_inisur(&back);
    // A rational flag other than 0 and 1 is refused with code 13.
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
    // The records are empty as well, so the missing stream must be noticed before the record is
    // looked at. Each of the four calls reports code 18 and takes no storage.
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
        // Tells whether the refusal comes after storage was taken. A bad header must be refused
        // before its numbers are used to size anything, so its cases have false here; a fault
        // among the points or knots can only show later.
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
        // Knots and weights that make no valid curve: the checks' own
        // numbers (4, 5) are not reported, the text is reported as 1.
        {"1 1 0 3 0 0 0 1 1 1 1 1 0 0", 1, true},    // decreasing knots
        {"2 1 0 3 0 0 0 1 1 1 2 2 2 0 0 1 1 1", 1, true},
        {"1 1 1 3 0 0 0 0 1 1 1 1 0 0 1 1", 1, true}, // zero weight
        {"1 1 1 3 0 0 0 -1 1 1 1 1 0 0 1 1", 1, true},
        {"1 1 1 3 0 0 0 1 1 1 1 -1.7976931348623157e308 0 0 1 1", 1, true}, // a non-rational point
        {"1 1 0 3 0 0 0 3e100 1 1 0 0 1 1", 1, true}, // beyond 1e100
    };
    for (Case const& k : cases) {
        Workspace w;
        qd_curve c;
        qd_U_inicur(&c);
        ReportCapture rc;
        EXPECT_EQ(1, ReadCurve(k.text, &c, &w.ws)) << k.text;
        // Exactly one report for each text: the inner checks must not add theirs.
        EXPECT_EQ(std::vector<long>{k.code}, rc.codes) << k.text;
        EXPECT_NE(std::string::npos, rc.Text().find("my_nurbs(")) << k.text;
        // Storage taken before a late fault stays on the workspace and goes with the close.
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
        {"1 1 1 1 0 0 0 0 0 1 0 1 0 0 1 1 1 0 0 1 1 0 1 0 1", 2},           // v knots decreasing
        {"1 1 1 1 1 0 0 0 1 0 1 0 1 1 0 0 0 1 1 1 1 0 0 1 1 0 0 1 1", 2}, // a zero weight
        // A point written with the non-rational sentinel in a rational net.
        {"1 1 1 1 1  0 0 0 1  0 1 0 1  1 0 0 1  1 1 1 -1.7976931348623157e308  0 0 1 1  0 0 1 1", 2},
        {"1 1 1 1 1  0 0 0 -1.7976931348623157e308  0 1 0 1  1 0 0 1  1 1 1 1  0 0 1 1  0 0 1 1", 2},
        {"1 1 1 1 0 0 0 0 0 1 0 inf 0 0 1 1 1 0 0 1 1 0 0 1 1", 2},
    };
    // A new workspace for each text, so storage left by one refused text does not pile up.
    for (Case const& k : cases) {
        Workspace w;
        qd_surface s;
        qd_U_inisur(&s);
        ReportCapture rc;
        EXPECT_EQ(1, ReadSurface(k.text, &s, &w.ws)) << k.text;
        EXPECT_EQ(std::vector<long>{k.code}, rc.codes) << k.text;
        // Reported under the surface files' own name only.
        EXPECT_NE(std::string::npos, rc.Text().find("my_nurbs_srf(")) << k.text;
        EXPECT_EQ(std::string::npos, rc.Text().find("my_nurbs(")) << k.text;
    }
}

TEST(MyNurbsText, NumbersIgnoreTheProcessLocale)
{
    char const* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "fr_FR"};
    // Copied into a string because the pointer setlocale returns may be overwritten by the next
    // call.
    std::string const saved = std::setlocale(LC_NUMERIC, nullptr);
    char const* chosen = nullptr;
    // Takes the first locale that is installed. Under it printf and scanf would use a decimal
    // comma, which the files must not contain.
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
    // Read before the old locale is put back, to see whether writing or reading changed it.
    std::string const now = std::setlocale(LC_NUMERIC, nullptr);
    // Restored before the checks below, since a failed ASSERT would leave the test and let later
    // tests run with the comma.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(chosen, now); // the process locale was left alone
    EXPECT_NE(std::string::npos, text.find("0.5000000000000000 1.2500000000000000"));
    ASSERT_EQ(0, read);
    EXPECT_EQ(1.25, back.polygon->points[0].y);
}

// ---------------------------------------------------------------------------
// Helpers of the constructions' tests

namespace {

// Homogeneous coordinates of a control point: non-rational points get weight
// 1, two-dimensional ones z = 0.
struct Hom {
    double x, y, z, w;
};

Hom ToHom(qd_cpoint const& c)
{
    // The sentinel must not enter the arithmetic: a planar point lies in z = 0.
    double const z = c.z == DBL_MAX ? 0.0 : c.z;
    // With weight 1 the stored coordinates are also the homogeneous ones, so rational and plain
    // points can share the evaluation.
    if (c.w == -DBL_MAX)
        return {c.x, c.y, z, 1.0};
    return {c.x, c.y, z, c.w};
}

// de Boor's algorithm on homogeneous points, independent of the kernel's
// evaluators: the reference the constructions are checked against.
Hom DeBoor(std::vector<Hom> const& P, double const* U, int p, double u)
{
    // Last point index, from which the end of the domain follows as U[n + 1].
    int const n = (int)P.size() - 1;
    int k = p;
    // At the end the last span of positive length is used. Stepping back over equal knots avoids a
    // division by zero in alpha when the vector has surplus end knots.
    if (u >= U[n + 1]) {
        k = n;
        while (k > p && U[k] == U[k + 1])
            --k;
    } else {
        // Looks for the span with U[k] <= u < U[k + 1]. In the curve of ThreeSpanCubic, u = 0.45
        // lies between U[4] = 0.2 and U[5] = 0.7, so k is 4.
        while (k < n && !(u < U[k + 1]))
            ++k;
    }
    // The degree + 1 points that influence this span; d[0] is point k - p.
    std::vector<Hom> d(P.begin() + (k - p), P.begin() + (k + 1));
    for (int r = 1; r <= p; ++r) {
        // Runs downwards because d[j] needs d[j - 1] from the round before; upwards it would
        // already be overwritten.
        for (int j = p; j >= r; --j) {
            // For a line on the knots 0 0 1 1 at u = 0.25: k = 1, a = U[1] = 0 and alpha = 0.25 /
            // (U[2] - 0) = 0.25, which gives three quarters of the first point and one quarter of
            // the second.
            double const a = U[j + k - p];
            double const alpha = (u - a) / (U[j + 1 + k - r] - a);
            d[j] = {(1 - alpha) * d[j - 1].x + alpha * d[j].x, (1 - alpha) * d[j - 1].y + alpha * d[j].y,
                    (1 - alpha) * d[j - 1].z + alpha * d[j].z, (1 - alpha) * d[j - 1].w + alpha * d[j].w};
        }
    }
    return d[p];
}

// The division by the weight comes last, after the interpolation, because dividing the control
// points first would lose the influence of the weights.
qd_point Euclid(Hom const& h) { return {h.x / h.w, h.y / h.w, h.z / h.w}; }

qd_point Eval(qd_curve const* c, double u)
{
    std::vector<Hom> P;
    for (int i = 0; i <= c->polygon->last; ++i)
        P.push_back(ToHom(c->polygon->points[i]));
    return Euclid(DeBoor(P, c->knotvector->knots, c->degree, u));
}

qd_point EvalSurface(qd_surface const* s, double u, double v)
{
    // Evaluates each row in v first, which gives a column of homogeneous points, and then that
    // column in u. The weights have to be carried into the second step, so nothing is divided in
    // between.
    std::vector<Hom> column;
    for (int i = 0; i <= s->net->last_u; ++i) {
        std::vector<Hom> row;
        for (int j = 0; j <= s->net->last_v; ++j)
            row.push_back(ToHom(s->net->rows[i][j]));
        column.push_back(DeBoor(row, s->knotvector_v->knots, s->degree_v, v));
    }
    return Euclid(DeBoor(column, s->knotvector_u->knots, s->degree_u, u));
}

qd_point Pt(double x, double y, double z) { return {x, y, z}; }

double Dist(qd_point a, qd_point b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z)); }

std::vector<double> KnotsOf(qd_curve const& c)
{
    // last is an index, so the end of the copied range is one past it.
    return std::vector<double>(c.knotvector->knots, c.knotvector->knots + c.knotvector->last + 1);
}

// The direction keeps its length, and parameters on the line are in units of it. With bounded set,
// only parameters from 0 to 1 belong to the line.
qd_lineseg Line(qd_point o, qd_point d, short bounded)
{
    qd_lineseg l;
    qd_G_makln2(&l, o, d, bounded);
    return l;
}

// A 4 x 4 matrix on a workspace, row by row.
rmatrix Matrix(qd_stacks* ws, std::vector<double> const& entries)
{
    // The kind needs a value before the call that empties the matrix, as that call leaves it
    // alone.
    rmatrix m;
    m.kind = 0;
    qd_M_inirma(&m);
    EXPECT_EQ(0, qd_M_getrma(&m, 3, 3, 0, 3, ws));
    for (int i = 0; i < 16; ++i)
        m.rows[i / 4][i % 4] = entries[i];
    return m;
}

// A clamped cubic with two interior knots: 3 Bezier segments.
qd_curve ThreeSpanCubic(qd_stacks* ws)
{
    // Six points and degree 3 need 6 + 3 + 1 = 10 knots. The inner knots 0.2 and 0.7 are spaced
    // unevenly, so a mistake in reversing or cutting changes the numbers.
    return MakeCurve(ws, {P3(0, 0, 0), P3(1, 2, 0), P3(2, -1, 1), P3(3, 3, 0), P3(5, 0, 2), P3(6, 1, 0)}, 3,
                     {0, 0, 0, 0, 0.2, 0.7, 1, 1, 1, 1});
}

} // namespace

// ---------------------------------------------------------------------------
// Line and plane intersection

TEST(MyNurbsLines, TwoLines)
{
    qd_point p{};
    // Start values no correct answer equals.
    double sa = -7, sb = -7;
    short found = -1;
    // Skew lines: x axis and the line through (1, 1, 2) along y; common
    // perpendicular from (1, 0, 0) to (1, 0, 2).
    ASSERT_EQ(0, qd_G_intlnl(Line(Pt(0, 0, 0), Pt(2, 0, 0), 0), Line(Pt(1, 1, 2), Pt(0, -1, 0), 0), &p, &sa, &sb,
                             &found));
    EXPECT_EQ(1, found);
    // For skew lines the reported point is the middle of the common perpendicular.
    EXPECT_NEAR(0, Dist(p, Pt(1, 0, 1)), 1e-14);
    EXPECT_DOUBLE_EQ(0.5, sa); // in units of the direction (2, 0, 0)
    EXPECT_DOUBLE_EQ(1.0, sb);

    // Bounded segments: parameters 0 and 1 are inside, beyond them is not.
    found = -1;
    // The lines meet at the end of both segments, where each parameter is exactly 1; the ends
    // count as inside.
    ASSERT_EQ(0, qd_G_intlnl(Line(Pt(0, 0, 0), Pt(1, 0, 0), 1), Line(Pt(1, -1, 0), Pt(0, 1, 0), 1), &p, &sa, &sb,
                             &found));
    EXPECT_EQ(1, found);
    EXPECT_EQ(1.0, sa);
    EXPECT_EQ(1.0, sb);
    ASSERT_EQ(0, qd_G_intlnl(Line(Pt(0, 0, 0), Pt(1, 0, 0), 1), Line(Pt(0, 0, 0), Pt(0, 1, 0), 1), &p, &sa, &sb,
                             &found));
    EXPECT_EQ(1, found);
    EXPECT_EQ(0.0, sa);
    // Markers again: a miss is a success with found = 0, and the outputs keep what they held.
    p = Pt(9, 9, 9);
    sa = sb = 9;
    ASSERT_EQ(0, qd_G_intlnl(Line(Pt(0, 0, 0), Pt(1, 0, 0), 1), Line(Pt(2, -1, 0), Pt(0, 1, 0), 0), &p, &sa, &sb,
                             &found));
    EXPECT_EQ(0, found);
    EXPECT_EQ(9.0, p.x); // nothing written
    EXPECT_EQ(9.0, sa);

    // Nearly parallel (|sin| below 1e-6) counts as parallel.
    ASSERT_EQ(0, qd_G_intlnl(Line(Pt(0, 0, 0), Pt(1, 0, 0), 0), Line(Pt(0, 1, 0), Pt(1, 5e-7, 0), 0), &p, &sa, &sb,
                             &found));
    EXPECT_EQ(0, found);
    // A slope of 2e-6 is above the limit for parallel lines, so a point is found, although it lies
    // 500000 units away.
    ASSERT_EQ(0, qd_G_intlnl(Line(Pt(0, 0, 0), Pt(1, 0, 0), 0), Line(Pt(0, 1, 0), Pt(1, 2e-6, 0), 0), &p, &sa, &sb,
                             &found));
    EXPECT_EQ(1, found);

    // A zero direction is a failure.
    EXPECT_EQ(1, qd_G_intlnl(Line(Pt(0, 0, 0), Pt(1e-13, 0, 0), 0), Line(Pt(0, 1, 0), Pt(1, 1, 0), 0), &p, &sa, &sb,
                             &found));
}

// Each corner of a quadratic arc is where the tangent lines at its span's
// ends meet, as qd_G_intlnl finds it; the ends are the circle's points. To
// the bit, for arcs of one to four spans, whole turns and frames not unit.
TEST(MyNurbsLines, ArcCornersAreTheTangentLinesMeeting)
{
    // Centre, two axes, radius and the start and end angle in degrees. Some axes have lengths
    // other than 1, and the last arc runs from 270 through 0 to 45.
    struct Case {
        qd_point c, x, y;
        double r, a0, a1;
    };
    Case const cases[] = {{Pt(0, 0, 0), Pt(1, 0, 0), Pt(0, 1, 0), 1.0, 0.0, 90.0},
                          {Pt(1.5, -2, 3), Pt(1, 2, 2), Pt(2, 1, -2), 0.2, 10.0, 100.5},
                          {Pt(-4, 0.25, 7), Pt(0, 0, 3), Pt(0.6, 0.8, 0), 1e3, 0.0, 181.0},
                          {Pt(0.1, 0.2, 0.3), Pt(1, 1, 0), Pt(-1, 1, 0.5), 2.0, 30.0, 300.0},
                          {Pt(2, 2, 2), Pt(0.36, 0.48, 0.8), Pt(0.8, -0.6, 0), 0.05, 0.0, 360.0},
                          {Pt(0, -1, 0), Pt(1, 0, 1), Pt(0, 1, 0), 3.0, 270.0, 45.0}};
    for (Case const& t : cases) {
        // Holds the span count k, the cosines and sines at the span ends, the corner weight and
        // whether the arc closes; the point construction uses the same values.
        qd_conci2_turns turns;
        qd_N_conci2_turns(t.a0, t.a1, &turns);
        // Four spans at most, and two points a span plus the first: 2 * 4 + 1 = 9.
        qd_cpoint points[9];
        int last = -1;
        ASSERT_EQ(0, qd_N_conci2_points(t.c, t.x, t.y, t.r, t.a0, t.a1, &turns, points, &last));
        ASSERT_EQ(2 * turns.k, last);
        qd_point x = t.x, y = t.y;
        // The reference below needs unit axes, while the construction was given the original ones.
        ASSERT_EQ(0, qd_G_vecnip(&x));
        ASSERT_EQ(0, qd_G_vecnip(&y));
        // Point and tangent at span end i. The tangent is the derivative of the circle by the
        // angle without the radius, since only its direction counts for the intersection.
        auto at = [&](int i, qd_point* point, qd_point* tangent) {
            qd_A_cirpoi(t.c, t.r * turns.co[i], x, t.r * turns.si[i], y, point);
            qd_A_compoi(-turns.si[i], x, turns.co[i], y, tangent);
        };
        // Bitwise, so a difference in the order of operations that changes the last place is
        // caught, too.
        auto same = [](qd_cpoint const& a, qd_cpoint const& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
        qd_point P, T;
        at(0, &P, &T);
        qd_cpoint expected;
        qd_A_weight(P, 1.0, &expected);
        EXPECT_TRUE(same(expected, points[0])) << t.a0 << " " << t.a1;
        // Kept for the closing of a whole turn.
        qd_point const first = P;
        for (int i = 1; i <= turns.k; ++i) {
            qd_point Q, S, corner;
            at(i, &Q, &S);
            double sa = 0.0, sb = 0.0;
            short found = 0;
            // Neighbouring tangents must meet, and the corner is that point, stored with weight
            // turns.w.
            ASSERT_EQ(0, qd_G_intlnl(Line(P, T, 0), Line(Q, S, 0), &corner, &sa, &sb, &found));
            ASSERT_EQ(1, found);
            qd_A_weight(corner, turns.w, &expected);
            EXPECT_TRUE(same(expected, points[2 * i - 1])) << t.a0 << " " << t.a1 << " corner " << i;
            // The last point of a whole turn is the first one again, bit for bit. Calculated from
            // its own sine and cosine it could differ in the last place and leave a gap.
            qd_A_weight(i == turns.k && turns.closes ? first : Q, 1.0, &expected);
            EXPECT_TRUE(same(expected, points[2 * i])) << t.a0 << " " << t.a1 << " end " << i;
            // The end of this span is the start of the next.
            P = Q;
            T = S;
        }
    }
}

TEST(MyNurbsLines, LineAndPlaneAndProjection)
{
    qd_plane plane;
    // Point first, then normal. The normal has length 3, which must not influence the parameter.
    qd_G_makpln(&plane, Pt(1, 5, -3), Pt(3, 0, 0)); // the plane x = 1
    qd_point p{};
    double s = -7;
    short found = -1;
    ASSERT_EQ(0, qd_G_intlnp(Line(Pt(0, 0, 0), Pt(2, 0, 0), 0), plane, &p, &s, &found));
    EXPECT_EQ(1, found);
    EXPECT_DOUBLE_EQ(0.5, s);
    EXPECT_NEAR(0, Dist(p, Pt(1, 0, 0)), 1e-15);

    // Bounded and beyond the end: no point, but the parameter is written.
    p = Pt(9, 9, 9);
    ASSERT_EQ(0, qd_G_intlnp(Line(Pt(0, 0, 0), Pt(0.5, 0, 0), 1), plane, &p, &s, &found));
    EXPECT_EQ(0, found);
    // The line would need twice its direction of 0.5 to reach x = 1. That is outside 0 to 1, so p
    // keeps its marker.
    EXPECT_DOUBLE_EQ(2.0, s);
    EXPECT_EQ(9.0, p.x);
    // Parallel to the plane.
    ASSERT_EQ(0, qd_G_intlnp(Line(Pt(0, 0, 0), Pt(0, 1, 1), 0), plane, &p, &s, &found));
    EXPECT_EQ(0, found);
    // Zero normal.
    qd_G_makpln(&plane, Pt(0, 0, 0), Pt(0, 0, 0));
    // A plane without a normal is a failure with status 1, unlike a line parallel to a plane,
    // which is an answer with found = 0.
    EXPECT_EQ(1, qd_G_intlnp(Line(Pt(0, 0, 0), Pt(1, 0, 0), 0), plane, &p, &s, &found));

    // Foot of a perpendicular; a point on the line is its own foot.
    ASSERT_EQ(0, qd_G_prjpln(Line(Pt(1, 1, 0), Pt(2, 0, 0), 0), Pt(4, 7, 3), &p, &s, &found));
    EXPECT_EQ(1, found);
    EXPECT_NEAR(0, Dist(p, Pt(4, 1, 0)), 1e-14);
    // (4 - 1) / 2 = 1.5, again in units of the direction.
    EXPECT_DOUBLE_EQ(1.5, s);
    ASSERT_EQ(0, qd_G_prjpln(Line(Pt(1, 1, 0), Pt(2, 0, 0), 0), Pt(2, 1, 0), &p, &s, &found));
    EXPECT_NEAR(0, Dist(p, Pt(2, 1, 0)), 1e-15);
    EXPECT_DOUBLE_EQ(0.5, s);
}

// ---------------------------------------------------------------------------
// Lines, reversal, projection and transforms

TEST(MyNurbsRecordOps, LineAndReversal)
{
    Workspace w;
    qd_curve line;
    qd_U_inicur(&line);
    // The second argument is a direction: the line runs from (1, 2, 3) to (2, 2, 3).
    ASSERT_EQ(0, qd_N_curlin(Pt(1, 2, 3), Pt(1, 0, 0), &line, &w.ws));
    EXPECT_EQ(1, line.degree);
    EXPECT_EQ(1, line.polygon->last);
    qd_cpoint const& a = line.polygon->points[0];
    qd_cpoint const& b = line.polygon->points[1];
    EXPECT_EQ(1.0, a.x);
    EXPECT_EQ(3.0, a.z);
    EXPECT_EQ(-DBL_MAX, a.w);
    EXPECT_EQ(2.0, b.x);
    EXPECT_EQ(2.0, b.y);
    EXPECT_EQ(-DBL_MAX, b.w);
    EXPECT_EQ((std::vector<double>{0, 0, 1, 1}), KnotsOf(line));

    qd_curve c = ThreeSpanCubic(&w.ws);
    // Copied because the curve is reversed in place further down.
    std::vector<qd_cpoint> const original(c.polygon->points, c.polygon->points + 6);
    qd_curve r;
    qd_U_inicur(&r);
    ASSERT_EQ(0, qd_N_currev(&c, &r, &w.ws));
    // Each knot t becomes 1 - t and the order is turned, so 0.7 and 0.2 become 0.3 and 0.8.
    std::vector<double> const expected = {0, 0, 0, 0, 0.3, 0.8, 1, 1, 1, 1};
    std::vector<double> const got = KnotsOf(r);
    ASSERT_EQ(expected.size(), got.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(expected[i], got[i], 1e-15);
    for (int i = 0; i <= 5; ++i)
        EXPECT_EQ(original[5 - i].x, r.polygon->points[i].x);
    // The parameter u of the old curve is 1 - u of the new one.
    EXPECT_NEAR(0, Dist(Eval(&c, 0.35), Eval(&r, 0.65)), 1e-13);

    // In place, twice: the first curve again.
    ASSERT_EQ(0, qd_N_currev(&c, &c, &w.ws));
    // The reversal in place must give the same knots as the one into a separate record, although
    // it reads and writes the same array.
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(expected[i], c.knotvector->knots[i], 1e-15);
    EXPECT_EQ(original[5].y, c.polygon->points[0].y);
    ASSERT_EQ(0, qd_N_currev(&c, &c, &w.ws));
    EXPECT_NEAR(0.2, c.knotvector->knots[4], 1e-15);
    EXPECT_NEAR(0.7, c.knotvector->knots[5], 1e-15);
    for (int i = 0; i <= 5; ++i)
        EXPECT_EQ(original[i].z, c.polygon->points[i].z);
    // An odd count of points and a single middle knot.
    qd_curve q = MakeCurve(&w.ws, {P3(0, 0, 0), P3(1, 0, 0), P3(2, 1, 0), P3(3, 0, 0), P3(4, 4, 0)}, 3,
                           {0, 0, 0, 0, 0.25, 1, 1, 1, 1});
    ASSERT_EQ(0, qd_N_currev(&q, &q, &w.ws));
    // 1 - 0.25. The middle knot and the middle point have no partner to change places with and
    // must still be handled: the knot is mirrored, the point stays.
    EXPECT_EQ(0.75, q.knotvector->knots[4]);
    EXPECT_EQ(2.0, q.polygon->points[2].x);
    EXPECT_EQ(4.0, q.polygon->points[0].x);
}

TEST(MyNurbsRecordOps, ProjectionOntoAPlane)
{
    Workspace w;
    // Divided by their weights the points are (0, 0, 2), (1, 1, 1) and (2, 0, 3).
    qd_curve c = MakeCurve(&w.ws, {R3(0, 0, 2, 1), R3(2, 2, 2, 2), R3(2, 0, 3, 1)}, 2, {0, 0, 0, 1, 1, 1});
    // Parallel along the normal of z = 0: z goes, x, y and the weights stay.
    qd_curve flat;
    qd_U_inicur(&flat);
    // Arguments: a point of the plane, its normal, the direction, and 1 for a parallel projection.
    // Neither the length of the normal nor the sign of the direction may matter.
    ASSERT_EQ(0, qd_N_curprj(&c, Pt(5, 5, 0), Pt(0, 0, 2), Pt(0, 0, -1), 1, &flat, &w.ws));
    EXPECT_EQ(2.0, flat.polygon->points[1].x);
    EXPECT_EQ(0.0, flat.polygon->points[1].z);
    EXPECT_EQ(2.0, flat.polygon->points[1].w);
    EXPECT_EQ((std::vector<double>{0, 0, 0, 1, 1, 1}), KnotsOf(flat));
    // Already in the plane: nothing moves.
    ASSERT_EQ(0, qd_N_curprj(&flat, Pt(0, 0, 0), Pt(0, 0, 1), Pt(0, 0, 1), 1, &flat, &w.ws));
    EXPECT_EQ(1.0, flat.polygon->points[1].y / flat.polygon->points[1].w);
    EXPECT_EQ(0.0, flat.polygon->points[2].z);

    // Central projection from (0, 0, 4) onto z = 0: (1, 1, 1) goes to
    // (4/3, 4/3, 0) and its weight is multiplied by di = 3.
    qd_curve central;
    qd_U_inicur(&central);
    // With 2 the third vector is the eye, not a direction.
    ASSERT_EQ(0, qd_N_curprj(&c, Pt(0, 0, 0), Pt(0, 0, 1), Pt(0, 0, 4), 2, &central, &w.ws));
    qd_point e;
    qd_A_euclid(central.polygon->points[1], &e);
    EXPECT_NEAR(0, Dist(e, Pt(4.0 / 3.0, 4.0 / 3.0, 0)), 1e-15);
    // Each weight is multiplied by the height of the eye above the point: 2 * (4 - 1) = 6, 1 * (4
    // - 2) = 2 and 1 * (4 - 3) = 1. The weights are what makes the projected curve exact and not
    // merely its control points.
    EXPECT_EQ(6.0, central.polygon->points[1].w);
    EXPECT_EQ(2.0, central.polygon->points[0].w);
    EXPECT_EQ(1.0, central.polygon->points[2].w);
    // Exact: a curve point projects onto the projected curve.
    for (double u : {0.1, 0.3, 0.8}) {
        qd_point const on = Eval(&c, u);
        // The ray from the eye (0, 0, 4) through the point reaches z = 0 at this multiple of x and
        // y.
        double const t = 4.0 / (4.0 - on.z);
        EXPECT_NEAR(0, Dist(Pt(t * on.x, t * on.y, 0), Eval(&central, u)), 1e-14);
    }
    // A non-rational curve stays so.
    qd_curve plain = MakeCurve(&w.ws, {P3(1, 1, 2), P3(3, 1, 2)}, 1, {0, 0, 1, 1});
    // The points are divided instead of weighted: for z = 2 the factor is 4 / (4 - 2) = 2. Source
    // and result are the same record.
    ASSERT_EQ(0, qd_N_curprj(&plain, Pt(0, 0, 0), Pt(0, 0, 1), Pt(0, 0, 4), 2, &plain, &w.ws));
    EXPECT_EQ(-DBL_MAX, plain.polygon->points[0].w);
    EXPECT_EQ(2.0, plain.polygon->points[0].x);

    ReportCapture rc;
    // The direction (1, 1, 0) is at right angles to the normal, so the rays never reach the plane:
    // code 14.
    EXPECT_EQ(1, qd_N_curprj(&c, Pt(0, 0, 0), Pt(0, 0, 1), Pt(1, 1, 0), 1, &flat, &w.ws)); // along the plane
    EXPECT_EQ(1, rc.Count(14));
    // 3 is no kind of projection: code 13.
    EXPECT_EQ(1, qd_N_curprj(&c, Pt(0, 0, 0), Pt(0, 0, 1), Pt(0, 0, 1), 3, &flat, &w.ws));
    EXPECT_EQ(1, rc.Count(13));
    // The eye in the plane of a control point: division by zero.
    EXPECT_EQ(1, qd_N_curprj(&c, Pt(0, 0, 0), Pt(0, 0, 1), Pt(7, 7, 2), 2, &flat, &w.ws));
    EXPECT_EQ(1, rc.Count(11));
    EXPECT_EQ(1, qd_N_curprj(&c, Pt(0, 0, 0), Pt(0, 0, 0), Pt(0, 0, 1), 1, &flat, &w.ws)); // zero normal
    // The zero normal is refused without a report, so the count stays at the three codes above.
    EXPECT_EQ(3u, rc.codes.size());
}

TEST(MyNurbsRecordOps, MatrixTransforms)
{
    Workspace w;
    // A quarter turn about z, then a move by (10, 20, 30).
    rmatrix m = Matrix(&w.ws, {0, -1, 0, 10, 1, 0, 0, 20, 0, 0, 1, 30, 0, 0, 0, 1});
    qd_curve c = MakeCurve(&w.ws, {R3(2, 0, 0, 2), R3(2, 2, 2, 2), R3(0, 1, 0, 1)}, 2, {0, 0, 0, 1, 1, 1});
    // Evaluated before the curve is transformed, because qd_N_curtra overwrites the points.
    qd_point const before = Eval(&c, 0.4);
    qd_N_curtra(&c, &m);
    qd_cpoint const& q = c.polygon->points[1];
    EXPECT_EQ(2.0, q.w);
    EXPECT_DOUBLE_EQ(9.0, q.x / q.w); // (1, 1, 1) -> (9, 21, 31)
    EXPECT_DOUBLE_EQ(21.0, q.y / q.w);
    EXPECT_DOUBLE_EQ(31.0, q.z / q.w);
    qd_point const after = Eval(&c, 0.4);
    // The transformed curve point must equal the transform of the old one: x = 10 - y, y = 20 + x,
    // z = 30 + z.
    EXPECT_NEAR(0, Dist(after, Pt(10 - before.y, 20 + before.x, 30 + before.z)), 1e-13);

    // Two-dimensional points keep the 2-D sentinel.
    qd_curve flat = MakeCurve(&w.ws, {P2(1, 0), P2(0, 3)}, 1, {0, 0, 1, 1});
    qd_N_curtra(&flat, &m);
    EXPECT_EQ(DBL_MAX, flat.polygon->points[0].z);
    EXPECT_EQ(-DBL_MAX, flat.polygon->points[0].w);
    EXPECT_EQ(10.0, flat.polygon->points[0].x);
    EXPECT_EQ(21.0, flat.polygon->points[0].y);
    // (0, 3) goes to x = 10 - 3 = 7. The move by 30 in z is dropped, as a planar point has no z to
    // take it.
    EXPECT_EQ(7.0, flat.polygon->points[1].x);

    // A projective row divides.
    rmatrix half = Matrix(&w.ws, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2});
    qd_cpoint p;
    // The last row gives a weight of 2. A non-rational point has nowhere to keep it, so the
    // coordinates are divided: 4 / 2 = 2.
    qd_A_tracpt(P3(4, 6, 8), &half, &p);
    EXPECT_EQ(2.0, p.x);
    EXPECT_EQ(3.0, p.y);
    EXPECT_EQ(4.0, p.z);

    qd_surface s;
    qd_U_inisur(&s);
    // The corners come in the order (0,0), (1,0), (0,1), (1,1) of u and v, so the third one is
    // stored in rows[0][1].
    ASSERT_EQ(0, qd_N_cmsbil(Pt(0, 0, 0), Pt(1, 0, 0), Pt(0, 1, 0), Pt(1, 1, 1), &s, &w.ws));
    qd_N_surtra(&s, &m);
    EXPECT_EQ(9.0, s.net->rows[1][1].x);
    EXPECT_EQ(21.0, s.net->rows[1][1].y);
    EXPECT_EQ(31.0, s.net->rows[1][1].z);
    EXPECT_EQ(9.0, s.net->rows[0][1].x); // (0, 1, 0) -> (9, 20, 30)
    EXPECT_EQ(20.0, s.net->rows[0][1].y);
}

TEST(MyNurbsRecordOps, WeightsAndSpread)
{
    Workspace w;
    qd_curve c = MakeCurve(&w.ws, {R3(0, 0, 0, 0.5), R3(4, 0, 0, 2), R3(0, 12, 0, 4)}, 2, {0, 0, 0, 1, 1, 1});
    // fourth starts at 7 to show that the call writes it.
    double low = 0, high = 0, spread = 0, fourth = 7;
    qd_N_curmwp(&c, &low, &high, &spread, &fourth);
    EXPECT_EQ(0.5, low);
    EXPECT_EQ(4.0, high);
    // Euclidean points (0,0,0), (2,0,0), (0,3,0); centroid (2/3, 1).
    EXPECT_NEAR(std::sqrt(4.0 / 9.0 + 1.0), spread, 1e-15); // from the first point
    EXPECT_EQ(0.0, fourth);
    qd_curve plain = MakeCurve(&w.ws, {P3(0, 0, 0), P3(2, 0, 0)}, 1, {0, 0, 1, 1});
    qd_N_curmwp(&plain, &low, &high, &spread, &fourth);
    // A non-rational curve gives the sentinel for both weights, so callers must not take them for
    // numbers. The centre of the two points is (1, 0, 0), at distance 1.
    EXPECT_EQ(-DBL_MAX, low);
    EXPECT_EQ(-DBL_MAX, high);
    EXPECT_EQ(1.0, spread);
    EXPECT_EQ(0.0, fourth);
}

// ---------------------------------------------------------------------------
// Curve segment, point inversion and degree elevation

TEST(MyNurbsSegment, PieceBetweenTwoParameters)
{
    Workspace w;
    std::vector<qd_cpoint> const bez = {P3(0, 0, 0), P3(1, 2, 0), P3(3, 2, 1), P3(4, 0, 0)};
    qd_curve c = MakeCurve(&w.ws, bez, 3, {0, 0, 0, 0, 1, 1, 1, 1});
    qd_curve whole;
    qd_U_inicur(&whole);
    // The full range gives the curve itself.
    ASSERT_EQ(0, qd_N_toocsg(&c, 0, 1, &whole, &w.ws, &w.ws));
    EXPECT_EQ(3, whole.polygon->last);
    EXPECT_EQ((std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}), KnotsOf(whole));
    for (int i = 0; i <= 3; ++i)
        EXPECT_EQ(bez[i].y, whole.polygon->points[i].y);

    qd_curve mid;
    qd_U_inicur(&mid);
    ASSERT_EQ(0, qd_N_toocsg(&c, 0.25, 0.75, &mid, &w.ws, &w.ws));
    EXPECT_EQ(3, mid.polygon->last);
    // The piece keeps the parameters of its parent, 0.25 to 0.75, and is not rescaled to 0 to 1.
    // That is why both curves are evaluated at the same u below.
    EXPECT_EQ((std::vector<double>{0.25, 0.25, 0.25, 0.25, 0.75, 0.75, 0.75, 0.75}), KnotsOf(mid));
    for (double u : {0.25, 0.4, 0.6, 0.75})
        EXPECT_NEAR(0, Dist(Eval(&c, u), Eval(&mid, u)), 1e-14);
    EXPECT_EQ(-DBL_MAX, mid.polygon->points[1].w);

    // A piece across a knot of a three-span curve, cut in place: the old
    // parts leave the workspace and the shape stays.
    qd_curve t = ThreeSpanCubic(&w.ws);
    qd_point const at = Eval(&t, 0.5);
    int const blocks = AllBlocks(w.ws);
    // The result is the input record. The piece ends on the knot 0.7, which therefore becomes the
    // fourfold end knot, while 0.2 stays as a single inner knot.
    ASSERT_EQ(0, qd_N_toocsg(&t, 0.1, 0.7, &t, &w.ws, nullptr));
    EXPECT_EQ(blocks, AllBlocks(w.ws)); // four new parts, four old ones released
    EXPECT_EQ((std::vector<double>{0.1, 0.1, 0.1, 0.1, 0.2, 0.7, 0.7, 0.7, 0.7}), KnotsOf(t));
    EXPECT_NEAR(0, Dist(at, Eval(&t, 0.5)), 1e-14);

    ReportCapture rc;
    // An empty range and a reversed one are both refused with code 14.
    EXPECT_EQ(1, qd_N_toocsg(&c, 0.5, 0.5, &mid, &w.ws, &w.ws));
    EXPECT_EQ(1, qd_N_toocsg(&c, 0.6, 0.5, &mid, &w.ws, &w.ws));
    EXPECT_EQ(2, rc.Count(14));
    // A result record too small for the piece is refused.
    qd_curve small;
    qd_U_inicur(&small);
    ASSERT_EQ(0, qd_N_curlin(Pt(0, 0, 0), Pt(1, 0, 0), &small, &w.ws));
    // The piece has four points, the line's record just two.
    EXPECT_EQ(1, qd_N_toocsg(&c, 0.25, 0.75, &small, &w.ws, &w.ws));
}

TEST(MyNurbsSegment, PointInversion)
{
    Workspace w;
    qd_curve c = ThreeSpanCubic(&w.ws);
    // Lies on the curve, so the true distance is 0 and the parameter is known.
    qd_point const target = Eval(&c, 0.45);
    // Marker; the arguments after the target are the start parameter and two tolerances.
    double u = -1;
    qd_point found{};
    // Started at the answer: one evaluation.
    ASSERT_EQ(0, qd_N_gprpin(&c, target, 0.45, 1e-9, 1e-9, &u, &found));
    EXPECT_EQ(0.45, u);
    EXPECT_NEAR(0, Dist(found, target), 1e-15);
    // Started nearby, across a knot.
    ASSERT_EQ(0, qd_N_gprpin(&c, target, 0.72, 1e-10, 1e-10, &u, &found));
    // The parameter is judged less strictly than the point, because the search stops on its own
    // tolerances and not on the parameter's error.
    EXPECT_NEAR(0.45, u, 1e-8);
    EXPECT_NEAR(0, Dist(found, target), 1e-9);
    {
        // From 0.3 plain Newton steps circle between 0 and 0.3 on this wavy
        // curve: no convergence within the iteration limit.
        ReportCapture rc;
        EXPECT_EQ(1, qd_N_gprpin(&c, target, 0.3, 1e-10, 1e-10, &u, &found));
        EXPECT_EQ(std::vector<long>{12}, rc.codes);
    }
    // A point off the curve: the foot, where the offset is normal to the tangent.
    qd_curve line;
    qd_U_inicur(&line);
    ASSERT_EQ(0, qd_N_curlin(Pt(0, 0, 0), Pt(4, 0, 0), &line, &w.ws));
    // The foot of (1, 3, 0) is (1, 0, 0), a quarter of the way along a line of length 4.
    ASSERT_EQ(0, qd_N_gprpin(&line, Pt(1, 3, 0), 0.9, 1e-9, 1e-9, &u, &found));
    EXPECT_NEAR(0.25, u, 1e-12);
    // An open curve stops at its end.
    ASSERT_EQ(0, qd_N_gprpin(&line, Pt(7, 1, 0), 0.5, 1e-9, 1e-9, &u, &found));
    // The foot of (7, 1, 0) would be at 7 / 4, beyond the range, so the answer is held at 1.
    EXPECT_EQ(1.0, u);
    EXPECT_EQ(4.0, found.x);
    // A closed curve wraps: the full circle, from just before its end to a
    // point just after its start.
    qd_curve circle;
    qd_U_inicur(&circle);
    // Equal start and end angle ask for the whole circle.
    ASSERT_EQ(0, qd_N_concir(Pt(0, 0, 0), Pt(1, 0, 0), Pt(0, 1, 0), 1, 0, 0, 2, &circle, &w.ws));
    qd_point const after_start = Eval(&circle, 0.02);
    // The short way from 0.99 to 0.02 leads over the seam. Without wrapping, the search would stop
    // at 1 like that on the open line.
    ASSERT_EQ(0, qd_N_gprpin(&circle, after_start, 0.99, 1e-10, 1e-10, &u, &found));
    EXPECT_NEAR(0.02, u, 1e-8);
    // A curve with a zero tangent at the start is a division the check refuses.
    qd_curve flat = MakeCurve(&w.ws, {P3(0, 0, 0), P3(0, 0, 0), P3(1, 0, 0)}, 2, {0, 0, 0, 1, 1, 1});
    ReportCapture rc;
    // The first two control points coincide, so the derivative at 0 is 2 * (P1 - P0) = 0 and there
    // is no step to take. The report is code 12.
    EXPECT_EQ(1, qd_N_gprpin(&flat, Pt(0, 1, 0), 0, 1e-9, 1e-9, &u, &found));
    EXPECT_EQ(1, rc.Count(12));
}

TEST(MyNurbsElevation, MatrixAndSegment)
{
    Workspace w;
    rmatrix e;
    e.kind = 0;
    qd_M_inirma(&e);
    // Raises degree 2 by 1: four new points from three old ones, so the matrix has four rows and
    // three columns.
    ASSERT_EQ(0, qd_B_cdemat(2, 1, &e, &w.ws));
    EXPECT_EQ(3, e.last_row);
    EXPECT_EQ(2, e.last_col);
    // Each row adds up to 1, which keeps the raised points independent of the origin. Row 1 takes
    // a third of point 0 and two thirds of point 1.
    double const expected[4][3] = {{1, 0, 0}, {1.0 / 3, 2.0 / 3, 0}, {0, 2.0 / 3, 1.0 / 3}, {0, 0, 1}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(expected[i][j], e.rows[i][j], 1e-16) << i << "," << j;

    qd_cpoint const b[3] = {P3(0, 0, 0), P3(3, 3, 0), P3(6, 0, 0)};
    qd_cpoint q[4];
    // Rows 0 to 3. For q[1]: 1/3 * (0, 0) + 2/3 * (3, 3) = (2, 2).
    ASSERT_EQ(0, qd_B_cdegel(b, 2, 1, &e, 0, 3, q));
    EXPECT_NEAR(2.0, q[1].x, 1e-15);
    EXPECT_NEAR(2.0, q[1].y, 1e-15);
    EXPECT_NEAR(4.0, q[2].x, 1e-15);
    EXPECT_EQ(-DBL_MAX, q[1].w);
    // An empty matrix is built for the call only and stays empty.
    rmatrix none;
    none.kind = 0;
    qd_M_inirma(&none);
    qd_cpoint r[4];
    // Only rows 1 to 2 are asked for, so r[0] and r[3] stay unset and are not compared.
    ASSERT_EQ(0, qd_B_cdegel(b, 2, 1, &none, 1, 2, r));
    EXPECT_EQ(1, qd_M_isrman(&none));
    EXPECT_EQ(nullptr, none.rows);
    EXPECT_EQ(q[1].x, r[1].x);
    EXPECT_EQ(q[2].y, r[2].y);
    EXPECT_EQ(1, qd_B_cdegel(b, 2, 1, &e, 0, 4, r)); // past the last row
}

TEST(MyNurbsElevation, KeepsTheCurve)
{
    Workspace w;
    // A quadratic Bezier segment raised by one.
    qd_curve quad = MakeCurve(&w.ws, {P3(0, 0, 0), P3(3, 3, 0), P3(6, 0, 0)}, 2, {0, 0, 0, 1, 1, 1});
    qd_curve cubic;
    qd_U_inicur(&cubic);
    // One segment stays one segment: a point more and each end knot once more.
    ASSERT_EQ(0, qd_N_toocde(&quad, 1, &cubic, &w.ws, &w.ws));
    EXPECT_EQ(3, cubic.degree);
    EXPECT_EQ(3, cubic.polygon->last);
    EXPECT_EQ((std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}), KnotsOf(cubic));
    EXPECT_NEAR(2.0, cubic.polygon->points[1].x, 1e-15);
    EXPECT_EQ(6.0, cubic.polygon->points[3].x);

    // Three spans raised by two: six more points, eight more knots.
    qd_curve c = ThreeSpanCubic(&w.ws);
    qd_curve high;
    qd_U_inicur(&high);
    ASSERT_EQ(0, qd_N_toocde(&c, 2, &high, &w.ws, &w.ws));
    EXPECT_EQ(5, high.degree);
    // Each of the three spans brings 2 more points: 6 + 3 * 2 = 12. Each of the four distinct
    // knots is repeated twice more: 10 + 4 * 2 = 18.
    EXPECT_EQ(11, high.polygon->last);
    EXPECT_EQ(17, high.knotvector->last);
    EXPECT_EQ(0, qd_E_kntdef(high.knotvector, 5, nullptr));
    for (double u : {0.0, 0.1, 0.2, 0.45, 0.7, 0.95, 1.0})
        EXPECT_NEAR(0, Dist(Eval(&c, u), Eval(&high, u)), 1e-13) << u;

    // Interior knots of several multiplicities, rational, in place.
    qd_curve r = MakeCurve(&w.ws,
                           {R3(0, 0, 0, 1), R3(1, 2, 0, 2), R3(2, 0, 1, 0.5), R3(3, 3, 0, 1), R3(5, 0, 2, 3),
                            R3(6, 1, 0, 1), R3(7, 7, 7, 1)},
                           3, {0, 0, 0, 0, 0.3, 0.3, 0.6, 1, 1, 1, 1});
    // Collected first, because the elevation replaces the points and knots of the same record.
    std::vector<qd_point> before;
    for (double u : {0.0, 0.15, 0.3, 0.5, 0.8, 1.0})
        before.push_back(Eval(&r, u));
    ASSERT_EQ(0, qd_N_toocde(&r, 3, &r, &w.ws, &w.ws));
    EXPECT_EQ(6, r.degree);
    // Three spans with 3 more points each. The double knot 0.3 bounds two of them and does not
    // count as a span itself.
    EXPECT_EQ(6 + 3 * 3, r.polygon->last);
    EXPECT_EQ(0, qd_E_kntdef(r.knotvector, 6, nullptr));
    int k = 0;
    for (double u : {0.0, 0.15, 0.3, 0.5, 0.8, 1.0})
        EXPECT_NEAR(0, Dist(before[k++], Eval(&r, u)), 1e-12) << u;

    // Raising by nothing copies.
    qd_curve same;
    qd_U_inicur(&same);
    ASSERT_EQ(0, qd_N_toocde(&c, 0, &same, &w.ws, &w.ws));
    EXPECT_EQ(KnotsOf(c), KnotsOf(same));
    EXPECT_EQ(c.polygon->points[4].y, same.polygon->points[4].y);

    ReportCapture rc;
    // The result would have degree 32, one past the largest allowed.
    EXPECT_EQ(1, qd_N_toocde(&c, 29, &high, &w.ws, &w.ws)); // 3 + 29 = 32
    EXPECT_EQ(1, qd_N_toocde(&c, -1, &high, &w.ws, &w.ws));
    EXPECT_EQ(2, rc.Count(3));
    qd_curve top;
    qd_U_inicur(&top);
    EXPECT_EQ(0, qd_N_toocde(&c, 28, &top, &w.ws, &w.ws)); // 31 is the largest degree
    EXPECT_EQ(31, top.degree);
    // Knots that do not make a clamped vector are refused.
    qd_curve bad = MakeCurve(&w.ws, {P3(0, 0, 0), P3(1, 0, 0), P3(2, 0, 0)}, 2, {0, 0, 0.5, 1, 1, 1});
    // The first knot occurs twice where degree 2 needs three times.
    EXPECT_EQ(1, qd_N_toocde(&bad, 1, &high, &w.ws, &w.ws));
}

// ---------------------------------------------------------------------------
// Conic arcs

namespace {

// The cosine of 45 degrees, the corner weight of a quarter circle.
double const HALF_ROOT2 = 0.7071067811865476;

// Largest deviation from radius r about centre c over samples of the curve.
double RadiusError(qd_curve const* curve, qd_point c, double r)
{
    // Samples the curve over its own knot range, which need not be 0 to 1. A small result shows
    // that the samples lie on the circle, not that the arc starts and ends in the right place;
    // CirclePoint serves for that.
    double const u0 = curve->knotvector->knots[0];
    double const u1 = curve->knotvector->knots[curve->knotvector->last];
    double worst = 0;
    for (int i = 0; i <= 64; ++i) {
        double const d = std::fabs(Dist(Eval(curve, u0 + (u1 - u0) * i / 64.0), c) - r);
        worst = d > worst ? d : worst;
    }
    return worst;
}

// Angles in degrees, counted from the x axis towards the y axis in a plane of constant z, as the
// arcs here are built.
qd_point CirclePoint(qd_point c, double r, double degrees)
{
    double const t = degrees * 3.141592653589793 / 180.0;
    return Pt(c.x + r * std::cos(t), c.y + r * std::sin(t), c.z);
}

} // namespace

TEST(MyNurbsConics, QuarterCircle)
{
    Workspace w;
    qd_curve q;
    qd_U_inicur(&q);
    // Centre, the two axes, radius, start and end angle in degrees, and the degree of the curve.
    ASSERT_EQ(0, qd_N_concir(Pt(0, 0, 0), Pt(1, 0, 0), Pt(0, 1, 0), 1, 0, 90, 2, &q, &w.ws));
    EXPECT_EQ(2, q.degree);
    ASSERT_EQ(2, q.polygon->last);
    EXPECT_EQ((std::vector<double>{0, 0, 0, 1, 1, 1}), KnotsOf(q));
    qd_cpoint const* P = q.polygon->points;
    EXPECT_EQ(1.0, P[0].w);
    EXPECT_NEAR(HALF_ROOT2, P[1].w, 1e-16);
    EXPECT_EQ(1.0, P[2].w);
    qd_point middle;
    qd_A_euclid(P[1], &middle);
    // The corner is where the tangents at (1, 0) and (0, 1) meet. Its stored form is multiplied by
    // the weight, so it is divided first.
    EXPECT_NEAR(0, Dist(middle, Pt(1, 1, 0)), 1e-15);
    EXPECT_NEAR(0, Dist(Pt(P[0].x, P[0].y, P[0].z), Pt(1, 0, 0)), 1e-16);
    EXPECT_NEAR(0, Dist(Pt(P[2].x, P[2].y, P[2].z), Pt(0, 1, 0)), 1e-16);
    EXPECT_LT(RadiusError(&q, Pt(0, 0, 0), 1), 1e-15);
    // By symmetry the middle parameter gives the middle of the arc; other parameters are not
    // proportional to the angle.
    EXPECT_NEAR(0, Dist(Eval(&q, 0.5), CirclePoint(Pt(0, 0, 0), 1, 45)), 1e-15);

    // Axes of any length are normalised; the result keeps the caller's axes intact.
    qd_curve longer;
    qd_U_inicur(&longer);
    // Axes of length 5 and 0.5 must not scale the circle.
    ASSERT_EQ(0, qd_N_concir(Pt(0, 0, 0), Pt(5, 0, 0), Pt(0, 0.5, 0), 1, 0, 90, 2, &longer, &w.ws));
    EXPECT_NEAR(1.0, longer.polygon->points[1].x / longer.polygon->points[1].w, 1e-15);
}

TEST(MyNurbsConics, SpansByTheSweep)
{
    Workspace w;
    // A span covers up to about 91 degrees, and the limit is inclusive: 91 needs one span,
    // 91.000001 two. 10 to 191 sweeps 181 degrees and takes two, 272 takes four. 300 to 30 runs
    // through 0 and sweeps 90.
    struct Case {
        double a0, a1;
        int spans;
    } const cases[] = {{0, 91, 1}, {0, 91.000001, 2}, {10, 191, 2}, {0, 271, 3}, {0, 272, 4},
                       {300, 30, 1}, {0, 360, 4}, {45, 45, 4}, {-30, 500, 4}};
    for (Case const& k : cases) {
        qd_curve c;
        qd_U_inicur(&c);
        ASSERT_EQ(0, qd_N_concir(Pt(1, 2, 3), Pt(1, 0, 0), Pt(0, 1, 0), 2, k.a0, k.a1, 2, &c, &w.ws)) << k.a1;
        // Each span adds a corner and an end point to the first point.
        EXPECT_EQ(2 * k.spans, c.polygon->last) << k.a0 << " " << k.a1;
        EXPECT_LT(RadiusError(&c, Pt(1, 2, 3), 2), 1e-14) << k.a1;
    }
    qd_curve c;
    qd_U_inicur(&c);
    ASSERT_EQ(0, qd_N_concir(Pt(0, 0, 0), Pt(1, 0, 0), Pt(0, 1, 0), 1, 0, 91, 2, &c, &w.ws));
    // The corner weight is the cosine of half the span's angle, here 91 / 2.
    EXPECT_NEAR(std::cos(45.5 * 3.141592653589793 / 180.0), c.polygon->points[1].w, 1e-16);
    EXPECT_NEAR(0, Dist(Eval(&c, 1.0), CirclePoint(Pt(0, 0, 0), 1, 91)), 1e-15);
}

TEST(MyNurbsConics, FullCircles)
{
    Workspace w;
    qd_point const centre = Pt(3, -1, 2);
    // Equal angles: the full circle of radius 2 about the centre.
    qd_curve c;
    qd_U_inicur(&c);
    // Nine points of degree 2 need twelve knots. The double inner knots mark the joints of the
    // four quarters.
    ASSERT_EQ(0, qd_N_concir(centre, Pt(1, 0, 0), Pt(0, 1, 0), 2, 90, 90, 2, &c, &w.ws));
    ASSERT_EQ(8, c.polygon->last);
    EXPECT_EQ((std::vector<double>{0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1}), KnotsOf(c));
    qd_cpoint const* P = c.polygon->points;
    // Equal, not merely near: the curve is closed without a gap.
    EXPECT_EQ(P[0].x, P[8].x);
    EXPECT_EQ(P[0].y, P[8].y);
    EXPECT_EQ(P[0].z, P[8].z);
    for (int i = 0; i <= 8; ++i) {
        qd_point e;
        qd_A_euclid(P[i], &e);
        // Even points on the circle, odd ones at the corners of the square around it.
        double const expected = i % 2 == 0 ? 2.0 : 2.0 * std::sqrt(2.0);
        EXPECT_NEAR(expected, Dist(e, centre), 1e-14) << i;
        EXPECT_NEAR(i % 2 == 0 ? 1.0 : HALF_ROOT2, P[i].w, 1e-15);
    }
    EXPECT_LT(RadiusError(&c, centre, 2), 1e-14);
    EXPECT_NEAR(0, Dist(Eval(&c, 0.0), CirclePoint(centre, 2, 90)), 1e-15);

    // 0 to 360 is a full circle; 360 to 0 is an empty sweep.
    qd_curve full;
    qd_U_inicur(&full);
    ASSERT_EQ(0, qd_N_concir(centre, Pt(1, 0, 0), Pt(0, 1, 0), 2, 0, 360, 2, &full, &w.ws));
    EXPECT_EQ(8, full.polygon->last);
    ReportCapture rc;
    qd_curve empty;
    qd_U_inicur(&empty);
    // Although 360 and 0 are the same direction, only equal angles and a sweep of 360 stand for a
    // full turn.
    EXPECT_EQ(1, qd_N_concir(centre, Pt(1, 0, 0), Pt(0, 1, 0), 2, 360, 0, 2, &empty, &w.ws));
    EXPECT_EQ(1, rc.Count(14));
    qd_U_inicur(&empty);
    EXPECT_EQ(1, qd_N_concir(centre, Pt(1, 0, 0), Pt(0, 1, 0), 2, 360, 0, 5, &empty, &w.ws));
    EXPECT_EQ(2, rc.Count(14));
    // A sliver of a sweep: the tangent lines count as parallel.
    qd_U_inicur(&empty);
    EXPECT_EQ(1, qd_N_concir(centre, Pt(1, 0, 0), Pt(0, 1, 0), 2, 10, 10.00005, 2, &empty, &w.ws));
    EXPECT_EQ(3, rc.Count(14));
    // No such construction; a zero axis.
    EXPECT_EQ(1, qd_N_concir(centre, Pt(1, 0, 0), Pt(0, 1, 0), 2, 0, 90, 3, &empty, &w.ws));
    EXPECT_EQ(1, rc.Count(13));
    qd_U_inicur(&empty);
    // A zero axis has no direction and cannot be normalised.
    EXPECT_EQ(1, qd_N_concir(centre, Pt(0, 0, 0), Pt(0, 1, 0), 2, 0, 90, 2, &empty, &w.ws));
    // Angles that are not numbers build nothing.
    qd_U_inicur(&empty);
    EXPECT_EQ(1, qd_N_concir(centre, Pt(1, 0, 0), Pt(0, 1, 0), 2, NAN, 90, 2, &empty, &w.ws));
    // The infinite angle is tried with degree 5, so that both constructions are covered.
    EXPECT_EQ(1, qd_N_concir(centre, Pt(1, 0, 0), Pt(0, 1, 0), 2, 0, INFINITY, 5, &empty, &w.ws));
}

TEST(MyNurbsConics, QuinticArcs)
{
    Workspace w;
    qd_point const centre = Pt(1, 1, 0);
    qd_curve full;
    qd_U_inicur(&full);
    // Degree 5 describes the whole circle by a single segment of six points and without inner
    // knots.
    ASSERT_EQ(0, qd_N_concir(centre, Pt(1, 0, 0), Pt(0, 1, 0), 2, 30, 30, 5, &full, &w.ws));
    EXPECT_EQ(5, full.degree);
    ASSERT_EQ(5, full.polygon->last);
    EXPECT_EQ((std::vector<double>{0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1}), KnotsOf(full));
    EXPECT_EQ(5.0, full.polygon->points[0].w);
    EXPECT_EQ(1.0, full.polygon->points[2].w);
    EXPECT_NEAR(0, Dist(Eval(&full, 0.0), CirclePoint(centre, 2, 30)), 1e-14);
    EXPECT_NEAR(0, Dist(Eval(&full, 1.0), CirclePoint(centre, 2, 30)), 1e-14);
    // Half the parameter range is half a turn, 30 + 180 = 210.
    EXPECT_NEAR(0, Dist(Eval(&full, 0.5), CirclePoint(centre, 2, 210)), 1e-14);
    EXPECT_LT(RadiusError(&full, centre, 2), 1e-14);

    // 30 to 120 degrees: seam at 255, a piece strictly inside (0, 1).
    qd_curve arc;
    qd_U_inicur(&arc);
    // The gap runs from 120 on to 390, and its middle, 255, is where the full quintic circle is
    // opened. The arc is then a piece of that circle, so its knots are inner parameters and not 0
    // and 1.
    ASSERT_EQ(0, qd_N_concir(centre, Pt(1, 0, 0), Pt(0, 1, 0), 2, 30, 120, 5, &arc, &w.ws));
    EXPECT_EQ(5, arc.polygon->last);
    double const u0 = arc.knotvector->knots[0];
    double const u1 = arc.knotvector->knots[11];
    EXPECT_GT(u0, 0.0);
    EXPECT_LT(u1, 1.0);
    EXPECT_LT(u0, u1);
    EXPECT_EQ(u0, arc.knotvector->knots[5]);
    EXPECT_EQ(u1, arc.knotvector->knots[6]);
    // The ends are held to 1e-7 only, while the points stay on the circle to 1e-13: cutting at a
    // slightly wrong parameter moves an end along the circle, not off it.
    EXPECT_LT(Dist(Eval(&arc, u0), CirclePoint(centre, 2, 30)), 1e-7);
    EXPECT_LT(Dist(Eval(&arc, u1), CirclePoint(centre, 2, 120)), 1e-7);
    EXPECT_LT(RadiusError(&arc, centre, 2), 1e-13);
    // The middle of the arc is opposite the seam.
    qd_point const mid = Eval(&arc, 0.5 * (u0 + u1));
    // The middle lies at 75 degrees, so y is about 1 + 2 * 0.97. The complementary arc would have
    // its middle below the centre.
    EXPECT_GT(mid.y, 1.0);

    // Going round through 0.
    qd_curve wrap;
    qd_U_inicur(&wrap);
    ASSERT_EQ(0, qd_N_concir(centre, Pt(1, 0, 0), Pt(0, 1, 0), 2, 300, 60, 5, &wrap, &w.ws));
    EXPECT_LT(Dist(Eval(&wrap, wrap.knotvector->knots[0]), CirclePoint(centre, 2, 300)), 1e-7);
    EXPECT_LT(Dist(Eval(&wrap, wrap.knotvector->knots[11]), CirclePoint(centre, 2, 60)), 1e-7);
    // The middle of 300 to 60 is at angle 0, x = 1 + 2 = 3. An arc going the other way round would
    // be at -1 here.
    EXPECT_GT(Eval(&wrap, 0.5 * (wrap.knotvector->knots[0] + wrap.knotvector->knots[11])).x, 2.9);
}

TEST(MyNurbsConics, Ellipses)
{
    Workspace w;
    qd_point const centre = Pt(0, 0, 1);
    qd_curve circle, same;
    qd_U_inicur(&circle);
    qd_U_inicur(&same);
    ASSERT_EQ(0, qd_N_concir(centre, Pt(1, 0, 0), Pt(0, 1, 0), 3, 20, 200, 2, &circle, &w.ws));
    // With two equal radii the ellipse must agree with the circle in points and weights.
    ASSERT_EQ(0, qd_N_conell(centre, Pt(1, 0, 0), Pt(0, 1, 0), 3, 3, 20, 200, 2, &same, &w.ws));
    ASSERT_EQ(circle.polygon->last, same.polygon->last);
    for (int i = 0; i <= circle.polygon->last; ++i) {
        EXPECT_NEAR(circle.polygon->points[i].x, same.polygon->points[i].x, 1e-13);
        EXPECT_NEAR(circle.polygon->points[i].y, same.polygon->points[i].y, 1e-13);
        EXPECT_EQ(circle.polygon->points[i].w, same.polygon->points[i].w);
    }

    qd_curve half;
    qd_U_inicur(&half);
    // Halving the second radius halves y and changes neither x nor the weights, since an ellipse
    // is an affine image of the circle. The first axis has length 2, which must not matter.
    ASSERT_EQ(0, qd_N_conell(centre, Pt(2, 0, 0), Pt(0, 1, 0), 3, 1.5, 20, 200, 2, &half, &w.ws));
    for (int i = 0; i <= circle.polygon->last; ++i) {
        qd_point a, b;
        qd_A_euclid(circle.polygon->points[i], &a);
        qd_A_euclid(half.polygon->points[i], &b);
        EXPECT_NEAR(a.x, b.x, 1e-13);
        EXPECT_NEAR(0.5 * a.y, b.y, 1e-13);
        EXPECT_EQ(circle.polygon->points[i].w, half.polygon->points[i].w);
    }
    // Every point of it lies on x²/9 + y²/2.25 = 1.
    for (int i = 0; i <= 20; ++i) {
        // The half ellipse has the knot range 0 to 1, so i / 20 covers all of it.
        qd_point const p = Eval(&half, i / 20.0);
        EXPECT_NEAR(1.0, p.x * p.x / 9.0 + p.y * p.y / 2.25, 1e-14);
    }
    qd_curve quintic;
    qd_U_inicur(&quintic);
    ASSERT_EQ(0, qd_N_conell(centre, Pt(1, 0, 0), Pt(0, 1, 0), 3, 1, 0, 360, 5, &quintic, &w.ws));
    // Half a turn from angle 0: the far end of the first axis, at the height of the centre.
    EXPECT_NEAR(0, Dist(Eval(&quintic, 0.5), Pt(-3, 0, 1)), 1e-13);
    ReportCapture rc;
    EXPECT_EQ(1, qd_N_conell(centre, Pt(1, 0, 0), Pt(0, 1, 0), 3, 1, 0, 90, 4, &quintic, &w.ws));
    EXPECT_EQ(1, rc.Count(13));
}

// ---------------------------------------------------------------------------
// Bilinear, swept and conical surfaces

TEST(MyNurbsSurfaces, BilinearAndSweep)
{
    Workspace w;
    qd_surface s;
    qd_U_inisur(&s);
    ASSERT_EQ(0, qd_N_cmsbil(Pt(0, 0, 0), Pt(1, 0, 0), Pt(0, 1, 0), Pt(1, 1, 1), &s, &w.ws));
    // z is u * v for these corners, 0.5 * 0.5 = 0.25.
    EXPECT_NEAR(0, Dist(EvalSurface(&s, 0.5, 0.5), Pt(0.5, 0.5, 0.25)), 1e-16);
    EXPECT_NEAR(0, Dist(EvalSurface(&s, 1, 0), Pt(1, 0, 0)), 1e-16);
    EXPECT_EQ(-DBL_MAX, s.net->rows[1][1].w);

    qd_curve quarter;
    qd_U_inicur(&quarter);
    ASSERT_EQ(0, qd_N_concir(Pt(0, 0, 0), Pt(1, 0, 0), Pt(0, 1, 0), 1, 0, 90, 2, &quarter, &w.ws));
    qd_surface one;
    qd_U_inisur(&one);
    // The direction has length 2 but only its direction counts: the surface is 3 high, not 6. With
    // 1 the straight way runs along u and the curve along v.
    ASSERT_EQ(0, qd_N_cmsgcl(&quarter, Pt(0, 0, 2), 3, 1, &one, &w.ws));
    EXPECT_EQ(1, one.net->last_u);
    EXPECT_EQ(2, one.net->last_v);
    EXPECT_EQ(1, one.degree_u);
    EXPECT_EQ(2, one.degree_v);
    for (int j = 0; j <= 2; ++j) {
        qd_point a, b;
        qd_A_euclid(one.net->rows[0][j], &a);
        qd_A_euclid(one.net->rows[1][j], &b);
        EXPECT_NEAR(0, Dist(Pt(a.x, a.y, a.z + 3), b), 1e-15);
        // Both edges carry the same weights, so each line between them is traversed evenly.
        EXPECT_EQ(one.net->rows[0][j].w, one.net->rows[1][j].w);
    }
    qd_point const p = EvalSurface(&one, 0.5, 0.3);
    EXPECT_NEAR(1.0, std::hypot(p.x, p.y), 1e-15);
    // Half of the height 3.
    EXPECT_NEAR(1.5, p.z, 1e-15);

    qd_surface two;
    qd_U_inisur(&two);
    // With 2 the roles of u and v are exchanged, so the same point is found at (0.3, 0.5) instead
    // of (0.5, 0.3).
    ASSERT_EQ(0, qd_N_cmsgcl(&quarter, Pt(0, 0, 2), 3, 2, &two, &w.ws));
    EXPECT_EQ(2, two.net->last_u);
    EXPECT_EQ(1, two.net->last_v);
    EXPECT_EQ((std::vector<double>{0, 0, 0, 1, 1, 1}),
              std::vector<double>(two.knotvector_u->knots, two.knotvector_u->knots + 6));
    EXPECT_NEAR(0, Dist(EvalSurface(&two, 0.3, 0.5), p), 1e-15);

    // A planar curve lies in z = 0; the record itself stays planar.
    qd_curve flat = MakeCurve(&w.ws, {P2(0, 0), P2(1, 1)}, 1, {0, 0, 1, 1});
    qd_surface wall;
    qd_U_inisur(&wall);
    ASSERT_EQ(0, qd_N_cmsgcl(&flat, Pt(0, 0, 1), 2, 1, &wall, &w.ws));
    EXPECT_EQ(0.0, wall.net->rows[0][1].z);
    EXPECT_EQ(2.0, wall.net->rows[1][1].z);
    EXPECT_EQ(DBL_MAX, flat.polygon->points[1].z);

    ReportCapture rc;
    EXPECT_EQ(1, qd_N_cmsgcl(&quarter, Pt(0, 0, 2), 3, 3, &wall, &w.ws));
    EXPECT_EQ(1, rc.Count(13));
    qd_surface other;
    qd_U_inisur(&other);
    EXPECT_EQ(1, qd_N_cmsgcl(&quarter, Pt(0, 0, 0), 3, 1, &other, &w.ws)); // zero direction
}

TEST(MyNurbsSurfaces, ConesAndCylinders)
{
    Workspace w;
    qd_point const c = Pt(0, 0, 0);
    qd_surface cyl;
    qd_U_inisur(&cyl);
    // Centre, axes, lower and upper radius, the two angles, height, degree of the arcs and the
    // direction they run in: 1 for u, 2 for v.
    ASSERT_EQ(0, qd_N_cmsccp(c, Pt(1, 0, 0), Pt(0, 1, 0), 2, 2, 0, 180, 5, 2, 1, &cyl, &w.ws));
    EXPECT_EQ(4, cyl.net->last_u); // two quadratic spans along u
    EXPECT_EQ(1, cyl.net->last_v);
    EXPECT_EQ(2, cyl.degree_u);
    EXPECT_EQ(1, cyl.degree_v);
    for (double u : {0.0, 0.3, 0.77, 1.0}) {
        for (double v : {0.0, 0.4, 1.0}) {
            qd_point const p = EvalSurface(&cyl, u, v);
            EXPECT_NEAR(2.0, std::hypot(p.x, p.y), 1e-14);
            // The straight direction is linear in v.
            EXPECT_NEAR(5 * v, p.z, 1e-14);
        }
    }

    // A cone with its apex on top, arcs along v.
    qd_surface cone;
    qd_U_inisur(&cone);
    ASSERT_EQ(0, qd_N_cmsccp(c, Pt(1, 0, 0), Pt(0, 1, 0), 2, 0, 0, 90, 4, 2, 2, &cone, &w.ws));
    EXPECT_EQ(1, cone.net->last_u);
    EXPECT_EQ(2, cone.net->last_v);
    for (int j = 0; j <= 2; ++j) {
        qd_point apex;
        // The points of the upper edge coincide at the apex but keep the weights of the lower
        // edge. With other weights the lines towards the apex would be traversed unevenly.
        qd_A_euclid(cone.net->rows[1][j], &apex);
        EXPECT_NEAR(0, Dist(apex, Pt(0, 0, 4)), 1e-15);
        EXPECT_EQ(cone.net->rows[0][j].w, cone.net->rows[1][j].w);
    }
    qd_point const p = EvalSurface(&cone, 0.5, 0.4);
    // Halfway up, the radius has shrunk from 2 to 1 and the height is half of 4.
    EXPECT_NEAR(1.0, std::hypot(p.x, p.y), 1e-14);
    EXPECT_NEAR(2.0, p.z, 1e-14);

    // An apex at the base, degree 5 arcs; a flat disc of height 0.
    qd_surface down;
    qd_U_inisur(&down);
    ASSERT_EQ(0, qd_N_cmsccp(c, Pt(1, 0, 0), Pt(0, 1, 0), 0, 1, 30, 120, 1, 5, 1, &down, &w.ws));
    EXPECT_EQ(5, down.degree_u);
    qd_point base;
    qd_A_euclid(down.net->rows[3][0], &base);
    // Row 3 stands for any point of the lower arc; with radius 0 they all lie in the centre.
    EXPECT_NEAR(0, Dist(base, c), 1e-15);
    qd_surface disc;
    qd_U_inisur(&disc);
    // Radii 1 and 3 at height 0 and equal angles give a full flat ring; halfway between the edges
    // the radius is 2.
    ASSERT_EQ(0, qd_N_cmsccp(c, Pt(1, 0, 0), Pt(0, 1, 0), 1, 3, 0, 0, 0, 2, 1, &disc, &w.ws));
    EXPECT_NEAR(2.0, std::hypot(EvalSurface(&disc, 0.3, 0.5).x, EvalSurface(&disc, 0.3, 0.5).y), 1e-14);
    EXPECT_EQ(0.0, EvalSurface(&disc, 0.6, 0.2).z);

    ReportCapture rc;
    qd_surface bad;
    qd_U_inisur(&bad);
    // Both radii 0 would leave no surface, and 0 is no valid direction. Both are reported with
    // code 13.
    EXPECT_EQ(1, qd_N_cmsccp(c, Pt(1, 0, 0), Pt(0, 1, 0), 0, 0, 0, 90, 1, 2, 1, &bad, &w.ws));
    EXPECT_EQ(1, qd_N_cmsccp(c, Pt(1, 0, 0), Pt(0, 1, 0), 1, 1, 0, 90, 1, 2, 0, &bad, &w.ws));
    EXPECT_EQ(2, rc.Count(13));
    EXPECT_EQ(1, qd_N_cmsccp(c, Pt(1, 0, 0), Pt(2, 0, 0), 1, 1, 0, 90, 1, 2, 1, &bad, &w.ws)); // parallel axes
    // The parallel axes add no report; their refusal shows in the status only.
    EXPECT_EQ(2u, rc.codes.size());
}

// ---------------------------------------------------------------------------
// Rational B-spline entity conversion

namespace {

// Entity 126 data of a cubic with the given knots, control points along a
// wave and the given weights.
struct Entity126 {
    // T holds the knots, W the weights, V the start and end of the wanted range.
    std::vector<double> T, W, V;
    // Plain coordinates, not multiplied by the weights; the loader has to do that itself.
    std::vector<qd_point> P;
    Entity126(std::vector<double> knots, std::vector<double> weights, std::vector<double> range)
        : T(std::move(knots)), W(std::move(weights)), V(std::move(range))
    {
        // Reads the size from the member W, because the parameter weights was moved from and is
        // empty by now.
        for (size_t i = 0; i < W.size(); ++i)
            P.push_back(Pt((double)i, (double)(i % 2), 0.5 * (double)i));
    }
    // The default K of -2 means the last index that matches the weights. -1 is not used for this,
    // as it would be a plausible wrong count.
    short Load(qd_curve* out, qd_stacks* ws, long K = -2, short M = 3) const
    {
        return qd_N_igs126(K == -2 ? (long)W.size() - 1 : K, M, T.data(), W.data(), P.data(), V.data(), out, ws);
    }
};

// The point of the entity's own definition at u, for comparison.
qd_point Entity126Point(Entity126 const& e, int p, double u)
{
    // Multiplies the points by their weights and evaluates on the uncut, unsimplified knots, so a
    // loaded curve can be compared with the data it came from.
    std::vector<Hom> H;
    for (size_t i = 0; i < e.P.size(); ++i)
        H.push_back({e.W[i] * e.P[i].x, e.W[i] * e.P[i].y, e.W[i] * e.P[i].z, e.W[i]});
    return Euclid(DeBoor(H, e.T.data(), p, u));
}

} // namespace

TEST(MyNurbsIges, CurvesAreLoadedClippedAndSimplified)
{
    Workspace w;
    // Equal weights: non-rational, points as given; the clamped cubic over
    // [0, 1] is loaded unchanged.
    Entity126 const equal({0, 0, 0, 0, 1, 1, 1, 1}, {2, 2, 2, 2}, {0, 1});
    qd_curve c;
    qd_U_inicur(&c);
    ASSERT_EQ(0, equal.Load(&c, &w.ws));
    // Four equal weights of 2 cancel out, so the curve is stored without weights and x stays 2
    // instead of 4.
    EXPECT_EQ(0, qd_U_iscurr(&c));
    EXPECT_EQ(3, c.polygon->last);
    EXPECT_EQ(2.0, c.polygon->points[2].x);
    EXPECT_EQ(1.0, c.polygon->points[1].y);
    EXPECT_EQ(equal.T, KnotsOf(c));

    // Weights at the limits are accepted and make a rational curve.
    Entity126 const limits({0, 0, 0, 0, 1, 1, 1, 1}, {1, 0.001, 100, 1}, {0, 1});
    qd_U_inicur(&c);
    ASSERT_EQ(0, limits.Load(&c, &w.ws));
    EXPECT_EQ(1, qd_U_iscurr(&c));
    EXPECT_EQ(100.0, c.polygon->points[2].w);
    // Stored multiplied by its weight: 100 * 2.
    EXPECT_EQ(200.0, c.polygon->points[2].x);

    // A range inside the knots is cut out, parameters kept.
    Entity126 const cut({0, 0, 0, 0, 1, 1, 1, 1}, {1, 2, 1, 1}, {0.25, 0.75});
    qd_U_inicur(&c);
    ASSERT_EQ(0, cut.Load(&c, &w.ws));
    EXPECT_EQ(3, c.polygon->last);
    // As with the segment tool, the cut curve keeps the parameters of the entity.
    EXPECT_EQ((std::vector<double>{0.25, 0.25, 0.25, 0.25, 0.75, 0.75, 0.75, 0.75}), KnotsOf(c));
    for (double u : {0.25, 0.5, 0.75})
        EXPECT_NEAR(0, Dist(Eval(&c, u), Entity126Point(cut, 3, u)), 1e-14);

    // A range over interior knots of a longer curve.
    Entity126 const longer({0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, {1, 1, 1.5, 1, 1, 1}, {0.5, 2.5});
    qd_U_inicur(&c);
    ASSERT_EQ(0, longer.Load(&c, &w.ws));
    // The inner knots 1 and 2 survive, and the new ends occur four times each.
    EXPECT_EQ((std::vector<double>{0.5, 0.5, 0.5, 0.5, 1, 2, 2.5, 2.5, 2.5, 2.5}), KnotsOf(c));
    for (double u : {0.5, 1.0, 1.7, 2.5})
        EXPECT_NEAR(0, Dist(Eval(&c, u), Entity126Point(longer, 3, u)), 1e-14);

    // A single outlying first knot is snapped onto the range: already clamped.
    Entity126 const outlying({-1, 0, 0, 0, 1, 1, 1, 1}, {1, 1, 1, 1}, {0, 1});
    qd_U_inicur(&c);
    ASSERT_EQ(0, outlying.Load(&c, &w.ws));
    EXPECT_EQ((std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}), KnotsOf(c));
    EXPECT_EQ(0.0, c.polygon->points[0].x);
    EXPECT_EQ(3.0, c.polygon->points[3].x);

    // An interior knot of multiplicity p + 1: the points either side merge
    // into their mean, p copies of the knot stay.
    Entity126 const broken({0, 0, 0, 0, 0.5, 0.5, 0.5, 0.5, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1}, {0, 1});
    qd_U_inicur(&c);
    ASSERT_EQ(0, broken.Load(&c, &w.ws));
    // Eight points become seven, twelve knots eleven.
    EXPECT_EQ(6, c.polygon->last);
    EXPECT_EQ((std::vector<double>{0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1, 1}), KnotsOf(c));
    EXPECT_EQ(3.5, c.polygon->points[3].x); // mean of points 3 and 4
    // The former point 5 has moved down by one place.
    EXPECT_EQ(5.0, c.polygon->points[4].x);
    EXPECT_EQ(7.0, c.polygon->points[6].x);
}

TEST(MyNurbsIges, SurplusEndKnotsKeepTheEndPoints)
{
    Workspace w;
    // Start and end runs of p + 2 knots: the first and the last basis
    // functions vanish on the whole domain, so points 0 and 6 do not count
    // and the curve runs from point 1 to point 5.
    Entity126 const e({0, 0, 0, 0, 0, 1, 2, 2, 2, 2, 2}, {1, 1, 2, 1, 1, 1, 1}, {0, 2});
    qd_curve c;
    qd_U_inicur(&c);
    ASSERT_EQ(0, e.Load(&c, &w.ws));
    // Points 0 and 6 are dropped together with one surplus knot at each end: seven points and
    // eleven knots become five and nine.
    EXPECT_EQ(4, c.polygon->last);
    EXPECT_EQ((std::vector<double>{0, 0, 0, 0, 1, 2, 2, 2, 2}), KnotsOf(c));
    qd_point first, last;
    qd_A_euclid(c.polygon->points[0], &first);
    qd_A_euclid(c.polygon->points[4], &last);
    EXPECT_NEAR(0, Dist(first, e.P[1]), 1e-15);
    EXPECT_NEAR(0, Dist(last, e.P[5]), 1e-15);
    // Judged against the entity as given, so the dropped points are shown to have had no
    // influence.
    for (double u : {0.0, 0.6, 1.0, 1.5, 2.0})
        EXPECT_NEAR(0, Dist(Eval(&c, u), Entity126Point(e, 3, u)), 1e-14) << u;
    // The record was compacted to its size on the workspace.
    EXPECT_EQ(0, qd_E_curinp(&c, nullptr));
}

TEST(MyNurbsIges, BadCurveDataIsRefused)
{
    std::vector<double> const T = {0, 0, 0, 0, 1, 1, 1, 1};
    std::vector<double> const W = {1, 1, 1, 1};
    std::vector<double> const V = {0, 1};
    struct Case {
        char const* what;
        // Count and degree are kept apart from the vectors, so a case can claim sizes that do not
        // match the arrays behind them.
        long K;
        short M;
        std::vector<double> T, W, V;
    } const cases[] = {
        {"degree 0", 3, 0, T, W, V},
        {"degree 32", 3, 32, T, W, V},
        {"degree 33", 3, 33, T, W, V},
        {"negative degree", 3, -4, T, W, V},
        {"negative count", -1, 3, T, W, V},
        {"huge negative count", -2000000000L, 3, T, W, V},
        {"huge count", 1L << 40, 3, T, W, V},
        {"count just past the limit", QD_IGES_MAX_POINTS, 3, T, W, V},
        {"fewer points than the order", 2, 3, T, W, V},
        {"zero weight", 3, 3, T, {1, 0, 1, 1}, V},
        {"negative weight", 3, 3, T, {1, 1, -2, 1}, V},
        {"weight below the limit", 3, 3, T, {1, 1, 0.0009, 1}, V},
        {"weight above the limit", 3, 3, T, {100.5, 1, 1, 1}, V},
        {"weight not a number", 3, 3, T, {1, NAN, 1, 1}, V},
        {"decreasing knots", 3, 3, {0, 0, 0, 0, 1, 1, 0.5, 1}, W, V},
        {"knot not a number", 3, 3, {0, 0, 0, 0, NAN, 1, 1, 1}, W, V},
        {"infinite knots", 3, 3, {-INFINITY, 0, 0, 0, 1, 1, 1, INFINITY}, W, V},
        {"empty range", 3, 3, T, W, {0.5, 0.5}},
        {"reversed range", 3, 3, T, W, {1, 0}},
        {"range past the knots", 3, 3, T, W, {0, 2}},
        {"range before the knots", 3, 3, T, W, {-1, 1}},
        {"range not a number", 3, 3, T, W, {NAN, 1}},
    };
    Workspace w;
    for (Case const& k : cases) {
        // Sized by the weights and not by K. A loader that trusted a huge K would read past the
        // end.
        std::vector<qd_point> P(k.W.size(), Pt(1, 2, 3));
        qd_curve c;
        qd_U_inicur(&c);
        int const blocks = AllBlocks(w.ws);
        ReportCapture rc;
        EXPECT_EQ(1, qd_N_igs126(k.K, k.M, k.T.data(), k.W.data(), P.data(), k.V.data(), &c, &w.ws)) << k.what;
        EXPECT_EQ(blocks, AllBlocks(w.ws)) << k.what; // nothing sized from the data
        EXPECT_EQ(1, qd_U_iscurn(&c)) << k.what;
    }
    // Missing arrays.
    qd_curve c;
    qd_U_inicur(&c);
    std::vector<qd_point> P(4, Pt(0, 0, 0));
    EXPECT_EQ(1, qd_N_igs126(3, 3, nullptr, W.data(), P.data(), V.data(), &c, &w.ws));
    EXPECT_EQ(1, qd_N_igs126(3, 3, T.data(), nullptr, P.data(), V.data(), &c, &w.ws));
    EXPECT_EQ(1, qd_N_igs126(3, 3, T.data(), W.data(), nullptr, V.data(), &c, &w.ws));
    EXPECT_EQ(1, qd_N_igs126(3, 3, T.data(), W.data(), P.data(), nullptr, &c, &w.ws));
    // Degree 31 is the largest accepted.
    std::vector<double> T31(32, 0.0);
    // 32 zeros and 32 ones: a single segment of degree 31 with 32 points.
    T31.resize(64, 1.0);
    std::vector<double> W31(32, 1.0);
    std::vector<qd_point> P31(32, Pt(1, 1, 1));
    EXPECT_EQ(0, qd_N_igs126(31, 31, T31.data(), W31.data(), P31.data(), V.data(), &c, &w.ws));
    EXPECT_EQ(31, c.degree);
}

TEST(MyNurbsIges, Surfaces)
{
    Workspace w;
    // A biquadratic-by-linear patch: 3 x 2 points.
    std::vector<double> const S = {0, 0, 0, 1, 1, 1};
    std::vector<double> const T = {0, 0, 2, 2};
    double wrow[3][2] = {{1, 1}, {2, 2}, {1, 1}};
    qd_point prow[3][2] = {{Pt(0, 0, 0), Pt(0, 2, 0)}, {Pt(1, 0, 1), Pt(1, 2, 1)}, {Pt(2, 0, 0), Pt(2, 2, 0)}};
    // The entity passes one pointer per row, for weights as well as for points.
    double const* W[3] = {wrow[0], wrow[1], wrow[2]};
    qd_point const* P[3] = {prow[0], prow[1], prow[2]};
    double const U[2] = {0, 1};
    // Cuts the v range 0 to 2 down to its middle half; the u range stays whole.
    double const V[2] = {0.5, 1.5};
    qd_surface s;
    qd_U_inisur(&s);
    ASSERT_EQ(0, qd_N_igs128(2, 1, 2, 1, S.data(), T.data(), W, P, U, V, &s, &w.ws));
    EXPECT_EQ(1, qd_U_issurr(&s));
    EXPECT_EQ(2, s.net->last_u);
    EXPECT_EQ(1, s.net->last_v);
    EXPECT_EQ((std::vector<double>{0.5, 0.5, 1.5, 1.5}),
              std::vector<double>(s.knotvector_v->knots, s.knotvector_v->knots + 4));
    EXPECT_EQ((std::vector<double>{0, 0, 0, 1, 1, 1}),
              std::vector<double>(s.knotvector_u->knots, s.knotvector_u->knots + 6));
    qd_point corner;
    qd_A_euclid(s.net->rows[1][0], &corner);
    // y equals v on this patch, so the lower edge now lies at y = 0.5.
    EXPECT_NEAR(0, Dist(corner, Pt(1, 0.5, 1)), 1e-15);
    qd_point const mid = EvalSurface(&s, 0.5, 1.0);
    EXPECT_NEAR(1.0, mid.x, 1e-15);
    EXPECT_NEAR(1.0, mid.y, 1e-15);
    // At u = 0.5 the three rows count 1/4, 1/2 and 1/4. With the weights 1, 2, 1 the divisor is
    // 0.25 + 1 + 0.25 = 1.5, and z = 0.5 * 2 * 1 / 1.5 = 2/3.
    EXPECT_NEAR(2.0 / 3.0, mid.z, 1e-15);
    EXPECT_EQ(0, qd_E_surinp(&s, nullptr));

    // Equal weights: non-rational. A surplus start knot in u goes with its
    // dead row of points.
    std::vector<double> const S2 = {0, 0, 0, 0, 1, 1, 1};
    double ones[4][2] = {{3, 3}, {3, 3}, {3, 3}, {3, 3}};
    // Row 0 holds values far from the others, so it would show if it were not dropped.
    qd_point p4[4][2] = {{Pt(9, 9, 9), Pt(9, 9, 9)}, {Pt(0, 0, 0), Pt(0, 1, 0)}, {Pt(1, 0, 1), Pt(1, 1, 1)},
                         {Pt(2, 0, 0), Pt(2, 1, 0)}};
    double const* W4[4] = {ones[0], ones[1], ones[2], ones[3]};
    qd_point const* P4[4] = {p4[0], p4[1], p4[2], p4[3]};
    double const V2[2] = {0, 2};
    qd_U_inisur(&s);
    ASSERT_EQ(0, qd_N_igs128(3, 1, 2, 1, S2.data(), T.data(), W4, P4, U, V2, &s, &w.ws));
    EXPECT_EQ(0, qd_U_issurr(&s));
    EXPECT_EQ(2, s.net->last_u);
    EXPECT_EQ(5, s.knotvector_u->last);
    // The former row 1 is now the first.
    EXPECT_EQ(0.0, s.net->rows[0][0].x);
    EXPECT_EQ(2.0, s.net->rows[2][1].x);
    EXPECT_EQ(1.0, s.net->rows[2][1].y);
    EXPECT_EQ(0, qd_E_surinp(&s, nullptr));

    // Bad data, checked before anything is sized from it.
    struct Case {
        char const* what;
        long K1, K2;
        short M1, M2;
        double weight;
        double u0;
    } const cases[] = {
        {"degree in u", 2, 1, 0, 1, 1, 0},     {"degree in v", 2, 1, 2, 32, 1, 0},
        {"negative count", -5, 1, 2, 1, 1, 0}, {"huge count", 2, 1L << 40, 2, 1, 1, 0},
        {"huge net", 3000, 3000, 2, 1, 1, 0},  {"too few points", 2, 0, 2, 1, 1, 0},
        {"zero weight", 2, 1, 2, 1, 0, 0},     {"range outside", 2, 1, 2, 1, 1, -0.5},
    };
    for (Case const& k : cases) {
        // Written into the array that W already points to; it is put back to 2 after the loop.
        wrow[1][1] = k.weight;
        double const Uk[2] = {k.u0, 1};
        qd_surface bad;
        qd_U_inisur(&bad);
        int const blocks = AllBlocks(w.ws);
        // Counts and degrees are claims about arrays that stay the same, so nothing may be read
        // before they have been checked.
        EXPECT_EQ(1, qd_N_igs128(k.K1, k.K2, k.M1, k.M2, S.data(), T.data(), W, P, Uk, V, &bad, &w.ws)) << k.what;
        EXPECT_EQ(blocks, AllBlocks(w.ws)) << k.what;
        EXPECT_EQ(1, qd_U_issurn(&bad)) << k.what;
    }
    wrow[1][1] = 2;
    // A missing row must be noticed, not only a missing table of rows.
    double const* Wnull[3] = {wrow[0], nullptr, wrow[2]};
    qd_surface bad;
    qd_U_inisur(&bad);
    EXPECT_EQ(1, qd_N_igs128(2, 1, 2, 1, S.data(), T.data(), Wnull, P, U, V, &bad, &w.ws));
}

// The control points of a surface made on a workspace are taken uncleared,
// as the maker writes every one: on memory that held other bytes each point
// still has exactly the bits the maker gives it, for a net below and above
// the size the allocator clears by hand, weighted or not. An exhausted heap
// fails it as before: std::bad_alloc, nothing reported, the blocks taken so
// far left to the close.
TEST(MyNurbsIges, SurfaceNetsOnReusedMemoryHoldOnlyWhatTheMakerWrites)
{
    struct Sizes {
        long K1, K2;
        bool weighted;
    };
    // From 6 points to 164, weighted and not, so that the net falls on both sides of the
    // allocator's size limit.
    for (Sizes const& k : {Sizes{2, 1, true}, Sizes{8, 8, true}, Sizes{8, 8, false}, Sizes{3, 40, false}}) {
        short const M1 = 2, M2 = 1;
        // Clamped knots with rising inner values: for K1 = 8 and degree 2 the inner knots are 3/12
        // to 8/12, three zeros before and three ones after them. Nothing is left to cut or
        // simplify, so the result can be compared bit by bit.
        std::vector<double> S, T;
        for (long i = 0; i <= k.K1 + M1 + 1; ++i)
            S.push_back(i <= M1 ? 0.0 : (i > k.K1 ? 1.0 : (double)i / (k.K1 + M1 + 2)));
        for (long i = 0; i <= k.K2 + M2 + 1; ++i)
            T.push_back(i <= M2 ? 0.0 : (i > k.K2 ? 2.0 : 2.0 * i / (k.K2 + M2 + 2)));
        std::vector<std::vector<double>> wrows((size_t)k.K1 + 1);
        std::vector<std::vector<qd_point>> prows((size_t)k.K1 + 1);
        std::vector<double const*> W;
        std::vector<qd_point const*> P;
        for (long i = 0; i <= k.K1; ++i) {
            for (long j = 0; j <= k.K2; ++j) {
                // Weights 1, 1.25 and 1.5, all within the limits; unweighted nets have 1
                // everywhere and are stored as non-rational.
                wrows[(size_t)i].push_back(k.weighted ? 1.0 + 0.25 * ((i + j) % 3) : 1.0);
                prows[(size_t)i].push_back(Pt(0.5 * i, 0.3 * j, 0.125 * i * j - 1.0));
            }
            W.push_back(wrows[(size_t)i].data());
            P.push_back(prows[(size_t)i].data());
        }
        double const U[2] = {0, 1};
        double const V[2] = {0, 2};
        // The size of the net's element block, so that the freed block fits the request to come.
        size_t const bytes = (size_t)(k.K1 + 1) * (size_t)(k.K2 + 1) * sizeof(qd_cpoint);
        // Memory that held other bytes, as the allocator may hand it out again.
        void* dirty = gkos_Malloc((unsigned long)bytes, nullptr);
        ASSERT_NE(nullptr, dirty);
        std::memset(dirty, 0xab, bytes);
        gkos_Free(dirty, nullptr);
        Workspace w;
        qd_surface s;
        qd_U_inisur(&s);
        ASSERT_EQ(0, qd_N_igs128(k.K1, k.K2, M1, M2, S.data(), T.data(), W.data(), P.data(), U, V, &s, &w.ws))
            << k.K1 << " " << k.K2;
        ASSERT_EQ(k.K1, s.net->last_u);
        ASSERT_EQ(k.K2, s.net->last_v);
        EXPECT_EQ(S, std::vector<double>(s.knotvector_u->knots, s.knotvector_u->knots + S.size()));
        EXPECT_EQ(T, std::vector<double>(s.knotvector_v->knots, s.knotvector_v->knots + T.size()));
        for (long i = 0; i <= k.K1; ++i) {
            for (long j = 0; j <= k.K2; ++j) {
                qd_point const& p = prows[(size_t)i][(size_t)j];
                double const wt = wrows[(size_t)i][(size_t)j];
                // Weighted points are stored multiplied, plain ones as given with the sentinel for
                // w.
                qd_cpoint const expected =
                    k.weighted ? qd_cpoint{wt * p.x, wt * p.y, wt * p.z, wt} : qd_cpoint{p.x, p.y, p.z, -DBL_MAX};
                EXPECT_EQ(0, std::memcmp(&expected, &s.net->rows[i][j], sizeof expected)) << i << " " << j;
            }
        }
        EXPECT_EQ(0, qd_E_surinp(&s, nullptr));
        int const blocks = AllBlocks(w.ws);
        ReportCapture reports;
        qd_surface none;
        qd_U_inisur(&none);
        // Lets the next allocation fail, the first of the second load.
        gkos_SetAllocationFailures(1);
        EXPECT_THROW(qd_N_igs128(k.K1, k.K2, M1, M2, S.data(), T.data(), W.data(), P.data(), U, V, &none, &w.ws),
                     std::bad_alloc);
        gkos_SetAllocationFailures(0);
        EXPECT_TRUE(reports.codes.empty());
        EXPECT_EQ("", reports.Text());
        // The first request was the one that failed, so no block has been added to the workspace.
        EXPECT_EQ(blocks, AllBlocks(w.ws));
    }
}

// The knots and control points of a curve loaded onto a workspace are taken
// uncleared, as the loader writes every one: on memory that held other bytes
// each knot and point still has exactly the bits of the entity, for curves
// below and above the size the allocator clears by hand, weighted or not. A
// curve that already has storage is filled in place as before.
TEST(MyNurbsIges, CurvesOnReusedMemoryHoldOnlyWhatTheLoaderWrites)
{
    struct Sizes {
        long K;
        short M;
        bool weighted;
    };
    // Curves of 4 to 61 points, weighted and not, and one of another degree.
    for (Sizes const& k : {Sizes{3, 3, false}, Sizes{3, 3, true}, Sizes{9, 2, true}, Sizes{60, 3, false},
                           Sizes{60, 3, true}}) {
        std::vector<double> T;
        for (long i = 0; i <= k.K + k.M + 1; ++i)
            T.push_back(i <= k.M ? 0.0 : (i > k.K ? 1.0 : (double)(i - k.M) / (double)(k.K - k.M + 1)));
        std::vector<double> W;
        std::vector<qd_point> P;
        for (long i = 0; i <= k.K; ++i) {
            // Values that are exact in binary, so the products below are the same whenever they
            // are formed in the same way.
            W.push_back(k.weighted ? 1.0 + 0.25 * (double)(i % 3) : 1.0);
            P.push_back(Pt(0.5 * (double)i, (double)(i % 2) - 0.3, 0.125 * (double)(i * i) - 1.0));
        }
        double const V[2] = {0.0, 1.0};
        // Memory that held other bytes, as the allocator may hand it out again.
        for (size_t bytes : {(size_t)(k.K + 1) * sizeof(qd_cpoint), T.size() * sizeof(double)}) {
            // Done for the size of the points and for that of the knots, since either array could
            // be handed dirty memory.
            void* dirty = gkos_Malloc((unsigned long)bytes, nullptr);
            ASSERT_NE(nullptr, dirty);
            std::memset(dirty, 0xab, bytes);
            gkos_Free(dirty, nullptr);
        }
        Workspace w;
        qd_curve c;
        qd_U_inicur(&c);
        ASSERT_EQ(0, qd_N_igs126(k.K, k.M, T.data(), W.data(), P.data(), V, &c, &w.ws)) << k.K;
        ASSERT_EQ(k.K, c.polygon->last);
        ASSERT_EQ(k.M, c.degree);
        EXPECT_EQ(T, KnotsOf(c)) << k.K;
        for (long i = 0; i <= k.K; ++i) {
            qd_point const& p = P[(size_t)i];
            double const wt = W[(size_t)i];
            qd_cpoint const expected =
                k.weighted ? qd_cpoint{wt * p.x, wt * p.y, wt * p.z, wt} : qd_cpoint{p.x, p.y, p.z, -DBL_MAX};
            EXPECT_EQ(0, std::memcmp(&expected, &c.polygon->points[i], sizeof expected)) << k.K << " " << i;
        }
        EXPECT_EQ(0, qd_E_curinp(&c, nullptr));
        // Loaded again into the storage it has: the same bits, no new block.
        int const blocks = AllBlocks(w.ws);
        // Copies the record only, so both records share the same arrays; loading through the copy
        // rewrites what c points to.
        qd_curve again = c;
        ASSERT_EQ(0, qd_N_igs126(k.K, k.M, T.data(), W.data(), P.data(), V, &again, &w.ws));
        EXPECT_EQ(blocks, AllBlocks(w.ws));
        EXPECT_EQ(T, KnotsOf(again));
        EXPECT_EQ(c.polygon->points, again.polygon->points);
    }
}

// The uncleared block fails as the cleared one does: the memory-error
// callback told the element size, std::bad_alloc, nothing reported.
TEST(MyNurbsWorkspace, UnclearedBlocksFailAsClearedOnes)
{
    // Static because the callback is a plain function pointer and cannot capture. It is cleared at
    // the start, since a static keeps its contents if the test is repeated.
    static std::vector<unsigned long> told;
    told.clear();
    gkos_SetMemoryErrorCallback([](unsigned long size) { told.push_back(size); });
    ReportCapture reports;
    // Set before each request, as every simulated failure serves for one.
    gkos_SetAllocationFailures(1);
    EXPECT_THROW(gkos_Calloc(81, sizeof(qd_cpoint), nullptr), std::bad_alloc);
    gkos_SetAllocationFailures(1);
    EXPECT_THROW(gkos_CallocUncleared(81, sizeof(qd_cpoint), nullptr), std::bad_alloc);
    gkos_SetAllocationFailures(1);
    EXPECT_THROW(gkos_CallocUncleared(3, 8, nullptr), std::bad_alloc);
    gkos_SetAllocationFailures(0);
    gkos_SetMemoryErrorCallback(nullptr);
    // The callback is told the size of one element, not the product: 8 for the request of 3 * 8
    // bytes.
    EXPECT_EQ((std::vector<unsigned long>{sizeof(qd_cpoint), sizeof(qd_cpoint), 8}), told);
    EXPECT_TRUE(reports.codes.empty());
    EXPECT_EQ("", reports.Text());
    // Granted, the block is the caller's like any other.
    void* block = gkos_CallocUncleared(81, sizeof(qd_cpoint), nullptr);
    ASSERT_NE(nullptr, block);
    std::memset(block, 0x5a, 81 * sizeof(qd_cpoint));
    gkos_Free(block, nullptr);
}

// ---------------------------------------------------------------------------
// Further cases: every allocator's slot, whole-record checks, the remaining
// point operations, exact text layouts and round trips, entity clipping at
// the end and in both directions of a surface, partial in-place projection.

namespace {

// Blocks on each of the 25 slots.
std::vector<int> SlotCounts(qd_stacks const& ws)
{
    // One count a slot, so a comparison shows not only that a block was taken but also that no
    // other slot changed.
    std::vector<int> counts;
    for (int s = 0; s < QD_STACK_SLOTS; ++s)
        counts.push_back(Blocks(ws, s));
    return counts;
}

// 25 counts, zero but for the given (slot, count) pairs.
std::vector<int> Slots(std::vector<std::pair<int, int>> const& filled)
{
    std::vector<int> counts(QD_STACK_SLOTS, 0);
    // A slot that is not named must be empty, which makes the expected vector strict.
    for (auto const& f : filled)
        counts[f.first] = f.second;
    return counts;
}

int Occurrences(std::string const& text, std::string const& what)
{
    int n = 0;
    // The search goes on one character after the last hit, so overlapping occurrences would count
    // separately.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace

TEST(MyNurbsWorkspace, EveryAllocatorUsesItsSlot)
{
    struct Case {
        char const* what;
        // A captureless lambda, so the table can hold plain function pointers with different
        // arguments inside.
        void (*allocate)(qd_stacks*);
        std::vector<int> slots;
    } const cases[] = {
        {"geti1d", [](qd_stacks* ws) { EXPECT_NE(nullptr, qd_S_geti1d(2, ws)); }, Slots({{0, 1}})},
        {"getr1d", [](qd_stacks* ws) { EXPECT_NE(nullptr, qd_S_getr1d(2, ws)); }, Slots({{2, 1}})},
        {"getp1d", [](qd_stacks* ws) { EXPECT_NE(nullptr, qd_S_getp1d(2, ws)); }, Slots({{6, 1}})},
        {"getc1d", [](qd_stacks* ws) { EXPECT_NE(nullptr, qd_S_getc1d(2, ws)); }, Slots({{8, 1}})},
        {"getsua", [](qd_stacks* ws) { EXPECT_NE(nullptr, qd_S_getsua(2, ws)); }, Slots({{13, 1}})},
        {"geti2d", [](qd_stacks* ws) { EXPECT_NE(nullptr, qd_S_geti2d(2, 1, ws)); }, Slots({{0, 1}, {1, 1}})},
        {"getr2d", [](qd_stacks* ws) { EXPECT_NE(nullptr, qd_S_getr2d(2, 1, ws)); }, Slots({{2, 1}, {3, 1}})},
        {"getp2d", [](qd_stacks* ws) { EXPECT_NE(nullptr, qd_S_getp2d(2, 1, ws)); }, Slots({{6, 1}, {7, 1}})},
        {"getc2d", [](qd_stacks* ws) { EXPECT_NE(nullptr, qd_S_getc2d(2, 1, ws)); }, Slots({{8, 1}, {9, 1}})},
        {"getr4d", [](qd_stacks* ws) { EXPECT_NE(nullptr, qd_S_getr4d(1, 1, 1, 1, ws)); },
         Slots({{2, 1}, {3, 1}, {4, 1}, {5, 1}})},
        {"getpos", [](qd_stacks* ws) { EXPECT_NE(nullptr, qd_S_getpos(ws)); }, Slots({{15, 1}})},
        {"getnes", [](qd_stacks* ws) { EXPECT_NE(nullptr, qd_S_getnes(ws)); }, Slots({{16, 1}})},
        {"getkns", [](qd_stacks* ws) { EXPECT_NE(nullptr, qd_S_getkns(ws)); }, Slots({{17, 1}})},
        {"getpol", [](qd_stacks* ws) { EXPECT_NE(nullptr, qd_S_getpol(2, ws)); }, Slots({{8, 1}, {15, 1}})},
        {"getknt", [](qd_stacks* ws) { EXPECT_NE(nullptr, qd_S_getknt(2, ws)); }, Slots({{2, 1}, {17, 1}})},
        {"getnet", [](qd_stacks* ws) { EXPECT_NE(nullptr, qd_S_getnet(2, 1, ws)); },
         Slots({{8, 1}, {9, 1}, {16, 1}})},
    };
    for (Case const& k : cases) {
        // Opened anew for each allocator, so the counts belong to that one alone.
        Workspace w;
        k.allocate(&w.ws);
        EXPECT_EQ(k.slots, SlotCounts(w.ws)) << k.what;
    }

    // Records built with their arrays, on a context's pool.
    GkContext ctx(1000, 200, 200, 200);
    qd_stacks ws;
    // The workspace keeps the pool it is given; ctx is declared before it and outlives it.
    qd_N_inurbs(&ws, ctx.GetMemPool());
    EXPECT_EQ(ctx.GetMemPool(), ws.pool);
    // Takes the record and its array in one call and links them; the newest block of slot 8 is the
    // array.
    qd_cpolygon* polygon = qd_S_getpol(4, &ws);
    ASSERT_NE(nullptr, polygon);
    EXPECT_EQ(4, polygon->last);
    EXPECT_EQ(static_cast<void*>(polygon->points), ws.lists[8]->block);
    qd_knotvector* knots = qd_S_getknt(6, &ws);
    ASSERT_NE(nullptr, knots);
    EXPECT_EQ(6, knots->last);
    EXPECT_EQ(static_cast<void*>(knots->knots), ws.lists[2]->block);
    qd_cnet* net = qd_S_getnet(2, 3, &ws);
    ASSERT_NE(nullptr, net);
    EXPECT_EQ(2, net->last_u);
    EXPECT_EQ(3, net->last_v);
    // Rows of four points, so row 2 starts 2 * 4 = 8 points after row 0.
    EXPECT_EQ(net->rows[0] + 8, net->rows[2]);

    // Each early release searches its own slot only: the record goes, its
    // array stays; a block handed to the wrong release is ignored.
    qd_cpoint* const points = polygon->points;
    // Saved before the records go, since the pointers cannot be read from a released record.
    double* const values = knots->knots;
    qd_cpoint** const rows = net->rows;
    qd_U_kilpol(polygon, &ws);
    qd_U_kilknt(knots, &ws);
    qd_U_kilnet(net, &ws);
    // What remains are the knots on slot 2, the points of polygon and net on slot 8 and the net's
    // row pointers on slot 9.
    EXPECT_EQ(Slots({{2, 1}, {8, 2}, {9, 1}}), SlotCounts(ws));
    // The control points stand on slot 8 and this release searches slot 2. The cast only serves to
    // offer the wrong address.
    qd_U_kilr1d(reinterpret_cast<double*>(points), &ws);
    qd_U_kilc1d(reinterpret_cast<qd_cpoint*>(values), &ws);
    EXPECT_EQ(Slots({{2, 1}, {8, 2}, {9, 1}}), SlotCounts(ws));
    qd_U_kilc1d(points, &ws);
    qd_U_kilr1d(values, &ws);
    // Releases the row pointers and the elements they lead to, so the last two blocks go together.
    qd_U_kilc2d(rows, &ws);
    EXPECT_EQ(0, AllBlocks(ws));
    qd_N_enurbs(&ws);
}

TEST(MyNurbsValidation, WholeRecordChecksStopAtTheFirstFailure)
{
    Workspace w;
    std::vector<qd_cpoint> const pts = {R3(0, 0, 0, 1), R3(1, 0, 0, 2), R3(2, 1, 0, 1)};
    {
        // Definition first (reported), then weights and knots (not reported).
        qd_curve c = MakeCurve(&w.ws, pts, 2, {0, 0, 0, 1, 1});
        // The curve now has two faults, a knot too few and a weight of 500. A single report with
        // code 1 shows that the check stopped at the first.
        c.polygon->points[1].w = 500.0;
        ReportCapture rc;
        EXPECT_EQ(1, qd_E_curinp(&c, "test"));
        EXPECT_EQ(std::vector<long>{1}, rc.codes);
    }
    // One weight above the limit and one below; the definition is sound, so neither is reported.
    for (double weight : {500.0, 0.0}) {
        qd_curve c = MakeCurve(&w.ws, pts, 2, {0, 0, 0, 1, 1, 1});
        c.polygon->points[2].w = weight;
        ReportCapture rc;
        EXPECT_EQ(1, qd_E_curinp(&c, "test")) << weight;
        EXPECT_TRUE(rc.codes.empty());
    }
    {
        // The last knot occurs twice instead of three times, which only the knot check notices.
        qd_curve c = MakeCurve(&w.ws, pts, 2, {0, 0, 0, 1, 1, 2});
        ReportCapture rc;
        EXPECT_EQ(1, qd_E_curinp(&c, "test"));
        EXPECT_TRUE(rc.codes.empty());
    }

    qd_surface s;
    qd_U_inisur(&s);
    ASSERT_EQ(0, qd_U_getsur(&s, 1, 1, 1, 1, 3, 3, &w.ws));
    for (int i = 0; i <= 1; ++i)
        for (int j = 0; j <= 1; ++j)
            s.net->rows[i][j] = P3(i, j, 0);
    double const good[] = {0, 0, 1, 1};
    // Right in number for two points of degree 1, but the first knot occurs three times and the
    // last once.
    double const bad[] = {0, 0, 0, 1};
    std::memcpy(s.knotvector_u->knots, good, sizeof good);
    std::memcpy(s.knotvector_v->knots, good, sizeof good);
    ReportCapture rc;
    EXPECT_EQ(0, qd_E_surinp(&s, "test"));
    // The faulty vector is put into v and then into u, with the other one sound each time, so both
    // directions are seen to be checked.
    std::memcpy(s.knotvector_v->knots, bad, sizeof bad);
    EXPECT_EQ(1, qd_E_surinp(&s, "test"));
    std::memcpy(s.knotvector_v->knots, good, sizeof good);
    std::memcpy(s.knotvector_u->knots, bad, sizeof bad);
    // The u vector alone is faulty here, v having been restored before.
    EXPECT_EQ(1, qd_E_surinp(&s, "test"));
    std::memcpy(s.knotvector_u->knots, good, sizeof good);
    // A weight out of range in the last row of a rational net.
    for (int i = 0; i <= 1; ++i)
        for (int j = 0; j <= 1; ++j)
            s.net->rows[i][j].w = 1.0;
    s.net->rows[1][1].w = 0.0009;
    EXPECT_EQ(1, qd_E_surwei(&s, "test"));
    EXPECT_EQ(1, qd_E_surinp(&s, "test"));
    s.net->rows[1][1].w = 100.0;
    EXPECT_EQ(0, qd_E_surinp(&s, "test"));
    EXPECT_TRUE(rc.codes.empty()); // errors 4 and 5 go to qd_E_seterr only
}

TEST(MyNurbsArithmetic, PointOperations)
{
    qd_cpoint c;
    qd_A_getcpt(1, 2, 3, 4, &c);
    double x = 0, y = 0, z = 0, w = 0;
    // The output variables start at 0, a value none of the four coordinates has.
    qd_A_extcpc(c, &x, &y, &z, &w);
    EXPECT_EQ(1.0, x);
    EXPECT_EQ(2.0, y);
    EXPECT_EQ(3.0, z);
    EXPECT_EQ(4.0, w);
    EXPECT_EQ(4.0, qd_A_extwei(c));
    qd_cpoint copy;
    qd_A_initcp(c, &copy);
    EXPECT_EQ(3.0, copy.z);
    // Setting z to the sentinel makes the point planar and leaves the weight alone.
    qd_A_setcpz(DBL_MAX, &copy);
    EXPECT_EQ(DBL_MAX, copy.z);
    EXPECT_EQ(4.0, copy.w);
    qd_A_poicpt(qd_point{5, 6, 7}, &copy);
    EXPECT_EQ(5.0, copy.x);
    EXPECT_EQ(7.0, copy.z);
    EXPECT_EQ(-DBL_MAX, copy.w);
    // Both rational and 3-D: every coordinate combines, weights included.
    qd_A_comcpt(2.0, R3(1, 2, 3, 4), -1.0, R3(1, 1, 1, 1), &copy);
    // 2 * (1, 2, 3, 4) - (1, 1, 1, 1) = (1, 3, 5, 7).
    EXPECT_EQ(1.0, copy.x);
    EXPECT_EQ(3.0, copy.y);
    EXPECT_EQ(5.0, copy.z);
    EXPECT_EQ(7.0, copy.w);
    // A rational and a non-rational point give a non-rational sum.
    qd_A_sumcpt(R3(1, 2, 3, 4), P3(1, 1, 1), &copy);
    EXPECT_EQ(4.0, copy.z);
    // The weight 4 is lost, and the coordinates are added as stored, without dividing by it first.
    // Mixing kinds this way does not add the points themselves.
    EXPECT_EQ(-DBL_MAX, copy.w);
    // The weight is scaled with the coordinates, so the point the record stands for stays the
    // same.
    qd_A_scacpt(0.5, R3(2, 4, 6, 8), &copy);
    EXPECT_EQ(3.0, copy.z);
    EXPECT_EQ(4.0, copy.w);

    qd_point const p{1, 2, 3}, q{4, 6, 3};
    qd_point r;
    qd_A_initpo(p, &r);
    EXPECT_EQ(2.0, r.y);
    qd_G_veccop(q, &r);
    EXPECT_EQ(6.0, r.y);
    qd_A_extpoc(p, &x, &y, &z);
    EXPECT_EQ(3.0, z);
    qd_A_sumpoi(p, q, &r);
    EXPECT_EQ(8.0, r.y);
    qd_G_vecsum(p, q, &r);
    EXPECT_EQ(6.0, r.z);
    qd_A_difpoi(p, q, &r);
    EXPECT_EQ(-3.0, r.x);
    qd_G_vecdif(q, p, &r);
    EXPECT_EQ(4.0, r.y);
    qd_A_scapoi(2.0, p, &r);
    EXPECT_EQ(6.0, r.z);
    qd_G_vecsca(p, 3.0, &r);
    EXPECT_EQ(9.0, r.z);
    qd_A_compoi(2.0, p, -1.0, q, &r);
    // 2 * p - q = (2 - 4, 4 - 6, 6 - 3).
    EXPECT_EQ(-2.0, r.x);
    EXPECT_EQ(-2.0, r.y);
    EXPECT_EQ(3.0, r.z);
    // The update adds onto what r holds, so it needs a start value: p + 2 * q has x = 1 + 8 = 9.
    r = p;
    qd_A_updpoi(2.0, q, &r);
    EXPECT_EQ(9.0, r.x);
    EXPECT_EQ(14.0, r.y);
    qd_G_vecpfv(p, 0.5, q, &r);
    // p plus half of q: 1 + 2 in x and 3 + 1.5 in z.
    EXPECT_EQ(3.0, r.x);
    EXPECT_EQ(4.5, r.z);
    // The difference is (3, 4, 0), so the distance is exactly 5.
    EXPECT_EQ(5.0, qd_G_dispop(p, q));
    EXPECT_EQ(5.0, qd_G_vecmag(qd_point{3, 0, 4}));
    qd_point const v{0, 3, 4};
    EXPECT_EQ(5.0, qd_G_vecmap(&v));
    // 1 * 4 + 2 * 6 + 3 * 3 = 25, with the operands passed by address.
    EXPECT_EQ(25.0, qd_G_vecdop(&p, &q));
    int a = 1, b = 2;
    qd_M_inswap(&a, &b);
    EXPECT_EQ(2, a);
    EXPECT_EQ(1, b);
    qd_plane plane;
    qd_G_makpln(&plane, p, q);
    EXPECT_EQ(2.0, plane.point.y);
    EXPECT_EQ(6.0, plane.normal.y);
    qd_lineseg line;
    qd_G_makln2(&line, q, p, 1);
    EXPECT_EQ(4.0, line.origin.x);
    EXPECT_EQ(3.0, line.direction.z);
    EXPECT_EQ(1, line.bounded);
    // A normalisation that fails leaves the vector alone.
    qd_point tiny{1e-13, 0, 0};
    EXPECT_EQ(1, qd_G_vecnip(&tiny));
    EXPECT_EQ(1e-13, tiny.x);
}

TEST(MyNurbsText, NumbersAreWrittenAsTheFixedFormat)
{
    // Every double goes out exactly as "%18.16f" prints it in the "C" locale.
    std::vector<double> const values = {0.0,
                                        -0.0,
                                        0.1,
                                        1.0 / 3.0,
                                        -2.0 / 3.0,
                                        5e-17,
                                        1.5e-16,
                                        7.62939453125e-06, // a tie at the last printed digit
                                        -123456.789,
                                        1e20,
                                        9.999999999999999e22,
                                        1e100,
                                        0.7071067811865476,
                                        3.0000000000000004};
    Workspace w;
    std::vector<qd_cpoint> pts;
    for (double v : values)
        pts.push_back(P2(v, -v));
    // Fourteen points of degree 1 need sixteen knots. They are all equal, which is no valid
    // vector; the writer writes what it is given without checking it.
    std::vector<double> knots(values.size() + 2, 0.5);
    qd_curve c = MakeCurve(&w.ws, pts, 1, knots);
    std::string expected = std::to_string(values.size() - 1) + "\n1\n0\n2\n";
    // Ample for two numbers: 1e100 alone takes 101 digits before the point.
    char line[1024];
    for (double v : values) {
        // The C library's own output is the reference, so the writer has to round ties and keep
        // the sign of -0.0 exactly as it does.
        std::snprintf(line, sizeof line, "%18.16f %18.16f\n", v, -v);
        expected += line;
    }
    for (size_t i = 0; i < knots.size(); ++i)
        expected += "0.5000000000000000\n";
    EXPECT_EQ(expected, Write(WriteCurve, &c));
}

TEST(MyNurbsText, ExactSurfaceLayout)
{
    Workspace w;
    qd_surface s;
    qd_U_inisur(&s);
    ASSERT_EQ(0, qd_N_cmsbil(Pt(0, 0, 0), Pt(1, 0, 0), Pt(0, 1, 0), Pt(1, 1, 1), &s, &w.ws));
    // Gives v another end than u, so that the order of the two knot blocks shows in the text.
    s.knotvector_v->knots[2] = s.knotvector_v->knots[3] = 2.5;
    std::string const text = Write(WriteSurface, &s);
    EXPECT_EQ("1 1\n1 1\n0\n"
              "0.0000000000000000 0.0000000000000000 0.0000000000000000\n" // row 0 first
              "0.0000000000000000 1.0000000000000000 0.0000000000000000\n"
              "1.0000000000000000 0.0000000000000000 0.0000000000000000\n"
              "1.0000000000000000 1.0000000000000000 1.0000000000000000\n"
              "0.0000000000000000\n0.0000000000000000\n1.0000000000000000\n1.0000000000000000\n" // u
              "0.0000000000000000\n0.0000000000000000\n2.5000000000000000\n2.5000000000000000\n", // v
              text);

    // Rational: x, y, z and w on each line, as stored (weighted).
    qd_surface r;
    qd_U_inisur(&r);
    // One row of degree 0 in u: the smallest net, with 0 + 0 + 1 = 1 as its last u knot. Writing
    // does not depend on the degree being usable.
    ASSERT_EQ(0, qd_U_getsur(&r, 0, 1, 0, 1, 1, 3, &w.ws));
    r.net->rows[0][0] = R3(0.5, -1, 2, 0.25);
    r.net->rows[0][1] = R3(3, 4, 5, 2);
    double const ku[] = {0, 1};
    double const kv[] = {0, 0, 1, 1};
    std::memcpy(r.knotvector_u->knots, ku, sizeof ku);
    std::memcpy(r.knotvector_v->knots, kv, sizeof kv);
    EXPECT_EQ("0 1\n0 1\n1\n"
              "0.5000000000000000 -1.0000000000000000 2.0000000000000000 0.2500000000000000\n"
              "3.0000000000000000 4.0000000000000000 5.0000000000000000 2.0000000000000000\n"
              "0.0000000000000000\n1.0000000000000000\n"
              "0.0000000000000000\n0.0000000000000000\n1.0000000000000000\n1.0000000000000000\n",
              Write(WriteSurface, &r));
}

TEST(MyNurbsText, RoundTripsAreByteExact)
{
    Workspace w;
    std::vector<std::string> texts;
    // A rational 3-D quarter circle, a planar curve and a planar rational one.
    qd_curve arc;
    qd_U_inicur(&arc);
    ASSERT_EQ(0, qd_N_concir(Pt(0.3, -2, 7), Pt(1, 1, 0), Pt(-1, 1, 1), 2.5, 10, 250, 2, &arc, &w.ws));
    qd_curve flat = MakeCurve(&w.ws, {P2(0.1, 0.2), P2(1.0 / 3.0, -7.25), P2(1e5 / 3.0, 0.9)}, 2, {0, 0, 0, 1, 1, 1});
    qd_curve wflat = MakeCurve(&w.ws, {R3(0.1, 0.2, DBL_MAX, 0.5), R3(2.0 / 3.0, -7.25, DBL_MAX, 1.75)}, 1,
                               {0, 0, 1, 1});
    // Texts are compared, not records. The first writing rounds to sixteen decimals; from then on
    // reading and writing must not change anything.
    for (qd_curve const* c : {&arc, &flat, &wflat}) {
        std::string const text = Write(WriteCurve, c);
        qd_curve back;
        qd_U_inicur(&back);
        ASSERT_EQ(0, ReadCurve(text, &back, &w.ws)) << text;
        EXPECT_EQ(text, Write(WriteCurve, &back));
        // The kind and the dimension have to be recovered from the header, since the sentinels
        // themselves are not in the file.
        EXPECT_EQ(qd_U_iscurr(c), qd_U_iscurr(&back));
        EXPECT_EQ(qd_U_iscur3(c), qd_U_iscur3(&back));
    }
    // Surfaces: a rational cone patch and a non-rational sweep.
    qd_surface cone;
    qd_U_inisur(&cone);
    ASSERT_EQ(0, qd_N_cmsccp(Pt(1, 2, 3), Pt(1, 0, 0), Pt(0, 1, 0), 2, 0.5, 15, 200, 4, 2, 1, &cone, &w.ws));
    qd_surface sweep;
    qd_U_inisur(&sweep);
    ASSERT_EQ(0, qd_N_cmsgcl(&flat, Pt(0, 0, 3), 1.0 / 7.0, 2, &sweep, &w.ws));
    // One rational and one non-rational surface, so both point layouts are covered.
    for (qd_surface const* s : {&cone, &sweep}) {
        std::string const text = Write(WriteSurface, s);
        qd_surface back;
        qd_U_inisur(&back);
        ASSERT_EQ(0, ReadSurface(text, &back, &w.ws)) << text;
        EXPECT_EQ(text, Write(WriteSurface, &back));
        EXPECT_EQ(qd_U_issurr(s), qd_U_issurr(&back));
    }
}

TEST(MyNurbsText, StreamsStayOpenAndMayBePositioned)
{
    Workspace w;
    qd_curve c = MakeCurve(&w.ws, {P3(1, 2, 3), P3(4, 5, 6)}, 1, {0, 0, 1, 1});
    // The writer appends after what the caller wrote and leaves the stream
    // open for more.
    char* buffer = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&buffer, &size);
    // Text of the caller's own in front of the curve.
    std::fputs("CURVE\n", f);
    ASSERT_EQ(0, qd_U_outcur(&c, f));
    // Works only while the stream is still open, so the writer must not have closed it.
    EXPECT_GE(std::fputs("END\n", f), 0);
    std::fclose(f);
    std::string const text(buffer, size);
    std::free(buffer);
    EXPECT_EQ("CURVE\n1\n1\n0\n3\n1.0000000000000000 2.0000000000000000 3.0000000000000000\n"
              "4.0000000000000000 5.0000000000000000 6.0000000000000000\n"
              "0.0000000000000000\n0.0000000000000000\n1.0000000000000000\n1.0000000000000000\nEND\n",
              text);
    // The reader starts where the caller left the stream.
    FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    // Skips "CURVE" and its line end, six characters.
    ASSERT_EQ(0, std::fseek(in, 6, SEEK_SET));
    qd_curve back;
    qd_U_inicur(&back);
    ASSERT_EQ(0, qd_U_inpcur(&back, in, &w.ws));
    char rest[8] = {};
    // The next word is "END", so the reader has stopped after the last knot and not consumed
    // anything that follows.
    EXPECT_EQ(1, std::fscanf(in, "%7s", rest));
    std::fclose(in);
    EXPECT_STREQ("END", rest);
    EXPECT_EQ(6.0, back.polygon->points[1].z);

    // Missing streams are reported under each file's own name.
    qd_surface s;
    qd_U_inisur(&s);
    ReportCapture rc;
    EXPECT_EQ(1, qd_U_outcur(&c, nullptr));
    EXPECT_EQ(1, qd_U_inpcur(&back, nullptr, &w.ws));
    // Counted before the surface calls, which report under the other name.
    EXPECT_EQ(2, Occurrences(rc.Text(), "my_nurbs("));
    EXPECT_EQ(1, qd_U_outsur(&s, nullptr));
    EXPECT_EQ(1, qd_U_inpsur(&s, nullptr, &w.ws));
    EXPECT_EQ(2, Occurrences(rc.Text(), "my_nurbs_srf("));
    EXPECT_EQ(4, rc.Count(18));
}

TEST(MyNurbsRecordOps, FailedInPlaceProjectionKeepsWhatItDid)
{
    Workspace w;
    qd_curve c = MakeCurve(&w.ws, {P3(1, 0, 1), P3(2, 0, 2), P3(3, 0, 4), P3(4, 0, 1)}, 3, {0, 0, 0, 0, 1, 1, 1, 1});
    // From the eye (0, 0, 4) onto z = 0: point 2 lies in the eye's plane.
    ReportCapture rc;
    // Source and result are the same record, so a failure halfway leaves a curve that is partly
    // projected. A caller who needs the old curve after a failure has to project into another
    // record.
    EXPECT_EQ(1, qd_N_curprj(&c, Pt(0, 0, 0), Pt(0, 0, 1), Pt(0, 0, 4), 2, &c, &w.ws));
    EXPECT_EQ(std::vector<long>{11}, rc.codes);
    qd_cpoint const* P = c.polygon->points;
    // From height 4 the point (1, 0, 1) is stretched by 4 / (4 - 1), and the next one by 4 / (4 -
    // 2) = 2, from 2 to 4.
    EXPECT_DOUBLE_EQ(4.0 / 3.0, P[0].x);
    EXPECT_NEAR(0.0, P[0].z, 1e-15);
    EXPECT_DOUBLE_EQ(4.0, P[1].x);
    EXPECT_NEAR(0.0, P[1].z, 1e-15);
    EXPECT_EQ(-DBL_MAX, P[1].w);
    EXPECT_EQ(3.0, P[2].x); // from the failing point on, nothing moved
    EXPECT_EQ(4.0, P[2].z);
    EXPECT_EQ(1.0, P[3].z);
    // The knots do not depend on the projection and are unchanged.
    EXPECT_EQ((std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}), KnotsOf(c));
}

TEST(MyNurbsConics, ExactQuarterCircleAndQuinticEnds)
{
    Workspace w;
    qd_curve q;
    qd_U_inicur(&q);
    // Axes of length 2 and 3 in the y and z directions: the arc lies in the plane x = 2 and starts
    // at (2, 3 + 5, 4).
    ASSERT_EQ(0, qd_N_concir(Pt(2, 3, 4), Pt(0, 2, 0), Pt(0, 0, 3), 5, 0, 90, 2, &q, &w.ws));
    EXPECT_EQ(1.0, q.polygon->points[0].w);
    // Equality, since for a quarter turn the weight must be the double nearest to half the root of
    // 2.
    EXPECT_EQ(std::sqrt(2.0) / 2.0, q.polygon->points[1].w);
    EXPECT_EQ(0.7071067811865476, q.polygon->points[1].w);
    EXPECT_EQ(1.0, q.polygon->points[2].w);
    qd_point middle;
    qd_A_euclid(q.polygon->points[1], &middle);
    EXPECT_NEAR(0, Dist(middle, Pt(2, 8, 9)), 1e-14); // C + r X + r Y with unit axes
    EXPECT_EQ(2.0, q.polygon->points[0].x);
    EXPECT_EQ(8.0, q.polygon->points[0].y);
    EXPECT_EQ(4.0, q.polygon->points[0].z);

    // The full quintic circle: first and last control points at the start
    // angle, weight 5; the others weight 1.
    qd_curve full;
    qd_U_inicur(&full);
    ASSERT_EQ(0, qd_N_concir(Pt(0, 0, 0), Pt(1, 0, 0), Pt(0, 1, 0), 1, 60, 60, 5, &full, &w.ws));
    qd_point first, last;
    // Divided by the weight 5 before the comparison with the circle; the stored coordinates are
    // five times as large.
    qd_A_euclid(full.polygon->points[0], &first);
    qd_A_euclid(full.polygon->points[5], &last);
    EXPECT_NEAR(0, Dist(first, CirclePoint(Pt(0, 0, 0), 1, 60)), 1e-15);
    EXPECT_NEAR(0, Dist(last, CirclePoint(Pt(0, 0, 0), 1, 60)), 1e-15);
    EXPECT_EQ(5.0, full.polygon->points[5].w);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(1.0, full.polygon->points[i].w) << i;
}

TEST(MyNurbsSurfaces, ConeWithItsApexAlongV)
{
    Workspace w;
    qd_surface cone;
    qd_U_inisur(&cone);
    // Upper radius 0 gives the apex, and the direction 1 lays the arcs along u. The apex is then
    // the second column of the net instead of its second row.
    ASSERT_EQ(0, qd_N_cmsccp(Pt(0, 0, 0), Pt(1, 0, 0), Pt(0, 1, 0), 2, 0, 0, 90, 4, 2, 1, &cone, &w.ws));
    EXPECT_EQ(2, cone.net->last_u); // the arc along u, the apex the top column
    EXPECT_EQ(1, cone.net->last_v);
    EXPECT_EQ((std::vector<double>{0, 0, 1, 1}),
              std::vector<double>(cone.knotvector_v->knots, cone.knotvector_v->knots + 4));
    for (int i = 0; i <= 2; ++i) {
        qd_point apex;
        qd_A_euclid(cone.net->rows[i][1], &apex);
        EXPECT_NEAR(0, Dist(apex, Pt(0, 0, 4)), 1e-15) << i;
        // The coinciding points of the apex keep the weights of the arc below.
        EXPECT_EQ(cone.net->rows[i][0].w, cone.net->rows[i][1].w) << i;
    }
    EXPECT_NEAR(0.7071067811865476, cone.net->rows[1][1].w, 1e-16);
}

TEST(MyNurbsIges, OutlyingEndKnotAndClipping)
{
    Workspace w;
    // A single last knot beyond the range is snapped onto it: nothing to cut.
    Entity126 const outlying({0, 0, 0, 0, 1, 1, 1, 2}, {1, 1, 1, 1}, {0, 1});
    qd_curve c;
    qd_U_inicur(&c);
    ASSERT_EQ(0, outlying.Load(&c, &w.ws));
    // The last knot 2 has been moved to 1, so the vector is clamped and no point is changed.
    EXPECT_EQ((std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}), KnotsOf(c));
    EXPECT_EQ(3, c.polygon->last);
    EXPECT_EQ(3.0, c.polygon->points[3].x);
    EXPECT_EQ(1.5, c.polygon->points[3].z);

    // Start knots of multiplicity p + 2 over the whole domain: the clip
    // leaves the record as it is; the simplification drops one start knot
    // and the first control point, whose basis function vanishes on the
    // domain, so the curve keeps its shape.
    qd_curve d = MakeCurve(&w.ws, {P3(9, 9, 9), P3(0, 0, 0), P3(1, 2, 0), P3(2, -1, 1), P3(3, 0, 0), P3(4, 1, 2)},
                           3, {0, 0, 0, 0, 0, 1, 2, 2, 2, 2});
    // Sampled before the clip and the simplification, which both work on the record in place.
    std::vector<qd_point> before;
    for (double u : {0.0, 0.4, 1.0, 1.6, 2.0})
        before.push_back(Eval(&d, u));
    qd_cpoint* const storage = d.polygon->points;
    int const blocks = AllBlocks(w.ws);
    double const range[2] = {0, 2};
    // The range is already the domain of the curve, so neither storage nor sizes may change.
    ASSERT_EQ(0, qd_N_igsccp(&d, range, &w.ws));
    EXPECT_EQ(storage, d.polygon->points);
    EXPECT_EQ(blocks, AllBlocks(w.ws));
    EXPECT_EQ(5, d.polygon->last);
    // Six points become five, and the far point (9, 9, 9), which never influenced the domain, is
    // gone.
    ASSERT_EQ(0, qd_N_igscsk(&d, &w.ws));
    EXPECT_EQ(4, d.polygon->last);
    EXPECT_EQ((std::vector<double>{0, 0, 0, 0, 1, 2, 2, 2, 2}), KnotsOf(d));
    EXPECT_EQ(0.0, d.polygon->points[0].x);
    EXPECT_EQ(4.0, d.polygon->points[4].x);
    int k = 0;
    for (double u : {0.0, 0.4, 1.0, 1.6, 2.0})
        EXPECT_NEAR(0, Dist(before[k++], Eval(&d, u)), 1e-15) << u;
    EXPECT_EQ(0, qd_E_curinp(&d, nullptr));

    // A surface cut in both directions keeps its shape on the sub-range.
    std::vector<double> const S = {0, 0, 0, 0.4, 1, 1, 1};
    std::vector<double> const T = {0, 0, 0.5, 1, 1};
    // Uneven weights, so that the cut has to carry them correctly in both directions.
    double wts[4][3] = {{1, 2, 1}, {1, 0.5, 1}, {3, 1, 1}, {1, 1, 2}};
    qd_point pts[4][3];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            pts[i][j] = Pt(i, j, 0.25 * i * j + (i == 2 ? 1 : 0));
    double const* W[4] = {wts[0], wts[1], wts[2], wts[3]};
    qd_point const* P[4] = {pts[0], pts[1], pts[2], pts[3]};
    double const whole_u[2] = {0, 1}, whole_v[2] = {0, 1};
    // Strictly inside the whole range on all four sides, and each range contains the inner knot of
    // its direction, 0.4 or 0.5.
    double const cut_u[2] = {0.2, 0.9}, cut_v[2] = {0.25, 0.75};
    qd_surface whole, cut;
    qd_U_inisur(&whole);
    qd_U_inisur(&cut);
    ASSERT_EQ(0, qd_N_igs128(3, 2, 2, 1, S.data(), T.data(), W, P, whole_u, whole_v, &whole, &w.ws));
    ASSERT_EQ(0, qd_N_igs128(3, 2, 2, 1, S.data(), T.data(), W, P, cut_u, cut_v, &cut, &w.ws));
    // Seven knots in u leave 7 - 2 - 1 = 4 rows, five in v leave 5 - 1 - 1 = 3 columns.
    EXPECT_EQ(3, cut.net->last_u);
    EXPECT_EQ(2, cut.net->last_v);
    EXPECT_EQ((std::vector<double>{0.2, 0.2, 0.2, 0.4, 0.9, 0.9, 0.9}),
              std::vector<double>(cut.knotvector_u->knots, cut.knotvector_u->knots + 7));
    EXPECT_EQ((std::vector<double>{0.25, 0.25, 0.5, 0.75, 0.75}),
              std::vector<double>(cut.knotvector_v->knots, cut.knotvector_v->knots + 5));
    // Both surfaces are evaluated at the same parameters, as the cut does not rescale them. The
    // samples include the new edges and the inner knots.
    for (double u : {0.2, 0.35, 0.4, 0.7, 0.9})
        for (double v : {0.25, 0.5, 0.6, 0.75})
            EXPECT_NEAR(0, Dist(EvalSurface(&whole, u, v), EvalSurface(&cut, u, v)), 1e-14) << u << "," << v;
    EXPECT_EQ(0, qd_E_surinp(&cut, nullptr));
}
