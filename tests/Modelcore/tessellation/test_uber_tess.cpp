// The tessellator that leaves its B-rep untouched: the caller's B-rep reads
// back bit for bit the same, the output is watertight and the same again on
// a second run, and covering edges split as the B-rep's edges would.

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkPoly.h"
#include "GkSurface.h"
#include "GkUberTess.h"
#include "GkVertex.h"
#include "boolean/BooleanFixtures.h"
#include "support/GkSlotIndex.h"
#include "support/GkSolidFixtures.h"
#include "support/TessCollect.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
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

struct UberRun {
    explicit UberRun(double chord = 0.01)
        : context(1000, 200, 200, 200), curve(0, chord, 0.0, 0.0, 0.0001, 0), surface(chord, 0.0, 0.0, 0.0, 0.001, 0.0)
    {
    }
    GkContext context;
    GkCurveTessDriver curve;
    GkSurfaceTessDriver surface;
};

std::set<gktest::TessKey> Corners(const std::vector<gktest::TessTriangle>& triangles)
{
    std::set<gktest::TessKey> corners;
    for (auto const& t : triangles)
        for (int k = 0; k < 3; ++k)
            corners.insert(gktest::Key(t.p[k]));
    return corners;
}

TEST(UberTess, ClosedSolidsAreWatertightLeftUnchangedAndMeshedAlikeTwice)
{
    struct Case {
        const char* name;
        GkBrep* (*make)(const GkContext&);
        int faces;
        long euler; // 2 - 2 genus
    } const cases[] = {
        {"cube", [](const GkContext& c) { return gktest::box(c, GkVector3d(0, 0, 0), 1.0); }, 6, 2},
        {"cylinder", [](const GkContext& c) { return gktest::cylinder(c, GkVector3d(0, 0, 0), 2.0, 1.0); }, 3, 2},
        {"torus", [](const GkContext& c) { return gktest::bsplineTorus(c, 6); }, 36, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UberRun run;
        std::unique_ptr<GkBrep> brep(c.make(run.context));
        ASSERT_NE(nullptr, brep);
        const BrepState before(brep.get());
        std::vector<gktest::TessTriangle> first;
        // The second run reuses the tessellator: nothing of the first may
        // carry over.
        GkUberTess tess(run.context, run.curve, run.surface);
        for (int pass = 0; pass < 2; ++pass) {
            FaceCounter sink;
            int failed = -1;
            ASSERT_EQ(1000, tess.UberTessellation(brep.get(), failed, nullptr, sink));
            EXPECT_EQ(0, failed);
            EXPECT_EQ(c.faces, sink.tessStarts);
            EXPECT_EQ(c.faces, sink.tessEnds);
            EXPECT_EQ(0, sink.tessFailed);
            // The caller completes the output.
            EXPECT_EQ(0, sink.completed);
            gktest::TessSides sides = gktest::CheckSides(sink.triangles);
            EXPECT_EQ(0, sides.unpaired);
            EXPECT_EQ(0, sides.doubled);
            EXPECT_EQ(c.euler, (long)Corners(sink.triangles).size() - sides.sides + (long)sink.triangles.size());
            EXPECT_GT(gktest::Volume(sink.triangles), 0.0);
            EXPECT_TRUE(BrepState(brep.get()) == before);
            if (std::string(c.name) == "cube") {
                EXPECT_NEAR(6.0, gktest::Area(sink.triangles), 1e-12);
            }
            if (pass == 0) {
                first = sink.triangles;
                continue;
            }
            ASSERT_EQ(first.size(), sink.triangles.size());
            for (size_t i = 0; i < first.size(); ++i)
                for (int k = 0; k < 3; ++k)
                    EXPECT_EQ(gktest::Key(first[i].p[k]), gktest::Key(sink.triangles[i].p[k]));
        }
    }
}

TEST(UberTess, PolygonBrepOutputPairsEverySide)
{
    UberRun run;
    std::unique_ptr<GkBrep> brep(gktest::cylinder(run.context, GkVector3d(0, 0, 0), 2.0, 1.0));
    GkUberTess tess(run.context, run.curve, run.surface);
    gktest::TessCollector sink;
    sink.SetOutputType(GK_POLYOUT_POLYBREP);
    int failed = -1;
    ASSERT_EQ(1000, tess.UberTessellation(brep.get(), failed, nullptr, sink));
    EXPECT_EQ(0, failed);
    std::unique_ptr<GkPolyBrep> polygons(tess.Get3DPolyBrep());
    tess.Set3DPolyBrep(nullptr);
    ASSERT_NE(nullptr, polygons);
    EXPECT_EQ(1000, polygons->ValidatePointers());
    GkTA<GkPolyFace*> faces(run.context);
    polygons->GetPolyFaces(faces);
    std::vector<gktest::TessTriangle> triangles;
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkTA<GkPolyEdge*> edges(run.context);
        faces[i]->GetPolyEdges(edges);
        ASSERT_EQ(3u, edges.GetSize());
        gktest::TessTriangle t;
        for (int k = 0; k < 3; ++k)
            t.p[k] = edges[k]->GetStartPoint();
        triangles.push_back(t);
    }
    gktest::TessSides sides = gktest::CheckSides(triangles);
    EXPECT_EQ(0, sides.unpaired);
    EXPECT_EQ(0, sides.doubled);
    EXPECT_EQ(2, (long)Corners(triangles).size() - sides.sides + (long)triangles.size());
}

