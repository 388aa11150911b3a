// The host's facade as a host calls it: a box minus a cylinder and stud
// blocks united through BrepsBoolean (target and tool consumed, result
// marked by origin), the indexing a boolean does on its operands, and
// meshing into a polygon callback with smoothing groups, beside the kernel's
// plain tessellation of the same solids.

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFilletExecutive.h"
#include "GkInterface.h"
#include "GkPoly.h"
#include "GkPolygonOutputCallback.h"
#include "boolean/BooleanFixtures.h"
#include "support/GkSolidFixtures.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Times booleans, indexing and meshing through the facade, with the kernel's tessellator for
// comparison. The boolean cases build new operands with the clock stopped, since the call consumes
// them, and time that call alone. The meshing cases build one solid and pass it to MeshOf, which
// counts what arrives in this callback; TessellationOf does the same job without the facade.
// RoundedBox serves both. Each benchmark declares its context first, so that it outlives the
// solids made in it.
struct Counting : GkPolygonOutputCallback {
    unsigned long polygons = 0;
    // One call is one polygon. Returning 1000, the success status tested throughout, lets the
    // output go on.
    GkStatus OutputPolygon(unsigned long, unsigned long, GkVector3d*, GkVector3d*, GkVector2d*, GkSurface*) override
    {
        ++polygons;
        return 1000;
    }
    // Here a whole mesh comes in one call, with one entry in counts for each polygon, so its size
    // is what is added.
    GkStatus OutputMesh(GkTA<unsigned long>& counts, GkTA<unsigned long>&, GkTA<GkVector3d>&, GkTA<GkVector3d>&,
                        GkTA<GkVector2d>&, GkSurface*, GkTA<int>&) override
    {
        polygons += counts.GetSize();
        return 1000;
    }
};

