/*
 * Keeps a one-entry cache on each stand-alone geometry object: the id of one graphics structure
 * and the display parameters it was saved with. SaveGraphicsStructure fills the entry,
 * RetrieveGraphicsStructure hands the id back only for matching parameters, and Notify empties it
 * before an edit or on destruction. Allocation goes through the base classes and needs an owner or
 * a context.
 */
#include "GkSAGObject.h"

#include "GkContext.h"
#include "gkos_error.h"

#include <cmath>

// ---- GkDisplayParameters ----------------------------------------------------

GkDisplayParameters::GkDisplayParameters(GkGraphicsModeType mode, int option, double chordHeightTolerance,
                                         double angleToleranceDegrees)
    : m_eGraphicsMode(mode), m_iOption((int32_t)option), m_dChordHeightTol(chordHeightTolerance),
      m_dAngleTolDeg(angleToleranceDegrees), m_ulUHatchCount(4), m_ulVHatchCount(4), m_dFurther1(1.0),
      m_dFurther2(2.0)
{
}

namespace {

// Relative agreement scaled by this record's value, so that a zero tolerance
// still compares at 1e-12.
int my_close(double mine, double theirs)
{
    // With mine at 1000 the allowed difference is about 1.001e-9. A NaN on either side makes the
    // comparison false, so such parameters never match, not even themselves.
    return std::fabs(mine - theirs) <= 1e-12 * (1.0 + std::fabs(mine));
}

} // namespace

int GkDisplayParameters::operator==(GkDisplayParameters const& other) const
{
    return m_eGraphicsMode == other.m_eGraphicsMode && m_iOption == other.m_iOption &&
           m_ulUHatchCount == other.m_ulUHatchCount && m_ulVHatchCount == other.m_ulVHatchCount &&
           my_close(m_dChordHeightTol, other.m_dChordHeightTol) && my_close(m_dAngleTolDeg, other.m_dAngleTolDeg) &&
           my_close(m_dFurther1, other.m_dFurther1) && my_close(m_dFurther2, other.m_dFurther2);
}

// ---- GkSAGObject --------------------------------------------------------------

GkSAGObject::GkSAGObject() : m_ulGraphicsId(GK_SAG_NONE)
{
    m_sDisplayParameters.m_eGraphicsMode = GK_GRAPHICS_MODE_DEFAULT;
}

GkSAGObject::~GkSAGObject()
{
    m_ulGraphicsId = GK_SAG_NONE;
}

void* GkSAGObject::operator new(size_t) noexcept
{
    // Because this overload is noexcept, returning null makes a plain new expression skip the
    // constructor and yield null instead of throwing.
    GK_REPORT(1001);
    return nullptr;
}

void* GkSAGObject::operator new(size_t size, GkObject* owner)
{
    return GkTopology::operator new(size, owner);
}

void* GkSAGObject::operator new(size_t size, GkContext const& context)
{
    return GkObject::operator new(size, context);
}

void GkSAGObject::operator delete(void* block)
{
    GkObject::operator delete(block);
}

// The language calls this form, matching the owner overload of new, when a constructor throws
// during such an allocation.
void GkSAGObject::operator delete(void* block, GkObject*)
{
    GkObject::operator delete(block);
}

void GkSAGObject::operator delete(void* block, GkContext const&)
{
    GkObject::operator delete(block);
}

void GkSAGObject::Notify(GkNotifyOperation operation, void* first, void* second)
{
    // Only the id is reset; the old parameters stay but are ignored while the id is GK_SAG_NONE.
    if (operation == GK_NOTIFY_PRE_EDIT || operation == GK_NOTIFY_DESTROY)
        m_ulGraphicsId = GK_SAG_NONE;
    GkTopology::Notify(operation, first, second);
}

long GkSAGObject::GetType() const
{
    return 16050;
}

int GkSAGObject::IsKindOf(long id) const
{
    // The stand-alone objects are not topology elements for their callers.
    return id == 16050 || GkAObject::IsKindOf(id);
}

void GkSAGObject::Dump() const
{
    gkos_WriteBuffer("Stand Alone Geometry Object\n");
}

long GkSAGObject::BuildGraphicsStructure(GkDisplayParameters const&, unsigned long&)
{
    GK_REPORT(1001);
    return 1001;
}

// A miss also returns 1000, so callers must test the id against GK_SAG_NONE rather than the return
// code.
long GkSAGObject::RetrieveGraphicsStructure(GkDisplayParameters const& parameters, unsigned long& id) const
{
    if (m_ulGraphicsId != GK_SAG_NONE && m_sDisplayParameters == parameters)
        id = m_ulGraphicsId;
    else
        id = GK_SAG_NONE;
    return 1000;
}

long GkSAGObject::SaveGraphicsStructure(GkDisplayParameters const& parameters, unsigned long id)
{
    // Replaces any earlier entry, so alternating between two parameter sets misses each time.
    m_sDisplayParameters = parameters;
    m_ulGraphicsId = (uint32_t)id;
    return 1000;
}