// The faces come out joined: every side has its partner and every corner
// is one vertex for all faces meeting there, before anything is sewn, at
// the poles of a ball too, where the face's boundary runs along a side of
// its parameter box that has no length; a later run into a fresh polygon
// B-rep shares nothing with an earlier one.
TEST(UberTess, PolygonBrepOutputIsJoinedAsItIsMade)
{
    UberRun run;
    std::unique_ptr<GkBrep> cylinder(gktest::cylinder(run.context, GkVector3d(0, 0, 0), 2.0, 1.0));
    std::unique_ptr<GkBrep> box(gktest::box(run.context, GkVector3d(5, 0, 0), 1.0));
    std::unique_ptr<GkBrep> ball(gktest::Ball(run.context, GkVector3d(10, 0, 0), 1.0));
    ASSERT_NE(nullptr, ball);
    // Each solid's mesh stays inside its own slab of x.
    const struct {
        GkBrep* brep;
        double low, high;
    } cases[] = {{cylinder.get(), -2.0, 2.0}, {box.get(), 4.5, 5.5}, {ball.get(), 9.0, 11.0}};
    GkUberTess tess(run.context, run.curve, run.surface);
    for (const auto& c : cases) {
        GkBrep* brep = c.brep;
        SCOPED_TRACE(c.low);
        gktest::TessCollector sink;
        sink.SetOutputType(GK_POLYOUT_POLYBREP);
        int failed = -1;
        ASSERT_EQ(1000, tess.UberTessellation(brep, failed, nullptr, sink));
        EXPECT_EQ(0, failed);
        std::unique_ptr<GkPolyBrep> polygons(tess.Get3DPolyBrep());
        tess.Set3DPolyBrep(nullptr);
        ASSERT_NE(nullptr, polygons);
        EXPECT_EQ(1000, polygons->ValidatePointers());
        GkTA<GkPolyFace*> faces(run.context);
        GkTA<GkPolyEdge*> edges(run.context);
        GkTA<GkPolyVertex*> vertices(run.context);
        polygons->GetPolyFaces(faces);
        polygons->GetPolyEdges(edges);
        polygons->GetPolyVertices(vertices);
        ASSERT_GT(faces.GetSize(), 0u);
        for (unsigned long i = 0; i < edges.GetSize(); ++i) {
            ASSERT_FALSE(edges[i]->IsLamina());
            GkPolyEdge* partner = edges[i]->GetRadial();
            EXPECT_EQ(edges[i]->GetStartVertex(), partner->GetEndVertex());
            EXPECT_EQ(edges[i]->GetEndVertex(), partner->GetStartVertex());
        }
        EXPECT_EQ(2, (long)vertices.GetSize() - (long)edges.GetSize() / 2 + (long)faces.GetSize());
        for (unsigned long i = 0; i < vertices.GetSize(); ++i) {
            EXPECT_GE(vertices[i]->GetPoint().x, c.low - 1e-12);
            EXPECT_LE(vertices[i]->GetPoint().x, c.high + 1e-12);
        }
    }
}