void BM_BoxMinusCylinder(benchmark::State& state)
{
    GkContext context(1000, 200, 200, 200);
    GkInterfaceCallbacks hooks(&context);
    GkInterface facade(hooks);
    for (auto _ : state) {
        state.PauseTiming();
        GkBrep* box = gktest::box(context, GkVector3d(1, 1, 1), 2.0);
        // The box fills 0 to 2 on each axis. The cylinder runs from z = -0.5 to 2.5, so it sticks
        // out by 0.5 at both ends and its caps never lie in the box's faces.
        GkBrep* cylinder = gktest::cylinder(context, GkVector3d(1, 1, -0.5), 0.5, 3.0);
        CBooleanData request;
        // 2 takes the tool away from the target; the stud block case below uses 0 to unite them.
        request.Operation = 2;
        GkTA<GkBrep*> pieces(context);
        state.ResumeTiming();
        GkBrep* result = nullptr;
        // The operands are used up by this call, so only the result is deleted afterwards.
        long const status = facade.BrepsBoolean(context, box, cylinder, request, 0, 0, 0, result, pieces);
        state.PauseTiming();
        if (status != 1000)
            state.SkipWithError("boolean failed");
        delete result;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BoxMinusCylinder)->Unit(benchmark::kMillisecond);

void BM_StudBlocksUnited(benchmark::State& state)
{
    const int k = (int)state.range(0);
    GkContext context(1000, 200, 200, 200);
    GkInterfaceCallbacks hooks(&context);
    GkInterface facade(hooks);
    for (auto _ : state) {
        state.PauseTiming();
        GkBrep* a = gktest::StudBlock(context, GkVector3d(0, 0, 0), k);
        // The same block moved by 0.3 along each axis, so the two overlap without coinciding.
        GkBrep* b = gktest::StudBlock(context, GkVector3d(0.3, 0.3, 0.3), k);
        CBooleanData request;
        request.Operation = 0;
        GkTA<GkBrep*> pieces(context);
        state.ResumeTiming();
        GkBrep* result = nullptr;
        long const status = facade.BrepsBoolean(context, a, b, request, 0, 0, 0, result, pieces);
        state.PauseTiming();
        if (status != 1000)
            state.SkipWithError("boolean failed");
        delete result;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StudBlocksUnited)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

// What a boolean spends on naming its operands' elements, for the share of
// the boolean above.
void BM_IndexStudBlock(benchmark::State& state)
{
    const int k = (int)state.range(0);
    GkContext context(1000, 200, 200, 200);
    GkInterfaceCallbacks hooks(&context);
    GkInterface facade(hooks);
    // Indexing does not consume its solid, so one block serves every pass and no pausing is
    // needed.
    std::unique_ptr<GkBrep> a(gktest::StudBlock(context, GkVector3d(0, 0, 0), k));
    for (auto _ : state)
        facade.IndexBrep(a.get(), 1, 1);
}
BENCHMARK(BM_IndexStudBlock)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);

// Meshes a solid that the caller keeps. The chord tolerance is a thousandth of size, so solids of
// different extent are meshed to a like fineness: 0.0035 for size 3.4641 and 0.0115 for size 11.5.
void MeshOf(benchmark::State& state, GkBrep* brep, double size)
{
    GkInterfaceCallbacks hooks(brep->GetContext());
    GkInterface facade(hooks);
    CMeshingData tolerances{};
    tolerances.FaceAngleTol = tolerances.EdgeAngleTol = 15.0;
    tolerances.FaceChordHeightTol = tolerances.EdgeChordHeightTol = 1e-3 * size;
    unsigned long polygons = 0;
    for (auto _ : state) {
        // A new counter for each pass, so the reported number belongs to one mesh and not to the
        // sum.
        Counting output;
        if (facade.MeshBrep(brep, output, tolerances, 0) != 1000)
            state.SkipWithError("meshing failed");
        polygons = output.polygons;
    }
    state.counters["polygons"] = (double)polygons;
}

void BM_MeshBoxWithHole(benchmark::State& state)
{
    GkContext context(1000, 200, 200, 200);
    std::unique_ptr<GkBrep> brep(gktest::box_minus_cylinder(context, 0.5));
    // 3.4641 is the diagonal of the box of side 2, 2 times the root of 3.
    MeshOf(state, brep.get(), 3.4641);
}
BENCHMARK(BM_MeshBoxWithHole)->Unit(benchmark::kMillisecond);

void BM_MeshBSplineTorus(benchmark::State& state)
{
    GkContext context(1000, 200, 200, 200);
    std::unique_ptr<GkBrep> brep(gktest::bsplineTorus(context, 20));
    MeshOf(state, brep.get(), 11.5);
}
BENCHMARK(BM_MeshBSplineTorus)->Unit(benchmark::kMillisecond);

// The 2 x 2 x 2 box with every edge rounded at 0.2 through the facade, as a
// host rounds before meshing; null when the rounding fails.
GkBrep* RoundedBox(GkContext& context)
{
    GkBrep* brep = gktest::box(context, GkVector3d(1, 1, 1), 2.0);
    GkInterfaceCallbacks hooks(&context);
    GkInterface facade(hooks);
    GkTA<GkEdge*> edges(context);
    brep->GetEdges(edges);
    GkTA<CFilletSet*> sets(context);
    GkTA<double> none(context);
    int set = -1;
    long status = 1000;
    // Stops at the first failed status. The edge is passed by its index i, so the position in the
    // list from GetEdges must be kept. The angle is 2 degrees in radians, about 0.035, far below
    // the 90 degrees between the box's faces.
    for (unsigned long i = 0; i < edges.GetSize() && status == 1000; ++i)
        if (GkFilletExecutive::GetFilletEdgeuse(edges[i], 2.0 * 3.141592653589793 / 180.0))
            status = GkInterface::AddEdgeUnique(brep, i, sets, set, 0.2, none, none, 0, 0, 1.0, 0, 0.0, 100.0,
                                                GkVector3d(0, 0, 0));
    // The loop above only gathers edges into sets; this one call does the rounding for all of
    // them.
    if (status == 1000)
        status = facade.PostProcess(context, brep, sets, 0, 0, 0, nullptr);
    // The sets are owned here and freed whether or not the rounding worked, but not before
    // PostProcess has used them.
    for (unsigned long i = 0; i < sets.GetSize(); ++i)
        delete sets[i];
    // A failed solid is freed here, so the caller gets either a finished box or null.
    if (status != 1000) {
        delete brep;
        return nullptr;
    }
    return brep;
}

void BM_MeshRoundedBox(benchmark::State& state)
{
    GkContext context(1000, 200, 200, 200);
    std::unique_ptr<GkBrep> brep(RoundedBox(context));
    if (!brep) {
        state.SkipWithError("rounding failed");
        return;
    }
    MeshOf(state, brep.get(), 3.4641);
}
BENCHMARK(BM_MeshRoundedBox)->Unit(benchmark::kMillisecond);

// The same solids through the kernel's plain tessellation of a copy, which
// runs the same three tessellator phases (with its advancing-front
// triangulation) at the same chord and angle: beside the meshing rows it
// shows what the facade itself adds.
void TessellationOf(benchmark::State& state, GkBrep* brep, double size)
{
    // Holds the face count of the latest pass, as the counter after the loop reports it.
    unsigned long polygons = 0;
    for (auto _ : state) {
        int failed = 0;
        GkPolyBrep* poly = nullptr;
        unsigned long sewn = 0;
        // The chord of 1e-3 * size and the angle of 15 match those in MeshOf; changing one side
        // alone would make the rows impossible to compare.
        if (Brep_to_PolyBrep_Conversion(*brep->GetContext(), brep, 1e-3 * size, 15.0, 0.0, 0.0, 1, 0, failed, poly,
                                        sewn) != 1000 ||
            !poly)
            state.SkipWithError("tessellation failed");
        polygons = 0;
        if (poly) {
            // Listing the faces and deleting the result are inside the timed pass, as there is no
            // pause in this loop.
            GkTA<GkPolyFace*> faces(*brep->GetContext());
            poly->GetPolyFaces(faces);
            polygons = faces.GetSize();
        }
        delete poly;
    }
    state.counters["poly_faces"] = (double)polygons;
}

void BM_TessellateBoxWithHole(benchmark::State& state)
{
    GkContext context(1000, 200, 200, 200);
    std::unique_ptr<GkBrep> brep(gktest::box_minus_cylinder(context, 0.5));
    // The same solid and size as BM_MeshBoxWithHole, so the difference between the two rows is
    // down to the path taken.
    TessellationOf(state, brep.get(), 3.4641);
}
BENCHMARK(BM_TessellateBoxWithHole)->Unit(benchmark::kMillisecond);

void BM_TessellateRoundedBox(benchmark::State& state)
{
    GkContext context(1000, 200, 200, 200);
    // Rounded once before the timing, just as in BM_MeshRoundedBox.
    std::unique_ptr<GkBrep> brep(RoundedBox(context));
    if (!brep) {
        state.SkipWithError("rounding failed");
        return;
    }
    TessellationOf(state, brep.get(), 3.4641);
}
BENCHMARK(BM_TessellateRoundedBox)->Unit(benchmark::kMillisecond);

} // namespace
