// The offset executive: its options, the order of its virtual operations and
// the dispatch of a run through them, the face step of a solid offset on the
// unit cube with exact plane offsets (moved out, moved in, a face left open),
// the mapping of offset edgeuses onto the input's, and refused input.

#include "support/GkSlotIndex.h"
#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkExtent2d.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkOffsetExecutive.h"
#include "GkOffsetSurface.h"
#include "GkSurface.h"
#include "GkTArray.h"
#include "GkVertex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

using namespace gktest;

namespace {

// Exact offsets of the faces' own surfaces, over the first half of the
// face's u range when asked; no edge or vertex geometry.
class SurfaceOffsets : public GkOffsetGeometryCreation {
public:
    explicit SurfaceOffsets(double distance, int halfDomain = 0)
        : GkOffsetGeometryCreation(distance, 1.0e-6), m_bHalf(halfDomain)
    {
    }

    GkStatus FaceuseOffset(const GkContext& context, const GkFaceuse* faceuse, int, GkTA<GkSurface*>& surfaces,
                           GkSSIData&) override
    {
        surfaces.ReSet();
        double const sign = faceuse->GetOrientation() == 2 ? -1.0 : 1.0;
        GkFace* face = faceuse->GetFace();
        if (onlyFace && face != onlyFace) {
            GkSurface* copy = nullptr;
            GkStatus const status = face->GetSurface()->CopyAndAddAnalytics(context, copy);
            surfaces.Add(copy);
            return status;
        }
        GkStatus status = face->GetSurface()->CreateOffsetSurface(context, sign * GetOffsetDistance(),
                                                                  GetApproximationTol(), surfaces);
        if (status != 1000 || !m_bHalf)
            return status;
        GkExtent2d const f = face->GetUVDomain();
        GkVector2d const corner(0.5 * (f.GetMin().x + f.GetMax().x), f.GetMax().y);
        return surfaces[0]->AdjustSTEPUVDomain(GkExtent2d(f.GetMin(), corner));
    }
    GkStatus EdgeuseOffset(const GkContext&, GkOffsetExecutive*, const GkEdgeuse* edgeuse, const GkEdgeuse* partner,
                           GkEdgeuse* offset, GkEdgeuse*, GkSurface*& surface, GkTA<GkCurve*>&, GkTA<GkOrTy>&,
                           GkSSIData&) override
    {
        surface = nullptr;
        edgeFaces.push_back(edgeuse->GetFace());
        oneSided += !partner && offset;
        return 1000;
    }

    std::vector<GkFace*> edgeFaces;
    int oneSided = 0;
    GkFace* onlyFace = nullptr; // when set, the other faces keep copies of their surfaces

private:
    int m_bHalf;
    GkStatus VertexOffset(const GkContext&, const GkVertex*, const GkTA<GkEdge*>&, GkTA<GkCurve*>&, GkTA<GkOrTy>&,
                          GkSurface*& surface) override
    {
        surface = nullptr;
        return 1000;
    }
};

// Records what a run asks of the edge and vertex steps.
class RecordingExecutive : public GkOffsetExecutive {
public:
    RecordingExecutive(GkContext const& context, GkOffsetGeometryCreation* geometry, GkBrep* brep,
                       GkOffsetOperationType type = GK_OFFSET_OPERATION_OFFSET)
        : GkOffsetExecutive(context, type, geometry, brep)
    {
    }
    void SetFacesOnly() { m_bFacesOnly = 1; }
    void SetMerge(int merge) { m_bMergeResults = merge; }
    // The face step alone, each face offset from its upward faceuse.
    long BuildFaces()
    {
        long status = CreateOffsetBrep();
        GkTA<GkFace*> faces(*m_pContext);
        m_pBrep->GetFaces(faces);
        GkTA<GkSurface*> surfaces(*m_pContext);
        GkSSIData ssiData;
        m_pOffsetBrep->SetEditInProgress(1);
        for (unsigned long i = 0; i < faces.GetSize() && status == 1000; ++i) {
            GkFaceuse* faceuse = faces[i]->GetUpwardFaceuse();
            status = m_pGeometry->FaceuseOffset(*m_pContext, faceuse, 1, surfaces, ssiData);
            if (status == 1000)
                status = BuildOffsetOfFaceuse(faceuse, surfaces, ssiData);
        }
        m_pOffsetBrep->SetEditInProgress(0);
        return status;
    }
    void Relate(GkEdgeuse* input, GkEdgeuse* offset) { m_sEdgeuseRelation.RelatePair(input, offset); }
    int useBase = 0;

