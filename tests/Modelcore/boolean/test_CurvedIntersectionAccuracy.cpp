// Booleans of solids whose curved walls meet in traced intersection curves:
// crossed cylinders (equal radii, the Steinmetz solid, and unequal), two
// overlapping balls and a ball pierced off-centre by a cylinder. Every edge
// of the result keeps within half its tolerance of both walls it lies on and
// of its trim curves (and, where the curve is traced, within a tenth of it),
// and the precise volume comes within 2e-8 of the closed form.

#include "BooleanChecks.h"
#include "support/GkSolidFixtures.h"
#include "support/GkTestSupport.h"

#include "GkAxis2Placement.h"
#include "GkContext.h"
#include "GkEdge.h"
#include "GkEdgeuse.h"
#include "GkFace.h"
#include "GkSurface.h"
#include "GkBSplineCurve.h"
#include "GkMerge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace gktest;

const double kPi = 3.14159265358979323846;

// Gauss-Legendre nodes and weights on [-1, 1].
void GaussLegendre(int n, std::vector<double>& x, std::vector<double>& w)
{
    x.assign(n, 0.0);
    w.assign(n, 0.0);
    for (int i = 0; i < n; ++i) {
        double t = std::cos(kPi * (i + 0.75) / (n + 0.5));
        for (int it = 0; it < 100; ++it) {
            double p0 = 1.0, p1 = t;
            for (int k = 2; k <= n; ++k) {
                const double p2 = ((2 * k - 1) * t * p1 - (k - 1) * p0) / k;
                p0 = p1;
                p1 = p2;
            }
            const double dp = n * (t * p1 - p0) / (t * t - 1.0);
            const double step = p1 / dp;
            t -= step;
            if (std::fabs(step) < 1e-16) {
                w[i] = 2.0 / ((1.0 - t * t) * dp * dp);
                break;
            }
        }
        x[i] = t;
    }
}

// The common volume of the cylinders x^2 + y^2 <= a^2 and y^2 + z^2 <= b^2
// (a > b), long enough: the slices y = const are rectangles, and y = b sin t
// makes the integrand smooth and periodic, so the trapezoid rule converges
// at once.
double CrossedCylindersVolume(double a, double b)
{
    if (a == b)
        return 16.0 * a * a * a / 3.0;
    const int n = 4000;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const double t = -0.5 * kPi + kPi * i / n;
        const double c = std::cos(t), s = std::sin(t);
        sum += c * c * std::sqrt(a * a - b * b * s * s);
    }
    return 4.0 * b * b * sum * kPi / n;
}

// The lens two balls of radii R and r with centres d apart have in common.
double LensVolume(double R, double r, double d)
{
    const double k = R + r - d;
    return kPi * k * k * (d * d + 2 * d * r - 3 * r * r + 2 * d * R + 6 * r * R - 3 * R * R) / (12 * d);
}

// The volume of the ball of radius R about the origin inside the cylinder of
// radius r whose axis is parallel to z at distance e from the centre
// (e + r < R, the cylinder long enough): twice the height of the upper cap
// over the cylinder's disc, in polar coordinates about the axis.
double BallInCylinderVolume(double R, double r, double e)
{
    std::vector<double> x, w;
    GaussLegendre(64, x, w);
    const int nphi = 512;
    double sum = 0.0;
    for (int j = 0; j < nphi; ++j) {
        const double phi = 2.0 * kPi * j / nphi;
        for (size_t i = 0; i < x.size(); ++i) {
            const double rho = 0.5 * r * (x[i] + 1.0);
            const double q = e * e + 2.0 * e * rho * std::cos(phi) + rho * rho;
            sum += w[i] * 0.5 * r * rho * std::sqrt(R * R - q);
        }
    }
    return 2.0 * sum * 2.0 * kPi / nphi;
}

enum Kind { kCylinders, kBalls, kBallCylinder };

struct Case {
    const char* name;
    Kind kind;
    GkBooleanOperationType op;
    double a, b; // the first and second solid's radius
    // The walls touch where the curves cross (equal radii): the trims made
    // there are held to half the edge tolerance only.
    bool touching;
};

const GkVector3d kBallCentre(0.7, 0.3, 0.2);
const GkVector3d kDrillAxis(0.3, 0.1, 0.0);

// How far a traced edge and its trims may stray from the walls at tolerance
// 1e-5: a tenth of it. Traced at the tolerance itself they strayed 4.5e-6
// to 4.9e-6, and the volumes moved by 1e-7 to 1.8e-7.
const double kTraced = 1e-6;

