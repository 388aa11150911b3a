// Precise mass properties of analytic faces and solids: every face of a
// plane, cylinder, cone, sphere or torus bounded by lines and arcs comes out
// at rounding level, whatever accuracy is asked. The faces are checked against
// closed forms of their area and volume contribution and against a
// tensor-product Gauss-Legendre rule over their canonical parameters (angle,
// height or latitude), which is exact to rounding for these trigonometric
// polynomial integrands, for all eight moment vectors.

#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"
#include "support/GkTopoBuilder.h"

#include "GkBSplineCurve.h"
#include "GkCone.h"
#include "GkCylinder.h"
#include "GkFace.h"
#include "GkSphere.h"
#include "GkTorus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace gktest;

const double kPi = 3.14159265358979323846;
// The surface constructors take their angles in degrees and the canonical maps work in radians, so
// angles are multiplied by this on the way from one to the other.
const double kDeg = kPi / 180.0;

// Results as the face returns them: area, volume and the 8 moment vectors.
struct Properties {
    double area = 0.0, volume = 0.0;
    // In order: first moments, squares, products (yz, xz, xy) and moments of inertia (such as y^2
    // + z^2) over the area in m[0] to m[3], then the same four over the volume in m[4] to m[7].
    GkVector3d m[8];
};

// Gauss-Legendre nodes and weights on [-1, 1] (Newton on the recurrence).
void GaussLegendre(int n, std::vector<double>& nodes, std::vector<double>& weights)
{
    nodes.assign(n, 0.0);
    weights.assign(n, 0.0);
    for (int i = 0; i < n; ++i) {
        // A starting guess close to root i, counted from the largest, so the nodes come out in
        // falling order. For n = 1 it is cos(pi / 2), practically the root 0, and the weight
        // becomes 2, the length of the interval.
        long double x = std::cos(kPi * (i + 0.75) / (n + 0.5)), dp = 0;
        for (int it = 0; it < 100; ++it) {
            // After the recurrence p1 holds the Legendre polynomial of degree n at x and p0 the
            // one of degree n - 1. For n = 1 the inner loop does not run and the starting values
            // already fit.
            long double p0 = 1, p1 = x;
            for (int k = 2; k <= n; ++k) {
                long double const p2 = ((2 * k - 1) * x * p1 - (k - 1) * p0) / k;
                p0 = p1;
                p1 = p2;
            }
            // The derivative from the two highest polynomials. The division is defined because the
            // roots lie strictly inside (-1, 1).
            dp = n * (x * p1 - p0) / (x * x - 1);
            long double const dx = p1 / dp;
            x -= dx;
            // The limit is about the rounding step of an 80-bit long double. Where the step does
            // not get that small, the cap of 100 rounds ends the loop.
            if (std::fabs((double)dx) < 1e-19)
                break;
        }
        nodes[i] = (double)x;
        // dp still belongs to the x before the last correction, which no longer matters once the
        // step is at rounding level.
        weights[i] = (double)(2 / ((1 - x * x) * dp * dp));
    }
}

// A face in canonical parameters (a, b) over a rectangle, with the partials.
using CanonicalMap = std::function<void(double a, double b, GkVector3d& p, GkVector3d& pa, GkVector3d& pb)>;

// The face integrals of the canonical map about the reference, the volume by
// the field (0, 0, z) through the side that normalSign (pa x pb times it) faces.
Properties Reference(CanonicalMap const& map, double a0, double a1, double b0, double b1, GkVector3d const& ref,
                     double normalSign)
{
    std::vector<double> x, w;
    GaussLegendre(24, x, w);
    // With 24 nodes on each of 4 pieces there are 96 positions per direction and 9216 evaluations
    // of the map for a face.
    int const pieces = 4;
    // Summed in long double, so that adding thousands of terms does not use up the digits the
    // tests compare.
    long double s[27] = {0};
    for (int ia = 0; ia < pieces; ++ia)
        for (int ib = 0; ib < pieces; ++ib)
            for (size_t i = 0; i < x.size(); ++i)
                for (size_t j = 0; j < x.size(); ++j) {
                    double const ha = (a1 - a0) / pieces / 2, hb = (b1 - b0) / pieces / 2;
                    // Carries a node from [-1, 1] into its piece. For a range of 0 to 8 the half
                    // width ha is 1, and piece 1 is centred at 3 and covers 2 to 4.
                    double const a = a0 + ha * (2 * ia + 1 + x[i]), b = b0 + hb * (2 * ib + 1 + x[j]);
                    GkVector3d p, pa, pb;
                    map(a, b, p, pa, pb);
                    // The operator * between two vectors is the cross product here, so N is the
                    // normal scaled by the area the map gives to a unit of (a, b).
                    GkVector3d const N = normalSign * (pa * pb);
                    // The nodes lie strictly inside the rectangle. At a pole of a sphere or the
                    // centre of a disc N would vanish, and the division by its length below would
                    // fail, but these points are on the rim of the range.
                    double const dA = N.Length() * w[i] * w[j] * ha * hb;
                    double const X = p.x - ref.x, Y = p.y - ref.y, Z = p.z - ref.z;
                    // By the divergence theorem the flux of (0, 0, z) through a closed surface is
                    // its volume. Z is measured from the reference, so for an open face the value
                    // depends on the height of ref.
                    double const dV = N.z / N.Length() * Z * dA;
                    // The volume moments use fields along z too. For x the field is x z, which
                    // gives X * dV as it stands. For z it is z^2 / 2 and for z^2 it is z^3 / 3,
                    // hence the divisors 2 and 3 wherever the moment itself contains z.
                    double const v[27] = {dA,
                                          dV,
                                          X * dA,
                                          Y * dA,
                                          Z * dA,
                                          X * X * dA,
                                          Y * Y * dA,
                                          Z * Z * dA,
                                          Y * Z * dA,
                                          X * Z * dA,
                                          X * Y * dA,
                                          (Y * Y + Z * Z) * dA,
                                          (X * X + Z * Z) * dA,
                                          (X * X + Y * Y) * dA,
                                          X * dV,
                                          Y * dV,
                                          Z * dV / 2,
                                          X * X * dV,
                                          Y * Y * dV,
                                          Z * Z * dV / 3,
                                          Y * Z * dV / 2,
                                          X * Z * dV / 2,
                                          X * Y * dV,
                                          (Z * Z / 3 + Y * Y) * dV,
                                          (Z * Z / 3 + X * X) * dV,
                                          (X * X + Y * Y) * dV,
                                          0.0};
                    // The last entry is a filler that brings the table to nine rows of three. The
                    // sums in use are 0 to 25.
                    for (int k = 0; k < 26; ++k)
                        s[k] += v[k];
                }
    Properties r;
    r.area = (double)s[0];
    r.volume = (double)s[1];
    // Entries 0 and 1 are area and volume, and triples follow. The volume's first moments, e = 4,
    // are the sums 14, 15 and 16.
    for (int e = 0; e < 8; ++e)
        r.m[e] = GkVector3d((double)s[2 + 3 * e], (double)s[3 + 3 * e], (double)s[4 + 3 * e]);
    return r;
}