    long DoSolidOffset(GkBrep*& result, int unmerged) override
    {
        ++runs;
        return GkOffsetExecutive::DoSolidOffset(result, unmerged);
    }
    long BuildOffsetOfEdgeuses(GkEdgeuse* edgeuse, GkEdgeuse* other) override
    {
        if (useBase)
            return GkOffsetExecutive::BuildOffsetOfEdgeuses(edgeuse, other);
        edges.push_back(edgeuse->GetEdge());
        // The partner lies on the other face of the edge.
        partnersApart += other && other->GetFace() != edgeuse->GetFace();
        return 1000;
    }
    long BuildOffsetOfVertex(GkVertex* vertex, GkTA<GkCurve*>& curves, GkTA<GkOrTy>& orientations,
                             GkSurface*& surface) override
    {
        if (useBase)
            return GkOffsetExecutive::BuildOffsetOfVertex(vertex, curves, orientations, surface);
        vertices.push_back(vertex);
        surface = nullptr;
        return 1000;
    }

    int runs = 0;
    int partnersApart = 0;
    std::vector<GkEdge*> edges;
    std::vector<GkVertex*> vertices;
};

struct Counts {
    unsigned long faces, edges, vertices;
};

Counts CountsOf(GkBrep const& brep)
{
    GkContext const& context = *brep.GetContext();
    GkTA<GkFace*> faces(context);
    GkTA<GkEdge*> edges(context);
    GkTA<GkVertex*> vertices(context);
    brep.GetFaces(faces);
    brep.GetEdges(edges);
    brep.GetVertices(vertices);
    return {faces.GetSize(), edges.GetSize(), vertices.GetSize()};
}

// The mean of the face's vertices, rounded to 1e-9.
std::vector<double> Centre(GkFace const* face)
{
    GkTA<GkVertex*> vertices(*face->GetContext());
    face->GetVertices(vertices);
    GkVector3d sum(0, 0, 0);
    for (unsigned long v = 0; v < vertices.GetSize(); ++v)
        sum = sum + vertices[v]->GetPoint();
    double const n = vertices.GetSize() ? (double)vertices.GetSize() : 1.0;
    return {std::round(1e9 * sum.x / n) / 1e9, std::round(1e9 * sum.y / n) / 1e9, std::round(1e9 * sum.z / n) / 1e9};
}

// The faces' centres, sorted.
std::vector<std::vector<double>> FaceCentres(GkBrep const& brep)
{
    GkTA<GkFace*> faces(*brep.GetContext());
    brep.GetFaces(faces);
    std::vector<std::vector<double>> centres;
    for (unsigned long i = 0; i < faces.GetSize(); ++i)
        centres.push_back(Centre(faces[i]));
    std::sort(centres.begin(), centres.end());
    return centres;
}

std::vector<std::vector<double>> CubeCentres(double lo, double hi)
{
    std::vector<std::vector<double>> centres = {{0.5, 0.5, lo}, {0.5, 0.5, hi}, {0.5, lo, 0.5},
                                                {0.5, hi, 0.5}, {lo, 0.5, 0.5}, {hi, 0.5, 0.5}};
    std::sort(centres.begin(), centres.end());
    return centres;
}

class OffsetExecutive : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
};

} // namespace

TEST_F(OffsetExecutive, VirtualOperationsKeepTheirSlots)
{
    EXPECT_SLOT(0, &GkOffsetExecutive::DoSolidOffset);
    EXPECT_SLOT(1, &GkOffsetExecutive::BuildOffsetOfEdgeuses);
    EXPECT_SLOT(2, &GkOffsetExecutive::BuildOffsetOfVertex);
}

TEST_F(OffsetExecutive, OptionsStartClearAndShellFacesAreReplaced)
{
    GkBrep* cube = BuildBrep(ctx, UnitBoxSpec(ctx));
    ASSERT_NE(nullptr, cube);
    SurfaceOffsets geometry(0.5);
    GkOffsetExecutive executive(ctx, GK_OFFSET_OPERATION_OFFSET, &geometry, cube);
    EXPECT_EQ(0, executive.GetInset());
    EXPECT_EQ(0, executive.GetExtendConvexEdges());
    EXPECT_EQ(nullptr, executive.GetOffsetBrep());
    EXPECT_NEAR(2.0, executive.GetTangencyTolDegrees(), 1e-12);
    GkTA<GkFace*> all(ctx);
    cube->GetFaces(all);
    GkTA<GkFace*> got(ctx);
    got.Add(all[0]);
    executive.GetShellFaces(got);
    EXPECT_EQ(0u, got.GetSize());
    GkTA<GkFace*> first(ctx);
    first.Add(all[0]);
    first.Add(all[1]);
    GkTA<GkFace*> second(ctx);
    second.Add(all[2]);
    executive.SetShellFaces(first);
    executive.SetShellFaces(second);
    executive.GetShellFaces(got);
    ASSERT_EQ(1u, got.GetSize());
    EXPECT_EQ(all[2], got[0]);
    executive.SetInset(1);
    executive.SetExtendConvexEdges(1);
    EXPECT_EQ(1, executive.GetInset());
    EXPECT_EQ(1, executive.GetExtendConvexEdges());
    delete cube;
}

