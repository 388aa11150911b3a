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
// properties are computed first, as compare_files_peer does. With
// TESS_CHECK set, each file's line is followed by how far its triangles stray
// from their faces (see MeshCheck; the turning is taken between corners, so
// a cell's diagonal may turn by up to about 1.4 times the angle asked).
// With TESS_FACES set too, each face past either limit gets a line of its
// own: its counts, where its sides past the chord lie (on the face's
// boundary, along an iso line of the surface, or across), and how far its
// edges' curves lie from its surface as the check's closest-point search
// finds them (a point it cannot place on its face's sheet shows as a gap).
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
#include "GkEdge.h"
#include "GkFace.h"
#include "GkFaceuse.h"
#include "GkGlobalSolver.h"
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

// How far the mesh strays from its faces (TESS_CHECK set): each triangle's
// centroid and side midpoints against the face's surface, and the turning of
// the surface's normal between its corners.
//
// The surface's own closest-point search can settle in a local minimum on
// another sheet of the surface (the next coil of a helix), which would put
// mesh corners lying on the surface far off it and turn their normals
// around. So a corner the search puts off the surface is looked for again
// from the local minima of a sampled grid over the face's domain, and each
// probe is also solved from its triangle's corner parameters: of all the
// feet found the nearest counts (each is a point of the surface, so none
// lies nearer than the true closest point).
struct MeshCheck {
    double chord = 0.0;
    double worstChord = 0.0, worstAngle = 0.0;
    unsigned long overChord = 0, overAngle = 0, measured = 0;
    struct Face {
        long order = 0;
        unsigned long triangles = 0, overChord = 0, overAngle = 0;
        double worstChord = 0.0, worstAngle = 0.0;
        std::vector<std::array<GkVector3d, 3>> kept;
    };
    bool perFace = false;
    std::map<GkFace*, Face> faces;

    struct Foot {
        bool found = false;
        double d = 1e300;
        GkVector2d uv;
    };
    // A face's surface sampled on a grid over its domain, made when a corner
    // first needs it.
    struct Grid {
        GkExtent2d domain;
        std::vector<GkVector3d> points;
        std::vector<bool> valid;
    };
    static constexpr int gridSize = 64;
    std::map<GkFace*, Grid> grids;
    std::map<std::pair<GkFace*, std::array<double, 3>>, Foot> corners;

    static void Keep(Foot& best, bool found, double d, GkVector2d const& uv)
    {
        if (found && d < best.d) {
            best.found = true;
            best.d = d;
            best.uv = uv;
        }
    }

    // The nearest of the global search's foot and those of local solves
    // started at the seeds.
    static Foot Nearest(GkSurface const* surface, GkVector3d const& q, GkVector2d const* seeds, size_t count)
    {
        Foot best;
        int found = 0;
        double d = 0.0;
        GkVector2d uv;
        if (surface->ClosestPoint(q, found, d, uv) == 1000)
            Keep(best, found != 0, d, uv);
        GkExtent2d const natural = surface->GetNaturalUVDomain();
        for (size_t k = 0; k < count; ++k) {
            GkSolution solution;
            found = 0;
            if (surface->LocalPointSolve(natural, 3, q, seeds[k], found, solution) == 1000 && found)
                Keep(best, true, solution.m_sStart.m_dValue,
                     GkVector2d(solution.m_sStart.m_dParameters[0], solution.m_sStart.m_dParameters[1]));
        }
        return best;
    }

    Grid const& GridOf(GkFace* face, GkSurface const* surface)
    {
        auto at = grids.find(face);
        if (at != grids.end())
            return at->second;
        Grid& g = grids[face];
        g.domain = face->GetUVDomain();
        if (!(g.domain.GetSize().x > 0.0 && g.domain.GetSize().y > 0.0))
            g.domain = surface->GetNaturalUVDomain();
        g.points.resize(gridSize * gridSize);
        g.valid.resize(gridSize * gridSize);
        for (int i = 0; i < gridSize; ++i)
            for (int j = 0; j < gridSize; ++j) {
                GkVector2d const uv = GridUV(g, i, j);
                g.valid[i * gridSize + j] = surface->EvaluatePoint(uv, g.points[i * gridSize + j]) == 1000;
            }
        return g;
    }

    static GkVector2d GridUV(Grid const& g, int i, int j)
    {
        GkVector2d const lo = g.domain.GetMin(), size = g.domain.GetSize();
        return GkVector2d(lo.x + size.x * i / (gridSize - 1), lo.y + size.y * j / (gridSize - 1));
    }

