// The kernel's analytic objects and closed forms against Open CASCADE on the
// same input, a peer used only as a measuring stick:
//   - making (and freeing) one object of each analytic curve and surface kind,
//     and a sphere through its canonical form;
//   - the closed-form plane/cylinder and sphere/sphere intersections with the
//     curve objects they hand out;
//   - the nearest point on a bicubic surface with a 30 x 30 net to scattered
//     points, the surface (and the peer's search structure) made once;
//   - the length of a cubic B-spline curve of 100 spans at the tolerances
//     1e-6 and 1e-9, both sides asked for the same tolerance;
//   - the section of a cylinder by planes within two degrees of its axis:
//     a long, thin ellipse, in closed form on both sides;
//   - the sections of the unbounded cylinder of radius 0.3 about the x axis
//     by bench_ssi's 10,000 seeded planes (points uniform in [-0.2, 0.2]^3,
//     random unit normals), one plane per query in turn, result objects
//     included (the peer's analytic answer made into its curve objects);
//   - the same planes through that cylinder bounded to x in [-1, 1], the
//     peer's general surface intersection on the trimmed cylinder.
//
// Before timing, every row's answers are compared: points of the made objects
// at a few parameters, centre and radii of the intersection curves, and the
// distance and foot of every projected point, the lengths (relative, limit
// 1e-10), and for the sections the number of curves on both sides and the
// largest distance of our curves' points from the plane and the cylinder
// (limit ten times the tolerance asked for). A disagreement ends the run with
// status 1. Then each row is timed in paired rounds (as in compare_nurbs_peer)
// and the time ratio, ours over the peer's, printed. Run it pinned to one
// core, e.g. taskset -c 3 compare_analytic_peer.

#include "GkAxis2Placement.h"
#include "GkBSplineCurve.h"
#include "GkBSplineSurface.h"
#include "GkCircle.h"
#include "GkCone.h"
#include "GkContext.h"
#include "GkCylinder.h"
#include "GkEllipse.h"
#include "GkHyperbola.h"
#include "GkLine.h"
#include "GkParabola.h"
#include "GkPlane.h"
#include "GkSolutionArray.h"
#include "GkSphere.h"
#include "GkTArray.h"
#include "GkTorus.h"

#include <Extrema_ExtPS.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Extrema_POnSurf.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Hyperbola.hxx>
#include <Geom_Line.hxx>
#include <Geom_Parabola.hxx>
#include <GeomAPI_IntSS.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <IntAna_QuadQuadGeo.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>
#include <ElCLib.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Elips.hxx>
#include <gp_Pln.hxx>
#include <gp_Sphere.hxx>

#include "../BenchNurbsGeometry.h"
#include "PairedTiming.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>
#include <vector>

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;
constexpr double kAgreement = 1e-9;

GkVector3d const kO(0, 0, 0), kX(1, 0, 0), kY(0, 1, 0), kZ(0, 0, 1);
gp_Ax2 const kFrame2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0));
gp_Ax3 const kFrame3(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0));

GkContext& Context()
{
    static GkContext* context = new GkContext(1000, 200, 200, 200);
    return *context;
}

GkExtent2d Box(double u0, double v0, double u1, double v1)
{
    return GkExtent2d(GkVector2d(u0, v0), GkVector2d(u1, v1));
}

double Gap(GkVector3d const& a, gp_Pnt const& b)
{
    return std::sqrt((a.x - b.X()) * (a.x - b.X()) + (a.y - b.Y()) * (a.y - b.Y()) + (a.z - b.Z()) * (a.z - b.Z()));
}

// ---------------------------------------------------------------------------
// Making objects. Each kind: ours, the peer's, and the largest gap between
// their points at a few parameters (ours in its STEP parameter, the peer's
// in its own).

struct MakeRow {
    char const* name;
    GkAObject* (*ours)();
    Handle(Standard_Transient) (*peer)();
    double (*gap)();
};

GkAObject* OurLine() { return new (Context()) GkLine(kO, kX, GkExtent1d(0.0, 1.0), 1.0, 3); }
GkAObject* OurCircle() { return new (Context()) GkCircle(kO, kX, kY, GkExtent1d(0.0, 360.0), 3.0, 3); }
GkAObject* OurEllipse() { return new (Context()) GkEllipse(kO, kX, kY, GkExtent1d(0.0, 360.0), 3.0, 2.0, 3); }
GkAObject* OurParabola() { return new (Context()) GkParabola(kO, kX, kY, GkExtent1d(-2.0, 2.0), 0.5, 3); }
GkAObject* OurHyperbola() { return new (Context()) GkHyperbola(kO, kX, kY, GkExtent1d(-1.0, 1.0), 2.0, 1.0, 3); }
GkAObject* OurPlane()
{
    return new (Context()) GkPlane(kO, kX, kY, GkVector2d(1, 1), Box(-5, -5, 5, 5));
}
GkAObject* OurCylinder() { return new (Context()) GkCylinder(kO, kX, kY, 2.0, 0.0, 360.0, 5.0, 0, 0, 0); }
GkAObject* OurCone() { return new (Context()) GkCone(kO, kX, kY, 2.0, 1.0, 0.0, 360.0, 5.0, 0, 0, 0); }
GkAObject* OurSphere() { return new (Context()) GkSphere(kO, kX, kY, Box(0, -90, 360, 90), 5.0, 0, 0, 0); }
GkAObject* OurTorus() { return new (Context()) GkTorus(kO, kX, kY, Box(0, 0, 360, 360), 5.0, 1.0, 0); }
GkAObject* OurSphereCanonical()
{
    GkSphere* sphere = nullptr;
    GkSphere::CreateCanonical(Context(), GkAxis2Placement(), 5.0, sphere);
    return sphere;
}