void RunCase(const Case& c)
{
    const double tol = 1e-5;
    GkContext ctx{1000, 200, 200, 200};
    GkBrep* a = nullptr;
    GkBrep* b = nullptr;
    double va = 0.0, vb = 0.0, common = 0.0;
    // Distances from the two walls that meet; caps and cylinder ends are
    // planes clear of the meeting edges.
    std::vector<std::function<double(const GkVector3d&)>> walls;
    switch (c.kind) {
    case kCylinders:
        // a about z, z in [-1, 1]; b about x, x in [-1.5, 1.5].
        a = cylinder(ctx, GkVector3d(0, 0, -1), c.a, 2.0);
        b = cylinder(ctx, GkVector3d(0, 0, -1.5), c.b, 3.0);
        if (b) {
            GkAxis2Placement turn; // z onto x
            ASSERT_EQ(1000, turn.SetCanonical(GkVector3d(0, 0, 0), GkVector3d(0, 1, 0), GkVector3d(0, 0, 1)));
            ASSERT_EQ(1000, b->Transform(turn, nullptr));
        }
        va = kPi * c.a * c.a * 2.0;
        vb = kPi * c.b * c.b * 3.0;
        common = CrossedCylindersVolume(c.a, c.b);
        walls.push_back([&](const GkVector3d& p) { return std::fabs(std::hypot(p.x, p.y) - c.a); });
        walls.push_back([&](const GkVector3d& p) { return std::fabs(std::hypot(p.y, p.z) - c.b); });
        break;
    case kBalls:
        a = Ball(ctx, GkVector3d(0, 0, 0), c.a);
        b = Ball(ctx, kBallCentre, c.b);
        va = 4.0 / 3.0 * kPi * c.a * c.a * c.a;
        vb = 4.0 / 3.0 * kPi * c.b * c.b * c.b;
        common = LensVolume(c.a, c.b, kBallCentre.Length());
        walls.push_back([&](const GkVector3d& p) { return std::fabs(p.Length() - c.a); });
        walls.push_back([&](const GkVector3d& p) { return std::fabs((p - kBallCentre).Length() - c.b); });
        break;
    case kBallCylinder:
        a = Ball(ctx, GkVector3d(0, 0, 0), c.a);
        b = cylinder(ctx, kDrillAxis + GkVector3d(0, 0, -1.5), c.b, 3.0);
        va = 4.0 / 3.0 * kPi * c.a * c.a * c.a;
        vb = kPi * c.b * c.b * 3.0;
        common = BallInCylinderVolume(c.a, c.b, std::hypot(kDrillAxis.x, kDrillAxis.y));
        walls.push_back([&](const GkVector3d& p) { return std::fabs(p.Length() - c.a); });
        walls.push_back(
            [&](const GkVector3d& p) { return std::fabs(std::hypot(p.x - kDrillAxis.x, p.y - kDrillAxis.y) - c.b); });
        break;
    }
    ASSERT_NE(nullptr, a) << c.name;
    ASSERT_NE(nullptr, b) << c.name;
    const double expected = c.op == GK_BOOLEAN_UNION          ? va + vb - common
                            : c.op == GK_BOOLEAN_INTERSECTION ? common
                                                              : va - common;
    GkBrep* result = nullptr;
    {
        GkMerge engine(ctx, a, b, tol, 0.3490658503988659);
        ReportCapture capture;
        ASSERT_EQ(1000, engine.ManifoldBoolean(c.op, result)) << c.name << capture.Text();
        EXPECT_TRUE(capture.codes.empty()) << c.name << capture.Text();
    }
    ASSERT_EQ(a, result) << c.name;
    ExpectSound(ctx, a, c.name);

    // The edges where the two walls meet, sampled densely: off both walls by
    // at most half the edge's tolerance.
    GkTA<GkEdge*> edges(ctx);
    a->GetEdges(edges);
    unsigned long meeting = 0;
    for (unsigned long i = 0; i < edges.GetSize(); ++i) {
        GkEdge* edge = edges[i];
        const GkExtent1d range = edge->GetInterval();
        GkVector3d mid;
        ASSERT_EQ(1000, edge->GetCurve()->EvaluatePoint(range.GetMin() + 0.5 * range.GetLength(), mid));
        if (walls[0](mid) > 1e-3 || walls[1](mid) > 1e-3)
            continue;
        ++meeting;
        double off = 0.0;
        const int n = 2000;
        for (int k = 0; k <= n; ++k) {
            GkVector3d p;
            ASSERT_EQ(1000, edge->GetCurve()->EvaluatePoint(range.GetMin() + range.GetLength() * k / n, p));
            off = std::max(off, std::max(walls[0](p), walls[1](p)));
        }
        EXPECT_LE(off, 0.5 * edge->GetTolerance()) << c.name << " edge " << i;
        EXPECT_LE(off, kTraced) << c.name << " edge " << i;
        // Each trim, mapped onto its face's wall, strays from the other wall
        // no more than the edge does.
        GkTA<GkEdgeuse*> uses(ctx);
        ASSERT_EQ(1000, edge->GetEdgeuses(uses));
        for (unsigned long u = 0; u < uses.GetSize(); ++u) {
            GkBSplineCurve* trim = uses[u]->GetUVTrimCurve();
            GkSurface* surface = uses[u]->GetFace() ? uses[u]->GetFace()->GetSurface() : nullptr;
            if (!trim || !surface)
                continue;
            const GkExtent1d t = trim->GetNaturalInterval();
            double stray = 0.0;
            for (int k = 0; k <= n; ++k) {
                GkVector3d q, p;
                ASSERT_EQ(1000, trim->EvaluatePoint(t.GetMin() + t.GetLength() * k / n, q));
                ASSERT_EQ(1000, surface->EvaluatePoint(GkVector2d(q.x, q.y), p));
                stray = std::max(stray, std::max(walls[0](p), walls[1](p)));
            }
            EXPECT_LE(stray, c.touching ? 0.5 * edge->GetTolerance() : kTraced)
                << c.name << " edge " << i << " use " << u;
        }
    }
    EXPECT_GT(meeting, 0u) << c.name;
    int exceeded = -1;
    double edgeDeviation = -1.0, vertexDeviation = -1.0;
    ASSERT_EQ(1000, a->ValidateAndUpdateTolerances(1, 0, exceeded, edgeDeviation, vertexDeviation)) << c.name;
    // Every edge's trims within half its tolerance.
    EXPECT_EQ(0, exceeded) << c.name << " largest trim deviation " << edgeDeviation;

    GkMassPropertyBehavior behavior;
    double area = 0.0, volume = 0.0, mass = 0.0;
    GkTA<GkVector3d> moments(ctx);
    ASSERT_EQ(1000, a->ComputePreciseProperties(1e-9, GkVector3d(0, 0, 0), behavior, area, volume, mass, moments))
        << c.name;
    EXPECT_NEAR(expected, volume, 2e-8) << c.name;
    delete a;
}