// The run goes through the virtual slots: every edge once with its partner
// on the other face, every vertex once; unmerged, the pieces are the result.
TEST_F(OffsetExecutive, RunDispatchesEachEdgeAndVertexOnce)
{
    GkBrep* cube = BuildBrep(ctx, UnitBoxSpec(ctx));
    ASSERT_NE(nullptr, cube);
    SurfaceOffsets geometry(0.5);
    // The executive relates elements of both B-reps: it goes first.
    auto recordingOwned = std::make_unique<RecordingExecutive>(ctx, &geometry, cube);
    RecordingExecutive& recording = *recordingOwned;
    GkOffsetExecutive& executive = recording;
    GkBrep* result = nullptr;
    ASSERT_EQ(1000, executive.DoSolidOffset(result, 1));
    EXPECT_EQ(1, recording.runs);
    ASSERT_NE(nullptr, result);
    EXPECT_EQ(result, executive.GetOffsetBrep());
    EXPECT_EQ(6u, CountsOf(*result).faces);
    EXPECT_EQ(0, result->GetEditInProgress());
    EXPECT_EQ(12u, recording.edges.size());
    EXPECT_EQ(12u, std::set<GkEdge*>(recording.edges.begin(), recording.edges.end()).size());
    EXPECT_EQ(12, recording.partnersApart);
    EXPECT_EQ(8u, recording.vertices.size());
    EXPECT_EQ(8u, std::set<GkVertex*>(recording.vertices.begin(), recording.vertices.end()).size());
    recordingOwned.reset();
    delete result;
    delete cube;
}

// Faces only: the six offset faces as made, each with its own edges, and
// every edgeuse of the offset faceuses tied to exactly one offset edgeuse
// (found by dropping onto the input's edge curve at the offset distance).
TEST_F(OffsetExecutive, FacesOnlyGivesTheSixOffsetFacesUnmerged)
{
    struct Case {
        double distance;
        int inset;
        double lo, hi;
    };
    std::vector<Case> const cases = {{0.5, 0, -0.5, 1.5}, {0.25, 1, 0.25, 0.75}};
    for (auto const& c : cases) {
        GkBrep* cube = BuildBrep(ctx, UnitBoxSpec(ctx));
        ASSERT_NE(nullptr, cube);
        SurfaceOffsets geometry(c.distance);
        auto owned = std::make_unique<RecordingExecutive>(ctx, &geometry, cube);
        RecordingExecutive& executive = *owned;
        executive.SetFacesOnly();
        executive.SetInset(c.inset);
        GkBrep* result = nullptr;
        ReportCapture capture;
        ASSERT_EQ(1000, executive.DoSolidOffset(result, 0)) << c.distance;
        // The face step reports nothing, the trimming of its curves included.
        EXPECT_TRUE(capture.codes.empty()) << c.distance;
        ASSERT_NE(nullptr, result);
        EXPECT_EQ(result, executive.GetOffsetBrep());
        Counts const got = CountsOf(*result);
        EXPECT_EQ(6u, got.faces);
        EXPECT_EQ(24u, got.edges);
        EXPECT_EQ(24u, got.vertices);
        EXPECT_EQ(CubeCentres(c.lo, c.hi), FaceCentres(*result)) << c.distance;
        EXPECT_TRUE(executive.edges.empty());
        EXPECT_TRUE(executive.vertices.empty());
        GkTA<GkFace*> faces(ctx);
        cube->GetFaces(faces);
        GkTA<GkEdgeuse*> uses(ctx);
        unsigned long mapped = 0;
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            GkFaceuse* faceuse = faces[i]->GetUpwardFaceuse();
            if (c.inset)
                faceuse = faceuse->GetOtherFaceuse();
            faceuse->GetEdgeuses(uses);
            for (unsigned long u = 0; u < uses.GetSize(); ++u) {
                GkEdgeuse* offset = executive.GetOffsetEdgeuse(uses[u]);
                if (!offset)
                    continue;
                ++mapped;
                GkVector3d p, q;
                ASSERT_EQ(1000, uses[u]->NormalizedEvaluate(0.5, 0, p, nullptr));
                ASSERT_EQ(1000, offset->NormalizedEvaluate(0.5, 0, q, nullptr));
                EXPECT_NEAR(c.distance, (p - q).Length(), 1e-9);
            }
        }
        EXPECT_EQ(24u, mapped) << c.distance;
        owned.reset();
        delete result;
        Counts const kept = CountsOf(*cube);
        EXPECT_EQ(6u, kept.faces);
        EXPECT_EQ(12u, kept.edges);
        delete cube;
    }
}

