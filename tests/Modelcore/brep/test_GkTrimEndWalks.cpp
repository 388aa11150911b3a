// The walks round a loop that meet each use at both of its ends: the pointer
// check reads the last use's trim again as its neighbour's, and the trim pass
// takes an end once asked as the last use's neighbour, and the seam pass's
// joints into the vertex pass. Each end so taken must be the end the use's
// own evaluation gives, to the bit: the table of sweeps checks the ends, the
// warnings of a trim end moved off its joint, and the joints measured when a
// face's trims are made again.

#include "../../../Modelcore/src/GkEdgeuseFrameInternal.h"
#include "../../../Modelcore/src/gkos_errorInternal.h"

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkFace.h"
#include "GkLine.h"
#include "GkLoop.h"
#include "GkLoopuse.h"
#include "GkPrimitiveCreation.h"
#include "GkTArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct WalkSweep {
    char const* name;
    std::vector<GkVector3d> profile;
    double angle; // 0: extruded by one along z
};

std::vector<WalkSweep> const& my_walk_sweeps()
{
    static std::vector<WalkSweep> const sweeps = {
        {"square turned 90", {{1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1, 0, 1}}, 90.0},
        {"triangle turned 90", {{1, 0, 0}, {3, 0, 0.5}, {1.5, 0, 2}}, 90.0},
        {"square turned 360", {{1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1, 0, 1}}, 360.0},
        {"rectangle extruded", {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, 0.0},
    };
    return sweeps;
}

GkBrep* my_walk_brep(GkContext const& ctx, WalkSweep const& sweep)
{
    GkBrep* brep = new (ctx) GkBrep;
    brep->SetTolerance(1e-7);
    GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
    GkTA<GkCurve*> curves(ctx);
    std::vector<GkVector3d> const& p = sweep.profile;
    for (size_t i = 0; i < p.size(); ++i) {
        GkLine* line = nullptr;
        EXPECT_EQ(1000, GkLine::CreateLineSegment(ctx, 3, p[i], p[(i + 1) % p.size()], line));
        curves.Add(line);
    }
    long const status =
        sweep.angle > 0.0
            ? builder.CreateRotationalSweep(curves, GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), sweep.angle, 1,
                                            sweep.angle < 360.0 ? 1 : 0)
            : builder.CreateLinearSweep(curves, GkVector3d(0, 0, 1), 1.0, 1, 1);
    EXPECT_EQ(1000, status) << sweep.name;
    return brep;
}

bool my_walk_same_bits(GkVector3d const& a, GkVector3d const& b)
{
    double const u[3] = {a.x, a.y, a.z};
    double const v[3] = {b.x, b.y, b.z};
    return std::memcmp(u, v, sizeof u) == 0;
}

} // namespace

TEST(TrimEndWalks, AUsesUVPointFromItsHeldTrimIsItsNormalizedEvaluation)
{
    GkContext ctx(1000, 200, 200, 200);
    for (WalkSweep const& sweep : my_walk_sweeps()) {
        GkBrep* brep = my_walk_brep(ctx, sweep);
        GkTA<GkFace*> faces(ctx);
        brep->GetFaces(faces);
        unsigned long checked = 0;
        for (unsigned long f = 0; f < faces.GetSize(); ++f) {
            GkTA<GkLoop*> loops(ctx);
            faces[f]->GetLoops(loops);
            for (unsigned long j = 0; j < loops.GetSize(); ++j) {
                GkLoopuse* sides[2] = {loops[j]->GetLoopuse(), loops[j]->GetLoopuse()->GetOtherLoopuse()};
                for (GkLoopuse* side : sides) {
                    GkTA<GkEdgeuse*> ring(ctx);
                    side->GetEdgeuses(ring);
                    for (unsigned long k = 0; k < ring.GetSize(); ++k) {
                        GkBSplineCurve const* trim = ring[k]->GetUVTrimCurve();
                        ASSERT_NE(nullptr, trim) << sweep.name;
                        GkExtent1d const range = trim->GetNaturalInterval();
                        for (double t : {0.0, 0.375, 1.0}) {
                            GkVector3d expected, got;
                            ASSERT_EQ(1000, ring[k]->NormalizedEvaluate(t, 1, expected, nullptr));
                            ASSERT_EQ(1000, gkeu_NormalizedUVPoint(*ring[k], *trim, range, t, got));
                            EXPECT_TRUE(my_walk_same_bits(expected, got))
                                << sweep.name << " face " << f << " use " << k << " orientation "
                                << ring[k]->GetOrientation() << " at " << t;
                            ++checked;
                        }
                    }
                }
            }
        }
        EXPECT_GT(checked, 0ul) << sweep.name;
        delete brep;
    }
}