const Case kCases[] = {
    {"steinmetz intersection", kCylinders, GK_BOOLEAN_INTERSECTION, 0.5, 0.5, true},
    {"steinmetz union", kCylinders, GK_BOOLEAN_UNION, 0.5, 0.5, true},
    {"steinmetz subtraction", kCylinders, GK_BOOLEAN_SUBTRACTION, 0.5, 0.5, true},
    {"crossed intersection", kCylinders, GK_BOOLEAN_INTERSECTION, 0.5, 0.3, false},
    {"crossed union", kCylinders, GK_BOOLEAN_UNION, 0.5, 0.3, false},
    {"crossed subtraction", kCylinders, GK_BOOLEAN_SUBTRACTION, 0.5, 0.3, false},
    {"lens intersection", kBalls, GK_BOOLEAN_INTERSECTION, 1.0, 0.6, false},
    {"lens union", kBalls, GK_BOOLEAN_UNION, 1.0, 0.6, false},
    {"lens subtraction", kBalls, GK_BOOLEAN_SUBTRACTION, 1.0, 0.6, false},
    {"drilled ball intersection", kBallCylinder, GK_BOOLEAN_INTERSECTION, 1.0, 0.4, false},
    {"drilled ball union", kBallCylinder, GK_BOOLEAN_UNION, 1.0, 0.4, false},
    {"drilled ball subtraction", kBallCylinder, GK_BOOLEAN_SUBTRACTION, 1.0, 0.4, false},
};

class CurvedIntersectionAccuracy : public ::testing::TestWithParam<Case> {};

TEST_P(CurvedIntersectionAccuracy, EdgesHoldHalfTheirToleranceAndVolumesTheClosedForm)
{
    RunCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Pairs, CurvedIntersectionAccuracy, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

} // namespace
