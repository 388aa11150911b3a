// Blend surfaces side by side with Open CASCADE, a peer used only as a
// measuring stick: the Coons patch of four boundary curves, and the skinning
// of coaxial quarter circles. Results are compared first; times are paired
// (ours and the peer's in alternation on the thread's CPU clock).

#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkBlendSurface.h"
#include "GkContext.h"
#include "GkExtent2d.h"

#include "PairedTiming.h"

#ifdef GK_PEER_FILLING
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepFill_Filling.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#endif
#include <GeomFill_AppSurf.hxx>
#include <GeomFill_BSplineCurves.hxx>
#include <GeomFill_Line.hxx>
#include <GeomFill_SectionGenerator.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Circle.hxx>
#include <Standard_Failure.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <GeomConvert.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

double const kPi = 3.141592653589793;

// The context is built on the first call and then shared by our side of every case. Being static,
// it is destroyed only after main returns, so it outlives the curves, sections and surfaces that
// main's locals hold.
GkContext& Context()
{
    static GkContext ctx(1000, 200, 200, 200);
    return ctx;
}

// The clock counts nanoseconds, which is why the tables divide by 1e3 to print microseconds.
double Now() { return paired_timing::ThreadNow(); }

// ---- Coons patch of four boundaries ------------------------------------------------

// S1 = (0, y, 0), S2 = (1, y, 0), S3 = (x, 0, x - x^2), S4 = (x, 1, 0).
std::vector<std::vector<GkVector3d>> const kCoonsPoles = {
    {{0, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}}, {{0, 0, 0}, {0.5, 0, 0.5}, {1, 0, 0}}, {{0, 1, 0}, {1, 1, 0}}};

// Keeps the four boundaries ready so that Build can be run repeatedly on the same input. The
// sections are built on raw pointers to the curves; as they are declared after them, they are
// destroyed first, while the curves still exist.
struct OurCoons {
    std::vector<std::unique_ptr<GkBSplineCurve>> curves;
    std::vector<std::unique_ptr<GkBlendSection>> sections;
    OurCoons()
    {
        // The order of kCoonsPoles is kept, so sections[0] to sections[3] are S1 to S4, the order
        // in which Build passes them on.
        for (auto const& poles : kCoonsPoles) {
            GkTA<GkVector3d> p(0, nullptr, 0);
            for (auto const& q : poles)
                p.Add(q);
            GkBSplineCurve* c = nullptr;
            // One less than the pole count is the degree of a Bezier curve: 1 for the straight
            // sides with two poles, 2 for S3 with three. S3 then has z = 2x(1 - x) * 0.5 = x -
            // x^2, which is 0.25 at x = 0.5.
            GkBSplineCurve::CreateControlPointCurve(Context(), 3, poles.size() - 1, p, nullptr, 0, c);
            curves.emplace_back(c);
            sections.emplace_back(new GkBlendSection(c, nullptr, 0, 0));
        }
    }
    // The caller owns the surface and must delete it. The pointer starts as null, so a blend that
    // sets nothing gives null, which main tests before comparing.
    GkBSplineSurface* Build() const
    {
        GkBlendSurface blend(sections[0].get(), sections[1].get(), sections[2].get(), sections[3].get(), 1e-6, 1.0,
                             0.0, 0.0);
        GkBSplineSurface* s = nullptr;
        blend.CreateCoonsBlend(Context(), 1e-6, s);
        return s;
    }
};

Handle(Geom_BSplineCurve) PeerBezier(std::vector<GkVector3d> const& poles)
{
    int const n = (int)poles.size();
    TColgp_Array1OfPnt p(1, n);
    // The peer's arrays count from 1, the pole vectors from 0, hence the shift by one.
    for (int i = 0; i < n; ++i)
        p.SetValue(i + 1, gp_Pnt(poles[i].x, poles[i].y, poles[i].z));
    TColStd_Array1OfReal knots(1, 2);
    knots.SetValue(1, 0.0);
    knots.SetValue(2, 1.0);
    TColStd_Array1OfInteger mults(1, 2);
    // Multiplicity n at both ends clamps the curve to its end poles and makes it a single Bezier
    // span. The counts must balance: 2n knots = n poles + degree (n - 1) + 1. For S3 that is 6 = 3
    // + 2 + 1.
    mults.SetValue(1, n);
    mults.SetValue(2, n);
    Handle(Geom_BSplineCurve) c = new Geom_BSplineCurve(p, knots, mults, n - 1);
    // The peer's Coons style asks four poles a side: the same curves raised
    // to degree 3.
    c->IncreaseDegree(3);
    return c;
}

