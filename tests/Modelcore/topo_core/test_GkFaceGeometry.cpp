// Faces with geometry: the before-edit notice and the trimmed-surface cache,
// the bounding box by degree, and the collectors on a closed box.

#include "TopoCoreFixture.h"

#include "../support/GkTestSupport.h"
#include "../support/GkTopoBuilder.h"
#include "cache/GkCacheTestSurfaces.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkCacheMgr.h"
#include "GkExtent3d.h"
#include "GkSurfaceCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Passed as the last argument to the grid surfaces below; it ignores both inputs, so the grid gets
// zero wherever it is sampled.
double Flat(double, double)
{
    return 0.0;
}

// The post-edit notice comes first and must change nothing; only then does the pre-edit notice
// have to set the stale flag and drop the naturally trimmed flag.
TEST(GkFaceNotice, BeforeEditMarksTheTrimmedSurfaceCacheOutOfDate)
{
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* brep = new (ctx) GkBrep;
    GkFace* face = new (brep) GkFace;
    GkBSplineSurface* surface = gktest_MakeGridSurface(ctx, 3, 3, 2, 2, Flat);
    face->SetSurface(surface);
    // With the face as owner, deleting the face at the end also frees the surface, so there is no
    // separate delete for it here.
    surface->SetOwner(face);
    ctx.SetDoingBoolean(1); // the cache is then made without its tree
    GkCacheObj* made = GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_TRIM_SURFACE, surface);
    ASSERT_NE(nullptr, made);
    ASSERT_EQ(1, made->IsKindOf(GK_TYPE_SURFACE_CACHE));
    GkSurfaceCache* cache = static_cast<GkSurfaceCache*>(made);
    // Cleared by hand, so that a 1 read later can only come from a notice.
    cache->m_bStale = 0;

    face->SetIsNaturallyTrimmed(1);
    face->Notify(GK_NOTIFY_POST_EDIT, nullptr, nullptr);
    EXPECT_EQ(0, cache->m_bStale);
    EXPECT_EQ(1, face->IsNaturallyTrimmed());
    face->Notify(GK_NOTIFY_PRE_EDIT, nullptr, nullptr);
    EXPECT_EQ(1, cache->m_bStale);
    EXPECT_EQ(0, face->IsNaturallyTrimmed());

    // The face's notices pass flags and user indices on like every element's.
    GkFace* copy = new (brep) GkFace;
    // The two values differ, so a copy that mixed up the flags and the user index would fail.
    face->SetAllFlags(6);
    face->SetUserIndex2(77);
    face->Notify(GK_NOTIFY_COPY, copy, nullptr);
    EXPECT_EQ(6ul, copy->GetAllFlags());
    EXPECT_EQ(77ul, copy->GetUserIndex2());

    ctx.SetDoingBoolean(0);
    // Both faces were made through the brep, so they go while it still exists.
    delete copy;
    delete face; // with the surface it owns
    delete brep;
}

// The sheet deletes its faces, edges and vertices, while this fixture deletes the curves and the
// surface it attaches to them.
class FaceBox : public ::testing::Test {
protected:
    // A square face of the sheet spanning [0.2, 0.4]^2 in z = 0, its edges
    // carrying straight curves.
    FaceBox()
    {
        std::vector<GkVertex*> v = {sheet.Vertex(0.2, 0.2), sheet.Vertex(0.4, 0.2), sheet.Vertex(0.4, 0.4),
                                    sheet.Vertex(0.2, 0.4)};
        f = sheet.AddFace();
        TopoSheet::Loop loop = sheet.AddLoop(f, v);
        for (int i = 0; i < 4; ++i) {
            GkCurve* line = gktest::Line(sheet.ctx, v[i]->GetPoint(), v[(i + 1) % 4]->GetPoint());
            lines.push_back(line);
            loop.edges[i]->SetCurve(line);
            loop.edges[i]->SetInterval(line->GetNaturalInterval());
        }
        edges = loop.edges;
        // Deliberately unlike the square: a box taken over this domain starts near x = 0, one
        // taken from the corners at x = 0.2.
        f.face->SetUVDomain(GkExtent2d(GkVector2d(0, 0), GkVector2d(0.5, 1)));
    }
    ~FaceBox() override
    {
        // The sheet is destroyed after this body and still deletes the face and edges, so they
        // must let go of their geometry before it is freed. A test that set no surface leaves a
        // null pointer, which delete accepts.
        f.face->SetSurface(nullptr);
        delete surface;
        for (GkEdge* e : edges)
            e->SetCurve(nullptr);
        for (GkCurve* c : lines)
            delete c;
    }