// A face left open is copied as it is, whatever the distance; the others move.
TEST_F(OffsetExecutive, OpenFaceIsCopiedUnmoved)
{
    GkBrep* cube = BuildBrep(ctx, UnitBoxSpec(ctx));
    ASSERT_NE(nullptr, cube);
    GkTA<GkFace*> all(ctx);
    cube->GetFaces(all);
    GkTA<GkFace*> open(ctx);
    open.Add(all[1]);
    SurfaceOffsets geometry(0.25);
    auto owned = std::make_unique<RecordingExecutive>(ctx, &geometry, cube);
    RecordingExecutive& executive = *owned;
    executive.SetFacesOnly();
    executive.SetInset(1);
    executive.SetShellFaces(open);
    GkBrep* result = nullptr;
    ASSERT_EQ(1000, executive.DoSolidOffset(result, 0));
    ASSERT_NE(nullptr, result);
    std::vector<std::vector<double>> const centres = FaceCentres(*result);
    std::vector<std::vector<double>> const moved = CubeCentres(0.25, 0.75);
    std::vector<double> const openCentre = Centre(all[1]);
    ASSERT_EQ(6u, centres.size());
    EXPECT_EQ(1, std::count(centres.begin(), centres.end(), openCentre));
    unsigned long inMoved = 0;
    for (auto const& c : centres)
        inMoved += std::count(moved.begin(), moved.end(), c);
    EXPECT_EQ(5u, inMoved);
    owned.reset();
    delete result;
    delete cube;
}

// Refused input comes back with a clear code, no result and the input as it was.
TEST_F(OffsetExecutive, RefusedInputLeavesTheInputAlone)
{
    ReportCapture capture;
    GkBrep* result = reinterpret_cast<GkBrep*>(1);
    GkTA<GkFace*> none(ctx);
    EXPECT_EQ(1001, GkOffsetExecutive::OffsetBrep(ctx, nullptr, 0.5, 0, 1, 1e-6, result));
    EXPECT_EQ(nullptr, result);
    result = reinterpret_cast<GkBrep*>(1);
    EXPECT_EQ(1001, GkOffsetExecutive::ShellBrep(ctx, nullptr, -0.1, 0, 1, 0, 0, none, 1e-6, result));
    EXPECT_EQ(nullptr, result);

    GkBrep* cube = BuildBrep(ctx, UnitBoxSpec(ctx));
    GkBrep* other = BuildBrep(ctx, UnitBoxSpec(ctx));
    ASSERT_NE(nullptr, cube);
    ASSERT_NE(nullptr, other);
    GkTA<GkFace*> foreign(ctx);
    other->GetFaces(foreign);
    foreign.SetSize(1);
    GkTA<GkFace*> own(ctx);
    cube->GetFaces(own);
    own.SetSize(1);
    struct Case {
        GkTA<GkFace*> const* faces;
        int extend, facesOnly;
    };
    std::vector<Case> const cases = {{&foreign, 0, 0}, {&foreign, 0, 1}, {&own, 1, 1}};
    for (auto const& c : cases) {
        capture.Clear();
        result = reinterpret_cast<GkBrep*>(1);
        EXPECT_EQ(1007, GkOffsetExecutive::ShellBrep(ctx, cube, -0.1, c.extend, 1, 0, c.facesOnly, *c.faces, 1e-6,
                                                     result));
        EXPECT_EQ(nullptr, result);
        EXPECT_EQ(1, capture.Count(1007));
        Counts const kept = CountsOf(*cube);
        EXPECT_EQ(6u, kept.faces);
        EXPECT_EQ(12u, kept.edges);
        EXPECT_EQ(8u, kept.vertices);
        EXPECT_EQ(1000, cube->ValidatePointers());
    }
    delete other;
    delete cube;
}

