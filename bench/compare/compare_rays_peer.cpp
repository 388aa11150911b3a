// Rays through our voxel grid against Open CASCADE's
// IntCurvesFace_ShapeIntersector on the exact rational torus R = 3, r = 1 of
// k x k biquadratic patches (k = 10, 20, 40), the same poles, weights and
// knots on both sides (the peer's faces sewn into one shell). The rays are
// bench_rays': seeded, from a sphere of radius 8 at points of the torus box.
//
// The two models are checked first: the same face count, and both shells'
// areas and volumes within 1e-6 of the exact torus. Then every ray is fired
// on both sides and the answers compared: the same hit or miss, distances
// within 1e-9 of the model's size, the same patch. Timing: the peer's Load
// and our grid are built outside the timing (and one untimed pass of the rays
// expands our surfaces into patches); then paired rounds of all rays (see
// PairedTiming.h). Printed per torus: our time and the peer's per ray, their
// ratio (ours over the peer's), the share of rays hit and the disagreements.
//
// Drops come last: a cubic B-spline 0.1 above one patch of the k = 10 torus
// is dropped onto it by our traced drop and by the peer's
// GeomProjLib::Project, timed in paired rounds; printed are both times, their
// ratio and each result's largest distance from the exact feet of the curve
// (the points of the torus nearest the curve's) at the same parameters.
// Run it pinned to one core, e.g. taskset -c 3 compare_rays_peer.

#include "GkBSplineCurve.h"
#include "GkBrep.h"
#include "GkContext.h"
#include "GkFace.h"
#include "GkRayTracer.h"
#include "GkSolutionArray.h"
#include "GkSurface.h"
#include "support/GkSolidFixtures.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <GeomProjLib.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Curve.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <GProp_GProps.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Surface.hxx>
#include <IntCurvesFace_ShapeIntersector.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Lin.hxx>

#include "PairedTiming.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

const double kPi = 3.14159265358979323846;
const double kR = 3.0, kr = 1.0, kSize = 8.0;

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

// The patch (i, j) whose middle is nearest a point of the torus.
long PatchOf(int k, double x, double y, double z)
{
    const double step = 2.0 * kPi / k;
    double u = std::atan2(y, x), v = std::atan2(z, std::hypot(x, y) - kR);
    if (u < 0)
        u += 2 * kPi;
    if (v < 0)
        v += 2 * kPi;
    return (long)std::floor(u / step) % k * k + (long)std::floor(v / step) % k;
}

struct Ray {
    double o[3], d[3];
};

std::vector<Ray> SeededRays(int count)
{
    std::mt19937 random(4242);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::vector<Ray> rays;
    while ((int)rays.size() < count) {
        GkVector3d o(unit(random), unit(random), unit(random));
        if (o.LengthSquared() < 1e-6)
            continue;
        o.Unitize();
        o = 8.0 * o;
        GkVector3d d = GkVector3d(4.0 * unit(random), 4.0 * unit(random), 1.0 * unit(random)) - o;
        d.Unitize();
        rays.push_back({{o.x, o.y, o.z}, {d.x, d.y, d.z}});
    }
    return rays;
}

// The point of the torus nearest p.
GkVector3d Foot(const GkVector3d& p)
{
    double const u = std::atan2(p.y, p.x);
    GkVector3d const c(kR * std::cos(u), kR * std::sin(u), 0.0);
    GkVector3d d = p - c;
    d.Unitize();
    return c + kr * d;
}