TEST(UberTess, OneFaceOfTheListIsOutputAlone)
{
    UberRun run;
    std::unique_ptr<GkBrep> brep(gktest::box(run.context, GkVector3d(0, 0, 0), 1.0));
    GkTA<GkFace*> all(run.context);
    brep->GetFaces(all);
    GkTA<GkFace*> one(run.context);
    one.Add(all[2]);
    GkUberTess tess(run.context, run.curve, run.surface);
    FaceCounter sink;
    int failed = -1;
    ASSERT_EQ(1000, tess.UberTessellation(brep.get(), failed, &one, sink));
    EXPECT_EQ(1, sink.tessStarts);
    EXPECT_EQ(2u, sink.triangles.size());
    EXPECT_NEAR(1.0, gktest::Area(sink.triangles), 1e-12);
}

// The open and short sides the output counts are those a walk over the
// mesh finds: none for a closed box, the four sides of one face of it (or
// of three faces) meshed alone; a mesh the caller hands in is not counted.
TEST(UberTess, OutputCountsTheOpeningsAWalkFinds)
{
    UberRun run;
    std::unique_ptr<GkBrep> brep(gktest::box(run.context, GkVector3d(0, 0, 0), 1.0));
    GkTA<GkFace*> all(run.context);
    brep->GetFaces(all);
    GkTA<GkFace*> one(run.context), three(run.context);
    one.Add(all[2]);
    for (unsigned long i = 0; i < 3; ++i)
        three.Add(all[i]);
    const struct {
        const char* name;
        GkTA<GkFace*>* faces;
        bool open;
    } cases[] = {{"the box", nullptr, false}, {"one face", &one, true}, {"three faces", &three, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GkUberTess tess(run.context, run.curve, run.surface);
        gktest::TessCollector sink;
        sink.SetOutputType(GK_POLYOUT_POLYBREP);
        int failed = -1;
        ASSERT_EQ(1000, tess.UberTessellation(brep.get(), failed, c.faces, sink));
        int open = -1;
        ASSERT_EQ(1, tess.GetOutputOpenings(open));
        std::unique_ptr<GkPolyBrep> polygons(tess.Get3DPolyBrep());
        ASSERT_NE(nullptr, polygons);
        GkTA<GkPolyEdge*> edges(run.context);
        polygons->GetPolyEdges(edges);
        unsigned long lamina = 0;
        for (unsigned long i = 0; i < edges.GetSize(); ++i)
            lamina += edges[i]->IsLamina() ? 1 : 0;
        EXPECT_EQ(c.open, lamina > 0);
        EXPECT_EQ(c.open ? 1 : 0, open);
        tess.Set3DPolyBrep(nullptr);
        EXPECT_EQ(0, tess.GetOutputOpenings(open));
        // A polygon B-rep of the caller's is not the output's own.
        tess.Set3DPolyBrep(polygons.get());
        EXPECT_EQ(0, tess.GetOutputOpenings(open));
        tess.Set3DPolyBrep(nullptr);
    }
}

// The links of the tessellator: every key keeps its value through removals
// of keys before it on its probe run and through the table's growth, a
// removed key is gone until set again, and emptying leaves nothing.
TEST(UberTess, LinkMapKeepsEveryKeyThroughRemovalsAndGrowth)
{
    GkTessLinkMap map;
    std::vector<long> keys(5000);
    auto key = [&](size_t i) { return static_cast<const void*>(&keys[i]); };
    auto value = [&](size_t i) { return reinterpret_cast<void*>(uintptr_t(i + 1)); };
    EXPECT_EQ(nullptr, map.GetValueAt(key(0)));
    EXPECT_EQ(0, map.RemoveKey(key(0)));
    for (size_t i = 0; i < keys.size(); ++i)
        map.SetAt(key(i), value(i));
    EXPECT_EQ(keys.size(), map.GetCount());
    for (size_t i = 0; i < keys.size(); i += 3)
        EXPECT_EQ(1, map.RemoveKey(key(i)));
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(i % 3 == 0 ? nullptr : value(i), map.GetValueAt(key(i))) << i;
    // Set again over the removed places, and a value replaced in place.
    for (size_t i = 0; i < keys.size(); i += 6)
        map.SetAt(key(i), value(i));
    map.SetAt(key(1), value(7));
    for (size_t i = 0; i < keys.size(); ++i) {
        void* const expected = i == 1 ? value(7) : i % 3 == 0 && i % 6 != 0 ? nullptr : value(i);
        EXPECT_EQ(expected, map.GetValueAt(key(i))) << i;
    }
    EXPECT_EQ(keys.size() - keys.size() / 6, map.GetCount());
    map.RemoveAll();
    EXPECT_EQ(0u, map.GetCount());
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(nullptr, map.GetValueAt(key(i)));
    map.SetAt(key(4), value(4));
    EXPECT_EQ(value(4), map.GetValueAt(key(4)));
    // Given back, the table holds nothing and serves again from empty.
    map.Release();
    EXPECT_EQ(0u, map.GetCount());
    EXPECT_EQ(nullptr, map.GetValueAt(key(4)));
    EXPECT_EQ(0, map.RemoveKey(key(4)));
    for (size_t i = 0; i < keys.size(); i += 2)
        map.SetAt(key(i), value(i));
    EXPECT_EQ(keys.size() / 2, map.GetCount());
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(i % 2 == 0 ? value(i) : nullptr, map.GetValueAt(key(i))) << i;
}

// A face whose polygons cannot be made is left out of the mesh; the run
// must say so, or a caller summing the mesh gets a wrong answer as a success.
struct FailingFaceTess : public GkUberTess {
    using GkUberTess::GkUberTess;
    long Phase2CreateFacePolygonsPoly(GkFace* face, GkPolyFace* coveringFace) override
    {
        if (face == victim)
            return 1001;
        return GkUberTess::Phase2CreateFacePolygonsPoly(face, coveringFace);
    }
    GkFace* victim = nullptr;
};

TEST(UberTess, AFaceThatFailsItsPolygonsFailsTheRun)
{
    UberRun run;
    std::unique_ptr<GkBrep> brep(gktest::box(run.context, GkVector3d(0, 0, 0), 1.0));
    GkTA<GkFace*> all(run.context);
    brep->GetFaces(all);
    for (int fail = 0; fail < 2; ++fail) {
        FailingFaceTess tess(run.context, run.curve, run.surface);
        tess.victim = fail ? all[3] : nullptr;
        FaceCounter sink;
        int failed = -1;
        ASSERT_EQ(1000, tess.UberTessellation(brep.get(), failed, nullptr, sink));
        EXPECT_EQ(fail, failed);
        EXPECT_EQ(fail, sink.tessFailed);
        EXPECT_EQ(6, sink.tessEnds);
        EXPECT_EQ(12u - 2u * fail, sink.triangles.size());
    }
}

// The tessellator bound to a B-rep without a run, so that the covering
// polygon B-rep can be built and split by hand.
struct CoverTess : public GkUberTess {
    using GkUberTess::GkUberTess;
    void Bind(GkBrep* brep) { m_pBrep = brep; }
    unsigned long SegmentLinks() const { return m_segmentCover.GetCount(); }
};

// A B-rep's covering poly B-rep, built by Cover.
class UberCover : public ::testing::Test {
protected:
    long Cover(GkBrep* made)
    {
        brep.reset(made);
        tess.Bind(made);
        brep->GetFaces(faces);
        brep->GetVertices(vertices);
        return tess.CreateCoveringPolyBrep(faces, vertices, edges, coveringFaces);
    }

    UberRun run;
    std::unique_ptr<GkBrep> brep;
    CoverTess tess{run.context, run.curve, run.surface};
    GkTA<GkFace*> faces{run.context};
    GkTA<GkVertex*> vertices{run.context};
    GkTA<GkPolyEdge*> edges{run.context};
    GkTA<GkPolyFace*> coveringFaces{run.context};
};

TEST_F(UberCover, CoveringEdgesSplitWithTheirPartnersAndKeepTheirStretches)
{
    ASSERT_EQ(1000, Cover(gktest::box(run.context, GkVector3d(0, 0, 0), 1.0)));
    EXPECT_EQ(6u, coveringFaces.GetSize());
    ASSERT_EQ(24u, edges.GetSize());
    GkPolyEdge* reversed = nullptr;
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        TessAux* record = tess.GetTessAux(edges[i]);
        ASSERT_NE(nullptr, record);
        EXPECT_EQ(0.0, record->m_stretch.GetMin());
        EXPECT_EQ(1.0, record->m_stretch.GetMax());
        // Every edge of the cube has its two faces' covering edges in one ring.
        ASSERT_NE(nullptr, edges[i]->GetRadial());
        EXPECT_EQ(edges[i], edges[i]->GetRadial()->GetRadial());
        if (!reversed && record->m_pEdgeuse->GetOrientation() == 2)
            reversed = edges[i];
    }
    ASSERT_NE(nullptr, reversed);
    GkPolyEdge* partner = reversed->GetRadial();
    GkEdge* edge = tess.GetTessAux(reversed)->m_pEdgeuse->GetEdge();
    const GkExtent1d interval = edge->GetInterval();
    GkPolyEdge* first = nullptr;
    GkPolyEdge* second = nullptr;
    GkPolyVertex* vertex = nullptr;
    // Within the start vertex's tolerance nothing is split.
    const double atEnd = reversed->GetStartVertex()->GetPoint() == edge->GetStartVertex()->GetPoint()
                             ? interval.GetMin()
                             : interval.GetMax();
    ASSERT_EQ(1000, tess.MakeVertexSplitPolyEdge3D(nullptr, reversed, atEnd, first, second, vertex));
    EXPECT_EQ(nullptr, first);
    EXPECT_EQ(nullptr, second);
    EXPECT_EQ(nullptr, vertex);
    // A quarter along the edge is three quarters along the reversed use.
    ASSERT_EQ(1000, tess.MakeVertexSplitPolyEdge3D(nullptr, reversed, interval.Evaluate(0.25), first, second, vertex));
    ASSERT_NE(nullptr, vertex);
    EXPECT_EQ(reversed, second);
    EXPECT_EQ(reversed->GetCCWPolyEdge(), first);
    EXPECT_EQ(0.0, tess.GetTessAux(reversed)->m_stretch.GetMin());
    EXPECT_EQ(0.75, tess.GetTessAux(reversed)->m_stretch.GetMax());
    EXPECT_EQ(0.75, tess.GetTessAux(first)->m_stretch.GetMin());
    EXPECT_EQ(1.0, tess.GetTessAux(first)->m_stretch.GetMax());
    // The partner runs the edge's way: its pieces meet at the same vertex.
    EXPECT_EQ(0.25, tess.GetTessAux(partner)->m_stretch.GetMax());
    EXPECT_EQ(vertex, partner->GetEndVertex());
    EXPECT_EQ(0.25, tess.GetTessAux(partner->GetCCWPolyEdge())->m_stretch.GetMin());
    EXPECT_EQ(first, partner->GetRadial());
    EXPECT_EQ(partner->GetCCWPolyEdge(), reversed->GetRadial());
    EXPECT_EQ(1000, tess.GetCoverPolyBrep()->ValidatePointers());
}

