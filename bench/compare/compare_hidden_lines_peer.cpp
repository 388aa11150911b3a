// Hidden-curve removal against Open CASCADE's exact hidden-line removal
// (HLRBRep_Algo) on the stud block of bench_hidden_curves (the slab
// [0, 2k+1]^2 x [0, 1] with k x k unit studs, k = 4, 8, 13), built on both
// sides from the same planar faces (the peer's sewn into one solid), and,
// where the peer's booleans are installed, on the cube [-1, 1]^3 minus the
// cylinder of radius 1/2 about z (ours the fixture, the peer's its box cut by
// its cylinder), in two parallel views.
//
// The solids are checked first: the same face count, both volumes and areas
// within 1e-6 of the exact values. Then both sides remove hidden lines and
// the visible and hidden lengths, measured in the view plane (our pieces are
// projected; the peer's come projected), are compared. Timing: paired rounds
// of the whole removal on each side (our copy, silhouettes and rays; the
// peer's load, update and hide), see PairedTiming.h. Printed per block and
// view: our time and the peer's, their ratio (ours over the peer's), both
// sides' visible and hidden lengths and their largest relative difference.
// Run it pinned to one core, e.g. taskset -c 3 compare_hidden_lines_peer.

#include "GkBrep.h"
#include "GkContext.h"
#include "GkCurve.h"
#include "GkHCR.h"
#include "support/GkSolidFixtures.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepGProp.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GProp_GProps.hxx>
#include <HLRAlgo_Projector.hxx>
#include <HLRBRep_Algo.hxx>
#include <HLRBRep_HLRToShape.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax2.hxx>
#ifdef GK_PEER_BOOLEANS
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#endif

#include "PairedTiming.h"
#include "PeerSolids.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct View {
    gp_Dir toward, x;
};

GkAxis2Placement OurView(const View& v)
{
    GkVector3d const z(v.toward.X(), v.toward.Y(), v.toward.Z()), x(v.x.X(), v.x.Y(), v.x.Z());
    GkAxis2Placement frame;
    frame.SetCanonical(GkVector3d(0, 0, 0), x, z * x);
    GkAxis2Placement view;
    frame.Invert(view);
    return view;
}

// Length of a curve's image in the plane across the view.
double ProjectedLength(const GkCurve& c, const GkVector3d& toward)
{
    GkExtent1d const I = c.GetNaturalInterval();
    // Chords short enough that their shortfall on an arc (a part in 10^7
    // with 2,000 on a half circle) stays well below the comparison's 1e-6.
    int const n = c.GetDegree() <= 1 ? 1 : 2000;
    double length = 0.0;
    GkVector3d last;
    for (int i = 0; i <= n; ++i) {
        GkVector3d p;
        c.EvaluatePoint(I.Evaluate((double)i / n), p);
        p = p - toward * p.Dot(toward);
        if (i)
            length += (p - last).Length();
        last = p;
    }
    return length;
}

double PeerLength(const TopoDS_Shape& compound)
{
    double length = 0.0;
    if (compound.IsNull())
        return 0.0;
    for (TopExp_Explorer e(compound, TopAbs_EDGE); e.More(); e.Next()) {
        BRepAdaptor_Curve curve(TopoDS::Edge(e.Current()));
        length += GCPnts_AbscissaPoint::Length(curve);
    }
    return length;
}

struct Lengths {
    double visible = 0.0, hidden = 0.0;
};

Lengths PeerHide(const TopoDS_Shape& shape, const View& v, bool measure)
{
    Handle(HLRBRep_Algo) algo = new HLRBRep_Algo();
    algo->Add(shape);
    algo->Projector(HLRAlgo_Projector(gp_Ax2(gp_Pnt(0, 0, 0), v.toward, v.x)));
    algo->Update();
    algo->Hide();
    Lengths out;
    if (!measure)
        return out;
    HLRBRep_HLRToShape extract(algo);
    // Ours draws every edge of the solid, the seam of a cylinder and the
    // edges between tangent faces among them; the peer sorts those into
    // lines of their own (smooth and seam lines), counted here as well.
    out.visible = PeerLength(extract.VCompound()) + PeerLength(extract.OutLineVCompound()) +
                  PeerLength(extract.Rg1LineVCompound()) + PeerLength(extract.RgNLineVCompound());
    out.hidden = PeerLength(extract.HCompound()) + PeerLength(extract.OutLineHCompound()) +
                 PeerLength(extract.Rg1LineHCompound()) + PeerLength(extract.RgNLineHCompound());
    return out;
}

