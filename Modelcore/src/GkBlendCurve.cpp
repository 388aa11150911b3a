#include "GkBlendCurve.h"

#include <cstring>
#include <new>

namespace {

// A derivative list in a slot whose bytes are all zero was never constructed:
// it has no table pointer yet. Such a list counts as empty and is constructed
// before it is used.
bool my_IsConstructed(const GkTA<GkVector3d>* list)
{
    void* table = nullptr;
    memcpy(&table, static_cast<const void*>(list), sizeof table);
    return table != nullptr;
}

} // namespace

GkBlendPoint::GkBlendPoint(const GkBlendPoint& other)
    : m_dWeight(other.m_dWeight),
      m_dAngleFromPlane(other.m_dAngleFromPlane),
      m_dAngleInPlane(other.m_dAngleInPlane),
      m_vPoint(other.m_vPoint),
      m_vPlaneNormal(other.m_vPlaneNormal),
      m_lContinuity(other.m_lContinuity),
      m_aDerivs(0, nullptr, 0),
      m_dTwoSidedExtension(other.m_dTwoSidedExtension)
{
    if (my_IsConstructed(&other.m_aDerivs))
        m_aDerivs.Append(other.m_aDerivs);
}

GkBlendPoint& GkBlendPoint::operator=(const GkBlendPoint& other)
{
    if (&other == this)
        return *this;
    m_dWeight = other.m_dWeight;
    m_dAngleFromPlane = other.m_dAngleFromPlane;
    m_dAngleInPlane = other.m_dAngleInPlane;
    m_vPoint = other.m_vPoint;
    m_vPlaneNormal = other.m_vPlaneNormal;
    m_lContinuity = other.m_lContinuity;
    m_dTwoSidedExtension = other.m_dTwoSidedExtension;
    // Without a context the list takes its buffer from the memory layer
    // without a pool.
    if (!my_IsConstructed(&m_aDerivs))
        ::new (static_cast<void*>(&m_aDerivs)) GkTA<GkVector3d>(0, nullptr, 0);
    m_aDerivs.ReSet();
    if (my_IsConstructed(&other.m_aDerivs))
        m_aDerivs.Append(other.m_aDerivs);
    return *this;
}