// The peer's Coons-style filling of the same boundaries, given around the
// patch as it expects them: y = 0, x = 1, y = 1, x = 0.
Handle(Geom_BSplineSurface) PeerCoons()
{
    Handle(Geom_BSplineCurve) c1 = PeerBezier(kCoonsPoles[2]);
    Handle(Geom_BSplineCurve) c2 = PeerBezier(kCoonsPoles[1]);
    Handle(Geom_BSplineCurve) c3 = PeerBezier(kCoonsPoles[3]);
    Handle(Geom_BSplineCurve) c4 = PeerBezier(kCoonsPoles[0]);
    // The stored curves run towards growing x or y. Reversing these two makes the four run head to
    // tail: (0,0) to (1,0), to (1,1), to (0,1) and back to (0,0).
    c3->Reverse();
    c4->Reverse();
    // A failure in the peer becomes a null handle, so the program carries on and main prints a gap
    // of -1.
    try {
        GeomFill_BSplineCurves fill(c1, c2, c3, c4, GeomFill_CoonsStyle);
        return fill.Surface();
    } catch (Standard_Failure const& e) {
        std::fprintf(stderr, "peer: %s\n", e.GetMessageString());
        return Handle(Geom_BSplineSurface)();
    }
}

// The largest distance between the two surfaces over 11 x 11 points of the
// unit square (ours: u along y; the peer's: u along x).
double CoonsGap(GkBSplineSurface const& ours, Handle(Geom_BSplineSurface) const& peer)
{
    GkExtent2d const d = ours.GetNaturalUVDomain();
    double u1, u2, v1, v2;
    peer->Bounds(u1, u2, v1, v2);
    double worst = 0.0;
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 10; ++j) {
            double const x = j / 10.0, y = i / 10.0;
            GkVector3d p;
            // The two parameters are swapped because our u runs along y. Both sides are addressed
            // by fractions of their own domain, so the domains need not be equal.
            ours.EvaluatePoint(d.Evaluate(y, x), p);
            gp_Pnt const q = peer->Value(u1 + x * (u2 - u1), v1 + y * (v2 - v1));
            // Points are compared at equal parameters, not by closest distance, so two surfaces of
            // the same shape but different parametrisation would still show a gap.
            worst = std::fmax(worst, std::sqrt((p.x - q.X()) * (p.x - q.X()) + (p.y - q.Y()) * (p.y - q.Y()) +
                                               (p.z - q.Z()) * (p.z - q.Z())));
        }
    return worst;
}

// ---- skinning coaxial quarter circles ---------------------------------------------------