double const kConeAngle = std::atan2(1.0 - 2.0, 5.0); // radians, the cone's half angle (shrinking)

Handle(Standard_Transient) PeerLine() { return new Geom_Line(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0)); }
Handle(Standard_Transient) PeerCircle() { return new Geom_Circle(kFrame2, 3.0); }
Handle(Standard_Transient) PeerEllipse() { return new Geom_Ellipse(kFrame2, 3.0, 2.0); }
Handle(Standard_Transient) PeerParabola() { return new Geom_Parabola(kFrame2, 0.5); }
Handle(Standard_Transient) PeerHyperbola() { return new Geom_Hyperbola(kFrame2, 2.0, 1.0); }
Handle(Standard_Transient) PeerPlane() { return new Geom_Plane(kFrame3); }
Handle(Standard_Transient) PeerCylinder() { return new Geom_CylindricalSurface(kFrame3, 2.0); }
Handle(Standard_Transient) PeerCone() { return new Geom_ConicalSurface(kFrame3, kConeAngle, 2.0); }
Handle(Standard_Transient) PeerSphere() { return new Geom_SphericalSurface(kFrame3, 5.0); }
Handle(Standard_Transient) PeerTorus() { return new Geom_ToroidalSurface(kFrame3, 5.0, 1.0); }

// Curves: ours at STEP parameter t against the peer's at map(t).
template <class Peer>
double CurveGap(GkAObject* (*ours)(), Handle(Standard_Transient) (*peer)(), double const* t, int n,
                double (*map)(double))
{
    GkCurve* c = static_cast<GkCurve*>(ours());
    Handle(Peer) p = Handle(Peer)::DownCast(peer());
    double worst = 0.0;
    for (int i = 0; i < n; ++i) {
        GkVector3d a;
        if (c->EvaluateSTEP(t[i], 0, 0, &a) != 1000)
            worst = INFINITY;
        worst = std::max(worst, Gap(a, p->Value(map(t[i]))));
    }
    delete c;
    return worst;
}

// Surfaces: ours at STEP (u, v) against the peer's at map(u, v).
template <class Peer>
double SurfaceGap(GkAObject* (*ours)(), Handle(Standard_Transient) (*peer)(), GkVector2d const* uv, int n,
                  gp_Pnt2d (*map)(GkVector2d const&))
{
    GkSurface* s = static_cast<GkSurface*>(ours());
    Handle(Peer) p = Handle(Peer)::DownCast(peer());
    double worst = 0.0;
    for (int i = 0; i < n; ++i) {
        GkVector3d a;
        if (s->EvaluateSTEPPoint(uv[i], a) != 1000)
            worst = INFINITY;
        gp_Pnt2d const q = map(uv[i]);
        worst = std::max(worst, Gap(a, p->Value(q.X(), q.Y())));
    }
    delete s;
    return worst;
}

double const kAngles[4] = {0.0, 37.0, 200.0, 300.0};
double const kReals[4] = {-0.9, -0.2, 0.3, 0.8};
GkVector2d const kAngleHeight[3] = {GkVector2d(0, 0), GkVector2d(100, 2.5), GkVector2d(250, 4)};
GkVector2d const kAnglePairs[3] = {GkVector2d(0, -30), GkVector2d(100, 20), GkVector2d(250, 75)};
GkVector2d const kTorusPairs[3] = {GkVector2d(0, 0), GkVector2d(100, 90), GkVector2d(250, 300)};
GkVector2d const kPlanePairs[3] = {GkVector2d(0, 0), GkVector2d(1.5, -2), GkVector2d(-4, 3)};

double Same(double t) { return t; }
double Radians(double t) { return t * kDeg; }
double ParabolaParameter(double t) { return 2.0 * 0.5 * t; }
gp_Pnt2d SamePair(GkVector2d const& uv) { return gp_Pnt2d(uv.x, uv.y); }
gp_Pnt2d AngleHeight(GkVector2d const& uv) { return gp_Pnt2d(uv.x * kDeg, uv.y); }
gp_Pnt2d AngleSlant(GkVector2d const& uv) { return gp_Pnt2d(uv.x * kDeg, uv.y / std::cos(kConeAngle)); }
gp_Pnt2d BothAngles(GkVector2d const& uv) { return gp_Pnt2d(uv.x * kDeg, uv.y * kDeg); }