// One face over the whole natural domain of the surface, bounded by its four
// iso-parameter curves, as a lamina B-rep.
GkBrep* IsoRectangleFace(GkContext const& ctx, GkSurface* surface)
{
    GkExtent2d const domain = surface->GetNaturalUVDomain();
    // The corners go counterclockwise round the domain from its minimum: (u0, v0), (u1, v0), (u1,
    // v1), (u0, v1).
    GkVector2d const uv[4] = {domain.GetMin(), GkVector2d(domain.GetMax().x, domain.GetMin().y), domain.GetMax(),
                              GkVector2d(domain.GetMin().x, domain.GetMax().y)};
    TopoImageSpec spec;
    // Each corner gets its own point. Over a full turn corners 0 and 1 fall on the same place in
    // space and still remain two entries, so the face keeps four separate edges and is not sewn at
    // the seam.
    for (auto const& p : uv) {
        GkVector3d point;
        surface->EvaluatePoint(p, point);
        spec.points.push_back(point);
    }
    GkBSplineCurve* iso[4] = {nullptr, nullptr, nullptr, nullptr};
    surface->CreateIsoParametricCurve(ctx, (GkSurfParamType)1, uv[0].y, 0.0, iso[0], nullptr); // v = v0, along u
    surface->CreateIsoParametricCurve(ctx, (GkSurfParamType)0, uv[1].x, 0.0, iso[1], nullptr); // u = u1, along v
    surface->CreateIsoParametricCurve(ctx, (GkSurfParamType)1, uv[2].y, 0.0, iso[2], nullptr); // v = v1
    surface->CreateIsoParametricCurve(ctx, (GkSurfParamType)0, uv[0].x, 0.0, iso[3], nullptr); // u = u0
    spec.edges.push_back({0, 1, iso[0]});
    spec.edges.push_back({1, 2, iso[1]});
    // Edges 2 and 3 follow their curves in the direction of growing u and v, from 3 to 2 and from
    // 0 to 3, which is against the sense of the loop.
    spec.edges.push_back({3, 2, iso[2]});
    spec.edges.push_back({0, 3, iso[3]});
    TopoFaceSpec face;
    face.surface = surface;
    face.domain = domain;
    // An entry holds the edge, 1 or 0 for with or against its direction, and the UV points at the
    // edge's own start and end. Edge 2 is therefore listed from uv[3] to uv[2] although the loop
    // runs through it backwards.
    face.loops.push_back(
        {{0, 1, uv[0], uv[1]}, {1, 1, uv[1], uv[2]}, {2, 0, uv[3], uv[2]}, {3, 0, uv[0], uv[3]}});
    spec.faces.push_back(face);
    return BuildBrep(ctx, spec);
}