// Area by 8-point Gauss over 16 x 16 cells of the domain: the same rule on
// both sides.
template <class Partials>
double Area(double u1, double u2, double v1, double v2, Partials partials)
{
    // Only the positive nodes are stored, since the rule is symmetric about 0. The four weights
    // add up to 1, so the full eight add up to 2, the length of the interval from -1 to 1.
    static double const x[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267, 0.9602898564975363};
    static double const w[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763};
    double area = 0.0;
    int const cells = 16;
    for (int a = 0; a < cells; ++a)
        for (int b = 0; b < cells; ++b) {
            double const ua = u1 + (u2 - u1) * a / cells, ub = u1 + (u2 - u1) * (a + 1) / cells;
            double const va = v1 + (v2 - v1) * b / cells, vb = v1 + (v2 - v1) * (b + 1) / cells;
            for (int i = 0; i < 8; ++i)
                for (int j = 0; j < 8; ++j) {
                    // Unfolds the half table into ascending nodes: i = 0 gives -x[3], i = 3 gives
                    // -x[0], i = 4 gives x[0] and i = 7 gives x[3]. The weights follow the same
                    // indices.
                    double const xi = (i < 4 ? -x[3 - i] : x[i - 4]), wi = (i < 4 ? w[3 - i] : w[i - 4]);
                    double const xj = (j < 4 ? -x[3 - j] : x[j - 4]), wj = (j < 4 ? w[3 - j] : w[j - 4]);
                    double const u = 0.5 * (ua + ub) + 0.5 * (ub - ua) * xi;
                    double const v = 0.5 * (va + vb) + 0.5 * (vb - va) * xj;
                    // The factor 0.25 (ub - ua)(vb - va) is the product of the two half widths
                    // that map the reference square to the cell. With partials equal to 1, the
                    // weights sum to 4 and the cell yields exactly its own parameter area.
                    area += wi * wj * 0.25 * (ub - ua) * (vb - va) * partials(u, v);
                }
        }
    return area;
}

// Holds n unit quarter arcs at heights 0 to n - 1. The curves and sections are owned here, while
// list only borrows the sections. Growing the vectors moves the owning pointers but not the
// objects, so the addresses in list stay valid.
struct OurStack {
    std::vector<std::unique_ptr<GkBSplineCurve>> curves;
    std::vector<std::unique_ptr<GkBlendSection>> sections;
    GkTA<GkBlendSection*> list{0, nullptr, 0};
    explicit OurStack(int n)
    {
        for (int j = 0; j < n; ++j) {
            GkBSplineCurve* c = nullptr;
            GkBSplineCurve::CreateArcFromPoints(Context(), 3, GkVector3d(0, 0, j), GkVector3d(1, 0, j),
                                                GkVector3d(0, 1, j), GK_NURB_CIRCLE_QUADRATIC, c);
            curves.emplace_back(c);
            sections.emplace_back(new GkBlendSection(c, nullptr, 0, 0));
            list.Add(sections.back().get());
        }
    }
    // As with the Coons patch, the caller deletes the result, and null means that no surface was
    // made.
    GkBSplineSurface* Build() const
    {
        GkBlendSurface builder(1e-6, 1.0, 0.0, 0.0);
        builder.SetContinuity(0);
        GkBSplineSurface* s = nullptr;
        builder.InterpolateCurves(Context(), list, 0, 0, 0, 1.0, s);
        return s;
    }
};

Handle(Geom_BSplineSurface) PeerSkin(int n)
{
    GeomFill_SectionGenerator sections;
    for (int j = 0; j < n; ++j) {
        // The reference direction is x, so angle 0 lies at (1, 0, j) and pi/2 at (0, 1, j): the
        // same arc as in OurStack.
        gp_Circ const circle(gp_Ax2(gp_Pnt(0, 0, j), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0)), 1.0);
        Handle(Geom_TrimmedCurve) arc = new Geom_TrimmedCurve(new Geom_Circle(circle), 0.0, kPi / 2.0);
        sections.AddCurve(GeomConvert::CurveToBSplineCurve(arc));
    }
    Handle(TColStd_HArray1OfReal) parameters = new TColStd_HArray1OfReal(1, n);
    // Section j gets the parameter j, equal to its height, so the spacing along the stack is
    // uniform.
    for (int j = 0; j < n; ++j)
        parameters->SetValue(j + 1, (double)j);
    sections.SetParam(parameters);
    sections.Perform(1e-6);
    Handle(GeomFill_Line) line = new GeomFill_Line(n);
    // Degrees from 2 to 8 are allowed. The final flag says that the section parameters are already
    // known, which is why SetParam comes first.
    GeomFill_AppSurf app(2, 8, 1e-6, 1e-6, 0, Standard_True);
    app.Perform(line, sections);
    if (!app.IsDone())
        return Handle(Geom_BSplineSurface)();
    return new Geom_BSplineSurface(app.SurfPoles(), app.SurfWeights(), app.SurfUKnots(), app.SurfVKnots(),
                                   app.SurfUMults(), app.SurfVMults(), app.UDegree(), app.VDegree());
}

