// A plane cuts a cylinder, bounded or not, whole turn or part of it, in
// closed form: the pieces of its section inside the cylinder's angle and
// height ranges, checked against the section worked out independently (as
// a curve over the angle about the axis, clipped to both ranges, its length
// integrated numerically).

#include "GkContext.h"
#include "GkCylinder.h"
#include "GkPlane.h"
#include "GkTArray.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

double const kPi = 3.141592653589793;

// A cylinder of radius r about the x axis, its axis from (x0, 0, 0), its
// angles measured from y towards z (or back, inside out), as a row of the
// table.
struct CylinderCase {
    char const* name;
    double x0, x1;       // the height range, as x
    double a0, a1;       // the angle range, degrees
    int insideOut;
    int unbounded;       // made by the constructor without a height
};

CylinderCase const kCylinders[] = {
    {"whole turn, x in [-1, 1]", -1.0, 1.0, 0.0, 360.0, 0, 0},
    {"angles [30, 250]", -1.0, 1.0, 30.0, 250.0, 0, 0},
    {"angles [100, 360], x in [-0.5, 0.25]", -0.5, 0.25, 100.0, 360.0, 0, 0},
    {"inside out, angles [20, 200]", -1.0, 1.0, 20.0, 200.0, 1, 0},
    {"unbounded", -1.0 - 1234567.0, -1.0 + 1234567.0, 0.0, 360.0, 0, 1},
};

double const kRadius = 0.3;

// The section as a curve over the angle phi about the axis (from y towards
// z): the plane's x at (r cos phi, r sin phi).
struct Exact {
    GkVector3d O, n;
    double X(double phi) const
    {
        return (n.Dot(O) - n.y * kRadius * std::cos(phi) - n.z * kRadius * std::sin(phi)) / n.x;
    }
    GkVector3d At(double phi) const { return GkVector3d(X(phi), kRadius * std::cos(phi), kRadius * std::sin(phi)); }
    double Speed(double phi) const
    {
        double const dx = (n.y * kRadius * std::sin(phi) - n.z * kRadius * std::cos(phi)) / n.x;
        return std::sqrt(dx * dx + kRadius * kRadius);
    }
};

// The cylinder's own angle of the direction at phi.
double CylinderAngle(const CylinderCase& c, double phi)
{
    double u = (c.insideOut ? -phi : phi) * 180.0 / kPi;
    u = std::fmod(u, 360.0);
    return u < 0.0 ? u + 360.0 : u;
}

int InAngles(const CylinderCase& c, double phi, double slack)
{
    double const u = CylinderAngle(c, phi);
    return (u >= c.a0 - slack && u <= c.a1 + slack) || (u + 360.0 >= c.a0 - slack && u + 360.0 <= c.a1 + slack) ||
                   (u - 360.0 >= c.a0 - slack && u - 360.0 <= c.a1 + slack)
               ? 1
               : 0;
}

// The intervals of phi in [0, 2 pi] whose points lie inside both ranges.
std::vector<std::pair<double, double>> KeptAngles(const CylinderCase& c, const Exact& e)
{
    std::vector<double> cuts = {0.0, 2.0 * kPi};
    double const c0 = e.n.Dot(e.O) / e.n.x, c1 = -e.n.y * kRadius / e.n.x, c2 = -e.n.z * kRadius / e.n.x;
    double const R = std::hypot(c1, c2), psi = std::atan2(c2, c1);
    for (double xb : {c.x0, c.x1}) {
        double const q = (xb - c0) / R;
        if (std::fabs(q) <= 1.0)
            for (double s : {-1.0, 1.0})
                cuts.push_back(psi + s * std::acos(q));
    }
    for (double u : {c.a0, c.a1})
        cuts.push_back((c.insideOut ? -u : u) * kPi / 180.0);
    for (double& t : cuts) {
        t = std::fmod(t, 2.0 * kPi);
        if (t < 0.0)
            t += 2.0 * kPi;
    }
    cuts.push_back(2.0 * kPi);
    std::sort(cuts.begin(), cuts.end());
    std::vector<std::pair<double, double>> kept;
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        double const mid = 0.5 * (cuts[i] + cuts[i + 1]);
        if (cuts[i + 1] - cuts[i] < 1e-15)
            continue;
        double const x = e.X(mid);
        if (x < c.x0 || x > c.x1 || !InAngles(c, mid, 0.0))
            continue;
        if (!kept.empty() && kept.back().second == cuts[i])
            kept.back().second = cuts[i + 1];
        else
            kept.emplace_back(cuts[i], cuts[i + 1]);
    }
    return kept;
}

// Gauss-Legendre, 5 points on each of 64 spans.
double Length(const Exact& e, double t0, double t1)
{
    static double const node[5] = {0.0, 0.5384693101056831, -0.5384693101056831, 0.9061798459386640,
                                   -0.9061798459386640};
    static double const weight[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665,
                                     0.2369268850561891, 0.2369268850561891};
    int const spans = 2048;
    double const h = (t1 - t0) / spans;
    double L = 0.0;
    for (int s = 0; s < spans; ++s)
        for (int k = 0; k < 5; ++k)
            L += 0.5 * h * weight[k] * e.Speed(t0 + (s + 0.5 + 0.5 * node[k]) * h);
    return L;
}

class PlaneCylinderSections : public ::testing::TestWithParam<int> {
protected:
    GkContext ctx{1000, 200, 200, 200};
    ReportCapture reports;
};