// The merge step: without merging the pieces are sewn and handed out, the
// executive keeps none; with merging the result is a new B-rep and the
// pieces stay the executive's. Either way every input face has its piece.
TEST_F(OffsetExecutive, MergeStepHandsOverOrKeepsThePieces)
{
    for (int merge = 0; merge < 2; ++merge) {
        GkBrep* cube = BuildBrep(ctx, UnitBoxSpec(ctx));
        ASSERT_NE(nullptr, cube);
        SurfaceOffsets geometry(0.5);
        GkBrep* result = nullptr;
        GkBrep* pieces = nullptr;
        {
            RecordingExecutive executive(ctx, &geometry, cube);
            executive.useBase = 1;
            executive.SetMerge(merge);
            ASSERT_EQ(1000, executive.DoSolidOffset(result, 0)) << merge;
            pieces = executive.GetOffsetBrep();
        }
        ASSERT_NE(nullptr, result);
        EXPECT_EQ(merge ? 1 : 0, pieces != nullptr) << merge;
        EXPECT_NE(pieces, result);
        EXPECT_EQ(6u, CountsOf(*result).faces) << merge;
        EXPECT_EQ(CubeCentres(-0.5, 1.5), FaceCentres(*result)) << merge;
        EXPECT_EQ(0, result->GetEditInProgress());
        EXPECT_EQ(12u, geometry.edgeFaces.size()) << merge;
        delete pieces;
        delete result;
        delete cube;
    }
}

// A face whose offset surface covers only half of its parameter box is
// clipped to that half in scratch planes, which go again.
TEST_F(OffsetExecutive, FaceOutsideItsOffsetDomainIsClipped)
{
    GkBrep* cube = BuildBrep(ctx, UnitBoxSpec(ctx));
    ASSERT_NE(nullptr, cube);
    SurfaceOffsets geometry(0.5, 1);
    GkBrep* result = nullptr;
    {
        RecordingExecutive executive(ctx, &geometry, cube);
        executive.SetFacesOnly();
        ASSERT_EQ(1000, executive.DoSolidOffset(result, 0));
    }
    ASSERT_NE(nullptr, result);
    EXPECT_EQ(6u, CountsOf(*result).faces);
    double area = 0.0;
    double volume = 0.0;
    GkVector3d centroid;
    ASSERT_EQ(1000, result->ComputeProperties(GkVector3d(0, 0, 0), area, volume, centroid, nullptr, 0.0, 0.0, 0.0,
                                               0.0, 0.0));
    EXPECT_NEAR(3.0, area, 1e-9);
    delete result;
    delete cube;
}

// Lamina edges are offset one-sided, those of an open face too: every
// edge of a box whose faces lie apart gets its edge step.
TEST_F(OffsetExecutive, LaminaEdgesAreOffsetOneSided)
{
    GkBrep* apart = exploded_box(ctx, GkVector3d(0.5, 0.5, 0.5), 1.0);
    ASSERT_NE(nullptr, apart);
    GkTA<GkFace*> all(ctx);
    apart->GetFaces(all);
    ASSERT_EQ(6u, all.GetSize());
    GkTA<GkFace*> open(ctx);
    open.Add(all[0]);
    SurfaceOffsets geometry(0.5);
    GkBrep* result = nullptr;
    {
        RecordingExecutive executive(ctx, &geometry, apart);
        executive.useBase = 1;
        executive.SetShellFaces(open);
        ASSERT_EQ(1000, executive.DoSolidOffset(result, 1));
    }
    EXPECT_EQ(24u, geometry.edgeFaces.size());
    EXPECT_EQ(24, geometry.oneSided);
    EXPECT_EQ(4, std::count(geometry.edgeFaces.begin(), geometry.edgeFaces.end(), all[0]));
    delete result;
    delete apart;
}

