// Iso curves, surface rays, planes from boxes and the base graphics output.

#include "../../../Modelcore/src/GkBSplineSurfaceInternal.h"
#include "../../../Modelcore/src/GkSurfaceGeomInternal.h"
#include "../../../Modelcore/src/my_nurbs_srf_checked.h"
#include "GkExtent3d.h"
#include "GkPlane.h"
#include "SurfGeomFixtures.h"
#include "gkos_memory.h"
#include "my_nurbs_crv.h"
#include "my_nurbs_srf.h"
#include "support/GkTestSupport.h"

#include <cstring>
#include <memory>
#include <vector>

using namespace surfgeom;

namespace {

class SurfaceIso : public ::testing::Test {
protected:
    GkContext ctx{1000, 200, 200, 200};
};

GkVector3d At(GkCurve const& c, double t)
{
    GkVector3d p;
    EXPECT_EQ(1000, c.EvaluatePoint(t, p));
    return p;
}

GkVector3d On(GkSurface const& s, double u, double v)
{
    GkVector3d p;
    EXPECT_EQ(1000, s.EvaluatePoint(GkVector2d(u, v), p));
    return p;
}

} // namespace

TEST_F(SurfaceIso, CollapsedIsoLinesArePointCurves)
{
    std::unique_ptr<GkBSplineSurface> sphere(surf_fixtures::Sphere(ctx, 1.5));
    std::unique_ptr<GkBSplineSurface> bicubic(surf_fixtures::Bicubic(ctx));
    ASSERT_TRUE(sphere && bicubic);
    WrappedSurface b(*bicubic);

    // The south pole: the v = 0 iso line collapses (the generic body, with the
    // B-spline surface's exact partials).
    GkBSplineCurve* curve = nullptr;
    ASSERT_EQ(1000, sphere->GkSurface::CreateIsoParametricCurve(ctx, GK_SURF_PARAM_V, 0.0, 0.0, curve, nullptr));
    ASSERT_NE(nullptr, curve);
    GkExtent1d const i = curve->GetNaturalInterval();
    ExpectNear(GkVector3d(0, 0, -1.5), At(*curve, i.GetMin()), 1e-12);
    ExpectNear(GkVector3d(0, 0, -1.5), At(*curve, i.GetMax()), 1e-12);
    delete curve;

    // A window without extent in the running direction: the probe point.
    GkExtent2d const window(GkVector2d(0.0, 1.5), GkVector2d(2.0, 1.5 + 1e-13));
    curve = nullptr;
    ASSERT_EQ(1000, b.CreateIsoParametricCurve(ctx, GK_SURF_PARAM_U, 1.0, 0.0, curve, &window));
    ASSERT_NE(nullptr, curve);
    ExpectNear(On(*bicubic, 1.0, 1.5), At(*curve, curve->GetNaturalInterval().GetMin()), 1e-12);
    delete curve;
}

TEST_F(SurfaceIso, IsoCurvesLieOnTheSurface)
{
    std::unique_ptr<GkBSplineSurface> bicubic(surf_fixtures::Bicubic(ctx));
    ASSERT_TRUE(bicubic);
    WrappedSurface b(*bicubic);
    GkBSplineCurve* curve = nullptr;
    ReportCapture capture;
    long const status = b.CreateIsoParametricCurve(ctx, GK_SURF_PARAM_V, 1.7, 1e-6, curve, nullptr);
    if (status == 1001 && capture.Text().find("GkCurve(") != std::string::npos)
        GTEST_SKIP() << "curve approximation not available";
    ASSERT_EQ(1000, status);
    ASSERT_NE(nullptr, curve);
    for (double u : {0.0, 0.3, 1.2, 1.9, 2.0})
        ExpectNear(On(*bicubic, u, 1.7), At(*curve, u), 1e-5);
    delete curve;
}

