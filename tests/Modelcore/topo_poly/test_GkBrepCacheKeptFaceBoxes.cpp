// The face boxes a B-rep cache hands out from its build (KeptFaceBox) while a
// reuse scope keeps them: whatever was edited since the build, a box handed
// out is the face's own CalculateBoundingBox, bit for bit.

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkBrepCache.h"
#include "GkCacheMgr.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkEdge.h"
#include "GkExtent1d.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkLine.h"
#include "GkVertex.h"
#include "support/GkSolidFixtures.h"
#include "support/MyNurbsCurveFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using nurbs_fixtures::Clamped;
using nurbs_fixtures::P3;

class GkBrepCacheKeptFaceBoxes : public ::testing::Test {
protected:
    GkBrepCacheKeptFaceBoxes() : ctx{1000, 200, 200, 200} {}
    ~GkBrepCacheKeptFaceBoxes() override { delete brep; }

    GkBrepCache* Held() { return static_cast<GkBrepCache*>(GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_BREP, brep)); }

    static bool SameBits(const GkExtent3d& a, const GkExtent3d& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

    GkContext ctx;
    GkBrep* brep = nullptr;
};

// Each edit leaves the B-rep's cache in place, as edits between two builds
// of a piecewise merge do; the faces it changed are measured again, the
// others still come from the build.
TEST_F(GkBrepCacheKeptFaceBoxes, BoxesHandedOutAreTheFacesOwnAfterEachEdit)
{
    struct Case {
        const char* name;
        int change; // 0 none, 1 a vertex moved, 2 an edge interval longer, 3 an edge given another curve,
                    // 4 the cache of a bent edge's curve made, 5 that cache dropped
    } const cases[] = {
        {"nothing changed", 0},        {"vertex moved", 1},          {"edge interval longer", 2},
        {"edge curve swapped", 3},     {"curve cache made", 4},      {"curve cache dropped", 5},
    };
    for (Case const& k : cases) {
        delete brep;
        brep = gktest::stud_block(ctx, 6);
        ASSERT_NE(nullptr, brep) << k.name;
        GkTA<GkVertex*> vertices(ctx);
        brep->GetVertices(vertices);
        GkTA<GkEdge*> edges(ctx);
        brep->GetEdges(edges);
        GkTA<GkFace*> faces(ctx);
        brep->GetFaces(faces);
        ASSERT_GE(faces.GetSize(), 128u) << k.name;
        GkVertex* top = nullptr;
        for (unsigned long i = 0; i < vertices.GetSize() && !top; ++i)
            if (vertices[i]->GetPoint().z > 1.25)
                top = vertices[i];
        ASSERT_NE(nullptr, top) << k.name;
        // An edge given a line of its own before the build: a line's box
        // follows its interval.
        GkEdge* line = nullptr;
        for (unsigned long i = 0; i < edges.GetSize() && !line; ++i)
            if (edges[i]->GetCurve() && edges[i]->GetCurve()->GetOwner() == edges[i])
                line = edges[i];
        ASSERT_NE(nullptr, line) << k.name;
        {
            GkVector3d a, b;
            ASSERT_EQ(1000, line->GetCurve()->EvaluatePoint(line->GetInterval().GetMin(), a)) << k.name;
            ASSERT_EQ(1000, line->GetCurve()->EvaluatePoint(line->GetInterval().GetMax(), b)) << k.name;
            GkLine* straight = new (ctx) GkLine(a, b - a, 3, 0);
            straight->SetOwner(line);
            GkCurve* const old = line->GetCurve();
            line->SetCurve(straight);
            line->SetInterval(GkExtent1d(0.0, 1.0));
            delete old;
        }
        // An edge given a quadratic of two spans over the first span alone:
        // without a cache its box is that of the span's points, with one the
        // box of the cache's whole span tree, and so the box of a face it
        // bounds.
        GkEdge* bent = nullptr;
        for (unsigned long i = 0; i < edges.GetSize() && !bent; ++i)
            if (edges[i] != line && edges[i]->GetCurve() && edges[i]->GetCurve()->GetOwner() == edges[i])
                bent = edges[i];
        ASSERT_NE(nullptr, bent) << k.name;
        {
            GkVector3d a, b;
            ASSERT_EQ(1000, bent->GetCurve()->EvaluatePoint(bent->GetInterval().GetMin(), a)) << k.name;
            ASSERT_EQ(1000, bent->GetCurve()->EvaluatePoint(bent->GetInterval().GetMax(), b)) << k.name;
            GkVector3d const d = b - a;
            std::vector<qd_cpoint> const points = {P3(a.x, a.y, a.z), P3(a.x + 0.5 * d.x, a.y + 0.5 * d.y, a.z + 1.0),
                                                   P3(a.x + 1.5 * d.x, a.y + 1.5 * d.y, a.z + 2.0),
                                                   P3(a.x + 2.0 * d.x, a.y + 2.0 * d.y, a.z + 6.0)};
            std::vector<double> const knots = Clamped(2, {0.5});
            qd_curve* record = my_allocate_nurb_curve(3, 2, (int)knots.size() - 1, nullptr);
            ASSERT_NE(nullptr, record) << k.name;
            for (size_t i = 0; i < points.size(); ++i)
                record->polygon->points[i] = points[i];
            for (size_t i = 0; i < knots.size(); ++i)
                record->knotvector->knots[i] = knots[i];
            GkBSplineCurve* quadratic = new (ctx) GkBSplineCurve(3, record);
            gkos_Free(record, nullptr);
            quadratic->SetOwner(bent);
            GkCurve* const old = bent->GetCurve();
            bent->SetCurve(quadratic);
            bent->SetInterval(GkExtent1d(0.0, 0.5));
            delete old;
        }
        GkFace* cached = nullptr;
        for (unsigned long i = 0; i < faces.GetSize() && !cached; ++i) {
            GkTA<GkEdge*> some(ctx);
            faces[i]->GetEdges(some);
            for (unsigned long j = 0; j < some.GetSize(); ++j)
                if (some[j] == bent)
                    cached = faces[i];
        }
        ASSERT_NE(nullptr, cached) << k.name;
        {
            GkExtent3d before, after;
            ASSERT_EQ(1000, cached->CalculateBoundingBox(before)) << k.name;
            ASSERT_NE(nullptr, GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_CURVE, bent->GetCurve())) << k.name;
            ASSERT_EQ(1000, cached->CalculateBoundingBox(after)) << k.name;
            ASSERT_FALSE(SameBits(before, after)) << k.name;
            // Dropped again but where the edit is its dropping.
            if (k.change != 5)
                GkCacheMgr::DeleteObjectsCache(GK_CACHE_CURVE, bent->GetCurve());
        }

        struct {
            unsigned long handed = 0;
        } counts;
        {
            GkBrepTreeReuse reuse(brep);
            GkBrepCache* cache = Held();
            ASSERT_NE(nullptr, cache) << k.name;
            ASSERT_TRUE(cache->FaceBoxesKept()) << k.name;
            GkExtent3d was;
            ASSERT_EQ(1000, cached->CalculateBoundingBox(was)) << k.name;
            std::vector<GkExtent3d> before(faces.GetSize());
            for (unsigned long i = 0; i < faces.GetSize(); ++i)
                ASSERT_EQ(1000, faces[i]->CalculateBoundingBox(before[i])) << k.name;
            GkVector3d const p = top->GetPoint();
            if (k.change == 1)
                top->SetPoint(GkVector3d(p.x + 0.125, p.y - 0.0625, p.z + 0.25));
            if (k.change == 2) {
                GkExtent1d const interval = line->GetInterval();
                line->SetInterval(GkExtent1d(interval.GetMin() - 0.5, interval.GetMax()));
            }
            if (k.change == 3) {
                GkLine* longer = new (ctx) GkLine(GkVector3d(-3, -3, -3), GkVector3d(1, 2, 3), 3, 0);
                longer->SetOwner(line);
                GkCurve* const old = line->GetCurve();
                line->SetCurve(longer);
                delete old;
            }
            if (k.change == 4)
                GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_CURVE, bent->GetCurve());
            if (k.change == 5)
                GkCacheMgr::DeleteObjectsCache(GK_CACHE_CURVE, bent->GetCurve());
            ASSERT_EQ(cache, GkCacheMgr::GetObjectCache(GK_CACHE_BREP, brep)) << k.name;
            GkExtent3d now;
            ASSERT_EQ(1000, cached->CalculateBoundingBox(now)) << k.name;
            if (k.change == 0 || k.change >= 4) {
                EXPECT_EQ(k.change != 0, !SameBits(was, now)) << k.name;
            }
            unsigned long changed = 0;
            for (unsigned long i = 0; i < faces.GetSize(); ++i) {
                GkExtent3d kept, fresh;
                ASSERT_EQ(1000, faces[i]->CalculateBoundingBox(fresh)) << k.name;
                changed += !SameBits(before[i], fresh);
                if (!cache->KeptFaceBox(faces[i], kept))
                    continue;
                ++counts.handed;
                EXPECT_TRUE(SameBits(kept, fresh)) << k.name << ", face " << i;
            }
            // Every edit but none changed a face's box: a box handed out
            // from before it would be wrong.
            EXPECT_EQ(k.change != 0, changed != 0) << k.name;
            GkExtent3d kept;
            if (k.change == 0 || k.change >= 4) {
                EXPECT_EQ(k.change == 0, cache->KeptFaceBox(cached, kept) != 0) << k.name;
            }
        }
        // Most faces are untouched by any one edit and still come from the build.
        EXPECT_GT(counts.handed, faces.GetSize() / 2) << k.name;
        // Out of the scope, the cache of the next build keeps none.
        GkCacheMgr::DeleteObjectsCache(GK_CACHE_BREP, brep);
        GkBrepCache* later = Held();
        ASSERT_NE(nullptr, later) << k.name;
        GkExtent3d kept;
        EXPECT_FALSE(later->FaceBoxesKept()) << k.name;
        EXPECT_EQ(0, later->KeptFaceBox(faces[0], kept)) << k.name;
    }
}

} // namespace