    TopoSheet sheet;
    TopoSheet::Face f;
    std::vector<GkEdge*> edges;
    // Kept apart from the edges, so a curve that a test has detached from its edge is still
    // deleted.
    std::vector<GkCurve*> lines;
    GkBSplineSurface* surface = nullptr;
};

TEST_F(FaceBox, ARuledSurfaceTakesTheBoxOfVerticesAndEdges)
{
    surface = gktest_MakeGridSurface(sheet.ctx, 1, 3, 2, 2, Flat);
    f.face->SetSurface(surface);
    GkExtent3d box;
    EXPECT_EQ(1000, f.face->CalculateBoundingBox(box));
    EXPECT_NEAR(0.2, box.GetMin().x, 1e-12);
    EXPECT_NEAR(0.2, box.GetMin().y, 1e-12);
    EXPECT_NEAR(0.4, box.GetMax().x, 1e-12);
    EXPECT_NEAR(0.4, box.GetMax().y, 1e-12);
    EXPECT_NEAR(0.0, box.GetMax().z, 1e-12);

    // An edge without a curve fails and leaves the caller's box alone.
    edges[2]->SetCurve(nullptr);
    // A box at one point well away from the square, so a partial result written to it would show.
    GkExtent3d kept(GkVector3d(5, 5, 5));
    ReportCapture reports;
    EXPECT_NE(1000, f.face->CalculateBoundingBox(kept));
    EXPECT_EQ(5.0, kept.GetMin().x);
    EXPECT_EQ(1u, reports.codes.size());
}

TEST_F(FaceBox, AnotherSurfaceTakesItsBoxOverTheDomain)
{
    surface = gktest_MakeGridSurface(sheet.ctx, 3, 3, 2, 2, Flat);
    f.face->SetSurface(surface);
    GkExtent3d box;
    EXPECT_EQ(1000, f.face->CalculateBoundingBox(box));
    // Not the corners' box: the surface's over the face's UV domain.
    GkExtent3d expected;
    // The same computation asked of the surface directly, which is why the comparisons below can
    // be exact.
    ASSERT_EQ(1000, surface->CalculateBoundingBox(f.face->GetUVDomain(), &expected, nullptr, nullptr));
    EXPECT_LT(box.GetMin().x, 0.01);
    EXPECT_GT(box.GetMax().y, 0.99);
    EXPECT_EQ(expected.GetMin().x, box.GetMin().x);
    EXPECT_EQ(expected.GetMax().x, box.GetMax().x);
    EXPECT_EQ(expected.GetMax().y, box.GetMax().y);
}

TEST_F(FaceBox, AFaceWithoutASurfaceHasNoBox)
{
    ReportCapture reports;
    GkExtent3d box;
    // The returned code and the reported one differ: the caller gets 1006, the report carries
    // 1005.
    EXPECT_EQ(1006, f.face->CalculateBoundingBox(box));
    EXPECT_EQ(1, reports.Count(1005));
}

class UnitBox : public ::testing::Test {
protected:
    // The ASSERT macros need a function returning void, so this work can't sit in a constructor.
    // If one fails, TearDown still runs, and box may then be null.
    void SetUp() override
    {
        gktest::TopoImageSpec spec = gktest::UnitBoxSpec(ctx);
        box = gktest::BuildBrep(ctx, spec);
        ASSERT_NE(nullptr, box);
        ASSERT_EQ(1000, box->GetFaces(faces));
        ASSERT_EQ(6u, faces.GetSize());
    }
    void TearDown() override { delete box; }