TEST_F(SurfaceIso, IsoBoundaries)
{
    std::unique_ptr<GkBSplineSurface> bicubic(surf_fixtures::Bicubic(ctx));
    ASSERT_TRUE(bicubic);
    // Through the virtual slot: the B-spline surface's own iso curves.
    GkBSplineCurve *low = nullptr, *high = nullptr;
    ASSERT_EQ(1000, bicubic->CreateIsoBoundaries(ctx, GK_SURF_PARAM_U, 1e-6, low, high));
    ASSERT_TRUE(low && high);
    for (double v : {0.0, 0.7, 2.9}) {
        ExpectNear(On(*bicubic, 0.0, v), At(*low, v), 1e-9);
        ExpectNear(On(*bicubic, 2.0, v), At(*high, v), 1e-9);
    }
    delete low;
    delete high;
    GkBSplineCurve* sentinel = reinterpret_cast<GkBSplineCurve*>(0x10);
    low = high = sentinel;
    EXPECT_EQ(1000, bicubic->CreateIsoBoundaries(ctx, 7, 1e-6, low, high));
    EXPECT_EQ(sentinel, low);
    EXPECT_EQ(sentinel, high);
}

TEST_F(SurfaceIso, RaysInParameterSpaceAndOnTheSurface)
{
    std::unique_ptr<GkBSplineSurface> bicubic(surf_fixtures::Bicubic(ctx));
    ASSERT_TRUE(bicubic);
    GkExtent2d const unit(GkVector2d(0, 0), GkVector2d(1, 1));
    GkBSplineCurve* ray = nullptr;
    ASSERT_EQ(1000, bicubic->CreateSurfaceRay(ctx, unit, GkVector2d(0.3, 0.4), 1, 1, GK_SURF_PARAM_U, 0.0, ray));
    ASSERT_NE(nullptr, ray);
    EXPECT_EQ(2u, ray->GetDim());
    GkExtent1d i = ray->GetNaturalInterval();
    ExpectNear(GkVector3d(0.3, 0.4, 0), At(*ray, i.GetMin()), 1e-15);
    ExpectNear(GkVector3d(0.3, 1.0, 0), At(*ray, i.GetMax()), 1e-15);
    delete ray;
    // Outside the domain, the parameter-space ray starts at the point itself.
    ASSERT_EQ(1000, bicubic->CreateSurfaceRay(ctx, unit, GkVector2d(1.5, 0.4), 1, 0, GK_SURF_PARAM_V, 0.0, ray));
    i = ray->GetNaturalInterval();
    ExpectNear(GkVector3d(1.5, 0.4, 0), At(*ray, i.GetMin()), 1e-15);
    ExpectNear(GkVector3d(0.0, 0.4, 0), At(*ray, i.GetMax()), 1e-15);
    delete ray;

    // On the surface: toward the maximum of v from (1, 1.5), and toward its
    // minimum, both starting at the UV point.
    GkExtent2d const domain = bicubic->GetNaturalUVDomain();
    ASSERT_EQ(1000, bicubic->CreateSurfaceRay(ctx, domain, GkVector2d(1.0, 1.5), 0, 1, GK_SURF_PARAM_U, 1e-9, ray));
    i = ray->GetNaturalInterval();
    EXPECT_NEAR(1.5, i.GetMin(), 1e-12);
    EXPECT_NEAR(3.0, i.GetMax(), 1e-12);
    ExpectNear(On(*bicubic, 1.0, 1.5), At(*ray, i.GetMin()), 1e-9);
    ExpectNear(On(*bicubic, 1.0, 2.2), At(*ray, 2.2), 1e-9);
    delete ray;
    ASSERT_EQ(1000, bicubic->CreateSurfaceRay(ctx, domain, GkVector2d(1.0, 1.5), 0, 0, GK_SURF_PARAM_U, 1e-9, ray));
    i = ray->GetNaturalInterval();
    EXPECT_NEAR(0.0, i.GetMin(), 1e-12);
    EXPECT_NEAR(1.5, i.GetMax(), 1e-12);
    ExpectNear(On(*bicubic, 1.0, 1.5), At(*ray, 0.0), 1e-9);
    ExpectNear(On(*bicubic, 1.0, 0.0), At(*ray, 1.5), 1e-9);
    ExpectNear(On(*bicubic, 1.0, 0.4), At(*ray, 1.1), 1e-9);
    delete ray;
    // A 3D ray from a point outside starts at the clamped point.
    ASSERT_EQ(1000, bicubic->CreateSurfaceRay(ctx, domain, GkVector2d(2.5, 1.0), 0, 0, GK_SURF_PARAM_V, 1e-9, ray));
    ExpectNear(On(*bicubic, 2.0, 1.0), At(*ray, ray->GetNaturalInterval().GetMin()), 1e-9);
    ExpectNear(On(*bicubic, 0.0, 1.0), At(*ray, ray->GetNaturalInterval().GetMax()), 1e-9);
    delete ray;
}