// Pairing ignores offset pieces not longer than a tenth of their side's
// total; when that would leave nothing, the longest piece stays.
TEST_F(OffsetExecutive, SmallOffsetPiecesLeaveTheLongest)
{
    struct Case {
        std::vector<double> lengths;
        std::vector<unsigned long> kept;
    };
    std::vector<Case> const cases = {{{1, 1, 1, 1, 1, 1, 1, 1, 1}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
                                     {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {0}},
                                     {{1, 1, 5, 1, 1, 1}, {2}}};
    for (auto const& c : cases) {
        GkBrep* cube = BuildBrep(ctx, UnitBoxSpec(ctx));
        GkBrep* wires = new (ctx) GkBrep;
        ASSERT_NE(nullptr, cube);
        std::vector<GkEdgeuse*> pieces;
        double x = 0.0;
        for (double length : c.lengths) {
            GkBSplineCurve* line = nullptr;
            ASSERT_EQ(1000, GkBSplineCurve::CreateLineSegment(ctx, 3, GkVector3d(x, 5, 0), GkVector3d(x + length, 5, 0),
                                                             line, 0));
            GkEdge* edge = nullptr;
            ASSERT_EQ(1000, wires->CreateWireEdgeFromCurve(line, line->GetNaturalInterval(), edge));
            pieces.push_back(edge->GetPrimaryEdgeuse());
            x += length;
        }
        GkTA<GkEdge*> edges(ctx);
        cube->GetEdges(edges);
        GkEdgeuse* input = edges[0]->GetPrimaryEdgeuse();
        SurfaceOffsets geometry(0.5);
        {
            RecordingExecutive executive(ctx, &geometry, cube);
            for (GkEdgeuse* piece : pieces)
                executive.Relate(input, piece);
            GkTA<GkEdgeuse*> first(ctx), second(ctx), firstGaps(ctx), secondGaps(ctx);
            ASSERT_EQ(1000, executive.SyncronizeOffsetEdgeuses(input, nullptr, first, second, firstGaps, secondGaps));
            ASSERT_EQ(c.kept.size(), first.GetSize()) << c.lengths.size();
            ASSERT_EQ(c.kept.size(), second.GetSize());
            for (unsigned long i = 0; i < c.kept.size(); ++i) {
                EXPECT_EQ(pieces[c.kept[i]], first[i]);
                EXPECT_EQ(nullptr, second[i]);
            }
            EXPECT_EQ(0u, firstGaps.GetSize() + secondGaps.GetSize());
        }
        delete wires;
        delete cube;
    }
}

// A gap whose ends meet no two edges of the pieces made so far cannot be
// patched: the answer asks for the pipe instead of leaving the gap open.
TEST_F(OffsetExecutive, UnpatchableGapAsksForThePipe)
{
    GkBrep* cube = BuildBrep(ctx, UnitBoxSpec(ctx));
    ASSERT_NE(nullptr, cube);
    SurfaceOffsets geometry(0.5);
    GkBrep* result = nullptr;
    {
        RecordingExecutive executive(ctx, &geometry, cube);
        executive.SetFacesOnly();
        ASSERT_EQ(1000, executive.DoSolidOffset(result, 0));
        GkTA<GkEdge*> edges(ctx);
        result->GetEdges(edges);
        GkTA<GkEdgeuse*> gaps(ctx);
        gaps.Add(edges[0]->GetPrimaryEdgeuse());
        GkTA<GkFace*> none(ctx);
        GkTA<GkEdge*> inputEdges(ctx);
        cube->GetEdges(inputEdges);
        ReportCapture capture;
        EXPECT_EQ(1000, executive.FillGapEdgeuses(inputEdges[0], GkTA<GkEdgeuse*>(ctx), none));
        EXPECT_EQ(1001, executive.FillGapEdgeuses(inputEdges[0], gaps, none));
        EXPECT_EQ(1, capture.Count(1001));
    }
    delete result;
    delete cube;
}

// An extended surface is made once per surface and outlives no run.
TEST_F(OffsetExecutive, ExtendedSurfaceIsMadeOnce)
{
    GkBrep* cube = BuildBrep(ctx, UnitBoxSpec(ctx));
    ASSERT_NE(nullptr, cube);
    GkBSplineSurface* square = nullptr;
    ASSERT_EQ(1000, GkBSplineSurface::CreateBilinearSurface(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0),
                                                            GkVector3d(0, 1, 0), GkVector3d(1, 1, 0), square));
    GkOffsetSurface* lifted = new (ctx) GkOffsetSurface(0.1, *square, 0);
    SurfaceOffsets geometry(0.1);
    {
        GkOffsetExecutive executive(ctx, GK_OFFSET_OPERATION_OFFSET, &geometry, cube);
        for (GkSurface* surface : {static_cast<GkSurface*>(square), static_cast<GkSurface*>(lifted)}) {
            GkExtent2d domain;
            GkSurface* extended = nullptr;
            ASSERT_EQ(1000, executive.GetCreateExtendedSurface(surface, domain, extended));
            ASSERT_NE(nullptr, extended);
            EXPECT_NE(surface, extended);
            // Reaching 5 x 0.1 beyond each side of the unit square.
            EXPECT_TRUE(GkExtent2d(GkVector2d(-0.5, -0.5), GkVector2d(1.5, 1.5)).IsContainedBy(domain));
            GkExtent2d again;
            GkSurface* cached = nullptr;
            ASSERT_EQ(1000, executive.GetCreateExtendedSurface(surface, again, cached));
            EXPECT_EQ(extended, cached);
        }
    }
    delete lifted;
    delete square;
    delete cube;
}