    GkContext ctx{1000, 200, 200, 200};
    GkBrep* box = nullptr;
    // Declared after ctx, which it is built with, so it is destroyed before it.
    GkTA<GkFace*> faces{ctx};
};

TEST_F(UnitBox, EveryLevelFindsItsBrep)
{
    GkRegion* infinite = box->GetInfiniteRegion();
    EXPECT_EQ(box, infinite->GetBrep());
    GkShell* outer = static_cast<GkShell*>(infinite->GetList());
    EXPECT_EQ(box, outer->GetBrep());
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        EXPECT_EQ(box, faces[i]->GetBrep());
        EXPECT_EQ(outer, faces[i]->GetUpwardFaceuse()->GetShell());
    }
    GkVector3d centroid;
    ReportCapture reports;
    double area = 0, volume = 0;
    EXPECT_EQ(1001, infinite->ComputeProperties(GkVector3d(0, 0, 0), area, volume, centroid, nullptr));
}

TEST_F(UnitBox, TheBrepFollowsTheTypeTable)
{
    EXPECT_EQ(GK_TYPE_BREP, box->GetType());
    // Entries that are not a kind of brep are compared too, so a wrong yes fails as well as a
    // wrong no.
    for (GkTopoTypeEntry const& e : gktopo_TypeTable)
        EXPECT_EQ(gktopo_TypeIsKindOf(GK_TYPE_BREP, e.id), box->IsKindOf(e.id)) << e.id;
}

TEST_F(UnitBox, RegionsAndShellsListTheSixFaces)
{
    GkRegion* rb[4];
    GkTA<GkRegion*> regions(4, rb, 0);
    box->GetRegions(regions);
    ASSERT_EQ(2u, regions.GetSize());
    GkFace* fb[8];
    GkTA<GkFace*> listed(8, fb, 0);
    for (unsigned long r = 0; r < 2; ++r) {
        // The array is not emptied between regions, so the second pass also shows that results
        // don't pile up: 6, not 12.
        regions[r]->GetFaces(listed);
        EXPECT_EQ(6u, listed.GetSize());
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            unsigned long at;
            EXPECT_EQ(1, listed.FindElement(faces[i], at));
        }
    }
}

TEST_F(UnitBox, FacesMeetTheirFourNeighbours)
{
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkFace* fb[8];
        GkTA<GkFace*> near(8, fb, 0);
        faces[i]->GetAdjacentFaces(near);
        // Six faces less the face itself and the opposite one, which shares no edge with it, leave
        // 4.
        EXPECT_EQ(4u, near.GetSize());
        unsigned long at;
        EXPECT_EQ(0, near.FindElement(faces[i], at));

        // Made anew for each face, so the text searched holds only that face's dump.
        ReportCapture reports;
        faces[i]->Dump();
        EXPECT_NE(std::string::npos, reports.Text().find(",  # Edges = 4, # Vertices = 4\n"));
    }
    // The outside of the box is one connected sheet of faceuses.
    GkFaceuse* ub[8];
    GkTA<GkFaceuse*> reached(8, ub, 0);
    GkFaceuse* start = faces[0]->GetUpwardFaceuse();
    EXPECT_EQ(1000, start->CollectAdjacentFaceuses(reached));
    // Six outer faceuses less the start leave 5. That includes the opposite face's, so the walk
    // has to go on past the direct neighbours.
    EXPECT_EQ(5u, reached.GetSize());
    for (unsigned long i = 0; i < reached.GetSize(); ++i) {
        EXPECT_NE(start, reached[i]);
        EXPECT_EQ(start->GetShell(), reached[i]->GetShell());
    }
}

} // namespace
