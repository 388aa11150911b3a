/*
 * Describes a region of space by three unit directions and, for each, the interval in which a
 * point's dot product with that direction must lie. The directions need not be perpendicular, only
 * independent. Corners and face planes are not stored: they are worked out from the basis and
 * intervals on each request, and the distance, projection and separation tests are built on them.
 * Changing the basis leaves the intervals as they are, so both must be set to match before any of
 * these queries.
 */
#include "GkPseudoBox.h"

#include "gkgu_tsect.h"
#include "gkos_math.h"

#include <cstdio>

namespace {

// Distance reported for a box that holds no point: the kernel's "far away".
const double kNoDistance = 1e20;

} // namespace

GkPseudoBox::GkPseudoBox() : m_bOrthogonal(1)
{
    m_vBasis[0].Set(1.0, 0.0, 0.0);
    m_vBasis[1].Set(0.0, 1.0, 0.0);
    m_vBasis[2].Set(0.0, 0.0, 1.0);
}

// A refused basis leaves the old one in place. The determinant test turns away directions lying in
// one plane, for which the face planes would not meet in single corners.
long GkPseudoBox::SetBasis(const GkVector3d& e0, const GkVector3d& e1, const GkVector3d& e2)
{
    if (gkos_Fabs(gkgu_Determinant3Vectors(e0, e1, e2)) < 1e-12 || gkos_Fabs(e0.LengthSquared() - 1.0) > 1e-12 ||
        gkos_Fabs(e1.LengthSquared() - 1.0) > 1e-12 || gkos_Fabs(e2.LengthSquared() - 1.0) > 1e-12) {
        GK_REPORT(1007);
        return 1007;
    }
    m_vBasis[0] = e0;
    m_vBasis[1] = e1;
    m_vBasis[2] = e2;
    // This flag chooses the method in CalcCorners. For example, (1,0,0) and (0.6,0.8,0) are
    // accepted as unit vectors, but their dot product of 0.6 makes the flag 0.
    m_bOrthogonal = (gkos_Fabs(e0.Dot(e1)) < 1e-12 && gkos_Fabs(e1.Dot(e2)) < 1e-12 && gkos_Fabs(e0.Dot(e2)) < 1e-12)
                        ? 1
                        : 0;
    return 1000;
}

void GkPseudoBox::GetBasis(GkVector3d& e0, GkVector3d& e1, GkVector3d& e2) const
{
    e0 = m_vBasis[0];
    e1 = m_vBasis[1];
    e2 = m_vBasis[2];
}

void GkPseudoBox::SetIntervals(const GkExtent1d& i0, const GkExtent1d& i1, const GkExtent1d& i2)
{
    m_sIntervals[0] = i0;
    m_sIntervals[1] = i1;
    m_sIntervals[2] = i2;
}

void GkPseudoBox::GetIntervals(GkExtent1d& i0, GkExtent1d& i1, GkExtent1d& i2) const
{
    i0 = m_sIntervals[0];
    i1 = m_sIntervals[1];
    i2 = m_sIntervals[2];
}

// Since the directions are unit vectors, each face moves outward by exactly distance, in a skewed
// box too. An inverted interval can turn valid: [5,2] grown by 1 is [4,3], still empty, but grown
// by 2 it is [3,4].
void GkPseudoBox::ExpandAbsolute(double distance)
{
    GK_ASSERT(distance >= 0.0);
    for (int i = 0; i < 3; ++i) {
        m_sIntervals[i].m_dMin -= distance;
        m_sIntervals[i].m_dMax += distance;
    }
}

int GkPseudoBox::ContainsPoint3d(const GkVector3d& point, double tolerance) const
{
    for (int i = 0; i < 3; ++i) {
        double const c = point.Dot(m_vBasis[i]);
        // Written as a negated test so that a coordinate that is not a number counts as outside.
        if (!(c + tolerance >= m_sIntervals[i].m_dMin && c - tolerance <= m_sIntervals[i].m_dMax))
            return 0;
    }
    return 1;
}

void GkPseudoBox::AssertValid() const
{
    // Equal ends pass, so a box flat in some direction is valid.
    for (int i = 0; i < 3; ++i)
        GK_ASSERT(m_sIntervals[i].m_dMin <= m_sIntervals[i].m_dMax);
}

