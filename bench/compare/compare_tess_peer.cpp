// The tessellator against Open CASCADE's BRepMesh_IncrementalMesh on the
// torus of bench_tess: k x k exact rational biquadratic patches, the same
// knots, poles and weights on both sides, meshed at the same chord
// tolerance with the angle limit off (our drivers take 0; the peer gets an
// angular deflection it never reaches). The peer's faces are sewn into one
// shell before timing, so that it meshes shared edges once, as we do.
//
// For each torus and tolerance it prints our time, the peer's, their ratio
// (ours over the peer's, the median of paired rounds, see PairedTiming.h),
// both triangle counts and both meshes' largest distances from the exact
// torus as fractions of the chord tolerance. Run it pinned to one core, e.g.
// taskset -c 3 compare_tess_peer.

#include "GkBrep.h"
#include "GkContext.h"
#include "GkPolygonOutputCallback.h"
#include "GkUberTess.h"
#include "support/GkSolidFixtures.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>

#include "PairedTiming.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

const double kPi = 3.14159265358979323846;
const double kR = 3.0, kr = 1.0, kSize = 8.0;

// The patch (i, j) of the fixture's torus, pole for pole.
Handle(Geom_BSplineSurface) PeerPatch(int k, int i, int j)
{
    const double step = 2.0 * kPi / k, w = std::cos(step / 2.0);
    TColgp_Array2OfPnt poles(1, 3, 1, 3);
    TColStd_Array2OfReal weights(1, 3, 1, 3);
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            const double au = step * (i + 0.5 * a), av = step * (j + 0.5 * b);
            const double fu = a == 1 ? 1.0 / w : 1.0, fv = b == 1 ? 1.0 / w : 1.0;
            const double x = kR + kr * fv * std::cos(av);
            poles.SetValue(a + 1, b + 1, gp_Pnt(x * fu * std::cos(au), x * fu * std::sin(au), kr * fv * std::sin(av)));
            weights.SetValue(a + 1, b + 1, (a == 1 ? w : 1.0) * (b == 1 ? w : 1.0));
        }
    TColStd_Array1OfReal knots(1, 2);
    knots.SetValue(1, 0.0);
    knots.SetValue(2, 1.0);
    TColStd_Array1OfInteger mults(1, 2);
    mults.SetValue(1, 3);
    mults.SetValue(2, 3);
    return new Geom_BSplineSurface(poles, weights, knots, knots, mults, mults, 2, 2);
}

TopoDS_Shape PeerTorus(int k)
{
    BRepBuilderAPI_Sewing sewing(1e-7);
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j)
            sewing.Add(BRepBuilderAPI_MakeFace(PeerPatch(k, i, j), 1e-7).Face());
    sewing.Perform();
    return sewing.SewedShape();
}

void PeerMesh(const TopoDS_Shape& shape, double tolerance)
{
    BRepTools::Clean(shape);
    BRepMesh_IncrementalMesh mesher(shape, tolerance, Standard_False, 3.0, Standard_False);
}

// The peer's triangle count and its mesh's largest distance from the exact
// torus (at the sides' midpoints and the triangles' centres), read back from
// its own text form of the shape (its triangulation header is not usable on
// every installation): after "Triangulations n", each triangulation starts
// with its node and triangle counts, a UV flag (and from format V3 a normals
// flag) and its deflection; then come the nodes, their UV pairs, the
// triangles' 1-based node indices and the normals.
struct PeerMeshStats {
    long triangles = 0;
    double deviation = 0.0;
};

double TorusDistance(const double* p)
{
    return std::fabs(std::hypot(std::hypot(p[0], p[1]) - kR, p[2]) - kr);
}

