#include "GkAxis2Placement.h"

#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <type_traits>

namespace {

const double kPi = 3.141592653589793;
const double kR = 0.70710678118654752; // 1 / sqrt(2)

void ExpectNear(const GkVector3d& v, double x, double y, double z, double tol = 1e-12)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

// Origin (10, 0, 0), X = world Y, Y = -world X.
GkAxis2Placement Turned()
{
    GkAxis2Placement p;
    p.SetCanonical(GkVector3d(10, 0, 0), GkVector3d(0, 1, 0), GkVector3d(-1, 0, 0));
    return p;
}

} // namespace

TEST(GkAxis2Placement, DefaultIsWorldFrame)
{
    EXPECT_TRUE(std::is_trivially_copyable<GkAxis2Placement>::value);
    EXPECT_EQ(sizeof(GkAxis2Placement), 9 * sizeof(double));
    GkAxis2Placement p;
    ExpectNear(p.GetOrigin(), 0, 0, 0, 0);
    ExpectNear(p.GetXAxis(), 1, 0, 0, 0);
    ExpectNear(p.GetYAxis(), 0, 1, 0, 0);
    ExpectNear(p.GetZAxis(), 0, 0, 1, 0);
    GkVector3d o, x, y;
    p.GetCanonical(o, x, y);
    ExpectNear(y, 0, 1, 0, 0);
    ReportCapture cap;
    p.AssertValid();
    EXPECT_TRUE(cap.codes.empty());
}

TEST(GkAxis2Placement, Dump)
{
    ReportCapture cap;
    GkAxis2Placement().Dump();
    std::string const v0 = " [0.0000000000000000,0.0000000000000000,0.0000000000000000] ";
    std::string const vx = " [1.0000000000000000,0.0000000000000000,0.0000000000000000] ";
    std::string const vy = " [0.0000000000000000,1.0000000000000000,0.0000000000000000] ";
    EXPECT_EQ(cap.Text(), "GkAxis2Placement =\n       Origin = " + v0 + "\n       XAxis = " + vx +
                              "\n       YAxis = " + vy + "\n");
}

TEST(GkAxis2Placement, SetCanonical)
{
    ReportCapture cap;
    GkAxis2Placement p;
    EXPECT_EQ(p.SetCanonical(GkVector3d(0, 0, 0), GkVector3d(2, 0, 0), GkVector3d(0, 1, 0)), 1000);
    EXPECT_EQ(cap.Count(1001), 1);
    EXPECT_NE(cap.Text().find("GkAxis2Placement("), std::string::npos);
    ExpectNear(p.GetXAxis(), 1, 0, 0, 0);
    cap.Clear();

    EXPECT_EQ(p.SetCanonical(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(kR, kR, 0)), 1007);
    EXPECT_EQ(cap.Count(1007), 1);
    ExpectNear(p.GetYAxis(), kR, kR, 0); // stays stored
    cap.Clear();

    EXPECT_EQ(p.SetCanonical(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(-kR, kR, 0)), 1000);
    ExpectNear(p.GetYAxis(), -kR, kR, 0);
    EXPECT_TRUE(cap.codes.empty());

    // A zero axis: far from unit (1001), then Unitize (1007) and again here.
    EXPECT_EQ(p.SetCanonical(GkVector3d(0, 0, 0), GkVector3d(0, 0, 0), GkVector3d(0, 1, 0)), 1007);
    EXPECT_EQ(cap.Count(1001), 1);
    EXPECT_EQ(cap.Count(1007), 2);
}

TEST(GkAxis2Placement, SetSTEPCanonical)
{
    ReportCapture cap;
    GkAxis2Placement p;
    EXPECT_EQ(p.SetSTEPCanonical(GkVector3d(1, 2, 3), GkVector3d(0, 0, 1), GkVector3d(1, 1, 0)), 1000);
    ExpectNear(p.GetOrigin(), 1, 2, 3, 0);
    ExpectNear(p.GetXAxis(), kR, kR, 0);
    ExpectNear(p.GetYAxis(), -kR, kR, 0);
    EXPECT_EQ(p.SetSTEPCanonical(GkVector3d(0, 0, 0), GkVector3d(0, 0, 1), GkVector3d(0, 0, 5)), 1000);
    ExpectNear(p.GetXAxis(), 0, 1, 0);
    ExpectNear(p.GetYAxis(), -1, 0, 0);
    EXPECT_TRUE(cap.codes.empty());

    EXPECT_EQ(p.SetSTEPCanonical(GkVector3d(5, 5, 5), GkVector3d(0, 0, 0), GkVector3d(1, 0, 0)), 1007);
    ExpectNear(p.GetOrigin(), 0, 0, 0, 0); // unchanged
    ExpectNear(p.GetXAxis(), 0, 1, 0);
}

