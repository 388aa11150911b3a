// Our tessellation of whole STEP and IGES files, without the peer: a
// steady target for perf and a check that speed work left every mesh as it
// was. Each file is read once; its B-reps are then tessellated at a chord
// of 1e-3 of the file's box diagonal and 15 degrees (as compare_files_peer
// does) reps times, and the least time of a run (wall and thread CPU) is
// printed with the triangles and an FNV-1a hash of the meshes (points and polygons in output
// order, the polygons' corners as indices of first appearance), and a
// second hash that does not depend on the order: the polygons as point
// tuples started at their least point, sorted, with the number of distinct
// vertices and of polygon sides that no other side runs back along.
//
// Usage: bench_tess_files [reps] [file or folder...]; without files, the
// corpus's step and iges folders. With TESS_MASS set, the precise mass
// properties are computed first, as compare_files_peer does.
//
// A program of its own: its main stands in for the benchmark library's.

#include "QxKalyxIges.h"
#include "QxKalyxStep.h"
#include "support/TestFiles.h"
#include "BenchPreciseMass.h"

#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkExtent3d.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkPoly.h"
#include "GkRegion.h"
#include "GkSurface.h"
#include "GkTArray.h"

#include <algorithm>
#include <array>
#include <map>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include <time.h>

namespace {

double Now()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The thread's CPU time in milliseconds: on a loaded machine it leaves out
// the time the run waited for its core.
double CpuNow()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return 1e3 * (double)t.tv_sec + 1e-6 * (double)t.tv_nsec;
}

bool EndsWith(std::string name, char const* tail)
{
    for (char& c : name)
        c = (char)std::tolower((unsigned char)c);
    std::string const t(tail);
    return name.size() > t.size() && name.compare(name.size() - t.size(), t.size(), t) == 0;
}

struct Fnv {
    unsigned long long h = 1469598103934665603ULL;
    void Add(void const* bytes, size_t size)
    {
        for (size_t b = 0; b < size; ++b) {
            h ^= static_cast<unsigned char const*>(bytes)[b];
            h *= 1099511628211ULL;
        }
    }
};

// What compare_files_peer does before it tessellates: the precise mass
// properties of every B-rep (solids whole, sheets face by face), which leave
// what they build on the faces as the tessellator then finds it.
void MassFirst(GkContext const& context, GkTA<GkBrep*> const& breps)
{
    for (unsigned long i = 0; i < breps.GetSize(); ++i) {
        gkbench::PreciseMass mass;
        gkbench::AddPreciseMass(context, breps[i], gkbench::IsSolid(context, breps[i]), 1e-9, mass);
    }
}