// Each side of a loop meets the moved end once, as one use's start and as its
// neighbour's end: both gaps and the point off its vertex are warned of, as
// the walk without its kept trims warned of them.
TEST(TrimEndWalks, ATrimEndMovedOffItsJointIsWarnedOfFromBothSides)
{
    GkContext ctx(1000, 200, 200, 200);
    for (WalkSweep const& sweep : my_walk_sweeps()) {
        GkBrep* whole = my_walk_brep(ctx, sweep);
        GkTA<GkFace*> faces(ctx);
        whole->GetFaces(faces);
        unsigned long const faceCount = faces.GetSize();
        unsigned long const before = gkos_ReportCount();
        EXPECT_EQ(1000, whole->ValidatePointers()) << sweep.name;
        EXPECT_EQ(0ul, gkos_ReportCount() - before) << sweep.name;
        delete whole;
        for (unsigned long f = 0; f < faceCount; ++f) {
            for (unsigned long k = 0;; ++k) {
                GkBrep* brep = my_walk_brep(ctx, sweep);
                GkTA<GkFace*> all(ctx);
                brep->GetFaces(all);
                GkTA<GkLoopuse*> loopuses(ctx);
                all[f]->GetUpwardLoopuses(loopuses);
                GkTA<GkEdgeuse*> ring(ctx);
                loopuses[0]->GetEdgeuses(ring);
                if (k >= ring.GetSize()) {
                    delete brep;
                    break;
                }
                GkBSplineCurve* trim = ring[k]->GetUVTrimCurve();
                ASSERT_NE(nullptr, trim);
                GkExtent2d const domain = all[f]->GetUVDomain();
                double const step = 0.02 * std::min(domain.GetMax().x - domain.GetMin().x,
                                                    domain.GetMax().y - domain.GetMin().y);
                GkVector3d start, end;
                double startWeight = 1.0, endWeight = 1.0;
                ASSERT_EQ(1000, trim->GetEnds(start, end, &startWeight, &endWeight));
                GkVector3d const moved(start.x + step, start.y + 0.5 * step, 0.0);
                ASSERT_EQ(1000, trim->IsRational() ? trim->EditEndPoint(moved * startWeight, 1, &startWeight)
                                                   : trim->EditEndPoint(moved, 1, nullptr));
                unsigned long const reports = gkos_ReportCount();
                EXPECT_EQ(1000, brep->ValidatePointers()) << sweep.name << " face " << f << " use " << k;
                EXPECT_EQ(9ul, gkos_ReportCount() - reports) << sweep.name << " face " << f << " use " << k;
                delete brep;
            }
        }
    }
}

// A face whose trims are all made again runs the seam pass, which replaces
// none here, and the vertex pass takes its joints from it: the gaps and
// offsets it sums are the ones the joints measure when each is evaluated.
TEST(TrimEndWalks, TrimsMadeAgainMeasureTheJointsTheirEndsMake)
{
    struct Measures {
        unsigned long face;
        double values[6]; // deviation, offset and gap: average, largest
    };
    struct Expected {
        unsigned long sweep;
        std::vector<Measures> faces;
    };
    std::vector<Expected> const table = {
        {0,
         {{0, {0, 0, 0, 0, 0, 0}},
          {1, {2.1570415377137042e-32, 2.4651903288156619e-32, 0, 0, 0, 0}},
          {2, {0, 0, 0, 0, 0, 0}},
          {3, {1.1388289682557058e-16, 2.2204460492503131e-16, 0, 0, 0, 0}},
          {4, {0, 0, 0, 0, 0, 0}},
          {5, {1.1388289682557058e-16, 2.2204460492503131e-16, 0, 0, 0, 0}}}},
        {1,
         {{0, {2.9605947323337506e-16, 4.4408920985006262e-16, 0, 0, 0, 0}},
          {1, {2.9605947323337506e-16, 4.4408920985006262e-16, 0, 0, 0, 0}},
          {2, {1.1706035160253278e-15, 3.4837405397365157e-15, 0, 0, 1.2220731109037707e-15, 2.445012586343469e-15}},
          {3, {6.5379411500553138e-15, 9.1551335970444753e-15, 0, 0, 5.5511151231257827e-17, 2.2204460492503131e-16}},
          {4, {2.4259145966687346e-15, 3.6905523389740094e-15, 0, 0, 7.6790425869906654e-16, 1.7393494052460781e-15}}}},
        {2,
         {{0, {0, 0, 0, 0, 0, 0}},
          {1, {1.0143540619928357e-16, 2.2204460492503131e-16, 0, 0, 0, 0}},
          {2, {0, 0, 0, 0, 0, 0}},
          {3, {1.0143540619928357e-16, 2.2204460492503131e-16, 0, 0, 0, 0}}}},
    };
    GkContext ctx(1000, 200, 200, 200);
    for (Expected const& expected : table) {
        WalkSweep const& sweep = my_walk_sweeps()[expected.sweep];
        GkBrep* brep = my_walk_brep(ctx, sweep);
        GkTA<GkFace*> faces(ctx);
        brep->GetFaces(faces);
        ASSERT_EQ(expected.faces.size(), faces.GetSize()) << sweep.name;
        for (Measures const& m : expected.faces) {
            GkFace* face = faces[m.face];
            ASSERT_EQ(1000, face->RemoveParameterSpaceCurves());
            double got[6];
            unsigned long const reports = gkos_ReportCount();
            ASSERT_EQ(1000, face->CreateTrimCurves(1, nullptr, nullptr, got[0], got[1], got[2], got[3], got[4], got[5]));
            EXPECT_EQ(0ul, gkos_ReportCount() - reports) << sweep.name << " face " << m.face;
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(m.values[i], got[i]) << sweep.name << " face " << m.face << " measure " << i;
        }
        unsigned long const reports = gkos_ReportCount();
        EXPECT_EQ(1000, brep->ValidatePointers()) << sweep.name;
        EXPECT_EQ(0ul, gkos_ReportCount() - reports) << sweep.name;
        delete brep;
    }
}
