// The tessellator that leaves its B-rep untouched: the caller's B-rep reads
// back bit for bit the same, the output is watertight and the same again on
// a second run.

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkUberTess.h"
#include "GkVertex.h"
#include "support/GkSlotIndex.h"
#include "support/GkSolidFixtures.h"
#include "support/TessCollect.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

// Everything of a B-rep the tessellator might write: counts, tolerances,
// flags, marks, user indices and trim curves.
struct BrepState {
    std::vector<std::tuple<unsigned long, unsigned long, unsigned long, unsigned long, unsigned long>> words;
    std::vector<double> tolerances;
    std::vector<const void*> trims;
    size_t faces = 0, edges = 0, vertices = 0;

    static void Words(BrepState& s, GkTopology* t)
    {
        s.words.emplace_back(t->GetAllFlags(), t->GetMarkWord(), t->GetMark2Word(), t->GetUserIndex1(),
                             t->GetUserIndex2());
    }
    explicit BrepState(GkBrep* brep)
    {
        GkTA<GkFace*> f(0, nullptr, 0);
        GkTA<GkEdge*> e(0, nullptr, 0);
        GkTA<GkVertex*> v(0, nullptr, 0);
        brep->GetFaces(f);
        brep->GetEdges(e);
        brep->GetVertices(v);
        faces = f.GetSize();
        edges = e.GetSize();
        vertices = v.GetSize();
        for (unsigned long i = 0; i < f.GetSize(); ++i) {
            Words(*this, f[i]);
            tolerances.push_back(f[i]->GetTolerance());
        }
        for (unsigned long i = 0; i < e.GetSize(); ++i) {
            Words(*this, e[i]);
            tolerances.push_back(e[i]->GetTolerance());
            GkTA<GkEdgeuse*> uses(0, nullptr, 0);
            e[i]->GetEdgeuses(uses);
            for (unsigned long k = 0; k < uses.GetSize(); ++k) {
                Words(*this, uses[k]);
                trims.push_back(uses[k]->GetUVTrimCurvePointer());
            }
        }
        for (unsigned long i = 0; i < v.GetSize(); ++i) {
            Words(*this, v[i]);
            tolerances.push_back(v[i]->GetTolerance());
        }
        tolerances.push_back(brep->GetTolerance());
        words.emplace_back(brep->GetEditInProgress(), brep->GetMakeComposites(), 0, 0, 0);
    }
    bool operator==(const BrepState& o) const
    {
        return words == o.words && tolerances == o.tolerances && trims == o.trims && faces == o.faces &&
               edges == o.edges && vertices == o.vertices;
    }
};

struct FaceCounter : public gktest::TessCollector {
    GkStatus StartFaceTess(GkFace*, GkFace*) override
    {
        ++tessStarts;
        return 1000;
    }
    GkStatus EndFaceTess(int failed) override
    {
        ++tessEnds;
        tessFailed += failed;
        return 1000;
    }
    int tessStarts = 0, tessEnds = 0, tessFailed = 0;
};

TEST(UberTess, SlotOrderIsFixed)
{
    EXPECT_SLOT(10, &GkUberTess::Phase3DeleteFacePolygons);
    EXPECT_SLOT(11, &GkUberTess::Phase2CreateFacePolygonsPoly);
}

TEST(UberTess, CallersBrepIsUnchangedAndTwoRunsGiveTheSameOutput)
{
    GkContext context(1000, 200, 200, 200);
    GkBrep* brep = gktest::cylinder(context, GkVector3d(0, 0, 0), 2.0, 1.0);
    ASSERT_NE(nullptr, brep);
    const BrepState before(brep);
    GkCurveTessDriver curve(0, 0.01, 0.0, 0.0, 0.0001, 0);
    GkSurfaceTessDriver surface(0.01, 0.0, 0.0, 0.0, 0.001, 0.0);
    std::vector<gktest::TessTriangle> first;
    for (int run = 0; run < 2; ++run) {
        GkUberTess tess(context, curve, surface);
        FaceCounter sink;
        int failed = -1;
        ASSERT_EQ(1000, tess.UberTessellation(brep, failed, nullptr, sink));
        EXPECT_EQ(0, failed);
        EXPECT_EQ(3, sink.tessStarts);
        EXPECT_EQ(3, sink.tessEnds);
        EXPECT_EQ(0, sink.tessFailed);
        // The caller completes the output.
        EXPECT_EQ(0, sink.completed);
        gktest::TessSides sides = gktest::CheckSides(sink.triangles);
        EXPECT_EQ(0, sides.unpaired);
        EXPECT_EQ(0, sides.doubled);
        EXPECT_TRUE(BrepState(brep) == before);
        if (run == 0) {
            first = sink.triangles;
            continue;
        }
        ASSERT_EQ(first.size(), sink.triangles.size());
        for (size_t i = 0; i < first.size(); ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(gktest::Key(first[i].p[k]), gktest::Key(sink.triangles[i].p[k]));
    }
    // The caller's B-rep is the caller's to delete.
    delete brep;
}

TEST(UberTess, NullBrepAndFlaggedFaces)
{
    GkContext context(1000, 200, 200, 200);
    GkCurveTessDriver curve(0, 0.01, 0.0, 0.0, 0.0001, 0);
    GkSurfaceTessDriver surface(0.01, 0.0, 0.0, 0.0, 0.001, 0.0);
    GkUberTess tess(context, curve, surface);
    FaceCounter sink;
    int failed = -1;
    EXPECT_EQ(1006, tess.UberTessellation(nullptr, failed, nullptr, sink));
    EXPECT_EQ(0, failed);
    GkBrep* brep = gktest::box(context, GkVector3d(0, 0, 0), 1.0);
    GkTA<GkFace*> faces(context);
    brep->GetFaces(faces);
    faces[0]->SetFlag(16384);
    ASSERT_EQ(1000, tess.UberTessellation(brep, failed, nullptr, sink));
    EXPECT_EQ(5, sink.tessStarts);
    EXPECT_EQ(10u, sink.triangles.size());
    delete brep;
}

} // namespace
