/*
 * Checks the memory layout, zero default and copying of GkSurfacePointData, then how GkSArray
 * stores and returns such records. Sample builds a record from one number so that its fourteen
 * doubles all differ, and ExpectSame compares two records field by field, so a swapped or dropped
 * field shows.
 */
#include "GkSurfaceReconstructor.h"

#include "GkContext.h"
#include "GkSArray.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

GkSurfacePointData Sample(double base)
{
    GkSurfacePointData s;
    s.P = GkVector3d(base, base + 1, base + 2);
    s.Pu = GkVector3d(base + 3, base + 4, base + 5);
    s.Pv = GkVector3d(base + 6, base + 7, base + 8);
    s.Puv = GkVector3d(base + 9, base + 10, base + 11);
    s.UV = GkVector2d(base + 12, base + 13);
    return s;
}

// Compares exactly, since a copy must carry the same values. The index printed on failure names
// the vector: 0 is P, 1 is Pu, 2 is Pv and 3 is Puv.
void ExpectSame(GkSurfacePointData const& a, GkSurfacePointData const& b)
{
    GkVector3d const* va[4] = {&a.P, &a.Pu, &a.Pv, &a.Puv};
    GkVector3d const* vb[4] = {&b.P, &b.Pu, &b.Pv, &b.Puv};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(va[i]->x, vb[i]->x) << i;
        EXPECT_EQ(va[i]->y, vb[i]->y) << i;
        EXPECT_EQ(va[i]->z, vb[i]->z) << i;
    }
    EXPECT_EQ(a.UV.x, b.UV.x);
    EXPECT_EQ(a.UV.y, b.UV.y);
}

} // namespace

TEST(GkSurfacePointData, LayoutDefaultAndCopy)
{
    // Four vectors, then the parameter pair of four 32-bit words.
    static_assert(sizeof(GkSurfacePointData) == 4 * 24 + 16, "sample size");
    static_assert(!std::is_trivially_copy_constructible<GkSurfacePointData>::value, "a copy runs the constructor");
    GkSurfacePointData const zero;
    EXPECT_EQ(0.0, zero.P.x);
    EXPECT_EQ(0.0, zero.Puv.z);
    EXPECT_EQ(0.0, zero.UV.y);
    GkSurfacePointData const s = Sample(1.0);
    GkSurfacePointData const copy(s);
    ExpectSame(s, copy);
    EXPECT_EQ(13.0, copy.UV.x);
    EXPECT_EQ(12.0, copy.Puv.z);
}

TEST(GkSurfacePointData, RecordArrayHandsOutCopies)
{
    GkContext ctx(1000, 200, 200, 200);
    GkSArray<GkSurfacePointData> samples(ctx);
    // Bases 100 apart keep the records' values from overlapping: index 7 must come back as
    // Sample(700), index 19 as Sample(1900), and 20 is the first index out of range.
    for (int i = 0; i < 20; ++i)
        samples.Add(Sample(100.0 * i));
    ASSERT_EQ(20u, samples.GetSize());
    GkSurfacePointData got = samples.GetAt(7);
    ExpectSame(Sample(700.0), got);
    // A copy: changing it leaves the stored sample alone.
    got.P.x = -1.0;
    got.UV.y = -2.0;
    ExpectSame(Sample(700.0), samples.GetAt(7));
    ExpectSame(Sample(1900.0), samples.GetAt(19));

    // Out of range: reported, and a zero sample comes back.
    ReportCapture rc;
    GkSurfacePointData const none = samples.GetAt(20);
    EXPECT_EQ(1, rc.Count(1005));
    EXPECT_EQ(0.0, none.P.x);
    EXPECT_EQ(0.0, none.UV.y);
}