void TessellateFile(std::string const& path, int reps, double& sum, double& cpuSum)
{
    bool const step = EndsWith(path, ".stp") || EndsWith(path, ".step");
    bool const iges = EndsWith(path, ".igs") || EndsWith(path, ".iges");
    if (!step && !iges)
        return;
    GkContext context{1000, 200, 200, 200};
    QxNullLogger log;
    QxImportOptions options;
    QxHeaderInfo header;
    GkTA<GkCurve*> curves(context);
    GkTA<GkSurface*> surfaces(context);
    GkTA<GkBrep*> breps(context);
    if (step)
        QxKalyxStepRead(context, path.c_str(), log, options, header, nullptr, &curves, &surfaces, &breps, nullptr,
                        nullptr);
    else
        QxKalyxIgesRead(context, path.c_str(), log, options, header, nullptr, &curves, &surfaces, &breps, nullptr,
                        nullptr);
    GkExtent3d box;
    for (unsigned long i = 0; i < breps.GetSize(); ++i) {
        GkExtent3d b;
        if (breps[i]->CalculateBoundingBox(b, 0) == 1000 && b.GetSize().x >= 0) {
            box.AddPoint3d(b.GetMin());
            box.AddPoint3d(b.GetMax());
        }
    }
    double const chord = breps.GetSize() > 0 && box.GetSize().x >= 0 ? 1e-3 * box.GetSize().Length() : 0.0;
    if (std::getenv("TESS_MASS"))
        MassFirst(context, breps);
    double best = 1e300, bestCpu = 1e300;
    unsigned long triangles = 0, failed = 0;
    Fnv hash, canonical;
    unsigned long vertices = 0, open = 0;
    for (int rep = 0; rep < reps; ++rep) {
        std::vector<GkPolyBrep*> meshes(breps.GetSize(), nullptr);
        double const start = Now();
        double const cpuStart = CpuNow();
        for (unsigned long i = 0; i < breps.GetSize(); ++i) {
            int failedFaces = 0;
            unsigned long sewn = 0;
            if (Brep_to_PolyBrep_Conversion(context, breps[i], chord, 15.0, 0.0, 0.0, 0, 0, failedFaces, meshes[i],
                                            sewn) != 1000) {
                delete meshes[i];
                meshes[i] = nullptr;
            }
        }
        best = std::min(best, Now() - start);
        bestCpu = std::min(bestCpu, CpuNow() - cpuStart);
        if (rep == 0) {
            for (unsigned long i = 0; i < breps.GetSize(); ++i) {
                if (!meshes[i]) {
                    ++failed;
                    continue;
                }
                std::unordered_map<GkPolyVertex const*, long> index;
                std::vector<std::vector<std::array<double, 3>>> tuples;
                std::map<std::pair<long, long>, long> sides;
                GkTA<GkPolyFace*> polygons(context);
                meshes[i]->GetPolyFaces(polygons);
                GkTA<GkPolyEdge*> edges(context);
                for (unsigned long f = 0; f < polygons.GetSize(); ++f) {
                    polygons[f]->GetPolyEdges(edges);
                    std::vector<long> corners;
                    for (unsigned long k = 0; k < edges.GetSize(); ++k) {
                        GkPolyVertex const* v = edges[k]->GetStartVertex();
                        auto const [at, added] = index.emplace(v, (long)index.size());
                        if (added) {
                            double const p[3] = {v->GetPoint().x, v->GetPoint().y, v->GetPoint().z};
                            hash.Add(p, sizeof p);
                        }
                        corners.push_back(at->second);
                    }
                    if (corners.size() >= 3)
                        triangles += corners.size() - 2;
                    hash.Add(corners.data(), corners.size() * sizeof(long));
                    std::vector<std::array<double, 3>> tuple;
                    for (unsigned long k = 0; k < edges.GetSize(); ++k) {
                        GkVector3d const& p = edges[k]->GetStartVertex()->GetPoint();
                        tuple.push_back({p.x, p.y, p.z});
                        sides[{corners[k], corners[(k + 1) % corners.size()]}] += 1;
                    }
                    std::rotate(tuple.begin(), std::min_element(tuple.begin(), tuple.end()), tuple.end());
                    tuples.push_back(tuple);
                }
                std::sort(tuples.begin(), tuples.end());
                // The sorted polygons, to see what a change of hash changed.
                if (char const* dump = std::getenv("TESS_DUMP")) {
                    FILE* f = std::fopen(dump, i == 0 ? "w" : "a");
                    for (auto const& tuple : tuples) {
                        for (auto const& p : tuple)
                            std::fprintf(f, "%.17g %.17g %.17g  ", p[0], p[1], p[2]);
                        std::fprintf(f, "\n");
                    }
                    std::fclose(f);
                }
                for (auto const& tuple : tuples)
                    for (auto const& p : tuple)
                        canonical.Add(p.data(), sizeof(double) * 3);
                vertices += index.size();
                for (auto const& [side, count] : sides) {
                    auto back = sides.find({side.second, side.first});
                    if (back == sides.end() || back->second != count)
                        open += (unsigned long)count;
                }
            }
        }
        for (GkPolyBrep* mesh : meshes)
            delete mesh;
    }
    sum += best;
    cpuSum += bestCpu;
    std::string const name = path.substr(path.find_last_of('/') + 1);
    canonical.Add(&vertices, sizeof vertices);
    canonical.Add(&open, sizeof open);
    std::printf("%-34s %9.1f ms %9.1f cpu %8lu tri %016llx %016llx %7lu v %5lu open%s\n", name.c_str(), best,
                bestCpu, triangles, hash.h, canonical.h, vertices, open,
                failed ? "  (some B-reps failed)" : "");
    std::fflush(stdout);
    for (unsigned long i = 0; i < breps.GetSize(); ++i)
        delete breps[i];
    for (unsigned long i = 0; i < curves.GetSize(); ++i)
        delete curves[i];
    for (unsigned long i = 0; i < surfaces.GetSize(); ++i)
        delete surfaces[i];
}

} // namespace

int main(int argc, char** argv)
{
    int reps = 1;
    int first = 1;
    if (argc > 1 && std::atoi(argv[1]) > 0) {
        reps = std::atoi(argv[1]);
        first = 2;
    }
    std::vector<std::string> files;
    for (int i = first; i < argc; ++i) {
        std::vector<std::string> in = qxtest::FilesIn(argv[i]);
        std::sort(in.begin(), in.end());
        if (in.empty())
            files.push_back(argv[i]);
        else
            files.insert(files.end(), in.begin(), in.end());
    }
    if (first >= argc) {
        for (char const* folder : {"/step", "/iges"}) {
            std::vector<std::string> in = qxtest::FilesIn(std::string(GK_CORPUS_DIR) + folder);
            std::sort(in.begin(), in.end());
            files.insert(files.end(), in.begin(), in.end());
        }
    }
    double sum = 0.0, cpuSum = 0.0;
    for (std::string const& path : files)
        TessellateFile(path, reps, sum, cpuSum);
    std::printf("sum %.1f ms, %.1f ms cpu\n", sum, cpuSum);
    return 0;
}