MakeRow const kMakeRows[] = {
    {"line", OurLine, PeerLine, [] { return CurveGap<Geom_Line>(OurLine, PeerLine, kReals, 4, Same); }},
    {"circle", OurCircle, PeerCircle,
     [] { return CurveGap<Geom_Circle>(OurCircle, PeerCircle, kAngles, 4, Radians); }},
    {"ellipse", OurEllipse, PeerEllipse,
     [] { return CurveGap<Geom_Ellipse>(OurEllipse, PeerEllipse, kAngles, 4, Radians); }},
    {"parabola", OurParabola, PeerParabola,
     [] { return CurveGap<Geom_Parabola>(OurParabola, PeerParabola, kReals, 4, ParabolaParameter); }},
    {"hyperbola", OurHyperbola, PeerHyperbola,
     [] { return CurveGap<Geom_Hyperbola>(OurHyperbola, PeerHyperbola, kReals, 4, Same); }},
    {"plane", OurPlane, PeerPlane,
     [] { return SurfaceGap<Geom_Plane>(OurPlane, PeerPlane, kPlanePairs, 3, SamePair); }},
    {"cylinder", OurCylinder, PeerCylinder,
     [] { return SurfaceGap<Geom_CylindricalSurface>(OurCylinder, PeerCylinder, kAngleHeight, 3, AngleHeight); }},
    {"cone", OurCone, PeerCone,
     [] { return SurfaceGap<Geom_ConicalSurface>(OurCone, PeerCone, kAngleHeight, 3, AngleSlant); }},
    {"sphere", OurSphere, PeerSphere,
     [] { return SurfaceGap<Geom_SphericalSurface>(OurSphere, PeerSphere, kAnglePairs, 3, BothAngles); }},
    {"torus", OurTorus, PeerTorus,
     [] { return SurfaceGap<Geom_ToroidalSurface>(OurTorus, PeerTorus, kTorusPairs, 3, BothAngles); }},
    {"sphere, canonical form", OurSphereCanonical, PeerSphere,
     [] { return SurfaceGap<Geom_SphericalSurface>(OurSphereCanonical, PeerSphere, kAnglePairs, 3, BothAngles); }},
};
int const kMakeCount = sizeof kMakeRows / sizeof kMakeRows[0];

// ---------------------------------------------------------------------------
// Closed-form intersections, result objects included. Plane/cylinder: an
// oblique plane through the axis at height 10 (an ellipse); sphere/sphere:
// radii 5 and 4, centres 0 and (3, 1, 2) (a circle).

struct Sections {
    GkCylinder* cylinder;
    GkPlane* plane;
    GkSphere* sphere[2];
    gp_Pln peerPlane{gp_Pnt(0, 0, 10), gp_Dir(0.5, 0, std::sqrt(0.75))};
    gp_Cylinder peerCylinder{kFrame3, 2.0};
    gp_Sphere peerSphere[2] = {gp_Sphere(kFrame3, 5.0), gp_Sphere(kFrame3.Translated(gp_Vec(3, 1, 2)), 4.0)};
    GkTA<GkCurve*> curves{Context()};
    GkTA<GkTsectCurveType> types{Context()};
    GkTA<double> values{Context()};

    Sections()
    {
        GkContext& ctx = Context();
        cylinder = new (ctx) GkCylinder(kO, kX, kY, 2.0, 0.0, 360.0, 20.0, 0, 0, 0);
        plane = new (ctx) GkPlane(GkVector3d(0, 0, 10), GkVector3d(0.5, 0, std::sqrt(0.75)));
        GkAxis2Placement frame;
        GkSphere::CreateCanonical(ctx, frame, 5.0, sphere[0]);
        frame.Translate(GkVector3d(3, 1, 2));
        GkSphere::CreateCanonical(ctx, frame, 4.0, sphere[1]);
    }

    // Ours: the one curve handed out, or null (the caller deletes it).
    GkCurve* Ours(int which)
    {
        GkSurface const& a = which == 0 ? static_cast<GkSurface const&>(*plane) : *sphere[0];
        GkSurface const& b = which == 0 ? static_cast<GkSurface const&>(*cylinder) : *sphere[1];
        int const edges[2] = {0, 0};
        curves.ReSet();
        long const status = a.GlobalSurfaceIntersect(Context(), a.GetSTEPUVDomain(), b, b.GetSTEPUVDomain(), edges,
                                                      nullptr, nullptr, &curves, nullptr, nullptr, &types, &values);
        if (status != 1000 || curves.GetSize() != 1) {
            for (unsigned long i = 0; i < curves.GetSize(); ++i)
                delete curves[i];
            return nullptr;
        }
        return curves[0];
    }

    // The peer's: the analytic result and its curve object.
    Handle(Geom_Curve) Peer(int which)
    {
        if (which == 0) {
            IntAna_QuadQuadGeo q(peerPlane, peerCylinder, 1e-12, 1e-9);
            if (!q.IsDone() || q.NbSolutions() != 1 || q.TypeInter() != IntAna_Ellipse)
                return nullptr;
            return new Geom_Ellipse(q.Ellipse(1));
        }
        IntAna_QuadQuadGeo q(peerSphere[0], peerSphere[1], 1e-9);
        if (!q.IsDone() || q.NbSolutions() != 1 || q.TypeInter() != IntAna_Circle)
            return nullptr;
        return new Geom_Circle(q.Circle(1));
    }
};

Sections& TheSections()
{
    static Sections* s = new Sections();
    return *s;
}