TEST(GkAxis2Placement, TransformsAndInverse)
{
    GkAxis2Placement const p = Turned();
    GkVector3d w;
    p.TransformPoint(GkVector3d(1, 2, 3), w);
    ExpectNear(w, 8, 1, 3);
    ExpectNear(p.InvertPoint3d(GkVector3d(8, 1, 3)), 1, 2, 3);
    p.TransformVector(GkVector3d(1, 2, 3), w);
    ExpectNear(w, -2, 1, 3);
    GkVector3d inPlace(1, 2, 3);
    p.TransformPoint(inPlace, inPlace);
    ExpectNear(inPlace, 8, 1, 3);

    GkAxis2Placement inv;
    p.Invert(inv);
    ExpectNear(inv.GetOrigin(), 0, 10, 0);
    ExpectNear(inv.GetXAxis(), 0, -1, 0);
    ExpectNear(inv.GetYAxis(), 1, 0, 0);
    inv.TransformPoint(GkVector3d(8, 1, 3), w);
    ExpectNear(w, 1, 2, 3);

    GkAxis2Placement self = p;
    self.Invert(self);
    ExpectNear(self.GetOrigin(), 0, 10, 0);
}

TEST(GkAxis2Placement, TransformAxis2PlacementComposes)
{
    GkAxis2Placement const frame = Turned();
    GkAxis2Placement local;
    local.SetCanonical(GkVector3d(1, 2, 3), GkVector3d(0, 0, 1), GkVector3d(1, 0, 0));
    GkAxis2Placement out;
    local.TransformAxis2Placement(frame, out);
    GkVector3d expected;
    frame.TransformPoint(GkVector3d(1, 2, 3), expected);
    ExpectNear(out.GetOrigin(), expected.x, expected.y, expected.z);
    ExpectNear(out.GetXAxis(), 0, 0, 1);
    ExpectNear(out.GetYAxis(), 0, 1, 0);

    // Into itself.
    local.TransformAxis2Placement(frame, local);
    ExpectNear(local.GetOrigin(), expected.x, expected.y, expected.z);
    ExpectNear(local.GetYAxis(), 0, 1, 0);
}

TEST(GkAxis2Placement, Rotations)
{
    ReportCapture cap;
    GkAxis2Placement p;
    p.Translate(GkVector3d(1, 0, 0));
    GkAxis2Placement q = p;
    p.RotateAboutAxis(kPi / 2, GkVector3d(0, 0, 1));
    ExpectNear(p.GetOrigin(), 0, 1, 0);
    ExpectNear(p.GetXAxis(), 0, 1, 0);
    ExpectNear(p.GetYAxis(), -1, 0, 0);
    q.RotateAboutAxisAtPoint(kPi / 2, GkVector3d(1, 0, 0), GkVector3d(0, 0, 1));
    ExpectNear(q.GetOrigin(), 1, 0, 0);
    ExpectNear(q.GetXAxis(), 0, 1, 0);
    ExpectNear(q.GetYAxis(), -1, 0, 0);
    EXPECT_TRUE(cap.codes.empty());

    GkAxis2Placement r;
    r.RotateAboutAxis(kPi, GkVector3d(1, 0, 0));
    ExpectNear(r.GetYAxis(), 0, -1, 0);
    ExpectNear(r.GetZAxis(), 0, 0, -1);
    EXPECT_TRUE(cap.codes.empty());
    r.RotateAboutAxis(0.1, GkVector3d(0, 0, 2)); // not of unit length
    EXPECT_EQ(cap.Count(1005), 1);
}