// Corners 0 to 3 go round the face at the third interval's minimum, and 4 to 7 repeat that round
// at its maximum, so k + 4 lies across from k and 6 is opposite 0.
void GkPseudoBox::CalcCorners(GkVector3d corners[8]) const
{
    AssertValid();
    const GkVector3d& e0 = m_vBasis[0];
    const GkVector3d& e1 = m_vBasis[1];
    const GkVector3d& e2 = m_vBasis[2];
    double const min0 = m_sIntervals[0].m_dMin, max0 = m_sIntervals[0].m_dMax;
    double const min1 = m_sIntervals[1].m_dMin, max1 = m_sIntervals[1].m_dMax;
    double const min2 = m_sIntervals[2].m_dMin, max2 = m_sIntervals[2].m_dMax;
    // Summing direction times value works only for perpendicular directions. With (1,0,0) and
    // (0.6,0.8,0) and both values 1, the sum (1.6,0.8,0) has dot product 1.6 with the first
    // direction instead of 1, so a skewed box has to intersect its planes.
    if (m_bOrthogonal == 1) {
        corners[0] = e0 * min0 + e1 * min1 + e2 * min2;
        corners[1] = corners[0] + e0 * (max0 - min0);
        corners[2] = corners[1] + e1 * (max1 - min1);
        corners[3] = corners[2] + e0 * (min0 - max0);
        corners[4] = corners[0] + e2 * (max2 - min2);
        corners[5] = corners[4] + e0 * (max0 - min0);
        corners[6] = corners[5] + e1 * (max1 - min1);
        corners[7] = corners[6] + e0 * (min0 - max0);
        return;
    }
    // Each corner is where its three face planes x . e_i = value_i meet.
    static const int kAtMax[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                     {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    for (int k = 0; k < 8; ++k) {
        double v[3];
        for (int i = 0; i < 3; ++i)
            v[i] = kAtMax[k][i] ? m_sIntervals[i].m_dMax : m_sIntervals[i].m_dMin;
        GkVector3d x(0.0, 0.0, 0.0);
        // A unit direction times its value is a point on that face plane, because its dot product
        // with the direction is the value itself.
        long const status = gkgu_IntersectThreePlanes(e0 * v[0], e0, e1 * v[1], e1, e2 * v[2], e2, x);
        if (status != 1000)
            GK_REPORT(status);
        corners[k] = x;
    }
}

// Faces come in pairs, 2i at the minimum and 2i + 1 at the maximum of direction i. The normals
// point out of the box, so a positive signed distance means outside; DistanceToPoint and
// AreDisjoint rely on this.
void GkPseudoBox::CalcPlanes(GkVector3d points[6], GkVector3d normals[6]) const
{
    AssertValid();
    for (int i = 0; i < 3; ++i) {
        points[2 * i] = m_vBasis[i] * m_sIntervals[i].m_dMin;
        normals[2 * i] = -m_vBasis[i];
        points[2 * i + 1] = m_vBasis[i] * m_sIntervals[i].m_dMax;
        normals[2 * i + 1] = m_vBasis[i];
    }
}

// Takes the signed distance of each corner and returns the smallest size, or 0 once corners fall
// on both sides: corners from 2 to 5 give 2, while 3 and -2 give 0. The normal must have unit
// length for the result to be a distance.
double GkPseudoBox::DistanceToPlane(const GkVector3d& point, const GkVector3d& normal) const
{
    GkVector3d corners[8];
    CalcCorners(corners);
    double const d0 = -normal.Dot(point);
    enum { kUndecided, kBelow, kAbove } side = kUndecided;
    double best = 1e20;
    for (int k = 0; k < 8; ++k) {
        double const d = normal.Dot(corners[k]) + d0;
        if (d < 1e-12) {
            if (side == kAbove)
                return 0.0;
            side = kBelow;
        } else if (d > 1e-12) {
            if (side == kBelow)
                return 0.0;
            side = kAbove;
        } else {
            // Exactly at the threshold, or not a number: counts as crossing.
            return 0.0;
        }
        if (gkos_Fabs(d) < best)
            best = gkos_Fabs(d);
    }
    return best;
}

// Counts the faces the point lies beyond: one measures to that face's plane, two to the edge line
// where they meet, three to their corner. For the unit cube and (4,5,0.5), the faces x = 1 and y =
// 1 are exceeded by 3 and 4, and the distance to their edge is 5.
double GkPseudoBox::DistanceToPoint(const GkVector3d& point) const
{
    GkVector3d points[6];
    GkVector3d normals[6];
    CalcPlanes(points, normals);
    int outside[6];
    double dist[6];
    int count = 0;
    for (int i = 0; i < 6; ++i) {
        double const d = normals[i].Dot(point) - normals[i].Dot(points[i]);
        if (d > 1e-12) {
            outside[count] = i;
            dist[count] = d;
            ++count;
        }
    }
    if (count == 0)
        return 0.0;
    if (count == 1)
        return dist[0];
    if (count == 2) {
        int const a = outside[0];
        int const b = outside[1];
        GkVector3d lp, ld;
        long status = gkgu_IntersectTwoPlanes(points[a], normals[a], points[b], normals[b], lp, ld);
        double t = 0.0;
        if (status == 1000)
            status = gkgu_LineClosestPoint(lp, ld, point, t);
        if (status != 1000) {
            // Two opposite faces of an empty interval: the box holds no point.
            GK_REPORT(status);
            return kNoDistance;
        }
        return point.DistanceBetween(lp + t * ld);
    }
    if (count == 3) {
        int const a = outside[0];
        int const b = outside[1];
        int const c = outside[2];
        GkVector3d x;
        long const status =
            gkgu_IntersectThreePlanes(points[a], normals[a], points[b], normals[b], points[c], normals[c], x);
        if (status != 1000) {
            GK_REPORT(status);
            return kNoDistance;
        }
        return point.DistanceBetween(x);
    }
    // Outside more than three faces: some interval is empty, so the box holds
    // no point. A status is no distance: the answer is "far away".
    GK_REPORT(1001);
    return kNoDistance;
}

// The result is assigned only at the end, after the corners are read, so it may be this same box,
// and a failure leaves it unchanged.
long GkPseudoBox::ProjectToPlane(GkPseudoBox& result, const GkVector3d& normal) const
{
    GkPseudoBox flat;
    double best = 0.0;
    int chosen = -1;
    GkVector3d along;
    for (int i = 0; i < 3; ++i) {
        GkVector3d const v = m_vBasis[i].ProjectToPlane(normal);
        double const w = v.Length() * (m_sIntervals[i].m_dMax - m_sIntervals[i].m_dMin);
        // The first axis follows the direction whose edge is longest once flattened: length 0.6
        // times width 10 gives 6 and beats length 1 times width 5. A direction along the normal or
        // of zero width scores 0 and cannot win; if none wins, the default axes stay.
        if (w > best) {
            best = w;
            chosen = i;
            along = v;
        }
    }
    if (chosen >= 0) {
        GkVector3d first, second, third;
        long const status = along.MakeUnitOrthoVectors(&normal, first, second, third);
        if (status != 1000) {
            GK_REPORT(status);
            return status;
        }
        flat.m_vBasis[0] = first;
        flat.m_vBasis[1] = second;
        flat.m_vBasis[2] = third;
    }
    // The new basis must be in place before the corners are added, since the intervals are
    // measured along it.
    GkVector3d corners[8];
    CalcCorners(corners);
    for (int k = 0; k < 8; ++k)
        flat.AddPoint3d(corners[k].ProjectToPlane(normal));
    result = flat;
    return 1000;
}

namespace {

// True when every corner lies at least 1e-12 outside one of the planes.
int my_separated_by_planes(const GkVector3d points[6], const GkVector3d normals[6], const GkVector3d corners[8])
{
    // One single plane must have all eight corners outside it; corners lying beyond different
    // planes prove nothing. Boxes that merely touch are not separated.
    for (int i = 0; i < 6; ++i) {
        double const offset = normals[i].Dot(points[i]);
        int all = 1;
        for (int k = 0; k < 8 && all; ++k)
            if (!(normals[i].Dot(corners[k]) - offset >= 1e-12))
                all = 0;
        if (all)
            return 1;
    }
    return 0;
}

} // namespace

// An answer of 1 proves the boxes apart, but 0 does not prove that they overlap, because only
// their face planes are tried as separators. With a direction, the boxes are first flattened along
// it and their flat images compared.
int GkPseudoBox::AreDisjoint(const GkPseudoBox& other, const GkVector3d* direction) const
{
    const GkPseudoBox* a = this;
    const GkPseudoBox* b = &other;
    GkPseudoBox pa, pb;
    if (direction) {
        // When a projection fails nothing is proved, so the answer is 0.
        if (ProjectToPlane(pa, *direction) != 1000 || other.ProjectToPlane(pb, *direction) != 1000)
            return 0;
        a = &pa;
        b = &pb;
    }
    GkVector3d points[6], normals[6], corners[8];
    a->CalcPlanes(points, normals);
    b->CalcCorners(corners);
    if (my_separated_by_planes(points, normals, corners))
        return 1;
    // The roles are swapped because the separating plane may be a face of only one of the boxes.
    b->CalcPlanes(points, normals);
    a->CalcCorners(corners);
    return my_separated_by_planes(points, normals, corners);
}

// The largest double prints as up to 317 characters with sign and six decimals, so five take 1585
// and leave room for the labels.
void GkPseudoBox::Dump() const
{
    // Room for five values near the largest double in fixed notation.
    char text[2000];
    gkos_WriteBuffer("GkPseudoBox - \n");
    for (int i = 0; i < 3; ++i) {
        snprintf(text, sizeof text, "    Basis[%ld] = [%lf,%lf,%lf], Interval[i] = [%lf->%lf]\n", (long)i,
                 m_vBasis[i].x, m_vBasis[i].y, m_vBasis[i].z, m_sIntervals[i].m_dMin, m_sIntervals[i].m_dMax);
        gkos_WriteBuffer(text);
    }
    GkVector3d corners[8];
    CalcCorners(corners);
    for (int k = 0; k < 8; ++k) {
        snprintf(text, sizeof text, "     Corner[%ld] - ", (long)k);
        gkos_WriteBuffer(text);
        corners[k].Dump();
        gkos_WriteBuffer("\n");
    }
}