// Centre and sorted radii of both results.
double SectionGap(int which)
{
    Sections& s = TheSections();
    GkCurve* ours = s.Ours(which);
    Handle(Geom_Curve) peer = s.Peer(which);
    if (!ours || peer.IsNull() || !ours->IsKindOf(14022)) {
        delete ours;
        return INFINITY;
    }
    GkEllipse const* e = static_cast<GkEllipse const*>(ours);
    double r[2] = {std::min(e->GetXRadius(), e->GetYRadius()), std::max(e->GetXRadius(), e->GetYRadius())};
    double p[2];
    gp_Pnt centre;
    if (which == 0) {
        Handle(Geom_Ellipse) pe = Handle(Geom_Ellipse)::DownCast(peer);
        p[0] = pe->MinorRadius();
        p[1] = pe->MajorRadius();
        centre = pe->Location();
    } else {
        Handle(Geom_Circle) pc = Handle(Geom_Circle)::DownCast(peer);
        p[0] = p[1] = pc->Radius();
        centre = pc->Location();
    }
    double const gap =
        std::max({Gap(e->GetPosition()->GetOrigin(), centre), std::fabs(r[0] - p[0]), std::fabs(r[1] - p[1])});
    delete ours;
    return gap;
}

// ---------------------------------------------------------------------------
// The nearest point on a bicubic surface with a 30 x 30 net.

constexpr int kSurfaceSpans = 27;
constexpr int kPoints = 256; // a power of two

struct Projection {
    GkBSplineSurface* ours;
    Handle(Geom_BSplineSurface) peer;
    GeomAdaptor_Surface adaptor;
    Extrema_ExtPS extrema;
    std::vector<GkVector3d> points;
    GkSolution buffer[8];
    GkSolutionArray solutions{8, buffer};

    Projection()
    {
        qd_surface* s = BenchNurbsSurface(false, kSurfaceSpans, 3);
        ours = new (Context()) GkBSplineSurface(static_cast<void const*>(s));
        int const n = s->net->last_u + 1;
        TColgp_Array2OfPnt poles(1, n, 1, n);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                poles.SetValue(i + 1, j + 1, gp_Pnt(s->net->rows[i][j].x, s->net->rows[i][j].y,
                                                    s->net->rows[i][j].z));
        TColStd_Array1OfReal knots(1, kSurfaceSpans + 1);
        TColStd_Array1OfInteger mults(1, kSurfaceSpans + 1);
        for (int i = 0; i <= kSurfaceSpans; ++i) {
            knots.SetValue(i + 1, (double)i / kSurfaceSpans);
            mults.SetValue(i + 1, i == 0 || i == kSurfaceSpans ? 4 : 1);
        }
        peer = new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
        adaptor.Load(peer);
        // The peer's tree of surface samples, built once and reused by every query.
        extrema.SetAlgo(Extrema_ExtAlgo_Tree);
        extrema.SetFlag(Extrema_ExtFlag_MIN);
        extrema.Initialize(adaptor, 0.0, 1.0, 0.0, 1.0, 1e-9, 1e-9);
        // Points over the inside of the net, up to one unit off the surface.
        std::mt19937 random(1234);
        std::uniform_real_distribution<double> plan(1.0, (double)n - 2.0), height(-1.0, 1.0);
        for (int i = 0; i < kPoints; ++i)
            points.emplace_back(plan(random), plan(random), height(random));
        Ours(0, nullptr); // the surface cache and its tree, as a caller's repeated queries find them
    }

    // Ours: distance to the nearest point, and its foot.
    double Ours(int k, GkVector3d* foot)
    {
        GkExtent2d const unit(GkVector2d(0, 0), GkVector2d(1, 1));
        if (ours->GlobalPointSolve(unit, 3, points[k], 1e-9, nullptr, 0, solutions) != 1000 ||
            solutions.GetSize() != 1)
            return INFINITY;
        if (foot)
            ours->EvaluatePoint(GkVector2d(solutions[0].m_sStart.m_dParameters[0],
                                           solutions[0].m_sStart.m_dParameters[1]),
                                *foot);
        return solutions[0].m_sStart.m_dValue;
    }

    double Peer(int k, gp_Pnt* foot)
    {
        GkVector3d const& p = points[k];
        extrema.Perform(gp_Pnt(p.x, p.y, p.z));
        if (!extrema.IsDone() || extrema.NbExt() < 1)
            return INFINITY;
        int best = 1;
        for (int i = 2; i <= extrema.NbExt(); ++i)
            if (extrema.SquareDistance(i) < extrema.SquareDistance(best))
                best = i;
        if (foot)
            *foot = extrema.Point(best).Value();
        return std::sqrt(extrema.SquareDistance(best));
    }
};

Projection& TheProjection()
{
    static Projection* p = new Projection();
    return *p;
}

// Largest difference of distance and of foot over all points.
double ProjectionGap()
{
    Projection& p = TheProjection();
    double worst = 0.0;
    for (int k = 0; k < kPoints; ++k) {
        GkVector3d a;
        gp_Pnt b;
        double const da = p.Ours(k, &a), db = p.Peer(k, &b);
        worst = std::max({worst, std::fabs(da - db), Gap(a, b)});
    }
    return worst;
}

// ---------------------------------------------------------------------------
// The length of a cubic of 100 spans (the curve of compare_nurbs_peer).

constexpr int kCurveSpans = 100;
double const kLengthTolerances[2] = {1e-6, 1e-9};
constexpr double kLengthAgreement = 1e-10; // relative

