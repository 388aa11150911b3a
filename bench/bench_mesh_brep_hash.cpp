// Fingerprints of the interface's meshing (GkInterface::MeshBrep) on the
// three solids of the meshing rows of compare_interface_peer, at the same
// settings (15 degrees, chord 2e-3 on the box less a cylinder and the
// rounded box, 8e-3 on bsplineTorus(20)): for speed work that must leave
// every output bit as it was. For each solid the polygons' kinds and counts,
// their points, normals and parameter pairs, the smoothing group and
// material in force for each, the face brackets and any indexed meshes are
// hashed (FNV-1a over the bytes, in output order). Every solid is meshed
// twice, to show that a run depends on nothing an earlier one left. Compare
// the printed lines before and after a change.
//
// With arguments "row reps" (row 0, 1 or 2 as listed) it meshes that solid
// reps times into a counting sink and prints the least and mean thread CPU
// time of a run after the first: a steady target for callgrind or perf.
//
// A program of its own: its main stands in for the benchmark library's.

#include "GkBrep.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkFilletExecutive.h"
#include "GkInterface.h"
#include "GkPolygonOutputCallback.h"
#include "GkVector2d.h"
#include "support/GkSolidFixtures.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTolerance = 1e-6;

double CpuNow()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return 1e3 * (double)t.tv_sec + 1e-6 * (double)t.tv_nsec;
}

struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void Add(const void* data, size_t n)
    {
        const unsigned char* c = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) {
            h ^= c[i];
            h *= 1099511628211ull;
        }
    }
    void Add(const GkVector3d& v)
    {
        const double p[3] = {v.x, v.y, v.z};
        Add(p, sizeof p);
    }
};

// Hashes everything the mesher hands out, or (hashing off) only counts.
class HashSink : public GkPolygonOutputCallback {
public:
    explicit HashSink(bool hashing) : m_hashing(hashing) {}

    GkStatus OutputPolygon(unsigned long kind, unsigned long count, GkVector3d* points, GkVector3d* normals,
                           GkVector2d* uvs, GkSurface*) override
    {
        triangles += count >= 2 ? (long)count - 2 : 0;
        if (!m_hashing)
            return 1000;
        const unsigned long head[5] = {kind, count, GetSmooth(), GetMatID(),
                                       (unsigned long)(normals ? 1 : 0) | (unsigned long)(uvs ? 2 : 0)};
        hash.Add(head, sizeof head);
        for (unsigned long i = 0; i < count; ++i) {
            hash.Add(points[i]);
            if (normals)
                hash.Add(normals[i]);
            if (uvs) {
                const double uv[2] = {uvs[i].x, uvs[i].y};
                hash.Add(uv, sizeof uv);
            }
        }
        return 1000;
    }
    GkStatus OutputMesh(GkTA<unsigned long>& counts, GkTA<unsigned long>& indices, GkTA<GkVector3d>& points,
                        GkTA<GkVector3d>& normals, GkTA<GkVector2d>& uvs, GkSurface* surface,
                        GkTA<int>& edgeFlags) override
    {
        if (m_hashing) {
            hash.Add("M", 1);
            for (unsigned long i = 0; i < counts.GetSize(); ++i)
                hash.Add(&counts[i], sizeof(unsigned long));
            for (unsigned long i = 0; i < indices.GetSize(); ++i)
                hash.Add(&indices[i], sizeof(unsigned long));
            for (unsigned long i = 0; i < points.GetSize(); ++i)
                hash.Add(points[i]);
            for (unsigned long i = 0; i < normals.GetSize(); ++i)
                hash.Add(normals[i]);
            for (unsigned long i = 0; i < uvs.GetSize(); ++i) {
                const double uv[2] = {uvs[i].x, uvs[i].y};
                hash.Add(uv, sizeof uv);
            }
            for (unsigned long i = 0; i < edgeFlags.GetSize(); ++i)
                hash.Add(&edgeFlags[i], sizeof(int));
        }
        return GkPolygonOutputCallback::OutputMesh(counts, indices, points, normals, uvs, surface, edgeFlags);
    }
    GkStatus StartFace(GkFace* face) override
    {
        if (m_hashing)
            hash.Add("S", 1);
        return GkPolygonOutputCallback::StartFace(face);
    }
    GkStatus EndFace() override
    {
        if (m_hashing)
            hash.Add("E", 1);
        return GkPolygonOutputCallback::EndFace();
    }

    Fnv hash;
    long triangles = 0;

private:
    bool m_hashing;
};

GkBrep* Tolerant(GkBrep* brep)
{
    if (brep)
        brep->SetTolerance(kTolerance);
    return brep;
}