PeerMeshStats PeerMeshRead(const TopoDS_Shape& shape)
{
    std::ostringstream out;
    BRepTools::Write(shape, out);
    std::istringstream in(out.str());
    std::string word;
    int normals = 0;
    while (in >> word && word != "Triangulations")
        if (word.compare(0, 2, "V3") == 0)
            normals = 1;
    long n = 0;
    in >> n;
    PeerMeshStats stats;
    std::vector<double> xyz;
    for (long t = 0; t < n && in; ++t) {
        long nodes = 0, triangles = 0;
        int uv = 0, hasNormals = 0;
        double deflection = 0.0, skip = 0.0;
        in >> nodes >> triangles >> uv;
        if (normals)
            in >> hasNormals;
        in >> deflection;
        xyz.assign((size_t)(3 * nodes), 0.0);
        for (double& c : xyz)
            in >> c;
        for (long i = 0; i < (uv ? 2 * nodes : 0) && in; ++i)
            in >> skip;
        for (long i = 0; i < triangles && in; ++i) {
            long corner[3] = {0, 0, 0};
            in >> corner[0] >> corner[1] >> corner[2];
            if (corner[0] < 1 || corner[1] < 1 || corner[2] < 1 || corner[0] > nodes || corner[1] > nodes ||
                corner[2] > nodes)
                continue;
            const double* q[3] = {&xyz[(size_t)(3 * (corner[0] - 1))], &xyz[(size_t)(3 * (corner[1] - 1))],
                                  &xyz[(size_t)(3 * (corner[2] - 1))]};
            for (int a = 0; a < 4; ++a) {
                double m[3];
                for (int c = 0; c < 3; ++c)
                    m[c] = a < 3 ? 0.5 * (q[a][c] + q[(a + 1) % 3][c]) : (q[0][c] + q[1][c] + q[2][c]) / 3.0;
                stats.deviation = std::max(stats.deviation, TorusDistance(m));
            }
        }
        for (long i = 0; i < (hasNormals ? 3 * nodes : 0) && in; ++i)
            in >> skip;
        stats.triangles += triangles;
    }
    return stats;
}

class CountingSink : public GkPolygonOutputCallback {
public:
    GkStatus OutputPolygon(unsigned long kind, unsigned long count, GkVector3d* points, GkVector3d*, GkVector2d*,
                           GkSurface*) override
    {
        if (kind != 0 || count != 3)
            return 1000;
        ++triangles;
        if (measure)
            for (int a = 0; a < 4; ++a) {
                const GkVector3d m = a < 3 ? 0.5 * (points[a] + points[(a + 1) % 3])
                                           : (1.0 / 3.0) * (points[0] + points[1] + points[2]);
                const double p[3] = {m.x, m.y, m.z};
                deviation = std::max(deviation, TorusDistance(p));
            }
        return 1000;
    }
    long triangles = 0;
    bool measure = false;
    double deviation = 0.0;
};

CountingSink OurMesh(const GkContext& context, GkBrep* brep, double tolerance, bool measure)
{
    GkCurveTessDriver curve(0, tolerance, 0.0, 0.0, 0.0001, 0);
    GkSurfaceTessDriver surface(tolerance, 0.0, 0.0, 0.0, 0.001, 0.0);
    GkUberTess tess(context, curve, surface);
    CountingSink sink;
    sink.measure = measure;
    int failed = 0;
    tess.UberTessellation(brep, failed, nullptr, sink);
    return sink;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    GkContext context(1000, 200, 200, 200);
    std::printf("%-4s %-8s %12s %12s %8s %10s %10s %8s %8s %8s\n", "k", "chord", "ours_ms", "peer_ms", "ratio",
                "ours_tri", "peer_tri", "tri_rel", "ours_dev", "peer_dev");
    for (int k : {16, 24}) {
        std::unique_ptr<GkBrep> brep(gktest::bsplineTorus(context, k, kR, kr));
        TopoDS_Shape peer = PeerTorus(k);
        for (int e : {2, 3, 4}) {
            const double tolerance = kSize * std::pow(10.0, -e);
            long ours = 0, theirs = 0;
            const int rounds = e == 4 ? 3 : 7;
            paired_timing::Paired p = paired_timing::TimePaired(rounds, [&](bool side) {
                const double start = paired_timing::ThreadNow();
                if (side)
                    PeerMesh(peer, tolerance);
                else
                    ours = OurMesh(context, brep.get(), tolerance, false).triangles;
                return paired_timing::ThreadNow() - start;
            });
            // The largest distances from the torus, as fractions of the
            // chord tolerance, outside the timing.
            const PeerMeshStats peerStats = PeerMeshRead(peer);
            theirs = peerStats.triangles;
            const double ourDeviation = OurMesh(context, brep.get(), tolerance, true).deviation;
            std::printf("%-4d %-8.0e %12.2f %12.2f %8.3f %10ld %10ld %8.3f %8.3f %8.3f\n", k, tolerance, p.ours / 1e6,
                        p.peer / 1e6, p.ratio, ours, theirs, theirs ? (double)ours / (double)theirs : 0.0,
                        ourDeviation / tolerance, peerStats.deviation / tolerance);
        }
    }
    return 0;
}
