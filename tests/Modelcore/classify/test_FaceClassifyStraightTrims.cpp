// The quick point test on a plate with many holes, where every leaf of the
// trimmed-surface cache is crossed by a trim: straight trims answer in the
// leaf, as the ray does, also at corners and on the boundary.

#include "support/GkTopoBuilder.h"

#include "GkCacheMgr.h"
#include "GkFace.h"
#include "GkPointClass.h"
#include "../../../Modelcore/src/GkStraightTrimsInternal.h"
#include "GkSurface.h"
#include "GkTrimSrfCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

using namespace gktest;

struct PlateCase {
    const char* name;
    int diamonds;      // holes as squares standing on a corner
    int reversedEdges; // hole edges running against the loops
};

// The plate [0, 2n + 1] x [0, 3] with n holes in [2k + 1, 2k + 2] x [1, 2].
TopoImageSpec HoledPlate(GkContext const& context, const PlateCase& c, int holeCount)
{
    TopoImageSpec spec;
    const double width = 2.0 * holeCount + 1.0;
    spec.points = {GkVector3d(0, 0, 0), GkVector3d(width, 0, 0), GkVector3d(width, 3, 0), GkVector3d(0, 3, 0)};
    std::vector<std::vector<int>> holes;
    for (int k = 0; k < holeCount; ++k) {
        const double x = 2.0 * k + 1.0;
        const int base = (int)spec.points.size();
        if (c.diamonds) {
            spec.points.push_back(GkVector3d(x + 0.5, 1, 0));
            spec.points.push_back(GkVector3d(x + 1, 1.5, 0));
            spec.points.push_back(GkVector3d(x + 0.5, 2, 0));
            spec.points.push_back(GkVector3d(x, 1.5, 0));
        } else {
            spec.points.push_back(GkVector3d(x, 1, 0));
            spec.points.push_back(GkVector3d(x + 1, 1, 0));
            spec.points.push_back(GkVector3d(x + 1, 2, 0));
            spec.points.push_back(GkVector3d(x, 2, 0));
        }
        holes.push_back({base, base + 3, base + 2, base + 1});
    }
    AddRingEdges(context, spec, {0, 1, 2, 3});
    for (auto const& hole : holes) {
        std::vector<int> ring = hole;
        if (c.reversedEdges)
            std::reverse(ring.begin(), ring.end());
        AddRingEdges(context, spec, ring);
    }
    spec.faces.push_back(PlanarFace(context, spec, {0, 1, 2, 3}, holes));
    return spec;
}

bool InHole(const PlateCase& c, const GkVector2d& p, int holeCount)
{
    const int k = (int)std::floor((p.x - 1.0) / 2.0);
    if (k < 0 || k >= holeCount || p.y <= 1.0 || p.y >= 2.0)
        return false;
    const double x = p.x - (2.0 * k + 1.0);
    if (c.diamonds)
        return std::fabs(x - 0.5) + std::fabs(p.y - 1.5) < 0.5;
    return x > 0.0 && x < 1.0;
}

bool OnPlate(const PlateCase& c, const GkVector2d& p, int holeCount)
{
    const double width = 2.0 * holeCount + 1.0;
    return p.x > 0 && p.x < width && p.y > 0 && p.y < 3 && !InHole(c, p, holeCount);
}

// Boundary points are left out: the ray counts them by the side its ray
// leaves to, the quick test by the side it looks from.
bool NearBoundary(const PlateCase& c, const GkVector2d& p, int holeCount)
{
    const bool here = OnPlate(c, p, holeCount);
    for (int i = 0; i < 8; ++i) {
        const double angle = i * 0.7853981633974483;
        const GkVector2d q = p + 1e-3 * GkVector2d(std::cos(angle), std::sin(angle));
        if (OnPlate(c, q, holeCount) != here)
            return true;
    }
    return false;
}

class StraightTrims : public ::testing::TestWithParam<PlateCase> {};