double OurArea(GkBSplineSurface const& s)
{
    GkExtent2d const d = s.GetNaturalUVDomain();
    return Area(d.GetMin().x, d.GetMax().x, d.GetMin().y, d.GetMax().y, [&](double u, double v) {
        GkVector3d p, su, sv;
        s.Evaluate1stDerivatives(GkVector2d(u, v), 1, 1, p, su, sv);
        // The product of the two partials is a vector here, the cross product; its length is the
        // area element, matching Crossed and Magnitude in PeerArea.
        return (su * sv).Length();
    });
}

double PeerArea(Handle(Geom_BSplineSurface) const& s)
{
    double u1, u2, v1, v2;
    s->Bounds(u1, u2, v1, v2);
    return Area(u1, u2, v1, v2, [&](double u, double v) {
        gp_Pnt p;
        gp_Vec du, dv;
        s->D1(u, v, p, du, dv);
        return du.Crossed(dv).Magnitude();
    });
}

// ---- the corner of three quarter cylinders -------------------------------------------------

// Quarter cylinders of radius 1 along the three axes, each running away from
// the octant of the unit sphere that closes the corner between them.
struct OurCorner {
    // The two vectors own the objects. The four arrays below are parallel: entry k of each
    // describes side k, and their curve and surface pointers are borrowed from these vectors.
    std::vector<std::unique_ptr<GkCurve>> curves;
    std::vector<std::unique_ptr<GkSurface>> surfaces;
    GkTA<GkCurve*> list{0, nullptr, 0};
    GkTA<GkOrTy> orientations{0, nullptr, 0};
    GkTA<GkBSplineCurve*> uv{0, nullptr, 0};
    GkTA<GkSurface*> adjacent{0, nullptr, 0};
    // The arc is centred at c and runs from a to b; the caller takes ownership.
    static GkBSplineCurve* Arc(GkVector3d const& c, GkVector3d const& a, GkVector3d const& b)
    {
        GkBSplineCurve* arc = nullptr;
        GkBSplineCurve::CreateArcFromPoints(Context(), 3, c, a, b, GK_NURB_CIRCLE_QUADRATIC, arc);
        return arc;
    }
    OurCorner()
    {
        GkVector3d const o(0, 0, 0), X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
        // Each row gives the arc's start, its end and the direction in which its cylinder runs
        // away. The arcs close a loop from X to Y to Z and back to X, and each cylinder leaves on
        // the negative side of the third axis.
        GkVector3d const sides[3][3] = {{X, Y, -Z}, {Y, Z, -X}, {Z, X, -Y}};
        for (auto const& side : sides) {
            GkBSplineCurve* c = Arc(o, side[0], side[1]);
            // This second copy of the arc serves only to build the ruled surface and dies with the
            // loop pass, whereas c lives on in curves as the boundary.
            std::unique_ptr<GkBSplineCurve> near(Arc(o, side[0], side[1]));
            // The same arc moved by one unit along side[2]. In the first row it is centred at (0,
            // 0, -1) and runs from (1, 0, -1) to (0, 1, -1).
            std::unique_ptr<GkBSplineCurve> far(Arc(side[2], side[0] + side[2], side[1] + side[2]));
            GkBSplineSurface* s = nullptr;
            GkBSplineSurface::CreateRuledSurface(Context(), *near, *far, 1, s);
            // Exchanging u and v also flips the sign of the cross product of the partials, so this
            // step affects the direction of the normal as well as the parameters.
            s->SwapUV();
            curves.emplace_back(c);
            surfaces.emplace_back(s);
            list.Add(c);
            orientations.Add(1);
            uv.Add(nullptr);
            adjacent.Add(s);
        }
    }
    // With measure false the area integration is skipped and 0 is returned, so that timing covers
    // the blend and the release of its results. An empty result also gives area 0.
    double Build(bool measure) const
    {
        GkTA<GkSurface*> result(0, nullptr, 0);
        GkTA<GkBSplineCurve*> split(0, nullptr, 0);
        unsigned long kind = 0;
        // The angle 2.0 * kPi / 180.0 is two degrees in radians. The blend may return several
        // surfaces as well as split curves; all of them belong to this function, which deletes
        // them below.
        GkBlendSurface::CreateCornerBlend(Context(), list, orientations, uv, adjacent, 1e-3, 2.0 * kPi / 180.0, 0,
                                          0, nullptr, result, split, kind);
        double area = 0.0;
        for (unsigned long i = 0; i < result.GetSize(); ++i) {
            if (measure) {
                GkExtent2d const d = result[i]->GetNaturalUVDomain();
                GkSurface const& s = *result[i];
                area += Area(d.GetMin().x, d.GetMax().x, d.GetMin().y, d.GetMax().y, [&](double u, double v) {
                    GkVector3d p, su, sv;
                    s.Evaluate1stDerivatives(GkVector2d(u, v), 1, 1, p, su, sv);
                    return (su * sv).Length();
                });
            }
            delete result[i];
        }
        for (unsigned long i = 0; i < split.GetSize(); ++i)
            delete split[i];
        return area;
    }
};