// A plane's own net grows in closed form: the same point at every uv it
// had, and the domain reaching 5 x 0.1 further along the surface on every
// side, whatever the net's scale, skew or tilt. A twisted net is grown the
// general way and still covers the reach.
TEST_F(OffsetExecutive, ExtendedPlaneNetKeepsItsPointsAndReachesOnEverySide)
{
    GkBrep* cube = BuildBrep(ctx, UnitBoxSpec(ctx));
    ASSERT_NE(nullptr, cube);
    struct Case {
        const char* what;
        GkVector3d p00, p10, p01, p11;
        int planar;
    } const cases[] = {
        {"unit square", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, 1},
        {"stretched", {0, 0, 2}, {4, 0, 2}, {0, 0.5, 2}, {4, 0.5, 2}, 1},
        {"skewed and tilted", {1, 2, 3}, {2, 2, 4}, {1.5, 3, 3.5}, {2.5, 3, 4.5}, 1},
        {"twisted", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0.5}, 0},
    };
    SurfaceOffsets geometry(0.1);
    double const reach = 0.5;
    for (Case const& c : cases) {
        GkBSplineSurface* made = nullptr;
        ASSERT_EQ(1000, GkBSplineSurface::CreateBilinearSurface(ctx, c.p00, c.p10, c.p01, c.p11, made)) << c.what;
        std::unique_ptr<GkBSplineSurface> net(made);
        GkOffsetExecutive executive(ctx, GK_OFFSET_OPERATION_OFFSET, &geometry, cube);
        GkExtent2d domain;
        GkSurface* extended = nullptr;
        ASSERT_EQ(1000, executive.GetCreateExtendedSurface(net.get(), domain, extended)) << c.what;
        ASSERT_NE(nullptr, extended) << c.what;
        GkExtent2d const natural = net->GetNaturalUVDomain();
        double const du = (c.p10 - c.p00).Length() / (natural.m_vMax.x - natural.m_vMin.x);
        double const dv = (c.p01 - c.p00).Length() / (natural.m_vMax.y - natural.m_vMin.y);
        GkExtent2d const wanted(GkVector2d(natural.m_vMin.x - reach / du, natural.m_vMin.y - reach / dv),
                                GkVector2d(natural.m_vMax.x + reach / du, natural.m_vMax.y + reach / dv));
        if (!c.planar) {
            EXPECT_TRUE(natural.IsContainedBy(domain)) << c.what;
            continue;
        }
        EXPECT_NEAR(wanted.m_vMin.x, domain.m_vMin.x, 1e-14) << c.what;
        EXPECT_NEAR(wanted.m_vMin.y, domain.m_vMin.y, 1e-14) << c.what;
        EXPECT_NEAR(wanted.m_vMax.x, domain.m_vMax.x, 1e-14) << c.what;
        EXPECT_NEAR(wanted.m_vMax.y, domain.m_vMax.y, 1e-14) << c.what;
        for (int i = 0; i <= 4; ++i)
            for (int j = 0; j <= 4; ++j) {
                GkVector2d const uv = natural.Evaluate(i / 4.0, j / 4.0);
                GkVector3d was, now;
                ASSERT_EQ(1000, net->EvaluatePoint(uv, was)) << c.what;
                ASSERT_EQ(1000, extended->EvaluatePoint(uv, now)) << c.what;
                EXPECT_NEAR(0.0, (now - was).Length(), 1e-14) << c.what << " at " << i << ", " << j;
            }
        // The grown corner lies reach beyond the old one along each side.
        GkVector3d corner;
        ASSERT_EQ(1000, extended->EvaluatePoint(domain.m_vMin, corner)) << c.what;
        GkVector3d const u = (c.p10 - c.p00) / (c.p10 - c.p00).Length();
        GkVector3d const v = (c.p01 - c.p00) / (c.p01 - c.p00).Length();
        EXPECT_NEAR(0.0, (corner - (c.p00 - reach * u - reach * v)).Length(), 1e-14) << c.what;
    }
    delete cube;
}

