// The natural-trim refresh at the end of a sewing: every face a glue touched
// gets its trim curves made and its naturally-trimmed flag and UV domain set
// from its oriented boundary. Where the trim-curve pass leaves every joint
// closed, the boundary is taken without a second pass; the faces must come
// out as the natural-trim test sees them afterwards, with trim curves that
// another pass no longer changes.

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdgeuse.h"
#include "GkExtent1d.h"
#include "GkExtent2d.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkLine.h"
#include "GkLoopuse.h"
#include "GkPrimitiveCreation.h"
#include "GkSurface.h"
#include "GkTArray.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Each row of the two case tables builds one solid in its own Brep and checks what its faces then
// hold. The first test takes each face's trim curves, flag and UV domain before it runs
// CreateTrimCurves and FindIfNaturallyTrimmed again, because those earlier values are what the
// repeat is compared with. The second works out a box face's domain from copies of its trims and
// compares it with both the found and the stored one. The context is a member of the fixture, so
// it outlives the Breps, which go at the end of their row.
class SewNaturalTrims : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
};

// The ends are copied as points, so a snapshot keeps its values even if a later pass changes the
// same curve object. They are evaluated only where trim is not null.
struct TrimEnds {
    GkEdgeuse* use;
    GkBSplineCurve* trim;
    GkVector3d start, end;
};

// Entries follow the loopuses and then each ring, so index i means the same edgeuse in two
// snapshots as long as the face's topology stays. An edgeuse without a trim still gets an entry,
// which lets the caller find the gap.
std::vector<TrimEnds> Trims(GkContext const& ctx, GkFace* face)
{
    std::vector<TrimEnds> out;
    GkTA<GkLoopuse*> loopuses(ctx);
    face->GetUpwardFaceuse()->GetLoopuses(loopuses);
    for (unsigned long l = 0; l < loopuses.GetSize(); ++l) {
        GkTA<GkEdgeuse*> ring(ctx);
        loopuses[l]->GetEdgeuses(ring);
        for (unsigned long k = 0; k < ring.GetSize(); ++k) {
            TrimEnds t{ring[k], ring[k]->GetUVTrimCurve(), GkVector3d(), GkVector3d()};
            if (t.trim) {
                GkExtent1d const I = t.trim->GetNaturalInterval();
                // EXPECT is needed here because a fatal ASSERT returns without a value and does
                // not compile in a function with a result.
                EXPECT_EQ(1000, t.trim->EvaluatePoint(I.GetMin(), t.start));
                EXPECT_EQ(1000, t.trim->EvaluatePoint(I.GetMax(), t.end));
            }
            out.push_back(t);
        }
    }
    return out;
}