struct Lengths {
    GkCurve* ours;
    Handle(Geom_BSplineCurve) peer;
    GeomAdaptor_Curve adaptor;

    Lengths()
    {
        qd_curve* c = BenchNurbsCurve(false, kCurveSpans, 3);
        ours = new (Context()) GkBSplineCurve(3, c);
        int const n = c->polygon->last + 1;
        TColgp_Array1OfPnt poles(1, n);
        for (int i = 0; i < n; ++i)
            poles.SetValue(i + 1, gp_Pnt(c->polygon->points[i].x, c->polygon->points[i].y, c->polygon->points[i].z));
        TColStd_Array1OfReal knots(1, kCurveSpans + 1);
        TColStd_Array1OfInteger mults(1, kCurveSpans + 1);
        for (int i = 0; i <= kCurveSpans; ++i) {
            knots.SetValue(i + 1, (double)i / kCurveSpans);
            mults.SetValue(i + 1, i == 0 || i == kCurveSpans ? 4 : 1);
        }
        peer = new Geom_BSplineCurve(poles, knots, mults, 3);
        adaptor.Load(peer);
    }

    double Ours(double tolerance)
    {
        double length = 0.0;
        if (ours->Length(ours->GetNaturalInterval(), tolerance, length) != 1000)
            return INFINITY;
        return length;
    }

    double Peer(double tolerance) { return GCPnts_AbscissaPoint::Length(adaptor, tolerance); }
};

Lengths& TheLengths()
{
    static Lengths* l = new Lengths();
    return *l;
}

// Relative difference of the two lengths, in units of the agreement limit
// (so that the common limit of the table applies).
double LengthGap(int which)
{
    Lengths& l = TheLengths();
    double const a = l.Ours(kLengthTolerances[which]), b = l.Peer(kLengthTolerances[which]);
    return std::fabs(a - b) / b / kLengthAgreement * kAgreement;
}

// ---------------------------------------------------------------------------
// A plane nearly along a cylinder's axis: the planes of bench_ssi's
// BM_PlaneNearlyAlongCylinder, inclined 0.1 to 1.9 degrees to the axis of a
// cylinder of radius 0.3 along x, one plane per query in turn.

constexpr int kSectionPlanes = 16;
constexpr double kSectionTolerance = 1e-6;

struct NearlyAlong {
    GkCylinder* cylinder;
    GkPlane* planes[kSectionPlanes];
    GkVector3d normals[kSectionPlanes], origins[kSectionPlanes];
    gp_Cylinder peerCylinder{gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0), gp_Dir(0, 1, 0)), 0.3};
    GkTA<GkCurve*> curves{Context()};

    NearlyAlong()
    {
        double const deg = 3.14159265358979323846 / 180.0;
        cylinder = new (Context()) GkCylinder(kO, kY, kZ, 0.3, 0, 0);
        for (int i = 0; i < kSectionPlanes; ++i) {
            double const delta = (0.1 + 0.12 * i) * deg, phi = 23.0 * i * deg;
            normals[i] = GkVector3d(std::sin(delta), std::cos(delta) * std::cos(phi), std::cos(delta) * std::sin(phi));
            origins[i] = GkVector3d(0.01 * i, 0.1 - 0.012 * i, 0.05);
            planes[i] = new (Context()) GkPlane(origins[i], normals[i]);
        }
    }

    // Ours: the number of curves (the curves stay in `curves` until the next query).
    int Ours(int k)
    {
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            delete curves[i];
        curves.ReSet();
        GkPlane const& plane = *planes[k];
        if (plane.GlobalSurfaceIntersect(Context(), plane.GetNaturalUVDomain(), *cylinder,
                                         cylinder->GetNaturalUVDomain(), nullptr, &kSectionTolerance, nullptr, &curves,
                                         nullptr, nullptr, nullptr, nullptr) != 1000)
            return -1;
        return (int)curves.GetSize();
    }

    // The peer's: the number of curves of its closed form.
    int Peer(int k, gp_Elips* ellipse)
    {
        GkVector3d const& n = normals[k];
        GkVector3d const& o = origins[k];
        IntAna_QuadQuadGeo q(gp_Pln(gp_Pnt(o.x, o.y, o.z), gp_Dir(n.x, n.y, n.z)), peerCylinder, 1e-12, 1e-9);
        if (!q.IsDone())
            return -1;
        if (ellipse && q.NbSolutions() == 1 && q.TypeInter() == IntAna_Ellipse)
            *ellipse = q.Ellipse(1);
        return q.NbSolutions();
    }
};

NearlyAlong& TheNearlyAlong()
{
    static NearlyAlong* s = new NearlyAlong();
    return *s;
}