    // The foot of a point that lies on the face (a mesh corner, an edge's
    // point), cached by face and point.
    Foot OnFace(GkFace* face, GkSurface const* surface, GkVector3d const& p)
    {
        auto const key = std::make_pair(face, std::array<double, 3>{p.x, p.y, p.z});
        auto at = corners.find(key);
        if (at != corners.end())
            return at->second;
        Foot best = Nearest(surface, p, nullptr, 0);
        if (!best.found || best.d > 1e-3 * chord) {
            // The grid's local minima of the distance, the nearest few first.
            Grid const& g = GridOf(face, surface);
            std::vector<double> d(g.points.size(), 1e300);
            for (size_t k = 0; k < g.points.size(); ++k)
                if (g.valid[k])
                    d[k] = (g.points[k] - p).LengthSquared();
            std::vector<std::pair<double, int>> minima;
            for (int i = 0; i < gridSize; ++i)
                for (int j = 0; j < gridSize; ++j) {
                    double const here = d[i * gridSize + j];
                    bool least = here < 1e300;
                    for (int a = -1; a <= 1 && least; ++a)
                        for (int b = -1; b <= 1 && least; ++b) {
                            int const x = i + a, y = j + b;
                            if ((a || b) && x >= 0 && y >= 0 && x < gridSize && y < gridSize &&
                                d[x * gridSize + y] < here)
                                least = false;
                        }
                    if (least)
                        minima.emplace_back(here, i * gridSize + j);
                }
            std::sort(minima.begin(), minima.end());
            std::vector<GkVector2d> seeds;
            for (size_t k = 0; k < minima.size() && k < 8; ++k)
                seeds.push_back(GridUV(g, minima[k].second / gridSize, minima[k].second % gridSize));
            Foot const other = Nearest(surface, p, seeds.data(), seeds.size());
            if (other.found && other.d < best.d)
                best = other;
        }
        corners.emplace(key, best);
        return best;
    }

    void Add(GkFace* face, std::vector<GkVector3d> const& p)
    {
        GkSurface const* surface = face ? face->GetSurface() : nullptr;
        if (!surface || p.size() != 3)
            return;
        ++measured;
        Foot const foot[3] = {OnFace(face, surface, p[0]), OnFace(face, surface, p[1]), OnFace(face, surface, p[2])};
        GkVector3d const probes[4] = {(p[0] + p[1] + p[2]) / 3.0, (p[0] + p[1]) / 2.0, (p[1] + p[2]) / 2.0,
                                      (p[2] + p[0]) / 2.0};
        double far = 0.0;
        for (int k = 0; k < 4; ++k) {
            // Seeds: the corners' parameters and their mean over the probe's corners.
            std::vector<GkVector2d> seeds;
            GkVector2d mean(0.0, 0.0);
            int used = 0;
            for (int c = 0; c < 3; ++c)
                if (foot[c].found && (k == 0 || c == k - 1 || c == k % 3)) {
                    seeds.push_back(foot[c].uv);
                    mean = mean + foot[c].uv;
                    ++used;
                }
            if (used > 1)
                seeds.push_back(mean / (double)used);
            Foot const f = Nearest(surface, probes[k], seeds.data(), seeds.size());
            if (f.found)
                far = std::max(far, f.d);
        }
        worstChord = std::max(worstChord, far / chord);
        Face* mine = nullptr;
        if (perFace) {
            auto at = faces.find(face);
            if (at == faces.end()) {
                at = faces.emplace(face, Face{}).first;
                at->second.order = (long)faces.size() - 1;
            }
            mine = &at->second;
            ++mine->triangles;
            mine->worstChord = std::max(mine->worstChord, far / chord);
            mine->kept.push_back({p[0], p[1], p[2]});
        }
        if (far > chord * (1.0 + 1e-6)) {
            ++overChord;
            if (mine)
                ++mine->overChord;
        }
        GkVector3d n[3];
        int ok = 1;
        for (int k = 0; k < 3 && ok; ++k)
            ok = foot[k].found && surface->EvaluateNormal(foot[k].uv, 1, 1, n[k]) == 1000;
        if (!ok)
            return;
        double turn = 0.0;
        for (int a = 0; a < 3; ++a) {
            double const c = std::max(-1.0, std::min(1.0, n[a].Dot(n[(a + 1) % 3])));
            turn = std::max(turn, std::acos(c) * 180.0 / 3.141592653589793);
        }
        worstAngle = std::max(worstAngle, turn);
        if (mine)
            mine->worstAngle = std::max(mine->worstAngle, turn);
        if (turn > 15.0 + 1e-6) {
            ++overAngle;
            if (mine)
                ++mine->overAngle;
        }
    }