// The quarter disc x, y >= 0, x^2 + y^2 <= R^2 in the plane z = h: two
// lines and an exact quarter circle, its UV trim curves built by the kernel.
GkBrep* QuarterDisc(GkContext const& ctx, double R, double h)
{
    TopoImageSpec spec;
    spec.points = {GkVector3d(0, 0, h), GkVector3d(R, 0, h), GkVector3d(0, R, h)};
    GkAxis2Placement placement;
    placement.SetCanonical(GkVector3d(0, 0, h), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
    GkBSplineCurve* arc = nullptr;
    // The arc goes from the x axis to the y axis, so from points[1] to points[2], as the edge that
    // uses it states.
    GkBSplineCurve::CreateCircleSegment(ctx, 3, placement, R, 0.0, 90.0, (GkNurbCircleParam)0, arc);
    spec.edges.push_back({0, 1, Line(ctx, spec.points[0], spec.points[1])});
    spec.edges.push_back({1, 2, arc});
    spec.edges.push_back({2, 0, Line(ctx, spec.points[2], spec.points[0])});
    // Large enough to hold the disc. The plane's origin is the disc's centre and its axes are x
    // and y, so UV coordinates are simply x and y.
    GkExtent2d const domain(GkVector2d(-R, -R), GkVector2d(R, R));
    TopoFaceSpec face;
    face.surface = Plane(ctx, GkVector3d(0, 0, h), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), domain);
    face.domain = domain;
    // Counterclockwise in UV: out along x, round the arc, back along y. The normal is then +z, and
    // the volume term is h times the area.
    face.loops.push_back({{0, 1, GkVector2d(0, 0), GkVector2d(R, 0)},
                          {1, 1, GkVector2d(R, 0), GkVector2d(0, R)},
                          {2, 1, GkVector2d(0, R), GkVector2d(0, 0)}});
    spec.faces.push_back(face);
    spec.withUVCurves = 0;
    return BuildBrep(ctx, spec);
}

// A sphere of radius R about the origin, its seam turned by phi degrees
// about z, as one face over the domain [u0, u1] x [v0, v1] (degrees).
std::function<GkBrep*(GkContext const&)> SphereFace(double R, double phi, double u0, double v0, double u1, double v1)
{
    // The parameters are captured by value, since the returned function is called long after this
    // one has returned.
    return [=](GkContext const& c) {
        double const a = phi * kDeg;
        // The two axes are x and y turned by phi about z, still perpendicular and right-handed, so
        // the normal stays outward. For phi = 0 they are x and y themselves.
        return IsoRectangleFace(c, new (c) GkSphere(GkVector3d(0, 0, 0), GkVector3d(std::cos(a), std::sin(a), 0),
                                                    GkVector3d(-std::sin(a), std::cos(a), 0),
                                                    GkExtent2d(GkVector2d(u0, v0), GkVector2d(u1, v1)), R, 0, 0, 0));
    };
}

// The sphere's canonical map in (longitude from the seam, latitude).
CanonicalMap SphereMap(double R, double phi)
{
    // Unlike SphereFace this takes phi in radians. The longitude a is measured from the seam, so
    // the angle in space is a + phi.
    return [=](double a, double b, GkVector3d& p, GkVector3d& pa, GkVector3d& pb) {
        double const t = a + phi;
        p = R * GkVector3d(std::cos(b) * std::cos(t), std::cos(b) * std::sin(t), std::sin(b));
        // pa and pb are the derivatives of p by a and by b. At a = b = phi = 0 they point along y
        // and z, and their cross product along x, away from the centre.
        pa = R * GkVector3d(-std::cos(b) * std::sin(t), std::cos(b) * std::cos(t), 0);
        pb = R * GkVector3d(-std::sin(b) * std::cos(t), -std::sin(b) * std::sin(t), std::cos(b));
    };
}

// One row describes the same face twice, as a B-rep to be measured and as a map over a rectangle
// to be integrated, and gives closed forms that check the map.
struct AnalyticCase {
    char const* name;
    // A function and not a finished B-rep, because each case is built in a context of its own
    // inside the loop.
    std::function<GkBrep*(GkContext const&)> build;
    CanonicalMap map;
    // Limits of the map's two parameters, in radians for an angle and in model units for a height
    // or radius. They have to cover the same region as the domain given in degrees to the surface.
    double a0, a1, b0, b1;
    double normalSign; // of pa x pb against the face's normal
    double area, volume; // closed forms, volume through the face's normal
};

// Relative agreement of a result with its reference on the scale of the face:
// a moment of power d of length counts against area * size^d.
void ExpectClose(Properties const& want, Properties const& got, double size, double tol)
{
    EXPECT_NEAR(want.area, got.area, tol * want.area);
    // Scaled by area and size and not by the volume itself, which can be zero: the cylinder's
    // normal has no z part, so its expected volume is 0.
    EXPECT_NEAR(want.volume, got.volume, tol * want.area * size);
    // The power of length each moment has beyond an area. First moments over the volume carry 2,
    // second moments over the volume 3, so with size 4 and tol 1e-12 the entry m[5] may be off by
    // 64e-12 times the area.
    int const power[8] = {1, 2, 2, 2, 2, 3, 3, 3};
    for (int e = 0; e < 8; ++e) {
        double const scale = tol * want.area * std::pow(size, power[e]);
        SCOPED_TRACE(e);
        EXPECT_NEAR(want.m[e].x, got.m[e].x, scale);
        EXPECT_NEAR(want.m[e].y, got.m[e].y, scale);
        EXPECT_NEAR(want.m[e].z, got.m[e].z, scale);
    }
}