// Every plane: the same number of curves on both sides, and the largest
// distance of sampled points of our curves and of the peer's ellipse from
// the plane and the cylinder, in units of the tolerance asked for (scaled to
// the common limit of the table).
double SectionGap()
{
    NearlyAlong& s = TheNearlyAlong();
    double worst = 0.0;
    auto off = [&](int k, GkVector3d const& p) {
        double const a = std::fabs(s.normals[k].Dot(p - s.origins[k]));
        double const b = std::fabs(std::sqrt(p.y * p.y + p.z * p.z) - 0.3);
        return std::max(a, b);
    };
    for (int k = 0; k < kSectionPlanes; ++k) {
        gp_Elips ellipse;
        int const ours = s.Ours(k), peer = s.Peer(k, &ellipse);
        if (ours != peer || ours != 1)
            return INFINITY;
        for (unsigned long c = 0; c < s.curves.GetSize(); ++c) {
            GkExtent1d const I = s.curves[c]->GetNaturalInterval();
            for (int i = 0; i <= 1000; ++i) {
                GkVector3d p;
                if (s.curves[c]->EvaluatePoint(I.Evaluate(i / 1000.0), p) != 1000)
                    return INFINITY;
                worst = std::max(worst, off(k, p));
            }
        }
        for (int i = 0; i < 1000; ++i) {
            gp_Pnt const q = ElCLib::Value(2.0 * 3.14159265358979323846 * i / 1000.0, ellipse);
            worst = std::max(worst, off(k, GkVector3d(q.X(), q.Y(), q.Z())));
        }
    }
    return worst / (10.0 * kSectionTolerance) * kAgreement;
}

// ---------------------------------------------------------------------------
// The seeded planes through the unbounded cylinder, as bench_ssi's
// BM_PlanesThroughCylinder/1 asks them: through the cylinder's dispatch over
// its natural box and the plane's box [-2, 2]^2.

constexpr int kSeededPlanes = 10000;

struct Seeded {
    GkCylinder* cylinder;
    std::vector<GkPlane*> planes;
    std::vector<GkVector3d> normals, origins;
    gp_Cylinder peerCylinder{gp_Ax3(gp_Pnt(-1, 0, 0), gp_Dir(1, 0, 0), gp_Dir(0, 1, 0)), 0.3};
    GkTA<GkCurve*> curves{Context()};
    int next = 0;

    Seeded()
    {
        cylinder = new (Context()) GkCylinder(GkVector3d(-1, 0, 0), kY, kZ, 0.3, 0, 0);
        std::mt19937 random(20261228);
        std::uniform_real_distribution<double> inside(-0.2, 0.2);
        std::normal_distribution<double> gauss(0.0, 1.0);
        for (int c = 0; c < kSeededPlanes; ++c) {
            GkVector3d o, n;
            o.x = inside(random);
            o.y = inside(random);
            o.z = inside(random);
            n.x = gauss(random);
            n.y = gauss(random);
            n.z = gauss(random);
            n.Unitize();
            origins.push_back(o);
            normals.push_back(n);
            planes.push_back(new (Context()) GkPlane(o, n));
        }
    }

    // Ours: the number of curves (kept in `curves` until the next query).
    int Ours(int k)
    {
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            delete curves[i];
        curves.ReSet();
        GkExtent2d const planeBox = Box(-2, -2, 2, 2);
        if (cylinder->GlobalSurfaceIntersect(Context(), cylinder->GetNaturalUVDomain(), *planes[k], planeBox, nullptr,
                                             &kSectionTolerance, nullptr, &curves, nullptr, nullptr, nullptr,
                                             nullptr) != 1000)
            return -1;
        return (int)curves.GetSize();
    }

    // The peer's: its analytic answer and the curve objects made of it.
    int Peer(int k)
    {
        GkVector3d const& n = normals[k];
        GkVector3d const& o = origins[k];
        IntAna_QuadQuadGeo q(gp_Pln(gp_Pnt(o.x, o.y, o.z), gp_Dir(n.x, n.y, n.z)), peerCylinder, 1e-12, 1e-9);
        if (!q.IsDone())
            return -1;
        for (int i = 1; i <= q.NbSolutions(); ++i) {
            Handle(Geom_Curve) c;
            if (q.TypeInter() == IntAna_Ellipse)
                c = new Geom_Ellipse(q.Ellipse(i));
            else if (q.TypeInter() == IntAna_Circle)
                c = new Geom_Circle(q.Circle(i));
            else if (q.TypeInter() == IntAna_Line)
                c = new Geom_Line(q.Line(i));
            benchmark::DoNotOptimize(c.get());
        }
        return q.NbSolutions();
    }
};

Seeded& TheSeeded()
{
    static Seeded* s = new Seeded();
    return *s;
}

// Every plane: the same number of curves on both sides, and the largest
// distance of sampled points of our curves from the plane and the cylinder,
// in units of the tolerance asked for (scaled to the common limit).
double SeededGap()
{
    Seeded& s = TheSeeded();
    double worst = 0.0;
    for (int k = 0; k < kSeededPlanes; ++k) {
        if (s.Ours(k) != s.Peer(k))
            return INFINITY;
        for (unsigned long c = 0; c < s.curves.GetSize(); ++c) {
            GkExtent1d const I = s.curves[c]->GetNaturalInterval();
            for (int i = 0; i <= 16; ++i) {
                GkVector3d p;
                if (s.curves[c]->EvaluatePoint(I.Evaluate(i / 16.0), p) != 1000)
                    return INFINITY;
                double const a = std::fabs(s.normals[k].Dot(p - s.origins[k]));
                double const b = std::fabs(std::sqrt(p.y * p.y + p.z * p.z) - 0.3);
                worst = std::max(worst, std::max(a, b));
            }
        }
    }
    return worst / (10.0 * kSectionTolerance) * kAgreement;
}

