/*
 * Checks that copying or assigning a GkBlendPoint carries over its fields and gives the target a
 * derivative list with its own buffer. ZeroStation supplies a station read from zeroed bytes,
 * Station fills one with nonzero values and three derivatives, and ExpectSameFields compares two
 * stations after each operation. The first two tests keep a ReportCapture alive throughout and end
 * by requiring that it holds no codes.
 */
#include "GkBlendCurve.h"
#include "GkTArray.h"
#include "GkVector3d.h"
#include "support/GkTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A station made by copying an all-zero record, as a fresh array slot would
// be read: every field zero, an empty derivative list of its own.
GkBlendPoint ZeroStation()
{
    // A plain byte array may sit at any address, so alignas is needed before these bytes are read
    // as a GkBlendPoint.
    alignas(GkBlendPoint) unsigned char raw[sizeof(GkBlendPoint)];
    memset(raw, 0, sizeof raw);
    return GkBlendPoint(*reinterpret_cast<const GkBlendPoint*>(raw));
}

GkBlendPoint Station()
{
    GkBlendPoint p = ZeroStation();
    p.m_dWeight = 1.5;
    p.m_dAngleFromPlane = 0.25;
    p.m_dAngleInPlane = 0.5;
    p.m_vPoint = GkVector3d(1, 2, 3);
    p.m_vPlaneNormal = GkVector3d(0, 0, 1);
    p.m_lContinuity = 3;
    p.m_aDerivs.Add(GkVector3d(1, 0, 0));
    p.m_aDerivs.Add(GkVector3d(0, 2, 0));
    p.m_aDerivs.Add(GkVector3d(0, 0, 3));
    p.m_dTwoSidedExtension = 12.0;
    return p;
}

// Uses exact equality on doubles, since a copy does no arithmetic that could round.
void ExpectSameFields(const GkBlendPoint& p, const GkBlendPoint& q)
{
    EXPECT_EQ(p.m_dWeight, q.m_dWeight);
    EXPECT_EQ(p.m_dAngleFromPlane, q.m_dAngleFromPlane);
    EXPECT_EQ(p.m_dAngleInPlane, q.m_dAngleInPlane);
    EXPECT_EQ(p.m_vPoint.y, q.m_vPoint.y);
    EXPECT_EQ(p.m_vPlaneNormal.z, q.m_vPlaneNormal.z);
    EXPECT_EQ(p.m_lContinuity, q.m_lContinuity);
    EXPECT_EQ(p.m_dTwoSidedExtension, q.m_dTwoSidedExtension);
    // Must be fatal: with sizes 3 and 2, the loop would index past the shorter list. It leaves
    // only this helper, and the calling test goes on.
    ASSERT_EQ(p.m_aDerivs.GetSize(), q.m_aDerivs.GetSize());
    for (unsigned long i = 0; i < p.m_aDerivs.GetSize(); ++i) {
        EXPECT_EQ(p.m_aDerivs[i].x, q.m_aDerivs[i].x);
        EXPECT_EQ(p.m_aDerivs[i].y, q.m_aDerivs[i].y);
        EXPECT_EQ(p.m_aDerivs[i].z, q.m_aDerivs[i].z);
    }
}

TEST(GkBlendPoint, CopyOwnsItsDerivatives)
{
    ReportCapture cap;
    GkBlendPoint zero = ZeroStation();
    EXPECT_EQ(zero.m_aDerivs.GetSize(), 0u);
    EXPECT_EQ(zero.m_dWeight, 0.0);

    GkBlendPoint p = Station();
    GkBlendPoint q(p);
    ExpectSameFields(p, q);
    EXPECT_NE(q.m_aDerivs.GetDataArray(), p.m_aDerivs.GetDataArray());
    EXPECT_EQ(q.m_aDerivs.GetContext(), nullptr);
    q.m_aDerivs[0] = GkVector3d(7, 7, 7);
    EXPECT_EQ(p.m_aDerivs[0].x, 1.0);
    EXPECT_TRUE(cap.codes.empty());
}

TEST(GkBlendPoint, AssignmentReplacesTheDerivatives)
{
    ReportCapture cap;
    GkBlendPoint p = Station();
    GkBlendPoint q = ZeroStation();
    // Four entries against the three in p, so the refill needs no more room than the list already
    // has.
    q.m_aDerivs.Add(GkVector3d(5, 5, 5));
    q.m_aDerivs.Add(GkVector3d(6, 6, 6));
    q.m_aDerivs.Add(GkVector3d(7, 7, 7));
    q.m_aDerivs.Add(GkVector3d(8, 8, 8));
    // Taken after the last Add, so growth during filling cannot change the address compared later.
    GkVector3d* buffer = q.m_aDerivs.GetDataArray();
    GkBlendPoint& result = (q = p);
    EXPECT_EQ(&result, &q);
    ExpectSameFields(p, q);
    // The list was emptied and refilled in place.
    EXPECT_EQ(q.m_aDerivs.GetDataArray(), buffer);

    // From a station without derivatives: the list ends empty.
    q = ZeroStation();
    EXPECT_EQ(q.m_aDerivs.GetSize(), 0u);

    // Self-assignment keeps everything.
    q = p;
    GkBlendPoint& same = q;
    q = same;
    // q matched p beforehand, so a list cleared by self-assignment would show here as size 0
    // against 3.
    ExpectSameFields(p, q);
    EXPECT_TRUE(cap.codes.empty());
}

TEST(GkBlendPoint, AssignmentOntoAnAllZeroTarget)
{
    GkBlendPoint p = Station();
    alignas(GkBlendPoint) unsigned char raw[sizeof(GkBlendPoint)];
    memset(raw, 0, sizeof raw);
    GkBlendPoint* slot = reinterpret_cast<GkBlendPoint*>(raw);
    *slot = p;
    ExpectSameFields(p, *slot);
    EXPECT_EQ(slot->m_aDerivs.GetContext(), nullptr);
    EXPECT_NE(slot->m_aDerivs.GetDataArray(), p.m_aDerivs.GetDataArray());
    // No destructor runs by itself for an object placed in a byte array, so the station's
    // derivative list is released by this explicit call.
    slot->~GkBlendPoint();
}

} // namespace