void CompareDrops(GkContext& context)
{
    int const k = 10;
    double const step = 2.0 * kPi / k, tol = 1e-6;
    std::unique_ptr<GkBrep> brep(gktest::bsplineTorus(context, k, kR, kr));
    GkTA<GkFace*> faces(context);
    brep->GetFaces(faces);
    const GkSurface* patch = nullptr;
    for (unsigned long i = 0; i < faces.GetSize() && !patch; ++i) {
        GkVector3d m;
        faces[i]->GetSurface()->EvaluatePoint(faces[i]->GetSurface()->GetNaturalUVDomain().Evaluate(0.5, 0.5), m);
        if (PatchOf(k, m.x, m.y, m.z) == 0)
            patch = faces[i]->GetSurface();
    }
    // Control points at tube radius 1.1 over the patch's inside.
    double const at[4][2] = {{0.1, 0.15}, {0.35, 0.6}, {0.65, 0.3}, {0.9, 0.85}};
    GkTA<GkVector3d> points(context);
    TColgp_Array1OfPnt poles(1, 4);
    for (int i = 0; i < 4; ++i) {
        double const u = step * at[i][0], v = step * at[i][1], x = kR + 1.1 * std::cos(v);
        GkVector3d const q(x * std::cos(u), x * std::sin(u), 1.1 * std::sin(v));
        points.Add(q);
        poles.SetValue(i + 1, gp_Pnt(q.x, q.y, q.z));
    }
    GkTA<unsigned long> mults(context);
    mults.Add(4);
    mults.Add(4);
    GkTA<double> knots(context);
    knots.Add(0.0);
    knots.Add(1.0);
    GkBSplineCurve* raw = nullptr;
    GkBSplineCurve::CreateCanonical(context, 3, 3, points, GK_BSPLINE_FORM_UNSPECIFIED, mults, knots,
                                    GK_KNOT_TYPE_GENERAL, nullptr, nullptr, raw);
    std::unique_ptr<GkBSplineCurve> curve(raw);
    TColStd_Array1OfReal peerKnots(1, 2);
    peerKnots.SetValue(1, 0.0);
    peerKnots.SetValue(2, 1.0);
    TColStd_Array1OfInteger peerMults(1, 2);
    peerMults.SetValue(1, 4);
    peerMults.SetValue(2, 4);
    Handle(Geom_BSplineCurve) peerCurve = new Geom_BSplineCurve(poles, peerKnots, peerMults, 3);
    Handle(Geom_Surface) peerPatch = PeerPatch(k, 0, 0);
    if (!patch || !curve) {
        std::printf("drops: no patch or curve\n");
        return;
    }
    GkTA<GkBSplineCurve*> uv(context);
    Handle(Geom_Curve) projected;
    auto ours = [&]() {
        for (unsigned long i = 0; i < uv.GetSize(); ++i)
            delete uv[i];
        uv.ReSet();
        double fit = 0, gap = 0;
        return patch->DropAndTrimCurve(context, patch->GetNaturalUVDomain(), *curve, curve->GetNaturalInterval(), tol,
                                       fit, gap, uv, 0, 0);
    };
    long const status = ours();
    paired_timing::Paired p = paired_timing::TimePaired(7, [&](bool side) {
        double const start = paired_timing::ThreadNow();
        int const n = 20;
        for (int i = 0; i < n; ++i) {
            if (side)
                projected = GeomProjLib::Project(peerCurve, peerPatch);
            else
                ours();
        }
        return (paired_timing::ThreadNow() - start) / n;
    });
    double ourError = uv.GetSize() == 1 ? 0.0 : 1e300, peerError = projected.IsNull() ? 1e300 : 0.0;
    for (int i = 0; i <= 400; ++i) {
        double const t = i / 400.0;
        GkVector3d c;
        curve->EvaluatePoint(t, c);
        GkVector3d const foot = Foot(c);
        if (uv.GetSize() == 1) {
            GkVector3d q, s;
            uv[0]->EvaluatePoint(t, q);
            patch->EvaluatePoint(GkVector2d(q.x, q.y), s);
            ourError = std::max(ourError, (s - foot).Length());
        }
        if (!projected.IsNull()) {
            gp_Pnt const q = projected->Value(t);
            peerError = std::max(peerError, (GkVector3d(q.X(), q.Y(), q.Z()) - foot).Length());
        }
    }
    std::printf("\ndrops (status %ld, %lu curve): ours %.2f us, peer %.2f us, ratio %.3f, ours dev %.2e, peer dev %.2e\n",
                status, uv.GetSize(), p.ours / 1e3, p.peer / 1e3, p.ratio, ourError, peerError);
    for (unsigned long i = 0; i < uv.GetSize(); ++i)
        delete uv[i];
}

struct Answer {
    int hit = 0;
    double t = 0.0;
    long patch = -1;
};

} // namespace