// The box [0, 2]^3 less the cylinder of radius 0.5 through (1, 1), by the
// interface's boolean.
GkBrep* BoxLessCylinder(const GkContext& ctx)
{
    GkBrep* target = Tolerant(gktest::box(ctx, GkVector3d(1, 1, 1), 2.0));
    GkBrep* tool = Tolerant(gktest::cylinder(ctx, GkVector3d(1, 1, -0.5), 0.5, 3.0));
    GkInterfaceCallbacks hooks(&ctx);
    GkInterface facade(hooks);
    CBooleanData request;
    request.Operation = 2;
    GkBrep* result = nullptr;
    GkTA<GkBrep*> pieces(ctx);
    const long status = facade.BrepsBoolean(ctx, target, tool, request, 0, 0, 0, result, pieces);
    for (unsigned long i = 0; i < pieces.GetSize(); ++i)
        if (pieces[i] != result)
            delete pieces[i];
    if (status != 1000) {
        delete result;
        return nullptr;
    }
    return result;
}

// The box [0, 2]^3 with every edge rounded at r = 0.2 in one set.
GkBrep* RoundedBox(const GkContext& ctx)
{
    GkBrep* brep = Tolerant(gktest::box(ctx, GkVector3d(1, 1, 1), 2.0));
    if (!brep)
        return nullptr;
    GkTA<unsigned long> sharp(ctx);
    {
        GkTA<GkEdge*> edges(ctx);
        brep->GetEdges(edges);
        for (unsigned long i = 0; i < edges.GetSize(); ++i)
            if (GkFilletExecutive::GetFilletEdgeuse(edges[i], 2.0 * kPi / 180.0))
                sharp.Add(i);
    }
    GkInterfaceCallbacks hooks(&ctx);
    GkInterface facade(hooks);
    GkTA<CFilletSet*> sets(ctx);
    GkTA<double> none(ctx);
    int set = -1;
    long status = 1000;
    for (unsigned long i = 0; i < sharp.GetSize() && status == 1000; ++i)
        status = GkInterface::AddEdgeUnique(brep, sharp[i], sets, set, 0.2, none, none, 0, 0, 1.0, 0, 0.0, 100.0,
                                            GkVector3d(0, 0, 0));
    if (status == 1000)
        status = facade.PostProcess(ctx, brep, sets, 0, 0, 0, nullptr);
    for (unsigned long i = 0; i < sets.GetSize(); ++i)
        delete sets[i];
    if (status != 1000) {
        delete brep;
        return nullptr;
    }
    return brep;
}

struct Solid {
    const char* name;
    double chord;
};
const Solid kSolids[3] = {{"box - cylinder", 2e-3}, {"rounded box r = 0.2", 2e-3}, {"bsplineTorus(20)", 8e-3}};

long Mesh(GkContext const& ctx, GkBrep* brep, int row, HashSink& sink)
{
    GkInterfaceCallbacks hooks(&ctx);
    GkInterface facade(hooks);
    const double chord = kSolids[row].chord;
    CMeshingData const tolerances = {0, 15.0, 15.0, chord, chord, 0.0, 0.0, 0.0};
    return facade.MeshBrep(brep, sink, tolerances, 0);
}

} // namespace

int main(int argc, char** argv)
{
    GkContext ctx{1000, 200, 200, 200};
    std::unique_ptr<GkBrep> solids[3];
    solids[0].reset(BoxLessCylinder(ctx));
    solids[1].reset(RoundedBox(ctx));
    solids[2].reset(Tolerant(gktest::bsplineTorus(ctx, 20)));
    if (argc == 3) {
        const int row = std::atoi(argv[1]);
        const int reps = std::atoi(argv[2]);
        if (row < 0 || row > 2 || reps < 2 || !solids[row]) {
            std::fprintf(stderr, "usage: bench_mesh_brep_hash [row (0-2) reps (at least 2)]\n");
            return 2;
        }
        double least = 1e300, total = 0.0;
        long triangles = 0;
        for (int k = 0; k < reps; ++k) {
            HashSink sink(false);
            const double start = CpuNow();
            Mesh(ctx, solids[row].get(), row, sink);
            const double ms = CpuNow() - start;
            triangles = sink.triangles;
            if (k == 0)
                continue;
            least = std::min(least, ms);
            total += ms;
        }
        std::printf("%s: %ld triangles, least %.3f ms, mean %.3f ms over %d runs\n", kSolids[row].name, triangles,
                    least, total / (reps - 1), reps - 1);
        return 0;
    }
    int failed = 0;
    for (int row = 0; row < 3; ++row) {
        if (!solids[row]) {
            std::printf("%s: no solid\n", kSolids[row].name);
            failed = 1;
            continue;
        }
        uint64_t first = 0;
        for (int run = 0; run < 2; ++run) {
            HashSink sink(true);
            const long status = Mesh(ctx, solids[row].get(), row, sink);
            if (run == 0) {
                first = sink.hash.h;
                std::printf("%s: status %ld, %ld triangles, hash %016llx\n", kSolids[row].name, status,
                            sink.triangles, (unsigned long long)sink.hash.h);
            } else if (sink.hash.h != first) {
                std::printf("%s: a second run hashed %016llx\n", kSolids[row].name, (unsigned long long)sink.hash.h);
                failed = 1;
            }
        }
    }
    return failed;
}