// The trim curve's point at a record's stretch end, worked out afresh.
GkVector3d FreshEndPoint(const TessAux& record, double fraction)
{
    GkVector3d point;
    EXPECT_EQ(1000, record.m_pTrim->EvaluatePoint(record.GetTrimParameter(fraction), point));
    point.z = 0.0;
    return point;
}

TEST_F(UberCover, ACoveringEdgesParameterPointsFollowItsStretchThroughSplits)
{
    ASSERT_EQ(1000, Cover(gktest::cylinder(run.context, GkVector3d(0, 0, 0), 2.0, 1.0)));
    // A circle's covering edge on the side: its trim runs across the face.
    GkPolyEdge* E = nullptr;
    for (unsigned long i = 0; i < edges.GetSize() && !E; ++i) {
        TessAux* record = tess.GetTessAux(edges[i]);
        if (record && record->m_pTrim && edges[i]->GetStartVertex() == edges[i]->GetEndVertex() &&
            record->m_pEdgeuse->GetFace()->GetSurface()->GetType() == 15013)
            E = edges[i];
    }
    ASSERT_NE(nullptr, E);
    auto expectFresh = [](const TessAux* record) {
        for (double fraction : {0.0, 1.0}) {
            GkVector3d point;
            ASSERT_EQ(1000, record->NormalizedEvaluateUV(fraction, point));
            const GkVector3d fresh = FreshEndPoint(*record, fraction);
            EXPECT_EQ(fresh.x, point.x) << fraction;
            EXPECT_EQ(fresh.y, point.y) << fraction;
            EXPECT_EQ(0.0, point.z);
        }
    };
    TessAux* R = tess.GetTessAux(E);
    expectFresh(R);
    GkVector3d wholeEnd;
    ASSERT_EQ(1000, R->NormalizedEvaluateUV(1.0, wholeEnd));
    const GkExtent1d interval = R->m_pEdgeuse->GetEdge()->GetInterval();
    GkPolyEdge* first = nullptr;
    GkPolyEdge* second = nullptr;
    GkPolyVertex* vertex = nullptr;
    ASSERT_EQ(1000, tess.MakeVertexSplitPolyEdge3D(nullptr, E, interval.Evaluate(0.3), first, second, vertex));
    ASSERT_NE(nullptr, vertex);
    // Each piece's ends, the one that moved included, are those of its
    // stretch now, and so are the partner's pieces.
    GkTA<GkPolyEdge*> pieces(run.context);
    E->GetAllRadials(pieces);
    ASSERT_GE(pieces.GetSize(), 1u);
    for (unsigned long i = 0, n = pieces.GetSize(); i < n; ++i)
        pieces.Add(pieces[i]->GetCCWPolyEdge());
    for (unsigned long i = 0; i < pieces.GetSize(); ++i) {
        TessAux* record = tess.GetTessAux(pieces[i]);
        ASSERT_NE(nullptr, record);
        expectFresh(record);
    }
    GkVector3d pieceEnd;
    ASSERT_EQ(1000, R->NormalizedEvaluateUV(1.0, pieceEnd));
    EXPECT_NE(wholeEnd.x, pieceEnd.x);
    // Given its whole stretch back (as a merge does), its end is the
    // whole edgeuse's end again.
    R->m_stretch = GkExtent1d(0.0, 1.0);
    expectFresh(R);
    GkVector3d mergedEnd;
    ASSERT_EQ(1000, R->NormalizedEvaluateUV(1.0, mergedEnd));
    EXPECT_EQ(wholeEnd.x, mergedEnd.x);
    EXPECT_EQ(wholeEnd.y, mergedEnd.y);
}