// ---------------------------------------------------------------------------
// The same seeded planes through the cylinder bounded to x in [-1, 1], as
// bench_ssi's BM_PlanesThroughCylinder/0 asks them; the peer's general
// surface intersection of the plane and the cylinder trimmed to the same
// height range (its analytic answer for a pair of quadrics, restricted to
// the parameter boxes), both plane boxes [-2, 2]^2.

struct SeededBounded {
    GkCylinder* cylinder;
    std::vector<Handle(Geom_Surface)> peerPlanes;
    Handle(Geom_Surface) peerCylinder;
    GkTA<GkCurve*> curves{Context()};
    Handle(GeomAPI_IntSS) peerAnswer;
    int next = 0;

    SeededBounded()
    {
        cylinder = new (Context()) GkCylinder(GkVector3d(-1, 0, 0), kY, kZ, 0.3, 0.0, 360.0, 2.0, 0, 0, 0);
        peerCylinder = new Geom_RectangularTrimmedSurface(
            new Geom_CylindricalSurface(gp_Ax3(gp_Pnt(-1, 0, 0), gp_Dir(1, 0, 0), gp_Dir(0, 1, 0)), 0.3), 0.0,
            2.0 * M_PI, 0.0, 2.0);
        Seeded& s = TheSeeded();
        for (int c = 0; c < kSeededPlanes; ++c) {
            GkVector3d const& o = s.origins[c];
            GkVector3d const& n = s.normals[c];
            peerPlanes.push_back(new Geom_RectangularTrimmedSurface(
                new Geom_Plane(gp_Pnt(o.x, o.y, o.z), gp_Dir(n.x, n.y, n.z)), -2.0, 2.0, -2.0, 2.0));
        }
    }

    // Ours: the number of curves (kept in `curves` until the next query).
    int Ours(int k)
    {
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            delete curves[i];
        curves.ReSet();
        if (cylinder->GlobalSurfaceIntersect(Context(), cylinder->GetNaturalUVDomain(), *TheSeeded().planes[k],
                                             Box(-2, -2, 2, 2), nullptr, &kSectionTolerance, nullptr, &curves,
                                             nullptr, nullptr, nullptr, nullptr) != 1000)
            return -1;
        return (int)curves.GetSize();
    }

    int Peer(int k)
    {
        GeomAPI_IntSS section(peerPlanes[k], peerCylinder, kSectionTolerance);
        if (!section.IsDone())
            return -1;
        int const n = section.NbLines();
        for (int i = 1; i <= n; ++i)
            benchmark::DoNotOptimize(section.Line(i).get());
        return n;
    }

    double PeerLength(int k)
    {
        GeomAPI_IntSS section(peerPlanes[k], peerCylinder, kSectionTolerance);
        double total = 0.0;
        for (int i = 1; section.IsDone() && i <= section.NbLines(); ++i) {
            GeomAdaptor_Curve c(section.Line(i));
            total += GCPnts_AbscissaPoint::Length(c, 1e-9);
        }
        return total;
    }
};

SeededBounded& TheSeededBounded()
{
    static SeededBounded* s = new SeededBounded();
    return *s;
}

// Every plane: the total length of the pieces on both sides (the curve
// counts may differ: the peer splits its pieces differently), in units of
// the tolerance asked for (scaled to the common limit). Prints the planes
// differing by more than the tolerance.
double SeededBoundedGap()
{
    SeededBounded& s = TheSeededBounded();
    double worst = 0.0;
    int apart = 0;
    for (int k = 0; k < kSeededPlanes; ++k) {
        if (s.Ours(k) < 0)
            return INFINITY;
        double ours = 0.0;
        for (unsigned long c = 0; c < s.curves.GetSize(); ++c) {
            double length = 0.0;
            if (s.curves[c]->Length(s.curves[c]->GetNaturalInterval(), 1e-9, length) != 1000)
                return INFINITY;
            ours += length;
        }
        double const gap = std::fabs(ours - s.PeerLength(k));
        apart += gap > kSectionTolerance;
        worst = std::max(worst, gap);
    }
    if (apart)
        std::printf("  (bounded cylinder: %d of %d planes differ in length by more than %.0e)\n", apart,
                    kSeededPlanes, kSectionTolerance);
    return worst / (10.0 * kSectionTolerance) * kAgreement;
}

// ---------------------------------------------------------------------------
// Paired timing (PairedTiming.h): bursts of the same work on each side in
// alternation.

constexpr int kRounds = 31;