#ifdef GK_PEER_FILLING
// The peer's filling of the same three arcs, tangent to the three cylinder
// faces; its area by its own surface integration.
double PeerCorner(bool measure)
{
    struct Side {
        gp_Ax2 axis;
        gp_Dir start;
    };
    // Cylinder axes along -z, -x, -y through the origin; each arc runs a
    // quarter turn from the first axis point to the next.
    gp_Pnt const o(0, 0, 0);
    Side const sides[3] = {{gp_Ax2(o, gp_Dir(0, 0, 1), gp_Dir(1, 0, 0)), gp_Dir(1, 0, 0)},
                           {gp_Ax2(o, gp_Dir(1, 0, 0), gp_Dir(0, 1, 0)), gp_Dir(0, 1, 0)},
                           {gp_Ax2(o, gp_Dir(0, 1, 0), gp_Dir(0, 0, 1)), gp_Dir(0, 0, 1)}};
    BRepFill_Filling filling;
    for (auto const& s : sides) {
        Handle(Geom_CylindricalSurface) cylinder = new Geom_CylindricalSurface(gp_Ax3(s.axis), 1.0);
        // The face covers the quarter turn from the reference direction and the heights -1 to 0.
        // The axis itself points to the positive side, so it is the negative range that leads the
        // cylinder away from the octant.
        TopoDS_Face face = BRepBuilderAPI_MakeFace(cylinder, 0.0, kPi / 2.0, -1.0, 0.0, 1e-7);
        // The face's own boundary arc (its midpoint on the unit sphere), so
        // that the edge lies on the face.
        for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
            TopoDS_Edge const& edge = TopoDS::Edge(e.Current());
            double first = 0.0, last = 0.0;
            Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
            if (curve.IsNull())
                continue;
            gp_Pnt const mid = curve->Value(0.5 * (first + last));
            // Only the arc at height 0 has its midpoint at distance 1 from the origin. The
            // straight edges have theirs at sqrt(1.25), about 1.118, and the arc at height -1 at
            // sqrt(2).
            if (std::fabs(mid.Distance(o) - 1.0) < 1e-9) {
                filling.Add(edge, face, GeomAbs_G1);
                break;
            }
        }
    }
    filling.Build();
    // A failed filling gives -1, which main shows as an error of 1 + pi/2, about 2.57.
    if (!filling.IsDone())
        return -1.0;
    // Timed runs stop here, so the surface integration is not part of the peer's time.
    if (!measure)
        return 0.0;
    GProp_GProps props;
    BRepGProp::SurfaceProperties(filling.Face(), props);
    // For surface properties the mass is the area.
    return props.Mass();
}
#endif