TEST(AnalyticFacePreciseProperties, ExactAtAnyAccuracy)
{
    double const r = 1.5, h = 2.0;                       // cylinder
    double const r0 = 2.0, r1 = 1.0, hc = 1.5;           // cone frustum
    double const R = 2.0;                                // sphere
    double const Rt = 3.0, rt = 1.0;                     // torus
    // These limits repeat in radians the -30 and 60 degrees passed to the sphere zone's
    // constructor. The torus angles below do the same for 30 and 250, and each pair has to be
    // changed together.
    double const lat0 = -30 * kDeg, lat1 = 60 * kDeg;    // sphere zone
    double const phi0 = 30 * kDeg, phi1 = 250 * kDeg;     // torus tube angles
    // Change of the cone's radius per unit of height, here (1 - 2) / 1.5 = -2/3.
    double const k = (r1 - r0) / hc;
    AnalyticCase const cases[] = {
        {"quarter disc", [](GkContext const& c) { return QuarterDisc(c, 2.0, 0.5); },
         [](double a, double b, GkVector3d& p, GkVector3d& pa, GkVector3d& pb) {
             // Here a is the radius and b the angle. The expected area is pi 2^2 / 4 = pi, and the
             // volume term is that times the height 0.5.
             p = GkVector3d(a * std::cos(b), a * std::sin(b), 0.5);
             pa = GkVector3d(std::cos(b), std::sin(b), 0);
             pb = GkVector3d(-a * std::sin(b), a * std::cos(b), 0);
         },
         0.0, 2.0, 0.0, kPi / 2, 1.0, kPi, 0.5 * kPi},
        {"cylinder", [=](GkContext const& c) {
             // Three quarters of a turn, so the face is open and has real edges along its height.
             return IsoRectangleFace(c, new (c) GkCylinder(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0),
                                                           GkVector3d(0, 1, 0), r, 0.0, 270.0, h, 0, 0, 0));
         },
         [=](double a, double b, GkVector3d& p, GkVector3d& pa, GkVector3d& pb) {
             p = GkVector3d(r * std::cos(a), r * std::sin(a), b);
             pa = GkVector3d(-r * std::sin(a), r * std::cos(a), 0);
             pb = GkVector3d(0, 0, 1);
         },
         0.0, 1.5 * kPi, 0.0, h, 1.0, r * 1.5 * kPi * h, 0.0},
        {"cone frustum", [=](GkContext const& c) {
             return IsoRectangleFace(c, new (c) GkCone(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                                       r0, r1, 0.0, 300.0, hc, 0, 0, 0));
         },
         [=](double a, double b, GkVector3d& p, GkVector3d& pa, GkVector3d& pb) {
             // The radius is 2 at the bottom and 1 at height 1.5. Its integral over the height is
             // 2.25, which sqrt(1 + k^2) and the angle turn into the area.
             double const rho = r0 + k * b;
             p = GkVector3d(rho * std::cos(a), rho * std::sin(a), b);
             pa = GkVector3d(-rho * std::sin(a), rho * std::cos(a), 0);
             // With k negative the cross product has the positive z part -k rho, so the volume
             // term is positive: -k times the angle times the integral of rho z, which is 1.5,
             // leaves 300 degrees in radians, about 5.236.
             pb = GkVector3d(k * std::cos(a), k * std::sin(a), 1);
         },
         0.0, 300 * kDeg, 0.0, hc, 1.0, 300 * kDeg * std::sqrt(1 + k * k) * (r0 * hc + k * hc * hc / 2),
         -k * 300 * kDeg * (r0 * hc * hc / 2 + k * hc * hc * hc / 3)},
        {"sphere zone", [=](GkContext const& c) {
             // The zone reaches across the equator. With the sines 0.866 and -0.5 its area is 4 x
             // 3.491 x 1.366, about 19.07, and its volume term about 7.21.
             return IsoRectangleFace(c, new (c) GkSphere(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0),
                                                         GkVector3d(0, 1, 0),
                                                         GkExtent2d(GkVector2d(0, -30), GkVector2d(200, 60)), R, 0,
                                                         0, 0));
         },
         [=](double a, double b, GkVector3d& p, GkVector3d& pa, GkVector3d& pb) {
             // The normal's z part is sin b and the height R sin b, so the volume term integrates
             // sin^2 b cos b. That is where the difference of cubed sines divided by 3 in the
             // closed form comes from.
             p = R * GkVector3d(std::cos(b) * std::cos(a), std::cos(b) * std::sin(a), std::sin(b));
             pa = R * GkVector3d(-std::cos(b) * std::sin(a), std::cos(b) * std::cos(a), 0);
             pb = R * GkVector3d(-std::sin(b) * std::cos(a), -std::sin(b) * std::sin(a), std::cos(b));
         },
         0.0, 200 * kDeg, lat0, lat1, 1.0, R * R * 200 * kDeg * (std::sin(lat1) - std::sin(lat0)),
         R * R * R * 200 * kDeg * (std::pow(std::sin(lat1), 3) - std::pow(std::sin(lat0), 3)) / 3},
        {"sphere cap", [=](GkContext const& c) {
             // At latitude 90 the upper side of the domain shrinks to the pole. The sine of 30
             // degrees is 0.5, so the area is 4 pi and the volume term about 14.66.
             return IsoRectangleFace(c, new (c) GkSphere(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0),
                                                         GkVector3d(0, 1, 0),
                                                         GkExtent2d(GkVector2d(0, 30), GkVector2d(360, 90)), R, 0,
                                                         0, 0));
         },
         [=](double a, double b, GkVector3d& p, GkVector3d& pa, GkVector3d& pb) {
             p = R * GkVector3d(std::cos(b) * std::cos(a), std::cos(b) * std::sin(a), std::sin(b));
             pa = R * GkVector3d(-std::cos(b) * std::sin(a), std::cos(b) * std::cos(a), 0);
             pb = R * GkVector3d(-std::sin(b) * std::cos(a), -std::sin(b) * std::sin(a), std::cos(b));
         },
         0.0, 2 * kPi, 30 * kDeg, 90 * kDeg, 1.0, R * R * 2 * kPi * (1 - std::sin(30 * kDeg)),
         R * R * R * 2 * kPi * (1 - std::pow(std::sin(30 * kDeg), 3)) / 3},
        // From pole to pole: the edges meet both poles, the degenerate ones
        // there run along them.
        {"sphere lune", [=](GkContext const& c) {
             // A quarter of the sphere in longitude, so the area is 4 pi R^2 / 4 and the volume
             // term a quarter of the ball's volume.
             return IsoRectangleFace(c, new (c) GkSphere(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0),
                                                         GkVector3d(0, 1, 0),
                                                         GkExtent2d(GkVector2d(0, -90), GkVector2d(90, 90)), R, 0,
                                                         0, 0));
         },
         [=](double a, double b, GkVector3d& p, GkVector3d& pa, GkVector3d& pb) {
             p = R * GkVector3d(std::cos(b) * std::cos(a), std::cos(b) * std::sin(a), std::sin(b));
             pa = R * GkVector3d(-std::cos(b) * std::sin(a), std::cos(b) * std::cos(a), 0);
             pb = R * GkVector3d(-std::sin(b) * std::cos(a), -std::sin(b) * std::sin(a), std::cos(b));
         },
         0.0, 0.5 * kPi, -0.5 * kPi, 0.5 * kPi, 1.0, R * R * kPi, R * R * R * kPi / 3},
        // Faces at the poles taken along their edges: the boundary misses
        // the pole's cap, or turns at a pole it runs through.
        {"hemisphere", SphereFace(R, 0.0, 0, 0, 360, 90), SphereMap(R, 0.0), 0.0, 2 * kPi, 0.0, 0.5 * kPi, 1.0,
         2 * kPi * R * R, 2 * kPi * R * R * R / 3},
        {"southern hemisphere", SphereFace(R, 0.0, 0, -90, 360, 0), SphereMap(R, 0.0), 0.0, 2 * kPi, -0.5 * kPi,
         0.0, 1.0, 2 * kPi * R * R, 2 * kPi * R * R * R / 3},
        {"cap with its seam turned", SphereFace(R, 117.0, 0, 30, 360, 90), SphereMap(R, 117 * kDeg), 0.0, 2 * kPi,
         30 * kDeg, 0.5 * kPi, 1.0, R * R * 2 * kPi * (1 - std::sin(30 * kDeg)),
         R * R * R * 2 * kPi * (1 - std::pow(std::sin(30 * kDeg), 3)) / 3},
        {"band over the equator", SphereFace(R, 40.0, 0, -45, 360, 45), SphereMap(R, 40 * kDeg), 0.0, 2 * kPi,
         -0.25 * kPi, 0.25 * kPi, 1.0, R * R * 2 * kPi * 2 * std::sin(0.25 * kPi),
         R * R * R * 2 * kPi * 2 * std::pow(std::sin(0.25 * kPi), 3) / 3},
        // A sphere split along a meridian circle into two halves, the seam
        // the boundary of the second.
        {"half lune", SphereFace(R, 25.0, 0, -90, 180, 90), SphereMap(R, 25 * kDeg), 0.0, kPi, -0.5 * kPi,
         0.5 * kPi, 1.0, 2 * kPi * R * R, 2 * R * R * R * kPi / 3},
        {"other half lune", SphereFace(R, 25.0, 180, -90, 360, 90), SphereMap(R, 25 * kDeg), kPi, 2 * kPi,
         -0.5 * kPi, 0.5 * kPi, 1.0, 2 * kPi * R * R, 2 * R * R * R * kPi / 3},
        {"wide lune", SphereFace(R, -70.0, 20, -90, 250, 90), SphereMap(R, -70 * kDeg), 20 * kDeg, 250 * kDeg,
         -0.5 * kPi, 0.5 * kPi, 1.0, 2 * R * R * 230 * kDeg, 2 * R * R * R * 230 * kDeg / 3},
        {"torus", [=](GkContext const& c) {
             // Half a turn about the axis and 220 degrees round the tube, so neither direction
             // closes on itself.
             return IsoRectangleFace(c, new (c) GkTorus(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0),
                                                        GkExtent2d(GkVector2d(0, 30), GkVector2d(180, 250)), Rt, rt,
                                                        0));
         },
         [=](double a, double b, GkVector3d& p, GkVector3d& pa, GkVector3d& pb) {
             // Distance from the axis. It stays at 2 or more because the tube radius 1 is smaller
             // than 3, so the map has no point where the normal vanishes.
             double const rho = Rt + rt * std::cos(b);
             p = GkVector3d(rho * std::cos(a), rho * std::sin(a), rt * std::sin(b));
             pa = GkVector3d(-rho * std::sin(a), rho * std::cos(a), 0);
             pb = GkVector3d(-rt * std::sin(b) * std::cos(a), -rt * std::sin(b) * std::sin(a), rt * std::cos(b));
         },
         0.0, kPi, phi0, phi1, 1.0, rt * kPi * (Rt * (phi1 - phi0) + rt * (std::sin(phi1) - std::sin(phi0))),
         rt * rt * kPi *
             (Rt * ((phi1 - phi0) / 2 - (std::sin(2 * phi1) - std::sin(2 * phi0)) / 4) +
              rt * (std::pow(std::sin(phi1), 3) - std::pow(std::sin(phi0), 3)) / 3)},
    };
    // Away from the origin and off the axes in each coordinate, so that moments which symmetry
    // would cancel about the origin take part in the comparison.
    GkVector3d const ref(0.3, -0.2, 0.1);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the B-rep, so the B-rep is destroyed first and its context is still
        // there.
        GkContext ctx{1000, 200, 200, 200};
        std::unique_ptr<GkBrep> brep(c.build(ctx));
        ASSERT_NE(nullptr, brep);
        GkTA<GkFace*> faces(ctx);
        brep->GetFaces(faces);
        ASSERT_EQ(1u, faces.GetSize());
        Properties want = Reference(c.map, c.a0, c.a1, c.b0, c.b1, ref, c.normalSign);
        // The closed forms are about the origin; the reference rule agrees.
        Properties const atOrigin = Reference(c.map, c.a0, c.a1, c.b0, c.b1, GkVector3d(0, 0, 0), c.normalSign);
        // Checks the reference rule against the closed forms, ten times tighter than the kernel is
        // checked below. If a map or its limits are wrong, the failure shows here and not as a
        // fault of the kernel.
        EXPECT_NEAR(c.area, atOrigin.area, 1e-13 * c.area);
        EXPECT_NEAR(c.volume, atOrigin.volume, 1e-13 * c.area * 4.0);
        // The bound of 1e-12 stays the same for both values. A result that only just met the
        // requested 1e-4 would fail.
        for (double accuracy : {1e-4, 1e-9}) {
            SCOPED_TRACE(accuracy);
            Properties got;
            GkTA<GkVector3d> moments(ctx);
            ASSERT_EQ(1000, faces[0]->ComputePreciseProperties(2, accuracy, ref, 1.0, 0.0, got.area, got.volume,
                                                               moments));
            // Asserted before the loop, which reads eight entries.
            ASSERT_EQ(8u, moments.GetSize());
            for (int e = 0; e < 8; ++e)
                got.m[e] = moments[e];
            ExpectClose(want, got, 4.0, 1e-12);
        }
    }
}