// One burst of row r (0 .. kMakeCount - 1: making; then the two sections,
// the projection, the two lengths, the planes nearly along the axis and the
// seeded planes) on one side; ns per operation.
double Burst(int r, bool peer)
{
    int const burst = r < kMakeCount + 2    ? 512
                      : r == kMakeCount + 2 ? kPoints
                      : r < kMakeCount + 5  ? 8
                      : r == kMakeCount + 5 ? kSectionPlanes
                                            : 512;
    double const start = paired_timing::ThreadNow();
    if (r < kMakeCount) {
        MakeRow const& row = kMakeRows[r];
        for (int k = 0; k < burst; ++k) {
            if (peer) {
                Handle(Standard_Transient) h = row.peer();
                benchmark::DoNotOptimize(h.get());
            } else {
                GkAObject* o = row.ours();
                benchmark::DoNotOptimize(o);
                delete o;
            }
        }
    } else if (r < kMakeCount + 2) {
        Sections& s = TheSections();
        for (int k = 0; k < burst; ++k) {
            if (peer) {
                Handle(Geom_Curve) h = s.Peer(r - kMakeCount);
                benchmark::DoNotOptimize(h.get());
            } else {
                GkCurve* c = s.Ours(r - kMakeCount);
                benchmark::DoNotOptimize(c);
                delete c;
            }
        }
    } else if (r == kMakeCount + 2) {
        Projection& p = TheProjection();
        for (int k = 0; k < burst; ++k) {
            double const d = peer ? p.Peer(k, nullptr) : p.Ours(k, nullptr);
            benchmark::DoNotOptimize(d);
        }
    } else if (r < kMakeCount + 5) {
        Lengths& l = TheLengths();
        double const tolerance = kLengthTolerances[r - kMakeCount - 3];
        for (int k = 0; k < burst; ++k) {
            double const d = peer ? l.Peer(tolerance) : l.Ours(tolerance);
            benchmark::DoNotOptimize(d);
        }
    } else if (r == kMakeCount + 5) {
        NearlyAlong& s = TheNearlyAlong();
        for (int k = 0; k < burst; ++k) {
            int const n = peer ? s.Peer(k, nullptr) : s.Ours(k);
            benchmark::DoNotOptimize(n);
        }
    } else if (r == kMakeCount + 7) {
        SeededBounded& s = TheSeededBounded();
        int const first = s.next;
        for (int k = 0; k < burst; ++k) {
            int const n = peer ? s.Peer((first + k) % kSeededPlanes) : s.Ours((first + k) % kSeededPlanes);
            benchmark::DoNotOptimize(n);
        }
        if (peer)
            s.next = (first + burst) % kSeededPlanes;
    } else {
        // Both sides take the same planes, in turn round the whole set.
        Seeded& s = TheSeeded();
        int const first = s.next;
        for (int k = 0; k < burst; ++k) {
            int const n = peer ? s.Peer((first + k) % kSeededPlanes) : s.Ours((first + k) % kSeededPlanes);
            benchmark::DoNotOptimize(n);
        }
        if (peer)
            s.next = (first + burst) % kSeededPlanes;
    }
    return (paired_timing::ThreadNow() - start) / burst;
}

paired_timing::Paired TimeRow(int r)
{
    return paired_timing::TimePaired(kRounds, [r](bool peer) { return Burst(r, peer); });
}

// Google Benchmark loops of each side alone, for profiling one row.
void BM_Ours(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Burst((int)state.range(0), false));
}
void BM_Peer(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Burst((int)state.range(0), true));
}
BENCHMARK(BM_Ours)->DenseRange(0, kMakeCount + 7);
BENCHMARK(BM_Peer)->DenseRange(0, kMakeCount + 7);

char const* RowName(int r)
{
    if (r < kMakeCount)
        return kMakeRows[r].name;
    static char const* const others[8] = {"plane/cylinder, closed form with result", "sphere/sphere, closed form with result",
                                          "point to bicubic 30x30, surface reused", "curve length, 100-span cubic, 1e-6",
                                          "curve length, 100-span cubic, 1e-9", "plane nearly along a cylinder's axis",
                                          "10,000 seeded planes, unbounded cylinder",
                                          "10,000 seeded planes, cylinder x in [-1, 1]"};
    return others[r - kMakeCount];
}

} // namespace

// Without arguments: the agreement check and the paired ratio table. With
// Google Benchmark flags (e.g. --benchmark_filter=BM_Ours/13), the registered
// loops run afterwards as well (argument = row, one burst per iteration).
int main(int argc, char** argv)
{
    bool const gbench = argc > 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    int const rows = kMakeCount + 8;
    std::printf("Largest disagreement with the peer (model units), limit %.0e:\n", kAgreement);
    bool agree = true;
    for (int r = 0; r < rows; ++r) {
        double const gap = r < kMakeCount        ? kMakeRows[r].gap()
                           : r < kMakeCount + 2  ? SectionGap(r - kMakeCount)
                           : r == kMakeCount + 2 ? ProjectionGap()
                           : r < kMakeCount + 5  ? LengthGap(r - kMakeCount - 3)
                           : r == kMakeCount + 5 ? SectionGap()
                           : r == kMakeCount + 6 ? SeededGap()
                                                 : SeededBoundedGap();
        agree = agree && gap <= kAgreement;
        std::printf("  %-42s %.2e\n", RowName(r), gap);
    }
    if (!agree) {
        std::printf("The answers do not agree; no timing.\n");
        return 1;
    }
    if (gbench) {
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    }
    std::printf("\nTime per operation, ours over the peer's (median of %d paired rounds):\n\n"
                "| row | ratio | ours ns | peer ns |\n|---|---|---|---|\n",
                kRounds);
    for (int r = 0; r < rows; ++r) {
        paired_timing::Paired const t = TimeRow(r);
        std::printf("| %s | %.2f | %.0f | %.0f |\n", RowName(r), t.ratio, t.ours, t.peer);
        std::fflush(stdout);
    }
    benchmark::Shutdown();
    return 0;
}