// Gives the mean time of one call in nanoseconds. Whatever f does is counted, including the
// release of its result; count must be above zero.
template <class F>
double PerOperation(int count, F f)
{
    double const t0 = Now();
    for (int i = 0; i < count; ++i)
        f();
    return (Now() - t0) / count;
}

} // namespace

int main()
{
    int const rounds = 7;
    std::printf("Results (ours against the peer's):\n");
    OurCoons coons;
    std::unique_ptr<GkBSplineSurface> ourCoons(coons.Build());
    Handle(Geom_BSplineSurface) peerCoons = PeerCoons();
    // A real gap cannot be negative, so -1 marks a side that gave no surface.
    double const gap = ourCoons && !peerCoons.IsNull() ? CoonsGap(*ourCoons, peerCoons) : -1.0;
    std::printf("  Coons patch, largest gap over 11 x 11 points: %.3e\n", gap);
    int const counts[3] = {10, 40, 160};
    for (int n : counts) {
        OurStack stack(n);
        std::unique_ptr<GkBSplineSurface> ours(stack.Build());
        Handle(Geom_BSplineSurface) peer = PeerSkin(n);
        // The lateral area of a quarter cylinder of radius 1 and height n - 1: for n = 10 it is 9
        // pi / 2, about 14.14.
        double const exact = kPi * (n - 1) / 2.0;
        // A missing surface counts as area -1, so its relative error comes out slightly above 1:
        // about 1.07 for n = 10.
        double const a = ours ? OurArea(*ours) : -1.0, b = peer.IsNull() ? -1.0 : PeerArea(peer);
        std::printf("  skinning %3d quarter circles: area error ours %.2e, peer %.2e (relative)\n", n,
                    std::fabs(a - exact) / exact, std::fabs(b - exact) / exact);
    }

    OurCorner corner;
    // One eighth of the unit sphere's area 4 pi.
    double const octant = kPi / 2.0;
    std::printf("  three-cylinder corner: area error ours %.2e", std::fabs(corner.Build(true) - octant));
#ifdef GK_PEER_FILLING
    std::printf(", peer %.2e", std::fabs(PeerCorner(true) - octant));
#endif
    std::printf(" (of pi/2)\n");

    std::printf("\nTime per operation, ours over the peer's (median of %d paired rounds):\n\n", rounds);
    std::printf("| case | ratio | ours (us) | peer (us) |\n|---|---|---|---|\n");
    // Both branches return a time per operation, so the repeat counts may differ between the sides
    // without distorting the ratio.
    auto coonsBurst = [&](bool peer) {
        return peer ? PerOperation(200, [] { PeerCoons(); })
                    : PerOperation(20, [&] { delete coons.Build(); });
    };
    paired_timing::Paired const t = paired_timing::TimePaired(rounds, coonsBurst);
    std::printf("| Coons patch | %.2f | %.1f | %.1f |\n", t.ratio, t.ours / 1e3, t.peer / 1e3);
    for (int n : counts) {
        OurStack stack(n);
        auto burst = [&](bool peer) {
            // The largest stack gets fewer repeats per burst to keep the run short; the result is
            // still a mean per build.
            int const reps = n >= 160 ? 2 : 5;
            return peer ? PerOperation(reps, [n] { PeerSkin(n); })
                        : PerOperation(reps, [&] { delete stack.Build(); });
        };
        paired_timing::Paired const s = paired_timing::TimePaired(rounds, burst);
        std::printf("| skinning %d quarter circles | %.2f | %.1f | %.1f |\n", n, s.ratio, s.ours / 1e3,
                    s.peer / 1e3);
    }
#ifdef GK_PEER_FILLING
    // Measuring is off on both sides, so neither time includes the area integration.
    auto cornerBurst = [&](bool peer) {
        return peer ? PerOperation(3, [] { PeerCorner(false); }) : PerOperation(3, [&] { corner.Build(false); });
    };
    paired_timing::Paired const c = paired_timing::TimePaired(rounds, cornerBurst);
    std::printf("| three-cylinder corner | %.2f | %.1f | %.1f |\n", c.ratio, c.ours / 1e3, c.peer / 1e3);
#endif
    return 0;
}