// The solid frustum about the z axis from z = 0 (radius r0) to z = h (radius
// r1): the cone face closed over its seam and two planar caps.
GkBrep* Frustum(GkContext const& ctx, double r0, double r1, double h)
{
    TopoImageSpec spec;
    spec.solid = 1;
    // One point on each circle is enough: the two ends of the seam.
    spec.points = {GkVector3d(r0, 0, 0), GkVector3d(r1, 0, h)};
    GkAxis2Placement base;
    base.SetCanonical(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
    GkAxis2Placement lid;
    lid.SetCanonical(GkVector3d(0, 0, h), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0));
    GkBSplineCurve* bottom = nullptr;
    GkBSplineCurve* top = nullptr;
    GkBSplineCurve::CreateCircleSegment(ctx, 3, base, r0, 0.0, 360.0, (GkNurbCircleParam)0, bottom);
    GkBSplineCurve::CreateCircleSegment(ctx, 3, lid, r1, 0.0, 360.0, (GkNurbCircleParam)0, top);
    // Each circle is a closed edge that starts and ends at the same point.
    spec.edges.push_back({0, 0, bottom});
    spec.edges.push_back({1, 1, top});
    spec.edges.push_back({0, 1, Line(ctx, spec.points[0], spec.points[1])}); // the seam
    TopoFaceSpec side;
    side.surface = new (ctx) GkCone(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), r0, r1, 0.0, 360.0,
                                    h, 0, 0, 0);
    side.domain = side.surface->GetNaturalUVDomain();
    double const u0 = side.domain.GetMin().x, u1 = side.domain.GetMax().x;
    double const v0 = side.domain.GetMin().y, v1 = side.domain.GetMax().y;
    // Round the unrolled cone: along the bottom, up the seam at u1, back along the top, down the
    // seam at u0. The seam edge 2 occurs twice, once in each direction, and that closes the face
    // on itself. The UV points follow the edge's direction even where the flag is 0.
    side.loops.push_back({{0, 1, GkVector2d(u0, v0), GkVector2d(u1, v0)},
                          {2, 1, GkVector2d(u1, v0), GkVector2d(u1, v1)},
                          {1, 0, GkVector2d(u0, v1), GkVector2d(u1, v1)},
                          {2, 0, GkVector2d(u0, v0), GkVector2d(u0, v1)}});
    spec.faces.push_back(side);
    GkExtent2d const lidDisc(GkVector2d(-r1, -r1), GkVector2d(r1, r1));
    TopoFaceSpec cap;
    cap.surface = Plane(ctx, GkVector3d(0, 0, h), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0), lidDisc);
    cap.domain = lidDisc;
    // The whole loop is one closed edge, so its two UV points are the same. They say nothing of
    // the path between them, which the circle trim set below supplies.
    cap.loops.push_back({{1, 1, GkVector2d(r1, 0), GkVector2d(r1, 0)}});
    spec.faces.push_back(cap);
    GkExtent2d const baseDisc(GkVector2d(-r0, -r0), GkVector2d(r0, r0));
    TopoFaceSpec floor;
    // With the second axis along -y the plane's normal is -z, pointing out of the solid at its
    // underside.
    floor.surface = Plane(ctx, GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, -1, 0), baseDisc);
    floor.domain = baseDisc;
    floor.loops.push_back({{0, 0, GkVector2d(r0, 0), GkVector2d(r0, 0)}});
    spec.faces.push_back(floor);
    GkBrepData* image = MakeImage(ctx, spec);
    // The caps were added last with one edgeuse each, so theirs are the final two, the lid's
    // before the floor's. Adding a face after them, or changing their order, would shift these
    // indices.
    unsigned long const nuses = image->m_pEdgeuses->GetSize();
    SetCircleTrim(ctx, image, nuses - 2, GkVector2d(0, 0), r1, GkVector2d(1, 0), GkVector2d(0, 1));
    // The floor's v runs against y, so the circle that turns counterclockwise in space turns the
    // other way in its UV plane, hence the axis (0, -1).
    SetCircleTrim(ctx, image, nuses - 1, GkVector2d(0, 0), r0, GkVector2d(1, 0), GkVector2d(0, -1));
    return BuildFromImage(ctx, image);
}