TEST(GkAxis2Placement, MirrorPointAndMatrices)
{
    ReportCapture cap;
    GkAxis2Placement const world;
    GkVector3d m;
    world.MirrorPoint(GkVector3d(1, 2, 3), m);
    ExpectNear(m, 1, 2, -3);

    double a[4][4], b[4][4];
    double* rows[4] = {a[0], a[1], a[2], a[3]};
    world.GetMirrorMatrix(rows);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(a[i][j], (i == j) ? (i == 2 ? -1.0 : 1.0) : 0.0, 1e-15);

    GkAxis2Placement const p = Turned();
    p.MirrorPoint(GkVector3d(1, 2, 3), m);
    ExpectNear(m, 1, 2, -3); // its XY plane is the world's z = 0 plane
    GkAxis2Placement tilted;
    tilted.SetCanonical(GkVector3d(0, 0, 1), GkVector3d(1, 0, 0), GkVector3d(0, 0, 1)); // the plane y = 0
    tilted.MirrorPoint(GkVector3d(1, 2, 3), m);
    ExpectNear(m, 1, -2, 3);
    tilted.GetMirrorMatrix(rows);
    // Mirror matrix times (1, 2, 3, 1) gives the mirrored point.
    double const pt[4] = {1, 2, 3, 1};
    double out[4];
    for (int i = 0; i < 4; ++i) {
        out[i] = 0;
        for (int j = 0; j < 4; ++j)
            out[i] += a[i][j] * pt[j];
    }
    EXPECT_NEAR(out[0], 1, 1e-12);
    EXPECT_NEAR(out[1], -2, 1e-12);
    EXPECT_NEAR(out[2], 3, 1e-12);
    EXPECT_NEAR(out[3], 1, 1e-12);

    p.GetMatrix(rows);
    p.Get4x4Matrix(b);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(a[i][j], b[j][i]);
    EXPECT_EQ(a[0][3], 10.0);
    EXPECT_EQ(a[3][3], 1.0);
    double flat[16];
    p.Load4x4(flat);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(flat[i], b[i / 4][i % 4]);
    EXPECT_TRUE(cap.codes.empty());
}

TEST(GkAxis2Placement, DecomposeToAngles)
{
    double ax = 9, ay = 9, az = 9;
    GkAxis2Placement().DecomposeToAngles(ax, ay, az);
    EXPECT_EQ(ax, 0.0);
    EXPECT_EQ(ay, 0.0);
    EXPECT_EQ(az, 0.0);

    GkAxis2Placement t;
    t.RotateAboutAxis(kPi / 6, GkVector3d(0, 0, 1));
    t.DecomposeToAngles(ax, ay, az);
    EXPECT_NEAR(ax, 0, 1e-12);
    EXPECT_NEAR(ay, 0, 1e-12);
    EXPECT_NEAR(az, kPi / 6, 1e-12);

    GkAxis2Placement g;
    g.SetCanonical(GkVector3d(0, 0, 0), GkVector3d(0, 0, -1), GkVector3d(0, 1, 0));
    g.DecomposeToAngles(ax, ay, az);
    EXPECT_EQ(ax, 0.0);
    EXPECT_NEAR(ay, kPi / 2, 1e-15);
    EXPECT_EQ(az, 0.0);
}

TEST(GkAxis2Placement, AssertValidReportsBrokenAxes)
{
    ReportCapture cap;
    GkAxis2Placement p;
    p.SetCanonical(GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(kR, kR, 0)); // refused, stays stored
    cap.Clear();
    p.AssertValid();
    EXPECT_EQ(cap.Count(1005), 1);
}

// Infinite and NaN parts, and axes whose square overflows, unitize to NaN
// and would carry NaN into every point the placement moves: refused.
TEST(GkAxis2Placement, SetCanonicalRefusesNonFiniteParts)
{
    double const inf = std::numeric_limits<double>::infinity();
    double const nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        GkVector3d origin, x, y;
    } const rows[] = {
        {GkVector3d(nan, 0, 0), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)},
        {GkVector3d(0, 0, inf), GkVector3d(1, 0, 0), GkVector3d(0, 1, 0)},
        {GkVector3d(0, 0, 0), GkVector3d(nan, 0, 0), GkVector3d(0, 0, -1)},
        {GkVector3d(0, 0, 0), GkVector3d(nan, 0, 0), GkVector3d(0, 1, 0)},
        {GkVector3d(0, 0, 0), GkVector3d(inf, 0, 0), GkVector3d(0, 1, 0)},
        {GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(inf, 0, 0)},
        {GkVector3d(1e-300, 0, 0), GkVector3d(1, 0, 0), GkVector3d(nan, 0, 0)},
        {GkVector3d(0, 0, 0), GkVector3d(1, 0, 0), GkVector3d(1e300, 1e300, 0)},
        {GkVector3d(0, 0, 0), GkVector3d(1e300, 1e300, 0), GkVector3d(0, 0, 1)},
    };
    for (Row const& row : rows) {
        ReportCapture cap;
        GkAxis2Placement p;
        EXPECT_EQ(1007, p.SetCanonical(row.origin, row.x, row.y))
            << row.origin.x << " " << row.origin.z << " " << row.x.x << " " << row.y.x;
        EXPECT_EQ(1, cap.Count(1007));
    }
    // Finite axes far from unit length are still unitized and taken.
    GkAxis2Placement p;
    EXPECT_EQ(1000, p.SetCanonical(GkVector3d(1e9, 0, 0), GkVector3d(1e150, 0, 0), GkVector3d(0, 1e-10, 0)));
    ExpectNear(p.GetXAxis(), 1, 0, 0, 0);
    ExpectNear(p.GetYAxis(), 0, 1, 0, 0);
}