// Comparing bytes is stricter than ==: 0.0 and -0.0 differ here.
bool SameBits(GkVector3d const& a, GkVector3d const& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameBits(GkExtent2d const& a, GkExtent2d const& b)
{
    // The corners of a lie at 0 and 1 and those of b at 2 and 3, so minimum is compared with
    // minimum and maximum with maximum.
    GkVector2d const p[4] = {a.GetMin(), a.GetMax(), b.GetMin(), b.GetMax()};
    return std::memcmp(&p[0], &p[2], sizeof(GkVector2d)) == 0 && std::memcmp(&p[1], &p[3], sizeof(GkVector2d)) == 0;
}

// The index wraps round to close the outline: with six points the last segment runs from point 5
// to point 0.
GkTA<GkCurve*> Polygon(GkContext const& ctx, std::vector<GkVector3d> const& points)
{
    GkTA<GkCurve*> curves(ctx);
    for (std::size_t i = 0; i < points.size(); ++i) {
        GkLine* line = nullptr;
        EXPECT_EQ(1000, GkLine::CreateLineSegment(ctx, 3, points[i], points[(i + 1) % points.size()], line));
        curves.Add(line);
    }
    return curves;
}

TEST_F(SewNaturalTrims, SewnFacesAreAsTheNaturalTrimTestSeesThemAndTheirTrimsAreSettled)
{
    GkAxis2Placement tilted;
    ASSERT_EQ(1000, tilted.SetCanonical(GkVector3d(1, 2, 3), GkVector3d(0.6, 0.8, 0), GkVector3d(0, 0, 1)));
    struct Case {
        char const* name;
        // Here natural is the number of faces whose flag is 1. The hexagonal prism has six sides
        // and two caps, and only six of its eight faces are expected to count.
        unsigned long faces, natural;
        std::function<long(GkPrimitiveCreation&)> make;
    };
    GkContext const& c = ctx;
    // The lambdas that capture by reference use tilted and c, so the table must not outlive this
    // scope.
    std::vector<Case> const cases = {
        {"box", 6, 6, [](GkPrimitiveCreation& b) { return b.CreateBox(1, 2, 3, GkAxis2Placement()); }},
        {"tilted box", 6, 6, [&](GkPrimitiveCreation& b) { return b.CreateBox(10, -20, 0.5, tilted); }},
        {"cone sector", 5, 1,
         [](GkPrimitiveCreation& b) { return b.CreateCone(2, 1, 0.5, 30, 150, GkAxis2Placement()); }},
        // Full turns: discs of a single edge beside a side face of four pieces.
        {"cylinder", 3, 1, [](GkPrimitiveCreation& b) { return b.CreateCone(3, 2, 2, 0, 360, GkAxis2Placement()); }},
        {"tilted frustum", 3, 1, [&](GkPrimitiveCreation& b) { return b.CreateCone(2, 1, 0.5, 0, 360, tilted); }},
        {"hexagonal prism", 8, 6,
         [&](GkPrimitiveCreation& b) {
             // The sweep vector below is perpendicular to none of these six edges: along (2, 0, 0)
             // the dot product is 0.2. Walls that are not rectangles in space are thus still
             // expected to be naturally trimmed.
             GkTA<GkCurve*> curves = Polygon(c, {GkVector3d(0, 0, 0), GkVector3d(2, 0, 0), GkVector3d(3, 1, 0),
                                                 GkVector3d(2, 2, 0), GkVector3d(0, 2, 0), GkVector3d(-1, 1, 0)});
             return b.CreateLinearSweep(curves, GkVector3d(0.1, 0.2, 1), 1.5, 1, 1);
         }},
    };
    for (Case const& one : cases) {
        SCOPED_TRACE(one.name);
        std::unique_ptr<GkBrep> brep(new (ctx) GkBrep);
        brep->SetTolerance(1e-6);
        GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
        ASSERT_EQ(1000, one.make(builder));
        GkTA<GkFace*> faces(ctx);
        brep->GetFaces(faces);
        ASSERT_EQ(one.faces, faces.GetSize());
        unsigned long natural = 0;
        for (unsigned long f = 0; f < faces.GetSize(); ++f) {
            GkFace* face = faces[f];
            // This snapshot, the flag and the stored domain must all be read before the trim-curve
            // pass below.
            std::vector<TrimEnds> const before = Trims(ctx, face);
            for (TrimEnds const& t : before)
                ASSERT_NE(nullptr, t.trim);
            int const flag = face->IsNaturallyTrimmed();
            GkExtent2d const stored = face->GetUVDomain();
            natural += flag == 1;

            double statistics[6];
            ASSERT_EQ(1000, face->CreateTrimCurves(0, nullptr, nullptr, statistics[0], statistics[1], statistics[2],
                                                   statistics[3], statistics[4], statistics[5]));
            EXPECT_EQ(0.0, statistics[5]); // no joint left open
            std::vector<TrimEnds> const after = Trims(ctx, face);
            ASSERT_EQ(before.size(), after.size());
            for (std::size_t i = 0; i < before.size(); ++i) {
                // The same curve object must still be in place, not merely an equal one.
                EXPECT_EQ(before[i].trim, after[i].trim);
                EXPECT_TRUE(SameBits(before[i].start, after[i].start));
                EXPECT_TRUE(SameBits(before[i].end, after[i].end));
            }

            GkExtent2d found = stored;
            // Starting from -1 makes a call that leaves the flag unset fail against a stored 0 or
            // 1.
            int again = -1;
            ASSERT_EQ(1000, face->FindIfNaturallyTrimmed(found, again));
            EXPECT_EQ(flag, again);
            // The domain is compared only for a face found to be natural; for the others the test
            // expects nothing of it.
            if (again) {
                EXPECT_TRUE(SameBits(stored, found));
            }
        }
        EXPECT_EQ(one.natural, natural);
    }
}

// The natural-trim domain of a face whose straight trims run both ways is
// the box of the trims' two-dimensional copies, each reversed where its
// edgeuse runs against it, clamped to the surface's domain: to the bit, as
// a caller that copies the trims itself and measures them would find it.
TEST_F(SewNaturalTrims, NaturalDomainIsTheBoxOfTheTrimsAsCopiedAndReversed)
{
    GkAxis2Placement tilted;
    ASSERT_EQ(1000, tilted.SetCanonical(GkVector3d(-3, 0.5, 7), GkVector3d(0, 0.6, 0.8), GkVector3d(1, 0, 0)));
    struct Case {
        char const* name;
        double x, y, z;
        GkAxis2Placement where;
    };
    std::vector<Case> const cases = {
        {"box", 1, 2, 3, GkAxis2Placement()},
        {"tilted box", 10, -20, 0.5, tilted},
        {"thin tilted box", 1e-3, 7, 0.25, tilted},
        // Sides that no double holds: the trims' ends come out rounded.
        {"box of tenths", 0.1, 0.7, 1.0 / 3.0, GkAxis2Placement()},
        {"tilted box of thirds", 1.0 / 3.0, 2.0 / 3.0, 0.3, tilted},
    };
    for (Case const& one : cases) {
        SCOPED_TRACE(one.name);
        std::unique_ptr<GkBrep> brep(new (ctx) GkBrep);
        brep->SetTolerance(1e-6);
        GkPrimitiveCreation builder(brep->GetInfiniteRegion(), 0);
        ASSERT_EQ(1000, builder.CreateBox(one.x, one.y, one.z, one.where));
        GkTA<GkFace*> faces(ctx);
        brep->GetFaces(faces);
        ASSERT_EQ(6u, faces.GetSize());
        // Six faces with four edgeuses each give 24, two for each of the 12 edges, so half of them
        // should run against their edge.
        unsigned long backwards = 0;
        for (unsigned long f = 0; f < faces.GetSize(); ++f) {
            GkFace* face = faces[f];
            GkTA<GkLoopuse*> loopuses(ctx);
            face->GetUpwardFaceuse()->GetLoopuses(loopuses);
            ASSERT_EQ(1u, loopuses.GetSize());
            GkTA<GkEdgeuse*> ring(ctx);
            loopuses[0]->GetEdgeuses(ring);
            ASSERT_EQ(4u, ring.GetSize());
            GkExtent3d total;
            for (unsigned long k = 0; k < ring.GetSize(); ++k) {
                GkBSplineCurve* trim = ring[k]->GetUVTrimCurve();
                ASSERT_NE(nullptr, trim);
                ASSERT_EQ(14010, trim->GetType());
                GkCurve* copy = nullptr;
                ASSERT_EQ(1000, trim->Copy(ctx, copy));
                // The copy belongs to this loop. Converting and reversing change a curve in place,
                // so doing that to the trim itself would alter the face before it is measured.
                std::unique_ptr<GkCurve> owned(copy);
                ASSERT_EQ(1000, copy->ConvertTo2D());
                GkExtent1d const I = copy->GetNaturalInterval();
                // Reversal leaves the exact box alone, but the comparison is to the bit and would
                // show any difference in rounding.
                if (ring[k]->GetOrientation() != 1) {
                    GkExtent1d reversed;
                    ASSERT_EQ(1000, copy->ReverseParameterization(I, reversed));
                    ++backwards;
                }
                GkExtent3d box;
                // The interval is asked for again because a reversal may have changed the one in
                // I.
                ASSERT_EQ(1000, copy->CalculateBoundingBox(copy->GetNaturalInterval(), &box, nullptr));
                // The first box is assigned, so the result does not depend on what a
                // default-constructed extent holds.
                if (k == 0)
                    total = box;
                else
                    total.Union(box, total);
            }
            // Rounded trim ends can fall slightly outside the surface's domain, so both corners
            // are clamped to it.
            GkExtent2d const N = face->GetSurface()->GetNaturalUVDomain();
            GkExtent2d const expected(N.ClampPoint2d(GkVector2d(total.GetMin().x, total.GetMin().y)),
                                      N.ClampPoint2d(GkVector2d(total.GetMax().x, total.GetMax().y)));
            GkExtent2d found;
            int natural = -1;
            ASSERT_EQ(1000, face->FindIfNaturallyTrimmed(found, natural));
            EXPECT_EQ(1, natural);
            EXPECT_TRUE(SameBits(expected, found));
            EXPECT_EQ(1, face->IsNaturallyTrimmed());
            EXPECT_TRUE(SameBits(expected, face->GetUVDomain()));
        }
        // Every edge of a box is used both ways, once by each face beside it.
        EXPECT_EQ(12u, backwards);
    }
}

} // namespace
