// Fingerprints of the tessellator's output on the torus of bench_tess, for
// speed work that must leave every output bit as it was: at each of the six
// points (k = 16 and 24 patches a side, chord tolerances 8e-2, 8e-3, 8e-4)
// the kinds and counts of the polygons, their points, normals and
// parameter pairs and the face brackets are hashed (FNV-1a over the bytes,
// in output order), and each point is tessellated twice to show that a run
// depends on nothing an earlier one left. Compare the printed lines before
// and after a change.
//
// With arguments "k e reps" it tessellates that one point reps times into a
// counting sink and prints the least and mean thread CPU time of a run: a
// steady target for callgrind or perf.
//
// A program of its own: its main stands in for the benchmark library's.

#include "GkBrep.h"
#include "GkContext.h"
#include "GkPolygonOutputCallback.h"
#include "GkUberTess.h"
#include "GkVector2d.h"
#include "support/GkSolidFixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

struct Fnv {
    unsigned long long h = 1469598103934665603ULL;
    template <class T> void Add(const T& value)
    {
        const unsigned char* c = reinterpret_cast<const unsigned char*>(&value);
        for (size_t i = 0; i < sizeof value; ++i) {
            h ^= c[i];
            h *= 1099511628211ULL;
        }
    }
    void AddPoints(const GkVector3d* points, unsigned long count)
    {
        for (unsigned long i = 0; i < count; ++i) {
            Add(points[i].x);
            Add(points[i].y);
            Add(points[i].z);
        }
    }
};

class HashSink : public GkPolygonOutputCallback {
public:
    GkStatus OutputPolygon(unsigned long kind, unsigned long count, GkVector3d* points, GkVector3d* normals,
                           GkVector2d* uvs, GkSurface*) override
    {
        ++polygons;
        shape.Add(kind);
        shape.Add(count);
        corners.AddPoints(points, count);
        if (normals) {
            ++withNormals;
            directions.AddPoints(normals, count);
        }
        if (uvs) {
            ++withUVs;
            for (unsigned long i = 0; i < count; ++i) {
                parameters.Add(uvs[i].x);
                parameters.Add(uvs[i].y);
            }
        }
        return 1000;
    }
    GkStatus StartFace(GkFace* face) override
    {
        shape.Add(1);
        return GkPolygonOutputCallback::StartFace(face);
    }
    GkStatus EndFace() override
    {
        shape.Add(2);
        return GkPolygonOutputCallback::EndFace();
    }
    GkStatus StartFaceTess(GkFace* face, GkFace* original) override
    {
        shape.Add(3);
        return GkPolygonOutputCallback::StartFaceTess(face, original);
    }
    GkStatus EndFaceTess(int failed) override
    {
        shape.Add(4);
        shape.Add(failed);
        return GkPolygonOutputCallback::EndFaceTess(failed);
    }
    unsigned long long All() const { return corners.h ^ (directions.h * 3) ^ (parameters.h * 7) ^ (shape.h * 11); }

    Fnv corners, directions, parameters, shape;
    long polygons = 0, withNormals = 0, withUVs = 0;
};

class CountSink : public GkPolygonOutputCallback {
public:
    GkStatus OutputPolygon(unsigned long, unsigned long, GkVector3d*, GkVector3d*, GkVector2d*, GkSurface*) override
    {
        ++polygons;
        return 1000;
    }
    long polygons = 0;
};

double ThreadMilliseconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return 1e3 * (double)t.tv_sec + 1e-6 * (double)t.tv_nsec;
}

} // namespace

int main(int argc, char** argv)
{
    GkContext context(1000, 200, 200, 200);
    if (argc == 4) {
        const int k = std::atoi(argv[1]), e = std::atoi(argv[2]), reps = std::max(1, std::atoi(argv[3]));
        std::unique_ptr<GkBrep> brep(gktest::bsplineTorus(context, k));
        if (!brep)
            return 1;
        const double tolerance = 8.0 * std::pow(10.0, -(double)e);
        GkCurveTessDriver curve(0, tolerance, 0.0, 0.0, 0.0001, 0);
        GkSurfaceTessDriver surface(tolerance, 0.0, 0.0, 0.0, 0.001, 0.0);
        long polygons = 0;
        double least = 1e300, sum = 0.0;
        for (int r = 0; r < reps; ++r) {
            const double start = ThreadMilliseconds();
            GkUberTess tess(context, curve, surface);
            CountSink sink;
            int failed = 0;
            tess.UberTessellation(brep.get(), failed, nullptr, sink);
            const double ms = ThreadMilliseconds() - start;
            least = std::min(least, ms);
            sum += ms;
            polygons += sink.polygons;
        }
        std::printf("%ld polygons, least %.2f ms, mean %.2f ms\n", polygons, least, sum / reps);
        return 0;
    }
    for (int k : {16, 24}) {
        for (int e : {2, 3, 4}) {
            std::unique_ptr<GkBrep> brep(gktest::bsplineTorus(context, k));
            if (!brep)
                return 1;
            const double tolerance = 8.0 * std::pow(10.0, -(double)e);
            GkCurveTessDriver curve(0, tolerance, 0.0, 0.0, 0.0001, 0);
            GkSurfaceTessDriver surface(tolerance, 0.0, 0.0, 0.0, 0.001, 0.0);
            unsigned long long first = 0;
            for (int r = 0; r < 2; ++r) {
                GkUberTess tess(context, curve, surface);
                HashSink sink;
                int failed = 0;
                const long status = tess.UberTessellation(brep.get(), failed, nullptr, sink);
                if (r == 0) {
                    first = sink.All();
                    std::printf("k%d e%d status=%ld failed=%d polygons=%ld normals=%ld uvs=%ld points=%016llx "
                                "normals=%016llx uvs=%016llx shape=%016llx\n",
                                k, e, status, failed, sink.polygons, sink.withNormals, sink.withUVs, sink.corners.h,
                                sink.directions.h, sink.parameters.h, sink.shape.h);
                } else if (sink.All() != first) {
                    std::printf("k%d e%d: a second run differs\n", k, e);
                }
            }
        }
    }
    return 0;
}