TEST_F(UberCover, AFacePolygonLoopOfOneCoveringEdgeFailsTheFace)
{
    ASSERT_EQ(1000, Cover(gktest::cylinder(run.context, GkVector3d(0, 0, 0), 2.0, 1.0)));
    // A cap is bounded by one circle: one covering edge until it is cut.
    for (unsigned long i = 0; i < faces.GetSize(); ++i) {
        GkTA<GkPolyEdge*> own(run.context);
        coveringFaces[i]->GetPolyEdges(own);
        if (own.GetSize() != 1)
            continue;
        ASSERT_EQ(1000, tess.CreateFaceTessCache(faces[i]));
        GkPolyBrep* polygon = nullptr;
        GkPolyFace* polygonFace = nullptr;
        EXPECT_EQ(1001, tess.MakePolygonPoly(faces[i], tess.GetCoverPolyBrep(), coveringFaces[i], 1e-9, polygon,
                                             polygonFace));
        EXPECT_EQ(nullptr, polygon);
        return;
    }
    FAIL() << "no cap found";
}

TEST_F(UberCover, DeletingAFacesPolygonsForgetsItsSegmentsAndKeepsTheOthers)
{
    ASSERT_EQ(1000, Cover(gktest::box(run.context, GkVector3d(0, 0, 0), 1.0)));
    // Two faces of the cube with their boundary segments, linked to their
    // covering edges both ways.
    std::vector<GkPolyEdge*> segments[2];
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(1000, tess.CreateFaceTessCache(faces[k]));
        ASSERT_EQ(1000, tess.CreateFaceUVSegmentsPoly(faces[k], tess.GetCoverPolyBrep(), coveringFaces[k]));
        int changed = 0;
        ASSERT_EQ(1000, tess.RefineFaceUVSegmentsPoly(faces[k], coveringFaces[k], changed));
        GkPolyBrep* polygon = tess.GetFaceCache(faces[k])->GetFacePolygon();
        ASSERT_NE(nullptr, polygon);
        GkTA<GkPolyEdge*> own(run.context);
        polygon->GetPolyEdges(own);
        for (unsigned long i = 0; i < own.GetSize(); ++i) {
            GkPolyEdge* cover = tess.GetPolyEdge3D(own[i]);
            ASSERT_NE(nullptr, cover);
            ASSERT_EQ(own[i], tess.GetTessAux(cover)->m_pSegment);
            segments[k].push_back(own[i]);
        }
        ASSERT_GE(segments[k].size(), 4u);
    }
    GkTA<GkPolyEdge*> covers(run.context);
    coveringFaces[0]->GetPolyEdges(covers);
    ASSERT_EQ(segments[0].size() + segments[1].size(), tess.SegmentLinks());

    ASSERT_EQ(1000, tess.Phase3DeleteFacePolygons(faces[0]));
    EXPECT_EQ(nullptr, tess.GetFaceCache(faces[0]));
    // The first face's covering edges lead to no segment any more, and its
    // segments (gone with the polygon, looked up by address only) to no
    // covering edge.
    for (unsigned long i = 0; i < covers.GetSize(); ++i)
        EXPECT_EQ(nullptr, tess.GetTessAux(covers[i])->m_pSegment);
    for (GkPolyEdge* gone : segments[0])
        EXPECT_EQ(nullptr, tess.GetPolyEdge3D(gone));
    EXPECT_EQ(segments[1].size(), tess.SegmentLinks());
    for (GkPolyEdge* kept : segments[1]) {
        GkPolyEdge* cover = tess.GetPolyEdge3D(kept);
        ASSERT_NE(nullptr, cover);
        EXPECT_EQ(kept, tess.GetTessAux(cover)->m_pSegment);
    }
    // The other face's polygon is still whole.
    EXPECT_EQ(1000, tess.GetFaceCache(faces[1])->GetFacePolygon()->ValidatePointers());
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