Lengths OurHide(const GkContext& context, const GkBrep* brep, const View& v, bool measure)
{
    GkHCR hcr(context, brep, OurView(v), 1e-6, 0.01);
    Lengths out;
    if (hcr.ComputeGlobalVisibility() != 1000) {
        out.visible = out.hidden = -1.0;
        return out;
    }
    if (!measure)
        return out;
    GkVector3d const toward(v.toward.X(), v.toward.Y(), v.toward.Z());
    for (unsigned long i = 0; i < hcr.GetVisibleCurves()->GetSize(); ++i)
        out.visible += ProjectedLength(*(*hcr.GetVisibleCurves())[i], toward);
    for (unsigned long i = 0; i < hcr.GetHiddenCurves()->GetSize(); ++i)
        out.hidden += ProjectedLength(*(*hcr.GetHiddenCurves())[i], toward);
    return out;
}

View MakeView(double x, double y, double z)
{
    gp_Dir const toward(x, y, z);
    gp_Dir const side = gp_Dir(0, 0, 1).Crossed(toward);
    return {toward, side};
}

} // namespace

void CompareSolid(GkContext& context, const char* name, GkBrep* brep, const TopoDS_Shape& peer, double exactArea,
                  double exactVolume, int rounds)
{
    View const views[2] = {MakeView(0.4, -0.7, 1.0), MakeView(-0.3, 0.5, 0.8)};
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
        std::printf("%-6s models differ: faces %lu and %ld, area %.3g, volume %.3g\n", name, faces.GetSize(), peerFaces,
                    areaRel, volRel);
        return;
    }
    for (int v = 0; v < 2; ++v) {
        paired_timing::Paired p = paired_timing::TimePaired(rounds, [&](bool side) {
            double const start = paired_timing::ThreadNow();
            if (side)
                PeerHide(peer, views[v], false);
            else
                OurHide(context, brep, views[v], false);
            return paired_timing::ThreadNow() - start;
        });
        Lengths const ours = OurHide(context, brep, views[v], true);
        Lengths const theirs = PeerHide(peer, views[v], true);
        double const rel = std::max(std::fabs(ours.visible - theirs.visible) / theirs.visible,
                                    std::fabs(ours.hidden - theirs.hidden) / theirs.hidden);
        std::printf("%-6s %-5d %6lu %10.2e %10.2e %10.2f %10.2f %8.3f %10.4f %10.4f %10.4f %10.4f %9.2e\n", name, v,
                    faces.GetSize(), areaRel, volRel, p.ours / 1e6, p.peer / 1e6, p.ratio, ours.visible,
                    theirs.visible, ours.hidden, theirs.hidden, rel);
    }
}

int main()
{
    GkContext context(100000, 20000, 20000, 200);
    std::printf("%-6s %-5s %6s %10s %10s %10s %10s %8s %10s %10s %10s %10s %9s\n", "solid", "view", "faces",
                "area_rel", "vol_rel", "ours_ms", "peer_ms", "ratio", "ours_vis", "peer_vis", "ours_hid", "peer_hid",
                "len_rel");
    for (int k : {4, 8, 13}) {
        std::unique_ptr<GkBrep> brep(gktest::stud_block(context, k));
        double const w = 2.0 * k + 1.0;
        char name[16];
        std::snprintf(name, sizeof name, "stud%d", k);
        CompareSolid(context, name, brep.get(), peer_solids::PeerStudBlock(k), 2 * w * w + 4 * w + 4.0 * k * k,
                     w * w + (double)k * k, k >= 13 ? 3 : 5);
    }
#ifdef GK_PEER_BOOLEANS
    {
        double const r = 0.5, pi = 3.14159265358979323846;
        std::unique_ptr<GkBrep> brep(gktest::box_minus_cylinder(context, r));
        TopoDS_Shape const box = BRepPrimAPI_MakeBox(gp_Pnt(-1, -1, -1), 2.0, 2.0, 2.0).Shape();
        TopoDS_Shape const hole = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -1), gp_Dir(0, 0, 1)), r, 2.0).Shape();
        TopoDS_Shape const peer = BRepAlgoAPI_Cut(box, hole).Shape();
        CompareSolid(context, "boxcyl", brep.get(), peer, 24.0 - 2 * pi * r * r + 4 * pi * r, 8.0 - 2 * pi * r * r, 7);
    }
#endif
    return 0;
}