// Volume, area and the volume moments about the origin of solids of
// revolution about z: the integrals of pi rho(z)^2 (and of its moments) over
// the height, exact for the polynomial radius of a frustum.
struct SolidCase {
    // The expected values are finished numbers, but the B-rep is still built by a function, in the
    // context of its own case.
    char const* name;
    std::function<GkBrep*(GkContext const&)> build;
    double volume, area;
    GkVector3d first, squares; // int (x, y, z) dV, int (x^2, y^2, z^2) dV
};

// The area has to be passed in, since the rule below integrates over the height and covers the
// volume and its moments only.
SolidCase Revolved(char const* name, std::function<GkBrep*(GkContext const&)> build, double r0, double r1,
                   double h, double area)
{
    std::vector<double> x, w;
    // Eight nodes are exact up to degree 15. The highest degree needed is 4, from rho^4 and from
    // rho^2 z^2.
    GaussLegendre(8, x, w);
    double V = 0, Z = 0, ZZ = 0, XX = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        // Carries the node from [-1, 1] to a height in [0, h], with the weight scaled by h / 2.
        double const z = h * (1 + x[i]) / 2, dz = w[i] * h / 2;
        double const rho = r0 + (r1 - r0) * z / h;
        // For radii 2 and 1 and height 1.5 the sum is 3.5 pi, about 10.996, the same as pi h (r0^2
        // + r0 r1 + r1^2) / 3.
        V += kPi * rho * rho * dz;
        Z += kPi * rho * rho * z * dz;
        ZZ += kPi * rho * rho * z * z * dz;
        // The integral of x^2 over a disc of radius rho is pi rho^4 / 4, and that of y^2 is equal,
        // so one sum serves both.
        XX += kPi * std::pow(rho, 4) / 4 * dz;
    }
    return {name, build, V, area, GkVector3d(0, 0, Z), GkVector3d(XX, XX, ZZ)};
}