TEST_P(StraightTrims, CacheAnswersMatchTheRay)
{
    const PlateCase c = GetParam();
    const int holeCount = 8;
    const double width = 2.0 * holeCount + 1.0;
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = HoledPlate(ctx, c, holeCount);
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    GkTA<GkFace*> faces(ctx);
    brep->GetFaces(faces);
    ASSERT_EQ(1u, faces.GetSize());
    GkFace* face = faces[0];
    GkTrimSrfCache* cache = static_cast<GkTrimSrfCache*>(
        GkCacheMgr::GetOrCreateObjectCache(GK_CACHE_TRIM_SURFACE, face->GetSurface()));
    ASSERT_NE(nullptr, cache);
    ASSERT_EQ(1, cache->m_bContainmentMarked);

    // Random points, and a grid close to the corners, off the boundary.
    std::mt19937 random(23);
    std::uniform_real_distribution<double> u(-0.5, width + 0.5), v(-0.5, 3.5);
    std::vector<GkVector2d> points;
    while (points.size() < 500) {
        const GkVector2d p(u(random), v(random));
        if (!NearBoundary(c, p, holeCount))
            points.push_back(p);
    }
    const size_t randomCount = points.size();
    for (double x = -0.125; x <= 5.0; x += 0.125)
        for (double y = -0.125; y <= 3.2; y += 0.125)
            if (!NearBoundary(c, GkVector2d(x, y), holeCount))
                points.push_back(GkVector2d(x, y));

    std::vector<GkPointClassType> byRay;
    cache->m_bContainmentMarked = 0;
    for (const GkVector2d& p : points) {
        GkPointClass result;
        ASSERT_EQ(1000, face->PointClassify(p, 0, 1, result));
        byRay.push_back(result.GetPointClass());
    }
    cache->m_bContainmentMarked = 1;
    size_t clear = 0, quick = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const GkVector2d& p = points[i];
        GkPointClass result;
        ASSERT_EQ(1000, face->PointClassify(p, 0, 1, result));
        EXPECT_EQ(byRay[i], result.GetPointClass()) << p.x << ", " << p.y;
        const bool inside = OnPlate(c, p, holeCount);
        EXPECT_EQ(inside ? 102 : 100, result.GetPointClass()) << p.x << ", " << p.y;
        // The cache's inside answer carries the query point itself; the
        // ray's does not. (Grid points on the border of two leaves may go
        // the general way.)
        if (inside && i < randomCount) {
            ++clear;
            if (result.GetUVParam().x == p.x && result.GetUVParam().y == p.y)
                ++quick;
        }
    }
    EXPECT_EQ(clear, quick);
    GkCacheMgr::DeleteObjectsCache(GK_CACHE_TRIM_SURFACE, face->GetSurface());
    delete brep;
}

// The parity of the trims alone: where it decides, as the plate lies (each
// point is far from most trims); undecided on a corner and just off it.
TEST_P(StraightTrims, ParityDecidedClearOfTheTrimsOnly)
{
    const PlateCase c = GetParam();
    const int holeCount = 8;
    const double width = 2.0 * holeCount + 1.0;
    GkContext ctx{1000, 200, 200, 200};
    TopoImageSpec spec = HoledPlate(ctx, c, holeCount);
    GkBrep* brep = BuildBrep(ctx, spec);
    ASSERT_NE(nullptr, brep);
    GkTA<GkFace*> faces(ctx);
    brep->GetFaces(faces);
    ASSERT_EQ(1u, faces.GetSize());
    GkFace const* face = faces[0];

    std::mt19937 random(29);
    std::uniform_real_distribution<double> u(-0.5, width + 0.5), v(-0.5, 3.5);
    // A point whose ray runs close by a corner ahead is left undecided.
    int decided = 0, undecided = 0;
    for (int i = 0; i < 400; ++i) {
        const GkVector2d p(u(random), v(random));
        if (NearBoundary(c, p, holeCount))
            continue;
        int const side = gkface_InsideStraightTrims(face, p);
        if (side == -1) {
            ++undecided;
            continue;
        }
        ++decided;
        EXPECT_EQ(OnPlate(c, p, holeCount) ? 1 : 0, side) << p.x << ", " << p.y;
    }
    EXPECT_GT(decided, 360);
    EXPECT_LT(undecided, 30);
    // On each hole's corners and 1e-6 off them.
    const double squares[4][2] = {{0, 1}, {1, 1}, {1, 2}, {0, 2}};
    const double diamonds[4][2] = {{0.5, 1}, {1, 1.5}, {0.5, 2}, {0, 1.5}};
    for (int k = 0; k < holeCount; ++k) {
        const double x = 2.0 * k + 1.0;
        for (auto const& at : c.diamonds ? diamonds : squares) {
            const GkVector2d q(x + at[0], at[1]);
            for (double off : {0.0, 1e-6, -1e-6})
                EXPECT_EQ(-1, gkface_InsideStraightTrims(face, q + GkVector2d(off, 0.0))) << q.x << ", " << q.y;
        }
    }
    delete brep;
}

INSTANTIATE_TEST_SUITE_P(Plates, StraightTrims,
                         ::testing::Values(PlateCase{"Squares", 0, 0}, PlateCase{"Diamonds", 1, 0},
                                           PlateCase{"ReversedEdges", 0, 1}),
                         [](const ::testing::TestParamInfo<PlateCase>& info) { return std::string(info.param.name); });

} // namespace