TEST_F(SurfaceIso, PlanesFromBoxesThatMissOrHaveNoNormal)
{
    GkExtent3d const box(GkVector3d(-1, -1, -1), GkVector3d(1, 1, 1));
    GkSurface* plane = reinterpret_cast<GkSurface*>(0x10);
    EXPECT_EQ(1000, GkSurface::CreatePlaneFromBBox(ctx, box, GkVector3d(0, 0, 1.8), GkVector3d(0, 0, 1), plane));
    EXPECT_EQ(nullptr, plane);
    ReportCapture capture;
    EXPECT_NE(1000, GkSurface::CreatePlaneFromBBox(ctx, box, GkVector3d(0, 0, 0), GkVector3d(0, 0, 0), plane));
    EXPECT_EQ(nullptr, plane);
}

TEST_F(SurfaceIso, PlanesFromBoxes)
{
    GkExtent3d const box(GkVector3d(-1, -1, -1), GkVector3d(1, 1, 1));
    double const R = std::sqrt(3.0);
    for (GkVector3d const& point : {GkVector3d(0, 0, 0.5), GkVector3d(3, -2, 0.5)}) {
        GkSurface* plane = nullptr;
        ASSERT_EQ(1000, GkSurface::CreatePlaneFromBBox(ctx, box, point, GkVector3d(0, 0, 2), plane));
        ASSERT_NE(nullptr, plane);
        EXPECT_TRUE(plane->IsKindOf(GK_TYPE_PLANE));
        GkExtent2d const d = plane->GetNaturalUVDomain();
        GkVector3d corner[4];
        for (int k = 0; k < 4; ++k) {
            corner[k] = On(*plane, k % 2 ? d.GetMax().x : d.GetMin().x, k / 2 ? d.GetMax().y : d.GetMin().y);
            EXPECT_NEAR(0.5, corner[k].z, 1e-9);
            // A square of side 4R centred on the projection of the centre.
            EXPECT_NEAR(2.0 * R * std::sqrt(2.0), (corner[k] - GkVector3d(0, 0, 0.5)).Length(), 1e-9);
        }
        EXPECT_NEAR(4.0 * R, (corner[0] - corner[1]).Length(), 1e-9);
        delete plane;
    }
}