int main()
{
    GkContext context(100000, 20000, 20000, 200);
    const double exactArea = 4.0 * kPi * kPi * kR * kr, exactVolume = 2.0 * kPi * kPi * kR * kr * kr;
    std::vector<Ray> const rays = SeededRays(2000);
    std::printf("%-4s %6s %10s %10s %12s %12s %8s %8s %6s %6s %6s\n", "k", "faces", "area_rel", "vol_rel", "ours_us",
                "peer_us", "ratio", "hits", "miss", "dist", "face");
    for (int k : {10, 20, 40}) {
        std::unique_ptr<GkBrep> brep(gktest::bsplineTorus(context, k, kR, kr));
        TopoDS_Shape peer = PeerTorus(k);
        GkTA<GkFace*> faces(context);
        brep->GetFaces(faces);
        long peerFaces = 0;
        for (TopExp_Explorer e(peer, TopAbs_FACE); e.More(); e.Next())
            ++peerFaces;
        GProp_GProps surface, volume;
        BRepGProp::SurfaceProperties(peer, surface);
        BRepGProp::VolumeProperties(peer, volume);
        GkMassPropertyBehavior behavior;
        double area = 0, ourVolume = 0, mass = 0;
        GkTA<GkVector3d> moments(context);
        brep->ComputePreciseProperties(1e-6, GkVector3d(0, 0, 0), behavior, area, ourVolume, mass, moments);
        double const areaRel = std::max(std::fabs(area - exactArea), std::fabs(surface.Mass() - exactArea)) / exactArea;
        double const volRel =
            std::max(std::fabs(std::fabs(ourVolume) - exactVolume), std::fabs(std::fabs(volume.Mass()) - exactVolume)) /
            exactVolume;
        if ((long)faces.GetSize() != peerFaces || areaRel > 1e-6 || volRel > 1e-6) {
            std::printf("%-4d models differ: faces %lu and %ld, area %.3g, volume %.3g\n", k, faces.GetSize(), peerFaces,
                        areaRel, volRel);
            continue;
        }

        GkTA<GkBrep*> breps(context);
        breps.Add(brep.get());
        GkTA<GkPolyBrep*> none(context);
        GkRayTracer* made = nullptr;
        long const status = GkRayTracer::CreateRayTracer(context, breps, none, GkVector3d(0, 0, 0), 1, made);
        std::unique_ptr<GkRayTracer> tracer(made);
        if (status != 1000 || !tracer) {
            std::printf("%-4d no tracer (%ld)\n", k, status);
            continue;
        }
        IntCurvesFace_ShapeIntersector intersector;
        intersector.Load(peer, 1e-9);

        GkSArray<GkGridElement*> elements(context);
        GkTA<double> enter(context), exit(context);
        std::vector<Answer> ours(rays.size()), theirs(rays.size());
        auto fireOurs = [&]() {
            for (size_t i = 0; i < rays.size(); ++i) {
                GkSolution s;
                int hit = 0;
                tracer->FireRay(GkVector3d(rays[i].o[0], rays[i].o[1], rays[i].o[2]),
                                GkVector3d(rays[i].d[0], rays[i].d[1], rays[i].d[2]), 1e20, hit, s, elements, enter,
                                exit);
                ours[i].hit = hit;
                ours[i].t = hit ? s.m_sStart.m_dParameters[0] : 0.0;
            }
        };
        auto firePeer = [&]() {
            for (size_t i = 0; i < rays.size(); ++i) {
                gp_Lin line(gp_Pnt(rays[i].o[0], rays[i].o[1], rays[i].o[2]),
                            gp_Dir(rays[i].d[0], rays[i].d[1], rays[i].d[2]));
                intersector.PerformNearest(line, 0.0, 1e20);
                theirs[i].hit = intersector.IsDone() && intersector.NbPnt() > 0;
                theirs[i].t = theirs[i].hit ? intersector.WParameter(1) : 0.0;
            }
        };
        fireOurs(); // expands the surfaces into their patches
        paired_timing::Paired p = paired_timing::TimePaired(7, [&](bool side) {
            double const start = paired_timing::ThreadNow();
            if (side)
                firePeer();
            else
                fireOurs();
            return (paired_timing::ThreadNow() - start) / (double)rays.size();
        });

        // Answers, outside the timing: the patch of each side's own hit point.
        long hits = 0, miss = 0, dist = 0, face = 0;
        for (size_t i = 0; i < rays.size(); ++i) {
            Ray const& r = rays[i];
            if (ours[i].hit != theirs[i].hit) {
                ++miss;
                continue;
            }
            if (!ours[i].hit)
                continue;
            ++hits;
            if (std::fabs(ours[i].t - theirs[i].t) > 1e-9 * kSize)
                ++dist;
            auto at = [&](double t) {
                return PatchOf(k, r.o[0] + t * r.d[0], r.o[1] + t * r.d[1], r.o[2] + t * r.d[2]);
            };
            if (at(ours[i].t) != at(theirs[i].t))
                ++face;
        }
        std::printf("%-4d %6lu %10.2e %10.2e %12.2f %12.2f %8.3f %8ld %6ld %6ld %6ld\n", k, faces.GetSize(), areaRel,
                    volRel, p.ours / 1e3, p.peer / 1e3, p.ratio, hits, miss, dist, face);
    }
    CompareDrops(context);
    return 0;
}
