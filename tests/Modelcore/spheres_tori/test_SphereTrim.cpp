// A sphere trimmed to a box of its net keeps its canonical data: the STEP
// domain in longitudes and latitudes, the profile over the trimmed latitudes,
// and the conversions between the net and the STEP parameters, before and
// after a swap of the net's directions.

#include "GkContext.h"
#include "GkSphere.h"
#include "support/GkTestSupport.h"

#include <cmath>
#include <string>

namespace sphere_trim_test {

double const kDeg = 180.0 / 3.141592653589793;
double const kRadius = 2.0;

struct TrimCase {
    const char* name;
    double u0, v0, u1, v1; // the box on the whole sphere's net, [0, 1] x [0, 1]
};

// Latitudes of the net run from the south pole (v = 0) to the north pole (v = 1).
TrimCase const kCases[] = {
    {"BelowTheEquator", 0.2, 0.1, 0.8, 0.4},
    {"AcrossTheEquator", 0.1, 0.3, 0.45, 0.7},
    {"AboveTheEquator", 0.2, 0.6, 0.8, 0.9},
    {"SouthCap", 0.3, 0.0, 0.9, 0.15},
    {"NorthCap", 0.2, 0.85, 0.8, 1.0},
};

std::string CaseName(const ::testing::TestParamInfo<TrimCase>& info)
{
    return info.param.name;
}

::testing::AssertionResult SamePoint(const GkVector3d& a, const GkVector3d& b, double tol)
{
    if ((a - b).Length() <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

::testing::AssertionResult SameBox(const GkExtent2d& a, const GkExtent2d& b, double tol)
{
    if (std::fabs(a.m_vMin.x - b.m_vMin.x) <= tol && std::fabs(a.m_vMin.y - b.m_vMin.y) <= tol &&
        std::fabs(a.m_vMax.x - b.m_vMax.x) <= tol && std::fabs(a.m_vMax.y - b.m_vMax.y) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "[" << a.m_vMin.x << ", " << a.m_vMin.y << "] x [" << a.m_vMax.x << ", "
                                         << a.m_vMax.y << "] vs [" << b.m_vMin.x << ", " << b.m_vMin.y << "] x ["
                                         << b.m_vMax.x << ", " << b.m_vMax.y << "]";
}

class SphereTrim : public ::testing::TestWithParam<TrimCase> {
protected:
    void SetUp() override
    {
        GkVector3d const c(1.0, -2.0, 0.5), x(1.0, 0.0, 0.0), y(0.0, 1.0, 0.0);
        whole_ = new (ctx_) GkSphere(c, x, y, GkExtent2d(GkVector2d(0.0, -90.0), GkVector2d(360.0, 90.0)), kRadius,
                                     0, 0, 0);
        ASSERT_NE(whole_, nullptr);
        ASSERT_EQ(whole_->MakeNurb(), 1000);
        GkSurface* copy = nullptr;
        ASSERT_EQ(whole_->Copy(ctx_, copy), 1000);
        trimmed_ = static_cast<GkSphere*>(copy);
    }
    void TearDown() override
    {
        delete trimmed_;
        delete whole_;
    }

    // Longitude and latitude of a point of the sphere, in degrees, by hand.
    static GkVector2d Angles(const GkVector3d& p)
    {
        GkVector3d const d = p - GkVector3d(1.0, -2.0, 0.5);
        double lon = std::atan2(d.y, d.x) * kDeg;
        if (lon < 0.0)
            lon += 360.0;
        return GkVector2d(lon, std::atan2(d.z, std::hypot(d.x, d.y)) * kDeg);
    }
    GkVector3d WholeAt(double u, double v) const
    {
        GkVector3d p;
        EXPECT_EQ(whole_->EvaluatePoint(GkVector2d(u, v), p), 1000);
        return p;
    }

    // Trims the sphere to the case's box and checks it against the whole one,
    // then swaps its directions and checks again.
    void TrimAndSwap(const TrimCase& k)
    {
        GkExtent2d box(GkVector2d(k.u0, k.v0), GkVector2d(k.u1, k.v1));
        ASSERT_EQ(trimmed_->TrimWithDomain(box), 1000);
        {
            SCOPED_TRACE("trimmed");
            CheckAgainstWhole(k, 0);
        }
        ASSERT_EQ(trimmed_->SwapUV(), 1000);
        {
            SCOPED_TRACE("swapped");
            CheckAgainstWhole(k, 1);
        }
    }

    // The trimmed sphere against the whole one at the box's corners, edge
    // middles and middle; the net's parameters are (u, v), swapped or not.
    void CheckAgainstWhole(const TrimCase& k, int swapped)
    {
        double const um = 0.5 * (k.u0 + k.u1), vm = 0.5 * (k.v0 + k.v1);
        GkVector2d const lo = Angles(WholeAt(k.u0, vm)), hi = Angles(WholeAt(k.u1, vm));
        GkExtent2d const step(GkVector2d(lo.x, Angles(WholeAt(um, k.v0)).y),
                              GkVector2d(hi.x, Angles(WholeAt(um, k.v1)).y));
        EXPECT_TRUE(SameBox(trimmed_->GetSTEPUVDomain(), step, 1e-7));
        GkExtent2d const natural = swapped ? GkExtent2d(GkVector2d(k.v0, k.u0), GkVector2d(k.v1, k.u1))
                                           : GkExtent2d(GkVector2d(k.u0, k.v0), GkVector2d(k.u1, k.v1));
        EXPECT_TRUE(SameBox(trimmed_->GetNaturalUVDomain(), natural, 1e-12));

        double const us[3] = {k.u0, um, k.u1}, vs[3] = {k.v0, vm, k.v1};
        for (double u : us) {
            for (double v : vs) {
                SCOPED_TRACE(testing::Message() << "net (" << u << ", " << v << ")");
                GkVector3d const p = WholeAt(u, v);
                GkVector2d const uv = swapped ? GkVector2d(v, u) : GkVector2d(u, v);
                GkVector3d q;
                ASSERT_EQ(trimmed_->EvaluatePoint(uv, q), 1000);
                EXPECT_TRUE(SamePoint(q, p, 1e-9));
                GkVector2d st;
                ASSERT_EQ(trimmed_->ConvertUVFromNURBSToSTEP(uv, st), 1000);
                GkVector2d const expected = Angles(p);
                EXPECT_NEAR(st.y, expected.y, 1e-7);
                if (std::fabs(expected.y) < 89.9) {
                    EXPECT_NEAR(st.x, expected.x, 1e-7); // a pole has every longitude
                }
                EXPECT_TRUE(step.ContainsPoint2d(st, 1e-7));
                ASSERT_EQ(trimmed_->EvaluateSTEPPoint(st, q), 1000);
                EXPECT_TRUE(SamePoint(q, p, 1e-9));
                GkVector2d back;
                ASSERT_EQ(trimmed_->ConvertUVFromSTEPToNURBS(st, back), 1000);
                ASSERT_EQ(trimmed_->EvaluatePoint(back, q), 1000);
                EXPECT_TRUE(SamePoint(q, p, 1e-9));
            }
        }
        // The canonical record: the same centre and radius, and the profile
        // over the trimmed latitudes (a net made again from it spans the box).
        GkAxis2Placement placement;
        double radius = 0.0;
        ASSERT_EQ(trimmed_->GetCanonical(placement, radius), 1000);
        EXPECT_NEAR(radius, kRadius, 1e-12);
        EXPECT_TRUE(SamePoint(placement.GetOrigin(), GkVector3d(1.0, -2.0, 0.5), 1e-12));
        if (!remake_)
            return;
        GkSurface* copy = nullptr;
        ASSERT_EQ(trimmed_->Copy(ctx_, copy), 1000);
        GkSphere* remade = static_cast<GkSphere*>(copy);
        EXPECT_EQ(remade->MakeNurb(), 1000);
        EXPECT_TRUE(SameBox(remade->GetSTEPUVDomain(), step, 1e-7));
        GkExtent2d const own = remade->GetNaturalUVDomain();
        for (int i = 0; i < 2; ++i) {
            for (int j = 0; j < 2; ++j) {
                GkVector3d a, b;
                EXPECT_EQ(remade->EvaluatePoint(own.Evaluate(i, j), a), 1000);
                // The remade net keeps the direction order of the trimmed one.
                double const fu = swapped ? j : i, fv = swapped ? i : j;
                b = WholeAt(fu ? k.u1 : k.u0, fv ? k.v1 : k.v0);
                EXPECT_TRUE(SamePoint(a, b, 1e-9)) << "remade net corner " << i << j;
            }
        }
        delete remade;
    }

    GkContext ctx_{1000, 200, 200, 200};
    GkSphere* whole_ = nullptr;
    GkSphere* trimmed_ = nullptr;
    int remake_ = 1;
};

// The same sphere found in the whole sphere's net: its profile runs over the
// net's parameters rather than over angles.
class SphereTrimFound : public SphereTrim {
protected:
    void SetUp() override
    {
        SphereTrim::SetUp();
        delete trimmed_;
        trimmed_ = nullptr;
        remake_ = 0;
        GkSphere* found = nullptr;
        ASSERT_EQ(GkSphere::IsNurbSurfaceSphere(ctx_, whole_, found, 1.0), 1);
        ASSERT_NE(found, nullptr);
        trimmed_ = found;
        ASSERT_TRUE(SameBox(trimmed_->GetSTEPUVDomain(),
                            GkExtent2d(GkVector2d(0.0, -90.0), GkVector2d(360.0, 90.0)), 1e-9));
    }
};

TEST_P(SphereTrim, TheTrimmedSphereKeepsItsCanonicalDataAndSwaps)
{
    TrimAndSwap(GetParam());
}

TEST_P(SphereTrimFound, TheTrimmedSphereKeepsItsCanonicalDataAndSwaps)
{
    TrimAndSwap(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Bands, SphereTrim, ::testing::ValuesIn(kCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Bands, SphereTrimFound, ::testing::ValuesIn(kCases), CaseName);

} // namespace sphere_trim_test