TEST(AnalyticSolidPreciseProperties, ClosedForms)
{
    double const r = 0.5, h = 2.0;
    double const r0 = 2.0, r1 = 1.0, hc = 1.5;
    // The box is expected to measure 2 on each side and to be centred at the origin. The hole
    // takes 2 pi 0.16, about 1.005, from the volume 8, leaving 6.995. The area 24 loses the same
    // figure for the two discs and gains 5.027 for the hole's side, which makes 28.02.
    double const hole = 0.4;
    double const Rt = 3.0, rt = 1.0;
    // The integral of x^2 + y^2 over the whole torus, about 577.4 for radii 3 and 1. By symmetry
    // x^2 and y^2 take half of it each.
    double const torusSquares = 2 * kPi * kPi * Rt * rt * rt * (Rt * Rt + 0.75 * rt * rt);
    SolidCase const cases[] = {
        Revolved("cylinder", [=](GkContext const& c) { return cylinder(c, GkVector3d(0, 0, 0), r, h); }, r, r, h,
                 2 * kPi * r * h + 2 * kPi * r * r),
        Revolved("frustum", [=](GkContext const& c) { return Frustum(c, r0, r1, hc); }, r0, r1, hc,
                 kPi * (r0 + r1) * std::sqrt((r0 - r1) * (r0 - r1) + hc * hc) + kPi * (r0 * r0 + r1 * r1)),
        {"box with a hole", [=](GkContext const& c) { return box_minus_cylinder(c, hole); },
         8 - 2 * kPi * hole * hole, 24 - 2 * kPi * hole * hole + 4 * kPi * hole, GkVector3d(0, 0, 0),
         GkVector3d(8.0 / 3 - kPi * std::pow(hole, 4) / 2, 8.0 / 3 - kPi * std::pow(hole, 4) / 2,
                    8.0 / 3 - 2 * kPi * hole * hole / 3)},
        {"torus", [=](GkContext const& c) { return bsplineTorus(c, 4, Rt, rt); }, 2 * kPi * kPi * Rt * rt * rt,
         4 * kPi * kPi * Rt * rt, GkVector3d(0, 0, 0),
         GkVector3d(torusSquares / 2, torusSquares / 2, kPi * kPi * Rt * std::pow(rt, 4) / 2)},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        GkContext ctx{1000, 200, 200, 200};
        std::unique_ptr<GkBrep> brep(c.build(ctx));
        ASSERT_NE(nullptr, brep);
        // As for the single faces, the coarse request has to meet the same 1e-12 as the fine one.
        for (double accuracy : {1e-4, 1e-9}) {
            SCOPED_TRACE(accuracy);
            GkMassPropertyBehavior behavior;
            double area = 0, volume = 0, mass = 0;
            GkTA<GkVector3d> moments(ctx);
            ASSERT_EQ(1000, brep->ComputePreciseProperties(accuracy, GkVector3d(0, 0, 0), behavior, area, volume,
                                                           mass, moments));
            double const size = 4.0;
            EXPECT_NEAR(c.area, area, 1e-12 * c.area);
            // A bound relative to the volume itself is possible for these closed solids, since
            // none of their volumes is near zero.
            EXPECT_NEAR(c.volume, volume, 1e-12 * c.volume);
            // Entries 4 and 5 are the first moments and the squares over the volume, the same
            // places they have in the face results.
            GkVector3d const& first = moments[4];
            GkVector3d const& squares = moments[5];
            // Many of the expected first moments are zero, so the bound is scaled by volume and
            // size and not by the expected value.
            EXPECT_NEAR(c.first.x, first.x, 1e-12 * c.volume * size);
            EXPECT_NEAR(c.first.y, first.y, 1e-12 * c.volume * size);
            EXPECT_NEAR(c.first.z, first.z, 1e-12 * c.volume * size);
            EXPECT_NEAR(c.squares.x, squares.x, 1e-12 * c.volume * size * size);
            EXPECT_NEAR(c.squares.y, squares.y, 1e-12 * c.volume * size * size);
            EXPECT_NEAR(c.squares.z, squares.z, 1e-12 * c.volume * size * size);
            // The products of inertia vanish by symmetry.
            for (double p : {moments[6].x, moments[6].y, moments[6].z})
                EXPECT_NEAR(0.0, p, 1e-12 * c.volume * size * size);
        }
    }
}

} // namespace