    void PrintFaces(GkContext const& context)
    {
        GkTA<GkEdge*> edges(context);
        // In the order the faces were met, not that of their addresses.
        std::vector<std::pair<long, GkFace*>> met;
        for (auto const& [face, f] : faces)
            met.emplace_back(f.order, face);
        std::sort(met.begin(), met.end());
        for (auto const& [order, face] : met) {
            Face const& f = faces.at(face);
            if (f.overChord == 0 && f.overAngle == 0)
                continue;
            GkSurface const* surface = face->GetSurface();
            auto key = [](GkVector3d const& a) { return std::array<double, 3>{a.x, a.y, a.z}; };
            auto side = [&](GkVector3d const& a, GkVector3d const& b) {
                return key(a) < key(b) ? std::make_pair(key(a), key(b)) : std::make_pair(key(b), key(a));
            };
            std::map<std::pair<std::array<double, 3>, std::array<double, 3>>, int> uses;
            for (auto const& t : f.kept)
                for (int k = 0; k < 3; ++k)
                    ++uses[side(t[k], t[(k + 1) % 3])];
            unsigned long boundary = 0, iso = 0, across = 0;
            for (auto const& [s, n] : uses) {
                GkVector3d const a(s.first[0], s.first[1], s.first[2]), b(s.second[0], s.second[1], s.second[2]);
                Foot const fa = OnFace(face, surface, a), fb = OnFace(face, surface, b);
                std::vector<GkVector2d> seeds;
                if (fa.found)
                    seeds.push_back(fa.uv);
                if (fb.found)
                    seeds.push_back(fb.uv);
                if (seeds.size() == 2)
                    seeds.push_back((fa.uv + fb.uv) / 2.0);
                Foot const middle = Nearest(surface, (a + b) / 2.0, seeds.data(), seeds.size());
                if (!middle.found || !(middle.d > chord * (1.0 + 1e-6)))
                    continue;
                if (n == 1) {
                    ++boundary;
                    continue;
                }
                GkVector2d const g = fb.uv - fa.uv;
                double const size = std::max(std::fabs(g.x), std::fabs(g.y));
                if (std::fabs(g.x) <= 1e-9 * size || std::fabs(g.y) <= 1e-9 * size)
                    ++iso;
                else
                    ++across;
            }
            face->GetEdges(edges);
            double gap = 0.0;
            for (unsigned long e = 0; e < edges.GetSize(); ++e) {
                GkCurve const* curve = edges[e]->GetCurve();
                GkExtent1d const span = edges[e]->GetInterval();
                for (int k = 0; curve && k <= 32; ++k) {
                    GkVector3d q;
                    if (curve->EvaluatePoint(span.GetMin() + span.GetLength() * k / 32.0, q) != 1000)
                        continue;
                    Foot const on = OnFace(face, surface, q);
                    if (on.found)
                        gap = std::max(gap, on.d);
                }
            }
            std::printf("    face %ld (surface type %ld): %lu triangles, %lu over the chord (worst %.3f), %lu over the "
                        "angle (worst %.2f deg); sides past the chord: %lu boundary, %lu along an iso line, %lu "
                        "across; edges up to %.3f chords off the surface\n",
                        f.order, surface->GetType(), f.triangles, f.overChord, f.worstChord, f.overAngle,
                        f.worstAngle, boundary, iso, across, gap / chord);
        }
    }
};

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
    bool const checking = std::getenv("TESS_CHECK") != nullptr;
    MeshCheck check;
    check.chord = chord;
    check.perFace = checking && std::getenv("TESS_FACES") != nullptr;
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
                    if (checking) {
                        std::vector<GkVector3d> points;
                        for (unsigned long k = 0; k < edges.GetSize(); ++k)
                            points.push_back(edges[k]->GetStartVertex()->GetPoint());
                        check.Add(polygons[f]->GetOriginalFace(), points);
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
    if (checking)
        std::printf("  check %-28s %8lu measured, chord worst %.3f of the limit, %lu over; angle worst %.2f deg, "
                    "%lu over 15\n",
                    name.c_str(), check.measured, check.worstChord, check.overChord, check.worstAngle,
                    check.overAngle);
    if (check.perFace)
        check.PrintFaces(context);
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