// A face given a new surface in place (the local operation) keeps its
// parameters: its edges are tied to the input's through the parameter-space
// trim curves, however far the face has moved; the unmoved faces' edges
// coincide with the input's.
TEST_F(OffsetExecutive, MovedFaceIsTiedThroughItsTrimCurves)
{
    GkBrep* cube = BuildBrep(ctx, UnitBoxSpec(ctx));
    ASSERT_NE(nullptr, cube);
    GkTA<GkFace*> faces(ctx);
    cube->GetFaces(faces);
    SurfaceOffsets geometry(0.5);
    geometry.onlyFace = faces[1];
    GkBrep* result = nullptr;
    {
        RecordingExecutive executive(ctx, &geometry, cube, GK_OFFSET_OPERATION_LOCAL);
        // As in the local operation, faces that stay where they were are kept.
        executive.SetExtendConvexEdges(1);
        ASSERT_EQ(1000, executive.BuildFaces());
        result = executive.GetOffsetBrep();
        ASSERT_NE(nullptr, result);
        ASSERT_EQ(6u, CountsOf(*result).faces);
        GkTA<GkEdgeuse*> uses(ctx);
        for (unsigned long i = 0; i < faces.GetSize(); ++i) {
            faces[i]->GetUpwardFaceuse()->GetEdgeuses(uses);
            for (unsigned long u = 0; u < uses.GetSize(); ++u) {
                GkEdgeuse* offset = executive.GetOffsetEdgeuse(uses[u]);
                ASSERT_NE(nullptr, offset) << i;
                GkVector3d p, q;
                ASSERT_EQ(1000, uses[u]->NormalizedEvaluate(0.5, 0, p, nullptr));
                ASSERT_EQ(1000, offset->NormalizedEvaluate(0.5, 0, q, nullptr));
                EXPECT_NEAR(i == 1 ? 0.5 : 0.0, (p - q).Length(), 1e-9) << i;
            }
        }
    }
    delete result;
    delete cube;
}

// The corner patches of a cube's rounded offset come with their sides'
// images: each edge of a patch runs along a side of its parameter square, on
// the side to the bit, and the patch at the image's parameter is the edge's
// point at the same parameter.
TEST_F(OffsetExecutive, CornerPatchesCarryTheirSidesAsExactImages)
{
    GkBrep* cube = box(ctx, GkVector3d(0.5, 0.5, 0.5), 1.0);
    ASSERT_NE(nullptr, cube);
    cube->SetTolerance(1e-6);
    GkOffsetGeometryCreation geometry(0.5, 1e-6);
    GkBrep* result = nullptr;
    {
        GkOffsetExecutive executive(ctx, GK_OFFSET_OPERATION_OFFSET, &geometry, cube);
        ASSERT_EQ(1000, executive.DoSolidOffset(result, 1));
    }
    ASSERT_NE(nullptr, result);
    GkTA<GkFace*> faces(ctx);
    result->GetFaces(faces);
    GkTA<GkEdgeuse*> uses(ctx);
    unsigned long patches = 0;
    for (unsigned long f = 0; f < faces.GetSize(); ++f) {
        GkSurface const* surface = faces[f]->GetSurface();
        if (!surface || surface->GetType() != GK_TYPE_BSPLINE_SURFACE)
            continue;
        ++patches;
        GkExtent2d const domain = surface->GetNaturalUVDomain();
        faces[f]->GetUpwardFaceuse()->GetEdgeuses(uses);
        ASSERT_EQ(3u, uses.GetSize()) << f;
        for (unsigned long u = 0; u < uses.GetSize(); ++u) {
            SCOPED_TRACE(testing::Message() << "patch face " << f << " use " << u);
            GkBSplineCurve const* image = uses[u]->GetUVTrimCurvePointer();
            ASSERT_NE(nullptr, image);
            GkCurve const* curve = uses[u]->GetEdge()->GetCurve();
            GkExtent1d const interval = uses[u]->GetEdge()->GetInterval();
            GkVector3d a, b;
            ASSERT_EQ(1000, image->EvaluatePoint(interval.GetMin(), a));
            ASSERT_EQ(1000, image->EvaluatePoint(interval.GetMax(), b));
            auto corner = [](double x, double lo, double hi) { return x == lo || x == hi; };
            EXPECT_TRUE(corner(a.x, domain.m_vMin.x, domain.m_vMax.x) && corner(a.y, domain.m_vMin.y, domain.m_vMax.y));
            EXPECT_TRUE(corner(b.x, domain.m_vMin.x, domain.m_vMax.x) && corner(b.y, domain.m_vMin.y, domain.m_vMax.y));
            EXPECT_TRUE((a.x == b.x) != (a.y == b.y));
            for (int k = 0; k <= 4; ++k) {
                double const t = interval.Evaluate(k / 4.0);
                GkVector3d uv, on, at;
                ASSERT_EQ(1000, image->EvaluatePoint(t, uv));
                EXPECT_TRUE(a.x == b.x ? uv.x == a.x : uv.y == a.y) << k;
                ASSERT_EQ(1000, surface->EvaluatePoint(GkVector2d(uv.x, uv.y), on));
                ASSERT_EQ(1000, curve->EvaluatePoint(t, at));
                EXPECT_LT((on - at).Length(), 1e-12) << k;
            }
        }
    }
    EXPECT_EQ(8u, patches);
    delete result;
    delete cube;
}