namespace {

using namespace gktest;

// Small solids far from the origin, measured about the origin: each face's
// volume terms grow with the distance and cancel between the faces, yet the
// volume, area and centre must be the small solid's own.
TEST(AnalyticSolidPreciseProperties, SmallSolidsFarFromTheOrigin)
{
    struct FarCase {
        char const* name;
        std::function<GkBrep*(GkContext const&)> build;
        double volume, area;
        // Serves as the expected centre of mass and again as the reference point of the second
        // measurement.
        GkVector3d centre;
    };
    double const r = 2.0, h = 3.0;
    std::vector<FarCase> cases;
    // The functions capture by value, so each keeps its own copy of the position after the loop
    // has moved on. For the cube that position is also the expected centre.
    for (GkVector3d const& at : {GkVector3d(1e4, 1e4, 1e4), GkVector3d(3e4, -5e4, 8e4), GkVector3d(-1e5, 2e4, 1e5)})
        cases.push_back({"unit cube", [=](GkContext const& c) { return box(c, at, 1.0); }, 1.0, 6.0, at});
    // Here the position is the middle of the bottom disc, so the centre lies h / 2 = 1.5 above it,
    // at z = 10001.5 for the first one. The volume is 12 pi and the area 20 pi.
    for (GkVector3d const& at : {GkVector3d(1e4, 1e4, 1e4), GkVector3d(3e4, -5e4, 8e4)})
        cases.push_back({"cylinder", [=](GkContext const& c) { return cylinder(c, at, r, h); }, kPi * r * r * h,
                         2 * kPi * r * h + 2 * kPi * r * r, at + GkVector3d(0, 0, h / 2)});
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases of one kind share a name, and the centre's height tells them apart in a failure
        // message.
        SCOPED_TRACE(c.centre.z);
        GkContext ctx{1000, 200, 200, 200};
        std::unique_ptr<GkBrep> brep(c.build(ctx));
        ASSERT_NE(nullptr, brep);
        GkMassPropertyBehavior behavior;
        double area = 0, volume = 0, mass = 0;
        GkTA<GkVector3d> moments(ctx);
        ASSERT_EQ(1000, brep->ComputePreciseProperties(1e-9, GkVector3d(0, 0, 0), behavior, area, volume, mass,
                                                       moments));
        // A unit face at height 1e5 contributes about 1e5 to the flux, and rounding a double of
        // that size already costs about 1e-11. Adding up such terms as they are would therefore
        // miss the 1e-12 allowed here.
        EXPECT_NEAR(c.volume, volume, 1e-12 * c.volume);
        EXPECT_NEAR(c.area, area, 1e-12 * c.area);
        // The first moments divided by the mass give the centre of mass, here in coordinates
        // measured from the origin.
        GkVector3d const centre = (1.0 / mass) * moments[4];
        // An absolute bound: for coordinates up to 1e5 it amounts to about 1e-14 of the value.
        EXPECT_NEAR(c.centre.x, centre.x, 1e-9);
        EXPECT_NEAR(c.centre.y, centre.y, 1e-9);
        EXPECT_NEAR(c.centre.z, centre.z, 1e-9);
        // The same solid about its own centre: the parallel-axis identity
        // links the second moments about the two points.
        double a2 = 0, v2 = 0, m2 = 0;
        GkTA<GkVector3d> own(ctx);
        ASSERT_EQ(1000, brep->ComputePreciseProperties(1e-9, c.centre, behavior, a2, v2, m2, own));
        // Moving the reference adds z^2 times the volume. The mixed term drops out because the
        // first moment about the centre is zero. For the cube at z = 1e4 the own part is 1/12 and
        // the shift 1e8.
        EXPECT_NEAR(moments[5].z, own[5].z + c.centre.z * c.centre.z * volume, 1e-12 * moments[5].z);
    }
}

} // namespace