// For each cylinder of the table, 240 seeded planes: 180 through points
// uniform in [-0.2, 0.2]^3 with random unit normals, 60 inclined 0.02 to 2
// degrees to the axis (long ellipses cut by both end circles). Every plane
// is answered in closed form; every point of the curves lies on both
// surfaces and inside the cylinder's ranges; the curves cover every part of
// the section inside them and their lengths add up to its length within
// 1e-6.
TEST_P(PlaneCylinderSections, PiecesInsideTheRangesInClosedForm)
{
    CylinderCase const& c = kCylinders[GetParam()];
    GkVector3d const origin(c.x0, 0, 0), yAxis(0, 1, 0), zAxis(0, 0, 1);
    GkCylinder* cylinder =
        c.unbounded ? new (ctx) GkCylinder(GkVector3d(-1, 0, 0), yAxis, zAxis, kRadius, 0, c.insideOut)
                    : new (ctx) GkCylinder(origin, yAxis, zAxis, kRadius, c.a0, c.a1, c.x1 - c.x0, 0, c.insideOut, 0);
    std::mt19937 random(20261229u + (unsigned)GetParam());
    std::uniform_real_distribution<double> inside(-0.2, 0.2), inclination(0.02, 2.0), round(0.0, 360.0);
    std::normal_distribution<double> gauss(0.0, 1.0);
    GkExtent2d const planeBox(GkVector2d(-2, -2), GkVector2d(2, 2));
    double const tol = 1e-6, deg = kPi / 180.0;
    int const edges[2] = {0, 0};
    GkTA<GkCurve*> curves(ctx);
    for (int p = 0; p < 240; ++p) {
        Exact e;
        e.O = GkVector3d(inside(random), inside(random), inside(random));
        if (p < 180) {
            e.n = GkVector3d(gauss(random), gauss(random), gauss(random));
            e.n.Unitize();
        } else {
            double const delta = inclination(random) * deg, phi = round(random) * deg;
            e.n = GkVector3d(std::sin(delta), std::cos(delta) * std::cos(phi), std::cos(delta) * std::sin(phi));
        }
        if (std::fabs(e.n.x) < 1e-4)
            continue; // nearly along the axis: rulings, not a curve over the angle
        GkPlane* plane = new (ctx) GkPlane(e.O, e.n);
        int fallback = -1;
        ASSERT_EQ(cylinder->IntersectWithPlane(ctx, cylinder->GetNaturalUVDomain(), *plane, planeBox, edges, &tol,
                                               nullptr, fallback, &curves, nullptr, nullptr, nullptr, nullptr),
                  1000)
            << c.name << ", plane " << p;
        EXPECT_EQ(fallback, 0) << c.name << ", plane " << p;
        // Each curve: on both surfaces, inside the ranges, and the interval of
        // angles it sweeps (the section runs monotonically round the axis).
        double total = 0.0;
        std::vector<std::pair<double, double>> swept;
        for (unsigned long i = 0; i < curves.GetSize(); ++i) {
            GkExtent1d const I = curves[i]->GetNaturalInterval();
            int const samples = 256;
            double first = 0.0, last = 0.0, previous = 0.0, polygon = 0.0;
            GkVector3d before;
            for (int k = 0; k <= samples; ++k) {
                GkVector3d q;
                ASSERT_EQ(curves[i]->EvaluatePoint(I.Evaluate(double(k) / samples), q), 1000);
                if (k > 0)
                    polygon += (q - before).Length();
                before = q;
                EXPECT_NEAR(e.n.Dot(q - e.O), 0.0, 1e-9) << c.name << ", plane " << p;
                EXPECT_NEAR(std::hypot(q.y, q.z), kRadius, 1e-9) << c.name << ", plane " << p;
                EXPECT_GE(q.x, c.x0 - 1e-9) << c.name << ", plane " << p;
                EXPECT_LE(q.x, c.x1 + 1e-9) << c.name << ", plane " << p;
                double phi = std::atan2(q.z, q.y);
                EXPECT_TRUE(InAngles(c, phi, 1e-7)) << c.name << ", plane " << p << " at " << CylinderAngle(c, phi);
                if (k == 0) {
                    first = phi;
                } else {
                    while (phi - previous > kPi)
                        phi -= 2.0 * kPi;
                    while (phi - previous < -kPi)
                        phi += 2.0 * kPi;
                }
                previous = last = phi;
            }
            swept.emplace_back(std::min(first, last), std::max(first, last));
            double length = 0.0;
            EXPECT_EQ(curves[i]->Length(I, 1e-8 * (1.0 + polygon), length), 1000);
            total += length;
        }
        double exact = 0.0;
        for (auto const& k : KeptAngles(c, e)) {
            exact += Length(e, k.first, k.second);
            for (int s = 1; s < 32; ++s) {
                double const phi = k.first + (k.second - k.first) * s / 32.0;
                int covered = 0;
                for (auto const& w : swept)
                    for (int turn = -2; turn <= 2 && !covered; ++turn) {
                        double const t = phi + turn * 2.0 * kPi;
                        covered = t >= w.first - 1e-9 && t <= w.second + 1e-9;
                    }
                EXPECT_TRUE(covered) << c.name << ", plane " << p << ": angle " << phi << " not covered";
            }
        }
        EXPECT_NEAR(total, exact, 1e-6 * std::max(1.0, exact)) << c.name << ", plane " << p << ", " << curves.GetSize() << " curves";
        for (unsigned long i = 0; i < curves.GetSize(); ++i)
            delete curves[i];
        curves.ReSet();
        delete plane;
    }
    delete cylinder;
    EXPECT_TRUE(reports.codes.empty()) << reports.Text();
}

INSTANTIATE_TEST_SUITE_P(Cylinders, PlaneCylinderSections, ::testing::Range(0, 5));

} // namespace
