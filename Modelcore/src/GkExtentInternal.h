#pragma once

#include "GkExtent3d.h"

// Joins one box into a running one as GkExtent3d::Union joins them, in
// line: the running box's side is kept unless the other's lies strictly
// beyond it (so a side that is not a number stays). The mesh walks box
// every vertex of a face or a model this way, without a call per vertex, and
// the B-rep's outside test joins its edge boxes so.
inline void gkext_JoinBox(GkExtent3d& box, const GkExtent3d& one)
{
    GkVector3d& lo = box.m_vMin;
    GkVector3d& hi = box.m_vMax;
    lo.x = lo.x < one.m_vMin.x ? lo.x : one.m_vMin.x;
    lo.y = lo.y < one.m_vMin.y ? lo.y : one.m_vMin.y;
    lo.z = lo.z < one.m_vMin.z ? lo.z : one.m_vMin.z;
    hi.x = hi.x > one.m_vMax.x ? hi.x : one.m_vMax.x;
    hi.y = hi.y > one.m_vMax.y ? hi.y : one.m_vMax.y;
    hi.z = hi.z > one.m_vMax.z ? hi.z : one.m_vMax.z;
}