TEST_F(SurfaceIso, SectionsMissingTheSurfaceAndGraphicsOutput)
{
    std::unique_ptr<GkBSplineSurface> bicubic(surf_fixtures::Bicubic(ctx));
    ASSERT_TRUE(bicubic);
    GkTA<GkCurve*> curves(ctx), uv(ctx);
    curves.Add(nullptr);
    ASSERT_EQ(1000, bicubic->CreatePlanarSectionCurves(ctx, bicubic->GetNaturalUVDomain(), GkVector3d(0, 0, 100),
                                                       GkVector3d(0, 0, 1), nullptr, nullptr, &curves, &uv));
    EXPECT_EQ(0u, curves.GetSize());
    EXPECT_EQ(0u, uv.GetSize());
    ReportCapture capture;
    EXPECT_EQ(1000, bicubic->CreatePlanarSectionCurves(ctx, bicubic->GetNaturalUVDomain(), GkVector3d(0, 0, 100),
                                                       GkVector3d(0, 0, 1), nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(1, capture.Count(1005));

    WrappedSurface w(*bicubic);
    EXPECT_EQ(1000, w.OutputGraphics(1, nullptr, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(1000, w.OutputGraphics(2, nullptr, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(1001, w.OutputGraphics(3, nullptr, 0, 0, 0, 0, 0, 0));
}

TEST(SurfaceEndSearch, NearestEndInsideTheRadius)
{
    struct Case {
        double radius;
        int found;
        unsigned long index;
        double distance;
    } const cases[] = {{0.25, 1, 2, 0.2}, {0.1, 0, 0, 0.2}, {1.0, 1, 2, 0.2}};
    GkTA<GkVector3d> ends(0, nullptr, 0);
    ends.Add(GkVector3d(0, 0, 0));   // P
    ends.Add(GkVector3d(0.3, 0, 0)); // at 0.3
    ends.Add(GkVector3d(0, 0.2, 0)); // at 0.2
    for (Case const& c : cases) {
        int found = -1;
        unsigned long index = 0;
        double distance = -1.0;
        ASSERT_EQ(1000, gksurfgeom::my_search_point_list(ends, 0, c.radius, found, index, distance));
        EXPECT_EQ(c.found, found);
        if (found) {
            EXPECT_EQ(c.index, index);
        }
        EXPECT_NEAR(c.distance, distance, 1e-15);
    }
    // The point itself is skipped; a coincident other end is found at 0, and
    // of equally near ones the later.
    ends.Add(GkVector3d(0, 0, 0));
    ends.Add(GkVector3d(0, 0, 0));
    int found = 0;
    unsigned long index = 0;
    double distance = -1.0;
    ASSERT_EQ(1000, gksurfgeom::my_search_point_list(ends, 0, 0.25, found, index, distance));
    EXPECT_EQ(1, found);
    EXPECT_EQ(4u, index);
    EXPECT_EQ(0.0, distance);
    GkTA<GkVector3d> single(0, nullptr, 0);
    single.Add(GkVector3d(1, 2, 3));
    ASSERT_EQ(1000, gksurfgeom::my_search_point_list(single, 0, 0.25, found, index, distance));
    EXPECT_EQ(0, found);
    EXPECT_EQ(1e10, distance);
}

// The sorted end index answers every search as the full scan does: the same
// end, or none, for ties, coincident ends, ends on the radius, far-off ends,
// a large offset from the origin and radii of either sign or none.
TEST(SurfaceEndSearch, SortedIndexFindsWhatTheScanFinds)
{
    struct Cloud {
        double offset; // added to every x
        double spacing;
        double radius;
    } const clouds[] = {{0.0, 1e-3, 1e-3},  {0.0, 1e-3, 2.5e-3}, {1e6, 1e-3, 1e-3},  {-3.0, 0.5, 0.7},
                        {0.0, 1e-9, 1e-9},  {0.0, 1e-3, -1e-3},  {0.0, 1e-3, 0.0},   {1e3, 1e-7, 3e-7}};
    for (Cloud const& c : clouds) {
        GkTA<GkVector3d> ends(0, nullptr, 0);
        // A grid with repeats: every point twice, some three times, and a
        // far-off stand-in end between them.
        unsigned long seed = 12345;
        for (int i = 0; i < 120; ++i) {
            seed = seed * 6364136223846793005ul + 1442695040888963407ul;
            int const gx = (int)((seed >> 33) % 7), gy = (int)((seed >> 40) % 5);
            GkVector3d const p(c.offset + c.spacing * gx, c.spacing * gy, 0.0);
            ends.Add(p);
            if (i % 3 == 0)
                ends.Add(p);
            if (i % 17 == 0)
                ends.Add(GkVector3d(1e150, 1e150, 1e150));
        }
        gksurfgeom::my_end_index const index(ends, true);
        ASSERT_TRUE(index.IsUsable());
        unsigned long agreedFound = 0;
        for (unsigned long k = 0; k < ends.GetSize() + 1; ++k) {
            int scanFound = -1, indexFound = -1;
            unsigned long scanAt = 0, indexAt = 0;
            double distance = 0.0;
            ASSERT_EQ(1000, gksurfgeom::my_search_point_list(ends, k, c.radius, scanFound, scanAt, distance));
            index.Search(k, c.radius, indexFound, indexAt);
            ASSERT_EQ(scanFound, indexFound) << "end " << k << " radius " << c.radius;
            if (scanFound) {
                ASSERT_EQ(scanAt, indexAt) << "end " << k << " radius " << c.radius;
                ++agreedFound;
            }
        }
        // Each cloud but the radius-free ones has ends found.
        EXPECT_EQ(c.radius != 0.0, agreedFound > 0) << c.radius;
    }
    // An end whose x is no number leaves the index unusable, as does an
    // index not asked to sort.
    GkTA<GkVector3d> odd(0, nullptr, 0);
    odd.Add(GkVector3d(0, 0, 0));
    odd.Add(GkVector3d(std::nan(""), 0, 0));
    EXPECT_FALSE(gksurfgeom::my_end_index(odd, true).IsUsable());
    EXPECT_FALSE(gksurfgeom::my_end_index(odd, false).IsUsable());
}

// The cuts the iso tests take of a surface: each direction, at the ends and
// inside its domain.
struct IsoCut {
    GkSurfParamType direction;
    double fraction, value;
};

std::vector<IsoCut> IsoCuts(const GkBSplineSurface& s)
{
    std::vector<IsoCut> cuts;
    GkExtent2d const d = s.GetNaturalUVDomain();
    for (GkSurfParamType const direction : {GK_SURF_PARAM_U, GK_SURF_PARAM_V}) {
        bool const runsInV = direction == GK_SURF_PARAM_U;
        double const lo = runsInV ? d.GetMin().x : d.GetMin().y;
        double const hi = runsInV ? d.GetMax().x : d.GetMax().y;
        for (double const f : {0.0, 0.3, 0.5, 1.0})
            cuts.push_back({direction, f, lo + f * (hi - lo)});
    }
    return cuts;
}

// An iso curve is cut into a record taken uncleared, as the cut writes every
// knot and control point: on memory that held other bytes the curve has the
// bits of a cut into a cleared record, in both directions, at the ends and
// inside, on a rational and a non-rational net.
TEST_F(SurfaceIso, IsoCurvesOnReusedMemoryHoldOnlyWhatTheCutWrites)
{
    std::unique_ptr<GkBSplineSurface> sphere(surf_fixtures::Sphere(ctx, 1.5));
    std::unique_ptr<GkBSplineSurface> bicubic(surf_fixtures::Bicubic(ctx));
    ASSERT_TRUE(sphere && bicubic);
    for (GkBSplineSurface const* s : {sphere.get(), bicubic.get()}) {
        qd_surface const* net = static_cast<qd_surface const*>(s->GetQdNurbPointer());
        ASSERT_NE(nullptr, net);
        for (IsoCut const& cut : IsoCuts(*s)) {
            GkSurfParamType const direction = cut.direction;
            bool const runsInV = direction == GK_SURF_PARAM_U;
            double const f = cut.fraction, value = cut.value;
            int const n = runsInV ? net->net->last_v : net->net->last_u;
            short const degree = runsInV ? net->degree_v : net->degree_u;
            int const m = runsInV ? net->knotvector_v->last : net->knotvector_u->last;
            qd_curve* cleared = my_allocate_nurb_curve(n, degree, m, nullptr);
            ASSERT_NE(nullptr, cleared);
            ASSERT_EQ(0, my_N_tooscx(net, value, runsInV ? 2 : 1, cleared));
            size_t const bytes = (size_t)(m + 1) * sizeof(double) + (size_t)(n + 1) * sizeof(qd_cpoint);
            // Memory that held other bytes, as the allocator may hand it out again.
            std::vector<unsigned char> image(bytes);
            std::memcpy(image.data(), cleared->knotvector->knots, bytes);
            std::memset(cleared->knotvector->knots, 0xab, bytes);
            gkos_Free(cleared, nullptr);
            GkBSplineCurve* curve = nullptr;
            ASSERT_EQ(1000, s->CreateIsoParametricCurve(ctx, direction, value, 0.0, curve, nullptr));
            std::unique_ptr<GkBSplineCurve> owned(curve);
            qd_curve const* record = curve->GetQdNurbPointer();
            ASSERT_EQ(n, record->polygon->last);
            ASSERT_EQ(m, record->knotvector->last);
            EXPECT_EQ(0, std::memcmp(image.data(), record->knotvector->knots, (size_t)(m + 1) * sizeof(double)))
                << direction << " " << f;
            EXPECT_EQ(0, std::memcmp(image.data() + (size_t)(m + 1) * sizeof(double), record->polygon->points,
                                     (size_t)(n + 1) * sizeof(qd_cpoint)))
                << direction << " " << f;
        }
    }
}

// A surface cut from before is not checked again: the cut of a checked
// surface has the bits of the checked cut, in both directions, at the ends
// and inside, and a direction other than 1 or 2 is still refused.
TEST_F(SurfaceIso, CutsOfACheckedSurfaceMatchCheckedCuts)
{
    std::unique_ptr<GkBSplineSurface> sphere(surf_fixtures::Sphere(ctx, 1.5));
    std::unique_ptr<GkBSplineSurface> bicubic(surf_fixtures::Bicubic(ctx));
    ASSERT_TRUE(sphere && bicubic);
    for (GkBSplineSurface const* s : {sphere.get(), bicubic.get()}) {
        GkExtent2d const d = s->GetNaturalUVDomain();
        for (IsoCut const& cut : IsoCuts(*s)) {
            GkSurfParamType const direction = cut.direction;
            double const value = cut.value;
            GkBSplineCurve* checked = nullptr;
            GkBSplineCurve* unchecked = nullptr;
            ASSERT_EQ(1000, s->GkBSplineSurface::CreateIsoParametricCurve(ctx, direction, value, 0.0, checked, nullptr));
            std::unique_ptr<GkBSplineCurve> a(checked);
            ASSERT_EQ(1000, gkbsurf_CreateIsoCurve(*s, ctx, direction, value, nullptr, true, unchecked));
            std::unique_ptr<GkBSplineCurve> b(unchecked);
            qd_curve const* x = checked->GetQdNurbPointer();
            qd_curve const* y = unchecked->GetQdNurbPointer();
            ASSERT_EQ(x->polygon->last, y->polygon->last);
            ASSERT_EQ(x->knotvector->last, y->knotvector->last);
            EXPECT_EQ(x->degree, y->degree);
            EXPECT_EQ(0, std::memcmp(x->knotvector->knots, y->knotvector->knots,
                                     ((size_t)x->knotvector->last + 1) * sizeof(double)));
            EXPECT_EQ(0, std::memcmp(x->polygon->points, y->polygon->points,
                                     ((size_t)x->polygon->last + 1) * sizeof(qd_cpoint)));
        }
        qd_surface const* net = static_cast<qd_surface const*>(s->GetQdNurbPointer());
        qd_curve* record = my_allocate_nurb_curve(net->net->last_v, net->degree_v, net->knotvector_v->last, nullptr);
        ASSERT_NE(nullptr, record);
        ReportCapture reports;
        EXPECT_EQ(1, my_N_tooscx_shape_checked(net, d.GetMin().x, 3, record));
        EXPECT_EQ(1, my_N_tooscx(net, d.GetMin().x, 3, record));
        gkos_Free(record, nullptr);
    }
}
